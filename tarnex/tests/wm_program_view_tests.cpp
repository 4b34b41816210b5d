// The whole program on simulated boards under a real window manager: a box after a lost
// measurement lies in front of the window it belongs to, and the exit the user asks for happens
// also with a board that does not answer.

#include <QTest>
#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

#include "procedure_support.h"
#include "ui_qt.h"
#include "wm_support.h"

namespace {

class ProgramUnderWindowManager : public UnderWindowManager<Procedure> {
  protected:
    static boardsim::Board& board(size_t k) { return *boardsim::Bench::instance().board(k); }
    static bool measuringFor(int s) {
        return !trx->allchavar.vorcheck && trx->allchavar.pavo_running && trx->duration >= s;
    }
    // Runs the loop for that long.
    static void serve(int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            ui::Application::ProcessMessages();
            QTest::qWait(10);
        }
    }
    // The message window stands in front of the window: both mapped, the message's frame
    // stacked above.
    bool inFront(ui::TForm* box, ui::TForm* of) {
        QWidget* b = ui_qt::widgetOf(box);
        QWidget* w = ui_qt::widgetOf(of);
        return box->Visible() && of->Visible() && viewable(b) && viewable(w) &&
               stackPlace(b) > stackPlace(w);
    }
};

// Every board unplugged during a measurement, the box answered, back on the main screen (which
// lists no probe now), "New Measurement": its refusal is shown in front of the main window and
// stays there.
TEST_F(ProgramUnderWindowManager, AfterEveryBoardIsLostTheNextRefusalLiesInFront) {
    start(3);
    Tf_main& m = *f_main;
    bool lostBox = false;
    Script user({confirmNewRecord(),
                 endPreCheck(m.bs_measure),
                 {[] { return measuringFor(4); },
                  [] {
                      for (size_t k = 0; k < 3; ++k) board(k).unplug();
                  }},
                 {[] {
                      return f_message && f_message->Modal() &&
                             f_message->message.find("No board is left") != std::string::npos;
                  },
                  [&] {
                      lostBox = true;
                      f_message->b_ok->Click();
                  }}},
                120000, bail());
    m.bs_measure->Click();
    ASSERT_TRUE(user.through());
    EXPECT_TRUE(lostBox);
    ASSERT_TRUE(trx->allchavar.loaded);
    f_mess->b_back->Click();
    ui::Application::ProcessMessages();
    // The main screen lists the boards that are there: none.
    ASSERT_TRUE(m.p_info->Visible());
    for (size_t p = 1; p <= 3; ++p)
        EXPECT_EQ(m.fr_statusbar[p]->Status->Panels(1).Text(), "-") << p;
    m.bs_measure->Click();
    EXPECT_EQ(shown(), "1: No probe connected, no measurement");
    EXPECT_FALSE(trx->allchavar.pavo_running);
    EXPECT_TRUE(mvtest::waitFor(
        [&] {
            ui::Application::ProcessMessages();
            return inFront(f_message, f_main);
        },
        30000))
        << "message at " << stackPlace(ui_qt::widgetOf(f_message)) << ", main window at "
        << stackPlace(ui_qt::widgetOf(f_main));
    // The window manager's late stacking and the view's late placements are done.
    serve(2000);
    EXPECT_TRUE(inFront(f_message, f_main))
        << "message at " << stackPlace(ui_qt::widgetOf(f_message)) << ", main window at "
        << stackPlace(ui_qt::widgetOf(f_main));
    f_message->b_ok->Click();
}

}  // namespace

namespace {

// A tap of the user's on a control of a shown form: a button press and release sent by the X
// server to the form's window, from a thread of the test, so the tap waits in the X queue
// however long the program's GUI thread is held.
class Tap {
  public:
    Tap(xcb_connection_t* xcb, ui::TControl* c) : xcb_(xcb) {
        QWidget* w = ui_qt::widgetOf(c);
        QWidget* win = w ? w->window() : nullptr;
        if (!win || !win->windowHandle()) return;
        window_ = xcb_window_t(win->windowHandle()->winId());
        at_ = w->mapTo(win, w->rect().center());
        root_ = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root;
    }
    bool valid() const { return window_ != 0; }
    // Taps after the delay; the time of the tap is kept.
    void after(std::chrono::milliseconds delay) {
        thread_ = std::thread([this, delay] {
            std::this_thread::sleep_for(delay);
            for (uint8_t type : {uint8_t(XCB_BUTTON_PRESS), uint8_t(XCB_BUTTON_RELEASE)}) {
                xcb_button_press_event_t e{};
                e.response_type = type;
                e.detail = 1;
                e.time = XCB_CURRENT_TIME;
                e.root = root_;
                e.event = window_;
                e.event_x = e.root_x = int16_t(at_.x());
                e.event_y = e.root_y = int16_t(at_.y());
                e.state = type == XCB_BUTTON_RELEASE ? XCB_BUTTON_MASK_1 : 0;
                e.same_screen = 1;
                xcb_send_event(xcb_, 0, window_, 0, reinterpret_cast<const char*>(&e));
                xcb_flush(xcb_);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            tapped_ = std::chrono::steady_clock::now();
            done_ = true;
        });
    }
    ~Tap() {
        if (thread_.joinable()) thread_.join();
    }
    bool done() const { return done_; }
    std::chrono::steady_clock::time_point when() const { return tapped_; }

  private:
    xcb_connection_t* xcb_;
    xcb_window_t window_ = 0, root_ = 0;
    QPoint at_;
    std::thread thread_;
    std::atomic<bool> done_{false};
    std::chrono::steady_clock::time_point tapped_;
};

// A board falls silent during the measurement and is left out; after the measurement, back on
// the main screen, the user taps Exit and then "  Back to Windows" while the probe refresh
// would wait on the silent board: the program ends within 10 s of the tap.
TEST_F(ProgramUnderWindowManager, BackToWindowsWithASilentBoardEndsTheProgram) {
    start(3);
    Tf_main& m = *f_main;
    Script user({confirmNewRecord(),
                 endPreCheck(m.bs_measure),
                 {[] { return measuringFor(4); },
                  [] { board(1).inject(boardsim::Fault::ReadTimeout, 1000000); }},
                 askToStop(10),
                 answerYes()},
                180000, bail());
    m.bs_measure->Click();
    ASSERT_TRUE(user.through());
    EXPECT_EQ(trx->anzopen, 2);
    // Whatever the refreshes ask is answered at once.
    ui::TTimer answer(nullptr);
    answer.SetInterval(50);
    answer.OnTimer = [](ui::TObject*) {
        if (f_message && f_message->Modal()) f_message->b_ok->Click();
    };
    answer.SetEnabled(true);
    f_mess->b_back->Click();
    m.bs_exit->Click();
    ASSERT_TRUE(f_def->exit_screen());
    ASSERT_TRUE(mvtest::waitFor(
        [&] {
            ui::Application::ProcessMessages();
            return viewable(ui_qt::widgetOf(f_def));
        },
        30000));
    Tap tap(xcb, f_def->b_close);
    ASSERT_TRUE(tap.valid());
    // Past the auto refresh's interval: a refresh behind the exit screen would be waiting now.
    tap.after(std::chrono::milliseconds(3500));
    const bool ended = mvtest::waitFor(
        [&] {
            ui::Application::ProcessMessages();
            return uf_def::closed_through();
        },
        60000);
    ASSERT_TRUE(tap.done());
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - tap.when());
    EXPECT_TRUE(ended) << "the program did not end";
    EXPECT_LT(took.count(), 10000) << "from the tap to the end";
    EXPECT_EQ(f_main, nullptr);
    std::cerr << "from the tap to the end: " << took.count() << " ms\n";
    mvtools::release_doppelstart();
}

}  // namespace
