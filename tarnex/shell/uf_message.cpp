#include "uf_message.h"

#include <algorithm>
#include <sstream>

#include "colours.h"
#include "graphics.h"

Tf_message* f_message = nullptr;

namespace {

template <class T>
T* make(ui::TWinControl* parent, const char* name, const char* caption = nullptr) {
    T* c = new T(parent);
    c->SetName(name);
    c->SetParent(parent);
    if (caption) c->SetCaption(caption);
    return c;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::string cur;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(cur);
            cur.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            cur += c;
        }
    }
    lines.push_back(cur);
    return lines;
}

}  // namespace

Tf_message::Tf_message(ui::TComponent* owner) : Tf_message(owner, nullptr) {}

Tf_message::Tf_message(ui::TComponent* owner, Tf_message* besideof)
    : ui::TForm(owner), besideof_(besideof) {
    SetName(besideof ? "" : "f_message");
    SetCaption("Message");
    SetBorderStyle(ui::bsDialog);
    SetFormStyle(ui::fsStayOnTop);
    // A window beside another is placed by hand, next to it.
    SetPosition(besideof ? ui::poDesigned : ui::poScreenCenter);
    SetColor(cback);
    Font().SetColor(cfont);
    SetBounds(0, 0, 500, 200);
    l_message = make<ui::TLabel>(this, "l_message");
    l_message->Font().SetHeight(-19);
    l_message->Font().SetStyle(ui::fsBold);
    l_message->Font().SetColor(cfont);
    l_message->SetWordWrap(true);
    p_buttons = make<ui::TPanel>(this, "p_buttons");
    p_buttons->SetBevelOuter(ui::bvNone);
    p_buttons->SetColor(cback);
    b_ok = make<ui::TButton>(p_buttons, "b_ok", "OK");
    b_yes = make<ui::TButton>(p_buttons, "b_yes", "Yes");
    b_no = make<ui::TButton>(p_buttons, "b_no", "No");
    b_cancel = make<ui::TButton>(p_buttons, "b_cancel", "Cancel");
    const std::pair<ui::TButton*, int32_t> answers[] = {
        {b_ok, ui::mrOk}, {b_yes, ui::mrYes}, {b_no, ui::mrNo}, {b_cancel, ui::mrCancel}};
    for (auto [b, r] : answers) {
        b->Font().SetHeight(-27);
        b->Font().SetStyle(ui::fsBold);
        b->Font().SetColor(rgb(34, 34, 34));
        b->SetColor(butcol);
        b->SetHeight(50);
        b->OnClick = [this, r = r](ui::TObject*) { answered(r); };
    }
    // The focus button takes the focus as soon as the window is up, so Enter answers also a
    // modal message.
    OnActivate = [this](ui::TObject*) {
        if (focusbutton && focusbutton->Visible() && Visible()) focusbutton->SetFocus();
    };
    SetVisible(false);
}

void Tf_message::layout(ui::TMsgDlgButtons buttons, bool left) {
    // Measure the label's text at its font: the widest line and the line count. A text too
    // long for the screen's height is shown in a smaller font, so the buttons stay on the screen.
    const int room = ui::Screen().WorkAreaHeight() > 0 ? ui::Screen().WorkAreaHeight() : 800;
    ui::TCanvas cv;
    const std::string text = message;
    int w = 0, lh = 1, rows = 0;
    for (int fh = 19; fh >= 10; --fh) {
        l_message->Font().SetHeight(-fh);
        cv.Font().Assign(l_message->Font());
        message = text;
        const auto lines = linesOf(message);
        w = 0;
        lh = std::max(1, cv.TextHeight("Ag"));
        for (const auto& l : lines) w = std::max(w, cv.TextWidth(l.empty() ? " " : l));
        rows = static_cast<int>(lines.size());
        if (w > wfix) {
            // Long texts (paths) are broken after a path separator or a blank, so a path
            // keeps its characters as they are.
            std::string broken;
            rows = 0;
            for (const auto& l : linesOf(message)) {
                std::string cur, seg;
                auto flush = [&] {
                    if (!broken.empty()) broken += '\r';
                    broken += cur;
                    ++rows;
                    cur.clear();
                };
                for (size_t i = 0; i <= l.size(); ++i) {
                    if (i < l.size()) seg += l[i];
                    const bool end = i == l.size() || l[i] == '/' || l[i] == '\\' || l[i] == ' ';
                    if (!end) continue;
                    if (!cur.empty() && cv.TextWidth(cur + seg) > 780) flush();
                    cur += seg;
                    seg.clear();
                }
                flush();
            }
            message = broken;
            w = 780;
        }
        // label, its margins and the button panel (as placed below)
        if (20 + rows * lh + 4 + 20 + 80 <= room) break;
    }
    std::string shown = message;
    for (char& c : shown)
        if (c == '\r') c = '\n';
    message = text;  // the text as given; only the label carries the line breaks
    l_message->SetAutoSize(false);
    l_message->SetAlignment(left ? ui::taLeftJustify : ui::taCenter);
    l_message->SetCaption(shown);
    const int lheight = rows * lh + 4;

    const std::pair<ui::TButton*, ui::TMsgDlgButtons> set[] = {
        {b_ok, ui::mbOK}, {b_yes, ui::mbYes}, {b_no, ui::mbNo}, {b_cancel, ui::mbCancel}};
    int n = 0;
    for (auto [b, m] : set) {
        b->SetVisible((buttons & m) != 0);
        n += b->Visible() ? 1 : 0;
    }
    focusbutton = b_ok->Visible()       ? b_ok
                  : b_cancel->Visible() ? b_cancel
                  : b_yes->Visible()    ? b_yes
                  : b_no->Visible()     ? b_no
                                        : nullptr;
    // Enter presses the focus button also while the window has no focus widget yet.
    for (auto [b, m] : set) b->SetDefault(b == focusbutton);
    const int width = std::max({n * (n >= 3 ? 150 : 250), w + 20, wmin});
    const int top = 20;
    l_message->SetBounds((width - w) / 2, top, w, lheight);
    const int ptop = top + lheight + 20;
    p_buttons->SetBounds(0, ptop, width, n > 0 ? 70 : 0);
    p_buttons->SetVisible(n > 0);
    if (n > 0) {
        const int bw = (p_buttons->ClientWidth() - n * 2 * buttonmargin) / n;
        int x = buttonmargin;
        for (auto [b, m] : set) {
            if (!b->Visible() || b == b_cancel) continue;
            b->SetBounds(x, 10, bw, 50);
            x += bw + 2 * buttonmargin;
        }
        if (b_cancel->Visible())
            b_cancel->SetBounds(p_buttons->ClientWidth() - buttonmargin - bw, 10, bw, 50);
    }
    SetClientWidth(width);
    SetClientHeight(ptop + (n > 0 ? 80 : 10));
    CenterOnScreen();
}

void Tf_message::answered(int32_t r) {
    buttonerg = r;
    if (Modal()) {
        SetModalResult(r);
    } else {
        Hide();
        show_waiting();
    }
}

bool Tf_message::waits() const {
    // A notice with OK alone gives way to the next message; a question waits for its answer.
    return Modal() || modal || (Visible() && (shownbuttons & ~ui::TMsgDlgButtons(ui::mbOK)) != 0);
}

Tf_message* Tf_message::beside() {
    if (!aside_) aside_ = new Tf_message(nullptr, this);
    return aside_;
}

void Tf_message::show_waiting() {
    if (waits() || waiting.empty()) return;
    const request r = waiting.front();
    waiting.pop_front();
    show_here(false, r.left, r.text, r.type, r.buttons);
}

void Tf_message::hide_message() {
    if (aside_ && aside_->Visible() && !aside_->waits()) {
        aside_->Hide();
        return;
    }
    if (modal || !Visible()) return;
    Hide();
    show_waiting();
}

int32_t Tf_message::show_its(bool amodal, bool left, const std::string&, const std::string& text,
                             ui::TMsgDlgType type, ui::TMsgDlgButtons buttons) {
    // A modal window needs a button: it has no other way to be closed.
    if (amodal && buttons == 0) buttons = ui::mbOK;
    if (!waits()) return show_here(amodal, left, text, type, buttons);
    // The message up waits for its answer: a modal message is answered beside it, a note
    // beside it stays until hidden or replaced, anything else comes after it.
    if (amodal || buttons == 0) return beside()->show_its(amodal, left, "", text, type, buttons);
    const auto same = [&](const request& r) { return r.text == text && r.buttons == buttons; };
    // Asked again while on screen or waiting: it is there once.
    if (same({left, message, type, shownbuttons}) && !Modal() && !modal) return 0;
    if (std::none_of(waiting.begin(), waiting.end(), same))
        waiting.push_back({left, text, type, buttons});
    return 0;
}

int32_t Tf_message::show_here(bool amodal, bool left, const std::string& text, ui::TMsgDlgType type,
                              ui::TMsgDlgButtons buttons) {
    int32_t result = 0;
    // A newer message replaces a note beside this window.
    if (aside_ && aside_->Visible() && !aside_->waits()) aside_->Hide();
    try {
        SetCaption("Message");
        buttons &= ui::mbOK | ui::mbYes | ui::mbNo | ui::mbCancel;
        if (amodal && buttons == 0) buttons = ui::mbOK;
        message = text;
        shownbuttons = buttons;
        // Laid out before it is shown: a window manager may lose a window that is mapped,
        // unmapped and mapped again at once, so a modal message is shown once and stays shown.
        layout(buttons, left);
        if (besideof_) {
            // Below the window it stands beside, else above it, else centred over it.
            const ui::TRect wa = ui::Screen().WorkAreaRect();
            const int below = besideof_->Top() + besideof_->Height() + 10;
            const int above = besideof_->Top() - 10 - Height();
            if (below + Height() <= wa.Bottom)
                SetTop(below);
            else if (above >= wa.Top)
                SetTop(above);
        }
        modal = amodal;
        if (amodal) {
            // The answer to a non-modal question stays readable after a modal message.
            const int32_t kept = buttonerg;
            buttonerg = -1;
            // A message still up without a modal loop gives way to this one.
            if (Visible()) Hide();
            if (Visible()) {
                result = 0;
            } else if (ui::Application::GetView()) {
                const int r = ShowModal();
                result = buttonerg > 0 ? buttonerg : r;
            } else {
                // Headless the modal show goes through the dialog service, so the answer and
                // the record carry caption, text and buttons.
                result = ui::MessageDlgCaption("Message", message, type, buttons);
            }
            buttonerg = kept;
            modal = false;
        } else {
            // A question waits for a new answer; a notice leaves the last answer readable.
            if ((buttons & ~ui::TMsgDlgButtons(ui::mbOK)) != 0) buttonerg = -1;
            Show();
            BringToFront();
            // Painted now: a note is often followed by work that keeps the loop from it.
            Update();
            result = 0;
        }
    } catch (...) {
        SetClientWidth(wfix);
        modal = false;
        result = 0;
    }
    if (focusbutton && Visible()) focusbutton->SetFocus();
    Repaint();
    // What came while a modal message was up follows it.
    if (amodal) show_waiting();
    return result;
}

Tf_message::~Tf_message() {
    delete aside_;
    if (f_message == this) f_message = nullptr;
}
