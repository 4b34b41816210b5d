#include "RvEdit.h"

#include <cmath>

#include "RvIniFile.h"
#include "dialogs.h"
#include "sysutils.h"

UI_DEFINE_CLASS(TRvEdit, ui::TEdit,
                {ui::prop::Float("MinValue", &TRvEdit::MinValue, &TRvEdit::SetMinValue),
                 ui::prop::Float("MaxValue", &TRvEdit::MaxValue, &TRvEdit::SetMaxValue),
                 ui::prop::Float("StepValue", &TRvEdit::StepValue, &TRvEdit::SetStepValue),
                 ui::prop::Float("Value", &TRvEdit::Value, &TRvEdit::SetValue),
                 ui::prop::Bool("Numeric", &TRvEdit::Numeric, &TRvEdit::SetNumeric, false),
                 ui::prop::Int("MaxTextSize", &TRvEdit::MaxTextSize, &TRvEdit::SetMaxTextSize, 9),
                 ui::prop::Str("IniSection", &TRvEdit::IniSection, &TRvEdit::SetIniSection),
                 ui::prop::Str("IniKey", &TRvEdit::IniKey, &TRvEdit::SetIniKey)})

TRvEdit::TRvEdit(ui::TComponent* owner) : ui::TEdit(owner) {
    Font().SetName("Helvetica");
    Font().SetSize(12);
    SetText(NumberText(value_));
}

TRvEdit::~TRvEdit() = default;

std::string TRvEdit::NumberText(double v) {
    return ui::FloatToStr(v);
}

void TRvEdit::ReadIni() {
    if (!ini_) return;
    numeric_ = ini_->ReadFloat(iniSection_, iniKey_ + ".Numeric", 0) != 0;
    if (numeric_) {
        value_ = ini_->ReadFloat(iniSection_, iniKey_ + ".Value", 0);
        SetText(NumberText(value_));
    } else {
        SetText(ini_->ReadString(iniSection_, iniKey_ + ".Value", "0"));
    }
}

void TRvEdit::WriteIni() {
    if (!ini_) return;
    ini_->WriteFloat(iniSection_, iniKey_ + ".Numeric", numeric_ ? 1 : 0);
    if (numeric_) {
        value_ = ui::StrToFloat(Text());
        ini_->WriteFloat(iniSection_, iniKey_ + ".Value", value_);
    } else {
        ini_->WriteString(iniSection_, iniKey_ + ".Value", Text());
    }
}

void TRvEdit::UpdateValue() {
    if (numeric_) {
        double v = ui::StrToFloat(Text());
        if (stepValue_ > 0) v = std::floor(v / stepValue_ + 0.5) * stepValue_;
        if (v > maxValue_ || v < minValue_)
            ui::MessageDlg(iniKey_ + ": Input value expired range [" + NumberText(minValue_) + "-" +
                               NumberText(maxValue_) + "]",
                           ui::mtWarning, ui::mbOK);
        if (v > maxValue_) v = maxValue_;
        if (v < minValue_) v = minValue_;
        value_ = v;
        SetText(NumberText(value_));
    } else {
        const std::string& t = Text();
        if (static_cast<int>(t.size()) > maxTextSize_)
            ui::MessageDlg(
                iniKey_ + ": Input text expired the maximal length " + std::to_string(maxTextSize_),
                ui::mtWarning, ui::mbOK);
        const size_t keep =
            maxTextSize_ <= 0 ? 0 : std::min(t.size(), static_cast<size_t>(maxTextSize_));
        if (keep != t.size()) SetText(t.substr(0, keep));
    }
}

void TRvEdit::KeyDown(uint16_t& key, ui::TShiftState shift) {
    if (key == ui::VK_RETURN || key == ui::VK_TAB) UpdateValue();
    ui::TEdit::KeyDown(key, shift);
}
