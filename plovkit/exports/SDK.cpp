#include "SDK.h"

#include <algorithm>
#include <cstring>

#include "SDK_frame.h"
#include "board_scan.h"
#include "sdk_exports.h"

MV_API int32_t DSK_GetErrorMessage(int32_t code, char* buffer, int32_t* length) {
    // On the calling thread, which keeps the text its last call gave of its result; the lookup
    // touches no form, and asking for a text is no call whose result is kept.
    return sys::guardExport<int32_t>(
        0, "DSK_GetErrorMessage",
        [&] {
            if (const char* why = sdkframe::Told(code))
                return SDK::CopyErrorText(why, buffer, length);
            // The SDK's band (and 0) is answered here, every other code by the transport.
            if ((code >= -2800 && code <= -2600) || code == 0)
                return SDK::GetOwnErrorMessage(code, buffer, length);
            return Globalvariables::GetTransportErrorMessage(code, buffer, length);
        },
        sdkframe::LogException);
}
