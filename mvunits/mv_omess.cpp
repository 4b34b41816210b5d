/*
 * Shows one stay-on-top window with a text and, on demand, a progress bar, while the caller's work
 * keeps the message loop from running. Form and timer are made on first use; show, hold and
 * show_test meet in showText, which lays out the text, sizes the window and paints it at once. The
 * pbar calls choose which parts of the panel are visible, set them and repaint through redraw. The
 * stack in held_ decides what hide, close and release do: while it has entries, the text on top
 * comes back instead of the window going away.
 */
#include "mv_omess.h"

#include <algorithm>
#include <cmath>

#include "mv_ostrings.h"

namespace {
constexpr int kBorder = 10;
// The room a wait of several steps keeps for each step's text from its first show: the steps'
// texts ("get Probe information", "Check device" and its number) fit it.
constexpr int kStepColumns = 24, kStepLines = 2;

// Rounds halves to the even neighbour.
int roundEven(double v) {
    // Relies on the default rounding mode, in which 12.5 gives 12 and 37.5 gives 38.
    return int(std::nearbyint(v));
}
}  // namespace

Tf_mymessage::Tf_mymessage(ui::TComponent* owner)
    : ui::TForm(owner), Memo1(this), p_timer(this), l_proz(this), l_time(this), p_bar(this) {
    SetName("f_mymessage");
    SetBorderStyle(ui::bsDialog);
    SetPosition(ui::poScreenCenter);
    SetFormStyle(ui::fsStayOnTop);
    SetColor(ui::clWhite);

    Memo1.SetName("Memo1");
    Memo1.SetParent(this);
    Memo1.SetAlign(ui::alTop);
    Memo1.SetAlignWithMargins(true);
    Memo1.SetMargins({kBorder, kBorder, kBorder, 0});
    Memo1.SetReadOnly(true);
    // Read-only and out of the tab order instead of disabled: a disabled box greys its text,
    // and the wait's text is what the user reads while the program is busy.
    Memo1.SetTabStop(false);
    Memo1.SetBorderVisible(false);
    Memo1.SetAlignment(ui::taCenter);
    Memo1.SetWordWrap(false);
    Memo1.SetParentColor(true);
    Memo1.Font().SetName("Courier New");
    Memo1.Font().SetStyle(ui::fsBold);

    p_timer.SetName("p_timer");
    p_timer.SetParent(this);
    p_timer.SetAlign(ui::alTop);
    p_timer.SetAlignWithMargins(true);
    p_timer.SetMargins({kBorder, 0, kBorder, kBorder});
    p_timer.SetBevelOuter(ui::bvNone);
    p_timer.SetParentColor(true);
    p_timer.SetCaption("");
    p_timer.SetTop(1000);  // below the memo
    p_timer.SetVisible(false);

    // The top positions 0, 20 and 40 stack the percentage, the times and the bar in that order
    // inside the panel.
    for (ui::TLabel* l : {&l_proz, &l_time}) {
        l->SetParent(&p_timer);
        l->SetAlign(ui::alTop);
        l->SetAlignment(ui::taCenter);
        l->SetAutoSize(false);
        l->SetHeight(16);
        l->SetParentColor(true);
        l->Font().SetStyle(ui::fsBold);
    }
    l_proz.SetName("l_proz");
    l_time.SetName("l_time");
    l_time.SetTop(20);
    p_bar.SetName("p_bar");
    p_bar.SetParent(&p_timer);
    p_bar.SetAlign(ui::alTop);
    p_bar.SetTop(40);
    p_bar.SetHeight(18);
    p_bar.SetMin(0);
    // One step of the bar is a tenth of a percent, which is why the percentage captions divide the
    // position by 10.
    p_bar.SetMax(1000);
    p_bar.SetStep(1);
    fitToContent();
}

// Adds up only the visible parts of the panel, so it has to run after any change of visibility.
// With the bar alone the panel is 18 high, with both labels 16 + 16 + 18 = 50. The width follows
// the memo's text, not the panel.
void Tf_mymessage::fitToContent() {
    int panelH = 0;
    for (ui::TControl* c :
         {static_cast<ui::TControl*>(&l_proz), static_cast<ui::TControl*>(&l_time),
          static_cast<ui::TControl*>(&p_bar)})
        if (c->Visible()) panelH += c->Height();
    p_timer.SetHeight(panelH);
    int h = kBorder + Memo1.Height() + kBorder;
    if (p_timer.Visible()) h += p_timer.Height() + kBorder;
    SetClientWidth(memoWidth + 2 * kBorder);
    SetClientHeight(h);
}

omessage_tool::~omessage_tool() {
    delete fmymessage;
    delete ot;
}

// Keeps objects that exist, so it can be called before every use, also after free.
void omessage_tool::create() {
    if (!fmymessage) fmymessage = new Tf_mymessage(nullptr);
    if (!ot) ot = new o_timer();
}

// Both texts are ignored; showText receives them separately. Since show comes through here, each
// show runs the timer's init again, also the one that hide makes for a held text.
void omessage_tool::init(const std::string&, const std::string&) {
    create();
    fmymessage->p_timer.SetCaption("");
    ot->init(10);
}

void omessage_tool::reset_timer() {
    create();
    ot->init(10);
}

// Keeps a copy of the font, and ffont points to that copy. Its address stays the same over later
// calls, so a pointer from getfont holds until free or the destructor.
void omessage_tool::setfont(const ui::TFont& font) {
    create();
    if (!chosenFont_) chosenFont_ = std::make_unique<ui::TFont>();
    chosenFont_->Assign(font);
    fmymessage->ffont = chosenFont_.get();
    fmymessage->Memo1.Font().Assign(font);
    fmymessage->l_proz.Font().Assign(font);
    fmymessage->l_time.Font().Assign(font);
}

void omessage_tool::show(const std::string& title, const std::string& text, bool withBar) {
    init(title, text);
    showText(title, text, true, withBar);
}

// Unlike show, it creates nothing, leaves the timer alone and lays the text out even when it is
// unchanged.
void omessage_tool::show_test(const std::string& title, const std::string& text) {
    if (!fmymessage) return;
    showText(title, text, false, false);
}

void omessage_tool::showText(const std::string& title, const std::string& text,
                             bool sameTextShortcut, bool withBar) {
    // The form must exist here: show creates it through init, show_test returns without it.
    Tf_mymessage& f = *fmymessage;
    if (f.ffont && !(f.Memo1.Font() == *f.ffont)) setfont(*f.ffont);
    // The bar a wait will show has its room from the start: the window keeps one size.
    f.p_timer.SetVisible(withBar);
    // Only the bar is visible, the same layout pbar3 uses, so later pbar3 calls leave the height
    // as it is.
    if (withBar) {
        f.p_bar.SetVisible(true);
        f.l_proz.SetVisible(false);
        f.l_time.SetVisible(false);
        f.p_bar.SetPosition(0);
    }
    // The exact title "fix" also puts the window in the top left corner of the screen.
    if (title == "fix") {
        f.SetLeft(0);
        f.SetTop(0);
    }
    f.SetCaption(title);
    // A repeated text keeps the memo's lines and size, which saves the layout when show is called
    // again and again.
    if (!sameTextShortcut || text != f.ltxt) {
        std::string t = text;
        std::replace(t.begin(), t.end(), '\r', '#');
        auto& lines = f.Memo1.Lines();
        lines.Clear();
        lines.Add("");
        size_t longest = 0;
        size_t start = 0;
        // Empty parts stay as blank lines: "a##b" gives "a", "" and "b". A text without separator
        // is one part.
        while (true) {
            const size_t p = t.find('#', start);
            const std::string part = t.substr(start, p == std::string::npos ? p : p - start);
            lines.Add(part);
            longest = std::max(longest, part.size());
            if (p == std::string::npos) break;
            start = p + 1;
        }
        const ui::TFont& font = f.Memo1.Font();
        // Counts the blank first line and two spare ones: "a#b" makes 3 lines and gets 5 font
        // heights. The width allows one font size per character plus 5, so 20 characters at size
        // 10 give 250. The held minimum below uses the same sums, 2 + 3 lines and 24 + 5 columns.
        f.Memo1.SetHeight((lines.Count() + 2) * std::abs(font.Height()));
        f.memoWidth = font.Size() * int(longest + 5);
        if (!held_.empty()) {
            // A wait of several steps keeps one size, with room for its steps' texts from the
            // start: a window that grew, shrank or moved would leave its old frame on the busy
            // screen beneath it.
            heldWidth_ = std::max({heldWidth_, f.memoWidth, font.Size() * (kStepColumns + 5)});
            heldHeight_ = std::max(
                {heldHeight_, f.Memo1.Height(), (kStepLines + 3) * std::abs(font.Height())});
            // The maxima already include this text, so it fits, and a shorter one that follows
            // does not shrink the window.
            f.memoWidth = heldWidth_;
            f.Memo1.SetHeight(heldHeight_);
        }
    }
    // Sized for its text before it is shown: a window mapped and then resized shows a black
    // or stale frame until the loop runs again.
    f.fitToContent();
    f.Show();
    f.Invalidate();
    f.BringToFront();
    f.SetFocus();
    f.ltxt = text;
    f.ltitle = title;
    // Painted now: the caller's work that follows keeps the loop from painting it.
    f.Update();
}

// The size is set first because the pbar calls may have just shown or hidden parts. The form must
// exist.
void omessage_tool::redraw() {
    fmymessage->fitToContent();
    fmymessage->Invalidate();
    fmymessage->Update();
}

void omessage_tool::pbar0(double total, double position) {
    if (!fmymessage) return;
    Tf_mymessage& f = *fmymessage;
    const int64_t elapsed = ot ? ot->laufz() : 0;
    // With a total of 0 the position counts as a percentage. Otherwise 50 of 200 gives 1000 * 50 /
    // 200 = 250, shown as 25 %.
    const double t = total == 0 ? 100.0 : total;
    const int pos = roundEven(double(f.p_bar.Max() - f.p_bar.Min()) * position / t);
    f.p_bar.SetPosition(pos);
    f.l_proz.SetCaption(std::to_string(roundEven(pos / 10.0)) + " % ");
    // Dividing by 86400000, the milliseconds of a day, gives the fraction of a day that timeToStr
    // works on.
    f.l_time.SetCaption(timeToStr(double(elapsed) / 86400000.0));
    redraw();
}

// A total of 0 takes the whole panel away, and the redraw in pbar0 then shrinks the window.
void omessage_tool::pbar(double total, double position) {
    if (!fmymessage) return;
    const bool on = total != 0;
    fmymessage->p_timer.SetVisible(on);
    fmymessage->l_time.SetVisible(on);
    fmymessage->p_bar.SetVisible(on);
    fmymessage->l_proz.SetVisible(on);
    pbar0(total, position);
}

// Shows the percentage but no times, and keeps the panel even for a total of 0.
void omessage_tool::pbar2(double total, double position) {
    if (!fmymessage) return;
    fmymessage->p_timer.SetVisible(true);
    fmymessage->p_bar.SetVisible(true);
    fmymessage->l_proz.SetVisible(true);
    fmymessage->l_time.SetVisible(false);
    pbar0(total, position);
}

void omessage_tool::pbar3(double total, double position) {
    if (!fmymessage) return;
    fmymessage->p_timer.SetVisible(true);
    fmymessage->p_bar.SetVisible(true);
    fmymessage->l_proz.SetVisible(false);
    fmymessage->l_time.SetVisible(false);
    pbar0(total, position);
}

// Estimates the whole duration from the share done: 30 seconds at 0.25 give 120. The caption shows
// elapsed time and this total, not the time left. A total or share of 0 returns before anything
// changes, as there is nothing to divide by.
void omessage_tool::pbar1(double total, double position) {
    if (!fmymessage || total == 0) return;
    const float fr = float(position / total);
    if (fr == 0) return;
    Tf_mymessage& f = *fmymessage;
    const double e = ot ? double(ot->laufz()) : 0.0;
    const double estimated = e / fr;
    f.p_timer.SetVisible(true);
    f.p_bar.SetVisible(true);
    f.l_proz.SetVisible(true);
    const int pos = roundEven(double(fr) * (f.p_bar.Max() - f.p_bar.Min()));
    f.p_bar.SetPosition(pos);
    f.l_proz.SetCaption(std::to_string(roundEven(pos / 10.0)) + " % ");
    f.l_time.SetVisible(f.p_timer.Visible());
    ostring_tool s;
    f.l_time.SetCaption(s.durationstr(true, e / 86400000.0) + " | " +
                        s.durationstr(true, estimated / 86400000.0));
    redraw();
}

// During a hold the top text is shown again without the bar, so a step's progress panel disappears
// with its text.
void omessage_tool::hide() {
    if (!fmymessage) return;
    if (!held_.empty())
        show(held_.back().first, held_.back().second);
    else
        fmymessage->Hide();
}

void omessage_tool::hold(const std::string& title, const std::string& text) {
    // Only the outermost hold starts with fresh sizes; a nested one keeps the room reached so far.
    if (held_.empty()) heldWidth_ = heldHeight_ = 0;
    // Pushed before the show, because showText gives the steps' room only when held_ has an entry.
    held_.emplace_back(title, text);
    show(title, text);
}

// Goes back to the text of the enclosing hold, or hides the window after the last one. Without a
// hold it does nothing, so an omessage_hold may outlive a call of free.
void omessage_tool::release() {
    if (held_.empty()) return;
    held_.pop_back();
    if (held_.empty()) {
        if (fmymessage) fmymessage->Hide();
    } else {
        show(held_.back().first, held_.back().second);
    }
}

// Shows the window as it was left, with no new layout and no change to the timer.
void omessage_tool::unhide() {
    if (fmymessage) fmymessage->Show();
}

void omessage_tool::close() {
    if (!fmymessage) return;
    if (!held_.empty())
        hide();
    else
        fmymessage->Close();
}

bool omessage_tool::visible() const {
    return fmymessage && fmymessage->Visible();
}

// Takes the window down even during a hold and forgets the holds and the chosen font. The form
// goes before the font its ffont points to. The null pointers let a later show create everything
// anew.
void omessage_tool::free() {
    if (fmymessage) fmymessage->Close();
    delete fmymessage;
    fmymessage = nullptr;
    delete ot;
    ot = nullptr;
    chosenFont_.reset();
    held_.clear();
}
