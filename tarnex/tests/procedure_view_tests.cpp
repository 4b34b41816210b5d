// A measurement of a raw-data simulation through the whole program with its Qt view: the
// running measurement screen and the stored measurement loaded into it, rendered offscreen.

#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <map>

#include "png_support.h"
#include "procedure_support.h"
#include "qcustomplot.h"
#include "u_blockfile.h"
#include "u_scopes.h"
#include "uc_db.h"
#include "uf_comments.h"
#include "ufr_channelmess.h"
#include "ui_qt.h"

namespace {

// A step run once the measurement (not its pre check) has reached the second.
Script::Step at(int second, std::function<void()> act) {
    return Script::Step{[second] {
                            return !trx->allchavar.vorcheck && trx->allchavar.pavo_running &&
                                   trx->duration >= second;
                        },
                        std::move(act)};
}

// The user opens the comment selection and taps the button.
std::function<void()> tap(Tbswitch* b) {
    return [b] {
        f_mess->b_comments->Click();
        b->Click();
    };
}

// The comment strip's plot widget.
QCustomPlot* strip() {
    return qobject_cast<QCustomPlot*>(ui_qt::widgetOf(f_comments->scope_tc));
}

// What keeps the strip's plot off the mapping of the first time course below it (its range,
// its width, its left edge on the window); empty when it lies on it.
std::string offTheTimeCourses() {
    QCustomPlot* s = strip();
    auto* b = qobject_cast<QCustomPlot*>(ui_qt::widgetOf(f_mess->fr_channelmess1->scope_tc));
    if (!s || !b) return "no plot";
    s->replot();
    b->replot();
    std::string out;
    const auto off = [&](const char* what, double a, double c, double tolerance) {
        if (std::abs(a - c) > tolerance)
            out += std::string(what) + " " + std::to_string(a) + " against " + std::to_string(c) +
                   "; ";
    };
    off("start", s->xAxis->range().lower, b->xAxis->range().lower, 1e-6);
    off("end", s->xAxis->range().upper, b->xAxis->range().upper, 1e-6);
    off("width", s->axisRect()->width(), b->axisRect()->width(), 1);
    off("left edge", s->mapTo(s->window(), s->axisRect()->topLeft()).x(),
        b->mapTo(b->window(), b->axisRect()->topLeft()).x(), 1);
    return out;
}

}  // namespace

TEST_F(Procedure, TheRunningAndTheLoadedMeasurementScreenRender) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui_qt::install();
    start(0);
    writeSimulationSet(40);
    Tf_main& m = *f_main;
    const std::string running = dir.file("running.png");
    bool saved = false;
    Script::Step look = askToStop(10);
    const auto stop = look.act;
    std::vector<std::string> clippedRunning, runningLog;
    look.act = [&, stop] {
        saved = f_main->SaveToPng(running);
        clippedRunning = ui_qt::clippedCaptions(f_main);
        // With the log panel open too.
        f_mess->bs_logs->Click();
        ui::Application::ProcessMessages();
        for (int i = 0; i < f_mess->Memo_log->Lines().Count(); ++i)
            runningLog.push_back(f_mess->Memo_log->Lines()[i]);
        saved = saved && f_main->SaveToPng(dir.file("running_logs.png"));
        for (const auto& line : ui_qt::clippedCaptions(f_main))
            clippedRunning.push_back("logs: " + line);
        // The quantity bar with its arrows lies on its scope.
        for (Tfr_channelmess* f : f_mess->frames())
            if (f->p_axis->Left() < 0 ||
                f->p_axis->Left() + f->p_axis->Width() > f->p_scope->ClientWidth())
                clippedRunning.push_back("logs: " + f->Name() + ".p_axis outside its scope");
        f_mess->bs_logs->Click();
        stop();
    };
    // A break switched on and off while measuring leaves two comments.
    const auto breakAt = [](int second) {
        return Script::Step{[second] {
                                return !trx->allchavar.vorcheck && trx->allchavar.pavo_running &&
                                       trx->duration >= second;
                            },
                            [] { f_mess->bs_break->Click(); }};
    };
    Script user(
        {confirmNewRecord(), endPreCheck(m.b_simul), breakAt(3), breakAt(5), look, answerYes()},
        120000, bail());
    m.bs_measure->Click();
    EXPECT_TRUE(user.through());
    expectLoaded(10);
    // Loaded, the strip takes the time courses' mapping with no panel opened and closed.
    ui::Application::WaitFor([] { return offTheTimeCourses().empty(); }, 10000);
    EXPECT_EQ(offTheTimeCourses(), "") << "loaded";
    ASSERT_TRUE(saved);
    EXPECT_GT(colours(running), 8u);
    for (const auto& line : clippedRunning) ADD_FAILURE() << line;
    // The running measurement's log holds its comments so far, each after its time.
    int timedBreaks = 0;
    for (const auto& line : runningLog)
        if (line.size() > 10 && line[2] == ':' && line[5] == ':' &&
            line.find("Break o") != std::string::npos)
            ++timedBreaks;
    EXPECT_EQ(timedBreaks, 2) << ::testing::PrintToString(runningLog);
    keep(running, "tarnex_measuring.png");
    keep(dir.file("running_logs.png"), "tarnex_measuring_logs.png");
    ui::Application::ProcessMessages();
    const std::string loaded = dir.file("loaded.png");
    ASSERT_TRUE(f_main->SaveToPng(loaded));
    EXPECT_GT(colours(loaded), 8u);
    for (const auto& line : ui_qt::clippedCaptions(f_main)) ADD_FAILURE() << line;
    keep(loaded, "tarnex_measured.png");
    // The comment strip names the patient and the record; the left and right columns keep
    // their order.
    EXPECT_EQ(f_comments->p_patient1->Caption(), PatDB->actpat.Name);
    EXPECT_EQ(f_comments->p_patient2->Caption(), PatDB->actrec.ident);
    EXPECT_GT(f_comments->p_patient2->Width(), 0);
    const auto below = [](ui::TControl* a, ui::TControl* b) { return a->Top() < b->Top(); };
    EXPECT_TRUE(below(f_mess->bs_patinfo, f_mess->bs_probeinfo) &&
                below(f_mess->bs_probeinfo, f_mess->bs_logs) &&
                below(f_mess->bs_logs, f_mess->bs_export));
    EXPECT_TRUE(below(f_mess->b_zoom, f_mess->b_roi));

    // "Logs": the comments of the measurement go to the log panel.
    ui::TScope* master = Tscopes::master();
    ASSERT_NE(master, nullptr);
    f_mess->b_roi->Click();
    master->SetCursorPosition(3, 0);
    master->SetCursorPosition(4, trx->duration);
    scopes->CursorsPositionChange(master);
    f_mess->bs_logs->Click();
    ui::Application::ProcessMessages();
    EXPECT_TRUE(f_mess->p_logs->Visible());
    // Each comment with its time, the whole measurement's whatever range is shown: the
    // region, the cursor mode's one second, a zoomed second away from the comments.
    const auto logLines = [] {
        std::string all;
        for (int i = 0; i < f_mess->Memo_log->Lines().Count(); ++i)
            all += f_mess->Memo_log->Lines()[i] + "\n";
        return all;
    };
    const std::string memo = logLines();
    const auto timed = [](const std::string& all, const std::string& text) {
        const size_t at = all.find(text + "\n");
        if (at == std::string::npos || at < 10) return false;
        const std::string t = all.substr(at - 10, 10);
        return t.size() == 10 && t[2] == ':' && t[5] == ':' && t.substr(8) == "  " &&
               (at == 10 || all[at - 11] == '\n');
    };
    EXPECT_TRUE(timed(memo, "Bon: Break on")) << memo;
    EXPECT_TRUE(timed(memo, "Bof: Break off")) << memo;
    f_mess->b_roi->Click();  // the cursor mode
    ui::Application::ProcessMessages();
    ASSERT_EQ(scopes->zoomstatus, 0);
    master->SetCursorPosition(0, trx->duration - 1);
    scopes->CursorsPositionChange(master);
    const std::string cursorMemo = logLines();
    EXPECT_TRUE(timed(cursorMemo, "Bon: Break on")) << cursorMemo;
    EXPECT_TRUE(timed(cursorMemo, "Bof: Break off")) << cursorMemo;
    f_mess->b_zoom->Click();
    ui::Application::ProcessMessages();
    ASSERT_EQ(scopes->zoomstatus, 1);
    master->SetCursorPosition(1, trx->duration - 2);
    master->SetCursorPosition(2, trx->duration - 1);
    scopes->CursorsPositionChange(master);
    const std::string zoomMemo = logLines();
    EXPECT_TRUE(timed(zoomMemo, "Bon: Break on")) << zoomMemo;
    EXPECT_TRUE(timed(zoomMemo, "Bof: Break off")) << zoomMemo;
    f_mess->b_zoom->Click();
    f_mess->b_roi->Click();
    master->SetCursorPosition(3, 0);
    master->SetCursorPosition(4, trx->duration);
    scopes->CursorsPositionChange(master);
    const std::string logs = dir.file("logs.png");
    ASSERT_TRUE(f_main->SaveToPng(logs));
    for (const auto& line : ui_qt::clippedCaptions(f_main)) ADD_FAILURE() << line;
    keep(logs, "tarnex_measured_logs.png");
    // "Patient Info": the patient and the record, with the record's date.
    f_mess->bs_patinfo->Click();
    ui::Application::ProcessMessages();
    EXPECT_TRUE(f_mess->p_patient->Visible());
    EXPECT_FALSE(f_mess->l_date->Caption().empty());
    EXPECT_EQ(f_mess->l_rident->Caption(), PatDB->actrec.ident);
    const std::string patient = dir.file("patient.png");
    ASSERT_TRUE(f_main->SaveToPng(patient));
    for (const auto& line : ui_qt::clippedCaptions(f_main)) ADD_FAILURE() << line;
    keep(patient, "tarnex_measured_patient.png");
    // "Probe Info": the probe panels beside the scopes.
    f_mess->bs_probeinfo->Click();
    ui::Application::ProcessMessages();
    EXPECT_TRUE(f_mess->fr_channelmess1->p_probes->Visible());
    const std::string probes = dir.file("probes.png");
    ASSERT_TRUE(f_main->SaveToPng(probes));
    for (const auto& line : ui_qt::clippedCaptions(f_main)) ADD_FAILURE() << "probe info: " << line;
    keep(probes, "tarnex_measured_probes.png");
    f_mess->bs_probeinfo->Click();

    // Back to the main screen, then the stored measurement again through "Open Database".
    f_mess->b_back->Click();
    ui::Application::ProcessMessages();
    EXPECT_FALSE(trx->allchavar.loaded);
    ui::TTimer pick(nullptr);
    pick.SetInterval(10);
    pick.OnTimer = [&](ui::TObject*) {
        if (!PatDB->form() || !PatDB->form()->f_tabboth->Visible()) return;
        pick.SetEnabled(false);
        PatDB->form()->f_tabboth->b_select->Click();
    };
    pick.SetEnabled(true);
    f_main->bs_load->Click();
    ui::Application::ProcessMessages();
    ASSERT_TRUE(trx->allchavar.loaded);
    EXPECT_TRUE(f_mess->p_loaded->Visible());
    ui::Application::WaitFor([] { return offTheTimeCourses().empty(); }, 10000);
    EXPECT_EQ(offTheTimeCourses(), "") << "opened from the database";
    EXPECT_EQ(f_comments->p_patient2->Caption(), PatDB->actrec.ident);
    EXPECT_EQ(f_comments->p_times->Width(), f_mess->p_loaded->Width());
    // The strip's columns over the screen's: the info panel over the left ones, the action
    // labels over the frames' action column (less the time format's room right of the plot);
    // the name across the left part.
    EXPECT_EQ(f_comments->p_left->Width(), f_comments->p_info->Width());
    const auto edges = [](ui::TControl* c) {
        const int x = c->ClientToParentForm({0, 0}).X;
        return std::pair{x, x + c->Width()};
    };
    EXPECT_EQ(edges(f_comments->p_action).second, edges(f_mess->fr_channelmess1->p_action).second);
    EXPECT_GE(edges(f_comments->p_action).first, edges(f_mess->fr_channelmess1->p_action).first);
    EXPECT_EQ(f_comments->p_patient1->Width(), f_comments->p_left->Width());
    EXPECT_GT(f_comments->p_patient1->Width(), 150);
    EXPECT_FALSE(f_comments->l_times1->Caption().empty());
    const std::string opened = dir.file("opened.png");
    ASSERT_TRUE(f_main->SaveToPng(opened));
    for (const auto& line : ui_qt::clippedCaptions(f_main)) ADD_FAILURE() << "opened: " << line;
    keep(opened, "tarnex_opened.png");
}

// While measuring, at the touch screen's 1280x800 and at 1024x768, the strip's left part shows
// the patient's name and the record's ident whole, or cut at their end with the mark of a cut;
// nothing of the screen lies over them, and the strip stays on the time courses' mapping.
TEST_F(Procedure, TheLiveScreenShowsTheNameAndIdentWholeOrMarkedAsCut) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui_qt::install();
    start(0);
    writeSimulationSet(60);
    Tf_main& m = *f_main;
    const std::string ident = PatDB->actrec.ident.empty() ? "no ident 1" : PatDB->actrec.ident;
    const struct {
        const char* what;
        std::string name;
    } names[] = {{"no name", "no name"},
                 {"two words", "ONEMIN, TWENTYSIX"},
                 {"300 characters", [] {
                      std::string n = "LONG300, ";
                      while (n.size() < 300) n += char('A' + n.size() % 26);
                      return n;
                  }()}};
    // What is wrong with a row: its text (the shown caption) against the whole one, and where
    // it lies on the window.
    const auto faults = [](ui::TControl* row, const std::string& whole) {
        std::vector<std::string> out;
        const std::string shown = row->Caption();
        if (shown != whole) {
            const bool marked = !shown.empty() && shown.back() == '\x85' &&
                                whole.rfind(shown.substr(0, shown.size() - 1), 0) == 0;
            if (!marked) out.push_back("\"" + shown + "\" is neither whole nor a marked cut");
            if (shown.size() < 12) out.push_back("\"" + shown + "\" leaves too little");
        }
        QWidget* w = ui_qt::widgetOf(row);
        if (!w || !w->isVisible()) return std::vector<std::string>{"not shown"};
        // The caption's room from its left to its right end: the row's own widget on top.
        QWidget* win = w->window();
        for (int x : {2, w->width() / 2, w->width() - 3}) {
            const QPoint at = w->mapTo(win, QPoint(x, w->height() / 2));
            QWidget* top = win->childAt(at);
            if (top != w && !(top && w->isAncestorOf(top)))
                out.push_back("covered at x " + std::to_string(at.x()) + " by " +
                              (top ? top->objectName().toStdString() : std::string("nothing")));
        }
        return out;
    };
    const auto look = at(6, [&] {
        for (const auto& [w, h] : {std::pair{1280, 800}, std::pair{1024, 768}}) {
            const std::string size = std::to_string(w) + "x" + std::to_string(h);
            SCOPED_TRACE(size);
            f_main->SetBounds(0, 0, w, h);
            for (const auto& n : names) {
                SCOPED_TRACE(n.what);
                f_comments->show_patient(n.name, ident);
                // The view lays the screen out, then the strip its columns.
                ui::Application::WaitFor([] { return false; }, 600);
                ui::Application::WaitFor(
                    [&] {
                        return faults(f_comments->p_patient1, n.name).empty() &&
                               faults(f_comments->p_patient2, ident).empty() &&
                               offTheTimeCourses().empty();
                    },
                    10000);
                for (const auto& f : faults(f_comments->p_patient1, n.name))
                    ADD_FAILURE() << "name: " << f;
                for (const auto& f : faults(f_comments->p_patient2, ident))
                    ADD_FAILURE() << "ident: " << f;
                EXPECT_EQ(offTheTimeCourses(), "");
                for (const auto& line : ui_qt::clippedCaptions(f_main))
                    if (line.find("p_patient") != std::string::npos) ADD_FAILURE() << line;
                const std::string png = dir.file("names.png");
                ASSERT_TRUE(f_main->SaveToPng(png));
                keep(png,
                     "tarnex_live_name_" + size + "_" + std::to_string(n.name.size()) + ".png");
            }
        }
        f_main->SetBounds(0, 0, 1280, 800);
        f_mess->b_stop->Click();
    });
    Script user({confirmNewRecord(), endPreCheck(m.b_simul), look, answerYes()}, 120000, bail());
    m.bs_measure->Click();
    EXPECT_TRUE(user.through());
}

// A nurse's tap on a comment button at 20 moments of the selection's five seconds, from just
// after it opened to just before it closes, through the window's own mouse events: each tap
// closes the selection and stores its comment at the second of the tap, in the block file and
// in the comment file made from it, with no message.
TEST_F(Procedure, ACommentTappedAtAnyMomentOfTheSelectionIsStoredAtItsSecond) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui_qt::install();
    start(0);
    writeSimulationSet(120);
    Tf_main& m = *f_main;
    struct Tap {
        int ms;  // after the selection opened
        int32_t second;
        std::string text;
    };
    std::vector<Tap> taps;
    std::vector<std::string> faults;
    // Each tap as the message loop runs on: the selection opened, the press at its moment, the
    // release 80 ms later.
    std::vector<Script::Step> steps = {confirmNewRecord(), endPreCheck(m.b_simul)};
    QWindow* win = nullptr;
    QPoint point;
    size_t before = 0;
    std::chrono::steady_clock::time_point pressed;
    for (int i = 0; i < 20; ++i) {
        const int ms = 40 + i * 240;
        Tbswitch* b = f_comments->butarr[size_t(i % 10)];
        const std::string text = "Co" + std::to_string((i % 10 + 1) % 10);
        const bool first = i == 0;
        steps.push_back({[first] {
                             return !trx->allchavar.vorcheck && trx->allchavar.pavo_running &&
                                    trx->duration >= (first ? 3 : 0) && !f_comments->Visible();
                         },
                         [] { f_mess->b_comments->Click(); }});
        steps.push_back(
            {[ms] { return !f_comments->Visible() || f_comments->ctimer->laufz() >= ms; },
             [&, b, ms] {
                 if (!f_comments->Visible()) {
                     faults.push_back("closed before " + std::to_string(ms) + " ms");
                     win = nullptr;
                     return;
                 }
                 QWidget* w = ui_qt::widgetOf(b);
                 win = w ? w->window()->windowHandle() : nullptr;
                 if (!win) return;
                 point = w->mapTo(w->window(), w->rect().center());
                 before = f_comments->labels().size();
                 QTest::mousePress(win, Qt::LeftButton, {}, point);
                 pressed = std::chrono::steady_clock::now();
             }});
        steps.push_back({[&] {
                             return std::chrono::steady_clock::now() - pressed >=
                                    std::chrono::milliseconds(80);
                         },
                         [&, ms, text] {
                             if (!win) return;
                             // The second the comment belongs to: slot A's current one as the
                             // finger lifts.
                             const Tvexdatacalc& a = *trx->boardchannels[0];
                             const int32_t second = a.rtc.time != 0 ? a.rtc.time : a.rtc_lasttime;
                             QTest::mouseRelease(win, Qt::LeftButton, {}, point);
                             taps.push_back({ms, second, text});
                             const std::string at = text + " at " + std::to_string(ms) + " ms: ";
                             if (f_comments->Visible())
                                 faults.push_back(at + "the selection stayed open");
                             if (f_comments->labels().size() != before + 1 ||
                                 f_comments->labels().back().Text != text)
                                 faults.push_back(at + "no label");
                             if (!shown().empty()) faults.push_back(at + "message " + shown());
                         }});
    }
    steps.push_back({[] { return !f_comments->Visible(); }, [] { f_mess->b_stop->Click(); }});
    steps.push_back(answerYes());
    Script user(steps, 240000, bail());
    m.bs_measure->Click();
    EXPECT_TRUE(user.through());
    for (const auto& f : faults) ADD_FAILURE() << f;
    ASSERT_EQ(taps.size(), 20u);
    // The taps span the measurement's seconds, not one second.
    EXPECT_GT(taps.back().second, taps.front().second + 30);
    const std::string trx_file = PatDB->readstr(5) + ".trx";
    // The comments for all boards in the comment file: the second, then the short text.
    std::vector<std::pair<int32_t, std::string>> cmt, blocks, tapped;
    for (const Tap& t : taps) tapped.emplace_back(t.second, t.text);
    const std::string all = readAll(trx_file + ".cmt");
    for (size_t at = 0; at + 140 <= all.size(); at += 140) {
        if (uint8_t(all[at + 4]) != 255) continue;
        int32_t second = 0;
        for (int k = 3; k >= 0; --k) second = second * 256 + uint8_t(all[at + size_t(k)]);
        cmt.emplace_back(second, all.substr(at + 6, uint8_t(all[at + 5])));
    }
    ASSERT_GE(blockfile->open(trx_file), 0);
    while (blockfile->read_it() == 0) {
        int32_t kind = 0, board = 0, second = 0;
        blockfile->get_kennung(kind, board, second);
        if (kind != 1 || board != -1) continue;  // a comment for all boards
        r_warning w;
        ASSERT_EQ(blockfile->work_warn(true, w, second, board), 0);
        blocks.emplace_back(second, w.shrt);
    }
    blockfile->close();
    EXPECT_EQ(blocks, tapped) << "the block file";
    EXPECT_EQ(cmt, tapped) << "the comment file";
}

// Comments and a break while measuring: each label on the strip stands near its time and none
// right of the current time; the strip shows the time courses' range on their scale, with its
// time format beside the plot, not over it, also after an info panel opened and closed.
TEST_F(Procedure, LiveCommentLabelsStandAtTheirTimesOnTheScaleOfTheTimeCourses) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui_qt::install();
    start(0);
    writeSimulationSet(40);
    Tf_main& m = *f_main;
    const auto below = [] {
        return qobject_cast<QCustomPlot*>(ui_qt::widgetOf(f_mess->fr_channelmess1->scope_tc));
    };
    // The strip's plot against the time course's below it: the same range and width.
    const auto sameScale = [&](const char* when) {
        SCOPED_TRACE(when);
        ui::Application::ProcessMessages();
        QCustomPlot* s = strip();
        ASSERT_TRUE(s && below());
        ui::Application::WaitFor([] { return offTheTimeCourses().empty(); }, 10000);
        EXPECT_EQ(offTheTimeCourses(), "");
        // The time format stands right of the plot.
        QWidget* unit = ui_qt::widgetOf(f_comments->vl_timeright);
        ASSERT_NE(unit, nullptr);
        const QPoint left = unit->mapTo(s->window(), QPoint(0, 0));
        const QPoint plotEnd = s->mapTo(s->window(), QPoint(s->axisRect()->right(), 0));
        EXPECT_LE(plotEnd.x(), left.x()) << "the plot's end lies under the time format";
    };
    int width = 0;
    Script::Step look{[] { return false; }, [] {}};
    look = at(14, [&] {
        sameScale("measuring");
        QCustomPlot* s = strip();
        width = s->axisRect()->width();
        std::map<std::string, double> time;
        for (const ui::TScopeMark& l : f_comments->labels()) time[l.Text] = l.X;
        EXPECT_EQ(time.size(), 5u);
        const double now = s->xAxis->coordToPixel(trx->duration);
        int labels = 0;
        bool latest = false;
        for (int i = 0; i < s->itemCount(); ++i) {
            auto* t = qobject_cast<QCPItemText*>(s->item(i));
            if (!t || t->text().isEmpty()) continue;
            ++labels;
            const std::string text = t->text().toStdString();
            latest = latest || text == "Co3";
            SCOPED_TRACE(text);
            ASSERT_TRUE(time.count(text));
            QRectF box;
            for (QCPItemAnchor* a : {t->topLeft, t->topRight, t->bottomLeft, t->bottomRight})
                box |= QRectF(a->pixelPosition(), QSizeF(0.01, 0.01));
            EXPECT_LE(std::abs(box.center().x() - s->xAxis->coordToPixel(time[text])),
                      box.width() + 1);
            EXPECT_LE(box.center().x(), now + 1) << "right of the current time";
        }
        // 14 seconds of a run's scale hold a label a lane: the latest are drawn.
        EXPECT_EQ(labels, 2);
        EXPECT_TRUE(latest);
        f_mess->bs_probeinfo->Click();
        ui::Application::ProcessMessages();
        f_mess->bs_probeinfo->Click();
        sameScale("after the probe info opened and closed");
        EXPECT_NEAR(strip()->axisRect()->width(), width, 2);
        ASSERT_TRUE(f_main->SaveToPng(dir.file("live.png")));
        keep(dir.file("live.png"), "tarnex_live_comments.png");
        f_mess->b_stop->Click();
    });
    const auto breakAt = [&](int second) { return at(second, [] { f_mess->bs_break->Click(); }); };
    Script user({confirmNewRecord(), endPreCheck(m.b_simul), breakAt(3), breakAt(5),
                 at(8, tap(f_comments->bc1)), at(8, tap(f_comments->bc2)),
                 at(11, tap(f_comments->bc3)), look, answerYes()},
                120000, bail());
    m.bs_measure->Click();
    EXPECT_TRUE(user.through());
}

// A break and comments within a few seconds, while measuring and loaded, with the log panel
// opened and closed: no label on another and no channel's warning sign over a label's text;
// each label at its time or tied to it by its line, none right of the current time.
TEST_F(Procedure, CommentLabelsStandApartAtEveryWidthOfTheStrip) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui_qt::install();
    start(0);
    writeSimulationSet(100);
    Tf_main& m = *f_main;
    struct Label {
        std::string text;
        double at;  // its time's pixel
        QRectF box;
    };
    std::vector<Label> labels;
    // What is wrong with the labels as drawn; the labels found are kept in `labels`.
    const auto faults = [&](bool live) {
        std::vector<std::string> out;
        labels.clear();
        QCustomPlot* s = strip();
        if (!s) return std::vector<std::string>{"no strip"};
        s->replot();
        std::map<std::string, double> time;
        for (int i = 0; i < f_comments->scope_tc->MarkCount(); ++i)
            time[f_comments->scope_tc->Marks(i).Text] = f_comments->scope_tc->Marks(i).X;
        std::vector<QCPItemLine*> lines;
        for (int i = 0; i < s->itemCount(); ++i) {
            if (auto* l = qobject_cast<QCPItemLine*>(s->item(i))) lines.push_back(l);
            auto* t = qobject_cast<QCPItemText*>(s->item(i));
            if (!t || t->text().isEmpty()) continue;
            QRectF box;
            for (QCPItemAnchor* a : {t->topLeft, t->topRight, t->bottomLeft, t->bottomRight})
                box |= QRectF(a->pixelPosition(), QSizeF(0.01, 0.01));
            const std::string text = t->text().toStdString();
            labels.push_back({text, s->xAxis->coordToPixel(time[text]), box});
        }
        const double now = s->xAxis->coordToPixel(trx->duration);
        // The strip drawn with and without the channels' warning signs: a sign that shows
        // changes pixels.
        const QImage img = s->toPixmap().toImage();
        for (int i = 0; i < s->graphCount(); ++i) s->graph(i)->setVisible(false);
        const QImage bare = s->toPixmap().toImage();
        for (int i = 0; i < s->graphCount(); ++i)
            s->graph(i)->setVisible(f_comments->scope_tc->Channels(i).Visible());
        for (const Label& l : labels) {
            const QRectF& b = l.box;
            if (b.left() < -0.5 || b.right() > s->width() + 0.5) out.push_back(l.text + " cut");
            // Right of the current time only at the plot's start, where no label stands whole
            // left of it.
            if (live && b.center().x() > now + 1 && b.left() > s->axisRect()->left() + 1)
                out.push_back(l.text + " right of the time");
            const bool tied = std::any_of(lines.begin(), lines.end(), [&](QCPItemLine* line) {
                return std::abs(line->start->pixelPosition().x() - l.at) < 1.5 &&
                       std::abs(line->end->pixelPosition().x() - b.center().x()) < 1.5;
            });
            if (std::abs(b.center().x() - l.at) > 1.5 && !tied)
                out.push_back(l.text + " away from its time with no line");
            // The text's ink lies inside its box's edge.
            const QRect inner = b.adjusted(1.5, 1.5, -1.5, -1.5).toAlignedRect() & img.rect();
            bool covered = false;
            for (int y = inner.top(); y <= inner.bottom() && !covered; ++y)
                for (int x = inner.left(); x <= inner.right() && !covered; ++x)
                    covered = img.pixel(x, y) != bare.pixel(x, y);
            if (covered) out.push_back(l.text + " under a warning sign");
        }
        for (size_t i = 0; i < labels.size(); ++i)
            for (size_t j = i + 1; j < labels.size(); ++j)
                if (labels[i].box.adjusted(0.5, 0.5, -0.5, -0.5).intersects(labels[j].box))
                    out.push_back(labels[i].text + " on " + labels[j].text);
        return out;
    };
    // Waits for the strip to settle after a change, then reports what is wrong.
    const auto check = [&](const char* when, bool live) {
        SCOPED_TRACE(when);
        // The view lays the strip out, then the strip its labels.
        ui::Application::WaitFor([] { return false; }, 1500);
        ui::Application::WaitFor([&] { return faults(live).empty(); }, 10000);
        for (const auto& f : faults(live)) ADD_FAILURE() << f;
        const std::string png = dir.file("strip.png");
        if (f_main->SaveToPng(png))
            keep(png, std::string("tarnex_comment_labels_") + (live ? "live_" : "loaded_") +
                          std::to_string(strip()->axisRect()->width()) + ".png");
    };
    const auto shown = [&](const std::string& text) {
        return std::any_of(labels.begin(), labels.end(),
                           [&](const Label& l) { return l.text == text; });
    };
    const auto logs = [&](bool live) {
        const int wide = strip()->axisRect()->width();
        f_mess->bs_logs->Click();
        ui::Application::WaitFor([&] { return strip()->axisRect()->width() < wide - 50; }, 10000);
        check("the log panel open", live);
        f_mess->bs_logs->Click();
        ui::Application::WaitFor([&] { return strip()->axisRect()->width() > wide - 5; }, 10000);
        check("the log panel closed again", live);
    };
    // As a nurse set them: a comment in the first seconds, a break on and off, two comments
    // three seconds apart; the strip with and without the log panel.
    const auto early = at(20, [&] {
        check("in the first seconds", true);
        EXPECT_TRUE(shown("Co2"));
    });
    const auto look = at(84, [&] {
        check("measuring", true);
        EXPECT_TRUE(shown("Co7")) << "the latest comment";
        logs(true);
        EXPECT_TRUE(shown("Co7")) << "the latest comment";
        f_mess->b_stop->Click();
    });
    const auto breakAt = [&](int second) { return at(second, [] { f_mess->bs_break->Click(); }); };
    Script user({confirmNewRecord(), endPreCheck(m.b_simul), at(15, tap(f_comments->bc2)), early,
                 breakAt(43), breakAt(50), at(77, tap(f_comments->bc1)),
                 at(80, tap(f_comments->bc7)), look, answerYes()},
                240000, bail());
    m.bs_measure->Click();
    EXPECT_TRUE(user.through());
    ASSERT_TRUE(trx->allchavar.loaded);
    check("loaded", false);
    EXPECT_EQ(labels.size(), 5u);
    // Loaded, with room enough: each label within a label's thickness of its time.
    for (const Label& l : labels) EXPECT_LE(std::abs(l.box.center().x() - l.at), l.box.width());
    logs(false);
    EXPECT_EQ(labels.size(), 5u);
}
