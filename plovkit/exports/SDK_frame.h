#pragma once
// What every DSK_ export shares: the process-wide last result, the handler frame, the trace and
// window log lines and the guard that keeps exceptions inside the library.

#include <cstdint>
#include <functional>
#include <string>

#include "SDK.h"
#include "SDK_window.h"
#include "export_guard.h"
#include "linkvex.h"
#include "sdk_traits.h"

class TMainForm;

namespace sdkframe {

// The host's opaque device handle as the transport's device.
inline RvUSB_Device Dev(void* device) {
    return static_cast<RvUSB_Device>(device);
}

// True when the board of the handle sends its frame stream (started and not stopped).
bool Measuring(const void* handle);

// Source name of the exports' trace lines.
inline constexpr const char* kSource = sdktraits::kExportSource;

// The result of the export call running on this thread. Each call has its own, a call the
// thread serves while it waits included, so no other call changes what a call returns; it starts
// from the process-wide last result, which every SetLast also stores (DSK_GetErrorCode reads it).
class CallResult {
  public:
    CallResult();
    ~CallResult();
    CallResult(const CallResult&) = delete;
    CallResult& operator=(const CallResult&) = delete;
    // The call's own text of its result (SayWhy), or null.
    const char* Why() const { return why_; }

  private:
    friend int32_t SetLast(int32_t code);
    friend int32_t Last();
    friend void SayWhy(const char* why);
    int32_t code_;
    const char* why_ = nullptr;
    CallResult* outer_;
};

// The call's result and the process-wide last result := code; returns code.
int32_t SetLast(int32_t code);
// The call's result (the process-wide last result outside a call).
int32_t Last();

// A result whose table text does not give its reason (a refusal because the board measures)
// carries a text of its own: SayWhy within the call sets it (a text that lives as long as the
// library); the calling thread keeps it with the call's result until its next export call
// (Tell), and DSK_GetErrorMessage gives it for that result (Told: null for any other code).
void SayWhy(const char* why);
void Tell(int32_t code, const char* why);
const char* Told(int32_t code);

// The refusal of a board command on a board that measures (its frames would come as the
// command's answers): the trace line and the call's own text; returns -2792.
int32_t RefuseMeasuring(const char* tag);

// One export call: its own result record while `run` runs the body (here or on the window
// thread); the calling thread keeps what the call said of its result.
template <class F, class Run>
int32_t Call(F& body, Run&& run) {
    Tell(0, nullptr);
    const char* why = nullptr;
    auto call = [&]() -> int32_t {
        const CallResult result;
        const int32_t code = body();
        why = result.Why();
        return code;
    };
    const int32_t code = run(call);
    Tell(code, why);
    return code;
}

// "[dd-mm-yyyy hh:mm:ss.mmm] [#Plovkit#] " of the local time now.
std::string Stamp();
// One trace line " SDK:<tag>:<line> - <text>" and the same text to the window log.
void Log(int32_t level, const char* tag, int line, const std::string& text);
// The trace line only.
void Trace(int32_t level, const char* tag, int line, const std::string& text);

// True when a device slot of the scan holds the handle; a null, stale or foreign handle is
// refused by the exports with -2797 before it reaches the transport.
bool KnownHandle(const void* handle);

// A board command starts from a clean pipe: what a failed exchange with the board of the handle
// left there is drained first (CleanPipe); a command whose result is a failure of the exchange
// marks the pipe for the next command (Exchanged, which returns the result).
void CleanPipe(const void* handle);
int32_t Exchanged(const void* handle, int32_t result);

// The steps of a main-form handler export. F1 (null handle -2797) and the refusal of a handle
// that no device slot holds always run; F5, the board selection, belongs in `handler`.
struct Steps {
    bool clearLast = true;   // F2
    bool clearForm = true;   // F4
    bool copyResult = true;  // F7
    // A board that measures is refused (RefuseMeasuring, nothing sent).
    bool whileMeasuring = false;
};
int32_t RunHandler(const void* handle, const std::function<void(TMainForm&)>& handler,
                   Steps steps = {});

// A failure the form's handler stored reaches the host: the last result takes the form's
// negative code unless an earlier step set one or the code is the confirmation's success.
int32_t KeepFormFailure(int32_t formResult);

// An ERR trace line naming an exception that an export caught.
void LogException(const char* function, const char* what);

// How a host's call meets DSK_Init and DSK_Deinit of another thread: it waits while one runs,
// and DSK_Init and DSK_Deinit wait for the calls already running. After DSK_Deinit, until the
// next DSK_Init, a call that needs the SDK set up runs nothing and is refused. Nested calls, and
// the SDK's window thread (which serves the calls of waiting threads), never wait here.
class Entry {
  public:
    explicit Entry(bool needsSdk);
    ~Entry();
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
    // The SDK was ended: the call is refused (its result stored as the last result).
    bool Refused() const { return refused_; }

  private:
    bool counted_ = false;
    bool refused_ = false;
};

// DSK_Init or DSK_Deinit: waits for the other one and for the calls running, holds new calls
// back until it returns, and leaves the SDK set up or ended.
class Change {
  public:
    explicit Change(bool ends);
    ~Change();
    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;

  private:
    bool ends_;
    bool gated_ = false;
};

// Where an export's body runs and what it gives when it cannot run.
struct Export {
    const char* function;
    int32_t failure;  // the result of an exception
    // On the SDK's window thread when it runs one for the host; else on the calling thread (a
    // transfer of the host's own bytes: it never waits for the window thread).
    bool onWindowThread = true;
    bool failureIsLast = false;  // an exception's result also becomes the last result
    bool needsSdk = true;
    // After DSK_Deinit, or when the window thread ended before it ran the call.
    int32_t refused = SDK::SDK_ERR_NO_MAIN_FORM;
};

// Runs an export body as `e` says; an exception becomes its failure and a trace line.
template <class F>
int32_t Run(const Export& e, F&& body) noexcept {
    return sys::guardExport<int32_t>(
        e.failure, e.function,
        [&] {
            const Entry entry(e.needsSdk);
            if (entry.Refused()) {
                (void)sdkwindow::TakeShowing();  // the mark EnsureView left: it showed nothing
                Tell(e.refused, nullptr);
                return e.refused;
            }
            if (!e.onWindowThread) return Call(body, [](auto& call) { return call(); });
            try {
                return Call(body, [](auto& call) { return sdkwindow::OnWindowThread(call); });
            } catch (const sdkwindow::Refused&) {
                SetLast(SDK::SDK_ERR_NO_MAIN_FORM);
                Tell(e.refused, nullptr);
                return e.refused;
            }
        },
        [&e](const char* fn, const char* what) {
            LogException(fn, what);
            if (e.failureIsLast) SetLast(e.failure);
        });
}
// The same for an export that gives a handle: null when refused or on an exception.
template <class F>
void* GuardHandle(const char* function, bool onWindowThread, F&& body) noexcept {
    return sys::guardExport<void*>(
        nullptr, function,
        [&]() -> void* {
            const Entry entry(true);
            if (entry.Refused()) return nullptr;
            if (!onWindowThread) return body();
            try {
                return sdkwindow::OnWindowThread(body);
            } catch (const sdkwindow::Refused&) {
                return nullptr;
            }
        },
        LogException);
}
template <class F>
int32_t Guard(const char* function, int32_t failure, F&& body) noexcept {
    return Run({.function = function, .failure = failure}, body);
}
// The body on the calling thread (see Export::onWindowThread).
template <class F>
int32_t GuardHere(const char* function, int32_t failure, F&& body) noexcept {
    return Run({.function = function, .failure = failure, .onWindowThread = false}, body);
}
// An export that replaces the last result: an exception's failure becomes it too.
template <class F>
int32_t GuardLast(const char* function, int32_t failure, F&& body) noexcept {
    return Run({.function = function, .failure = failure, .failureIsLast = true}, body);
}

}  // namespace sdkframe

#define SDK_LOG(level, tag, text) ::sdkframe::Log((level), (tag), __LINE__, (text))
#define SDK_TRACE_ONLY(level, tag, text) ::sdkframe::Trace((level), (tag), __LINE__, (text))
