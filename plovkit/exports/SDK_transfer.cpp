// Raw transfers, purge, watchdog reset and interval, and the two answer checks for hosts that
// run a command exchange of their own.

#include <cstring>

#include "ADC.h"
#include "Globalvariables.h"
#include "R4O3_GlobalVars.h"
#include "SDK.h"
#include "SDK_frame.h"
#include "board_exchanges.h"
#include "board_lock.h"
#include "board_transfers.h"
#include "linkvex.h"
#include "rvlog.h"
#include "sdk_exports.h"
#include "sdk_trace.h"

namespace gv = Globalvariables;
using sdkframe::Dev;
using sdkframe::KnownHandle;
using sdkframe::Last;
using sdkframe::SetLast;

namespace {
constexpr int32_t kInvalid = SDK::SDK_ERR_INVALID_HANDLE;
constexpr int32_t kRefused = SDK::SDK_ERR_DATA_FORMAT;

// A byte count the buffer can take: not negative, and a buffer wherever bytes are to go.
bool Fits(const uint8_t* buffer, int32_t count) {
    return count >= 0 && (buffer || count == 0);
}
}  // namespace

#if PLOVSET_BUILD
// The older build's write has no time-out or log argument: 500 ms, transport log off.
MV_API int32_t DSK_Write(void* device, uint8_t* buffer, int32_t count, int32_t* transferred) {
    return sdkframe::GuardHere("DSK_Write", SDK::SDK_ERR_WRITE_DATA, [&] {
        const Globalvariables::BoardLock boardLock(device);
        if (!KnownHandle(device)) return kInvalid;
        if (!Fits(buffer, count)) return kRefused;
        const int32_t r = LVX_Write(Dev(device), buffer, count, transferred, 500, 0);
        gv::FollowRequest(Dev(device), buffer, count, r >= 0);
        return r;
    });
}
#else
MV_API int32_t DSK_Write(void* device, uint8_t* buffer, int32_t count, int32_t* transferred,
                         int32_t timeoutMs, uint8_t log) {
    return sdkframe::GuardHere("DSK_Write", SDK::SDK_ERR_WRITE_DATA, [&] {
        const Globalvariables::BoardLock boardLock(device);
        if (!KnownHandle(device)) return kInvalid;
        if (!Fits(buffer, count)) return kRefused;
        const int32_t r = LVX_Write(Dev(device), buffer, count, transferred, timeoutMs, log);
        gv::FollowRequest(Dev(device), buffer, count, r >= 0);
        return r;
    });
}
#endif

MV_API int32_t DSK_Read(void* device, uint8_t* buffer, int32_t count, int32_t* transferred,
                        int32_t timeoutMs, uint8_t log) {
    return sdkframe::GuardHere("DSK_Read", SDK::SDK_ERR_WRITE_DATA, [&] {
        const Globalvariables::BoardLock boardLock(device);
        if (!KnownHandle(device)) return kInvalid;
        if (!Fits(buffer, count)) return kRefused;
        // What a failed exchange left (a late answer in front of the frames) is dropped first.
        sdkframe::CleanPipe(device);
        return LVX_Read(Dev(device), buffer, count, transferred, timeoutMs, log);
    });
}

MV_API int32_t DSK_Request(void* device, uint8_t* request, int32_t requestLength, uint8_t* answer,
                           int32_t answerLength, int32_t timeoutMs, uint8_t log) {
    return sdkframe::GuardHere("DSK_Request", SDK::SDK_ERR_WRITE_DATA, [&] {
        const Globalvariables::BoardLock boardLock(device);
        if (!KnownHandle(device)) return kInvalid;
        if (!Fits(request, requestLength) || !Fits(answer, answerLength)) return kRefused;
        sdkframe::CleanPipe(device);
        const int32_t r =
            LVX_Request(Dev(device), request, requestLength, answer, answerLength, timeoutMs, log);
        // Its result may be the answer's read: a start request it carried counts as sent.
        gv::FollowRequest(Dev(device), request, requestLength, true);
        return r;
    });
}

MV_API int32_t DSK_ResetWatchDog(void* device) {
    return sdkframe::GuardHere("DSK_ResetWatchDog", SDK::SDK_ERR_WRITE_DATA, [&] {
        const Globalvariables::BoardLock boardLock(device);
        if (!KnownHandle(device)) return kInvalid;
        // Several reading threads reset at once: each counts into a word of its own.
        int32_t moved = 0;
        return gv::SendWatchdogReset(Dev(device), 50, &moved);
    });
}

#if PLOVSET_BUILD
// The older build's purge gives no result; a handle of no device slot is not drained.
MV_API void DSK_PurgeDevice(void* device) {
    sdkframe::GuardHere("DSK_PurgeDevice", 0, [&] {
        const Globalvariables::BoardLock boardLock(device);
        const std::string message =
            std::string("DSK_PurgeDevice") + " Purge device 0x" + sdktrace::handleHex(device);
        if (!KnownHandle(device)) {
            sdkframe::Log(rvlog::ERR, "DSK_PurgeDevice", __LINE__,
                          message + " skipped: no device slot holds the handle");
            return 0;
        }
        gv::PurgeUsb(Dev(device));
        sdkframe::Log(rvlog::INFO, "DSK_PurgeDevice", 907, message);
        return 0;
    });
}
#else
MV_API int32_t DSK_PurgeDevice(void* device) {
    return sdkframe::GuardHere("DSK_PurgeDevice", 0, [&] {
        const Globalvariables::BoardLock boardLock(device);
        if (!KnownHandle(device)) return kInvalid;
        gv::PurgeUsb(Dev(device));
        SDK_LOG(rvlog::INFO, "DSK_PurgeDevice",
                std::string("DSK_PurgeDevice") + " Purge device 0x" + sdktrace::handleHex(device));
        return 0;
    });
}
#endif

MV_API int32_t DSK_SetWatchDogInterval(void* device, uint16_t interval) {
    return sdkframe::GuardLast("DSK_SetWatchDogInterval", SDK::SDK_ERR_WATCHDOG_INTERVAL, [&] {
        const Globalvariables::BoardLock boardLock(device);
        // The routine works on the handle it is given and stores its result at every step.
        return sdkframe::RunHandler(
            device,
            [&](TMainForm& form) {
                form.ShowWatchdogInterval(Dev(device))
                    .Run([&](Globalvariables::DeviceSlot& slot, const boardcore::StepSink& sink) {
                        return boardcore::SetWatchdogInterval(slot, interval, sink);
                    });
            },
            {.clearLast = true, .clearForm = false, .copyResult = true});
    });
}

#if !PLOVSET_BUILD
MV_API int32_t DSK_GetAndCheckHandshake(void* device, uint8_t command) {
    return sdkframe::Guard("DSK_GetAndCheckHandshake", SDK::SDK_ERR_HANDSHAKE_READ, [&] {
        const Globalvariables::BoardLock boardLock(device);
        if (!KnownHandle(device)) return kInvalid;
        return R4O3_GlobalVars::getAndCheckHandShakeArray(Dev(device), command);
    });
}

MV_API int32_t DSK_GetAndCheckConfirmationStatusArray(void* device, uint16_t checksum,
                                                      uint8_t* status64) {
    return sdkframe::Guard(
        "DSK_GetAndCheckConfirmationStatusArray", SDK::SDK_ERR_READ_CONFIRMATION, [&] {
            const Globalvariables::BoardLock boardLock(device);
            if (!KnownHandle(device)) return kInvalid;
            if (status64) std::memset(status64, 0, 64);
            // The read empties the board's confirmation answer before it fills it.
            const int32_t result =
                R4O3_GlobalVars::getAndCheckConfirmationStatusArray(Dev(device), checksum);
            if (status64)
                std::memcpy(status64, gv::ContextOf(Dev(device)).confirmationAnswer.data(), 64);
            return result;
        });
}
#endif
