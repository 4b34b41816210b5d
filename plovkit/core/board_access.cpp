#include "board_access.h"

#include <algorithm>
#include <array>

#include "Globalvariables.h"
#include "request_packets.h"

namespace Globalvariables {

int32_t WriteInPackets(RvUSB_Device handle, const PacketedBlock& block, int32_t timeoutMs,
                       const PacketSent& sent) {
    const uint32_t whole = block.bytes / 64, rest = block.bytes - 64 * whole;
    int32_t result = 0;
    for (uint32_t k = 0; k < whole; ++k) {
        if (block.stopAtFailure && result < 0) return result;
        const uint8_t* packet = block.data + 64 * k;
        result = WriteBoardBytes(handle, packet, 64, timeoutMs);
        if (sent) sent(packet, 64, false);
    }
    if (rest == 0 && !block.emptyRest) return result;
    if (block.stopAtFailure && result < 0) return result;
    const uint8_t* packet = block.data + 64 * whole;
    result = WriteBoardBytes(handle, packet, static_cast<int32_t>(rest), timeoutMs);
    if (sent) sent(packet, rest, true);
    return result;
}

void PrepareProbeWriteRequest(DeviceSlot& board, uint16_t checksum) {
    board.receiveBlock.fill(0);
    board.sendBlock = board.requests[PROBE_WRITE];
    SetRequestChecksum(board.sendBlock, checksum);
}

int32_t RequestOldParamWrite(RvUSB_Device handle, bool standardSet, uint16_t checksum,
                             int32_t timeoutMs) {
    DeviceSlot& board = ContextOf(handle);
    auto& buffer = board.commandBuffer;
    board.receiveBlock.fill(0);
    buffer.fill(0);
    const RequestPacket& prepared = board.requests[standardSet ? WRITE_BOARD_STD : WRITE_BOARD];
    std::copy(prepared.begin(), prepared.end(), buffer.begin());
    buffer[1] = static_cast<uint8_t>(checksum >> 8);
    buffer[2] = static_cast<uint8_t>(checksum & 0xFF);
    return SendRequestPacket(handle, buffer.data(), timeoutMs, board.receiveBlock.data(), 64);
}

void PrepareOldCalibWriteRequest(DeviceSlot& board, const uint8_t* calib, uint16_t checksum) {
    // The code in bytes 3 to 9, the calibration record from byte 10, zeros after it.
    RequestPacket& request = board.sendBlock;
    request = reqpkt::WithChecksum(reqpkt::Request(RequestCode(WRITE_CALIB)), checksum);
    std::fill(request.begin() + 10, request.end() - 1, 0);
    std::copy_n(calib, 31, request.begin() + 10);
}

}  // namespace Globalvariables
