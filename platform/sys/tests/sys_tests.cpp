/*
 * Runs the sys layer against the real operating system, from clocks, locks and files to processes,
 * loaded libraries, text and numbers. The tests that touch the disc work in a temporary folder of
 * their own and steer the library there by environment variables, the lock folder setting or a
 * path argument. Those settings and the umask belong to the whole process, so guard objects, the
 * fixture's teardown or a closing call put them back for the tests that follow. Checks that need a
 * second process fork one, and checks that need a second user run as root or take another way.
 */
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <thread>

#include "checked.h"
#include "dynlib.h"
#include "export_guard.h"
#include "filemask.h"
#include "sys.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Fixes the name prefix, so that a test or a fixture member can be declared without arguments.
struct TempDir : mvtest::TempDir {
    TempDir() : mvtest::TempDir("sys_test") {}
};

// A file that cannot be opened reads as an empty string, so a missing file shows up in the
// caller's comparison and not here.
std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The process id keeps apart test runs going on at the same time, the clock keeps apart calls
// within one run.
std::string uniqueName(const char* base) {
    return std::string(base) + "-" + std::to_string(getpid()) + "-" +
           std::to_string(sys::monotonicMicros());
}

}  // namespace

TEST(SysTime, LocalTimeIsPlausibleAndMonotonicClockAdvances) {
    const auto t = sys::localNow();
    EXPECT_GE(t.year, 2024);
    EXPECT_TRUE(t.month >= 1 && t.month <= 12);
    EXPECT_TRUE(t.day >= 1 && t.day <= 31);
    EXPECT_TRUE(t.millisecond >= 0 && t.millisecond <= 999);
    EXPECT_TRUE(t.dayOfWeek >= 0 && t.dayOfWeek <= 6);

    const auto a = sys::monotonicMicros();
    sys::sleepMs(20);
    const auto b = sys::monotonicMicros();
    // The lower bound leaves 1 ms of slack under the 20 ms asked for; the upper one, 2 s, is wide
    // so that a loaded machine does not fail the test.
    EXPECT_GE(b - a, 19000);
    EXPECT_LT(b - a, 2000000);
    sys::sleepMs(0);
    sys::sleepMs(-5);  // no wait, no crash
}

// Lock files of these tests live in the test's own folder.
class SysInstanceLock : public ::testing::Test {
  protected:
    // The lock folder is one setting for the whole process. It must be cleared again with an empty
    // path, or later tests would go on using this test's folder. TearDown runs before dir is
    // destroyed, so the setting does not outlast the folder.
    void SetUp() override { sys::InstanceLock::setFolder(dir.path()); }
    void TearDown() override { sys::InstanceLock::setFolder({}); }
    TempDir dir;
};

TEST_F(SysInstanceLock, SecondHolderRefusedUntilReleased) {
    const auto name = uniqueName("lock");
    EXPECT_EQ(sys::InstanceLock::lockPath(name).parent_path(), dir.path());
    // Both holders are in one process on purpose: a lock owned by the process as a whole, such as
    // an fcntl record lock, would let b in as well.
    sys::InstanceLock a, b;
    ASSERT_TRUE(a.acquire(name));
    EXPECT_FALSE(b.acquire(name));
    a.release();
    EXPECT_TRUE(b.acquire(name));
}

TEST_F(SysInstanceLock, OtherProcessIsRefusedAndCrashedHolderDoesNotBlock) {
    const auto name = uniqueName("crash");
    // The two pipes put the steps in order: the child reports on toParent that it holds the lock,
    // and stays alive until a byte comes on toChild. So the parent's first try meets a live holder
    // and its second a dead one.
    int toChild[2], toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child makes no test assertions, as their results would be lost with its copy of the
        // process; it sends one byte instead.
        sys::InstanceLock l;
        const char ok = l.acquire(name) ? '1' : '0';
        (void)!write(toParent[1], &ok, 1);
        // Blocks with the lock still held until the parent has been refused.
        char c;
        (void)!read(toChild[0], &c, 1);
        // _exit runs no destructors, so l never releases its lock; only the kernel's clean-up of
        // the dead process can free it.
        _exit(3);  // crash without releasing
    }
    char ok = 0;
    ASSERT_EQ(read(toParent[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');
    sys::InstanceLock mine;
    EXPECT_FALSE(mine.acquire(name));
    (void)!write(toChild[1], "x", 1);
    int status = 0;
    // Waiting comes before the second try, because the lock is sure to be free only once the child
    // has ended.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(mine.acquire(name));
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]}) close(fd);
}

TEST_F(SysInstanceLock, NamesCannotEscapeTheLockFolder) {
    const auto p = sys::InstanceLock::lockPath("../../etc/passwd");
    EXPECT_EQ(p.filename().string().find('/'), std::string::npos);
    // Compared with the folder of a harmless name: a ".." that survived in the path would make the
    // two parents differ.
    EXPECT_EQ(p.parent_path(), sys::InstanceLock::lockPath("x").parent_path());
}

// Environment variables set (or, with nullptr, removed) for the life of the object.
class ScopedEnv {
  public:
    // Each old value is copied before the change, since setenv may invalidate the pointer from
    // getenv. An empty optional means the variable was not set, which is not the same as set to an
    // empty string.
    ScopedEnv(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (const auto& [name, value] : values) {
            const char* was = std::getenv(name);
            kept_.push_back({name, was ? std::optional<std::string>(was) : std::nullopt});
            if (value)
                ::setenv(name, value, 1);
            else
                ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        // Goes backwards, so that a name given twice ends with the value saved first, the one from
        // before the object.
        for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }
    // A copy would restore the same variables a second time, perhaps over a later change.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> kept_;
};

// The account's own home, as the lock takes it when $HOME is no folder of the user's.
fs::path accountHome() {
    passwd pw{};
    passwd* result = nullptr;
    // Holds the strings pw points to, pw_dir among them. The return value is a path with its own
    // copy, so it stays good after the buffer is gone.
    char buf[4096];
    struct stat st {};
    // getpwuid_r also returns 0 when there is no entry for the user and then leaves result null,
    // so both are tested before pw_dir is read. The folder must exist and belong to the effective
    // user.
    if (getpwuid_r(::geteuid(), &pw, buf, sizeof buf, &result) == 0 && result && result->pw_dir &&
        ::stat(result->pw_dir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid())
        return result->pw_dir;
    // An empty path stands for "no usable home"; the test below then expects no lock path from the
    // account.
    return {};
}

// The lock's folder in the home: one that another user made, or that others can write, is
// refused, and so is a link at the lock's name.
TEST(SysInstanceLockFolder, ForeignOrOpenFolderAndLinkAreRefused) {
    TempDir dir;
    // Without a runtime folder the home is the one place left, so each refusal below comes from
    // the folder under test.
    const ScopedEnv env{{"XDG_RUNTIME_DIR", nullptr}, {"HOME", dir.path().c_str()}};
    const auto name = uniqueName("foreign");
    const fs::path folder = dir.path() / ".cache/morva";
    ASSERT_EQ(sys::InstanceLock::lockPaths(name), std::vector<fs::path>{folder / (name + ".lock")});
    // The folder has to exist before the first acquire, because the link is planted in it.
    ASSERT_TRUE(sys::makePrivateFolders(folder));
    const fs::path target = dir.path() / "planted";
    {
        SCOPED_TRACE("a link at the lock's name");
        // The link points to a file that does not exist. An open that followed it would create
        // that file, which the check on target below would show.
        fs::create_symlink(target, sys::InstanceLock::lockPath(name));
        sys::InstanceLock l;
        EXPECT_FALSE(l.acquire(name));
        EXPECT_EQ(l.error(), ELOOP);
        EXPECT_EQ(l.failedPath(), sys::InstanceLock::lockPath(name));
        EXPECT_FALSE(fs::exists(target));
        // Removed so that the next block can take a lock of the same name.
        fs::remove(sys::InstanceLock::lockPath(name));
    }
    {
        SCOPED_TRACE("a folder others can write");
        ::chmod(folder.c_str(), 0777);
        // The user owns this folder and could write in it, so EPERM here comes from the mode 0777
        // and not from the file system. With 0700 the same object succeeds and its error goes back
        // to 0.
        sys::InstanceLock l;
        EXPECT_FALSE(l.acquire(name));
        EXPECT_EQ(l.error(), EPERM);
        ::chmod(folder.c_str(), 0700);
        EXPECT_TRUE(l.acquire(name));
        EXPECT_EQ(l.error(), 0);
        l.release();
        // Held by another: refused with no error of its own.
        sys::InstanceLock a, b;
        ASSERT_TRUE(a.acquire(name));
        EXPECT_FALSE(b.acquire(name));
        EXPECT_EQ(b.error(), 0);
    }
    // Giving a folder to another user takes root, so the rest is left out for ordinary users.
    if (::geteuid() != 0) {
        std::cout << "[  SKIPPED ] a folder of another user: needs root to make one\n";
        return;
    }
    SCOPED_TRACE("a folder of another user, with a lock and a link of theirs");
    // With the mode set to 0755 below, nobody but the owner can write there, so the refusal can
    // rest on the ownership alone.
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    ::chmod(folder.c_str(), 0755);
    sys::InstanceLock l;
    EXPECT_FALSE(l.acquire(name));
    EXPECT_EQ(l.error(), EPERM);
}

// Where the lock lies: the runtime folder and the home's cache, each only when it is a folder of
// the user's ($HOME, else the account's home), never the temporary folder, whatever another user
// left there.
TEST(SysInstanceLockFolder, RuntimeAndHomeNeverTheTemporaryFolder) {
    TempDir dir;
    const fs::path runtime = dir.path() / "runtime", home = dir.path() / "home",
                   tmp = dir.path() / "tmp", file = dir.path() / "file",
                   missing = dir.path() / "missing";
    for (const fs::path& d : {runtime, home, tmp}) fs::create_directory(d);
    ASSERT_TRUE(sys::writeFile(file, "x"));
    const bool root = ::geteuid() == 0;
    // A likely fallback folder under TMPDIR, made in advance. It must still be empty at the end,
    // which shows that no lock file was put there.
    fs::create_directory(tmp / ("morva-" + std::to_string(::geteuid())));
    const fs::path foreign = dir.path() / "foreign";
    fs::create_directory(foreign);
    if (root) {
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    }
    // The account's home depends on the machine, so the expected list is worked out here: one
    // path, or none if the home cannot be used.
    const fs::path account = accountHome();
    const std::vector<fs::path> inAccount =
        account.empty() ? std::vector<fs::path>{}
                        : std::vector<fs::path>{account / ".cache/morva/tarnex.lock"};
    const fs::path inHome = home / ".cache/morva/tarnex.lock", inRuntime = runtime / "tarnex.lock";
    // The order counts, as the lists are compared as vectors: the runtime folder comes first, then
    // the home.
    std::vector<fs::path> withAccount = {inRuntime};
    withAccount.insert(withAccount.end(), inAccount.begin(), inAccount.end());
    // A null field removes the variable, an empty one sets it to nothing. A runtime folder that is
    // unset, empty, missing or relative just drops out. A home that is unset, missing or a plain
    // file is replaced by the account's home.
    struct Case {
        const char *runtime, *home;
        std::vector<fs::path> paths;
    } cases[] = {
        {runtime.c_str(), home.c_str(), {inRuntime, inHome}},
        {nullptr, home.c_str(), {inHome}},
        {"", home.c_str(), {inHome}},
        {missing.c_str(), home.c_str(), {inHome}},
        {"relative", home.c_str(), {inHome}},
        {runtime.c_str(), nullptr, withAccount},
        {nullptr, nullptr, inAccount},
        {nullptr, file.c_str(), inAccount},
        {nullptr, missing.c_str(), inAccount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.runtime ? c.runtime : "(none)") + " " +
                     (c.home ? c.home : "(none)"));
        const ScopedEnv env{
            {"XDG_RUNTIME_DIR", c.runtime}, {"HOME", c.home}, {"TMPDIR", tmp.c_str()}};
        EXPECT_EQ(sys::InstanceLock::lockPaths("tarnex"), c.paths);
    }
    if (root) {
        SCOPED_TRACE("a runtime folder and a home of another user");
        // Both variables name a folder that exists but belongs to another user, so only the
        // account's home may be left.
        const ScopedEnv env{{"XDG_RUNTIME_DIR", foreign.c_str()},
                            {"HOME", foreign.c_str()},
                            {"TMPDIR", tmp.c_str()}};
        EXPECT_EQ(sys::InstanceLock::lockPaths("tarnex"), inAccount);
    }
    // The home's cache is made the user's own when it is missing, and the lock is taken there;
    // a login with a runtime folder and one without meet there.
    const auto name = uniqueName("home");
    // Declared outside the blocks because the locks must stay held after the environment of each
    // block has been put back.
    sys::InstanceLock withRuntime, without;
    {
        const ScopedEnv env{{"XDG_RUNTIME_DIR", runtime.c_str()}, {"HOME", home.c_str()}};
        ASSERT_TRUE(withRuntime.acquire(name)) << std::strerror(withRuntime.error());
    }
    // One acquire has made a lock file in both places.
    EXPECT_TRUE(fs::is_regular_file(home / ".cache/morva" / (name + ".lock")));
    EXPECT_TRUE(fs::is_regular_file(runtime / (name + ".lock")));
    for (const fs::path& d : {home / ".cache", home / ".cache/morva"})
        EXPECT_EQ(fs::status(d).permissions() & fs::perms::all, fs::perms::owner_all) << d;
    {
        const ScopedEnv env{{"XDG_RUNTIME_DIR", nullptr}, {"HOME", home.c_str()}};
        // This login sees only the home, where withRuntime holds the lock. Error 0 tells a lock
        // held by another from a folder that cannot be used.
        EXPECT_FALSE(without.acquire(name));
        EXPECT_EQ(without.error(), 0);
        // Must free the home's lock as well as the runtime's, or the next acquire fails.
        withRuntime.release();
        ASSERT_TRUE(without.acquire(name));
    }
    {
        const ScopedEnv env{{"XDG_RUNTIME_DIR", runtime.c_str()}, {"HOME", home.c_str()}};
        // Finds the runtime's lock free but the home's held by without, so the attempt as a whole
        // has to fail.
        sys::InstanceLock again;
        EXPECT_FALSE(again.acquire(name));
        EXPECT_EQ(again.error(), 0);
        EXPECT_FALSE(again.held());
    }
    // The runtime's lock, taken before the home's was found held, was not kept.
    {
        // The override limits the lock to the runtime folder, so this acquire succeeds only if the
        // failed attempt above let go of the lock file there.
        sys::InstanceLock::setFolder(runtime);
        sys::InstanceLock runtimeOnly;
        EXPECT_TRUE(runtimeOnly.acquire(name));
        // Clears the process-wide override for the tests that follow.
        sys::InstanceLock::setFolder({});
    }
    EXPECT_TRUE(fs::is_empty(tmp / ("morva-" + std::to_string(::geteuid()))));
    if (!root) std::cout << "[  SKIPPED ] a folder of another user: needs root to make one\n";
}

// A home's cache that cannot be written is told as such, not as the missing folder it leaves.
TEST(SysInstanceLockFolder, UnwritableCacheNamesItsReason) {
    TempDir dir;
    const fs::path home = dir.path() / "home";
    fs::create_directories(home / ".cache");
    const auto name = uniqueName("cache");
    // Gives 0 if the lock was taken, else the errno value. The lock object ends with the call, so
    // nothing stays held between attempts.
    const auto attempt = [&] {
        const ScopedEnv env{{"XDG_RUNTIME_DIR", nullptr}, {"HOME", home.c_str()}};
        sys::InstanceLock l;
        const bool taken = l.acquire(name);
        return taken ? 0 : l.error();
    };
    ::chmod((home / ".cache").c_str(), 0500);
    if (::geteuid() != 0) {
        EXPECT_EQ(attempt(), EACCES);
    } else {
        // Root writes anywhere: the home is another user's, who tries.
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        // The mode 0755 on the outer folder lets the other user pass through to the home, so that
        // EACCES can come only from the cache folder with its mode 0500.
        ASSERT_EQ(::chown(home.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown((home / ".cache").c_str(), 65534, 65534), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The group is changed first: once the user id is given up, the process no longer has
            // the right to change its group. Exit code 200 marks a failed switch, so it is not
            // taken for EACCES.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(200);
            // The errno value travels to the parent as the exit code; EACCES is small enough for
            // the eight bits an exit code has. _exit also keeps the child from running on into the
            // other tests.
            _exit(attempt());
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // WEXITSTATUS means something only after a normal exit, so a child killed by a signal
        // stops the test here.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), EACCES) << std::strerror(WEXITSTATUS(status));
    }
    ::chmod((home / ".cache").c_str(), 0700);
}

// The temporary folder never throws: a TMPDIR that names no folder is /tmp.
TEST(SysTempFolder, TmpdirOnlyWhenItIsAFolder) {
    TempDir dir;
    const fs::path file = dir.path() / "file";
    ASSERT_TRUE(sys::writeFile(file, "x"));
    // Kept in a named string because the table below stores only its c_str() pointer.
    const std::string missing = (dir.path() / "missing").string();
    struct Case {
        const char* tmpdir;
        fs::path folder;
    } cases[] = {{dir.path().c_str(), dir.path()},
                 {missing.c_str(), "/tmp"},
                 {file.c_str(), "/tmp"},
                 {"", "/tmp"},
                 {nullptr, "/tmp"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tmpdir ? c.tmpdir : "(none)");
        const ScopedEnv env{{"TMPDIR", c.tmpdir}};
        EXPECT_EQ(sys::tempFolder(), c.folder);
    }
}

// What the program writes: never through a link, a FIFO or a device, new files owner-only
// whatever the umask, and a file found wider narrowed.
TEST(SysFiles, WritesGoToPlainFilesOnlyAndAreOwnerOnly) {
    TempDir dir;
    // With 022 a file created as 0666 would end up as 0644, so the 0600 seen below cannot be the
    // work of a strict umask. The call also returns the old mask.
    const mode_t umaskBefore = ::umask(022);
    // A destructor puts the mask back even when an ASSERT leaves the test early.
    struct Restore {
        mode_t m;
        ~Restore() { ::umask(m); }
    } restore{umaskBefore};
    const fs::path fifo = dir.path() / "fifo", link = dir.path() / "link",
                   device = dir.path() / "null", target = dir.path() / "target";
    // Nobody reads this FIFO, so a plain blocking open for writing would wait for a reader; the
    // time limit below is there for that.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(target, link);
    fs::create_symlink("/dev/null", device);
    // The link to /dev/null fails as a link with ELOOP, while /dev/null itself is reached and
    // fails by its type with EINVAL.
    const struct {
        fs::path file;
        int error;
    } refused[] = {{fifo, EINVAL}, {link, ELOOP}, {device, ELOOP}, {"/dev/null", EINVAL}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.file.string());
        // Truncating, appending and read-write opens are all tried. On Linux a FIFO opens at once
        // with O_RDWR, so there the refusal must come from a look at the file type and not from a
        // missing reader.
        for (const int flags :
             {O_WRONLY | O_CREAT | O_TRUNC, O_WRONLY | O_CREAT | O_APPEND, O_RDWR | O_CREAT}) {
            const auto t0 = sys::monotonicSeconds();
            // Cleared so that a value left from an earlier call cannot pass for the expected one.
            errno = 0;
            EXPECT_EQ(sys::openWrite(c.file, flags), -1);
            EXPECT_EQ(errno, c.error);
            EXPECT_LT(sys::monotonicSeconds() - t0, 5.0);
        }
        EXPECT_FALSE(sys::writeFile(c.file, "x"));
    }
    EXPECT_FALSE(fs::exists(target));
    // A FIFO with a reader is refused too, and the reader gets nothing.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    // With a reader present, even a non-blocking open for writing would succeed, so the refusal
    // below must come from the file type.
    ASSERT_GE(reader, 0);
    EXPECT_EQ(sys::openWrite(fifo, O_WRONLY | O_APPEND), -1);
    char c = 0;
    // The read gives 0 when no writer has the FIFO open and -1 when one has it open but sent
    // nothing; both mean that no byte arrived.
    EXPECT_LE(::read(reader, &c, 1), 0);
    ::close(reader);

    const fs::path plain = dir.path() / "plain.txt";
    ASSERT_TRUE(sys::writeFile(plain, "one"));
    ASSERT_TRUE(sys::writeFile(plain, "two", true));
    EXPECT_EQ(readAll(plain), "onetwo");
    EXPECT_EQ(fs::status(plain).permissions(), fs::perms(0600));
    ::chmod(plain.c_str(), 0644);
    // The file was widened to 0644 just before. Writing without the append argument replaces the
    // text and also brings the mode back to 0600.
    ASSERT_TRUE(sys::writeFile(plain, "three"));
    EXPECT_EQ(readAll(plain), "three");
    EXPECT_EQ(fs::status(plain).permissions(), fs::perms(0600));

    // Copies: never onto a FIFO or through a link, owner bits of the source only.
    const fs::path program = dir.path() / "program";
    ASSERT_TRUE(sys::writeFile(program, "#!/bin/sh\n"));
    ::chmod(program.c_str(), 0755);
    ASSERT_TRUE(sys::copyFile(program, dir.path() / "copy"));
    EXPECT_EQ(readAll(dir.path() / "copy"), "#!/bin/sh\n");
    // The source has 0755; only its owner bits are kept, which gives 0700, so the copy can still
    // be run.
    EXPECT_EQ(fs::status(dir.path() / "copy").permissions(), fs::perms(0700));
    // With false as the last argument an existing target is left alone and errno says EEXIST.
    EXPECT_FALSE(sys::copyFile(program, dir.path() / "copy", false));
    EXPECT_EQ(errno, EEXIST);
    for (const fs::path& to : {fifo, link}) EXPECT_FALSE(sys::copyFile(program, to)) << to;
    // A FIFO is refused as the source too; reading from it could wait without end for a writer.
    EXPECT_FALSE(sys::copyFile(fifo, dir.path() / "from_fifo"));
    EXPECT_FALSE(fs::exists(target));
    std::FILE* f = sys::openStream(dir.path() / "stream.txt", true);
    ASSERT_NE(f, nullptr);
    std::fputs("line\n", f);
    std::fclose(f);
    EXPECT_EQ(fs::status(dir.path() / "stream.txt").permissions(), fs::perms(0600));
    EXPECT_EQ(sys::openStream(fifo, true), nullptr);
    EXPECT_TRUE(sys::claimFile(dir.path() / "claimed"));
    EXPECT_EQ(fs::status(dir.path() / "claimed").permissions(), fs::perms(0600));
    // The link points to nothing, as target was never made, so a test that followed links would
    // take the name for free.
    EXPECT_FALSE(sys::claimFile(link));

    const fs::path deep = dir.path() / "a" / "b" / "c";
    ASSERT_TRUE(sys::makePrivateFolders(deep));
    // The folders in between are checked as well as the last one: under the umask 022 a plain
    // mkdir with 0777 would leave 0755.
    for (const fs::path& f : {dir.path() / "a", dir.path() / "a" / "b", deep})
        EXPECT_EQ(fs::status(f).permissions(), fs::perms(0700)) << f;
    ::chmod(deep.c_str(), 0755);
    // A change is reported with the old mode in the text, and an empty string means there was
    // nothing to narrow, as the second call shows.
    EXPECT_NE(sys::narrowFolder(deep).find("narrowed from mode 0755"), std::string::npos);
    EXPECT_EQ(fs::status(deep).permissions(), fs::perms(0700));
    EXPECT_EQ(sys::narrowFolder(deep), "");
}

TEST(SysPaths, ProgramAndModuleFolders) {
    EXPECT_EQ(sys::programPath().filename(), "sys_tests");
    // The address of a function selects the module it lies in; here that module's folder has to be
    // the running program's.
    EXPECT_EQ(sys::moduleDir(reinterpret_cast<const void*>(&sys::localNow)), sys::programDir());
}

TEST(SysProcess, ArgumentsArePassedVerbatimAndExitCodeReturned) {
    TempDir dir;
    const auto out = dir.path() / "args.txt";
    // Writes each argument on a line of its own, so an argument that was split or joined on the
    // way would change the lines. The exit code 7 cannot be mistaken for plain success or a common
    // failure.
    const std::string script = "printf '%s\\n' \"$@\" > \"" + out.string() + "\"; exit 7";
    // The "sh" after the script becomes $0, so "$@" starts at "a b". The command substitution and
    // the semicolon must arrive as plain text, which they do only if no further shell reads the
    // arguments.
    auto r = sys::runProgram("sh", {"-c", script, "sh", "a b", "$(rm -rf /)", "x;y"}, true);
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 7);
    EXPECT_EQ(readAll(out), "a b\n$(rm -rf /)\nx;y\n");

    auto missing = sys::runProgram("no-such-program-here", {}, true);
    EXPECT_FALSE(missing.started);
    EXPECT_NE(missing.error, 0);

    // Without waiting, the child is left for the caller to collect. That waitpid returns its pid
    // shows that it had not been collected before.
    auto noWait = sys::runProgram("true", {}, false);
    ASSERT_TRUE(noWait.started);
    int status = 0;
    EXPECT_EQ(waitpid(noWait.pid, &status, 0), noWait.pid);
}

TEST(SysMachine, DiscSpaceAndUser) {
    TempDir dir;
    auto freeB = sys::freeDiskBytes(dir.path());
    auto total = sys::totalDiskBytes(dir.path());
    // Both values are optional and are dereferenced below, so the test stops here if one is
    // missing.
    ASSERT_TRUE(freeB && total);
    EXPECT_LE(*freeB, *total);
    EXPECT_FALSE(sys::freeDiskBytes(dir.path() / "missing").has_value());
    EXPECT_FALSE(sys::userName().empty());
}

TEST(SysVersion, RecordOfOwnModuleAndOfALibrary) {
    auto own = sys::ownVersion(reinterpret_cast<const void*>(&sys::localNow));
    // the test program carries no record; a library built with one does
    EXPECT_FALSE(own.has_value());
    auto lib = sys::readModuleVersion(fs::path(MV_SYS_TESTLIB));
    ASSERT_TRUE(lib.has_value());
    EXPECT_EQ(lib->product, "Test product");
    EXPECT_EQ(lib->description, "Test library");
    EXPECT_EQ(lib->moduleName, "sys_testlib");
    // The date changes from build to build, so only its length is checked, and text() is compared
    // with the numbers of the same record. A new version number therefore needs no change here.
    EXPECT_EQ(lib->buildDate.size(), 10u);
    EXPECT_EQ(lib->text(), std::to_string(lib->major) + "." + std::to_string(lib->minor) + "." +
                               std::to_string(lib->release) + "." + std::to_string(lib->build));
    EXPECT_FALSE(sys::readModuleVersion("/no/such/file").has_value());
}

TEST(SysVersion, AFileChangedOnDiscIsReadAgain) {
    TempDir dir;
    const auto copy = dir.path() / "lib.so";
    std::filesystem::copy_file(fs::path(MV_SYS_TESTLIB), copy);
    bool found = false;
    ASSERT_TRUE(sys::readModuleVersion(copy, &found).has_value());
    EXPECT_TRUE(found);
    // Reading the unchanged file twice gives a result kept from the first read the chance to be
    // used, which the next steps then make out of date.
    ASSERT_TRUE(sys::readModuleVersion(copy).has_value());  // the same file again
    {
        // Truncating rewrites the same file under the same path, so neither its name nor its inode
        // shows that the content has changed.
        std::ofstream out(copy, std::ios::binary | std::ios::trunc);
        out << "no record here";
    }
    EXPECT_FALSE(sys::readModuleVersion(copy, &found).has_value());
    // The flag was true from the first read, so it must be actively set back and not just left
    // alone.
    EXPECT_FALSE(found);
    std::filesystem::remove(copy);
    EXPECT_FALSE(sys::readModuleVersion(copy).has_value());
}

// The test library beside the running program, where the binding looks for it (a program run
// from a folder of its own finds it there too).
static fs::path testLibBesideProgram() {
    const fs::path beside = sys::programDir() / "libsys_testlib.so";
    // Errors go into ec and do not throw; a library that could not be placed shows up when the
    // caller tries to open it.
    std::error_code ec;
    if (!fs::exists(beside, ec)) {
        // A hard link needs no second copy but cannot cross file systems, so a real copy is the
        // second choice. copy_file does not overwrite, so a file another process put there in the
        // meantime stays.
        fs::create_hard_link(MV_SYS_TESTLIB, beside, ec);
        if (ec) fs::copy_file(MV_SYS_TESTLIB, beside, ec);
    }
    return beside;
}

TEST(SysDynLib, BindsPresentNamesAndLeavesMissingOnesEmpty) {
    testLibBesideProgram();
    sys::DynLib lib;
    ASSERT_TRUE(lib.openBeside(reinterpret_cast<const void*>(&sys::localNow), "libsys_testlib.so"))
        << lib.lastError();
    int (*add)(int, int) = nullptr;
    // Starts as a non-null value that must not be called, so the nullptr below proves that a
    // failed bind clears the pointer.
    int (*missing)(int, int) = reinterpret_cast<int (*)(int, int)>(1);
    EXPECT_TRUE(lib.bind(add, "tl_add"));
    EXPECT_FALSE(lib.bind(missing, "tl_not_there"));
    EXPECT_EQ(missing, nullptr);
    // With a bound pointer the arguments go through and 2 + 3 gives 5; with an empty one the
    // second argument, -1, is the result.
    EXPECT_EQ(sys::callOr(add, -1, 2, 3), 5);
    EXPECT_EQ(sys::callOr(missing, -1, 2, 3), -1);

    sys::DynLib none;
    EXPECT_FALSE(none.openBeside(reinterpret_cast<const void*>(&sys::localNow), "libnothing.so"));
    int (*answer)() = nullptr;
    // Binding on an object whose library never opened fails quietly and leaves the pointer empty,
    // so callOr gives its fallback 0.
    EXPECT_FALSE(none.bind(answer, "tl_answer"));
    EXPECT_EQ(sys::callOr(answer, 0), 0);
    EXPECT_FALSE(none.openBeside(nullptr, "../libsys_testlib.so"));
}

// A binding library's targets outlive the binder that opened them (and the library that
// made it): the bound pointers stay callable, a missing file is tried once.
TEST(SysDynLib, BoundTargetsStayLoadedWhenTheirBinderIsGone) {
    const fs::path path = testLibBesideProgram();
    int (*add)(int, int) = nullptr;
    int (*answer)() = nullptr;
    {
        // This block ends the binder's life before the pointers are used.
        sys::BindTargets targets(reinterpret_cast<const void*>(&sys::localNow));
        EXPECT_TRUE(targets.bind(add, "libsys_testlib.so", "tl_add"));
        EXPECT_TRUE(targets.bind(answer, "libsys_testlib.so", "tl_answer"));
        // The same missing library is asked for twice, so the answer must be null on the repeat
        // too.
        EXPECT_EQ(targets.symbol("libnothing.so", "tl_add"), nullptr);
        EXPECT_EQ(targets.symbol("libnothing.so", "tl_answer"), nullptr);
    }
    // RTLD_NOLOAD loads nothing and gives a handle only if the library is already in memory, so a
    // non-null result shows that it stayed. The handle counts as one more reference, which dlclose
    // gives back.
    void* still = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(still, nullptr);
    if (still) dlclose(still);
    ASSERT_NE(add, nullptr);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(add(2, 3), 5);
    EXPECT_EQ(answer(), 42);
}

TEST(SysExportGuard, ExceptionsBecomeTheFailureCode) {
    std::string logged;
    auto log = [&](const char* fn, const char* what) { logged = std::string(fn) + ":" + what; };
    // Without an exception the function's own result, 3, passes through and not the failure code.
    EXPECT_EQ(sys::guardExport(
                  -5, "F", [] { return 3; }, log),
              3);
    // The return type is written out because a lambda that only throws would otherwise return
    // void.
    EXPECT_EQ(sys::guardExport(
                  -5, "F", []() -> int { throw std::runtime_error("boom"); }, log),
              -5);
    EXPECT_EQ(logged, "F:boom");
    // An int is no std::exception and has no what(), so this takes the path for unknown types and
    // logs a fixed text.
    EXPECT_EQ(sys::guardExport(
                  -6, "G", []() -> int { throw 1; }, log),
              -6);
    EXPECT_EQ(logged, "G:unknown exception");
}

TEST(SysText, Windows1252RoundTrip) {
    // The byte FC is U+00FC and becomes the two bytes C3 BC. From 80 to 9F the code page differs
    // from Latin-1, so 80 is U+20AC and needs three bytes: a plain copy of the byte value as a
    // code point would fail there.
    struct Case {
        std::string cp, utf8;
    } cases[] = {
        {"abc", "abc"},           {"\xFC", "\xC3\xBC"},  // ü
        {"\x80", "\xE2\x82\xAC"},                        // €
        {"\xB5s", "\xC2\xB5s"},                          // µs
        {"\x96", "\xE2\x80\x93"},                        // en dash
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sys::cp1252ToUtf8(c.cp), c.utf8);
        EXPECT_EQ(sys::utf8ToCp1252(c.utf8), c.cp);
    }
    // Three bytes that form one character give one question mark, not three.
    EXPECT_EQ(sys::utf8ToCp1252("\xE4\xB8\xAD"), "?");  // not in the code page
    EXPECT_EQ(sys::utf8ToCp1252("\xC3"), "?");          // truncated sequence
    EXPECT_EQ(sys::pathFromCp1252("M\xFCller.trx").string(), "M\xC3\xBCller.trx");
}

// A name cut to a number of bytes as the file system takes them: a character that would not
// fit whole is left out, with all after it.
TEST(SysText, NamesFitTheirBytesOnTheFileSystem) {
    // The limit counts UTF-8 bytes, not characters of the code page. In {"a\xFC", 2} the a takes
    // one byte and ü would need two more, 3 in all, so only "a" is left. In {"\x80x", 2} the first
    // character already needs 3, and x is dropped with it although it would fit alone.
    struct Case {
        std::string cp;
        size_t bytes;
        std::string fitting;
    } cases[] = {
        {"abc", 2, "ab"},
        {"abc", 3, "abc"},
        {"abc", 9, "abc"},
        {"a\xFC", 2, "a"},
        {"a\xFC", 3, "a\xFC"},  // ü takes two bytes
        {"\x80x", 2, ""},
        {"\x80x", 4, "\x80x"},  // € takes three
        {std::string(300, 'n'), sys::kNameMax, std::string(255, 'n')},
    };
    for (const auto& c : cases) {
        const std::string f = sys::cp1252Fitting(c.cp, c.bytes);
        EXPECT_EQ(f, c.fitting) << c.cp << " in " << c.bytes;
        // Measures the converted name, since that is the length the file system sees.
        EXPECT_LE(sys::pathFromCp1252(f).string().size(), c.bytes);
    }
}

TEST(SysPower, ActionsGoToTheSessionManagerWithAnArgumentVector) {
    TempDir dir;
    const auto log = dir.path() / "calls.txt";
    for (const char* tool : {"systemctl", "loginctl"}) {
        std::ofstream s(dir.path() / tool);
        s << "#!/bin/sh\necho \"" << tool << " $*\" >> \"" << log.string() << "\"\n"
          << "[ \"$1\" = hibernate ] && exit 1\nexit 0\n";
        // Closed before it is run: the text must be out of the buffer, and Linux refuses to
        // execute a file that is open for writing.
        s.close();
        fs::permissions(dir.path() / tool, fs::perms::owner_all);
    }
    // Copied into a string, because the pointer from getenv may not survive the setenv below.
    const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
    // The scripts' folder must come first in PATH, or the real tools would be found and the
    // machine would be switched off.
    setenv("PATH", (dir.path().string() + ":" + oldPath).c_str(), 1);
    EXPECT_TRUE(sys::powerAction(sys::PowerAction::Shutdown));
    EXPECT_TRUE(sys::powerAction(sys::PowerAction::Reboot));
    EXPECT_FALSE(sys::powerAction(sys::PowerAction::Hibernate));  // refused by the machine
    setenv("PATH", oldPath.c_str(), 1);
    // The log has no loginctl line, so a refused hibernate is not tried again with the other tool.
    EXPECT_EQ(readAll(log), "systemctl poweroff\nsystemctl reboot\nsystemctl hibernate\n");
}

TEST(SysFileMask, MatchesAsTheOriginalPlatformDoes) {
    // "*.*" also matches a name without a dot, and "data.*" matches plain "data". A question mark
    // stands for exactly one character, so "ab?.trx" takes ab1.trx but not ab12.trx. An empty mask
    // does not match "a", and case makes no difference.
    struct Case {
        const char* name;
        const char* mask;
        bool match;
    } cases[] = {
        {"a.rvdf", "*.rvdf", true},
        {"A.RVDF", "*.rvdf", true},
        {"a.rvdf.bak", "*.rvdf", false},
        {"README", "*.*", true},
        {"x.txt", "*.*", true},
        {"data", "data.*", true},
        {"ab1.trx", "ab?.trx", true},
        {"ab12.trx", "ab?.trx", false},
        {"anything", "*", true},
        {"", "*", true},
        {"a", "", false},
        {"p_m_1.rawvo3", "p_m*.*", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sys::matchesMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;

    TempDir dir;
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // folder is listed.
    std::ofstream(dir.path() / "one.rvdf") << "1";
    std::ofstream(dir.path() / "two.RVDF") << "2";
    std::ofstream(dir.path() / "three.txt") << "3";
    // A folder whose name fits the mask is listed too, marked by isDirectory.
    fs::create_directory(dir.path() / "sub.rvdf");
    std::vector<std::string> files, folders;
    for (const auto& m : sys::listMatches(dir.path(), "*.rvdf"))
        (m.isDirectory ? folders : files).push_back(m.name);
    // A folder listing has no fixed order, so the names are sorted before they are compared.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"one.rvdf", "two.RVDF"}));
    EXPECT_EQ(folders, std::vector<std::string>{"sub.rvdf"});
    EXPECT_TRUE(sys::listMatches(dir.path() / "missing", "*").empty());
}

TEST(SysText, Utf16ToWindows1252) {
    EXPECT_EQ(sys::utf16ToCp1252(u"Record \u00fc \u20ac"), "Record \xfc \x80");
    // U+1F600 takes two UTF-16 units, a surrogate pair, yet must give a single question mark.
    EXPECT_EQ(sys::utf16ToCp1252(u"\U0001F600 \u4e00"), "? ?");  // outside the code page
}

TEST(SysChecked, ValuesFromFilesBecomeIntegersOnlyWhenTheyFit) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = HUGE_VAL;
    // The fraction is cut off towards zero before the range is tested: -0.9 becomes 0 and fits
    // even the unsigned type, and 65535.5 becomes 65535, while 65536.0 is too large for uint16_t.
    // NaN and the infinities never fit.
    const struct {
        double v;
        std::optional<int32_t> i32;
        std::optional<uint16_t> u16;
    } cases[] = {
        {0.0, 0, 0},
        {-0.9, 0, 0},
        {41.99, 41, 41},
        {-1.0, -1, std::nullopt},
        {65535.5, 65535, 65535},
        {65536.0, 65536, std::nullopt},
        {2147483647.9, 2147483647, std::nullopt},
        {2147483648.0, std::nullopt, std::nullopt},
        {-2147483648.0, int32_t(-2147483647 - 1), std::nullopt},
        {-2147483649.0, std::nullopt, std::nullopt},
        {9.9e300, std::nullopt, std::nullopt},
        {nan, std::nullopt, std::nullopt},
        {inf, std::nullopt, std::nullopt},
        {-inf, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(sys::toInt<int32_t>(c.v), c.i32);
        EXPECT_EQ(sys::toInt<uint16_t>(c.v), c.u16);
    }
    // Floats just below 2^31 are 128 apart, so 2147483520 is the largest one that fits. The next
    // literal lies halfway between that and 2^31 and rounds up to 2^31.
    EXPECT_EQ(sys::toInt<int32_t>(2147483520.0f), 2147483520);
    EXPECT_EQ(sys::toInt<int32_t>(2147483584.0f), std::nullopt);  // 2^31 as a float
    // The largest int64_t is about 9.22e18, so 9.2e18 fits and 9.3e18 does not.
    EXPECT_EQ(sys::toInt<int64_t>(9.2e18), int64_t(9.2e18));
    EXPECT_EQ(sys::toInt<int64_t>(9.3e18), std::nullopt);
    // Integer sources are checked as well: 2^31 is one more than int32_t holds, and -1 must not
    // wrap round to 255.
    EXPECT_EQ(sys::toInt<int32_t>(int64_t(1) << 31), std::nullopt);
    EXPECT_EQ(sys::toInt<uint8_t>(-1), std::nullopt);
    EXPECT_EQ(sys::toIntOr<int32_t>(nan, -7), -7);
    // The limits apply after the cut: 5.5 becomes 5 and lies within 0 to 5, while 6.0 does not.
    EXPECT_EQ(sys::toIntIn<int32_t>(5.5, 0, 5), 5);
    EXPECT_EQ(sys::toIntIn<int32_t>(6.0, 0, 5), std::nullopt);
}
