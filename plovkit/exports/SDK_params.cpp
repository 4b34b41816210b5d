// The parameter value exports: the fields of the service main form as fifty numbers addressed
// by a parameter index, read, written and re-derived, and the text of the last probe status.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "ADC.h"
#include "Globalvariables.h"
#include "R4O3_GlobalVars.h"
#include "SDK.h"
#include "SDK_frame.h"
#include "board_lock.h"
#include "runvel.h"
#include "sdk_exports.h"
#include "sysutils.h"

namespace gv = Globalvariables;
using sdkframe::SetLast;

namespace sdkparams {

inline constexpr int32_t kReadCount = 50;
inline constexpr int32_t kWriteCount = 39;

// Floor of a value as a list or button position; values that are no number or lie beyond the
// int range give -1 (no selection).
int FloorIndex(double v) {
    if (!std::isfinite(v)) return -1;
    const double f = std::floor(v);
    if (f < static_cast<double>(std::numeric_limits<int>::min()) ||
        f > static_cast<double>(std::numeric_limits<int>::max()))
        return -1;
    return static_cast<int>(f);
}

// The fraction cut off, as an 8-bit character code.
char CharCode(double v) {
    if (!std::isfinite(v) || std::fabs(v) > 1e9) return 0;
    return static_cast<char>(static_cast<uint8_t>(static_cast<int64_t>(std::trunc(v)) & 0xFF));
}

// The number a spin field shows: rounded to its decimals where it has any, else in full.
double Shown(const TRvAdvSpinEdit& s) {
    const double v = s.FloatValue();
    if (s.Precision() <= 0) return v;
    const double scale = std::pow(10.0, s.Precision());
    return std::round(v * scale) / scale;
}

// A read-only text field as a decimal number; a text that is none reads 0.
double DecimalText(const std::string& text) {
    return ui::TryStrToFloat(text).value_or(0.0);
}

// A read-only text field as an integer, hexadecimal after "0x"; a text that is none reads 0.
double IntegerText(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    const std::string t = text.substr(i);
    const bool hex = t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X');
    const std::string digits = hex ? t.substr(2) : t;
    if (digits.empty()) return 0;
    char* end = nullptr;
    const long long n = std::strtoll(digits.c_str(), &end, hex ? 16 : 10);
    if (!end || *end != 0 || end == digits.c_str()) return 0;
    return static_cast<double>(n);
}

// "a.b.c" as a * 1000000 + b * 1000 + c, each number's low 8 bits; any other count of
// numbers reads 0.
double VersionText(const std::string& text) {
    std::vector<int> numbers;
    size_t i = 0;
    for (;;) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        size_t j = i;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        const size_t digitsAt = j;
        long long n = 0;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
            n = (n * 10 + (text[j] - '0')) & 0xFFFF;  // only the low 8 bits are kept
            ++j;
        }
        if (j == digitsAt) break;
        if (text[i] == '-') n = -n;
        numbers.push_back(static_cast<int>(n & 0xFF));
        i = j;
        if (i < text.size() && text[i] == '.') ++i;
    }
    if (numbers.size() != 3) return 0;
    return numbers[0] * 1000000.0 + numbers[1] * 1000.0 + numbers[2];
}

float Read(TMainForm& f, int32_t index) {
    const uint8_t s = gv::LastProbeStatus;
    switch (index) {
        case 0:
            return static_cast<float>(f.AdvPanel_General_HardwareSelection.ItemIndex());
        case 1:
            return static_cast<float>(f.AdvPanel_General_Mode.ItemIndex());
        case 2:
            return static_cast<float>(f.AdvPanel_General_Signalinput.ItemIndex());
        case 3:
            return static_cast<float>(f.General_Filenumber_Byte0.Value());
        case 4:
            return static_cast<float>(Shown(f.General_Filenumber_Byte1));
        case 5:
            return static_cast<float>(Shown(f.General_Filenumber_Byte2));
        case 6:
            return f.GetFrequencyMHz();
        case 7:
            return static_cast<float>(Shown(f.PRF_Time));
        case 8:
            return f.Timing_Sender_Enabled.Checked() ? 1.0f : 0.0f;
        case 9:
            return static_cast<float>(Shown(f.Timing_Cycles));
        case 10:
            return f.Timing_Receiver_Enabled.Checked() ? 1.0f : 0.0f;
        case 11:
            return static_cast<float>(Shown(f.Timing_Receiver_Start_Time));
        case 12:
            return static_cast<float>(Shown(f.Timing_Receiver_Gate_Size));
        case 13:
            return f.Timing_Peak_Detector_Enabled.Checked() ? 1.0f : 0.0f;
        case 14:
            return static_cast<float>(Shown(f.Timing_Peak_Detector_Start_Time));
        case 15:
            return static_cast<float>(Shown(f.Timing_Peak_Detector_Gate_Size));
        case 16:
            return static_cast<float>(Shown(f.Gain_Filter_Bubble_HF_Gain));
        case 17:
            return static_cast<float>(Shown(f.Gain_Filter_Reference_HF_Gain));
        case 18:
            return static_cast<float>(Shown(f.Gain_Filter_Doppler_Gain));
        case 19:
            return static_cast<float>(Shown(f.Gain_Filter_NF_Filter_Freq));
        case 20:
            return static_cast<float>(f.Probe_Parameter_Color.ItemIndex() + 1);
        case 21:
            return static_cast<float>(Shown(f.Probe_Parameter_Serial));
        case 22:
            return static_cast<float>(f.Probe_Parameter_Probe_Type.ItemIndex() + 1);
        case 23:
            return static_cast<float>(Shown(f.Probe_Parameter_Number));
        case 24:
            return static_cast<float>(Shown(f.Probe_Parameter_Calib_A));
        case 25:
            return static_cast<float>(Shown(f.Probe_Parameter_Calib_B));
        case 35:
            return static_cast<float>(Shown(f.Board_Parameter_Panel_HW_Rev_Byte0) * 10 +
                                      Shown(f.Board_Parameter_Panel_HW_Rev_Byte1));
        case 36:
            return static_cast<float>(Shown(f.Board_Parameter_NF_Gain_Adjust));
        case 37:
            return static_cast<float>(Shown(f.Board_Parameter_HF_Bub_Gain_Adjust));
        case 38:
            return static_cast<float>(Shown(f.Board_Parameter_HF_Ref_Gain_Adjust));
        case 39:
            return s > 0x90 ? 2.0f : (s >= 0x31 && s <= 0x59 ? 1.0f : 0.0f);
        case 40:
            return s;
        case 41:
            return gv::FlowSensorIdentity[0];
        case 42:
            return gv::FlowSensorIdentity[5];
        case 43:
            return gv::FlowSensorIdentity[12];
        case 44:
            return static_cast<float>(DecimalText(f.Flow_Parameter_Color.Text()));
        case 45:
            return static_cast<float>(DecimalText(f.Flow_Parameter_SerialNumber.Text()));
        case 46:
            return static_cast<float>(DecimalText(f.Flow_Parameter_Size.Text()));
        case 47:
            return static_cast<float>(IntegerText(f.Flow_Parameter_HWVer.Text()));
        case 48:
            return static_cast<float>(IntegerText(f.Flow_Parameter_SWVer.Text()));
        case 49:
            return static_cast<float>(VersionText(f.Flow_Parameter_ATTVer.Text()));
        default:
            break;
    }
    if (index >= 26 && index <= 34) {
        const std::string& sn = f.Board_Parameter_SN.Text();
        const size_t k = static_cast<size_t>(index - 26);
        return k < sn.size() ? static_cast<float>(static_cast<int8_t>(sn[k])) : 0.0f;
    }
    return 0.0f;
}

// One write by the table; `single` tells the serial number characters of DSK_SetParam
// (26 starts the text, 27 to 34 append) from those of DSK_SetParams, which build it whole.
void Write(TMainForm& f, int32_t index, float value) {
    const double v = value;
    const auto floorTo = [&](ui::TComboBox& c) { c.SetItemIndex(FloorIndex(v)); };
    switch (index) {
        case 0:
            floorTo(f.AdvPanel_General_HardwareSelection);
            return;
        case 1:
            f.AdvPanel_General_Mode.SetItemIndex(FloorIndex(v));
            return;
        case 2:
            f.AdvPanel_General_Signalinput.SetItemIndex(FloorIndex(v));
            return;
        case 3: {
            // Text and value together, the value held to the field's range.
            TRvEdit& e = f.General_Filenumber_Byte0;
            double n = std::isfinite(v) ? std::floor(v) : 0.0;
            n = std::clamp(n, e.MinValue(), e.MaxValue());
            e.SetText(ui::FloatToStr(n));
            e.SetValue(n);
            return;
        }
        case 4:
            f.General_Filenumber_Byte1.SetFloatValue(v);
            return;
        case 5:
            f.General_Filenumber_Byte2.SetFloatValue(v);
            return;
        case 6:
            f.CheckFrequencyMHz(value);
            return;
        case 7:
            f.PRF_Time.SetFloatValue(v);
            return;
        case 8:
            f.Timing_Sender_Enabled.SetChecked(FloorIndex(v) != 0);
            return;
        case 9:
            f.Timing_Cycles.SetFloatValue(std::isfinite(v) ? std::floor(v) : v);
            return;
        case 10:
            f.Timing_Receiver_Enabled.SetChecked(FloorIndex(v) != 0);
            return;
        case 11:
            f.Timing_Receiver_Start_Time.SetFloatValue(v);
            return;
        case 12:
            f.Timing_Receiver_Gate_Size.SetFloatValue(v);
            return;
        case 13:
            f.Timing_Peak_Detector_Enabled.SetChecked(FloorIndex(v) != 0);
            return;
        case 14:
            f.Timing_Peak_Detector_Start_Time.SetFloatValue(v);
            return;
        case 15:
            f.Timing_Peak_Detector_Gate_Size.SetFloatValue(v);
            return;
        case 16:
            f.Gain_Filter_Bubble_HF_Gain.SetFloatValue(v);
            return;
        case 17:
            f.Gain_Filter_Reference_HF_Gain.SetFloatValue(v);
            return;
        case 18:
            f.Gain_Filter_Doppler_Gain.SetFloatValue(v);
            return;
        case 19:
            f.Gain_Filter_NF_Filter_Freq.SetFloatValue(v);
            return;
        case 20: {
            const int i = FloorIndex(v);
            f.Probe_Parameter_Color.SetItemIndex(i < 0 ? -1 : i - 1);
            return;
        }
        case 21:
            f.Probe_Parameter_Serial.SetFloatValue(v);
            return;
        case 22: {
            const int i = FloorIndex(v);
            f.Probe_Parameter_Probe_Type.SetItemIndex(i < 0 ? -1 : i - 1);
            return;
        }
        case 23:
            f.Probe_Parameter_Number.SetFloatValue(v);
            return;
        case 24:
            f.Probe_Parameter_Calib_A.SetFloatValue(v);
            return;
        case 25:
            f.Probe_Parameter_Calib_B.SetFloatValue(v);
            return;
        case 35: {
            const double tens = std::isfinite(v) ? std::floor(v * 0.1) : 0.0;
            f.Board_Parameter_Panel_HW_Rev_Byte0.SetFloatValue(tens);
            f.Board_Parameter_Panel_HW_Rev_Byte1.SetFloatValue(v - 10 * tens);
            return;
        }
        case 36:
            f.Board_Parameter_NF_Gain_Adjust.SetFloatValue(v);
            return;
        case 37:
            f.Board_Parameter_HF_Bub_Gain_Adjust.SetFloatValue(v);
            return;
        case 38:
            f.Board_Parameter_HF_Ref_Gain_Adjust.SetFloatValue(v);
            return;
        default:
            break;
    }
    if (index == 26) {
        f.Board_Parameter_SN.SetText(std::string(1, CharCode(v)));
    } else if (index >= 27 && index <= 34) {
        f.Board_Parameter_SN.SetText(f.Board_Parameter_SN.Text() + CharCode(v));
    }
}

}  // namespace sdkparams

namespace {

constexpr const char* kUndefinedIndexText = "Attemt to set parameter with undefined index failed";
constexpr const char* kRefusedText = "Flow probe parameter can not be changed!";

}  // namespace

MV_API int32_t DSK_GetParams(float* values) {
    return sdkframe::Guard("DSK_GetParams", SDK::SDK_ERR_DATA_FORMAT, [&] {
        const gv::FormLock formLock;
        TMainForm* f = MainForm;
        if (!f) return SDK::SDK_ERR_NO_MAIN_FORM;
        if (!values) return SDK::SDK_ERR_DATA_FORMAT;
        std::fill_n(values, sdkparams::kReadCount, 0.0f);
        for (int32_t i = 0; i < sdkparams::kReadCount; ++i) values[i] = sdkparams::Read(*f, i);
        return SDK::SDK_OK;
    });
}

MV_API int32_t DSK_SetParams(float* values) {
    return sdkframe::Guard("DSK_SetParams", SDK::SDK_ERR_DATA_FORMAT, [&] {
        const gv::FormLock formLock;
        TMainForm* f = MainForm;
        if (!f) return SDK::SDK_ERR_NO_MAIN_FORM;
        if (!values) return SDK::SDK_ERR_DATA_FORMAT;
        const auto probe = f->ProbeFieldValues();
        for (int32_t i = 0; i < 26; ++i) sdkparams::Write(*f, i, values[i]);
        f->MarkProbeFieldsGiven(probe);
        for (int32_t i = 0; i < 20; ++i) f->MarkParamGiven(i);
        for (int32_t i = 26; i < sdkparams::kWriteCount; ++i) f->MarkParamGiven(i);
        // The serial number: the codes of 26 to 34 up to the first zero.
        std::string sn;
        for (int32_t i = 26; i <= 34; ++i) {
            const char c = sdkparams::CharCode(values[i]);
            if (c == 0) break;
            sn += c;
        }
        f->Board_Parameter_SN.SetText(sn);
        for (int32_t i = 35; i < sdkparams::kWriteCount; ++i) sdkparams::Write(*f, i, values[i]);
        f->UpdateAllIfEnabled();
        return SDK::SDK_OK;
    });
}

MV_API float DSK_GetParam(int32_t index) {
    float result = 0.0f;
    const int32_t ran = sdkframe::Guard("DSK_GetParam", 0, [&] {
        const gv::FormLock formLock;
        TMainForm* f = MainForm;
        if (!f) {
            result = static_cast<float>(SDK::SDK_ERR_NO_MAIN_FORM);
        } else if (index >= 0 && index < sdkparams::kReadCount) {
            result = sdkparams::Read(*f, index);
        } else {
            ErrDlg(kUndefinedIndexText);
        }
        return 0;
    });
    // Refused: as without DSK_Init.
    if (ran == SDK::SDK_ERR_NO_MAIN_FORM) result = static_cast<float>(SDK::SDK_ERR_NO_MAIN_FORM);
    return result;
}

MV_API int32_t DSK_SetParam(int32_t index, float value) {
    return sdkframe::Guard("DSK_SetParam", SDK::SDK_ERR_DATA_FORMAT, [&] {
        const gv::FormLock formLock;
        TMainForm* f = MainForm;
        if (!f) return SDK::SDK_ERR_NO_MAIN_FORM;
        int32_t result = SDK::SDK_OK;
        if (!std::isfinite(value)) {
            // No field takes it; nothing is changed.
            return sdkframe::SetLast(SDK::SDK_ERR_DATA_FORMAT);
        }
        if (index >= 0 && index < sdkparams::kWriteCount) {
            const auto probe = f->ProbeFieldValues();
            sdkparams::Write(*f, index, value);
            f->MarkProbeFieldsGiven(probe);
            f->MarkParamGiven(index);
        } else {
            // A value that cannot be written is reported as refused, also as last result.
            ErrDlg(index >= sdkparams::kWriteCount && index <= 48 ? kRefusedText
                                                                  : kUndefinedIndexText);
            result = sdkframe::SetLast(SDK::SDK_ERR_DATA_FORMAT);
        }
        f->UpdateAllIfEnabled();
        return result;
    });
}

MV_API int32_t DSK_RefreshParams(void) {
    return sdkframe::Guard("DSK_RefreshParams", SDK::SDK_ERR_DATA_FORMAT, [] {
        const gv::FormLock formLock;
        TMainForm* f = MainForm;
        if (!f) return SDK::SDK_ERR_NO_MAIN_FORM;
        f->UpdateAllIfEnabled();
        return SDK::SDK_OK;
    });
}

MV_API const char* DSK_GetLastProbeStatus(void) {
    // The caller's copy stays valid until the next call, whatever the reading threads show.
    static std::string text;
    static constexpr const char* kNoForm = "ADC_ERRC_MAIN_FORM_NOT_INITIALIZED";
    const char* result = kNoForm;
    sdkframe::Guard("DSK_GetLastProbeStatus", 0, [&] {
        const gv::FormLock formLock;
        SetLast(SDK::SDK_OK);
        TMainForm* f = MainForm;
        if (!f) {
            SetLast(SDK::SDK_ERR_NO_MAIN_FORM);
            return 0;
        }
        gv::LastProbeStatus = R4O3_GlobalVars::LastParamArray()[51];
        f->DispProbeStatus(gv::LastProbeStatus, true);
        text = TMainForm::LastProbeStatusText();
        result = text.c_str();
        return 0;
    });
    return result;
}
