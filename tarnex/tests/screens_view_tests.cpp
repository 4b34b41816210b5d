// The measurement screen, the status screen and the comment selection window rendered
// through the Qt view, and screenshots written by it.

#include <QAbstractButton>
#include <QImage>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <map>
#include <set>

#include "bar_support.h"
#include "loopview.h"
#include "mv_ostrings.h"
#include "png_support.h"
#include "qcustomplot.h"
#include "screens_support.h"
#include "u_fileconvert.h"
#include "ui_qt.h"

namespace {

class ScreensView : public ScreensTest {
  protected:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ui_qt::install();
        ScreensTest::SetUp();
    }
    void TearDown() override {
        ScreensTest::TearDown();
        ui_qt::uninstall();
    }
    // Slot A a bubble probe, B a flow sensor, C none, with a few minutes of values.
    void fill() {
        probe(0).typ = 1;
        probe(0).probecolor = 1;
        probe(0).probesize = 1;
        probe(0).bubprobe.Probe_Serie = 21;
        probe(0).bubprobe.Probe_number = 7;
        probe(1).typ = 2;
        probe(1).probecolor = 2;
        probe(1).probesize = 1;
        probe(2).typ = 0;
        for (int k = 0; k < 2; ++k) {
            probe(k).selected_pos = int8_t(probe(k).probecolor);
            probe(k).setstrings();
        }
        f_status->show_status(true);
        const int n = 300;
        for (int k = 0; k < 2; ++k) {
            Tvexdatacalc& c = slot(k);
            for (int i = 0; i < n; ++i) {
                c.vtime[size_t(i)] = float(i);
                c.vnum[size_t(i)] = float(20 + 15 * std::sin(i / 9.0) + (i % 37 == 0 ? 30 : 0));
                c.vflow[size_t(i)] = float(1.2 + 0.3 * std::cos(i / 20.0));
            }
            c.vwarnx0[60] = 5;
            c.vwarnx0[120] = 5;
            c.vwarnx1[120] = 1;
            auto* f = channel_frame(c);
            ASSERT_NE(f, nullptr);
            const int ch = k == 0 ? 0 : 2;
            f->scope_tc->Channels(ch).SetXYData(c.vtime.data(), (k == 0 ? c.vnum : c.vflow).data(),
                                                size_t(n));
            f->scope_tc->XAxis().SetRange(0, n);
            f->show_scopechannel(-1);
            std::vector<double> act(2000);
            for (size_t i = 0; i < act.size(); ++i) act[i] = 1 + 500 * std::exp(-double(i) / 300.0);
            f->scope_act->Channels(0).SetData(act);
            f->hl_number->set_num_string(123456);
            f->hl_over->set_num_string(12);
            f->hl_volume->set_vol_string(2.5f);
            f->l_number1->SetCaption("Number");
            f->l_over1->SetCaption("Overrange");
            f->l_volume1->SetCaption("Volume in nl");
            f->l_acc->SetCaption("ACC = 87 %");
            f->l_flow1->SetCaption("Flow in l/min");
            f->l_flow2->SetCaption("1.2");
            f->l_flow3->SetCaption("mean 1.3");
        }
        trx->duration = n;
        f_comments->add_comment(255, "Co1", "Comment1", 83, false);
        f_comments->add_comment(0, "War", "data lost", 60, true);
        f_comments->draw_tc();
    }
    // The measurement screen shown as the program shows it.
    void showScreen() {
        showMeasurementScreen(1600, 1000);
        ui::Application::ProcessMessages();
    }
};

TEST_F(ScreensView, TheMeasurementScreenShowsBubbleFlowAndEmptyFrames) {
    fill();
    showScreen();
    const std::string png = dir.file("mess.png");
    ASSERT_TRUE(f_mess->SaveToPng(png));
    EXPECT_GT(colours(png), 8u);
    for (const auto& line : ui_qt::clippedCaptions(f_mess)) ADD_FAILURE() << line;
    keep(png, "tarnex_measurement.png");
    EXPECT_EQ(f_mess->fr_channelmess1->l_typ->Caption(), "Bubble");
    EXPECT_EQ(f_mess->fr_channelmess2->l_typ->Caption(), "Flow");
    EXPECT_EQ(f_mess->fr_channelmess3->l_typ->Caption(), "none");
    f_mess->Hide();
}

TEST_F(ScreensView, CommentLabelsStandApartAboveTheTicksBesideTheTimeFormat) {
    fill();
    // Two comments a second apart and one far from them (the fixture's comment lies at 83).
    f_comments->add_comment(255, "Co2", "Comment2", 150, false);
    f_comments->add_comment(255, "Co3", "Comment3", 151, false);
    f_comments->add_comment(255, "Co4", "Comment4", 250, false);
    showScreen();
    f_comments->draw_tc();
    ui::Application::ProcessMessages();
    ui::TScope& strip = *f_comments->scope_tc;
    std::map<std::string, double> y;
    for (int i = 0; i < strip.MarkCount(); ++i) y[strip.Marks(i).Text] = strip.Marks(i).Y;
    ASSERT_EQ(y.size(), 4u);
    // Above the axis (0), so no label starts on the tick texts; the close two one above the
    // other, the lone ones on the lowest lane.
    for (const auto& [text, at] : y) EXPECT_GT(at, 0) << text;
    EXPECT_NE(y["Co2"], y["Co3"]);
    EXPECT_EQ(y["Co1"], y["Co2"]);
    EXPECT_EQ(y["Co4"], y["Co2"]);
    // The ticks' format "hh:mm" shows at the strip's right end, over the scope.
    EXPECT_EQ(f_comments->vl_timeright->Caption(), "hh:mm");
    QWidget* unit = ui_qt::widgetOf(f_comments->vl_timeright);
    QWidget* scope = ui_qt::widgetOf(f_comments->scope_tc);
    ASSERT_NE(unit, nullptr);
    ASSERT_NE(scope, nullptr);
    EXPECT_TRUE(unit->isVisible());
    QWidget* top = unit->window()->childAt(unit->mapTo(unit->window(), unit->rect().center()));
    EXPECT_TRUE(top == unit || (top && unit->isAncestorOf(top))) << (top ? "covered" : "nothing");
    const std::string png = dir.file("strip.png");
    ASSERT_TRUE(f_mess->SaveToPng(png));
    keep(png, "tarnex_comment_strip.png");
    f_mess->Hide();
}

// Comments close together on the strip, as many as a clinician may set within a few seconds:
// every label lies whole on the strip, above the ticks, apart from every other, in the order of
// its time and near it; a lone label sits at its own second.
// The time format covers the strip's right end: the tick label there is left out, not cut;
// the labels before it and the frames' time courses keep theirs.
TEST_F(ScreensView, TheStripsLastTickLabelGivesWayToTheTimeFormat) {
    fill();
    showScreen();
    f_comments->show_info(true);
    f_comments->draw_tc();
    ui::TScope& strip = *f_comments->scope_tc;
    ui::TScope* frame = Tscopes::channelscopes().front();
    ASSERT_NE(frame, nullptr);
    // The strip laid out over the time courses: its plot ends where theirs does, the time
    // format just right of it.
    const auto end = [](ui::TScope* s) {
        return s->ClientToParentForm({s->PlotArea().Right, 0}).X;
    };
    EXPECT_TRUE(ui::Application::WaitFor([&] { return end(&strip) == end(frame); }, 10000))
        << end(&strip) << " against " << end(frame);
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    strip.ShownRange(x0, x1, y0, y1);
    ASSERT_GT(x1, x0);
    EXPECT_EQ(strip.XAxis().TickLabel(x1), "");
    EXPECT_NE(strip.XAxis().TickLabel(x0 + (x1 - x0) / 2), "");
    EXPECT_NE(frame->XAxis().TickLabel(x1), "");
}

TEST_F(ScreensView, EveryCommentLabelOnTheStripIsReadable) {
    const struct {
        const char* name;
        std::vector<int> seconds;  // besides the fixture's comment at 83
    } cases[] = {
        {"three in one second", {150, 150, 150}},
        {"five within two seconds", {150, 150, 151, 151, 152}},
        {"eight at the end", {292, 293, 294, 295, 296, 297, 298, 299}},
        {"four at the start", {0, 0, 1, 1}},
    };
    auto text = [](size_t i) { return "C" + std::to_string(i % 10) + char('a' + i / 10); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill();
        for (size_t i = 0; i < c.seconds.size(); ++i)
            f_comments->add_comment(255, text(i), "Comment", c.seconds[i], false);
        showScreen();
        f_comments->draw_tc();
        ui::Application::ProcessMessages();
        auto* plot = qobject_cast<QCustomPlot*>(ui_qt::widgetOf(f_comments->scope_tc));
        ASSERT_NE(plot, nullptr);
        plot->replot();
        struct Label {
            std::string text;
            double time;
            QRectF box;
        };
        std::vector<Label> labels;
        for (int i = 0; i < plot->itemCount(); ++i) {
            auto* t = qobject_cast<QCPItemText*>(plot->item(i));
            if (!t || t->text().isEmpty()) continue;
            QRectF box;
            for (QCPItemAnchor* a : {t->topLeft, t->topRight, t->bottomLeft, t->bottomRight})
                box |= QRectF(a->pixelPosition(), QSizeF(0.01, 0.01));
            labels.push_back({t->text().toStdString(), 0, box});
        }
        ui::TScope& strip = *f_comments->scope_tc;
        ASSERT_EQ(labels.size(), c.seconds.size() + 1);
        ASSERT_EQ(strip.MarkCount(), int(labels.size()));
        std::map<std::string, double> time{{"Co1", 83}};
        for (size_t i = 0; i < c.seconds.size(); ++i) time[text(i)] = c.seconds[i];
        const QRect area = plot->axisRect()->rect();
        const auto lone = std::find_if(labels.begin(), labels.end(),
                                       [](const Label& l) { return l.text == "Co1"; });
        ASSERT_NE(lone, labels.end());
        const double thick = lone->box.width();
        for (Label& l : labels) {
            SCOPED_TRACE(l.text);
            l.time = time[l.text];
            const QRectF& b = l.box;
            EXPECT_GE(b.left(), 0);
            EXPECT_LE(b.right(), plot->width());
            EXPECT_GE(b.top(), 0);
            EXPECT_LE(b.bottom(), area.bottom() + 1) << "on the ticks";
            // Near its second: within a label's thickness per label sharing that place.
            const double at = plot->xAxis->coordToPixel(l.time);
            EXPECT_LE(std::abs(b.center().x() - at), thick * double(c.seconds.size()) / 2 + 1);
        }
        for (size_t i = 0; i < labels.size(); ++i)
            for (size_t j = i + 1; j < labels.size(); ++j) {
                EXPECT_FALSE(labels[i].box.adjusted(1, 1, -1, -1).intersects(labels[j].box))
                    << labels[i].text << " on " << labels[j].text;
                // Neighbours on a lane stand apart, so that they read as two words.
                const QRectF &p = labels[i].box, &q = labels[j].box;
                if (p.top() < q.bottom() && q.top() < p.bottom()) {
                    EXPECT_GE(std::max(p.left() - q.right(), q.left() - p.right()), 3)
                        << labels[i].text << " touches " << labels[j].text;
                }
                // Their order is that of their times.
                const auto& [a, b] = labels[i].time <= labels[j].time
                                         ? std::pair{labels[i], labels[j]}
                                         : std::pair{labels[j], labels[i]};
                if (a.time < b.time) {
                    EXPECT_LE(a.box.center().x(), b.box.center().x() + 1) << a.text << b.text;
                }
            }
        // The fixture's lone comment at its own second.
        EXPECT_NEAR(lone->box.center().x(), plot->xAxis->coordToPixel(83), 1);
        const std::string png = dir.file("strip_close.png");
        ASSERT_TRUE(f_mess->SaveToPng(png));
        keep(png, std::string("tarnex_comment_strip_") + std::to_string(c.seconds.size()) + ".png");
        f_mess->Hide();
        f_comments->clear_alllabel();
    }
}

TEST_F(ScreensView, TheStatusScreenAndTheCommentSelectionRender) {
    fill();
    trx->allchavar.vorcheck = true;
    f_status->show_status(false);
    f_status->SetBounds(0, 0, 1400, 800);
    f_status->Show();
    ui::Application::ProcessMessages();
    const std::string png = dir.file("status.png");
    ASSERT_TRUE(f_status->SaveToPng(png));
    EXPECT_GT(colours(png), 4u);
    for (const auto& line : ui_qt::clippedCaptions(f_status)) ADD_FAILURE() << line;
    keep(png, "tarnex_status.png");
    f_status->Hide();

    f_comments->Show();
    ui::Application::ProcessMessages();
    const std::string sel = dir.file("comments.png");
    ASSERT_TRUE(f_comments->SaveToPng(sel));
    EXPECT_GT(colours(sel), 3u);
    for (const auto& line : ui_qt::clippedCaptions(f_comments)) ADD_FAILURE() << line;
    keep(sel, "tarnex_comments.png");
    f_comments->hide_selection(f_comments);
}

TEST_F(ScreensView, ScreenshotsAreNumberedAndSkipTakenNumbers) {
    ui::TBitmap pic;
    pic.SetSize(40, 30);
    pic.Canvas().Brush().SetColor(ui::clRed);
    pic.Canvas().FillRect(ui::Rect(0, 0, 40, 30));
    const std::string folder = dir.file("Exports");
    std::filesystem::create_directories(folder);
    for (int n = 1; n <= 99; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "/M0001_%.3d.jpg", n);
        writeAll(folder + name, "x");
    }
    writeAll(folder + "/M0001_101.bmp", "x");
    std::string saved;
    ASSERT_TRUE(Tf_mess::pics_save(0, folder, saved, pic, "M0001"));
    EXPECT_EQ(saved, folder + "/M0001_100.jpg");
    ASSERT_TRUE(Tf_mess::pics_save(2, folder, saved, pic, "M0001"));
    EXPECT_EQ(saved, folder + "/M0001_102.jpg");
    EXPECT_TRUE(fileExists(folder + "/M0001_102.bmp"));
    ASSERT_TRUE(Tf_mess::pics_save(11, folder, saved, pic, ""));
    EXPECT_EQ(saved, folder + "/image.bmp");
    EXPECT_FALSE(Tf_mess::pics_save(3, folder, saved, pic, "M0001"));
    EXPECT_TRUE(saved.empty());
    QImage img(QString::fromStdString(folder + "/M0001_100.jpg"));
    EXPECT_EQ(img.width(), 40);
    // The screen's button saves the main window and says where.
    mvtools::oreg->programpath = dir.folder();
    f_main->Show();
    ui::Application::ProcessMessages();
    f_mess->b_screenshotClick(f_mess->b_screenshot);
    ASSERT_NE(f_message, nullptr);
    // Named from the program folder, as the workbook and PDF messages name their files.
    EXPECT_EQ(f_message->message.rfind("Screenshot saved to: \r\nExports/image_", 0), 0u)
        << f_message->message;
    f_main->Hide();
}

}  // namespace

TEST_F(ScreensView, AStoredMeasurementLoadsIntoTheMeasurementScreen) {
    probe(0).typ = 1;
    probe(0).probecolor = 1;
    probe(0).probesize = 1;
    probe(0).selected_pos = 1;
    probe(0).setstrings();
    fileconvert = new tfileconvert;
    bindToScreens();
    const std::string dat = dir.file("M0001.trx");
    trx->anzdev = 1;
    ASSERT_TRUE(blockfile->new_(dat));
    for (int s = 1; s <= 600; ++s) {
        std::array<float, ut_quen::hiseclen> hs{};
        for (int i = 0; i < 5 + int(10 * (1 + std::sin(s / 40.0))); ++i)
            hs[size_t(30 + (i * 53 + s) % 300)] += 1;
        ASSERT_EQ(blockfile->save_hisec(0, s, hs.data()), 0);
        r_tc r;
        r.rnr = {0, 0, 0};
        r.typ = 1;
        r.time = s;
        r.rbub = {0, 0, 0, 60, 1, 2};
        ASSERT_EQ(blockfile->work_rtc(false, r, s, 0), 0);
        if (s == 200) {
            r_warning w{0, false, 255, "Co1", "Comment1"};
            ASSERT_EQ(blockfile->work_warn(false, w, s, 255), 0);
        }
    }
    blockfile->close();
    f_mess->SetBounds(0, 0, 1600, 1000);
    f_mess->Show();
    ASSERT_EQ(blockfile->load(dat), 0);
    EXPECT_TRUE(trx->allchavar.loaded);
    EXPECT_EQ(trx->duration, 600);
    // The time courses show the whole run, also after the load's zoom-off.
    for (ui::TScope* s : {f_mess->fr_channelmess1->scope_tc, f_comments->scope_tc}) {
        double x0, x1, y0, y1;
        s->ShownRange(x0, x1, y0, y1);
        EXPECT_EQ(x0, 0);
        EXPECT_EQ(x1, 600);
    }
    f_mess->FormResize(f_mess);
    ui::Application::ProcessMessages();
    const std::string png = dir.file("loaded.png");
    ASSERT_TRUE(f_mess->SaveToPng(png));
    EXPECT_GT(colours(png), 8u);
    keep(png, "tarnex_loaded.png");
    f_mess->Hide();
    delete fileconvert;
    fileconvert = nullptr;
}

// Every tap on a comment button stores the comment, also the first tap after the selection
// opened again; without a running measurement the user is told it was not stored.
TEST_F(ScreensView, EveryCommentTapIsStoredOrTheUserIsToldWhyNot) {
    const std::string file = dir.file("M0002.trx");
    ASSERT_TRUE(blockfile->new_(file));
    trx->allchavar.pavo_running = true;
    slot(0).vtime[0] = 0;
    auto tap = [](Tbswitch* b) {
        f_mess->b_comments->SetDown(true);
        f_comments->Show();
        ui::Application::ProcessMessages();
        QWidget* w = ui_qt::widgetOf(b);
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        ui::Application::ProcessMessages();
        EXPECT_FALSE(f_comments->Visible());
    };
    const std::vector<Tbswitch*> taps = {f_comments->bc3, f_comments->bc3, f_comments->bc1,
                                         f_comments->bc10, f_comments->bc3};
    for (size_t i = 0; i < taps.size(); ++i) {
        slot(0).rtc.time = int32_t(10 + i);
        tap(taps[i]);
    }
    ASSERT_EQ(f_comments->labels().size(), taps.size());
    EXPECT_EQ(f_comments->labels()[0].Text, "Co3");
    EXPECT_EQ(f_comments->labels()[3].Text, "Co0");
    EXPECT_TRUE(!f_message || !f_message->Visible());
    blockfile->close();
    ASSERT_GE(blockfile->open(file), 0);
    std::vector<int32_t> seconds;
    while (blockfile->read_it() == 0) {
        int32_t kind = 0, board = 0, second = 0;
        blockfile->get_kennung(kind, board, second);
        seconds.push_back(second);
    }
    EXPECT_EQ(seconds, (std::vector<int32_t>{10, 11, 12, 13, 14}));
    blockfile->close();

    // A tap the button hands on no click for (its pressed state lost between the press and the
    // release) is stored all the same, once.
    ASSERT_TRUE(blockfile->new_(dir.file("M0004.trx")));
    slot(0).rtc.time = 20;
    f_mess->b_comments->SetDown(true);
    f_comments->Show();
    ui::Application::ProcessMessages();
    auto* b5 = qobject_cast<QAbstractButton*>(ui_qt::widgetOf(f_comments->bc5));
    ASSERT_NE(b5, nullptr);
    int clicks = 0;
    QObject::connect(b5, &QAbstractButton::clicked, [&] { ++clicks; });
    QTest::mousePress(b5, Qt::LeftButton, {}, b5->rect().center());
    b5->setDown(false);
    QTest::mouseRelease(b5, Qt::LeftButton, {}, b5->rect().center());
    ui::Application::ProcessMessages();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(f_comments->Visible());
    ASSERT_EQ(f_comments->labels().size(), taps.size() + 1);
    EXPECT_EQ(f_comments->labels().back().Text, "Co5");
    blockfile->close();

    trx->allchavar.pavo_running = false;
    tap(f_comments->bc2);
    ASSERT_NE(f_message, nullptr);
    EXPECT_TRUE(f_message->Visible());
    EXPECT_EQ(f_message->message, "Comment \"Co2\" not stored: no measurement is running");
    f_message->Hide();
}

// A tap on a shown comment button counts, also one whose press comes just before the countdown
// ends and whose release comes after it: the selection waits for the release.
TEST_F(ScreensView, ATapPressedAtTheCountdownsLastMomentIsStored) {
    const std::string file = dir.file("M0003.trx");
    ASSERT_TRUE(blockfile->new_(file));
    trx->allchavar.pavo_running = true;
    slot(0).vtime[0] = 0;
    slot(0).rtc.time = 42;
    f_mess->b_comments->SetDown(true);
    f_comments->Show();
    ui::Application::ProcessMessages();
    QWidget* b = ui_qt::widgetOf(f_comments->bc4);
    ASSERT_NE(b, nullptr);
    QWindow* win = b->window()->windowHandle();
    ASSERT_NE(win, nullptr);
    const QPoint at = b->mapTo(b->window(), b->rect().center());
    auto until = [&](int64_t ms) {
        while (f_comments->Visible() && f_comments->ctimer->laufz() < ms) {
            ui::Application::ProcessMessages();
            QTest::qWait(5);
        }
    };
    until(4900);
    ASSERT_TRUE(f_comments->Visible());
    EXPECT_EQ(f_comments->p_top->Caption(), "Comments Selection: 1s");
    QTest::mousePress(win, Qt::LeftButton, {}, at);
    until(5400);
    // An unmapped window gets no release: X hands it to the window under the finger.
    if (win->isVisible()) QTest::mouseRelease(win, Qt::LeftButton, {}, at);
    ui::Application::ProcessMessages();
    EXPECT_FALSE(f_comments->Visible());
    ASSERT_EQ(f_comments->scope_tc->MarkCount(), 1);
    EXPECT_EQ(f_comments->scope_tc->Marks(0).Text, "Co4");
    blockfile->close();
    ASSERT_GE(blockfile->open(file), 0);
    int32_t kind = 0, board = 0, second = 0;
    ASSERT_EQ(blockfile->read_it(), 0);
    blockfile->get_kennung(kind, board, second);
    EXPECT_EQ(second, 42);
    blockfile->close();
    // Without a press the selection closes when no second is left.
    f_mess->b_comments->SetDown(true);
    f_comments->Show();
    until(7000);
    EXPECT_FALSE(f_comments->Visible());
    EXPECT_LE(f_comments->ctimer->laufz(), 7000);
}

// The live size histogram: a class holding one bubble is drawn with a height.
TEST_F(ScreensView, ALiveSizeClassWithOneBubbleShows) {
    fill();
    f_mess->SetBounds(0, 0, 1600, 1000);
    f_mess->p_main->SetVisible(true);
    f_mess->p_messen->SetVisible(true);
    f_mess->Show();
    f_mess->show_it(f_mess);
    Tvexdatacalc& c = slot(0);
    auto* f = channel_frame(c);
    ASSERT_NE(f, nullptr);
    f->scope_act->SetVisible(true);
    auto draw = [&](float one, const std::string& name) {
        c.dr_hilogy.fill(0);
        c.dr_hilogy[2] = one;
        loopview()->frame_hilog(c, false);
        ui::Application::ProcessMessages();
        const std::string png = dir.file(name);
        EXPECT_TRUE(ui::Application::GetView()->SaveControlPng(f->scope_act, png));
        return QImage(QString::fromStdString(png));
    };
    const QImage empty = draw(0, "hilog0.png"), one = draw(1, "hilog1.png");
    ASSERT_EQ(empty.size(), one.size());
    ASSERT_FALSE(one.isNull());
    int changed = 0;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x) changed += one.pixel(x, y) != empty.pixel(x, y);
    EXPECT_GT(changed, 20) << "the bar of one bubble has no height";
    keep(dir.file("hilog1.png"), "tarnex_live_hilog_one.png");
    f_mess->Hide();
}

TEST_F(ScreensView, TheQuantityBarLeavesTheScopesTopValueLabelFree) {
    fill();
    for (const auto& [w, h] : {std::pair{1024, 768}, std::pair{1280, 800}, std::pair{1600, 1000}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        showMeasurementScreen(w, h);
        ui::Application::ProcessMessages();
        for (Tfr_channelmess* f : {f_mess->fr_channelmess1, f_mess->fr_channelmess2}) {
            SCOPED_TRACE(f->Name());
            auto* plot = qobject_cast<QCustomPlot*>(ui_qt::widgetOf(f->scope_tc));
            QWidget* bar = ui_qt::widgetOf(f->p_axis);
            ASSERT_NE(plot, nullptr);
            ASSERT_NE(bar, nullptr);
            ASSERT_TRUE(plot->isVisible() && bar->isVisible());
            plot->replot();
            // The highest tick label on the value axis, where the axis draws it.
            QCPAxis* y = plot->yAxis;
            const QVector<double> ticks = y->tickVector();
            const QVector<QString> texts = y->tickVectorLabels();
            int top = -1;
            for (int i = 0; i < ticks.size(); ++i)
                if (y->range().contains(ticks[i]) && (top < 0 || ticks[i] > ticks[top])) top = i;
            ASSERT_GE(top, 0);
            const QFontMetrics fm(y->tickLabelFont());
            const int right = plot->axisRect()->left() - y->tickLabelPadding();
            const int cy = int(y->coordToPixel(ticks[top]));
            const QRect label(right - fm.horizontalAdvance(texts[top]), cy - fm.height() / 2,
                              fm.horizontalAdvance(texts[top]), fm.height());
            const QRect onScreen(plot->mapTo(plot->window(), label.topLeft()), label.size());
            const QRect barRect(bar->mapTo(bar->window(), QPoint(0, 0)), bar->size());
            EXPECT_FALSE(onScreen.intersects(barRect))
                << texts[top].toStdString() << " at " << onScreen.x() << "," << onScreen.y() << " "
                << onScreen.width() << "x" << onScreen.height() << ", the bar at " << barRect.x()
                << "," << barRect.y() << " " << barRect.width() << "x" << barRect.height();
            // The bar's arrows stay on the scope.
            const QRect scope(plot->mapTo(plot->window(), QPoint(0, 0)), plot->size());
            EXPECT_TRUE(scope.contains(barRect)) << barRect.x() << " " << barRect.width();
            EXPECT_GE(barRect.width(), 200);
        }
        const std::string png = dir.file("bar.png");
        ASSERT_TRUE(f_mess->SaveToPng(png));
        keep(png, "tarnex_measurement_" + std::to_string(w) + ".png");
        f_mess->Hide();
    }
}

// The loaded view's left bar keeps its buttons apart in any work area: they shrink together when
// the bar is too short for them, none runs into another, every caption whole.
TEST_F(ScreensView, TheLeftBarsButtonsStayApartInASmallerWorkArea) {
    fill();
    loadSeconds(300);
    for (const auto& [w, h] : {std::pair{1280, 800}, std::pair{1280, 770}, std::pair{1280, 720},
                               std::pair{1024, 738}, std::pair{1024, 768}}) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        SCOPED_TRACE(size);
        showMeasurementScreen(w, h);
        f_mess->show_stopbutton(false);
        f_mess->show_stopped();
        f_mess->show_it(f_mess);
        ui::Application::ProcessMessages();
        // The navigation bar on the right too.
        QWidget* right = ui_qt::widgetOf(f_mess->p_loaded);
        ASSERT_TRUE(right && right->isVisible());
        EXPECT_GE(shownButtons(f_mess->p_loaded).size(), 4u);
        for (const std::string& s :
             runTogether(shownButtons(f_mess->p_loaded),
                         QRect(right->mapTo(right->window(), QPoint(0, 0)), right->size()), 6))
            ADD_FAILURE() << s;
        QWidget* bar = ui_qt::widgetOf(f_mess->p_bleft);
        ASSERT_NE(bar, nullptr);
        const auto buttons = shownButtons(f_mess->p_bleft);
        std::vector<std::string> captions;
        for (const auto& b : buttons) captions.push_back(b.first);
        EXPECT_EQ(captions, (std::vector<std::string>{"Patient\r\nInfo", "Probe\r\nInfo", "Logs",
                                                      "Export", "Back to\r\nMain"}));
        // The buttons' own margins lie between any two of them.
        const QRect room(bar->mapTo(bar->window(), QPoint(0, 0)), bar->size());
        for (const std::string& s : runTogether(buttons, room, 6)) ADD_FAILURE() << s;
        for (const auto& line : ui_qt::clippedCaptions(f_mess))
            if (line.find("f_mess.b") != std::string::npos) ADD_FAILURE() << line;
        const std::string png = dir.file("leftbar.png");
        ASSERT_TRUE(f_mess->SaveToPng(png));
        keep(png, "tarnex_loaded_" + size + ".png");
        f_mess->Hide();
    }
}

// With Patient Info open the scopes narrow: the bar's quantity reads whole where the bar gives
// it the room, else it is cut at its end with the mark of the cut (never at both ends), and the
// comment strip keeps its tick labels, live and loaded.
TEST_F(ScreensView, TheQuantityBarAndTheStripStayReadableWithPatientInfoOpen) {
    fill();
    const struct {
        int w, h;
        bool loaded;
    } cases[] = {{1024, 768, false}, {1280, 800, false}, {1024, 768, true}, {1280, 800, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) +
                     (c.loaded ? " loaded" : " live"));
        if (c.loaded) loadSeconds(300);
        showMeasurementScreen(c.w, c.h);
        f_mess->bs_patinfo->SetDown(true);
        f_mess->bs_patinfoClick(f_mess->bs_patinfo);
        f_comments->draw_tc();
        ui::Application::ProcessMessages();
        ASSERT_TRUE(f_mess->p_patient->Visible());
        for (Tfr_channelmess* f : {f_mess->fr_channelmess1, f_mess->fr_channelmess2}) {
            SCOPED_TRACE(f->Name());
            const std::string full = f_settings->axis_value[size_t(f->aktscopechannel)].alabel;
            ASSERT_FALSE(full.empty());
            const std::string shown = f->l_axis->Caption();
            auto* bar = ui_qt::widgetOf(f->p_axis);
            auto* text = ui_qt::widgetOf(f->l_axis);
            ASSERT_NE(bar, nullptr);
            ASSERT_NE(text, nullptr);
            const QFontMetrics fm(text->font());
            const QFontMetrics arrows(ui_qt::widgetOf(f->l_axis1)->font());
            const int room = bar->width() - arrows.horizontalAdvance(" < ") -
                             arrows.horizontalAdvance(" > ") - 8;
            if (fm.horizontalAdvance(QString::fromStdString(full)) <= room) {
                EXPECT_EQ(shown, full) << "the bar is " << bar->width() << " wide";
            } else if (!shown.empty()) {
                ASSERT_EQ(shown.back(), '\x85') << shown;
                EXPECT_EQ(full.rfind(shown.substr(0, shown.size() - 1), 0), 0u) << shown;
            }
            // Centred on the bar, as at any width.
            const int mid = text->mapTo(bar, text->rect().center()).x();
            EXPECT_NEAR(mid, bar->width() / 2, 1);
        }
        // No caption of the screen cut where it is drawn (the bar's text among them).
        for (const auto& line : ui_qt::clippedCaptions(f_mess))
            if (line.find("l_axis") != std::string::npos) ADD_FAILURE() << line;
        // The strip's tick labels where its plot shows them.
        auto* strip = qobject_cast<QCustomPlot*>(ui_qt::widgetOf(f_comments->scope_tc));
        ASSERT_NE(strip, nullptr);
        strip->replot();
        EXPECT_TRUE(strip->xAxis->tickLabels());
        int labelled = 0;
        for (int i = 0; i < strip->xAxis->tickVector().size(); ++i)
            labelled += strip->xAxis->range().contains(strip->xAxis->tickVector()[i]) &&
                        !strip->xAxis->tickVectorLabels()[i].isEmpty();
        EXPECT_GE(labelled, 2) << "the strip's plot " << strip->axisRect()->width() << " wide";
        const std::string png = dir.file("patient.png");
        ASSERT_TRUE(f_mess->SaveToPng(png));
        keep(png, "tarnex_measurement_patient_" + std::to_string(c.w) +
                      (c.loaded ? "_loaded.png" : "_live.png"));
        f_mess->bs_patinfo->SetDown(false);
        f_mess->show_it(f_mess);
        f_mess->Hide();
    }
}
