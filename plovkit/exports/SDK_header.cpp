// The header data request: the board's header block for a request identity of the caller.

#include <algorithm>
#include <cstring>

#include "Globalvariables.h"
#include "SDK.h"
#include "SDK_frame.h"
#include "board_exchanges.h"
#include "board_lock.h"
#include "linkvex.h"
#include "rvlog.h"
#include "sdk_exports.h"
#include "sdk_trace.h"

namespace gv = Globalvariables;

MV_API int32_t DSK_ReadHeaderData(void* device, uint8_t requestId, int32_t count, uint8_t* buffer) {
    constexpr const char* tag = "DSK_ReadHeaderData";
    return sdkframe::Guard(tag, SDK::SDK_ERR_READ_HEADER, [&]() -> int32_t {
        const Globalvariables::BoardLock boardLock(device);
        if (!device) return SDK::SDK_ERR_INVALID_HANDLE;
        if (!sdkframe::KnownHandle(device)) return SDK::SDK_ERR_INVALID_HANDLE;
        const int32_t headerBytes = gv::FrameLayout.Hdr;
        // Both counts must stay inside the header receive buffer; nothing is sent otherwise.
        if (count < 0 || count > gv::kHeaderBufferBytes || headerBytes < 0 ||
            headerBytes > gv::kHeaderBufferBytes || (!buffer && count > 0)) {
            SDK_LOG(rvlog::ERR, tag,
                    "Read header data refused: byte count " + std::to_string(count) +
                        ", header byte count " + std::to_string(headerBytes) + ", buffer " +
                        std::to_string(gv::kHeaderBufferBytes) + " bytes");
            return SDK::SDK_ERR_DATA_FORMAT;
        }
        sdkframe::CleanPipe(device);
        SDK_LOG(rvlog::INFO, tag, sdkframe::Stamp() + "Read Header Data (0x26)");
        gv::DeviceSlot& board = gv::ContextOf(static_cast<RvUSB_Device>(device));
        const boardcore::ExchangeResult r = boardcore::ReadHeaderData(
            board, requestId, headerBytes, count,
            [&](boardcore::Step step, const uint8_t* bytes, uint32_t size, int32_t) {
                if (step == boardcore::Step::RequestSent)
                    SDK_LOG(
                        rvlog::INFO, tag,
                        "Send read header data with ID request: " + sdktrace::dumpHex(bytes, size));
            });
        if (r.stage == boardcore::Stage::Handshake) {
            gv::ShowErrorUnlessQuiet("Read header data failed");
            return sdkframe::Exchanged(device, SDK::SDK_ERR_READ_HEADER);
        }
        const int32_t result = r.code;
        // The caller may pass the header receive buffer itself.
        if (count > 0) std::memmove(buffer, r.read.data(), static_cast<size_t>(count));
        SDK_LOG(rvlog::INFO, tag,
                "Read header data with ID (First 128 bytes): " +
                    sdktrace::dumpDec(buffer, static_cast<size_t>(std::min(count, 128))));
        return sdkframe::Exchanged(device, result);
    });
}
