#pragma once
// Shared records and constants of the main program: the run state of the measurement
// system, folders and extensions, the per-second time-course records of a channel and the
// names of the device parameter values.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "mv_mathe.h"
#include "ut_quen.h"

class o_timer;

// ---- folders, extensions, lengths -------------------------------------------------------------
inline const std::string Archivedir = "Archives";
inline const std::string Exportdir = "Exports";
inline const std::string datadir = "Data";
inline const std::string databasedir = "Database";
inline constexpr char tz = ';';
inline constexpr char file_tz = '\t';
inline const std::string ext_trx = ".trx";
inline const std::string ext_tc = ".tc";
inline const std::string ext_hst = ".his";
inline const std::string ext_hst2000 = ".his2000";
inline const std::string ext_cmt = ".cmt";
inline const std::string ext_excel = ".xlsx";
inline const std::string ext_pdf = ".pdf";
inline constexpr int32_t Formshowsec = 5;
inline constexpr std::array<uint8_t, 5> meandauerarr = {1, 2, 5, 10, 30};
inline constexpr uint8_t rps = 25;
inline constexpr uint16_t watchdogcounts = 25;
inline constexpr int32_t co_anz_get = 4512;
inline constexpr int32_t co_timeout = 500;
inline constexpr int32_t overtout = 3;
// Averaging duration in seconds (1 at every measurement start) and the time-course length
// shown during a measurement; the settings may change both.
extern int32_t meandauer;
extern int32_t tc_anz;
// Seconds by which a full time course is shifted, and the longest time course kept at 1 s
// resolution; both set by the settings.
extern int32_t tc_shift;
extern int32_t tc_maxanz;

// ---- run state -------------------------------------------------------------------------------
struct r_allchavar {
    double abs_starttime = 0;
    double abs_startdatetime = 0;
    float abs_offsettime = 0;
    bool daytime = false;
    int64_t offsetmisec = 0;
    // abs_starttime on a steady clock (milliseconds): a restart's offset follows the time that
    // passed, whatever the wall clock does meanwhile (a change of summer time, a correction).
    int64_t start_steady_ms = 0;
    int64_t timemin = -1;
    int64_t lasttimemin = -2;
    std::string dbdat;
    std::string simdat;
    std::string version_pavo;
    std::string version_dsk;
    bool simul = false;
    bool simulated = false;
    int32_t simpause = 39;
    bool messcanceled = false;
    bool loaded = false;
    bool loading = false;
    bool vorcheck = false;
    bool pavo_running = false;
    std::array<float, ut_quen::algolen> algovalues{};
    std::array<std::string, ut_quen::algolen> algostrings;
    bool activeorg = false;
};

// ---- channel records -------------------------------------------------------------------------
// Identity of a channel; 255 means none.
struct r_nr {
    uint8_t chanr = 255;
    uint8_t devid = 255;
    uint8_t bid = 255;
};

struct r_tcbub {
    float num = 0, vol = 0, over = 0, acc = 0, doppler = 0, scat = 0;
};
struct r_tcflow {
    float anz_ok = 0, largestbub = 0, flow = 0;
};

// One evaluated second of a channel (76 bytes in the files).
struct r_tc {
    r_nr rnr;
    uint8_t typ = 0;
    int32_t time = 0;
    r_tcbub rbub;
    r_tcflow rflow;
    float sum_num = 0, sum_vol = 0, sum_over = 0;
    float temp_stm = 0, temp_pro = 0;
    float mean_flow = 0;
    float failruns = 0;
    float r3 = 0;
};

struct r_tc_stat {
    o_stat stat_num, stat_vol, stat_over, stat_flow;
};

// A warning or a comment (36 bytes in the block file): short text of at most 3 and text of
// at most 25 single-byte characters.
struct r_warning {
    float xtime = 0;
    bool warn = false;
    uint8_t bid = 0;
    std::string shrt;
    std::string txt;
    static constexpr size_t shrtlen = 3;
    static constexpr size_t txtlen = 25;
};

struct r_ovap_status {
    int32_t hilog = 0;
    int32_t live = 0;
};

struct r_hidraw {
    std::array<float, 203> hidrawbub{};
    std::array<float, 203> hidrawvol{};
};

struct r_lastruninfo {
    uint8_t savedtyp = 0;
    float sum_num = 0, sum_vol = 0, sum_over = 0, mean_flow = 0;
};

// ---- device parameter names ------------------------------------------------------------------
inline constexpr int32_t dsk_strlen = 128;
extern std::array<std::string, dsk_strlen> dsk_strarr;
extern int32_t dsk_infol;
extern std::string bubtxt;
extern o_timer* opause;

// Clears the names, sets the 49 named positions and pads entries 0..49 to 25 characters.
void set_dsk_strings();
// Program start and end of the unit: names, settings file once, the pause timer.
void ut_trx_init();
void ut_trx_free();
