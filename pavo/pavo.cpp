// Pavo's own exports: slot handles, version and logging, the acquisition path's start-up,
// starts and stops, result hand-over and the diagnostic dump.

#include "pavo.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "GlobalVars.h"
#include "RvbppGlobalVars.h"
#include "bdoption.h"
#include "dialogs.h"
#include "export_guard.h"
#include "libbubdetector.h"
#include "linkvex.h"
#include "pavo_binding.h"
#include "pavo_state.h"
#include "rvlog.h"
#include "toolwen.h"

namespace {

constexpr const char* kSimFiles[3] = {"SimData_DEV0.rawvo3", "SimData_DEV1.rawvo3",
                                      "SimData_DEV2.rawvo3"};
constexpr int32_t kOvapOutputs = 32;
constexpr int kVersionMax = 512;
constexpr int kPartVersion = 1024;
constexpr int32_t kRealSingle = 7;  // element type code of single-precision data

template <class F>
int32_t guarded(const char* tag, F&& body) {
    return sys::guardExport<int32_t>(
        pavo_system_error, tag, std::forward<F>(body),
        [](const char* fn, const char* what) { RVLOG(rvlog::INFO, fn) << "exception: " << what; });
}

bool validSlot(int32_t s) {
    return s >= 0 && s < GL::kSlots;
}
bool initialised() {
    return GL::path().initialised.load();
}

// Refusal of a per-slot call: 0 when it may go on.
int32_t slotRefusal(int32_t s) {
    if (!validSlot(s)) return pavo_wrong_slot;
    if (!initialised()) return pavo_not_initialised;
    return 0;
}

std::string errorText(int32_t code) {
    char b[256];
    int32_t n = 0;
    pavo_get_error_code_string(code, b, &n);
    return std::string(b, static_cast<size_t>(std::max(0, n)));
}

uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) {
    return r | g << 8 | b << 16;
}

// Names of the detector's options, cut once from the index's definition text.
const std::vector<std::string>& optionNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        std::string_view t(kBdOptionsIndexText);
        while (!t.empty() && static_cast<int>(v.size()) < BdOptionsMaxIndex) {
            const size_t comma = t.find(',');
            std::string_view entry = t.substr(0, comma);
            entry.remove_prefix(std::min(entry.find_first_not_of(" \t\r\n"), entry.size()));
            v.emplace_back(entry.substr(0, entry.find_first_of("= \t\n")));
            if (comma == std::string_view::npos) break;
            t.remove_prefix(comma + 1);
        }
        return v;
    }();
    return names;
}

void freeObjects() {
    GL::Path& p = GL::path();
    const auto& ov = pavo::bound().ovap;
    for (int s = 0; s < GL::kSlots; ++s) {
        GL::Slot& sl = p.slot[static_cast<size_t>(s)];
        RvBPP::Slot& b = RvBPP::slots()[static_cast<size_t>(s)];
        if (b.detector) BDT_DestroyDataObj(b.detector);
        b.detector = nullptr;
        b.options = nullptr;
        sl.frame.reset();
        sl.iCopy.reset();
        sl.qCopy.reset();
    }
    if (ov.free) ov.free();
    p.initialised.store(false);
    p.running.store(false);
}

}  // namespace

MV_API int32_t pavo_assign_usb_handles(void* h0, void* h1, void* h2) {
    return guarded("pavo_assign_usb_handles", [&] {
        auto& s = pavo::state();
        s.slots[0] = h0;
        s.slots[1] = h1;
        s.slots[2] = h2;
        // Eight digits at least; a wider pointer prints all of its digits.
        char text[96];
        std::snprintf(text, sizeof text, "%08" PRIXPTR ", %08" PRIXPTR ", %08" PRIXPTR,
                      reinterpret_cast<uintptr_t>(h0), reinterpret_cast<uintptr_t>(h1),
                      reinterpret_cast<uintptr_t>(h2));
        RVLOG(rvlog::INFO, "pavo_assign_usb_handles") << "Set usb device handles: " << text;
        return 0;
    });
}

MV_API int32_t pavo_version(char* buffer, int32_t* length) {
    return guarded("pavo_version", [&] {
        if (!initialised()) {
            ui::MessageBox(errorText(pavo_not_initialised), "PAVO Exception",
                           ui::MB_OK | ui::MB_ICONERROR);
            return pavo_not_initialised;
        }
        std::string text =
            "PAVO Interface DLL Version: 3.0.0.23208 Build Date: 3.27.07.2023 "
            "Build Note: Bubble Detector Algorithm\n";
        std::vector<char> part(kPartVersion, 0);
        BDT_Version(part.data());
        text += "Bubble Detector DLL Version: ";
        text += std::string(part.data(), strnlen(part.data(), part.size()));
        text += "\n";
        std::fill(part.begin(), part.end(), 0);
        int32_t n = 0;
        TW_Version(part.data(), &n);
        n = std::clamp(n, 0, kPartVersion);
        text += "Toolwen DLL Version: ";
        text += std::string(part.data(), strnlen(part.data(), static_cast<size_t>(n)));
        text += "\n";
        if (text.size() > kVersionMax) text.resize(kVersionMax);
        if (buffer) {
            std::memset(buffer, 0, kVersionMax);
            std::memcpy(buffer, text.data(), text.size());
        }
        if (length) *length = static_cast<int32_t>(text.size());
        return 0;
    });
}

MV_API int32_t pavo_set_log_cb(pavo_log_cb callback) {
    return guarded("pavo_set_log_cb", [&] {
        BDT_SetLogCallback(callback);
        if (pavo::sdk().SetLoggingCallback) pavo::sdk().SetLoggingCallback(callback);
        rvlog::traceLogger.SetCallback(callback);
        return 0;
    });
}

MV_API int32_t pavo_init(void) {
    return guarded("pavo_init", [] {
        GL::Path& p = GL::path();
        // A second start-up first ends what the first one runs.
        if (p.initialised.load()) {
            if (!GL::endThreads()) return pavo_thread_timeout;
            freeObjects();
        }
        pavo_set_log_cb(nullptr);
        p.frameCb.store(nullptr);
        p.running.store(false);
        p.simulation.store(true);
        p.frameDelayMs.store(GL::kDefaultDelayMs);
        {
            std::lock_guard<std::mutex> g(p.rawLock);
            p.rawSave.store(false);
            for (GL::Slot& sl : p.slot) sl.rawFile.clear();
        }
        for (int s = 0; s < GL::kSlots; ++s) {
            GL::Slot& sl = p.slot[static_cast<size_t>(s)];
            sl.simFile = kSimFiles[s];
            pavo::state().slots[static_cast<size_t>(s)] = nullptr;
            sl.simIndex.store(1);
            sl.frame = std::make_unique<uint8_t[]>(GL::kFrameBytes);
            sl.iCopy = std::make_unique<float[]>(GL::kSignal);
            sl.qCopy = std::make_unique<float[]>(GL::kSignal);
        }
        pavo::fillVirtualCopies();
        p.stopRequest = GL::stopRequest();
        const auto& ov = pavo::bound().ovap;
        int32_t ovapStatus = 0;
        if (ov.init) ov.init(&ovapStatus);
        for (int s = 0; s < GL::kSlots; ++s) {
            GL::Slot& sl = p.slot[static_cast<size_t>(s)];
            RvBPP::Slot& b = RvBPP::slots()[static_cast<size_t>(s)];
            b.detector = BDT_CreateDataObj();
            BDT_SetID(b.detector, s);
            b.options = BDT_GetOptDataAsArray(b.detector);
            if (b.options) std::memset(b.options, 0, RvBPP::kResultWords * sizeof(float));
            void* d[6] = {b.options,
                          sl.iCopy.get(),
                          sl.qCopy.get(),
                          BDT_GetIPtr(b.detector),
                          BDT_GetQPtr(b.detector),
                          sl.frame.get()};
            std::copy(std::begin(d), std::end(d), sl.ovapDescriptor);
            if (ov.defineInout) {
                if (float** list = ov.defineInout(s, sl.ovapDescriptor))
                    BDT_InitOvapOutputDataPtr(b.detector, list, kOvapOutputs);
            }
            b.tempWindow.clear();
            RvBPP::resetSlot(s);
        }
        p.initialised.store(true);
        return 0;
    });
}

MV_API int32_t pavo_deinit(void) {
    return guarded("pavo_deinit", [] {
        if (!initialised()) return 0;
        // The threads use the buffers freed here.
        if (!GL::endThreads()) return pavo_thread_timeout;
        freeObjects();
        return 0;
    });
}

namespace {

// Common part of the three starts once the mode is chosen.
int32_t startRun() {
    GL::Path& p = GL::path();
    p.stop.store(false);
    GL::startThreads();
    p.running.store(true);
    return 0;
}

bool allHandlesNull() {
    for (const auto& h : pavo::state().slots)
        if (h.load()) return false;
    return true;
}

}  // namespace

MV_API int32_t pavo_start_measuring(void) {
    return guarded("pavo_start_measuring", [] {
        if (!initialised()) return pavo_not_initialised;
        if (allHandlesNull()) return pavo_no_handles;
        if (!GL::endThreads()) return pavo_thread_timeout;
        const auto& ov = pavo::bound().ovap;
        for (int s = 0; s < GL::kSlots; ++s)
            if (ov.start) ov.start(s);
        GL::path().simulation.store(false);
        for (const auto& h : pavo::state().slots)
            if (void* dev = h.load(); dev && pavo::sdk().StartMeasuring)
                pavo::sdk().StartMeasuring(dev);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return startRun();
    });
}

MV_API int32_t pavo_start_simulated_measuring(int32_t amplitude, int32_t slope,
                                              int32_t bubbleFrequency, int32_t dopplerFrequency) {
    return guarded("pavo_start_simulated_measuring", [&] {
        if (!initialised()) return pavo_not_initialised;
        if (allHandlesNull()) return pavo_no_handles;
        if (!GL::endThreads()) return pavo_thread_timeout;
        GL::path().simulation.store(false);
        const auto& sdk = pavo::sdk();
        for (const auto& h : pavo::state().slots)
            if (void* dev = h.load(); dev && sdk.StartSimulatedMeasuring)
                sdk.StartSimulatedMeasuring(dev, static_cast<uint16_t>(amplitude),
                                            static_cast<uint16_t>(slope),
                                            static_cast<uint16_t>(bubbleFrequency),
                                            static_cast<uint16_t>(dopplerFrequency));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return startRun();
    });
}

MV_API int32_t pavo_start_simulation(const char* file0, const char* file1, const char* file2,
                                     int32_t delayMs, uint8_t loop) {
    return guarded("pavo_start_simulation", [&] {
        if (!initialised()) return pavo_not_initialised;
        if (!GL::endThreads()) return pavo_thread_timeout;
        GL::Path& p = GL::path();
        p.simulation.store(true);
        const char* files[3] = {file0, file1, file2};
        for (int s = 0; s < GL::kSlots; ++s)
            p.slot[static_cast<size_t>(s)].simFile = files[s] ? files[s] : "";
        p.frameDelayMs.store(delayMs);
        p.loop.store(loop != 0);
        for (int s = 0; s < GL::kSlots; ++s)
            RVLOG(rvlog::INFO, "pavo_start_simulation")
                << "pavo_start_simulation Start simulation: File "
                << p.slot[static_cast<size_t>(s)].simFile;
        RVLOG(rvlog::INFO, "pavo_start_simulation")
            << "pavo_start_simulation Start simulation: Delay time " << delayMs;
        RVLOG(rvlog::INFO, "pavo_start_simulation")
            << "pavo_start_simulation Start simulation: Infinityloop " << (loop ? 1 : 0);
        return startRun();
    });
}

namespace {

// Both stops up to the wait for the threads.
int32_t stopThreads() {
    GL::Path& p = GL::path();
    p.stop.store(true);
    p.running.store(false);
    const auto& ov = pavo::bound().ovap;
    for (int s = 0; s < GL::kSlots; ++s)
        if (ov.stop) ov.stop(s);
    return GL::synchronThreads();
}

}  // namespace

MV_API int32_t pavo_stop_measuring(void) {
    return guarded("pavo_stop_measuring", [] {
        if (!GL::path().running.load()) return pavo_stop_failed;
        stopThreads();
        const auto& sdk = pavo::sdk();
        std::array<void*, GL::kSlots> h{};
        for (int s = 0; s < GL::kSlots; ++s)
            h[static_cast<size_t>(s)] = pavo::state().slots[static_cast<size_t>(s)].load();
        std::array<uint8_t, 64> request = GL::stopRequest();
        for (void* dev : h) {
            if (!dev) continue;
            int32_t written = 0;
            LVX_Write(static_cast<RvUSB_Device>(dev), request.data(), 64, &written, 50, 0);
        }
        for (void* dev : h)
            if (dev && sdk.PurgeDevice) sdk.PurgeDevice(dev);
        bool allRead = true;
        for (void* dev : h) {
            if (!dev) continue;
            uint8_t head[512] = {};
            const int32_t r =
                sdk.ReadHeaderData ? sdk.ReadHeaderData(dev, 0x42, 512, head) : pavo_unbound;
            if (r != 0) allRead = false;
        }
        return allRead ? pavo_ok : pavo_stop_failed;
    });
}

MV_API int32_t pavo_stop_measuring_fast(void) {
    return guarded("pavo_stop_measuring_fast", [] {
        if (!GL::path().running.load()) return pavo_stop_failed;
        return stopThreads();
    });
}

MV_API int32_t pavo_kill_data_thread(int32_t slot) {
    // The threads are detached and end by their stop flag; nothing is ended by force.
    return validSlot(slot) ? 0 : pavo_wrong_slot;
}

MV_API int32_t pavo_set_thread_priority(int32_t priority) {
    GL::path().priority.store(priority);
    return 0;
}

MV_API int32_t pavo_get_data_thread_counter(int32_t slot) {
    if (const int32_t r = slotRefusal(slot)) return r;
    return GL::path().slot[static_cast<size_t>(slot)].frameCounter.load();
}

MV_API int32_t pavo_jump_simdata(int32_t slot, int32_t step) {
    if (const int32_t r = slotRefusal(slot)) return r;
    GL::path().slot[static_cast<size_t>(slot)].simStep.store(step);
    return 0;
}

MV_API int32_t pavo_saveraw(uint8_t save, const char* file0, const char* file1, const char* file2) {
    return guarded("pavo_saveraw", [&] {
        GL::Path& p = GL::path();
        std::lock_guard<std::mutex> g(p.rawLock);
        const char* files[3] = {file0, file1, file2};
        for (int s = 0; s < GL::kSlots; ++s)
            p.slot[static_cast<size_t>(s)].rawFile = files[s] ? files[s] : "";
        p.rawSave.store(save != 0);
        return 0;
    });
}

MV_API int32_t pavo_set_frame_cb(pavo_frame_cb callback) {
    GL::path().frameCb.store(callback);
    return 0;
}

MV_API int32_t pavo_usb_send_stop(void* device) {
    return guarded("pavo_usb_send_stop", [&] {
        if (!device) return 0;
        std::array<uint8_t, 64> request = GL::stopRequest();
        int32_t written = 0;
        LVX_Write(static_cast<RvUSB_Device>(device), request.data(), 64, &written, 150, 0);
        return 0;
    });
}

MV_API int32_t pavo_usb_write(void* device, uint8_t* buffer, int32_t count, int32_t* transferred,
                              int32_t timeoutMs) {
    return guarded("pavo_usb_write", [&] {
        if (!device) return 0;
        return LVX_Write(static_cast<RvUSB_Device>(device), buffer, count, transferred, timeoutMs,
                         0);
    });
}

MV_API int32_t pavo_usb_read(void* device, uint8_t* buffer, int32_t count, int32_t* transferred,
                             int32_t timeoutMs) {
    return guarded("pavo_usb_read", [&] {
        if (!device) return 0;
        return LVX_Read(static_cast<RvUSB_Device>(device), buffer, count, transferred, timeoutMs,
                        0);
    });
}

MV_API int32_t pavo_show_rawdata(int32_t slot) {
    return guarded("pavo_show_rawdata", [&] {
        if (const int32_t r = slotRefusal(slot)) return r;
        float** ch = BDT_GetOutputDataPtr(RvBPP::slots()[static_cast<size_t>(slot)].detector);
        if (!ch) return 0;
        TW_DebugPlot(20, 20, 600, 400, 1000, 0, ch[0], ch[1], nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr, nullptr, nullptr);
        return 0;
    });
}

MV_API float** pavo_get_rawdata_ptr(int32_t slot) {
    if (slotRefusal(slot)) return nullptr;
    return BDT_GetOutputDataPtr(RvBPP::slots()[static_cast<size_t>(slot)].detector);
}

MV_API int32_t pavo_set_algo_options(int32_t slot, float* options) {
    return guarded("pavo_set_algo_options", [&] {
        if (!validSlot(slot)) {
            ui::MessageBox(
                "Wrong device ID: " + std::to_string(slot) + "Device ID could only be 0, 1 or 2",
                "Exception: Wrong device ID", ui::MB_OK | ui::MB_ICONERROR);
            return pavo_wrong_slot;
        }
        if (!initialised()) return pavo_not_initialised;
        return BDT_ReinitOpts(RvBPP::slots()[static_cast<size_t>(slot)].detector, options);
    });
}

MV_API int32_t pavo_check_data(int32_t slot) {
    return guarded("pavo_check_data", [&] {
        if (const int32_t r = slotRefusal(slot)) return r;
        auto& res = RvBPP::slots()[static_cast<size_t>(slot)].results;
        std::lock_guard<std::mutex> g(res.lock);
        return res.hasNew() ? 1 : 0;
    });
}

MV_API int32_t pavo_get_data_read_index(int32_t slot) {
    return guarded("pavo_get_data_read_index", [&] {
        if (const int32_t r = slotRefusal(slot)) return r;
        auto& res = RvBPP::slots()[static_cast<size_t>(slot)].results;
        std::lock_guard<std::mutex> g(res.lock);
        return static_cast<int32_t>(res.readIndex());
    });
}

MV_API int32_t pavo_get_data_write_index(int32_t slot) {
    return guarded("pavo_get_data_write_index", [&] {
        if (const int32_t r = slotRefusal(slot)) return r;
        auto& res = RvBPP::slots()[static_cast<size_t>(slot)].results;
        std::lock_guard<std::mutex> g(res.lock);
        return static_cast<int32_t>(res.writeIndex());
    });
}

MV_API int32_t pavo_copy_data(int32_t slot, float* result, int32_t, float* histogram,
                              int32_t classCount, uint8_t* header, int32_t, uint8_t* flowBytes,
                              int32_t, float* bubbles, float* ovapSum) {
    return guarded("pavo_copy_data", [&] {
        if (const int32_t r = slotRefusal(slot)) return r;
        return RvBPP::copyData(slot, result, histogram, classCount, header, flowBytes, bubbles,
                               ovapSum, GL::env());
    });
}

MV_API int32_t pavo_save_data(int32_t slot, const char* fileName) {
    return guarded("pavo_save_data", [&] {
        if (const int32_t r = slotRefusal(slot)) return r;
        return RvBPP::saveData(slot, fileName);
    });
}

namespace {

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    char b[512];
    va_list ap;
    va_start(ap, fmt);
    const int n = std::vsnprintf(b, sizeof b, fmt, ap);
    va_end(ap);
    return std::string(b, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof b) - 1)));
}

std::string valuesLine(const char* name, const RvBPP::SecondValues& v) {
    return format("%s: num=%g; num_over=%g; vol=%g; acc=%g; vel=%g; stm_temp=%g\n", name,
                  double{v.num}, double{v.num_over}, double{v.vol}, double{v.acc}, double{v.vel},
                  double{v.stm_temp});
}

void dumpEntry(const pavo::Runvel& rv, int32_t slot) {
    RvBPP::Slot& b = RvBPP::slots()[static_cast<size_t>(slot)];
    RvBPP::TResultDataObj e;
    {
        std::lock_guard<std::mutex> g(b.results.lock);
        e = b.lastCopied;
    }
    const char* cap = "Advanced displaying";
    rv.RvAsciiDlg(cap, "RvBPP::TResultDataObj", 0);
    rv.RvAsciiDlg(cap, format("messTime: %d\n", static_cast<int>(e.messTime)).c_str(), 1);
    rv.RvAsciiDlg(cap, valuesLine("currResult", e.currResult).c_str(), 1);
    rv.RvAsciiDlg(cap, valuesLine("totalResult", e.totalResult).c_str(), 1);
    std::string hist = "currHist: ";
    for (int k = 0; k < RvBPP::kClasses; ++k) {
        if (k % 100 == 0) hist += "\r\n" + format("[%04d] ", k);
        hist += format("%g;", double{e.hist.curr[static_cast<size_t>(k)]});
    }
    rv.RvAsciiDlg(cap, hist.c_str(), 1);
    rv.RvAsciiDlg(cap, "bubbles: fn;p;h;w;v", 1);
    for (size_t i = 0; i < e.bubbles.size(); ++i) {
        const RvBPP::Bubble& u = e.bubbles[i];
        rv.RvAsciiDlg(cap,
                      format("[%03d] fn=%g; p=%g; h=%g; w=%g; v=%g\n", static_cast<int>(i),
                             double{u.fn}, double{u.p}, double{u.h}, double{u.w}, double{u.v})
                          .c_str(),
                      1);
    }
}

}  // namespace

MV_API int32_t pavo_debug_data(int32_t slot, int32_t id) {
    return guarded("pavo_debug_data", [&] {
        const auto& rv = pavo::bound().rv;
        if (id == 0) return 0;
        if (id < 1 || id > 4) {
            if (rv.ErrDlg)
                rv.ErrDlg(format("Undefined data ID [% 3d] in pavo_debug_data", id).c_str());
            return 0;
        }
        if (const int32_t r = slotRefusal(slot)) return r;
        RvBPP::Slot& b = RvBPP::slots()[static_cast<size_t>(slot)];
        float** ch = BDT_GetOutputDataPtr(b.detector);
        if (id == 1 && rv.RvPlotYData && ch) {
            rv.RvPlotYData(0, "I", rgb(0, 0, 255), ch[0], 1024, kRealSingle);
            rv.RvPlotYData(1, "Q", rgb(255, 0, 0), ch[1], 1024, kRealSingle);
            rv.RvPlotYData(2, "mag0", rgb(0, 0, 128), ch[2], 1024, kRealSingle);
            rv.RvPlotYData(3, "mag1", rgb(0, 255, 0), ch[17], 1024, kRealSingle);
            rv.RvPlotYData(4, "sago", rgb(166, 202, 240), ch[19], 1024, kRealSingle);
        } else if (id == 2 && rv.RvPlotXYData && ch) {
            const float* x = ch[3];
            rv.RvPlotXYData(0, "orig", rgb(0, 0, 255), x, ch[6], 1024, kRealSingle);
            rv.RvPlotXYData(1, "tanh", rgb(255, 0, 0), x, ch[10], 1024, kRealSingle);
            rv.RvPlotXYData(2, "tanh filt", rgb(0, 0, 128), x, ch[9], 1024, kRealSingle);
            rv.RvPlotXYData(3, "avg", rgb(0, 255, 0), x, ch[8], 1024, kRealSingle);
        } else if (id == 3 && rv.RvAsciiDlg) {
            rv.RvAsciiDlg("Parameter option", "Algorithm options", 0);
            const float* o = b.options;
            const auto& names = optionNames();
            for (size_t i = 0; i < names.size() && o; ++i)
                rv.RvAsciiDlg("Advanced displaying",
                              format("%s: %g", names[i].c_str(), double{o[i]}).c_str(), 1);
        } else if (id == 4 && rv.RvAsciiDlg) {
            dumpEntry(rv, slot);
        }
        return 0;
    });
}
