#include "HexEdit.h"

#include <cstdio>

#include "Globalvariables.h"
#include "clipbrd.h"
#include "sysutils.h"

UI_DEFINE_CLASS(THexEdit, ui::TEdit,
                {ui::prop::Int("Digits", &THexEdit::Digits, &THexEdit::SetDigits, 1)})

THexEdit::THexEdit(ui::TComponent* owner) : ui::TEdit(owner) {
    SetText("0");
}

THexEdit::~THexEdit() = default;

uint32_t THexEdit::GetValue() {
    const std::string& t = Text();
    bool hex = !t.empty() && t.size() <= 8;
    uint32_t v = 0;
    for (char c : t) {
        const bool digit =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        hex = hex && digit;
        if (digit) v = v * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    // Leading zeros beyond eight digits still read as a 32-bit number.
    if (!hex && t.size() > 8) {
        const size_t first = t.find_first_not_of('0');
        const std::string rest = first == std::string::npos ? "0" : t.substr(first);
        if (rest.size() <= 8 &&
            rest.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
            hex = true;
            v = static_cast<uint32_t>(std::stoul(rest, nullptr, 16));
        }
    }
    if (!hex) {
        SetValue(minValue_);
        return minValue_;
    }
    return v;
}

void THexEdit::SetValue(uint32_t v) {
    const int caret = SelStart();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", std::max(digits_, 1) > 8 ? 8 : std::max(digits_, 0),
                  CheckValue(v));
    std::string text = buf;
    if (digits_ > 8)
        text.insert(0, static_cast<size_t>(digits_ - static_cast<int>(text.size())), '0');
    SetText(text);
    SetSelStart(caret);
}

uint32_t THexEdit::CheckValue(uint32_t v) const {
    if (minValue_ == maxValue_) return v;
    if (v < minValue_) return minValue_;
    if (v > maxValue_) return maxValue_;
    return v;
}

void THexEdit::SetDigits(int32_t d) {
    digits_ = d;
    SetValue(GetValue());
}

void THexEdit::SetMinValue(uint32_t v) {
    minValue_ = v;
    if (GetValue() < minValue_) SetValue(minValue_);
}

void THexEdit::SetMaxValue(uint32_t v) {
    maxValue_ = v;
    if (GetValue() > maxValue_) SetValue(maxValue_);
}

bool THexEdit::IsValidChar(char Key) const {
    const auto k = static_cast<unsigned char>(Key);
    if (Key == Globalvariables::DecimalSeparator.load()) return true;
    if ((k >= '0' && k <= '9') || (k >= 'a' && k <= 'f') || (k >= 'A' && k <= 'F')) return true;
    return k < 0x32 && k != 13;
}

void THexEdit::Up(ui::TObject*) {
    if (ReadOnly()) {
        ui::MessageBeep();
        return;
    }
    SetValue(GetValue() + Increment);
}

void THexEdit::Down(ui::TObject*) {
    if (ReadOnly()) {
        ui::MessageBeep();
        return;
    }
    SetValue(GetValue() - Increment);
}

void THexEdit::KeyDown(uint16_t& Key, ui::TShiftState Shift) {
    if (Key == ui::VK_UP || Key == ui::VK_DOWN) {
        Key == ui::VK_UP ? Up(this) : Down(this);
        Key = 0;
        return;
    }
    // Cut and paste end here: nothing is cut or pasted.
    const bool cut =
        (Key == 'X' && Shift == ui::ssCtrl) || (Key == ui::VK_DELETE && Shift == ui::ssShift);
    const bool paste =
        (Key == 'V' && Shift == ui::ssCtrl) || (Key == ui::VK_INSERT && Shift == ui::ssShift);
    if (cut || paste) {
        Key = 0;
        return;
    }
    ui::TEdit::KeyDown(Key, Shift);
}

void THexEdit::KeyPress(char& Key) {
    if (!IsValidChar(Key)) {
        Key = 0;
        ui::MessageBeep();
    }
    if (Key == 0) return;
    if (Key >= 'a' && Key <= 'f') Key = static_cast<char>(Key - 'a' + 'A');
    std::string t = Text();
    const int caret = std::clamp(SelStart(), 0, static_cast<int>(t.size()));
    const bool hexDigit = (Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'F');
    if (Key == 8 && Overwrite) {
        // Backspace only moves the caret.
        SetSelLength(0);
        SetSelStart(std::max(caret - 1, 0));
        Key = 0;
        return;
    }
    if (Key == 22 || Key == 24) {  // the paste and cut characters
        Key = 0;
        return;
    }
    if (ReadOnly() || (static_cast<unsigned char>(Key) < 0x20 && Key != 8)) {
        ui::TEdit::KeyPress(Key);
        return;
    }
    // The edit's own typing: a selection is replaced; in overwrite mode a digit takes the place of
    // the character right of the caret, which goes without a change notification of its own.
    const int selEnd = std::clamp(caret + SelLength(), caret, static_cast<int>(t.size()));
    t.erase(static_cast<size_t>(caret), static_cast<size_t>(selEnd - caret));
    int pos = caret;
    if (Key == 8) {
        if (selEnd == caret && caret > 0) t.erase(static_cast<size_t>(--pos), 1);
    } else {
        if (hexDigit && Overwrite && selEnd == caret && static_cast<size_t>(caret) < t.size()) {
            t.erase(static_cast<size_t>(caret), 1);
            suppressChange_ = true;
            SetText(t);
            suppressChange_ = false;
        }
        if (MaxLength() > 0 && static_cast<int>(t.size()) >= MaxLength()) {
            Key = 0;
            return;
        }
        t.insert(static_cast<size_t>(pos++), 1, Key);
    }
    SetModified(true);
    SetText(t);
    SetSelLength(0);
    SetSelStart(pos);
    Key = 0;
}

void THexEdit::DoEnter() {
    if (AutoSelect) SelectAll();
    ui::TEdit::DoEnter();
}

void THexEdit::DoExit() {
    SetValue(GetValue());
    ui::TEdit::DoExit();
}

void THexEdit::Change() {
    if (!suppressChange_) ui::TEdit::Change();
}
