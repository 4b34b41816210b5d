// The plain C host with threads of its own runs as its own process, without a display, on two
// simulated boards; it ends on its own when a call does not return in time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "child_process.h"

namespace fs = std::filesystem;

TEST(ThreadsHost, WorkerBoxesWritesAfterTheScanAndTwoThreadsOnOneBoard) {
    std::string tmpl = (fs::temp_directory_path() / "threads_host_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;
    // The host in a folder of its own: the SDK keeps its settings file beside the program.
    const fs::path host = dir / "threads_host";
    fs::copy_file(MV_THREADS_HOST, host);
    const auto r =
        testproc::run(host.string(), {MV_DIST_DIR "/libPlovkit.so"}, dir,
                      {"LINKVEX_SIMULATE=2", "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"});
    EXPECT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "host: boxes done\nhost: writes done\nhost: readers done\n") << r.err;
    fs::remove_all(dir);
}
