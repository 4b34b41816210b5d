// The Qt view the shared library brings for hosts that show the SDK's windows without a view
// of their own (see SDK_window.h).

#include <QApplication>

#include "SDK_window.h"
#include "ui_qt.h"

namespace {

bool HostHasToolkit() {
    return QCoreApplication::instance() != nullptr;
}

bool Install() {
    ui_qt::install();
    return ui_qt::installed();
}

// Only on the SDK's window thread, whose application object the view made.
void Uninstall() {
    ui_qt::uninstall();
    delete QCoreApplication::instance();
}

const bool kHooks = (sdkwindow::SetViewHooks({HostHasToolkit, Install, Uninstall}), true);

}  // namespace
