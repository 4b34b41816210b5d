#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

#include "numvex.h"
#include "nv_wisdom.h"
#include "temp_dir.h"

namespace {

using Vec = std::vector<float>;
constexpr double kPi = std::numbers::pi;

struct Fft {
    explicit Fft(int n) : obj(NV_FftInit(n)) {}
    ~Fft() { NV_FftDeinit(obj); }
    FftObject obj;
};

Vec randomVec(int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> d(-1000.0f, 1000.0f);
    Vec v(static_cast<size_t>(n));
    for (float& x : v) x = d(gen);
    return v;
}

// The first element of v on a 64-byte boundary (v holds 16 spare singles).
float* aligned64(Vec& v) {
    const auto at = reinterpret_cast<std::uintptr_t>(v.data());
    return v.data() + ((64 - at % 64) % 64) / sizeof(float);
}

}  // namespace

TEST(NumvexFft, InitRejectsCountsBelowOne) {
    EXPECT_EQ(NV_FftInit(0), nullptr);
    EXPECT_EQ(NV_FftInit(-4), nullptr);
    NV_FftDeinit(nullptr);
    Vec a(4);
    EXPECT_EQ(NV_FftFwd(nullptr, a.data(), a.data(), 40, a.data(), a.data(), nullptr, nullptr),
              NV_ERR_NULL);
    EXPECT_EQ(NV_FftInv(nullptr, a.data(), a.data(), a.data(), a.data()), NV_ERR_NULL);
}

// Forward then inverse returns the input, for powers of two and other counts.
TEST(NumvexFft, ForwardThenInverseIsIdentity) {
    for (int n : {1, 2, 1000, 1024, 2048}) {
        SCOPED_TRACE(n);
        Fft f(n);
        ASSERT_NE(f.obj, nullptr);
        const Vec re = randomVec(n, 1), im = randomVec(n, 2);
        Vec fr(re.size()), fi(re.size()), br(re.size()), bi(re.size());
        ASSERT_EQ(
            NV_FftFwd(f.obj, re.data(), im.data(), 40, fr.data(), fi.data(), nullptr, nullptr),
            NV_OK);
        ASSERT_EQ(NV_FftInv(f.obj, fr.data(), fi.data(), br.data(), bi.data()), NV_OK);
        for (size_t k = 0; k < re.size(); ++k) {
            ASSERT_NEAR(br[k], re[k], 2e-3f) << k;
            ASSERT_NEAR(bi[k], im[k], 2e-3f) << k;
        }
    }
}

// Against a direct sum X[k] = 1/n * sum x[t] exp(-2 pi i k t / n), computed in double.
TEST(NumvexFft, ForwardMatchesDirectSumWithNegativeKernel) {
    for (int n : {64, 60}) {
        SCOPED_TRACE(n);
        Fft f(n);
        const Vec re = randomVec(n, 3), im = randomVec(n, 4);
        Vec fr(re.size()), fi(re.size());
        NV_FftFwd(f.obj, re.data(), im.data(), 40, fr.data(), fi.data(), nullptr, nullptr);
        for (int k = 0; k < n; ++k) {
            std::complex<double> sum;
            for (int t = 0; t < n; ++t)
                sum += std::complex<double>(re[t], im[t]) * std::polar(1.0, -2.0 * kPi * k * t / n);
            sum /= n;
            EXPECT_NEAR(fr[k], sum.real(), 1e-3) << k;
            EXPECT_NEAR(fi[k], sum.imag(), 1e-3) << k;
        }
    }
}

// A tone exp(+2 pi i m t / n) of amplitude A lands in bin m mod n with value A, and the
// power output shows A^2 where the axis reads m * fs / n.
TEST(NumvexFft, ToneLandsInItsBinAndOnItsAxisFrequency) {
    struct Case {
        int n;
        int m;
        float period;  // 0 keeps the previous (initially 40 us) axis
    };
    const Case cases[] = {{2048, 100, 40}, {2048, -100, 40}, {2048, 0, 40},  {2048, 1024, 40},
                          {1024, 37, 0},   {1024, -511, 40}, {1024, 200, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "n=" << c.n << " m=" << c.m << " T=" << c.period);
        const int n = c.n;
        const float amp = 3.0f;
        Fft f(n);
        Vec re(n), im(n), fr(n), fi(n), axis(n), power(n);
        for (int t = 0; t < n; ++t) {
            const double ph = 2.0 * kPi * c.m * t / n;
            re[t] = static_cast<float>(amp * std::cos(ph));
            im[t] = static_cast<float>(amp * std::sin(ph));
        }
        NV_FftFwd(f.obj, re.data(), im.data(), c.period, fr.data(), fi.data(), axis.data(),
                  power.data());
        const int bin = ((c.m % n) + n) % n;
        EXPECT_NEAR(fr[bin], amp, 1e-3);
        EXPECT_NEAR(fi[bin], 0.0, 1e-3);
        int peak = 0;
        for (int j = 1; j < n; ++j)
            if (power[j] > power[peak]) peak = j;
        EXPECT_NEAR(power[peak], amp * amp, 1e-2);
        const double fs = 1e6 / (c.period != 0 ? c.period : 40.0);
        // +n/2 and -n/2 are one bin: the axis shows it as +fs/2.
        const int freqBin = c.m == -n / 2 ? n / 2 : c.m;
        EXPECT_NEAR(axis[peak], freqBin * fs / n, 1e-2);
    }
}

TEST(NumvexFft, AxisFor2048PointsAt40Microseconds) {
    const int n = 2048;
    Fft f(n);
    Vec z(n), out(n), axis(n);
    NV_FftFwd(f.obj, z.data(), z.data(), 40.0f, out.data(), out.data(), axis.data(), nullptr);
    const double step = 25000.0 / 2048;             // fs = 25 kHz
    EXPECT_NEAR(axis.front(), -1023 * step, 1e-3);  // -511/1024 of fs
    EXPECT_NEAR(axis[1023], 0.0, 1e-6);
    EXPECT_NEAR(axis.back(), 12500.0, 1e-3);
    for (int j = 0; j < n; ++j) ASSERT_NEAR(axis[j], (j - 1023) * step, 2e-3) << j;

    // A new period recomputes it; period 0 keeps the last one.
    NV_FftFwd(f.obj, z.data(), z.data(), 20.0f, out.data(), out.data(), axis.data(), nullptr);
    EXPECT_NEAR(axis.back(), 25000.0, 1e-3);
    std::fill(axis.begin(), axis.end(), 0.0f);
    NV_FftFwd(f.obj, z.data(), z.data(), 0.0f, out.data(), out.data(), axis.data(), nullptr);
    EXPECT_NEAR(axis.back(), 25000.0, 1e-3);
}

TEST(NumvexFft, OutputsMayAliasInputs) {
    const int n = 256;
    Fft f(n);
    Vec re = randomVec(n, 5), im = randomVec(n, 6);
    Vec er(n), ei(n);
    NV_FftFwd(f.obj, re.data(), im.data(), 40, er.data(), ei.data(), nullptr, nullptr);
    NV_FftFwd(f.obj, re.data(), im.data(), 40, re.data(), im.data(), nullptr, nullptr);
    EXPECT_EQ(re, er);
    EXPECT_EQ(im, ei);
}

TEST(NumvexFft, ObjectsMadeAndUsedOnSeveralThreads) {
    std::vector<std::thread> threads;
    std::vector<int> ok(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &ok] {
            for (int r = 0; r < 5; ++r) {
                Fft f(1024);
                const Vec re = randomVec(1024, static_cast<unsigned>(t)), im(1024);
                Vec fr(1024), fi(1024), br(1024), bi(1024);
                NV_FftFwd(f.obj, re.data(), im.data(), 40, fr.data(), fi.data(), nullptr, nullptr);
                NV_FftInv(f.obj, fr.data(), fi.data(), br.data(), bi.data());
                ok[t] += std::fabs(br[10] - re[10]) < 1e-2f;
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(ok, std::vector<int>(4, 5));
}

TEST(NumvexStatistics, MinMaxTakeTheFirstIndexOnTies) {
    const Vec v{3, 9, -2, 9, -2, 1};
    float value = 0;
    int32_t index = -1;
    ASSERT_EQ(NV_MaxIndex(v.data(), 6, &value, &index), NV_OK);
    EXPECT_EQ(value, 9.0f);
    EXPECT_EQ(index, 1);
    ASSERT_EQ(NV_MinIndex(v.data(), 6, &value, &index), NV_OK);
    EXPECT_EQ(value, -2.0f);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(NV_MaxIndex(v.data(), 0, &value, &index), NV_ERR_SIZE);
    EXPECT_EQ(NV_MinIndex(nullptr, 6, &value, &index), NV_ERR_NULL);
}

// Sample standard deviation: {2,4,4,4,5,5,7,9} has mean 5 and sum of squared deviations 32.
TEST(NumvexStatistics, MeanAndSampleStandardDeviation) {
    const Vec v{2, 4, 4, 4, 5, 5, 7, 9};
    float mean = 0, sd = 0;
    ASSERT_EQ(NV_MeanStdDev(v.data(), 8, &mean, &sd), NV_OK);
    EXPECT_FLOAT_EQ(mean, 5.0f);
    EXPECT_FLOAT_EQ(sd, static_cast<float>(std::sqrt(32.0 / 7.0)));
    ASSERT_EQ(NV_MeanStdDev(v.data(), 1, &mean, &sd), NV_OK);
    EXPECT_EQ(mean, 2.0f);
    EXPECT_EQ(sd, 0.0f);
    EXPECT_EQ(NV_MeanStdDev(v.data(), 0, &mean, &sd), NV_ERR_SIZE);
}

TEST(NumvexConvolve, BufferQueryAcceptsSingleAndAutomaticOnly) {
    int32_t size = -1;
    EXPECT_EQ(NV_ConvolveGetBufferSize(1000, 21, NV_TYPE_32F, NV_ALG_AUTO, &size), NV_OK);
    EXPECT_GE(size, 0);
    EXPECT_EQ(NV_ConvolveGetBufferSize(1000, 21, 7, NV_ALG_AUTO, &size), NV_ERR_ARG);
    EXPECT_EQ(NV_ConvolveGetBufferSize(1000, 21, NV_TYPE_32F, 2, &size), NV_ERR_ARG);
    EXPECT_EQ(NV_ConvolveGetBufferSize(0, 21, NV_TYPE_32F, NV_ALG_AUTO, &size), NV_ERR_SIZE);
}

TEST(NumvexConvolve, FullLinearConvolutionMatchesDirectSum) {
    {
        const Vec a{1, 2, 3}, b{0, 1, 0.5f};
        Vec d(5);
        ASSERT_EQ(NV_Convolve(a.data(), 3, b.data(), 3, d.data(), 0, nullptr), NV_OK);
        EXPECT_EQ(d, (Vec{0, 1, 2.5f, 4, 1.5f}));
    }
    // Signal shorter than the kernel too.
    for (auto [n1, n2] : {std::pair{1, 1}, {5, 3}, {3, 5}, {1000, 21}, {7, 101}}) {
        SCOPED_TRACE(::testing::Message() << n1 << "x" << n2);
        const Vec a = randomVec(n1, 7), b = randomVec(n2, 8);
        int32_t size = 0;
        NV_ConvolveGetBufferSize(n1, n2, NV_TYPE_32F, NV_ALG_AUTO, &size);
        std::vector<uint8_t> work(static_cast<size_t>(size));
        Vec d(static_cast<size_t>(n1 + n2 - 1));
        ASSERT_EQ(NV_Convolve(a.data(), n1, b.data(), n2, d.data(), 0, work.data()), NV_OK);
        for (int i = 0; i < n1 + n2 - 1; ++i) {
            double sum = 0;
            for (int j = 0; j < n1; ++j)
                if (i - j >= 0 && i - j < n2) sum += double(a[j]) * b[i - j];
            ASSERT_NEAR(d[i], sum, 1e-6 * (1 + std::fabs(sum)) + 1e-2) << i;
        }
    }
}

TEST(NumvexFilterAvg, WindowsShortenAtBothEnds) {
    Vec src(10);
    for (int k = 0; k < 10; ++k) src[k] = static_cast<float>(k * k);
    Vec dst(10);
    ASSERT_EQ(NV_FilterAvg(src.data(), 10, 2, dst.data()), 0);
    for (int i = 0; i < 10; ++i) {
        double sum = 0;
        int count = 0;
        for (int j = std::max(0, i - 2); j <= std::min(9, i + 2); ++j, ++count) sum += src[j];
        EXPECT_NEAR(dst[i], sum / count, 1e-4) << i;
    }
    EXPECT_FLOAT_EQ(dst[0], 5.0f / 3.0f);  // (0 + 1 + 4) / 3
    ASSERT_EQ(NV_FilterAvg(src.data(), 10, 0, dst.data()), 0);
    EXPECT_EQ(dst, src);
    ASSERT_EQ(NV_FilterAvg(src.data(), 10, 50, dst.data()), 0);
    for (float v : dst) EXPECT_FLOAT_EQ(v, 28.5f);  // mean of all
}

// The blocked sums keep the order of the direct double sum, so results are bit-equal to it,
// across block edges, long kernels (more than one run of taps) and both length orders.
TEST(NumvexConvolve, EqualsDirectDoubleSumBitForBit) {
    for (auto [n1, n2] : {std::pair{2048, 5},
                          {2048, 21},
                          {2048, 20},
                          {33, 33},
                          {95, 31},
                          {300, 130},
                          {31, 400},
                          {2, 2048},
                          {64, 1}}) {
        SCOPED_TRACE(::testing::Message() << n1 << "x" << n2);
        const Vec a = randomVec(n1, 9), b = randomVec(n2, 10);
        Vec d(static_cast<size_t>(n1 + n2 - 1));
        ASSERT_EQ(NV_Convolve(a.data(), n1, b.data(), n2, d.data(), 0, nullptr), NV_OK);
        for (int i = 0; i < n1 + n2 - 1; ++i) {
            double sum = 0;
            for (int j = std::max(0, i - (n2 - 1)); j <= std::min(n1 - 1, i); ++j)
                sum += double(a[j]) * b[i - j];
            ASSERT_EQ(d[i], static_cast<float>(sum)) << i;
        }
    }
    // An infinite tap reaches only the outputs whose sums hold it.
    const Vec a = randomVec(100, 12);
    Vec b = randomVec(9, 13);
    b[8] = INFINITY;
    Vec d(108);
    ASSERT_EQ(NV_Convolve(a.data(), 100, b.data(), 9, d.data(), 0, nullptr), NV_OK);
    for (int i = 0; i < 108; ++i) EXPECT_EQ(std::isfinite(d[i]), i < 8) << i;
}

// Long arrays (lane-wise search): ties across lanes and the tail, a NaN, signed zeros.
TEST(NumvexStatistics, ExtremeIndexOnLongArrays) {
    struct Case {
        int n;
        std::vector<std::pair<int, float>> set;  // index, value over a base of 1
        int maxIndex, minIndex;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {1536, {{700, 5}, {37, 5}, {1500, 5}, {900, -3}, {20, -3}}, 37, 20},
        {1000, {{999, 7}, {998, -7}}, 999, 998},     // both in the tail
        {1016, {{17, 2}, {1, 2}, {1010, 2}}, 1, 0},  // min: all 1 but the set ones
        {2048, {{300, 9}, {100, nan}, {50, -9}}, 100, 100},
        {64, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        Vec v(static_cast<size_t>(c.n), 1.0f);
        for (auto [i, x] : c.set) v[static_cast<size_t>(i)] = x;
        float value = 0;
        int32_t index = -1;
        ASSERT_EQ(NV_MaxIndex(v.data(), c.n, &value, &index), NV_OK);
        EXPECT_EQ(index, c.maxIndex);
        ASSERT_EQ(NV_MinIndex(v.data(), c.n, &value, &index), NV_OK);
        EXPECT_EQ(index, c.minIndex);
    }
    // -0 and +0 compare equal: the first of them is taken and returned as it is.
    Vec z(100, -1.0f);
    z[40] = -0.0f;
    z[10] = 0.0f;
    float value = 1;
    int32_t index = -1;
    NV_MaxIndex(z.data(), 100, &value, &index);
    EXPECT_EQ(index, 10);
    EXPECT_FALSE(std::signbit(value));
}

TEST(NumvexStatistics, MeanAndStandardDeviationOfLongArrays) {
    for (int n : {1024, 1023, 2}) {
        SCOPED_TRACE(n);
        Vec v = randomVec(n, 11);
        for (float& x : v) x += 5000.0f;  // a large mean beside the spread
        long double mean = 0, sq = 0;
        for (float x : v) mean += x;
        mean /= n;
        for (float x : v) sq += (x - mean) * (x - mean);
        float m = 0, sd = 0;
        ASSERT_EQ(NV_MeanStdDev(v.data(), n, &m, &sd), NV_OK);
        EXPECT_FLOAT_EQ(m, static_cast<float>(mean));
        EXPECT_FLOAT_EQ(sd, static_cast<float>(std::sqrt(sq / (n - 1))));
    }
}

// Inputs and outputs may lie anywhere: apart, off FFTW's alignment, in place, or as rows of one
// matrix; every placement gives the direct DFT's values.
TEST(NumvexFft, EveryArrayPlacementGivesTheSameSpectrum) {
    enum Placement { Apart, Misaligned, InPlace, Rows };
    for (int n : {2048, 1000}) {
        SCOPED_TRACE(n);
        Fft f(n);
        const Vec re = randomVec(n, 21), im = randomVec(n, 22);
        Vec refRe(n), refIm(n);
        ASSERT_EQ(NV_FftFwd(f.obj, re.data(), im.data(), 40, refRe.data(), refIm.data(), nullptr,
                            nullptr),
                  NV_OK);
        for (int k = 0; k < n; k += 97) {  // against the direct sum in double
            std::complex<double> x;
            for (int t = 0; t < n; ++t)
                x += std::complex<double>(re[t], im[t]) * std::polar(1.0, -2 * kPi * k * t / n);
            x /= n;
            ASSERT_NEAR(refRe[k], x.real(), 1e-3) << k;
            ASSERT_NEAR(refIm[k], x.imag(), 1e-3) << k;
        }
        for (Placement p : {Apart, Misaligned, InPlace, Rows, Rows}) {
            SCOPED_TRACE(p);
            // One spare float in front shifts every array off FFTW's alignment.
            const int off = p == Misaligned ? 1 : 0;
            Vec inRe(n + 1), inIm(n + 1), outRe(n + 1), outIm(n + 1);
            std::copy(re.begin(), re.end(), inRe.begin() + off);
            std::copy(im.begin(), im.end(), inIm.begin() + off);
            float* iRe = inRe.data() + off;
            float* iIm = inIm.data() + off;
            float* oRe = p == InPlace ? inRe.data() : outRe.data() + off;
            float* oIm = p == InPlace ? inIm.data() : outIm.data() + off;
            // Rows of one matrix, one float longer than a row needs (parts n + 1 apart).
            Vec rowsIn(2 * (n + 1)), rowsOut(2 * (n + 1));
            if (p == Rows) {
                std::copy(re.begin(), re.end(), rowsIn.begin());
                std::copy(im.begin(), im.end(), rowsIn.begin() + n + 1);
                iRe = rowsIn.data();
                iIm = rowsIn.data() + n + 1;
                oRe = rowsOut.data() + n + 1;  // the other way round
                oIm = rowsOut.data();
            }
            ASSERT_EQ(NV_FftFwd(f.obj, iRe, iIm, 40, oRe, oIm, nullptr, nullptr), NV_OK);
            for (int k = 0; k < n; ++k) {
                ASSERT_NEAR(oRe[k], refRe[k], 1e-4 * (1 + std::fabs(refRe[k]))) << k;
                ASSERT_NEAR(oIm[k], refIm[k], 1e-4 * (1 + std::fabs(refIm[k]))) << k;
            }
            // And back: the inverse in the same placement returns the input.
            Vec backRe(n + 1), backIm(n + 1);
            float* bRe = p == InPlace ? oRe : backRe.data() + off;
            float* bIm = p == InPlace ? oIm : backIm.data() + off;
            ASSERT_EQ(NV_FftInv(f.obj, oRe, oIm, bRe, bIm), NV_OK);
            for (int k = 0; k < n; ++k) {
                ASSERT_NEAR(bRe[k], re[k], 2e-3f) << k;
                ASSERT_NEAR(bIm[k], im[k], 2e-3f) << k;
            }
        }
    }
}

// Long kernels go through the transform (in double) when the work space is given; the
// results stay within single-precision rounding of the direct sum, the work space is asked
// for exactly there, and a value that is not finite keeps the direct sum's reach.
TEST(NumvexConvolve, TransformPathMatchesTheDirectSum) {
    struct Case {
        int n1, n2;
        bool transform;
    };
    for (const Case c : {Case{2048, 5, false}, Case{2048, 101, false}, Case{2048, 255, false},
                         Case{2048, 256, true}, Case{2048, 512, true}, Case{300, 300, true},
                         Case{255, 4000, false}, Case{700, 2048, true}}) {
        SCOPED_TRACE(::testing::Message() << c.n1 << "x" << c.n2);
        const Vec a = randomVec(c.n1, 31), b = randomVec(c.n2, 32);
        int32_t size = -1;
        ASSERT_EQ(NV_ConvolveGetBufferSize(c.n1, c.n2, NV_TYPE_32F, NV_ALG_AUTO, &size), NV_OK);
        EXPECT_EQ(size > 0, c.transform);
        std::vector<uint8_t> work(static_cast<size_t>(size) + 1);
        Vec d(static_cast<size_t>(c.n1 + c.n2 - 1));
        // An odd start of the work space must not matter.
        ASSERT_EQ(NV_Convolve(a.data(), c.n1, b.data(), c.n2, d.data(), 0, work.data() + 1), NV_OK);
        for (int i = 0; i < c.n1 + c.n2 - 1; ++i) {
            double sum = 0, mag = 0;
            for (int j = std::max(0, i - (c.n2 - 1)); j <= std::min(c.n1 - 1, i); ++j) {
                sum += double(a[j]) * b[i - j];
                mag += std::fabs(double(a[j]) * b[i - j]);
            }
            ASSERT_NEAR(d[i], sum, 1e-6 * mag + 1e-3) << i;
            if (!c.transform) {
                ASSERT_EQ(d[i], static_cast<float>(sum)) << i;
            }
        }
    }
    Vec a = randomVec(2048, 33);
    const Vec b = randomVec(256, 34);
    a[1000] = NAN;
    int32_t size = 0;
    NV_ConvolveGetBufferSize(2048, 256, NV_TYPE_32F, NV_ALG_AUTO, &size);
    std::vector<uint8_t> work(static_cast<size_t>(size));
    Vec d(2048 + 255);
    ASSERT_EQ(NV_Convolve(a.data(), 2048, b.data(), 256, d.data(), 0, work.data()), NV_OK);
    for (int i = 0; i < 2048 + 255; ++i) EXPECT_EQ(std::isnan(d[i]), i >= 1000 && i < 1256) << i;
}

// Arrays laid out as one aligned block (re, then im) run without copies; any other layout
// goes through the object's own block. Both give the same values, forward and inverse.
static void expectBlockAndSeparateArraysAgree(std::initializer_list<int> sizes) {
    for (int n : sizes) {
        SCOPED_TRACE(n);
        Fft f(n);
        const Vec re = randomVec(n, 41), im = randomVec(n, 42);
        Vec inBlock(2 * n + 16), outBlock(2 * n + 16);
        float* in = aligned64(inBlock);
        float* out = aligned64(outBlock);
        std::copy(re.begin(), re.end(), in);
        std::copy(im.begin(), im.end(), in + n);
        for (bool inverse : {false, true}) {
            SCOPED_TRACE(inverse);
            Vec sepRe(n), sepIm(n);
            if (inverse) {
                ASSERT_EQ(NV_FftInv(f.obj, in, in + n, out, out + n), NV_OK);
                ASSERT_EQ(NV_FftInv(f.obj, re.data(), im.data(), sepRe.data(), sepIm.data()),
                          NV_OK);
            } else {
                ASSERT_EQ(NV_FftFwd(f.obj, in, in + n, 40, out, out + n, nullptr, nullptr), NV_OK);
                ASSERT_EQ(NV_FftFwd(f.obj, re.data(), im.data(), 40, sepRe.data(), sepIm.data(),
                                    nullptr, nullptr),
                          NV_OK);
            }
            for (int k = 0; k < n; ++k) {
                ASSERT_EQ(std::bit_cast<uint32_t>(out[k]), std::bit_cast<uint32_t>(sepRe[k])) << k;
                ASSERT_EQ(std::bit_cast<uint32_t>(out[n + k]), std::bit_cast<uint32_t>(sepIm[k]))
                    << k;
            }
        }
    }
}

TEST(NumvexFft, BlockLayoutAndSeparateArraysGiveTheSameValues) {
    expectBlockAndSeparateArraysAgree({2048, 1000, 7});
}

// An object keeps plans for its last few layouts and takes the last call's again without
// checks: arrays used again after more layouts than it keeps, and the same inputs written in
// place right after a call that wrote elsewhere, give the values of arrays through its own
// block, bit for bit, forward and inverse.
TEST(NumvexFft, ArraysUsedAgainAfterOtherLayoutsGiveTheSameValues) {
    for (int n : {2048, 1000}) {
        SCOPED_TRACE(n);
        Fft f(n);
        const Vec re = randomVec(n, 51), im = randomVec(n, 52);
        // Through the object's block: one spare float in front puts them off the alignment.
        Vec sep(2 * n + 4);
        float* sRe = sep.data() + 1;
        float* sIm = sRe + n + 1;
        std::copy(re.begin(), re.end(), sRe);
        std::copy(im.begin(), im.end(), sIm);
        Vec fwdRe(n), fwdIm(n), invRe(n), invIm(n);
        ASSERT_EQ(NV_FftFwd(f.obj, sRe, sIm, 40, fwdRe.data(), fwdIm.data(), nullptr, nullptr),
                  NV_OK);
        ASSERT_EQ(NV_FftInv(f.obj, sRe, sIm, invRe.data(), invIm.data()), NV_OK);
        // Six placements, re and im of each part `gap` singles apart, all aligned.
        const int gaps[] = {n, n + 16, n + 32, n + 48, n + 64, n + 80};
        std::vector<Vec> store(std::size(gaps));
        for (int step : {0, 0, 1, 0, 2, 3, 4, 5, 0, 5, 1, 1, 4, 0}) {
            const int gap = gaps[step];
            Vec& v = store[static_cast<size_t>(step)];
            if (v.empty()) v.resize(static_cast<size_t>(4 * gap + 16));
            float* in = aligned64(v);
            for (bool inPlace : {false, true})
                for (bool inverse : {false, true}) {
                    SCOPED_TRACE(::testing::Message() << "step " << step << " in place " << inPlace
                                                      << " inverse " << inverse);
                    float* out = inPlace ? in : in + 2 * gap;
                    std::fill_n(in + 2 * gap, 2 * gap, -1.0f);
                    std::copy(re.begin(), re.end(), in);
                    std::copy(im.begin(), im.end(), in + gap);
                    if (inverse)
                        ASSERT_EQ(NV_FftInv(f.obj, in, in + gap, out, out + gap), NV_OK);
                    else
                        ASSERT_EQ(
                            NV_FftFwd(f.obj, in, in + gap, 40, out, out + gap, nullptr, nullptr),
                            NV_OK);
                    const Vec& wantRe = inverse ? invRe : fwdRe;
                    const Vec& wantIm = inverse ? invIm : fwdIm;
                    for (int k = 0; k < n; ++k) {
                        ASSERT_EQ(std::bit_cast<uint32_t>(out[k]),
                                  std::bit_cast<uint32_t>(wantRe[k]))
                            << k;
                        ASSERT_EQ(std::bit_cast<uint32_t>(out[gap + k]),
                                  std::bit_cast<uint32_t>(wantIm[k]))
                            << k;
                    }
                }
        }
    }
}

// With the machine's wisdom the block layout takes the stored plan and every other layout
// goes through the block: the values still agree bit for bit. (The process must not have
// planned before: ctest runs each test in a process of its own.)
TEST(NumvexFft, PlansFromWisdomGiveTheSameValuesInEveryPlacement) {
    mvtest::TempDir dir;
    const std::filesystem::path cache = dir.path() / "cache";
    const char* was = std::getenv("XDG_CACHE_HOME");
    const std::string before = was ? was : "";
    // The machine's plans as the tests' cache holds them (made before the first test).
    ASSERT_TRUE(was);
    std::filesystem::create_directories(cache / "numvex");
    std::filesystem::copy_file(std::filesystem::path(was) / "numvex" / "fftwf-wisdom-2",
                               cache / "numvex" / "fftwf-wisdom-2");
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    EXPECT_EQ(nv_wisdom::file(), cache / "numvex" / "fftwf-wisdom-2");
    const bool loaded = nv_wisdom::load();
    if (was)
        ::setenv("XDG_CACHE_HOME", before.c_str(), 1);
    else
        ::unsetenv("XDG_CACHE_HOME");
    if (!loaded) GTEST_SKIP() << "this process planned before";
    expectBlockAndSeparateArraysAgree({2048, 1024, 1000});
}

// The wide forms of the extreme index and of the mean and deviation against plain loops, on
// random data with many ties, over lengths around the register widths.
TEST(NumvexStatistics, WideFormsMatchPlainLoopsOnRandomData) {
    for (int n : {1, 15, 31, 32, 33, 63, 64, 65, 100, 1016, 1536, 2048, 2049}) {
        SCOPED_TRACE(n);
        Vec v = randomVec(n, static_cast<unsigned>(n));
        for (float& x : v) x = std::round(x / 100.0f);  // ties everywhere
        int32_t maxAt = 0, minAt = 0;
        for (int i = 1; i < n; ++i) {
            if (v[i] > v[maxAt]) maxAt = i;
            if (v[i] < v[minAt]) minAt = i;
        }
        float value = 0;
        int32_t index = -1;
        ASSERT_EQ(NV_MaxIndex(v.data(), n, &value, &index), NV_OK);
        EXPECT_EQ(index, maxAt);
        ASSERT_EQ(NV_MinIndex(v.data(), n, &value, &index), NV_OK);
        EXPECT_EQ(index, minAt);
        double sum = 0, mag = 0;
        for (float x : v) {
            sum += x;
            mag += std::fabs(x);
        }
        const double mean = sum / n;
        double sq = 0;
        for (float x : v) sq += (x - mean) * (x - mean);
        float m = 0, sd = 0;
        ASSERT_EQ(NV_MeanStdDev(v.data(), n, &m, &sd), NV_OK);
        EXPECT_NEAR(m, mean, 1e-6 * (mag / n) + 1e-30);
        EXPECT_NEAR(sd, n < 2 ? 0.0 : std::sqrt(sq / (n - 1)), 1e-5 * (1 + std::sqrt(sq)));
    }
}

// A value of the signal that is not finite reaches exactly the outputs whose sums hold it,
// on every path of the direct sum (whole signal at once, or in blocks).
TEST(NumvexConvolve, NonFiniteSignalValuesStayInTheirReach) {
    struct Case {
        int n1, n2, at;
        float value;
    };
    for (const Case c : {Case{2048, 21, 500, NAN}, Case{2048, 5, 0, INFINITY},
                         Case{2048, 10, 2047, -INFINITY}, Case{40, 300, 7, NAN}}) {
        SCOPED_TRACE(::testing::Message() << c.n1 << "x" << c.n2 << " at " << c.at);
        Vec a = randomVec(c.n1, 14);
        const Vec b = randomVec(c.n2, 15);
        a[c.at] = c.value;
        Vec d(static_cast<size_t>(c.n1 + c.n2 - 1));
        ASSERT_EQ(NV_Convolve(a.data(), c.n1, b.data(), c.n2, d.data(), 0, nullptr), NV_OK);
        for (int i = 0; i < c.n1 + c.n2 - 1; ++i)
            ASSERT_EQ(std::isfinite(d[i]), i < c.at || i >= c.at + c.n2) << i;
    }
}

// A part of the convolution holds the same bits as those cells of the whole, on every path
// (whole signal, blocks, kernel longer than the signal, a tap that is not finite).
TEST(NumvexConvolve, PartEqualsTheCellsOfTheWhole) {
    struct Case {
        int n1, n2, from, count;
        bool infiniteTap;
    };
    for (const Case c : {Case{2048, 21, 10, 2048, false}, Case{2048, 5, 2, 2048, false},
                         Case{2048, 10, 5, 2048, false}, Case{2048, 101, 0, 2148, false},
                         Case{1000, 9, 997, 11, false}, Case{31, 400, 17, 300, false},
                         Case{500, 7, 3, 97, true}, Case{64, 1, 0, 0, false}}) {
        SCOPED_TRACE(::testing::Message() << c.n1 << "x" << c.n2 << " from " << c.from);
        const Vec a = randomVec(c.n1, 16);
        Vec b = randomVec(c.n2, 17);
        if (c.infiniteTap) b[2] = INFINITY;
        Vec whole(static_cast<size_t>(c.n1 + c.n2 - 1)), part(static_cast<size_t>(c.count) + 1);
        ASSERT_EQ(NV_Convolve(a.data(), c.n1, b.data(), c.n2, whole.data(), 0, nullptr), NV_OK);
        ASSERT_EQ(NV_ConvolvePart(a.data(), c.n1, b.data(), c.n2, c.from, c.count, part.data()),
                  NV_OK);
        for (int i = 0; i < c.count; ++i)
            ASSERT_EQ(std::bit_cast<uint32_t>(part[i]), std::bit_cast<uint32_t>(whole[c.from + i]))
                << i;
    }
    Vec a(10), b(3), d(12);
    EXPECT_EQ(NV_ConvolvePart(a.data(), 10, b.data(), 3, 1, 12, d.data()), NV_ERR_SIZE);
    EXPECT_EQ(NV_ConvolvePart(a.data(), 10, b.data(), 3, -1, 2, d.data()), NV_ERR_SIZE);
    EXPECT_EQ(NV_ConvolvePart(a.data(), 10, b.data(), 3, 0, 12, nullptr), NV_ERR_NULL);
}

// With a power spectrum asked for, the scale goes into its pass: the spectrum is that of the
// call without it, bit for bit, on the callers' arrays and through the object's own blocks.
TEST(NumvexFft, PowerSpectrumCallGivesTheSameSpectrumBitForBit) {
    const int n = 2048;
    Fft f(n);
    const Vec re = randomVec(n, 31), im = randomVec(n, 32);
    Vec plainRe(n), plainIm(n);
    ASSERT_EQ(NV_FftFwd(f.obj, re.data(), im.data(), 40, plainRe.data(), plainIm.data(), nullptr,
                        nullptr),
              NV_OK);
    for (int off : {0, 1}) {  // 1: off FFTW's alignment, through the blocks
        SCOPED_TRACE(off);
        Vec outRe(n + 1), outIm(n + 1), power(n);
        ASSERT_EQ(NV_FftFwd(f.obj, re.data(), im.data(), 40, outRe.data() + off, outIm.data() + off,
                            nullptr, power.data()),
                  NV_OK);
        for (int j = 0; j < n; ++j) {
            const int k = (j + n / 2 + 1) % n;
            ASSERT_EQ(std::bit_cast<uint32_t>(outRe[off + k]), std::bit_cast<uint32_t>(plainRe[k]));
            ASSERT_EQ(std::bit_cast<uint32_t>(outIm[off + k]), std::bit_cast<uint32_t>(plainIm[k]));
            const float want = plainRe[k] * plainRe[k] + plainIm[k] * plainIm[k];
            ASSERT_EQ(std::bit_cast<uint32_t>(power[j]), std::bit_cast<uint32_t>(want)) << j;
        }
    }
}

// Single-precision parts: the fused multiply-adds of the terms within both signals in rising
// order (the same values on every machine), within (m + 1) * 2^-24 times the sum of the terms'
// magnitudes of the double sums, m the shorter length.
TEST(NumvexConvolve, SinglePrecisionPartIsTheRisingFusedSum) {
    struct Case {
        int n1, n2, from, count;
        bool infiniteTap;
    };
    for (const Case c : {Case{2048, 21, 10, 2048, false}, Case{2048, 5, 2, 2048, false},
                         Case{2048, 20, 10, 2048, false}, Case{2048, 101, 0, 2148, false},
                         Case{1000, 9, 997, 11, false}, Case{31, 400, 17, 300, false},
                         Case{500, 7, 3, 97, true}, Case{64, 1, 0, 0, false}}) {
        SCOPED_TRACE(::testing::Message() << c.n1 << "x" << c.n2 << " from " << c.from);
        const Vec a = randomVec(c.n1, 18);
        Vec b = randomVec(c.n2, 19);
        if (c.infiniteTap) b[2] = INFINITY;
        Vec part(static_cast<size_t>(c.count) + 1);
        ASSERT_EQ(
            NV_ConvolvePartSingle(a.data(), c.n1, b.data(), c.n2, c.from, c.count, part.data()),
            NV_OK);
        const int m = std::min(c.n1, c.n2);
        for (int i = c.from; i < c.from + c.count; ++i) {
            float fused = 0.0f;
            double sum = 0, size = 0;
            for (int j = std::max(0, i - (c.n2 - 1)); j <= std::min(c.n1 - 1, i); ++j) {
                fused = std::fma(a[j], b[i - j], fused);
                sum += double(a[j]) * b[i - j];
                size += std::fabs(double(a[j]) * b[i - j]);
            }
            ASSERT_EQ(std::bit_cast<uint32_t>(part[i - c.from]), std::bit_cast<uint32_t>(fused))
                << i;
            if (std::isfinite(sum)) {
                ASSERT_LE(std::fabs(part[i - c.from] - sum), (m + 1) * 0x1p-24 * size) << i;
            }
        }
    }
    Vec a(10), b(3), d(12);
    EXPECT_EQ(NV_ConvolvePartSingle(a.data(), 10, b.data(), 3, 1, 12, d.data()), NV_ERR_SIZE);
    EXPECT_EQ(NV_ConvolvePartSingle(a.data(), 10, b.data(), 3, 0, 12, nullptr), NV_ERR_NULL);
}
