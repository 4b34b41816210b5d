/*
 * Holds the model side of status bars, page controls, tool bars, image lists and up-downs; a
 * typical setter stores its value and calls Changed with a property name so that an installed view
 * can refresh. Status panels and tab sheets keep a back pointer to their container, which owns the
 * list they stand in and reports changes on their behalf. User actions enter through
 * UserSelectPage, TToolButton::Click and ClickButton, which run the event handlers around the
 * plain setters.
 */
#include "comctrls.h"

#include <algorithm>

#include "menus.h"

namespace ui {

// ---- status bar -----------------------------------------------------------------------------
void TStatusPanel::SetText(const std::string& t) {
    if (t == text_) return;
    text_ = t;
    // The pointer is null for a panel that AddPanel did not create; such a panel only stores its
    // values.
    if (bar_) bar_->PanelChanged(this);
}
void TStatusPanel::SetWidth(int w) {
    width_ = w;
    if (bar_) bar_->PanelChanged(this);
}
void TStatusPanel::SetAlignment(TAlignment a) {
    alignment_ = a;
    if (bar_) bar_->PanelChanged(this);
}
void TStatusPanel::SetStyle(TStatusPanelStyle s) {
    style_ = s;
    if (bar_) bar_->PanelChanged(this);
}

UI_DEFINE_CLASS(TStatusBar, TWinControl,
                {prop::Bool("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel,
                            false),
                 prop::Str("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText),
                 prop::Bool("SizeGrip", &TStatusBar::SizeGrip, &TStatusBar::SetSizeGrip, true)})
TStatusBar::TStatusBar(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 200, 19);
    SetAlign(alBottom);
}
TStatusBar::~TStatusBar() = default;
TStatusPanel& TStatusBar::Panels(int i) {
    // A negative index turns into a huge size_t, so at() throws std::out_of_range for it just as
    // for one past the end.
    return *panels_.at(static_cast<size_t>(i));
}
TStatusPanel& TStatusBar::AddPanel() {
    // Each panel has its own heap allocation, so references handed out earlier survive the
    // vector's growth; they end with ClearPanels or the bar.
    panels_.push_back(std::make_unique<TStatusPanel>());
    TStatusPanel& p = *panels_.back();
    p.bar_ = this;
    // The new panel is already counted here, so the first one gets index 0.
    p.index_ = PanelCount() - 1;
    Changed("Panels");
    return p;
}
void TStatusBar::ClearPanels() {
    panels_.clear();
    Changed("Panels");
}
void TStatusBar::SetSimplePanel(bool v) {
    simplePanel_ = v;
    Changed("Panels");
}
void TStatusBar::SetSimpleText(const std::string& t) {
    simpleText_ = t;
    Changed("Panels");
}
void TStatusBar::SetSizeGrip(bool v) {
    sizeGrip_ = v;
    Changed("Panels");
}
void TStatusBar::SetHtml(bool v) {
    html_ = v;
    Changed("Panels");
}
void TStatusBar::PanelChanged(TStatusPanel*) {
    // The panel argument is not used: a change to one panel is reported as a change to the whole
    // set, under the same name as the bar's own settings.
    Changed("Panels");
}

// ---- page control ---------------------------------------------------------------------------
UI_DEFINE_CLASS(TTabSheet, TWinControl,
                {prop::Bool("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible, true),
                 prop::Int("PageIndex", &TTabSheet::PageIndex, &TTabSheet::SetPageIndex)})
TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {}
TTabSheet::~TTabSheet() {
    // Leaves the page list while the sheet is still a whole TWinControl, so the page control keeps
    // no dangling pointer and can activate a neighbour.
    if (pageControl_) pageControl_->RemovePage(this);
}
void TTabSheet::SetPageControl(TPageControl* pc) {
    if (pc == pageControl_) return;
    // The old control lets go first, so a sheet is never listed in two page controls; InsertPage
    // then sets the new back pointer.
    if (pageControl_) pageControl_->RemovePage(this);
    if (pc) pc->InsertPage(this);
}
int TTabSheet::PageIndex() const {
    // The index is not stored but searched for on each call, so it stays right after moves and
    // removals; a sheet without a page control gives -1.
    if (!pageControl_) return -1;
    for (int i = 0; i < pageControl_->PageCount(); ++i)
        if (pageControl_->Pages(i) == this) return i;
    return -1;
}
void TTabSheet::SetPageIndex(int i) {
    if (pageControl_) pageControl_->MovePage(this, i);
}
void TTabSheet::SetTabVisible(bool v) {
    tabVisible_ = v;
    if (pageControl_) pageControl_->NotifyChanged("Pages");
}

UI_DEFINE_CLASS(TPageControl, TWinControl,
                {prop::Int("ActivePageIndex", &TPageControl::ActivePageIndex,
                           &TPageControl::SetActivePageIndex)})
TPageControl::TPageControl(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 289, 193);
    SetTabStop(true);
}
TPageControl::~TPageControl() {
    // Sheets may outlive the page control, so their back pointers are cleared; otherwise a sheet's
    // destructor would call RemovePage on a dead object.
    for (TTabSheet* p : pages_) p->pageControl_ = nullptr;
}
void TPageControl::InsertPage(TTabSheet* p) {
    pages_.push_back(p);
    // Must be set before SetActivePage below, which refuses a sheet that belongs to another
    // control.
    p->pageControl_ = this;
    p->SetParent(this);
    // A new page starts hidden, so adding one to a control with an active page does not show two.
    // The first page is then shown by SetActivePage, which also runs its OnShow.
    p->TControl::SetVisible(false);
    LayoutPages();
    if (!active_) SetActivePage(p);
    Changed("Pages");
}
void TPageControl::RemovePage(TTabSheet* p) {
    auto it = std::find(pages_.begin(), pages_.end(), p);
    if (it == pages_.end()) return;
    int idx = static_cast<int>(it - pages_.begin());
    pages_.erase(it);
    p->pageControl_ = nullptr;
    if (active_ == p) {
        // Cleared first, so SetActivePage sees no old page and neither hides the leaving sheet nor
        // runs its OnHide.
        active_ = nullptr;
        // The page that moved into the gap becomes active, or the new last one. With pages A, B,
        // C, removing active B (index 1) picks C, now at 1; removing active C (index 2) picks
        // min(2, 1) = 1, which is B. Nothing is activated while the control is being destroyed.
        if (!pages_.empty() && !Destroying())
            SetActivePage(pages_[static_cast<size_t>(std::min(idx, PageCount() - 1))]);
    }
    if (!Destroying()) Changed("Pages");
}
void TPageControl::MovePage(TTabSheet* p, int index) {
    auto it = std::find(pages_.begin(), pages_.end(), p);
    if (it == pages_.end()) return;
    pages_.erase(it);
    // The index counts positions after the removal, so PageCount() is a valid value and means the
    // end: moving A to 2 in A, B, C gives B, C, A. The active page is held by pointer and does not
    // change.
    index = std::clamp(index, 0, PageCount());
    pages_.insert(pages_.begin() + index, p);
    Changed("Pages");
}
int TPageControl::ActivePageIndex() const {
    for (int i = 0; i < PageCount(); ++i)
        if (pages_[static_cast<size_t>(i)] == active_) return i;
    return -1;
}
void TPageControl::SetActivePageIndex(int i) {
    // An index outside the list, such as -1, deselects: no page is active or visible afterwards.
    SetActivePage(i >= 0 && i < PageCount() ? pages_[static_cast<size_t>(i)] : nullptr);
}
void TPageControl::SetTabWidth(int w) {
    if (w == tabWidth_) return;
    tabWidth_ = w;
    Changed("TabWidth");
}
void TPageControl::SetActivePage(TTabSheet* p) {
    // A sheet of another page control is ignored without an error; null passes and hides the
    // current page.
    if (p && p->pageControl_ != this) return;
    if (p == active_) return;
    TTabSheet* old = active_;
    // Updated before the handlers run, so OnHide and OnShow already see the new page in
    // ActivePage().
    active_ = p;
    if (old) {
        old->TControl::SetVisible(false);
        if (old->OnHide) old->OnHide(old);
    }
    if (p) {
        p->TControl::SetVisible(true);
        if (p->OnShow) p->OnShow(p);
    }
    Changed("ActivePage");
}
void TPageControl::UserSelectPage(int i) {
    if (i < 0 || i >= PageCount() || pages_[static_cast<size_t>(i)] == active_) return;
    bool allow = true;
    // Runs while the old page is still active; a handler refuses the change by setting allow to
    // false.
    if (OnChanging) OnChanging(this, allow);
    if (!allow) {
        Changed("ActivePage");  // the view goes back to the old tab
        return;
    }
    SetActivePageIndex(i);
    if (OnChange) OnChange(this);
}
void TPageControl::LayoutPages() {
    int top = ClientOffsetTop();
    // Hidden pages are sized too, so they fit as soon as they are shown. At the default 289 by 193
    // a page gets 281 by 165, at (4, 24); the max with 0 prevents negative sizes in a very small
    // control.
    for (TTabSheet* p : pages_)
        p->SetBounds(4, top, std::max(0, Width() - 8), std::max(0, Height() - top - 4));
}
void TPageControl::Resized() {
    LayoutPages();
    TWinControl::Resized();
}

// ---- tool bar -------------------------------------------------------------------------------
UI_DEFINE_CLASS(TToolButton, TGraphicControl,
                {prop::Enum("Style", "TToolButtonStyle",
                            {"tbsButton", "tbsCheck", "tbsDropDown", "tbsSeparator", "tbsDivider"},
                            &TToolButton::Style, &TToolButton::SetStyle, tbsButton),
                 prop::Bool("Down", &TToolButton::Down, &TToolButton::SetDown, false),
                 prop::Bool("Grouped", &TToolButton::Grouped, &TToolButton::SetGrouped, false),
                 prop::Int("ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex,
                           -1)})
TToolButton::TToolButton(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 23, 22);
}
void TToolButton::SetStyle(TToolButtonStyle s) {
    style_ = s;
    Changed("Style");
}
void TToolButton::SetDown(bool v) {
    if (v == down_) return;
    down_ = v;
    // The grouped tool buttons of one parent form a single group, wherever separators stand
    // between them. Only pressing a button releases the others; letting one up leaves them alone.
    if (v && grouped_ && Parent())
        for (TControl* c : Parent()->ControlList())
            if (auto* b = dynamic_cast<TToolButton*>(c);
                b && b != this && b->grouped_ && b->down_) {
                // Written directly instead of through SetDown, since releasing a button has no
                // effect on the group; the view is still told for each one.
                b->down_ = false;
                b->Changed("Down");
            }
    Changed("Down");
}
void TToolButton::SetImageIndex(int i) {
    imageIndex_ = i;
    Changed("ImageIndex");
}
void TToolButton::Click() {
    if (!Enabled()) return;
    // The state changes before any handler runs, so a handler reads the new Down value. A grouped
    // button that stays down still goes on to its click action.
    if (style_ == tbsCheck) {
        if (down_ && grouped_ && !allowAllUp_) {
            // A grouped button that is down stays down.
        } else
            SetDown(!down_);
    }
    // The menu item stands in only when the button has no OnClick of its own; then the inherited
    // Click is skipped.
    if (menuItem_ && !OnClick) {
        menuItem_->Click();
        return;
    }
    TGraphicControl::Click();
}

UI_DEFINE_CLASS(TImageList, TComponent, {})
TImageList::TImageList(TComponent* owner) : TComponent(owner) {}
void TImageList::SetSize(int w, int h) {
    width_ = w;
    height_ = h;
    // Only the nominal size changes; pictures already added are kept as they are. The new version
    // tells caching views to refresh.
    ++version_;
}
int TImageList::Add(const TBitmap& bmp) {
    images_.push_back(bmp);
    ++version_;
    return Count() - 1;
}
const TBitmap* TImageList::Bitmap(int i) const {
    // The pointer leads into the vector, so it must not be kept across a later Add, which may move
    // the pictures.
    return i >= 0 && i < Count() ? &images_[static_cast<size_t>(i)] : nullptr;
}

UI_DEFINE_CLASS(TToolBar, TWinControl,
                {prop::Int("ButtonWidth", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth, 23),
                 prop::Int("ButtonHeight", &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight, 22),
                 prop::Bool("ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions,
                            false)})
TToolBar::TToolBar(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 150, 29);
    SetAlign(alTop);
}
void TToolBar::SetButtonWidth(int w) {
    buttonWidth_ = w;
    ArrangeButtons();
    Changed("Buttons");
}
void TToolBar::SetButtonHeight(int h) {
    buttonHeight_ = h;
    ArrangeButtons();
    Changed("Buttons");
}
void TToolBar::SetImages(TImageList* images) {
    images_ = images;
    for (TControl* c : ControlList())
        if (auto* b = dynamic_cast<TToolButton*>(c)) b->SetImageIndex(b->ImageIndex());
    Changed("Buttons");
}
void TToolBar::SetShowCaptions(bool v) {
    showCaptions_ = v;
    ArrangeButtons();
    Changed("Buttons");
}
void TToolBar::ArrangeButtons() {
    int x = 0;
    for (TControl* c : ControlList()) {
        auto* b = dynamic_cast<TToolButton*>(c);
        // Hidden buttons and other kinds of controls take no room in the row.
        if (!b || !b->Visible()) continue;
        // With the default width and no captions, a button, a separator and a button start at x =
        // 0, 23 and 31.
        int w = (b->Style() == tbsSeparator || b->Style() == tbsDivider) ? 8 : buttonWidth_;
        if (showCaptions_ && b->Style() != tbsSeparator && b->Style() != tbsDivider) {
            TCanvas cv;
            cv.Font().Assign(b->Font());
            // The caption is measured in the button's own font, and buttonWidth_ acts as a
            // minimum: a 40 pixel caption gives 48, a 10 pixel one stays at 23.
            w = std::max(w, cv.TextWidth(b->Caption()) + 8);
        }
        b->SetBounds(x, 0, w, buttonHeight_);
        x += w;
    }
}
int TToolBar::ButtonCount() const {
    int n = 0;
    // Counts hidden buttons and separators too, matching the indexes that Buttons accepts.
    for (TControl* c : ControlList()) n += dynamic_cast<TToolButton*>(c) != nullptr;
    return n;
}
TToolButton* TToolBar::Buttons(int i) const {
    // The index drops only when the child is a tool button, because && skips the decrement for
    // other controls. An index past the end gives null.
    for (TControl* c : ControlList())
        if (auto* b = dynamic_cast<TToolButton*>(c); b && i-- == 0) return b;
    return nullptr;
}

// ---- up-down --------------------------------------------------------------------------------
UI_DEFINE_CLASS(TUpDown, TWinControl,
                {prop::Int("Min", &TUpDown::Min, &TUpDown::SetMin, 0),
                 prop::Int("Max", &TUpDown::Max, &TUpDown::SetMax, 100),
                 prop::Int("Position", &TUpDown::Position, &TUpDown::SetPosition, 0),
                 prop::Int("Increment", &TUpDown::Increment, &TUpDown::SetIncrement, 1),
                 prop::Bool("Wrap", &TUpDown::Wrap, &TUpDown::SetWrap, false),
                 prop::Enum("Orientation", "TUDOrientation", {"udHorizontal", "udVertical"},
                            &TUpDown::Orientation, &TUpDown::SetOrientation, udVertical)})
TUpDown::TUpDown(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 17, 25);
}
void TUpDown::SetMin(int v) {
    min_ = v;
    Changed("Range");
    // Brings the position into the new range: at position 5, raising the minimum to 10 moves it to
    // 10. The range is announced first, so the view knows the limits before a new position
    // arrives.
    SetPosition(position_);
}
void TUpDown::SetMax(int v) {
    max_ = v;
    Changed("Range");
    SetPosition(position_);
}
void TUpDown::SetPosition(int v) {
    // The limits are ordered here because Min may exceed Max, for instance while the two are being
    // set one after the other; std::clamp requires low <= high.
    v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    if (v == position_) return;
    position_ = v;
    Changed("Position");
}
void TUpDown::SetOrientation(TUDOrientation o) {
    orientation_ = o;
    Changed("Orientation");
}
void TUpDown::ClickButton(TUDBtnType b) {
    if (!Enabled()) return;
    bool allow = true;
    if (OnChanging) OnChanging(this, allow);
    if (allow) {
        int lo = std::min(min_, max_), hi = std::max(min_, max_);
        int v = position_ + (b == btNext ? increment_ : -increment_);
        if (wrap_) {
            // Wrapping jumps to the opposite end and drops the excess: in 0..100 with an increment
            // of 10, a step up from 95 gives 105 and lands on 0. Without Wrap, SetPosition would
            // stop it at 100.
            if (v > hi) v = lo;
            if (v < lo) v = hi;
        }
        SetPosition(v);
    }
    // Runs even when OnChanging refused the step or the position was already at its limit, so a
    // handler must not take it as proof of a change.
    if (OnClick) OnClick(this, b);
}

}  // namespace ui
