// The export frame, the last result, the quiet flag and the set-up and tear-down exports.

#include "SDK_frame.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sstream>

#include "ADC.h"
#include "Globalvariables.h"
#include "R4O3_GlobalVars.h"
#include "SDK.h"
#include "SdkWindows.h"
#include "board_lock.h"
#include "board_scan.h"
#include "linkvex.h"
#include "runvel.h"
#include "rvlog.h"
#include "sdk_exports.h"
#include "sdk_trace.h"
#include "toolwen.h"

namespace gv = Globalvariables;

namespace sdkframe {

#if !PLOVSET_BUILD
namespace {
// Stored by DSK_SetUsbContext; nothing reads it.
void* gUsbContext = nullptr;
}  // namespace
#endif

namespace {
thread_local CallResult* tCall = nullptr;

// What the thread's last export call said of its result.
struct Said {
    int32_t code = 0;
    const char* why = nullptr;
};
thread_local Said tSaid;

constexpr char kMeasuringRefusal[] = "Command refused: the board is measuring (stop it first)";

// The SDK's start and end beside the host's calls.
struct Life {
    std::mutex m;
    std::condition_variable cv;
    int running = 0;        // outermost host calls inside the SDK
    bool changing = false;  // DSK_Init or DSK_Deinit runs
    bool ended = false;     // DSK_Deinit ran, no DSK_Init since
};
Life& TheLife() {
    static auto* life = new Life;  // never destroyed: calls may come during static destruction
    return *life;
}
// Calls of this thread inside the SDK (an export called by an export, a window's handler).
thread_local int tDepth = 0;

// A thread that must not wait for a change: a nested call, or the window thread, which serves
// the calls the change waits for.
bool Inside() {
    return tDepth > 0 || sdkwindow::IsWindowThread();
}
}  // namespace

Entry::Entry(bool needsSdk) {
    const bool outer = !Inside();
    ++tDepth;
    Life& life = TheLife();
    std::unique_lock lk(life.m);
    if (outer) life.cv.wait(lk, [&] { return !life.changing; });
    if (needsSdk && life.ended) {
        refused_ = true;
        lk.unlock();
        SetLast(SDK::SDK_ERR_NO_MAIN_FORM);
        return;
    }
    if (outer) {
        ++life.running;
        counted_ = true;
    }
}

Entry::~Entry() {
    --tDepth;
    if (!counted_) return;
    Life& life = TheLife();
    bool last = false;
    {
        std::lock_guard lk(life.m);
        last = --life.running == 0 && life.changing;
    }
    if (last) life.cv.notify_all();
}

Change::Change(bool ends) : ends_(ends) {
    if (!Inside()) {
        Life& life = TheLife();
        std::unique_lock lk(life.m);
        life.cv.wait(lk, [&] { return !life.changing; });
        life.changing = true;
        gated_ = true;
        // The calls running end first; each may wait for its board or the window thread, none
        // for this one. A call that waits for the user keeps this waiting: it is traced.
        while (!life.cv.wait_for(lk, std::chrono::seconds(10), [&] { return life.running == 0; })) {
            const int running = life.running;
            lk.unlock();  // the trace callback is the host's
            Trace(rvlog::WARN, ends ? "DSK_Deinit" : "DSK_Init", __LINE__,
                  "Waiting for " + std::to_string(running) + " calls of other threads");
            lk.lock();
        }
    }
    ++tDepth;
}

Change::~Change() {
    --tDepth;
    Life& life = TheLife();
    {
        std::lock_guard lk(life.m);
        life.ended = ends_;
        if (gated_) life.changing = false;
    }
    life.cv.notify_all();
}

CallResult::CallResult() : code_(gv::LastResult.load()), outer_(tCall) {
    tCall = this;
}

CallResult::~CallResult() {
    tCall = outer_;
}

int32_t SetLast(int32_t code) {
    if (tCall) tCall->code_ = code;
    gv::LastResult.exchange(code);
    return code;
}

int32_t Last() {
    return tCall ? tCall->code_ : gv::LastResult.load();
}

void SayWhy(const char* why) {
    if (tCall) tCall->why_ = why;
}

void Tell(int32_t code, const char* why) {
    tSaid = {code, why};
}

const char* Told(int32_t code) {
    return tSaid.why && tSaid.code == code ? tSaid.why : nullptr;
}

std::string Stamp() {
    const RvDateTime t = *RvNow();
    char stamp[80];
    std::snprintf(stamp, sizeof stamp, "[%02d-%02d-%d %02d:%02d:%02d.%03d] [#Plovkit#] ", t.day,
                  t.month, t.year, t.hour, t.minute, t.second, t.millisecond);
    return stamp;
}

void Trace(int32_t level, const char* tag, int line, const std::string& text) {
    sdktrace::TraceLine(level, kSource, tag, line) << text;
}

void Log(int32_t level, const char* tag, int line, const std::string& text) {
    Trace(level, tag, line, text);
    gv::GuiLog(text);
}

bool KnownHandle(const void* handle) {
    if (!handle) return false;
    const int32_t n = std::clamp(gv::deviceCount.load(), 0, gv::kMaxDevices);
    for (int32_t i = 0; i < n; ++i) {
        const gv::DeviceSlot& slot = gv::DeviceSlots[static_cast<size_t>(i)];
        const std::lock_guard<std::mutex> held(slot.held);  // a scan writes it under this
        if (slot.handle == handle) return true;
    }
    return false;
}

bool Measuring(const void* handle) {
    return KnownHandle(handle) && gv::ContextOf(Dev(const_cast<void*>(handle))).measuring.load();
}

int32_t RefuseMeasuring(const char* tag) {
    Log(rvlog::ERR, tag, __LINE__, kMeasuringRefusal);
    SayWhy(kMeasuringRefusal);
    return SDK::SDK_ERR_DATA_FORMAT;
}

void CleanPipe(const void* handle) {
    gv::DrainStalePipe(Dev(const_cast<void*>(handle)));
}

int32_t Exchanged(const void* handle, int32_t result) {
    // Refusals before anything was sent, and the confirmation's success, leave the pipe as it was.
    for (int32_t clean :
         {SDK::SDK_ERR_NO_MAIN_FORM, SDK::SDK_ERR_HW_IDENT_UNDEFINED, SDK::SDK_ERR_INVALID_HANDLE,
          SDK::SDK_ERR_INDEX_RANGE, SDK::SDK_ERR_DATA_FORMAT, SDK::SDK_CONFIRMATION_OK})
        if (result == clean) return result;
    if (result < 0) gv::MarkPipeStale(Dev(const_cast<void*>(handle)));
    return result;
}

int32_t RunHandler(const void* handle, const std::function<void(TMainForm&)>& handler,
                   Steps steps) {
    if (!handle) return SDK::SDK_ERR_INVALID_HANDLE;  // F1
    if (steps.clearLast) SetLast(0);                  // F2
    TMainForm* form = MainForm;
    if (!form) {
        SetLast(SDK::SDK_ERR_NO_MAIN_FORM);  // F3
    } else if (const gv::BoardLock board(handle); !board.Held()) {
        // A handle of no device slot would leave an earlier selection in force; it is judged
        // under the lock, after any scan that replaced it.
        SetLast(SDK::SDK_ERR_INVALID_HANDLE);
    } else if (!steps.whileMeasuring && Measuring(handle)) {
        SetLast(RefuseMeasuring("RunHandler"));
    } else {
        const gv::FormLock formLock;
        CleanPipe(handle);
        if (steps.clearForm) form->SetLastResult(0);      // F4
        handler(*form);                                   // F5, F6
        if (steps.copyResult) SetLast(form->LastResult);  // F7
        Exchanged(handle, std::min(Last(), form->LastResult));
    }
    return Last();  // F8
}

int32_t KeepFormFailure(int32_t formResult) {
    if (Last() == 0 && formResult < 0 && formResult != SDK::SDK_CONFIRMATION_OK)
        SetLast(formResult);
    return Last();
}

void LogException(const char* function, const char* what) {
    try {
        Trace(rvlog::ERR, function ? function : "", __LINE__,
              std::string("Exception: ") + (what ? what : ""));
    } catch (...) {
    }
}

}  // namespace sdkframe

using sdkframe::Last;
using sdkframe::SetLast;

MV_API int32_t DSK_Init(void) {
    const sdkframe::Change change(false);
    return sdkframe::Run(
        {.function = "DSK_Init",
         .failure = SDK::SDK_ERR_NO_MAIN_FORM,
         .failureIsLast = true,
         .needsSdk = false},
        [] {
            SetLast(0);
            // Without a view the SDK's windows live on the thread that makes them, whichever thread
            // loaded the library.
            if (!ui::Application::GetView()) ui::Application::SetGuiThread();
            CreateSdkWindows();
            // The purge and the stop drain into the shared receive buffer; after a DSK_Deinit it is
            // made again here, five frames of the layout in force.
            const size_t frames5 = 5u * static_cast<size_t>(std::max(gv::FrameLayout.frameSize, 1));
            if (gv::PurgeBuffer.empty()) gv::PurgeBuffer.assign(frames5, 0);
            R4O3_GlobalVars::ClearProtocolBuffers();
            // The older build's buttons keep the form's design until the identity is set.
            if constexpr (!sdktraits::kOlderBuild)
                if (MainForm) MainForm->ConfigConnectorSelection(gv::FirmwareIdentity.load());
            return Last();
        });
}

MV_API int32_t DSK_Deinit(void) {
    const sdkframe::Change change(true);
    const int32_t result = sdkframe::Run(
        {.function = "DSK_Deinit", .failure = 0, .failureIsLast = true, .needsSdk = false}, [] {
            SetLast(0);
            DestroySdkWindows();
            return Last();
        });
    // The windows are gone: so is the thread the SDK ran them on for a host without a view.
    sdkwindow::Stop();
    return result;
}

MV_API int32_t DSK_Version(char* buffer, int32_t* length) {
    return sdkframe::Run({.function = "DSK_Version", .failure = 0, .needsSdk = false}, [&] {
        char version[1024];
        std::memset(version, 0, sizeof version);
        int32_t versionLength = 0;
        TW_GetFileVersion(sdktraits::kLibraryFile, version, &versionLength);
        version[sizeof version - 1] = 0;
        int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        TW_GetFileMTime(sdktraits::kLibraryFile, &year, &month, &day, &hour, &minute, &second);
        std::ostringstream s;
        s << sdktraits::kLibraryFile << " Version " << version << " Build " << day << "-" << month
          << "-" << year << " " << hour << ":" << minute << ":" << second;
        const std::string text = s.str();
        const int32_t n = static_cast<int32_t>(std::min<size_t>(text.size(), 256));
        if (length) *length = n;
        if (buffer) std::memcpy(buffer, text.data(), static_cast<size_t>(n));
        return 0;
    });
}

MV_API int32_t DSK_SetLoggingCallback(DSK_LoggingCallback callback) {
    return sdkframe::Run({.function = "DSK_SetLoggingCallback", .failure = 0, .needsSdk = false},
                         [&] {
                             rvlog::traceLogger.SetCallback(callback);
                             return gv::SetTransportLogCallback(callback);
                         });
}

#if !PLOVSET_BUILD
MV_API int32_t DSK_SetUsbContext(void* context) {
    sdkframe::gUsbContext = context;
    return 0;
}
#endif

MV_API int32_t DSK_SetUsbTimeoutMilliSec(uint32_t milliseconds) {
    // -1, as before DSK_Init, after DSK_Deinit.
    return sdkframe::Run({.function = "DSK_SetUsbTimeoutMilliSec", .failure = -1, .refused = -1},
                         [&] { return gv::SetUsbTimeOutMs(static_cast<int32_t>(milliseconds)); });
}

MV_API int32_t DSK_Mute(uint8_t quiet) {
    SetLast(0);
    gv::QuietFlag.store(quiet != 0);
    return Last();
}

MV_API int32_t DSK_GetErrorCode(void) {
    return Last();
}

MV_API void DSK_Test(void) {}
