#include "thr_reading.h"

#include <cstdio>

#include "frame_acquisition.h"
#include "thr_binding.h"

namespace thr {
namespace {

// A partial record is computed but not saved. A file that cannot be opened is named once
// while the condition lasts; its thread goes on with frames of the sync bytes alone.
acq::Outcome simulationRead(Module& m, Slot& sl, int s) {
    const acq::Outcome r = acq::simulationRead(
        sl.simPath.c_str(), sl.simIndex, sl.jumpStep, acq::Partial::ProcessedUnsaved,
        acq::Simulation{m.loop, m.stop, m.frameDelayMs}, sl.frame);
    if (r.unopened && !sl.simErrorShown)
        std::fprintf(stderr, "TrxThrMgmt: simulation file cannot be opened (slot %d, %s)\n", s,
                     sl.simPath.c_str());
    sl.simErrorShown = r.unopened;
    return r;
}

void rawAppend(Module& m, Slot& sl, int s) {
    const auto report = [&sl, s](const std::filesystem::path& file) {
        // Reported once while the condition lasts; the reading thread never waits for a user.
        // The next frame tries again.
        if (sl.rawErrorShown) return;
        sl.rawErrorShown = true;
        std::fprintf(stderr,
                     "TrxThrMgmt: Error Writing Raw: Open file for writing raw data failed. "
                     "(slot %d, %s)\n",
                     s, file.c_str());
    };
    if (acq::rawAppend(m.rawLock, m.rawSaving, sl.rawPath, sl.frame, report) ==
        acq::Append::Written)
        sl.rawErrorShown = false;
}

// The cycle of one reading thread until the stop flag is set or a read gives no frame.
void cycle(Module& m, Slot& sl, int s, void* device) {
    const auto& b = thrbind::bound();
    while (!m.stop.load()) {
        acq::clearFrame(sl.frame);
        const bool simulation = m.simulation.load() != 0;
        const acq::Outcome r =
            simulation ? simulationRead(m, sl, s) : acq::boardRead(b.read, device, sl.frame);
        // A failed read leaves no frame to save.
        if (r.frame) rawAppend(m, sl, s);
        if (!r.deliver) break;
        if (!simulation && acq::watchdogDue(sl.watchdogCounter, sl.watchdogLimit) &&
            b.resetWatchDog)
            b.resetWatchDog(device);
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
    sl.simErrorShown = false;
    try {
        cycle(m, sl, s, device);
    } catch (...) {
        std::fprintf(stderr, "TrxThrMgmt: reading thread of slot %d ended by an exception\n", s);
    }
    sl.thrState.store(kEnded);
    sl.alive.store(false);
}

}  // namespace thr
