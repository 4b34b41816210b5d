#include "board_access.h"

#include <algorithm>
#include <array>

#include "Globalvariables.h"
#include "request_packets.h"

namespace Globalvariables {

namespace {

// The watchdog interval block: the interval big-endian in bytes 0 and 1, the rest 0.
void WatchdogIntervalBlock(RequestPacket& block, uint16_t interval) {
    block.fill(0);
    block[0] = static_cast<uint8_t>(interval >> 8);
    block[1] = static_cast<uint8_t>(interval & 0xFF);
}

void AudioBlock(RequestPacket& block, bool on) {
    block.fill(on ? 0x01 : 0x00);
    block[10] = 0x0A;
}

// Sends `request` announcing the checksum of `block`.
AnnouncedRequest Announce(RvUSB_Device handle, RequestPacket& request, const RequestPacket& block,
                          int32_t timeoutMs) {
    AnnouncedRequest r;
    r.checksum = DataBlockChecksum(block.data(), block.size());
    SetRequestChecksum(request, r.checksum);
    r.result = SendRequestPacket(handle, request.data(), timeoutMs);
    return r;
}

}  // namespace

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

int32_t SendParamWriteRequest(RvUSB_Device handle, bool standardSet, uint16_t checksum,
                              int32_t timeoutMs) {
    RequestPacket& request = UsbSendBlock;
    request = RequestPackets[standardSet ? WRITE_BOARD_STD : WRITE_BOARD];
    SetRequestChecksum(request, checksum);
    return WriteBoardBytes(handle, request.data(), 64, timeoutMs);
}

void PrepareProbeWriteRequest(uint16_t checksum) {
    UsbReceiveBlock.fill(0);
    UsbSendBlock = RequestPackets[PROBE_WRITE];
    SetRequestChecksum(UsbSendBlock, checksum);
}

AnnouncedRequest SendWatchdogIntervalRequest(RvUSB_Device handle, uint16_t interval,
                                             int32_t timeoutMs) {
    RequestPacket block;
    WatchdogIntervalBlock(block, interval);
    UsbSendBlock = RequestPackets[WATCHDOG_INTERVAL];
    return Announce(handle, UsbSendBlock, block, timeoutMs);
}

int32_t WriteWatchdogIntervalBlock(RvUSB_Device handle, uint16_t interval, int32_t timeoutMs) {
    WatchdogIntervalBlock(UsbSendBlock, interval);
    return WriteBoardBytes(handle, UsbSendBlock.data(), 64, timeoutMs);
}

int32_t SendAudioRequest(RvUSB_Device handle, bool on, int32_t timeoutMs) {
    const RequestPacket& request = RequestPackets[on ? AUDIO_ON : AUDIO_OFF];
    return WriteBoardBytes(handle, request.data(), 64, timeoutMs, 1);
}

AnnouncedRequest SendAudioLoopRequest(RvUSB_Device handle, bool on, int32_t timeoutMs) {
    RequestPacket block;
    AudioBlock(block, on);
    return Announce(handle, RequestPackets[AUDIO_USB_LOOP], block, timeoutMs);
}

int32_t WriteAudioBlock(RvUSB_Device handle, bool on, int32_t timeoutMs) {
    AudioBlock(UsbSendBlock, on);
    return WriteBoardBytes(handle, UsbSendBlock.data(), 64, timeoutMs);
}

int32_t SendCalibBlock(RvUSB_Device handle, int32_t timeoutMs) {
    RequestPacket& buffer = UsbSendBlock;
    const U_vextypes::calib_arr& calib = *calib_arr_ref;
    buffer.fill(0);
    std::copy(calib.begin(), calib.end(), buffer.begin());
    return SendRequestPacket(handle, buffer.data(), timeoutMs);
}

int32_t RequestOldParamWrite(RvUSB_Device handle, bool standardSet, uint16_t checksum,
                             int32_t timeoutMs) {
    auto& buffer = UsbCommandBuffer;
    UsbReceiveBlock.fill(0);
    buffer.fill(0);
    const RequestPacket& prepared = RequestPackets[standardSet ? WRITE_BOARD_STD : WRITE_BOARD];
    std::copy(prepared.begin(), prepared.end(), buffer.begin());
    buffer[1] = static_cast<uint8_t>(checksum >> 8);
    buffer[2] = static_cast<uint8_t>(checksum & 0xFF);
    return SendRequestPacket(handle, buffer.data(), timeoutMs, UsbReceiveBlock.data(), 64);
}

void PrepareOldCalibWriteRequest(uint16_t checksum) {
    // The code in bytes 3 to 9, the calibration record from byte 10, zeros after it.
    RequestPacket& request = UsbSendBlock;
    request = reqpkt::WithChecksum(reqpkt::Request(0x67), checksum);
    std::fill(request.begin() + 10, request.end() - 1, 0);
    std::copy_n(calib_arr_ref->begin(), 31, request.begin() + 10);
}

}  // namespace Globalvariables
