// The plain C host of the SDK's guards runs each check as its own process on two simulated boards,
// without a display, in a folder of its own; a check that hangs is ended and fails.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "child_process.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

void RunCheck(const std::string& check, int boards = 2) {
    // The SDK keeps its settings file beside the program: the host runs from a folder of its own.
    const mvtest::TempDir tmp("board_guards_host");
    const fs::path host = tmp.path() / "board_guards_host";
    fs::copy_file(MV_BOARD_GUARDS_HOST, host);
    const auto r = testproc::run(host.string(), {check}, tmp.path(),
                                 {"LINKVEX_SIMULATE=" + std::to_string(boards), "QT_QPA_PLATFORM",
                                  "DISPLAY", "WAYLAND_DISPLAY"},
                                 std::chrono::seconds(240));
    EXPECT_TRUE(r.exited) << "the host did not end: " << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "host: " + check + " done\n") << r.err;
}

}  // namespace

#if BOARD_GUARDS_OLDER_BUILD
TEST(BoardGuardsHost, WritesGiveTheConfirmationCodeAndTheCalibrationReadItsCount) {
    RunCheck("older");
}
#else
TEST(BoardGuardsHost, ARefusedCommandChangesNothingAndAWriteSendsOnlyFieldsOfItsBoard) {
    RunCheck("fields");
}

TEST(BoardGuardsHost, AnExchangeOutsideTheBoardCommandsWaitsForTheBoardsRunningExchange) {
    RunCheck("locks");
}

TEST(BoardGuardsHost, StatusQueriesAnswerWhileAReadWaitsForTheBoard) {
    RunCheck("status");
}

TEST(BoardGuardsHost, EachFaultOfTheWatchdogIntervalCostsOneCommand) {
    RunCheck("watchdog");
}

TEST(BoardGuardsHost, CodesAreTheHeadersDescriptorLengthAndTheScansConversionCode) {
    RunCheck("codes");
}

TEST(BoardGuardsHost, ScanAfterScanConnectsWithCodeZeroAndStaleHandlesNeverHang) {
    RunCheck("rescans", 3);
}
#endif
