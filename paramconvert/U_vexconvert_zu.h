// Float user record conversion and the entry points of the parameter conversion.
#pragma once

#include <cstdint>

#include "U_vextypes.h"

namespace U_vexconvert_zu {

using U_vextypes::ftrans_arr;
using U_vextypes::trans_arr;

// Float record to board arrays: ftransarr -> itransarr -> paraarr and calibarr.
// Result of set_parameter_standard.
int32_t vex_ui2usb();
// Board arrays to float record: paraarr and calibarr -> itransarr -> ftransarr.
// Result of get_parameter_standard; the floats are rebuilt whatever it was.
int32_t vex_usb2ui();

U_vextypes::pftrans_arr vex_uiarray_ptr();
U_vextypes::ppara_arr vex_param_ptr();
U_vextypes::pcalib_arr vex_param_calib_ptr();

// direction true: floats to bytes (clamped to what each field holds); false: bytes to floats.
// Always 0.
int32_t ftrans2itrans(bool direction, ftrans_arr& f, trans_arr& t);

}  // namespace U_vexconvert_zu
