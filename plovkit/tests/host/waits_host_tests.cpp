// The plain C host built from the run tree's header runs each case as a process of its own,
// without a display, on two simulated boards; a call that does not return ends it with code 3.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "child_process.h"
#include "temp_dir.h"

namespace {

void RunCase(const std::string& which) {
    const mvtest::TempDir tmp("waits_host");
    // The host in a folder of its own: the SDK keeps its settings file beside the program.
    const std::filesystem::path host = tmp.path() / "waits_host";
    std::filesystem::copy_file(MV_WAITS_HOST, host);
    const auto r =
        testproc::run(host.string(), {which}, tmp.path(),
                      {"LINKVEX_SIMULATE=2", "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"},
                      std::chrono::seconds(200));
    EXPECT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "host: " + which + " done\n") << r.err;
}

}  // namespace

// Without a view nothing waits for the thread that ran DSK_Init, which has ended.
TEST(WaitsHost, DskInitOnAWorkerThatEndedLeavesLaterCallsReturning) {
    RunCase("init-on-worker");
}

TEST(WaitsHost, AutoConfigOnAWorkerThatEndedLeavesLaterCallsReturning) {
    RunCase("autoconfig-on-worker");
}

// The verdict and the refusal of the gain check go to the trace log on the worker.
TEST(WaitsHost, GainCheckFromAWorkerWithoutAWindowReturns) {
    RunCase("gain-check-on-worker");
}

// A modal window that cannot be shown is not a window the user closed: USB stays open.
TEST(WaitsHost, ModalServiceWindowWithoutADisplayKeepsTheBoardsConnected) {
    RunCase("headless-modal");
}

// Frames read as the shipped header describes them, on a measuring board.
TEST(WaitsHost, FramesAreReadAsTheHeaderSays) {
    RunCase("frames");
}
