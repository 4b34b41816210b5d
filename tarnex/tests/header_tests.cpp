// Header decoding into the channel's header record, the option transfer per channel, record 0
// of the raw-data files, the live hand-over and the virtual answers of the measurement
// interface.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "h_pavo.h"
#include "quen.h"
#include "trx_support.h"
#include "uc_atomic.h"

namespace {

using Head = std::array<uint8_t, 513>;

// Packs two decimal digits into one byte, tens in the high nibble: 59 gives 0x59. It holds for 0
// to 99 only; from 160 on the tens no longer fit the nibble.
uint8_t bcd(int v) {
    return static_cast<uint8_t>((v / 10) << 4 | (v % 10));
}

// A framed header: frame counter, clock time and the status code of connector 1.
Head header(uint32_t frame, int h, int m, int s, int ms, uint8_t status) {
    // Starting from zeros matters: the builders below set single bytes on top of this frame, and
    // whatever they leave alone must read as 0. The three 0xFB and three 0xFE bytes frame the
    // first 128-byte half.
    Head b{};
    b[0] = b[1] = b[2] = 0xFB;
    b[125] = b[126] = b[127] = 0xFE;
    // The counter goes in as 24 bits, high byte first, so a frame number above 0xFFFFFF would lose
    // its top bits.
    b[3] = uint8_t(frame >> 16);
    b[4] = uint8_t(frame >> 8);
    b[5] = uint8_t(frame);
    b[6] = bcd(h);
    b[7] = bcd(m);
    b[8] = bcd(s);
    b[9] = uint8_t(ms >> 8);
    b[10] = uint8_t(ms);
    // The byte at 64 goes with the status: 2 for the status the flow sensor header uses, 1 for the
    // others.
    b[64] = status == 150 ? 2 : 1;
    b[67] = status;
    return b;
}

// The bubble probe of the edge case: series 12, size 1, number 345, colour 2.
Head bubbleHeader() {
    // The number is stored high byte first: 1 * 256 + 89 = 345. The two calibration words are
    // signed and also high byte first: 0x03E8 is 1000 and decodes to a factor of 10.0, 0xFFFE is
    // -2 and decodes to an offset of -2.0.
    Head b = header(1, 10, 0, 0, 0, 54);
    b[247] = 12;
    b[248] = 1;
    b[249] = 1;
    b[250] = 89;
    b[251] = 2;
    b[252] = 0x03;
    b[253] = 0xE8;
    b[254] = 0xFF;
    b[255] = 0xFE;
    return b;
}

// The sensor's fields lie in the second 128-byte half. The hardware version is read as decimal
// digits from two bytes, hw76 first: 0x01 and 0x23 give 123, while 0x0A holds a nibble that is no
// decimal digit and makes the decoding fail with 102. The number is low byte first, unlike the
// bubble probe's: 0x3039 is 12345.
Head flowHeader(uint8_t hw76, uint8_t hw75) {
    Head b = header(1, 10, 0, 0, 0, 150);
    b[128 + 74] = 4;  // size
    b[128 + 76] = hw76;
    b[128 + 75] = hw75;
    b[128 + 77] = 0x39;  // number 12345, little-endian
    b[128 + 78] = 0x30;
    return b;
}

}  // namespace

TEST_F(TrxTest, HeadersDecodeIntoTheChannelsHeaderRecord) {
    TTrx& t = make();
    struct Case {
        const char* what;
        Head bytes;
        int result;
        int typ;
        std::string sn, size;
        int colour;
    };
    // Result 0 is a decoded probe and 2 a readable header without one. For the other two results
    // the type is 255 and the strings stay empty.
    const Case cases[] = {
        {"bubble probe", bubbleHeader(), 0, 1, "12-A-345", "3/8\"", 2},
        {"no probe", header(1, 10, 0, 0, 0, 50), 2, 0, "none", "none", 0},
        {"flow sensor", flowHeader(0x01, 0x23), 0, 2, "4-12345", "1/4\"", 0},
        {"flow version with letters", flowHeader(0x0A, 0x23), 102, 255, "", "", 0},
        {"status not recognised", header(1, 10, 0, 0, 0, 99), -10, 255, "", "", 0},
    };
    Tvex& v = *t.fchannels[0]->vex;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new record per case, so that nothing decoded for the case before can satisfy the
        // checks.
        r_header h;
        EXPECT_EQ(v.convertheader(c.bytes.data(), h), c.result);
        EXPECT_EQ(h.headerprobe.typ, c.typ);
        EXPECT_EQ(h.headerprobe.SNstr, c.sn);
        EXPECT_EQ(h.headerprobe.sizestr, c.size);
        EXPECT_EQ(h.headerprobe.probecolor, c.colour);
        if (c.result < 0 || c.result > 2) {
            EXPECT_EQ(h.err_sonst, 255);
            EXPECT_EQ(h.headerprobe.status, 255);
        }
    }
    // From here one record is used for several headers in turn, because a position chosen by hand
    // has to survive the next decoding.
    r_header h;
    v.convertheader(bubbleHeader().data(), h);
    EXPECT_FLOAT_EQ(h.headerprobe.bubprobe.calib_A, 10.0f);
    EXPECT_FLOAT_EQ(h.headerprobe.bubprobe.calib_B, -2.0f);
    v.convertheader(flowHeader(0x01, 0x23).data(), h);
    EXPECT_EQ(h.headerprobe.floprobe.HWver, 123);
    h.headerprobe.selected_pos = -3;  // a position chosen on the status screen
    v.convertheader(bubbleHeader().data(), h);
    // The header itself says colour 2; the chosen position -3 wins and gives colour 3.
    EXPECT_EQ(h.headerprobe.probecolor, 3);
    EXPECT_EQ(h.headerprobe.selposition, "middle");
}

TEST_F(TrxTest, HeaderTimesFollowTheMeasurementsTimeAxis) {
    TTrx& t = make();
    Tvex& v = *t.fchannels[1]->vex;
    r_header& h = v.rheaderakt;
    // A board channel passing midnight.
    v.convertheader(header(10, 23, 59, 59, 900, 54).data(), h);
    const int64_t before = h.mtime_ms;
    v.convertheader(header(11, 0, 0, 0, 100, 54).data(), h);
    // 23:59:59.900 to 00:00:00.100 is 200 ms, not almost a day backwards. Near 86.4 million ms
    // neighbouring single-precision values are 8 apart, hence the tolerance.
    EXPECT_NEAR(double(h.mtime_ms - before), 200.0, 8.0);  // the vector holds singles
    // A simulation file that starts again from its first frame.
    Tvex& s = *t.fchannels[2]->vex;
    s.sim = true;
    r_header& g = s.rheaderakt;
    g.mtime_ms0 = -1;
    s.convertheader(header(1, 10, 0, 0, 0, 54).data(), g);
    s.convertheader(header(26, 10, 0, 1, 0, 54).data(), g);
    EXPECT_EQ(g.mtime_ms, 1000);
    s.convertheader(header(1, 10, 0, 0, 0, 54).data(), g);
    // Frame and clock both jump back to the start, yet the axis goes on: the restarted file
    // continues 2000 ms after the last time of 1000 instead of returning to 0.
    EXPECT_EQ(g.mtime_ms, 3000);
    // A negative time shifts all three channels.
    Tvex& n = *t.fchannels[0]->vex;
    n.rheaderakt.mtime_offsetms = -5000;  // the start of the measurement, no frame before
    n.rheaderakt.zlast = UINT32_MAX;
    n.convertheader(header(1, 0, 0, 1, 0, 54).data(), n.rheaderakt);
    // Clock time 1000 ms with offset -5000 would give -4000. The offset is raised by those 4000 to
    // -1000, which puts this frame at 0, and the other channels get the same offset so that their
    // axes stay aligned.
    EXPECT_EQ(n.rheaderakt.mtime_ms, 0);
    for (auto* c : t.fchannels) EXPECT_EQ(c->vex->rheaderakt.mtime_offsetms, -1000);
}

TEST_F(TrxTest, OptionsAreSentWithTheChannelsCalibration) {
    TTrx& t = make();
    ASSERT_EQ(t.reset(false), 3);
    f_settings->ev_mindist->setsingle(3, 7.5);
    f_settings->evp_cal1->setvalue(1, 2.5);
    f_settings->evp_cal1->setvalue(2, -1);
    struct Case {
        const char* what;
        int typ;
        bool override_;
        float pos1, a, b, owA;
    };
    // A flow sensor gets the neutral calibration 1 and 0 and leaves calib_OW_A alone. A bubble
    // probe uses the values from its own header, with -1000 in calib_OW_A; with the override on,
    // the values from the settings replace them and calib_OW_A holds the factor used.
    const Case cases[] = {
        {"flow sensor", 2, false, 5.0f, 1.0f, 0.0f, 0.0f},
        {"bubble probe", 1, false, 7.5f, 1.25f, -3.0f, -1000.0f},
        {"bubble probe, override", 1, true, 7.5f, 2.5f, -1.0f, 2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tvex& v = *t.fchannels[1]->vex;
        v.rnr.devid = 1;
        v.rnr.bid = 1;
        r_probe& p = v.rheaderakt.headerprobe;
        p.typ = c.typ;
        p.bubprobe.calib_A = 1.25f;
        p.bubprobe.calib_B = -3.0f;
        p.bubprobe.calib_OW_A = 0;
        f_settings->cb_overcalib->set_checked(c.override_);
        // A copy for each case, since send_algoopts writes the channel's values into the array it
        // is handed.
        auto values = t.allchavar.algovalues;
        EXPECT_EQ(v.send_algoopts(values.data()), 0);
        EXPECT_EQ(values[1], c.pos1);
        EXPECT_EQ(values[7], c.a);
        EXPECT_EQ(values[8], c.b);
        EXPECT_EQ(v.calibusea, c.a);
        EXPECT_EQ(p.bubprobe.calib_OW_A, c.owA);
    }
    Tvex& none = *t.fchannels[2]->vex;
    none.rnr.devid = 255;
    // The refusal is reported in a dialog, so its answer has to be queued before the call.
    ui::Responder::PushResult(ui::mrOk);
    EXPECT_EQ(none.send_algoopts(t.allchavar.algovalues.data()), -1000);
    ASSERT_EQ(ui::Responder::Shown().size(), 1u);
    EXPECT_EQ(ui::Responder::Shown()[0].request.text,
              "set algo options: devid can only 0,1,2\ris = 255");
}

TEST_F(TrxTest, RecordZeroOfARawFileIsOneFrameLong) {
    TTrx& t = make();
    t.allchavar.version_dsk = "SDK 1";
    Tvex& v = *t.boardchannels[0]->vex;
    v.rboarddesc.firmwares = "FW 7.0";
    v.rnr = {0, 0, 0};
    r_probe& p = v.rheaderakt.headerprobe;
    p.status = 50;
    p.setstrings();
    // The strings B0_SNstr and B0_sizestr read "none" because setstrings derives them from the
    // record set above.
    const std::string items =
        "Firmware=FW 7.0\rAttiny=0.8.1.5\rpavo_DSK_dll=SDK 1\rpavo_dll=\rBid=0\rDevid=0\r"
        "B0_Chanr=0\rB0_Typ=0\rB0_Status=50\rB0_SNstr=none\rB0_sizestr=none\rB0_probecolor=0\r"
        "B0_probesize=0\rB0_selected_col=0\rB0_selected_pos=0\rB0_selcolor=2236962\rB0_selpos="
        "none\r";
    // The explicit length 6 keeps the zero byte after the return, where a plain C string would
    // end. Dots then fill the record up to its closing return, so 6 + items + dots + 1 comes to
    // 4512, one more than the number written in front.
    const std::string golden =
        std::string("4511\r\0", 6) + items + std::string(4512 - 6 - items.size() - 1, '.') + "\r";
    EXPECT_EQ(t.rawheader(0), golden);
    // Items that would not fit are left out; the record keeps its length.
    p.SNstr = std::string(5000, 'x');
    const std::string longer = t.rawheader(0);
    EXPECT_EQ(longer.size(), 4512u);
    EXPECT_EQ(longer.substr(0, 6), std::string("4511\r\0", 6));
    EXPECT_EQ(longer.find("B0_SNstr"), std::string::npos);
    EXPECT_EQ(longer.substr(4510), ".\r");
}

// One thread offers a million numbered matrices, the other takes whatever is ready: every
// take holds one offer whole, and offers only grow. Both ways of taking: by copy (getit) and by
// exchange of the matrices (takeit).
TEST(LiveHandOver, AMillionOffersNeverGiveATornTake) {
    constexpr int rows = tatom2live::copyrows, stride = tatom2live::stride;
    constexpr int offers = 1000000;
    for (const bool exchange : {false, true}) {
        SCOPED_TRACE(exchange ? "takeit" : "getit");
        tatom2live live;
        std::vector<float> src(size_t(tatom2live::rows) * stride);
        std::unique_ptr<float[]> dst(new float[src.size()]());
        const auto take = [&] { return exchange ? live.takeit(0, dst) : live.getit(0, dst.get()); };
        std::atomic<bool> done{false};
        std::thread writer([&] {
            for (int n = 1; n <= offers; ++n) {
                // The number goes into the first and the 2048th cell of each copied row, so a take
                // mixing two offers shows unequal cells. Whole numbers up to 16,777,216 are exact
                // in a float, so a million offers stay distinct.
                for (int r = 0; r < rows; ++r)
                    src[size_t(r * stride)] = src[size_t(r * stride + 2047)] = float(n);
                live.setit(0, src.data());
            }
            done = true;
        });
        int takes = 0, torn = 0;
        float last = 0;
        bool regress = false;
        // Looking at the flag as well as at done lets the loop fetch the last offer when the
        // writer finishes before it was taken.
        while (!done || live.getflagval() == Tatomicstate::ready) {
            if (take() != Tatomicstate::taken) continue;
            ++takes;
            const float n = dst[0];
            for (int r = 0; r < rows; ++r)
                if (dst[size_t(r * stride)] != n || dst[size_t(r * stride + 2047)] != n) ++torn;
            // Only a smaller number counts as a step back: a take without a new offer also answers
            // taken and leaves the old number in dst.
            regress = regress || n < last;
            last = n;
        }
        // After the join src and the offering side belong to this thread alone, which the
        // single-threaded checks below rely on.
        writer.join();
        EXPECT_EQ(torn, 0);
        EXPECT_FALSE(regress);
        EXPECT_GT(takes, 0);
        src[0] = float(offers + 1);
        EXPECT_EQ(live.setit(0, src.data()), Tatomicstate::ready);
        EXPECT_EQ(take(), Tatomicstate::taken);
        EXPECT_EQ(dst[0], float(offers + 1));
        dst[0] = -1;
        EXPECT_EQ(take(), Tatomicstate::taken);  // no new offer: nothing taken
        EXPECT_EQ(dst[0], -1.0f);
        EXPECT_EQ(live.setit(0, nullptr), Tatomicstate::idle);  // a failed copy
        EXPECT_EQ(take(), Tatomicstate::idle);
    }
}

// Taken by exchange, a run of offers leaves the taker's whole matrix, the cells outside the
// copied extent too, as taken by copy; a missing matrix fails the take as a failed copy does.
TEST(LiveHandOver, ATakeByExchangeHoldsWhatACopyHolds) {
    constexpr size_t cells = size_t(tatom2live::rows) * tatom2live::stride;
    tatom2live bycopy, byexchange;
    std::vector<float> copied(cells), src(cells);
    std::unique_ptr<float[]> exchanged(new float[cells]());
    // Several offers in a row, because an exchange hands matrices back and forth and old contents
    // could come round again.
    for (int n = 1; n <= 4; ++n) {
        for (size_t i = 0; i < cells; ++i)
            src[i] = float(n * 100000 + int(i));  // every cell, row 32 and column 2048 too
        ASSERT_EQ(bycopy.setit(0, src.data()), Tatomicstate::ready);
        ASSERT_EQ(byexchange.setit(0, src.data()), Tatomicstate::ready);
        ASSERT_EQ(bycopy.getit(0, copied.data()), Tatomicstate::taken);
        ASSERT_EQ(byexchange.takeit(0, exchanged), Tatomicstate::taken);
        EXPECT_TRUE(std::equal(copied.begin(), copied.end(), exchanged.get())) << n;
        // The source is not zero in these two cells; they lie outside the copied extent and must
        // stay as they were created.
        EXPECT_EQ(exchanged[tatom2live::stride - 1], 0.0f);
        EXPECT_EQ(exchanged[cells - 1], 0.0f);
    }
    std::unique_ptr<float[]> none;
    ASSERT_EQ(byexchange.setit(0, src.data()), Tatomicstate::ready);
    EXPECT_EQ(byexchange.takeit(0, none), Tatomicstate::idle);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(byexchange.setit(0, src.data()),
              Tatomicstate::ready);  // the hand-over keeps its matrix
    EXPECT_EQ(byexchange.takeit(0, exchanged), Tatomicstate::taken);
    // src still holds the fourth offer, so this cell is 400001.
    EXPECT_EQ(exchanged[1], src[1]);
}

TEST_F(TrxTest, EmptySlotsAnswerAsVirtualDevices) {
    std::array<char, 513> b{};
    b.fill('#');
    int32_t len = -1;
    // Index 3 is out of range: the call still returns 0, so only the untouched length and '#' show
    // that nothing was written.
    EXPECT_EQ(pavo_DSK_GetVirtualSN(3, b.data(), &len), 0);
    EXPECT_EQ(len, -1);
    EXPECT_EQ(b[0], '#');
    EXPECT_EQ(pavo_DSK_GetVirtualSN(2, b.data(), &len), 0);
    EXPECT_EQ(std::string(b.data(), size_t(len)), "TRX_C_KLV_D_VIRTUAL_DEVICE_SN");
    EXPECT_EQ(pavo_DSK_GetFirmwareVersion(nullptr, b.data(), &len), 0);
    EXPECT_EQ(std::string(b.data(), size_t(len)), "VirtualDevice");
    std::array<uint8_t, 512> head;
    // Filled with a value other than 0 first, so that the zeros afterwards prove the call wrote
    // the whole buffer.
    head.fill(7);
    EXPECT_EQ(pavo_DSK_ReadHeaderData(nullptr, 10, 512, head.data()), 0);
    EXPECT_EQ(head, (std::array<uint8_t, 512>{}));
    std::array<float, 49> values;
    values.fill(3);
    int32_t count = 0;
    EXPECT_EQ(pavo_DSK_ReadProbe(nullptr, values.data(), &count), 0);
    EXPECT_EQ(count, 49);
    EXPECT_EQ(values, (std::array<float, 49>{}));
    EXPECT_EQ(h_pavo::pavo_errortxt(-2896),
              "pavo: Wrong device ID. Device ID could only be 0, 1 or 2");
    // The buffer still holds the device name from above; refilling it shows that the first 256
    // bytes are really cleared, beyond the reported length of 0.
    b.fill('#');
    EXPECT_EQ(pavo_get_error_code_string(-2700, b.data(), &len), 0);
    EXPECT_EQ(len, 0);
    EXPECT_TRUE(std::all_of(b.begin(), b.begin() + 256, [](char c) { return c == 0; }));
}
