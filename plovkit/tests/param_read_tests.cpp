// The 256-byte parameter array read against simulated boards.
#include "R4O3_GlobalVars.h"
#include "sdk_fixture.h"
#include "sdk_trace.h"

using boardsim::Fault;
using namespace Globalvariables;
using R4O3_GlobalVars::getAndProcessUsbParamByteArray;

namespace {
constexpr const char* kSrc = "R4O3_GlobalVars";
constexpr const char* kTag = "getAndProcessUsbParamByteArray";

class ParamRead : public SdkBoards {
  protected:
    void requestBoard() {
        ASSERT_EQ(send(0, DeviceSlots[0].requests[READ_BOARD]), 0);
        ASSERT_EQ(R4O3_GlobalVars::getAndCheckHandShakeArray(handle(0), 0x75), 0);
    }
};

TEST_F(ParamRead, WholeArrayIsTakenAndLogged) {
    attach(1);
    panel().edit_usb_time_out.SetText("750");
    requestBoard();
    clearTrace();
    EXPECT_EQ(getAndProcessUsbParamByteArray(handle(0)), 0);
    const auto expected = board(0)->parameters();
    EXPECT_TRUE(
        std::equal(expected.begin(), expected.end(), ContextOf(handle(0)).paramArray.begin()));
    EXPECT_EQ(messages(kSrc, kTag, "INFO"),
              (std::vector<std::string>{
                  "getAndProcessUsbParamByteArray UsbHandle: 0x" + sdktrace::handleHex(handle(0)) +
                      ", USB timeout: 750 ms ",
                  "Get 256 bytes data: " + sdktrace::dumpDec(expected.data(), 256)}));
}

TEST_F(ParamRead, ShortOrFailedReadLeavesTheLastArrayAndReports) {
    attach(1, 50.0);
    panel().edit_usb_time_out.SetText("1000");
    requestBoard();
    ASSERT_EQ(getAndProcessUsbParamByteArray(handle(0)), 0);
    const auto good = ContextOf(handle(0)).paramArray;

    // A transfer that ends early without a transport error: the handshake message is padded
    // to 100 bytes, so the array read takes its last 36 and ends there. Refused.
    board(0)->inject(Fault::ShortAnswer, 1, 100);
    requestBoard();
    clearTrace();
    ui::Responder::PushResult(ui::mrOk);
    EXPECT_EQ(getAndProcessUsbParamByteArray(handle(0)), -2774);
    EXPECT_EQ(ContextOf(handle(0)).paramArray, good);
    PurgeUsb(handle(0));

    // Nothing at all, quiet: no box.
    QuietFlag = true;
    board(0)->inject(Fault::ReadTimeout, 1);
    EXPECT_EQ(getAndProcessUsbParamByteArray(handle(0)), -2774);
    EXPECT_EQ(ContextOf(handle(0)).paramArray, good);
    EXPECT_EQ(
        messages(kSrc, kTag, "ERR"),
        (std::vector<std::string>{
            "Read 256 bytes data array failed. Received 36 of 256 bytes",
            "Read 256 bytes data array failed. Error code -7: " + std::string(LVX_CvtErrMsg(-7))}));
    EXPECT_EQ(dialogTexts().size(), 1u);
}

// Each board's array stays in its own slot; the last one read is the one the form and the
// probe status text take.
TEST_F(ParamRead, EachBoardsArrayInItsOwnSlot) {
    attach(2);
    auto second = board(1)->parameters();
    second[100] = static_cast<uint8_t>(second[100] + 1);
    board(1)->setParameters(second);
    for (size_t b : {size_t{0}, size_t{1}}) {
        ASSERT_EQ(send(b, DeviceSlots[b].requests[READ_BOARD]), 0);
        ASSERT_EQ(R4O3_GlobalVars::getAndCheckHandShakeArray(handle(b), 0x75), 0);
        ASSERT_EQ(getAndProcessUsbParamByteArray(handle(b)), 0);
    }
    EXPECT_EQ(DeviceSlots[0].paramArray, board(0)->parameters());
    EXPECT_EQ(DeviceSlots[1].paramArray, second);
    EXPECT_EQ(R4O3_GlobalVars::LastParamArray(), second);
    R4O3_GlobalVars::ClearProtocolBuffers();
    EXPECT_EQ(R4O3_GlobalVars::LastParamArray(), (std::array<uint8_t, 256>{}));
}

}  // namespace
