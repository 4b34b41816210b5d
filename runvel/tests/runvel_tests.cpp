#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "runvel.h"
#include "runvel_bind_names.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

struct TempDir : mvtest::TempDir {
    TempDir() : mvtest::TempDir("runvel") {}
};

bool plausible(const RvDateTime& t) {
    return t.year >= 2000 && t.year < 2200 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
           t.day <= 31 && t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 &&
           t.second >= 0 && t.second <= 60 && t.millisecond >= 0 && t.millisecond < 1000;
}

}  // namespace

TEST(RvTime, NowIsNeverTornAcrossThreads) {
    constexpr int kThreads = 6;
    std::atomic<int> bad{0};
    // Each call is counted; a thread looks at what it holds again only after another thread
    // has called since (or all others have ended), sleeping meanwhile instead of spinning.
    std::atomic<uint64_t> calls{0};
    std::atomic<int> ended{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            for (int k = 0; k < 20000; ++k) {
                const RvDateTime* p = RvNow();
                const uint64_t mine = calls.fetch_add(1) + 1;
                calls.notify_all();
                const RvDateTime a = *p;
                // Another thread's calls must not change what this thread holds.
                while (calls.load() == mine && ended.load() < kThreads - 1) calls.wait(mine);
                const RvDateTime b = *p;
                if (!plausible(a) || std::memcmp(&a, &b, sizeof a) != 0) ++bad;
            }
            ended.fetch_add(1);
            calls.fetch_add(1);
            calls.notify_all();
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(bad.load(), 0);
}

TEST(RvTime, DateTimeAsStrStyle10) {
    const std::string s = RvDateTimeAsStr(10);
    EXPECT_TRUE(std::regex_match(s, std::regex(R"(\d{6}_\d{6})"))) << s;
    const RvDateTime* n = RvNow();
    char yy[16];
    std::snprintf(yy, sizeof yy, "%02d", n->year % 100);
    EXPECT_EQ(s.substr(4, 2), yy);
}

TEST(RvFiles, PathAndFileFunctions) {
    TempDir dir;
    const std::string f = dir.file("data.raw");
    std::ofstream(f, std::ios::binary) << std::string(4512 * 3, 'x');
    EXPECT_EQ(FileSize(f.c_str()), 4512 * 3);
    EXPECT_EQ(FileSize(dir.file("none").c_str()), 0);
    EXPECT_EQ(FileExists(f.c_str()), 1);
    EXPECT_EQ(FileExists(dir.path().c_str()), 0);
    EXPECT_EQ(DirectoryExists(dir.path().c_str()), 1);
    EXPECT_EQ(FileGetAttr(f.c_str()) & 0x30, 0x20);
    EXPECT_EQ(FileGetAttr(dir.file("none").c_str()), -1);
    EXPECT_GT(FileAge(f.c_str()), 0);

    const std::string sub = dir.file("a/b/c");
    EXPECT_EQ(ForceDirectories(sub.c_str()), 1);
    EXPECT_EQ(RemoveDir(sub.c_str()), 1);
    EXPECT_EQ(RenameFile(f.c_str(), dir.file("moved.raw").c_str()), 1);
    EXPECT_EQ(DelFile(dir.file("moved.raw").c_str()), 1);
    EXPECT_EQ(DelFile(dir.file("moved.raw").c_str()), 0);
    EXPECT_EQ(RvTouch(dir.file("t").c_str()), 1);
    EXPECT_EQ(FileExists(dir.file("t").c_str()), 1);
    const std::string list = "/nonexistent;" + dir.path().string();
    EXPECT_EQ(std::string(FileSearch("t", list.c_str())), dir.file("t"));
    EXPECT_STREQ(FileSearch("nope", list.c_str()), "");

    struct Case {
        const char* (*fn)(const char*);
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {ExtractFilePath, "/d/e/f.txt", "/d/e/"},
        {ExtractFileDir, "/d/e/f.txt", "/d/e"},
        {ExtractFileName, "/d/e/f.txt", "f.txt"},
        {ExtractFileExt, "/d/e/f.rawvo3", ".rawvo3"},
        {ExtractFileDrive, "/d/e", ""},
        {ExtractFilePath, "f.txt", ""},
        {LowerCase, "AbC\xC4\xD7", "abc\xE4\xD7"},
        {UpperCase, "aBc\xFC\xF7", "ABC\xDC\xF7"},
        {ExpandFileName, "/a/b/../c", "/a/c"},
    };
    for (const auto& c : cases) EXPECT_STREQ(c.fn(c.in), c.out) << c.in;
    EXPECT_STREQ(ChangeFileExt("/d/f.rawvo3", ".txt"), "/d/f.txt");
    EXPECT_STREQ(ChangeFilePath("/d/f.txt", "/x"), "/x/f.txt");
    EXPECT_STREQ(ExtractRelativePath("/a/b/base.txt", "/a/c/d.txt"), "../c/d.txt");
    EXPECT_EQ(IsRelativePath("a/b"), 1);
    EXPECT_EQ(IsRelativePath("/a"), 0);
}

TEST(RvFiles, DelimitedBinaryAndFormattedFiles) {
    TempDir dir;
    const double m[6] = {1.5, -2, 3, 4.25, 5, 6e-3};
    const std::string dlm = dir.file("m.csv");
    ASSERT_EQ(Rvdlmwrite(dlm.c_str(), ';', m, 2, 3), 0);
    double back[10] = {};
    int32_t cols = 0;
    ASSERT_EQ(Rvdlmread(dlm.c_str(), ';', back, 10, &cols), 6);
    EXPECT_EQ(cols, 3);
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(back[i], m[i]);
    std::ofstream(dir.file("comma.csv")) << "1,5;2\r\n";
    ASSERT_EQ(Rvdlmread(dir.file("comma.csv").c_str(), ';', back, 10, &cols), 2);
    EXPECT_DOUBLE_EQ(back[0], 1.5);

    const uint8_t bytes[4] = {1, 2, 3, 0xFF};
    ASSERT_EQ(Rvbinwrite(dir.file("b.bin").c_str(), bytes, 4), 0);
    uint8_t rb[8] = {};
    EXPECT_EQ(Rvbinread(dir.file("b.bin").c_str(), rb, 8), 4);
    EXPECT_EQ(rb[3], 0xFF);
    EXPECT_EQ(Rvbinread(dir.file("none").c_str(), rb, 8), -1);

    const int16_t s[3] = {-1, 0, 7};
    ASSERT_EQ(Rvfmtwrite(dir.file("f.txt").c_str(), "%.1f", s, 3, rvInt16), 0);
    std::ifstream in(dir.file("f.txt"));
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all, "-1.0\r\n0.0\r\n7.0\r\n");
    // A format that would read missing arguments falls back to %g.
    ASSERT_EQ(Rvfmtwrite(dir.file("g.txt").c_str(), "%s %n", s, 1, rvInt16), 0);
    EXPECT_EQ(Rvfmtwrite(dir.file("g.txt").c_str(), "%g", s, 1, 8), -1);
}

TEST(RvExports, EveryNameThatCallersBindOrLinkIsExported) {
    // The list that the binding libraries look up, then the names the SDK links besides.
    static const char* const linked[] = {"FileSize",   "RvMbShowGrid", "RvMbSetGrid",
                                         "RvMbSetMsg", "RvMbShow",     "RvMbDestroy"};
    std::vector<const char*> names(runvel::kBindNames.begin(), runvel::kBindNames.end());
    names.insert(names.end(), std::begin(linked), std::end(linked));
    void* lib = dlopen(MV_DIST_DIR "/libRunvel.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const char* n : names) EXPECT_NE(dlsym(lib, n), nullptr) << n;
    // Internal names stay hidden.
    EXPECT_EQ(dlsym(lib, "_ZN2rv10toDoublesEPKviiRSt6vectorIdSaIdEE"), nullptr);
    dlclose(lib);
}
