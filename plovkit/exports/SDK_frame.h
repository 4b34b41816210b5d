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

  private:
    friend int32_t SetLast(int32_t code);
    friend int32_t Last();
    int32_t code_;
    CallResult* outer_;
};

// The call's result and the process-wide last result := code; returns code.
int32_t SetLast(int32_t code);
// The call's result (the process-wide last result outside a call).
int32_t Last();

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
    // A board that measures is refused (-2792, nothing sent): its frames would come as the
    // command's answers.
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
        [&] {
            auto call = [&] {
                const CallResult result;
                return body();
            };
            return sdkwindow::OnWindowThread(call);
        },
        LogException);
}
// Runs the body of an export that touches no form and shows no box (a transfer of the host's own
// bytes) on the calling thread: it never waits for the window thread.
template <class F>
int32_t GuardHere(const char* function, int32_t failure, F&& body) noexcept {
    return sys::guardExport<int32_t>(
        failure, function,
        [&] {
            const CallResult result;
            return body();
        },
        LogException);
}
// The same as Guard for an export that replaces the last result: it also becomes `failure`.
template <class F>
int32_t GuardLast(const char* function, int32_t failure, F&& body) noexcept {
    return sys::guardExport<int32_t>(
        failure, function,
        [&] {
            auto call = [&] {
                const CallResult result;
                return body();
            };
            return sdkwindow::OnWindowThread(call);
        },
        [failure](const char* fn, const char* what) {
            LogException(fn, what);
            SetLast(failure);
        });
}

}  // namespace sdkframe

#define SDK_LOG(level, tag, text) ::sdkframe::Log((level), (tag), __LINE__, (text))
#define SDK_TRACE_ONLY(level, tag, text) ::sdkframe::Trace((level), (tag), __LINE__, (text))
