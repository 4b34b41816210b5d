// One-line edit that holds either a bounded number (numeric mode) or a text of limited length,
// stored under two keys of a TRvIniFile. Value changes only when assigned, read from the ini
// file, written to it, or confirmed with Enter or Tab; text set by the program leaves it alone.
#pragma once

#include <string>

#include "mv_export.h"
#include "stdctrls.h"

class TRvIniFile;

class MV_CLASS_API TRvEdit : public ui::TEdit {
    UI_CLASS(TRvEdit)
  public:
    explicit TRvEdit(ui::TComponent* owner);
    ~TRvEdit() override;

    double MinValue() const { return minValue_; }
    void SetMinValue(double v) { minValue_ = v; }
    double MaxValue() const { return maxValue_; }
    void SetMaxValue(double v) { maxValue_ = v; }
    double StepValue() const { return stepValue_; }
    void SetStepValue(double v) { stepValue_ = v; }
    double Value() const { return value_; }
    void SetValue(double v) { value_ = v; }
    bool Numeric() const { return numeric_; }
    void SetNumeric(bool v) { numeric_ = v; }
    int MaxTextSize() const { return maxTextSize_; }
    void SetMaxTextSize(int v) { maxTextSize_ = v; }
    TRvIniFile* RvIniFile() const { return ini_; }
    void SetRvIniFile(TRvIniFile* ini) { ini_ = ini; }
    const std::string& IniSection() const { return iniSection_; }
    void SetIniSection(const std::string& s) { iniSection_ = s; }
    const std::string& IniKey() const { return iniKey_; }
    void SetIniKey(const std::string& k) { iniKey_ = k; }

    void ReadIni();
    // Numeric mode: a text that is not a number throws std::invalid_argument after the
    // ".Numeric" key has been written.
    void WriteIni();
    // Parses and checks the text (warning box and correction on a range or length fault);
    // numeric mode throws std::invalid_argument for a text that is not a number.
    void UpdateValue();

    // Enter and Tab confirm the text, then the key goes on to OnKeyDown.
    void KeyDown(uint16_t& key, ui::TShiftState shift) override;

    static std::string NumberText(double v);

  private:
    double minValue_ = 0, maxValue_ = 10000, stepValue_ = 1, value_ = 0;
    bool numeric_ = false;
    int maxTextSize_ = 9;
    TRvIniFile* ini_ = nullptr;
    std::string iniSection_;
    std::string iniKey_ = "Morva_Edit_Component";
};
