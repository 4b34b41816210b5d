// The transport over libusb-1.0.
#include <libusb-1.0/libusb.h>

#include <cstdio>

#include "transport.h"

namespace linkvex {
namespace {

// The context lives until the last device made from it is gone.
struct Context {
    libusb_context* ctx = nullptr;
    ~Context() {
        // libusb takes a null context for its default one, so a context that was not made must not
        // be passed to libusb_exit.
        if (ctx) libusb_exit(ctx);
    }
};

class UsbDevice final : public TransportDevice {
  public:
    // Takes its own reference on the device, which keeps it valid after the list it came from is
    // freed.
    UsbDevice(std::shared_ptr<Context> ctx, libusb_device* d)
        : ctx_(std::move(ctx)), dev_(libusb_ref_device(d)) {}
    ~UsbDevice() override {
        // The handle is closed before the device reference is dropped. ctx_ is released only after
        // this body, so libusb_exit cannot run ahead of either step.
        close();
        libusb_unref_device(dev_);
    }

    int deviceDescriptor(DeviceDescriptor& out) override {
        libusb_device_descriptor d{};
        const int r = libusb_get_device_descriptor(dev_, &d);
        if (r < 0) return r;
        out.vendorId = d.idVendor;
        out.productId = d.idProduct;
        out.manufacturerIndex = d.iManufacturer;
        out.productIndex = d.iProduct;
        out.serialNumberIndex = d.iSerialNumber;
        return 0;
    }
    int open() override {
        // A second libusb_open would overwrite the handle and leave the first one unclosed.
        if (handle_) return 0;
        const int r = libusb_open(dev_, &handle_);
        if (r < 0) {
            handle_ = nullptr;
            return r;
        }
        // The kernel's serial driver may have bound the board; let libusb detach it.
        libusb_set_auto_detach_kernel_driver(handle_, 1);
        return 0;
    }
    void close() override {
        if (handle_) libusb_close(handle_);
        // Reset to null so that a second close, such as the destructor's, does nothing.
        handle_ = nullptr;
    }
    bool isOpen() const override { return handle_ != nullptr; }
    int claimInterface(int number) override {
        return handle_ ? libusb_claim_interface(handle_, number) : LIBUSB_ERROR_NO_DEVICE;
    }
    int releaseInterface(int number) override {
        return handle_ ? libusb_release_interface(handle_, number) : LIBUSB_ERROR_NO_DEVICE;
    }
    int bulkTransfer(uint8_t endpoint, uint8_t* data, int length, int* transferred,
                     unsigned timeoutMs) override {
        if (!handle_) return LIBUSB_ERROR_NO_DEVICE;
        // The count is passed on whatever the result: 20 bytes followed by a time-out give -7 with
        // *transferred at 20. A device that is not open returns earlier and leaves *transferred
        // alone. To libusb a time-out of 0 means no limit.
        int moved = 0;
        const int r = libusb_bulk_transfer(handle_, endpoint, data, length, &moved, timeoutMs);
        *transferred = moved;
        return r;
    }
    int stringDescriptorAscii(uint8_t index, char* text, int capacity) override {
        if (!handle_) return LIBUSB_ERROR_NO_DEVICE;
        return libusb_get_string_descriptor_ascii(handle_, index,
                                                  reinterpret_cast<unsigned char*>(text), capacity);
    }

  private:
    std::shared_ptr<Context> ctx_;
    libusb_device* dev_;
    libusb_device_handle* handle_ = nullptr;
};

class UsbTransport final : public Transport {
  public:
    ~UsbTransport() override { exit(); }
    int init() override {
        if (ctx_) return 0;
        auto c = std::make_shared<Context>();
        const int r = libusb_init(&c->ctx);
        if (r < 0) {
            // Keeps the destructor of c from calling libusb_exit after a failed init.
            c->ctx = nullptr;
            return r;
        }
        // Stored only after success, so a non-null ctx_ means a usable context.
        ctx_ = std::move(c);
        return 0;
    }
    // Drops only this object's share: devices still held elsewhere keep the context alive until
    // the last of them is gone.
    void exit() override { ctx_.reset(); }
    int devices(std::vector<std::shared_ptr<TransportDevice>>& out) override {
        out.clear();
        if (!ctx_) return LIBUSB_ERROR_OTHER;
        libusb_device** list = nullptr;
        const ssize_t n = libusb_get_device_list(ctx_->ctx, &list);
        // On an error no list was allocated, so there is nothing to free.
        if (n < 0) return static_cast<int>(n);
        // Every USB device of the machine is listed here, without a filter on vendor or product.
        for (ssize_t i = 0; i < n; ++i) out.push_back(std::make_shared<UsbDevice>(ctx_, list[i]));
        // The 1 also drops the list's reference on each device, so this must come after the loop,
        // where each UsbDevice has taken its own.
        libusb_free_device_list(list, 1);
        return 0;
    }
    std::string description() const override {
        const libusb_version* v = libusb_get_version();
        char text[128];
        std::snprintf(text, sizeof text, "libusb %u.%u.%u.%u%s", v->major, v->minor, v->micro,
                      v->nano, v->rc ? v->rc : "");
        return text;
    }

  private:
    std::shared_ptr<Context> ctx_;
};

}  // namespace

std::unique_ptr<Transport> makeUsbTransport() {
    return std::make_unique<UsbTransport>();
}

}  // namespace linkvex
