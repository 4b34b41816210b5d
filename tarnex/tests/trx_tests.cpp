// The measurement system on simulated boards through the real SDK, transport and thread
// manager: creation, discovery, thread start and stop, raw saving and the file simulation.

#include <atomic>
#include <filesystem>

#include "quen.h"
#include "rawgen.h"
#include "trx_support.h"
#include "trxthrmgmt.h"
#include "uf_message.h"

namespace fs = std::filesystem;

namespace {

// Copies the file's text into unsigned bytes, since probeNumber and frameCounter take uint8_t
// pointers and are called at record offsets inside the result.
std::vector<uint8_t> bytesOf(const fs::path& p) {
    const std::string s = readAll(p.string());
    return std::vector<uint8_t>(s.begin(), s.end());
}

// A raw-data file of `frames` frames whose bubble probe carries the given number.
void simFile(const fs::path& p, uint16_t probe, uint32_t frames) {
    rawgen::Scene scene;
    scene.probeNumber = probe;
    // A failing ASSERT leaves this helper and not the calling test, so the test goes on and meets
    // the absent file later. ASSERT also needs a function that returns void.
    ASSERT_TRUE(rawgen::writeRawFile(p, scene, rawgen::Layout::firmware7(), frames));
}

}  // namespace

TEST_F(TrxTest, AFreshSystemHoldsItsDefaults) {
    // Set before make(), because creating the system copies this cell into algovalues[32]. The
    // later change to 7 is picked up by calling set_standard_algoopts again.
    f_settings->ev_dirfak->setsingle(3, 4);
    TTrx& t = make();
    EXPECT_EQ(t.anzopen, -1);
    EXPECT_EQ(t.anzdev, 3);
    EXPECT_EQ(t.allchavar.simpause, 39);
    EXPECT_EQ(t.boardtype, btTRX);
    EXPECT_EQ(t.boardchannels, t.fchannels);
    EXPECT_EQ(t.allchavar.dbdat, dir.folder() + "Database/TRX.rdb");
    EXPECT_EQ(t.allchavar.simdat, dir.folder() + "Database/Data/Demo0.rawvo3");
    const auto& s = t.allchavar.algostrings;
    EXPECT_EQ(s[0], "0: scale ref %");
    EXPECT_EQ(s[27], "27: ovap use");
    EXPECT_EQ(s[37], "37: FFT GleichFilter");
    // The names stop at index 37. Entries from 38 on keep their number and colon with no name
    // behind, and their values are 0.
    EXPECT_EQ(s[38], "38: ");
    EXPECT_EQ(s[511], "511: ");
    const auto& v = t.allchavar.algovalues;
    EXPECT_EQ(v[0], 4095.0f);
    EXPECT_EQ(v[32], 4.0f);
    for (int i = 38; i < 512; ++i) ASSERT_EQ(v[size_t(i)], 0.0f) << i;
    f_settings->ev_dirfak->setsingle(3, 7);
    t.set_standard_algoopts();
    EXPECT_EQ(t.allchavar.algovalues[32], 7.0f);
    for (auto* c : t.fchannels) {
        const auto& rb = c->vex->RB;
        EXPECT_NE(rb.handle, nullptr);
        EXPECT_EQ(rb.seclen, 100u);
        // The byte length and the buffer size must agree: 6247 elements of 4 bytes make 24988.
        // readRecord relies on this when it reads bytelen bytes into buf.
        EXPECT_EQ(rb.bytelen, 24988u);
        // Positions count buffer elements, not bytes. The parts at 2011 and 4060 are 2049 elements
        // long each, and the last one, from 6109, has the remaining 138 of 6247.
        EXPECT_EQ(std::vector<int>({rb.hipos, rb.sumpos, rb.sumheadpos, rb.headpos}),
                  std::vector<int>({0, 2011, 4060, 6109}));
        EXPECT_EQ(rb.buf.size(), 6247u);
    }
    for (int i = 0; i < 50; ++i) ASSERT_GE(dsk_strarr[size_t(i)].size(), 25u) << i;
    EXPECT_EQ(dsk_strarr[49], std::string(25, ' '));
    EXPECT_EQ(dsk_strarr[26].substr(0, 9), "Board SN ");
    EXPECT_TRUE(TTrx::typvalid(1) && TTrx::typvalid(2));
    EXPECT_FALSE(TTrx::typvalid(0) || TTrx::typvalid(3) || TTrx::typvalid(255));
}

TEST_F(TrxTest, DiscoverySortsTheBoardsIntoTheirSlots) {
    struct Case {
        const char* what;
        std::vector<std::string> names;  // device order
        bool force;
        int result;
        std::vector<int> slots;  // device of slot A, B, C
        std::string message;
    };
    const std::string off = "\r(autorefresh is switched off)";
    // Reading a row: the names are in device order and the slots list gives the device for A, B
    // and C. With C, A, B attached, slot A is device 1, slot B device 2 and slot C device 0, hence
    // {1, 2, 0}. In the second row FLO_D lands in slot A, the one that trx_b and trx_c leave free.
    const Case cases[] = {
        {"serials C, A, B", {"TRX_C", "TRX_A", "TRX_B"}, false, 0, {1, 2, 0}, ""},
        {"lower case and a flow board", {"trx_b", "FLO_D", "trx_c"}, false, 0, {1, 0, 2}, ""},
        {"KLV_D takes its device's letter", {"TRX_C", "KLV_D", "TRX_A"}, false, 0, {2, 1, 0}, ""},
        {"a lone B board", {"TRX_B"}, false, 1, {0, 1, 2}, "error while board sorting" + off},
        {"no board", {}, false, 3, {0, 1, 2}, "no device connected" + off},
        {"force simulation", {"TRX_A", "TRX_B"}, true, 3, {0, 1, 2}, "no device connected" + off},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTrx& t = make(boardsNamed(c.names));
        // Both buttons are set before reset, which looks at the first one: with it down, two
        // attached boards still give result 3. The refresh button starts down so that its release
        // after result 3 can be seen.
        f_settings->b_forcesimul->SetDown(c.force);
        f_main->bs_proberefresh->SetDown(true);
        EXPECT_EQ(t.reset(true), c.result);
        EXPECT_EQ(slotDevices(), c.slots);
        EXPECT_EQ(shownMessage(), c.message);
        EXPECT_EQ(t.allchavar.simul, c.result == 3);
        EXPECT_EQ(f_main->bs_proberefresh->Down(), c.result != 3);
        if (c.result == 0)
            for (int k = 0; k < 3; ++k) {
                // bid is the slot and devid the device. In the first case slot 0 has bid 0 but
                // devid 1.
                EXPECT_EQ(t.boardchannels[k]->vex->rnr.bid, k);
                EXPECT_EQ(t.boardchannels[k]->vex->rnr.devid, c.slots[size_t(k)]);
            }
        if (c.result == 3)
            for (auto* ch : t.fchannels) {
                // 255 marks a channel without a device. slotDevices still yields 0, 1, 2 here
                // because it goes by the position in fchannels and not by devid.
                EXPECT_EQ(ch->vex->rnr.devid, 255);
                EXPECT_EQ(ch->vex->rboarddesc.USBsn, "-");
            }
        // Each case needs a new system and new forms, so the fixture is taken down and set up by
        // hand. t refers to a freed object from here on. The SetUp after the last case leaves
        // gtest's own TearDown something to take down.
        TearDown();
        SetUp();
    }
}

TEST_F(TrxTest, AFailedSortKeepsTheSlotOrderWithTheNewHandles) {
    TTrx& t = make(boardsNamed({"TRX_C", "TRX_A", "TRX_B"}));
    ASSERT_EQ(t.reset(false), 0);
    boardsim::Bench::instance().configure(boardsNamed({"TRX_B"}));
    EXPECT_EQ(t.reset(false), 1);
    EXPECT_EQ(slotDevices(), std::vector<int>({1, 2, 0}));
    // Device 0 was sorted into slot C by the first discovery and keeps that bid of 2, although the
    // board now found there is TRX_B. Handle and serial come from the new discovery, the slot from
    // the old one.
    EXPECT_EQ(t.fchannels[0]->vex->rnr.bid, 2);
    EXPECT_NE(t.fchannels[0]->vex->usbHandle, nullptr);
    EXPECT_EQ(t.fchannels[0]->vex->rboarddesc.USBsn.substr(0, 5), "TRX_B");
    EXPECT_EQ(t.fchannels[1]->vex->rboarddesc.USBsn, "TRX_B_KLV_D_VIRTUAL_DEVICE_SN");
    EXPECT_EQ(t.fchannels[1]->vex->rboarddesc.firmwares, "VirtualDevice");
    // The same error does show a message after reset(true). The argument false keeps the discovery
    // quiet.
    EXPECT_EQ(shownMessage(), "");
}

// Three boards, slot order C, A, B: each ring buffer gains records of its own board, raw
// saving writes record 0 and then only that board's frames, and the stop ends in time.
TEST_F(TrxTest, ThreeBoardsFillTheirRingBuffersAndRawFiles) {
    TTrx& t = make(boardsNamed({"TRX_C", "TRX_A", "TRX_B"}));
    ASSERT_EQ(t.reset(false), 0);
    // Board config i carries probe number 345 + i, so slot A on device 1 expects 346. Mixing up
    // slots and devices would show as a wrong number here.
    const int probeOfSlot[3] = {346, 347, 345};  // board configs 1, 2, 0
    // The slot number is put in front of the extension, so slot 0 records into rec0.rawvo3. The
    // names have to be there before saving is switched on.
    t.set_rawdats(dir.file("rec.rawvo3"));
    ASSERT_EQ(t.pavo_start(), 0);
    EXPECT_TRUE(t.allchavar.pavo_running);
    // Comes after pavo_start, since switching saving on without a running measurement creates no
    // file.
    t.set_rawsave(true);
    EXPECT_TRUE(f_settings->b_rawsave->Down());
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(waitFor([&] { return waiting(k) >= 2; }, 20000)) << k;
        ASSERT_TRUE(readRecord(k));
        const auto& rb = t.boardchannels[k]->vex->RB;
        // headpos counts elements, so it is added to the buffer pointer before the cast to bytes.
        // After the cast it would point to a quarter of the distance.
        EXPECT_EQ(probeNumber(reinterpret_cast<const uint8_t*>(rb.buf.data() + rb.headpos)),
                  probeOfSlot[k]);
    }
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(waitFor(
            [&] {
                // 11 * 4512 is 49632 bytes: record 0 and ten frames.
                return fs::file_size(dir.file("rec" + std::to_string(k) + ".rawvo3")) >= 11 * 4512;
            },
            20000));
    t.set_rawsave(false);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(t.pavo_stop(true), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(8));
    EXPECT_FALSE(t.allchavar.pavo_running);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const auto b = bytesOf(dir.file("rec" + std::to_string(k) + ".rawvo3"));
        // A remainder would mean a record cut off in the middle, and the offsets used below would
        // no longer fall on record starts.
        ASSERT_EQ(b.size() % 4512, 0u);
        const std::string rec0(b.begin(), b.begin() + 4512);
        EXPECT_EQ(rec0, t.rawheader(k));
        // The length 6 is given because the text holds a zero byte. Built from the literal alone,
        // the string would end after the carriage return with 5 characters.
        EXPECT_EQ(rec0.substr(0, 6), std::string("4511\r\0", 6));
        EXPECT_EQ(rec0.substr(6, 9), "Firmware=");
        EXPECT_EQ(rec0.substr(4510), ".\r");
        // Starts behind record 0, which is text and has no probe number. n counts the frames from
        // 0 for the failure message.
        for (size_t at = 4512, n = 0; at < b.size(); at += 4512, ++n) {
            ASSERT_EQ(probeNumber(&b[at]), probeOfSlot[k]) << n;
            // The first frame has record 0 in front of it and so no counter to compare with. From
            // the second on, a step other than 1 means a frame lost or written twice.
            if (at > 4512) {
                ASSERT_EQ(frameCounter(&b[at]), frameCounter(&b[at - 4512]) + 1) << n;
            }
        }
    }
}

TEST_F(TrxTest, NothingIsSavedDuringThePreCheckAndRecordZeroIsWrittenOnce) {
    TTrx& t = make(boardsNamed({"TRX_A"}));
    ASSERT_EQ(t.reset(false), 0);
    t.set_rawdats(dir.file("pre.rawvo3"));
    // Set before the start so that the measurement begins as a pre-check.
    t.allchavar.vorcheck = true;
    ASSERT_EQ(t.pavo_start(), 0);
    t.set_rawsave(true);
    // Waits for records first: the missing files then come from the pre-check and not from a board
    // that has delivered nothing yet.
    ASSERT_TRUE(waitFor([&] { return waiting(0) >= 2; }, 20000));
    for (int k = 0; k < 3; ++k)
        EXPECT_FALSE(fs::exists(dir.file("pre" + std::to_string(k) + ".rawvo3")));
    // The measurement proper: record 0 is written once, switching off and on appends.
    t.allchavar.vorcheck = false;
    // Saving is already on, but the earlier call fell into the pre-check and created no file. This
    // call, with the flag cleared, starts the file.
    t.set_rawsave(true);
    const std::string file = dir.file("pre0.rawvo3");
    ASSERT_TRUE(waitFor([&] { return fs::file_size(file) >= 3 * 4512; }, 20000));
    t.set_rawsave(false);
    // Read while saving is off. Once two more records have been added, the file must still begin
    // with exactly these bytes, which a restarted file would not.
    const std::string first = readAll(file);
    t.set_rawsave(true);
    ASSERT_TRUE(waitFor([&] { return fs::file_size(file) >= first.size() + 2 * 4512; }, 20000));
    EXPECT_EQ(readAll(file).substr(0, first.size()), first);
    EXPECT_EQ(t.pavo_stop(true), 0);
    t.set_rawsave(false);
}

// No board attached after a discovery that sorted C, A, B: the simulation starts (channels
// without a device take their position), each slot's file reaches its own slot's ring
// buffer, and without the loop flag every reading thread ends.
TEST_F(TrxTest, AFileSimulationWithoutBoardsRunsEachSlotsFileToItsEnd) {
    TTrx& t = make(boardsNamed({"TRX_C", "TRX_A", "TRX_B"}));
    ASSERT_EQ(t.reset(false), 0);
    boardsim::Bench::instance().configure({});
    ASSERT_EQ(t.reset(false), 3);
    ASSERT_EQ(slotDevices(), std::vector<int>({1, 2, 0}));
    for (int k = 0; k < 3; ++k)
        simFile(dir.file("run" + std::to_string(k) + ".rawvo3"), uint16_t(500 + k), 60);
    // The digit before the extension is exchanged for the slot number, so run7 leads to run0, run1
    // and run2. All three exist, hence the result 3, and probe 507 must not turn up in a slot.
    t.allchavar.simdat = dir.file("run7.rawvo3");
    simFile(t.allchavar.simdat, 507, 60);
    // With the loop flag set the threads would go back to the start of their files and the wait
    // below would run out.
    f_settings->cb_siminfinite->set_checked(false);
    EXPECT_EQ(t.set_simdats(t.allchavar.simdat), 3);
    t.allchavar.simpause = 5;
    ASSERT_EQ(t.pavo_start(), 0);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(waitFor(
            [] {
                // State 2 is a thread that has ended. The states are asked for by device number,
                // which is 0 to 2 here.
                return ThrMgmt_GetThrState(0) == 2 && ThrMgmt_GetThrState(1) == 2 &&
                       ThrMgmt_GetThrState(2) == 2;
            },
            20000));
        // Records stay in the ring buffer after the thread that wrote them has ended.
        ASSERT_GE(waiting(k), 1);
        ASSERT_TRUE(readRecord(k));
        const auto& rb = t.boardchannels[k]->vex->RB;
        // Slot 0 belongs to device 1. A file picked by device instead of slot would show 501 here
        // where 500 is expected.
        EXPECT_EQ(probeNumber(reinterpret_cast<const uint8_t*>(rb.buf.data() + rb.headpos)),
                  500 + k);
    }
    EXPECT_EQ(t.pavo_stop(true), 0);
}

// A slot file that went away after the set was chosen is named; the other slots run.
TEST_F(TrxTest, ASimulationNamesTheSlotFileThatWentAway) {
    TTrx& t = make();
    ASSERT_EQ(t.reset(false), 3);
    for (int k = 0; k < 3; ++k)
        simFile(dir.file("set" + std::to_string(k) + ".rawvo3"), uint16_t(700 + k), 400);
    t.allchavar.simdat = dir.file("set0.rawvo3");
    ASSERT_EQ(t.set_simdats(t.allchavar.simdat), 3);
    const std::string gone = dir.file("set1.rawvo3");
    // Removed only after set_simdats has accepted three files, so the loss comes to light at the
    // start. pavo_start still returns 0, because two slots can run.
    fs::remove(gone);
    f_settings->cb_siminfinite->set_checked(true);
    t.allchavar.simpause = 5;
    ASSERT_EQ(t.pavo_start(), 0);
    ASSERT_NE(f_message, nullptr);
    EXPECT_EQ(f_message->message, "Simulation file not found\r" + gone);
    // The thread manager counts by device, so the slot's devid is looked up first. State 1 is a
    // running thread.
    const uint8_t running = uint8_t(t.boardchannels[0]->vex->rnr.devid);
    EXPECT_TRUE(waitFor([&] { return ThrMgmt_GetThrState(running) == 1; }, 20000));
    EXPECT_NE(ThrMgmt_GetThrState(uint8_t(t.boardchannels[1]->vex->rnr.devid)), 1);
    EXPECT_EQ(t.pavo_stop(true), 0);
}

TEST_F(TrxTest, ASimulationWithoutAnyFileIsRefused) {
    TTrx& t = make();
    ASSERT_EQ(t.reset(false), 3);
    t.allchavar.simdat = dir.file("missing0.rawvo3");
    EXPECT_EQ(t.set_simdats(t.allchavar.simdat), 0);
    // The answer must be queued before pavo_start, which opens a message box and takes OK from
    // this queue.
    ui::Responder::PushResult(ui::mrOk);
    EXPECT_EQ(t.pavo_start(), -2000);
    const auto shown = ui::Responder::Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.caption, "Message");
    EXPECT_EQ(shown[0].request.text,
              "There are no valid data for simulation\r" + t.allchavar.simdat);
    EXPECT_FALSE(t.allchavar.pavo_running);
}

TEST_F(TrxTest, SimulationAndRawFilesAreNamedPerSlot) {
    TTrx& t = make();
    ASSERT_EQ(t.reset(false), 3);
    // Slot 1 has a file of its own, the others take the chosen file.
    Tvex& src = *t.boardchannels[1]->vex;
    // The 2 in the middle is the devid. rawheader writes it into the file, and get_simdatheaders
    // must bring it back further down.
    src.rnr = {0, 2, 1};
    src.rboarddesc.firmwares = "FW 7.0.3";
    src.rheaderakt.headerprobe.typ = 2;
    src.rheaderakt.headerprobe.floprobe.number = 4711;
    std::string run1 = t.rawheader(1);
    // One empty record behind record 0 gives a file of two records, 9024 bytes.
    run1 += std::string(4512, '\0');
    writeAll(dir.file("run1.rawvo3"), run1);
    simFile(dir.file("run7.rawvo3"), 600, 3);
    // Cleared so that the devid of 2 seen later has to come from the file and cannot be left over
    // from above.
    src.rnr = {};
    t.allchavar.simdat = dir.file("run7.rawvo3");
    // The result counts slots with a file of their own. Slots 0 and 2 fall back on run7 and do not
    // count.
    EXPECT_EQ(t.set_simdats(t.allchavar.simdat), 1);
    const std::string names[3] = {"run7.rawvo3", "run1.rawvo3", "run7.rawvo3"};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(fs::path(t.boardchannels[k]->vex->simdatname).filename(), names[k]);
        EXPECT_EQ(t.boardchannels[k]->vex->rnr.bid, k);
    }
    // Counts the slots whose header was read, including the two that share run7.
    EXPECT_EQ(t.get_simdatheaders(), 3);
    EXPECT_EQ(src.rboarddesc.firmwares, "FW 7.0.3");
    EXPECT_EQ(src.rnr.devid, 2);
    EXPECT_EQ(src.rheaderakt.headerprobe.typ, 2);
    EXPECT_EQ(src.rheaderakt.headerprobe.floprobe.number, 4711);
    // A recording name gets the slot number added, unlike a simulation name, whose digit is
    // exchanged: rec12 becomes rec120, rec121 and rec122. Setting the names already deletes an old
    // file of that name.
    writeAll(dir.file("rec121.rawvo3"), "old");
    t.set_rawdats(dir.file("rec12.rawvo3"));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(t.boardchannels[k]->charawdat, dir.file("rec12" + std::to_string(k) + ".rawvo3"));
    EXPECT_FALSE(fs::exists(dir.file("rec121.rawvo3")));
    // Without a running measurement switching saving on writes nothing.
    t.set_rawsave(true);
    EXPECT_FALSE(fs::exists(dir.file("rec120.rawvo3")));
    t.set_rawsave(false);
    EXPECT_FALSE(f_settings->b_rawsave->Down());
}

TEST_F(TrxTest, BoardInformationAndTheFlowSensorWait) {
    auto boards = boardsNamed({"TRX_A"});
    // The board type follows this product text: it is btTRX in a fresh system and btKLV after the
    // discovery.
    boards[0].product = "KLV Doppler board";
    TTrx& t = make(boards);
    ASSERT_EQ(t.reset(false), 0);
    Tvex& v = *t.boardchannels[0]->vex;
    EXPECT_EQ(v.get_boardinfo(), 0);
    EXPECT_EQ(v.rboarddesc.produkt, "KLV Doppler board");
    EXPECT_EQ(v.rboarddesc.manufac, "Morva");
    EXPECT_EQ(t.boardtype, btKLV);
    EXPECT_FALSE(t.flowsensorpause(0));
    // Type 2 in one slot's probe header is enough to make the system wait, even when the question
    // is asked with 0. Simulation overrides this.
    t.boardchannels[2]->vex->rheaderakt.headerprobe.typ = 2;
    EXPECT_TRUE(t.flowsensorpause(0));
    EXPECT_EQ(shownMessage(), "");
    t.allchavar.simul = true;
    EXPECT_FALSE(t.flowsensorpause(3000));
    int32_t error = 0;
    EXPECT_TRUE(v.get_hallo(10, error));
    EXPECT_EQ(error, 0);
    t.allchavar.pavo_running = true;  // the threads own the boards
    EXPECT_FALSE(v.get_hallo(10, error));
    EXPECT_EQ(error, -1);
    // The text is single-byte encoded: \xE4 is one byte, and the h behind it ends the escape as it
    // is no hex digit.
    EXPECT_EQ(shownMessage(), "Get_Hello nicht erlaubt w\xE4hrend threads!!!");
    // Cleared by hand, as TearDown would otherwise call pavo_stop for threads that were not
    // started.
    t.allchavar.pavo_running = false;
}

TEST_F(TrxTest, ChannelDataStartsWithoutValues) {
    TTrx& t = make();
    Tvexdatacalc& c = *t.fchannels[0];
    // Leftover values that set_size has to wipe: vnum goes back to 0, the warning rows to their
    // own fill value.
    c.vnum[3] = 5;
    c.vwarnx0[3] = 1;
    EXPECT_FALSE(c.set_size());
    EXPECT_EQ(c.vnum.size(), size_t(tc_anz + 10));
    EXPECT_EQ(c.vnum[3], 0.0f);
    for (auto* w : {&c.vwarnx0, &c.vwarnx1, &c.vwarny0, &c.vwarny1, &c.vwarny2})
        EXPECT_EQ((*w)[3], -411206.25f);
    c.rtc.sum_num = 4;
    c.rtc.mean_flow = 1.5f;
    c.rtc.failruns = 2;
    c.rtc.rbub.num = 9;
    c.clear_rtc(c.rtc);
    // nanbub and nanflow are ordinary numbers despite their names. A real NaN is unequal to itself
    // and would fail this comparison.
    EXPECT_EQ(c.rtc.rbub.num, ut_quen::nanbub);
    EXPECT_EQ(c.rtc.rflow.flow, ut_quen::nanflow);
    EXPECT_EQ(c.rtc.typ, 255);
    // Sums, means and the failure count outlive clear_rtc. Only the current bubble and flow
    // readings and the type are expected to be reset.
    EXPECT_EQ(c.rtc.sum_num, 4.0f);
    EXPECT_EQ(c.rtc.mean_flow, 1.5f);
    EXPECT_EQ(c.rtc.failruns, 2.0f);
    EXPECT_FLOAT_EQ(Tvexdata::roundflow(1.23456f), 1.235f);
}

namespace {
// Atomic because two threads use them: the test sets g_hold and the reading thread watches it,
// while g_held goes the other way.
std::atomic<bool> g_hold{false}, g_held{false};
// Runs on the reading thread and so blocks it until g_hold is cleared. With g_hold off it returns
// at once.
void holdingCallback(uint8_t, float*) {
    if (!g_hold.load()) return;
    g_held = true;
    while (g_hold.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// A file simulation on slot 0 whose reading thread is held in the callback of its first frame
// (until g_hold is cleared), then stopped: the stop's wait times out.
class TrxHeldTest : public TrxTest {
  protected:
    // Uses EXPECT throughout, since ASSERT cannot be used in a function that returns a value.
    TTrx& startHeldAndStop() {
        TTrx& t = make();
        EXPECT_EQ(t.reset(false), 3);
        t.allchavar.simdat = dir.file("hold0.rawvo3");
        simFile(t.allchavar.simdat, 500, 50);
        EXPECT_EQ(t.set_simdats(t.allchavar.simdat), 1);
        // Raised before pavo_start, or the first frames could pass the callback unheld.
        g_hold = true;
        g_held = false;
        EXPECT_EQ(_quen_setCallbackproc(&holdingCallback), 0);
        EXPECT_EQ(t.pavo_start(), 0);
        // The stop may come only when the thread is known to sit in the callback. Otherwise it
        // could end in time and there would be no time-out to look at.
        EXPECT_TRUE(waitFor([] { return g_held.load(); }, 10000));
        const auto before = std::chrono::steady_clock::now();
        EXPECT_EQ(t.pavo_stop(true), 0);
        stopTook = std::chrono::steady_clock::now() - before;
        return t;
    }
    std::chrono::steady_clock::duration stopTook{};
};
}  // namespace

// A reading thread that does not end within the thread manager's wait: the stop ends the
// threads by force and reports that end; the measurement counts as stopped.
TEST_F(TrxHeldTest, AStopTimeOutEndsTheThreadsByForce) {
    TTrx& t = startHeldAndStop();
    EXPECT_GE(stopTook, std::chrono::milliseconds(5000));
    // The time-out is reported here alone, as pavo_stop itself returned 0.
    EXPECT_EQ(t.last_error, -64994);
    EXPECT_FALSE(t.allchavar.pavo_running);
    // Lets the callback return so that the thread can leave before TearDown frees the system.
    g_hold = false;
    EXPECT_TRUE(waitFor([] { return ThrMgmt_GetThrState(0) != 1; }, 10000));
    _quen_setCallbackproc(nullptr);
}

// The system closed and freed while a reading thread that outlived the stop still runs its
// callback: the end waits for that thread, so nothing it uses is freed under it.
TEST_F(TrxHeldTest, TheEndAfterAStopTimeOutWaitsForTheLateThread) {
    startHeldAndStop();
    EXPECT_EQ(ThrMgmt_GetThrState(0), 1);
    // A second thread has to clear g_hold, because this one is waiting inside the closing calls
    // below.
    std::thread release([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        g_hold = false;
    });
    trx->close();
    delete trx;
    // Tells TearDown that the system is gone. It then skips closing and binds the screens to null.
    trx = nullptr;
    // Still true would mean that close and delete returned before the thread was let go.
    EXPECT_FALSE(g_hold.load());
    EXPECT_EQ(ThrMgmt_GetThrState(0), 2);
    // A std::thread destroyed while joinable ends the whole process.
    release.join();
}
