// The current build's conversion: the SDK's own conversion units. Only this build lists it.
#include "param_conversion.h"

#include "Globalvariables.h"
#include "U_vexconvert_zu.h"

namespace paramconv {

U_vextypes::pftrans_arr FloatRecord() {
    return U_vexconvert_zu::vex_uiarray_ptr();
}
U_vextypes::ptrans_arr ByteRecord() {
    return &U_vextypes::itransarr;
}
U_vextypes::ppara_arr ParamArray() {
    return U_vexconvert_zu::vex_param_ptr();
}
U_vextypes::pcalib_arr CalibArray() {
    return U_vexconvert_zu::vex_param_calib_ptr();
}

int32_t ToBoard(bool) {
    return U_vexconvert_zu::vex_ui2usb();
}
int32_t FromBoard(bool) {
    return U_vexconvert_zu::vex_usb2ui();
}
void FromBoardFinish() {}
void ShowWindow() {}

void Release() {}

}  // namespace paramconv

namespace Globalvariables {

void BindParameterArrayPointers() {
    ftrans_arr_ref = paramconv::FloatRecord();
    para_arr_ref = paramconv::ParamArray();
    calib_arr_ref = paramconv::CalibArray();
}

}  // namespace Globalvariables
