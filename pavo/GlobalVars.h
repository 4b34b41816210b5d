#pragma once
// State of the acquisition path and its reading threads: one thread per started board slot
// reads frames from its board or from a raw-data file, hands them to the per-frame stage and
// tells the host through the frame callback.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "RvbppGlobalVars.h"
#include "pavo.h"
#include "raw_frame_layout.h"

namespace GL {

inline constexpr int kSlots = RvBPP::kSlots;
inline constexpr int kFrameBytes = static_cast<int>(rawframe::kFrameSize);
inline constexpr int kSignal = 1024;
inline constexpr int32_t kDefaultDelayMs = 35;
inline constexpr int32_t kStopWaitMs = 5000;

enum ThreadState : int32_t { kNotStarted = 0, kRunning = 1, kEnded = 2 };

struct Slot {
    std::unique_ptr<uint8_t[]> frame;  // one board frame, reused
    std::unique_ptr<float[]> iCopy, qCopy;
    void* ovapDescriptor[6] = {};
    std::string simFile;  // written only while no thread runs
    std::atomic<uint32_t> simIndex{1};
    std::atomic<int32_t> simStep{1};
    std::string rawFile;  // under Path::rawLock
    std::atomic<int32_t> thrState{kNotStarted};
    std::atomic<int32_t> frameCounter{0};
    // Set from the start of a thread until after its last action.
    std::atomic<bool> alive{false};
    uint8_t wdEnabled = 0, wdCounter = 0, wdLimit = 10;
    bool simErrorLogged = false;  // reading thread only
};

struct Path {
    std::atomic<bool> initialised{false};
    std::atomic<bool> simulation{true};
    std::atomic<bool> stop{false};
    std::atomic<bool> running{false};
    std::atomic<bool> rawSave{false};
    std::atomic<bool> loop{false};
    std::atomic<int32_t> frameDelayMs{kDefaultDelayMs};
    std::atomic<int32_t> priority{0};  // stored only
    std::atomic<pavo_frame_cb> frameCb{nullptr};
    std::array<uint8_t, 64> stopRequest{};
    std::vector<int> started;
    std::mutex rawLock;
    std::array<Slot, kSlots> slot;
};

// One instance per process; never destroyed, so a thread still running at exit finds it.
Path& path();

// The 64-byte stop request 0x82.
std::array<uint8_t, 64> stopRequest();

// What the per-frame stage needs to know of the slots.
RvBPP::Env env();

// True when no thread of an earlier start is alive, after asking them to end and waiting at
// most kStopWaitMs.
bool endThreads();

// Resets all slots and starts the threads of a start; a slot never gets two threads.
void startThreads();

// Waits for the started threads (logged); 0, or pavo_thread_timeout.
int32_t synchronThreads();

}  // namespace GL
