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

void RunCheck(const std::string& check) {
    // The SDK keeps its settings file beside the program: the host runs from a folder of its own.
    const mvtest::TempDir tmp("guards_host");
    const fs::path host = tmp.path() / "guards_host";
    fs::copy_file(MV_GUARDS_HOST, host);
    const auto r =
        testproc::run(host.string(), {check}, tmp.path(),
                      {"LINKVEX_SIMULATE=2", "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"},
                      std::chrono::seconds(240));
    EXPECT_TRUE(r.exited) << "the host did not end: " << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "host: " + check + " done\n") << r.err;
}

}  // namespace

#if GUARDS_HOST_OLDER_BUILD
TEST(GuardsHost, WritesGiveTheConfirmationCodeAndTheCalibrationReadItsCount) {
    RunCheck("older");
}
#else
TEST(GuardsHost, ARefusedCommandChangesNothingAndAWriteSendsOnlyFieldsOfItsBoard) {
    RunCheck("fields");
}

TEST(GuardsHost, AnExchangeOutsideTheBoardCommandsWaitsForTheBoardsRunningExchange) {
    RunCheck("locks");
}

TEST(GuardsHost, StatusQueriesAnswerWhileAReadWaitsForTheBoard) {
    RunCheck("status");
}

TEST(GuardsHost, EachFaultOfTheWatchdogIntervalCostsOneCommand) {
    RunCheck("watchdog");
}

TEST(GuardsHost, CodesAreTheHeadersDescriptorLengthAndTheScansConversionCode) {
    RunCheck("codes");
}
#endif
