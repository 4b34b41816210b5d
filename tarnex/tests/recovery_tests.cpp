// Faults inside the automatic restart of a measurement in the whole program on three simulated
// boards: a board that answers badly after a restart is left out, a second loss costs the
// boards that measure on no more than the first, a measurement without a board left says so
// and stays a measurement on boards. What was stored is read back from the block file.

#include <fcntl.h>
#include <unistd.h>

#include <iostream>
#include <map>
#include <set>

#include "procedure_support.h"
#include "small_fs.h"
#include "sys.h"
#include "u_blockfile.h"
#include "uf_comments.h"

namespace {

// The seconds each board slot measured with its probe in a block file (a slot whose board is
// out stores seconds without a probe while another board's frames compute it).
std::map<int, std::vector<int>> storedSeconds(const std::string& trxfile) {
    std::map<int, std::vector<int>> out;
    Tblockfile f;
    EXPECT_GT(f.open(trxfile), 0);
    while (f.read_it() == 0) {
        int32_t kind = 0, board = 0, second = 0;
        if (f.get_kennung(kind, board, second) != 0 || kind != 2) continue;
        r_tc rtc;
        if (f.work_rtc(true, rtc, second, board) == 0 && rtc.typ > 0) out[board].push_back(second);
    }
    f.close();
    return out;
}

// The runs of seconds missing between the first and the last stored one, as (first missing,
// length).
std::vector<std::pair<int, int>> gaps(const std::vector<int>& seconds) {
    std::vector<std::pair<int, int>> out;
    for (size_t i = 1; i < seconds.size(); ++i)
        if (seconds[i] > seconds[i - 1] + 1)
            out.emplace_back(seconds[i - 1] + 1, seconds[i] - seconds[i - 1] - 1);
    return out;
}

bool increasing(const std::vector<int>& v) {
    for (size_t i = 1; i < v.size(); ++i)
        if (v[i] <= v[i - 1]) return false;
    return true;
}

class Recovery : public Procedure {
  protected:
    // A step once the measurement proper has run s seconds.
    static Script::Step at(int s, std::function<void()> act) {
        return {[s] {
                    return !trx->allchavar.vorcheck && trx->allchavar.pavo_running &&
                           trx->duration >= s;
                },
                std::move(act)};
    }
    static Script::Step when(std::function<bool()> c, std::function<void()> act) {
        return {std::move(c), std::move(act)};
    }
    static boardsim::Board& board(size_t k) { return *boardsim::Bench::instance().board(k); }
    // Every text the message window showed meanwhile, in order (a modal box is answered with
    // its OK at once); and whether the title ever called the measurement a simulation.
    void watchMessages() {
        ui::Responder::SetHandler([this](const ui::DialogRequest& r) {
            if (r.kind == ui::DialogKind::Message && r.buttons == ui::mbOK) {
                said.push_back(r.text);
                return std::optional<ui::DialogAnswer>(ui::DialogAnswer::Result(ui::mrOk));
            }
            return std::optional<ui::DialogAnswer>();
        });
        watcher.SetInterval(20);
        watcher.OnTimer = [this](ui::TObject*) {
            if (f_main && !trx->allchavar.vorcheck && trx->allchavar.pavo_running &&
                f_main->p_topbar->Caption().find("simulation") != std::string::npos)
                simulationShown = true;
            if (!f_message) return;
            const std::string& m = f_message->message;
            if (!m.empty() && (said.empty() || said.back() != m)) said.push_back(m);
        };
        watcher.SetEnabled(true);
    }
    std::string saidWith(const std::string& part) const {
        for (const std::string& s : said)
            if (s.find(part) != std::string::npos) return s;
        return {};
    }
    // The restarts as the measurement's second when each began, noted from a timer that runs
    // while the restart serves its messages; and how far the live clock's text fell behind
    // the time the measurement has run (its seconds come a second late) from the first restart
    // on.
    void watchRestarts() {
        restartWatch.SetInterval(20);
        restartWatch.OnTimer = [this](ui::TObject*) {
            if (!trx) return;
            if (trx->restarting && !inRestart) restartsAt.push_back(int(trx->duration));
            inRestart = trx->restarting;
            const r_allchavar& a = trx->allchavar;
            int h = 0, m = 0, sec = 0;
            if (!restartsAt.empty() && !a.vorcheck && (a.pavo_running || trx->restarting) &&
                f_comments &&
                std::sscanf(f_comments->l_times1->Caption().c_str(), "%d:%d:%d", &h, &m, &sec) ==
                    3) {
                const int64_t ran = (sys::monotonicMicros() / 1000 - a.start_steady_ms) / 1000;
                clockBehind = std::max(clockBehind, int(ran - 1 - (h * 3600 + m * 60 + sec)));
            }
        };
        restartWatch.SetEnabled(true);
    }
    std::string trxfile() const { return PatDB->readstr(5) + ".trx"; }

    ui::TTimer watcher{nullptr}, restartWatch{nullptr};
    std::vector<std::string> said;
    std::vector<int> restartsAt;
    int clockBehind = 0;  // the most seconds
    bool inRestart = false;
    bool simulationShown = false;
};

}  // namespace

// Damaged and short frames, I/O and pipe errors and cut reads at chosen seconds: whatever
// restarts follow, a board that falls silent or answers badly is left out and named, the
// others measure on, the board left out measures again once it answers, and every board
// reaches the stop. Every board stores every second but those of the restarts it took part in
// and those it was out for.
TEST_F(Recovery, FaultsDuringAMeasurementCostTheRestartsSecondsAlone) {
    start(3);
    Tf_main& m = *f_main;
    watchMessages();
    watchRestarts();
    Script user({confirmNewRecord(), endPreCheck(m.bs_measure),
                 at(20, [] { board(1).inject(boardsim::Fault::DamagedFrame, 50); }),
                 at(35, [] { board(2).inject(boardsim::Fault::ShortFrame, 50); }),
                 at(50, [] { board(0).inject(boardsim::Fault::Io, 5); }),
                 at(60, [] { board(0).inject(boardsim::Fault::Pipe, 5); }),
                 at(70, [] { board(1).inject(boardsim::Fault::PartialTimeout, 3, 2000); }),
                 askToStop(85), answerYes()},
                280000, bail());
    m.bs_measure->Click();
    EXPECT_TRUE(user.through()) << testing::PrintToString(said);
    EXPECT_TRUE(trx->allchavar.loaded) << "the stop ended the measurement";
    EXPECT_EQ(saidWith("No automatic rescan"), "") << testing::PrintToString(said);
    EXPECT_EQ(saidWith("did not answer the information request"), "")
        << testing::PrintToString(said);
    std::cout << "restarts at seconds " << testing::PrintToString(restartsAt) << "\n"
              << "messages " << testing::PrintToString(said) << "\n";
    const auto stored = storedSeconds(trxfile());
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const auto it = stored.find(k);
        ASSERT_NE(it, stored.end());
        const std::vector<int>& s = it->second;
        ASSERT_FALSE(s.empty());
        EXPECT_TRUE(increasing(s));
        EXPECT_LE(s.front(), 1);
        EXPECT_NE(trx->boardchannels[size_t(k)]->vex->usbHandle, nullptr);
        EXPECT_GE(s.back(), 84) << "the board reaches the stop";
        const auto g = gaps(s);
        std::cout << "slot " << k << " gaps " << testing::PrintToString(g) << "\n";
        EXPECT_LE(g.size(), restartsAt.size()) << testing::PrintToString(g);
        for (const auto& [from, length] : g) {
            bool inRestart = false;
            for (int r : restartsAt) inRestart = inRestart || (from >= r - 6 && from <= r + 3);
            EXPECT_TRUE(inRestart) << "a gap of no restart at " << from;
            EXPECT_LE(length, 25) << "at " << from;
        }
    }
}

// A stall, then 50 s later a second loss, a stall or an unplug: the board that measures on
// loses no more seconds at the second loss than at the first (each stall meets its stop's and
// its connect's time-outs once; the board left out at the first is neither connected nor
// waited for again), and an unplug meets no time-out at all. Each box names the board it lost
// alone, by one name, and says that the measurement goes on with the other boards.
struct SecondLoss {
    const char* name;
    bool unplug;
    friend void PrintTo(const SecondLoss& s, std::ostream* os) { *os << s.name; }
};
class TwoLosses : public Recovery, public testing::WithParamInterface<SecondLoss> {};

TEST_P(TwoLosses, TheSecondCostsTheSurvivorNoMoreThanTheFirst) {
    start(3);
    Tf_main& m = *f_main;
    watchMessages();
    watchRestarts();
    int firstLoss = -1;
    const auto stall = [](size_t k) { board(k).inject(boardsim::Fault::ReadTimeout, 1000000); };
    Script user({confirmNewRecord(), endPreCheck(m.bs_measure),
                 at(5,
                    [&] {
                        firstLoss = int(trx->duration);
                        stall(0);
                    }),
                 when([&] { return firstLoss >= 0 && trx->duration >= firstLoss + 50; },
                      [&] {
                          if (GetParam().unplug)
                              board(1).unplug();
                          else
                              stall(1);
                      }),
                 when(
                     [&] {
                         return restartsAt.size() >= 2 && !trx->restarting &&
                                trx->boardchannels[2]->rtc_lasttime >= restartsAt.back() + 30;
                     },
                     [] { f_mess->b_stop->Click(); }),
                 answerYes()},
                280000, bail());
    m.bs_measure->Click();
    EXPECT_TRUE(user.through()) << testing::PrintToString(said);
    EXPECT_TRUE(trx->allchavar.loaded) << testing::PrintToString(said);
    ASSERT_EQ(restartsAt.size(), 2u) << testing::PrintToString(said);
    const auto stored = storedSeconds(trxfile());
    ASSERT_TRUE(stored.count(2));
    const std::vector<int>& c = stored.at(2);
    EXPECT_TRUE(increasing(c));
    const auto g = gaps(c);
    std::cout << GetParam().name << ": restarts at seconds " << testing::PrintToString(restartsAt)
              << "; board C's missing seconds " << testing::PrintToString(g) << "\n";
    ASSERT_EQ(g.size(), 2u) << testing::PrintToString(g);
    // Within the seconds a gap's ends may fall either side of on a busy machine; a time-out
    // met again would add six. Neither loss waits for the board lost, the silence included.
    EXPECT_LE(g[1].second, g[0].second + 3) << "the second loss cost more";
    for (const auto& [from, length] : g) EXPECT_LE(length, 10) << "at " << from;
    // The live clock goes on through the restarts.
    EXPECT_LE(clockBehind, 2);
    std::cout << "the live clock fell behind by " << clockBehind << " s at most\n";
    // Each box names its own board alone, by one name.
    const std::string first = saidWith("board A: ");
    const std::string second = saidWith("board B: ");
    EXPECT_NE(first.find("\rboard A: TRX0000001\rThe measurement goes on with the other boards."),
              std::string::npos)
        << first;
    EXPECT_EQ(first.find("board B"), std::string::npos) << first;
    EXPECT_NE(second.find("\rboard B: TRX0000002\rThe measurement goes on with the other boards."),
              std::string::npos)
        << second;
    EXPECT_EQ(second.find("board A"), std::string::npos) << second;
    EXPECT_EQ(saidWith("no connection to all boards"), "") << testing::PrintToString(said);
    // Neither board answers again: neither measured again.
    for (int k : {0, 1}) {
        ASSERT_TRUE(stored.count(k));
        EXPECT_LT(stored.at(k).back(), restartsAt[size_t(k)] + 1) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Recovery, TwoLosses,
                         testing::Values(SecondLoss{"Stall", false}, SecondLoss{"Unplug", true}),
                         [](const testing::TestParamInfo<SecondLoss>& i) {
                             return std::string(i.param.name);
                         });

// Every board unplugged: the measurement ends, the box names the three boards once each, says
// that no board is left and up to which second the measurement is stored; the record is never
// shown as a simulation, and the next measurement is not one either: without boards it is
// refused, with the boards back it runs on them.
TEST_F(Recovery, WithEveryBoardLostTheMeasurementEndsAndStaysOneOnBoards) {
    start(3);
    Tf_main& m = *f_main;
    watchMessages();
    watchRestarts();
    Script user({confirmNewRecord(), endPreCheck(m.bs_measure),
                 at(4,
                    [] {
                        for (size_t k = 0; k < 3; ++k) board(k).unplug();
                    })},
                120000, bail());
    m.bs_measure->Click();
    EXPECT_TRUE(user.through());
    const std::string box = saidWith("No board is left");
    const auto stored = storedSeconds(trxfile());
    int last = 0;
    for (const auto& [k, s] : stored) last = std::max(last, s.back());
    EXPECT_GE(last, 3);
    const std::string expected =
        "\rboard A: TRX0000001\rboard B: TRX0000002\rboard C: "
        "TRX0000003\rNo board is left: the measurement ended.\rIt is "
        "stored up to second " +
        std::to_string(last) + ".";
    EXPECT_EQ(box.rfind("20: Lost reconnection to board(s)\rboard A: ", 0), 0u) << box;
    EXPECT_EQ(box.find("pavoerror"), std::string::npos) << "a number the user cannot use: " << box;
    EXPECT_NE(box.find(expected), std::string::npos) << box;
    EXPECT_EQ(box.find("No automatic rescan"), std::string::npos) << box;
    EXPECT_FALSE(simulationShown);
    EXPECT_FALSE(trx->allchavar.simul);
    EXPECT_TRUE(trx->allchavar.loaded);
    EXPECT_EQ(f_main->p_topbar->Caption().find("simulation"), std::string::npos)
        << f_main->p_topbar->Caption();
    EXPECT_EQ(records(), 1);
    // Without boards the next measurement is refused: no simulation was chosen.
    m.bs_measure->Click();
    EXPECT_EQ(shown(), "1: No probe connected, no measurement");
    EXPECT_FALSE(trx->allchavar.pavo_running);
    EXPECT_EQ(records(), 1);
    // With the boards back it runs on them.
    for (size_t k = 0; k < 3; ++k) board(k).replug();
    bool onBoards = false;
    Script again({confirmNewRecord(), when([] { return trx->allchavar.vorcheck && allAtSecond(1); },
                                           [&] {
                                               onBoards =
                                                   !trx->allchavar.simul && trx->anzopen == 3;
                                               m.bs_back->Click();
                                           })},
                 120000, bail());
    m.bs_measure->Click();
    EXPECT_TRUE(again.through());
    EXPECT_TRUE(onBoards);
}

namespace {

// A block of a block file in file order: its kind, board and second, for a warning its text,
// for a second its probe's kind (0: none, a lost board's slot).
struct Block {
    int32_t kind, board, second;
    std::string text;
    int typ = -1;
};
std::vector<Block> blocksInOrder(const std::string& trxfile) {
    std::vector<Block> out;
    Tblockfile f;
    EXPECT_GT(f.open(trxfile), 0);
    while (f.read_it() == 0) {
        Block b{};
        if (f.get_kennung(b.kind, b.board, b.second) != 0) continue;
        if (b.kind == 1) {
            r_warning w;
            if (f.work_warn(true, w, b.second, b.board) == 0) b.text = w.txt;
        }
        if (b.kind == 2) {
            r_tc rtc;
            if (f.work_rtc(true, rtc, b.second, b.board) == 0) b.typ = rtc.typ;
        }
        out.push_back(b);
    }
    f.close();
    return out;
}

// Fills the file system of folder to its last byte with a file of its own.
void fill(const std::string& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    for (size_t chunk : {size_t(1) << 20, size_t(4096), size_t(1)}) {
        const std::vector<char> zeros(chunk, 0);
        while (::write(fd, zeros.data(), chunk) == ssize_t(chunk)) {
        }
    }
    ::close(fd);
}

int numberAfter(const std::string& text, const std::string& before) {
    const size_t at = text.find(before);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + before.size());
}

}  // namespace

// The data folder's disc full for a minute, alone or with a board's stall inside it (the
// restart's seconds and the seconds the board is out fall into the full disc's time): one box
// from the first second not stored for as long as the disc stays full, then one naming each
// board's range not stored; each board stores every second outside that range and its
// restart's, and each second missing has its "data lost" warning where a reader going through
// the file meets it in time order.
struct DiscFull {
    const char* name;
    int full, free, stall, stop;  // seconds of the measurement; stall -1: none
    friend void PrintTo(const DiscFull& d, std::ostream* os) { *os << d.name; }
};
class DiscFulls : public Recovery, public testing::WithParamInterface<DiscFull> {};

TEST_P(DiscFulls, ADiscFullForAMinuteIsToldOnceAndMarkedInTimeOrder) {
    const DiscFull& c = GetParam();
    mvtest::SmallFs disc(dir.path() / "Database" / "Data", 64u << 20);
    if (!disc.mounted()) GTEST_SKIP() << disc.why();
    // Board time twice as fast: the minute passes in half.
    boardsim::Bench::instance().setSpeed(2.0);
    start(3);
    Tf_main& m = *f_main;
    watchMessages();
    watchRestarts();
    const std::string filler = (disc.path() / "filler").string();
    Script user(
        {confirmNewRecord(), endPreCheck(m.bs_measure), at(c.full, [&] { fill(filler); }),
         at(c.stall < 0 ? c.full : c.stall,
            [&] {
                if (c.stall >= 0) board(0).inject(boardsim::Fault::ReadTimeout, 2);
            }),
         at(c.free, [&] { std::filesystem::remove(filler); }), askToStop(c.stop), answerYes()},
        240000, bail());
    m.bs_measure->Click();
    boardsim::Bench::instance().setSpeed(1.0);
    EXPECT_TRUE(user.through()) << testing::PrintToString(said);
    EXPECT_TRUE(trx->allchavar.loaded);
    std::vector<std::string> full, again;
    for (const std::string& t : said) {
        if (t.rfind("error writing:", 0) == 0) full.push_back(t);
        if (t.rfind("writing again:", 0) == 0) again.push_back(t);
    }
    ASSERT_EQ(full.size(), 1u) << testing::PrintToString(said);
    ASSERT_EQ(again.size(), 1u) << testing::PrintToString(said);
    const std::string file = trxfile();
    const int from = numberAfter(full[0], "not stored from second ");
    EXPECT_EQ(full[0], "error writing: " + file + "\rThe measurement is not stored from second " +
                           std::to_string(from) + " on (No space left on device).");
    const std::string head =
        "writing again: " + file + "\rThe measurement is stored again; not stored:";
    EXPECT_EQ(again[0].rfind(head, 0), 0u) << again[0];
    // Each board's range as the box names it.
    std::map<int, std::pair<int, int>> ranges;
    for (int k = 0; k < 3; ++k) {
        const std::string line = std::string("\rboard ") + char('A' + k) + ": seconds ";
        const int f = numberAfter(again[0], line);
        if (f >= 0) ranges[k] = {f, numberAfter(again[0], line + std::to_string(f) + " to ")};
    }
    EXPECT_EQ(ranges.size(), 3u) << again[0];
    int to = 0;
    for (const auto& [k, r] : ranges) to = std::max(to, r.second);
    // The block file's last page of the disc takes blocks until it is full.
    EXPECT_GE(from, c.full);
    EXPECT_LE(from, c.full + 30);
    EXPECT_GE(to, c.free - 1);
    EXPECT_LE(to, c.free + 12);
    std::cout << c.name << ": not stored from second " << from << " to " << to << "; restarts at "
              << testing::PrintToString(restartsAt) << "; " << testing::PrintToString(said) << "\n";

    const std::vector<Block> blocks = blocksInOrder(file);
    std::map<int, std::set<int>> stored, marked;
    // The latest second a reader has met, per board and of all: without a restart the
    // warnings of the disc's seconds come before any later second of every board.
    std::map<int, int> latest;
    int latestOfAll = 0;
    for (const Block& b : blocks) {
        if (b.kind == 2) stored[b.board].insert(b.second);
        if (b.kind == 1 && b.text == "data lost") {
            EXPECT_TRUE(marked[b.board].insert(b.second).second) << "marked twice " << b.second;
            EXPECT_LE(latest[b.board], b.second + 1)
                << "a warning after a later second of its board: " << b.board << " " << b.second;
            if (c.stall < 0) {
                EXPECT_LE(latestOfAll, b.second + 1)
                    << "a warning after a later second: " << b.second;
            }
        }
        if (b.kind == 2 || b.kind == 3) {
            latest[b.board] = std::max(latest[b.board], b.second);
            latestOfAll = std::max(latestOfAll, b.second);
        }
    }
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const std::set<int>& s = stored[k];
        ASSERT_FALSE(s.empty());
        std::set<int> lost;
        for (int t = *s.begin(); t <= *s.rbegin(); ++t)
            if (!s.count(t)) lost.insert(t);
        EXPECT_GE(lost.size(), 40u);
        EXPECT_GE(*s.rbegin(), c.stop - 1);
        // Outside the disc's range only the seconds of the stall's restart and of the board out.
        for (int t : lost) {
            EXPECT_GE(t, c.stall < 0 ? from : c.stall);
            EXPECT_LE(t, to);
        }
        // The box's range of the board is true: none of it stored, the second after it stored.
        if (ranges.count(k)) {
            const auto [f, t] = ranges.at(k);
            for (int x = f; x <= t; ++x) EXPECT_FALSE(s.count(x)) << x << " is stored";
            EXPECT_TRUE(s.count(t + 1)) << t + 1;
            if (c.stall < 0) {
                EXPECT_TRUE(s.count(f - 1)) << f - 1;
            }
        }
        std::set<int> want;
        for (int t : lost) want.insert(t - 1);
        EXPECT_EQ(marked[k], want) << "one warning at the second before each second lost";
    }
}

INSTANTIATE_TEST_SUITE_P(Recovery, DiscFulls,
                         testing::Values(DiscFull{"Alone", 60, 120, -1, 135},
                                         DiscFull{"WithAStall", 40, 100, 50, 115}),
                         [](const testing::TestParamInfo<DiscFull>& i) {
                             return std::string(i.param.name);
                         });

// "Finish measurement?" answered No while a restart runs: the measurement goes on, the restart's
// box names the lost board, and no box of the restart's rescan comes after it.
TEST_F(Recovery, NoAnsweredDuringARestartLeavesNoStaleBox) {
    start(3);
    Tf_main& m = *f_main;
    watchMessages();
    watchRestarts();
    const auto asked = [] {
        return f_message && f_message->Visible() && f_message->message == "Finish measurement?";
    };
    Script user({confirmNewRecord(), endPreCheck(m.bs_measure), askToStop(3),
                 when(asked, [] { board(1).unplug(); }),
                 when([] { return trx->restarting && f_message->Visible(); },
                      [] { f_message->b_no->Click(); }),
                 when(
                     [&] {
                         return restartsAt.size() == 1 && !trx->restarting &&
                                trx->boardchannels[2]->rtc_lasttime >= restartsAt[0] + 8;
                     },
                     [] { f_mess->b_stop->Click(); }),
                 answerYes()},
                120000, bail());
    m.bs_measure->Click();
    EXPECT_TRUE(user.through()) << testing::PrintToString(said);
    EXPECT_TRUE(trx->allchavar.loaded);
    EXPECT_NE(saidWith("\rboard B: TRX0000002\rThe measurement goes on with the other boards."), "")
        << testing::PrintToString(said);
    EXPECT_EQ(saidWith("no connection to all boards"), "") << testing::PrintToString(said);
    EXPECT_EQ(saidWith("autorefresh is switched off"), "") << testing::PrintToString(said);
}

// A board left out measures again once it answers, without a restart of the others: ten I/O
// errors (it answers again at once), or an unplug and a replug 20 s later. Its gap is marked
// as a lost board's seconds are, one "data lost" warning at the second before each, and a box
// says from which second it measures again; the others lose the one restart's seconds alone.
struct Rejoin {
    const char* name;
    size_t slot;
    bool unplug;
    int within;  // the most seconds the board may miss
    friend void PrintTo(const Rejoin& r, std::ostream* os) { *os << r.name; }
};
class Rejoins : public Recovery, public testing::WithParamInterface<Rejoin> {};

TEST_P(Rejoins, TheBoardMeasuresAgainWhenItAnswers) {
    const Rejoin& c = GetParam();
    start(3);
    Tf_main& m = *f_main;
    watchMessages();
    watchRestarts();
    int lostAt = -1;
    const auto measuring = [&] {
        return !trx->restarting && trx->boardchannels[c.slot]->vex->usbHandle != nullptr;
    };
    Script user({confirmNewRecord(), endPreCheck(m.bs_measure),
                 at(8,
                    [&] {
                        lostAt = int(trx->duration);
                        if (c.unplug)
                            board(c.slot).unplug();
                        else
                            board(c.slot).inject(boardsim::Fault::Io, 10);
                    }),
                 when([&] { return !c.unplug || trx->duration >= lostAt + 20; },
                      [&] {
                          if (c.unplug) board(c.slot).replug();
                      }),
                 when(
                     [&] {
                         const int again = numberAfter(
                             saidWith("\rThe board measures again from second "), "from second ");
                         return (again > 0 && measuring() &&
                                 trx->boardchannels[c.slot]->rtc_lasttime >= again + 30) ||
                                trx->duration >= lostAt + 80;
                     },
                     [] { f_mess->b_stop->Click(); }),
                 answerYes()},
                200000, bail());
    m.bs_measure->Click();
    EXPECT_TRUE(user.through()) << testing::PrintToString(said);
    EXPECT_TRUE(trx->allchavar.loaded);
    EXPECT_EQ(restartsAt.size(), 1u) << testing::PrintToString(restartsAt);
    const std::string name =
        std::string("board ") + char('A' + c.slot) + ": TRX000000" + std::to_string(c.slot + 1);
    const std::string box = saidWith(name + "\rThe board measures again from second ");
    std::cout << c.name << ": restarts at seconds " << testing::PrintToString(restartsAt)
              << "; messages " << testing::PrintToString(said) << "\n";

    const std::vector<Block> blocks = blocksInOrder(trxfile());
    // Per slot its seconds stored, those with its probe, and the "data lost" warnings.
    std::map<int, std::set<int>> stored, probed, marked;
    for (const Block& b : blocks) {
        if (b.kind == 2) stored[b.board].insert(b.second);
        if (b.kind == 2 && b.typ > 0) probed[b.board].insert(b.second);
        if (b.kind == 1 && b.text == "data lost") marked[b.board].insert(b.second);
    }
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const std::vector<int> s(probed[k].begin(), probed[k].end());
        ASSERT_FALSE(s.empty());
        const auto g = gaps(s);
        std::cout << c.name << ": slot " << k << " seconds missing its probe "
                  << testing::PrintToString(g) << "\n";
        ASSERT_EQ(g.size(), 1u) << testing::PrintToString(g);
        const auto [from, length] = g[0];
        EXPECT_LE(length, size_t(k) == c.slot ? c.within : 10) << "from " << from;
        // A second not stored at all has its warning at the second before.
        std::set<int> want;
        for (int t = *stored[k].begin(); t <= *stored[k].rbegin(); ++t)
            if (!stored[k].count(t)) want.insert(t - 1);
        EXPECT_EQ(marked[k], want) << "one warning at the second before each second lost";
        if (size_t(k) == c.slot) {
            EXPECT_GE(s.back(), from + length + 30) << "the board measures on";
            EXPECT_EQ(numberAfter(box, "measures again from second "), from + length) << box;
        }
    }
}

// Ten I/O errors cost the board 14 to 15 s here (the no-data watchdog's 3 s, the restart, the
// failing exchanges' own waits); a loaded or instrumented run may add a second or two to them.
INSTANTIATE_TEST_SUITE_P(Recovery, Rejoins,
                         testing::Values(Rejoin{"IoErrors", 0, false, 18},
                                         Rejoin{"Replug", 1, true, 32}),
                         [](const testing::TestParamInfo<Rejoin>& i) {
                             return std::string(i.param.name);
                         });
