// The diagram window with the service window's frame processing: simulated old-protocol boards
// read through the real transport, the window's settings in the parameter set file, raw-data
// saving, the timing switches and the measuring state of the window.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "Adc_diagrams.h"
#include "HdrRawDataExplorer.h"
#include "ThreadReadRawData.h"
#include "form_fixture.h"
#include "rawgen.h"

using namespace Globalvariables;
namespace fs = std::filesystem;

namespace {

// A 40 us period gives 25000 samples per second, spread over 1024 bins: about 24.4 Hz each, so bin
// 80 lies at 1953.125 Hz.
constexpr double kBin = 25000.0 / 1024;  // Hz per bin at the old boards' 40 us
// The text expected right after the three marker bytes at the start of a saved raw file.
const char* const kDescription = "The first 4512 bytes are reserved for data descriptions";

// Binary mode matters here: the saving test compares the saved frames byte by byte and checks the
// size as a multiple of the record length.
std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::vector<std::string> readLines(const fs::path& path) {
    std::ifstream f(path);
    std::vector<std::string> out;
    for (std::string l; std::getline(f, l);) out.push_back(l);
    return out;
}

// Without noise the spectrum peak and the statistics follow from the tone alone, so the tests can
// compare against fixed numbers. A tone on a whole bin puts its peak exactly on one point of the
// frequency axis.
rawgen::Scene toneScene(double bins) {
    rawgen::Scene s;
    s.noise = 0;
    s.toneAmplitude = 400;
    s.toneHz = bins * kBin;
    return s;
}

// Shared ground of the tests. It starts and stops simulated boards, opens the window on demand,
// and can also bypass the transport by placing a generated frame in a board's buffer for
// ProcessRawFrame.
class Diagrams : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        forgetDialogs();
    }
    void TearDown() override {
        // The stop flags go up before the wait, so that the reading threads have a reason to end.
        // The base teardown follows only after the wait, because the threads work with objects
        // that it takes down.
        for (auto& f : form().StopFlag) f.exchange(1);
        ThreadReadRawData::WaitUntilEnded(kMaxDevices, 10000);
        FormTest::TearDown();
    }
    // Two identity-6 boards scanned and connected from the service window; board 0 carries a
    // tone in bin 80, board 1 one in bin 160.
    void oldBoards() {
        FirmwareIdentity = 6;
        std::vector<boardsim::BoardConfig> c = {boardsim::BoardConfig::oldBoard(0),
                                                boardsim::BoardConfig::oldBoard(1)};
        c[0].scene = toneScene(80);
        c[1].scene = toneScene(160);
        // The scenes are kept before the configuration is moved into the bench, since streamFrame
        // later needs the same scenes to rebuild the frames.
        scenes_ = {c[0].scene, c[1].scene};
        boardsim::Bench::instance().configure(std::move(c));
        boardsim::Bench::instance().setSpeed(4.0);
        form().btnScanAndConnectClick(nullptr);
        ASSERT_EQ(deviceCount.load(), 2);
        ASSERT_TRUE(form().ScanConnectedAll);
        // Scanning and connecting may have raised dialogs. They are dropped so that a test's own
        // dialog checks start from nothing.
        forgetDialogs();
    }
    // Waits until both boards have processed the given number of frames beyond the counts at the
    // call. A frame finished before the call does not count, so a wait after a switch sees frames
    // handled in the new state.
    bool waitMore(uint32_t frames, int timeoutMs = 15000) {
        const std::array<uint32_t, 3> from = form().ProcessedFrames;
        return ui::Application::WaitFor(
            [&] {
                // The third counter is left out because only two boards are simulated; waiting for
                // it would run into the timeout.
                for (size_t b = 0; b < 2; ++b)
                    if (form().ProcessedFrames[b] < from[b] + frames) return false;
                return true;
            },
            timeoutMs);
    }
    // Switches the optional parts of the status text together. The hardware time stamp is not
    // among them; the test that needs it ticks its box separately.
    void liveParts(bool on) {
        TCtrlPanelDlg& p = *CtrlPanelDlg;
        for (ui::TCheckBox* b : {&p.CalculateAndShowRawDataStatistics, &p.ShowProbeStatus,
                                 &p.ShowAudioStatus, &p.ShowVss, &p.ShowBoardTemperature})
            b->SetChecked(on);
    }
    // The first call opens the window through the menu handler, later calls return the same one.
    // After recreate() the pointer is null again, so a reference taken earlier must not be used
    // any more.
    TDiagramForm& window() {
        if (!DiagramForm) form().itemDataDiagramViewClick(nullptr);
        return *DiagramForm;
    }
    // Frame `index` of board b's stream, as the board sends it: its clock counts from zero
    // at the start of measuring.
    std::vector<uint8_t> streamFrame(size_t b, uint32_t index) {
        // The copy keeps scenes_ unchanged. The start time has to be 0 because the frame bytes
        // include the board's clock, and a saved frame is compared with this one in full.
        rawgen::Scene streamed = scenes_[b];
        streamed.startTimeOfDayMs = 0;
        return rawgen::frame(streamed, rawgen::Layout::oldBoards(), index);
    }
    // Copies over the start of the existing buffer without resizing it, so the buffer must already
    // be at least as long as the frame.
    void loadFrame(uint8_t b, const std::vector<uint8_t>& frame) {
        std::copy(frame.begin(), frame.end(), DeviceSlots[b].frameBuffer.begin());
    }
    std::array<rawgen::Scene, 2> scenes_;
};

// ---- reading from the service window -----------------------------------------------------------

TEST_F(Diagrams, TwoOldBoardsFillTheirScopesSpectraAndTheSpectrogramOfBoardZero) {
    oldBoards();
    liveParts(true);
    CtrlPanelDlg->ShowVok1.SetChecked(true);
    CtrlPanelDlg->ShowVok2.SetChecked(true);
    // No test code has opened the window up to here; starting to read has to create and show it,
    // which the next check relies on.
    form().btnReadRawDataClick(nullptr);
    ASSERT_NE(DiagramForm, nullptr);
    TDiagramForm& w = *DiagramForm;
    ASSERT_EQ(form().AcquisitionFlag.load(), 1);
    EXPECT_TRUE(w.Visible());
    EXPECT_TRUE(w.rbDomainT.Checked());

    // The measuring state of the window.
    EXPECT_FALSE(w.tbtnStartReadingData.Enabled());
    EXPECT_TRUE(w.tbtnStopReadingData.Enabled());
    EXPECT_FALSE(w.tbtnLoadraw.Enabled());
    EXPECT_TRUE(w.tbtnSaveraw.Enabled());
    EXPECT_FALSE(w.ToolBar_OfflineDataCtrl.Visible());
    EXPECT_EQ(w.BorderStyle(), ui::bsDialog);
    EXPECT_FALSE(w.CloseEnabled());
    EXPECT_FALSE(w.FrameScope1.btnSaveScreenshot.Enabled());

    // Time domain: I, Q, reference and magnitude of both boards, 1024 points each.
    ASSERT_TRUE(waitMore(3));
    for (TScopeBase* f : {&w.FrameScope1, &w.FrameScope2}) {
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(f->Scope.Channels(c).Count(), 1024u) << f->Name() << " " << c;
        EXPECT_EQ(f->Scope.Channels(4).Count(), 0u);
        EXPECT_NE(f->StatusBar.Panels(0).Text().find("  [I: "), std::string::npos);
    }
    EXPECT_EQ(DeviceSlots[0].prtMicroseconds, 40);
    // No third board is connected, so its scope must not receive points.
    EXPECT_EQ(w.FrameScope3.Scope.Channels(0).Count(), 0u);

    // Frequency domain: each board's tone is the peak of its spectrum, at the tone's frequency.
    w.rbDomainF.SetChecked(true);
    // The wait after the switch lets frames pass through the spectrum calculation before the power
    // buffers are examined.
    ASSERT_TRUE(waitMore(3));
    for (size_t b = 0; b < 2; ++b) {
        const BoardDisplayBuffers& d = DeviceSlots[b].display;
        // The index of the largest power value picks the frequency from the axis array. Board 0
        // must give 1953.125 Hz and board 1 3906.25 Hz; the tolerance of 1 Hz is far below the bin
        // width, so a neighbouring bin fails.
        const auto peak = std::max_element(d.power.begin(), d.power.end()) - d.power.begin();
        EXPECT_NEAR(d.freqAxis[static_cast<size_t>(peak)], scenes_[b].toneHz, 1.0) << b;
        TScopeBase& f = *w.GetScopeFrame(static_cast<uint8_t>(b));
        EXPECT_EQ(f.Scope.Channels(0).Count(), 1024u);
        EXPECT_EQ(f.Scope.Channels(1).Count(), 1024u);
        // Channels 2 and 3 held 1024 points in the time domain, so the switch to the frequency
        // domain must have emptied them.
        EXPECT_EQ(f.Scope.Channels(2).Count(), 0u);
        EXPECT_EQ(f.Scope.Channels(3).Count(), 0u);
    }

    // Time-frequency domain: one column per frame of the first selected board, none of board 1.
    ASSERT_EQ(form().SelectedBoards, std::vector<uint8_t>{0});
    w.rbDomainTF.SetChecked(true);
    EXPECT_EQ(w.FrameSpect.ColumnCount, 0);
    // The count is taken after the switch has reset the columns and before any waiting, so the
    // difference afterwards equals the columns added. Columns from board 1 as well would make the
    // count too large.
    const uint32_t from = form().ProcessedFrames[0];
    ASSERT_TRUE(waitMore(4));
    EXPECT_EQ(static_cast<uint32_t>(w.FrameSpect.ColumnCount), form().ProcessedFrames[0] - from);
    EXPECT_EQ(w.FrameSpect.Spect.Caption(), "Spectrogram AB123");
    EXPECT_TRUE(w.FrameSpect.Visible());
    EXPECT_FALSE(w.FrameScope1.Visible());

    // Stopping reverses the measuring state checked above: starting, loading, closing and resizing
    // are available again.
    form().btnStopReadRawDataClick(nullptr);
    EXPECT_EQ(form().AcquisitionFlag.load(), 0);
    EXPECT_TRUE(w.tbtnStartReadingData.Enabled());
    EXPECT_FALSE(w.tbtnStopReadingData.Enabled());
    EXPECT_TRUE(w.tbtnLoadraw.Enabled());
    EXPECT_EQ(w.BorderStyle(), ui::bsSizeable);
    EXPECT_TRUE(w.CloseEnabled());
    EXPECT_FALSE(w.ToolBar_OfflineDataCtrl.Visible());
    EXPECT_TRUE(w.FrameScope1.btnSaveScreenshot.Enabled());

    // The status text of one known frame with every live part on: counter 77 after 76.
    w.rbDomainT.SetChecked(true);
    loadFrame(0, streamFrame(0, 76));
    // Frame index 76 carries counter 77. With 76 as the previous counter nothing is lost, which
    // gives the [0/77] in the text.
    DeviceSlots[0].statistics.prevFrameCounter = 76;
    DeviceSlots[0].statistics.lostFrames = 0;
    form().ProcessRawFrame(0);
    const std::string golden =
        "AB123  [0/77]  [I:  0.0  282.9][Q:  0.0  282.9][MAG: 400.1   0.2]  [REF:  0.0  0.0    0   "
        " 0]"
        "[Probe OK (ec=0x36)]  [Audio:0->OFF]   [Counter: 77    Iss: 0    Qss: 0    PEAKss: "
        "0][\xB5T\xB0: 58]";
    EXPECT_EQ(w.FrameScope1.StatusBar.Panels(0).Text(),
              "<FONT face=\"Segoe UI\" size=\"11\">" + golden + "</FONT>");
    liveParts(false);
    std::string text;
    // The same frame is evaluated a second time, so the previous counter is now 77 as well. With 0
    // lost the repeated counter leaves the number at 0.
    form().BuildLiveStatusText(0, text);
    EXPECT_EQ(text, "AB123  [0/77] ");
}

// Lost frames from the 24-bit counter, carried from frame to frame.
TEST_F(Diagrams, LostFramesFollowTheFrameCounter) {
    struct Case {
        const char* what;
        int32_t prev, lost;
        uint32_t counter;
        int32_t want;
    };
    // The wanted numbers agree with lost + counter - prev - 1, held at 0 from below. From 100 to
    // 104 with 1 lost that is 1 + 3 = 4; a repeated counter takes one off, 2 - 1 = 1; the wrap
    // from 16777215 to 0 gives a large negative number and therefore 0.
    const Case cases[] = {
        {"first frame after clearing, counter 1", 0, 0, 1, 0},
        {"first frame after clearing, counter 0", 0, 0, 0, 0},
        {"first frame after clearing, counter 50", 0, 0, 50, 49},
        {"consecutive", 41, 2, 42, 2},
        {"a gap of three numbers", 100, 1, 104, 4},
        {"the same counter twice", 42, 2, 42, 1},
        {"the same counter twice at 0 lost", 42, 0, 42, 0},
        {"wrap to 0", 16777215, 5, 0, 0},
    };
    // With no device counted the text shows VOK? in place of a serial number, as the expected
    // strings below have it.
    deviceCount = 0;
    liveParts(false);
    std::string text;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t>& fb = DeviceSlots[1].frameBuffer;
        std::fill(fb.begin(), fb.end(), 0);
        // The counter is stored in bytes 1 to 3 with the high byte first: 104 becomes 0, 0, 0x68.
        fb[1] = static_cast<uint8_t>(c.counter >> 16);
        fb[2] = static_cast<uint8_t>(c.counter >> 8);
        fb[3] = static_cast<uint8_t>(c.counter);
        // Both values are set for each case, so no case depends on the result of the one before.
        DeviceSlots[1].statistics.prevFrameCounter = c.prev;
        DeviceSlots[1].statistics.lostFrames = c.lost;
        form().BuildLiveStatusText(1, text);
        EXPECT_EQ(DeviceSlots[1].statistics.lostFrames, c.want);
        // The current counter becomes the previous one in each case, also after a wrap or a
        // repetition, so the next gap is measured from the latest frame.
        EXPECT_EQ(DeviceSlots[1].statistics.prevFrameCounter, static_cast<int32_t>(c.counter));
        EXPECT_EQ(text,
                  "VOK?  [" + std::to_string(c.want) + "/" + std::to_string(c.counter) + "] ");
    }
    // The clearing before a start sets both back.
    form().ClearRawDataBuffers();
    EXPECT_EQ(DeviceSlots[1].statistics.lostFrames, 0);
    EXPECT_EQ(DeviceSlots[1].statistics.prevFrameCounter, 0);

    // The hardware time stamp in BCD, a nibble above 9 as its value.
    CtrlPanelDlg->ShowHardwareTimeStamp.SetChecked(true);
    std::vector<uint8_t>& fb = DeviceSlots[1].frameBuffer;
    // Each nibble is printed as a number of its own: 0x3C gives 3 and 12, hence 312. The last two
    // bytes are a plain binary number with the high byte first, 0x01F4 = 500 milliseconds.
    const uint8_t stamp[5] = {0x12, 0x3C, 0x56, 0x01, 0xF4};
    std::copy(stamp, stamp + 5, fb.begin() + 10);
    form().BuildLiveStatusText(1, text);
    EXPECT_EQ(text, "VOK?  [0/0]  [12:312:56:500] ");
    // The statistics keep the millisecond part alone, not the whole time of day.
    EXPECT_EQ(DeviceSlots[1].statistics.timeStampMs, 500u);
}

// The sample period from the header and the reference statistics of a layout without reference.
TEST_F(Diagrams, SamplePeriodFromTheHeaderAndStatisticsOfTheBlocksAFrameHas) {
    FirmwareIdentity = 6;
    window();
    struct Case {
        int32_t hdr;
        uint8_t hi, lo;
        int32_t want;
    };
    // The wanted periods agree with (word + 1) / 48 in whole numbers: 0x077F = 1919 gives 40,
    // 0x002F = 47 gives 1 and 0x095F = 2399 gives 50. Where that yields zero, as for 0x002E = 46,
    // the period becomes 40. The word 0x8000 and a header of 512 bytes lead to 40 too.
    const Case cases[] = {{64, 0x07, 0x7F, 40}, {64, 0x00, 0x00, 40},  {64, 0x80, 0x00, 40},
                          {64, 0x00, 0x2F, 1},  {64, 0x00, 0x01, 40},  {64, 0x00, 0x2E, 40},
                          {64, 0x09, 0x5F, 50}, {128, 0x09, 0x5F, 50}, {512, 0x09, 0x5F, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hdr) + " " + std::to_string(c.hi) + " " +
                     std::to_string(c.lo));
        ASSERT_TRUE(SetRawFrameLayout(2048, 2048, 2048, c.hdr));
        std::vector<uint8_t>& fb = DeviceSlots[0].frameBuffer;
        std::fill(fb.begin(), fb.end(), 0);
        // The period word sits at byte 88 in a header of 128 bytes and at byte 40 in one of 64.
        // For 512 bytes the word at 40 is filled as well, but must have no effect.
        const size_t at = c.hdr == 128 ? 88 : 40;
        fb[at] = c.hi;
        fb[at + 1] = c.lo;
        // No case wants 7, so a period that was never written shows up as a failure.
        DeviceSlots[0].prtMicroseconds = 7;
        form().ProcessRawFrame(0);
        EXPECT_EQ(DeviceSlots[0].prtMicroseconds, c.want);
    }

    // Identity 2 is processed like 6; an undefined identity drops the frame with a box for each
    // frame, unless quiet.
    ASSERT_TRUE(SetRawFrameLayout(2048, 2048, 2048, 64));
    std::fill(DeviceSlots[0].frameBuffer.begin(), DeviceSlots[0].frameBuffer.end(), 0);
    FirmwareIdentity = 2;
    DeviceSlots[0].prtMicroseconds = 7;
    form().ProcessRawFrame(0);
    EXPECT_EQ(DeviceSlots[0].prtMicroseconds, 40);
    forgetDialogs();
    FirmwareIdentity = 8;
    DeviceSlots[0].prtMicroseconds = 7;
    form().ProcessRawFrame(0);
    // Two frames with the quiet flag off and one with it on: exactly two boxes must appear. The
    // period of 7 also survives, which shows that the frame is dropped before its header is
    // evaluated.
    form().ProcessRawFrame(0);
    QuietFlag = true;
    form().ProcessRawFrame(0);
    QuietFlag = false;
    EXPECT_EQ(DeviceSlots[0].prtMicroseconds, 7);
    auto shown = takeDialogs();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].request.text, " Undefined STM version identity: 8");
    // The statistics below need a defined identity again.
    FirmwareIdentity = 6;

    // Constant I, a Q ramp and a reference block; then the same buffer read as a layout
    // without reference: the reference statistics keep their reset values.
    ASSERT_TRUE(SetRawFrameLayout(2048, 2048, 2048, 64));
    std::vector<uint8_t>& fb = DeviceSlots[0].frameBuffer;
    for (int k = 0; k < 1024; ++k) {
        // Samples are stored low byte first, unlike the words in the header. For example -10 is
        // 0xFFF6 and is written as F6, FF.
        auto put = [&](size_t at, int16_t v) {
            fb[at] = static_cast<uint8_t>(v);
            fb[at + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
        };
        put(64 + 2 * static_cast<size_t>(k), 7);
        put(64 + 2048 + 2 * static_cast<size_t>(k), static_cast<int16_t>(k % 2 ? 10 : -10));
        put(64 + 4096 + 2 * static_cast<size_t>(k), static_cast<int16_t>(k % 2 ? -2000 : -1500));
    }
    form().CalcFrameStatistics(0);
    const BoardStatistics& st = DeviceSlots[0].statistics;
    EXPECT_EQ(st.meanI, 7.0f);
    EXPECT_EQ(st.stdI, 0.0f);
    EXPECT_EQ(DeviceSlots[0].display.iNoBaseline[5], 0.0f);
    EXPECT_EQ(st.meanQ, 0.0f);
    EXPECT_EQ(st.stdQ, 10.0f);
    EXPECT_EQ(st.meanMag, 10.0f);
    EXPECT_EQ(st.meanRef, -1750.0f);
    EXPECT_EQ(st.stdRef, 250.0f);
    // The search for the maximum starts at -1000. The samples here are -2000 and -1500, so none
    // replaces the start value and -1000 is reported instead of -1500.
    EXPECT_EQ(st.maxRef, -1000.0f) << "all samples below the start value";
    EXPECT_EQ(st.minRef, -2000.0f);
    ASSERT_TRUE(SetRawFrameLayout(2048, 2048, 0, 64));
    // The reset is needed because a frame without a reference block does not touch the reference
    // statistics; the mean of -1750 from above would otherwise remain.
    ResetBoardStatistics(0);
    form().CalcFrameStatistics(0);
    EXPECT_EQ(st.meanRef, 0.0f);
    EXPECT_EQ(st.stdRef, 0.0f);
    EXPECT_EQ(st.maxRef, -1000.0f);
    // This is the start value of the minimum search, left as it is because there was no sample to
    // compare.
    EXPECT_EQ(st.minRef, 1000000.0f);
    EXPECT_EQ(DeviceSlots[0].display.reference[3], 0.0f);
}

// The spectrogram column: band, thresholds, reversed axis copy and redraw countdown.
TEST_F(Diagrams, SpectrogramColumnsTakeTheBandAndThresholds) {
    FirmwareIdentity = 6;
    TFrameSpect& f = window().FrameSpect;
    // Eight bins are enough to follow by hand. The first axis value to reach -2 is at index 1 and
    // the first to reach 3 at index 6, so the band covers bins 1 to 5, the end bin excluded.
    std::array<float, 8> axis{-3, -2, -1, 0, 1, 2, 3, 4};
    std::array<float, 8> power{5, 50, 150, 0.5f, 99, 101, 7, 8};
    f.FreqMinHz = -2;
    f.FreqMaxHz = 3;
    f.ThresMin = 1;
    f.ThresMax = 100;
    f.AxisDirty = true;
    // With the immediate update off, the redraw countdown governs the drawing; it starts at 0, so
    // the first column is drawn.
    f.cbUpdateImmediately.SetChecked(false);
    f.RefreshCountdown = 0;
    f.ColumnCount = 0;
    f.Spect.Clear();
    form().AddSpectrumColumn(f, axis.data(), power.data(), 8);
    EXPECT_EQ(f.StartBin, 1u);
    EXPECT_EQ(f.EndBin, 6u);
    // The thresholds change the caller's array in place: 150 and 101 are cut to 100, and 0.5,
    // which is below the lower threshold of 1, becomes 0 rather than 1.
    EXPECT_EQ(power, (std::array<float, 8>{5, 50, 100, 0, 99, 100, 7, 8}));
    ASSERT_EQ(f.Spect.ColumnCount(), 1);
    EXPECT_EQ(f.Spect.Column(0), (std::vector<float>{50, 100, 0, 99, 100}));
    EXPECT_FALSE(f.AxisDirty);
    // The axis is copied in reverse, so the highest frequency comes first. The copy clears the
    // dirty flag.
    EXPECT_EQ(f.FreqAxis[0], 4.0f);
    EXPECT_EQ(f.FreqAxis[7], -3.0f);
    EXPECT_EQ(f.Scope.Channels(0).Count(), 5u);
    // Drawn at the first column, then at every sixth.
    std::vector<uint32_t> countdown{f.RefreshCountdown};
    for (int i = 0; i < 6; ++i) {
        form().AddSpectrumColumn(f, axis.data(), power.data(), 8);
        countdown.push_back(f.RefreshCountdown);
    }
    // A countdown of 0 means draw and reload with 5, other values just count down. Seven calls
    // therefore draw at the first and the seventh column.
    EXPECT_EQ(countdown, (std::vector<uint32_t>{5, 4, 3, 2, 1, 0, 5}));
    EXPECT_EQ(f.ColumnCount, 7);

    // No axis value reaches the upper limit: the end is kept, here below the new start.
    f.FreqMinHz = 4;
    f.FreqMaxHz = 50;
    const int columns = f.Spect.ColumnCount();
    form().AddSpectrumColumn(f, axis.data(), power.data(), 8);
    // The dirty flag is not set again here, yet the start bin moves to 7, where the axis reaches
    // 4: the band is looked up with each column. The end stays at 6, so the column would have 6 -
    // 7 = -1 values.
    EXPECT_EQ(f.StartBin, 7u);
    EXPECT_EQ(f.EndBin, 6u);
    EXPECT_EQ(f.Spect.ColumnCount(), columns) << "no column with a negative count";
    // End equal to start: a column without values.
    f.EndBin = 7;
    // The limit of 50 is still out of reach, so the end set by hand survives the call and the
    // length is 7 - 7 = 0. Such a column is still added, unlike one with a negative length.
    form().AddSpectrumColumn(f, axis.data(), power.data(), 8);
    EXPECT_EQ(f.Spect.ColumnCount(), columns + 1);
    EXPECT_EQ(f.Scope.Channels(0).Count(), 0u);
}

// With the hex view switched on, each frame of the first selected board shows its header copy.
TEST_F(Diagrams, HeaderOfTheFirstSelectedBoardInTheHexView) {
    FirmwareIdentity = 6;
    window();
    CtrlPanelDlg->ShowHexHeaderWhileReading.SetChecked(true);
    form().SelectedBoards = {0};
    loadFrame(1, rawgen::frame(toneScene(10), rawgen::Layout::oldBoards(), 4));
    form().ProcessRawFrame(1);
    EXPECT_TRUE(form().HeaderViewCopy[1].empty()) << "board 1 is not the selected board";
    // With nothing selected there is no first board to compare with, so the call has to return
    // without a copy.
    form().SelectedBoards.clear();
    form().ShowBoardHeaderInHexViewer(0);
    EXPECT_TRUE(form().HeaderViewCopy[0].empty());

    form().SelectedBoards = {0};
    const std::vector<uint8_t> frame = rawgen::frame(toneScene(10), rawgen::Layout::oldBoards(), 8);
    loadFrame(0, frame);
    form().ProcessRawFrame(0);
    ASSERT_NE(FormHdrRawExplorer, nullptr);
    EXPECT_TRUE(FormHdrRawExplorer->Visible());
    EXPECT_EQ(FormHdrRawExplorer->Caption(), "Morva Raw Data HexView");
    const TFrameHexViewer& v = FormHdrRawExplorer->FrameHexViewer;
    // The view gets the 64 header bytes, not the whole frame.
    ASSERT_EQ(v.HexGrid.BufferSize(), 64);
    // The view holds a pointer into HeaderViewCopy and not a copy of its own. That vector must
    // stay alive and in place for as long as the view shows it.
    EXPECT_EQ(v.HexGrid.GetBuffer(), form().HeaderViewCopy[0].data());
    // The next frame overwrites the frame buffer, not what the view shows.
    loadFrame(0, rawgen::frame(toneScene(10), rawgen::Layout::oldBoards(), 9));
    // Frames 8 and 9 differ in their counter, so a view reading the frame buffer directly would
    // fail this comparison.
    EXPECT_TRUE(std::equal(frame.begin(), frame.begin() + 64, v.HexGrid.GetBuffer()));
    FormHdrRawExplorer->Hide();
}

// ---- settings -----------------------------------------------------------------------------------

TEST_F(Diagrams, SettingsDefaultWrittenAtCloseAndReadBack) {
    FirmwareIdentity = 6;
    TDiagramForm& w = window();
    EXPECT_EQ(w.Caption(), form().Caption());
    EXPECT_TRUE(w.Visible());
    EXPECT_TRUE(w.rbConnector2.Checked());
    EXPECT_FALSE(w.rbConnector1.Checked());
    // The selected connector counts from 0, so the second button stands for 1.
    EXPECT_EQ(w.SelectedConnector.load(), 1);
    EXPECT_TRUE(w.rbDomainT.Checked());
    EXPECT_EQ(w.FrameSpect.edtFreqMax.Text(), "12500");
    EXPECT_EQ(w.FrameSpect.edtFreqMin.Text(), "-12500");
    EXPECT_EQ(w.FrameSpect.edtThresMax.Text(), "100");
    EXPECT_EQ(w.FrameSpect.edtThresMin.Text(), "0");
    EXPECT_TRUE(w.FrameSpect.cbUpdateImmediately.Checked());
    EXPECT_EQ(w.FrameSpect.FreqMinHz, -12500.0f);
    EXPECT_EQ(DisplayHold.load(), 0);

    // A second open shows the same window without reading the settings again.
    w.rbDomainF.SetChecked(true);
    // The domain was changed to F but not yet stored. Reading the settings again at this point
    // would put it back to T.
    form().itemDataDiagramViewClick(nullptr);
    EXPECT_EQ(DiagramForm, &w);
    EXPECT_TRUE(w.rbDomainF.Checked());

    w.rbConnector1.SetChecked(true);
    EXPECT_EQ(w.SelectedConnector.load(), 0);
    w.FrameSpect.edtFreqMax.SetText("5000");
    {
        // An edit that holds no number: its key is skipped, the others are written.
        auto h = std::move(w.FrameSpect.edtThresMin.OnChange);
        // The change handler is taken off while the invalid text goes in and is put back
        // afterwards, so the edit keeps the text until the settings are written.
        w.FrameSpect.edtThresMin.SetText("abc");
        w.FrameSpect.edtThresMin.OnChange = std::move(h);
    }
    w.FrameSpect.cbUpdateImmediately.SetChecked(false);
    w.Close();
    EXPECT_FALSE(w.Visible());
    EXPECT_EQ(DiagramForm, &w) << "hidden, not destroyed";
    TRvIniFile& ini = form().IniFile;
    // The default of -9 is no value the window writes here, so reading it back means that the key
    // is missing. This is how the skipped lower threshold is recognised below.
    EXPECT_EQ(ini.ReadFloat("DiagramSetting", "SelectedConnector", -9), 0);
    EXPECT_EQ(ini.ReadFloat("DiagramSetting", "Domain", -9), 1);
    EXPECT_EQ(ini.ReadFloat("ScopeSpectrogram", "SpectFreqMaxHz", -9), 5000);
    EXPECT_EQ(ini.ReadFloat("ScopeSpectrogram", "SpectFreqMinHz", -9), -12500);
    EXPECT_EQ(ini.ReadFloat("ScopeSpectrogram", "SpectThresMin", -9), -9);
    EXPECT_EQ(ini.ReadFloat("ScopeSpectrogram", "UpdateImmediately", -9), 0);
    EXPECT_EQ(ini.ReadFloat("Diagram2", "PlotMode", -9), 1);

    // The teardown of the windows stores what changed since.
    form().itemDataDiagramViewClick(nullptr);
    w.FrameSpect.edtThresMin.SetText("0");
    w.FrameSpect.edtThresMax.SetText("80");
    // Destroys and rebuilds the windows, so w refers to a window that no longer exists; the checks
    // after it use a new reference.
    recreate();
    EXPECT_EQ(DiagramForm, nullptr);
    EXPECT_EQ(form().IniFile.ReadFloat("ScopeSpectrogram", "SpectThresMax", -9), 80);
    TDiagramForm& again = window();
    EXPECT_TRUE(again.rbConnector1.Checked());
    EXPECT_TRUE(again.rbDomainF.Checked());
    EXPECT_EQ(again.FrameSpect.edtFreqMax.Text(), "5000");
    EXPECT_EQ(again.FrameSpect.edtThresMin.Text(), "0");
    EXPECT_FALSE(again.FrameSpect.cbUpdateImmediately.Checked());
    // A restored domain must also set up the scopes, with axis title and channel names, and not
    // just check the button.
    EXPECT_EQ(again.FrameScope1.Scope.XAxis().Title(), "Frequency [Hz]");
    EXPECT_EQ(again.FrameScope1.ChannelBox(1).Caption(), "AVG");

    // A stored connector of 5 checks neither button: the connector follows the button still
    // checked. Neither checked: the last value is written unchanged.
    form().IniFile.WriteFloat("DiagramSetting", "SelectedConnector", 5);
    again.ReadSettings();
    EXPECT_TRUE(again.rbConnector1.Checked());
    EXPECT_FALSE(again.rbConnector2.Checked());
    EXPECT_EQ(again.SelectedConnector.load(), 0);
    // Clearing the button and calling the handler by hand reaches a state with no connector
    // checked, which is stored as -1.
    again.rbConnector1.SetChecked(false);
    again.rbConnectorClick(nullptr);
    EXPECT_EQ(again.SelectedConnector.load(), -1);
    again.WriteSettings();
    EXPECT_EQ(form().IniFile.ReadFloat("DiagramSetting", "SelectedConnector", -9), -1);
    EXPECT_TRUE(takeDialogs().empty());
}

// ---- layout -------------------------------------------------------------------------------------

TEST_F(Diagrams, LayoutFollowsTheShownBoardsAndTheDomain) {
    FirmwareIdentity = 6;
    TDiagramForm& w = window();
    TCtrlPanelDlg& p = *CtrlPanelDlg;
    struct Case {
        bool v1, v2, v3;
    };
    const int panel = w.RawDataDiagram_PanelScopes.Height();
    for (const Case& c :
         {Case{true, true, true}, Case{false, true, false}, Case{true, false, true}}) {
        p.ShowVok1.SetChecked(c.v1);
        p.ShowVok2.SetChecked(c.v2);
        p.ShowVok3.SetChecked(c.v3);
        w.ArrangeDiagrams();
        // The flags add up as 0 or 1 each, giving the number of scopes that share the panel.
        const int n = c.v1 + c.v2 + c.v3;
        // In whole numbers this equals panel / n: with a height of 600 and three scopes it is 594
        // / 3 + 2 = 200. ArrangeBoardScopes is held to the same height below.
        const int h = (panel - 2 * n) / n + 2;
        EXPECT_EQ(w.FrameScope1.Visible(), c.v1);
        EXPECT_EQ(w.FrameScope2.Visible(), c.v2);
        EXPECT_EQ(w.FrameScope3.Visible(), c.v3);
        if (c.v1) {
            EXPECT_EQ(w.FrameScope1.Height(), h);
        }
        if (c.v3) {
            EXPECT_EQ(w.FrameScope3.Height(), h);
        }
        form().ArrangeBoardScopes();
        if (c.v1) {
            EXPECT_EQ(w.FrameScope1.Height(), panel / n);
        }
    }
    // None shown: no height changes.
    const int before = w.FrameScope1.Height();
    for (ui::TCheckBox* b : {&p.ShowVok1, &p.ShowVok2, &p.ShowVok3}) b->SetChecked(false);
    // The number of shown boards is the divisor of the height, so an arrangement with none has to
    // avoid the division and leave the old heights.
    w.ArrangeDiagrams();
    EXPECT_FALSE(w.FrameScope1.Visible() || w.FrameScope2.Visible() || w.FrameScope3.Visible());
    EXPECT_EQ(w.FrameScope1.Height(), before);

    // The time-frequency domain: the spectrogram alone; the connectors are off until a scope
    // set-up; a trend set-up checks T first.
    w.rbDomainTF.SetChecked(true);
    EXPECT_TRUE(w.FrameSpect.Visible());
    EXPECT_FALSE(w.rbConnector1.Enabled());
    // The board index counts from 0, so 1 sets up the second scope; the plot mode of the first
    // must stay 0.
    w.SetupTrendScope(1);
    EXPECT_TRUE(w.rbDomainT.Checked());
    EXPECT_FALSE(w.rbDomainF.Enabled());
    EXPECT_FALSE(w.PanelDomain.Enabled());
    EXPECT_TRUE(w.rbConnector1.Enabled());
    EXPECT_EQ(w.FrameScope2.Scope.XAxis().Title(), "Time [s]");
    EXPECT_EQ(w.FrameScope2.PlotMode, 2);
    EXPECT_EQ(w.FrameScope1.PlotMode, 0);
    EXPECT_EQ(DisplayHold.load(), 0);
    // Indices 0 to 2 have a scope. Beyond them the result is null, so a caller must check it
    // before use unless its index is known to be in range.
    EXPECT_EQ(w.GetScopeFrame(3), nullptr);

    // Identity 7 hides the option bar; an undefined one is refused and changes nothing.
    FirmwareIdentity = 7;
    w.ConfigDiagrams();
    EXPECT_FALSE(w.PanelDiagramOptions.Visible());
    FirmwareIdentity = 9;
    w.ConfigDiagrams();
    EXPECT_FALSE(w.PanelDiagramOptions.Visible());
    auto shown = takeDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.text, " Undefined STM version identity: 9");
}

// The window's buttons in the states of the board connection.
TEST_F(Diagrams, ButtonsFollowTheBoardStates) {
    FirmwareIdentity = 6;
    TDiagramForm& w = window();
    TMainForm& m = form();
    struct Case {
        const char* what;
        void (TMainForm::*state)();
        bool start, stop;
    };
    // The order of the rows matters: the inconsistent state leaves both buttons as they were, so
    // its result comes from the row before. It appears twice to cover both starting points.
    const Case cases[] = {
        {"connected", &TMainForm::UiStateConnected, true, false},
        {"boards inconsistent: both kept", &TMainForm::UiStateBoardsInconsistent, true, false},
        {"hardware fault", &TMainForm::UiStateHardwareFault, false, true},
        {"boards inconsistent after a fault", &TMainForm::UiStateBoardsInconsistent, false, true},
        {"disconnected", &TMainForm::UiStateDisconnected, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (m.*c.state)();
        EXPECT_EQ(w.tbtnStartReadingData.Enabled(), c.start);
        EXPECT_EQ(w.tbtnStopReadingData.Enabled(), c.stop);
    }
}

// ---- raw-data saving ----------------------------------------------------------------------------

TEST_F(Diagrams, SavingOnOffOnGivesTwoSetsOfFilesOfTheFramesRead) {
    oldBoards();
    form().btnReadRawDataClick(nullptr);
    TDiagramForm& w = *DiagramForm;
    // A frame is processed before saving is switched on, so the files begin in the middle of the
    // stream and not necessarily at counter 1.
    ASSERT_TRUE(waitMore(1));
    w.tbtnSaveraw.Click();
    EXPECT_TRUE(w.tbtnSaveraw.Down());
    EXPECT_EQ(RawSaveFlag.load(), 1);
    // A search from the end limited to position 0 is a test for the prefix; the rest of the name
    // varies from run to run.
    EXPECT_EQ(w.tbtnSaveraw.Caption().rfind("Saving Raw: " + dir_ + "/RawData_", 0), 0u);
    ASSERT_TRUE(waitMore(4));
    w.tbtnSaveraw.Click();
    EXPECT_FALSE(w.tbtnSaveraw.Down());
    EXPECT_EQ(w.tbtnSaveraw.Caption(), "Save Raw");
    EXPECT_TRUE(RawFileName[0].empty());
    // These frames pass with saving off, which separates the two sets of files.
    ASSERT_TRUE(waitMore(2));
    w.tbtnSaveraw.Click();
    ASSERT_TRUE(waitMore(4));
    // Reading stops while saving is still on, so stopping has to end the saving too. It does so
    // without the button's handler: the messages below list on, off and on, but no second off.
    form().btnStopReadRawDataClick(nullptr);
    EXPECT_EQ(w.tbtnSaveraw.Caption(), "Save Raw");
    EXPECT_EQ(RawSaveFlag.load(), 0);
    EXPECT_EQ(messages("ADC_Diagrams", "TDiagramForm::tbtnSaveRawDataClick"),
              (std::vector<std::string>{"Save raw data flag: 1", "Save raw data flag: 0",
                                        "Save raw data flag: 1"}));

    for (int b = 0; b < 2; ++b) {
        SCOPED_TRACE(b);
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(dir_)) {
            const std::string n = e.path().filename().string();
            if (n.rfind("RawData_", 0) == 0 &&
                n.find("_DEV" + std::to_string(b)) != std::string::npos)
                files.push_back(e.path());
        }
        ASSERT_EQ(files.size(), 2u);
        // One set serves both files of a board, so a frame found twice in one file or once in each
        // is noticed.
        std::set<uint32_t> counters;
        for (const fs::path& p : files) {
            EXPECT_EQ(p.extension(), ".rawvo2");
            const std::vector<uint8_t> data = readFile(p);
            // A record is one frame of 64 + 3 * 2048 = 6208 bytes. The description takes up one
            // record as well, so the file length must be a multiple of this.
            ASSERT_EQ(data.size() % 6208, 0u);
            // At least the description and one frame.
            ASSERT_GE(data.size(), 2u * 6208);
            EXPECT_TRUE(
                std::equal(data.begin(), data.begin() + 3, std::vector<uint8_t>(3, 0xFB).begin()));
            EXPECT_EQ(std::memcmp(data.data() + 3, kDescription, std::strlen(kDescription)), 0);
            // Starts behind the description record and steps from frame to frame.
            for (size_t at = 6208; at < data.size(); at += 6208) {
                const uint32_t c =
                    (uint32_t{data[at + 1]} << 16) | (uint32_t{data[at + 2]} << 8) | data[at + 3];
                // Counters start at 1. A 0 would wrap round in the subtraction below, where the
                // counter is turned into the frame index.
                ASSERT_GE(c, 1u);
                EXPECT_TRUE(counters.insert(c).second) << "frame " << c << " saved twice";
                // The generator returns the same bytes for the same scene and index, so the saved
                // frame can be checked in full against what the board sent.
                const std::vector<uint8_t> sent = streamFrame(static_cast<size_t>(b), c - 1);
                EXPECT_TRUE(
                    std::equal(sent.begin(), sent.end(), data.begin() + static_cast<long>(at)))
                    << c;
            }
        }
    }
}

TEST_F(Diagrams, SavingNamesByIdentityAndTheTablesOfIdentitySeven) {
    struct Case {
        int32_t identity;
        const char* ext;
    };
    FirmwareIdentity = 6;
    TDiagramForm& w = window();
    // The identity is changed with the window already open; the extension must follow the value at
    // the moment saving starts.
    for (const Case& c : {Case{2, ".rawvo2"}, Case{0, ".rawvo3"}, Case{8, ".rawvo3"}}) {
        FirmwareIdentity = c.identity;
        w.StartSavingRawData();
        // The names are made for all three boards, although none is connected.
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(fs::path(RawFileName[static_cast<size_t>(b)]).extension(), c.ext);
        EXPECT_NE(RawFileName[2].find("_DEV2"), std::string::npos);
        EXPECT_TRUE(PressureTableName.empty());
        w.StopSavingRawData();
    }

    FirmwareIdentity = 7;
    w.StartSavingRawData();
    ASSERT_FALSE(PressureTableName.empty());
    const std::vector<std::string> pressure = readLines(PressureTableName);
    const std::vector<std::string> tembra = readLines(TembraTableName);
    // One line means that the column titles are written when saving starts, before any frame has
    // been processed.
    ASSERT_EQ(pressure.size(), 1u);
    ASSERT_EQ(tembra.size(), 1u);
    EXPECT_EQ(std::count(pressure[0].begin(), pressure[0].end(), ';'), 102);
    EXPECT_EQ(std::count(tembra[0].begin(), tembra[0].end(), ';'), 42);
    EXPECT_EQ(pressure[0].rfind("Frame_Number;Time_Stamp_ms;Mean_Freq_0;", 0), 0u);
    EXPECT_NE(pressure[0].find(";Pressure_mmHg_19;State_P_0;State_ILC_0;PWM_Percent_0;"),
              std::string::npos);
    EXPECT_NE(tembra[0].find(";Mean_Freq_39;"), std::string::npos);
    EXPECT_FALSE(fs::exists(RawFileName[0])) << "raw files come with the first frame";
    // The name is copied because stopping clears the global one.
    const std::string firstTable = PressureTableName;
    w.StopSavingRawData();
    EXPECT_TRUE(PressureTableName.empty());
    // Switched on again within the same second: a new set, not the old one emptied.
    w.StartSavingRawData();
    // A name made from the time to the second alone would repeat here and open the first table
    // again.
    EXPECT_NE(PressureTableName, firstTable);
    EXPECT_TRUE(fs::exists(firstTable));
    w.StopSavingRawData();
    // One message for each start: three in the loop and two with identity 7.
    EXPECT_EQ(messages("ADC_Diagrams", "TDiagramForm::StartSavingRawData").size(), 5u);
}

// ---- timing switches ----------------------------------------------------------------------------

TEST_F(Diagrams, SenderModeDecidesWhetherCyclesCanBeSet) {
    struct Case {
        int mode;  // 0 Pulse, 1 CW
        bool box;
        bool enabled;
    };
    TMainForm& m = form();
    // The refresh converts the fields through the board arrays, which may change the mode: the
    // switch is looked at on its own.
    m.SetUpdateEnabled(false);
    // The wanted state follows the mode alone: CW blocks the cycles and Pulse allows them, whether
    // the box is checked or not.
    for (const Case& c :
         {Case{1, true, false}, Case{1, false, false}, Case{0, true, true}, Case{0, false, true}}) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.box ? " checked" : " unchecked"));
        m.AdvPanel_General_Mode.SetItemIndex(c.mode);
        // The handler depends on the parameter array, so the mode chosen in the field is first
        // transferred there; the next check confirms that it arrived.
        m.GetInputParamFromUiFields();
        ASSERT_EQ(f()[1], static_cast<float>(c.mode));
        // Setting the opposite first makes the second call a real change, whatever state the
        // previous case left behind.
        m.Timing_Sender_Enabled.SetChecked(!c.box);
        m.Timing_Sender_Enabled.SetChecked(c.box);
        m.Timing_Sender_EnabledClick(nullptr);
        EXPECT_EQ(m.Timing_Cycles.Enabled(), c.enabled);
        // A blocked field is also shown in grey, so colour and enabled state have to change
        // together.
        EXPECT_EQ(m.Timing_Cycles.Color(), c.enabled ? ui::clWindow : ui::TColor{0x808080});
    }
}

}  // namespace
