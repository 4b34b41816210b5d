// The fused row passes of a frame against the plain row forms they replace, on random data.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "u_quenmath.h"

using namespace u_quenmath;

namespace {

using Row = std::vector<float>;
constexpr int32_t n = 2048;

// Random values with exact zeros and a few huge and tiny ones among them (the phase and the
// polar form treat re = 0 apart).
Row randomRow(unsigned seed, int32_t len = n) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> d(-3000.0f, 3000.0f);
    Row v(static_cast<size_t>(len));
    for (int32_t i = 0; i < len; ++i) {
        const unsigned pick = gen() % 16;
        v[i] = pick == 0 ? 0.0f : pick == 1 ? d(gen) * 1e20f : pick == 2 ? d(gen) * 1e-30f : d(gen);
    }
    return v;
}

void expectSameBits(const float* got, const Row& want, const char* what) {
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(std::bit_cast<uint32_t>(got[i]), std::bit_cast<uint32_t>(want[i]))
            << what << " cell " << i;
}

}  // namespace

TEST(QuenRows, FusedPassesGiveThePlainRowsBitForBit) {
    struct Case {
        unsigned seed;
        bool mirror;
    };
    for (const Case c : {Case{1, false}, Case{2, true}, Case{3, true}, Case{4, false}}) {
        SCOPED_TRACE(c.seed);
        const Row a = randomRow(c.seed), b = randomRow(c.seed + 100), w = randomRow(c.seed + 200);
        const Row glatt = randomRow(c.seed + 300), gate = randomRow(c.seed + 400);

        // Window: products, their magnitude, the block halves.
        Row ia(n), qa(n), ma(n), blk(2 * n), wi(n), wq(n), wm(n);
        window_rows(a.data(), b.data(), w.data(), ia.data(), qa.data(), ma.data(), blk.data(),
                    blk.data() + n, n);
        for (int32_t i = 0; i < n; ++i) {
            wi[i] = a[i] * w[i];
            wq[i] = b[i] * w[i];
        }
        magnitude_row(wi.data(), wq.data(), wm.data(), n);
        expectSameBits(ia.data(), wi, "window I");
        expectSameBits(qa.data(), wq, "window Q");
        expectSameBits(ma.data(), wm, "window magnitude");
        expectSameBits(blk.data(), wi, "window block re");
        expectSameBits(blk.data() + n, wq, "window block im");

        // Spectrum: scaled, re-sorted, magnitude, phase.
        Row sr(n), si(n), sm(n), sp(n), rr = a, ri = b, rm(n), rp(n);
        const float scale = 1.0f / n;
        spectrum_rows(a.data(), b.data(), scale, sr.data(), si.data(), sm.data(), sp.data(), n);
        for (int32_t i = 0; i < n; ++i) {
            rr[i] *= scale;
            ri[i] *= scale;
        }
        gfft_umsortieren(n, rr.data(), ri.data());
        magnitude_row(rr.data(), ri.data(), rm.data(), n);
        phase_row(rr.data(), ri.data(), rp.data(), n);
        expectSameBits(sr.data(), rr, "spectrum re");
        expectSameBits(si.data(), ri, "spectrum im");
        expectSameBits(sm.data(), rm, "spectrum magnitude");
        expectSameBits(sp.data(), rp, "spectrum phase");

        // Gate: mirror filter, zero cells, gate, polar form, re-sorted.
        const Row mag = randomRow(c.seed + 500);
        Row v = mag;
        if (c.mirror)
            for (int32_t i = 0; i < n / 2; ++i)
                v[n / 2 + i] = std::max(mag[n / 2 + i] - glatt[n / 2 - i], 0.0f);
        for (int32_t i = n / 2 - 2; i <= n / 2 + 2; ++i) v[i] = 0.0f;
        for (int32_t i = 0; i < n; ++i) v[i] *= gate[i];
        Row pr(n), pi(n);
        polar_row(v.data(), a.data(), b.data(), pr.data(), pi.data(), n);
        gfft_umsortieren(n, pr.data(), pi.data());
        Row gated(n), gatedrow(n), gr(n), gi(n), gblk(2 * n);
        const GateParams g{c.mirror, mag.data(), glatt.data(), gate.data(), a.data(), b.data()};
        gate_rows(g, gated.data(), gatedrow.data(), gr.data(), gi.data(), gblk.data(), n);
        expectSameBits(gated.data(), v, "gated");
        expectSameBits(gatedrow.data(), v, "gated row");
        expectSameBits(gr.data(), pr, "gate re");
        expectSameBits(gi.data(), pi, "gate im");
        expectSameBits(gblk.data(), pr, "gate block re");
        expectSameBits(gblk.data() + n, pi, "gate block im");

        // Envelope: copies and magnitude.
        Row er(n), ei(n), em(n), rem(n);
        envelope_rows(a.data(), b.data(), er.data(), ei.data(), em.data(), n);
        magnitude_row(a.data(), b.data(), rem.data(), n);
        expectSameBits(er.data(), a, "envelope re");
        expectSameBits(ei.data(), b, "envelope im");
        expectSameBits(em.data(), rem, "envelope magnitude");
    }
}

// The lane-wise sum stays within double rounding of the sum in rising order; as a single it
// is the same value.
TEST(QuenRows, LaneSumMatchesTheSumInRisingOrder) {
    for (int32_t len : {1, 7, 8, 1024, 1029}) {
        SCOPED_TRACE(len);
        std::mt19937 gen(static_cast<unsigned>(len));
        std::uniform_real_distribution<float> d(0.0f, 5000.0f);
        Row v(static_cast<size_t>(len));
        for (float& x : v) x = d(gen);
        double plain = 0.0, mag = 0.0;
        for (float x : v) {
            plain += x;
            mag += std::fabs(x);
        }
        EXPECT_NEAR(sum_row(v.data(), len), plain, 1e-14 * mag);
        EXPECT_EQ(static_cast<float>(sum_row(v.data(), len) / len),
                  static_cast<float>(plain / len));
    }
}

// Sample words to singles as the plain per-word reading gives them; a row counts as clear
// only when every cell is +0.0.
TEST(QuenRows, SampleWordsAndClearRows) {
    std::mt19937 gen(7);
    std::vector<uint8_t> words(2 * 1000);
    for (auto& b : words) b = static_cast<uint8_t>(gen());
    words[0] = words[1] = 0;
    words[2] = words[3] = 0xFF;
    Row out(1000), copy(1000);
    samples_row(words.data(), 2048, out.data(), copy.data(), 1000);
    for (int32_t k = 0; k < 1000; ++k) {
        const float plain =
            static_cast<float>(int32_t{words[2 * k]} + 256 * words[2 * k + 1] - 2048);
        ASSERT_EQ(out[k], plain) << k;
        ASSERT_EQ(copy[k], plain) << k;
    }
    EXPECT_EQ(out[0], -2048.0f);
    EXPECT_EQ(out[1], 63487.0f);

    struct Case {
        float value;
        bool clear;
    };
    for (const Case c : {Case{0.0f, true}, Case{-0.0f, false}, Case{std::nanf(""), false},
                         Case{1e-45f, false}, Case{1.0f, false}}) {
        for (int32_t at : {0, 1000, 2047}) {
            Row v(n, 0.0f);
            v[at] = c.value;
            EXPECT_EQ(zero_row(v.data(), n), c.clear) << c.value << " at " << at;
        }
    }
}

// The arc tangent over its three ranges and their bounds stays within single precision of
// the library's and keeps the sign of its argument.
TEST(QuenRows, ArcTangentWithinSinglePrecision) {
    std::mt19937 gen(9);
    std::uniform_real_distribution<float> e(-30.0f, 30.0f);
    std::vector<float> xs = {0.0f,       -0.0f,      0.4142135f,
                             0.4142136f, 2.4142134f, 2.4142137f,
                             1.0f,       1e30f,      std::numeric_limits<float>::infinity()};
    for (int i = 0; i < 20000; ++i) xs.push_back((i % 2 ? -1.0f : 1.0f) * std::exp2(e(gen)));
    for (float x : xs) {
        const double want = std::atan(static_cast<double>(x));
        ASSERT_NEAR(atanf_single(x), want, 3e-7 * std::fabs(want) + 1e-45) << x;
        if (x != 0.0f) {
            ASSERT_EQ(std::signbit(atanf_single(x)), std::signbit(x)) << x;
        }
    }
}
