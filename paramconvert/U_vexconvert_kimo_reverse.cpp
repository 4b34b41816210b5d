// Reverse conversion: board parameter array and calibration block back into the byte record.
#include <cmath>

#include "U_vexconvert_kimo.h"
#include "U_vexvar_kimo.h"
#include "convert_detail.h"

namespace U_vexconvert_kimo {

namespace V = U_vexvar_kimo;
using detail::put_word;
using detail::u16;
using U_vextypes::ghilow;

void get_probe(trans_arr& t, const para_arr& p) {
    for (size_t i = 0; i < 4; ++i) t[30 + i] = p[i];
    t[29] = p[4];
    for (size_t i = 0; i < 4; ++i) t[34 + i] = p[8 + i];
}

int16_t parameter_1(trans_arr& t, const para_arr& p) {
    t[3] = p[102];
    t[4] = p[103];
    t[5] = p[104];
    t[25] = p[57];
    t[26] = p[58];
    t[23] = p[75];
    t[24] = p[76];
    t[21] = p[78];
    t[22] = p[79];
    t[27] = p[93];
    t[28] = p[94];

    const auto m = static_cast<uint8_t>(p[82] - 126);
    t[6] = m;
    const double f = period_factor(m);
    if (f == 0.0) return -3;

    // 48: 32 ticks per microsecond times the factor 1.5 of the period record.
    const double d = (ghilow(p, 90) + 1) / 48.0 / f;
    const int64_t prf = U_vextypes::gfloor(d);
    put_word(t, 7, u16(static_cast<int32_t>(prf)));
    const int16_t result = (d - static_cast<double>(prf)) != 0.0 ? 1 : 0;

    const auto end = static_cast<uint8_t>(p[55] - 1 + V::Sonde_Data_Anzahl);

    V::act_Takt_Sender = 1;
    V::Start_Empf = 1;
    V::Dauer_Empf = 1;
    V::Start_Peak = 1;
    V::Dauer_Peak = 1;
    t[1] = 0;
    t[2] = 0;
    bool sender_found = false;
    bool receiver_found = false;
    bool peak_found = false;
    bool transmission_closed = false;

    uint32_t pos = 105;
    do {
        const auto tick = static_cast<uint16_t>(ghilow(p, static_cast<int32_t>(pos)));
        const uint8_t code = p[pos + 2];
        if (!sender_found) {
            sender_found = code == 3;
        } else if (V::act_Takt_Sender == 1 && code == 4) {
            V::act_Takt_Sender = tick;
        }
        if (!receiver_found) {
            if (code == 15) {
                receiver_found = true;
                V::Start_Empf = u16(tick + 23);
            }
        } else if (V::Dauer_Empf == 1 && code == 16) {
            V::Dauer_Empf = u16(tick - 23 - V::Start_Empf);
        }
        if (!peak_found) {
            if (code == 19) {
                peak_found = true;
                V::Start_Peak = u16(tick + 15);
            }
        } else if (V::Dauer_Peak == 1 && code == 20) {
            V::Dauer_Peak = u16(tick - 17 - V::Start_Peak);
        }
        if (code == 9) t[2] = 1;
        if (code == 10) transmission_closed = true;
        pos += 3;
    } while (pos <= end && pos <= 253);

    if (!transmission_closed && t[2] == 1) {
        t[1] = 1;  // continuous wave: the gate fields are not derived
    } else {
        if (!receiver_found) {
            V::Start_Empf = V::Start_Empf_min;
            V::Dauer_Empf = V::Dauer_Empf_min;
        }
        t[11] = receiver_found ? 1 : 0;
        put_word(t, 12, V::Start_Empf);
        put_word(t, 14, V::Dauer_Empf);
        if (!peak_found) {
            V::Start_Peak = V::Start_Peak_min;
            V::Dauer_Peak = V::Dauer_Peak_min;
        }
        t[16] = peak_found ? 1 : 0;
        put_word(t, 17, V::Start_Peak);
        put_word(t, 19, V::Dauer_Peak);
    }
    t[9] = sender_found ? 1 : 0;
    return result;
}

int16_t parameter_2(trans_arr& t) {
    if (V::act_Takt_Sender == 1) {
        t[10] = 1;
        return 0;
    }
    const int32_t a = int32_t{V::act_Takt_Sender} - V::Takt_num_for_cycle;
    const int32_t divisor = 2 * t[6];
    if (divisor == 0) return 0;
    t[10] = static_cast<uint8_t>((a / divisor) & 0xFF);
    return (a % divisor) != 0 ? 2 : 0;
}

void get_calib(trans_arr& t, const calib_arr& c) {
    t[0] = c[4];
    t[47] = c[5];
    for (size_t i = 0; i < 9; ++i) t[38 + i] = c[6 + i];
    t[52] = c[15];
    t[53] = c[16];
    t[50] = c[17];
    t[51] = c[18];
    t[48] = c[19];
    t[49] = c[20];
}

int16_t get_parameter_standard(trans_arr& t, const para_arr& p, const calib_arr& c) {
    const uint8_t hw_type = c[4];
    if (hw_type < 1 || hw_type > 3) return 0;
    get_probe(t, p);
    const int16_t r1 = parameter_1(t, p);
    if (r1 < 0) return r1;
    V::Takt_num_for_cycle = hw_type == 1 ? 3 : 8;
    int16_t r2 = 0;
    if (!(hw_type == 2 && t[1] == 1)) r2 = parameter_2(t);
    get_calib(t, c);
    return r2 != 0 ? r2 : r1;
}

}  // namespace U_vexconvert_kimo
