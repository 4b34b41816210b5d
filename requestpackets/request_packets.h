#pragma once
// The boards' 64-byte request packets and the answers framed like them: 0xFC, a 16-bit checksum
// (high byte first, 0 when the request announces none), the command code from byte 3 on, 0xFD in
// byte 63. Requests are built as values from these constant templates, never by changing a shared
// packet. Standard library only.

#include <array>
#include <cstddef>
#include <cstdint>

namespace reqpkt {

inline constexpr std::size_t kSize = 64;
inline constexpr uint8_t kStart = 0xFC;
inline constexpr uint8_t kEnd = 0xFD;
// The answer's echo of the command: bytes 3 to 9.
inline constexpr std::size_t kEchoFirst = 3;
inline constexpr std::size_t kEchoLast = 9;

using Packet = std::array<uint8_t, kSize>;

// The request of `code`: the code in bytes 3 to 62.
constexpr Packet Request(uint8_t code) {
    Packet p{};
    p.fill(code);
    p[0] = kStart;
    p[1] = p[2] = 0;
    p[kSize - 1] = kEnd;
    return p;
}

// `p` announcing `checksum` in bytes 1 (high) and 2 (low).
constexpr Packet WithChecksum(Packet p, uint16_t checksum) {
    p[1] = static_cast<uint8_t>(checksum >> 8);
    p[2] = static_cast<uint8_t>(checksum & 0xFF);
    return p;
}

// `p` carrying `value` in its `count` bytes from `first` on; the end marker stays.
constexpr Packet WithData(Packet p, std::size_t first, std::size_t count, uint8_t value) {
    for (std::size_t i = first; i < first + count && i < kSize - 1; ++i) p[i] = value;
    return p;
}

// The checksum a packet announces.
constexpr uint16_t Checksum(const uint8_t* p) {
    return static_cast<uint16_t>(p[1] << 8 | p[2]);
}

// 64 bytes that begin with 0xFC and end with 0xFD.
constexpr bool Framed(const uint8_t* a) {
    return a[0] == kStart && a[kSize - 1] == kEnd;
}

// A framed answer that echoes `code` in bytes 3 to 9.
constexpr bool AnswerOf(const uint8_t* a, uint8_t code) {
    if (!Framed(a)) return false;
    for (std::size_t i = kEchoFirst; i <= kEchoLast; ++i)
        if (a[i] != code) return false;
    return true;
}

// The stop request every caller sends the same way.
inline constexpr uint8_t kStopCode = 0x82;
inline constexpr Packet kStopRequest = Request(kStopCode);

}  // namespace reqpkt
