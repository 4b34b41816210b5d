// The DSK_ exports in process: frame and lifecycle, result texts, identity and frame layout,
// start and stop, header data, raw transfer and watchdog, against simulated boards.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "ADC.h"
#include "ADC_detail.h"
#include "DataExplorer.h"
#include "Globalvariables.h"
#include "R4O3_GlobalVars.h"
#include "SDK_frame.h"
#include "SdkWindows.h"
#include "plovkit.h"
#include "sdk_fixture.h"
#include "sdk_trace.h"

namespace gv = Globalvariables;
using ::testing::HasSubstr;

namespace {

using Bytes = std::vector<uint8_t>;

class Exports : public SdkWindowsBoards {
  protected:
    // The main program's set-up sequence.
    void init(int32_t identity = 5) {
        gv::FirmwareIdentity = identity;
        DSK_Mute(1);
        ASSERT_EQ(DSK_Init(), 0);
        DSK_Mute(0);
        ASSERT_EQ(DSK_SetUsbRawDataSize(2000, 2000, 0, 512), 0);
        ASSERT_EQ(DSK_SetUsbTimeoutMilliSec(500), 500);
    }
    void* dev(size_t i) { return handle(i); }
    std::vector<Bytes> sent(size_t i) { return board(i)->received(); }
    size_t dialogsShown() { return ui::Responder::Shown().size(); }
    std::vector<std::string> sdkLines(const std::string& tag) { return messages("SDK", tag); }
};

// ---- result codes and texts ----

TEST(ExportTexts, EveryCodeGivesItsTextLengthAndZeroFilledBuffer) {
    struct Row {
        int32_t code;
        const char* text;
    };
    const Row rows[] = {
        {0, "ok"},
        {-2799, "Pointer to main form is null. It might be not initialized."},
        {-2797,
         "The device handle is invalid. Device might not be connected to host or not exist."},
        {-2773, "Read confirmation status array from usb device successfully"},
        {-2745, "Read handshake after stopped measurement failed"},
        {-2740,
         "Return byte = 21 -> Fehler im Byte[4] bei \"Zero_0\" aufgetretten ->  Flow sensor auto "
         "adjust failed!!!"},
        {-2734,
         "Return byte = 42 -> Der eingestellte Wert bei \"Flow_Zero\" ist ungleich der "
         "gew\xFCnschten Wert -> Flow sensor auto adjust failed!!!"},
        {-2733, "Status byte undefined"},
        {-2800, "Undefined error code"},
        {-2732, "Undefined error code"},
        {-2601, "Undefined error code"},
        {-2600, "Undefined error code"},
    };
    for (const Row& r : rows) {
        char buffer[300];
        std::memset(buffer, 0x55, sizeof buffer);
        int32_t length = -1;
        const int32_t n = DSK_GetErrorMessage(r.code, buffer, &length);
        SCOPED_TRACE(r.code);
        EXPECT_EQ(n, static_cast<int32_t>(std::strlen(r.text)));
        EXPECT_EQ(length, n);
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), r.text);
        EXPECT_TRUE(std::all_of(buffer + n, buffer + 256, [](char c) { return c == 0; }));
    }
    // Every own code has a text of its own, shorter than the buffer.
    for (int32_t code = -2799; code <= -2733; ++code) {
        char buffer[256];
        int32_t length = 0;
        DSK_GetErrorMessage(code, buffer, &length);
        EXPECT_NE(std::string(buffer, static_cast<size_t>(length)), "Undefined error code") << code;
        EXPECT_LT(length, 256);
    }
    // Outside the band the transport answers.
    for (int32_t code : {-2599, -2801, -1999, -1993, -7}) {
        char mine[256], theirs[256];
        int32_t a = 0, b = 0;
        EXPECT_EQ(DSK_GetErrorMessage(code, mine, &a), LVX_GetErrorMessage(code, theirs, &b));
        EXPECT_EQ(std::string(mine, static_cast<size_t>(a)),
                  std::string(theirs, static_cast<size_t>(b)));
    }
}

// ---- frame and lifecycle ----

TEST_F(Exports, BeforeInitTheFrameRefusesAndAfterDeinitAgain) {
    int probe = 0;
    gv::LastResult = -5;
    // F1: a null handle leaves the last result alone.
    EXPECT_EQ(sdkframe::RunHandler(nullptr, [](TMainForm&) {}), -2797);
    EXPECT_EQ(DSK_GetErrorCode(), -5);
    EXPECT_EQ(sdkframe::RunHandler(&probe, [](TMainForm&) { FAIL(); }), -2799);
    EXPECT_EQ(DSK_GetErrorCode(), -2799);
    EXPECT_EQ(DSK_SetUsbTimeoutMilliSec(250), -1);
    EXPECT_EQ(DSK_Mute(0), 0);
    EXPECT_EQ(DSK_GetErrorCode(), 0);

    EXPECT_EQ(DSK_Mute(1), 0);
    ASSERT_EQ(DSK_Init(), 0);
    TMainForm* first = MainForm;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(RvWaitbar, nullptr);
    EXPECT_NE(RvWaitbar->FormStyle(), ui::fsStayOnTop);  // quiet: not on top
    EXPECT_EQ(DSK_Init(), 0);
    EXPECT_EQ(MainForm, first);  // the windows are made once
    EXPECT_EQ(DSK_SetUsbTimeoutMilliSec(250), 250);
    EXPECT_THAT(messages("globalVariables", "SetUsbTimeOutMs"),
                ::testing::Contains("Set timeout 250ms"));

    // A handle that no device slot holds never reaches the handler.
    EXPECT_EQ(sdkframe::RunHandler(&probe, [](TMainForm&) { FAIL(); }), -2797);
    attach(1);
    MainForm->SetLastResult(-9);
    EXPECT_EQ(sdkframe::RunHandler(dev(0), [](TMainForm& f) { f.SetLastResult(-2773); }), -2773);
    EXPECT_EQ(DSK_GetErrorCode(), -2773);

    EXPECT_EQ(DSK_Deinit(), 0);
    EXPECT_EQ(MainForm, nullptr);
    EXPECT_EQ(CtrlPanelDlg, nullptr);
    EXPECT_EQ(sdkframe::RunHandler(dev(0), [](TMainForm&) { FAIL(); }), -2799);
    EXPECT_EQ(DSK_SetUsbTimeoutMilliSec(250), -1);
    EXPECT_EQ(DSK_Deinit(), 0);
    ASSERT_EQ(DSK_Init(), 0);
    EXPECT_NE(MainForm, nullptr);
    DSK_Test();
    EXPECT_EQ(DSK_GetErrorCode(), 0);
}

TEST_F(Exports, InitResetsLayoutAndWatchdogButKeepsIdentityAndReceiveBuffer) {
    ASSERT_EQ(DSK_SetStmFirmwareIdent(7), 0);
    ASSERT_EQ(DSK_SetUsbRawDataSize(2000, 2000, 0, 512), 0);
    DSK_SetWatchDogAvailable(1);
    ASSERT_EQ(DSK_Init(), 0);
    EXPECT_EQ(gv::FirmwareIdentity.load(), 7);
    EXPECT_EQ(gv::FrameLayout.frameSize, 6208);
    EXPECT_EQ(gv::PurgeBuffer.size(), 5u * 4512u);
    EXPECT_EQ(gv::DeviceSlots[2].watchdog.enabled, 0);
    // Identity 7 enables connectors 1 and 2 and selects 1.
    EXPECT_TRUE(MainForm->rbConnector2.Enabled());
    EXPECT_FALSE(MainForm->rbConnector3.Enabled());
    EXPECT_TRUE(MainForm->rbConnector1.Checked());
    // After a tear-down the purge and the stop still find a receive buffer.
    DSK_Deinit();
    EXPECT_TRUE(gv::PurgeBuffer.empty());
    DSK_SetStmFirmwareIdent(3);
    ASSERT_EQ(DSK_Init(), 0);
    EXPECT_EQ(gv::PurgeBuffer.size(), 5u * 6208u);
    EXPECT_FALSE(MainForm->rbConnector2.Enabled());
}

TEST_F(Exports, LoggingCallbackNullSilencesTheSdk) {
    DSK_SetStmFirmwareIdent(5);
    EXPECT_EQ(sdkLines("DSK_SetStmFirmwareIdent").size(), 1u);
    DSK_SetLoggingCallback(nullptr);
    DSK_SetStmFirmwareIdent(5);
    DSK_SetWatchDogAvailable(0);
    EXPECT_EQ(traceLines().size(), 1u);
}

// ---- identity and frame layout ----

TEST_F(Exports, FrameLayoutStoresWhatFitsAndRefusesTheRest) {
    init();
    struct Row {
        int32_t i, q, ref, hdr;
        int32_t result, samples, frame;
        bool box;
    };
    const Row rows[] = {
        {2000, 2000, 0, 512, 0, 1000, 4512, false},
        {2048, 2048, 2048, 64, 0, 1024, 6208, false},
        {2048, 2048, 2048, 512, 0, 1024, 6656, false},
        {2000, 1000, 0, 512, 0, 1000, 3512, true},   // stored after the box
        {2001, 2001, 0, 512, 0, 1000, 4514, false},  // odd I: truncated sample count
        {-2, -2, 0, 64, -2792, 1000, 4514, false},   // refused, the layout before kept
        {4096, 4096, 0, 512, -2792, 1000, 4514, false},
        {2000, 2000, 0, 1100, -2792, 1000, 4514, false},
        {2048, 2048, 2048, 1024, -2792, 1000, 4514, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.i << "," << r.q << "," << r.ref << "," << r.hdr);
        const size_t before = dialogsShown();
        EXPECT_EQ(DSK_SetUsbRawDataSize(r.i, r.q, r.ref, r.hdr), r.result);
        EXPECT_EQ(DSK_GetErrorCode(), r.result);
        EXPECT_EQ(gv::FrameLayout.iSamples, r.samples);
        EXPECT_EQ(gv::FrameLayout.frameSize, r.frame);
        EXPECT_EQ(gv::PurgeBuffer.size(), 5u * static_cast<size_t>(r.frame));
        ASSERT_EQ(dialogsShown() - before, r.box ? 1u : 0u);
        if (r.box) {
            EXPECT_EQ(ui::Responder::Shown().back().request.text,
                      "The number ob bytes of I and Q must be equal!");
        }
    }
    EXPECT_THAT(
        sdkLines("DSK_SetUsbRawDataSize"),
        ::testing::Contains("Set USB raw data size [bytes] I:2000, Q:1000, Ref:0, Hdr:512"));
}

TEST_F(Exports, IdentityAndWatchdogFlagAreStoredAndTraced) {
    gv::LastResult = -2790;
    EXPECT_EQ(DSK_SetWatchDogAvailable(2), 0);
    EXPECT_EQ(DSK_GetErrorCode(), -2790);  // the watchdog flag leaves the last result alone
    for (const gv::DeviceSlot& s : gv::DeviceSlots) EXPECT_EQ(s.watchdog.enabled, 2);
    EXPECT_THAT(sdkLines("DSK_SetWatchDogAvailable"),
                ::testing::ElementsAre("Set watchdog available: 2"));
    EXPECT_EQ(DSK_SetStmFirmwareIdent(8), 0);
    EXPECT_EQ(gv::FirmwareIdentity.load(), 8);
    // An identity outside the list is traced, refused and not stored.
    for (int32_t identity : {-1, 9}) {
        EXPECT_EQ(DSK_SetStmFirmwareIdent(identity), -2792);
        EXPECT_EQ(DSK_GetErrorCode(), -2792);
        EXPECT_EQ(gv::FirmwareIdentity.load(), 8);
    }
    const auto lines = sdkLines("DSK_SetStmFirmwareIdent");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1],
              "Set identification for firmware 4294967295 (0->Undefined, 1->Solvik, 2->Halbrin, "
              "3->Tarnex, 4->Tembra, 5->Kelvra, 6->QUILLO, 7->TEMBRA2, 8->manual configuration)");
    EXPECT_EQ(lines[2], "Identification -1 refused: not in the list; kept 8");
}

// ---- measurement start and stop ----

TEST_F(Exports, SimulatedStartSendsTheValuesAndLeavesThePreparedRequest) {
    init(5);
    attach(1);
    TFormDebugDataExplorer& x = explorer();
    board(0)->clearReceived();
    ASSERT_EQ(DSK_StartSimulatedMeasuring(dev(0), 300, 0, 25, 12500), 0);
    const auto s = sent(0);
    ASSERT_EQ(s.size(), 1u);
    Bytes expected(64, 0x80);
    expected[0] = 0xFC;
    expected[1] = expected[2] = 0x00;
    expected[63] = 0xFD;
    expected[10] = 0x01;
    const uint8_t values[] = {0x01, 0x2C, 0x00, 0x00, 0x00, 0x19, 0x30, 0xD4};
    std::copy(std::begin(values), std::end(values), expected.begin() + 11);
    EXPECT_EQ(s[0], expected);
    EXPECT_EQ(gv::DeviceSlots[0].requests[gv::START_MEASURING][10], 0x00);
    EXPECT_TRUE(board(0)->streaming());
    // The start released the window log for its own lines and holds it afterwards.
    const auto gui = guiLines();
    ASSERT_FALSE(gui.empty());
    EXPECT_TRUE(std::regex_search(
        gui[0],
        std::regex(
            R"(^\[\d\d-\d\d-\d{4} \d\d:\d\d:\d\d\.\d{3}\] \[#Plovkit#\] Start simulated measuring ampl: 300, slop: 0, bubfreq: 25, doppfreq: 12500$)")));
    EXPECT_TRUE(x.LogHeld.load());
    DSK_SetWatchDogAvailable(1);
    EXPECT_EQ(guiLines().size(), gui.size());
    EXPECT_EQ(DSK_StopMeasuring(dev(0)), 0);
    EXPECT_FALSE(board(0)->streaming());
    EXPECT_THAT(sdkLines("DSK_StopMeasuring"),
                ::testing::Contains("Check status_id ok -> Stop read successed"));
    EXPECT_EQ(gv::DeviceSlots[0].requests[gv::READ_HEADER_DATA][62], 0x42);
}

TEST_F(Exports, StartAndStopByIdentity) {
    struct Row {
        int32_t identity;
        bool oldBoard;
        int32_t simulated, start, stop;
    };
    const Row rows[] = {
        {7, false, -2799, 0, 0},  // no simulated signal on identity 7
        {6, true, -2799, 0, 0},   // the old board stops without a handshake
        {1, true, -2799, 0, 0},
        {9, false, -2799, 0, -2745},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.identity);
        init(r.identity);
        attach({r.oldBoard ? boardsim::BoardConfig::oldBoard(0, static_cast<uint8_t>(r.identity))
                           : boardsim::BoardConfig::firmware7(0, 5)});
        board(0)->clearReceived();
        EXPECT_EQ(DSK_StartSimulatedMeasuring(dev(0), 1, 2, 3, 4), r.simulated);
        EXPECT_TRUE(sent(0).empty());
        EXPECT_EQ(DSK_StartMeasuring(dev(0)), r.start);
        ASSERT_FALSE(sent(0).empty());
        EXPECT_EQ(sent(0)[0], Bytes(gv::DeviceSlots[0].requests[gv::START_MEASURING].begin(),
                                    gv::DeviceSlots[0].requests[gv::START_MEASURING].end()));
        EXPECT_EQ(DSK_StopMeasuring(dev(0)), r.stop);
        EXPECT_FALSE(board(0)->streaming());
        DSK_Deinit();
        LVX_Deinit();
    }
}

TEST_F(Exports, StopThatCannotConfirmFailsWithTheWarningUnlessQuiet) {
    init(5);
    attach(1);
    // A header of 64 bytes does not reach the status id in byte 120.
    ASSERT_EQ(DSK_SetUsbRawDataSize(2048, 2048, 2048, 64), 0);
    size_t before = dialogsShown();
    EXPECT_EQ(DSK_StopMeasuring(dev(0)), -2745);
    ASSERT_EQ(dialogsShown(), before + 1);
    EXPECT_EQ(ui::Responder::Shown().back().request.text,
              "Read handshake after stopped measurement failed");
    DSK_Mute(1);
    before = dialogsShown();
    EXPECT_EQ(DSK_StopMeasuring(dev(0)), -2745);
    EXPECT_EQ(dialogsShown(), before);
    // A refused handshake of the header request.
    DSK_SetUsbRawDataSize(2000, 2000, 0, 512);
    board(0)->inject(boardsim::Fault::RefusedStatus, 1, 3);
    EXPECT_EQ(DSK_StopMeasuring(dev(0)), -2745);
    EXPECT_THAT(sdkLines("DSK_StopMeasuring"),
                ::testing::Contains("Read handshake after stopped measurement failed"));
    EXPECT_EQ(DSK_GetErrorCode(), -2745);
}

// ---- handles ----

TEST_F(Exports, NullAndUnknownHandlesAreRefusedBeforeTheTransport) {
    init(5);
    attach(1);
    explorer().SetLogHold(false);
    int foreign = 0;
    uint8_t buf[64] = {};
    int32_t n = 0;
    for (void* h : {static_cast<void*>(nullptr), static_cast<void*>(&foreign)}) {
        gv::LastResult = -5;
        board(0)->clearReceived();
        EXPECT_EQ(DSK_Write(h, buf, 64, &n, 50, 0), -2797);
        EXPECT_EQ(DSK_Read(h, buf, 64, &n, 50, 0), -2797);
        EXPECT_EQ(DSK_Request(h, buf, 64, buf, 64, 50, 0), -2797);
        EXPECT_EQ(DSK_ResetWatchDog(h), -2797);
        EXPECT_EQ(DSK_PurgeDevice(h), -2797);
        EXPECT_EQ(DSK_GetAndCheckHandshake(h, 0x26), -2797);
        EXPECT_EQ(DSK_GetAndCheckConfirmationStatusArray(h, 0, buf), -2797);
        EXPECT_EQ(DSK_ReadHeaderData(h, 0x42, 64, buf), -2797);
        EXPECT_EQ(DSK_GetErrorCode(), -5);
        const int32_t expectLast = h ? -2797 : -5;
        EXPECT_EQ(DSK_SetWatchDogInterval(h, 25), -2797);
        EXPECT_EQ(DSK_StartMeasuring(h), -2797);
        EXPECT_EQ(DSK_StartSimulatedMeasuring(h, 1, 1, 25, 1), -2797);
        EXPECT_EQ(DSK_StopMeasuring(h), -2797);
        EXPECT_EQ(DSK_GetErrorCode(), expectLast);
        EXPECT_TRUE(sent(0).empty());
        // A null handle leaves the window log hold alone.
        if (!h) {
            EXPECT_FALSE(FormDebugDataExplorer->LogHeld.load());
        }
    }
}

// ---- header data ----

TEST_F(Exports, HeaderRequestCarriesTheIdentityAndDeliversTheHeader) {
    init(5);
    attach(1);
    for (uint8_t id : {uint8_t{0x42}, uint8_t{10}}) {
        board(0)->clearReceived();
        Bytes header(512, 0xAA);
        ASSERT_EQ(DSK_ReadHeaderData(dev(0), id, 512, header.data()), 0);
        Bytes request(64, id);
        request[0] = 0xFC;
        request[1] = request[2] = 0;
        std::fill(request.begin() + 3, request.begin() + 10, 0x26);
        request[63] = 0xFD;
        ASSERT_EQ(sent(0).size(), 1u);
        EXPECT_EQ(sent(0)[0], request);
        EXPECT_EQ(header[120], id);
        EXPECT_EQ(header[0], 0xFB);
    }
    const auto lines = sdkLines("DSK_ReadHeaderData");
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_THAT(lines[0], ::testing::EndsWith("[#Plovkit#] Read Header Data (0x26)"));
    EXPECT_THAT(lines[1],
                ::testing::StartsWith("Send read header data with ID request: fc,0,0,26,26,"));
    EXPECT_THAT(lines[2],
                ::testing::StartsWith("Read header data with ID (First 128 bytes): 251,"));
    EXPECT_EQ(std::count(lines[2].begin(), lines[2].end(), ','), 128);
    // The header receive buffer may be the caller's buffer.
    ASSERT_EQ(DSK_ReadHeaderData(dev(0), 7, 512, gv::DeviceSlots[0].commandBuffer.data()), 0);
    EXPECT_EQ(gv::DeviceSlots[0].commandBuffer[120], 7);
    EXPECT_EQ(gv::DeviceSlots[0].commandBuffer[0], 0xFB);
}

TEST_F(Exports, HeaderRequestRefusals) {
    init(5);
    attach(1);
    Bytes header(2048, 0xAA);
    // A count beyond the header receive buffer is a refused argument: nothing is sent.
    board(0)->clearReceived();
    EXPECT_EQ(DSK_ReadHeaderData(dev(0), 0x42, 1025, header.data()), -2792);
    EXPECT_TRUE(sent(0).empty());
    // An old-protocol identity: the request goes out, the handshake refuses, the buffer stays.
    gv::FirmwareIdentity = 4;
    size_t before = dialogsShown();
    EXPECT_EQ(DSK_ReadHeaderData(dev(0), 0x42, 512, header.data()), -2777);
    EXPECT_EQ(sent(0).size(), 1u);
    EXPECT_TRUE(std::all_of(header.begin(), header.end(), [](uint8_t b) { return b == 0xAA; }));
    ASSERT_EQ(dialogsShown(), before + 1);
    EXPECT_EQ(ui::Responder::Shown().back().request.text, "Read header data failed");
    DSK_Mute(1);
    before = dialogsShown();
    EXPECT_EQ(DSK_ReadHeaderData(dev(0), 0x42, 512, header.data()), -2777);
    EXPECT_EQ(dialogsShown(), before);
}

// ---- raw transfer and watchdog ----

TEST_F(Exports, WatchdogIntervalPurgeResetAndChecks) {
    init(5);
    attach(1);
    board(0)->clearReceived();
    EXPECT_EQ(DSK_SetWatchDogInterval(dev(0), 0x1234), -2773);
    EXPECT_EQ(DSK_GetErrorCode(), -2773);
    EXPECT_EQ(board(0)->watchdogInterval(), 0x1234);
    ASSERT_GE(sent(0).size(), 2u);
    EXPECT_EQ(sent(0)[0][1], 0x00);
    EXPECT_EQ(sent(0)[0][2], 0x46);

    board(0)->clearReceived();
    EXPECT_EQ(DSK_ResetWatchDog(dev(0)), 0);
    ASSERT_EQ(sent(0).size(), 1u);
    EXPECT_EQ(sent(0)[0], Bytes(gv::DeviceSlots[0].requests[gv::WATCHDOG_RESET].begin(),
                                gv::DeviceSlots[0].requests[gv::WATCHDOG_RESET].end()));

    // Purge on a board that sends nothing, and on one that is gone: 0 both times.
    DSK_Mute(1);
    EXPECT_EQ(DSK_PurgeDevice(dev(0)), 0);
    EXPECT_THAT(
        sdkLines("DSK_PurgeDevice"),
        ::testing::ElementsAre("DSK_PurgeDevice Purge device 0x" + sdktrace::handleHex(dev(0))));

    // The checks: no handshake for an old identity; an empty confirmation array on silence.
    gv::FirmwareIdentity = 4;
    EXPECT_EQ(DSK_GetAndCheckHandshake(dev(0), 0x26), -2759);
    gv::FirmwareIdentity = 5;
    uint8_t status[64];
    std::memset(status, 0x77, sizeof status);
    DSK_SetUsbTimeoutMilliSec(100);
    EXPECT_EQ(DSK_GetAndCheckConfirmationStatusArray(dev(0), 0x46, status), -2772);
    EXPECT_TRUE(
        std::all_of(std::begin(status), std::end(status), [](uint8_t b) { return b == 0; }));
    // A refused watchdog interval on an old identity.
    gv::FirmwareIdentity = 4;
    EXPECT_EQ(DSK_SetWatchDogInterval(dev(0), 25), -2778);
    board(0)->unplug();
    EXPECT_EQ(DSK_PurgeDevice(dev(0)), 0);
}

}  // namespace
