/*
 * Takes forms from construction to release, runs them modally and holds the one screen object that
 * lists them. A form enters that list when built and leaves it when destroyed; activation,
 * deferred freeing and the search for the active form rely on it. Show, Hide, Close and the modal
 * run change visibility through TForm::SetVisible, which raises the events and tells the view, if
 * there is one. ShowModal gets its result from a prepared answer or from the message loop, and
 * puts both through the same closing events.
 */
#include "forms.h"

#include <algorithm>

#include "menus.h"

namespace ui {

namespace detail {
// Dialog service internals (dialogs.cpp).
std::optional<DialogAnswer> Scripted(const DialogRequest& req);
void Record(const DialogRequest& req, const DialogAnswer& a);
DialogAnswer Unanswered(const DialogRequest& req);
}  // namespace detail

class EInvalidOperation : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

UI_DEFINE_CLASS(TScrollingWinControl, TWinControl,
                {prop::Bool("AutoScroll", &TScrollingWinControl::AutoScroll,
                            &TScrollingWinControl::SetAutoScroll)})
void TScrollingWinControl::SetAutoScroll(bool v) {
    autoScroll_ = v;
    Changed("AutoScroll");
}

UI_DEFINE_CLASS(TScrollBox, TScrollingWinControl, {})
TScrollBox::TScrollBox(TComponent* owner) : TScrollingWinControl(owner) {
    SetBounds(0, 0, 185, 41);
    SetAutoScroll(true);
}

UI_DEFINE_CLASS(
    TForm, TScrollingWinControl,
    {prop::Enum("BorderStyle", "TFormBorderStyle",
                {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"},
                &TForm::BorderStyle, &TForm::SetBorderStyle, bsSizeable),
     prop::Enum("WindowState", "TWindowState", {"wsNormal", "wsMinimized", "wsMaximized"},
                &TForm::WindowState, &TForm::SetWindowState, wsNormal),
     prop::Enum("Position", "TPosition",
                {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                 "poScreenCenter", "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"},
                &TForm::Position, &TForm::SetPosition, poDesigned),
     prop::Enum("FormStyle", "TFormStyle", {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"},
                &TForm::FormStyle, &TForm::SetFormStyle, fsNormal),
     prop::Bool("KeyPreview", &TForm::KeyPreview, &TForm::SetKeyPreview, false),
     prop::Link("Menu", "TMainMenu", &TForm::Menu, &TForm::SetMenu),
     prop::Int("AlphaBlendValue", &TForm::AlphaBlendValue, &TForm::SetAlphaBlendValue, 255)})

TForm::TForm(TComponent* owner) : TScrollingWinControl(owner) {
    TControl::SetVisible(false);
    SetBounds(0, 0, 320, 240);
    Screen().forms_.push_back(this);
}

TForm::~TForm() {
    auto& f = Screen().forms_;
    f.erase(std::remove(f.begin(), f.end(), this), f.end());
    if (Application::MainForm() == this) Application::SetMainForm(nullptr);
}

void TForm::AfterConstruction() {
    if (created_) return;
    // Set before the event, so a call made from inside OnCreate returns at once and the event is
    // raised once per form.
    created_ = true;
    if (OnCreate) OnCreate(this);
}
void TForm::BeforeDestruction() {
    if (OnDestroy) OnDestroy(this);
}

void TForm::SetVisible(bool v) {
    // The flag makes nested calls do nothing: a Hide() inside OnShow is ignored, not postponed.
    if (v == Visible() || inVisibleChange_) return;
    inVisibleChange_ = true;
    if (v) {
        // All four centre positions lead to the centre of the work area. The move comes before
        // OnShow, which runs while Visible() is still false, so a handler sees the final place and
        // can still change it.
        if (position_ == poScreenCenter || position_ == poDesktopCenter ||
            position_ == poMainFormCenter || position_ == poOwnerFormCenter)
            CenterOnScreen();
        DoShow();
        TControl::SetVisible(true);
        if (View* view = Application::GetView()) view->FormVisibilityChanged(this);
        ViewActivated(true);
    } else {
        DoHide();
        TControl::SetVisible(false);
        if (View* view = Application::GetView()) view->FormVisibilityChanged(this);
        ViewActivated(false);
    }
    inVisibleChange_ = false;
}
void TForm::Show() {
    SetVisible(true);
}
void TForm::Hide() {
    SetVisible(false);
}
void TForm::DoShow() {
    if (OnShow) OnShow(this);
}
void TForm::DoHide() {
    if (OnHide) OnHide(this);
}

void TForm::ViewActivated(bool active) {
    if (active == active_) return;
    // The others are switched off first, so their OnDeactivate comes before this form's
    // OnActivate. The nested calls pass false and do not enter this loop again.
    if (active)
        for (TForm* f : Screen().Forms())
            if (f != this && f->active_) f->ViewActivated(false);
    active_ = active;
    if (active && OnActivate) OnActivate(this);
    if (!active && OnDeactivate) OnDeactivate(this);
}

void TForm::ViewMovedOrResized(int left, int top, int width, int height) {
    // Where the window manager put the window, not a place the program chose.
    const bool centred = centred_;
    // The flag stops SetBounds from shifting a resized window back to its centre. The saved value
    // is put back afterwards because a move would otherwise clear centred_.
    placedByView_ = true;
    SetBounds(left, top, width, height);
    placedByView_ = false;
    centred_ = centred;
}

void TForm::SetBounds(int left, int top, int width, int height) {
    // A new position ends the centring; the same position with another size keeps it. At left 800
    // and width 320, a change to width 400 adds (320 - 400) / 2 = -40, giving left 760, and the
    // centre stays at 960.
    if (left != Left() || top != Top()) {
        centred_ = false;
    } else if (centred_ && !placedByView_) {
        // A centred form the program gives another size keeps its centre, in the same step:
        // a window moved after it was resized leaves its old frame on a busy screen.
        left += (Width() - width) / 2;
        top += (Height() - height) / 2;
    }
    TScrollingWinControl::SetBounds(left, top, width, height);
}

bool TForm::CloseQuery() {
    bool can = true;
    if (OnCloseQuery) OnCloseQuery(this, can);
    return can;
}

void TForm::Close() {
    if (modal_) {
        // Only the result is set here. The loop in ShowModal sees it and raises OnCloseQuery and
        // OnClose itself, so raising them here would ask twice.
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = formStyle_ == fsMDIChild ? caMinimize : caHide;
    if (OnClose) OnClose(this, action);
    if (action == caNone) return;
    // For the main form any action but caNone, caFree included, means hide and end the
    // application.
    if (Application::MainForm() == this) {
        Hide();
        Application::Terminate();
    } else if (action == caHide)
        Hide();
    else if (action == caMinimize)
        SetWindowState(wsMinimized);
    else
        Release();
}

void TForm::Release() {
    TForm* self = this;
    Application::Queue([self] {
        // Only if it still exists (a form freed meanwhile has left the screen's list).
        auto& f = Screen().Forms();
        if (std::find(f.begin(), f.end(), self) != f.end()) Free(self);
    });
}

void TForm::SetModalResult(int r) {
    modalResult_ = r;
}

int TForm::ShowModal() {
    if (Visible() || modal_) throw EInvalidOperation("Cannot make a visible window modal");
    DialogRequest req;
    req.kind = DialogKind::Form;
    req.caption = Caption();
    req.text = Name();
    req.form = this;
    modal_ = true;
    // A result left from an earlier run would end the wait at once.
    modalResult_ = mrNone;
    struct Reset {
        TForm* f;
        ~Reset() { f->modal_ = false; }
    } reset{this};

    auto closeModal = [this]() -> bool {
        // The VCL's CloseModal: a refused CloseQuery keeps the form open.
        TCloseAction action = caNone;
        if (CloseQuery()) {
            action = caHide;
            if (OnClose) OnClose(this, action);
        }
        if (action == caNone) {
            // Cleared on refusal, so that the loops below look for a new result instead of taking
            // the refused one again.
            modalResult_ = mrNone;
            return false;
        }
        Hide();
        // Any action but caNone has hidden the form by now, caMinimize included. Freeing is
        // queued, so modalResult_ can still be read on the way out.
        if (action == caFree) Release();
        return true;
    };

    // A scripted answer comes first, even with a view present. Without one, the form is answered
    // automatically if there is no view or NobodyThere::Here() is true; otherwise the answer stays
    // empty and the live loop at the end runs.
    std::optional<DialogAnswer> a = detail::Scripted(req);
    View* view = Application::GetView();
    bool unattended = false;
    if (!a && (!view || NobodyThere::Here())) {
        a = detail::Unanswered(req);
        unattended = true;
    }
    Show();
    if (a) {
        for (;;) {
            detail::Record(req, *a);
            if (a->fill) a->fill(*this);
            // A result set by OnShow or by fill wins over the answer's own. An answer of mrNone
            // counts as mrCancel, so there is a result to close with.
            if (modalResult_ == mrNone) modalResult_ = a->result == mrNone ? mrCancel : a->result;
            if (closeModal()) break;
            if (unattended) {
                // Nobody will answer again: a form that refuses to close leaves the screen anyway.
                modalResult_ = mrCancel;
                Hide();
                break;
            }
            // After a refusal the next scripted answer is tried; once there is none, the
            // unattended answer ends the loop whether the form agrees or not.
            a = detail::Scripted(req);
            if (!a) {
                a = detail::Unanswered(req);
                unattended = true;
            }
        }
        return modalResult_;
    }
    for (;;) {
        // Each wait is limited to 50 ms, and the loop also ends on termination or when the form is
        // hidden by other code. Neither needs to bring a result, which then becomes mrCancel.
        while (modalResult_ == mrNone && !Application::Terminated() && Visible())
            Application::HandleMessage(50);
        if (modalResult_ == mrNone) modalResult_ = mrCancel;
        // closeModal stands first, so the closing events are raised even on termination. If they
        // refuse then, the loop still ends and the Hide below takes the form down.
        if (closeModal() || Application::Terminated()) break;
    }
    detail::Record(req, DialogAnswer::Result(modalResult_));
    if (Visible()) Hide();
    return modalResult_;
}

void TForm::SetBorderStyle(TFormBorderStyle b) {
    borderStyle_ = b;
    Changed("BorderStyle");
}
void TForm::SetCloseEnabled(bool v) {
    if (v == closeEnabled_) return;
    closeEnabled_ = v;
    Changed("CloseEnabled");
}
void TForm::SetWindowState(TWindowState s) {
    if (s == windowState_) return;
    windowState_ = s;
    Changed("WindowState");
}
void TForm::SetPosition(TPosition p) {
    // Read when the form is next shown; a visible form does not move.
    position_ = p;
}
void TForm::SetFormStyle(TFormStyle s) {
    formStyle_ = s;
    Changed("FormStyle");
}
void TForm::SetMenu(TMainMenu* m) {
    menu_ = m;
    Changed("Menu");
}
void TForm::SetActiveControl(TWinControl* c) {
    activeControl_ = c;
}
void TForm::SetAlphaBlendValue(int a) {
    alpha_ = std::clamp(a, 0, 255);
    Changed("Alpha");
}
bool TForm::SaveToPng(const std::string& fileName) {
    View* v = Application::GetView();
    return v && Visible() && v->SaveFormPng(this, fileName);
}
bool TForm::Grab(TBitmap& out) {
    View* v = Application::GetView();
    return v && Visible() && v->GrabControl(this, out);
}
void TForm::CenterOnScreen() {
    TRect wa = Screen().WorkAreaRect();
    SetBounds(wa.Left + (wa.Width() - Width()) / 2, wa.Top + (wa.Height() - Height()) / 2, Width(),
              Height());
    // Set last, because SetBounds clears the flag whenever the position changes.
    centred_ = true;
}
void TForm::EndModalIfDone() {}

UI_DEFINE_CLASS(TFrame, TScrollingWinControl, {})
TFrame::TFrame(TComponent* owner) : TScrollingWinControl(owner) {
    SetBounds(0, 0, 320, 240);
}

// ---- screen ---------------------------------------------------------------------------------
TScreen& Screen() {
    // Never destroyed: a form freed during the static destruction of any library still finds
    // the list it is in.
    static TScreen* s = new TScreen;
    return *s;
}
void TScreen::SetMetrics(int width, int height, const TRect& workArea, int ppi) {
    width_ = width;
    height_ = height;
    workArea_ = workArea;
    ppi_ = ppi;
}
void TScreen::SetCursor(int c) {
    cursor_ = c;
    // The null component stands for the screen, which is not a component itself.
    if (View* v = Application::GetView()) v->Changed(nullptr, "Cursor");
}
TForm* TScreen::ActiveForm() const {
    for (TForm* f : forms_)
        if (f->Active()) return f;
    return nullptr;
}

}  // namespace ui
