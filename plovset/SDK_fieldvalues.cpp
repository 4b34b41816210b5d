// Single board parameters by value, the older build's own exports: a setter puts the value into
// its field of the service form and writes the board's parameter set; a getter reads the set
// and hands out the field. The fields' ranges and decimals limit what reaches the board.

#include <functional>

#include "ADC.h"
#include "SDK.h"
#include "SDK_frame.h"
#include "plovset.h"

using sdkframe::Dev;

namespace {

// Selection, the values into the fields, the refresh and the write. A refused handle never
// selects; a write the board did not confirm gives the form's code.
int32_t Setter(const char* tag, void* device, const std::function<void(TMainForm&)>& put) {
    return sdkframe::GuardLast(tag, SDK::SDK_ERR_WRITE_PARAM_SET, [&] {
        return sdkframe::RunHandler(
            device,
            [&](TMainForm& form) {
                form.SelectBoardByHandle(Dev(device));
                put(form);
                form.RefreshAll(nullptr);
                form.btnWriteBoardParamClick(nullptr);
                sdkframe::KeepFormFailure(form.LastResult);
            },
            {.clearLast = true, .clearForm = true, .copyResult = false});
    });
}

// Selection and the read; the fields go out whatever the read achieved.
int32_t Getter(const char* tag, void* device, const std::function<void(const TMainForm&)>& take) {
    return sdkframe::GuardLast(tag, SDK::SDK_ERR_READ_PARAM_SET, [&] {
        return sdkframe::RunHandler(
            device,
            [&](TMainForm& form) {
                form.SelectBoardByHandle(Dev(device));
                form.btnReadBoardParamClick(nullptr);
                sdkframe::KeepFormFailure(form.LastResult);
                take(form);
            },
            {.clearLast = true, .clearForm = true, .copyResult = false});
    });
}

void Out(float* to, const TRvAdvSpinEdit& field) {
    if (to) *to = static_cast<float>(field.FloatValue());
}

}  // namespace

MV_API int32_t DSK_SetHFGain(void* device, float bubbleGainDb, float referenceGainDb) {
    return Setter("DSK_SetHFGain", device, [&](TMainForm& f) {
        f.Gain_Filter_Bubble_HF_Gain.SetFloatValue(bubbleGainDb);
        f.Gain_Filter_Reference_HF_Gain.SetFloatValue(referenceGainDb);
    });
}

MV_API int32_t DSK_GetHFGain(void* device, float* bubbleGainDb, float* referenceGainDb) {
    return Getter("DSK_GetHFGain", device, [&](const TMainForm& f) {
        Out(bubbleGainDb, f.Gain_Filter_Bubble_HF_Gain);
        Out(referenceGainDb, f.Gain_Filter_Reference_HF_Gain);
    });
}

MV_API int32_t DSK_SetNFGain(void* device, float gainDb) {
    return Setter("DSK_SetNFGain", device,
                  [&](TMainForm& f) { f.Gain_Filter_Doppler_Gain.SetFloatValue(gainDb); });
}

MV_API int32_t DSK_GetNFGain(void* device, float* gainDb) {
    return Getter("DSK_GetNFGain", device,
                  [&](const TMainForm& f) { Out(gainDb, f.Gain_Filter_Doppler_Gain); });
}

MV_API int32_t DSK_SetNFFilterFreq(void* device, float frequencyKHz) {
    return Setter("DSK_SetNFFilterFreq", device,
                  [&](TMainForm& f) { f.Gain_Filter_NF_Filter_Freq.SetFloatValue(frequencyKHz); });
}

MV_API int32_t DSK_GetNFFilterFreq(void* device, float* frequencyKHz) {
    return Getter("DSK_GetNFFilterFreq", device,
                  [&](const TMainForm& f) { Out(frequencyKHz, f.Gain_Filter_NF_Filter_Freq); });
}

MV_API int32_t DSK_SetReceiver(void* device, int32_t on, float startTimeUs, float gateSizeUs) {
    return Setter("DSK_SetReceiver", device, [&](TMainForm& f) {
        // The box first: its click handler enables the two times and refreshes the fields.
        if (on > 0) {
            f.Timing_Receiver_Enabled.SetChecked(true);
            f.Timing_Receiver_Start_Time.SetFloatValue(startTimeUs);
            f.Timing_Receiver_Gate_Size.SetFloatValue(gateSizeUs);
        } else {
            f.Timing_Receiver_Enabled.SetChecked(false);
        }
    });
}

MV_API int32_t DSK_GetReceiver(void* device, int32_t* on, float* startTimeUs, float* gateSizeUs) {
    return Getter("DSK_GetReceiver", device, [&](const TMainForm& f) {
        if (on) *on = f.Timing_Receiver_Enabled.Checked() ? 1 : 0;
        Out(startTimeUs, f.Timing_Receiver_Start_Time);
        Out(gateSizeUs, f.Timing_Receiver_Gate_Size);
    });
}
