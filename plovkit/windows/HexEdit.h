// THexEdit: a one-line edit for an unsigned 32-bit number typed and shown in hexadecimal. It
// filters the keys typed, overwrites instead of inserting, steps the value with the up and down
// arrow keys within its limits and shows at least Digits digits.
#pragma once

#include <cstdint>
#include <string>

#include "mv_export.h"
#include "stdctrls.h"

class MV_CLASS_API THexEdit : public ui::TEdit {
    UI_CLASS(THexEdit)
  public:
    explicit THexEdit(ui::TComponent* owner);
    ~THexEdit() override;

    uint32_t MinValue() const { return minValue_; }
    void SetMinValue(uint32_t v);
    uint32_t MaxValue() const { return maxValue_; }
    void SetMaxValue(uint32_t v);
    uint32_t Increment = 1;
    bool Overwrite = true;
    int32_t Digits() const { return digits_; }
    void SetDigits(int32_t d);
    bool AutoSelect = true;

    // The text read as hexadecimal; a text that is none becomes MinValue (and is shown so).
    uint32_t GetValue();
    void SetValue(uint32_t v);
    // The value within the limits; equal limits mean none.
    uint32_t CheckValue(uint32_t v) const;

    virtual bool IsValidChar(char Key) const;
    virtual void Up(ui::TObject* Sender);
    virtual void Down(ui::TObject* Sender);

    void KeyDown(uint16_t& Key, ui::TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void DoEnter() override;
    void DoExit() override;

  protected:
    // Raises OnChange unless the change is suppressed.
    void Change() override;

  private:
    uint32_t minValue_ = 0, maxValue_ = 0;
    int32_t digits_ = 1;
    bool suppressChange_ = false;
};
