// Measurement start and stop of one board, each a whole exchange of the core with the export's
// traces and boxes between its steps; the host reads the frames.

#include <sstream>

#include "ADC.h"
#include "ADC_detail.h"
#include "DataExplorer.h"
#include "Globalvariables.h"
#include "SDK.h"
#include "SDK_frame.h"
#include "board_exchanges.h"
#include "board_lock.h"
#include "dialogs.h"
#include "runvel.h"
#include "rvlog.h"
#include "sdk_exports.h"
#include "sdk_trace.h"

namespace gv = Globalvariables;
using sdkframe::Dev;
using sdkframe::KnownHandle;
using sdkframe::Last;
using sdkframe::SetLast;

namespace {

// The window log hold: released while a start or stop runs, set again when it returns.
void HoldWindowLog(bool hold) {
    if (TFormDebugDataExplorer* x = FormDebugDataExplorer) x->SetLogHold(hold);
}
struct HoldOnExit {
    ~HoldOnExit() { HoldWindowLog(true); }
};

bool Firmware7(int32_t identity) {
    return identity == 3 || identity == 5 || identity == 7;
}
bool OldProtocolBoard(int32_t identity) {
    return identity == 1 || identity == 2 || identity == 4 || identity == 6;
}

// The stop waits while the board ends its frame; the older build purges at once.
constexpr int32_t kStopWaitMs = sdktraits::kOlderBuild ? 0 : 250;

// Old-protocol boards give no handshake: stop and purge are all they take. The older build still
// sends them the header request, but only firmware-7 boards answer it with a handshake, so only
// theirs is checked.
boardcore::AfterStop AfterStopOf(int32_t identity) {
    if constexpr (sdktraits::kOlderBuild)
        return Firmware7(identity) ? boardcore::AfterStop::HeaderCheck
                                   : boardcore::AfterStop::HeaderRequest;
    return OldProtocolBoard(identity) ? boardcore::AfterStop::Nothing
                                      : boardcore::AfterStop::HeaderCheck;
}

std::string DumpDecimal(const uint8_t* bytes, size_t n) {
    std::ostringstream s;
    for (size_t k = 0; k < n; ++k) s << static_cast<unsigned>(bytes[k]) << ", ";
    return s.str();
}
std::string DumpHexadecimal(const uint8_t* bytes, size_t n) {
    std::ostringstream s;
    s << std::hex;
    for (size_t k = 0; k < n; ++k) s << static_cast<unsigned>(bytes[k]) << ", ";
    return s.str();
}

}  // namespace

MV_API int32_t DSK_StartSimulatedMeasuring(void* device, uint16_t amplitude, uint16_t slope,
                                           uint16_t bubbleFrequency, uint16_t dopplerFrequency) {
    constexpr const char* tag = "DSK_StartSimulatedMeasuring";
    return sdkframe::GuardLast(tag, SDK::SDK_ERR_START_MEASURING, [&] {
        const Globalvariables::BoardLock boardLock(device);
        // The start's steps go through the form (its result, its log): another board's command
        // there meanwhile would take this one's result for its own.
        const Globalvariables::FormLock formLock;
        if (!device) return static_cast<int32_t>(SDK::SDK_ERR_INVALID_HANDLE);
        SetLast(0);
        HoldWindowLog(false);
        HoldOnExit hold;
        std::ostringstream line;
        line << sdkframe::Stamp() << "Start simulated measuring ampl: " << amplitude
             << ", slop: " << slope << ", bubfreq: " << bubbleFrequency
             << ", doppfreq: " << dopplerFrequency;
        SDK_LOG(rvlog::INFO, tag, line.str());

        TMainForm* form = MainForm;
        const int32_t identity = gv::FirmwareIdentity.load();
        // The simulated signal is a feature of identities 3 and 5 only.
        if (!form || (identity != 3 && identity != 5)) {
            SetLast(SDK::SDK_ERR_NO_MAIN_FORM);
            return Last();
        }
        if (!KnownHandle(device)) {
            SetLast(SDK::SDK_ERR_INVALID_HANDLE);
            return Last();
        }
        sdkframe::CleanPipe(device);
        const boardcore::ExchangeResult r = boardcore::StartSimulatedMeasuring(
            gv::ContextOf(Dev(device)), {amplitude, slope, bubbleFrequency, dopplerFrequency},
            [&](boardcore::Step step, const uint8_t* bytes, uint32_t size, int32_t) {
                if (step != boardcore::Step::RequestSent) return;
                SDK_LOG(rvlog::INFO, tag,
                        "Send request start simulated measurement Byte[10] = 1 (DEC): " +
                            DumpDecimal(bytes, size));
                SDK_LOG(rvlog::INFO, tag,
                        "Send request start simulated measurement Byte[10] = 1 (HEX): " +
                            DumpHexadecimal(bytes, size));
            });
        form->SetLastResult(r.code);
        SetLast(form->LastResult);
        // A late answer of a failed start is dropped before the board's next exchange.
        return sdkframe::Exchanged(device, Last());
    });
}

MV_API int32_t DSK_StartMeasuring(void* device) {
    constexpr const char* tag = "DSK_StartMeasuring";
    return sdkframe::GuardLast(tag, SDK::SDK_ERR_START_MEASURING, [&] {
        const Globalvariables::BoardLock boardLock(device);
        // The start's steps go through the form (its result, its log): another board's command
        // there meanwhile would take this one's result for its own.
        const Globalvariables::FormLock formLock;
        if (!device) return static_cast<int32_t>(SDK::SDK_ERR_INVALID_HANDLE);
        HoldWindowLog(false);
        HoldOnExit hold;
        SDK_LOG(rvlog::INFO, tag,
                sdkframe::Stamp() + "Start measuring 0x" + sdktrace::handleHex(device));
        SetLast(0);
        TMainForm* form = MainForm;
        if (!form) {
            SetLast(SDK::SDK_ERR_NO_MAIN_FORM);
            return Last();
        }
        if (!KnownHandle(device)) {
            SetLast(SDK::SDK_ERR_INVALID_HANDLE);
            return Last();
        }
        sdkframe::CleanPipe(device);
        if (Firmware7(gv::FirmwareIdentity.load())) {
            form->StartMeasuringStm7(Dev(device));
        } else {
            // Old-protocol boards take the start without an answer.
            form->SetLastResult(boardcore::StartOldMeasuring(gv::ContextOf(Dev(device))).code);
        }
        SetLast(form->LastResult);
        // A late answer of a failed start is dropped before the board's next exchange.
        return sdkframe::Exchanged(device, Last());
    });
}

MV_API int32_t DSK_StopMeasuring(void* device) {
    constexpr const char* tag = "DSK_StopMeasuring";
    return sdkframe::GuardLast(tag, SDK::SDK_ERR_STOP_HANDSHAKE, [&] {
        const Globalvariables::BoardLock boardLock(device);
        if (!device) return static_cast<int32_t>(SDK::SDK_ERR_INVALID_HANDLE);
        HoldWindowLog(false);
        HoldOnExit hold;
        SetLast(0);
        if (!MainForm) {
            SetLast(SDK::SDK_ERR_NO_MAIN_FORM);
            return Last();
        }
        if (!KnownHandle(device)) {
            SetLast(SDK::SDK_ERR_INVALID_HANDLE);
            return Last();
        }
        const boardcore::StopOptions options{kStopWaitMs, AfterStopOf(gv::FirmwareIdentity.load())};
        const boardcore::StopResult r = boardcore::StopMeasuring(
            {&gv::ContextOf(Dev(device)), 1}, options,
            [&](boardcore::Step step, const uint8_t*, uint32_t, int32_t) {
                if (step == boardcore::Step::RequestReady)
                    SDK_LOG(rvlog::INFO, tag, "DSK_StopMeasuring Send STOP_REQUEST");
            });
        if (options.after != boardcore::AfterStop::HeaderCheck) return Last();
        constexpr const char* kFailed = "Read handshake after stopped measurement failed";
        if (r.code == 0) {
            SDK_LOG(rvlog::INFO, tag, "Check status_id ok -> Stop read successed");
            return Last();
        }
        if constexpr (sdktraits::kOlderBuild) {
            // Both failures show the one box, unless quiet; nothing goes to the logs.
            if (!gv::QuietFlag.load()) ErrDlg(kFailed);
        } else if (r.check == adc::StopCheck::Handshake) {
            SDK_LOG(rvlog::INFO, tag, kFailed);
        } else if (!gv::QuietFlag.load()) {
            ui::MessageDlg(kFailed, ui::mtWarning, ui::mbOK);
        }
        SetLast(r.code);
        // The rest of a cut answer is dropped before the board's next exchange.
        return sdkframe::Exchanged(device, Last());
    });
}
