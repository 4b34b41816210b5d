// Limits, timing constants and working state of the parameter conversion.
// All of it is process-wide and unguarded: only one conversion may run at a time.
#pragma once

#include <cstdint>

namespace U_vexvar_kimo {

// Fixed limits of the range checks.
inline constexpr uint8_t Sendemode_min = 0;
inline constexpr uint8_t Signaleingang_min = 0;
inline constexpr uint8_t Filenum2_min = 0, Filenum2_max = 255;
inline constexpr uint8_t Filenum3_min = 0, Filenum3_max = 255;
inline constexpr uint8_t Messfreq_max = 16;
inline constexpr uint8_t Sender_en_min = 0, Sender_en_max = 1;
inline constexpr uint8_t Cyclezahl_min = 1;
inline constexpr uint8_t Empf_en_min = 0, Empf_en_max = 1;
inline constexpr uint16_t Start_Empf_min = 25, Start_Empf_max = 8160;
inline constexpr uint16_t Dauer_Empf_min = 16, Dauer_Empf_max = 8160;
inline constexpr uint8_t Peak_en_min = 0, Peak_en_max = 1;
inline constexpr uint16_t Start_Peak_min = 17, Start_Peak_max = 8160;
inline constexpr uint16_t Dauer_Peak_min = 16, Dauer_Peak_max = 8160;
inline constexpr uint16_t Bub_min = 164, Bub_max = 4095;
inline constexpr uint16_t Ref_min = 164, Ref_max = 4095;
inline constexpr uint16_t NF_verst_min = 10, NF_verst_max = 1013;
inline constexpr uint16_t NF_Filterfreq_min = 14, NF_Filterfreq_max = 749;
inline constexpr uint8_t Farbe_min = 1, Farbe_max = 3;
inline constexpr uint8_t Sond_serie_min = 0, Sond_serie_max = 255;
inline constexpr uint8_t Sond_art_min = 0, Sond_art_max = 255;
inline constexpr uint16_t Sond_num_min = 0, Sond_num_max = 65535;
inline constexpr uint16_t Calib_a_min = 0, Calib_a_max = 65535;
inline constexpr int16_t Calib_b_min = -32767, Calib_b_max = 32767;
inline constexpr uint8_t HW_revision_min = 0, HW_revision_max = 99;
inline constexpr int16_t NF_Gain_Abg_min = 562, NF_Gain_Abg_max = 1778;
inline constexpr int16_t NF_Bub_Abg_min = 0, NF_Bub_Abg_max = 820;
inline constexpr int16_t NF_Ref_Abg_min = 0, NF_Ref_Abg_max = 820;

// Timing constants.
inline constexpr uint8_t ATX_Systemfreq = 32;          // ticks per microsecond
inline constexpr uint8_t Sonde_Data_Anzahl = 54;       // bytes before the length-counted block
inline constexpr uint8_t Timer_verz = 52;              // ticks the ADC timer needs to start
inline constexpr uint16_t Dauer_letzte_Bef_STM = 400;  // ticks kept free at the period end
inline constexpr uint8_t Pages_Endtakte = 9;           // end ticks left out of the pages

// Limits that depend on the hardware type and the frequency code.
extern uint8_t Sendemode_max;
extern uint8_t Signaleingang_max;
extern uint8_t Messfreq_min;
extern uint8_t Cyclezahl_max;
extern uint16_t PRF_min;
extern uint16_t PRF_max;

// Working state of the conversions.
extern uint16_t Start_Empf, Dauer_Empf;
extern uint16_t Start_Peak, Dauer_Peak;
extern uint16_t PRF;
extern uint16_t Takt_num;
extern uint16_t Takt_num_ohne_endtakte;
extern uint16_t Takt;
extern uint16_t array_cnt;
extern uint16_t array_cnt_alt;
extern uint16_t Sender_letzter_Takt;
extern uint16_t Sender_next_Takt;
extern uint16_t empf_letzter_Takt;
extern uint16_t Start_empf_max_Anwendung, Dauer_empf_max_Anwendung, Start_peak_max_Anwendung;
extern uint16_t minus_Takt;
extern uint16_t letzter_Takt_vor_PD;
extern uint8_t trans_in_sender;
extern uint8_t befehl_num;
extern uint8_t Takt_num_for_cycle;
extern uint16_t act_Takt_Sender;

}  // namespace U_vexvar_kimo
