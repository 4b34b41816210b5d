#include "U_vexvar_kimo.h"

namespace U_vexvar_kimo {

uint8_t Sendemode_max = 0;
uint8_t Signaleingang_max = 0;
uint8_t Messfreq_min = 0;
uint8_t Cyclezahl_max = 0;
uint16_t PRF_min = 0;
uint16_t PRF_max = 0;

uint16_t Start_Empf = 0, Dauer_Empf = 0;
uint16_t Start_Peak = 0, Dauer_Peak = 0;
uint16_t PRF = 0;
uint16_t Takt_num = 0;
uint16_t Takt_num_ohne_endtakte = 0;
uint16_t Takt = 0;
uint16_t array_cnt = 0;
uint16_t array_cnt_alt = 0;
uint16_t Sender_letzter_Takt = 0;
uint16_t Sender_next_Takt = 0;
uint16_t empf_letzter_Takt = 0;
uint16_t Start_empf_max_Anwendung = 0, Dauer_empf_max_Anwendung = 0, Start_peak_max_Anwendung = 0;
uint16_t minus_Takt = 0;
uint16_t letzter_Takt_vor_PD = 0;
uint8_t trans_in_sender = 0;
uint8_t befehl_num = 0;
uint8_t Takt_num_for_cycle = 0;
uint16_t act_Takt_Sender = 0;

}  // namespace U_vexvar_kimo
