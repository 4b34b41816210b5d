#include "U_vexconvert_zu.h"

#include <cmath>

#include "U_vexconvert_kimo.h"
#include "convert_detail.h"

namespace U_vexconvert_zu {

using U_vexconvert_kimo::period_factor;
using U_vexconvert_kimo::detail::get_word;
using ext = long double;  // values are computed in extended precision

namespace {

// Rounds v (ties to even; not finite counts as 0), limits it to [lo, hi] with lo winning
// over hi, and stores it as one byte or as a big-endian word.
void store_clamped(float v, int32_t lo, int32_t hi, trans_arr& t, size_t n, int width) {
    double r = std::isfinite(v) ? std::nearbyint(static_cast<double>(v)) : 0.0;
    if (r >= hi) r = hi;
    if (lo >= r) r = lo;
    const auto value = static_cast<int32_t>(r);
    if (width == 1) {
        t[n] = static_cast<uint8_t>(value & 0xFF);
    } else {
        t[n] = static_cast<uint8_t>((value >> 8) & 0xFF);
        t[n + 1] = static_cast<uint8_t>(value & 0xFF);
    }
}

void store(ext v, int32_t lo, int32_t hi, trans_arr& t, size_t n, int width) {
    store_clamped(static_cast<float>(v), lo, hi, t, n, width);
}

bool valid_code_type2(uint8_t m) {
    return period_factor(m) != 0.0;
}

bool valid_code_type13(uint8_t m) {
    return m == 2 || m == 4 || m == 8 || m == 16;
}

int32_t cycle_limit(uint8_t hw_type, uint8_t m, int32_t prf) {
    if (hw_type == 1) return 12;
    int32_t limit;
    switch (m) {
        case 2:
            limit = 4 * prf;
            break;
        case 3:
        case 4:
        case 5:
            limit = 2 * prf;
            break;
        case 6:
        case 8:
        case 10:
            limit = prf;
            break;
        case 16:
            limit = prf / 2;
            break;
        default:
            limit = 255;
            break;
    }
    return limit > 255 ? 255 : limit;
}

// HF gain adjustment: limited to -5..5 dB in the float record itself first.
ext limited_adjust(float& db) {
    if (!(db > -5.0f)) db = -5.0f;
    if (db >= 5.0f) db = 5.0f;
    return static_cast<ext>(db) * 4095 / 50 + 410;
}

void floats_to_bytes(ftrans_arr& f, trans_arr& t) {
    t.fill(0);
    store(f[0], 1, 3, t, 0, 1);
    store(f[1], 0, 1, t, 1, 1);
    store(f[2], 0, 1, t, 2, 1);
    store(t[0], 0, 3, t, 3, 1);
    store(f[4], 0, 255, t, 4, 1);
    store(f[5], 0, 255, t, 5, 1);
    store(f[6], 2, 16, t, 6, 1);
    if (t[0] == 2) {
        if (!valid_code_type2(t[6])) t[6] = 4;
    } else if (!valid_code_type13(t[6])) {
        t[6] = 2;
    }
    const ext pf = period_factor(t[6]);
    store(f[7] / pf, static_cast<int32_t>(25 / pf), static_cast<int32_t>(250 / pf), t, 7, 2);
    store(f[8], 0, 1, t, 9, 1);
    store(f[9], 1, cycle_limit(t[0], t[6], get_word(t, 7)), t, 10, 1);
    store(f[10], 0, 1, t, 11, 1);
    store(ext{f[11]} * 32, 25, 8160, t, 12, 2);
    store(ext{f[12]} * 32, 16, 8160, t, 14, 2);
    store(f[13], 0, 1, t, 16, 1);
    store(ext{f[14]} * 32, 17, 8160, t, 17, 2);
    store(ext{f[15]} * 32, 16, 8160, t, 19, 2);
    store((ext{f[16]} - 5.5L) * 4095 / 50, 164, 4095, t, 21, 2);
    store((ext{f[17]} - 5.5L) * 4095 / 50, 164, 4095, t, 23, 2);
    store((std::pow(10.0L, ext{f[18]} / 20) - 1) * 1023 / 100, 10, 1013, t, 25, 2);
    store(f[19] == 0.0f ? ext{374999} : 375 / ext{f[19]} - 1, 14, 749, t, 27, 2);
    store(f[20], 0, 3, t, 29, 1);
    store(f[21], 0, 255, t, 30, 1);
    store(f[22], 0, 255, t, 31, 1);
    store(f[23], 0, 65535, t, 32, 2);
    store(ext{f[24]} * 100, 0, 65535, t, 34, 2);
    store(f[25], -32767, 32767, t, 36, 2);
    for (size_t i = 0; i < 9; ++i) store(f[26 + i], 0, 255, t, 38 + i, 1);
    store(f[35], 0, 99, t, 47, 1);
    const auto gain = static_cast<float>(std::pow(10.0L, ext{f[36]} / 20) * 1000);
    store_clamped(std::trunc(gain), 562, 1778, t, 48, 2);
    store(limited_adjust(f[37]), 0, 820, t, 50, 2);
    store(limited_adjust(f[38]), 0, 820, t, 52, 2);
}

void bytes_to_floats(ftrans_arr& f, const trans_arr& t) {
    f.fill(0.0f);
    auto w = [&t](size_t n) { return static_cast<ext>(get_word(t, n)); };
    auto sw = [&t](size_t n) { return static_cast<ext>(static_cast<int16_t>(get_word(t, n))); };
    auto sw410 = [&t](size_t n) {
        return static_cast<ext>(static_cast<int16_t>(static_cast<uint16_t>(get_word(t, n) - 410)));
    };
    for (size_t i = 0; i <= 6; ++i) f[i] = t[i];
    f[7] = static_cast<float>(w(7) * period_factor(t[6]));
    f[8] = t[9];
    f[9] = t[10];
    f[10] = t[11];
    f[11] = static_cast<float>(w(12) / 32);
    f[12] = static_cast<float>(w(14) / 32);
    f[13] = t[16];
    f[14] = static_cast<float>(w(17) / 32);
    f[15] = static_cast<float>(w(19) / 32);
    f[16] = static_cast<float>(w(21) * 50 / 4095 + 5.5L);
    f[17] = static_cast<float>(w(23) * 50 / 4095 + 5.5L);
    f[18] = static_cast<float>(20 * std::log10(w(25) * 100 / 1023 + 1));
    f[19] = static_cast<float>(375 / (w(27) + 1));
    f[20] = t[29];
    f[21] = t[30];
    f[22] = t[31];
    f[23] = static_cast<float>(w(32));
    f[24] = static_cast<float>(w(34) / 100);
    f[25] = static_cast<float>(sw(36));
    for (size_t i = 0; i < 8; ++i) f[26 + i] = t[38 + i];
    f[34] = 0.0f;  // the ninth serial byte never reaches the float record
    f[35] = t[47];
    const auto x = static_cast<float>(w(48) / 1000);
    f[36] = x > 0.0f ? static_cast<float>(20 * std::log10(ext{x})) : 0.0f;
    f[37] = static_cast<float>(sw410(50) * 50 / 4095);
    f[38] = static_cast<float>(sw410(52) * 50 / 4095);
}

}  // namespace

int32_t ftrans2itrans(bool direction, ftrans_arr& f, trans_arr& t) {
    if (direction) {
        floats_to_bytes(f, t);
    } else {
        bytes_to_floats(f, t);
    }
    return 0;
}

int32_t vex_ui2usb() {
    ftrans2itrans(true, U_vextypes::ftransarr, U_vextypes::itransarr);
    return U_vexconvert_kimo::set_parameter_standard(U_vextypes::itransarr, U_vextypes::paraarr,
                                                     U_vextypes::calibarr);
}

int32_t vex_usb2ui() {
    const int32_t r = U_vexconvert_kimo::get_parameter_standard(
        U_vextypes::itransarr, U_vextypes::paraarr, U_vextypes::calibarr);
    ftrans2itrans(false, U_vextypes::ftransarr, U_vextypes::itransarr);
    return r;
}

U_vextypes::pftrans_arr vex_uiarray_ptr() {
    return &U_vextypes::ftransarr;
}
U_vextypes::ppara_arr vex_param_ptr() {
    return &U_vextypes::paraarr;
}
U_vextypes::pcalib_arr vex_param_calib_ptr() {
    return &U_vextypes::calibarr;
}

}  // namespace U_vexconvert_zu
