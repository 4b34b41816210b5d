/*
 * Checks the numeric helpers against results reached by a second route: two-pass sums, normal
 * equations, a direct Fourier sum and small cases worked by hand. Random input comes from fixed
 * seeds. Many tests reuse one object for several cases, so they also depend on its reset or new
 * set-up clearing the earlier state. The timer test runs in real time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "mv_int2bit.h"
#include "mv_mathe.h"
#include "mv_otimer.h"
#include "mv_savgol.h"
#include "sys.h"

namespace {

TEST(RunningStatistics, AgainstDirectSums) {
    o_stat s{};
    EXPECT_EQ(s.Count(), 0);  // never reset: zeros
    s.ResetValues();
    // The start values are reversed, the minimum high and the maximum low, so that the first value
    // replaces both.
    EXPECT_DOUBLE_EQ(s.MinValue(), 4294967295.0);
    EXPECT_DOUBLE_EQ(s.MaxValue(), -4294967295.0);
    EXPECT_TRUE(std::isnan(s.MeanValue()));
    s.NextValue(7);
    EXPECT_DOUBLE_EQ(s.MeanValue(), 7);
    // The deviation divides by n - 1, so a single value has none.
    EXPECT_TRUE(std::isnan(s.StandardDeviation()));
    EXPECT_DOUBLE_EQ(s.MinValue(), 7);
    EXPECT_DOUBLE_EQ(s.MaxValue(), 7);

    s.ResetValues();
    for (double x : {1.0, 2.0, 3.0}) s.NextValue(x);
    // The mean is 2 and the squared deviations add up to 2; divided by 3 - 1 this gives 1.
    EXPECT_DOUBLE_EQ(s.StandardDeviation(), 1.0);

    // A random sample against a two-pass mean and deviation.
    std::mt19937 rng(7);
    std::normal_distribution<double> nd(12.5, 3.0);
    std::vector<double> v(1000);
    s.ResetValues();
    // The assignment inside the call stores the value and feeds the same one to the statistics.
    for (auto& x : v) s.NextValue(x = nd(rng));
    double mean = 0;
    for (double x : v) mean += x;
    mean /= double(v.size());
    double ss = 0;
    for (double x : v) ss += (x - mean) * (x - mean);
    EXPECT_NEAR(s.MeanValue(), mean, 1e-12);
    EXPECT_NEAR(s.StandardDeviation(), std::sqrt(ss / double(v.size() - 1)), 1e-9);
    EXPECT_DOUBLE_EQ(s.lastvalue, v.back());

    // Values all beyond 2^32 - 1 keep the start minimum.
    s.ResetValues();
    s.NextValue(5e9);
    EXPECT_DOUBLE_EQ(s.MaxValue(), 5e9);
    EXPECT_DOUBLE_EQ(s.MinValue(), 4294967295.0);
}

TEST(Regressions, LinesAgainstClosedForms) {
    TLinreg2 r;
    r.NextValue(2, 1);  // y first, then x
    r.NextValue(4, 2);
    double A, B, C;
    ASSERT_TRUE(r.linregabs.GetCoef(A, B, C));
    // The points (1, 2) and (2, 4) lie on y = 2x. A is the slope, B the intercept and C the slope
    // of the line through the origin, (2 + 8) / (1 + 4) = 2.
    EXPECT_DOUBLE_EQ(A, 2);
    EXPECT_NEAR(B, 0, 1e-12);
    EXPECT_DOUBLE_EQ(C, 2);
    ASSERT_TRUE(r.linregrel.GetCoef(A, B, C));
    EXPECT_NEAR(A, 2, 1e-12);
    EXPECT_NEAR(B, 0, 1e-12);

    r.ResetValues();
    r.NextValue(1, 3);
    r.NextValue(5, 3);
    EXPECT_FALSE(r.linregabs.GetCoef(A, B, C));  // equal x
    EXPECT_EQ(A, 0);
    // The line through the origin needs no spread in x: (3 * 1 + 3 * 5) / (9 + 9) = 1.
    EXPECT_NEAR(C, 1.0, 1e-12);  // through the origin still set

    // Noisy points against the normal equations solved here.
    const double xs[] = {1, 2, 4, 5, 7, 9};
    const double ys[] = {3.1, 4.8, 9.2, 11.1, 14.7, 19.5};
    TLinearRegression lr;
    TLinearregressionrel rr;
    double sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
    for (int i = 0; i < 6; ++i) {
        lr.NextValue(ys[i], xs[i]);
        rr.NextValue(ys[i], xs[i]);
        sx += xs[i], sy += ys[i], sxx += xs[i] * xs[i], sxy += xs[i] * ys[i], syy += ys[i] * ys[i];
    }
    // The weight is 1/y^2, so a point with y = 0 cannot take part and must not be counted.
    rr.NextValue(0, 100);  // ignored
    EXPECT_EQ(rr.FCount, 6);
    ASSERT_TRUE(lr.GetCoef(A, B, C));
    const double slope = (6 * sxy - sx * sy) / (6 * sxx - sx * sx);
    EXPECT_NEAR(A, slope, 1e-12);
    EXPECT_NEAR(B, (sy - slope * sx) / 6, 1e-12);
    EXPECT_NEAR(C, sxy / sxx, 1e-12);
    // This is the correlation coefficient itself, not its square.
    const double r2 = (6 * sxy - sx * sy) / std::sqrt((6 * sxx - sx * sx) * (6 * syy - sy * sy));
    EXPECT_NEAR(lr.CorrelationCoefficient(), r2, 1e-12);

    // Relative fit: minimise sum ((y - a x - b) / y)^2 with weights 1/y^2.
    double w = 0, wx = 0, wxx = 0, wy = 0, wxy = 0;
    for (int i = 0; i < 6; ++i) {
        const double q = 1 / (ys[i] * ys[i]);
        w += q, wx += q * xs[i], wxx += q * xs[i] * xs[i], wy += q * ys[i],
            wxy += q * xs[i] * ys[i];
    }
    // Determinant of the weighted 2x2 normal equations; slope and intercept below follow by
    // Cramer's rule.
    const double det = wxx * w - wx * wx;
    ASSERT_TRUE(rr.GetCoef(A, B, C));
    EXPECT_NEAR(A, (wxy * w - wx * wy) / det, 1e-10);
    EXPECT_NEAR(B, (wxx * wy - wx * wxy) / det, 1e-10);
    EXPECT_NEAR(C, wxy / wxx, 1e-12);
}

TEST(CurveHelpers, PowersBandsAndSearches) {
    o_math m;
    // Rounds up to a power of two: 100 gives 128 and 128 stays. 20000 gives 16384, not 32768, and
    // zero or negative numbers come back unchanged.
    const std::pair<int, int> pot[] = {{100, 128}, {128, 128}, {20000, 16384}, {32768, 32768},
                                       {0, 0},     {-5, -5},   {3, 4}};
    for (auto [n, want] : pot) EXPECT_EQ(m.next2pot(n), want) << n;
    // zero picks the nearer power: 100 is 28 away from 128 and 36 from 64. 96 is 32 away from both
    // and goes down. nega always takes the lower power here and posi the upper one.
    EXPECT_EQ(m.near2pot(100, mvvar::Tstate::zero), 128);
    EXPECT_EQ(m.near2pot(90, mvvar::Tstate::zero), 64);
    EXPECT_EQ(m.near2pot(96, mvvar::Tstate::zero), 64);
    EXPECT_EQ(m.near2pot(100, mvvar::Tstate::nega), 64);
    EXPECT_EQ(m.near2pot(90, mvvar::Tstate::posi), 128);

    // The last argument picks the kind: 1 passes the band from 100 to 200, -1 blocks it and 0
    // gives one half.
    EXPECT_NEAR(m.tanh_filter(150, 100, 200, 10, 1), 1, 1e-4);
    EXPECT_NEAR(m.tanh_filter(50, 100, 200, 10, 1), 0, 1e-4);
    EXPECT_NEAR(m.tanh_filter(250, 100, 200, 10, 1), 0, 1e-4);
    EXPECT_NEAR(m.tanh_filter(150, 100, 200, 10, -1), 0, 1e-4);
    EXPECT_NEAR(m.tanh_filter(50, 100, 200, 10, -1), 1, 1e-4);
    EXPECT_FLOAT_EQ(m.tanh_filter(50, 100, 200, 10, 0), 0.5f);

    const float v[] = {3, 9, 1, 9, -2};
    float lo, hi;
    m.pget_minmax(v, 0, 4, lo, hi);
    EXPECT_EQ(lo, -2);
    EXPECT_EQ(hi, 9);
    m.pget_minmax(v, 3, 2, lo, hi);
    // An empty range leaves the start values, with lo above hi. Single precision cannot hold
    // 4294967295 and rounds it to 4294967296.
    EXPECT_EQ(lo, 4294967296.0f);
    EXPECT_EQ(hi, -4294967296.0f);
    // Of the two equal maxima at 1 and 3 the first one wins; an empty range returns its start
    // index.
    EXPECT_EQ(m.pget_imax(0, 4, v), 1);
    EXPECT_EQ(m.pget_imax(2, 1, v), 2);

    const float axis[] = {10, 20, 30, 40, 50};
    // 26 lies 1.6 steps behind 10 and is rounded to index 2. Values off the axis are held at its
    // ends.
    EXPECT_EQ(m.xtoi(26, 0, 4, axis), 2);
    EXPECT_EQ(m.xtoi(-100, 0, 4, axis), 0);
    EXPECT_EQ(m.xtoi(900, 0, 4, axis), 4);
    EXPECT_EQ(m.xtoi(26, 3, 3, axis), 0);
    const float flat[] = {5, 5, 5};
    // On a flat axis no position can be worked out, so the first index comes back.
    EXPECT_EQ(m.xtoi(9, 1, 2, flat), 1);
    const float rising[] = {0, 1, 4, 9, 16, 25};
    EXPECT_EQ(m.xtoi2(5, 0, 5, rising), 2);
    EXPECT_EQ(m.xtoi2(9, 0, 5, rising), 3);
    EXPECT_EQ(m.xtoi2(-1, 0, 5, rising), 0);
    EXPECT_EQ(m.xtoi2(30, 0, 5, rising), 5);
    EXPECT_EQ(m.xtoi2(5, -1, 5, rising), 1);

    float in[] = {1, 2, 3}, out[3];
    m.glaetten(3, 1, in, out);
    // At the edges the window shrinks to the values present: (1 + 2) / 2 = 1.5 and (2 + 3) / 2 =
    // 2.5.
    EXPECT_FLOAT_EQ(out[0], 1.5f);
    EXPECT_FLOAT_EQ(out[1], 2.0f);
    EXPECT_FLOAT_EQ(out[2], 2.5f);
    m.glaetten(3, 1, in, in);  // in place
    // Smoothing in place must still use the old neighbours; with values already overwritten this
    // would be about 2.58.
    EXPECT_FLOAT_EQ(in[2], 2.5f);
    EXPECT_EQ(m.Sign(-0.0), 0);
    EXPECT_EQ(m.Sign(-3), -1);
    EXPECT_DOUBLE_EQ(m.grad(M_PI), 180);
    EXPECT_DOUBLE_EQ(m.bogenmass(90), M_PI / 2);
}

TEST(CurveHelpers, HistogramMeans) {
    o_math m;
    const float px1[] = {5}, py1[] = {3};
    float lo, hi;
    EXPECT_FLOAT_EQ(m.mean_symquantil(1, 80, 1, px1, py1, lo, hi), 5);
    EXPECT_FLOAT_EQ(m.mean_rekursiv(1, 20, 1, 0, px1, py1), 5);
    EXPECT_DOUBLE_EQ(m.hist_varianz(5, 1, 0, 0, px1, py1), 0);

    // Each class value weighs round(count) + 1.
    const float px2[] = {1, 3}, py2[] = {1, 3};
    // The weights are 2 and 4, so the mean is (1 * 2 + 3 * 4) / 6.
    EXPECT_NEAR(m.mean_rekursiv(2, 500, 100, 0, px2, py2), 14.0f / 6, 1e-6);
    // The variance takes the plain counts 1 and 3 as weights, without the extra 1: 3 / 4 = 0.75.
    EXPECT_DOUBLE_EQ(m.hist_varianz(2.5, 2, 0, 1, px2, py2), (1 * 2.25 + 3 * 0.25) / 4);
    const float none[] = {0, 0};
    // -1 marks a histogram without counts, as no variance can be negative.
    EXPECT_DOUBLE_EQ(m.hist_varianz(1, 2, 0, 1, px2, none), -1);
    EXPECT_FLOAT_EQ(m.mean_rekursiv(2, 10, 1, 0, px2, none), 0);  // no counts: no endless loop
    m.mean_symquantil(2, 50, 1, px2, none, lo, hi);
    // Without counts the window stays open over the whole axis.
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 3);

    // A symmetric peak with a far outlier class: the central mean sits on the peak.
    std::vector<float> px(41), py(41);
    for (int i = 0; i < 41; ++i) {
        px[i] = float(i);
        py[i] = float(std::round(100 * std::exp(-0.5 * std::pow((i - 20) / 3.0, 2))));
    }
    py[40] = 30;
    const float mq = m.mean_symquantil(41, 60, 0.5, px.data(), py.data(), lo, hi);
    EXPECT_NEAR(mq, 20, 1);  // the window centres on the class above the mean
    EXPECT_LT(lo, 20);
    EXPECT_GT(hi, 20);
    EXPECT_LT(hi, 40);
    // The window holds at least 60 % of the counts, and the settled mean is the weighted
    // mean (weights count + 1) of the classes inside the final window.
    double inside = 0, total = 0, wsum = 0, wx = 0;
    for (int i = 0; i < 41; ++i) {
        total += py[i];
        if (px[i] < lo || px[i] > hi) continue;
        inside += py[i];
        // An empty class is left out altogether; count + 1 would otherwise give it the weight 1.
        if (py[i] > 0) wsum += py[i] + 1, wx += (py[i] + 1) * px[i];
    }
    EXPECT_GE(inside, std::trunc(total * 0.6) + 1);
    EXPECT_NEAR(mq, wx / wsum, 0.005 * mq);
    EXPECT_NEAR(m.mean_rekursiv(41, 30, 0.5, 0, px.data(), py.data()), 20, 0.5);
    // With -1 in place of 0 as the fourth argument the mean settles below the peak.
    EXPECT_LT(m.mean_rekursiv(41, 10, 0.5, -1, px.data(), py.data()), 20);
}

TEST(MovingWindow, KeepsTheLastValues) {
    o_mw w;
    w.clear(3);
    for (double x : {1.0, 2.0, 3.0, 4.0}) w.add(x);
    EXPECT_EQ(w.aktanz, 3);
    // The newest value stands at index 1 and the oldest at 3: after 1 to 4 the window holds 4, 3,
    // 2, with mean 3 and deviation 1.
    EXPECT_DOUBLE_EQ(w.mwa[1], 4);
    EXPECT_DOUBLE_EQ(w.mwa[3], 2);
    EXPECT_DOUBLE_EQ(w.get(3), 3);
    EXPECT_DOUBLE_EQ(w.stdev, 1);
    w.clear(100000);
    EXPECT_EQ(w.maxanz, 16383);
}

TEST(SmallFft, AgainstDirectTransform) {
    o_fft f;
    const int n = 64;
    std::vector<mvvar::complex_single> in(n), out(n), back(n);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-1, 1);
    for (auto& c : in) c = {u(rng), u(rng)};
    // Direction 1 uses the negative exponent, as the direct sum below does.
    ASSERT_TRUE(f.execute(1, n, in.data(), out.data()));
    for (int k = 0; k < n; ++k) {
        std::complex<double> s = 0;
        for (int j = 0; j < n; ++j)
            s += std::complex<double>(in[j].re, in[j].im) * std::polar(1.0, -2 * M_PI * j * k / n);
        EXPECT_NEAR(out[k].re, s.real(), 1e-4);
        EXPECT_NEAR(out[k].im, s.imag(), 1e-4);
    }
    ASSERT_TRUE(f.execute(-1, n, out.data(), back.data()));  // unscaled both ways
    // Neither direction divides by n, so there and back gives 64 times the input.
    for (int j = 0; j < n; ++j) EXPECT_NEAR(back[j].re, n * in[j].re, 1e-3);

    std::vector<float> re(8, 0), im(8, 0), ore(8), oim(8);
    re[1] = 1;
    ASSERT_TRUE(f.execute_single(1, 8, re.data(), im.data(), ore.data(), oim.data()));
    // An impulse at index 1 turns into exp(-2 pi i k / 8); at k = 2 that is 0 - 1i.
    EXPECT_NEAR(ore[2], std::cos(-2 * M_PI * 2 / 8), 1e-6);
    EXPECT_NEAR(oim[2], std::sin(-2 * M_PI * 2 / 8), 1e-6);
    // Refused are a length that is no power of two, one that is too large and an unknown
    // direction.
    EXPECT_FALSE(f.execute(1, 48, in.data(), out.data()));
    EXPECT_FALSE(f.execute(1, 32768, in.data(), out.data()));
    EXPECT_FALSE(f.execute(2, 8, in.data(), out.data()));
}

// Centre smoothing weights of a quadratic least-squares fit over -m..m, from the normal
// equations solved here.
std::vector<double> savgolReference(int m) {
    // s[p] is the sum of i^p. The odd sums cancel by symmetry, and s[0] is 2m + 1 because pow(0,
    // 0) is 1.
    double s[5] = {};
    for (int i = -m; i <= m; ++i)
        for (int p = 0; p < 5; ++p) s[p] += std::pow(double(i), p);
    // Normal matrix [[s0, s1, s2], [s1, s2, s3], [s2, s3, s4]]; first row of its inverse.
    const double a = s[0], b = s[1], c = s[2], d = s[2], e = s[3], f = s[3], g = s[4];
    const double M[3][3] = {{a, b, c}, {b, d, e}, {c, f, g}};
    const double det = M[0][0] * (M[1][1] * M[2][2] - M[1][2] * M[2][1]) -
                       M[0][1] * (M[1][0] * M[2][2] - M[1][2] * M[2][0]) +
                       M[0][2] * (M[1][0] * M[2][1] - M[1][1] * M[2][0]);
    const double inv0[3] = {(M[1][1] * M[2][2] - M[1][2] * M[2][1]) / det,
                            -(M[0][1] * M[2][2] - M[0][2] * M[2][1]) / det,
                            (M[0][1] * M[1][2] - M[0][2] * M[1][1]) / det};
    std::vector<double> w;
    // The smoothed value is the fitted parabola at 0, its constant term. For m = 2 the sums 5, 10
    // and 34 give det = 700, and the weights are 340/700 - i * i * 100/700: 0.4857, 0.3429 and
    // -0.0857.
    for (int i = -m; i <= m; ++i) w.push_back(inv0[0] + inv0[1] * i + inv0[2] * i * i);
    return w;
}

TEST(SavitzkyGolay, KernelsMatchTheNormalEquations) {
    for (int m : {2, 3, 6, 12, 25, 50}) {
        SCOPED_TRACE(m);
        const auto k = c_savgol::kernel(m);
        const auto ref = savgolReference(m);
        ASSERT_EQ(k.size(), ref.size());
        for (size_t i = 0; i < k.size(); ++i)
            EXPECT_NEAR(k[i], ref[i], 5e-5 * std::fabs(ref[i]) + 1e-7) << i;
    }
    c_savgol g;
    g.Init(6);
    ASSERT_EQ(g.filter.size(), 13u);
    // For m = 6 the parabola of weights passes through zero at i = -5 and 5, which are indices 1
    // and 11.
    EXPECT_EQ(g.filter[1], 0.0f);
    EXPECT_EQ(g.filter[11], 0.0f);
    EXPECT_FLOAT_EQ(g.filter[6], 0.17483f);
    g.Init(2);
    const float want2[] = {-0.085714f, 0.34286f, 0.48571f, 0.34286f, -0.085714f};
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(g.filter[i], want2[i]);
    for (int m : {0, -3, 1}) {
        g.Init(m);
        // A half-width below 2 gives the single weight 1, which leaves a signal as it is.
        EXPECT_EQ(g.filter, std::vector<float>{1.0f});
        EXPECT_EQ(g.fl, 3);
    }
    g.Init(80);
    // Half-widths above 50 are cut to 50, which makes 2 * 50 + 1 weights.
    EXPECT_EQ(g.filter.size(), 101u);
    EXPECT_EQ(g.fanz, 50);
}

TEST(SavitzkyGolay, FilteringThroughTheConvolution) {
    c_savgol g;
    std::vector<float> x = {1, 2, 3, 4, 5}, y(5);
    g.calc(x.data(), 5, y.data());  // not set up: a copy
    EXPECT_EQ(y, x);
    ASSERT_TRUE(g.Init_mean(4));
    g.calc(x.data(), 5, y.data());
    // Four points reach from i - 1 to i + 2, and those outside the signal count as zero: (0 + 1 +
    // 2 + 3) / 4 = 1.5 at the start and (4 + 5) / 4 = 2.25 at the end.
    const float mean4[] = {1.5f, 2.5f, 3.5f, 3.0f, 2.25f};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(y[i], mean4[i], 1e-6) << i;
    EXPECT_EQ(g.conv.fanz1, 5);
    EXPECT_EQ(g.conv.fanz2, 4);

    g.Init(2);
    std::vector<float> c(9, 10.0f), o(9);
    g.calc(c.data(), 9, o.data());
    // The rounded weights add up to 1.000002, not to 1, which shows in a constant signal.
    EXPECT_NEAR(o[4], 10.00002f, 2e-5);
    // At the edge two weights fall outside: 10 * (0.48571 + 0.34286 - 0.085714) = 7.42856.
    EXPECT_NEAR(o[0], 7.42856f, 2e-5);
    EXPECT_NEAR(o[8], 7.42856f, 2e-5);
    EXPECT_NEAR(o[1], 10.85716f, 2e-5);
    EXPECT_NEAR(o[7], 10.85716f, 2e-5);
    const uint8_t* buf = g.conv.buffer.data();
    g.calc(c.data(), 9, o.data());  // same lengths: buffers kept
    EXPECT_EQ(g.conv.buffer.data(), buf);

    EXPECT_TRUE(g.Init_mean(0));
    // A mean over 0 points is accepted with an empty filter, while a negative number is refused
    // and clears the set-up.
    EXPECT_TRUE(g.filter.empty());
    EXPECT_FALSE(g.Init_mean(-2));
    EXPECT_FALSE(g.fis_init);
    EXPECT_EQ(g.fl, 0);
}

TEST(Timer, PeriodsAndMeasuringPoints) {
    o_timer t;
    t.init(0);
    EXPECT_TRUE(t.over_cont());  // period 0 is always over
    t.init(30);
    EXPECT_FALSE(t.over());
    sys::sleepMs(35);
    // over_cont only asks and leaves the period running, so the times read below still count from
    // init.
    EXPECT_TRUE(t.over_cont());
    EXPECT_GE(t.laufz(), 35);
    // lz counts in microseconds and laufz in milliseconds; lz_sec gives whole seconds, here 0.
    EXPECT_GE(t.lz(), 35000.0);
    EXPECT_EQ(t.lz_sec(), 0);
    EXPECT_TRUE(t.over());  // restarts the period and the running time
    EXPECT_FALSE(t.over_cont());
    EXPECT_LT(t.laufz(), 35);
    t.set_mp(0);
    t.Pause(2000, false);
    t.set_mp(3);
    t.calc_deltas();
    EXPECT_GE(t.dmp[3], 1);
    EXPECT_EQ(t.dmp[0], 0);
}

TEST(Bits, GetAndSet) {
    EXPECT_TRUE(o_int2bit::getbit(5, 2));
    EXPECT_FALSE(o_int2bit::getbit(5, 1));
    // 5 is binary 101, so clearing bit 0 leaves 4.
    EXPECT_EQ(o_int2bit::SetBit(5, 0, false), 4u);
    // Bit number 32 wraps round to bit 0.
    EXPECT_TRUE(o_int2bit::getbit(1, 32));
    EXPECT_EQ(o_int2bit::SetBit(0, 31, true), 0x80000000u);
}

}  // namespace
