#include "U_vextypes.h"

#include <cmath>

namespace U_vextypes {

para_arr paraarr{};
trans_arr itransarr{};
ftrans_arr ftransarr{};
calib_arr calibarr{};

int64_t gfloor(double x) {
    return static_cast<int64_t>(std::trunc(x));
}

int64_t gceil(double x) {
    // nearbyint under the default rounding mode rounds ties to even.
    return static_cast<int64_t>(std::nearbyint(x + 0.5));
}

int32_t ghilow(std::span<const uint8_t> a, int32_t i) {
    if (i < 0 || static_cast<size_t>(i) + 1 >= a.size()) return 0;
    return a[static_cast<size_t>(i)] * 256 + a[static_cast<size_t>(i) + 1];
}

}  // namespace U_vextypes
