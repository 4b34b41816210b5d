// Finding the boards and asking the transport about them: its start, the bus scan, the open,
// close and connect state of a board, the connect request, the USB descriptors, a short check
// of the data pipe, the transport's error texts and its trace sink; the scan and open of the
// boards and their disconnect as whole exchanges.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "Globalvariables.h"
#include "board_exchanges.h"
#include "linkvex.h"

namespace Globalvariables {

// The result an export gives when its body failed with an exception.
inline constexpr int32_t kTransportOtherError = LVX_USB_ERROR_OTHER;

// The transport's start; its result.
int32_t StartTransport();
// Scans the bus for the boards' vendor and product; the number found or the transport's error.
int32_t ScanBoards();
// The handle of the `index`th board of the last scan, null beyond them.
RvUSB_Device ScannedBoard(uint8_t index);
// Opens a board (nothing happens to one already open); the transport's result.
int32_t OpenBoard(RvUSB_Device handle);
// Opens a board afresh: its open state cleared, the open, the state set again when it succeeded.
int32_t ReopenBoard(RvUSB_Device handle);
int32_t CloseBoard(RvUSB_Device handle);
// Marks a board connected or not in the transport.
int32_t SetBoardConnected(RvUSB_Device handle, bool connected);
// The connect request 0x63 (500 ms); the transport's result, the bytes sent into `written`.
int32_t SendConnectRequest(RvUSB_Device handle, int32_t* written);

// A board's USB string descriptors, each of at most 127 characters.
struct UsbDescriptorTexts {
    int32_t result = 0;
    std::string manufacturer;
    std::string product;
    std::string serialNumber;
};
UsbDescriptorTexts ReadUsbDescriptors(RvUSB_Device handle);
// The descriptors into the caller's 128-byte buffers; the transport's result.
int32_t GetUsbDescriptors(RvUSB_Device handle, char* manufacturer, int32_t* manufacturerLength,
                          char* product, int32_t* productLength, char* serialNumber,
                          int32_t* serialNumberLength);

// One 50 ms read of the data pipe into the spare buffer: its result, where a time-out counts as
// a working connection (0), and the text telling the state (empty for an unnamed failure).
struct ConnectionState {
    int32_t result = 0;
    std::string text;
};
ConnectionState CheckConnection(RvUSB_Device handle);

// The transport's text of `code` into a 256-byte buffer; its length.
int32_t GetTransportErrorMessage(int32_t code, char* buffer, int32_t* length);
// The sink of the transport's own trace records; null ends them.
int32_t SetTransportLogCallback(LoggingCallback callback);

}  // namespace Globalvariables

namespace boardcore {

// The slots of the boards: the scan fills them, the disconnect empties them.
using BoardSlots = std::array<DeviceSlot, Globalvariables::kMaxDevices>;

// What the scan found: the transport's answer to the bus scan (the number of boards or its
// error) and how many boards, from slot 0 on, were opened.
struct ScanResult : ExchangeResult {
    using ExchangeResult::ExchangeResult;
    int32_t found = 0;
    int32_t opened = 0;
};

// The scan and open of the boards: the device count 0, every slot's serial number, handle and
// connection summary emptied, the USB time-out asked for (its trace record), the transport
// started afresh and the bus scanned. With one to three boards found the device count is their
// number (sink: Scanned, the number in `code`), and each board's handle goes into its slot and
// the board is opened afresh (sink: Opened, the open's transport result in `code`) until an open
// fails. Codes: 0; SDK_ERR_SCAN_NO_DEVICE at Stage::Scan for no board, more than three or the
// scan's error; SDK_ERR_SCAN_OPEN at Stage::Open for a failed open, its result the cause.
ScanResult ScanAndOpenBoards(BoardSlots& slots, const StepSink& sink = {});

// What a board is sent before its close: nothing, the older protocol's stop request and drain,
// or the firmware-7 purge of its pipe.
enum class Purge { None, StopAndDrain, Pipe };

// The board stopped or purged by `purge`, the stop request within `timeoutMs`.
void PurgeBoard(DeviceSlot& board, Purge purge, int32_t timeoutMs);

// The boards of the device count disconnected one after the other: each stopped or purged by
// `purge` (sink: Stopping; the stop request 50 ms), then closed (sink: Closing) and its serial
// number emptied; the sink hears the board's slot index in `code`. Then the device count 0.
// Code: the first failed close's transport result at Stage::Close, else 0.
ExchangeResult DisconnectBoards(BoardSlots& slots, Purge purge, const StepSink& sink = {});

}  // namespace boardcore
