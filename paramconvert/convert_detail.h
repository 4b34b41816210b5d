// Byte helpers shared by the conversion sources; not part of the interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "U_vextypes.h"

namespace U_vexconvert_kimo::detail {

inline uint16_t u16(int32_t v) {
    return static_cast<uint16_t>(v);
}

inline uint16_t get_word(std::span<const uint8_t> a, size_t i) {
    return static_cast<uint16_t>(a[i] * 256 + a[i + 1]);
}

inline void put_word(std::span<uint8_t> a, size_t i, uint16_t v) {
    a[i] = static_cast<uint8_t>(v >> 8);
    a[i + 1] = static_cast<uint8_t>(v & 0xFF);
}

// One event record (tick high byte, tick low byte, code). A record that would reach past
// the end of the array is dropped; the limits keep every list inside it.
inline void put_event(U_vextypes::para_arr& p, uint32_t pos, uint16_t tick, uint8_t code) {
    if (pos + 2 >= p.size()) return;
    p[pos] = static_cast<uint8_t>(tick >> 8);
    p[pos + 1] = static_cast<uint8_t>(tick & 0xFF);
    p[pos + 2] = code;
}

// Step 9 of the forward conversion: builds the event list from byte 105 and returns the new
// running result (negative: the conversion stops).
int16_t write_timing_event_list(U_vextypes::trans_arr& t, U_vextypes::para_arr& p, int16_t result);

}  // namespace U_vexconvert_kimo::detail
