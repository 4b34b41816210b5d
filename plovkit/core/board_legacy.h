// The old protocol (firmware older than 6.6): the board read request 0x30, which the probe
// answers, the parameter and probe read requests, the blocks the board sends after them without
// handshake, and the old boards' stop with the drain of what they still send. Every length a
// board announces is checked before it moves a byte.
#pragma once

#include <array>
#include <cstdint>

#include "Globalvariables.h"
#include "board_transfers.h"

namespace Globalvariables {

// A board part fits para_arr from byte 54 on.
inline constexpr int32_t kOldBlockMax = 256 - 54;

// The board read request 0x30 as prepared, a write only; the transport's result.
int32_t SendOldBoardReadRequest(RvUSB_Device handle, int32_t timeoutMs);
// The parameter request 0x75, its 64-byte confirmation into `answer`; the transport's result.
int32_t SendOldParameterRequest(RvUSB_Device handle, uint8_t* answer, int32_t timeoutMs);
// The probe read request, its 64-byte confirmation into `answer`; the transport's result.
int32_t SendOldProbeRequest(RvUSB_Device handle, uint8_t* answer, int32_t timeoutMs);

// The probe's answer to the board read request. Its first 64 bytes are a short answer (length
// 10, the probe status in byte 5) or the start of the probe's parameter block, whose length N
// bytes 54 and 55 give; the block's other N - 10 bytes follow in one transfer.
enum class OldProbeRead {
    Silent,         // fewer than 64 bytes, or a failed read
    Status,         // the short answer
    RefusedLength,  // N below 11 or beyond para_arr
    Incomplete,     // the rest failed or came short
    Block,          // the whole block, N + 54 bytes
};
struct OldProbeAnswer {
    OldProbeRead kind = OldProbeRead::Silent;
    bool shortAnswer = false;  // bytes 54 and 55 announce the short answer
    int32_t length = 0;        // N
    TransferResult firstRead;
    TransferResult restRead;
    int32_t restLength = 0;
    std::array<uint8_t, 309> block{};  // the first part in bytes 0..63, then the rest
};
OldProbeAnswer ReadOldProbeAnswer(RvUSB_Device handle, int32_t timeoutMs);
// The probe's block into para_arr from byte 0 on.
void PlaceOldProbeBlock(const OldProbeAnswer& answer);

// The board's parameter block after the parameter request: a first part of 64 bytes whose byte
// 1 is the block's length N, and when N > 64 the rest, N - 64 bytes.
struct OldParameterBlock {
    int32_t length = 0;
    // N announces at least its length and the size entry, fits para_arr, and every byte came.
    bool whole = false;
    bool restRead = false;
};
// After the first part's read: the rest into `rest` (256 bytes) when the first part announces a
// usable block longer than 64 bytes.
OldParameterBlock ReadOldParameterRest(RvUSB_Device handle, const uint8_t* first,
                                       const TransferResult& firstRead, uint8_t* rest,
                                       int32_t timeoutMs);
// The first part into para_arr bytes 54..117, the rest from byte 118 on.
void PlaceOldParameterBlock(const uint8_t* first, const uint8_t* rest, int32_t length);

// The stop request of an old board with the drain of up to five frames it still sends in the
// answer; `timeoutMs` as the transport may be given it. The transport's result.
int32_t SendStopAndDrain(RvUSB_Device handle, int32_t timeoutMs);

}  // namespace Globalvariables
