// The firmware-7 command set and the old-protocol board access against simulated boards through
// the real transport: packet bytes and checksums, status and time-out branches, round trips of
// board, probe and calibration parameters, and the old protocol's reads and writes.
#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <numeric>

#include "ADC_Stm7_detail.h"
#include "R4b4_globalvars.h"
#include "SDK.h"
#include "form_fixture.h"
#include "plovkit.h"
#include "sdk_trace.h"

using ::testing::Contains;
using ::testing::HasSubstr;
namespace gv = Globalvariables;
using Bytes = std::vector<uint8_t>;

namespace {}  // namespace

// Fixture that runs the form's read, write and connect methods against simulated boards and then
// looks at the packets the boards received. A test attaches its boards through fw7Boards or
// oldBoards, calls a form method, and compares LastResult, the global gv::LastResult, the dialogs,
// the status bar and the received packets with what it expects. Most of that state is global, so
// boards() puts it into a known condition and forgets the traffic and dialogs of attaching. Tests
// that go through several cases in one body must clear packets, dialogs, faults and the time-out
// setting themselves.
class Fw7 : public FormTest {
  protected:
    // Sets the identity before attaching, then fills the slots and window fields that the methods
    // under test read. Tests that attach again within a case loop call LVX_Deinit first.
    void boards(std::vector<boardsim::BoardConfig> c, int identity) {
        gv::FirmwareIdentity = identity;
        // The size is taken before the vector is moved into attach, because c can't be relied on
        // to hold the configurations afterwards.
        const size_t n = c.size();
        attach(std::move(c), 50.0);
        for (size_t i = 0; i < n; ++i) gv::DeviceSlots[i].serialNumber = "SN" + std::to_string(i);
        form().SelectedBoards = {0};
        // As after a probe read of board 0: its writes send the probe fields as they are.
        form().ProbeFieldsBoard = 0;
        // 2000 is a mark as well as a setting: a write that gets past its handshake changes it to
        // 500, so tests read the field back to see how far a write came.
        panel().edit_usb_time_out.SetText("2000");
        // Packets received while attaching are dropped, so that packet counts and indexes in the
        // tests start at the first call under test.
        for (size_t i = 0; i < n; ++i) board(i)->clearReceived();
        forgetDialogs();
    }
    // Identity 5 goes with the simulated firmware-7 boards. Each one gets its own index, so tests
    // with two boards can tell their traffic apart.
    void fw7Boards(size_t n = 1) {
        std::vector<boardsim::BoardConfig> c;
        for (size_t i = 0; i < n; ++i)
            c.push_back(boardsim::BoardConfig::firmware7(static_cast<int>(i)));
        boards(std::move(c), 5);
    }
    // Identity 6 selects the old protocol, with a single board.
    void oldBoards(boardsim::BoardConfig c) { boards({std::move(c)}, 6); }
    std::vector<Bytes> sentAll() { return board(0)->received(); }
    // Collecting the dialogs also empties the record. A test that needs several checks on the same
    // dialogs must keep the returned vector, since a second call gives only what was shown in
    // between.
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const ui::DialogRecord& r : takeDialogs()) out.push_back(r.request.text);
        return out;
    }
    std::string panel1() { return form().StatusBar.Panels(1).Text(); }
    int32_t timeoutSetting() { return gv::GetUsbTimeOutMs(); }
    TMainForm& m() { return form(); }
};

// ---- checksums and packet bytes ------------------------------------------------------------

TEST_F(Fw7, BoardChecksumFillsBytes52And53AndReturnsTheSumAsSent) {
    p().fill(0);
    EXPECT_EQ(TMainForm::BoardChecksum(), 0);
    EXPECT_EQ(p()[52], 0);
    EXPECT_EQ(p()[53], 0);

    // 7 is odd, so i * 7 modulo 256 takes each byte value once and the array sums to 32640.
    // Without bytes 52 and 53 (108 and 115) the sum is 32417, or 0x7EA1, so those bytes become
    // 0x7E and 0xA1. The returned sum includes them: 32417 + 126 + 161 = 32704.
    for (size_t i = 0; i < 256; ++i) p()[i] = static_cast<uint8_t>(i * 7);
    p()[52] = p()[53] = 0;
    const uint16_t c = TMainForm::BoardChecksum();
    EXPECT_EQ(c, Sum(p().data(), 256));  // over the array as it is sent
    // Takes the two checksum bytes out of the sum again, because the stored value is computed
    // while both are still zero.
    const uint16_t before = static_cast<uint16_t>(Sum(p().data(), 256) - p()[52] - p()[53]);
    EXPECT_EQ(p()[52], before >> 8);
    EXPECT_EQ(p()[53], before & 0xFF);
}

TEST_F(Fw7, CalibrationChecksumIsThePlainSumOfTheRecord) {
    struct Case {
        std::array<uint8_t, 31> record;
        uint16_t sum;
    };
    // The ramp gives 31 * 32 / 2 = 496 and the full record 31 * 255 = 7905. Both are above 255, so
    // a sum kept in one byte would fail here.
    std::array<uint8_t, 31> ramp{}, full{}, zero{};
    for (int i = 0; i < 31; ++i) ramp[i] = static_cast<uint8_t>(i + 1);
    full.fill(0xFF);
    for (const Case& c : {Case{ramp, 496}, Case{full, 7905}, Case{zero, 0}})
        EXPECT_EQ(TMainForm::CalibChecksum(c.record.data()), c.sum);
}

TEST_F(Fw7, WatchdogIntervalPacketsAndSuccessCode) {
    fw7Boards();
    struct Case {
        uint16_t interval;
        uint16_t checksum;
    };
    // The checksum is the sum of the interval's two bytes, not the interval itself: 0x1234 gives
    // 0x12 + 0x34 = 0x46, and 0xFFFF gives 0xFF + 0xFF = 0x1FE. The last case also shows that the
    // sum carries into a second byte.
    for (const Case& c :
         {Case{25, 0x0019}, Case{0, 0}, Case{0x1234, 0x0046}, Case{0xFFFF, 0x01FE}}) {
        board(0)->clearReceived();
        m().SetWatchDogInterval(handle(0), c.interval);
        EXPECT_EQ(m().LastResult, SDK::SDK_CONFIRMATION_OK) << c.interval;
        const auto out = sentAll();
        ASSERT_EQ(out.size(), 2u);
        // The request goes out first and already carries the checksum of the 64-byte block that
        // follows it, so the block must be complete before the request is sent.
        EXPECT_EQ(out[0], WithChecksum(Packet(0x27), c.checksum));
        Bytes block(64, 0);
        // The interval travels high byte first, and the other 62 bytes of the block stay zero.
        block[0] = static_cast<uint8_t>(c.interval >> 8);
        block[1] = static_cast<uint8_t>(c.interval);
        EXPECT_EQ(out[1], block);
        EXPECT_EQ(board(0)->watchdogInterval(), c.interval);
    }
    EXPECT_EQ(panel1(), "Set watch dog interval completed...");
}

TEST_F(Fw7, WatchdogHandshakeFailureSendsNoBlock) {
    fw7Boards();
    // Cleared first, so that the -2778 found in the global afterwards must come from this call.
    gv::LastResult = 0;
    board(0)->inject(boardsim::Fault::RefusedStatus, 1, 0x0C);
    m().SetWatchDogInterval(handle(0), 25);
    EXPECT_EQ(m().LastResult, -2778);
    EXPECT_EQ(gv::LastResult.load(), -2778);
    // Only the request has gone out. The data block waits for an accepted handshake, so a refused
    // board keeps its old interval.
    EXPECT_EQ(sentAll().size(), 1u);
    EXPECT_THAT(texts(), Contains("Set watch dog interval failed"));

    // Another identity fails the check without reading, after the request went out.
    gv::FirmwareIdentity = 1;
    board(0)->clearReceived();
    m().SetWatchDogInterval(handle(0), 25);
    EXPECT_EQ(m().LastResult, -2778);
    EXPECT_EQ(sentAll().size(), 1u);
    // A handle of no board is refused before the transport.
    m().SetWatchDogInterval(reinterpret_cast<RvUSB_Device>(0x1234), 25);
    EXPECT_EQ(m().LastResult, SDK::SDK_ERR_INVALID_HANDLE);
}

TEST_F(Fw7, AudioInTheUsbLoopAndInTheMeasuringLoop) {
    fw7Boards();
    struct Case {
        bool on;
        uint16_t checksum;
        uint8_t fill;
    };
    // The checksums follow from the block: switched on, 63 bytes of 1 and one of 0x0A give 63 + 10
    // = 73 = 0x49. Switched off, only the 0x0A remains.
    for (const Case& c : {Case{true, 0x49, 1}, Case{false, 0x0A, 0}}) {
        board(0)->clearReceived();
        m().SetAudio(c.on, false);
        EXPECT_EQ(m().LastResult, SDK::SDK_CONFIRMATION_OK);
        const auto out = sentAll();
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0], WithChecksum(Packet(0x66), c.checksum));
        Bytes block(64, c.fill);
        // Byte 10 is 0x0A whether audio goes on or off, so it isn't part of the fill.
        block[10] = 0x0A;
        EXPECT_EQ(out[1], block);
        EXPECT_EQ(gv::DeviceSlots[0].requests[gv::AUDIO_USB_LOOP][1], 0);  // reset after the send
        EXPECT_EQ(gv::DeviceSlots[0].requests[gv::AUDIO_USB_LOOP][2], 0);
        // The display hold must be back at 0 after the exchange. The refused handshake further
        // down checks the same for the failing path.
        EXPECT_EQ(gv::DisplayHold.load(), 0);
    }
    EXPECT_EQ(panel1(), "Set audio completed...");

    board(0)->clearReceived();
    // In the measuring loop the switch is a single packet with no handshake and no block. The
    // value sits in bytes 10 to 13 of the request, and success is reported as 0 instead of the
    // confirmation code.
    m().SetAudio(true, true);
    EXPECT_EQ(m().LastResult, 0);
    ASSERT_EQ(sentAll().size(), 1u);
    Bytes on = Packet(0x65);
    std::fill(on.begin() + 10, on.begin() + 14, 1);
    EXPECT_EQ(sentAll()[0], on);
    EXPECT_EQ(board(0)->audio(), 1);

    gv::LastResult = 0;
    board(0)->inject(boardsim::Fault::RefusedStatus, 1, 0x64);
    board(0)->clearReceived();
    m().SetAudio(true, false);
    EXPECT_EQ(m().LastResult, -2779);
    EXPECT_EQ(gv::LastResult.load(), -2779);
    EXPECT_EQ(sentAll().size(), 1u);
    EXPECT_EQ(gv::DisplayHold.load(), 0);

    // Refused selections leave the hold and the result alone.
    m().SetLastResult(5);
    m().SelectedBoards.clear();
    m().SetAudio(true, false);
    EXPECT_EQ(m().LastResult, 5);
    EXPECT_THAT(texts(), Contains(fw7::kWriteOnText));
}

// ---- board parameter read and write --------------------------------------------------------

TEST_F(Fw7, BoardReadRequestsAndHandshakeBranches) {
    fw7Boards();
    // Copied before the read, so the form's array is compared with what the board held at the
    // start.
    std::array<uint8_t, 256> params = board(0)->parameters();
    m().DoReadBoardParamStm7(0);
    EXPECT_EQ(m().LastResult, 0);
    EXPECT_EQ(sentAll().at(0), Packet(0x75));
    EXPECT_TRUE(std::equal(params.begin(), params.end(), p().begin()));

    board(0)->clearReceived();
    // The argument chooses the set: 0 reads the board's parameters with 0x75, 1 the standard set
    // with 0x79.
    m().DoReadBoardParamStm7(1);
    EXPECT_EQ(m().LastResult, 0);
    EXPECT_EQ(sentAll().at(0), Packet(0x79));

    struct Case {
        uint8_t status;
        bool quiet;
    };
    // Three different status bytes end in the same code, -2782, in LastResult and in the global.
    // The quiet flag holds back only the dialog, not the error codes.
    for (const Case& c : {Case{0x0C, false}, Case{0x01, true}, Case{0x64, false}}) {
        gv::QuietFlag = c.quiet;
        gv::LastResult = 0;
        forgetDialogs();
        board(0)->inject(boardsim::Fault::RefusedStatus, 1, c.status);
        m().DoReadBoardParamStm7(0);
        EXPECT_EQ(m().LastResult, -2782) << int(c.status);
        EXPECT_EQ(gv::LastResult.load(), -2782);
        const auto shown = texts();
        if (c.quiet)
            EXPECT_TRUE(shown.empty());
        else
            EXPECT_THAT(shown, Contains("Read parameter from board failed"));
        // Packets still waiting from a refused exchange would be taken as the answer to the next
        // request, so the line is purged before the next case.
        gv::PurgeUsb(handle(0));
    }
    // The flag is global and would also silence the dialogs of whatever runs next.
    gv::QuietFlag = false;

    // A short parameter answer is no parameter set: the fields keep their values.
    p()[100] = 0xAB;
    board(0)->inject(boardsim::Fault::ShortAnswer, 2, 64);  // handshake whole, array cut
    m().DoReadBoardParamStm7(0);
    EXPECT_EQ(m().LastResult, SDK::SDK_ERR_READ_256);
    EXPECT_EQ(p()[100], 0xAB);
}

TEST_F(Fw7, BoardSelectionRefusals) {
    fw7Boards(2);
    m().SetLastResult(0);
    // A read needs exactly one selected board, so both none and two are refused. The three reads
    // leave the result at 0 and send no packet.
    for (const std::vector<uint8_t>& sel : {std::vector<uint8_t>{}, std::vector<uint8_t>{0, 1}}) {
        m().SelectedBoards = sel;
        m().DoReadBoardParamStm7(0);
        m().DoReadProbeParamStm7();
        m().DoReadCalibStm7();
        EXPECT_EQ(m().LastResult, 0);
    }
    EXPECT_TRUE(sentAll().empty());
    EXPECT_THAT(texts(), Contains(fw7::kReadOneText));

    // Only the count is changed and both boards stay attached. That proves the refusal comes from
    // the count and not from a failed transfer.
    gv::deviceCount = 0;
    gv::QuietFlag = true;
    m().DoReadBoardParamStm7(0);
    m().DoWriteSingleBoardStm7(0, false);
    EXPECT_TRUE(texts().empty());
    gv::QuietFlag = false;
    m().DoReadBoardParamStm7(0);
    EXPECT_THAT(texts(), Contains(fw7::kNoBoardText));
    gv::deviceCount = 2;

    // Index 3, and an index without a found board, send nothing.
    m().DoWriteSingleBoardStm7(3, false);
    // With a count of 1, index 1 is out of range although a simulated board is still attached
    // there, which is why board 1 is checked for silence too. Together with index 3 this makes the
    // two range texts counted below.
    gv::deviceCount = 1;
    m().DoWriteSingleBoardStm7(1, false);
    EXPECT_EQ(m().LastResult, 0);
    EXPECT_TRUE(sentAll().empty());
    EXPECT_EQ(board(1)->received().size(), 0u);
    const auto shown = texts();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), std::string(fw7::kIndexRangeText)), 2);
}

TEST_F(Fw7, BoardAndStandardSetWriteThenReadBack) {
    fw7Boards();
    struct Case {
        bool standard;
        uint8_t code;
    };
    for (const Case& c : {Case{false, 0x77}, Case{true, 0x78}}) {
        // The two cases use different gains, so a standard-set write that landed in the board's
        // own set, or the reverse, would not go unnoticed.
        m().Gain_Filter_Doppler_Gain.SetFloatValue(c.standard ? 21 : 17);
        m().DoWriteSingleBoardStm7(0, c.standard);
        // The field is read again after the write because the gain is stored in steps: the window
        // then shows the stored value, which may differ a little from the 17 or 21 entered.
        const double written = m().Gain_Filter_Doppler_Gain.FloatValue();  // as the board holds it
        EXPECT_NEAR(written, c.standard ? 21 : 17, 0.1);
        EXPECT_EQ(m().LastResult, SDK::SDK_CONFIRMATION_OK);
        EXPECT_EQ(timeoutSetting(), 500);
        const auto out = sentAll();
        ASSERT_EQ(out.size(), 5u);  // request and exactly four blocks
        // After the write p() still holds the array as sent, checksum bytes included, so the
        // expected request and blocks can be built from it.
        const uint16_t c16 = Sum(p().data(), 256);
        EXPECT_EQ(out[0], WithChecksum(Packet(c.code), c16));
        // Block k carries bytes 64 * k to 64 * k + 63, so four blocks cover the 256 bytes in
        // order.
        for (size_t k = 0; k < 4; ++k)
            EXPECT_TRUE(std::equal(out[k + 1].begin(), out[k + 1].end(), p().begin() + 64 * k));
        const auto stored = c.standard ? board(0)->standardSet() : board(0)->parameters();
        EXPECT_TRUE(std::equal(stored.begin(), stored.end(), p().begin()));
        EXPECT_EQ(panel1(), "Write parameter completed...");

        // A different value is put into the field first, since otherwise a read that changed
        // nothing would pass. The comparison afterwards can be exact because the same stored bytes
        // are converted both times.
        m().Gain_Filter_Doppler_Gain.SetFloatValue(3);
        board(0)->clearReceived();
        m().DoReadBoardParamStm7(c.standard ? 1 : 0);
        EXPECT_EQ(m().LastResult, 0);
        EXPECT_EQ(m().Gain_Filter_Doppler_Gain.FloatValue(), written);
        board(0)->clearReceived();
        // Set back so that the 500 expected in the next case has to come from that case's own
        // write.
        panel().edit_usb_time_out.SetText("2000");
    }
}

TEST_F(Fw7, BoardWriteFailureBranches) {
    fw7Boards();
    struct Case {
        const char* name;
        boardsim::Fault fault;
        int value;
        int32_t result;
        int32_t lastError;
        size_t sent;
        int32_t timeoutAfter;
        bool dialog;
    };
    // The cases run along the order of a write. The packet count shows where it stopped: 0 before
    // the request, 1 at the handshake, 5 after the request and its four blocks. The time-out goes
    // to 500 only once the handshake is accepted. Failures up to the handshake also reach the
    // global error, while failures of the confirmation leave it at 0 and show the dialog instead.
    const Case cases[] = {
        {"request not written", boardsim::Fault::Pipe, 0, SDK::SDK_ERR_WRITE_DATA,
         SDK::SDK_ERR_WRITE_DATA, 0, 2000, false},
        {"handshake refused", boardsim::Fault::RefusedStatus, 3, -2785, -2785, 1, 2000, false},
        {"confirmation status 3", boardsim::Fault::RefusedConfirmation, 3, -2769, 0, 5, 500, true},
        {"confirmation status 0x0A", boardsim::Fault::RefusedConfirmation, 0x0A, -2733, 0, 5, 500,
         true},
        {"wrong checksum", boardsim::Fault::WrongChecksum, 0, -2760, 0, 5, 500, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel().edit_usb_time_out.SetText("2000");
        gv::LastResult = 0;
        board(0)->clearReceived();
        forgetDialogs();
        board(0)->inject(c.fault, 1, c.value);
        m().DoWriteSingleBoardStm7(0, false);
        EXPECT_EQ(m().LastResult, c.result);
        EXPECT_EQ(gv::LastResult.load(), c.lastError);
        EXPECT_EQ(sentAll().size(), c.sent);
        EXPECT_EQ(timeoutSetting(), c.timeoutAfter);
        const auto shown = texts();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), std::string("Write parameter failed")),
                  c.dialog ? 1 : 0);
        // Faults and unread packets are removed together, so that one case can't decide the
        // outcome of the next.
        board(0)->clearFaults();
        gv::PurgeUsb(handle(0));
    }
}

TEST_F(Fw7, AWriteDoesNotGoAheadWhenTheFieldsDoNotConvert) {
    fw7Boards();
    // Receiver start behind a long burst: the conversion refuses the fields.
    m().SetUpdateEnabled(false);
    m().AdvPanel_General_HardwareSelection.SetItemIndex(3);
    m().ConfigHwSelection();
    m().PRF_Time.SetFloatValue(25);
    m().Timing_Cycles.SetFloatValue(10);
    m().Timing_Sender_Enabled.SetChecked(true);
    m().Timing_Receiver_Enabled.SetChecked(true);
    m().Timing_Receiver_Start_Time.SetFloatValue(0.9375);
    m().Timing_Receiver_Gate_Size.SetFloatValue(0.5);
    m().Timing_Peak_Detector_Enabled.SetChecked(true);
    // The frequency is looked up by its value, as the position in the list depends on the hardware
    // selection made above.
    for (int i = 0; i < m().Timing_Freq_MHz.Items().Count(); ++i) {
        m().Timing_Freq_MHz.SetItemIndex(i);
        if (m().GetFrequencyMHz() == 16) break;
    }
    m().SetUpdateEnabled(true);
    gv::QuietFlag = true;
    m().PrepareInputParamForWriting();
    // The rest of the test means nothing unless the conversion really failed, so this is an
    // ASSERT, and so is the check for a negative code.
    ASSERT_TRUE(m().ParamConversionFailed()) << m().LastResult;
    const int32_t code = m().LastResult;
    ASSERT_LT(code, 0);

    // Board, probe and calibration writes all stop at the failed conversion. They send nothing and
    // leave its error code in place, so the reason stays visible.
    m().DoWriteSingleBoardStm7(0, false);
    m().DoWriteProbeParamStm7();
    m().DoWriteCalibStm7();
    EXPECT_EQ(m().LastResult, code);
    EXPECT_TRUE(sentAll().empty());
}

// ---- connect -------------------------------------------------------------------------------

TEST_F(Fw7, ConnectJudgesTheHardwareStatus) {
    struct Case {
        uint8_t status;
        int32_t result;
        const char* dialog;
        bool warning;
    };
    // Status 250 connects without complaint. 7 and 2 return -2786 with different texts, and 0
    // returns -2787 and adds the separate hardware check warning.
    const Case cases[] = {
        {250, 0, nullptr, false},
        {7, -2786, "Connection failed.undefined hardware status byte -> ask Kimo", false},
        {2, -2786, "Connection failed.HW failed on initialising - retry to connect", false},
        {0, -2787, "Connection failed.undefined hardware status byte -> ask Kimo", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.status));
        boardsim::BoardConfig cfg = boardsim::BoardConfig::firmware7(0);
        cfg.hardwareStatus = c.status;
        cfg.hardwareNumber = 3;
        LVX_Deinit();
        boards({cfg}, 5);
        // Emptied so that the one entry found afterwards comes from this connect. A board that
        // fails the status check is listed as well.
        m().AdvPanel_General_Device_ListBox.Items().Clear();
        EXPECT_EQ(m().DoConnectStm7(handle(0)), c.result);
        // The judgement of the status is only in the return value. LastResult stays 0 because the
        // transfer itself worked.
        EXPECT_EQ(m().LastResult, 0);
        EXPECT_EQ(gv::DeviceSlots[0].uiState, 0);
        EXPECT_FALSE(gv::DeviceSlots[0].serialNumber.empty());
        EXPECT_EQ(m().AdvPanel_General_Device_ListBox.Items().Count(), 1);
        EXPECT_EQ(gv::DeviceSlots[0].connectionSummary[1], 3);
        EXPECT_EQ(gv::DeviceSlots[0].connectionSummary[2], c.status);
        const auto shown = texts();
        if (c.dialog)
            EXPECT_THAT(shown, Contains(c.dialog));
        else
            EXPECT_EQ(panel1(), "Connection etablished...");
        EXPECT_EQ(
            std::count(
                shown.begin(), shown.end(),
                std::string("Hardware check failed.\nPlease see connection response for details!")),
            c.warning ? 1 : 0);
    }
    // The (STRING) dump shows control bytes as "?" and letters as themselves.
    bool found = false;
    // rfind with position 0 tests for a prefix. The result is assigned for each matching line and
    // not accumulated, so the last matching dump decides.
    for (const std::string& l : messages("ADC", "TMainForm::DispCommStatus"))
        if (l.rfind("Connect response array to ", 0) == 0 &&
            l.find(" (STRING): ") != std::string::npos)
            found = l.find("?,") != std::string::npos && l.find("T,R,X,_,A,") != std::string::npos;
    EXPECT_TRUE(found);

    // A simulated hardware number: its low 8 bits.
    panel().cbHwSimulation.SetChecked(true);
    // 300 is 0x12C, and its low byte 0x2C is 44, the number expected in the summary and in the
    // status bar.
    panel().EditHwSim.SetText("300");
    EXPECT_EQ(m().DoConnectStm7(handle(0)), -2787);  // the status-0 board of the last case
    EXPECT_EQ(gv::DeviceSlots[0].connectionSummary[1], 44);
    EXPECT_THAT(m().StatusBar.Panels(2).Text(), HasSubstr("Simulated HwNr: 44"));
    // The list was last emptied in the final case above, so this second connect of the same board
    // adds a second entry.
    EXPECT_EQ(m().AdvPanel_General_Device_ListBox.Items().Count(), 2);
    EXPECT_EQ(m().DoConnectStm7(nullptr), -2787);
}

// ---- calibration ---------------------------------------------------------------------------

TEST_F(Fw7, CalibrationWriteThenReadBack) {
    fw7Boards();
    m().DoReadCalibStm7();
    EXPECT_EQ(m().LastResult, 0);
    EXPECT_EQ(sentAll().at(0), Packet(0x69));
    EXPECT_TRUE(m().itemMenuWritecalib.Enabled());
    const auto onBoard = board(0)->calibration();
    EXPECT_TRUE(std::equal(onBoard.begin(), onBoard.end(), c().begin()));

    // Two fields of different kinds are changed: the gain is stored in steps and compared with a
    // tolerance, while the revision byte must come back as exactly 4.
    m().Board_Parameter_NF_Gain_Adjust.SetFloatValue(1.5);
    m().Board_Parameter_Panel_HW_Rev_Byte1.SetFloatValue(4);
    board(0)->clearReceived();
    m().DoWriteCalibStm7();
    EXPECT_EQ(m().LastResult, SDK::SDK_CONFIRMATION_OK);
    EXPECT_EQ(timeoutSetting(), 500);
    const double gain = m().Board_Parameter_NF_Gain_Adjust.FloatValue();
    EXPECT_NEAR(gain, 1.5, 0.01);
    const auto out = sentAll();
    ASSERT_EQ(out.size(), 2u);
    const uint16_t sum = TMainForm::CalibChecksum(c().data());
    EXPECT_EQ(out[0], WithChecksum(Packet(0x67), sum));
    // The record is shorter than a packet, so it is sent as one 64-byte block with zeros behind
    // it.
    Bytes block(64, 0);
    std::copy(c().begin(), c().end(), block.begin());
    EXPECT_EQ(out[1], block);
    const auto written = board(0)->calibration();
    EXPECT_TRUE(std::equal(written.begin(), written.end(), c().begin()));

    m().Board_Parameter_NF_Gain_Adjust.SetFloatValue(0);
    m().Board_Parameter_Panel_HW_Rev_Byte1.SetFloatValue(0);
    m().DoReadCalibStm7();
    EXPECT_DOUBLE_EQ(m().Board_Parameter_NF_Gain_Adjust.FloatValue(), gain);
    EXPECT_DOUBLE_EQ(m().Board_Parameter_Panel_HW_Rev_Byte1.FloatValue(), 4);

    // Failures: handshake of the read and of the write, confirmation of the write.
    gv::LastResult = 0;
    // The three failures use different codes: -2780 for a refused read, -2783 for a refused write
    // and -2760 for a wrong checksum in the confirmation. The time-out stays at 2000 for the
    // refused write and is 500 for the last one, which got past the handshake.
    board(0)->inject(boardsim::Fault::RefusedStatus, 1, 2);
    m().DoReadCalibStm7();
    EXPECT_EQ(m().LastResult, -2780);
    EXPECT_EQ(gv::LastResult.load(), -2780);
    gv::PurgeUsb(handle(0));
    board(0)->inject(boardsim::Fault::RefusedStatus, 1, 2);
    panel().edit_usb_time_out.SetText("2000");
    m().DoWriteCalibStm7();
    EXPECT_EQ(m().LastResult, -2783);
    EXPECT_EQ(timeoutSetting(), 2000);
    // The dialog quotes the text of -2754 although the result is -2783, so the text can't be
    // derived from LastResult here.
    EXPECT_THAT(texts(),
                Contains(std::string("Write calib failed\n") + SDK::ErrorTextOfCode(-2754)));
    gv::PurgeUsb(handle(0));
    board(0)->inject(boardsim::Fault::WrongChecksum);
    m().DoWriteCalibStm7();
    EXPECT_EQ(m().LastResult, -2760);
    EXPECT_EQ(timeoutSetting(), 500);
}

// ---- probe parameters ----------------------------------------------------------------------

TEST_F(Fw7, ProbeWriteThenReadBackOnTheChosenConnector) {
    fw7Boards();
    // Before any selection the connector byte holds the command code.
    m().DoReadProbeParamStm7();
    EXPECT_EQ(sentAll().at(0), Packet(0x39));

    m().rbConnector1.SetChecked(true);
    board(0)->clearReceived();
    m().DoReadProbeParamKelvra();
    EXPECT_EQ(m().LastResult, 0);
    // Byte 10 of the read request names the connector that was selected in the window.
    EXPECT_EQ(sentAll().at(0)[10], 1);
    EXPECT_EQ(gv::LastProbeStatus, 0x36);
    EXPECT_TRUE(m().AdvGroupBox_VOKSensor.Visible());
    EXPECT_FALSE(m().AdvGroupBox_FlowSensor.Visible());

    m().Probe_Parameter_Serial.SetFloatValue(211);
    board(0)->clearReceived();
    m().DoWriteProbeParamStm7();
    EXPECT_EQ(m().LastResult, SDK::SDK_CONFIRMATION_OK);
    EXPECT_EQ(timeoutSetting(), 500);
    const auto out = sentAll();
    ASSERT_EQ(out.size(), 5u);
    Bytes request = WithChecksum(Packet(0x37), Sum(p().data(), 256));
    EXPECT_EQ(out[0], request);
    // The write must land in the memory of the connector chosen above, so the comparison is with
    // connector 1.
    const auto probe = board(0)->probeMemory(1);
    EXPECT_TRUE(std::equal(probe.begin(), probe.end(), p().begin()));
    EXPECT_THAT(texts(), Contains("Write parameter to probe completed"));

    // Overwritten with 1, so that the 211 expected below can only come from the probe.
    m().Probe_Parameter_Serial.SetFloatValue(1);
    board(0)->clearReceived();
    m().ReadProbeOfConnector(1);
    EXPECT_EQ(m().LastResult, 0);
    EXPECT_EQ(m().Probe_Parameter_Serial.FloatValue(), 211);

    // Connector 2 holds no probe; the byte stays 2 for the next read without a selection.
    m().rbConnector2.SetChecked(true);
    board(0)->clearReceived();
    m().DoReadProbeParamKelvra();
    m().DoReadProbeParamStm7();
    const auto reads = sentAll();
    EXPECT_EQ(reads.at(0)[10], 2);
    EXPECT_EQ(reads.at(1)[10], 2);
    EXPECT_FALSE(m().AdvGroupBox_VOKSensor.Visible());
    EXPECT_FALSE(m().AdvGroupBox_FlowSensor.Visible());
}

TEST_F(Fw7, ProbeReadAndWriteFailureCodes) {
    fw7Boards();
    gv::LastResult = 0;
    board(0)->inject(boardsim::Fault::RefusedStatus, 1, 0x15);
    m().DoReadProbeParamStm7();
    EXPECT_EQ(m().LastResult, -2782);  // the board read's code, not -2781
    EXPECT_EQ(gv::LastResult.load(), -2782);
    EXPECT_THAT(texts(), Contains("Read probe parameter failed"));

    gv::PurgeUsb(handle(0));
    board(0)->inject(boardsim::Fault::RefusedStatus, 1, 0x16);
    m().DoWriteProbeParamStm7();
    EXPECT_EQ(m().LastResult, -2784);
    EXPECT_EQ(gv::LastResult.load(), -2784);
    // A refused handshake leaves the time-out alone. The refused confirmation below comes later in
    // the write and finds it at 500.
    EXPECT_EQ(timeoutSetting(), 2000);
    EXPECT_THAT(texts(), Contains("Write probe parameter failed"));

    gv::PurgeUsb(handle(0));
    board(0)->inject(boardsim::Fault::RefusedConfirmation, 1, 0x0B);
    m().DoWriteProbeParamStm7();
    EXPECT_EQ(m().LastResult, -2762);
    EXPECT_EQ(timeoutSetting(), 500);
    EXPECT_THAT(texts(), Contains("Write parameter to probe failed"));

    // A transport error on the request: its code, no handshake read.
    board(0)->inject(boardsim::Fault::Pipe);
    board(0)->clearReceived();
    m().DoReadProbeParamStm7();
    EXPECT_EQ(m().LastResult, -9);
}

// ---- the form's handlers -------------------------------------------------------------------

TEST_F(Fw7, HandlersChooseTheProtocolByIdentity) {
    fw7Boards();
    m().btnReadBoardParamClick(nullptr);
    EXPECT_EQ(sentAll().at(0), Packet(0x75));
    board(0)->clearReceived();
    m().btnReadBoardStdParamClick(nullptr);
    EXPECT_EQ(sentAll().at(0), Packet(0x79));

    // For these identities neither protocol applies. The four handlers show a text naming the
    // identity and must not send a packet, since a board would be addressed in a protocol it may
    // not know.
    for (int id : {0, 2, 8}) {
        gv::FirmwareIdentity = id;
        board(0)->clearReceived();
        m().btnReadBoardParamClick(nullptr);
        m().btnReadProbeParamClick(nullptr);
        m().btnWriteBoardParamClick(nullptr);
        m().btnWriteProbeParamClick(nullptr);
        EXPECT_TRUE(sentAll().empty()) << id;
        EXPECT_THAT(texts(), Contains(UndefinedIdentityText(id)));
    }
}

TEST_F(Fw7, StandardSetWriteAsksForEveryBoard) {
    fw7Boards(2);
    m().SelectedBoards = {0, 1};
    int asked = 0;
    // Only confirmation questions are counted, the first answered No and the second Yes. Other
    // dialogs get OK, so they can't disturb the count.
    ui::Responder::SetHandler([&](const ui::DialogRequest& r) -> std::optional<ui::DialogAnswer> {
        if (r.type == ui::mtConfirmation)
            return ui::DialogAnswer::Result(++asked == 1 ? ui::mrNo : ui::mrYes);
        return ui::DialogAnswer::Result(ui::mrOk);
    });
    gv::QuietFlag = true;  // no gain range check; the question is still asked
    m().btnWriteBoardStdParamClick(nullptr);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(board(0)->received().empty());
    // Board 1's probe fields are not in the window: its own probe record is read first.
    ASSERT_EQ(board(1)->received().size(), 6u);
    EXPECT_EQ(board(1)->received()[0][3], 0x39);
    // Declining board 0 doesn't end the loop, and the result left at the end is that of board 1's
    // write.
    EXPECT_EQ(m().LastResult, SDK::SDK_CONFIRMATION_OK);
    EXPECT_EQ(panel1(), "Write parameter completed...");
}

// The standard set write export asks as the button does: a board answered "No" hears nothing.
TEST_F(Fw7, StandardSetWriteExportAnsweredNoSendsNothing) {
    int asked = 0;
    ui::Responder::SetHandler([&](const ui::DialogRequest& r) -> std::optional<ui::DialogAnswer> {
        if (r.type != ui::mtConfirmation) return ui::DialogAnswer::Result(ui::mrOk);
        ++asked;
        return ui::DialogAnswer::Result(ui::mrNo);
    });
    for (const bool old : {false, true}) {
        SCOPED_TRACE(old ? "older board" : "firmware 7");
        LVX_Deinit();
        if (old)
            oldBoards(boardsim::BoardConfig::oldBoard(0));
        else
            fw7Boards();
        float values[49];
        int32_t count = 0;
        ASSERT_EQ(DSK_ReadBoardStd(handle(0), values, &count), 0);  // the fields hold its set
        board(0)->clearReceived();
        const auto stored = board(0)->standardSet();
        // Reset after the setup, so only questions raised by the export itself are counted. The
        // handler stays installed over both cases.
        asked = 0;
        EXPECT_EQ(DSK_WriteBoardStd(handle(0)), 0);
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(board(0)->received().empty());
        EXPECT_EQ(board(0)->standardSet(), stored);
    }
}

// The board write export on fields that hold no probe of that board: the board's own probe
// record is read first and written with the fields' board part.
TEST_F(Fw7, BoardWriteExportSendsTheBoardsOwnProbeRecord) {
    fw7Boards();
    gv::QuietFlag = true;  // no gain range check
    float values[49];
    int32_t count = 0;
    ASSERT_EQ(DSK_ReadBoard(handle(0), values, &count), 0);
    // -1 says that the probe fields belong to no board. With the zeros set below, a write that
    // took the fields as they are would wipe the board's probe serial and number.
    m().ProbeFieldsBoard = -1;
    m().Probe_Parameter_Serial.SetFloatValue(0);
    m().Probe_Parameter_Number.SetFloatValue(0);
    m().Gain_Filter_Doppler_Gain.SetFloatValue(17);
    board(0)->clearReceived();
    EXPECT_EQ(DSK_WriteBoard(handle(0)), SDK::SDK_CONFIRMATION_OK);
    const auto out = sentAll();
    ASSERT_EQ(out.size(), 6u);  // the probe read, then the request and its four blocks
    EXPECT_EQ(out[0][3], 0x39);
    EXPECT_EQ(out[1][3], 0x77);
    // What the board holds now, read back.
    m().Probe_Parameter_Serial.SetFloatValue(0);
    m().Probe_Parameter_Number.SetFloatValue(0);
    m().Gain_Filter_Doppler_Gain.SetFloatValue(3);
    ASSERT_EQ(DSK_ReadBoard(handle(0), values, &count), 0);
    // The expected serial and number come from the simulated scene and not from an earlier read,
    // so an error made by both reads would still show.
    const rawgen::Scene scene = boardsim::BoardConfig::firmware7(0).scene;
    EXPECT_EQ(m().Probe_Parameter_Serial.FloatValue(), scene.probeSeries);
    EXPECT_EQ(m().Probe_Parameter_Number.FloatValue(), scene.probeNumber);
    EXPECT_NEAR(m().Gain_Filter_Doppler_Gain.FloatValue(), 17, 0.1);
}

// ---- old protocol --------------------------------------------------------------------------

TEST_F(Fw7, OldBoardReadByProbeStatus) {
    struct Case {
        uint8_t probe;
        bool boardSetRead;
        bool dialog;
    };
    // The probe status decides how the read goes on. With 0x36 no 0x75 request follows, with 0x32
    // and 0x34 the board set is asked for, and 0x34 also shows an error text. None of the three
    // counts as a failed read.
    for (const Case& c :
         {Case{0x36, false, false}, Case{0x32, true, false}, Case{0x34, true, true}}) {
        SCOPED_TRACE(int(c.probe));
        boardsim::BoardConfig cfg = boardsim::BoardConfig::oldBoard(0);
        cfg.scene.probes[0].status = c.probe;
        LVX_Deinit();
        oldBoards(cfg);
        m().DoReadBoardParamLT66();
        const auto out = sentAll();
        ASSERT_GE(out.size(), 2u);
        EXPECT_EQ(out[0][3], 0x82);  // stop and purge first
        EXPECT_EQ(out[1], Packet(0x30));
        const bool sent75 =
            std::any_of(out.begin(), out.end(), [](const Bytes& b) { return b == Packet(0x75); });
        EXPECT_EQ(sent75, c.boardSetRead);
        EXPECT_EQ(gv::LastProbeStatus, c.probe);
        const auto shown = texts();
        EXPECT_EQ(std::any_of(shown.begin(), shown.end(),
                              [](const std::string& t) {
                                  return t.rfind("Probe error code 0x34", 0) == 0;
                              }),
                  c.dialog);
        EXPECT_GE(m().LastResult, 0);
    }
}

TEST_F(Fw7, OldBoardSilenceAndBadLengthsAreErrors) {
    struct Case {
        const char* name;
        int length;  // board part length in para_arr bytes 54..55, 0 = no change
        bool silent;
    };
    for (const Case& c :
         {Case{"silent after the probe answer", 0, true}, Case{"length above 202", 250, false},
          Case{"length below the size entry", 2, false}}) {
        SCOPED_TRACE(c.name);
        boardsim::BoardConfig cfg = boardsim::BoardConfig::oldBoard(0);
        cfg.scene.probes[0].status = 0x32;
        LVX_Deinit();
        oldBoards(cfg);
        // Bytes 54 and 55 hold the length of the part that starts at 54, high byte first. The
        // array has 256 bytes, so 256 - 54 = 202 is the largest length that fits: 250 would end at
        // 304.
        if (c.length) {
            auto params = board(0)->parameters();
            params[54] = 0;
            params[55] = static_cast<uint8_t>(c.length);
            board(0)->setParameters(params);
        }
        m().Gain_Filter_Doppler_Gain.SetFloatValue(13);
        m().UpdateAll();
        // Taken after UpdateAll, when the field shows its converted value. The exact comparison
        // below then proves that the failed read left it untouched.
        const double before = m().Gain_Filter_Doppler_Gain.FloatValue();
        if (c.silent) board(0)->inject(boardsim::Fault::NoAnswer, 4);
        m().DoReadBoardParamLT66();
        EXPECT_EQ(m().LastResult, -2782);
        EXPECT_EQ(m().Gain_Filter_Doppler_Gain.FloatValue(), before);
    }
}

TEST_F(Fw7, OldBoardAndStandardSetWriteThenReadBack) {
    oldBoards(boardsim::BoardConfig::oldBoard(0));
    m().Gain_Filter_Doppler_Gain.SetFloatValue(19);
    m().DoWriteSingleBoard(0, false);
    EXPECT_EQ(m().LastResult, 0);
    EXPECT_EQ(panel1(), "Write parameter completed...");
    // The old protocol sends only as many bytes as the data needs, so the length is taken from the
    // write itself and then used for the memory, checksum and packet checks.
    const uint32_t length = gv::UsbWriteDataCount;
    auto stored = board(0)->parameters();
    EXPECT_TRUE(std::equal(stored.begin() + 54, stored.begin() + 54 + length, p().begin() + 54));
    const auto out = sentAll();
    // stop request, write request with the checksum of the L bytes, the data in 64-byte pieces
    // and the rest
    EXPECT_EQ(out.at(1), WithChecksum(Packet(0x77), Sum(gv::UsbWriteDataBuffer.data(), length)));
    // For example, 202 bytes would need 2 + 3 + 1 = 6 packets: the two requests, three full pieces
    // and one with the remaining 10 bytes.
    EXPECT_EQ(out.size(), 2 + length / 64 + 1);
    bool status = false;
    for (const std::string& l : messages("ADC", "TMainForm::DispCommStatus"))
        status =
            status ||
            l.rfind("Counter-Status: Counter konfiguriert   NF-I-Status: NF-I eingestellt", 0) == 0;
    EXPECT_TRUE(status);

    m().Gain_Filter_Doppler_Gain.SetFloatValue(23);
    m().DoWriteSingleBoard(0, true);
    EXPECT_EQ(m().LastResult, 0);
    const double written = m().Gain_Filter_Doppler_Gain.FloatValue();
    m().Gain_Filter_Doppler_Gain.SetFloatValue(2);
    m().DoReadBoardParamStd();
    EXPECT_EQ(m().LastResult, 0);
    EXPECT_EQ(m().Gain_Filter_Doppler_Gain.FloatValue(), written);

    // A board that does not answer the request gets no data.
    board(0)->clearReceived();
    // The first answer belongs to the stop request, so withholding the second one silences the
    // write request. No data may follow it.
    board(0)->inject(boardsim::Fault::NoAnswer, 2);
    m().DoWriteSingleBoard(0, false);
    EXPECT_EQ(m().LastResult, -2785);
    // The literal is split after \xB5 because a hex escape takes in all hex digits that follow:
    // joined, the C would become part of the character code.
    EXPECT_EQ(panel1(),
              "Write parameter failed. \xB5"
              "C is not ready for receiving data. Checksum failed");
    EXPECT_EQ(sentAll().size(), 2u);  // stop and request only

    // A board that does not confirm the standard-set request gives the transport's code.
    gv::PurgeUsb(handle(0));
    board(0)->inject(boardsim::Fault::NoAnswer, 2);
    // The read fails before anything is converted, so this 7 must still be in the field
    // afterwards.
    m().Gain_Filter_Doppler_Gain.SetFloatValue(7);
    m().DoReadBoardParamStd();
    EXPECT_LT(m().LastResult, 0);
    EXPECT_EQ(m().Gain_Filter_Doppler_Gain.FloatValue(), 7);
}

TEST_F(Fw7, OldProbeWriteThenReadBack) {
    oldBoards(boardsim::BoardConfig::oldBoard(0));
    m().DoWriteSingleBoard(0, false);  // a board part that converts back
    m().Probe_Parameter_Serial.SetFloatValue(201);
    m().DoWriteProbeParam();
    EXPECT_EQ(m().LastResult, 0);
    // The frame is the 54 leading bytes plus the data. Bytes behind it aren't compared, as the
    // write doesn't cover them.
    const uint32_t frame = 54 + gv::UsbWriteDataCount;
    const auto probe = board(0)->probeMemory(1);
    EXPECT_TRUE(std::equal(probe.begin(), probe.begin() + frame, p().begin()));
    // The checksum is stored high byte first at 52 and covers the frame without its own two bytes,
    // so they are subtracted before comparing.
    EXPECT_EQ(fw7::Be16(p().data() + 52),
              static_cast<uint16_t>(Sum(p().data(), frame) - p()[52] - p()[53]));

    m().Probe_Parameter_Serial.SetFloatValue(5);
    m().DoReadProbeParamLT66();
    EXPECT_EQ(m().LastResult, 0);
    EXPECT_EQ(m().Probe_Parameter_Serial.FloatValue(), 201);
    EXPECT_EQ(gv::LastProbeStatus, 0x36);
    EXPECT_EQ(panel1(), "Read probe parameter completed...");

    // Silence after the request's confirmation is no probe answer.
    gv::PurgeUsb(handle(0));
    board(0)->inject(boardsim::Fault::ShortAnswer, 2, 64);
    m().DoReadProbeParamLT66();
    EXPECT_EQ(m().LastResult, -2781);
    EXPECT_EQ(m().Probe_Parameter_Serial.FloatValue(), 201);
}

TEST_F(Fw7, StmConfirmationStatusLine) {
    uint8_t a[64] = {};
    // Each of the four status bytes has its own code for its part of the line. The measured values
    // are split high byte first: 1023 gives 3 and 255, and 4095 gives 15 and 255.
    a[10] = 0x14;
    a[11] = 0x1A;
    a[12] = 0x1B;
    a[13] = 0x1C;
    a[14] = 1023 >> 8;
    a[15] = 1023 & 0xFF;
    a[17] = 10;
    a[18] = 4095 >> 8;
    a[19] = 4095 & 0xFF;
    EXPECT_EQ(TMainForm::StmConfirmationStatusLine(a),
              "Counter-Status: Counter konfiguriert   NF-I-Status: NF-I eingestellt   NF-Q-Status: "
              "NF-Q eingestellt"
              "   Einstellung-Status: Platine eingestellt   I(dB): 40.09   Q(dB): 5.92   REF(dB): "
              "55.5   BUB(dB): 5.5");
    // An unknown status code leaves its place after the label empty, and the rest of the line is
    // still built.
    a[10] = 0x99;
    EXPECT_THAT(TMainForm::StmConfirmationStatusLine(a),
                HasSubstr("Counter-Status:    NF-I-Status"));
}

TEST_F(Fw7, FirmwareVersionOfAnOldBoard) {
    oldBoards(boardsim::BoardConfig::oldBoard(0));
    m().btnHwVerClick(nullptr);
    EXPECT_EQ(m().LastResult, 0);
    EXPECT_EQ(gv::DeviceSlots[0].firmwareVersion,
              "ATX: 1.2   STM: 6.6.3   Date: 01.01.2018 12:00:00");
    // The version request belongs to the old protocol, so with identity 5 the button must send
    // nothing.
    gv::FirmwareIdentity = 5;
    board(0)->clearReceived();
    m().btnHwVerClick(nullptr);
    EXPECT_TRUE(sentAll().empty());
}

TEST_F(Fw7, OldProbeAnswerLengthsStayInsideTheArrays) {
    struct Case {
        int length;  // N of the probe answer
        int32_t taken;
    };
    // 202 is the upper limit, since 54 + 202 = 256 just fills the array. Lengths of 250 and 5 are
    // refused with -1, while 11 is still taken.
    for (const Case& c : {Case{202, 1}, Case{100, 1}, Case{11, 1}, Case{250, -1}, Case{5, -1}}) {
        SCOPED_TRACE(c.length);
        LVX_Deinit();
        oldBoards(boardsim::BoardConfig::oldBoard(0));
        auto params = board(0)->parameters();
        // Each byte holds its own index, so data copied to a shifted position would differ from
        // the board's.
        for (size_t i = 56; i < 256; ++i) params[i] = static_cast<uint8_t>(i);
        params[54] = 0;
        params[55] = static_cast<uint8_t>(c.length);
        board(0)->setParameters(params);
        // This status and the 0xEE fill below are marks. A refused answer must leave both, so the
        // length has to be checked before anything is stored.
        gv::LastProbeStatus = 0x11;
        p().fill(0xEE);
        // The request is sent by hand and the answer passed straight on, so the test reaches the
        // answer processing without the rest of the read.
        ASSERT_EQ(send(0, gv::DeviceSlots[0].requests[gv::READ_BOARD_OLD]), 0);
        EXPECT_EQ(m().ProcessProbeParamLT66(gv::ReadOldProbeAnswer(gv::DeviceSlots[0].handle, 500)),
                  c.taken);
        if (c.taken > 0) {
            EXPECT_EQ(gv::LastProbeStatus, 0x36);
            const size_t n = static_cast<size_t>(c.length) + 54;
            EXPECT_TRUE(std::equal(params.begin() + 54, params.begin() + static_cast<long>(n),
                                   p().begin() + 54));
            // With length 100 the data ends at 154, and byte 154 must be 0 although the board
            // holds 154 there. With 202 the data ends at 256 and there is no byte left to look at.
            if (n < 256) {
                EXPECT_EQ(p()[n], 0);  // cleared, not the board's
            }
        } else {
            EXPECT_EQ(gv::LastProbeStatus, 0x11);
            EXPECT_EQ(p()[100], 0xEE);
        }
    }
    // The short answer: status only.
    boardsim::BoardConfig cfg = boardsim::BoardConfig::oldBoard(0);
    cfg.scene.probes[0].status = 0x33;
    LVX_Deinit();
    oldBoards(cfg);
    p().fill(0xEE);
    ASSERT_EQ(send(0, gv::DeviceSlots[0].requests[gv::READ_BOARD_OLD]), 0);
    EXPECT_EQ(m().ProcessProbeParamLT66(gv::ReadOldProbeAnswer(gv::DeviceSlots[0].handle, 500)), 0);
    // The short answer returns 0, between taken and refused: its status is stored, but the
    // parameter array keeps its 0xEE.
    EXPECT_EQ(gv::LastProbeStatus, 0x33);
    EXPECT_EQ(p()[100], 0xEE);
    EXPECT_THAT(messages("ADC", "TMainForm::DispCommStatus"),
                Contains("Get the first 64 bytes (54.byte=0;55.byte=10->len=10)"));
}

TEST_F(Fw7, OldBoardPartOfMoreThan64Bytes) {
    boardsim::BoardConfig cfg = boardsim::BoardConfig::oldBoard(0);
    cfg.scene.probes[0].status = 0x32;
    oldBoards(cfg);
    auto params = board(0)->parameters();
    params[54] = 0;
    // 65 is the smallest length that doesn't fit into one 64-byte packet, so exactly one byte is
    // left for the rest. That byte is at 54 + 64 and appears in the dump as 90, the decimal form
    // of 0x5A.
    params[55] = 65;
    params[54 + 64] = 0x5A;
    board(0)->setParameters(params);
    m().DoReadBoardParamLT66();
    EXPECT_GE(m().LastResult, 0);
    EXPECT_THAT(messages("ADC", "TMainForm::DispCommStatus"), Contains("USB data rest (DEC): 90,"));
}

// Probe values the host gives count as given: the write sends them without reading the probe.
// Values that leave the probe fields as they are give nothing.
TEST_F(Fw7, AProbeValueTheHostGivesIsWrittenWithTheRestOfTheBoardsOwnProbe) {
    fw7Boards();
    float v[50] = {};
    ASSERT_EQ(DSK_GetParams(v), 0);
    m().ProbeFieldsBoard = -1;
    // Giving back the values just read changes no field, so the probe fields must still count as
    // belonging to no board.
    ASSERT_EQ(DSK_SetParams(v), 0);
    EXPECT_EQ(m().ProbeFieldsBoard, -1);
    // Index 23 is the probe number. Ownership is kept for each field, so this one is held for
    // board 0 while index 21 is not.
    ASSERT_EQ(DSK_SetParam(23, 777), 0);
    // That one field is given for board 0, the other probe fields are not.
    EXPECT_EQ(m().ProbeFieldsBoard, -1);
    EXPECT_TRUE(m().ProbeFieldsBoard.Holds(23, 0));
    EXPECT_FALSE(m().ProbeFieldsBoard.Holds(21, 0));
    const auto probe = board(0)->probeMemory(1);
    gv::QuietFlag = true;  // no gain range check
    m().DoWriteSingleBoardStm7(0, false);
    EXPECT_EQ(m().LastResult, SDK::SDK_CONFIRMATION_OK);
    ASSERT_FALSE(sentAll().empty());
    EXPECT_EQ(sentAll().at(0)[3], 0x39);  // the board's probe is read first
    const auto written = board(0)->parameters();
    // The number is stored high byte first: 777 = 3 * 256 + 9, so bytes 2 and 3 hold 3 and 9.
    EXPECT_EQ(256 * written[2] + written[3], 777);  // the number given
    EXPECT_EQ(written[0], probe[0]);                // the board's own serial
    EXPECT_EQ(written[4], probe[4]);                // and colour
}
