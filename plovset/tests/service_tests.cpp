// The older build's service form on simulated boards through the real transport: the device
// scan, the first selection after a connect, the test button, and the menu and tool bars.
#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "Adc_diagrams.h"
#include "Adc_manualconfig.h"
#include "ControlPanelDlg.h"
#include "form_fixture.h"
#include "plovset.h"

using boardsim::BoardConfig;
using boardsim::Fault;
using ::testing::ElementsAre;
using ::testing::StartsWith;
namespace gv = Globalvariables;

namespace {

constexpr const char* kRedNoDevice =
    "<FONT color=\"#FF0000\"><BLINK>No device(s) found</BLINK></FONT>";

std::vector<BoardConfig> OldBoards(int n) {
    std::vector<BoardConfig> c;
    for (int i = 0; i < n; ++i) c.push_back(BoardConfig::oldBoard(i, 1));
    return c;
}

class OlderService : public LoudFormTest {
  protected:
    // Boards on the bench, not yet scanned; the older build's identity 1 unless told.
    void bench(std::vector<BoardConfig> c, int identity = 1) {
        gv::FirmwareIdentity = identity;
        ASSERT_TRUE(gv::SetRawFrameLayout(2048, 2048, 2048, 64));
        boardsim::Bench::instance().configure(std::move(c));
        boardsim::Bench::instance().setSpeed(20.0);
        forgetDialogs();
        clearTrace();
    }
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const ui::DialogRecord& r : takeDialogs()) out.push_back(r.request.text);
        return out;
    }
    std::string statusPanel(int i) { return form().StatusBar.Panels(i).Text(); }
    // The scan's trace texts, each of which must end with one line feed (cut off here).
    std::vector<std::string> scanLines() {
        std::vector<std::string> out;
        for (std::string m : messages("ADC", "TMainForm::DoScan")) {
            EXPECT_TRUE(!m.empty() && m.back() == '\n') << m;
            if (!m.empty() && m.back() == '\n') m.pop_back();
            out.push_back(m);
        }
        return out;
    }
};

// ---- device scan ----

TEST_F(OlderService, ScanResultsCodesAndTexts) {
    struct Case {
        const char* name;
        std::vector<BoardConfig> boards;
        bool quiet;
        std::function<void()> arm;
        int32_t count;                   // what DSK_ScanDevice returns
        int32_t last;                    // the process-wide last result it leaves
        int32_t formLast;                // the form's last result
        std::vector<std::string> boxes;  // beginnings of the texts
        std::string panel1;
        std::vector<std::string> trace;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"no board",
         {},
         false,
         {},
         0,
         -2791,
         0,
         {"No MORVA device(s) found"},
         kRedNoDevice,
         {"No device(s) found"},
         {}},
        {"no board, quiet",
         {},
         true,
         {},
         0,
         -2791,
         0,
         {},
         kRedNoDevice,
         {"No device(s) found"},
         {}},
        {"the transport's scan fails",
         OldBoards(1),
         false,
         [] { boardsim::Bench::instance().failDeviceList(-99); },
         0,
         -2791,
         -1996,
         {"No MORVA device(s) found"},
         kRedNoDevice,
         {"No device(s) found"},
         {}},
        {"four boards: the transport keeps three",
         OldBoards(4),
         false,
         {},
         3,
         0,
         0,
         {},
         "Found 3 usb device(s)",
         {"Found 3 usb device(s)"},
         [] {
             for (size_t i = 0; i < 3; ++i)
                 EXPECT_EQ(gv::DeviceSlots[i].handle, LVX_GetDeviceHandle(uint8_t(i)));
         }},
        {"three boards, the second cannot be opened",
         OldBoards(3),
         false,
         [this] { board(1)->inject(Fault::OpenFails, 1, -3); },
         3,
         -2790,
         -1978,
         {"Open device '' failed (Error code -1978) \n"},
         "",
         {"Found 3 usb device(s)"},
         [this] {
             EXPECT_EQ(gv::DeviceSlots[0].handle, LVX_GetDeviceHandle(0));
             EXPECT_EQ(gv::DeviceSlots[1].handle, LVX_GetDeviceHandle(1));
             EXPECT_NE(gv::DeviceSlots[1].handle, nullptr);
             EXPECT_EQ(gv::DeviceSlots[2].handle, nullptr);
             EXPECT_THAT(form().MsgSlots[2],
                         StartsWith("Open device '' failed (Error code -1978)"));
             EXPECT_TRUE(board(2)->received().empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A scan with three boards before fills every slot.
        bench(OldBoards(3));
        ASSERT_EQ(DSK_ScanDevice(), 3);
        bench(c.boards);
        gv::QuietFlag = c.quiet;
        if (c.arm) c.arm();
        EXPECT_EQ(DSK_ScanDevice(), c.count);
        gv::QuietFlag = false;
        EXPECT_EQ(gv::LastResult.load(), c.last);
        EXPECT_EQ(form().LastResult, c.formLast);
        EXPECT_EQ(gv::deviceCount.load(), c.count);
        const auto shown = texts();
        ASSERT_EQ(shown.size(), c.boxes.size());
        for (size_t i = 0; i < shown.size(); ++i) EXPECT_THAT(shown[i], StartsWith(c.boxes[i]));
        if (!c.panel1.empty()) {
            EXPECT_EQ(statusPanel(1), c.panel1);
        }
        EXPECT_EQ(scanLines(), c.trace);
        EXPECT_EQ(form().AdvPanel_General_Device_ListBox.Items().Count(), 0);
        // A scan that opens fewer boards than before leaves no stale handle behind it.
        for (int32_t i = std::max(c.count, 0); i < 3; ++i)
            EXPECT_EQ(gv::DeviceSlots[static_cast<size_t>(i)].handle, nullptr) << i;
        if (c.check) c.check();
    }
}

TEST_F(OlderService, ScanAndConnectReportsTheTransportsFailureAndOneBoardAfterThree) {
    bench({});
    EXPECT_EQ(DSK_ScanAndConnect(), 0);
    EXPECT_EQ(gv::LastResult.load(), 0);
    EXPECT_EQ(texts(), std::vector<std::string>{"No MORVA device(s) found"});

    bench(OldBoards(1));
    boardsim::Bench::instance().failDeviceList(-99);
    EXPECT_EQ(DSK_ScanAndConnect(), -1996);
    EXPECT_EQ(gv::LastResult.load(), -1996);

    bench(OldBoards(3));
    EXPECT_EQ(DSK_ScanAndConnect(), 3);
    explorer();
    bench(OldBoards(1));
    EXPECT_EQ(DSK_ScanAndConnect(), 1);
    // The explorer's log takes the found text without the trace line's line feed.
    EXPECT_THAT(guiLines(), ::testing::Contains("Found 1 usb device(s)"));
    EXPECT_NE(gv::DeviceSlots[0].handle, nullptr);
    EXPECT_EQ(gv::DeviceSlots[1].handle, nullptr);
    EXPECT_EQ(gv::DeviceSlots[2].handle, nullptr);
    EXPECT_EQ(form().AdvPanel_General_Device_ListBox.Items().Count(), 1);
}

// ---- first selection after a connect ----

TEST_F(OlderService, ScanAndConnectSelectsTheFirstBoardAndLeavesTheParameterArrays) {
    struct Case {
        int before;  // selected frequency entry before; the refilled list has three
        int after;
    };
    const Case cases[] = {{1, 1}, {2, 2}, {4, 2}, {-1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        bench(OldBoards(2));
        TMainForm& m = form();
        // Hardware entry 0 offers every frequency; the boards' number 1 offers three.
        m.AdvPanel_General_HardwareSelection.SetItemIndex(0);
        m.ConfigHwSelection();
        ASSERT_GE(m.Timing_Freq_MHz.Items().Count(), 5);
        m.Timing_Freq_MHz.SetItemIndex(c.before);
        for (size_t i = 0; i < p().size(); ++i) p()[i] = static_cast<uint8_t>(i * 7 + 3);
        const auto before = p();
        m.DispGeneralErrWarnMsg("earlier", 1, true);
        clearTrace();

        EXPECT_EQ(DSK_ScanAndConnect(), 2);
        EXPECT_EQ(gv::LastResult.load(), 0);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), p().begin()));
        EXPECT_EQ(m.SelectedBoards, std::vector<uint8_t>{0});
        EXPECT_EQ(m.AdvPanel_General_Device_ListBox.ItemIndex(), 0);
        EXPECT_EQ(m.AdvPanel_General_HardwareSelection.ItemIndex(), 1);
        EXPECT_EQ(m.Timing_Freq_MHz.Items().Count(), 3);
        EXPECT_EQ(m.Timing_Freq_MHz.ItemIndex(), c.after);
        EXPECT_EQ(m.MsgSlots, (std::array<std::string, 3>{"", "", ""}));
        EXPECT_TRUE(m.tbtnStartReadingData.Enabled());
        EXPECT_TRUE(texts().empty());
    }
}

TEST_F(OlderService, AHardwareNumberAboveThreeSelectsNoEntryAndIsReported) {
    bench({BoardConfig::oldBoard(0, 1)});
    TMainForm& m = form();
    m.AdvPanel_General_HardwareSelection.SetItemIndex(0);
    m.ConfigHwSelection();
    std::vector<std::string> frequencies;
    for (int i = 0; i < m.Timing_Freq_MHz.Items().Count(); ++i)
        frequencies.push_back(m.Timing_Freq_MHz.Items()[i]);
    CtrlPanelDlg->cbHwSimulation.SetChecked(true);
    CtrlPanelDlg->EditHwSim.SetText("5");
    EXPECT_EQ(DSK_ScanAndConnect(), 1);
    EXPECT_EQ(gv::DeviceSlots[0].connectionSummary[1], 5);
    EXPECT_EQ(m.AdvPanel_General_HardwareSelection.ItemIndex(), -1);
    ASSERT_EQ(m.Timing_Freq_MHz.Items().Count(), static_cast<int>(frequencies.size()));
    for (size_t i = 0; i < frequencies.size(); ++i)
        EXPECT_EQ(m.Timing_Freq_MHz.Items()[int(i)], frequencies[i]);
    EXPECT_THAT(texts(), ElementsAre("Undefined hardware number on board 0: HwNr=5"));
}

// ---- test button ----

TEST_F(OlderService, TestButtonTimesANewDiagramWindowIntoTheTestFile) {
    TMainForm& m = form();
    const std::string folder = dir_ + "/download/tempDir/2901";
    const std::string file = folder + "/test.txt";
    auto keyX = [&](ui::TShiftState shift) {
        uint16_t key = 'X';
        m.DoKeyDown(key, shift);
    };
    // Without the folder: no file, the time is shown all the same.
    ASSERT_FALSE(m.AdvToolBarExpert.Visible());
    keyX(ui::ssCtrl | ui::ssAlt);
    EXPECT_FALSE(std::filesystem::exists(file));
    auto shown = takeDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.caption, "elapsed time");
    EXPECT_EQ(shown[0].request.type, ui::mtCustom);
    EXPECT_EQ(shown[0].request.buttons, ui::mbOK);
    EXPECT_THAT(shown[0].request.text, ::testing::MatchesRegex("[0-9]+\\.[0-9]{6}ms"));
    TDiagramForm* first = DiagramForm;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Owner(), &m);
    EXPECT_FALSE(first->Visible());

    std::filesystem::create_directories(folder);
    keyX(ui::ssCtrl | ui::ssAlt);
    shown = takeDialogs();
    ASSERT_EQ(shown.size(), 1u);
    TDiagramForm* second = DiagramForm;
    EXPECT_NE(second, first);
    EXPECT_EQ(second->Owner(), &m);
    EXPECT_EQ(first->Owner(), &m);
    std::ifstream in(file);
    std::stringstream content;
    content << in.rdbuf();
    const std::string text = shown[0].request.text;
    EXPECT_EQ(content.str(), text.substr(0, text.size() - 2) + "\n");

    // Ctrl or Alt alone does nothing.
    keyX(ui::ssCtrl);
    keyX(ui::ssAlt);
    EXPECT_TRUE(takeDialogs().empty());
    EXPECT_EQ(DiagramForm, second);

    // The diagram view shows the test's window as it is, without setting it up.
    m.itemDataDiagramView.Click();
    EXPECT_EQ(DiagramForm, second);
    EXPECT_TRUE(second->Visible());
    EXPECT_NE(second->Caption(), m.Caption());
    second->Hide();
}

// ---- menu and tool bars ----

std::string MenuOutline(const ui::TMenuItem& item, int depth) {
    std::string out;
    for (int i = 0; i < item.Count(); ++i) {
        const ui::TMenuItem& e = *item.Items(i);
        out += std::string(static_cast<size_t>(depth) * 2, ' ') + e.Name() + " \"" + e.Caption() +
               "\"";
        if (e.ShortCut()) out += " " + ui::ShortCutToText(e.ShortCut());
        if (!e.Hint().empty()) out += " hint \"" + e.Hint() + "\"";
        if (!e.Visible()) out += " invisible";
        out += "\n" + MenuOutline(e, depth + 1);
    }
    return out;
}

constexpr const char* kOlderMenu = R"(MenuInit "File"
  itemMenuScanconnect "Scan && Connect"
  itemMenuDisconnect "Disconnect"
  itemMenuPurge "Purge"
  N1 "-"
  itemMenuRevision "Revision"
  N5 "-"
  itemMenuExit "Exit" Ctrl+F4
MenuParameter "Parameter"
  itemMenuOpen "Open"
  itemMenuSave "Save"
  N3 "-"
  board "Board"
    itemMenuWriteboard "Write Board"
    itemMenuReadboard "Read Board"
  boardstd "Board Std"
    itemMenuWriteboardstd "Write Board Std"
    itemMenuReadboardstd "Read Board Std"
  calib "Calib"
    itemMenuWritecalib "Write Calib"
    itemMenuReadcalib "Read Calib"
  probe "Probe"
    itemMenuWriteprobe "Write Probe"
    itemMenuReadprobe "Read Probe"
  N4 "-"
  itemMenuScreenshot "Screenshot"
MenuData "Data"
  itemMenuStartdata "Start Reading Raw Data"
  itemMenuStopdata "Stop Reading Raw Data"
  itemMenuCvtrawvoBinFile "Convert Rawvo Binary File"
  N2 "-"
  itemMenuFlowSensorAutoAdjust "Flow Sensor Auto Adjust" Ctrl+A hint "Send command 0x54 to adjust flow zero level"
  itemMenuSetWatchDogInterval "Set Watch Dog Interval"
  itemMenuSendExCommand0x90 "Send ExCommand 0x90" hint "Send an external command 0x90 to board"
  itemMenuReadHeaderData "Read Header Data" Ctrl+H hint "Send 0x26 to board and get 128 bytes header"
  N7 "-"
  itemMenuSaveraw "Save Raw Data" invisible
  itemMenuLoadraw "Load Raw Data" invisible
  N6 "-"
  itemDataDiagramView "Show Data Diagrams" Ctrl+D
  itemMenuRawHeaderHexView "Hex Viewer" Ctrl+R
  itemMenuDataexplorer "Expert Data Explorer"
  itemMenuSetting "Setting"
itemMenuAbout "About" hint "Show software information, change log, licenses etc..."
)";

TEST_F(OlderService, MenuAndToolBarsAsTheFormIsMade) {
    // Entries and buttons as the form is made; which are enabled is the UI states' matter.
    TMainForm& m = form();
    EXPECT_EQ(MenuOutline(m.MainMenu.Items(), 0), kOlderMenu);

    struct Button {
        const char* name;
        const char* caption;
        const char* hint;
        bool hintShown;
    };
    const Button buttons[] = {
        {"tbtnScanAndConnect", "", "scan and connect to device", true},
        {"tbtnVersion", "", "show version infomation of the selected board", true},
        {"AdvToolBarSeparator1", "", "", false},
        {"tbtnOpenParam", "", "open setting parameter file", true},
        {"tbtnSaveParam", "", "save setting parameter file", true},
        {"AdvToolBarSeparator5", "", "", false},
        {"tbtnStartReadingData", "", "start read raw data", true},
        {"tbtnStopReadingData", "", "stop read raw data", true},
        {"AdvToolBarSeparator2", "", "", false},
        {"tbtnAudioOnUsbLoop", "", "Enable sound on the selected board usb loop", false},
        {"tbtnAudioOffUsbLoop", "", "Disable sound on the selected board usb loop", false},
        {"tbtnAudioOnMearingLoop", "", "Enable sound on the selected board measuring loop", false},
        {"tbtnAudioOffMearingLoop", "", "Disable sound on the selected board measuring loop",
         false},
        {"AdvToolBarSeparator3", "", "", false},
        {"tbtnSetting", "", "open setting dialog", true},
        {"tbtnDataDiagrams", "", "open data diagrams", true},
        {"tbtnHexViewer", "", "open hex viewer", false},
        {"tbtnExpertDialog", "", "open expert dialog", true},
        {"AdvToolBarSeparator4", "", "", false},
        {"tbtnReadBoard", "ReBo", "Read board parameter", false},
        {"tbtnReadBoardStd", "ReBoStd", "Read standard board parameter", false},
        {"tbtnReadProbe", "RePro", "Read probe parameter", false},
        {"AdvToolBarSeparator7", "", "", false},
        {"tbtnScreenshot", "", "take a screenshot", false},
        {"tbtnExit", "", "disconnect and exit", false},
    };
    ASSERT_EQ(m.AdvToolBar.ButtonCount(), static_cast<int>(std::size(buttons)));
    int right = 0;
    for (int i = 0; i < m.AdvToolBar.ButtonCount(); ++i) {
        const ui::TToolButton& b = *m.AdvToolBar.Buttons(i);
        const Button& e = buttons[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(b.Name(), e.name);
        EXPECT_EQ(b.Caption(), e.caption);
        EXPECT_EQ(b.Hint(), e.hint);
        EXPECT_EQ(b.ShowHint(), e.hintShown);
        if (*e.caption) {
            EXPECT_EQ(b.Font().Name(), "Helvetica");
            EXPECT_TRUE(b.Font().Style() & ui::fsBold);
        }
        // Left to right without overlap, within the bar.
        EXPECT_GE(b.Left(), right);
        right = b.Left() + b.Width();
    }
    EXPECT_LE(right, m.AdvToolBar.Width());
    EXPECT_FALSE(m.tbtnAudioOnMearingLoop.Visible());

    EXPECT_EQ(m.AdvToolBar.Parent(), &m.ToolBar);
    EXPECT_EQ(m.AdvToolBarExpert.Parent(), &m.ToolBar);
    EXPECT_EQ(m.AdvToolBar.Left(), 0);
    EXPECT_EQ(m.AdvToolBar.Width(), 649);
    EXPECT_EQ(m.AdvToolBarExpert.Left(), 649);
    EXPECT_EQ(m.AdvToolBarExpert.Width(), 78);
    EXPECT_FALSE(m.AdvToolBarExpert.Visible());
    ASSERT_EQ(m.AdvToolBarExpert.ButtonCount(), 2);
    EXPECT_EQ(m.AdvToolBarExpert.Buttons(0), &m.tbtnTestFunction);
    EXPECT_EQ(m.AdvToolBarExpert.Buttons(1), &m.StopDisconnectExit);
    EXPECT_LE(m.StopDisconnectExit.Left() + m.StopDisconnectExit.Width(), 78);
}

TEST_F(OlderService, ReadCalibInTheMenuRunsTheCalibrationRead) {
    bench(OldBoards(1));
    ASSERT_EQ(DSK_ScanAndConnect(), 1);
    clearTrace();
    form().itemMenuReadcalib.Click();
    EXPECT_THAT(messages("ADC", "TMainForm::DoReadCalib"),
                ::testing::Contains(::testing::HasSubstr("Read Board Calib ")));
}

TEST_F(OlderService, ShowUiLeavesTheScanAndExitCommandsVisible) {
    TMainForm& m = form();
    ui::Responder::SetHandler(
        [](const ui::DialogRequest&) { return ui::DialogAnswer::Result(ui::mrOk); });
    for (uint8_t modal : {0, 1}) {
        SCOPED_TRACE(int(modal));
        EXPECT_EQ(DSK_ShowUi(modal), 0);
        for (const ui::TToolButton* c : {&m.tbtnScanAndConnect, &m.tbtnExit})
            EXPECT_TRUE(c->Visible()) << c->Name();
        for (const ui::TMenuItem* i :
             {&m.itemMenuScanconnect, &m.itemMenuDisconnect, &m.itemMenuExit})
            EXPECT_TRUE(i->Visible()) << i->Name();
        m.Hide();
    }
}

// ---- manual configuration window ----

class OlderManualConfig : public SdkWindowsBoards {};

TEST_F(OlderManualConfig, StartRunsOneWholeCycleWithTheChosenValues) {
    struct Case {
        int iq, ref;
        std::vector<int32_t> layout;  // I, Q, Ref, Hdr
    };
    for (const Case& c : {Case{-1, -1, {2048, 2048, 2048, 64}}, Case{1, 1, {2000, 2000, 0, 64}}}) {
        SCOPED_TRACE(c.iq);
        TManualConfigMainForm w(nullptr);
        if (c.iq >= 0) w.AdvComboBox_RawSize_IQ.SetItemIndex(c.iq);
        if (c.ref >= 0) w.AdvComboBox_RawSize_Ref.SetItemIndex(c.ref);
        struct Seen {
            std::vector<int32_t> layout;
            int32_t identity = -1, watchdog = -1;
            bool manualHidden = false, fiveShown = false;
        } seen;
        int modal = 0;
        ui::Responder::SetHandler(
            [&](const ui::DialogRequest& r) -> std::optional<ui::DialogAnswer> {
                if (r.kind != ui::DialogKind::Form) return ui::DialogAnswer::Result(ui::mrOk);
                ++modal;
                const gv::RawFrameLayout& l = gv::FrameLayout;
                seen.layout = {l.I, l.Q, l.Ref, l.Hdr};
                seen.identity = gv::FirmwareIdentity.load();
                seen.watchdog = gv::DeviceSlots[0].watchdog.enabled;
                seen.manualHidden = !w.Visible();
                const TMainForm* m = MainForm;
                seen.fiveShown = m && r.form == m && m->tbtnExit.Visible() &&
                                 m->tbtnScanAndConnect.Visible() &&
                                 m->itemMenuScanconnect.Visible() &&
                                 m->itemMenuDisconnect.Visible() && m->itemMenuExit.Visible();
                // The engineer closes the service window.
                return ui::DialogAnswer::Result(ui::mrOk);
            });
        w.Show();
        w.btnStartUI.Click();
        EXPECT_EQ(modal, 1);
        EXPECT_EQ(seen.layout, c.layout);
        EXPECT_EQ(seen.identity, 1);
        EXPECT_EQ(seen.watchdog, 0);
        EXPECT_TRUE(seen.manualHidden);
        EXPECT_TRUE(seen.fiveShown);
        // The service window's close shut the SDK down and closed this window too.
        EXPECT_EQ(MainForm, nullptr);
        EXPECT_FALSE(w.Visible());
    }
}

TEST_F(OlderManualConfig, CaptionNamesTheOlderLibraryAndStaysWholeWithoutAVersion) {
    TManualConfigMainForm w(nullptr);
    EXPECT_EQ(w.Caption(), TManualConfigMainForm::VersionCaption("Plovset.dll"));
    EXPECT_THAT(
        w.Caption(),
        ::testing::MatchesRegex("Version [0-9.]* Build [0-9]+-[0-9]+-[0-9]+ [0-9]+:[0-9]+:[0-9]+"));
    ui::Responder::Reset();
    ui::Responder::SetHandler(
        [](const ui::DialogRequest&) { return ui::DialogAnswer::Result(ui::mrOk); });
    EXPECT_EQ(TManualConfigMainForm::VersionCaption("NoSuchLibrary.dll"),
              "Version  Build 0-0-0 0:0:0");
    // The version read reports the missing file in its own box.
    EXPECT_EQ(dialogTexts().size(), 1u);
}

}  // namespace
