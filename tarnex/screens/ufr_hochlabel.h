#pragma once
// A number written as mantissa * 10 to a raised power, followed by an optional unit.

#include <string>

#include "flatstyle.h"
#include "forms.h"
#include "stdctrls.h"

class Tfr_hochlabel : public ui::TFrame {
  public:
    explicit Tfr_hochlabel(ui::TComponent* owner);

    ui::TLabel* Label0 = nullptr;  // mantissa, plain number or text
    TFlatPanel* p_hoch = nullptr;
    ui::TLabel* l_point = nullptr;  // "*"
    ui::TLabel* Label1 = nullptr;   // base "10"
    ui::TLabel* Label2 = nullptr;   // exponent
    ui::TLabel* Label3 = nullptr;   // unit

    void set_color(ui::TColor back, ui::TColor font);
    void set_text(const std::string& txt0, const std::string& txt1, const std::string& txt2,
                  const std::string& txt3);
    void set_fontsize(int size, int difference);
    void set_num_string(float value);
    void set_vol_string(float value);
    void set_leer();
    void FrameResize();

  private:
    void finish();
};
