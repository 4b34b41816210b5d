/*
 * Computes the per-row arithmetic of a frame on float arrays that the caller owns: windowing,
 * scaling and re-sorting a spectrum, gating it back to re and im, envelopes, sample conversion,
 * and small copy, sum and minimum loops. The fused passes, such as spectrum_rows and gate_rows, do
 * in one sweep what magnitude_row, phase_row, polar_row and gfft_umsortieren do in several, and
 * must match them bit for bit. Both routes therefore share phase_cell and polar_cell, and a change
 * in operation order on one side breaks the match. The rows keep no state between calls; the one
 * file-level value is the processor check behind minvalue_row.
 */
#include "u_quenmath.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "nv_lanesum.h"

namespace u_quenmath {

// The row forms have AVX-512 and AVX2 clones: the same operations in wider registers (no
// fused multiply-add), so every clone gives the same values.
#define MV_ROWS __attribute__((target_clones("avx512f", "avx2", "default")))

float Phase(float re, float im) {
    constexpr float pi = std::numbers::pi_v<float>;
    // Every cell with re = 0 gets +pi/2, also when im is negative or zero, and the division below
    // is avoided.
    if (re == 0.0f) return pi / 2.0f;
    const float a = atanf_single(im / re);
    if (re > 0.0f) return a;
    // The quotient loses the quadrant, so the left half-plane is shifted by pi: (-1, 1) gives
    // -pi/4 + pi = 3pi/4. With im = 0 the result is -pi.
    return im > 0.0f ? a + pi : a - pi;
}

void MagPha2ReIM(float magnitude, float phase, float& re, float& im) {
    re = std::cos(phase) * magnitude;
    im = std::sin(phase) * magnitude;
}

// Reverses each half in place: for n = 8 the cells 0..7 become 3 2 1 0 7 6 5 4. A second call
// restores the order. With odd n the second half holds the extra cell.
void gfft_umsortieren(int32_t n, float* re, float* im) {
    const int32_t h = n / 2;
    std::reverse(re, re + h);
    std::reverse(re + h, re + n);
    std::reverse(im, im + h);
    std::reverse(im + h, im + n);
}

namespace {

// Angle of (re, im) as Phase gives it, without branches.
inline float phase_cell(float r, float m) {
    constexpr float pi = std::numbers::pi_v<float>;
    // Divides even at r = 0; the last select discards that result. Computing both sides and
    // choosing afterwards lets the loop run in vector lanes.
    const float a = atanf_single(m / r);
    const float left = m > 0.0f ? a + pi : a - pi;
    const float v = r > 0.0f ? a : left;
    return r == 0.0f ? pi / 2.0f : v;
}

// mag along the direction of (re, im): (cos, sin) as (re, im) / |(re, im)|, +pi/2 at re = 0.
inline void polar_cell(float mag, float re, float im, float& outre, float& outim) {
    // Cosine of the single nearest pi/2, which is tiny but not 0, so on the axis outre is a small
    // remainder instead of an exact zero.
    const float c0 = std::cos(std::numbers::pi_v<float> / 2.0f);
    const float h = std::sqrt(re * re + im * im);
    const bool axis = re == 0.0f;
    // No angle is needed: mag 10 along (3, 4) has h = 5 and gives (6, 8). At re = 0 the sign of im
    // is ignored, as in phase_cell.
    const float c = axis ? c0 : re / h;
    const float s = axis ? 1.0f : im / h;
    outre = c * mag;
    outim = s * mag;
}

}  // namespace

MV_ROWS void magnitude_row(const float* re, const float* im, float* out, int32_t n) {
    for (int32_t i = 0; i < n; ++i) out[i] = Magnitude(re[i], im[i]);
}

MV_ROWS void phase_row(const float* re, const float* im, float* out, int32_t n) {
    for (int32_t i = 0; i < n; ++i) out[i] = phase_cell(re[i], im[i]);
}

MV_ROWS void polar_row(const float* mag, const float* re, const float* im, float* outre,
                       float* outim, int32_t n) {
    for (int32_t i = 0; i < n; ++i) polar_cell(mag[i], re[i], im[i], outre[i], outim[i]);
}

// Each product is stored twice, in the row outputs and in the block halves bre and bim. The
// outputs must not overlap the inputs or each other, as __restrict promises.
MV_ROWS void window_rows(const float* __restrict I, const float* __restrict Q,
                         const float* __restrict w, float* __restrict iout, float* __restrict qout,
                         float* __restrict mag, float* __restrict bre, float* __restrict bim,
                         int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        const float a = I[i] * w[i], b = Q[i] * w[i];
        iout[i] = bre[i] = a;
        qout[i] = bim[i] = b;
        mag[i] = Magnitude(a, b);
    }
}

// Each half is read from its end back while the outputs rise, so the loops vectorise.
namespace {

inline void spectrum_half(const float* __restrict re, const float* __restrict im, float scale,
                          float* __restrict outre, float* __restrict outim, float* __restrict mag,
                          float* __restrict pha, int32_t cnt) {
    for (int32_t j = 0; j < cnt; ++j) {
        // Scaling comes before magnitude and phase, so both describe the stored values. Cell j = 0
        // takes the last input of the half, the order gfft_umsortieren yields.
        const float r = re[cnt - 1 - j] * scale, m = im[cnt - 1 - j] * scale;
        outre[j] = r;
        outim[j] = m;
        mag[j] = Magnitude(r, m);
        pha[j] = phase_cell(r, m);
    }
}

// One half of gate_rows over cells k = cnt - 1 - j; with mirror, glatt is read at mirrorEnd - k.
template <bool Mirror>
inline void gate_half(const float* __restrict mag, const float* __restrict glatt, int32_t mirrorEnd,
                      const float* __restrict gate, const float* __restrict re,
                      const float* __restrict im, float* __restrict gated,
                      float* __restrict gatedrow, float* __restrict outre, float* __restrict outim,
                      float* __restrict bre, float* __restrict bim, int32_t cnt) {
    for (int32_t j = 0; j < cnt; ++j) {
        const int32_t k = cnt - 1 - j;
        float m = mag[k];
        if constexpr (Mirror) {
            // The difference is clamped at 0, so a magnitude never turns negative here: 5 - 7
            // gives 0, 7 - 5 gives 2.
            const float d = mag[k] - glatt[mirrorEnd - k];
            m = d < 0.0f ? 0.0f : d;
        }
        m *= gate[k];
        // gated and gatedrow keep the input order k, while the re and im outputs below go to the
        // reversed place j.
        gated[k] = m;
        gatedrow[k] = m;
        float a, b;
        polar_cell(m, re[k], im[k], a, b);
        outre[j] = a;
        bre[j] = a;
        outim[j] = b;
        bim[j] = b;
    }
}

}  // namespace

MV_ROWS void spectrum_rows(const float* re, const float* im, float scale, float* outre,
                           float* outim, float* mag, float* pha, int32_t n) {
    const int32_t h = n / 2;
    spectrum_half(re, im, scale, outre, outim, mag, pha, h);
    spectrum_half(re + h, im + h, scale, outre + h, outim + h, mag + h, pha + h, n - h);
}

MV_ROWS void gate_rows(const GateParams& p, float* gated, float* gatedrow, float* outre,
                       float* outim, float* block, int32_t n) {
    const int32_t h = n / 2;
    float* bim = block + n;
    // The first half never subtracts a mirror cell, so the 0 for mirrorEnd goes unread.
    gate_half<false>(p.mag, p.glatt, 0, p.gate, p.re, p.im, gated, gatedrow, outre, outim, block,
                     bim, h);
    // Second half: cell k here is h + k overall, its mirror cell n - (h + k). Called
    // directly, not through a pointer, so that it is built into this clone.
    if (p.mirror)
        gate_half<true>(p.mag + h, p.glatt, n - h, p.gate + h, p.re + h, p.im + h, gated + h,
                        gatedrow + h, outre + h, outim + h, block + h, bim + h, n - h);
    else
        gate_half<false>(p.mag + h, p.glatt, n - h, p.gate + h, p.re + h, p.im + h, gated + h,
                         gatedrow + h, outre + h, outim + h, block + h, bim + h, n - h);
    // The five cells around zero frequency are 0 before the gate.
    for (int32_t k = h - 2; k <= h + 2; ++k) {
        // Runs after both halves because it overwrites what they wrote there. It needs n of at
        // least 5 to stay inside the rows. Multiplying by the gate, not storing 0, keeps the sign
        // or NaN that the plain order of steps gives.
        const float m = 0.0f * p.gate[k];
        gated[k] = gatedrow[k] = m;
        // Finds the re-sorted place of cell k: for n = 2048, k = 1023 goes to j = 0 and k = 1024
        // to j = 2047.
        const int32_t j = k < h ? h - 1 - k : h + (n - 1 - k);
        float a, b;
        polar_cell(m, p.re[k], p.im[k], a, b);
        outre[j] = block[j] = a;
        outim[j] = bim[j] = b;
    }
}

MV_ROWS void envelope_rows(const float* __restrict re, const float* __restrict im,
                           float* __restrict outre, float* __restrict outim, float* __restrict mag,
                           int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        const float r = re[i], m = im[i];
        outre[i] = r;
        outim[i] = m;
        mag[i] = Magnitude(r, m);
    }
}

MV_ROWS void samples_row(const uint8_t* __restrict words, int32_t centre, float* __restrict out,
                         float* __restrict copy, int32_t n) {
    for (int32_t k = 0; k < n; ++k) {
        // Low byte first, read bytewise so words needs no alignment: bytes 0x00 0x0A make 2560,
        // and centre 2048 leaves 512.
        const int32_t w = words[2 * k] | (words[2 * k + 1] << 8);
        out[k] = copy[k] = static_cast<float>(w - centre);
    }
}

// Plain loops (not library calls): the rows start off vector alignment, where these do better.
#define MV_LOOP __attribute__((optimize("no-tree-loop-distribute-patterns")))

MV_ROWS MV_LOOP void copy_row(const float* __restrict src, float* __restrict dst, int32_t n) {
    for (int32_t i = 0; i < n; ++i) dst[i] = src[i];
}

MV_ROWS MV_LOOP void copy_row2(const float* __restrict src, float* __restrict dst1,
                               float* __restrict dst2, int32_t n) {
    for (int32_t i = 0; i < n; ++i) dst1[i] = dst2[i] = src[i];
}

MV_ROWS void add_row(const float* __restrict src, float* __restrict dst, int32_t n) {
    for (int32_t i = 0; i < n; ++i) dst[i] += src[i];
}

MV_ROWS MV_LOOP void fill_row(float* dst, int32_t n, float value) {
    for (int32_t i = 0; i < n; ++i) dst[i] = value;
}

MV_ROWS void scale_row(const float* __restrict src, float a, float b, float* __restrict dst,
                       int32_t n) {
    // Evaluated as (src * a) * b; folding a * b first could round differently.
    for (int32_t i = 0; i < n; ++i) dst[i] = src[i] * a * b;
}

// Ors the bit patterns instead of comparing, so -0.0 and NaN count as not clear. An empty row is
// clear.
MV_ROWS bool zero_row(const float* v, int32_t n) {
    uint32_t bits = 0;
    for (int32_t i = 0; i < n; ++i) bits |= __builtin_bit_cast(uint32_t, v[i]);
    return bits == 0;
}

MV_ROWS double sum_row(const float* v, int32_t n) {
    return numvex::laneSum(v, n);
}

namespace {

float minvalue_plain(const float* v, int32_t from, int32_t n, float m) {
    // A NaN cell fails the comparison and leaves m as it was.
    for (int32_t i = from; i < n; ++i) m = v[i] < m ? v[i] : m;
    return m;
}

// Eight lanes of running minima; vminps keeps the lane value when the new one is NaN.
__attribute__((target("avx2"))) float minvalue_avx2(const float* v, int32_t n, float first) {
    __m256 m0 = _mm256_set1_ps(first), m1 = m0;
    // Whole blocks of 16: n = 1029 gives 1024, and the last five cells go through minvalue_plain.
    // Below 16 the loop is skipped and the lanes still hold first.
    const int32_t whole = n & ~15;
    for (int32_t i = 0; i < whole; i += 16) {
        // The running minimum must stay the second operand, since that is the one returned when
        // either is NaN.
        m0 = _mm256_min_ps(_mm256_loadu_ps(v + i), m0);
        m1 = _mm256_min_ps(_mm256_loadu_ps(v + i + 8), m1);
    }
    alignas(32) float lane[16];
    _mm256_store_ps(lane, m0);
    _mm256_store_ps(lane + 8, m1);
    return minvalue_plain(v, whole, n, minvalue_plain(lane, 0, 16, first));
}

// Runs during static initialisation, so the processor data is set up explicitly before it is
// queried.
const bool has_avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

}  // namespace

// Needs n of at least 1. A NaN in the first cell is returned at once, later ones are skipped: {3,
// NaN, 1} gives 1.
float minvalue_row(const float* v, int32_t n) {
    const float first = v[0];
    if (first != first) return first;
    return has_avx2 ? minvalue_avx2(v, n, first) : minvalue_plain(v, 1, n, first);
}

}  // namespace u_quenmath
