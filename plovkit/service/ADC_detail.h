// Helpers shared by the units of the service main form.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "QurimBox.h"
#include "SDK.h"
#include "board_scan.h"
#include "board_transfers.h"
#include "sdk_trace.h"

namespace adc {

inline constexpr const char* kSource = "ADC";
// Last result of a board operation refused for an undefined firmware identity.
inline constexpr int32_t kUndefinedIdentityResult = SDK::SDK_ERR_HW_IDENT_UNDEFINED;

bool IsOldProtocol(int32_t identity);
bool IsStm7(int32_t identity);
// How a board of the identity is stopped before its close: stopped and drained (old protocol),
// its pipe purged (firmware 7), neither for any other identity.
boardcore::Purge PurgeOf(int32_t identity);
// The control panel's decimal comma choice at this moment.
bool UseCommaDecimal();
// The data explorer's refresh, when that window exists.
void DataExplorerRefresh();
// Folder in which the form keeps its parameter set file; empty means the host program's folder.
std::string& HostFolderOverride();

// A float truncated toward zero as a list position; not-a-number and values beyond the int
// range give -1 (no selection).
inline int TruncIndex(double v) {
    if (!std::isfinite(v) || v < static_cast<double>(std::numeric_limits<int>::min()) ||
        v > static_cast<double>(std::numeric_limits<int>::max()))
        return -1;
    return static_cast<int>(std::trunc(v));
}

// A float truncated toward zero; non-finite values give 0.
inline int64_t Trunc64(double v) {
    if (!std::isfinite(v)) return 0;
    if (v > 9.0e18) return INT64_MAX;
    if (v < -9.0e18) return INT64_MIN;
    return static_cast<int64_t>(std::trunc(v));
}

// The text a stream writes for a single.
std::string SingleText(float v);

}  // namespace adc
