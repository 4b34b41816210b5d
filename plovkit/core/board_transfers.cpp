#include "board_transfers.h"

#include <algorithm>

#include "Globalvariables.h"
#include "R4O3_GlobalVars.h"
#include "request_packets.h"

namespace Globalvariables {

namespace {
// The header-data request's identity in bytes 10 to 62.
constexpr size_t kHeaderIdFirst = 10;
constexpr size_t kHeaderIdBytes = 53;
}  // namespace

int32_t SendStopRequest(RvUSB_Device handle, int32_t timeoutMs, int32_t* written) {
    ContextOf(handle).measuring = false;
    return WriteBoardBytes(handle, ContextOf(handle).requests[STOP_REQUEST].data(), 64, timeoutMs,
                           0, written);
}

void FollowRequest(RvUSB_Device handle, const uint8_t* bytes, int32_t count, bool taken) {
    // The board takes 64 bytes framed by 0xFC and 0xFD as a request, its code in byte 3.
    constexpr size_t kCodeByte = 3;
    if (!bytes || count != static_cast<int32_t>(reqpkt::kSize) || !reqpkt::Framed(bytes)) return;
    const uint8_t code = bytes[kCodeByte];
    if (code == RequestCode(STOP_REQUEST))
        ContextOf(handle).measuring = false;
    else if (code == RequestCode(START_MEASURING) && taken)
        ContextOf(handle).measuring = true;
}

int32_t SendHeaderRequest(RvUSB_Device handle, uint8_t id) {
    RequestPacket& kept = ContextOf(handle).requests[READ_HEADER_DATA];
    const RequestPacket request = reqpkt::WithData(kept, kHeaderIdFirst, kHeaderIdBytes, id);
    // The board's table keeps the last identity asked for.
    kept = request;
    return SendRequestPacket(handle, request.data(), 500);
}

int32_t SendCalibrationInquiry(RvUSB_Device handle, uint8_t* answer, int32_t timeoutMs) {
    return SendRequestPacket(handle, ContextOf(handle).requests[READ_CALI_DAC_SN_INQUIRY].data(),
                             timeoutMs, answer, 64);
}

int32_t SendWatchdogReset(RvUSB_Device handle, int32_t timeoutMs, int32_t* written) {
    return WriteBoardBytes(handle, ContextOf(handle).requests[WATCHDOG_RESET].data(), 64, timeoutMs,
                           0, written);
}

TransferResult ReadBoardBytes(RvUSB_Device handle, uint8_t* into, int32_t bytes, int32_t timeoutMs,
                              int32_t log) {
    TransferResult r;
    r.result = LVX_Read(handle, into, bytes, &r.count, timeoutMs, log);
    return r;
}

int32_t WriteBoardBytes(RvUSB_Device handle, const uint8_t* from, int32_t bytes, int32_t timeoutMs,
                        int32_t log, int32_t* written) {
    int32_t local = 0;
    return LVX_Write(handle, from, bytes, written ? written : &local, timeoutMs, log);
}

int32_t SendRequestPacket(RvUSB_Device handle, const uint8_t* request, int32_t timeoutMs,
                          uint8_t* answer, int32_t answerBytes) {
    return LVX_Request(handle, request, 64, answer, answerBytes, timeoutMs, 0);
}

}  // namespace Globalvariables

namespace adc {

namespace {
constexpr size_t kStopIdByte = 120;
}

StopCheck CheckHeaderAfterStop(void* device, int& receivedId) {
    namespace gv = Globalvariables;
    auto h = static_cast<RvUSB_Device>(device);
    receivedId = 0;
    gv::SendHeaderRequest(h, kStopRequestId);
    if (R4O3_GlobalVars::getAndCheckHandShakeArray(h, gv::RequestCode(gv::READ_HEADER_DATA)) != 0)
        return StopCheck::Handshake;
    const size_t hdr = static_cast<size_t>(std::max(gv::FrameLayout.Hdr, 0));
    if (gv::PurgeBuffer.size() < hdr) gv::PurgeBuffer.assign(hdr, 0);
    std::fill_n(gv::PurgeBuffer.begin(), hdr, 0);
    gv::ReadBoardBytes(h, gv::PurgeBuffer.data(), static_cast<int32_t>(hdr), 500, 0);
    // A header shorter than 121 bytes carries no ID.
    if (hdr <= kStopIdByte) return StopCheck::WrongId;
    receivedId = gv::PurgeBuffer[kStopIdByte];
    return receivedId == kStopRequestId ? StopCheck::Ok : StopCheck::WrongId;
}

}  // namespace adc
