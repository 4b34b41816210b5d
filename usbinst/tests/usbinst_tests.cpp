// The driver installer in a temporary copy of the run tree (a folder path with blanks), with
// the zadic stand-in, or a script in its place, and a rules folder of the test's own.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "temp_dir.h"
#include "u_zadic.h"

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

struct Outcome {
    int exitCode = -1;
    std::string output;
};

// Runs program with input on its standard input; uid >= 0 drops to that user first.
Outcome run(const fs::path& program, const std::string& input, const fs::path& scratch,
            int uid = -1) {
    const fs::path in = scratch / "stdin.txt", out = scratch / "stdout.txt";
    writeFile(in, input);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int i = ::open(in.c_str(), O_RDONLY),
                  o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        ::dup2(i, 0);
        ::dup2(o, 1);
        if (uid >= 0 && (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0))
            ::_exit(99);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(98);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    Outcome r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.output = readAll(out);
    return r;
}

constexpr fs::perms kRootOnly = fs::perms::owner_all | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec;

class Usbinst : public ::testing::Test {
  protected:
    void SetUp() override {
        root = tmp_.path();
        // Run as root the installer works only where nobody else can change anything.
        fs::permissions(root, kRootOnly, fs::perm_options::replace);
        tree = root / "run tree with blanks";
        fs::create_directories(tree);
        fs::permissions(tree, kRootOnly, fs::perm_options::replace);
        // Programs are copied (a program's folder is where its file lies); libraries linked.
        for (const char* p : {"usbinst", "zadic"})
            fs::copy_file(fs::path(MV_DIST_DIR) / p, tree / p);
        for (auto& e : fs::directory_iterator(MV_DIST_DIR))
            if (e.path().extension() == ".so")
                fs::create_symlink(e.path(), tree / e.path().filename());
        rules = root / "rules";
        fs::create_directories(rules);
        ::setenv("ZADIC_UDEV_RULES_DIR", rules.c_str(), 1);
        if (const char* t = std::getenv("TMPDIR")) savedTmp_ = t;
        ::setenv("TMPDIR", root.c_str(), 1);
        writeFile(tree / "usb_driver_keep/keep.txt", "keep");
        writeFile(tree / "keep.txt", "keep");
    }
    void TearDown() override {
        ::unsetenv("ZADIC_UDEV_RULES_DIR");
        // The test run's own temporary folder again, for the next test's folder.
        if (savedTmp_)
            ::setenv("TMPDIR", savedTmp_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    void expectNeighboursKept() {
        EXPECT_EQ(readAll(tree / "usb_driver_keep/keep.txt"), "keep");
        EXPECT_EQ(readAll(tree / "keep.txt"), "keep");
    }
    // A script stands in for zadic and leaves the given install file (none for nullptr).
    void scriptZadic(const char* infShell) {
        fs::remove(tree / "zadic");
        std::string body = "#!/bin/sh\nd=\"$(dirname \"$0\")/usb_driver\"\n";
        if (infShell) body += std::string("mkdir -p \"$d\"\n") + infShell + "\n";
        writeFile(tree / "zadic", body);
        fs::permissions(tree / "zadic", fs::perms::owner_all);
    }

    const mvtest::TempDir tmp_{"usbinst_test"};
    std::optional<std::string> savedTmp_;
    fs::path root, tree, rules;
};

}  // namespace

TEST_F(Usbinst, WholeProgramInstallsAndReportsTheDeviceName) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    for (const char* input : {"\n\n", ""}) {  // the end of the input counts as ENTER
        writeFile(tree / "usb_driver/old.inf", "from an earlier run");
        const Outcome r = run(tree / "usbinst", input, root);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.output,
                  "\nMorva USB driver Installation:\n\n"
                  "Be sure device is switched on and connected to the PC!\n\n"
                  "(Press ENTER to resume)\n"
                  "Wait a moment, please \n\n"
                  "0: Ok, installation successfull: USBDopplerBoard\n"
                  "Press ENTER to finish\n");
        // The driver folder and the settings file are gone; the rule stays.
        EXPECT_FALSE(fs::exists(tree / "usb_driver"));
        EXPECT_FALSE(fs::exists(tree / "usbinst.ini"));
        const std::string rule = readAll(rules / "70-usb-0483-5740.rules");
        EXPECT_NE(rule.find("ATTR{idVendor}==\"0483\", ATTR{idProduct}==\"5740\""),
                  std::string::npos)
            << rule;
        expectNeighboursKept();
    }
}

TEST_F(Usbinst, WithoutAdministratorRightsNothingIsTouched) {
    // The other user may write its settings and temporary files here.
    fs::permissions(root, fs::perms::all, fs::perm_options::replace);
    fs::permissions(tree, fs::perms::all, fs::perm_options::replace);
    writeFile(tree / "usb_driver/libusb_device.inf", "DeviceName = old");
    const Outcome r = run(tree / "usbinst", "\n", root, ::geteuid() == 0 ? 65534 : -1);
    EXPECT_EQ(r.exitCode, 7);
    EXPECT_EQ(r.output,
              "\nMorva USB driver Installation:\n\n"
              "for driver installation you need admin access\n"
              "Press ENTER to finish\n");
    EXPECT_EQ(readAll(tree / "usb_driver/libusb_device.inf"), "DeviceName = old");
    EXPECT_TRUE(fs::is_empty(rules));
    expectNeighboursKept();
}

TEST_F(Usbinst, SequenceStatesAndResultLines) {
    const std::string utf16 =
        "printf '\\377\\376[\\000S\\000]\\000\\r\\000\\n\\000D\\000e\\000v\\000i\\000c\\000e\\000"
        "N\\000a\\000m\\000e\\000=\\000\"\\000B\\000o\\000a\\000r\\000d\\000 \\0001\\000\"\\000"
        "\\r\\000\\n\\000' > \"$d/libusb_device.inf\"";
    const struct {
        const char* what;
        const char* zadic;  // "real", "none", or the shell lines of a script
        std::string line;
    } cases[] = {
        {"stand-in", "real", "0: Ok, installation successfull: USBDopplerBoard"},
        {"quoted name, key in any case",
         "printf '[Strings]\\r\\ndEVICEnAME = \"STM32 Virtual COM Port\"\\r\\nDeviceName = "
         "later\\r\\n' > \"$d/libusb_device.inf\"",
         "0: Ok, installation successfull: STM32VirtualCOMPort"},
        {"UTF-16", utf16.c_str(), "0: Ok, installation successfull: Board1"},
        {"no DeviceName line", "printf 'Device Name = x\\nName = y\\n' > \"$d/libusb_device.inf\"",
         "6: No device found"},
        {"DeviceName without =",
         "printf 'DeviceName x\\nDeviceName = y\\n' > \"$d/libusb_device.inf\"",
         "6: No device found"},
        {"folder without install file", ":",
         "2: No driver installed, no install file, no device found"},
        {"no zadic", "none", "1: No driver installed, no install directory, no device found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string z = c.zadic;
        if (z == "none")
            fs::remove(tree / "zadic");
        else if (z != "real")
            scriptZadic(c.zadic);
        u_zadic::Installer installer(tree.string() + "/");
        std::string line;
        const int32_t state = installer.install(line);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(state, std::stoi(c.line));
        EXPECT_EQ(installer.cleanUp(), u_zadic::stOk);
        EXPECT_FALSE(fs::exists(tree / "usb_driver"));
        expectNeighboursKept();
    }
}

TEST_F(Usbinst, CleanUpRemovesExactlyTheDriverFolder) {
    // A link in the driver folder's place goes; where it points stays.
    writeFile(root / "elsewhere/precious.txt", "precious");
    fs::create_directory_symlink(root / "elsewhere", tree / "usb_driver");
    u_zadic::Installer installer(tree.string() + "/");
    EXPECT_EQ(installer.cleanUp(), u_zadic::stOk);
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree / "usb_driver")));
    EXPECT_EQ(readAll(root / "elsewhere/precious.txt"), "precious");
    expectNeighboursKept();
    // The folder is never taken relative to the current one.
    EXPECT_THROW(u_zadic::Installer(""), std::invalid_argument);
    EXPECT_THROW(u_zadic::Installer("usb/"), std::invalid_argument);
}

TEST_F(Usbinst, ZadicStandInWritesNoInstallFileWithoutItsRule) {
    ::setenv("ZADIC_UDEV_RULES_DIR", (root / "no such folder").c_str(), 1);
    EXPECT_EQ(run(tree / "zadic", "", root).exitCode, 1);  // no identifiers
    const fs::path zadic = tree / "zadic";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(zadic.c_str(), "zadic", "--vid", "0x0483", "--pid", "0x5740", "--usealldevices",
                "--noprompt", static_cast<char*>(nullptr));
        ::_exit(98);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_FALSE(fs::exists(tree / "usb_driver"));
}

TEST_F(Usbinst, AsRootHelpersAndFoldersOthersCanChangeAreRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    // A zadic that leaves a mark when it runs.
    scriptZadic("touch \"$(dirname \"$0\")/../zadic ran\"");
    writeFile(tree / "usb_driver/old.inf", "from an earlier run");
    const struct {
        const char* what;
        fs::path path;
        fs::perms perms;
        int owner;
    } cases[] = {
        {"program folder writable by others", tree, fs::perms::all, 0},
        {"folder above it writable by group", root, kRootOnly | fs::perms::group_write, 0},
        {"zadic writable by others", tree / "zadic", fs::perms::owner_all | fs::perms::others_write,
         0},
        {"zadic of another user", tree / "zadic", fs::perms::owner_all, 65534},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::perms was = fs::status(c.path).permissions();
        fs::permissions(c.path, c.perms, fs::perm_options::replace);
        ASSERT_EQ(::chown(c.path.c_str(), c.owner, c.owner), 0);
        u_zadic::Installer installer(tree.string() + "/");
        std::string line;
        EXPECT_EQ(installer.install(line), u_zadic::stCallError);
        EXPECT_EQ(line, "11: Error calling installation");
        EXPECT_NE(installer.refusal().find("refused to run as root: "), std::string::npos)
            << installer.refusal();
        EXPECT_FALSE(fs::exists(root / "zadic ran"));
        if (c.path == tree || c.path == root) {
            EXPECT_EQ(readAll(tree / "usb_driver/old.inf"), "from an earlier run");
        }
        fs::permissions(c.path, was, fs::perm_options::replace);
        ASSERT_EQ(::chown(c.path.c_str(), 0, 0), 0);
    }
    // The whole program: refused before it writes anything beside itself.
    fs::permissions(tree, fs::perms::all, fs::perm_options::replace);
    const Outcome r = run(tree / "usbinst", "\n", root);
    EXPECT_EQ(r.exitCode, 11) << r.output;
    EXPECT_NE(r.output.find("refused to run as root: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("11: Error calling installation\n"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(tree / "usbinst.ini"));
    EXPECT_FALSE(fs::exists(root / "zadic ran"));
    // And zadic itself, started by hand.
    fs::remove(tree / "zadic");
    fs::copy_file(fs::path(MV_DIST_DIR) / "zadic", tree / "zadic");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl((tree / "zadic").c_str(), "zadic", "--vid", "0x0483", "--pid", "0x5740",
                static_cast<char*>(nullptr));
        ::_exit(98);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 4);
    EXPECT_TRUE(fs::is_empty(rules));
}

TEST_F(Usbinst, ZadicWritesNewFilesOnlyNeverThroughALink) {
    // zadic's temporary names carry its process id: links planted there before it starts.
    writeFile(root / "victim", "victim");
    fs::create_directories(tree / "usb_driver");
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        char c;
        ::close(go[1]);
        if (::read(go[0], &c, 1) != 1) ::_exit(97);
        ::execl((tree / "zadic").c_str(), "zadic", "--vid", "0x0483", "--pid", "0x5740",
                static_cast<char*>(nullptr));
        ::_exit(98);
    }
    ::close(go[0]);
    const std::string suffix = ".~" + std::to_string(pid);
    fs::create_symlink(root / "victim", tree / "usb_driver" / ("libusb_device.inf" + suffix));
    fs::create_symlink(root / "victim", rules / ("70-usb-0483-5740.rules" + suffix));
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    ::close(go[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readAll(root / "victim"), "victim");
    EXPECT_NE(
        readAll(tree / "usb_driver/libusb_device.inf").find("DeviceName = \"USB Doppler Board\""),
        std::string::npos);
    EXPECT_NE(readAll(rules / "70-usb-0483-5740.rules").find("ATTR{idVendor}==\"0483\""),
              std::string::npos);
    EXPECT_FALSE(
        fs::exists(fs::symlink_status(tree / "usb_driver" / ("libusb_device.inf" + suffix))));
}
