#pragma once
// The board exchanges of the firmware-7 family: parameter array read, confirmation status,
// handshake, connect; each answer into its board's slot.

#include <array>
#include <cstdint>
#include <string>

#include "linkvex.h"

namespace R4O3_GlobalVars {

// Every slot's answers emptied; no parameter array read.
void ClearProtocolBuffers();
// The parameter array read last, of whichever board; zeros before the first.
const std::array<uint8_t, 256>& LastParamArray();

// Reads the board's 256-byte parameter array into its slot and hands it to the main form: 0, or
// -2774.
int32_t getAndProcessUsbParamByteArray(RvUSB_Device handle);

// Reads the 64-byte confirmation after a written data block into the board's slot: -2773 on
// success.
int32_t getAndCheckConfirmationStatusArray(RvUSB_Device handle, uint16_t expectedChecksum);
// Result code of a confirmation status byte (byte 10).
int32_t ConfirmationStatusCode(uint8_t status);
// The one-line summary of a confirmation answer, its status item naming `statusCode`.
std::string ConfirmationStatusSummary(const uint8_t* answer, int32_t statusCode);

// Reads and checks the handshake answer to `command` (into the board's slot): 0 on success.
int32_t getAndCheckHandShakeArray(RvUSB_Device handle, uint8_t command);
// Result code of a handshake status byte (byte 10).
int32_t HandshakeStatusCode(uint8_t status);
// "ATX: a.b   STM: c.d.e   Date: dd.mm.yyyy hh:mm:ss" of a 17-byte firmware version block.
std::string FormatFirmwareVersion(const uint8_t* block);

// The connect exchange (0x63), its connection data into the board's slot; `serialNumber` is the
// caller's 128-byte text buffer.
// 0, -2788 (write failed) or -2787 (handshake or read failed).
int32_t connect(RvUSB_Device handle, char* serialNumber);
// Serial number text of a connection data record: 5 characters, "_", 3 groups of 8 hex digits.
std::string SerialNumberText(const uint8_t* response);
// The 12 identity bytes of a serial number as 3 groups of 8 upper-case hex digits joined by "-".
std::string SerialIdHex(const uint8_t* id);
// The hardware status text of connection data byte 0.
const char* HardwareStatusText(uint8_t status);
// The field log of a connection data record (heading and fourteen lines).
void LogConnectionData(const uint8_t* response);

}  // namespace R4O3_GlobalVars
