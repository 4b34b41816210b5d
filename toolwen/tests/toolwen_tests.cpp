/*
 * Checks the library's exported calls for file version, file time, timer and own version text,
 * along with the lookup that maps Windows module names to Linux ones. The tests call the exports
 * directly and compare return codes and output arguments. Files they need are made in a temporary
 * folder that goes away with the test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "module_lookup.h"
#include "temp_dir.h"
#include "toolwen.h"

namespace fs = std::filesystem;

namespace {

// Fixes the prefix, so a test can simply declare a TempDir without arguments.
struct TempDir : mvtest::TempDir {
    TempDir() : mvtest::TempDir("toolwen") {}
};

}  // namespace

TEST(ToolwenVersion, OwnLibraryGivesFourNumbersByBareAndMappedName) {
    for (const char* name : {"Toolwen.dll", "libToolwen.so", "toolwen.dll"}) {
        char buf[256] = {};
        // Starts at a value no text length can have, so a call that leaves it unset fails the
        // check below.
        int32_t len = -1;
        ASSERT_EQ(TW_GetFileVersion(name, buf, &len), 0) << name;
        EXPECT_TRUE(std::regex_match(buf, std::regex(R"(\d+\.\d+\.\d+\.\d+)"))) << buf;
        EXPECT_EQ(len, static_cast<int32_t>(std::strlen(buf)));
    }
    // A full path works as well.
    char buf[256] = {};
    int32_t len = 0;
    const std::string full = std::string(MV_DIST_DIR) + "/libToolwen.so";
    EXPECT_EQ(TW_GetFileVersion(full.c_str(), buf, &len), 0);
}

// A ".dll" ending becomes ".so", with "lib" put in front only where it is not there yet; ".exe" is
// dropped, and a ".so" name passes unchanged.
TEST(ToolwenVersion, LookupMapsWindowsNames) {
    EXPECT_EQ(sys::linuxModuleName("Plovkit.dll"), "libPlovkit.so");
    EXPECT_EQ(sys::linuxModuleName("libMorvaDatabase.dll"), "libMorvaDatabase.so");
    EXPECT_EQ(sys::linuxModuleName("usbinst.exe"), "usbinst");
    EXPECT_EQ(sys::linuxModuleName("libX.so"), "libX.so");
    EXPECT_FALSE(sys::findModuleFile("NoSuchModule.dll"));
}

TEST(ToolwenMTime, FreshFileGivesItsLocalTimeAndMissingFileLeavesOuts) {
    TempDir dir;
    const fs::path f = dir.path() / "stamp.bin";
    std::ofstream(f) << "x";
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 18;
    when.tm_hour = 9;
    when.tm_min = 45;
    when.tm_sec = 16;
    // Lets mktime work out whether summer time applies, so the clock time holds in whatever zone
    // the test runs.
    when.tm_isdst = -1;
    const time_t t = std::mktime(&when);
    utimbuf ub{t, t};
    ASSERT_EQ(::utime(f.c_str(), &ub), 0);

    int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    EXPECT_EQ(TW_GetFileMTime(f.c_str(), &y, &mo, &d, &h, &mi, &s), 0);
    // tm_mon counts from 0, so the 11 set above comes back as month 12.
    EXPECT_EQ(std::vector<int32_t>({y, mo, d, h, mi, s}),
              std::vector<int32_t>({2026, 12, 18, 9, 45, 16}));

    // Cleared so that values from the first call cannot hide a write; a missing file still returns
    // 0.
    y = mo = d = h = mi = s = 0;
    EXPECT_EQ(TW_GetFileMTime((dir.path() / "missing").c_str(), &y, &mo, &d, &h, &mi, &s), 0);
    EXPECT_EQ(std::vector<int32_t>({y, mo, d, h, mi, s}), std::vector<int32_t>(6, 0));

    // Bare name relative to the current folder.
    const auto old = fs::current_path();
    fs::current_path(dir.path());
    EXPECT_EQ(TW_GetFileMTime("stamp.bin", &y, &mo, &d, &h, &mi, &s), 0);
    // The current folder belongs to the whole process, so it is put back before the check and
    // before the temporary folder is deleted.
    fs::current_path(old);
    EXPECT_EQ(y, 2026);
}

TEST(ToolwenTimer, MeasuresFromTheLastStartWhichEndDoesNotReset) {
    TW_TimerStart();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double a = TW_TimerEnd();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const double b = TW_TimerEnd();
    // The results are in nanoseconds: the 20 ms sleep is at least 20e6, and the second reading
    // adds at least 10e6 because the first did not restart the timer.
    EXPECT_GE(a, 20e6);
    EXPECT_LT(a, 5e9);
    EXPECT_GE(b, a + 10e6);
    TW_TimerStart();
    // After a new start the reading falls below the earlier one, which included the 20 ms sleep.
    EXPECT_LT(TW_TimerEnd(), a);
}

TEST(ToolwenVersion, VersionTextHasFileVersionAndBuildTime) {
    char buf[1024] = {};
    int32_t len = 0;
    EXPECT_EQ(TW_Version(buf, &len), 0);
    EXPECT_TRUE(std::regex_match(
        buf, std::regex(R"(\d+\.\d+\.\d+\.\d+ Build \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d)")))
        << buf;
    EXPECT_EQ(len, static_cast<int32_t>(std::strlen(buf)));
}
