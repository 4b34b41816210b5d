// The live window on a file simulation through the real thread manager and calculation:
// pausing and stepping, the options reaching the calculation, the self-pause on a disturbed
// frame, the live export and the bounded peak list.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "colours.h"
#include "mv_datetime.h"
#include "mv_oreg.h"
#include "rawgen.h"
#include "trx_support.h"
#include "trxthrmgmt.h"
#include "u_messen.h"
#include "uf_filter.h"
#include "uf_live.h"
#include "uf_volume.h"
#include "ufr_channelmess.h"
#include "volumo.h"

namespace fs = std::filesystem;
namespace P = ut_quen::ENoutpara;
namespace A = ut_quen::ENoutarr;

namespace {

class Live : public TrxTest {
  protected:
    void SetUp() override {
        TrxTest::SetUp();
        make();
        ASSERT_EQ(trx->reset(false), 3);  // no board: a file simulation
        f_live = ui::Application::CreateForm<Tf_live>(nullptr);
        bindToScreens();
        f_live->bsw_cont->SetTag(1);
    }
    void TearDown() override {
        if (trx && trx->allchavar.pavo_running) trx->pavo_stop(true);
        ui::Free(f_live);
        f_live = nullptr;
        uf_live_free();
        for (Tatomic& s : livegate.cbstep) s.store(0);
        TrxTest::TearDown();
    }
    // A file of `frames` frames for slot 0 and the start of its simulation.
    void startSimulation(uint32_t frames) {
        rawgen::Scene scene = rawgen::Scene::demo();
        trx->allchavar.simdat = dir.file("sim0.rawvo3");
        ASSERT_TRUE(rawgen::writeRawFile(trx->allchavar.simdat, scene, rawgen::Layout::firmware7(),
                                         frames));
        ASSERT_EQ(trx->set_simdats(trx->allchavar.simdat), 1);
        ASSERT_EQ(trx->get_simdatheaders(), 3);  // the other slots replay the chosen file
        f_settings->cb_siminfinite->set_checked(false);
        trx->allchavar.simpause = 2;
        for (auto* c : trx->boardchannels) {
            c->clear_alls();
            c->vex->sim = true;
            c->vex->rheaderakt.mtime_ms0 = -1;
            c->vex->rheaderstart = c->vex->rheaderakt;
            c->vex->overtimer->init(overtout * 1000);
        }
        trx->allchavar.abs_starttime = nowDateTime();
        ASSERT_EQ(trx->pavo_start(), 0);
    }
    Tvexdatacalc& slot0() { return *trx->boardchannels[0]; }
    float liveFrame() { return slot0().liverow(A::erg)[P::frame]; }
    // Presses a navigator button once the pass waits in the live window.
    void pressWhenPaused(TNavigateBtn b) {
        ui::Application::Queue([this, b] {
            if (f_live->bsw_cont->Tag() == 0)
                f_live->navi_framesClick(nullptr, b);
            else
                pressWhenPaused(b);
        });
    }
    // One pass released by button b; the frame the window took.
    float step(TNavigateBtn b) {
        pressWhenPaused(b);
        const int before = slot0().atom2live->getflagval();
        u_messen::getdata(*trx);
        EXPECT_EQ(before, Tatomicstate::ready);
        EXPECT_TRUE(
            waitFor([&] { return slot0().atom2live->getflagval() == Tatomicstate::ready; }, 10000));
        return liveFrame();
    }
};

}  // namespace

TEST_F(Live, ASimulationWithoutBoardsEndsWithItsThreads) {
    f_live->Show();
    startSimulation(60);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!trx->allchavar.messcanceled && std::chrono::steady_clock::now() < end)
        u_messen::getdata(*trx);
    EXPECT_TRUE(trx->allchavar.messcanceled);
    for (uint8_t s = 0; s < 3; ++s) EXPECT_NE(ThrMgmt_GetThrState(s), 1);
    EXPECT_GT(liveFrame(), 0);
    EXPECT_GE(slot0().rtc_lasttime, 1);
}

TEST_F(Live, PausedNextStepsOnePassAndLastJumpsTenRecords) {
    f_live->Show();
    f_live->bsw_cont->SetDown(true);
    f_live->bsw_contClick(nullptr);
    EXPECT_EQ(f_live->bsw_cont->Caption(), "Cont");
    startSimulation(400);
    ASSERT_TRUE(
        waitFor([&] { return slot0().atom2live->getflagval() == Tatomicstate::ready; }, 10000));
    float last = step(nbNext);
    for (int i = 0; i < 4; ++i) {
        const float f = step(nbNext);
        EXPECT_EQ(f, last + 1) << i;
        last = f;
    }
    // The reader picks its next record when it reads one: the frames already offered and
    // read come first.
    step(nbLast);
    step(nbLast);
    last = step(nbLast);
    for (int i = 0; i < 3; ++i) {
        const float f = step(nbLast);
        EXPECT_EQ(f, last + 10) << i;
        last = f;
    }
    EXPECT_EQ(livegate.cbstep[1].load(), 10);  // every device takes the step
    f_live->b_closeClick(nullptr);
    EXPECT_FALSE(f_live->bsw_cont->Down());
    EXPECT_FALSE(livegate.paused.load());
    EXPECT_FALSE(livegate.visible.load());
}

// A replay paused in the window holds its reading thread at the frame it offered; the thread
// goes on as soon as the pause ends, although the window never took that frame.
TEST_F(Live, APausedReplayHoldsItsOfferUntilThePauseEnds) {
    f_live->Show();
    f_live->bsw_cont->SetDown(true);
    f_live->bsw_contClick(nullptr);
    startSimulation(400);
    ASSERT_TRUE(
        waitFor([&] { return slot0().atom2live->getflagval() == Tatomicstate::ready; }, 10000));
    auto offered = [&] {
        return slot0().atom2live->zw_outarr[A::erg * tatom2live::stride + P::frame];
    };
    const float held = offered();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(offered(), held);
    f_live->bsw_cont->SetDown(false);
    f_live->bsw_contClick(nullptr);
    EXPECT_TRUE(waitFor([&] { return offered() > held; }, 10000));
}

// A reading thread held by the paused window lets go once the stop begins: the stop ends in
// time and the threads end by themselves.
TEST_F(Live, APausedWindowHoldsNoThreadPastTheStop) {
    f_live->Show();
    f_live->bsw_cont->SetDown(true);
    f_live->bsw_contClick(nullptr);
    startSimulation(400);
    ASSERT_TRUE(
        waitFor([&] { return slot0().atom2live->getflagval() == Tatomicstate::ready; }, 10000));
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(trx->pavo_stop(true), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(4500));
    EXPECT_EQ(trx->last_error, 0);
    for (uint8_t s = 0; s < 3; ++s) EXPECT_NE(ThrMgmt_GetThrState(s), 1);
}

TEST_F(Live, SetAndSendReachesTheCalculation) {
    f_live->algo(0, trx->allchavar.algovalues.data());
    EXPECT_EQ(f_live->sg_algo->Cells(0, 2), "2: " + std::string(ut_quen::algodefaults[2].text));
    EXPECT_EQ(f_live->sg_algo->Cells(1, 0), "4095.00");
    f_live->sg_algo->SetCells(1, 2, "77");
    f_live->sg_algo->SetCells(1, 4, "12,5");
    startSimulation(200);
    f_live->b_sendalgoClick(nullptr);
    EXPECT_EQ(trx->allchavar.algovalues[2], 77.0f);
    EXPECT_EQ(trx->allchavar.algovalues[4], 12.5f);
    EXPECT_EQ(f_live->sg_algo->Cells(1, 4), "12.50");
    EXPECT_EQ(f_settings->fr_threshmeasure->value(), 77.0f);
    EXPECT_EQ(f_settings->fr_minACC->value(), 12.5f);
    // The calculation's next frames use the measure threshold sent.
    EXPECT_TRUE(waitFor(
        [&] {
            u_messen::getdata(*trx);
            return slot0().liverow(A::erg)[P::threshopt] == 77.0f;
        },
        20000));
}

// A value edited in the grid is in the option table once the window closes, and stored
// under its name; the check lists keep their states.
TEST_F(Live, ClosingTheWindowKeepsTheEditedOptions) {
    f_live->Show();
    f_live->sg_algo->SetCells(1, ut_quen::ENalgo::fwrongdirfak, "6");
    f_live->cbl_time->SetChecked(7, true);
    f_live->Close();
    EXPECT_FALSE(f_live->Visible());
    EXPECT_EQ(trx->allchavar.algovalues[ut_quen::ENalgo::fwrongdirfak], 6.0f);
    auto* reg = mvtools::oreg->reg;
    ASSERT_NE(reg, nullptr);
    EXPECT_TRUE(reg->ReadBool("f_live cbl_time", "7", false));
    const std::string name = trx->allchavar.algostrings[ut_quen::ENalgo::fwrongdirfak];
    EXPECT_EQ(reg->ReadFloat("f_live ALGOS", name, 0), 6.0);
    // A new window reads the list states back.
    ui::Free(f_live);
    f_live = ui::Application::CreateForm<Tf_live>(nullptr);
    bindToScreens();
    EXPECT_TRUE(f_live->cbl_time->Checked(7));
    EXPECT_TRUE(f_live->fr_scope2->scope1->Channels(7).Visible());
}

TEST_F(Live, ADisturbedFramePausesTheWindowAndColoursItsText) {
    f_live->Show();
    Tvexdatacalc& c = slot0();
    c.vex->rnr.devid = 0;
    c.vex->rheaderakt.headerprobe.typ = 1;
    for (float st : {3.0f, -2.0f}) {
        SCOPED_TRACE(st);
        f_live->bsw_cont->SetDown(false);
        f_live->bsw_cont->SetTag(1);
        c.liverow(A::erg)[P::stoerung] = st;
        c.ovap_status.live = 1;
        pressWhenPaused(nbNext);
        f_live->show_live();
        EXPECT_TRUE(f_live->bsw_cont->Down());
        EXPECT_EQ(f_live->fr_scope1->Memo->Font().Color(), st > 0 ? ui::clRed : ui::clFuchsia);
        EXPECT_EQ(f_live->fr_scope1->Memo->Lines().Count(), 4);
        EXPECT_EQ(c.ovap_status.live, -1);
    }
    const std::string l1 = f_live->fr_scope1->Memo->Lines()[0];
    EXPECT_EQ(l1.substr(0, 25), "Zeit:   tim=0000.0  fra=0");
}

TEST_F(Live, TheLiveExportWritesEveryFrameOutsideThePreCheck) {
    const fs::path before = fs::current_path();
    fs::current_path(dir.folder());
    Tvexdatacalc& c = slot0();
    c.vex->rheaderakt.headerprobe.typ = 1;
    f_live->cb_csvexport->SetChecked(true);
    c.liverow(A::erg)[P::frame] = 41;
    c.liverow(A::Iin)[600] = 1.234f;
    f_live->show_did(0, f_live->fr_scope1, c);
    c.liverow(A::erg)[P::frame] = 42;
    f_live->show_did(0, f_live->fr_scope1, c);
    trx->allchavar.vorcheck = true;
    f_live->show_did(0, f_live->fr_scope1, c);
    uf_live_free();
    fs::current_path(before);
    std::ifstream in(dir.file("live_export0.txt"));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 2050u);
    EXPECT_EQ(lines[0], "41;512;0.00;0.00;0.00;0.00;0.00;0.00;0.00\r");
    EXPECT_EQ(lines[88], "41;600;1.23;0.00;0.00;0.00;0.00;0.00;0.00\r");
    EXPECT_EQ(lines[1025].substr(0, 7), "42;512;");
}

TEST_F(Live, ThePeakListIsBoundedByTheFramesOwnCount) {
    Tvexdatacalc& c = slot0();
    float* e = c.liverow(A::erg);
    float* b = c.liverow(A::Bubbles);
    e[P::bubanz] = 5000;  // more than the row holds
    b[0] = 3;
    const float bubbles[3][2] = {{700, 120}, {5000, 80}, {-4, 60}};
    for (int k = 0; k < 3; ++k) {
        b[10 * k + 2] = bubbles[k][0];
        b[10 * k + 3] = bubbles[k][1];
    }
    EXPECT_EQ(f_live->show_peaks_ovap(0, f_live->fr_scope1, c), "DID=0; Anz=3; [700:120] ");
    EXPECT_EQ(c.livepeaks2[700], 120);
    b[0] = 1e9f;
    e[P::bubanz] = 0;
    e[P::nbubanz] = -900;
    EXPECT_EQ(f_live->show_peaks_ovap(0, f_live->fr_scope1, c).substr(0, 17), "DID=0; Anz=204; [");
    // The size classes of the bar view take the same bound.
    c.dr_hilogy.fill(0);
    c.bubble2hilogy(b, c.dr_hilogy.data());
    float total = 0;
    for (float v : c.dr_hilogy) total += v;
    EXPECT_LE(total, 204);
}

// ---- filter window ---------------------------------------------------------------------------

namespace {

class Filter : public Live {
  protected:
    void SetUp() override {
        Live::SetUp();
        f_filter = ui::Application::CreateForm<Tf_filter>(nullptr);
        bindToScreens();
    }
    void TearDown() override {
        ui::Free(f_filter);
        f_filter = nullptr;
        Live::TearDown();
    }
    std::string grid(int row) const { return f_live->sg_algo->Cells(1, row); }
    void open() {
        f_settings->b_filter->SetDown(true);
        f_settings->b_filter->OnClick(f_settings->b_filter);
        ASSERT_TRUE(f_filter->Visible());
    }
};

}  // namespace

TEST_F(Filter, AChoiceWhileThreadsRunGoesIntoTheGridTheButtonAndTheCalculation) {
    startSimulation(200);
    const struct {
        Tbswitch* Tf_filter::*button;
        const char* caption;
        const char* use;
        ui::TColor colour;
    } cases[] = {{&Tf_filter::b_filter2, "EMD delete", "3", cfilter},
                 {&Tf_filter::b_filter1, "EMD detect", "2", cfilter},
                 {&Tf_filter::b_filter0, "Filter off", "1", ui::clBlack}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        open();
        (f_filter->*c.button)->Click();
        EXPECT_FALSE(f_filter->Visible());
        // The send rewrites the grid with two decimals.
        EXPECT_EQ(grid(ut_quen::ENalgo::ovap_use), std::string(c.use) + ".00");
        EXPECT_EQ(grid(ut_quen::ENalgo::fStDv_fak), "2.00");
        EXPECT_EQ(f_settings->b_filter->Caption(), c.caption);
        EXPECT_EQ(f_settings->b_filter->Font().Color(), c.colour);
        EXPECT_FALSE(f_settings->b_filter->Down());
        // Sent at once: the table holds the choice.
        EXPECT_EQ(trx->allchavar.algovalues[ut_quen::ENalgo::ovap_use], std::stof(c.use));
    }
}

TEST_F(Filter, AllButtonsUpMeanFilterOffAndTheWindowClosesAfterFiveSeconds) {
    open();
    f_filter->b_filter2->SetDown(true);
    f_filter->b_filter2->SetDown(false);
    EXPECT_EQ(f_filter->choice(), 0);
    f_filter->Hide();
    EXPECT_TRUE(f_filter->b_filter0->Down());
    EXPECT_EQ(grid(ut_quen::ENalgo::ovap_use), "1");
    open();
    f_filter->showtimerTimer(nullptr);
    EXPECT_EQ(f_filter->Caption(), " Filter Control  (5s)");
    f_filter->starttime -= 6.0 / 86400.0;
    f_filter->showtimerTimer(nullptr);
    EXPECT_FALSE(f_filter->Visible());
    EXPECT_TRUE(f_filter->b_filter0->Down());
}

// ---- audio window
// --------------------------------------------------------------------------------

namespace {

class Volume : public Live {
  protected:
    void SetUp() override {
        Live::SetUp();
        f_volume = ui::Application::CreateForm<Tf_volume>(nullptr);
        bindToScreens();
    }
    void TearDown() override {
        ui::Free(f_volume);
        f_volume = nullptr;
        Live::TearDown();
    }
};

}  // namespace

TEST_F(Volume, OnlyBubbleProbesCanSoundAndTheLastOneOffMutes) {
    EXPECT_TRUE(uf_volume::is_init);
    EXPECT_TRUE(f_volume->cb_mute->Checked());  // muted at start
    const int32_t kinds[3] = {1, 2, 0};
    for (int k = 0; k < 3; ++k) {
        auto& p = trx->boardchannels[size_t(k)]->vex->rheaderakt.headerprobe;
        p.typ = kinds[k];
        p.selposition = "venous";
        f_volume->board(k)->SetChecked(true);
    }
    // Slot A's box takes its frame's probe kind and position.
    auto* frame = new Tfr_channelmess(nullptr);
    frame->l_typ->SetCaption("Bubble");
    frame->l_pos->SetCaption("venous");
    bind_channel_frame(*trx->boardchannels[0], frame);
    f_volume->show_it(true);
    bind_channel_frame(*trx->boardchannels[0], nullptr);
    ui::Free(frame);
    EXPECT_TRUE(f_volume->Visible());
    EXPECT_TRUE(f_volume->cb_boardA->Enabled());
    EXPECT_EQ(f_volume->cb_boardA->Caption(), "Bubble venous");
    for (ui::TCheckBox* b : {f_volume->cb_boardb, f_volume->cb_boardC}) {
        EXPECT_FALSE(b->Enabled());
        EXPECT_FALSE(b->Checked());
    }
    // Without a sound card every loudspeaker call fails and the controls show the library's
    // state: muted, volume 0.
    const bool card = rvaudio_get_mute() >= 0;
    f_volume->cb_mute->SetChecked(false);
    EXPECT_EQ(f_volume->cb_mute->Checked(), !card ? true : false);
    if (!card) {
        EXPECT_EQ(f_volume->tb_volume->Position(), 0);
    }
    // The last board box cleared ticks the mute box.
    f_volume->cb_boardA->SetChecked(false);
    EXPECT_TRUE(f_volume->cb_mute->Checked());
    // The countdown closes the window.
    f_volume->starttime = nowDateTime();
    f_volume->showtimerTimer(nullptr);
    EXPECT_EQ(f_volume->Caption(), " Audio Control  (5s)");
    f_volume->starttime -= 6.0 / 86400.0;
    f_volume->showtimerTimer(nullptr);
    EXPECT_FALSE(f_volume->Visible());
}
