#pragma once
// The acquisition step of a reading thread: one frame from a board (head, board status, body)
// or from a raw-data file with its frame pacing, and the frame's append to the raw-data file.
// What the reading libraries do differently comes in as parameters; all state stays theirs.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

#include "raw_frame_layout.h"
#include "rawdata_file.h"

namespace acq {

inline constexpr int32_t kFrameBytes = static_cast<int32_t>(rawframe::kFrameSize);
inline constexpr int32_t kHeadBytes = static_cast<int32_t>(rawframe::kHeadSize);
inline constexpr int32_t kBodyBytes = kFrameBytes - kHeadBytes;
inline constexpr int32_t kReadTimeoutMs = 500;

static_assert(rawframe::kFrameSize == rawfile::kRecordSize);

// The SDK's read: device, buffer, count, transferred, time-out in ms, log flag.
using ReadFn = int32_t (*)(void*, uint8_t*, int32_t, int32_t*, int32_t, uint8_t);

// What one read produced.
struct Outcome {
    bool frame = false;     // a complete frame is in the buffer: it is saved when raw saving is on
    bool deliver = false;   // the cycle goes on to the watchdog and the processing
    bool unopened = false;  // the simulation file could not be opened: only the sync bytes came
};

// Empties the frame buffer and writes its sync markers, before each read.
void clearFrame(uint8_t* frame);

// Reads the head, goes on only while the board status says measuring, then reads the body.
Outcome boardRead(ReadFn read, void* device, uint8_t* frame);

// True when the board's watchdog is due for a reset (then the count starts over).
bool watchdogDue(uint8_t& counter, uint8_t limit);

// Waits `ms` (nothing when not positive); a set `stop` cuts the wait short.
template <class Flag>
void frameDelay(int32_t ms, const Flag& stop) {
    using Clock = std::chrono::steady_clock;
    if (ms <= 0) return;
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!stop.load()) {
        const auto now = Clock::now();
        if (now >= end) return;
        std::this_thread::sleep_for(
            std::min<Clock::duration>(end - now, std::chrono::milliseconds(5)));
    }
}

// A reading library's flags of a file simulation, read when the step needs them.
template <class Flag>
struct Simulation {
    const Flag& loop;  // after the last record the simulation goes on
    const Flag& stop;  // cuts the frame delay short
    const std::atomic<int32_t>& delayMs;
};
// Spelled out for compilers without aggregate deduction (clang 14).
template <class Flag>
Simulation(const Flag&, const Flag&, const std::atomic<int32_t>&) -> Simulation<Flag>;

// What becomes of a partial record at the file's end.
enum class Partial { EndsThread, ProcessedUnsaved };

struct NoPacing {
    void operator()() const {}
};

// Reads record `index` of `file` and moves `index` on by `step`. A file that cannot be opened
// gives a frame of the sync bytes alone, processed but not saved, and the index stays, so the
// thread goes on until it is stopped (and follows the file should it come back). The last
// record is saved but not processed unless the simulation loops. `pacing` runs after the
// frame delay.
template <class Flag, class Pacing = NoPacing>
Outcome simulationRead(const char* file, std::atomic<uint32_t>& index,
                       const std::atomic<int32_t>& step, Partial partial,
                       const Simulation<Flag>& sim, uint8_t* frame, Pacing&& pacing = {}) {
    const uint32_t at = index.load();
    const rawfile::ReadResult rr = rawfile::readRecord(file, at, frame);
    Outcome out{false, true, true};
    if (rr.opened) {
        const bool complete = rr.bytes == rawfile::kRecordSize;
        if (!complete && partial == Partial::EndsThread) return {};
        const rawfile::SimStep next = rawfile::nextSimRecord(at, rr.recordCount, step.load());
        index.store(next.next);
        out = Outcome{complete, !next.last || sim.loop.load(), false};
    }
    frameDelay(sim.delayMs.load(), sim.stop);
    pacing();
    return out;
}

enum class Append { Off, Written, Failed };

// Under `lock`: when `saving` is set and `file` names a file, appends the frame to it; a failed
// append calls `failed(file)` while the lock is still held.
template <class Flag, class Name, class Failed>
Append rawAppend(std::mutex& lock, const Flag& saving, const Name& file, const uint8_t* frame,
                 Failed&& failed) {
    std::lock_guard<std::mutex> g(lock);
    if (!saving.load() || file.empty()) return Append::Off;
    if (rawfile::appendRecord(file.c_str(), frame)) return Append::Written;
    failed(file);
    return Append::Failed;
}

}  // namespace acq
