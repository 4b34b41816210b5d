// The board, probe and calibration reads and writes of both protocols, one transfer at a time:
// the requests built from the prepared packets, the parameter arrays and their checksums, the
// data blocks after them and the answers. The handshake and confirmation checks in between are
// R4O3_GlobalVars'; the answers are read with ReadBoardBytes.
#pragma once

#include <cstdint>
#include <functional>

#include "board_exchange.h"
#include "linkvex.h"

namespace Globalvariables {

// A request whose data block follows it: the transport's result and the checksum it announced.
struct AnnouncedRequest {
    int32_t result = 0;
    uint16_t checksum = 0;
};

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

// The board or standard set write request 0x77/0x78 announcing `checksum`, built in the send
// block and written.
int32_t SendParamWriteRequest(RvUSB_Device handle, bool standardSet, uint16_t checksum,
                              int32_t timeoutMs);
// The probe write request 0x37 announcing `checksum` in the send block; the answer block emptied.
void PrepareProbeWriteRequest(uint16_t checksum);
// The watchdog interval request 0x27 in the send block, announcing the checksum of the interval
// block; then the interval block itself in the send block, written.
AnnouncedRequest SendWatchdogIntervalRequest(RvUSB_Device handle, uint16_t interval,
                                             int32_t timeoutMs);
int32_t WriteWatchdogIntervalBlock(RvUSB_Device handle, uint16_t interval, int32_t timeoutMs);
// Audio on or off inside the measuring loop: the prepared packet written with transport logging.
int32_t SendAudioRequest(RvUSB_Device handle, bool on, int32_t timeoutMs);
// Audio in the USB loop: the prepared packet 0x66 announcing the checksum of the audio block;
// then the audio block (every byte 1 for on, 0 for off; byte 10 0x0A) in the send block, written.
AnnouncedRequest SendAudioLoopRequest(RvUSB_Device handle, bool on, int32_t timeoutMs);
int32_t WriteAudioBlock(RvUSB_Device handle, bool on, int32_t timeoutMs);
// The calibration record after its write request's handshake, in the send block.
int32_t SendCalibBlock(RvUSB_Device handle, int32_t timeoutMs);

// ---- old protocol ----

// The board or standard set write request announcing `checksum`, built in the command buffer;
// its confirmation read into the answer block.
int32_t RequestOldParamWrite(RvUSB_Device handle, bool standardSet, uint16_t checksum,
                             int32_t timeoutMs);
// The calibration write request carrying the calibration record and announcing `checksum`, in
// the send block; sent with its answer by SendRequestPacket.
void PrepareOldCalibWriteRequest(uint16_t checksum);

}  // namespace Globalvariables
