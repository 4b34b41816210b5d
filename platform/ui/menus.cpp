/*
 * Keeps menus as trees of items and reports changes in them to the menu that holds them. Each
 * TMenu has a root item that is never shown as an entry of its own and carries the pointer to the
 * menu; an item finds its menu by climbing to that root. Setters call MenuChanged, which goes
 * through ItemChanged to the menu's Changed("Items"), and for an item outside a menu it does
 * nothing. Parent links do not own: an item's lifetime is up to its owner, or to Delete when it
 * has none.
 */
#include "menus.h"

#include <algorithm>

#include "forms.h"
#include "sysutils.h"

namespace ui {

// The true, false and 0 values repeat the initial values of the fields in the class, so the two
// have to be kept in step.
UI_DEFINE_CLASS(
    TMenuItem, TComponent,
    {prop::Str("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption, "TCaption"),
     prop::Bool("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked, false),
     prop::Bool("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled, true),
     prop::Bool("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible, true),
     prop::Int("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut, 0, "TShortCut"),
     prop::Bool("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem, false),
     prop::Int("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex, 0, "Byte"),
     prop::Bool("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck, false)})

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}
TMenuItem::~TMenuItem() {
    // Children are detached, not deleted; without this they would keep a pointer to a dead parent.
    for (TMenuItem* c : items_) c->parent_ = nullptr;
    if (parent_) parent_->Remove(this);
}
TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* i = this;
    while (i->parent_) i = i->parent_;
    // Only a menu's root has menu_ set, so an item in a detached tree gets null.
    return i->menu_;
}
void TMenuItem::MenuChanged(std::string_view prop) {
    if (TMenu* m = GetParentMenu()) m->ItemChanged(this, prop);
}
void TMenuItem::SetCaption(const std::string& c) {
    caption_ = c;
    MenuChanged("Caption");
}
void TMenuItem::SetChecked(bool v) {
    if (v == checked_) return;
    checked_ = v;
    // Siblings are cleared directly and not through SetChecked, each with its own notice. With A
    // and B in group 1 and A checked, checking B reports A and then B; a radio item of group 2 is
    // left alone.
    if (v && radioItem_ && parent_)
        for (TMenuItem* s : parent_->items_)
            if (s != this && s->radioItem_ && s->groupIndex_ == groupIndex_ && s->checked_) {
                s->checked_ = false;
                s->MenuChanged("Checked");
            }
    MenuChanged("Checked");
}
void TMenuItem::SetEnabled(bool v) {
    enabled_ = v;
    MenuChanged("Enabled");
}
void TMenuItem::SetVisible(bool v) {
    visible_ = v;
    MenuChanged("Visible");
}
void TMenuItem::SetShortCut(TShortCut s) {
    shortCut_ = s;
    MenuChanged("ShortCut");
}
void TMenuItem::SetRadioItem(bool v) {
    radioItem_ = v;
    MenuChanged("Checked");
}
void TMenuItem::Add(TMenuItem* item) {
    Insert(Count(), item);
}
void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item) return;
    // Leaving the old parent comes before the clamp because it may be this same item. With A, B,
    // C, Add(A) asks for index 3; after the removal two remain, 3 becomes 2 and the order is B, C,
    // A.
    if (item->parent_) item->parent_->Remove(item);
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
    MenuChanged("Items");
}
void TMenuItem::Remove(TMenuItem* item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return;
    items_.erase(it);
    item->parent_ = nullptr;
    // An item being destroyed sends no notice about its children.
    if (!Destroying()) MenuChanged("Items");
}
void TMenuItem::Delete(int index) {
    // Items throws for an index out of range. Remove has cleared parent_ by the time of the
    // delete, so the destructor does not look for the item in this list again.
    TMenuItem* item = Items(index);
    Remove(item);
    if (!item->Owner()) delete item;
}
void TMenuItem::Clear() {
    while (Count()) Delete(Count() - 1);
}
int TMenuItem::IndexOf(const TMenuItem* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}
// Looks at direct children only. "&" is taken out on both sides, so "open" finds "&Open".
TMenuItem* TMenuItem::Find(const std::string& caption) const {
    auto strip = [](std::string s) { return StringReplaceAll(std::move(s), "&", ""); };
    for (TMenuItem* i : items_)
        if (SameText(strip(i->caption_), strip(caption))) return i;
    return nullptr;
}
void TMenuItem::Click() {
    if (!enabled_) return;
    // The toggle comes before OnClick, so the handler sees the new state.
    if (autoCheck_) SetChecked(!checked_);
    if (OnClick) OnClick(this);
}

UI_DEFINE_CLASS(TMenu, TComponent, {})
TMenu::TMenu(TComponent* owner) : TComponent(owner), root_(nullptr) {
    // The root has no owner, since it is a member and goes with the menu.
    root_.menu_ = this;
}
TMenu::~TMenu() {
    // root_ is destroyed after this body; with the link cut, nothing can be reported to a menu
    // that is going away.
    root_.menu_ = nullptr;
}
bool TMenu::IsShortCut(TShortCut sc) {
    // Zero means "no shortcut" and is what items start with, so it would match the first item
    // without one.
    if (!sc) return false;
    std::function<TMenuItem*(TMenuItem&)> find = [&](TMenuItem& m) -> TMenuItem* {
        for (int i = 0; i < m.Count(); ++i) {
            TMenuItem* c = m.Items(i);
            // A hidden or disabled item hides its whole subtree from the search. Otherwise the
            // first match in menu order, depth first, wins.
            if (!c->Visible() || !c->Enabled()) continue;
            if (c->ShortCut() == sc) return c;
            if (TMenuItem* r = find(*c)) return r;
        }
        return nullptr;
    };
    TMenuItem* hit = find(root_);
    if (!hit) return false;
    hit->Click();
    return true;
}
void TMenu::ItemChanged(TMenuItem*, std::string_view) {
    Changed("Items");
}

UI_DEFINE_CLASS(TMainMenu, TMenu, {})
void TMainMenu::Merge(TMainMenu* other) {
    if (!other || other == this) return;
    // Taking the items out first keeps a repeated merge from listing them twice. merged_ only
    // points to them; they stay children of the other menu.
    Unmerge(other);
    for (int i = 0; i < other->Items().Count(); ++i) merged_.push_back(other->Items().Items(i));
    Changed("Items");
}
void TMainMenu::Unmerge(TMainMenu* other) {
    if (!other) return;
    for (int i = 0; i < other->Items().Count(); ++i)
        merged_.erase(std::remove(merged_.begin(), merged_.end(), other->Items().Items(i)),
                      merged_.end());
    Changed("Items");
}

UI_DEFINE_CLASS(TPopupMenu, TMenu, {})
std::function<void(TPopupMenu*, int, int)>& TPopupMenu::ShowHook() {
    // Created on the first call, so the hook can be set at any time, even during static
    // initialisation.
    static std::function<void(TPopupMenu*, int, int)> h;
    return h;
}
void TPopupMenu::Popup(int x, int y) {
    // The handler runs before the menu is shown and can still change its items.
    if (OnPopup) OnPopup(this);
    if (ShowHook()) ShowHook()(this, x, y);
}

// The item has no parent yet, so these setters notify no menu. With a null owner, the caller holds
// it until it is added, and Delete on its parent frees it.
TMenuItem* NewItem(TComponent* owner, const std::string& caption, TShortCut sc, bool checked,
                   bool enabled, TNotifyEvent onClick, const std::string& name) {
    auto* m = new TMenuItem(owner);
    if (!name.empty()) m->SetName(name);
    m->SetCaption(caption);
    m->SetShortCut(sc);
    m->SetChecked(checked);
    m->SetEnabled(enabled);
    m->OnClick = std::move(onClick);
    return m;
}

}  // namespace ui
