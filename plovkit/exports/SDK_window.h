#pragma once
// Where the SDK's windows run. A host that installed a view of its own runs them in its loop.
// For a host without one (a plain C program), the SDK installs its view itself, when a window is
// to be shown and a display is there, on a thread of its own that runs the windows' events from
// then on; the calls of every host thread that touch the windows then run on that thread while
// the calling thread waits.

#include <functional>

namespace sdkwindow {

// The view the shared library brings: installs it on the calling thread and runs one loop turn,
// removes it again. Without them (the SDK linked into a test) the windows stay headless.
struct ViewHooks {
    bool (*hostHasToolkit)() = nullptr;  // the host runs a toolkit of its own
    bool (*install)() = nullptr;
    void (*uninstall)() = nullptr;
};
void SetViewHooks(const ViewHooks& hooks);

// Before a window is shown: makes sure a view will show it, if one can, and marks the calling
// thread's next export as one that shows a window. Never throws.
void EnsureView();
// Takes the mark EnsureView left on the calling thread.
bool TakeShowing();

// True when the calling thread must hand its work to the SDK's window thread.
bool Elsewhere();
// True on the SDK's window thread.
bool IsWindowThread();
// Thrown by RunForHost for a call the window thread did not take: it had ended its view.
struct Refused {};
// Runs fn on the window thread and waits for it; an exception of fn is rethrown here.
void Run(const std::function<void()>& fn);
// Runs a host's call there. Unless it shows a window, a call made while no window of the SDK is
// up (the user has closed them) shows no box: what it would show goes to the trace log. A call
// queued when the view ends is run before the thread leaves it; one that comes later is refused.
void RunForHost(const std::function<void()>& fn, bool showing);

// Ends the view on the window thread, which then waits for the next one; the SDK's windows are
// headless again. Does nothing on the window thread itself.
void Stop();

template <class F>
auto OnWindowThread(F& body) -> decltype(body()) {
    const bool showing = TakeShowing();
    if (!Elsewhere()) return body();
    decltype(body()) r{};
    RunForHost([&] { r = body(); }, showing);
    return r;
}

}  // namespace sdkwindow
