#include "ui_qt.h"

#include <QApplication>
#include <string>
#include <vector>

#include "qt_fonts.h"
#include "qt_painter.h"
#include "qt_view.h"

namespace ui_qt {

namespace {

std::vector<std::string> g_args;
std::vector<char*> g_argv;
int g_argc = 0;

}  // namespace

void install(int argc, char** argv) {
    if (g_view) return;
    if (!QApplication::instance()) {
        g_args.clear();
        for (int i = 0; i < argc; ++i) g_args.emplace_back(argv[i]);
        if (g_args.empty()) g_args.emplace_back("morva");
        g_argv.clear();
        for (auto& s : g_args) g_argv.push_back(s.data());
        g_argv.push_back(nullptr);
        g_argc = int(g_args.size());
        new QApplication(g_argc, g_argv.data());
    }
    ui::Application::SetGuiThread();
    loadFormFonts();
    // Widgets that keep their parent's font use the model's default font, so the model's text
    // measurements (auto-sized labels) and what is drawn agree.
    QApplication::setFont(toQFont(ui::TFont()));
    g_view = new QtView();
    ui::Application::SetView(g_view);
    // Forms already shown get their windows now.
    for (ui::TForm* f : ui::Screen().Forms())
        if (f->Visible()) g_view->FormVisibilityChanged(f);
}

void uninstall() {
    if (!g_view) return;
    ui::Application::SetView(nullptr);
    delete g_view;
    g_view = nullptr;
    // The windows the view let go wait for a loop turn to be deleted: no window outlives the view.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool installed() {
    return g_view != nullptr;
}

QWidget* widgetOf(const ui::TControl* c) {
    return g_view ? g_view->WidgetOf(c) : nullptr;
}

bool savePng(ui::TForm* form, const std::string& fileName) {
    return g_view && g_view->SaveFormPng(form, fileName);
}

std::vector<std::string> clippedCaptions(const ui::TForm* form) {
    return g_view ? g_view->ClippedCaptions(form) : std::vector<std::string>{};
}

}  // namespace ui_qt