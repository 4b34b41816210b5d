// The calculation layers directly: complex helpers, the calibration curve, the hand-over.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

#include "c_quen.h"
#include "mv_savgol.h"
#include "raw_frame_layout.h"
#include "rawgen.h"
#include "tatomicquenparam.h"
#include "u_quenmath.h"

using namespace u_quenmath;

TEST(QuenMath, FastMagnitudeAndPhase) {
    EXPECT_EQ(Magnitude(3, 4), 5.125f);
    EXPECT_EQ(Magnitude(0, 4), 4.0f);  // even power of two: exact
    EXPECT_NEAR(Magnitude(0, 0), 8.1315e-20f, 1e-23f);
    for (float x = 0.01f; x < 1e6f; x *= 1.37f) {
        const float r = fastsqrt(x) / std::sqrt(x);
        EXPECT_GE(r, 0.99999f);
        EXPECT_LE(r, 1.0607f);
    }
    constexpr float pi = std::numbers::pi_v<float>;
    EXPECT_FLOAT_EQ(Phase(0, -1), pi / 2);
    EXPECT_FLOAT_EQ(Phase(-1, 0), -pi);
    EXPECT_FLOAT_EQ(Phase(-1, 1), 3 * pi / 4);
    EXPECT_FLOAT_EQ(Phase(1, -1), -pi / 4);
    float re = 0, im = 0;
    MagPha2ReIM(2, pi / 2, re, im);
    EXPECT_NEAR(re, 0, 1e-6);
    EXPECT_FLOAT_EQ(im, 2);
}

TEST(QuenMath, ReorderingIsItsOwnInverse) {
    std::array<float, 2048> re, im;
    for (int i = 0; i < 2048; ++i) {
        re[i] = float(i);
        im[i] = float(-i);
    }
    gfft_umsortieren(2048, re.data(), im.data());
    EXPECT_EQ(re[1023], 0.0f);  // bin 0
    EXPECT_EQ(re[1024], 2047.0f);
    EXPECT_EQ(im[0], -1023.0f);
    gfft_umsortieren(2048, re.data(), im.data());
    for (int i = 0; i < 2048; ++i) ASSERT_EQ(re[i], float(i));
}

// The lane-wise minimum gives the value std::min_element points to, NaN cells included.
TEST(QuenMath, MinimumValueAsMinElement) {
    const float nan = std::nanf("");
    struct Case {
        int n;
        std::vector<std::pair<int, float>> set;
    };
    const Case cases[] = {{1, {}},
                          {7, {{3, -2}}},
                          {1536, {{900, -5}, {17, nan}}},
                          {100, {{0, nan}}},
                          {40, {{39, -9}}},
                          {33, {{5, nan}, {6, -1}}},
                          {64, {{10, -0.0f}, {20, 0.0f}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        std::vector<float> v(static_cast<size_t>(c.n));
        for (int i = 0; i < c.n; ++i) v[static_cast<size_t>(i)] = float((i * 37) % 101) + 1.0f;
        for (auto [i, x] : c.set) v[static_cast<size_t>(i)] = x;
        const float want = *std::min_element(v.begin(), v.end());
        const float got = minvalue_row(v.data(), c.n);
        if (std::isnan(want))
            EXPECT_TRUE(std::isnan(got));
        else
            EXPECT_EQ(got, want);
    }
}

TEST(QuenLayers, CalibrationCurve) {
    auto q = std::make_unique<c_quen>();
    q->set_calibration(2, -100, 50);
    EXPECT_FLOAT_EQ(q->gaku, 100);
    EXPECT_FLOAT_EQ(q->cquad, 0.01f);
    EXPECT_FLOAT_EQ(q->gopt, 100);
    EXPECT_NEAR(q->threshaku, 70.71f, 0.01f);
    EXPECT_EQ(q->bubsize(150), 200);
    EXPECT_EQ(q->bubsize(50), 25);
    EXPECT_EQ(q->bubsize(100), 100);   // the branches meet
    q->set_calibration(2, -100, 150);  // threshold on the linear branch
    EXPECT_FLOAT_EQ(q->threshaku, 125);
    q->set_calibration(1, 0, 20);
    EXPECT_EQ(q->bubsize(20.5f), 20);  // halves to the even neighbour
    EXPECT_EQ(q->bubsize(21.5f), 22);
    EXPECT_FLOAT_EQ(q->threshaku, 20);
}

TEST(QuenLayers, HandOverStates) {
    tatomicquenparam h;
    std::array<float, 512> a, b, got;
    a.fill(1);
    b.fill(2);
    got.fill(0);
    EXPECT_EQ(h.getit(got.data()), 0);  // nothing waits: no copy, bounded wait
    EXPECT_EQ(got[0], 0);
    EXPECT_EQ(h.setit(a.data()), -2);
    EXPECT_EQ(h.setit(b.data()), -2);  // replaces the waiting one
    EXPECT_EQ(h.getit(got.data()), 2);
    EXPECT_EQ(got[511], 2);
    got.fill(0);
    EXPECT_EQ(h.getit(got.data()), 2);  // taken at most once
    EXPECT_EQ(got[0], 0);
}

TEST(QuenLayers, HandOverIsNeverTorn) {
    // The writer keeps replacing the vector until the reader has taken enough of them; every
    // vector taken is whole and newer than the one before (a vector is taken at most once).
    constexpr int kWanted = 500;
    tatomicquenparam h;
    std::atomic<bool> done{false};
    std::atomic<int> taken{0};
    std::thread writer([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::array<float, 512> v;
        for (int k = 1; taken < kWanted && std::chrono::steady_clock::now() < until; ++k) {
            v.fill(float(k));
            h.setit(v.data());
        }
        done = true;
    });
    std::array<float, 512> got;
    int torn = 0, stale = 0;
    float last = 0;
    while (!done) {
        if (h.freadflag() != Tatomicstate::ready) continue;
        if (h.getit(got.data()) != Tatomicstate::taken) continue;
        ++taken;
        if (got[0] <= last) ++stale;
        last = got[0];
        for (float x : got)
            if (x != got[0]) {
                ++torn;
                break;
            }
    }
    writer.join();
    EXPECT_GE(taken.load(), kWanted);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(stale, 0);
}

// A frame's output matrix depends on the frame alone, not on what the matrix held before
// (probe frames leave the rows they write whole uncleared): one instance starts every frame
// from a matrix full of NaN, the other from its last frame.
TEST(QuenLayers, OutputMatrixDoesNotDependOnItsFormerContent) {
    namespace P = ut_quen::ENoutpara;
    std::array<float, ut_quen::algolen> algo{};
    ut_quen::set_standard_algovalues(algo.data(), 2.0);
    auto a = std::make_unique<c_quen>(), b = std::make_unique<c_quen>();
    for (c_quen* q : {a.get(), b.get()}) {
        ASSERT_EQ(q->setup(0), 0);
        q->atomicpara.setit(algo.data());
    }
    rawgen::Scene probe;
    probe.seed = 3;
    for (int k = 0; k < 6; ++k)
        probe.bubbles.push_back({10.0 + 25.0 * k, 80.0 + 30.0 * k, 1500, 1.0});
    rawgen::Scene flow;
    flow.probes[0] = {rawframe::kTypeFlow, 150};
    const rawgen::Scene* order[] = {&probe, &probe, &flow, &probe, &flow, &flow, &probe};
    auto timing = [](int32_t cell) { return cell == P::dura || (cell >= 1000 && cell <= 1012); };
    for (uint32_t i = 0; i < std::size(order); ++i) {
        SCOPED_TRACE(i);
        const auto f = rawgen::frame(*order[i], rawgen::Layout::firmware7(), i);
        const auto* I = reinterpret_cast<const uint16_t*>(f.data() + rawframe::kIBlock);
        const auto* Q = reinterpret_cast<const uint16_t*>(f.data() + rawframe::kQBlock);
        for (auto& r : b->outarr) std::fill(std::begin(r), std::end(r), std::nanf(""));
        ASSERT_EQ(a->calc(true, f.data(), I, Q), 0);
        ASSERT_EQ(b->calc(true, f.data(), I, Q), 0);
        EXPECT_EQ(a->erg()[P::typ], order[i] == &probe ? 1.0f : 2.0f);
        for (int32_t r = 0; r < ut_quen::outrows; ++r)
            for (int32_t c = 0; c < c_quen::nfft; ++c) {
                if (r == 0 && timing(c)) continue;
                ASSERT_EQ(std::bit_cast<uint32_t>(a->outarr[r][c]),
                          std::bit_cast<uint32_t>(b->outarr[r][c]))
                    << "row " << r << " cell " << c;
            }
    }
}

// The three smoothers sum in single precision: each smoothed cell lies within
// (taps + 1) * 2^-24 times the sum of its terms' magnitudes of the double sum of its row.
TEST(QuenLayers, SmoothedRowsAreTheDoubleSumsWithinSinglePrecision) {
    namespace R = ut_quen::ENoutarr;
    std::array<float, ut_quen::algolen> algo{};
    ut_quen::set_standard_algovalues(algo.data(), 2.0);
    auto q = std::make_unique<c_quen>();
    ASSERT_EQ(q->setup(0), 0);
    q->atomicpara.setit(algo.data());
    rawgen::Scene s;
    s.seed = 5;
    for (int k = 0; k < 6; ++k) s.bubbles.push_back({10.0 + 25.0 * k, 80.0 + 30.0 * k, 1500, 1.0});
    struct Smoother {
        int32_t in, out;
        std::vector<float> kernel;
    };
    const float tsago = algo[ut_quen::ENalgo::tsago], tavg = algo[ut_quen::ENalgo::tavg];
    const float favg = algo[ut_quen::ENalgo::favg];
    const Smoother smoothers[] = {
        {R::fMin, R::fMing, std::vector<float>(size_t(favg), 1.0f / favg)},
        {R::Mcor, R::Msago, c_savgol::kernel(int32_t(tsago))},
        {R::Msago, R::Mavg, std::vector<float>(size_t(tavg), 1.0f / tavg)}};
    constexpr int32_t n = c_quen::nfft;
    for (uint32_t f = 0; f < 3; ++f) {
        const auto frame = rawgen::frame(s, rawgen::Layout::firmware7(), f);
        ASSERT_EQ(q->calc(true, frame.data(),
                          reinterpret_cast<const uint16_t*>(frame.data() + rawframe::kIBlock),
                          reinterpret_cast<const uint16_t*>(frame.data() + rawframe::kQBlock)),
                  0);
        for (const Smoother& sm : smoothers) {
            SCOPED_TRACE(::testing::Message() << "frame " << f << " row " << sm.out);
            const float* x = q->row(sm.in);
            const float* y = q->row(sm.out);
            const int32_t L = int32_t(sm.kernel.size()), h = L / 2;
            for (int32_t i = 0; i < n; ++i) {
                double sum = 0, size = 0;
                for (int32_t j = std::max(0, i + h - (L - 1)); j <= std::min(n - 1, i + h); ++j) {
                    const double term = double(x[j]) * sm.kernel[size_t(i + h - j)];
                    sum += term;
                    size += std::fabs(term);
                }
                ASSERT_LE(std::fabs(y[i] - sum), (L + 1) * 0x1p-24 * size) << i;
            }
        }
    }
}
