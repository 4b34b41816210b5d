// The service window in the Qt view, offscreen, on simulated boards scanned and connected from the
// window, used as a service engineer uses it: a modal window and the diagram window opened from
// it, keys in edit fields, the probe panel after a probe read, a board write, the flow sensor
// adjustment on a bubble probe and the automatic configuration's bar.
#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

#include "Adc_autoconfig.h"
#include "Adc_diagrams.h"
#include "DataExplorer.h"
#include "HdrRawDataExplorer.h"
#include "form_fixture.h"
#include "plovkit.h"
#include "program_folder.h"
#include "rawgen.h"
#include "ui_qt.h"

using namespace Globalvariables;

namespace {

class ServiceWindowView : public FormTest {
  protected:
    static void SetUpTestSuite() {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ui_qt::install();
    }
    void SetUp() override {
        FormTest::SetUp();
        QuietFlag = false;
        // Message boxes and inputs are answered here; modal forms run in the view.
        ui::Responder::SetHandler(
            [this](const ui::DialogRequest& r) -> std::optional<ui::DialogAnswer> {
                asked_.push_back(r.text);
                if (r.kind == ui::DialogKind::Input) return ui::DialogAnswer::Value(input_);
                if (r.kind == ui::DialogKind::Form) {
                    if (onModal_) return std::nullopt;
                    return ui::DialogAnswer::Result(ui::mrCancel);
                }
                return ui::DialogAnswer::Result(r.buttons & ui::mbYes ? ui::mrYes : ui::mrOk);
            });
        ASSERT_TRUE(SetRawFrameLayout(2000, 2000, 0, 512));
        boardsim::Bench::instance().configure({boardsim::BoardConfig::firmware7(0)});
        boardsim::Bench::instance().setSpeed(4.0);
        form().btnScanAndConnectClick(nullptr);
        ASSERT_EQ(deviceCount.load(), 1);
        form().SelectedBoards = {0};
        asked_.clear();
    }
    void TearDown() override {
        for (ui::TForm* f : ui::Screen().Forms())
            if (f->Visible()) f->Hide();
        settle();
        FormTest::TearDown();
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            ui::Application::ProcessMessages();
            QApplication::processEvents();
        }
    }
    static QWidget* widget(const ui::TControl& c) { return ui_qt::widgetOf(&c); }
    // A click as the window system delivers it: to the control's window, which a modal window
    // may block.
    static void click(const ui::TControl& c) {
        QWidget* w = widget(c);
        if (!w || !w->window()->windowHandle()) return;
        const QPoint at = w->mapTo(w->window(), w->rect().center());
        QTest::mouseClick(w->window()->windowHandle(), Qt::LeftButton, {}, at);
    }
    // The control's rectangle in its window's coordinates.
    static QRect inWindow(const ui::TControl& c) {
        QWidget* w = widget(c);
        return w ? QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()) : QRect();
    }
    bool asked(const std::string& text) const {
        for (const std::string& a : asked_)
            if (a.find(text) != std::string::npos) return true;
        return false;
    }
    void keep(const std::string& file) {
        mvtest::keepPicture(file, std::filesystem::path(file).filename().string());
    }

    std::vector<std::string> asked_;
    std::string input_ = "0";
    bool onModal_ = false;
};

// The diagram window opened from a modal service window takes the user's clicks (C1/C2, T/F).
TEST_F(ServiceWindowView, TheDiagramWindowOfAModalServiceWindowTakesClicks) {
    onModal_ = true;
    bool diagramShown = false, domainF = false, connector2 = false, connector1 = false;
    ui::Application::Queue([&] {
        form().itemDataDiagramViewClick(nullptr);
        settle();
        TDiagramForm* d = DiagramForm;
        diagramShown = d && widget(*d) && widget(*d)->isVisible();
        if (diagramShown) {
            click(d->rbDomainF);
            settle();
            domainF = d->rbDomainF.Checked();
            click(d->rbConnector2);
            settle();
            connector2 = d->SelectedConnector.load() == 1;
            click(d->rbConnector1);
            settle();
            connector1 = d->SelectedConnector.load() == 0;
            d->Close();
        }
        form().Close();
    });
    form().ShowModal();
    EXPECT_TRUE(diagramShown);
    EXPECT_TRUE(domainF);
    EXPECT_TRUE(connector2);
    EXPECT_TRUE(connector1);
}

// Ctrl+A in an edit field selects its text; elsewhere it is the flow sensor adjustment's key.
TEST_F(ServiceWindowView, CtrlAInAnEditFieldIsSelectAll) {
    form().Show();
    settle();
    QWidget* edit = widget(form().Board_Parameter_SN);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    form().SetActiveControl(&form().Board_Parameter_SN);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(asked("Connector (1 or 2)"));
    form().SetActiveControl(nullptr);
    uint16_t key = 'A';
    form().DoKeyDown(key, ui::ssCtrl);
    EXPECT_TRUE(asked("Connector (1 or 2)"));
}

// The adjustment on a connector that holds a bubble probe is not done, and says so.
TEST_F(ServiceWindowView, FlowAdjustmentOnABubbleProbeIsNotDone) {
    form().Show();
    settle();
    board(0)->clearReceived();
    input_ = "1";
    form().itemMenuFlowSensorAutoAdjustClick(nullptr);
    EXPECT_TRUE(asked("Flow sensor auto adjust not done: connector 1 holds no flow sensor"));
    EXPECT_FALSE(asked("Erfolgreich!!!\n") || asked("--> Erfolgreich!!!"));
    for (const auto& m : board(0)->received())
        EXPECT_FALSE(m.size() == 64 && m[3] == 0x54) << "adjustment sent";
}

// After a probe read the sensor group fills the room below the status line and the connector
// buttons; nothing overlaps.
TEST_F(ServiceWindowView, ProbeReadKeepsThePanelsCaptionsApart) {
    form().Show();
    settle();
    form().btnReadProbeParamClick(nullptr);
    settle();
    ASSERT_TRUE(form().AdvGroupBox_VOKSensor.Visible());
    const QRect status = inWindow(form().HTMLStaticTextProbeStatus);
    const QRect connector = inWindow(form().PanelConnector);
    const QRect vok = inWindow(form().AdvGroupBox_VOKSensor);
    const QRect panel = inWindow(form().AdvPanel_Probe_Parameter);
    EXPECT_FALSE(status.intersects(connector));
    EXPECT_FALSE(vok.intersects(connector)) << vok.top() << " " << connector.bottom();
    EXPECT_FALSE(vok.intersects(status));
    EXPECT_GE(status.top(), panel.top() + 16);  // the panel's caption band stays free
    EXPECT_TRUE(ui_qt::clippedCaptions(&form()).empty());
    const std::string file = dir_ + "/plovkit_ProbePanelAfterRead.png";
    ASSERT_TRUE(form().SaveToPng(file));
    keep(file);
}

// Write Board without a probe read: the board keeps its own probe record (read first), and the
// window's board fields are what it gets.
TEST_F(ServiceWindowView, WriteBoardSendsTheBoardsOwnProbeRecord) {
    form().Show();
    settle();
    QuietFlag = true;  // no gain range check after the write
    form().Gain_Filter_Doppler_Gain.SetFloatValue(17);
    form().btnWriteBoardParamClick(nullptr);
    EXPECT_EQ(form().LastResult, SDK::SDK_CONFIRMATION_OK);
    EXPECT_NEAR(form().Gain_Filter_Doppler_Gain.FloatValue(), 17, 0.1);
    // What the board holds now, read back.
    form().Probe_Parameter_Serial.SetFloatValue(0);
    form().Probe_Parameter_Number.SetFloatValue(0);
    form().Gain_Filter_Doppler_Gain.SetFloatValue(3);
    form().btnReadProbeParamClick(nullptr);
    const rawgen::Scene scene = boardsim::BoardConfig::firmware7(0).scene;
    EXPECT_EQ(form().Probe_Parameter_Serial.FloatValue(), scene.probeSeries);
    EXPECT_EQ(form().Probe_Parameter_Number.FloatValue(), scene.probeNumber);
    form().btnReadBoardParamClick(nullptr);
    EXPECT_NEAR(form().Gain_Filter_Doppler_Gain.FloatValue(), 17, 0.1);
}

// The automatic configuration's bar is gone once its scan has ended: it does not cover the
// configuration window that follows.
TEST_F(ServiceWindowView, TheScanBarClosesBeforeTheConfigurationWindow) {
    auto c = boardsim::BoardConfig::firmware7(1);
    c.serialNumber = "KLV0000002";
    boardsim::Bench::instance().configure({boardsim::BoardConfig::firmware7(0), c});
    bool barUp = true, windowUp = false;
    ui::Responder::SetHandler([&](const ui::DialogRequest& r) -> std::optional<ui::DialogAnswer> {
        if (r.kind == ui::DialogKind::Form && r.text == "AutoConfigMainForm")
            return ui::DialogAnswer::Form(ui::mrCancel, [&](ui::TForm& f) {
                settle();
                windowUp = widget(f) && widget(f)->isVisible();
                barUp = RvWaitbar && widget(*RvWaitbar) && widget(*RvWaitbar)->isVisible();
            });
        return ui::DialogAnswer::Result(ui::mrOk);
    });
    DSK_AutoConfig(0);
    EXPECT_TRUE(windowUp);
    EXPECT_FALSE(barUp);
}

// Closing the modeless service window takes the windows opened from it along.
TEST_F(ServiceWindowView, ClosingTheWindowClosesItsDiagramHexAndExplorerWindows) {
    form().Show();
    settle();
    form().itemDataDiagramViewClick(nullptr);
    form().btnDebugDataExplorerClick(nullptr);
    form().itemMenuRawHeaderHexViewClick(nullptr);
    settle();
    const std::vector<ui::TForm*> opened{DiagramForm, FormDebugDataExplorer, FormHdrRawExplorer};
    for (ui::TForm* w : opened) {
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(widget(*w) && widget(*w)->isVisible()) << w->Name();
    }
    widget(form())->close();
    settle();
    EXPECT_FALSE(form().Visible());
    for (ui::TForm* w : opened) {
        EXPECT_FALSE(w->Visible()) << w->Name();
        EXPECT_FALSE(widget(*w) && widget(*w)->isVisible()) << w->Name();
    }
}

// The diagram window keeps its minimum size, and while measuring live it carries the service
// window's title, not that of a file loaded before.
TEST_F(ServiceWindowView, TheDiagramWindowsSizeLimitAndLiveTitle) {
    form().Show();
    form().itemDataDiagramViewClick(nullptr);
    settle();
    TDiagramForm& d = *DiagramForm;
    EXPECT_EQ(d.Constraints().MinWidth, 991);
    EXPECT_EQ(d.Constraints().MinHeight, 578);
    ASSERT_NE(widget(d), nullptr);
    EXPECT_GE(widget(d)->minimumWidth(), 991);
    EXPECT_GE(widget(d)->minimumHeight(), 578);
    d.SetCaption("Loaded Demo0.rawvo3");
    form().UiStateMeasuring();
    EXPECT_EQ(d.Caption(), form().Caption());
    form().UiStateMeasurementStopped();
}

// The about box's text files lie beside the library in the run tree.
TEST(AboutFiles, TheRunTreeShipsCopyrightAndChangeLog) {
    for (const char* name : {"Copyright.txt", "ChangeLog.txt"}) {
        const std::filesystem::path file = std::filesystem::path(MV_DIST_DIR) / name;
        ASSERT_TRUE(std::filesystem::is_regular_file(file)) << name;
        EXPECT_GT(std::filesystem::file_size(file), 20u) << name;
    }
}

}  // namespace
