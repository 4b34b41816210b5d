/*
 * Runs a work procedure on its own thread behind a modal progress window and turns the way it ends
 * into the code DoModal returns. DoModal stops an earlier worker and shows the window, whose show
 * event starts the new worker. Both sides share one reference-counted record: the worker's calls
 * cross to the GUI thread, where Dispatch changes the controls and then tells the OnMessage hook.
 * A finished worker queues the end message, while Cancel raises the terminate flag, waits for a
 * bounded time and ends the window itself. The record outlives the dialog object when a worker is
 * slow to leave.
 */
#include "upd_dialog.h"

#include <cstdio>
#include <system_error>

#include "ui.h"
#include "utv_internal.h"

// The dialog window: the in-memory template in pixels of its 8-point font.
class CUPDialogForm : public ui::TForm {
  public:
    ui::TLabel lblStatus{this};
    ui::TProgressBar pbProgress{this};
    ui::TButton btnCancel{this};

    explicit CUPDialogForm(CUPDialog& owner) : ui::TForm(nullptr), dlg_(owner) {
        SetName("CUPDialog");
        SetCaption("Dialog");
        SetBorderStyle(ui::bsDialog);
        SetPosition(ui::poScreenCenter);
        SetBounds(0, 0, 281, 114);
        lblStatus.SetName("lblStatus");
        lblStatus.SetParent(this);
        lblStatus.SetTag(1026);
        lblStatus.SetAutoSize(false);
        lblStatus.SetAlignment(ui::taCenter);
        lblStatus.SetBounds(11, 9, 258, 18);
        lblStatus.SetCaption("Static");
        pbProgress.SetName("pbProgress");
        pbProgress.SetParent(this);
        pbProgress.SetTag(1018);
        pbProgress.SetBounds(11, 41, 258, 23);
        pbProgress.SetMin(0);
        pbProgress.SetMax(100);
        btnCancel.SetName("btnCancel");
        btnCancel.SetParent(this);
        btnCancel.SetTag(2);
        btnCancel.SetCaption("&Cancel");
        btnCancel.SetBounds(194, 81, 75, 23);
        btnCancel.OnClick = [this](ui::TObject*) { Dispatch(UPD_MSG_CANCEL, 0, nullptr); };
        OnShow = [this](ui::TObject*) { dlg_.Opened(this); };
        // The window menu's close command takes the cancel path, while cancel is allowed.
        OnCloseQuery = [this](ui::TObject*, bool& canClose) {
            // CancelPath ends in End(), which sets ending_, so the same close request is then let
            // through. With cancel switched off nothing is dispatched and the window stays open.
            if (!ending_ && closeEnabled_) Dispatch(UPD_MSG_CANCEL, 0, nullptr);
            canClose = ending_;
        };
    }

    bool CloseEnabled() const { return closeEnabled_; }

    // One message on the dialog's thread.
    void Dispatch(unsigned msg, intptr_t wparam, const std::u16string* text) {
        bool handled = true;
        switch (msg) {
            case UPD_MSG_CANCEL_OFF:
            case UPD_MSG_CANCEL_ON:
                closeEnabled_ = msg == UPD_MSG_CANCEL_ON;
                btnCancel.SetEnabled(closeEnabled_);
                break;
            case UPD_MSG_END:
                End(static_cast<int>(wparam));
                break;
            case UPD_MSG_PROGRESS:
                pbProgress.SetPosition(static_cast<int>(wparam));
                break;
            case UPD_MSG_TEXT:
                lblStatus.SetCaption(text ? sys::utf16ToCp1252(*text) : "");
                break;
            case UPD_MSG_CANCEL:
                CancelPath();
                break;
            default:
                handled = false;
        }
        // The hook runs after the controls have changed. For a cancel it therefore hears of
        // UPD_MSG_CANCEL_OFF first, sent from inside CancelPath, and of UPD_MSG_CANCEL last.
        dlg_.OnMessage(this, msg, wparam, text, handled);
    }

    void End(int code) {
        // The first end code wins: an end message that arrives after a cancel, or when the window
        // is not modal, changes nothing.
        if (ending_ || !Modal()) return;
        ending_ = true;
        SetModalResult(code);
    }

    // The window is reused by later DoModal calls, so the state left by the last run has to be
    // undone before it is shown again.
    void Reset() {
        ending_ = false;
        closeEnabled_ = true;
        btnCancel.SetEnabled(true);
    }

  private:
    void SetStatus(const char* text) { lblStatus.SetCaption(text); }

    void CancelPath() {
        const auto data = dlg_.data_;
        // Raised before the status text changes: from here on the worker's sends are dropped and
        // cannot overwrite that text.
        data->terminate.store(true);
        SetStatus("Terminating the current progress..");
        // The waits below let further clicks through, so the button and the close command are
        // switched off first; otherwise a second cancel could start inside this one.
        Dispatch(UPD_MSG_CANCEL_OFF, 0, nullptr);
        // The waits serve the dialog's thread, so a send of the worker never blocks it.
        auto stopped = [&] { return !data->running.load(); };
        const int wait = dlg_.terminationWaitMs;
        if (!stopped()) ui::Application::WaitFor(stopped, wait);
        // A second wait of the same length follows, so with the default of 500 ms a stuck worker
        // holds the window for about a second before it closes anyway.
        if (!stopped()) {
            SetStatus("Current progress terminated");
            if (!stopped()) ui::Application::WaitFor(stopped, wait);
        }
        End(UPD_END_CANCELLED);
    }

    CUPDialog& dlg_;
    bool ending_ = false;
    bool closeEnabled_ = true;
};

// ---- thread data ------------------------------------------------------------------------

void CUPDialogThreadData::send(unsigned msg, intptr_t wparam, const std::u16string* text,
                               bool caption) const {
    // Checked on the worker's thread first, so that a cancelled worker does not queue up for the
    // GUI thread at all. The lambda may capture by reference because the call returns only after
    // it has run.
    if (terminate.load() || !dialog.load()) return;
    ui::Application::Synchronize([&] {
        CUPDialogForm* f = dialog.load();
        if (terminate.load() || !f) return;  // stale: the dialog has gone or is ending
        if (caption)
            f->SetCaption(sys::utf16ToCp1252(*text));
        else
            f->Dispatch(msg, wparam, text);
    });
}

void CUPDialogThreadData::AllowCancel(bool allow) const {
    send(allow ? UPD_MSG_CANCEL_ON : UPD_MSG_CANCEL_OFF, 0, nullptr, false);
}
void CUPDialogThreadData::SetDialogCaption(const std::u16string& caption) const {
    send(0, 0, &caption, true);
}
void CUPDialogThreadData::SetProgress(int position) const {
    send(UPD_MSG_PROGRESS, position, nullptr, false);
}
void CUPDialogThreadData::SetStatusText(const std::u16string& text) const {
    send(UPD_MSG_TEXT, 0, &text, false);
}
void CUPDialogThreadData::SetStatusTextAndProgress(const std::u16string& text, int position) const {
    // Two separate sends: the text is shown before the bar moves, and a cancel between them drops
    // the position.
    SetStatusText(text);
    SetProgress(position);
}

// ---- dialog -----------------------------------------------------------------------------

CUPDialog::CUPDialog(ui::TWinControl* owner, CUPDialogProc proc, void* userParam,
                     const std::u16string& title, bool cancelAllowed)
    : owner_(owner),
      cancelAllowed_(cancelAllowed),
      title_(title.substr(0, 255)),
      data_(std::make_shared<CUPDialogThreadData>()) {
    data_->proc = proc;
    data_->userParam = userParam;
}

CUPDialog::~CUPDialog() {
    // The bounded wait has to serve the GUI thread, so it is done only there. On another thread
    // the worker is merely told to stop.
    if (ui::Application::IsGuiThread()) CleanUp();
    // Set again because a successful CleanUp() clears the flag.
    data_->terminate.store(true);
    // A worker that has not left keeps its record; it is never ended forcibly.
    if (worker_.joinable()) worker_.detach();
    ReleaseWindow();
}

void CUPDialog::ReleaseWindow() {
    if (!form_) return;
    CUPDialogForm* f = form_.release();
    if (ui::Application::IsGuiThread())
        delete f;
    else
        ui::Application::Queue([f] { delete f; });
}

// The default hook does nothing, and Dispatch and Opened do not use its result.
int CUPDialog::OnMessage(CUPDialogForm*, unsigned, intptr_t, const std::u16string*, bool) {
    return 0;
}

bool CUPDialog::CleanUp() {
    data_->terminate.store(true);
    auto stopped = [this] { return !data_->running.load(); };
    if (!stopped()) ui::Application::WaitFor(stopped, terminationWaitMs);
    if (!stopped()) {
        std::fprintf(stderr,
                     "libUtilvo: the progress dialog's worker did not stop within %d ms; it is "
                     "left to finish\n",
                     terminationWaitMs);
        // The terminate flag stays set and the thread stays joinable, so a later call can wait for
        // the same worker again.
        return false;
    }
    if (worker_.joinable()) worker_.join();
    // The record serves the next run too; a flag left set would make the new worker skip its
    // procedure and its sends.
    data_->terminate.store(false);
    data_->dialog.store(nullptr);
    return true;
}

void CUPDialog::Opened(CUPDialogForm* f) {
    // Dispatched rather than set directly, so the hook sees it, ahead of the opening message with
    // number 0.
    if (!cancelAllowed_) f->Dispatch(UPD_MSG_CANCEL_OFF, 0, nullptr);
    f->lblStatus.SetCaption("");
    f->pbProgress.SetPosition(0);
    f->SetCaption(sys::utf16ToCp1252(title_));
    // Stored before the thread starts, so the worker's first send already finds the window.
    data_->dialog.store(f);
    OnMessage(f, 0, 0, nullptr, true);
    auto data = data_;
    auto keep = keepAlive_;
    // Set here and not in the thread: a cancel that comes before the thread gets going must still
    // wait for it.
    data->running.store(true);
    try {
        worker_ = std::thread([data, keep] {
            int code = UPD_END_FALSE;
            if (!data->terminate.load()) code = data->proc(data.get()) ? UPD_END_OK : UPD_END_FALSE;
            data->running.store(false);
            // Cleared running comes first, so a waiting cancel is released. After a cancel no end
            // message is queued, as CancelPath supplies the end code.
            if (!data->terminate.load())
                ui::Application::Queue([data, code] {
                    if (CUPDialogForm* d = data->dialog.load())
                        d->Dispatch(UPD_MSG_END, code, nullptr);
                });
        });
    } catch (const std::system_error&) {
        data->running.store(false);
        f->End(UPD_END_NO_THREAD);
    }
}

int CUPDialog::DoModal(std::shared_ptr<void> keepAlive) {
    // One record and one thread member serve all runs, so a new run must not start while the old
    // procedure is still using them.
    if (!CleanUp()) return UPD_END_NO_DIALOG;  // the last worker is still inside
    keepAlive_ = std::move(keepAlive);
    if (!form_) form_ = std::make_unique<CUPDialogForm>(*this);
    form_->Reset();
    int code = UPD_END_NO_DIALOG;
    try {
        // The show event calls Opened(), which starts the worker; this call returns once End() has
        // set the modal result.
        code = form_->ShowModal();
    } catch (...) {
        data_->dialog.store(nullptr);
        keepAlive_.reset();
        throw;
    }
    data_->dialog.store(nullptr);  // sends from now on go nowhere
    keepAlive_.reset();
    return code;
}
