// The service window exports and the parameter value exports on the SDK's real windows, with
// simulated boards behind the real transport.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "ADC.h"
#include "ADC_scan.h"
#include "Globalvariables.h"
#include "R4O3_GlobalVars.h"
#include "RvGrid.h"
#include "SdkWindows.h"
#include "plovkit.h"
#include "sdk_fixture.h"

namespace gv = Globalvariables;

namespace {

// A test starts without the SDK's windows, so calls made before init() show what an export answers
// when there is no form. After init() the windows exist and dialogs are answered by the handler
// below.
class UiExports : public SdkWindowsBoards {
  protected:
    // The identity has to be set before DSK_Init, which enables the connector buttons by it.
    // Initialisation runs muted, and the responder is reset afterwards, so that a test counts only
    // the dialogs it causes itself.
    void init(int32_t identity = 5) {
        gv::FirmwareIdentity = identity;
        DSK_Mute(1);
        ASSERT_EQ(DSK_Init(), 0);
        DSK_Mute(0);
        ASSERT_EQ(DSK_SetUsbRawDataSize(2000, 2000, 0, 512), 0);
        ui::Responder::Reset();
        answerMessages();
    }
    void answerMessages() {
        // Modal forms are recorded and answered at once, so a modal call returns without anybody
        // closing the window. Save dialogs are cancelled, which keeps a test from writing files;
        // everything else gets OK.
        ui::Responder::SetHandler(
            [this](const ui::DialogRequest& r) -> std::optional<ui::DialogAnswer> {
                if (r.kind == ui::DialogKind::Form) {
                    modalShown.push_back(r.form);
                    return ui::DialogAnswer::Result(ui::mrOk);
                }
                if (r.kind == ui::DialogKind::SaveFile)
                    return ui::DialogAnswer::Result(ui::mrCancel);
                return ui::DialogAnswer::Result(ui::mrOk);
            });
    }
    // Valid only between init() and DSK_Deinit(), since it dereferences the global form pointer.
    TMainForm& m() { return *MainForm; }
    // Returns copies in the order shown. The records add up until the next Responder::Reset, so
    // counts are cumulative within a test.
    std::vector<ui::DialogRecord> shown(ui::DialogKind kind) const {
        std::vector<ui::DialogRecord> out;
        for (const auto& r : ui::Responder::Shown())
            if (r.request.kind == kind) out.push_back(r);
        return out;
    }
    // Both extremes are worked out separately so that a mixed state fails here, instead of passing
    // as "not visible" in a caller that expects the reduced window.
    bool commandsVisible() {
        const bool all = m().tbtnExit.Visible() && m().tbtnScanAndConnect.Visible() &&
                         m().itemMenuScanconnect.Visible() && m().itemMenuExit.Visible() &&
                         m().itemMenuDisconnect.Visible();
        const bool none = !m().tbtnExit.Visible() && !m().tbtnScanAndConnect.Visible() &&
                          !m().itemMenuScanconnect.Visible() && !m().itemMenuExit.Visible() &&
                          !m().itemMenuDisconnect.Visible();
        EXPECT_TRUE(all || none) << "the five commands change together";
        return all;
    }
    void writeAccessCode(const std::string& line) {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the next export call. Opening it truncates, so a new code replaces the former
        // one.
        std::ofstream(dir_ + "/PlovkitAccess.ini") << "[UiFunction]\n" << line << "\n";
    }
    std::vector<ui::TForm*> modalShown;
};

}  // namespace

// ---- service window ----

TEST_F(UiExports, ShowUiReducedThenFullModalOrNot) {
    EXPECT_EQ(DSK_ShowUi(0, 1), 0);  // no form yet: nothing shown
    EXPECT_TRUE(ui::Responder::Shown().empty());
    init();
    // A leftover error shows that DSK_ShowUi clears the last result, unlike DSK_GetUi, which
    // leaves it alone.
    gv::LastResult = -5;
    EXPECT_EQ(DSK_ShowUi(0, 1), 0);
    EXPECT_EQ(DSK_GetErrorCode(), 0);
    EXPECT_TRUE(m().Visible());
    EXPECT_FALSE(commandsVisible());
    EXPECT_EQ(DSK_ShowUi(0, 2), 0);
    EXPECT_TRUE(commandsVisible());
    EXPECT_EQ(DSK_ShowUi(0, 1), 0);
    EXPECT_EQ(DSK_ShowUi(0, -3), 0);  // every mode but 1 is full
    EXPECT_TRUE(commandsVisible());

    // Modal on the window that is up: it goes down and comes up modally.
    ASSERT_TRUE(m().Visible());
    // The handler answers the modal form with OK straight away, so the call returns and the window
    // is down again afterwards. The recorded pointer proves that it was the service window that
    // ran modally.
    EXPECT_EQ(DSK_ShowUi(1, 0), 0);
    ASSERT_EQ(modalShown.size(), 1u);
    EXPECT_EQ(modalShown[0], MainForm);
    EXPECT_FALSE(m().Visible());
    EXPECT_EQ(DSK_ShowUi(1, 1), 0);
    EXPECT_EQ(modalShown.size(), 2u);
    EXPECT_FALSE(commandsVisible());
}

// The layouts are tried one after the other on the same form: 3 is refused without showing it, 1
// hides panels, and 2 has to bring back those it needs.
TEST_F(UiExports, GetUiLaysOutTheBareParameterBlocks) {
    EXPECT_EQ(DSK_GetUi(1), nullptr);  // no form: no box either
    EXPECT_TRUE(ui::Responder::Shown().empty());
    init();
    // The full window holds the four blocks side by side with the margins the layouts keep.
    EXPECT_EQ(m().AdvPanel_Timing.Width(), 239);
    EXPECT_EQ(m().Panel_Gain_Gilter_Board_Param.Width(), 262);
    EXPECT_EQ(m().PanelDeviceList.Width(), 230);
    EXPECT_EQ(m().AdvPanel_Timing.Left(), 4);
    // The blocks start at 4, 247, 513 and 743. These sums also explain the bare widths below,
    // which reuse the same 239 and 262 wide panels.
    EXPECT_EQ(m().Panel_Gain_Gilter_Board_Param.Left(), 4 + 239 + 2 + 2);
    EXPECT_EQ(m().PanelDeviceList.Left(), 4 + 239 + 2 + 2 + 262 + 4);
    EXPECT_EQ(m().Panel_Probe_Info.Left(), m().PanelDeviceList.Left() + 230);

    DSK_Mute(1);  // the box shows even when quiet
    EXPECT_EQ(DSK_GetUi(3), nullptr);
    DSK_Mute(0);
    ASSERT_EQ(shown(ui::DialogKind::Message).size(), 1u);
    EXPECT_EQ(shown(ui::DialogKind::Message)[0].request.text, "Undefined ID for UI");
    EXPECT_FALSE(m().Visible());

    gv::LastResult = -7;
    EXPECT_EQ(DSK_GetUi(1), static_cast<void*>(MainForm));
    EXPECT_EQ(DSK_GetErrorCode(), -7);
    EXPECT_TRUE(m().Visible());
    EXPECT_EQ(m().Width(), 600);
    EXPECT_FALSE(m().PanelDeviceList.Visible());
    EXPECT_FALSE(m().Panel_Probe_Info.Visible());
    EXPECT_FALSE(m().AdvPanel_Board_Parameter.Visible());
    EXPECT_TRUE(m().AdvPanel_Gain_Filter.Visible());
    EXPECT_EQ(m().MainPanel_StandardMode.Align(), ui::alLeft);
    // That is 513: each of the two blocks with 6 pixels of margin. The form itself is wider, at
    // 600.
    EXPECT_EQ(m().MainPanel_StandardMode.Width(), 239 + 6 + 262 + 6);
    EXPECT_FALSE(m().AdvToolBar.Visible());
    EXPECT_FALSE(m().StatusBar.Visible());
    EXPECT_EQ(m().Menu(), nullptr);
    EXPECT_EQ(m().BorderStyle(), ui::bsNone);
    // 979 is well above the layout's 600, so a width that does not move shows that the layout set
    // the form's limits and not just its current size.
    m().SetWidth(979);  // the width limits hold
    EXPECT_EQ(m().Width(), 600);

    EXPECT_EQ(DSK_GetUi(2), static_cast<void*>(MainForm));
    EXPECT_EQ(m().Width(), 800);
    EXPECT_TRUE(m().Panel_Probe_Info.Visible());
    EXPECT_TRUE(m().AdvPanel_Board_Parameter.Visible());
    EXPECT_EQ(m().Panel_Probe_Info.Align(), ui::alRight);
    EXPECT_EQ(m().Panel_Probe_Info.Width(), 270);
    const int mainWidth = m().MainPanel_StandardMode.Width();
    // The third block adds 270 + 6 to the 513 of layout 1, giving 789. The right-aligned probe
    // panel ends exactly there, so it starts at 519.
    EXPECT_EQ(mainWidth, 239 + 6 + 262 + 6 + 270 + 6);
    EXPECT_EQ(m().Panel_Probe_Info.Left() + 270, mainWidth);
    // A later full show brings the commands back but not the chrome.
    DSK_ShowUi(0, 0);
    EXPECT_FALSE(m().StatusBar.Visible());
    EXPECT_EQ(m().Width(), 800);
}

TEST_F(UiExports, PerformUiFunctionNeedsTheConfiguredAccessCode) {
    init();
    // Function 1 opens a save dialog, so the number of these tells whether a code was accepted.
    // The lambda counts afresh at each call and never goes back within this test.
    const auto saveDialogs = [&] { return shown(ui::DialogKind::SaveFile).size(); };
    // No code set: nothing, whatever the text.
    DSK_PerformUiFunction(1, "");
    DSK_PerformUiFunction(1, nullptr);
    DSK_PerformUiFunction(1, "0000");
    EXPECT_EQ(saveDialogs(), 0u);
    // A setting that is not four digits counts as none.
    writeAccessCode("AccessCode=12a4");
    // The text equals the setting, yet is refused: validity of the configured code is decided
    // before the comparison.
    DSK_PerformUiFunction(1, "12a4");
    EXPECT_EQ(saveDialogs(), 0u);

    // The new code takes effect without another DSK_Init, so the setting is read again after
    // initialisation.
    writeAccessCode("AccessCode=4711");
    gv::LastResult = -3;
    // The comparison is exact: no trimming of blanks, no prefix match, and a null text counts as a
    // wrong code.
    for (const char* wrong : {"4711 ", "471", "", " 4711", "4712"}) DSK_PerformUiFunction(1, wrong);
    DSK_PerformUiFunction(1, nullptr);
    EXPECT_EQ(saveDialogs(), 0u);
    DSK_PerformUiFunction(1, "4711");
    EXPECT_EQ(saveDialogs(), 1u);  // cancelled: no file written
    const std::string before = m().PRF_Time.Text();
    // Functions 3 and 9 do nothing visible even with the right code: the field keeps its text, and
    // the total of dialogs of all kinds stays at the one save dialog.
    DSK_PerformUiFunction(3, "4711");
    DSK_PerformUiFunction(9, "4711");
    EXPECT_EQ(m().PRF_Time.Text(), before);
    EXPECT_EQ(ui::Responder::Shown().size(), 1u);
    EXPECT_EQ(DSK_GetErrorCode(), -3);
    DSK_Deinit();
    DSK_PerformUiFunction(1, "4711");  // no form
    EXPECT_EQ(saveDialogs(), 1u);
}

TEST_F(UiExports, SelectConnectorByItsTableAndTheProbeReadThatFollows) {
    EXPECT_EQ(DSK_SelectConnector(2), 0);
    init(5);
    attach(1);
    struct Row {
        int32_t connector;
        bool c1, c2, c3;
        const char* warned;  // the input as the warning shows it
    };
    // 0 and -1 fall back to connector 1 with a warning, while 3 is taken silently although the
    // warning lists only 1 and 2. The warning prints the input as unsigned, so -1 appears as 2^32
    // - 1 = 4294967295.
    const Row rows[] = {
        {2, false, true, false, nullptr},       {1, true, false, false, nullptr},
        {3, false, false, true, nullptr},       {0, true, false, false, "0"},
        {-1, true, false, false, "4294967295"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.connector);
        // Reset for each row, so that the boxes counted below come from this one call.
        ui::Responder::Reset();
        answerMessages();
        gv::LastResult = -9;
        EXPECT_EQ(DSK_SelectConnector(r.connector), 0);
        EXPECT_EQ(DSK_GetErrorCode(), 0);
        EXPECT_EQ(m().rbConnector1.Checked(), r.c1);
        EXPECT_EQ(m().rbConnector2.Checked(), r.c2);
        EXPECT_EQ(m().rbConnector3.Checked(), r.c3);
        // Button 3 can be checked by the export while it stays disabled for the user.
        EXPECT_FALSE(m().rbConnector3.Enabled());
        EXPECT_TRUE(m().rbConnector2.Enabled());  // as DSK_Init left it for identity 5
        const auto boxes = shown(ui::DialogKind::Message);
        if (r.warned) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].request.text,
                      std::string("Defined connector indices are: 1, 2. The input \"") + r.warned +
                          "\" is undefined.");
            EXPECT_EQ(boxes[0].request.type, ui::mtWarning);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
    }
    // Unlike the boxes for an undefined layout or parameter index, this warning obeys the mute.
    DSK_Mute(1);
    ui::Responder::Reset();
    answerMessages();
    EXPECT_EQ(DSK_SelectConnector(7), 0);
    EXPECT_TRUE(ui::Responder::Shown().empty());
    DSK_Mute(0);

    // Connector 3 leaves no visible button checked: the probe read asks both connectors.
    DSK_SelectConnector(3);
    board(0)->clearReceived();
    float values[49] = {};
    int32_t count = 0;
    DSK_Mute(1);
    DSK_ReadProbe(handle(0), values, &count);
    DSK_Mute(0);
    // In a 64-byte request byte 3 is the code and byte 10 here names the connector, so the list
    // shows which connectors were asked and in what order.
    std::vector<int> connectors;
    for (const auto& p : board(0)->received())
        if (p.size() == 64 && p[0] == 0xFC && p[3] == 0x39) connectors.push_back(p[10]);
    EXPECT_EQ(connectors, (std::vector<int>{1, 2}));
}

TEST_F(UiExports, SetWorkingBoardStoresTheIndexFirstAndKeepsTheLastResult) {
    // Starts at 0 so that the 2 read back proves the index was stored, even though the call failed
    // for lack of a form.
    gv::CurrentBoardIndex = 0;
    EXPECT_EQ(DSK_SetWorkingBoard(2), -2799);
    EXPECT_EQ(gv::CurrentBoardIndex.load(), 2);
    EXPECT_EQ(DSK_GetErrorCode(), -2799);

    init(5);
    attach(2);
    // The list entries are added by hand because attach() fills the device slots, and the test
    // needs two lines in the list for the selection to move to.
    m().AdvPanel_General_Device_ListBox.Items().Add("BoardA");
    m().AdvPanel_General_Device_ListBox.Items().Add("BoardB");
    // Identity 8 makes the connect fail with -2798. That error is left standing on purpose: the
    // next DSK_SetWorkingBoard does its work and still returns it, since it reports the last
    // result and not its own success.
    gv::FirmwareIdentity = 8;
    EXPECT_EQ(DSK_Connect(handle(1)), -2798);
    gv::FirmwareIdentity = 5;
    // Cleared after the failed connect, so that a purge line found below must stem from
    // DSK_SetWorkingBoard.
    clearTrace();
    board(1)->clearReceived();
    EXPECT_EQ(DSK_SetWorkingBoard(1), -2798);
    EXPECT_EQ(gv::CurrentBoardIndex.load(), 1);
    EXPECT_EQ(m().SelectedBoards, (std::vector<uint8_t>{1}));
    EXPECT_EQ(m().AdvPanel_General_Device_ListBox.ItemIndex(), 1);
    bool drained = false;
    for (const TraceLine& l : traceLines())
        drained = drained ||
                  l.message.find("Send STOP READ request and purge device") != std::string::npos;
    EXPECT_TRUE(drained);

    // Outside the connected boards: refused before anything is selected or purged.
    for (int32_t index : {2, 3, -1, 256}) {
        SCOPED_TRACE(index);
        clearTrace();
        EXPECT_EQ(DSK_SetWorkingBoard(index), -2796);
        EXPECT_EQ(DSK_GetErrorCode(), -2796);
        // The refused index is still stored as the current board, so afterwards it can disagree
        // with the selection in the window, which stays on board 1.
        EXPECT_EQ(gv::CurrentBoardIndex.load(), index);
        EXPECT_EQ(m().SelectedBoards, (std::vector<uint8_t>{1}));
        EXPECT_EQ(m().AdvPanel_General_Device_ListBox.ItemIndex(), 1);
        for (const TraceLine& l : traceLines())
            EXPECT_EQ(l.message.find("purge device"), std::string::npos) << l.message;
    }
    // The selection succeeds here, but the -2796 of the refused call before it is still returned.
    // A caller can't take this value as the outcome of its own call.
    EXPECT_EQ(DSK_SetWorkingBoard(0), -2796);  // not cleared
    EXPECT_EQ(m().SelectedBoards, (std::vector<uint8_t>{0}));
}

// ---- parameter values ----

TEST_F(UiExports, ParameterValuesWithoutTheFormOrWithoutAnArray) {
    float values[50];
    // The 9s are a marker: one still in place after the refused calls shows that the array was not
    // written.
    std::fill_n(values, 50, 9.0f);
    gv::LastResult = -11;
    EXPECT_EQ(DSK_GetParams(values), -2799);
    EXPECT_EQ(DSK_SetParams(values), -2799);
    // The single getter has no separate status, so the error code arrives as the float value
    // itself.
    EXPECT_EQ(DSK_GetParam(3), -2799.0f);
    EXPECT_EQ(DSK_SetParam(3, 1), -2799);
    EXPECT_EQ(DSK_RefreshParams(), -2799);
    EXPECT_EQ(values[0], 9.0f);
    // The parameter exports return their error without recording it. DSK_GetLastProbeStatus does
    // record it, which is why the code changes from -11 to -2799 just below.
    EXPECT_EQ(DSK_GetErrorCode(), -11);
    EXPECT_STREQ(DSK_GetLastProbeStatus(), "ADC_ERRC_MAIN_FORM_NOT_INITIALIZED");
    EXPECT_EQ(DSK_GetErrorCode(), -2799);

    init();
    const std::string sn = m().Board_Parameter_SN.Text();
    EXPECT_EQ(DSK_GetParams(nullptr), -2792);
    EXPECT_EQ(DSK_SetParams(nullptr), -2792);
    EXPECT_EQ(m().Board_Parameter_SN.Text(), sn);
    // Before any parameter read the probe and flow sensor values are 0.
    ASSERT_EQ(DSK_GetParams(values), 0);
    // Indices 39 to 49 are the read-only probe and flow sensor values; 0 to 38 are the writable
    // board fields, where the array must agree with the single getter.
    for (int i = 39; i < 50; ++i) EXPECT_EQ(values[i], 0.0f) << i;
    for (int i = 0; i < 39; ++i) EXPECT_EQ(values[i], DSK_GetParam(i)) << i;
}

TEST_F(UiExports, EachIndexWritesItsFieldAndReadsBack) {
    init();
    TMainForm& f = m();
    f.SetUpdateEnabled(false);  // the fields alone, without the conversion round trip
    struct Row {
        int32_t index;
        float value, readBack;
    };
    // Whole-number fields cut the fraction (2.7 to 2) and clamp to their range (300 to 255, 70000
    // to 65535, -40000 to -32767). Others round to one or two decimals or move to a possible
    // setting (7 to 7.5, 0.1 to 0.5). Switches differ: index 8 takes 0.5 as off, index 13 takes
    // -0.5 as on.
    const Row rows[] = {
        {0, 2.7f, 2},          {1, 1, 1},           {2, 1.9f, 1},
        {3, 12.9f, 12},        {4, 300, 255},       {5, -4, 0},
        {7, 123.46f, 123.5f},  {8, 0.5f, 0},        {8, 1, 1},
        {9, 3.7f, 3},          {10, 2, 1},          {11, 100.123f, 100.12f},
        {12, 70000, 65535},    {13, -0.5f, 1},      {14, 40, 40},
        {15, 70000, 65535},    {16, 7, 7.5f},       {17, 60, 55.5f},
        {18, 12.345f, 12.35f}, {19, 0.1f, 0.5f},    {20, 1, 1},
        {20, 3.9f, 3},         {21, 17, 17},        {22, 25, 25},
        {23, 1234, 1234},      {24, 1.234f, 1.23f}, {25, -40000, -32767},
        {35, 57, 57},          {36, 6, 5},          {37, -2.5f, -2.5f},
        {38, 1.111f, 1.11f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.index << " := " << r.value);
        EXPECT_EQ(DSK_SetParam(r.index, r.value), 0);
        EXPECT_FLOAT_EQ(DSK_GetParam(r.index), r.readBack);
    }
    EXPECT_EQ(f.Probe_Parameter_Probe_Type.Text(), "Z");
    // Index 35 is split into decimal digits over two fields: 57 becomes 5 and 7.
    EXPECT_EQ(f.Board_Parameter_Panel_HW_Rev_Byte0.FloatValue(), 5);
    EXPECT_EQ(f.Board_Parameter_Panel_HW_Rev_Byte1.FloatValue(), 7);
    // The field keeps the exact gain, while reading index 16 returned it rounded to 7.5.
    EXPECT_DOUBLE_EQ(f.Gain_Filter_Bubble_HF_Gain.FloatValue(), 7.502442002);
    EXPECT_EQ(f.General_Filenumber_Byte0.Text(), "12");  // text and value together
    EXPECT_TRUE(ui::Responder::Shown().empty());

    // The serial number: 26 starts it, 27 to 34 append, a whole array stops at a zero.
    DSK_SetParam(26, 88.9f);
    // 88.9 is cut to 88, 'X'. Index 30 appends 'Y' right behind it and not at the fifth place, so
    // single writes depend on the order of calls and not on the index.
    DSK_SetParam(30, 89);
    EXPECT_EQ(f.Board_Parameter_SN.Text(), "XY");
    float values[50] = {};
    ASSERT_EQ(DSK_GetParams(values), 0);
    for (int i = 0; i < 39; ++i) values[i] = DSK_GetParam(i);
    // The zero at 29 ends the text, so the 68 ('D') behind it is dropped and the result is "ABC".
    // When read back, places beyond the end of the text are 0.
    values[26] = 65, values[27] = 66, values[28] = 67, values[29] = 0, values[30] = 68;
    ASSERT_EQ(DSK_SetParams(values), 0);
    EXPECT_EQ(f.Board_Parameter_SN.Text(), "ABC");
    ASSERT_EQ(DSK_GetParams(values), 0);
    EXPECT_EQ(std::vector<float>(values + 26, values + 35),
              (std::vector<float>{65, 66, 67, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(values[35], 57);
    // 0xE4 is 228, which as a signed char is 228 - 256 = -28.
    f.Board_Parameter_SN.SetText("\xE4");
    EXPECT_EQ(DSK_GetParam(26), -28);  // codes above 127 read signed
}

TEST_F(UiExports, FrequencyByTheSelectedHardwareAndTheUpdateAfterEveryWrite) {
    init();
    TMainForm& f = m();
    // Selecting the item alone does not rebuild the frequency list; ConfigHwSelection does that,
    // giving the eight entries the test relies on.
    f.AdvPanel_General_HardwareSelection.SetItemIndex(2);
    f.ConfigHwSelection();
    ASSERT_EQ(f.Timing_Freq_MHz.Items().Count(), 8);
    f.SetUpdateEnabled(false);
    EXPECT_EQ(DSK_SetParam(6, 5), 0);
    EXPECT_EQ(DSK_GetParam(6), 5);
    // Index 0 changes only the selection: the list stays, the next code maps by the new item.
    EXPECT_EQ(DSK_SetParam(0, 1), 0);
    EXPECT_EQ(f.Timing_Freq_MHz.Items().Count(), 8);
    const int before = f.Timing_Freq_MHz.ItemIndex();
    // The code has no match under the new hardware item, so the selection stays and an error box
    // appears, yet the call returns 0. When muted, nothing tells the caller that the write had no
    // effect.
    EXPECT_EQ(DSK_SetParam(6, 5), 0);
    EXPECT_EQ(f.Timing_Freq_MHz.ItemIndex(), before);
    ASSERT_EQ(shown(ui::DialogKind::Message).size(), 1u);
    EXPECT_EQ(shown(ui::DialogKind::Message)[0].request.type, ui::mtError);
    DSK_Mute(1);
    EXPECT_EQ(DSK_SetParam(6, 5), 0);
    DSK_Mute(0);
    EXPECT_EQ(shown(ui::DialogKind::Message).size(), 1u);

    // With updates on, every write and the refresh run the full update.
    f.SetUpdateEnabled(true);
    // SetParamState serves as the witness of an update: it is set to 0 before each call and must
    // be nonzero afterwards. The last result is not touched by any of the three calls.
    for (const auto& call : std::initializer_list<std::function<int32_t()>>{
             [] { return DSK_SetParam(4, 3); }, [] { return DSK_RefreshParams(); },
             [] {
                 float v[50] = {};
                 DSK_GetParams(v);
                 return DSK_SetParams(v);
             }}) {
        f.SetParamState = 0;
        gv::LastResult = -13;
        EXPECT_EQ(call(), 0);
        EXPECT_NE(f.SetParamState, 0);
        EXPECT_EQ(DSK_GetErrorCode(), -13);
    }
    // A refused index runs the update too, and is reported as refused.
    for (int32_t i : {45, -1}) {
        f.SetParamState = 0;
        EXPECT_EQ(DSK_SetParam(i, 3), -2792);
        EXPECT_NE(f.SetParamState, 0);
    }
}

TEST_F(UiExports, RefusedAndUndefinedIndicesShowTheirBoxEvenWhenQuiet) {
    init();
    // Updates are off because a refused index runs them too, and recalculated fields could blur
    // the comparison of before and after.
    m().SetUpdateEnabled(false);
    float before[50] = {};
    ASSERT_EQ(DSK_GetParams(before), 0);
    DSK_Mute(1);
    // 39, 44 and 48 are refused as read-only. 49 can be read but counts as undefined when written,
    // like 50 and -1. With the three getter calls below that makes three boxes of the first text
    // and six of the second.
    for (int32_t i : {39, 44, 48, 49, 50, -1}) {
        gv::LastResult = -13;
        EXPECT_EQ(DSK_SetParam(i, 7), -2792) << i;
        EXPECT_EQ(DSK_GetErrorCode(), -2792) << i;
    }
    for (int32_t i : {50, -1, 1000}) EXPECT_EQ(DSK_GetParam(i), 0.0f);
    DSK_Mute(0);
    std::vector<std::string> texts;
    for (const auto& r : shown(ui::DialogKind::Message)) texts.push_back(r.request.text);
    const std::string refused = "Flow probe parameter can not be changed!";
    const std::string undefined = "Attemt to set parameter with undefined index failed";
    EXPECT_EQ(texts, (std::vector<std::string>{refused, refused, refused, undefined, undefined,
                                               undefined, undefined, undefined, undefined}));
    float after[50] = {};
    ASSERT_EQ(DSK_GetParams(after), 0);
    EXPECT_EQ(std::vector<float>(before, before + 50), std::vector<float>(after, after + 50));
}

TEST_F(UiExports, FlowSensorTextsAndTheProbeStatusOfTheLastRead) {
    init(5);
    TMainForm& f = m();
    struct Row {
        const char* text;
        float value;
    };
    // A version needs exactly three parts and becomes a * 1000000 + b * 1000 + c. Each part is
    // reduced to a byte, so 300 turns into 44 and gives 1002044; blanks before a number are
    // accepted.
    for (const Row& r : {Row{"1.2.3", 1002003}, Row{"1.2", 0}, Row{"1.2.3.4", 0}, Row{"0", 0},
                         Row{"1.2.300", 1002044}, Row{" 4. 5.6", 4005006}, Row{"", 0}}) {
        f.Flow_Parameter_ATTVer.SetText(r.text);
        EXPECT_EQ(DSK_GetParam(49), r.value) << r.text;
    }
    // The version fields take hexadecimal with a 0x prefix as well as plain decimal text.
    f.Flow_Parameter_HWVer.SetText("0x1A2B");
    f.Flow_Parameter_SWVer.SetText("4104");
    f.Flow_Parameter_Size.SetText("2.5");
    f.Flow_Parameter_SerialNumber.SetText("00000");
    EXPECT_EQ(DSK_GetParam(47), 0x1A2B);
    EXPECT_EQ(DSK_GetParam(48), 4104);
    EXPECT_EQ(DSK_GetParam(46), 2.5f);
    EXPECT_EQ(DSK_GetParam(45), 0);

    gv::LastResult = -4;
    // Before a probe read the status byte is 0, which has no text of its own. With a form present
    // the call also clears the last result, here from -4 to 0.
    EXPECT_STREQ(DSK_GetLastProbeStatus(), "Undefined probe status byte: 0");
    EXPECT_EQ(DSK_GetErrorCode(), 0);
    attach(1);
    float values[49] = {};
    int32_t count = 0;
    DSK_Mute(1);
    DSK_SelectConnector(1);
    ASSERT_EQ(DSK_ReadProbe(handle(0), values, &count), 0);
    DSK_Mute(0);
    EXPECT_STREQ(DSK_GetLastProbeStatus(), "Probe OK (ec=0x36)");
    // Index 40 holds the raw status byte behind the text, the same 0x36 that the text shows as ec.
    EXPECT_EQ(DSK_GetParam(40), 0x36);
    EXPECT_EQ(DSK_GetParam(39), 1);
    EXPECT_EQ(f.StatusBar.Panels(1).Text(), "Probe OK (ec=0x36)");
}

// ---- wait bar and grid window ----

TEST_F(UiExports, WaitAndGridOnlyWhileTheWindowsExist) {
    Wait(1, "top", "bottom", 5);  // no windows: nothing
    EXPECT_EQ(XGRID_Init("Grid", 3, 2, nullptr), -1);
    EXPECT_EQ(XGRID_Set(1, 1, "x"), -1);
    init();
    ASSERT_NE(RvWaitbar, nullptr);
    // This string has 44 characters despite its name; the "#" added below makes it 45.
    const std::string long45 = "0123456789abcdefghijKLMNOPQRSTUVWXYZ+-*/=!?&";
    ASSERT_EQ(long45.size(), 44u);
    const std::string t45 = long45 + "#";
    const std::string t39 = t45.substr(0, 39);
    Wait(1, t45.c_str(), "", -1);
    EXPECT_TRUE(RvWaitbar->Visible());
    EXPECT_EQ(RvWaitbar->FormStyle(), ui::fsStayOnTop);
    // A long text keeps its first 19 and last 21 characters around the dots, 43 in all, so the
    // middle is lost. The 39 characters tried next fit unshortened.
    EXPECT_EQ(RvWaitbar->StatusTop.Caption(), t45.substr(0, 19) + "..." + t45.substr(45 - 21));
    // An empty lower text hides its label and a negative position hides the bar; the next call
    // brings both back.
    EXPECT_FALSE(RvWaitbar->StatusBottom.Visible());
    EXPECT_FALSE(RvWaitbar->Progressbar.Visible());
    Wait(1, t39.c_str(), "below", 40);
    EXPECT_EQ(RvWaitbar->StatusTop.Caption(), t39);
    EXPECT_EQ(RvWaitbar->StatusBottom.Caption(), "below");
    EXPECT_TRUE(RvWaitbar->Progressbar.Visible());
    EXPECT_EQ(RvWaitbar->Progressbar.Position(), 40);
    // Null texts are allowed when hiding, and the position goes back to 0 so that the next show
    // does not start with an old value.
    Wait(0, nullptr, nullptr, 0);
    EXPECT_FALSE(RvWaitbar->Visible());
    EXPECT_EQ(RvWaitbar->Progressbar.Position(), 0);

    TRvGridForm& g = *RvGridForm;
    // Remembered before the first XGRID_Init, to show that neither a null width array nor a width
    // of 0 changes a column.
    const int width1 = g.Grid.ColWidths(1), width2 = g.Grid.ColWidths(2);
    EXPECT_EQ(XGRID_Init("Values", 3, 2, nullptr), 0);
    EXPECT_EQ(g.Caption(), "Values");
    // The sizes passed count data cells, and one heading row and one heading column are added: 3
    // by 2 becomes 4 by 3. Column 0 numbers the data rows from 0.
    EXPECT_EQ(g.Grid.RowCount(), 4);
    EXPECT_EQ(g.Grid.ColCount(), 3);
    EXPECT_EQ(g.Grid.Cells(0, 1) + g.Grid.Cells(0, 2) + g.Grid.Cells(0, 3), "012");
    EXPECT_EQ(g.Grid.ColWidths(0), 40);
    EXPECT_EQ(g.Grid.ColWidths(1), width1);
    EXPECT_EQ(g.Grid.ColWidths(2), width2);
    EXPECT_FALSE(g.Visible());
    EXPECT_EQ(XGRID_Set(1, 1, "first"), 0);
    EXPECT_EQ(g.Grid.Cells(1, 1), "first");
    // Outside the grid nothing is written.
    for (auto [row, column] :
         {std::pair{4, 1}, std::pair{1, 3}, std::pair{-1, 1}, std::pair{1, -1}})
        EXPECT_EQ(XGRID_Set(row, column, "no"), -1);
    // The first entry belongs to grid column 1, since the heading column keeps its own fixed
    // width. The array needs one entry per data column.
    const int32_t widths[] = {0, 77};
    EXPECT_EQ(XGRID_Init("Values", 3, 2, widths), 0);
    EXPECT_EQ(g.Grid.ColWidths(1), width1);
    EXPECT_EQ(g.Grid.ColWidths(2), 77);
    EXPECT_EQ(g.Grid.Cells(1, 1), "");  // emptied
    // A negative size is refused before the grid is touched, so the four rows of the last valid
    // call remain.
    EXPECT_EQ(XGRID_Init("Values", -1, 2, nullptr), -1);
    EXPECT_EQ(g.Grid.RowCount(), 4);
    // After this the reference g must not be used any more; the exports find no windows and answer
    // as they did before init().
    DSK_Deinit();
    EXPECT_EQ(XGRID_Init("Grid", 1, 1, nullptr), -1);
    EXPECT_EQ(XGRID_Set(1, 1, "x"), -1);
    Wait(1, "top", "", 0);
}
