// Raw-data reading in the service window on simulated boards: start with its checks, the
// reading threads and their hand-over to the GUI thread, raw saving, the watchdog, stop and
// disconnect.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ADC_Stm7_detail.h"
#include "R4b4_globalvars.h"
#include "ThreadReadRawData.h"
#include "form_fixture.h"
#include "rawgen.h"
#include "rvlog.h"
#include "sys.h"

using boardsim::Fault;
using namespace Globalvariables;

namespace {

constexpr int32_t kFrame = 4512;
const char* const kDescription = "The first 4512 bytes are reserved for data descriptions";

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

int64_t nowMs() {
    return sys::monotonicMicros() / 1000;
}

// A board that refuses its start request: the refusal is armed when the start of that board is
// traced, after the probe check's own exchanges with it.
std::shared_ptr<boardsim::Board> gRefusing;
std::string gRefuseTrigger;
void refuseOnTrace(const char* record) {
    if (gRefusing && record && std::strstr(record, gRefuseTrigger.c_str())) {
        gRefusing->inject(Fault::RefusedStatus, 1);
        gRefusing.reset();
    }
}

// The description block that opens every raw-data file of `size` bytes per record.
void expectDescriptionBlock(const std::vector<uint8_t>& file, size_t size) {
    ASSERT_GE(file.size(), size);
    for (size_t i = 0; i < size; ++i) {
        uint8_t want = 0;
        if (i < 3)
            want = 0xFB;
        else if (i >= 125 && i < 128)
            want = 0xFE;
        else if (i >= 3 && i < 58)
            want = static_cast<uint8_t>(kDescription[i - 3]);
        ASSERT_EQ(file[i], want) << "byte " << i;
    }
}

class Measuring : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        ASSERT_TRUE(SetRawFrameLayout(2000, 2000, 0, 512));
        forgetDialogs();
    }
    void TearDown() override {
        // No test leaves a reading thread behind.
        for (auto& f : form().StopFlag) f.exchange(1);
        ThreadReadRawData::WaitUntilEnded(kMaxDevices, 10000);
        FormTest::TearDown();
    }
    // Boards with a USB time-out of `timeoutMs` board milliseconds.
    void boards(std::vector<boardsim::BoardConfig> c, double speed, int32_t timeoutMs = 2000) {
        attach(std::move(c), speed);
        SetUsbTimeOutMs(timeoutMs);
    }
    void boards(int n, double speed, int32_t timeoutMs = 2000) {
        std::vector<boardsim::BoardConfig> c;
        for (int i = 0; i < n; ++i) c.push_back(boardsim::BoardConfig::firmware7(i));
        boards(std::move(c), speed, timeoutMs);
    }
    std::string rawName(int b) const {
        return dir_ + "/RawData_DEV" + std::to_string(b) + ".rawvo3";
    }
    void saveRaw(int boards) {
        for (int b = 0; b < boards; ++b) {
            RawFileName[static_cast<size_t>(b)] = rawName(b);
            RawHeaderWritten[static_cast<size_t>(b)] = 0;
        }
        RawSaveFlag.exchange(1);
    }
    bool waitFrames(int boards, uint32_t frames, int timeoutMs = 10000) {
        return ui::Application::WaitFor(
            [&] {
                for (int b = 0; b < boards; ++b)
                    if (form().ProcessedFrames[static_cast<size_t>(b)] < frames) return false;
                return true;
            },
            timeoutMs);
    }
    // OUT messages of board i that carry `code` in bytes 3 to 9.
    size_t requestsTo(size_t i, uint8_t code) {
        size_t n = 0;
        for (const auto& m : board(i)->received())
            if (m.size() == 64 && fw7::IsAnswerOf(m.data(), code)) ++n;
        return n;
    }
    std::vector<std::string> shownTexts() {
        std::vector<std::string> out;
        for (const ui::DialogRecord& r : takeDialogs()) out.push_back(r.request.text);
        return out;
    }
};

// ---- raw-data file writer -----------------------------------------------------------------

TEST_F(Measuring, RawFileWriterRecordsFollowTheDescriptionBlock) {
    struct Case {
        const char* name;
        int32_t I, Q, Ref, Hdr;  // layout
        int32_t saveFlag;
        bool named;
        size_t received;  // bytes of each frame that arrived (the rest is zero)
        bool existing;    // the file holds 10 bytes before
        size_t frames;
    };
    const Case cases[] = {
        {.name = "4512, three frames",
         .I = 2000,
         .Q = 2000,
         .Ref = 0,
         .Hdr = 512,
         .saveFlag = 1,
         .named = true,
         .received = 4512,
         .existing = false,
         .frames = 3},
        {.name = "6208 layout",
         .I = 2048,
         .Q = 2048,
         .Ref = 2048,
         .Hdr = 64,
         .saveFlag = 1,
         .named = true,
         .received = 6208,
         .existing = false,
         .frames = 2},
        {.name = "short frame, zero tail",
         .I = 2000,
         .Q = 2000,
         .Ref = 0,
         .Hdr = 512,
         .saveFlag = 1,
         .named = true,
         .received = 4000,
         .existing = false,
         .frames = 1},
        {.name = "existing file appended",
         .I = 2000,
         .Q = 2000,
         .Ref = 0,
         .Hdr = 512,
         .saveFlag = 1,
         .named = true,
         .received = 4512,
         .existing = true,
         .frames = 1},
        {.name = "saving off",
         .I = 2000,
         .Q = 2000,
         .Ref = 0,
         .Hdr = 512,
         .saveFlag = 0,
         .named = true,
         .received = 4512,
         .existing = false,
         .frames = 2},
        {.name = "negative flag",
         .I = 2000,
         .Q = 2000,
         .Ref = 0,
         .Hdr = 512,
         .saveFlag = -1,
         .named = true,
         .received = 4512,
         .existing = false,
         .frames = 2},
        {.name = "no file name",
         .I = 2000,
         .Q = 2000,
         .Ref = 0,
         .Hdr = 512,
         .saveFlag = 1,
         .named = false,
         .received = 4512,
         .existing = false,
         .frames = 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SetRawFrameLayout(c.I, c.Q, c.Ref, c.Hdr));
        const size_t f = static_cast<size_t>(FrameLayout.frameSize);
        const std::string file = dir_ + "/writer" + std::to_string(n++) + ".rawvo3";
        const std::vector<uint8_t> before(10, 0x77);
        if (c.existing)
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(before.data()), 10);
        RawFileName[0] = c.named ? file : "";
        RawHeaderWritten[0] = 0;
        RawSaveFlag.exchange(c.saveFlag);
        std::vector<std::vector<uint8_t>> sent;
        std::vector<uint8_t>& fb = DeviceSlots[0].frameBuffer;
        for (size_t k = 0; k < c.frames; ++k) {
            std::fill(fb.begin(), fb.end(), 0);
            for (size_t i = 0; i < c.received; ++i)
                fb[i] = static_cast<uint8_t>(i * 7 + k * 31 + 1);
            sent.emplace_back(fb.begin(), fb.begin() + static_cast<long>(f));
            form().WriteRawFrameToFile(0);
        }
        RawSaveFlag.exchange(0);
        if (c.saveFlag <= 0 || !c.named) {
            EXPECT_FALSE(std::filesystem::exists(file));
            continue;
        }
        std::vector<uint8_t> data = readFile(file);
        const size_t skip = c.existing ? 10 : 0;
        ASSERT_EQ(data.size(), skip + (c.frames + 1) * f);
        if (c.existing) {
            EXPECT_TRUE(std::equal(before.begin(), before.end(), data.begin()));
        }
        data.erase(data.begin(), data.begin() + static_cast<long>(skip));
        expectDescriptionBlock(data, f);
        for (size_t k = 0; k < c.frames; ++k)
            EXPECT_TRUE(std::equal(sent[k].begin(), sent[k].end(),
                                   data.begin() + static_cast<long>((k + 1) * f)))
                << "frame " << k + 1;
        if (c.received < f) {
            EXPECT_EQ(data[f + c.received], 0);
        }
    }
    // A new start of saving on the same board writes a new description block.
    RawFileName[0] = dir_ + "/again.rawvo3";
    RawHeaderWritten[0] = 0;
    RawSaveFlag.exchange(1);
    form().WriteRawFrameToFile(0);
    RawSaveFlag.exchange(0);
    EXPECT_EQ(readFile(dir_ + "/again.rawvo3").size(), 2u * FrameLayout.frameSize);
}

// ---- start, reading threads, stop and disconnect ------------------------------------------

// Two boards from the service window: checks, start, every frame once and in order on the GUI
// thread, the raw files byte-identical, then stop and disconnect within their bounds.
TEST_F(Measuring, TwoBoardsAreReadFrameByFrameIntoTheirRawFiles) {
    boards(2, 4.0);
    saveRaw(2);
    form().btnReadRawDataClick(nullptr);
    ASSERT_EQ(form().AcquisitionFlag.load(), 1);
    EXPECT_TRUE(shownTexts().empty());
    EXPECT_EQ(form().StatusBar.Panels(1).Text(), "Acquiring raw data running");
    EXPECT_EQ(ThreadReadRawData::Running(), 2);
    // The connection check read board 0 only; each board got one start request.
    EXPECT_EQ(requestsTo(0, 0x80), 1u);
    EXPECT_EQ(requestsTo(1, 0x80), 1u);
    const auto probeLines =
        messages("ADC_Stm7", "TMainForm::CheckProbeBeforeStartMeasuring", "INFO");
    ASSERT_EQ(probeLines.size(), 3u);
    EXPECT_EQ(probeLines[1], "Probe status of device 0x" + sdktrace::handleHex(handle(0)) +
                                 ": C1=0x36 C2=0x32 C3=0x32");

    ASSERT_TRUE(waitFrames(2, 30));

    const int64_t stopStart = nowMs();
    form().btnStopReadRawDataClick(nullptr);
    const int64_t stopMs = nowMs() - stopStart;
    EXPECT_LT(stopMs, 3000);
    EXPECT_EQ(ThreadReadRawData::Running(), 0);
    EXPECT_EQ(form().AcquisitionFlag.load(), 0);
    EXPECT_EQ(form().StatusBar.Panels(1).Text(), "Acquiring raw data stopped");
    EXPECT_EQ(LastResult.load(), 0);
    EXPECT_FALSE(board(0)->streaming());
    EXPECT_FALSE(board(1)->streaming());
    EXPECT_TRUE(RawFileName[0].empty());
    EXPECT_EQ(RawSaveFlag.load(), 0);

    const rawgen::Layout layout = rawgen::Layout::firmware7();
    for (size_t b = 0; b < 2; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(board(b)->framesLost(), 0u);
        const std::vector<uint8_t> file = readFile(rawName(static_cast<int>(b)));
        ASSERT_EQ(file.size() % kFrame, 0u);
        const uint32_t processed = form().ProcessedFrames[b];
        // Saving ends before the stop flags rise: a frame read meanwhile is shown, not saved.
        const uint32_t saved = static_cast<uint32_t>(file.size() / kFrame) - 1;
        EXPECT_GE(saved, 30u);
        EXPECT_TRUE(saved == processed || saved + 1 == processed) << saved << " of " << processed;
        expectDescriptionBlock(file, kFrame);
        // The board's clock counts from zero at the start of measuring.
        rawgen::Scene streamed = board(b)->config().scene;
        streamed.startTimeOfDayMs = 0;
        for (uint32_t k = 0; k < saved; ++k) {
            const std::vector<uint8_t> want = rawgen::frame(streamed, layout, k);
            ASSERT_TRUE(std::equal(want.begin(), want.end(),
                                   file.begin() + static_cast<long>((k + 1) * kFrame)))
                << "record " << k + 1;
        }
        EXPECT_EQ(form().LastProcessedFrame[b], rawgen::frame(streamed, layout, processed - 1));
        // The hand-over copied 4512 bytes into the 6784-byte frame buffer.
        EXPECT_EQ(DeviceSlots[b].frameBuffer.size(), kFrameBufferBytes);
    }

    const int64_t discStart = nowMs();
    form().btnDisconnectClick(nullptr);
    EXPECT_LT(nowMs() - discStart, 2000);
    EXPECT_EQ(deviceCount.load(), 0);
    EXPECT_EQ(form().StatusBar.Panels(1).Text(), "Device(s) disconnected");
}

// Disconnect while the threads still read: they are stopped and have returned before any
// device is closed.
TEST_F(Measuring, DisconnectWhileReadingEndsTheThreadsFirst) {
    boards(2, 4.0);
    form().btnReadRawDataClick(nullptr);
    ASSERT_TRUE(waitFrames(2, 5));
    const int64_t start = nowMs();
    form().btnDisconnectClick(nullptr);
    EXPECT_LT(nowMs() - start, 4000);
    EXPECT_FALSE(board(0)->streaming());
    EXPECT_FALSE(board(1)->streaming());
    EXPECT_EQ(ThreadReadRawData::Running(), 0);
    EXPECT_EQ(deviceCount.load(), 0);
    EXPECT_EQ(form().AcquisitionFlag.load(), 0);
    EXPECT_TRUE(shownTexts().empty());
}

// Destroying the windows while boards are read (DSK_Deinit) ends the reading threads before the
// main form whose flags they use is freed.
TEST_F(Measuring, DestroyingTheWindowsWhileReadingEndsTheThreadsFirst) {
    boards(2, 4.0);
    form().btnReadRawDataClick(nullptr);
    ASSERT_TRUE(waitFrames(2, 5));
    recreate();
    EXPECT_EQ(ThreadReadRawData::Running(), 0);
    EXPECT_EQ(form().AcquisitionFlag.load(), 0);
}

// The watchdog reset goes out in passes 11, 22, 33, ... while enabled; every pass here brings a
// frame, so the passes are the frames processed.
TEST_F(Measuring, WatchdogResetEveryEleventhPassWhileEnabled) {
    for (uint8_t enabled : {uint8_t{1}, uint8_t{0}}) {
        SCOPED_TRACE(int(enabled));
        boards(1, 4.0);
        form().ProcessedFrames = {};
        DeviceSlots[0].watchdog.enabled = enabled;
        DeviceSlots[0].watchdog.counter = 5;
        form().btnReadRawDataClick(nullptr);
        ASSERT_TRUE(waitFrames(1, 40));
        for (auto& f : form().StopFlag) f.exchange(1);
        ASSERT_TRUE(ThreadReadRawData::WaitUntilEnded(1, 5000));
        const uint32_t passes = form().ProcessedFrames[0];
        if (enabled) {
            EXPECT_EQ(requestsTo(0, 0x25), passes / 11);
            EXPECT_EQ(DeviceSlots[0].watchdog.counter, passes % 11);
        } else {
            EXPECT_EQ(requestsTo(0, 0x25), 0u);
            EXPECT_EQ(DeviceSlots[0].watchdog.counter, 0);
        }
        EXPECT_EQ(DeviceSlots[0].watchdog.interval, 10);
        form().btnStopReadRawDataClick(nullptr);
        DeviceSlots[0].watchdog.enabled = 0;
        LVX_Deinit();
    }
}

// A stop flag other than 1 keeps the thread reading; time-outs hand nothing over.
TEST_F(Measuring, OnlyStopFlagOneEndsAThreadAndTimeOutsHandNothingOver) {
    boards(1, 20.0, 100);
    form().ResetAcquisitionState();
    new ThreadReadRawData(false, 0);
    ASSERT_TRUE(ui::Application::WaitFor([] { return ThreadReadRawData::Running() == 1; }, 2000));
    form().StopFlag[0].exchange(2);
    ui::Application::WaitFor([] { return false; }, 100);
    EXPECT_EQ(ThreadReadRawData::Running(), 1);
    EXPECT_EQ(form().ProcessedFrames[0], 0u);  // the board was not started: every read timed out
    form().StopFlag[0].exchange(1);
    EXPECT_TRUE(ThreadReadRawData::WaitUntilEnded(1, 2000));
    EXPECT_EQ(form().ThreadEndedFlag[0].load(), 1);
}

// A board lost while two boards read: its thread ends, the device reset runs once, the other
// thread ends through its stop flag.
TEST_F(Measuring, ALostBoardEndsItsThreadAndResetsOnce) {
    boards(2, 4.0);
    form().btnReadRawDataClick(nullptr);
    ASSERT_TRUE(waitFrames(2, 3));
    board(1)->unplug();
    ASSERT_TRUE(ui::Application::WaitFor(
        [] { return R4b4_globalvars::UsbErrorResetDone.load() == 1; }, 10000));
    EXPECT_TRUE(ThreadReadRawData::WaitUntilEnded(kMaxDevices, 5000));
    EXPECT_EQ(deviceCount.load(), 0);
    const auto texts = shownTexts();
    EXPECT_EQ(
        std::count(
            texts.begin(), texts.end(),
            "No usb connection to the device. Please check the connection and rescan the device"),
        1);
}

// Refusals of the start: nothing reads, the flags stay down, boards that started are stopped.
TEST_F(Measuring, StartRefusals) {
    struct Case {
        const char* name;
        int32_t identity;
        int boards;
        uint8_t c2OfBoard1;  // probe status on connector 2 of board 1
        bool refuseBoard1;   // board 1 refuses the start request
        bool quiet;
        std::vector<std::string> texts;
    };
    const std::string probeText =
        "A measurement can only be started if there is no probe connected or probe connected and "
        "returned code "
        "0x36 0x96 (C1) or 0x96 (C2).\n\nThe returned probe codes are:\n";
    const Case cases[] = {
        {"no board", 5, 0, 0x32, false, false, {" No usb board available"}},
        {"no board, quiet", 5, 0, 0x32, false, true, {}},
        // The start makes the diagram window, whose construction and set-up for the identity
        // refuse it as well, before the start itself does.
        {"identity 8", 8, 1, 0x32, false, false,
         std::vector<std::string>(3, " Undefined STM version identity: 8")},
        {"probe of board 1", 5, 2, 0x36, false, false, {"probe"}},
        {"board 1 refuses",
         5,
         2,
         0x32,
         true,
         false,
         {"Hand shake check result (10. Byte = 1): Status byte from hand shake array is 0x01 -> "
          "Something is broken",
          " Start measuring failed."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<boardsim::BoardConfig> cfg;
        for (int i = 0; i < c.boards; ++i) cfg.push_back(boardsim::BoardConfig::firmware7(i));
        if (c.boards > 1) cfg[1].scene.probes[1] = {2, c.c2OfBoard1};
        boardsim::Bench::instance().clear();
        deviceCount = 0;
        if (c.boards > 0) boards(std::move(cfg), 20.0);
        FirmwareIdentity = c.identity;
        QuietFlag = c.quiet;
        if (c.refuseBoard1) {
            gRefusing = board(1);
            gRefuseTrigger = "Start Measurement 0x" + sdktrace::handleHex(handle(1));
            rvlog::traceLogger.SetCallback(
                refuseOnTrace);  // the last case: the capture is not needed again
        }
        forgetDialogs();
        form().btnReadRawDataClick(nullptr);
        QuietFlag = false;
        auto texts = shownTexts();
        if (c.texts == std::vector<std::string>{"probe"}) {
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0], probeText + "#Device 0x" + sdktrace::handleHex(handle(0)) +
                                    ": C1=0x36 C2=0x32 C3=0x32\n#Device 0x" +
                                    sdktrace::handleHex(handle(1)) + ": C1=0x36 C2=0x36 C3=0x32\n");
        } else {
            EXPECT_EQ(texts, c.texts);
        }
        EXPECT_EQ(form().AcquisitionFlag.load(), 0);
        EXPECT_EQ(ThreadReadRawData::Running(), 0);
        for (int i = 0; i < c.boards; ++i)
            EXPECT_FALSE(board(static_cast<size_t>(i))->streaming()) << i;
        if (c.refuseBoard1) {
            EXPECT_EQ(requestsTo(0, 0x80), 1u);
            // Both boards got a start request and are told to stop again.
            EXPECT_EQ(requestsTo(0, 0x82), 1u);
            EXPECT_EQ(requestsTo(1, 0x82), 1u);
            EXPECT_EQ(LastResult.load(), -2794);
        }
        FirmwareIdentity = 5;
        LVX_Deinit();
    }
}

// Simulated measuring: the panel's four values at their bounds reach every board; a value out of
// range starts no board.
TEST_F(Measuring, SimulatedStartTakesThePanelValues) {
    boards(2, 20.0);
    TCtrlPanelDlg& p = *CtrlPanelDlg;
    p.SimulatedMeasuringParameterCheckBox.SetChecked(true);
    auto set = [&](const char* a, const char* s, const char* b, const char* d) {
        p.EditSimParamAmpl.SetText(a);
        p.EditSimParamSlope.SetText(s);
        p.EditSimParamBubFreq.SetText(b);
        p.EditSimParamDoppFreq.SetText(d);
    };
    set("2000", "0", "24", "12500");
    form().btnReadRawDataClick(nullptr);
    auto texts = shownTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0],
              "The inputs for the simulated measurement are:\r\nAmplitude: 2000\r\nSlope: "
              "0\r\nBubFreq: 24\r\n"
              "DoppFreq: 12500\r\nOne of these parameters exceeded the parameter ranges. Please "
              "check the input!");
    EXPECT_EQ(texts[1], " Start simulated measuring failed.");
    EXPECT_EQ(requestsTo(0, 0x80), 0u);
    EXPECT_EQ(form().AcquisitionFlag.load(), 0);

    set("2000", "1000", "25", "0");
    form().btnReadRawDataClick(nullptr);
    EXPECT_TRUE(shownTexts().empty());
    ASSERT_EQ(form().AcquisitionFlag.load(), 1);
    for (size_t b = 0; b < 2; ++b) {
        const auto got = board(b)->received();
        auto start = std::find_if(got.begin(), got.end(), [](const auto& m) {
            return m.size() == 64 && fw7::IsAnswerOf(m.data(), 0x80);
        });
        ASSERT_NE(start, got.end());
        const std::vector<uint8_t> want{1, 0x07, 0xD0, 0x03, 0xE8, 0x00, 0x19, 0x00, 0x00};
        EXPECT_TRUE(std::equal(want.begin(), want.end(), start->begin() + 10)) << b;
        EXPECT_TRUE(board(b)->streaming());
    }
    form().btnStopReadRawDataClick(nullptr);
    EXPECT_EQ(ThreadReadRawData::Running(), 0);
    p.SimulatedMeasuringParameterCheckBox.SetChecked(false);
}

// The start request of one board that never answers: -2794 after the handshake time-out.
TEST_F(Measuring, StartRequestWithoutHandshakeFails) {
    boards(1, 50.0);
    board(0)->inject(Fault::NoAnswer, 1);
    EXPECT_EQ(form().StartMeasuringStm7(handle(0)), -2794);
    EXPECT_EQ(form().LastResult, -2794);
    EXPECT_EQ(LastResult.load(), -2794);
    board(0)->clearFaults();
    LastResult = 0;
    EXPECT_EQ(form().StartMeasuringStm7(handle(0)), 0);
    EXPECT_EQ(LastResult.load(), 0);
    EXPECT_TRUE(board(0)->streaming());
}

// ---- the form's commands ------------------------------------------------------------------

TEST_F(Measuring, DisconnectWritesItsStatusTextsAlsoWhenQuiet) {
    for (bool quiet : {true, false}) {
        SCOPED_TRACE(quiet);
        boards(1, 20.0);
        DeviceSlots[0].serialNumber = "AB";
        QuietFlag = quiet;
        form().btnDisconnectClick(nullptr);
        QuietFlag = false;
        EXPECT_EQ(form().StatusBar.Panels(1).Text(), "Device(s) disconnected");
        EXPECT_EQ(deviceCount.load(), 0);
        EXPECT_TRUE(DeviceSlots[0].serialNumber.empty());
        EXPECT_TRUE(shownTexts().empty());
        LVX_Deinit();
    }
}

TEST_F(Measuring, ScreenshotNamesAndExplorerLine) {
    EXPECT_EQ(TMainForm::ScreenshotFileName(2024, 6, 3, 9, 5, 3, 7),
              "Qurim_Screenshot_2024-06-03_09-05-03-007.png");
    EXPECT_EQ(TMainForm::ScreenshotFileName(2024, 6, 3, 14, 5, 9, 42),
              "Qurim_Screenshot_2024-06-03_14-05-09-042.png");
    // Headless there is no client area to draw: the failure reaches the caller.
    EXPECT_THROW(form().btnScreenshotClick(nullptr), std::runtime_error);

    FirmwareIdentity = 3;
    delete FormDebugDataExplorer;
    FormDebugDataExplorer = nullptr;
    form().btnDebugDataExplorerClick(nullptr);
    TFormDebugDataExplorer* first = FormDebugDataExplorer;
    form().btnDebugDataExplorerClick(nullptr);
    EXPECT_EQ(FormDebugDataExplorer, first);
    EXPECT_TRUE(first->Visible());
    const std::string line =
        "STM Ident: 3(0: UNDEFINED, 1: Solvik, 2: Halbrin, 3: Tarnex, 4: TEMBRA, 5: Kelvra, 6: "
        "QUILLO, 7: TEMBRA2, "
        "8: OTHER)";
    EXPECT_EQ(messages("ADC", "TMainForm::btnDebugDataExplorerClick", "INFO"),
              (std::vector<std::string>{line, line}));
    FirmwareIdentity = 5;
}

}  // namespace

namespace {

// Scan and connect of two old-protocol boards, then their calibration read and write and audio.
TEST_F(Measuring, OldProtocolBoardsAreScannedConnectedAndCalibrated) {
    FirmwareIdentity = 6;
    boardsim::Bench::instance().configure(
        {boardsim::BoardConfig::oldBoard(0), boardsim::BoardConfig::oldBoard(1)});
    boardsim::Bench::instance().setSpeed(20.0);
    form().btnScanAndConnectClick(nullptr);
    EXPECT_TRUE(shownTexts().empty());
    ASSERT_EQ(deviceCount.load(), 2);
    ASSERT_TRUE(form().ScanConnectedAll);
    EXPECT_EQ(DeviceSlots[0].serialNumber, "AB123_00010203-04050607-08090A0B");
    EXPECT_EQ(DeviceSlots[1].serialNumber, "AB124_10111213-14151617-18191A1B");
    ASSERT_EQ(form().AdvPanel_General_Device_ListBox.Items().Count(), 2);
    EXPECT_EQ(form().SelectedBoards, std::vector<uint8_t>{0});
    EXPECT_EQ(DeviceSlots[1].uiState, 0);
    form().itemMenuWritecalib.SetEnabled(true);
    form().AdvPanel_General_Device_ListBoxItemClick(nullptr, 1);
    form().AdvPanel_General_Device_ListBoxItemClick(nullptr, 1);
    EXPECT_EQ(form().StatusBar.Panels(1).Text(), "Selected " + DeviceSlots[1].serialNumber);
    EXPECT_EQ(form().SelectedBoards, std::vector<uint8_t>{1});
    EXPECT_FALSE(form().itemMenuWritecalib.Enabled());
    form().AdvPanel_General_Device_ListBoxItemClick(nullptr, 0);

    // The board of a handle becomes the only selected board, without a click.
    EXPECT_EQ(form().SelectBoardByHandle(handle(1)), 1);
    EXPECT_EQ(form().SelectedBoards, std::vector<uint8_t>{1});
    EXPECT_EQ(form().AdvPanel_General_Device_ListBox.ItemIndex(), 1);
    EXPECT_EQ(form().SelectBoardByHandle(nullptr), -1);
    EXPECT_EQ(form().SelectedBoards, std::vector<uint8_t>{1});

    board(1)->clearReceived();
    form().btnReadCalibClick(nullptr);
    EXPECT_EQ(form().StatusBar.Panels(1).Text(), "Read calib completed...");
    EXPECT_TRUE(form().itemMenuWritecalib.Enabled());
    const auto calib = board(1)->calibration();
    EXPECT_TRUE(std::equal(calib.begin(), calib.end(), calib_arr_ref->begin()));

    (*calib_arr_ref)[20] = static_cast<uint8_t>((*calib_arr_ref)[20] + 1);
    form().btnWriteCalibClick(nullptr);
    EXPECT_EQ(form().StatusBar.Panels(1).Text(), "Write calib completed...");
    EXPECT_EQ(form().LastResult, 0);
    const auto written = board(1)->calibration();
    EXPECT_TRUE(std::equal(written.begin(), written.end(), calib_arr_ref->begin()));
    EXPECT_NE(messages("ADC", "TMainForm::DispCommStatus").size(), 0u);

    // Old-protocol boards get the measuring-loop request from the USB-loop button too.
    board(1)->clearReceived();
    form().tbtnAudioOnUsbLoopClick(nullptr);
    EXPECT_EQ(requestsTo(1, 0x66), 0u);
    const auto got = board(1)->received();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back()[3], 0x65);
    EXPECT_EQ(got.back()[10], 1);
    EXPECT_TRUE(shownTexts().empty());
}

TEST_F(Measuring, HardwareValidation) {
    struct Case {
        const char* name;
        int boards;
        std::array<std::array<uint8_t, 3>, 3>
            record;  // application, hardware, hardware OK per slot
        bool result;
        std::vector<std::string> texts;
        std::array<int32_t, 3> codes;
    };
    const Case cases[] = {
        {"one good board", 1, {{{1, 2, 1}, {0, 0, 0}, {0, 0, 0}}}, true, {}, {1, 1, 1}},
        {"application numbers differ",
         2,
         {{{5, 2, 1}, {6, 2, 1}, {0, 0, 0}}},
         false,
         {"Boards have different application number (anwendungsnummer)!!!\n (board0 = 5\n   board1 "
          "= 6\n   board2 = "
          "0)"},
         {2, 2, 2}},
        {"hardware numbers differ",
         3,
         {{{1, 2, 1}, {1, 2, 1}, {1, 3, 1}}},
         false,
         {"Boards have different hardware number!!!\n (board0 = 2\n   board1 = 2\n   board2 = 3)"},
         {2, 2, 2}},
        {"unknown hardware number",
         2,
         {{{1, 4, 1}, {1, 4, 1}, {0, 0, 0}}},
         true,
         {"Undefined hardware number on board 0: HwNr=4",
          "Undefined hardware number on board 1: HwNr=4"},
         {2, 2, 1}},
        {"hardware not ok",
         2,
         {{{1, 2, 1}, {1, 2, 0}, {0, 0, 0}}},
         false,
         {"Application numbers do not match hardware numbers. Please reprogram the "
          "mC!\n(HardwareOK board0 = "
          "1\nHardwareOK board1 = 0\nHardwareOK board2 = 0 )"},
         {2, 2, 2}},
        {"connects stored nothing",
         2,
         {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
         false,
         {"Undefined hardware number on board 0: HwNr=0",
          "Undefined hardware number on board 1: HwNr=0",
          "Application numbers do not match hardware numbers. Please reprogram the "
          "mC!\n(HardwareOK board0 = "
          "0\nHardwareOK board1 = 0\nHardwareOK board2 = 0 )"},
         {2, 2, 2}},
    };
    explorer();
    for (const bool quiet : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (quiet ? ", quiet" : ""));
            QuietFlag = quiet;
            deviceCount = c.boards;
            for (size_t i = 0; i < 3; ++i) {
                DeviceSlots[i].uiState = 1;
                DeviceSlots[i].connectionSummary.fill(0);
                DeviceSlots[i].connectionSummary[0] = c.record[i][0];
                DeviceSlots[i].connectionSummary[1] = c.record[i][1];
                DeviceSlots[i].connectionSummary[2] = c.record[i][2];
            }
            forgetDialogs();
            clearTrace();
            explorer().GuiLog.AdvMemoLog.Lines().Clear();
            EXPECT_EQ(form().ValidateHardware(), c.result);
            EXPECT_EQ(shownTexts(), quiet ? std::vector<std::string>{} : c.texts);
            for (size_t i = 0; i < 3; ++i) EXPECT_EQ(DeviceSlots[i].uiState, c.codes[i]) << i;
            // Each finding's log lines go to the trace log and the GUI log alike.
            const auto lines = messages("ADC", "TMainForm::ValidateHardware");
            EXPECT_EQ(lines, guiLines());
            EXPECT_EQ(lines.empty(), c.texts.empty());
        }
    QuietFlag = false;
    deviceCount = 0;
}

}  // namespace

namespace {

// A scan while the threads read: reading stops before the transport is re-initialised.
TEST_F(Measuring, ScanWhileReadingStopsTheThreadsFirst) {
    boards(2, 4.0);
    form().btnReadRawDataClick(nullptr);
    ASSERT_TRUE(waitFrames(2, 3));
    form().btnScanAndConnectClick(nullptr);
    EXPECT_EQ(ThreadReadRawData::Running(), 0);
    EXPECT_EQ(form().AcquisitionFlag.load(), 0);
    EXPECT_EQ(deviceCount.load(), 2);
    EXPECT_TRUE(form().ScanConnectedAll);
    EXPECT_TRUE(shownTexts().empty());
}

}  // namespace

// A board whose header read is refused fails the probe check: the header buffer still holds what
// an earlier read left, which is no answer of that board.
TEST_F(Measuring, ARefusedHeaderReadFailsTheProbeCheck) {
    boards(2, 20.0);
    std::array<uint8_t, 9> codes{};
    ASSERT_TRUE(form().CheckProbeBeforeStartMeasuring(codes.data()));
    board(1)->inject(Fault::RefusedStatus, 1);
    forgetDialogs();
    EXPECT_FALSE(form().CheckProbeBeforeStartMeasuring(codes.data()));
    EXPECT_EQ(codes[0], 0x36);
    EXPECT_EQ(codes[3], 0);
    EXPECT_EQ(codes[4], 0);
    const auto texts = shownTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Read header data failed"), texts.end());
}
