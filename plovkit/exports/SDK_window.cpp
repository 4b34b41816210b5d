// The SDK's own window thread for hosts without a view.

#include "SDK_window.h"

#include <atomic>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "SDK_frame.h"
#include "forms.h"
#include "rvlog.h"
#include "sys.h"

namespace sdkwindow {

namespace {

ViewHooks g_hooks;
std::mutex g_m;
std::thread g_thread;
std::atomic<bool> g_running{false};
std::atomic<bool> g_stop{false};
std::atomic<bool> g_ended{false};
std::thread::id g_host;

bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// A platform chosen for the toolkit (offscreen included) or a display server to talk to.
bool DisplayThere() { return Set("QT_QPA_PLATFORM") || Set("DISPLAY") || Set("WAYLAND_DISPLAY"); }

void StopAtExit() { Stop(); }

}  // namespace

void SetViewHooks(const ViewHooks& hooks) { g_hooks = hooks; }

void EnsureView() {
    try {
        if (ui::Application::GetView() || !g_hooks.install || !DisplayThere()) return;
        if (g_hooks.hostHasToolkit && g_hooks.hostHasToolkit()) {
            // The host's own loop runs the toolkit: the view lives on the host's thread.
            g_hooks.install();
            return;
        }
        std::lock_guard lk(g_m);
        if (g_running.load()) return;
        g_host = std::this_thread::get_id();
        g_stop = false;
        g_ended = false;
        auto ready = std::make_shared<std::promise<bool>>();
        std::future<bool> installed = ready->get_future();
        g_thread = std::thread([ready] {
            bool ok = false;
            try {
                ok = g_hooks.install();
            } catch (...) {
            }
            ready->set_value(ok);
            if (ok) {
                while (!g_stop.load()) ui::Application::HandleMessage(100);
                g_hooks.uninstall();
            }
            g_ended = true;
        });
        if (installed.get()) {
            g_running = true;
            static const bool registered = (std::atexit(StopAtExit), true);
            (void)registered;
        } else {
            g_thread.join();
            ui::Application::SetGuiThread();
            sdkframe::Trace(rvlog::WARN, "DSK_ShowUi", __LINE__, "No view could be installed: the windows stay hidden");
        }
    } catch (const std::exception& e) {
        sdkframe::LogException("DSK_ShowUi", e.what());
    } catch (...) {
        sdkframe::LogException("DSK_ShowUi", "unknown exception");
    }
}

bool Elsewhere() { return g_running.load() && std::this_thread::get_id() == g_host; }

void Run(const std::function<void()>& fn) { ui::Application::Synchronize(fn); }

void Stop() {
    std::lock_guard lk(g_m);
    // Not from the window thread itself (a window of the SDK that ends the SDK).
    if (!g_running.load() || std::this_thread::get_id() == g_thread.get_id()) return;
    // Nested loops (a modal window, a box) end too, so the thread gets back to its own loop.
    ui::Application::Queue([] {
        g_stop = true;
        ui::Application::Terminate();
    });
    const int64_t end = sys::monotonicMicros() + 10'000'000;
    while (!g_ended.load() && sys::monotonicMicros() < end) sys::sleepMs(5);
    if (g_ended.load()) g_thread.join();
    else g_thread.detach();
    g_running = false;
    ui::Application::SetGuiThread();
    ui::Application::ResetTerminated();
}

}  // namespace sdkwindow
