// The Gauss fit of bubble-size histograms: recovery of exact peaks, the log, cancelling,
// singular steps, and the dispersion of a histogram.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "forms.h"
#include "stdctrls.h"
#include "u_gauss.h"
#include "u_gaussfit.h"

namespace {

struct Peak {
    double s, m, a;
};

// n classes of width 1 at sizes 1..n holding the exact sum of the peaks.
std::unique_ptr<gauss_rec> histogram(int n, std::initializer_list<Peak> peaks) {
    auto gr = std::make_unique<gauss_rec>();
    gr->pktanz = n;
    gr->dx = 1;
    for (int i = 1; i <= n; ++i) {
        double y = 0;
        for (const Peak& p : peaks) y += p.a * std::exp(-(i - p.m) * (i - p.m) / (2 * p.s * p.s));
        gr->xa[size_t(i)] = i;
        gr->ya[size_t(i)] = y;
    }
    gr->text = "channel 1";
    return gr;
}

int countLines(const ui::TMemo& memo, const std::string& line) {
    int n = 0;
    for (int i = 0; i < memo.Lines().Count(); ++i) n += memo.Lines()[i] == line;
    return n;
}

class GaussFit : public ::testing::Test {
  protected:
    ui::TMemo memo{nullptr};
};

}  // namespace

TEST_F(GaussFit, ExactPeaksAreRecoveredAndLogged) {
    struct Case {
        std::initializer_list<Peak> truth;
        std::array<double, 9> start;
        int panz;
    };
    const Case cases[] = {
        {{{12, 80, 500}}, {-10, 90, 400}, 3},  // a negative start sigma is taken as its value
        {{{8, 50, 300}, {15, 130, 120}}, {7, 45, 250, 17, 140, 100}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panz);
        auto gr = histogram(200, c.truth);
        gr->panz = gr->pfit = c.panz;
        gr->para = c.start;
        memo.Lines().Clear();
        Gauss_it(false, 1, *gr, &memo);
        size_t k = 0;
        for (const Peak& p : c.truth) {
            EXPECT_NEAR(gr->para[k], p.s, 1e-4 * p.s);
            EXPECT_NEAR(gr->para[k + 1], p.m, 1e-4 * p.m);
            EXPECT_NEAR(gr->para[k + 2], p.a, 1e-4 * p.a);
            k += 3;
        }
        EXPECT_LT(my_chi(1, *gr), 1e-8);
        ASSERT_GE(memo.Lines().Count(), 10 + 4 * c.panz / 3);
        EXPECT_EQ(memo.Lines()[0], "*******  start  *****************************");
        const int r = memo.Lines().IndexOf("results\tchannel 1");
        ASSERT_GE(r, 1);
        // Exact data reach chi-square 0, which never stops by its relative change: the
        // damping grows out of range and the fit ends by its restarts.
        EXPECT_EQ(memo.Lines()[r + 1].rfind("err = ", 0), 0u);
        EXPECT_EQ(memo.Lines()[r + 2].rfind("Iterations:\t", 0), 0u);
        EXPECT_EQ(memo.Lines()[r + 3].rfind("chi-square:\t", 0), 0u);
        EXPECT_EQ(memo.Lines()[r + 4].rfind("delta chi  :\t", 0), 0u);
        EXPECT_EQ(memo.Lines()[r + 5].rfind("alamda     :\t", 0), 0u);
        EXPECT_EQ(memo.Lines()[r + 6].rfind("sig0       :\t", 0), 0u);
        EXPECT_EQ(memo.Lines()[r + 7], "-------------------------------------------------");
        EXPECT_EQ(memo.Lines()[r + 8], "\t   start:\t ende ");
        if (c.panz == 3) {
            EXPECT_EQ(memo.Lines()[r + 9], "[1] sigma:\t   -10.0\t12.0");
            EXPECT_EQ(memo.Lines()[r + 10], "[2] my:\t   90.0\t80.0");
            EXPECT_EQ(memo.Lines()[r + 11], "[3] area:\t   400.0\t500.0");
            EXPECT_EQ(memo.Lines()[r + 12], " ");
        }
    }
}

TEST_F(GaussFit, NoisyHistogramStopsByTheRelativeChange) {
    auto gr = histogram(200, {{12, 80, 500}});
    for (int i = 1; i <= 200; ++i) gr->ya[size_t(i)] += 0.5 * std::sin(i * 7.3);
    gr->panz = gr->pfit = 3;
    gr->para = {10, 90, 400};
    Gauss_it(false, 1, *gr, &memo);
    EXPECT_EQ(countLines(memo, "*******  start  *****************************"), 1);
    const int r = memo.Lines().IndexOf("results\tchannel 1");
    ASSERT_EQ(r, 1);
    EXPECT_EQ(memo.Lines()[r + 1], "err = 0\t");
    EXPECT_NE(memo.Lines()[r + 3].find("E-01"), std::string::npos);  // about 0.125
    EXPECT_EQ(memo.Lines()[r + 6], "sig0       :\t1.0E-02");
    EXPECT_NEAR(gr->chisquare = my_chi(1, *gr), 0.125, 0.01);
    EXPECT_NEAR(gr->para[1], 80, 0.05);
}

TEST_F(GaussFit, VolumeModelIsWeightedWithTheBubbleVolume) {
    auto gr = histogram(200, {{10, 100, 1}});
    for (int i = 1; i <= 200; ++i) gr->ya[size_t(i)] *= M_PI * i * i * i / 6;
    gr->panz = gr->pfit = 3;
    gr->para = {9, 95, 1.2};
    Gauss_it(false, 4, *gr, &memo);
    EXPECT_NEAR(gr->para[0], 10, 1e-3);
    EXPECT_NEAR(gr->para[1], 100, 1e-3);
    EXPECT_NEAR(gr->para[2], 1, 1e-4);
}

TEST_F(GaussFit, DisabledPeakAddsNothingAndKeepsItsParameters) {
    for (double off : {0.0, 4294967295.0}) {
        SCOPED_TRACE(off);
        auto gr = histogram(200, {{12, 80, 500}});
        gr->panz = 6;
        gr->pfit = 3;
        gr->para = {11, 85, 450, off, 150, 1000};
        Gauss_it(false, 1, *gr, &memo);
        EXPECT_NEAR(gr->para[0], 12, 1e-3);
        EXPECT_NEAR(gr->para[1], 80, 1e-3);
        EXPECT_NEAR(gr->para[2], 500, 1e-2);
        EXPECT_EQ(gr->para[3], off);
        EXPECT_EQ(gr->para[4], 150);
        EXPECT_EQ(gr->para[5], 1000);
    }
}

TEST_F(GaussFit, SingularStepRestartsFromTheBestParametersUntilSigmaIsSmall) {
    // The disabled second peak is fitted too: its rows of the curvature are zero.
    auto gr = histogram(200, {{12, 80, 500}});
    gr->panz = gr->pfit = 6;
    gr->para = {11, 85, 450, 0, 150, 1000};
    Gauss_it(false, 1, *gr, &memo);
    EXPECT_GE(countLines(memo, "*******  start  *****************************"), 3);
    EXPECT_EQ(memo.Lines().IndexOf("err = 2\tpause 2 in GAUSSJ - singular matrix") > 0, true);
    EXPECT_EQ(gr->para[3], 0);
    EXPECT_EQ(gr->para[4], 150);
    EXPECT_EQ(gr->para[5], 1000);
    EXPECT_LT(std::fabs(gr->para[1] - 80), 5.0);  // the first peak moved towards its value
}

TEST_F(GaussFit, CancelStopsAfterTheIterationAndKeepsTheParametersReached) {
    auto gr = histogram(200, {{12, 80, 500}});
    gr->panz = gr->pfit = 3;
    gr->para = {8, 95, 300};
    ui::Application::Queue([] { cancel_calc = true; });
    Gauss_it(false, 1, *gr, &memo);
    EXPECT_GE(memo.Lines().IndexOf("calculation canceled \tchannel 1"), 1);
    EXPECT_EQ(memo.Lines().IndexOf("Iterations:\t1"),
              memo.Lines().IndexOf("calculation canceled \tchannel 1") + 2);
    EXPECT_NE(gr->para[1], 95);  // one step was taken
    EXPECT_GT(std::fabs(gr->para[1] - 80), 1e-3);
}

TEST(GaussErrors, TextsOfTheCodes) {
    EXPECT_EQ(get_errtxt(0), "err = 0\t");
    EXPECT_EQ(get_errtxt(1), "err = 1\tpause 1 in GAUSSJ - singular matrix");
    EXPECT_EQ(get_errtxt(5), "err = 5\tpause 2 in routine MRQMIN\rImproper permutation in LISTA");
    EXPECT_EQ(get_errtxt(10),
              "err = 10\t\xDC"
              "berlauf alamda");
    EXPECT_EQ(get_errtxt(3), "err = 3\t");
}

TEST(GaussChi, MeanSquaredDifferenceAboveTheLowerBound) {
    const double yo[] = {0, 1, 5, 3, -1};
    const double yn[] = {0, 2, 5, 1, 9};
    EXPECT_DOUBLE_EQ(Chi_quad(4, yo, yn, 0), (1.0 + 0 + 4) / 3);
    EXPECT_TRUE(std::isinf(Chi_quad(4, yo, yn, 100)));
}

TEST(GaussDispersion, CountsAreRoundedAndOneBubbleGivesMinusOne) {
    auto gr = std::make_unique<gauss_rec>();
    gr->pktanz = 3;
    gr->xa[1] = 10;
    gr->xa[2] = 20;
    gr->xa[3] = 30;
    float esd = 0, sem = 0;
    int32_t n = 0;
    gr->ya[2] = 1.2;  // one bubble
    calc_SDs(20, *gr, esd, sem, n);
    EXPECT_EQ(esd, -1);
    EXPECT_EQ(sem, -1);
    EXPECT_EQ(n, 1);
    gr->ya = {};
    gr->ya[1] = 1.4;  // 1
    gr->ya[2] = 2.5;  // 2 (to even)
    gr->ya[3] = 0.6;  // 1
    calc_SDs(20, *gr, esd, sem, n);
    EXPECT_EQ(n, 4);
    EXPECT_FLOAT_EQ(esd, std::sqrt(200.0f / 3));
    EXPECT_FLOAT_EQ(sem, std::sqrt(200.0f / 3) / 2);
}

namespace {

// A channel of n classes of width 10 at sizes 0, 10, 20, ... from a source of n + 3 values.
std::unique_ptr<dat_rec> channel(std::vector<float> counts, bool block) {
    const int32_t n = int32_t(counts.size());
    std::vector<float> px(size_t(n) + 3), py(size_t(n) + 3, 0.0f);
    for (int32_t i = 0; i < n + 3; ++i) px[size_t(i)] = 10.0f * float(i);
    std::copy(counts.begin(), counts.end(), py.begin());
    const float pgp[10] = {0, 4, 0, 0, 35, 10, 0, 0, 0, 0};  // 4 above a limit of 35 um
    auto d = std::make_unique<dat_rec>();
    set_source(*d, n, py.data(), px.data(), n + 3, 0x1132E6, block ? pgp : nullptr);
    return d;
}

}  // namespace

TEST(GaussChannel, SourceShorterThanTheClassesPlusTenIsZeroFilled) {
    auto d = channel({1, 2, 3}, false);
    ASSERT_EQ(d->xw.size(), 13u);
    EXPECT_EQ(d->datanz, 3);
    EXPECT_EQ(d->col, 0x1132E6u);
    EXPECT_EQ(d->xw[5], 50.0f);
    EXPECT_EQ(d->xw[6], 0.0f);
    EXPECT_EQ(d->xw[12], 0.0f);
    EXPECT_TRUE(d->gausspara.empty());
}

TEST(GaussChannel, FitInputTakesTheClassesOnBothBoundsInclusive) {
    auto d = channel({5, 6, 7, 8, 9}, false);
    d->bereich = {10, 30};
    set_gauss_daten(*d);
    ASSERT_EQ(d->gr.pktanz, 3);
    EXPECT_EQ(d->gr.xa[1], 10);
    EXPECT_EQ(d->gr.xa[3], 30);
    EXPECT_EQ(d->gr.ya[3], 8);
    EXPECT_EQ(d->gr.dx, 10);
    EXPECT_TRUE(check_datarr(*d));
    EXPECT_EQ(d->gryint, 21.0f);
    EXPECT_EQ(counts(5, 10, 30, d->yh.data(), d->xw.data()), 21);
    d->bereich = {11, 19};
    set_gauss_daten(*d);
    EXPECT_EQ(d->gr.pktanz, 0);
    EXPECT_FALSE(check_datarr(*d));
}

TEST(GaussChannel, StatisticsCountWholeUnitsAndTheAreaTheExactCount) {
    auto d = channel({0, 2.6f, 0, 0}, true);
    const stat_rec s = calc_stat(*d, 25, 75, 10);
    // Class 1 twice (2.6 whole units), the 4 above the limit at the limit 35.
    EXPECT_EQ(s.count, 6);
    EXPECT_NEAR(s.flaeche, (2.6 + 4) * 10, 1e-5);
    EXPECT_DOUBLE_EQ(s.mean, (2 * 10.0 + 4 * 35) / 6);
    EXPECT_DOUBLE_EQ(s.maxvalue, 35);
    EXPECT_NEAR(s.maxyvalue, 4, 1e-6);
    EXPECT_NEAR(s.summe, 160, 1e-9);
    EXPECT_EQ(d->yh[5], 4.0f);
}

TEST(GaussChannel, QuantilesCountFromClassOneAgainstTheBlockTotal) {
    struct Case {
        std::vector<float> counts;
        bool block;
        double q25, q50, q75;
    };
    const Case cases[] = {
        // Class 0's 100 bubbles do not count; the total of the block is 0: every level at once.
        {{100, 1, 1, 1, 1}, true, 0, 0, 0},
        // Without a block the total is the sum of the classes (class 0 included).
        {{0, 1, 1, 1, 1}, false, 10, 20, 30},
        // Levels no class reaches take the last class.
        {{4, 1, 1, 0, 0}, false, 20, 40, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counts[0]);
        auto d = channel(c.counts, c.block);
        const stat_rec s = calc_stat(*d, 25, 75, 10);
        EXPECT_EQ(s.q25, c.q25);
        EXPECT_EQ(s.q50, c.q50);
        EXPECT_EQ(s.q75, c.q75);
    }
    // With the block's total of 4 and class 0 left out.
    auto d = channel({50, 1, 1, 1, 1}, true);
    d->gausspara[2] = 4;
    const stat_rec s = calc_stat(*d, 25, 75, 10);
    EXPECT_EQ(s.q25, 10);
    EXPECT_EQ(s.q50, 20);
    EXPECT_EQ(s.q75, 30);
}

TEST(GaussChannel, RangePercentagesUseRoundedSizesAndCounts) {
    auto d = channel({1, 1.4f, 2, 1, 0}, false);
    d->curpos = {10, 20};
    calc_range(*d);
    EXPECT_FLOAT_EQ(d->prunder, 20);
    EXPECT_FLOAT_EQ(d->prin, 60);
    EXPECT_FLOAT_EQ(d->prover, 20);
    auto e = channel({0, 0}, false);
    calc_range(*e);
    EXPECT_EQ(e->prin, 0);
}

namespace {

// A channel of Gauss-shaped counts at sizes 0, 1, 2, ... (class width 1) with its sample sizes.
std::unique_ptr<dat_rec> gauss_channel(int n, std::initializer_list<Peak> peaks) {
    std::vector<float> px(size_t(n) + 10), py(size_t(n) + 10, 0.0f);
    for (int i = 0; i < n + 10; ++i) px[size_t(i)] = float(i);
    for (int i = 0; i < n; ++i)
        for (const Peak& p : peaks)
            py[size_t(i)] += float(p.a * std::exp(-(i - p.m) * (i - p.m) / (2 * p.s * p.s)));
    auto d = std::make_unique<dat_rec>();
    set_source(*d, n, py.data(), px.data(), n + 10, 0xFF0000);
    d->xsanz = n;
    d->xws.resize(size_t(n));
    for (int i = 0; i < n; ++i) d->xws[size_t(i)] = float(i);
    for (auto* v : {&d->yp, &d->yp1, &d->yp2, &d->yp3}) v->assign(size_t(n), 0.0f);
    set_gauss_daten(*d);
    return d;
}

}  // namespace

TEST(GaussModes, StatisticsAndOnePeakFitGiveTheCurveOfTheHistogram) {
    auto d = gauss_channel(300, {{15, 120, 400}});
    gauss_modes m;
    calc_grs(*d, 1, 0, true, m);
    EXPECT_NEAR(d->gr.para[1], 120, 0.5);
    EXPECT_NEAR(d->gr.para[0], 15, 0.5);
    EXPECT_NEAR(d->gr.para[2], d->stat.flaeche / (std::sqrt(2 * M_PI) * d->gr.para[0]), 1e-6);
    EXPECT_EQ(d->gr.pfit, 0);
    EXPECT_EQ(d->curpos, d->bereich);
    EXPECT_GT(d->gr.esdl, 0);
    EXPECT_GT(d->gr.esdr, 0);
    calc_grs(*d, 1, 1, true, m);
    EXPECT_NEAR(d->gr.para[0], 15, 0.02);
    EXPECT_NEAR(d->gr.para[1], 120, 0.02);
    EXPECT_NEAR(d->gr.para[2], 400, 0.5);
    EXPECT_EQ(d->gr.pfit, 3);
    show_daten(*d, m);
    EXPECT_NEAR(d->yp[120], 400, 0.5);
    EXPECT_NEAR(d->yp1[120], 400, 0.5);
    EXPECT_EQ(d->yp2[120], 0);  // the second peak's amplitude is 0: no curve
    m.cb_single = false;
    d->yp1.assign(300, 7.0f);
    show_daten(*d, m);
    EXPECT_EQ(d->yp1[120], 7.0f);
}

TEST(GaussModes, TwoAndThreePeakFitsRecoverTwoPeaks) {
    for (int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        auto d = gauss_channel(400, {{10, 80, 300}, {20, 200, 150}});
        gauss_modes m;
        m.rg_function = mode;
        calc_grs(*d, 1, mode, true, m);
        EXPECT_EQ(d->gr.panz, mode * 3);
        EXPECT_LT(my_chi(1, d->gr), 1.0);
    }
}

TEST(GaussModes, RecursiveMeanWindowIsTruncatedAndTheUserRangeRestored) {
    for (double centre : {100.0, 101.7}) {
        SCOPED_TRACE(centre);
        auto d = gauss_channel(300, {{10, centre, 200}});
        d->bereich = {10, 290};
        set_gauss_daten(*d);
        gauss_modes m;
        std::string label;
        m.l_rechtsoben = &label;
        calc_grs(*d, 1, 5, true, m);
        const double mr = o_math().mean_rekursiv(300, 50, 0, 1, d->xw.data(), d->yh.data());
        EXPECT_DOUBLE_EQ(d->stat.meanrek, mr);
        EXPECT_EQ(d->curpos[0], std::trunc(mr - mr / 2));
        EXPECT_EQ(d->curpos[1], std::trunc(mr + mr / 2));
        if (centre == 100.0) {
            EXPECT_EQ(d->curpos[0], 50);
            EXPECT_EQ(d->curpos[1], 150);
        }
        EXPECT_EQ(d->bereich[0], 10);
        EXPECT_EQ(d->bereich[1], 290);
        EXPECT_EQ(d->gr.xa[1], 10);
        EXPECT_GT(d->stat.meanrekproz, 0.99);
        EXPECT_EQ(label.rfind("CH=1: all=", 0), 0u);
        EXPECT_EQ(label.substr(label.size() - 3), "%\n\r");
    }
}

TEST(GaussModes, EmptyUserRangeGivesAShareOfZero) {
    auto d = gauss_channel(300, {{10, 100, 200}});
    d->bereich = {290, 299};  // holds nearly nothing: counts below Yug do not matter here
    for (auto& y : d->yh)
        if (&y - d->yh.data() >= 290) y = 0;
    set_gauss_daten(*d);
    gauss_modes m;
    std::string label;
    m.l_rechtsoben = &label;
    calc_grs(*d, 1, 7, true, m);
    EXPECT_EQ(d->stat.meanrekproz, 0);
    EXPECT_NE(label.find("  0.0%"), std::string::npos);
}

TEST(GaussModes, TwoSidedPercentilesEvaluateBetweenTheWholeRangeQuartiles) {
    auto d = gauss_channel(300, {{20, 150, 100}});
    d->bereich = {100, 200};
    set_gauss_daten(*d);
    gauss_modes m;
    d->bereich = {0, 2000};
    const stat_rec whole = calc_stat(*d, 25, 75, 1);
    d->bereich = {100, 200};
    m.cb_mrfit = true;
    calc_grs(*d, 1, 6, true, m);
    EXPECT_EQ(d->curpos[0], whole.q25);
    EXPECT_EQ(d->curpos[1], whole.q75);
    EXPECT_EQ(d->bereich[0], 100);
    EXPECT_EQ(d->bereich[1], 200);
    EXPECT_NEAR(d->gr.para[1], 150, 0.05);  // the one-peak fit inside the quartiles
    EXPECT_NEAR(d->prin, 50, 3);
}

TEST(GaussModes, NinePeakStartTakesTheFirstVariantOnATie) {
    // One class only: no deviation, so every peak is disabled and both six-parameter variants
    // end with the same chi-square.
    std::vector<float> px(210), py(210, 0.0f);
    for (size_t i = 0; i < px.size(); ++i) px[i] = float(i);
    py[100] = 50;
    auto d = std::make_unique<dat_rec>();
    set_source(*d, 200, py.data(), px.data(), 210, 0);
    set_gauss_daten(*d);
    gauss_modes m;
    m.rg_function = 3;
    calc_grs(*d, 1, 3, true, m);
    EXPECT_EQ(d->gr.para[0], 0);
    EXPECT_DOUBLE_EQ(d->gr.para[1], 100);
    EXPECT_DOUBLE_EQ(d->gr.para[4], 200);  // the first variant: mu2 = mu1 * 2 ...
    EXPECT_DOUBLE_EQ(d->gr.para[7], 50);   // ... and mu3 = mu1 / 2
}
