#pragma once
// Base layer of a calculation instance: the output matrix, the algorithm vector copy, the
// samples of the last two frames, the per-second sums and the Doppler FFT stage.

#include <cstdint>

#include "mv_mathe.h"
#include "mv_otimer.h"
#include "mv_savgol.h"
#include "numvex.h"
#include "ut_quen.h"

class c_quen_fft {
  public:
    static constexpr int32_t nfft = 2048;
    static constexpr int32_t outlen2 = 1024;
    static constexpr int32_t outlen4 = 512;
    static constexpr int32_t outlen8 = 256;
    static constexpr float gleichfreq = 50.0f;  // Hz
    static constexpr float dt_us = 40.0f;       // sample period
    static constexpr int32_t samplelen = 1025;  // per-frame sample arrays (1000 used)
    static constexpr int32_t algoveclen = 1025;

    c_quen_fft();
    virtual ~c_quen_fft();
    c_quen_fft(const c_quen_fft&) = delete;
    c_quen_fft& operator=(const c_quen_fft&) = delete;

    // Set-up for one slot; 0, or 1 when an error was raised.
    int32_t init(int32_t devid);
    // Rebuilds the frequency gate when a parameter changed: 0 rebuilt, -1 kept.
    int32_t set_fftfilter(float start, float stop, float slope);
    // The FFT stage on rows Iinorg/Qinorg: 0, or 1 when an error was raised.
    int32_t calc_fft();

    float* row(int32_t r) { return outarr[r]; }
    const float* row(int32_t r) const { return outarr[r]; }
    float* erg() { return outarr[ut_quen::ENoutarr::erg]; }
    float algo(int32_t pos) const { return algovec[pos]; }
    // Instance timer reading in microseconds.
    double timernow() { return timer.lz(); }

    alignas(64) float outarr[ut_quen::outrows][ut_quen::outlen];
    // What each row may hold, so that a frame clears and copies only what it must: cells
    // [rowfrom, rowto) of a row may be non-zero (cells 0..nfft-1), and rowsrc is the
    // constant row it holds a copy of, or null.
    int32_t rowfrom[ut_quen::outrows] = {};
    int32_t rowto[ut_quen::outrows] = {};
    const float* rowsrc[ut_quen::outrows] = {};
    float algovec[algoveclen] = {};
    float Iprev[samplelen] = {}, Qprev[samplelen] = {};
    float Icur[samplelen] = {}, Qcur[samplelen] = {};
    float hisec[ut_quen::hiseclen] = {};
    float sumsec[ut_quen::outlen] = {};
    float sumhead[ut_quen::headveclen] = {};
    float secakt = 0.0f, seclast = 0.0f;  // frame times, ms
    uint32_t lastframenr = 0;
    int32_t devid = 0;
    o_timer timer;

    // Doppler stage
    alignas(64) float vt_Infilter[ut_quen::outlen] = {};
    alignas(64) float vfft_x[ut_quen::outlen] = {};
    alignas(64) float vfft_filter[ut_quen::outlen] = {};
    float fft_fstart = 0.0f, fft_fstop = 0.0f, fft_fslope = 0.0f;
    FftObject ffthandle = nullptr;
    c_savgol gl_mean;
    int32_t fft_faverage = 5;
    alignas(64) float v_fMagfiltered[ut_quen::outlen] = {};
    // Transform inputs and outputs, aligned for FFTW's vector code (the rows are not), as
    // blocks of re, then im: windowed samples (Q first, see calc_fft), spectrum, gated
    // spectrum in transform order, envelope.
    alignas(64) float fwdin[2 * nfft] = {};
    alignas(64) float fwdout[2 * nfft] = {};
    alignas(64) float invin[2 * nfft] = {};
    alignas(64) float invout[2 * nfft] = {};
    float fft_ymax = 0, fft_xmax = 0, fft_Nymax = 0, fft_Nxmax = 0, fft_Pymax = 0, fft_Pxmax = 0;
    float Nmean = 0, Pmean = 0, Nstdev = 0, Pstdev = 0;
    float dirfak = 0, stdevfak = 0, fPNfilter = 0;

  protected:
    // Cells 0..nfft-1 outside [keepfrom, keepto) made zero, the marks set to that range.
    void clear_row(int32_t r, int32_t keepfrom = 0, int32_t keepto = 0);
    // Row r written by the frame in cells [from, to).
    void mark_row(int32_t r, int32_t from, int32_t to) {
        rowfrom[r] = from;
        rowto[r] = to;
    }
    // Row r as a copy of the constant row src (cells 0..nfft-1), copied only when it is not.
    void keep_row(int32_t r, const float* src);
    void set_tInfilter();
    void window_rows(const float* Iorg, const float* Qorg, const float* w, float* Iin, float* Qin,
                     float* Min, float* block);
    void set_Xfft();
    int32_t statistik();
    void checkpoint(int32_t cell) { erg()[cell] = static_cast<float>(timer.lz()); }
    o_math omath;
};
