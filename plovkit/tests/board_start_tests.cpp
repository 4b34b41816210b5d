// The exchanges of a measurement through the transport, without the service form: the connection
// check, the start, the reading pass's frame read and the stop, of both board families.
#include "board_legacy.h"
#include "board_start.h"
#include "sdk_fixture.h"
#include "sys.h"

using namespace Globalvariables;

namespace {

class BoardStart : public SdkBoards {};

TEST_F(BoardStart, StartReadAndStopOfEitherFamily) {
    struct Case {
        const char* name;
        boardsim::BoardConfig board;
        int32_t frame;
        bool handshake;  // a firmware-7 board answers the start with a handshake
    };
    const Case cases[] = {
        {"firmware 7", boardsim::BoardConfig::firmware7(0), 4512, true},
        {"old protocol", boardsim::BoardConfig::oldBoard(0), 6208, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        attach({c.board});
        ASSERT_TRUE(c.handshake ? SetRawFrameLayout(2000, 2000, 0, 512)
                                : SetRawFrameLayout(2048, 2048, 2048, 64));
        const RvUSB_Device h = handle(0);

        // An idle board passes the check with nothing read.
        const StartConnectionCheck idle = CheckConnectionBeforeStart(h);
        EXPECT_EQ(idle.state, StartConnection::Idle);
        EXPECT_EQ(idle.read.result, LVX_USB_ERROR_TIMEOUT);
        EXPECT_EQ(idle.read.count, 0);

        int32_t written = 0;
        ASSERT_GE(SendStartRequest(h, DeviceSlots[0].requests[START_MEASURING], &written), 0);
        EXPECT_EQ(written, 64);
        if (c.handshake) {
            EXPECT_EQ(R4O3_GlobalVars::getAndCheckHandShakeArray(h, 0x80), 0);
        }
        ASSERT_TRUE(board(0)->streaming());

        std::vector<uint8_t> frame(kFrameBufferBytes, 0);
        int32_t count = 0;
        EXPECT_EQ(ReadMeasuringFrame(h, frame.data(), frame.size(), c.frame, &count, 2000),
                  FrameRead::Frame);
        EXPECT_EQ(count, c.frame);

        // A frame no buffer of this size holds is not read: the pass waits instead.
        std::vector<uint8_t> small(100, 0xAA);
        count = 7;
        const int64_t before = sys::monotonicMicros();
        EXPECT_EQ(ReadMeasuringFrame(h, small.data(), small.size(), c.frame, &count, 2000),
                  FrameRead::Missed);
        EXPECT_GE(sys::monotonicMicros() - before, 90 * 1000);
        EXPECT_EQ(count, 7);
        EXPECT_EQ(small[0], 0xAA);

        // A sending board passes the check too; what was waiting is consumed.
        const StartConnectionCheck sending = CheckConnectionBeforeStart(h);
        EXPECT_EQ(sending.state, StartConnection::Readable);
        EXPECT_GT(sending.read.count, 0);

        if (c.handshake) {
            EXPECT_GE(SendStopRequest(h, 50), 0);
            PurgeUsb(h);
        } else {
            // The drain reads until the board falls silent: its read ends in the time-out.
            SendStopAndDrain(h, 50);
        }
        EXPECT_FALSE(board(0)->streaming());
        EXPECT_EQ(CheckConnectionBeforeStart(h).state, StartConnection::Idle);
        LVX_Deinit();
    }
}

}  // namespace
