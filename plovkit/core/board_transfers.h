// Single transfers with one board: the steps of the whole exchanges (board_exchanges.h), which
// the service form and the exports use too: the stop request, the header-data request, the
// calibration inquiry, a request packet, the write of bytes to a board and the read of its
// answer, the watchdog reset, and the header check that ends a stop.
#pragma once

#include <cstdint>

#include "linkvex.h"

namespace Globalvariables {

// What one read from a board gave: the transport's result and the bytes received.
struct TransferResult {
    int32_t result = 0;
    int32_t count = 0;
};

// The stop request 0x82; the transport's result, the bytes sent into `written` when given.
int32_t SendStopRequest(RvUSB_Device handle, int32_t timeoutMs, int32_t* written = nullptr);
// The header-data request 0x26 carrying `id` in bytes 10 to 62, which the board's table keeps;
// the transport's result.
int32_t SendHeaderRequest(RvUSB_Device handle, uint8_t id);
// The calibration inquiry, its 64-byte confirmation into `answer`; the transport's result.
int32_t SendCalibrationInquiry(RvUSB_Device handle, uint8_t* answer, int32_t timeoutMs);
// The watchdog reset request; the transport's result, the bytes sent into `written`.
int32_t SendWatchdogReset(RvUSB_Device handle, int32_t timeoutMs, int32_t* written);
// `bytes` bytes the board sends (a header after its request's handshake, an answer block) into
// `into`.
TransferResult ReadBoardBytes(RvUSB_Device handle, uint8_t* into, int32_t bytes, int32_t timeoutMs,
                              int32_t log);
// `bytes` bytes from `from` to the board; the transport's result, the bytes sent into `written`
// when given.
int32_t WriteBoardBytes(RvUSB_Device handle, const uint8_t* from, int32_t bytes, int32_t timeoutMs,
                        int32_t log = 0, int32_t* written = nullptr);
// A board measures from a start request to a stop request, whoever sends them: `count` bytes a
// host wrote itself that the board takes as one of them move the board's measuring mark too. A
// stop request clears it whatever its write gave, as the SDK's own stop does; a start request
// sets it when `taken` (its write did not fail).
void FollowRequest(RvUSB_Device handle, const uint8_t* bytes, int32_t count, bool taken);
// A 64-byte request packet and, when `answer` is given, the board's `answerBytes`-byte answer in
// the same exchange; the transport's result.
int32_t SendRequestPacket(RvUSB_Device handle, const uint8_t* request, int32_t timeoutMs,
                          uint8_t* answer = nullptr, int32_t answerBytes = 0);

}  // namespace Globalvariables

namespace adc {

// The header check that ends a board's stop: the header-data request carrying the stop ID
// 0x42, its handshake, and the header read into the shared receive buffer, whose byte 120
// must echo the ID. `receivedId` is that byte, 0 when the header is too short to carry it.
enum class StopCheck { Ok, Handshake, WrongId };
inline constexpr uint8_t kStopRequestId = 0x42;
StopCheck CheckHeaderAfterStop(void* device, int& receivedId);

}  // namespace adc
