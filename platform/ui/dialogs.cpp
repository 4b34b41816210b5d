/*
 * Fills a DialogRequest for each kind of dialog and passes it to ExecuteDialog, the one gate they
 * all go through. That gate moves to the GUI thread where needed, then tries the scripted queue or
 * handler, the view and the policy for unanswered dialogs, in that order, and records the outcome.
 * Script, records, policy and logs share one state behind one mutex, which is released before a
 * handler, a log or the view is called, so these may raise dialogs themselves. The callers
 * translate the answer into their own return value and overwrite their input only when it was
 * accepted.
 */
#include "dialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>

#include "forms.h"
#include "sysutils.h"

namespace ui {

namespace {
// The mutex m guards the other members. It is not recursive, so no code that holds it may call a
// function here that locks it again.
struct ResponderState {
    std::mutex m;
    std::deque<DialogAnswer> queue;
    std::function<std::optional<DialogAnswer>(const DialogRequest&)> handler;
    std::vector<DialogRecord> records;
    Responder::Unanswered unanswered = Responder::Unanswered::DefaultAnswer;
    std::vector<std::pair<const void*, std::function<void(const std::string&)>>> logs;
};
// A function-local static is built on first use, so a dialog log can be added even from another
// file's static initialiser.
ResponderState& R() {
    static ResponderState r;
    return r;
}

// These names go into log lines and exception texts. The switch has no default, which lets a
// compiler warn when a new kind lacks a name.
const char* kindName(DialogKind k) {
    switch (k) {
        case DialogKind::Message:
            return "message";
        case DialogKind::Input:
            return "input query";
        case DialogKind::OpenFile:
            return "open dialog";
        case DialogKind::SaveFile:
            return "save dialog";
        case DialogKind::Folder:
            return "folder dialog";
        case DialogKind::Color:
            return "colour dialog";
        case DialogKind::Form:
            return "modal form";
        case DialogKind::PrintSetup:
            return "printer setup";
    }
    return "dialog";
}

// One row ties a button's bit to its caption and modal result. Lookups scan the table from the
// top, so its order also decides which button counts as the first.
struct ButtonName {
    uint32_t bit;
    const char* name;
    int result;
};
// In display order.
constexpr ButtonName kButtons[] = {{mbYes, "Yes", mrYes},
                                   {mbNo, "No", mrNo},
                                   {mbOK, "OK", mrOk},
                                   {mbCancel, "Cancel", mrCancel},
                                   {mbAbort, "Abort", mrAbort},
                                   {mbRetry, "Retry", mrRetry},
                                   {mbIgnore, "Ignore", mrIgnore},
                                   {mbAll, "All", mrAll},
                                   {mbNoToAll, "No to All", mrNoToAll},
                                   {mbYesToAll, "Yes to All", mrYesToAll},
                                   {mbHelp, "Help", mrHelp},
                                   {mbClose, "Close", mrClose}};

// Walks the table rather than the bits, so mbCancel | mbYes gives "Yes", "Cancel". Bits without a
// row are skipped.
std::vector<std::string> buttonTexts(TMsgDlgButtons b) {
    std::vector<std::string> out;
    for (const ButtonName& n : kButtons)
        if (b & n.bit) out.push_back(n.name);
    return out;
}

// Used for the log line; a result that belongs to no button is written as its number.
std::string resultName(int result) {
    for (const ButtonName& n : kButtons)
        if (n.result == result) return n.name;
    return std::to_string(result);
}

// The button a user who only presses Enter gives.
TMsgDlgButtons defaultButtonOf(const DialogRequest& req) {
    // The requested default counts only if that button is really shown; 0 falls through to the
    // fixed preferences. For example, mbAbort | mbIgnore has no OK, Yes or Retry, so the table
    // scan picks mbAbort.
    if (req.defaultButton & req.buttons) return req.defaultButton;
    if (req.buttons & mbOK) return mbOK;
    if (req.buttons & mbYes) return mbYes;
    if (req.buttons & mbRetry) return mbRetry;
    for (const ButtonName& n : kButtons)
        if (req.buttons & n.bit) return n.bit;
    // Reached only when no known button is set.
    return mbOK;
}

// Answers without asking anyone. An input query returns the text it came with, so the caller sees
// its own default confirmed.
DialogAnswer defaultAnswer(const DialogRequest& req) {
    switch (req.kind) {
        case DialogKind::Message:
            return DialogAnswer::Result(ButtonResult(defaultButtonOf(req)));
        case DialogKind::Input:
            return DialogAnswer::Value(req.value, mrOk);
        default:
            return DialogAnswer::Result(
                mrCancel);  // nobody to choose a file, folder, colour or form entry
    }
}

void logUnattended(const DialogRequest& req, const DialogAnswer& a) {
    std::string buttons;
    // Texts given by the caller win over those derived from the bits. The conditional yields a
    // temporary vector, which the loop keeps alive until it ends.
    for (const std::string& b :
         req.buttonTexts.empty() ? buttonTexts(req.buttons) : req.buttonTexts)
        buttons += (buttons.empty() ? "" : ", ") + b;
    std::string line = std::string("Dialog without a user, ") + kindName(req.kind) +
                       ": caption \"" + req.caption + "\", text \"" + req.text + "\"";
    if (req.kind == DialogKind::Message || req.kind == DialogKind::Input)
        line += ", buttons " + buttons;
    line += "; answered " + resultName(a.result);
    // The callbacks are copied under the lock and called after it is released; a log that adds or
    // removes a log would otherwise deadlock.
    std::vector<std::function<void(const std::string&)>> logs;
    {
        std::lock_guard lk(R().m);
        for (auto& [owner, log] : R().logs) logs.push_back(log);
    }
    if (logs.empty()) {
        std::fprintf(stderr, "ui: %s\n", line.c_str());
        std::fflush(stderr);
    }
    for (auto& log : logs) log(line);
}
}  // namespace

int ButtonResult(TMsgDlgButtons button) {
    // Compares the whole value, so pass a single bit: a combination such as mbYesNo matches no row
    // and gives mrNone.
    for (const ButtonName& n : kButtons)
        if (button == n.bit) return n.result;
    return mrNone;
}

// The owner serves only as a key for removal and is never dereferenced. One owner may add several
// logs.
void AddDialogLog(const void* owner, std::function<void(const std::string&)> log) {
    std::lock_guard lk(R().m);
    R().logs.emplace_back(owner, std::move(log));
}

// Drops every log of this owner; an unknown owner changes nothing.
void RemoveDialogLog(const void* owner) {
    std::lock_guard lk(R().m);
    auto& l = R().logs;
    l.erase(std::remove_if(l.begin(), l.end(), [owner](const auto& e) { return e.first == owner; }),
            l.end());
}

namespace detail {
// Gives the next queued answer, else whatever the handler says. An empty optional sends
// ExecuteDialog on to the view.
std::optional<DialogAnswer> Scripted(const DialogRequest& req) {
    std::function<std::optional<DialogAnswer>(const DialogRequest&)> h;
    {
        std::lock_guard lk(R().m);
        if (!R().queue.empty()) {
            // The answer is moved out first because pop_front destroys the element.
            DialogAnswer a = std::move(R().queue.front());
            R().queue.pop_front();
            return a;
        }
        // The handler is copied so that it runs without the lock and may itself call Push or raise
        // another dialog.
        h = R().handler;
    }
    if (h) return h(req);
    return std::nullopt;
}
// Takes the form's name while the pointer is still valid, then clears the pointer, since records
// outlive the form. Clearing fill also releases whatever the callback had captured.
void Record(const DialogRequest& req, const DialogAnswer& a) {
    DialogRecord rec;
    rec.request = req;
    if (req.form) rec.formName = req.form->Name();
    rec.request.form = nullptr;
    rec.answer = a;
    rec.answer.fill = nullptr;
    std::lock_guard lk(R().m);
    R().records.push_back(std::move(rec));
}
// Returns only in DefaultAnswer mode; the other modes throw or end the process.
DialogAnswer Unanswered(const DialogRequest& req) {
    Responder::Unanswered mode;
    {
        std::lock_guard lk(R().m);
        mode = R().unanswered;
    }
    if (mode == Responder::Unanswered::DefaultAnswer) {
        DialogAnswer a = defaultAnswer(req);
        logUnattended(req, a);
        return a;
    }
    // Recorded here because control never gets back to the Record call in ExecuteDialog. The
    // default-answer path above returns and is recorded there, so neither path records twice.
    Record(req, DialogAnswer::Result(mrNone));
    std::string msg = std::string("Unanswered ") + kindName(req.kind) + ": caption \"" +
                      req.caption + "\", text \"" + req.text + "\"";
    std::fprintf(stderr, "ui: %s\n", msg.c_str());
    // Flushed by hand because abort need not flush open streams.
    std::fflush(stderr);
    if (mode == Responder::Unanswered::Throw) throw UnansweredDialog(msg);
    std::abort();
}
}  // namespace detail

namespace {
// A test that scripts answers wants to hear of every dialog it did not foresee.
void installed() {
    // Push and SetHandler call this with m already held, so it must not lock. A mode of Throw is
    // kept, but DefaultAnswer turns into Abort even if SetUnanswered had chosen it, so choose it
    // after installing the script.
    if (R().unanswered == Responder::Unanswered::DefaultAnswer)
        R().unanswered = Responder::Unanswered::Abort;
}
}  // namespace

void Responder::Push(DialogAnswer a) {
    std::lock_guard lk(R().m);
    installed();
    R().queue.push_back(std::move(a));
}
// An empty function removes the handler, yet still counts as installing a responder.
void Responder::SetHandler(std::function<std::optional<DialogAnswer>(const DialogRequest&)> h) {
    std::lock_guard lk(R().m);
    installed();
    R().handler = std::move(h);
}
// Returns a copy, so the caller can read it while further dialogs are being recorded.
std::vector<DialogRecord> Responder::Shown() {
    std::lock_guard lk(R().m);
    return R().records;
}
size_t Responder::Pending() {
    std::lock_guard lk(R().m);
    return R().queue.size();
}
// The policy for unanswered dialogs and the logs stay as they are. After a Push and a Reset the
// policy is still Abort, until SetUnanswered changes it.
void Responder::Reset() {
    std::lock_guard lk(R().m);
    R().queue.clear();
    R().handler = nullptr;
    R().records.clear();
}
void Responder::SetUnanswered(Unanswered u) {
    std::lock_guard lk(R().m);
    R().unanswered = u;
}

namespace {
thread_local bool tNobodyThere = false;
}  // namespace

// Saves the previous flag so that scopes can nest: when an inner one ends, the flag stays true for
// the outer one. Create and destroy each on the same thread, in reverse order.
NobodyThere::NobodyThere() : before_(tNobodyThere) {
    tNobodyThere = true;
}
NobodyThere::~NobodyThere() {
    tNobodyThere = before_;
}
bool NobodyThere::Here() {
    return tNobodyThere;
}

bool Unattended() {
    if (Application::GetView()) return false;
    std::lock_guard lk(R().m);
    // The mode alone is not enough: SetUnanswered may have put it back to DefaultAnswer while a
    // handler or queued answers are still in place.
    return R().unanswered == Responder::Unanswered::DefaultAnswer && !R().handler &&
           R().queue.empty();
}

// A dialog from another thread of an unattended host is not posted to its GUI thread: it is
// logged and takes its default answer where it is.
DialogAnswer ExecuteDialog(const DialogRequest& reqIn) {
    if (!Application::IsGuiThread() && !Unattended()) {
        DialogAnswer out;
        // The lambda writes to a local by reference, so this relies on Synchronize returning only
        // after it has run. On the GUI thread the inner call skips this branch.
        Application::Synchronize([&] { out = ExecuteDialog(reqIn); });
        return out;
    }
    // Works on a copy because the button texts are filled in for the handler, the view and the
    // record.
    DialogRequest req = reqIn;
    if (req.kind == DialogKind::Message && req.buttonTexts.empty())
        req.buttonTexts = buttonTexts(req.buttons);
    std::optional<DialogAnswer> a = detail::Scripted(req);
    // NobodyThere blocks only the view; scripted answers have already had their turn above.
    if (!a && !NobodyThere::Here())
        if (View* v = Application::GetView()) a = v->ShowDialog(req);
    if (!a) a = detail::Unanswered(req);
    // Keeps value and files in step, so callers may read either. Files "a" and "b" with no value
    // give value "a"; a value "x" alone gives one file "x". Done before recording, so the record
    // shows the completed answer.
    if (a->value.empty() && !a->files.empty()) a->value = a->files.front();
    if (a->files.empty() && !a->value.empty()) a->files.push_back(a->value);
    detail::Record(req, *a);
    return *a;
}

std::string MsgDlgCaption(TMsgDlgType t) {
    switch (t) {
        case mtWarning:
            return "Warning";
        case mtError:
            return "Error";
        case mtInformation:
            return "Information";
        case mtConfirmation:
            return "Confirm";
        // A custom type has no caption of its own and takes the application title.
        case mtCustom:
            break;
    }
    return Application::Title();
}

int MessageDlgCaption(const std::string& caption, const std::string& msg, TMsgDlgType type,
                      TMsgDlgButtons buttons) {
    DialogRequest r;
    r.kind = DialogKind::Message;
    r.caption = caption;
    r.text = msg;
    r.type = type;
    // An empty button set becomes OK, so that the message can be closed.
    r.buttons = buttons ? buttons : mbOK;
    return ExecuteDialog(r).result;
}
// The last argument, the help context, is accepted but not used.
int MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int) {
    return MessageDlgCaption(MsgDlgCaption(type), msg, type, buttons);
}
void ShowMessage(const std::string& msg) {
    MessageDlgCaption(Application::Title(), msg, mtCustom, mbOK);
}

int MessageBox(const std::string& text, const std::string& caption, uint32_t flags) {
    // The buttons of each kind in the message box's order, for its default-button flags.
    static const std::vector<TMsgDlgButtons> sets[] = {
        {mbOK},        {mbOK, mbCancel},   {mbAbort, mbRetry, mbIgnore}, {mbYes, mbNo, mbCancel},
        {mbYes, mbNo}, {mbRetry, mbCancel}};
    // The low four bits select the button set; a value of 6 or more falls back to OK alone.
    const uint32_t kind = flags & 0xF;
    const std::vector<TMsgDlgButtons>& order = kind < 6 ? sets[kind] : sets[0];
    TMsgDlgButtons b = 0;
    for (TMsgDlgButtons x : order) b |= x;
    // The index counts in the order of the sets above, not in that of kButtons: MB_RETRYCANCEL |
    // MB_DEFBUTTON2 gives index 1, which is mbCancel, although kButtons lists Cancel before Retry.
    const size_t defaultIndex = (flags >> 8) & 0xF;  // MB_DEFBUTTON1 .. MB_DEFBUTTON4
    TMsgDlgType t = mtCustom;
    switch (flags & 0xF0) {
        case MB_ICONERROR:
            t = mtError;
            break;
        case MB_ICONQUESTION:
            t = mtConfirmation;
            break;
        case MB_ICONWARNING:
            t = mtWarning;
            break;
        case MB_ICONINFORMATION:
            t = mtInformation;
            break;
        default:
            break;
    }
    DialogRequest r;
    r.kind = DialogKind::Message;
    r.caption = caption;
    r.text = text;
    r.type = t;
    r.buttons = b;
    // An index past the end, such as 2 with only OK and Cancel, selects the first button.
    r.defaultButton = order[defaultIndex < order.size() ? defaultIndex : 0];
    return ExecuteDialog(r).result;  // modal results equal the ID values
}

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
    DialogRequest r;
    r.kind = DialogKind::Input;
    r.caption = caption;
    r.text = prompt;
    r.value = value;
    r.buttons = mbOKCancel;
    DialogAnswer a = ExecuteDialog(r);
    // When refused, value keeps what the caller put in.
    if (a.result != mrOk) return false;
    value = a.value;
    return true;
}
std::string InputBox(const std::string& caption, const std::string& prompt,
                     const std::string& def) {
    std::string v = def;
    // The result is def both when the user refuses and when the default is confirmed; use
    // InputQuery to tell these apart.
    return InputQuery(caption, prompt, v) ? v : def;
}
bool SelectDirectory(const std::string& caption, const std::string& root, std::string& directory,
                     bool allowCreate) {
    DialogRequest r;
    r.allowCreate = allowCreate;
    r.kind = DialogKind::Folder;
    r.caption = caption;
    r.initialDir = root;
    r.value = directory;
    DialogAnswer a = ExecuteDialog(r);
    // An accepted answer without a folder counts as refused, and directory stays unchanged.
    if (a.result != mrOk || a.value.empty()) return false;
    directory = a.value;
    return true;
}

UI_DEFINE_CLASS(TOpenDialog, TComponent,
                {prop::Str("FileName", &TOpenDialog::GetFileName, &TOpenDialog::SetFileName)})
TOpenDialog::TOpenDialog(TComponent* owner) : TComponent(owner) {}
// The fields are both input and output: they describe the dialog before the call and are
// overwritten only on success.
bool TOpenDialog::Execute() {
    DialogRequest r;
    // Picking folders: the folder dialog, which may also make new folders.
    r.kind = (Options & ofPickFolders) ? DialogKind::Folder : kind_;
    r.allowCreate = (Options & ofPickFolders) != 0;
    r.caption = Title.empty() ? (kind_ == DialogKind::SaveFile ? "Save As" : "Open") : Title;
    r.value = FileName;
    r.filter = Filter;
    r.initialDir = InitialDir;
    r.defaultExt = DefaultExt;
    r.filterIndex = FilterIndex;
    r.multiSelect = (Options & ofAllowMultiSelect) != 0;
    DialogAnswer a = ExecuteDialog(r);
    // A scripted mrOk without a file name also returns false, because there is nothing to open or
    // save.
    if (a.result != mrOk || a.value.empty()) return false;
    FileName = a.value;
    // 0 means the chosen filter is unknown, so the previous index stays.
    if (a.filterIndex > 0) FilterIndex = a.filterIndex;
    // The list is replaced, not extended. ExecuteDialog has already put a single choice into
    // files, so Files() is filled without multi-select too.
    files_.Clear();
    for (const auto& f : a.files) files_.Add(f);
    return true;
}
UI_DEFINE_CLASS(TSaveDialog, TOpenDialog, {})
TSaveDialog::TSaveDialog(TComponent* owner) : TOpenDialog(owner) {
    // Execute is inherited; this value alone selects the save dialog and its "Save As" caption.
    kind_ = DialogKind::SaveFile;
}

UI_DEFINE_CLASS(TInputTaskDialog, TComponent, {})
int TInputTaskDialog::Execute() {
    DialogRequest r;
    r.kind = DialogKind::Input;
    r.caption = Title;
    r.text = Instruction;
    r.value = InputText;
    r.buttons = mbOKCancel;
    DialogAnswer a = ExecuteDialog(r);
    // In a host without a user the default answer is OK, so Execute then gives 1 with InputText
    // unchanged.
    if (a.result != mrOk) return 0;
    InputText = a.value;
    return 1;
}

UI_DEFINE_CLASS(TColorDialog, TComponent, {})
bool TColorDialog::Execute() {
    DialogRequest r;
    r.kind = DialogKind::Color;
    r.caption = "Color";
    r.color = Color;
    DialogAnswer a = ExecuteDialog(r);
    if (a.result != mrOk) return false;
    // An answer that sets no colour carries clBlack, so a scripted plain mrOk selects black.
    Color = a.color;
    return true;
}

}  // namespace ui
