// The message window through the Qt view: real widgets, offscreen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "forms.h"
#include "modal_press.h"
#include "mv_omess.h"
#include "mymessage.h"
#include "test_util.h"
#include "uf_message.h"
#include "ui_qt.h"
#include "wait_for.h"

namespace {

// Runs the message window with the Qt view installed, so the tests can inspect and click the
// widgets that belong to its controls.
class MessageView : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // Qt reads this variable when its application object is created, so it is set ahead of
        // install. The offscreen platform needs no display.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ui_qt::install();
    }
    void TearDown() override {
        // The form goes while the view that holds its widgets is still installed. The global is
        // cleared so that it does not point to a deleted form.
        delete f_message;
        f_message = nullptr;
        ui_qt::uninstall();
        UiTest::TearDown();
    }
    static QString shown(ui::TControl* c) {
        // A control without a widget, or with one that is no label, yields an empty text, so the
        // comparison fails instead of the test crashing.
        auto* l = qobject_cast<QLabel*>(ui_qt::widgetOf(c));
        return l ? l->text() : QString();
    }
};

}  // namespace

TEST_F(MessageView, AQuestionStaysOnScreenWhileAModalMessageIsAnsweredBesideIt) {
    // With false as the first argument the call returns at once and the question stays open; its
    // answer is fetched later through mymessage_result. The call with true below waits for its
    // button.
    uf_def::mymessage(false, false, "Question ?", "Finish measurement?", ui::mtConfirmation,
                      ui::mbYes | ui::mbNo);
    ui::Application::ProcessMessages();
    QWidget* question = ui_qt::widgetOf(f_message);
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(question->isVisible());
    bool questionUp = false, apart = false;
    // The callback looks at both windows while the modal one is still up. It only stores what it
    // saw, and the checks follow once the modal call has returned.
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
    // Without a press the two flags would say nothing about the windows, so this is asserted
    // first.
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
    // The waiting notice need not appear directly after the click, so the condition is polled, and
    // each attempt handles the pending events itself. The notice reuses the window of the
    // question.
    EXPECT_TRUE(mvtest::waitFor(
        [&] {
            ui::Application::ProcessMessages();
            return question->isVisible() && shown(f_message->l_message) == "Board C lost";
        },
        30000));
    EXPECT_FALSE(ui_qt::widgetOf(f_message->b_yes)->isVisible());
    // The notice does not overwrite the answer given to the question.
    EXPECT_EQ(uf_def::mymessage_result(), ui::mrYes);
}

// A wait window is on the screen with its text as soon as it is shown, before the work that
// follows keeps the loop from painting; a held wait of several steps stays one window.
TEST_F(MessageView, WaitWindowsArePaintedWithTheirTextBeforeTheWorkBegins) {
    // What the screen holds of a form's window now, no event handled since it was shown.
    const auto shades = [](ui::TForm* f) {
        QWidget* w = ui_qt::widgetOf(f);
        std::set<QRgb> c;
        // Returning c.size() rather than 0 keeps one return type for the lambda. A form without a
        // native window counts no colours and fails the check.
        if (!w || !w->windowHandle()) return c.size();
        // Grabs what is already on the screen, without running the event loop. A window that is
        // merely filled has hardly any colours, while drawn text brings in more than two.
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
    // Counts the show and hide events of the window. The filter returns false, so the window still
    // receives them.
    struct Count : QObject {
        int &shows, &hides;
        Count(int& s, int& h) : shows(s), hides(h) {}
        bool eventFilter(QObject*, QEvent* e) override {
            shows += e->type() == QEvent::Show;
            hides += e->type() == QEvent::Hide;
            return false;
        }
    } count{shows, hides};
    // The window has to be hidden and its events handled before the filter goes in, otherwise this
    // first hide would be counted as well.
    tool.hide();
    ui::Application::ProcessMessages();
    QWidget* win = ui_qt::widgetOf(tool.fmymessage);
    ASSERT_NE(win, nullptr);
    win->installEventFilter(&count);
    // From here to release the window belongs to the hold: show merely changes the text, hide
    // brings back the held text, and close leaves the window up.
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
    // The one show comes from hold and the one hide from release; the three steps between add
    // none, so the window never flickers.
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(hides, 1);
    win->removeEventFilter(&count);
}

namespace {

// What the window shows of its text and buttons, read from its widgets.
struct Seen {
    // The label's text split at its own breaks, not at places where the widget would wrap it.
    QStringList lines;
    bool inside = false;  // every line within the label, the label above the buttons
    QStringList buttons;  // visible, left to right
    // The measured sizes, printed when inside turns out false.
    QString detail;
};

// Measures the text with the label's own font and compares it with the room the label has.
// Positions are converted to window coordinates first, since labels and buttons may have different
// parents. Call it while the window is visible, as hidden widgets are ignored.
Seen look(QWidget* win) {
    Seen s;
    QLabel* label = nullptr;
    for (QLabel* l : win->findChildren<QLabel*>())
        if (l->isVisible() && !l->text().isEmpty()) label = l;
    // Without a text label inside stays false and the lists stay empty, so the caller's checks
    // fail.
    if (!label) return s;
    s.lines = label->text().split('\n');
    const QFontMetrics fm(label->font());
    const QRect room = label->contentsRect();
    const QRect need =
        fm.boundingRect(room, int(label->alignment()) | Qt::TextWordWrap, label->text());
    const QRect labelInWin(label->mapTo(win, QPoint(0, 0)), label->size());
    // Starts at the lower edge of the window, so for a message without buttons the label only has
    // to end above that edge.
    int buttonsTop = win->height();
    std::vector<QPushButton*> shown;
    for (QPushButton* b : win->findChildren<QPushButton*>())
        if (b->isVisible()) shown.push_back(b);
    // findChildren does not promise the order on the screen, so the buttons are sorted by their
    // left edge.
    std::sort(shown.begin(), shown.end(), [&](QPushButton* a, QPushButton* b) {
        return a->mapTo(win, QPoint(0, 0)).x() < b->mapTo(win, QPoint(0, 0)).x();
    });
    bool buttonsInside = true;
    for (QPushButton* b : shown) {
        s.buttons << b->text();
        const QRect r(b->mapTo(win, QPoint(0, 0)), b->size());
        buttonsTop = std::min(buttonsTop, r.top());
        buttonsInside = buttonsInside && win->rect().contains(r);
    }
    // As many lines as the text has, each of them whole.
    const int rows = (need.height() + fm.lineSpacing() / 2) / fm.lineSpacing();
    // A line that the label had to wrap makes rows larger than the number of lines, so breaks must
    // already be in the text. QRect::bottom is the last row inside, so a label may touch the
    // buttons but not overlap them.
    s.inside = room.height() >= need.height() && room.width() >= need.width() &&
               rows == s.lines.size() && labelInWin.bottom() < buttonsTop && buttonsInside &&
               win->rect().contains(labelInWin);
    s.detail = QString("need %1x%2 rows %3, room %4x%5, label bottom %6, buttons top %7")
                   .arg(need.width())
                   .arg(need.height())
                   .arg(rows)
                   .arg(room.width())
                   .arg(room.height())
                   .arg(labelInWin.bottom())
                   .arg(buttonsTop);
    return s;
}

}  // namespace

// Every kind of message the program builds, in the real window: each line of the text inside
// the label and above the buttons, one line per break whatever its spelling, and every button
// asked for there, answering with its own result.
TEST_F(MessageView, EveryKindOfMessageShowsAllItsLinesAndEveryButtonItAsksFor) {
    // Contains 70 equal letters without a space, so it has no word boundary there at which to
    // wrap.
    const std::string path = "/opt/tarnex/dist/Database/Data/PID45000_25_MID45000_5/" +
                             std::string(70, 'x') + "/Measurement_with_a_long_name.trx";
    struct Text {
        std::string text;
        QStringList lines;  // at least these, in this order (a long path breaks further)
    };
    // Covers the three spellings of a break, CR LF, CR and LF, as well as breaks at the start, at
    // the end and twice in a row, which must remain as empty lines.
    const Text texts[] = {
        {"The database is in use by another program: nothing was stored.\r\nWhat you typed is "
         "kept.\r\nTry again?",
         {"The database is in use by another program: nothing was stored.",
          "What you typed is kept.", "Try again?"}},
        {"After update the system will logout!\r\rContinue?",
         {"After update the system will logout!", "", "Continue?"}},
        {"The update was cut off.\nPlease close the program and start it again.",
         {"The update was cut off.", "Please close the program and start it again."}},
        {"\r\nProgram starting\r\n", {"", "Program starting", ""}},
        {"Ok, data exported to:\rExports/sysinfo_2026.12.28_10.00.00.txt",
         {"Ok, data exported to:", "Exports/sysinfo_2026.12.28_10.00.00.txt"}},
        {"File:\r\n" + path, {"File:"}},
    };
    struct Set {
        ui::TMsgDlgButtons buttons;
        QStringList captions;  // left to right
    };
    // The captions follow the order on the screen, not that of the flags: in the full set Cancel
    // stands behind Close.
    const Set sets[] = {
        {ui::mbOK, {"OK"}},
        {ui::mbOKCancel, {"OK", "Cancel"}},
        {ui::mbYes | ui::mbNo, {"Yes", "No"}},
        {ui::mbYesNoCancel, {"Yes", "No", "Cancel"}},
        {ui::mbRetry | ui::mbCancel, {"Retry", "Cancel"}},
        {ui::mbAbortRetryIgnore, {"Abort", "Retry", "Ignore"}},
        {ui::mbOK | ui::mbYes | ui::mbNo | ui::mbCancel | ui::mbAbort | ui::mbRetry | ui::mbIgnore |
             ui::mbAll | ui::mbNoToAll | ui::mbYesToAll | ui::mbHelp | ui::mbClose,
         {"OK", "Yes", "No", "Abort", "Retry", "Ignore", "All", "No to All", "Yes to All", "Help",
          "Close", "Cancel"}},
    };
    for (const Text& t : texts)
        for (const Set& set : sets) {
            SCOPED_TRACE(t.text + " / " + set.captions.join(",").toStdString());
            // A press ends the modal call, so every button needs a message of its own: 25 captions
            // over the seven sets, times six texts, make 150 messages.
            for (const QString& press : set.captions) {
                Seen seen;
                // The window is examined just before its button is pressed, as it is gone once the
                // call returns.
                ModalPress p{press, [&](QWidget* win) { seen = look(win); }};
                int32_t r = -1;
                p.run([&] {
                    r = uf_def::mymessage(true, true, "Question ?", t.text, ui::mtConfirmation,
                                          set.buttons);
                });
                ASSERT_TRUE(p.pressed) << press.toStdString();
                EXPECT_TRUE(seen.inside) << seen.detail.toStdString();
                EXPECT_EQ(seen.buttons, set.captions);
                // The lines given are shown in their order; only a long path adds lines.
                if (t.text.find(path) == std::string::npos)
                    EXPECT_EQ(seen.lines, t.lines);
                else
                    EXPECT_EQ(seen.lines.mid(0, 1), t.lines);
                // The table leads from the caption back to its flag, so the expected result comes
                // from ButtonResult and not from a second list of numbers.
                int want = -1;
                for (const auto& [bit, name] :
                     std::initializer_list<std::pair<ui::TMsgDlgButtons, const char*>>{
                         {ui::mbOK, "OK"},
                         {ui::mbYes, "Yes"},
                         {ui::mbNo, "No"},
                         {ui::mbCancel, "Cancel"},
                         {ui::mbAbort, "Abort"},
                         {ui::mbRetry, "Retry"},
                         {ui::mbIgnore, "Ignore"},
                         {ui::mbAll, "All"},
                         {ui::mbNoToAll, "No to All"},
                         {ui::mbYesToAll, "Yes to All"},
                         {ui::mbHelp, "Help"},
                         {ui::mbClose, "Close"}})
                    if (press == name) want = ui::ButtonResult(bit);
                EXPECT_EQ(r, want) << press.toStdString();
            }
        }
    // A note without buttons shows all its lines too.
    uf_def::mymessage(false, false, "Moment please", "\r\nProgram starting\r\n", ui::mtInformation,
                      0);
    // The call above does not wait, so pending events are handled before the window is measured.
    ui::Application::ProcessMessages();
    const Seen note = look(ui_qt::widgetOf(f_message));
    EXPECT_EQ(note.lines, (QStringList{"", "Program starting", ""}));
    EXPECT_TRUE(note.inside) << note.detail.toStdString();
    // Each caption reported as clipped becomes a failure of its own, which names it in the output.
    for (const std::string& c : ui_qt::clippedCaptions(f_message)) ADD_FAILURE() << c;
    uf_def::mymessage_hide();
}
