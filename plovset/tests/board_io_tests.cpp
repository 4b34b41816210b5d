// The older build's board I/O on simulated boards through the real transport: the old
// protocol's standard-set read, board and standard-set write and calibration write and read,
// the old firmware's board and probe reads, and the probe read by connector of firmware 7.
#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <regex>

#include "ADC_Stm7_detail.h"
#include "form_fixture.h"

using boardsim::BoardConfig;
using boardsim::Fault;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::Not;
namespace gv = Globalvariables;
using Bytes = std::vector<uint8_t>;

namespace {

// The INFO messages of one source and tag; each must end with exactly one line feed, which is cut.
std::vector<std::string> records(const std::string& source, const std::string& tag) {
    std::vector<std::string> out;
    for (std::string m : messages(source, tag, "INFO")) {
        // The line feed must be the first and the last one in the message, and a lone line feed
        // fails too, since at least one character has to stand before it.
        EXPECT_TRUE(m.size() >= 2 && m.back() == '\n' && m.find('\n') == m.size() - 1)
            << tag << ": " << m;
        if (!m.empty() && m.back() == '\n') m.pop_back();
        out.push_back(m);
    }
    return out;
}

// The titles of records: the text before the first ": ", or the whole text.
std::vector<std::string> titles(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    // The blank in ": " matters: the colons of a time stamp have none behind them, so a stamped
    // record without a later ": " stays whole.
    for (const std::string& l : lines) out.push_back(l.substr(0, l.find(": ")));
    return out;
}

// The byte values of a dump record ("title: v,v,...,").
std::vector<int> bytesOf(const std::string& line) {
    std::vector<int> out;
    std::string rest = line.substr(line.find(": ") + 2);
    // Each round cuts the text up to and including the next comma, so "title: 1,2," gives 1 and 2.
    // Text behind the last comma is dropped, and the line must contain ": ".
    for (size_t at = 0; (at = rest.find(',')) != std::string::npos; rest.erase(0, at + 1))
        out.push_back(std::stoi(rest.substr(0, at)));
    return out;
}

// Number of values of a dump line ("title: v,v,...," or "title (DEC): v,v,...,").
size_t values(const std::string& line) {
    // Works because a comma follows the last value as well, and counts commas in the title too. An
    // empty line gives 0, which the tests use for a line that was not written.
    return static_cast<size_t>(std::count(line.begin(), line.end(), ','));
}

// Checks the form of the stamp, not the time itself; the blank at its end belongs to the match.
const std::regex kStamp(R"(\[\d\d-\d\d-\d{4} \d\d:\d\d:\d\d\.\d{3}\] \[#Plovkit#\] )");

}  // namespace

// Fixture for one command on simulated boards: boards() attaches them and clears what the set-up
// left behind, the test then clicks a button or calls the form, and the helpers read the trace,
// the status lines and the dialogs back. A test with several cases calls LVX_Deinit before it
// attaches the next board.
class OldIo : public LoudFormTest {
  protected:
    // Identity and raw frame layout are set before the boards are attached. The layout follows the
    // first board alone, so the boards of one call must share a protocol. A failed ASSERT_TRUE
    // here leaves this helper but not the test that called it.
    void boards(std::vector<BoardConfig> c, int identity) {
        gv::FirmwareIdentity = identity;
        const bool old = c.front().oldProtocol();
        ASSERT_TRUE(old ? gv::SetRawFrameLayout(2048, 2048, 2048, 64)
                        : gv::SetRawFrameLayout(2000, 2000, 0, 512));
        // Counted before the move below, which leaves the vector's content unspecified.
        const size_t n = c.size();
        attach(std::move(c), 50.0);
        for (size_t i = 0; i < n; ++i) {
            // The names SN0, SN1 and so on are what the expected trace texts contain. Clearing the
            // received packets makes index 0 the first packet of the command under test.
            gv::DeviceSlots[i].serialNumber = "SN" + std::to_string(i);
            board(i)->clearReceived();
        }
        form().SelectedBoards = {0};
        form().UiStateConnected();  // the board commands a user presses, as a connect leaves them
        panel().edit_usb_time_out.SetText("2000");
        // Dialogs and trace lines of the set-up would otherwise be counted with those of the test.
        forgetDialogs();
        clearTrace();
    }
    void oldBoard(BoardConfig c = BoardConfig::oldBoard(0)) { boards({std::move(c)}, 6); }
    // A fresh old board whose connector 1 reports `probe`, with the explorer open; unplugged, it
    // fails every transfer.
    void oldBoardWithProbe(uint8_t probe, bool unplugged) {
        // The probe status has to be in the configuration before the board is attached. Unplugging
        // comes last, so that the set-up succeeds and the failure falls on the command the test
        // sends.
        BoardConfig c = BoardConfig::oldBoard(0);
        c.scene.probes[0].status = probe;
        LVX_Deinit();
        oldBoard(c);
        explorer();
        clearTrace();
        if (unplugged) board(0)->unplug();
    }
    TMainForm& m() { return form(); }
    std::string panel1() { return m().StatusBar.Panels(1).Text(); }
    // Communication status lines, without the trace line end.
    std::vector<std::string> comm() {
        // Takes the messages without naming a level and accepts one without a line feed, whereas
        // records() reports that as a failure.
        std::vector<std::string> out;
        for (std::string l : messages("ADC", "TMainForm::DispCommStatus")) {
            if (!l.empty() && l.back() == '\n') l.pop_back();
            out.push_back(l);
        }
        return out;
    }
    bool commStarts(const std::string& prefix) {
        for (const std::string& l : comm())
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }
    // Gives the first match, or an empty string when there is none, so values(commLine(...)) is
    // then 0.
    std::string commLine(const std::string& prefix) {
        for (const std::string& l : comm())
            if (l.rfind(prefix, 0) == 0) return l;
        return {};
    }
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const ui::DialogRecord& r : takeDialogs()) out.push_back(r.request.text);
        return out;
    }
};

// ---- standard set read ---------------------------------------------------------------------

TEST_F(OldIo, StandardSetReadTakesAWholeBlockAndRefusesEverythingElse) {
    // Lengths 64 and 202 are taken, 0 and 203 refused. 202 is also what a 256-byte set can hold
    // from byte 54 on: 256 - 54. The three fault cases use 130, a length inside that range, so
    // their refusal comes from the fault and not from the length.
    enum Board { Block, Erased, WrongEcho, Silent };
    struct Case {
        const char* name;
        Board kind;
        int length;  // byte 55 of the board's set
        bool taken;
        const char* comm;  // communication status of a refusal
    };
    const Case cases[] = {
        {"64 bytes", Block, 64, true, nullptr},
        {"202 bytes", Block, 202, true, nullptr},
        {"length 0", Block, 0, false,
         "Read board standard parameter failed: no complete parameter block received"},
        {"length above 202", Block, 203, false,
         "Read board standard parameter failed: no complete parameter block received"},
        {"empty flash", Erased, 130, false, "--->Empty flash memory"},
        {"another checksum echo", WrongEcho, 130, false,
         "\xB5"
         "C is not ready for receiving data: Checksum failed"},
        {"no confirmation", Silent, 130, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LVX_Deinit();
        oldBoard();
        std::array<uint8_t, 256> set = board(0)->standardSet();
        // Multiplying by the odd number 7 gives 200 different byte values in a row, so a shifted,
        // lost or repeated byte shows in the comparison. The loop starts behind the two length
        // bytes, 54 and 55, which are set below.
        for (size_t i = 56; i < 256; ++i) set[i] = static_cast<uint8_t>(i * 7);
        set[54] = 0;
        set[55] = static_cast<uint8_t>(c.length);
        board(0)->setStandardSet(set);
        // Must follow setStandardSet, which would otherwise fill the set again. The faults too are
        // armed after the set-up, so they meet the read alone.
        if (c.kind == Erased) board(0)->eraseStandardSet();
        if (c.kind == WrongEcho) board(0)->inject(Fault::WrongChecksum);
        if (c.kind == Silent) board(0)->inject(Fault::NoAnswer, 2);
        // The gain of 13 is carried through UpdateAll before the snapshots are taken, so a refused
        // read is compared with a settled form.
        m().Gain_Filter_Doppler_Gain.SetFloatValue(13);
        m().UpdateAll();
        const auto before = p();
        const double gain = m().Gain_Filter_Doppler_Gain.FloatValue();
        // With 0 stored beforehand, a negative result further down must come from this read.
        m().SetLastResult(0);
        clearTrace();

        m().tbtnReadBoardStd.Click();
        // The read request is the second packet of the command; at() throws if fewer than two
        // packets arrived.
        EXPECT_EQ(board(0)->received().at(1), Packet(0x79));
        const auto lines = records("ADC", "TMainForm::DoReadBoardParamStd");
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(std::regex_match(
            lines[0], std::regex(std::string(R"(\[.*\] \[#Plovkit#\] )") + "Read Board Std SN0")))
            << lines[0];
        if (c.taken) {
            // The array as the conversion took it: the board's block from byte 54 as far as its
            // 255 bytes reach, zeros behind it.
            const size_t n = static_cast<size_t>(c.length);
            // With 64 bytes, positions 54 to 117 are filled and 118 to 254 stay zero. With 202
            // bytes, 255 - 54 leaves room for 201, so the last byte of the board's block does not
            // reach the array.
            std::vector<int> block(255, 0);
            const size_t taken_bytes = std::min(n, block.size() - 54);
            std::copy(set.begin() + 54, set.begin() + 54 + static_cast<long>(taken_bytes),
                      block.begin() + 54);
            const auto taken = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
                return l.rfind("Dll's param array: ", 0) == 0;
            });
            // Has to stop the test here, because the iterator is dereferenced next.
            ASSERT_NE(taken, lines.end());
            const std::vector<int> array = bytesOf(*taken);
            ASSERT_EQ(array.size(), 255u);
            // The comparison starts at byte 54; what the array holds before that is not judged.
            EXPECT_TRUE(std::equal(block.begin() + 54, block.end(), array.begin() + 54));
            // A block of 64 bytes is complete with the first record, so the "rests" record is
            // expected for longer ones only: 202 leaves 138 bytes to fetch.
            std::vector<std::string> want{"[", "Read std param array 64 bytes"};
            if (n > 64) want.push_back("Read std param array rests");
            for (const char* t : {"Dll's param array", "Converting param->ftrans", "orig ftrans",
                                  "converted ftrans"})
                want.push_back(t);
            auto got = titles(lines);
            // The first record is a time stamp and a text without ": ", so its title is the whole
            // line and changes with the clock. Its wording was matched above; here its first
            // character is enough.
            got[0] = got[0].substr(0, 1);
            EXPECT_EQ(got, want);
            EXPECT_EQ(values(lines[1]), 64u);
            // The status line also shows the 54 bytes in front of the block: 118 values for a
            // length of 64, and 256 for 202, one more than the conversion's array has.
            EXPECT_EQ(values(commLine("Standard parameter (DEC): ")), n + 54);
            // Rules out the refusal code and leaves the rest of the result open.
            EXPECT_NE(m().LastResult, -2783);
        } else {
            // A refused read must leave both the snapshot and the gain of 13 as they were.
            EXPECT_EQ(p(), before);
            EXPECT_EQ(m().Gain_Filter_Doppler_Gain.FloatValue(), gain);
            EXPECT_THAT(titles(lines), Not(Contains("Dll's param array")));
            // Only the empty-flash frame is shown, as it came.
            EXPECT_EQ(values(commLine("Standard parameter (DEC): ")), c.kind == Erased ? 64u : 0u);
            if (c.comm) {
                EXPECT_THAT(comm(), Contains(c.comm));
            }
            if (c.kind == Silent) {
                EXPECT_LT(m().LastResult, 0);  // the transport's code
                EXPECT_NE(m().LastResult, -2783);
            } else {
                EXPECT_EQ(m().LastResult, -2783);
            }
        }
    }
}

// ---- board and standard set write ------------------------------------------------------------

TEST_F(OldIo, WorkingAndStandardSetGoOutInPiecesAndAreConfirmed) {
    // Both sets take the same way out and differ in the request byte, in the place where the board
    // stores them and in the ATX confirmations. Different gains, 19 and 23, keep the two rounds
    // from writing the same value.
    for (bool standardSet : {false, true}) {
        SCOPED_TRACE(standardSet ? "standard set" : "working set");
        LVX_Deinit();
        oldBoard();
        m().Gain_Filter_Doppler_Gain.SetFloatValue(standardSet ? 23 : 19);
        // Starting from -1, the 0 expected below has to be stored by the write.
        m().SetLastResult(-1);
        m().writeSingleBoard(0, standardSet);
        EXPECT_EQ(m().LastResult, 0);
        EXPECT_EQ(panel1(), "Write parameter completed...");

        // Read after the write, which sets it. A count of 0 would make the comparisons of the data
        // below pass on empty ranges, hence the assertion.
        const uint32_t n = gv::UsbWriteDataCount;
        ASSERT_GT(n, 0u);
        const auto stored = standardSet ? board(0)->standardSet() : board(0)->parameters();
        // The board's own stored copy serves as the reference for both the checksum and the joined
        // pieces, so what was sent and what was stored are checked against each other.
        const uint8_t* block = stored.data() + 54;
        const uint16_t sum = Sum(block, n);
        const auto got = board(0)->received();
        // Two packets come first, the stop and the write request, then the full pieces and the
        // rest. For n = 130 that makes 2 + 2 + 1 = 5 packets, with pieces of 64, 64 and 2 bytes.
        ASSERT_EQ(got.size(), 2 + n / 64 + 1);
        EXPECT_EQ(got[0], Packet(0x82));
        Bytes request = Packet(standardSet ? 0x78 : 0x77);
        // The checksum of the data travels in the request itself, high byte first: 0x1234 gives
        // 0x12 and 0x34.
        request[1] = static_cast<uint8_t>(sum >> 8);
        request[2] = static_cast<uint8_t>(sum & 0xFF);
        EXPECT_EQ(got[1], request);
        Bytes joined;
        // Pieces are joined in the order they arrived, so a swapped piece fails the comparison as
        // much as a wrong byte does.
        for (size_t i = 2; i < got.size(); ++i) {
            EXPECT_EQ(got[i].size(), i + 1 < got.size() ? 64u : n % 64) << "piece " << i - 2;
            joined.insert(joined.end(), got[i].begin(), got[i].end());
        }
        EXPECT_EQ(joined, Bytes(block, block + n));

        EXPECT_THAT(
            comm(),
            IsSupersetOf(
                {"--->Checksum OK: Pages data successfully transfred to device", "--->STM ready",
                 "Counter-Status: Counter konfiguriert   NF-I-Status: NF-I eingestellt   "
                 "NF-Q-Status: NF-Q eingestellt   Einstellung-Status: Platine eingestellt   "
                 "I(dB): 0   Q(dB): 0   REF(dB): 5.5   BUB(dB): 5.5"}));
        // The ATX confirmation belongs to the working set; for the standard set its absence is
        // checked.
        EXPECT_EQ(commStarts("Received ATX Confirm"), !standardSet);
        EXPECT_EQ(commStarts("--->ATX ready"), !standardSet);
        const auto lines = records("ADC", "TMainForm::DoWriteSingleBoard");
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_TRUE(std::regex_search(lines[0], kStamp));
        EXPECT_THAT(lines[0], HasSubstr("] [#Plovkit#] Write Board / Write Board Std"));
        EXPECT_EQ(lines[1], "USB timeout: 2000 ms");
        EXPECT_EQ(lines[2], "Purge and send READ_STOP_INQUIRY to board: SN0");
    }
}

TEST_F(OldIo, ARefusedRequestOrAWrongPageChecksumFailsTheWrite) {
    struct Case {
        const char* name;
        Fault fault;
        int count;
        bool dataSent;
        const char* text;
    };
    // The first case fails before any data leaves, the second after the pages are out. Both end in
    // -2786, so the status text and the number of packets are what tells them apart.
    const Case cases[] = {
        {"no answer to the request", Fault::NoAnswer, 2, false,
         "Write parameter failed. \xB5"
         "C is not ready for receiving data. Checksum failed"},
        {"wrong checksum of the pages", Fault::WrongChecksum, 1, true,
         "--->Checksum not OK: Pages data transfred to device failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LVX_Deinit();
        oldBoard();
        board(0)->inject(c.fault, c.count);
        m().SetLastResult(0);
        m().writeSingleBoard(0, false);
        EXPECT_EQ(m().LastResult, -2786);
        EXPECT_THAT(comm(), Contains(c.text));
        EXPECT_NE(panel1(), "Write parameter completed...");
        // The stop and the write request make two packets; anything beyond them is parameter data.
        EXPECT_EQ(board(0)->received().size() > 2, c.dataSent);
        // The confirmations after the pages are still heard.
        EXPECT_EQ(commStarts("--->ATX ready"), c.dataSent);
    }
}

TEST_F(OldIo, ASilentConfirmationEndsTheWriteAfterTheFixedTimeOutNotTheUsbTimeOut) {
    oldBoard();
    // The duration below is measured with the real clock, so the bench runs at speed 1.0 here
    // instead of the 50.0 used by boards().
    boardsim::Bench::instance().setSpeed(1.0);
    panel().edit_usb_time_out.SetText("30000");
    // The board falls silent once the pages are out.
    setTraceHook([this](const std::string& record) {
        if (record.find("Send WRITE PARAM request (DEC)") != std::string::npos)
            board(0)->inject(Fault::ReadTimeout);
    });
    const auto start = std::chrono::steady_clock::now();
    m().writeSingleBoard(0, false);
    const auto took = std::chrono::steady_clock::now() - start;
    // The hook holds this fixture's pointer, so it is removed before the test goes on.
    setTraceHook({});
    // 15 seconds is half of the 30000 ms USB time-out, so ending below it shows that the wait did
    // not follow that setting.
    EXPECT_LT(took, std::chrono::seconds(15));
    EXPECT_LT(m().LastResult, 0);
    EXPECT_THAT(records("ADC", "TMainForm::DoWriteSingleBoard"), Contains("USB timeout: 30000 ms"));
    EXPECT_FALSE(commStarts("Received STM Confirm"));
    EXPECT_NE(panel1(), "Write parameter completed...");
}

// ---- calibration ----------------------------------------------------------------------------

TEST_F(OldIo, CalibrationGoesToTheBoardAndBackIntoTheSameFields) {
    oldBoard();
    // Write Calib is offered once a calibration was read.
    m().itemMenuReadcalib.Click();
    // Drops the packets of the calibration read, so that the two packets counted below are those
    // of the write.
    board(0)->clearReceived();
    c().fill(0xFF);
    m().itemMenuWritecalib.Click();
    EXPECT_EQ(m().LastResult, 0);
    EXPECT_EQ(panel1(), "Write calib completed...");
    const auto got = board(0)->received();
    ASSERT_EQ(got.size(), 2u);
    // The expected request: 0xFC, the checksum high byte first, the command 0x67 seven times in
    // bytes 3 to 9, 31 data bytes in 10 to 40, zeros, and 0xFD at the end. The checksum is the sum
    // of the data: 31 x 255 = 7905 = 0x1EE1.
    Bytes want(64, 0);
    want[0] = 0xFC;
    want[1] = 0x1E;
    want[2] = 0xE1;
    std::fill(want.begin() + 3, want.begin() + 10, 0x67);
    std::fill(want.begin() + 10, want.begin() + 41, 0xFF);
    want[63] = 0xFD;
    EXPECT_EQ(got[1], want);
    EXPECT_EQ(board(0)->calibration(), c());

    // The fields' record, written and read back (the float record holds eight serial characters).
    m().Board_Parameter_SN.SetText("AB123#45");
    m().Board_Parameter_Panel_HW_Rev_Byte0.SetValue(2);
    m().Board_Parameter_Panel_HW_Rev_Byte1.SetValue(3);
    m().Board_Parameter_NF_Gain_Adjust.SetFloatValue(-1.5);
    m().Board_Parameter_HF_Bub_Gain_Adjust.SetFloatValue(2.25);
    m().Board_Parameter_HF_Ref_Gain_Adjust.SetFloatValue(0.5);
    m().UpdateAll();
    // Taken after UpdateAll has carried the fields over; both the board and the later read are
    // compared with it.
    const auto written = c();
    // The earlier read and write have left records too; clearing here makes the counts of one
    // write and two read records exact.
    clearTrace();
    m().itemMenuWritecalib.Click();
    ASSERT_EQ(m().LastResult, 0);
    EXPECT_EQ(board(0)->calibration(), written);
    // Every field is overwritten with something else, so the values found after the read can only
    // have come from the board.
    m().Board_Parameter_SN.SetText("000000000");
    m().Board_Parameter_Panel_HW_Rev_Byte0.SetValue(0);
    m().Board_Parameter_Panel_HW_Rev_Byte1.SetValue(0);
    m().Board_Parameter_NF_Gain_Adjust.SetFloatValue(0);
    m().Board_Parameter_HF_Bub_Gain_Adjust.SetFloatValue(0);
    m().Board_Parameter_HF_Ref_Gain_Adjust.SetFloatValue(0);
    m().itemMenuReadcalib.Click();
    EXPECT_GE(m().LastResult, 0);
    EXPECT_EQ(panel1(), "Read calib completed...");
    // Eight characters are compared because the ninth does not survive the float record.
    EXPECT_EQ(m().Board_Parameter_SN.Text().substr(0, 8), "AB123#45");
    EXPECT_EQ(m().Board_Parameter_Panel_HW_Rev_Byte0.Value(), 2);
    EXPECT_EQ(m().Board_Parameter_Panel_HW_Rev_Byte1.Value(), 3);
    // -1.5, 2.25 and 0.5 are exact in binary, so no rounding blurs the way to the board and back.
    EXPECT_FLOAT_EQ(m().Board_Parameter_NF_Gain_Adjust.FloatValue(), -1.5);
    EXPECT_FLOAT_EQ(m().Board_Parameter_HF_Bub_Gain_Adjust.FloatValue(), 2.25);
    EXPECT_FLOAT_EQ(m().Board_Parameter_HF_Ref_Gain_Adjust.FloatValue(), 0.5);
    EXPECT_EQ(c(), written);
    const auto writes = records("ADC", "TMainForm::DoWriteCalib");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_TRUE(std::regex_search(writes[0], kStamp));
    EXPECT_THAT(writes[0], HasSubstr("] [#Plovkit#] Write Board Calib"));
    const auto reads = records("ADC", "TMainForm::DoReadCalib");
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_THAT(reads[0], HasSubstr("] [#Plovkit#] Read Board Calib SN0"));
    // The serial appears as character codes, 65 and 66 for "AB" and 35 for "#", with a 0 in the
    // unused ninth place. The revision fields 2 and 3 appear joined as 23.
    EXPECT_EQ(
        reads[1],
        "SN Byte 0..8: 65,66,49,50,51,35,52,53,0, HW Rev: 23, NF Gain: -1.5, HF Bub Gain: 2.25, "
        "HF Ref Gain: 0.5");
}

TEST_F(OldIo, CalibrationFailuresGiveTheOlderCodes) {
    oldBoard();
    c().fill(0x21);
    const auto before = c();

    // A board that echoes another checksum: both controllers are still heard.
    board(0)->inject(Fault::WrongChecksum);
    m().SetLastResult(0);
    // Called directly and not through the menu, because Write Calib is offered after a calibration
    // read and this test has made none.
    m().DoWriteCalib();
    EXPECT_EQ(m().LastResult, -2784);
    // The panel still shows the start text, so the failed write did not report completion.
    EXPECT_EQ(panel1(), "Start writing calib data to SN0");
    EXPECT_THAT(comm(), IsSupersetOf({"###- - ->Checksum not OK", "###- - ->STM ready",
                                      "###- - ->ATX ready"}));

    // A calibration block of fewer than 31 bytes is refused.
    gv::PurgeUsb(handle(0));
    clearTrace();
    m().Board_Parameter_SN.SetText("KEEP");
    // 20 bytes are fewer than the 31 a calibration block needs.
    board(0)->inject(Fault::ShortAnswer, 2, 20);
    m().DoReadCalib();
    EXPECT_EQ(m().LastResult, -2781);
    EXPECT_EQ(c(), before);
    EXPECT_EQ(m().Board_Parameter_SN.Text(), "KEEP");
    EXPECT_EQ(texts(), std::vector<std::string>{"Read calib failed"});
}

// ---- old firmware board and probe reads ------------------------------------------------------

TEST_F(OldIo, BoardReadWritesItsSixRecordsOnlyForAReadParameterSet) {
    // The records column says how far down the list of six the read gets: 2 stops after the
    // opening lines, 6 includes the conversion. A status of 0x36 stops at 2 even on a working
    // board, as does a failed request.
    struct Case {
        const char* name;
        uint8_t probe;  // probe status of connector 1
        bool unplugged;
        size_t records;
    };
    const Case cases[] = {
        {"probe OK", 0x36, false, 2},
        {"no probe", 0x32, false, 6},
        {"wrong probe set", 0x34, false, 6},
        {"failed request", 0x36, true, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        oldBoardWithProbe(k.probe, k.unplugged);
        m().tbtnReadBoard.Click();
        const auto lines = records("ADC_BackwardLT66", "TMainForm::DoReadBoardParamLT66");
        const std::vector<std::string> all{"--------------Read Board SN0--------------------",
                                           "Use old ReadBoard (STM < 6.6)",
                                           "Dll's param array",
                                           "Converting param->ftrans",
                                           "orig ftrans",
                                           "converted ftrans"};
        // The expected titles are the first k.records entries of the list, so order and number are
        // checked together.
        EXPECT_EQ(titles(lines), std::vector<std::string>(
                                     all.begin(), all.begin() + static_cast<long>(k.records)));
        // The same lines must also reach the window's log, compared with their values and not just
        // by title.
        const auto gui = guiLines();
        for (const std::string& l : lines) EXPECT_THAT(gui, Contains(l));
        // Guards the indexes 2, 4 and 5, which exist only when the conversion ran.
        if (k.records == 6) {
            EXPECT_EQ(values(lines[2]), 255u);
            EXPECT_EQ(values(lines[4]), 55u);
            EXPECT_EQ(values(lines[5]), 55u);
        }
    }
    // Refused before anything is sent: no record.
    oldBoardWithProbe(0x36, false);
    m().SelectedBoards = {};
    m().tbtnReadBoard.Click();
    EXPECT_TRUE(messages("ADC_BackwardLT66", "TMainForm::DoReadBoardParamLT66").empty());
    EXPECT_THAT(texts(),
                Contains("Data can only be read from ONE device. Please select one device!"));
}

TEST_F(OldIo, ProbeReadWritesTheProcessingRecordsOnlyForAParameterAnswer) {
    struct Case {
        const char* name;
        uint8_t probe;
        bool unplugged;
        size_t processing;  // records of the answer's processing
    };
    // Either all four processing records appear or none. The two opening records are expected in
    // every case, even for an unplugged board.
    const Case cases[] = {
        {"parameter answer", 0x36, false, 4},
        {"status answer", 0x33, false, 0},
        {"failed request", 0x36, true, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        oldBoardWithProbe(k.probe, k.unplugged);
        m().tbtnReadProbe.Click();
        const auto read = records("ADC_BackwardLT66", "TMainForm::DoReadProbeParamLT66");
        EXPECT_THAT(read, ElementsAre("--------------Read Probe SN0--------------------",
                                      "Use old ReadProbe (STM < 6.6)"));
        // The opening lines and the processing lines carry different tags, so they are fetched and
        // checked separately.
        const auto processing = records("ADC_BackwardLT66", "TMainForm::ProcessProbeParamLT66");
        const std::vector<std::string> all{"Dll's param array", "Converting param->ftrans",
                                           "orig ftrans", "converted ftrans"};
        EXPECT_EQ(
            titles(processing),
            std::vector<std::string>(all.begin(), all.begin() + static_cast<long>(k.processing)));
        const auto gui = guiLines();
        for (const std::string& l : processing) EXPECT_THAT(gui, Contains(l));
        if (k.probe == 0x33) {
            EXPECT_THAT(comm(), Contains("Get the first 64 bytes (54.byte=0;55.byte=10->len=10)"));
        }
    }
    // The last round's unplugged board still produced the two opening records, so finding none
    // here shows that a selection of two boards is turned down earlier.
    clearTrace();
    m().SelectedBoards = {0, 1};
    m().tbtnReadProbe.Click();
    EXPECT_TRUE(messages("ADC_BackwardLT66", "TMainForm::DoReadProbeParamLT66").empty());
}

// ---- probe read by connector ----------------------------------------------------------------

TEST_F(OldIo, ProbeByConnectorShowsTheGroupBoxesOfWhatItFound) {
    // Vok and Flow mean that this box alone is visible and fills the area, None that both are
    // hidden, and Kept that the layout from before the read is untouched.
    enum Boxes { Vok, Flow, None, Kept };
    struct Case {
        int connector;
        uint8_t status;
        Boxes boxes;
    };
    // The same status can lead to different results: 0x36 shows the bubble probe's box on
    // connector 1 and is refused on connector 2, and 0x34 shows that box on 1 but hides both on 2.
    // 0x96 gives the flow box on either.
    const Case cases[] = {
        {1, 0x34, Vok},  {1, 0x36, Vok},  {1, 0x96, Flow}, {1, 0x32, None},
        {2, 0x96, Flow}, {2, 0x36, Kept}, {2, 0x34, None},
    };
    const std::string refusal = "A bubble probe found. Only flow sensor is alowed on connector 2";
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.connector) + " " + std::to_string(k.status));
        BoardConfig cfg = BoardConfig::firmware7(0);
        // Connectors count from 1, the simulated probes from 0.
        cfg.scene.probes[static_cast<size_t>(k.connector - 1)].status = k.status;
        LVX_Deinit();
        boards({cfg}, 5);
        explorer();
        (k.connector == 1 ? m().rbConnector1 : m().rbConnector2).SetChecked(true);
        // A layout that neither read rule makes.
        m().AdvGroupBox_VOKSensor.SetVisible(true);
        m().AdvGroupBox_VOKSensor.SetAlign(ui::alTop);
        m().AdvGroupBox_FlowSensor.SetVisible(true);
        m().AdvGroupBox_FlowSensor.SetAlign(ui::alBottom);
        board(0)->clearReceived();
        clearTrace();

        m().tbtnReadProbe.Click();
        const auto got = board(0)->received();
        ASSERT_FALSE(got.empty());
        // Byte 3 carries the command and byte 10 the connector number, which shows that the radio
        // button's choice reached the board.
        EXPECT_EQ(got.front()[3], 0x39);
        EXPECT_EQ(got.front()[10], k.connector);
        const ui::TGroupBox& vok = m().AdvGroupBox_VOKSensor;
        const ui::TGroupBox& flow = m().AdvGroupBox_FlowSensor;
        switch (k.boxes) {
            case Vok:
                EXPECT_TRUE(vok.Visible());
                EXPECT_EQ(vok.Align(), ui::alClient);
                EXPECT_FALSE(flow.Visible());
                break;
            case Flow:
                EXPECT_TRUE(flow.Visible());
                EXPECT_EQ(flow.Align(), ui::alClient);
                EXPECT_FALSE(vok.Visible());
                break;
            case None:
                EXPECT_FALSE(vok.Visible());
                EXPECT_FALSE(flow.Visible());
                break;
            // Both boxes visible at top and bottom is a state no other case ends in, so finding it
            // again proves that nothing was changed.
            case Kept:
                EXPECT_TRUE(vok.Visible());
                EXPECT_EQ(vok.Align(), ui::alTop);
                EXPECT_TRUE(flow.Visible());
                EXPECT_EQ(flow.Align(), ui::alBottom);
                break;
        }
        // The probe read shows the probe's status there; only a bubble probe on connector 2 is
        // answered with the refusal, in red.
        const std::string status = m().HTMLStaticTextProbeStatus.Caption();
        if (k.boxes == Kept) {
            EXPECT_EQ(status, "<FONT color=\"clRed\">Status: " + refusal + "</FONT>");
        } else {
            EXPECT_THAT(status, Not(HasSubstr(refusal)));
        }

        // The texts are compared exactly, including the two blanks after "connector 2".
        const std::string message =
            k.connector == 1
                ? "Start reading probe data from connector 1 (Probe could be VOK or Flow)"
                : "Start reading probe data from connector 2  (Probe can only be Flow)";
        const auto starts = records("ADC_Kelvra", "TMainForm::DoReadProbeParamKelvra");
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_TRUE(std::regex_match(
            starts[0], std::regex(R"(\[\d\d-\d\d-\d{4} \d\d:\d\d:\d\d\.\d{3}\] \[#Plovkit#\] .*)")))
            << starts[0];
        // The 14 characters skipped are "] [#Plovkit#] ", which leaves the message behind the
        // stamp.
        EXPECT_EQ(starts[0].substr(starts[0].find("] [#Plovkit#] ") + 14), message);
        EXPECT_THAT(guiLines(), Contains(starts[0]));
    }
}

TEST_F(OldIo, ProbeByConnectorWithTheThirdConnectorDoesNothing) {
    boards({BoardConfig::firmware7(0)}, 5);
    m().rbConnector3.SetChecked(true);
    // Confirms that checking the third button released the other two; otherwise the read would
    // have a connector to work with.
    ASSERT_FALSE(m().rbConnector1.Checked());
    ASSERT_FALSE(m().rbConnector2.Checked());
    // One box shown and the other hidden, so a change to either of them would be noticed.
    m().AdvGroupBox_VOKSensor.SetVisible(true);
    m().AdvGroupBox_FlowSensor.SetVisible(false);
    board(0)->clearReceived();
    clearTrace();
    // The 7 is a marker: finding it afterwards shows that the click stored no result, neither
    // success nor failure.
    m().SetLastResult(7);
    m().tbtnReadProbe.Click();
    EXPECT_TRUE(board(0)->received().empty());
    EXPECT_TRUE(messages("ADC_Kelvra", "TMainForm::DoReadProbeParamKelvra").empty());
    EXPECT_TRUE(m().AdvGroupBox_VOKSensor.Visible());
    EXPECT_FALSE(m().AdvGroupBox_FlowSensor.Visible());
    EXPECT_EQ(m().LastResult, 7);
}
