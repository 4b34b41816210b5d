// Calibration sets of a bubble probe and the re-mapping of 1-um histograms.

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "u_calib.h"

namespace {

r_calib set(double a, double b, int32_t typ = 1) {
    r_calib c;
    c.a = a;
    c.b = b;
    c.typ = typ;
    return c;
}

}  // namespace

TEST(Calib, SetFollowsFromAAndB) {
    r_calib c = set(1.234567, -85);
    ASSERT_EQ(calibs_calc(c, 20), 0);
    EXPECT_DOUBLE_EQ(c.a, 1.23457);
    EXPECT_EQ(c.gopt, 85);
    EXPECT_NEAR(c.c, 1.23457 * 1.23457 / 340, 1e-12);
    EXPECT_NEAR(c.c, 0.0044828, 1e-7);
    EXPECT_NEAR(c.ra, 0.81000, 1e-5);
    EXPECT_NEAR(c.rb, 68.850, 1e-3);
    EXPECT_NEAR(c.gaku, 137.70, 1e-2);
    EXPECT_NEAR(c.taku, std::sqrt(20 / c.c), 1e-9);
    // The two pieces meet at the join point with the same slope, and the reverse functions
    // are their inverses.
    EXPECT_NEAR(c.c * c.gaku * c.gaku, c.a * c.gaku + c.b, 1e-9);
    EXPECT_NEAR(2 * c.c * c.gaku, c.a, 1e-9);
    EXPECT_NEAR(calib_size2aku(c, 40), std::sqrt(40 / c.c), 1e-9);
    EXPECT_NEAR(calib_size2aku(c, 300), (300 - c.b) / c.a, 1e-9);
    // A threshold on the join point uses the line.
    ASSERT_EQ(calibs_calc(c, 85), 0);
    EXPECT_NEAR(c.taku, (85 - c.b) / c.a, 1e-12);
}

TEST(Calib, FiveDecimalsRoundHalfToEven) {
    for (auto [in, out] :
         {std::pair{1.234567, 1.23457}, {2.000005, 2.0}, {2.000015, 2.00002}, {0.5, 0.5}}) {
        r_calib c = set(in, -85);
        ASSERT_EQ(calibs_calc(c, 20), 0);
        EXPECT_DOUBLE_EQ(c.a, out) << in;
    }
}

TEST(Calib, OtherProbeKindsGetTheDefaultSet) {
    r_calib c = set(3, -10, 2);
    ASSERT_EQ(calibs_calc(c, 20), 0);
    EXPECT_EQ(c.a, 1);
    EXPECT_EQ(c.b, -85);
    EXPECT_EQ(c.gopt, 85);
    EXPECT_DOUBLE_EQ(c.c, 1.0 / 340);
    EXPECT_NEAR(c.rc, 18.439, 1e-3);
    EXPECT_EQ(c.gaku, 170);
    // 85 um is the acoustic value 170 on both pieces.
    EXPECT_NEAR(calib_size2aku(c, 85), 170, 1e-9);
    EXPECT_NEAR(c.ra * 85 + c.rb, 170, 1e-9);
}

TEST(Calib, ValuesThatCannotBeComputedGiveMinusOne) {
    struct Case {
        double a, b, thr;
        int32_t res;
    };
    const Case cases[] = {
        {0, -85, 20, -1},          // a = 0
        {1, 85, 20, -1},           // negative join point
        {1, 0, -5, -1},            // below the join point with c = 0
        {1, 0, 20, 0},             // b = 0: the line, no division by c
        {1e300, -1e-300, 20, -1},  // not finite
    };
    for (const Case& k : cases) {
        r_calib c = set(k.a, k.b);
        EXPECT_EQ(calibs_calc(c, k.thr), k.res) << k.a << " " << k.b << " " << k.thr;
    }
}

TEST(Calib, RemappingMovesCountsAndKeepsTheTotal) {
    r_calib o = set(1, -85), n = set(1, -85);
    ASSERT_EQ(calibs_calc(o, 20), 0);
    std::array<float, hiall_classes> h{};
    h[40] = 5;
    h[300] = 2;
    h[2005] = 9;
    // Equal a and b: nothing changes whatever the other fields say.
    n.c = 99;
    recalc_hiall(h.data(), o, n);
    EXPECT_EQ(h[40], 5);
    // c doubled below the join point: class 40 goes to 80.
    n = o;
    n.b = -84.5;  // not equal to the old set
    n.c = 2 * o.c;
    recalc_hiall(h.data(), o, n);
    EXPECT_EQ(h[40], 0);
    EXPECT_EQ(h[80], 5);
    EXPECT_EQ(h[2005], 9);  // classes from 2000 keep their counts
    // A compressing set maps neighbouring classes onto one: the counts add up.
    std::array<float, hiall_classes> g{};
    for (int i = 100; i < 200; ++i) g[size_t(i)] = 1;
    r_calib half = set(0.5, -85);
    ASSERT_EQ(calibs_calc(half, 20), 0);
    recalc_hiall(g.data(), o, half);
    EXPECT_EQ(std::accumulate(g.begin(), g.begin() + 2000, 0.0f), 100.0f);
    // y = x / 2 - 42.5, rounded half to even: 100, 101 and 102 land on 8, 103 on 9.
    EXPECT_EQ(g[8], 3.0f);
    EXPECT_EQ(g[9], 1.0f);
}

TEST(Calib, OneMicronClassesSumIntoTenMicronClasses) {
    std::array<float, hiall_classes> h{};
    std::array<float, hidraw_classes> d;
    d.fill(7);
    for (int i = 2001; i <= 2010; ++i) h[size_t(i)] = 3;
    hiall2hidraw(h.data(), d.data());
    EXPECT_EQ(std::accumulate(d.begin(), d.end(), 0.0f), 0.0f);
    h[9] = 1;
    h[10] = 2;
    h[2000] = 4;
    hiall2hidraw(h.data(), d.data());
    EXPECT_EQ(d[0], 1);
    EXPECT_EQ(d[1], 2);
    EXPECT_EQ(d[200], 4);
}
