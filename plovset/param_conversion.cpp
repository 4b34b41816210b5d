// The older build's conversion: the outside conversion library, which owns the four arrays.
#include "param_conversion.h"

#include "Globalvariables.h"
#include "vexconvert.h"

namespace paramconv {

// The library's arrays have the records' sizes; the records are plain arrays of them.
U_vextypes::pftrans_arr FloatRecord() {
    return reinterpret_cast<U_vextypes::pftrans_arr>(ConvertFloatRecordPtr());
}
U_vextypes::ptrans_arr ByteRecord() {
    return reinterpret_cast<U_vextypes::ptrans_arr>(ConvertByteRecordPtr());
}
U_vextypes::ppara_arr ParamArray() {
    return reinterpret_cast<U_vextypes::ppara_arr>(ConvertParamArrayPtr());
}
U_vextypes::pcalib_arr CalibArray() {
    return reinterpret_cast<U_vextypes::pcalib_arr>(ConvertCalibArrayPtr());
}

int32_t ToBoard(bool withMessages) {
    ConvertRecord(1);
    return withMessages ? ConvertArraysWithMessages(1, 1) : ConvertArrays(1);
}

int32_t FromBoard(bool withMessages) {
    return withMessages ? ConvertArraysWithMessages(0, 1) : ConvertArrays(0);
}

void FromBoardFinish() {
    ConvertRecord(0);
}

void Release() {
    ConvertDeinit();
}

// Ordinal 12 of the library, with its single argument 1; its result is not looked at.
void ShowWindow() {
    ConvertShowWindow(1);
}

}  // namespace paramconv

namespace Globalvariables {

void BindParameterArrayPointers() {
    ftrans_arr_ref = paramconv::FloatRecord();
    trans_arr_ref = paramconv::ByteRecord();
    para_arr_ref = paramconv::ParamArray();
    calib_arr_ref = paramconv::CalibArray();
}

}  // namespace Globalvariables
