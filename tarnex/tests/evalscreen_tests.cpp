// The per-second evaluation with the measurement and comment screens: the break switch, the
// warning panel and ACC label of the channel frame, gap comments and the value panels.

#include <cmath>

#include "colours.h"
#include "mvvar.h"
#include "screens_support.h"
#include "uf_filter.h"
#include "uf_volume.h"

namespace P = ut_quen::ENoutpara;

namespace {

// Runs the evaluation with the measurement screen attached and checks the record together with
// what the channel's frame shows. slot(k) and frame(k) belong together: second() fills the slot's
// sums, eval_tcr evaluates them and updates the frame's warning panel and ACC label, draw_tc
// extends the time course, and draw_totalvalues refreshes the value panels. Control also runs the
// other way, as the screen's break button changes what eval_tcr returns.
class EvalScreen : public ScreensTest {
  protected:
    void SetUp() override {
        ScreensTest::SetUp();
        for (auto* c : trx->boardchannels) c->clear_alls();
        trx->allchavar.algovalues[ut_quen::ENalgo::ACC_thresh] = 10;
    }
    Tfr_channelmess& frame(int k) { return *f_mess->frames()[size_t(k)]; }
    // Does not touch the serials, so a test that wants a probe change sets one itself. The ACC
    // averages to 80, well above the threshold of 10 from SetUp.
    void second(int k, int32_t typ) {
        Tvex& v = *slot(k).vex;
        v.sumsec.fill(0);
        v.hisec.fill(0);
        v.rheaderakt.headerprobe.typ = typ;
        v.sumsec[P::zero] = 25;
        v.sumsec[P::last_acc] = 25 * 80;
    }
};

}  // namespace

TEST_F(EvalScreen, BreakWithEmdReportsEmdAndShowsTheWarning) {
    second(0, 1);
    f_mess->bs_break->SetDown(true);
    // Break and disturbance are both present here; the disturbance wins, with -23 instead of the
    // break's -30.
    slot(0).vex->sumsec[P::stoerung] = -2;
    EXPECT_EQ(slot(0).eval_tcr(4), -23);
    EXPECT_EQ(slot(0).rwarning.txt,
              "\x01"
              "EMD detected!!!");
    // No draw call comes between: eval_tcr alone brings the panel and labels up to date.
    EXPECT_TRUE(frame(0).p_warning->Visible());
    EXPECT_EQ(frame(0).l_warning->Caption(),
              "\x01"
              "EMD detected!!!");
    EXPECT_EQ(frame(0).l_acc->Caption(), "ACC = 80%");
    // Break alone: no bubble values, the break text.
    second(0, 1);
    EXPECT_EQ(slot(0).eval_tcr(5), -30);
    EXPECT_EQ(slot(0).rwarning.txt, "Bubble Break On");
    EXPECT_EQ(slot(0).rtc.rbub.num, ut_quen::nanbub);
    f_mess->bs_break->SetDown(false);
    second(0, 1);
    EXPECT_EQ(slot(0).eval_tcr(6), 0);
    EXPECT_FALSE(frame(0).p_warning->Visible());
}

TEST_F(EvalScreen, AChannelResetKeepsTheProbeLabelsOfItsFrame) {
    // As before a measurement: the frames are bound to bubble probes, then every channel is reset.
    for (int k = 0; k < 3; ++k) {
        slot(k).vex->rheaderakt.headerprobe.typ = 1;
        // The kind is set before the frame is bound, so that the labels have a bubble probe to
        // show when the reset comes.
        frame(k).set_messchannel(slot(k).vex.get());
    }
    for (auto* c : trx->boardchannels) c->clear_alls();
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(frame(k).l_typ->Caption(), "Bubble") << k;
        EXPECT_EQ(frame(k).l_probename->Caption(), "Bubble") << k;
        EXPECT_TRUE(frame(k).p_action->Visible()) << k;
    }
}

TEST_F(EvalScreen, AJumpLeavesOneDataLostCommentPerGapSecondAtTheSecondBefore) {
    for (int32_t s : {1, 2, 5}) {
        second(1, 1);
        slot(1).eval_tcr(s);
        EXPECT_EQ(slot(1).draw_tc(), 4);
    }
    int lost = 0;
    // Adds 1 for each log line with the text, since a true comparison counts as 1.
    for (const std::string& l : logLines()) lost += l.find("data lost") != std::string::npos;
    EXPECT_EQ(lost, 2);
    // Each channel's marks have a height of their own, 3 apart: chanr 0 gives 8, 1 gives 5 and 2
    // gives 2. Lost seconds 3 and 4 are marked at 2 and 3, so position 4 keeps the -100 of an
    // entry without a mark.
    const float y = 8.0f - 3.0f * slot(1).vex->rnr.chanr;
    EXPECT_EQ(slot(1).vwarnx0[2], y);
    EXPECT_EQ(slot(1).vwarnx0[3], y);
    EXPECT_EQ(slot(1).vwarnx0[4], -100);
    // The frame's time course shows the appended seconds, a lost one as a gap; the array
    // keeps its marker.
    EXPECT_EQ(frame(1).scope_tc->Channels(0).Count(), size_t(tc_anz));
    EXPECT_TRUE(std::isnan(frame(1).scope_tc->Channels(0).YAt(3)));
    EXPECT_EQ(slot(1).vnum[3], ut_quen::nanbub);
}

TEST_F(EvalScreen, ValuePanelsShowNoDataAndHideOnAProbeError) {
    second(0, 1);
    f_mess->bs_break->SetDown(true);
    slot(0).eval_tcr(3);
    frame(0).p_bubvalues->SetTag(-1);
    slot(0).draw_totalvalues();
    // A break only means that there are no values: the panel stays and its caption is emptied. A
    // probe error, further down, hides the panel instead.
    EXPECT_TRUE(frame(0).p_bubvalues->Visible());
    EXPECT_FALSE(frame(0).p_flow->Visible());
    EXPECT_EQ(frame(0).l_number1->Caption(), "");
    f_mess->bs_break->SetDown(false);
    second(0, 1);
    slot(0).vex->hisec[2002] = 7;
    slot(0).eval_tcr(4);
    slot(0).draw_totalvalues();
    EXPECT_EQ(frame(0).l_number1->Caption(), "Number");
    EXPECT_EQ(frame(0).l_over1->Caption(), "OverRanges (>=2000\xB5m)");
    // A probe changed: the panels go.
    second(0, 1);
    slot(0).vex->rheaderakt.headerprobe.SNstr = "other";
    EXPECT_EQ(slot(0).eval_tcr(5), 1);
    slot(0).draw_totalvalues();
    EXPECT_FALSE(frame(0).p_bubvalues->Visible());
    EXPECT_FALSE(frame(0).p_bubact->Visible());
    // A flow second with too few valid frames while threads run.
    second(2, 2);
    // 10 valid frames of 25 are 40 %, too few for a flow value.
    slot(2).vex->sumsec[P::flowzok] = 10;
    slot(2).eval_tcr(5);
    trx->allchavar.pavo_running = true;
    slot(2).draw_totalvalues();
    // Switched back before the checks, so the running state covers this one drawing only.
    trx->allchavar.pavo_running = false;
    EXPECT_TRUE(frame(2).p_flow->Visible());
    EXPECT_EQ(frame(2).l_flow2->Caption(), "No data");
    EXPECT_TRUE(frame(2).bs_errordetails->Visible());
}

TEST_F(EvalScreen, TheScreensSoundAndFilterButtonsOpenTheirWindows) {
    f_volume = ui::Application::CreateForm<Tf_volume>(nullptr);
    f_filter = ui::Application::CreateForm<Tf_filter>(nullptr);
    // Called once both windows exist, before the buttons that open them are clicked.
    bindToScreens();
    f_mess->b_sound->Click();
    EXPECT_TRUE(f_volume->Visible());
    f_volume->show_it(false);
    // Closing the window from its own side must also release the button that opened it.
    EXPECT_FALSE(f_mess->b_sound->Down());
    f_mess->b_filter->Click();
    EXPECT_TRUE(f_filter->Visible());
    f_filter->b_filter2->Click();
    EXPECT_FALSE(f_filter->Visible());
    // One choice in the filter window shows up in two places, on the measurement screen and in the
    // settings.
    EXPECT_EQ(f_mess->b_filter->Caption(), "EMD delete");
    EXPECT_EQ(f_mess->b_filter->Font().Color(), cfilter);
    EXPECT_EQ(f_settings->b_filter->Caption(), "EMD delete");
    EXPECT_FALSE(f_mess->b_filter->Down());
    ui::Free(f_filter);
    // The pointer is global and would outlast the freed form, so it is cleared at once.
    f_filter = nullptr;
    ui::Free(f_volume);
    f_volume = nullptr;
}
