// The user of the service window: every look and click runs on the thread of the windows, posted
// there through the form layer the library shares with this process, with a generous bound.
#include "threads_window_clicks.h"

#include <QAbstractButton>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "forms.h"
#include "ui_qt.h"

namespace {

constexpr int kBoundSeconds = 120;

// Blocks the caller until fn has run on the window thread, so it must not be called from that
// thread. False means either that fn said no or that the time ran out.
bool OnGui(const std::function<bool()>& fn) {
    auto done = std::make_shared<std::promise<bool>>();
    std::future<bool> r = done->get_future();
    // The queued call holds its own copy of fn and a share of the promise, so it can still run
    // after the caller has given up waiting.
    ui::Application::Queue([fn, done] { done->set_value(fn()); });
    if (r.wait_for(std::chrono::seconds(kBoundSeconds)) != std::future_status::ready) return false;
    return r.get();
}

// Each look is a separate post, so the window thread is free between tries. The end is tested only
// before a look, and one begun just before it may wait out its own bound too.
bool Eventually(const std::function<bool()>& pred) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kBoundSeconds);
    while (std::chrono::steady_clock::now() < end) {
        if (OnGui(pred)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

ui::TForm* MainWindow() {
    for (ui::TForm* f : ui::Screen().Forms())
        if (f->Name() == "MainForm") return f;
    return nullptr;
}

bool Up() {
    ui::TForm* f = MainWindow();
    QWidget* w = f ? ui_qt::widgetOf(f) : nullptr;
    return f && f->Visible() && w && w->isVisible();
}

bool Click(const char* button) {
    ui::TForm* f = MainWindow();
    auto* c = f ? f->Find<ui::TControl>(button) : nullptr;
    auto* b = c ? qobject_cast<QAbstractButton*>(ui_qt::widgetOf(c)) : nullptr;
    if (!b) return false;
    // Runs the button's handlers before it returns; Qt ignores the click on a disabled button,
    // which still counts as true here.
    b->click();
    return true;
}

std::atomic<bool> g_stop{false};
std::atomic<int> g_clicks{0};
std::thread g_user;

}  // namespace

extern "C" int window_clicks_wait_up(int modal) {
    // Up() comes first because it rules out a null MainWindow(); both run in one post.
    return Eventually([modal] { return Up() && MainWindow()->Modal() == (modal != 0); }) ? 1 : 0;
}

// Needs window_clicks_stop before another start: assigning to a joinable std::thread ends the
// process.
extern "C" void window_clicks_start(void) {
    g_stop = false;
    g_user = std::thread([] {
        static const char* const kButtons[] = {"tbtnReadBoard", "tbtnReadProbe",
                                               "tbtnReadBoardCalib"};
        for (int k = 0; !g_stop.load(); ++k) {
            // A failed click is not counted, but k moves on: k = 4 gives 4 % 3 = 1, tbtnReadProbe.
            if (OnGui([k] { return Click(kButtons[k % 3]); })) ++g_clicks;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
}

extern "C" int window_clicks_stop(void) {
    g_stop = true;
    // Joining first lets a click under way finish, so the count is final.
    if (g_user.joinable()) g_user.join();
    return g_clicks.load();
}

extern "C" int window_clicks_close(void) {
    if (!OnGui([] {
            ui::TForm* f = MainWindow();
            QWidget* w = f ? ui_qt::widgetOf(f) : nullptr;
            if (!w) return false;
            w->close();
            return true;
        }))
        return 0;
    // A window thread that does not answer gives 0, not a closed window.
    return Eventually([] { return !Up(); }) ? 1 : 0;
}
