#pragma once
// Runvel's windows are model forms of the GUI thread; every export reaches them through
// ui::Application::Synchronize, so a caller on another thread waits for the GUI thread. A host
// that nobody answers (no view, no responder) may run no loop there, or the thread may have
// ended: its calls run where they are made, one at a time.

#include <mutex>
#include <string>
#include <type_traits>

#include "export_guard.h"
#include "ui.h"

namespace rv {

// Taken by every call of an unattended host, whichever thread makes it.
std::recursive_mutex& unattendedLock();

template <class F>
auto onGui(F&& f) -> decltype(f()) {
    using R = decltype(f());
    if (ui::Unattended()) {
        const std::lock_guard lk(unattendedLock());
        return f();
    }
    if constexpr (std::is_void_v<R>) {
        ui::Application::Synchronize([&] { f(); });
    } else {
        R r{};
        ui::Application::Synchronize([&] { r = f(); });
        return r;
    }
}

// An export body run on the GUI thread; no exception leaves it.
template <class R, class F>
R guiExport(R failure, const char* name, F&& f) {
    return sys::guardExport<R>(failure, name, [&] { return onGui(f); });
}
template <class F>
void guiExportVoid(const char* name, F&& f) {
    sys::guardVoid(name, [&] { onGui(f); });
}

// A message or input box: the dialog service itself shows it on the GUI thread, or, when nobody
// can answer there (no view, no responder), logs it and takes its default answer on the calling
// thread, whose host may run no event loop.
template <class R, class F>
R dialogExport(R failure, const char* name, F&& f) {
    return sys::guardExport<R>(failure, name, f);
}
template <class F>
void dialogExportVoid(const char* name, F&& f) {
    sys::guardVoid(name, f);
}

inline std::string str(const char* s) {
    return s ? s : "";
}

// Copies a text into a caller buffer of `capacity` bytes, zero-terminated, cut to fit.
void copyOut(const std::string& s, char* buf, int capacity);

}  // namespace rv
