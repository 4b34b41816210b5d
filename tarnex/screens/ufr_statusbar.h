#pragma once
// A status row of the main form's probe information: an HTML status bar with the panels
// "Socket", "Type", "Position", "Size", "SN", "Channel" and the picture of the socket's
// position.

#include "comctrls.h"
#include "extctrls.h"
#include "forms.h"
#include "stdctrls.h"

class Tfr_statusbar : public ui::TFrame {
  public:
    explicit Tfr_statusbar(ui::TComponent* owner);

    ui::TStatusBar* Status = nullptr;
    ui::TPanel* p_image = nullptr;
    ui::TImage* Image0 = nullptr;
    ui::TImage* Image1 = nullptr;
    ui::TImage* Image2 = nullptr;
    ui::TImage* Image3 = nullptr;
    ui::TColor fcolor = ui::clBlack;

    // Shows Image0 with the picture of position 1, 2 or 3 (another value keeps its picture).
    void set_position(int posi);
    void set_color(ui::TColor acfont, ui::TColor acback);
    // Frame height, panel count and widths; HTML texts moved down by a third of the height,
    // and with flag the first and last moved right by half the first width less 10.
    void set_widt(int height, int count, bool flag, int width, int firstwidth);
    int textoffset_y = 0, textoffset_x = 0;
};
