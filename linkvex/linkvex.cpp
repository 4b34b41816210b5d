// Linkvex exports: device list, open and close, bulk transfers, texts and the log.
#include "linkvex.h"

#include <libusb-1.0/libusb.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "boardsim.h"
#include "export_guard.h"
#include "rvlog.h"
#include "sys.h"
#include "transport.h"

namespace linkvex {
namespace {

constexpr int kInterface = 0;
constexpr int kMaxBoards = 3;
constexpr int kDescriptorText = 128;
// Handles are registry keys, never addresses: an old one can never name a new object.
constexpr uintptr_t kHandleBase = 0x4C560000u;

struct Device {
    uintptr_t key = 0;
    std::shared_ptr<TransportDevice> usb;
    std::mutex lock;  // serialises the transfers of this board
    bool opened = false;
    bool connected = false;
    uint8_t endpointIn = 0x81;
    uint8_t endpointOut = 0x02;
};

struct State {
    std::mutex lock;
    std::unique_ptr<Transport> transport;
    bool initialised = false;
    std::vector<std::shared_ptr<Device>> list;  // the devices of the last scan
    int count = 0;
    uintptr_t nextKey = kHandleBase;
};

State& state() {
    static State s;
    return s;
}

RvUSB_Device handleOf(const Device& d) {
    return reinterpret_cast<RvUSB_Device>(d.key);
}

std::shared_ptr<Device> find(RvUSB_Device handle) {
    if (!handle) return nullptr;
    const auto key = reinterpret_cast<uintptr_t>(handle);
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    for (const auto& d : s.list)
        if (d->key == key) return d;
    return nullptr;
}

std::string errorName(int code) {
    return libusb_error_name(code);
}

const char* ownText(int code) {
    switch (code) {
        case LVX_ERR_INIT_FAILED:
            return "USB context cannot be created";
        case LVX_ERR_NO_DEVICE_LIST:
            return "USB device list cannot be obtained";
        case LVX_ERR_DEVICE_NOT_OPEN:
            return "USB device is not open";
        case LVX_ERR_OPEN_FAILED:
            return "USB device cannot be opened";
        case LVX_ERR_INVALID_HANDLE:
            return "Invalid or outdated USB device handle";
        case LVX_ERR_DEVICE_DESCRIPTOR:
            return "USB device descriptor cannot be read";
        case LVX_ERR_INVALID_ARGUMENT:
            return "Invalid transfer buffer or length";
        case LVX_ERR_OPEN_NO_DEVICE:
            return "USB device cannot be opened: no such device";
        case LVX_ERR_OPEN_ACCESS:
            return "USB device cannot be opened: access denied";
        case LVX_ERR_OPEN_NO_MEM:
            return "USB device cannot be opened: out of memory";
        default:
            return "Linkvex internal error";
    }
}

std::string textOf(int32_t code) {
    if (code == 0) return "Success";
    if ((code <= -1 && code >= -12) || code == -99) return libusb_strerror(code);
    if (code >= LVX_ERR_FIRST && code <= LVX_ERR_LAST) return ownText(code);
    return std::to_string(code) + " is an undefined error code";
}

std::string hexBytes(const uint8_t* data, int n) {
    std::string out;
    char b[4];
    for (int i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, i ? " %02X" : "%02X", data[i]);
        out += b;
    }
    return out;
}

// LINKVEX_SIMULATE unset, empty or "0" means the USB bus; 1 to 3 that many simulated boards.
// Any other value is refused: a clear message, and a bench without boards rather than a
// silent fall-back to real hardware.
bool simulationWanted() {
    auto& bench = boardsim::Bench::instance();
    if (bench.active()) return true;
    const char* env = std::getenv("LINKVEX_SIMULATE");
    if (!env || !*env || std::strcmp(env, "0") == 0) return false;
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(env, &end, 10);
    if (*end != '\0' || errno != 0 || n < 1 || n > kMaxBoards) {
        const std::string message =
            std::string("LINKVEX_SIMULATE=\"") + env +
            "\" refused: give 1 to 3 simulated boards, or 0 or nothing for USB; no board is used";
        RVLOG(rvlog::ERR, "LVX_Init") << message;
        std::fprintf(stderr, "Linkvex: %s\n", message.c_str());
        bench.configure({});
        return true;
    }
    bench.configureDemo(static_cast<int>(n));
    return true;
}

// Closes the open devices of the list and empties it. Caller holds the state lock.
void resetDevices(State& s) {
    for (auto& d : s.list) {
        std::lock_guard<std::mutex> g(d->lock);
        if (d->opened || d->usb->isOpen()) d->usb->close();
        d->opened = false;
    }
    s.list.clear();
}

// One bulk transfer with interface 0 claimed around it. Caller holds the device lock.
int32_t transfer(Device& d, bool in, uint8_t* buffer, int32_t length, int32_t* transferred,
                 int32_t timeoutMs, bool log, const char* tag) {
    if (length < 0 || (!buffer && length > 0)) return LVX_ERR_INVALID_ARGUMENT;
    if (!d.usb->isOpen()) {
        if (log) RVLOG(rvlog::ERR, tag) << "USB device is not open";
        return LVX_ERR_DEVICE_NOT_OPEN;
    }
    int r = d.usb->claimInterface(kInterface);
    if (r < 0) {
        if (log) RVLOG(rvlog::ERR, tag) << "USB::CLAIM_INTERFACE_FAILED: " << r << " " << textOf(r);
        return r;
    }
    uint8_t empty = 0;
    int moved = 0;
    const unsigned timeout = timeoutMs > 0 ? static_cast<unsigned>(timeoutMs) : 0u;
    r = d.usb->bulkTransfer(in ? d.endpointIn : d.endpointOut, buffer ? buffer : &empty, length,
                            &moved, timeout);
    if (transferred) *transferred = moved;
    if (r < 0 && log) {
        std::string received;
        if (in && moved > 0) received = ", received: " + hexBytes(buffer, std::min(moved, 64));
        RVLOG(rvlog::ERR, tag) << (in ? "USB::READ_FAILED: " : "USB::WRITE_FAILED: ") << r << " "
                               << textOf(r) << ", bytes asked " << length << ", moved " << moved
                               << ", time-out " << timeoutMs << " ms" << received;
    }
    const int rr = d.usb->releaseInterface(kInterface);
    if (rr < 0 && log)
        RVLOG(rvlog::ERR, tag) << "USB::RELEASE_INTERFACE_FAILED: " << rr << " " << textOf(rr);
    return r;
}

template <class F>
int32_t guarded(int32_t failure, const char* name, F&& body) {
    return sys::guardExport<int32_t>(
        failure, name, std::forward<F>(body),
        [](const char* fn, const char* what) { RVLOG(rvlog::ERR, fn) << "exception: " << what; });
}

}  // namespace
}  // namespace linkvex

using namespace linkvex;

MV_API int32_t LVX_Init(void) {
    return guarded(LVX_ERR_INIT_FAILED, "LVX_Init", [] {
        State& s = state();
        std::lock_guard<std::mutex> g(s.lock);
        if (s.initialised) return 0;
        auto t = simulationWanted() ? makeSimTransport() : makeUsbTransport();
        const int r = t->init();
        if (r < 0) {
            RVLOG(rvlog::ERR, "LVX_Init") << "USB::INIT_FAILED: " << errorName(r);
            return static_cast<int>(LVX_ERR_INIT_FAILED);
        }
        s.transport = std::move(t);
        s.initialised = true;
        const auto v = sys::ownVersion(reinterpret_cast<const void*>(&LVX_Init));
        RVLOG(rvlog::INFO, "LVX_Init")
            << "Linkvex " << (v ? v->text() : std::string("?")) << " built "
            << (v ? v->buildDate : std::string("?")) << ", " << s.transport->description();
        return 0;
    });
}

MV_API int32_t LVX_Deinit(void) {
    return guarded(0, "LVX_Deinit", [] {
        State& s = state();
        std::lock_guard<std::mutex> g(s.lock);
        if (!s.initialised) return 0;
        s.count = 0;
        resetDevices(s);  // open devices are closed before their context goes
        s.initialised = false;
        s.transport->exit();
        s.transport.reset();
        return 0;
    });
}

MV_API int32_t LVX_ResetDevice(void) {
    return guarded(0, "LVX_ResetDevice", [] {
        State& s = state();
        std::lock_guard<std::mutex> g(s.lock);
        resetDevices(s);
        return 0;
    });
}

MV_API int32_t LVX_ScanDevice(uint16_t vendorId, uint16_t productId) {
    return guarded(LVX_ERR_NO_DEVICE_LIST, "LVX_ScanDevice", [&] {
        State& s = state();
        std::lock_guard<std::mutex> g(s.lock);
        resetDevices(s);
        if (!s.initialised) {
            RVLOG(rvlog::ERR, "LVX_ScanDevice") << "USB::GET_DEVICE_LIST_FAILED: not initialised";
            return static_cast<int>(LVX_ERR_NO_DEVICE_LIST);
        }
        std::vector<std::shared_ptr<TransportDevice>> all;
        int r = s.transport->devices(all);
        if (r < 0) {
            RVLOG(rvlog::ERR, "LVX_ScanDevice") << "USB::GET_DEVICE_LIST_FAILED: " << errorName(r);
            return static_cast<int>(LVX_ERR_NO_DEVICE_LIST);
        }
        std::vector<std::shared_ptr<Device>> kept;
        for (auto& u : all) {
            DeviceDescriptor desc;
            r = u->deviceDescriptor(desc);
            if (r < 0) {
                RVLOG(rvlog::ERR, "LVX_ScanDevice") << "USB::GET_DEV_DESC_FAILED: " << errorName(r);
                return static_cast<int>(LVX_ERR_DEVICE_DESCRIPTOR);
            }
            if (desc.vendorId != vendorId || desc.productId != productId) continue;
            auto d = std::make_shared<Device>();
            d->key = ++s.nextKey;
            d->usb = u;
            kept.push_back(std::move(d));
            if (kept.size() == kMaxBoards) break;
        }
        s.list = std::move(kept);
        s.count = static_cast<int>(s.list.size());
        RVLOG(rvlog::INFO, "LVX_ScanDevice") << "USB devices found: " << s.count;
        return s.count;
    });
}

MV_API RvUSB_Device LVX_GetDeviceHandle(uint8_t index) {
    try {
        State& s = state();
        std::lock_guard<std::mutex> g(s.lock);
        if (index >= s.count || index >= s.list.size()) return nullptr;
        return handleOf(*s.list[index]);
    } catch (...) {
        return nullptr;
    }
}

MV_API int32_t LVX_SetOpenStatus(RvUSB_Device device, uint8_t flag) {
    return guarded(LVX_ERR_INVALID_HANDLE, "LVX_SetOpenStatus", [&] {
        auto d = find(device);
        if (!d) return static_cast<int>(LVX_ERR_INVALID_HANDLE);
        std::lock_guard<std::mutex> g(d->lock);
        d->opened = flag != 0;
        return 0;
    });
}

MV_API int32_t LVX_Open(RvUSB_Device device) {
    return guarded(LVX_ERR_OPEN_FAILED, "LVX_Open", [&] {
        auto d = find(device);
        if (!d) {
            RVLOG(rvlog::ERR, "LVX_Open") << "USB::OPEN_FAILED: no valid device handle";
            return static_cast<int>(LVX_ERR_OPEN_FAILED);
        }
        std::lock_guard<std::mutex> g(d->lock);
        if (d->opened) return 0;
        d->endpointIn = 0x81;
        d->endpointOut = 0x02;
        const int r = d->usb->open();
        if (r < 0) {
            d->usb->close();
            d->opened = false;
            RVLOG(rvlog::ERR, "LVX_Open") << "USB::OPEN_FAILED: " << errorName(r);
            switch (r) {
                case LIBUSB_ERROR_NO_MEM:
                    return static_cast<int>(LVX_ERR_OPEN_NO_MEM);
                case LIBUSB_ERROR_NO_DEVICE:
                    return static_cast<int>(LVX_ERR_OPEN_NO_DEVICE);
                case LIBUSB_ERROR_ACCESS:
                    return static_cast<int>(LVX_ERR_OPEN_ACCESS);
                default:
                    return static_cast<int>(LVX_ERR_OPEN_FAILED);
            }
        }
        d->opened = true;
        return 0;
    });
}

MV_API int32_t LVX_Close(RvUSB_Device device) {
    return guarded(LVX_ERR_INVALID_HANDLE, "LVX_Close", [&] {
        auto d = find(device);
        if (!d) return static_cast<int>(LVX_ERR_INVALID_HANDLE);
        std::lock_guard<std::mutex> g(d->lock);
        d->usb->close();
        d->opened = false;
        return 0;
    });
}

MV_API int32_t LVX_SetConnectStatus(RvUSB_Device device, uint8_t flag) {
    return guarded(LVX_ERR_INVALID_HANDLE, "LVX_SetConnectStatus", [&] {
        auto d = find(device);
        if (!d) return static_cast<int>(LVX_ERR_INVALID_HANDLE);
        std::lock_guard<std::mutex> g(d->lock);
        d->connected = flag != 0;
        return 0;
    });
}

MV_API int32_t LVX_Write(RvUSB_Device device, const uint8_t* buffer, int32_t length,
                         int32_t* transferred, int32_t timeoutMs, uint8_t logFlag) {
    return guarded(LVX_USB_ERROR_OTHER, "LVX_Write", [&] {
        auto d = find(device);
        if (!d) {
            if (logFlag) RVLOG(rvlog::ERR, "LVX_Write") << textOf(LVX_ERR_INVALID_HANDLE);
            return static_cast<int>(LVX_ERR_INVALID_HANDLE);
        }
        std::lock_guard<std::mutex> g(d->lock);
        // libusb takes a non-const buffer for both directions; an OUT transfer only reads it.
        return transfer(*d, false, const_cast<uint8_t*>(buffer), length, transferred, timeoutMs,
                        logFlag != 0, "LVX_Write");
    });
}

MV_API int32_t LVX_Read(RvUSB_Device device, uint8_t* buffer, int32_t length, int32_t* transferred,
                        int32_t timeoutMs, uint8_t logFlag) {
    return guarded(LVX_USB_ERROR_OTHER, "LVX_Read", [&] {
        auto d = find(device);
        if (!d) {
            if (logFlag) RVLOG(rvlog::ERR, "LVX_Read") << textOf(LVX_ERR_INVALID_HANDLE);
            return static_cast<int>(LVX_ERR_INVALID_HANDLE);
        }
        std::lock_guard<std::mutex> g(d->lock);
        return transfer(*d, true, buffer, length, transferred, timeoutMs, logFlag != 0, "LVX_Read");
    });
}

MV_API int32_t LVX_Request(RvUSB_Device device, const uint8_t* request, int32_t requestLength,
                           uint8_t* answer, int32_t answerLength, int32_t timeoutMs,
                           uint8_t logFlag) {
    return guarded(LVX_USB_ERROR_OTHER, "LVX_Request", [&] {
        auto d = find(device);
        if (!d) {
            if (logFlag) RVLOG(rvlog::ERR, "LVX_Request") << textOf(LVX_ERR_INVALID_HANDLE);
            return static_cast<int>(LVX_ERR_INVALID_HANDLE);
        }
        const bool log = logFlag != 0;
        // One lock over write and read: no other transfer on this board falls between them.
        std::lock_guard<std::mutex> g(d->lock);
        int32_t sent = 0;
        const int32_t w = transfer(*d, false, const_cast<uint8_t*>(request), requestLength, &sent,
                                   timeoutMs, log, "LVX_Request");
        if (log && request && requestLength > 0)
            RVLOG(rvlog::INFO, "LVX_Request")
                << "Request sent (" << w << "): " << hexBytes(request, std::min(requestLength, 8));
        if (!answer) return w;
        int32_t received = 0;
        const int32_t r =
            transfer(*d, true, answer, answerLength, &received, timeoutMs, log, "LVX_Request");
        if (log)
            RVLOG(r < 0 ? rvlog::ERR : rvlog::INFO, "LVX_Request")
                << "Answer " << r << " " << textOf(r) << ": "
                << hexBytes(answer, std::min(received, 8));
        return r;
    });
}

MV_API const char* LVX_CvtErrMsg(int32_t code) {
    // Per thread: callers read the text after the call, and two boards' exchanges on two
    // threads each name their own error.
    thread_local char text[256];
    try {
        const std::string t = textOf(code);
        std::snprintf(text, sizeof text, "%s", t.c_str());
    } catch (...) {
        text[0] = '\0';
    }
    return text;
}

MV_API int32_t LVX_GetErrorMessage(int32_t code, char* buffer, int32_t* length) {
    return guarded(0, "LVX_GetErrorMessage", [&] {
        const std::string t = textOf(code);
        const auto n = static_cast<int32_t>(t.size());
        if (buffer) {
            std::memset(buffer, 0, 256);
            std::memcpy(buffer, t.data(), std::min<size_t>(t.size(), 256));
        }
        if (length) *length = n;
        return n;
    });
}

MV_API int32_t LVX_GetUsbDescriptors(RvUSB_Device device, char* manufacturer,
                                     int32_t* manufacturerLength, char* product,
                                     int32_t* productLength, char* serialNumber,
                                     int32_t* serialNumberLength) {
    return guarded(LVX_ERR_DEVICE_DESCRIPTOR, "LVX_GetUsbDescriptors", [&] {
        auto d = find(device);
        if (!d) return static_cast<int>(LVX_ERR_INVALID_HANDLE);
        std::lock_guard<std::mutex> g(d->lock);
        DeviceDescriptor desc;
        int r = d->usb->deviceDescriptor(desc);
        if (r < 0) {
            RVLOG(rvlog::ERR, "LVX_GetUsbDescriptors")
                << "USB::GET_DEV_DESC_FAILED: " << errorName(r);
            return static_cast<int>(LVX_ERR_DEVICE_DESCRIPTOR);
        }
        struct Item {
            char* buffer;
            int32_t* length;
            uint8_t index;
            const char* failure;
        };
        const Item items[] = {
            {manufacturer, manufacturerLength, desc.manufacturerIndex,
             "USB::Get usb desc manufacture failed: "},
            {product, productLength, desc.productIndex, "USB::Get usb desc product failed: "},
            {serialNumber, serialNumberLength, desc.serialNumberIndex,
             "USB::Get usb desc serial number failed: "},
        };
        int result = 0;
        for (const Item& it : items) {
            if (!it.buffer) continue;
            char text[kDescriptorText] = {};
            r = d->usb->stringDescriptorAscii(it.index, text, kDescriptorText);
            if (r < 0) {
                RVLOG(rvlog::ERR, "LVX_GetUsbDescriptors") << it.failure << errorName(r);
                if (it.length) *it.length = 0;
                result = r;
                continue;
            }
            const auto n = static_cast<int32_t>(strnlen(text, kDescriptorText - 1));
            std::memcpy(it.buffer, text, static_cast<size_t>(n));
            if (it.length) *it.length = n;
            result = n;
        }
        return result;
    });
}

MV_API int32_t LVX_SetLoggingOutputStreamCallback(LoggingCallback callback) {
    return guarded(0, "LVX_SetLoggingOutputStreamCallback", [&] {
        rvlog::traceLogger.SetCallback(callback);
        return 0;
    });
}
