#include "R4b4_globalvars.h"

#include <cstring>

#include "Globalvariables.h"
#include "core_sinks.h"
#include "runvel.h"
#include "ui.h"

namespace R4b4_globalvars {

using namespace Globalvariables;

std::mutex UsbErrorResetLock;
std::atomic<int32_t> UsbErrorResetDone{0};

namespace {
// True on the thread while it runs a reset: a reset reached from the reset's own message
// loop would find the latch set once the running one ends, so it does nothing.
thread_local bool resetRunning = false;
}  // namespace

int32_t ReadUsbFrame(RvUSB_Device handle, uint8_t* buffer, size_t capacity, int32_t frameSize,
                     int32_t* count, int32_t timeoutMs) {
    int32_t local = 0;
    int32_t& n = count ? *count : local;
    n = 0;
    if (!buffer || frameSize <= 0 || capacity < static_cast<size_t>(frameSize))
        return LVX_ERR_INVALID_ARGUMENT;
    std::memset(buffer, 0, static_cast<size_t>(frameSize));
    const int32_t result = LVX_Read(handle, buffer, frameSize, &n, UsableTimeout(timeoutMs), 0);
    if (n == frameSize) return 0;
    if (result >= 0) return result;
    HandleUsbReadError(result, true);
    return result;
}

bool IsConnectionLost(int32_t code) {
    return code == LVX_USB_ERROR_PIPE || code == LVX_USB_ERROR_NO_DEVICE;
}

void HandleUsbReadError(int32_t code, bool stopMeasuring) {
    if (!IsConnectionLost(code)) return;
    if (ui::Application::IsGuiThread()) {
        ResetDeviceAfterUsbError(stopMeasuring);
        return;
    }
    // The reading thread does not wait: the reset's stop waits for that very thread.
    ui::Application::Queue([stopMeasuring] { ResetDeviceAfterUsbError(stopMeasuring); });
}

void ResetDeviceAfterUsbError(bool stopMeasuring) {
    if (resetRunning) return;
    std::unique_lock<std::mutex> lock(UsbErrorResetLock);
    if (UsbErrorResetDone.load() != 0) return;
    resetRunning = true;
    const bool hostQuiet = QuietFlag.load();
    auto closing = [&] {
        RvBusyDlg(0, "", "", 0);
        QuietFlag.store(hostQuiet);  // the host's choice survives the reset
        UsbErrorResetDone.exchange(1);
        resetRunning = false;
    };
    try {
        QuietFlag.store(true);
        if (stopMeasuring) {
            RvBusyDlg(1, "Reset MORVA device", "Stop current measuring. Please wait...", 1);
            if (coreSinks.stopMeasuring) coreSinks.stopMeasuring();
        }
        RvBusyDlg(1, "Reset MORVA device", "Disconnect device. Please wait...", 1);
        if (coreSinks.disconnect) coreSinks.disconnect();
        RvBusyDlg(1, "Reset MORVA device", "Reset device handle. Please wait...", 1);
        ReinitUsbLibrary();
        RvBusyDlg(0, "", "", 0);
        ErrDlg(
            "No usb connection to the device. Please check the connection and rescan the "
            "device");
    } catch (...) {
        closing();
        throw;
    }
    closing();
}

void SelectProbeConnector1() {
    for (DeviceSlot& s : DeviceSlots) s.requests[READ_PROBE][10] = 1;
}
void SelectProbeConnector2() {
    for (DeviceSlot& s : DeviceSlots) s.requests[READ_PROBE][10] = 2;
}

}  // namespace R4b4_globalvars
