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
#include "SdkWindows.h"
#include "plovkit.h"
#include "sdk_fixture.h"

namespace gv = Globalvariables;

namespace {

class UiExports : public SdkWindowsBoards {
  protected:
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
        ui::Responder::SetHandler([this](const ui::DialogRequest& r) -> std::optional<ui::DialogAnswer> {
            if (r.kind == ui::DialogKind::Form) {
                modalShown.push_back(r.form);
                return ui::DialogAnswer::Result(ui::mrOk);
            }
            if (r.kind == ui::DialogKind::SaveFile) return ui::DialogAnswer::Result(ui::mrCancel);
            return ui::DialogAnswer::Result(ui::mrOk);
        });
    }
    TMainForm& m() { return *MainForm; }
    std::vector<ui::DialogRecord> shown(ui::DialogKind kind) const {
        std::vector<ui::DialogRecord> out;
        for (const auto& r : ui::Responder::Shown())
            if (r.request.kind == kind) out.push_back(r);
        return out;
    }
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
    EXPECT_EQ(DSK_ShowUi(1, 0), 0);
    ASSERT_EQ(modalShown.size(), 1u);
    EXPECT_EQ(modalShown[0], MainForm);
    EXPECT_FALSE(m().Visible());
    EXPECT_EQ(DSK_ShowUi(1, 1), 0);
    EXPECT_EQ(modalShown.size(), 2u);
    EXPECT_FALSE(commandsVisible());
}

TEST_F(UiExports, GetUiLaysOutTheBareParameterBlocks) {
    EXPECT_EQ(DSK_GetUi(1), nullptr);  // no form: no box either
    EXPECT_TRUE(ui::Responder::Shown().empty());
    init();
    // The full window holds the four blocks side by side with the margins the layouts keep.
    EXPECT_EQ(m().AdvPanel_Timing.Width(), 239);
    EXPECT_EQ(m().Panel_Gain_Gilter_Board_Param.Width(), 262);
    EXPECT_EQ(m().PanelDeviceList.Width(), 230);
    EXPECT_EQ(m().AdvPanel_Timing.Left(), 4);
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
    EXPECT_EQ(m().MainPanel_StandardMode.Width(), 239 + 6 + 262 + 6);
    EXPECT_FALSE(m().AdvToolBar.Visible());
    EXPECT_FALSE(m().StatusBar.Visible());
    EXPECT_EQ(m().Menu(), nullptr);
    EXPECT_EQ(m().BorderStyle(), ui::bsNone);
    m().SetWidth(979);  // the width limits hold
    EXPECT_EQ(m().Width(), 600);

    EXPECT_EQ(DSK_GetUi(2), static_cast<void*>(MainForm));
    EXPECT_EQ(m().Width(), 800);
    EXPECT_TRUE(m().Panel_Probe_Info.Visible());
    EXPECT_TRUE(m().AdvPanel_Board_Parameter.Visible());
    EXPECT_EQ(m().Panel_Probe_Info.Align(), ui::alRight);
    EXPECT_EQ(m().Panel_Probe_Info.Width(), 270);
    const int mainWidth = m().MainPanel_StandardMode.Width();
    EXPECT_EQ(mainWidth, 239 + 6 + 262 + 6 + 270 + 6);
    EXPECT_EQ(m().Panel_Probe_Info.Left() + 270, mainWidth);
    // A later full show brings the commands back but not the chrome.
    DSK_ShowUi(0, 0);
    EXPECT_FALSE(m().StatusBar.Visible());
    EXPECT_EQ(m().Width(), 800);
}

TEST_F(UiExports, PerformUiFunctionNeedsTheConfiguredAccessCode) {
    init();
    const auto saveDialogs = [&] { return shown(ui::DialogKind::SaveFile).size(); };
    // No code set: nothing, whatever the text.
    DSK_PerformUiFunction(1, "");
    DSK_PerformUiFunction(1, nullptr);
    DSK_PerformUiFunction(1, "0000");
    EXPECT_EQ(saveDialogs(), 0u);
    // A setting that is not four digits counts as none.
    writeAccessCode("AccessCode=12a4");
    DSK_PerformUiFunction(1, "12a4");
    EXPECT_EQ(saveDialogs(), 0u);

    writeAccessCode("AccessCode=4711");
    gv::LastResult = -3;
    for (const char* wrong : {"4711 ", "471", "", " 4711", "4712"}) DSK_PerformUiFunction(1, wrong);
    DSK_PerformUiFunction(1, nullptr);
    EXPECT_EQ(saveDialogs(), 0u);
    DSK_PerformUiFunction(1, "4711");
    EXPECT_EQ(saveDialogs(), 1u);  // cancelled: no file written
    const std::string before = m().PRF_Time.Text();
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
    const Row rows[] = {
        {2, false, true, false, nullptr}, {1, true, false, false, nullptr}, {3, false, false, true, nullptr},
        {0, true, false, false, "0"},     {-1, true, false, false, "4294967295"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.connector);
        ui::Responder::Reset();
        answerMessages();
        gv::LastResult = -9;
        EXPECT_EQ(DSK_SelectConnector(r.connector), 0);
        EXPECT_EQ(DSK_GetErrorCode(), 0);
        EXPECT_EQ(m().rbConnector1.Checked(), r.c1);
        EXPECT_EQ(m().rbConnector2.Checked(), r.c2);
        EXPECT_EQ(m().rbConnector3.Checked(), r.c3);
        EXPECT_FALSE(m().rbConnector3.Enabled());
        EXPECT_TRUE(m().rbConnector2.Enabled());  // as DSK_Init left it for identity 5
        const auto boxes = shown(ui::DialogKind::Message);
        if (r.warned) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].request.text, std::string("Defined connector indices are: 1, 2. The input \"") +
                                                  r.warned + "\" is undefined.");
            EXPECT_EQ(boxes[0].request.type, ui::mtWarning);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
    }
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
    std::vector<int> connectors;
    for (const auto& p : board(0)->received())
        if (p.size() == 64 && p[0] == 0xFC && p[3] == 0x39) connectors.push_back(p[10]);
    EXPECT_EQ(connectors, (std::vector<int>{1, 2}));
}

TEST_F(UiExports, SetWorkingBoardStoresTheIndexFirstAndKeepsTheLastResult) {
    gv::CurrentBoardIndex = 0;
    EXPECT_EQ(DSK_SetWorkingBoard(2), -2799);
    EXPECT_EQ(gv::CurrentBoardIndex.load(), 2);
    EXPECT_EQ(DSK_GetErrorCode(), -2799);

    init(5);
    attach(2);
    m().AdvPanel_General_Device_ListBox.Items().Add("BoardA");
    m().AdvPanel_General_Device_ListBox.Items().Add("BoardB");
    gv::FirmwareIdentity = 8;
    EXPECT_EQ(DSK_Connect(handle(1)), -2798);
    gv::FirmwareIdentity = 5;
    clearTrace();
    board(1)->clearReceived();
    EXPECT_EQ(DSK_SetWorkingBoard(1), -2798);
    EXPECT_EQ(gv::CurrentBoardIndex.load(), 1);
    EXPECT_EQ(m().SelectedBoards, (std::vector<uint8_t>{1}));
    EXPECT_EQ(m().AdvPanel_General_Device_ListBox.ItemIndex(), 1);
    bool drained = false;
    for (const TraceLine& l : traceLines())
        drained = drained || l.message.find("Send STOP READ request and purge device") != std::string::npos;
    EXPECT_TRUE(drained);

    // Outside the connected boards: refused before anything is selected or purged.
    for (int32_t index : {2, 3, -1, 256}) {
        SCOPED_TRACE(index);
        clearTrace();
        EXPECT_EQ(DSK_SetWorkingBoard(index), -2796);
        EXPECT_EQ(DSK_GetErrorCode(), -2796);
        EXPECT_EQ(gv::CurrentBoardIndex.load(), index);
        EXPECT_EQ(m().SelectedBoards, (std::vector<uint8_t>{1}));
        EXPECT_EQ(m().AdvPanel_General_Device_ListBox.ItemIndex(), 1);
        for (const TraceLine& l : traceLines())
            EXPECT_EQ(l.message.find("purge device"), std::string::npos) << l.message;
    }
    EXPECT_EQ(DSK_SetWorkingBoard(0), -2796);  // not cleared
    EXPECT_EQ(m().SelectedBoards, (std::vector<uint8_t>{0}));
}
