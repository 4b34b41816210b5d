// The plain C host runs as its own process, as a new user runs it: no DSK_Mute, no view, the
// documented start-up sequence, simulated boards chosen through LINKVEX_SIMULATE.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

size_t count(const std::vector<std::string>& all, const std::string& prefix) {
    size_t n = 0;
    for (const auto& l : all) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

}  // namespace

TEST(StartupHost, RunsTheDocumentedSequenceAndKeepsStandardOutputItsOwn) {
    struct Case {
        const char* simulate;
        int boards;
        bool refused;
    };
    const Case cases[] = {{"3", 3, false}, {"1", 1, false}, {"4", 0, true}, {"abc", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("LINKVEX_SIMULATE=") + c.simulate);
        // The host in a folder of its own: the SDK keeps its settings file beside the program.
        const mvtest::TempDir tmp("startup_host");
        const fs::path& dir = tmp.path();
        const fs::path host = dir / "startup_host";
        fs::copy_file(MV_STARTUP_HOST, host);

        const auto r = testproc::run(host.string(), {MV_DIST_DIR "/libPlovkit.so"}, dir,
                                     {std::string("LINKVEX_SIMULATE=") + c.simulate});
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.status, 0) << r.err;
        const auto out = lines(r.out);
        EXPECT_EQ(count(out, "host: "), out.size()) << r.out;  // no trace record among them
        EXPECT_EQ(count(out, "host: Plovkit.dll Version "), 1u);
        EXPECT_EQ(count(out, "host: boards found: " + std::to_string(c.boards)), 1u) << r.out;
        EXPECT_EQ(count(out, "host: board "), static_cast<size_t>(c.boards));
        EXPECT_EQ(count(out, "host: measuring stopped"), c.boards > 0 ? 1u : 0u);
        if (c.boards > 0) {
            // Healthy boards: the scan, the reads, start and stop give no warning at all.
            EXPECT_EQ(count(out, "host: board 0 TRX_A"), 1u) << r.out;
            EXPECT_EQ(count(out,
                            "host: board 0 TRX_A_00010203-04050607-08090A0B: hardware 1, probe "
                            "kind 1 number 345, "
                            "frequency code 4, PRF 100"),
                      1u)
                << r.out;
            EXPECT_NE(r.out.find(", 0 warnings or errors"), std::string::npos) << r.err;
        }
        const bool refusal = r.err.find("Linkvex: LINKVEX_SIMULATE=") != std::string::npos &&
                             r.err.find("trace: ") != std::string::npos &&
                             r.err.find("refused") != std::string::npos;
        EXPECT_EQ(refusal, c.refused) << r.err;
        EXPECT_EQ(r.err.find("FAILED"), std::string::npos) << r.err;
    }
}
