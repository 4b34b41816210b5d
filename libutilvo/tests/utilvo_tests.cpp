// libUtilvo's texts, change log, and file, folder, path, time and version functions.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <regex>
#include <sstream>
#include <thread>

#include "libutilvo.h"
#include "utv_test_util.h"

using namespace utvtest;

namespace {

std::string message(int32_t code, int32_t* length = nullptr, int32_t* result = nullptr) {
    char buf[300];
    std::memset(buf, 'x', sizeof buf);
    int32_t len = -1;
    const int32_t r = UTV_GetErrorMessage(code, buf, &len);
    // The first 256 bytes are zeroed whatever the text.
    for (size_t i = std::strlen(buf); i < 256; ++i) EXPECT_EQ(buf[i], '\0') << i;
    if (length) *length = len;
    if (result) *result = r;
    EXPECT_EQ(r, len);
    return buf;
}

// Runs in a folder of its own and goes back.
struct InFolder {
    fs::path old = fs::current_path();
    explicit InFolder(const fs::path& p) { fs::current_path(p); }
    ~InFolder() { fs::current_path(old); }
};

}  // namespace

TEST(UtilvoMessages, CodesGiveTheirTextsAndLengths) {
    const struct {
        int32_t code;
        const char* text;
    } cases[] = {
        {0, "everything was ok!"},
        {-64998, "file not found"},
        {-64997, "file already exists"},
        {-64996, "file version information string is zero"},
        {-64995, "file version information failed"},
        {1, ""},
        {-5, ""},
        {-64994, ""},
    };
    for (const auto& c : cases) {
        int32_t len = 0;
        EXPECT_EQ(message(c.code, &len), c.text) << c.code;
        EXPECT_EQ(len, static_cast<int32_t>(std::strlen(c.text)));
    }
}

TEST(UtilvoMessages, SystemErrorTextFollowsTheThreadsErrnoAndIsShared) {
    errno = 0;
    EXPECT_EQ(message(-64999), "no error");
    EXPECT_STREQ(UTV_GetLastSystemError(), "no error");

    EXPECT_EQ(std::fopen("/nonexistent-folder/missing.file", "rb"), nullptr);
    int32_t len = 0;
    EXPECT_EQ(message(-64999, &len), "No such file or directory");
    EXPECT_EQ(len, 25);

    errno = EACCES;
    const char* shared = UTV_GetLastSystemError();
    EXPECT_STREQ(shared, "Permission denied");
    // Every call of UTV_GetErrorMessage empties the shared text first.
    message(1);
    EXPECT_STREQ(shared, "");
}

TEST(UtilvoMessages, VersionTextAndChangeLogBytes) {
    TempDir dir;
    InFolder in(dir.path());
    const std::string version = UTV_GetLibVersion();
    UTV_GetLibVersion();
    EXPECT_TRUE(std::regex_match(
        version, std::regex(R"(Release 1\.4\.0\.0 Build \d\d-\d\d-\d{4} \d\d:\d\d:\d\d)")))
        << version;
    // Date and time are the library file's modification time.
    struct stat st {};
    ASSERT_EQ(::stat(MV_DIST_DIR "/libUtilvo.so", &st), 0);
    std::tm t{};
    localtime_r(&st.st_mtim.tv_sec, &t);
    char when[32];
    std::strftime(when, sizeof when, "%d-%m-%Y %H:%M:%S", &t);
    EXPECT_NE(version.find(when), std::string::npos) << version << " vs " << when;

    const std::string rule = std::string(54, '-') + " \r\n ";
    const std::string expected =
        rule + "Version 1.4.0 06.09.2018 \r\n" + rule +
        "# Added: \r\n - File system utility \r\n  - Win32 Tool utility \r\n # Changed: \r\n "
        "# Fixed: \r\n " +
        rule + "Version 1.3.0 30.08.2018 \r\n" + rule +
        "# Added: \r\n# Changed: \r\n  - Change parameter type in 7z compression function from "
        "wide char to char \r\n # Fixed: \r\n " +
        rule + "Version 1.2.0 28.08.2018 \r\n" + rule +
        "# Added: \r\n - GetFileInformation (Version, modification time) \r\n # Changed: \r\n "
        "# Fixed: \r\n " +
        rule + "Version 1.1.0 03.08.2018 \r\n" + rule +
        "# Added: \r\n - 7z Compression/Decompression \r\n # Changed: \r\n # Fixed: \r\n " + rule +
        "Version 1.0.0 03.08.2018 \r\n" + rule +
        "# Added: \r\n - Time measurement \r\n # Changed: \r\n # Fixed: \r\n ";
    // Rewritten, not appended; one file, named without the trailing blank.
    EXPECT_EQ(readAll(dir.path() / "libUtilvo_ChangeLog.txt"), expected);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(UtilvoPaths, SplittingRules) {
    const struct {
        const char* path;
        const char* ext;
        const char* name;
        const char* folder;
    } cases[] = {
        {"C:\\data\\Report.TXT", "txt", "Report.TXT", "C:\\data\\"},
        {"C:\\data.d\\file", "", "file", "C:\\data.d\\"},
        {"file", "", "file", "."},
        {"a.tar.gz", "gz", "a.tar.gz", "."},
        {"a/b\\c.txt", "txt", "b\\c.txt", "a/"},
        {"file.txt", "txt", "file.txt", "."},
        {"C:\\data\\x.txt", "txt", "x.txt", "C:\\data\\"},
        {"x/a.b\\c", "b\\c", "a.b\\c", "x/"},  // the dot lies after the first separator
        {"/srv/db/P_1.RvDf", "rvdf", "P_1.RvDf", "/srv/db/"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(UTV_FileGetExt(c.path), c.ext) << c.path;
        EXPECT_STREQ(UTV_FileGetName(c.path, 12345), c.name) << c.path;
        EXPECT_STREQ(UTV_FileGetPath(c.path), c.folder) << c.path;
    }
}

TEST(UtilvoFiles, FolderAndFileResults) {
    TempDir dir;
    const std::string sub = dir.file("sub"), file = dir.file("sub/f.txt");
    EXPECT_FALSE(UTV_DirCreate(sub.c_str()));  // false: created
    EXPECT_TRUE(UTV_DirCreate(sub.c_str()));   // true: it exists already
    EXPECT_TRUE(UTV_DirCreate(dir.file("no/parent").c_str()));
    writeFile(file, "12345");
    EXPECT_TRUE(UTV_DirRemove(sub.c_str()));  // not empty: fails, nothing removed
    EXPECT_TRUE(fs::exists(file));

    EXPECT_TRUE(UTV_DirExists(sub.c_str()));
    EXPECT_FALSE(UTV_DirExists(file.c_str()));
    EXPECT_TRUE(UTV_FileExists(sub.c_str()));
    EXPECT_TRUE(UTV_FileExists(file.c_str()));
    EXPECT_EQ(UTV_FileSize(file.c_str()), 5);
    EXPECT_EQ(UTV_FileSize(dir.file("missing").c_str()), 0);

    const std::string copy = dir.file("copy.txt");
    EXPECT_TRUE(UTV_FileCopy(file.c_str(), copy.c_str(), true));
    writeFile(file, "changed");
    EXPECT_FALSE(UTV_FileCopy(file.c_str(), copy.c_str(), true));
    EXPECT_STREQ(UTV_GetLastSystemError(), "File exists");
    EXPECT_EQ(readAll(copy), "12345");
    EXPECT_TRUE(UTV_FileCopy(file.c_str(), copy.c_str(), false));
    EXPECT_EQ(readAll(copy), "changed");

    EXPECT_FALSE(UTV_FileRemove(sub.c_str()));  // a folder is no file
    EXPECT_TRUE(UTV_FileRemove(file.c_str()));
    EXPECT_FALSE(UTV_FileRemove(file.c_str()));
    EXPECT_FALSE(UTV_DirRemove(sub.c_str()));
    EXPECT_FALSE(UTV_FileExists(sub.c_str()));

    char cwd[260];
    {
        InFolder in("/");
        EXPECT_TRUE(UTV_SetCurrentDirectory(dir.path().string().c_str()));
        EXPECT_TRUE(UTV_GetCurrentDirectory(cwd));
        EXPECT_EQ(fs::path(cwd), fs::canonical(dir.path()));
        EXPECT_FALSE(UTV_SetCurrentDirectory(dir.file("missing").c_str()));
    }
}

TEST(UtilvoFiles, CopyExCopiesMatchingFilesAndStopsAtTheFirstFailure) {
    TempDir dir;
    writeFile(dir.path() / "in/a.rvdf", "A");
    writeFile(dir.path() / "in/B.RVDF", "B");
    writeFile(dir.path() / "in/c.txt", "C");
    fs::create_directories(dir.path() / "in/folder.rvdf");
    fs::create_directories(dir.path() / "out");
    for (const std::string& src : {dir.file("in"), dir.file("in") + "/"}) {
        fs::remove_all(dir.path() / "out");
        fs::create_directories(dir.path() / "out");
        EXPECT_EQ(UTV_FileCopyEx(src.c_str(), dir.file("out").c_str(), "*.rvdf"), 0);
        EXPECT_EQ(readAll(dir.path() / "out/a.rvdf"), "A");
        EXPECT_EQ(readAll(dir.path() / "out/B.RVDF"), "B");
        EXPECT_FALSE(fs::exists(dir.path() / "out/c.txt"));
        EXPECT_FALSE(fs::exists(dir.path() / "out/folder.rvdf"));
    }
    EXPECT_EQ(UTV_FileCopyEx(dir.file("in").c_str(), dir.file("out").c_str(), "*.none"), 0);

    // A missing target stops at the first file; an empty source folder names no folder.
    for (const std::string& src : {dir.file("in"), std::string()}) {
        testing::internal::CaptureStdout();
        const int32_t r = UTV_FileCopyEx(src.c_str(), dir.file("missing").c_str(), "*.*");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "error: No such file or directory\n");
        EXPECT_EQ(r, -64999);
    }
}

TEST(UtilvoFiles, TimesAndVersions) {
    TempDir dir;
    const std::string file = dir.file("t.bin");
    writeFile(file, "x");
    const time_t when = 1700000000;  // 2023-11-14 22:13:20 UTC
    utimbuf ut{when, when};
    ASSERT_EQ(::utime(file.c_str(), &ut), 0);
    std::tm local{}, zero{};
    localtime_r(&when, &local);
    const time_t epoch = 0;
    localtime_r(&epoch, &zero);
    const struct {
        std::string path;
        std::tm expect;
    } cases[] = {{file, local}, {dir.file("missing"), zero}, {dir.file("a?*"), zero}};
    for (const auto& c : cases) {
        int32_t v[6] = {-1, -1, -1, -1, -1, -1};
        UTV_GetFileMTime(c.path.c_str(), &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
        EXPECT_EQ(v[0], c.expect.tm_year + 1900) << c.path;
        EXPECT_EQ(v[1], c.expect.tm_mon + 1);
        EXPECT_EQ(v[2], c.expect.tm_mday);
        EXPECT_EQ(v[3], c.expect.tm_hour);
        EXPECT_EQ(v[4], c.expect.tm_min);
        EXPECT_EQ(v[5], c.expect.tm_sec);
    }

    char buf[24] = {};
    EXPECT_EQ(UTV_GetFileVersion(MV_DIST_DIR "/libUtilvo.so", buf), 0);
    EXPECT_STREQ(buf, "1.4.0.0");
    std::memset(buf, 0, sizeof buf);
    EXPECT_EQ(UTV_GetFileVersion("libUtilvo.dll", buf), 0);  // found as the loader finds it
    EXPECT_STREQ(buf, "1.4.0.0");
    std::memset(buf, 'k', sizeof buf);
    EXPECT_EQ(UTV_GetFileVersion(file.c_str(), buf), -64996);
    EXPECT_EQ(buf[0], 'k');  // untouched
    EXPECT_EQ(UTV_GetFileVersion(dir.file("missing").c_str(), buf), -64996);
    writeFile(dir.path() / "damaged.so", std::string("@MVVERSION|1|x|") + '\0');
    EXPECT_EQ(UTV_GetFileVersion(dir.file("damaged.so").c_str(), buf), -64995);

    int32_t d[7];
    const time_t before = std::time(nullptr);
    UTV_DateTime(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6]);
    std::tm utc{};
    gmtime_r(&before, &utc);
    EXPECT_EQ(d[0], utc.tm_year + 1900);
    EXPECT_EQ(d[1], utc.tm_mon + 1);
    EXPECT_EQ(d[3], utc.tm_hour);  // UTC, not local time
    EXPECT_GE(d[6], 0);
    EXPECT_LE(d[6], 999);

    UTV_TimerStart();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const double ns = UTV_TimerEnd();
    EXPECT_GE(ns, 50e6);
    EXPECT_LT(ns, 50e9);
}

TEST(UtilvoExports, AllThirtySevenNamesAndNothingElse) {
    const char* names[] = {"UTV_7zCompleted",
                           "UTV_7zCompress",
                           "UTV_7zDecompress",
                           "UTV_7zMessage",
                           "UTV_7zSetCallback",
                           "UTV_BusyDlgCreate",
                           "UTV_BusyDlgDestroy",
                           "UTV_BusyDlgSetText",
                           "UTV_DateTime",
                           "UTV_DirCreate",
                           "UTV_DirExists",
                           "UTV_DirRemove",
                           "UTV_FileCopy",
                           "UTV_FileCopyEx",
                           "UTV_FileExists",
                           "UTV_FileGetExt",
                           "UTV_FileGetName",
                           "UTV_FileGetPath",
                           "UTV_FileRemove",
                           "UTV_FileSize",
                           "UTV_GetCurrentDirectory",
                           "UTV_GetErrorMessage",
                           "UTV_GetFileMTime",
                           "UTV_GetFileVersion",
                           "UTV_GetLastSystemError",
                           "UTV_GetLibVersion",
                           "UTV_SetCurrentDirectory",
                           "UTV_TimerEnd",
                           "UTV_TimerStart",
                           "UTV_WaitbarAllowCancel",
                           "UTV_WaitbarCreate",
                           "UTV_WaitbarDestroy",
                           "UTV_WaitbarSetCaption",
                           "UTV_WaitbarSetExecCallback",
                           "UTV_WaitbarSetProgress",
                           "UTV_WaitbarSetStatusText",
                           "UTV_WaitbarShowModal"};
    void* lib = dlopen(MV_DIST_DIR "/libUtilvo.so", RTLD_NOW);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const char* n : names) EXPECT_NE(dlsym(lib, n), nullptr) << n;
    dlclose(lib);
    std::string symbols;
    ASSERT_EQ(capture("nm -D --defined-only " MV_DIST_DIR "/libUtilvo.so", &symbols), 0);
    std::istringstream lines(symbols);
    int exported = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.find(" T ") != std::string::npos) {
            ++exported;
            EXPECT_NE(line.find(" T UTV_"), std::string::npos) << line;
        }
    EXPECT_EQ(exported, 37);
}
