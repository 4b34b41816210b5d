/*
 * Sends the prepared old-protocol requests and takes in the blocks that follow them. Reading and
 * placing are separate steps: a read gathers a block into the caller's memory and judges it, and a
 * place function copies it into para_arr, so a caller can drop a refused block before para_arr
 * changes. No slot lock is taken here, so the caller holds the board from the request to the last
 * read.
 */
#include "board_legacy.h"

#include <algorithm>

namespace Globalvariables {

int32_t SendOldBoardReadRequest(RvUSB_Device handle, int32_t timeoutMs) {
    return SendRequestPacket(handle, ContextOf(handle).requests[READ_BOARD_OLD].data(), timeoutMs);
}

int32_t SendOldParameterRequest(RvUSB_Device handle, uint8_t* answer, int32_t timeoutMs) {
    return SendRequestPacket(handle, ContextOf(handle).requests[READ_BOARD].data(), timeoutMs,
                             answer, 64);
}

int32_t SendOldProbeRequest(RvUSB_Device handle, uint8_t* answer, int32_t timeoutMs) {
    return SendRequestPacket(handle, ContextOf(handle).requests[READ_PROBE].data(), timeoutMs,
                             answer, 64);
}

OldProbeAnswer ReadOldProbeAnswer(RvUSB_Device handle, int32_t timeoutMs) {
    OldProbeAnswer a;
    uint8_t* first = a.block.data();
    a.firstRead = ReadBoardBytes(handle, first, 64, timeoutMs, 0);
    // High byte first: 0 and 200 give N = 200.
    a.length = 256 * first[54] + first[55];
    a.shortAnswer = first[54] == 0 && first[55] == 10;
    // The first transfer is always 64 bytes; anything less is silence, not a probe answer.
    if (a.firstRead.result < 0 || a.firstRead.count < 64) return a;
    if (a.shortAnswer) {
        a.kind = OldProbeRead::Status;
        return a;
    }
    if (a.length < 11 || a.length > kOldBlockMax) {
        a.kind = OldProbeRead::RefusedLength;
        return a;
    }
    // Bytes 54 to 63 of the first part already belong to the N bytes. N = 200 leaves 190, and 64 +
    // 190 = 254 = N + 54.
    a.restLength = a.length - 10;
    a.restRead = ReadBoardBytes(handle, first + 64, a.restLength, timeoutMs, 0);
    const bool whole = a.restRead.result >= 0 && a.restRead.count == a.restLength;
    a.kind = whole ? OldProbeRead::Block : OldProbeRead::Incomplete;
    return a;
}

void PlaceOldProbeBlock(const OldProbeAnswer& answer) {
    // Call it for OldProbeRead::Block only: that kind caps N at 202, which fills exactly 256
    // bytes.
    std::copy_n(answer.block.begin(), answer.length + 54, para_arr_ref->begin());
}

OldParameterBlock ReadOldParameterRest(RvUSB_Device handle, const uint8_t* first,
                                       const TransferResult& firstRead, uint8_t* rest,
                                       int32_t timeoutMs) {
    OldParameterBlock b;
    b.length = first[1];
    const int32_t n = b.length;
    // A short block needs only its own bytes: N = 40 passes with 40 received, N = 150 needs all
    // 64.
    b.whole =
        firstRead.result >= 0 && n >= 3 && n <= kOldBlockMax && firstRead.count >= std::min(n, 64);
    if (b.whole && n > 64) {
        const TransferResult r = ReadBoardBytes(handle, rest, n - 64, timeoutMs, 0);
        b.restRead = true;
        b.whole = r.result >= 0 && r.count == n - 64;
    }
    return b;
}

void PlaceOldParameterBlock(const uint8_t* first, const uint8_t* rest, int32_t length) {
    U_vextypes::para_arr& p = *para_arr_ref;
    // All 64 bytes are copied even for a smaller N. The largest rest, 202 - 64 = 138 bytes, ends
    // at byte 256.
    std::copy_n(first, 64, p.begin() + 54);
    if (length > 64) std::copy_n(rest, length - 64, p.begin() + 118);
}

int32_t SendStopAndDrain(RvUSB_Device handle, int32_t timeoutMs) {
    // A negative frame size counts as 0. With 1000-byte frames and a 4096-byte buffer, the 5000
    // wanted bytes are cut to 4096.
    const size_t want = static_cast<size_t>(std::max(FrameLayout.frameSize, 0)) * 5;
    const bool haveBuffer = !PurgeBuffer.empty();
    const int32_t length = static_cast<int32_t>(std::min(PurgeBuffer.size(), want));
    ContextOf(handle).measuring = false;
    return SendRequestPacket(handle, ContextOf(handle).requests[STOP_REQUEST].data(),
                             UsableTimeout(timeoutMs), haveBuffer ? PurgeBuffer.data() : nullptr,
                             haveBuffer ? length : 0);
}

}  // namespace Globalvariables
