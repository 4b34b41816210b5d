// The confirmation status check after a written data block, against simulated boards.
#include "R4O3_GlobalVars.h"
#include "SDK.h"
#include "sdk_fixture.h"
#include "sdk_trace.h"

using boardsim::Fault;
using namespace Globalvariables;
using R4O3_GlobalVars::getAndCheckConfirmationStatusArray;

namespace {
constexpr const char* kSrc = "R4O3_GlobalVars";
constexpr const char* kTag = "getAndCheckConfirmationStatusArray";

class Confirmation : public SdkBoards {
  protected:
    uint16_t writeInterval(const std::function<void()>& beforeBlock = {}) {
        return writeIntervalBlock(beforeBlock);
    }
    std::string summary() {
        const auto info = messages(kSrc, kTag, "INFO");
        return info.empty() ? std::string() : info.back();
    }
};

TEST_F(Confirmation, StatusByteGivesItsResultAndTheSummaryNamesIt) {
    attach(1);
    struct Case {
        int status;
        int32_t result;
        const char* text;
    };
    const Case cases[] = {
        {250, -2773, "Read confirmation status array from usb device successfully"},
        {1, -2771, "Check confirmation status array from usb device failed: Wrong checksum"},
        {2, -2770, "Check confirmation status array from usb device failed: NFI/NFQ was not set"},
        {3, -2769, "Check confirmation status array from usb device failed: STM did not finished"},
        {4, -2768, "Check confirmation status array from usb device failed: ATX did not finished"},
        {5, -2767,
         "Check confirmation status array from usb device failed: Platine (NFIQ) was not set. No "
         "communication to ATX for HF setting"},
        {6, -2766,
         "Check confirmation status array from usb device failed: ATX was not available after "
         "writing pages"},
        {7, -2765,
         "Check confirmation status array from usb device failed: SPI communication to ATX "
         "(READ_CALIB) after WRITE_CALIB failed"},
        {8, -2764,
         "Check confirmation status array from usb device failed: SPI communication to ATX "
         "(READ_CALIB) after WRITE_CALIB failed. Platine (NFIQ) was not set"},
        {9, -2763,
         "Check confirmation status array from usb device failed: Write board calib data to eeprom "
         "failed. Board calib values are unusable! STM and ATX must be reprogramed."},
        {11, -2762,
         "Check confirmation status array from usb device failed: PROBE_WRITE from PC failed"},
        {12, -2761,
         "Check confirmation status array from usb device failed: Data input for setting sound "
         "exceeded range [0, 1]"},
        {10, -2733, "Status byte undefined"},
        {13, -2733, "Status byte undefined"},
        {251, -2733, "Status byte undefined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        clearTrace();
        const uint16_t sum = writeInterval([&] {
            if (c.status != 250) board(0)->inject(Fault::RefusedConfirmation, 1, c.status);
        });
        EXPECT_EQ(getAndCheckConfirmationStatusArray(handle(0), sum), c.result);
        char status[8];
        std::snprintf(status, sizeof status, "%x", c.status);
        EXPECT_EQ(
            summary().rfind(std::string("  t + Status: 0x") + status + " " + c.text + "  n ", 0),
            0u);
        EXPECT_STREQ(SDK::ErrorTextOfCode(c.result), c.text);
    }
    EXPECT_TRUE(dialogTexts().empty());
}

TEST_F(Confirmation, AnswerIsDumpedAndSummarisedInOneLine) {
    attach(1);
    explorer();
    const uint16_t sum = writeInterval();
    clearTrace();
    EXPECT_EQ(getAndCheckConfirmationStatusArray(handle(0), sum), -2773);
    const auto info = messages(kSrc, kTag, "INFO");
    ASSERT_EQ(info.size(), 4u);
    EXPECT_EQ(info[0], "getAndCheckConfirmationStatusArray UsbHandle: 0x" +
                           sdktrace::handleHex(handle(0)) + ", USB timeout: 2000 ms");
    const auto& a = ContextOf(handle(0)).confirmationAnswer;
    EXPECT_EQ(info[1], "Get confirmation status array (DEC): " + sdktrace::dumpDec(a.data(), 64));
    EXPECT_EQ(info[2], "Get confirmation status array (HEX): " + sdktrace::dumpHex(a.data(), 64));
    EXPECT_EQ(info[3],
              "  t + Status: 0xfa Read confirmation status array from usb device successfully  n "
              "  t + Checksum: 0x0, 0x2d  n "
              "  t + STM: 0x51 All internal communication completed.STM ready  n "
              "  t + ATX: 0x61 All internal loops completed.ATX ready  n "
              "  t + NFI / Q: 0x1c NFI / Q set  n "
              "  t + NFI State: 0x1a NFI State set  n "
              "  t + NFI Read Word Poti1: 0  n "
              "  t + NFQ State: 0x1b NFQ State set  n "
              "  t + NFQ Read Word Poti2: 0  n "
              "  t + RefGain: 0  n "
              "  t + BubGain: 0  n ");
    // The data explorer's log gets the four lines as they are, the ERR lines never.
    auto gui = guiLines();
    gui.erase(gui.begin(), gui.end() - 4);
    EXPECT_EQ(gui, info);
}

TEST_F(Confirmation, ChecksumMismatchWinsOverTheStatusByte) {
    attach(1);
    for (int status : {250, 3}) {
        SCOPED_TRACE(status);
        clearTrace();
        const uint16_t sum = writeInterval([&] {
            board(0)->inject(Fault::WrongChecksum, 1);
            if (status != 250) board(0)->inject(Fault::RefusedConfirmation, 1, status);
        });
        EXPECT_EQ(getAndCheckConfirmationStatusArray(handle(0), sum), -2760);
        EXPECT_EQ(
            summary().rfind(status == 250 ? "  t + Status: 0xfa Read confirmation status array "
                                            "from usb device successfully"
                                          : "  t + Status: 0x3 Check confirmation status array "
                                            "from usb device failed: STM did not finished",
                            0),
            0u);
    }
}

TEST_F(Confirmation, ShortAnswerIsJudgedOnWhatArrivedAndAMissingOneIsAReadFailure) {
    attach(1, 50.0);
    panel().edit_usb_time_out.SetText("1000");
    // 20 bytes hold the checksum and the status; 10 bytes end before the status byte, which
    // then reads as zero.
    uint16_t sum = writeInterval([&] { board(0)->inject(Fault::ShortAnswer, 1, 20); });
    EXPECT_EQ(getAndCheckConfirmationStatusArray(handle(0), sum), -2773);
    sum = writeInterval([&] { board(0)->inject(Fault::ShortAnswer, 1, 10); });
    EXPECT_EQ(getAndCheckConfirmationStatusArray(handle(0), sum), -2733);
    for (size_t i = 10; i < 64; ++i) EXPECT_EQ(ContextOf(handle(0)).confirmationAnswer[i], 0);
    // Missing, with the quiet flag set: no box, the ERR line all the same.
    QuietFlag = true;
    clearTrace();
    board(0)->inject(Fault::ReadTimeout, 1);
    EXPECT_EQ(getAndCheckConfirmationStatusArray(handle(0), 0), -2772);
    EXPECT_EQ(messages(kSrc, kTag, "ERR"),
              std::vector<std::string>{"Read confirmation status array failed. Error code -7: " +
                                       std::string(LVX_CvtErrMsg(-7))});
    EXPECT_TRUE(dialogTexts().empty());
    for (uint8_t b : ContextOf(handle(0)).confirmationAnswer) EXPECT_EQ(b, 0);
}

TEST(ConfirmationSummary, UndefinedStateBytesAndWordsAreShownAsReceived) {
    std::array<uint8_t, 64> a{};
    a[2] = 0x52;
    a[3] = 0x60;
    a[11] = 0x0C;
    a[12] = 0x0A;
    a[13] = 0x01;
    a[14] = 0x02;
    a[15] = 0x0B;
    a[20] = 0xFF;
    a[21] = 0xFF;
    const std::string s = R4O3_GlobalVars::ConfirmationStatusSummary(a.data(), -2733);
    for (const char* part :
         {"  t + Status: 0x0 Status byte undefined  n ",
          "  t + STM: Undefined confirm code received ( 0x52 )  n ",
          "  t + ATX: 0x60 All internal loops did not complete.ATX not ready  n ",
          "  t + NFI / Q: 0xc NFI / Q not set  n ", "  t + NFI State: 0xa NFI State not set  n ",
          "  t + NFI Read Word Poti1: 258  n ", "  t + NFQ State: 0xb NFQ State not set  n ",
          "  t + BubGain: 65535  n "})
        EXPECT_NE(s.find(part), std::string::npos) << part;
}

}  // namespace
