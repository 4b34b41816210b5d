#pragma once
// The frame read of the reading threads and the device reset after a lost USB connection.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "linkvex.h"

namespace R4b4_globalvars {

// Serialises the resets; made at library load, never freed.
extern std::mutex UsbErrorResetLock;
// 1 once a reset has run; cleared when raw-data reading starts again.
extern std::atomic<int32_t> UsbErrorResetDone;

// Reads one frame of `frameSize` bytes into `buffer` (which holds `capacity` bytes): 0 for a
// transfer without error, else the transport's code; a pipe or no-device error starts the reset.
// A missing or too small buffer is refused with LVX_ERR_INVALID_ARGUMENT and nothing is read.
int32_t ReadUsbFrame(RvUSB_Device handle, uint8_t* buffer, size_t capacity, int32_t frameSize,
                     int32_t* count, int32_t timeoutMs);
// A pipe or no-device error (-9, -4): the board's connection is lost.
bool IsConnectionLost(int32_t code);
// -9 and -4 lead to the reset: at once on the GUI thread, else posted to it without waiting.
void HandleUsbReadError(int32_t code, bool stopMeasuring);
// Stops reading (when asked), disconnects, restarts the transport and tells the user; once per
// acquisition. Runs on the GUI thread.
void ResetDeviceAfterUsbError(bool stopMeasuring);
void SelectProbeConnector1();
void SelectProbeConnector2();

}  // namespace R4b4_globalvars
