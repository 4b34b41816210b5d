// The measurement thread manager's online path through the real libPlovkit.so and libQuen.so on
// simulated boards: start, frames to the calculation, watchdog resets, stop with its sequence.
// Nothing of the SDK is linked into this test: it loads the run tree's libraries as a host does.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "boardsim.h"
#include "linkvex.h"
#include "wait_for.h"

namespace {

using Clock = std::chrono::steady_clock;

std::array<std::atomic<int>, 3> gFrames{};
void countFrame(uint8_t devid, float*) {
    if (devid < 3) gFrames[devid].fetch_add(1);
}

template <class F>
F sym(void* lib, const char* name) {
    return reinterpret_cast<F>(dlsym(lib, name));
}

int64_t msSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

using mvtest::waitFor;

// Requests of one command code a board received.
std::vector<std::vector<uint8_t>> requests(const boardsim::Board& b, uint8_t code) {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& m : b.received())
        if (m.size() == 64 && m[0] == 0xFC && m[63] == 0xFD && m[3] == code) out.push_back(m);
    return out;
}

class OnlinePath : public ::testing::Test {
  protected:
    using FnVoid = int32_t (*)();
    using FnU8 = int32_t (*)(uint8_t);
    using FnI32 = int32_t (*)(int32_t);
    using FnU32 = int32_t (*)(uint32_t);
    using FnLayout = int32_t (*)(int32_t, int32_t, int32_t, int32_t);
    using FnStart = int32_t (*)(void*, void*, void*);
    using FnStop = int32_t (*)(void*, void*, void*, int32_t);
    using FnState = int32_t (*)(uint8_t);
    using FnCallback = int32_t (*)(void (*)(uint8_t, float*));

    void SetUp() override {
        const std::string dist = MV_DIST_DIR;
        // The thread manager binds libPlovkit.so and libQuen.so beside itself: these very files.
        sdk_ = dlopen((dist + "/libPlovkit.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        quen_ = dlopen((dist + "/libQuen.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        thr_ = dlopen((dist + "/libTrxThrMgmt.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(sdk_, nullptr) << dlerror();
        ASSERT_NE(quen_, nullptr) << dlerror();
        ASSERT_NE(thr_, nullptr) << dlerror();
        scan_ = sym<FnVoid>(sdk_, "DSK_ScanAndConnect");
        ASSERT_NE(scan_, nullptr) << "DSK_ScanAndConnect";
        start_ = sym<FnStart>(thr_, "ThrMgmt_Start");
        stop_ = sym<FnStop>(thr_, "ThrMgmt_Stop");
        state_ = sym<FnState>(thr_, "ThrMgmt_GetThrState");
        ASSERT_TRUE(start_ && stop_ && state_);

        boardsim::Bench::instance().configureDefault(2);
        boardsim::Bench::instance().setSpeed(2.0);
        // Trace lines of the SDK and the transport are dropped.
        sym<int32_t (*)(void (*)(const char*))>(sdk_, "DSK_SetLoggingCallback")(nullptr);
        // The main program's start-up sequence.
        sym<FnU8>(sdk_, "DSK_Mute")(1);
        ASSERT_EQ(sym<FnVoid>(sdk_, "DSK_Init")(), 0);
        sym<FnI32>(sdk_, "DSK_SetStmFirmwareIdent")(5);
        sym<FnU8>(sdk_, "DSK_SetWatchDogAvailable")(1);
        ASSERT_EQ(sym<FnLayout>(sdk_, "DSK_SetUsbRawDataSize")(2000, 2000, 0, 512), 0);
        ASSERT_EQ(sym<FnU32>(sdk_, "DSK_SetUsbTimeoutMilliSec")(500), 500);
        ASSERT_EQ(scan_(), 2);
        h_[0] = LVX_GetDeviceHandle(0);
        h_[1] = LVX_GetDeviceHandle(1);
        ASSERT_TRUE(h_[0] && h_[1]);

        ASSERT_EQ(sym<FnVoid>(quen_, "_quen_init")(), 0);
        for (auto& f : gFrames) f = 0;
        sym<FnCallback>(quen_, "_quen_setCallbackproc")(countFrame);
        for (size_t i = 0; i < 2; ++i) board(i).clearReceived();
    }
    void TearDown() override {
        if (quen_) sym<FnCallback>(quen_, "_quen_setCallbackproc")(nullptr);
        if (sdk_) sym<FnVoid>(sdk_, "DSK_Deinit")();
        LVX_Deinit();
        boardsim::Bench::instance().clear();
        boardsim::Bench::instance().setSpeed(1.0);
        // The libraries stay loaded: the process ends with the test program.
    }
    boardsim::Board& board(size_t i) { return *boardsim::Bench::instance().board(i); }

    void* sdk_ = nullptr;
    void* quen_ = nullptr;
    void* thr_ = nullptr;
    FnVoid scan_ = nullptr;
    FnStart start_ = nullptr;
    FnStop stop_ = nullptr;
    FnState state_ = nullptr;
    std::array<void*, 2> h_{};
};

TEST_F(OnlinePath, FramesReachTheCalculationWatchdogEveryEleventhAndStopRunsItsSequence) {
    ASSERT_EQ(start_(h_[0], h_[1], nullptr), 0);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(requests(board(i), 0x80).size(), 1u) << i;
        EXPECT_TRUE(board(i).streaming());
    }
    // Frames read as 512 + 4000 bytes reach the calculation of both slots.
    ASSERT_TRUE(waitFor([] { return gFrames[0] >= 45 && gFrames[1] >= 45; }, 10000))
        << gFrames[0] << " " << gFrames[1];
    EXPECT_EQ(gFrames[2].load(), 0);
    EXPECT_EQ(state_(0), 1);
    EXPECT_EQ(state_(1), 1);

    const auto stopStarted = Clock::now();
    EXPECT_EQ(stop_(h_[0], h_[1], nullptr, 0), 0);
    EXPECT_LT(msSince(stopStarted), 5000 + 3000);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(state_(static_cast<uint8_t>(i)), 2);
        EXPECT_FALSE(board(i).streaming());
        // One reset per eleven frames read; the thread may have read one more frame than the
        // calculation saw.
        const int frames = gFrames[i].load();
        const auto resets = static_cast<int>(requests(board(i), 0x25).size());
        EXPECT_GE(resets, frames / 11 - 1);
        EXPECT_LE(resets, (frames + 1) / 11 + 1);
        EXPECT_GE(resets, 3);
        // The stop sequence: stop request, then the header request with identity 0x42.
        const auto stops = requests(board(i), 0x82);
        const auto headers = requests(board(i), 0x26);
        ASSERT_EQ(stops.size(), 1u);
        ASSERT_EQ(headers.size(), 1u);
        EXPECT_EQ(headers[0][10], 0x42);
        EXPECT_EQ(headers[0][62], 0x42);
    }
}

TEST_F(OnlinePath, StopOfAThreadBlockedInAReadEndsInTime) {
    ASSERT_EQ(start_(h_[0], h_[1], nullptr), 0);
    ASSERT_TRUE(waitFor([] { return gFrames[0] >= 5 && gFrames[1] >= 5; }, 10000));
    // Slow boards: a reading thread spends nearly all its time blocked in a read.
    boardsim::Bench::instance().setSpeed(0.25);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(state_(0), 1);
    ASSERT_EQ(state_(1), 1);
    const auto stopStarted = Clock::now();
    const int32_t result = stop_(h_[0], h_[1], nullptr, 1);
    EXPECT_LT(msSince(stopStarted), 5000);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(state_(0), 2);
    EXPECT_EQ(state_(1), 2);
}

}  // namespace
