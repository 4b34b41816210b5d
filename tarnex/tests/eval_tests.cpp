// The per-second evaluation of a channel from records built here: the time-course record, the
// warning codes and texts, the histograms and the time-course arrays.

#include <cmath>
#include <cstring>

#include "mvvar.h"
#include "trx_support.h"

namespace P = ut_quen::ENoutpara;

namespace {

// Builds single seconds by hand in the channel's Tvex and checks what the evaluation makes of
// them. second() writes the sums, cell() adjusts one of them, eval_tcr turns them into c->rtc and
// c->rwarning, and draw_tc appends that record to the time-course arrays. eval_hisec works a step
// earlier: it fills hisec cells 2001 to 2003, which eval_tcr reads, so a test that skips it and
// needs bubble counts writes them itself. Results stay in the channel from one second to the next,
// so the order of seconds matters. mvvar::koenner lives outside the fixture and is reset before
// and after.
class Eval : public TrxTest {
  protected:
    void SetUp() override {
        TrxTest::SetUp();
        make();
        c = trx->boardchannels[0];
        c->vex->rnr = {0, 0, 0};
        c->clear_alls();
        mvvar::koenner = false;
    }
    void TearDown() override {
        mvvar::koenner = false;
        TrxTest::TearDown();
    }
    // A second of a probe of kind typ with the serial text of the run's start.
    void second(int32_t typ, float frames) {
        // Clears sums and histogram first, so nothing set for an earlier second leaks in; c->rtc,
        // c->rwarning and the algovalues are left alone. Equal serials keep the probe-change check
        // quiet, and 25 frames give an ACC sum of 2475, which averages back to 99.
        Tvex& v = *c->vex;
        v.sumsec.fill(0);
        v.hisec.fill(0);
        v.rheaderakt.headerprobe.typ = typ;
        v.rheaderakt.headerprobe.SNstr = "SN1";
        v.rheaderstart.headerprobe.SNstr = "SN1";
        v.sumsec[P::zero] = frames;
        v.sumsec[P::last_acc] = frames * 99;  // ACC 99 %
    }
    float& cell(int i) { return c->vex->sumsec[size_t(i)]; }
    Tvexdatacalc* c = nullptr;
};

}  // namespace

TEST_F(Eval, BubbleSecondsAreAveragedOverTheirFramesAndZeroFramesCountAsOne) {
    trx->allchavar.algovalues[ut_quen::ENalgo::ACC_thresh] = 0;
    for (float frames : {0.0f, 25.0f}) {
        SCOPED_TRACE(frames);
        second(1, frames);
        // The sums are built with the divisor the evaluation is expected to use: for 0 frames the
        // ACC sum is 50 * 1, for 25 frames 50 * 25 = 1250, and both must come out as 50.
        const float n = frames < 1 ? 1 : frames;
        cell(P::last_acc) = 50 * n;
        cell(P::tempstm) = 30 * n;
        cell(P::temppro) = 36 * n;
        cell(P::scat) = 2 * n;
        // Not scaled by n: the fail count is passed on as it is, and the Doppler value is only
        // divided by 1000, 2500 giving 2.5.
        cell(P::failz) = 3;
        cell(P::Doppler) = 2500;
        c->vex->hisec[2001] = 1;
        c->vex->hisec[2002] = 7;
        c->vex->hisec[2003] = 40;
        EXPECT_EQ(c->eval_tcr(12), 0);
        const r_tc& r = c->rtc;
        EXPECT_EQ(r.time, 12);
        EXPECT_EQ(r.typ, 1);
        EXPECT_FLOAT_EQ(r.rbub.acc, 50);
        EXPECT_FLOAT_EQ(r.temp_stm, 30);
        EXPECT_FLOAT_EQ(r.temp_pro, 36);
        EXPECT_FLOAT_EQ(r.rbub.scat, 2);
        EXPECT_FLOAT_EQ(r.failruns, 3);
        EXPECT_FLOAT_EQ(r.rbub.doppler, 2.5f);
        EXPECT_EQ(r.rbub.num, 7);
        EXPECT_EQ(r.rbub.over, 1);
        EXPECT_EQ(r.rbub.vol, 40);
    }
    // Running sums over both seconds; a pre check takes the per-second sums instead.
    EXPECT_EQ(c->rtc.sum_num, 14);
    // second() leaves hisec at zero, so the 5, 2 and 9 expected below can only come from the cells
    // of sumsec.
    trx->allchavar.vorcheck = true;
    second(1, 25);
    cell(P::bubanz) = 5;
    cell(P::bubover) = 2;
    cell(P::bubvol) = 9;
    c->eval_vorcheck(13);
    EXPECT_EQ(c->rtc.rbub.num, 5);
    EXPECT_EQ(c->rtc.rbub.over, 2);
    EXPECT_EQ(c->rtc.rbub.vol, 9);
    // The running sum goes on across both kinds of evaluation: 7 + 7 from the loop, then 5 from
    // the pre check.
    EXPECT_EQ(c->rtc.sum_num, 19);
}

TEST_F(Eval, FlowNeedsMoreThanTwelveValidFrames) {
    for (float ok : {12.0f, 13.0f}) {
        SCOPED_TRACE(ok);
        second(2, 25);
        // With 25 frames, 12 valid ones are 48 % and 13 are 52 %, the two sides of the 50 % in the
        // warning text.
        cell(P::flowzok) = ok;
        cell(P::flowvalue) = 50000;  // µl/s summed: 3 l/min
        // A NaN here must not reach the record; it is stored as 0 while the flow itself stays
        // valid.
        cell(P::flowlargestbub) = NAN;
        const int32_t code = c->eval_tcr(5);
        EXPECT_EQ(c->rtc.rflow.anz_ok, ok);
        if (ok < 13) {
            EXPECT_EQ(code, -20);
            EXPECT_EQ(c->rwarning.txt, "Flow data Quality < 50%");
            EXPECT_EQ(c->rtc.rflow.flow, ut_quen::nanflow);
        } else {
            EXPECT_EQ(code, 0);
            EXPECT_FLOAT_EQ(c->rtc.rflow.flow, 3.0f);
            EXPECT_EQ(c->rtc.rflow.largestbub, 0.0f);
            // The rejected second ran first on this same channel, so a mean of exactly 3 shows
            // that its nanflow marker was not averaged in.
            EXPECT_FLOAT_EQ(c->rtc.mean_flow, 3.0f);
        }
    }
}

// Every code with its texts; codes without a text of their own get one.
TEST_F(Eval, EachWarningCarriesItsTexts) {
    // build runs inside the loop, not when the table is made. The lambdas share one channel and
    // one set of algovalues, so a threshold set by one case holds for the next ones until it is
    // set again.
    struct Case {
        const char* name;
        std::function<void()> build;
        int32_t code;
        const char* shrt;
        std::string txt;
    };
    auto& algo = trx->allchavar.algovalues;
    const Case cases[] = {
        {"serial changed",
         [&] {
             second(1, 25);
             c->vex->rheaderakt.headerprobe.SNstr = "SN2";
         },
         1, "Err", "Wrong Probe connected"},
        {"no probe", [&] { second(0, 25); }, 2, "Err", "No Probe connected"},
        {"acc low",
         [&] {
             second(1, 25);
             algo[4] = 30;
             // 250 over 25 frames is an ACC of 10, below the 30 set above.
             cell(P::last_acc) = 25 * 10;
         },
         -10, "War", "ACC too low"},
        {"bad flow",
         [&] {
             second(2, 25);
             // 20 valid frames pass the quality check, so the NaN value is what raises -19 instead
             // of -20.
             cell(P::flowzok) = 20;
             cell(P::flowvalue) = NAN;
         },
         -19, "Err", "Bad Flow data"},
        {"wrong dir",
         [&] {
             second(1, 25);
             algo[4] = 0;
             algo[32] = 3;
             // The two counts lie on either side of the 3 set in algo[32]: 2 below it, 7 above it.
             cell(P::errDirP) = 2;
             cell(P::errDirN) = 7;
         },
         -22, "War", "\x01Wrong Flow direction"},
        {"emd",
         [&] {
             second(1, 25);
             algo[4] = 0;
             // A negative mark means detected, a positive one filtered. The expected text is split
             // after \x01 because a hex escape takes every hex digit that follows: joined, the E
             // of EMD would be read as part of it.
             cell(P::stoerung) = -1;
         },
         -23, "War",
         "\x01"
         "EMD detected!!!"},
        {"filtered",
         [&] {
             second(1, 25);
             algo[4] = 0;
             cell(P::stoerung) = 4;
         },
         -24, "War",
         "\x09"
         "EMD Bubbles filtered!!!"},
        {"connection", [&] { second(-10, 25); }, 90, "Err", "Probe Connection Problems"},
        {"flow probe", [&] { second(-2, 25); }, 98, "Err", "Flow Probe Problems"},
        {"bubble probe", [&] { second(-1, 25); }, 99, "Err", "Bubble Probe Problems"},
        {"negative flow",
         [&] {
             second(2, 25);
             cell(P::flowzok) = 20;
             cell(P::flowvalue) = -10000;
         },
         -21, "War", "Negative Flow"},
        {"other probe kind", [&] { second(-5, 25); }, 95, "Err", "Probe Problems"},
    };
    c->vex->rnr.bid = 2;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // eval_tcr leaves the old texts in place on a second without a warning, so a leftover from
        // the previous case could otherwise pass for this one's result.
        c->rwarning = r_warning{};
        k.build();
        // For the negative probe kinds the expected code is 100 + typ: -10 gives 90, -5 gives 95,
        // -2 gives 98 and -1 gives 99.
        EXPECT_EQ(c->eval_tcr(1), k.code);
        EXPECT_TRUE(c->rwarning.warn);
        EXPECT_EQ(c->rwarning.bid, 2);
        EXPECT_EQ(c->rwarning.shrt, k.shrt);
        EXPECT_EQ(c->rwarning.txt, k.txt);
    }
    // The disturbance mark is used once.
    second(1, 25);
    cell(P::stoerung) = -1;
    c->eval_tcr(1);
    // eval_tcr writes the 0 back into sumsec itself, so evaluating the same sums again would not
    // report the disturbance twice.
    EXPECT_EQ(cell(P::stoerung), 0);
    // A healthy second: no warning, the texts stay.
    second(1, 25);
    EXPECT_EQ(c->eval_tcr(1), 0);
    // Since the texts outlive their warning, only the warn flag tells whether one is current.
    EXPECT_FALSE(c->rwarning.warn);
    EXPECT_EQ(c->rwarning.txt,
              "\x01"
              "EMD detected!!!");
}

TEST_F(Eval, TheExpertFlagIgnoresASerialChangeButNotAMissingProbe) {
    for (bool expert : {false, true}) {
        SCOPED_TRACE(expert);
        mvvar::koenner = expert;
        second(1, 25);
        c->vex->rheaderakt.headerprobe.SNstr = "SN2";
        EXPECT_EQ(c->eval_tcr(1), expert ? 0 : 1);
        c->vex->rheaderakt.headerprobe.typ = 0;
        // The serial still differs here, so without the expert flag both faults are present and
        // the missing probe wins.
        EXPECT_EQ(c->eval_tcr(1), 2);
    }
    // An unchanged serial with no probe on it raises the missing probe only.
    mvvar::koenner = false;
    second(0, 25);
    EXPECT_EQ(c->eval_tcr(1), 2);
    // A probe error keeps the bubble values cleared: the second is stored without data.
    second(0, 25);
    c->vex->rheaderakt.headerprobe.typ = 1;
    c->vex->rheaderakt.headerprobe.SNstr = "SN9";
    // Bubbles are present and typ is a bubble probe's, so only the serial error can account for
    // the nanbub marker.
    c->vex->hisec[2002] = 5;
    EXPECT_EQ(c->eval_tcr(3), 1);
    EXPECT_EQ(c->rtc.rbub.num, ut_quen::nanbub);
}

TEST_F(Eval, AZeroDopplerKeepsTheLastValue) {
    trx->allchavar.algovalues[4] = 0;
    const float dopplers[] = {3000, 0, NAN, 1500};
    // The held value is in c->rtc, which second() does not touch. Both 0 and NaN count as no
    // reading; 1500 then replaces the 3 with 1.5.
    const float want[] = {3, 3, 3, 1.5f};
    for (int i = 0; i < 4; ++i) {
        second(1, 25);
        cell(P::Doppler) = dopplers[i];
        c->eval_tcr(i);
        EXPECT_FLOAT_EQ(c->rtc.rbub.doppler, want[i]) << i;
    }
}

TEST_F(Eval, TheHistogramSecondSortsSizesIntoClassesAndVolumes) {
    f_settings->fr_threshdisplay->set_value(20);
    second(1, 25);
    Tvex& v = *c->vex;
    v.rheaderakt.headerprobe.probesize = 2;  // over range from 1630 µm
    v.hisec[10] = 4;                         // below the display threshold
    v.hisec[100] = 3;
    v.hisec[105] = 1;
    v.hisec[1700] = 2;  // over range
    v.hisec[2005] = 6;
    cell(P::bubanz) = 6;
    cell(P::bubover) = 2;
    cell(P::bubvol) = 11;
    c->eval_hisec();
    EXPECT_EQ(c->hiall[10], 0);
    EXPECT_EQ(c->hiall[100], 3);
    // Sizes beyond the probe's range are gathered in the cell where it begins: the 2 from cell
    // 1700 move to 1630, and they appear as class 201 in the raw histogram.
    EXPECT_EQ(c->hiall[1630], 2);
    EXPECT_EQ(c->hiall[1700], 0);
    EXPECT_EQ(c->hiall[2005], 6);
    // A class spans ten sizes, so 100 and 105 both fall into class 10: 3 + 1 = 4.
    EXPECT_EQ(c->sel_rhidraw.hidrawbub[10], 4);
    EXPECT_EQ(c->sel_rhidraw.hidrawbub[201], 2);
    const double v100 = 0.5235987755982989 * 1e6 * 1e-6,
                 v105 = 0.5235987755982989 * 105 * 105 * 105 * 1e-6;
    // Each size is rounded to whole nl before the class is summed: 3 * 0.524 = 1.571 becomes 2 and
    // 0.606 becomes 1, together 3. Rounding the sum 2.177 would give 2.
    EXPECT_EQ(c->sel_rhidraw.hidrawvol[10], std::llround(3 * v100) + std::llround(v105));
    EXPECT_EQ(c->all_rhidraw.hidrawbub[10], 4);
    EXPECT_EQ(v.hisec[2001], 2);
    EXPECT_EQ(v.hisec[2002], 6);
    EXPECT_EQ(v.hisec[2003], 11);
    // The next second starts its own selection and adds to the run's histograms.
    c->eval_hisec();
    EXPECT_EQ(c->sel_rhidraw.hidrawbub[10], 4);
    EXPECT_EQ(c->all_rhidraw.hidrawbub[10], 8);
}

TEST_F(Eval, TheTimeCourseShiftsOutItsOldestSecondsAtItsEnd) {
    ASSERT_EQ(tc_anz, 1800);
    trx->allchavar.algovalues[4] = 0;
    for (int32_t s = 1; s <= 1805; ++s) {
        second(1, 25);
        c->vex->hisec[2002] = float(s % 1000);
        c->eval_tcr(s);
        ASSERT_EQ(c->draw_tc(), 4) << s;
    }
    EXPECT_EQ(c->tcshifted, 300);
    // After one shift by 300, position p holds second p + 300: second 1805 is at 1505, with the
    // count 1805 % 1000 = 805.
    EXPECT_EQ(c->aktpos, 1805 - 300);
    EXPECT_EQ(c->vtime[0], 300);
    EXPECT_EQ(c->vnum[0], 300);
    EXPECT_EQ(c->vtime[1499], 1799);
    EXPECT_EQ(c->vtime[1500], 1800);
    EXPECT_EQ(c->vnum[1505], 805);
    EXPECT_EQ(c->vtime[1800], 2100);  // the axis goes on past the data
    EXPECT_EQ(c->vnum[1506], 0);
    float w;
    // Gives the float whose four bytes are all 200, the fill of entries without a warning. It is a
    // finite number, not a NaN, so comparing for equality works.
    std::memset(&w, 200, sizeof w);
    EXPECT_EQ(c->vwarny0[1700], w);
    EXPECT_EQ(c->vwarnx0[1505], -100);
}

TEST_F(Eval, AJumpOfThreeSecondsAddsTwoGapPoints) {
    trx->allchavar.algovalues[4] = 0;
    for (int32_t s : {1, 2, 5}) {
        second(1, 25);
        c->vex->hisec[2002] = 9;
        cell(P::Doppler) = 1000;
        c->eval_tcr(s);
        // Called after each evaluation, as it appends the record then in c->rtc. Going from 2 to 5
        // it fills positions 3 and 4 with markers, and Doppler gets 0 there, not the held value.
        c->draw_tc();
    }
    EXPECT_EQ(c->rtc_lasttime, 5);
    for (int p : {3, 4}) {
        EXPECT_EQ(c->vtime[size_t(p)], p);
        EXPECT_EQ(c->vnum[size_t(p)], ut_quen::nanbub);
        EXPECT_EQ(c->vflow[size_t(p)], ut_quen::nanflow);
        EXPECT_EQ(c->vsensorbub[size_t(p)], ut_quen::nanflow);
        EXPECT_EQ(c->vdop[size_t(p)], 0);
    }
    EXPECT_EQ(c->vnum[5], 9);
    EXPECT_EQ(c->vdop[5], 1);
}

TEST_F(Eval, LoadingGrowsEveryChannelsArrays) {
    c->rtc.rbub.num = 4;
    EXPECT_EQ(c->add2tc(10, 10), 0);
    EXPECT_EQ(c->vnum[10], 4);
    EXPECT_EQ(c->tc_lpos, 10);
    EXPECT_EQ(c->add2tc(2500, 2500), 0);
    // The arrays grow past the position asked for: 2500 + 10 usable seconds, and 10 more entries
    // in each channel's vectors.
    EXPECT_EQ(tc_anz, 2510);
    for (auto* ch : trx->fchannels) EXPECT_EQ(ch->vtime.size(), 2520u);
    EXPECT_EQ(c->vtime[2500], 2500);
    EXPECT_EQ(c->add2tc(-1, 1), 1);
    // tc_anz is shared by all channels and outlives the fixture; the shift test relies on 1800.
    tc_anz = 1800;
}

TEST_F(Eval, TheFlowErrorReportListsTheCountersByBlock) {
    second(2, 25);
    // Distinct values show which entry feeds which line: err[2] is err_att, err[3] err_stm and
    // err[1] err_adc.
    c->vex->rheaderakt.headerprobe.floprobe.err = {1, 2, 3, 4};
    c->vex->rheaderakt.headerprobe.floprobe.Deverr = 5;
    cell(P::flowerrarrpos + 1) = 3;            // device bit 1
    cell(P::flowerrarrpos + 16 + 8 + 2) = 25;  // warning bit 2
    std::string dev, warn;
    // The wording is fetched from flowerrtext, so the test pins the layout and the choice of text,
    // not the text itself. Counters left at zero add no line.
    ut_quen::flowerrtext(1, 1, dev);
    ut_quen::flowerrtext(3, 2, warn);
    const std::string isok =
        "from flow_isok:\r\nerr_att = 3\r\nerr_stm = 4\r\nerr_adc = 2\r\ndeverr  = 5\r\n"
        "measerr = 0\r\n_______________\r\n";
    EXPECT_EQ(c->getflow_isok_errortxt(), isok);
    EXPECT_EQ(c->getflowerrortxt(),
              isok + "Device:\t3x " + dev + "\r\n\r\n" + "Warnings:\t25x " + warn + "\r\n");
}
