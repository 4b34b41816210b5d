#include "GlobalVars.h"

#include <chrono>
#include <cstring>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "frame_acquisition.h"
#include "pavo_binding.h"
#include "pavo_state.h"
#include "request_packets.h"
#include "rvlog.h"

namespace GL {
namespace {

constexpr int kDrainReads = 10;
constexpr int32_t kPaceStepMs = 100;

using Clock = std::chrono::steady_clock;

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A simulation runs ahead of the host by at most one unread result.
void pace(const Path& p, int s) {
    auto& r = RvBPP::slots()[static_cast<size_t>(s)].results;
    int64_t w;
    {
        std::lock_guard<std::mutex> g(r.lock);
        w = r.writeIndex();
    }
    for (;;) {
        if (p.stop.load() || w == 0) return;
        int64_t rd;
        {
            std::lock_guard<std::mutex> g(r.lock);
            rd = r.readIndex();
        }
        if (rd >= w - 1) return;
        sleepMs(kPaceStepMs);
    }
}

// A partial record gives no frame: the thread ends. A file that cannot be opened gives frames
// of the sync bytes alone until the stop; it is logged once while the condition lasts.
acq::Outcome simulationRead(Path& p, Slot& sl, int s) {
    const acq::Outcome r = acq::simulationRead(
        sl.simFile.c_str(), sl.simIndex, sl.simStep, acq::Partial::EndsThread,
        acq::Simulation{p.loop, p.stop, p.frameDelayMs}, sl.frame.get(), [&p, s] { pace(p, s); });
    if (r.unopened && !sl.simErrorLogged)
        RVLOG(rvlog::INFO, "GL::execBubbleDetectThread")
            << "[GL::execBubbleDetectThread] simulation file cannot be opened (slot " << s << ", "
            << sl.simFile << ")";
    sl.simErrorLogged = r.unopened;
    return r;
}

void rawAppend(Path& p, Slot& sl) {
    acq::rawAppend(p.rawLock, p.rawSave, sl.rawFile, sl.frame.get(), [](const std::string& file) {
        throw std::runtime_error("Open file for appending raw data failed (filename: " + file +
                                 ")");
    });
}

// Reads one frame; only a frame actually read is saved and booked.
acq::Outcome acquire(Path& p, Slot& sl, int s, void* dev, bool simulation) {
    acq::clearFrame(sl.frame.get());
    const acq::Outcome r = simulation ? simulationRead(p, sl, s)
                                      : acq::boardRead(pavo::sdk().Read, dev, sl.frame.get());
    if (r.frame) {
        RvBPP::slots()[static_cast<size_t>(s)].book.update(sl.frame.get());
        rawAppend(p, sl);
    }
    return r;
}

void execBubbleDetectThread(int s, void* dev) {
    Path& p = path();
    Slot& sl = p.slot[static_cast<size_t>(s)];
    const auto& sdk = pavo::sdk();
    const bool simulation = p.simulation.load();
    if (!simulation && dev && sdk.Read) {
        for (int i = 0; i < kDrainReads; ++i) {
            int32_t got = 0;
            sdk.Read(dev, sl.frame.get(), kFrameBytes, &got, acq::kReadTimeoutMs, 0);
        }
    }
    sl.thrState.store(kRunning);
    sl.frameCounter.store(100);
    sl.wdEnabled = 1;
    sl.wdCounter = 0;
    sl.wdLimit = 10;
    sl.simErrorLogged = false;
    RvBPP::Slot& bpp = RvBPP::slots()[static_cast<size_t>(s)];
    while (!p.stop.load()) {
        try {
            if (!acquire(p, sl, s, dev, simulation).deliver) break;
            if (!simulation && sl.wdEnabled && acq::watchdogDue(sl.wdCounter, sl.wdLimit) &&
                sdk.ResetWatchDog)
                sdk.ResetWatchDog(dev);
            sl.frameCounter.fetch_add(1);
            RvBPP::processData(static_cast<uint8_t>(s), sl.frame.get(), env());
            if (const pavo_frame_cb cb = p.frameCb.load())
                cb(static_cast<uint8_t>(s), BDT_GetOutputDataPtr(bpp.detector),
                   bpp.resultArea.data(), BDT_GetFndBubDataPtr(bpp.detector),
                   BDT_GetOvapOutputDataPtr(bpp.detector));
            if (const float* i = BDT_GetIPtr(bpp.detector))
                std::memcpy(sl.iCopy.get(), i, kSignal * sizeof(float));
            if (const float* q = BDT_GetQPtr(bpp.detector))
                std::memcpy(sl.qCopy.get(), q, kSignal * sizeof(float));
        } catch (const std::exception& e) {
            RVLOG(rvlog::INFO, "GL::execBubbleDetectThread")
                << "[GL::execBubbleDetectThread] " << e.what();
        } catch (...) {
            RVLOG(rvlog::INFO, "GL::execBubbleDetectThread")
                << "[GL::execBubbleDetectThread] unknown exception";
        }
    }
    sl.frameCounter.store(1);
    sl.thrState.store(kEnded);
    sl.alive.store(false);
}

void startThread(Path& p, int s, void* dev) {
    Slot& sl = p.slot[static_cast<size_t>(s)];
    sl.thrState.store(kNotStarted);
    sl.frameCounter.store(0);
    sl.alive.store(true);
    try {
        std::thread(execBubbleDetectThread, s, dev).detach();
    } catch (...) {
        sl.alive.store(false);
        sl.thrState.store(kEnded);
        throw;
    }
    p.started.push_back(s);
}

bool anyAlive(const Path& p) {
    for (const Slot& sl : p.slot)
        if (sl.alive.load()) return true;
    return false;
}

bool waitNoneAlive(const Path& p, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (anyAlive(p)) {
        if (Clock::now() >= end) return false;
        sleepMs(2);
    }
    return true;
}

}  // namespace

Path& path() {
    static auto* p = new Path;
    return *p;
}

std::array<uint8_t, 64> stopRequest() {
    return reqpkt::kStopRequest;
}

RvBPP::Env env() {
    RvBPP::Env e;
    e.simulation = path().simulation.load();
    for (int k = 0; k < kSlots; ++k)
        e.hasBoard[static_cast<size_t>(k)] =
            pavo::state().slots[static_cast<size_t>(k)].load() != nullptr;
    return e;
}

bool endThreads() {
    Path& p = path();
    if (!anyAlive(p)) return true;
    p.stop.store(true);
    return waitNoneAlive(p, kStopWaitMs);
}

void startThreads() {
    Path& p = path();
    for (int s = 0; s < kSlots; ++s) {
        RvBPP::resetSlot(s);
        p.slot[static_cast<size_t>(s)].simIndex.store(1);
        p.slot[static_cast<size_t>(s)].simStep.store(1);
    }
    p.started.clear();
    if (p.simulation.load()) {
        for (int s = 0; s < kSlots; ++s) {
            std::error_code ec;
            if (std::filesystem::exists(p.slot[static_cast<size_t>(s)].simFile, ec))
                startThread(p, s, nullptr);
        }
        return;
    }
    for (int s = 0; s < kSlots; ++s)
        if (void* dev = pavo::state().slots[static_cast<size_t>(s)].load()) startThread(p, s, dev);
}

int32_t synchronThreads() {
    Path& p = path();
    RVLOG(rvlog::INFO, "GL::synchronThreads") << "Entering GL::synchronThreads";
    const auto end = Clock::now() + std::chrono::milliseconds(kStopWaitMs);
    bool ended = true;
    for (int s : p.started) {
        const Slot& sl = p.slot[static_cast<size_t>(s)];
        while (sl.alive.load() || sl.thrState.load() != kEnded) {
            if (Clock::now() >= end) {
                ended = false;
                break;
            }
            sleepMs(2);
        }
        if (!ended) break;
    }
    p.started.clear();
    RVLOG(rvlog::INFO, "GL::synchronThreads") << "Leaving GL::synchronThreads";
    return ended ? pavo_ok : pavo_thread_timeout;
}

}  // namespace GL
