// libUtilvo's 7z jobs against real archives: written by the library and read by 7zz, written
// by 7zz and read by the library, crafted, damaged and refused.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "craft7z.h"
#include "libutilvo.h"
#include "small_disc.h"
#include "ui.h"
#include "utv_test_util.h"

using namespace utvtest;
using Clock = std::chrono::steady_clock;

namespace {

std::vector<std::string> gLines;
void collect(const char* line) {
    gLines.emplace_back(line);
}

// Relative path -> content of every regular file below a folder.
std::map<std::string, std::string> tree(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && !e.is_symlink())
            files[e.path().lexically_relative(root).generic_string()] = readAll(e.path());
    return files;
}

std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

bool waitCompleted(int seconds = 120) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (!UTV_7zCompleted()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class Utilvo7z : public ::testing::Test {
  protected:
    void SetUp() override {
        UTV_7zSetCallback(nullptr);
        gLines.clear();
        writeFile(dir.path() / "src/a.rvdf", randomBytes(20000, 1));
        writeFile(dir.path() / "src/notes with blank.txt", std::string(50000, 'n'));
        writeFile(dir.path() / "src/sub/deeper/P_1.trx", randomBytes(3000, 2));
        writeFile(dir.path() / "src/empty", "");
        // A link is neither followed nor stored.
        writeFile(dir.path() / "outside.bin", "outside");
        fs::create_symlink(dir.path() / "outside.bin", dir.path() / "src/link.bin");
        expected = tree(dir.path() / "src");
    }
    void TearDown() override { UTV_7zSetCallback(nullptr); }

    TempDir dir;
    std::map<std::string, std::string> expected;
};

}  // namespace

TEST_F(Utilvo7z, LevelsListAndExtractWith7zzByteIdentical) {
    ASSERT_EQ(expected.size(), 4u);
    for (int level : {0, 5, 9}) {
        SCOPED_TRACE(level);
        const fs::path arc = dir.path() / ("l" + std::to_string(level) + ".7z");
        EXPECT_EQ(UTV_7zCompress(dir.file("src").c_str(), arc.c_str(), level, false), 0)
            << UTV_7zMessage();
        EXPECT_TRUE(UTV_7zCompleted());
        std::string listing;
        ASSERT_EQ(capture("7zz l -slt " + quoted(arc), &listing), 0) << listing;
        const std::regex pathLine("\nPath = (.*)\n");
        std::vector<std::string> paths;
        for (auto it = std::sregex_iterator(listing.begin(), listing.end(), pathLine);
             it != std::sregex_iterator(); ++it)
            paths.push_back((*it)[1]);
        paths.erase(paths.begin());  // the archive itself
        EXPECT_EQ(paths.size(), expected.size()) << listing;
        EXPECT_EQ(listing.find("link.bin"), std::string::npos);
        if (level == 0)
            EXPECT_NE(listing.find("Method = Copy"), std::string::npos);
        else
            EXPECT_NE(listing.find("LZMA2"), std::string::npos);

        const fs::path out = dir.path() / ("x" + std::to_string(level));
        ASSERT_EQ(capture("7zz x -y -o" + quoted(out) + " " + quoted(arc)), 0);
        EXPECT_EQ(tree(out), expected);
    }
}

TEST_F(Utilvo7z, ArchivesOf7zzExtractThroughTheLibrary) {
    const fs::path arc = dir.path() / "by7zz.7z";
    ASSERT_EQ(capture("cd " + quoted(dir.path() / "src") + " && 7zz a -mx=5 " + quoted(arc) +
                      " a.rvdf 'notes with blank.txt' sub empty"),
              0);
    fs::create_directories(dir.path() / "out");
    UTV_7zSetCallback(collect);
    EXPECT_EQ(UTV_7zDecompress(arc.c_str(), dir.file("out").c_str(), false), 0) << UTV_7zMessage();
    EXPECT_EQ(tree(dir.path() / "out"), expected);
    ASSERT_FALSE(gLines.empty());
    EXPECT_EQ(gLines.back().substr(0, 9), "[100.0%] ");
}

TEST_F(Utilvo7z, ProgressLinesComeFromTheFileSizes) {
    TempDir d;
    writeFile(d.path() / "src/a.rvdf", std::string(1234, 'a'));
    writeFile(d.path() / "src/b.rvdf", std::string(8766, 'b'));
    UTV_7zSetCallback(collect);
    ASSERT_EQ(UTV_7zCompress(d.file("src").c_str(), d.file("p.7z").c_str(), 5, false), 0);
    EXPECT_EQ(gLines, (std::vector<std::string>{"[12.3%] a.rvdf", "[100.0%] b.rvdf"}));

    // Without a callback the buffer still follows every report.
    UTV_7zSetCallback(nullptr);
    gLines.clear();
    ASSERT_EQ(UTV_7zDecompress(d.file("p.7z").c_str(), d.file("x").c_str(), false), 0);
    EXPECT_TRUE(gLines.empty());
    EXPECT_STREQ(UTV_7zMessage(), "[100.0%] b.rvdf");
}

TEST_F(Utilvo7z, RefusalsTimingAndTexts) {
    const fs::path arc = dir.path() / "exists.7z";
    writeFile(arc, "not touched");
    auto t0 = Clock::now();
    EXPECT_EQ(UTV_7zCompress(dir.file("nowhere").c_str(), arc.c_str(), 5, true), -64997);
    EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(95));
    EXPECT_TRUE(UTV_7zCompleted());
    EXPECT_EQ(std::string(UTV_7zMessage()), "[0%] " + arc.string() + " exists. Compression failed");
    EXPECT_EQ(readAll(arc), "not touched");

    t0 = Clock::now();
    EXPECT_EQ(UTV_7zDecompress(dir.file("missing.7z").c_str(), dir.file("out").c_str(), true),
              -64998);
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(95));
    EXPECT_TRUE(UTV_7zCompleted());
    EXPECT_STREQ(UTV_7zMessage(), "");

    // Paths are refused rather than cut.
    const std::string longPath = dir.path().string() + "/" + std::string(2100, 'p') + ".7z";
    errno = 0;
    EXPECT_EQ(UTV_7zCompress(dir.file("src").c_str(), longPath.c_str(), 5, false), -64999);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_TRUE(UTV_7zCompleted());
}

TEST_F(Utilvo7z, AsynchronousJobsSetCompletedWhenDoneAndRefuseASecondJob) {
    writeFile(dir.path() / "src/big.bin", randomBytes(4 << 20, 3));
    expected = tree(dir.path() / "src");
    const fs::path arc = dir.path() / "async.7z";
    ASSERT_EQ(UTV_7zCompress(dir.file("src").c_str(), arc.c_str(), 9, true), 0);
    EXPECT_FALSE(UTV_7zCompleted());
    // The running job's paths are not rewritten.
    errno = 0;
    EXPECT_EQ(UTV_7zDecompress(arc.c_str(), dir.file("other").c_str(), false), -64999);
    EXPECT_EQ(errno, EBUSY);
    ASSERT_TRUE(waitCompleted());
    ASSERT_TRUE(fs::exists(arc));

    ASSERT_EQ(UTV_7zDecompress(arc.c_str(), dir.file("back").c_str(), true), 0);
    ASSERT_TRUE(waitCompleted());
    EXPECT_EQ(tree(dir.path() / "back"), expected);
    EXPECT_EQ(std::string(UTV_7zMessage()).substr(0, 9), "[100.0%] ");
}

TEST_F(Utilvo7z, CraftedArchivesLeaveEverythingOutsideUntouched) {
    const fs::path target = dir.path() / "target";
    const fs::path absolute = dir.path() / "absolute.txt";
    const struct {
        const char* what;
        std::vector<Crafted7z> entries;
    } cases[] = {
        {"dot-dot", {{"fine.txt", "ok"}, {"../x", "escaped"}}},
        {"nested dot-dot", {{"sub/../../y", "escaped"}}},
        {"absolute", {{"fine.txt", "ok"}, {absolute.string(), "escaped"}}},
        {"symlink",
         {{"link", (dir.path() / "outside.bin").string(), AE_IFLNK}, {"link", "through the link"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path arc = dir.path() / "crafted.7z";
        fs::remove(arc);
        craft7z(arc, c.entries);
        fs::remove_all(target);
        fs::create_directories(target);
        for (bool async : {false, true}) {
            const int32_t r = UTV_7zDecompress(arc.c_str(), target.c_str(), async);
            ASSERT_TRUE(waitCompleted());
            EXPECT_EQ(async ? UTV_7zDecompress(arc.c_str(), target.c_str(), false) : r, -64999);
            EXPECT_NE(std::string(UTV_7zMessage()).find("refused"), std::string::npos)
                << UTV_7zMessage();
        }
        EXPECT_TRUE(fs::is_empty(target));
        EXPECT_FALSE(fs::exists(dir.path() / "x"));
        EXPECT_FALSE(fs::exists(dir.path() / "y"));
        EXPECT_FALSE(fs::exists(absolute));
        EXPECT_EQ(readAll(dir.path() / "outside.bin"), "outside");
    }
}

TEST_F(Utilvo7z, DamagedArchivesAndFailedCompressionsEndWithACode) {
    const fs::path good = dir.path() / "good.7z";
    ASSERT_EQ(UTV_7zCompress(dir.file("src").c_str(), good.c_str(), 5, false), 0);
    const std::string bytes = readAll(good);
    writeFile(dir.path() / "truncated.7z", bytes.substr(0, bytes.size() / 2));
    writeFile(dir.path() / "garbage.7z", randomBytes(5000, 4));
    std::string flipped = bytes;
    for (size_t i = 40; i < flipped.size() - 40; i += 7) flipped[i] = char(~flipped[i]);
    writeFile(dir.path() / "flipped.7z", flipped);
    for (const char* name : {"truncated.7z", "garbage.7z", "flipped.7z"}) {
        SCOPED_TRACE(name);
        const std::string arc = dir.file(name), out = dir.file(std::string("out_") + name);
        EXPECT_EQ(UTV_7zDecompress(arc.c_str(), out.c_str(), false), -64999);
        EXPECT_STRNE(UTV_7zMessage(), "");
        EXPECT_TRUE(UTV_7zCompleted());
        const std::string syncText = UTV_7zMessage();
        ASSERT_EQ(UTV_7zDecompress(arc.c_str(), out.c_str(), true), 0);
        ASSERT_TRUE(waitCompleted(60));        // a poller never hangs
        EXPECT_EQ(UTV_7zMessage(), syncText);  // the archive library's text, as before
    }

    // A compression that fails leaves no archive and no temporary file behind.
    const struct {
        std::string source;
        int level;
    } fails[] = {{dir.file("no such folder"), 5}, {dir.file("src"), 12}};
    for (const auto& f : fails) {
        const fs::path arc = dir.path() / "failed.7z";
        EXPECT_EQ(UTV_7zCompress(f.source.c_str(), arc.c_str(), f.level, false), -64999);
        EXPECT_STRNE(UTV_7zMessage(), "");
        EXPECT_FALSE(fs::exists(arc));
        for (auto& e : fs::directory_iterator(dir.path()))
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos);
    }
    // In an archive folder that does not exist, nothing is written either.
    EXPECT_EQ(UTV_7zCompress(dir.file("src").c_str(), dir.file("none/a.7z").c_str(), 5, true), 0);
    ASSERT_TRUE(waitCompleted());
    EXPECT_FALSE(fs::exists(dir.path() / "none"));
}

// ---- extraction onto full discs, of archives that never end, of folders without owner rights

namespace {

// What an extraction left: its code, errno and text, and the files below a folder.
struct Outcome {
    int32_t code = 0;
    int err = 0;
    std::string message;
    std::map<std::string, std::string> files;
};

Outcome extract(const fs::path& arc, const fs::path& target) {
    Outcome o;
    errno = 0;
    o.code = UTV_7zDecompress(arc.c_str(), target.c_str(), false);
    o.err = errno;
    o.message = UTV_7zMessage();
    std::error_code ec;
    if (fs::is_directory(target, ec)) o.files = tree(target);
    return o;
}

// The outcome as one line, to come back from a child process.
std::string encode(const Outcome& o, uint64_t usedBytes) {
    std::string s = std::to_string(o.code) + "\n" + std::to_string(o.err) + "\n" +
                    std::to_string(usedBytes) + "\n" + std::to_string(o.files.size()) + "\n";
    return s + o.message;
}

// What came back from the child: the outcome's code, errno, bytes written and file count, text.
struct Reported {
    int32_t code = 0;
    int err = 0;
    uint64_t used = 0;
    size_t files = 0;
    std::string message;
};
Reported decode(const std::string& text) {
    Reported r;
    std::istringstream in(text);
    in >> r.code >> r.err >> r.used >> r.files;
    std::getline(in >> std::ws, r.message);
    return r;
}

uint64_t usedBytes(const fs::path& mount) {
    const fs::space_info s = fs::space(mount);
    return s.capacity - s.free;
}

}  // namespace

TEST_F(Utilvo7z, AZipBombIsRefusedBeforeItFillsTheDisc) {
    // 64 MiB of zeros in a few kilobytes, onto a disc of 40 MiB.
    const fs::path arc = dir.path() / "bomb.7z";
    craft7z(arc, {{"small.txt", "a few bytes"}, {"zeros.bin", std::string(64 << 20, '\0')}});
    ASSERT_LT(fs::file_size(arc), 64u << 10);
    const fs::path disc = dir.path() / "disc";
    const auto report = onSmallDisc(disc, 40u << 20, 1000, [&] {
        const uint64_t before = usedBytes(disc);
        const Outcome o = extract(arc, disc / "target");
        return encode(o, usedBytes(disc) - before);
    });
    if (!report) GTEST_SKIP() << "no tmpfs can be mounted here";
    const Reported r = decode(*report);
    EXPECT_EQ(r.code, -64999);
    EXPECT_EQ(r.err, ENOSPC);
    EXPECT_LT(r.used, 64u << 10) << "written before the refusal";
    EXPECT_EQ(r.files, 0u);
    EXPECT_NE(r.message.find(arc.string()), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("67108875 bytes"), std::string::npos) << r.message;
    EXPECT_TRUE(fs::exists(arc));

    // A disc with room for it takes it.
    const Outcome o = extract(arc, dir.path() / "roomy");
    EXPECT_EQ(o.code, 0) << o.message;
    EXPECT_EQ(fs::file_size(dir.path() / "roomy/zeros.bin"), 64u << 20);
}

TEST_F(Utilvo7z, AFailedWriteOrCreateIsAFailureAndRemovesWhatWasWritten) {
    // A file that passed its first megabyte before the write fails, in a folder of its own.
    const std::string big = randomBytes(3 << 20, 5);
    const fs::path arc = dir.path() / "two.7z";
    craft7z(arc, {{"first.txt", "first"},
                  {"sub/", "", AE_IFDIR},
                  {"sub/big.bin", big},
                  {"last.txt", "last"}});
    const fs::path kept = dir.path() / "target/kept.txt";
    writeFile(kept, "was there before");

    // A write(2) that fails: the file size limit of the process (real EFBIG from the kernel).
    {
        struct rlimit old {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        struct rlimit small = old;
        small.rlim_cur = 1 << 20;
        auto* oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const Outcome o = extract(arc, dir.path() / "target");
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(o.code, -64999);
        EXPECT_NE(o.message.find("sub/big.bin"), std::string::npos) << o.message;
        EXPECT_EQ(o.files, (std::map<std::string, std::string>{{"kept.txt", "was there before"}}));
        EXPECT_FALSE(fs::exists(dir.path() / "target/sub"));
    }

    // A file that cannot be made: a disc without free inodes.
    const fs::path disc = dir.path() / "disc";
    const auto report = onSmallDisc(disc, 64u << 20, 4, [&] {
        const Outcome o = extract(arc, disc / "target");
        return encode(o, 0);
    });
    if (!report) GTEST_SKIP() << "no tmpfs can be mounted here";
    const Reported r = decode(*report);
    EXPECT_EQ(r.code, -64999) << *report;
    EXPECT_EQ(r.files, 0u) << *report;
    EXPECT_TRUE(fs::exists(arc));

    // With room and rights the same archive is whole.
    const Outcome o = extract(arc, dir.path() / "whole");
    EXPECT_EQ(o.code, 0) << o.message;
    EXPECT_EQ(o.files.at("sub/big.bin"), big);
}

TEST_F(Utilvo7z, FoldersWithoutOwnerRightsAreMadeSoTheOwnerCanEnterAndRemoveThem) {
    const fs::path arc = dir.path() / "modes.7z";
    craft7z(arc, {{"locked/", "", AE_IFDIR}, {"locked/inner.txt", "inner"}});  // mode 0644
    const Outcome o = extract(arc, dir.path() / "t");
    ASSERT_EQ(o.code, 0) << o.message;
    EXPECT_EQ(o.files.at("locked/inner.txt"), "inner");
    const auto perms = fs::status(dir.path() / "t/locked").permissions();
    EXPECT_EQ(perms & fs::perms::owner_all, fs::perms::owner_all);
    std::error_code ec;
    fs::remove_all(dir.path() / "t", ec);
    EXPECT_FALSE(ec) << ec.message();
}

TEST_F(Utilvo7z, EntriesAreMadeOwnerOnlyWhateverTheUmask) {
    const fs::path arc = dir.path() / "modes.7z";
    craft7z(arc, {{"open/", "", AE_IFDIR, 0777},
                  {"open/shared.txt", "shared", AE_IFREG, 0666},
                  {"open/tool", "#!/bin/sh\n", AE_IFREG, 04755},
                  {"plain/", "", AE_IFDIR, 02755},
                  {"plain/read.txt", "read", AE_IFREG, 0644},
                  {"plain/locked.txt", "locked", AE_IFREG, 0000}});
    const std::map<std::string, unsigned> expectedModes = {
        {"open", 0700},  {"open/shared.txt", 0600}, {"open/tool", 0700},
        {"plain", 0700}, {"plain/read.txt", 0600},  {"plain/locked.txt", 0600},
    };
    for (const mode_t mask : {mode_t{0000}, mode_t{0022}}) {
        std::ostringstream shown;
        shown << "umask 0" << std::oct << mask;
        SCOPED_TRACE(shown.str());
        const fs::path target = dir.path() / ("t" + std::to_string(mask));
        const mode_t before = ::umask(mask);
        const Outcome o = extract(arc, target);
        ::umask(before);
        ASSERT_EQ(o.code, 0) << o.message;
        EXPECT_EQ(o.files.at("open/shared.txt"), "shared");
        for (const auto& [name, mode] : expectedModes) {
            struct stat st {};
            ASSERT_EQ(::stat((target / name).c_str(), &st), 0) << name;
            EXPECT_EQ(st.st_mode & 07777, mode)
                << name << ": 0" << std::oct << (st.st_mode & 07777);
        }
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u) << "the target folder";
    }
}

TEST_F(Utilvo7z, AnArchiveThatNeverEndsIsStoppedWhileTheWindowIsServed) {
    // A pipe that gives the start of a real archive and then nothing: the reader waits for ever.
    const fs::path good = dir.path() / "good.7z";
    ASSERT_EQ(UTV_7zCompress(dir.file("src").c_str(), good.c_str(), 5, false), 0);
    const fs::path arc = dir.path() / "endless.7z";
    ASSERT_EQ(::mkfifo(arc.c_str(), 0600), 0);
    const int fd = ::open(arc.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    const std::string start = readAll(good).substr(0, 40);
    ASSERT_EQ(::write(fd, start.data(), start.size()), ssize_t(start.size()));

    ::setenv("UTV_7Z_TIME_LIMIT_MS", "1500", 1);
    ui::Application::SetGuiThread();
    int served = 0;
    ui::Application::Queue([&] { ++served; });
    const auto t0 = Clock::now();
    const Outcome o = extract(arc, dir.path() / "t");
    const auto took = Clock::now() - t0;
    ::unsetenv("UTV_7Z_TIME_LIMIT_MS");
    ::close(fd);
    EXPECT_EQ(o.code, -64999);
    EXPECT_EQ(o.err, ETIMEDOUT);
    EXPECT_NE(o.message.find(arc.string() + ": unpacking did not end within 2 s and was stopped"),
              std::string::npos)
        << o.message;
    EXPECT_EQ(served, 1) << "posted calls wait while the archive is read";
    EXPECT_GE(took, std::chrono::milliseconds(1400));
    EXPECT_LT(took, std::chrono::seconds(60));
    EXPECT_TRUE(o.files.empty());
}

TEST_F(Utilvo7z, ASmallArchiveWhoseReaderNeverEndsIsGivenUpWithinSeconds) {
    // The start of a real archive and then nothing, with the library's own time limit.
    const fs::path good = dir.path() / "good.7z";
    ASSERT_EQ(UTV_7zCompress(dir.file("src").c_str(), good.c_str(), 5, false), 0);
    const fs::path arc = dir.path() / "stuck.7z";
    ASSERT_EQ(::mkfifo(arc.c_str(), 0600), 0);
    const int fd = ::open(arc.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    const std::string start = readAll(good).substr(0, 40);
    ASSERT_EQ(::write(fd, start.data(), start.size()), ssize_t(start.size()));
    ASSERT_EQ(std::getenv("UTV_7Z_TIME_LIMIT_MS"), nullptr);
    const auto t0 = Clock::now();
    const Outcome o = extract(arc, dir.path() / "t");
    const auto took = Clock::now() - t0;
    ::close(fd);
    EXPECT_EQ(o.err, ETIMEDOUT);
    EXPECT_NE(o.message.find(": unpacking did not end within 5 s and was stopped"),
              std::string::npos)
        << o.message;
    EXPECT_LT(took, std::chrono::seconds(30));
    EXPECT_TRUE(o.files.empty());
}
