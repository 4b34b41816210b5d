#pragma once
// Bit operations on 32-bit status and selection words.

#include <cstdint>

struct o_int2bit {
    // Only the low five bits of the bit number count.
    static bool getbit(uint32_t value, uint8_t bit) { return (value >> (bit & 31)) & 1u; }
    static uint32_t SetBit(uint32_t value, uint8_t bit, bool on) {
        const uint32_t m = 1u << (bit & 31);
        return on ? (value | m) : (value & ~m);
    }
};
