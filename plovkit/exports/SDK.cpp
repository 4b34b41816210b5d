#include "SDK.h"

#include <algorithm>
#include <cstring>

#include "SDK_frame.h"
#include "linkvex.h"
#include "plovkit.h"

namespace SDK {

namespace {
// Texts of the table's entries, in table order.
const char* const kTexts[] = {
    "Pointer to main form is null. It might be not initialized.",
    "Hardware identification undefined. Available are: 1->Solvik, 2->Halbrin, 3->Tarnex, 4->manual configuration",
    "The device handle is invalid. Device might not be connected to host or not exist.",
    "Index of the device is either < 0 or exceeded max number of connected devices",
    "Stop measuring failed. The DLL might not be initialized or the USB handle is wrong",
    "Start measuring failed. The DLL might not be initialized or the USB handle is wrong",
    "The USB handle is wrong",
    "The data format is wrong",
    "Scan device failed: Linkvex can not be initialized",
    "Scan device failed: No device found",
    "Scan device failed: Can not open device",
    "Can not write data to usb device",
    "Can not connect to usb device",
    "Can not connect to usb device. Hardware status failed",
    "Can not write parameter set to usb device",
    "Can not write parameter set to probe",
    "Can not write calibration data to board",
    "Can not read parameter set from usb device",
    "Can not read probe parameter",
    "Can not read calibration data from usb device",
    "Can not set audio status",
    "Can not set watchdog interval",
    "Can not read header data",
    "Send an external command to device failed",
    "Send an external configuration data to device failed",
    "Can not read 256 bytes data array from the usb device",
    "Read confirmation status array from usb device successfully",
    "Can not read confirmation status array from usb device",
    "Check confirmation status array from usb device failed: Wrong checksum",
    "Check confirmation status array from usb device failed: NFI/NFQ was not set",
    "Check confirmation status array from usb device failed: STM did not finished",
    "Check confirmation status array from usb device failed: ATX did not finished",
    "Check confirmation status array from usb device failed: Platine (NFIQ) was not set. No communication to ATX for HF setting",
    "Check confirmation status array from usb device failed: ATX was not available after writing pages",
    "Check confirmation status array from usb device failed: SPI communication to ATX (READ_CALIB) after WRITE_CALIB failed",
    "Check confirmation status array from usb device failed: SPI communication to ATX (READ_CALIB) after WRITE_CALIB failed. Platine (NFIQ) was not set",
    "Check confirmation status array from usb device failed: Write board calib data to eeprom failed. Board calib values are unusable! STM and ATX must be reprogramed.",
    "Check confirmation status array from usb device failed: PROBE_WRITE from PC failed",
    "Check confirmation status array from usb device failed: Data input for setting sound exceeded range [0, 1]",
    "Check confirmation status array from usb device failed: Checksum sent from pc and received by uC are not identical",
    "Hand shake check only available from STM firmware version 7.0",
    "Hand shake data has wrong format",
    "Get hand shake data from board failed",
    "Status byte from hand shake array is 0xFA -> Everything was OK",
    "Status byte from hand shake array is 0x01 -> Something is broken",
    "Status byte from hand shake array is 0x02 -> Initialization HW failed but it might be able to reinitialize",
    "Status byte from hand shake array is 0x03 -> HW in operation failed - not during a measurement",
    "Status byte from hand shake array is 0x04 -> HW in operation failed - during a measurement",
    "Status byte from hand shake array is 0x05 -> Write board calib data to eeprom failed. Board calib values are unusable! STM and ATX must be reprogramed.",
    "Status byte from hand shake array is 0x0B -> Flow sensor is connected (Bubble Probe is expected)",
    "Status byte from hand shake array is 0x0C -> No sensor is not connected (Bubble Probe is expected)",
    "Status byte from hand shake array is 0x15 (21) -> No sensor is not connected (Flow sensor is expected by this command)",
    "Status byte from hand shake array is 0x16 (22) -> Flow sensor must have the status byte 0x96",
    "Status byte from hand shake array is 0x64 (100) -> The device does not recognize the external command",
    "Read handshake after stopped measurement failed",
    "Flow auto adjust failed. Undefined error code!",
    "Return byte = 250 -> No error ->  Flow sensor auto adjust successed!!!",
    "Return byte = 10 -> ADC-Fehler ist aufgetretten ->  Flow sensor auto adjust failed!!!",
    "Return byte = 20 -> TO bei Zero_0 aufgetretten ->  Flow sensor auto adjust failed!!!",
    "Return byte = 21 -> Fehler im Byte[4] bei \"Zero_0\" aufgetretten ->  Flow sensor auto adjust failed!!!",
    "Return byte = 22 -> Der eingestellte Wert bei \"Zero_0\" ist nicht 0 ->  Flow sensor auto adjust failed!!!",
    "Return byte = 30 -> TO bei \"Flow_cmd_GetValues\" aufgetretten ->  Flow sensor auto adjust failed!!!",
    "Return byte = 31 -> State<>0 bei \"Flow_cmd_GetValues\" aufgetretten ->  Flow sensor auto adjust failed!!!",
    "Return byte = 40 -> TO bei Flow_Zero aufgetretten ->  Flow sensor auto adjust failed!!!",
    "Return byte = 41 -> Fehler im Byte[4] bei \"Flow_Zero\" aufgetretten ->  Flow sensor auto adjust failed!!!",
    "Return byte = 42 -> Der eingestellte Wert bei \"Flow_Zero\" ist ungleich der gew\xFC" "nschten Wert -> Flow sensor auto adjust failed!!!",
    "Status byte undefined",
};
static_assert(sizeof kTexts / sizeof kTexts[0] == static_cast<size_t>(Entry::kCount),
              "one text per entry");

static_assert(SDK_ERR_STATUS_UNDEFINED == kLastCode, "the band ends with its last entry");
static_assert(Code(Entry::IndexRange) == (sdktraits::kOlderBuild ? -2797 : -2796));
static_assert(Code(Entry::Read256) == (sdktraits::kOlderBuild ? -2776 : -2774));

// Whether this build's table holds the entry.
constexpr bool InTable(Entry e) {
    if constexpr (sdktraits::kOlderBuild)
        return e != Entry::InvalidHandle && e != Entry::ExConfigData;
    return true;
}
}  // namespace

const char* ErrorTextOfCode(int32_t code) {
    if (code == 0) return "ok";
    for (int32_t i = 0; i < static_cast<int32_t>(Entry::kCount); ++i) {
        const Entry e = static_cast<Entry>(i);
        if (InTable(e) && Code(e) == code) return kTexts[i];
    }
    return "Undefined error code";
}

int32_t GetOwnErrorMessage(int32_t code, char* buffer, int32_t* length) {
    const char* text = ErrorTextOfCode(code);
    const int32_t n = static_cast<int32_t>(std::strlen(text));
    if (buffer) {
        std::memset(buffer, 0, 256);
        std::memcpy(buffer, text, static_cast<size_t>(std::min(n, 256)));
    }
    if (length) *length = n;
    return n;
}

}  // namespace SDK

MV_API int32_t DSK_GetErrorMessage(int32_t code, char* buffer, int32_t* length) {
    return sdkframe::Guard("DSK_GetErrorMessage", 0, [&] {
        // The SDK's band (and 0) is answered here, every other code by the transport.
        if ((code >= -2800 && code <= -2600) || code == 0)
            return SDK::GetOwnErrorMessage(code, buffer, length);
        return LVX_GetErrorMessage(code, buffer, length);
    });
}
