// The program shell on simulated boards: start-up and shutdown, single instance, mode choice,
// busy state, message window, exit screen, device refresh, free disc space, system
// information export, date and time, expert code, customer password and time texts.

#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string_view>
#include <thread>

#include "child_process.h"
#include "colours.h"
#include "commenttext.h"
#include "gauss_dll.h"
#include "mv_omess.h"
#include "mv_pw.h"
#include "mymessage.h"
#include "nv_wisdom.h"
#include "shell_support.h"
#include "tarnex_start.h"
#include "uc_vexdatacalc.h"
#include "uf_db.h"
#include "uf_editboth.h"
#include "uf_live.h"
#include "uf_orsena.h"
#include "uf_settime.h"
#include "uf_settings.h"
#include "uf_status.h"
#include "uf_tabboth.h"
#include "wait_for.h"

namespace fs = std::filesystem;

TEST_F(ShellTest, StartsOnThreeBoardsAndShutsDownCountingRuns) {
    ui::Responder::SetHandler([](const ui::DialogRequest&) { return std::nullopt; });
    for (int run = 1; run <= 3; ++run) {
        useSettings();
        // The libraries' trace records go to standard error, never to standard output.
        testing::internal::CaptureStdout();
        const int32_t started = startProgram();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << run;
        ASSERT_EQ(started, 0) << run;
        ASSERT_NE(f_main, nullptr);
        EXPECT_TRUE(f_main->Visible());
        EXPECT_FALSE(f_def->Visible());
        EXPECT_EQ(ui::Application::Title(), "Tarnex");
        EXPECT_EQ(f_main->l_screen->Caption(), "Main Screen:");
        EXPECT_TRUE(f_main->bs_proberefresh->Down());
        EXPECT_TRUE(PatDB->is_init());
        ASSERT_NE(trx, nullptr);
        EXPECT_EQ(trx->anzopen, 3);
        EXPECT_NE(f_main->p_version->Caption().find("Ver:"), std::string::npos);
        for (int c = 1; c <= 3; ++c) EXPECT_NE(f_sysinfo->SG1->Cells(c, 1), "-") << c;
        // The socket rows of the main screen, filled from the boards.
        for (size_t k = 1; k <= 3; ++k) {
            const ui::TStatusBar& row = *f_main->fr_statusbar[k]->Status;
            EXPECT_EQ(const_cast<ui::TStatusBar&>(row).Panels(0).Text(), std::to_string(k));
            EXPECT_EQ(const_cast<ui::TStatusBar&>(row).Panels(1).Text(), "Bubble");
            EXPECT_NE(const_cast<ui::TStatusBar&>(row).Panels(4).Text(), "-");
            EXPECT_NE(const_cast<ui::TStatusBar&>(row).Panels(5).Text(), "256");
        }
        EXPECT_TRUE(f_status->fStatustimer->Enabled());
        // Start-up times in the expert status bar.
        const std::pair<int, const char*> times[] = {
            {1, "s = create"}, {3, "s = inits"}, {4, "s = refresh status"}, {5, "s = all"}};
        for (auto [panel, text] : times)
            EXPECT_TRUE(std::regex_match(f_main->Statusbar->Panels(panel).Text(),
                                         std::regex(std::string(R"(\d+\.\d\d)") + text)))
                << f_main->Statusbar->Panels(panel).Text();
        EXPECT_FALSE(f_main->Statusbar->Visible());
        EXPECT_TRUE(messages().empty()) << messages()[0].request.text;
        ASSERT_TRUE(closeProgram());
        EXPECT_EQ(f_main, nullptr);
        EXPECT_EQ(trx, nullptr);
        EXPECT_EQ(PatDB, nullptr);
        EXPECT_TRUE(ui::Application::Terminated());
        EXPECT_EQ(storedStartCounts(), run);
    }
}

// Well-formed UTF-8 (no stray 8-bit bytes of the libraries' own texts).
static bool utf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80         ? 1
                         : (c >> 5) == 6  ? 2
                         : (c >> 4) == 14 ? 3
                         : (c >> 3) == 30 ? 4
                                          : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += n;
    }
    return true;
}

TEST_F(ShellTest, StandardErrorGetsEachTraceLineOnceInUtf8) {
    ui::Responder::SetHandler([](const ui::DialogRequest&) { return std::nullopt; });
    useSettings();
    testing::internal::CaptureStderr();
    ASSERT_EQ(startProgram(), 0);
    // The probe refresh of the main screen asks every board again and again.
    f_status->fStatustimerTimer(nullptr);
    const std::string first = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) f_status->fStatustimerTimer(nullptr);
    const std::string again = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(utf8(first));
    EXPECT_EQ(again, "");
    // The exchanges' byte dumps stay out.
    EXPECT_EQ(first.find(" TRACE:"), std::string::npos);
    EXPECT_EQ(first.find(" DBG:"), std::string::npos);
    ASSERT_TRUE(closeProgram());
}

TEST(TraceFilter, KeepsWarningsAndErrorsAndEachInformationOnce) {
    tarnex_start::trace_filter f;
    const struct {
        const char* record;
        bool written;
    } cases[] = {
        {"2026-12-28 05:35:21 INFO:27 SDK:a:1 - Read header of board 1: 12,34", true},
        {"2026-12-28 05:35:22 INFO:27 SDK:a:1 - Read header of board 2: 56,7", false},
        {"2026-12-28 05:35:22 TRACE:27 SDK:b:2 - fc,01,02", false},
        {"2026-12-28 05:35:22 DBG:27 SDK:b:3 - step", false},
        {"2026-12-28 05:35:23 ERR:27 SDK:c:4 - write failed -1985", true},
        {"2026-12-28 05:35:24 ERR:27 SDK:c:4 - write failed -1977", true},
        {"2026-12-28 05:35:25 ERR:27 SDK:c:4 - write failed -1977", false},
        {"2026-12-28 05:35:26 WARN:27 SDK:d:5 - RTC \x96 not set", true},
        {"not a record", true},
        {"not a record", false},
    };
    for (const auto& c : cases) {
        const std::string out = f.line(c.record);
        EXPECT_EQ(!out.empty(), c.written) << c.record;
        if (!out.empty()) {
            EXPECT_TRUE(utf8(out)) << c.record;
            EXPECT_EQ(out.back(), '\n');
        }
    }
    // The 8-bit dash reaches standard error as UTF-8.
    tarnex_start::trace_filter g;
    EXPECT_EQ(g.line("2026-12-28 05:35:26 WARN:27 x - a \x96 b"),
              "2026-12-28 05:35:26 WARN:27 x - a \xE2\x80\x93 b\n");
}

TEST_F(ShellTest, ASecondInstanceIsRefusedAndTheFirstGoesOn) {
    ASSERT_EQ(startProgram(), 0);
    // Another process holding the lock: the same lock name, taken from the program file.
    ui::Responder::PushResult(ui::mrOk);
    TTrx* first = trx;
    EXPECT_TRUE(mvtools::check_doppelstart());
    const auto shown = messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.text, ui::Application::Title() + " is already running!!!!!");
    EXPECT_EQ(trx, first);
    EXPECT_TRUE(f_main->Visible());
    // A second start-up in another process.
    const fs::path self = sys::programPath();
    sys::InstanceLock other;
    EXPECT_FALSE(other.acquire(sys::pathToCp1252(self.stem())));
}

// Started without a runtime folder (su, sudo, a service): neither a TMPDIR that names no folder
// nor another user's folder at the lock's place in the temporary folder keeps the program from
// starting; it takes its lock in the user's home, once.
TEST_F(ShellTest, StartsWhateverTheTemporaryFolderHolds) {
    const fs::path home = dir.path() / "home", tmp = dir.path() / "tmp";
    fs::create_directories(home);
    fs::create_directories(tmp / ("morva-" + std::to_string(::geteuid())));
    struct Case {
        const char* what;
        fs::path tmpdir;
        bool foreign;
    } cases[] = {{"a TMPDIR that names no folder", dir.path() / "missing", false},
                 {"another user's folder in the temporary folder", tmp, true}};
    // The environment as it was, back at the end.
    std::vector<std::pair<std::string, std::optional<std::string>>> was;
    for (const char* name : {"XDG_RUNTIME_DIR", "HOME", "TMPDIR"}) {
        const char* v = std::getenv(name);
        was.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    struct Restore {
        std::vector<std::pair<std::string, std::optional<std::string>>>& values;
        ~Restore() {
            for (const auto& [name, value] : values) {
                if (value)
                    ::setenv(name.c_str(), value->c_str(), 1);
                else
                    ::unsetenv(name.c_str());
            }
        }
    } restore{was};
    sys::InstanceLock::setFolder({});
    bool skipped = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.foreign && ::geteuid() != 0) {
            skipped = true;
            continue;
        }
        if (c.foreign) {
            ASSERT_EQ(::chown((c.tmpdir / ("morva-" + std::to_string(::geteuid()))).c_str(), 65534,
                              65534),
                      0);
        }
        ::unsetenv("XDG_RUNTIME_DIR");
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("TMPDIR", c.tmpdir.c_str(), 1);
        useSettings();
        ASSERT_EQ(startProgram(), 0);
        EXPECT_TRUE(messages().empty()) << messages()[0].request.text;
        EXPECT_TRUE(f_main->Visible());
        // The lock is the program file's, in the home, and held.
        const std::string name = sys::pathToCp1252(sys::programPath().stem());
        const fs::path lock = home / ".cache/morva" / (name + ".lock");
        EXPECT_EQ(sys::InstanceLock::lockPath(name), lock);
        EXPECT_TRUE(fs::is_regular_file(lock));
        sys::InstanceLock other;
        EXPECT_FALSE(other.acquire(name));
        EXPECT_EQ(other.error(), 0);
        ASSERT_TRUE(closeProgram());
    }
    if (skipped) GTEST_SKIP() << "another user's folder needs root to be made (chown)";
}

// One instance per user in every login: a desktop login (with a runtime folder) and an su shell
// (without one) of the same user meet at the lock in the home, whichever starts first; the second
// start, in another process, is refused while the first runs.
TEST_F(ShellTest, ASecondStartWithOrWithoutARuntimeFolderIsRefused) {
    const fs::path home = dir.path() / "home", runtime = dir.path() / "runtime";
    fs::create_directories(home);
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    std::vector<std::pair<std::string, std::optional<std::string>>> was;
    for (const char* name : {"XDG_RUNTIME_DIR", "HOME"}) {
        const char* v = std::getenv(name);
        was.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    struct Restore {
        std::vector<std::pair<std::string, std::optional<std::string>>>& values;
        ~Restore() {
            for (const auto& [name, value] : values) {
                if (value)
                    ::setenv(name.c_str(), value->c_str(), 1);
                else
                    ::unsetenv(name.c_str());
            }
        }
    } restore{was};
    const auto login = [&](bool withRuntime) {
        ::setenv("HOME", home.c_str(), 1);
        if (withRuntime)
            ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    };
    sys::InstanceLock::setFolder({});
    const std::string name = sys::pathToCp1252(sys::programPath().stem());
    for (const bool firstWithRuntime : {true, false}) {
        SCOPED_TRACE(firstWithRuntime ? "desktop first, then an su shell"
                                      : "an su shell first, then the desktop");
        login(firstWithRuntime);
        useSettings();
        ASSERT_EQ(startProgram(), 0);
        EXPECT_TRUE(messages().empty()) << messages()[0].request.text;
        // The second start, in its own process and login.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            login(!firstWithRuntime);
            sys::InstanceLock second;
            ::_exit(second.acquire(name) ? 1 : second.error() == 0 ? 0 : 2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: started beside the first; 2: no lock at all";
        // Told in this process too, and the first goes on.
        ui::Responder::PushResult(ui::IDOK);
        EXPECT_TRUE(mvtools::check_doppelstart());
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].request.text,
                  ui::Application::Title() + " is already running!!!!!");
        EXPECT_TRUE(f_main->Visible());
        ASSERT_TRUE(closeProgram());
        ui::Responder::Reset();
        // Once it ended, the other login starts.
        const pid_t after = ::fork();
        ASSERT_GE(after, 0);
        if (after == 0) {
            login(!firstWithRuntime);
            sys::InstanceLock second;
            ::_exit(second.acquire(name) ? 0 : 1);
        }
        ASSERT_EQ(::waitpid(after, &status, 0), after);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_TRUE(fs::is_regular_file(home / ".cache/morva" / (name + ".lock")));
}

// A FIFO at the settings file would hold every start before any window: the start is refused
// with a box that names it, and the FIFO is left as it is.
TEST_F(ShellTest, AFifoAtTheSettingsFileEndsTheStartNamingIt) {
    const fs::path ini = dir.path() / "tarnex.ini";
    ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0);
    useSettings();
    ui::Responder::PushResult(ui::IDOK);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(startProgram(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(60));
    const auto shown = messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.text, dir.file("tarnex.ini") + " is not a plain file: " +
                                         sys::pathToCp1252(sys::programPath().stem()) +
                                         " does not start.");
    EXPECT_EQ(f_main, nullptr);
    struct stat st {};
    ASSERT_EQ(::lstat(ini.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    fs::remove(ini);
}

TEST_F(ShellTest, CloseIsRefusedSilentlyWhileBusy) {
    ASSERT_EQ(startProgram(), 0);
    EXPECT_FALSE(f_def->set_atomic_status(-10));
    EXPECT_FALSE(closeProgram());
    EXPECT_NE(f_main, nullptr);
    EXPECT_NE(trx, nullptr);
    EXPECT_NE(PatDB, nullptr);
    EXPECT_NE(f_sysinfo, nullptr);
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(f_def->set_atomic_status(1));
    EXPECT_TRUE(closeProgram());
}

TEST(ShellMode, DeviceModeByParameterOrUserName) {
    struct Case {
        std::vector<std::string> args;
        std::string user;
        bool device;
    } cases[] = {
        {{"tarnex"}, "operator", false},
        {{"tarnex", "trx"}, "operator", true},
        {{"tarnex", "--myTrXmode"}, "", true},
        {{"tarnex"}, "TrxStation", true},
        {{"tarnex"}, "", false},
        {{"trx-named-program"}, "user", false},  // the program's own name is no parameter
    };
    for (const auto& c : cases) EXPECT_EQ(Tf_def::devicemode(c.args, c.user), c.device) << c.user;
}

TEST_F(ShellTest, BusyRequestsAreRefusedOnlyWhileNegative) {
    Tf_def def(nullptr);
    def.Init();
    struct Step {
        int32_t value;
        bool refused;
        int32_t stored;
    } steps[] = {{1, false, 1},   {-10, false, -10}, {-10, true, -10},
                 {-3, true, -10}, {1, false, 1},     {0, false, 0}};
    for (const auto& s : steps) {
        EXPECT_EQ(def.set_atomic_status(s.value), s.refused) << s.value;
        EXPECT_EQ(def.atomic_value(), s.stored) << s.value;
    }
    // The refusal's message, and its end once a non-negative value is set.
    def.set_atomic_status(-10);
    def.set_atomic_status(-10);
    ASSERT_TRUE(def.atomic_message->visible());
    EXPECT_EQ(def.atomic_message->fmymessage->ltitle, "status error");
    EXPECT_EQ(def.atomic_message->fmymessage->ltxt,
              "Moment please,  action not possible in the moment");
    def.set_atomic_status(1);
    EXPECT_FALSE(def.atomic_message->visible());
    def.inclosing = true;
    def.Close();
    trx = nullptr;
}

TEST_F(ShellTest, MessageWindowResultsAndWidths) {
    struct Case {
        ui::TMsgDlgButtons buttons;
        int answer;
        int32_t result;
        int minwidth;
    } cases[] = {
        {ui::mbOK, ui::mrOk, 1, 300},
        {ui::mbYes | ui::mbNo, ui::mrYes, 6, 500},
        {ui::mbYes | ui::mbNo, ui::mrNo, 7, 500},
        {ui::mbYes | ui::mbNo | ui::mbCancel, ui::mrCancel, 2, 450},
        {ui::mbOK | ui::mbYes | ui::mbNo | ui::mbCancel, ui::mrOk, 1, 600},
        {ui::mbRetry | ui::mbCancel, ui::mrRetry, 4, 500},
        {ui::mbAbortRetryIgnore, ui::mrIgnore, 5, 450},
    };
    for (const auto& c : cases) {
        ui::Responder::PushResult(c.answer);
        EXPECT_EQ(
            uf_def::mymessage(true, false, "Question ?", "Go on?", ui::mtConfirmation, c.buttons),
            c.result);
        EXPECT_GE(f_message->ClientWidth(), c.minwidth);
        EXPECT_EQ(f_message->Caption(), "Message");
        EXPECT_FALSE(f_message->Visible());
    }
    // A modal message without buttons offers OK.
    ui::Responder::Reset();
    ui::Responder::PushResult(ui::mrOk);
    EXPECT_EQ(uf_def::mymessage(true, false, "Error !!!", "no buttons", ui::mtError, 0), 1);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].request.buttons, ui::mbOK);
    EXPECT_EQ(messages()[0].request.caption, "Message");
    // Non-modal: 0 at once, visible until hidden or replaced.
    EXPECT_EQ(uf_def::mymessage(false, false, "Information", "working", ui::mtInformation, 0), 0);
    EXPECT_TRUE(f_message->Visible());
    EXPECT_FALSE(f_message->p_buttons->Visible());
    uf_def::mymessage_hide();
    EXPECT_FALSE(f_message->Visible());
    // A long path is broken into lines after its separators, its characters kept as they are.
    for (const std::string sep : {"/", "\\"}) {
        const std::string path = sep + "opt" + sep + "Measurement" + sep + "Database" + sep +
                                 std::string(60, 'x') + sep + std::string(60, 'y') + ".trx";
        EXPECT_EQ(
            uf_def::mymessage(false, true, "Error !!!", "File:\r" + path, ui::mtError, ui::mbOK),
            0);
        EXPECT_EQ(f_message->message, "File:\r" + path);
        EXPECT_EQ(f_message->l_message->Width(), 780);
        const std::string shown = f_message->l_message->Caption();
        std::string joined;
        int lines = 0;
        for (char c : shown) {
            if (c == '\n')
                ++lines;
            else
                joined += c;
        }
        EXPECT_EQ(joined, "File:" + path) << shown;
        EXPECT_GE(lines, 2) << shown;
        EXPECT_EQ(shown.find(sep + " "), std::string::npos) << shown;
        uf_def::mymessage_hide();
    }
    delete f_message;
    f_message = nullptr;
}

// A question stays on screen until it is answered: a later notice comes after it, a modal
// message and a note are shown beside it, and its answer outlives them.
TEST_F(ShellTest, QuestionStaysUntilAnsweredWhatComesMeanwhileFollows) {
    const auto question = [] {
        return f_message && f_message->Visible() && f_message->message == "Finish measurement?" &&
               f_message->b_yes->Visible() && f_message->b_no->Visible();
    };
    uf_def::mymessage(false, false, "Question ?", "Finish measurement?", ui::mtConfirmation,
                      ui::mbYes | ui::mbNo);
    ASSERT_TRUE(question());
    // A notice, twice (shown once), and a second notice, all after the question.
    for (const char* t : {"Board B lost", "Board B lost", "Board C lost"})
        EXPECT_EQ(uf_def::mymessage(false, false, "Error !!!", t, ui::mtError, ui::mbOK), 0);
    EXPECT_TRUE(question());
    // The same question asked again is the one on screen.
    uf_def::mymessage(false, false, "Question ?", "Finish measurement?", ui::mtConfirmation,
                      ui::mbYes | ui::mbNo);
    // A modal message is answered beside the question.
    ui::Responder::PushResult(ui::mrOk);
    EXPECT_EQ(uf_def::mymessage(true, false, "Error !!!", "Restart failed", ui::mtError, ui::mbOK),
              1);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].request.text, "Restart failed");
    EXPECT_TRUE(question());
    EXPECT_FALSE(uf_def::mymessage_modal());
    // A note without buttons stands beside it until hidden; the question stays.
    uf_def::mymessage(false, false, "Moment please", "Restart measurement", ui::mtInformation, 0);
    EXPECT_TRUE(question());
    uf_def::mymessage_hide();
    EXPECT_TRUE(question());
    // Yes answers the question; the notices follow in their order, the answer stays readable.
    f_message->b_yes->Click();
    EXPECT_EQ(uf_def::mymessage_result(), ui::mrYes);
    ASSERT_TRUE(f_message->Visible());
    EXPECT_EQ(f_message->message, "Board B lost");
    EXPECT_TRUE(f_message->b_ok->Visible());
    EXPECT_FALSE(f_message->b_yes->Visible());
    EXPECT_EQ(uf_def::mymessage_result(), ui::mrYes);
    f_message->b_ok->Click();
    EXPECT_EQ(f_message->message, "Board C lost");
    f_message->b_ok->Click();
    EXPECT_FALSE(f_message->Visible());
    // Without a question up a message takes the window as before.
    uf_def::mymessage(false, false, "Moment please", "Working", ui::mtInformation, 0);
    uf_def::mymessage(false, false, "Information", "Done", ui::mtInformation, ui::mbOK);
    EXPECT_EQ(f_message->message, "Done");
    uf_def::mymessage_hide();
    EXPECT_FALSE(f_message->Visible());
    delete f_message;
    f_message = nullptr;
}

// Where the cache folder cannot take the transform plans a start makes none: the second start
// takes no longer than one with the plans present, and each says once where they could not go.
TEST_F(ShellTest, AnUnwritableCacheFolderCostsTheStartNoPlanning) {
    const char* was = std::getenv("XDG_CACHE_HOME");
    const std::string present = was ? was : "";
    // A file where the folder would be: no one can write there, root neither.
    const fs::path blocked = dir.path() / "cachefile";
    std::ofstream(blocked) << "x";
    const auto timedStart = [&] {
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(startProgram(), 0);
        const auto took = std::chrono::steady_clock::now() - t0;
        EXPECT_TRUE(closeProgram());
        return took;
    };
    ::setenv("XDG_CACHE_HOME", (blocked / "cache").c_str(), 1);
    testing::internal::CaptureStderr();
    timedStart();
    const auto second = timedStart();
    const std::string said = testing::internal::GetCapturedStderr();
    if (was)
        ::setenv("XDG_CACHE_HOME", present.c_str(), 1);
    else
        ::unsetenv("XDG_CACHE_HOME");
    const auto withPlans = timedStart();
    // No start waits for planning now (a maker beside the program is tried in
    // TheFirstStartIsAsQuickAsALaterOne); a loaded machine may slow any start by a few seconds.
    EXPECT_LE(second, withPlans * 3 / 2 + std::chrono::seconds(3))
        << std::chrono::duration<double>(second).count() << " s against "
        << std::chrono::duration<double>(withPlans).count() << " s";
    const std::string line = "Transform plans are estimated: they cannot be stored in " +
                             (blocked / "cache" / "numvex").string();
    size_t times = 0;
    for (size_t at = said.find(line); at != std::string::npos; at = said.find(line, at + 1))
        ++times;
    EXPECT_EQ(times, 2u) << said;
    EXPECT_EQ(said.find("could not write"), std::string::npos) << said;
    EXPECT_EQ(said.find("made beside it"), std::string::npos) << said;
}

// One start in a process of its own, for the test below: its seconds to the main screen and
// whether it plans from the plans file, written to MV_SHELL_START_TO.
TEST_F(ShellTest, StartInAProcessOfItsOwn) {
    const char* to = std::getenv("MV_SHELL_START_TO");
    if (!to) GTEST_SKIP() << "started by TheFirstStartIsAsQuickAsALaterOne only";
    ui::Responder::SetHandler([](const ui::DialogRequest&) { return std::nullopt; });
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(startProgram(), 0);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(f_main->l_screen->Caption(), "Main Screen:");
    std::ofstream(to) << took.count() << ' ' << nv_wisdom::loaded() << '\n';
    EXPECT_TRUE(closeProgram());
}

namespace {

// A file of /proc, empty when its process is gone (a read of an ended process's file fails
// with ESRCH, which the stream library throws).
std::string procFile(const fs::path& file) {
    try {
        std::ifstream in(file, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), {}};
    } catch (const std::ios_base::failure&) {
        return {};
    }
}

// The processes whose command line holds every one of words.
std::vector<pid_t> processesWith(const std::vector<std::string>& words) {
    std::vector<pid_t> found;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator("/proc", ec)) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string line = procFile(e.path() / "cmdline");
        if (std::all_of(words.begin(), words.end(),
                        [&](const std::string& w) { return line.find(w) != std::string::npos; }))
            found.push_back(std::stoi(name));
    }
    return found;
}

// The nice value of a process (field 19 of its stat line), or -100 when it is gone.
int niceOf(pid_t pid) {
    const std::string stat = procFile("/proc/" + std::to_string(pid) + "/stat");
    const std::string line = stat.substr(0, stat.find('\n'));
    const size_t end = line.rfind(')');
    if (end == std::string::npos) return -100;
    std::istringstream fields(line.substr(end + 2));
    std::string f;
    for (int i = 3; i <= 19 && fields >> f; ++i) {
    }
    return fields ? std::stoi(f) : -100;
}

// The processor time a process has had (user and system, fields 14 and 15), in seconds.
double cpuSeconds(pid_t pid) {
    const std::string stat = procFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t end = stat.rfind(')');
    if (end == std::string::npos) return 0;
    std::istringstream fields(stat.substr(end + 2));
    std::string f;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i)
        if (i >= 14) ticks += std::stod(f);
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Makers beside a program under a test's folder are ended with the test, failed or not (their
// parent's parent is the test).
struct MakersEnded {
    std::string folder;
    ~MakersEnded() {
        for (pid_t pid : processesWith({"nvwisdom", folder})) ::kill(pid, SIGKILL);
        mvtest::waitFor([&] { return processesWith({"nvwisdom", folder}).empty(); }, 30000);
    }
};

// The plans file's line "sum ..." for the wisdom after it (FNV-1a, as the maker writes it).
std::string sumOf(std::string_view wisdom) {
    uint64_t h = 14695981039346656037ull;
    for (const char c : wisdom) h = (h ^ uint8_t(c)) * 1099511628211ull;
    char text[32];
    std::snprintf(text, sizeof text, "sum %016llx", static_cast<unsigned long long>(h));
    return text;
}

}  // namespace

// A start without the machine's transform plans reaches the main screen as quickly as one with
// them: on estimated plans, the maker making the file beside it at the lowest priority; the
// next start plans from that file. A file whose sum fits damaged wisdom (FFTW ends the process
// that reads it) is set aside by the maker's check, and the start goes on estimated.
TEST_F(ShellTest, TheFirstStartIsAsQuickAsALaterOne) {
    const char* testCache = std::getenv("XDG_CACHE_HOME");
    ASSERT_NE(testCache, nullptr);
    const fs::path stored = fs::path(testCache) / "numvex" / "fftwf-wisdom-2";
    ASSERT_TRUE(fs::exists(stored));
    // This program beside the maker and its libraries, as the program is installed.
    const fs::path program = dir.path() / "program";
    fs::create_directories(program);
    const fs::path self = program / "shell_tests";
    std::error_code ec;
    std::vector<std::pair<fs::path, fs::path>> links{{sys::programPath(), self}};
    for (const fs::directory_entry& e : fs::directory_iterator(MV_DIST_DIR))
        if (e.path().filename() == "nvwisdom" ||
            e.path().filename().string().find(".so") != std::string::npos)
            links.emplace_back(e.path(), program / e.path().filename());
    for (const auto& [from, to] : links) {
        fs::create_hard_link(from, to, ec);
        if (ec) fs::copy_file(from, to);
    }
    const MakersEnded ended{dir.path().string()};
    const fs::path result = dir.path() / "start.txt";
    struct Start {
        double seconds = -1;
        bool fromPlans = false;
        std::string err;
    };
    const auto start = [&](const fs::path& cache) {
        Start s;
        fs::remove(result, ec);
        const testproc::Outcome o = testproc::run(
            self.string(), {"--gtest_filter=ShellTest.StartInAProcessOfItsOwn"}, dir.path(),
            {"MV_SHELL_START_TO=" + result.string(), "XDG_CACHE_HOME=" + cache.string()},
            std::chrono::seconds(120));
        EXPECT_TRUE(o.exited && o.status == 0) << o.status << "\n" << o.out << o.err;
        std::ifstream(result) >> s.seconds >> s.fromPlans;
        s.err = o.err;
        return s;
    };

    // With the plans stored.
    const fs::path withPlans = dir.path() / "with";
    fs::create_directories(withPlans / "numvex");
    fs::copy_file(stored, withPlans / "numvex" / "fftwf-wisdom-2");
    const Start later = start(withPlans);
    EXPECT_TRUE(later.fromPlans);
    EXPECT_EQ(later.err.find("Transform plans"), std::string::npos) << later.err;

    // Where the cache cannot take the file no maker is started.
    const fs::path blocked = dir.path() / "cachefile";
    std::ofstream(blocked) << "x";
    const Start unstorable = start(blocked / "cache");
    EXPECT_FALSE(unstorable.fromPlans);
    EXPECT_LE(unstorable.seconds, later.seconds * 1.5 + 3);
    EXPECT_NE(unstorable.err.find("Transform plans are estimated: they cannot be stored in " +
                                  (blocked / "cache" / "numvex").string()),
              std::string::npos)
        << unstorable.err;
    EXPECT_EQ(unstorable.err.find("made beside it"), std::string::npos) << unstorable.err;
    EXPECT_TRUE(processesWith({"nvwisdom", blocked.string()}).empty());

    // A plans file whose sum was made to fit damaged wisdom.
    std::string text;
    {
        std::ifstream in(stored, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const size_t sum = text.find("\nsum ");
    ASSERT_NE(sum, std::string::npos);
    const size_t wisdom = text.find('\n', sum + 1) + 1;
    const size_t plan = text.find("#x", text.find("\n  (fftwf_", wisdom));
    ASSERT_NE(plan, std::string::npos);
    text.replace(plan, 2, "#xfffffff");
    text.replace(sum + 1, wisdom - 1 - (sum + 1), sumOf(std::string_view(text).substr(wisdom)));
    const fs::path damaged = dir.path() / "damaged";
    fs::create_directories(damaged / "numvex");
    const fs::path file = damaged / "numvex" / "fftwf-wisdom-2";
    std::ofstream(file, std::ios::binary) << text;
    const Start aside = start(damaged);
    EXPECT_FALSE(aside.fromPlans);
    EXPECT_NE(aside.err.find("Transform plans file set aside as " + file.string() +
                             ".set-aside: its check ended by signal"),
              std::string::npos)
        << aside.err;
    {
        std::ifstream in(file.string() + ".set-aside", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
    }
    EXPECT_NE(aside.err.find("made beside it into " + file.string()), std::string::npos)
        << aside.err;
    { const MakersEnded endDamaged{damaged.string()}; }

    // Without: the main screen as soon, the plans made beside it.
    const fs::path empty = dir.path() / "empty";
    fs::create_directories(empty);
    const fs::path made = empty / "numvex" / "fftwf-wisdom-2";
    const Start first = start(empty);
    EXPECT_FALSE(first.fromPlans);
    // Generous for a loaded machine; the maker alone takes tens of seconds.
    EXPECT_LE(first.seconds, later.seconds * 1.5 + 3)
        << first.seconds << " s against " << later.seconds << " s";
    EXPECT_NE(first.err.find("Transform plans are estimated at this start; the plans of this "
                             "computer are made beside it into " +
                             made.string() + " for the next start"),
              std::string::npos)
        << first.err;
    // The maker needs about a minute of processor time; at the lowest priority a machine busy
    // on every core may give it far less in the test's time: then the rest is not shown (a
    // maker that had its minute and still runs fails).
    int nice = -100;
    double cpu = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(220);
    for (std::vector<pid_t> makers; !(makers = processesWith({"nvwisdom", made.string()})).empty();
         std::this_thread::sleep_for(std::chrono::milliseconds(200))) {
        for (pid_t pid : makers) {
            nice = std::max(nice, niceOf(pid));
            cpu = std::max(cpu, cpuSeconds(pid));
        }
        if (std::chrono::steady_clock::now() < until) continue;
        ASSERT_EQ(nice, 19) << "the maker ran at the lowest priority";
        ASSERT_LT(cpu, 150) << "the maker did not end";
        GTEST_SKIP() << "the machine gave the lowest-priority maker " << cpu
                     << " s of processor time in 220 s: its file is not waited for";
    }
    EXPECT_EQ(nice, 19) << "the maker ran at the lowest priority";
    ASSERT_TRUE(fs::exists(made));
    const Start next = start(empty);
    std::printf("start with stored plans %.2f s, first start %.2f s, next start %.2f s\n",
                later.seconds, first.seconds, next.seconds);
    EXPECT_TRUE(next.fromPlans) << next.err;
    EXPECT_EQ(next.err.find("Transform plans"), std::string::npos) << next.err;
}

TEST_F(ShellTest, ExitScreenPartsByModeExpertViewAndGestures) {
    ASSERT_EQ(startProgram(), 0);
    struct Case {
        bool pcuser, expert, logoff;
        bool close, hibernate, pcpanel, logoffpanel;
    } cases[] = {
        {true, false, false, true, false, false, false},
        {false, false, false, false, true, false, false},
        {true, true, false, true, true, true, true},
        {false, false, true, false, true, false, true},
    };
    for (const auto& c : cases) {
        f_def->PCuser = c.pcuser;
        mvvar::koenner = c.expert;
        f_def->show_logoff = c.logoff;
        f_def->show_it();
        EXPECT_TRUE(f_def->b_shutdown->Visible());
        EXPECT_EQ(f_def->b_close->Visible(), c.close);
        EXPECT_EQ(f_def->b_hibernate->Visible(), c.hibernate);
        EXPECT_EQ(f_def->p_pcuser->Visible(), c.pcpanel);
        EXPECT_EQ(f_def->p_logoff->Visible(), c.logoffpanel);
        EXPECT_EQ(f_def->b_close->Caption(), "  Back to Windows");
        EXPECT_EQ(f_def->b_back->Caption(), "      Back to TRX    ");
    }
    mvvar::koenner = false;
    f_def->PCuser = true;
    f_def->show_logoff = false;
    f_main->bs_exitClick();
    EXPECT_TRUE(f_def->Visible());
    EXPECT_FALSE(f_main->Visible());
    EXPECT_TRUE(f_def->p_buttons->Visible());
    // A downward swipe on the top picture flips the log-off panel.
    auto swipe = [](ui::TImage* img, int dx, int dy) {
        img->MouseDown(ui::mbLeft, 0, 100, 50);
        img->MouseUp(ui::mbLeft, 0, 100 + dx, 50 + dy);
    };
    swipe(f_def->Image1, 0, 80);
    EXPECT_TRUE(f_def->p_logoff->Visible());
    swipe(f_def->Image1, 0, 80);
    EXPECT_FALSE(f_def->p_logoff->Visible());
    swipe(f_def->Image1, 10, 12);  // too short
    EXPECT_FALSE(f_def->show_logoff);
    // A leftward swipe on the bottom picture asks the expert code; without a key none is
    // accepted.
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrNone, [](ui::TForm& f) {
        auto& pw = dynamic_cast<Tf_morvapw&>(f);
        pw.Edit->SetText("12");
        pw.TouchKeyboard->Press("Enter");
    }));
    ui::Responder::PushResult(ui::mrOk);
    swipe(f_def->Image2, -90, 0);
    EXPECT_FALSE(mvvar::koenner);
    ASSERT_GE(messages().size(), 2u);
    // Ctrl+Alt+T asks the same code.
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrCancel));
    EXPECT_TRUE(f_main->action_key('T', ui::ssCtrl | ui::ssAlt));
    EXPECT_FALSE(mvvar::koenner);
    EXPECT_NE(messages()[1].request.text.find("No expert key"), std::string::npos);
    // With a key, the day's code switches expert view on; off needs no code.
    ASSERT_TRUE(u_secrets::set(u_secrets::expert_key, "site key 1"));
    const int32_t code = Tf_morvapw::getcode();
    ASSERT_GE(code, 0);
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrNone, [code](ui::TForm& f) {
        auto& pw = dynamic_cast<Tf_morvapw&>(f);
        pw.Edit->SetText("0" + std::to_string(code));  // leading zeros denote the same number
        pw.TouchKeyboard->Press("Enter");
    }));
    swipe(f_def->Image2, -90, 0);
    EXPECT_TRUE(mvvar::koenner);
    EXPECT_TRUE(f_def->p_pcuser->Visible());
    EXPECT_TRUE(f_main->Statusbar->Visible());
    const size_t before = messages().size();
    swipe(f_def->Image2, -90, 0);
    EXPECT_FALSE(mvvar::koenner);
    EXPECT_EQ(messages().size(), before);
    // Back to the program.
    f_def->b_backClick();
    EXPECT_TRUE(f_main->Visible());
    EXPECT_FALSE(f_def->Visible());
}

TEST_F(ShellTest, ExpertCodeAndCustomerPasswordCases) {
    ASSERT_TRUE(u_secrets::set(u_secrets::expert_key, "k"));
    const int32_t code = Tf_morvapw::getcode();
    struct Case {
        std::string typed;
        int result;
        std::string message;
    } cases[] = {
        {std::to_string(code), ui::mrOk, ""},
        {"", ui::mrCancel, "Invalid code input: no code was entered"},
        {"1a", ui::mrCancel, "Invalid code input: 1a"},
        {std::to_string((code + 1) % 100), ui::mrCancel,
         "Wrong code input: " + std::to_string((code + 1) % 100)},
    };
    for (const auto& c : cases) {
        ui::Responder::Reset();
        ui::Responder::SetUnanswered(ui::Responder::Unanswered::Throw);
        if (!c.message.empty()) ui::Responder::PushResult(ui::mrOk);
        Tf_morvapw f(nullptr);
        f.Edit->SetText(c.typed);
        f.TouchKeyboard->Press("Enter");
        EXPECT_EQ(f.ModalResult(), c.result) << c.typed;
        if (!c.message.empty()) {
            ASSERT_EQ(messages().size(), 1u) << c.typed;
            EXPECT_EQ(messages()[0].request.text, c.message);
        }
    }
    // The code changes with the date and differs between keys.
    std::set<int32_t> codes;
    for (int d = 1; d <= 28; ++d) codes.insert(Tf_morvapw::getcode(2027, 2, d));
    EXPECT_GT(codes.size(), 5u);

    // Customer password: unset matches nothing, not even an empty input.
    ui::Responder::Reset();
    ui::Responder::SetUnanswered(ui::Responder::Unanswered::Throw);
    f_settings = ui::Application::CreateForm<Tf_settings>(nullptr);
    Tf_Orsena o(nullptr);
    o.init();
    ui::Responder::PushResult(ui::mrOk);
    o.e_pw->SetText("");
    o.b_saveClick();
    EXPECT_EQ(o.orsena_state, 1);
    EXPECT_EQ(messages().back().request.text, "Wrong\xB4password text");
    ASSERT_TRUE(u_secrets::set(u_secrets::customer_password, "Cust-42"));
    for (const char* wrong : {"cust-42", "Cust-42 ", ""}) {
        ui::Responder::PushResult(ui::mrOk);
        o.e_pw->SetText(wrong);
        o.b_saveClick();
        EXPECT_EQ(o.orsena_state, 1) << wrong;
    }
    // Right password, box ticked: the values reach the settings.
    o.cb_overcalib->set_checked(true);
    o.evp_cal1->setvalue(1, 2.5);
    o.evp_cal1->setvalue(2, -70);
    ui::Responder::PushResult(ui::mrOk);
    o.e_pw->SetText("Cust-42");
    o.b_saveClick();
    EXPECT_EQ(o.orsena_state, 2);
    EXPECT_TRUE(f_settings->cb_overcalib->get_checked());
    EXPECT_DOUBLE_EQ(f_settings->evp_cal1->getvalue(1), 2.5);
    EXPECT_DOUBLE_EQ(f_settings->evp_cal1->getvalue(2), -70);
    EXPECT_EQ(messages().back().request.text,
              "ATTENTION!!!\rcalib values overwritten\rvalues in use until program exit");
    // Unticked: the settings box is unticked and nothing is copied.
    o.cb_overcalib->set_checked(false);
    o.evp_cal1->setvalue(1, 9);
    ui::Responder::PushResult(ui::mrOk);
    o.b_saveClick();
    EXPECT_FALSE(f_settings->cb_overcalib->get_checked());
    EXPECT_DOUBLE_EQ(f_settings->evp_cal1->getvalue(1), 2.5);
    ui::Free(f_settings);
    f_settings = nullptr;
}

TEST_F(ShellTest, SecretStoreIsOwnerOnlyAndKeepsComparedPasswordsHashed) {
    EXPECT_EQ(u_secrets::status(), u_secrets::Status::missing);
    EXPECT_FALSE(u_secrets::get(u_secrets::local_password).has_value());
    ASSERT_TRUE(u_secrets::set(u_secrets::local_password, "pw one"));
    ASSERT_TRUE(u_secrets::set(u_secrets::tools_password, "tools pw"));
    const std::string file = u_secrets::store_file();
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(u_secrets::get(u_secrets::local_password).value_or(""), "pw one");
    // A compared password is never readable and is not in the file in clear or hex.
    EXPECT_FALSE(u_secrets::get(u_secrets::tools_password).has_value());
    EXPECT_TRUE(u_secrets::matches(u_secrets::tools_password, "tools pw"));
    EXPECT_FALSE(u_secrets::matches(u_secrets::tools_password, "tools p"));
    const std::string text = readAll(file);
    EXPECT_EQ(text.find("tools pw"), std::string::npos);
    EXPECT_EQ(text.find("746f6f6c73207077"), std::string::npos);
    // A planted iteration count beyond the bound (or no number at all) is refused at once.
    const size_t at = text.find("pbkdf2:200000:");
    ASSERT_NE(at, std::string::npos);
    for (const char* count : {"20000000", "99999999999999999999", "2e5", "-1"}) {
        SCOPED_TRACE(count);
        writeAll(file, text.substr(0, at) + "pbkdf2:" + count + text.substr(at + 13));
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_FALSE(u_secrets::matches(u_secrets::tools_password, "tools pw"));
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    }
    writeAll(file, text);
    EXPECT_TRUE(u_secrets::matches(u_secrets::tools_password, "tools pw"));
    // Readable by others: refused.
    ::chmod(file.c_str(), 0644);
    EXPECT_EQ(u_secrets::status(), u_secrets::Status::unsafe);
    EXPECT_FALSE(u_secrets::get(u_secrets::local_password).has_value());
    EXPECT_FALSE(u_secrets::matches(u_secrets::tools_password, "tools pw"));
    EXPECT_FALSE(u_secrets::set(u_secrets::local_password, "x"));
    ::chmod(file.c_str(), 0600);
    // An empty value removes a secret; unknown names are refused.
    ASSERT_TRUE(u_secrets::set(u_secrets::local_password, ""));
    EXPECT_FALSE(u_secrets::is_set(u_secrets::local_password));
    EXPECT_FALSE(u_secrets::set("no_such_secret", "v"));
}

TEST_F(ShellTest, RefreshReadsThreeBoardsAndCountsAFailingOne) {
    ASSERT_EQ(startProgram(), 0);
    EXPECT_EQ(f_sysinfo->sysrefresh(true, false), 0);
    EXPECT_EQ(f_def->atomic_value(), 1);
    EXPECT_FALSE(f_sysinfo->frefreshactiv);
    for (int c = 1; c <= 3; ++c) {
        EXPECT_EQ(f_sysinfo->SG1->Cells(c, 2), "Bubble") << c;
        EXPECT_FALSE(f_sysinfo->SG1->Cells(c, 6).empty());
    }
    EXPECT_NE(f_sysinfo->l_firmware->Caption(), "no firmware version found");
    EXPECT_EQ(f_sysinfo->p_dll1->Caption(), "libQuen.so");
    EXPECT_EQ(f_sysinfo->p_dll2->Caption(), "libPavo.so");
    EXPECT_NE(f_sysinfo->l_dll1->Caption().find("Version: "), std::string::npos);
    // The board in slot B fails every transfer: the refresh (with its one repeat) reports it
    // and ends cleanly; once the board is well again a refresh finds all three.
    const void* handleB = trx->boardchannels[1]->vex->usbHandle;
    size_t board = 0;
    for (size_t i = 0; i < 3; ++i)
        if (trx->fchannels[i]->vex->usbHandle == handleB) board = i;
    boardsim::Bench::instance().board(board)->inject(boardsim::Fault::Pipe, 100000);
    const int32_t r = f_sysinfo->sysrefresh(true, false);
    EXPECT_NE(r, 0);
    EXPECT_EQ(f_def->atomic_value(), 1);
    EXPECT_FALSE(f_sysinfo->frefreshactiv);
    boardsim::Bench::instance().board(board)->clearFaults();
    EXPECT_EQ(f_sysinfo->sysrefresh(true, false), 0);
    EXPECT_EQ(trx->anzopen, 3);
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(f_sysinfo->SG1->Cells(c, 2), "Bubble") << c;
}

// An exit asked while the program counts itself busy is not dropped: the busy window says
// that the program closes, and it closes once the busy state ends.
TEST_F(ShellTest, AnExitAskedWhileBusyFollowsOnceTheProgramIsFree) {
    ASSERT_EQ(startProgram(), 0);
    ASSERT_FALSE(f_def->set_atomic_status(-10));
    f_def->b_closeClick();
    ui::Application::ProcessMessages();
    ASSERT_NE(f_main, nullptr);
    EXPECT_FALSE(uf_def::closed_through());
    ASSERT_NE(f_def->atomic_message->fmymessage, nullptr);
    EXPECT_TRUE(f_def->atomic_message->fmymessage->Visible());
    EXPECT_FALSE(f_def->set_atomic_status(1));
    // The close runs from the loop, and the main form is freed from it after.
    for (int i = 0; i < 3; ++i) ui::Application::ProcessMessages();
    EXPECT_TRUE(uf_def::closed_through());
    EXPECT_EQ(f_main, nullptr);
    mvtools::release_doppelstart();
}

TEST_F(ShellTest, FreeSpaceRuleInItsFourCases) {
    Tf_sysinfo s(nullptr);
    const uint64_t GB = 1024ull * 1024 * 1024;
    // 100 GB free: nothing to report at any level.
    EXPECT_EQ(s.checkfreespace_bytes(8, true, 100 * GB, 200 * GB), 0);
    EXPECT_EQ(s.l_freespace1->Caption(), "50 GB\t/   200 GB");
    EXPECT_EQ(s.l_freespace2->Caption(), "1869 h\t=   77.9 d");
    EXPECT_EQ(s.l_freespace3->Caption(), "45 h\t=   1.9 d");
    EXPECT_TRUE(messages().empty());
    // 6 GB: raw data below the limit; a message at level 8 only.
    EXPECT_EQ(s.checkfreespace_bytes(2, true, 6 * GB, 200 * GB), 3);
    EXPECT_EQ(s.l_freespace2->Caption().substr(0, 5), "112 h");
    EXPECT_EQ(s.l_freespace3->Caption().substr(0, 3), "3 h");
    EXPECT_EQ(s.l_freespace3->Font().Color(), cwarn);
    EXPECT_TRUE(messages().empty());
    ui::Responder::PushResult(ui::mrOk);
    EXPECT_EQ(s.checkfreespace_bytes(8, true, 6 * GB, 200 * GB), 3);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].request.text.rfind(
                  "Error !\rDisc space is less than 3 hours for a measurement with raw data.", 0),
              0u);
    EXPECT_NE(messages()[0].request.text.find("\r\r\rYou should cleanup your data on disc:"),
              std::string::npos);
    // 0.5 GB: code 7; level 2 warns with rule 2, level 1 lets a measurement start.
    ui::Responder::PushResult(ui::mrOk);
    EXPECT_EQ(s.checkfreespace_bytes(2, true, GB / 2, 200 * GB), 7);
    EXPECT_EQ(messages().back().request.text.rfind(
                  "Warning !\rDisc space is less than 5x 3 hours for a measurement!", 0),
              0u);
    EXPECT_EQ(s.l_freespace2->Font().Color(), ui::clYellow);
    const size_t n = messages().size();
    EXPECT_EQ(s.checkfreespace_bytes(1, true, GB / 2, 200 * GB), 7);
    EXPECT_EQ(messages().size(), n);
    // 0.1 GB: code 15; the measurement is forbidden.
    ui::Responder::PushResult(ui::mrOk);
    EXPECT_EQ(s.checkfreespace_bytes(1, true, GB / 10, 200 * GB), 15);
    EXPECT_EQ(messages().back().request.text.rfind(
                  "Error !\rDisc space is less than 3 hours for a measurement.\rYou are not able "
                  "to start a measurement!",
                  0),
              0u);
    // A failed query leaves the lines empty and answers 15.
    EXPECT_EQ(s.checkfreespace_bytes(0, false, 0, 0), 15);
    EXPECT_TRUE(s.l_freespace1->Caption().empty());
    EXPECT_TRUE(s.l_freespace3->Caption().empty());
}

TEST_F(ShellTest, SystemInformationExportFile) {
    ASSERT_EQ(startProgram(), 0);
    ui::Responder::PushResult(ui::mrOk);
    f_sysinfo->bs_exportClick();
    ASSERT_FALSE(f_sysinfo->lastexport.empty());
    const fs::path file = f_sysinfo->lastexport;
    EXPECT_EQ(file.parent_path(), fs::path(dir.folder() + "Exports"));
    EXPECT_TRUE(
        std::regex_match(file.filename().string(),
                         std::regex(R"(sysinfo_\d{4}\.\d{2}\.\d{2}_\d{2}\.\d{2}\.\d{2}\.txt)")));
    const std::string text = readAll(file.string());
    EXPECT_EQ(text.rfind("datetime:\t", 0), 0u);
    EXPECT_NE(text.find("libQuen.so\tVersion: "), std::string::npos);
    EXPECT_NE(text.find("Firmware_2:\t"), std::string::npos);
    EXPECT_NE(text.find("Descriptor\tSocket 1\tSocket 2\tSocket 3\t"), std::string::npos);
    EXPECT_NE(text.find("\r\nAvailable / Total Space:\t"), std::string::npos);
    EXPECT_NE(text.find(" GB\r\nFree for Normal Measurements:\t"), std::string::npos);
    EXPECT_NE(text.find("\r\nFree for Raw Data Measurements:\t"), std::string::npos);
    EXPECT_EQ(text.find('\0'), std::string::npos)
        << text.substr(text.rfind("\r\n", text.find('\0')));
    // The expert rows went into the file; expert view is off again.
    EXPECT_NE(text.find("0: "), std::string::npos);
    EXPECT_FALSE(mvvar::koenner);
    EXPECT_EQ(messages().back().request.text,
              "Ok, data exported to:\rExports/" + file.filename().string());
}

TEST_F(ShellTest, SettingTheClockToAnImpossibleDayLeavesItAlone) {
    Tf_settime f(nullptr);
    EXPECT_FALSE(f.Timer1->Enabled() == false);
    EXPECT_FALSE(f.b_setdatetime->Enabled());
    // A touch on a wheel stops the live display; "Reset" makes it live again.
    f.spinner_date->OnPress(f.spinner_date);
    EXPECT_FALSE(f.Timer1->Enabled());
    EXPECT_TRUE(f.b_setdatetime->Enabled());
    f.spinner_date->SetValue(0, 31);
    f.spinner_date->SetValue(1, 2);
    f.spinner_date->SetValue(2, 2027);
    ui::Responder::PushResult(ui::mrOk);
    EXPECT_FALSE(f.b_setdatetimeClick());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].request.text.rfind("Error setting system date or time:\r", 0), 0u);
    EXPECT_EQ(f.spinner_date->Value(0), 31);  // the wheels keep the choice
    EXPECT_FALSE(f.Timer1->Enabled());
    f.b_refresh->Click();
    EXPECT_TRUE(f.Timer1->Enabled());
    EXPECT_NE(f.spinner_date->Value(0) * 100 + f.spinner_date->Value(1), 3102);
    // The wheels are cyclic.
    f.spinner_time->SetValue(1, 59);
    f.spinner_time->Step(1, 1);
    EXPECT_EQ(f.spinner_time->Value(1), 0);
    f.spinner_date->SetValue(2, 2000);
    f.spinner_date->Step(2, -1);
    EXPECT_EQ(f.spinner_date->Value(2), 2050);
    // Its size from the command line, at least 600 x 600.
    f.size_from({"tarnex", "800", "500"});
    EXPECT_EQ(f.Width(), 800);
    EXPECT_EQ(f.Height(), 600);
    f.size_from({"tarnex", "x", "700"});
    EXPECT_EQ(f.Width(), 800);
    EXPECT_EQ(f.Height(), 700);
}

TEST_F(ShellTest, AutologonChecksTheAccountBeforeAnyElevatedStep) {
    struct Case {
        std::string user;
        std::string message;
    } cases[] = {
        {"", "No account is provisioned for the automatic login"},
        {"bad name\nautologin-user=root", "The account name is not a valid user name"},
        {"Upper", "The account name is not a valid user name"},
    };
    Tf_def def(nullptr);
    for (const auto& c : cases) {
        ui::Responder::Reset();
        ui::Responder::SetUnanswered(ui::Responder::Unanswered::Throw);
        u_secrets::set(u_secrets::account2_user, c.user);
        ui::Responder::PushResult(ui::mrOk);
        EXPECT_FALSE(def.set_autologon(2, true)) << c.user;
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].request.text, c.message);
    }
    // Nothing was left in the temporary folder.
    for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
        EXPECT_EQ(e.path().filename().string().find("tarnex-autologin"), std::string::npos);
}

TEST(ShellTime, TimeTexts) {
    bool plong = true;
    EXPECT_EQ(uf_def::get_timestr(false, 1, 3725, plong, 0), "01:02");
    EXPECT_FALSE(plong);
    EXPECT_EQ(uf_def::get_timestr(false, 2, 3725, plong, 0), "01:02:05");
    EXPECT_EQ(uf_def::get_timestr(false, 3, 3725, plong, 0), "001:02:05");
    EXPECT_TRUE(plong);
    EXPECT_EQ(uf_def::get_timestr(false, 1, 90000, plong, 0), "25:00");
    EXPECT_EQ(uf_def::get_timestr(false, 2, 360000, plong, 0), "100:00:00");
}

TEST_F(ShellTest, DatabaseOpeningAndItsResults) {
    c_trxdb db;
    EXPECT_EQ(
        db.init(dir.file("Database/missing.rdb"), dir.file("Database/Data"), dir.file("Archives")),
        2);
    EXPECT_FALSE(db.is_init());
    // A file without the two tables.
    {
        sqldb::Database other(dir.file("other.rdb"), sqldb::OpenMode::ReadWriteCreate);
        other.executeScript("CREATE TABLE x (a)");
    }
    EXPECT_EQ(db.init(dir.file("other.rdb"), dir.file("Data"), dir.file("Archives")), 3);
    EXPECT_FALSE(db.is_init());
    // Records left temporary by an earlier run are removed; confirmed ones stay.
    {
        sqldb::Database d(dir.file("Database/TRX.rdb"), sqldb::OpenMode::ReadWrite);
        auto ins = [&](double mid, const char* path) {
            d.execute("INSERT INTO Record VALUES (?1, 'No Ident', '', '', 2, 1.0, '', ?2)",
                      {mid, std::string(path)});
        };
        ins(1.5, "08154711");
        ins(2.5, "08154711");
        ins(3.5, "PID2026_MID2026");
    }
    EXPECT_EQ(
        db.init(dir.file("Database/TRX.rdb"), dir.file("Database/Data"), dir.file("Archives")), 0);
    EXPECT_TRUE(db.is_init());
    EXPECT_TRUE(fs::is_directory(dir.path() / "Database" / "Data"));
    EXPECT_EQ(db.readstr(2), dir.file("Database/Data") + "/");
    EXPECT_EQ(db.readstr(4), dir.file("Database") + "/");
    EXPECT_EQ(db.readstr(6), "");
    {
        sqldb::Database d(dir.file("Database/TRX.rdb"), sqldb::OpenMode::ReadOnly);
        auto s = d.prepare("SELECT Path FROM Record");
        std::vector<std::string> left;
        while (s.step()) left.push_back(s.text(0));
        EXPECT_EQ(left, std::vector<std::string>{"PID2026_MID2026"});
    }
    // A stored record is updated through bound values.
    r_record rec;
    rec.MID = 3.5;
    rec.note = "it's \"quoted\"; DROP TABLE Record";
    rec.path = "PID2026_MID2026";
    EXPECT_TRUE(db.setrec(rec));
    rec.MID = 9.0;
    EXPECT_FALSE(db.setrec(rec));
    {
        sqldb::Database d(dir.file("Database/TRX.rdb"), sqldb::OpenMode::ReadOnly);
        EXPECT_EQ(d.scalar("SELECT Note FROM Record WHERE MID = ?1", {3.5}).value_or(""),
                  "it's \"quoted\"; DROP TABLE Record");
    }
    EXPECT_EQ(c_trxdb::errortxt(0), "0: OK");
    EXPECT_EQ(c_trxdb::errortxt(14), "14: Database: no valid values");
    EXPECT_EQ(c_trxdb::errortxt(201), "201: Error during import, no DBT-file found");
    EXPECT_EQ(c_trxdb::errortxt(7), "7: ");
}

TEST_F(ShellTest, GaussCallbackHandsOverBubbleChannelsOnly) {
    ASSERT_EQ(startProgram(), 0);
    ASSERT_NE(f_gauss, nullptr);
    for (auto* ch : trx->boardchannels) ASSERT_EQ(ch->vex->rheaderakt.headerprobe.typ, 1);
    trx->boardchannels[1]->vex->rheaderakt.headerprobe.typ = 2;  // a flow sensor is skipped
    for (dat_rec& d : f_gauss->datarr) d = {};
    uf_def::callback_gauss();
    EXPECT_EQ(f_gauss->datarr[0].datanz, 200);
    EXPECT_EQ(f_gauss->datarr[1].datanz, 0);
    EXPECT_EQ(f_gauss->datarr[2].datanz, 200);
    const auto& px = f_gauss->datarr[0].xw;
    ASSERT_EQ(px.size(), 210u);
    EXPECT_FLOAT_EQ(px[5] - px[4], px[2] - px[1]);  // classes of equal width
    EXPECT_FLOAT_EQ(px[202] - px[201], px[2] - px[1]);
    EXPECT_EQ(px[203], 0.0f);  // beyond the source's 203 values
    ASSERT_EQ(f_gauss->datarr[2].gausspara.size(), 10u);
    EXPECT_FLOAT_EQ(f_gauss->datarr[2].gausspara[5], px[2] - px[1]);
    EXPECT_TRUE(messages().empty());
    // The 2000-class histogram of the whole measurement.
    uf_def::gauss_view = [] {
        uf_def::r_gaussview v;
        v.hist2000 = true;
        return v;
    };
    uf_def::callback_gauss();
    EXPECT_EQ(f_gauss->datarr[0].datanz, 2000);
    uf_def::gauss_view = nullptr;
    // Without the window every hand-over fails: one summed report.
    gauss_free();
    ui::Responder::PushResult(ui::mrOk);
    uf_def::callback_gauss();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].request.text, "Error in callback1\rerror= 2");
    // No bubble probe at all: nothing handed over, no message.
    for (auto* ch : trx->boardchannels) ch->vex->rheaderakt.headerprobe.typ = 0;
    uf_def::callback_gauss();
    EXPECT_EQ(messages().size(), 1u);
}

TEST_F(ShellTest, MainFormButtonsTopBarAndLoadTexts) {
    ASSERT_EQ(startProgram(), 0);
    struct Case {
        bool precheck, expert;
        int open;
        bool measure, load, back, sound;
    } cases[] = {
        {false, false, 3, true, true, false, false},
        {true, false, 3, true, false, true, true},
        {true, false, 0, false, false, true, true},
        {true, true, 0, true, false, true, true},
    };
    for (const auto& c : cases) {
        trx->allchavar.vorcheck = c.precheck;
        mvvar::koenner = c.expert;
        trx->anzopen = c.open;
        f_main->show_buttons(true);
        EXPECT_EQ(f_main->bs_measure->Visible(), c.measure) << c.precheck << c.expert << c.open;
        for (Tbswitch* b :
             {f_main->bs_load, f_main->bs_exit, f_main->bs_sysinfo, f_main->bs_settings})
            EXPECT_EQ(b->Visible(), c.load) << b->Name();
        EXPECT_EQ(f_main->bs_back->Visible(), c.back);
        EXPECT_EQ(f_main->b_sound->Visible(), c.sound);
        EXPECT_EQ(f_main->b_mCsimul->Visible(), c.precheck && c.expert);
        EXPECT_EQ(f_main->bs_refreshboards->Visible(), c.expert);
    }
    trx->allchavar.vorcheck = false;
    mvvar::koenner = false;
    trx->anzopen = 3;
    // A running file simulation puts the top bars into the warning state.
    trx->allchavar.simul = true;
    f_main->show_status(false);
    EXPECT_EQ(f_main->p_topbar->Caption(), "!!! Tarnex - Data simulation !!!");
    EXPECT_EQ(f_main->Color(), cwarn);
    EXPECT_EQ(f_def->p_topbar->Caption(), "!!! Tarnex - Data simulation !!!");
    EXPECT_EQ(f_main->p_main->Margins().Left, 3);
    trx->allchavar.simul = false;
    f_main->show_status(false);
    EXPECT_EQ(f_main->p_topbar->Caption(), "");
    EXPECT_EQ(f_main->Color(), cback);
    // Ctrl+B toggles the frame.
    EXPECT_EQ(f_main->BorderStyle(), ui::bsNone);
    f_main->action_key('B', ui::ssCtrl);
    EXPECT_EQ(f_main->BorderStyle(), ui::bsDialog);
    f_main->action_key('B', ui::ssCtrl);
    EXPECT_EQ(f_main->BorderStyle(), ui::bsNone);
    // Ctrl+Alt+L shows and hides the live window.
    ASSERT_NE(f_live, nullptr);
    EXPECT_FALSE(f_live->Visible());
    EXPECT_TRUE(f_main->action_key('L', ui::ssCtrl | ui::ssAlt));
    EXPECT_TRUE(f_live->Visible());
    EXPECT_TRUE(f_main->action_key('L', ui::ssCtrl | ui::ssAlt));
    EXPECT_FALSE(f_live->Visible());
    // Ctrl+E shows and hides the record edit form, Ctrl+Alt+D the database window.
    ASSERT_NE(PatDB->form(), nullptr);
    EXPECT_TRUE(f_main->action_key('E', ui::ssCtrl));
    EXPECT_TRUE(PatDB->form()->f_editboth->Visible());
    EXPECT_TRUE(f_main->action_key('E', ui::ssCtrl));
    EXPECT_FALSE(PatDB->form()->f_editboth->Visible());
    EXPECT_TRUE(f_main->action_key('D', ui::ssCtrl | ui::ssAlt));
    EXPECT_TRUE(PatDB->form()->Visible());
    EXPECT_TRUE(f_main->action_key('D', ui::ssCtrl | ui::ssAlt));
    EXPECT_FALSE(PatDB->form()->Visible());
    // "Open Database": the record dialog left with "Back" cancels the load, without a message.
    ui::TTimer back(nullptr);
    back.SetInterval(1);
    back.OnTimer = [&](ui::TObject*) {
        if (!PatDB->form() || !PatDB->form()->f_tabboth->Visible()) return;
        back.SetEnabled(false);
        PatDB->form()->f_tabboth->b_cancel->Click();
    };
    back.SetEnabled(true);
    f_main->bs_load->Click();
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(f_main->Visible());
    EXPECT_FALSE(f_main->bs_load->Down());
    // Without a database and none chosen: "no vaild database selected".
    PatDB->init(dir.file("nothing.rdb"), dir.file("Data"), dir.file("Archives"));
    ui::Responder::Push(ui::DialogAnswer::Result(ui::mrCancel));
    ui::Responder::PushResult(ui::mrOk);
    f_main->bs_load->Click();
    EXPECT_EQ(messages().back().request.text, "no vaild database selected");
    // "System Info" and back.
    f_main->bs_sysinfo->Click();
    EXPECT_EQ(f_main->l_screen->Caption(), "System Info:");
    EXPECT_TRUE(f_sysinfo->p_main->Visible());
    EXPECT_FALSE(f_main->p_info->Visible());
    f_main->bs_sysinfo->Click();
    EXPECT_EQ(f_main->l_screen->Caption(), "Main Screen:");
    // "Refresh Boards" while a refresh runs does nothing.
    f_sysinfo->frefreshactiv = true;
    const int before = trx->anzopen;
    trx->anzopen = 1;
    f_main->bs_refreshboardsClick();
    EXPECT_EQ(trx->anzopen, 1);
    f_sysinfo->frefreshactiv = false;
    trx->anzopen = before;
}

TEST_F(ShellTest, WithoutBoardsOrDatabaseTheStartAsksForTheDatabaseAndRunsOn) {
    boardsim::Bench::instance().configure({});
    fs::remove(dir.path() / "Database" / "TRX.rdb");
    ui::Responder::PushResult(ui::mrOk);                          // the warning
    ui::Responder::Push(ui::DialogAnswer::Result(ui::mrCancel));  // no file chosen
    ASSERT_EQ(startProgram(), 0);
    const auto shown = messages();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0].request.text, "No valid database found\r\nPlease select the database file");
    EXPECT_EQ(shown[1].request.kind, ui::DialogKind::Form);
    EXPECT_EQ(shown[1].formName, "f_explorer");
    EXPECT_FALSE(PatDB->is_init());
    EXPECT_EQ(trx->anzopen, 0);
    EXPECT_TRUE(f_main->Visible());
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(f_sysinfo->SG1->Cells(c, 1), "-") << c;
    EXPECT_EQ(f_sysinfo->l_firmware->Caption(), "no firmware version found");
    EXPECT_TRUE(closeProgram());
}

// A board that does not answer costs the probe auto refresh its time-out once: no repeat waits
// on it again, the later auto refreshes do not ask it (the boards that answer are shown, the
// box came once), and the user's refresh asks every board again, its discovery waiting on the
// silent one once. The same after a discovery that could not connect it.
TEST_F(ShellTest, ABoardThatDoesNotAnswerHoldsTheAutoRefreshOnce) {
    ASSERT_EQ(startProgram(), 0);
    const void* handleB = trx->boardchannels[1]->vex->usbHandle;
    size_t board = 0;
    for (size_t i = 0; i < 3; ++i)
        if (trx->fchannels[i]->vex->usbHandle == handleB) board = i;
    boardsim::Board& b = *boardsim::Bench::instance().board(board);
    const auto seconds = [](const std::function<void()>& f) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    const auto autoRefresh = [&] {
        f_status->fStatustimer->SetEnabled(true);  // as Back to Main gives it back
        return seconds([] { f_status->fStatustimerTimer(f_status->fStatustimer); });
    };
    const auto boxes = [&](const std::string& part) {
        size_t n = 0;
        for (const ui::DialogRecord& r : messages()) n += r.request.text.find(part) == 0;
        return n;
    };
    const auto bubbles = [] {
        int n = 0;
        for (int c = 1; c <= 3; ++c) n += f_sysinfo->SG1->Cells(c, 2) == "Bubble";
        return n;
    };
    const std::string unanswered = "The boards did not answer the information request.";
    b.inject(boardsim::Fault::ReadTimeout, 1000000);
    // Its information request's one time-out (6 s), no repeat's discovery after it.
    const double first = autoRefresh();
    std::cout << "first auto refresh " << first << " s\n";
    EXPECT_LT(first, 12.0);
    EXPECT_FALSE(f_status->fStatustimer->Enabled());
    EXPECT_EQ(boxes(unanswered + "\rerror= 20"), 1u);
    EXPECT_EQ(bubbles(), 2);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const double later = autoRefresh();
        EXPECT_LT(later, 3.0);
        EXPECT_FALSE(f_status->fStatustimer->Enabled());
        EXPECT_EQ(bubbles(), 2);
    }
    EXPECT_EQ(boxes(unanswered), 1u);
    EXPECT_EQ(trx->anzopen, 3);
    // Well again: the user's refresh asks every board and finds all three.
    b.clearFaults();
    f_main->bs_refreshboardsClick();
    EXPECT_EQ(bubbles(), 3);
    EXPECT_LT(autoRefresh(), 3.0);
    EXPECT_TRUE(f_status->fStatustimer->Enabled());
    // Silent at the user's refresh: its discovery cannot connect it; the auto refreshes after
    // it neither discover again nor wait on it.
    b.inject(boardsim::Fault::ReadTimeout, 1000000);
    const double tapped = seconds([] { f_main->bs_refreshboardsClick(); });
    std::cout << "refresh boards " << tapped << " s\n";
    EXPECT_LT(tapped, 12.0) << "its connect's time-out once";
    ASSERT_NE(f_message, nullptr);
    EXPECT_EQ(f_message->message.rfind("no connection to all boards: 2|3", 0), 0u);
    EXPECT_EQ(trx->anzopen, 2);
    f_message->message.clear();
    const size_t told = messages().size();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(autoRefresh(), 3.0);
        EXPECT_FALSE(f_status->fStatustimer->Enabled());
        EXPECT_EQ(bubbles(), 2);
    }
    EXPECT_EQ(messages().size(), told);
    EXPECT_EQ(f_message->message, "");
    b.clearFaults();
    f_main->bs_refreshboardsClick();
    EXPECT_EQ(trx->anzopen, 3);
    EXPECT_EQ(bubbles(), 3);
}
