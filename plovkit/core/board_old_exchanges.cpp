// The older protocol's reads (firmware older than 6.6): no handshake, a request and its answer,
// then the blocks the board or its probe sends after it.
#include <algorithm>

#include "R4O3_GlobalVars.h"
#include "SDK.h"
#include "board_access.h"
#include "board_exchanges.h"
#include "board_lock.h"
#include "board_steps.h"
#include "request_packets.h"
#include "sys.h"

namespace gv = Globalvariables;

namespace boardcore {
namespace {

// The pause ReadHardwareRevision makes between its request and the read of the answer.
constexpr int32_t kRevisionWaitMs = 50;

// The transport's result is dropped on purpose of the flow: a failed stop does not end the
// exchange, and the request that follows reports its own result. The caller already holds the
// board's slot lock.
void StopAndDrain(DeviceSlot& board, const StepSink& sink) {
    Tell(sink, Step::Stopping, nullptr, 0, 0);
    gv::SendStopAndDrain(board.handle, kStopTimeoutMs);
}

// The probe's answer after a board or probe read request.
void TakeProbeAnswer(DeviceSlot& board, OldReadResult& r, int32_t failed, const StepSink& sink) {
    // The whole answer stays in the result, so a caller can still tell a silent probe from a
    // refused length or an incomplete block after they share one error code.
    r.probe = gv::ReadOldProbeAnswer(board.handle, kRequestTimeoutMs);
    const uint8_t* first = r.probe.block.data();
    Tell(sink, Step::AnswerRead, first, 64, r.probe.firstRead.result);
    switch (r.probe.kind) {
        case gv::OldProbeRead::Status:
            // A status answer counts as a success: code and stage keep their starting values, and
            // the caller tells it from a block by `probe.kind`.
            r.read.assign(first, first + 64);
            return;
        case gv::OldProbeRead::Block:
            // The 54 bytes ahead of the block are kept too, so N = 200 gives 254 bytes.
            r.read.assign(first, first + r.probe.length + 54);
            return;
        // Silent, RefusedLength and Incomplete end here. `failed` lets the board read and the
        // probe read share this path with different error codes.
        default:
            r.code = failed;
            r.stage = Stage::Data;
            return;
    }
}

// A request sent with its 64-byte confirmation into the emptied receive block.
int32_t RequestWithConfirmation(DeviceSlot& board, const RequestPacket& request, int32_t timeoutMs,
                                const StepSink& sink) {
    auto& answer = board.receiveBlock;
    // Emptied first, so bytes of an earlier answer cannot pass for this confirmation when the
    // callers compare checksums.
    answer.fill(0);
    const int32_t sent =
        gv::SendRequestPacket(board.handle, request.data(), timeoutMs, answer.data(), 64);
    // Write and confirmation are one transport call, so both steps carry the same result, also
    // when it failed.
    Tell(sink, Step::RequestSent, request.data(), 64, sent);
    Tell(sink, Step::RequestAnswered, answer.data(), 64, sent);
    return sent;
}

// The rest of a parameter block after its first 64 bytes.
void TakeParameterRest(DeviceSlot& board, OldReadResult& r, const gv::TransferResult& first,
                       const StepSink& sink) {
    r.block = gv::ReadOldParameterRest(board.handle, r.part.data(), first, r.rest.data(),
                                       kRequestTimeoutMs);
    if (r.block.restRead)
        Tell(sink, Step::AnswerRead, r.rest.data(),
             static_cast<uint32_t>(std::max(r.block.length - 64, 0)), 0);
    // Nothing goes into `read` unless the block is whole; the parts received so far stay in `part`
    // and `rest`.
    if (!r.block.whole) {
        r.code = SDK::SDK_ERR_READ_PARAM_SET;
        r.stage = Stage::Data;
        return;
    }
    r.read.assign(r.part.begin(), r.part.end());
    // N = 150 appends 86 bytes to the first part. A block of 64 bytes or fewer keeps the full
    // first part, so `read` can be longer than N.
    if (r.block.length > 64)
        r.read.insert(r.read.end(), r.rest.begin(), r.rest.begin() + (r.block.length - 64));
}

}  // namespace

// The request has no confirmation of its own: the next bytes read are taken as the probe's answer.
// That is why the stop and drain come first, since leftover measuring frames would be read in its
// place.
OldReadResult ReadOldBoardSet(DeviceSlot& board, const StepSink& sink) {
    const gv::SlotLock hold(board);
    StopAndDrain(board, sink);
    OldReadResult r;
    const int32_t sent = gv::SendOldBoardReadRequest(board.handle, kRequestTimeoutMs);
    Tell(sink, Step::RequestSent, board.requests[gv::READ_BOARD_OLD].data(), 64, sent);
    if (sent < 0) {
        r.code = sent;
        r.stage = Stage::Request;
        return r;
    }
    TakeProbeAnswer(board, r, SDK::SDK_ERR_READ_PARAM_SET, sink);
    return r;
}

// The caller's timeout covers only the request and its confirmation; the probe's answer is read
// with kRequestTimeoutMs.
OldReadResult ReadOldProbeSet(DeviceSlot& board, int32_t timeoutMs, const StepSink& sink) {
    const gv::SlotLock hold(board);
    StopAndDrain(board, sink);
    OldReadResult r;
    const int32_t sent = RequestWithConfirmation(board, board.requests[gv::READ_PROBE],
                                                 gv::UsableTimeout(timeoutMs), sink);
    if (sent < 0) {
        r.code = sent;
        r.stage = Stage::Request;
        return r;
    }
    TakeProbeAnswer(board, r, SDK::SDK_ERR_READ_PROBE, sink);
    return r;
}

OldReadResult ReadOldParameterBlock(DeviceSlot& board, const StepSink& sink) {
    const gv::SlotLock hold(board);
    StopAndDrain(board, sink);
    OldReadResult r;
    // The result is not checked here; the following read decides. If that read fails or comes
    // short, the block is not whole and the caller gets SDK_ERR_READ_PARAM_SET at Stage::Data.
    RequestWithConfirmation(board, board.requests[gv::READ_BOARD], kRequestTimeoutMs, sink);
    const gv::TransferResult first =
        gv::ReadBoardBytes(board.handle, r.part.data(), 64, kRequestTimeoutMs, 0);
    Tell(sink, Step::AnswerRead, r.part.data(), 64, first.result);
    TakeParameterRest(board, r, first, sink);
    return r;
}

OldReadResult ReadOldStandardSet(DeviceSlot& board, const StepSink& sink) {
    const gv::SlotLock hold(board);
    StopAndDrain(board, sink);
    OldReadResult r;
    const RequestPacket& request = board.requests[gv::READ_BOARD_STD];
    const int32_t sent = RequestWithConfirmation(board, request, kRequestTimeoutMs, sink);
    if (sent < 0) {
        r.code = sent;
        r.stage = Stage::Request;
        return r;
    }
    // The confirmation has to carry the checksum of the request. On a mismatch the exchange ends
    // before any block is read.
    if (reqpkt::Checksum(board.receiveBlock.data()) != reqpkt::Checksum(request.data())) {
        r.code = SDK::SDK_ERR_READ_PARAM_SET;
        r.stage = Stage::Handshake;
        return r;
    }
    const gv::TransferResult first =
        gv::ReadBoardBytes(board.handle, r.part.data(), 64, kRequestTimeoutMs, 0);
    // A framed packet with 0x74 in byte 3 is a reply, not a parameter block. It is sorted out
    // before TakeParameterRest, which would take its byte 1 for the block's length.
    if (reqpkt::Framed(r.part.data()) && r.part[3] == 0x74) {
        r.emptyFlash = true;
        r.code = SDK::SDK_ERR_READ_PARAM_SET;
        r.stage = Stage::Data;
        return r;
    }
    Tell(sink, Step::AnswerRead, r.part.data(), 64, first.result);
    TakeParameterRest(board, r, first, sink);
    return r;
}

// Unlike the reads with a confirmation, this one writes the request alone, pauses, then fetches
// the single answer with a separate read. Its outcome is also kept in the slot as
// `firmwareVersion`.
ExchangeResult ReadHardwareRevision(DeviceSlot& board, const StepSink& sink) {
    const gv::SlotLock hold(board);
    StopAndDrain(board, sink);
    const RequestPacket& request = board.requests[gv::READ_SW_VERSION];
    const int32_t sent = gv::SendRequestPacket(board.handle, request.data(), kRequestTimeoutMs);
    Tell(sink, Step::RequestSent, request.data(), 64, sent);
    if (sent < 0) return {sent, Stage::Request};
    Tell(sink, Step::Waiting, nullptr, 0, kRevisionWaitMs);
    sys::sleepMs(kRevisionWaitMs);
    auto& answer = board.receiveBlock;
    answer.fill(0);
    const int32_t read =
        gv::ReadBoardBytes(board.handle, answer.data(), 64, kRequestTimeoutMs, 0).result;
    Tell(sink, Step::AnswerRead, answer.data(), 64, read);
    if (read < 0) return {read, Stage::Data};
    {
        // The slot lock keeps other exchanges out; `held` covers just this assignment, so code
        // that takes only `held` need not wait for a whole exchange.
        const std::lock_guard held(board.held);
        board.firmwareVersion = R4O3_GlobalVars::FormatFirmwareVersion(answer.data() + 10);
    }
    ExchangeResult r(read, Stage::Done);
    r.read.assign(answer.begin(), answer.end());
    return r;
}

ExchangeResult ReadOldCalibration(DeviceSlot& board, const StepSink& sink) {
    const gv::SlotLock hold(board);
    StopAndDrain(board, sink);
    const int32_t sent = RequestWithConfirmation(
        board, board.requests[gv::READ_CALI_DAC_SN_INQUIRY], kRequestTimeoutMs, sink);
    if (sent < 0) return {sent, Stage::Request};
    auto& answer = board.receiveBlock;
    // The same block held the confirmation, so it is emptied again before the data arrives.
    answer.fill(0);
    const gv::TransferResult read =
        gv::ReadBoardBytes(board.handle, answer.data(), 64, kRequestTimeoutMs, 0);
    Tell(sink, Step::AnswerRead, answer.data(), 64, read.result);
    ExchangeResult r(read.result, read.result < 0 ? Stage::Data : Stage::Done);
    if (read.result >= 0)
        r.read.assign(answer.begin(), answer.begin() + std::clamp<int32_t>(read.count, 0, 64));
    return r;
}

// `calib` must point to kCalibBytes readable bytes. The checksum over them goes into the request
// and is then expected back in the confirmation.
ExchangeResult WriteOldCalibration(DeviceSlot& board, const uint8_t* calib, const StepSink& sink) {
    const gv::SlotLock hold(board);
    const uint16_t checksum = gv::DataBlockChecksum(calib, kCalibBytes);
    gv::PrepareOldCalibWriteRequest(board, calib, checksum);
    StopAndDrain(board, sink);
    const int32_t sent = RequestWithConfirmation(board, board.sendBlock, kRequestTimeoutMs, sink);
    if (sent < 0) return {sent, Stage::Request};
    auto& answer = board.receiveBlock;
    // High byte first: 0x12 and 0x34 give 0x1234. The sum is compared as an int, so nothing is cut
    // off.
    const bool echoed = answer[1] * 256 + answer[2] == checksum;
    // A wrong echo does not return yet. The two acknowledgements are still read, or they could be
    // taken for the answer to a later request.
    Tell(sink, Step::Accepted, nullptr, 0, echoed ? 0 : SDK::SDK_ERR_WRITE_CALIB);
    // Each controller acknowledges the write with its own answer.
    auto& block = board.commandBuffer;
    int32_t last = 0;
    for (int k = 0; k < 2; ++k) {
        // The acknowledgements go into `commandBuffer`, because the confirmation in `receiveBlock`
        // is still needed for the result.
        block.fill(0);
        last = gv::ReadBoardBytes(board.handle, block.data(), 64, kRequestTimeoutMs, 0).result;
        Tell(sink, Step::AnswerRead, block.data(), 64, last);
        // A failed acknowledgement outranks a wrong echo: the caller then sees
        // Stage::Confirmation, not Stage::Handshake.
        if (last < 0) return {last, Stage::Confirmation};
    }
    ExchangeResult r = echoed ? ExchangeResult(last, Stage::Done)
                              : ExchangeResult(SDK::SDK_ERR_WRITE_CALIB, Stage::Handshake);
    r.read.assign(answer.begin(), answer.end());
    return r;
}

}  // namespace boardcore
