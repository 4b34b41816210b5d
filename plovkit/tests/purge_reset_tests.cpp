// The purge with its bounds, the frame read and the device reset after a lost board.
#include <thread>

#include "R4b4_globalvars.h"
#include "sdk_fixture.h"
#include "sys.h"

using boardsim::Fault;
using namespace Globalvariables;
using namespace R4b4_globalvars;

namespace {
constexpr const char* kGv = "globalVariables";
const char* const kResetText =
    "No usb connection to the device. Please check the connection and rescan the device";

class PurgeAndReset : public SdkBoards {};

TEST_F(PurgeAndReset, PurgeOfASilentBoardEndsWithTheTimeOut) {
    attach(1, 1.0);
    PurgeUsb(handle(0));
    const auto lines = messages(kGv, "PurgeUsb", "INFO");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string("PurgeUsb::575: Purge returned ") + LVX_CvtErrMsg(-7));
    EXPECT_EQ(lines[1].rfind("PurgeUsb::580: Purge took ", 0), 0u);
    EXPECT_NE(lines[1].find(" ms. Received 0 bytes"), std::string::npos);
}

TEST_F(PurgeAndReset, PurgeOfABoardThatNeverStopsSendingEndsWithinItsBound) {
    attach(1, 1.0);
    ASSERT_EQ(send(0, DeviceSlots[0].requests[START_MEASURING]), 0);
    ASSERT_EQ(R4O3_GlobalVars::getAndCheckHandShakeArray(handle(0), 0x80), 0);
    const int64_t start = sys::monotonicMicros();
    PurgeUsb(handle(0));
    const int64_t ms = (sys::monotonicMicros() - start) / 1000;
    EXPECT_GE(ms, kPurgeMaxMs - 10);
    EXPECT_LT(ms, kPurgeMaxMs + 600);
    EXPECT_TRUE(board(0)->streaming());
    const auto lines = messages(kGv, "PurgeUsb", "INFO");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "Purge stopped at its bound: the board still sends");
}

TEST_F(PurgeAndReset, FrameReadRefusesAMissingOrSmallBufferAndTakesShortFramesAsZeroTail) {
    attach(1);
    int32_t count = 5;
    std::vector<uint8_t> small(100, 0xAA);
    EXPECT_EQ(ReadUsbFrame(handle(0), small.data(), small.size(), 4512, &count, 500),
              LVX_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(small[0], 0xAA);
    EXPECT_EQ(ReadUsbFrame(handle(0), nullptr, 0, 4512, &count, 500), LVX_ERR_INVALID_ARGUMENT);
    // A time-out starts no reset.
    board(0)->inject(Fault::ReadTimeout, 1);
    std::vector<uint8_t> frame(kFrameBufferBytes, 0xAA);
    EXPECT_EQ(ReadUsbFrame(handle(0), frame.data(), frame.size(), 4512, &count, 200), -7);
    ui::Application::ProcessMessages();
    EXPECT_EQ(UsbErrorResetDone.load(), 0);
    EXPECT_TRUE(dialogTexts().empty());
    for (size_t i = 0; i < 4512; ++i) ASSERT_EQ(frame[i], 0) << i;
}

// Two reading threads meet an unplugged board: one reset, one box, the host's quiet flag kept.
TEST_F(PurgeAndReset, TwoThreadsOnAnUnpluggedBoardStartExactlyOneReset) {
    for (bool hostQuiet : {false, true}) {
        SCOPED_TRACE(hostQuiet);
        attach(2);
        UsbErrorResetDone = 0;
        ui::Responder::Reset();
        ui::Responder::SetHandler([](const ui::DialogRequest&) -> std::optional<ui::DialogAnswer> {
            return ui::DialogAnswer::Result(ui::mrOk);
        });
        QuietFlag = hostQuiet;
        board(0)->unplug();
        board(1)->unplug();
        std::array<int32_t, 2> results{};
        std::vector<std::thread> threads;
        for (size_t b = 0; b < 2; ++b)
            threads.emplace_back([&, b] {
                std::vector<uint8_t> frame(kFrameBufferBytes);
                int32_t count = 0;
                results[b] = ReadUsbFrame(handle(b), frame.data(), frame.size(), 4512, &count, 500);
            });
        for (auto& t : threads) t.join();
        EXPECT_EQ(results[0], LVX_USB_ERROR_NO_DEVICE);
        EXPECT_EQ(results[1], LVX_USB_ERROR_NO_DEVICE);
        // The threads did not wait: the reset runs when the GUI thread serves its messages.
        EXPECT_EQ(UsbErrorResetDone.load(), 0);
        ui::Application::WaitFor([] { return UsbErrorResetDone.load() == 1; }, 5000);
        ui::Application::ProcessMessages();
        EXPECT_EQ(UsbErrorResetDone.load(), 1);
        EXPECT_EQ(dialogTexts(), std::vector<std::string>{kResetText});
        EXPECT_EQ(QuietFlag.load(), hostQuiet);
        EXPECT_EQ(deviceCount.load(), 0);
        // Until reading starts again, further errors start nothing.
        ResetDeviceAfterUsbError(true);
        HandleUsbReadError(LVX_USB_ERROR_PIPE, false);
        EXPECT_EQ(dialogTexts().size(), 1u);
        LVX_Deinit();
    }
}

}  // namespace

// The same reset with the SDK's windows: reading stopped, boards disconnected, transport new.
#include "ADC.h"
#include "ADC_detail.h"
#include "SdkWindows.h"

namespace {

class ResetWithWindows : public SdkBoards {
  protected:
    void SetUp() override {
        SdkBoards::SetUp();
        adc::HostFolderOverride() = dir_;  // the parameter set file lies in the test's folder
        CreateSdkWindows();
        ASSERT_NE(MainForm, nullptr);
    }
    void TearDown() override {
        DestroySdkWindows();
        adc::HostFolderOverride().clear();
        SdkBoards::TearDown();
    }
    TMainForm& form() { return *MainForm; }
};

TEST_F(ResetWithWindows, ResetStopsReadingAndDisconnectsThroughTheMainForm) {
    attach(2);
    DeviceSlots[0].serialNumber = "TRX_A_00000000-00000000-00000000";
    DeviceSlots[1].serialNumber = "TRX_B_00000000-00000000-00000000";
    form().AcquisitionFlag = 1;
    form().ThreadEndedFlag[0] = 1;  // both reading threads have ended
    form().ThreadEndedFlag[1] = 1;
    RawSaveFlag = 1;
    RawFileName[0] = dir_ + "/run_DEV0.rawvo2";
    QuietFlag = true;
    const size_t before = ui::Responder::Shown().size();
    board(0)->unplug();
    board(1)->unplug();
    std::thread reader([&] {
        std::vector<uint8_t> frame(kFrameBufferBytes);
        int32_t count = 0;
        EXPECT_EQ(ReadUsbFrame(handle(0), frame.data(), frame.size(), 4512, &count, 500), -4);
    });
    reader.join();
    ASSERT_TRUE(ui::Application::WaitFor([] { return UsbErrorResetDone.load() == 1; }, 10000));
    const auto all = ui::Responder::Shown();
    const std::vector<ui::DialogRecord> shown(all.begin() + static_cast<long>(before), all.end());
    ASSERT_EQ(shown.size(), 1u);  // the reset keeps the stop's and disconnect's boxes quiet
    EXPECT_EQ(shown[0].request.text, kResetText);
    EXPECT_TRUE(QuietFlag.load());
    EXPECT_EQ(deviceCount.load(), 0);
    EXPECT_TRUE(DeviceSlots[0].serialNumber.empty());
    EXPECT_TRUE(DeviceSlots[1].serialNumber.empty());
    EXPECT_EQ(RawSaveFlag.load(), 0);
    EXPECT_TRUE(RawFileName[0].empty());
    EXPECT_EQ(form().AcquisitionFlag.load(), 0);
    for (auto& f : form().StopFlag) EXPECT_EQ(f.load(), 1);
    EXPECT_EQ(form().StatusBar.Panels(1).Text(), "Device(s) disconnected");
    // Starting raw-data reading arms the reset again.
    form().ResetAcquisitionState();
    EXPECT_EQ(UsbErrorResetDone.load(), 0);
}

}  // namespace
