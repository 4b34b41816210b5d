#pragma once
// Levenberg-Marquardt fit of sums of up to three Gauss curves to a bubble-size histogram.
// Fixed arrays only: a fit allocates nothing.

#include <array>
#include <cstdint>
#include <string>

#include "u_gauss.h"

namespace ui {
class TMemo;
}
class omessage_tool;

// Set by the window's cancel button: the fit stops after the current iteration.
extern bool cancel_calc;
// The fit's own progress message.
omessage_tool& gausmessage();
// The selected model (1 to 3: amplitude, 4: volume-weighted).
extern int32_t funcnr;
// Error code of the last step (0, 1, 2, 4, 5, 10).
extern uint8_t err;

void set_funk_nr(int32_t nr);
// Value of the selected model at x; dyda gets the derivatives by the panz parameters. The
// parameters are written back as absolute values.
double funcs(double x, std::array<double, 9>& para, std::array<double, 9>& dyda, int32_t panz);
std::string get_errtxt(int32_t e);
// Fits gr.para (the first gr.pfit of gr.panz) to the points of gr with model funcsnr and logs
// into memo (may be null).
void Gauss_it(bool showmess, uint8_t funcsnr, gauss_rec& gr, ui::TMemo* memo);
