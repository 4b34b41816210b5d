// Detection on synthetic board frames through intake and the three modes, matched against
// the scene's bubbles by frame and sample.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <tuple>

#include "bd_test_support.h"
#include "child_process.h"
#include "dynlib.h"

namespace {

using bdtest::Detector;
using bdtest::hostOptions;

constexpr double kThreshold = 10;  // option 2 with a = 1, b = 0
constexpr double kNoise = 2.0;     // peak noise per channel: a fifth of the threshold
constexpr double kSampleTolerance = 10;

// Two bubbles a frame, 8-12 ms and 26-30 ms into it: at least 14 ms apart (twice the half
// window is 10 ms) and 8 ms from the frame edges; sizes 30-1500 (log-uniform), Doppler
// 500-7000 Hz, in the positive flow direction unless reversed.
rawgen::Scene scene(uint32_t frames, bool reversed, bool bubbles = true) {
    rawgen::Scene s;
    s.seed = 77;
    s.noise = kNoise;
    uint64_t state = 12345;
    const auto uniform = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state >> 11) / static_cast<double>(1ull << 53);
    };
    for (uint32_t f = 0; bubbles && f < frames; ++f)
        for (double offset : {8.0, 26.0}) {
            rawgen::Bubble b;
            b.timeMs = f * rawgen::kFramePeriodMs + offset + 4.0 * uniform();
            b.sizeUm = 30.0 * std::pow(50.0, uniform());
            b.dopplerHz = (500.0 + 6500.0 * uniform()) * (reversed ? -1.0 : 1.0);
            b.widthMs = 1.0;
            s.bubbles.push_back(b);
        }
    return s;
}

struct Score {
    int expected = 0, found = 0, sizedWell = 0, falseAlarms = 0;
};

// The result library bound by name, as a host binds it, with one slot set up for a detector.
struct ResultLibrary {
    sys::DynLib lib;
    int32_t (*init)(int32_t*) = nullptr;
    float** (*defineInout)(int32_t, void**) = nullptr;
    int32_t (*start)(int32_t) = nullptr;
    void (*release)() = nullptr;
    ResultLibrary() {
        EXPECT_TRUE(lib.open(MV_DIST_DIR "/libOvap.so")) << lib.lastError();
        lib.bind(init, "_ovap_init");
        lib.bind(defineInout, "_ovap_define_inout");
        lib.bind(start, "_ovap_start");
        lib.bind(release, "_ovap_free");
    }
    ~ResultLibrary() {
        if (release) release();
    }
};

// Runs `frames` frames of the scene through intake and one detection mode.
Score detect(const rawgen::Scene& s, uint32_t frames, float mode) {
    Detector d;
    ResultLibrary ovap;
    std::vector<uint8_t> frame(4512);
    std::vector<float> iCopy(1024), qCopy(1024);
    float* options = BDT_GetOptDataAsArray(d.h);
    const auto host = hostOptions();
    std::copy(host.begin(), host.end(), options);
    options[27] = mode;
    if (mode != 0) {
        int32_t status = -1;
        EXPECT_EQ(ovap.init(&status), 0);
        void* descriptor[6] = {options,          iCopy.data(),     qCopy.data(),
                               BDT_GetIPtr(d.h), BDT_GetQPtr(d.h), frame.data()};
        float** list = ovap.defineInout(0, descriptor);
        EXPECT_NE(list, nullptr);
        BDT_SetID(d.h, 0);
        BDT_InitOvapOutputDataPtr(d.h, list, 32);
        ovap.start(0);
    }
    Score score;
    std::vector<bool> matched(s.bubbles.size(), false);
    for (const auto& b : s.bubbles)
        if (b.timeMs < frames * rawgen::kFramePeriodMs && b.sizeUm >= 2 * kThreshold)
            ++score.expected;
    for (uint32_t f = 0; f < frames; ++f) {
        rawgen::makeFrame(s, rawgen::Layout::firmware7(), f, frame.data());
        BDBubbleOutput rec;
        EXPECT_EQ(BDT_ProcessBubbleRawData(d.h, frame.data(), &rec), 0);
        EXPECT_EQ(BDT_Execute(d.h, options, &rec.count), 0);
        for (int32_t k = 0; k < static_cast<int32_t>(rec.count); ++k) {
            const BDBubble* b = BDT_GetBubble(d.h, k);
            bool hit = false;
            for (size_t n = 0; n < s.bubbles.size() && !hit; ++n) {
                const auto& want = s.bubbles[n];
                const double sample =
                    (want.timeMs - f * rawgen::kFramePeriodMs) / rawgen::kSamplePeriodMs;
                if (matched[n] || b->frameCounter != static_cast<float>(f + 1) ||
                    std::fabs(b->peakIndex - sample) > kSampleTolerance)
                    continue;
                hit = matched[n] = true;
                ++score.found;
                if (std::fabs(b->size - want.sizeUm) <= 0.1 * want.sizeUm) ++score.sizedWell;
            }
            if (!hit) ++score.falseAlarms;
        }
        BDT_ClearBubbleCurrentFrame(d.h);
    }
    return score;
}

void expectGood(const Score& s, uint32_t frames) {
    EXPECT_GE(s.found, std::ceil(0.98 * s.expected)) << s.found << " of " << s.expected;
    EXPECT_GE(s.sizedWell, std::ceil(0.98 * s.expected)) << s.sizedWell << " sized within 10 %";
    EXPECT_LE(s.falseAlarms * 1000, static_cast<int>(frames)) << s.falseAlarms << " false alarms";
}

TEST(BDDetection, OwnDetectionFindsAndSizesTheSceneAndIgnoresTheOtherDirection) {
    constexpr uint32_t frames = 150;
    const Score forward = detect(scene(frames, false), frames, 0);
    EXPECT_EQ(forward.expected, 300);
    expectGood(forward, frames);
    const Score noise = detect(scene(1000, false, false), 1000, 0);
    EXPECT_LE(noise.falseAlarms, 1);
    const Score reversed = detect(scene(1000, true), 1000, 0);
    EXPECT_EQ(reversed.found, 0);
    EXPECT_LE(reversed.falseAlarms, 1);
}

TEST(BDDetection, ResultLibraryModesFindTheSceneToo) {
    constexpr uint32_t frames = 150;
    for (float mode : {1.0f, 2.0f}) {
        SCOPED_TRACE(mode);
        expectGood(detect(scene(frames, false), frames, mode), frames);
        EXPECT_LE(detect(scene(1000, false, false), 1000, mode).falseAlarms, 1);
    }
}

// A frame that meets a rebuild skips the weighting and the smoothing, so its bubbles may differ
// from either option set's; what holds is a bounded list of finite sizes.
TEST(BDDetection, RunsStayCleanWhileOptionsAreRebuiltOnAnotherThread) {
    BDT_SetLogCallback(nullptr);  // the rebuilds log every time
    const auto s = scene(200, false);
    Detector d;
    std::mutex m;
    std::condition_variable cv;
    int rebuilds = 0;
    std::atomic<bool> done{false};
    std::thread other([&] {
        auto a = hostOptions(), b = hostOptions();
        b[19] = 25;
        b[9] = 3000;
        b[7] = 2;
        b[8] = -20;
        for (int n = 0; !done.load(); ++n) {
            EXPECT_EQ(BDT_ReinitOpts(d.h, (n % 2 ? b : a).data()), 0);
            std::lock_guard g(m);
            ++rebuilds;
            cv.notify_all();
        }
    });
    // The rebuilding thread ends however this test leaves.
    struct Join {
        std::atomic<bool>& done;
        std::thread& t;
        ~Join() {
            done = true;
            t.join();
        }
    } join{done, other};
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(60), [&] { return rebuilds > 0; }));
    }
    const auto options = hostOptions();
    // Accepted bubbles lie more than a half window apart.
    const float halfWindow = options[1] * 1000.0f / 40.0f;
    const float most = 2048.0f / halfWindow + 1.0f;
    for (uint32_t f = 0; f < 200; ++f) {
        const auto frame = bdtest::bubbleFrame(s, f);
        BDBubbleOutput rec;
        ASSERT_EQ(BDT_ProcessBubbleRawData(d.h, frame.data(), &rec), 0);
        ASSERT_EQ(BDT_Execute(d.h, options.data(), &rec.count), 0);
        ASSERT_LE(rec.count, most) << f;
        for (int32_t k = 0; k < static_cast<int32_t>(rec.count); ++k) {
            const BDBubble* b = BDT_GetBubble(d.h, k);
            ASSERT_NE(b, nullptr);
            ASSERT_TRUE(std::isfinite(b->size) && b->size > 0) << f;
        }
    }
}

TEST(BDDetection, AloneInItsFolderItLogsToStandardOutputAndCallsNoResultLibrary) {
    // A copy of the detector in a folder of its own finds no result library beside it.
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("bd_unbound_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::copy_file(MV_DIST_DIR "/libBubDetector.so", dir / "libBubDetector.so",
                  fs::copy_options::overwrite_existing);
    sys::DynLib alone;
    ASSERT_TRUE(alone.open(dir / "libBubDetector.so")) << alone.lastError();
    decltype(&BDT_CreateDataObj) create = nullptr;
    decltype(&BDT_DestroyDataObj) destroy = nullptr;
    decltype(&BDT_InitOvapOutputDataPtr) attach = nullptr;
    decltype(&BDT_Execute) execute = nullptr;
    ASSERT_TRUE(
        alone.bind(create, "BDT_CreateDataObj") && alone.bind(destroy, "BDT_DestroyDataObj") &&
        alone.bind(attach, "BDT_InitOvapOutputDataPtr") && alone.bind(execute, "BDT_Execute"));
    ASSERT_NE(reinterpret_cast<void*>(create), reinterpret_cast<void*>(&BDT_CreateDataObj));
    {
        // Its logger has no callback yet: the lines go to standard output.
        const fs::path captured = dir / "stdout.txt";
        std::fflush(stdout);
        const int saved = ::dup(1);
        FILE* file = std::fopen(captured.c_str(), "w");
        ASSERT_NE(file, nullptr);
        ::dup2(::fileno(file), 1);
        destroy(create());
        std::fflush(stdout);
        ::dup2(saved, 1);
        ::close(saved);
        std::fclose(file);
        std::ifstream in(captured);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(text.find(" INFO:" + std::to_string(::getpid()) +
                            "  BDDataObj:BDDataObj::fftInit:209 - Init Fft\n"),
                  std::string::npos)
            << text;
    }

    // The result library serves slot 0 from silent samples: a bound call clears the envelope.
    ResultLibrary ovap;
    int32_t status = -1;
    ASSERT_EQ(ovap.init(&status), 0);
    std::vector<float> options = hostOptions(), silent(1024, 0.0f);
    std::vector<uint8_t> frame = bdtest::bubbleFrame(rawgen::Scene{}, 0);
    void* descriptor[6] = {options.data(), silent.data(), silent.data(),
                           silent.data(),  silent.data(), frame.data()};
    float** list = ovap.defineInout(0, descriptor);
    ASSERT_NE(list, nullptr);
    options[27] = 2;
    std::vector<float> env(1024, 0.0f);
    for (int c : {200, 500, 800})
        for (int k = c - 40; k <= c + 40; ++k)
            env[static_cast<size_t>(k)] = 100.0f * std::exp(-0.5f * (k - c) * (k - c) / 100.0f);
    float found[2] = {-1, -1};
    int n = 0;
    for (auto [make, drop, use, run] : {std::tuple{&BDT_CreateDataObj, &BDT_DestroyDataObj,
                                                   &BDT_InitOvapOutputDataPtr, &BDT_Execute},
                                        std::tuple{create, destroy, attach, execute}}) {
        std::copy(env.begin(), env.end(), list[8] + 512);
        std::copy(env.begin(), env.end(), list[3] + 512);
        BDT_HANDLE h = make();
        use(h, list, 32);
        EXPECT_EQ(run(h, options.data(), &found[n++]), 0);
        drop(h);
    }
    EXPECT_EQ(found[0], 0.0f);  // bound: the result library's silent envelope
    EXPECT_EQ(found[1], 3.0f);  // unbound: what the arrays held
    alone.close();
    fs::remove_all(dir);
}

}  // namespace

namespace {

// Every output array and the bubbles of a few frames with bubbles, the spectrum's mirror
// subtraction and the band-pass weighting on, as bytes.
std::string detectionBytes() {
    BDT_SetLogCallback(nullptr);
    const auto s = scene(6, false);
    Detector d;
    auto options = hostOptions();
    options[13] = 1;
    options[14] = 1;
    std::vector<uint8_t> frame(4512);
    std::string bytes;
    auto put = [&](const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); };
    for (uint32_t f = 0; f < 6; ++f) {
        rawgen::makeFrame(s, rawgen::Layout::firmware7(), f, frame.data());
        BDBubbleOutput rec;
        EXPECT_EQ(BDT_ProcessBubbleRawData(d.h, frame.data(), &rec), 0);
        const float count = d.run(options);
        for (int32_t k = 0; k < BDT_OUTPUT_COUNT; ++k)
            put(d.at(k), sizeof(float) * (k == 16 ? 2048 : BDT_SIGNAL_LENGTH));
        for (const BDBubble& b : d.bubbles()) put(&b, sizeof b);
        put(&count, sizeof count);
        BDT_ClearBubbleCurrentFrame(d.h);
    }
    return bytes;
}

}  // namespace

// The transforms' plans do not depend on timings: a process of its own computes the same bits.
TEST(BDDetection, OneInputGivesTheSameBitsInEveryProcess) {
    namespace fs = std::filesystem;
    if (const char* to = std::getenv("MV_BD_BITS_TO")) {
        std::ofstream(to, std::ios::binary) << detectionBytes();
        return;
    }
    const std::string mine = detectionBytes();
    const fs::path dir = fs::temp_directory_path() / ("bd_bits_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "bits.bin";
    const auto child =
        testproc::run(fs::read_symlink("/proc/self/exe"),
                      {"--gtest_filter=BDDetection.OneInputGivesTheSameBitsInEveryProcess"}, dir,
                      {"MV_BD_BITS_TO=" + file.string()});
    ASSERT_TRUE(child.exited && child.status == 0) << child.out << child.err;
    std::ifstream in(file, std::ios::binary);
    const std::string theirs((std::istreambuf_iterator<char>(in)), {});
    fs::remove_all(dir);
    ASSERT_EQ(theirs.size(), mine.size());
    const auto at = std::mismatch(mine.begin(), mine.end(), theirs.begin()).first - mine.begin();
    EXPECT_EQ(at, static_cast<std::ptrdiff_t>(mine.size())) << "first differing byte " << at;
}
