// Timing event list of the board parameter array: event writers, window checks and the
// three forms of the list.
#include <initializer_list>
#include <utility>

#include "U_vexconvert_kimo.h"
#include "U_vexvar_kimo.h"
#include "convert_detail.h"

namespace U_vexconvert_kimo {

namespace V = U_vexvar_kimo;
using detail::put_event;
using detail::put_word;
using detail::u16;

namespace {

void append(para_arr& p, uint16_t tick, uint8_t code) {
    put_event(p, V::array_cnt, tick, code);
    V::array_cnt = u16(V::array_cnt + 3);
}

// Event at array_cnt + offset; array_cnt stays.
void place(para_arr& p, uint32_t offset, int32_t tick, uint8_t code) {
    put_event(p, V::array_cnt + offset, u16(tick), code);
}

bool take(int16_t& result, int16_t code) {
    if (code != 0) result = code;
    return code >= 0;
}

}  // namespace

void sender_1(para_arr& p) {
    append(p, V::Takt, 7);
}

void sender_2(para_arr& p) {
    append(p, V::Takt, 1);
}

void sender_disab_hw1(para_arr& p) {
    append(p, 17, 8);
    V::Sender_letzter_Takt = 17;
}

void sender_trigger_aus_hw2(para_arr& p) {
    append(p, 6, 34);
    V::Sender_letzter_Takt = 6;
}

void sender_3(const trans_arr& t, para_arr& p) {
    const int32_t s = t[10] * 2 * t[6] + 8;
    place(p, 0, s, 4);
    place(p, 3, s + 1, 5);
    place(p, 6, s + 2, 6);
    place(p, 9, s + 3, 31);
    place(p, 12, s + 4, 32);
    place(p, 15, s + 5, 8);
    V::Sender_letzter_Takt = u16(s + 5);
    V::array_cnt = V::trans_in_sender == 1 ? V::array_cnt_alt : u16(V::array_cnt + 18);
}

void empfang_1(para_arr& p) {
    const int32_t se = V::Start_Empf;
    place(p, 0, se - 24, V::befehl_num);
    place(p, 3, se - 23, 15);
    place(p, 6, se - 13, 18);
}

void refl_transm_1(para_arr& p) {
    const int32_t se = V::Start_Empf;
    place(p, 9, se - 4, 23);
    place(p, 12, se - 3, 24);
    place(p, 15, se - 1, 25);
    place(p, 18, se, 28);
}

void refl_transm_2(para_arr& p) {
    const int32_t end = V::Start_Empf + V::Dauer_Empf;
    place(p, 21, end - 1, 26);
    place(p, 24, end, 27);
    place(p, 27, end + 20, 29);
    place(p, 30, end + 21, 30);
}

void empfang_2(const trans_arr& t, para_arr& p) {
    const int32_t end = V::Start_Empf + V::Dauer_Empf;
    place(p, 33, end + 22, 17);
    place(p, 36, end + 23, 16);
    if (t[16] == 0) {
        place(p, 39, end + 24, V::befehl_num);
        V::empf_letzter_Takt = u16(end + 24);
        V::array_cnt = u16(V::array_cnt + 42);
    } else {
        V::empf_letzter_Takt = u16(end + 23);
        V::array_cnt = u16(V::array_cnt + 39);
    }
}

int16_t Anwendungscheck_min_max_Start_Empf(trans_arr& t, para_arr& /*p*/) {
    int16_t code = 0;
    bool moved = false;
    V::Takt = u16(V::Start_Empf - 24);
    if (V::Takt <= V::Sender_letzter_Takt) {
        V::Takt = u16(V::Sender_letzter_Takt + 1);
        V::Start_Empf = u16(V::Takt + 24);
        put_word(t, 12, V::Start_Empf);
        code = 110;
        moved = true;
    }
    if (t[16] == 0) {
        V::Start_empf_max_Anwendung = u16(V::Takt_num - V::Pages_Endtakte - 24 - V::Dauer_Empf_min);
    } else {
        V::Start_empf_max_Anwendung = u16(V::Takt_num - V::Dauer_letzte_Bef_STM -
                                          V::Dauer_Peak_min - 17 - 23 - V::Dauer_Empf_min - 15);
    }
    if (V::Start_Empf >= V::Start_empf_max_Anwendung) {
        if (moved) return -111;
        V::Start_Empf = u16(V::Start_empf_max_Anwendung - 1);
        if (u16(V::Start_Empf - 24) > V::Sender_letzter_Takt) {
            put_word(t, 12, V::Start_Empf);
            return 111;
        }
        return -111;
    }
    return code;
}

int16_t Anwendungscheck_min_max_Empf_Dauer(trans_arr& t) {
    int16_t code = 0;
    if (t[16] == 0) {
        V::Dauer_empf_max_Anwendung = u16(V::Takt_num - V::Pages_Endtakte - 24 - V::Start_Empf);
    } else {
        V::Dauer_empf_max_Anwendung = u16(V::Takt_num - V::Dauer_letzte_Bef_STM -
                                          V::Dauer_Peak_min - 17 - 23 - 15 - V::Start_Empf);
    }
    if (V::Dauer_Empf < V::Dauer_Empf_min) {
        V::Dauer_Empf = V::Dauer_Empf_min;
        code = 112;
    } else if (V::Dauer_Empf >= V::Dauer_empf_max_Anwendung) {
        V::Dauer_Empf = u16(V::Dauer_empf_max_Anwendung - 1);
        code = 113;
    }
    if (code != 0) put_word(t, 14, V::Dauer_Empf);
    return code;
}

int16_t Anwendungscheck_Empf_Dauer_mischertakt_dauer(trans_arr& t, int16_t result) {
    const int32_t m = t[6];
    if (m == 0) return 0;
    const uint16_t n = u16(2 * (V::Dauer_Empf + 24));
    if (n % m == 0) return 0;
    const int32_t q = n / m;
    int32_t down = q;
    int32_t up = q + 1;
    if (m == 3 || m == 5) {
        // Odd codes: only even multiples give a whole number of mixer steps.
        if (q % 2 == 0) {
            up = q + 2;
        } else {
            down = q - 1;
            up = q + 1;
        }
    }
    int32_t de;
    if (result == 113) {
        de = down * m / 2 - 24;
    } else {
        de = up * m / 2 - 24;
        if (de >= V::Dauer_empf_max_Anwendung) de = down * m / 2 - 24;
    }
    int16_t code = 0;
    if (de < V::Dauer_Empf_min) code = -112;
    if (u16(2 * (de + 24)) % m != 0) code = static_cast<int16_t>(code - 115);
    if (code < 0) return code;
    V::Dauer_Empf = u16(de);
    put_word(t, 14, V::Dauer_Empf);
    return 114;
}

int16_t Peakdetektor_2(trans_arr& t) {
    int16_t code = 0;
    bool moved = false;
    V::Takt = u16(V::Start_Peak - V::minus_Takt);
    if (V::Takt <= V::letzter_Takt_vor_PD) {
        V::Takt = u16(V::letzter_Takt_vor_PD + 1);
        V::Start_Peak = u16(V::Takt + V::minus_Takt);
        put_word(t, 17, V::Start_Peak);
        code = 120;
        moved = true;
    }
    if (V::Start_Peak <= V::Start_peak_max_Anwendung) return code;
    if (moved) return -121;
    V::Start_Peak = V::Start_peak_max_Anwendung;
    if (u16(V::Start_Peak - V::minus_Takt) > V::letzter_Takt_vor_PD) {
        put_word(t, 17, V::Start_Peak);
        return 121;
    }
    return -121;
}

int16_t Peakdetektor_1(trans_arr& t, para_arr& p) {
    V::Start_peak_max_Anwendung =
        u16(V::Takt_num - V::Dauer_letzte_Bef_STM - 17 - V::Dauer_Peak_min);
    int16_t code;
    if (t[11] == 0) {
        V::minus_Takt = 16;
        V::letzter_Takt_vor_PD = V::Sender_letzter_Takt;
        code = Peakdetektor_2(t);
        if (code < 0) return code;
        append(p, u16(V::Start_Peak - 16), 11);
        V::Takt = u16(V::Start_Peak - 15);
    } else {
        V::minus_Takt = 15;
        V::letzter_Takt_vor_PD = V::empf_letzter_Takt;
        code = Peakdetektor_2(t);
        if (code < 0) return code;
    }
    const int32_t sp = V::Start_Peak;
    place(p, 0, sp - 15, 19);
    place(p, 3, sp - 9, 22);
    place(p, 6, sp - 1, 26);
    place(p, 9, sp, 28);

    const uint16_t dp_max = u16(V::Takt_num - V::Dauer_letzte_Bef_STM - 17 - V::Start_Peak);
    if (V::Dauer_Peak < V::Dauer_Peak_min) {
        V::Dauer_Peak = V::Dauer_Peak_min;
        put_word(t, 19, V::Dauer_Peak);
        code = 122;
    } else if (V::Dauer_Peak > dp_max) {
        V::Dauer_Peak = dp_max;
        put_word(t, 19, V::Dauer_Peak);
        code = 123;
    }
    const int32_t end = sp + V::Dauer_Peak;
    place(p, 12, end - 1, 26);
    place(p, 15, end, 27);
    place(p, 18, end + 16, 12);
    place(p, 21, end + 17, 20);
    place(p, 24, end + 145, 21);
    V::array_cnt = u16(V::array_cnt + 27);
    return code;
}

namespace detail {

namespace {

int16_t type1_form(trans_arr& t, para_arr& p, int16_t result) {
    V::Takt = 1;
    V::array_cnt = 105;
    sender_1(p);
    if (t[9] == 0) {
        sender_disab_hw1(p);
    } else {
        const int32_t m = t[6];
        const int32_t c = t[10];
        V::Takt = 2;
        sender_2(p);
        for (int32_t i = 1; i <= c; ++i) {
            append(p, u16((2 * i - 2) * m + 3), 2);
            append(p, u16((2 * i - 1) * m + 3), 3);
        }
        append(p, u16(2 * c * m + 3), 4);
        append(p, u16(2 * c * m + 4), 8);
        V::Sender_letzter_Takt = u16(2 * c * m + 4);
    }
    if (t[11] != 0) {
        if (!take(result, Anwendungscheck_min_max_Start_Empf(t, p))) return result;
        V::befehl_num = 11;
        empfang_1(p);
        if (!take(result, Anwendungscheck_min_max_Empf_Dauer(t))) return result;
        const int32_t se = V::Start_Empf;
        const int32_t end = se + V::Dauer_Empf;
        place(p, 9, se - 4, 5);
        place(p, 12, se - 3, 6);
        place(p, 15, se - 1, 25);
        place(p, 18, se, 28);
        place(p, 21, end - 1, 26);
        place(p, 24, end, 27);
        place(p, 27, end + 20, 23);
        place(p, 30, end + 21, 24);
        V::befehl_num = 12;
        empfang_2(t, p);
    }
    if (t[16] != 0) take(result, Peakdetektor_1(t, p));
    return result;
}

// Type 2 in transmission mode: a receiver gate that starts inside the burst.
int16_t burst_overlap(trans_arr& t) {
    V::Sender_next_Takt = u16(t[10] * 2 * t[6] + 8);
    const int32_t next = V::Sender_next_Takt;
    if (V::Start_Empf > next + 5) return 0;
    if (next - 7 <= 24) {
        V::Start_Empf = u16(next + 6);
        put_word(t, 12, V::Start_Empf);
        return 117;
    }
    int16_t code = 0;
    if (V::Start_Empf >= next) {
        V::Start_Empf = u16(next - 1);
        put_word(t, 12, V::Start_Empf);
        code = 115;
    } else if (int32_t{V::Start_Empf} - 24 < 10) {
        V::Start_Empf = 31;
        put_word(t, 12, V::Start_Empf);
        code = 118;
    }
    if (int32_t{V::Start_Empf} + V::Dauer_Empf - 1 <= next + 5) {
        V::Dauer_Empf = u16(next + 5 - V::Start_Empf + 2);
        put_word(t, 14, V::Dauer_Empf);
        code = 116;
    }
    V::trans_in_sender = 1;
    V::array_cnt_alt = V::array_cnt;
    V::array_cnt = u16(V::array_cnt + 21);
    return code;
}

bool gate_ends_in_burst() {
    return int32_t{V::Start_Empf} + V::Dauer_Empf - 1 < int32_t{V::Sender_next_Takt} + 5;
}

int16_t pulse_form(trans_arr& t, para_arr& p, int16_t result) {
    const uint8_t hw_type = t[0];
    p[105] = 0;
    p[106] = 1;
    p[107] = 33;
    V::array_cnt = 108;
    V::trans_in_sender = 0;
    if (t[9] == 0) {
        sender_trigger_aus_hw2(p);
    } else {
        V::Takt = 2;
        sender_1(p);
        V::Takt = 3;
        sender_2(p);
        append(p, 4, 2);
        append(p, 5, 3);
        sender_trigger_aus_hw2(p);
        if (hw_type == 2 && t[11] == 1 && t[2] == 1) take(result, burst_overlap(t));
        sender_3(t, p);
    }
    if (t[11] != 0) {
        if (t[2] == 0) {
            if (!take(result, Anwendungscheck_min_max_Start_Empf(t, p))) return result;
            V::befehl_num = 11;
            empfang_1(p);
            if (!take(result, Anwendungscheck_min_max_Empf_Dauer(t))) return result;
            if (!take(result, Anwendungscheck_Empf_Dauer_mischertakt_dauer(t, result))) {
                return result;
            }
            refl_transm_1(p);
            refl_transm_2(p);
            V::befehl_num = 12;
            empfang_2(t, p);
        } else {
            if (t[16] == 1) {
                t[16] = 0;
                take(result, 124);
            }
            if (V::trans_in_sender != 1) {
                if (!take(result, Anwendungscheck_min_max_Start_Empf(t, p))) return result;
            }
            V::befehl_num = 9;
            empfang_1(p);
            int16_t code = Anwendungscheck_min_max_Empf_Dauer(t);
            take(result, code);
            if (code == 113 && V::trans_in_sender == 1 && gate_ends_in_burst()) return -113;
            code = Anwendungscheck_Empf_Dauer_mischertakt_dauer(t, result);
            if (!take(result, code)) return result;
            if (code == 114 && V::trans_in_sender == 1 && gate_ends_in_burst()) return -114;
            refl_transm_1(p);
            if (V::trans_in_sender == 1) V::array_cnt = u16(V::array_cnt + 18);
            refl_transm_2(p);
            V::befehl_num = 10;
            empfang_2(t, p);
        }
    }
    if (t[16] != 0) take(result, Peakdetektor_1(t, p));
    return result;
}

int16_t continuous_wave_form(trans_arr& t, para_arr& p, int16_t result) {
    t[11] = 0;
    t[16] = 0;
    t[2] = 1;
    p[105] = 0;
    p[106] = 1;
    p[107] = 33;
    V::array_cnt = 108;
    if (t[9] == 1) {
        append(p, 2, 7);
        append(p, 3, 1);
        append(p, 4, 2);
        append(p, 5, 3);
    }
    for (auto [tick, code] : {std::pair<uint16_t, uint8_t>{6, 9},
                              {7, 15},
                              {8, 18},
                              {9, 23},
                              {10, 24},
                              {11, 25},
                              {12, 28},
                              {13, 34}}) {
        append(p, tick, code);
    }
    return result;
}

}  // namespace

int16_t write_timing_event_list(trans_arr& t, para_arr& p, int16_t result) {
    if (t[0] == 1) return type1_form(t, p, result);
    if (t[0] == 2 && t[1] != 0) return continuous_wave_form(t, p, result);
    return pulse_form(t, p, result);
}

}  // namespace detail

}  // namespace U_vexconvert_kimo
