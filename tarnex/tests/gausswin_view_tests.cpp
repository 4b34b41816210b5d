// The Gauss histogram window on a loaded measurement of three bubble channels, rendered
// through the Qt view.

#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <cmath>
#include <cstdlib>

#include "db_support.h"
#include "foreign_user_support.h"
#include "gauss_dll.h"
#include "mv_omess.h"
#include "mvtools.h"
#include "mvvar.h"
#include "png_support.h"
#include "screens_support.h"
#include "temp_dir.h"
#include "u_fileconvert.h"
#include "uf_autoeval.h"
#include "uf_def.h"
#include "ui_qt.h"

namespace {

class GaussView : public ScreensTest {
  protected:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ui_qt::install();
        ScreensTest::SetUp();
    }
    void TearDown() override {
        gauss_free();
        uf_def::gauss_view = nullptr;
        delete fileconvert;
        fileconvert = nullptr;
        ScreensTest::TearDown();
        ui_qt::uninstall();
    }
    // The peak centre of display channel n.
    double displayMean(int n) {
        for (int s = 0; s < 3; ++s)
            if (trx->boardchannels[size_t(s)]->vex->rnr.chanr == n) return mu[s];
        return -1;
    }
    const double mu[3] = {80, 150, 260};
    // A stored measurement of three bubble channels with one peak each (centres 80, 150 and
    // 260 um), loaded; the window's data source is the program's own callback.
    void loadThreePeaks() {
        const double sd[3] = {15, 25, 40};
        for (int k = 0; k < 3; ++k) {
            probe(k).typ = 1;
            probe(k).probecolor = uint8_t(k + 1);
            probe(k).probesize = 1;
            probe(k).selected_pos = int8_t(k + 1);
            probe(k).setstrings();
            trx->boardchannels[k]->vex->rnr.chanr = uint8_t(k);
        }
        f_status->show_status(true);  // the frames take the probes' colours
        fileconvert = new tfileconvert;
        bindToScreens();
        const std::string dat = dir.file("M0001.trx");
        trx->anzdev = 3;
        ASSERT_TRUE(blockfile->new_(dat));
        for (int s = 1; s <= 60; ++s) {
            for (int b = 0; b < 3; ++b) {
                std::array<float, ut_quen::hiseclen> hs{};
                for (int j = 0; j <= 600; ++j)
                    hs[size_t(j)] = float(std::nearbyint(
                        20 * std::exp(-std::pow(j - mu[b], 2) / (2 * sd[b] * sd[b]))));
                ASSERT_EQ(blockfile->save_hisec(b, s, hs.data()), 0);
                r_tc r;
                r.rnr = {uint8_t(b), uint8_t(b), uint8_t(b)};
                r.typ = 1;
                r.time = s;
                r.rbub = {0, 0, 0, 60, 1, 2};
                ASSERT_EQ(blockfile->work_rtc(false, r, s, b), 0);
            }
        }
        blockfile->close();
        ASSERT_EQ(blockfile->load(dat), 0);
        gauss_create();
        gauss_setcallbackproc(&uf_def::callback_gauss);
        uf_def::gauss_view = [] {
            uf_def::r_gaussview v;
            for (size_t c = 0; c < 3; ++c) {
                v.whole[c] = true;
                v.counts[c] = true;
                v.colour[c] = mvvar::colarr_cha[c];
            }
            return v;
        };
    }
};

TEST_F(GaussView, ThreeChannelsOfALoadedMeasurementAreFittedAndDrawn) {
    loadThreePeaks();
    Tf_gausshist& g = *f_gauss;
    g.rg_function->SetItemIndex(1);  // "fit 3 para"
    g.Show();
    gauss_refresh();
    ui::Application::ProcessMessages();
    // The window's channels are the display channels.
    for (int k = 1; k <= 3; ++k) {
        const dat_rec& d = g.ch(k);
        EXPECT_EQ(d.datanz, 200) << k;
        EXPECT_TRUE(d.an) << k;
        EXPECT_NEAR(d.gr.para[1], displayMean(k - 1), 6) << k;  // class centres are 10 um apart
        EXPECT_TRUE(std::isfinite(d.gr.chisquare)) << k;
        EXPECT_EQ(g.colgrid->Cells(k, 1), "0");
        EXPECT_EQ(g.colgrid->Cells(k, 2), "2000");
        EXPECT_FALSE(g.colgrid->Cells(k, 11).empty()) << k;     // "µ=Mean" of the 2024 layout
        EXPECT_TRUE(g.scope->Channels(k + 11).Visible()) << k;  // "all peak"
        EXPECT_GT(g.scope->Channels(k + 11).Count(), 0u) << k;
    }
    EXPECT_EQ(g.colgrid->Cells(0, 11), "\xB5=Mean");
    EXPECT_FLOAT_EQ(g.chw, 10.0f);
    // A fit far off gives a chi-square in exponent form; the table shows it whole.
    g.ch(2).gr.chisquare = 22960;
    g.fill_table();
    EXPECT_EQ(g.colgrid->Cells(2, 4), "2.296E+04");
    g.FormResize(&g);
    ui::Application::ProcessMessages();
    {
        QWidget* grid = ui_qt::widgetOf(g.colgrid);
        ASSERT_NE(grid, nullptr);
        QFont bold = grid->font();
        bold.setBold(true);
        const QFontMetrics fm(bold);
        int total = 0;
        for (int c = 0; c < g.colgrid->ColCount(); ++c) {
            total += g.colgrid->ColWidths(c) + 1;
            for (int r = 0; r < g.colgrid->RowCount(); ++r) {
                const QString text = QString::fromLatin1(g.colgrid->Cells(c, r).c_str());
                EXPECT_LE(fm.horizontalAdvance(text) + 2, g.colgrid->ColWidths(c))
                    << c << "," << r << " \"" << text.toStdString() << "\"";
            }
        }
        // The columns lie in the grid's room, none pushed out of sight.
        const auto* area = qobject_cast<QAbstractScrollArea*>(grid);
        EXPECT_LE(total, area ? area->viewport()->width() : grid->width());
    }
    const std::string png = dir.file("gauss.png");
    ASSERT_TRUE(g.SaveToPng(png));
    EXPECT_GT(colours(png), 8u);
    for (const auto& line : ui_qt::clippedCaptions(&g)) ADD_FAILURE() << line;
    keep(png, "tarnex_gauss.png");
    // The evaluation choices page.
    g.pc_right->SetActivePage(g.ts_para);
    ui::Application::ProcessMessages();
    const std::string png2 = dir.file("gauss_para.png");
    ASSERT_TRUE(g.SaveToPng(png2));
    for (const auto& line : ui_qt::clippedCaptions(&g)) ADD_FAILURE() << line;
    keep(png2, "tarnex_gauss_para.png");
}

}  // namespace

// Another local user at the temporary folder while the histogram is printed: a file of theirs
// that anybody may write and a link to the user's file at the name the print's picture took
// there, and every name that appears read and swapped. The picture goes to the print preview
// without touching the folder.
TEST_F(GaussView, APrintGivesAnotherUserAtTheTemporaryFolderNothing) {
    if (!ForeignUser::possible()) GTEST_SKIP() << "a second user's identity needs root";
    loadThreePeaks();
    Tf_gausshist& g = *f_gauss;
    g.Show();
    gauss_refresh();
    ui::Application::ProcessMessages();
    const std::filesystem::path mine = dir.path() / "mine.txt";
    writeAll(mine.string(), "the user's own");
    mvtest::TempDir shared("shared");
    const std::string pid = std::to_string(::getpid());
    const TmpdirAt tmp(shared.path());
    ForeignUser other(shared.path(), {"gauss_print_" + pid + ".png", "gauss_print_" + pid + ".bmp"},
                      mine, {mine});
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrCancel));
    g.m_printClick();
    const ForeignUser::Report got = other.stop();
    ASSERT_TRUE(got.ready);
    EXPECT_EQ(ui::Responder::Pending(), 0u) << "no picture reached the print preview";
    for (const auto& n : got.seen) ADD_FAILURE() << "appeared in the temporary folder: " << n;
    for (const auto& n : got.written) ADD_FAILURE() << "written into the other's file: " << n;
    for (const auto& n : got.opened) ADD_FAILURE() << "the other user opened " << n;
    EXPECT_EQ(readAll(mine.string()), "the user's own");
    EXPECT_TRUE(g.Visible());
}

TEST_F(GaussView, TheHistogramStatisticFillsThePanelAndMarksTheScopes) {
    loadThreePeaks();
    f_mess->SetBounds(0, 0, 1600, 1000);
    f_mess->p_main->SetVisible(true);
    f_mess->Show();
    f_mess->bs_logs->SetDown(true);
    f_mess->show_it(f_mess->bs_logs);
    f_mess->FormResize(f_mess);
    f_mess->cb_yscalemax->SetChecked(false);
    f_mess->silent = true;  // no progress window
    f_mess->b_gaussnumClick(f_mess->b_gaussnum);
    EXPECT_TRUE(f_mess->b_gaussnum->Enabled());
    EXPECT_FALSE(mvtools::omessage->visible());
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        Tfr_channelmess* fr = f_mess->frames()[size_t(k)];
        EXPECT_EQ(fr->aktscopechannel, 3);
        const double m = std::stod(f_mess->sg_gauss->Cells(k + 1, 1));
        EXPECT_NEAR(m, displayMean(k), 1);
        EXPECT_FALSE(f_mess->sg_gauss->Cells(k + 1, 7).empty());  // QW
        // The box of the quartiles near the top of the scope.
        ui::TScope* s = fr->scope_hi;
        const double c = s->YAxis().Max();
        ASSERT_EQ(s->Channels(8).Count(), 9u);
        EXPECT_NEAR(s->Channels(8).YAt(0), c - c / 6, 1e-3 * c);
        EXPECT_NEAR(s->Channels(8).YAt(1), 0.75 * c, 1e-3 * c);
        EXPECT_TRUE(s->Channels(9).Visible());
        EXPECT_NEAR(s->Cursors(0).Position, f_gauss->ch(k + 1).gr.para[1], 1e-9);
    }
    EXPECT_EQ(f_mess->sg_gauss->Cells(0, 4), "Median \xB5m");
    f_mess->cp_gauss->SetVisible(true);  // expert view
    ui::Application::ProcessMessages();
    for (const auto& line : ui_qt::clippedCaptions(f_mess)) ADD_FAILURE() << line;
    const std::string png = dir.file("stat.png");
    ASSERT_TRUE(f_mess->SaveToPng(png));
    EXPECT_GT(colours(png), 8u);
    keep(png, "tarnex_gauss_statistic.png");
    // A box low in the scope with "Yaxis to max"; hiding the probe info hides every frame's.
    f_mess->cb_yscalemax->SetChecked(true);
    f_mess->gausscalc();
    ui::TScope* s = f_mess->frames()[0]->scope_hi;
    EXPECT_NEAR(s->Channels(8).YAt(0), s->YAxis().Max() / 8, 1e-3 * s->YAxis().Max());
    f_mess->cb_panelhide->SetChecked(true);
    for (Tfr_channelmess* fr : f_mess->frames()) EXPECT_FALSE(fr->p_probes->Visible());
    // A fit with mean 0 shows "-" as deviation.
    f_gauss->ch(1).gr.para[1] = 0;
    f_mess->gaussgrid(nullptr);
    EXPECT_EQ(f_mess->sg_gauss->Cells(1, 2), "-");
    // A channel without a bubble probe gets no column and no marks.
    Tvexdatacalc& flow = slot(2);
    flow.vex->rheaderakt.headerprobe.typ = 2;
    const int col = flow.vex->rnr.chanr + 1;
    f_mess->gausscalc();
    EXPECT_EQ(f_mess->sg_gauss->Cells(col, 1), "");
    ui::TScope* fs = f_mess->frames()[size_t(col - 1)]->scope_hi;
    EXPECT_FALSE(fs->Channels(8).Visible());
    EXPECT_FALSE(fs->Channels(9).Visible());
}

namespace {

// Three stored reference measurements (optical sizes 100, 150 and 200 um in the records'
// identifiers, one record whose identifier is no number) whose three bubble channels measure
// 105, 165 and 225 um; the walk over them stands in for the archive window's.
class AutoEval : public GaussView {
  protected:
    void SetUp() override {
        GaussView::SetUp();
        for (int k = 0; k < 3; ++k) {
            probe(k).typ = 1;
            probe(k).probecolor = uint8_t(k + 1);
            probe(k).probesize = 1;
            probe(k).selected_pos = int8_t(k + 1);
            probe(k).bubprobe.calib_A = 1;
            probe(k).bubprobe.calib_B = -85;
            probe(k).setstrings();
        }
        f_status->show_status(true);
        fileconvert = new tfileconvert;
        bindToScreens();
        trx->anzdev = 3;
        const int sizes[4] = {105, 165, 225, 165};
        for (int m = 0; m < 4; ++m) {
            const std::string dat = dir.file("M" + std::to_string(m) + ".trx");
            ASSERT_TRUE(blockfile->new_(dat));
            for (int s = 1; s <= 10; ++s)
                for (int b = 0; b < 3; ++b) {
                    std::array<float, ut_quen::hiseclen> hs{};
                    hs[size_t(sizes[m] - 10)] = 1;
                    hs[size_t(sizes[m])] = 2;
                    hs[size_t(sizes[m] + 10)] = 1;
                    ASSERT_EQ(blockfile->save_hisec(b, s, hs.data()), 0);
                    r_tc r;
                    r.rnr = {uint8_t(b), uint8_t(b), uint8_t(b)};
                    r.typ = 1;
                    r.time = s;
                    ASSERT_EQ(blockfile->work_rtc(false, r, s, b), 0);
                }
            blockfile->close();
            ASSERT_EQ(blockfile->load(dat), 0);  // writes the derived files
        }
        gauss_create();
        gauss_setcallbackproc(&uf_def::callback_gauss);
        uf_def::gauss_view = [] {
            uf_def::r_gaussview v;
            for (size_t c = 0; c < 3; ++c) {
                v.whole[c] = true;
                v.counts[c] = true;
                v.colour[c] = mvvar::colarr_cha[c];
            }
            return v;
        };
        f_autoeval = ui::Application::CreateForm<Tf_autoeval>(nullptr);
        bindToScreens();
        f_autoeval->init();
        f_autoeval->rg_calc->SetItemIndex(1);  // "nur his2000"
        f_autoeval->rg_stat->SetItemIndex(0);  // "Mean"
        f_autoeval->cb_fast->SetChecked(true);
        evalwalk.setcallback = [this](void (*cb)()) { callback = cb; };
        evalwalk.canceled = [this] { return canceled; };
        evalwalk.setcanceled = [this](bool v) { canceled = v; };
        evalwalk.evaluation = [this](int32_t) {
            if (onwalk) onwalk(walks);
            const char* ids[4] = {"100", "150", "200", "n/a"};
            for (int m = 0; m < measurements && !canceled; ++m) {
                PatDB->actpat.ident = "P" + std::to_string(m);
                PatDB->actrec.ident = ids[m];
                PatDB->dbdatadir = dir.folder();
                PatDB->actrec.path = "M" + std::to_string(m);
                if (callback) callback();
            }
            if (++walks >= rounds) canceled = true;  // as "Cancel" at the end of the walk
            return canceled ? 102 : 0;
        };
        // "Start" asks for the expert code; the user gives it.
        mvtools::set_expert_code_entry([] { return true; });
    }
    void TearDown() override {
        mvtools::set_expert_code_entry({});
        mvvar::koenner = false;
        evalwalk = {};
        ui::Free(f_autoeval);
        f_autoeval = nullptr;
        calib_default = {};
        GaussView::TearDown();
    }
    Tf_autoeval& a() { return *f_autoeval; }
    void (*callback)() = nullptr;
    bool canceled = false;
    int walks = 0, rounds = 1, measurements = 4;
    std::function<void(int)> onwalk;
};

// The window says which histogram it fits: counts or volumes; the table's "Count" row counts
// the whole units of the classes for either.
TEST_F(GaussView, TheWindowNamesTheFittedHistogramAndKeepsItsCountRow) {
    loadThreePeaks();
    Tf_gausshist& g = *f_gauss;
    g.Show();
    const struct {
        bool counts;
        const char *caption, *sumrow;
    } cases[] = {{false, "gauss fit: Volume histogram in nl", "Count"},
                 {true, "gauss fit: Number histogram", "Count"}};
    for (const auto& c : cases) {
        uf_def::gauss_view = [&c] {
            uf_def::r_gaussview v;
            for (size_t k = 0; k < 3; ++k) {
                v.whole[k] = true;
                v.counts[k] = c.counts;
                v.colour[k] = mvvar::colarr_cha[k];
            }
            return v;
        };
        gauss_refresh();
        ui::Application::ProcessMessages();
        EXPECT_EQ(g.Caption(), c.caption);
        EXPECT_EQ(g.colgrid->Cells(0, 3), c.sumrow);
    }
}

}  // namespace

TEST_F(AutoEval, ARoundGivesTheRegressionFactorOfEveryChannel) {
    a().b_startClick();
    EXPECT_TRUE(a().b_start->Enabled());
    EXPECT_EQ(a().ranz, 4);
    EXPECT_EQ(a().sg1->Cells(0, 1), "P0");
    EXPECT_EQ(a().sg1->Cells(1, 1), "100");
    EXPECT_EQ(a().sg1->Cells(1, 4), "n/a");
    const double opt[3] = {100, 150, 200}, meas[3] = {105, 165, 225};
    double sxy = 0, sxx = 0;
    for (int m = 0; m < 3; ++m) {
        sxy += opt[m] * meas[m];
        sxx += opt[m] * opt[m];
    }
    for (int q = 0; q < 3; ++q) {
        SCOPED_TRACE(q);
        EXPECT_EQ(a().sg1->Cells(q + 2, 1), "105");
        EXPECT_EQ(a().sg1->Cells(q + 2, 4), "165");  // a row, but no point
        EXPECT_EQ(a().sg1->Cells(2 * q + 11, 1), "1.00");
        EXPECT_EQ(a().sg1->Cells(2 * q + 12, 1), "-85");
        EXPECT_EQ(a().xoptp_mw[3], 0.0f);
        EXPECT_NEAR(a().newcalib[size_t(q)].linregc, sxy / sxx, 1e-9);
        EXPECT_NEAR(a().newcalib[size_t(q)].a, std::round(sxx / sxy * 1e5) / 1e5, 1e-9);
        EXPECT_DOUBLE_EQ(a().bestcalib[size_t(q)].a, a().newcalib[size_t(q)].a);
        EXPECT_LT(a().bestcalib[size_t(q)].chi3, 4294967295.0);
    }
    EXPECT_EQ(a().sg2->Cells(0, a().row2 + 5), "Regfak");
    EXPECT_EQ(a().chicount, 1);
    EXPECT_TRUE(!f_message || f_message->message.empty()) << f_message->message;
    a().Show();
    a().p_rightResize(a().p_right);
    a().cp_set1Resize(a().cp_set1);
    ui::Application::ProcessMessages();
    const std::string png = dir.file("autoeval.png");
    ASSERT_TRUE(a().SaveToPng(png));
    EXPECT_GT(colours(png), 8u);
    for (const auto& line : ui_qt::clippedCaptions(&a())) ADD_FAILURE() << line;
    EXPECT_LE(a().Width(), 1280);
    EXPECT_LE(a().Height(), 800);
    keep(png, "tarnex_autoeval.png");
}

TEST_F(AutoEval, AStartWithoutTheExpertCodeRunsNoRound) {
    mvtools::set_expert_code_entry([] { return false; });
    a().b_startClick();
    EXPECT_EQ(walks, 0);
    EXPECT_EQ(a().ranz, 0);
    EXPECT_FALSE(mvvar::koenner);
    EXPECT_TRUE(a().b_start->Enabled());
    EXPECT_TRUE(a().b_close->Enabled());
    EXPECT_FALSE(a().b_start->Down());
}

TEST_F(AutoEval, AWalkThatReachesNoMeasurementEndsTheRounds) {
    measurements = 0;
    rounds = 1000;  // never cancelled by the walk
    a().b_startClick();
    EXPECT_EQ(walks, 1);
    EXPECT_EQ(a().ranz, 0);
    EXPECT_TRUE(a().b_start->Enabled());
}

TEST_F(AutoEval, TheMedianOfAStoredMeasurementUsesItsTotalCount) {
    // Per second 1 bubble 10 um below, 2 at and 1 10 um above the size: 40 bubbles in all, so
    // the quartiles lie in the classes 10 um below, at and at the size (class centres + 5).
    a().rg_stat->SetItemIndex(1);  // "Median"
    a().b_startClick();
    EXPECT_EQ(a().ranz, 4);
    const char* size[4] = {"105", "165", "225", "165"};
    const char* low[4] = {"95", "155", "215", "155"};
    for (int q = 0; q < 3; ++q) {
        // The sums the stored 1-um histograms carry behind their classes.
        EXPECT_EQ(slot(size_t(q)).rtc.sum_num, 40.0f) << q;
        EXPECT_EQ(slot(size_t(q)).hiall[ut_quen::his_count], 40.0f) << q;
        for (int r = 1; r <= 4; ++r) {
            SCOPED_TRACE(testing::Message() << "channel " << q << " row " << r);
            EXPECT_EQ(a().sg1->Cells(q + 2, r), size[r - 1]);
            EXPECT_EQ(a().sg1->Cells(2 * q + 5, r), low[r - 1]);
            EXPECT_EQ(a().sg1->Cells(2 * q + 6, r), size[r - 1]);
        }
    }
}

TEST_F(AutoEval, IterationScansAroundTheBestSetWithTenfoldFinerSteps) {
    std::vector<double> trial, base, best;
    onwalk = [this, &trial, &base, &best](int w) {
        if (w == 1) a().rg_fit->SetItemIndex(2);  // "iteration" after the first round
        trial.push_back(a().roundcalib[0].a);
        base.push_back(a().itercalib[0].a);
        best.push_back(a().bestcalib[0].a);
    };
    rounds = 15;
    a().b_startClick();
    ASSERT_EQ(trial.size(), 15u);
    const double a0 = base[2];
    const double steps[11] = {0.1, -0.1, 0.2, -0.2, 0.3, -0.3, 0.4, -0.4, 0.5, -0.5, 0.6};
    for (int k = 0; k < 11; ++k) EXPECT_NEAR(trial[size_t(k + 2)], a0 + steps[k], 1e-5) << k;
    EXPECT_NEAR(trial[13], best[13] + 0.01, 1e-5);
    EXPECT_NEAR(trial[14], base[14] - 0.01, 1e-5);
    EXPECT_TRUE(a().scope2->Visible());
}

TEST_F(AutoEval, FitReversesAndShrinksItsStepWithoutImprovement) {
    Tf_autoeval& w = a();
    w.init();
    w.rg_fit->SetItemIndex(1);  // "fit": step 0.05
    for (r_calib* c : {&w.bestcalib[0], &w.newcalib[0], &w.roundcalib[0]}) {
        c->typ = 1;
        c->a = 1;
        c->b = -85;
        calibs_calc(*c);
    }
    w.newcalib[0].linregc = 1;
    w.bestcalib[0].chi3 = 0;  // nothing beats it
    w.ranz = 1;
    w.xoptp_mw[0] = 100;
    w.yakup_mw[0][0] = 110;
    w.yakup0[0][0] = 190;
    const double expect[3] = {-0.05 / 3, 0.05 / 9, -0.05 / 27};
    for (double f : expect) {
        w.chi_rel();
        EXPECT_NEAR(w.bestcalib[0].fak, f, 1e-12);
        EXPECT_NEAR(w.roundcalib[0].a, std::round((1 + f) * 1e5) / 1e5, 1e-12);
    }
    EXPECT_EQ(w.sg2->Cells(5, w.row2 + 20), "-0.0019");
}

TEST_F(AutoEval, AMeasurementBeyondTheArraysIsLeftOutWithAMessage) {
    a().was = 1;
    a().ranz = autoeval_max;
    PatDB->actrec.path = dir.file("M0");
    a().callback_dat();
    ASSERT_NE(f_message, nullptr);
    EXPECT_NE(f_message->message.find("at most 16385 measurements"), std::string::npos);
    EXPECT_EQ(a().xoptp_mw.size(), size_t(autoeval_max));
    EXPECT_EQ(a().ranz, autoeval_max);
}

TEST_F(AutoEval, RecomputingEverythingConvertsEachMeasurementFirst) {
    a().rg_calc->SetItemIndex(0);  // "alles neu"
    std::vector<bool> ascii;
    onwalk = [&ascii](int) { ascii.push_back(f_settings->cb_trx2ascii->get_checked()); };
    rounds = 2;  // the conversion walk and one round
    a().b_startClick();
    ASSERT_EQ(ascii.size(), 2u);
    EXPECT_TRUE(ascii[0]);   // the conversion walk loads with text twins
    EXPECT_FALSE(ascii[1]);  // the rounds without
    EXPECT_TRUE(std::filesystem::exists(dir.file("M0.trx.his2000.txt")));
    EXPECT_EQ(a().ranz, 4);
    EXPECT_EQ(a().sg1->Cells(2, 3), "225");
}

TEST_F(AutoEval, TheArchiveWindowsWalkOverMarkedRecordsDrivesTheRounds) {
    // The measurements as marked records of a database file; the archive window's walk.
    std::filesystem::create_directories(dir.path() / "Database");
    const std::string dbfile = dir.file("Database/TRX.rdb");
    writeSchema(dbfile);
    delete PatDB;
    PatDB = new c_trxdb;
    ASSERT_EQ(PatDB->init(dbfile, dir.path().string(), dir.file("Archives")), 0);
    {
        sqldb::Database d(dbfile, sqldb::OpenMode::ReadWrite);
        const char* ids[4] = {"100", "150", "200", "175"};
        for (int m = 0; m < 4; ++m) {
            const double pid = 45000 + m, mid = 45000.5 + m;
            d.execute(
                "INSERT INTO Patient VALUES (?1, ?2, 'Anna', '1.1.1970', 'f', 'diag', 'd', 0)",
                {pid, "P" + std::to_string(m)});
            d.execute("INSERT INTO Record VALUES (?1, ?2, 'obs', 'note', ?3, ?4, 'd', ?5)",
                      {mid, std::string(ids[m]), int64_t(m == 3 ? 4 : 4 + 8), pid,
                       "M" + std::to_string(m)});
        }
    }
    PatDB->form()->tabPat.Refresh();
    ASSERT_TRUE(evalwalk.evaluation);
    // "Cancel" pressed as the first walk ends (the walk clears its own flag) ends the rounds.
    const auto archivewalk = evalwalk.evaluation;
    evalwalk.evaluation = [this, archivewalk](int32_t was) {
        const int32_t r = archivewalk(was);
        a().b_cancelClick();
        return r;
    };
    a().b_startClick();
    EXPECT_EQ(a().ranz, 3);  // the unmarked record is not walked
    EXPECT_EQ(a().fcount, 1);
    EXPECT_EQ(a().sg1->Cells(0, 3), "P2");
    EXPECT_EQ(a().sg1->Cells(1, 3), "200");
    const double sxy = 100 * 105 + 150 * 165 + 200 * 225, sxx = 100 * 100 + 150 * 150 + 200 * 200;
    for (size_t q = 0; q < 3; ++q) EXPECT_NEAR(a().newcalib[q].linregc, sxy / sxx, 1e-9) << q;
}
