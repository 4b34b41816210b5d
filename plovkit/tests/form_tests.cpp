// The service main form through the model: parameter set file, field and record tables,
// probe and calibration arrays, frequencies, conversion reports, status displays, flow sensor,
// refresh after a read, operation errors, handler frame and keys.
#include <gmock/gmock.h>

#include <fstream>
#include <set>

#include "form_fixture.h"
#include "inifiles.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace gv = Globalvariables;

// ---- parameter set file ----

TEST_F(FormTest, FirstStartShowsTheDefaultsAndCloseWritesTheFile) {
    TMainForm& m = form();
    // The start alone must not create the file. Without this check, a form that saved during
    // construction would still pass the later checks, which look at the file only after the close.
    EXPECT_FALSE(std::filesystem::exists(iniPath()));
    EXPECT_EQ(m.AdvPanel_General_HardwareSelection.ItemIndex(), 1);
    EXPECT_EQ(m.PRF_Time.FloatValue(), 10);
    // All four timing edits share one default, 31, and start disabled. The names streamed into the
    // checks tell which of the four failed.
    for (TRvAdvSpinEdit* s :
         {&m.Timing_Receiver_Start_Time, &m.Timing_Receiver_Gate_Size,
          &m.Timing_Peak_Detector_Start_Time, &m.Timing_Peak_Detector_Gate_Size}) {
        EXPECT_EQ(s->FloatValue(), 31) << s->Name();
        EXPECT_FALSE(s->Enabled()) << s->Name();
    }
    EXPECT_EQ(m.Gain_Filter_Bubble_HF_Gain.FloatValue(), 55);
    EXPECT_EQ(m.Gain_Filter_Reference_HF_Gain.FloatValue(), 55);
    EXPECT_EQ(m.Board_Parameter_SN.Text(), "00000#000");
    EXPECT_EQ(m.Probe_Parameter_Calib_A.FloatValue(), 1);
    EXPECT_EQ(m.Timing_Cycles.MaxValue(), 12);  // hardware #1
    EXPECT_TRUE(m.FormReady);
    EXPECT_TRUE(m.UpdateEnabled);
    EXPECT_FALSE(m.Visible());
    EXPECT_EQ(m.SetParamState, 2);  // the start-up conversion was reported

    m.Close();  // never shown: UiMode is written as 0
    ui::TIniFile ini(iniPath());
    EXPECT_TRUE(ini.SectionExists("HardwareParameter"));
    EXPECT_TRUE(ini.SectionExists("MainForm"));
    EXPECT_TRUE(ini.SectionExists("ControlPanel"));
    EXPECT_EQ(ini.ReadString("MainForm", "UiMode", "?"), "0");
    // A text edit is stored under two keys. The serial number "00000#000" is not a number, so its
    // Numeric key holds 0 and the text survives only in the Value key.
    EXPECT_EQ(ini.ReadString("HardwareParameter", "Board_Parameter_SN.Numeric", "?"), "0");
    EXPECT_EQ(ini.ReadString("HardwareParameter", "Board_Parameter_SN.Value", "?"), "00000#000");
    EXPECT_EQ(ini.ReadString("HardwareParameter", "General_Filenumber_Byte0.Numeric", "?"), "1");

    // The next start reads the file; the show reads back UiMode 0.
    recreate();
    EXPECT_EQ(form().Board_Parameter_SN.Text(), "00000#000");
    // UiMode is taken from the file at the show, not at construction. The 0 expected here can only
    // come from the file, because the fallback used further down is 1.
    form().Show();
    EXPECT_EQ(form().UiModeValue, 0);

    // Values no integer holds read as unreadable: the defaults.
    form().Close();
    ui::TIniFile wild(iniPath());
    // 9.9e300 is a well-formed number, but far beyond the range of an int. Each of the four keys
    // has to fall back to its own default, here 231, 991, 578 and 1, instead of a truncated or
    // wrapped value.
    for (const char* key : {"Top", "Width", "Height", "UiMode"})
        wild.WriteString("MainForm", key, "9.9e300");
    // The writes must reach the disk before the form is built again, since the new form opens the
    // same path through its own TIniFile.
    wild.UpdateFile();
    recreate();
    form().Show();
    EXPECT_EQ(form().UiModeValue, 1);
    EXPECT_EQ(std::make_tuple(form().Top(), form().Width(), form().Height()),
              std::make_tuple(231, 991, 578));
}

// A file with only the control panel's settings (written at the first scan of a host that never
// closes the form) holds no parameter set: the next start shows the defaults, not zeros.
TEST_F(FormTest, AFileWithoutParameterSetGivesTheDefaults) {
    // The temporary ends with this statement, so it no longer holds the file when the form is
    // rebuilt. The file then exists with a ControlPanel section and nothing else, which shows that
    // the mere presence of a file does not count as a stored parameter set.
    ui::TIniFile(iniPath()).WriteString("ControlPanel", "ShowVok1", "1");
    recreate();
    TMainForm& m = form();
    EXPECT_EQ(m.AdvPanel_General_HardwareSelection.ItemIndex(), 1);
    EXPECT_EQ(m.PRF_Time.FloatValue(), 10);
    EXPECT_EQ(m.Board_Parameter_SN.Text(), "00000#000");
    EXPECT_EQ(m.Probe_Parameter_Color.ItemIndex(), 0);
}

TEST_F(FormTest, ParameterSetRoundTripsExceptTheProbeFields) {
    TMainForm& m = form();
    m.SetUpdateEnabled(false);  // the fields as typed, without the refresh cycle
    m.AdvPanel_General_HardwareSelection.SetItemIndex(2);
    // The hardware choice has to be applied before a frequency is picked, because
    // ConfigHwSelection refills the frequency list and clears its selection. Entry 2 offers eight
    // frequencies, so index 4 exists; the three entries of hardware #1 would not reach that far.
    m.ConfigHwSelection();
    m.Timing_Freq_MHz.SetItemIndex(4);
    m.AdvPanel_General_Mode.SetItemIndex(1);
    m.PRF_Time.SetFloatValue(123.5);
    m.Timing_Sender_Enabled.SetChecked(true);
    m.Timing_Cycles.SetFloatValue(7);
    m.Timing_Receiver_Enabled.SetChecked(true);
    m.Timing_Receiver_Start_Time.SetFloatValue(40.25);
    m.Gain_Filter_Doppler_Gain.SetFloatValue(12.34);
    m.Board_Parameter_SN.SetText("AB12");
    m.Board_Parameter_NF_Gain_Adjust.SetFloatValue(-2.35);
    // 77 is a marker that differs from what a fresh start shows, so finding it after the restart
    // would mean that the probe keys had been loaded.
    m.Probe_Parameter_Serial.SetFloatValue(77);
    m.Close();

    recreate();
    TMainForm& n = form();
    EXPECT_EQ(n.AdvPanel_General_HardwareSelection.ItemIndex(), 2);
    EXPECT_EQ(n.Timing_Freq_MHz.ItemIndex(), 4);
    EXPECT_EQ(n.AdvPanel_General_Mode.ItemIndex(), 1);
    // \xB5 is the micro sign as a single Latin-1 byte, not UTF-8. The escape ends before the "s"
    // because that is not a hex digit; a following letter from a to f would be swallowed into the
    // escape.
    EXPECT_EQ(n.PRF_Time.LabelCaption(), "Sampling Rate [\xB5s]");
    EXPECT_DOUBLE_EQ(n.PRF_Time.FloatValue(), 123.5);
    EXPECT_TRUE(n.Timing_Sender_Enabled.Checked());
    // Mode 1 disables the cycles edit but must not reset it: the 7 typed before the close comes
    // back although the field cannot be edited.
    EXPECT_FALSE(n.Timing_Cycles.Enabled());  // CW
    EXPECT_EQ(n.Timing_Cycles.FloatValue(), 7);
    EXPECT_TRUE(n.Timing_Receiver_Start_Time.Enabled());
    EXPECT_DOUBLE_EQ(n.Timing_Receiver_Start_Time.FloatValue(), 40.25);
    EXPECT_DOUBLE_EQ(n.Gain_Filter_Doppler_Gain.FloatValue(), 12.34);
    EXPECT_EQ(n.Board_Parameter_SN.Text(), "AB12");
    EXPECT_DOUBLE_EQ(n.Board_Parameter_NF_Gain_Adjust.FloatValue(), -2.35);
    EXPECT_NE(n.Probe_Parameter_Serial.FloatValue(), 77);  // probe keys are not read back
}

TEST_F(FormTest, OpenAndSaveBindTheChosenFileOnlyForTheOperation) {
    TMainForm& m = form();
    m.Board_Parameter_SN.SetText("XY");
    // The answer is queued before the click, since the dialog opens and returns inside the
    // handler. The name has no extension, so this also runs the rule that turns "Probe" into
    // "Probe.ini".
    ui::Responder::Push(ui::DialogAnswer::Value(dir_ + "/Probe"));
    m.btnSaveParamClick(nullptr);
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/Probe.ini"));
    // The form's own file name has to be back after the save. If it stayed on the chosen file, the
    // next close would write the settings there and the following start would not find them.
    EXPECT_EQ(m.IniFile.FileName(), iniPath());
    EXPECT_FALSE(std::filesystem::exists(iniPath()));  // only the chosen file was written

    m.Board_Parameter_SN.SetText("other");
    // A cancelled dialog must leave the fields alone. The text was changed to "other" after the
    // save, so an open that went ahead anyway would show "XY".
    ui::Responder::Push(ui::DialogAnswer::Result(ui::mrCancel));
    m.btnOpenParamClick(nullptr);
    EXPECT_EQ(m.Board_Parameter_SN.Text(), "other");
    ui::Responder::Push(ui::DialogAnswer::Value(dir_ + "/Probe.ini"));
    m.btnOpenParamClick(nullptr);
    EXPECT_EQ(m.Board_Parameter_SN.Text(), "XY");
    EXPECT_EQ(m.IniFile.FileName(), iniPath());
}

// The name is kept only when it ends in lower-case ".ini" with something in front of it. "set.INI"
// fails on case, "a.ni" is one letter short, and ".ini" has no stem, so each of them gets the
// extension appended.
TEST(FormIniName, ExtensionRules) {
    EXPECT_EQ(TMainForm::IniNameWithExtension("Probe"), "Probe.ini");
    EXPECT_EQ(TMainForm::IniNameWithExtension("set.INI"), "set.INI.ini");
    EXPECT_EQ(TMainForm::IniNameWithExtension("a.ni"), "a.ni.ini");
    EXPECT_EQ(TMainForm::IniNameWithExtension("x.ini"), "x.ini");
    EXPECT_EQ(TMainForm::IniNameWithExtension(".ini"), ".ini.ini");
}

// ---- fields and the user parameter record ----

TEST_F(FormTest, FieldsToRecord) {
    TMainForm& m = form();
    m.SetUpdateEnabled(false);
    m.AdvPanel_General_HardwareSelection.SetItemIndex(3);
    m.ConfigHwSelection();
    // Hardware entry 3 has the codes 16, 8, 4 and 2 for 1, 2, 4 and 8 MHz, that is 16 divided by
    // the frequency. Index 3 therefore puts 2 into record element 6, not 8 and not 3.
    m.Timing_Freq_MHz.SetItemIndex(3);  // 8 MHz
    m.General_Filenumber_Byte0.SetValue(7);
    // Setting the text does not touch the numeric value of this edit, and the record is filled
    // from the value. Element 3 becomes 7 although the field displays 99.
    m.General_Filenumber_Byte0.SetText("99");  // program text: Value stays
    m.Timing_Peak_Detector_Enabled.SetChecked(true);
    m.Probe_Parameter_Color.SetItemIndex(2);
    m.Probe_Parameter_Probe_Type.SetItemIndex(9);
    m.Board_Parameter_SN.SetText("AB12");
    m.Board_Parameter_Panel_HW_Rev_Byte0.SetFloatValue(1);
    m.Board_Parameter_Panel_HW_Rev_Byte1.SetFloatValue(2);
    m.GetInputParamFromUiFields();
    EXPECT_EQ(f()[0], 3);
    EXPECT_EQ(f()[3], 7);
    EXPECT_EQ(f()[6], 2);
    EXPECT_EQ(f()[13], 1);
    // List positions are stored one-based, which leaves 0 free for "nothing selected". Color index
    // 2 becomes 3 and probe type index 9 becomes 10.
    EXPECT_EQ(f()[20], 3);
    EXPECT_EQ(f()[22], 10);
    // The serial number takes nine elements, 26 to 34, one character code each and padded with
    // zeros. "AB12" gives 65, 66, 49, 50 and five zeros.
    EXPECT_THAT(std::vector<float>(f().begin() + 26, f().begin() + 35),
                ElementsAre(65, 66, 49, 50, 0, 0, 0, 0, 0));
    // The two revision digits are packed in decimal: 1 * 10 + 2 = 12.
    EXPECT_EQ(f()[35], 12);
    m.Board_Parameter_SN.SetText("\xE9");
    m.GetInputParamFromUiFields();
    // Characters pass through a signed 8-bit type, so 0xE9 (233) arrives as 233 - 256 = -23.
    // RecordToFields checks the way back from the same number.
    EXPECT_EQ(f()[26], -23);
}

TEST_F(FormTest, RecordToFields) {
    TMainForm& m = form();
    m.SetUpdateEnabled(false);  // as every caller does around the write
    m.GetInputParamFromUiFields();
    struct Case {
        float mode;
        const char* label;
    };
    // Among these values only 1 selects the sampling rate label. NAN compares unequal to
    // everything, so it ends in the same branch as 0 and 2.
    for (Case c : {Case{1, "Sampling Rate [\xB5s]"}, Case{0, "PRT [\xB5s]"}, Case{2, "PRT [\xB5s]"},
                   Case{NAN, "PRT [\xB5s]"}}) {
        f()[1] = c.mode;
        m.SetInputParamToUiFields(false, false);
        EXPECT_EQ(m.PRF_Time.LabelCaption(), c.label) << c.mode;
    }
    f()[1] = 0;
    // A flag counts as set when it is not zero. Converting it to int first would turn 0.5 into 0,
    // and a test for "greater than 0" would miss -1.
    for (float flag : {0.5f, -1.0f}) {
        f()[8] = f()[10] = f()[13] = flag;
        m.SetInputParamToUiFields(false, false);
        EXPECT_TRUE(m.Timing_Sender_Enabled.Checked() && m.Timing_Receiver_Enabled.Checked() &&
                    m.Timing_Peak_Detector_Enabled.Checked());
    }
    // A cleared receiver box keeps the fields' values whatever the record holds.
    m.Timing_Receiver_Start_Time.SetFloatValue(50);
    f()[10] = 0;
    // 999 is a marker: if it showed up in the start time edit, the record would have overwritten a
    // field whose box is cleared.
    f()[11] = 999;
    m.SetInputParamToUiFields(false, false);
    EXPECT_FALSE(m.Timing_Receiver_Start_Time.Enabled());
    EXPECT_EQ(m.Timing_Receiver_Start_Time.FloatValue(), 50);

    // Probe lists by element 20 and 22.
    struct Idx {
        float color, type;
        int colorIndex, typeIndex;
    };
    // Both lists are one-based in the record, so 1 selects index 0. They differ beyond that: color
    // 0 selects nothing and color 7 ends at index 2, while type 30 selects nothing and leaves the
    // list's text empty.
    for (Idx i : {Idx{0, 1, -1, 0}, Idx{7, 10, 2, 9}, Idx{1, 30, 0, -1}}) {
        f()[20] = i.color;
        f()[22] = i.type;
        m.SetInputParamToUiFields(false, true);
        EXPECT_EQ(m.Probe_Parameter_Color.ItemIndex(), i.colorIndex);
        EXPECT_EQ(m.Probe_Parameter_Probe_Type.ItemIndex(), i.typeIndex);
    }
    EXPECT_EQ(m.Probe_Parameter_Probe_Type.Text(), "");

    // Board group: serial number and revision digits, with the trace line.
    m.Board_Parameter_SN.SetText("keep");
    clearTrace();
    // The first argument decides whether the board group is written, the second one the probe
    // lists. With both false the serial number must survive and the board group's trace line must
    // not appear.
    m.SetInputParamToUiFields(false, false);
    EXPECT_EQ(m.Board_Parameter_SN.Text(), "keep");
    EXPECT_TRUE(messages("ADC", "TMainForm::SetInputParamToUiFields").empty());
    // Zeros end the text, so five characters come back out of nine elements, with -23 turned into
    // the byte 0xE9 again.
    const float sn[9] = {65, 66, 49, 50, -23, 0, 0, 0, 0};
    std::copy(sn, sn + 9, f().begin() + 26);
    // A revision below ten fills the second digit only: 9 / 10 = 0 and 9 % 10 = 9.
    f()[35] = 9;
    m.SetInputParamToUiFields(true, false);
    EXPECT_EQ(m.Board_Parameter_SN.Text(), "AB12\xE9");
    EXPECT_EQ(m.Board_Parameter_Panel_HW_Rev_Byte0.FloatValue(), 0);
    EXPECT_EQ(m.Board_Parameter_Panel_HW_Rev_Byte1.FloatValue(), 9);
    EXPECT_THAT(
        messages("ADC", "TMainForm::SetInputParamToUiFields"),
        ElementsAre(HasSubstr("SN Byte 0..8: 65,66,49,50,-23,0,0,0,0, HW Rev: 9, NF Gain: ")));

    // The file number edit shows element 3 and holds it, so the next read takes it.
    f()[3] = 42;
    m.SetInputParamToUiFields(false, false);
    EXPECT_EQ(m.General_Filenumber_Byte0.Text(), "42");
    m.GetInputParamFromUiFields();
    EXPECT_EQ(f()[3], 42);
}

TEST_F(FormTest, WriteMenuEntriesFollowTheConnectedState) {
    TMainForm& m = form();
    // Asking for the write entries is not enough: the call takes effect only once the form is in
    // the connected state. The same call is repeated below after UiStateConnected and then
    // succeeds.
    m.SetWriteMenuItemsEnabled(true);
    EXPECT_FALSE(m.itemMenuWriteboard.Enabled());  // disconnected
    m.UiStateConnected();
    m.SetWriteMenuItemsEnabled(true);
    EXPECT_TRUE(m.itemMenuWriteboard.Enabled() && m.itemMenuWriteboardstd.Enabled() &&
                m.itemMenuWriteprobe.Enabled());
    // The calibration entry is enabled by hand because SetWriteMenuItemsEnabled does not manage
    // it. Switching the other entries off must leave it on.
    m.itemMenuWritecalib.SetEnabled(true);
    m.SetWriteMenuItemsEnabled(false);
    EXPECT_FALSE(m.itemMenuWriteprobe.Enabled());
    EXPECT_TRUE(m.itemMenuWritecalib.Enabled());
}

// ---- probe and calibration arrays ----

TEST_F(FormTest, ProbeFieldsToArrayAndBack) {
    TMainForm& m = form();
    m.Probe_Parameter_Serial.SetFloatValue(5);
    m.Probe_Parameter_Probe_Type.SetItemIndex(9);  // K
    m.Probe_Parameter_Color.SetItemIndex(2);       // G
    m.Probe_Parameter_Number.SetFloatValue(4660);
    m.Probe_Parameter_Calib_A.SetFloatValue(1.50);
    m.Probe_Parameter_Calib_B.SetFloatValue(-100);
    // The fill makes untouched bytes visible. Afterwards bytes 15 to 51 must be zero, so they were
    // cleared on purpose, while byte 52 still has 0xAA and marks where the method stops writing.
    p().fill(0xAA);
    m.GetProbeParamFromUiFields();
    // Words are stored high byte first. 4660 is 0x1234; calibration A goes in as hundredths, 1.50
    // * 100 = 150 = 0x0096; calibration B goes in unscaled as two's complement, -100 = 0xFF9C.
    // Type and color are one-based here too.
    EXPECT_THAT(std::vector<int>(p().begin(), p().begin() + 12),
                ElementsAre(5, 10, 0x12, 0x34, 3, 0, 0, 0, 0x00, 0x96, 0xFF, 0x9C));
    EXPECT_TRUE(std::all_of(p().begin() + 15, p().begin() + 52, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(p()[52], 0xAA);

    struct Val {
        double a;
        uint8_t hi, lo;
        double back;
    };
    // 655.35 * 100 = 65535 is the largest value that fits, and reading it back unchanged shows
    // that A is unsigned. 123.456 gives 12345.6, which is rounded to 12346 = 0x303A, so it returns
    // as 123.46 and the third decimal is lost.
    for (Val v : {Val{655.35, 0xFF, 0xFF, 655.35}, Val{123.456, 0x30, 0x3A, 123.46}}) {
        m.Probe_Parameter_Calib_A.SetFloatValue(v.a);
        m.GetProbeParamFromUiFields();
        EXPECT_EQ(p()[8], v.hi);
        EXPECT_EQ(p()[9], v.lo);
        m.SetProbeParamToUiFields();
        EXPECT_NEAR(m.Probe_Parameter_Calib_A.FloatValue(), v.back, 1e-9);
    }
    m.Probe_Parameter_Probe_Type.SetItemIndex(24);  // Z
    m.Probe_Parameter_Calib_B.SetFloatValue(1234);
    m.GetProbeParamFromUiFields();
    EXPECT_EQ(p()[1], 25);
    EXPECT_EQ(p()[10], 0x04);
    EXPECT_EQ(p()[11], 0xD2);

    // An all-zero array is what the one-based codes treat as no selection, so both lists end at
    // -1. The file number edit goes to 0 as well, so this call writes more than the probe group.
    p().fill(0);
    m.SetProbeParamToUiFields();
    EXPECT_EQ(m.Probe_Parameter_Probe_Type.ItemIndex(), -1);
    EXPECT_EQ(m.Probe_Parameter_Color.ItemIndex(), -1);
    EXPECT_EQ(m.Probe_Parameter_Calib_A.FloatValue(), 0);
    EXPECT_EQ(m.General_Filenumber_Byte0.Value(), 0);
}

TEST_F(FormTest, BoardCalibrationArray) {
    TMainForm& m = form();
    m.Board_Parameter_Panel_HW_Rev_Byte0.SetFloatValue(1);
    m.Board_Parameter_Panel_HW_Rev_Byte1.SetFloatValue(2);
    m.Board_Parameter_SN.SetText("1234");
    m.Board_Parameter_HF_Ref_Gain_Adjust.SetFloatValue(0);
    m.Board_Parameter_HF_Bub_Gain_Adjust.SetFloatValue(0);
    m.Board_Parameter_NF_Gain_Adjust.SetFloatValue(0);
    clearTrace();
    // In the expected dump, byte 4 is the hardware index, byte 5 the packed revision 1 * 10 + 2,
    // and bytes 6 to 14 the serial number. Then come three words, high byte first: 1,154 is 1 *
    // 256 + 154 = 410 for each HF gain, and 3,232 is 3 * 256 + 232 = 1000 for the NF gain.
    m.GetBoardCalibParamFromUiFields();
    EXPECT_THAT(messages("ADC", "TMainForm::GetBoardCalibParamFromUiFields"),
                ElementsAre("Input NF Gain (dB): 0 -> Lineare: 1000 (Range: dB = [-5.00, 5.00] -> "
                            "Linear = [562, 1778])",
                            "Input NF as byte array: 3,232",
                            "Board Calib Array (31 bytes): "
                            "0,0,0,0,1,12,49,50,51,52,0,0,0,0,0,1,154,1,154,3,232,0,0,"
                            "0,0,0,0,0,0,0,0,"));
    struct Nf {
        double dB;
        int v;
    };
    // The NF gain is stored as 1000 * 10^(dB / 20), cut to an integer. -3 dB gives 707.9 and is
    // expected as 707, so rounding to nearest would break this row.
    for (Nf n : {Nf{-5, 562}, Nf{-3, 707}, Nf{0, 1000}, Nf{1, 1122}, Nf{5, 1778}}) {
        m.Board_Parameter_NF_Gain_Adjust.SetFloatValue(n.dB);
        m.GetBoardCalibParamFromUiFields();
        EXPECT_EQ(c()[19] * 256 + c()[20], n.v) << n.dB;
    }
    // The HF gain runs linearly from 0 at -5 dB to 820 at 5 dB and is limited there, as 9 dB
    // shows. Fractions go up: -2.35 dB lies at about 217.3 on that line and is expected as 218.
    for (Nf h : {Nf{-5, 0}, Nf{-2.35, 218}, Nf{0, 410}, Nf{1.5, 533}, Nf{5, 820}, Nf{9, 820}})
        EXPECT_EQ(TMainForm::HfGainForm(h.dB), h.v) << h.dB;
    m.AdvPanel_General_HardwareSelection.SetItemIndex(-1);
    m.Board_Parameter_SN.SetText("");
    // Without a hardware selection the index -1 lands in its byte as 0xFF. An empty serial number
    // must clear all nine of its bytes, otherwise digits of "1234" from the earlier call would
    // remain.
    m.GetBoardCalibParamFromUiFields();
    EXPECT_EQ(c()[4], 0xFF);
    EXPECT_TRUE(std::all_of(c().begin() + 6, c().begin() + 15, [](uint8_t b) { return b == 0; }));
}

// ---- hardware selection and frequency ----

TEST_F(FormTest, FrequencyCodesForEveryHardwareEntryAndSeparator) {
    TMainForm& m = form();
    struct Hw {
        int entry;
        std::vector<float> codes;
        int cyclesMax;
    };
    // The quiet flag keeps any report from opening a message box while the loops step through the
    // hardware entries.
    gv::QuietFlag = true;
    for (bool comma : {false, true}) {
        CtrlPanelDlg->use_comma_as_decimal_separator.SetChecked(comma);
        for (const Hw& hw : {Hw{0, {16, 10, 8, 6, 5, 4, 3, 2}, 12}, Hw{1, {16, 8, 4}, 12},
                             Hw{2, {16, 10, 8, 6, 5, 4, 3, 2}, 125}, Hw{3, {16, 8, 4, 2}, 125}}) {
            // Entry 0 leaves the cycle limit as it finds it, so the limit is noted before the
            // switch and the table's 12 is not used for that row. In the second round the limit is
            // still 125 from entry 3, and 125 is what must remain.
            const int maxBefore = m.Timing_Cycles.MaxValue();
            m.AdvPanel_General_HardwareSelection.SetItemIndex(hw.entry);
            m.ConfigHwSelection();
            ASSERT_EQ(m.Timing_Freq_MHz.Items().Count(), static_cast<int>(hw.codes.size()));
            // A refill leaves nothing selected, and GetFrequencyMHz answers -1 for that instead of
            // a code. Callers have to pick a frequency after each hardware change.
            EXPECT_EQ(m.Timing_Freq_MHz.ItemIndex(), -1);
            EXPECT_EQ(m.GetFrequencyMHz(), -1);
            EXPECT_EQ(m.Timing_Freq_MHz.Items()[0], comma ? "1,00" : "1.00");
            for (size_t i = 0; i < hw.codes.size(); ++i) {
                m.Timing_Freq_MHz.SetItemIndex(static_cast<int>(i));
                EXPECT_EQ(m.GetFrequencyMHz(), hw.codes[i]) << hw.entry << " " << i;
                // The selection is cleared first, so CheckFrequencyMHz has to find the entry
                // itself. This makes the two methods exact inverses for each code of each list.
                m.Timing_Freq_MHz.SetItemIndex(-1);
                m.CheckFrequencyMHz(hw.codes[i]);
                EXPECT_EQ(m.Timing_Freq_MHz.ItemIndex(), static_cast<int>(i));
            }
            EXPECT_EQ(m.Timing_Cycles.MaxValue(), hw.entry == 0 ? maxBefore : hw.cyclesMax);
            EXPECT_EQ(m.AdvPanel_General_Mode.Enabled(), hw.entry != 1);
        }
    }
    // A separator switch after the fill: the shown text no longer matches.
    CtrlPanelDlg->use_comma_as_decimal_separator.SetChecked(false);
    EXPECT_EQ(m.GetFrequencyMHz(), -1);
    // Codes match exactly or not at all.
    m.Timing_Freq_MHz.SetItemIndex(0);
    m.CheckFrequencyMHz(15.9999f);
    m.CheckFrequencyMHz(NAN);
    EXPECT_EQ(m.Timing_Freq_MHz.ItemIndex(), 0);
}

TEST_F(FormTest, FrequencyMismatchMessage) {
    TMainForm& m = form();
    m.AdvPanel_General_HardwareSelection.SetItemIndex(3);
    m.ConfigHwSelection();
    m.Timing_Freq_MHz.SetItemIndex(1);
    // Dialogs left over from the start or from the hardware change are dropped, so the count below
    // covers this one check.
    forgetDialogs();
    m.CheckFrequencyMHz(7);
    auto shown = takeDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.text,
              "Freq MHz value (7MHz) does not match predefined ones (1, 2, 4, 8MHz)");
    EXPECT_EQ(m.Timing_Freq_MHz.ItemIndex(), 1);
    // The list in the message follows the selected hardware. Code 10 exists for entries 0 and 2
    // but not for #1, whose message also repeats the unit after each value.
    m.AdvPanel_General_HardwareSelection.SetItemIndex(1);
    m.ConfigHwSelection();
    m.CheckFrequencyMHz(10);
    shown = takeDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.text,
              "Freq MHz value (10MHz) does not match predefined ones (1MHz, 2MHz, 4MHz)");
    gv::QuietFlag = true;
    m.CheckFrequencyMHz(10);
    EXPECT_TRUE(takeDialogs().empty());
    // Hardware #2 set without a refill: code 5 points past the three entries of #1.
    m.AdvPanel_General_HardwareSelection.SetItemIndex(2);
    // Code 5 is at position 4 among the eight codes of #2, but the list still has the three items
    // filled in for #1. An index past the end must end as no selection, not as a wrong frequency.
    m.CheckFrequencyMHz(5);
    EXPECT_EQ(m.Timing_Freq_MHz.ItemIndex(), -1);
}

// ---- conversion reports ----

TEST(FormResultTexts, SetAndGetParamCodes) {
    // Code 0 means no change, the positive codes up to 56 tested here mean a transfer done with
    // altered values, and -1 means that no transfer was possible. A code without a text, such as
    // 57, gives an empty string.
    EXPECT_EQ(TMainForm::SetParamWarningText(0), "OK");
    EXPECT_EQ(TMainForm::SetParamWarningText(1),
              "Sender mode < min; the transfer had been converted with changes");
    EXPECT_EQ(TMainForm::SetParamWarningText(4),
              "Signal  input > max; the transfer had been converted with changes");
    EXPECT_EQ(TMainForm::SetParamWarningText(16),
              "Cycle  number > max; the transfer had been converted with changes");
    // The texts are compared character by character, including doubled blanks and the blank at the
    // end of this one. Tidying a text in the form therefore fails this test.
    EXPECT_EQ(TMainForm::SetParamWarningText(31),
              "HF Ref Gain < min; the transfer had been converted with changes ");
    EXPECT_EQ(TMainForm::SetParamWarningText(56),
              "NF Ref Board Calib > max; the transfer had been converted with changes");
    EXPECT_EQ(TMainForm::SetParamWarningText(-1),
              "ARR_Rep_Time_H is not an iterger number; the transfer could not be converted");
    EXPECT_EQ(TMainForm::SetParamWarningText(119), "Andere Tests bei Empfang");
    EXPECT_THAT(TMainForm::SetParamWarningText(118), HasSubstr("erw\xFCnscht"));
    EXPECT_EQ(TMainForm::SetParamWarningText(57), "");
    EXPECT_EQ(TMainForm::GetParamWarningText(1),
              "PRF is not an interger number. The value will be rounded off to the nearest "
              "interger number");
    EXPECT_EQ(TMainForm::GetParamWarningText(3), "");
}

TEST_F(FormTest, RefreshCycleReportsTheConversions) {
    TMainForm& m = form();
    // The start leaves no frequency selected: the set step corrects it with a warning.
    EXPECT_EQ(
        m.MsgSlots[0],
        "set_param error code 9: Frequency < min; the transfer had been converted with changes");
    EXPECT_EQ(m.SetParamState, 2);
    // With a valid frequency the set step has nothing to correct, so slot 0 changes from code 9 to
    // code 0. SetParamState is 2 in both cases: it does not tell a clean conversion from one with
    // changes.
    m.Timing_Freq_MHz.SetItemIndex(0);
    m.MsgSlots[1] = "older";
    clearTrace();
    m.UpdateAll();
    EXPECT_EQ(m.SetParamState, 2);
    EXPECT_EQ(m.MsgSlots[0], "set_param error code 0: OK");
    // Slot 0 keeps the result of the set step, while the status bar ends up with the get step's.
    // The expected text is built from LastResult because that code depends on the values the
    // fields happen to have.
    EXPECT_EQ(m.StatusBar.Panels(1).Text(), "get_param error code " + std::to_string(m.LastResult) +
                                                ": " +
                                                TMainForm::GetParamWarningText(m.LastResult));
    EXPECT_EQ(m.GetParamState, m.LastResult < 0 ? 3 : 4);
    EXPECT_THAT(m.GeneralErrWarnMsg.Caption(),
                HasSubstr("<FONT color=\"clBlack\"  size=\"12\" face=\"Helvetica\">"));
    EXPECT_TRUE(m.UpdateEnabled);
    const auto dumps = messages("ADC", "TMainForm::dispVexArray");
    ASSERT_EQ(dumps.size(), 20u);  // five snapshots of four lines
    // Each snapshot starts with its title, so titles are at 0, 4, 8, 12 and 16. Index 16 is the
    // title of the fifth snapshot, and index 2 is the parameter array line of the first.
    EXPECT_EQ(dumps[0], "TMainForm::cvtUiInput2UsbArray Input");
    EXPECT_EQ(dumps[16], "Updated arrays");
    EXPECT_THAT(dumps[2], HasSubstr(" -->> Param Array (255 bytes): "));
}

TEST_F(FormTest, NegativeConversionResultIsShownInRedWithADialog) {
    TMainForm& m = form();
    // A read runs only the direction from the parameter array to the fields. Slot 0 belongs to the
    // set step and must therefore keep its text while slot 1 gets the new error.
    const std::string slot0 = m.MsgSlots[0];
    std::array<uint8_t, 256> received{};  // no valid frequency code in it
    gv::QuietFlag = false;
    forgetDialogs();
    m.UpdateUiAfterReadParam(received.data());
    ASSERT_LT(m.LastResult, 0);
    EXPECT_EQ(m.GetParamState, 3);
    EXPECT_EQ(m.MsgSlots[1], "get_param error code " + std::to_string(m.LastResult) + ": " +
                                 TMainForm::GetParamWarningText(m.LastResult));
    EXPECT_EQ(m.MsgSlots[0], slot0);
    EXPECT_THAT(m.GeneralErrWarnMsg.Caption(), HasSubstr("clRed"));
    auto shown = takeDialogs();
    // Other dialogs may appear during the refresh, so only those with the text of slot 1 are
    // counted, and there must be exactly one.
    ASSERT_EQ(
        std::count_if(shown.begin(), shown.end(),
                      [&](const ui::DialogRecord& r) { return r.request.text == m.MsgSlots[1]; }),
        1);
    EXPECT_TRUE(m.UpdateEnabled);
    gv::QuietFlag = true;
    m.UpdateUiAfterReadParam(received.data());
    EXPECT_TRUE(takeDialogs().empty());
}

TEST_F(FormTest, RefreshAllIsGatedByTheUpdateFlag) {
    TMainForm& m = form();
    // 99 is a marker. A cycle that runs replaces it with a real state, so finding it unchanged
    // proves that RefreshAll returned early.
    m.SetParamState = 99;
    m.SetUpdateEnabled(false);
    m.RefreshAll(nullptr);
    EXPECT_EQ(m.SetParamState, 99);
    m.AdvPanel_General_HardwareSelectionSelect(nullptr);  // runs anyway
    EXPECT_NE(m.SetParamState, 99);
    EXPECT_TRUE(m.UpdateEnabled);  // the cycle ends with the flag set
}

// ---- status and communication ----

TEST_F(FormTest, ProbeStatusCodes) {
    TMainForm& m = form();
    struct Case {
        uint8_t code;
        const char* text;
        bool error;
    };
    // The color follows the code, not the wording: 0x99 says "OK" but is shown in red. Unknown
    // codes are printed in decimal, so 0x39 appears as 57.
    for (Case c : {Case{0x96, "Flow sensor OK (ec=0x96)", false},
                   Case{0x99, "Flow sensor connected and OK. No ATXOmega (ec=0x99)", true},
                   Case{0x36, "Probe OK (ec=0x36)", false},
                   Case{0x31, "Bad probe signal quality (ec=0x31)", true},
                   Case{0x39, "Undefined probe status byte: 57", true},
                   Case{0x00, "Undefined probe status byte: 0", true}}) {
        clearTrace();
        m.DispProbeStatus(c.code, false);
        EXPECT_EQ(TMainForm::LastProbeStatusText(), c.text);
        EXPECT_EQ(m.StatusBar.Panels(1).Text(), c.text);
        EXPECT_EQ(m.HTMLStaticTextProbeStatus.Caption(),
                  std::string(c.error ? "<FONT color=\"clRed\">Status: "
                                      : "<FONT color=\"clBlack\">Status: ") +
                      c.text + "</FONT>");
        EXPECT_TRUE(messages("ADC", "TMainForm::DispCommStatus").empty());
    }
    // The second argument decides whether the status also goes to the communication trace. The
    // loop above passed false and found no such line.
    m.DispProbeStatus(0x36, true);
    EXPECT_THAT(messages("ADC", "TMainForm::DispCommStatus"), ElementsAre("Probe OK (ec=0x36)"));
    // Here the color is passed as a number. 255 is clRed in the VCL, which keeps red in the lowest
    // byte, so the text is red even though it says OK.
    m.DispStatusMessage("Flow Sensor OK", 255);
    EXPECT_EQ(m.HTMLStaticTextProbeStatus.Caption(),
              "<FONT color=\"clRed\">Status: Flow Sensor OK</FONT>");
}

TEST_F(FormTest, ByteArrayLinesAndConnectAnswer) {
    TMainForm& m = form();
    const uint8_t bytes[] = {0x0A, 0xFF};
    clearTrace();
    // The last argument picks hex or decimal. Hex is padded to two digits, each value is followed
    // by a comma, and a length of 0 gives just the label. An empty status message still produces a
    // line.
    m.LogByteArray("X", bytes, 2, false);
    m.LogByteArray("X", bytes, 2, true);
    m.LogByteArray("X", bytes, 0, false);
    m.DispCommStatus(std::string());
    EXPECT_THAT(messages("ADC", "TMainForm::DispCommStatus"),
                ElementsAre("X (HEX): 0A,FF,", "X (DEC): 10,255,", "X (HEX): ", ""));

    uint8_t answer[64] = {};
    clearTrace();
    m.DispConnectErrorBytes(answer);
    const auto lines = messages("ADC", "TMainForm::DispCommStatus");
    // The answer is reported as one probe status line followed by eleven error byte lines.
    // All-zero input must still give all of them, each with the text for its zero value.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], "Undefined probe status byte: 0");
    EXPECT_EQ(lines[1], "Error bytes COUNTER:     unknown  error  byte");
    EXPECT_EQ(lines[9], "Error bytes HWOK:        0->Hardware check not ok");
    EXPECT_EQ(lines[11], "Error bytes IDT:         0->keine Leitung");
    // Bytes 10 and 11 of the answer feed the first two error lines, the counter and the NFI one.
    // With zeros the counter line read as unknown; 0x14 gives it a known text.
    answer[10] = 0x14;
    answer[11] = 0x0A;
    clearTrace();
    m.DispConnectErrorBytes(answer);
    EXPECT_EQ(messages("ADC", "TMainForm::DispCommStatus")[1],
              "Error bytes COUNTER:     0x14->Counter  configurated");
    EXPECT_EQ(messages("ADC", "TMainForm::DispCommStatus")[2],
              "Error bytes NFI:         -0x0A>NF I  not  set");
}

// ---- flow sensor and refresh after a read ----

TEST_F(FormTest, FlowSensorRecordDecode) {
    TMainForm& m = form();
    gv::LastProbeStatus = 0x36;
    // The 7s are a marker: had the record been decoded for status 0x36, element 0 would have been
    // overwritten.
    gv::FlowSensorIdentity.fill(7);
    m.DispFlowSensorParam();
    EXPECT_EQ(gv::FlowSensorIdentity[0], 7);  // nothing changes for a bubble probe

    gv::LastProbeStatus = 0x96;
    p().fill(0);
    m.DispFlowSensorParam();
    EXPECT_EQ(m.Flow_Parameter_HWVer.Text(), "0x0000");
    EXPECT_EQ(m.Flow_Parameter_ATTVer.Text(), "0.0.0");
    EXPECT_EQ(m.Flow_Parameter_Ident.Text(), "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
    EXPECT_EQ(m.HTMLStaticTextProbeStatus.Caption(),
              "<FONT color=\"clBlack\">Status: Flow Sensor OK</FONT>");

    // This record stores words low byte first, unlike the probe array. Bytes 11 and 12 give
    // 0x4104, bytes 17 and 18 give 0x1000, and bytes 13 to 16 give 0x80000001 = 2147483649, which
    // would be negative if read as signed. Byte 19 splits into 25.5 and byte 20 adds the final 5.
    const std::pair<int, uint8_t> bytes[] = {{0, 2},     {10, 9},    {11, 0x04}, {12, 0x41},
                                             {13, 0x01}, {16, 0x80}, {17, 0x00}, {18, 0x10},
                                             {19, 255},  {20, 5}};
    for (auto [i, v] : bytes) p()[static_cast<size_t>(i)] = v;
    m.DispFlowSensorParam();
    EXPECT_EQ(m.Flow_Parameter_HWVer.Text(), "0x4104");
    EXPECT_EQ(m.Flow_Parameter_SWVer.Text(), "0x1000");
    EXPECT_EQ(m.Flow_Parameter_SerialNumber.Text(), "2147483649");
    EXPECT_EQ(m.Flow_Parameter_ATTVer.Text(), "25.5.5");
    EXPECT_EQ(m.Flow_Parameter_Size.Text(), "9");
    EXPECT_EQ(m.Flow_Parameter_Color.Text(), "2");
    EXPECT_EQ(f()[47], 0x4104);
    EXPECT_EQ(f()[48], 0x1000);
    // A float has 24 significant bits, so both sides are rounded to 2147483648 and compare equal.
    // The exact serial number is available in the text field, not in this element.
    EXPECT_EQ(f()[45], 2147483649.0f);
    EXPECT_EQ(gv::FlowSensorIdentity[12], 0x41);
}

TEST_F(FormTest, RefreshAfterAReadEndsWithTheUpdateFlagSet) {
    TMainForm& m = form();
    m.UpdateAll();  // a consistent board parameter array from the fields
    std::array<uint8_t, 256> received = p();
    // Byte 51 of the received block carries the probe status. It ends up in LastProbeStatus and in
    // the first trace line.
    received[51] = 0x36;
    // The flag starts cleared, so finding it set afterwards shows that the refresh sets it itself
    // and does not merely leave it alone.
    m.SetUpdateEnabled(false);
    clearTrace();
    m.UpdateUiAfterReadParam(received.data());
    EXPECT_TRUE(m.UpdateEnabled);
    EXPECT_EQ(gv::LastProbeStatus, 0x36);
    EXPECT_TRUE(std::equal(received.begin(), received.end(), p().begin()));
    const auto lines = messages("ADC", "TMainForm::UpdateUiAfterReadParam");
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Probe status: 0x36(54): Probe OK (ec=0x36)");
    // Values are followed by a comma, so counting commas counts values: 256 bytes here and 55
    // record elements two lines further on.
    EXPECT_EQ(std::count(lines[1].begin(), lines[1].end(), ','), 256);
    EXPECT_EQ(lines[2], "Converting param->ftrans");
    EXPECT_EQ(std::count(lines[3].begin(), lines[3].end(), ','), 55);
    EXPECT_EQ(m.GetParamState, 4);
    EXPECT_TRUE(messages("ADC", "TMainForm::DispCommStatus").empty());

    received[51] = 5;
    clearTrace();
    m.UpdateUiAfterReadParam(received.data());
    EXPECT_THAT(messages("ADC", "TMainForm::UpdateUiAfterReadParam")[0], HasSubstr("0x05(5): "));
}

// ---- error panel, operation errors, UI states ----

TEST_F(FormTest, OperationErrorsReachTheErrorPanel) {
    TMainForm& m = form();
    // The "<" in the serial number tests the escaping: it must stay as it is in slot 2 and in the
    // message box, but become &lt; in the HTML caption, where it would otherwise open a tag.
    gv::DeviceSlots[1].serialNumber = "AB<12";
    const uint32_t before = static_cast<uint32_t>(ui::Responder::Shown().size());
    // Zero and positive codes both count as success. They leave slot 2 empty, open no box and set
    // the slot's uiState to 1; a negative code sets it to 3.
    m.DispOperationError(1, 0, "Read board");
    m.DispOperationError(1, 5, "Read board");
    EXPECT_EQ(m.MsgSlots[2], "");
    EXPECT_EQ(gv::DeviceSlots[1].uiState, 1);
    EXPECT_EQ(ui::Responder::Shown().size(), before);

    char text[256] = {};
    int32_t len = 0;
    // The library's own text is fetched for the comparison, so the test fixes how the message is
    // put together without depending on the library's wording.
    LVX_GetErrorMessage(-1, text, &len);
    gv::QuietFlag = true;
    m.DispOperationError(1, -1, "Read board");
    const std::string expected = std::string("Read board 'AB<12' failed (Error code -1) \n") + text;
    EXPECT_EQ(m.MsgSlots[2], expected);
    EXPECT_EQ(gv::DeviceSlots[1].uiState, 3);
    EXPECT_EQ(ui::Responder::Shown().size(), before);  // quiet: no box
    EXPECT_THAT(m.GeneralErrWarnMsg.Caption(), HasSubstr("clRed"));
    EXPECT_THAT(m.GeneralErrWarnMsg.Caption(), HasSubstr("'AB&lt;12'"));
    EXPECT_FALSE(m.itemMenuAbout.Enabled());  // device-open state

    gv::QuietFlag = false;
    forgetDialogs();
    m.DispOperationError(1, -2799, "Write probe");
    auto shown = takeDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_THAT(shown[0].request.text,
                HasSubstr("Write probe 'AB<12' failed (Error code -2799) \n"));
    EXPECT_THAT(m.MsgSlots[2], ::testing::StartsWith("Write probe"));

    // A direct message changes the panel only. Slot 2 must keep the last operation error, so that
    // it can still be looked up after the panel shows something else.
    m.DispGeneralErrWarnMsg("red", 3, true);
    EXPECT_THAT(m.MsgSlots[2], ::testing::StartsWith("Write probe"));
    EXPECT_THAT(m.GeneralErrWarnMsg.Caption(), HasSubstr(">red</FONT>"));
}

TEST_F(FormTest, BoardUiStateCodes) {
    TMainForm& m = form();
    // One vector of seven states makes whole UI states comparable. Codes 4 and 5 can then be
    // checked against 0 and 1 without listing each button again.
    auto snapshot = [&m] {
        return std::vector<bool>{m.tbtnScanAndConnect.Enabled(), m.itemMenuScanconnect.Enabled(),
                                 m.tbtnReadBoard.Enabled(),      m.itemMenuAbout.Enabled(),
                                 m.itemMenuWriteboard.Enabled(), m.tbtnVersion.Enabled(),
                                 m.itemMenuPurge.Enabled()};
    };
    m.ApplyBoardUiState(0);
    const auto connected = snapshot();
    EXPECT_EQ(m.ConnectedState, 1);
    m.ApplyBoardUiState(1);
    EXPECT_EQ(m.ConnectedState, 0);
    const auto disconnected = snapshot();
    m.ApplyBoardUiState(4);
    EXPECT_EQ(snapshot(), connected);
    m.ApplyBoardUiState(5);
    EXPECT_EQ(snapshot(), disconnected);
    m.ApplyBoardUiState(0);
    m.ApplyBoardUiState(6);
    EXPECT_FALSE(m.itemMenuWriteboard.Enabled());
    const auto six = snapshot();
    // Codes 8 and -1 have no state of their own and must change nothing. They are applied on top
    // of state 6, which differs from connected at least in the write entry.
    m.ApplyBoardUiState(8);
    m.ApplyBoardUiState(-1);
    EXPECT_EQ(snapshot(), six);
    m.UiStateConnectedNoParameters();
    EXPECT_TRUE(m.tbtnVersion.Enabled() && m.itemMenuRevision.Enabled() &&
                m.itemMenuDisconnect.Enabled() && m.itemMenuPurge.Enabled());
    EXPECT_FALSE(m.tbtnReadBoard.Enabled());
    m.UiStateConnected();
    // While measuring, the audio-off button is shown in place of the audio-on one. Stopping the
    // measurement does not end the connection: ConnectedState stays 1 although the identify entry
    // is disabled.
    m.UiStateMeasuring();
    EXPECT_TRUE(m.tbtnAudioOffMearingLoop.Visible());
    EXPECT_FALSE(m.tbtnAudioOnUsbLoop.Visible());
    m.UiStateMeasurementStopped();
    EXPECT_FALSE(m.itemMenuBoardIdentify.Enabled());
    EXPECT_EQ(m.ConnectedState, 1);
}

// The two raw-data entries through every state, each run from both enabled and disabled:
// "-" leaves the entry as it was.
TEST_F(FormTest, RawDataEntriesFollowTheStates) {
    TMainForm& m = form();
    struct Row {
        const char* name;
        void (TMainForm::*state)();
        const char* saveRaw;
        const char* loadRaw;
    };
    const Row rows[] = {
        {"disconnected", &TMainForm::UiStateDisconnected, "off", "-"},
        {"device open", &TMainForm::UiStateDeviceOpen, "off", "-"},
        {"connected, no parameters", &TMainForm::UiStateConnectedNoParameters, "off", "-"},
        {"connected", &TMainForm::UiStateConnected, "-", "-"},
        {"hardware fault", &TMainForm::UiStateHardwareFault, "off", "-"},
        {"boards inconsistent", &TMainForm::UiStateBoardsInconsistent, "-", "-"},
        {"measuring", &TMainForm::UiStateMeasuring, "on", "off"},
        {"measurement stopped", &TMainForm::UiStateMeasurementStopped, "off", "on"},
    };
    // The cells are turned into std::string because comparing two char pointers with == would
    // compare addresses, not text.
    auto expected = [](const char* cell, bool before) {
        return std::string(cell) == "-" ? before : std::string(cell) == "on";
    };
    // One starting state would not be enough. Started from enabled, "on" and "-" give the same
    // result, and started from disabled, "off" and "-" do; only both runs together tell them
    // apart.
    for (const Row& r : rows)
        for (bool before : {true, false}) {
            SCOPED_TRACE(std::string(r.name) + (before ? ", from enabled" : ", from disabled"));
            m.itemMenuSaveraw.SetEnabled(before);
            m.itemMenuLoadraw.SetEnabled(before);
            (m.*r.state)();
            EXPECT_EQ(m.itemMenuSaveraw.Enabled(), expected(r.saveRaw, before));
            EXPECT_EQ(m.itemMenuLoadraw.Enabled(), expected(r.loadRaw, before));
            EXPECT_FALSE(m.itemMenuSaveraw.Visible());
            EXPECT_FALSE(m.itemMenuLoadraw.Visible());
        }
}

// Buttons without a caption show a picture of their own; the read buttons show their caption.
TEST_F(FormTest, EveryIconButtonHasAPicture) {
    TMainForm& m = form();
    // The set holds bitmap pointers, so two buttons using the same picture count once while shown
    // counts both. The difference at the end is the number of shared pictures.
    std::set<const ui::TBitmap*> pictures;
    int shown = 0;
    for (ui::TToolBar* bar : {&m.AdvToolBar, &m.AdvToolBarExpert}) {
        ASSERT_NE(bar->Images(), nullptr);
        for (ui::TControl* c : bar->ControlList()) {
            auto* b = dynamic_cast<ui::TToolButton*>(c);
            if (!b || b->Style() == ui::tbsSeparator) continue;
            SCOPED_TRACE(b->Name());
            const ui::TBitmap* pic = bar->Images()->Bitmap(b->ImageIndex());
            // A button with a caption must have an image index that leads to no bitmap. It is left
            // out of the count, since it has no picture to compare.
            if (!b->Caption().empty()) {
                EXPECT_EQ(pic, nullptr);
                continue;
            }
            ASSERT_NE(pic, nullptr);
            EXPECT_EQ(pic->Width(), 16);
            EXPECT_FALSE(pic->Ops().empty());
            pictures.insert(pic);
            ++shown;
        }
    }
    // Only the two audio pairs, never shown together, share their pictures.
    EXPECT_EQ(static_cast<int>(pictures.size()), shown - 2);
}

TEST_F(FormTest, MessageSlotsShowOnDoubleClick) {
    TMainForm& m = form();
    // The middle slot is empty on purpose: the window has to open even when not every slot has a
    // message. It is found through the screen's form list by its caption.
    m.MsgSlots = {"a", "", "c"};
    m.GeneralErrWarnMsg.DblClick();
    const auto& forms = ui::Screen().Forms();
    EXPECT_TRUE(std::any_of(forms.begin(), forms.end(), [](ui::TForm* f) {
        return f->Visible() && f->Caption() == "Parameter Error Code and Messages";
    }));
}

// ---- handler frame, identity, keys, title ----

TEST_F(FormTest, HandlerFrameDispatchesOnTheIdentity) {
    TMainForm& m = form();
    std::string ran;
    auto run = [&] {
        ran.clear();
        // The result is reset before each run, so the -2798 expected below must come from that run
        // and not from an earlier one.
        m.SetLastResult(0);
        m.RunBoardHandler([&] { ran = "old"; }, [&] { ran = "stm7"; });
    };
    for (int id : {1, 4, 6}) {
        gv::FirmwareIdentity = id;
        run();
        EXPECT_EQ(ran, "old");
    }
    for (int id : {3, 5, 7}) {
        gv::FirmwareIdentity = id;
        run();
        EXPECT_EQ(ran, "stm7");
    }
    // Identity 2 belongs to neither group. No handler may run, and the result must become -2798,
    // so that the caller sees a failure even when the quiet flag suppresses the box.
    gv::FirmwareIdentity = 2;
    forgetDialogs();
    run();
    EXPECT_EQ(ran, "");
    EXPECT_EQ(m.LastResult, -2798);
    auto shown = takeDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.text, " Undefined STM version identity: 2");
    EXPECT_EQ(shown[0].request.caption, "!!!Qurim Exception!!!");
    gv::QuietFlag = true;
    gv::FirmwareIdentity = 0;
    run();
    EXPECT_TRUE(takeDialogs().empty());

    // EnableAudioButtons acts for identities 3 and 5 only.
    gv::FirmwareIdentity = 7;
    // The button is enabled first so that a change can be seen. Identity 7 leaves it enabled
    // although the handler frame treats 7 like 3 and 5, so the two methods do not share one set of
    // identities.
    m.tbtnAudioOnUsbLoop.SetEnabled(true);
    m.EnableAudioButtons(1);
    EXPECT_TRUE(m.tbtnAudioOnUsbLoop.Enabled());
    gv::FirmwareIdentity = 3;
    m.EnableAudioButtons(1);
    EXPECT_FALSE(m.tbtnAudioOnUsbLoop.Enabled());
}

class FormIdentityTest : public FormTest {
  protected:
    // A derived constructor runs before SetUp, so the flag is already in place by then. The test
    // can set an identity first and build the windows itself.
    FormIdentityTest() { createWindows = false; }
};

TEST_F(FormIdentityTest, UndefinedIdentityAtConstruction) {
    gv::FirmwareIdentity = 2;
    create();
    auto shown = takeDialogs();
    // The control panel reports the identity as well, in the same box.
    EXPECT_GE(std::count_if(shown.begin(), shown.end(),
                            [](const ui::DialogRecord& r) {
                                return r.request.text == " Undefined STM version identity: 2" &&
                                       r.request.caption == "!!!Qurim Exception!!!";
                            }),
              1);
    // An undefined identity is reported but does not stop construction: the form must still finish
    // and count as ready.
    EXPECT_TRUE(form().FormReady);
    recreate();
    // The start just before was not quiet, so its boxes are dropped here. Otherwise they would be
    // mistaken for boxes of the quiet start that follows.
    forgetDialogs();
    gv::QuietFlag = true;
    recreate();
    EXPECT_TRUE(takeDialogs().empty());
}

TEST_F(FormTest, KeysExitAndTitle) {
    TMainForm& m = form();
    uint16_t key = 'T';
    m.DoKeyDown(key, ui::ssCtrl);
    EXPECT_FALSE(m.AdvToolBarExpert.Visible());
    for (bool expected : {true, false}) {
        // The key is set again on each pass because VCL key handlers get it by reference and may
        // set it to zero once they have used it.
        key = 'T';
        m.DoKeyDown(key, ui::ssCtrl | ui::ssAlt);
        EXPECT_EQ(m.AdvToolBarExpert.Visible(), expected);
    }
    m.Show();
    // Escape asks before closing. With Cancel queued as the answer the form has to stay visible,
    // which is why it is shown first.
    ui::Responder::Push(ui::DialogAnswer::Result(ui::mrCancel));
    key = ui::VK_ESCAPE;
    m.DoKeyDown(key, 0);
    EXPECT_TRUE(m.Visible());

    // The numbers are printed without padding, so five past nine and seven seconds reads 9:5:7. An
    // empty version leaves two blanks in a row, as the next check expects.
    EXPECT_EQ(TMainForm::TitleText("5.1.0.12", 3, 2, 2024, 9, 5, 7),
              "Plovkit - Morva Doppler SDK - Release 5.1.0.12 Build 3-2-2024 9:5:7");
    EXPECT_EQ(TMainForm::TitleText("", 0, 0, 0, 0, 0, 0),
              "Plovkit - Morva Doppler SDK - Release  Build 0-0-0 0:0:0");
    EXPECT_THAT(m.Caption(), ::testing::StartsWith("Plovkit - Morva Doppler SDK - Release "));
}

TEST_F(FormTest, WindowsAreMadeOnceAndFreedInOrder) {
    TMainForm* first = MainForm;
    // A second call must keep the existing main form. Replacing it would leave each pointer to the
    // old one dangling, including the control panel's pointer to its IniFile.
    CreateSdkWindows();
    EXPECT_EQ(MainForm, first);
    // The control panel has no settings file of its own but points at the member inside the main
    // form, so that pointer is valid only as long as the main form exists.
    EXPECT_EQ(CtrlPanelDlg->IniFile, &MainForm->IniFile);
    EXPECT_NE(RvGridForm, nullptr);
    EXPECT_NE(FormHdrRawExplorer, nullptr);
    DestroySdkWindows();
    EXPECT_EQ(MainForm, nullptr);
    EXPECT_EQ(CtrlPanelDlg, nullptr);
    EXPECT_EQ(RvGridForm, nullptr);
    EXPECT_FALSE(std::filesystem::exists(iniPath()));  // freed without a close: nothing saved
    // The windows are built again so that the test ends with them in place, as it began.
    create();
}
