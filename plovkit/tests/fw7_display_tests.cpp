// The service window's display of firmware-7 frames: boards of identities 3 and 5 by connector
// (bubble probe, flow sensor) and identity-7 pressure and radial boards, with their status
// lines, diagram channels and value tables. Simulated boards are scanned and connected through
// the real transport; frames reach the processing through the board frame buffer, as the
// reading thread's hand-over puts them there, or from the live stream.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "Adc_diagrams.h"
#include "ThreadReadRawData.h"
#include "form_fixture.h"
#include "rawgen.h"

using namespace Globalvariables;

namespace {

// A file that cannot be opened gives an empty list, so the callers' checks of the line count also
// catch a table that was not written. The newline at the end of the last line adds no empty entry.
std::vector<std::string> readLines(const std::string& path) {
    std::ifstream f(path);
    std::vector<std::string> out;
    for (std::string l; std::getline(f, l);) out.push_back(l);
    return out;
}

// Empty fields are kept, also the one after a closing separator: "1;2;" gives "1", "2" and "". A
// table line with n closed fields therefore splits into n + 1.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t at; (at = s.find(sep, from)) != std::string::npos; from = at + 1)
        out.push_back(s.substr(from, at - from));
    out.push_back(s.substr(from));
    return out;
}

// Writes the low 16 bits with the high byte first: 258 becomes 01 02, and -1 becomes FF FF. The
// caller makes sure that at + 1 is still inside the frame.
void putBe16(std::vector<uint8_t>& f, size_t at, int v) {
    f[at] = static_cast<uint8_t>((v >> 8) & 0xFF);
    f[at + 1] = static_cast<uint8_t>(v & 0xFF);
}

// What one exception dialog displayed, copied as text so that it can be checked after the dialog
// is gone.
struct Shown {
    std::string message;
    std::string detail;
};

class Fw7Display : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        ui::Responder::SetHandler(
            [this](const ui::DialogRequest& r) -> std::optional<ui::DialogAnswer> {
                if (r.kind == ui::DialogKind::Message) return ui::DialogAnswer::Result(ui::mrOk);
                // The dialog's texts are copied while its form is at hand, then it is closed with
                // OK. Any dialog other than this one and message boxes is left without an answer
                // here.
                if (r.kind == ui::DialogKind::Form && r.text == "RvExceptionDlg")
                    return ui::DialogAnswer::Form(ui::mrOk, [this](ui::TForm& f) {
                        exceptions_.push_back({f.Find<ui::TLabel>("lblMessage")->Caption(),
                                               f.Find<ui::TMemo>("memDetail")->Text()});
                    });
                return std::nullopt;
            });
        ASSERT_TRUE(SetRawFrameLayout(2000, 2000, 0, 512));
    }
    void TearDown() override {
        // Every reader is told to stop and waited for before the base class tears down, so that
        // none is still handing frames to the form, even when a test ended early on a failed
        // assertion.
        for (auto& f : form().StopFlag) f.exchange(1);
        ThreadReadRawData::WaitUntilEnded(kMaxDevices, 10000);
        FormTest::TearDown();
    }
    // Boards scanned and connected from the service window; the diagram window made.
    void connect(std::vector<boardsim::BoardConfig> c, int32_t identity = 5) {
        FirmwareIdentity = identity;
        const size_t n = c.size();
        // The scenes are copied before the configurations are moved into the bench, because
        // frame() builds its frames from them later. The count is taken before the move for the
        // same reason.
        for (const auto& b : c) scenes_.push_back(b.scene);
        boardsim::Bench::instance().configure(std::move(c));
        boardsim::Bench::instance().setSpeed(4.0);
        form().btnScanAndConnectClick(nullptr);
        ASSERT_EQ(deviceCount.load(), static_cast<int32_t>(n));
        form().itemDataDiagramViewClick(nullptr);
        ASSERT_NE(DiagramForm, nullptr);
        // All optional status pieces start switched off, so a status line holds just the pieces
        // that the test turns on.
        for (ui::TCheckBox* b : liveBoxes()) b->SetChecked(false);
        // With refresh number 1 the tests see the bubble and identity-7 status text on every third
        // frame. Tests that need a frame shown at once raise redrawSkipCounter instead.
        CtrlPanelDlg->edt_refresh_nframe_per_sec.SetText("1");
        DiagramForm->rbConnector1.SetChecked(true);
        DiagramForm->rbConnectorClick(nullptr);
        for (uint8_t b = 0; b < 3; ++b)
            for (int i = 0; i < 5; ++i) scope(b).ChannelBox(i).SetChecked(true);
        form().ClearRawDataBuffers();
        // Drops the dialogs raised while connecting, so that messageTexts() later reports just
        // what the test itself caused.
        takeDialogs();
    }
    // The check boxes that add pieces to the live display; connect() clears them together.
    std::vector<ui::TCheckBox*> liveBoxes() {
        TCtrlPanelDlg& p = *CtrlPanelDlg;
        return {&p.ShowHardwareTimeStamp, &p.CalculateAndShowRawDataStatistics,
                &p.ShowStmProgramStatus,  &p.ShowProbeStatus,
                &p.ShowAudioStatus,       &p.ShowProbeTemp,
                &p.ShowBoardTemperature,  &p.showFlowErrCodes,
                &p.cvtFlow2MlperMin,      &p.ShowHexHeaderWhileReading};
    }
    // The index counts from 0 while the frame counter on the status line counts from 1: index 13
    // shows as 14. A test may change scenes_[b] between calls; that alters the frames built here
    // and not the board connected to the bench.
    std::vector<uint8_t> frame(size_t b, uint32_t index) {
        return rawgen::frame(scenes_[b], rawgen::Layout::firmware7(), index);
    }
    // The reading thread's hand-over of one frame: into the frame buffer, then processed.
    void feed(uint8_t b, const std::vector<uint8_t>& f) {
        // The frame has to fit into the slot's buffer. Processing runs in the calling thread, so
        // its results can be checked as soon as feed() returns.
        std::copy(f.begin(), f.end(), DeviceSlots[b].frameBuffer.begin());
        form().ProcessRawFrame(b);
    }
    TScopeBase& scope(uint8_t b) { return *DiagramForm->GetScopeFrame(b); }
    // The status line's text without its font tag.
    std::string status(uint8_t b) {
        // Takes what lies between the first '>' and the last "</FONT>". A text without them, such
        // as the empty one before the first shown frame, comes back unchanged.
        const std::string t = scope(b).StatusBar.Panels(0).Text();
        const size_t from = t.find('>');
        const size_t to = t.rfind("</FONT>");
        if (from == std::string::npos || to == std::string::npos) return t;
        return t.substr(from + 1, to - from - 1);
    }
    // Takes the whole list of pending dialogs and keeps the message boxes. Dialogs of other kinds
    // are dropped on the way, and a second call reports just newer messages.
    std::vector<std::string> messageTexts() {
        std::vector<std::string> out;
        for (const ui::DialogRecord& r : takeDialogs())
            if (r.request.kind == ui::DialogKind::Message) out.push_back(r.request.text);
        return out;
    }

    // One scene for each connected board, in board order; the source of the frames that frame()
    // builds.
    std::vector<rawgen::Scene> scenes_;
    // Filled by the dialog handler in the order in which the exception dialogs appear.
    std::vector<Shown> exceptions_;
};

// The first probe goes to connector 1 and the second to connector 2. The flow is given in
// microlitres per second and matters to the tests with a flow sensor.
boardsim::BoardConfig withProbes(int index, rawgen::Probe c1, rawgen::Probe c2, int32_t flow = 0) {
    boardsim::BoardConfig c = boardsim::BoardConfig::firmware7(index);
    c.scene.probes[0] = c1;
    c.scene.probes[1] = c2;
    c.scene.flowUlPerS = flow;
    return c;
}

// A probe is given as its measure type and its status code. Type 1 is handled as a bubble probe.
constexpr rawgen::Probe kBubble{1, 0x36};
// Type 2 is handled as a flow sensor. Its status 0x96 turns up in decimal on the status line, as
// ProbeErrCode 150.
constexpr rawgen::Probe kFlow{2, 0x96};
// Type 240 is reported as undefined when its connector is the selected one, and stands for an
// unoccupied connector in these tests.
constexpr rawgen::Probe kNone{240, 0x32};

}  // namespace

// ---- identities 3 and 5 -----------------------------------------------------------------------

// A bubble probe on C1 read live from the service window: the time-domain scope holds the
// decoder's centred I and Q, and the status line shows every third frame.
TEST_F(Fw7Display, LiveBubbleProbeFillsTheTimeScopeWithEveryThirdFrame) {
    connect({withProbes(0, kBubble, kNone)});
    CtrlPanelDlg->ShowVok1.SetChecked(true);
    form().btnReadRawDataClick(nullptr);
    ASSERT_EQ(form().AcquisitionFlag.load(), 1);
    ASSERT_TRUE(ui::Application::WaitFor([&] { return form().ProcessedFrames[0] >= 12; }, 20000));
    form().btnStopReadRawDataClick(nullptr);
    EXPECT_TRUE(exceptions_.empty());
    EXPECT_TRUE(messageTexts().empty());
    TScopeBase& s = scope(0);
    EXPECT_EQ(s.Scope.XAxis().Title(), "Time [ms]");
    EXPECT_EQ(s.Scope.Channels(0).Count(), 1000u);
    EXPECT_EQ(s.Scope.Channels(1).Count(), 1000u);
    const std::string text = status(0);
    ASSERT_EQ(text.rfind("TRX_A [0/", 0), 0u) << text;
    // The prefix "TRX_A [0/" is nine characters long, so the counter starts at position 9, and
    // stoul stops at the closing bracket. The 0 in the prefix also demands that no frame was lost.
    const uint32_t fc = static_cast<uint32_t>(std::stoul(text.substr(9)));
    EXPECT_EQ(fc % 3, 0u) << text;
    EXPECT_GE(fc, 3u);
    // The audio buttons stay enabled for a bubble probe.
    EXPECT_TRUE(form().tbtnAudioOnUsbLoop.Enabled());
}

TEST_F(Fw7Display, BubbleFramesAreThinnedSetUpOnceAndCarryTheLiveText) {
    connect({withProbes(0, kBubble, kNone)});
    CtrlPanelDlg->ShowAudioStatus.SetChecked(true);
    std::vector<std::string> texts;
    for (uint32_t k = 0; k < 9; ++k) {
        feed(0, frame(0, k));
        texts.push_back(status(0));
        // The title serves as a marker: a second set-up would write "Time [ms]" over it, so
        // finding "kept" after nine frames shows that the set-up ran once.
        if (k == 0) scope(0).Scope.XAxis().SetTitle("kept");
    }
    // Refresh number 1: frames 3, 6 and 9 are shown.
    const std::vector<std::string> want = {"",
                                           "",
                                           "TRX_A [0/3] [Audio:0->OFF]",
                                           "TRX_A [0/3] [Audio:0->OFF]",
                                           "TRX_A [0/3] [Audio:0->OFF]",
                                           "TRX_A [0/6] [Audio:0->OFF]",
                                           "TRX_A [0/6] [Audio:0->OFF]",
                                           "TRX_A [0/6] [Audio:0->OFF]",
                                           "TRX_A [0/9] [Audio:0->OFF]"};
    EXPECT_EQ(texts, want);
    // Same measure types and connector: no second set-up.
    EXPECT_EQ(scope(0).Scope.XAxis().Title(), "kept");
    // The display buffers are the decoder's signals.
    RawDataHandle h = DeviceSlots[0].decoder;
    // The same bits are the point: a copy of the decoder's signal.
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
    EXPECT_EQ(std::memcmp(DeviceSlots[0].display.iNoBaseline.data(), RAWVO_I(h), 4096), 0);
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
    EXPECT_EQ(std::memcmp(DeviceSlots[0].display.magnitude.data(), RAWVO_M(h), 4096), 0);
    EXPECT_EQ(DeviceSlots[0].statistics.timeStampMs, RAWVO_TimeMs(h));
    // The sample period of 40 us; the 1000 samples of a frame therefore span 40 ms.
    EXPECT_EQ(DeviceSlots[0].prtMicroseconds, 40);

    // A skipped counter adds to the lost count, a counter going back never drops it below 0.
    feed(0, frame(0, 13));  // fc 14 after 9
    // The jump from 9 to 14 counts 10 to 13 as lost, four frames. Going back to 5 would make the
    // sum negative, so it stops at 0, and 6 follows without a gap. This is the third frame since
    // 9, so its text appears with 0 lost.
    feed(0, frame(0, 4));   // fc 5
    feed(0, frame(0, 5));   // fc 6: shown
    EXPECT_EQ(status(0), "TRX_A [0/6] [Audio:0->OFF]");
    CtrlPanelDlg->edt_refresh_nframe_per_sec.SetText("25");
    // A skip counter this far ahead makes the next frame due for display despite the larger
    // refresh number.
    DeviceSlots[0].redrawSkipCounter = 100;
    // After 6 the counters 7 to 30 are missing, which makes 24.
    feed(0, frame(0, 30));  // fc 31: 24 lost since 6
    EXPECT_EQ(status(0), "TRX_A [24/31] [Audio:0->OFF]");

    // Probe pieces, with a bubble probe reported on C2.
    scenes_[0].probes[1] = {1, 0x36};
    CtrlPanelDlg->ShowAudioStatus.SetChecked(false);
    CtrlPanelDlg->ShowProbeStatus.SetChecked(true);
    DeviceSlots[0].redrawSkipCounter = 100;
    feed(0, frame(0, 31));
    bool error = false;
    // The expected wording comes from the form's own code table, so this check is about how the
    // pieces are put together and in which order.
    const std::string ok = TMainForm::ProbeStatusCodeText(0x36, error);
    EXPECT_EQ(status(0), "TRX_A [24/32] [C1 " + ok + "][C2 Bubble Probe Found]");
    EXPECT_NE(form().HTMLStaticTextProbeStatus.Caption().find(
                  "A bubble probe found. Only flow sensor is alowed on connector 2"),
              std::string::npos);
    EXPECT_NE(form().HTMLStaticTextProbeStatus.Caption().find("clRed"), std::string::npos);
    EXPECT_TRUE(messageTexts().empty());
}

TEST_F(Fw7Display, FlowSensorFramesAddATrendPointEachWithTheirFlowText) {
    connect({withProbes(0, kFlow, kNone, 100), withProbes(1, kNone, kFlow, 20000000)});
    TDiagramForm& w = *DiagramForm;
    feed(0, frame(0, 0));
    // The very first flow frame already shows its text: flow frames are not thinned like those of
    // a bubble probe.
    EXPECT_EQ(status(0), "TRX_A [0/1] [Connector: 1][Flow: 100 \xB5l/s]");
    ASSERT_EQ(scope(0).Scope.Channels(0).Count(), 1u);
    EXPECT_EQ(scope(0).Scope.Channels(0).YAt(0), 100.0);
    // A flow sensor takes the audio buttons away.
    EXPECT_FALSE(form().tbtnAudioOnUsbLoop.Enabled());
    CtrlPanelDlg->cvtFlow2MlperMin.SetChecked(true);
    CtrlPanelDlg->ShowProbeStatus.SetChecked(true);
    feed(0, frame(0, 1));
    // 100 ul/s * 60 / 1000 = 6.0 ml/min.
    EXPECT_EQ(status(0), "TRX_A [0/2] [Connector: 1][Flow: 6.0 ml/min][ProbeErrCode: 150]");
    ASSERT_EQ(scope(0).Scope.Channels(0).Count(), 2u);
    // The trend point follows the unit chosen for display, so points from before and after the
    // switch stand side by side in different units. FlowValue stays in microlitres per second.
    EXPECT_NEAR(scope(0).Scope.Channels(0).YAt(1), 6.0, 1e-5);
    EXPECT_FLOAT_EQ(form().FlowValue[0], 100.0f);

    // Error pieces, least significant byte first.
    CtrlPanelDlg->cvtFlow2MlperMin.SetChecked(false);
    CtrlPanelDlg->ShowProbeStatus.SetChecked(false);
    CtrlPanelDlg->showFlowErrCodes.SetChecked(true);
    feed(0, frame(0, 2));
    RawDataHandle h = DeviceSlots[0].decoder;
    // Expected text of a 32-bit code: 0x01020304 gives "4 3 2 1". The conversion to unsigned keeps
    // a negative code from filling the top byte with sign bits.
    auto bytes = [](int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        return std::to_string(u & 0xFF) + " " + std::to_string((u >> 8) & 0xFF) + " " +
               std::to_string((u >> 16) & 0xFF) + " " + std::to_string(u >> 24);
    };
    EXPECT_EQ(status(0), "TRX_A [0/3] [Connector: 1][Flow: 100 \xB5l/s][AdcErr: " +
                             std::to_string(RAWVO_AdcError(h)) +
                             "][StmErr: " + std::to_string(RAWVO_StmError(h)) +
                             "][AttErr: " + std::to_string(RAWVO_AttinyError(h)) +
                             "][Warn: " + bytes(RAWVO_Warnings(h)) +
                             "][FlowErr: " + bytes(RAWVO_FlowMeasureError(h)) +
                             "][DevErr: " + bytes(RAWVO_DevError(h)) + "]");
    CtrlPanelDlg->showFlowErrCodes.SetChecked(false);

    // Connector 2 selected: board 1's flow beyond the range reads 0; board 0's bubble-free C2
    // (no sensor) shows nothing.
    w.rbConnector2.SetChecked(true);
    w.rbConnectorClick(nullptr);
    ASSERT_EQ(w.SelectedConnector.load(), 1);
    // Text and point count are noted first, since board 0 has no sensor on connector 2 and its
    // next frame has to leave both as they are.
    const std::string before = status(0);
    const size_t points = scope(0).Scope.Channels(0).Count();
    feed(0, frame(0, 3));
    EXPECT_EQ(status(0), before);
    EXPECT_EQ(scope(0).Scope.Channels(0).Count(), points);
    // Board 1 gets its first frame here, so its counter reads 1 and its trend starts empty.
    feed(1, frame(1, 0));
    EXPECT_EQ(status(1), "TRX_B [0/1] [Connector: 2][Flow: 0 \xB5l/s]");
    ASSERT_EQ(scope(1).Scope.Channels(0).Count(), 1u);
    EXPECT_EQ(scope(1).Scope.Channels(0).YAt(0), 0.0);
    EXPECT_TRUE(messageTexts().empty());
    EXPECT_TRUE(exceptions_.empty());
}

TEST_F(Fw7Display, UndefinedSelectionWarnsOnceAndFailsEveryFrame) {
    connect({withProbes(0, kBubble, kNone)});
    // Stores the selection directly, past the radio buttons, to get a value that stands for
    // neither connector.
    DiagramForm->SelectedConnector.store(-1);
    for (uint32_t k = 0; k < 3; ++k) feed(0, frame(0, k));
    // Three frames give one warning about the selection, but a failure message each.
    const std::string failed = "Undefined connector. Plot diagram data failed";
    EXPECT_EQ(messageTexts(),
              (std::vector<std::string>{"Undefined connector: -1", failed, failed, failed}));
    // Quiet: nothing shown, the frames still go nowhere.
    QuietFlag = true;
    // The failure message came with each frame before, so an empty list after this one is the
    // effect of QuietFlag.
    DiagramForm->SelectedConnector.store(-2);
    feed(0, frame(0, 3));
    EXPECT_TRUE(messageTexts().empty());
    // The flag is global; left set, it would also silence the warnings expected below.
    QuietFlag = false;
    // Measure type 240 on C1 with C1 selected: time set-up and the warning.
    scenes_[0].probes[0] = kNone;
    DiagramForm->SelectedConnector.store(0);
    // Another marker title. Here it has to be overwritten, because the time set-up still runs for
    // the undefined measure type; further down "y" has to survive, because no set-up runs without
    // a domain.
    scope(0).Scope.XAxis().SetTitle("x");
    feed(0, frame(0, 4));
    EXPECT_EQ(messageTexts(), std::vector<std::string>{"Undefined measure_type_c1: 240"});
    EXPECT_EQ(scope(0).Scope.XAxis().Title(), "Time [ms]");
    // A bubble probe again with no domain chosen: the warning, no set-up, audio enabled.
    scenes_[0].probes[0] = kBubble;
    // Clearing the time domain's button leaves no domain chosen, which GetDomain reports as -1.
    DiagramForm->rbDomainT.SetChecked(false);
    ASSERT_EQ(DiagramForm->GetDomain(), -1);
    form().EnableAudioButtons(1);
    scope(0).Scope.XAxis().SetTitle("y");
    feed(0, frame(0, 5));
    EXPECT_EQ(messageTexts(), std::vector<std::string>{"Undefined domain: -1"});
    EXPECT_EQ(scope(0).Scope.XAxis().Title(), "y");
    EXPECT_TRUE(form().tbtnAudioOnUsbLoop.Enabled());
}

TEST_F(Fw7Display, DamagedFramesShowTheExceptionDialogEvenWhenQuiet) {
    connect({withProbes(0, kBubble, kNone)});
    std::vector<uint8_t> bad = frame(0, 0);
    // Overwriting the first byte is enough to make processing the frame fail.
    bad[0] = 0x00;
    feed(0, bad);
    QuietFlag = true;
    // Quiet mode silences message boxes but not this dialog, so the same frame has to produce a
    // second one.
    feed(0, bad);
    QuietFlag = false;
    ASSERT_EQ(exceptions_.size(), 2u);
    for (const Shown& s : exceptions_) {
        EXPECT_EQ(s.message,
                  "There is problem while processing the raw data (see detailed message for "
                  "further information). Please check the usb connection and restart the "
                  "measurement.");
        EXPECT_FALSE(s.detail.empty());
        EXPECT_LE(s.detail.size(), 1023u);
    }
    EXPECT_TRUE(messageTexts().empty());
    // While the diagram window rebuilds, frames are skipped without a dialog.
    DisplayHold.exchange(1);
    // The same damaged frame again: had it been processed, there would be a third dialog.
    feed(0, bad);
    DisplayHold.exchange(0);
    EXPECT_EQ(exceptions_.size(), 2u);
}

// Damaged frames from the stream reach the dialog through the live hand-over.
TEST_F(Fw7Display, LiveDamagedFramesReachTheExceptionDialog) {
    connect({withProbes(0, kBubble, kNone)});
    form().btnReadRawDataClick(nullptr);
    ASSERT_EQ(form().AcquisitionFlag.load(), 1);
    ASSERT_TRUE(ui::Application::WaitFor([&] { return form().ProcessedFrames[0] >= 2; }, 20000));
    board(0)->inject(boardsim::Fault::DamagedFrame, 2);
    // The outcome is kept and asserted after the stop command, so that reading is stopped even
    // when the dialogs did not come in time.
    const bool seen = ui::Application::WaitFor([&] { return exceptions_.size() >= 2; }, 20000);
    form().btnStopReadRawDataClick(nullptr);
    ASSERT_TRUE(seen);
    EXPECT_NE(exceptions_[0].message.find("Please check the usb connection"), std::string::npos);
}

// ---- identity 7 ---------------------------------------------------------------------------------

class Fw7Boards : public Fw7Display {
  protected:
    // Connects a pressure board as board 0 and a radial board as board 1. The kind follows from
    // the start of the serial number, which the bench takes from the board's name, so that start
    // is checked before the tests rely on it.
    void boards() {
        boardsim::BoardConfig p = boardsim::BoardConfig::firmware7(0, 7);
        boardsim::BoardConfig r = boardsim::BoardConfig::firmware7(1, 7);
        p.name = "Pre_D";
        r.name = "Rad_D";
        connect({p, r}, 7);
        ASSERT_EQ(DeviceSlots[0].serialNumber.substr(0, 5), "Pre_D");
        ASSERT_EQ(DeviceSlots[1].serialNumber.substr(0, 5), "Rad_D");
    }
    // A pressure frame: raw pressure R[i], frequency F[i], states and PWM i, i + 1, i + 2.
    std::vector<uint8_t> pressureFrame(uint32_t index, int r, int f19, int error) {
        // Starts from a valid frame and overwrites the payload: 20 frequencies in bytes 260 to
        // 299, 20 triples of states and PWM in 304 to 363, 20 pressures in 388 to 427, and the
        // error code in 472 and 473.
        std::vector<uint8_t> f = frame(0, index);
        for (size_t i = 0; i < 20; ++i) {
            // Readings 1 and 2 get their own raw values so that the conversion is checked at three
            // points: 16384 gives 0 mmHg, 29491 gives 266, and 0 gives about -332.5.
            putBe16(f, 388 + 2 * i, i == 1 ? 29491 : i == 2 ? 0 : r);
            putBe16(f, 260 + 2 * i, i == 19 ? f19 : static_cast<int>(100 + i));
            f[304 + 3 * i] = static_cast<uint8_t>(i);
            f[305 + 3 * i] = static_cast<uint8_t>(i + 1);
            f[306 + 3 * i] = static_cast<uint8_t>(i + 2);
        }
        putBe16(f, 472, error);
        return f;
    }
    // Byte 258 holds the distance between two flow values in samples. The 500 values from byte 260
    // on rise from -3 to 496, so value i can be recognised as i - 3.
    std::vector<uint8_t> radialFrame(uint32_t index, uint8_t step) {
        std::vector<uint8_t> f = frame(1, index);
        f[258] = step;
        for (size_t i = 0; i < 500; ++i) putBe16(f, 260 + 2 * i, static_cast<int>(i) - 3);
        return f;
    }
};

TEST_F(Fw7Boards, ChannelsAreNamedColouredAndHintedByBoardKind) {
    boards();
    TScopeBase& r = scope(1);
    // A radial board names three channels. The caption put on box 3 has to remain, which shows
    // that the boxes beyond them are left alone.
    r.ChannelBox(3).SetCaption("earlier");
    form().UpdateDiagramChannelCaptions();
    struct Want {
        uint8_t board;
        int channel;
        const char* name;
        ui::TColor color;
        const char* hint;
    };
    const Want want[] = {{0, 0, "mmHg", ui::clRed, "Pressure in mmHg"},
                         {0, 1, "Freq", ui::clGreen, "Mean frequency"},
                         {0, 2, "StP", ui::clBlue, "State P"},
                         {0, 3, "StILC", ui::clPurple, "State ILC"},
                         {0, 4, "PWM", ui::clMaroon, "PWM in Percent"},
                         {1, 0, "I", ui::clRed, "I"},
                         {1, 1, "Q", ui::clGreen, "Q"},
                         {1, 2, "Flow", ui::clBlue, "Flow"}};
    for (const Want& w : want) {
        SCOPED_TRACE(std::string(w.name));
        ui::TCheckBox& b = scope(w.board).ChannelBox(w.channel);
        EXPECT_EQ(b.Caption(), w.name);
        EXPECT_EQ(b.Hint(), w.hint);
        EXPECT_EQ(b.Font().Color(), w.color);
        EXPECT_TRUE(b.Visible());
        EXPECT_GT(b.Width(), 0);
        EXPECT_EQ(scope(w.board).Scope.Channels(w.channel).Name(), w.name);
    }
    EXPECT_EQ(r.ChannelBox(3).Caption(), "earlier");
}

TEST_F(Fw7Boards, PressureFramesConvertPlotAndFillTheTable) {
    boards();
    PressureTableName = dir_ + "/x_Pressure.txt";
    // Saving is on for the first two frames and off for the third, so the table has to end with
    // two lines while the plot holds three frames.
    RawSaveFlag.exchange(1);
    feed(0, pressureFrame(0, 16384, 0xFFFF, 0x0102));
    feed(0, pressureFrame(1, 16384, 0xFFFF, 0x0102));
    RawSaveFlag.exchange(0);
    feed(0, pressureFrame(2, 16384, 0xFFFF, 0x0102));  // shown, not written
    EXPECT_TRUE(exceptions_.empty());
    EXPECT_TRUE(messageTexts().empty());
    TScopeBase& s = scope(0);
    // Three frames of 20 readings: the points are added to the curve, not replaced.
    for (int c = 0; c < 5; ++c) EXPECT_EQ(s.Scope.Channels(c).Count(), 60u) << c;
    EXPECT_FLOAT_EQ(s.Scope.Channels(0).YAt(0), 0.0f);
    EXPECT_NEAR(s.Scope.Channels(0).YAt(1), 266.0, 1e-3);
    // A straight line through 16384 at 0 and 29491 at 266 reaches about -332.505 at raw 0, which
    // lies within the 0.05 allowed here.
    EXPECT_NEAR(s.Scope.Channels(0).YAt(2), -332.5, 0.05);
    // 0xFFFF is read as a signed 16-bit number.
    EXPECT_EQ(s.Scope.Channels(1).YAt(19), -1.0);
    // The PWM byte of reading i was set to i + 2, so reading 5 gives 7.
    EXPECT_EQ(s.Scope.Channels(4).YAt(5), 7.0);
    // 1000 samples at 40 us: 2 ms between two readings.
    EXPECT_DOUBLE_EQ(s.SR, 2.0);
    // Refresh 1: the third frame shows its text.
    EXPECT_EQ(status(0), "Pre_D [0/3] [PmmHg: 0.000][Perr: 258][F: -1]");

    const std::vector<std::string> lines = readLines(PressureTableName);
    ASSERT_EQ(lines.size(), 2u);
    const std::vector<std::string> fields = split(lines[0], ';');
    // Counter and time, 20 frequencies, 20 pressures and 20 triples make 2 + 20 + 20 + 60 = 102.
    ASSERT_EQ(fields.size(), 103u);  // 102 fields, each closed by ';'
    EXPECT_EQ(fields[0], "1");
    // The decoder now holds the third frame while this line belongs to the first, two frames of 40
    // ms earlier.
    EXPECT_EQ(fields[1], std::to_string(RAWVO_TimeMs(DeviceSlots[0].decoder) - 80));
    EXPECT_EQ(fields[2], "100");
    // Frequencies fill fields 2 to 21, so this is reading 19, written as -1.
    EXPECT_EQ(fields[21], "-1");
    EXPECT_EQ(fields[22], "0.000000");
    EXPECT_EQ(fields[23], "266.000000");
    EXPECT_EQ(fields[42], "0");
    EXPECT_EQ(fields[43], "1");
    EXPECT_EQ(fields[44], "2");
    // The triples start at field 42. The last PWM is field 42 + 3 * 19 + 2 = 101 and holds 19 + 2
    // = 21.
    EXPECT_EQ(fields[101], "21");
    EXPECT_EQ(fields[102], "");
}

TEST_F(Fw7Boards, RadialFramesPlotTheirSeriesAndSkipBrokenSteps) {
    boards();
    TembraTableName = dir_ + "/x_Tembra.txt";
    RawSaveFlag.exchange(1);
    feed(1, radialFrame(0, 25));
    TScopeBase& s = scope(1);
    // With a step of 25 the 1000 samples of a frame carry 1000 / 25 = 40 flow values, at positions
    // 0, 25 and so on up to 975. The rest of the 500 values in the frame is not plotted.
    ASSERT_EQ(s.Scope.Channels(2).Count(), 40u);
    EXPECT_EQ(s.Scope.Channels(2).XAt(1), 25.0);
    EXPECT_EQ(s.Scope.Channels(2).XAt(39), 975.0);
    EXPECT_EQ(s.Scope.Channels(2).YAt(0), -3.0);
    EXPECT_EQ(s.Scope.Channels(2).Name(), "Flow");
    // The curve colours differ from the check box fonts: the Flow curve is lime beside a blue
    // caption, and Q is blue beside a green one.
    EXPECT_EQ(s.Scope.Channels(2).Color(), ui::clLime);
    EXPECT_EQ(s.Scope.Channels(1).Color(), ui::clBlue);
    EXPECT_EQ(s.Scope.Channels(0).Count(), 1000u);
    EXPECT_DOUBLE_EQ(s.SR, 0.04);
    // Steps 0 and 1: skipped, one line each.
    feed(1, radialFrame(1, 0));
    feed(1, radialFrame(2, 1));
    RawSaveFlag.exchange(0);
    EXPECT_EQ(messages("ADC_Stm7_display", "TMainForm::ProcessRadialFrame", "WARN").size(), 2u);
    EXPECT_EQ(s.Scope.Channels(2).Count(), 40u);
    const std::vector<std::string> lines = readLines(TembraTableName);
    // Saving was on for all three frames, so a single line shows that the two skipped ones were
    // not written either.
    ASSERT_EQ(lines.size(), 1u);
    const std::vector<std::string> fields = split(lines[0], ';');
    // Counter, time and 40 flow values make 42 closed fields, plus the empty one after the last
    // separator. The last value is 39 - 3 = 36, in field 41.
    ASSERT_EQ(fields.size(), 43u);
    EXPECT_EQ(fields[0], "1");
    EXPECT_EQ(fields[2], "-3");
    EXPECT_EQ(fields[41], "36");
    // With C2 unticked only I and Q are plotted; the text still comes on thinned frames.
    s.ClearAllChannels();
    s.CheckBoxCh2.SetChecked(false);
    for (uint32_t k = 3; k < 6; ++k) feed(1, radialFrame(k, 25));
    EXPECT_EQ(s.Scope.Channels(2).Count(), 0u);
    EXPECT_EQ(s.Scope.Channels(0).Count(), 1000u);
    EXPECT_EQ(status(1).rfind("Rad_D [", 0), 0u) << status(1);
    EXPECT_TRUE(exceptions_.empty());
    EXPECT_TRUE(messageTexts().empty());
}

TEST_F(Fw7Boards, AnUnknownKindIsAnErrorForEveryFrame) {
    boards();
    // The start of the serial number is compared with regard to case: "PRE_D" is not the pressure
    // board's "Pre_D".
    DeviceSlots[0].serialNumber = "PRE_D_0000";
    feed(0, frame(0, 0));
    feed(0, frame(0, 1));
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{"Undefined board description",
                                                        "Undefined board description"}));
    std::vector<uint8_t> bad = frame(1, 0);
    // Damage in the second byte of a radial frame also ends in the exception dialog, not in the
    // message for an unknown board.
    bad[1] = 0;
    feed(1, bad);
    EXPECT_EQ(exceptions_.size(), 1u);
}

// The start command names the channels of identity-7 boards before they start.
TEST_F(Fw7Boards, StartNamesTheChannelsFirst) {
    boards();
    form().btnReadRawDataClick(nullptr);
    ASSERT_EQ(form().AcquisitionFlag.load(), 1);
    // Checked right after the start command, before the test waits for any frames.
    EXPECT_EQ(scope(0).ChannelBox(0).Hint(), "Pressure in mmHg");
    EXPECT_EQ(scope(1).ChannelBox(2).Caption(), "Flow");
    ASSERT_TRUE(ui::Application::WaitFor([&] { return form().ProcessedFrames[0] >= 3; }, 20000));
    form().btnStopReadRawDataClick(nullptr);
    EXPECT_GT(scope(0).Scope.Channels(0).Count(), 0u);
}

// With the probe status shown, the window's status field names the probe of the connector the
// diagram shows, not whichever connector's status the frame carries last.
TEST_F(Fw7Display, TheStatusFieldShowsTheConnectorTheDiagramShows) {
    connect({withProbes(0, kBubble, kFlow)});
    CtrlPanelDlg->ShowProbeStatus.SetChecked(true);
    bool error = false;
    const std::string bubble = TMainForm::ProbeStatusCodeText(0x36, error);
    const std::string flow = TMainForm::ProbeStatusCodeText(0x96, error);
    // One step of the test: the connector to choose, the selection value it has to give, the probe
    // text that must appear, and the other probe's text that must not.
    struct Case {
        ui::TRadioButton* connector;
        int32_t selected;
        std::string shown, hidden;
    };
    uint32_t index = 0;
    // Going back to connector 1 at the end shows that the field follows the selection both ways
    // and does not stay at the last text.
    for (const Case& c : {Case{&DiagramForm->rbConnector1, 0, bubble, flow},
                          Case{&DiagramForm->rbConnector2, 1, flow, bubble},
                          Case{&DiagramForm->rbConnector1, 0, bubble, flow}}) {
        c.connector->SetChecked(true);
        // The click handler is called explicitly after the button is set, as in connect(); the
        // assertion below then confirms the stored selection.
        DiagramForm->rbConnectorClick(nullptr);
        // Makes this one frame due for display, so that the field is renewed in each round.
        DeviceSlots[0].redrawSkipCounter = 100;
        feed(0, frame(0, index++));
        ASSERT_EQ(DiagramForm->SelectedConnector.load(), c.selected);
        const std::string field = form().HTMLStaticTextProbeStatus.Caption();
        EXPECT_NE(field.find(c.shown), std::string::npos) << field;
        EXPECT_EQ(field.find(c.hidden), std::string::npos) << field;
        EXPECT_EQ(form().LastProbeStatusText(), c.shown);
    }
}
