// The older build's raw-data reading on simulated boards: the start in slot order with one
// reading thread per board, the stop sequence of the service window and of DSK_StopMeasuring
// with its header check for firmware-7 boards only.
#include <gmock/gmock.h>

#include <algorithm>

#include "ADC_Stm7_detail.h"
#include "Adc_diagrams.h"
#include "SDK.h"
#include "ThreadReadRawData.h"
#include "form_fixture.h"
#include "plovset.h"
#include "sys.h"

using boardsim::BoardConfig;
using boardsim::Fault;
using ::testing::Contains;
using ::testing::ElementsAre;
namespace gv = Globalvariables;

namespace {

constexpr const char* kStopFailed = "Read handshake after stopped measurement failed";

int64_t nowMs() {
    return sys::monotonicMicros() / 1000;
}

// Messages of a source and tag, each ending with its one line feed, which is cut.
std::vector<std::string> cut(const std::vector<std::string>& in) {
    std::vector<std::string> out;
    for (std::string m : in) {
        EXPECT_TRUE(!m.empty() && m.back() == '\n') << m;
        if (!m.empty() && m.back() == '\n') m.pop_back();
        out.push_back(m);
    }
    return out;
}

std::vector<BoardConfig> OldBoards(int n) {
    std::vector<BoardConfig> c;
    for (int i = 0; i < n; ++i) c.push_back(BoardConfig::oldBoard(i, 6));
    return c;
}
std::vector<BoardConfig> Fw7Boards(int n, uint8_t identity = 5) {
    std::vector<BoardConfig> c;
    for (int i = 0; i < n; ++i) c.push_back(BoardConfig::firmware7(i, identity));
    return c;
}

class OlderMeasuring : public LoudFormTest {
  protected:
    void TearDown() override {
        for (auto& f : form().StopFlag) f.exchange(1);
        ThreadReadRawData::WaitUntilEnded(gv::kMaxDevices, 10000);
        LoudFormTest::TearDown();
    }
    // Boards scanned into the slots with their frame layout, nothing received yet.
    void opened(std::vector<BoardConfig> c, int identity, double speed = 20.0) {
        gv::FirmwareIdentity = identity;
        const bool old = c.front().oldProtocol();
        ASSERT_TRUE(old ? gv::SetRawFrameLayout(2048, 2048, 2048, 64)
                        : gv::SetRawFrameLayout(2000, 2000, 0, 512));
        const size_t n = c.size();
        attach(std::move(c), speed);
        gv::SetUsbTimeOutMs(2000);
        for (size_t i = 0; i < n; ++i) {
            gv::DeviceSlots[i].serialNumber = "SN" + std::to_string(i);
            board(i)->clearReceived();
        }
        form().SelectedBoards = {0};
        form().UiStateConnected();  // the start a user presses, as a connect leaves it
        forgetDialogs();
        clearTrace();
    }
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const ui::DialogRecord& r : takeDialogs()) out.push_back(r.request.text);
        return out;
    }
    size_t requestsTo(size_t i, uint8_t code) {
        size_t n = 0;
        for (const auto& m : board(i)->received())
            if (m.size() == 64 && fw7::IsAnswerOf(m.data(), code)) ++n;
        return n;
    }
    bool waitFrames(int boards, uint32_t frames) {
        return ui::Application::WaitFor(
            [&] {
                for (int b = 0; b < boards; ++b)
                    if (form().ProcessedFrames[static_cast<size_t>(b)] < frames) return false;
                return true;
            },
            20000);
    }
    std::vector<std::string> stopLines() {
        return cut(messages("ADC", "TMainForm::ExeBtnStopClicked"));
    }
};

}  // namespace

// Two old boards: started in slot order with a thread each; the stop writes the stop request,
// sleeps, purges and checks no header; the last result stays; the flags end as the next start
// expects them.
TEST_F(OlderMeasuring, OldBoardsStartInSlotOrderAndStopWithoutHeaderCheck) {
    opened(OldBoards(2), 6);
    TMainForm& m = form();
    m.tbtnStartReadingData.Click();
    EXPECT_EQ(m.AcquisitionFlag.load(), 1);
    EXPECT_EQ(ThreadReadRawData::Running(), 2);
    const auto starts = cut(messages(sdktraits::kExportSource, "DSK_StartMeasuring"));
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_THAT(starts[0],
                ::testing::EndsWith("Start measuring 0x" + sdktrace::handleHex(handle(0))));
    EXPECT_THAT(starts[1],
                ::testing::EndsWith("Start measuring 0x" + sdktrace::handleHex(handle(1))));
    ASSERT_TRUE(waitFrames(2, 3));

    gv::LastResult = 7;
    clearTrace();
    const int64_t t0 = nowMs();
    m.tbtnStopReadingData.Click();
    EXPECT_GE(nowMs() - t0, 500);
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(gv::LastResult.load(), 7);
    for (size_t b = 0; b < 2; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(requestsTo(b, 0x82), 1u);
        EXPECT_EQ(requestsTo(b, 0x26), 0u);
        EXPECT_FALSE(board(b)->streaming());
        EXPECT_EQ(m.StopFlag[b].load(), 1);
        EXPECT_EQ(m.ThreadEndedFlag[b].load(), 0);
    }
    const auto lines = stopLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0], ::testing::HasSubstr("] [#Plovkit#] Stop Measurement: Send (0x82) -> "
                                               "Purge -> Get header data and check HS"));
    EXPECT_EQ(lines[1], "Sleep 500 milliseconds");
    EXPECT_EQ(m.AcquisitionFlag.load(), 0);
    EXPECT_EQ(ThreadReadRawData::Running(), 0);
    EXPECT_EQ(m.StatusBar.Panels(1).Text(), "Acquiring raw data stopped");

    // The next start clears the stop flags before its threads run.
    m.tbtnStartReadingData.Click();
    for (size_t b = 0; b < 2; ++b) EXPECT_EQ(m.StopFlag[b].load(), 0);
    EXPECT_EQ(m.AcquisitionFlag.load(), 1);
    m.tbtnStopReadingData.Click();
}

// Firmware-7 boards with a 512-byte header: each board's echo is checked, a failing board
// gets -2747 and the next board is still asked.
TEST_F(OlderMeasuring, Firmware7StopChecksEveryBoardsHeader) {
    struct Case {
        const char* name;
        uint8_t identity;
        bool refuseBoard0;
        bool quiet;
        size_t failureBoxes;
        int32_t last;
        size_t okLines;
        int32_t headerBytes = 512;
        size_t idBoxes = 0;  // "Check ID failed: Send ID=66 Received ID=0"
    };
    const Case cases[] = {
        {"both echo the ID", 5, false, false, 0, 3, 2},
        {"identity 7, both echo", 7, false, false, 0, 3, 2},
        {"board 0 refuses", 5, true, false, 1, -2747, 1},
        {"board 0 refuses, quiet", 3, true, true, 0, -2747, 1},
        // A 64-byte header carries no ID: both boards fail the check.
        {"64-byte header", 5, false, false, 0, -2747, 0, 64, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opened(Fw7Boards(2, c.identity), c.identity);
        if (c.headerBytes != 512) {
            ASSERT_TRUE(gv::SetRawFrameLayout(2048, 2048, 2048, c.headerBytes));
        }
        gv::QuietFlag = c.quiet;
        if (c.refuseBoard0) board(0)->inject(Fault::RefusedStatus, 1);
        for (auto& f : form().ThreadEndedFlag) f.exchange(1);
        gv::LastResult = 3;
        form().ExeBtnStopClicked();
        const auto shown = texts();
        EXPECT_EQ(static_cast<size_t>(std::count(shown.begin(), shown.end(), kStopFailed)),
                  c.failureBoxes);
        EXPECT_EQ(static_cast<size_t>(std::count(shown.begin(), shown.end(),
                                                 "Check ID failed: Send ID=66 Received ID=0")),
                  c.idBoxes);
        if (c.quiet) {
            EXPECT_TRUE(shown.empty());
        }
        EXPECT_EQ(gv::LastResult.load(), c.last);
        EXPECT_EQ(SDK::SDK_ERR_STOP_HANDSHAKE, -2747);
        for (size_t b = 0; b < 2; ++b) {
            EXPECT_EQ(requestsTo(b, 0x82), 1u) << b;
            EXPECT_EQ(requestsTo(b, 0x26), 1u) << b;
        }
        const auto lines = stopLines();
        EXPECT_EQ(static_cast<size_t>(std::count(lines.begin(), lines.end(),
                                                 "Check status_id ok->Stop read successed")),
                  c.okLines);
        EXPECT_EQ(form().StatusBar.Panels(1).Text(), "Acquiring raw data stopped");
        gv::QuietFlag = false;
    }
}

// Identity 7: the start leaves the channel captions as the diagram window's set-up gave them.
TEST_F(OlderMeasuring, Identity7StartLeavesTheChannelCaptions) {
    opened(Fw7Boards(1, 7), 7);
    gv::DeviceSlots[0].serialNumber = "Rad_D_0001";
    form().itemDataDiagramView.Click();
    ASSERT_NE(DiagramForm, nullptr);
    TScopeBase* f = DiagramForm->GetScopeFrame(0);
    std::vector<std::string> before;
    for (int c = 0; c < 5; ++c)
        before.push_back(f->ChannelBox(c).Caption() + "|" + f->ChannelBox(c).Hint());
    form().tbtnStartReadingData.Click();
    ASSERT_EQ(form().AcquisitionFlag.load(), 1);
    ASSERT_TRUE(waitFrames(1, 3));
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(f->ChannelBox(c).Caption() + "|" + f->ChannelBox(c).Hint(),
                  before[static_cast<size_t>(c)])
            << c;
    form().tbtnStopReadingData.Click();
}

// DSK_StopMeasuring of the older build: purge at once, the header request for every board, the
// handshake checked for firmware-7 boards only, one box for a failure unless quiet.
TEST_F(OlderMeasuring, StopExport) {
    struct Case {
        const char* name;
        std::vector<BoardConfig> boards;
        int identity;
        bool refuse;
        bool quiet;
        int32_t result;
        size_t boxes;
        bool okLine;
    };
    const Case cases[] = {
        {"good firmware-7 board", Fw7Boards(1), 5, false, false, 0, 0, true},
        {"refused handshake", Fw7Boards(1), 5, true, false, -2747, 1, false},
        {"refused handshake, quiet", Fw7Boards(1), 7, true, true, -2747, 0, false},
        {"old board", OldBoards(1), 6, false, false, 0, 0, false},
        {"old board, identity 4", {BoardConfig::oldBoard(0, 4)}, 4, false, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opened(c.boards, c.identity);
        explorer();
        const size_t guiBefore = guiLines().size();
        gv::QuietFlag = c.quiet;
        if (c.refuse) board(0)->inject(Fault::RefusedStatus, 1);
        EXPECT_EQ(DSK_StopMeasuring(handle(0)), c.result);
        EXPECT_EQ(DSK_GetErrorCode(), c.result);
        // The handshake check reports a refusal in its own box; the stop adds one of its own.
        const auto shown = texts();
        EXPECT_EQ(static_cast<size_t>(std::count(shown.begin(), shown.end(), kStopFailed)),
                  c.boxes);
        if (c.quiet || !c.refuse) {
            EXPECT_TRUE(shown.empty());
        }
        EXPECT_EQ(requestsTo(0, 0x82), 1u);
        // Every board gets the header request with the ID in bytes 10 to 62.
        EXPECT_EQ(requestsTo(0, 0x26), 1u);
        EXPECT_EQ(gv::DeviceSlots[0].requests[gv::READ_HEADER_DATA][10], 0x42);
        EXPECT_EQ(gv::DeviceSlots[0].requests[gv::READ_HEADER_DATA][62], 0x42);
        const auto lines = cut(messages(sdktraits::kExportSource, "DSK_StopMeasuring"));
        ASSERT_GE(lines.size(), 1u);
        EXPECT_EQ(lines[0], "DSK_StopMeasuring Send STOP_REQUEST");
        EXPECT_EQ(
            std::count(lines.begin(), lines.end(), "Check status_id ok -> Stop read successed"),
            c.okLine ? 1 : 0);
        // A failure reaches neither the trace nor the explorer's log.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), kStopFailed), 0);
        const auto gui = guiLines();
        EXPECT_EQ(std::count(gui.begin() + static_cast<long>(guiBefore), gui.end(), kStopFailed),
                  0);
        gv::QuietFlag = false;
    }
}

// The older build purges right after the stop write: an old board's stop takes far less than
// the current build's 250 ms pause (the shortest of three, so that load does not decide).
TEST_F(OlderMeasuring, StopExportPurgesWithoutPause) {
    opened(OldBoards(1), 6);
    int64_t fastest = INT64_MAX;
    for (int k = 0; k < 3; ++k) {
        const int64_t t0 = nowMs();
        EXPECT_EQ(DSK_StopMeasuring(handle(0)), 0);
        fastest = std::min(fastest, nowMs() - t0);
    }
    EXPECT_LT(fastest, 250);
}

// The start refuses without boards (silently when quiet) and, for an undefined identity, after
// the status text, the log hold and the diagram window, with no thread started.
TEST_F(OlderMeasuring, StartRefusals) {
    form().UiStateConnected();  // connected once, no board now
    form().SetStatusPanelText("before", 1);
    gv::QuietFlag = true;
    form().tbtnStartReadingData.Click();
    EXPECT_TRUE(texts().empty());
    gv::QuietFlag = false;
    form().tbtnStartReadingData.Click();
    EXPECT_THAT(texts(), ElementsAre(" No usb board available"));
    EXPECT_EQ(form().StatusBar.Panels(1).Text(), "before");
    EXPECT_EQ(DiagramForm, nullptr);

    opened(Fw7Boards(2), 8);
    TFormDebugDataExplorer& x = explorer();
    x.SetLogHold(false);
    form().tbtnStartReadingData.Click();
    // The diagram window's set-up reports the identity as well, from its constructor and from
    // the command that makes it; the start's own box comes last.
    const std::string undefined = " Undefined STM version identity: 8";
    EXPECT_THAT(texts(), ElementsAre(undefined, undefined, undefined));
    EXPECT_EQ(form().StatusBar.Panels(1).Text(), "Acquiring raw data running");
    EXPECT_TRUE(x.LogHeld.load());
    ASSERT_NE(DiagramForm, nullptr);
    EXPECT_TRUE(DiagramForm->Visible());
    EXPECT_EQ(form().AcquisitionFlag.load(), 0);
    EXPECT_EQ(ThreadReadRawData::Running(), 0);
    EXPECT_EQ(requestsTo(0, 0x80), 0u);
}

// A pressure board read live: its frames reach the older build's own processing through the
// reading thread and fill the first two channels.
TEST_F(OlderMeasuring, PressureBoardReadLive) {
    opened(Fw7Boards(1, 7), 7);
    gv::DeviceSlots[0].serialNumber = "Pre_D_0001";
    form().tbtnStartReadingData.Click();
    ASSERT_EQ(form().AcquisitionFlag.load(), 1);
    ASSERT_TRUE(waitFrames(1, 4));
    form().tbtnStopReadingData.Click();
    TScopeBase& f = *DiagramForm->GetScopeFrame(0);
    EXPECT_GE(f.Scope.Channels(0).Count(), 80u);
    EXPECT_EQ(f.Scope.Channels(0).Count(), f.Scope.Channels(1).Count());
    EXPECT_NE(f.StatusBar.Panels(0).Text().find("Pre_D ["), std::string::npos);
    EXPECT_NE(f.StatusBar.Panels(0).Text().find("[xCounts: "), std::string::npos);
    EXPECT_EQ(f.ChannelBox(0).Caption(), "mmHg");
    EXPECT_EQ(f.ChannelBox(1).Caption(), "Freq");
    EXPECT_EQ(gv::LastResult.load(), 0);
}
