#pragma once
// A modal progress dialog (status text, progress bar 0-100, Cancel) that starts a worker
// thread when it opens; the worker talks to it through six private messages, each sent
// synchronously to the dialog's thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace ui {
class TForm;
class TWinControl;
}  // namespace ui

// The system's first private message number plus 1234 to 1239.
enum : unsigned {
    UPD_MSG_CANCEL_OFF = 2258,
    UPD_MSG_CANCEL_ON = 2259,
    UPD_MSG_END = 2260,
    UPD_MSG_PROGRESS = 2261,
    UPD_MSG_TEXT = 2262,
    UPD_MSG_CANCEL = 2263,
};

// End codes of the dialog.
enum : int {
    UPD_END_OK = 1,
    UPD_END_FALSE = 2,
    UPD_END_NO_THREAD = 3,
    UPD_END_CANCELLED = 65538,
    UPD_END_NO_DIALOG = -1,
};

class CUPDialogForm;
struct CUPDialogThreadData;
using CUPDialogProc = bool (*)(const CUPDialogThreadData* data);

// The record the worker runs on; it lives as long as either side holds it.
struct CUPDialogThreadData {
    std::atomic<CUPDialogForm*> dialog{nullptr};  // set when the dialog opens
    void* userParam = nullptr;
    std::atomic<bool> running{false};
    std::atomic<bool> terminate{false};
    CUPDialogProc proc = nullptr;

    // For the work procedure: each sends only while the dialog exists and no termination
    // is requested, and returns when the dialog's thread has handled it.
    void AllowCancel(bool allow) const;
    void SetDialogCaption(const std::u16string& caption) const;
    void SetProgress(int position) const;
    void SetStatusText(const std::u16string& text) const;
    void SetStatusTextAndProgress(const std::u16string& text, int position) const;
    bool IsTerminationRequested() const { return terminate.load(); }

  private:
    void send(unsigned msg, intptr_t wparam, const std::u16string* text, bool caption) const;
};

class CUPDialog {
  public:
    CUPDialog(ui::TWinControl* owner, CUPDialogProc proc, void* userParam,
              const std::u16string& title, bool cancelAllowed);
    virtual ~CUPDialog();
    CUPDialog(const CUPDialog&) = delete;
    CUPDialog& operator=(const CUPDialog&) = delete;

    // Clean-up, then the modal dialog on the calling thread; returns its end code.
    // keepAlive is held by the worker until it has left the work procedure.
    int DoModal(std::shared_ptr<void> keepAlive = {});
    // Called after the dialog's own handling of each message (msg 0: its opening).
    virtual int OnMessage(CUPDialogForm* dialog, unsigned msg, intptr_t wparam,
                          const std::u16string* lparam, bool handled);

    // The window of the last DoModal (null before the first); it stays until the dialog
    // object goes.
    CUPDialogForm* Window() const { return form_.get(); }
    // Frees the window on the GUI thread (the dialog object may be destroyed elsewhere).
    void ReleaseWindow();
    // Asks the worker to stop and gives it the termination wait, serving the dialog's
    // thread; false (after an error line) when it is still inside the work procedure.
    bool CleanUp();

    int terminationWaitMs = 500;

  private:
    friend class CUPDialogForm;
    void Opened(CUPDialogForm* f);

    ui::TWinControl* owner_ = nullptr;
    bool cancelAllowed_ = true;
    std::u16string title_;
    std::shared_ptr<CUPDialogThreadData> data_;
    std::thread worker_;
    std::shared_ptr<void> keepAlive_;  // during DoModal only; the worker holds its own
    std::unique_ptr<CUPDialogForm> form_;
};
