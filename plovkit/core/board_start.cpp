#include "board_start.h"

#include <algorithm>

#include "R4b4_globalvars.h"
#include "board_lock.h"
#include "raw_frame_layout.h"
#include "sys.h"

namespace Globalvariables {

namespace {
constexpr int32_t kStartTimeoutMs = 500;
constexpr int32_t kConnectionTimeoutMs = 50;
constexpr int32_t kRefusedPassMs = 100;
}  // namespace

int32_t SendStartRequest(RvUSB_Device handle, const RequestPacket& request, int32_t* written) {
    return WriteBoardBytes(handle, request.data(), 64, kStartTimeoutMs, 0, written);
}

RequestPacket SimulatedStartRequest(uint16_t amplitude, uint16_t slope, uint16_t bubbleFrequency,
                                    uint16_t dopplerFrequency) {
    // The prepared packet keeps byte 10 = 0 for the real start.
    RequestPacket request = kRequestTemplates[START_MEASURING];
    request[10] = 0x01;
    rawframe::putBe16(request.data(), 11, amplitude);
    rawframe::putBe16(request.data(), 13, slope);
    rawframe::putBe16(request.data(), 15, bubbleFrequency);
    rawframe::putBe16(request.data(), 17, dopplerFrequency);
    return request;
}

StartConnectionCheck CheckConnectionBeforeStart(RvUSB_Device handle) {
    const BoardLock hold(handle);
    StartConnectionCheck c;
    c.read =
        ReadBoardBytes(handle, ContextOf(handle).commandBuffer.data(), 64, kConnectionTimeoutMs, 0);
    const int32_t r = c.read.result;
    if (r >= 0)
        c.state = StartConnection::Readable;
    else if (r == LVX_USB_ERROR_TIMEOUT && c.read.count == 0)
        c.state = StartConnection::Idle;
    else if (r == LVX_USB_ERROR_NOT_FOUND && c.read.count == 0)
        c.state = StartConnection::NotFound;
    else
        c.state = StartConnection::ReadError;
    return c;
}

FrameRead ReadMeasuringFrame(RvUSB_Device handle, uint8_t* buffer, size_t capacity,
                             int32_t frameSize, int32_t* count, int32_t timeoutMs) {
    if (frameSize <= 0 || static_cast<size_t>(frameSize) > capacity) {
        sys::sleepMs(std::min(timeoutMs, kRefusedPassMs));
        return FrameRead::Missed;
    }
    // The read zero-fills the frame first and asks the GUI thread for the device reset after a
    // pipe or no-device error.
    const int32_t result =
        R4b4_globalvars::ReadUsbFrame(handle, buffer, capacity, frameSize, count, timeoutMs);
    if (result == 0) return FrameRead::Frame;
    return R4b4_globalvars::IsConnectionLost(result) ? FrameRead::ConnectionLost
                                                     : FrameRead::Missed;
}

}  // namespace Globalvariables
