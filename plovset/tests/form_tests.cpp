// The older build's service main form through the model: construction and settings file,
// hardware and frequency lists, status displays, probe and calibration arrays, both conversion
// reports through the conversion library, the update cycle and the refresh after a read.
#include <gmock/gmock.h>

#include <algorithm>
#include <array>

#include "ControlPanelDlg.h"
#include "convert_fixture.h"
#include "form_fixture.h"
#include "inifiles.h"
#include "vexconvert.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
namespace gv = Globalvariables;

namespace {

// Messages of one tag of the form's unit; each must end with exactly one line feed, which is cut.
std::vector<std::string> lines(const std::string& tag) {
    std::vector<std::string> out;
    for (std::string m : messages("ADC", tag)) {
        EXPECT_TRUE(m.size() >= 1 && m.back() == '\n' && (m.size() < 2 || m[m.size() - 2] != '\n'))
            << tag << ": " << m;
        if (!m.empty() && m.back() == '\n') m.pop_back();
        out.push_back(m);
    }
    return out;
}

// A record the conversion takes without change.

class OlderForm : public LoudFormTest {
  protected:
    U_vextypes::trans_arr& t() { return *gv::trans_arr_ref; }
};

// ---- construction and settings file ----

TEST_F(OlderForm, FirstStartShowsTheDefaultsWritesNothingAndLeavesTheArraysZero) {
    TMainForm& m = form();
    EXPECT_FALSE(std::filesystem::exists(iniPath()));
    EXPECT_EQ(m.AdvPanel_General_HardwareSelection.ItemIndex(), 1);
    EXPECT_EQ(m.AdvPanel_General_Mode.ItemIndex(), 0);
    EXPECT_FALSE(m.AdvPanel_General_Mode.Enabled());
    EXPECT_EQ(m.AdvPanel_General_Signalinput.ItemIndex(), 0);
    EXPECT_EQ(m.General_Filenumber_Byte0.Value(), 1);
    EXPECT_EQ(m.PRF_Time.FloatValue(), 10);
    EXPECT_FALSE(m.Timing_Sender_Enabled.Checked());
    EXPECT_EQ(m.Timing_Cycles.FloatValue(), 1);
    EXPECT_FALSE(m.Timing_Cycles.Enabled());
    EXPECT_FALSE(m.Timing_Receiver_Start_Time.Enabled());
    EXPECT_FALSE(m.Timing_Peak_Detector_Gate_Size.Enabled());
    EXPECT_EQ(m.Gain_Filter_Doppler_Gain.FloatValue(), 10);
    EXPECT_EQ(m.Gain_Filter_NF_Filter_Freq.FloatValue(), 1);
    EXPECT_EQ(m.Gain_Filter_Bubble_HF_Gain.FloatValue(), 55);  // 164, limited by the field
    EXPECT_EQ(m.Board_Parameter_SN.Text(), "00000#000");
    EXPECT_EQ(m.Probe_Parameter_Calib_A.FloatValue(), 1);
    EXPECT_EQ(m.Probe_Parameter_Calib_B.FloatValue(), 0);
    // The conversion library was started and its arrays were cleared; nothing was converted.
    EXPECT_EQ(m.SetParamState, 0);
    EXPECT_TRUE(std::all_of(f().begin(), f().end(), [](float v) { return v == 0.0f; }));
    EXPECT_TRUE(std::all_of(t().begin(), t().end(), [](uint8_t v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(p().begin(), p().end(), [](uint8_t v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(c().begin(), c().end(), [](uint8_t v) { return v == 0; }));
    EXPECT_EQ(static_cast<void*>(p().data()), static_cast<void*>(ConvertParamArrayPtr()));
    EXPECT_EQ(m.Caption().rfind("Plovkit - Morva Doppler SDK - Release ", 0), 0u) << m.Caption();

    m.Close();
    ui::TIniFile ini(iniPath());
    EXPECT_TRUE(ini.SectionExists("HardwareParameter"));
    EXPECT_TRUE(ini.SectionExists("MainForm"));
    EXPECT_EQ(ini.ReadString("HardwareParameter", "Probe_Parameter_Calib_A", "?"), "1");
    // The arrays stay the library's after the close released it.
    EXPECT_EQ(static_cast<void*>(p().data()), static_cast<void*>(ConvertParamArrayPtr()));
}

TEST_F(OlderForm, TheResourceDiffersFromTheCurrentBuilds) {
    TMainForm& m = form();
    EXPECT_EQ(m.Position(), ui::poScreenCenter);
    m.SetBounds(0, 0, 400, 300);
    EXPECT_EQ(m.Width(), 991);
    EXPECT_EQ(m.Height(), 578);
    EXPECT_EQ(m.PRF_Time.LabelCaption(), "PRF Time [\xB5s]");
    EXPECT_EQ(m.PRF_Time.Hint(), "PRF Time [\xB5s]");
    EXPECT_EQ(m.Board_Parameter_NF_Gain_Adjust.MinFloatValue(), -100);
    EXPECT_EQ(m.Board_Parameter_NF_Gain_Adjust.MaxFloatValue(), 100);
    EXPECT_TRUE(m.rbConnector3.Visible());
    EXPECT_FALSE(m.rbConnector3.Enabled());
    for (const char* name : {"tbtnReadBoardCalib", "itemMenuBoardIdentify",
                             "itemMenuCheckGainRange", "iteMenuSendConfigData0x91"})
        EXPECT_EQ(m.FindComponent(name), nullptr) << name;
    EXPECT_EQ(m.tbtnReadBoardCalib.Parent(), nullptr);
    EXPECT_NE(m.FindComponent("tbtnReadBoard"), nullptr);
}

TEST_F(OlderForm, CloseReleasesTheConversionLibraryAndKeepsItsArrays) {
    TMainForm& m = form();
    auto libraryWindow = [] {
        for (ui::TForm* w : ui::Screen().Forms())
            if (w->Name() == "VexConvertForm") return true;
        return false;
    };
    ASSERT_EQ(ConvertShowWindow(1), 0);
    EXPECT_TRUE(libraryWindow());
    m.Close();
    EXPECT_FALSE(libraryWindow());
    EXPECT_EQ(static_cast<void*>(p().data()), static_cast<void*>(ConvertParamArrayPtr()));
    EXPECT_TRUE(std::filesystem::exists(iniPath()));
}

TEST_F(OlderForm, TheExplorerCommandOnlyOpensTheWindow) {
    TMainForm& m = form();
    clearTrace();
    m.tbtnExpertDialog.Click();
    ASSERT_NE(FormDebugDataExplorer, nullptr);
    EXPECT_TRUE(FormDebugDataExplorer->Visible());
    EXPECT_TRUE(messages("ADC", "TMainForm::btnDebugDataExplorerClick").empty());
    EXPECT_TRUE(guiLines().empty());
}

TEST_F(OlderForm, AWrittenFileRestoresEveryKeyProbeKeysIncluded) {
    TMainForm& m = form();
    m.SetUpdateEnabled(false);
    m.AdvPanel_General_HardwareSelection.SetItemIndex(2);
    m.ConfigHwSelection();
    m.Timing_Freq_MHz.SetItemIndex(6);
    m.AdvPanel_General_Signalinput.SetItemIndex(1);
    m.General_Filenumber_Byte1.SetFloatValue(4);
    m.PRF_Time.SetFloatValue(123);
    m.Timing_Sender_Enabled.SetChecked(true);
    m.Timing_Cycles.SetFloatValue(7);
    m.Timing_Peak_Detector_Enabled.SetChecked(true);
    m.Timing_Peak_Detector_Gate_Size.SetFloatValue(40);
    m.Gain_Filter_Doppler_Gain.SetFloatValue(12.5);
    m.Board_Parameter_SN.SetText("AB12");
    m.Board_Parameter_NF_Gain_Adjust.SetFloatValue(-42.5);
    m.Board_Parameter_HF_Ref_Gain_Adjust.SetFloatValue(2.5);
    m.Probe_Parameter_Color.SetItemIndex(2);
    m.Probe_Parameter_Serial.SetFloatValue(9);
    m.Probe_Parameter_Probe_Type.SetItemIndex(4);
    m.Probe_Parameter_Number.SetFloatValue(1000);
    m.Probe_Parameter_Calib_A.SetFloatValue(1.25);
    m.Probe_Parameter_Calib_B.SetFloatValue(-2);
    m.SaveAllSettings();

    recreate();
    TMainForm& n = form();
    EXPECT_EQ(n.AdvPanel_General_HardwareSelection.ItemIndex(), 2);
    EXPECT_EQ(n.Timing_Freq_MHz.Items().Count(), 8);
    EXPECT_EQ(n.Timing_Freq_MHz.Text(), "5,33");
    EXPECT_EQ(n.AdvPanel_General_Signalinput.ItemIndex(), 1);
    EXPECT_EQ(n.General_Filenumber_Byte1.FloatValue(), 4);
    EXPECT_EQ(n.PRF_Time.FloatValue(), 123);
    EXPECT_TRUE(n.Timing_Sender_Enabled.Checked());
    EXPECT_TRUE(n.Timing_Cycles.Enabled());
    EXPECT_EQ(n.Timing_Cycles.FloatValue(), 7);
    EXPECT_TRUE(n.Timing_Peak_Detector_Enabled.Checked());
    EXPECT_TRUE(n.Timing_Peak_Detector_Gate_Size.Enabled());
    EXPECT_EQ(n.Timing_Peak_Detector_Gate_Size.FloatValue(), 40);
    EXPECT_EQ(n.Gain_Filter_Doppler_Gain.FloatValue(), 12.5);
    EXPECT_EQ(n.Board_Parameter_SN.Text(), "AB12");
    EXPECT_EQ(n.Board_Parameter_NF_Gain_Adjust.FloatValue(), -42.5);
    EXPECT_EQ(n.Board_Parameter_HF_Ref_Gain_Adjust.FloatValue(), 2.5);
    EXPECT_EQ(n.Probe_Parameter_Color.ItemIndex(), 2);
    EXPECT_EQ(n.Probe_Parameter_Serial.FloatValue(), 9);
    EXPECT_EQ(n.Probe_Parameter_Probe_Type.ItemIndex(), 4);
    EXPECT_EQ(n.Probe_Parameter_Number.FloatValue(), 1000);
    EXPECT_EQ(n.Probe_Parameter_Calib_A.FloatValue(), 1.25);
    EXPECT_EQ(n.Probe_Parameter_Calib_B.FloatValue(), -2);
}

TEST_F(OlderForm, ContinuousWaveModeFromTheFileLabelsTheSamplingRateAndGreysTheCycles) {
    ui::TIniFile ini(iniPath());
    ini.WriteString("HardwareParameter", "Hardware_Selection", "2");
    ini.WriteString("HardwareParameter", "General_Mode", "1");
    ini.WriteString("HardwareParameter", "Timing_Sender_Enabled", "1");
    recreate();
    TMainForm& m = form();
    EXPECT_EQ(m.PRF_Time.LabelCaption(), "Sampling Rate [\xB5s]");
    EXPECT_FALSE(m.Timing_Cycles.Enabled());
    EXPECT_EQ(m.Timing_Cycles.Color(), ui::TColor{0x808080});
}

// ---- hardware selection and frequency lists ----

TEST_F(OlderForm, FrequencyListsOfEveryHardwareEntry) {
    TMainForm& m = form();
    m.SetUpdateEnabled(false);
    struct Entry {
        int hw;
        std::vector<std::string> items;
        std::vector<float> codes;
        bool modeEnabled;
        int cyclesMax;
    };
    const std::vector<std::string> all{"1,00", "1,60", "2,00", "2,67",
                                       "3,20", "4,00", "5,33", "8,00"};
    const std::vector<float> allCodes{16, 10, 8, 6, 5, 4, 3, 2};
    m.Timing_Cycles.SetMaxValue(77);
    for (const Entry& e : {Entry{0, all, allCodes, true, 77},
                           Entry{1, {"1,00", "2,00", "4,00"}, {16, 8, 4}, false, 12},
                           Entry{2, all, allCodes, true, 125},
                           Entry{3, {"1,00", "2,00", "4,00"}, {16, 8, 4}, true, 125}}) {
        SCOPED_TRACE(e.hw);
        m.AdvPanel_General_HardwareSelection.SetItemIndex(e.hw);
        clearTrace();
        m.ConfigHwSelection();
        EXPECT_THAT(
            lines("TMainForm::ConfigHwSelection"),
            ElementsAre("Select hardware " + m.AdvPanel_General_HardwareSelection.Items()[e.hw]));
        EXPECT_EQ(m.Timing_Freq_MHz.ItemIndex(), -1);
        EXPECT_FLOAT_EQ(m.GetFrequencyMHz(), -1);
        ASSERT_EQ(m.Timing_Freq_MHz.Items().Count(), static_cast<int>(e.items.size()));
        for (size_t i = 0; i < e.items.size(); ++i)
            EXPECT_EQ(m.Timing_Freq_MHz.Items()[static_cast<int>(i)], e.items[i]);
        EXPECT_EQ(m.AdvPanel_General_Mode.Enabled(), e.modeEnabled);
        EXPECT_EQ(m.Timing_Cycles.MaxValue(), e.cyclesMax);
        for (size_t i = 0; i < e.items.size(); ++i) {
            m.Timing_Freq_MHz.SetItemIndex(static_cast<int>(i));
            const float code = m.GetFrequencyMHz();
            EXPECT_FLOAT_EQ(code, e.codes[i]);
            m.Timing_Freq_MHz.SetItemIndex(-1);
            m.CheckFrequencyMHz(code);
            EXPECT_EQ(m.Timing_Freq_MHz.ItemIndex(), static_cast<int>(i));
        }
    }
    // Hardware entry 3 has no 8 MHz: the message of entries 1 and 3, the selection kept.
    forgetDialogs();
    m.Timing_Freq_MHz.SetItemIndex(1);
    m.CheckFrequencyMHz(2);
    m.AdvPanel_General_HardwareSelection.SetItemIndex(1);
    m.CheckFrequencyMHz(10);
    m.AdvPanel_General_HardwareSelection.SetItemIndex(2);
    m.CheckFrequencyMHz(12.5f);
    EXPECT_THAT(
        dialogTexts(),
        ElementsAre("Freq MHz value (2MHz) does not match predefined ones (1MHz, 2MHz, 4MHz)",
                    "Freq MHz value (10MHz) does not match predefined ones (1MHz, 2MHz, 4MHz)",
                    "Freq MHz value (12.5MHz) does not match predefined ones (1, 1.6, 2, 2.67, "
                    "3.2, 4, 5.33, 8MHz)"));
    EXPECT_EQ(m.Timing_Freq_MHz.ItemIndex(), 1);
    gv::QuietFlag = true;
    forgetDialogs();
    m.CheckFrequencyMHz(7);
    EXPECT_TRUE(takeDialogs().empty());
}

// ---- status displays ----

TEST_F(OlderForm, ProbeStatusTextsBeginWithTheirCode) {
    TMainForm& m = form();
    struct Case {
        uint8_t code;
        const char* text;
        bool error;
    };
    const Case cases[] = {
        {0x31, "ec=0x31: Bad probe signal quality", true},
        {0x32, "ec=0x32: No probe found", true},
        {0x33, "ec=0x33: Probe connected but there is no communication to probe", true},
        {0x34, "ec=0x34: Probe connected but the parameter set is wrong", true},
        {0x35, "ec=0x35: Unprogramed probe found", true},
        {0x36, "ec=0x36: Probe OK", false},
        {0x37, "ec=0x37: Flow sensor responsed to inquiry", false},
        {0x38, "ec=0x38: Probe connected and successfully programmed", false},
        {0x93, "ec=0x93: Flow Probe connected but there is no communication to the flow probe.",
         true},
        {0x94, "ec=0x94: Flow Probe  Test byte error.", true},
        {0x95, "ec=0x95: No ident data", true},
        {0x96, "ec=0x96: Flow sensor OK", false},
        {0x97, "ec=0x97: No communication to flow probe. Flow sensor responsed to inquiry", true},
        {0x98, "ec=0x98: NACK auf HandShake", true},
        {0x99, "ec=0x99: Flow sensor connected and OK. No ATXOmega", true},
        {0x40, "Undefined probe status byte: 64", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        clearTrace();
        m.DispProbeStatus(k.code, false);
        EXPECT_EQ(TMainForm::LastProbeStatusText(), k.text);
        EXPECT_EQ(m.StatusBar.Panels(1).Text(), k.text);
        EXPECT_EQ(m.HTMLStaticTextProbeStatus.Caption(),
                  std::string(k.error ? "<FONT color=\"clRed\">Status: "
                                      : "<FONT color=\"clBlack\">Status: ") +
                      k.text + "</FONT>");
        EXPECT_TRUE(messages("ADC", "TMainForm::DispCommStatus").empty());
    }
    explorer();
    clearTrace();
    m.DispProbeStatus(0x36, true);
    EXPECT_THAT(lines("TMainForm::DispCommStatus"), ElementsAre("ec=0x36: Probe OK"));
    EXPECT_EQ(guiLines().back(), "ec=0x36: Probe OK");  // the explorer's line has no line feed
}

TEST_F(OlderForm, AllZeroConnectAnswerGivesElevenLabelledLines) {
    TMainForm& m = form();
    uint8_t answer[64] = {};
    clearTrace();
    m.DispConnectErrorBytes(answer);
    EXPECT_THAT(lines("TMainForm::DispCommStatus"),
                ElementsAre("Undefined probe status byte: 0",
                            "Error bytes COUNTER:     unknown  error  byte",
                            "Error bytes NFI:         unknown  error  byte",
                            "Error bytes NFQ:         unknown  error  byte",
                            "Error bytes SETTING:     unknown  error  byte",
                            "Error bytes RTC:         unknown  error  byte",
                            "Error bytes ATX:         unknown  error  byte",
                            "Error bytes Anwendung:   unknown  error  byte",
                            "Error bytes HWNr:        unknown  error  byte",
                            "Error bytes HWOK:        0->Hardware check not ok",
                            "Error bytes Trigger HW2: 0->keine Leitung",
                            "Error bytes IDT:         0->keine Leitung"));
    EXPECT_EQ(m.HTMLStaticTextProbeStatus.Caption(),
              "<FONT color=\"clRed\">Status: Undefined probe status byte: 0</FONT>");
}

TEST_F(OlderForm, FlowSensorFieldsLeaveTheRecordAlone) {
    TMainForm& m = form();
    gv::LastProbeStatus = 0x36;
    m.Flow_Parameter_Color.SetText("x");
    m.DispFlowSensorParam();
    EXPECT_EQ(m.Flow_Parameter_Color.Text(), "x");

    gv::LastProbeStatus = 0x96;
    const std::pair<int, uint8_t> bytes[] = {{0, 2},     {10, 9},    {11, 0x01}, {12, 0x04},
                                             {13, 0xFF}, {14, 0xFF}, {15, 0xFF}, {16, 0xFF},
                                             {17, 0x00}, {18, 0x10}, {19, 12},   {20, 3}};
    for (auto [i, v] : bytes) p()[static_cast<size_t>(i)] = v;
    m.DispFlowSensorParam();
    EXPECT_EQ(m.Flow_Parameter_HWVer.Text(), "0x0401");
    EXPECT_EQ(m.Flow_Parameter_SWVer.Text(), "0x1000");
    EXPECT_EQ(m.Flow_Parameter_SerialNumber.Text(), "4294967295");
    EXPECT_EQ(m.Flow_Parameter_ATTVer.Text(), "1.2.3");
    EXPECT_EQ(m.Flow_Parameter_Size.Text(), "9");
    EXPECT_EQ(m.Flow_Parameter_Color.Text(), "2");
    EXPECT_EQ(m.Flow_Parameter_Ident.Text(), "0,0,0,0,0,0,0,0,0,9,1,4,255,255,255,255,0,16");
    EXPECT_EQ(m.HTMLStaticTextProbeStatus.Caption(),
              "<FONT color=\"clBlack\">Status: Flow Sensor OK</FONT>");
    EXPECT_EQ(f()[45], 0.0f);
    EXPECT_EQ(f()[47], 0.0f);
    EXPECT_EQ(f()[48], 0.0f);
}

// ---- probe and calibration arrays ----

TEST_F(OlderForm, ProbeBlockAndCalibrationArrayFromTheFieldsAndBack) {
    TMainForm& m = form();
    m.SetUpdateEnabled(false);
    m.Probe_Parameter_Serial.SetFloatValue(7);
    m.Probe_Parameter_Probe_Type.SetItemIndex(2);  // C
    m.Probe_Parameter_Number.SetFloatValue(1000);
    m.Probe_Parameter_Color.SetItemIndex(1);  // red
    m.Probe_Parameter_Calib_A.SetFloatValue(1.25);
    m.Probe_Parameter_Calib_B.SetFloatValue(-2);
    m.General_Filenumber_Byte0.SetValue(1);
    m.General_Filenumber_Byte1.SetFloatValue(2);
    m.General_Filenumber_Byte2.SetFloatValue(3);
    p()[51] = 0x36;
    m.GetProbeParamFromUiFields();
    std::vector<uint8_t> block{0x07, 0x03, 0x03, 0xE8, 0x02, 0,    0,   0,
                               0x00, 0x7D, 0xFF, 0xFE, 0x01, 0x02, 0x03};
    block.resize(52, 0);
    EXPECT_THAT(std::vector<uint8_t>(p().begin(), p().begin() + 52), ElementsAreArray(block));

    m.Probe_Parameter_Serial.SetFloatValue(0);
    m.Probe_Parameter_Probe_Type.SetItemIndex(0);
    m.Probe_Parameter_Calib_B.SetFloatValue(0);
    m.SetProbeParamToUiFields();
    EXPECT_EQ(m.Probe_Parameter_Serial.FloatValue(), 7);
    EXPECT_EQ(m.Probe_Parameter_Probe_Type.ItemIndex(), 2);
    EXPECT_EQ(m.Probe_Parameter_Calib_B.FloatValue(), -2);
    EXPECT_DOUBLE_EQ(m.Probe_Parameter_Calib_A.FloatValue(), 1.25);

    m.AdvPanel_General_HardwareSelection.SetItemIndex(2);
    m.Board_Parameter_Panel_HW_Rev_Byte0.SetFloatValue(1);
    m.Board_Parameter_Panel_HW_Rev_Byte1.SetFloatValue(3);
    m.Board_Parameter_SN.SetText("123456");
    m.Board_Parameter_HF_Ref_Gain_Adjust.SetFloatValue(2.5);
    m.Board_Parameter_HF_Bub_Gain_Adjust.SetFloatValue(-2.5);
    m.Board_Parameter_NF_Gain_Adjust.SetFloatValue(-100);
    clearTrace();
    m.GetBoardCalibParamFromUiFields();
    std::vector<uint8_t> calib{0,   0, 0, 0, 0x02, 0x0D, '1',  '2',  '3',  '4', '5',
                               '6', 0, 0, 0, 0x02, 0x32, 0x82, 0x32, 0xE4, 0x00};
    calib.resize(31, 0);
    EXPECT_THAT(std::vector<uint8_t>(c().begin(), c().end()), ElementsAreArray(calib));
    EXPECT_THAT(
        lines("TMainForm::GetBoardCalibParamFromUiFields"),
        ElementsAre(
            "Board Calib Array (31 bytes): 0,0,0,0,2,13,49,50,51,52,53,54,0,0,0,2,50,130,50,228,0,"
            "0,0,0,0,0,0,0,0,0,0,"));
    m.Board_Parameter_NF_Gain_Adjust.SetFloatValue(-0.004);
    m.GetBoardCalibParamFromUiFields();
    EXPECT_EQ(c()[19], 0x80);
    EXPECT_EQ(c()[20], 0x00);

    // Through the library and back: the 2-byte form survives, the fields get their dB again.
    f() = convert_test::valid_floats();
    f()[36] = -100;
    f()[37] = -2.5f;
    f()[38] = 2.5f;
    c()[4] = 1;
    m.cvtUiInput2UsbArray();
    EXPECT_EQ(m.LastResult, 0);
    EXPECT_EQ(c()[15], 0x02);
    EXPECT_EQ(c()[17], 0x82);
    EXPECT_EQ(c()[19], 0xE4);
    f().fill(0);
    m.cvtUsbArray2UiInput();
    EXPECT_EQ(m.LastResult, 0);
    EXPECT_FLOAT_EQ(f()[36], -100);
    EXPECT_FLOAT_EQ(f()[37], -2.5f);
    EXPECT_FLOAT_EQ(f()[38], 2.5f);
}

TEST_F(OlderForm, FillingTheFieldsLeavesTheTimingEnablesAloneAndTracesNothing) {
    TMainForm& m = form();
    m.SetUpdateEnabled(false);
    m.Timing_Receiver_Enabled.SetChecked(true);  // unchanged by the fill: no click
    m.Timing_Receiver_Start_Time.SetEnabled(false);
    m.Timing_Peak_Detector_Gate_Size.SetEnabled(true);
    m.Timing_Cycles.SetFloatValue(3);
    f() = convert_test::valid_floats();
    f()[8] = 0;   // sender off: the cycles stay
    f()[13] = 0;  // peak detector off
    f()[35] = 23;
    clearTrace();
    m.SetInputParamToUiFields(true, true);
    EXPECT_TRUE(m.Timing_Receiver_Enabled.Checked());
    EXPECT_FALSE(m.Timing_Receiver_Start_Time.Enabled());
    EXPECT_TRUE(m.Timing_Peak_Detector_Gate_Size.Enabled());
    EXPECT_FALSE(m.Timing_Sender_Enabled.Checked());
    EXPECT_EQ(m.Timing_Cycles.FloatValue(), 3);
    EXPECT_EQ(m.Board_Parameter_Panel_HW_Rev_Byte0.FloatValue(), 2);
    EXPECT_EQ(m.Board_Parameter_Panel_HW_Rev_Byte1.FloatValue(), 3);
    EXPECT_EQ(m.Board_Parameter_SN.Text(), "ABCDEFGHI");
    EXPECT_TRUE(messages("ADC", "TMainForm::SetInputParamToUiFields").empty());
}

// ---- conversion reports ----

TEST(OlderRangeTexts, GermanFieldNamesAndTheirOwnCharacters) {
    EXPECT_EQ(TMainForm::SetParamWarningText(0), "OK");
    EXPECT_EQ(TMainForm::SetParamWarningText(5),
              "Filenum2 < min; the transfer had been converted with changes");
    EXPECT_EQ(TMainForm::SetParamWarningText(4),
              "Signaleingang > max; the transfer had been converted with changes");
    EXPECT_EQ(TMainForm::SetParamWarningText(31),
              "HF Ref Gain < min; the transfer had been converted with changes ");
    EXPECT_EQ(TMainForm::SetParamWarningText(56),
              "NF_Ref_Abg > max; the transfer had been converted with changes");
    EXPECT_EQ(TMainForm::SetParamWarningText(57), "");
    EXPECT_EQ(TMainForm::SetParamWarningText(102), "");
    EXPECT_EQ(TMainForm::SetParamWarningText(-1),
              "ARR_Rep_Time_H is not an iterger number; the transfer could not be converted");
    EXPECT_EQ(TMainForm::SetParamWarningText(101),
              "N*2\xB5s-1 Takt <= PRF-Time <=  N*2\xB5s-10 Takt, out of range; the transfer had "
              "been converted with "
              "changes");
    EXPECT_THAT(TMainForm::SetParamWarningText(-113), HasSubstr("weil die\tEmpfangstor"));
    EXPECT_THAT(TMainForm::SetParamWarningText(110),
                HasSubstr("f\xFCr HW2 und 17 falls Sender disablen"));
    EXPECT_EQ(TMainForm::GetParamWarningText(2),
              "Cycle number is not an interger number. The value will be rounded off to the "
              "nearest interger number");
    EXPECT_EQ(TMainForm::GetParamWarningText(7), "");
}

TEST_F(OlderForm, SetReportsOfTheLibrarysResults) {
    TMainForm& m = form();
    struct Case {
        int field;
        float value;
        int32_t code;
        int state;
    };
    // 0 taken as it is, 9 a corrected frequency code, -111 a receiver window that does not fit.
    for (const Case& k : {Case{-1, 0, 0, 2}, Case{6, 2, 9, 2}, Case{-2, 0, -111, 1}}) {
        SCOPED_TRACE(k.code);
        f() = convert_test::valid_floats();
        if (k.field >= 0) f()[static_cast<size_t>(k.field)] = k.value;
        if (k.field == -2) {
            f()[0] = 3;
            f()[6] = 16;
            f()[7] = 25;
            f()[9] = 10;
            f()[11] = 0.9375f;
            f()[12] = 0.5f;
            f()[13] = 1;
        }
        // The trace line of a refused set follows its dialog.
        size_t linesAtDialog = 99;
        ui::Responder::SetHandler([&](const ui::DialogRequest&) -> std::optional<ui::DialogAnswer> {
            linesAtDialog = messages("ADC", "TMainForm::cvtUiInput2UsbArray").size();
            return ui::DialogAnswer::Result(ui::mrOk);
        });
        clearTrace();
        forgetDialogs();
        m.cvtUiInput2UsbArray();
        const std::string report = "set_param error code " + std::to_string(k.code) + ": " +
                                   TMainForm::SetParamWarningText(k.code);
        EXPECT_EQ(m.LastResult, k.code);
        EXPECT_EQ(m.SetParamState, k.state);
        EXPECT_EQ(m.MsgSlots[0], report);
        EXPECT_EQ(m.StatusBar.Panels(1).Text(), report);
        EXPECT_THAT(lines("TMainForm::cvtUiInput2UsbArray"), ElementsAre(report));
        EXPECT_THAT(m.GeneralErrWarnMsg.Caption(), HasSubstr(k.code < 0 ? "clRed" : "clBlack"));
        const auto shown = takeDialogs();
        if (k.code < 0) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].request.text, report);
            EXPECT_EQ(linesAtDialog, 0u);
        } else {
            EXPECT_TRUE(shown.empty());
        }
    }
}

TEST_F(OlderForm, GetReportsAndTheRefreshAfterARead) {
    TMainForm& m = form();
    f() = convert_test::valid_floats();
    m.cvtUiInput2UsbArray();
    ASSERT_EQ(m.LastResult, 0);
    clearTrace();
    m.cvtUsbArray2UiInput();
    EXPECT_EQ(m.GetParamState, 4);
    EXPECT_EQ(m.MsgSlots[1], "get_param error code 0: OK");
    EXPECT_THAT(lines("TMainForm::cvtUsbArray2UiInput"), ElementsAre("get_param error code 0: OK"));
    EXPECT_TRUE(messages("ADC", "TMainForm::dispVexArray").empty());

    // A read whose array holds no frequency code: -3, a dialog, the fields still filled.
    std::array<uint8_t, 256> received{};
    received[51] = 0x31;
    const int hw = m.AdvPanel_General_HardwareSelection.ItemIndex();
    forgetDialogs();
    clearTrace();
    m.UpdateUiAfterReadParam(received.data());
    EXPECT_EQ(m.LastResult, -3);
    EXPECT_EQ(m.GetParamState, 3);
    EXPECT_EQ(m.MsgSlots[1], "get_param error code -3: ");
    // The fields are filled all the same; the frequency code the record holds is reported by both
    // fills.
    const auto boxes = dialogTexts();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], "get_param error code -3: ");
    EXPECT_THAT(boxes[1], HasSubstr("does not match predefined ones"));
    EXPECT_TRUE(m.UpdateEnabled);
    EXPECT_TRUE(std::equal(received.begin(), received.end(), p().begin()));
    const auto read = lines("TMainForm::UpdateUiAfterReadParam");
    ASSERT_EQ(read.size(), 5u);
    EXPECT_EQ(read[0], "Probe status: 0x31(49): ec=0x31: Bad probe signal quality");
    EXPECT_EQ(read[1].rfind("Dll's param array: ", 0), 0u);
    EXPECT_EQ(std::count(read[1].begin(), read[1].end(), ','), 256);
    EXPECT_EQ(read[2], "Converting param->ftrans");
    EXPECT_EQ(read[3].rfind("orig ftrans: ", 0), 0u);
    EXPECT_EQ(read[4].rfind("converted ftrans: ", 0), 0u);
    EXPECT_THAT(lines("TMainForm::cvtUsbArray2UiInput"), ElementsAre("get_param error code -3: "));
    // The calibration array was rebuilt from the fields before the copy.
    EXPECT_EQ(c()[4], hw);
}

TEST_F(OlderForm, UpdateCycleDumpsAndTheWriteMenuGate) {
    TMainForm& m = form();
    m.AdvPanel_General_HardwareSelection.SetItemIndex(2);
    m.ConfigHwSelection();
    m.Timing_Freq_MHz.SetItemIndex(0);
    explorer();
    clearTrace();
    m.UpdateAll();
    EXPECT_EQ(m.SetParamState, 2);
    EXPECT_EQ(m.GetParamState, 4);
    const auto dumps = lines("TMainForm::UpdateAll");
    ASSERT_EQ(dumps.size(), 4u);
    EXPECT_EQ(dumps[0].rfind("orig ftrans: ", 0), 0u);
    EXPECT_EQ(dumps[1].rfind("converted ftrans: ", 0), 0u);
    EXPECT_EQ(std::count(dumps[1].begin(), dumps[1].end(), ','), 55);
    EXPECT_EQ(dumps[2].rfind("Param Array (255 bytes): ", 0), 0u);
    EXPECT_EQ(std::count(dumps[2].begin(), dumps[2].end(), ','), 255);
    EXPECT_EQ(dumps[3].rfind("Calib Array (31 bytes): ", 0), 0u);
    EXPECT_EQ(std::count(dumps[3].begin(), dumps[3].end(), ','), 31);
    EXPECT_TRUE(messages("ADC", "TMainForm::dispVexArray").empty());
    // Every trace text of the cycle ends with one line feed; the explorer's lines have none.
    for (const TraceLine& l : traceLines())
        if (l.source == "ADC") {
            EXPECT_TRUE(l.message.size() >= 1 && l.message.back() == '\n')
                << l.tag << ": " << l.message;
        }
    for (const std::string& g : guiLines()) EXPECT_EQ(g.find('\n'), std::string::npos) << g;
    EXPECT_NE(std::find(guiLines().begin(), guiLines().end(), dumps[3]), guiLines().end());
    // No connected board: the write menu stays disabled after a good cycle.
    EXPECT_FALSE(m.itemMenuWriteboard.Enabled());

    attach(1);
    m.UiStateConnected();
    m.UpdateAll();
    EXPECT_TRUE(m.itemMenuWriteboard.Enabled());
    EXPECT_TRUE(m.itemMenuWriteprobe.Enabled());
    m.Timing_Freq_MHz.SetItemIndex(-1);  // no code: corrected, still a good cycle
    m.Gain_Filter_NF_Filter_Freq.SetFloatValue(0);
    m.UpdateAll();
    EXPECT_EQ(m.SetParamState, 2);
}

TEST_F(OlderForm, ConversionMessagesOnlyWhenTickedAndNotQuiet) {
    TMainForm& m = form();
    ASSERT_NE(CtrlPanelDlg, nullptr);
    CtrlPanelDlg->show_convert_dlgmsg.SetChecked(true);
    f() = convert_test::valid_floats();
    forgetDialogs();
    m.cvtUiInput2UsbArray();
    m.cvtUsbArray2UiInput();
    const auto boxes = dialogTexts();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_THAT(boxes[0], HasSubstr("to the board: result 0"));
    EXPECT_THAT(boxes[1], HasSubstr("from the board: result 0"));
    gv::QuietFlag = true;
    forgetDialogs();
    m.cvtUiInput2UsbArray();
    m.cvtUsbArray2UiInput();
    EXPECT_TRUE(takeDialogs().empty());
    CtrlPanelDlg->show_convert_dlgmsg.SetChecked(false);
}

}  // namespace
