#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "rvlog.h"

namespace {

std::vector<std::string> gFirst, gSecond;
void first(const char* r) {
    gFirst.emplace_back(r);
}
void second(const char* r) {
    gSecond.emplace_back(r);
}

const std::string kStamp = R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} )";

std::string escaped(const std::string& s) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(s, special, R"(\$&)");
}

class RvLog : public ::testing::Test {
  protected:
    void SetUp() override {
        gFirst.clear();
        gSecond.clear();
    }
    std::string pid() const { return std::to_string(::getpid()); }
};

TEST_F(RvLog, RecordCarriesStampLevelPidAndCallerTags) {
    rvlog::rvlogger log;
    log.SetCallback(first);
    const int line = __LINE__ + 1;
    RVLOG_TO(log, rvlog::ERR, "TMainForm::StartMeasuringStm7") << "Start failed " << 42;
    ASSERT_EQ(gFirst.size(), 1u);
    const std::string golden =
        "ERR:" + pid() + "  rvlog_tests.cpp:TMainForm::StartMeasuringStm7:" + std::to_string(line) +
        " - Start failed 42";
    EXPECT_TRUE(std::regex_match(gFirst[0], std::regex(kStamp + escaped(golden)))) << gFirst[0];

    // Every level by its name; an empty text keeps the body's frame.
    const char* names[] = {"INFO", "WARN", "TRACE", "ERR", "DBG"};
    for (int level = 0; level <= 4; ++level) {
        gFirst.clear();
        log.write(level, " f.cpp:H2I:7 - ");
        ASSERT_EQ(gFirst.size(), 1u);
        EXPECT_TRUE(std::regex_match(
            gFirst[0], std::regex(kStamp + names[level] + ":" + pid() + "  f\\.cpp:H2I:7 - ")))
            << gFirst[0];
    }
}

TEST_F(RvLog, TextIsCutAtItsFirstZeroByteAndNeverSplit) {
    rvlog::rvlogger log;
    log.SetCallback(first);
    RVLOG_TO(log, rvlog::INFO, "f") << std::string("abc\0def", 7);
    const std::string big(100000, 'x');
    RVLOG_TO(log, rvlog::INFO, "f") << big;
    ASSERT_EQ(gFirst.size(), 2u);
    EXPECT_TRUE(gFirst[0].ends_with(" - abc")) << gFirst[0];
    EXPECT_TRUE(gFirst[1].ends_with(big));
}

TEST_F(RvLog, SinksSwitchFromStandardOutputToCallbacksAndSilence) {
    rvlog::rvlogger log;
    testing::internal::CaptureStdout();
    log.write(rvlog::INFO, " a.cpp:F:1 - one");
    log.write(rvlog::WARN, " a.cpp:F:2 - two");
    const std::string out = testing::internal::GetCapturedStdout();
    // Consecutive records follow each other without a separator.
    EXPECT_TRUE(std::regex_match(out, std::regex(kStamp + "INFO:" + pid() + "  a\\.cpp:F:1 - one" +
                                                 kStamp + "WARN:" + pid() + "  a\\.cpp:F:2 - two")))
        << out;

    log.SetCallback(first);
    log.write(rvlog::INFO, "x");
    log.SetCallback(second);  // replaces the first
    log.write(rvlog::INFO, "y");
    log.Init(rvlog::rvlogger::StdOut, "", first);  // changes nothing after SetCallback
    log.write(rvlog::INFO, "z");
    log.SetCallback(nullptr);
    testing::internal::CaptureStdout();
    log.write(rvlog::INFO, "dropped");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(gFirst.size(), 1u);
    ASSERT_EQ(gSecond.size(), 2u);
    EXPECT_TRUE(gFirst[0].ends_with("x"));
    EXPECT_TRUE(gSecond[0].ends_with("y"));
    EXPECT_TRUE(gSecond[1].ends_with("z"));
}

TEST_F(RvLog, FileSinkNamesItsFileFromTheClockAndLosesRecordsItCannotWrite) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("rvlog_" + pid());
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    {
        rvlog::rvlogger log;
        log.Init(rvlog::rvlogger::File, "", nullptr);
        log.write(rvlog::INFO, " a.cpp:F:1 - one");
        log.write(rvlog::ERR, " a.cpp:F:2 - two");
        const std::string name = log.fileName();
        EXPECT_TRUE(
            std::regex_match(name, std::regex(R"(log-\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2}\.rvlog)")))
            << name;
        std::ifstream in(dir / name);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_TRUE(std::regex_match(
            text.str(), std::regex(kStamp + "INFO:" + pid() + "  a\\.cpp:F:1 - one" + kStamp +
                                   "ERR:" + pid() + "  a\\.cpp:F:2 - two")))
            << text.str();
    }
    {
        // A file in a missing folder: the record is lost; once the folder exists it is written.
        rvlog::rvlogger log;
        log.Init(rvlog::rvlogger::File, "sub/given.rvlog", nullptr);
        log.write(rvlog::INFO, "lost");
        fs::create_directories(dir / "sub");
        log.write(rvlog::INFO, "kept");
        std::ifstream in(dir / "sub" / "given.rvlog");
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str().find("lost"), std::string::npos);
        EXPECT_TRUE(text.str().ends_with("kept"));
    }
    fs::current_path(before);
    fs::remove_all(dir);
}

TEST(RvLogBaseName, TakesThePartBehindTheLastSeparator) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\src\\plovkit\\unit.cpp", "unit.cpp"},
        {"/home/build/linkvex/linkvex.cpp", "linkvex.cpp"},
        {"plain.cpp", "plain.cpp"},
        {"", ""},
    };
    for (const auto& [path, base] : cases) EXPECT_EQ(rvlog::baseName(path), base) << path;
}

}  // namespace
