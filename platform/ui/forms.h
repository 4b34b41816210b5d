#pragma once
// Forms, frames, the screen, the application loop and the view interface.

#include <chrono>
#include <exception>
#include <functional>
#include <thread>

#include "controls.h"
#include "dialogs.h"
#include "printers.h"

namespace ui {

class TMainMenu;
class TTimer;

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class UI_API TScrollingWinControl : public TWinControl {
    UI_CLASS(TScrollingWinControl)
  public:
    using TWinControl::TWinControl;
    bool AutoScroll() const { return autoScroll_; }
    void SetAutoScroll(bool v);

  private:
    bool autoScroll_ = false;
};

class UI_API TScrollBox : public TScrollingWinControl {
    UI_CLASS(TScrollBox)
  public:
    explicit TScrollBox(TComponent* owner);
};

// A form's bounds are its client area; the window frame belongs to the view.
class UI_API TForm : public TScrollingWinControl {
    UI_CLASS(TForm)
  public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    void SetVisible(bool v) override;
    void Show();
    void Hide();
    // Shows the form modally and returns its modal result. Headless the responder answers.
    virtual int ShowModal();
    // OnCloseQuery, then OnClose with its action (caHide by default; the main form ends the
    // application). A modal form gets mrCancel.
    void Close();
    bool CloseQuery();
    // Frees the form once the current event has finished.
    void Release();
    void BeforeDestruction() override;
    // Raises OnCreate; Application::CreateForm calls it once the form is constructed.
    virtual void AfterConstruction();

    int ModalResult() const { return modalResult_; }
    void SetModalResult(int r);
    bool Modal() const { return modal_; }
    bool Active() const { return active_; }

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle b);
    // The close command of the window's frame (system menu and close box); off, a user cannot
    // close the window, while Close() from code still works.
    bool CloseEnabled() const { return closeEnabled_; }
    void SetCloseEnabled(bool v);
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState s);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition p);
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle s);
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool v) { keyPreview_ = v; }
    TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* m);
    TWinControl* ActiveControl() const { return activeControl_; }
    void SetActiveControl(TWinControl* c);
    int AlphaBlendValue() const { return alpha_; }
    void SetAlphaBlendValue(int a);

    // Writes what the form shows as a PNG (needs the view; false headless).
    bool SaveToPng(const std::string& fileName);
    // What the form shows, in memory (needs the view; false headless).
    bool Grab(TBitmap& out);
    // Centres the form in the screen's work area.
    void CenterOnScreen();
    // True from CenterOnScreen until the program places the form elsewhere: the view keeps
    // the window centred in the real work area, whatever its frame and later size; a size the
    // program gives it keeps its centre.
    bool Centred() const { return centred_; }
    void SetBounds(int left, int top, int width, int height) override;
    // The view reports user moves and resizes here (no OnResize loop back to the view).
    void ViewMovedOrResized(int left, int top, int width, int height);
    void ViewActivated(bool active);

    TNotifyEvent OnCreate, OnDestroy, OnShow, OnHide, OnActivate, OnDeactivate, OnPaint;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

  protected:
    void DoShow();
    void DoHide();

  private:
    void EndModalIfDone();
    int modalResult_ = mrNone;
    bool modal_ = false;
    bool active_ = false;
    bool created_ = false;
    bool inVisibleChange_ = false;
    bool centred_ = false;
    bool placedByView_ = false;  // in ViewMovedOrResized
    TFormBorderStyle borderStyle_ = bsSizeable;
    bool closeEnabled_ = true;
    TWindowState windowState_ = wsNormal;
    TPosition position_ = poDesigned;
    TFormStyle formStyle_ = fsNormal;
    bool keyPreview_ = false;
    TMainMenu* menu_ = nullptr;
    TWinControl* activeControl_ = nullptr;
    int alpha_ = 255;
};

class UI_API TFrame : public TScrollingWinControl {
    UI_CLASS(TFrame)
  public:
    explicit TFrame(TComponent* owner);
};

// The monitor: its size and the work area (without task bars). Views set them.
class UI_API TScreen {
  public:
    int Width() const { return width_; }
    int Height() const { return height_; }
    TRect WorkAreaRect() const { return workArea_; }
    int WorkAreaLeft() const { return workArea_.Left; }
    int WorkAreaTop() const { return workArea_.Top; }
    int WorkAreaWidth() const { return workArea_.Width(); }
    int WorkAreaHeight() const { return workArea_.Height(); }
    int PixelsPerInch() const { return ppi_; }
    void SetMetrics(int width, int height, const TRect& workArea, int ppi = 96);
    int Cursor() const { return cursor_; }
    void SetCursor(int c);
    // Shown and hidden forms that exist, in creation order.
    const std::vector<TForm*>& Forms() const { return forms_; }
    int FormCount() const { return static_cast<int>(forms_.size()); }
    TForm* ActiveForm() const;

  private:
    friend class TForm;
    int width_ = 1920, height_ = 1080;
    TRect workArea_{0, 0, 1920, 1040};
    int ppi_ = 96;
    int cursor_ = 0;
    std::vector<TForm*> forms_;
};
UI_API TScreen& Screen();
enum : int {
    crDefault = 0,
    crArrow = -2,
    crCross = -3,
    crIBeam = -4,
    crSizeAll = -22,
    crHourGlass = -11,
    crHandPoint = -21,
    crSizeWE = -9,
    crSizeNS = -7,
    crNo = -18
};

// What a view (ui_qt) provides. All calls are made on the GUI thread except Wake.
class UI_API View {
  public:
    virtual ~View();
    // Thread-safe: posted calls or timers changed; service the model soon.
    virtual void Wake() = 0;
    // Handle pending window-system events (without blocking), or wait up to ms for one.
    virtual void ProcessEvents() = 0;
    virtual void WaitEvents(int ms) = 0;
    // Run the window-system loop until Quit.
    virtual void Run() = 0;
    virtual void Quit() = 0;
    // A property of a component changed ("" for several); a control's parent changed.
    virtual void Changed(TComponent* c, std::string_view property) = 0;
    virtual void Destroyed(TComponent* c) = 0;
    virtual void FormVisibilityChanged(TForm* f) = 0;
    // Puts a shown form's window over the others and activates it.
    virtual void RaiseForm(TForm* f) { (void)f; }
    // Paints a shown form now, its window put on the screen first (within a bounded wait), so
    // what it says is seen also while the GUI thread works on.
    virtual void PaintNow(TForm* f) { (void)f; }
    // Shows a dialog for real; nullopt when the view cannot show that kind.
    virtual std::optional<DialogAnswer> ShowDialog(const DialogRequest& req) = 0;
    virtual bool SaveFormPng(TForm* f, const std::string& fileName) = 0;
    // Writes what one shown control draws as PNG (a plot's own picture save).
    virtual bool SaveControlPng(TControl* c, const std::string& fileName) {
        (void)c;
        (void)fileName;
        return false;
    }
    // What one shown control or form draws, as a raster in memory: pictures the program only
    // passes on (a report's, a print's) never go through a file.
    virtual bool GrabControl(TControl* c, TBitmap& out) {
        (void)c;
        (void)out;
        return false;
    }
    virtual void SetFocus(TWinControl* c) = 0;
    virtual TSize TextExtent(const std::string& text, const TFont& font) = 0;
    virtual bool LoadImage(const std::string& file, int& w, int& h,
                           std::vector<uint32_t>& argb) = 0;
    virtual bool SaveImage(const TBitmap& bmp, const std::string& file) = 0;
    // The system's clipboard and bell; a view without them keeps the model's own.
    virtual void SetClipboardText(const std::string& text) { (void)text; }
    virtual std::optional<std::string> ClipboardText() { return std::nullopt; }
    virtual void Beep() {}
    // Printing (printers.h); a view without it has no printer.
    virtual std::vector<std::string> PrinterNames() { return {}; }
    virtual std::string DefaultPrinterName() { return {}; }
    virtual bool PrinterParameters(const std::string& printer, const std::string& outputFile,
                                   TPrinterOrientation o, PrinterParams& out) {
        (void)printer, (void)outputFile, (void)o, (void)out;
        return false;
    }
    virtual bool PrintPages(const PrintJob& job) {
        (void)job;
        return false;
    }
    virtual bool WritePdf(const std::string& file,
                          const std::vector<std::shared_ptr<const PageRecord>>& pages,
                          const PdfInfo& info) {
        (void)file, (void)pages, (void)info;
        return false;
    }
    virtual std::vector<uint32_t> RenderPage(const PageRecord& page, int w, int h) {
        (void)page, (void)w, (void)h;
        return {};
    }
    // Text measured with the font at a resolution (pixels per inch) other than the screen's.
    virtual TSize TextExtentAt(const std::string& text, const TFont& font, int ppi) {
        TSize s = TextExtent(text, font);
        return {s.cx * ppi / 96, s.cy * ppi / 96};
    }
    // Writes the bitmap in the named format ("BMP", "JPG", "PNG").
    virtual bool SaveImageAs(const TBitmap& bmp, const std::string& file,
                             const std::string& format) {
        (void)format;
        return SaveImage(bmp, file);
    }
};

// The process's one message loop. Everything is static; state lives in libPlatformUi.
class UI_API Application {
  public:
    // The GUI thread is the thread that first used the application (or the one set here).
    static void SetGuiThread();
    static bool IsGuiThread();

    // Runs posted calls, due timers, idle handling and the view's pending events.
    static void ProcessMessages();
    // Waits for the next message (posted call, timer or window event) and handles it.
    static void HandleMessage(int maxWaitMs = 50);
    // The loop: until Terminate.
    static void Run();
    static void Terminate();
    static bool Terminated();
    // Allows Run to be used again (tests).
    static void ResetTerminated();

    // Runs fn on the GUI thread and waits for it; on the GUI thread it runs at once.
    // Exceptions of fn are rethrown in the caller.
    static void Synchronize(const std::function<void()>& fn);
    // Runs fn on the GUI thread later (from any thread).
    static void Queue(std::function<void()> fn);
    // Serves messages on the GUI thread until pred is true or the time-out (ms, <0 none)
    // has passed; true when pred became true. Use it for every wait for a worker thread.
    static bool WaitFor(const std::function<bool()>& pred, int timeoutMs = -1);
    // Joins a worker while serving messages, so its Synchronize calls complete.
    static void JoinServing(std::thread& t);

    static TForm* MainForm();
    static void SetMainForm(TForm* f);
    template <class T, class... A>
    static T* CreateForm(A&&... args) {
        T* f = new T(std::forward<A>(args)...);
        if (!MainForm()) SetMainForm(f);
        f->AfterConstruction();
        return f;
    }
    static const std::string& Title();
    static void SetTitle(const std::string& t);
    // The default exception report: an error box with the exception's text (captioned with the
    // title, "Error" without one). Guarded runs fn and reports what it throws, so a user event
    // that fails ends with the box and the loop goes on.
    static void HandleException(std::exception_ptr e);
    static void Guarded(const std::function<void()>& fn);
    static int MessageBox(const std::string& text, const std::string& caption, uint32_t flags) {
        return ui::MessageBox(text, caption, flags);
    }
    static void Minimize();
    static void Restore();
    static TNotifyEvent& OnIdle();
    static TNotifyEvent& OnRestore();
    static TNotifyEvent& OnMinimize();

    // Views install themselves here.
    static void SetView(View* v);
    static View* GetView();
    // For the view: the model's part of one loop turn (posted calls and due timers) and
    // the time until the next timer is due (ms, -1 none).
    static void ServiceModel();
    static int NextTimerDueMs();

    // Timers register themselves.
    static void RegisterTimer(TTimer* t);
    static void UnregisterTimer(TTimer* t);
    static void TimerChanged(TTimer* t);
};

}  // namespace ui
