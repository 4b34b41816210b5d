#pragma once
// Index constants shared by the calculation library and the main program: the algorithm
// option vector (ENalgo), the decoded header vector (ENheadvec), the rows of the output
// matrix (ENoutarr) and the cells of its result row and of the per-second sums (ENoutpara).

#include <cstdint>
#include <string>
#include <vector>

namespace ut_quen {

// ---- algorithm option vector ---------------------------------------------------------------
inline constexpr int32_t algolen = 512;

// Positions 0..27 are also the option indices of the bubble detector, whose options the main
// program keeps in the same vector. Position 27 serves both readers: to the calculation
// library 3 means "negative sizes during a spectrum error" and 2 "marking -1"; to the
// detector it is the detection mode (2 = envelope mode).
namespace ENalgo {
enum : int32_t {
    scaleref = 0,
    bubdist = 1,
    thresh_meas = 2,
    thresh_disp = 3,
    ACC_thresh = 4,
    ACC_fix = 5,
    thresh_noise = 6,
    caliba = 7,
    calibB = 8,
    _fft_middle = 9,
    _fft_width = 10,
    _fft_slope = 11,
    _fft_fak = 12,
    _freq_sub = 13,
    _freq_tanh = 14,
    _wrongdir = 15,
    _fft_avg = 16,
    _fft_enab = 17,
    _fft_thresh = 18,
    _sago1 = 19,
    _avg1 = 20,
    stm_cor_on = 21,
    temp_cor_t0 = 22,
    temp_cor_reld = 23,
    temp_cor_fak = 24,
    acc_corfak = 25,
    thresh_integ = 26,
    ovap_use = 27,
    fgate_start = 28,
    fgate_stop = 29,
    fgate_slope = 30,
    favg = 31,
    fwrongdirfak = 32,
    fStDv_fak = 33,
    tsago = 34,
    tavg = 35,
    fPNfilter = 36,
    fgleichfilter = 37,
    count = 38,
};
}  // namespace ENalgo

// Reset request: 1 makes the calculation instance reset its detection state at the next frame.
inline constexpr int32_t algo_resetpos = 500;

// One named option with its display text (Windows-1252) and default value.
struct AlgoDefault {
    int32_t pos;
    const char* text;
    float value;
};

// Defaults of the named positions. Position 32 (fwrongdirfak) has no fixed default: the
// main program takes it from its settings form's wrong-direction factor, rounded.
inline constexpr AlgoDefault algodefaults[ENalgo::count] = {
    {ENalgo::scaleref, "scale ref %", 4095.0f},
    {ENalgo::bubdist, "bub dist ms", 5.0f},
    {ENalgo::thresh_meas, "Thresh Measure \xB5m", 20.0f},
    {ENalgo::thresh_disp, "Thresh Display \xB5m (not used by Selwin", 20.0f},
    {ENalgo::ACC_thresh, "ACC tresh %", 15.0f},
    {ENalgo::ACC_fix, "fixed ACC", 0.0f},
    {ENalgo::thresh_noise, "noise thresh px", 0.0f},
    {ENalgo::caliba, "Calib A", 1.0f},
    {ENalgo::calibB, "Calib B", 0.0f},
    {ENalgo::_fft_middle, "--F-fft middle", 4050.0f},
    {ENalgo::_fft_width, "--F-fft width", 8000.0f},
    {ENalgo::_fft_slope, "--F-fft slope", 1.0f},
    {ENalgo::_fft_fak, "--F-fft Fak", 100.0f},
    {ENalgo::_freq_sub, "--freq-Sub", 0.0f},
    {ENalgo::_freq_tanh, "--freq tanh on", 1.0f},
    {ENalgo::_wrongdir, "--wrong direction", 0.5f},
    {ENalgo::_fft_avg, "--F-fft average width px", 10.0f},
    {ENalgo::_fft_enab, "--F-fft enabled", 0.0f},
    {ENalgo::_fft_thresh, "--F-fft thresh", 0.0f},
    {ENalgo::_sago1, "--sago width px", 10.0f},
    {ENalgo::_avg1, "--avg width px", 10.0f},
    {ENalgo::stm_cor_on, "stm temp corr on", 1.0f},
    {ENalgo::temp_cor_t0, "temp cor. t0", 58.0f},
    {ENalgo::temp_cor_reld, "temp cor. reldif", 1.0f},
    {ENalgo::temp_cor_fak, "temp.cor factor", 1.0f},
    {ENalgo::acc_corfak, "acc corr factor", 1.0f},
    {ENalgo::thresh_integ, "integral thresh px", 10.0f},
    {ENalgo::ovap_use, "ovap use", 1.0f},
    {ENalgo::fgate_start, "fft Gate Start", 50.0f},
    {ENalgo::fgate_stop, "fft Gate Stop", 8000.0f},
    {ENalgo::fgate_slope, "fft Gate Slope", 15.0f},
    {ENalgo::favg, "fft average width px", 5.0f},
    {ENalgo::fwrongdirfak, "fft wrong dir fak", 0.0f},
    {ENalgo::fStDv_fak, "fft Stdev fak", 2.0f},
    {ENalgo::tsago, "Filter sago width px", 10.0f},
    {ENalgo::tavg, "Filter avg width px", 20.0f},
    {ENalgo::fPNfilter, "FFT P-N-Filter", 1.0f},
    {ENalgo::fgleichfilter, "FFT GleichFilter", 0.0f},
};

// Fills a 512-value vector with the defaults: every position 0, then the named ones;
// position 32 gets the rounded wrong-direction factor.
void set_standard_algovalues(float* values, double wrongdirfak);

// ---- header vector ------------------------------------------------------------------------
inline constexpr int32_t headveclen = 2049;
inline constexpr int32_t headlen = 513;  // raw header bytes handed over with a frame

namespace ENheadvec {
enum : int32_t {
    framenr = 0,
    time = 1,
    temp_stm = 2,
    temp_pro = 3,
    typ1 = 4,
    typ2 = 5,
    typ3 = 6,
    status1 = 7,
    status2 = 8,
    status3 = 9,
    status = 10,
    typ = 11,
    prf = 12,
    err_sonst = 13,
    err_platine = 14,
    status_system = 15,
    hallo_ident = 16,
    hallo_status = 17,
    audio = 18,
    platinen_sync = 19,
    pro_color = 20,
    pro_size = 21,
    bubpro_staMWI1 = 30,
    bubpro_staMWI2 = 31,
    bubpro_staMWQ1 = 32,
    bubpro_staMWQ2 = 33,
    bubpro_staMWR1 = 34,
    bubpro_staMWR2 = 35,
    bubpro_staMini1 = 36,
    bubpro_staMini2 = 37,
    bubpro_staMaxi1 = 38,
    bubpro_staMaxi2 = 39,
    bubpro_staStDv1 = 40,
    bubpro_staStDv2 = 41,
    bubpro_headbub = 42,
    bubpro_headref = 43,
    bubpro_headNFI = 44,
    bubpro_headNFQ = 45,
    bubpro_serie = 46,
    bubpro_number = 47,
    bubpro_calibA = 48,
    bubpro_calibB = 49,
    flopro_flow = 60,
    flopro_isok = 61,
    flopro_number = 62,
    flopro_HWVer = 63,
    flopro_SWVer = 64,
    flopro_zeroadj = 65,
    flopro_largestBub = 66,
    flopro_Deverr = 67,
    flopro_measerr = 68,
    flopro_warning = 69,
    flopro_checksum = 70,
    flopro_err_stm = 71,
    flopro_err_Att = 72,
    flopro_err_ADC = 73,
    flopro_err_valACD = 74,
    flopro_errid_adc = 75,
    flopro_errid_att = 76,
    flopro_errid_stm = 77,
    flopro_errid_valadc = 78,
    flopro_errzero_adc = 79,
    flopro_errzero_att = 80,
    flopro_errzero_stm = 81,
    flopro_errzero_valadc = 82,
};
}  // namespace ENheadvec

// ---- output matrix ------------------------------------------------------------------------
inline constexpr int32_t outrows = 33;
inline constexpr int32_t outlen = 2049;

namespace ENoutarr {
enum : int32_t {
    erg = 0,
    Iin = 1,
    Qin = 2,
    Min = 3,
    torin = 5,
    Rout = 6,
    Iout = 7,
    Mout = 8,
    fx = 10,
    ftor = 11,
    fRin = 12,
    fIin = 13,
    fMin = 14,
    fPin = 15,
    fMing = 16,
    fRout = 17,
    fIout = 18,
    fMout = 19,
    Iinorg = 20,
    Qinorg = 21,
    Mcor = 22,
    Msago = 23,
    Mavg = 24,
    Bubbles = 25,
};
}  // namespace ENoutarr

namespace ENoutpara {
enum : int32_t {
    zero = 0,
    typ = 1,
    err = 10,
    errGle = 11,
    errDirN = 12,
    errDirP = 13,
    errDir0 = 14,
    errEMD = 15,
    stoerung = 19,
    bubanz = 20,
    bubover = 21,
    bubvol = 22,
    nbubanz = 23,
    dura = 24,
    headtime = 25,
    frame = 26,
    lastframenr = 27,
    failz = 28,
    flowvalue = 50,
    flowzok = 51,
    flowlargestbub = 52,
    tempstm = 60,
    temppro = 61,
    scat = 62,
    fft_xmax = 100,
    fft_ymax = 101,
    fft_Pxmax = 102,
    fft_Pymax = 103,
    fft_Nxmax = 104,
    fft_Nymax = 105,
    Nmean = 106,
    PMean = 107,
    NStDv = 108,
    PStDv = 109,
    Doppler = 110,
    stm_cor_fak = 200,
    acc_cor_fak = 201,
    last_acc = 202,
    saved_acc = 203,
    acc_StDv = 204,
    caliba = 205,
    calibb = 206,
    threshopt = 207,
    threshaku = 208,
    gopt = 209,
    gaku = 210,
    cquad = 211,
    flowerrarrpos = 1000,
};
}  // namespace ENoutpara

inline constexpr int32_t flowerrdevlen = 16;
inline constexpr int32_t flowerrmeaslen = 8;
inline constexpr int32_t flowerrwarnlen = 8;

// Bubble table rows (row Bubbles and the per-frame table): cell 0 = count, then records of
// 10 singles from cell 1: frame number, position, diameter in micrometres, 7 zeros.
inline constexpr int32_t bubreclen = 10;
inline constexpr int32_t bubrecmax = 204;

// ---- per-second record ---------------------------------------------------------------------
inline constexpr int32_t hiseclen = 2011;
inline constexpr int32_t his_over = 2001;   // over-range bubbles
inline constexpr int32_t his_count = 2002;  // all counted bubbles
inline constexpr int32_t his_vol = 2003;    // their volume, nanolitres
inline constexpr int32_t rb_hipos = 0;
inline constexpr int32_t rb_sumpos = 2011;
inline constexpr int32_t rb_sumheadpos = 4060;
inline constexpr int32_t rb_headpos = 6109;
inline constexpr int32_t rb_reclen = 6247;            // singles
inline constexpr int32_t rb_bytelen = rb_reclen * 4;  // 24,988 bytes
inline constexpr int32_t rb_seclen = 100;             // records the ring buffer holds

// ---- search window and markers -------------------------------------------------------------
inline constexpr int32_t outlen2 = 1024;
inline constexpr int32_t ug_search = 524;
inline constexpr int32_t og_search = 1524;

inline constexpr float nanbub = -100.0f / 99.0f;  // bubble count of a second without data
inline constexpr float nanflow = -1.0f / 99.0f;   // flow value that was not measured
inline constexpr float negflow = -0.5f;           // l/min below which a flow counts as negative

// Over-range bubble size in micrometres for a probe size code.
constexpr int32_t overrangesize(int32_t sizecode) {
    switch (sizecode) {
        case 2:
            return 1630;
        case 4:
            return 1230;
        case 5:
            return 1200;
        default:
            return 2000;
    }
}

// Ring-buffer binding of a main-program channel: the buffer of its calculation instance and
// the layout of one per-second record.
struct r_rb {
    void* handle = nullptr;
    std::vector<float> buf;                                      // read buffer, rb_reclen singles
    uint32_t seclen = 0;                                         // records the ring holds
    uint32_t bytelen = 0;                                        // record length in bytes
    uint32_t sendedlen = 0;                                      // bytes delivered by the last read
    int32_t hipos = 0, sumpos = 0, sumheadpos = 0, headpos = 0;  // counted in singles
};

// Texts of the flow sensor's error bits: "Bit", the number, ": " and the bit's text (empty
// for a bit outside the table). kind 1 device, 2 measurement, 3 warning bits.
std::string flowerr_device(int32_t bit);
std::string flowerr_measure(int32_t bit);
std::string flowerr_warning(int32_t bit);
// Sets text to the text of kind's bit; another kind leaves it.
void flowerrtext(int32_t kind, int32_t bit, std::string& text);

}  // namespace ut_quen
