/*
 * Keeps the state of a tree of controls: bounds, layout, text, colours, focus and input. Most
 * setters return early when nothing differs, otherwise store the value and call Changed. A new
 * size runs from SetBounds to Resized, where a windowed control adjusts its anchored children and
 * calls Realign, whose own SetBounds calls carry the change down the tree. A child's parent_ and
 * its parent's controls_ describe one link from both ends and must change together. Keys enter
 * through the DoKey methods, which pass one variable by reference until something sets it to zero.
 */
#include "controls.h"

#include <algorithm>

#include "forms.h"
#include "menus.h"
#include "stdctrls.h"

namespace ui {

namespace {
const std::vector<std::string> kAlignNames{"alNone",  "alTop",    "alBottom", "alLeft",
                                           "alRight", "alClient", "alCustom"};
}

// The trailing alNone, akLeft | akTop, true and false values repeat the initial values of the
// matching fields in the class, so change both together. The cast on Font picks the non-const
// overload, since the name alone would be ambiguous.
UI_DEFINE_CLASS(
    TControl, TComponent,
    {prop::Int("Left", &TControl::Left, &TControl::SetLeft),
     prop::Int("Top", &TControl::Top, &TControl::SetTop),
     prop::Int("Width", &TControl::Width, &TControl::SetWidth),
     prop::Int("Height", &TControl::Height, &TControl::SetHeight),
     prop::Enum("Align", "TAlign", kAlignNames, &TControl::Align, &TControl::SetAlign, alNone),
     prop::Set("Anchors", "TAnchors", {"akLeft", "akTop", "akRight", "akBottom"},
               &TControl::Anchors, &TControl::SetAnchors, akLeft | akTop),
     prop::Bool("Visible", &TControl::Visible, &TControl::SetVisible, true),
     prop::Bool("Enabled", &TControl::Enabled, &TControl::SetEnabled, true),
     prop::Str("Caption", &TControl::Caption, &TControl::SetCaption, "TCaption"),
     prop::Str("Hint", &TControl::Hint, &TControl::SetHint),
     prop::Bool("ShowHint", &TControl::ShowHint, &TControl::SetShowHint, false),
     prop::Int("Color", &TControl::Color, &TControl::SetColor, {}, "TColor"),
     prop::Bool("ParentColor", &TControl::ParentColor, &TControl::SetParentColor),
     prop::Bool("ParentFont", &TControl::ParentFont, &TControl::SetParentFont, true),
     prop::Object("Font", "TFont", static_cast<TFont& (TControl::*)()>(&TControl::Font)),
     prop::Link("PopupMenu", "TPopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu)})

TControl::TControl(TComponent* owner) : TComponent(owner) {
    // Touching the font directly detaches the control from its parent's font; SetParentFont(true)
    // sets the flag again.
    font_.ChangeHook = [this] {
        parentFont_ = false;
        Changed("Font");
    };
}

TControl::~TControl() {
    // RemoveControl still reads align_ and writes parent_ of this object, so the unlinking has to
    // happen here, while the fields are alive.
    if (parent_) parent_->RemoveControl(this);
    if (View* v = Application::GetView()) v->Destroyed(this);
}

// The central route for moving and sizing: the single-value setters, layout and anchoring all end
// here. An override therefore sees those changes too.
void TControl::SetBounds(int left, int top, int width, int height) {
    const TSizeConstraints& k = constraints_;
    // The maximum is applied before the minimum, so the minimum wins when they conflict: with
    // MinWidth 50 and MaxWidth 40, a width of 100 becomes 40 and then 50. Zero limits have no
    // effect, and negative sizes end as 0.
    if (k.MaxWidth > 0) width = std::min(width, k.MaxWidth);
    if (k.MaxHeight > 0) height = std::min(height, k.MaxHeight);
    width = std::max(width, k.MinWidth);
    height = std::max(height, k.MinHeight);
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    // Compared after clamping, so a request that the limits turn back into the current bounds
    // raises no notification and no layout.
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    bool sized = width != width_ || height != height_;
    bool moved = left != left_ || top != top_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Changed("Bounds");
    // An aligned control doesn't keep bounds of its own choosing: the parent lays it out again.
    // When the parent's Realign made this very call, its aligning_ flag turns the nested one into
    // a no-op.
    if (parent_ && align_ != alNone && (sized || moved)) parent_->Realign();
    if (sized) Resized();
}

void TControl::Resized() {
    if (OnResize) OnResize(this);
}

void TControl::SetClientWidth(int w) {
    // Adds the present difference between outer and client width. With width 200 and client width
    // 184, asking for 100 sets 116.
    SetWidth(w + (width_ - ClientWidth()));
}
void TControl::SetClientHeight(int h) {
    SetHeight(h + (height_ - ClientHeight()));
}

TPoint TControl::ClientToParentForm(TPoint p) const {
    // Stops before the form, whose own Left and Top are not added. A point (1, 2) in a button at
    // (10, 5) on a panel at (100, 50) gives (111, 57). Without a form the sum runs through the
    // topmost parent.
    for (const TControl* c = this; c && !dynamic_cast<const TForm*>(c); c = c->parent_) {
        p.X += c->left_;
        p.Y += c->top_;
    }
    return p;
}

void TControl::SetAlign(TAlign a) {
    if (a == align_) return;
    align_ = a;
    Changed("Align");
    if (parent_) parent_->Realign();
}
void TControl::SetAnchors(TAnchors a) {
    if (a == anchors_) return;
    anchors_ = a;
    Changed("Anchors");
}
void TControl::SetConstraints(const TSizeConstraints& c) {
    if (c == constraints_) return;
    constraints_ = c;
    Changed("Constraints");
    // Passing the current bounds through SetBounds clamps them to the new limits; if they already
    // fit, that call returns early.
    SetBounds(left_, top_, width_, height_);
}
void TControl::SetAlignWithMargins(bool v) {
    if (v == alignWithMargins_) return;
    alignWithMargins_ = v;
    if (parent_ && align_ != alNone) parent_->Realign();
}
void TControl::SetMargins(const TRect& m) {
    margins_ = m;
    // Margins count in the layout only while alignWithMargins_ is on, so otherwise there is
    // nothing to lay out again.
    if (parent_ && align_ != alNone && alignWithMargins_) parent_->Realign();
}

void TControl::SetVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    Changed("Visible");
    // Realign skips hidden children, so showing or hiding an aligned one changes the space left
    // for its siblings.
    if (parent_ && align_ != alNone) parent_->Realign();
}
bool TControl::Showing() const {
    for (const TControl* c = this; c; c = c->parent_) {
        if (!c->visible_) return false;
        // The topmost control must be a form; a visible control on a parentless panel is not
        // showing.
        if (!c->parent_ && !dynamic_cast<const TForm*>(c)) return false;
    }
    return true;
}
void TControl::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    Changed("Enabled");
}

void TControl::SetText(const std::string& s) {
    if (s == text_) return;
    text_ = s;
    Changed("Text");
    TextChanged();
}
// Still reports the change through Changed but skips the TextChanged hook, so a descendant can
// store text without running its own reaction to it.
void TControl::SetTextSilently(const std::string& s) {
    if (s == text_) return;
    text_ = s;
    Changed("Text");
}
void TControl::SetHint(const std::string& s) {
    if (s == hint_) return;
    hint_ = s;
    Changed("Hint");
}
void TControl::SetShowHint(bool v) {
    showHint_ = v;
    Changed("Hint");
}
void TControl::SetColor(TColor c) {
    // Both flags are set before the comparison: assigning the colour the control already has still
    // counts as an explicit choice and ends following the parent.
    colorSet_ = true;
    parentColor_ = false;
    if (c == color_) return;
    color_ = c;
    Changed("Color");
}
void TControl::SetParentColor(bool v) {
    if (v == parentColor_) return;
    parentColor_ = v;
    // The parent's colour is copied at this moment. Without a parent the current colour stays
    // until InsertControl copies one.
    if (v && parent_) color_ = parent_->Color();
    Changed("Color");
}
void TControl::SetParentFont(bool v) {
    if (v == parentFont_) return;
    parentFont_ = v;
    Changed("Font");
}
void TControl::SetCursorShape(int c) {
    cursor_ = c;
    Changed("Cursor");
}

void TControl::SetParent(TWinControl* p) {
    if (p == parent_) return;
    if (p == this) throw EComponentError("A control cannot have itself as its parent");
    // Leaving the old parent first keeps the control in one child list at a time. A null p stops
    // after this step and leaves the control without a parent.
    if (parent_) parent_->RemoveControl(this);
    if (p) p->InsertControl(this);
}

TForm* TControl::ParentForm() const {
    const TControl* c = this;
    while (c->parent_) c = c->parent_;
    // Null when the topmost control is not a form, so callers have to test the result.
    return const_cast<TForm*>(dynamic_cast<const TForm*>(c));
}

void TControl::SetPopupMenu(TPopupMenu* m) {
    popupMenu_ = m;
}

void TControl::BringToFront() {
    if (!parent_) {
        // A shown window comes up over the others and takes the keyboard.
        if (auto* f = dynamic_cast<TForm*>(this); f && f->Visible())
            if (View* v = Application::GetView()) v->RaiseForm(f);
        return;
    }
    // The end of the list is the front. The control is present in it whenever parent_ is set,
    // which the erase relies on.
    auto& v = parent_->controls_;
    v.erase(std::find(v.begin(), v.end(), this));
    v.push_back(this);
    parent_->Changed("Order");
    // Realign breaks ties in position by list order, so a new z-order can change the layout of
    // aligned siblings.
    if (align_ != alNone) parent_->Realign();
}
void TControl::SendToBack() {
    if (!parent_) return;
    auto& v = parent_->controls_;
    v.erase(std::find(v.begin(), v.end(), this));
    v.insert(v.begin(), this);
    parent_->Changed("Order");
    if (align_ != alNone) parent_->Realign();
}
void TControl::Invalidate() {
    Changed("Paint");
}

void TControl::Update() {
    View* v = Application::GetView();
    TForm* f = ParentForm();
    // Paints the whole form, not just this control, and does so at once, where Invalidate only
    // reports a change.
    if (v && f && f->Visible()) v->PaintNow(f);
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}
void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}
void TControl::MouseDown(TMouseButton b, TShiftState s, int x, int y) {
    if (OnMouseDown) OnMouseDown(this, b, s, x, y);
}
void TControl::MouseMove(TShiftState s, int x, int y) {
    if (OnMouseMove) OnMouseMove(this, s, x, y);
}
void TControl::MouseUp(TMouseButton b, TShiftState s, int x, int y) {
    if (OnMouseUp) OnMouseUp(this, b, s, x, y);
    // The menu opens after the OnMouseUp handler has run. It is told which control it belongs to
    // before it pops up, so its handlers can ask for it.
    if (b == mbRight && popupMenu_) {
        popupMenu_->SetPopupComponent(this);
        TPoint p = ClientToParentForm({x, y});
        // ClientToParentForm leaves out the form's position, so it is added here to get screen
        // coordinates.
        if (TForm* f = ParentForm()) p = {p.X + f->Left(), p.Y + f->Top()};
        popupMenu_->Popup(p.X, p.Y);
    }
}

// ---- windowed controls ----------------------------------------------------------------------
UI_DEFINE_CLASS(TWinControl, TControl,
                {prop::Int("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder, -1,
                           "TTabOrder"),
                 prop::Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, false)})

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
    // Children are freed by their owners; here they only lose their parent.
    while (!controls_.empty()) {
        // Unlinked directly rather than through RemoveControl, so no notification or layout runs
        // on a parent that is being torn down.
        TControl* c = controls_.back();
        controls_.pop_back();
        c->parent_ = nullptr;
    }
    // parent_ is still set at this point, because ~TControl clears it later; the form can
    // therefore still be found and its pointer to this control dropped.
    if (TForm* f = ParentForm();
        f && f != static_cast<TControl*>(this) && f->ActiveControl() == this)
        f->SetActiveControl(nullptr);
}

// Expects a control that is in no other parent's list, as SetParent arranges. Null or an existing
// child is ignored.
void TWinControl::InsertControl(TControl* c) {
    if (!c || c->parent_ == this) return;
    // Walks from this control to the top, so both the control itself and any of its ancestors are
    // refused. A cycle would make the loops over parent_ endless.
    for (TWinControl* p = this; p; p = p->parent_)
        if (p == c) throw EComponentError("A control cannot be placed inside itself");
    controls_.push_back(c);
    c->parent_ = this;
    // A negative order means none was given yet. The control then goes last: with two windowed
    // siblings present it gets 2. An order set beforehand is kept.
    if (auto* w = dynamic_cast<TWinControl*>(c); w && w->tabOrder_ < 0) {
        int n = 0;
        for (TControl* o : controls_)
            if (o != c && dynamic_cast<TWinControl*>(o)) ++n;
        w->tabOrder_ = n;
    }
    if (c->parentColor_) c->color_ = color_;
    Changed("Children");
    if (View* v = Application::GetView()) v->Changed(c, "Parent");
    if (c->align_ != alNone) Realign();
    ControlsChanged();
}

void TWinControl::RemoveControl(TControl* c) {
    auto it = std::find(controls_.begin(), controls_.end(), c);
    if (it == controls_.end()) return;
    controls_.erase(it);
    c->parent_ = nullptr;
    // The link is cut in either case, but a parent under destruction sends no notifications and
    // does no layout.
    if (!Destroying()) {
        Changed("Children");
        if (View* v = Application::GetView()) v->Changed(c, "Parent");
        if (c->align_ != alNone) Realign();
        ControlsChanged();
    }
}

// A control counts as containing itself; null gives false.
bool TWinControl::ContainsControl(const TControl* c) const {
    for (; c; c = c->parent_)
        if (c == this) return true;
    return false;
}

void TWinControl::EnableAlign() {
    // Disable calls nest, and only the one that brings the count back to zero triggers a layout,
    // which makes up for those skipped meanwhile. Surplus calls are ignored.
    if (alignDisabled_ > 0 && --alignDisabled_ == 0) Realign();
}

// Gives each aligned child a strip of the client area and shrinks the area by it. In a 200 by 100
// area, a top child of height 20 and a left child of width 50 leave (50, 20, 200, 100) for the
// client child. The order of the loops matters: top and bottom take the full width before left and
// right share what remains. Children with alNone or alCustom are not moved.
void TWinControl::Realign() {
    if (alignDisabled_ > 0 || aligning_) return;
    // Each SetBounds below calls back into the parent's Realign; the flag stops that recursion.
    aligning_ = true;
    TRect area = ClientRect();
    auto placed = [&](TControl* c, TRect r) {
        if (c->alignWithMargins_) {
            r.Left += c->margins_.Left;
            r.Top += c->margins_.Top;
            r.Right -= c->margins_.Right;
            r.Bottom -= c->margins_.Bottom;
        }
        c->SetBounds(r.Left, r.Top, std::max(0, r.Width()), std::max(0, r.Height()));
    };
    // Space taken from the area includes the margins that placed later removes. A width of 50 with
    // margins of 3 on both sides takes 56, and the control gets 50 back.
    auto outerW = [](TControl* c) {
        return c->width_ + (c->alignWithMargins_ ? c->margins_.Left + c->margins_.Right : 0);
    };
    auto outerH = [](TControl* c) {
        return c->height_ + (c->alignWithMargins_ ? c->margins_.Top + c->margins_.Bottom : 0);
    };
    auto collect = [&](TAlign a) {
        std::vector<TControl*> v;
        for (TControl* c : controls_)
            if (c->align_ == a && c->visible_) v.push_back(c);
        // Sorting by current position, nearest to the edge first, keeps the order the children
        // already have on screen. Children at equal positions keep their z-order.
        std::stable_sort(v.begin(), v.end(), [a](TControl* x, TControl* y) {
            switch (a) {
                case alTop:
                    return x->top_ < y->top_;
                case alBottom:
                    return x->top_ + x->height_ > y->top_ + y->height_;
                case alLeft:
                    return x->left_ < y->left_;
                case alRight:
                    return x->left_ + x->width_ > y->left_ + y->width_;
                default:
                    return false;
            }
        });
        return v;
    };
    for (TControl* c : collect(alTop)) {
        int h = outerH(c);
        placed(c, Rect(area.Left, area.Top, area.Right, area.Top + h));
        area.Top += h;
    }
    for (TControl* c : collect(alBottom)) {
        int h = outerH(c);
        placed(c, Rect(area.Left, area.Bottom - h, area.Right, area.Bottom));
        area.Bottom -= h;
    }
    for (TControl* c : collect(alLeft)) {
        int w = outerW(c);
        placed(c, Rect(area.Left, area.Top, area.Left + w, area.Bottom));
        area.Left += w;
    }
    for (TControl* c : collect(alRight)) {
        int w = outerW(c);
        placed(c, Rect(area.Right - w, area.Top, area.Right, area.Bottom));
        area.Right -= w;
    }
    // Client children do not shrink the area, so several of them lie on top of each other.
    for (TControl* c : collect(alClient)) placed(c, area);
    aligning_ = false;
}

void TWinControl::Resized() {
    // Anchored children follow the new size; aligned ones are laid out again.
    int w = ClientWidth(), h = ClientHeight();
    // lastW_ starts at -1, so the first call just records a size: there is no earlier one to
    // measure a change from.
    if (lastW_ >= 0 && (w != lastW_ || h != lastH_)) {
        int dw = w - lastW_, dh = h - lastH_;
        for (TControl* c : controls_) {
            if (c->align_ != alNone) continue;
            int l = c->left_, t = c->top_, cw = c->width_, ch = c->height_;
            TAnchors a = c->anchors_;
            // When the width grows from 100 to 140, a child anchored on both sides becomes 40
            // wider, one anchored right moves by 40, one anchored to neither side moves by 20, and
            // one anchored left stays. The vertical rules below are the same.
            if ((a & akRight) && (a & akLeft))
                cw += dw;
            else if (a & akRight)
                l += dw;
            else if (!(a & akLeft))
                l += dw / 2;
            if ((a & akBottom) && (a & akTop))
                ch += dh;
            else if (a & akBottom)
                t += dh;
            else if (!(a & akTop))
                t += dh / 2;
            c->SetBounds(l, t, cw, ch);
        }
    }
    lastW_ = w;
    lastH_ = h;
    // Realign comes before the base call, so an OnResize handler finds the children already in
    // place.
    Realign();
    TControl::Resized();
}

void TWinControl::SetTabOrder(int v) {
    tabOrder_ = v;
    Changed("TabOrder");
}
void TWinControl::SetTabStop(bool v) {
    tabStop_ = v;
    Changed("TabStop");
}
// Every ancestor must be visible and enabled as well, and the chain must end in a form.
bool TWinControl::CanFocus() const {
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return ParentForm() != nullptr;
}
bool TWinControl::Focused() const {
    TForm* f = ParentForm();
    return f && f->ActiveControl() == this;
}
void TWinControl::SetFocus() {
    TForm* f = ParentForm();
    if (!f || f == static_cast<TControl*>(this)) return;
    TWinControl* old = f->ActiveControl();
    if (old == this) return;
    // The form's active control changes before the exit and enter events, so an OnExit handler
    // already sees the new one. The view is told last.
    f->SetActiveControl(this);
    if (old) old->DoExit();
    DoEnter();
    if (View* v = Application::GetView()) v->SetFocus(this);
}

TWinControl* TWinControl::FindNextControl(TWinControl* from, bool forward, bool checkTabStop,
                                          bool checkParent) const {
    std::vector<TWinControl*> list;
    std::function<void(const TWinControl*)> walk = [&](const TWinControl* w) {
        std::vector<TWinControl*> kids;
        for (TControl* c : w->controls_)
            if (auto* k = dynamic_cast<TWinControl*>(c)) kids.push_back(k);
        // Siblings with the same tab order keep their z-order. SetTabOrder does not renumber the
        // others, so duplicates can occur.
        std::stable_sort(kids.begin(), kids.end(), [](TWinControl* a, TWinControl* b) {
            return a->tabOrder_ < b->tabOrder_;
        });
        for (TWinControl* k : kids) {
            // A parent comes before its children, so the list is the whole subtree in tab
            // sequence.
            list.push_back(k);
            walk(k);
        }
    };
    walk(this);
    if (list.empty()) return nullptr;
    auto it = std::find(list.begin(), list.end(), from);
    // If the starting control is not in the list, the start is chosen so that the first step lands
    // on the first entry going forward, or on the last going backward.
    size_t start =
        it == list.end() ? (forward ? list.size() - 1 : 0) : static_cast<size_t>(it - list.begin());
    for (size_t step = 1; step <= list.size(); ++step) {
        // Going backward in a list of 4 from index 1, the steps visit 0, 3, 2 and then 1. The
        // starting control is thus tried last and can be returned when no other qualifies.
        size_t i = forward ? (start + step) % list.size()
                           : (start + list.size() - step % list.size()) % list.size();
        TWinControl* c = list[i];
        if (checkTabStop && !c->tabStop_) continue;
        if (checkParent && c->Parent() != this) continue;
        if (!c->CanFocus()) continue;
        return c;
    }
    return nullptr;
}

// The key is offered in turn to the form's preview, the form's menu shortcuts, this control's own
// handler and the dialog keys. Whoever sets it to zero ends the chain.
bool TWinControl::DoKeyDown(uint16_t& key, TShiftState shift) {
    TForm* f = ParentForm();
    if (f && f != static_cast<TControl*>(this) && f->KeyPreview()) {
        f->KeyDown(key, shift);
        if (!key) return true;
    }
    if (f && f->Menu() && key && f->Menu()->IsShortCut(ShortCut(key, shift))) {
        key = 0;
        return true;
    }
    KeyDown(key, shift);
    // Applies without modifier keys, and after KeyDown, so a control that uses Return or Escape
    // itself can zero the key and keep the dialog buttons from firing.
    if (f && !shift && (key == VK_RETURN || key == VK_ESCAPE)) {
        // Dialog keys: Return presses the focused button, else the form's default button;
        // Escape presses its cancel button.
        TButton* target = key == VK_RETURN ? dynamic_cast<TButton*>(this) : nullptr;
        std::function<void(TWinControl*)> find = [&](TWinControl* w) {
            for (TControl* c : w->ControlList()) {
                if (target) return;
                // A hidden or disabled container is skipped together with everything in it. The
                // search goes depth first, and the first matching button wins.
                if (!c->Visible() || !c->Enabled()) continue;
                if (auto* b = dynamic_cast<TButton*>(c);
                    b && (key == VK_RETURN ? b->Default() : b->Cancel()))
                    target = b;
                else if (auto* wc = dynamic_cast<TWinControl*>(c))
                    find(wc);
            }
        };
        if (!target) find(f);
        if (target) {
            // Cleared before the click so that the caller sees the key as consumed.
            key = 0;
            target->Click();
            return true;
        }
    }
    return key == 0;
}
bool TWinControl::DoKeyUp(uint16_t& key, TShiftState shift) {
    TForm* f = ParentForm();
    // The test against this keeps a form that holds the focus itself from getting the same key
    // twice, once as preview and once below.
    if (f && f != static_cast<TControl*>(this) && f->KeyPreview()) {
        f->KeyUp(key, shift);
        if (!key) return true;
    }
    KeyUp(key, shift);
    return key == 0;
}
bool TWinControl::DoKeyPress(char& key) {
    TForm* f = ParentForm();
    if (f && f != static_cast<TControl*>(this) && f->KeyPreview()) {
        f->KeyPress(key);
        if (!key) return true;
    }
    KeyPress(key);
    return key == 0;
}
void TWinControl::KeyDown(uint16_t& key, TShiftState shift) {
    if (OnKeyDown) OnKeyDown(this, key, shift);
}
void TWinControl::KeyUp(uint16_t& key, TShiftState shift) {
    if (OnKeyUp) OnKeyUp(this, key, shift);
}
void TWinControl::KeyPress(char& key) {
    if (OnKeyPress) OnKeyPress(this, key);
}
void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}
void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

UI_DEFINE_CLASS(TCustomControl, TWinControl, {})
void TCustomControl::PaintTo(Painter& p) {
    // The canvas borrows the painter for this call. Putting the old one back keeps it from holding
    // a pointer to a painter that may be gone, and lets nested calls work.
    Painter* old = canvas_.GetPainter();
    canvas_.SetPainter(&p);
    Paint();
    canvas_.SetPainter(old);
}
// Descendants that draw themselves override this; calling the base version then still raises
// OnPaint.
void TCustomControl::Paint() {
    if (OnPaint) OnPaint(this);
}

UI_DEFINE_CLASS(TGraphicControl, TControl, {})
void TGraphicControl::PaintTo(Painter& p) {
    // Same borrowing of the painter as in TCustomControl, but the base Paint is empty, so a
    // descendant has to override it to draw something.
    Painter* old = canvas_.GetPainter();
    canvas_.SetPainter(&p);
    Paint();
    canvas_.SetPainter(old);
}

}  // namespace ui
