// Range checks, converters of the fixed parts of the board parameter array and the
// forward conversion sequence.
#include "U_vexconvert_kimo.h"

#include <cmath>

#include "U_vexvar_kimo.h"
#include "convert_detail.h"

namespace U_vexconvert_kimo {

namespace V = U_vexvar_kimo;
using detail::get_word;
using detail::put_word;
using detail::u16;

double period_factor(uint8_t messfreq) {
    switch (messfreq) {
        case 2:
        case 4:
        case 8:
        case 16:
            return 1.0;
        case 3:
        case 6:
            return 0.75;
        case 5:
        case 10:
            return 1.25;
        default:
            return 0.0;
    }
}

bool odd_A(uint16_t w) {
    return (w % 2) == 0;
}

namespace {

// A value below its minimum becomes the minimum (low code), else one above its maximum becomes
// the maximum (high code); code keeps the code of the last corrected field.
void check_byte(trans_arr& t, size_t n, uint8_t lo, uint8_t hi, int16_t low_code, int16_t high_code,
                int16_t& code) {
    if (t[n] < lo) {
        t[n] = lo;
        code = low_code;
    } else if (t[n] > hi) {
        t[n] = hi;
        code = high_code;
    }
}

uint16_t check_word(trans_arr& t, size_t n, uint16_t lo, uint16_t hi, int16_t low_code,
                    int16_t high_code, int16_t& code) {
    uint16_t v = get_word(t, n);
    if (v < lo) {
        v = lo;
        code = low_code;
    } else if (v > hi) {
        v = hi;
        code = high_code;
    }
    put_word(t, n, v);
    return v;
}

void check_signed_word(trans_arr& t, size_t n, int16_t lo, int16_t hi, int16_t low_code,
                       int16_t high_code, int16_t& code) {
    int16_t v = static_cast<int16_t>(get_word(t, n));
    if (v < lo) {
        v = lo;
        code = low_code;
    } else if (v > hi) {
        v = hi;
        code = high_code;
    }
    put_word(t, n, static_cast<uint16_t>(v));
}

void set_prf_limits(uint8_t messfreq) {
    switch (messfreq) {
        case 2:
        case 4:
        case 8:
        case 16:
            V::PRF_min = 25;
            V::PRF_max = 250;
            break;
        case 3:
        case 6:
            V::PRF_min = 33;
            V::PRF_max = 333;
            break;
        case 5:
        case 10:
            V::PRF_min = 20;
            V::PRF_max = 200;
            break;
        default:
            break;  // left as they were
    }
}

void set_type_limits(uint8_t hw_type) {
    V::Sendemode_max = hw_type == 2 ? 1 : 0;
    V::Signaleingang_max = hw_type == 2 ? 1 : 0;
    V::Messfreq_min = hw_type == 1 ? 4 : 2;
}

uint8_t cap255(uint32_t v) {
    return static_cast<uint8_t>(v > 255 ? 255 : v);
}

void set_cycle_limit(uint8_t hw_type, uint8_t messfreq) {
    if (hw_type == 1) {
        V::Cyclezahl_max = 12;
    } else if (hw_type == 2) {
        const uint32_t prf = V::PRF;
        switch (messfreq) {
            case 2:
                V::Cyclezahl_max = cap255(prf * 4);
                break;
            case 3:
            case 4:
            case 5:
                V::Cyclezahl_max = cap255(prf * 2);
                break;
            case 6:
            case 8:
            case 10:
                V::Cyclezahl_max = cap255(prf);
                break;
            case 16:
                V::Cyclezahl_max = cap255(prf / 2);
                break;
            default:
                break;  // left as it was
        }
    } else {
        switch (messfreq) {
            case 2:
                V::Cyclezahl_max = 40;
                break;
            case 4:
                V::Cyclezahl_max = 20;
                break;
            case 8:
            case 16:
                V::Cyclezahl_max = 10;
                break;
            default:
                V::Cyclezahl_max = 40;
                break;
        }
    }
}

// Running result: 0 leaves it, a warning replaces it, an error replaces it and stops.
bool take(int16_t& result, int16_t code) {
    if (code != 0) result = code;
    return code >= 0;
}

bool is_whole_u16(double v) {
    return v == std::floor(v) && v >= 0.0 && v <= 65535.0;
}

}  // namespace

int16_t check_min_max_trans_bytes_1_8(trans_arr& t) {
    int16_t code = 0;
    check_byte(t, 1, V::Sendemode_min, V::Sendemode_max, 1, 2, code);
    check_byte(t, 2, V::Signaleingang_min, V::Signaleingang_max, 3, 4, code);
    check_byte(t, 4, V::Filenum2_min, V::Filenum2_max, 5, 6, code);
    check_byte(t, 5, V::Filenum3_min, V::Filenum3_max, 7, 8, code);
    check_byte(t, 6, V::Messfreq_min, V::Messfreq_max, 9, 10, code);
    set_prf_limits(t[6]);
    V::PRF = check_word(t, 7, V::PRF_min, V::PRF_max, 11, 12, code);
    return code;
}

int16_t check_min_max_trans_bytes_9_28(trans_arr& t) {
    int16_t code = 0;
    check_byte(t, 9, V::Sender_en_min, V::Sender_en_max, 13, 14, code);
    check_byte(t, 10, V::Cyclezahl_min, V::Cyclezahl_max, 15, 16, code);
    check_byte(t, 11, V::Empf_en_min, V::Empf_en_max, 17, 18, code);
    V::Start_Empf = check_word(t, 12, V::Start_Empf_min, V::Start_Empf_max, 19, 20, code);
    V::Dauer_Empf = check_word(t, 14, V::Dauer_Empf_min, V::Dauer_Empf_max, 21, 22, code);
    check_byte(t, 16, V::Peak_en_min, V::Peak_en_max, 23, 24, code);
    V::Start_Peak = check_word(t, 17, V::Start_Peak_min, V::Start_Peak_max, 25, 26, code);
    V::Dauer_Peak = check_word(t, 19, V::Dauer_Peak_min, V::Dauer_Peak_max, 27, 28, code);
    check_word(t, 21, V::Bub_min, V::Bub_max, 29, 30, code);
    check_word(t, 23, V::Ref_min, V::Ref_max, 31, 32, code);
    check_word(t, 25, V::NF_verst_min, V::NF_verst_max, 33, 34, code);
    check_word(t, 27, V::NF_Filterfreq_min, V::NF_Filterfreq_max, 35, 36, code);
    return code;
}

int16_t check_min_max_trans_probe_board(trans_arr& t) {
    int16_t code = 0;
    check_byte(t, 29, V::Farbe_min, V::Farbe_max, 37, 38, code);
    check_byte(t, 30, V::Sond_serie_min, V::Sond_serie_max, 39, 40, code);
    check_byte(t, 31, V::Sond_art_min, V::Sond_art_max, 41, 42, code);
    check_word(t, 32, V::Sond_num_min, V::Sond_num_max, 43, 44, code);
    check_word(t, 34, V::Calib_a_min, V::Calib_a_max, 45, 46, code);
    check_signed_word(t, 36, V::Calib_b_min, V::Calib_b_max, 47, 48, code);
    check_byte(t, 47, V::HW_revision_min, V::HW_revision_max, 49, 50, code);
    check_signed_word(t, 48, V::NF_Gain_Abg_min, V::NF_Gain_Abg_max, 51, 52, code);
    check_signed_word(t, 50, V::NF_Bub_Abg_min, V::NF_Bub_Abg_max, 53, 54, code);
    check_signed_word(t, 52, V::NF_Ref_Abg_min, V::NF_Ref_Abg_max, 55, 56, code);
    return code;
}

void convert_probe(const trans_arr& t, para_arr& p) {
    for (size_t i = 0; i < 4; ++i) p[i] = t[30 + i];
    p[4] = t[29];
    for (size_t i = 0; i < 4; ++i) p[8 + i] = t[34 + i];
}

int16_t convert_para_bytes_57_95(trans_arr& t, para_arr& p) {
    const uint8_t m = t[6];
    p[57] = t[25];
    p[58] = t[26];
    p[59] = 0x66;
    p[60] = t[25];
    p[61] = t[26];
    p[62] = 0x67;
    p[63] = 0;
    p[64] = 30;
    p[65] = 0x68;
    p[69] = 0;
    p[70] = 0;
    p[71] = 0x6A;
    p[72] = 0;
    p[73] = 0;
    p[74] = 0x6B;
    p[75] = t[23];
    p[76] = t[24];
    p[77] = 0x64;
    p[78] = t[21];
    p[79] = t[22];
    p[80] = 0x65;
    p[81] = 0;
    p[82] = static_cast<uint8_t>(m + 126);
    p[83] = 0x70;

    const double f = period_factor(m);
    if (f == 0.0) return -3;

    auto period = [f] {
        V::Takt_num = u16(static_cast<int32_t>(std::lround(V::PRF * f * V::ATX_Systemfreq)));
        V::Takt_num_ohne_endtakte = u16(V::Takt_num - V::Pages_Endtakte);
    };
    period();

    // A period must not end in the last 8 ticks of a 64-tick page.
    bool raised = false;
    if (V::Takt_num_ohne_endtakte % 64 >= 56) {
        const uint32_t pages = (V::Takt_num_ohne_endtakte + 63u) / 64u;
        for (int guard = 0; guard < 64; ++guard) {
            V::PRF = u16(V::PRF + 1);
            period();
            if ((V::Takt_num_ohne_endtakte + 63u) / 64u >= pages + 1) break;
        }
        put_word(t, 7, V::PRF);
        raised = true;
    }

    const double y = V::Takt_num * 1.5 - 1.0;
    if (!is_whole_u16(y)) return -1;

    double d;
    const uint16_t prf = V::PRF;
    const int band = prf <= 64 ? 0 : (prf <= 192 ? 1 : 2);
    if (f == 1.0) {
        d = band == 0 ? 8 : (band == 1 ? 24 : 48);
    } else if (f == 0.75) {
        d = band == 0 ? 9 : (band == 1 ? 18 : 36);
    } else {
        d = band == 0 ? 10 : (band == 1 ? 30 : 60);
    }
    const double w = prf * 48.0 * f / d - 1.0;
    if (!is_whole_u16(w)) return -2;

    put_word(p, 66, static_cast<uint16_t>(w));
    p[68] = 0x69;
    p[84] = 0;
    p[85] = static_cast<uint8_t>(V::Takt_num_ohne_endtakte / 64);
    p[86] = 0x73;
    p[87] = 0;
    p[88] = static_cast<uint8_t>(V::Takt_num_ohne_endtakte % 64);
    p[89] = 0x74;
    put_word(p, 90, static_cast<uint16_t>(y));
    p[92] = 0x78;
    p[93] = t[27];
    p[94] = t[28];
    p[95] = 0x72;
    return raised ? 101 : 0;
}

void convert_para_bytes_96_98_HW1(para_arr& p) {
    p[96] = 0;
    p[97] = 0x41;
    p[98] = 0x76;
}

void convert_para_bytes_96_98_HW2(para_arr& p) {
    p[96] = 0;
    p[97] = 0x29;
    p[98] = 0x76;
}

void convert_para_bytes_99_104_54_56(const trans_arr& t, para_arr& p) {
    int32_t x;
    if (t[16] != 0) {
        x = int32_t{V::Start_Peak} + V::Dauer_Peak + 17 - V::Timer_verz;
    } else {
        x = int32_t{V::Takt_num} - V::Dauer_letzte_Bef_STM - V::Timer_verz;
    }
    const auto z = static_cast<int32_t>(std::trunc(x * 1.5 - 1.0));
    put_word(p, 99, u16(z));
    p[101] = 0x77;
    p[54] = 0;
    p[55] = static_cast<uint8_t>((V::array_cnt - 54) & 0xFF);
    p[56] = 0xFF;
    p[102] = t[3];
    p[103] = t[4];
    p[104] = t[5];
}

void convert_calib(const trans_arr& t, calib_arr& c) {
    c[4] = t[0];
    c[5] = t[47];
    for (size_t i = 0; i < 9; ++i) c[6 + i] = t[38 + i];
    c[15] = t[52];
    c[16] = t[53];
    c[17] = t[50];
    c[18] = t[51];
    c[19] = t[48];
    c[20] = t[49];
}

int16_t set_parameter_standard(trans_arr& t, para_arr& p, calib_arr& c) {
    const uint8_t hw_type = t[0];
    if (hw_type < 1 || hw_type > 3) return 0;

    int16_t result = 0;
    set_type_limits(hw_type);
    if (!take(result, check_min_max_trans_bytes_1_8(t))) return result;
    set_cycle_limit(hw_type, t[6]);
    if (!take(result, check_min_max_trans_bytes_9_28(t))) return result;
    if (!take(result, check_min_max_trans_probe_board(t))) return result;
    convert_probe(t, p);
    if (!take(result, convert_para_bytes_57_95(t, p))) return result;
    if (hw_type == 2) {
        convert_para_bytes_96_98_HW2(p);
    } else {
        convert_para_bytes_96_98_HW1(p);
    }
    result = detail::write_timing_event_list(t, p, result);
    if (result < 0) return result;
    convert_para_bytes_99_104_54_56(t, p);
    if (hw_type == 2) {
        p[99] = 0;
        p[100] = 0x29;
    }
    convert_calib(t, c);
    return result;
}

}  // namespace U_vexconvert_kimo
