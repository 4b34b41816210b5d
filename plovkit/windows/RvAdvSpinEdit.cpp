#include "RvAdvSpinEdit.h"

#include <cmath>

#include "RvIniFile.h"

UI_DEFINE_CLASS(
    TRvAdvSpinEdit, ui::TFloatSpinEdit,
    {ui::prop::Str("IniKey", &TRvAdvSpinEdit::IniKey, &TRvAdvSpinEdit::SetIniKey),
     ui::prop::Str("IniSection", &TRvAdvSpinEdit::IniSection, &TRvAdvSpinEdit::SetIniSection),
     ui::prop::Float("StdValue", &TRvAdvSpinEdit::StdValue, &TRvAdvSpinEdit::SetStdValue, "Single"),
     ui::prop::Str("LabelCaption", &TRvAdvSpinEdit::LabelCaption,
                   &TRvAdvSpinEdit::SetLabelCaption)})

namespace {
const std::string kEmpty;
constexpr int kLabelGap = 4;
}  // namespace

TRvAdvSpinEdit::TRvAdvSpinEdit(ui::TComponent* owner) : ui::TFloatSpinEdit(owner) {
    Font().SetName("Helvetica");
    Font().SetSize(12);
    SetAlignWithMargins(true);
    SetMargins(ui::TRect{0, 0, 0, 0});
    SetCheckMinValue(true);
    SetCheckMaxValue(true);
}

TRvAdvSpinEdit::~TRvAdvSpinEdit() = default;

int TRvAdvSpinEdit::Value() const {
    return static_cast<int>(std::trunc(FloatValue()));
}

void TRvAdvSpinEdit::SetValue(int v) {
    if (minInt_ != maxInt_) {
        if (CheckMinValue() && v < minInt_) v = minInt_;
        if (CheckMaxValue() && v > maxInt_) v = maxInt_;
    }
    SetFloatValue(v);
}

const std::string& TRvAdvSpinEdit::LabelCaption() const {
    return label_ ? label_->Caption() : kEmpty;
}

void TRvAdvSpinEdit::SetLabelCaption(const std::string& s) {
    if (!label_) {
        label_ = new ui::TLabel(this);
        label_->SetAutoSize(false);
        label_->SetAlignment(ui::taRightJustify);
        label_->SetLayout(ui::tlCenter);
        label_->Font().SetName("Helvetica");
        label_->Font().SetSize(12);
    }
    label_->SetCaption(s);
    PlaceLabel();
}

void TRvAdvSpinEdit::SetLabelWidth(int w) {
    labelWidth_ = w;
    PlaceLabel();
}

void TRvAdvSpinEdit::PlaceLabel() {
    if (!label_) return;
    if (label_->Parent() != Parent()) label_->SetParent(Parent());
    label_->SetBounds(Left() - labelWidth_ - kLabelGap, Top(), labelWidth_, Height());
    label_->SetVisible(Visible());
    label_->SetEnabled(Enabled());
}

void TRvAdvSpinEdit::SetParent(ui::TWinControl* p) {
    ui::TFloatSpinEdit::SetParent(p);
    PlaceLabel();
}

void TRvAdvSpinEdit::SetBounds(int left, int top, int width, int height) {
    ui::TFloatSpinEdit::SetBounds(left, top, width, height);
    PlaceLabel();
}

void TRvAdvSpinEdit::SetVisible(bool v) {
    ui::TFloatSpinEdit::SetVisible(v);
    if (label_) label_->SetVisible(v);
}

void TRvAdvSpinEdit::SetEnabled(bool v) {
    ui::TFloatSpinEdit::SetEnabled(v);
    if (label_) label_->SetEnabled(v);
}

void TRvAdvSpinEdit::SetIniFile(TRvIniFile* ini) {
    ini_ = ini;
    if (ini_) ReadIni();
    Invalidate();
}

void TRvAdvSpinEdit::ReadIni() {
    if (!ini_) return;
    SetFloatValue(ini_->ReadFloat(iniSection_, iniKey_, stdValue_));
}

void TRvAdvSpinEdit::WriteIni() {
    if (!ini_) return;
    ini_->WriteFloat(iniSection_, iniKey_, FloatValue());
}
