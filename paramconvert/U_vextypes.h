// Parameter records of the board conversion and the helpers they share.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace U_vextypes {

using para_arr = std::array<uint8_t, 256>;  // board parameter array
using trans_arr = std::array<uint8_t, 56>;  // byte user record
using ftrans_arr = std::array<float, 56>;   // float user record
using calib_arr = std::array<uint8_t, 31>;  // board calibration block

using ppara_arr = para_arr*;
using ptrans_arr = trans_arr*;
using pftrans_arr = ftrans_arr*;
using pcalib_arr = calib_arr*;

// The one instance of each record, zero at load.
extern para_arr paraarr;
extern trans_arr itransarr;
extern ftrans_arr ftransarr;
extern calib_arr calibarr;

inline constexpr bool write_logs = false;

// x truncated toward zero.
int64_t gfloor(double x);
// x + 0.5 rounded to the nearest whole number, ties to even.
int64_t gceil(double x);
// a[i] x 256 + a[i+1]; 0 when the two bytes do not both lie inside a.
int32_t ghilow(std::span<const uint8_t> a, int32_t i);

}  // namespace U_vextypes
