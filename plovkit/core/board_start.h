// The exchanges around a measurement: the start request, real or with the board's own simulated
// signal, the connection check before a start, and the frame read of a measuring board.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Globalvariables.h"
#include "board_transfers.h"

namespace Globalvariables {

// The start request 0x80 as given (the prepared packet or a simulated start); 500 ms. The
// transport's result; the bytes sent go into `written`.
int32_t SendStartRequest(RvUSB_Device handle, const RequestPacket& request, int32_t* written);

// A copy of the prepared start request asking for the board's simulated signal: byte 10 = 1 and
// the four values big-endian in bytes 11 to 18.
RequestPacket SimulatedStartRequest(uint16_t amplitude, uint16_t slope, uint16_t bubbleFrequency,
                                    uint16_t dopplerFrequency);

// The connection check before a start: up to 64 bytes read from the board into the shared
// receive buffer, 50 ms. Any bytes that were waiting are consumed.
enum class StartConnection { Readable, Idle, NotFound, ReadError };
struct StartConnectionCheck {
    TransferResult read;
    // Idle: a time-out with nothing sent; NotFound: not found with nothing sent.
    StartConnection state = StartConnection::Readable;
};
StartConnectionCheck CheckConnectionBeforeStart(RvUSB_Device handle);

// What one pass of a reading thread read.
enum class FrameRead { Frame, Missed, ConnectionLost };
// Reads one frame of `frameSize` bytes into `buffer` of `capacity` bytes. A frame no such buffer
// holds is not read: the pass waits at most 100 ms of `timeoutMs` instead. A lost connection has
// already asked the GUI thread for the device reset.
FrameRead ReadMeasuringFrame(RvUSB_Device handle, uint8_t* buffer, size_t capacity,
                             int32_t frameSize, int32_t* count, int32_t timeoutMs);

}  // namespace Globalvariables
