// The plain C host of the service window, parameter, wait and grid exports runs as its own
// process; every SDK name that the thread manager binds resolves in the library.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

// Without a display the windows stay headless; with a toolkit that draws into memory only they
// are drawn, but nobody sees them. Either way each box goes to the trace log, takes its default
// button and the host ends, with the boxes' texts in its output.
TEST(UiHost, EachExportBeforeInitAfterItAndAfterDeinit) {
    const std::string out =
        "host: phase 0 done\n"
        "host: box message: caption \"Error\", text \"Undefined ID for UI\", buttons OK; answered "
        "OK\n"
        "host: box message: caption \"Warning\", text \"Defined connector indices are: 1, 2. The "
        "input \"4294967295\" is undefined.\", buttons OK; answered OK\n"
        "host: box message: caption \"Error\", text \"Freq MHz value (-1MHz) does not match "
        "predefined ones (1MHz, 2MHz, 4MHz)\", buttons OK; answered OK\n"
        "host: box message: caption \"Error\", text \"Attemt to set parameter with undefined index "
        "failed\", buttons OK; answered OK\n"
        "host: phase 1 done\n"
        "host: phase 2 done\n";
    for (const char* platform : {"QT_QPA_PLATFORM", "QT_QPA_PLATFORM=offscreen"}) {
        SCOPED_TRACE(platform);
        const mvtest::TempDir tmp("ui_host");
        const fs::path& dir = tmp.path();
        const fs::path host = dir / "ui_host";
        fs::copy_file(MV_UI_HOST, host);
        const auto r = testproc::run(host.string(), {MV_DIST_DIR "/libPlovkit.so"}, dir,
                                     {"LINKVEX_SIMULATE=1", platform, "DISPLAY", "WAYLAND_DISPLAY"},
                                     std::chrono::seconds(120));
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, out);
    }
}

TEST(UiHost, EveryNameTheThreadManagerBindsResolves) {
    std::ifstream in(MV_SOURCE_DIR "/trxthrmgmt/thr_binding.cpp");
    std::stringstream source;
    source << in.rdbuf();
    const std::string text = source.str();
    void* lib = dlopen(MV_DIST_DIR "/libPlovkit.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    const std::regex entry(R"re(\{kSdk, "([A-Za-z_0-9]+)"\})re");
    int names = 0;
    std::vector<std::string> missing;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), entry);
         it != std::sregex_iterator(); ++it) {
        ++names;
        if (!dlsym(lib, (*it)[1].str().c_str())) missing.push_back((*it)[1]);
    }
    EXPECT_GE(names, 55);
    EXPECT_TRUE(missing.empty()) << missing.front();
    dlclose(lib);
}
