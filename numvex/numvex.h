#pragma once
/* Numvex: FFT objects, statistics, convolution and smoothing over single-precision arrays.
 *
 * Conventions the results depend on:
 * - NV_FftFwd uses the kernel exp(-2 pi i j k / n) (standard forward sign): a tone
 *   exp(+2 pi i m t / n) lands in bin m, bins n/2..n-1 hold the negative frequencies.
 *   The forward result is divided by n; NV_FftInv uses exp(+2 pi i j k / n) and is not
 *   scaled, so forward then inverse returns the input. The same holds for point counts
 *   that are not powers of two.
 * - Axis and power output of NV_FftFwd run from -(n/2 - 1) * fs / n up to +fs / 2:
 *   axis[j] = (j - n/2 + 1) * fs / n, power[j] = |X[(j + n/2 + 1) mod n]|^2,
 *   fs = 1e6 / period (period in microseconds). Before the first non-zero period the
 *   axis is that of 40 us.
 * - NV_MeanStdDev gives the sample standard deviation (divisor n - 1); 0 for n = 1.
 * - NV_MaxIndex / NV_MinIndex give the first index on ties.
 * - The transforms run on the callers' arrays without copies when the four arrays are
 *   16-byte aligned and no output overlaps an input or the other output (the object keeps
 *   plans for the last four such layouts); other placements go through the object's own
 *   buffers. Every placement gives the same values.
 * Every function returns NV_OK (0) or a negative NV_ERR_ code. Each FFT object is meant
 * for one thread at a time; different objects may be used by different threads. */

#include <stdint.h>

#include "mv_export.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct NvFft* FftObject;

enum {
    NV_OK = 0,
    NV_ERR_NULL = -1, /* null object or array */
    NV_ERR_SIZE = -2, /* count below 1 */
    NV_ERR_ARG = -3,  /* data type or algorithm not supported */
};

enum {
    NV_TYPE_32F = 13, /* single precision, the one data type of NV_Convolve */
    NV_ALG_AUTO = 0,
};

/* FFT object for n complex points; null for n < 1. */
MV_API FftObject NV_FftInit(int32_t n);
/* Releases the object; null is ignored. */
MV_API void NV_FftDeinit(FftObject obj);

/* Forward transform of n points (re, im), scaled by 1/n, into reOut/imOut (standard bin
 * order). periodUs != 0 and different from the last one recomputes the axis; axisOut and
 * powerOut may be null. Inputs and outputs may be the same arrays. */
MV_API int32_t NV_FftFwd(FftObject obj, const float* reIn, const float* imIn, float periodUs,
                         float* reOut, float* imOut, float* axisOut, float* powerOut);
/* Inverse transform, not scaled. */
MV_API int32_t NV_FftInv(FftObject obj, const float* reIn, const float* imIn, float* reOut,
                         float* imOut);

MV_API int32_t NV_MaxIndex(const float* src, int32_t n, float* maxOut, int32_t* indexOut);
MV_API int32_t NV_MinIndex(const float* src, int32_t n, float* minOut, int32_t* indexOut);
MV_API int32_t NV_MeanStdDev(const float* src, int32_t n, float* meanOut, float* stdDevOut);

/* Work-buffer size in bytes for NV_Convolve (dataType NV_TYPE_32F, algorithm NV_ALG_AUTO). */
MV_API int32_t NV_ConvolveGetBufferSize(int32_t len1, int32_t len2, int32_t dataType,
                                        int32_t algorithm, int32_t* sizeOut);
/* Full linear convolution: dst holds len1 + len2 - 1 singles, signals are zero outside
 * their ends. buffer is the work buffer of the size the query gave (may be null when 0). */
MV_API int32_t NV_Convolve(const float* src1, int32_t len1, const float* src2, int32_t len2,
                           float* dst, int32_t algorithm, uint8_t* buffer);

/* Outputs from .. from + count - 1 of the full linear convolution into dst[0..count-1], by
 * the direct sums NV_Convolve takes without work buffer (the same values);
 * 0 <= from, from + count <= len1 + len2 - 1, dst overlaps neither signal. */
MV_API int32_t NV_ConvolvePart(const float* src1, int32_t len1, const float* src2, int32_t len2,
                               int32_t from, int32_t count, float* dst);

/* The outputs of NV_ConvolvePart, each summed in single precision: fused multiply-adds in
 * rising order of src1's index (the terms within both signals), the same values on every
 * machine. Each lies within (m + 1) * 2^-24 times the sum of its terms' magnitudes of the
 * double sum, m being the shorter length. */
MV_API int32_t NV_ConvolvePartSingle(const float* src1, int32_t len1, const float* src2,
                                     int32_t len2, int32_t from, int32_t count, float* dst);

/* Moving average over 2w + 1 values, windows shortened at both ends; src != dst. */
MV_API int32_t NV_FilterAvg(const float* src, int32_t n, int32_t w, float* dst);

#ifdef __cplusplus
}
#endif
