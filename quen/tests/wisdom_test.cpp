#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "nv_wisdom.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// Runs a program of the build with the cache folder given; its exit code and what it printed.
struct Ran {
    int code = -1;
    std::string out;
};
Ran run(const fs::path& cache, const std::string& command) {
    const std::string line = "XDG_CACHE_HOME='" + cache.string() + "' " + command;
    Ran r;
    FILE* p = popen(line.c_str(), "r");
    if (!p) return r;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) r.out += buf;
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The frames of two processes of the helper, byte for byte; the wisdom flag both printed.
void expectTwoProcessesAgree(const mvtest::TempDir& dir, const fs::path& cache, bool wisdom,
                             std::string* frames) {
    const std::string helper = std::string(MV_TEST_BIN_DIR) + "/quen_frames";
    const fs::path a = dir.path() / "a.bin", b = dir.path() / "b.bin";
    const std::string flag = wisdom ? "wisdom 1\n" : "wisdom 0\n";
    for (const fs::path& f : {a, b}) {
        const Ran r = run(cache, "'" + helper + "' '" + f.string() + "'");
        ASSERT_EQ(r.code, 0);
        EXPECT_EQ(r.out, flag);
    }
    *frames = readAll(a);
    ASSERT_FALSE(frames->empty());
    EXPECT_TRUE(*frames == readAll(b)) << "the two processes' frames differ";
    fs::remove(a);
    fs::remove(b);
}

}  // namespace

// Every process of the machine computes the same bits: without a wisdom file (estimated
// plans), with the one the maker wrote (its plans), and with a damaged or a foreign file,
// which is ignored (estimated plans again, the process going on) until the maker makes it anew.
TEST(QuenWisdom, TwoProcessesGiveBitIdenticalFramesWithAndWithoutWisdom) {
    mvtest::TempDir dir;
    const fs::path cache = dir.path() / "cache";
    const fs::path file = cache / "numvex" / "fftwf-wisdom-2";
    const std::string maker = std::string(MV_DIST_DIR) + "/nvwisdom";

    std::string estimated, wise, other;
    expectTwoProcessesAgree(dir, cache, false, &estimated);

    // The machine's plans as the tests' cache holds them (the maker made them before the first
    // test); the maker keeps a good file, and makes a damaged one anew below.
    const char* tests = std::getenv("XDG_CACHE_HOME");
    ASSERT_TRUE(tests);
    fs::create_directories(file.parent_path());
    fs::copy_file(fs::path(tests) / "numvex" / "fftwf-wisdom-2", file);
    const std::string good = readAll(file);
    EXPECT_EQ(good.rfind("numvex fftwf wisdom 2\nmachine " + nv_wisdom::machine() + "\nsum ", 0),
              0u);
    expectTwoProcessesAgree(dir, cache, true, &wise);
    EXPECT_EQ(run(cache, "'" + maker + "'").code, 0);
    EXPECT_EQ(readAll(file), good) << "a good file is kept";

    struct Bad {
        const char* what;
        std::string text;
    };
    std::string foreign = good;
    foreign.replace(foreign.find("host="), 5, "host=elsewhere-");
    // The same host and brand string on another processor (a copied home or image).
    std::string otherCpu = good;
    otherCpu.replace(otherCpu.find("sig=") + 4, 8, "00000000");
    // A plan's flags damaged on the disc: FFTW would end the process importing them.
    std::string damaged = good;
    const size_t plan = damaged.find("#x", damaged.find("\n  (fftwf_"));
    ASSERT_NE(plan, std::string::npos);
    damaged.replace(plan, 2, "#xfffffff");
    const Bad bad[] = {
        {"truncated", good.substr(0, good.size() / 2)},    {"a plan's flags damaged", damaged},
        {"not wisdom", std::string(good.size(), 'x')},     {"made elsewhere", foreign},
        {"another processor of the same brand", otherCpu}, {"empty", ""}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        writeAll(file, b.text);
        expectTwoProcessesAgree(dir, cache, false, &other);
        EXPECT_TRUE(other == estimated) << "an ignored file leaves the estimated plans";
    }
    // Made again it may hold other plans (measured anew), but again one for every process.
    ASSERT_EQ(run(cache, "'" + maker + "'").code, 0);
    expectTwoProcessesAgree(dir, cache, true, &other);
}
