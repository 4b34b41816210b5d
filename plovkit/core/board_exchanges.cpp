#include "board_exchanges.h"

#include <algorithm>

#include "R4O3_GlobalVars.h"
#include "SDK.h"
#include "board_access.h"
#include "board_lock.h"
#include "board_scan.h"
#include "board_start.h"
#include "board_steps.h"
#include "sdk_trace.h"
#include "sys.h"

namespace gv = Globalvariables;

namespace boardcore {
namespace {

// The source of the trace lines, as the pipe's drain names it.
constexpr const char* kTraceSource = "globalVariables";
constexpr int32_t kConfirmationTimeoutMs = 1500;
constexpr int32_t kAfterWriteTimeoutMs = 500;
constexpr int32_t kProbeConfirmationTimeoutMs = 1000;
constexpr int32_t kCalibConfirmationTimeoutMs = 5000;
constexpr int32_t kFlowZeroAnswerTimeoutMs = 200;
constexpr int32_t kHeaderTimeoutMs = 200;
constexpr std::size_t kFlowZeroConnectorByte = 10;
// The data a board waits for after a set's request and after a calibration request.
constexpr uint32_t kSetBytes = 256;
constexpr uint32_t kCalibBlockBytes = 64;

// The checksum into bytes 52 and 53; the sum the board then finds over the whole set.
uint16_t PlaceChecksum(std::array<uint8_t, 256>& p) {
    const uint16_t sum = gv::DataBlockChecksum(p.data(), p.size());
    const auto high = static_cast<uint8_t>(sum >> 8), low = static_cast<uint8_t>(sum & 0xFF);
    p[52] = high;
    p[53] = low;
    return static_cast<uint16_t>(sum + high + low);
}

// The 256 bytes of a set in four packets after its handshake, then the board's confirmation.
ExchangeResult WriteSetAndConfirm(DeviceSlot& board, std::array<uint8_t, 256>& params,
                                  uint16_t checksum, int32_t confirmationTimeoutMs,
                                  const StepSink& sink) {
    const int32_t data =
        gv::WriteInPackets(board.handle, {params.data(), static_cast<uint32_t>(params.size())},
                           kRequestTimeoutMs, [&](const uint8_t* packet, uint32_t bytes, bool) {
                               Tell(sink, Step::BlockSent, packet, bytes, 0);
                           });
    Tell(sink, Step::DataSent, params.data(), static_cast<uint32_t>(params.size()), data);
    if (data < 0) return {data, Stage::Data};
    return Confirm(board, checksum, confirmationTimeoutMs, sink);
}

// A 64-byte block after its request's handshake, from the board's send block.
int32_t WriteBlock(DeviceSlot& board, const StepSink& sink) {
    const int32_t r =
        gv::WriteBoardBytes(board.handle, board.sendBlock.data(), 64, kRequestTimeoutMs);
    Tell(sink, Step::DataSent, board.sendBlock.data(), 64, r);
    return r;
}

// The handshake of a request the board took was lost or cut on the way: whether the board now
// waits for the data cannot be told.
bool HandshakeUnknown(const ExchangeResult& r) {
    return r.stage == Stage::Handshake &&
           (r.cause == SDK::SDK_ERR_HANDSHAKE_READ || r.cause == SDK::SDK_ERR_HANDSHAKE_FORMAT);
}

// A write that ended before its board confirmed it: where the board may still wait for data, the
// data phase is ended so that the board keeps its records and takes no later request as data.
// The write's own code stays, unless that end could not be sent (SDK_ERR_WRITE_DATA: the board's
// state is unknown and the next exchange ends the phase first).
ExchangeResult EndedWrite(DeviceSlot& board, ExchangeResult r, uint16_t checksum, uint32_t bytes) {
    const bool open = HandshakeUnknown(r) || r.stage == Stage::Data ||
                      (r.stage == Stage::Confirmation && r.code == SDK::SDK_ERR_READ_CONFIRMATION);
    if (open && !EndDataPhase(board, checksum, bytes)) r.code = SDK::SDK_ERR_WRITE_DATA;
    return r;
}

// The parameter array after its read request's handshake.
ExchangeResult TakeParameterArray(DeviceSlot& board, ExchangeResult opened) {
    if (opened.stage != Stage::Done) return opened;
    opened.code = R4O3_GlobalVars::getAndProcessUsbParamByteArray(board.handle);
    if (opened.code >= 0) opened.read.assign(board.paramArray.begin(), board.paramArray.end());
    return opened;
}

// A connected board's serial number and connection summary into its slot: the application,
// the hardware number, the hardware status, the trigger line and the IDT circuit.
void TakeConnection(DeviceSlot& board, std::string serial, const std::array<uint8_t, 5>& summary) {
    {
        const std::lock_guard held(board.held);
        board.serialNumber = std::move(serial);
    }
    board.uiState = 0;
    board.boardSet.clear();
    auto& record = board.connectionSummary;
    record[0] = summary[0];
    record[1] = summary[1];
    record[2] = summary[2];
    record[4] = summary[3];
    record[5] = summary[4];
}

// A firmware-7 start request: a failed write still waits for the handshake.
ExchangeResult StartWith(DeviceSlot& board, const RequestPacket& request, const StepSink& sink) {
    const StepSink sending = [&](Step step, const uint8_t* bytes, uint32_t size, int32_t code) {
        if (step == Step::RequestSent && code >= 0) board.measuring = true;
        Tell(sink, step, bytes, size, code);
    };
    return OpenExchange(
        board, request,
        {gv::RequestCode(gv::START_MEASURING), SDK::SDK_ERR_START_MEASURING, Send::Write,
         /*endAtFailedSend=*/false},
        sending);
}

}  // namespace

bool EndDataPhase(DeviceSlot& board, uint16_t checksum, uint32_t bytes) {
    const gv::SlotLock hold(board);
    board.openDataBytes = bytes;
    board.openDataChecksum = checksum;
    // Never a request (no 0xFC in byte 0), and a sum that is not the announced one.
    RequestPacket filler;
    filler.fill(checksum == 0 ? 1 : 0);
    for (uint32_t sent = 0; sent < bytes; sent += filler.size())
        if (gv::WriteBoardBytes(board.handle, filler.data(), static_cast<int32_t>(filler.size()),
                                kRequestTimeoutMs) < 0)
            return false;
    board.openDataBytes = 0;
    // The late handshake and the board's refusal of the data.
    gv::PurgeUsb(board.handle);
    return true;
}

void Resynchronise(DeviceSlot& board) {
    const gv::SlotLock hold(board);
    if (board.openDataBytes == 0) return;
    sdktrace::TraceLine(rvlog::INFO, kTraceSource, "Resynchronise", __LINE__)
        << "Ending the data phase of a failed write (" << board.openDataBytes << " bytes)";
    EndDataPhase(board, board.openDataChecksum, board.openDataBytes);
}

ExchangeResult OpenExchange(DeviceSlot& board, const RequestPacket& request, const Opening& o,
                            const StepSink& sink) {
    const gv::SlotLock hold(board);
    Resynchronise(board);
    const int32_t sent =
        o.send == Send::Request
            ? gv::SendRequestPacket(board.handle, request.data(), kRequestTimeoutMs)
            : gv::WriteBoardBytes(board.handle, request.data(), 64, kRequestTimeoutMs);
    Tell(sink, Step::RequestSent, request.data(), 64, sent);
    if (sent < 0 && o.endAtFailedSend) return {sent, Stage::Request};
    const int32_t handshake = R4O3_GlobalVars::getAndCheckHandShakeArray(board.handle, o.echo);
    if (handshake != 0) return {o.refusedCode, Stage::Handshake, handshake};
    return {};
}

ExchangeResult Confirm(DeviceSlot& board, uint16_t checksum, int32_t timeoutMs,
                       const StepSink& sink) {
    const gv::SlotLock hold(board);
    if (timeoutMs > 0) gv::SetUsbTimeOutMs(timeoutMs);
    const int32_t confirmation =
        R4O3_GlobalVars::getAndCheckConfirmationStatusArray(board.handle, checksum);
    Tell(sink, Step::Confirmation, nullptr, 0, confirmation);
    if (timeoutMs > 0) gv::SetUsbTimeOutMs(kAfterWriteTimeoutMs);
    return {confirmation,
            confirmation == SDK::SDK_CONFIRMATION_OK ? Stage::Done : Stage::Confirmation};
}

ExchangeResult ReadParameterSet(DeviceSlot& board, bool standardSet, const StepSink& sink) {
    const gv::SlotLock hold(board);
    const gv::RequestPacketId id = standardSet ? gv::READ_BOARD_STD : gv::READ_BOARD;
    board.sendBlock = board.requests[id];
    ExchangeResult r = TakeParameterArray(
        board, OpenExchange(board, board.sendBlock,
                            {gv::RequestCode(id), SDK::SDK_ERR_READ_PARAM_SET}, sink));
    if (!standardSet && r.code >= 0 && r.stage == Stage::Done) board.boardSet = r.read;
    return r;
}

ExchangeResult ReadProbeSet(DeviceSlot& board, const StepSink& sink) {
    const gv::SlotLock hold(board);
    return TakeParameterArray(
        board, OpenExchange(board, board.requests[gv::READ_PROBE],
                            {gv::RequestCode(gv::READ_PROBE), SDK::SDK_ERR_READ_PARAM_SET}, sink));
}

ExchangeResult WriteParameterSet(DeviceSlot& board, std::array<uint8_t, 256>& params,
                                 bool standardSet, const StepSink& sink) {
    const gv::SlotLock hold(board);
    const gv::RequestPacketId id = standardSet ? gv::WRITE_BOARD_STD : gv::WRITE_BOARD;
    const uint16_t checksum = PlaceChecksum(params);
    board.sendBlock = reqpkt::WithChecksum(board.requests[id], checksum);
    ExchangeResult r =
        OpenExchange(board, board.sendBlock,
                     {gv::RequestCode(id), SDK::SDK_ERR_WRITE_PARAM_SET, Send::Write}, sink);
    if (r.stage == Stage::Request) {
        Tell(sink, Step::RequestFailed, nullptr, 0, r.code);
        gv::PurgeUsb(board.handle);
        return {SDK::SDK_ERR_WRITE_DATA, Stage::Request};
    }
    // A set the board did not confirm may or may not be the one it holds now.
    if (!standardSet) board.boardSet.clear();
    if (r.stage != Stage::Done) return EndedWrite(board, r, checksum, kSetBytes);
    const ExchangeResult written =
        EndedWrite(board, WriteSetAndConfirm(board, params, checksum, kConfirmationTimeoutMs, sink),
                   checksum, kSetBytes);
    if (!standardSet && written.code == SDK::SDK_CONFIRMATION_OK)
        board.boardSet.assign(params.begin(), params.end());
    return written;
}

bool HoldsBoardSet(DeviceSlot& board, const std::vector<uint8_t>& answer) {
    const gv::SlotLock hold(board);
    // The board part: what follows the probe part and the checksum.
    constexpr size_t kBoardPart = 54;
    return board.boardSet.size() == kSetBytes && answer.size() == kSetBytes &&
           std::equal(answer.begin() + kBoardPart, answer.end(),
                      board.boardSet.begin() + kBoardPart);
}

ExchangeResult WriteProbeSet(DeviceSlot& board, std::array<uint8_t, 256>& params,
                             const StepSink& sink) {
    const gv::SlotLock hold(board);
    const uint16_t checksum = PlaceChecksum(params);
    gv::PrepareProbeWriteRequest(board, checksum);
    const ExchangeResult r = OpenExchange(
        board, board.sendBlock, {gv::RequestCode(gv::PROBE_WRITE), SDK::SDK_ERR_WRITE_PROBE}, sink);
    if (r.stage != Stage::Done) return EndedWrite(board, r, checksum, kSetBytes);
    return EndedWrite(
        board, WriteSetAndConfirm(board, params, checksum, kProbeConfirmationTimeoutMs, sink),
        checksum, kSetBytes);
}

ExchangeResult ReadCalibration(DeviceSlot& board, const StepSink& sink) {
    const gv::SlotLock hold(board);
    ExchangeResult r = OpenExchange(
        board, board.requests[gv::READ_CALI_DAC_SN_INQUIRY],
        {gv::RequestCode(gv::READ_CALI_DAC_SN_INQUIRY), SDK::SDK_ERR_READ_CALIB}, sink);
    if (r.stage != Stage::Done) return r;
    gv::ClearUsbWorkBuffer(board);
    auto& answer = board.receiveBlock;
    const gv::TransferResult read =
        gv::ReadBoardBytes(board.handle, answer.data(), 64, kRequestTimeoutMs, 0);
    Tell(sink, Step::AnswerRead, answer.data(), 64, read.result);
    r.code = read.result;
    if (read.result < 0) {
        r.stage = Stage::Data;
        return r;
    }
    r.read.assign(answer.begin(), answer.begin() + std::clamp<int32_t>(read.count, 0, 64));
    return r;
}

ExchangeResult WriteCalibration(DeviceSlot& board, const uint8_t* calib, const StepSink& sink) {
    const gv::SlotLock hold(board);
    const uint16_t checksum = gv::DataBlockChecksum(calib, kCalibBytes);
    board.sendBlock = reqpkt::WithChecksum(board.requests[gv::WRITE_CALIB], checksum);
    const ExchangeResult r = OpenExchange(
        board, board.sendBlock, {gv::RequestCode(gv::WRITE_CALIB), SDK::SDK_ERR_WRITE_CALIB}, sink);
    if (r.stage != Stage::Done) return EndedWrite(board, r, checksum, kCalibBlockBytes);
    board.sendBlock.fill(0);
    std::copy_n(calib, kCalibBytes, board.sendBlock.begin());
    const int32_t data =
        gv::SendRequestPacket(board.handle, board.sendBlock.data(), kRequestTimeoutMs);
    Tell(sink, Step::DataSent, board.sendBlock.data(), 64, data);
    return EndedWrite(board, Confirm(board, checksum, kCalibConfirmationTimeoutMs, sink), checksum,
                      kCalibBlockBytes);
}

ExchangeResult SetWatchdogInterval(DeviceSlot& board, uint16_t interval, const StepSink& sink) {
    const gv::SlotLock hold(board);
    RequestPacket block{};
    block[0] = static_cast<uint8_t>(interval >> 8);
    block[1] = static_cast<uint8_t>(interval & 0xFF);
    const uint16_t checksum = gv::DataBlockChecksum(block.data(), block.size());
    board.sendBlock = reqpkt::WithChecksum(board.requests[gv::WATCHDOG_INTERVAL], checksum);
    int32_t sent = 0;
    const StepSink opening = [&](Step step, const uint8_t* bytes, uint32_t size, int32_t code) {
        if (step == Step::RequestSent) sent = code;
        Tell(sink, step, bytes, size, code);
    };
    const ExchangeResult r = OpenExchange(
        board, board.sendBlock,
        {gv::RequestCode(gv::WATCHDOG_INTERVAL), SDK::SDK_ERR_WATCHDOG_INTERVAL, Send::Request,
         /*endAtFailedSend=*/false},
        opening);
    if (r.stage == Stage::Handshake && sent >= 0 &&
        (r.cause == SDK::SDK_ERR_HANDSHAKE_READ || r.cause == SDK::SDK_ERR_HANDSHAKE_FORMAT)) {
        // The board took the request, but its handshake was lost or cut on the way: it waits for
        // the block and would take the next request as one. It gets the block, and what it
        // answers is dropped; the command has failed all the same.
        gv::WriteBoardBytes(board.handle, block.data(), 64, kRequestTimeoutMs);
        gv::PurgeUsb(board.handle);
    }
    if (r.stage != Stage::Done) return r;
    board.sendBlock = block;
    WriteBlock(board, sink);
    return Confirm(board, checksum, 0, sink);
}

ExchangeResult SetAudio(DeviceSlot& board, bool on, bool measuringLoop, const StepSink& sink) {
    const gv::SlotLock hold(board);
    Resynchronise(board);
    if (measuringLoop) {
        const RequestPacket& request = board.requests[on ? gv::AUDIO_ON : gv::AUDIO_OFF];
        const int32_t sent =
            gv::WriteBoardBytes(board.handle, request.data(), 64, kRequestTimeoutMs, 1);
        Tell(sink, Step::RequestSent, request.data(), 64, sent);
        return {sent, sent < 0 ? Stage::Request : Stage::Done};
    }
    RequestPacket block;
    block.fill(on ? 0x01 : 0x00);
    block[10] = 0x0A;
    const uint16_t checksum = gv::DataBlockChecksum(block.data(), block.size());
    const RequestPacket request =
        reqpkt::WithChecksum(board.requests[gv::AUDIO_USB_LOOP], checksum);
    const ExchangeResult r = OpenExchange(
        board, request, {gv::RequestCode(gv::AUDIO_USB_LOOP), SDK::SDK_ERR_SET_AUDIO}, sink);
    // The board's table carries the sum until a request has gone out.
    board.requests[gv::AUDIO_USB_LOOP] =
        reqpkt::WithChecksum(request, r.stage == Stage::Request ? checksum : 0);
    if (r.stage != Stage::Done) return r;
    board.sendBlock = block;
    const int32_t data = WriteBlock(board, sink);
    if (data < 0) return {data, Stage::Data};
    return Confirm(board, checksum, 0, sink);
}

ExchangeResult AdjustFlowZero(DeviceSlot& board, uint8_t connector,
                              const std::function<int32_t()>& waitMs, const StepSink& sink) {
    const gv::SlotLock hold(board);
    const RequestPacket request = reqpkt::WithData(board.requests[gv::FLOW_ZERO_ADJUST],
                                                   kFlowZeroConnectorByte, 1, connector);
    // The board's table keeps the last connector asked for.
    board.requests[gv::FLOW_ZERO_ADJUST] = request;
    ExchangeResult r = OpenExchange(board, request,
                                    {gv::RequestCode(gv::FLOW_ZERO_ADJUST), SDK::SDK_ERR_WRITE_DATA,
                                     Send::Write, /*endAtFailedSend=*/false},
                                    sink);
    if (r.stage != Stage::Done) return r;
    const int32_t ms = waitMs ? waitMs() : 0;
    Tell(sink, Step::Waiting, nullptr, 0, ms);
    // The board works meanwhile.
    sys::sleepMs(ms);
    std::array<uint8_t, 64> answer{};
    const gv::TransferResult read =
        gv::ReadBoardBytes(board.handle, answer.data(), 64, kFlowZeroAnswerTimeoutMs, 1);
    Tell(sink, Step::AnswerRead, answer.data(), 64, read.result);
    r.code = read.result;
    r.read.assign(answer.begin(), answer.end());
    return r;
}

ExchangeResult StartMeasuring(DeviceSlot& board, const StepSink& sink) {
    const gv::SlotLock hold(board);
    return StartWith(board, board.requests[gv::START_MEASURING], sink);
}

ExchangeResult StartSimulatedMeasuring(DeviceSlot& board, const SimulatedSignal& signal,
                                       const StepSink& sink) {
    const gv::SlotLock hold(board);
    return StartWith(board,
                     gv::SimulatedStartRequest(signal.amplitude, signal.slope,
                                               signal.bubbleFrequency, signal.dopplerFrequency),
                     sink);
}

ExchangeResult StartOldMeasuring(DeviceSlot& board) {
    const gv::SlotLock hold(board);
    const int32_t sent =
        gv::SendStartRequest(board.handle, board.requests[gv::START_MEASURING], nullptr);
    if (sent >= 0) board.measuring = true;
    return {sent, sent < 0 ? Stage::Request : Stage::Done};
}

ConnectResult ConnectBoard(DeviceSlot& board) {
    const gv::SlotLock hold(board);
    Resynchronise(board);
    std::array<char, 128> serial{};
    const int32_t connected = R4O3_GlobalVars::connect(board.handle, serial.data());
    serial.back() = 0;
    if (connected < 0)
        return ConnectResult(
            SDK::SDK_ERR_CONNECT,
            connected == SDK::SDK_ERR_WRITE_DATA ? Stage::Request : Stage::Handshake, connected);
    // Where connect put it: the slot of the board's handle.
    const auto& response = gv::ContextOf(board.handle).connectResponse;
    const uint8_t status = response[0];
    ConnectResult r(status == 250 ? 0
                    : status != 0 ? SDK::SDK_ERR_CONNECT_HW_STATUS
                                  : SDK::SDK_ERR_CONNECT,
                    Stage::Done);
    r.read.assign(response.begin(), response.end());
    r.serialNumber = serial.data();
    TakeConnection(board, r.serialNumber,
                   {response[1], response[2], response[0], response[3], response[4]});
    return r;
}

ExchangeResult ReadHeaderData(DeviceSlot& board, uint8_t requestId, int32_t headerBytes,
                              int32_t count, const StepSink& sink) {
    const gv::SlotLock hold(board);
    headerBytes = std::clamp<int32_t>(headerBytes, 0, gv::kHeaderBufferBytes);
    count = std::clamp<int32_t>(count, 0, gv::kHeaderBufferBytes);
    Resynchronise(board);
    const int32_t sent = gv::SendHeaderRequest(board.handle, requestId);
    const RequestPacket& request = board.requests[gv::READ_HEADER_DATA];
    Tell(sink, Step::RequestSent, request.data(), 64, sent);
    const int32_t handshake = R4O3_GlobalVars::getAndCheckHandShakeArray(
        board.handle, gv::RequestCode(gv::READ_HEADER_DATA));
    if (handshake != 0) return {SDK::SDK_ERR_READ_HEADER, Stage::Handshake, handshake};
    auto& received = board.commandBuffer;
    // Bytes between the header and a longer count are zero, not left from an earlier read.
    std::fill_n(received.begin(), std::max(count, headerBytes), 0);
    const gv::TransferResult read =
        gv::ReadBoardBytes(board.handle, received.data(), headerBytes, kHeaderTimeoutMs, 1);
    Tell(sink, Step::AnswerRead, received.data(), static_cast<uint32_t>(headerBytes), read.result);
    ExchangeResult r(read.result, read.result < 0 ? Stage::Data : Stage::Done);
    r.read.assign(received.begin(), received.begin() + count);
    return r;
}

namespace {

// The 64-byte block in the send block announced by its sum, after the handshake.
ExchangeResult SendExBlock(DeviceSlot& board, gv::RequestPacketId packet, int32_t refused,
                           const StepSink& sink) {
    const auto& block = board.sendBlock;
    // At most 64 x 255: the sum never wraps.
    const uint16_t sum = gv::DataBlockChecksum(block.data(), block.size());
    const RequestPacket request = reqpkt::WithChecksum(board.requests[packet], sum);
    // The board's table keeps the last sum.
    board.requests[packet] = request;
    const ExchangeResult r = OpenExchange(
        board, request,
        {gv::RequestCode(packet), refused, Send::Request, /*endAtFailedSend=*/false}, sink);
    if (r.stage != Stage::Done) return r;
    const int32_t data = gv::WriteBoardBytes(board.handle, block.data(), 64, kRequestTimeoutMs);
    Tell(sink, Step::DataSent, block.data(), 64, data);
    return Confirm(board, sum, 0, sink);
}

}  // namespace

ExchangeResult SendExCommand(DeviceSlot& board, uint8_t command, const StepSink& sink) {
    const gv::SlotLock hold(board);
    board.sendBlock.fill(0);
    board.sendBlock[0] = command;
    board.sendBlock[10] = 0x0A;
    return SendExBlock(board, gv::EX_COMMAND, SDK::SDK_ERR_EX_COMMAND, sink);
}

#if !PLOVSET_BUILD
ExchangeResult SendConfigData(DeviceSlot& board, const uint8_t* block64, const StepSink& sink) {
    const gv::SlotLock hold(board);
    std::copy_n(block64, 64, board.sendBlock.begin());
    return SendExBlock(board, gv::EX_DATA, SDK::SDK_ERR_EX_CONFIG_DATA, sink);
}
#endif

ExchangeResult ReadBoardSerialNumber(DeviceSlot& board, const StepSink& sink) {
    const gv::SlotLock hold(board);
    Resynchronise(board);
    auto& answer = board.receiveBlock;
    answer.fill(0);
    const int32_t sent = gv::SendCalibrationInquiry(board.handle, answer.data(), kRequestTimeoutMs);
    Tell(sink, Step::RequestSent, board.requests[gv::READ_CALI_DAC_SN_INQUIRY].data(), 64, sent);
    answer.fill(0);
    ExchangeResult r(sent, Stage::Request);
    if (sent >= 0) {
        const int32_t read =
            gv::ReadBoardBytes(board.handle, answer.data(), 64, kRequestTimeoutMs, 0).result;
        Tell(sink, Step::AnswerRead, answer.data(), 64, read);
        r = read < 0 ? ExchangeResult(read, Stage::Data) : ExchangeResult();
    }
    r.read.assign(answer.begin(), answer.end());
    return r;
}

#if !PLOVSET_BUILD
ExchangeResult IdentifyBoard(DeviceSlot& board, int32_t waitMs, const StepSink& sink) {
    const gv::SlotLock hold(board);
    ExchangeResult r =
        OpenExchange(board, board.requests[gv::BOARD_IDENTIFY],
                     {gv::RequestCode(gv::BOARD_IDENTIFY), SDK::SDK_ERR_WRITE_DATA, Send::Write,
                      /*endAtFailedSend=*/false},
                     sink);
    if (r.stage != Stage::Done) return r;
    Tell(sink, Step::Waiting, nullptr, 0, waitMs);
    sys::sleepMs(waitMs);
    auto& answer = board.commandBuffer;
    std::fill_n(answer.begin(), 64, 0);
    const gv::TransferResult read =
        gv::ReadBoardBytes(board.handle, answer.data(), 64, kRequestTimeoutMs, 0);
    Tell(sink, Step::AnswerRead, answer.data(), 64, read.result);
    r.code = read.result;
    r.read.assign(answer.begin(), answer.begin() + 64);
    return r;
}
#endif

ExchangeResult WriteOldParameterSet(DeviceSlot& board, const uint8_t* data, uint32_t length,
                                    bool standardSet, int32_t answerTimeoutMs,
                                    const StepSink& sink) {
    const gv::SlotLock hold(board);
    const uint16_t checksum = gv::DataBlockChecksum(data, length);
    const int32_t sent =
        gv::RequestOldParamWrite(board.handle, standardSet, checksum, kRequestTimeoutMs);
    Tell(sink, Step::RequestAnswered, board.receiveBlock.data(), 64, sent);
    if (reqpkt::Checksum(board.receiveBlock.data()) != checksum)
        return {SDK::SDK_ERR_WRITE_PARAM_SET, Stage::Handshake};
    Tell(sink, Step::Accepted, nullptr, 0, 0);

    gv::PacketedBlock block{data, length};
    block.emptyRest = true;
    const int32_t written =
        gv::WriteInPackets(board.handle, block, kRequestTimeoutMs,
                           [&](const uint8_t* packet, uint32_t bytes, bool rest) {
                               Tell(sink, Step::BlockSent, packet, bytes, rest ? 1 : 0);
                           });
    Tell(sink, Step::DataSent, data, length, written);
    if (written < 0) return {written, Stage::Data};

    auto& answer = board.commandBuffer;
    bool echoed = false;
    const int answers = standardSet ? 2 : 3;
    for (int k = 0; k < answers; ++k) {
        std::fill_n(answer.begin(), 64, 0);
        const int32_t read =
            gv::ReadBoardBytes(board.handle, answer.data(), 64, answerTimeoutMs, 0).result;
        if (k == 0) echoed = reqpkt::Checksum(answer.data()) == checksum;
        Tell(sink, Step::AnswerRead, answer.data(), 64, read);
        if (read < 0) return {read, Stage::Confirmation};
    }
    if (!echoed) return {SDK::SDK_ERR_WRITE_PARAM_SET, Stage::Confirmation};
    return {};
}

ExchangeResult WriteOldProbeSet(DeviceSlot& board, const uint8_t* frame, uint32_t bytes,
                                uint16_t checksum, int32_t answerTimeoutMs, const StepSink& sink) {
    const gv::SlotLock hold(board);
    auto& answer = board.receiveBlock;
    gv::PrepareProbeWriteRequest(board, checksum);
    const int32_t sent = gv::SendRequestPacket(board.handle, board.sendBlock.data(),
                                               kRequestTimeoutMs, answer.data(), 64);
    Tell(sink, Step::RequestSent, board.sendBlock.data(), 64, sent);
    Tell(sink, Step::RequestAnswered, answer.data(), 64, sent);
    const uint8_t code = gv::RequestCode(gv::PROBE_WRITE);
    if (reqpkt::Checksum(answer.data()) != checksum || !reqpkt::AnswerOf(answer.data(), code)) {
        ExchangeResult r(SDK::SDK_ERR_WRITE_PROBE, Stage::Handshake);
        r.read.assign(answer.begin(), answer.end());
        return r;
    }
    Tell(sink, Step::Accepted, nullptr, 0, 0);

    gv::PacketedBlock block{frame, bytes};
    block.emptyRest = true;
    block.stopAtFailure = true;
    const int32_t written =
        gv::WriteInPackets(board.handle, block, kRequestTimeoutMs,
                           [&](const uint8_t* packet, uint32_t size, bool rest) {
                               Tell(sink, Step::BlockSent, packet, size, rest ? 1 : 0);
                           });
    Tell(sink, Step::DataSent, frame, bytes, written);
    if (written < 0) return {written, Stage::Data};

    answer.fill(0);
    const int32_t confirmation =
        gv::ReadBoardBytes(board.handle, answer.data(), 64, answerTimeoutMs, 0).result;
    Tell(sink, Step::AnswerRead, answer.data(), 64, confirmation);
    const bool confirmed = reqpkt::AnswerOf(answer.data(), code);
    answer.fill(0);
    const int32_t stm =
        gv::ReadBoardBytes(board.handle, answer.data(), 64, answerTimeoutMs, 0).result;
    Tell(sink, Step::AnswerRead, answer.data(), 64, stm);
    if (stm < 0) return {stm, Stage::Confirmation};
    ExchangeResult r = confirmed ? ExchangeResult{}
                                 : ExchangeResult(SDK::SDK_ERR_WRITE_PROBE, Stage::Confirmation);
    r.read.assign(answer.begin(), answer.end());
    return r;
}

ExchangeResult StopBoard(DeviceSlot& board) {
    const gv::SlotLock hold(board);
    Resynchronise(board);
    const int32_t stopped = gv::SendStopRequest(board.handle, kStopTimeoutMs);
    gv::PurgeUsb(board.handle);
    return {stopped, stopped < 0 ? Stage::Request : Stage::Done};
}

StopResult StopMeasuring(std::span<DeviceSlot> boards, const StopOptions& options,
                         const StepSink& sink) {
    const gv::SlotLock hold(boards);
    for (DeviceSlot& board : boards) Resynchronise(board);
    StopResult r;
    for (size_t b = 0; b < boards.size(); ++b) {
        DeviceSlot& board = boards[b];
        Tell(sink, Step::RequestReady, board.requests[gv::STOP_REQUEST].data(), 64,
             static_cast<int32_t>(b));
        const int32_t stopped = gv::SendStopRequest(board.handle, kStopTimeoutMs);
        if (stopped < 0 && r.stopRequest == 0) r.stopRequest = stopped;
    }
    Tell(sink, Step::Waiting, nullptr, 0, options.waitMs);
    if (options.waitMs > 0) sys::sleepMs(options.waitMs);
    for (DeviceSlot& board : boards) gv::PurgeUsb(board.handle);
    Tell(sink, Step::Stopped, nullptr, 0, static_cast<int32_t>(boards.size()));
    for (DeviceSlot& board : boards) {
        if (options.after == AfterStop::HeaderRequest) {
            gv::SendHeaderRequest(board.handle, adc::kStopRequestId);
            continue;
        }
        if (options.after != AfterStop::HeaderCheck) continue;
        int received = 0;
        const adc::StopCheck check = adc::CheckHeaderAfterStop(board.handle, received);
        const auto id = static_cast<uint8_t>(received);
        Tell(sink, Step::Checked, &id, 1, static_cast<int32_t>(check));
        if (check == adc::StopCheck::Ok || r.code != 0) continue;
        r.code = SDK::SDK_ERR_STOP_HANDSHAKE;
        r.stage = check == adc::StopCheck::Handshake ? Stage::Handshake : Stage::Data;
        r.check = check;
        r.receivedId = received;
    }
    return r;
}

ExchangeResult ConnectOldBoard(DeviceSlot& board, RvUSB_Device handle, const StepSink& sink) {
    const gv::SlotLock hold(board);
    gv::SetBoardConnected(handle, false);
    int32_t transferred = 0;
    gv::SendStopRequest(handle, kRequestTimeoutMs, &transferred);
    gv::PurgeUsb(handle);
    const RequestPacket& request = board.requests[gv::CONNECT];
    Tell(sink, Step::RequestReady, request.data(), 64, 0);
    const int32_t written = gv::SendConnectRequest(handle, &transferred);
    Tell(sink, Step::RequestSent, request.data(), 64, written);
    if (written < 0) {
        Tell(sink, Step::RequestFailed, nullptr, 0, written);
        gv::PurgeUsb(handle);
        return {SDK::SDK_ERR_WRITE_DATA, Stage::Request, written};
    }
    auto& answer = board.connectResponse;
    answer.fill(0);
    const gv::TransferResult read =
        gv::ReadBoardBytes(handle, answer.data(), 64, kRequestTimeoutMs, 0);
    Tell(sink, Step::AnswerRead, answer.data(), static_cast<uint32_t>(std::max(read.count, 0)),
         read.result);
    ExchangeResult r(read.result < 0 ? SDK::SDK_ERR_CONNECT : 0,
                     read.result < 0 ? Stage::Data : Stage::Done, std::min(read.result, 0));
    r.read.assign(answer.begin(), answer.end());
    if (read.result < 0) return r;
    // Five characters (ending at a zero), "_", then three groups of four bytes in hexadecimal.
    std::string sn;
    for (size_t k = 46; k <= 50 && answer[k] != 0; ++k) sn += static_cast<char>(answer[k]);
    if (sn.size() == 5) sn += "_" + R4O3_GlobalVars::SerialIdHex(answer.data() + 51);
    TakeConnection(board, std::move(sn),
                   {answer[17], answer[18], answer[19], answer[20], answer[21]});
    gv::SetBoardConnected(handle, true);
    if (answer[19] == 0) r.code = SDK::SDK_ERR_CONNECT;
    return r;
}

}  // namespace boardcore
