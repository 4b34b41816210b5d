// The secret store against a folder others can touch, and the provisioning program
// "tarnex_secret" run as an installer runs it: from a pipe, from nothing and from a terminal.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "test_util.h"
#include "u_secrets.h"

namespace fs = std::filesystem;

namespace {

// Drives the tarnex_secret executable as a child process whose configuration folder lies inside a
// temporary one, and judges it by exit status, by printed text and by what u_secrets reads back in
// this process. Two tests go through secret(), which feeds standard input from a file or
// /dev/null; the third opens a pseudo-terminal, since echo exists only there. The folder given to
// u_secrets is shared by the whole process, so a test that points it at its own store calls
// set_folder again before it ends.
struct Ran {
    int code = -1;
    std::string output;  // standard output and error
};

const std::string tool = std::string(MV_DIST_DIR) + "/tarnex_secret";

// Runs tarnex_secret with the store in config; input on standard input (nullptr: /dev/null).
Ran secret(const TempDir& dir, const std::vector<std::string>& args, const char* input) {
    const std::string in = dir.file("stdin"), out = dir.file("stdout");
    // Written before the fork, so the child finds the whole input and then end of file. An empty
    // string gives an empty file, which is a different case from nullptr.
    if (input) writeAll(in, input);
    const pid_t pid = ::fork();
    // The environment is changed in the child alone; u_secrets in the test process is pointed at
    // the store separately, with set_folder.
    if (pid == 0) {
        ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
        const int i = ::open(input ? in.c_str() : "/dev/null", O_RDONLY);
        // One descriptor serves both output streams, so they share a file offset and neither
        // overwrites the other. O_TRUNC drops the text of the previous run in the same folder.
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(i, 0);
        ::dup2(o, 1);
        ::dup2(o, 2);
        // execv wants pointers to non-const characters and a closing null pointer. The strings
        // belong to tool and args, which outlive the call.
        std::vector<char*> argv = {const_cast<char*>(tool.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(tool.c_str(), argv.data());
        ::_exit(98);
    }
    // Waiting for the child's end comes before readAll, or the output could be cut short. Code 98
    // means execv itself failed.
    int status = 0;
    ::waitpid(pid, &status, 0);
    // An exit code exists only after a normal exit; a tool killed by a signal gives -1, which no
    // test here expects.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readAll(out)};
}

// The appended line break ties the match to the end of a line. "tools_password  not set" does not
// match "tools_password  set", because the text after the two spaces differs.
bool listed(const Ran& r, const std::string& line) {
    return r.output.find(line + "\n") != std::string::npos;
}

}  // namespace

TEST(SecretTool, NoInputIsRefusedAndAnEmptyLineRemoves) {
    TempDir dir;
    ASSERT_EQ(secret(dir, {"set", "tools_password"}, "first\n").code, 0);
    EXPECT_TRUE(listed(secret(dir, {"list"}, nullptr), "tools_password  set"));
    // No input at all (nothing, an empty pipe): refused, the secret stays.
    for (const char* none : {static_cast<const char*>(nullptr), ""}) {
        const Ran r = secret(dir, {"set", "tools_password"}, none);
        EXPECT_EQ(r.code, 3) << r.output;
        EXPECT_NE(r.output.find("no value given on standard input"), std::string::npos) << r.output;
        EXPECT_TRUE(listed(secret(dir, {"list"}, nullptr), "tools_password  set"));
    }
    // A last line without its line break still counts; an explicitly empty line removes.
    EXPECT_EQ(secret(dir, {"set", "archive_password"}, "no break").code, 0);
    // The tool keeps its store in the folder tarnex below XDG_CONFIG_HOME, so this process must
    // name that folder to read the same secret.
    u_secrets::set_folder(dir.file("config/tarnex"));
    EXPECT_EQ(u_secrets::get(u_secrets::archive_password).value_or(""), "no break");
    u_secrets::set_folder("");
    // One line break is a line with nothing in it and counts as a value given, unlike the inputs
    // without any line above.
    EXPECT_EQ(secret(dir, {"set", "tools_password"}, "\n").code, 0);
    const Ran after = secret(dir, {"list"}, nullptr);
    EXPECT_EQ(after.code, 0);
    EXPECT_TRUE(listed(after, "tools_password  not set")) << after.output;
}

TEST(SecretTool, ARefusedStoreFailsTheListing) {
    TempDir dir;
    ASSERT_EQ(secret(dir, {"set", "local_password"}, "pw\n").code, 0);
    const std::string store = dir.file("config/tarnex/secrets");
    // Readable by others; a link in the store's place to an owner-only file.
    ::chmod(store.c_str(), 0644);
    Ran r = secret(dir, {"list"}, nullptr);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.output.find("The secret store is refused"), std::string::npos) << r.output;
    ::chmod(store.c_str(), 0600);
    // The mode is back at 0600 and rename keeps it, so the link is the only reason left for a
    // refusal.
    fs::rename(store, dir.file("real"));
    fs::create_symlink(dir.file("real"), store);
    r = secret(dir, {"list"}, nullptr);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.output.find("The secret store is refused"), std::string::npos) << r.output;
    // Writing must be refused as well; the next check shows that nothing went through the link
    // into the real file.
    EXPECT_EQ(secret(dir, {"set", "local_password"}, "other\n").code, 1);
    EXPECT_EQ(readAll(dir.file("real")).find("other"), std::string::npos);
    // A process that has read the store writes no core dump.
    u_secrets::set_folder(dir.file("config/tarnex"));
    EXPECT_EQ(u_secrets::status(), u_secrets::Status::unsafe);
    EXPECT_EQ(::prctl(PR_GET_DUMPABLE), 0);
    u_secrets::set_folder("");
}

TEST(SecretTool, AValueTypedOnATerminalIsNotEchoed) {
    TempDir dir;
    // Keeps the raw wait status, unlike Ran, because the test must tell an exit from death by a
    // signal.
    struct Session {
        int status = -1;
        std::string shown;  // everything the terminal showed
        bool echo = false;  // the terminal echoes again afterwards
    };
    // tarnex_secret on a terminal of its own; keys are typed once it asks.
    auto session = [&](const std::string& keys) {
        Session r;
        // O_NOCTTY keeps this terminal from becoming the controlling terminal of the test process.
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(master, 0);
        ::grantpt(master);
        ::unlockpt(master);
        const std::string slave = ::ptsname(master);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setsid();
            // After setsid the child has no controlling terminal, and opening this one without
            // O_NOCTTY makes it so. Only then does a typed Ctrl+C reach the tool as SIGINT.
            const int s = ::open(slave.c_str(), O_RDWR);
            ::dup2(s, 0);
            ::dup2(s, 1);
            ::dup2(s, 2);
            ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
            ::execl(tool.c_str(), tool.c_str(), "set", "local_password",
                    static_cast<char*>(nullptr));
            ::_exit(98);
        }
        auto readFor = [&](const std::string& until, int seconds) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
            while (r.shown.find(until) == std::string::npos &&
                   std::chrono::steady_clock::now() < end) {
                // Polling in steps of 200 ms lets the loop look at its deadline even when the
                // terminal stays silent.
                pollfd p{master, POLLIN, 0};
                if (::poll(&p, 1, 200) <= 0) continue;
                char buf[256];
                const ssize_t n = ::read(master, buf, sizeof buf);
                if (n <= 0) break;
                r.shown.append(buf, static_cast<size_t>(n));
            }
        };
        // Keys sent before the prompt could be echoed by a terminal the tool has not yet switched.
        readFor("Value of local_password: ", 60);
        EXPECT_NE(r.shown.find("Value of local_password: "), std::string::npos) << r.shown;
        EXPECT_EQ(::write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // readFor looks for a character that is not expected, so it drains the output for up to a
        // second between two looks at the child.
        while (::waitpid(pid, &r.status, WNOHANG) == 0 && std::chrono::steady_clock::now() < end)
            readFor("\x01", 1);
        // The initial -1 counts as neither exited nor signalled, so this branch means the time ran
        // out. The status stays -1 and the caller's checks fail.
        if (!WIFEXITED(r.status) && !WIFSIGNALED(r.status)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        // The echo flag is read while the master is still open, since the terminal goes away with
        // it.
        termios t{};
        r.echo = ::tcgetattr(master, &t) == 0 && (t.c_lflag & ECHO);
        ::close(master);
        return r;
    };
    const Session typed = session("typed on the keys\n");
    ASSERT_TRUE(WIFEXITED(typed.status));
    EXPECT_EQ(WEXITSTATUS(typed.status), 0) << typed.shown;
    EXPECT_EQ(typed.shown.find("typed on the keys"), std::string::npos) << typed.shown;
    EXPECT_TRUE(typed.echo);
    u_secrets::set_folder(dir.file("config/tarnex"));
    EXPECT_EQ(u_secrets::get(u_secrets::local_password).value_or(""), "typed on the keys");
    // Interrupted half way: the terminal echoes again, the secret stays.
    const Session broken = session("half\x03");
    EXPECT_TRUE(WIFSIGNALED(broken.status) && WTERMSIG(broken.status) == SIGINT) << broken.status;
    EXPECT_TRUE(broken.echo);
    EXPECT_EQ(u_secrets::get(u_secrets::local_password).value_or(""), "typed on the keys");
    u_secrets::set_folder("");
}
