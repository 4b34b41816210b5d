// The older build's board protocol core against simulated boards through the real transport:
// handshake, confirmation status, parameter array and connect, with their codes and lines.
#include <cstring>

#include "R4O3_GlobalVars.h"
#include "SDK.h"
#include "sdk_fixture.h"
#include "sdk_trace.h"

using boardsim::BoardConfig;
using boardsim::Fault;
using namespace Globalvariables;
using namespace R4O3_GlobalVars;

namespace {
constexpr const char* kSrc = "R4O3_GlobalVars";

using Line = NumberedLine;
std::vector<Line> lines(const std::string& tag) {
    return numberedLines(kSrc, tag);
}
std::vector<int> numbers(const std::vector<Line>& ls) {
    std::vector<int> out;
    for (const Line& l : ls) out.push_back(l.line);
    return out;
}
// Every trace text ends with exactly one line feed.
void expectOneLineFeed(const std::vector<Line>& ls) {
    for (const Line& l : ls) {
        ASSERT_FALSE(l.message.empty());
        EXPECT_EQ(l.message.back(), '\n') << l.line;
        EXPECT_EQ(l.message.find('\n'), l.message.size() - 1) << l.line;
    }
}

class Protocol : public SdkBoards {
  protected:
    void SetUp() override {
        SdkBoards::SetUp();
        FirmwareIdentity = 5;  // the form's creation would leave 1
    }
    // A board read request up to its handshake.
    int32_t readBoardHandshake() {
        EXPECT_EQ(send(0, DeviceSlots[0].requests[READ_BOARD]), 0);
        return getAndCheckHandShakeArray(handle(0), 0x75);
    }
    // The interval write up to its confirmation, with only the confirmation's lines to come.
    uint16_t writeInterval(const std::function<void()>& beforeBlock = {}) {
        const uint16_t sum = writeIntervalBlock(beforeBlock);
        clearTrace();
        return sum;
    }
};

// ---- handshake ----

TEST_F(Protocol, HandshakeStatusGivesTheOlderCodeAndTextWithoutBlank) {
    attach(1);
    struct Case {
        int status;
        int32_t code;
    };
    const Case cases[] = {{250, 0},     {1, -2757},  {2, -2756},   {3, -2755},  {4, -2754},
                          {5, -2753},   {11, -2752}, {12, -2751},  {21, -2750}, {22, -2749},
                          {100, -2748}, {6, -2735},  {0x99, -2735}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        clearTrace();
        if (c.status != 250) board(0)->inject(Fault::RefusedStatus, 1, c.status);
        EXPECT_EQ(readBoardHandshake(), c.code);
        PurgeUsb(handle(0));
        const auto hs = lines("getAndCheckHandShakeArray");
        ASSERT_EQ(hs.size(), 2u);
        EXPECT_EQ(hs[0].line, 219);
        EXPECT_EQ(hs[0].message.rfind("Get hand shake response array of board 0x" +
                                          sdktrace::handleHex(handle(0)) + " to command 0x75: fc,",
                                      0),
                  0u);
        if (c.code == 0)
            EXPECT_EQ(hs[1], (Line{"INFO", 233, "Hand shake check result: ok\n"}));
        else
            EXPECT_EQ(hs[1],
                      (Line{"ERR", 252,
                            "Hand shake check result (10.Byte = " + std::to_string(c.status) +
                                "): " + SDK::ErrorTextOfCode(c.code) + "\n"}));
        expectOneLineFeed(hs);
    }
}

TEST_F(Protocol, HandshakeRefusesIdentityReadFailureAndBadFrame) {
    attach(1, 50.0);
    explorer();
    // Identities without a firmware-7 handshake: nothing read, nothing logged.
    for (int identity : {0, 1, 4}) {
        FirmwareIdentity = identity;
        EXPECT_EQ(getAndCheckHandShakeArray(handle(0), 0x75), -2761);
    }
    EXPECT_TRUE(traceLines().empty());
    FirmwareIdentity = 5;
    // No answer: the version text says so; the box shows the text without a line feed.
    board(0)->inject(Fault::ReadTimeout, 1);
    EXPECT_EQ(getAndCheckHandShakeArray(handle(0), 0x75), -2759);
    EXPECT_EQ(DeviceSlots[0].firmwareVersion, "No firmware version available");
    const std::string failed =
        "Read hand shake array failed. Error code -7: " + std::string(LVX_CvtErrMsg(-7));
    EXPECT_EQ(lines("getAndCheckHandShakeArray"), (std::vector<Line>{{"ERR", 213, failed + "\n"}}));
    EXPECT_EQ(dialogTexts(), std::vector<std::string>{failed});
    // The answer to 0x75 checked as an answer to 0x63, and a short answer: wrong format.
    clearTrace();
    QuietFlag = true;
    EXPECT_EQ(send(0, DeviceSlots[0].requests[READ_BOARD]), 0);
    EXPECT_EQ(getAndCheckHandShakeArray(handle(0), 0x63), -2760);
    PurgeUsb(handle(0));
    board(0)->inject(Fault::ShortAnswer, 1, 40);
    EXPECT_EQ(readBoardHandshake(), -2760);
    PurgeUsb(handle(0));
    const auto hs = lines("getAndCheckHandShakeArray");
    EXPECT_EQ(numbers(hs), (std::vector<int>{219, 260, 219, 260}));
    EXPECT_EQ(hs[1].message, "Hand shake data array has wrong format.\n");
    expectOneLineFeed(hs);
    EXPECT_EQ(dialogTexts().size(), 1u);  // quiet: only the earlier box
    // A handle of no slot never reaches the transport.
    EXPECT_EQ(getAndCheckHandShakeArray(nullptr, 0x75), SDK::SDK_ERR_INVALID_HANDLE);
    EXPECT_EQ(SDK::SDK_ERR_INVALID_HANDLE, -2797);
}

// ---- confirmation status ----

TEST_F(Protocol, ConfirmationGivesTheOlderCodesInThreeLines) {
    attach(1);
    panel().edit_usb_time_out.SetText("900");
    explorer();
    struct Case {
        int status;  // -1: good answer
        bool wrongChecksum;
        int32_t code;
    };
    const Case cases[] = {{-1, false, -2775}, {-1, true, -2762},  {3, false, -2771},
                          {7, false, -2767},  {8, false, -2766},  {11, false, -2764},
                          {12, false, -2763}, {10, false, -2735}, {13, false, -2735}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        const uint16_t sum = writeInterval([&] {
            if (c.status >= 0) board(0)->inject(Fault::RefusedConfirmation, 1, c.status);
            if (c.wrongChecksum) board(0)->inject(Fault::WrongChecksum, 1);
        });
        const size_t guiBefore = guiLines().size();
        EXPECT_EQ(getAndCheckConfirmationStatusArray(handle(0), sum), c.code);
        const auto cs = lines("getAndCheckConfirmationStatusArray");
        ASSERT_EQ(numbers(cs), (std::vector<int>{81, 97, 98}));
        EXPECT_EQ(cs[0].message, "getAndCheckConfirmationStatusArray UsbHandle: 0x" +
                                     sdktrace::handleHex(handle(0)) + ", USB timeout: 900 ms\n");
        EXPECT_EQ(cs[1].message.rfind("Get confirmation status array (DEC): ", 0), 0u);
        EXPECT_EQ(cs[2].message.rfind("Get confirmation status array (HEX): ", 0), 0u);
        expectOneLineFeed(cs);
        const auto gui = guiLines();
        ASSERT_EQ(gui.size(), guiBefore + 4);  // with the time-out's own line
        EXPECT_EQ(gui.back() + "\n", cs[2].message);
    }
    EXPECT_STRNE(SDK::ErrorTextOfCode(-2767), SDK::ErrorTextOfCode(-2766));
    EXPECT_TRUE(dialogTexts().empty());
}

TEST_F(Protocol, ConfirmationShortAnswerIsJudgedAndAMissingOneFails) {
    attach(1, 50.0);
    panel().edit_usb_time_out.SetText("1000");
    uint16_t sum = writeInterval([&] { board(0)->inject(Fault::ShortAnswer, 1, 10); });
    EXPECT_EQ(getAndCheckConfirmationStatusArray(handle(0), sum), -2735);
    sum = writeInterval([&] { board(0)->inject(Fault::ShortAnswer, 1, 1); });
    EXPECT_EQ(getAndCheckConfirmationStatusArray(handle(0), sum), -2762);
    explorer();
    clearTrace();
    board(0)->inject(Fault::ReadTimeout, 1);
    EXPECT_EQ(getAndCheckConfirmationStatusArray(handle(0), 0), -2774);
    const std::string failed =
        "Read confirmation status array failed. Error code -7: " + std::string(LVX_CvtErrMsg(-7));
    const auto cs = lines("getAndCheckConfirmationStatusArray");
    ASSERT_EQ(cs.size(), 2u);
    EXPECT_EQ(cs[1], (Line{"ERR", 91, failed + "\n"}));
    EXPECT_EQ(dialogTexts(), std::vector<std::string>{failed});
    const auto gui = guiLines();
    EXPECT_EQ(std::find(gui.begin(), gui.end(), failed), gui.end());
}

// ---- parameter array ----

TEST_F(Protocol, ParameterArrayReadsWholeOrFailsWithTheOlderCode) {
    attach(1, 50.0);
    panel().edit_usb_time_out.SetText("1000");
    explorer();
    ASSERT_EQ(readBoardHandshake(), 0);
    clearTrace();
    EXPECT_EQ(getAndProcessUsbParamByteArray(handle(0)), 0);
    auto pa = lines("getAndProcessUsbParamByteArray");
    EXPECT_EQ(numbers(pa), (std::vector<int>{29, 32}));
    const auto expected = board(0)->parameters();
    EXPECT_EQ(pa[1].message,
              "Get 256 bytes data: " + sdktrace::dumpDec(expected.data(), 256) + "\n");
    expectOneLineFeed(pa);
    // A board that sends nothing, and a transfer that ends early without a transport error
    // (the handshake message padded to 100 bytes leaves 36 for the array read).
    QuietFlag = true;
    struct Case {
        bool early;
        std::string failure;
    };
    for (const Case& c : {Case{false, "Error code -7: " + std::string(LVX_CvtErrMsg(-7))},
                          Case{true, "Received 36 of 256 bytes"}}) {
        SCOPED_TRACE(c.failure);
        if (c.early) {
            board(0)->inject(Fault::ShortAnswer, 1, 100);
            ASSERT_EQ(readBoardHandshake(), 0);
        } else {
            board(0)->inject(Fault::ReadTimeout, 1);
        }
        clearTrace();
        EXPECT_EQ(getAndProcessUsbParamByteArray(handle(0)), -2776);
        pa = lines("getAndProcessUsbParamByteArray");
        ASSERT_EQ(numbers(pa), (std::vector<int>{29, 32, 41}));
        EXPECT_EQ(pa[2],
                  (Line{"ERR", 41, "Read 256 bytes data array failed. " + c.failure + "\n"}));
        expectOneLineFeed(pa);
        PurgeUsb(handle(0));
    }
    EXPECT_TRUE(dialogTexts().empty());
}

// ---- connect ----

BoardConfig namedBoard() {
    BoardConfig c = BoardConfig::firmware7(0);
    c.name = "ABCDE";
    for (uint8_t i = 0; i < 12; ++i) c.serial[i] = static_cast<uint8_t>(i + 1);
    return c;
}

TEST_F(Protocol, ConnectGivesTheSerialNumberInNineteenNumberedLines) {
    attach({namedBoard()});
    explorer();
    char sn[128];
    std::memset(sn, 'x', sizeof sn);
    clearTrace();
    ASSERT_EQ(connect(handle(0), sn), 0);
    EXPECT_STREQ(sn, "ABCDE_01020304-05060708-090A0B0C");
    const auto cn = lines("connect");
    EXPECT_EQ(numbers(cn), (std::vector<int>{274, 280, 294, 321, 325, 338, 340, 342, 344, 346, 348,
                                             350, 352, 354, 356, 358, 360, 362, 364}));
    for (const Line& l : cn) EXPECT_EQ(l.level, "INFO");
    expectOneLineFeed(cn);
    EXPECT_NE(cn[0].message.find("[#Plovkit#] Connect to 0x" + sdktrace::handleHex(handle(0)) +
                                 " (0x63)\n"),
              std::string::npos);
    EXPECT_EQ(cn[3].message, "Found SN: ABCDE_01020304-05060708-090A0B0C\n");
    // The explorer's log holds every line, without the line feed.
    const auto gui = guiLines();
    for (const Line& l : cn)
        EXPECT_NE(std::find(gui.begin(), gui.end(), l.message.substr(0, l.message.size() - 1)),
                  gui.end())
            << l.line;
}

TEST_F(Protocol, ConnectFailuresGiveTheOlderCodes) {
    attach({namedBoard()}, 50.0);
    char sn[128];
    auto purges = [] { return messages("globalVariables", "PurgeUsb").size(); };
    // The write is refused: drained before and after, nothing read.
    clearTrace();
    board(0)->inject(Fault::WriteTimeout, 1);
    EXPECT_EQ(connect(handle(0), sn), -2789);
    EXPECT_EQ(purges(), 4u);  // two purges of two lines each
    auto cn = lines("connect");
    EXPECT_EQ(numbers(cn), (std::vector<int>{274, 280, 283}));
    EXPECT_EQ(cn[2],
              (Line{"ERR", 283,
                    "Can not write data to usb device: " + std::string(LVX_CvtErrMsg(-7)) + "\n"}));
    // Identity 4: the request goes out, the handshake check refuses, no answer is read.
    FirmwareIdentity = 4;
    clearTrace();
    EXPECT_EQ(connect(handle(0), sn), -2788);
    EXPECT_EQ(numbers(lines("connect")), (std::vector<int>{274, 280}));
    EXPECT_EQ(board(0)->received().back()[3], 0x63);
    PurgeUsb(handle(0));
    // The connection data does not come: 294 before 296 and 297.
    FirmwareIdentity = 5;
    clearTrace();
    setTraceHook([this](const std::string& record) {
        if (record.find("Get hand shake response array") != std::string::npos)
            board(0)->inject(Fault::ReadTimeout, 1);
    });
    EXPECT_EQ(connect(handle(0), sn), -2788);
    setTraceHook({});
    cn = lines("connect");
    EXPECT_EQ(numbers(cn), (std::vector<int>{274, 280, 294, 296, 297}));
    const std::string transport = LVX_CvtErrMsg(-7);
    EXPECT_EQ(cn[3], (Line{"ERR", 296, transport + "\n"}));
    EXPECT_EQ(cn[4], (Line{"INFO", 297,
                           "Can not read 64 bytes data from usb device: " + transport + "\n"}));
    expectOneLineFeed(cn);
    EXPECT_EQ(sn[0], 0);
}

}  // namespace
