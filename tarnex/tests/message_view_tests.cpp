// The message window through the Qt view: real widgets, offscreen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "forms.h"
#include "mv_omess.h"
#include "mymessage.h"
#include "test_util.h"
#include "uf_message.h"
#include "ui_qt.h"
#include "wait_for.h"

namespace {

class MessageView : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ui_qt::install();
    }
    void TearDown() override {
        delete f_message;
        f_message = nullptr;
        ui_qt::uninstall();
        UiTest::TearDown();
    }
    static QString shown(ui::TControl* c) {
        auto* l = qobject_cast<QLabel*>(ui_qt::widgetOf(c));
        return l ? l->text() : QString();
    }
};

// Presses a button of the modal window that comes up while fn runs; what the window shows
// then is handed to look first.
struct ModalPress {
    QString button;
    std::function<void(QWidget*)> look;
    bool pressed = false;
    void run(const std::function<void()>& fn) {
        QTimer probe;
        probe.setInterval(20);
        const auto start = std::chrono::steady_clock::now();
        QObject::connect(&probe, &QTimer::timeout, [&] {
            QWidget* win = QApplication::activeModalWidget();
            if (!win || pressed) {
                if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60) && win)
                    win->close();
                return;
            }
            for (QPushButton* b : win->findChildren<QPushButton*>()) {
                if (!b->isVisible() || b->text() != button) continue;
                if (look) look(win);
                pressed = true;
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        });
        probe.start();
        fn();
        probe.stop();
    }
};

}  // namespace

TEST_F(MessageView, AQuestionStaysOnScreenWhileAModalMessageIsAnsweredBesideIt) {
    uf_def::mymessage(false, false, "Question ?", "Finish measurement?", ui::mtConfirmation,
                      ui::mbYes | ui::mbNo);
    ui::Application::ProcessMessages();
    QWidget* question = ui_qt::widgetOf(f_message);
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(question->isVisible());
    bool questionUp = false, apart = false;
    ModalPress press{"OK", [&](QWidget* win) {
                         questionUp = question->isVisible() &&
                                      shown(f_message->l_message) == "Finish measurement?";
                         apart = !win->frameGeometry().intersects(question->frameGeometry());
                     }};
    int32_t r = 0;
    press.run([&] {
        r = uf_def::mymessage(true, false, "Error !!!", "Restart failed\rBoard B lost", ui::mtError,
                              ui::mbOK);
    });
    ASSERT_TRUE(press.pressed);
    EXPECT_EQ(r, ui::mrOk);
    EXPECT_TRUE(questionUp);
    EXPECT_TRUE(apart);
    // A notice that comes now is shown after the question, which stays as it is.
    uf_def::mymessage(false, false, "Error !!!", "Board C lost", ui::mtError, ui::mbOK);
    ui::Application::ProcessMessages();
    EXPECT_EQ(shown(f_message->l_message), "Finish measurement?");
    EXPECT_TRUE(ui_qt::widgetOf(f_message->b_yes)->isVisible());
    QTest::mouseClick(ui_qt::widgetOf(f_message->b_yes), Qt::LeftButton);
    ui::Application::ProcessMessages();
    EXPECT_EQ(uf_def::mymessage_result(), ui::mrYes);
    EXPECT_TRUE(mvtest::waitFor(
        [&] {
            ui::Application::ProcessMessages();
            return question->isVisible() && shown(f_message->l_message) == "Board C lost";
        },
        30000));
    EXPECT_FALSE(ui_qt::widgetOf(f_message->b_yes)->isVisible());
    EXPECT_EQ(uf_def::mymessage_result(), ui::mrYes);
}

// A wait window is on the screen with its text as soon as it is shown, before the work that
// follows keeps the loop from painting; a held wait of several steps stays one window.
TEST_F(MessageView, WaitWindowsArePaintedWithTheirTextBeforeTheWorkBegins) {
    // What the screen holds of a form's window now, no event handled since it was shown.
    const auto shades = [](ui::TForm* f) {
        QWidget* w = ui_qt::widgetOf(f);
        std::set<QRgb> c;
        if (!w || !w->windowHandle()) return c.size();
        const QImage img = QGuiApplication::primaryScreen()->grabWindow(w->winId()).toImage();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) c.insert(img.pixel(x, y));
        return c.size();
    };
    omessage_tool tool;
    tool.show("Moment please", "Refresh devices");
    EXPECT_GT(shades(tool.fmymessage), 2u);
    uf_def::mymessage(false, false, "Moment please", "Create PDF Report", ui::mtInformation, 0);
    EXPECT_GT(shades(f_message), 2u);
    uf_def::mymessage_hide();

    int shows = 0, hides = 0;
    struct Count : QObject {
        int &shows, &hides;
        Count(int& s, int& h) : shows(s), hides(h) {}
        bool eventFilter(QObject*, QEvent* e) override {
            shows += e->type() == QEvent::Show;
            hides += e->type() == QEvent::Hide;
            return false;
        }
    } count{shows, hides};
    tool.hide();
    ui::Application::ProcessMessages();
    QWidget* win = ui_qt::widgetOf(tool.fmymessage);
    ASSERT_NE(win, nullptr);
    win->installEventFilter(&count);
    tool.hold("Moment please", "Export system info");
    for (int step = 0; step < 3; ++step) {
        tool.show("Moment please", "get Probe information \r" + std::to_string(step));
        EXPECT_EQ(tool.fmymessage->ltxt, "get Probe information \r" + std::to_string(step));
        tool.hide();
        EXPECT_TRUE(win->isVisible());
        EXPECT_EQ(tool.fmymessage->ltxt, "Export system info");
        tool.close();
        EXPECT_TRUE(win->isVisible());
    }
    tool.release();
    ui::Application::ProcessMessages();
    EXPECT_FALSE(win->isVisible());
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(hides, 1);
    win->removeEventFilter(&count);
}
