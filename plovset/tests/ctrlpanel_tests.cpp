// The older build's control panel: no display refresh rate and no separator choice, in its
// controls, its settings file and its OK.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "sdk_fixture.h"

using namespace Globalvariables;

namespace {

class OlderPanel : public SdkBoards {
  protected:
    std::string ini() { return dir_ + "/Plovkit.ini"; }
    void writeIni(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
    std::string read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> keys(const std::string& path) {
        ui::TIniFile f(path);
        ui::TStringList k;
        f.ReadSection("ControlPanel", k);
        std::vector<std::string> out;
        for (int i = 0; i < k.Count(); ++i) out.push_back(k[i]);
        return out;
    }
    // The panel read from `text`, then saved into a fresh file; that file's content.
    std::string readThenSaved(const std::string& text) {
        delete CtrlPanelDlg;
        CtrlPanelDlg = nullptr;
        writeIni(ini(), text);
        TCtrlPanelDlg& p = panel();
        const std::string saved = dir_ + "/saved.ini";
        std::filesystem::remove(saved);
        p.IniFile->UpdateIniFile(saved);
        p.WriteSettings();
        return read(saved);
    }
};

TEST_F(OlderPanel, TheRefreshRateAndSeparatorAreNeitherControlsNorSettings) {
    TCtrlPanelDlg& p = panel();
    for (const char* name : {"PanelRefreshTimesPerSec", "LabelRefresh",
                             "edt_refresh_nframe_per_sec", "use_comma_as_decimal_separator"})
        EXPECT_EQ(p.FindComponent(name), nullptr) << name;

    // A section copied from the current build's file reads as if the two keys were not there.
    const std::string common = "[ControlPanel]\nShowVss=1\nUsbTimeoutMilisec=750\n";
    const std::string withKeys =
        readThenSaved(common + "RefreshTimesperSecond=7\nCommaAsDecimalSeparator=1\n");
    EXPECT_TRUE(CtrlPanelDlg->ShowVss.Checked());
    EXPECT_EQ(CtrlPanelDlg->edit_usb_time_out.Text(), "750");
    EXPECT_EQ(withKeys, readThenSaved(common));

    // Saving writes every key of the current build's panel but those two.
    const auto saved = keys(dir_ + "/saved.ini");
    EXPECT_EQ(saved.size(), 27u);
    for (const char* key : {"RefreshTimesperSecond", "CommaAsDecimalSeparator"})
        EXPECT_THAT(saved, ::testing::Not(::testing::Contains(key)));
    EXPECT_THAT(saved, ::testing::Contains("showFlowErrCodes"));
    EXPECT_EQ(saved.back(), "SimulatedMeasuringParameterCheckbox");
}

TEST_F(OlderPanel, OkChecksOnlyTheSimulationValuesAndKeepsTheSeparator) {
    TCtrlPanelDlg& p = panel();
    ui::Responder::SetHandler([](const ui::DialogRequest&) -> std::optional<ui::DialogAnswer> {
        return ui::DialogAnswer::Result(ui::mrOk);
    });
    for (char separator : {',', '.'}) {
        SCOPED_TRACE(separator);
        DecimalSeparator.store(separator);
        std::filesystem::remove(ini());
        p.EditSimParamBubFreq.SetText("500");
        p.Show();
        p.btnCtrlPanelOK.Click();
        EXPECT_FALSE(p.Visible());
        EXPECT_TRUE(std::filesystem::exists(ini()));  // the close saved the settings
        EXPECT_EQ(DecimalSeparator.load(), separator);
        EXPECT_TRUE(dialogTexts().empty());
    }
    // A simulated value out of its range keeps the panel open with the check's message.
    std::filesystem::remove(ini());
    p.EditSimParamBubFreq.SetText("24");
    p.Show();
    p.btnCtrlPanelOK.Click();
    EXPECT_TRUE(p.Visible());
    EXPECT_FALSE(std::filesystem::exists(ini()));
    const auto shown = dialogTexts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_THAT(shown[0], ::testing::HasSubstr("BubFreq: 24"));
}

}  // namespace
