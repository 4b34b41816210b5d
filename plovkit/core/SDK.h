#pragma once
// The SDK's result codes and their fixed texts.

#include <cstdint>

namespace SDK {

enum SdkErrorCode : int32_t {
    SDK_OK = 0,
    SDK_ERR_NO_MAIN_FORM = -2799,
    SDK_ERR_INVALID_HANDLE = -2797,
    SDK_ERR_INDEX_RANGE = -2796,
    SDK_ERR_STOP_MEASURING = -2795,
    SDK_ERR_START_MEASURING = -2794,
    SDK_ERR_USB_HANDLE = -2793,
    SDK_ERR_DATA_FORMAT = -2792,
    SDK_ERR_WRITE_DATA = -2788,
    SDK_ERR_CONNECT = -2787,
    SDK_ERR_CONNECT_HW_STATUS = -2786,
    SDK_ERR_WATCHDOG_INTERVAL = -2778,
    SDK_ERR_READ_HEADER = -2777,
    SDK_ERR_READ_256 = -2774,
    SDK_CONFIRMATION_OK = -2773,
    SDK_ERR_READ_CONFIRMATION = -2772,
    SDK_ERR_CONFIRMATION_CHECKSUM = -2760,
    SDK_ERR_HANDSHAKE_FIRMWARE = -2759,
    SDK_ERR_HANDSHAKE_FORMAT = -2758,
    SDK_ERR_HANDSHAKE_READ = -2757,
    SDK_ERR_STOP_HANDSHAKE = -2745,
    SDK_ERR_STATUS_UNDEFINED = -2733,
};

// The fixed text of a code: "ok" for 0, the table's text for -2799..-2733, else
// "Undefined error code". The text lives as long as the library.
const char* ErrorTextOfCode(int32_t code);
// Zero-fills 256 bytes of `buffer`, copies the text (at most 256 bytes), stores and returns
// its length.
int32_t GetOwnErrorMessage(int32_t code, char* buffer, int32_t* length);

}  // namespace SDK
