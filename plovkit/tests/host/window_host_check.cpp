// Runs the plain C host of the service window (window_host.c) on a thread of its own, as a host
// program would run it, and looks from outside at what the SDK shows through the form layer that
// the library shares with this process. Nothing here installs a view: the SDK does. The host runs
// twice in the one process: after its DSK_Deinit the next DSK_Init shows the windows as the first.
//   window_host_check <library> <folder for the PNG files>
// Prints "check: " lines; exit code 0 when all held.
#include <dlfcn.h>

#include <QAbstractButton>
#include <QImage>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "forms.h"
#include "stdctrls.h"
#include "ui_qt.h"
#include "window_host.h"

namespace {

// The first failure ends the run: a window left up would keep the host waiting.
void expect(bool ok, const std::string& what) {
    std::printf("check: %s %s\n", ok ? "ok" : "FAILED", what.c_str());
    std::fflush(stdout);
    if (!ok) std::_Exit(1);
}

// Each wait's bound: generous, since a loaded machine may keep the windows' thread from running
// for many seconds; only a failing run waits that long.
constexpr int kBoundSeconds = 120;

// Runs fn on the thread of the windows, whichever it is, and gives its result; false when it did
// not run within the bound.
bool OnGui(const std::function<bool()>& fn, int seconds = kBoundSeconds) {
    auto done = std::make_shared<std::promise<bool>>();
    std::future<bool> r = done->get_future();
    ui::Application::Queue([fn, done] { done->set_value(fn()); });
    if (r.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) return false;
    return r.get();
}

// Polls until pred holds on the windows' thread.
bool Eventually(const std::function<bool()>& pred, int seconds = kBoundSeconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (OnGui(pred, seconds)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

ui::TForm* Form(const char* name) {
    for (ui::TForm* f : ui::Screen().Forms())
        if (f->Name() == name) return f;
    return nullptr;
}

bool OnScreen(const char* name) {
    ui::TForm* f = Form(name);
    QWidget* w = f ? ui_qt::widgetOf(f) : nullptr;
    return f && f->Visible() && w && w->isVisible();
}

// Saves the form and tells whether the picture holds a drawn window (many colours, its size).
bool Drawn(const char* name, const std::string& file) {
    ui::TForm* f = Form(name);
    if (!f || !ui_qt::savePng(f, file)) return false;
    QImage img(QString::fromStdString(file));
    if (img.isNull() || img.width() < 400 || img.height() < 300) return false;
    std::set<QRgb> colours;
    for (int y = 0; y < img.height(); y += 4)
        for (int x = 0; x < img.width(); x += 4) colours.insert(img.pixel(x, y));
    return colours.size() >= 8;
}

// The user closes the window with its frame's close box (the model decides; the widget follows).
bool CloseBox(const char* name) {
    ui::TForm* f = Form(name);
    QWidget* w = f ? ui_qt::widgetOf(f) : nullptr;
    if (!w) return false;
    w->close();
    return true;
}

struct Control {
    std::atomic<int> command{WINDOW_HOST_GO_ON};
    std::atomic<int> turns{0};
};

int Step(void* context, int turn) {
    auto* c = static_cast<Control*>(context);
    c->turns = turn + 1;
    int what = c->command.load();
    if (what == WINDOW_HOST_SHOW_AGAIN) c->command = WINDOW_HOST_GO_ON;
    return what;
}

// What one run of the host shows, looked at while it runs.
void Look(Control& control, const std::atomic<bool>& hostEnded, const std::string& folder) {
    // Modal: up, drawn, and the host waits in its call until the close box ends it.
    expect(Eventually([] { return OnScreen("MainForm") && Form("MainForm")->Modal(); }),
           "modal window shown");
    expect(OnGui([&] { return Drawn("MainForm", folder + "/modal.png"); }), "modal window drawn");
    expect(control.turns.load() == 0, "host waits while the modal window is up");
    expect(OnGui([] { return CloseBox("MainForm"); }), "modal window's close box pressed");
    expect(Eventually([] { return !OnScreen("MainForm"); }),
           "modal window gone after its close box");

    // Modeless: the host goes on, and the window takes clicks meanwhile.
    const auto hostGoesOn = [&](int beyond) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kBoundSeconds);
        while (control.turns.load() <= beyond && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return control.turns.load() > beyond;
    };
    // Past the host's probe read of its first turn, which sets the connector buttons itself.
    expect(hostGoesOn(1), "host goes on after the modeless call");
    expect(Eventually([] { return OnScreen("MainForm") && !Form("MainForm")->Modal(); }),
           "modeless window shown");
    const int before = control.turns.load();
    expect(OnGui([] {
               ui::TForm* f = Form("MainForm");
               auto* c2 = f ? f->Find<ui::TRadioButton>("rbConnector2") : nullptr;
               auto* b = c2 ? qobject_cast<QAbstractButton*>(ui_qt::widgetOf(c2)) : nullptr;
               if (!b) return false;
               b->click();
               return c2->Checked();
           }),
           "modeless window takes a click");
    expect(hostGoesOn(before + 5), "host goes on while the window is up");
    expect(OnGui([&] { return Drawn("MainForm", folder + "/modeless.png"); }),
           "modeless window drawn");
    expect(OnGui([] { return CloseBox("MainForm"); }), "modeless window's close box pressed");
    expect(Eventually([] { return !OnScreen("MainForm"); }),
           "modeless window gone after its close box");

    // Shown again, then the host ends while it is up: DSK_Deinit takes it down.
    control.command = WINDOW_HOST_SHOW_AGAIN;
    expect(Eventually([] { return OnScreen("MainForm"); }), "modeless window shown again");
    control.command = WINDOW_HOST_STOP;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kBoundSeconds);
    while (!hostEnded.load() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    expect(hostEnded.load(), "host ended");
    // The SDK's view has ended with DSK_Deinit.
    expect(!ui_qt::installed() && !Form("MainForm"), "no window left after DSK_Deinit");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <library> <folder>\n", argv[0]);
        return 2;
    }
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
        return 2;
    }
    const std::string folder = argv[2];
    for (int round = 1; round <= 2; ++round) {
        std::printf("check: round %d\n", round);
        std::fflush(stdout);
        Control control;
        std::atomic<bool> hostEnded{false};
        // The host runs on the main thread, as a host program does; the looking runs beside it.
        std::thread look([&] { Look(control, hostEnded, folder); });
        const int hostResult = window_host_run(lib, Step, &control);
        hostEnded = true;
        look.join();
        expect(hostResult == 0, "host's own checks");
    }
    return 0;
}
