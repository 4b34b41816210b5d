// The older build's board exports that take or hand out values with the call: the
// calibration read and the four writes.
#include <cstddef>

#include "ADC.h"
#include "Globalvariables.h"
#include "SDK.h"
#include "SDK_frame.h"
#include "SetFormParameterValues.h"
#include "plovset.h"

namespace gv = Globalvariables;
using sdkframe::Dev;
using sdkframe::Last;

namespace {
using Command = void (*)(TMainForm& form);
}  // namespace

// The older build hands out the 13 calibration values, positions 26 to 38 of the float record.
MV_API int32_t DSK_ReadBoardCalib(void* device, float* values, int32_t* count) {
    return sdkframe::GuardLast("DSK_ReadBoardCalib", SDK::SDK_ERR_READ_CALIB, [&] {
        bool ran = false;
        const int32_t r = sdkframe::RunHandler(device, [&](TMainForm& form) {
            if (!values || !count) {
                form.SetLastResult(SDK::SDK_ERR_DATA_FORMAT);  // nowhere to hand the values
                return;
            }
            form.SelectBoardByHandle(Dev(device));
            ran = true;
            form.ReadCalib();
        });
        if (!ran) return r;
        *count = 13;
        const U_vextypes::ftrans_arr& f = *gv::ftrans_arr_ref;
        for (size_t k = 0; k < 13; ++k) values[k] = f[26 + k];
        return Last();
    });
}

namespace {
// The older build's writes take the values with the call: positions 6 to 38 go into the
// form's fields before the write command. Without values nothing is touched.
int32_t WriteWithValues(const char* tag, int32_t failure, void* device, Command command,
                        const float* values, int32_t count) {
    return sdkframe::GuardLast(tag, failure, [&] {
        if (!values)
            return sdkframe::KnownHandle(device) ? SDK::SDK_ERR_DATA_FORMAT
                                                 : SDK::SDK_ERR_INVALID_HANDLE;
        return sdkframe::RunHandler(device, [&](TMainForm& form) {
            form.SelectBoardByHandle(Dev(device));
            gv::SetFormParameterValues(values, count);
            command(form);
        });
    });
}
}  // namespace

MV_API int32_t DSK_WriteProbe(void* device, const float* values, int32_t count) {
    return WriteWithValues(
        "DSK_WriteProbe", SDK::SDK_ERR_WRITE_PROBE, device,
        [](TMainForm& f) { f.WriteProbeParams(); }, values, count);
}

MV_API int32_t DSK_WriteBoard(void* device, const float* values, int32_t count) {
    return WriteWithValues(
        "DSK_WriteBoard", SDK::SDK_ERR_WRITE_PARAM_SET, device,
        [](TMainForm& f) { f.WriteBoardParams(false); }, values, count);
}

MV_API int32_t DSK_WriteBoardStd(void* device, const float* values, int32_t count) {
    return WriteWithValues(
        "DSK_WriteBoardStd", SDK::SDK_ERR_WRITE_PARAM_SET, device,
        [](TMainForm& f) { f.WriteBoardParams(true); }, values, count);
}

MV_API int32_t DSK_WriteBoardCalib(void* device, const float* values, int32_t count) {
    return WriteWithValues(
        "DSK_WriteBoardCalib", SDK::SDK_ERR_WRITE_CALIB, device,
        [](TMainForm& f) { f.WriteCalib(); }, values, count);
}
