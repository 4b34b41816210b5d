// The measurement, status and comment screens and the scope navigation, driven through their
// model on a measurement system without boards.

#include <cmath>
#include <set>
#include <thread>

#include "colours.h"
#include "commenttext.h"
#include "mvvar.h"
#include "screens_support.h"

namespace {

// ---- pure rules ------------------------------------------------------------------------------

TEST(ScreenRules, TickStepsComeFromTheUnitOfTheShownDuration) {
    // The step follows the unit of the duration: 59 s and 300 s both give one minute, two hours
    // give a quarter of an hour, and three or seven days give one day.
    const struct {
        int32_t seconds, step1;
    } cases[] = {{2 * 3600, 15 * 60}, {10 * 3600, 2 * 3600}, {3 * 86400, 86400}, {59, 60},
                 {300, 60},           {7 * 86400, 86400}};
    for (const auto& c : cases) EXPECT_EQ(Tscopes::find_stepsize1(c.seconds), c.step1) << c.seconds;
    // The axis step is one second longer than a round step, so 1800 s gives 601 and not 600. It is
    // also a different scale from the one above: 7200 s gives 900 there but 1801 here.
    const struct {
        int32_t seconds, step;
    } axis[] = {{1800, 10 * 60 + 1}, {300, 60 + 1}, {7200, 30 * 60 + 1}, {36000, 2 * 3600 + 1}};
    for (const auto& c : axis) EXPECT_EQ(Tscopes::find_stepsize(c.seconds), c.step) << c.seconds;
}

TEST(ScreenRules, CountsAndVolumesAreWrittenWithTheirPowerOfTen) {
    ui::TForm form(nullptr);
    Tfr_hochlabel h(&form);
    h.SetParent(&form);
    h.set_color(cback, cfont);
    // Up to 10000 a count is written whole; from 10001 it has three digits and a power in steps of
    // three, so 1234567 becomes 1.23 with exponent 6. Halves go to the even neighbour, 2.5 to 2
    // and 3.5 to 4. A null exponent means that the power panel must be hidden.
    const struct {
        float value;
        const char *text, *exponent;
    } counts[] = {{10000, "10000", nullptr}, {10001, "10.0", "3"}, {1234567, "1.23", "6"},
                  {2.5f, "2", nullptr},      {3.5f, "4", nullptr}, {250000, "250", "3"}};
    for (const auto& c : counts) {
        h.set_num_string(c.value);
        EXPECT_EQ(h.Label0->Caption(), c.text) << c.value;
        EXPECT_EQ(h.p_hoch->Visible(), c.exponent != nullptr) << c.value;
        if (c.exponent) {
            EXPECT_EQ(h.Label2->Caption(), c.exponent) << c.value;
        }
    }
    // Volumes switch to a power at 1000 already, not above 10000 as counts do. Very small and
    // negative values become a "less than" text, but an exact 0 is written as 0.000. Below 1000
    // the decimals shrink as the value grows: 2.376, 12.34, 456.8.
    const struct {
        float value;
        const char *text, *exponent;
    } volumes[] = {{0.00005f, " < 0,1 nl", nullptr},
                   {-3, " < 0,1 nl", nullptr},
                   {0.0005f, " < 1 nl", nullptr},
                   {0.25f, "0.250", nullptr},
                   {2.3762f, "2.376", nullptr},
                   {12.34f, "12.34", nullptr},
                   {456.78f, "456.8", nullptr},
                   {1000, "1.00", "3"},
                   {250000, "250", "3"},
                   {0, "0.000", nullptr},
                   {12345678, "12.3", "6"}};
    for (const auto& c : volumes) {
        h.set_vol_string(c.value);
        EXPECT_EQ(h.Label0->Caption(), c.text) << c.value;
        EXPECT_EQ(h.p_hoch->Visible(), c.exponent != nullptr) << c.value;
        if (c.exponent) {
            EXPECT_EQ(h.Label2->Caption(), c.exponent) << c.value;
        }
    }
    // An empty unit takes no room: the power panel is the "*", base and exponent plus 2 pixels.
    h.set_text("5", "10", "3", "");
    EXPECT_EQ(h.Label3->Width(), 0);
    EXPECT_FALSE(h.Label3->Visible());
    EXPECT_EQ(h.p_hoch->Width(), h.l_point->Width() + h.Label1->Width() + h.Label2->Width() + 2);
    h.set_text("5", "10", "3", "nl");
    EXPECT_GT(h.Label3->Width(), 0);
    EXPECT_EQ(h.p_hoch->Width(),
              h.l_point->Width() + h.Label1->Width() + h.Label2->Width() + h.Label3->Width() + 2);
}

TEST(ScreenRules, YAxisRangesAndLabelScales) {
    // With tomax the range gets a tenth on both sides, so 1..3 becomes 0.9..3.3. Without it the
    // top is a fifth above the maximum, 20 to 24, but small maxima get more room: 0.8 gives 1.2 on
    // index 2, and both 3 and 0 give 6 on index 0. Index 2 also follows its minimum, 2 to 1.6,
    // while the other two start at 0.
    const struct {
        int32_t index;
        bool tomax;
        double mn, mx, bottom, top;
    } cases[] = {
        {2, false, -0.3, 0.8, -0.24, 1.2}, {2, false, 2, 10, 1.6, 12}, {0, false, 1, 3, 0, 6},
        {0, true, 1, 3, 0.9, 3.3},         {1, false, 0, 20, 0, 24},   {0, false, 0, 0, 0, 6}};
    for (const auto& c : cases) {
        double b = 0, t = 0;
        tc_yrange(c.index, c.tomax, c.mn, c.mx, b, t);
        EXPECT_NEAR(b, c.bottom, 1e-9) << c.index << " " << c.mn << ".." << c.mx;
        EXPECT_NEAR(t, c.top, 1e-9) << c.index << " " << c.mn << ".." << c.mx;
    }
    // The exponent moves in steps of three, and the decimals grow as the maximum shrinks: none at
    // 800, one at 2, two at 0.3 and three at 0.01. A maximum of 0 must give a usable scale too,
    // with exponent 0.
    const struct {
        double max;
        int32_t exponent, decimals;
    } scales[] = {{25000, 3, 0}, {800, 0, 0}, {0.3, 0, 2},   {0.01, 0, 3},
                  {2, 0, 1},     {0, 0, 3},   {2.5e7, 6, 0}, {0.0004, -3, 2}};
    for (const auto& s : scales) {
        const r_ylabel r = ylabel_scale(s.max);
        EXPECT_EQ(r.exponent, s.exponent) << s.max;
        EXPECT_EQ(r.decimals, s.decimals) << s.max;
    }
}

TEST(ScreenRules, DisplayChannelsAreNumberedByKindAndColour) {
    // Slot A: flow sensor colour 3; B: no probe; C: bubble probe colour 1.
    const std::array<int32_t, 3> keys = {channel_sortkey(2, 3), channel_sortkey(0, 0),
                                         channel_sortkey(1, 1)};
    // Bubble probes sort before flow sensors and an empty slot comes after both. In the flow key
    // 12 the kind adds 10 and colour 3 adds 2.
    EXPECT_EQ(keys, (std::array<int32_t, 3>{12, 2000, 1}));
    EXPECT_EQ(channel_sortkey(2, -2), 13);  // colour 2 sorts after colour 3
    // A kind outside the known ones gets a key far above the others, so it sorts last.
    EXPECT_EQ(channel_sortkey(5, 1), 100000000);
    // The result is indexed by slot and holds the display number. Slot C has the smallest key, 1,
    // and gets 0; slot A with 13 gets 1; slot B with 2000 gets 2.
    EXPECT_EQ(channel_numbers({13, 2000, 1}), (std::array<uint8_t, 3>{1, 2, 0}));
    EXPECT_EQ(channel_numbers({5, 5, 5}), (std::array<uint8_t, 3>{0, 1, 2}));  // stable
    EXPECT_EQ(channel_numbers({3, 2, 1}), (std::array<uint8_t, 3>{2, 1, 0}));
    // Two probes of the same kind conflict when they share a colour or a position. The sign does
    // not tell positions apart: in the last case the colours differ, but -4 and 4 still clash.
    const struct {
        std::array<int32_t, 3> kinds, cols, poss;
        bool ok;
    } cases[] = {{{1, 1, 0}, {3, 3, 0}, {1, 2, 0}, false},  // two bubble probes in colour 3
                 {{1, 2, 0}, {3, 3, 0}, {3, 3, 0}, true},   // different kinds never conflict
                 {{2, 2, 0}, {0, 0, 0}, {1, 2, 0}, false},  // two flow sensors without colour
                 {{1, 1, 1}, {1, 2, -3}, {1, 2, 3}, true},
                 {{1, 1, 0}, {1, -2, 0}, {-4, 4, 0}, false}};
    for (const auto& c : cases) EXPECT_EQ(colorpositions_ok(c.kinds, c.cols, c.poss), c.ok);
}

// ---- measurement screen and channel frames ---------------------------------------------------

TEST_F(ScreensTest, QuantityStepsWrapAndOfferWhatTheKindAllows) {
    Tfr_channelmess& f = *f_mess->fr_channelmess1;
    probe(0).typ = 1;
    probe(0).probecolor = 1;
    probe(0).selected_col = 1;
    // The flow quantity is preset on purpose, so that set_messchannel has to replace it when it
    // finds a bubble probe.
    f.aktscopechannel = 2;
    f.set_messchannel(slot(0).vex.get());
    EXPECT_EQ(f.aktscopechannel, 0);  // a bubble channel never keeps the flow quantity
    std::vector<int32_t> seen;
    // Starting at 0, the clicks walk through 1, 3 and 4, skip the flow quantity 2 and wrap to 0,
    // so the fifth click lands on 1 again.
    for (int i = 0; i < 5; ++i) {
        f.l_axis2Click(&f);
        seen.push_back(f.aktscopechannel);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 3, 4, 0, 1}));
    // Backwards from 1 the first click gives 0 and the second wraps to the last quantity, 4. That
    // one is a histogram, so the histogram scope takes the place of the time course.
    f.l_axis1Click(&f);
    f.l_axis1Click(&f);
    EXPECT_EQ(f.aktscopechannel, 4);
    EXPECT_EQ(f.l_axis->Caption(), "Histogram Bubble Volume in nl");
    EXPECT_TRUE(f.scope_hi->Visible());
    EXPECT_FALSE(f.scope_tc->Visible());
    // Additional values and the expert flag widen the cycle.
    // A click on an additional value rebuilds the axis table at once.
    f_settings->cbg_tcvalues[1]->SetChecked(true);
    f.l_axis2Click(&f);
    EXPECT_EQ(f.aktscopechannel, 6);
    EXPECT_EQ(f.l_axis->Caption(), "ACC in %");
    // A flow channel shows only the flow; the arrows are off but a press still returns to it.
    probe(0).typ = 2;
    f.set_messchannel(slot(0).vex.get());
    EXPECT_EQ(f.aktscopechannel, 2);
    EXPECT_FALSE(f.l_axis1->Enabled());
    f.l_axisMouseDown(f.l_axis, 10);
    EXPECT_EQ(f.aktscopechannel, 2);
    // The expert flag gives a flow channel a second quantity, 8. It is a global and not part of
    // the screens, so it is switched off again before the test goes on.
    mvvar::koenner = true;
    f.l_axis2Click(&f);
    EXPECT_EQ(f.aktscopechannel, 8);
    mvvar::koenner = false;
    // No probe: nothing steps, only the colour strip and the empty panel.
    probe(0).typ = 0;
    // The frame takes over a changed probe kind through set_messchannel. The quantity stays at 8,
    // because without a probe there is nothing to correct or step.
    f.set_messchannel(slot(0).vex.get());
    f.l_axis2Click(&f);
    EXPECT_EQ(f.aktscopechannel, 8);
    EXPECT_EQ(f.l_typ->Caption(), "none");
    EXPECT_FALSE(f.p_scope->Visible());
    EXPECT_TRUE(f.p_scope2->Visible());
}

TEST_F(ScreensTest, TheShownQuantityZoomsTheAxisAndDrawsTheWarningMarks) {
    Tfr_channelmess& f = *f_mess->fr_channelmess1;
    Tvexdatacalc& c = slot(0);
    probe(0).typ = 2;
    f.set_messchannel(c.vex.get());
    ui::TScopeChannel& flow = f.scope_tc->Channels(2);
    // The smallest and largest values, -0.3 and 0.8, must lead to the flow axis -0.24..1.2, the
    // same numbers as in the rule test for tc_yrange.
    const std::vector<double> y = {-0.3, 0.1, 0.8, 0.5, 0.2};
    flow.SetData(y);
    c.vwarnx0[1] = 5;  // a large bar
    c.vwarnx0[2] = 5;
    c.vwarnx1[2] = 1;  // a star on the curve
    c.vwarnx0[3] = 5;
    c.vwarnx1[3] = 2;  // a bar up to the curve
    // This call scales the axis and then fills the height arrays of the marks from the vwarnx
    // entries. The heights depend on the new top, so the marks have to be set before it.
    f.show_scopechannel(-1);
    EXPECT_NEAR(f.scope_tc->YAxis().Min(), -0.24, 1e-9);
    EXPECT_NEAR(f.scope_tc->YAxis().Max(), 1.2, 1e-9);
    EXPECT_FLOAT_EQ(f.maxtcarr[2], 1.2f);
    // The large bar ends one hundredth below the top: 1.2 - 0.012 = 1.188. The star and the bar to
    // the curve take the curve's own value at their second, 0.8 at second 2 and 0.5 at second 3.
    EXPECT_FLOAT_EQ(c.vwarny0[1], 1.2f - 1.2f / 100);
    EXPECT_FLOAT_EQ(c.vwarny1[2], 0.8f);
    EXPECT_FLOAT_EQ(c.vwarny2[3], 0.5f);
    EXPECT_NE(c.vwarny0[3], 1.2f - 1.2f / 100);  // the bar to the curve has no large bar
    // The mark channel covers the whole width with tc_anz + 1 points, although the curve has five
    // here.
    EXPECT_EQ(f.scope_tc->Channels(12).Count(), size_t(tc_anz) + 1);
    EXPECT_TRUE(f.scope_tc->Channels(14).Visible());
    // Labels of a large axis are divided, with the power shown beside the axis.
    f.scope_tc->YAxis().SetRange(0, 25000);
    std::string label = "10000";
    f.set_ylabels(f.scope_tc, label, 10000);
    EXPECT_EQ(label, "10");
    EXPECT_TRUE(f.fr_hochlabeldia->Visible());
    EXPECT_EQ(f.fr_hochlabeldia->Label1->Caption(), "10");
    EXPECT_EQ(f.fr_hochlabeldia->Label2->Caption(), "3");
    // A label this close to the top, 24000 of 25000, is emptied.
    label = "24000";
    f.set_ylabels(f.scope_tc, label, 24000);
    EXPECT_EQ(label, "");
    f.scope_tc->YAxis().SetRange(0, 800);
    label = "400";
    f.set_ylabels(f.scope_tc, label, 400);
    EXPECT_EQ(label, "400");
    EXPECT_FALSE(f.fr_hochlabeldia->Visible());
}

// Seconds without bubble or flow data are gaps on the time course (no count below zero); the
// arrays, which the files are written from, keep their marker values.
TEST_F(ScreensTest, SecondsWithoutDataAreGapsOnTheTimeCourseAndKeepTheirMarkers) {
    Tvexdatacalc& c = slot(0);
    auto* f = channel_frame(c);
    ASSERT_NE(f, nullptr);
    const int n = 8;
    for (int i = 0; i < n; ++i) {
        c.vtime[size_t(i)] = float(i);
        c.vnum[size_t(i)] = float(i);
        c.vvol[size_t(i)] = 0.5f;
        c.vflow[size_t(i)] = 1.25f;
        c.vtemp_stm[size_t(i)] = 30.0f;
    }
    // The marker is put into the counts alone, yet the volume curve must have gaps at the same
    // seconds, although its own array holds 0.5 there.
    c.vnum[2] = c.vnum[5] = ut_quen::nanbub;  // break seconds
    c.vflow[6] = ut_quen::nanflow;            // a second without flow
    c.drawtcall();
    // Each case names a curve and its gap seconds. Channel 6 must have none, which shows that a
    // missing count or flow does not spread to a curve that has nothing to do with it.
    const struct {
        int channel;
        std::set<size_t> gaps;
    } cases[] = {{0, {2, 5}}, {1, {2, 5}}, {2, {6}}, {6, {}}};
    for (const auto& k : cases) {
        SCOPED_TRACE("channel " + std::to_string(k.channel));
        const ui::TScopeChannel& ch = f->scope_tc->Channels(k.channel);
        ASSERT_GE(ch.Count(), size_t(n));
        for (size_t i = 0; i < size_t(n); ++i) {
            // A gap is a NaN in the curve. The marker value itself must not get there, as it would
            // be drawn as a point; hence also the check against values below zero.
            EXPECT_EQ(std::isnan(ch.YAt(i)), k.gaps.count(i) == 1) << "second " << i;
            if (!std::isnan(ch.YAt(i))) {
                EXPECT_GE(ch.YAt(i), 0.0) << "second " << i;
            }
        }
    }
    EXPECT_EQ(c.vnum[2], ut_quen::nanbub);
    EXPECT_EQ(c.vnum[5], ut_quen::nanbub);
    EXPECT_EQ(c.vflow[6], ut_quen::nanflow);
}

// A live time course that outgrew its width is shifted: the view moves on with it, so the
// newest second stays in sight, and so does the comment strip above the frames.
TEST_F(ScreensTest, ALiveTimeCourseShiftedOnKeepsItsNewestSecondInSight) {
    Tvexdatacalc& c = slot(0);
    auto* f = channel_frame(c);
    ASSERT_NE(f, nullptr);
    probe(0).typ = 1;
    f->set_messchannel(c.vex.get());
    const int32_t width = tc_anz;
    // The stops are half the width, where nothing has to shift yet, the first second past the
    // width, a point beyond one more shift, and three widths. The slot is not reset between them,
    // so the run simply grows from one case to the next.
    for (const int32_t last : {width / 2, width + 1, width + tc_shift + 7, 3 * width}) {
        SCOPED_TRACE("second " + std::to_string(last));
        // The seconds are fed one at a time, as in a live run. The loop relies on eval_sec moving
        // rtc_lasttime on, and the assertion after it makes sure that it stopped exactly at the
        // wanted second.
        while (c.rtc_lasttime < last) {
            c.vex->sumsec[ut_quen::ENoutpara::bubanz] = 1;
            c.eval_sec(c.rtc_lasttime + 1);
        }
        f_comments->draw_tc();
        ASSERT_EQ(c.rtc_lasttime, last);
        double x0, x1, y0, y1;
        f->scope_tc->ShownRange(x0, x1, y0, y1);
        // The view must start no later than the oldest second still held in the array and reach
        // the newest one. Its width stays the same, so it has moved and not grown.
        EXPECT_LE(x0, c.vtime[0]);
        EXPECT_GE(x1, last);
        EXPECT_DOUBLE_EQ(x1 - x0, width);
        f_comments->scope_tc->ShownRange(x0, x1, y0, y1);
        EXPECT_GE(x1, last);
    }
}

TEST_F(ScreensTest, FramesTakeTheProbeColourAndTheProbeInfoGroupHoldsOneButton) {
    probe(1).typ = 1;
    // The frame goes by the selected colour and position and not by the probe's own. Negative
    // numbers are valid choices: -2 gives the colour cola2 and -3 the text "middle".
    probe(1).selected_col = -2;
    probe(1).selected_pos = -3;
    f_mess->fr_channelmess2->set_messchannel(slot(1).vex.get());
    EXPECT_EQ(f_mess->fr_channelmess2->l_typ->Font().Color(), cola2);
    EXPECT_EQ(f_mess->fr_channelmess2->l_pos->Caption(), "middle");
    f_mess->bs_probeinfo->Click();
    EXPECT_TRUE(f_mess->bs_probeinfo->Down());
    EXPECT_EQ(f_mess->fr_channelmess2->p_probeselcolort->Width(), 0);
    EXPECT_TRUE(f_mess->fr_channelmess2->p_probes->Visible());
    // Pressing the log button releases the probe info button, and the colour strip that was folded
    // to width 0 gets its 65 pixels back.
    f_mess->bs_logs->Click();
    EXPECT_TRUE(f_mess->bs_logs->Down());
    EXPECT_FALSE(f_mess->bs_probeinfo->Down());
    EXPECT_TRUE(f_mess->p_logs->Visible());
    EXPECT_EQ(f_mess->fr_channelmess2->p_probeselcolort->Width(), 65);
    // Frames share the diagram area in thirds, rounded down.
    f_mess->p_dias->SetHeight(901);
    f_mess->p_diasResize(f_mess->p_dias);
    EXPECT_EQ(f_mess->fr_channelmess3->Height(), f_mess->p_dias->ClientHeight() / 3);
}

TEST_F(ScreensTest, TheEndButtonOnlyAsksAndTheBreakSwitchIsAGeneralComment) {
    // The click must do no more than open the question with Yes and No; the measurement ends only
    // on an answer, which this test does not give.
    f_mess->b_stopClick(f_mess->b_stop);
    ASSERT_NE(f_message, nullptr);
    EXPECT_TRUE(f_message->Visible());
    EXPECT_EQ(f_message->message, "Finish measurement?");
    EXPECT_TRUE(f_message->b_yes->Visible());
    EXPECT_TRUE(f_message->b_no->Visible());
    EXPECT_FALSE(f_message->b_ok->Visible());
    f_message->Hide();
    // The comment takes its second from slot 0, so the time is set before each click. The switch
    // toggles: the first click writes the start of the break at 7 s, the second its end at 9 s.
    slot(0).rtc.time = 7;
    f_mess->bs_break->Click();
    slot(0).rtc.time = 9;
    f_mess->bs_break->Click();
    EXPECT_EQ(logLines(), (std::vector<std::string>{"00:00:07: Break on", "00:00:09: Break off"}));
    ASSERT_EQ(f_comments->scope_tc->MarkCount(), 2);
    EXPECT_EQ(f_comments->scope_tc->Marks(0).Text, "Bon");
    EXPECT_EQ(f_comments->scope_tc->Marks(1).Text, "Bof");
}

TEST_F(ScreensTest, BackToMainWithoutBoardsLeavesAutoRefreshOff) {
    // No board is open, which is the condition under test. The states below are set to the
    // opposite of what is expected afterwards, so each check proves that b_backClick changed
    // something.
    trx->anzopen = 0;
    f_mess->p_loaded->SetVisible(true);
    f_mess->bs_logs->SetDown(true);
    f_mess->b_zoom->SetDown(true);
    f_main->bs_proberefresh->SetDown(true);
    f_status->fStatustimer->SetEnabled(true);
    trx->allchavar.loaded = true;
    f_mess->b_backClick(f_mess->b_back);
    EXPECT_FALSE(f_mess->b_zoom->Down());
    EXPECT_FALSE(f_mess->bs_logs->Down());
    EXPECT_FALSE(f_mess->p_loaded->Visible());
    EXPECT_FALSE(f_mess->p_main->Visible());
    EXPECT_FALSE(trx->allchavar.loaded);
    EXPECT_FALSE(f_main->bs_proberefresh->Down());
    EXPECT_FALSE(f_status->fStatustimer->Enabled());
}

// ---- comments -------------------------------------------------------------------------------

TEST_F(ScreensTest, CommentsAreLabelledLoggedAndStoredAsWarningBlocks) {
    const std::string file = dir.file("M0001.trx");
    ASSERT_TRUE(blockfile->new_(file));
    // Comments go into the block file while a measurement is running and a file is open, so both
    // are arranged before the first one is added.
    trx->allchavar.pavo_running = true;
    // Slot 1 gets display number 0, so its warning mark lies at 8 - 3 * 0 = 8. The index 10 into
    // vwarnx0 is the second of the warning.
    slot(1).vex->rnr.chanr = 0;
    slot(0).vtime[0] = 0;
    // The board number 255 stands for a general comment, which belongs to no channel. It is logged
    // without a number and is the only one here to get a mark on the comment strip. Its second 83
    // is written as 00:01:23.
    f_comments->add_comment(255, "Co1", "Comment1", 83, false);
    // The bubble break text is logged in its own wording, without the short text and board number
    // that the next warning gets as "War1".
    f_comments->add_comment(1, "Err", bubbreakwarn, 10, true);
    f_comments->add_comment(1, "War", "data lost", 10, true);
    // The repeat is held back from the log only. The file still gets its block, which is why three
    // blocks of second 10 are expected below.
    f_comments->add_comment(1, "War", "data lost", 10, true);  // logged once
    f_comments->add_comment(7, "Imp", "stored board", 12, false);
    EXPECT_EQ(logLines(), (std::vector<std::string>{
                              "00:01:23: Comment1", "00:00:10: Bubble Break On",
                              "00:00:10: War1 data lost", "00:00:12: Imp7 stored board"}));
    ASSERT_EQ(f_comments->scope_tc->MarkCount(), 1);
    EXPECT_EQ(f_comments->scope_tc->Marks(0).Text, "Co1");
    EXPECT_EQ(f_comments->scope_tc->Marks(0).X, 83);
    EXPECT_EQ(f_comments->scope_tc->Marks(0).Angle, 90);
    EXPECT_FLOAT_EQ(slot(1).vwarnx0[10], 8.0f);  // channel number 0 marks the top row
    // A stored board id above the slots marks no channel.
    for (int k = 0; k < 3; ++k)
        EXPECT_NE(slot(k).vwarnx0[12], 8.0f - 3.0f * slot(k).vex->rnr.chanr);
    // The block file holds one warning block per comment, the general one with kind 1 + 3 x 80.
    blockfile->close();
    ASSERT_GE(blockfile->open(file), 0);
    std::vector<std::pair<int, int32_t>> kinds;  // kind byte and second of each block
    while (blockfile->read_it() == 0) {
        int32_t kind = 0, board = 0, second = 0;
        // get_kennung supplies the second and board that work_warn needs to unpack the block, so
        // it has to run first.
        blockfile->get_kennung(kind, board, second);  // a general comment reports board -1
        kinds.emplace_back(blockfile->blockarray[2], second);
        if (kinds.size() == 1) {
            r_warning w;
            blockfile->work_warn(true, w, second, board);
            EXPECT_EQ(w.shrt, "Co1");
            EXPECT_EQ(w.txt, "Comment1");
        }
    }
    // Board 1 gives the kind 1 + 1 x 80 = 81. Board 7 lies above the three slots, so its comment
    // is stored with the same kind as a general one, 241.
    EXPECT_EQ(kinds, (std::vector<std::pair<int, int32_t>>{
                         {241, 83}, {81, 10}, {81, 10}, {81, 10}, {241, 12}}));
    blockfile->close();
}

TEST_F(ScreensTest, TheLogKeepsTheLastFortyLinesAndTextsAreCut) {
    // The seconds run from 0 to 40, one line more than the log holds, so the line of second 0
    // drops out and second 1 becomes the first.
    for (int s = 0; s < 41; ++s) f_comments->add_comment(255, "Co", "line", s, false);
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 40u);
    EXPECT_EQ(lines.front(), "00:00:01: line");
    EXPECT_EQ(lines.back(), "00:00:40: line");
    // The lines above were added before a file was open and left no block, so the first block read
    // back below is the long comment.
    trx->allchavar.pavo_running = true;
    ASSERT_TRUE(blockfile->new_(dir.file("M0002.trx")));
    // 360000 s are exactly 100 hours, so the hour field must grow to three digits. The log keeps
    // all 40 characters, while the file cuts the short text to 3 and the text to 25.
    f_comments->add_comment(255, "LongShort", std::string(40, 'x'), 360000, false);
    EXPECT_EQ(logLines().back(), "100:00:00: " + std::string(40, 'x'));
    blockfile->close();
    ASSERT_GE(blockfile->open(dir.file("M0002.trx")), 0);
    ASSERT_EQ(blockfile->read_it(), 0);
    r_warning w;
    int32_t kind = 0, board = 0, second = 0;
    blockfile->get_kennung(kind, board, second);
    blockfile->work_warn(true, w, second, board);
    EXPECT_EQ(w.shrt, "Lon");
    EXPECT_EQ(w.txt, std::string(25, 'x'));
    blockfile->close();
}

TEST_F(ScreensTest, TheSelectionWindowCountsDownAndRestartsOnTyping) {
    // The button is pressed first because the window has to release it again when it closes.
    f_mess->b_comments->SetDown(true);
    f_comments->Show();
    EXPECT_EQ(f_comments->p_top->Caption(), "Comments Selection: 5s");
    EXPECT_TRUE(f_comments->Timer->Enabled());
    EXPECT_FALSE(f_comments->p_freecomment->Visible());
    // Typing restarts the countdown.
    ASSERT_TRUE(ui::Application::WaitFor(
        [] { return f_comments->p_top->Caption() == "Comments Selection: 4s"; }, 5000));
    f_comments->e_freecomment->UserSetText("a note");
    // The tick is called by hand. Without the typed text it would count on from 4 to 3; with it
    // the countdown is back at 5.
    f_comments->TimerTimer(f_comments);
    EXPECT_EQ(f_comments->p_top->Caption(), "Comments Selection: 5s");
    // With no more typing the window closes by itself, and it must then stop its timer and release
    // the button. The limit of 20 s leaves ample room for a countdown of 5 s.
    ASSERT_TRUE(ui::Application::WaitFor([] { return !f_comments->Visible(); }, 20000));
    EXPECT_FALSE(f_mess->b_comments->Down());
    EXPECT_FALSE(f_comments->Timer->Enabled());
    // A comment button stores the settings' row; the free comment is "FCo".
    f_settings->sg_comments->SetCells(1, 3, "Xy3");
    f_settings->sg_comments->SetCells(2, 3, "third row");
    f_comments->Show();
    f_comments->bc3->Click();
    EXPECT_FALSE(f_comments->Visible());
    f_comments->Show();
    f_comments->e_freecomment->SetText("free words");
    f_comments->b_freecommentClick(f_comments->b_freecomment);
    ASSERT_EQ(f_comments->scope_tc->MarkCount(), 2);
    EXPECT_EQ(f_comments->scope_tc->Marks(0).Text, "Xy3");
    EXPECT_EQ(f_comments->scope_tc->Marks(1).Text, "FCo");
    EXPECT_EQ(logLines().back(), "00:00:00: free words");
}

// ---- status screen --------------------------------------------------------------------------

TEST_F(ScreensTest, StatusRowsFollowTheProbeKindAndNumberTheDisplayChannels) {
    trx->allchavar.vorcheck = true;
    probe(0).typ = 2;  // slot A: flow sensor
    probe(0).probecolor = 2;
    probe(0).floprobe.HWver = 3;
    probe(0).floprobe.swver = 12;
    // Twelve good frames are one too few. The same flow is shown further down, once anz_ok is 13.
    slot(0).rtc.rflow.anz_ok = 12;
    slot(0).rtc.rflow.flow = 1.25f;
    probe(1).typ = 0;  // slot B: none
    probe(2).typ = 1;  // slot C: bubble probe
    probe(2).probecolor = 1;
    // The two calibration values are rounded differently: A to two decimals, 1.2345 to 1.23, and B
    // to one, -0.25 to -0.3.
    probe(2).bubprobe.calib_A = 1.2345f;
    probe(2).bubprobe.calib_B = -0.25f;
    slot(2).rtc.rbub.num = 17;
    slot(2).rtc.rbub.acc = 9;
    slot(2).rtc.temp_pro = 36.54f;
    f_status->show_status(true);
    Tfr_chastatus &a = *f_status->fr_chastatus1, &b = *f_status->fr_chastatus2,
                  &c = *f_status->fr_chastatus3;
    EXPECT_TRUE(f_status->p_main->Visible());
    EXPECT_EQ(a.l_probename->Caption(), "Flow");
    EXPECT_EQ(a.l_acc->Caption(), "No data");  // 12 good frames are not enough
    EXPECT_EQ(a.l_acc->Font().Color(), cwarn);
    EXPECT_EQ(a.l_calib1->Caption(), "HW ver = 3");
    EXPECT_EQ(b.l_probename->Caption(), "none");
    EXPECT_FALSE(b.p_values->Visible());
    EXPECT_EQ(c.l_probename->Caption(), "Bubble");
    EXPECT_EQ(c.bs_colsel->Caption(), "Bubble");
    EXPECT_EQ(c.l_calib1->Caption(), "Calib A = 1.23");
    EXPECT_EQ(c.l_calib2->Caption(), "Calib B = -0.3");
    EXPECT_EQ(c.l_numsec->Caption(), "Number/s = 17");
    EXPECT_EQ(c.l_acc->Caption(), "ACC = 9 %");
    EXPECT_EQ(c.l_acc->Font().Color(), cwarn);  // below the minimum ACC of 15 %
    EXPECT_EQ(c.l_tempprobe->Caption(),
              "Temp(Probe)= 36.5 \xB0"
              "C");
    // Keys 13, 2000, 1: C shows first, then A, then B.
    EXPECT_EQ(slot(2).vex->rnr.chanr, 0);
    EXPECT_EQ(slot(0).vex->rnr.chanr, 1);
    EXPECT_EQ(slot(1).vex->rnr.chanr, 2);
    // The frame follows the display number and not the slot: slot C has number 0 and uses the
    // first frame, slot A has number 1 and uses the second. On the screens the number is written
    // one higher, so slot A shows "2".
    EXPECT_EQ(channel_frame(slot(2)), f_mess->fr_channelmess1);
    EXPECT_EQ(channel_frame(slot(0)), f_mess->fr_channelmess2);
    EXPECT_EQ(a.p_chanr->Caption(), "2");
    EXPECT_EQ(f_mess->fr_channelmess2->l_typ->Caption(), "Flow");
    // The main window's status rows: socket, kind, position, size, serial, channel.
    ui::TStatusBar& rowC = *f_main->fr_statusbar[3]->Status;
    EXPECT_EQ(rowC.Panels(0).Text(), "3");
    EXPECT_EQ(rowC.Panels(1).Text(), "Bubble");
    EXPECT_EQ(rowC.Panels(5).Text(), "1");
    ui::TStatusBar& rowB = *f_main->fr_statusbar[2]->Status;
    EXPECT_EQ(rowB.Panels(0).Text(), "2");
    for (int i = 1; i < rowB.PanelCount(); ++i) EXPECT_EQ(rowB.Panels(i).Text(), "-") << i;
    slot(0).rtc.rflow.anz_ok = 13;
    f_status->show_status(false);
    EXPECT_EQ(a.l_acc->Caption(), "Flow = 1.3 l/min");
    EXPECT_EQ(a.l_acc->Font().Color(), cfont);
    // The number of frames is sufficient now, so the warning colour comes from the negative flow
    // alone.
    slot(0).rtc.rflow.flow = -0.6f;
    f_status->show_status(false);
    EXPECT_EQ(a.l_acc->Font().Color(), cwarn);
}

TEST_F(ScreensTest, ChoosingAColourSetsThePositionAndConflictsAreRefusedInSimulation) {
    probe(0).typ = 1;
    probe(0).probecolor = 1;
    probe(1).typ = 1;
    probe(1).probecolor = 3;
    f_status->show_status(true);
    Tfr_chastatus& a = *f_status->fr_chastatus1;
    // The selection panel takes the place of the channel number while it is open, and choosing a
    // colour swaps them back.
    a.bs_colsel->Click();
    EXPECT_TRUE(a.p_selections->Visible());
    EXPECT_FALSE(a.p_chanr->Visible());
    // One click sets both values: the colour -2 brings its position -2, shown as "arterial". The
    // reset button appears because the choice now differs from the probe's own colour 1.
    a.bs2->Click();
    EXPECT_EQ(probe(0).selected_col, -2);
    EXPECT_EQ(probe(0).selected_pos, -2);
    EXPECT_EQ(a.bs_possel->Caption(), "arterial");
    EXPECT_TRUE(a.bs_reset->Visible());
    EXPECT_FALSE(a.p_selections->Visible());
    EXPECT_TRUE(a.p_chanr->Visible());
    EXPECT_TRUE(f_status->check_colorpositions());
    // Colour 3 is slot B's: a conflict, shown only in simulation and only once.
    trx->allchavar.simul = true;
    a.bs_colsel->Click();
    a.bs3->Click();
    EXPECT_FALSE(f_status->check_colorpositions());
    ASSERT_NE(f_message, nullptr);
    EXPECT_TRUE(f_message->Visible());
    EXPECT_EQ(f_message->message,
              "This combination of Probe colors and positions is not allowed.\rSelect an other "
              "combination or change the probes.");
    EXPECT_FALSE(f_main->b_simul->get_enabled());
    EXPECT_FALSE(f_main->bs_measure->get_enabled());
    // Reset takes the probe's own colour again.
    f_message->Hide();
    // Back at colour 1 the two bubble probes differ again, 1 against 3, so the check passes and
    // the simulation button is released.
    a.bs_resetClick(a.bs_reset);
    EXPECT_EQ(probe(0).selected_col, 1);
    EXPECT_TRUE(f_status->check_colorpositions());
    EXPECT_FALSE(a.bs_reset->Visible());
    EXPECT_TRUE(f_main->b_simul->get_enabled());
    EXPECT_FALSE(f_main->bs_measure->get_enabled());  // not while simulating
}

TEST_F(ScreensTest, TheAutoRefreshWaitsForItsButtonAndNeverRunsFasterThanASecond) {
    // The setting is in seconds and the timer in milliseconds: 3 gives 3000, while 0.2 would give
    // 200 and is raised to 1000.
    EXPECT_EQ(Tf_status::refresh_interval(0.2), 1000);
    EXPECT_EQ(Tf_status::refresh_interval(3), 3000);
    f_main->bs_proberefresh->SetDown(false);
    f_status->fStatustimer->SetEnabled(true);
    // The tick is called directly, so the test does not wait for the timer. With the button up it
    // does nothing and leaves the timer on.
    f_status->fStatustimerTimer(f_status->fStatustimer);
    EXPECT_TRUE(f_status->fStatustimer->Enabled());  // nothing ran
    // Now the button is down but a measurement is loaded, which also holds the refresh back
    // without stopping the timer.
    trx->allchavar.loaded = true;
    f_main->bs_proberefresh->SetDown(true);
    f_status->fStatustimerTimer(f_status->fStatustimer);
    EXPECT_TRUE(f_status->fStatustimer->Enabled());
    // A refresh that does not return 0 (here: no system information window) stops it.
    trx->allchavar.loaded = false;
    f_status->fStatustimerTimer(f_status->fStatustimer);
    EXPECT_FALSE(f_status->fStatustimer->Enabled());
}

// ---- navigation -----------------------------------------------------------------------------

TEST_F(ScreensTest, CursorsAreClampedSnappedAndShowTheirSecond) {
    loadSeconds(600);
    ui::TScope& m = *Tscopes::master();
    // With neither the zoom nor the region button down this call selects the cursor mode, status
    // 0.
    scopes->b_zoomroiClick(nullptr);
    ASSERT_EQ(scopes->zoomstatus, 0);
    m.Cursors(0).Position = 0;
    scopes->b_leftClick(nullptr);
    EXPECT_EQ(m.Cursors(0).Position, 0);
    m.Cursors(0).Position = 600;
    scopes->b_rightClick(nullptr);
    EXPECT_EQ(m.Cursors(0).Position, 600);
    // The position is rounded to a whole second, 5.4 to 5. In cursor mode both ends, cx1 and cx2,
    // are that second, and the slots' current values are loaded from it: 5 * 10 + 1 = 51 for slot
    // 1.
    m.Cursors(0).Position = 5.4;
    scopes->CursorsPositionChange(&m);
    EXPECT_EQ(scopes->cx1, 5);
    EXPECT_EQ(scopes->cx2, 5);
    EXPECT_EQ(slot(1).rtc.time, 5);
    EXPECT_FLOAT_EQ(slot(1).rtc.rbub.num, 51);
    EXPECT_FLOAT_EQ(slot(2).rtc.rflow.flow, 0.05f);
    EXPECT_FLOAT_EQ(slot(2).rtc.sum_num, 1002);
    // The frame shows the second's values, or the last run's sums in the total mode.
    probe(1).typ = 1;
    // The argument -1 selects the values of the second and 1 the totals, so the same label goes
    // from 51 to the run sum 1000 + 1.
    f_comments->set_totalshow(-1);
    EXPECT_EQ(f_mess->fr_channelmess2->hl_number->Label0->Caption(), "51");
    f_comments->set_totalshow(1);
    EXPECT_EQ(f_comments->l_total->Caption(), "Total Values");
    EXPECT_EQ(f_mess->fr_channelmess2->hl_number->Label0->Caption(), "1001");
    // All four scopes carry the cursor.
    for (ui::TScope* s : Tscopes::channelscopes()) EXPECT_EQ(s->Cursors(0).Position, 5);
    EXPECT_EQ(f_comments->l_times2->Caption(), "00:00:05");
    // Without a loaded measurement nothing moves.
    trx->allchavar.loaded = false;
    m.Cursors(0).Position = 9;
    scopes->CursorsPositionChange(&m);
    EXPECT_EQ(scopes->cx1, 5);
}

// After a zoom the cursor mode's cursor is in the shown range, with its values, and stays there.
TEST_F(ScreensTest, TheCursorModeKeepsItsCursorInsideTheZoomedView) {
    loadSeconds(600);
    ui::TScope& m = *Tscopes::master();
    // The cursor is left at second 5, outside the window chosen next, so that leaving the zoom has
    // to move it.
    m.Cursors(0).Position = 5;
    f_mess->b_zoom->SetDown(true);
    scopes->b_zoomroiClick(f_mess->b_zoom);
    m.Cursors(1).Position = 60;
    m.Cursors(2).Position = 120;
    scopes->CursorsPositionChange(&m);
    // Releasing the button and calling the handler again returns to cursor mode but keeps the
    // zoomed view. The cursor goes to its middle, (60 + 120) / 2 = 90, which reads 00:01:30.
    f_mess->b_zoom->SetDown(false);
    scopes->b_zoomroiClick(f_mess->b_zoom);
    ASSERT_EQ(scopes->zoomstatus, 0);
    double x0, x1, y0, y1;
    m.ShownRange(x0, x1, y0, y1);
    ASSERT_EQ(x0, 60);
    ASSERT_EQ(x1, 120);
    EXPECT_EQ(m.Cursors(0).Position, 90);
    EXPECT_TRUE(m.Cursors(0).Visible);
    EXPECT_EQ(scopes->cx1, 90);
    EXPECT_EQ(f_comments->l_times2->Caption(), "00:01:30");
    // The limits are those of the view and no longer those of the run: at 60 a step left and at
    // 120 a step right change nothing, while 90 moves to 89.
    const struct {
        double from;
        bool left;
        double to;
    } steps[] = {{60, true, 60}, {120, false, 120}, {90, true, 89}};
    for (const auto& st : steps) {
        m.Cursors(0).Position = st.from;
        st.left ? scopes->b_leftClick(nullptr) : scopes->b_rightClick(nullptr);
        EXPECT_EQ(m.Cursors(0).Position, st.to) << st.from;
    }
}

TEST_F(ScreensTest, TheZoomWindowIsWidenedShiftedAndZoomedWithinTheRun) {
    loadSeconds(3600);
    ui::TScope& m = *Tscopes::master();
    f_mess->b_zoom->SetDown(true);
    scopes->b_zoomroiClick(f_mess->b_zoom);
    ASSERT_EQ(scopes->zoomstatus, 1);
    EXPECT_TRUE(f_mess->b_zoomin->Visible());
    EXPECT_FALSE(f_mess->b_left2->Visible());
    EXPECT_EQ(f_mess->b_left->Caption(), "Shift left");
    // A dragged window under 60 s is widened, also at the end of the run.
    m.Cursors(1).Position = 100;
    m.Cursors(2).Position = 130;
    scopes->CursorsPositionChange(&m);
    EXPECT_EQ(scopes->cx1, 100);
    EXPECT_EQ(scopes->cx2, 160);
    // The ends come in reverse order and are sorted first. Widening 3580 to the right would pass
    // the run's end at 3600, so the window is laid against it and starts at 3540.
    m.Cursors(1).Position = 3590;
    m.Cursors(2).Position = 3580;
    scopes->CursorsPositionChange(&m);
    EXPECT_EQ(scopes->cx1, 3540);
    EXPECT_EQ(scopes->cx2, 3600);
    double x0, x1, y0, y1;
    for (ui::TScope* s : Tscopes::channelscopes()) {
        s->ShownRange(x0, x1, y0, y1);
        EXPECT_EQ(x0, 3540);
        EXPECT_EQ(x1, 3600);
        EXPECT_EQ(s->Channels(12).LineWidth(), 12);  // marks widen on short windows
        EXPECT_EQ(s->Channels(13).PointSize(), 4);
    }
    // Shifting right at the end keeps the width and ends at the duration.
    m.Cursors(1).Position = 3000;
    m.Cursors(2).Position = 3560;
    scopes->CursorsPositionChange(&m);
    scopes->b_rightClick(nullptr);
    m.ShownRange(x0, x1, y0, y1);
    EXPECT_EQ(x1, 3600);
    EXPECT_EQ(x1 - x0, 560);
    scopes->b_leftClick(nullptr);  // one tick step back: 2 minutes for a window of 9
    m.ShownRange(x0, x1, y0, y1);
    EXPECT_EQ(x0, 3040 - 120);
    // Zoom in halves by whole tick steps; under 30 s of it nothing happens.
    scopes->b_zoomoffClick(nullptr);
    m.ShownRange(x0, x1, y0, y1);
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(x1, 3600);
    // The whole run of 3600 s is halved to 1800 s, and the window keeps its start.
    scopes->b_zoominClick(nullptr);
    m.ShownRange(x0, x1, y0, y1);
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(x1, 1800);
    // Half of 59 s is 29.5 s, just under the limit, so the view stays as it is. Zooming out from
    // there gives two whole minutes.
    m.ZoomTo(200, 259, 0, 10);
    scopes->b_zoominClick(nullptr);
    m.ShownRange(x0, x1, y0, y1);
    EXPECT_EQ(x1 - x0, 59);
    scopes->b_zoomoutClick(nullptr);
    m.ShownRange(x0, x1, y0, y1);
    EXPECT_EQ(x1 - x0, 120);
    // Region mode: the region bounds move, cursor 0 follows the start.
    f_mess->b_zoom->SetDown(false);
    f_mess->b_roi->SetDown(true);
    scopes->b_zoomroiClick(f_mess->b_roi);
    ASSERT_EQ(scopes->zoomstatus, 2);
    EXPECT_EQ(f_comments->l_total->Caption(), "ROI Values");
    // Cursors 3 and 4 are the region's bounds. They too may be crossed: 50 and 20 become 20 to 50.
    // The second right arrow then moves the end alone, from 50 to 51.
    m.Cursors(3).Position = 50;
    m.Cursors(4).Position = 20;
    scopes->CursorsPositionChange(&m);
    EXPECT_EQ(scopes->cx1, 20);
    EXPECT_EQ(scopes->cx2, 50);
    EXPECT_EQ(m.Cursors(0).Position, 20);
    scopes->b_right2Click(nullptr);
    EXPECT_EQ(scopes->cx2, 51);
}

TEST_F(ScreensTest, AHeldArrowRepeatsAfterHalfASecondWithTenfoldSteps) {
    loadSeconds(3600);
    ui::TScope& m = *Tscopes::master();
    // Holds the arrow until released from another thread after ms; returns the held time.
    auto hold = [&](Tbswitch* b, int ms) {
        m.Cursors(0).Position = 3000;
        scopes->CursorsPositionChange(&m);
        // The mouse-down handler returns only after the release, so this thread cannot send it.
        // The helper thread waits and queues the release, which the application then runs on its
        // own thread while the arrow is held.
        std::thread release([b, ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            ui::Application::Queue([b] { b->OnMouseUp(b, ui::mbLeft, 0, 1, 1); });
        });
        const auto start = std::chrono::steady_clock::now();
        b->OnMouseDown(b, ui::mbLeft, 0, 1, 1);
        const auto held = std::chrono::steady_clock::now() - start;
        release.join();
        return std::chrono::duration_cast<std::chrono::milliseconds>(held).count();
    };
    const auto short_hold = hold(f_mess->b_left, 400);
    // On a busy machine the release can come late and the repeat may have begun. The single step
    // is therefore checked only if the arrow was really held for less than half a second.
    if (short_hold < 500) {
        EXPECT_EQ(m.Cursors(0).Position, 2999);
    }
    EXPECT_EQ(scopes->scope_pfeilfak, 1);
    EXPECT_FALSE(f_mess->b_left->Down());
    hold(f_mess->b_left, 2000);
    // The press gives 2999 and one repeat 2989, which is still above the bound of 2988, so at
    // least two steps of ten are required. The factor must be 1 again afterwards, or the next
    // press would start with a large step.
    EXPECT_LE(m.Cursors(0).Position, 2999 - 1 - 10);  // once at the press, then steps of ten
    EXPECT_EQ(scopes->scope_pfeilfak, 1);
    EXPECT_EQ(f_mess->b_left->Tag(), 1);
}

}  // namespace

namespace {

TEST_F(ScreensTest, TheMainFormShowsTheMeasurementScreenForALoadedMeasurement) {
    trx->allchavar.loaded = true;
    f_main->show_status(false);
    EXPECT_TRUE(f_mess->p_main->Visible());
    EXPECT_TRUE(f_mess->p_loaded->Visible());
    EXPECT_FALSE(f_main->p_bleft->Visible());
    EXPECT_FALSE(f_mess->fr_channelmess1->p_linlog->Visible());
    // Changing the flag alone does not alter the screen; show_buttons has to run to apply it. For
    // the same reason it is called once more after the flag is reset.
    mvvar::koenner = true;
    f_main->show_buttons(false);
    EXPECT_TRUE(f_mess->fr_channelmess1->p_linlog->Visible());
    mvvar::koenner = false;
    f_main->show_buttons(false);
    trx->allchavar.loaded = false;
    f_main->show_status(false);
    EXPECT_FALSE(f_mess->p_main->Visible());
}

TEST_F(ScreensTest, TheGaussPanelKeepsItsStoredStatesWithTheScreen) {
    // The collapsible panel lies on a panel of the screen, its check boxes on panels inside it.
    ui::TCheckBox& yscale = *f_mess->cb_yscalemax;
    // The states are written with regwrite(true), then each is turned round and read back with
    // regwrite(false). What returns to its first state was stored; yscale keeps the later value
    // and so was not.
    f_mess->cp_gauss->setCollapse(true);
    f_mess->cb_panelhide->SetChecked(true);
    yscale.SetChecked(false);
    f_mess->regwrite(true);
    f_mess->cp_gauss->setCollapse(false);
    f_mess->cb_panelhide->SetChecked(false);
    yscale.SetChecked(true);
    f_mess->regwrite(false);
    EXPECT_TRUE(f_mess->cp_gauss->Collapsed());
    EXPECT_TRUE(f_mess->cb_panelhide->Checked());
    EXPECT_TRUE(yscale.Checked());  // "Yaxis to max" is not stored
}

}  // namespace

// The screens work on the measurement system the program gave them, whatever the global names.
TEST_F(ScreensTest, TheScreensWorkOnTheSystemTheyWereGiven) {
    TTrx& given = *trx;
    // The destructor puts the pointer back whichever way the test body is left, so the fixture's
    // teardown finds the engine again.
    struct Restore {
        TTrx* engine;
        ~Restore() { trx = engine; }
    } restore{trx};
    // From here on a screen that still went through the global would meet a null pointer. The test
    // itself uses the reference taken before.
    trx = nullptr;
    given.allchavar.loaded = true;
    given.allchavar.vorcheck = true;
    f_mess->show_it(nullptr);
    EXPECT_TRUE(f_mess->bs_export->Visible());
    f_main->show_buttons(true);
    EXPECT_TRUE(f_main->bs_back->Visible());
    EXPECT_FALSE(f_main->bs_load->Visible());
    // The starting state is read and not assumed, since the toggle only reverses it. The caption
    // names the new state: if activeorg was set, it reads "Bubble Activity" afterwards.
    const bool org = given.allchavar.activeorg;
    f_comments->toggle_activity();
    EXPECT_NE(given.allchavar.activeorg, org);
    EXPECT_EQ(f_comments->l_activity->Caption(), org ? "Bubble Activity" : "Signal Activity");
}
