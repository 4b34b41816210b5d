// Floating-point spin edit with a label, whole-number and floating bounds, and a binding to
// one key of a TRvIniFile.
#pragma once

#include <string>

#include "mv_export.h"
#include "stdctrls.h"

class TRvIniFile;

class MV_CLASS_API TRvAdvSpinEdit : public ui::TFloatSpinEdit {
    UI_CLASS(TRvAdvSpinEdit)
  public:
    explicit TRvAdvSpinEdit(ui::TComponent* owner);
    ~TRvAdvSpinEdit() override;

    // The floating value, limited to MinFloatValue..MaxFloatValue where the checks are on.
    double FloatValue() const { return ui::TFloatSpinEdit::Value(); }
    void SetFloatValue(double v) { ui::TFloatSpinEdit::SetValue(v); }
    double MinFloatValue() const { return ui::TFloatSpinEdit::MinValue(); }
    void SetMinFloatValue(double v) { ui::TFloatSpinEdit::SetMinValue(v); }
    double MaxFloatValue() const { return ui::TFloatSpinEdit::MaxValue(); }
    void SetMaxFloatValue(double v) { ui::TFloatSpinEdit::SetMaxValue(v); }
    double IncrementFloat() const { return Increment(); }
    void SetIncrementFloat(double v) { SetIncrement(v); }

    // The whole-number value: the floating value truncated; setting it limits the number to
    // the whole-number bounds first (unless both bounds are equal), then to the floating ones.
    int Value() const;
    void SetValue(int v);
    int MinValue() const { return minInt_; }
    void SetMinValue(int v) { minInt_ = v; }
    int MaxValue() const { return maxInt_; }
    void SetMaxValue(int v) { maxInt_ = v; }

    const std::string& LabelCaption() const;
    void SetLabelCaption(const std::string& s);
    ui::TLabel* Label() const { return label_; }
    // Width of the label left of the field (175 unless set).
    int LabelWidth() const { return labelWidth_; }
    void SetLabelWidth(int w);

    TRvIniFile* RvIniFile() const { return ini_; }
    // Stores the reference and, when it is not null, reads the value from it at once.
    void SetIniFile(TRvIniFile* ini);
    const std::string& IniKey() const { return iniKey_; }
    void SetIniKey(const std::string& k) { iniKey_ = k; }
    const std::string& IniSection() const { return iniSection_; }
    void SetIniSection(const std::string& s) { iniSection_ = s; }
    float StdValue() const { return stdValue_; }
    void SetStdValue(float v) { stdValue_ = v; }

    void ReadIni();
    void WriteIni();

    void SetParent(ui::TWinControl* p) override;
    void SetBounds(int left, int top, int width, int height) override;
    void SetVisible(bool v) override;
    void SetEnabled(bool v) override;

  private:
    void PlaceLabel();
    int minInt_ = 0, maxInt_ = 0;
    ui::TLabel* label_ = nullptr;
    int labelWidth_ = 175;
    TRvIniFile* ini_ = nullptr;
    std::string iniKey_, iniSection_;
    float stdValue_ = 0;
};
