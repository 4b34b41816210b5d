// The block file: golden block bytes per kind and layout, the histogram split into blocks,
// the header items, and files that are truncated or damaged.

#include <cstring>
#include <filesystem>
#include <map>

#include "trx_support.h"
#include "u_blockfile.h"
#include "uc_db.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// A 64-byte block: markers, then the bytes given per offset.
Bytes block(std::initializer_list<std::pair<int, Bytes>> parts) {
    Bytes b(64, 0);
    b[0] = b[1] = 0xFA;
    b[61] = b[62] = b[63] = 0xFE;
    for (const auto& [at, bytes] : parts) std::copy(bytes.begin(), bytes.end(), b.begin() + at);
    return b;
}

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

class BlockfileTest : public TrxTest {
  protected:
    void SetUp() override {
        TrxTest::SetUp();
        make();
        PatDB = new c_trxdb;
        blockfile = new Tblockfile;
        bindToScreens();
        file = dir.file("M0001.trx");
    }
    void TearDown() override {
        delete blockfile;
        blockfile = nullptr;
        delete PatDB;
        PatDB = nullptr;
        TrxTest::TearDown();
    }
    // The blocks behind the header of the file written so far.
    std::vector<Bytes> blocks() {
        blockfile->close();
        o_header h;
        EXPECT_TRUE(h.fopen(file));
        const int64_t start = h.startdata;
        h.fclose();
        const std::string all = readAll(file);
        std::vector<Bytes> out;
        for (size_t at = size_t(start); at + 64 <= all.size(); at += 64)
            out.emplace_back(all.begin() + long(at), all.begin() + long(at) + 64);
        return out;
    }
    // A block file of a written header (items given) followed by raw blocks.
    void writeFile(const std::vector<std::pair<std::string, std::string>>& items,
                   const std::vector<Bytes>& raw, const Bytes& tail = {}) {
        o_header h;
        for (const auto& [n, v] : items) h.add(n, v);
        std::string all = h.bytes();
        for (const Bytes& b : raw) all.append(b.begin(), b.end());
        all.append(tail.begin(), tail.end());
        writeAll(file, all);
    }
    std::string file;
};

}  // namespace

TEST_F(BlockfileTest, BlocksAreWrittenByteForByte) {
    ASSERT_TRUE(blockfile->new_(file));
    r_warning w;
    w.warn = true;
    w.shrt = "Warn";  // cut to 3 characters
    w.txt = "data lost";
    EXPECT_EQ(blockfile->work_warn(false, w, 0x01020304, 255), 0);
    r_tc bub;
    bub.rnr = {5, 0, 1};
    bub.typ = 1;
    bub.time = 7;
    bub.failruns = 1.0f;
    bub.temp_stm = 25.5f;
    bub.temp_pro = 37.0f;
    bub.rbub = {3.0f, 0.5f, 0.0f, 50.0f, 2.0f, -1.0f};
    EXPECT_EQ(blockfile->work_rtc(false, bub, 99, 99), 0);
    r_tc flow;
    flow.rnr = {0, 2, 2};
    flow.typ = 2;
    flow.time = 256;
    flow.rflow = {25.0f, 1.5f, -0.25f};
    EXPECT_EQ(blockfile->work_rtc(false, flow, 0, 0), 0);
    const std::vector<Bytes> expected = {
        block({{2, {0xF1, 0x04, 0x03, 0x02, 0x01, 0x01, 0x03}},
               {9, text("War")},
               {12, {0x09}},
               {13, text("data lost")}}),
        block({{2, {0x52, 0x07, 0, 0, 0, 0x05, 0x01}},
               {9, {0, 0, 0x80, 0x3F, 0, 0, 0xCC, 0x41, 0, 0, 0x14, 0x42}},
               {21, {0, 0, 0x40, 0x40, 0, 0, 0, 0x3F, 0, 0, 0,    0,
                     0, 0, 0x48, 0x42, 0, 0, 0, 0x40, 0, 0, 0x80, 0xBF}}}),
        block({{2, {0xA2, 0, 0x01, 0, 0, 0x00, 0x02}},
               {21, {0, 0, 0xC8, 0x41, 0, 0, 0xC0, 0x3F, 0, 0, 0x80, 0xBE}}}),
    };
    EXPECT_EQ(blocks(), expected);
}

TEST_F(BlockfileTest, HistogramSecondsSplitIntoBlocksOfThirteenBubbles) {
    struct Case {
        const char* what;
        std::map<int, float> classes;
        std::vector<int> counts;  // entries of each block written
    };
    const Case cases[] = {
        {"13 bubbles", {{100, 13}}, {13}},
        {"14 bubbles", {{100, 14}}, {13, 1}},
        {"counts are rounded", {{40, 2.6f}, {41, 0.4f}}, {3}},
        {"a second without bubbles", {}, {}},
        {"over-range class", {{2001, 1}, {2002, 5}}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(blockfile->new_(file));
        std::vector<float> hisec(ut_quen::hiseclen, 0.0f);
        for (const auto& [k, n] : c.classes) hisec[size_t(k)] = n;
        EXPECT_EQ(blockfile->save_hisec(4, 12, hisec.data()), 0);
        const auto b = blocks();
        ASSERT_EQ(b.size(), c.counts.size());
        int running = 0, lastClass = -1;
        for (size_t i = 0; i < b.size(); ++i) {
            EXPECT_EQ(b[i][2], 3 + 240);  // board above 2 stored as 3
            EXPECT_EQ(int(b[i][7]), c.counts[i]);
            for (int e = 0; e < c.counts[i]; ++e) {
                const int cls = b[i][8 + 4 * e] | b[i][9 + 4 * e] << 8;
                const int nr = b[i][10 + 4 * e] | b[i][11 + 4 * e] << 8;
                running = cls == lastClass ? running + 1 : 0;
                lastClass = cls;
                EXPECT_EQ(nr, running);
            }
            EXPECT_EQ(b[i][60], 0);
        }
        if (!b.empty()) {
            EXPECT_EQ(b[0][8] | b[0][9] << 8, c.classes.begin()->first);
        }
    }
}

// Time-course seconds of the three layouts, chosen by the header's version item.
TEST_F(BlockfileTest, TimeCourseSecondsAreReadInTheLayoutOfTheHeaderVersion) {
    Bytes v1, v2, v3;
    const Bytes f1 = {0, 0, 0x80, 0x3F}, f2 = {0, 0, 0, 0x40}, f3 = {0, 0, 0x40, 0x40};
    auto at = [](Bytes& b, int pos, const Bytes& x) {
        std::copy(x.begin(), x.end(), b.begin() + pos);
    };
    v1 = block({{2, {0x52, 9, 0, 0, 0, 4, 1}}});
    for (int p = 9; p <= 57; p += 4) at(v1, p, f1);
    at(v1, 41, f2);  // num
    at(v1, 57, f3);  // doppler fills the payload to byte 60
    v3 = block({{2, {0x52, 9, 0, 0, 0, 4, 1}}});
    for (int p = 9; p <= 41; p += 4) at(v3, p, f1);
    at(v3, 41, f3);  // scat
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> items;
        Bytes raw;
        float num, sumNum, doppler, scat;
    };
    const Case cases[] = {
        {"version 1", {{"Blockfileversion", "1.0"}}, v1, 2.0f, 1.0f, 3.0f, 0.0f},
        {"version 2", {{"Blockfileversion", "2.0"}}, v3, 1.0f, 0.0f, 1.0f, 0.0f},
        {"comma version 3", {{"Blockfileversion", "3,0"}}, v3, 1.0f, 0.0f, 1.0f, 3.0f},
        {"no version item", {{"Devanz", "3"}}, v3, 1.0f, 0.0f, 1.0f, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(c.items, {c.raw});
        ASSERT_GT(blockfile->open(file), 0);
        ASSERT_EQ(blockfile->read_it(), 0);
        int32_t kind = 0, board = 0, second = 0;
        ASSERT_EQ(blockfile->get_kennung(kind, board, second), 0);
        EXPECT_EQ(kind, 2);
        EXPECT_EQ(board, 1);
        r_tc r;
        ASSERT_EQ(blockfile->work_rtc(true, r, second, board), 0);
        EXPECT_EQ(r.time, 9);
        EXPECT_EQ(r.rnr.bid, 1);
        EXPECT_EQ(r.rnr.chanr, 4);
        EXPECT_EQ(r.rbub.num, c.num);
        EXPECT_EQ(r.sum_num, c.sumNum);
        EXPECT_EQ(r.rbub.doppler, c.doppler);
        EXPECT_EQ(r.rbub.scat, c.scat);
        blockfile->close();
    }
}

TEST_F(BlockfileTest, OnlyTheMarkerSumDecidesWhetherABlockIsWhole) {
    Bytes shifted = block({{2, {1}}});
    shifted[1] = 0xFB;
    shifted[63] = 0xFD;
    Bytes broken = block({{2, {1}}});
    broken[62] = 0xFF;
    writeFile({{"Blockfileversion", "3.0"}}, {shifted, broken}, Bytes(20, 0xFA));
    ASSERT_GT(blockfile->open(file), 0);
    EXPECT_EQ(blockfile->read_it(), 0);
    EXPECT_EQ(blockfile->read_it(), 5);
    EXPECT_EQ(blockfile->read_it(), 5);  // short read of the truncated tail, markers missing
    EXPECT_EQ(blockfile->read_it(), 5);  // nothing left
}

TEST_F(BlockfileTest, DamagedBlocksCannotReachPastTheirFields) {
    Bytes comment = block({{2, {0xF1, 1, 0, 0, 0, 0, 200}}, {9, text("abc")}, {12, {255}}});
    Bytes hist = block({{2, {0x03, 2, 0, 0, 0, 200}}});
    for (int e = 0; e < 13; ++e) {
        hist[size_t(8 + 4 * e)] = static_cast<uint8_t>(100 + e);  // classes 100..112
    }
    writeFile({{"Blockfileversion", "3.0"}, {"Devanz", "7"}}, {comment, hist});
    ASSERT_GT(blockfile->open(file), 0);
    EXPECT_EQ(trx->anzdev, 3);
    ASSERT_EQ(blockfile->read_it(), 0);
    int32_t kind = 0, board = 0, second = 0;
    EXPECT_EQ(blockfile->get_kennung(kind, board, second), -1);
    EXPECT_EQ(board, -1);
    r_warning w;
    ASSERT_EQ(blockfile->work_warn(true, w, second, board), 0);
    EXPECT_EQ(w.shrt, "abc");
    EXPECT_EQ(w.txt.size(), 25u);
    ASSERT_EQ(blockfile->read_it(), 0);
    ASSERT_EQ(blockfile->get_kennung(kind, board, second), 0);
    f_settings->fr_threshdisplay->set_value(5);
    ASSERT_EQ(blockfile->get_hst(0), 0);
    EXPECT_EQ(trx->boardchannels[0]->tmp_hinum, 13);
    EXPECT_EQ(trx->boardchannels[0]->vex->hisec[112], 1.0f);
    EXPECT_EQ(shownMessage(), "error beim aussortieren aus blockarray");
}

TEST_F(BlockfileTest, HistogramEntriesAreCountedAgainstThresholdAndOverRange) {
    Tvexdatacalc& ch = *trx->boardchannels[1];
    f_settings->fr_threshdisplay->set_value(20);
    Bytes hist = block({{2, {0x53, 2, 0, 0, 0, 5}}});
    const uint16_t classes[] = {10, 100, 1700, 2001, 2011};
    for (int e = 0; e < 5; ++e) {
        hist[size_t(8 + 4 * e)] = static_cast<uint8_t>(classes[e]);
        hist[size_t(9 + 4 * e)] = static_cast<uint8_t>(classes[e] >> 8);
    }
    writeFile({{"Blockfileversion", "3.0"}}, {hist});
    ASSERT_GT(blockfile->open(file), 0);
    ch.vex->rheaderakt.headerprobe.probesize = 2;  // over range from 1630 um
    ASSERT_EQ(blockfile->read_it(), 0);
    int32_t kind = 0, board = 0, second = 0;
    ASSERT_EQ(blockfile->get_kennung(kind, board, second), 0);
    ASSERT_EQ(kind, 3);
    ASSERT_EQ(blockfile->get_hst(board), 0);
    EXPECT_EQ(shownMessage(), "size to gro\xDF");
    EXPECT_EQ(ch.tmp_hinum, 3);
    EXPECT_EQ(ch.tmp_hiover, 2);
    EXPECT_EQ(ch.vex->hisec[100], 1.0f);
    EXPECT_EQ(ch.vex->hisec[10], 0.0f);
    EXPECT_EQ(ch.vex->hisec[2001], 2.0f);
    EXPECT_EQ(ch.vex->hisec[2002], 3.0f);
    const double v = 3.14159265358979 / 6 * (1e6 + 2 * 1630.0 * 1630 * 1630) * 1e-6;
    EXPECT_NEAR(ch.vex->hisec[2003], v, v * 1e-5);
}

TEST_F(BlockfileTest, TheHeaderCarriesTheRunStateAndEveryBoardsProbe) {
    trx->allchavar.simulated = true;
    trx->allchavar.abs_startdatetime = 46000.75;
    f_settings->fr_threshmeasure->set_value(30);
    f_settings->fr_threshdisplay->set_value(25);
    PatDB->actrec.note = "after surgery";
    for (int k = 0; k < 3; ++k) {
        Tvex& v = *trx->boardchannels[k]->vex;
        v.rnr = {uint8_t(k), uint8_t(2 - k), uint8_t(k)};
        r_probe& p = v.rheaderakt.headerprobe;
        p.typ = k == 1 ? 2 : 1;
        p.bubprobe.Probe_Serie = 12 + k;
        p.bubprobe.calib_A = 1.25f;
        p.floprobe.number = 4711;
        p.SNstr = "SN" + std::to_string(k);
        p.selected_pos = int8_t(-k);
    }
    ASSERT_TRUE(blockfile->new_(file));
    blockfile->close();
    const std::string head = readAll(file);
    for (const char* item :
         {"Blockfileversion=3.0\r", "Devanz=3\r", "Simulated=1\r",
          "AbsStartDateTime_Value=46000.75\r", "Thresh meas=30\r", "Thresh disp=25\r",
          "note=after surgery\r", "B2_Typ=1\r", "B1_Flow_number=4711\r", "B0_Bub_Calib_A=1.25\r"})
        EXPECT_NE(head.find(item), std::string::npos) << item;
    for (auto* c : trx->fchannels) c->vex->rheaderakt.headerprobe.clear();
    trx->allchavar.simulated = false;
    ASSERT_GT(blockfile->open(file), 0);
    EXPECT_FLOAT_EQ(ablockfileversion, 3.0f);
    EXPECT_TRUE(trx->allchavar.simulated);
    EXPECT_FLOAT_EQ(trx->allchavar.abs_offsettime, 64800.0f);
    EXPECT_EQ(blockfile->tmp_threshmeasure, 30);
    EXPECT_EQ(blockfile->tmp_threshdisplay, 25);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const Tvex& v = *trx->boardchannels[k]->vex;
        const r_probe& p = v.rheaderakt.headerprobe;
        EXPECT_EQ(v.rnr.bid, k);
        EXPECT_EQ(v.rnr.devid, 2 - k);
        EXPECT_EQ(p.typ, k == 1 ? 2 : 1);
        EXPECT_EQ(p.SNstr, "SN" + std::to_string(k));
        EXPECT_EQ(p.selected_pos, -k);
        if (k == 1) {
            EXPECT_EQ(p.floprobe.number, 4711);
        } else {
            EXPECT_EQ(p.bubprobe.Probe_Serie, 12 + k);
            EXPECT_FLOAT_EQ(p.bubprobe.calib_A, 1.25f);
        }
    }
}

TEST_F(BlockfileTest, AProbeHeaderOfAnUnknownSlotLeavesTheChannelWithoutABoard) {
    writeFile({{"Bid", "3"}, {"Devid", "1"}, {"B3_Typ", "1"}}, {});
    o_header h;
    ASSERT_TRUE(h.fopen(file));
    int pos = 0;
    trx->boardchannels[0]->read_probeheader(h, &pos);
    EXPECT_EQ(trx->boardchannels[0]->vex->rnr.bid, 255);
    EXPECT_EQ(trx->boardchannels[0]->vex->rnr.devid, 255);
    h.fclose();
}
