#pragma once
// Complex helpers of the Doppler stage. Magnitude uses the bit rule of a fast square root:
// its values are part of the stored results and of the thresholds that work on them.

#include <cstdint>

namespace u_quenmath {

// Square root by halving the exponent bits: exact for even powers of two, at most 6.07 %
// too large otherwise; 0 gives 8.1315e-20.
inline float fastsqrt(float x) {
    const int32_t b = __builtin_bit_cast(int32_t, x);
    const int32_t r = ((b - 0x3F800000) >> 1) + 0x3F800000;
    return __builtin_bit_cast(float, r);
}
inline float Magnitude(float re, float im) {
    return fastsqrt(re * re + im * im);
}

// Arc tangent to single precision (within 2e-7 relative), without a library call so that
// whole rows vectorise.
inline float atanf_single(float x) {
    constexpr float pi2 = 1.57079632679f, pi4 = 0.785398163397f;
    const float ax = x < 0.0f ? -x : x;
    const bool big = ax > 2.414213562f;   // tan(3 pi / 8)
    const bool mid = ax > 0.4142135623f;  // tan(pi / 8)
    // One division for the three ranges: -1 / ax, (ax - 1) / (ax + 1), or ax / 1 = ax.
    const float num = big ? -1.0f : (mid ? ax - 1.0f : ax);
    const float den = big ? ax : (mid ? ax + 1.0f : 1.0f);
    const float y0 = big ? pi2 : (mid ? pi4 : 0.0f);
    const float xr = num / den;
    const float z = xr * xr;
    const float p = (((8.05374449538e-2f * z - 1.38776856032e-1f) * z + 1.99777106478e-1f) * z -
                     3.33329491539e-1f) *
                        z * xr +
                    xr;
    const float r = y0 + p;
    return x < 0.0f ? -r : r;
}

// Angle of (re, im); re = 0 gives +pi/2 whatever im is.
float Phase(float re, float im);
void MagPha2ReIM(float magnitude, float phase, float& re, float& im);

// Reverses cells 0..n/2-1 and, separately, cells n/2..n-1 of both arrays.
void gfft_umsortieren(int32_t n, float* re, float* im);

// Whole-row forms used per frame.
void magnitude_row(const float* re, const float* im, float* out, int32_t n);
void phase_row(const float* re, const float* im, float* out, int32_t n);
// Gated magnitude back to rectangular form along the phase of (re, im) that phase_row gave:
// (cos, sin) of Phase(re, im) evaluated as (re, im) / |(re, im)|, with re = 0 at +pi/2.
// The value std::min_element points to over n >= 1 cells: the smallest value, a NaN only
// when it comes first.
float minvalue_row(const float* v, int32_t n);
void polar_row(const float* mag, const float* re, const float* im, float* outre, float* outim,
               int32_t n);

// Fused passes of one frame, each giving the values of the single-row forms above.
// I, Q times the window w into iout, qout and the block halves bre, bim; mag = Magnitude.
void window_rows(const float* I, const float* Q, const float* w, float* iout, float* qout,
                 float* mag, float* bre, float* bim, int32_t n);
// The spectrum re, im times scale, re-sorted as gfft_umsortieren does into outre, outim,
// with its magnitude_row and phase_row.
void spectrum_rows(const float* re, const float* im, float scale, float* outre, float* outim,
                   float* mag, float* pha, int32_t n);
// Inputs of gate_rows, all over the n cells of the centred spectrum.
struct GateParams {
    bool mirror;         // mirror filter on
    const float* mag;    // magnitude
    const float* glatt;  // smoothed magnitude
    const float* gate;
    const float* re;  // spectrum (its phase)
    const float* im;
};
// Gated magnitude: the smoothed mirror image taken off the positive half (mirror on, not
// below 0), the five cells around zero frequency 0, times the gate, into gated and gatedrow;
// back to rectangular form with polar_row, re-sorted as gfft_umsortieren does into outre,
// outim and the block halves block, block + n.
void gate_rows(const GateParams& p, float* gated, float* gatedrow, float* outre, float* outim,
               float* block, int32_t n);
// re, im copied to outre, outim with their magnitude.
void envelope_rows(const float* re, const float* im, float* outre, float* outim, float* mag,
                   int32_t n);
// n little-endian 16-bit sample words less centre, as singles into out and copy.
void samples_row(const uint8_t* words, int32_t centre, float* out, float* copy, int32_t n);
// Row copy, fill and the envelope correction dst = src * a * b, as vector loops.
void copy_row(const float* src, float* dst, int32_t n);
// src into two rows at once.
void copy_row2(const float* src, float* dst1, float* dst2, int32_t n);
// dst += src, cell by cell.
void add_row(const float* src, float* dst, int32_t n);
void fill_row(float* dst, int32_t n, float value);
void scale_row(const float* src, float a, float b, float* dst, int32_t n);
// True when every cell of v is +0.0 (bit for bit).
bool zero_row(const float* v, int32_t n);
// Sum in double over eight interleaved lanes, then the rest.
double sum_row(const float* v, int32_t n);

}  // namespace u_quenmath
