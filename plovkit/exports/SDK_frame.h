#pragma once
// What every DSK_ export shares: the process-wide last result, the handler frame, the trace and
// window log lines and the guard that keeps exceptions inside the library.

#include <cstdint>
#include <functional>
#include <string>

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

// Runs an export body (on the SDK's window thread when it runs one for the host); an exception
// becomes `failure` and a trace line.
template <class F>
int32_t Guard(const char* function, int32_t failure, F&& body) noexcept {
    return sys::guardExport<int32_t>(
        failure, function,
        [&] { return Call(body, [](auto& call) { return sdkwindow::OnWindowThread(call); }); },
        LogException);
}
// Runs the body of an export that touches no form and shows no box (a transfer of the host's own
// bytes) on the calling thread: it never waits for the window thread.
template <class F>
int32_t GuardHere(const char* function, int32_t failure, F&& body) noexcept {
    return sys::guardExport<int32_t>(
        failure, function, [&] { return Call(body, [](auto& call) { return call(); }); },
        LogException);
}
// The same as Guard for an export that replaces the last result: it also becomes `failure`.
template <class F>
int32_t GuardLast(const char* function, int32_t failure, F&& body) noexcept {
    return sys::guardExport<int32_t>(
        failure, function,
        [&] { return Call(body, [](auto& call) { return sdkwindow::OnWindowThread(call); }); },
        [failure](const char* fn, const char* what) {
            LogException(fn, what);
            SetLast(failure);
        });
}

}  // namespace sdkframe

#define SDK_LOG(level, tag, text) ::sdkframe::Log((level), (tag), __LINE__, (text))
#define SDK_TRACE_ONLY(level, tag, text) ::sdkframe::Trace((level), (tag), __LINE__, (text))
