// The main window and the exit screen of a started program, rendered through the Qt view.

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <functional>
#include <set>

#include "bar_support.h"
#include "gauss_dll.h"
#include "mv_omess.h"
#include "mv_pw.h"
#include "png_support.h"
#include "shell_support.h"
#include "trxrb.h"
#include "uc_vexdatacalc.h"
#include "uf_autoeval.h"
#include "uf_datetimeconfirm.h"
#include "uf_db.h"
#include "uf_explorer.h"
#include "uf_gausshist.h"
#include "uf_mess.h"
#include "uf_settime.h"
#include "uf_settings.h"
#include "ufr_channelmess.h"
#include "ui_qt.h"
#include "wait_for.h"

TEST_F(ShellTest, MainWindowAndExitScreenRender) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui_qt::install();
    ASSERT_EQ(startProgram(), 0);
    ui::Application::ProcessMessages();
    const std::string mainPng = dir.file("main.png");
    ASSERT_TRUE(f_main->SaveToPng(mainPng));
    QImage img(QString::fromStdString(mainPng));
    EXPECT_EQ(img.width(), 1280);
    EXPECT_EQ(img.height(), 800);
    EXPECT_GT(colours(mainPng), 4u);
    for (const auto& line : ui_qt::clippedCaptions(f_main)) ADD_FAILURE() << line;
    keep(mainPng, "tarnex_main.png");

    f_main->bs_sysinfo->SetDown(true);
    f_main->show_status(false);
    ui::Application::ProcessMessages();
    EXPECT_EQ(f_main->l_screen->Caption(), "System Info:");
    const std::string infoPng = dir.file("sysinfo.png");
    ASSERT_TRUE(f_main->SaveToPng(infoPng));
    for (const auto& line : ui_qt::clippedCaptions(f_main)) ADD_FAILURE() << line;
    keep(infoPng, "tarnex_sysinfo.png");
    f_main->bs_sysinfo->SetDown(false);
    f_main->bs_settings->SetDown(true);
    f_main->show_status(false);
    ui::Application::ProcessMessages();
    EXPECT_EQ(f_main->l_screen->Caption(), "Settings:");
    const std::string setPng = dir.file("settings.png");
    ASSERT_TRUE(f_main->SaveToPng(setPng));
    keep(setPng, "tarnex_settingsview.png");
    f_main->bs_settings->SetDown(false);
    f_main->show_status(false);

    f_main->bs_exitClick();
    ui::Application::ProcessMessages();
    const std::string exitPng = dir.file("exit.png");
    ASSERT_TRUE(f_def->SaveToPng(exitPng));
    EXPECT_GT(colours(exitPng), 2u);
    for (const auto& line : ui_qt::clippedCaptions(f_def)) ADD_FAILURE() << line;
    keep(exitPng, "tarnex_exit.png");
    // In expert view with its side panels.
    mvvar::koenner = true;
    f_main->show_it();
    ui::Application::ProcessMessages();
    const std::string expertPng = dir.file("exit_expert.png");
    ASSERT_TRUE(f_def->SaveToPng(expertPng));
    for (const auto& line : ui_qt::clippedCaptions(f_def)) ADD_FAILURE() << line;
    keep(expertPng, "tarnex_exit_expert.png");
    mvvar::koenner = false;
    f_main->show_it();

    // "  Back to Windows" ends the program cleanly.
    uf_def::set_closed_through(false);
    f_def->b_closeClick();
    ui::Application::ProcessMessages();
    EXPECT_TRUE(uf_def::closed_through());
    EXPECT_EQ(f_main, nullptr);
    EXPECT_EQ(trx, nullptr);
    mvtools::release_doppelstart();
    ui_qt::uninstall();
}

// The System Info export reads the boards before and after the file: one wait window, up from
// the first read to the last, then the result.
TEST_F(ShellTest, TheSystemInfoExportWaitsInOneWindow) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui_qt::install();
    ASSERT_EQ(startProgram(), 0);
    ui::Application::ProcessMessages();
    ASSERT_NE(mvtools::omessage, nullptr);
    QWidget* win = ui_qt::widgetOf(mvtools::omessage->fmymessage);
    ASSERT_NE(win, nullptr);
    EXPECT_FALSE(win->isVisible());
    // Where the window is, every time it is shown, moved, resized or painted.
    struct Count : QObject {
        QWidget* win = nullptr;
        int shows = 0, hides = 0;
        std::set<std::pair<int, int>> sizes;
        std::set<std::pair<int, int>> centres;  // twice the centre, so no half pixel is lost
        bool eventFilter(QObject*, QEvent* e) override {
            shows += e->type() == QEvent::Show;
            hides += e->type() == QEvent::Hide;
            if (win->isVisible() && (e->type() == QEvent::Show || e->type() == QEvent::Move ||
                                     e->type() == QEvent::Resize || e->type() == QEvent::Paint)) {
                const QRect g = win->frameGeometry();
                sizes.emplace(g.width(), g.height());
                centres.emplace(2 * g.x() + g.width(), 2 * g.y() + g.height());
            }
            return false;
        }
    } count;
    count.win = win;
    win->installEventFilter(&count);
    ui::Responder::PushResult(ui::mrOk);
    f_sysinfo->bs_exportClick();
    win->removeEventFilter(&count);
    EXPECT_FALSE(f_sysinfo->lastexport.empty());
    EXPECT_EQ(count.shows, 1);
    EXPECT_EQ(count.hides, 1);
    // One size and one place for the whole wait, the form centred in the work area (the window
    // manager's frame is seen under one, in the window manager tests).
    EXPECT_EQ(count.sizes.size(), 1u) << testing::PrintToString(count.sizes);
    EXPECT_EQ(count.centres.size(), 1u) << testing::PrintToString(count.centres);
    const ui::TRect area = ui::Screen().WorkAreaRect();
    const Tf_mymessage& f = *mvtools::omessage->fmymessage;
    EXPECT_LE(std::abs(2 * f.Left() + f.Width() - (area.Left + area.Right)), 1);
    EXPECT_LE(std::abs(2 * f.Top() + f.Height() - (area.Top + area.Bottom)), 1);
    EXPECT_FALSE(win->isVisible());
    ASSERT_NE(f_message, nullptr);
    EXPECT_EQ(f_message->message.rfind("Ok, data exported to:", 0), 0u);
    ASSERT_TRUE(closeProgram());
    ui_qt::uninstall();
}

// After a measurement, System Info's "read probe" (expert view) reads every board again: the
// expert rows hold the boards' values as before the measurement, the board serial included; the
// stop the measurement sent ended the boards' measuring for the SDK too.
TEST_F(ShellTest, ReadProbeAfterAMeasurementShowsTheBoardsValues) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui_qt::install();
    ASSERT_EQ(startProgram(), 0);
    mvvar::koenner = true;
    f_main->bs_sysinfo->SetDown(true);
    f_main->show_status(false);
    ui::Application::ProcessMessages();
    ui::TStringGrid& grid = *f_sysinfo->SG1;
    const int first = f_sysinfo->row1 + 1;
    // The expert rows of the three sockets.
    auto expertRows = [&] {
        std::vector<std::string> cells;
        for (int col = 1; col <= 3; ++col)
            for (int row = first; row < grid.RowCount(); ++row)
                cells.push_back(grid.Cells(col, row));
        return cells;
    };
    f_sysinfo->b_readprobe->Click();
    const std::vector<std::string> before = expertRows();
    for (int col = 1; col <= 3; ++col) {
        EXPECT_NE(grid.Cells(col, first + 6), "0.00") << col;                // the frequency
        EXPECT_FALSE(grid.Cells(col, f_sysinfo->row1 + 27).empty()) << col;  // the board serial
    }
    ASSERT_EQ(trx->pavo_start(), 0);
    for (Tvexdatacalc* c : trx->boardchannels)
        ASSERT_TRUE(
            mvtest::waitFor([&] { return RB_GetWritingIndex(c->vex->RB.handle) >= 2; }, 20000));
    ASSERT_EQ(trx->pavo_stop(true), 0);
    f_sysinfo->b_readprobe->Click();
    ui::Application::ProcessMessages();
    EXPECT_EQ(expertRows(), before);
    for (int col = 1; col <= 3; ++col)
        EXPECT_FALSE(grid.Cells(col, f_sysinfo->row1 + 27).empty()) << col;
    grid.SetTopRow(f_sysinfo->row1 + 1);
    ui::Application::ProcessMessages();
    const std::string png = dir.file("readprobe.png");
    ASSERT_TRUE(f_main->SaveToPng(png));
    keep(png, "tarnex_sysinfo_readprobe.png");
    mvvar::koenner = false;
    ASSERT_TRUE(closeProgram());
    ui_qt::uninstall();
}

// The main screen's bar keeps its buttons apart in any work area: the upper ones shrink together
// with "Exit" when the bar is too short for them, "Exit" stays apart from "Settings".
TEST_F(ShellTest, TheMainScreensButtonsStayApartInASmallerWorkArea) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui_qt::install();
    ASSERT_EQ(startProgram(), 0);
    for (const auto& [w, h] : {std::pair{1280, 800}, std::pair{1280, 770}, std::pair{1280, 720},
                               std::pair{1024, 738}, std::pair{1024, 768}, std::pair{1280, 800}}) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        SCOPED_TRACE(size);
        f_main->SetBounds(0, 0, w, h);
        ui::Application::ProcessMessages();
        QWidget* bar = ui_qt::widgetOf(f_main->p_bleft);
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->window()->height(), h);
        const auto buttons = shownButtons(f_main->p_bleft);
        std::vector<std::string> captions;
        for (const auto& b : buttons) captions.push_back(b.first);
        ASSERT_EQ(captions, (std::vector<std::string>{"New\r\nMeasurement", "Open\r\nDatabase",
                                                      "System\r\nInfo", "Settings", "Exit"}));
        // The upper buttons stand on each other as they always do; "Exit" a gap below them.
        const QRect room(bar->mapTo(bar->window(), QPoint(0, 0)), bar->size());
        for (const std::string& s : runTogether(buttons, room, 0)) ADD_FAILURE() << s;
        EXPECT_GE(buttons[4].second.top() - buttons[3].second.bottom() - 1, 20);
        EXPECT_EQ(buttons[4].second.bottom(), room.bottom());
        for (const auto& line : ui_qt::clippedCaptions(f_main))
            if (line.find("f_main.bs_") != std::string::npos) ADD_FAILURE() << line;
        if (w != 1280 || h != 800) {
            const std::string png = dir.file("main.png");
            ASSERT_TRUE(f_main->SaveToPng(png));
            keep(png, "tarnex_main_" + size + ".png");
        }
    }
    // At the screen's own size the buttons have their own height again.
    EXPECT_EQ(f_main->bs_exit->Height(), 130);
    EXPECT_EQ(f_main->bs_settings->Height(), 130);
    ASSERT_TRUE(closeProgram());
    ui_qt::uninstall();
}

TEST_F(ShellTest, TouchFormsRender) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui_qt::install();
    struct Shot {
        ui::TForm* form;
        const char* name;
    };
    auto* code = new Tf_morvapw(nullptr);
    auto* settime = new Tf_settime(nullptr);
    auto* confirm = new Tf_datetimeconfirm(nullptr);
    for (Shot s : {Shot{code, "tarnex_code.png"}, Shot{settime, "tarnex_settime.png"},
                   Shot{confirm, "tarnex_datetimeconfirm.png"}}) {
        s.form->Show();
        ui::Application::ProcessMessages();
        const std::string png = dir.file(s.name);
        ASSERT_TRUE(s.form->SaveToPng(png)) << s.name;
        EXPECT_GT(colours(png), 3u) << s.name;
        for (const auto& line : ui_qt::clippedCaptions(s.form)) ADD_FAILURE() << line;
        keep(png, s.name);
        s.form->Hide();
    }
    // A key of the keypad types into the code field through the view.
    code->TouchKeyboard->Press("7");
    EXPECT_EQ(code->Edit->Text(), "7");
    delete code;
    delete settime;
    delete confirm;
    ui_qt::uninstall();
}

TEST_F(ShellTest, ExplorerCopyModeAndSettingsPagesRender) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui_qt::install();
    ASSERT_EQ(startProgram(), 0);
    std::filesystem::create_directories(dir.path() / "Exports");
    writeAll(dir.file("Exports/report.pdf"), "pdf");
    writeAll(dir.file("Exports/M0001.trx"), "trx");
    const std::string png = dir.file("explorer.png");
    bool shot = false;
    // The copy mode polls the message loop until "Back": the picture is taken from inside it.
    ui::Application::Queue([&] {
        f_explorer->b_checkClick(true);
        ui::Application::ProcessMessages();
        shot = f_explorer->SaveToPng(png);
        for (const auto& line : ui_qt::clippedCaptions(f_explorer)) ADD_FAILURE() << line;
        f_explorer->b_cancel->SetDown(true);
    });
    f_settings->b_copymoveClick();
    ASSERT_TRUE(shot);
    EXPECT_GT(colours(png), 4u);
    keep(png, "tarnex_explorer_copy.png");
    // The settings pages in expert mode.
    mvvar::koenner = true;
    f_main->bs_settings->SetDown(true);
    f_main->show_status(false);
    f_settings->show_it();
    const char* names[] = {"params", "channels", "comments", "tools", "special", "ftp"};
    for (int i = 0; i < f_settings->pc_settings->PageCount(); ++i) {
        f_settings->pc_settings->SetActivePageIndex(i);
        ui::Application::ProcessMessages();
        const std::string page = dir.file(std::string("settings_") + names[i] + ".png");
        ASSERT_TRUE(f_main->SaveToPng(page));
        keep(page, std::string("tarnex_settings_") + names[i] + ".png");
    }
    mvvar::koenner = false;
    f_main->bs_settings->SetDown(false);
    f_main->show_status(false);
    EXPECT_TRUE(closeProgram());
    ui_qt::uninstall();
}

// The program started under the Qt view, its main window shown.
class ShownProgram : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ui_qt::install();
        ASSERT_EQ(startProgram(), 0);
        ui::Application::ProcessMessages();
        window = ui_qt::widgetOf(f_main);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        ui_qt::uninstall();
        ShellTest::TearDown();
    }
    QWidget* window = nullptr;
};

TEST_F(ShownProgram, ShortcutsReachTheMainWindowWhateverWasTapped) {
    ASSERT_NE(window->windowHandle(), nullptr);
    // Keys go in as the window system delivers them: to the window, then to its focused widget.
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers mods) {
        QTest::keyClick(window->windowHandle(), key, mods);
        ui::Application::ProcessMessages();
    };
    const auto ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    // Every window these keys open is cancelled.
    ui::Responder::SetHandler([](const ui::DialogRequest&) {
        return std::optional(ui::DialogAnswer::Result(ui::mrCancel));
    });
    struct Screen {
        const char* name;
        std::function<void()> show;
        std::function<ui::TControl*()> tapped;  // null: nothing tapped, no widget has the focus
    };
    const auto view = [&](Tbswitch* b, bool loaded) {
        for (Tbswitch* s : {f_main->bs_sysinfo, f_main->bs_settings}) s->SetDown(s == b);
        trx->allchavar.loaded = loaded;
        f_main->show_status(false);
        ui::Application::ProcessMessages();
    };
    const Screen screens[] = {
        {"main", [&] { view(nullptr, false); }, [] { return static_cast<ui::TControl*>(nullptr); }},
        {"main, a button tapped", [&] { view(nullptr, false); },
         [] { return static_cast<ui::TControl*>(f_main->bs_proberefresh); }},
        {"system info, grid tapped", [&] { view(f_main->bs_sysinfo, false); },
         [] { return static_cast<ui::TControl*>(f_sysinfo->SG1); }},
        {"settings", [&] { view(f_main->bs_settings, false); },
         [] { return static_cast<ui::TControl*>(nullptr); }},
        {"measurement, scope tapped", [&] { view(nullptr, true); },
         [] { return static_cast<ui::TControl*>(f_mess->fr_channelmess1->scope_tc); }},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        s.show();
        window->activateWindow();
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
        if (ui::TControl* c = s.tapped()) {
            QWidget* w = ui_qt::widgetOf(c);
            ASSERT_NE(w, nullptr);
            QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
            ui::Application::ProcessMessages();
        }
        // Ctrl+Alt+G and Ctrl+Alt+A show their windows, Ctrl+Alt+D the database window.
        f_gauss->Hide();
        press(Qt::Key_G, ctrlAlt);
        EXPECT_TRUE(f_gauss->Visible());
        f_gauss->Hide();
        ASSERT_NE(f_autoeval, nullptr);
        const bool autoeval = f_autoeval->Visible();
        press(Qt::Key_A, ctrlAlt);
        EXPECT_NE(f_autoeval->Visible(), autoeval);
        f_autoeval->SetVisible(false);
        ASSERT_NE(PatDB->form(), nullptr);
        press(Qt::Key_D, ctrlAlt);
        EXPECT_TRUE(PatDB->form()->Visible());
        // The database window has the keyboard now: the shortcuts still work there, and
        // Ctrl+Alt+D hides it again.
        QWidget* db = ui_qt::widgetOf(PatDB->form());
        ASSERT_NE(db, nullptr);
        QTest::keyClick(db->windowHandle(), Qt::Key_G, ctrlAlt);
        ui::Application::ProcessMessages();
        EXPECT_TRUE(f_gauss->Visible());
        f_gauss->Hide();
        QTest::keyClick(db->windowHandle(), Qt::Key_D, ctrlAlt);
        ui::Application::ProcessMessages();
        EXPECT_FALSE(PatDB->form()->Visible());
        // The window system gives the keyboard back to the main window.
        window->activateWindow();
        ui::Application::ProcessMessages();
        // Ctrl+Alt+T asks the expert code, Ctrl+S opens the simulation file selection.
        size_t shown = messages().size();
        press(Qt::Key_T, ctrlAlt);
        ASSERT_GT(messages().size(), shown);
        EXPECT_EQ(messages()[shown].formName, "f_morvapw");
        EXPECT_FALSE(mvvar::koenner);
        // The file window waits for its user: "Back" once it is shown.
        bool explorer = false;
        ui::TTimer back(nullptr);
        back.SetInterval(10);
        back.OnTimer = [&](ui::TObject*) {
            if (!f_explorer->Visible()) return;
            explorer = true;
            back.SetEnabled(false);
            f_explorer->b_cancel->SetDown(true);
        };
        back.SetEnabled(true);
        press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(explorer);
        EXPECT_FALSE(f_explorer->Visible());
        window->activateWindow();
    }
    view(nullptr, false);
    ui::Responder::SetHandler(nullptr);
}

TEST_F(ShownProgram, CtrlAltGBringsTheGaussWindowBackFromBehindTheMainWindow) {
    ASSERT_NE(f_gauss, nullptr);
    const auto ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    const auto active = [] {
        for (int i = 0; i < 200 && !QApplication::activeWindow(); ++i) {
            ui::Application::ProcessMessages();
            QTest::qWait(10);
        }
        return QApplication::activeWindow();
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QTest::keyClick(window->windowHandle(), Qt::Key_G, ctrlAlt);
        ui::Application::ProcessMessages();
        ASSERT_TRUE(f_gauss->Visible());
        QWidget* gauss = ui_qt::widgetOf(f_gauss);
        ASSERT_NE(gauss, nullptr);
        EXPECT_EQ(active(), gauss);
        // A tap on the main screen puts the still shown window behind it; the key brings it up.
        QWidget* tapped = ui_qt::widgetOf(f_main->bs_proberefresh);
        ASSERT_NE(tapped, nullptr);
        window->raise();
        window->activateWindow();
        QTest::mouseClick(tapped, Qt::LeftButton, {}, QPoint(2, 2));
        ui::Application::ProcessMessages();
        ASSERT_EQ(active(), window);
        QTest::keyClick(window->windowHandle(), Qt::Key_G, ctrlAlt);
        ui::Application::ProcessMessages();
        EXPECT_TRUE(f_gauss->Visible());
        EXPECT_EQ(active(), gauss);
        // Closed by its button, the key opens it again.
        f_gauss->b_close->Click();
        ui::Application::ProcessMessages();
        EXPECT_FALSE(f_gauss->Visible());
        window->activateWindow();
        ui::Application::ProcessMessages();
    }
}

TEST_F(ShownProgram, TheMainWindowComesBackUnminimisedFromBehindTheDefinitionForm) {
    for (int i = 0; i < 2; ++i) {
        f_main->pause(true);
        EXPECT_FALSE(f_main->Visible());
        EXPECT_TRUE(f_def->Visible());
        f_main->pause(false);
        EXPECT_TRUE(f_main->Visible());
        EXPECT_FALSE(f_def->Visible());
        EXPECT_EQ(f_main->WindowState(), ui::wsNormal);
        window = ui_qt::widgetOf(f_main);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->windowState() & Qt::WindowMinimized);
    }
    // A state the program asks for reaches the shown window.
    f_main->SetWindowState(ui::wsMinimized);
    ui::Application::ProcessMessages();
    EXPECT_TRUE(window->windowState() & Qt::WindowMinimized);
    f_main->SetWindowState(ui::wsNormal);
    ui::Application::ProcessMessages();
    EXPECT_FALSE(window->windowState() & Qt::WindowMinimized);
}

TEST_F(ShellTest, ThePasswordPanelSaysHowLongTheNextTryWaits) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui_qt::install();
    ASSERT_EQ(startProgram(), 0);
    ASSERT_TRUE(u_secrets::set(u_secrets::tools_password, "T"));
    f_main->bs_settings->SetDown(true);
    f_main->show_status(false);
    f_settings->show_it();
    f_settings->pc_settings->SetActivePageIndex(f_settings->ts_tools->PageIndex());
    // As after three wrong passwords: the next one waits 4 s.
    f_settings->pw_wrong = 3;
    f_settings->pw_next_try = sys::monotonicSeconds() + Tf_settings::pw_delay(3);
    const std::string png = dir.file("password_wait.png");
    bool shot = false, disabled = false;
    std::string caption;
    ui::Application::Queue([&] {
        ui::Application::ProcessMessages();
        caption = f_settings->l_password->Caption();
        disabled = !f_settings->e_password->Enabled() && !f_settings->b_ok->Enabled();
        shot = f_main->SaveToPng(png);
        for (const auto& line : ui_qt::clippedCaptions(f_main)) ADD_FAILURE() << line;
        f_settings->b_cancel->Click();
    });
    EXPECT_FALSE(f_settings->check_pw(u_secrets::tools_password, false));
    EXPECT_EQ(caption, "Wrong password: next try in 4 s");
    EXPECT_TRUE(disabled);
    ASSERT_TRUE(shot);
    keep(png, "tarnex_password_wait.png");
    f_main->bs_settings->SetDown(false);
    f_main->show_status(false);
    EXPECT_TRUE(closeProgram());
    ui_qt::uninstall();
}
