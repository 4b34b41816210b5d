#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "dialogs.h"
#include "forms.h"
#include "mv_api.h"
#include "mvtools.h"
#include "sys.h"
#include "test_util.h"

namespace fs = std::filesystem;

namespace {

using SystemFunctions = UiTest;

TEST_F(SystemFunctions, StartingPrograms) {
    o_api api;
    EXPECT_EQ(api.RunProcess({"/nonexistent/prog"}, SW_HIDE, true, nullptr), -1);
    EXPECT_EQ(api.RunProcess({"sh", "-c", "exit 3"}, SW_HIDE, true, nullptr), 3);
    int pid = 0;
    const auto t0 = sys::monotonicMicros();
    EXPECT_EQ(api.RunProcess({"sleep", "1"}, SW_HIDE, false, &pid), 0);
    EXPECT_LT(sys::monotonicMicros() - t0, 500000);  // not waited for
    EXPECT_GT(pid, 0);
    ::waitpid(pid, nullptr, 0);
    EXPECT_TRUE(api.RunProc({"true"}, SW_HIDE, true));
    EXPECT_FALSE(api.RunProc({"false"}, SW_HIDE, true));
    EXPECT_EQ(api.RunProc3({"sh", "-c", "exit 4"}, SW_HIDE, true), 4);
    EXPECT_EQ(api.RunProc2("title", {"sh", "-c", "exit 5"}, SW_SHOWNORMAL, true), 5);
    EXPECT_NE(api.CallProc({"/nonexistent/prog"}, SW_HIDE, true), 0);

    // Arguments travel as they are: no shell sees them.
    TempDir dir;
    const std::string marker = dir.file("x; touch pwned $(id) `id`");
    EXPECT_EQ(api.RunProcess({"touch", marker}, SW_HIDE, true, nullptr), 0);
    EXPECT_TRUE(fs::exists(marker));
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_EQ(api.CreateProcessAsLogon(sys::userName(), "secret", "touch", dir.file("own")), 0);
    for (int i = 0; i < 100 && !fs::exists(dir.file("own")); ++i) sys::sleepMs(10);
    EXPECT_TRUE(fs::exists(dir.file("own")));
}

TEST_F(SystemFunctions, FailingCommandIsReported) {
    o_api api;
    ui::Responder::PushResult(ui::mrOk);
    EXPECT_FALSE(api.callProg({"/nonexistent/prog", "a"}, true));
    auto shown = ui::Responder::Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.text.rfind("err=2\r\n", 0), 0u) << shown[0].request.text;
    EXPECT_NE(shown[0].request.text.find("not existst: /nonexistent/prog"), std::string::npos);
    ui::Responder::PushResult(ui::mrOk);
    EXPECT_FALSE(api.callProg2({"sh", "-c", "exit 7"}, SW_HIDE, true));
    shown = ui::Responder::Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].request.text.rfind("err=7\r\n", 0), 0u);
    EXPECT_TRUE(api.callProg({"true"}, true));
    EXPECT_EQ(ui::Responder::Shown().size(), 2u);

    TempDir dir;
    const std::string bat = dir.file("temp.bat");
    writeAll(bat, "old");
    EXPECT_EQ(api.make_batchdat(bat, "echo 1"), bat);
    EXPECT_EQ(readAll(bat), "echo 1\r\n");
}

TEST_F(SystemFunctions, ParametersFlagsAndFolders) {
    EXPECT_TRUE(o_api::check_params("trx", {"/opt/tarnex", "/TRX=1"}));
    EXPECT_FALSE(o_api::check_params("trx", {"/opt/TRX/tarnex", "-x"}));  // never the program
    EXPECT_FALSE(o_api::check_params("ftp", {"prog"}));
    o_api api;
    EXPECT_FALSE(api.check_params("no-such-parameter-here"));
    EXPECT_EQ(exitRequestOf(EWX_LOGOFF), ExitRequest::LogOff);
    EXPECT_EQ(exitRequestOf(EWX_POWEROFF | EWX_FORCEIFHUNG), ExitRequest::Shutdown);
    EXPECT_EQ(exitRequestOf(EWX_REBOOT | EWX_FORCE), ExitRequest::Reboot);
    EXPECT_EQ(api.GetWinDrive(), "/");
    EXPECT_FALSE(api.GetSpecialFolderPath(CSIDL_APPDATA).empty());
    EXPECT_EQ(api.GetSpecialFolderPath(0x7777), "");
    ::setenv("MV_UNITS_TEST_DIR", "/x/y", 1);
    EXPECT_EQ(api.GetEnvDir("MV_UNITS_TEST_DIR"), "/x/y");
    const int level = api.isadmin();
    EXPECT_EQ(level == 2, ::geteuid() == 0);
    EXPECT_EQ(LinkAPI("libno-such-library.so", "f"), nullptr);
    EXPECT_NE(LinkAPI("libc.so.6", "getpid"), nullptr);
    EXPECT_EQ(LinkAPI("libc.so.6", "no_such_function_here"), nullptr);
    api.taskbar_sh(1);
    EXPECT_TRUE(ui::Responder::Shown().empty());
    ui::Responder::PushResult(ui::mrOk);
    api.taskbar_sh(2);
    ASSERT_EQ(ui::Responder::Shown().size(), 1u);
    EXPECT_EQ(ui::Responder::Shown()[0].request.text,
              "zeigt oder versteckt die Taskbar\r\nAufruf \"taskbar_sh 1\" = zeigen, "
              "\"taskbar_sh 0\" = verstecken");
}

using ProgramTools = UiTest;

// A lock folder others can write is refused: the start says why and does not go on, and
// nothing claims another instance runs.
TEST_F(ProgramTools, ALockFolderOthersCanWriteRefusesTheStart) {
    TempDir locks;
    ::chmod(locks.path().c_str(), 0777);
    sys::InstanceLock::setFolder(locks.path());
    struct Restore {
        ~Restore() {
            mvtools::release_doppelstart();
            sys::InstanceLock::setFolder({});
        }
    } restore;
    const std::string title = "tarnex-open-lock-" + std::to_string(::getpid());
    ui::Application::SetTitle(title);
    ui::Responder::PushResult(ui::IDOK);
    EXPECT_TRUE(mvtools::check_doppelstart());
    const auto shown = ui::Responder::Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.text.rfind(title + " cannot take its instance lock ", 0), 0u)
        << shown[0].request.text;
    EXPECT_NE(shown[0].request.text.find("others can write it"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(locks.path()));
}

TEST_F(ProgramTools, SingleInstanceRefusesASecondHolder) {
    TempDir locks;
    sys::InstanceLock::setFolder(locks.path());  // the lock file goes with the test's folder
    struct Restore {
        ~Restore() {
            mvtools::release_doppelstart();  // the process's lock goes with the test
            sys::InstanceLock::setFolder({});
        }
    } restore;
    const std::string title = "tarnex-units-test-" + std::to_string(::getpid());
    ui::Application::SetTitle(title);
    EXPECT_FALSE(mvtools::check_doppelstart());
    // Another process cannot take it.
    const pid_t child = ::fork();
    if (child == 0) {
        sys::InstanceLock second;
        ::_exit(second.acquire(title) ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Asking again reports the running instance.
    ui::Responder::PushResult(ui::IDOK);
    EXPECT_TRUE(mvtools::check_doppelstart());
    const auto shown = ui::Responder::Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.text, title + " is already running!!!!!");
}

TEST_F(ProgramTools, FileGroupsTakeOnlyTheMeasurementsOwnFiles) {
    TempDir dir, target;
    const char* own[] = {"pat_MID1.trx",     "pat_MID1.tc",      "pat_MID1.his",
                         "pat_MID1.his2000", "pat_MID1.cmt",     "pat_MID1.trx.tc",
                         "pat_MID10.rawvo3", "pat_MID11.rawvo3", "pat_MID12.RAWVO3",
                         "pat_MID13.rawvo2"};
    const char* foreign[] = {"pat_MID10.trx", "pat_MID10.tc",    "pat_MID100.rawvo3",
                             "pat_MID1x.trx", "pat_MID1_01.trx", "pat_MID1",
                             "other.trx",     "pat_MID12.txt"};
    auto seed = [&] {
        for (const char* n : own) writeAll(dir.file(n), n);
        for (const char* n : foreign) writeAll(dir.file(n), n);
    };
    seed();
    fs::create_directories(dir.path() / "pat_MID1.dir");
    mvtools::deleteallfiles(dir.file("pat_MID1.trx"));
    for (const char* n : own) EXPECT_FALSE(fs::exists(dir.file(n))) << n;
    for (const char* n : foreign) EXPECT_TRUE(fs::exists(dir.file(n))) << n;
    EXPECT_TRUE(fs::exists(dir.path() / "pat_MID1.dir"));  // folders are not touched

    seed();
    writeAll(target.file("pat_MID1.tc"), "stale");
    mvtools::moveallfiles(dir.file("pat_MID1.trx"), target.folder());
    for (const char* n : own) {
        EXPECT_FALSE(fs::exists(dir.file(n))) << n;
        EXPECT_EQ(readAll(target.file(n)), n);
    }
    for (const char* n : foreign) EXPECT_TRUE(fs::exists(dir.file(n))) << n;

    for (const char* n : {"a.cmt", "a.CMT", "a.cmt2", "b.cmt"}) writeAll(dir.file(n), "");
    mvtools::deleteallfiles_ext(".cmt", dir.folder());
    EXPECT_FALSE(fs::exists(dir.file("a.cmt")));
    EXPECT_FALSE(fs::exists(dir.file("b.cmt")));
    EXPECT_TRUE(fs::exists(dir.file("a.CMT")));
    EXPECT_TRUE(fs::exists(dir.file("a.cmt2")));
    EXPECT_EQ(mvtools::del_fileext("/d/a.b.trx"), "/d/a.b");
}

TEST_F(ProgramTools, FileDialogsAndInstances) {
    mvtools::mvtools_init();
    ASSERT_NE(mvtools::oreg, nullptr);
    ASSERT_NE(mvtools::OpenDialog, nullptr);
    EXPECT_EQ(mvtools::file_filter("*.trx"), "*.trx|*.trx|*.*|*.*");
    EXPECT_EQ(mvtools::file_filter(""), "*.*|*.*");
    ui::Responder::Push(ui::DialogAnswer::Value("/data/m.trx"));
    EXPECT_EQ(mvtools::select_file2("Open", "/data/", "*.trx"), "/data/m.trx");
    ui::Responder::PushResult(ui::mrCancel);
    EXPECT_EQ(mvtools::select_file("/data/", "*.trx"), "");
    const auto shown = ui::Responder::Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].request.filter, "*.trx|*.trx|*.*|*.*");
    EXPECT_EQ(shown[0].request.initialDir, "/data/");
    EXPECT_FALSE(mvtools::morvapw());  // no code dialog installed: refused
}

}  // namespace
