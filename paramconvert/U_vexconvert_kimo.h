// Conversion of the byte user record into the board parameter array and the calibration
// block (with range checks and the timing event list), and back.
#pragma once

#include <cstdint>

#include "U_vextypes.h"

namespace U_vexconvert_kimo {

using U_vextypes::calib_arr;
using U_vextypes::para_arr;
using U_vextypes::trans_arr;

inline constexpr uint8_t Soft_Version = 31;

// Period factor f of a frequency code: 1.0, 0.75 or 1.25; 0.0 for a code outside every group.
double period_factor(uint8_t messfreq);

// True when w is even.
bool odd_A(uint16_t w);

// Forward conversion. Result: 0 unchanged, > 0 the last warning (a field of t was corrected
// in place), < 0 the first error (the conversion stopped there).
int16_t set_parameter_standard(trans_arr& t, para_arr& p, calib_arr& c);

int16_t check_min_max_trans_bytes_1_8(trans_arr& t);
int16_t check_min_max_trans_bytes_9_28(trans_arr& t);
int16_t check_min_max_trans_probe_board(trans_arr& t);
void convert_probe(const trans_arr& t, para_arr& p);
int16_t convert_para_bytes_57_95(trans_arr& t, para_arr& p);
void convert_para_bytes_96_98_HW1(para_arr& p);
void convert_para_bytes_96_98_HW2(para_arr& p);
void convert_para_bytes_99_104_54_56(const trans_arr& t, para_arr& p);
void convert_calib(const trans_arr& t, calib_arr& c);

// Timing event list: writers at p + array_cnt.
void sender_1(para_arr& p);
void sender_2(para_arr& p);
void sender_disab_hw1(para_arr& p);
void sender_trigger_aus_hw2(para_arr& p);
void sender_3(const trans_arr& t, para_arr& p);
void empfang_1(para_arr& p);
void refl_transm_1(para_arr& p);
void refl_transm_2(para_arr& p);
void empfang_2(const trans_arr& t, para_arr& p);

// Window checks; they correct t in place.
int16_t Anwendungscheck_min_max_Start_Empf(trans_arr& t, para_arr& p);
int16_t Anwendungscheck_min_max_Empf_Dauer(trans_arr& t);
int16_t Anwendungscheck_Empf_Dauer_mischertakt_dauer(trans_arr& t, int16_t result);
int16_t Peakdetektor_1(trans_arr& t, para_arr& p);
int16_t Peakdetektor_2(trans_arr& t);

// Reverse conversion. Result: 0, 1 (PRF truncated), 2 (cycle count truncated) or -3
// (frequency code outside every group).
int16_t get_parameter_standard(trans_arr& t, const para_arr& p, const calib_arr& c);
void get_probe(trans_arr& t, const para_arr& p);
int16_t parameter_1(trans_arr& t, const para_arr& p);
int16_t parameter_2(trans_arr& t);
void get_calib(trans_arr& t, const calib_arr& c);

}  // namespace U_vexconvert_kimo
