// The older build's DSK_ exports in process on simulated boards through the real transport:
// value setters and getters, writes from value arrays, the calibration values, the connector
// buttons, the external command, purge, firmware version, flow adjustment and handle refusals.
#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "SDK.h"
#include "form_fixture.h"
#include "plovset.h"
#include "rawgen.h"
#include "sdk_trace.h"

using boardsim::BoardConfig;
using boardsim::Fault;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace gv = Globalvariables;
using Bytes = std::vector<uint8_t>;

namespace {

class OlderExports : public FormTest {
  protected:
    // n firmware-7 boards in the slots, the identity set after the form exists.
    void boards(int n, int identity = 5) {
        ASSERT_TRUE(gv::SetRawFrameLayout(2000, 2000, 0, 512));
        attach(n);
        for (int i = 0; i < n; ++i)
            gv::DeviceSlots[static_cast<size_t>(i)].serialNumber = "SN" + std::to_string(i);
        ASSERT_EQ(DSK_SetStmFirmwareIdent(identity), 0);
        form().UiStateConnected();  // the board commands a user presses, as a connect leaves them
        for (int i = 0; i < n; ++i) board(static_cast<size_t>(i))->clearReceived();
        forgetDialogs();
        clearTrace();
    }
    void* dev(size_t i) { return handle(i); }
    // The 49 values the board holds now, read through the export.
    std::vector<float> readBoard(size_t i) {
        std::vector<float> v(49, -1.0f);
        int32_t count = 0;
        EXPECT_EQ(DSK_ReadBoard(dev(i), v.data(), &count), 0);
        EXPECT_EQ(count, 49);
        return v;
    }
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const ui::DialogRecord& r : takeDialogs()) out.push_back(r.request.text);
        return out;
    }
    // A handle no device slot holds.
    void* stranger() { return reinterpret_cast<void*>(uintptr_t{0x5A5A0}); }
};

// ---- single values by setter and getter ------------------------------------------------------

TEST_F(OlderExports, SettersWriteTheBoardAndGettersReadItBackThroughTheFields) {
    boards(2);
    // A pulse period that leaves room for the receiver window, on the board: the setters keep it.
    form().SelectedBoards = {0};
    form().PRF_Time.SetFloatValue(250.0);
    form().itemMenuWriteboard.Click();
    board(0)->clearReceived();
    const auto before = board(0)->parameters();
    // The bubble gain above its field's range is limited to 55.5 dB before it is written.
    ASSERT_EQ(DSK_SetHFGain(dev(0), 60.0f, 20.0f), 0);
    EXPECT_DOUBLE_EQ(form().Gain_Filter_Bubble_HF_Gain.FloatValue(), 55.5);
    ASSERT_EQ(DSK_SetNFGain(dev(0), 30.0f), 0);
    ASSERT_EQ(DSK_SetNFFilterFreq(dev(0), 12.5f), 0);
    ASSERT_EQ(DSK_SetReceiver(dev(0), 1, 100.0f, 50.0f), 0);
    EXPECT_NE(board(0)->parameters(), before);
    EXPECT_EQ(board(1)->received().size(), 0u);

    // The fields change meanwhile: the getters take what the board holds.
    form().Gain_Filter_Bubble_HF_Gain.SetFloatValue(10.0);
    form().Gain_Filter_Doppler_Gain.SetFloatValue(10.0);
    form().Timing_Receiver_Enabled.SetChecked(false);
    float bubble = 0, reference = 0, nf = 0, filter = 0, start = 0, gate = 0;
    int32_t on = -1;
    ASSERT_EQ(DSK_GetHFGain(dev(0), &bubble, &reference), 0);
    ASSERT_EQ(DSK_GetNFGain(dev(0), &nf), 0);
    ASSERT_EQ(DSK_GetNFFilterFreq(dev(0), &filter), 0);
    ASSERT_EQ(DSK_GetReceiver(dev(0), &on, &start, &gate), 0);
    EXPECT_NEAR(bubble, 55.5, 0.05);
    EXPECT_NEAR(reference, 20.0, 0.05);
    EXPECT_NEAR(nf, 30.0, 0.2);
    EXPECT_NEAR(filter, 12.5, 0.5);
    EXPECT_EQ(on, 1);
    EXPECT_NEAR(start, 100.0, 0.5);
    EXPECT_NEAR(gate, 50.0, 0.5);
    EXPECT_FLOAT_EQ(readBoard(0)[7], 250.0f);

    // Off clears only the box, and the times given are not used: the fields keep theirs, the
    // board's set holds those of a receiver that is off, and the getter gives what the board
    // holds, as the board read does.
    ASSERT_EQ(DSK_SetReceiver(dev(0), 0, 7.0f, 7.0f), 0);
    on = -1;
    ASSERT_EQ(DSK_GetReceiver(dev(0), &on, &start, &gate), 0);
    EXPECT_EQ(on, 0);
    EXPECT_NEAR(form().Timing_Receiver_Start_Time.FloatValue(), 100.0, 0.5);
    EXPECT_NEAR(form().Timing_Receiver_Gate_Size.FloatValue(), 50.0, 0.5);
    const auto held = readBoard(0);
    EXPECT_EQ(held[10], 0.0f);
    EXPECT_FLOAT_EQ(start, held[11]);
    EXPECT_FLOAT_EQ(gate, held[12]);
    // Null outs are skipped.
    EXPECT_EQ(DSK_GetReceiver(dev(0), nullptr, nullptr, &gate), 0);
    EXPECT_EQ(DSK_GetHFGain(dev(0), nullptr, nullptr), 0);
}

TEST_F(OlderExports, ASetterReportsTheFailureOfItsWrite) {
    boards(1);
    // As after a read of the set and of the probe: the faults meet the write itself.
    float gain = 0;
    ASSERT_EQ(DSK_GetNFGain(dev(0), &gain), 0);
    form().ProbeFieldsBoard = 0;
    struct Row {
        Fault fault;
        int value;
        int32_t expected;  // 0: any negative code of the confirmation
        const char* what;
    };
    const Row rows[] = {
        {Fault::RefusedStatus, 1, SDK::SDK_ERR_WRITE_PARAM_SET, "refused handshake: -2786"},
        {Fault::RefusedConfirmation, 1, 0, "refused confirmation: its code"},
        {Fault::WrongChecksum, 0, SDK::SDK_ERR_CONFIRMATION_CHECKSUM, "wrong checksum"},
    };
    static_assert(SDK::SDK_ERR_WRITE_PARAM_SET == -2786);
    gv::QuietFlag = true;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        board(0)->inject(r.fault, 1, r.value);
        const int32_t result = DSK_SetNFGain(dev(0), 20.0f);
        if (r.expected != 0)
            EXPECT_EQ(result, r.expected);
        else
            EXPECT_LT(result, 0);
        EXPECT_NE(result, SDK::SDK_CONFIRMATION_OK);
        EXPECT_EQ(DSK_GetErrorCode(), result);
    }
    // The board takes the next one again.
    EXPECT_EQ(DSK_SetNFGain(dev(0), 20.0f), 0);
}

// After a scan the form's fields hold its defaults (a 10 us repetition period among them): a
// setter still changes only its own values of the set the board holds, at the board's period.
TEST_F(OlderExports, ASetterAfterAScanChangesOnlyItsOwnValuesOfTheBoardsSet) {
    ASSERT_TRUE(gv::SetRawFrameLayout(2000, 2000, 0, 512));
    boardsim::Bench::instance().configure({BoardConfig::firmware7(0)});
    gv::QuietFlag = true;
    ASSERT_EQ(DSK_SetStmFirmwareIdent(5), 0);
    struct Row {
        const char* what;
        std::function<int32_t(void*)> set;
        std::vector<std::pair<size_t, float>> changed;  // record position, value (tolerance 0.1)
    };
    // A switched-off receiver keeps no times on the board.
    const float any = std::nanf("");
    const Row rows[] = {
        {"receiver on, 40 and 20 us",
         [](void* h) { return DSK_SetReceiver(h, 1, 40.0f, 20.0f); },
         {{10, 1.0f}, {11, 40.0f}, {12, 20.0f}}},
        {"receiver on, 30.5 and 8 us",
         [](void* h) { return DSK_SetReceiver(h, 1, 30.5f, 8.0f); },
         {{10, 1.0f}, {11, 30.5f}, {12, 8.0f}}},
        {"receiver off",
         [](void* h) { return DSK_SetReceiver(h, 0, 1.0f, 1.0f); },
         {{10, 0.0f}, {11, any}, {12, any}}},
        {"HF gains",
         [](void* h) { return DSK_SetHFGain(h, 30.0f, 25.0f); },
         {{16, 30.0f}, {17, 25.0f}}},
        {"NF gain", [](void* h) { return DSK_SetNFGain(h, 20.0f); }, {{18, 20.0f}}},
        {"NF filter",
         [](void* h) { return DSK_SetNFFilterFreq(h, 375.0f / 16.0f); },
         {{19, 375.0f / 16.0f}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A new scan each time: the fields are the form's again, not the board's.
        ASSERT_EQ(DSK_ScanAndConnect(), 1);
        form().SetIniDefaults();
        const std::vector<float> before = readBoard(0);
        ASSERT_FLOAT_EQ(before[7], 100.0f);  // the board's own period
        ASSERT_EQ(DSK_ScanAndConnect(), 1);
        form().SetIniDefaults();
        ASSERT_EQ(r.set(dev(0)), 0);
        std::vector<float> expected = before;
        for (auto [at, value] : r.changed) expected[at] = value;
        const std::vector<float> after = readBoard(0);
        // The float record; the probe values behind it are the probe write's.
        for (size_t i = 0; i < 39; ++i)
            if (!std::isnan(expected[i])) {
                EXPECT_NEAR(after[i], expected[i], 0.1) << "position " << i;
            }
    }
    // The getter hands out what the board holds.
    ASSERT_EQ(DSK_SetReceiver(dev(0), 1, 40.0f, 20.0f), 0);
    int32_t on = -1;
    float start = 0, gate = 0;
    ASSERT_EQ(DSK_GetReceiver(dev(0), &on, &start, &gate), 0);
    EXPECT_EQ(on, 1);
    EXPECT_NEAR(start, 40.0, 0.05);
    EXPECT_NEAR(gate, 20.0, 0.05);

    // A set that cannot be read is not written: the board gets no write request.
    ASSERT_EQ(DSK_ScanAndConnect(), 1);
    board(0)->clearReceived();
    board(0)->inject(Fault::RefusedStatus, 1, 1);
    EXPECT_LT(DSK_SetNFGain(dev(0), 30.0f), 0);
    for (const Bytes& packet : board(0)->received())
        if (packet.size() > 3 && packet[0] == 0xFC) {
            EXPECT_NE(packet[3], 0x77) << "a write request";
        }
    EXPECT_NEAR(readBoard(0)[18], 20.0, 0.1);
}

TEST_F(OlderExports, NoMainFormOrNoBoardOfTheHandle) {
    boards(1);
    float value = 123.0f;
    // A handle no slot holds, null among them: refused before anything is selected or sent.
    for (void* h : {static_cast<void*>(nullptr), stranger()}) {
        EXPECT_EQ(DSK_SetNFGain(h, 20.0f), -2797);
        EXPECT_EQ(DSK_GetNFGain(h, &value), -2797);
        EXPECT_EQ(value, 123.0f);
    }
    EXPECT_EQ(board(0)->received().size(), 0u);
    DestroySdkWindows();
    EXPECT_EQ(DSK_GetNFGain(dev(0), &value), -2799);
    EXPECT_EQ(value, 123.0f);
    EXPECT_EQ(DSK_SetReceiver(dev(0), 1, 1.0f, 1.0f), -2799);
    EXPECT_EQ(board(0)->received().size(), 0u);
}

// ---- board writes from value arrays, calibration values ---------------------------------------

TEST_F(OlderExports, WritesTakeTheValuesOfTheCallIntoTheFieldsAndTheBoard) {
    boards(1);
    std::vector<float> v = readBoard(0);
    v[8] = 0.5f;    // sender ticked
    v[35] = 23.0f;  // hardware revision 2, 3
    const float serial[9] = {65, 66, 0, 67, 68, 69, 70, 71, 72};
    std::copy(serial, serial + 9, v.begin() + 26);
    v[36] = 1.5f;
    ASSERT_EQ(DSK_WriteBoardCalib(dev(0), v.data(), 39), SDK::SDK_CONFIRMATION_OK);
    EXPECT_EQ(form().Board_Parameter_SN.Text(), "AB");
    EXPECT_TRUE(form().Timing_Sender_Enabled.Checked());

    std::vector<float> calib(13, -1.0f);
    int32_t count = 0;
    ASSERT_EQ(DSK_ReadBoardCalib(dev(0), calib.data(), &count), 0);
    EXPECT_EQ(count, 13);
    EXPECT_EQ(calib[0], 65.0f);
    EXPECT_EQ(calib[1], 66.0f);
    EXPECT_EQ(calib[2], 0.0f);
    EXPECT_EQ(calib[9], 23.0f);
    EXPECT_NEAR(calib[10], 1.5f, 0.01);
    for (size_t k = 0; k < 13; ++k) EXPECT_EQ(calib[k], f()[26 + k]) << k;

    v[8] = 0.0f;
    ASSERT_EQ(DSK_WriteBoard(dev(0), v.data(), 39), SDK::SDK_CONFIRMATION_OK);
    EXPECT_FALSE(form().Timing_Sender_Enabled.Checked());
    EXPECT_EQ(readBoard(0)[8], 0.0f);

    v[22] = 2.9f;  // probe type "C"
    ASSERT_EQ(DSK_WriteProbe(dev(0), v.data(), 39), SDK::SDK_CONFIRMATION_OK);
    EXPECT_EQ(form().Probe_Parameter_Probe_Type.Text(), "C");
    std::vector<float> probe(49, -1.0f);
    form().Probe_Parameter_Probe_Type.SetItemIndex(0);
    ASSERT_EQ(DSK_ReadProbe(dev(0), probe.data(), &count), 0);
    EXPECT_EQ(form().Probe_Parameter_Probe_Type.Text(), "C");
}

TEST_F(OlderExports, AWriteWithoutValuesTouchesNothing) {
    boards(1);
    form().Board_Parameter_SN.SetText("KEEP");
    EXPECT_EQ(DSK_WriteBoard(dev(0), nullptr, 39), SDK::SDK_ERR_DATA_FORMAT);
    static_assert(SDK::SDK_ERR_DATA_FORMAT == -2793);
    EXPECT_EQ(DSK_WriteBoard(nullptr, nullptr, 39), -2797);
    EXPECT_EQ(form().Board_Parameter_SN.Text(), "KEEP");
    EXPECT_EQ(board(0)->received().size(), 0u);
    DestroySdkWindows();
    const std::vector<float> v(39, 0.0f);
    EXPECT_EQ(DSK_WriteBoard(dev(0), v.data(), 39), -2799);
    EXPECT_EQ(board(0)->received().size(), 0u);
}

// The standard set write asks before it writes: "No" takes the values into the fields and sends
// nothing, "Yes" writes them into the board's standard set.
TEST_F(OlderExports, TheStandardSetWriteWritesOnlyWhenAnsweredYes) {
    boards(1);
    std::vector<float> v = readBoard(0);
    int asked = 0;
    int answer = ui::mrNo;
    ui::Responder::SetHandler([&](const ui::DialogRequest& r) -> std::optional<ui::DialogAnswer> {
        if (r.type != ui::mtConfirmation) return ui::DialogAnswer::Result(ui::mrOk);
        ++asked;
        return ui::DialogAnswer::Result(answer);
    });
    board(0)->clearReceived();
    const auto stored = board(0)->standardSet();
    v[8] = 0.5f;  // sender ticked
    EXPECT_EQ(DSK_WriteBoardStd(dev(0), v.data(), 39), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(form().Timing_Sender_Enabled.Checked());
    EXPECT_TRUE(board(0)->received().empty());
    EXPECT_EQ(board(0)->standardSet(), stored);

    answer = ui::mrYes;
    EXPECT_EQ(DSK_WriteBoardStd(dev(0), v.data(), 39), SDK::SDK_CONFIRMATION_OK);
    EXPECT_EQ(asked, 2);
    EXPECT_NE(board(0)->standardSet(), stored);
}

// ---- connector buttons, window --------------------------------------------------------------

TEST_F(OlderExports, TheIdentitySetsTheConnectorButtonsWhileTheFormExists) {
    struct Row {
        int32_t identity;
        bool c2Enabled;
        bool touched;
    };
    const Row rows[] = {{5, true, true},  {1, false, true}, {2, false, true}, {3, false, true},
                        {4, false, true}, {6, false, true}, {7, false, true}, {0, true, false},
                        {8, true, false}, {-3, true, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.identity);
        recreate();
        TMainForm& m = form();
        // From a state no identity gives: C3 enabled and selected, C2 enabled.
        m.rbConnector3.SetEnabled(true);
        m.rbConnector3.SetChecked(true);
        m.rbConnector2.SetEnabled(true);
        ASSERT_EQ(DSK_SetStmFirmwareIdent(r.identity), 0);
        EXPECT_EQ(gv::FirmwareIdentity.load(), r.identity);
        EXPECT_EQ(m.rbConnector1.Enabled(), true);
        EXPECT_EQ(m.rbConnector2.Enabled(), r.c2Enabled);
        EXPECT_EQ(m.rbConnector3.Enabled(), !r.touched);
        EXPECT_EQ(m.rbConnector1.Checked(), r.touched);
    }
}

TEST_F(OlderExports, InitLeavesTheButtonsOfTheFormsDesign) {
    DestroySdkWindows();
    ASSERT_EQ(DSK_SetStmFirmwareIdent(3), 0);  // before the form: nothing to set
    ASSERT_EQ(DSK_Init(), 0);
    ASSERT_NE(MainForm, nullptr);
    EXPECT_TRUE(form().rbConnector1.Checked());
    EXPECT_TRUE(form().rbConnector2.Enabled());
    EXPECT_FALSE(form().rbConnector3.Enabled());
    ASSERT_EQ(DSK_SetStmFirmwareIdent(7), 0);
    EXPECT_FALSE(form().rbConnector2.Enabled());
}

TEST_F(OlderExports, ConnectorOneOrTwoAnyOtherAsOneWithAWarning) {
    TMainForm& m = form();
    ASSERT_EQ(DSK_SetStmFirmwareIdent(5), 0);
    forgetDialogs();
    struct Row {
        int32_t connector;
        bool quiet;
        int selected;
        bool warned;
    };
    const Row rows[] = {{2, false, 2, false}, {1, false, 1, false}, {2, true, 2, false},
                        {3, false, 1, true},  {3, true, 1, false},  {0, false, 1, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.connector);
        gv::QuietFlag = r.quiet;
        EXPECT_EQ(DSK_SelectConnector(r.connector), 0);
        EXPECT_EQ(m.rbConnector1.Checked(), r.selected == 1);
        EXPECT_EQ(m.rbConnector2.Checked(), r.selected == 2);
        EXPECT_FALSE(m.rbConnector3.Checked());
        EXPECT_FALSE(m.rbConnector3.Enabled());
        const auto shown = texts();
        if (r.warned)
            EXPECT_THAT(shown, ElementsAre("Defined connector indices are: 1, 2. The input \"" +
                                           std::to_string(r.connector) + "\" is undefined."));
        else
            EXPECT_TRUE(shown.empty());
    }
}

TEST_F(OlderExports, ShowUiShowsTheWindowAsItIs) {
    TMainForm& m = form();
    m.tbtnExit.SetVisible(false);
    m.itemMenuScanconnect.SetVisible(true);
    EXPECT_EQ(DSK_ShowUi(0), 0);
    EXPECT_TRUE(m.Visible());
    EXPECT_FALSE(m.tbtnExit.Visible());
    EXPECT_TRUE(m.itemMenuScanconnect.Visible());

    // Modal: the call returns when the window is closed, still nothing hidden or shown.
    ui::Responder::SetHandler([](const ui::DialogRequest& r) -> std::optional<ui::DialogAnswer> {
        return ui::DialogAnswer::Result(r.kind == ui::DialogKind::Form ? ui::mrCancel : ui::mrOk);
    });
    forgetDialogs();
    EXPECT_EQ(DSK_ShowUi(1), 0);
    const auto shown = takeDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.kind, ui::DialogKind::Form);
    EXPECT_FALSE(m.tbtnExit.Visible());
    EXPECT_TRUE(m.itemMenuScanconnect.Visible());
    DestroySdkWindows();
    EXPECT_EQ(DSK_ShowUi(1), 0);
}

// ---- external command, purge, firmware version ---------------------------------------------

TEST_F(OlderExports, ExternalCommandBytesLinesAndResult) {
    boards(1);
    struct Row {
        uint8_t id;
        uint8_t sumHigh, sumLow;
    };
    const Row rows[] = {{100, 0x00, 0x6E}, {255, 0x01, 0x09}, {0, 0x00, 0x0A}};
    gv::QuietFlag = true;  // the confirmation is shown all the same
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.id));
        board(0)->clearReceived();
        clearTrace();
        ASSERT_EQ(DSK_SendExCommand(dev(0), r.id), 0);
        const auto got = board(0)->received();
        ASSERT_EQ(got.size(), 2u);
        Bytes packet = Packet(0x90);
        packet[1] = r.sumHigh;
        packet[2] = r.sumLow;
        EXPECT_EQ(got[0], packet);
        Bytes block(64, 0);
        block[0] = r.id;
        block[10] = 0x0A;
        EXPECT_EQ(got[1], block);
        const auto lines = numberedLines("RvVexDopp", "DSK_SendExCommand");
        std::vector<int> numbers;
        for (const NumberedLine& l : lines) {
            numbers.push_back(l.line);
            EXPECT_EQ(l.level, "INFO");
            EXPECT_EQ(l.message.back(), '\n') << l.message;
        }
        EXPECT_THAT(numbers, ElementsAre(831, 851, 852, 853, 856, 867, 868, 873));
        EXPECT_THAT(texts(), ElementsAre("Set external command completed..."));
        if (r.id == 100) {
            std::string hex = "Send external command step 1 (HEX): fc,0,6e,";
            for (int k = 0; k < 60; ++k) hex += "90,";
            hex += "fd,\n";
            EXPECT_EQ(lines[1].message, hex);
            std::string dec = "Send external command step 3 (DEC): 100,";
            for (int k = 0; k < 9; ++k) dec += "0,";
            dec += "10,";
            for (int k = 0; k < 53; ++k) dec += "0,";
            EXPECT_EQ(lines[5].message, dec + "\n");
        }
    }
    // The explorer's log gets the messages without the line feed.
    explorer();
    ASSERT_EQ(DSK_SendExCommand(dev(0), 7), 0);
    const auto gui = guiLines();
    ASSERT_FALSE(gui.empty());
    EXPECT_EQ(gui.back(), "Set external command completed...");
}

TEST_F(OlderExports, ExternalCommandRefusals) {
    boards(1);
    gv::LastResult = 0;
    // A handle no slot holds: nothing is logged or sent.
    for (void* h : {static_cast<void*>(nullptr), stranger()})
        EXPECT_EQ(DSK_SendExCommand(h, 100), -2797);
    EXPECT_TRUE(board(0)->received().empty());
    EXPECT_TRUE(messages("RvVexDopp", "DSK_SendExCommand").empty());

    // A refused handshake: -2777 stored, the box unless quiet, no block.
    for (bool quiet : {false, true}) {
        gv::QuietFlag = quiet;
        board(0)->clearReceived();
        board(0)->inject(Fault::RefusedStatus, 1, 1);
        EXPECT_EQ(DSK_SendExCommand(dev(0), 100), -2777);
        EXPECT_EQ(DSK_GetErrorCode(), -2777);
        EXPECT_EQ(board(0)->received().size(), 1u);
        // The handshake check shows its own box before the export's.
        const auto shown = texts();
        if (quiet)
            EXPECT_TRUE(shown.empty());
        else
            EXPECT_THAT(shown, ElementsAre(HasSubstr("Status byte from hand shake array is 0x01"),
                                           "Send external command"));
    }
    // A confirmation that fails: its code, the last result kept.
    gv::LastResult = -5;
    board(0)->inject(Fault::WrongChecksum);
    EXPECT_EQ(DSK_SendExCommand(dev(0), 100), SDK::SDK_ERR_CONFIRMATION_CHECKSUM);
    EXPECT_EQ(DSK_GetErrorCode(), -5);
    EXPECT_TRUE(texts().empty());
    // Another identity: the request goes out, no handshake is read.
    ASSERT_EQ(DSK_SetStmFirmwareIdent(1), 0);
    board(0)->clearReceived();
    EXPECT_EQ(DSK_SendExCommand(dev(0), 100), -2777);
    EXPECT_EQ(board(0)->received().size(), 1u);
}

TEST_F(OlderExports, PurgeLogsItsLineAndSkipsAnUnknownHandle) {
    boards(1);
    explorer();
    gv::LastResult = -7;
    DSK_PurgeDevice(dev(0));
    const std::string text = "DSK_PurgeDevice Purge device 0x" + sdktrace::handleHex(dev(0));
    EXPECT_THAT(numberedLines("RvVexDopp", "DSK_PurgeDevice"),
                ElementsAre(NumberedLine{"INFO", 907, text + "\n"}));
    EXPECT_EQ(guiLines().back(), text);
    EXPECT_EQ(DSK_GetErrorCode(), -7);

    clearTrace();
    board(0)->clearReceived();
    DSK_PurgeDevice(stranger());
    DSK_PurgeDevice(nullptr);
    const auto errors = messages("RvVexDopp", "DSK_PurgeDevice", "ERR");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_THAT(errors[0], HasSubstr("skipped"));
    EXPECT_TRUE(messages("RvVexDopp", "DSK_PurgeDevice", "INFO").empty());
    EXPECT_EQ(DSK_GetErrorCode(), -7);
}

TEST_F(OlderExports, FirmwareVersionByIdentity) {
    boards(2);
    gv::DeviceSlots[0].firmwareVersion = "STM 7.0.3";
    gv::DeviceSlots[1].firmwareVersion = "other";
    std::array<char, 64> text;
    text.fill('\x7F');
    int32_t length = -1;
    // 3, 5, 7: what the last handshake stored, without a terminating zero.
    ASSERT_EQ(DSK_GetFirmwareVersion(dev(0), text.data(), &length), 0);
    EXPECT_EQ(std::string(text.data(), static_cast<size_t>(length)), "STM 7.0.3");
    EXPECT_EQ(text[static_cast<size_t>(length)], '\x7F');
    EXPECT_TRUE(board(0)->received().empty());

    // Another identity: the box first, then the slot's text.
    ASSERT_EQ(DSK_SetStmFirmwareIdent(0), 0);
    forgetDialogs();
    length = -1;
    DSK_GetFirmwareVersion(dev(1), text.data(), &length);
    EXPECT_THAT(texts(), ElementsAre(" Undefined STM version identity: 0"));
    EXPECT_EQ(length, 5);

    // A handle no slot holds: nothing copied, length 0.
    text.fill('\x7F');
    length = -1;
    EXPECT_EQ(DSK_GetFirmwareVersion(stranger(), text.data(), &length), -2797);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(text[0], '\x7F');
}

// ---- flow adjustment, serial number, header data, watchdog, audio -----------------------------

TEST_F(OlderExports, FlowAdjustmentOnlyForKelvraAndTarnex) {
    std::vector<BoardConfig> c{BoardConfig::firmware7(0)};
    c[0].scene.probes[0] = rawgen::Probe{2, 0x96};  // a flow sensor on C1
    boards(0);
    attach(c);
    gv::DeviceSlots[0].serialNumber = "SN0";
    ASSERT_EQ(DSK_SetStmFirmwareIdent(1), 0);
    forgetDialogs();
    gv::LastResult = -11;
    EXPECT_EQ(DSK_FlowSensorAutoZeroAdjust(dev(0), 1, 0), -2746);
    EXPECT_EQ(DSK_GetErrorCode(), -11);
    const auto shown = takeDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.caption, "!!!Qurim Exception!!!");
    EXPECT_EQ(shown[0].request.text,
              " This function is only available on Kelvra or Tarnex. The current firmware vesion "
              "ident is 1");
    gv::QuietFlag = true;
    EXPECT_EQ(DSK_FlowSensorAutoZeroAdjust(dev(0), 1, 0), -2746);
    EXPECT_TRUE(takeDialogs().empty());

    // Identity 5, the board answers 250: adjusted.
    ASSERT_EQ(DSK_SetStmFirmwareIdent(5), 0);
    EXPECT_EQ(DSK_FlowSensorAutoZeroAdjust(dev(0), 1, -20), 0);
    EXPECT_EQ(DSK_GetErrorCode(), 0);
    EXPECT_EQ(CtrlPanelDlg ? CtrlPanelDlg->edit_waittime_write_read.Text() : "0", "0");
    EXPECT_EQ(DSK_FlowSensorAutoZeroAdjust(stranger(), 1, 0), -2797);
}

TEST_F(OlderExports, SerialNumberHeaderAndWatchdogCodes) {
    boards(1);
    gv::DeviceSlots[0].serialNumber = "TRX_A12";
    std::array<char, 64> text{};
    int32_t length = -1;
    ASSERT_EQ(DSK_GetSN(dev(0), text.data(), &length), 0);
    EXPECT_EQ(std::string(text.data(), static_cast<size_t>(length)), "TRX_A12");
    // Null and unknown handles have no device index: -2797, stored, the box unless quiet.
    for (void* h : {static_cast<void*>(nullptr), stranger()}) {
        gv::LastResult = 0;
        length = -1;
        EXPECT_EQ(DSK_GetSN(h, text.data(), &length), -2797);
        EXPECT_EQ(DSK_GetErrorCode(), -2797);
        EXPECT_EQ(length, -1);
        const auto shown = texts();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_THAT(shown[0], HasSubstr("Index of the device (-"));
    }
    gv::QuietFlag = true;
    EXPECT_EQ(DSK_GetSN(nullptr, text.data(), &length), -2797);
    EXPECT_TRUE(texts().empty());

    // The watchdog interval, then a refused handshake.
    ASSERT_EQ(DSK_SetStmFirmwareIdent(5), 0);
    EXPECT_EQ(DSK_SetWatchDogInterval(dev(0), 25), SDK::SDK_CONFIRMATION_OK);
    EXPECT_EQ(board(0)->watchdogInterval(), 25);
    board(0)->inject(Fault::RefusedStatus, 1, 1);
    EXPECT_EQ(DSK_SetWatchDogInterval(dev(0), 30), -2779);

    // Header data on an old-protocol identity: sent, not checked, -2778 not stored.
    ASSERT_EQ(DSK_SetStmFirmwareIdent(4), 0);
    gv::LastResult = -3;
    board(0)->clearReceived();
    std::array<uint8_t, 512> header{};
    EXPECT_EQ(DSK_ReadHeaderData(dev(0), 0x42, 512, header.data()), -2778);
    EXPECT_EQ(DSK_GetErrorCode(), -3);
    EXPECT_EQ(board(0)->received().size(), 1u);
}

TEST_F(OlderExports, AudioReportsTheCommandsFailureOnly) {
    boards(1);
    gv::QuietFlag = true;
    EXPECT_EQ(DSK_SetAudioEnabled(dev(0), 1, 0), 0);
    EXPECT_EQ(DSK_SetAudioEnabled(dev(0), 0, 1), 0);
    // The USB loop's refused handshake, the measuring loop's refused write.
    board(0)->inject(Fault::RefusedStatus, 1, 1);
    EXPECT_EQ(DSK_SetAudioEnabled(dev(0), 1, 0), -2780);
    board(0)->inject(Fault::WriteTimeout, 1);
    EXPECT_EQ(DSK_SetAudioEnabled(dev(0), 1, 1), -7);
    board(0)->clearReceived();
    EXPECT_EQ(DSK_SetAudioEnabled(stranger(), 1, 1), -2797);
    EXPECT_TRUE(board(0)->received().empty());
}

// ---- handles and identities of the board commands ---------------------------------------------

TEST_F(OlderExports, BoardCommandsRefuseUnknownHandlesAndUndefinedIdentities) {
    boards(2);
    std::vector<float> v(49, -1.0f);
    int32_t count = -1;
    // Board B selected by an earlier call: a handle naming no board does not act on it.
    ASSERT_EQ(DSK_ReadBoard(dev(1), v.data(), &count), 0);
    board(1)->clearReceived();
    gv::QuietFlag = true;
    for (void* h : {static_cast<void*>(nullptr), stranger()}) {
        count = -1;
        EXPECT_EQ(DSK_ReadBoard(h, v.data(), &count), -2797);
        EXPECT_EQ(count, -1);
        EXPECT_EQ(DSK_FlowSensorAutoZeroAdjust(h, 1, 0), -2797);
    }
    // The connect refuses a null handle itself; the firmware-7 connect refuses a stranger.
    EXPECT_EQ(DSK_Connect(nullptr), -2797);
    EXPECT_EQ(DSK_Connect(stranger()), -2788);
    EXPECT_TRUE(board(1)->received().empty());

    // A refused read: its code, the values handed out all the same.
    board(0)->inject(Fault::RefusedStatus, 1, 1);
    count = -1;
    EXPECT_EQ(DSK_ReadBoard(dev(0), v.data(), &count), SDK::SDK_ERR_READ_PARAM_SET);
    static_assert(SDK::SDK_ERR_READ_PARAM_SET == -2783);
    EXPECT_EQ(count, 49);
    // An identity no protocol serves gives its own code, not the one left from before.
    ASSERT_EQ(DSK_SetStmFirmwareIdent(8), 0);
    EXPECT_EQ(DSK_ReadBoard(dev(0), v.data(), &count), -2798);
    EXPECT_EQ(DSK_Connect(dev(0)), -2798);
    EXPECT_EQ(DSK_GetDeviceHandle(1), dev(1));
    EXPECT_EQ(DSK_GetDeviceHandle(2), nullptr);
}

TEST_F(OlderExports, FirmwareVersionOfAnOldBoardIsRead) {
    ASSERT_TRUE(gv::SetRawFrameLayout(2048, 2048, 2048, 64));
    attach({BoardConfig::oldBoard(0, 6)});
    gv::DeviceSlots[0].serialNumber = "SN0";
    ASSERT_EQ(DSK_SetStmFirmwareIdent(6), 0);
    board(0)->clearReceived();
    gv::DeviceSlots[0].firmwareVersion.clear();
    std::array<char, 64> text;
    text.fill('\x7F');
    int32_t length = -1;
    EXPECT_EQ(DSK_GetFirmwareVersion(dev(0), text.data(), &length), 0);
    ASSERT_GT(length, 0);
    EXPECT_EQ(std::string(text.data(), static_cast<size_t>(length)),
              gv::DeviceSlots[0].firmwareVersion);
    EXPECT_EQ(text[static_cast<size_t>(length)], '\x7F');
    EXPECT_FALSE(board(0)->received().empty());  // the version request went out
}

}  // namespace
