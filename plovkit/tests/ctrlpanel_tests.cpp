// The control panel: settings file, OK with its checks, board boxes, identities, raw saving.
#include <filesystem>
#include <fstream>

#include "sdk_fixture.h"

using namespace Globalvariables;

namespace {

class CtrlPanel : public SdkBoards {
  protected:
    std::string ini() { return dir_ + "/Plovkit.ini"; }
    std::vector<std::string> keys() {
        ui::TIniFile f(ini());
        ui::TStringList k;
        f.ReadSection("ControlPanel", k);
        std::vector<std::string> out;
        for (int i = 0; i < k.Count(); ++i) out.push_back(k[i]);
        return out;
    }
};

TEST_F(CtrlPanel, EmptySettingsFileGivesTheDefaults) {
    TCtrlPanelDlg& p = panel();
    for (ui::TCheckBox* c :
         {&p.ShowVok1, &p.ShowVok2, &p.ShowVok3, &p.CalculateAndShowRawDataStatistics})
        EXPECT_TRUE(c->Checked()) << c->Name();
    for (ui::TCheckBox* c :
         {&p.ShowVss, &p.ShowProbeStatus, &p.cbHwSimulation, &p.ShowHexHeaderWhileReading,
          &p.use_comma_as_decimal_separator, &p.SimulatedMeasuringParameterCheckBox})
        EXPECT_FALSE(c->Checked()) << c->Name();
    EXPECT_EQ(p.edt_refresh_nframe_per_sec.Text(), "25");
    EXPECT_EQ(p.edit_usb_time_out.Text(), "2000");
    EXPECT_EQ(p.edit_waittime_write_read.Text(), "2000");
    EXPECT_EQ(p.EditSimParamAmpl.Text(), "1000");
    EXPECT_EQ(p.EditSimParamSlope.Text(), "500");
    EXPECT_EQ(p.EditSimParamBubFreq.Text(), "500");
    EXPECT_EQ(p.EditSimParamDoppFreq.Text(), "2000");
    EXPECT_EQ(p.EditHwSim.Text(), "0");
    EXPECT_FALSE(p.EditSimParamAmpl.Enabled());  // the group is unchecked
    EXPECT_EQ(p.GetRefreshFramesPerSec(), 25);
}

TEST_F(CtrlPanel, SettingsAreWrittenAsNumbersAndReadBack) {
    TCtrlPanelDlg& p = panel();
    p.ShowVok2.SetChecked(false);
    p.ShowHexHeaderWhileReading.SetChecked(true);
    p.edit_usb_time_out.SetText("750");
    p.SimulatedMeasuringParameterCheckBox.SetChecked(true);
    p.WriteSettings();
    const auto k = keys();
    EXPECT_EQ(k.size(), 29u);
    EXPECT_EQ(std::find(k.begin(), k.end(), "ShowHexHeaderWhileReading"), k.end());
    ui::TIniFile f(ini());
    EXPECT_EQ(f.ReadString("ControlPanel", "ShowVok2", "?"), "0");
    EXPECT_EQ(f.ReadString("ControlPanel", "UsbTimeoutMilisec", "?"), "750");

    delete CtrlPanelDlg;
    CtrlPanelDlg = nullptr;
    TCtrlPanelDlg& q = panel();
    EXPECT_FALSE(q.ShowVok2.Checked());
    EXPECT_FALSE(q.ShowHexHeaderWhileReading.Checked());  // never written
    EXPECT_EQ(q.edit_usb_time_out.Text(), "750");
    EXPECT_TRUE(q.EditSimParamAmpl.Enabled());
    // An edit without a whole number stops the write there.
    q.EditHwSim.SetText("x");
    EXPECT_THROW(q.WriteSettings(), std::invalid_argument);
}

TEST_F(CtrlPanel, OkChecksTheRefreshValueAndTheSimulationRanges) {
    TCtrlPanelDlg& p = panel();
    struct Case {
        const char* refresh;
        const char* ampl;
        const char* bubble;
        bool closes;
        const char* message;
    };
    const Case cases[] = {
        {"0", "1000", "500", false, "The refresh intervall must be between 1 and 25!"},
        {"26", "1000", "500", false, "The refresh intervall must be between 1 and 25!"},
        {"1", "2000", "25", true, nullptr},
        {"25", "1000", "1000", true, nullptr},
        {"25", "1000", "24", false,
         "The inputs for the simulated measurement are:\r\nAmplitude: 1000\r\nSlope: 500\r\n"
         "BubFreq: 24\r\nDoppFreq: 2000\r\nOne of these parameters exceeded the parameter ranges. "
         "Please check the input!"},
        {"25", "abc", "500", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.refresh) + "/" + c.ampl + "/" + c.bubble);
        std::filesystem::remove(ini());
        ui::Responder::Reset();
        ui::Responder::SetHandler([](const ui::DialogRequest&) -> std::optional<ui::DialogAnswer> {
            return ui::DialogAnswer::Result(ui::mrOk);
        });
        p.Show();
        p.edt_refresh_nframe_per_sec.SetText(c.refresh);
        p.EditSimParamAmpl.SetText(c.ampl);
        p.EditSimParamBubFreq.SetText(c.bubble);
        p.btnCtrlPanelOK.Click();
        EXPECT_EQ(!p.Visible(), c.closes);
        EXPECT_EQ(std::filesystem::exists(ini()), c.closes);  // a close writes the settings
        const auto shown = dialogTexts();
        if (c.message)
            EXPECT_EQ(shown, std::vector<std::string>{c.message});
        else
            EXPECT_TRUE(shown.empty());
    }
    p.EditSimParamAmpl.SetText("1000");
    p.use_comma_as_decimal_separator.SetChecked(true);
    p.Show();
    p.btnCtrlPanelOK.Click();
    EXPECT_EQ(DecimalSeparator.load(), ',');
    p.use_comma_as_decimal_separator.SetChecked(false);
    p.Show();
    p.btnCtrlPanelOK.Click();
    EXPECT_EQ(DecimalSeparator.load(), '.');
}

TEST_F(CtrlPanel, BoardBoxesFollowTheNumberOfBoards) {
    TCtrlPanelDlg& p = panel();
    struct Case {
        int32_t count;
        bool enabled[3];
        bool checked[3];
    };
    const Case cases[] = {
        {0, {false, false, false}, {true, false, false}},
        {1, {true, false, false}, {true, false, false}},
        {2, {true, true, false}, {true, true, false}},
        {3, {true, true, true}, {true, true, true}},
        {5, {true, true, true}, {true, true, true}},
        {-1, {true, true, true}, {true, true, true}},
    };
    for (const Case& c : cases) {
        TCtrlPanelDlg::SetBoardPanelChecks(c.count);
        ui::TCheckBox* boxes[3] = {&p.ShowVok1, &p.ShowVok2, &p.ShowVok3};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(boxes[i]->Enabled(), c.enabled[i]) << c.count << " " << i;
            EXPECT_EQ(boxes[i]->Checked(), c.checked[i]) << c.count << " " << i;
        }
    }
}

TEST_F(CtrlPanel, IdentityAdaptsTheSwitchesOrIsReported) {
    TCtrlPanelDlg& p = panel();
    for (int identity : {0, 2, 8}) {
        ui::Responder::Reset();
        ui::Responder::PushResult(ui::mrOk);
        FirmwareIdentity = identity;
        p.ShowVss.SetChecked(true);
        p.ConfigByIdentity();
        EXPECT_TRUE(p.ShowVss.Checked());
        const auto shown = ui::Responder::Shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].request.caption, "!!!Qurim Exception!!!");
        EXPECT_EQ(shown[0].request.text,
                  " Undefined STM version identity: " + std::to_string(identity));
    }
    ui::Responder::Reset();
    QuietFlag = true;
    p.ConfigByIdentity();
    EXPECT_TRUE(ui::Responder::Shown().empty());
    for (int identity : {3, 5, 7}) {
        FirmwareIdentity = identity;
        p.ShowVss.SetEnabled(true);
        p.ShowVss.SetChecked(true);
        p.ShowIQWithBaseline.SetChecked(true);
        p.ConfigByIdentity();
        EXPECT_FALSE(p.ShowVss.Checked() || p.ShowVss.Enabled());
        EXPECT_FALSE(p.ShowIQWithBaseline.Checked() || p.ShowIQWithBaseline.Enabled());
        EXPECT_TRUE(p.ShowHexHeaderWhileReading.Enabled());
    }
    FirmwareIdentity = 6;
    p.ConfigByIdentity();
    EXPECT_FALSE(p.ShowHexHeaderWhileReading.Enabled());
    EXPECT_TRUE(p.ShowVss.Enabled());
}

TEST_F(CtrlPanel, RawSavingNamesThreeFilesFromTheChosenName) {
    TCtrlPanelDlg& p = panel();
    struct Case {
        std::string chosen;  // empty: cancelled
        std::string base;
    };
    const Case cases[] = {
        {dir_ + "/run.rawvo2", dir_ + "/run"}, {dir_ + "/run.bin", dir_ + "/run.bin"}, {"", ""}};
    for (const Case& c : cases) {
        ui::Responder::Reset();
        if (c.chosen.empty())
            ui::Responder::PushResult(ui::mrCancel);
        else
            ui::Responder::Push(ui::DialogAnswer::Value(c.chosen));
        ui::Responder::PushResult(ui::mrOk);
        RawHeaderWritten.fill(1);
        p.cbSaveRawData.SetChecked(false);
        p.cbSaveRawData.SetChecked(true);
        EXPECT_EQ(RawHeaderWritten, (std::array<uint8_t, 3>{0, 0, 0}));
        EXPECT_EQ(RawSaveFlag.load(), c.chosen.empty() ? 0 : 1);
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(RawFileName[static_cast<size_t>(b)],
                      c.chosen.empty() ? "" : c.base + "_DEV" + std::to_string(b) + ".rawvo2");
        if (!c.chosen.empty()) {
            EXPECT_EQ(dialogTexts(),
                      std::vector<std::string>{
                          "Raw data will be saved into " + c.base +
                          "_DEVx.rawvo2. The hardware parameter should be separately "
                          "read. Otherwise the header information in the rawvo2 file "
                          "will be empty."});
        }
    }
}

}  // namespace
