#pragma once
// Module state of the measurement threads and the reading thread body: one reading thread
// per started board slot (0, 1, 2 = slots A, B, C).

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>

#include "rawdata_file.h"

namespace thr {

inline constexpr int kSlots = 3;
inline constexpr std::size_t kFrameSize = rawfile::kRecordSize;
inline constexpr uint8_t kWatchdogLimit = 10;
inline constexpr int32_t kDefaultFrameDelayMs = 40;

enum ThrState : int32_t { kNotStarted = 0, kRunning = 1, kEnded = 2 };

struct Slot {
    alignas(16) uint8_t frame[kFrameSize] = {};
    std::atomic<int32_t> thrState{kNotStarted};
    // True from the start of a thread until after its last action; a slot is never given a
    // second thread while this is set.
    std::atomic<bool> alive{false};
    uint8_t watchdogCounter = 0;
    uint8_t watchdogLimit = kWatchdogLimit;
    std::filesystem::path simPath;  // written only while no thread runs on the slot
    std::atomic<uint32_t> simIndex{0};
    std::atomic<int32_t> jumpStep{0};
    std::filesystem::path rawPath;  // under Module::rawLock
    bool rawErrorShown = false;     // reading thread only
    bool simErrorShown = false;     // reading thread only
};

struct Module {
    Slot slot[kSlots];
    std::atomic<uint8_t> stop{0};
    std::atomic<uint8_t> simulation{0};
    std::atomic<uint8_t> rawSaving{0};
    std::atomic<uint8_t> loop{0};
    std::atomic<int32_t> frameDelayMs{kDefaultFrameDelayMs};
    std::mutex rawLock;
};

// One instance per process; never destroyed, so a thread still running at exit finds it.
Module& module();

// Thread body for slot `s`; `device` is null in a file simulation. The starter sets
// `alive` and a state of 0 before the thread is created.
void readingThread(int s, void* device);

}  // namespace thr
