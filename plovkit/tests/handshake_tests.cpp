// The handshake check against simulated boards: status bytes, framing, short answers, failures.
#include "R4O3_GlobalVars.h"
#include "SDK.h"
#include "sdk_fixture.h"
#include "sdk_trace.h"

using boardsim::Fault;
using namespace Globalvariables;
using R4O3_GlobalVars::getAndCheckHandShakeArray;

namespace {
constexpr const char* kSrc = "R4O3_GlobalVars";
constexpr const char* kTag = "getAndCheckHandShakeArray";
const std::string kFirmware = "ATX: 1.2   STM: 7.0.3   Date: 01.02.2024 15:30:45";

class Handshake : public SdkBoards {
  protected:
    // Board identification (0x62): handshake, then its own answer, which the purge removes.
    int32_t identify(int status = -1) {
        if (status >= 0) board(0)->inject(Fault::RefusedStatus, 1, status);
        EXPECT_EQ(send(0, DeviceSlots[0].requests[BOARD_IDENTIFY]), 0);
        const int32_t r = getAndCheckHandShakeArray(handle(0), 0x62);
        PurgeUsb(handle(0));
        return r;
    }
};

TEST_F(Handshake, StatusByteGivesItsResultAndText) {
    attach(1);
    struct Case {
        int status;
        int32_t result;
        const char* text;
    };
    const Case cases[] = {
        {250, 0, nullptr},
        {1, -2755, "Status byte from hand shake array is 0x01 -> Something is broken"},
        {2, -2754,
         "Status byte from hand shake array is 0x02 -> Initialization HW failed but it might be "
         "able to reinitialize"},
        {3, -2753,
         "Status byte from hand shake array is 0x03 -> HW in operation failed - not during a "
         "measurement"},
        {4, -2752,
         "Status byte from hand shake array is 0x04 -> HW in operation failed - during a "
         "measurement"},
        {5, -2751,
         "Status byte from hand shake array is 0x05 -> Write board calib data to eeprom failed. "
         "Board calib values are unusable! STM and ATX must be reprogramed."},
        {11, -2750,
         "Status byte from hand shake array is 0x0B -> Flow sensor is connected (Bubble Probe is "
         "expected)"},
        {12, -2749,
         "Status byte from hand shake array is 0x0C -> No sensor is not connected (Bubble Probe is "
         "expected)"},
        {21, -2748,
         "Status byte from hand shake array is 0x15 (21) -> No sensor is not connected (Flow "
         "sensor is expected by this command)"},
        {22, -2747,
         "Status byte from hand shake array is 0x16 (22) -> Flow sensor must have the status byte "
         "0x96"},
        {100, -2746,
         "Status byte from hand shake array is 0x64 (100) -> The device does not recognize the "
         "external command"},
        {6, -2733, "Status byte undefined"},
        {249, -2733, "Status byte undefined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        clearTrace();
        ui::Responder::Reset();
        ui::Responder::PushResult(ui::mrOk);
        DeviceSlots[0].firmwareVersion = "before";
        EXPECT_EQ(identify(c.status), c.result);
        // Every well-framed answer carries the firmware version, whatever its status.
        EXPECT_EQ(DeviceSlots[0].firmwareVersion, kFirmware);
        const auto info = messages(kSrc, kTag, "INFO");
        const auto err = messages(kSrc, kTag, "ERR");
        ASSERT_FALSE(info.empty());
        EXPECT_EQ(info[0].rfind("Get hand shake response array of board 0x" +
                                    sdktrace::handleHex(handle(0)) + " to command 0x62: fc,",
                                0),
                  0u);
        if (!c.text) {
            ASSERT_EQ(info.size(), 2u);
            EXPECT_EQ(info[1], "Hand shake check result: ok");
            EXPECT_TRUE(err.empty());
            EXPECT_TRUE(dialogTexts().empty());
        } else {
            const std::string line =
                "Hand shake check result (10. Byte = " + std::to_string(c.status) + "): " + c.text;
            EXPECT_EQ(err, std::vector<std::string>{line});
            EXPECT_EQ(dialogTexts(), std::vector<std::string>{line});
            EXPECT_STREQ(SDK::ErrorTextOfCode(c.result), c.text);
        }
    }
}

TEST_F(Handshake, DumpGoesToTheGuiLogAndEndsWithAComma) {
    attach(1);
    explorer();
    ASSERT_EQ(identify(), 0);
    const auto gui = guiLines();
    ASSERT_EQ(gui.size(), 2u);
    EXPECT_EQ(gui[0], messages(kSrc, kTag, "INFO")[0]);
    EXPECT_EQ(gui[0].substr(gui[0].size() - 3), "fd,");
    EXPECT_EQ(gui[1], "Hand shake check result: ok");
}

TEST_F(Handshake, OnlyTheFirmware7FamilyIsAskedAndOnlyForASlotHandle) {
    attach(1);
    for (int identity : {0, 1, 2, 4, 6, 8}) {
        FirmwareIdentity = identity;
        DeviceSlots[0].firmwareVersion = "kept";
        board(0)->clearReceived();
        clearTrace();
        EXPECT_EQ(getAndCheckHandShakeArray(handle(0), 0x62), -2759);
        EXPECT_TRUE(traceLines().empty());
        EXPECT_EQ(DeviceSlots[0].firmwareVersion, "kept");
    }
    FirmwareIdentity = 7;
    EXPECT_EQ(getAndCheckHandShakeArray(nullptr, 0x62), -2797);
    int other = 0;
    EXPECT_EQ(getAndCheckHandShakeArray(reinterpret_cast<RvUSB_Device>(&other), 0x62), -2797);
    EXPECT_TRUE(dialogTexts().empty());
}

TEST_F(Handshake, BadFramingAndShortAnswersAreRefusedAndNeverJudgeStaleBytes) {
    attach(1);
    ASSERT_EQ(identify(), 0);  // a good answer now fills the buffer
    DeviceSlots[0].firmwareVersion = "kept";
    // The answer echoes 0x62, not the 0x63 asked for.
    ASSERT_EQ(send(0, DeviceSlots[0].requests[BOARD_IDENTIFY]), 0);
    EXPECT_EQ(getAndCheckHandShakeArray(handle(0), 0x63), -2758);
    PurgeUsb(handle(0));
    // Only 40 bytes arrive: the rest of the buffer is not the earlier answer's.
    board(0)->inject(Fault::ShortAnswer, 1, 40);
    ASSERT_EQ(send(0, DeviceSlots[0].requests[BOARD_IDENTIFY]), 0);
    EXPECT_EQ(getAndCheckHandShakeArray(handle(0), 0x62), -2758);
    for (size_t i = 40; i < 64; ++i) EXPECT_EQ(ContextOf(handle(0)).handshakeAnswer[i], 0) << i;
    EXPECT_EQ(DeviceSlots[0].firmwareVersion, "kept");
    EXPECT_EQ(messages(kSrc, kTag, "ERR"),
              (std::vector<std::string>{"Hand shake data array has wrong format.",
                                        "Hand shake data array has wrong format."}));
}

TEST_F(Handshake, FailedReadClearsTheVersionTextAndHonoursTheQuietFlag) {
    attach(1, 50.0);
    QuietFlag = true;
    board(0)->inject(Fault::ReadTimeout, 1);
    EXPECT_EQ(getAndCheckHandShakeArray(handle(0), 0x62), -2757);
    EXPECT_EQ(DeviceSlots[0].firmwareVersion, "No firmware version available");
    EXPECT_EQ(messages(kSrc, kTag, "ERR"),
              std::vector<std::string>{"Read hand shake array failed. Error code -7: " +
                                       std::string(LVX_CvtErrMsg(-7))});
    EXPECT_TRUE(dialogTexts().empty());
}

TEST(FirmwareVersionText, BlockIsFormattedAsTheBoardReportsIt) {
    struct Case {
        std::array<uint8_t, 17> block;
        const char* text;
    };
    auto block = [](uint8_t a, uint8_t b, uint8_t c, const char* chars) {
        std::array<uint8_t, 17> x{a, b, c};
        for (int i = 0; i < 14; ++i) x[static_cast<size_t>(3 + i)] = static_cast<uint8_t>(chars[i]);
        return x;
    };
    const Case cases[] = {
        {block(12, 70, 3, "01022024153045"), "ATX: 1.2   STM: 7.0.3   Date: 01.02.2024 15:30:45"},
        {block(5, 123, 0, "31122023235959"), "ATX: 0.5   STM: 12.3.0   Date: 31.12.2023 23:59:59"},
        {block(255, 70, 255, "01022024153045"),
         "ATX: 25.5   STM: 7.0.255   Date: 01.02.2024 15:30:45"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(R4O3_GlobalVars::FormatFirmwareVersion(c.block.data()), c.text);
}

}  // namespace
