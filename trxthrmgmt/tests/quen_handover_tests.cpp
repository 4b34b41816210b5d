// Hand-over to the real calculation library: the copy under test finds libQuen.so beside
// itself (the run tree's file, already loaded by this test program), so the callback
// registered here sees every frame that a reading thread computes.

#include <array>
#include <atomic>
#include <cmath>
#include <mutex>

#include "quen.h"
#include "rawgen.h"
#include "test_support.h"
#include "ut_quen.h"

using namespace thrtest;

namespace {

struct Seen {
    std::mutex lock;
    std::array<std::vector<uint32_t>, 3> frames;
    std::array<std::atomic<int>, 3> inside{};
    std::atomic<int> maxInside{0};
    std::function<void(int slot, uint32_t frame)> hook;
};
Seen* g_seen = nullptr;

void callback(uint8_t devid, float* outarr) {
    Seen& s = *g_seen;
    const int d = devid;
    if (d < 0 || d > 2) return;
    const int now = ++s.inside[d];
    int prev = s.maxInside.load();
    while (now > prev && !s.maxInside.compare_exchange_weak(prev, now)) {
    }
    const auto nr = static_cast<uint32_t>(std::lround(outarr[ut_quen::ENoutpara::frame]));
    {
        std::lock_guard<std::mutex> l(s.lock);
        s.frames[d].push_back(nr);
    }
    if (s.hook) s.hook(d, nr);
    --s.inside[d];
}

class QuenHandOver : public ThrTest {
  protected:
    void SetUp() override {
        ThrTest::SetUp();
        seen_ = std::make_unique<Seen>();
        g_seen = seen_.get();
        ASSERT_EQ(_quen_init(), 0);
        ASSERT_EQ(_quen_setCallbackproc(&callback), 0);
        for (int s = 0; s < 3; ++s) _quen_reset(s);
    }
    void TearDown() override {
        ThrTest::TearDown();  // ends any thread still running in the copy
        _quen_setCallbackproc(nullptr);
        _quen_free();
        g_seen = nullptr;
    }
    std::vector<uint32_t> frames(int slot) {
        std::lock_guard<std::mutex> l(seen_->lock);
        return seen_->frames[slot];
    }
    std::unique_ptr<Seen> seen_;
};

}  // namespace

// Three slots from files of the raw-data generator: each slot's thread hands records 1 to
// n-2 of its n records to the calculation in order, reads record n-1 (saved, not computed)
// and ends; raw saving writes every record read byte for byte.
TEST_F(QuenHandOver, ThreeSlotSimulationDeliversRecordsInOrderAndSavesThemByteIdentical) {
    Api& a = load({"libQuen.so"});
    ASSERT_TRUE(a.StartSim);
    const uint32_t frameCount[3] = {8, 5, 11};
    Bytes input[3];
    std::string in[3], out[3];
    for (int s = 0; s < 3; ++s) {
        in[s] = path("sim" + std::to_string(s) + ".rawvo3").string();
        out[s] = path("rec" + std::to_string(s) + ".rawvo3").string();
        rawgen::Scene scene;
        scene.seed = static_cast<uint32_t>(s + 1);
        scene.bubbles.push_back({60.0 + 40.0 * s, 200.0, 1500.0, 1.0});
        std::string error;
        ASSERT_TRUE(
            rawgen::writeRawFile(in[s], scene, rawgen::Layout::firmware7(), frameCount[s], &error))
            << error;
        input[s] = readAll(in[s]);
        ASSERT_EQ(input[s].size(), (frameCount[s] + 1) * kRec);
        writeAll(out[s], Bytes(input[s].begin(), input[s].begin() + kRec));
    }
    ASSERT_EQ(a.SaveRaw(1, out[0].c_str(), out[1].c_str(), out[2].c_str()), 0);
    const float cfg[2] = {0.0f, 2.0f};
    ASSERT_EQ(a.StartSim(in[0].c_str(), in[1].c_str(), in[2].c_str(), cfg), 0);
    EXPECT_TRUE(waitFor(
        [&] { return a.GetThrState(0) == 2 && a.GetThrState(1) == 2 && a.GetThrState(2) == 2; },
        3000));
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(a.Stop(nullptr, nullptr, nullptr, 0), 0);
    EXPECT_LT(msSince(t0), 1000);
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(frames(s), numbersFrom(1, frameCount[s] - 1)) << "slot " << s;
        EXPECT_EQ(readAll(out[s]), input[s]) << "slot " << s;
    }
    EXPECT_EQ(seen_->maxInside.load(), 1);
}

// Without libQuen.so beside the library nothing is computed, even though this process has
// the calculation loaded; the frames are still read and saved.
TEST_F(QuenHandOver, QuenAbsentBesideTheLibraryComputesNothing) {
    Api& a = load();
    ASSERT_TRUE(a.StartSim);
    const std::string in = path("sim.rawvo3").string();
    const std::string out = path("rec.rawvo3").string();
    makeRawFile(in, 0, 6);
    a.SaveRaw(1, out.c_str(), nullptr, nullptr);
    const float cfg[2] = {0.0f, 1.0f};
    ASSERT_EQ(a.StartSim(in.c_str(), nullptr, nullptr, cfg), 0);
    EXPECT_TRUE(waitFor([&] { return a.GetThrState(0) == 2; }, 30000));
    EXPECT_EQ(a.Stop(nullptr, nullptr, nullptr, 0), 0);
    EXPECT_TRUE(frames(0).empty());
    EXPECT_EQ(readAll(out).size(), 6 * kRec);
}

// A jump step set from the callback (on the reading thread) applies from the next advance;
// the last record wraps to record 1 in loop mode.
TEST_F(QuenHandOver, JumpFromTheCallbackFollowsTheIndexRules) {
    Api& a = load({"libQuen.so"});
    ASSERT_TRUE(a.StartSim);
    const std::string in = path("sim.rawvo3").string();
    makeRawFile(in, 0, 11);  // records 0..11
    seen_->hook = [&](int slot, uint32_t nr) {
        if (slot == 0 && nr == 2) a.JumpSimData(0, 2);
    };
    const float cfg[2] = {1.0f, 1.0f};
    ASSERT_EQ(a.StartSim(in.c_str(), nullptr, nullptr, cfg), 0);
    EXPECT_TRUE(waitFor([&] { return frames(0).size() >= 14; }, 30000));
    EXPECT_EQ(a.Stop(nullptr, nullptr, nullptr, 0), 0);
    auto seq = frames(0);
    ASSERT_GE(seq.size(), 14u);
    seq.resize(14);
    EXPECT_EQ(seq, (std::vector<uint32_t>{1, 2, 3, 5, 7, 9, 11, 1, 3, 5, 7, 9, 11, 1}));
}

// A thread held in the calculation past the stop's bound: the stop reports the time-out,
// the kill waits a bounded time, and the next start lets the old thread end before it gives
// the slot a new one, so a slot never runs two threads.
TEST_F(QuenHandOver, RestartAfterStopTimeoutNeverRunsTwoThreadsOnASlot) {
    Api& a = load({"libQuen.so"});
    ASSERT_TRUE(a.StartSim);
    const std::string in = path("sim.rawvo3").string();
    makeRawFile(in, 1, 30);
    std::atomic<bool> hold{true}, held{false};
    seen_->hook = [&](int slot, uint32_t nr) {
        if (slot != 1 || nr != 2 || !hold.load()) return;
        held = true;
        while (hold.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    const float cfg[2] = {1.0f, 1.0f};
    ASSERT_EQ(a.StartSim(nullptr, in.c_str(), nullptr, cfg), 0);
    ASSERT_TRUE(waitFor([&] { return held.load(); }, 30000));

    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(a.Stop(nullptr, nullptr, nullptr, 0), -64994);
    EXPECT_GE(msSince(t0), 5000);
    EXPECT_LT(msSince(t0), 6500);
    t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(a.Kill(), 0);
    EXPECT_GE(msSince(t0), 900);
    EXPECT_LT(msSince(t0), 2000);
    EXPECT_EQ(a.GetThrState(1), 1);  // still held

    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        hold = false;
    });
    t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(a.StartSim(nullptr, in.c_str(), nullptr, cfg), 0);
    EXPECT_GE(msSince(t0), 250);  // waited for the held thread
    release.join();
    EXPECT_TRUE(waitFor([&] { return frames(1).size() >= 8; }, 30000));
    EXPECT_EQ(a.Stop(nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(seen_->maxInside.load(), 1);
    // The old run ended at frame 2; the new run starts again at record 1.
    const auto seq = frames(1);
    ASSERT_GE(seq.size(), 8u);
    EXPECT_EQ(std::vector<uint32_t>(seq.begin(), seq.begin() + 5),
              (std::vector<uint32_t>{1, 2, 1, 2, 3}));
}
