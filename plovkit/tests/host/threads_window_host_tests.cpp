// The plain C host with threads beside the service window runs each case as its own process for a
// few seconds (or loops), in a folder of its own on three simulated boards: the windows offscreen,
// the cases without a window without a display. Every result is its own command's and every frame
// whole; the host ends by its own alarm when a call does not return.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>

#include "child_process.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

struct Case {
    const char* name;
    bool window;
    const char* seconds = "3";     // init-loop: its loops
    const char* rounds = nullptr;  // deinit-window: how often it runs
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class ThreadsWindowHost : public testing::TestWithParam<Case> {};

TEST_P(ThreadsWindowHost, EveryResultIsItsOwnCommandsAndTheProcessLives) {
    const Case c = GetParam();
    // The SDK keeps its settings file beside the program: the host runs from a folder of its own.
    const mvtest::TempDir tmp("threads_window_host");
    const fs::path host = tmp.path() / "threads_window_host";
    fs::copy_file(MV_THREADS_WINDOW_HOST, host);
    const std::vector<std::string> env =
        c.window ? std::vector<std::string>{"LINKVEX_SIMULATE=3", "QT_QPA_PLATFORM=offscreen"}
                 : std::vector<std::string>{"LINKVEX_SIMULATE=3", "QT_QPA_PLATFORM", "DISPLAY",
                                            "WAYLAND_DISPLAY"};
    std::vector<std::string> args{c.name, c.seconds};
    if (c.rounds) args.emplace_back(c.rounds);
    const auto r = testproc::run(host.string(), args, tmp.path(), env, std::chrono::seconds(240));
    EXPECT_TRUE(r.exited) << "the host did not end: " << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string("host: ") + c.name + " done\n") << r.err;
    EXPECT_NE(r.err.find(" 0 wrong, "), std::string::npos) << r.err;
}

const Case kCases[] = {
    {"window-modeless", true},
    {"window-modal", true},
    {"two-threads", false},
    {"stopped-by-write", false},
    {"deinit-window", true, "2", "3"},
    {"init-loop", false, "5"},
    {"start-stop", false},
#if !THREADS_OLDER_BUILD
    {"frames", false},
    {"params", false},
#endif
};

INSTANTIATE_TEST_SUITE_P(Cases, ThreadsWindowHost, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (ch == '-') ch = '_';
                             return n;
                         });

}  // namespace
