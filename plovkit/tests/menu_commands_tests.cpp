// The service window's menu commands on simulated firmware-7 boards through the real transport:
// the one-board guard, the header read with its request IDs and the expert toolbar's stop,
// disconnect and exit.
#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>

#include "ADC_Stm7_detail.h"
#include "AboutDlg.h"
#include "Adc_diagrams.h"
#include "HdrRawDataExplorer.h"
#include "HwParam.h"
#include "SDK.h"
#include "ThreadReadRawData.h"
#include "form_fixture.h"
#include "plovkit.h"
#include "raw_frame_layout.h"
#include "rawgen.h"
#include "sdk_trace.h"

using ::testing::ElementsAre;
namespace gv = Globalvariables;
using Bytes = std::vector<uint8_t>;

namespace {

// The leading blank belongs to the text: the tests compare whole strings, so dropping it here
// would fail the match.
constexpr const char* kNoBoard = " No usb board available";
constexpr const char* kWrittenOnOne =
    "Data can only be written on ONE device. Please select one device!";

}  // namespace

// Base fixture of the menu tests, from which the flow sensor, device information and gain fixtures
// further down derive. A test usually calls boards(), clicks an entry or calls a handler or
// export, and then compares three records: the dialogs shown, the messages each simulated board
// received and the trace lines.
class MenuCommands : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        // The last argument is the header length in bytes. The hex view tests expect a 512-byte
        // buffer because of it, and a later gain test sets it to 246 to get a header that is too
        // short.
        ASSERT_TRUE(gv::SetRawFrameLayout(2000, 2000, 0, 512));
        forgetDialogs();
    }
    void TearDown() override {
        // The stop flags go up before the wait, because a reader thread still in its loop would
        // otherwise hold up WaitUntilEnded. The base teardown comes last, so that no reader is
        // still working on what it takes down.
        for (auto& f : form().StopFlag) f.exchange(1);
        ThreadReadRawData::WaitUntilEnded(gv::kMaxDevices, 10000);
        FormTest::TearDown();
    }
    // n firmware-7 boards in the slots, board 0 selected, nothing received yet.
    void boards(int n, double speed = 20.0) {
        // Attaching comes first, as the slots and simulated boards used below exist only after it.
        // The serial numbers are then overwritten with SN0, SN1 and so on, which the expected
        // status and dialog texts contain.
        attach(n, speed);
        for (int i = 0; i < n; ++i) {
            gv::DeviceSlots[static_cast<size_t>(i)].serialNumber = "SN" + std::to_string(i);
            board(static_cast<size_t>(i))->clearReceived();
        }
        // The selection holds slot indices, not a count: {0} is one board, {0, 1} two, and {0, 0}
        // also counts as two entries for the one-board guard.
        form().SelectedBoards = {0};
        form().UiStateConnected();
        forgetDialogs();
        clearTrace();
    }
    // Reduces a dialog to the two strings most tests compare. Kind, buttons, filter and preset
    // value are dropped, so a test that needs them calls takeDialogs() directly.
    struct Shown {
        std::string caption, text;
        // The defaulted comparison lets ElementsAre and Contains match whole records, so caption
        // and text must both be equal.
        bool operator==(const Shown&) const = default;
        // GoogleTest finds PrintTo by argument-dependent lookup and prints a failed match as
        // {caption: text} instead of raw bytes.
        friend void PrintTo(const Shown& s, std::ostream* os) {
            *os << "{" << s.caption << ": " << s.text << "}";
        }
    };
    // Taking the dialogs also empties the record, so each call returns only what was shown since
    // the last one. A test that looks at the result twice must keep it in a variable.
    std::vector<Shown> shown() {
        std::vector<Shown> out;
        for (const ui::DialogRecord& r : takeDialogs())
            out.push_back({r.request.caption, r.request.text});
        return out;
    }
    // OUT messages of board i that carry `code` in bytes 3 to 9.
    std::vector<Bytes> requestsTo(size_t i, uint8_t code) {
        // The size is checked before the code because IsAnswerOf reads bytes 3 to 9 of the
        // message. The same check serves requests and answers, since both carry their code in
        // those bytes.
        std::vector<Bytes> out;
        for (const auto& m : board(i)->received())
            if (m.size() == 64 && fw7::IsAnswerOf(m.data(), code)) out.push_back(m);
        return out;
    }
    // Counts messages of whatever code, data blocks included. A zero here therefore proves that
    // nothing went out, which an empty requestsTo() for a single code would not.
    size_t sentTo(size_t i) { return board(i)->received().size(); }
};

// ---- one-board guard
// ------------------------------------------------------------------------------

TEST_F(MenuCommands, HeaderDataGuardWithoutBoardOrWithTheWrongSelection) {
    // The menu entry is greyed without boards; the handler refuses all the same.
    EXPECT_FALSE(form().itemMenuReadHeaderData.Enabled());
    form().itemMenuReadHeaderDataClick(nullptr);
    EXPECT_THAT(shown(), ElementsAre(Shown{kQurimCaption, kNoBoard}));
    // With the quiet flag the same refusal happens without a dialog. The flag is global, so it is
    // taken back before the next part, which expects dialogs again.
    gv::QuietFlag = true;
    form().itemMenuReadHeaderDataClick(nullptr);
    EXPECT_TRUE(shown().empty());
    gv::QuietFlag = false;

    boards(2);
    // 17 is a marker: had it been left at 0, a handler that wrongly stored 0 would go unnoticed.
    gv::LastResult = 17;
    // The guard wants exactly one selected board, so an empty selection and a selection of two are
    // refused with the same text.
    for (const std::vector<uint8_t>& selection :
         {std::vector<uint8_t>{}, std::vector<uint8_t>{0, 1}}) {
        form().SelectedBoards = selection;
        form().itemMenuReadHeaderData.Click();
        EXPECT_THAT(shown(), ElementsAre(Shown{"Error", kWrittenOnOne}));
    }
    // Both counts are unsigned, so a sum of 0 means that neither board received a message.
    EXPECT_EQ(sentTo(0) + sentTo(1), 0u);
    EXPECT_EQ(gv::LastResult.load(), 17);
    EXPECT_TRUE(traceLines().empty());
}

// ---- header data
// ----------------------------------------------------------------------------------

TEST_F(MenuCommands, HeaderReadsCarryFreshIdsAndTheHexViewShowsTheHeader) {
    boards(2);
    // Board 1 is selected rather than board 0, so a handler that ignored the selection and used
    // the first slot would be caught here and by the check on board 0 below.
    form().SelectedBoards = {1};
    for (int k = 0; k < 3; ++k) form().itemMenuReadHeaderData.Click();
    std::vector<int> ids;
    for (const Bytes& r : requestsTo(1, 0x26)) {
        ids.push_back(r[10]);
        // The ID fills bytes 10 to 62. The end iterator at 63 is exclusive, so the last byte of
        // the packet is left out of the comparison.
        EXPECT_TRUE(
            std::all_of(r.begin() + 10, r.begin() + 63, [&](uint8_t b) { return b == r[10]; }));
    }
    // The counter is raised before a request is built, so the first read carries 2 and not 1. The
    // wrap test below shows the same order: a counter set to 248 sends 249.
    EXPECT_THAT(ids, ElementsAre(2, 3, 4));
    EXPECT_EQ(sentTo(0), 0u);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(gv::LastResult.load(), 0);

    ASSERT_NE(FormHdrRawExplorer, nullptr);
    EXPECT_TRUE(FormHdrRawExplorer->Visible());
    EXPECT_EQ(FormHdrRawExplorer->Caption(), "Morva Raw Data HexView");
    const THexGrid& grid = FormHdrRawExplorer->FrameHexViewer.HexGrid;
    ASSERT_EQ(grid.BufferSize(), 512);
    // The expected header is generated from the board's own scene and layout with request ID 4,
    // the ID of the third read. The view must therefore show the latest answer; one left from the
    // first read would carry 2.
    const Bytes expected = rawgen::headerData(board(1)->config().scene, board(1)->config().layout,
                                              4, rawframe::kBoardInUsbLoop);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), grid.GetBuffer()));
    // The view holds its own copy: the next exchange leaves it alone.
    gv::DeviceSlots[1].commandBuffer.fill(0xEE);
    // Had the view kept a pointer into the command buffer, this byte would now read 0xEE (238)
    // instead of 4.
    EXPECT_EQ(grid.GetBuffer()[rawframe::head::RequestId.offset], 4);

    // After 249 comes 1; 0 and 250 are never sent.
    board(1)->clearReceived();
    // Set just below the wrap: the first click raises 248 to 249 and sends it, the second goes on
    // to 1.
    form().HeaderRequestId = 248;
    form().itemMenuReadHeaderData.Click();
    form().itemMenuReadHeaderData.Click();
    ids.clear();
    for (const Bytes& r : requestsTo(1, 0x26)) ids.push_back(r[10]);
    EXPECT_THAT(ids, ElementsAre(249, 1));
    FormHdrRawExplorer->Hide();
}

TEST_F(MenuCommands, FailedHeaderReadShowsZerosAndOtherIdentitiesSendNothing) {
    boards(1);
    // A header of an earlier read stands in the buffer; the refused read leaves zeros.
    gv::DeviceSlots[0].commandBuffer.fill(0x5A);
    board(0)->inject(boardsim::Fault::RefusedStatus);
    form().itemMenuReadHeaderData.Click();
    // Only the read reports the failure (after the handshake check's own message).
    EXPECT_THAT(shown(), ::testing::Contains(Shown{"Error", "Read header data failed"}));
    ASSERT_NE(FormHdrRawExplorer, nullptr);
    const THexGrid& grid = FormHdrRawExplorer->FrameHexViewer.HexGrid;
    // The failed read still fills the view with a full 512 bytes, so the zero check below covers a
    // whole header.
    ASSERT_EQ(grid.BufferSize(), 512);
    EXPECT_TRUE(
        std::all_of(grid.GetBuffer(), grid.GetBuffer() + 512, [](uint8_t b) { return b == 0; }));
    FormHdrRawExplorer->Hide();

    // The refused request did reach the board. Without clearing it, the check at the end that
    // nothing was sent would count it.
    board(0)->clearReceived();
    // The identity is a code of its own and not the STM number in the message: 7 is refused here,
    // while the block exports further down work with 5.
    for (int identity : {7, 1, 0}) {
        // Unlike the refusal for a missing board, this message also appears with the quiet flag
        // set.
        for (bool quiet : {false, true}) {
            gv::FirmwareIdentity = identity;
            gv::QuietFlag = quiet;
            form().itemMenuReadHeaderData.Click();
            EXPECT_THAT(shown(),
                        ElementsAre(Shown{kQurimCaption,
                                          "Get header data function works only for STM >= 7"}))
                << identity << " quiet " << quiet;
        }
    }
    EXPECT_EQ(sentTo(0), 0u);
}

// ---- stop, disconnect and exit ----------------------------------------------------------------

TEST_F(MenuCommands, StopDisconnectExitDuringAReadingRun) {
    // Two boards take part so that the stop has to end more than one reader and both streams.
    boards(2, 4.0);
    form().Show();
    form().itemDataDiagramViewClick(nullptr);
    ASSERT_NE(DiagramForm, nullptr);
    ASSERT_TRUE(DiagramForm->Visible());
    form().btnReadRawDataClick(nullptr);
    ASSERT_EQ(form().AcquisitionFlag.load(), 1);
    // Waits until board 0 has three processed frames, so the click below meets a run that is
    // really under way and not one still starting. WaitFor gives up after 15000 and the assertion
    // then ends the test.
    ASSERT_TRUE(ui::Application::WaitFor([&] { return form().ProcessedFrames[0] >= 3; }, 15000));
    // Dialogs shown while the run started do not belong to the stop.
    forgetDialogs();

    form().StopDisconnectExit.Click();
    EXPECT_EQ(form().AcquisitionFlag.load(), 0);
    // Checked right after the click without waiting: the handler must return only once the reader
    // threads have ended. A version that merely raised the stop flags could pass the line above
    // and fail here.
    EXPECT_EQ(ThreadReadRawData::Running(), 0);
    EXPECT_FALSE(board(0)->streaming());
    EXPECT_FALSE(board(1)->streaming());
    // The disconnect is part of the same click, so the device count is back at zero although
    // nothing else detached the boards.
    EXPECT_EQ(gv::deviceCount.load(), 0);
    EXPECT_FALSE(DiagramForm->Visible());
    EXPECT_FALSE(form().Visible());
    EXPECT_EQ(form().StatusBar.Panels(1).Text(), "Device(s) disconnected");
}

TEST_F(MenuCommands, StopDisconnectExitWithoutReadingClosesOnlyTheMainForm) {
    boards(1);
    form().Show();
    form().StopDisconnectExit.Click();
    // Code 0x82 may go out once or not at all when no run is active; what the test rules out is
    // sending it repeatedly.
    EXPECT_TRUE(requestsTo(0, 0x82).size() <= 1);
    EXPECT_EQ(gv::deviceCount.load(), 0);
    // The diagram window was not opened in this test, and leaving must not create it just to close
    // it.
    EXPECT_EQ(DiagramForm, nullptr);
    EXPECT_FALSE(form().Visible());
}

// ---- external configuration data and commands --------------------------------------------------

namespace {

// Builds the 64-byte data block that follows a 0x90 or 0x91 request: the given values first, zeros
// up to the end. Each value is cut to its low byte, so 300 would become 44. The head may hold at
// most 64 values, as the index is not checked.
Bytes Block(std::initializer_list<int> head) {
    Bytes b(64, 0);
    size_t i = 0;
    for (int v : head) b[i++] = static_cast<uint8_t>(v);
    return b;
}

}  // namespace

// The typed list as the board receives it: the data block after the 0x91 request.
TEST_F(MenuCommands, ConfigDataCommandSendsTheTypedListAsOneBlock) {
    boards(1);
    // The text runs from "1" to "70" while a block has room for 64 bytes. The expected block stops
    // at 64, so the last six values are dropped without an error.
    std::string seventy;
    Bytes firstSixtyFour(64, 0);
    for (int i = 0; i < 70; ++i) {
        seventy += (i ? "," : "") + std::to_string(i + 1);
        if (i < 64) firstSixtyFour[static_cast<size_t>(i)] = static_cast<uint8_t>(i + 1);
    }
    struct Case {
        std::optional<std::string> typed;  // none: Cancel
        Bytes block;
    };
    // The list is read number by number and ends at the first thing that does not fit. "1, 2"
    // works because a blank before a number is skipped, but in "1 ,2" the blank stands where the
    // comma should be, so only 1 is kept. "1.5", "12abc" and "0x10" stop after 1, 12 and 0. "010"
    // is decimal 10, not octal. Values are cut to a byte: -1 gives 255, 256 gives 0, 300 gives 44.
    // 2147483648 does not fit an int and ends the list at once, while -2147483648 fits, gives 0
    // and lets the 7 follow.
    const Case cases[] = {
        {std::nullopt, Block({})},
        {"0", Block({})},
        {"", Block({})},
        {"1,2,3", Block({1, 2, 3})},
        {"1, 2, 3", Block({1, 2, 3})},
        {"1 ,2", Block({1})},
        {"1,,2", Block({1})},
        {"12abc", Block({12})},
        {"1.5", Block({1})},
        {"-1,256,300", Block({255, 0, 44})},
        {"0x10", Block({0})},
        {"010", Block({10})},
        {seventy, firstSixtyFour},
        {"2147483648,5", Block({})},
        {"-2147483648,7", Block({0, 7})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.value_or("(cancel)"));
        board(0)->clearReceived();
        // The answer is queued before the click because the click runs the whole command,
        // including its input dialog, before it returns.
        ui::Responder::Push(c.typed ? ui::DialogAnswer::Value(*c.typed)
                                    : ui::DialogAnswer::Result(ui::mrCancel));
        form().iteMenuSendConfigData0x91.Click();
        const std::vector<Bytes> got = board(0)->received();
        // Each entry sends exactly two messages, the request and the block. Cancel, an empty text
        // and unreadable input are no exceptions: they send a block of zeros, as a typed 0 does.
        ASSERT_EQ(got.size(), 2u);
        EXPECT_TRUE(fw7::IsAnswerOf(got[0].data(), 0x91));
        EXPECT_EQ(got[1], c.block);
        const std::vector<ui::DialogRecord> d = takeDialogs();
        // One input box and one completion box, with no error box for input that was cut short.
        ASSERT_EQ(d.size(), 2u);
        EXPECT_EQ(d[0].request.caption, "External configuration data");
        EXPECT_EQ(d[0].request.text, "Comma separated data: ");
        EXPECT_EQ(d[0].request.value, "0");
        EXPECT_EQ(d[1].request.text, "Set external config data completed...");
        EXPECT_EQ(form().StatusBar.Panels(1).Text(), "Send external config data completed");
    }
    EXPECT_EQ(gv::LastResult.load(), 0);
}

// In contrast to the list command above, the text must be a number as a whole: a trailing blank or
// letter refuses it instead of ending it.
TEST_F(MenuCommands, TypedNumberCommandsConvertTheWholeText) {
    boards(1);
    struct Case {
        const char* typed;
        std::optional<int> commandId;  // none: nothing sent
        bool refused;
    };
    // Decimal is accepted as well as hexadecimal with 0x, $ or x in front, so "0x64", "$64" and
    // "x64" all give 100. A leading blank passes, a trailing one does not. The ID travels as one
    // byte, so 300 is sent as 44 and 256 as 0. Negative numbers convert but send nothing and raise
    // no error, which sets them apart from texts that cannot be converted.
    const Case cases[] = {
        {"100", 100, false}, {"0", 0, false},          {"0x64", 100, false}, {"$64", 100, false},
        {"x64", 100, false}, {" 100", 100, false},     {"300", 44, false},   {"256", 0, false},
        {"-1", {}, false},   {"-5", {}, false},        {"abc", {}, true},    {"", {}, true},
        {"100 ", {}, true},  {"2147483648", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.typed + "'");
        board(0)->clearReceived();
        // A marker text: if nothing is sent, the status bar must still show it afterwards.
        form().StatusBar.Panels(1).SetText("idle");
        ui::Responder::Push(ui::DialogAnswer::Value(c.typed));
        form().itemMenuSendExCommand0x90.Click();
        const std::vector<Bytes> got = board(0)->received();
        std::vector<Shown> d = shown();
        ASSERT_FALSE(d.empty());
        EXPECT_EQ(d.front(), (Shown{"Command ID input",
                                    "Please enter the command ID in decimal (e.g. 100): "}));
        if (c.commandId) {
            ASSERT_EQ(got.size(), 2u);
            // The ID stands in byte 0 and a fixed 0x0A in byte 10. That second value is why the
            // sum in the request is 10 more than the ID.
            EXPECT_EQ(got[1], Block({*c.commandId, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0A}));
            EXPECT_EQ(form().StatusBar.Panels(1).Text(), "Start sending external command to SN0");
            EXPECT_EQ(d.back().text, "Set external command completed...");
        } else {
            EXPECT_TRUE(got.empty());
            EXPECT_EQ(form().StatusBar.Panels(1).Text(), "idle");
            // An unreadable text adds an error box, whereas a negative number leaves the input box
            // as the only dialog.
            if (c.refused)
                EXPECT_EQ(d.back(), (Shown{"Error", "Can not process the input command ID!"}));
            else
                EXPECT_EQ(d.size(), 1u);
        }
    }
    // Cancel gives back the preset "-1": nothing.
    ui::Responder::Push(ui::DialogAnswer::Result(ui::mrCancel));
    form().itemMenuSendExCommand0x90.Click();
    EXPECT_EQ(shown().size(), 1u);
    // The last case of the loop cleared the record and sent nothing, so the list is still empty
    // unless the cancelled command sent something.
    EXPECT_TRUE(board(0)->received().empty());
    // Refused quietly: no error dialog.
    gv::QuietFlag = true;
    ui::Responder::Push(ui::DialogAnswer::Value("abc"));
    form().itemMenuSendExCommand0x90.Click();
    // The one dialog is the input box itself, which the quiet flag does not suppress.
    EXPECT_EQ(shown().size(), 1u);
    gv::QuietFlag = false;

    // The interval is kept in 16 bits: 70000 - 65536 = 4464.
    for (const auto& [typed, interval] : {std::pair{"25", 25}, std::pair{"70000", 4464}}) {
        ui::Responder::Push(ui::DialogAnswer::Value(typed));
        form().itemMenuSetWatchDogInterval.Click();
        EXPECT_EQ(board(0)->watchdogInterval(), interval);
    }
    // The two runs above left their dialogs in the record; they are dropped so that the last entry
    // checked below belongs to the refused text.
    forgetDialogs();
    ui::Responder::Push(ui::DialogAnswer::Value("abc"));
    form().itemMenuSetWatchDogInterval.Click();
    EXPECT_EQ(shown().back(), (Shown{"Error", "Can not process the input interval!"}));
    // A refused text leaves the board with the interval set before it.
    EXPECT_EQ(board(0)->watchdogInterval(), 4464);
}

TEST_F(MenuCommands, BlockExportsAnnounceTheSumAndReportEveryStep) {
    boards(1);
    // One export call with the request code it must send and the two halves of the checksum, high
    // byte first.
    struct Case {
        const char* name;
        std::function<int32_t()> call;
        uint8_t code;
        uint8_t hi, lo;
    };
    Bytes ones(64, 0xFF), zeros(64, 0);
    // The sum runs over the 64 bytes of the block. Command 100 gives 100 + 10 = 110 = 0x006E, and
    // command 250 gives 250 + 10 = 260 = 0x0104, which needs the high byte. Sixty-four times 0xFF
    // gives 16320 = 0x3FC0. The block of zeros comes after it on purpose: the sum left in the
    // prepared packet must be replaced by 0.
    const Case cases[] = {
        {"command 100", [&] { return DSK_SendExCommand(handle(0), 100); }, 0x90, 0x00, 0x6E},
        {"command 250", [&] { return DSK_SendExCommand(handle(0), 250); }, 0x90, 0x01, 0x04},
        {"block of 0xFF", [&] { return DSK_SendConfigData(handle(0), ones.data()); }, 0x91, 0x3F,
         0xC0},
        {"block of zeros", [&] { return DSK_SendConfigData(handle(0), zeros.data()); }, 0x91, 0x00,
         0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board(0)->clearReceived();
        // A successful block export leaves the last result alone, which only a value other than 0
        // can show.
        gv::LastResult = 9;
        EXPECT_EQ(c.call(), SDK::SDK_CONFIRMATION_OK);
        EXPECT_EQ(gv::LastResult.load(), 9);
        const std::vector<Bytes> got = board(0)->received();
        ASSERT_EQ(got.size(), 2u);
        // The expected request is the plain packet for the code with the sum put into bytes 1 and
        // 2; comparing it whole also proves that no other byte was changed.
        Bytes request = Packet(c.code);
        request[1] = c.hi;
        request[2] = c.lo;
        EXPECT_EQ(got[0], request);
        // The prepared packet keeps the last sum.
        const gv::RequestPacket& kept =
            gv::DeviceSlots[0].requests[c.code == 0x90 ? gv::EX_COMMAND : gv::EX_DATA];
        EXPECT_EQ(kept[1], c.hi);
        EXPECT_EQ(kept[2], c.lo);
        EXPECT_THAT(shown(),
                    ElementsAre(Shown{"Information",
                                      c.code == 0x90 ? "Set external command completed..."
                                                     : "Set external config data completed..."}));
    }

    // Lines 1 to 8 of one run, also in the window log.
    explorer();
    // The trace still holds the runs of the loop above, and the line count below must cover a
    // single call.
    clearTrace();
    gv::QuietFlag = true;  // the success box shows all the same
    EXPECT_EQ(DSK_SendExCommand(handle(0), 100), SDK::SDK_CONFIRMATION_OK);
    EXPECT_THAT(shown(), ElementsAre(Shown{"Information", "Set external command completed..."}));
    // The sum 110 fits the low byte, so byte 1 keeps its 0.
    Bytes request = Packet(0x90);
    request[2] = 0x6E;
    const Bytes block = Block({100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10});
    const std::vector<std::string> lines = messages("SDK", "DSK_SendExCommand", "INFO");
    // The line numbers used below depend on this count, hence the assertion, which stops the test
    // before a missing line is read.
    ASSERT_EQ(lines.size(), 8u);
    // The first line carries the current date and time, so it is matched by pattern, while the
    // others are compared exactly.
    EXPECT_THAT(
        lines[0],
        ::testing::MatchesRegex(
            R"(\[[0-9]{2}-[0-9]{2}-[0-9]+ [0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}\] \[#Plovkit#\] Send ExCommand \(0x90\))"));
    EXPECT_EQ(lines[1],
              "Send external command step 1 (HEX): " + sdktrace::dumpHex(request.data(), 64));
    EXPECT_EQ(lines[2],
              "Send external command step 1 (DEC): " + sdktrace::dumpDec(request.data(), 64));
    // Spells out the dump format independently of the helper: lower case, no leading zeros, comma
    // separated.
    EXPECT_THAT(lines[1], ::testing::StartsWith("Send external command step 1 (HEX): fc,0,6e,90,"));
    EXPECT_EQ(lines[3], "Please wait...");
    EXPECT_EQ(lines[4], "Send external command step 2");
    // Step 3 logs decimal before hexadecimal, the reverse of step 1.
    EXPECT_EQ(lines[5],
              "Send external command step 3 (DEC): " + sdktrace::dumpDec(block.data(), 64));
    EXPECT_EQ(lines[6],
              "Send external command step 3 (HEX): " + sdktrace::dumpHex(block.data(), 64));
    EXPECT_EQ(lines[7], "Set external command completed...");
    const std::vector<std::string> gui = guiLines();
    EXPECT_THAT(gui,
                ::testing::Contains(::testing::HasSubstr("Set external command completed...")));
    EXPECT_THAT(gui, ::testing::Contains(::testing::HasSubstr("Please wait...")));
}

TEST_F(MenuCommands, BlockExportsRefusals) {
    boards(1);
    Bytes block(64, 1);
    // Without a handle or a block nothing is sent or logged.
    gv::LastResult = 9;
    EXPECT_EQ(DSK_SendConfigData(nullptr, block.data()), SDK::SDK_ERR_INVALID_HANDLE);
    EXPECT_EQ(DSK_SendExCommand(nullptr, 1), SDK::SDK_ERR_INVALID_HANDLE);
    EXPECT_EQ(DSK_SendConfigData(handle(0), nullptr), SDK::SDK_ERR_DATA_FORMAT);
    // Argument errors are reported through the return value alone; the last result keeps its
    // marker.
    EXPECT_EQ(gv::LastResult.load(), 9);
    EXPECT_TRUE(board(0)->received().empty());
    EXPECT_TRUE(traceLines().empty());

    // A refused confirmation: its code, the last result untouched.
    board(0)->inject(boardsim::Fault::RefusedConfirmation);
    gv::LastResult = 9;
    // The code of a refused confirmation comes from the board, so the test asks only for a
    // negative value and not for a particular one.
    const int32_t r = DSK_SendExCommand(handle(0), 7);
    EXPECT_NE(r, SDK::SDK_CONFIRMATION_OK);
    EXPECT_LT(r, 0);
    EXPECT_EQ(gv::LastResult.load(), 9);
    EXPECT_THAT(shown(), ::testing::Contains(Shown{"Error", "Set external command failed"}));

    // A refused handshake (any cause) becomes the export's own code, also as last result; the
    // request has gone out, the block has not. Identity 1 reads no handshake at all, so it
    // comes last: the board's answer stays unread.
    struct Case {
        // One cause of a refused handshake. The function is run right before the export, because
        // it injects a fault or changes a global that the export then meets.
        const char* name;
        std::function<void()> prepare;
        bool quiet;
    };
    const Case cases[] = {
        {"status 1", [&] { board(0)->inject(boardsim::Fault::RefusedStatus); }, true},
        {"identity 1", [] { gv::FirmwareIdentity = 1; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool command : {false, true}) {
            board(0)->clearReceived();
            // Puts back what an earlier pass may have changed. It must stand before prepare(),
            // which for the second case sets the identity to 1 and would otherwise be undone.
            gv::FirmwareIdentity = 5;
            gv::QuietFlag = c.quiet;
            c.prepare();
            gv::LastResult = 9;
            const int32_t got = command ? DSK_SendExCommand(handle(0), 1)
                                        : DSK_SendConfigData(handle(0), block.data());
            const int32_t expected =
                command ? SDK::SDK_ERR_EX_COMMAND : SDK::SDK_ERR_EX_CONFIG_DATA;
            EXPECT_EQ(got, expected);
            EXPECT_EQ(gv::LastResult.load(), expected);
            // One message means that the request went out and the data block was held back after
            // the refused handshake.
            EXPECT_EQ(board(0)->received().size(), 1u);
            const std::vector<Shown> d = shown();
            const Shown box{"Error", command ? "Send external command"
                                             : "Send external config data to device failed."};
            if (c.quiet)
                EXPECT_TRUE(d.empty());
            else
                EXPECT_THAT(d, ::testing::Contains(box));
        }
    }
    gv::FirmwareIdentity = 5;
    gv::QuietFlag = false;
    // The numbers themselves are pinned, not just the names, as callers of the exports see only
    // the number.
    EXPECT_EQ(SDK::SDK_ERR_EX_CONFIG_DATA, -2775);
    EXPECT_EQ(SDK::SDK_ERR_EX_COMMAND, -2776);
}

// ---- flow sensor zero adjustment
// -----------------------------------------------------------------

class FlowZero : public MenuCommands {
  protected:
    // The wait between request and answer is read from this text field. Zero keeps the menu tests
    // from waiting; the export overwrites the field with its own argument.
    void SetUp() override {
        MenuCommands::SetUp();
        ASSERT_NE(CtrlPanelDlg, nullptr);
        CtrlPanelDlg->edit_waittime_write_read.SetText("0");
    }
    // A board with flow sensors on both connectors (a bubble probe on C1 when asked).
    void board(uint8_t result, bool bubbleProbe = false) {
        // This function hides the base class's board(size_t), so inside this fixture a plain
        // board(0) would attach a new board with result 0 instead of returning the existing one.
        // Access to the simulated board is therefore written MenuCommands::board(0) throughout.
        boardsim::BoardConfig c = boardsim::BoardConfig::firmware7(0);
        c.flowZeroResult = result;
        // Connector 2 holds a flow sensor in both variants, which lets a test compare a refused
        // connector with an accepted one on the same board.
        c.scene.probes[0] = bubbleProbe ? rawgen::Probe{1, 0x36} : rawgen::Probe{2, 0x96};
        c.scene.probes[1] = rawgen::Probe{2, 0x96};
        attach({c}, 20.0);
        gv::DeviceSlots[0].serialNumber = "SN0";
        MenuCommands::board(0)->clearReceived();
        form().SelectedBoards = {0};
        form().UiStateConnected();
        forgetDialogs();
        clearTrace();
    }
    std::vector<std::string> lines() {
        return messages("ADC", "TMainForm::DoFlowSensorAutoZeroAdjust", "INFO");
    }
    // The adjustment requests the board received (the probe read before them left out).
    std::vector<Bytes> adjustments() {
        // Byte 3 alone is enough to tell the adjustment from the probe read before it; the exact
        // packet is compared in the first test.
        std::vector<Bytes> out;
        for (const Bytes& m : MenuCommands::board(0)->received())
            if (m.size() == 64 && m[3] == 0x54) out.push_back(m);
        return out;
    }
    // The next handshake refused: the adjustment's, after the probe read.
    void refuseAdjustmentHandshake() {
        // The fault has to hit the second handshake, not that of the probe read. The log line
        // matched here is written between the two, so injecting from the trace hook gives the
        // right moment. The hook stays in place until it is replaced, so the test must remove it
        // before its next run.
        setTraceHook([this](const std::string& record) {
            if (record.find("] [#Plovkit#] Flow Sensor Auto Adjust") != std::string::npos)
                MenuCommands::board(0)->inject(boardsim::Fault::RefusedStatus);
        });
    }
    // Builds the text that appears both in the box and in the trace. 250 is the one value reported
    // as success; other values, including the 0 of a missing answer, get the failure line.
    static std::string Report(int byte14, const std::string& message) {
        return "Set flow sensor auto adjust returned:\n    - Byte 14: " + std::to_string(byte14) +
               "\n    - Message: " + message + "\n\n    " +
               (byte14 == 250 ? "--> Erfolgreich!!!" : "--> Nicht erfolgreich!!!");
    }
};

TEST_F(FlowZero, ExportTurnsByte14IntoTheResult) {
    struct Case {
        uint8_t byte14;
        int32_t result;
        const char* message;
    };
    // Byte 14 is mapped to a result code and a message: 250 becomes 0, and an unlisted value such
    // as 7 becomes -2744. The messages are in single-byte encoding: \xFC is one byte, and the
    // escape ends there because the following n is not a hexadecimal digit.
    const Case cases[] = {
        {250, 0, "Kein Fehler"},
        {31, -2737, "State<>0 bei \"Flow_cmd_GetValues\" aufgetretten"},
        {22, -2739, "Der eingestellte Wert bei \"Zero_0\" ist nicht 0"},
        {42, -2734, "Der eingestellte Wert bei \"Flow_Zero\" ist ungleich der gew\xFCnschten Wert"},
        {7, -2744, "Undefined Byte14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte14));
        // Each case attaches a fresh board and clears dialogs and trace, so the counts below
        // belong to one run.
        board(c.byte14);
        gv::LastResult = 9;
        EXPECT_EQ(DSK_FlowSensorAutoZeroAdjust(handle(0), 1, 30), c.result);
        // Unlike the block exports, this one also stores a success: the marker 9 becomes 0 for
        // byte 14 = 250.
        EXPECT_EQ(gv::LastResult.load(), c.result);
        EXPECT_EQ(CtrlPanelDlg->edit_waittime_write_read.Text(), "30");
        const std::vector<Bytes> got = adjustments();
        ASSERT_EQ(got.size(), 1u);
        Bytes request = Packet(0x54);
        // Byte 10 of the request names the connector.
        request[10] = 1;
        EXPECT_EQ(got[0], request);
        EXPECT_THAT(shown(), ElementsAre(Shown{"Information", Report(c.byte14, c.message)}));
        const std::vector<std::string> l = lines();
        ASSERT_EQ(l.size(), 5u);
        EXPECT_THAT(l[0], ::testing::EndsWith("] [#Plovkit#] Flow Sensor Auto Adjust SN0"));
        EXPECT_EQ(l[1], "Sleep 30 milliseconds");
        // The board's answer: 0x54 in bytes 3 to 9, the result in byte 14.
        Bytes answer(64, 0);
        // The answer is built by hand to give the exact dump: 0xFC at the start, 0xFD in byte 63,
        // the rest zero apart from the code and the result.
        answer[0] = 0xFC;
        std::fill(answer.begin() + 3, answer.begin() + 10, 0x54);
        answer[14] = c.byte14;
        answer[63] = 0xFD;
        std::string dec, hex;
        // Each value is followed by a comma and a blank, the last one too, so the expected lines
        // end with that separator.
        for (uint8_t b : answer) {
            dec += std::to_string(b) + ", ";
            hex += sdktrace::hexLower(b) + ", ";
        }
        EXPECT_EQ(l[2], "Flow zero auto adjust response data (DEC): " + dec);
        EXPECT_EQ(l[3], "Flow zero auto adjust response data (HEX): " + hex);
        EXPECT_EQ(l[4], Report(c.byte14, c.message));
        EXPECT_EQ(form().StatusBar.Panels(1).Text(), "Start flow sensor auto adjust on SN0");
    }
    EXPECT_THAT(messages("ADC", "TMainForm::DispCommStatus"),
                ::testing::Contains(::testing::StartsWith(
                    "Send request flow zero auto adjust (HEX): FC,00,00,54,")));
}

TEST_F(FlowZero, ExportRefusals) {
    board(250);
    gv::LastResult = 9;
    EXPECT_EQ(DSK_FlowSensorAutoZeroAdjust(nullptr, 1, 0), SDK::SDK_ERR_INVALID_HANDLE);
    // The address of a local variable is not null, yet it belongs to no board and must be refused
    // like a null handle.
    int foreign = 0;
    EXPECT_EQ(DSK_FlowSensorAutoZeroAdjust(&foreign, 1, 0), SDK::SDK_ERR_INVALID_HANDLE);
    for (int identity : {1, 7}) {
        gv::FirmwareIdentity = identity;
        EXPECT_EQ(DSK_FlowSensorAutoZeroAdjust(handle(0), 1, 0), SDK::SDK_ERR_FLOW_UNDEFINED);
        EXPECT_THAT(shown(),
                    ElementsAre(Shown{kQurimCaption, TMainForm::FlowSensorIdentityText(identity)}));
    }
    EXPECT_EQ(TMainForm::FlowSensorIdentityText(7),
              " This function is only available on Kelvra or Tarnex. The current firmware vesion "
              "ident is 7");
    gv::QuietFlag = true;
    EXPECT_EQ(DSK_FlowSensorAutoZeroAdjust(handle(0), 1, 0), SDK::SDK_ERR_FLOW_UNDEFINED);
    EXPECT_TRUE(shown().empty());
    // None of the refusals so far, neither the bad handles nor the wrong identities, touched the
    // last result.
    EXPECT_EQ(gv::LastResult.load(), 9);
    EXPECT_TRUE(MenuCommands::board(0)->received().empty());

    // A refused handshake: -2788 in both results, no wait, the wait left in the field.
    gv::FirmwareIdentity = 5;
    refuseAdjustmentHandshake();
    // The wait of 10000 would be felt if it were carried out. The missing Sleep line checked below
    // proves that the refusal comes before it.
    EXPECT_EQ(DSK_FlowSensorAutoZeroAdjust(handle(0), 2, 10000), -2788);
    // The hook must go before the next call, which writes the same log line and would be refused
    // again.
    setTraceHook({});
    EXPECT_EQ(gv::LastResult.load(), -2788);
    EXPECT_EQ(form().LastResult, -2788);
    EXPECT_EQ(CtrlPanelDlg->edit_waittime_write_read.Text(), "10000");
    ASSERT_EQ(adjustments().size(), 1u);
    EXPECT_EQ(adjustments()[0][10], 2);
    EXPECT_THAT(lines(), ::testing::Not(::testing::Contains(::testing::StartsWith("Sleep"))));
    EXPECT_TRUE(shown().empty());
    // The refused board still sends its result answer.
    gv::PurgeUsb(handle(0));

    // Quiet: no box, the lines as usual; a negative wait is none.
    clearTrace();
    // The quiet flag is still set from above. The negative wait is stored as 0, and both the field
    // and the Sleep line show it.
    EXPECT_EQ(DSK_FlowSensorAutoZeroAdjust(handle(0), 1, -50), 0);
    EXPECT_EQ(CtrlPanelDlg->edit_waittime_write_read.Text(), "0");
    EXPECT_TRUE(shown().empty());
    EXPECT_THAT(lines(), ::testing::Contains("Sleep 0 milliseconds"));
    EXPECT_THAT(lines(), ::testing::Contains(Report(250, "Kein Fehler")));

    // Without the main form.
    gv::QuietFlag = false;
    // Removes the form the adjustment runs through. create() at the end puts it back, because the
    // teardown of the fixture still uses form().
    DestroySdkWindows();
    EXPECT_EQ(DSK_FlowSensorAutoZeroAdjust(handle(0), 1, 0), SDK::SDK_ERR_NO_MAIN_FORM);
    EXPECT_EQ(gv::LastResult.load(), SDK::SDK_ERR_NO_MAIN_FORM);
    create();
}

// A bubble probe on the connector: the board would answer success, but nothing is adjusted
// and the report says so.
TEST_F(FlowZero, ABubbleProbeIsNotAdjusted) {
    board(250, true);
    EXPECT_EQ(DSK_FlowSensorAutoZeroAdjust(handle(0), 1, 0), SDK::SDK_ERR_FLOW_UNDEFINED);
    EXPECT_EQ(gv::LastResult.load(), SDK::SDK_ERR_FLOW_UNDEFINED);
    EXPECT_TRUE(adjustments().empty());
    // The text function needs a flag to write to; its value is not used here.
    bool error = false;
    const std::string report =
        "Flow sensor auto adjust not done: connector 1 holds no flow sensor (" +
        TMainForm::ProbeStatusCodeText(0x36, error) + ").\n\n    --> Nicht erfolgreich!!!";
    EXPECT_THAT(shown(), ElementsAre(Shown{"Information", report}));
    EXPECT_THAT(lines(), ::testing::Contains(report));
    // Connector 2 holds a flow sensor: adjusted.
    EXPECT_EQ(DSK_FlowSensorAutoZeroAdjust(handle(0), 2, 0), 0);
    // The refused call on connector 1 added nothing, so the single request counted here is that of
    // connector 2.
    EXPECT_EQ(adjustments().size(), 1u);
}

// The answer does not come: byte 14 reads 0.
TEST_F(FlowZero, NoAnswerIsUndefined) {
    board(250);
    // The Sleep line is written after the handshake and before the answer is read. Injecting the
    // timeout there lets the request succeed and loses only the answer.
    setTraceHook([&](const std::string& record) {
        if (record.find("Sleep 0 milliseconds") != std::string::npos)
            MenuCommands::board(0)->inject(boardsim::Fault::ReadTimeout);
    });
    // A missing answer leaves the buffer at zero, so byte 14 = 0 ends in the same result as an
    // unknown value.
    EXPECT_EQ(DSK_FlowSensorAutoZeroAdjust(handle(0), 1, 0), -2744);
    setTraceHook({});
    EXPECT_EQ(gv::LastResult.load(), -2744);
    EXPECT_THAT(shown(), ElementsAre(Shown{"Information", Report(0, "Undefined Byte14")}));
    EXPECT_THAT(lines(), ::testing::Contains(::testing::StartsWith(
                             "Flow zero auto adjust response data (DEC): 0, 0, 0,")));
}

TEST_F(FlowZero, MenuCommandAsksForTheConnector) {
    board(250);
    struct Case {
        std::optional<std::string> typed;  // none: Cancel
        std::optional<uint8_t> connector;  // none: nothing sent
        const char* error;
    };
    // Cancel and "0" end the command without an error, while other numbers outside 1 and 2 are
    // named as such. "257" shows that the range is checked on the full number: cut to a byte it
    // would be 1 and pass.
    const Case cases[] = {
        {std::nullopt, {}, nullptr},
        {"0", {}, nullptr},
        {"2", 2, nullptr},
        {"1", 1, nullptr},
        {"3", {}, "The connector must be 1 or 2!"},
        {"257", {}, "The connector must be 1 or 2!"},
        {"abc", {}, "Can not process the input connector string!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.value_or("(cancel)"));
        MenuCommands::board(0)->clearReceived();
        ui::Responder::Push(c.typed ? ui::DialogAnswer::Value(*c.typed)
                                    : ui::DialogAnswer::Result(ui::mrCancel));
        form().itemMenuFlowSensorAutoAdjust.Click();
        const std::vector<Bytes> got = adjustments();
        std::vector<Shown> d = shown();
        ASSERT_FALSE(d.empty());
        EXPECT_EQ(d.front(), (Shown{"Select Connector", "Connector (1 or 2): "}));
        if (c.connector) {
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0][10], *c.connector);
            ASSERT_EQ(d.size(), 2u);
            EXPECT_THAT(d[1].text, ::testing::EndsWith("--> Erfolgreich!!!"));
        } else {
            EXPECT_TRUE(got.empty());
            if (c.error)
                EXPECT_THAT(d, ElementsAre(d.front(), Shown{"Error", c.error}));
            else
                EXPECT_EQ(d.size(), 1u);
        }
    }
    // A wait that is no whole number ends the run after the handshake.
    CtrlPanelDlg->edit_waittime_write_read.SetText("abc");
    // The connector itself is valid here. The error comes from the wait field, although its text
    // speaks of the connector string.
    ui::Responder::Push(ui::DialogAnswer::Value("1"));
    form().itemMenuFlowSensorAutoAdjust.Click();
    EXPECT_THAT(
        shown(),
        ElementsAre(::testing::_, Shown{"Error", "Can not process the input connector string!"}));
    CtrlPanelDlg->edit_waittime_write_read.SetText("0");

    // Two entries for the same board still count as two. The connector is asked for first, so an
    // answer has to be queued even though the guard then refuses.
    form().SelectedBoards = {0, 0};
    ui::Responder::Push(ui::DialogAnswer::Value("1"));
    gv::LastResult = 9;
    form().itemMenuFlowSensorAutoAdjust.Click();
    EXPECT_THAT(
        shown(),
        ElementsAre(::testing::_,
                    Shown{"Error", "Data can only be to ONE device. Please select one device!"}));
    EXPECT_EQ(gv::LastResult.load(), 9);

    gv::FirmwareIdentity = 7;
    // No answer is queued for this click: the identity is checked before the connector is asked
    // for, and the refusal is the only dialog.
    form().itemMenuFlowSensorAutoAdjust.Click();
    EXPECT_THAT(shown(), ElementsAre(Shown{kQurimCaption, TMainForm::FlowSensorIdentityText(7)}));
}

// ---- hex view, conversion, about
// ------------------------------------------------------------------

TEST_F(MenuCommands, HexViewShowsACopyOfTheFirstSelectedBoardsFrameHeader) {
    // Each slot gets its own fill value, 0x10, 0x20 and 0x30, so the bytes in the view tell which
    // slot they came from.
    for (size_t b = 0; b < 3; ++b)
        std::fill_n(gv::DeviceSlots[b].frameBuffer.begin(), 512,
                    static_cast<uint8_t>(0x10 * (b + 1)));
    struct Case {
        std::vector<uint8_t> selection;
        uint8_t shown;
    };
    // An empty selection falls back to slot 0. With {2, 1} the first entry counts, not the lowest
    // index, so slot 2 with 0x30 is shown.
    for (const Case& c : {Case{{}, 0x10}, Case{{2, 1}, 0x30}, Case{{1}, 0x20}}) {
        form().SelectedBoards = c.selection;
        // No boards are attached in this test, so the button is enabled by hand to let the click
        // through.
        form().tbtnHexViewer.SetEnabled(true);
        form().tbtnHexViewer.Click();
        ASSERT_NE(FormHdrRawExplorer, nullptr);
        EXPECT_TRUE(FormHdrRawExplorer->Visible());
        const THexGrid& grid = FormHdrRawExplorer->FrameHexViewer.HexGrid;
        ASSERT_EQ(grid.BufferSize(), 512);
        EXPECT_TRUE(std::all_of(grid.GetBuffer(), grid.GetBuffer() + 512,
                                [&](uint8_t v) { return v == c.shown; }));
        // Equal content could also come from a view into the slot itself; the differing address
        // shows that the grid has a buffer of its own.
        EXPECT_NE(grid.GetBuffer(),
                  gv::DeviceSlots[c.selection.empty() ? 0 : c.selection[0]].frameBuffer.data());
    }
    // The menu entry does the same, and no dialog comes of it.
    gv::DeviceSlots[1].frameBuffer[0] = 0x77;
    form().itemMenuRawHeaderHexView.SetEnabled(true);
    form().itemMenuRawHeaderHexView.Click();
    // The selection is still {1} from the last case. The new byte shows that the menu entry copies
    // the header again instead of reopening the old content.
    EXPECT_EQ(FormHdrRawExplorer->FrameHexViewer.HexGrid.GetBuffer()[0], 0x77);
    EXPECT_TRUE(shown().empty());
    FormHdrRawExplorer->Hide();
}

TEST_F(MenuCommands, RawFileConversion) {
    const std::string file = dir_ + "/a.rawvo3";
    rawgen::Scene scene;
    ASSERT_TRUE(rawgen::writeRawFile(file, scene, rawgen::Layout::firmware7(), 5));
    const char* filter = "Raw Data File Version 3(*.rawvo3)|*.rawvo3|All (*.*)|*.*";

    ui::Responder::Push(ui::DialogAnswer::Result(ui::mrCancel));
    form().itemMenuCvtrawvoBinFile.Click();
    std::vector<ui::DialogRecord> d = takeDialogs();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].request.kind, ui::DialogKind::OpenFile);
    EXPECT_EQ(d[0].request.filter, filter);
    EXPECT_EQ(d[0].request.caption, "Choose Raw Data File");
    // Cancelling must not leave an empty output file behind.
    EXPECT_FALSE(std::filesystem::exists(file + ".txt"));
    // The filter and title are checked on the dialog component as well as in the request it
    // produced.
    EXPECT_EQ(form().OpenDialog.Filter, filter);
    EXPECT_EQ(form().OpenDialog.Title, "Choose Raw Data File");

    for (int run = 0; run < 2; ++run) {  // the second run replaces the table
        // The output name is the full input name with .txt added, so a.rawvo3 gives a.rawvo3.txt.
        ui::Responder::Push(ui::DialogAnswer::Value(file));
        form().itemMenuCvtrawvoBinFile.Click();
        EXPECT_THAT(shown(),
                    ElementsAre(Shown{"Choose Raw Data File", ""},
                                Shown{"Information", "Converted file to " + file + ".txt"}));
        ASSERT_TRUE(std::filesystem::exists(file + ".txt"));
        EXPECT_GT(std::filesystem::file_size(file + ".txt"), 0u);
    }

    // The dialog hands over a path that does not exist, so the failure comes from the conversion
    // and not from the choice of file.
    ui::Responder::Push(ui::DialogAnswer::Value(dir_ + "/missing.rawvo3"));
    form().itemMenuCvtrawvoBinFile.Click();
    EXPECT_THAT(shown(), ElementsAre(Shown{"Choose Raw Data File", ""},
                                     Shown{"Error", "Converted file failed"}));
}

TEST_F(MenuCommands, EveryAboutRunMakesANewWindow) {
    form().SetCaption("Service");
    std::vector<ui::TForm*> windows;
    // The About window is modal, so the handler has to look at it and close it while the click is
    // still running. Its pointer is kept to compare the two runs.
    ui::Responder::SetHandler([&](const ui::DialogRequest& r) -> std::optional<ui::DialogAnswer> {
        if (r.kind == ui::DialogKind::Form) {
            windows.push_back(r.form);
            EXPECT_EQ(r.form->Caption(), "About Service");
            EXPECT_EQ(r.form->Owner(), &form());
            return ui::DialogAnswer::Form(ui::mrOk);
        }
        return ui::DialogAnswer::Result(ui::mrOk);
    });
    form().itemMenuAbout.Click();
    form().itemMenuAbout.Click();
    ASSERT_EQ(windows.size(), 2u);
    // The addresses differ and the cast below reads the second object after its dialog has closed,
    // so closing must not delete the window. It is owned by the main form.
    EXPECT_NE(windows[0], windows[1]);
    EXPECT_NE(dynamic_cast<TFormAbout*>(windows[1]), nullptr);
}

// ---- device information view -------------------------------------------------------------------

class DeviceInfo : public MenuCommands {
  protected:
    void SetUp() override {
        MenuCommands::SetUp();
        // The text window outlives the tests: each starts with it closed.
        if (ui::TForm* w = textWindow()) w->Hide();
    }
    // The text window is closed before the base teardown, so that an open one does not reach the
    // next test.
    void TearDown() override {
        if (ui::TForm* w = textWindow()) w->Hide();
        MenuCommands::TearDown();
    }
    // Looks the window up by name among the forms of the screen and counts it only while visible,
    // so a null result means closed, not necessarily destroyed.
    ui::TForm* textWindow() {
        for (ui::TForm* f : ui::Screen().Forms())
            if (f->Name() == "RvAsciiDlg" && f->Visible()) return f;
        return nullptr;
    }
    // Returns an empty list when the window is closed, which makes the comparison with the
    // expected text fail instead of reading through a null pointer.
    std::vector<std::string> textLines() {
        std::vector<std::string> out;
        if (ui::TForm* w = textWindow()) {
            const ui::TStringList& l = w->Find<ui::TMemo>("memText")->Lines();
            for (int i = 0; i < l.Count(); ++i) out.push_back(l[i]);
        }
        return out;
    }
};

// The text of a simulated board, read on the double click.
TEST_F(DeviceInfo, TextOfASimulatedBoard) {
    std::vector<boardsim::BoardConfig> c = {boardsim::BoardConfig::firmware7(0),
                                            boardsim::BoardConfig::firmware7(1)};
    // An empty manufacturer must leave its line in the text with nothing after the label.
    c[1].manufacturer = "";
    attach(c, 20.0);
    for (size_t i = 0; i < 2; ++i) {
        gv::DeviceSlots[i].serialNumber = "SN" + std::to_string(i);
        form().AdvPanel_General_Device_ListBox.Items().Add("SN" + std::to_string(i));
    }
    gv::DeviceSlots[1].firmwareVersion = "ATX 1.2 STM 7.0.3";
    form().SelectedBoards = {1};
    // The separator is set to a comma, so 39968.75 has to appear as 39968,75 whatever the system's
    // own setting is.
    gv::DecimalSeparator = ',';
    ASSERT_NE(RvWaitbar, nullptr);
    // A marker: the wait bar writes its steps into this label, so an unchanged "-" means that it
    // did not run.
    RvWaitbar->StatusBottom.SetCaption("-");
    forgetDialogs();

    form().AdvPanel_General_Device_ListBox.UserDblClickItem(1);
    EXPECT_THAT(shown(), ElementsAre(Shown{"Confirm",
                                           "Display all available information for device 'SN1'?\n"
                                           "This will take a while..."}));
    ASSERT_NE(textWindow(), nullptr);
    EXPECT_EQ(textWindow()->Caption(), "All available information for device 'SN1'\r\n\r\n");
    const std::string hyphens(76, '-');
    // The lines are compared exactly, so trailing blanks and column widths count. In the gate rows
    // the value is 31.25 times HiByte * 256 + LoByte. Bubble Gate On has 4 and 255, so 1279 *
    // 31.25 = 39968,75; Send Gate Off has 0 and 36, so 36 * 31.25 = 1125.
    const std::vector<std::string> expected = {
        "           Device description 'SN1'        ",
        hyphens,
        "USB Serial Number Descriptior: TRX0000002",
        "USB Manufacturer Descriptior:  ",
        "USB Product Descriptior:       TRX Doppler board",
        "Firmware Revision:             ATX 1.2 STM 7.0.3",
        "Board Calibration SN:          X0000002",
        hyphens,
        "",
        "           Board Parameter 'SN1'        ",
        hyphens,
        "Nr   Name                   Value           HiByte  LoByte  ActionNr",
        hyphens,
        "0    Bubble Gate On         39968,75        4       255     25    ",
        "1    Bubble Gate Off        59968,75        7       127     26    ",
        "2    Burst Start            96031,25        12      1       1     ",
        "3    Cycle                  0               12      1       1     ",
        "4    NFI Gain               0,22            0       22      102   ",
        "5    NFQ Gain               0,22            0       22      103   ",
        "6    HF Gain Mode           30              0       30      104   ",
        "7    HF Gain Range          199             0       199     105   ",
        "8    HF LNA ON              0               0       0       106   ",
        "9    HF VGA ON              0               0       0       107   ",
        "10   Gain Ref               9,15            7       215     100   ",
        "11   Gain Bubble            9,15            7       215     101   ",
        "12   Mix Freq               16              0       130     112   ",
        "13   Rep Time               100125          0       55      116   ",
        "14   Filter Freq            1               1       118     114   ",
        "15   Time NF IQ             3000            0       65      118   ",
        "16   Time Peak              87500           16      25      119   ",
        "17   Send Gate On           31,25           0       1       7     ",
        "18   Burst Start            62,5            0       2       1     ",
        "19   Cycle                  4               0       2       1     ",
        "20   Freq                   4               0       2       1     ",
        "21   Send Gate Off          1125            0       36      8     ",
        "22   Receive Gate On        39250           4       232     11    ",
        "23   Mix Enable On          39281,25        4       233     15    ",
        "24   Mix Reset Off          39593,75        4       243     18    ",
        "25   Mix Reset On           60687,5         7       150     17    ",
        "26   Mix Enable Off         60718,75        7       151     16    ",
        "27   Receive Gate Off       60750           7       152     12    ",
    };
    EXPECT_EQ(textLines(), expected);
    // The board read went to the selected board; the wait bar ran its steps and is hidden.
    EXPECT_EQ(requestsTo(1, 0x75).size(), 1u);
    EXPECT_TRUE(requestsTo(0, 0x75).empty());
    EXPECT_FALSE(RvWaitbar->Visible());
    EXPECT_EQ(RvWaitbar->StatusBottom.Caption(), "Showing");
    EXPECT_EQ(RvWaitbar->StatusTop.Caption(), "Gathering device information");
}

TEST_F(DeviceInfo, RowValuesRoundToHundredthsWithTheSeparator) {
    // An all-zero parameter set has no timing events, which leaves the table with its heading and
    // no rows after it.
    U_vextypes::para_arr none{};
    const std::string text = TMainForm::DeviceInfoText("S", {}, none.data(), '.');
    // A parameter set without timing events ends with the header row and its hyphens.
    EXPECT_TRUE(text.ends_with("ActionNr\r\n" + std::string(76, '-') + "\r\n")) << text;
    // Halves round upwards, not away from zero: 0.125 gives 0.13 but -0.125 gives -0.12. The float
    // 1.005 lies slightly below its written value, so it rounds to 1.00, and the trailing zeros
    // are dropped.
    for (const auto& [v, out] :
         {std::pair{0.125f, "0.13"}, std::pair{-0.125f, "-0.12"}, std::pair{1.005f, "1"}})
        EXPECT_EQ(ChartValueText(v, '.'), out);
    EXPECT_EQ(ChartValueText(12.5f, ','), "12,5");
}

TEST_F(DeviceInfo, CancelQuietAndRefusedEntries) {
    boards(2);
    for (int i = 0; i < 2; ++i)
        form().AdvPanel_General_Device_ListBox.Items().Add("SN" + std::to_string(i));
    ASSERT_NE(RvWaitbar, nullptr);
    RvWaitbar->StatusBottom.SetCaption("-");
    // Cancel is queued for the confirmation. The checks after the click show that neither the
    // board read nor the wait bar was started.
    ui::Responder::Push(ui::DialogAnswer::Result(ui::mrCancel));
    form().AdvPanel_General_Device_ListBox.UserDblClickItem(0);
    EXPECT_EQ(shown().size(), 1u);
    EXPECT_EQ(sentTo(0) + sentTo(1), 0u);
    EXPECT_EQ(textWindow(), nullptr);
    EXPECT_EQ(RvWaitbar->StatusBottom.Caption(), "-");

    // Beyond the three slots or beyond the boards found.
    for (int index : {3, 2}) {
        // The handler is called directly because the list has only two entries. Index 3 lies
        // outside the slots, index 2 inside them but beyond the two boards; both give the same
        // text.
        form().AdvPanel_General_Device_ListBoxItemDblClick(nullptr, index);
        const std::vector<ui::DialogRecord> d = takeDialogs();
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0].request.text, "Maximal number of device is 3");
        EXPECT_EQ(d[0].request.buttons, ui::mbClose);
    }
    EXPECT_EQ(sentTo(0) + sentTo(1), 0u);

    // Quiet: both dialogs and the text window, no wait bar.
    gv::QuietFlag = true;
    form().AdvPanel_General_Device_ListBox.UserDblClickItem(0);
    EXPECT_EQ(shown().size(), 1u);
    EXPECT_NE(textWindow(), nullptr);
    // The marker set at the start of the test is still there, so the wait bar was skipped and not
    // merely hidden again.
    EXPECT_EQ(RvWaitbar->StatusBottom.Caption(), "-");
    EXPECT_FALSE(RvWaitbar->Visible());
}

// ---- gain range check ---------------------------------------------------------------------------

class GainCheck : public MenuCommands {
  protected:
    // A copy of what the result box showed. The box is closed as soon as the handler returns, so
    // the tests examine this copy afterwards.
    struct Board {
        std::string caption, message, detail;
        std::vector<std::vector<std::string>> grid;
        bool moreVisible = false;
    };
    void SetUp() override {
        MenuCommands::SetUp();
        ui::Responder::SetHandler(
            [this](const ui::DialogRequest& r) -> std::optional<ui::DialogAnswer> {
                // Only the result box is recorded in boards_; other dialogs are answered with OK
                // and checked through shown().
                if (r.kind == ui::DialogKind::Form && r.form && r.form->Name() == "RvMsgBox") {
                    Board b;
                    b.caption = r.form->Caption();
                    b.message = r.form->Find<ui::TLabel>("lblMessage")->Caption();
                    b.detail = r.form->Find<ui::TMemo>("memDetail")->Text();
                    b.moreVisible = r.form->Find<ui::TButton>("btnMore")->Visible();
                    const auto* g = r.form->Find<ui::TStringGrid>("grdData");
                    // Cells are copied only when the grid is visible, so an empty grid in the
                    // record means that the box showed none.
                    if (g->Visible())
                        for (int row = 0; row < g->RowCount(); ++row) {
                            b.grid.emplace_back();
                            for (int c = 0; c < g->ColCount(); ++c)
                                b.grid.back().push_back(g->Cells(c, row));
                        }
                    boards_.push_back(b);
                    return ui::DialogAnswer::Form(ui::mrClose);
                }
                return ui::DialogAnswer::Result(ui::mrOk);
            });
    }
    // One firmware-7 board whose header carries the flag and the eight gain words.
    void gainBoard(uint8_t flag, std::array<uint16_t, 8> words) {
        boardsim::BoardConfig c = boardsim::BoardConfig::firmware7(0);
        c.scene.gainFlag = flag;
        c.scene.gainWords = words;
        attach({c}, 20.0);
        gv::DeviceSlots[0].serialNumber = "SN0";
        MenuCommands::board(0)->clearReceived();
        form().SelectedBoards = {0};
        form().UiStateConnected();
        forgetDialogs();
        clearTrace();
    }
    std::vector<std::string> reportLines() {
        const std::vector<std::string> m = messages("SDK", "DSK_CheckGainsOutOfRange", "INFO");
        // The export logs the header, the flag and then the report. With fewer than three lines no
        // report was written, and the empty result makes the caller's check fail.
        if (m.size() < 3) return {};
        std::vector<std::string> out;
        std::string rest = m[2];
        // Cuts the report at each line break. The remainder must be empty at the end, which holds
        // the report to closing its last line with a break too.
        for (size_t at; (at = rest.find("\r\n")) != std::string::npos; rest.erase(0, at + 2))
            out.push_back(rest.substr(0, at));
        EXPECT_EQ(rest, "");
        return out;
    }
    std::vector<Board> boards_;
};

TEST_F(GainCheck, VerdictByFlag) {
    struct Case {
        uint8_t flag;
        const char* summary;
        bool detail;
        const char* first;
    };
    const char* out = "Gains out of range. See below message for further information";
    // The two texts depend on different tests of the flag. The summary reads out of range only for
    // 1, while the first report line says OK only for 250. Flag 7 meets neither condition, so it
    // shows "Range OK" above a report that starts with the out-of-range line.
    const Case cases[] = {{250, "Range OK", false, "All gains (HF/NF/Calib) are OK!"},
                          {1, out, true, out},
                          {7, "Range OK", false, out}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.flag));
        boards_.clear();
        gainBoard(c.flag, {0x01A4, 0x01A4, 10, 11, 0x01A4, 0x01A4, 10, 11});
        // The export returns the flag byte itself, so 250 and not 0 stands for a good result.
        EXPECT_EQ(DSK_CheckGainsOutOfRange(handle(0)), c.flag);
        ASSERT_EQ(boards_.size(), 1u);
        const Board& b = boards_[0];
        EXPECT_EQ(b.caption, "Gain Out-of-Range Check");
        EXPECT_EQ(b.message, c.summary);
        EXPECT_TRUE(b.moreVisible);
        const std::vector<std::string> r = reportLines();
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(r[0], c.first);
        if (c.detail)
            EXPECT_THAT(b.detail, ::testing::StartsWith(out));
        else
            EXPECT_EQ(b.detail, "");
        const std::vector<std::string> m = messages("SDK", "DSK_CheckGainsOutOfRange", "INFO");
        ASSERT_EQ(m.size(), 3u);
        EXPECT_THAT(m[0], ::testing::StartsWith("Header (512bytes): "));
        EXPECT_EQ(m[1], "Flag Byte[230] is: " + std::to_string(c.flag) +
                            " (250->set parameter OK 1->Range of NF/HF exceeded)");
        // The request went out with the identity 0x42.
        const std::vector<Bytes> req = requestsTo(0, 0x26);
        ASSERT_EQ(req.size(), 1u);
        // The check uses a fixed request ID in byte 10 instead of the running counter of the
        // header menu command.
        EXPECT_EQ(req[0][10], 0x42);
    }
}

TEST_F(GainCheck, ConversionsReportAndGrid) {
    // bub 0, ref 65535, nfi 0, nfq 1023; actual: bub 4095, ref 4095, nfi 10, nfq 1023.
    gainBoard(1, {0, 65535, 0, 1023, 4095, 4095, 10, 1023});
    gv::QuietFlag = true;  // the board shows all the same
    EXPECT_EQ(DSK_CheckGainsOutOfRange(handle(0)), 1);
    ASSERT_EQ(boards_.size(), 1u);
    const std::vector<std::string> r = reportLines();
    const std::string sep(45, '-');
    // Entries 36 to 38 are the board's calibration values. They are read from the shared array
    // instead of being written out, so the test does not depend on their numbers.
    const U_vextypes::ftrans_arr& fa = *gv::ftrans_arr_ref;
    auto two = [](double v) {
        char t[32];
        std::snprintf(t, sizeof t, "%.2f", v);
        return std::string(t);
    };
    // The HF words convert linearly, 0 to 5.50 and 4095 to 55.50. A word of 65535 is not limited:
    // 5.5 + 65535 * 50 / 4095 = 805.68. The flag is byte 230, and the eight words follow with the
    // high byte first, so 4095 appears as 15 and 255, and 1023 as 3 and 255.
    std::vector<std::string> expected = {
        "Gains out of range. See below message for further information",
        "",
        sep,
        "Soll-Wert/Ist-Wert",
        sep,
        "BubGain 5.50/55.50",
        "RefGain 805.68/55.50",
        "NFIGain 0.00/5.92",
        "NFQGain 40.09/40.09",
        sep,
        "Board calibration data",
        sep,
        "NFGain " + two(fa[36]),
        "HFBubGain " + two(fa[37]),
        "HFRefGain " + two(fa[38]),
        sep,
        "Formulars",
        sep,
        "NFI = NFI_Vorgabe + NF_Calib",
        "NFQ = NFQ_Vorgabe",
        "HFBub = HFBub_Vorgabe + HFBub_Calib",
        "HFRef = HFRef_Vorgabe + HFRef_Calib",
        sep,
        "Bytes data",
        sep,
        "Hdr[230] =   1 (Flag)",
        "Hdr[231] =   0 (BubHi)",
        "Hdr[232] =   0 (BubLo)",
        "Hdr[233] = 255 (RefHi)",
        "Hdr[234] = 255 (RefLo)",
        "Hdr[235] =   0 (NFIHi)",
        "Hdr[236] =   0 (NFILo)",
        "Hdr[237] =   3 (NFQHi)",
        "Hdr[238] = 255 (NFQLo)",
        "Hdr[239] =  15 (actBHi)",
        "Hdr[240] = 255 (actBLo)",
        "Hdr[241] =  15 (actRHi)",
        "Hdr[242] = 255 (actRLo)",
        "Hdr[243] =   0 (actIHi)",
        "Hdr[244] =  10 (actILo)",
        "Hdr[245] =   3 (actQHi)",
        "Hdr[246] = 255 (actQLo)",
        sep,
        "Word data",
        sep,
        "bub = 0",
        "ref = 65535",
        "nfi = 0",
        "nfq = 1023",
        "act_bub = 4095",
        "act_ref = 4095",
        "act_nfi = 10",
        "act_nfq = 1023",
        ""};
    EXPECT_EQ(r, expected);

    const Board& b = boards_[0];
    // One heading row and four gain rows; the assertion guards the indexing below.
    ASSERT_EQ(b.grid.size(), 5u);
    EXPECT_THAT(b.grid[0], ElementsAre("Gain [dB]", "Min/Max", "User input", "Calib", "Soll-Wert",
                                       "Ist-Wert"));
    const char sepChar = gv::RegionalDecimalSeparator();
    // Formats a value as the grid does, rounded to hundredths and with the regional separator, so
    // the user input and calibration columns can be compared with the current parameters.
    auto cell = [&](float v) { return TableNumberText(RoundedHundredths(v), sepChar); };
    EXPECT_THAT(b.grid[1], ElementsAre("Bubble", "7.5/55.5", cell(DSK_GetParam(16)),
                                       cell(DSK_GetParam(37)), cell(5.5f), cell(55.5f)));
    EXPECT_EQ(b.grid[1][4], "5.5");
    EXPECT_EQ(b.grid[1][5], "55.5");
    EXPECT_THAT(b.grid[2], ElementsAre("Ref.", "7.5/55.5", cell(DSK_GetParam(17)),
                                       cell(DSK_GetParam(38)), "805.68", "55.5"));
    EXPECT_THAT(b.grid[3], ElementsAre("NFI", "5.92/40", cell(DSK_GetParam(18)),
                                       cell(DSK_GetParam(36)), "0", "5.92"));
    // NFQ shares the user input of NFI but has no calibration value, so its cell holds a dash.
    // This agrees with the formula lines of the report, where NFQ is the set value alone.
    EXPECT_THAT(b.grid[4],
                ElementsAre("NFQ", "5.92/40", cell(DSK_GetParam(18)), "-", "40.09", "40.09"));
}

TEST_F(GainCheck, UnreadHeaderIsNoVerdict) {
    gainBoard(250, {});
    gv::LastResult = 9;
    EXPECT_EQ(DSK_CheckGainsOutOfRange(nullptr), SDK::SDK_ERR_INVALID_HANDLE);
    // A refused header request: its code and text, not "Range OK".
    MenuCommands::board(0)->inject(boardsim::Fault::RefusedStatus);
    EXPECT_EQ(DSK_CheckGainsOutOfRange(handle(0)), SDK::SDK_ERR_READ_HEADER);
    ASSERT_EQ(boards_.size(), 1u);
    EXPECT_EQ(boards_[0].message, SDK::ErrorTextOfCode(SDK::SDK_ERR_READ_HEADER));
    // A box without a grid keeps the reader from taking values of an unread header for measured
    // ones.
    EXPECT_TRUE(boards_[0].grid.empty());
    gv::PurgeUsb(handle(0));

    // A header too short for the gain bytes: refused before anything is sent.
    ASSERT_TRUE(gv::SetRawFrameLayout(2000, 2000, 0, 246));
    MenuCommands::board(0)->clearReceived();
    boards_.clear();
    // The gain data end at byte 246, so 247 bytes are needed and a header of 246 is one short.
    EXPECT_EQ(DSK_CheckGainsOutOfRange(handle(0)), SDK::SDK_ERR_DATA_FORMAT);
    EXPECT_TRUE(MenuCommands::board(0)->received().empty());
    ASSERT_EQ(boards_.size(), 1u);
    EXPECT_EQ(boards_[0].message, "The header of 246 bytes holds no gain data (247 bytes needed)");
    // The null handle, the refused read and the short header all left the last result alone; the
    // missing main form below does store its code.
    EXPECT_EQ(gv::LastResult.load(), 9);

    DestroySdkWindows();
    EXPECT_EQ(DSK_CheckGainsOutOfRange(handle(0)), SDK::SDK_ERR_NO_MAIN_FORM);
    EXPECT_EQ(gv::LastResult.load(), SDK::SDK_ERR_NO_MAIN_FORM);
    create();
}

TEST_F(GainCheck, MenuCommandAndTheCheckAfterABoardWrite) {
    gainBoard(250, {0x01A4, 0x01A4, 10, 11, 0x01A4, 0x01A4, 10, 11});
    // The same board twice is a selection of two entries, so the guard refuses it before a header
    // is requested.
    form().SelectedBoards = {0, 0};
    form().itemMenuCheckGainRange.Click();
    EXPECT_THAT(shown(), ElementsAre(Shown{"Error", kWrittenOnOne}));
    EXPECT_TRUE(requestsTo(0, 0x26).empty());
    form().SelectedBoards = {0};
    form().itemMenuCheckGainRange.Click();
    EXPECT_EQ(boards_.size(), 1u);
    EXPECT_EQ(requestsTo(0, 0x26).size(), 1u);

    // After a firmware-7 board write, unless quiet; also when the write failed.
    MenuCommands::board(0)->clearReceived();
    boards_.clear();
    // A board write runs the gain check by itself, which shows up as one more result box and one
    // more header request.
    form().writeSingleBoard(0, false);
    EXPECT_EQ(boards_.size(), 1u);
    EXPECT_EQ(requestsTo(0, 0x26).size(), 1u);
    gv::QuietFlag = true;
    form().writeSingleBoard(0, false);
    // The records were not cleared since the write before, so a count still at 1 means that the
    // quiet write added neither a box nor a request.
    EXPECT_EQ(boards_.size(), 1u);
    EXPECT_EQ(requestsTo(0, 0x26).size(), 1u);
    gv::QuietFlag = false;
    MenuCommands::board(0)->inject(boardsim::Fault::RefusedStatus);
    form().writeSingleBoard(0, false);
    // The count goes from 1 to 2: the check also runs when the write before it was refused.
    EXPECT_EQ(boards_.size(), 2u);

    gv::QuietFlag = true;
    // With the count at zero the handler takes its no-board exit, which stays silent in quiet
    // mode. It is called directly, so the entry's enabled state plays no part.
    gv::deviceCount = 0;
    forgetDialogs();
    form().itemMenuCheckGainRangeClick(nullptr);
    EXPECT_TRUE(shown().empty());
}

// The SDK's own entries sit where the older build has none; the tool bar row is wider by the
// calibration read button.
TEST_F(MenuCommands, TheSdksOwnEntriesAndToolBarWidths) {
    TMainForm& m = form();
    // Collects the names in menu order, so the comparisons below pin the position of each entry
    // and not just its presence.
    auto names = [](const ui::TMenuItem& menu) {
        std::vector<std::string> out;
        for (int i = 0; i < menu.Count(); ++i) out.push_back(menu.Items(i)->Name());
        return out;
    };
    EXPECT_THAT(names(m.board),
                ElementsAre("itemMenuWriteboard", "itemMenuReadboard", "itemMenuBoardIdentify"));
    EXPECT_THAT(names(m.MenuParameter),
                ElementsAre("itemMenuOpen", "itemMenuSave", "N3", "board", "boardstd", "calib",
                            "probe", "itemMenuCheckGainRange", "N4", "itemMenuScreenshot"));
    const std::vector<std::string> data = names(m.MenuData);
    // The size is asserted first because the two entries checked next are found by index.
    ASSERT_EQ(data.size(), 17u);
    EXPECT_EQ(data[5], "itemMenuSetWatchDogInterval");
    EXPECT_EQ(data[6], "iteMenuSendConfigData0x91");
    EXPECT_EQ(m.AdvToolBar.Width(), 670);
    // The expert bar starts exactly where the first bar ends, so the two widths and this position
    // have to change together.
    EXPECT_EQ(m.AdvToolBarExpert.Left(), 670);
    EXPECT_EQ(m.AdvToolBarExpert.Width(), 55);
    // The right edge of the last button must lie within its bar, otherwise the button would be cut
    // off.
    EXPECT_LE(m.StopDisconnectExit.Left() + m.StopDisconnectExit.Width(), 55);
    EXPECT_EQ(m.tbtnReadBoardCalib.Left(), m.tbtnReadProbe.Left() + m.tbtnReadProbe.Width());
    EXPECT_LE(m.tbtnExit.Left() + m.tbtnExit.Width(), 670);
    EXPECT_EQ(m.tbtnReadBoardCalib.Caption(), "ReCalib");
    // The calibration read of both places is one handler.
    gv::FirmwareIdentity = 9;
    // Both controls are enabled by hand, as no board is attached. The unknown identity 9 makes the
    // shared handler answer with a message, so its text can be compared for the two places.
    m.tbtnReadBoardCalib.SetEnabled(true);
    m.itemMenuReadcalib.SetEnabled(true);
    m.tbtnReadBoardCalib.Click();
    m.itemMenuReadcalib.Click();
    const auto shown = takeDialogs();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].request.text, " Undefined STM version identity: 9");
    EXPECT_EQ(shown[1].request.text, shown[0].request.text);
}
