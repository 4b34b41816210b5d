// The diagram window in the Qt view, offscreen, fed by the service window's frame processing:
// three filled scopes and the spectrogram, written as PNG and read back.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <cstdlib>
#include <string>
#include <vector>

#include "Adc_diagrams.h"
#include "form_fixture.h"
#include "program_folder.h"
#include "qcustomplot.h"
#include "rawgen.h"
#include "ui_qt.h"
#include "view_pixels.h"

using namespace Globalvariables;

namespace {

class DiagramsView : public FormTest {
  protected:
    static void SetUpTestSuite() {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ui_qt::install();
    }
    // Three old-protocol boards as far as the display needs them: names, layout, a tone each.
    void SetUp() override {
        FormTest::SetUp();
        FirmwareIdentity = 6;
        deviceCount = 3;
        for (int b = 0; b < 3; ++b)
            DeviceSlots[static_cast<size_t>(b)].serialNumber = "QV10" + std::to_string(b) + "_X";
        form().SelectedBoards = {0};
        for (ui::TCheckBox* c :
             {&CtrlPanelDlg->ShowVok1, &CtrlPanelDlg->ShowVok2, &CtrlPanelDlg->ShowVok3})
            c->SetChecked(true);
        form().itemDataDiagramViewClick(nullptr);
        ASSERT_NE(DiagramForm, nullptr);
        settle();
    }
    void TearDown() override {
        if (DiagramForm) DiagramForm->Hide();
        settle();
        deviceCount = 0;
        FormTest::TearDown();
    }
    static void settle() {
        ui::Application::ProcessMessages();
        QApplication::processEvents();
    }
    // Frame `index` of board b: a tone in bin 40 (b + 1) with a little noise.
    void feed(uint8_t b, uint32_t index) {
        rawgen::Scene s;
        s.noise = 20;
        s.seed = b + 1u;
        s.toneAmplitude = 300 + 100 * b;
        s.toneHz = 40.0 * (b + 1) * 25000.0 / 1024;
        const std::vector<uint8_t> f = rawgen::frame(s, rawgen::Layout::oldBoards(), index);
        std::copy(f.begin(), f.end(), DeviceSlots[b].frameBuffer.begin());
        form().ProcessRawFrame(b);
    }
    // Captions that do not fit, but for the channel boxes the frames hide by giving them no
    // width.
    static std::vector<std::string> clipped(const ui::TForm& f) {
        std::vector<std::string> out;
        for (const std::string& c : ui_qt::clippedCaptions(&f))
            if (c.find(" has 0x") == std::string::npos && c.find(" has -") == std::string::npos)
                out.push_back(c);
        return out;
    }
    QImage picture(const std::string& name) {
        const std::string png = dir_ + "/" + name;
        EXPECT_TRUE(DiagramForm->SaveToPng(png));
        mvtest::keepPicture(png, std::string("plovkit_") + name);
        return QImage(QString::fromStdString(png));
    }
    static int drawn(const QImage& img, const ui::TControl& c) {
        return DrawnPixels(img, c, DiagramForm);
    }
};

// Qt's warnings while it lives (a painter on an empty paint device, say).
class QtWarnings {
  public:
    QtWarnings() : previous_(qInstallMessageHandler(&QtWarnings::take)) { lines().clear(); }
    ~QtWarnings() { qInstallMessageHandler(previous_); }
    static std::vector<std::string>& lines() {
        static std::vector<std::string> l;
        return l;
    }

  private:
    static void take(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg) lines().push_back(text.toStdString());
    }
    QtMessageHandler previous_;
};

TEST_F(DiagramsView, ThreeFilledScopesAndTheSpectrogram) {
    QtWarnings warnings;
    TDiagramForm& w = *DiagramForm;
    for (TScopeBase* f : {&w.FrameScope1, &w.FrameScope2, &w.FrameScope3}) {
        for (int c = 0; c < 4; ++c) f->ChannelBox(c).SetChecked(c != 2);
        f->cbChannelVisibleClick(nullptr);
    }
    for (uint32_t k = 0; k < 2; ++k)
        for (uint8_t b = 0; b < 3; ++b) feed(b, k);
    settle();
    for (const std::string& c : clipped(w)) ADD_FAILURE() << c;
    QImage img = picture("DiagramForm_time.png");
    ASSERT_FALSE(img.isNull());
    for (TScopeBase* f : {&w.FrameScope1, &w.FrameScope2, &w.FrameScope3}) {
        SCOPED_TRACE(f->Name());
        EXPECT_TRUE(f->Visible());
        auto* plot = qobject_cast<QCustomPlot*>(ui_qt::widgetOf(&f->Scope));
        ASSERT_NE(plot, nullptr);
        ASSERT_GE(plot->graphCount(), 4);
        EXPECT_EQ(plot->graph(0)->dataCount(), 1024);
        EXPECT_GT(drawn(img, f->Scope), 2000) << "the curves are drawn";
        EXPECT_NE(f->StatusBar.Panels(0).Text().find("QV10"), std::string::npos);
    }
    // A board's live text with every part the control panel offers is longer than the window is
    // wide: its line shows all of it, in two lines.
    {
        TScopeBase& f = w.FrameScope1;
        const std::string live =
            "TRX_A_00010203-04050607-08090A0B [0/3] [I: -0.6 213.1][Q: -0.1 212.6][M: 300.8 11.7 "
            "270.1  330.2][REF1: 0.0 0.0] [REF2: 0.0 0.0][STM: 0x02][C1 Probe OK][C2 No Probe]"
            "[Audio:0->OFF][ProbeT\xB0: 31.5][STMT\xB0: 40.2]";
        f.DisplayStatusText(live);
        settle();
        ASSERT_FALSE(picture("DiagramForm_livetext.png").isNull());
        QWidget* bar = ui_qt::widgetOf(&f.StatusBar);
        ASSERT_NE(bar, nullptr);
        auto* line = bar->findChild<QLabel*>();
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->wordWrap());
        EXPECT_LE(line->heightForWidth(line->width() - 2 * line->frameWidth()), line->height())
            << line->width() << "x" << line->height();
        EXPECT_GT(QFontMetrics(line->font()).horizontalAdvance(QString::fromLatin1(live.c_str())),
                  line->width())
            << "the text is longer than one line";
    }

    w.rbDomainF.SetChecked(true);
    for (TScopeBase* f : {&w.FrameScope1, &w.FrameScope2, &w.FrameScope3}) {
        f->XYScale.cbXAutoRange.SetChecked(true);
        f->XYScale.cbYAutoRange.SetChecked(true);
    }
    for (uint8_t b = 0; b < 3; ++b) feed(b, 2);
    settle();
    img = picture("DiagramForm_frequency.png");
    for (const std::string& c : clipped(w)) ADD_FAILURE() << c;
    EXPECT_GT(drawn(img, w.FrameScope2.Scope), 1000);
    EXPECT_EQ(w.FrameScope2.Scope.XAxis().Title(), "Frequency [Hz]");

    w.rbDomainTF.SetChecked(true);
    for (uint32_t k = 3; k < 40; ++k)
        for (uint8_t b = 0; b < 3; ++b) feed(b, k);
    settle();
    EXPECT_EQ(w.FrameSpect.ColumnCount, 37);
    for (const std::string& c : clipped(w)) ADD_FAILURE() << c;
    img = picture("DiagramForm_spectrogram.png");
    EXPECT_TRUE(w.FrameSpect.Visible());
    EXPECT_GT(drawn(img, w.FrameSpect.Spect), 2000) << "the waterfall shows the columns";
    // The scopes the spectrogram leaves without a size are not painted into empty buffers.
    for (const std::string& line : QtWarnings::lines())
        if (line.find("ainter") != std::string::npos) ADD_FAILURE() << line;
}

// While reading runs the window's close command is greyed and its border fixed: the frame offers
// no close button, cannot be resized, and a close request from the window system leaves it open.
TEST_F(DiagramsView, CloseCommandSwitchedOff) {
    TDiagramForm& w = *DiagramForm;
    QWidget* win = ui_qt::widgetOf(&w)->window();
    ASSERT_NE(win, nullptr);
    w.SetCloseEnabled(false);
    w.SetBorderStyle(ui::bsDialog);
    settle();
    EXPECT_FALSE(win->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    win = ui_qt::widgetOf(&w)->window();
    EXPECT_EQ(win->minimumSize(), win->maximumSize()) << "a dialog border cannot be resized";
    win->close();
    settle();
    settle();
    EXPECT_TRUE(w.Visible());
    w.SetCloseEnabled(true);
    w.SetBorderStyle(ui::bsSizeable);
    settle();
    win = ui_qt::widgetOf(&w)->window();
    EXPECT_NE(win->minimumSize(), win->maximumSize());
    win->close();
    settle();
    settle();
    EXPECT_FALSE(w.Visible()) << "closed by the user: hidden, its settings written";
    EXPECT_EQ(DiagramForm, &w);
}

// A raw-data file loaded from the offline bar and one of its frames shown: the bar's controls fit
// and the frame is drawn in the first scope.
TEST_F(DiagramsView, OfflineBarWithALoadedFrame) {
    TDiagramForm& w = *DiagramForm;
    const std::string file = dir_ + "/offline.rawvo2";
    RawFileName[0] = file;
    RawHeaderWritten[0] = 0;
    RawSaveFlag.exchange(1);
    for (uint32_t k = 0; k < 3; ++k) {
        rawgen::Scene s;
        s.noise = 20;
        s.toneAmplitude = 400;
        s.toneHz = 40.0 * 25000.0 / 1024;
        const std::vector<uint8_t> f = rawgen::frame(s, rawgen::Layout::oldBoards(), k);
        std::copy(f.begin(), f.end(), DeviceSlots[0].frameBuffer.begin());
        form().WriteRawFrameToFile(0);
    }
    RawSaveFlag.exchange(0);
    RawFileName[0].clear();
    ui::Responder::Push(ui::DialogAnswer::Value(file));
    w.tbtnLoadrawClick(nullptr);
    w.FrameScope1.ChannelBox(0).SetChecked(true);
    w.FrameScope1.cbChannelVisibleClick(nullptr);
    w.AdvSpinEdit_FrmIndex.SetFloatValue(2);
    settle();
    EXPECT_TRUE(w.ToolBar_OfflineDataCtrl.Visible());
    EXPECT_EQ(w.LabelOfflineDataFrameIndex.Caption(), "/3");
    EXPECT_FALSE(w.FrameScope2.Visible());
    for (const std::string& c : clipped(w)) ADD_FAILURE() << c;
    QImage img = picture("DiagramForm_offline.png");
    ASSERT_FALSE(img.isNull());
    EXPECT_GT(drawn(img, w.FrameScope1.Scope), 2000);
    EXPECT_GT(drawn(img, w.ToolBar_OfflineDataCtrl), 200) << "the bar's controls are drawn";
}

}  // namespace
