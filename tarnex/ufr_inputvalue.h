#pragma once
// A frame with one number, its range and its number of decimals.

#include <cstdint>

#include "extctrls.h"
#include "forms.h"
#include "stdctrls.h"

class Tfr_inputvalue : public ui::TFrame {
public:
    explicit Tfr_inputvalue(ui::TComponent* owner);

    ui::TPanel* p_input = nullptr;
    ui::TLabel* l_bez = nullptr;
    ui::TEdit* e_value = nullptr;
    float fvalue = 0;
    uint8_t anz_stellen = 0;
    float mini = 0, maxi = 0;

    // Sets caption, range, decimals and value.
    void init(const std::string& caption, float minimum, float maximum, uint8_t decimals,
              float value);
    float value() const { return fvalue; }
    // Clamps into the range and shows the value with its decimals.
    void set_value(float v);
};
