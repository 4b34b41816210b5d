// The older build's frame display, raw-data saving, diagram set-up and UI states: frames reach
// the processing through the board's frame buffer as the reading thread's hand-over puts them
// there, the boards are simulated behind the real transport.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "Adc_diagrams.h"
#include "ThreadReadRawData.h"
#include "form_fixture.h"
#include "rawgen.h"

using boardsim::BoardConfig;
namespace gv = Globalvariables;

namespace {

void putBe16(std::vector<uint8_t>& f, size_t at, int v) {
    f[at] = static_cast<uint8_t>((v >> 8) & 0xFF);
    f[at + 1] = static_cast<uint8_t>(v & 0xFF);
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

constexpr rawgen::Probe kBubble{1, 0x36};
constexpr rawgen::Probe kFlow{2, 0x96};

class OlderDisplay : public LoudFormTest {
  protected:
    void SetUp() override {
        LoudFormTest::SetUp();
        ui::Responder::SetHandler(
            [this](const ui::DialogRequest& r) -> std::optional<ui::DialogAnswer> {
                if (r.kind == ui::DialogKind::Message) return ui::DialogAnswer::Result(ui::mrOk);
                if (r.kind == ui::DialogKind::Form && r.text == "RvExceptionDlg") {
                    ++exceptions_;
                    return ui::DialogAnswer::Result(ui::mrOk);
                }
                return std::nullopt;
            });
        ASSERT_TRUE(gv::SetRawFrameLayout(2000, 2000, 0, 512));
    }
    void TearDown() override {
        for (auto& f : form().StopFlag) f.exchange(1);
        ThreadReadRawData::WaitUntilEnded(gv::kMaxDevices, 10000);
        gv::DecimalSeparator = '.';
        LoudFormTest::TearDown();
    }
    // One board of `identity` in slot 0 with that description and probe on C1; the diagram
    // window made, connector 1 and the time domain chosen, its channels emptied.
    void board(int32_t identity, const std::string& description, rawgen::Probe c1) {
        gv::FirmwareIdentity = identity;
        ASSERT_TRUE(gv::SetRawFrameLayout(2000, 2000, 0, 512));  // a new form starts with 6208
        BoardConfig c = BoardConfig::firmware7(0, static_cast<uint8_t>(identity));
        c.scene.probes[0] = c1;
        scene_ = c.scene;
        attach({c});
        gv::DeviceSlots[0].serialNumber = description;
        form().SelectedBoards = {0};
        form().itemDataDiagramView.Click();
        ASSERT_NE(DiagramForm, nullptr);
        DiagramForm->rbConnector2.Click();
        DiagramForm->rbConnector1.Click();
        DiagramForm->rbDomainT.SetChecked(true);
        form().ClearRawDataBuffers();
        forgetDialogs();
    }
    std::vector<uint8_t> frame(uint32_t index) {
        return rawgen::frame(scene_, rawgen::Layout::firmware7(), index);
    }
    void feed(const std::vector<uint8_t>& f) {
        std::copy(f.begin(), f.end(), gv::DeviceSlots[0].frameBuffer.begin());
        form().ProcessRawFrame(0);
    }
    TScopeBase& scope() { return *DiagramForm->GetScopeFrame(0); }
    // The status line without its font tag.
    std::string status() {
        const std::string t = scope().StatusBar.Panels(0).Text();
        const size_t from = t.find('>');
        const size_t to = t.rfind("</FONT>");
        if (from == std::string::npos || to == std::string::npos) return t;
        return t.substr(from + 1, to - from - 1);
    }
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const ui::DialogRecord& r : takeDialogs()) out.push_back(r.request.text);
        return out;
    }

    rawgen::Scene scene_;
    int exceptions_ = 0;
};

}  // namespace

// ---- frame processing -------------------------------------------------------------------------

// Pressure frames built byte by byte: twenty points into channels 0 (mmHg) and 1 (frequency),
// the live text from sample 19 and the error bytes, the first two boxes captioned every frame.
TEST_F(OlderDisplay, PressureFramesPlotTwoChannelsAndShowTheirLiveText) {
    struct Case {
        const char* name;
        int count;  // all twenty pressure counts
        int frequency;
        uint8_t hi, lo;
        char separator;
        const char* text;  // after the prefix
        double mmHg;       // each point of channel 0
        double freq;       // each point of channel 1
    };
    const Case cases[] = {
        {"zero pressure", 16384, 0, 0, 0, '.',
         "[xCounts: 16384][mbar: 0][mmHg: 0][PrErr: hi=0 lo=0 val=0][MeanFreq: 0]", 0, 0},
        {"350 mbar", 29491, 12, 0, 1, '.',
         "[xCounts: 29491][mbar: 350][mmHg: 266][PrErr: hi=0 lo=1 val=1][MeanFreq: 12]", 266, 12},
        {"-350 mbar", 3277, -12, 1, 0, ',',
         "[xCounts: 3277][mbar: -350][mmHg: -266][PrErr: hi=1 lo=0 val=256][MeanFreq: -12]", -266,
         -12},
        {"four decimals", 17694, 5, 0, 0, '.',
         "[xCounts: 17694][mbar: 34.9813][mmHg: 26.5858][PrErr: hi=0 lo=0 val=0][MeanFreq: 5]",
         26.5858, 5},
        {"four decimals, comma", 17694, 5, 0, 0, ',',
         "[xCounts: 17694][mbar: 34,9813][mmHg: 26,5858][PrErr: hi=0 lo=0 val=0][MeanFreq: 5]",
         26.5858, 5},
        {"count word 0xC000", 0xC000, 0, 0, 0, '.',
         "[xCounts: -16384][mbar: -875.0134][mmHg: -665.0101][PrErr: hi=0 lo=0 val=0][MeanFreq: 0]",
         -665.0101, 0},
        {"error bytes 0xFF 0xFF", 16384, 0, 0xFF, 0xFF, '.',
         "[xCounts: 16384][mbar: 0][mmHg: 0][PrErr: hi=255 lo=255 val=-1][MeanFreq: 0]", 0, 0},
        {"frequency word 0x8000", 16384, 0x8000, 0, 0, '.',
         "[xCounts: 16384][mbar: 0][mmHg: 0][PrErr: hi=0 lo=0 val=0][MeanFreq: -32768]", 0, -32768},
    };
    board(7, "Pre_D_0001", kBubble);
    TScopeBase& s = scope();
    uint32_t index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gv::DecimalSeparator = c.separator;
        s.ClearAllChannels();
        s.ChannelBox(0).SetCaption("before");
        s.ChannelBox(1).SetHint("before");
        s.ShowChannelCheckBox(1, false);
        std::vector<uint8_t> f = frame(index++);
        for (size_t k = 0; k < 20; ++k) {
            putBe16(f, 388 + 2 * k, c.count);
            putBe16(f, 260 + 2 * k, c.frequency);
        }
        // The state bytes the current build plots are not read.
        std::fill(f.begin() + 304, f.begin() + 364, 0x5A);
        f[472] = c.hi;
        f[473] = c.lo;
        feed(f);
        EXPECT_EQ(exceptions_, 0);
        EXPECT_TRUE(texts().empty());
        // The generated frames count from 1.
        const std::string prefix = "Pre_D [0/" + std::to_string(index) + "] ";
        EXPECT_EQ(status(), prefix + c.text);
        ASSERT_EQ(s.Scope.Channels(0).Count(), 20u);
        ASSERT_EQ(s.Scope.Channels(1).Count(), 20u);
        for (int c2 = 2; c2 < s.Scope.ChannelCount(); ++c2)
            EXPECT_EQ(s.Scope.Channels(c2).Count(), 0u);
        for (size_t k = 0; k < 20; ++k) {
            EXPECT_NEAR(s.Scope.Channels(0).YAt(k), c.mmHg, 1e-3) << k;
            EXPECT_EQ(s.Scope.Channels(1).YAt(k), c.freq) << k;
        }
        EXPECT_EQ(s.ChannelBox(0).Caption(), "mmHg");
        EXPECT_EQ(s.ChannelBox(1).Caption(), "Freq");
        EXPECT_EQ(s.ChannelBox(0).Hint(), "Pressure in mmHg");
        EXPECT_EQ(s.ChannelBox(1).Hint(), "Mean frequency");
        // A shown box has its width.
        EXPECT_GT(s.ChannelBox(0).Width(), 0);
        EXPECT_GT(s.ChannelBox(1).Width(), 0);
    }
}

// Identity-7 boards of every other description: the frame counts, and is shown as a bubble
// frame only when connector 1 measures bubbles; never a message; the hex viewer step runs.
TEST_F(OlderDisplay, OtherIdentity7BoardsAreBubbleFramesOrNothing) {
    struct Case {
        const char* name;
        std::string description;
        rawgen::Probe c1;
        bool shown;
    };
    const Case cases[] = {
        {"radial board, bubble probe", "Rad_D_0002", kBubble, true},
        {"empty description, bubble probe", "", kBubble, true},
        {"radial board, flow sensor", "Rad_D_0002", kFlow, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board(7, c.description, c.c1);
        CtrlPanelDlg->ShowHexHeaderWhileReading.SetChecked(true);
        form().HeaderViewCopy[0].clear();
        TScopeBase& s = scope();
        s.StatusBar.Panels(0).SetText("");
        for (uint32_t k = 0; k < 3; ++k) feed(frame(k));
        EXPECT_EQ(exceptions_, 0);
        EXPECT_TRUE(texts().empty());
        // The lost-frame count and last frame number advance for every frame.
        EXPECT_EQ(gv::DeviceSlots[0].statistics.prevFrameCounter, 3);  // frames count from 1
        EXPECT_EQ(gv::DeviceSlots[0].statistics.lostFrames, 0);
        EXPECT_EQ(form().HeaderViewCopy[0].size(), 512u);
        if (c.shown) {
            EXPECT_THAT(status(), ::testing::HasSubstr("[0/3]"));
            EXPECT_EQ(s.Scope.Channels(0).Count(), 1000u);
        } else {
            EXPECT_EQ(status(), "");
            EXPECT_EQ(s.Scope.Channels(0).Count(), 0u);
        }
        CtrlPanelDlg->ShowHexHeaderWhileReading.SetChecked(false);
        DestroySdkWindows();
        create();
    }
}

// Identities 3 and 5: every bubble frame of connector 1 reaches the display.
TEST_F(OlderDisplay, EveryConnector1BubbleFrameIsShown) {
    for (int32_t identity : {3, 5}) {
        SCOPED_TRACE(identity);
        board(identity, "TRX_A_0001", kBubble);
        for (uint32_t k = 0; k < 6; ++k) {
            scope().StatusBar.Panels(0).SetText("");
            feed(frame(k));
            EXPECT_THAT(status(), ::testing::HasSubstr("[0/" + std::to_string(k + 1) + "]")) << k;
        }
        EXPECT_EQ(exceptions_, 0);
        DestroySdkWindows();
        create();
    }
}

// ---- raw-data saving --------------------------------------------------------------------------

TEST_F(OlderDisplay, RawNamesCarryTheMillisecondAndTheIdentitysExtension) {
    struct Case {
        int32_t identity;
        const char* extension;
    };
    const Case cases[] = {{4, "rawvo2"}, {1, "rawvo2"}, {2, "rawvo2"}, {6, "rawvo2"}, {0, "rawvo3"},
                          {5, "rawvo3"}, {7, "rawvo3"}, {8, "rawvo3"}, {-3, "rawvo3"}};
    for (const Case& c : cases)
        EXPECT_EQ(TDiagramForm::RawFileNameAt("/srv/service", c.identity, 2013, 5, 7, 9, 8, 7, 45),
                  std::string("/srv/service/RawData_2013-05-07_09-08-07-045.") + c.extension)
            << c.identity;
    EXPECT_EQ(TDiagramForm::RawFileNameAt("/srv", 4, 2024, 12, 31, 23, 59, 58, 999),
              "/srv/RawData_2024-12-31_23-59-58-999.rawvo2");

    // The start of saving names all three slots whatever the board count; identity 7 leaves
    // no text file; the trace texts end with a line feed, the explorer's log has none.
    for (int32_t identity : {4, 7}) {
        SCOPED_TRACE(identity);
        board(identity, "Pre_D_0001", kBubble);
        explorer();
        const size_t gui = guiLines().size();
        clearTrace();
        DiagramForm->tbtnSaveraw.Click();
        ASSERT_EQ(gv::RawSaveFlag.load(), 1);
        const std::string ext = identity == 4 ? ".rawvo2" : ".rawvo3";
        const std::string base =
            gv::RawFileName[0].substr(0, gv::RawFileName[0].size() - 5 - ext.size());
        ASSERT_EQ(base.rfind(dir_ + "/RawData_", 0), 0u) << base;
        EXPECT_TRUE(std::regex_match(base.substr(dir_.size() + 9),
                                     std::regex(R"(\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d-\d{3})")))
            << base;
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(gv::RawFileName[static_cast<size_t>(b)],
                      base + "_DEV" + std::to_string(b) + ext);
        EXPECT_EQ(DiagramForm->tbtnSaveraw.Caption(), "Saving Raw: " + base);
        EXPECT_TRUE(DiagramForm->tbtnSaveraw.Down());
        EXPECT_TRUE(gv::PressureTableName.empty());
        EXPECT_TRUE(gv::TembraTableName.empty());
        std::string message = "Raw data will be saved into:";
        for (int b = 0; b < 3; ++b) message += "\r\n    " + gv::RawFileName[static_cast<size_t>(b)];
        EXPECT_THAT(messages("ADC_Diagrams", "TDiagramForm::StartSavingRawData"),
                    ::testing::ElementsAre(message + "\n"));
        EXPECT_THAT(messages("ADC_Diagrams", "TDiagramForm::tbtnSaveRawDataClick"),
                    ::testing::ElementsAre("Save raw data flag: 1\n"));
        const auto lines = guiLines();
        EXPECT_THAT(std::vector<std::string>(lines.begin() + static_cast<long>(gui), lines.end()),
                    ::testing::ElementsAre(message, "Save raw data flag: 1"));
        DiagramForm->tbtnSaveraw.Click();
        EXPECT_EQ(gv::RawSaveFlag.load(), 0);
        EXPECT_EQ(DiagramForm->tbtnSaveraw.Caption(), "Save Raw");
        EXPECT_FALSE(DiagramForm->tbtnSaveraw.Down());
        for (const std::string& n : gv::RawFileName) EXPECT_TRUE(n.empty());
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            EXPECT_NE(e.path().extension(), ".txt") << e.path();
        DestroySdkWindows();
        create();
    }
}

// A reading run with saving on: the connected board's _DEV0 file begins with the description
// block and holds whole frames; the other slots' files are never made.
TEST_F(OlderDisplay, ReadingWithSavingOnWritesTheDev0File) {
    board(5, "TRX_A_0001", kBubble);
    form().UiStateConnected();  // the start a user presses, as a connect leaves it
    gv::SetUsbTimeOutMs(2000);
    DiagramForm->tbtnSaveraw.Click();
    const std::string dev0 = gv::RawFileName[0];
    const std::string dev1 = gv::RawFileName[1];
    form().tbtnStartReadingData.Click();
    ASSERT_EQ(form().AcquisitionFlag.load(), 1);
    ASSERT_TRUE(ui::Application::WaitFor([&] { return form().ProcessedFrames[0] >= 5; }, 20000));
    form().tbtnStopReadingData.Click();
    EXPECT_EQ(gv::RawSaveFlag.load(), 0);
    const std::vector<uint8_t> file = readFile(dev0);
    ASSERT_GE(file.size(), 3u * 4512);
    EXPECT_EQ(file.size() % 4512, 0u);
    const std::string description = "The first 4512 bytes are reserved for data descriptions";
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 3), std::vector<uint8_t>(3, 0xFB));
    EXPECT_EQ(
        std::string(file.begin() + 3, file.begin() + 3 + static_cast<long>(description.size())),
        description);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 125, file.begin() + 128),
              std::vector<uint8_t>(3, 0xFE));
    EXPECT_FALSE(std::filesystem::exists(dev1));
}

// ---- diagram window set-up --------------------------------------------------------------------

TEST_F(OlderDisplay, ConfigDiagramsByIdentityLeavesTheOptionBar) {
    struct Case {
        const char* name;
        int32_t identity;
        int32_t devices;
        // Per frame, per box (a hidden box has no width): "s" shown and as it was checked, "h"
        // hidden and as it was, "x" hidden and unchecked, "=" untouched.
        std::array<const char*, 3> frames;
        bool message;
    };
    const Case cases[] = {
        {"identity 4, one board", 4, 1, {"ssshh", "=====", "====="}, false},
        {"identity 7, two boards", 7, 2, {"ssxxx", "ssxxx", "====="}, false},
        {"identity 5, three boards", 5, 3, {"ssxxx", "ssxxx", "ssxxx"}, false},
        {"identity 8", 8, 2, {"=====", "=====", "====="}, true},
        {"no board", 4, 0, {"=====", "=====", "====="}, false},
    };
    gv::FirmwareIdentity = 5;
    gv::deviceCount = 0;
    form().itemDataDiagramView.Click();
    ASSERT_NE(DiagramForm, nullptr);
    TDiagramForm& w = *DiagramForm;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint8_t b = 0; b < 3; ++b)
            for (int i = 0; i < 5; ++i) {
                w.GetScopeFrame(b)->ShowChannelCheckBox(i, true);
                w.GetScopeFrame(b)->ChannelBox(i).SetChecked(true);
            }
        // A state neither build's set-up would leave: any touch shows.
        w.PanelDiagramOptions.SetEnabled(false);
        w.PanelDiagramOptions.SetVisible(true);
        gv::FirmwareIdentity = c.identity;
        gv::deviceCount = c.devices;
        forgetDialogs();
        w.ConfigDiagrams();
        EXPECT_EQ(texts().size(), c.message ? 1u : 0u);
        EXPECT_FALSE(w.PanelDiagramOptions.Enabled());
        EXPECT_TRUE(w.PanelDiagramOptions.Visible());
        for (uint8_t b = 0; b < 3; ++b) {
            const std::string want = c.frames[b];
            for (int i = 0; i < 5; ++i) {
                const char k = want[static_cast<size_t>(i)];
                const ui::TCheckBox& box = w.GetScopeFrame(b)->ChannelBox(i);
                EXPECT_EQ(box.Width() > 0, k == 's' || k == '=') << int(b) << "/" << i;
                EXPECT_EQ(box.Checked(), k != 'x') << int(b) << "/" << i;
            }
        }
    }
    gv::QuietFlag = true;
    gv::FirmwareIdentity = 8;
    forgetDialogs();
    w.ConfigDiagrams();
    EXPECT_TRUE(texts().empty());
}

// ---- UI states ------------------------------------------------------------------------------

// The seven states as golden data. Cells: on/off Enabled; "s+"/"s-" shown and on/off; "sh"
// shown, "hi" hidden; "-" untouched. Each state runs twice, all controls first on and then off.
TEST_F(OlderDisplay, UiStatesFollowTheTable) {
    board(5, "TRX_A_0001", kBubble);
    TMainForm& m = form();
    TDiagramForm& w = *DiagramForm;
    TScopeBase& f = *w.GetScopeFrame(0);
    struct Row {
        const char* name;
        ui::TControl* control;
        ui::TMenuItem* item;
        std::array<const char*, 7> cells;  // BI HF DO DC CO ME MS
    };
    const std::vector<Row> rows = {
        {"tbtnScanAndConnect",
         &m.tbtnScanAndConnect,
         nullptr,
         {"off", "-", "-", "on", "off", "off", "off"}},
        {"tbtnOpenParam", &m.tbtnOpenParam, nullptr, {"on", "on", "on", "on", "on", "off", "on"}},
        {"tbtnSaveParam", &m.tbtnSaveParam, nullptr, {"on", "on", "on", "on", "on", "off", "on"}},
        {"tbtnReadBoard",
         &m.tbtnReadBoard,
         nullptr,
         {"off", "off", "off", "off", "on", "off", "on"}},
        {"tbtnReadBoardStd",
         &m.tbtnReadBoardStd,
         nullptr,
         {"off", "off", "off", "off", "on", "off", "on"}},
        {"tbtnReadProbe",
         &m.tbtnReadProbe,
         nullptr,
         {"off", "off", "off", "off", "on", "off", "on"}},
        {"tbtnStartReadingData",
         &m.tbtnStartReadingData,
         nullptr,
         {"-", "off", "off", "off", "on", "off", "on"}},
        {"tbtnStopReadingData",
         &m.tbtnStopReadingData,
         nullptr,
         {"on", "on", "off", "off", "off", "on", "off"}},
        {"tbtnDataDiagrams", &m.tbtnDataDiagrams, nullptr, {"-", "-", "-", "-", "-", "off", "on"}},
        {"tbtnVersion", &m.tbtnVersion, nullptr, {"off", "off", "off", "off", "on", "off", "on"}},
        {"tbtnExpertDialog",
         &m.tbtnExpertDialog,
         nullptr,
         {"on", "on", "on", "on", "on", "off", "on"}},
        {"tbtnSetting", &m.tbtnSetting, nullptr, {"on", "on", "on", "on", "on", "off", "on"}},
        {"tbtnHexViewer",
         &m.tbtnHexViewer,
         nullptr,
         {"off", "off", "off", "off", "on", "off", "on"}},
        {"tbtnExit", &m.tbtnExit, nullptr, {"-", "-", "-", "-", "-", "off", "on"}},
        {"tbtnAudioOnUsbLoop",
         &m.tbtnAudioOnUsbLoop,
         nullptr,
         {"s-", "s-", "s-", "s-", "s+", "hi", "s+"}},
        {"tbtnAudioOffUsbLoop",
         &m.tbtnAudioOffUsbLoop,
         nullptr,
         {"s-", "s-", "s-", "s-", "s+", "hi", "s+"}},
        {"tbtnAudioOnMearingLoop",
         &m.tbtnAudioOnMearingLoop,
         nullptr,
         {"hi", "hi", "hi", "hi", "hi", "sh", "hi"}},
        {"tbtnAudioOffMearingLoop",
         &m.tbtnAudioOffMearingLoop,
         nullptr,
         {"hi", "hi", "hi", "hi", "hi", "sh", "hi"}},
        {"MenuInit", nullptr, &m.MenuInit, {"-", "-", "-", "-", "-", "off", "on"}},
        {"MenuData", nullptr, &m.MenuData, {"-", "-", "-", "-", "-", "on", "on"}},
        {"MenuParameter", nullptr, &m.MenuParameter, {"-", "-", "-", "-", "-", "off", "on"}},
        {"itemMenuScanconnect",
         nullptr,
         &m.itemMenuScanconnect,
         {"off", "off", "on", "on", "off", "off", "off"}},
        {"itemMenuDisconnect",
         nullptr,
         &m.itemMenuDisconnect,
         {"on", "on", "on", "off", "on", "off", "on"}},
        {"itemMenuPurge", nullptr, &m.itemMenuPurge, {"off", "on", "on", "off", "on", "off", "on"}},
        {"itemMenuRevision",
         nullptr,
         &m.itemMenuRevision,
         {"on", "on", "off", "off", "on", "off", "on"}},
        {"itemMenuAbout", nullptr, &m.itemMenuAbout, {"on", "on", "off", "on", "on", "off", "on"}},
        {"itemMenuReadboard",
         nullptr,
         &m.itemMenuReadboard,
         {"off", "off", "off", "off", "on", "off", "on"}},
        {"itemMenuWriteboard",
         nullptr,
         &m.itemMenuWriteboard,
         {"off", "off", "off", "off", "on", "off", "on"}},
        {"itemMenuReadboardstd",
         nullptr,
         &m.itemMenuReadboardstd,
         {"off", "off", "off", "off", "on", "off", "on"}},
        {"itemMenuWriteboardstd",
         nullptr,
         &m.itemMenuWriteboardstd,
         {"off", "off", "off", "off", "on", "off", "on"}},
        {"itemMenuReadcalib",
         nullptr,
         &m.itemMenuReadcalib,
         {"on", "off", "off", "off", "on", "off", "on"}},
        {"itemMenuWritecalib",
         nullptr,
         &m.itemMenuWritecalib,
         {"-", "-", "-", "off", "-", "-", "-"}},
        {"itemMenuReadprobe",
         nullptr,
         &m.itemMenuReadprobe,
         {"off", "off", "off", "off", "on", "off", "on"}},
        {"itemMenuWriteprobe",
         nullptr,
         &m.itemMenuWriteprobe,
         {"off", "off", "off", "off", "on", "off", "on"}},
        {"itemMenuStartdata",
         nullptr,
         &m.itemMenuStartdata,
         {"-", "off", "off", "off", "on", "off", "on"}},
        {"itemMenuStopdata",
         nullptr,
         &m.itemMenuStopdata,
         {"on", "on", "off", "off", "off", "on", "off"}},
        {"itemMenuDataexplorer",
         nullptr,
         &m.itemMenuDataexplorer,
         {"on", "on", "on", "on", "on", "off", "on"}},
        {"itemMenuSetting",
         nullptr,
         &m.itemMenuSetting,
         {"on", "on", "on", "on", "on", "off", "on"}},
        {"itemMenuReadHeaderData",
         nullptr,
         &m.itemMenuReadHeaderData,
         {"off", "off", "off", "off", "on", "off", "on"}},
        {"itemMenuRawHeaderHexView",
         nullptr,
         &m.itemMenuRawHeaderHexView,
         {"off", "off", "off", "off", "on", "off", "on"}},
        {"itemMenuSendExCommand0x90",
         nullptr,
         &m.itemMenuSendExCommand0x90,
         {"off", "off", "off", "off", "on", "off", "on"}},
        {"itemMenuSetWatchDogInterval",
         nullptr,
         &m.itemMenuSetWatchDogInterval,
         {"off", "off", "off", "off", "on", "off", "on"}},
        {"itemMenuFlowSensorAutoAdjust",
         nullptr,
         &m.itemMenuFlowSensorAutoAdjust,
         {"off", "off", "off", "off", "on", "off", "on"}},
        {"itemMenuCvtrawvoBinFile",
         nullptr,
         &m.itemMenuCvtrawvoBinFile,
         {"-", "-", "-", "-", "-", "off", "on"}},
        {"itemMenuExit", nullptr, &m.itemMenuExit, {"-", "-", "-", "-", "-", "off", "on"}},
        {"itemMenuSaveraw",
         nullptr,
         &m.itemMenuSaveraw,
         {"-", "off", "off", "off", "-", "on", "off"}},
        {"itemMenuLoadraw", nullptr, &m.itemMenuLoadraw, {"-", "-", "-", "-", "-", "off", "on"}},
        {"MainPanel_StandardMode",
         &m.MainPanel_StandardMode,
         nullptr,
         {"-", "-", "-", "-", "-", "off", "on"}},
        {"diagram tbtnStartReadingData",
         &w.tbtnStartReadingData,
         nullptr,
         {"-", "off", "off", "off", "on", "off", "on"}},
        {"diagram tbtnStopReadingData",
         &w.tbtnStopReadingData,
         nullptr,
         {"-", "on", "off", "off", "off", "on", "off"}},
        {"diagram tbtnLoadraw", &w.tbtnLoadraw, nullptr, {"-", "-", "-", "-", "-", "off", "on"}},
        {"diagram tbtnSaveraw", &w.tbtnSaveraw, nullptr, {"-", "-", "-", "-", "-", "on", "on"}},
        {"diagram ToolBar_OfflineDataCtrl",
         &w.ToolBar_OfflineDataCtrl,
         nullptr,
         {"-", "-", "-", "-", "-", "hi", "-"}},
        {"scope btnSaveCurrentData",
         &f.btnSaveCurrentData,
         nullptr,
         {"-", "-", "-", "-", "-", "off", "on"}},
        {"scope btnSaveScreenshot",
         &f.btnSaveScreenshot,
         nullptr,
         {"-", "-", "-", "-", "-", "off", "on"}},
    };
    struct State {
        const char* name;
        void (*enter)(TMainForm&);
        int connected;  // -1 untouched
    };
    const State states[] = {{"BI", [](TMainForm& f) { f.UiStateBoardsInconsistent(); }, 0},
                            {"HF", [](TMainForm& f) { f.UiStateHardwareFault(); }, 0},
                            {"DO", [](TMainForm& f) { f.UiStateDeviceOpen(); }, 0},
                            {"DC", [](TMainForm& f) { f.UiStateDisconnected(); }, 0},
                            {"CO", [](TMainForm& f) { f.UiStateConnected(); }, 1},
                            {"ME", [](TMainForm& f) { f.UiStateMeasuring(); }, -1},
                            {"MS", [](TMainForm& f) { f.UiStateMeasurementStopped(); }, -1}};
    auto enabled = [](const Row& r) {
        return r.control ? r.control->Enabled() : r.item->Enabled();
    };
    auto visible = [](const Row& r) {
        return r.control ? r.control->Visible() : r.item->Visible();
    };
    for (size_t k = 0; k < 7; ++k) {
        for (bool prime : {true, false}) {
            SCOPED_TRACE(std::string(states[k].name) +
                         (prime ? " after all on" : " after all off"));
            for (const Row& r : rows) {
                if (r.control) {
                    r.control->SetEnabled(prime);
                    r.control->SetVisible(prime);
                } else {
                    r.item->SetEnabled(prime);
                    r.item->SetVisible(prime);
                }
            }
            m.ConnectedState = prime ? 1 : 0;
            states[k].enter(m);
            for (const Row& r : rows) {
                const std::string cell = r.cells[k];
                if (cell == "on" || cell == "off") {
                    EXPECT_EQ(enabled(r), cell == "on") << r.name;
                    EXPECT_EQ(visible(r), prime) << r.name;
                } else if (cell == "s+" || cell == "s-") {
                    EXPECT_TRUE(visible(r)) << r.name;
                    EXPECT_EQ(enabled(r), cell == "s+") << r.name;
                } else if (cell == "sh" || cell == "hi") {
                    EXPECT_EQ(visible(r), cell == "sh") << r.name;
                    EXPECT_EQ(enabled(r), prime) << r.name;
                } else {
                    EXPECT_EQ(enabled(r), prime) << r.name;
                    EXPECT_EQ(visible(r), prime) << r.name;
                }
            }
            const int connected = states[k].connected;
            EXPECT_EQ(m.ConnectedState, connected < 0 ? (prime ? 1 : 0) : connected);
            // The window stays sizeable; its close command is greyed only while measuring.
            EXPECT_EQ(w.BorderStyle(), ui::bsSizeable);
            if (k == 5 || k == 6) {
                EXPECT_EQ(w.CloseEnabled(), k == 6);
            }
        }
    }
}

// The start's reset clears the frame statistics and the scopes; the boards' display buffers
// and their counters are the current build's and stay.
TEST_F(OlderDisplay, ClearRawDataBuffersResetsOnlyTheStatisticsAndScopes) {
    board(5, "TRX_A_0001", kBubble);
    for (uint32_t k = 0; k < 3; ++k) feed(frame(k));
    gv::DeviceSlot& slot = gv::DeviceSlots[0];
    ASSERT_EQ(slot.statistics.prevFrameCounter, 3);
    ASSERT_GT(scope().Scope.Channels(0).Count(), 0u);
    slot.statistics.lostFrames = 4;
    slot.flowDisplay.fill(2.5f);
    slot.redrawSkipCounter = 3;
    form().ClearRawDataBuffers();
    EXPECT_EQ(slot.statistics.prevFrameCounter, 0);
    EXPECT_EQ(slot.statistics.lostFrames, 0);
    EXPECT_EQ(scope().Scope.Channels(0).Count(), 0u);
    EXPECT_EQ(slot.flowDisplay[1023], 2.5f);
    EXPECT_EQ(slot.redrawSkipCounter, 3);
}
