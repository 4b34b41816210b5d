// The older build's diagram window in the Qt view, offscreen: a pressure board's frames put
// pressure and frequency into the first two channels of its scope; written as PNG.
#include <QApplication>
#include <QImage>
#include <cmath>
#include <cstdlib>

#include "Adc_diagrams.h"
#include "form_fixture.h"
#include "program_folder.h"
#include "qcustomplot.h"
#include "rawgen.h"
#include "ui_qt.h"
#include "view_pixels.h"

namespace gv = Globalvariables;

namespace {

void putBe16(std::vector<uint8_t>& f, size_t at, int v) {
    f[at] = static_cast<uint8_t>((v >> 8) & 0xFF);
    f[at + 1] = static_cast<uint8_t>(v & 0xFF);
}

class OlderDiagramsView : public FormTest {
  protected:
    static void SetUpTestSuite() {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ui_qt::install();
    }
    void TearDown() override {
        if (DiagramForm) DiagramForm->Hide();
        settle();
        gv::deviceCount = 0;
        FormTest::TearDown();
    }
    static void settle() {
        ui::Application::ProcessMessages();
        QApplication::processEvents();
    }
    static int drawn(const QImage& img, const ui::TControl& c) {
        return DrawnPixels(img, c, DiagramForm);
    }
};

TEST_F(OlderDiagramsView, PressureBoardShowsItsTwoChannels) {
    gv::FirmwareIdentity = 7;
    ASSERT_TRUE(gv::SetRawFrameLayout(2000, 2000, 0, 512));
    gv::deviceCount = 1;
    gv::DeviceSlots[0].serialNumber = "Pre_D_0001";
    form().SelectedBoards = {0};
    CtrlPanelDlg->ShowVok1.SetChecked(true);
    CtrlPanelDlg->ShowVok2.SetChecked(false);
    CtrlPanelDlg->ShowVok3.SetChecked(false);
    form().itemDataDiagramView.Click();
    ASSERT_NE(DiagramForm, nullptr);
    TDiagramForm& w = *DiagramForm;
    form().ArrangeBoardScopes();
    TScopeBase& f = w.FrameScope1;
    f.ChannelBox(0).SetChecked(true);
    f.ChannelBox(1).SetChecked(false);
    f.ChannelBox(1).Click();
    f.XYScale.cbXAutoRange.SetChecked(true);
    f.XYScale.cbYAutoRange.SetChecked(true);
    settle();
    // 25 frames of a slow pressure wave around 100 mmHg and a frequency following it.
    rawgen::Scene scene;
    for (uint32_t k = 0; k < 25; ++k) {
        std::vector<uint8_t> frame = rawgen::frame(scene, rawgen::Layout::firmware7(), k);
        for (size_t i = 0; i < 20; ++i) {
            const double t = (k * 20.0 + static_cast<double>(i)) / 500.0 * 2 * M_PI;
            putBe16(frame, 388 + 2 * i, static_cast<int>(16384 + 6500 + 2500 * std::sin(t)));
            putBe16(frame, 260 + 2 * i, static_cast<int>(800 + 300 * std::sin(t + 1)));
        }
        frame[472] = 0;
        frame[473] = 3;
        std::copy(frame.begin(), frame.end(), gv::DeviceSlots[0].frameBuffer.begin());
        form().ProcessRawFrame(0);
    }
    settle();
    EXPECT_EQ(f.ChannelBox(0).Caption(), "mmHg");
    EXPECT_EQ(f.ChannelBox(1).Caption(), "Freq");
    for (const std::string& c : ui_qt::clippedCaptions(&w))
        if (c.find(" has 0x") == std::string::npos && c.find(" has -") == std::string::npos)
            ADD_FAILURE() << c;
    auto* plot = qobject_cast<QCustomPlot*>(ui_qt::widgetOf(&f.Scope));
    ASSERT_NE(plot, nullptr);
    ASSERT_GE(plot->graphCount(), 2);
    EXPECT_EQ(plot->graph(0)->dataCount(), 500);
    EXPECT_EQ(plot->graph(1)->dataCount(), 500);
    const std::string png = dir_ + "/DiagramForm_pressure.png";
    ASSERT_TRUE(w.SaveToPng(png));
    mvtest::keepPicture(png, "plovset_DiagramForm_pressure.png");
    const QImage img(QString::fromStdString(png));
    ASSERT_FALSE(img.isNull());
    EXPECT_GT(drawn(img, f.Scope), 2000) << "the curves are drawn";
    EXPECT_NE(f.StatusBar.Panels(0).Text().find("[xCounts: "), std::string::npos);
}

}  // namespace
