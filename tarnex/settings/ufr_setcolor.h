#pragma once
// A selectable set of four channel colours; stored under its name + "_checked" and
// "_color1".."_color4".

#include <array>
#include <functional>
#include <string>

#include "dialogs.h"
#include "extctrls.h"
#include "forms.h"
#include "stdctrls.h"
#include "uc_collapse.h"

class TRvmeminifile;

// The selection button of a colour or position set: a press first runs onselect (which
// releases every set of the kind), the click then puts it down.
Tbswitch* make_set_button(ui::TWinControl* parent, const std::function<void()>* onselect);
// What the colour and the position set frames share: the name label, the look of the frame and its
// selection button, and the layout of the four rows below them.
ui::TLabel* make_set_label(ui::TFrame* frame);
void init_set_head(ui::TFrame* frame, ui::TLabel* name_label, Tbswitch* check,
                   const std::string& name, bool selected);
void place_set_rows(ui::TFrame* frame, ui::TLabel* name_label, Tbswitch* check,
                    const std::array<ui::TControl*, 4>& rows);

class Tfr_setcolor : public ui::TFrame {
  public:
    explicit Tfr_setcolor(ui::TComponent* owner);

    ui::TLabel* l_bezeichner = nullptr;
    Tbswitch* b_check = nullptr;
    std::array<ui::TPanel*, 4> p{};  // p_1..p_4
    ui::TColorDialog* ColorDialog1 = nullptr;
    bool fenable = false;
    // Runs on a press of the selection button before it goes down (releases every set).
    std::function<void()> fonselect;

    void init(const std::string& name, bool selected, bool editable);
    void set_color(int32_t c1, int32_t c2, int32_t c3, int32_t c4);
    int32_t color(int i) const { return p.at(static_cast<size_t>(i))->Color(); }
    bool checked() const { return b_check->Down(); }
    void colorchange(ui::TPanel* panel);
    void reg_read(TRvmeminifile& reg, const std::string& section);
    void reg_write(TRvmeminifile& reg, const std::string& section) const;

  protected:
    void Resized() override;
};
