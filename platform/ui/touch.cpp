/*
 * Builds two composite controls out of ordinary buttons and panels. A spinner keeps its state in
 * columns_: button clicks arrive at Step, which wraps the value, updates the column's panel and
 * then raises OnChange, while SetValue does the same without the event. The keypad holds no text
 * itself; a key click goes through Press, which edits or notifies Target. Both place their
 * children in arrange, run once the children exist and again on a resize.
 */
#include "touch.h"

#include <initializer_list>
#include <string>

namespace ui {

UI_DEFINE_CLASS(TSpinner, TPanel, {})

TSpinner::TSpinner(TComponent* owner) : TPanel(owner) {
    SetBevelOuter(bvNone);
    SetCaption("");
    SetBounds(0, 0, 300, 200);
}

// Maps v into the closed range by a modulo over its span. For 0 to 59 the span is 60, so 60 gives
// 0, and -1 leaves the remainder -1, which becomes 59.
int TSpinner::wrap(const Column& c, int v) const {
    const int span = c.maximum - c.minimum + 1;
    if (span <= 0) return c.minimum;
    int r = (v - c.minimum) % span;
    if (r < 0) r += span;
    return c.minimum + r;
}

int TSpinner::AddColumn(int minimum, int maximum, int step) {
    Column c;
    c.minimum = minimum;
    c.maximum = maximum < minimum ? minimum : maximum;
    c.step = step < 1 ? 1 : step;
    c.value = minimum;
    // Taken before the push_back, so the child names and the click handlers carry the position the
    // column will have.
    const int index = static_cast<int>(columns_.size());
    const std::string n = std::to_string(index);
    c.up = new TButton(this);
    c.up->SetName("up" + n);
    c.up->SetParent(this);
    c.up->SetCaption("+");
    c.down = new TButton(this);
    c.down->SetName("down" + n);
    c.down->SetParent(this);
    c.down->SetCaption("-");
    c.value_panel = new TPanel(this);
    c.value_panel->SetName("value" + n);
    c.value_panel->SetParent(this);
    c.value_panel->SetBevelOuter(bvLowered);
    for (TButton* b : {c.up, c.down}) {
        const int dir = b == c.up ? 1 : -1;
        b->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
            if (OnPress) OnPress(this);
        };
        b->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) {
            if (OnRelease) OnRelease(this);
        };
        // Captures the index and not a Column pointer, because a later push_back may move the
        // columns in memory.
        b->OnClick = [this, index, dir](TObject*) { Step(index, dir); };
    }
    columns_.push_back(c);
    show(columns_.back());
    arrange();
    return index;
}

int TSpinner::Value(int column) const {
    return column >= 0 && column < ColumnCount() ? columns_[static_cast<size_t>(column)].value : 0;
}

void TSpinner::SetValue(int column, int value) {
    if (column < 0 || column >= ColumnCount()) return;
    Column& c = columns_[static_cast<size_t>(column)];
    c.value = wrap(c, value);
    show(c);
}

void TSpinner::Step(int column, int direction) {
    if (column < 0 || column >= ColumnCount()) return;
    Column& c = columns_[static_cast<size_t>(column)];
    // Only the sign of direction counts, and 0 steps up. In a column 0 to 59 with step 5, 58 goes
    // to 63 and wraps to 3.
    c.value = wrap(c, c.value + (direction < 0 ? -c.step : c.step));
    show(c);
    if (OnChange) OnChange(this);
}

void TSpinner::show(Column& c) {
    std::string t = std::to_string(c.value);
    // Pads one digit to two when the column can reach 10: 7 shows as 07 in 0 to 59 but as 7 in 0
    // to 9.
    if (c.maximum >= 10 && c.value >= 0 && c.value < 10) t = "0" + t;
    c.value_panel->SetCaption(t);
}

void TSpinner::Resized() {
    TPanel::Resized();
    arrange();
}

void TSpinner::arrange() {
    const int n = ColumnCount();
    // Also keeps the division by n below from dividing by zero.
    if (n == 0) return;
    const int w = ClientWidth() / n, h = ClientHeight();
    // The value panel takes what the two buttons leave, so rounding opens no gap: a height of 203
    // gives 50, 103 and 50.
    const int bh = h / 4, vh = h - 2 * bh;
    for (int i = 0; i < n; ++i) {
        Column& c = columns_[static_cast<size_t>(i)];
        c.up->SetBounds(i * w + 2, 0, w - 4, bh);
        c.value_panel->SetBounds(i * w + 2, bh, w - 4, vh);
        c.down->SetBounds(i * w + 2, bh + vh, w - 4, bh);
        // The wheel's font in the sizes of its parts.
        for (TControl* part : std::initializer_list<TControl*>{c.up, c.value_panel, c.down}) {
            part->Font().SetName(Font().Name());
            part->Font().SetColor(Font().Color());
        }
        c.value_panel->SetColor(Color());
        c.value_panel->Font().SetHeight(-(vh * 2 / 3 > 8 ? vh * 2 / 3 : 8));
        c.up->Font().SetHeight(-(bh / 2 > 8 ? bh / 2 : 8));
        c.down->Font().SetHeight(-(bh / 2 > 8 ? bh / 2 : 8));
    }
}

UI_DEFINE_CLASS(TTouchKeyboard, TPanel, {})

TTouchKeyboard::TTouchKeyboard(TComponent* owner) : TPanel(owner) {
    SetBevelOuter(bvNone);
    SetCaption("");
    SetBounds(0, 0, 240, 320);
    const char* captions[] = {"7", "8", "9", "4", "5", "6", "1", "2", "3", "<-", "0", "Enter"};
    int i = 0;
    for (const char* k : captions) {
        auto* b = new TButton(this);
        // Numbered by position, not by digit: key0 is the 7 and key10 the 0.
        b->SetName("key" + std::to_string(i++));
        b->SetParent(this);
        b->SetCaption(k);
        const std::string key = k;
        b->OnClick = [this, key](TObject*) { Press(key); };
        keys_.push_back(b);
    }
    // The keys did not exist yet when SetBounds ran above, so they are placed here.
    arrange();
}

void TTouchKeyboard::Press(const std::string& key) {
    if (!Target) return;
    if (key == "Enter") {
        uint16_t vk = 13;
        char ch = '\r';
        Target->DoKeyDown(vk, 0);
        Target->DoKeyPress(ch);
        return;
    }
    std::string t = Target->Text();
    if (key == "<-") {
        if (!t.empty()) t.pop_back();
    } else {
        t += key;
    }
    Target->SetText(t);
}

void TTouchKeyboard::Resized() {
    TPanel::Resized();
    arrange();
}

void TTouchKeyboard::arrange() {
    const int w = ClientWidth() / 3, h = ClientHeight() / 4;
    for (size_t i = 0; i < keys_.size(); ++i) {
        // The caption order is the layout, three keys to a row. With a client area of 240 by 320,
        // key 4 falls in column 1, row 1 and starts at 82, 82.
        const int col = static_cast<int>(i % 3), row = static_cast<int>(i / 3);
        keys_[i]->SetBounds(col * w + 2, row * h + 2, w - 4, h - 4);
        keys_[i]->Font().SetName(Font().Name());
        keys_[i]->Font().SetColor(Font().Color());
        keys_[i]->Font().SetHeight(-(h / 3 > 8 ? h / 3 : 8));
    }
}

}  // namespace ui
