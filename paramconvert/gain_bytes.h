// The 2-byte gain form of a board gain adjustment: bit 7 of the first byte the sign, its bits
// 0 to 6 the whole decibels, the second byte the hundredths. Header only, so that a build
// that does not link the conversion units can still use it.
#pragma once

#include <cmath>
#include <cstdint>

namespace gainbytes {

// Magnitude in hundredths, halves rounded up and held as a single; the sign bit stays set for
// a negative value that rounds to zero.
inline void DbToBytes(double value, uint8_t* out) {
    const float n = static_cast<float>(std::floor(std::fabs(value) * 100.0 + 0.5));
    const uint32_t total = std::isfinite(n) && n < 4.0e9f ? static_cast<uint32_t>(n) : 0;
    const auto whole = static_cast<uint8_t>(total / 100);
    const auto hundredths = static_cast<uint8_t>(total - 100u * whole);
    out[0] = static_cast<uint8_t>((whole & 0x7F) | (value < 0.0 ? 0x80 : 0x00));
    out[1] = hundredths;
}

// The value of the two bytes in decibels.
inline float BytesToDb(uint8_t first, uint8_t second) {
    const float magnitude = static_cast<float>(first & 0x7F) + static_cast<float>(second) / 100.0f;
    return (first & 0x80) ? -magnitude : magnitude;
}

}  // namespace gainbytes
