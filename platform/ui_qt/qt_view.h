#pragma once
// Inside the Qt view (not its interface, which is ui_qt.h): the view, which dispatches the
// model's calls to its rooms (widget factory, control sync, input, grid, plot, dialogs, caption
// fitting), the binding of a control to its widgets, and the helpers more than one room uses.

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QFrame>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QCPAxis;
class QCPGraph;
class QCPLayer;
class QCPScatterStyle;
class QCustomPlot;

namespace ui_qt {

class QtView;
extern QtView* g_view;
extern int g_syncing;  // > 0 while the view writes model values into widgets

struct SyncGuard {
    SyncGuard() { ++g_syncing; }
    ~SyncGuard() { --g_syncing; }
};

// Every event the user raises runs under the application's exception report: a failing handler
// ends with an error box and the window goes on.
template <class F>
void userEvent(F&& f) {
    ui::Application::Guarded(std::function<void()>(std::forward<F>(f)));
}

ui::TShiftState shiftOf(Qt::KeyboardModifiers m, Qt::MouseButtons b = Qt::NoButton);
// A label's caption as shown: accelerator marks taken out.
QString labelText(const std::string& s);
std::string crlf(const QString& s);
QString lf(const std::string& s);
QDateTime toQDateTime(ui::TDateTime t);
ui::TDateTime fromQDateTime(const QDateTime& q);

// Set on the widgets that carry the view's own event filter.
constexpr const char* kFiltered = "mvViewFiltered";
// The form's window state last given to its window.
constexpr const char* kAppliedState = "mvAppliedState";
// Set when a form's window is shown, until the program first paints it.
constexpr const char* kJustShown = "mvJustShown";

void applyWindowState(QWidget* win, ui::TWindowState s);
// A shown window that stays on top lies in front of every window of the program, also of one
// that fills the screen and has the focus, which a window manager stacks above the windows that
// merely stay on top: under X it is made transient for the program's window group (its
// transient-for the root window), so the manager keeps it above each of them. Once per map,
// after the window's show; a window transient for one of the program's is left as it is.
void inFrontOfTheProgram(QWidget* w);

// A status bar's panel: a text of one font tag around plain words is laid out once per text.
QLabel* newStatusPanel(QWidget* parent);

// ---- plots ----
// The layer a scope's curves, cursors and marks move to once its points change alone.
constexpr const char* kCurvesLayer = "curves";
QCPLayer* addCurvesLayer(QCustomPlot* plot);
// The channel's points into the graph.
void setCurve(QCPGraph* gr, const ui::TScopeChannel& ch);
// A graph that strokes only what can show; forgetCurve drops what it kept of its last line.
QCPGraph* newCurveGraph(QCPAxis* key, QCPAxis* value);
void forgetCurve(QCPGraph* gr);
QCPScatterStyle cheapScatter(const QCPScatterStyle& style);
// Ticks, labels, grid and zero line of a model axis on a plot axis.
void applyAxis(const ui::TScopeAxis& a, QCPAxis* q, ui::TColor gridColor);

// Plain windowed control, panel, frame, image, paint box, shape: draws through the model.
class CanvasWidget : public QFrame {
  public:
    CanvasWidget(ui::TControl* c, QWidget* parent) : QFrame(parent), c_(c) {
        setMouseTracking(true);
    }
    ui::TControl* c_;

  protected:
    void paintEvent(QPaintEvent* e) override;
};

class FormWindow : public QWidget {
  public:
    explicit FormWindow(ui::TForm* f);
    ui::TForm* f_;
    CanvasWidget* client;
    QMenuBar* menuBar = nullptr;

  protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void changeEvent(QEvent* e) override;
};

// What a bound control is to its sync (Unknown until its first sync finds it).
enum class SyncKind : uint8_t {
    Unknown,
    Form,
    Edit,
    Memo,
    SpinEdit,
    FloatSpinEdit,
    Button,
    CheckBox,
    RadioButton,
    RadioGroup,
    GroupBox,
    ComboBox,
    ListBox,
    TrackBar,
    ProgressBar,
    PageControl,
    DateTimePicker,
    Grid,
    Plot,
    StatusBar,
    UpDown,
    Label,
    SpeedButton,
    ToolButton,
    ScrollBox,
    Panel,
    Other
};

struct Binding {
    ui::TControl* c = nullptr;
    SyncKind kind = SyncKind::Unknown;
    QPointer<QWidget> w;                   // the widget (for a form: its window)
    QPointer<QWidget> inner;               // where child widgets go
    std::vector<QPointer<QWidget>> parts;  // radio group buttons, status panels, up-down halves
    uint64_t version = ~0ull;
    // Plots: what was drawn last (signatures of the axes, of the rest but the points, and of the
    // points) and when.
    uint64_t layout = 0, look = 0, points = 0, cursors = 0, marks = 0;
    int64_t plottedMs = INT64_MIN / 2;
    int64_t pointsMs = INT64_MIN / 2;  // when new points were drawn last
    // The hint, font and colours last given to the widget.
    struct Look {
        QString tip;
        bool parentFont = true, colored = false, transparent = false;
        QFont font;
        QColor fontColor, color;
        bool operator==(const Look&) const = default;
    };
    std::optional<Look> applied;
};

// The application-wide filter sees what reaches widgets without a filter of their own (the inner
// parts of composite widgets); the others are served once, by their own filter.
class AppFilter : public QObject {
  public:
    explicit AppFilter(QtView* view) : view_(view) {}

  protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

  private:
    QtView* view_;
};

class QtView : public ui::View, public QObject {
  public:
    QtView();
    ~QtView() override;

    // ---- ui::View ----
    void Wake() override;
    void ProcessEvents() override;
    void WaitEvents(int ms) override;
    void Run() override;
    void Quit() override;
    void Changed(ui::TComponent* c, std::string_view prop) override;
    void Destroyed(ui::TComponent* c) override;
    void FormVisibilityChanged(ui::TForm* f) override;
    void RaiseForm(ui::TForm* f) override;
    void PaintNow(ui::TForm* f) override;
    std::optional<ui::DialogAnswer> ShowDialog(const ui::DialogRequest& r) override;
    bool SaveFormPng(ui::TForm* f, const std::string& fileName) override;
    bool SaveControlPng(ui::TControl* c, const std::string& fileName) override;
    bool GrabControl(ui::TControl* c, ui::TBitmap& out) override;
    void SetFocus(ui::TWinControl* c) override;
    ui::TSize TextExtent(const std::string& text, const ui::TFont& font) override;
    bool LoadImage(const std::string& file, int& w, int& h, std::vector<uint32_t>& argb) override;
    void SetClipboardText(const std::string& text) override;
    std::optional<std::string> ClipboardText() override;
    void Beep() override;
    bool SaveImage(const ui::TBitmap& bmp, const std::string& file) override;
    bool SaveImageAs(const ui::TBitmap& bmp, const std::string& file,
                     const std::string& format) override;
    std::vector<std::string> PrinterNames() override;
    std::string DefaultPrinterName() override;
    bool PrinterParameters(const std::string& printer, const std::string& outputFile,
                           ui::TPrinterOrientation o, ui::PrinterParams& out) override;
    bool PrintPages(const ui::PrintJob& job) override;
    bool WritePdf(const std::string& file,
                  const std::vector<std::shared_ptr<const ui::PageRecord>>& pages,
                  const ui::PdfInfo& info) override;
    std::vector<uint32_t> RenderPage(const ui::PageRecord& page, int w, int h) override;
    ui::TSize TextExtentAt(const std::string& text, const ui::TFont& font, int ppi) override;

    QWidget* WidgetOf(const ui::TControl* c) {
        auto it = map_.find(c);
        return it == map_.end() ? nullptr : it->second.w.data();
    }
    std::vector<std::string> ClippedCaptions(const ui::TForm* f);
    void FormGeometryFromWindow(FormWindow* w);
    // Keeps a shown window's frame, title bar included, inside its screen's work area.
    void FitToWorkArea(FormWindow* w);
    void FitSoon(FormWindow* w);
    // Gives the model the screen's size and work area as they are now.
    static void ScreenMetrics(QScreen* s);

  protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

  private:
    bool KeyToControl(QObject* obj, QEvent* e);
    bool FocusToControl(QObject* obj);
    bool MouseToControl(QObject* obj, QEvent* e);
    void Service();
    void Rearm();
    // Paced: a plot drawn less than a display period ago waits for the rest of it.
    void Flush(bool paced);
    // Draws the plot (if any) when `at` has come.
    void Defer(ui::TComponent* c, int64_t at, int64_t now);
    // Every plot in step, those that do not show included (for a picture of one).
    void FlushAll();
    // What a shown control or form draws (null when it is not shown).
    QImage ControlImage(ui::TControl* c);
    static int64_t nowMs();
    // At most 25 redraws of a plot a second.
    static constexpr int64_t kPlotPeriodMs = 40;

    static void Disconnect(QWidget* w);
    // Forgets every binding whose widget lies inside w (w included).
    void Unbind(QWidget* w);
    // Forgets the bindings inside w and removes the widget once Qt is done with it.
    void Discard(QPointer<QWidget> w);
    void Reparent(ui::TControl* c);

    Binding& Build(ui::TControl* c, Binding* parent);
    QWidget* Create(ui::TControl* c, QWidget* parent, Binding& b);
    QWidget* CreateFormWindow(ui::TForm* f, Binding& b);
    QWidget* CreatePageControl(ui::TPageControl* pc, QWidget* parent);
    QWidget* CreateScrollBox(ui::TScrollBox* box, QWidget* parent, Binding& b);
    void Sync(Binding& b);
    void SyncCommon(Binding& b);
    QWidget* CreatePlot(ui::TControl* c, QWidget* parent);
    // Redraws the plot when what it shows changed; true when it did.
    bool SyncPlot(Binding& b);
    std::optional<bool> SyncScopePlot(Binding& b, QCustomPlot* plot, ui::TScope& s, bool drawable,
                                      bool& relayout);
    void SyncPages(Binding& b, ui::TPageControl* pc);
    void SyncRadioGroup(Binding& b, ui::TRadioGroup* g);
    void SyncStatusBar(Binding& b, ui::TStatusBar* s);
    QWidget* CreateGrid(ui::TStringGrid* g, QWidget* parent);
    void SyncGrid(Binding& b, ui::TStringGrid* g);
    void BuildMenu(ui::TForm* f);
    void FillMenu(QMenu* m, ui::TMenuItem& item);
    QAction* MakeAction(QObject* parent, ui::TMenuItem* item);
    void Popup(ui::TPopupMenu* m, int x, int y);
    ui::TControl* ControlOf(QObject* o) {
        for (QObject* p = o; p; p = p->parent())
            if (auto it = byWidget_.find(static_cast<QWidget*>(p)); it != byWidget_.end())
                return it->second;
        return nullptr;
    }

    std::unordered_map<const ui::TComponent*, Binding> map_;
    // The windows of the modal forms that are up, the topmost last.
    QList<QPointer<QWidget>> modal_;
    std::unordered_map<QWidget*, ui::TControl*> byWidget_;
    std::set<ui::TComponent*> dirtyPlots_;  // components: Destroyed runs in ~TComponent
    // Plots that changed while they did not show (hidden, or covered all over): drawn when
    // they show again.
    std::set<ui::TComponent*> stalePlots_;
    bool drawHidden_ = false;
    bool painting_ = false;  // PaintNow waits for its window: the model is not served
    bool menusDirty_ = false;
    friend class AppFilter;
    AppFilter appFilter_{this};
    QTimer timer_, wakeTimer_, plotTimer_;
    QMetaObject::Connection idle_;
    std::atomic<bool> wakePending_{false};
};

}  // namespace ui_qt
