#pragma once
// The SDK's result codes and their fixed texts. A name stands for an entry of the text table;
// each build numbers its own table from -2799 without gaps, so a name gives that build's code.

#include <cstdint>

#include "sdk_traits.h"

namespace SDK {

// The entries of the current build's table, in table order.
enum class Entry : int32_t {
    NoMainForm,
    HardwareIdentUndefined,
    InvalidHandle,  // not in the older build's table
    IndexRange,
    StopMeasuring,
    StartMeasuring,
    UsbHandle,
    DataFormat,
    ScanInit,
    ScanNoDevice,
    ScanOpen,
    WriteData,
    Connect,
    ConnectHwStatus,
    WriteParamSet,
    WriteProbe,
    WriteCalib,
    ReadParamSet,
    ReadProbe,
    ReadCalib,
    SetAudio,
    WatchdogInterval,
    ReadHeader,
    ExCommand,
    ExConfigData,  // not in the older build's table
    Read256,
    ConfirmationOk,
    ReadConfirmation,
    ConfirmationStatus1,  // status bytes 1..9 follow in order
    ConfirmationStatus11 = ConfirmationStatus1 + 9,
    ConfirmationStatus12,
    ConfirmationChecksum,
    HandshakeFirmware,
    HandshakeFormat,
    HandshakeRead,
    HandshakeOk,
    HandshakeStatus1,  // status bytes 1..5 follow in order
    HandshakeStatus11 = HandshakeStatus1 + 5,
    HandshakeStatus12,
    HandshakeStatus21,
    HandshakeStatus22,
    HandshakeStatus100,
    StopHandshake,
    FlowUndefined,
    FlowOk,
    FlowReturn10,  // return bytes 10, 20, 21, 22, 30, 31, 40, 41, 42 follow in order
    StatusUndefined = FlowReturn10 + 9,
    kCount
};

inline constexpr int32_t kFirstCode = -2799;
// The last code of this build's table: -2733, or -2735 in the older build.
inline constexpr int32_t kLastCode =
    kFirstCode + static_cast<int32_t>(Entry::kCount) - 1 - (sdktraits::kOlderBuild ? 2 : 0);

// This build's code of an entry. The older build has no invalid-handle entry and names the
// device-index entry in its place; it has no configuration-data entry at all.
constexpr int32_t Code(Entry e) {
    const auto at = [](Entry x) { return static_cast<int32_t>(x); };
    if constexpr (sdktraits::kOlderBuild) {
        const int32_t i = at(e == Entry::InvalidHandle ? Entry::IndexRange : e);
        return kFirstCode + i - (i > at(Entry::InvalidHandle) ? 1 : 0) -
               (i > at(Entry::ExConfigData) ? 1 : 0);
    }
    return kFirstCode + at(e);
}
// The code of the n-th entry after `first` (n from 0).
constexpr int32_t Code(Entry first, int32_t n) {
    return Code(static_cast<Entry>(static_cast<int32_t>(first) + n));
}

inline constexpr int32_t SDK_OK = 0;
inline constexpr int32_t SDK_ERR_NO_MAIN_FORM = Code(Entry::NoMainForm);
inline constexpr int32_t SDK_ERR_HW_IDENT_UNDEFINED = Code(Entry::HardwareIdentUndefined);
inline constexpr int32_t SDK_ERR_INVALID_HANDLE = Code(Entry::InvalidHandle);
inline constexpr int32_t SDK_ERR_INDEX_RANGE = Code(Entry::IndexRange);
inline constexpr int32_t SDK_ERR_STOP_MEASURING = Code(Entry::StopMeasuring);
inline constexpr int32_t SDK_ERR_START_MEASURING = Code(Entry::StartMeasuring);
inline constexpr int32_t SDK_ERR_USB_HANDLE = Code(Entry::UsbHandle);
inline constexpr int32_t SDK_ERR_DATA_FORMAT = Code(Entry::DataFormat);
inline constexpr int32_t SDK_ERR_SCAN_INIT = Code(Entry::ScanInit);
inline constexpr int32_t SDK_ERR_SCAN_NO_DEVICE = Code(Entry::ScanNoDevice);
inline constexpr int32_t SDK_ERR_SCAN_OPEN = Code(Entry::ScanOpen);
inline constexpr int32_t SDK_ERR_WRITE_DATA = Code(Entry::WriteData);
inline constexpr int32_t SDK_ERR_CONNECT = Code(Entry::Connect);
inline constexpr int32_t SDK_ERR_CONNECT_HW_STATUS = Code(Entry::ConnectHwStatus);
inline constexpr int32_t SDK_ERR_WRITE_PARAM_SET = Code(Entry::WriteParamSet);
inline constexpr int32_t SDK_ERR_WRITE_PROBE = Code(Entry::WriteProbe);
inline constexpr int32_t SDK_ERR_WRITE_CALIB = Code(Entry::WriteCalib);
inline constexpr int32_t SDK_ERR_READ_PARAM_SET = Code(Entry::ReadParamSet);
inline constexpr int32_t SDK_ERR_READ_PROBE = Code(Entry::ReadProbe);
inline constexpr int32_t SDK_ERR_READ_CALIB = Code(Entry::ReadCalib);
inline constexpr int32_t SDK_ERR_SET_AUDIO = Code(Entry::SetAudio);
inline constexpr int32_t SDK_ERR_WATCHDOG_INTERVAL = Code(Entry::WatchdogInterval);
inline constexpr int32_t SDK_ERR_READ_HEADER = Code(Entry::ReadHeader);
inline constexpr int32_t SDK_ERR_EX_COMMAND = Code(Entry::ExCommand);
#if !PLOVSET_BUILD
inline constexpr int32_t SDK_ERR_EX_CONFIG_DATA = Code(Entry::ExConfigData);
#endif
inline constexpr int32_t SDK_ERR_READ_256 = Code(Entry::Read256);
inline constexpr int32_t SDK_CONFIRMATION_OK = Code(Entry::ConfirmationOk);
inline constexpr int32_t SDK_ERR_READ_CONFIRMATION = Code(Entry::ReadConfirmation);
inline constexpr int32_t SDK_ERR_CONFIRMATION_CHECKSUM = Code(Entry::ConfirmationChecksum);
inline constexpr int32_t SDK_ERR_HANDSHAKE_FIRMWARE = Code(Entry::HandshakeFirmware);
inline constexpr int32_t SDK_ERR_HANDSHAKE_FORMAT = Code(Entry::HandshakeFormat);
inline constexpr int32_t SDK_ERR_HANDSHAKE_READ = Code(Entry::HandshakeRead);
inline constexpr int32_t SDK_ERR_STOP_HANDSHAKE = Code(Entry::StopHandshake);
inline constexpr int32_t SDK_ERR_FLOW_UNDEFINED = Code(Entry::FlowUndefined);
inline constexpr int32_t SDK_FLOW_OK = Code(Entry::FlowOk);
inline constexpr int32_t SDK_ERR_STATUS_UNDEFINED = Code(Entry::StatusUndefined);

// The fixed text of a code: "ok" for 0, this build's table text for its band, else
// "Undefined error code". The text lives as long as the library.
const char* ErrorTextOfCode(int32_t code);
// Zero-fills 256 bytes of `buffer`, copies the text (at most 256 bytes), stores and returns
// its length: of the code's fixed text, or of `text`.
int32_t GetOwnErrorMessage(int32_t code, char* buffer, int32_t* length);
int32_t CopyErrorText(const char* text, char* buffer, int32_t* length);

}  // namespace SDK
