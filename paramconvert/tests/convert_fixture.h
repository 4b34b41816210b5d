// Records built field by field, and readers of the event list, for the conversion tests.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "U_vextypes.h"

namespace convert_test {

using U_vextypes::calib_arr;
using U_vextypes::para_arr;
using U_vextypes::trans_arr;

// A valid byte record; each test changes what it needs.
struct Rec {
    uint8_t hw = 1, mode = 0, input = 0, fn1 = 1, fn2 = 7, fn3 = 9, m = 4;
    uint16_t prf = 100;
    uint8_t sender = 1, cycles = 2, recv = 1;
    uint16_t se = 200, de = 100;
    uint8_t peak = 0;
    uint16_t sp = 600, dp = 100;
    uint16_t bub = 1000, ref = 2000, nf = 500, filt = 100;
    uint8_t farbe = 2, serie = 5, art = 3;
    uint16_t num = 1234, ca = 150;
    int16_t cb = -5;
    std::array<uint8_t, 9> sn{'K', 'L', 'V', '0', '0', '4', '2', 'X', 0};
    uint8_t rev = 12;
    int16_t gain = 1000, bubadj = 410, refadj = 420;

    trans_arr bytes() const {
        trans_arr t{};
        auto w = [&t](size_t i, uint16_t v) {
            t[i] = static_cast<uint8_t>(v >> 8);
            t[i + 1] = static_cast<uint8_t>(v & 0xFF);
        };
        t[0] = hw;
        t[1] = mode;
        t[2] = input;
        t[3] = fn1;
        t[4] = fn2;
        t[5] = fn3;
        t[6] = m;
        w(7, prf);
        t[9] = sender;
        t[10] = cycles;
        t[11] = recv;
        w(12, se);
        w(14, de);
        t[16] = peak;
        w(17, sp);
        w(19, dp);
        w(21, bub);
        w(23, ref);
        w(25, nf);
        w(27, filt);
        t[29] = farbe;
        t[30] = serie;
        t[31] = art;
        w(32, num);
        w(34, ca);
        w(36, static_cast<uint16_t>(cb));
        for (size_t i = 0; i < 9; ++i) t[38 + i] = sn[i];
        t[47] = rev;
        w(48, static_cast<uint16_t>(gain));
        w(50, static_cast<uint16_t>(bubadj));
        w(52, static_cast<uint16_t>(refadj));
        return t;
    }
};

inline uint16_t word(const uint8_t* a, size_t i) {
    return static_cast<uint16_t>(a[i] * 256 + a[i + 1]);
}

using Event = std::pair<int, int>;  // tick, code

// The events from byte 105 up to the end given by the block length in bytes 54-55.
inline std::vector<Event> events(const para_arr& p) {
    std::vector<Event> out;
    const size_t end = 54 + word(p.data(), 54);
    for (size_t pos = 105; pos + 3 <= end && pos + 2 < p.size(); pos += 3) {
        out.emplace_back(word(p.data(), pos), p[pos + 2]);
    }
    return out;
}

// A parameter array with guard bytes on both sides, to catch writes beyond its ends.
struct GuardedArray {
    std::array<uint8_t, 64> before;
    para_arr p;
    std::array<uint8_t, 64> after;

    explicit GuardedArray(uint8_t fill) {
        before.fill(0xC3);
        p.fill(fill);
        after.fill(0xC3);
    }
    bool guards_intact() const {
        for (auto b : before)
            if (b != 0xC3) return false;
        for (auto b : after)
            if (b != 0xC3) return false;
        return true;
    }
};

inline void write_event(para_arr& p, size_t pos, uint16_t tick, uint8_t code) {
    p[pos] = static_cast<uint8_t>(tick >> 8);
    p[pos + 1] = static_cast<uint8_t>(tick & 0xFF);
    p[pos + 2] = code;
}

// The float record of a valid byte record, as physical values.
inline U_vextypes::ftrans_arr valid_floats() {
    U_vextypes::ftrans_arr f{};
    f[0] = 1;
    f[4] = 7;
    f[5] = 9;
    f[6] = 4;
    f[7] = 100;
    f[8] = 1;
    f[9] = 2;
    f[10] = 1;
    f[11] = 6.25f;   // 200 ticks
    f[12] = 3.125f;  // 100 ticks
    f[13] = 0;
    f[14] = 18.75f;
    f[15] = 3.125f;
    f[16] = 30;
    f[17] = 30;
    f[18] = 20;
    f[19] = 3;
    f[20] = 2;
    f[21] = 5;
    f[22] = 3;
    f[23] = 1234;
    f[24] = 1.5f;
    f[25] = -5;
    for (size_t i = 0; i < 9; ++i) f[26 + i] = static_cast<float>('A' + i);
    f[35] = 12;
    f[36] = 0;
    f[37] = 0;
    f[38] = 0;
    return f;
}

}  // namespace convert_test
