// The older build's service main form in the Qt view, offscreen, written as PNG.
#include <cstdlib>

#include "form_fixture.h"
#include "ui_qt.h"

namespace {

class OlderFormView : public FormTest {
protected:
    static void SetUpTestSuite() {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ui_qt::install();
    }
};

TEST_F(OlderFormView, TheShownFormIsWrittenAsPngWithEveryCaptionFitting) {
    TMainForm& m = form();
    m.AdvPanel_General_HardwareSelection.SetItemIndex(2);
    m.ConfigHwSelection();
    m.Timing_Freq_MHz.SetItemIndex(5);
    m.UpdateAll();
    m.DispProbeStatus(0x36, false);
    m.Show();
    ui::Application::ProcessMessages();
    ASSERT_NE(ui_qt::widgetOf(&m), nullptr);
    EXPECT_EQ(ui_qt::widgetOf(&m.tbtnReadBoardCalib), nullptr);  // not part of the older form
    for (const std::string& c : ui_qt::clippedCaptions(&m)) ADD_FAILURE() << c;
    const std::string file = dir_ + "/MainForm.png";
    ASSERT_TRUE(m.SaveToPng(file));
    EXPECT_GT(std::filesystem::file_size(file), 10000u);
    // A copy for the reader of the build.
    std::filesystem::copy_file(file, std::string(MV_DIST_DIR) + "/../tests/plovset_MainForm.png",
                               std::filesystem::copy_options::overwrite_existing);
    m.Hide();
    ui::Application::ProcessMessages();
}

}  // namespace
