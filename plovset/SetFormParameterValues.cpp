/*
 * Copies a host's parameter values into the main form's controls, walking the array from index 6
 * to 38, so that an index and its control must stay paired. Numbers go in unchanged, check boxes
 * take any nonzero value as on, and item indexes are cut to integers. Indexes 0 to 5 are not read.
 */
#include "SetFormParameterValues.h"

#include <string>

#include "ADC.h"
#include "ADC_detail.h"

namespace Globalvariables {

void SetFormParameterValues(const float* values, int32_t /*count*/) {
    TMainForm* form = MainForm;
    if (!form || !values) return;
    const float* v = values;
    TMainForm& f = *form;
    // Taken before the first control changes, because MarkProbeFieldsGiven at the end is handed
    // the state from before the copy.
    const auto probe = f.ProbeFieldValues();
    f.CheckFrequencyMHz(v[6]);
    f.PRF_Time.SetFloatValue(v[7]);
    f.Timing_Sender_Enabled.SetChecked(v[8] != 0.0f);
    f.Timing_Cycles.SetFloatValue(v[9]);
    f.Timing_Receiver_Enabled.SetChecked(v[10] != 0.0f);
    f.Timing_Receiver_Start_Time.SetFloatValue(v[11]);
    f.Timing_Receiver_Gate_Size.SetFloatValue(v[12]);
    f.Timing_Peak_Detector_Enabled.SetChecked(v[13] != 0.0f);
    f.Timing_Peak_Detector_Start_Time.SetFloatValue(v[14]);
    f.Timing_Peak_Detector_Gate_Size.SetFloatValue(v[15]);
    f.Gain_Filter_Bubble_HF_Gain.SetFloatValue(v[16]);
    f.Gain_Filter_Reference_HF_Gain.SetFloatValue(v[17]);
    f.Gain_Filter_Doppler_Gain.SetFloatValue(v[18]);
    f.Gain_Filter_NF_Filter_Freq.SetFloatValue(v[19]);
    f.Probe_Parameter_Color.SetItemIndex(adc::TruncIndex(v[20]));
    f.Probe_Parameter_Serial.SetFloatValue(v[21]);
    f.Probe_Parameter_Probe_Type.SetItemIndex(adc::TruncIndex(v[22]));
    f.Probe_Parameter_Number.SetFloatValue(v[23]);
    f.Probe_Parameter_Calib_A.SetFloatValue(v[24]);
    f.Probe_Parameter_Calib_B.SetFloatValue(v[25]);
    // Values 26..34: one character code each (low 8 bits), up to the first zero.
    std::string serial;
    for (int i = 26; i <= 34; ++i) {
        // 65.0 becomes 'A', while 256.0 keeps a low byte of 0 and so ends the text like a plain
        // zero.
        const auto code = static_cast<char>(static_cast<uint8_t>(adc::Trunc64(v[i]) & 0xFF));
        if (code == 0) break;
        serial += code;
    }
    f.Board_Parameter_SN.SetText(serial);
    // Value 35: the revision as tens and units, the inverse of the form's tens x 10 + units.
    const int revision = static_cast<int>(adc::Trunc64(v[35]) & 0xFF);
    // A revision of 23 gives 2 and 3; the largest byte, 255, gives 25 and 5.
    f.Board_Parameter_Panel_HW_Rev_Byte0.SetFloatValue(revision / 10);
    f.Board_Parameter_Panel_HW_Rev_Byte1.SetFloatValue(revision % 10);
    f.Board_Parameter_NF_Gain_Adjust.SetFloatValue(v[36]);
    f.Board_Parameter_HF_Bub_Gain_Adjust.SetFloatValue(v[37]);
    f.Board_Parameter_HF_Ref_Gain_Adjust.SetFloatValue(v[38]);
    f.MarkProbeFieldsGiven(probe);
}

}  // namespace Globalvariables
