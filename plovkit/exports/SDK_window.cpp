// The SDK's own window thread for hosts without a view.
//
// The toolkit takes the first thread that uses it for its main thread: objects made there (its
// plugin loaders) live until it is unloaded, and its clean-up at exit drops that thread's data
// as if the thread were still running. A main thread that has ended leaves that data freed under
// those objects, and an application made later on another thread has no working timers. So the
// thread is made once and never ends: DSK_Deinit ends the view and the application object on it,
// the thread waits for the next window, and the library stays loaded for the code it runs.

#include "SDK_window.h"

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include "SDK_frame.h"
#include "forms.h"
#include "rvlog.h"

namespace sdkwindow {

namespace {

ViewHooks g_hooks;
std::mutex g_m;  // EnsureView and Stop, one at a time
std::atomic<bool> g_running{false};
std::atomic<bool> g_stop{false};
std::atomic<bool> g_made{false};  // the thread is there and its id set

// The thread and what it is asked to do. Never destroyed: the thread outlives static destruction.
struct WindowThread {
    std::mutex m;
    std::condition_variable cv;
    std::thread::id id;
    bool started = false;
    bool request = false;  // a view is asked for
    bool busy = false;     // from the request until the view is gone again
    bool answered = false;
    bool installed = false;
    bool serving = false;  // takes host calls: from the view's install until its loop ends
    int pending = 0;       // host calls taken and not yet returned
};

WindowThread& Thread() {
    static auto* t = new WindowThread;
    return *t;
}

constexpr auto kBound = std::chrono::seconds(10);

bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// A platform chosen for the toolkit (offscreen included) or a display server to talk to.
bool DisplayThere() {
    return Set("QT_QPA_PLATFORM") || Set("DISPLAY") || Set("WAYLAND_DISPLAY");
}

// The toolkit draws into memory only: the windows are there, nobody sees a box.
bool NobodySees() {
    const char* v = std::getenv("QT_QPA_PLATFORM");
    return v && std::string_view(v).starts_with("offscreen");
}

void StopAtExit() {
    Stop();
}

// One view after the other: installed on request, run until stopped, removed.
[[noreturn]] void Serve(WindowThread& t) {
    for (;;) {
        {
            std::unique_lock lk(t.m);
            t.cv.wait(lk, [&] { return t.request; });
            t.request = false;
        }
        bool ok = false;
        try {
            ok = g_hooks.install();
        } catch (...) {
        }
        {
            std::lock_guard lk(t.m);
            t.installed = ok;
            t.serving = ok;
            t.answered = true;
            if (!ok) t.busy = false;
        }
        t.cv.notify_all();
        if (!ok) continue;
        while (!g_stop.load()) ui::Application::HandleMessage(100);
        // The host calls already taken run here, where they were meant to; later ones are
        // refused, so no caller waits for a loop that has ended.
        {
            std::lock_guard lk(t.m);
            t.serving = false;
        }
        for (;;) {
            {
                std::lock_guard lk(t.m);
                if (t.pending == 0) break;
            }
            ui::Application::HandleMessage(10);
        }
        g_hooks.uninstall();
        {
            std::lock_guard lk(t.m);
            t.busy = false;
        }
        t.cv.notify_all();
    }
}

// Makes the thread at its first use and keeps this library loaded for it.
void Start(WindowThread& t) {
    if (t.started) return;
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&Start), &info) && info.dli_fname)
        (void)dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    std::thread thread([&t] { Serve(t); });
    t.id = thread.get_id();
    thread.detach();
    t.started = true;
    g_made = true;
}

// Asks the thread for a view; true when it installed one.
bool Install(WindowThread& t) {
    std::unique_lock lk(t.m);
    // A view that did not end in time at the last stop may still be going.
    if (!t.cv.wait_for(lk, kBound, [&] { return !t.busy; })) return false;
    g_stop = false;
    t.busy = true;
    t.request = true;
    t.answered = false;
    t.cv.notify_all();
    t.cv.wait(lk, [&] { return t.answered; });
    return t.installed;
}

}  // namespace

void SetViewHooks(const ViewHooks& hooks) {
    g_hooks = hooks;
}

namespace {
thread_local bool tShowing = false;

bool AnyWindowUp() {
    for (const ui::TForm* f : ui::Screen().Forms())
        if (f->Visible()) return true;
    return false;
}
}  // namespace

bool TakeShowing() {
    return std::exchange(tShowing, false);
}

void EnsureView() {
    tShowing = true;
    try {
        if (ui::Application::GetView() || !g_hooks.install || !DisplayThere()) return;
        if (g_hooks.hostHasToolkit && g_hooks.hostHasToolkit()) {
            // The host's own loop runs the toolkit: the view lives on the host's thread.
            g_hooks.install();
            return;
        }
        std::lock_guard lk(g_m);
        if (g_running.load()) return;
        WindowThread& t = Thread();
        {
            std::lock_guard tl(t.m);
            Start(t);
        }
        if (Install(t)) {
            g_running = true;
            static const bool registered = (std::atexit(StopAtExit), true);
            (void)registered;
        } else {
            ui::Application::SetGuiThread();
            sdkframe::Trace(rvlog::WARN, "DSK_ShowUi", __LINE__,
                            "No view could be installed: the windows stay hidden");
        }
    } catch (const std::exception& e) {
        sdkframe::LogException("DSK_ShowUi", e.what());
    } catch (...) {
        sdkframe::LogException("DSK_ShowUi", "unknown exception");
    }
}

bool Elsewhere() {
    // The thread's id is set before the first view runs on it, and never changes.
    return g_running.load() && std::this_thread::get_id() != Thread().id;
}

bool IsWindowThread() {
    return g_made.load() && std::this_thread::get_id() == Thread().id;
}

void Run(const std::function<void()>& fn) {
    ui::Application::Synchronize(fn);
}

void RunForHost(const std::function<void()>& fn, bool showing) {
    WindowThread& t = Thread();
    {
        std::lock_guard lk(t.m);
        if (!t.serving) throw Refused{};
        ++t.pending;
    }
    struct Returned {
        WindowThread& t;
        ~Returned() {
            std::lock_guard lk(t.m);
            --t.pending;
        }
    } returned{t};
    Run([&] {
        std::optional<ui::NobodyThere> nobody;
        if (!showing && (!AnyWindowUp() || NobodySees())) nobody.emplace();
        fn();
    });
}

void Stop() {
    std::lock_guard lk(g_m);
    WindowThread& t = Thread();
    // Not from the window thread itself (a window of the SDK that ends the SDK).
    if (!g_running.load() || std::this_thread::get_id() == t.id) return;
    // Nested loops (a modal window, a box) end too, so the thread gets back to its own loop.
    ui::Application::Queue([] {
        g_stop = true;
        ui::Application::Terminate();
    });
    {
        std::unique_lock tl(t.m);
        t.cv.wait_for(tl, kBound, [&] { return !t.busy; });
    }
    g_running = false;
    ui::Application::SetGuiThread();
    ui::Application::ResetTerminated();
}

}  // namespace sdkwindow
