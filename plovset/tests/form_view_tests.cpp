// The older build's service main form in the Qt view, offscreen, written as PNG.
#include <QWidget>
#include <cstdlib>

#include "Adc_manualconfig.h"
#include "ControlPanelDlg.h"
#include "form_fixture.h"
#include "program_folder.h"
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
    // The expert tool bar shown beside the main tool bar.
    uint16_t key = 'T';
    m.DoKeyDown(key, ui::ssCtrl | ui::ssAlt);
    ui::Application::ProcessMessages();
    ASSERT_NE(ui_qt::widgetOf(&m), nullptr);
    const QWidget* bar = ui_qt::widgetOf(&m.AdvToolBar);
    const QWidget* expert = ui_qt::widgetOf(&m.AdvToolBarExpert);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(expert, nullptr);
    EXPECT_TRUE(expert->isVisible());
    EXPECT_EQ(bar->width(), 649);
    EXPECT_EQ(expert->x(), 649);
    EXPECT_EQ(expert->y(), bar->y());
    EXPECT_EQ(ui_qt::widgetOf(&m.tbtnReadBoardCalib), nullptr);  // not part of the older form
    for (const std::string& c : ui_qt::clippedCaptions(&m)) ADD_FAILURE() << c;
    const std::string file = dir_ + "/MainForm.png";
    ASSERT_TRUE(m.SaveToPng(file));
    EXPECT_GT(std::filesystem::file_size(file), 10000u);
    // A copy for the reader of the build.
    mvtest::keepPicture(file, "plovset_MainForm.png");
    m.Hide();
    ui::Application::ProcessMessages();
}

TEST_F(OlderFormView, TheManualConfigurationWindowIsWrittenAsPng) {
    TManualConfigMainForm manual(nullptr);
    manual.Show();
    ui::Application::ProcessMessages();
    for (const std::string& c : ui_qt::clippedCaptions(&manual)) ADD_FAILURE() << c;
    const std::string file = dir_ + "/ManualConfigMainForm.png";
    ASSERT_TRUE(manual.SaveToPng(file));
    EXPECT_GT(std::filesystem::file_size(file), 3000u);
    mvtest::keepPicture(file, "plovset_ManualConfigMainForm.png");
    manual.Hide();
    ui::Application::ProcessMessages();
}

// The control panel without its refresh row and separator box.
TEST_F(OlderFormView, TheControlPanelIsWrittenAsPngWithEveryCaptionFitting) {
    ASSERT_NE(CtrlPanelDlg, nullptr);
    TCtrlPanelDlg& p = *CtrlPanelDlg;
    p.Show();
    ui::Application::ProcessMessages();
    for (const std::string& c : ui_qt::clippedCaptions(&p)) ADD_FAILURE() << c;
    const std::string file = dir_ + "/CtrlPanel.png";
    ASSERT_TRUE(p.SaveToPng(file));
    mvtest::keepPicture(file, "plovset_CtrlPanel.png");
    p.Hide();
    ui::Application::ProcessMessages();
}

}  // namespace
