#pragma once
// Decoding of the 513-byte frame head into the header vector (positions ut_quen::ENheadvec).
// One decoder for the calculation library and the main program.

#include <cstdint>

namespace u_convert2headervec {

inline constexpr int32_t res_ok = 0;
inline constexpr int32_t res_bubblefail = 101;
inline constexpr int32_t res_flowfail = 102;

// Probe kind of a status code: 1 bubble probe, -1 bubble probe with a problem, 0 no probe,
// 2 flow sensor, -2 flow sensor with a problem, -10 not recognised.
int32_t get_typ(int32_t statuscode);
// Two BCD digits of one byte.
int32_t convert_bcdnibble(uint8_t b);

// Zeroes the 2049 values of headvec and decodes the head into it. Result 0 for a usable
// frame, 101 or 102 when the bubble or flow part failed, the probe kind (-10) for a status
// code that is not recognised.
int32_t convert2headvec(const uint8_t* head, float* headvec);
// The connector-1 part alone; 0, or 101 / 102 on failure.
int32_t convertheader_bubble(const uint8_t* head, float* headvec);
int32_t convertheader_flow(const uint8_t* head, float* headvec);

}  // namespace u_convert2headervec
