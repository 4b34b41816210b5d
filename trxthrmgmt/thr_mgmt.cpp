// The ThrMgmt_ exports: starting, steering, polling and stopping the reading threads.

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "export_guard.h"
#include "request_packets.h"
#include "sys.h"
#include "thr_binding.h"
#include "thr_reading.h"
#include "trxthrmgmt.h"

namespace {

constexpr int32_t kOk = 0;
constexpr int32_t kNoDevice = -1;
constexpr int32_t kNotRunning = -64993;  // also: the boards did not answer the stop sequence
constexpr int32_t kStopTimeout = -64994;
constexpr int32_t kVersionUnreadable = -64995;
constexpr int32_t kNoVersion = -64996;

constexpr int64_t kStopWaitMs = 5000;
constexpr int64_t kKillWaitMs = 1000;
constexpr int64_t kStartPauseMs = 100;
constexpr int32_t kStopWriteTimeoutMs = 50;
constexpr uint8_t kHeaderRequestId = 0x42;
constexpr int32_t kHeaderBytes = 512;

// Calling-thread state: the threads of the last start and the running flag.
struct Listed {
    std::thread thread;  // every thread stays joinable until it has ended and is joined
    int slot;
};
struct Control {
    std::vector<Listed> threads;
    std::array<bool, thr::kSlots> started{};
    std::atomic<uint8_t> running{0};
};

Control& control() {
    static Control* c = new Control;  // never destroyed: a listed thread must not end the process
    return *c;
}

int64_t nowMs() {
    return sys::monotonicMicros() / 1000;
}

bool anyAlive() {
    for (auto& sl : thr::module().slot)
        if (sl.alive.load()) return true;
    return false;
}

// Waits until no thread of any run is alive (the stop flag is set), at most `boundMs`.
bool waitAllEnded(int64_t boundMs) {
    const int64_t begin = nowMs();
    while (anyAlive()) {
        if (nowMs() - begin > boundMs) return false;
        std::this_thread::yield();
    }
    return true;
}

// Joins the listed threads; with `onlyEnded`, threads still alive stay listed.
void joinListed(bool onlyEnded) {
    auto& c = control();
    std::vector<Listed> keep;
    for (auto& l : c.threads) {
        if (!l.thread.joinable()) continue;
        if (onlyEnded && thr::module().slot[l.slot].alive.load())
            keep.push_back(std::move(l));
        else
            l.thread.join();
    }
    c.threads = std::move(keep);
}

// A slot never gets a second thread: threads of an earlier run (a stop that timed out, or
// no stop at all) are told to end first, within the stop's bound.
bool ensureIdle() {
    if (anyAlive()) {
        thr::module().stop.store(1);
        if (!waitAllEnded(kStopWaitMs)) {
            joinListed(true);
            return false;
        }
    }
    joinListed(false);
    return true;
}

bool startThread(int s, void* device) {
    auto& c = control();
    auto& sl = thr::module().slot[s];
    // Running from here on, so that a state other than 1 always means no thread of this
    // start can still touch the calculation, the board or the callback's data.
    sl.thrState.store(thr::kRunning);
    sl.alive.store(true);
    try {
        c.threads.reserve(thr::kSlots);  // the push below cannot throw once the thread runs
        c.threads.push_back({std::thread(thr::readingThread, s, device), s});
        c.started[s] = true;
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "TrxThrMgmt: reading thread of slot %d not started: %s\n", s,
                     e.what());
        sl.thrState.store(thr::kEnded);
        sl.alive.store(false);
        return false;
    }
}

template <class StartBoard>
int32_t startOnline(void* h0, void* h1, void* h2, StartBoard&& startBoard) {
    void* const h[thr::kSlots] = {h0, h1, h2};
    if (!h0 && !h1 && !h2) return kNoDevice;
    if (!ensureIdle()) return kStopTimeout;
    auto& m = thr::module();
    auto& c = control();
    m.stop.store(0);
    c.running.store(0);
    for (auto& sl : m.slot) {
        sl.simIndex.store(0);
        sl.jumpStep.store(0);
    }
    m.simulation.store(0);
    for (void* d : h)
        if (d) startBoard(d);
    sys::sleepMs(kStartPauseMs);
    m.stop.store(0);
    c.threads.clear();
    c.started.fill(false);
    for (int s = 0; s < thr::kSlots; ++s)
        if (h[s]) startThread(s, h[s]);
    c.running.store(1);
    return kOk;
}

std::filesystem::path pathOf(const char* text) {
    if (!text || !*text) return {};
    return sys::pathFromCp1252(text);
}

int32_t frameDelayOf(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(v);  // truncated towards zero
}

}  // namespace

MV_API int32_t ThrMgmt_Start(void* h0, void* h1, void* h2) {
    return sys::guardExport(kNotRunning, "ThrMgmt_Start", [&] {
        return startOnline(h0, h1, h2, [](void* d) {
            if (auto f = thrbind::bound().startMeasuring) f(d);
        });
    });
}

MV_API int32_t ThrMgmt_StartSimulatedMeasuring(void* h0, void* h1, void* h2, uint16_t amplitude,
                                               uint16_t slope, uint16_t bubbleFrequency,
                                               uint16_t dopplerFrequency) {
    return sys::guardExport(kNotRunning, "ThrMgmt_StartSimulatedMeasuring", [&] {
        return startOnline(h0, h1, h2, [&](void* d) {
            if (auto f = thrbind::bound().startSimulatedMeasuring)
                f(d, amplitude, slope, bubbleFrequency, dopplerFrequency);
        });
    });
}

MV_API int32_t ThrMgmt_StartSim(const char* file0, const char* file1, const char* file2,
                                const float* cfg) {
    return sys::guardExport(kNotRunning, "ThrMgmt_StartSim", [&] {
        if (!ensureIdle()) return kStopTimeout;
        auto& m = thr::module();
        auto& c = control();
        m.simulation.store(1);
        if (cfg) {
            m.loop.store(cfg[0] != 0.0f ? 1 : 0);  // a NaN counts as not zero
            m.frameDelayMs.store(frameDelayOf(cfg[1]));
        }
        m.stop.store(0);
        c.running.store(0);
        for (auto& sl : m.slot) {
            sl.jumpStep.store(0);
            sl.simPath.clear();
            sl.simIndex.store(1);
        }
        c.threads.clear();
        c.started.fill(false);
        const char* files[thr::kSlots] = {file0, file1, file2};
        for (int s = 0; s < thr::kSlots; ++s) {
            const std::filesystem::path p = pathOf(files[s]);
            std::error_code ec;
            if (p.empty() || !std::filesystem::exists(p, ec)) continue;
            m.slot[s].simPath = p;
            startThread(s, nullptr);
        }
        c.running.store(1);
        return kOk;
    });
}

MV_API int32_t ThrMgmt_JumpSimData(uint8_t slot, int32_t step) {
    if (slot >= thr::kSlots) return kNoDevice;
    thr::module().slot[slot].jumpStep.store(step);
    return kOk;
}

MV_API int32_t ThrMgmt_SaveRaw(uint8_t save, const char* path0, const char* path1,
                               const char* path2) {
    return sys::guardExport(kNotRunning, "ThrMgmt_SaveRaw", [&] {
        std::filesystem::path p[thr::kSlots] = {pathOf(path0), pathOf(path1), pathOf(path2)};
        auto& m = thr::module();
        std::lock_guard<std::mutex> lock(m.rawLock);
        m.rawSaving.store(save ? 1 : 0);
        for (int s = 0; s < thr::kSlots; ++s) m.slot[s].rawPath.swap(p[s]);
        return kOk;
    });
}

MV_API int32_t ThrMgmt_GetThrState(uint8_t slot) {
    if (slot >= thr::kSlots) return -1;
    return thr::module().slot[slot].thrState.load();
}

MV_API int32_t ThrMgmt_StartSlot(uint8_t slot, void* h) {
    return sys::guardExport(kNotRunning, "ThrMgmt_StartSlot", [&] {
        if (slot >= thr::kSlots || !h) return kNoDevice;
        auto& m = thr::module();
        auto& c = control();
        if (!c.running.load() || m.stop.load() || m.simulation.load()) return kNotRunning;
        if (m.slot[slot].alive.load()) return kStopTimeout;
        joinListed(true);  // the slot's ended thread of this start, among others ended
        if (auto f = thrbind::bound().startMeasuring) f(h);
        m.slot[slot].simIndex.store(0);
        m.slot[slot].jumpStep.store(0);
        return startThread(slot, h) ? kOk : kNotRunning;
    });
}

MV_API int32_t ThrMgmt_Stop(void* h0, void* h1, void* h2, int32_t fast) {
    return sys::guardExport(kNotRunning, "ThrMgmt_Stop", [&] {
        auto& m = thr::module();
        auto& c = control();
        if (!c.running.load()) return kNotRunning;
        m.stop.store(1);
        c.running.store(0);
        sys::sleepMs(kStartPauseMs);

        bool timedOut = false;
        const bool anyStarted = c.started[0] || c.started[1] || c.started[2];
        if (anyStarted) {
            const int64_t begin = nowMs();
            for (;;) {
                bool allEnded = true;
                for (int s = 0; s < thr::kSlots; ++s)
                    if (c.started[s] && m.slot[s].thrState.load() != thr::kEnded) allEnded = false;
                if (allEnded) break;
                if (nowMs() - begin > kStopWaitMs) {
                    timedOut = true;
                    break;
                }
                std::this_thread::yield();
            }
        }
        // Threads that have not ended stay listed for ThrMgmt_Kill; joining them here could
        // block the caller without bound.
        joinListed(timedOut);
        if (timedOut) return kStopTimeout;
        if (m.simulation.load() || fast != 0) return kOk;

        void* const h[thr::kSlots] = {h0, h1, h2};
        const auto& b = thrbind::bound();
        reqpkt::Packet stopPacket = reqpkt::kStopRequest;  // the write takes a mutable buffer
        for (void* d : h) {
            if (!d || !b.write) continue;
            int32_t written = 0;
            b.write(d, stopPacket.data(), 64, &written, kStopWriteTimeoutMs, 0);
        }
        for (void* d : h)
            if (d && b.purgeDevice) b.purgeDevice(d);
        uint8_t header[kHeaderBytes];
        bool headerFailed = false;
        for (void* d : h) {
            if (!d) continue;
            std::memset(header, 0, sizeof header);
            const int32_t r =
                b.readHeaderData ? b.readHeaderData(d, kHeaderRequestId, kHeaderBytes, header) : -1;
            if (r != 0) headerFailed = true;
        }
        return headerFailed ? kNotRunning : kOk;
    });
}

MV_API int32_t ThrMgmt_Kill(void) {
    return sys::guardExport(kOk, "ThrMgmt_Kill", [] {
        // No thread can be ended from outside: every loop ends at its next look at the stop
        // flag, and the wait for that is bounded. A thread still alive after it stays listed
        // (never detached) and is joined by the next start or the next call; its slot shows
        // state 1 until then.
        auto& c = control();
        const bool listed = !c.threads.empty();
        if (listed || anyAlive()) {
            thr::module().stop.store(1);
            waitAllEnded(kKillWaitMs);
            joinListed(true);
        }
        return kOk;
    });
}

MV_API int32_t ThrMgmt_Version(char* buffer) {
    return sys::guardExport(kVersionUnreadable, "ThrMgmt_Version", [&] {
        const auto file = sys::modulePath(reinterpret_cast<const void*>(&ThrMgmt_Version));
        if (file.empty()) return kNoVersion;
        const auto v = sys::readModuleVersion(file);
        if (!v) return kNoVersion;
        if (!buffer) return kVersionUnreadable;
        std::snprintf(buffer, 24, "%d.%d.%d.%d", v->major, v->minor, v->release, v->build);
        return kOk;
    });
}
