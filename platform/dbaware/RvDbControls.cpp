/*
 * Shows fields of a table's current row in form controls and hands typed text back to the table. A
 * bound control adds a callback to OnDataChange and reads its field again when that fires; typing
 * goes the other way, through UserSetText to the table's Edit. The on-screen keyboard also ends in
 * UserSetText, so its keys take the same path. Navigator and pager arrange child controls and
 * report clicks or page changes through callbacks.
 */
#include "RvDbControls.h"

#include "forms.h"

// ---- TRvDBEdit

TRvDBEdit::TRvDBEdit(ui::TComponent* owner) : ui::TEdit(owner) {}

// The callback holds this control and is not taken back here, so the control has to live as long
// as the table raises OnDataChange. The direct Sync shows the present row without waiting for a
// change.
void TRvDBEdit::Bind(dbl::TRvTable* table, const std::string& field) {
    table_ = table;
    field_ = field;
    table_->OnDataChange.push_back([this] { Sync(); });
    Sync();
}

// Does nothing while UserSetText runs, so a change reported for the user's own typing cannot write
// over it. Without a row RecNo is -1 and the edit is disabled.
void TRvDBEdit::Sync() {
    if (syncing_ || !table_) return;
    syncing_ = true;
    SetText(table_->FieldText(field_));
    SetEnabled(table_->RecNo() >= 0);
    syncing_ = false;
}

// A MaxLength of 0 sets no limit; with 3, "abcd" is cut to "abc". The table gets Text(), what the
// base edit holds after the call, not the argument.
void TRvDBEdit::UserSetText(const std::string& s) {
    std::string text = MaxLength() > 0 && static_cast<int>(s.size()) > MaxLength()
                           ? s.substr(0, static_cast<size_t>(MaxLength()))
                           : s;
    syncing_ = true;
    ui::TEdit::UserSetText(text);
    if (table_) table_->Edit(field_, Text());
    syncing_ = false;
}

// ---- TRvDBText

TRvDBText::TRvDBText(ui::TComponent* owner) : ui::TLabel(owner) {}

void TRvDBText::Bind(dbl::TRvTable* table, const std::string& field) {
    table_ = table;
    field_ = field;
    const auto sync = [this] { SetCaption(table_->FieldText(field_)); };
    table_->OnDataChange.push_back(sync);
    sync();
}

// ---- TRvDBNavigator

TRvDBNavigator::TRvDBNavigator(ui::TComponent* owner) : ui::TPanel(owner) {
    SetCaption("");
    SetShowCaption(false);
    SetBevelOuter(ui::bvNone);
    // Captions, buttons_ and visible_ are all indexed by the Button enum, so a new button needs
    // the same place in each.
    const char* captions[nbCount] = {"|<", "<", ">", ">|", "+", "-"};
    for (int i = 0; i < nbCount; ++i) {
        ui::TButton& b = *buttons_[i];
        b.SetParent(this);
        b.SetCaption(captions[i]);
        b.OnClick = [this, i](ui::TObject*) {
            if (OnClickButton) OnClickButton(static_cast<Button>(i));
        };
    }
    Arrange();
}

void TRvDBNavigator::SetButtonVisible(Button b, bool visible) {
    visible_[b] = visible;
    Arrange();
}

bool TRvDBNavigator::ButtonVisible(Button b) const {
    return visible_[b];
}

void TRvDBNavigator::SetEnabled(bool v) {
    ui::TPanel::SetEnabled(v);
    for (ui::TButton* b : buttons_) b->SetEnabled(v);
}

void TRvDBNavigator::Arrange() {
    for (int i = 0; i < nbCount; ++i) {
        buttons_[i]->SetVisible(visible_[i]);
        if (visible_[i]) {
            buttons_[i]->SetAlign(ui::alTop);
            buttons_[i]->SetHeight(40);
        }
    }
}

// ---- TRvDirectoryEdit

TRvDirectoryEdit::TRvDirectoryEdit(ui::TComponent* owner) : ui::TPanel(owner) {
    SetCaption("");
    SetShowCaption(false);
    SetBevelOuter(ui::bvNone);
    SetHeight(32);
    Button.SetParent(this);
    Button.SetAlign(ui::alRight);
    Button.SetWidth(80);
    Button.SetCaption("Select");
    Edit.SetParent(this);
    Edit.SetAlign(ui::alClient);
}

void TRvDirectoryEdit::SetEnabled(bool v) {
    ui::TPanel::SetEnabled(v);
    Edit.SetEnabled(v);
    Button.SetEnabled(v);
}

// ---- TRvTabPager

TRvTabPage::TRvTabPage(ui::TComponent* owner) : ui::TPanel(owner) {
    SetCaption("");
    SetShowCaption(false);
    SetBevelOuter(ui::bvNone);
    SetAnchors(ui::akLeft | ui::akTop | ui::akRight | ui::akBottom);
    SetVisible(false);
}

// The page stays hidden until SetActivePage picks it; its entry in pages_ is what lets the pager
// size and hide it.
void TRvTabPage::SetPager(TRvTabPager* pager) {
    SetParent(pager);
    SetBounds(0, 0, pager->ClientWidth(), pager->ClientHeight());
    pager->pages_.push_back(this);
}

void TRvTabPager::Resized() {
    ui::TPanel::Resized();
    for (TRvTabPage* p : pages_) p->SetBounds(0, 0, ClientWidth(), ClientHeight());
}

TRvTabPager::TRvTabPager(ui::TComponent* owner) : ui::TPanel(owner) {
    SetCaption("");
    SetShowCaption(false);
    SetBevelOuter(ui::bvNone);
}

void TRvTabPager::SetActivePage(TRvTabPage* page) {
    if (page == active_) return;
    // Set before OnShow runs, so a handler already sees the new page in ActivePage. A null page
    // hides them all.
    active_ = page;
    for (TRvTabPage* p : pages_)
        if (p != page) p->SetVisible(false);
    if (page) {
        page->SetVisible(true);
        if (page->OnShow) page->OnShow(page);
    }
}

// ---- TRvTouchKeyboard

namespace {
const char* const kKeyRows[] = {"1234567890-", "QWERTZUIOP.", "ASDFGHJKL:/", "YXCVBNM,' "};
}

TRvTouchKeyboard::TRvTouchKeyboard(ui::TComponent* owner) : ui::TPanel(owner) {
    SetCaption("");
    SetShowCaption(false);
    SetBevelOuter(ui::bvNone);
    for (const char* row : kKeyRows) {
        for (const char* k = row; *k; ++k) {
            // Keys never take the focus, so they type into the field that has it.
            auto* b = new ui::TSpeedButton(this);
            b->SetParent(this);
            const std::string key(1, *k);
            b->SetCaption(key == " " ? "Space" : key);
            b->OnClick = [this, key](ui::TObject*) { Press(key); };
            keys_.push_back(b);
        }
    }
    auto* back = new ui::TSpeedButton(this);
    back->SetParent(this);
    back->SetCaption("<-");
    back->OnClick = [this](ui::TObject*) { Press("\b"); };
    keys_.push_back(back);
    Arrange();
}

// A set Target wins over the form's active control, which counts only if it is an edit. Keys are
// appended at the end of the text.
void TRvTouchKeyboard::Press(const std::string& key) {
    ui::TCustomEdit* target = Target;
    if (!target) {
        if (ui::TForm* f = ParentForm())
            target = dynamic_cast<ui::TCustomEdit*>(f->ActiveControl());
    }
    if (!target || !target->Enabled() || target->ReadOnly()) return;
    std::string text = target->Text();
    if (key == "\b") {
        if (!text.empty()) text.pop_back();
    } else {
        text += key;
    }
    target->UserSetText(text);
}

void TRvTouchKeyboard::Resized() {
    ui::TPanel::Resized();
    Arrange();
}

// Relies on keys_ holding every key in kKeyRows order with the backspace last, so the constructor
// calls it at its end. At 440 by 200, five rows make keys 40 high, and 40 wide in a row of 11 or
// 44 in the row of 10.
void TRvTouchKeyboard::Arrange() {
    const int rows = 5;
    const int h = std::max(1, Height() / rows);
    size_t i = 0;
    int r = 0;
    for (const char* row : kKeyRows) {
        const int n = static_cast<int>(std::char_traits<char>::length(row));
        const int w = std::max(1, Width() / n);
        for (int c = 0; c < n; ++c, ++i) keys_[i]->SetBounds(c * w, r * h, w, h);
        ++r;
    }
    keys_[i]->SetBounds(0, r * h, Width(), h);
}
