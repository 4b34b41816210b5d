// The plain C host of the service window runs as a program of its own, offscreen, on three
// simulated boards: the SDK shows its window modally and modelessly, draws and closes it; after
// DSK_Deinit the host runs once more in the same process and then ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "child_process.h"
#include "program_folder.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

TEST(WindowHost, ShowsTheServiceWindowModallyAndModelessly) {
    const mvtest::TempDir tmp("window_host");
    const fs::path& dir = tmp.path();
    const fs::path harness = dir / "window_host_check";
    fs::copy_file(MV_WINDOW_CHECK, harness);
    // Each of the harness's waits is bounded on its own (two minutes); the whole run stays within
    // the test's limit on a loaded machine.
    const auto r = testproc::run(
        harness.string(), {MV_DIST_DIR "/" MV_WINDOW_LIBRARY, dir.string()}, dir,
        {"LINKVEX_SIMULATE=3", "QT_QPA_PLATFORM=offscreen"}, std::chrono::seconds(280));
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("FAILED"), std::string::npos) << r.out;
    for (const char* line :
         {"host: 3 boards\n", "host: modal window closed\n",
          "host: no box after the window closed\n", "host: modeless window shown\n",
          "host: modeless window shown again\n", "host: done\n", "check: round 2\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
    // The second run's windows live on the toolkit's main thread like the first's, timers and all.
    for (const char* complaint : {"not created in the main() thread", "Timers can only be used"})
        EXPECT_EQ(r.err.find(complaint), std::string::npos) << complaint << "\n" << r.err;
    for (const char* png : {"modal.png", "modeless.png"}) {
        std::string listing;
        for (const auto& e : fs::directory_iterator(dir))
            listing += e.path().filename().string() + " ";
        ASSERT_TRUE(fs::exists(dir / png)) << png << " in " << listing << "\n" << r.out;
        std::error_code ec;
        fs::copy_file(dir / png, mvtest::programFolder() / (std::string(MV_WINDOW_PREFIX) + png),
                      fs::copy_options::overwrite_existing, ec);
    }
}
