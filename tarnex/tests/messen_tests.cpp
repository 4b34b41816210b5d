// The data loop's pass on three simulated boards through the real SDK, transport, thread
// manager and calculation: every second of every board evaluated once into the block file, a
// silent board restarting the threads, a lost board left out while the others go on, no
// board left ending the loop; and a file simulation without boards.

#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "mv_datetime.h"
#include "mv_omess.h"
#include "rawgen.h"
#include "trx_support.h"
#include "trxthrmgmt.h"
#include "u_blockfile.h"
#include "u_messen.h"
#include "uc_db.h"

namespace fs = std::filesystem;

namespace {

class Messen : public TrxTest {
  protected:
    void SetUp() override {
        TrxTest::SetUp();
        PatDB = new c_trxdb;
        blockfile = new Tblockfile;
        bindToScreens();
    }
    void TearDown() override {
        delete blockfile;
        blockfile = nullptr;
        delete PatDB;
        PatDB = nullptr;
        TrxTest::TearDown();
    }
    // What the measurement procedure does around the start of its data loop.
    void startMeasurement(TTrx& t) {
        r_allchavar& a = t.allchavar;
        for (auto* c : t.boardchannels) {
            c->clear_alls();
            r_header& h = c->vex->rheaderakt;
            h.mtime_ms = h.last_mtime_ms = h.mtime_offsetms = 0;
            h.mtime_ms0 = -1;
            h.neustartflag = false;
            c->vex->sim = a.simul;
            c->vex->hasnewdats = false;
            c->vex->overtimer->init(overtout * 1000);
        }
        ASSERT_TRUE(blockfile->new_(dir.file("M0001.trx")));
        ASSERT_EQ(t.pavo_start(), 0);
        a.abs_starttime = nowDateTime();
        a.offsetmisec = 0;
        a.timemin = a.lasttimemin = 0;
        for (auto* c : t.boardchannels) {
            r_header& h = c->vex->rheaderakt;
            h.mtime_offsetms = 0;
            h.last_mtime_ms = 0;
            c->vex->rheaderstart = h;
            c->vex->firstrun = true;
            h.zlast = 0xFFFFFFFFu;
        }
    }
    // Passes until the condition holds, the loop is cancelled or the time is up; the passes'
    // results other than 0.
    std::vector<int32_t> loop(const std::function<bool()>& until, int timeoutMs) {
        std::vector<int32_t> results;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!until() && !trx->allchavar.messcanceled && std::chrono::steady_clock::now() < end) {
            const int32_t r = u_messen::getdata(*trx);
            if (r != 0 && r != 4) results.push_back(r);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return results;
    }
    // The evaluated seconds per board slot, read back from the block file.
    std::map<int, std::vector<int>> storedSeconds() {
        blockfile->close();
        std::map<int, std::vector<int>> out;
        EXPECT_GT(blockfile->open(dir.file("M0001.trx")), 0);
        while (blockfile->read_it() == 0) {
            int32_t kind = 0, board = 0, second = 0;
            if (blockfile->get_kennung(kind, board, second) != 0 || kind != 2) continue;
            r_tc r;
            EXPECT_EQ(blockfile->work_rtc(true, r, second, board), 0);
            EXPECT_EQ(r.time, second);
            out[board].push_back(second);
        }
        blockfile->close();
        return out;
    }
    int evaluated(int slot) const { return trx->boardchannels[size_t(slot)]->rtc_lasttime; }
};

bool increasingByOne(const std::vector<int>& v) {
    for (size_t i = 1; i < v.size(); ++i)
        if (v[i] != v[i - 1] + 1) return false;
    return true;
}

}  // namespace

TEST_F(Messen, EverySecondOfEveryBoardIsEvaluatedOnce) {
    TTrx& t = make(boardsNamed({"TRX_C", "TRX_A", "TRX_B"}));
    ASSERT_EQ(t.reset(false), 0);
    startMeasurement(t);
    const auto results =
        loop([&] { return evaluated(0) >= 4 && evaluated(1) >= 4 && evaluated(2) >= 4; }, 30000);
    EXPECT_EQ(t.pavo_stop(true), 0);
    EXPECT_TRUE(results.empty()) << results.front();
    EXPECT_EQ(t.allchavar.offsetmisec, 0);  // no restart
    const auto stored = storedSeconds();
    ASSERT_EQ(stored.size(), 3u);
    for (const auto& [slot, seconds] : stored) {
        SCOPED_TRACE(testing::PrintToString(seconds));
        ASSERT_GE(seconds.size(), 3u);
        EXPECT_LE(seconds.front(), 2);
        EXPECT_TRUE(increasingByOne(seconds));
        // The slot's own board: its probe and the run's counts.
        EXPECT_EQ(t.boardchannels[size_t(slot)]->vex->rnr.bid, slot);
    }
    EXPECT_EQ(t.boardchannels[0]->vex->rheaderakt.headerprobe.typ, 1);
    EXPECT_GT(t.duration, 0);
}

TEST_F(Messen, ASilentBoardRestartsTheThreadsAndTheTimeAxisGoesOn) {
    TTrx& t = make(boardsNamed({"TRX_A", "TRX_B", "TRX_C"}));
    ASSERT_EQ(t.reset(false), 0);
    startMeasurement(t);
    ASSERT_TRUE(loop([&] { return evaluated(1) >= 2; }, 30000).empty());
    const int before = evaluated(1);
    // One read of board B times out: its reading thread ends and the board falls silent.
    boardsim::Bench::instance().board(1)->inject(boardsim::Fault::ReadTimeout, 1);
    const auto results = loop(
        [&] {
            return t.allchavar.offsetmisec > 0 && evaluated(0) >= before + 4 &&
                   evaluated(1) >= before + 4 && evaluated(2) >= before + 4;
        },
        40000);
    EXPECT_EQ(t.pavo_stop(true), 0);
    EXPECT_FALSE(t.allchavar.messcanceled);
    EXPECT_GT(t.allchavar.offsetmisec, 3000);
    EXPECT_TRUE(results.empty()) << results.front();
    const auto stored = storedSeconds();
    for (const auto& [slot, seconds] : stored) {
        SCOPED_TRACE(testing::PrintToString(seconds));
        for (size_t i = 1; i < seconds.size(); ++i) ASSERT_GT(seconds[i], seconds[i - 1]);
        // The seconds after the restart follow the time that passed.
        EXPECT_GE(seconds.back(), before + 4);
    }
    // The gap of the silence was filled by the drawing.
    Tvexdatacalc& b = *t.boardchannels[1];
    EXPECT_EQ(b.vtime[size_t(b.aktpos)], float(b.rtc_lasttime));
}

TEST_F(Messen, ThePreCheckEvaluatesEveryRecordAndStoresNothing) {
    TTrx& t = make(boardsNamed({"TRX_A"}));
    ASSERT_EQ(t.reset(false), 0);
    t.allchavar.vorcheck = true;
    startMeasurement(t);
    const auto results =
        loop([&] { return evaluated(0) >= 0 && t.boardchannels[0]->rtc.time >= 3; }, 30000);
    EXPECT_EQ(t.pavo_stop(true), 0);
    ASSERT_FALSE(results.empty());
    for (int32_t r : results) EXPECT_EQ(r, 100);
    EXPECT_TRUE(storedSeconds().empty());
    // The simulation start header follows the records.
    EXPECT_EQ(t.boardchannels[0]->vex->rheadersimstart.mtime_ms,
              t.boardchannels[0]->vex->rheaderakt.mtime_ms);
}

// A stop that fails rescans the boards; with no board left the rescan fails too and the
// loop ends. (A single lost board: see below.)
TEST_F(Messen, UnpluggedBoardsEndTheLoopWithTheRescanResult) {
    TTrx& t = make(boardsNamed({"TRX_A", "TRX_B", "TRX_C"}));
    ASSERT_EQ(t.reset(false), 0);
    startMeasurement(t);
    ASSERT_TRUE(loop([&] { return evaluated(2) >= 1; }, 30000).empty());
    for (size_t b = 0; b < 3; ++b) boardsim::Bench::instance().board(b)->unplug();
    const auto results = loop([] { return false; }, 40000);
    EXPECT_TRUE(t.allchavar.messcanceled);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], 25);
    EXPECT_FALSE(t.allchavar.pavo_running);
    // The channels fall back to their start headers.
    for (auto* c : t.boardchannels)
        EXPECT_EQ(c->vex->rheaderakt.mtime_ms, c->vex->rheaderstart.mtime_ms);
}

// A simulation file that goes away while it is read: its reading thread goes on without data,
// and once its channel has been without data for the watchdog's time the file is named.
TEST_F(Messen, ASimulationFileThatGoesAwayIsNamed) {
    TTrx& t = make();
    ASSERT_EQ(t.reset(false), 3);
    f_settings->cb_siminfinite->set_checked(true);
    t.allchavar.simdat = dir.file("sim.rawvo3");
    ASSERT_TRUE(rawgen::writeRawFile(t.allchavar.simdat, rawgen::Scene{},
                                     rawgen::Layout::firmware7(), 400));
    t.set_simdats(t.allchavar.simdat);
    t.allchavar.simpause = 10;
    startMeasurement(t);
    ASSERT_TRUE(loop([&] { return evaluated(0) >= 1; }, 30000).empty());
    const std::string aside = dir.file("aside.rawvo3");
    fs::rename(t.allchavar.simdat, aside);
    const std::string text = "Simulation file not found\r" + t.allchavar.simdat;
    loop([&] { return f_message && f_message->message == text; }, 60000);
    ASSERT_NE(f_message, nullptr);
    EXPECT_EQ(f_message->message, text);
    EXPECT_FALSE(t.allchavar.messcanceled) << "the simulation goes on";
    EXPECT_EQ(t.pavo_stop(true), 0);
}

namespace {

// A per-second record whose header clock lies in second s, written into slot k's ring buffer
// as the calculation would.
void putRecord(int k, int32_t s) {
    std::vector<float> r(ut_quen::rb_reclen, 0.0f);
    r[size_t(ut_quen::rb_sumpos + ut_quen::ENoutpara::zero)] = 25;
    rawgen::Scene scene;
    scene.startTimeOfDayMs = uint32_t(s) * 1000;
    const std::vector<uint8_t> f = rawgen::frame(scene, rawgen::Layout::firmware7(), 0);
    std::memcpy(r.data() + ut_quen::rb_headpos, f.data(), 512);
    int32_t written = 0;
    ASSERT_TRUE(RB_Write(trx->boardchannels[size_t(k)]->vex->RB.handle, r.data(),
                         ut_quen::rb_bytelen, &written));
}

}  // namespace

// Slot 1's record is a second behind slot 0's: a measurement on boards keeps it waiting and
// reads nothing more from it; a file simulation pulls it to the common second.
TEST_F(Messen, ALaggingRecordWaitsOnBoardsAndIsPulledInASimulation) {
    for (bool simul : {false, true}) {
        SCOPED_TRACE(simul);
        TTrx& t = make();
        f_settings->cb_siminfinite->set_checked(true);
        if (simul) {
            // A file simulation that runs: its reading threads wait out a long frame delay, so
            // they deliver nothing during the passes and no slot reads as ended (an earlier run
            // in this process may have left every slot's state at ended).
            t.allchavar.simdat = dir.file("sim.rawvo3");
            ASSERT_TRUE(rawgen::writeRawFile(t.allchavar.simdat, rawgen::Scene{},
                                             rawgen::Layout::firmware7(), 10));
            t.set_simdats(t.allchavar.simdat);
            t.allchavar.simul = true;
            t.allchavar.simpause = 600000;
            ASSERT_EQ(t.pavo_start(), 0);
            for (uint8_t s = 0; s < 3; ++s) ASSERT_EQ(ThrMgmt_GetThrState(s), 1);
        }
        for (int k = 0; k < 3; ++k) {
            Tvexdatacalc& c = *t.boardchannels[size_t(k)];
            c.vex->rnr = {uint8_t(k), uint8_t(k), uint8_t(k)};
            c.vex->rheaderakt.headerprobe.typ = k < 2 ? 1 : 0;
            c.vex->rheaderstart = c.vex->rheaderakt;
            c.vex->sim = simul;
            c.vex->rheaderakt.mtime_ms0 = 0;
            c.clear_alls();
            c.vex->overtimer->init(overtout * 1000);
        }
        t.allchavar.simul = simul;
        t.allchavar.simpause = 0;
        t.allchavar.timemin = t.allchavar.lasttimemin = 0;
        putRecord(0, 5);
        putRecord(1, 4);
        putRecord(1, 5);
        u_messen::getdata(*trx);
        Tvexdatacalc& lagging = *t.boardchannels[1];
        EXPECT_EQ(t.boardchannels[0]->rtc_lasttime, 5);
        EXPECT_EQ(t.allchavar.timemin, 5);
        if (simul) {
            EXPECT_EQ(lagging.rtc_lasttime, 5);
            EXPECT_FALSE(lagging.vex->hasnewdats);
        } else {
            EXPECT_EQ(lagging.rtc_lasttime, 0);
            EXPECT_TRUE(lagging.vex->hasnewdats);
            u_messen::getdata(*trx);  // the waiting record blocks the next one
            EXPECT_TRUE(lagging.vex->hasnewdats);
            EXPECT_EQ(RB_GetWritingIndex(lagging.vex->RB.handle) -
                          RB_GetReadingIndex(lagging.vex->RB.handle),
                      1);
        }
        if (simul) {
            EXPECT_EQ(t.pavo_stop(true), 0);
        }
        t.close();
        delete trx;
        trx = nullptr;
    }
}

// A board that stalls for good (every read times out) or is unplugged is left out at the
// restart: the boards that still answer go on in their slots on their own channels, storing
// every second from the end of the restart on, the lost board's slot goes on as a virtual
// device (which delivers nothing and restarts nothing), and the box names that board alone.
TEST_F(Messen, ALostBoardIsLeftOutAndTheOthersStoreEverySecondAfterTheRestart) {
    struct Case {
        const char* name;
        size_t lost;
        bool unplug;
    };
    for (const Case& c : {Case{"A stalls", 0, false}, Case{"B is unplugged", 1, true}}) {
        SCOPED_TRACE(c.name);
        TTrx& t = make(boardsNamed({"TRX_A", "TRX_B", "TRX_C"}));
        ASSERT_EQ(t.reset(false), 0);
        // As the program's device refresh: the boards show their USB serials.
        for (auto* ch : t.boardchannels) ASSERT_EQ(ch->vex->get_boardinfo(), 0);
        startMeasurement(t);
        ASSERT_TRUE(
            loop([&] { return evaluated(0) >= 1 && evaluated(1) >= 1 && evaluated(2) >= 1; }, 30000)
                .empty());
        const std::array<Tvexdatacalc*, 3> slots = t.boardchannels;
        const std::string serial = slots[c.lost]->vex->rboarddesc.USBsn;
        std::vector<size_t> others;
        for (size_t k = 0; k < 3; ++k)
            if (k != c.lost) others.push_back(k);
        // While the restart stops and rescans, the GUI thread keeps serving its messages (the
        // screen paints) and the wait window says what is waited for.
        using clock = std::chrono::steady_clock;
        clock::time_point tick = clock::now();
        clock::duration longest{};
        std::set<std::string> waits;
        ui::TTimer timer(nullptr);
        timer.SetInterval(50);
        timer.OnTimer = [&](ui::TObject*) {
            longest = std::max(longest, clock::now() - tick);
            tick = clock::now();
            if (t.restarting && mvtools::omessage && mvtools::omessage->visible() &&
                mvtools::omessage->fmymessage)
                waits.insert(mvtools::omessage->fmymessage->ltxt);
        };
        timer.SetEnabled(true);
        boardsim::Board& lost = *boardsim::Bench::instance().board(c.lost);
        if (c.unplug)
            lost.unplug();
        else
            lost.inject(boardsim::Fault::ReadTimeout, 1000000);
        // Through the restart, then eight seconds more: a restart every few seconds would
        // leave gaps there.
        int restarted = -1;
        const auto results = loop(
            [&] {
                if (t.allchavar.offsetmisec == 0) return false;
                if (restarted < 0) restarted = std::lround(t.allchavar.offsetmisec / 1000.0);
                return evaluated(int(others[0])) >= restarted + 8 &&
                       evaluated(int(others[1])) >= restarted + 8;
            },
            120000);
        timer.SetEnabled(false);
        EXPECT_FALSE(t.allchavar.messcanceled) << testing::PrintToString(results);
        EXPECT_TRUE(results.empty()) << testing::PrintToString(results);
        EXPECT_LT(longest, std::chrono::seconds(3)) << "the screen froze";
        EXPECT_TRUE(waits.count("Stop data")) << testing::PrintToString(waits);
        // The board that fell silent is left out before the stop: no rescan waits for it.
        EXPECT_FALSE(waits.count("Count devices")) << testing::PrintToString(waits);
        EXPECT_EQ(t.boardchannels, slots) << "each slot on its own channel";
        EXPECT_EQ(slots[c.lost]->vex->usbHandle, nullptr) << "a virtual device in its slot";
        std::array<int, 3> last{};
        for (size_t k : others) {
            EXPECT_NE(slots[k]->vex->usbHandle, nullptr);
            last[k] = evaluated(int(k));
        }
        EXPECT_FALSE(t.allchavar.simul);
        const std::string said = f_message ? f_message->message : std::string();
        EXPECT_NE(said.find("20: Lost reconnection to board(s)\rboard "), std::string::npos)
            << said;
        const std::string named = std::string("\rboard ") + char('A' + c.lost) + ": " + serial;
        EXPECT_NE(said.find(named), std::string::npos) << said;
        EXPECT_EQ(said.find("\rboard "), said.find(named)) << "that board alone: " << said;
        EXPECT_EQ(said.find("\rboard ", said.find(named) + 1), std::string::npos) << said;
        EXPECT_NE(said.find("\rThe measurement goes on with the other boards."), std::string::npos)
            << said;
        t.pavo_stop(true);
        const auto stored = storedSeconds();
        for (size_t k : others) {
            SCOPED_TRACE(k);
            const auto it = stored.find(int(k));
            ASSERT_NE(it, stored.end());
            std::vector<int> after;
            for (int s : it->second)
                if (s >= restarted) after.push_back(s);
            SCOPED_TRACE(testing::PrintToString(it->second));
            ASSERT_FALSE(after.empty());
            EXPECT_LE(after.front(), restarted + 2) << "the first second after the restart";
            EXPECT_TRUE(increasingByOne(after));
            EXPECT_GE(after.back(), last[k]);
        }
        t.close();
        delete trx;
        trx = nullptr;
        delete f_message;
        f_message = nullptr;
        boardsim::Bench::instance().clear();
    }
}

// Hours into a measurement (the boards' clocks far ahead of the seconds this computer counted)
// with the wall clock set back an hour (summer time ended): a restart neither takes the
// seconds back nor loses the measurement's time offset; they go on after the last one.
TEST_F(Messen, ARestartHoursIntoAMeasurementKeepsTheSecondsGoingForward) {
    TTrx& t = make(boardsNamed({"TRX_A", "TRX_B", "TRX_C"}));
    ASSERT_EQ(t.reset(false), 0);
    startMeasurement(t);
    ASSERT_TRUE(
        loop([&] { return evaluated(0) >= 2 && evaluated(1) >= 2 && evaluated(2) >= 2; }, 30000)
            .empty());
    constexpr int32_t hours = 4 * 3600;
    for (auto* c : t.boardchannels) {
        r_header& h = c->vex->rheaderakt;
        h.mtime_offsetms += int64_t(hours) * 1000;
        h.mtime_ms += int64_t(hours) * 1000;
        h.last_mtime_ms += int64_t(hours) * 1000;
        c->rtc_lasttime += hours;
    }
    t.allchavar.timemin += hours;
    t.allchavar.lasttimemin += hours;
    t.allchavar.abs_starttime += 1.0 / 24;
    const int before = evaluated(1);
    boardsim::Bench::instance().board(1)->inject(boardsim::Fault::ReadTimeout, 1);
    const auto results = loop(
        [&] {
            return t.allchavar.offsetmisec > 0 && evaluated(0) >= before + 4 &&
                   evaluated(1) >= before + 4 && evaluated(2) >= before + 4;
        },
        60000);
    EXPECT_EQ(t.pavo_stop(true), 0);
    EXPECT_TRUE(results.empty()) << results.front();
    EXPECT_GT(t.allchavar.offsetmisec, int64_t(hours) * 1000);
    const auto stored = storedSeconds();
    ASSERT_EQ(stored.size(), 3u);
    for (const auto& [slot, seconds] : stored) {
        SCOPED_TRACE(testing::PrintToString(seconds));
        for (size_t i = 1; i < seconds.size(); ++i) ASSERT_GT(seconds[i], seconds[i - 1]);
        EXPECT_GE(seconds.back(), before + 4);
    }
}
