// The service main form in the Qt view, offscreen: shown through the view and written as PNG.
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <cstdlib>

#include "Adc_autoconfig.h"
#include "Adc_manualconfig.h"
#include "ControlPanelDlg.h"
#include "DataExplorer.h"
#include "RvGrid.h"
#include "SdkWindows.h"
#include "form_fixture.h"
#include "plovkit.h"
#include "program_folder.h"
#include "ui_qt.h"

namespace {

class FormView : public FormTest {
  protected:
    static void SetUpTestSuite() {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ui_qt::install();
    }
};

}  // namespace

TEST_F(FormView, TheShownFormIsWrittenAsPng) {
    TMainForm& m = form();
    m.UpdateAll();
    m.DispProbeStatus(0x36, false);
    m.Show();
    ui::Application::ProcessMessages();
    ASSERT_NE(ui_qt::widgetOf(&m), nullptr);
    EXPECT_NE(ui_qt::widgetOf(&m.PRF_Time), nullptr);
    const std::string file = dir_ + "/MainForm.png";
    ASSERT_TRUE(m.SaveToPng(file));
    EXPECT_GT(std::filesystem::file_size(file), 10000u);
    // A copy for the reader of the build.
    mvtest::keepPicture(file, "plovkit_MainForm.png");
    m.Hide();
    ui::Application::ProcessMessages();
}

// Every label, check box and button caption of the SDK's windows fits its control at the
// fonts the windows name; the control panel's pages are checked whichever is on top.
TEST_F(FormView, EveryCaptionFitsItsControl) {
    form().UpdateAll();
    form().DispProbeStatus(0x36, false);
    for (ui::TForm* f : std::initializer_list<ui::TForm*>{&form(), CtrlPanelDlg, &explorer()}) {
        ASSERT_NE(f, nullptr);
        SCOPED_TRACE(f->Name());
        f->Show();
        ui::Application::ProcessMessages();
        for (const std::string& c : ui_qt::clippedCaptions(f)) ADD_FAILURE() << c;
        const std::string file = dir_ + "/" + f->Name() + ".png";
        ASSERT_TRUE(f->SaveToPng(file));
        mvtest::keepPicture(file, std::string("plovkit_") + f->Name() + ".png");
        f->Hide();
        ui::Application::ProcessMessages();
    }
}

// The control panel's list of display options scrolls up and down only: no horizontal bar takes
// its last rows, and scrolled to the end it shows the last row whole.
TEST_F(FormView, TheControlPanelListScrollsOnlyUpAndDown) {
    TCtrlPanelDlg& panel = *CtrlPanelDlg;
    panel.Show();
    ui::Application::ProcessMessages();
    auto* area = qobject_cast<QScrollArea*>(ui_qt::widgetOf(&panel.ScrollBoxVisualisation));
    ASSERT_NE(area, nullptr);
    ASSERT_NE(area->widget(), nullptr);
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_LE(area->widget()->width(), area->viewport()->width());
    const ui::TPanel& last = panel.PanelRefreshTimesPerSec;
    EXPECT_GE(area->widget()->height(), last.Top() + last.Height());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    const int shownTo = area->verticalScrollBar()->value() + area->viewport()->height();
    EXPECT_GE(shownTo, last.Top() + last.Height());
    panel.Hide();
    ui::Application::ProcessMessages();
}

// The data explorer in its log view and in its output array view; its screenshot command
// writes the shown window into the working folder.
TEST_F(FormView, TheExplorerInBothViews) {
    form().btnDebugDataExplorerClick(nullptr);
    TFormDebugDataExplorer& x = *FormDebugDataExplorer;
    form().UpdateAll();
    x.GuiLog.LineLimit = 0;
    for (int i = 0; i < 60; ++i) x.AppendLog(("log line " + std::to_string(i)).c_str());
    ui::Application::ProcessMessages();
    auto* memo = ui_qt::widgetOf(&x.GuiLog.AdvMemoLog);
    ASSERT_NE(memo, nullptr);
    for (const char* view : {"Log", "OutputArray"}) {
        SCOPED_TRACE(view);
        if (std::string(view) == "OutputArray") x.ShowOutputArrayClick(nullptr);
        ui::Application::ProcessMessages();
        for (const std::string& c : ui_qt::clippedCaptions(&x)) ADD_FAILURE() << c;
        const std::string file = dir_ + "/Explorer" + view + ".png";
        ASSERT_TRUE(x.SaveToPng(file));
        EXPECT_GT(std::filesystem::file_size(file), 10000u);
        mvtest::keepPicture(file, std::string("plovkit_Explorer") + view + ".png");
    }
    EXPECT_FALSE(x.GuiLog.Visible());
    EXPECT_NE(ui_qt::widgetOf(&x.SGUsbArray), nullptr);
    x.screenshotClick(nullptr);
    const std::string status = x.StatusBar.Panels(0).Text();
    ASSERT_EQ(status.rfind("Screenshot saved: " + dir_ + "/Qurim_DataExplorer_Screenshot_", 0), 0u)
        << status;
    const std::string shot = status.substr(std::string("Screenshot saved: ").size());
    EXPECT_TRUE(std::filesystem::exists(shot));
    // yyyy-mm-dd, then the time of day.
    const std::string stamp = shot.substr(shot.rfind("Screenshot_") + 11);
    EXPECT_EQ(stamp.size(), std::string("2026-01-02_03-04-05-006.png").size()) << stamp;
    EXPECT_EQ(stamp[4], '-');
    EXPECT_EQ(stamp[7], '-');
    EXPECT_EQ(stamp[10], '_');
    // The hex beautifier's table in the grid window.
    ui::Responder::Push(ui::DialogAnswer::Value("ff,1A,10,-1"));
    x.HexByteArrayBeautifierClick(nullptr);
    ASSERT_TRUE(RvGridForm->Visible());
    ui::Application::ProcessMessages();
    for (const std::string& c : ui_qt::clippedCaptions(RvGridForm)) ADD_FAILURE() << c;
    const std::string grid = dir_ + "/GridWindow.png";
    ASSERT_TRUE(RvGridForm->SaveToPng(grid));
    EXPECT_GT(std::filesystem::file_size(grid), 3000u);
    mvtest::keepPicture(grid, "plovkit_GridWindow.png");
    RvGridForm->Hide();
    x.Hide();
    ui::Application::ProcessMessages();
}

// The two bare parameter layouts of DSK_GetUi, each a fresh form, as the view shows them.
TEST_F(FormView, TheBareParameterLayouts) {
    for (int32_t id : {1, 2}) {
        SCOPED_TRACE(id);
        DestroySdkWindows();
        CreateSdkWindows();
        form().UpdateAll();
        ASSERT_EQ(DSK_GetUi(id), static_cast<void*>(MainForm));
        ui::Application::ProcessMessages();
        QWidget* w = ui_qt::widgetOf(MainForm);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->width(), id == 1 ? 600 : 800);
        for (const std::string& c : ui_qt::clippedCaptions(MainForm)) ADD_FAILURE() << c;
        const std::string file = dir_ + "/MainFormLayout" + std::to_string(id) + ".png";
        ASSERT_TRUE(form().SaveToPng(file));
        mvtest::keepPicture(file,
                            std::string("plovkit_MainFormLayout") + std::to_string(id) + ".png");
        form().Hide();
        ui::Application::ProcessMessages();
    }
}

// The automatic and the manual configuration window as the view shows them.
TEST_F(FormView, TheConfigurationWindows) {
    TAutoConfigMainForm automatic(nullptr);
    automatic.AddLogLine("Found 2 device(s)");
    automatic.AddLogLine("    >>Serialnumber: TRX0000001");
    automatic.AddLogLine("Different MORVA products are connecting.");
    automatic.lbFoundDevice.Items().Add("TRX0000001");
    automatic.lbFoundDevice.Items().Add("KLV0000002");
    TManualConfigMainForm manual(&automatic);
    for (ui::TForm* f : std::initializer_list<ui::TForm*>{&automatic, &manual}) {
        SCOPED_TRACE(f->Name());
        f->Show();
        ui::Application::ProcessMessages();
        for (const std::string& c : ui_qt::clippedCaptions(f)) ADD_FAILURE() << c;
        const std::string file = dir_ + "/" + f->Name() + ".png";
        ASSERT_TRUE(f->SaveToPng(file));
        EXPECT_GT(std::filesystem::file_size(file), 3000u);
        mvtest::keepPicture(file, std::string("plovkit_") + f->Name() + ".png");
        f->Hide();
        ui::Application::ProcessMessages();
    }
}
