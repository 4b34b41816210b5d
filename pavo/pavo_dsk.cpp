// The pavo_DSK_ wrappers: forwards to the SDK bound by name, and the virtual device answers
// of the board slots without a board.

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "dynlib.h"
#include "export_guard.h"
#include "pavo.h"
#include "pavo_state.h"
#include "rvlog.h"

namespace pavo {
namespace {

constexpr std::string_view kVirtual = "VirtualDevice";
constexpr std::array<std::string_view, 3> kVirtualSN = {"TRX_A_KLV_D_VIRTUAL_DEVICE_SN",
                                                        "TRX_B_KLV_D_VIRTUAL_DEVICE_SN",
                                                        "TRX_C_KLV_D_VIRTUAL_DEVICE_SN"};
constexpr std::array<std::string_view, 3> kSlotPrefix = {"TRX_A_", "TRX_B_", "TRX_C_"};
constexpr int32_t kValueCount = 49;

struct Sdk {
    int32_t (*Init)() = nullptr;
    int32_t (*Deinit)() = nullptr;
    int32_t (*Mute)(uint8_t) = nullptr;
    int32_t (*SetStmFirmwareIdent)(int32_t) = nullptr;
    int32_t (*SetWatchDogAvailable)(uint8_t) = nullptr;
    int32_t (*SetUsbRawDataSize)(int32_t, int32_t, int32_t, int32_t) = nullptr;
    int32_t (*SetUsbTimeoutMilliSec)(uint32_t) = nullptr;
    int32_t (*Version)(char*, int32_t*) = nullptr;
    int32_t (*ScanAndConnect)() = nullptr;
    int32_t (*DisconnectAndClose)() = nullptr;
    void* (*GetDeviceHandle)(int32_t) = nullptr;
    int32_t (*GetDeviceIndex)(void*) = nullptr;
    int32_t (*PurgeDevice)(void*) = nullptr;
    int32_t (*SetWatchDogInterval)(void*, uint16_t) = nullptr;
    int32_t (*GetSN)(void*, char*, int32_t*) = nullptr;
    int32_t (*GetFirmwareVersion)(void*, char*, int32_t*) = nullptr;
    int32_t (*GetUsbDescriptors)(void*, char*, int32_t*, char*, int32_t*, char*,
                                 int32_t*) = nullptr;
    int32_t (*ReadHeaderData)(void*, uint8_t, int32_t, uint8_t*) = nullptr;
    int32_t (*ReadBoard)(void*, float*, int32_t*) = nullptr;
    int32_t (*ReadProbe)(void*, float*, int32_t*) = nullptr;
    int32_t (*ReadBoardCalib)(void*, float*, int32_t*) = nullptr;
    int32_t (*Read)(void*, uint8_t*, int32_t, int32_t*, int32_t, uint8_t) = nullptr;
    int32_t (*SetAudioEnabled)(void*, uint8_t, uint8_t) = nullptr;
    int32_t (*FlowSensorAutoZeroAdjust)(void*, uint8_t, int32_t) = nullptr;
    int32_t (*GetErrorMessage)(int32_t, char*, int32_t*) = nullptr;
};

struct Binding {
    sys::DynLib lib;
    Sdk f;
    Binding() {
        static const int anchor = 0;
        lib.openBeside(&anchor, "libPlovkit.so");
        lib.bind(f.Init, "DSK_Init");
        lib.bind(f.Deinit, "DSK_Deinit");
        lib.bind(f.Mute, "DSK_Mute");
        lib.bind(f.SetStmFirmwareIdent, "DSK_SetStmFirmwareIdent");
        lib.bind(f.SetWatchDogAvailable, "DSK_SetWatchDogAvailable");
        lib.bind(f.SetUsbRawDataSize, "DSK_SetUsbRawDataSize");
        lib.bind(f.SetUsbTimeoutMilliSec, "DSK_SetUsbTimeoutMilliSec");
        lib.bind(f.Version, "DSK_Version");
        lib.bind(f.ScanAndConnect, "DSK_ScanAndConnect");
        lib.bind(f.DisconnectAndClose, "DSK_DisconnectAndClose");
        lib.bind(f.GetDeviceHandle, "DSK_GetDeviceHandle");
        lib.bind(f.GetDeviceIndex, "DSK_GetDeviceIndex");
        lib.bind(f.PurgeDevice, "DSK_PurgeDevice");
        lib.bind(f.SetWatchDogInterval, "DSK_SetWatchDogInterval");
        lib.bind(f.GetSN, "DSK_GetSN");
        lib.bind(f.GetFirmwareVersion, "DSK_GetFirmwareVersion");
        lib.bind(f.GetUsbDescriptors, "DSK_GetUsbDescriptors");
        lib.bind(f.ReadHeaderData, "DSK_ReadHeaderData");
        lib.bind(f.ReadBoard, "DSK_ReadBoard");
        lib.bind(f.ReadProbe, "DSK_ReadProbe");
        lib.bind(f.ReadBoardCalib, "DSK_ReadBoardCalib");
        lib.bind(f.Read, "DSK_Read");
        lib.bind(f.SetAudioEnabled, "DSK_SetAudioEnabled");
        lib.bind(f.FlowSensorAutoZeroAdjust, "DSK_FlowSensorAutoZeroAdjust");
        lib.bind(f.GetErrorMessage, "DSK_GetErrorMessage");
    }
};

const Sdk& sdk() {
    static const Binding b;
    return b.f;
}

// Calls a bound SDK function, else gives pavo_unbound.
template <class R, class... P, class... A>
int32_t fwd(R (*fn)(P...), A... args) {
    return fn ? fn(args...) : pavo_unbound;
}

void putText(std::string_view text, char* buffer, int32_t* length) {
    if (buffer) std::memcpy(buffer, text.data(), text.size());
    if (length) *length = static_cast<int32_t>(text.size());
}

int32_t virtualValues(const std::array<float, kValueCount>& src, float* values, int32_t* count) {
    if (count) *count = kValueCount;
    if (values) std::copy(src.begin(), src.end(), values);
    return 0;
}

template <class F>
int32_t guarded(const char* tag, F&& body) {
    return sys::guardExport<int32_t>(pavo_unbound, tag, std::forward<F>(body));
}

}  // namespace

State& state() {
    static State s;
    return s;
}

}  // namespace pavo

using pavo::fwd;
using pavo::guarded;
using pavo::sdk;

MV_API int32_t pavo_DSK_Init(void) {
    return guarded("pavo_DSK_Init", [] { return fwd(sdk().Init); });
}
MV_API int32_t pavo_DSK_Deinit(void) {
    return guarded("pavo_DSK_Deinit", [] { return fwd(sdk().Deinit); });
}
MV_API int32_t pavo_DSK_Mute(uint8_t quiet) {
    return guarded("pavo_DSK_Mute", [&] { return fwd(sdk().Mute, quiet); });
}
MV_API int32_t pavo_DSK_SetStmFirmwareIdent(int32_t identity) {
    return guarded("pavo_DSK_SetStmFirmwareIdent",
                   [&] { return fwd(sdk().SetStmFirmwareIdent, identity); });
}
MV_API int32_t pavo_DSK_SetWatchDogAvailable(uint8_t available) {
    return guarded("pavo_DSK_SetWatchDogAvailable",
                   [&] { return fwd(sdk().SetWatchDogAvailable, available); });
}
MV_API int32_t pavo_DSK_SetUsbRawDataSize(int32_t i, int32_t q, int32_t ref, int32_t hdr) {
    return guarded("pavo_DSK_SetUsbRawDataSize",
                   [&] { return fwd(sdk().SetUsbRawDataSize, i, q, ref, hdr); });
}
MV_API int32_t pavo_DSK_SetUsbTimeoutMilliSec(uint32_t milliseconds) {
    return guarded("pavo_DSK_SetUsbTimeoutMilliSec",
                   [&] { return fwd(sdk().SetUsbTimeoutMilliSec, milliseconds); });
}
MV_API int32_t pavo_DSK_Version(char* buffer, int32_t* length) {
    return guarded("pavo_DSK_Version", [&] { return fwd(sdk().Version, buffer, length); });
}
MV_API int32_t pavo_DSK_ScanAndConnect(void) {
    return guarded("pavo_DSK_ScanAndConnect", [] {
        const int32_t r = fwd(sdk().ScanAndConnect);
        return r >= 1 ? 3 : r;
    });
}
MV_API int32_t pavo_DSK_DisconnectAndClose(void) {
    return guarded("pavo_DSK_DisconnectAndClose", [] { return fwd(sdk().DisconnectAndClose); });
}
MV_API void* pavo_DSK_GetDeviceHandle(int32_t index) {
    void* h = nullptr;
    guarded("pavo_DSK_GetDeviceHandle", [&] {
        if (sdk().GetDeviceHandle) h = sdk().GetDeviceHandle(index);
        return 0;
    });
    return h;
}
MV_API int32_t pavo_DSK_PurgeDevice(void* device) {
    return guarded("pavo_DSK_PurgeDevice", [&] { return fwd(sdk().PurgeDevice, device); });
}
MV_API int32_t pavo_DSK_SetWatchDogInterval(void* device, uint16_t interval) {
    return guarded("pavo_DSK_SetWatchDogInterval",
                   [&] { return fwd(sdk().SetWatchDogInterval, device, interval); });
}
MV_API int32_t pavo_DSK_GetSN(void* device, char* buffer, int32_t* length) {
    return guarded("pavo_DSK_GetSN", [&] {
        const int32_t r = fwd(sdk().GetSN, device, buffer, length);
        if (r != 0 || !buffer || !length || *length < 5) return r;
        const int32_t len = std::min(*length, int32_t{pavo_textbuffer});
        if (std::string_view(buffer, 5) != "KLV_D") return r;
        const int32_t index = fwd(sdk().GetDeviceIndex, device);
        if (index < 0 || index > 2) return r;
        const std::string_view prefix = pavo::kSlotPrefix[static_cast<size_t>(index)];
        const auto p = static_cast<int32_t>(prefix.size());
        const int32_t kept = std::min(len, int32_t{pavo_textbuffer} - p);
        std::memmove(buffer + p, buffer, static_cast<size_t>(kept));
        std::memcpy(buffer, prefix.data(), prefix.size());
        *length = p + kept;
        return r;
    });
}
MV_API int32_t pavo_DSK_GetVirtualSN(int32_t index, char* buffer, int32_t* length) {
    if (index >= 0 && index <= 2)
        pavo::putText(pavo::kVirtualSN[static_cast<size_t>(index)], buffer, length);
    return 0;
}
MV_API int32_t pavo_DSK_GetFirmwareVersion(void* device, char* buffer, int32_t* length) {
    return guarded("pavo_DSK_GetFirmwareVersion", [&] {
        if (!device) {
            pavo::putText(pavo::kVirtual, buffer, length);
            return 0;
        }
        return fwd(sdk().GetFirmwareVersion, device, buffer, length);
    });
}
MV_API int32_t pavo_DSK_GetUsbDescriptors(void* device, char* manufacturer,
                                          int32_t* manufacturerLength, char* product,
                                          int32_t* productLength, char* serialNumber,
                                          int32_t* serialNumberLength) {
    return guarded("pavo_DSK_GetUsbDescriptors", [&] {
        const int32_t r = fwd(sdk().GetUsbDescriptors, device, manufacturer, manufacturerLength,
                              product, productLength, serialNumber, serialNumberLength);
        if (!device) {
            pavo::putText(pavo::kVirtual, manufacturer, manufacturerLength);
            pavo::putText(pavo::kVirtual, product, productLength);
            pavo::putText(pavo::kVirtual, serialNumber, serialNumberLength);
        }
        return r;
    });
}
MV_API int32_t pavo_DSK_ReadHeaderData(void* device, uint8_t requestId, int32_t count,
                                       uint8_t* buffer) {
    return guarded("pavo_DSK_ReadHeaderData", [&] {
        if (!device) {
            const auto& h = pavo::state().virtualHeader;
            const auto n = static_cast<size_t>(std::clamp(count, 0, static_cast<int32_t>(h.size())));
            if (buffer) std::copy_n(h.begin(), n, buffer);
            return 0;
        }
        return fwd(sdk().ReadHeaderData, device, requestId, count, buffer);
    });
}
MV_API int32_t pavo_DSK_ReadBoard(void* device, float* values, int32_t* count) {
    return guarded("pavo_DSK_ReadBoard", [&] {
        if (!device) return pavo::virtualValues(pavo::state().virtualBoard, values, count);
        return fwd(sdk().ReadBoard, device, values, count);
    });
}
MV_API int32_t pavo_DSK_ReadProbe(void* device, float* values, int32_t* count) {
    return guarded("pavo_DSK_ReadProbe", [&] {
        if (!device) return pavo::virtualValues(pavo::state().virtualProbe, values, count);
        return fwd(sdk().ReadProbe, device, values, count);
    });
}
MV_API int32_t pavo_DSK_ReadBoardCalib(void* device, float* values, int32_t* count) {
    return guarded("pavo_DSK_ReadBoardCalib", [&] {
        if (!device) return pavo::virtualValues(pavo::state().virtualCalib, values, count);
        return fwd(sdk().ReadBoardCalib, device, values, count);
    });
}
MV_API int32_t pavo_DSK_Read(void* device, uint8_t* buffer, int32_t count, int32_t* transferred,
                             int32_t timeoutMs, uint8_t log) {
    return guarded("pavo_DSK_Read", [&] {
        return fwd(sdk().Read, device, buffer, count, transferred, timeoutMs, log);
    });
}
MV_API int32_t pavo_DSK_SetAudioEnabled(void* device, uint8_t on, uint8_t loop) {
    return guarded("pavo_DSK_SetAudioEnabled",
                   [&] { return fwd(sdk().SetAudioEnabled, device, on, loop); });
}
MV_API int32_t pavo_DSK_FlowSensorAutoZeroAdjust(void* device, uint8_t mode, int32_t waitMs) {
    return guarded("pavo_DSK_FlowSensorAutoZeroAdjust",
                   [&] { return fwd(sdk().FlowSensorAutoZeroAdjust, device, mode, waitMs); });
}
MV_API int32_t pavo_DSK_GetErrorMessage(int32_t code, char* buffer, int32_t* length) {
    return guarded("pavo_DSK_GetErrorMessage",
                   [&] { return fwd(sdk().GetErrorMessage, code, buffer, length); });
}

MV_API int32_t pavo_assign_usb_handles(void* h0, void* h1, void* h2) {
    return guarded("pavo_assign_usb_handles", [&] {
        auto& s = pavo::state();
        s.slots = {h0, h1, h2};
        char text[96];
        std::snprintf(text, sizeof text, "%08" PRIXPTR ", %08" PRIXPTR ", %08" PRIXPTR,
                      reinterpret_cast<uintptr_t>(h0), reinterpret_cast<uintptr_t>(h1),
                      reinterpret_cast<uintptr_t>(h2));
        RVLOG(rvlog::INFO, "pavo_assign_usb_handles") << "Set usb device handles: " << text;
        return 0;
    });
}

MV_API int32_t pavo_deinit(void) {
    // Only the acquisition objects of pavo_init are released; a host that never ran it
    // (the main program) has none.
    return 0;
}
