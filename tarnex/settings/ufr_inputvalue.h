#pragma once
// A frame with one number, its range and its number of decimals, forgiving about the decimal
// separator, stored in the settings file under its name + "_value".

#include <cstdint>
#include <string>

#include "extctrls.h"
#include "forms.h"
#include "stdctrls.h"

class TRvmeminifile;

class Tfr_inputvalue : public ui::TFrame {
  public:
    explicit Tfr_inputvalue(ui::TComponent* owner);

    // Stands for "no number found yet" while a typed text is taken.
    static constexpr float sentinel = -2.5e10f;

    ui::TPanel* p_input = nullptr;
    ui::TLabel* l_bez = nullptr;
    ui::TEdit* e_value = nullptr;
    float fvalue = 0;
    uint8_t anz_stellen = 0;
    float mini = 0, maxi = 0;
    int32_t fcolor = 0;
    ui::TNotifyEvent FOnvalChange;
    bool is_init = false;

    // Caption, widths, the click and exit handlers, decimals and range.
    void init(const std::string& caption, int labelwidth, int editwidth, ui::TNotifyEvent click,
              ui::TNotifyEvent exit, uint8_t decimals, float minimum, float maximum);
    float value() const { return fvalue; }
    // Stores the value, shows it and takes it as if typed.
    void set_value(float v);
    void set_onvaluechanged(ui::TNotifyEvent e) { FOnvalChange = std::move(e); }
    // Takes the edit's text as a number (clamped into the range, with a warning).
    void e_valueExit();
    void reg_read(TRvmeminifile& reg, const std::string& section, const std::string& def);
    void reg_write(TRvmeminifile& reg, const std::string& section) const;
    std::string key() const { return Name() + "_value"; }
};
