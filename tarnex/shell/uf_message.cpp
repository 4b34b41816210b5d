#include "uf_message.h"

#include <algorithm>
#include <initializer_list>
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

// Every member of a button set the window offers.
constexpr ui::TMsgDlgButtons kAllButtons =
    ui::mbOK | ui::mbYes | ui::mbNo | ui::mbCancel | ui::mbAbort | ui::mbRetry | ui::mbIgnore |
    ui::mbAll | ui::mbNoToAll | ui::mbYesToAll | ui::mbHelp | ui::mbClose;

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
    struct Kind {
        ui::TButton** member;
        const char* name;
        const char* caption;
        ui::TMsgDlgButtons bit;
    };
    const Kind kinds[] = {{&b_ok, "b_ok", "OK", ui::mbOK},
                          {&b_yes, "b_yes", "Yes", ui::mbYes},
                          {&b_no, "b_no", "No", ui::mbNo},
                          {&b_abort, "b_abort", "Abort", ui::mbAbort},
                          {&b_retry, "b_retry", "Retry", ui::mbRetry},
                          {&b_ignore, "b_ignore", "Ignore", ui::mbIgnore},
                          {&b_all, "b_all", "All", ui::mbAll},
                          {&b_notoall, "b_notoall", "No to All", ui::mbNoToAll},
                          {&b_yestoall, "b_yestoall", "Yes to All", ui::mbYesToAll},
                          {&b_help, "b_help", "Help", ui::mbHelp},
                          {&b_close, "b_close", "Close", ui::mbClose},
                          {&b_cancel, "b_cancel", "Cancel", ui::mbCancel}};
    for (const Kind& k : kinds) {
        ui::TButton* b = make<ui::TButton>(p_buttons, k.name, k.caption);
        *k.member = b;
        buttonset.emplace_back(b, k.bit);
        b->Font().SetHeight(-27);
        b->Font().SetStyle(ui::fsBold);
        b->Font().SetColor(rgb(34, 34, 34));
        b->SetColor(butcol);
        b->SetHeight(50);
        b->OnClick = [this, r = ui::ButtonResult(k.bit)](ui::TObject*) { answered(r); };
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
    std::vector<std::string> lines;
    int w = 0, lh = 1;
    bool broken = false;
    // Broken lines stay a little inside the label's 780, so the label never wraps one again.
    constexpr int kBreakAt = 776;
    for (int fh = 19; fh >= 10; --fh) {
        l_message->Font().SetHeight(-fh);
        cv.Font().Assign(l_message->Font());
        lines = linesOf(message);
        broken = false;
        w = 0;
        // A label spaces its lines a little wider than the font's height.
        lh = std::max(1, cv.TextHeight("Ag")) + 2;
        for (const auto& l : lines) w = std::max(w, cv.TextWidth(l.empty() ? " " : l));
        if (w > wfix) {
            // Long lines (paths) are broken after a path separator or a blank, so a path
            // keeps its characters as they are; a part without either is broken where it
            // reaches the width.
            std::vector<std::string> parts;
            for (const auto& l : lines) {
                std::string cur, seg;
                auto flush = [&] {
                    parts.push_back(cur);
                    cur.clear();
                };
                for (size_t i = 0; i <= l.size(); ++i) {
                    if (i < l.size()) seg += l[i];
                    const bool end = i == l.size() || l[i] == '/' || l[i] == '\\' || l[i] == ' ';
                    if (!end && cv.TextWidth(seg) <= kBreakAt) continue;
                    if (!end) {
                        // One part wider than the label: it ends before its last character.
                        if (!cur.empty()) flush();
                        cur = seg.substr(0, seg.size() - 1);
                        flush();
                        seg.erase(0, seg.size() - 1);
                        continue;
                    }
                    if (!cur.empty() && cv.TextWidth(cur + seg) > kBreakAt) flush();
                    cur += seg;
                    seg.clear();
                }
                flush();
            }
            lines = std::move(parts);
            w = 780;
            broken = true;
        }
        // label, its margins and the button panel (as placed below)
        if (20 + static_cast<int>(lines.size()) * lh + 4 + 20 + 80 <= room) break;
    }
    // One break per line whatever its spelling ("\r", "\n" or "\r\n"): the label shows as
    // many lines as were counted.
    std::string shown;
    for (size_t i = 0; i < lines.size(); ++i) shown += (i ? "\n" : "") + lines[i];
    l_message->SetAutoSize(false);
    l_message->SetAlignment(left ? ui::taLeftJustify : ui::taCenter);
    l_message->SetCaption(shown);
    const int lheight = static_cast<int>(lines.size()) * lh + 4;
    // The label is a little wider than its widest line, so it never wraps one.
    if (!broken) w += 4;

    int n = 0, need = 0;
    ui::TCanvas bc;
    bc.Font().Assign(b_ok->Font());
    for (const auto& [b, m] : buttonset) {
        b->SetVisible((buttons & m) != 0);
        if (!b->Visible()) continue;
        ++n;
        need = std::max(need, bc.TextWidth(b->Caption()) + 30);
    }
    ui::TButton* const order[] = {b_ok, b_cancel, b_yes, b_no};
    focusbutton = nullptr;
    for (ui::TButton* b : order)
        if (!focusbutton && b->Visible()) focusbutton = b;
    for (const auto& [b, m] : buttonset)
        if (!focusbutton && b->Visible()) focusbutton = b;
    // Enter presses the focus button also while the window has no focus widget yet.
    for (const auto& [b, m] : buttonset) b->SetDefault(b == focusbutton);
    const int width =
        std::max({n * (n >= 3 ? 150 : 250), n * (need + 2 * buttonmargin), w + 20, wmin});
    const int top = 20;
    l_message->SetBounds((width - w) / 2, top, w, lheight);
    const int ptop = top + lheight + 20;
    p_buttons->SetBounds(0, ptop, width, n > 0 ? 70 : 0);
    p_buttons->SetVisible(n > 0);
    if (n > 0) {
        // From the left in their order; Cancel at the right.
        const int bw = (p_buttons->ClientWidth() - n * 2 * buttonmargin) / n;
        int x = buttonmargin;
        for (const auto& [b, m] : buttonset) {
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
        buttons &= kAllButtons;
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

void Tf_message::style_wait(omessage_tool& wait) const {
    wait.setfont(l_message->Font());
    Tf_mymessage& w = *wait.fmymessage;
    // The text box too: a box of its parent's colour is still drawn white.
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{&w, &w.Memo1, &w.p_timer})
        c->SetColor(Color());
}
