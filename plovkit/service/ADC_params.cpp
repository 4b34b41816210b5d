// Service main form: parameter set file, parameter fields, conversion and refresh cycle,
// probe and calibration arrays, hardware selection and frequency, parameter array trace.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>

#include "ADC.h"
#include "ADC_detail.h"
#include "Adc_diagrams.h"
#include "ControlPanelDlg.h"
#include "DataExplorer.h"
#include "Globalvariables.h"
#include "board_scan.h"
#include "linkvex.h"
#include "param_conversion.h"
#include "sdk_traits.h"
#include "sys.h"
#include "sysutils.h"

namespace gv = Globalvariables;

namespace adc {

// Moves one parameter set between the settings file, the form's fields and three shared arrays:
// the float record F(), the parameter bytes P() and the calibration bytes C(). UpdateAll is the
// central cycle: it clears the arrays, reads the fields, converts to board bytes and, unless that
// fails, converts back, then fills the fields from the result. SetParamState and GetParamState
// carry the outcome of the two conversions and decide whether the write menu items stay enabled.
// The hardware selection has to be set before the frequency, because it rebuilds the list in which
// a frequency's position is counted. Opening or saving a chosen file binds IniFile to it for that
// one operation and then restores the previous name, also after an exception.
bool UseCommaDecimal() {
#if PLOVSET_BUILD
    return false;  // the older panel offers no choice
#else
    // Until the control panel exists there is no choice to read, and the decimal point applies.
    return CtrlPanelDlg && CtrlPanelDlg->use_comma_as_decimal_separator.Checked();
#endif
}

// Does nothing until the explorer window exists, so callers need not check for it.
void DataExplorerRefresh() {
    if (FormDebugDataExplorer) FormDebugDataExplorer->RefreshClick(nullptr);
}

// Returns a reference to a static string, so callers set the folder by assigning to the result. It
// has to be set before InitIniFile reads it; while it is empty, the program's own folder is used.
std::string& HostFolderOverride() {
    static std::string folder;
    return folder;
}

// Uses the stream's default format of six significant digits: 0.1f gives "0.1" and 1234567 gives
// "1.23457e+06".
std::string SingleText(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

}  // namespace adc

namespace {

// The settings section of the parameter set. InitIniFile takes its presence as the sign that a set
// was saved.
constexpr const char* kHw = "HardwareParameter";

// One frequency in both spellings, with the code that stands for it in F()[6]. The code is 16
// divided by the frequency: 2.00 has code 8, and 2.67 has code 6.
struct Frequency {
    const char* comma;
    const char* point;
    // Compared with == in CheckFrequencyMHz, which works because small whole numbers are exact in
    // a float.
    float code;
};
// HwEntry::freqs holds positions in this table, so a row inserted or moved here shifts the meaning
// of those lists.
constexpr Frequency kFrequencies[8] = {
    {"1,00", "1.00", 16}, {"1,60", "1.60", 10}, {"2,00", "2.00", 8}, {"2,67", "2.67", 6},
    {"3,20", "3.20", 5},  {"4,00", "4.00", 4},  {"5,33", "5.33", 3}, {"8,00", "8.00", 2}};

// Per hardware entry: the frequencies it lists (indices of kFrequencies), whether the sender
// mode is fixed to "Pulse", the cycle maximum (0 keeps it) and the text of a code it lacks.
struct HwEntry {
    // The position within this list is the item index in Timing_Freq_MHz. With {0, 2, 5}, item 1
    // is kFrequencies[2], which is 2.00.
    std::vector<int> freqs;
    bool pulseOnly;
    int cyclesMax;
    // Starts with "MHz)" because CheckFrequencyMHz writes the opening parenthesis and the code
    // directly before it.
    const char* listText;
};
const HwEntry& HwEntryOf(int position) {
    static const char* const kAllText =
        "MHz) does not match predefined ones (1, 1.6, 2, 2.67, 3.2, 4, 5.33, 8MHz)";
    static const char* const k124Text = "MHz) does not match predefined ones (1MHz, 2MHz, 4MHz)";
    // Built on the first call and kept, so the returned reference stays valid for callers.
    static const HwEntry kEntries[4] = {
        {{0, 1, 2, 3, 4, 5, 6, 7}, false, 0, kAllText},
        {{0, 2, 5}, true, 12, k124Text},
        {{0, 1, 2, 3, 4, 5, 6, 7}, false, 125, kAllText},
        sdktraits::kEntry3Without8MHz
            ? HwEntry{{0, 2, 5}, false, 125, k124Text}
            : HwEntry{{0, 2, 5, 7},
                      false,
                      125,
                      "MHz) does not match predefined ones (1, 2, 4, 8MHz)"},
    };
    // A position outside 0 to 3, such as -1 for no selection, falls back to entry 0.
    return kEntries[position >= 0 && position < 4 ? position : 0];
}

// GetFrequencyMHz finds a frequency by its shown text, so the list has to be filled under the same
// choice that is in force when it is read.
bool CommaFrequencies() {
    return sdktraits::kCommaFrequencies || adc::UseCommaDecimal();
}

// This and the two accessors below follow the shared pointer anew on each call, so it must be set
// before any field or conversion code runs.
U_vextypes::ftrans_arr& F() {
    return *gv::ftrans_arr_ref;
}
U_vextypes::para_arr& P() {
    return *gv::para_arr_ref;
}
U_vextypes::calib_arr& C() {
    return *gv::calib_arr_ref;
}

// Flags are stored as the numbers 1 and 0; ReadParamIni takes any value other than 0 as set.
void WriteFlag(TRvIniFile& ini, const char* key, bool v) {
    ini.WriteFloat(kHw, key, v ? 1 : 0);
}

// The first 55 values of the float record, each followed by ",".
std::string FloatDump(const U_vextypes::ftrans_arr& f) {
    std::ostringstream s;
    for (size_t i = 0; i < 55; ++i) s << f[i] << ",";
    return s.str();
}

}  // namespace

// ---- parameter set file --------------------------------------------------------------------

void TMainForm::InitIniFile() {
    // A copy, because the trimming below must not change the stored override.
    std::string folder = adc::HostFolderOverride();
    // File and folder names are kept as 8-bit text here; sys::pathFromCp1252 turns them back where
    // a filesystem path is needed.
    if (folder.empty()) folder = sys::pathToCp1252(sys::programDir());
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    // One folder under both names: the settings file's and the exports'.
    gv::LibraryFolder = folder;
    gv::SdkWorkingFolder = folder;
    ParamFileName = folder + "/" + sdktraits::kIniFile;
    // Binding comes before IniFilePtr is asked for below, so the section test looks at this file
    // and not at one bound earlier.
    IniFile.UpdateIniFile(ParamFileName);
    gv::SetTransportLogCallback(gv::LoggingStreamOutputCallback);
    // A file that holds only other windows' settings (the control panel writes its own at the
    // first scan) holds no parameter set: it would load every field as 0.
    std::error_code ec;
    ui::TIniFile* ini = IniFile.IniFilePtr();
    if (std::filesystem::exists(sys::pathFromCp1252(ParamFileName), ec) && ini &&
        ini->SectionExists(kHw))
        ReadParamIni();
    else
        SetIniDefaults();
}

// Fills the fields for a start without a saved set. The hardware index and ConfigHwSelection come
// first, since they set the limits and the mode under which later values are entered.
void TMainForm::SetIniDefaults() {
    AdvPanel_General_HardwareSelection.SetItemIndex(1);
    AdvPanel_General_Mode.SetItemIndex(0);
    AdvPanel_General_Signalinput.SetItemIndex(0);
    // Index 1 lists 1, 2 and 4 MHz, fixes the mode to item 0 and limits the cycles to 12. Run
    // after SetValue, the new limit would come too late for the cycle number.
    ConfigHwSelection();
    General_Filenumber_Byte0.SetValue(1);
    General_Filenumber_Byte1.SetValue(0);
    General_Filenumber_Byte2.SetValue(0);
    PRF_Time.SetValue(10);
    Timing_Sender_Enabled.SetChecked(false);
    Timing_Cycles.SetValue(1);
    // Disabled together with the sender that uses it, which is unchecked above.
    Timing_Cycles.SetEnabled(false);
    Timing_Receiver_Enabled.SetChecked(false);
    for (TRvAdvSpinEdit* s : {&Timing_Receiver_Start_Time, &Timing_Receiver_Gate_Size}) {
        s->SetValue(0);  // limited to the whole-number bound 31
        s->SetEnabled(false);
    }
    Timing_Peak_Detector_Enabled.SetChecked(false);
    for (TRvAdvSpinEdit* s : {&Timing_Peak_Detector_Start_Time, &Timing_Peak_Detector_Gate_Size}) {
        s->SetValue(0);
        s->SetEnabled(false);
    }
    Gain_Filter_Doppler_Gain.SetValue(10);
    Gain_Filter_NF_Filter_Freq.SetValue(1);
    Gain_Filter_Bubble_HF_Gain.SetValue(
        sdktraits::kHfGainDefault);  // limited to the whole-number bound 55
    Gain_Filter_Reference_HF_Gain.SetValue(sdktraits::kHfGainDefault);
    // Nine characters, the full length that F() and C() reserve for the serial number.
    Board_Parameter_SN.SetText("00000#000");
    Board_Parameter_Panel_HW_Rev_Byte0.SetValue(0);
    Board_Parameter_Panel_HW_Rev_Byte1.SetValue(0);
    Board_Parameter_NF_Gain_Adjust.SetValue(0);
    Board_Parameter_HF_Bub_Gain_Adjust.SetValue(0);
    Board_Parameter_HF_Ref_Gain_Adjust.SetValue(0);
    // Item 0 is stored as 1 in the arrays, where colour and probe type count from one.
    Probe_Parameter_Color.SetItemIndex(0);
    Probe_Parameter_Serial.SetValue(0);
    Probe_Parameter_Probe_Type.SetItemIndex(0);
    Probe_Parameter_Number.SetValue(0);
    Probe_Parameter_Calib_A.SetValue(1);
    Probe_Parameter_Calib_B.SetValue(0);
}

// Loads the fields from whichever file IniFile is bound to. Missing positions and flags read as 0,
// so an incomplete file still loads without an error here.
void TMainForm::ReadParamIni() {
    // List positions are stored as floats and cut back to a whole index.
    auto position = [this](const char* key) {
        return adc::TruncIndex(IniFile.ReadFloat(kHw, key, 0));
    };
    auto flag = [this](const char* key) { return IniFile.ReadFloat(kHw, key, 0) != 0; };
    AdvPanel_General_HardwareSelection.SetItemIndex(position("Hardware_Selection"));
    AdvPanel_General_Mode.SetItemIndex(position("General_Mode"));
    AdvPanel_General_Signalinput.SetItemIndex(position("General_Signal_Input"));
    // Rebuilds the frequency list for the hardware just read. It has to come before the saved
    // frequency index is applied, because clearing the list afterwards would lose the selection.
    ConfigHwSelection();
    // The index counts within the current hardware's list: 2 means 4.00 MHz on hardware 1 but 2.00
    // MHz on hardware 0.
    Timing_Freq_MHz.SetItemIndex(position("Freq_MHz_Index"));
    General_Filenumber_Byte0.ReadIni();
    General_Filenumber_Byte1.ReadIni();
    General_Filenumber_Byte2.ReadIni();
    PRF_Time.ReadIni();
    Timing_Sender_Enabled.SetChecked(flag("Timing_Sender_Enabled"));
    Timing_Cycles.ReadIni();
    Timing_Receiver_Enabled.SetChecked(flag("Timing_Receiver_Enabled"));
    Timing_Receiver_Start_Time.ReadIni();
    Timing_Receiver_Gate_Size.ReadIni();
    Timing_Peak_Detector_Enabled.SetChecked(flag("Timing_Peak_Detector_Enabled"));
    Timing_Peak_Detector_Start_Time.ReadIni();
    Timing_Peak_Detector_Gate_Size.ReadIni();
    Timing_Cycles.SetEnabled(Timing_Sender_Enabled.Checked());
    // The receiver and peak detector fields follow their check boxes, which is possible only now
    // that the boxes hold the loaded state.
    Timing_Receiver_Start_Time.SetEnabled(Timing_Receiver_Enabled.Checked());
    Timing_Receiver_Gate_Size.SetEnabled(Timing_Receiver_Enabled.Checked());
    Timing_Peak_Detector_Start_Time.SetEnabled(Timing_Peak_Detector_Enabled.Checked());
    Timing_Peak_Detector_Gate_Size.SetEnabled(Timing_Peak_Detector_Enabled.Checked());
    // Asks the control and not the file, because ConfigHwSelection sets the mode to 0 and locks it
    // when hardware 1 is selected.
    if (AdvPanel_General_Mode.ItemIndex() == 1) {
        SetPrfLabelSamplingRate();
        Timing_Cycles.SetEnabled(false);
        Timing_Cycles.SetColor(ui::RGB(128, 128, 128));
    } else {
        SetPrfLabelPrt();
    }
    for (TRvAdvSpinEdit* s : {&Gain_Filter_Doppler_Gain, &Gain_Filter_NF_Filter_Freq,
                              &Gain_Filter_Bubble_HF_Gain, &Gain_Filter_Reference_HF_Gain})
        s->ReadIni();
    Board_Parameter_SN.ReadIni();
    for (TRvAdvSpinEdit* s :
         {&Board_Parameter_Panel_HW_Rev_Byte0, &Board_Parameter_Panel_HW_Rev_Byte1,
          &Board_Parameter_NF_Gain_Adjust, &Board_Parameter_HF_Bub_Gain_Adjust,
          &Board_Parameter_HF_Ref_Gain_Adjust})
        s->ReadIni();
    // Decided at compile time. Where it is false, the probe fields keep what they showed before
    // the load.
    if constexpr (sdktraits::kReadProbeSettings) {
        Probe_Parameter_Color.SetItemIndex(position("Probe_Parameter_Color"));
        Probe_Parameter_Serial.ReadIni();
        Probe_Parameter_Probe_Type.SetItemIndex(position("Probe_Parameter_Probe_Type"));
        Probe_Parameter_Number.ReadIni();
        Probe_Parameter_Calib_A.ReadIni();
        Probe_Parameter_Calib_B.ReadIni();
    }
}

// Writes to whichever file IniFile is bound to. The key texts must stay identical to those in
// ReadParamIni, since a key that differs is read back as 0 there.
void TMainForm::WriteParamIni() {
    IniFile.WriteFloat(kHw, "Hardware_Selection", AdvPanel_General_HardwareSelection.ItemIndex());
    IniFile.WriteFloat(kHw, "General_Mode", AdvPanel_General_Mode.ItemIndex());
    IniFile.WriteFloat(kHw, "General_Signal_Input", AdvPanel_General_Signalinput.ItemIndex());
    General_Filenumber_Byte0.WriteIni();
    General_Filenumber_Byte1.WriteIni();
    General_Filenumber_Byte2.WriteIni();
    // No selection is -1 and is saved as 0, so a later load selects the first frequency.
    IniFile.WriteFloat(kHw, "Freq_MHz_Index", std::max(0, Timing_Freq_MHz.ItemIndex()));
    PRF_Time.WriteIni();
    WriteFlag(IniFile, "Timing_Sender_Enabled", Timing_Sender_Enabled.Checked());
    Timing_Cycles.WriteIni();
    WriteFlag(IniFile, "Timing_Receiver_Enabled", Timing_Receiver_Enabled.Checked());
    Timing_Receiver_Start_Time.WriteIni();
    Timing_Receiver_Gate_Size.WriteIni();
    WriteFlag(IniFile, "Timing_Peak_Detector_Enabled", Timing_Peak_Detector_Enabled.Checked());
    Timing_Peak_Detector_Start_Time.WriteIni();
    Timing_Peak_Detector_Gate_Size.WriteIni();
    Gain_Filter_Doppler_Gain.WriteIni();
    Gain_Filter_NF_Filter_Freq.WriteIni();
    Gain_Filter_Bubble_HF_Gain.WriteIni();
    Gain_Filter_Reference_HF_Gain.WriteIni();
    Board_Parameter_SN.WriteIni();
    Board_Parameter_Panel_HW_Rev_Byte0.WriteIni();
    Board_Parameter_Panel_HW_Rev_Byte1.WriteIni();
    Board_Parameter_NF_Gain_Adjust.WriteIni();
    Board_Parameter_HF_Bub_Gain_Adjust.WriteIni();
    Board_Parameter_HF_Ref_Gain_Adjust.WriteIni();
    IniFile.WriteFloat(kHw, "Probe_Parameter_Color", Probe_Parameter_Color.ItemIndex());
    Probe_Parameter_Serial.WriteIni();
    IniFile.WriteFloat(kHw, "Probe_Parameter_Probe_Type", Probe_Parameter_Probe_Type.ItemIndex());
    Probe_Parameter_Number.WriteIni();
    Probe_Parameter_Calib_A.WriteIni();
    Probe_Parameter_Calib_B.WriteIni();
}

// Adds ".ini" unless the name already ends in it, judged by the text from the last dot and with
// case counting: "set.v2" becomes "set.v2.ini" and "a.INI" becomes "a.INI.ini". A bare ".ini" has
// only four characters and is extended too.
std::string TMainForm::IniNameWithExtension(const std::string& chosen) {
    const size_t dot = chosen.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : chosen.substr(dot);
    if (ext != ".ini" || chosen.size() < 5) return chosen + ".ini";
    return chosen;
}

void TMainForm::btnOpenParamClick(ui::TObject*) {
    OpenParamFile();
}

void TMainForm::btnSaveParamClick(ui::TObject*) {
    SaveParamFileAs();
}

// Loads a chosen file into the fields without making it the form's settings file. A cancelled
// dialog changes nothing but the filter.
void TMainForm::OpenParamFile() {
    OpenDialog.Filter = "Ini File (*.ini)|*.ini";
    if (!OpenDialog.Execute()) return;
    // Kept as a copy, because the next line changes what FileName() reports.
    const std::string bound = IniFile.FileName();
    // ReadParamIni reads through IniFile, so the chosen file is bound just for the duration of the
    // read.
    IniFile.UpdateIniFile(OpenDialog.FileName);
    try {
        ReadParamIni();
    } catch (...) {
        // Restored before the exception goes on; otherwise later settings would go into the chosen
        // file.
        IniFile.UpdateIniFile(bound);
        throw;
    }
    IniFile.UpdateIniFile(bound);
}

// The counterpart of OpenParamFile: the chosen file is bound for one write, and the earlier
// binding comes back on success and on failure.
void TMainForm::SaveParamFileAs() {
    if (!SaveDialog.Execute()) return;
    const std::string target = IniNameWithExtension(SaveDialog.FileName);
    const std::string bound = IniFile.FileName();
    IniFile.UpdateIniFile(target);
    try {
        WriteParamIni();
    } catch (...) {
        IniFile.UpdateIniFile(bound);
        throw;
    }
    IniFile.UpdateIniFile(bound);
}

// Writes to the file bound at the moment, which is why the open and save commands restore their
// binding before they return.
void TMainForm::SaveAllSettings() {
    WriteParamIni();
    IniFile.WriteFloat("MainForm", "Top", Top());
    IniFile.WriteFloat("MainForm", "Width", Width());
    IniFile.WriteFloat("MainForm", "Height", Height());
    IniFile.WriteFloat("MainForm", "UiMode", UiModeValue);
    // Either window may not have been created; its settings in the file then stay as they are.
    if (CtrlPanelDlg) CtrlPanelDlg->WriteSettings();
    if (DiagramForm) DiagramForm->WriteSettings();
}

// ---- parameter fields ----------------------------------------------------------------------

void TMainForm::GetInputParamFromUiFields() {
    // The positions in F() are shared with SetInputParamToUiFields and the trace code, so a moved
    // index has to move everywhere. This method fills 0 to 38 and leaves 39 and above as they are.
    auto& f = F();
    f[0] = static_cast<float>(AdvPanel_General_HardwareSelection.ItemIndex());
    f[1] = static_cast<float>(AdvPanel_General_Mode.ItemIndex());
    f[2] = static_cast<float>(AdvPanel_General_Signalinput.ItemIndex());
    f[3] = static_cast<float>(General_Filenumber_Byte0.Value());
    f[4] = static_cast<float>(General_Filenumber_Byte1.FloatValue());
    f[5] = static_cast<float>(General_Filenumber_Byte2.FloatValue());
    // Holds the frequency's code and not its MHz value: 2.00 MHz is stored as 8, and no selection
    // as -1.
    f[6] = GetFrequencyMHz();
    f[7] = static_cast<float>(PRF_Time.FloatValue());
    f[8] = Timing_Sender_Enabled.Checked() ? 1.0f : 0.0f;
    f[9] = static_cast<float>(Timing_Cycles.FloatValue());
    f[10] = Timing_Receiver_Enabled.Checked() ? 1.0f : 0.0f;
    f[11] = static_cast<float>(Timing_Receiver_Start_Time.FloatValue());
    f[12] = static_cast<float>(Timing_Receiver_Gate_Size.FloatValue());
    f[13] = Timing_Peak_Detector_Enabled.Checked() ? 1.0f : 0.0f;
    f[14] = static_cast<float>(Timing_Peak_Detector_Start_Time.FloatValue());
    f[15] = static_cast<float>(Timing_Peak_Detector_Gate_Size.FloatValue());
    f[16] = static_cast<float>(Gain_Filter_Bubble_HF_Gain.FloatValue());
    f[17] = static_cast<float>(Gain_Filter_Reference_HF_Gain.FloatValue());
    f[18] = static_cast<float>(Gain_Filter_Doppler_Gain.FloatValue());
    f[19] = static_cast<float>(Gain_Filter_NF_Filter_Freq.FloatValue());
    // Colour and probe type count from one in the record, so no selection (-1) is stored as 0. The
    // way back subtracts the 1.
    f[20] = static_cast<float>(Probe_Parameter_Color.ItemIndex() + 1);
    f[21] = static_cast<float>(Probe_Parameter_Serial.FloatValue());
    f[22] = static_cast<float>(Probe_Parameter_Probe_Type.ItemIndex() + 1);
    f[23] = static_cast<float>(Probe_Parameter_Number.FloatValue());
    f[24] = static_cast<float>(Probe_Parameter_Calib_A.FloatValue());
    f[25] = static_cast<float>(Probe_Parameter_Calib_B.FloatValue());
    // Starts at zero, so a short serial is padded, while a longer one is cut at nine: "AB" gives
    // 65, 66 and seven zeros.
    uint8_t sn[9] = {};
    const std::string& text = Board_Parameter_SN.Text();  // 8-bit text already
    std::memcpy(sn, text.data(), std::min<size_t>(text.size(), sizeof sn));
    // Each character passes through a signed byte, so one above 127 is stored as a negative
    // number: 0xDF becomes -33.
    for (int i = 0; i < 9; ++i)
        f[static_cast<size_t>(26 + i)] = static_cast<float>(static_cast<int8_t>(sn[i]));
    // Two fields share one number: 2 and 3 are stored as 23.
    f[35] = static_cast<float>(Board_Parameter_Panel_HW_Rev_Byte0.FloatValue() * 10 +
                               Board_Parameter_Panel_HW_Rev_Byte1.FloatValue());
    f[36] = static_cast<float>(Board_Parameter_NF_Gain_Adjust.FloatValue());
    f[37] = static_cast<float>(Board_Parameter_HF_Bub_Gain_Adjust.FloatValue());
    f[38] = static_cast<float>(Board_Parameter_HF_Ref_Gain_Adjust.FloatValue());
}

// Each of the three calls fills a different array: F(), then C(), then the first 52 bytes of P().
void TMainForm::GetAllParamFromUiFields() {
    GetInputParamFromUiFields();
    GetBoardCalibParamFromUiFields();
    GetProbeParamFromUiFields();
}

// Shows the float record in the fields. The two flags let a caller leave the board or the probe
// fields alone, for instance when the record holds nothing new for them.
void TMainForm::SetInputParamToUiFields(bool withBoardFields, bool withProbeFields) {
    const auto& f = F();
    // Set first, because CheckFrequencyMHz below reads this index to know which list to search.
    AdvPanel_General_HardwareSelection.SetItemIndex(adc::TruncIndex(f[0]));
    AdvPanel_General_Mode.SetItemIndex(adc::TruncIndex(f[1]));
    AdvPanel_General_Signalinput.SetItemIndex(adc::TruncIndex(f[2]));
    // The edit's value follows its text here, so the next read of the fields takes what the
    // field shows.
    General_Filenumber_Byte0.SetText(ui::FloatToStr(f[3]));
    General_Filenumber_Byte0.SetValue(f[3]);
    General_Filenumber_Byte1.SetFloatValue(f[4]);
    General_Filenumber_Byte2.SetFloatValue(f[5]);
    // Takes the mode from F()[1], so the layout fits the record being shown.
    SetPrfLabelByMode();
    CheckFrequencyMHz(f[6]);
    PRF_Time.SetFloatValue(f[7]);
    Timing_Sender_Enabled.SetChecked(f[8] != 0);
    // With the sender off, the cycle field keeps its present number and does not take f[9]. The
    // receiver and peak detector fields below follow the same rule.
    if (Timing_Sender_Enabled.Checked()) Timing_Cycles.SetFloatValue(f[9]);
    Timing_Receiver_Enabled.SetChecked(f[10] != 0);
    if constexpr (sdktraits::kFillSetsTimingEnables) {
        Timing_Receiver_Gate_Size.SetEnabled(Timing_Receiver_Enabled.Checked());
        Timing_Receiver_Start_Time.SetEnabled(Timing_Receiver_Enabled.Checked());
    }
    if (Timing_Receiver_Enabled.Checked()) {
        Timing_Receiver_Start_Time.SetFloatValue(f[11]);
        Timing_Receiver_Gate_Size.SetFloatValue(f[12]);
    }
    Timing_Peak_Detector_Enabled.SetChecked(f[13] != 0);
    if constexpr (sdktraits::kFillSetsTimingEnables) {
        Timing_Peak_Detector_Gate_Size.SetEnabled(Timing_Peak_Detector_Enabled.Checked());
        Timing_Peak_Detector_Start_Time.SetEnabled(Timing_Peak_Detector_Enabled.Checked());
    }
    if (Timing_Peak_Detector_Enabled.Checked()) {
        Timing_Peak_Detector_Start_Time.SetFloatValue(f[14]);
        Timing_Peak_Detector_Gate_Size.SetFloatValue(f[15]);
    }
    Gain_Filter_Bubble_HF_Gain.SetFloatValue(f[16]);
    Gain_Filter_Reference_HF_Gain.SetFloatValue(f[17]);
    Gain_Filter_Doppler_Gain.SetFloatValue(f[18]);
    Gain_Filter_NF_Filter_Freq.SetFloatValue(f[19]);
    if (withProbeFields) {
        // Undoes the counting from one: 1 selects item 0, and 0 gives -1, no selection.
        Probe_Parameter_Color.SetItemIndex(adc::TruncIndex(f[20] - 1.0f));
        Probe_Parameter_Serial.SetFloatValue(f[21]);
        Probe_Parameter_Probe_Type.SetItemIndex(adc::TruncIndex(f[22] - 1.0f));
        Probe_Parameter_Number.SetFloatValue(f[23]);
        Probe_Parameter_Calib_A.SetFloatValue(f[24]);
        Probe_Parameter_Calib_B.SetFloatValue(f[25]);
    }
    if (withBoardFields) {
        std::string sn;
        for (int i = 0; i < 9; ++i) {
            // Reverses the signed storage: -33 is cut to a whole number and becomes byte 223,
            // which is 0xDF again.
            const char c = static_cast<char>(
                static_cast<uint8_t>(adc::Trunc64(f[static_cast<size_t>(26 + i)])));
            // Zeros pad a short serial, so the first one marks its end.
            if (c == 0) break;
            sn += c;
        }
        Board_Parameter_SN.SetText(sn);
        // Splits the revision into its two fields: 23 gives floor(2.3) = 2 tens, and 23 - 20
        // leaves 3.
        const double tens = std::floor(f[35] * 0.1);
        Board_Parameter_Panel_HW_Rev_Byte0.SetFloatValue(tens);
        Board_Parameter_Panel_HW_Rev_Byte1.SetFloatValue(f[35] - 10 * tens);
        Board_Parameter_NF_Gain_Adjust.SetFloatValue(f[36]);
        Board_Parameter_HF_Bub_Gain_Adjust.SetFloatValue(f[37]);
        Board_Parameter_HF_Ref_Gain_Adjust.SetFloatValue(f[38]);
        if constexpr (sdktraits::kFillSetsTimingEnables) {
            std::ostringstream s;
            s << "SN Byte 0..8: ";
            for (int i = 26; i <= 34; ++i) s << (i > 26 ? "," : "") << f[static_cast<size_t>(i)];
            s << ", HW Rev: " << f[35] << ", NF Gain: " << f[36] << ", HF Bub Gain: " << f[37]
              << ", HF Ref Gain: " << f[38];
            TraceInfo("TMainForm::SetInputParamToUiFields", s.str());
        }
    }
}

// The record's mode must be exactly 1 for the sampling rate layout; any other value gives the PRF
// layout.
void TMainForm::SetPrfLabelByMode() {
    if (F()[1] == 1.0f)
        SetPrfLabelSamplingRate();
    else
        SetPrfLabelPrt();
}

namespace {
// Switches the timing panel between its two layouts. With cw set, the receiver and peak detector
// panels and the cycle number are disabled, the listed controls turn grey, and PRF_Time is
// labelled as a sampling rate. Without it, all of that is reversed.
void TimingLayout(TMainForm& m, bool cw) {
    m.Timing_Panel_Sender_Enabled.SetEnabled(true);
    m.Timing_Panel_Receiver_Enabled.SetEnabled(!cw);
    m.Timing_Panel_Peak_Detector.SetEnabled(!cw);
    m.Timing_Cycles.SetEnabled(!cw);
    const ui::TColor color = cw ? ui::RGB(128, 128, 128) : ui::clWindow;
    // The list names the base type because the controls are of different classes and no common
    // type could be deduced.
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{
             &m.Timing_Sender_Enabled, &m.Timing_Receiver_Enabled, &m.Timing_Peak_Detector_Enabled,
             &m.Timing_Cycles, &m.Timing_Receiver_Start_Time, &m.Timing_Receiver_Gate_Size,
             &m.Timing_Peak_Detector_Start_Time, &m.Timing_Peak_Detector_Gate_Size})
        c->SetColor(color);
    m.PRF_Time.SetLabelCaption(cw ? "Sampling Rate [\xB5s]" : sdktraits::kPrfLabel);
}
}  // namespace

void TMainForm::SetPrfLabelSamplingRate() {
    TimingLayout(*this, true);
}
void TMainForm::SetPrfLabelPrt() {
    TimingLayout(*this, false);
}

// Connection comes first: without a connected board the three items stay disabled, whatever the
// caller asks for.
void TMainForm::SetWriteMenuItemsEnabled(bool enable) {
    const bool on = ConnectedState == 1 && enable;
    itemMenuWriteboard.SetEnabled(on);
    itemMenuWriteboardstd.SetEnabled(on);
    itemMenuWriteprobe.SetEnabled(on);
}

// ---- conversion and refresh cycle ----------------------------------------------------------

std::string TMainForm::GetParamWarningText(int32_t code) {
    // An unknown code gives an empty text; the message built in Convert still shows its number.
    switch (code) {
        case 0:
            return "OK";
        case 1:
            return "PRF is not an interger number. The value will be rounded off to the nearest "
                   "interger number";
        case 2:
            return "Cycle number is not an interger number. The value will be rounded off to the "
                   "nearest interger "
                   "number";
        default:
            return "";
    }
}

namespace {
// The older build's wording of the range report where it differs: German field names, "\xB5s"
// and "Takt"; empty for the codes whose text both builds share.
std::optional<std::string> GermanRangeText(int32_t code) {
    // The order is bound to the codes: each field owns two in a row, the odd one for below minimum
    // and the even one for above maximum.
    static const char* const kFields[28] = {
        "Sendemode",   "Signaleingang",   "Filenum2",      "Filenum3",    "Messfreq",
        "PRF",         "Sender_en",       "Cyclezahl",     "Empf_en",     "Start_empf",
        "Dauer_empf",  "Peak_en",         "Start_peak",    "Dauer_peak",  "HF Bubble Gain",
        "HF Ref Gain", "NF_Verstaerkung", "NF_Filterfreq", "Farbe Sonde", "Sond_serie",
        "Sond_art",    "Sond_num",        "Calib_a",       "Calib_b",     "HW_revision",
        "NF_Gain_Abg", "NF_Bub_Abg",      "NF_Ref_Abg"};
    static const std::string kChanged = "; the transfer had been converted with changes";
    static const std::string kRefused = "; the transfer could not be converted";
    // Code 12 gives (12 - 1) / 2 = 5, the field "PRF", and being even it reads " > max".
    if (code >= 1 && code <= 56) {
        const std::string text =
            std::string(kFields[(code - 1) / 2]) + (code % 2 ? " < min" : " > max") + kChanged;
        return code == 31 ? text + " " : text;
    }
    switch (code) {
        case 101:
            return "N*2\xB5s-1 Takt <= PRF-Time <=  N*2\xB5s-10 Takt, out of range" + kChanged;
        case 110:
            return "Empf_Startzeit <= min. This value must be ((Start_Empf-24) <= als "
                   "Sender_letzter_Takt ((2*N*PB + 4) "
                   "f\xFCr HW1, (2*N*PB + 9) f\xFCr HW2 und 17 falls Sender disablen))" +
                   kChanged;
        case 111:
            return "Empf_Startzeit > max. This value must be (Start+Dauer+20 soll max.<PRF-Pages "
                   "(9 Takten), wenn PD "
                   "disabled und Start+Dauer+19 soll max.<=PRF-8\xB5s-0,5\xB5s-17+1,625\xB5s-15, "
                   "if PD is enabled)" +
                   kChanged;
        case 112:
            return "Empf_Dauer <= min. This value must be (0,5\xB5s)" + kChanged;
        case 113:
            return "Empf_Dauer > max. This value must be (Start+Dauer+20 soll max.<PRF-Pages (9 "
                   "Takten), wenn PD "
                   "disabled und Start+Dauer+19 soll max.<=PRF-8\xB5s-0,5\xB5s-17+1,625\xB5s-15, "
                   "if PD is enabled)" +
                   kChanged;
        case 121:
            return "Peak_Startzeit > max. This value must be (Anzahl der Takten f\xFCr "
                   "PRF-Time-256 (8\xB5s f\xFCr letzte "
                   "Befehle in STM nach der Anfang der ADC-Messung)+52 (1,625\xB5s f\xFCr Start "
                   "des Timers f\xFCr "
                   "ADC-Messung)-17-16 (min. m\xF6gliche Peak_Dauer))" +
                   kChanged;
        case 122:
            return "Peak_Dauer <= min. This value must be (0,5\xB5s)" + kChanged;
        case 123:
            return "Peak_Dauer > max. This value must be (Anzahl der Takten f\xFCr PRF-Time-256 "
                   "(8\xB5s f\xFCr letzte "
                   "Befehle in STM nach der Anfang der ADC-Messung)+52 (1,625\xB5s f\xFCr Start "
                   "des Timers f\xFCr "
                   "ADC-Messung)-17-Satrt_peak)" +
                   kChanged;
        case -113:
            return "Empf_Dauer>max. laut der Anwendung und kann nicht kleiner sein, weil "
                   "die\tEmpfangstor innerhalb "
                   "Sender dann nicht reinpasst" +
                   kRefused;
        default:
            // No value means that the caller should use its own text, which an empty string could
            // not express. Code 114 takes this way.
            return std::nullopt;
    }
}
}  // namespace

std::string TMainForm::SetParamWarningText(int32_t code) {
    // Where German texts are compiled in they have the first say, and the codes they do not cover
    // fall through to the table and switch below.
    if constexpr (sdktraits::kGermanRangeTexts)
        if (std::optional<std::string> text = GermanRangeText(code)) return *text;
    // Must keep the same order as the field table in GermanRangeText, since both are indexed by
    // the same formula.
    static const char* const kQuantities[28] = {"Sender mode",
                                                "Signal input",
                                                "File input 2",
                                                "File input 3",
                                                "Frequency",
                                                "PRF",
                                                "Sender enabled",
                                                "Cycle number",
                                                "Receiver enabled",
                                                "Start receiver",
                                                "Receiver gate size",
                                                "Peak enabled",
                                                "Start peak",
                                                "Peak gate size",
                                                "HF Bubble Gain",
                                                "HF Ref Gain",
                                                "NF Gain",
                                                "NF Filterfreq",
                                                "Probe color",
                                                "Probe SN",
                                                "Probe type",
                                                "Probe number",
                                                "Calibration factor a",
                                                "Calibration factor b",
                                                "HW revision",
                                                "NF Gain Board Calib",
                                                "NF Bub Board Calib",
                                                "NF Ref Board Calib"};
    static const std::string kChanged = "; the transfer had been converted with changes";
    static const std::string kRefused = "; the transfer could not be converted";
    if (code == 0) return "OK";
    // Codes 4 and 16 have two blanks in their text. They are answered here because the formula
    // below would also match them and give a single blank.
    if (code == 4) return "Signal  input > max" + kChanged;
    if (code == 16) return "Cycle  number > max" + kChanged;
    // Code 20 gives (20 - 1) / 2 = 9, "Start receiver", and being even it reads " > max".
    if (code >= 1 && code <= 56) {
        const std::string text =
            std::string(kQuantities[(code - 1) / 2]) + (code % 2 ? " < min" : " > max") + kChanged;
        return code == 31 ? text + " " : text;
    }
    switch (code) {
        case 101:
            return "N*2us-1 tact <= PRF-Time <=  N*2us-10 tact, out of range" + kChanged;
        case 110:
            return "Start receiver <= min. This value must be ((Start_Empf-24) <= "
                   "Sender_letzter_Takt ((2*N*PB + 4) "
                   "for HW1, (2*N*PB + 9) for HW2 and 17 if Sender disablen))" +
                   kChanged;
        case 111:
            return "Start receiver > max. This value must be (Start+Dauer+20 soll max.<PRF-Pages "
                   "(9 Takten), wenn PD "
                   "disabled und Start+Dauer+19 soll max.<=PRF-8us-0,5us-17+1,625us-15, if PD is "
                   "enabled)" +
                   kChanged;
        case 112:
            return "Empf_Dauer <= min. This value must be (0,5us)" + kChanged;
        case 113:
            return "Empf_Dauer > max. This value must be (Start+Dauer+20 soll max.<PRF-Pages (9 "
                   "Takten), wenn PD "
                   "disabled und Start+Dauer+19 soll max.<=PRF-8us-0,5us-17+1,625us-15, if PD is "
                   "enabled)" +
                   kChanged;
        case 114:
            return "Empf_Dauer had been changed (Empf_Dauer+4+16 = N * Mischertaktes)" + kChanged;
        case 115:
            return "Empf_Startzeit>(5 + 2*N*PB) in the Transmission Mode and the Empfangstor must "
                   "be within Sender" +
                   kChanged;
        case 116:
            return "Empf_Dauer had been changed: Empf_Startzeit+Empf_Dauer-1 must be larger than "
                   "(5 + 2*N*PB+5) in the "
                   "Transmission Mode" +
                   kChanged;
        case 117:
            return "(5 + 2*N*PB-5)>24 in the Transmission Mode, d.h. die Empfangstor ist "
                   "unm\xF6glich innerhalb Sender " +
                   kChanged;
        case 118:
            return "(Empf_Start-24)<7, die Empfangstor wurde innerhalb Sender erw\xFCnscht" +
                   kChanged;
        case 119:
            return "Andere Tests bei Empfang";
        case 120:
            return "Peak_Startzeit <= min. This value must be ((Start_Peak-16) <= als "
                   "Empfang_letzter_Takt ((Start_Empf "
                   "+ Dauer _Empf + 20), falls Empf\xE4nger disablen: ((2*N*PB + 4) f\xFCr HW1 und "
                   "(2*N*PB + 9) f\xFCr "
                   "HW2, 17 falls Sender disablen))" +
                   kChanged;
        case 121:
            return "Peak_Startzeit > max. This value must be (Anzahl der Takten f\xFCr "
                   "PRF-Time-256 (8us f\xFCr letzte "
                   "Befehle in STM nach der Anfang der ADC-Messung)+52 (1,625us f\xFCr Start des "
                   "Timers f\xFCr "
                   "ADC-Messung)-17-16 (min. m\xF6gliche Peak_Dauer))" +
                   kChanged;
        case 122:
            return "Peak_Dauer <= min. This value must be (0,5us)" + kChanged;
        case 123:
            return "Peak_Dauer > max. This value must be (Anzahl der Takten f\xFCr PRF-Time-256 "
                   "(8us f\xFCr letzte "
                   "Befehle in STM nach der Anfang der ADC-Messung)+52 (1,625us f\xFCr Start des "
                   "Timers f\xFCr "
                   "ADC-Messung)-17-Satrt_peak)" +
                   kChanged;
        case 124:
            return "PeakDetektor diabled because it is disabled in the Transmission Mode" +
                   kChanged;
        // From here on the codes are negative and end in kRefused. Convert uses the same sign
        // rule: below zero the conversion failed, above zero it went through with changes.
        case -1:
            return "ARR_Rep_Time_H is not an iterger number" + kRefused;
        case -111:
            return "Empf_Startzeit > max. The value could not be less, otherwise Empf_Startzeit <= "
                   "min" +
                   kRefused;
        case -112:
            // The text is split after \xFC because a hex escape takes in every hex digit that
            // follows, and the "b" of the next part is one.
            return "Empf_Dauer+4+16 kann ein Vielfaches des Mischertaktes nicht sein, weil die "
                   "min./max. laut der "
                   "Anwendung werden \xFC"
                   "berstiegen" +
                   kRefused;
        case -113:
            return "Empf_Dauer>max. laut der Anwendung und kann nicht kleiner sein, weil die  "
                   "Empfangstor innerhalb "
                   "Sender dann nicht reinpasst" +
                   kRefused;
        case -114:
            return "Empf_Dauer+4+16 kann ein Vielfaches des Mischertaktes nicht sein, weil die "
                   "Empfangstor innerhalb "
                   "Sender dann nicht reinpasst" +
                   kRefused;
        case -121:
            return "Peak_Startzeit > max. The value could not be less, otherwise Peak_Startzeit <= "
                   "min" +
                   kRefused;
        default:
            return "";
    }
}

namespace {
// What differs between the two conversion directions besides the functions they call.
struct ConversionTraits {
    // Names the caller in the trace and, with " Input" or " Output" added, heads the array dumps.
    const char* tag;
    const char* prefix;
    // The place of this conversion's message among the error and warning messages. Each direction
    // has its own, so one does not overwrite the other.
    int32_t slot;
    // The values put into the state variable that Convert receives: 1 and 2 for the way to the
    // board, 3 and 4 for the way back. UpdateAll compares with 1 and 3.
    int32_t failedState, doneState;
};
}  // namespace

// The two conversions share every step but the direction, the texts, the slot and the state.
static void Convert(TMainForm& m, const ConversionTraits& t, int32_t (*convert)(bool),
                    void (*finish)(), std::string (*text)(int32_t), int32_t& state) {
    // Traces the arrays as the conversion finds them; the matching dump at the end shows what it
    // made of them.
    if constexpr (!sdktraits::kOlderBuild) m.dispVexArray(std::string(t.tag) + " Input");
    // The conversion's own messages only on request, never while quiet; before the control
    // panel exists the plain conversion runs.
    const bool withMessages =
        CtrlPanelDlg && CtrlPanelDlg->show_convert_dlgmsg.Checked() && !gv::QuietFlag.load();
    // The text, the sign test and the message below all use m.LastResult, so they speak of the
    // same stored result.
    m.SetLastResult(convert(withMessages));
    // Clears the message of the previous run before the new outcome is known.
    m.ClearErrWarnSlot(t.slot);
    const std::string codeText = text(m.LastResult);
    // str() replaces the stream's contents and clear() resets its error flags. Neither does the
    // other's work, and the stream is shared between runs.
    m.MsgStream.str(std::string());
    m.MsgStream.clear();
    // A run without remarks reads "set_param error code 0: OK" or, on the way back, "get_param
    // error code 0: OK".
    m.MsgStream << t.prefix << m.LastResult << ": " << codeText;
    const std::string message = m.MsgStream.str();
    // Positive codes are warnings and count as done; only a negative result sets the failed state.
    if (m.LastResult < 0) {
        state = t.failedState;
        m.DispGeneralErrWarnMsg(message, t.slot, true);
        // Quiet mode holds back the dialog alone. The slot message, the logs and the status panel
        // still report the failure.
        if (!gv::QuietFlag.load()) ui::MessageDlg(message, ui::mtError, ui::mbOK, 0);
    } else {
        state = t.doneState;
        m.DispGeneralErrWarnMsg(message, t.slot, false);
    }
    SDK_TRACE(rvlog::INFO, adc::kSource, t.tag) << message;
    gv::GuiLog(message);
    m.SetStatusPanelText(message, 1);
    // Called after success and failure alike, once the result has been reported and before the
    // output is traced.
    finish();
    if constexpr (!sdktraits::kOlderBuild) m.dispVexArray(std::string(t.tag) + " Output");
}

void TMainForm::cvtUiInput2UsbArray() {
    static const ConversionTraits t{"TMainForm::cvtUiInput2UsbArray", "set_param error code ", 0, 1,
                                    2};
    // This direction has nothing to finish, so an empty function is passed. A lambda without
    // captures converts to the plain function pointer that Convert expects.
    Convert(
        *this, t, &paramconv::ToBoard, [] {}, &SetParamWarningText, SetParamState);
}

// Meant to run after cvtUiInput2UsbArray has succeeded: it works back from the bytes to the float
// record, which then holds the values as the bytes can express them.
void TMainForm::cvtUsbArray2UiInput() {
    static const ConversionTraits t{"TMainForm::cvtUsbArray2UiInput", "get_param error code ", 1, 3,
                                    4};
    Convert(*this, t, &paramconv::FromBoard, &paramconv::FromBoardFinish, &GetParamWarningText,
            GetParamState);
}

// Runs the whole cycle once. The return conversion makes rounding and changed values visible,
// since the fields are filled from its result and no longer from what was typed.
void TMainForm::UpdateAll() {
    // Comes before the fields are read, so no value from an earlier cycle survives in places that
    // the fields do not fill.
    gv::ClearParameterArrays();
    GetAllParamFromUiFields();
    // 0 means not run. If the first conversion fails, GetParamState stays 0 because the second is
    // skipped.
    GetParamState = 0;
    SetParamState = 0;
    static const char* const tag = "TMainForm::UpdateAll";
    if constexpr (sdktraits::kCycleDumps)
        TraceInfo(tag, std::string(sdktraits::kOrigFtrans) + ": " + FloatDump(F()));
    cvtUiInput2UsbArray();
    if (SetParamState == 1) {
        TraceInfo(
            "TMainForm::UpdateAll",
            "set_param result < 0 -> disable all write buttons and get_param will not be called.");
        SetWriteMenuItemsEnabled(false);
    } else {
        // Allowed after the first conversion and withdrawn again if the way back ends in state 3.
        SetWriteMenuItemsEnabled(true);
        cvtUsbArray2UiInput();
        if (GetParamState == 3) SetWriteMenuItemsEnabled(false);
    }
    if constexpr (sdktraits::kCycleDumps) {
        TraceInfo(tag, std::string(sdktraits::kConvertedFtrans) + ": " + FloatDump(F()));
        TraceInfo(tag, "Param Array (255 bytes): " + sdktrace::dumpDec(P().data(), 255));
        TraceInfo(tag, "Calib Array (31 bytes): " + sdktrace::dumpDec(C().data(), 31));
    } else {
        dispVexArray("Updated arrays");
    }
    // Held false just while the program itself writes the fields, which sets these writes apart
    // from the user's input.
    UpdateEnabled = false;
    SetInputParamToUiFields(true, true);
    UpdateEnabled = true;
    // Drawn after the fields are filled, so the chart comes last and follows the converted values.
    DispTimingChart();
    ExplorerShowUiParams(false);
}

// ---- probe and calibration arrays ----------------------------------------------------------

namespace {
// Writes each byte as a decimal number followed by a comma, also after the last one; n = 0 gives
// an empty text.
std::string DumpCommas(const uint8_t* b, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += std::to_string(b[i]) + ",";
    return s;
}
}  // namespace

// Packs the probe fields into the first 52 bytes of P(). SetProbeParamToUiFields unpacks the same
// positions, so the two must change together.
void TMainForm::GetProbeParamFromUiFields() {
    auto& p = P();
    // Clears just the probe's part; bytes from 52 on belong to the rest of the parameter array and
    // keep their values.
    std::fill(p.begin(), p.begin() + 52, uint8_t{0});
    p[0] = static_cast<uint8_t>(adc::Trunc64(Probe_Parameter_Serial.FloatValue()));
    p[1] = static_cast<uint8_t>(Probe_Parameter_Probe_Type.ItemIndex() + 1);
    const double n = Probe_Parameter_Number.FloatValue();
    // The number is split into high and low byte: 1000 gives 3 and 1000 - 768 = 232.
    p[2] = static_cast<uint8_t>(adc::Trunc64(std::floor(n / 256)));
    p[3] = static_cast<uint8_t>(adc::Trunc64(n - 256.0 * p[2]));
    p[4] = static_cast<uint8_t>(Probe_Parameter_Color.ItemIndex() + 1);
    // Stored in hundredths, high byte first. 2.57 as a float is slightly too small and would be
    // cut to 256; adding 0.5 before floor gives 257, the bytes 1 and 1.
    const float a = static_cast<float>(Probe_Parameter_Calib_A.FloatValue());
    const auto va =
        static_cast<uint16_t>(adc::Trunc64(std::floor(static_cast<double>(a) * 100 + 0.5)));
    p[8] = static_cast<uint8_t>(va >> 8);
    p[9] = static_cast<uint8_t>(va & 0xFF);
    // A signed 16-bit number in two's complement, high byte first: -2 becomes 65534, the bytes 255
    // and 254.
    const auto vb = static_cast<uint16_t>(
        static_cast<int16_t>(adc::Trunc64(Probe_Parameter_Calib_B.FloatValue())));
    p[10] = static_cast<uint8_t>(vb >> 8);
    p[11] = static_cast<uint8_t>(vb & 0xFF);
    p[12] = static_cast<uint8_t>(adc::Trunc64(General_Filenumber_Byte0.Value()));
    p[13] = static_cast<uint8_t>(General_Filenumber_Byte1.Value());
    p[14] = static_cast<uint8_t>(General_Filenumber_Byte2.Value());
    // The status byte is the board's, as it reported it with the probe the fields hold.
    p[51] = gv::LastProbeStatus;
    TraceInfo("TMainForm::GetProbeParamFromUiFields",
              "Probe Calib Array (52 bytes): " + DumpCommas(p.data(), 52));
}

// Shows the first 52 bytes of P() in the probe and file number fields. The status byte at 51 has
// no field and appears only in the trace.
void TMainForm::SetProbeParamToUiFields() {
    const auto& p = P();
    TraceInfo("TMainForm::SetProbeParamToUiFields",
              "Set Probe Calib Array To UI: " + DumpCommas(p.data(), 52));
    Probe_Parameter_Serial.SetFloatValue(p[0]);
    // Stored from one, so a 0 byte gives -1 and leaves no type selected.
    Probe_Parameter_Probe_Type.SetItemIndex(p[1] - 1);
    // Joins the two bytes again: 3 and 232 give 768 + 232 = 1000.
    Probe_Parameter_Number.SetFloatValue(256.0 * p[2] + p[3]);
    Probe_Parameter_Color.SetItemIndex(p[4] - 1);
    // Hundredths back to a factor: the bytes 1 and 1 give 257, shown as 2.57.
    Probe_Parameter_Calib_A.SetFloatValue((256.0 * p[8] + p[9]) * 0.01);
    // The joined bytes are cast to a signed type to recover the sign: 255 and 254 give 65534,
    // which reads as -2.
    Probe_Parameter_Calib_B.SetFloatValue(
        static_cast<int16_t>(static_cast<uint16_t>((p[10] << 8) | p[11])));
    // Value and shown text together, so the field shows what the next read takes.
    General_Filenumber_Byte0.SetValue(p[12]);
    General_Filenumber_Byte0.SetText(ui::FloatToStr(p[12]));
    General_Filenumber_Byte1.SetValue(p[13]);
    General_Filenumber_Byte2.SetValue(p[14]);
}

// Maps -5 to 5 dB onto 0 to 820, with 0 dB at 410. Input beyond those limits is treated as the
// nearest one.
uint16_t TMainForm::HfGainForm(double dB) {
    dB = std::clamp(dB, -5.0, 5.0);
    // At the ends the result lies on a half: -5 dB gives 0.5, rounded to 0, and 5 dB gives 819.5,
    // rounded to 820. This needs the default rounding mode, which nearbyint follows.
    const double v = std::nearbyint(dB * 4095.0 / 50.0 + 410.0);  // ties to even
    return static_cast<uint16_t>(std::clamp(v, 0.0, 820.0));
}

// Builds the calibration bytes from the board fields. Bytes 4 to 20 are written; the others stay
// at the zero set here first.
void TMainForm::GetBoardCalibParamFromUiFields() {
    auto& c = C();
    c.fill(0);
    // Counts from zero, unlike the probe's colour and type.
    c[4] = static_cast<uint8_t>(AdvPanel_General_HardwareSelection.ItemIndex());
    // The same two-field number as F()[35]: 2 and 3 are stored as 23.
    c[5] = static_cast<uint8_t>(adc::Trunc64(10 * Board_Parameter_Panel_HW_Rev_Byte0.FloatValue() +
                                             Board_Parameter_Panel_HW_Rev_Byte1.FloatValue()));
    const std::string& sn = Board_Parameter_SN.Text();
    // The serial takes bytes 6 to 14. A longer text is cut so that it cannot run into the gains at
    // 15, and a shorter one leaves zeros behind it.
    for (size_t i = 0; i < 9 && i < sn.size(); ++i) c[6 + i] = static_cast<uint8_t>(sn[i]);
    // A build-time choice of encoding. Both forms put the gains at the same offsets: HF reference
    // at 15, HF bubble at 17 and NF at 19, two bytes each.
    if constexpr (sdktraits::kAllGainsTwoByte) {
        CvtGainDbToBytes(Board_Parameter_HF_Ref_Gain_Adjust.FloatValue(), &c[15]);
        CvtGainDbToBytes(Board_Parameter_HF_Bub_Gain_Adjust.FloatValue(), &c[17]);
        CvtGainDbToBytes(Board_Parameter_NF_Gain_Adjust.FloatValue(), &c[19]);
        TraceInfo("TMainForm::GetBoardCalibParamFromUiFields",
                  "Board Calib Array (31 bytes): " + DumpCommas(c.data(), c.size()));
        return;
    }
    const uint16_t ref = HfGainForm(Board_Parameter_HF_Ref_Gain_Adjust.FloatValue());
    const uint16_t bub = HfGainForm(Board_Parameter_HF_Bub_Gain_Adjust.FloatValue());
    // High byte first: 0 dB is 410, stored as 1 and 154.
    c[15] = static_cast<uint8_t>(ref >> 8);
    c[16] = static_cast<uint8_t>(ref & 0xFF);
    c[17] = static_cast<uint8_t>(bub >> 8);
    c[18] = static_cast<uint8_t>(bub & 0xFF);
    const float d = static_cast<float>(Board_Parameter_NF_Gain_Adjust.FloatValue());
    // Multiplying by 0.05 divides by 20, which turns decibels into the exponent of an amplitude
    // ratio.
    const float e = 0.05f * d;
    // The ratio is stored in thousandths and rounded down: 0 dB gives 1000, 5 dB gives 1778 and -5
    // dB gives 562.
    const auto v = static_cast<uint16_t>(
        adc::Trunc64(std::floor(std::pow(10.0, static_cast<double>(e)) * 1000)));
    {
        std::ostringstream s;
        // Rounded to hundredths for the trace text alone; v was computed from the unrounded gain.
        s << "Input NF Gain (dB): " << std::floor(static_cast<double>(d) * 100 + 0.5) * 0.01
          << " -> Lineare: " << v << " (Range: dB = [-5.00, 5.00] -> Linear = [562, 1778])";
        TraceInfo("TMainForm::GetBoardCalibParamFromUiFields", s.str());
    }
    // High byte first, as for the other gains: 1000 becomes 3 and 232.
    c[19] = static_cast<uint8_t>(v >> 8);
    c[20] = static_cast<uint8_t>(v & 0xFF);
    TraceInfo("TMainForm::GetBoardCalibParamFromUiFields",
              "Input NF as byte array: " + std::to_string(c[19]) + "," + std::to_string(c[20]));
    TraceInfo("TMainForm::GetBoardCalibParamFromUiFields",
              "Board Calib Array (31 bytes): " + DumpCommas(c.data(), c.size()));
}

// ---- hardware selection and frequency ------------------------------------------------------

void TMainForm::FillFreqListForEntry(int entry) {
    // Applies one hardware entry to the mode, the frequency list and the cycle limit. The list is
    // rebuilt, so a caller that wants a frequency selected has to select it afterwards.
    const HwEntry& e = HwEntryOf(entry);
    if (e.pulseOnly) {
        // The mode is set before the control is locked, so a mode chosen under other hardware does
        // not stay selected.
        AdvPanel_General_Mode.SetItemIndex(0);
        AdvPanel_General_Mode.SetEnabled(false);
    } else {
        AdvPanel_General_Mode.SetEnabled(true);
    }
    Timing_Freq_MHz.Clear();
    const bool comma = CommaFrequencies();
    // Added in the entry's order, which keeps item index and position in freqs the same, as
    // CheckFrequencyMHz expects.
    for (int i : e.freqs)
        Timing_Freq_MHz.Items().Add(comma ? kFrequencies[i].comma : kFrequencies[i].point);
    if (e.cyclesMax > 0) {
        // The edit has a whole-number limit and a float limit, and both have to agree.
        Timing_Cycles.SetMaxValue(e.cyclesMax);
        Timing_Cycles.SetMaxFloatValue(e.cyclesMax);
    }
}

#if PLOVSET_BUILD
void TMainForm::FillFreqListAll() {
    FillFreqListForEntry(0);
}
void TMainForm::FillFreqList124() {
    FillFreqListForEntry(1);
}
void TMainForm::FillFreqListAllCycles125() {
    FillFreqListForEntry(2);
}
void TMainForm::FillFreqList124Cycles125() {
    FillFreqListForEntry(3);
}
#else
void TMainForm::FillFreqListAllKeepCycles() {
    FillFreqListForEntry(0);
}
void TMainForm::FillFreqList124() {
    FillFreqListForEntry(1);
}
// Entry 2 here, while the method of this name in the PLOVSET_BUILD branch uses entry 0.
// ConfigHwSelection calls the names to match each branch.
void TMainForm::FillFreqListAll() {
    FillFreqListForEntry(2);
}
void TMainForm::FillFreqList1248() {
    FillFreqListForEntry(3);
}
#endif

// Brings the form in line with the selected hardware. In both build branches index n ends at table
// entry n; only the method names on the way differ.
void TMainForm::ConfigHwSelection() {
    const int hw = AdvPanel_General_HardwareSelection.ItemIndex();
    switch (hw) {
#if PLOVSET_BUILD
        case 0:
            FillFreqListAll();
            break;
        case 1:
            FillFreqList124();
            break;
        case 2:
            FillFreqListAllCycles125();
            break;
        case 3:
            FillFreqList124Cycles125();
            break;
#else
        case 0:
            FillFreqListAllKeepCycles();
            break;
        case 1:
            FillFreqList124();
            break;
        case 2:
            FillFreqListAll();
            break;
        case 3:
            FillFreqList1248();
            break;
#endif
        // Any other index, including -1 for no selection, leaves the list, the mode and the cycle
        // limit as they are.
        default:
            break;
    }
    // The index is checked against the item count, so the trace line is written with an empty name
    // when nothing valid is selected.
    const std::string entry = hw >= 0 && hw < AdvPanel_General_HardwareSelection.Items().Count()
                                  ? AdvPanel_General_HardwareSelection.Items()[hw]
                                  : std::string();
    TraceInfo("TMainForm::ConfigHwSelection", "Select hardware " + entry);
}

// Returns the code of the selected frequency, not its MHz value. It matches the shown text,
// because the item index means different frequencies on different hardware.
float TMainForm::GetFrequencyMHz() {
    // Without a selection the text is taken as empty, which matches no row and leads to -1.
    const std::string text =
        Timing_Freq_MHz.ItemIndex() >= 0 ? Timing_Freq_MHz.Text() : std::string();
    const bool comma = CommaFrequencies();
    for (const Frequency& f : kFrequencies)
        if (text == (comma ? f.comma : f.point)) return f.code;
    return -1;
}

// Selects the list item that belongs to a code. On hardware 1 the list is {0, 2, 5}; code 4
// belongs to row 5, so item 2 is selected.
void TMainForm::CheckFrequencyMHz(float code) {
    const int hw = AdvPanel_General_HardwareSelection.ItemIndex();
    // Outside 0 to 3 there is no list to compare with. Returning here also keeps HwEntryOf from
    // answering with entry 0.
    if (hw < 0 || hw > 3) return;
    const HwEntry& e = HwEntryOf(hw);
    for (size_t pos = 0; pos < e.freqs.size(); ++pos) {
        if (kFrequencies[e.freqs[pos]].code == code) {
            Timing_Freq_MHz.SetItemIndex(static_cast<int>(pos));
            return;
        }
    }
    // Reached when the hardware's list lacks the code. The present selection stays as it is, and
    // in quiet mode nothing is reported.
    if (gv::QuietFlag.load()) return;
    std::ostringstream s;
    // Code 6 on hardware 1 reads "Freq MHz value (6MHz) does not match predefined ones (1MHz,
    // 2MHz, 4MHz)"; the number shown is the code.
    s << "Freq MHz value (" << code << e.listText;
    ui::MessageDlg(s.str(), ui::mtError, ui::mbOK, 0);
}

// ---- parameter array trace -----------------------------------------------------------------

void TMainForm::dispVexArray(std::string title) {
    static const char* const tag = "TMainForm::dispVexArray";
    // The title goes out as its own line first, so the three dumps that follow can be told apart
    // from those of other steps.
    TraceInfo(tag, title);
    {
        std::ostringstream s;
        s << " -->> Float Array from UI (55): ";
        for (size_t i = 0; i < 55; ++i) s << F()[i] << ", ";
        TraceInfo(tag, s.str());
    }
    {
        std::ostringstream s;
        s << " -->> Param Array (255 bytes): ";
        // The cast makes the stream print numbers; a uint8_t would be written as a character.
        for (size_t i = 0; i < 255; ++i) s << static_cast<unsigned>(P()[i]) << ", ";
        TraceInfo(tag, s.str());
    }
    {
        std::ostringstream s;
        s << " -->> Calib Array (31 bytes): ";
        for (size_t i = 0; i < 31; ++i) s << static_cast<unsigned>(C()[i]) << ", ";
        TraceInfo(tag, s.str());
    }
}
