// Single board parameters by value, the older build's own exports: a setter puts the value into
// its field of the service form and writes the board's parameter set; a getter reads the set
// and hands out the field. The fields' ranges and decimals limit what reaches the board.
//
// A setter changes only its own values on the board: the rest of the set it writes is the
// board's. The fields hold that set when they are unchanged since these exports last read it
// from this board or wrote it to it; otherwise the set is read into them first. (After a scan
// the fields hold the form's defaults, among them a 10 us repetition period, which the
// conversion raises to its 25 us minimum and into which it then squeezes the receiver gate.)

#include <functional>
#include <string>
#include <vector>

#include "ADC.h"
#include "Globalvariables.h"
#include "SDK.h"
#include "SDK_frame.h"
#include "plovset.h"

using sdkframe::Dev;

namespace {

// What the parameter fields show, with the board (slot and serial) whose set they hold.
struct HeldSet {
    int32_t board = -1;
    std::string serial;
    std::vector<double> values;
    std::string boardSn;
    bool operator==(const HeldSet&) const = default;
};

HeldSet Shown(TMainForm& f, int32_t board) {
    HeldSet s;
    s.board = board;
    if (board >= 0)
        s.serial = Globalvariables::DeviceSlots[static_cast<size_t>(board)].serialNumber;
    for (const TRvAdvSpinEdit* field : f.SpinFields()) s.values.push_back(field->FloatValue());
    for (const ui::TCheckBox* box :
         {&f.Timing_Sender_Enabled, &f.Timing_Receiver_Enabled, &f.Timing_Peak_Detector_Enabled})
        s.values.push_back(box->Checked() ? 1.0 : 0.0);
    s.values.push_back(f.General_Filenumber_Byte0.Value());
    s.values.push_back(f.AdvPanel_General_HardwareSelection.ItemIndex());
    s.values.push_back(f.AdvPanel_General_Mode.ItemIndex());
    s.values.push_back(f.AdvPanel_General_Signalinput.ItemIndex());
    s.values.push_back(f.Timing_Freq_MHz.ItemIndex());
    s.values.push_back(f.Probe_Parameter_Color.ItemIndex());
    s.values.push_back(f.Probe_Parameter_Probe_Type.ItemIndex());
    s.boardSn = f.Board_Parameter_SN.Text();
    return s;
}

// The fields as these exports last left them after a read or write (GUI thread only).
HeldSet gHeld;

int32_t SelectedBoard(const TMainForm& form) {
    return form.SelectedBoards.size() == 1 ? form.SelectedBoards.front() : -1;
}

// The board's parameter set read into the fields; false when the read failed or was refused.
bool ReadIntoFields(TMainForm& form) {
    form.GetParamState = 0;
    form.ReadBoardParams(false);
    const bool read = form.LastResult >= 0 && form.GetParamState == 4;
    if (read) gHeld = Shown(form, SelectedBoard(form));
    return read;
}

// Selection, the board's set into the fields unless they hold it, the values into the fields,
// the refresh and the write. A refused handle never selects; a write the board did not confirm
// gives the form's code; a set that cannot be read is not written.
int32_t Setter(const char* tag, void* device, const std::function<void(TMainForm&)>& put) {
    return sdkframe::GuardLast(tag, SDK::SDK_ERR_WRITE_PARAM_SET, [&] {
        return sdkframe::RunHandler(
            device,
            [&](TMainForm& form) {
                form.SelectBoardByHandle(Dev(device));
                const int32_t board = SelectedBoard(form);
                if (board < 0 || !(Shown(form, board) == gHeld)) {
                    if (!ReadIntoFields(form)) {
                        sdkframe::SetLast(form.LastResult < 0 ? form.LastResult
                                                              : SDK::SDK_ERR_READ_PARAM_SET);
                        return;
                    }
                }
                put(form);
                form.RefreshAll(nullptr);
                form.WriteBoardParams(false);
                gHeld = Shown(form, SelectedBoard(form));
                sdkframe::KeepFormFailure(form.LastResult);
            },
            {.clearLast = true, .clearForm = true, .copyResult = false});
    });
}

// Selection and the read; the fields go out whatever the read achieved (`read` tells).
int32_t Getter(const char* tag, void* device,
               const std::function<void(const TMainForm&, bool read)>& take) {
    return sdkframe::GuardLast(tag, SDK::SDK_ERR_READ_PARAM_SET, [&] {
        return sdkframe::RunHandler(device,
                                    [&](TMainForm& form) {
                                        form.SelectBoardByHandle(Dev(device));
                                        const bool read = ReadIntoFields(form);
                                        sdkframe::KeepFormFailure(form.LastResult);
                                        take(form, read);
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
    return Getter("DSK_GetHFGain", device, [&](const TMainForm& f, bool) {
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
                  [&](const TMainForm& f, bool) { Out(gainDb, f.Gain_Filter_Doppler_Gain); });
}

MV_API int32_t DSK_SetNFFilterFreq(void* device, float frequencyKHz) {
    return Setter("DSK_SetNFFilterFreq", device,
                  [&](TMainForm& f) { f.Gain_Filter_NF_Filter_Freq.SetFloatValue(frequencyKHz); });
}

MV_API int32_t DSK_GetNFFilterFreq(void* device, float* frequencyKHz) {
    return Getter("DSK_GetNFFilterFreq", device, [&](const TMainForm& f, bool) {
        Out(frequencyKHz, f.Gain_Filter_NF_Filter_Freq);
    });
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
    return Getter("DSK_GetReceiver", device, [&](const TMainForm& f, bool read) {
        const bool enabled = f.Timing_Receiver_Enabled.Checked();
        if (on) *on = enabled ? 1 : 0;
        // With the receiver off the read leaves the two fields as they were: the times the board
        // holds are the read's values, as DSK_ReadBoard hands them out.
        if (read && !enabled && Globalvariables::ftrans_arr_ref) {
            const U_vextypes::ftrans_arr& values = *Globalvariables::ftrans_arr_ref;
            if (startTimeUs) *startTimeUs = values[11];
            if (gateSizeUs) *gateSizeUs = values[12];
            return;
        }
        Out(startTimeUs, f.Timing_Receiver_Start_Time);
        Out(gateSizeUs, f.Timing_Receiver_Gate_Size);
    });
}
