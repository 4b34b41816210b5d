#include "thr_reading.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "raw_frame_layout.h"
#include "sys.h"
#include "thr_binding.h"

namespace thr {
namespace {

constexpr int32_t kReadTimeoutMs = 500;
constexpr int32_t kHeadBytes = static_cast<int32_t>(rawframe::kHeadSize);
constexpr int32_t kBodyBytes = static_cast<int32_t>(kFrameSize - rawframe::kHeadSize);

// What one read produced.
struct ReadOutcome {
    bool frame;     // a complete frame is in the buffer: it is saved when raw saving is on
    bool deliver;   // the cycle goes on to the watchdog and the calculation
};

ReadOutcome onlineRead(Slot& sl, void* device) {
    const auto& b = thrbind::bound();
    if (!b.read) return {false, false};
    int32_t got = 0;
    int32_t r = b.read(device, sl.frame, kHeadBytes, &got, kReadTimeoutMs, 0);
    if (r < 0 || got != kHeadBytes) return {false, false};
    const uint8_t status = sl.frame[rawframe::head::BoardStatus.offset];
    if (status != rawframe::kBoardMeasuring && status != rawframe::kBoardMeasuringAlt)
        return {false, false};
    got = 0;
    r = b.read(device, sl.frame + kHeadBytes, kBodyBytes, &got, kReadTimeoutMs, 0);
    if (r < 0 || got != kBodyBytes) return {false, false};
    return {true, true};
}

// Frame pacing of a file simulation; a stop cuts the pause short.
void frameDelay(const Module& m) {
    const int32_t ms = m.frameDelayMs.load();
    if (ms <= 0) return;
    const int64_t end = sys::monotonicMicros() + int64_t{ms} * 1000;
    for (;;) {
        if (m.stop.load()) return;
        const int64_t left = end - sys::monotonicMicros();
        if (left <= 0) return;
        sys::sleepMicros(std::min<int64_t>(left, 5000));
    }
}

ReadOutcome simulationRead(Module& m, Slot& sl) {
    const uint32_t index = sl.simIndex.load();
    const rawfile::ReadResult rr = rawfile::readRecord(sl.simPath.c_str(), index, sl.frame);
    // A file that cannot be opened (or read) gives no frame: the thread ends.
    if (!rr.opened) return {false, false};
    const bool complete = rr.bytes == kFrameSize;
    ReadOutcome out{complete, true};
    const rawfile::SimStep next = rawfile::nextSimRecord(index, rr.recordCount, sl.jumpStep.load());
    sl.simIndex.store(next.next);
    if (next.last && !m.loop.load()) out.deliver = false;  // last record: saved, not computed
    frameDelay(m);
    return out;
}

void rawAppend(Module& m, Slot& sl, int s) {
    std::lock_guard<std::mutex> lock(m.rawLock);
    if (!m.rawSaving.load() || sl.rawPath.empty()) return;
    if (rawfile::appendRecord(sl.rawPath.c_str(), sl.frame)) {
        sl.rawErrorShown = false;
        return;
    }
    // Reported once while the condition lasts; the reading thread never waits for a user.
    // The next frame tries again.
    if (!sl.rawErrorShown) {
        sl.rawErrorShown = true;
        std::fprintf(stderr, "TrxThrMgmt: Error Writing Raw: Open file for writing raw data failed. "
                     "(slot %d, %s)\n", s, sl.rawPath.c_str());
    }
}

// The cycle of one reading thread until the stop flag is set or a read gives no frame.
void cycle(Module& m, Slot& sl, int s, void* device) {
    const auto& b = thrbind::bound();
    while (!m.stop.load()) {
        std::memset(sl.frame, 0, kFrameSize);
        rawframe::putSync(sl.frame);
        const bool simulation = m.simulation.load() != 0;
        const ReadOutcome r = simulation ? simulationRead(m, sl) : onlineRead(sl, device);
        // A failed read leaves no frame to save.
        if (r.frame) rawAppend(m, sl, s);
        if (!r.deliver) break;
        if (!simulation) {
            if (sl.watchdogCounter >= sl.watchdogLimit) {
                sl.watchdogCounter = 0;
                if (b.resetWatchDog) b.resetWatchDog(device);
            } else {
                ++sl.watchdogCounter;
            }
        }
        if (b.quenCalc) {
            b.quenCalc(s, simulation, sl.frame,
                       reinterpret_cast<const uint16_t*>(sl.frame + rawframe::kIBlock),
                       reinterpret_cast<const uint16_t*>(sl.frame + rawframe::kQBlock));
        }
    }
}

}  // namespace

Module& module() {
    static Module* m = new Module;
    return *m;
}

void readingThread(int s, void* device) {
    Module& m = module();
    Slot& sl = m.slot[s];
    sl.thrState.store(kRunning);
    sl.watchdogCounter = 0;
    sl.watchdogLimit = kWatchdogLimit;
    try {
        cycle(m, sl, s, device);
    } catch (...) {
        std::fprintf(stderr, "TrxThrMgmt: reading thread of slot %d ended by an exception\n", s);
    }
    sl.thrState.store(kEnded);
    sl.alive.store(false);
}

}  // namespace thr
