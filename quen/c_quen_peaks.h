#pragma once
// Detection layer: corrects and smooths the Doppler envelope, finds and sizes the bubbles
// on the calibration curve and counts them into the frame's table and the second's histogram.

#include <cstdint>

#include "c_quen_fft.h"

class c_quen_peaks : public c_quen_fft {
  public:
    static constexpr float tmin = 40.0f, tmax = 70.0f;  // temperature correction range, degC
    static constexpr int32_t ug_search = ut_quen::ug_search;
    static constexpr int32_t og_search = ut_quen::og_search;
    static constexpr int32_t searchlo = outlen8;         // 256
    static constexpr int32_t searchhi = nfft - outlen8;  // 1792
    static constexpr int32_t tablen = ut_quen::outlen;

    c_quen_peaks() = default;

    // Set-up of the layer (smoothers, then reset); 0, or 1 when an error was raised.
    int32_t init_peaks();
    // Detection and per-second state back to the start values.
    void reset();
    // The layer on row Mout: 0, or 1 when an error was raised.
    int32_t calc_peaks();

    // Size in whole micrometres of a peak of level x on the current calibration curve.
    float bubsize(float x) const;
    // Derives the curve's joint and level threshold from caliba, calibb, threshopt.
    void set_calibration(float a, float b, float thresh);

    // Calibration
    float caliba = 1.0f, calibb = -100.0f, threshopt = -100.0f;
    float gaku = 0.0f, gopt = 0.0f, cquad = 0.0f, threshaku = 0.0f;
    // Level
    float acc_digit = 0.0f, acc_sdev_digit = 0.0f, stm_cor_fak = 1.0f, acc_cor_fak = 1.0f;
    float last_acc = -1.0f, saved_acc = -1.0f;
    // Smoothers of the envelope
    c_savgol gl_sago, gl_avg;
    int32_t sagowidth = 10, avgwidth = 10;
    alignas(64) float v_avg[ut_quen::outlen] = {};  // one cell beyond the 2048 stays 0
    alignas(64) float v_corr[ut_quen::outlen] = {};
    // Per-frame table: cell 0 count, records of 10 singles from cell 1.
    float tempbub[tablen] = {};
    int32_t bubanz = 0, nbubanz = 0, bubover = 0;
    float bubvol = 0.0f;

    // Peaks of the last frame next to the band's upper edge, which the next frame sees again
    // next to its lower edge (1000 samples lower); that frame keeps their counting decision.
    static constexpr int32_t edgetol = 5;  // samples a peak moves between the two windows
    static constexpr int32_t edgemax = 8;
    struct r_edgebub {
        int32_t pos;
        bool counted;
    };
    r_edgebub edgebub[edgemax] = {};
    int32_t edgeanz = 0;
    float edgeframe = -1.0f;

    o_stat dopplerstat;
    bool firststart = true;
    uint32_t firstframe = 0, lastframe = 0, failz = 0;
    alignas(64) float headvec[ut_quen::headveclen] = {};

  protected:
    void corrections();
    void smoothing();
    void peaksearch();
    void transfer();
    // Whether the peak at q of frame number frame is counted in this window.
    bool counts_here(int32_t q, float frame) const;
    int32_t search_min(const float* data, int32_t start, bool to_left) const;
    bool check_max(int32_t p, float m) const;
};
