#include "qt_view.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWindow>
#ifdef MV_HAVE_XCB
#include <xcb/xcb.h>

#include <QGuiApplication>
#endif
#include <algorithm>
#include <chrono>
#include <cmath>

#include "qcustomplot.h"
#include "qt_painter.h"
#include "qt_print.h"
#include "sys.h"

namespace ui_qt {

QtView* g_view = nullptr;
int g_syncing = 0;

// ---- helpers the rooms share ----------------------------------------------------------------

QString labelText(const std::string& s) {
    // A label's single '&' marks an accelerator and is not shown; "&&" shows one.
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            if (i + 1 < s.size() && s[i + 1] == '&') out += '&', ++i;
            continue;
        }
        out += s[i];
    }
    return toQt(out);
}

std::string crlf(const QString& s) {
    return ui::StringReplaceAll(fromQt(s), "\n", "\r\n");
}
QString lf(const std::string& s) {
    return toQt(ui::StringReplaceAll(s, "\r\n", "\n"));
}

QDateTime toQDateTime(ui::TDateTime t) {
    int y, mo, d, h, mi, s, ms;
    ui::DecodeDateTime(t, y, mo, d, h, mi, s, ms);
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}
ui::TDateTime fromQDateTime(const QDateTime& q) {
    return ui::EncodeDateTime(q.date().year(), q.date().month(), q.date().day(), q.time().hour(),
                              q.time().minute(), q.time().second(), q.time().msec());
}

namespace {

// A window that was hidden is mapped again only once the window manager has withdrawn it
// (its WM_STATE gone or Withdrawn): a map while the manager still handles the unmap can be
// lost, and the window then stays unmapped while it is modal. Bounded; nothing to wait for
// without X or without a window manager.
void awaitWithdrawn(QWidget* w) {
#ifdef MV_HAVE_XCB
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !w->windowHandle() || !w->windowHandle()->handle()) return;
    xcb_connection_t* c = x11->connection();
    if (!c) return;
    static xcb_atom_t wmState = 0;
    if (!wmState) {
        static const char name[] = "WM_STATE";
        auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        wmState = r ? r->atom : 0;
        free(r);
        if (!wmState) return;
    }
    const auto id = static_cast<xcb_window_t>(w->windowHandle()->winId());
    QElapsedTimer t;
    t.start();
    for (;;) {
        auto* r =
            xcb_get_property_reply(c, xcb_get_property(c, 0, id, wmState, wmState, 0, 2), nullptr);
        bool withdrawn = !r || xcb_get_property_value_length(r) < 4 ||
                         *static_cast<const uint32_t*>(xcb_get_property_value(r)) == 0;
        free(r);
        // The manager is done once the window is back on the root, out of its frame.
        if (auto* q = xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr)) {
            withdrawn = withdrawn && q->parent == q->root;
            free(q);
        }
        if (withdrawn || t.elapsed() > 2000) return;
        QThread::msleep(5);
    }
#else
    (void)w;
#endif
}

// A map request the window manager lost leaves a shown window unmapped for good (a modal one
// then blocks the program unseen): while the window should be up and X still holds it
// unmapped, the request is made again, a few times.
void keepMapped(QPointer<QWidget> w, int tries = 25) {
#ifdef MV_HAVE_XCB
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    QTimer::singleShot(200, qApp, [w, tries] {
        if (!w || !w->isVisible() || !w->windowHandle() || !w->windowHandle()->handle() ||
            (w->windowState() & Qt::WindowMinimized))
            return;
        auto* x = qApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* c = x ? x->connection() : nullptr;
        if (!c) return;
        const auto id = static_cast<xcb_window_t>(w->windowHandle()->winId());
        auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
        const bool unmapped = a && a->map_state == XCB_MAP_STATE_UNMAPPED;
        free(a);
        if (!unmapped) return;  // mapped (maybe not yet viewable inside its frame): done
        xcb_map_window(c, id);
        xcb_flush(c);
        if (tries > 1) keepMapped(w, tries - 1);
    });
#else
    (void)w;
    (void)tries;
#endif
}

}  // namespace

void inFrontOfTheProgram(QWidget* w) {
#ifdef MV_HAVE_XCB
    // A window the program made transient for one of its windows stands in front of that one.
    if (!w || !(w->windowFlags() & Qt::WindowStaysOnTopHint) || !w->windowHandle() ||
        !w->windowHandle()->handle() || w->windowHandle()->transientParent())
        return;
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return;
    const xcb_window_t root = screen->root;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(w->windowHandle()->winId()),
                        XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &root);
    xcb_flush(c);
#else
    (void)w;
#endif
}

void applyWindowState(QWidget* win, ui::TWindowState s) {
    win->setProperty(kAppliedState, static_cast<int>(s));
    switch (s) {
        case ui::wsMaximized:
            win->showMaximized();
            break;
        case ui::wsMinimized:
            win->showMinimized();
            break;
        default:
            win->showNormal();
            break;
    }
}

// ---- the view -------------------------------------------------------------------------------

QtView::QtView() {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Service(); });
    wakeTimer_.setSingleShot(true);
    QObject::connect(&wakeTimer_, &QTimer::timeout, [] {});
    plotTimer_.setSingleShot(true);
    QObject::connect(&plotTimer_, &QTimer::timeout, [this] { Flush(true); });
    qApp->installEventFilter(&appFilter_);
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        ScreenMetrics(s);
        QObject::connect(s, &QScreen::availableGeometryChanged, qApp, [s] { ScreenMetrics(s); });
    }
    ui::TPopupMenu::ShowHook() = [this](ui::TPopupMenu* m, int x, int y) { Popup(m, x, y); };
    // The application's idle handler runs whenever the loop has nothing left to do.
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance())
        idle_ = QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, [this] {
            if (!painting_ && ui::Application::OnIdle())
                ui::Application::Guarded([] {
                    if (auto& idle = ui::Application::OnIdle()) idle(nullptr);
                });
        });
}

QtView::~QtView() {
    QObject::disconnect(idle_);
    SyncGuard guard;
    ui::TPopupMenu::ShowHook() = nullptr;
    qApp->removeEventFilter(this);
    std::vector<QPointer<QWidget>> windows;
    for (auto& [c, b] : map_)
        if (dynamic_cast<ui::TForm*>(b.c)) windows.push_back(b.w);
    map_.clear();
    byWidget_.clear();
    for (auto& w : windows) delete w.data();
}

void QtView::Wake() {
    if (wakePending_.exchange(true)) return;
    QMetaObject::invokeMethod(
        static_cast<QObject*>(this),
        [this] {
            wakePending_ = false;
            Service();
        },
        Qt::QueuedConnection);
}

// A program that lets the queue run wants its screen in step; the loop's own turns and
// waits redraw each plot at most at the display rate.
void QtView::ProcessEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    Flush(false);
}

void QtView::WaitEvents(int ms) {
    wakeTimer_.start(std::max(0, ms));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    Flush(true);
}

void QtView::Run() {
    Rearm();
    QApplication::exec();
}

// The model has decided: leave the loop without Qt asking the windows again (quit() may be
// refused by a window that will not close).
void QtView::Quit() {
    QCoreApplication::exit(0);
}

void QtView::Changed(ui::TComponent* c, std::string_view prop) {
    if (!c) return;
    if (auto* item = dynamic_cast<ui::TMenu*>(c)) {
        (void)item;
        menusDirty_ = true;
        Wake();
        return;
    }
    auto* ctl = dynamic_cast<ui::TControl*>(c);
    if (!ctl) return;
    if (prop == "Parent") {
        Reparent(ctl);
        return;
    }
    auto it = map_.find(ctl);
    if (it == map_.end()) return;
    if (prop == "Data") {
        dirtyPlots_.insert(ctl);
        Wake();
        return;
    }
    if (prop == "Menu") menusDirty_ = true;
    if (prop == "Order") {
        // Children stack in the model's order: the last one is in front.
        if (auto* wc = dynamic_cast<ui::TWinControl*>(ctl))
            for (ui::TControl* ch : wc->ControlList())
                if (auto cit = map_.find(ch); cit != map_.end() && cit->second.w)
                    cit->second.w->raise();
    }
    Sync(it->second);
}

void QtView::Destroyed(ui::TComponent* c) {
    dirtyPlots_.erase(c);
    stalePlots_.erase(c);
    auto it = map_.find(c);
    if (it == map_.end()) return;
    Discard(it->second.w);
}

void QtView::FormVisibilityChanged(ui::TForm* f) {
    if (f->Visible()) {
        if (auto it = map_.find(f); it != map_.end() && it->second.w && !it->second.w->isVisible())
            awaitWithdrawn(it->second.w.data());
        Binding& b = Build(f, nullptr);
        auto* win = static_cast<FormWindow*>(b.w.data());
        BuildMenu(f);
        Sync(b);
        FlushAll();
        SyncGuard g;
        win->setWindowModality(f->Modal() ? Qt::ApplicationModal : Qt::NonModal);
        // As with the VCL, a modal form blocks the windows that were up before it, not those
        // opened while it is up: those belong to the topmost modal window.
        modal_.removeIf(
            [win](const QPointer<QWidget>& m) { return m.isNull() || m.data() == win; });
        QWidget* blocking = modal_.isEmpty() ? nullptr : modal_.last().data();
        if (f->Modal()) {
            modal_.append(QPointer<QWidget>(win));
        } else if (blocking && blocking != win) {
            win->winId();
            if (QWindow* h = win->windowHandle()) h->setTransientParent(blocking->windowHandle());
        }
        applyWindowState(win, f->WindowState());
        inFrontOfTheProgram(win);
        win->raise();
        win->activateWindow();
        win->setProperty(kJustShown, true);
        keepMapped(QPointer<QWidget>(win));
        // The frame is known once the window manager has framed the window.
        QPointer<FormWindow> fw(win);
        for (int ms : {0, 100, 400, 1500})
            QTimer::singleShot(ms, qApp, [this, fw] {
                if (fw) FitToWorkArea(fw.data());
            });
    } else if (auto it = map_.find(f); it != map_.end() && it->second.w) {
        SyncGuard g;
        QWidget* gone = it->second.w.data();
        modal_.removeIf(
            [gone](const QPointer<QWidget>& m) { return m.isNull() || m.data() == gone; });
        it->second.w->hide();
    }
}

namespace {
// Encodes the image and writes it through one handle that never follows a link at the name.
bool writeImage(const QImage& img, const std::string& file, const char* format) {
    if (img.isNull()) return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !img.save(&buffer, format)) return false;
    return sys::writeFile(sys::pathFromCp1252(file),
                          std::string_view(bytes.constData(), size_t(bytes.size())));
}

void toRaster(const QImage& image, int& w, int& h, std::vector<uint32_t>& argb) {
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    w = img.width();
    h = img.height();
    argb.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        std::copy(line, line + w, argb.begin() + std::ptrdiff_t(size_t(y) * size_t(w)));
    }
}
}  // namespace

QImage QtView::ControlImage(ui::TControl* c) {
    auto it = map_.find(c);
    if (it == map_.end() || !it->second.w || !it->second.w->isVisible()) return {};
    FlushAll();
    if (dynamic_cast<ui::TForm*>(c)) {
        QCoreApplication::processEvents();
        return it->second.w->grab().toImage();
    }
    if (auto* plot = qobject_cast<QCustomPlot*>(it->second.w.data())) {
        // As the plot's own picture save draws it.
        const QImage img = plot->toPixmap().toImage();
        // The plot area of the picture, for callers that map its times.
        if (auto* s = dynamic_cast<ui::TScope*>(c)) {
            const QRect ar = plot->axisRect()->rect();
            if (ar.width() > 0 && ar.height() > 0)
                s->SetViewPlotArea(ui::Rect(ar.left(), ar.top(), ar.right() + 1, ar.bottom() + 1));
        }
        return img;
    }
    return it->second.w->grab().toImage();
}

bool QtView::SaveFormPng(ui::TForm* f, const std::string& fileName) {
    return writeImage(ControlImage(f), fileName, "PNG");
}

bool QtView::SaveControlPng(ui::TControl* c, const std::string& fileName) {
    return writeImage(ControlImage(c), fileName, "PNG");
}

bool QtView::GrabControl(ui::TControl* c, ui::TBitmap& out) {
    const QImage img = ControlImage(c);
    if (img.isNull()) return false;
    int w = 0, h = 0;
    std::vector<uint32_t> argb;
    toRaster(img, w, h, argb);
    out.SetRaster(w, h, std::move(argb));
    return true;
}

void QtView::PaintNow(ui::TForm* f) {
    auto it = map_.find(f);
    if (it == map_.end() || !it->second.w || !it->second.w->isVisible() || painting_) return;
    QPointer<QWidget> win(it->second.w);
    painting_ = true;
    struct Done {
        bool& p;
        ~Done() { p = false; }
    } done{painting_};
    // A window just shown is put on the screen by the window manager first; until then a
    // paint would go nowhere. Only window-system events are handled meanwhile: no input.
    QElapsedTimer t;
    t.start();
    const auto exposed = [&] {
        return !win || !win->windowHandle() || win->windowHandle()->isExposed();
    };
    // A window shown again may still count as exposed from before it was hidden, until its
    // unmap is handled: painted then, its paint is lost and its old frame stays on the screen.
    if (win->property(kJustShown).toBool()) {
        win->setProperty(kJustShown, false);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (win && !exposed()) {
        while (!exposed() && win->isVisible() && t.elapsed() < 2000) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
            if (!exposed()) QThread::msleep(2);
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (win && win->isVisible()) win->repaint();
}

void QtView::RaiseForm(ui::TForm* f) {
    auto it = map_.find(f);
    if (it == map_.end() || !it->second.w || !it->second.w->isVisible()) return;
    SyncGuard g;
    it->second.w->raise();
    it->second.w->activateWindow();
}

void QtView::SetFocus(ui::TWinControl* c) {
    if (g_syncing) return;
    auto it = map_.find(c);
    if (it != map_.end() && it->second.w) {
        SyncGuard g;
        it->second.w->setFocus();
    }
}

ui::TSize QtView::TextExtent(const std::string& text, const ui::TFont& font) {
    return textExtent(text, font);
}

bool QtView::LoadImage(const std::string& file, int& w, int& h, std::vector<uint32_t>& argb) {
    QImage img(toQt(file));
    if (img.isNull()) return false;
    toRaster(img, w, h, argb);
    return true;
}

void QtView::SetClipboardText(const std::string& text) {
    QApplication::clipboard()->setText(toQt(text));
}

std::optional<std::string> QtView::ClipboardText() {
    return fromQt(QApplication::clipboard()->text());
}

void QtView::Beep() {
    QApplication::beep();
}

bool QtView::SaveImage(const ui::TBitmap& bmp, const std::string& file) {
    // The format the file's name says, as Qt takes it from a name.
    const QByteArray format = QFileInfo(toQt(file)).suffix().toLower().toLatin1();
    return writeImage(renderBitmap(bmp), file, format.isEmpty() ? "PNG" : format.constData());
}

bool QtView::SaveImageAs(const ui::TBitmap& bmp, const std::string& file,
                         const std::string& format) {
    QImage img = renderBitmap(bmp);
    if (format == "BMP" || format == "bmp") img = img.convertToFormat(QImage::Format_RGB32);
    return writeImage(img, file, format.c_str());
}

std::vector<std::string> QtView::PrinterNames() {
    return printerNames();
}

std::string QtView::DefaultPrinterName() {
    return defaultPrinterName();
}

bool QtView::PrinterParameters(const std::string& printer, const std::string& outputFile,
                               ui::TPrinterOrientation o, ui::PrinterParams& out) {
    return printerParameters(printer, outputFile, o, out);
}

bool QtView::PrintPages(const ui::PrintJob& job) {
    return printPages(job);
}

bool QtView::WritePdf(const std::string& file,
                      const std::vector<std::shared_ptr<const ui::PageRecord>>& pages,
                      const ui::PdfInfo& info) {
    return writePdf(file, pages, info);
}

std::vector<uint32_t> QtView::RenderPage(const ui::PageRecord& page, int w, int h) {
    return renderPage(page, w, h);
}

ui::TSize QtView::TextExtentAt(const std::string& text, const ui::TFont& font, int ppi) {
    return textExtentAt(text, font, ppi);
}

void QtView::FitSoon(FormWindow* w) {
    if (w->property("mvFitPending").toBool()) return;
    w->setProperty("mvFitPending", true);
    QPointer<FormWindow> fw(w);
    QTimer::singleShot(0, qApp, [this, fw] {
        if (!fw) return;
        fw->setProperty("mvFitPending", false);
        FitToWorkArea(fw.data());
    });
}

void QtView::FitToWorkArea(FormWindow* w) {
    // The offscreen platform's screen is a stand-in of no size of its own: windows there keep
    // the size the program gives them.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
    if (!w->f_ || !w->isVisible() || !w->isWindow() ||
        (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    ScreenMetrics(s);
    const QRect area = s->availableGeometry(), frame = w->frameGeometry(), inner = w->geometry();
    const int fw = frame.width() - inner.width(), fh = frame.height() - inner.height();
    const QSize size = inner.size().boundedTo(
        QSize(std::max(1, area.width() - fw), std::max(1, area.height() - fh)));
    int x = 0, y = 0;
    // A window manager that keeps putting the window elsewhere is given way after some tries.
    const int tries = w->property("mvCentreTries").toInt();
    const bool centre = w->f_->Centred() && tries < 20;
    if (centre) {
        // Centred on the frame it really has: a place the window manager gave meanwhile (its
        // own placement, or a passing position while it frames the window) is no choice of the
        // program's.
        x = area.left() + (area.width() - size.width() - fw) / 2;
        y = area.top() + (area.height() - size.height() - fh) / 2;
    } else {
        x = std::clamp(frame.left(), area.left(),
                       std::max(area.left(), area.left() + area.width() - size.width() - fw));
        y = std::clamp(frame.top(), area.top(),
                       std::max(area.top(), area.top() + area.height() - size.height() - fh));
    }
    if (size == inner.size() && x == frame.left() && y == frame.top()) {
        if (centre) w->setProperty("mvCentreTries", 0);
        return;
    }
    if (centre) w->setProperty("mvCentreTries", tries + 1);
    // The form takes the size that fits and lays itself out for it; the window follows it.
    const int mh = w->menuBar ? w->menuBar->sizeHint().height() : 0;
    ui::TForm* f = w->f_;
    ui::Application::Guarded([&] {
        if (f->Centred())
            f->ViewMovedOrResized(x, y, size.width(), std::max(1, size.height() - mh));
        else
            f->SetBounds(x, y, size.width(), std::max(1, size.height() - mh));
    });
}

void QtView::ScreenMetrics(QScreen* s) {
    // The work area changes when a panel or dock comes or goes, or the window manager changes.
    const QRect g = s->geometry(), a = s->availableGeometry();
    ui::Screen().SetMetrics(g.width(), g.height(),
                            ui::Rect(a.left(), a.top(), a.right() + 1, a.bottom() + 1),
                            int(std::lround(s->logicalDotsPerInch())));
}

void QtView::FormGeometryFromWindow(FormWindow* w) {
    if (g_syncing || !w->f_ || !w->isVisible()) return;
    FitSoon(w);
    ui::TForm* f = w->f_;
    const ui::TFormBorderStyle bs = f->BorderStyle();
    if (bs != ui::bsDialog && bs != ui::bsSingle && bs != ui::bsToolWindow) {
        SyncGuard g;
        f->ViewMovedOrResized(w->x(), w->y(), w->client->width(), w->client->height());
        return;
    }
    // A window of fixed size keeps the form's size: another size reported is a late answer to
    // an earlier request (a message laid out anew while the window manager still handled the
    // old one) or a request it lost, and the form's size is asked for again, a few times.
    {
        SyncGuard g;
        f->ViewMovedOrResized(w->x(), w->y(), f->Width(), f->Height());
    }
    const int mh = w->menuBar ? w->menuBar->sizeHint().height() : 0;
    const QSize want(f->Width(), f->Height() + mh);
    const int asked = w->property("mvSizeAsked").toInt();
    if (w->size() == want || asked >= 5) {
        if (w->size() == want) w->setProperty("mvSizeAsked", 0);
        return;
    }
    w->setProperty("mvSizeAsked", asked + 1);
    QPointer<QWidget> win(w);
    QTimer::singleShot(0, qApp, [win, want] {
        if (win && win->isVisible() && win->size() != want) win->resize(want);
    });
}

void QtView::Service() {
    if (painting_) {
        // Served once the window is painted: no timer or posted call runs inside a paint.
        timer_.start(10);
        return;
    }
    ui::Application::ServiceModel();
    Flush(true);
    Rearm();
}

void QtView::Rearm() {
    int ms = ui::Application::NextTimerDueMs();
    if (ms >= 0)
        timer_.start(ms);
    else
        timer_.stop();
}

void QtView::Flush(bool paced) {
    if (menusDirty_) {
        menusDirty_ = false;
        for (auto& [c, b] : map_)
            if (auto* f = dynamic_cast<ui::TForm*>(b.c)) BuildMenu(f);
    }
    if (dirtyPlots_.empty()) return;
    auto plots = std::move(dirtyPlots_);
    dirtyPlots_.clear();
    const int64_t now = nowMs();
    int64_t next = -1;
    for (ui::TComponent* c : plots) {
        auto it = map_.find(c);
        if (it == map_.end()) continue;
        Binding& b = it->second;
        const int64_t due = b.plottedMs + kPlotPeriodMs;
        if (paced && now < due) {
            dirtyPlots_.insert(c);
            next = next < 0 ? due : std::min(next, due);
            continue;
        }
        if (SyncPlot(b)) b.plottedMs = now;
    }
    if (next >= 0) Defer(nullptr, next, now);
}

void QtView::Defer(ui::TComponent* c, int64_t at, int64_t now) {
    if (c) dirtyPlots_.insert(c);
    if (!plotTimer_.isActive() || plotTimer_.remainingTime() > at - now)
        plotTimer_.start(int(std::max<int64_t>(0, at - now)));
}

void QtView::FlushAll() {
    for (auto& [c, b] : map_)
        if (dynamic_cast<ui::TScope*>(b.c) || dynamic_cast<ui::TWaterfall*>(b.c))
            dirtyPlots_.insert(b.c);
    drawHidden_ = true;
    Flush(false);
    drawHidden_ = false;
}

int64_t QtView::nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void QtView::Disconnect(QWidget* w) {
    QObject::disconnect(w, nullptr, nullptr, nullptr);
    for (QObject* o : w->findChildren<QObject*>())
        QObject::disconnect(o, nullptr, nullptr, nullptr);
}

void QtView::Unbind(QWidget* w) {
    if (!w) return;
    for (auto it = map_.begin(); it != map_.end();) {
        QWidget* x = it->second.w;
        bool inside = false;
        for (QWidget* p = x; p; p = p->parentWidget())
            if (p == w) inside = true;
        if (inside || !x) {
            byWidget_.erase(x);
            it = map_.erase(it);
        } else
            ++it;
    }
}

void QtView::Discard(QPointer<QWidget> w) {
    Unbind(w);
    if (auto* fw = dynamic_cast<FormWindow*>(w.data())) fw->f_ = nullptr;
    if (w) {
        Disconnect(w);
        // Hiding the focused widget would hand the focus on (an item view does so with a
        // Tab key of its own, reported as the user's): a widget that goes drops it.
        if (QWidget* f = QApplication::focusWidget(); f && (f == w || w->isAncestorOf(f)))
            f->clearFocus();
        w->hide();
        w->deleteLater();
    }
}

void QtView::Reparent(ui::TControl* c) {
    if (auto it = map_.find(c); it != map_.end()) Discard(it->second.w);
    if (!c->Parent()) return;
    auto pit = map_.find(c->Parent());
    if (pit == map_.end()) return;
    Build(c, &pit->second);
    if (auto* pc = dynamic_cast<ui::TPageControl*>(c->Parent())) SyncPages(pit->second, pc);
}

Binding& QtView::Build(ui::TControl* c, Binding* parent) {
    if (auto it = map_.find(c); it != map_.end() && it->second.w) return it->second;
    Binding& b = map_[c];
    b.c = c;
    b.kind = SyncKind::Unknown;  // a binding left by a control gone at this address
    QWidget* container = parent ? parent->inner.data() : nullptr;
    QWidget* w = Create(c, container, b);
    b.w = w;
    if (!b.inner) b.inner = w;
    byWidget_[w] = c;
    if (parent && dynamic_cast<ui::TTabSheet*>(c) && dynamic_cast<ui::TPageControl*>(parent->c)) {
        // Pages belong to the tab widget, which places them.
    }
    Sync(b);
    if (auto* wc = dynamic_cast<ui::TWinControl*>(c))
        for (ui::TControl* child : std::vector<ui::TControl*>(wc->ControlList()))
            Build(child, &map_[c]);
    if (auto* pc = dynamic_cast<ui::TPageControl*>(c)) SyncPages(map_[c], pc);
    if (parent == nullptr || !dynamic_cast<ui::TForm*>(c)) {
        w->installEventFilter(this);
        w->setProperty(kFiltered, true);
    }
    return map_[c];
}

}  // namespace ui_qt
