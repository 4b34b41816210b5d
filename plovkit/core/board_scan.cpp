/*
 * Wraps the transport library's device calls and builds on them the life of the board slots, from
 * scan to disconnect. A scan empties the slots, restarts the library, then stores and opens the
 * handles it finds; a disconnect purges and closes them in slot order. Both hold every given slot
 * throughout, and `deviceCount` tells the rest of the program how many slots count. Handle, serial
 * number and similar slot fields change under the slot's short `held` lock as well.
 */
#include "board_scan.h"

#include <algorithm>
#include <cstring>

#include "Globalvariables.h"
#include "SDK.h"
#include "board_legacy.h"
#include "board_lock.h"
#include "board_steps.h"
#include "board_transfers.h"

namespace Globalvariables {

namespace {
constexpr uint16_t kVendorId = 0x0483;
constexpr uint16_t kProductId = 0x5740;

// Stops at the first zero or after 127 characters, so a text that fills its 128-byte buffer needs
// no terminator.
std::string Text127(const char* buffer) {
    return std::string(buffer, strnlen(buffer, 127));
}
}  // namespace

int32_t StartTransport() {
    return LVX_Init();
}

int32_t ScanBoards() {
    return LVX_ScanDevice(kVendorId, kProductId);
}

RvUSB_Device ScannedBoard(uint8_t index) {
    return LVX_GetDeviceHandle(index);
}

int32_t OpenBoard(RvUSB_Device handle) {
    return LVX_Open(handle);
}

int32_t ReopenBoard(RvUSB_Device handle) {
    // Cleared before the attempt, so a failed open leaves the status at 0.
    LVX_SetOpenStatus(handle, 0);
    const int32_t result = OpenBoard(handle);
    if (result >= 0) LVX_SetOpenStatus(handle, 1);
    return result;
}

int32_t CloseBoard(RvUSB_Device handle) {
    return LVX_Close(handle);
}

int32_t SetBoardConnected(RvUSB_Device handle, bool connected) {
    return LVX_SetConnectStatus(handle, connected ? 1 : 0);
}

int32_t SendConnectRequest(RvUSB_Device handle, int32_t* written) {
    return WriteBoardBytes(handle, ContextOf(handle).requests[CONNECT].data(), 64, 500, 0, written);
}

UsbDescriptorTexts ReadUsbDescriptors(RvUSB_Device handle) {
    // The texts are taken whatever the result says; zeroed buffers make an untouched one come out
    // empty.
    char manufacturer[128] = {}, product[128] = {}, serialNumber[128] = {};
    int32_t manufacturerLength = 0, productLength = 0, serialNumberLength = 0;
    UsbDescriptorTexts d;
    d.result = GetUsbDescriptors(handle, manufacturer, &manufacturerLength, product, &productLength,
                                 serialNumber, &serialNumberLength);
    d.manufacturer = Text127(manufacturer);
    d.product = Text127(product);
    d.serialNumber = Text127(serialNumber);
    return d;
}

int32_t GetUsbDescriptors(RvUSB_Device handle, char* manufacturer, int32_t* manufacturerLength,
                          char* product, int32_t* productLength, char* serialNumber,
                          int32_t* serialNumberLength) {
    return LVX_GetUsbDescriptors(handle, manufacturer, manufacturerLength, product, productLength,
                                 serialNumber, serialNumberLength);
}

// Tests the link with a real read of up to 64 bytes, waiting 50 ms. Bytes that arrive are consumed
// into the shared spare buffer, so a call during an exchange has to wait for the board's lock.
ConnectionState CheckConnection(RvUSB_Device handle) {
    const BoardLock hold(handle);
    ConnectionState c;
    c.result = ReadBoardBytes(handle, UsbSpareBuffer.data(), 64, 50, 0).result;
    switch (c.result) {
        case 0:
            c.text = "Connection OK.";
            break;
        // A board with nothing to send is still connected, so a timeout is turned into result 0
        // and only the text tells the difference.
        case LVX_USB_ERROR_TIMEOUT:
            c.text = "Connection OK. Read data timed out.";
            c.result = 0;
            break;
        case LVX_USB_ERROR_IO:
            c.text = "USB device I/O error.";
            break;
        case LVX_USB_ERROR_NO_DEVICE:
            c.text = "No such USB device found.";
            break;
        case LVX_USB_ERROR_NOT_FOUND:
            c.text = "No such USB device found. It may have been disconnected.";
            break;
        case LVX_USB_ERROR_PIPE:
            c.text = "USB device pipe error.";
            break;
        default:
            break;
    }
    return c;
}

int32_t GetTransportErrorMessage(int32_t code, char* buffer, int32_t* length) {
    return LVX_GetErrorMessage(code, buffer, length);
}

int32_t SetTransportLogCallback(LoggingCallback callback) {
    return LVX_SetLoggingOutputStreamCallback(callback);
}

}  // namespace Globalvariables

namespace boardcore {

namespace gv = Globalvariables;

ScanResult ScanAndOpenBoards(BoardSlots& slots, const StepSink& sink) {
    const gv::SlotLock hold(slots);
    // Zero comes first: BoardLock searches only the first `deviceCount` slots, so a new lookup
    // finds no board while the slots are rebuilt.
    gv::deviceCount = 0;
    for (DeviceSlot& s : slots) {
        {
            const std::lock_guard held(s.held);
            s.serialNumber.clear();
            s.handle = nullptr;
        }
        s.measuring = false;
        s.connectionSummary.fill(0);
    }
    gv::GetUsbTimeOutMs();
    // Runs after the slots have dropped their handles, so none still names a handle from before
    // the restart.
    gv::ReinitUsbLibrary();
    ScanResult r;
    r.found = gv::ScanBoards();
    // More boards than slots are refused like none at all: nothing is opened and `deviceCount`
    // stays 0.
    if (r.found <= 0 || r.found > gv::kMaxDevices) {
        r.code = SDK::SDK_ERR_SCAN_NO_DEVICE;
        r.stage = Stage::Scan;
        return r;
    }
    gv::deviceCount = r.found;
    Tell(sink, Step::Scanned, nullptr, 0, r.found);
    for (int32_t i = 0; i < r.found; ++i) {
        const RvUSB_Device h = gv::ScannedBoard(static_cast<uint8_t>(i));
        {
            DeviceSlot& s = slots[static_cast<size_t>(i)];
            const std::lock_guard held(s.held);
            s.handle = h;
        }
        const int32_t opened = gv::ReopenBoard(h);
        Tell(sink, Step::Opened, nullptr, 0, opened);
        // The first failure ends the scan without closing earlier boards. With three found and the
        // second failing, `opened` is 1, `deviceCount` stays 3 and the third slot has no handle.
        // `cause` keeps the transport's own result beside the SDK code.
        if (opened < 0) {
            r.code = SDK::SDK_ERR_SCAN_OPEN;
            r.stage = Stage::Open;
            r.cause = opened;
            return r;
        }
        r.opened = i + 1;
    }
    return r;
}

// Any other Purge value sends nothing. DisconnectBoards calls this while holding the slot, which
// works because a thread may take its lock again.
void PurgeBoard(DeviceSlot& board, Purge purge, int32_t timeoutMs) {
    const gv::SlotLock hold(board);
    if (purge == Purge::StopAndDrain)
        gv::SendStopAndDrain(board.handle, timeoutMs);
    else if (purge == Purge::Pipe)
        gv::PurgeUsb(board.handle);
}

ExchangeResult DisconnectBoards(BoardSlots& slots, Purge purge, const StepSink& sink) {
    const gv::SlotLock hold(slots);
    ExchangeResult r;
    const int32_t n = std::clamp(gv::deviceCount.load(), 0, gv::kMaxDevices);
    for (int32_t b = 0; b < n; ++b) {
        DeviceSlot& slot = slots[static_cast<size_t>(b)];
        Tell(sink, Step::Stopping, nullptr, 0, b);
        // The purge needs an open handle, so it goes before the close.
        PurgeBoard(slot, purge, kStopTimeoutMs);
        Tell(sink, Step::Closing, nullptr, 0, b);
        const int32_t closed = gv::CloseBoard(slot.handle);
        {
            const std::lock_guard held(slot.held);
            slot.serialNumber.clear();
        }
        // Only the first failed close is reported, and the loop goes on: if boards 1 and 2 both
        // fail, the result is board 1's, yet a close was tried on each.
        if (closed < 0 && r.stage == Stage::Done) r = {closed, Stage::Close};
    }
    // The slots keep their old handles; the zero count is what hides them from BoardLock's search.
    gv::deviceCount = 0;
    return r;
}

}  // namespace boardcore
