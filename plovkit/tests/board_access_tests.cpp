// The board reads and writes of the protocol core on their own, without the service form,
// against simulated boards through the real transport.
#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "R4O3_GlobalVars.h"
#include "SDK.h"
#include "board_access.h"
#include "board_exchanges.h"
#include "board_scan.h"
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

// A write whose handshake was lost waits no longer for data the board may still expect: the
// write sends bytes the board refuses, so it keeps its records and takes the next request as a
// request. When even those cannot be sent, the write says so (-2788) and the next exchange sends
// them first.
TEST_F(BoardAccess, AWriteWhoseHandshakeWasLostEndsTheBoardsDataPhase) {
    attach(1);
    DeviceSlot& slot = ContextOf(handle(0));
    const std::array<uint8_t, 256> kept = board(0)->parameters();
    const std::array<uint8_t, 31> keptCalib = board(0)->calibration();
    std::array<uint8_t, 256> p = kept;
    p[60] = 0x5A;
    p[200] = 0xA5;
    const Bytes zeros(64, 0);
    struct Case {
        const char* what;
        int failedEnds;  // writes of the data phase's end that are not taken
        int32_t code;
        size_t packets;  // what the board received: the request and the end of its data phase
    };
    for (const Case& c : {Case{"ended at once", 0, SDK::SDK_ERR_WRITE_PARAM_SET, 5},
                          Case{"ended by the next exchange", 1, SDK::SDK_ERR_WRITE_DATA, 1}}) {
        SCOPED_TRACE(c.what);
        board(0)->clearReceived();
        const boardcore::ExchangeResult r = boardcore::WriteParameterSet(
            slot, p, false, [&](boardcore::Step step, const uint8_t*, uint32_t, int32_t) {
                if (step != boardcore::Step::RequestSent) return;
                board(0)->inject(Fault::ReadTimeout);
                if (c.failedEnds > 0) board(0)->inject(Fault::WriteTimeout, c.failedEnds);
            });
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.stage, boardcore::Stage::Handshake);
        std::vector<Bytes> out = board(0)->received();
        ASSERT_EQ(out.size(), c.packets);
        EXPECT_EQ(out[0][3], 0x77);
        for (size_t k = 1; k < out.size(); ++k) EXPECT_EQ(out[k], zeros);
        EXPECT_EQ(board(0)->parameters(), kept);

        board(0)->clearReceived();
        const boardcore::ExchangeResult read = boardcore::ReadParameterSet(slot, false);
        EXPECT_EQ(read.code, 0);
        EXPECT_EQ(read.read, Bytes(kept.begin(), kept.end()));
        out = board(0)->received();
        ASSERT_EQ(out.size(), c.failedEnds > 0 ? 5u : 1u);
        EXPECT_EQ(out.back(), Packet(0x75));
        EXPECT_EQ(board(0)->parameters(), kept);
    }
    // A stop is an exchange too: the phase is ended before the stop request goes out.
    board(0)->clearReceived();
    EXPECT_EQ(
        boardcore::WriteParameterSet(slot, p, false,
                                     [&](boardcore::Step step, const uint8_t*, uint32_t, int32_t) {
                                         if (step != boardcore::Step::RequestSent) return;
                                         board(0)->inject(Fault::Overflow);
                                         board(0)->inject(Fault::WriteTimeout);
                                     })
            .code,
        SDK::SDK_ERR_WRITE_DATA);
    EXPECT_EQ(boardcore::StopBoard(slot).code, 0);
    std::vector<Bytes> stopped = board(0)->received();
    ASSERT_EQ(stopped.size(), 6u);
    EXPECT_EQ(stopped[4], zeros);
    EXPECT_EQ(stopped[5], Packet(0x82));
    EXPECT_EQ(board(0)->parameters(), kept);
    EXPECT_EQ(boardcore::ReadParameterSet(slot, false).code, 0);

    // The calibration's data phase is one block.
    board(0)->clearReceived();
    std::array<uint8_t, 31> calib = keptCalib;
    calib[6] = 'Z';
    const boardcore::ExchangeResult r = boardcore::WriteCalibration(
        slot, calib.data(), [&](boardcore::Step step, const uint8_t*, uint32_t, int32_t) {
            if (step == boardcore::Step::RequestSent) board(0)->inject(Fault::Overflow);
        });
    EXPECT_EQ(r.code, SDK::SDK_ERR_WRITE_CALIB);
    const std::vector<Bytes> out = board(0)->received();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1], zeros);
    EXPECT_EQ(board(0)->calibration(), keptCalib);
    EXPECT_EQ(boardcore::ReadCalibration(slot).code, 0);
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

using S = boardcore::Step;
struct Heard {
    std::vector<S> steps;
    boardcore::StepSink sink() {
        return [this](S s, const uint8_t*, uint32_t, int32_t) { steps.push_back(s); };
    }
};

Bytes Of(const RequestPacket& p) {
    return Bytes(p.begin(), p.end());
}

// An older board read by one core call each: the probe answers the board read with its record
// and the board part from byte 54, or with its status alone, after which the board's parameter
// block is read (here one byte longer than its first 64); the probe read gets the same answer.
TEST_F(BoardAccess, OlderBoardAndProbeReadByOneCoreCall) {
    struct Case {
        uint8_t probeStatus;
        int length;  // N of the board part
    };
    for (const Case& c : {Case{0x36, 100}, Case{0x32, 65}}) {
        SCOPED_TRACE(c.probeStatus);
        LVX_Deinit();
        FirmwareIdentity = 6;
        boardsim::BoardConfig cfg = boardsim::BoardConfig::oldBoard(0);
        cfg.scene.probes[0].status = c.probeStatus;
        attach({cfg});
        auto params = board(0)->parameters();
        for (size_t i = 56; i < 256; ++i) params[i] = static_cast<uint8_t>(i);
        params[54] = 0;
        params[55] = static_cast<uint8_t>(c.length);
        board(0)->setParameters(params);
        const auto n = static_cast<long>(c.length);
        DeviceSlot& slot = ContextOf(handle(0));

        board(0)->clearReceived();
        Heard heard;
        const boardcore::OldReadResult r = boardcore::ReadOldBoardSet(slot, heard.sink());
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.stage, boardcore::Stage::Done);
        EXPECT_EQ(heard.steps, (std::vector<S>{S::Stopping, S::RequestSent, S::AnswerRead}));
        ASSERT_FALSE(board(0)->received().empty());
        EXPECT_EQ(board(0)->received().back(), Of(slot.requests[READ_BOARD_OLD]));
        if (c.probeStatus == 0x36) {
            EXPECT_EQ(r.probe.kind, OldProbeRead::Block);
            ASSERT_EQ(r.read.size(), static_cast<size_t>(n + 54));
            EXPECT_EQ(Bytes(r.read.begin() + 54, r.read.end()),
                      Bytes(params.begin() + 54, params.begin() + 54 + n));
            const auto record = board(0)->probeMemory(1);
            EXPECT_EQ(Bytes(r.read.begin(), r.read.begin() + 52),
                      Bytes(record.begin(), record.begin() + 52));
        } else {
            EXPECT_EQ(r.probe.kind, OldProbeRead::Status);
            ASSERT_EQ(r.read.size(), 64u);
            EXPECT_EQ(r.read[5], 0x32);

            Heard block;
            const boardcore::OldReadResult b = boardcore::ReadOldParameterBlock(slot, block.sink());
            EXPECT_EQ(b.code, 0);
            EXPECT_TRUE(b.block.whole);
            EXPECT_EQ(b.read, Bytes(params.begin() + 54, params.begin() + 54 + n));
            EXPECT_EQ(block.steps, (std::vector<S>{S::Stopping, S::RequestSent, S::RequestAnswered,
                                                   S::AnswerRead, S::AnswerRead}));
        }

        Heard probe;
        const boardcore::OldReadResult p = boardcore::ReadOldProbeSet(slot, 500, probe.sink());
        EXPECT_EQ(p.code, 0);
        EXPECT_EQ(p.read, r.read);
        EXPECT_EQ(probe.steps,
                  (std::vector<S>{S::Stopping, S::RequestSent, S::RequestAnswered, S::AnswerRead}));
    }
    // A silent board: no usable answer, whichever read.
    board(0)->inject(Fault::NoAnswer, 2);
    const boardcore::OldReadResult silent = boardcore::ReadOldBoardSet(ContextOf(handle(0)));
    EXPECT_EQ(silent.code, SDK::SDK_ERR_READ_PARAM_SET);
    EXPECT_EQ(silent.stage, boardcore::Stage::Data);
    EXPECT_TRUE(silent.read.empty());
}

// The older board's standard set (stored, erased, refused), calibration (written, read back,
// refused by a wrong echo) and hardware revision, one core call each.
TEST_F(BoardAccess, OlderBoardStandardSetCalibrationAndRevisionByOneCoreCall) {
    FirmwareIdentity = 6;
    const boardsim::BoardConfig cfg = boardsim::BoardConfig::oldBoard(0);
    attach({cfg});
    DeviceSlot& slot = ContextOf(handle(0));
    // The stop before each read drains what a refused one left, as after DSK_Init.
    PurgeBuffer.assign(5 * static_cast<size_t>(FrameLayout.frameSize), 0);

    std::array<uint8_t, 256> set{};
    for (size_t i = 0; i < 256; ++i) set[i] = static_cast<uint8_t>(255 - i);
    set[54] = 0;
    set[55] = 80;
    board(0)->setStandardSet(set);
    const boardcore::OldReadResult stored = boardcore::ReadOldStandardSet(slot);
    EXPECT_EQ(stored.code, 0);
    EXPECT_EQ(stored.read, Bytes(set.begin() + 54, set.begin() + 134));
    board(0)->inject(Fault::WrongChecksum);
    const boardcore::OldReadResult refused = boardcore::ReadOldStandardSet(slot);
    EXPECT_EQ(refused.code, SDK::SDK_ERR_READ_PARAM_SET);
    EXPECT_EQ(refused.stage, boardcore::Stage::Handshake);
    board(0)->eraseStandardSet();
    const boardcore::OldReadResult erased = boardcore::ReadOldStandardSet(slot);
    EXPECT_TRUE(erased.emptyFlash);
    EXPECT_EQ(erased.code, SDK::SDK_ERR_READ_PARAM_SET);

    std::array<uint8_t, 31> calib{};
    for (size_t i = 0; i < calib.size(); ++i) calib[i] = static_cast<uint8_t>(3 * i + 1);
    Heard heard;
    const boardcore::ExchangeResult written =
        boardcore::WriteOldCalibration(slot, calib.data(), heard.sink());
    EXPECT_GE(written.code, 0);
    EXPECT_EQ(written.stage, boardcore::Stage::Done);
    EXPECT_EQ(board(0)->calibration(), calib);
    EXPECT_EQ(heard.steps, (std::vector<S>{S::Stopping, S::RequestSent, S::RequestAnswered,
                                           S::Accepted, S::AnswerRead, S::AnswerRead}));
    const boardcore::ExchangeResult read = boardcore::ReadOldCalibration(slot);
    EXPECT_GE(read.code, 0);
    ASSERT_GE(read.read.size(), 31u);
    EXPECT_EQ(Bytes(read.read.begin(), read.read.begin() + 31), Bytes(calib.begin(), calib.end()));
    board(0)->inject(Fault::WrongChecksum);
    const boardcore::ExchangeResult notEchoed = boardcore::WriteOldCalibration(slot, calib.data());
    EXPECT_EQ(notEchoed.code, SDK::SDK_ERR_WRITE_CALIB);
    EXPECT_EQ(notEchoed.stage, boardcore::Stage::Handshake);

    slot.firmwareVersion.clear();
    const boardcore::ExchangeResult revision = boardcore::ReadHardwareRevision(slot);
    EXPECT_GE(revision.code, 0);
    EXPECT_EQ(slot.firmwareVersion, R4O3_GlobalVars::FormatFirmwareVersion(cfg.firmware.data()));
}

// A firmware-7 board's external command, serial number and header read by one core call each.
TEST_F(BoardAccess, CommandSerialNumberAndHeaderByOneCoreCall) {
    attach(1);
    DeviceSlot& slot = ContextOf(handle(0));
    board(0)->clearReceived();
    const boardcore::ExchangeResult command = boardcore::SendExCommand(slot, 100);
    EXPECT_EQ(command.code, SDK::SDK_CONFIRMATION_OK);
    Bytes block(64, 0);
    block[0] = 100;
    block[10] = 0x0A;
    EXPECT_EQ(board(0)->received(),
              (std::vector<Bytes>{WithChecksum(Packet(0x90), Sum(block.data(), 64)), block}));
    board(0)->inject(Fault::RefusedStatus);
    EXPECT_EQ(boardcore::SendExCommand(slot, 100).code, SDK::SDK_ERR_EX_COMMAND);

    const boardcore::ExchangeResult serial = boardcore::ReadBoardSerialNumber(slot);
    EXPECT_EQ(serial.code, 0);
    const auto calib = board(0)->calibration();
    ASSERT_EQ(serial.read.size(), 64u);
    EXPECT_EQ(Bytes(serial.read.begin() + 6, serial.read.begin() + 14),
              Bytes(calib.begin() + 6, calib.begin() + 14));

    const int32_t hdr = FrameLayout.Hdr;
    const int32_t count = hdr + 20;
    slot.commandBuffer.fill(0xEE);
    const boardcore::ExchangeResult header = boardcore::ReadHeaderData(slot, 7, hdr, count);
    EXPECT_GE(header.code, 0);
    ASSERT_EQ(header.read.size(), static_cast<size_t>(count));
    // Past the header nothing left from before.
    for (int32_t i = hdr; i < count; ++i) EXPECT_EQ(header.read[static_cast<size_t>(i)], 0) << i;
    board(0)->inject(Fault::RefusedStatus);
    const boardcore::ExchangeResult refused = boardcore::ReadHeaderData(slot, 7, hdr, count);
    EXPECT_EQ(refused.code, SDK::SDK_ERR_READ_HEADER);
    EXPECT_EQ(refused.stage, boardcore::Stage::Handshake);
}

// The audio, flow zero, external command and header requests go out as built from the board's
// table, which keeps what later senders find there: the last connector, sum and identity, and
// the audio sum only after a request that could not be sent.
TEST_F(BoardAccess, RequestsGoOutAsBuiltAndTheTableKeepsWhatLaterSendersFind) {
    attach(1);
    DeviceSlot& slot = ContextOf(handle(0));
    const Bytes on = WithChecksum(Packet(0x66), 0x49), off = WithChecksum(Packet(0x66), 0x0A);
    board(0)->inject(Fault::WriteTimeout);
    EXPECT_EQ(boardcore::SetAudio(slot, true, false).stage, boardcore::Stage::Request);
    EXPECT_EQ(Of(slot.requests[AUDIO_USB_LOOP]), on);
    board(0)->clearReceived();
    EXPECT_EQ(boardcore::SetAudio(slot, false, false).code, SDK::SDK_CONFIRMATION_OK);
    ASSERT_FALSE(board(0)->received().empty());
    EXPECT_EQ(board(0)->received()[0], off);
    EXPECT_EQ(Of(slot.requests[AUDIO_USB_LOOP]), Packet(0x66));

    struct Case {
        const char* what;
        std::function<void()> call;
        RequestPacketId id;
        Bytes sent;  // the request, and what the table keeps
    };
    Bytes flow = Packet(0x54);
    flow[10] = 2;
    Bytes header = Packet(0x26);
    std::fill(header.begin() + 10, header.begin() + 63, 7);
    Bytes block(64, 0);
    block[0] = 100;
    block[10] = 0x0A;
    const int32_t hdr = FrameLayout.Hdr;
    const std::vector<Case> cases = {
        {"flow zero", [&] { boardcore::AdjustFlowZero(slot, 2, nullptr); }, FLOW_ZERO_ADJUST, flow},
        {"header", [&] { boardcore::ReadHeaderData(slot, 7, hdr, hdr); }, READ_HEADER_DATA, header},
        {"external command", [&] { boardcore::SendExCommand(slot, 100); }, EX_COMMAND,
         WithChecksum(Packet(0x90), Sum(block.data(), 64))}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        board(0)->clearReceived();
        c.call();
        ASSERT_FALSE(board(0)->received().empty());
        EXPECT_EQ(board(0)->received()[0], c.sent);
        EXPECT_EQ(Of(slot.requests[c.id]), c.sent);
    }
}

// Older boards found and opened by one core call, each connected by one, all disconnected by one:
// the scan fills the slots with the opened boards' handles, the connect takes each board's
// connection data into its slot, the disconnect stops, drains and closes every board.
TEST_F(BoardAccess, OlderBoardsScannedConnectedAndDisconnectedByOneCoreCallEach) {
    FirmwareIdentity = 6;
    boardsim::Bench::instance().configure(
        {boardsim::BoardConfig::oldBoard(0), boardsim::BoardConfig::oldBoard(1)});
    boardsim::Bench::instance().setSpeed(20.0);
    DeviceSlots[2].serialNumber = "left from before";
    DeviceSlots[2].handle = reinterpret_cast<RvUSB_Device>(&DeviceSlots[2]);
    Heard scanned;
    const boardcore::ScanResult scan = boardcore::ScanAndOpenBoards(DeviceSlots, scanned.sink());
    EXPECT_EQ(scan.code, 0);
    EXPECT_EQ(scan.stage, boardcore::Stage::Done);
    EXPECT_EQ(scan.found, 2);
    EXPECT_EQ(scan.opened, 2);
    EXPECT_EQ(scanned.steps, (std::vector<S>{S::Scanned, S::Opened, S::Opened}));
    EXPECT_EQ(deviceCount.load(), 2);
    EXPECT_EQ(DeviceSlots[2].handle, nullptr);
    EXPECT_TRUE(DeviceSlots[2].serialNumber.empty());
    for (size_t b = 0; b < 2; ++b) {
        SCOPED_TRACE(b);
        DeviceSlot& slot = DeviceSlots[b];
        ASSERT_NE(slot.handle, nullptr);
        EXPECT_EQ(H2I(slot.handle), static_cast<int32_t>(b));
        const boardcore::ExchangeResult connected =
            boardcore::ConnectOldBoard(slot, slot.handle, {});
        EXPECT_EQ(connected.code, 0);
        EXPECT_EQ(connected.stage, boardcore::Stage::Done);
        const boardsim::BoardConfig& cfg = board(b)->config();
        EXPECT_EQ(slot.serialNumber.substr(0, 6), cfg.name + "_");
        EXPECT_EQ(slot.serialNumber.size(), 6u + 26u);
        EXPECT_EQ(slot.connectionSummary[0], cfg.application);
        EXPECT_EQ(slot.connectionSummary[1], cfg.hardwareNumber);
        EXPECT_EQ(slot.connectionSummary[2], connected.read[19]);
        EXPECT_NE(slot.connectionSummary[2], 0);
        EXPECT_EQ(slot.uiState, 0);
        board(b)->clearReceived();
    }

    Heard disconnected;
    std::vector<int32_t> boards;
    const boardcore::ExchangeResult r =
        boardcore::DisconnectBoards(DeviceSlots, boardcore::Purge::StopAndDrain,
                                    [&](S step, const uint8_t* bytes, uint32_t size, int32_t code) {
                                        disconnected.sink()(step, bytes, size, code);
                                        boards.push_back(code);
                                    });
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.stage, boardcore::Stage::Done);
    EXPECT_EQ(disconnected.steps,
              (std::vector<S>{S::Stopping, S::Closing, S::Stopping, S::Closing}));
    EXPECT_EQ(boards, (std::vector<int32_t>{0, 0, 1, 1}));
    EXPECT_EQ(deviceCount.load(), 0);
    for (size_t b = 0; b < 2; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(board(b)->received(),
                  std::vector<Bytes>{Of(DeviceSlots[b].requests[STOP_REQUEST])});
        EXPECT_TRUE(DeviceSlots[b].serialNumber.empty());
        int32_t moved = 0;
        EXPECT_EQ(LVX_Write(DeviceSlots[b].handle, DeviceSlots[b].requests[STOP_REQUEST].data(), 64,
                            &moved, 50, 0),
                  LVX_ERR_DEVICE_NOT_OPEN);
    }
}

// A scan that finds nothing usable or cannot open a board ends there; a firmware-7 board's
// disconnect purges its pipe and sends nothing, a board of no known protocol is only closed.
TEST_F(BoardAccess, ScanThatEndsEarlyAndDisconnectByPurge) {
    struct Case {
        const char* what;
        int boards;
        int failingOpen;  // -1 none
        int32_t code;
        boardcore::Stage stage;
        int32_t found, opened, cause;
        std::vector<S> steps;
    };
    const Case cases[] = {
        {"no board", 0, -1, SDK::SDK_ERR_SCAN_NO_DEVICE, boardcore::Stage::Scan, 0, 0, 0, {}},
        {"the open of board 1 fails",
         3,
         1,
         SDK::SDK_ERR_SCAN_OPEN,
         boardcore::Stage::Open,
         3,
         1,
         LVX_ERR_OPEN_ACCESS,
         {S::Scanned, S::Opened, S::Opened}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<boardsim::BoardConfig> configs;
        for (int i = 0; i < c.boards; ++i) configs.push_back(boardsim::BoardConfig::firmware7(i));
        boardsim::Bench::instance().configure(configs);
        if (c.failingOpen >= 0)
            board(static_cast<size_t>(c.failingOpen))->inject(Fault::OpenFails, 1, -3);
        Heard heard;
        const boardcore::ScanResult r = boardcore::ScanAndOpenBoards(DeviceSlots, heard.sink());
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.stage, c.stage);
        EXPECT_EQ(r.found, c.found);
        EXPECT_EQ(r.opened, c.opened);
        EXPECT_EQ(r.cause, c.cause);
        EXPECT_EQ(heard.steps, c.steps);
        EXPECT_EQ(deviceCount.load(), c.stage == boardcore::Stage::Scan ? 0 : c.found);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(DeviceSlots[static_cast<size_t>(i)].handle != nullptr, i <= c.failingOpen)
                << i;
    }

    for (const boardcore::Purge purge : {boardcore::Purge::Pipe, boardcore::Purge::None}) {
        SCOPED_TRACE(static_cast<int>(purge));
        LVX_Deinit();
        attach(1);
        board(0)->clearReceived();
        EXPECT_EQ(boardcore::DisconnectBoards(DeviceSlots, purge).code, 0);
        EXPECT_TRUE(board(0)->received().empty());
        int32_t moved = 0;
        EXPECT_EQ(LVX_Read(handle(0), UsbSpareBuffer.data(), 64, &moved, 50, 0),
                  LVX_ERR_DEVICE_NOT_OPEN);
    }
}

// The measurement stop of two firmware-7 boards by one core call: the stop request to each, the
// wait, the purges, then each board's header check with the stop ID, or the header request alone,
// or nothing. A refused handshake and a header that answers another request (a late answer left
// after the purge) fail the check, and the other board is still checked.
TEST_F(BoardAccess, MeasuringBoardsStoppedAndCheckedByOneCoreCall) {
    using adc::StopCheck;
    using boardcore::AfterStop;
    struct Case {
        const char* what;
        AfterStop after;
        int refused;     // the board whose header handshake is refused, -1 none
        int lateAnswer;  // the board with a late header answer of request 7, -1 none
        int32_t code;
        boardcore::Stage stage;
        StopCheck check;
        int32_t receivedId;
        std::vector<int32_t> checked;  // the Checked steps' outcomes
    };
    const auto ok = static_cast<int32_t>(StopCheck::Ok);
    const Case cases[] = {
        {"both answer",
         AfterStop::HeaderCheck,
         -1,
         -1,
         0,
         boardcore::Stage::Done,
         StopCheck::Ok,
         0,
         {ok, ok}},
        {"board 0 refuses",
         AfterStop::HeaderCheck,
         0,
         -1,
         SDK::SDK_ERR_STOP_HANDSHAKE,
         boardcore::Stage::Handshake,
         StopCheck::Handshake,
         0,
         {static_cast<int32_t>(StopCheck::Handshake), ok}},
        {"board 1 answers late",
         AfterStop::HeaderCheck,
         -1,
         1,
         SDK::SDK_ERR_STOP_HANDSHAKE,
         boardcore::Stage::Data,
         StopCheck::WrongId,
         7,
         {ok, static_cast<int32_t>(StopCheck::WrongId)}},
        {"header request alone",
         AfterStop::HeaderRequest,
         -1,
         -1,
         0,
         boardcore::Stage::Done,
         StopCheck::Ok,
         0,
         {}},
        {"nothing after",
         AfterStop::Nothing,
         -1,
         -1,
         0,
         boardcore::Stage::Done,
         StopCheck::Ok,
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LVX_Deinit();
        attach(2);
        // The header the boards send, which carries the ID in byte 120.
        const auto& l = board(0)->config().layout;
        ASSERT_TRUE(SetRawFrameLayout(l.i, l.q, l.ref, l.header));
        for (size_t b = 0; b < 2; ++b) {
            ASSERT_EQ(boardcore::StartMeasuring(DeviceSlots[b]).code, 0);
            ASSERT_TRUE(board(b)->streaming());
            board(b)->clearReceived();
        }
        if (c.refused >= 0) board(static_cast<size_t>(c.refused))->inject(Fault::RefusedStatus);
        std::vector<S> steps;
        std::vector<int32_t> codes, checked, ids;
        const boardcore::StopResult r = boardcore::StopMeasuring(
            {DeviceSlots.data(), 2}, {20, c.after},
            [&](S step, const uint8_t* bytes, uint32_t size, int32_t code) {
                steps.push_back(step);
                if (step == S::Checked) {
                    checked.push_back(code);
                    ASSERT_EQ(size, 1u);
                    ids.push_back(bytes[0]);
                    return;
                }
                codes.push_back(code);
                if (step == S::Stopped && c.lateAnswer >= 0)
                    SendHeaderRequest(handle(static_cast<size_t>(c.lateAnswer)), 7);
            });
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.stage, c.stage);
        EXPECT_EQ(r.check, c.check);
        EXPECT_EQ(r.receivedId, c.receivedId);
        EXPECT_EQ(r.stopRequest, 0);
        std::vector<S> want{S::RequestReady, S::RequestReady, S::Waiting, S::Stopped};
        want.insert(want.end(), c.checked.size(), S::Checked);
        EXPECT_EQ(steps, want);
        EXPECT_EQ(codes, (std::vector<int32_t>{0, 1, 20, 2}));
        EXPECT_EQ(checked, c.checked);
        if (c.lateAnswer >= 0) {
            EXPECT_EQ(ids, (std::vector<int32_t>{0x42, 7}));
        }
        for (size_t b = 0; b < 2; ++b) {
            SCOPED_TRACE(b);
            EXPECT_FALSE(board(b)->streaming());
            std::vector<Bytes> sent{Of(DeviceSlots[b].requests[STOP_REQUEST])};
            Bytes header = Of(DeviceSlots[b].requests[READ_HEADER_DATA]);
            if (static_cast<int>(b) == c.lateAnswer) {
                std::fill(header.begin() + 10, header.begin() + 63, 7);
                sent.push_back(header);
            }
            std::fill(header.begin() + 10, header.begin() + 63, adc::kStopRequestId);
            if (c.after != AfterStop::Nothing) sent.push_back(header);
            EXPECT_EQ(board(b)->received(), sent);
        }
    }
}

}  // namespace
