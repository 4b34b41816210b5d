// The message window on a real X server under a real window manager: every modal message is
// mapped and answers its button, also right after a non-modal message was up.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "db_support.h"
#include "forms.h"
#include "mv_omess.h"
#include "mymessage.h"
#include "png_support.h"
#include "test_util.h"
#include "uf_autoeval.h"
#include "uf_explorer.h"
#include "uf_message.h"
#include "ui_qt.h"
#include "wait_for.h"
#include "wm_support.h"

namespace {

// The contrast of a text on its background (1 to 21), from the colours' relative luminance.
double contrast(QRgb a, QRgb b) {
    const auto luminance = [](QRgb c) {
        const auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A text's colours in a picture: the background (its most frequent colour) and the colour that
// stands out most from it, with how many pixels have that one.
struct TextColours {
    QRgb background = 0, text = 0;
    int textPixels = 0;
};

TextColours textColours(const QImage& img) {
    std::map<QRgb, int> count;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) ++count[img.pixel(x, y) | 0xff000000u];
    TextColours t;
    int most = 0;
    for (const auto& [c, n] : count)
        if (n > most) {
            most = n;
            t.background = c;
        }
    double best = 0;
    for (const auto& [c, n] : count)
        if (const double k = contrast(c, t.background); k > best) {
            best = k;
            t.text = c;
            t.textPixels = n;
        }
    return t;
}

// An X server with a window manager, started and ended by the test.
class WindowManagerTest : public UnderWindowManager<UiTest> {
  protected:
    void beforeUninstall() override {
        delete f_message;
        f_message = nullptr;
    }
};

TEST_F(WindowManagerTest, FiftyModalMessagesAreEachMappedAndAnswerTheirButton) {
    struct Case {
        ui::TMsgDlgButtons buttons;
        int press;  // 0 OK, 1 Yes, 2 No, 3 Cancel, -1 the Enter key
        int32_t result;
    };
    const Case cases[] = {
        {ui::mbOK, 0, ui::mrOk},
        {ui::mbYes | ui::mbNo, 1, ui::mrYes},
        {ui::mbYes | ui::mbNo, 2, ui::mrNo},
        {ui::mbOK | ui::mbCancel, 3, ui::mrCancel},
        {ui::mbOK, -1, ui::mrOk},
    };
    for (int i = 0; i < 50; ++i) {
        const Case& c = cases[i % 5];
        SCOPED_TRACE("message " + std::to_string(i));
        // Every other message follows a non-modal one still up, as after "Create PDF Report".
        if (i % 2 == 0) {
            uf_def::mymessage(false, false, "Moment please", "Working " + std::to_string(i),
                              ui::mtInformation, 0);
            ASSERT_TRUE(mvtest::waitFor(
                [&] {
                    ui::Application::ProcessMessages();
                    return viewable(ui_qt::widgetOf(f_message));
                },
                30000));
        }
        bool mapped = false, cutOff = false;
        QTimer probe;
        probe.setInterval(20);
        const auto start = std::chrono::steady_clock::now();
        auto pressed = start;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const auto now = std::chrono::steady_clock::now();
            if (now - start > std::chrono::seconds(60)) {
                // Give up, but leave the modal loop so the test ends.
                f_message->SetModalResult(ui::mrAbort);
                return;
            }
            // A press is repeated only when the window still waits for it after a while (a
            // loaded machine may take the first one before the window takes input).
            if (mapped && now - pressed < std::chrono::seconds(5)) return;
            QWidget* win = ui_qt::widgetOf(f_message);
            if (!win || !f_message->Modal() || !viewable(win) || !win->windowHandle()->isExposed())
                return;
            mapped = true;
            pressed = now;
            if (c.press < 0) {
                QTest::keyClick(win->windowHandle(), Qt::Key_Return);
                return;
            }
            ui::TButton* const buttons[] = {f_message->b_ok, f_message->b_yes, f_message->b_no,
                                            f_message->b_cancel};
            QWidget* b = ui_qt::widgetOf(buttons[c.press]);
            ASSERT_NE(b, nullptr);
            const QPoint at = b->mapTo(win, b->rect().center());
            // The button is tapped where the user sees it: inside the window.
            cutOff = !win->rect().contains(at);
            QTest::mouseClick(win->windowHandle(), Qt::LeftButton, {}, at);
        });
        probe.start();
        const int32_t r =
            uf_def::mymessage(true, false, "Question", "Message " + std::to_string(i) + " of 50",
                              ui::mtConfirmation, c.buttons);
        probe.stop();
        ASSERT_TRUE(mapped) << "the modal message was never mapped";
        EXPECT_FALSE(cutOff) << "the button lay outside the window";
        EXPECT_EQ(r, c.result);
        EXPECT_FALSE(f_message->Visible());
        ui::Application::ProcessMessages();
    }
}

// A box shown while the start-up notice is up (a second start, a lock that cannot be taken)
// lies in front of it: the X server stacks the box's frame above the notice's.
TEST_F(WindowManagerTest, ABoxShownAtTheStartLiesInFrontOfTheStartingNotice) {
    uf_def::mymessage(false, false, "Information", "\r\nProgram starting\r\n", ui::mtInformation,
                      0);
    QWidget* notice = nullptr;
    ASSERT_TRUE(mvtest::waitFor(
        [&] {
            ui::Application::ProcessMessages();
            notice = ui_qt::widgetOf(f_message);
            return viewable(notice) && stackPlace(notice) >= 0;
        },
        30000));
    bool shown = false, inFront = false;
    QString text;
    QTimer probe;
    probe.setInterval(50);
    const auto start = std::chrono::steady_clock::now();
    QObject::connect(&probe, &QTimer::timeout, [&] {
        QMessageBox* box = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
        if (!box) return;
        const bool late = std::chrono::steady_clock::now() - start > std::chrono::seconds(60);
        if (viewable(box) && stackPlace(box) >= 0) {
            shown = true;
            text = box->text();
            // The manager may stack a new window a moment after mapping it.
            inFront = stackPlace(box) > stackPlace(notice);
        }
        if (inFront || late) box->done(QMessageBox::Ok);
    });
    probe.start();
    ui::MessageBox("tarnex is already running!!!!!", "tarnex", ui::MB_OK);
    probe.stop();
    EXPECT_TRUE(shown) << "the box was never mapped";
    EXPECT_EQ(text.toStdString(), "tarnex is already running!!!!!");
    EXPECT_TRUE(inFront) << "the box lies behind the start-up notice";
    EXPECT_TRUE(viewable(notice));
    uf_def::mymessage_hide();
}

// Windows the program sizes to the whole screen and shows with a title bar: the frame the
// window manager gives them, title bar included, lies inside the screen's work area.
TEST_F(WindowManagerTest, EveryFramedWindowLiesInsideTheWorkArea) {
    const QRect area(0, 0, 1280, 800);
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), area);
    std::vector<ui::TForm*> forms = {ui::Application::CreateForm<Tf_explorer>(nullptr),
                                     ui::Application::CreateForm<Tf_autoeval>(nullptr)};
    for (ui::TForm* f : forms) {
        SCOPED_TRACE(f->Caption());
        f->Show();
        QRect frame;
        QWidget* win = nullptr;
        // The frame settles once the manager has framed the window and the form took its size.
        const bool inside = mvtest::waitFor(
            [&] {
                ui::Application::ProcessMessages();
                win = ui_qt::widgetOf(f);
                return viewable(win) && frameOf(win, frame) && frame.height() > win->height() &&
                       area.contains(frame);
            },
            30000);
        EXPECT_TRUE(inside) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                            << frame.height();
        ASSERT_NE(win, nullptr);
        // The form lays itself out for the size it got.
        EXPECT_EQ(f->ClientHeight(), win->height());
        EXPECT_EQ(f->ClientWidth(), win->width());
        f->Hide();
        ui::Application::ProcessMessages();
    }
    for (ui::TForm* f : forms) ui::Free(f);
    f_explorer = nullptr;
    f_autoeval = nullptr;
}

}  // namespace

namespace {

// A window manager that keeps a bar's room free above and a dock's below: a work area of
// 0,30 1280x720 on the 1280x800 screen.
class ReducedWorkAreaTest : public WindowManagerTest {
  protected:
    void SetUp() override {
        config = dir.file("rc.xml");
        writeAll(config,
                 "<?xml version=\"1.0\"?>\n"
                 "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
                 "  <margins><top>30</top><bottom>50</bottom><left>0</left><right>0</right>"
                 "</margins>\n"
                 "</openbox_config>\n");
        WindowManagerTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(mvtest::waitFor(
            [&] {
                QCoreApplication::processEvents();
                return QGuiApplication::primaryScreen()->availableGeometry() == area;
            },
            30000))
            << "the program never saw the work area 0,30 1280x720";
    }
    // The window manager may announce itself before it sets the work area; a program that
    // connects between its first read of the work area and its watch on the root window would
    // never see the change. So the work area is set on the server before the program connects.
    void managerReady() override {
        ASSERT_TRUE(mvtest::waitFor([&] { return workArea() == area; }, 60000))
            << "the window manager never set the work area 0,30 1280x720";
    }
    // The root window's _NET_WORKAREA of the first desktop.
    QRect workArea() {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root;
        auto* r = xcb_get_property_reply(
            xcb, xcb_get_property(xcb, 0, root, atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL, 0, 4),
            nullptr);
        QRect a;
        if (r && xcb_get_property_value_length(r) >= 16) {
            const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
            a = QRect(int(v[0]), int(v[1]), int(v[2]), int(v[3]));
        }
        free(r);
        return a;
    }
    void TearDown() override {
        delete PatDB;
        PatDB = nullptr;
        WindowManagerTest::TearDown();
    }
    // The frame of the form's window lies inside the work area, centred on it.
    bool centred(ui::TForm* f, QRect& frame) {
        QWidget* win = ui_qt::widgetOf(f);
        return f->Visible() && viewable(win) && frameOf(win, frame) && area.contains(frame) &&
               std::abs(frame.center().x() - area.center().x()) <= 1 &&
               std::abs(frame.center().y() - area.center().y()) <= 1;
    }
    // Waits until every form is centred, then sees each stay there once the window manager and
    // the view's late placements are done.
    void expectCentred(const std::vector<ui::TForm*>& forms) {
        std::vector<QRect> frames(forms.size());
        const auto all = [&] {
            ui::Application::ProcessMessages();
            bool ok = true;
            for (size_t i = 0; i < forms.size(); ++i) ok = centred(forms[i], frames[i]) && ok;
            return ok;
        };
        const auto where = [&] {
            std::string s;
            for (size_t i = 0; i < forms.size(); ++i)
                s += forms[i]->Caption() + " at " + std::to_string(frames[i].x()) + "," +
                     std::to_string(frames[i].y()) + " " + std::to_string(frames[i].width()) + "x" +
                     std::to_string(frames[i].height()) + "; ";
            return s;
        };
        EXPECT_TRUE(mvtest::waitFor(all, 30000)) << where();
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1800);
        while (std::chrono::steady_clock::now() < until) {
            ui::Application::ProcessMessages();
            QThread::msleep(10);
        }
        EXPECT_TRUE(all()) << "moved: " << where();
    }
    const QRect area{0, 30, 1280, 720};
    TempDir dir;
};

// Each message shown a few times, as a question, a wait window and a modal notice: every one
// lies centred in the work area, also when it comes again after another was up.
TEST_F(ReducedWorkAreaTest, EveryMessageIsCentredInTheWorkArea) {
    omessage_tool tool;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        uf_def::mymessage(false, false, "Question ?", "Finish measurement?", ui::mtConfirmation,
                          ui::mbYes | ui::mbNo);
        tool.show("Moment please", "Export system info");
        expectCentred({f_message, tool.fmymessage});
        tool.hide();
        f_message->Hide();
        ui::Application::ProcessMessages();
        bool seen = false;
        QTimer probe;
        probe.setInterval(20);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (!f_message->Modal()) return;
            probe.stop();
            expectCentred({f_message});
            seen = true;
            f_message->SetModalResult(ui::mrOk);
        });
        probe.start();
        uf_def::mymessage(
            true, false, "Information",
            "OK, data exported to: \rExports/report_" + std::to_string(round) + ".pdf",
            ui::mtInformation, ui::mbOK);
        EXPECT_TRUE(seen);
    }
}

// The wait of the system info export, step by step as the export shows it, under the window
// manager: one window that keeps its size and place, centred in the work area, through every
// step and every return to the held text, its text readable (a contrast of 4.5 or more).
TEST_F(ReducedWorkAreaTest, TheStepsOfAWaitKeepOneCentredReadableWindow) {
    omessage_tool tool;
    // Dressed as the program's start dresses it.
    uf_def::mymessage(false, false, "Information", "\r\nProgram starting\r\n", ui::mtInformation,
                      0);
    ASSERT_NE(f_message, nullptr);
    f_message->style_wait(tool);
    uf_def::mymessage_hide();
    tool.hold("Moment please", "Export system info");
    QRect first;
    ASSERT_TRUE(mvtest::waitFor(
        [&] {
            ui::Application::ProcessMessages();
            return centred(tool.fmymessage, first);
        },
        30000))
        << first.x() << "," << first.y() << " " << first.width() << "x" << first.height();
    QWidget* win = ui_qt::widgetOf(tool.fmymessage);
    QWidget* memo = ui_qt::widgetOf(&tool.fmymessage->Memo1);
    ASSERT_TRUE(win && memo);
    const std::vector<std::string> steps = {"Refresh devices",
                                            "Count devices",
                                            "Check device \r0",
                                            "Check device \r1",
                                            "Check device \r2",
                                            "get Probe information \r0",
                                            "get Probe information \r1",
                                            "get Probe information \r2",
                                            "Refresh devices"};
    int captured = 0;
    double least = 21;
    for (const std::string& step : steps)
        for (const bool held : {false, true}) {
            SCOPED_TRACE(step + (held ? " / the held text again" : ""));
            if (held)
                tool.hide();
            else
                tool.show("Moment please", step);
            // What the busy export lets the loop do between its steps.
            ui::Application::ProcessMessages();
            QRect frame;
            ASSERT_TRUE(frameOf(win, frame));
            EXPECT_EQ(frame, first)
                << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
            EXPECT_TRUE(viewable(win));
            // The text as the screen shows it.
            const QRect box(memo->mapToGlobal(QPoint(0, 0)), memo->size());
            const QImage img = QGuiApplication::primaryScreen()
                                   ->grabWindow(0, box.x(), box.y(), box.width(), box.height())
                                   .toImage();
            const TextColours c = textColours(img);
            least = std::min(least, contrast(c.text, c.background));
            EXPECT_GE(contrast(c.text, c.background), 4.5)
                << std::hex << "text " << c.text << " on " << c.background;
            EXPECT_GT(c.textPixels, 20);
            if (captured++ == 0) {
                const std::string png = dir.file("wait.png");
                ASSERT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(
                    QString::fromStdString(png)));
                keep(png, "tarnex_wait_window_reduced_area.png");
            }
        }
    RecordProperty("least_contrast", std::to_string(least));
    std::cout << "the wait window's text: contrast " << least << " at least, frame "
              << first.width() << "x" << first.height() << " at " << first.x() << "," << first.y()
              << "\n";
    tool.release();
    ui::Application::ProcessMessages();
    EXPECT_FALSE(tool.visible());
}

// The record dialog's edit form, made for a 1280x800 screen, fills the lower work area, and
// the on-screen keyboard leaves both of its buttons free.
TEST_F(ReducedWorkAreaTest, TheEditFormFillsTheWorkAreaWithItsButtonsAboveTheKeyboard) {
    std::filesystem::create_directories(dir.path() / "Database");
    writeSchema(dir.file("Database/TRX.rdb"));
    PatDB = new c_trxdb;
    ASSERT_EQ(
        PatDB->init(dir.file("Database/TRX.rdb"), dir.file("Database/Data"), dir.file("Archives")),
        0);
    Tf_editboth& edit = *PatDB->form()->f_editboth;
    edit.b_start->SetVisible(true);
    edit.Show();
    QRect frame, keyboard;
    std::vector<QRect> buttons(2);
    // The window takes the work area, then the form lays itself out for it.
    const auto laidOut = [&] {
        ui::Application::ProcessMessages();
        QWidget* win = ui_qt::widgetOf(&edit);
        if (!centred(&edit, frame) || frame != area) return false;
        const auto onWindow = [&](ui::TControl* c) {
            QWidget* w = ui_qt::widgetOf(c);
            return w ? QRect(w->mapTo(win, QPoint(0, 0)), w->size()) : QRect();
        };
        keyboard = onWindow(edit.keyboard);
        buttons = {onWindow(edit.b_back), onWindow(edit.b_start)};
        return !keyboard.isEmpty() && std::all_of(buttons.begin(), buttons.end(), [&](QRect r) {
            return win->rect().contains(r) && !r.intersects(keyboard);
        });
    };
    EXPECT_TRUE(mvtest::waitFor(laidOut, 30000))
        << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
        << frame.height() << "; keyboard from " << keyboard.y() << "; Back " << buttons[0].y()
        << ".." << buttons[0].bottom() << ", Start PreCheck " << buttons[1].y() << ".."
        << buttons[1].bottom();
    edit.Hide();
    ui::Application::ProcessMessages();
}

}  // namespace
