// The board reads and writes of the protocol core on their own, without the service form,
// against simulated boards through the real transport.
#include <array>
#include <vector>

#include "R4O3_GlobalVars.h"
#include "SDK.h"
#include "board_access.h"
#include "board_exchanges.h"
#include "sdk_fixture.h"

using boardsim::Fault;
using namespace Globalvariables;
using R4O3_GlobalVars::getAndCheckConfirmationStatusArray;
using R4O3_GlobalVars::getAndCheckHandShakeArray;

namespace {

using Bytes = std::vector<uint8_t>;

class BoardAccess : public SdkBoards {};

TEST_F(BoardAccess, ParameterSetWrittenAndReadBackByTheCore) {
    attach(1);
    std::array<uint8_t, 256> p = boardsim::Board::defaultParameters(board(0)->config());
    p[60] = 0x5A;
    p[200] = 0xA5;
    const uint16_t sum = Sum(p.data(), p.size());
    ASSERT_NE(board(0)->parameters(), p);

    DeviceSlot& slot = ContextOf(handle(0));
    ASSERT_EQ(
        boardcore::OpenExchange(slot, reqpkt::WithChecksum(slot.requests[WRITE_BOARD], sum),
                                {0x77, SDK::SDK_ERR_WRITE_PARAM_SET, boardcore::Send::Write}, {})
            .stage,
        boardcore::Stage::Done);
    std::vector<uint32_t> sizes;
    EXPECT_EQ(WriteInPackets(handle(0), {p.data(), 256}, 500,
                             [&](const uint8_t*, uint32_t bytes, bool) { sizes.push_back(bytes); }),
              0);
    EXPECT_EQ(sizes, (std::vector<uint32_t>{64, 64, 64, 64}));
    EXPECT_EQ(getAndCheckConfirmationStatusArray(handle(0), sum), SDK::SDK_CONFIRMATION_OK);
    EXPECT_EQ(board(0)->parameters(), p);
    const auto out = board(0)->received();
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0], WithChecksum(Packet(0x77), sum));

    ASSERT_EQ(SendRequestPacket(handle(0), DeviceSlots[0].requests[READ_BOARD].data(), 500), 0);
    ASSERT_EQ(getAndCheckHandShakeArray(handle(0), 0x75), 0);
    std::array<uint8_t, 256> back{};
    const TransferResult read = ReadBoardBytes(handle(0), back.data(), 256, 500, 0);
    EXPECT_EQ(read.result, 0);
    EXPECT_EQ(read.count, 256);
    EXPECT_EQ(back, p);
}

// One core call writes a board's parameter set, board or standard set: the request announcing
// the set's checksum, the set in four packets, nothing else; the board holds the set and the
// steps are heard in order. A board that refuses the request gets no data.
TEST_F(BoardAccess, ParameterSetWrittenByOneCoreCall) {
    attach(1);
    struct Case {
        const char* what;
        bool standardSet;
        uint8_t code;
    };
    for (const Case& c : {Case{"board set", false, 0x77}, Case{"standard set", true, 0x78}}) {
        SCOPED_TRACE(c.what);
        std::array<uint8_t, 256> p = boardsim::Board::defaultParameters(board(0)->config());
        p[60] = c.code;
        p[200] = 0xA5;
        p[52] = p[53] = 0;
        const uint16_t plain = Sum(p.data(), p.size());
        std::array<uint8_t, 256> want = p;
        want[52] = static_cast<uint8_t>(plain >> 8);
        want[53] = static_cast<uint8_t>(plain & 0xFF);
        const uint16_t announced = Sum(want.data(), want.size());
        board(0)->clearReceived();
        std::vector<boardcore::Step> steps;
        const boardcore::ExchangeResult r = boardcore::WriteParameterSet(
            ContextOf(handle(0)), p, c.standardSet,
            [&](boardcore::Step s, const uint8_t*, uint32_t, int32_t) { steps.push_back(s); });
        EXPECT_EQ(r.code, SDK::SDK_CONFIRMATION_OK);
        EXPECT_EQ(r.stage, boardcore::Stage::Done);
        EXPECT_EQ(p, want);  // the set as sent, its checksum in bytes 52 and 53
        const auto out = board(0)->received();
        ASSERT_EQ(out.size(), 5u);
        EXPECT_EQ(out[0], WithChecksum(Packet(c.code), announced));
        for (size_t k = 0; k < 4; ++k)
            EXPECT_EQ(out[k + 1], Bytes(want.begin() + static_cast<long>(64 * k),
                                        want.begin() + static_cast<long>(64 * (k + 1))));
        EXPECT_EQ(c.standardSet ? board(0)->standardSet() : board(0)->parameters(), want);
        using S = boardcore::Step;
        EXPECT_EQ(steps, (std::vector<S>{S::RequestSent, S::BlockSent, S::BlockSent, S::BlockSent,
                                         S::BlockSent, S::DataSent, S::Confirmation}));
    }
    board(0)->clearReceived();
    board(0)->inject(Fault::RefusedStatus);
    std::array<uint8_t, 256> p{};
    const boardcore::ExchangeResult refused =
        boardcore::WriteParameterSet(ContextOf(handle(0)), p, false);
    EXPECT_EQ(refused.code, SDK::SDK_ERR_WRITE_PARAM_SET);
    EXPECT_EQ(refused.stage, boardcore::Stage::Handshake);
    EXPECT_EQ(board(0)->received().size(), 1u);
}

// A block in 64-byte packets and its rest: an empty rest only when asked for, and a failed
// packet ends the block only when asked to.
TEST_F(BoardAccess, PacketedBlockRestAndFailedPacket) {
    attach(1);
    struct Case {
        const char* name;
        uint32_t bytes;
        bool emptyRest;
        bool stopAtFailure;
        bool firstFails;
        int32_t result;
        std::vector<uint32_t> sent;    // sizes handed to the callback
        std::vector<size_t> received;  // sizes the board took
        bool lastIsRest;
    };
    const Case cases[] = {
        {"whole packets", 256, false, false, false, 0, {64, 64, 64, 64}, {64, 64, 64, 64}, false},
        {"with a rest", 130, false, false, false, 0, {64, 64, 2}, {64, 64, 2}, true},
        {"empty rest asked for", 128, true, false, false, 0, {64, 64, 0}, {64, 64, 0}, true},
        {"failed packet, going on", 130, true, false, true, 0, {64, 64, 2}, {64, 2}, true},
        {"failed packet ends the block", 130, true, true, true, -9, {64}, {}, false},
    };
    const std::vector<uint8_t> data(256, 0x11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board(0)->clearReceived();
        if (c.firstFails) board(0)->inject(Fault::Pipe, 1);
        PacketedBlock block{data.data(), c.bytes};
        block.emptyRest = c.emptyRest;
        block.stopAtFailure = c.stopAtFailure;
        std::vector<uint32_t> sent;
        bool lastIsRest = false;
        const int32_t r = WriteInPackets(handle(0), block, 500,
                                         [&](const uint8_t* packet, uint32_t bytes, bool rest) {
                                             EXPECT_EQ(packet, data.data() + 64 * sent.size());
                                             sent.push_back(bytes);
                                             lastIsRest = rest;
                                         });
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(lastIsRest, c.lastIsRest);
        std::vector<size_t> received;
        for (const Bytes& m : board(0)->received()) received.push_back(m.size());
        EXPECT_EQ(received, c.received);
    }
}

}  // namespace
