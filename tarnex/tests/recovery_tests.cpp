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
#include "u_blockfile.h"

namespace {

// The evaluated seconds per board slot in a block file.
std::map<int, std::vector<int>> storedSeconds(const std::string& trxfile) {
    std::map<int, std::vector<int>> out;
    Tblockfile f;
    EXPECT_GT(f.open(trxfile), 0);
    while (f.read_it() == 0) {
        int32_t kind = 0, board = 0, second = 0;
        if (f.get_kennung(kind, board, second) != 0 || kind != 2) continue;
        out[board].push_back(second);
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
    // while the restart serves its messages.
    void watchRestarts() {
        restartWatch.SetInterval(20);
        restartWatch.OnTimer = [this](ui::TObject*) {
            if (!trx) return;
            if (trx->restarting && !inRestart) restartsAt.push_back(int(trx->duration));
            inRestart = trx->restarting;
        };
        restartWatch.SetEnabled(true);
    }
    std::string trxfile() const { return PatDB->readstr(5) + ".trx"; }

    ui::TTimer watcher{nullptr}, restartWatch{nullptr};
    std::vector<std::string> said;
    std::vector<int> restartsAt;
    bool inRestart = false;
    bool simulationShown = false;
};

}  // namespace

// Damaged and short frames, I/O and pipe errors and cut reads at chosen seconds: whatever
// restarts follow, a board that answers its information request badly after a restart is
// left out and named, the others measure on, and the measurement reaches the stop. Every
// board stores every second but those of the restarts it took part in.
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
        const bool leftout = trx->boardchannels[size_t(k)]->vex->usbHandle == nullptr;
        const std::string name =
            std::string("board ") + char('A' + k) + ": TRX000000" + std::to_string(k + 1);
        if (leftout) {
            EXPECT_NE(saidWith(name), "") << "the box names the board left out";
        } else {
            EXPECT_GE(s.back(), 84) << "the board reaches the stop";
        }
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
// alone, by one name, and says that it stays out.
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
    EXPECT_TRUE(trx->allchavar.loaded);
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
    // met again would add six.
    EXPECT_LE(g[1].second, g[0].second + 3) << "the second loss cost more";
    if (GetParam().unplug) {
        EXPECT_LE(g[1].second + 6, g[0].second) << "the unplug met a time-out";
    }
    // Each box names its own board alone, by one name, and says it stays out.
    const std::string first = saidWith("board A: ");
    const std::string second = saidWith("board B: ");
    EXPECT_NE(first.find("\rboard A: TRX0000001\rleft out until the end of the measurement\r"),
              std::string::npos)
        << first;
    EXPECT_EQ(first.find("board B"), std::string::npos) << first;
    EXPECT_NE(second.find("\rboard B: TRX0000002\rleft out until the end of the measurement\r"),
              std::string::npos)
        << second;
    EXPECT_EQ(second.find("board A"), std::string::npos) << second;
    EXPECT_EQ(saidWith("no connection to all boards"), "") << testing::PrintToString(said);
    // Neither board measured again.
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

// A block of a block file in file order: its kind, board and second, and for a warning its
// text.
struct Block {
    int32_t kind, board, second;
    std::string text;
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

// The data folder's disc full from the 60th second to the 120th: one box from the first second
// not stored for as long as the disc stays full, then one naming the whole range not stored;
// each board stores every second outside that range, and each second not stored has its
// "data lost" warning where a reader going through the file meets it in time order.
TEST_F(Recovery, ADiscFullForAMinuteIsToldOnceAndMarkedInTimeOrder) {
    mvtest::SmallFs disc(dir.path() / "Database" / "Data", 64u << 20);
    if (!disc.mounted()) GTEST_SKIP() << disc.why();
    // Board time twice as fast: the minute passes in half.
    boardsim::Bench::instance().setSpeed(2.0);
    start(3);
    Tf_main& m = *f_main;
    watchMessages();
    const std::string filler = (disc.path() / "filler").string();
    Script user({confirmNewRecord(), endPreCheck(m.bs_measure), at(60, [&] { fill(filler); }),
                 at(120, [&] { std::filesystem::remove(filler); }), askToStop(135), answerYes()},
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
    const int back = numberAfter(again[0], "stored again from second ");
    const int to = numberAfter(again[0], std::to_string(from) + " to ");
    EXPECT_EQ(again[0], "writing again: " + file +
                            "\rThe measurement is stored again from second " +
                            std::to_string(back) + " on; seconds " + std::to_string(from) + " to " +
                            std::to_string(to) + " are not stored.");
    // The block file's last page of the disc takes blocks until it is full.
    EXPECT_GE(from, 60);
    EXPECT_LE(from, 90);
    EXPECT_GE(to, 119);
    EXPECT_LT(to, back);
    EXPECT_LE(back, 132);
    std::cout << "not stored from second " << from << " to " << to << ", stored again from " << back
              << "\n";

    const std::vector<Block> blocks = blocksInOrder(file);
    std::map<int, std::set<int>> stored, marked;
    int latest = 0;  // the latest second a reader has met
    for (const Block& b : blocks) {
        if (b.kind == 2) stored[b.board].insert(b.second);
        if (b.kind == 1 && b.text == "data lost") {
            EXPECT_TRUE(marked[b.board].insert(b.second).second) << "marked twice " << b.second;
            EXPECT_LE(latest, b.second + 1) << "a warning after a later second: " << b.second;
        }
        if (b.kind == 2 || b.kind == 3) latest = std::max(latest, b.second);
    }
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const std::set<int>& s = stored[k];
        ASSERT_FALSE(s.empty());
        std::set<int> lost;
        for (int t = *s.begin(); t <= *s.rbegin(); ++t)
            if (!s.count(t)) lost.insert(t);
        EXPECT_GE(lost.size(), 40u);
        EXPECT_GE(*s.rbegin(), 134);
        for (int t : lost) {
            EXPECT_GE(t, from);
            EXPECT_LE(t, to);
        }
        std::set<int> want;
        for (int t : lost) want.insert(t - 1);
        EXPECT_EQ(marked[k], want) << "one warning at the second before each second lost";
    }
}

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
    EXPECT_NE(saidWith("\rboard B: TRX0000002\rleft out until the end of the measurement"), "")
        << testing::PrintToString(said);
    EXPECT_EQ(saidWith("no connection to all boards"), "") << testing::PrintToString(said);
    EXPECT_EQ(saidWith("autorefresh is switched off"), "") << testing::PrintToString(said);
}
