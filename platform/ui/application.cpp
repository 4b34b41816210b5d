// The application loop: posted calls, timers, waits and the view hand-over.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <future>
#include <mutex>

#include "extctrls.h"
#include "forms.h"
#include "sys.h"

namespace ui {

namespace {
struct AppState {
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::function<void()>> posted;
    std::thread::id gui = std::this_thread::get_id();
    std::atomic<bool> terminated{false};
    std::atomic<View*> view{nullptr};
    std::vector<TTimer*> timers;  // GUI thread only
    TForm* mainForm = nullptr;
    std::string title;
    TNotifyEvent onIdle, onRestore, onMinimize;
};
AppState& S() {
    static AppState* s = new AppState;  // never destroyed, like the screen's form list
    return *s;
}
// The loading thread (the program's main thread) is the GUI thread unless set otherwise.
const bool kInit = (S(), true);
}  // namespace

View::~View() = default;

void Application::HandleException(std::exception_ptr e) {
    std::string text = "Unknown exception";
    try {
        if (e) std::rethrow_exception(e);
    } catch (const std::exception& x) {
        text = x.what();
    } catch (...) {
    }
    MessageDlgCaption(S().title.empty() ? "Error" : S().title, text, mtError, mbOK);
}

void Application::Guarded(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const UnansweredDialog&) {
        throw;  // a test left a dialog unanswered: that is its failure, not the handler's
    } catch (...) {
        HandleException(std::current_exception());
    }
}

void Application::SetGuiThread() {
    S().gui = std::this_thread::get_id();
}
bool Application::IsGuiThread() {
    return std::this_thread::get_id() == S().gui;
}

void Application::ServiceModel() {
    if (!IsGuiThread()) return;
    // The calls waiting now, taken one at a time: a call that runs a loop of its own (a modal
    // window) leaves the ones behind it to that loop, not waiting until it ends.
    size_t waiting = 0;
    {
        std::lock_guard lk(S().m);
        waiting = S().posted.size();
    }
    for (; waiting > 0; --waiting) {
        std::function<void()> fn;
        {
            std::lock_guard lk(S().m);
            if (S().posted.empty()) break;
            fn = std::move(S().posted.front());
            S().posted.pop_front();
        }
        try {
            fn();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "ui: exception in a queued call: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "ui: exception in a queued call\n");
        }
    }
    int64_t now = sys::monotonicMicros();
    std::vector<TTimer*> due;
    for (TTimer* t : S().timers)
        if (t->Armed() && t->DueMicros() <= now) due.push_back(t);
    for (TTimer* t : due) {
        auto& list = S().timers;
        if (std::find(list.begin(), list.end(), t) == list.end()) continue;  // freed meanwhile
        if (t->Armed() && t->DueMicros() <= now) t->Fire();
    }
}

int Application::NextTimerDueMs() {
    int64_t now = sys::monotonicMicros();
    int64_t best = -1;
    for (TTimer* t : S().timers) {
        if (!t->Armed()) continue;
        int64_t d = std::max<int64_t>(0, t->DueMicros() - now);
        if (best < 0 || d < best) best = d;
    }
    return best < 0 ? -1 : static_cast<int>((best + 999) / 1000);
}

void Application::ProcessMessages() {
    if (!IsGuiThread()) return;
    if (View* v = S().view.load()) v->ProcessEvents();
    ServiceModel();
}

void Application::HandleMessage(int maxWaitMs) {
    if (!IsGuiThread()) return;
    ServiceModel();
    int wait = maxWaitMs;
    int next = NextTimerDueMs();
    if (next >= 0 && next < wait) wait = next;
    if (View* v = S().view.load()) {
        v->WaitEvents(wait);
    } else {
        std::unique_lock lk(S().m);
        S().cv.wait_for(lk, std::chrono::milliseconds(wait),
                        [] { return !S().posted.empty() || S().terminated.load(); });
    }
    ServiceModel();
    if (S().onIdle) S().onIdle(nullptr);
}

void Application::Run() {
    if (View* v = S().view.load()) {
        if (!S().terminated) v->Run();
        return;
    }
    while (!S().terminated) HandleMessage(50);
}

void Application::Terminate() {
    S().terminated = true;
    if (View* v = S().view.load()) v->Quit();
    S().cv.notify_all();
}
bool Application::Terminated() {
    return S().terminated;
}
void Application::ResetTerminated() {
    S().terminated = false;
}

void Application::Queue(std::function<void()> fn) {
    {
        // The view is woken under the lock: the GUI thread takes it before it runs the call
        // (which may uninstall the view), and SetView takes it before the view can go.
        std::lock_guard lk(S().m);
        S().posted.push_back(std::move(fn));
        if (View* v = S().view.load()) v->Wake();
    }
    S().cv.notify_all();
}

void Application::Synchronize(const std::function<void()>& fn) {
    if (IsGuiThread()) {
        fn();
        return;
    }
    auto done = std::make_shared<std::promise<void>>();
    auto fut = done->get_future();
    Queue([done, &fn] {
        try {
            fn();
            done->set_value();
        } catch (...) {
            done->set_exception(std::current_exception());
        }
    });
    fut.get();
}

bool Application::WaitFor(const std::function<bool()>& pred, int timeoutMs) {
    int64_t end = timeoutMs < 0 ? -1 : sys::monotonicMicros() + int64_t(timeoutMs) * 1000;
    // Sleeps on the event queue between looks at pred: a wait for a user's answer is woken by
    // the answer, a wait for a worker (which may not wake the loop) looks again after 1 ms at
    // first, then less often, at least every 50 ms.
    int pollMs = 1;
    for (;;) {
        if (pred()) return true;
        const int64_t now = sys::monotonicMicros();
        if (end >= 0 && now >= end) return false;
        if (!IsGuiThread()) {
            sys::sleepMs(1);
            continue;
        }
        int wait = pollMs;
        if (end >= 0) wait = static_cast<int>(std::min<int64_t>(wait, (end - now + 999) / 1000));
        HandleMessage(wait);
        pollMs = std::min(pollMs * 2, 50);
    }
}

void Application::JoinServing(std::thread& t) {
    if (!t.joinable()) return;
    if (!IsGuiThread()) {
        t.join();
        return;
    }
    // A finished flag set by the worker would need its cooperation; poll the native handle instead.
    std::atomic<bool> finished{false};
    std::thread watcher([&] {
        t.join();
        finished = true;
        S().cv.notify_all();
        if (View* v = S().view.load()) v->Wake();
    });
    WaitFor([&] { return finished.load(); });
    watcher.join();
}

TForm* Application::MainForm() {
    return S().mainForm;
}
void Application::SetMainForm(TForm* f) {
    S().mainForm = f;
}
const std::string& Application::Title() {
    return S().title;
}
void Application::SetTitle(const std::string& t) {
    S().title = t;
}
void Application::Minimize() {
    if (S().mainForm) S().mainForm->SetWindowState(wsMinimized);
    if (S().onMinimize) S().onMinimize(nullptr);
}
void Application::Restore() {
    if (S().mainForm && S().mainForm->WindowState() == wsMinimized)
        S().mainForm->SetWindowState(wsNormal);
    if (S().onRestore) S().onRestore(nullptr);
}
TNotifyEvent& Application::OnIdle() {
    return S().onIdle;
}
TNotifyEvent& Application::OnRestore() {
    return S().onRestore;
}
TNotifyEvent& Application::OnMinimize() {
    return S().onMinimize;
}

void Application::SetView(View* v) {
    std::lock_guard lk(S().m);
    S().view = v;
}
View* Application::GetView() {
    return S().view.load();
}

void Application::RegisterTimer(TTimer* t) {
    auto& l = S().timers;
    if (std::find(l.begin(), l.end(), t) == l.end()) l.push_back(t);
}
void Application::UnregisterTimer(TTimer* t) {
    auto& l = S().timers;
    l.erase(std::remove(l.begin(), l.end(), t), l.end());
}
void Application::TimerChanged(TTimer*) {
    if (View* v = S().view.load()) v->Wake();
}

}  // namespace ui
