#pragma once
// The dialog service: message boxes, input queries, file, folder and colour dialogs, and
// modal forms. Every dialog is recorded; its answer comes from the scripted responder when
// one is set, else from the view (a real Qt dialog). With neither (a host without windows)
// the dialog goes to the dialog logs and takes its default answer: a message its default
// button, an input query OK with its default text, file, folder and colour dialogs and modal
// forms Cancel. Once a test has installed a responder, an unanswered dialog fails loudly
// (abort, or an exception when chosen) instead.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "classes.h"

namespace ui {

class TForm;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
using TMsgDlgButtons = uint32_t;
enum : uint32_t {
    mbYes = 1 << 0,
    mbNo = 1 << 1,
    mbOK = 1 << 2,
    mbCancel = 1 << 3,
    mbAbort = 1 << 4,
    mbRetry = 1 << 5,
    mbIgnore = 1 << 6,
    mbAll = 1 << 7,
    mbNoToAll = 1 << 8,
    mbYesToAll = 1 << 9,
    mbHelp = 1 << 10,
    mbClose = 1 << 11
};
constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo, mbYesNoCancel = mbYes | mbNo | mbCancel,
                         mbOKCancel = mbOK | mbCancel,
                         mbAbortRetryIgnore = mbAbort | mbRetry | mbIgnore;

// Message-box flags and results of Application::MessageBox (Windows values).
enum : uint32_t {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_ICONERROR = 0x10,
    MB_ICONHAND = 0x10,
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_ICONASTERISK = 0x40,
    MB_DEFBUTTON2 = 0x100,
    MB_TOPMOST = 0x40000
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

enum class DialogKind { Message, Input, OpenFile, SaveFile, Folder, Color, Form, PrintSetup };

// What a dialog shows.
struct UI_API DialogRequest {
    DialogKind kind = DialogKind::Message;
    std::string caption;
    std::string text;             // message, input prompt, or the form's name
    TMsgDlgType type = mtCustom;  // icon of a message
    TMsgDlgButtons buttons = mbOK;
    TMsgDlgButtons defaultButton =
        0;  // one of buttons; 0: mbOK, else mbYes, else mbRetry, else the first
    std::vector<std::string> buttonTexts;  // "Yes", "No", ... in display order
    std::string value;                     // input default, initial file name or folder
    std::string filter;                    // file dialogs: "Text files (*.txt)|*.txt|All|*.*"
    std::string initialDir;
    std::string defaultExt;
    int filterIndex = 1;  // file dialogs: the filter chosen first (1-based)
    int orientation = 0;  // print setup: 0 portrait, 1 landscape
    bool multiSelect = false;
    bool allowCreate = false;  // folder dialogs: the user may make new folders
    TColor color = clBlack;
    TForm* form = nullptr;  // a form shown modally
};

// How it was answered.
struct UI_API DialogAnswer {
    int result = mrOk;               // modal result (mrOk, mrYes, ...); mrCancel declines
    std::string value;               // input text, file or folder name
    std::vector<std::string> files;  // several files (multi-select); value is the first
    TColor color = clBlack;
    int filterIndex = 0;               // file dialogs: the filter chosen (1-based; 0 unknown)
    int orientation = -1;              // print setup: 0 portrait, 1 landscape (-1 unchanged)
    std::function<void(TForm&)> fill;  // a modal form: set its fields before it closes

    static DialogAnswer Result(int r) {
        DialogAnswer a;
        a.result = r;
        return a;
    }
    static DialogAnswer Value(std::string v, int r = mrOk) {
        DialogAnswer a;
        a.result = r;
        a.value = std::move(v);
        return a;
    }
    static DialogAnswer Form(int r, std::function<void(TForm&)> f = {}) {
        DialogAnswer a;
        a.result = r;
        a.fill = std::move(f);
        return a;
    }
};

struct UI_API DialogRecord {
    DialogRequest request;  // request.form is cleared once the form is gone
    std::string formName;
    DialogAnswer answer;
};

class UnansweredDialog : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The scripted responder: tests queue answers (first in, first used) or install a handler.
class UI_API Responder {
  public:
    static void Push(DialogAnswer a);
    static void PushResult(int modalResult) { Push(DialogAnswer::Result(modalResult)); }
    // Consulted when the queue is empty; return nullopt to leave a dialog unanswered.
    static void SetHandler(std::function<std::optional<DialogAnswer>(const DialogRequest&)> h);
    static std::vector<DialogRecord> Shown();
    static size_t Pending();
    // Clears answers, handler and records.
    static void Reset();
    // Unanswered dialogs: logged and given their default answer (until a responder is
    // installed: the first Push, SetHandler or SetUnanswered), abort the process (what
    // installing a responder selects) or throw UnansweredDialog.
    enum class Unanswered { DefaultAnswer, Abort, Throw };
    static void SetUnanswered(Unanswered u);
};

// Nobody can answer a dialog on the GUI thread: no view shows dialogs and no responder is
// installed. Such a host (a plain C program) may run no loop on its GUI thread at all.
UI_API bool Unattended();

// While one lives on a thread, the view shows no dialog or modal form raised there: each is
// logged and takes its default answer, as without a view (for a library whose windows the user
// has closed, so that nobody is there to answer).
class UI_API NobodyThere {
  public:
    NobodyThere();
    ~NobodyThere();
    NobodyThere(const NobodyThere&) = delete;
    NobodyThere& operator=(const NobodyThere&) = delete;
    // True on a thread where one lives.
    static bool Here();

  private:
    bool before_;
};

// Where a dialog answered by its default goes: one line with kind, caption, text, buttons
// and the answer given. Each library with a trace log adds its own (owner: any address of
// its own, to remove it again); with none the line goes to standard error.
UI_API void AddDialogLog(const void* owner, std::function<void(const std::string& line)> log);
UI_API void RemoveDialogLog(const void* owner);

// The modal result of a message button (mbOK -> mrOk, ...).
UI_API int ButtonResult(TMsgDlgButtons button);

// Runs a dialog through the service (on the GUI thread; other threads are synchronised).
UI_API DialogAnswer ExecuteDialog(const DialogRequest& req);

UI_API int MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons,
                      int helpCtx = 0);
UI_API int MessageDlgCaption(const std::string& caption, const std::string& msg, TMsgDlgType type,
                             TMsgDlgButtons buttons);
UI_API void ShowMessage(const std::string& msg);
UI_API bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value);
UI_API std::string InputBox(const std::string& caption, const std::string& prompt,
                            const std::string& def);
UI_API bool SelectDirectory(const std::string& caption, const std::string& root,
                            std::string& directory, bool allowCreate = false);
// Windows-style message box (flags MB_...), returns IDOK, IDYES, ...
UI_API int MessageBox(const std::string& text, const std::string& caption, uint32_t flags);
// The caption a message dialog of that type has ("Warning", "Error", "Information", "Confirm").
UI_API std::string MsgDlgCaption(TMsgDlgType t);

enum : uint32_t {
    ofOverwritePrompt = 1,
    ofHideReadOnly = 2,
    ofAllowMultiSelect = 4,
    ofPathMustExist = 8,
    ofFileMustExist = 16,
    ofNoChangeDir = 32,
    ofPickFolders = 64
};

class UI_API TOpenDialog : public TComponent {
    UI_CLASS(TOpenDialog)
  public:
    explicit TOpenDialog(TComponent* owner);
    virtual bool Execute();
    std::string FileName, Filter, InitialDir, DefaultExt, Title;
    int FilterIndex = 1;
    uint32_t Options = ofHideReadOnly;
    TStringList& Files() { return files_; }
    const std::string& GetFileName() const { return FileName; }
    void SetFileName(const std::string& f) { FileName = f; }

  protected:
    DialogKind kind_ = DialogKind::OpenFile;

  private:
    TStringList files_;
};

class UI_API TSaveDialog : public TOpenDialog {
    UI_CLASS(TSaveDialog)
  public:
    explicit TSaveDialog(TComponent* owner);
};

// A task dialog with an instruction and a one-line input. Execute gives 1 when confirmed (the
// input then holds the typed text) and 0 when refused or closed.
class UI_API TInputTaskDialog : public TComponent {
    UI_CLASS(TInputTaskDialog)
  public:
    using TComponent::TComponent;
    int Execute();
    std::string Title, Instruction, InputText;
};

class UI_API TColorDialog : public TComponent {
    UI_CLASS(TColorDialog)
  public:
    using TComponent::TComponent;
    bool Execute();
    TColor Color = clBlack;
};

}  // namespace ui
