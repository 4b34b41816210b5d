// The older build's firmware-7 commands against simulated boards through the real transport:
// the bytes on the wire, every command's failure outcomes with the older build's codes, the
// calibration read into the board fields, connect and the start of measuring.
#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <numeric>

#include "ADC_Stm7_detail.h"
#include "ADC_scan.h"
#include "R4b4_globalvars.h"
#include "SDK.h"
#include "ThreadReadRawData.h"
#include "form_fixture.h"
#include "gain_bytes.h"
#include "plovset.h"
#include "rvlog.h"
#include "sdk_trace.h"

using boardsim::Fault;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace gv = Globalvariables;
using Bytes = std::vector<uint8_t>;

namespace {

// A board that refuses its start request: armed when that board's start is traced, after the
// probe check's own exchanges with it.
std::shared_ptr<boardsim::Board> gRefusing;
std::string gRefuseTrigger;
void refuseOnTrace(const char* record) {
    if (gRefusing && record && std::strstr(record, gRefuseTrigger.c_str())) {
        gRefusing->inject(Fault::RefusedStatus, 1);
        gRefusing.reset();
    }
}

}  // namespace

class OlderFw7 : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        ASSERT_TRUE(gv::SetRawFrameLayout(2000, 2000, 0, 512));
        gv::CurrentBoardIndex = 0;  // the working board of a fresh process, whatever ran before
    }
    void TearDown() override {
        for (auto& f : form().StopFlag) f.exchange(1);
        ThreadReadRawData::WaitUntilEnded(gv::kMaxDevices, 10000);
        gRefusing.reset();
        expectLineEnds();
        FormTest::TearDown();
    }
    // Every trace text of the commands ends with exactly one line feed; the probe refusal's text
    // ends with its own line break before it. Then the trace starts again.
    void expectLineEnds() {
        for (const TraceLine& l : traceLines())
            if (l.source == "ADC_Stm7" && l.level != "ERR") {
                EXPECT_TRUE(l.message.size() >= 1 && l.message.back() == '\n' &&
                            (l.message.size() < 2 || l.message[l.message.size() - 2] != '\n'))
                    << l.tag << ": " << l.message;
            }
        clearTrace();
    }
    void boards(size_t n, double speed = 50.0) {
        std::vector<boardsim::BoardConfig> c;
        for (size_t i = 0; i < n; ++i)
            c.push_back(boardsim::BoardConfig::firmware7(static_cast<int>(i)));
        boards(std::move(c), speed);
    }
    void boards(std::vector<boardsim::BoardConfig> c, double speed = 50.0) {
        const size_t n = c.size();
        gv::FirmwareIdentity = 5;  // the form's creation set the older build's 1
        attach(std::move(c), speed);
        for (size_t i = 0; i < n; ++i) gv::DeviceSlots[i].serialNumber = "SN" + std::to_string(i);
        m().SelectedBoards = {0};
        panel().edit_usb_time_out.SetText("2000");
        for (size_t i = 0; i < n; ++i) board(i)->clearReceived();
        forgetDialogs();
    }
    // The form's fields from the board, so that the writes convert.
    void loadFields() {
        m().DoReadBoardParamStm7(0);
        m().DoReadCalibStm7();
        ASSERT_GE(m().LastResult, 0);
        board(0)->clearReceived();
        forgetDialogs();
    }
    std::vector<Bytes> sent(size_t i = 0) { return board(i)->received(); }
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const ui::DialogRecord& r : takeDialogs()) out.push_back(r.request.text);
        return out;
    }
    // OUT messages of board i that carry `code` in bytes 3 to 9.
    size_t requestsTo(size_t i, uint8_t code) {
        size_t n = 0;
        for (const auto& msg : board(i)->received())
            if (msg.size() == 64 && fw7::IsAnswerOf(msg.data(), code)) ++n;
        return n;
    }
    // Messages of the commands' unit under `tag`, without their line end.
    std::vector<std::string> lines(const std::string& tag) {
        std::vector<std::string> out;
        for (std::string s : messages("ADC_Stm7", tag)) {
            if (!s.empty() && s.back() == '\n') s.pop_back();
            out.push_back(s);
        }
        return out;
    }
    std::string panel1() { return m().StatusBar.Panels(1).Text(); }
    int32_t timeoutSetting() { return gv::GetUsbTimeOutMs(); }
    TMainForm& m() { return form(); }
};

// ---- bytes on the wire ---------------------------------------------------------------------

TEST_F(OlderFw7, RequestsAndDataBlocksAsSent) {
    boards(1);
    auto audioBlock = [](uint8_t fill) {
        Bytes b(64, fill);
        b[10] = 0x0A;
        return b;
    };
    auto block = [](uint16_t interval) {
        Bytes b(64, 0);
        b[0] = static_cast<uint8_t>(interval >> 8);
        b[1] = static_cast<uint8_t>(interval);
        return b;
    };
    Bytes probe2 = Packet(0x39);
    probe2[10] = 2;
    Bytes audioOn = Packet(0x65), audioOff = Packet(0x65);
    std::fill(audioOn.begin() + 10, audioOn.begin() + 14, 1);
    std::fill(audioOff.begin() + 10, audioOff.begin() + 14, 0);
    struct Case {
        const char* name;
        std::function<void()> run;
        std::vector<Bytes> out;
        int32_t result;
    };
    const Case cases[] = {
        {"connect", [&] { m().DoConnectStm7(handle(0)); }, {Packet(0x63)}, 0},
        {"read board", [&] { m().DoReadBoardParamStm7(0); }, {Packet(0x75)}, 0},
        {"read standard set", [&] { m().DoReadBoardParamStm7(1); }, {Packet(0x79)}, 0},
        {"read probe, connector 2",
         [&] {
             R4b4_globalvars::SelectProbeConnector2();
             m().DoReadProbeParamStm7();
         },
         {probe2},
         0},
        {"watchdog 25",
         [&] { m().SetWatchDogInterval(handle(0), 25); },
         {WithChecksum(Packet(0x27), 0x0019), block(25)},
         -2775},
        {"watchdog 0x1234",
         [&] { m().SetWatchDogInterval(handle(0), 0x1234); },
         {WithChecksum(Packet(0x27), 0x0046), block(0x1234)},
         -2775},
        {"watchdog 0xFFFF",
         [&] { m().SetWatchDogInterval(handle(0), 0xFFFF); },
         {WithChecksum(Packet(0x27), 0x01FE), block(0xFFFF)},
         -2775},
        {"watchdog 0",
         [&] { m().SetWatchDogInterval(handle(0), 0); },
         {Packet(0x27), block(0)},
         -2775},
        {"audio on, usb loop",
         [&] { m().SetAudio(true, false); },
         {WithChecksum(Packet(0x66), 0x49), audioBlock(1)},
         -2775},
        {"audio off, usb loop",
         [&] { m().SetAudio(false, false); },
         {WithChecksum(Packet(0x66), 0x0A), audioBlock(0)},
         -2775},
        {"audio on, measuring loop", [&] { m().SetAudio(true, true); }, {audioOn}, 0},
        {"audio off, measuring loop", [&] { m().SetAudio(false, true); }, {audioOff}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board(0)->clearReceived();
        c.run();
        EXPECT_EQ(m().LastResult, c.result);
        EXPECT_EQ(sent(), c.out);
        EXPECT_EQ(gv::DeviceSlots[0].requests[gv::AUDIO_USB_LOOP][1], 0);
        EXPECT_EQ(gv::DeviceSlots[0].requests[gv::AUDIO_USB_LOOP][2], 0);
    }
    EXPECT_THAT(texts(), ::testing::IsEmpty());
}

TEST_F(OlderFw7, WriteChecksumsAndTheBlocksSent) {
    // The calibration and board checksums over the arrays as the writes send them.
    std::array<uint8_t, 31> ramp{}, full{};
    for (int i = 0; i < 31; ++i) ramp[i] = static_cast<uint8_t>(i + 1);
    full.fill(0xFF);
    EXPECT_EQ(TMainForm::CalibChecksum(ramp.data()), 0x01F0);
    EXPECT_EQ(TMainForm::CalibChecksum(full.data()), 0x1EE1);
    // The sum is taken over the bytes as they stand, 52 and 53 included; no 256-byte array sums
    // to more than 0xFF00, so the checksum does not wrap.
    struct Board {
        uint16_t sum;
        uint8_t b52, b53;
        uint16_t checksum;
    };
    for (const Board& c : {Board{0x1234, 0x12, 0x34, 0x127A}, Board{0xFF00, 0xFF, 0x00, 0xFFFF}}) {
        p().fill(0);
        for (uint32_t left = c.sum, i = 0; left > 0; ++i) {
            p()[i] = static_cast<uint8_t>(std::min<uint32_t>(left, 255));
            left -= p()[i];
        }
        EXPECT_EQ(TMainForm::BoardChecksum(), c.checksum) << c.sum;
        EXPECT_EQ(p()[52], c.b52);
        EXPECT_EQ(p()[53], c.b53);
    }

    boards(1);
    loadFields();
    gv::QuietFlag = true;
    m().DoWriteCalibStm7();
    EXPECT_EQ(m().LastResult, -2775);
    auto out = sent();
    ASSERT_EQ(out.size(), 2u);
    Bytes calibBlock(64, 0);
    std::copy(c().begin(), c().end(), calibBlock.begin());
    EXPECT_EQ(out[0], WithChecksum(Packet(0x67), Sum(c().data(), 31)));
    EXPECT_EQ(out[1], calibBlock);
    // The block is dumped once, in hexadecimal.
    size_t dumps = 0;
    for (const std::string& l : messages("ADC", "TMainForm::DispCommStatus"))
        if (l.rfind("Send calib data", 0) == 0) {
            ++dumps;
            EXPECT_THAT(l, HasSubstr("(HEX)"));
        }
    EXPECT_EQ(dumps, 1u);

    board(0)->clearReceived();
    m().ProbeFieldsBoard = 0;  // the loaded probe fields count as given for board 0
    m().DoWriteSingleBoardStm7(0, false);
    EXPECT_EQ(m().LastResult, -2775);
    out = sent();
    ASSERT_EQ(out.size(), 5u);  // request and four blocks, no gain range check afterwards
    Bytes params(p().begin(), p().end());
    EXPECT_EQ(out[0], WithChecksum(Packet(0x77), Sum(params.data(), 256)));
    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ(out[k + 1], Bytes(params.begin() + 64 * k, params.begin() + 64 * (k + 1)));
    EXPECT_EQ(board(0)->parameters(), p());
    gv::QuietFlag = false;
}

// ---- failure outcomes ----------------------------------------------------------------------

// Each command's outcomes: the form's result, the process-wide result (7 before), the dialogs
// (none when quiet), and the time-out setting afterwards (2000 before).
TEST_F(OlderFw7, OutcomesOfTheCommands) {
    boards(1);
    loadFields();
    const std::string broken = "Status byte from hand shake array is 0x01 -> Something is broken";
    const std::string checksumText =
        "Check confirmation status array from usb device failed: Checksum sent from pc and "
        "received by uC are not "
        "identical";
    struct Case {
        const char* name;
        std::function<void()> arm;
        std::function<void()> run;
        int32_t form, last;
        std::vector<std::string> dialogs;
        int32_t timeout;
    };
    auto calib = [&] { m().DoWriteCalibStm7(); };
    auto boardWrite = [&] { m().DoWriteSingleBoardStm7(0, false); };
    auto probeWrite = [&] { m().DoWriteProbeParamStm7(); };
    auto watchdog = [&] { m().SetWatchDogInterval(handle(0), 25); };
    auto audio = [&] { m().SetAudio(true, false); };
    auto refused = [&] { board(0)->inject(Fault::RefusedStatus, 1, 1); };
    auto badSum = [&] { board(0)->inject(Fault::WrongChecksum, 1); };
    const Case cases[] = {
        {"calib write", {}, calib, -2775, 7, {}, 500},
        {"calib write refused",
         refused,
         calib,
         -2784,
         -2784,
         {"Write calib failed\n" + broken},
         2000},
        {"calib write checksum",
         badSum,
         calib,
         -2762,
         7,
         {"Write calib failed\n" + checksumText},
         500},
        {"board write", {}, boardWrite, -2775, 7, {}, 500},
        {"board write unsent",
         [&] { board(0)->inject(Fault::WriteTimeout, 1); },
         boardWrite,
         -2789,
         -2789,
         {},
         2000},
        {"board write refused", refused, boardWrite, -2786, -2786, {}, 2000},
        {"board write checksum", badSum, boardWrite, -2762, 7, {"Write parameter failed"}, 500},
        {"probe write", {}, probeWrite, -2775, 7, {"Write parameter to probe completed"}, 500},
        {"probe write refused",
         refused,
         probeWrite,
         -2785,
         -2785,
         {"Write probe parameter failed"},
         2000},
        {"probe write status 11",
         [&] { board(0)->inject(Fault::RefusedConfirmation, 1, 11); },
         probeWrite,
         -2764,
         7,
         {"Write parameter to probe failed"},
         500},
        {"watchdog", {}, watchdog, -2775, 7, {}, 2000},
        {"watchdog refused",
         refused,
         watchdog,
         -2779,
         -2779,
         {"Set watch dog interval failed"},
         2000},
        {"watchdog checksum", badSum, watchdog, -2762, 7, {"Set watch dog interval failed"}, 2000},
        {"audio", {}, audio, -2775, 7, {}, 2000},
        {"audio refused", refused, audio, -2780, -2780, {"Set audio failed"}, 2000},
        {"audio checksum", badSum, audio, -2762, 7, {"Set audio failed"}, 2000},
        {"audio measuring loop unsent",
         [&] { board(0)->inject(Fault::WriteTimeout, 1); },
         [&] { m().SetAudio(false, true); },
         -7,
         7,
         {},
         2000},
        {"read board refused",
         refused,
         [&] { m().DoReadBoardParamStm7(0); },
         -2783,
         -2783,
         {"Read parameter from board failed"},
         2000},
        {"read probe refused",
         refused,
         [&] { m().DoReadProbeParamStm7(); },
         -2783,
         -2783,
         {"Read probe parameter failed"},
         2000},
        // The handshake comes whole, the parameter array short: no success.
        {"read board, array short",
         [&] { board(0)->inject(Fault::ShortAnswer, 2, 64); },
         [&] { m().DoReadBoardParamStm7(0); },
         -2776,
         7,
         {},
         2000},
        {"read probe, array short",
         [&] { board(0)->inject(Fault::ShortAnswer, 2, 64); },
         [&] { m().DoReadProbeParamStm7(); },
         -2776,
         7,
         {},
         2000},
        {"read calib refused",
         refused,
         [&] { m().DoReadCalibStm7(); },
         -2781,
         -2781,
         {"Read calib failed"},
         2000},
    };
    for (bool quiet : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (quiet ? ", quiet" : ""));
            gv::QuietFlag = quiet;
            gv::LastResult = 7;
            panel().edit_usb_time_out.SetText("2000");
            forgetDialogs();
            if (c.arm) c.arm();
            c.run();
            EXPECT_EQ(m().LastResult, c.form);
            EXPECT_EQ(gv::LastResult.load(), c.last);
            // The confirmation waited with the command's own setting, 500 ms after it.
            std::vector<std::string> settings;
            for (const TraceLine& l : traceLines())
                if (l.tag == "SetUsbTimeOutMs") settings.push_back(l.message);
            const std::string confirm = c.name == std::string("calib write")   ? "5000"
                                        : c.name == std::string("board write") ? "1500"
                                        : c.name == std::string("probe write") ? "1000"
                                                                               : "";
            if (!confirm.empty()) {
                EXPECT_THAT(settings,
                            ElementsAre("Set timeout " + confirm + "ms\n", "Set timeout 500ms\n"));
            }
            expectLineEnds();
            auto shown = texts();
            // The handshake check and the parameter read report their own failures.
            std::erase_if(shown, [](const std::string& t) {
                return t.rfind("Read 256 bytes", 0) == 0 ||
                       t.rfind("Hand shake check result", 0) == 0;
            });
            EXPECT_EQ(shown, quiet ? std::vector<std::string>{} : c.dialogs);
            EXPECT_EQ(timeoutSetting(), c.timeout);
            EXPECT_EQ(gv::DisplayHold.load(), 0);
            board(0)->clearFaults();
            gv::PurgeUsb(handle(0));
        }
    }
    gv::QuietFlag = false;

    // The exports hand the form's result on; the audio export keeps the process-wide one.
    float values[64]{};
    int32_t count = 0;
    EXPECT_GE(DSK_ReadBoard(handle(0), values, &count), 0);
    EXPECT_EQ(DSK_WriteBoardCalib(handle(0), values, count), -2775);
    EXPECT_EQ(DSK_SetAudioEnabled(handle(0), 1, 0), 0);
    EXPECT_EQ(m().LastResult, -2775);
    EXPECT_EQ(DSK_SetWatchDogInterval(handle(0), 25), -2775);
    board(0)->inject(Fault::ShortAnswer, 2, 64);
    EXPECT_EQ(DSK_ReadBoard(handle(0), values, &count), -2776);
    // A handle of no board reaches no board.
    board(0)->clearFaults();
    gv::PurgeUsb(handle(0));
    board(0)->clearReceived();
    EXPECT_EQ(DSK_SetWatchDogInterval(reinterpret_cast<void*>(0x1234), 25), -2797);
    EXPECT_EQ(DSK_SetWatchDogInterval(nullptr, 25), -2797);
    void* const stranger = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(DSK_ReadBoard(stranger, values, &count), -2797);
    EXPECT_EQ(DSK_ReadProbe(stranger, values, &count), -2797);
    EXPECT_EQ(DSK_ReadBoardCalib(stranger, values, &count), -2797);
    EXPECT_EQ(DSK_SetAudioEnabled(stranger, 1, 0), -2797);
    EXPECT_EQ(DSK_WriteBoardCalib(stranger, values, count), -2797);
    EXPECT_TRUE(sent().empty());
    forgetDialogs();
}

TEST_F(OlderFw7, RefusalsLeaveBothResults) {
    boards(2);
    const std::function<void()> commands[] = {
        [&] { m().DoReadCalibStm7(); },       [&] { m().DoWriteCalibStm7(); },
        [&] { m().DoReadBoardParamStm7(0); }, [&] { m().DoReadProbeParamStm7(); },
        [&] { m().DoWriteProbeParamStm7(); }, [&] { m().SetAudio(true, false); },
    };
    const std::vector<std::string> twoSelected = {fw7::kWriteOnText, fw7::kWriteOnText,
                                                  fw7::kReadOneText, fw7::kReadOneText,
                                                  fw7::kWriteToText, fw7::kWriteOnText};
    m().SetLastResult(5);
    gv::LastResult = 6;
    m().SelectedBoards = {0, 1};
    for (const auto& run : commands) run();
    EXPECT_EQ(texts(), twoSelected);
    gv::deviceCount = 0;
    for (const auto& run : commands) run();
    m().DoWriteSingleBoardStm7(0, false);
    EXPECT_EQ(texts(), std::vector<std::string>(7, fw7::kNoBoardText));
    gv::QuietFlag = true;
    for (const auto& run : commands) run();
    EXPECT_TRUE(texts().empty());
    gv::QuietFlag = false;
    EXPECT_EQ(m().LastResult, 5);
    EXPECT_EQ(gv::LastResult.load(), 6);
    EXPECT_TRUE(sent(0).empty());
    EXPECT_TRUE(sent(1).empty());
    EXPECT_EQ(gv::DisplayHold.load(), 0);
}

// ---- calibration read ----------------------------------------------------------------------

TEST_F(OlderFw7, CalibrationReadShowsTheBoardCalibrationFields) {
    boards(2);
    m().DoReadBoardParamStm7(0);  // fields that convert
    struct Case {
        uint8_t rev;
        std::array<uint8_t, 9> sn;
        double nf, hfBub, hfRef;
        double tens, units;
        std::string snText;
        double nfShown, bubShown, refShown;
    };
    const std::array<uint8_t, 9> letters{65, 66, 67, 68, 69, 70, 71, 72, 73};
    const std::array<uint8_t, 9> shortSn{'K', 'L', 'V', 0, '9', '9', '9', '9', '9'};
    const Case cases[] = {
        // The conversion library hands on eight serial characters; the ninth value is 0.
        {23, letters, 12.5, 6, -6, 2, 3, "ABCDEFGH", 12.5, 5, -5},
        {7, letters, 120, 1.25, 0, 0, 7, "ABCDEFGH", 100, 1.25, 0},
        {90, shortSn, -120, -2.5, 4.99, 9, 0, "KLV", -100, -2.5, 4.99},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.rev));
        std::array<uint8_t, 31> calib = board(0)->calibration();
        calib[5] = k.rev;
        std::copy(k.sn.begin(), k.sn.end(), calib.begin() + 6);
        gainbytes::DbToBytes(k.hfRef, &calib[15]);
        gainbytes::DbToBytes(k.hfBub, &calib[17]);
        gainbytes::DbToBytes(k.nf, &calib[19]);
        board(0)->setCalibration(calib);
        m().itemMenuWritecalib.SetEnabled(false);
        m().DoReadCalibStm7();
        EXPECT_EQ(m().LastResult, 0);
        EXPECT_EQ(m().Board_Parameter_SN.Text(), k.snText);
        EXPECT_EQ(m().Board_Parameter_Panel_HW_Rev_Byte0.FloatValue(), k.tens);
        EXPECT_EQ(m().Board_Parameter_Panel_HW_Rev_Byte1.FloatValue(), k.units);
        EXPECT_NEAR(m().Board_Parameter_NF_Gain_Adjust.FloatValue(), k.nfShown, 1e-4);
        EXPECT_NEAR(m().Board_Parameter_HF_Bub_Gain_Adjust.FloatValue(), k.bubShown, 1e-4);
        EXPECT_NEAR(m().Board_Parameter_HF_Ref_Gain_Adjust.FloatValue(), k.refShown, 1e-4);
        EXPECT_TRUE(m().itemMenuWritecalib.Enabled());
        EXPECT_EQ(panel1(), "Read calib completed...");
    }
    const auto l = lines("TMainForm::DoReadCalibStm7");
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(
        l.back().rfind(
            "SN Byte 0..8: 75,76,86,0,57,57,57,57,0, HW Rev: 90, NF Gain: -120, HF Bub Gain: -2.5, "
            "HF Ref Gain: 4.99",
            0),
        0u)
        << l.back();
    EXPECT_THAT(l, Contains(HasSubstr("] [#Plovkit#] Read Board Calib SN0 (0x69)")));

    // The export hands out the thirteen board calibration values, as the refresh left them.
    std::vector<float> values(64, -1.0f);
    int32_t count = 0;
    EXPECT_EQ(DSK_ReadBoardCalib(handle(0), values.data(), &count), 0);
    EXPECT_EQ(count, 13);
    EXPECT_FLOAT_EQ(values[0], 'K');
    EXPECT_FLOAT_EQ(values[9], 90);
    EXPECT_NEAR(values[10], -100, 1e-4);
    EXPECT_NEAR(values[11], -2.5, 1e-4);
    EXPECT_NEAR(values[12], 4.99, 1e-4);
    EXPECT_EQ(values[13], -1.0f);

    // The request line names the working board, the status text the selected one.
    gv::CurrentBoardIndex = 1;
    m().SelectedBoards = {0};
    m().DoReadCalibStm7();
    EXPECT_THAT(lines("TMainForm::DoReadCalibStm7"),
                Contains(HasSubstr("Read Board Calib SN1 (0x69)")));
    // Through the export both name the board of the handle.
    expectLineEnds();
    gv::CurrentBoardIndex = 0;
    EXPECT_EQ(DSK_ReadBoardCalib(handle(1), values.data(), &count), 0);
    EXPECT_EQ(m().StatusBar.Panels(1).Text(), "Read calib completed...");
    EXPECT_THAT(lines("TMainForm::DoReadCalibStm7"),
                Contains(HasSubstr("Read Board Calib SN1 (0x69)")));
    m().SelectedBoards = {0};

    // A short answer is refused; the arrays and fields keep what they held.
    const auto before = c();
    m().Board_Parameter_SN.SetText("KEEP");
    board(0)->inject(Fault::ShortAnswer, 2, 20);
    gv::LastResult = 0;
    m().DoReadCalibStm7();
    EXPECT_EQ(m().LastResult, -2781);
    EXPECT_EQ(c(), before);
    EXPECT_EQ(m().Board_Parameter_SN.Text(), "KEEP");
    EXPECT_THAT(texts(), Contains("Read calib failed"));
}

// ---- connect -------------------------------------------------------------------------------

TEST_F(OlderFw7, ConnectJudgesTheHardwareStatus) {
    struct Case {
        uint8_t status;
        int32_t result;
        std::vector<std::string> dialogs;
    };
    const std::string undefined = "Connection failed.\nundefined hardware status byte -> ask Kimo";
    const Case cases[] = {
        {250, 0, {}},
        {3,
         -2787,
         {"Connection failed.\nHW failed on operation but not during a measurement - retry to "
          "connect"}},
        {0,
         -2788,
         {undefined, "Hardware check failed.\nPlease see connection response for details!"}},
        {7, -2787, {undefined}},
        {251, -2787, {undefined}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.status));
        boardsim::BoardConfig cfg = boardsim::BoardConfig::firmware7(0);
        cfg.hardwareStatus = c.status;
        LVX_Deinit();
        boardsim::Bench::instance().clear();
        boards({cfg});
        gv::CurrentBoardIndex = 2;
        m().AdvPanel_General_Device_ListBox.Items().Clear();
        EXPECT_EQ(m().DoConnectStm7(handle(0)), c.result);
        EXPECT_EQ(gv::CurrentBoardIndex.load(), 0);
        EXPECT_EQ(m().AdvPanel_General_Device_ListBox.Items().Count(), 1);
        EXPECT_EQ(gv::DeviceSlots[0].connectionSummary[2], c.status);
        EXPECT_EQ(texts(), c.dialogs);
        if (c.status == 250) {
            EXPECT_EQ(panel1(), "Connection etablished...");
        }
        if (c.status == 0) {
            EXPECT_FALSE(m().tbtnReadBoard.Enabled());  // the hardware fault state
        }
    }
    // A second connect adds a second item; a simulated hardware number keeps its low 8 bits.
    panel().cbHwSimulation.SetChecked(true);
    panel().EditHwSim.SetText("300");
    EXPECT_EQ(m().DoConnectStm7(handle(0)), -2787);
    EXPECT_EQ(gv::DeviceSlots[0].connectionSummary[1], 44);
    EXPECT_THAT(m().StatusBar.Panels(2).Text(), HasSubstr("Simulated HwNr: 44"));
    EXPECT_EQ(m().AdvPanel_General_Device_ListBox.Items().Count(), 2);
    forgetDialogs();

    // A refused connect exchange: both operation reports, the failure state, no item.
    board(0)->inject(Fault::RefusedStatus, 1, 1);
    EXPECT_EQ(m().DoConnectStm7(handle(0)), -2788);
    EXPECT_EQ(m().LastResult, -2788);
    EXPECT_EQ(gv::DeviceSlots[0].uiState, 3);
    EXPECT_EQ(m().AdvPanel_General_Device_ListBox.Items().Count(), 2);
    gv::PurgeUsb(handle(0));
    forgetDialogs();

    // A handle of no slot: -2788 through the export too, nothing exchanged or listed.
    board(0)->clearReceived();
    m().SetLastResult(5);
    EXPECT_EQ(m().DoConnectStm7(nullptr), -2788);
    EXPECT_EQ(DSK_Connect(nullptr), -2797);  // refused by the export itself
    EXPECT_EQ(DSK_Connect(reinterpret_cast<void*>(0x1234)), -2788);
    EXPECT_EQ(gv::LastResult.load(), -2788);
    EXPECT_LT(gv::CurrentBoardIndex.load(), 0);
    EXPECT_EQ(m().LastResult, 5);
    EXPECT_EQ(m().AdvPanel_General_Device_ListBox.Items().Count(), 2);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(texts().empty());
}

// ---- start of measuring --------------------------------------------------------------------

TEST_F(OlderFw7, StartChecksTheProbes) {
    struct Case {
        uint8_t c1, c2;
        bool starts;
    };
    const Case cases[] = {{0x36, 0x32, true}, {0x32, 0x96, true}, {0x96, 0x36, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.c1) * 256 + c.c2);
        std::vector<boardsim::BoardConfig> cfg{boardsim::BoardConfig::firmware7(0),
                                               boardsim::BoardConfig::firmware7(1)};
        auto probe = [](uint8_t status) {
            return rawgen::Probe{static_cast<uint8_t>(status == 0x36   ? 1
                                                      : status == 0x96 ? 2
                                                                       : 240),
                                 status};
        };
        for (auto& b : cfg) {
            b.scene.probes[0] = probe(c.c1);
            b.scene.probes[1] = probe(c.c2);
        }
        LVX_Deinit();
        boardsim::Bench::instance().clear();
        boards(std::move(cfg), 20.0);
        EXPECT_EQ(m().DoStartMeasuringStm7(), c.starts ? 0 : -2795);
        EXPECT_EQ(m().AcquisitionFlag.load(), c.starts ? 1 : 0);
        const auto shown = texts();
        if (c.starts) {
            EXPECT_TRUE(shown.empty());
            m().tbtnStopReadingData.Click();
            ASSERT_TRUE(ThreadReadRawData::WaitUntilEnded(gv::kMaxDevices, 10000));
        } else {
            ASSERT_EQ(shown.size(), 1u);
            for (size_t i = 0; i < 2; ++i)
                EXPECT_THAT(shown[0], HasSubstr("#Device 0x" + sdktrace::handleHex(handle(i)) +
                                                ": C1=0x96 C2=0x36"));
            EXPECT_THAT(messages("ADC_Stm7", "TMainForm::DoStartMeasuringStm7", "ERR"),
                        Contains(shown[0] + "\n"));
            EXPECT_EQ(requestsTo(0, 0x80), 0u);
        }
        expectLineEnds();
    }

    // A board whose header read is refused fails the check, whatever the buffer still holds.
    LVX_Deinit();
    boardsim::Bench::instance().clear();
    boards(2, 20.0);
    board(1)->inject(Fault::RefusedStatus, 1);
    board(0)->clearReceived();
    EXPECT_EQ(m().DoStartMeasuringStm7(), -2795);
    EXPECT_THAT(texts(), ElementsAre(HasSubstr("Something is broken"), "Read header data failed",
                                     HasSubstr("C1=0x36 C2=0x32 C3=0x32\n#Device 0x" +
                                               sdktrace::handleHex(handle(1)) +
                                               ": C1=0x0 C2=0x0 C3=0x0\n")));
    EXPECT_EQ(requestsTo(0, 0x80), 0u);
}

TEST_F(OlderFw7, StartWithoutBoardsAndARefusedBoardStart) {
    EXPECT_EQ(m().DoStartMeasuringStm7(), -2795);
    EXPECT_TRUE(texts().empty());
    EXPECT_TRUE(lines("TMainForm::CheckUsbConnectionBeforeStartMeasuring").empty());

    boards(1);
    board(0)->inject(Fault::RefusedStatus, 1, 5);
    gv::LastResult = 7;
    EXPECT_EQ(DSK_StartMeasuring(handle(0)), -2795);
    EXPECT_EQ(m().LastResult, -2795);
    EXPECT_EQ(gv::LastResult.load(), -2795);
    EXPECT_EQ(requestsTo(0, 0x80), 1u);
    forgetDialogs();
}

TEST_F(OlderFw7, SimulatedStartTakesThePanelValues) {
    boards(2, 20.0);
    gv::FirmwareIdentity = 5;
    TCtrlPanelDlg& p = panel();
    p.SimulatedMeasuringParameterCheckBox.SetChecked(true);
    auto set = [&](const char* a, const char* s, const char* b, const char* d) {
        p.EditSimParamAmpl.SetText(a);
        p.EditSimParamSlope.SetText(s);
        p.EditSimParamBubFreq.SetText(b);
        p.EditSimParamDoppFreq.SetText(d);
    };
    set("2000", "0", "24", "12500");
    EXPECT_EQ(m().DoStartMeasuringStm7(), -2795);
    EXPECT_THAT(texts(),
                ElementsAre(HasSubstr("BubFreq: 24\r\n"), " Start simulated measuring failed."));
    EXPECT_EQ(requestsTo(0, 0x80), 0u);
    EXPECT_EQ(m().AcquisitionFlag.load(), 0);

    set("2000", "0", "25", "12500");
    EXPECT_EQ(m().DoStartMeasuringStm7(), 0);
    EXPECT_TRUE(texts().empty());
    for (size_t b = 0; b < 2; ++b) {
        const auto got = board(b)->received();
        auto start = std::find_if(got.begin(), got.end(), [](const auto& msg) {
            return msg.size() == 64 && fw7::IsAnswerOf(msg.data(), 0x80);
        });
        ASSERT_NE(start, got.end());
        const Bytes want{1, 0x07, 0xD0, 0x00, 0x00, 0x00, 0x19, 0x30, 0xD4};
        EXPECT_TRUE(std::equal(want.begin(), want.end(), start->begin() + 10)) << b;
    }
    m().tbtnStopReadingData.Click();
    EXPECT_TRUE(ThreadReadRawData::WaitUntilEnded(gv::kMaxDevices, 10000));
    forgetDialogs();

    // Identity 7 boards have no simulated signal: nothing is sent, the start fails.
    gv::FirmwareIdentity = 7;
    board(0)->clearReceived();
    EXPECT_EQ(m().DoStartMeasuringStm7(), -2795);
    EXPECT_THAT(texts(), Contains(" Start measuring failed."));
    EXPECT_EQ(requestsTo(0, 0x80), 0u);
    EXPECT_EQ(m().AcquisitionFlag.load(), 0);
    gv::FirmwareIdentity = 5;
    p.SimulatedMeasuringParameterCheckBox.SetChecked(false);
}

TEST_F(OlderFw7, ThreeBoardsStartOrAllAreTakenBack) {
    boards(3, 20.0);
    gRefusing = board(1);
    gRefuseTrigger = "Start Measurement 0x" + sdktrace::handleHex(handle(1));
    setTraceHook([](const std::string& record) { refuseOnTrace(record.c_str()); });
    EXPECT_EQ(m().DoStartMeasuringStm7(), -2795);
    setTraceHook({});
    EXPECT_THAT(texts(), Contains(" Start measuring failed."));
    EXPECT_EQ(m().AcquisitionFlag.load(), 0);
    EXPECT_EQ(ThreadReadRawData::Running(), 0);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(requestsTo(i, 0x80), 1u);
        EXPECT_EQ(requestsTo(i, 0x82), 1u);  // told to stop again
        EXPECT_FALSE(board(i)->streaming());
        board(i)->clearReceived();
    }
    EXPECT_THAT(
        lines("TMainForm::StartMeasuringStm7"),
        Contains(HasSubstr("] [#Plovkit#] Start Measurement 0x" + sdktrace::handleHex(handle(0)))));

    explorer();  // the log window takes the texts, without their line end
    EXPECT_EQ(m().DoStartMeasuringStm7(), 0);
    EXPECT_EQ(m().AcquisitionFlag.load(), 1);
    EXPECT_TRUE(ui::Application::WaitFor([] { return ThreadReadRawData::Running() == 3; }, 10000));
    const auto gui = guiLines();
    EXPECT_THAT(gui, Contains(::testing::EndsWith("] [#Plovkit#] Check probe status")));
    EXPECT_THAT(gui, Contains("Probe status of device 0x" + sdktrace::handleHex(handle(2)) +
                              ": C1=0x36 C2=0x32 C3=0x32"));
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(board(i)->streaming()) << i;
    m().tbtnStopReadingData.Click();
    EXPECT_TRUE(ThreadReadRawData::WaitUntilEnded(gv::kMaxDevices, 10000));
}
