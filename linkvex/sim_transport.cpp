// The transport over the simulated boards of the bench.
#include <libusb-1.0/libusb.h>

#include <algorithm>
#include <cstring>

#include "boardsim.h"
#include "transport.h"

namespace linkvex {
namespace {

// String indexes that deviceDescriptor gives out and stringDescriptorAscii takes back. They start
// at 1 because USB uses index 0 for "no string".
constexpr uint8_t kManufacturer = 1, kProduct = 2, kSerial = 3;

// The board is shared with the bench, but the open flag belongs to this object, so a device made
// by a later listing starts closed even if the same board was opened before.
class SimDevice final : public TransportDevice {
  public:
    explicit SimDevice(std::shared_ptr<boardsim::Board> b) : board_(std::move(b)) {}

    int deviceDescriptor(DeviceDescriptor& out) override {
        // An injected failure returns before out is written, so the caller's descriptor keeps its
        // old content.
        if (const int f = boardsim::Bench::instance().takeDescriptorFailure(board_.get())) return f;
        out.vendorId = boardsim::kVendorId;
        out.productId = boardsim::kProductId;
        out.manufacturerIndex = kManufacturer;
        out.productIndex = kProduct;
        out.serialNumberIndex = kSerial;
        return 0;
    }
    int open() override {
        const int r = board_->open();
        // The flag follows the latest result: a failed open also marks a device closed that was
        // open before.
        open_ = r == 0;
        return r;
    }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    int claimInterface(int number) override {
        // Presence is tested before the number, so an unplugged board gives "no device" even for
        // an interface it does not have.
        if (!board_->present()) return LIBUSB_ERROR_NO_DEVICE;
        return number == 0 ? 0 : LIBUSB_ERROR_NOT_FOUND;
    }
    int releaseInterface(int number) override {
        if (!board_->present()) return LIBUSB_ERROR_NO_DEVICE;
        return number == 0 ? 0 : LIBUSB_ERROR_NOT_FOUND;
    }
    int bulkTransfer(uint8_t endpoint, uint8_t* data, int length, int* transferred,
                     unsigned timeoutMs) override {
        // Bit 7 of a USB endpoint address is the direction: 0x81 goes to read, 0x01 to write.
        if (endpoint & 0x80) return board_->read(endpoint, data, length, transferred, timeoutMs);
        return board_->write(endpoint, data, length, transferred, timeoutMs);
    }
    int stringDescriptorAscii(uint8_t index, char* text, int capacity) override {
        if (!open_) return LIBUSB_ERROR_NO_DEVICE;
        if (!board_->present()) return LIBUSB_ERROR_NO_DEVICE;
        const auto& c = board_->config();
        const std::string* s = index == kManufacturer ? &c.manufacturer
                               : index == kProduct    ? &c.product
                               : index == kSerial     ? &c.serialNumber
                                                      : nullptr;
        if (!s) return LIBUSB_ERROR_INVALID_PARAM;
        // One byte is kept for the terminator: with capacity 8, a ten-character text is cut to 7
        // characters and the result is 7.
        const int n = std::min(static_cast<int>(s->size()), capacity - 1);
        std::memcpy(text, s->data(), static_cast<size_t>(n));
        text[n] = '\0';
        return n;
    }

  private:
    std::shared_ptr<boardsim::Board> board_;
    bool open_ = false;
};

class SimTransport final : public Transport {
  public:
    int init() override { return 0; }
    void exit() override {}
    int devices(std::vector<std::shared_ptr<TransportDevice>>& out) override {
        // Cleared first, so a list failure leaves the caller with no devices from an earlier call.
        out.clear();
        auto& bench = boardsim::Bench::instance();
        if (const int f = bench.takeListFailure()) return f;
        for (auto& b : bench.boards()) out.push_back(std::make_shared<SimDevice>(b));
        return 0;
    }
    std::string description() const override {
        return "simulated boards: " + std::to_string(boardsim::Bench::instance().boards().size());
    }
};

}  // namespace

std::unique_ptr<Transport> makeSimTransport() {
    return std::make_unique<SimTransport>();
}

}  // namespace linkvex
