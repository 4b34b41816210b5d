// The board, probe and calibration reads and writes of both protocols, one transfer at a time:
// the requests built from the prepared packets, the parameter arrays and their checksums, the
// data blocks after them and the answers. The handshake and confirmation checks in between are
// R4O3_GlobalVars'; the answers are read with ReadBoardBytes.
#pragma once

#include <cstdint>
#include <functional>

#include "Globalvariables.h"
#include "board_transfers.h"
#include "linkvex.h"

namespace Globalvariables {

// ---- data blocks ----

// A data block written as 64-byte packets followed by the rest under 64 bytes.
struct PacketedBlock {
    const uint8_t* data = nullptr;
    uint32_t bytes = 0;
    bool emptyRest = false;      // an empty rest is written too
    bool stopAtFailure = false;  // a failed packet ends the block
};
// Called after each packet written: the packet, its size, whether it is the rest.
using PacketSent = std::function<void(const uint8_t* packet, uint32_t bytes, bool rest)>;
// Writes `block`; the last write's result, 0 when nothing was written.
int32_t WriteInPackets(RvUSB_Device handle, const PacketedBlock& block, int32_t timeoutMs,
                       const PacketSent& sent);

// ---- firmware-7 commands ----

// The probe write request 0x37 announcing `checksum` in the board's send block; its answer block
// emptied.
void PrepareProbeWriteRequest(DeviceSlot& board, uint16_t checksum);

// ---- old protocol ----

// The board or standard set write request announcing `checksum`, built in the command buffer;
// its confirmation read into the answer block.
int32_t RequestOldParamWrite(RvUSB_Device handle, bool standardSet, uint16_t checksum,
                             int32_t timeoutMs);
// The calibration write request carrying the 31-byte calibration record `calib` and announcing
// `checksum`, in the send block; sent with its answer by SendRequestPacket.
void PrepareOldCalibWriteRequest(DeviceSlot& board, const uint8_t* calib, uint16_t checksum);

}  // namespace Globalvariables
