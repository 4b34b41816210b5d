// The SDK's own result codes and their texts, in both builds' tables.
#include "SDK.h"

#include <algorithm>
#include <cstring>

#include "sdk_traits.h"

namespace SDK {

namespace {
// Texts of the table's entries, in table order, each marked whether the older build's table
// has it.
struct Text {
    const char* text;
    bool older;
};
constexpr Text kTexts[] = {
    {"Pointer to main form is null. It might be not initialized.", true},
    {"Hardware identification undefined. Available are: 1->Solvik, 2->Halbrin, 3->Tarnex, "
     "4->manual configuration",
     true},
    {"The device handle is invalid. Device might not be connected to host or not exist.", false},
    {"Index of the device is either < 0 or exceeded max number of connected devices", true},
    {"Stop measuring failed. The DLL might not be initialized or the USB handle is wrong", true},
    {"Start measuring failed. The DLL might not be initialized or the USB handle is wrong", true},
    {"The USB handle is wrong", true},
    {"The data format is wrong", true},
    {"Scan device failed: Linkvex can not be initialized", true},
    {"Scan device failed: No device found", true},
    {"Scan device failed: Can not open device", true},
    {"Can not write data to usb device", true},
    {"Can not connect to usb device", true},
    {"Can not connect to usb device. Hardware status failed", true},
    {"Can not write parameter set to usb device", true},
    {"Can not write parameter set to probe", true},
    {"Can not write calibration data to board", true},
    {"Can not read parameter set from usb device", true},
    {"Can not read probe parameter", true},
    {"Can not read calibration data from usb device", true},
    {"Can not set audio status", true},
    {"Can not set watchdog interval", true},
    {"Can not read header data", true},
    {"Send an external command to device failed", true},
    {"Send an external configuration data to device failed", false},
    {"Can not read 256 bytes data array from the usb device", true},
    {"Read confirmation status array from usb device successfully", true},
    {"Can not read confirmation status array from usb device", true},
    {"Check confirmation status array from usb device failed: Wrong checksum", true},
    {"Check confirmation status array from usb device failed: NFI/NFQ was not set", true},
    {"Check confirmation status array from usb device failed: STM did not finished", true},
    {"Check confirmation status array from usb device failed: ATX did not finished", true},
    {"Check confirmation status array from usb device failed: Platine (NFIQ) was not set. No "
     "communication to ATX for HF setting",
     true},
    {"Check confirmation status array from usb device failed: ATX was not available after writing "
     "pages",
     true},
    {"Check confirmation status array from usb device failed: SPI communication to ATX "
     "(READ_CALIB) after WRITE_CALIB failed",
     true},
    {"Check confirmation status array from usb device failed: SPI communication to ATX "
     "(READ_CALIB) after WRITE_CALIB failed. Platine (NFIQ) was not set",
     true},
    {"Check confirmation status array from usb device failed: Write board calib data to eeprom "
     "failed. Board calib values are unusable! STM and ATX must be reprogramed.",
     true},
    {"Check confirmation status array from usb device failed: PROBE_WRITE from PC failed", true},
    {"Check confirmation status array from usb device failed: Data input for setting sound "
     "exceeded range [0, 1]",
     true},
    {"Check confirmation status array from usb device failed: Checksum sent from pc and received "
     "by uC are not identical",
     true},
    {"Hand shake check only available from STM firmware version 7.0", true},
    {"Hand shake data has wrong format", true},
    {"Get hand shake data from board failed", true},
    {"Status byte from hand shake array is 0xFA -> Everything was OK", true},
    {"Status byte from hand shake array is 0x01 -> Something is broken", true},
    {"Status byte from hand shake array is 0x02 -> Initialization HW failed but it might be able "
     "to reinitialize",
     true},
    {"Status byte from hand shake array is 0x03 -> HW in operation failed - not during a "
     "measurement",
     true},
    {"Status byte from hand shake array is 0x04 -> HW in operation failed - during a measurement",
     true},
    {"Status byte from hand shake array is 0x05 -> Write board calib data to eeprom failed. Board "
     "calib values are unusable! STM and ATX must be reprogramed.",
     true},
    {"Status byte from hand shake array is 0x0B -> Flow sensor is connected (Bubble Probe is "
     "expected)",
     true},
    {"Status byte from hand shake array is 0x0C -> No sensor is not connected (Bubble Probe is "
     "expected)",
     true},
    {"Status byte from hand shake array is 0x15 (21) -> No sensor is not connected (Flow sensor is "
     "expected by this command)",
     true},
    {"Status byte from hand shake array is 0x16 (22) -> Flow sensor must have the status byte 0x96",
     true},
    {"Status byte from hand shake array is 0x64 (100) -> The device does not recognize the "
     "external command",
     true},
    {"Read handshake after stopped measurement failed", true},
    {"Flow auto adjust failed. Undefined error code!", true},
    {"Return byte = 250 -> No error ->  Flow sensor auto adjust successed!!!", true},
    {"Return byte = 10 -> ADC-Fehler ist aufgetretten ->  Flow sensor auto adjust failed!!!", true},
    {"Return byte = 20 -> TO bei Zero_0 aufgetretten ->  Flow sensor auto adjust failed!!!", true},
    {"Return byte = 21 -> Fehler im Byte[4] bei \"Zero_0\" aufgetretten ->  Flow sensor auto "
     "adjust failed!!!",
     true},
    {"Return byte = 22 -> Der eingestellte Wert bei \"Zero_0\" ist nicht 0 ->  Flow sensor auto "
     "adjust failed!!!",
     true},
    {"Return byte = 30 -> TO bei \"Flow_cmd_GetValues\" aufgetretten ->  Flow sensor auto adjust "
     "failed!!!",
     true},
    {"Return byte = 31 -> State<>0 bei \"Flow_cmd_GetValues\" aufgetretten ->  Flow sensor auto "
     "adjust failed!!!",
     true},
    {"Return byte = 40 -> TO bei Flow_Zero aufgetretten ->  Flow sensor auto adjust failed!!!",
     true},
    {"Return byte = 41 -> Fehler im Byte[4] bei \"Flow_Zero\" aufgetretten ->  Flow sensor auto "
     "adjust failed!!!",
     true},
    {"Return byte = 42 -> Der eingestellte Wert bei \"Flow_Zero\" ist ungleich der gew\xFC"
     "nschten Wert -> Flow sensor auto adjust failed!!!",
     true},
    {"Status byte undefined", true},
};
static_assert(sizeof kTexts / sizeof kTexts[0] == static_cast<size_t>(Entry::kCount),
              "one text per entry");

static_assert(SDK_ERR_STATUS_UNDEFINED == kLastCode, "the band ends with its last entry");
static_assert(Code(Entry::IndexRange) == (sdktraits::kOlderBuild ? -2797 : -2796));
static_assert(Code(Entry::Read256) == (sdktraits::kOlderBuild ? -2776 : -2774));

// Whether this build's table holds the entry.
constexpr bool InTable(Entry e) {
    if constexpr (sdktraits::kOlderBuild) return kTexts[static_cast<size_t>(e)].older;
    return true;
}

// Each build numbers the texts of its table from the first code without gaps.
constexpr bool CodesRunWithoutGaps() {
    int32_t next = kFirstCode;
    for (int32_t i = 0; i < static_cast<int32_t>(Entry::kCount); ++i) {
        const Entry e = static_cast<Entry>(i);
        if (!InTable(e)) continue;
        if (Code(e) != next) return false;
        ++next;
    }
    return next - 1 == kLastCode;
}
static_assert(CodesRunWithoutGaps(), "the codes follow the table's marks");
}  // namespace

const char* ErrorTextOfCode(int32_t code) {
    if (code == 0) return "ok";
    for (int32_t i = 0; i < static_cast<int32_t>(Entry::kCount); ++i) {
        const Entry e = static_cast<Entry>(i);
        if (InTable(e) && Code(e) == code) return kTexts[i].text;
    }
    return "Undefined error code";
}

int32_t GetOwnErrorMessage(int32_t code, char* buffer, int32_t* length) {
    return CopyErrorText(ErrorTextOfCode(code), buffer, length);
}

int32_t CopyErrorText(const char* text, char* buffer, int32_t* length) {
    const int32_t n = static_cast<int32_t>(std::strlen(text));
    if (buffer) {
        std::memset(buffer, 0, 256);
        std::memcpy(buffer, text, static_cast<size_t>(std::min(n, 256)));
    }
    if (length) *length = n;
    return n;
}

}  // namespace SDK
