// The pavo_DSK_ wrappers: forwards to the SDK bound by name, and the virtual device answers
// of the board slots without a board.

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "dynlib.h"
#include "export_guard.h"
#include "pavo.h"
#include "pavo_binding.h"
#include "pavo_state.h"

namespace pavo {
namespace {

// Gives the host a C interface to the device SDK that still answers when the SDK or a board is
// absent. A call goes through guarded, which runs its body under sys::guardExport, and usually on
// to fwd, which calls the bound SDK pointer or gives pavo_unbound. A null device handle stands for
// a virtual device: several read calls then answer from the constants here or from the working
// copies in state(). The scan marks boards that were found but did not connect, and
// pavo_DSK_GetDeviceHandle turns those marks into null handles, so a host scans first and fetches
// the handles afterwards.
constexpr std::string_view kVirtual = "VirtualDevice";
// Indexed by slot, 0 to 2. Each text has 29 characters and already carries its slot prefix, so
// pavo_DSK_GetVirtualSN copies it as it stands.
constexpr std::array<std::string_view, 3> kVirtualSN = {"TRX_A_KLV_D_VIRTUAL_DEVICE_SN",
                                                        "TRX_B_KLV_D_VIRTUAL_DEVICE_SN",
                                                        "TRX_C_KLV_D_VIRTUAL_DEVICE_SN"};
// Put in front of a serial number that starts with "KLV_D", chosen by the device index the SDK
// reports. Each prefix is 6 characters long.
constexpr std::array<std::string_view, 3> kSlotPrefix = {"TRX_A_", "TRX_B_", "TRX_C_"};
// Has to equal kVirtualValues in pavo_state.h: virtualValues takes an array of exactly this size,
// so a ValueRecord of another length would not compile.
constexpr int32_t kValueCount = 49;

// Calls a bound SDK function, else gives pavo_unbound.
template <class R, class... P, class... A>
int32_t fwd(R (*fn)(P...), A... args) {
    // The arguments have their own type pack, so they convert to the parameter types of the SDK
    // function at this call. A function that returns void cannot be passed here, because the
    // conditional needs a common type for both arms; such calls test their pointer themselves.
    return fn ? fn(args...) : pavo_unbound;
}

// Writes the characters without a terminating zero, so the caller has to go by the length:
// "VirtualDevice" gives 13. The buffer needs room for the whole text. Either pointer may be null,
// and that part is then left out.
void putText(std::string_view text, char* buffer, int32_t* length) {
    if (buffer) std::memcpy(buffer, text.data(), text.size());
    if (length) *length = static_cast<int32_t>(text.size());
}

// The count is output only: whatever the caller put there is not read, and 49 values are written
// whenever an array is given. The array therefore needs room for 49 floats. A null array with a
// valid count just asks for the number.
int32_t virtualValues(const std::array<float, kValueCount>& src, float* values, int32_t* count) {
    if (count) *count = kValueCount;
    if (values) std::copy(src.begin(), src.end(), values);
    return 0;
}

// For exports whose result is an int32_t. An export with another result type either carries its
// value out through a captured variable or calls sys::guardExport with its own type.
template <class F>
int32_t guarded(const char* tag, F&& body) {
    // The first argument is the same code that fwd gives for a function that is not bound, so a
    // host has one code to check for both.
    return sys::guardExport<int32_t>(pavo_unbound, tag, std::forward<F>(body));
}

}  // namespace

}  // namespace pavo

using pavo::fwd;
using pavo::guarded;
using pavo::sdk;

// ---- plain forwards ----

MV_API int32_t pavo_DSK_Init(void) {
    // The sdk() call sits inside the lambda, here and in the other wrappers, so that reaching the
    // binding table also runs under the guard and not before it.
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
// The SDK's scan fails as a whole when one board does not connect. Each board it found is then
// judged on its own: the ones that connected are kept, the others are left out (their slots
// become virtual devices), and the answer is the number of boards kept, so that the host
// opens the boards that connected and reports that not all of them did. A board the scan
// connected has the serial number its connect gave; one without it is not connected again
// here, so a board that does not answer costs the scan its time-out once.
MV_API int32_t pavo_DSK_ScanAndConnect(void) {
    return guarded("pavo_DSK_ScanAndConnect", [] {
        // A reference, so the marks set below stay in the library state, where
        // pavo_DSK_GetDeviceHandle reads them after the scan.
        auto& lost = pavo::state().unconnected;
        // Marks from an earlier scan must go first: the return for a successful scan below does
        // not touch them, and an old mark would go on hiding the handle of a board that has
        // connected now.
        lost.fill(false);
        const int32_t r = fwd(sdk().ScanAndConnect);
        // Any positive SDK result is answered with the number of slots, not of boards. With two
        // boards the host still gets 3, and the third slot has a null handle and acts as a virtual
        // device.
        if (r >= 1) return 3;
        // Zero needs no judging board by board, and without these two SDK functions the boards
        // cannot be judged. The SDK's own result goes back in both cases, with no slot marked.
        if (r == 0 || !sdk().GetDeviceHandle || !sdk().Connect) return r;
        // Reads the serial number only as a sign of a connection: the call must succeed and give a
        // length above 0. The text itself is dropped. When GetSN is not bound, no board counts as
        // connected.
        const auto connectedInScan = [](void* h) {
            if (!sdk().GetSN) return false;
            std::array<char, 128> sn{};
            int32_t length = 0;
            return sdk().GetSN(h, sn.data(), &length) == 0 && length > 0;
        };
        // With boards 0 and 2 connected and board 1 silent, the loop counts 2 and marks only index
        // 1, so the host receives 2 and finds a null handle at index 1.
        int32_t connected = 0;
        for (int32_t i = 0; i < pavo::kSlots; ++i) {
            // Asks the SDK directly and not through pavo_DSK_GetDeviceHandle, since the marks that
            // wrapper reads are just being made here.
            void* h = sdk().GetDeviceHandle(i);
            // The first index without a handle ends the list of found boards. The slots from there
            // on are not marked, as the SDK has no handle for them anyway.
            if (!h) break;
            // The order of the two tests matters: the serial number is checked first, so Connect
            // is not called for a board that failed in the scan and its time-out is not waited for
            // a second time.
            if (connectedInScan(h) && sdk().Connect(h) == 0)
                ++connected;
            else
                lost[static_cast<size_t>(i)] = true;
        }
        if (connected > 0) return connected;
        // With no board kept the scan counts as failed as a whole. The marks are taken back, so
        // that handle requests go to the SDK again, and the SDK's error code is the answer.
        lost.fill(false);
        return r;
    });
}
MV_API int32_t pavo_DSK_DisconnectAndClose(void) {
    return guarded("pavo_DSK_DisconnectAndClose", [] {
        // The marks belong to the scan that is being closed. They are cleared whether or not the
        // SDK function is bound.
        pavo::state().unconnected.fill(false);
        return fwd(sdk().DisconnectAndClose);
    });
}
MV_API void* pavo_DSK_GetDeviceHandle(int32_t index) {
    // Filled by the lambda through its reference capture, because guarded can only return an
    // int32_t. It stays null when the slot is marked or the SDK function is not bound.
    void* h = nullptr;
    guarded("pavo_DSK_GetDeviceHandle", [&] {
        // The range test has to come before the array access. An index outside 0 to 2 has no mark,
        // so it is passed on and the SDK decides what it gives.
        if (index >= 0 && index < pavo::kSlots &&
            pavo::state().unconnected[static_cast<size_t>(index)])
            return 0;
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
// Adds the slot letter to serial numbers that lack one. For "KLV_D_10111213-14151617-18191A1B" on
// device index 1 the SDK gives 32 characters; the prefix "TRX_B_" adds 6, and the caller gets a
// length of 38. The caller's buffer must hold pavo_textbuffer characters, since the text grows in
// place.
MV_API int32_t pavo_DSK_GetSN(void* device, char* buffer, int32_t* length) {
    return guarded("pavo_DSK_GetSN", [&] {
        const int32_t r = fwd(sdk().GetSN, device, buffer, length);
        // A failed call, a missing pointer or a text shorter than 5 characters goes back
        // untouched. The length test also keeps the comparison with "KLV_D" below within the
        // characters the SDK reported.
        if (r != 0 || !buffer || !length || *length < 5) return r;
        const int32_t len = std::min(*length, int32_t{pavo_textbuffer});
        if (std::string_view(buffer, 5) != "KLV_D") return r;
        // Without the SDK's index there is no way to choose the letter. When the answer is not 0,
        // 1 or 2, the serial number is returned without a prefix and still with the SDK's result.
        const int32_t index = fwd(sdk().GetDeviceIndex, device);
        if (index < 0 || index > 2) return r;
        const std::string_view prefix = pavo::kSlotPrefix[static_cast<size_t>(index)];
        const auto p = static_cast<int32_t>(prefix.size());
        // Cuts the end of the serial number when it would not fit behind the prefix, so that
        // prefix and text together stay within pavo_textbuffer.
        const int32_t kept = std::min(len, int32_t{pavo_textbuffer} - p);
        // The text moves 6 places within the same buffer, so source and target overlap and memmove
        // is required. It has to run before the prefix is copied in, which overwrites the first 6
        // characters.
        std::memmove(buffer + p, buffer, static_cast<size_t>(kept));
        std::memcpy(buffer, prefix.data(), prefix.size());
        *length = p + kept;
        return r;
    });
}
// An index outside 0 to 2 also gives 0 but leaves buffer and length as they were, so a caller that
// needs to tell the cases apart presets the length.
MV_API int32_t pavo_DSK_GetVirtualSN(int32_t index, char* buffer, int32_t* length) {
    if (index >= 0 && index <= 2)
        pavo::putText(pavo::kVirtualSN[static_cast<size_t>(index)], buffer, length);
    return 0;
}
MV_API int32_t pavo_DSK_GetFirmwareVersion(void* device, char* buffer, int32_t* length) {
    return guarded("pavo_DSK_GetFirmwareVersion", [&] {
        // The virtual answer comes before any SDK call, so it is available without the SDK and its
        // result is 0. pavo_DSK_GetBoardSerialNumber differs in this point.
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
        // The SDK is asked even for a null handle, because its code is the result. The virtual
        // texts are written afterwards, so they replace whatever the call left in the buffers,
        // while the result stays the SDK's.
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
            // The count is limited to the 512 bytes of the record: 600 copies 512, 64 copies 64,
            // and a negative count copies nothing. The request id plays no part for a virtual
            // device.
            const auto n =
                static_cast<size_t>(std::clamp(count, 0, static_cast<int32_t>(h.size())));
            if (buffer) std::copy_n(h.begin(), n, buffer);
            return 0;
        }
        return fwd(sdk().ReadHeaderData, device, requestId, count, buffer);
    });
}
MV_API int32_t pavo_DSK_ReadBoard(void* device, float* values, int32_t* count) {
    return guarded("pavo_DSK_ReadBoard", [&] {
        // The values come from the working copy, so they are zeros until pavo_init has run; the
        // count is 49 in either case.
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

MV_API void pavo_DSK_Test(void) {
    // This SDK function has no result to hand on, so the call uses guardVoid and callIf in place
    // of guarded and fwd.
    sys::guardVoid("pavo_DSK_Test", [] { sys::callIf(sdk().Test); });
}
MV_API int32_t pavo_DSK_ScanDevice(void) {
    return guarded("pavo_DSK_ScanDevice", [] { return fwd(sdk().ScanDevice); });
}
MV_API int32_t pavo_DSK_GetErrorCode(void) {
    return guarded("pavo_DSK_GetErrorCode", [] { return fwd(sdk().GetErrorCode); });
}
MV_API const char* pavo_DSK_GetLastProbeStatus(void) {
    // The start value gives the host a readable string instead of null when the SDK function is
    // not bound. Otherwise the SDK's own pointer is handed on and no copy is made.
    const char* text = "";
    guarded("pavo_DSK_GetLastProbeStatus", [&] {
        if (sdk().GetLastProbeStatus) text = sdk().GetLastProbeStatus();
        return 0;
    });
    return text;
}
MV_API int32_t pavo_DSK_SetLoggingCallback(pavo_log_cb callback) {
    return guarded("pavo_DSK_SetLoggingCallback",
                   [&] { return fwd(sdk().SetLoggingCallback, callback); });
}
// The service form object itself, or null (also when the SDK is not bound).
MV_API void* pavo_DSK_GetUi(int32_t panel) {
    // Calls guardExport directly because the result is a pointer, with null as the value for the
    // failure case.
    return sys::guardExport<void*>(nullptr, "pavo_DSK_GetUi", [&]() -> void* {
        return sdk().GetUi ? sdk().GetUi(panel) : nullptr;
    });
}
MV_API float pavo_DSK_GetParam(int32_t index) {
    // The result is a float, so the code for an unbound function is converted to float too, and a
    // host has to compare with that converted value.
    float v = static_cast<float>(pavo_unbound);
    guarded("pavo_DSK_GetParam", [&] {
        if (sdk().GetParam) v = sdk().GetParam(index);
        return 0;
    });
    return v;
}
MV_API int32_t pavo_DSK_GetParams(float* values) {
    return guarded("pavo_DSK_GetParams", [&] { return fwd(sdk().GetParams, values); });
}
MV_API int32_t pavo_DSK_SetParams(float* values) {
    return guarded("pavo_DSK_SetParams", [&] { return fwd(sdk().SetParams, values); });
}
MV_API int32_t pavo_DSK_AutoConfig(int32_t mode) {
    // The return type is written out so that pavo_unbound and 0 both convert to int32_t, whatever
    // type the constant itself has.
    return guarded("pavo_DSK_AutoConfig", [&]() -> int32_t {
        if (!sdk().AutoConfig) return pavo_unbound;
        sdk().AutoConfig(mode);
        return 0;
    });
}
MV_API int32_t pavo_DSK_SelectConnector(int32_t connector) {
    return guarded("pavo_DSK_SelectConnector",
                   [&] { return fwd(sdk().SelectConnector, connector); });
}
MV_API int32_t pavo_DSK_SetWorkingBoard(int32_t board) {
    return guarded("pavo_DSK_SetWorkingBoard", [&] { return fwd(sdk().SetWorkingBoard, board); });
}
// Leaves the marks of the last scan alone: a slot that the scan left out still gives a null handle
// after this call, until the next scan or pavo_DSK_DisconnectAndClose clears the mark.
MV_API int32_t pavo_DSK_Connect(void* device) {
    return guarded("pavo_DSK_Connect", [&] { return fwd(sdk().Connect, device); });
}
// There is no virtual answer for the commands from here on: a null handle is passed to the SDK,
// and its code comes back.
MV_API int32_t pavo_DSK_StartMeasuring(void* device) {
    return guarded("pavo_DSK_StartMeasuring", [&] { return fwd(sdk().StartMeasuring, device); });
}
MV_API int32_t pavo_DSK_StopMeasuring(void* device) {
    return guarded("pavo_DSK_StopMeasuring", [&] { return fwd(sdk().StopMeasuring, device); });
}
MV_API int32_t pavo_DSK_ResetWatchDog(void* device) {
    return guarded("pavo_DSK_ResetWatchDog", [&] { return fwd(sdk().ResetWatchDog, device); });
}
MV_API int32_t pavo_DSK_IndentifyBoard(void* device) {
    return guarded("pavo_DSK_IndentifyBoard", [&] { return fwd(sdk().IndentifyBoard, device); });
}
MV_API int32_t pavo_DSK_WriteProbe(void* device) {
    return guarded("pavo_DSK_WriteProbe", [&] { return fwd(sdk().WriteProbe, device); });
}
MV_API int32_t pavo_DSK_WriteBoard(void* device) {
    return guarded("pavo_DSK_WriteBoard", [&] { return fwd(sdk().WriteBoard, device); });
}
MV_API int32_t pavo_DSK_WriteBoardStd(void* device) {
    return guarded("pavo_DSK_WriteBoardStd", [&] { return fwd(sdk().WriteBoardStd, device); });
}
MV_API int32_t pavo_DSK_WriteBoardCalib(void* device) {
    return guarded("pavo_DSK_WriteBoardCalib", [&] { return fwd(sdk().WriteBoardCalib, device); });
}
MV_API int32_t pavo_DSK_StartSimulatedMeasuring(void* device, uint16_t amplitude, uint16_t slope,
                                                uint16_t bubbleFrequency,
                                                uint16_t dopplerFrequency) {
    return guarded("pavo_DSK_StartSimulatedMeasuring", [&] {
        return fwd(sdk().StartSimulatedMeasuring, device, amplitude, slope, bubbleFrequency,
                   dopplerFrequency);
    });
}
MV_API int32_t pavo_DSK_SendExCommand(void* device, uint8_t command) {
    return guarded("pavo_DSK_SendExCommand",
                   [&] { return fwd(sdk().SendExCommand, device, command); });
}
MV_API int32_t pavo_DSK_SendConfigData(void* device, uint8_t* block64) {
    return guarded("pavo_DSK_SendConfigData",
                   [&] { return fwd(sdk().SendConfigData, device, block64); });
}
MV_API void pavo_DSK_PerformUiFunction(int32_t function, const char* access) {
    sys::guardVoid("pavo_DSK_PerformUiFunction", [&] {
        if (sdk().PerformUiFunction) sdk().PerformUiFunction(function, access);
    });
}
MV_API int32_t pavo_DSK_ShowUi(uint8_t modal, int32_t mode) {
    return guarded("pavo_DSK_ShowUi", [&] { return fwd(sdk().ShowUi, modal, mode); });
}
MV_API int32_t pavo_DSK_SetParam(int32_t index, float value) {
    return guarded("pavo_DSK_SetParam", [&] { return fwd(sdk().SetParam, index, value); });
}
MV_API int32_t pavo_DSK_Write(void* device, uint8_t* buffer, int32_t count, int32_t* transferred,
                              int32_t timeoutMs, uint8_t log) {
    return guarded("pavo_DSK_Write", [&] {
        return fwd(sdk().Write, device, buffer, count, transferred, timeoutMs, log);
    });
}
MV_API int32_t pavo_DSK_Request(void* device, uint8_t* request, int32_t requestLength,
                                uint8_t* answer, int32_t answerLength, int32_t timeoutMs,
                                uint8_t log) {
    return guarded("pavo_DSK_Request", [&] {
        return fwd(sdk().Request, device, request, requestLength, answer, answerLength, timeoutMs,
                   log);
    });
}

// ---- wrappers with behaviour of their own ----
MV_API int32_t pavo_DSK_GetBoardSerialNumber(void* device, char* buffer, int32_t* length) {
    return guarded("pavo_DSK_GetBoardSerialNumber", [&] {
        // Asked first even for a null handle, so the caller gets the SDK's code, or pavo_unbound,
        // together with the text "VirtualDevice". The text is written last so that it is what
        // remains in the buffer.
        const int32_t r = fwd(sdk().GetBoardSerialNumber, device, buffer, length);
        if (!device) pavo::putText(pavo::kVirtual, buffer, length);
        return r;
    });
}
MV_API int32_t pavo_DSK_ReadBoardStd(void* device, float* values, int32_t* count) {
    return guarded("pavo_DSK_ReadBoardStd", [&] {
        if (!device) return pavo::virtualValues(pavo::state().virtualStd, values, count);
        return fwd(sdk().ReadBoardStd, device, values, count);
    });
}
// Neither looks at the handle nor asks the SDK, so the answer is also 0 for a virtual device.
MV_API int32_t pavo_DSK_CheckGainsOutOfRange(void*) {
    return 0;
}
