// The service window's menu commands on simulated firmware-7 boards through the real transport:
// the one-board guard, the header read with its request IDs and the expert toolbar's stop,
// disconnect and exit.
#include <gmock/gmock.h>

#include <algorithm>

#include "ADC_Stm7_detail.h"
#include "Adc_diagrams.h"
#include "HdrRawDataExplorer.h"
#include "SDK.h"
#include "ThreadReadRawData.h"
#include "form_fixture.h"
#include "plovkit.h"
#include "raw_frame_layout.h"

using ::testing::ElementsAre;
namespace gv = Globalvariables;
using Bytes = std::vector<uint8_t>;

namespace {

constexpr const char* kNoBoard = " No usb board available";
constexpr const char* kWrittenOnOne = "Data can only be written on ONE device. Please select one device!";

}  // namespace

class MenuCommands : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        ASSERT_TRUE(gv::SetRawFrameLayout(2000, 2000, 0, 512));
        forgetDialogs();
    }
    void TearDown() override {
        for (auto& f : form().StopFlag) f.exchange(1);
        ThreadReadRawData::WaitUntilEnded(gv::kMaxDevices, 10000);
        FormTest::TearDown();
    }
    // n firmware-7 boards in the slots, board 0 selected, nothing received yet.
    void boards(int n, double speed = 20.0) {
        attach(n, speed);
        for (int i = 0; i < n; ++i) {
            gv::DeviceSlots[static_cast<size_t>(i)].serialNumber = "SN" + std::to_string(i);
            board(static_cast<size_t>(i))->clearReceived();
        }
        form().SelectedBoards = {0};
        form().UiStateConnected();
        forgetDialogs();
        clearTrace();
    }
    struct Shown {
        std::string caption, text;
        bool operator==(const Shown&) const = default;
        friend void PrintTo(const Shown& s, std::ostream* os) { *os << "{" << s.caption << ": " << s.text << "}"; }
    };
    std::vector<Shown> shown() {
        std::vector<Shown> out;
        for (const ui::DialogRecord& r : takeDialogs()) out.push_back({r.request.caption, r.request.text});
        return out;
    }
    // OUT messages of board i that carry `code` in bytes 3 to 9.
    std::vector<Bytes> requestsTo(size_t i, uint8_t code) {
        std::vector<Bytes> out;
        for (const auto& m : board(i)->received())
            if (m.size() == 64 && fw7::IsAnswerOf(m.data(), code)) out.push_back(m);
        return out;
    }
    size_t sentTo(size_t i) { return board(i)->received().size(); }
};

// ---- one-board guard ------------------------------------------------------------------------------

TEST_F(MenuCommands, HeaderDataGuardWithoutBoardOrWithTheWrongSelection) {
    // The menu entry is greyed without boards; the handler refuses all the same.
    EXPECT_FALSE(form().itemMenuReadHeaderData.Enabled());
    form().itemMenuReadHeaderDataClick(nullptr);
    EXPECT_THAT(shown(), ElementsAre(Shown{kQurimCaption, kNoBoard}));
    gv::QuietFlag = true;
    form().itemMenuReadHeaderDataClick(nullptr);
    EXPECT_TRUE(shown().empty());
    gv::QuietFlag = false;

    boards(2);
    gv::LastResult = 17;
    for (const std::vector<uint8_t>& selection : {std::vector<uint8_t>{}, std::vector<uint8_t>{0, 1}}) {
        form().SelectedBoards = selection;
        form().itemMenuReadHeaderData.Click();
        EXPECT_THAT(shown(), ElementsAre(Shown{"Error", kWrittenOnOne}));
    }
    EXPECT_EQ(sentTo(0) + sentTo(1), 0u);
    EXPECT_EQ(gv::LastResult.load(), 17);
    EXPECT_TRUE(traceLines().empty());
}

// ---- header data ----------------------------------------------------------------------------------

TEST_F(MenuCommands, HeaderReadsCarryFreshIdsAndTheHexViewShowsTheHeader) {
    boards(2);
    form().SelectedBoards = {1};
    for (int k = 0; k < 3; ++k) form().itemMenuReadHeaderData.Click();
    std::vector<int> ids;
    for (const Bytes& r : requestsTo(1, 0x26)) {
        ids.push_back(r[10]);
        EXPECT_TRUE(std::all_of(r.begin() + 10, r.begin() + 63, [&](uint8_t b) { return b == r[10]; }));
    }
    EXPECT_THAT(ids, ElementsAre(2, 3, 4));
    EXPECT_EQ(sentTo(0), 0u);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(gv::LastResult.load(), 0);

    ASSERT_NE(FormHdrRawExplorer, nullptr);
    EXPECT_TRUE(FormHdrRawExplorer->Visible());
    EXPECT_EQ(FormHdrRawExplorer->Caption(), "Morva Raw Data HexView");
    const THexGrid& grid = FormHdrRawExplorer->FrameHexViewer.HexGrid;
    ASSERT_EQ(grid.BufferSize(), 512);
    const Bytes expected = rawgen::headerData(board(1)->config().scene, board(1)->config().layout, 4,
                                              rawframe::kBoardInUsbLoop);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), grid.GetBuffer()));
    // The view holds its own copy: the next exchange leaves it alone.
    gv::UsbCommandBuffer.fill(0xEE);
    EXPECT_EQ(grid.GetBuffer()[rawframe::head::RequestId.offset], 4);

    // After 249 comes 1; 0 and 250 are never sent.
    board(1)->clearReceived();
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
    gv::UsbCommandBuffer.fill(0x5A);
    board(0)->inject(boardsim::Fault::RefusedStatus);
    form().itemMenuReadHeaderData.Click();
    // Only the read reports the failure (after the handshake check's own message).
    EXPECT_THAT(shown(), ::testing::Contains(Shown{"Error", "Read header data failed"}));
    ASSERT_NE(FormHdrRawExplorer, nullptr);
    const THexGrid& grid = FormHdrRawExplorer->FrameHexViewer.HexGrid;
    ASSERT_EQ(grid.BufferSize(), 512);
    EXPECT_TRUE(std::all_of(grid.GetBuffer(), grid.GetBuffer() + 512, [](uint8_t b) { return b == 0; }));
    FormHdrRawExplorer->Hide();

    board(0)->clearReceived();
    for (int identity : {7, 1, 0}) {
        for (bool quiet : {false, true}) {
            gv::FirmwareIdentity = identity;
            gv::QuietFlag = quiet;
            form().itemMenuReadHeaderData.Click();
            EXPECT_THAT(shown(), ElementsAre(Shown{kQurimCaption, "Get header data function works only for STM >= 7"}))
                << identity << " quiet " << quiet;
        }
    }
    EXPECT_EQ(sentTo(0), 0u);
}

// ---- stop, disconnect and exit ----------------------------------------------------------------

TEST_F(MenuCommands, StopDisconnectExitDuringAReadingRun) {
    boards(2, 4.0);
    form().Show();
    form().itemDataDiagramViewClick(nullptr);
    ASSERT_NE(DiagramForm, nullptr);
    ASSERT_TRUE(DiagramForm->Visible());
    form().btnReadRawDataClick(nullptr);
    ASSERT_EQ(form().AcquisitionFlag.load(), 1);
    ASSERT_TRUE(ui::Application::WaitFor([&] { return form().ProcessedFrames[0] >= 3; }, 15000));
    forgetDialogs();

    form().StopDisconnectExit.Click();
    EXPECT_EQ(form().AcquisitionFlag.load(), 0);
    EXPECT_EQ(ThreadReadRawData::Running(), 0);
    EXPECT_FALSE(board(0)->streaming());
    EXPECT_FALSE(board(1)->streaming());
    EXPECT_EQ(gv::deviceCount.load(), 0);
    EXPECT_FALSE(DiagramForm->Visible());
    EXPECT_FALSE(form().Visible());
    EXPECT_EQ(form().StatusBar.Panels(1).Text(), "Device(s) disconnected");
}

TEST_F(MenuCommands, StopDisconnectExitWithoutReadingClosesOnlyTheMainForm) {
    boards(1);
    form().Show();
    form().StopDisconnectExit.Click();
    EXPECT_TRUE(requestsTo(0, 0x82).size() <= 1);
    EXPECT_EQ(gv::deviceCount.load(), 0);
    EXPECT_EQ(DiagramForm, nullptr);
    EXPECT_FALSE(form().Visible());
}
