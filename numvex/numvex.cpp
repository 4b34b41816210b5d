// Numvex over FFTW3 (single precision).

#include "numvex.h"

#include <fftw3.h>
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#include "export_guard.h"
#include "nv_lanesum.h"
#include "nv_planner.h"

namespace {

std::mutex& plannerLock() {
    return nv_planner::lock();
}

constexpr float kDefaultPeriodUs = 40.0f;

}  // namespace

namespace {

const bool hasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
const bool hasAvx2Fma = hasAvx2 && __builtin_cpu_supports("fma") != 0;
const bool hasAvx512 = __builtin_cpu_supports("avx512f") != 0;

// Scaled copy of a finished transform; in place when the arrays are the same.
__attribute__((target_clones("avx512f", "avx2", "default"))) void scaleCopy(
    const float* re, const float* im, float* reOut, float* imOut, int n, float scale) {
    for (int k = 0; k < n; ++k) {
        reOut[k] = re[k] * scale;
        imOut[k] = im[k] * scale;
    }
}

// Both parts times scale in place, in one pass of whole blocks of 16 (two registers of each
// part with AVX2, one with AVX-512). The parts do not overlap. The pass is bound by its
// stores: it costs about as much as writing the 2n singles once.
__attribute__((target_clones("avx512f", "avx2", "default"))) void scaleInPlace(float* __restrict re,
                                                                               float* __restrict im,
                                                                               int n, float scale) {
    int k = 0;
    for (; k + 16 <= n; k += 16)
        for (int j = 0; j < 16; ++j) {
            re[k + j] *= scale;
            im[k + j] *= scale;
        }
    for (; k < n; ++k) {
        re[k] *= scale;
        im[k] *= scale;
    }
}

// n singles copied in whole vectors, four at a time: about a third faster than memmove for
// the 4 or 8 KB of one part of a transform.
__attribute__((target("avx2"))) void copyPartAvx2(const float* from, float* to, int n) {
    int k = 0;
    for (; k + 32 <= n; k += 32) {
        const __m256 a = _mm256_loadu_ps(from + k), b = _mm256_loadu_ps(from + k + 8);
        const __m256 c = _mm256_loadu_ps(from + k + 16), d = _mm256_loadu_ps(from + k + 24);
        _mm256_storeu_ps(to + k, a);
        _mm256_storeu_ps(to + k + 8, b);
        _mm256_storeu_ps(to + k + 16, c);
        _mm256_storeu_ps(to + k + 24, d);
    }
    std::copy(from + k, from + n, to + k);
}

void copyPart(const float* from, float* to, int n) {
    if (hasAvx2)
        copyPartAvx2(from, to, n);
    else
        std::copy_n(from, n, to);
}

bool apart(const float* a, const float* b, int n) {
    return a + n <= b || b + n <= a;
}

}  // namespace

// FFTW split-array plans, the inverse being the forward plan of re and im swapped on both
// sides. FFTW runs a split plan only on arrays aligned as the planned ones and with the same
// distances from re to im, so the object keeps plans for the few layouts its callers use,
// made on their arrays and run there without a copy. Outputs that overlap an input, and
// arrays off FFTW's alignment, go through the object's own blocks with copies in and out.
// Where the machine's wisdom is loaded (nv_wisdom.h), the plans come from it: the object's
// blocks and callers' arrays of the same layout take that plan, other layouts go through the
// blocks: the wisdom holds no plan of theirs, and an estimated one would give other last bits
// than the block's. Without it the plans are estimated (they do not touch the arrays);
// estimated plans of one size pick one algorithm whatever the layout. Either way every
// placement gives the same values.
struct NvFft {
    struct Layout {
        ptrdiff_t in = 0, out = 0;  // im - re of the inputs and of the outputs
        int align[4] = {};
        bool operator==(const Layout&) const = default;
    };
    struct Plans {
        Layout layout;
        fftwf_plan fwd = nullptr, inv = nullptr;
    };
    static constexpr size_t kLayouts = 4;

    int n = 0;
    float* work = nullptr;  // input block re | im, then the output block re | im
    float* outBlock = nullptr;
    fftwf_plan fwd = nullptr;
    fftwf_plan inv = nullptr;
    std::vector<Plans> layouts;  // most recent last
    // The arrays of the last call and the plans it ran on them (null: through the blocks);
    // the same four arrays again need no checks. Points into layouts, set whenever that
    // changes.
    const float* lastArrays[4] = {};
    const Plans* lastPlans = nullptr;
    bool lastKnown = false;
    bool wise = false;  // the block plans come from the machine's wisdom
    float period = 0.0f;
    std::vector<float> axis;

    explicit NvFft(int count) : n(count), axis(static_cast<size_t>(count)) {
        // The output block starts on a whole multiple of 16 singles: aligned as the first.
        const size_t second = (2 * static_cast<size_t>(n) + 15) & ~size_t{15};
        work = fftwf_alloc_real(second + 2 * static_cast<size_t>(n));
        if (work) {
            outBlock = work + second;
            std::lock_guard lock(plannerLock());
            // Never measured here: a plan measured in this process would be chosen by its
            // timings, so it (and the last bits of every result) would change from process
            // to process with the load of the machine.
            if (nv_planner::fromWisdom()) {
                planBlock(FFTW_WISDOM_ONLY | FFTW_PATIENT);
                wise = fwd && inv;
            }
            if (!wise) planBlock(FFTW_ESTIMATE);
        }
        if (!fwd || !inv) {
            release();  // the destructor does not run for a failed construction
            throw std::bad_alloc();
        }
        setAxis(kDefaultPeriodUs);
    }
    ~NvFft() { release(); }
    void release() {
        std::lock_guard lock(plannerLock());
        if (fwd) fftwf_destroy_plan(fwd);
        if (inv) fftwf_destroy_plan(inv);
        for (Plans& p : layouts) destroy(p);
        layouts.clear();
        lastPlans = nullptr;
        lastKnown = false;
        fftwf_free(work);
        fwd = inv = nullptr;
        work = outBlock = nullptr;
    }
    NvFft(const NvFft&) = delete;
    NvFft& operator=(const NvFft&) = delete;

    // axis[j] = (j - n/2 + 1) * fs / n, from the most negative frequency up to fs / 2.
    void setAxis(float periodUs) {
        period = periodUs;
        const double fs = 1.0e6 / static_cast<double>(periodUs);
        const int first = -(n / 2) + 1;
        for (int j = 0; j < n; ++j)
            axis[static_cast<size_t>(j)] = static_cast<float>((first + j) * fs / n);
    }

    // Forward, or inverse when inverse is set; the result times scale. With deferScale the
    // caller may take the scale into a pass of its own: false when it is left to it.
    bool run(const float* re, const float* im, float* reOut, float* imOut, bool inverse,
             float scale, bool deferScale = false) {
        if (const Plans* p = direct(re, im, reOut, imOut)) {
            execute(*p, re, im, reOut, imOut, inverse);
            if (scale == 1.0f) return true;
            if (deferScale) return false;
            scaleInPlace(reOut, imOut, n, scale);
            return true;
        }
        copyPart(re, work, n);
        copyPart(im, work + n, n);
        execute(Plans{{}, fwd, inv}, work, work + n, outBlock, outBlock + n, inverse);
        if (scale == 1.0f) {
            copyPart(outBlock, reOut, n);
            copyPart(outBlock + n, imOut, n);
        } else {
            scaleCopy(outBlock, outBlock + n, reOut, imOut, n, scale);
        }
        return true;
    }

  private:
    // The plans for running on the callers' arrays themselves; null when they go through the
    // blocks.
    const Plans* direct(const float* re, const float* im, float* reOut, float* imOut) {
        const float* arrays[4] = {re, im, reOut, imOut};
        if (lastKnown && std::equal(arrays, arrays + 4, lastArrays)) return lastPlans;
        const Plans* p = fits(re, im, reOut, imOut) ? plansFor(re, im, reOut, imOut) : nullptr;
        std::copy_n(arrays, 4, lastArrays);
        lastPlans = p;
        lastKnown = true;
        return p;
    }

    void planBlock(unsigned flags) {
        Plans p{{}, fwd, inv};
        destroy(p);
        fftwf_iodim dim{n, 1, 1};
        fwd = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, work, work + n, outBlock, outBlock + n,
                                        flags);
        inv = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, work + n, work, outBlock + n, outBlock,
                                        flags);
    }

    static void destroy(Plans& p) {
        if (p.fwd) fftwf_destroy_plan(p.fwd);
        if (p.inv) fftwf_destroy_plan(p.inv);
        p.fwd = p.inv = nullptr;
    }

    // The callers' arrays take a plan of their own: apart from each other, and aligned for
    // FFTW's vector code (off that alignment FFTW falls back to code far slower than the
    // copies).
    bool fits(const float* re, const float* im, const float* reOut, const float* imOut) const {
        for (const float* p : {re, im, reOut, imOut})
            if (fftwf_alignment_of(const_cast<float*>(p)) != 0) return false;
        return apart(re, im, n) && apart(reOut, imOut, n) && apart(reOut, re, n) &&
               apart(reOut, im, n) && apart(imOut, re, n) && apart(imOut, im, n);
    }

    // The plans of the callers' layout, made on first use; null when FFTW gives none.
    const Plans* plansFor(const float* re, const float* im, float* reOut, float* imOut) {
        auto* ri = const_cast<float*>(re);
        auto* ii = const_cast<float*>(im);
        Layout l{im - re,
                 imOut - reOut,
                 {fftwf_alignment_of(ri), fftwf_alignment_of(ii), fftwf_alignment_of(reOut),
                  fftwf_alignment_of(imOut)}};
        for (const Plans& p : layouts)
            if (p.layout == l) return p.fwd ? &p : nullptr;
        Plans p{l};
        {
            std::lock_guard lock(plannerLock());
            // From wisdom only the block's own layout has a plan: the others get none here.
            const unsigned flags = wise ? FFTW_WISDOM_ONLY | FFTW_PATIENT : FFTW_ESTIMATE;
            fftwf_iodim dim{n, 1, 1};
            p.fwd = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, ri, ii, reOut, imOut, flags);
            p.inv = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, ii, ri, imOut, reOut, flags);
            if (!p.fwd || !p.inv) destroy(p);  // kept as a layout without plans
            if (layouts.size() == kLayouts) {
                destroy(layouts.front());
                layouts.erase(layouts.begin());
            }
        }
        layouts.push_back(p);
        return p.fwd ? &layouts.back() : nullptr;
    }

    void execute(const Plans& p, const float* re, const float* im, float* reOut, float* imOut,
                 bool inverse) {
        auto* ri = const_cast<float*>(re);
        auto* ii = const_cast<float*>(im);
        if (inverse)
            fftwf_execute_split_dft(p.inv, ii, ri, imOut, reOut);
        else
            fftwf_execute_split_dft(p.fwd, ri, ii, reOut, imOut);
    }
};

MV_API FftObject NV_FftInit(int32_t n) {
    return sys::guardExport<FftObject>(nullptr, "NV_FftInit", [&]() -> FftObject {
        if (n < 1) return nullptr;
        return new NvFft(n);
    });
}

MV_API void NV_FftDeinit(FftObject obj) {
    sys::guardVoid("NV_FftDeinit", [&] { delete obj; });
}

MV_API int32_t NV_FftFwd(FftObject obj, const float* reIn, const float* imIn, float periodUs,
                         float* reOut, float* imOut, float* axisOut, float* powerOut) {
    return sys::guardExport<int32_t>(NV_ERR_NULL, "NV_FftFwd", [&]() -> int32_t {
        if (!obj || !reIn || !imIn || !reOut || !imOut) return NV_ERR_NULL;
        const int n = obj->n;
        const float scale = 1.0f / static_cast<float>(n);
        // With a power spectrum the scale goes into its pass.
        const bool scaled = obj->run(reIn, imIn, reOut, imOut, false, scale, powerOut != nullptr);
        if (periodUs != 0.0f && periodUs != obj->period) obj->setAxis(periodUs);
        if (axisOut) std::copy(obj->axis.begin(), obj->axis.end(), axisOut);
        if (powerOut) {
            // power[j] belongs to axis[j]: bin (j + n/2 + 1) mod n, in two straight runs.
            const int shift = (n / 2 + 1) % n;
            auto power = [&](int j, int k) {
                powerOut[j] = reOut[k] * reOut[k] + imOut[k] * imOut[k];
            };
            auto scaledPower = [&](int j, int k) {
                const float r = reOut[k] * scale, i = imOut[k] * scale;
                reOut[k] = r;
                imOut[k] = i;
                powerOut[j] = r * r + i * i;
            };
            if (scaled) {
                for (int j = 0; j < n - shift; ++j) power(j, j + shift);
                for (int j = n - shift; j < n; ++j) power(j, j + shift - n);
            } else {
                for (int j = 0; j < n - shift; ++j) scaledPower(j, j + shift);
                for (int j = n - shift; j < n; ++j) scaledPower(j, j + shift - n);
            }
        }
        return NV_OK;
    });
}

MV_API int32_t NV_FftInv(FftObject obj, const float* reIn, const float* imIn, float* reOut,
                         float* imOut) {
    return sys::guardExport<int32_t>(NV_ERR_NULL, "NV_FftInv", [&]() -> int32_t {
        if (!obj || !reIn || !imIn || !reOut || !imOut) return NV_ERR_NULL;
        obj->run(reIn, imIn, reOut, imOut, true, 1.0f);
        return NV_OK;
    });
}

namespace {

// First index of the largest (Max) or smallest value; a NaN anywhere gives the first NaN.
template <bool Max>
int32_t extremeIndexPlain(const float* src, int32_t n, int32_t from, int32_t best) {
    for (int32_t i = from; i < n; ++i) {
        if (src[i] != src[i]) return i;
        if (Max ? src[i] > src[best] : src[i] < src[best]) best = i;
    }
    return best;
}

// The lanes' indexes merged: the extreme value, the first index among equals.
template <bool Max>
int32_t bestLane(const float* src, const int32_t* idx, int lanes) {
    int32_t best = idx[0];
    for (int l = 1; l < lanes; ++l) {
        const float v = src[idx[l]], b = src[best];
        if ((Max ? v > b : v < b) || (v == b && idx[l] < best)) best = idx[l];
    }
    return best;
}

// Sixteen lanes (two registers) each keep the first index of their own extreme; the lanes
// are then merged by value and lowest index, which is the first index overall.
template <bool Max>
__attribute__((target("avx2"))) int32_t extremeIndexAvx2(const float* src, int32_t n) {
    constexpr int cmp = Max ? _CMP_GT_OQ : _CMP_LT_OQ;
    if (n < 32) return extremeIndexPlain<Max>(src, n, 0, 0);
    __m256 m0 = _mm256_loadu_ps(src), m1 = _mm256_loadu_ps(src + 8);
    __m256i i0 = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i i1 = _mm256_add_epi32(i0, _mm256_set1_epi32(8));
    __m256i c0 = i0, c1 = i1;
    const __m256i step = _mm256_set1_epi32(16);
    __m256 nan =
        _mm256_or_ps(_mm256_cmp_ps(m0, m0, _CMP_UNORD_Q), _mm256_cmp_ps(m1, m1, _CMP_UNORD_Q));
    const int32_t whole = n & ~15;
    for (int32_t i = 16; i < whole; i += 16) {
        const __m256 x0 = _mm256_loadu_ps(src + i), x1 = _mm256_loadu_ps(src + i + 8);
        c0 = _mm256_add_epi32(c0, step);
        c1 = _mm256_add_epi32(c1, step);
        const __m256 t0 = _mm256_cmp_ps(x0, m0, cmp), t1 = _mm256_cmp_ps(x1, m1, cmp);
        m0 = _mm256_blendv_ps(m0, x0, t0);
        m1 = _mm256_blendv_ps(m1, x1, t1);
        i0 = _mm256_castps_si256(
            _mm256_blendv_ps(_mm256_castsi256_ps(i0), _mm256_castsi256_ps(c0), t0));
        i1 = _mm256_castps_si256(
            _mm256_blendv_ps(_mm256_castsi256_ps(i1), _mm256_castsi256_ps(c1), t1));
        nan = _mm256_or_ps(nan, _mm256_or_ps(_mm256_cmp_ps(x0, x0, _CMP_UNORD_Q),
                                             _mm256_cmp_ps(x1, x1, _CMP_UNORD_Q)));
    }
    if (_mm256_movemask_ps(nan) != 0) return extremeIndexPlain<Max>(src, n, 0, 0);
    alignas(32) int32_t idx[16];
    _mm256_store_si256(reinterpret_cast<__m256i*>(idx), i0);
    _mm256_store_si256(reinterpret_cast<__m256i*>(idx + 8), i1);
    return extremeIndexPlain<Max>(src, n, whole, bestLane<Max>(src, idx, 16));
}

// The AVX-512 form: thirty-two lanes in two registers, the same merge.
template <bool Max>
__attribute__((target("avx512f"))) int32_t extremeIndexAvx512(const float* src, int32_t n) {
    constexpr int cmp = Max ? _CMP_GT_OQ : _CMP_LT_OQ;
    if (n < 64) return extremeIndexAvx2<Max>(src, n);
    __m512 m0 = _mm512_loadu_ps(src), m1 = _mm512_loadu_ps(src + 16);
    __m512i i0 = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m512i i1 = _mm512_add_epi32(i0, _mm512_set1_epi32(16));
    __m512i c0 = i0, c1 = i1;
    const __m512i step = _mm512_set1_epi32(32);
    __mmask16 nan =
        _mm512_cmp_ps_mask(m0, m0, _CMP_UNORD_Q) | _mm512_cmp_ps_mask(m1, m1, _CMP_UNORD_Q);
    const int32_t whole = n & ~31;
    for (int32_t i = 32; i < whole; i += 32) {
        const __m512 x0 = _mm512_loadu_ps(src + i), x1 = _mm512_loadu_ps(src + i + 16);
        c0 = _mm512_add_epi32(c0, step);
        c1 = _mm512_add_epi32(c1, step);
        const __mmask16 t0 = _mm512_cmp_ps_mask(x0, m0, cmp), t1 = _mm512_cmp_ps_mask(x1, m1, cmp);
        m0 = _mm512_mask_mov_ps(m0, t0, x0);
        m1 = _mm512_mask_mov_ps(m1, t1, x1);
        i0 = _mm512_mask_mov_epi32(i0, t0, c0);
        i1 = _mm512_mask_mov_epi32(i1, t1, c1);
        nan |= _mm512_cmp_ps_mask(x0, x0, _CMP_UNORD_Q) | _mm512_cmp_ps_mask(x1, x1, _CMP_UNORD_Q);
    }
    if (nan != 0) return extremeIndexPlain<Max>(src, n, 0, 0);
    alignas(64) int32_t idx[32];
    _mm512_store_si512(idx, i0);
    _mm512_store_si512(idx + 16, i1);
    return extremeIndexPlain<Max>(src, n, whole, bestLane<Max>(src, idx, 32));
}

template <bool Max>
int32_t extremeIndex(const float* src, int32_t n) {
    if (hasAvx512) return extremeIndexAvx512<Max>(src, n);
    return hasAvx2 ? extremeIndexAvx2<Max>(src, n) : extremeIndexPlain<Max>(src, n, 0, 0);
}

__attribute__((target_clones("avx512f", "avx2", "default"))) double sumOf(const float* src,
                                                                          int32_t n) {
    return numvex::laneSum(src, n);
}

__attribute__((target_clones("avx512f", "avx2", "default"))) double squaredDeviations(
    const float* src, int32_t n, double mean) {
    double lane[8] = {};
    const int32_t whole = n & ~7;
    for (int32_t i = 0; i < whole; i += 8)
        for (int l = 0; l < 8; ++l) {
            const double d = static_cast<double>(src[i + l]) - mean;
            lane[l] += d * d;
        }
    double s = 0.0;
    for (double v : lane) s += v;
    for (int32_t i = whole; i < n; ++i) {
        const double d = static_cast<double>(src[i]) - mean;
        s += d * d;
    }
    return s;
}

}  // namespace

MV_API int32_t NV_MaxIndex(const float* src, int32_t n, float* maxOut, int32_t* indexOut) {
    if (!src || !maxOut || !indexOut) return NV_ERR_NULL;
    if (n < 1) return NV_ERR_SIZE;
    const int32_t i = extremeIndex<true>(src, n);
    *maxOut = src[i];
    *indexOut = i;
    return NV_OK;
}

MV_API int32_t NV_MinIndex(const float* src, int32_t n, float* minOut, int32_t* indexOut) {
    if (!src || !minOut || !indexOut) return NV_ERR_NULL;
    if (n < 1) return NV_ERR_SIZE;
    const int32_t i = extremeIndex<false>(src, n);
    *minOut = src[i];
    *indexOut = i;
    return NV_OK;
}

MV_API int32_t NV_MeanStdDev(const float* src, int32_t n, float* meanOut, float* stdDevOut) {
    if (!src || !meanOut || !stdDevOut) return NV_ERR_NULL;
    if (n < 1) return NV_ERR_SIZE;
    const double mean = sumOf(src, n) / n;
    *meanOut = static_cast<float>(mean);
    // Sample standard deviation (n - 1), two passes.
    *stdDevOut =
        n < 2 ? 0.0f : static_cast<float>(std::sqrt(squaredDeviations(src, n, mean) / (n - 1)));
    return NV_OK;
}

namespace {

// Below this length of the shorter signal the blocked direct sum is faster than the transform;
// the convolution benchmarks show the crossing (it lies above every smoother of the calculation).
constexpr int32_t kFftConvolveMinTaps = 256;

// Transform size of the FFT-based convolution: the power of two that holds the whole result.
int32_t fftConvolveSize(int32_t len1, int32_t len2) {
    const int64_t total = int64_t{len1} + len2 - 1;
    int64_t m = 1;
    while (m < total) m <<= 1;
    return m > (int64_t{1} << 24) ? 0 : static_cast<int32_t>(m);
}

bool useFftConvolve(int32_t len1, int32_t len2) {
    return std::min(len1, len2) >= kFftConvolveMinTaps && fftConvolveSize(len1, len2) > 0;
}

constexpr size_t kBufferAlign = 64;

// Work space of the FFT-based convolution: m doubles, then two half spectra of m/2 + 1.
size_t fftConvolveBytes(int32_t m) {
    const size_t half = static_cast<size_t>(m / 2 + 1);
    return static_cast<size_t>(m) * sizeof(double) + 2 * half * sizeof(fftw_complex) + kBufferAlign;
}

}  // namespace

MV_API int32_t NV_ConvolveGetBufferSize(int32_t len1, int32_t len2, int32_t dataType,
                                        int32_t algorithm, int32_t* sizeOut) {
    if (!sizeOut) return NV_ERR_NULL;
    if (len1 < 1 || len2 < 1) return NV_ERR_SIZE;
    if (dataType != NV_TYPE_32F || algorithm != NV_ALG_AUTO) return NV_ERR_ARG;
    // Only the transform path needs work space.
    *sizeOut = useFftConvolve(len1, len2)
                   ? static_cast<int32_t>(fftConvolveBytes(fftConvolveSize(len1, len2)))
                   : 0;
    return NV_OK;
}

namespace {

// dst[i - from] = sum over j of src1[j] * src2[i - j], summed in double in rising j.
void convolveDirect(const float* src1, int32_t len1, const float* src2, int32_t len2, float* dst,
                    int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i) {
        const int32_t jLo = std::max(0, i - (len2 - 1));
        const int32_t jHi = std::min(len1 - 1, i);
        double sum = 0.0;
        for (int32_t j = jLo; j <= jHi; ++j) sum += static_cast<double>(src1[j]) * src2[i - j];
        dst[i - from] = static_cast<float>(sum);
    }
}

// out[i] = sum over t < taps of x[i + xOff + xStep * t] * w[wStep * t], in rising t, for
// i < count, x reading 0 outside [0, xLen). Blocks of 48 outputs keep their sums in twelve
// registers (enough to cover the latency of the fused multiply-adds) and read their
// stretch of x, converted to double, once per run of up to 64 taps. Products of two
// singles are exact in double (fused or not), and with a finite w the zeros outside x only
// add zero terms before or after the others, so the sums are those of convolveDirect.
__attribute__((target("avx2,fma"))) void convolveAvx2(const float* x, int32_t xLen, int32_t xOff,
                                                      int32_t xStep, const float* w, int32_t wStep,
                                                      int32_t taps, int32_t count, float* out) {
    constexpr int32_t B = 48, T = 64, R = B / 4;
    for (int32_t i = 0; i < count; i += B) {
        __m256d acc[R];
        for (auto& a : acc) a = _mm256_setzero_pd();
        for (int32_t t0 = 0; t0 < taps; t0 += T) {
            const int32_t tn = std::min(T, taps - t0);
            // xs[k] = x[first + k], first being the lowest index this run reads.
            const int32_t first = i + xOff + (xStep > 0 ? t0 : -(t0 + tn - 1));
            const int32_t len = B + tn - 1;
            alignas(32) double xs[B + T];
            if (first >= 0 && first + len <= xLen) {
                int32_t k = 0;
                for (; k + 4 <= len; k += 4)
                    _mm256_store_pd(xs + k, _mm256_cvtps_pd(_mm_loadu_ps(x + first + k)));
                for (; k < len; ++k) xs[k] = static_cast<double>(x[first + k]);
            } else {
                for (int32_t k = 0; k < len; ++k) {
                    const int32_t at = first + k;
                    xs[k] = at >= 0 && at < xLen ? static_cast<double>(x[at]) : 0.0;
                }
            }
            for (int32_t t = t0; t < t0 + tn; ++t) {
                const __m256d wt = _mm256_set1_pd(static_cast<double>(w[wStep * t]));
                const double* xt = xs + (i + xOff + xStep * t - first);
                for (int32_t r = 0; r < R; ++r)
                    acc[r] = _mm256_fmadd_pd(_mm256_loadu_pd(xt + 4 * r), wt, acc[r]);
            }
        }
        if (i + B <= count) {
            for (int32_t r = 0; r < R; ++r) _mm_storeu_ps(out + i + 4 * r, _mm256_cvtpd_ps(acc[r]));
        } else {
            alignas(16) float last[B];
            for (int32_t r = 0; r < R; ++r) _mm_store_ps(last + 4 * r, _mm256_cvtpd_ps(acc[r]));
            std::copy_n(last, count - i, out + i);
        }
    }
}

// GCC 12 reports the undefined upper halves inside its own conversion intrinsics.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// The AVX-512 form of convolveAvx2: eight sums per register, the same order of terms in
// each sum, so the same results.
__attribute__((target("avx512f"))) void convolveAvx512(const float* x, int32_t xLen, int32_t xOff,
                                                       int32_t xStep, const float* w, int32_t wStep,
                                                       int32_t taps, int32_t count, float* out) {
    constexpr int32_t B = 96, T = 64, R = B / 8;
    for (int32_t i = 0; i < count; i += B) {
        __m512d acc[R];
        for (auto& a : acc) a = _mm512_setzero_pd();
        for (int32_t t0 = 0; t0 < taps; t0 += T) {
            const int32_t tn = std::min(T, taps - t0);
            const int32_t first = i + xOff + (xStep > 0 ? t0 : -(t0 + tn - 1));
            const int32_t len = B + tn - 1;
            alignas(64) double xs[B + T];
            if (first >= 0 && first + len <= xLen) {
                int32_t k = 0;
                for (; k + 8 <= len; k += 8)
                    _mm512_store_pd(xs + k, _mm512_cvtps_pd(_mm256_loadu_ps(x + first + k)));
                for (; k < len; ++k) xs[k] = static_cast<double>(x[first + k]);
            } else {
                for (int32_t k = 0; k < len; ++k) {
                    const int32_t at = first + k;
                    xs[k] = at >= 0 && at < xLen ? static_cast<double>(x[at]) : 0.0;
                }
            }
            for (int32_t t = t0; t < t0 + tn; ++t) {
                const __m512d wt = _mm512_set1_pd(static_cast<double>(w[wStep * t]));
                const double* xt = xs + (i + xOff + xStep * t - first);
                for (int32_t r = 0; r < R; ++r)
                    acc[r] = _mm512_fmadd_pd(_mm512_loadu_pd(xt + 8 * r), wt, acc[r]);
            }
        }
        if (i + B <= count) {
            for (int32_t r = 0; r < R; ++r)
                _mm256_storeu_ps(out + i + 8 * r, _mm512_cvtpd_ps(acc[r]));
        } else {
            alignas(32) float last[B];
            for (int32_t r = 0; r < R; ++r) _mm256_store_ps(last + 8 * r, _mm512_cvtpd_ps(acc[r]));
            std::copy_n(last, count - i, out + i);
        }
    }
}

constexpr int32_t kWholeSignalMax = 1 << 18;

// The signal for the forward convolution forms: p[k] = x[k + xOff], 0 outside x, len cells
// (long enough for the last block's reads). Conversion to double is exact, so the forms read the
// same values as from the signal itself.
const double* paddedSignal(const float* x, int32_t xLen, int32_t xOff, size_t len) {
    thread_local std::vector<double> padded;
    if (padded.size() < len) padded.resize(len);
    double* p = padded.data();
    const int64_t lo = std::clamp<int64_t>(-int64_t{xOff}, 0, static_cast<int64_t>(len));
    const int64_t hi = std::clamp<int64_t>(int64_t{xLen} - xOff, lo, static_cast<int64_t>(len));
    std::fill(p, p + lo, 0.0);
    const float* src = x + (lo + xOff);
    for (int64_t k = lo; k < hi; ++k) p[k] = static_cast<double>(src[k - lo]);
    std::fill(p + hi, p + len, 0.0);
    return p;
}

// The AVX-512 form for x read forwards (the longer signal along the outputs): x is converted
// to double once for the whole call, zero-padded at both ends, so the blocks read straight
// from it with no stretch converted and stored just before it is loaded. The terms and their
// order are those of convolveAvx512.
__attribute__((target("avx512f"))) void convolveAvx512Forward(const float* x, int32_t xLen,
                                                              int32_t xOff, const float* w,
                                                              int32_t wStep, int32_t taps,
                                                              int32_t count, float* out) {
    constexpr int32_t B = 96, R = B / 8;
    const double* p = paddedSignal(x, xLen, xOff, static_cast<size_t>(count) + taps + B);
    for (int32_t i = 0; i < count; i += B) {
        __m512d acc[R];
        for (auto& a : acc) a = _mm512_setzero_pd();
        const double* xi = p + i;
        for (int32_t t = 0; t < taps; ++t) {
            const __m512d wt = _mm512_set1_pd(static_cast<double>(w[wStep * t]));
            for (int32_t r = 0; r < R; ++r)
                acc[r] = _mm512_fmadd_pd(_mm512_loadu_pd(xi + t + 8 * r), wt, acc[r]);
        }
        if (i + B <= count) {
            for (int32_t r = 0; r < R; ++r)
                _mm256_storeu_ps(out + i + 8 * r, _mm512_cvtpd_ps(acc[r]));
        } else {
            alignas(32) float last[B];
            for (int32_t r = 0; r < R; ++r) _mm256_store_ps(last + 8 * r, _mm512_cvtpd_ps(acc[r]));
            std::copy_n(last, count - i, out + i);
        }
    }
}
#pragma GCC diagnostic pop

// convolveAvx512Forward with four sums per register: the whole signal converted once and
// zero-padded, so the blocks load straight from it instead of from a stretch stored just
// before. The terms and their order are those of convolveAvx2.
__attribute__((target("avx2,fma"))) void convolveAvx2Forward(const float* x, int32_t xLen,
                                                             int32_t xOff, const float* w,
                                                             int32_t wStep, int32_t taps,
                                                             int32_t count, float* out) {
    constexpr int32_t B = 48, R = B / 4;
    const double* p = paddedSignal(x, xLen, xOff, static_cast<size_t>(count) + taps + B);
    for (int32_t i = 0; i < count; i += B) {
        __m256d acc[R];
        for (auto& a : acc) a = _mm256_setzero_pd();
        const double* xi = p + i;
        for (int32_t t = 0; t < taps; ++t) {
            const __m256d wt = _mm256_set1_pd(static_cast<double>(w[wStep * t]));
            for (int32_t r = 0; r < R; ++r)
                acc[r] = _mm256_fmadd_pd(_mm256_loadu_pd(xi + t + 4 * r), wt, acc[r]);
        }
        if (i + B <= count) {
            for (int32_t r = 0; r < R; ++r) _mm_storeu_ps(out + i + 4 * r, _mm256_cvtpd_ps(acc[r]));
        } else {
            alignas(16) float last[B];
            for (int32_t r = 0; r < R; ++r) _mm_store_ps(last + 4 * r, _mm256_cvtpd_ps(acc[r]));
            std::copy_n(last, count - i, out + i);
        }
    }
}

// Single-precision sums: out[i] = the sum over t < taps of x[i + xOff + t] * w[wStep * t],
// fused multiply-adds in rising t from 0, x reading 0 outside [0, xLen). The vector form keeps
// eight sums per register and gives the plain form's values; its blocks read x in place, those
// at either end a zero-padded copy of their stretch.
float paddedAt(const float* x, int32_t xLen, int64_t at) {
    return at >= 0 && at < xLen ? x[at] : 0.0f;
}

void convolveSinglePlain(const float* x, int32_t xLen, int32_t xOff, const float* w, int32_t wStep,
                         int32_t taps, int32_t count, float* out) {
    for (int32_t i = 0; i < count; ++i) {
        float acc = 0.0f;
        for (int32_t t = 0; t < taps; ++t)
            acc = std::fma(paddedAt(x, xLen, int64_t{i} + xOff + t), w[wStep * t], acc);
        out[i] = acc;
    }
}

__attribute__((target("avx2,fma"))) void convolveSingleAvx2(const float* x, int32_t xLen,
                                                            int32_t xOff, const float* w,
                                                            int32_t wStep, int32_t taps,
                                                            int32_t count, float* out) {
    constexpr int32_t B = 96, R = B / 8;
    thread_local std::vector<float> stretch;
    for (int32_t i = 0; i < count; i += B) {
        // The block reads x[first .. first + B + taps - 1).
        const int64_t first = int64_t{i} + xOff, len = B + int64_t{taps} - 1;
        const float* xi = x + first;
        if (first < 0 || first + len > xLen) {
            stretch.resize(static_cast<size_t>(len));
            for (int64_t k = 0; k < len; ++k)
                stretch[static_cast<size_t>(k)] = paddedAt(x, xLen, first + k);
            xi = stretch.data();
        }
        __m256 acc[R];
        for (auto& a : acc) a = _mm256_setzero_ps();
        for (int32_t t = 0; t < taps; ++t) {
            const __m256 wt = _mm256_set1_ps(w[wStep * t]);
            for (int32_t r = 0; r < R; ++r)
                acc[r] = _mm256_fmadd_ps(_mm256_loadu_ps(xi + t + 8 * r), wt, acc[r]);
        }
        if (i + B <= count) {
            for (int32_t r = 0; r < R; ++r) _mm256_storeu_ps(out + i + 8 * r, acc[r]);
        } else {
            alignas(32) float last[B];
            for (int32_t r = 0; r < R; ++r) _mm256_store_ps(last + 8 * r, acc[r]);
            std::copy_n(last, count - i, out + i);
        }
    }
}

// Real-to-half-complex plans in double precision, one pair per transform size, made once
// on aligned arrays and run on the callers' work buffers (aligned the same way). They live as
// long as the process: the table is never destroyed, so a convolution still running while the
// process exits finds its plans, and the plans stay reachable to the end.
struct ConvolvePlans {
    fftw_plan fwd = nullptr;
    fftw_plan inv = nullptr;
};

ConvolvePlans convolvePlans(int32_t m) {
    static auto& plans = *new std::map<int32_t, ConvolvePlans>;
    std::lock_guard lock(plannerLock());
    auto it = plans.find(m);
    if (it != plans.end()) return it->second;
    const size_t half = static_cast<size_t>(m / 2 + 1);
    double* a = fftw_alloc_real(static_cast<size_t>(m));
    fftw_complex* c = fftw_alloc_complex(half);
    ConvolvePlans p;
    if (a && c) {
        const unsigned flags = FFTW_ESTIMATE | FFTW_DESTROY_INPUT;
        p.fwd = fftw_plan_dft_r2c_1d(m, a, c, flags);
        p.inv = fftw_plan_dft_c2r_1d(m, c, a, flags);
    }
    fftw_free(a);
    fftw_free(c);
    if (!p.fwd || !p.inv) {
        if (p.fwd) fftw_destroy_plan(p.fwd);
        if (p.inv) fftw_destroy_plan(p.inv);
        return {};
    }
    plans.emplace(m, p);
    return p;
}

// Full linear convolution through the transform, in double: zero-padded spectra of both
// signals multiplied and transformed back. False when no plan could be made.
bool convolveFft(const float* src1, int32_t len1, const float* src2, int32_t len2, float* dst,
                 uint8_t* buffer) {
    const int32_t m = fftConvolveSize(len1, len2);
    const ConvolvePlans p = convolvePlans(m);
    if (!p.fwd) return false;
    const size_t half = static_cast<size_t>(m / 2 + 1);
    uint8_t* base = reinterpret_cast<uint8_t*>(
        (reinterpret_cast<uintptr_t>(buffer) + kBufferAlign - 1) & ~uintptr_t{kBufferAlign - 1});
    double* a = reinterpret_cast<double*>(base);
    fftw_complex* A = reinterpret_cast<fftw_complex*>(a + m);
    fftw_complex* K = A + half;
    auto load = [&](const float* v, int32_t n) {
        for (int32_t k = 0; k < n; ++k) a[k] = static_cast<double>(v[k]);
        std::fill(a + n, a + m, 0.0);
    };
    load(src2, len2);
    fftw_execute_dft_r2c(p.fwd, a, K);
    load(src1, len1);
    fftw_execute_dft_r2c(p.fwd, a, A);
    const double scale = 1.0 / m;
    for (size_t k = 0; k < half; ++k) {
        const double re = A[k][0] * K[k][0] - A[k][1] * K[k][1];
        const double im = A[k][0] * K[k][1] + A[k][1] * K[k][0];
        A[k][0] = re * scale;
        A[k][1] = im * scale;
    }
    fftw_execute_dft_c2r(p.inv, A, a);
    const int32_t total = len1 + len2 - 1;
    for (int32_t i = 0; i < total; ++i) dst[i] = static_cast<float>(a[i]);
    return true;
}

bool allFinite(const float* v, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// Outputs from .. from + count - 1 of the full convolution by direct sums into dst. Each
// output's terms and their order do not depend on from, so a part holds the same values as
// the whole.
void convolveDirectPart(const float* src1, int32_t len1, const float* src2, int32_t len2,
                        int32_t from, int32_t count, float* dst) {
    // The longer signal runs along the outputs, the shorter one gives the taps.
    const bool kernel2 = len1 >= len2;
    if (!hasAvx2Fma || !allFinite(kernel2 ? src2 : src1, kernel2 ? len2 : len1)) {
        convolveDirect(src1, len1, src2, len2, dst, from, from + count);
        return;
    }
    auto* blocked = hasAvx512 ? convolveAvx512 : convolveAvx2;
    if (kernel2) {
        // j = i - len2 + 1 + t: src1 rises, src2 falls from its end.
        // The whole-signal copy is kept per thread; very long signals keep to the blocks.
        if (count <= kWholeSignalMax && hasAvx512)
            convolveAvx512Forward(src1, len1, from - (len2 - 1), src2 + (len2 - 1), -1, len2, count,
                                  dst);
        else if (count <= kWholeSignalMax)
            convolveAvx2Forward(src1, len1, from - (len2 - 1), src2 + (len2 - 1), -1, len2, count,
                                dst);
        else
            blocked(src1, len1, from - (len2 - 1), 1, src2 + (len2 - 1), -1, len2, count, dst);
    } else {
        // j = t: src1 rises, src2 falls from i.
        blocked(src2, len2, from, -1, src1, 1, len1, count, dst);
    }
}

}  // namespace

MV_API int32_t NV_Convolve(const float* src1, int32_t len1, const float* src2, int32_t len2,
                           float* dst, int32_t algorithm, uint8_t* buffer) {
    if (!src1 || !src2 || !dst) return NV_ERR_NULL;
    if (len1 < 1 || len2 < 1) return NV_ERR_SIZE;
    if (algorithm != NV_ALG_AUTO) return NV_ERR_ARG;
    const int32_t total = len1 + len2 - 1;
    // Long kernels go through the transform when the caller gave the work space for it; a
    // value that is not finite would spread over every output there, so those stay direct.
    if (buffer && useFftConvolve(len1, len2) && allFinite(src1, len1) && allFinite(src2, len2) &&
        convolveFft(src1, len1, src2, len2, dst, buffer))
        return NV_OK;
    convolveDirectPart(src1, len1, src2, len2, 0, total, dst);
    return NV_OK;
}

MV_API int32_t NV_ConvolvePart(const float* src1, int32_t len1, const float* src2, int32_t len2,
                               int32_t from, int32_t count, float* dst) {
    if (!src1 || !src2 || !dst) return NV_ERR_NULL;
    if (len1 < 1 || len2 < 1 || from < 0 || count < 0 ||
        int64_t{from} + count > int64_t{len1} + len2 - 1)
        return NV_ERR_SIZE;
    convolveDirectPart(src1, len1, src2, len2, from, count, dst);
    return NV_OK;
}

MV_API int32_t NV_ConvolvePartSingle(const float* src1, int32_t len1, const float* src2,
                                     int32_t len2, int32_t from, int32_t count, float* dst) {
    if (!src1 || !src2 || !dst) return NV_ERR_NULL;
    if (len1 < 1 || len2 < 1 || from < 0 || count < 0 ||
        int64_t{from} + count > int64_t{len1} + len2 - 1)
        return NV_ERR_SIZE;
    if (len1 < len2 || !allFinite(src2, len2)) {
        // Only the terms within both signals, in rising j, whatever the machine.
        for (int32_t i = from; i < from + count; ++i) {
            const int32_t jLo = std::max(0, i - (len2 - 1));
            const int32_t jHi = std::min(len1 - 1, i);
            float acc = 0.0f;
            for (int32_t j = jLo; j <= jHi; ++j) acc = std::fma(src1[j], src2[i - j], acc);
            dst[i - from] = acc;
        }
        return NV_OK;
    }
    // j = i - len2 + 1 + t: src1 rises, src2 falls from its end.
    if (hasAvx2Fma)
        convolveSingleAvx2(src1, len1, from - (len2 - 1), src2 + (len2 - 1), -1, len2, count, dst);
    else
        convolveSinglePlain(src1, len1, from - (len2 - 1), src2 + (len2 - 1), -1, len2, count, dst);
    return NV_OK;
}

MV_API int32_t NV_FilterAvg(const float* src, int32_t n, int32_t w, float* dst) {
    if (!src || !dst) return NV_ERR_NULL;
    if (n < 1 || w < 0) return NV_ERR_SIZE;
    // Running sum over the window [i - w, i + w] clipped to the array.
    double sum = 0.0;
    int lo = 0, hi = -1;  // current window, inclusive
    for (int i = 0; i < n; ++i) {
        const int wantLo = std::max(0, i - w);
        const int wantHi = std::min(n - 1, i + w);
        while (hi < wantHi) sum += src[++hi];
        while (lo < wantLo) sum -= src[lo++];
        dst[i] = static_cast<float>(sum / (hi - lo + 1));
    }
    return NV_OK;
}
