/*
 * Builds the frame's panel, caption and edit box and sends values through set_value, so the stored
 * number and the shown text change together. init stores the range and decimals first because
 * set_value uses them.
 */
#include "ufr_inputvalue.h"

#include <algorithm>
#include <cstdio>

Tfr_inputvalue::Tfr_inputvalue(ui::TComponent* owner) : ui::TFrame(owner) {
    SetBounds(0, 0, 470, 32);
    p_input = new ui::TPanel(this);
    p_input->SetName("p_input");
    p_input->SetParent(this);
    p_input->SetAlign(ui::alClient);
    l_bez = new ui::TLabel(p_input);
    l_bez->SetName("l_bez");
    l_bez->SetParent(p_input);
    l_bez->SetBounds(4, 6, 360, 22);
    e_value = new ui::TEdit(p_input);
    e_value->SetName("e_value");
    e_value->SetParent(p_input);
    e_value->SetBounds(370, 2, 96, 28);
}

void Tfr_inputvalue::init(const std::string& caption, float minimum, float maximum,
                          uint8_t decimals, float value) {
    l_bez->SetCaption(caption);
    mini = minimum;
    maxi = maximum;
    anz_stellen = decimals;
    set_value(value);
}

void Tfr_inputvalue::set_value(float v) {
    // A range with maxi not above mini, such as the initial 0 and 0, switches clamping off. With 0
    // to 10 and one decimal, 12.34 is stored as 10 and shown as "10.0".
    fvalue = maxi > mini ? std::clamp(v, mini, maxi) : v;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", int(anz_stellen), double(fvalue));
    e_value->SetText(text);
}
