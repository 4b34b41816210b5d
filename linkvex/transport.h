#pragma once
// The seam between Linkvex and what carries its bytes: libusb or the simulated boards.
// Results are the USB library's codes (0, -1..-12, -99).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace linkvex {

struct DeviceDescriptor {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint8_t manufacturerIndex = 0;
    uint8_t productIndex = 0;
    uint8_t serialNumberIndex = 0;
};

class TransportDevice {
  public:
    virtual ~TransportDevice() = default;
    virtual int deviceDescriptor(DeviceDescriptor& out) = 0;
    virtual int open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual int claimInterface(int number) = 0;
    virtual int releaseInterface(int number) = 0;
    // One bulk transfer; `transferred` holds the bytes moved, also on a time-out.
    virtual int bulkTransfer(uint8_t endpoint, uint8_t* data, int length, int* transferred,
                             unsigned timeoutMs) = 0;
    // ASCII text of a string descriptor; result its length or a negative code.
    virtual int stringDescriptorAscii(uint8_t index, char* text, int capacity) = 0;
};

class Transport {
  public:
    virtual ~Transport() = default;
    virtual int init() = 0;
    virtual void exit() = 0;
    // The devices in the library's order; negative code when the list cannot be had.
    virtual int devices(std::vector<std::shared_ptr<TransportDevice>>& out) = 0;
    // Build information for the log.
    virtual std::string description() const = 0;
};

std::unique_ptr<Transport> makeUsbTransport();
std::unique_ptr<Transport> makeSimTransport();

}  // namespace linkvex
