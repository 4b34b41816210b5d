#pragma once
// The probe record of a board connector: kind and status, the bubble probe's or flow sensor's
// identity, calibration and gains, the texts shown for it and the user's colour and position
// choice.

#include <array>
#include <cstdint>
#include <string>

struct r_gains {
    float bub = 0, ref = 0, nf = 0;
};

struct r_runstats {
    float MWI = 0, MWQ = 0, MWR = 0, Mini = 0, Maxi = 0, stdev = 0;
};

struct r_bubprobe {
    int32_t Probe_Serie = 0;
    int32_t Probe_number = 0;
    float calib_A = 0, calib_B = 0;
    float calib_OW_A = 0, calib_OW_B = 0;  // override calibration, -1000 when none
    uint16_t head_bub = 0, head_ref = 0, head_NFI = 0, head_NFQ = 0;
    r_gains board, probe, boardcalib;
    std::string dsk_boardsn;
    float dsk_boardHW = 0;
    std::array<r_runstats, 2> stats{};
};

struct r_flowproberrors {
    int32_t valadc = 0, adc = 0, att = 0, stm = 0;
};

struct r_floprobe {
    uint8_t is_ok = 0;
    float flowvalue = 0, zeroadj = 0;
    int32_t number = 0, HWver = 0, swver = 0;
    float largestBub = 0, Deverr = 0, measerr = 0, warning = 0, checksum = 0;
    r_flowproberrors err, errid, errzero;
};

struct r_probe {
    int32_t typ = 0;
    uint8_t status = 0;
    r_bubprobe bubprobe;
    r_floprobe floprobe;
    float temp_stm = 0, temp_probe = 0;
    uint8_t probecolor = 0;  // 0..4
    uint8_t probesize = 0;
    int8_t selected_col = 0;  // negative: chosen on the status screen, magnitude the index
    int8_t selected_pos = 0;
    int32_t selcolor = 0;
    std::string selposition, SNstr, sizestr;

    // Zero-fills the record; its texts are dropped.
    void clear() { *this = r_probe{}; }
    // Serial and size texts from kind and size; colour and position from the settings.
    void setstrings();
    static int32_t get_typ(int32_t statuscode);
    // Fills p from the SDK's parameter values v (128) and calibration values (51); probe
    // tells whether v is the probe record (else the board record). Returns the kind.
    static int32_t convert_dsk(r_probe& p, bool probe, const float* v, const float* calib);
};
