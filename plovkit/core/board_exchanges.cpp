#include "board_exchanges.h"

#include "Globalvariables.h"
#include "R4O3_GlobalVars.h"
#include "SDK.h"
#include "board_access.h"

namespace gv = Globalvariables;

namespace boardcore {
namespace {

constexpr int32_t kRequestTimeoutMs = 500;
constexpr int32_t kConfirmationTimeoutMs = 1500;
constexpr int32_t kAfterWriteTimeoutMs = 500;
constexpr int32_t kProbeConfirmationTimeoutMs = 1000;

void Tell(const StepSink& sink, Step step, const uint8_t* bytes, uint32_t size, int32_t code) {
    if (sink) sink(step, bytes, size, code);
}

// The checksum into bytes 52 and 53; the sum the board then finds over the whole set.
uint16_t PlaceChecksum(std::array<uint8_t, 256>& p) {
    const uint16_t sum = gv::DataBlockChecksum(p.data(), p.size());
    const auto high = static_cast<uint8_t>(sum >> 8), low = static_cast<uint8_t>(sum & 0xFF);
    p[52] = high;
    p[53] = low;
    return static_cast<uint16_t>(sum + high + low);
}

}  // namespace

ExchangeResult WriteParameterSet(RvUSB_Device handle, std::array<uint8_t, 256>& params,
                                 bool standardSet, const StepSink& sink) {
    const uint8_t code = standardSet ? 0x78 : 0x77;
    const uint16_t checksum = PlaceChecksum(params);
    const int32_t sent =
        gv::SendParamWriteRequest(handle, standardSet, checksum, kRequestTimeoutMs);
    Tell(sink, Step::RequestSent, gv::UsbSendBlock.data(), 64, sent);
    if (sent < 0) {
        Tell(sink, Step::RequestFailed, nullptr, 0, sent);
        gv::PurgeUsb(handle);
        return {SDK::SDK_ERR_WRITE_DATA, Stage::Request};
    }
    if (R4O3_GlobalVars::getAndCheckHandShakeArray(handle, code) != 0)
        return {SDK::SDK_ERR_WRITE_PARAM_SET, Stage::Handshake};

    const int32_t data =
        gv::WriteInPackets(handle, {params.data(), static_cast<uint32_t>(params.size())},
                           kRequestTimeoutMs, [&](const uint8_t* packet, uint32_t bytes, bool) {
                               Tell(sink, Step::BlockSent, packet, bytes, 0);
                           });
    Tell(sink, Step::DataSent, params.data(), static_cast<uint32_t>(params.size()), data);
    if (data < 0) return {data, Stage::Data};

    gv::SetUsbTimeOutMs(kConfirmationTimeoutMs);
    const int32_t confirmation =
        R4O3_GlobalVars::getAndCheckConfirmationStatusArray(handle, checksum);
    Tell(sink, Step::Confirmation, nullptr, 0, confirmation);
    gv::SetUsbTimeOutMs(kAfterWriteTimeoutMs);
    return {confirmation,
            confirmation == SDK::SDK_CONFIRMATION_OK ? Stage::Done : Stage::Confirmation};
}

ExchangeResult WriteProbeSet(RvUSB_Device handle, std::array<uint8_t, 256>& params,
                             const StepSink& sink) {
    const uint16_t checksum = PlaceChecksum(params);
    gv::PrepareProbeWriteRequest(checksum);
    const int32_t sent = gv::SendRequestPacket(handle, gv::UsbSendBlock.data(), kRequestTimeoutMs);
    Tell(sink, Step::RequestSent, gv::UsbSendBlock.data(), 64, sent);
    if (sent < 0) return {sent, Stage::Request};
    if (R4O3_GlobalVars::getAndCheckHandShakeArray(handle, 0x37) != 0)
        return {SDK::SDK_ERR_WRITE_PROBE, Stage::Handshake};

    const int32_t data =
        gv::WriteInPackets(handle, {params.data(), static_cast<uint32_t>(params.size())},
                           kRequestTimeoutMs, [&](const uint8_t* packet, uint32_t bytes, bool) {
                               Tell(sink, Step::BlockSent, packet, bytes, 0);
                           });
    Tell(sink, Step::DataSent, params.data(), static_cast<uint32_t>(params.size()), data);
    if (data < 0) return {data, Stage::Data};

    gv::SetUsbTimeOutMs(kProbeConfirmationTimeoutMs);
    const int32_t confirmation =
        R4O3_GlobalVars::getAndCheckConfirmationStatusArray(handle, checksum);
    Tell(sink, Step::Confirmation, nullptr, 0, confirmation);
    gv::SetUsbTimeOutMs(kAfterWriteTimeoutMs);
    return {confirmation,
            confirmation == SDK::SDK_CONFIRMATION_OK ? Stage::Done : Stage::Confirmation};
}

}  // namespace boardcore
