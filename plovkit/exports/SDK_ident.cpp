// Device handle and identity queries: handles by index, index and board code, the serial number
// texts, the firmware version text, the USB descriptors and a short check of the data pipe.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "ADC.h"
#include "ADC_detail.h"
#include "DataExplorer.h"
#include "Globalvariables.h"
#include "SDK.h"
#include "SDK_frame.h"
#include "board_exchanges.h"
#include "board_lock.h"
#include "board_scan.h"
#include "board_transfers.h"
#include "dialogs.h"
#include "linkvex.h"
#include "sdk_exports.h"
#include "sdk_trace.h"
#include "sdk_traits.h"

namespace gv = Globalvariables;
using sdkframe::Dev;
using sdkframe::Last;
using sdkframe::SetLast;

namespace {

constexpr int32_t kInvalid = SDK::SDK_ERR_INVALID_HANDLE;

int32_t BoardCount() {
    return std::clamp(gv::deviceCount.load(), 0, gv::kMaxDevices);
}

// The characters of a text, without a terminating zero, and their number.
void CopyOut(const std::string& text, char* buffer, int32_t* length) {
    if (length) *length = static_cast<int32_t>(text.size());
    if (buffer && !text.empty()) std::memcpy(buffer, text.data(), text.size());
}

void IndexDialog(int32_t index) {
    if (gv::QuietFlag.load()) return;
    ui::MessageDlg("Index of the device (" + std::to_string(index) +
                       ") exceeded max number of devices (" + std::to_string(BoardCount()) + ")",
                   ui::mtError, ui::mbOK, 0);
}

}  // namespace

MV_API int32_t DSK_GetSN(void* device, char* buffer, int32_t* length) {
    return sdkframe::GuardLast("DSK_GetSN", SDK::SDK_ERR_INDEX_RANGE, [&]() -> int32_t {
        // The older build answers a null handle through its device index.
        if (!device && !sdktraits::kOlderBuild) return kInvalid;
        SetLast(0);
        // What the connect stored: no wait for an exchange with the board.
        const gv::HeldBoard held = gv::HeldOf(Dev(device));
        const int32_t index = held.index;
        if (index >= 0 && index < BoardCount()) {
            if (!buffer || !length) return SetLast(SDK::SDK_ERR_DATA_FORMAT);
            CopyOut(held.serialNumber, buffer, length);
            return Last();
        }
        IndexDialog(index);
        return SetLast(SDK::SDK_ERR_INDEX_RANGE);
    });
}

MV_API int32_t DSK_GetBoardSerialNumber(void* device, char* buffer, int32_t* length) {
    constexpr const char* tag = "DSK_GetBoardSerialNumber";
    return sdkframe::Guard(tag, SDK::SDK_ERR_READ_CONFIRMATION, [&]() -> int32_t {
        const Globalvariables::BoardLock boardLock(device);
        if (!device) return kInvalid;
        // The transport refuses a handle of an earlier scan; so does the SDK before any traffic.
        if (!sdkframe::KnownHandle(device)) return kInvalid;
        if (!buffer || !length) return SDK::SDK_ERR_DATA_FORMAT;
        *length = 0;
        if (sdkframe::Measuring(device)) return sdkframe::RefuseMeasuring(tag);
        sdkframe::CleanPipe(device);
        const boardcore::ExchangeResult r =
            boardcore::ReadBoardSerialNumber(gv::ContextOf(Dev(device)));
        const std::string text =
            "USB::Received READ_CALI_DAC_SN_INQUIRY data from device (HEX) : " +
            sdktrace::dumpHex(r.read.data(), r.read.size());
        SDK_TRACE_ONLY(rvlog::INFO, tag, text);
        gv::GuiLog(text);
        // A failed exchange delivers no serial number.
        if (r.stage != boardcore::Stage::Done) return sdkframe::Exchanged(device, r.code);
        CopyOut(std::string(reinterpret_cast<const char*>(r.read.data() + 6), 8), buffer, length);
        return 0;
    });
}

#if !PLOVSET_BUILD
MV_API int32_t DSK_CheckConnection(void* device, char* buffer) {
    return sdkframe::Guard("DSK_CheckConnection", gv::kTransportOtherError, [&]() -> int32_t {
        const Globalvariables::BoardLock boardLock(device);
        // A refused handle leaves the caller's buffer as it was.
        if (!device || !sdkframe::KnownHandle(device)) return kInvalid;
        // A board that sends its frames is connected: its pipe is the frame reader's.
        if (sdkframe::Measuring(device)) {
            static constexpr char kMeasuring[] = "Connection OK. The board is measuring.";
            if (buffer) std::memcpy(buffer, kMeasuring, sizeof kMeasuring - 1);
            return 0;
        }
        // What a failed command left in the pipe says nothing about the connection now.
        sdkframe::CleanPipe(device);
        const gv::ConnectionState state = gv::CheckConnection(Dev(device));
        if (buffer && !state.text.empty())
            std::memcpy(buffer, state.text.data(), state.text.size());
        return state.result;
    });
}
#endif

#if !PLOVSET_BUILD
MV_API void* DSK_GetDeviceHandleBySN(const char* boardCode) {
    return sdkframe::GuardHandle("DSK_GetDeviceHandleBySN", false, [&]() -> void* {
        return boardCode ? gv::GetDeviceHandleBySerialNumber(boardCode) : nullptr;
    });
}
#endif

MV_API void* DSK_GetDeviceHandle(int32_t index) {
    // Where the windows run: a box of a bad index goes to the trace log once they are closed.
    return sdkframe::GuardHandle("DSK_GetDeviceHandle", true, [&]() -> void* {
        if (index < BoardCount()) return gv::I2H(index);
        IndexDialog(index);
        return nullptr;
    });
}

#if !PLOVSET_BUILD
MV_API int32_t DSK_GetDeviceIndex(void* device) {
    return sdkframe::Guard("DSK_GetDeviceIndex", -2, [&]() -> int32_t {
        if (!device) return kInvalid;
        return gv::HeldOf(Dev(device)).index;
    });
}
#endif

MV_API int32_t DSK_GetUsbDescriptors(void* device, char* manufacturer, int32_t* manufacturerLength,
                                     char* product, int32_t* productLength, char* serialNumber,
                                     int32_t* serialNumberLength) {
    return sdkframe::Guard("DSK_GetUsbDescriptors", gv::kTransportOtherError, [&]() -> int32_t {
        const Globalvariables::BoardLock boardLock(device);
        if (!device || !sdkframe::KnownHandle(device)) return kInvalid;
        return gv::GetUsbDescriptors(Dev(device), manufacturer, manufacturerLength, product,
                                     productLength, serialNumber, serialNumberLength);
    });
}

MV_API int32_t DSK_GetFirmwareVersion(void* device, char* buffer, int32_t* length) {
    return sdkframe::GuardLast(
        "DSK_GetFirmwareVersion", SDK::SDK_ERR_NO_MAIN_FORM, [&]() -> int32_t {
            // Only the older boards are asked; firmware-7 boards' version is the one their last
            // handshake stored, read without waiting for an exchange with the board.
            const bool asks = adc::IsOldProtocol(gv::FirmwareIdentity.load());
            const Globalvariables::BoardLock boardLock(asks ? device : nullptr);
            const Globalvariables::FormLock formLock;
            if (!device && !sdktraits::kOlderBuild) return kInvalid;
            // The older build refuses a handle of no device slot, which would act on an earlier
            // selection: nothing is copied.
            if (sdktraits::kOlderBuild && !sdkframe::KnownHandle(device)) {
                if (length) *length = 0;
                return kInvalid;
            }
            SetLast(0);
            TMainForm* form = MainForm;
            if (!form) return SetLast(SDK::SDK_ERR_NO_MAIN_FORM);
            // A handle of no device slot would read (or hand out) the version of an earlier
            // selection.
            if (!sdkframe::KnownHandle(device)) {
                if (length) *length = 0;
                return SetLast(kInvalid);
            }
            if (!buffer || !length) return SetLast(SDK::SDK_ERR_DATA_FORMAT);
            form->SetLastResult(0);
            form->SelectBoardByHandle(Dev(device));
            const int32_t identity = gv::FirmwareIdentity.load();
            if (adc::IsOldProtocol(identity))
                form->DoReadHwRevision(0);
            else if (adc::IsStm7(identity))
                form->DispHwRevision(0);
            else
                adc::ShowQurimBox(UndefinedIdentityText(identity));
            SetLast(form->LastResult);
            const gv::HeldBoard held = gv::HeldOf(Dev(device));
            if (held.index >= 0)
                CopyOut(held.firmwareVersion, buffer, length);
            else if (length)
                *length = 0;
            return Last();
        });
}
