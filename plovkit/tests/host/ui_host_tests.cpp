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

// Without a display the windows stay headless: their boxes go to the trace log.
TEST(UiHost, EachExportBeforeInitAfterItAndAfterDeinit) {
    const mvtest::TempDir tmp("ui_host");
    const fs::path& dir = tmp.path();
    const fs::path host = dir / "ui_host";
    fs::copy_file(MV_UI_HOST, host);
    const auto r =
        testproc::run(host.string(), {MV_DIST_DIR "/libPlovkit.so"}, dir,
                      {"LINKVEX_SIMULATE=1", "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "host: phase 0 done\nhost: phase 1 done\nhost: phase 2 done\n");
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
