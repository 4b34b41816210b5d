// External configuration data (0x91) and external commands (0x90): a 64-byte block whose
// meaning belongs to the board, announced by its sum, sent after the board's handshake and
// confirmed by its status answer.

#include <algorithm>
#include <array>

#include "Globalvariables.h"
#include "SDK.h"
#include "SDK_frame.h"
#include "board_exchanges.h"
#include "board_lock.h"
#include "runvel.h"
#include "rvlog.h"
#include "sdk_exports.h"
#include "sdk_trace.h"

namespace gv = Globalvariables;

namespace {

// What the two exports differ in.
struct BlockExchange {
    const char* tag;
    const char* first;        // line 1 after the stamp
    const char* step;         // "Send external config data" / "Send external command"
    int32_t handshakeFailed;  // result and last result of a refused handshake
    const char* handshakeBox;
    const char* completed;
    const char* failedBox;
    // The older build's source lines of the eight messages.
    std::array<int, 8> olderLines{};
};

// One message: the trace line carries the older build's fixed line, else this file's.
void Message(const BlockExchange& x, int k, int line, const std::string& text) {
    sdkframe::Log(rvlog::INFO, x.tag, sdktraits::Line(x.olderLines[static_cast<size_t>(k)], line),
                  text);
}

// What the export shows of the core's exchange: each step's messages, the boxes after it.
boardcore::StepSink Shown(const BlockExchange& x) {
    return [&x](boardcore::Step step, const uint8_t* bytes, uint32_t, int32_t) {
        const std::string s = x.step;
        if (step == boardcore::Step::RequestSent) {
            Message(x, 1, __LINE__, s + " step 1 (HEX): " + sdktrace::dumpHex(bytes, 64));
            Message(x, 2, __LINE__, s + " step 1 (DEC): " + sdktrace::dumpDec(bytes, 64));
            Message(x, 3, __LINE__, "Please wait...");
            Message(x, 4, __LINE__, s + " step 2");
        } else if (step == boardcore::Step::DataSent) {
            Message(x, 5, __LINE__, s + " step 3 (DEC): " + sdktrace::dumpDec(bytes, 64));
            Message(x, 6, __LINE__, s + " step 3 (HEX): " + sdktrace::dumpHex(bytes, 64));
        }
    };
}

int32_t Reported(const BlockExchange& x, const boardcore::ExchangeResult& r) {
    if (r.stage == boardcore::Stage::Handshake) {
        sdkframe::SetLast(x.handshakeFailed);
        gv::ShowErrorUnlessQuiet(x.handshakeBox);
        return x.handshakeFailed;
    }
    if (r.code == SDK::SDK_CONFIRMATION_OK) {
        Message(x, 7, __LINE__, x.completed);
        // The success box shows also while muted.
        InfoDlg(x.completed);
    } else {
        gv::ShowErrorUnlessQuiet(x.failedBox);
    }
    return r.code;
}

}  // namespace

#if !PLOVSET_BUILD
MV_API int32_t DSK_SendConfigData(void* device, uint8_t* block64) {
    static constexpr BlockExchange x{"DSK_SendConfigData",
                                     "Send ExData (0x91)",
                                     "Send external config data",
                                     SDK::SDK_ERR_EX_CONFIG_DATA,
                                     "Send external config data to device failed.",
                                     "Set external config data completed...",
                                     "Set external config data failed"};
    return sdkframe::GuardLast(x.tag, SDK::SDK_ERR_EX_CONFIG_DATA, [&]() -> int32_t {
        const gv::BoardLock boardLock(device);
        if (!sdkframe::KnownHandle(device)) return SDK::SDK_ERR_INVALID_HANDLE;
        // The export reads 64 bytes from the pointer: without one nothing is sent.
        if (!block64) return SDK::SDK_ERR_DATA_FORMAT;
        SDK_LOG(rvlog::INFO, x.tag, sdkframe::Stamp() + x.first);
        sdkframe::CleanPipe(device);
        gv::DeviceSlot& board = gv::ContextOf(sdkframe::Dev(device));
        return sdkframe::Exchanged(
            device, Reported(x, boardcore::SendConfigData(board, block64, Shown(x))));
    });
}
#endif

MV_API int32_t DSK_SendExCommand(void* device, uint8_t command) {
    static constexpr BlockExchange x{
        "DSK_SendExCommand",           "Send ExCommand (0x90)",
        "Send external command",       SDK::SDK_ERR_EX_COMMAND,
        "Send external command",       "Set external command completed...",
        "Set external command failed", {831, 851, 852, 853, 856, 867, 868, 873}};
    return sdkframe::GuardLast(x.tag, SDK::SDK_ERR_EX_COMMAND, [&]() -> int32_t {
        const gv::BoardLock boardLock(device);
        if (!sdkframe::KnownHandle(device)) return SDK::SDK_ERR_INVALID_HANDLE;
        Message(x, 0, __LINE__, sdkframe::Stamp() + x.first);
        // The older build traces the configured time-out here; the exchange keeps its 500 ms.
        if constexpr (sdktraits::kOlderBuild) gv::GetUsbTimeOutMs();
        sdkframe::CleanPipe(device);
        gv::DeviceSlot& board = gv::ContextOf(sdkframe::Dev(device));
        const int32_t result = sdkframe::Exchanged(
            device, Reported(x, boardcore::SendExCommand(board, command, Shown(x))));
        // The older build reports a confirmed command as 0.
        if (sdktraits::kOlderBuild && result == SDK::SDK_CONFIRMATION_OK) return 0;
        return result;
    });
}
