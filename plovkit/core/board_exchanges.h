// Whole exchanges with one board: each runs every step of one command on the wire over the
// board's context (its slot: its request packets and blocks) and returns a result record. What a
// caller shows or traces between the steps it does in the step sink, which hears of each step in
// the order of the exchange. Each exchange takes its board's lock itself (SlotLock), whoever
// calls it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "Globalvariables.h"
#include "board_legacy.h"
#include "board_transfers.h"
#include "linkvex.h"

namespace boardcore {

using Globalvariables::DeviceSlot;
using Globalvariables::RequestPacket;

// Where an exchange ended; the scan and open of the boards and their close have stages of their
// own.
enum class Stage { Done, Request, Handshake, Data, Confirmation, Scan, Open, Close };

struct ExchangeResult {
    ExchangeResult() = default;
    ExchangeResult(int32_t c, Stage s, int32_t why = 0) : code(c), stage(s), cause(why) {}
    int32_t code = 0;  // the exchange's result: the confirmation's code, or the failure's
    Stage stage = Stage::Done;
    int32_t cause = 0;          // behind a refused request: the handshake check's code
    std::vector<uint8_t> read;  // what the board sent: the bytes received, empty for none
};

// The steps a sink hears of: a request or data block written (its bytes), a request that could
// not be written (the transport's code; the pipe is purged after the sink has heard of it), the
// data written (the last block's result), the confirmation read (its code), the wait before an
// answer (its milliseconds in `code`), an answer read (its bytes, the transport's result), the
// answer a request was sent with (its bytes, the transport's result), the request taken, a
// request about to be written (its bytes), an older board about to be stopped and drained, the
// boards a scan found (their number), a board opened (the transport's result), a board about
// to be closed, the boards of a stop stopped and purged (their number), and a stopped board's
// header check (its adc::StopCheck in `code`, the ID byte received).
enum class Step {
    RequestReady,
    RequestSent,
    RequestAnswered,
    Accepted,
    RequestFailed,
    BlockSent,
    DataSent,
    Confirmation,
    Waiting,
    AnswerRead,
    Stopping,
    Scanned,
    Opened,
    Closing,
    Stopped,
    Checked
};
using StepSink = std::function<void(Step step, const uint8_t* bytes, uint32_t size, int32_t code)>;

// ---- the steps every firmware-7 command is made of ----

// A write's data phase the board may still be in, ended: `bytes` bytes (in 64-byte packets) that
// are no request and whose sum is not `checksum`, so that the board refuses them and keeps its
// records, then the pipe purged of what it answered. False when they could not all be written:
// the slot then keeps the phase open and Resynchronise, which every exchange with the board runs
// before its first request (the stops, the connect and the measuring loop's audio included),
// ends it again.
bool EndDataPhase(DeviceSlot& board, uint16_t checksum, uint32_t bytes);
void Resynchronise(DeviceSlot& board);

// How a request goes out: written alone, or as a request packet of the transport.
enum class Send { Write, Request };
struct Opening {
    uint8_t echo;         // the command the handshake echoes
    int32_t refusedCode;  // the exchange's code when the board refuses the request
    Send send = Send::Request;
    bool endAtFailedSend = true;  // a request that could not be sent ends the exchange
};
// The request (500 ms) and the board's handshake: the sink hears RequestSent. A request that
// could not be sent ends at Stage::Request with the transport's code, a refusal at
// Stage::Handshake with the opening's code and the check's code as its cause; else code 0.
ExchangeResult OpenExchange(DeviceSlot& board, const RequestPacket& request, const Opening& o,
                            const StepSink& sink);
// The board's confirmation of `checksum`: the sink hears Confirmation. A `timeoutMs` above 0 is
// the USB time-out while it is read, 500 ms after it. Code -2773 confirmed, else
// Stage::Confirmation.
ExchangeResult Confirm(DeviceSlot& board, uint16_t checksum, int32_t timeoutMs,
                       const StepSink& sink);

// ---- whole exchanges ----

// The firmware-7 board or standard set read (0x75 or 0x79): the request, the handshake, the
// board's 256-byte parameter array handed to the form. Code: the array's (0, or the conversion's
// where the build keeps it, -2774 a bad array), the array into `read` when it came;
// SDK_ERR_READ_PARAM_SET refused.
ExchangeResult ReadParameterSet(DeviceSlot& board, bool standardSet, const StepSink& sink = {});

// The firmware-7 probe read (0x39, the probe connector the packet selects), as the board read.
ExchangeResult ReadProbeSet(DeviceSlot& board, const StepSink& sink = {});

// The firmware-7 board or standard set write (0x77 or 0x78): bytes 52 and 53 of `params` take
// the set's checksum, the request announces it, the board's handshake, the 256 bytes in four
// packets, the board's confirmation (read with a time-out of 1500 ms, after which the USB
// time-out is 500 ms). Codes: the confirmation's (-2773 confirmed) or its failure; -2788 the
// request could not be written; -2785 the board refused the request; a block's transport code.
// A write the board may still wait for data of (its handshake lost or cut, a block or the
// confirmation lost) ends that data phase (EndDataPhase); -2788 when it could not.
ExchangeResult WriteParameterSet(DeviceSlot& board, std::array<uint8_t, 256>& params,
                                 bool standardSet, const StepSink& sink = {});

// Whether a parameter array the board sent (a probe read's answer) carries the board part of the
// board's parameter set as it was last read from the board or confirmed by it; false when that
// set is not known.
bool HoldsBoardSet(DeviceSlot& board, const std::vector<uint8_t>& answer);

// The firmware-7 probe write (0x37): bytes 52 and 53 of `params` take the set's checksum, the
// request announces it (the answer block is emptied first), the board's handshake, the 256 bytes
// in four packets, the board's confirmation (read with a time-out of 1000 ms, after which the USB
// time-out is 500 ms). Codes: the confirmation's (-2773 confirmed) or its failure; the request's
// transport code; -2784 the board refused the request; a block's transport code. Its data phase
// is ended as the board set write's.
ExchangeResult WriteProbeSet(DeviceSlot& board, std::array<uint8_t, 256>& params,
                             const StepSink& sink = {});

// The firmware-7 calibration read (0x69): the request, the handshake, the answer block emptied and
// read into the board's receive block (sink: AnswerRead), the bytes received into `read`. Codes:
// the read's transport result; SDK_ERR_READ_CALIB refused.
ExchangeResult ReadCalibration(DeviceSlot& board, const StepSink& sink = {});

// The firmware-7 calibration write (0x67) of the 31-byte record `calib`: the request announcing
// its checksum, the handshake, the record in the send block (sink: DataSent), the confirmation
// read with a USB time-out of 5000 ms. Codes: the confirmation's; SDK_ERR_WRITE_CALIB refused.
// Its data phase is ended as the board set write's.
ExchangeResult WriteCalibration(DeviceSlot& board, const uint8_t* calib, const StepSink& sink = {});

// The watchdog interval (0x27): the request announcing the checksum of the interval block (the
// interval big-endian in bytes 0 and 1), the handshake, the block (sink: DataSent), the
// confirmation. A request that could not be sent still waits for the handshake. Codes: the
// confirmation's; SDK_ERR_WATCHDOG_INTERVAL refused.
ExchangeResult SetWatchdogInterval(DeviceSlot& board, uint16_t interval, const StepSink& sink = {});

// Audio on or off. In the measuring loop the prepared audio packet alone (written with transport
// logging; code: its result). Else 0x66 announcing the checksum of the audio block (every byte 1
// for on, 0 for off; byte 10 0x0A; the board's table keeps the checksum only while no request
// has gone out), the
// handshake, the block (sink: DataSent; a failed block ends at Stage::Data), the confirmation.
// Codes: the confirmation's; SDK_ERR_SET_AUDIO refused.
ExchangeResult SetAudio(DeviceSlot& board, bool on, bool measuringLoop, const StepSink& sink = {});

// The flow sensor zero adjustment (0x54) on `connector` (byte 10 of the request, which the
// board's table keeps): the request written, the handshake,
// the wait of `waitMs()` milliseconds (asked for after the handshake; sink: Waiting) while the
// board works, the 64-byte answer (200 ms, transport logging; sink: AnswerRead) into `read`.
// Codes: the answer read's transport result; SDK_ERR_WRITE_DATA refused.
ExchangeResult AdjustFlowZero(DeviceSlot& board, uint8_t connector,
                              const std::function<int32_t()>& waitMs, const StepSink& sink = {});

// The firmware-7 start (0x80): the prepared start request written (a failed write still waits
// for the handshake) and the board's handshake. Code 0 started; SDK_ERR_START_MEASURING refused.
ExchangeResult StartMeasuring(DeviceSlot& board, const StepSink& sink = {});

// The same start asking for the board's own simulated signal (byte 10 = 1, the four values
// big-endian in bytes 11 to 18 of a copy of the prepared request; sink: RequestSent).
struct SimulatedSignal {
    uint16_t amplitude = 0;
    uint16_t slope = 0;
    uint16_t bubbleFrequency = 0;
    uint16_t dopplerFrequency = 0;
};
ExchangeResult StartSimulatedMeasuring(DeviceSlot& board, const SimulatedSignal& signal,
                                       const StepSink& sink = {});

// The old protocol's start: the prepared start request alone (500 ms); the board gives no
// answer. Code: the transport's result, at Stage::Request when it failed.
ExchangeResult StartOldMeasuring(DeviceSlot& board);

// The firmware-7 connect (0x63) of the board in `board`, as R4O3_GlobalVars::connect runs it.
// The exchange failed: SDK_ERR_CONNECT with connect's code as the cause, Stage::Request when the
// request could not be written, else Stage::Handshake (the handshake or the connection data).
// Else the connection data into `read`, its serial number into `serialNumber` and the slot's,
// the slot connected (state 0) with its connection summary (bytes 0, 1, 2, 4 and 5: the
// application, the hardware number, the hardware status, the trigger line and the IDT circuit),
// and the code of the hardware status byte: 0 for 250 (HW OK), SDK_ERR_CONNECT for 0,
// SDK_ERR_CONNECT_HW_STATUS for any other.
struct ConnectResult : ExchangeResult {
    using ExchangeResult::ExchangeResult;
    std::string serialNumber;
};
ConnectResult ConnectBoard(DeviceSlot& board);

// The header data request (0x26) for the caller's request identity `requestId` (bytes 10..62 of
// the packet, which the board's table keeps; sink: RequestSent), the handshake, then the board's
// header of `headerBytes` bytes (200 ms, transport logging; sink: AnswerRead) into the command
// buffer, emptied first over max(`count`, `headerBytes`) bytes; its first `count` bytes into
// `read`. Both counts within 0..kHeaderBufferBytes. Codes: the read's transport result;
// SDK_ERR_READ_HEADER refused.
ExchangeResult ReadHeaderData(DeviceSlot& board, uint8_t requestId, int32_t headerBytes,
                              int32_t count, const StepSink& sink = {});

// The external command (0x90; the block: `command` in byte 0, 0x0A in byte 10) and the external
// configuration data (0x91, the current build's; the caller's 64 bytes): the request announcing the
// block's sum (kept in the board's table; a request that could not be sent still waits for the
// handshake; sink: RequestSent), the handshake, the block (sink: DataSent), the confirmation.
// Codes: the confirmation's (-2773 confirmed); SDK_ERR_EX_COMMAND or SDK_ERR_EX_CONFIG_DATA
// refused.
ExchangeResult SendExCommand(DeviceSlot& board, uint8_t command, const StepSink& sink = {});
ExchangeResult SendConfigData(DeviceSlot& board, const uint8_t* block64, const StepSink& sink = {});

// The board's serial number from its calibration answer: the inquiry sent with its confirmation
// into the emptied receive block (sink: RequestSent), the block emptied again and the 64-byte
// answer read (sink: AnswerRead), the answer into `read` (zeros when the inquiry failed).
// Codes: 0, the inquiry's transport code at Stage::Request, the read's at Stage::Data. The
// serial number: bytes 6..13 of the answer.
ExchangeResult ReadBoardSerialNumber(DeviceSlot& board, const StepSink& sink = {});

#if !PLOVSET_BUILD
// The board identification (0x62; the status LED blinks): the request written (a failed write
// still waits for the handshake), the handshake, the wait of `waitMs` (sink: Waiting) and the
// board's 64-byte answer (500 ms) in the command buffer (sink: AnswerRead), into `read`. Codes:
// the answer read's transport result; SDK_ERR_WRITE_DATA refused.
ExchangeResult IdentifyBoard(DeviceSlot& board, int32_t waitMs, const StepSink& sink = {});
#endif

// The older protocol's board or standard set write of the `length` bytes at `data` (at most
// 1024): the request announcing their checksum, sent with its answer (sink: RequestAnswered); the
// board takes the write when the answer echoes the checksum (sink: Accepted), else
// Stage::Handshake with SDK_ERR_WRITE_PARAM_SET. The bytes in 64-byte packets and their rest, an
// empty rest too (sink: BlockSent, code 1 for the rest; DataSent; a failed last write ends at
// Stage::Data). Then the answers, each read with `answerTimeoutMs` (sink: AnswerRead): the
// write's confirmation, the STM's, for the board set the ATX's; a failed read ends at
// Stage::Confirmation with its transport code. Code 0 when the confirmation echoed the checksum,
// else SDK_ERR_WRITE_PARAM_SET at Stage::Confirmation.
ExchangeResult WriteOldParameterSet(DeviceSlot& board, const uint8_t* data, uint32_t length,
                                    bool standardSet, int32_t answerTimeoutMs,
                                    const StepSink& sink = {});

// The older protocol's probe write of the `bytes` bytes of `frame` (the probe part with
// `checksum` in bytes 52 and 53, the board part after it): the request 0x37 announcing the
// checksum, sent with its answer (sink: RequestSent, RequestAnswered; the answer into `read`);
// the board takes the write when the answer echoes the checksum and the command (sink:
// Accepted), else Stage::Handshake with SDK_ERR_WRITE_PROBE. The frame in 64-byte packets and
// its rest, an empty rest too, a failed packet ending it (sink: BlockSent, code 1 for the rest;
// DataSent; Stage::Data). Then two answers, each read with `answerTimeoutMs` into the emptied
// receive block (sink: AnswerRead): the write's confirmation and the STM's (into `read`), whose
// failed read ends at Stage::Confirmation with its transport code. Code 0 when the confirmation
// echoed the command, else SDK_ERR_WRITE_PROBE at Stage::Confirmation.
ExchangeResult WriteOldProbeSet(DeviceSlot& board, const uint8_t* frame, uint32_t bytes,
                                uint16_t checksum, int32_t answerTimeoutMs,
                                const StepSink& sink = {});

// A board told to stop sending: the stop request (50 ms), then its pipe purged. Code: the stop
// request's transport result.
ExchangeResult StopBoard(DeviceSlot& board);

// What follows the stop and purge of a measuring board: nothing (the old protocol's boards give
// no handshake), the header request with the stop ID alone (no answer is read), or the header
// check with the stop ID (adc::CheckHeaderAfterStop).
enum class AfterStop { Nothing, HeaderRequest, HeaderCheck };
struct StopOptions {
    int32_t waitMs = 0;  // between the stop requests and the purges
    AfterStop after = AfterStop::Nothing;
};
struct StopResult : ExchangeResult {
    using ExchangeResult::ExchangeResult;
    adc::StopCheck check = adc::StopCheck::Ok;  // the first failed check's outcome, else Ok
    int32_t receivedId = 0;                     // the ID that board's header carried
    int32_t stopRequest = 0;  // the first failed stop request's transport result, else 0
};

// The measurement stop of `boards` together: the stop request to each (sink: RequestReady before
// it, the board's index in `code`; 50 ms), the wait of `options.waitMs` while they end their
// frames (sink: Waiting; no wait for 0), each board's pipe purged (sink: Stopped), then each
// board in turn the step of `options.after` (sink: Checked after a header check). Code 0;
// SDK_ERR_STOP_HANDSHAKE when a check failed, at Stage::Handshake for a refused handshake, at
// Stage::Data for a header without the stop ID.
StopResult StopMeasuring(std::span<DeviceSlot> boards, const StopOptions& options,
                         const StepSink& sink = {});

// The older protocol's connect of the board `handle` in slot `board`: marked disconnected, the
// stop request (500 ms), the purge, the connect request (sink: RequestReady, RequestSent; one
// that could not be written: RequestFailed, the purge, SDK_ERR_WRITE_DATA at Stage::Request),
// the 64-byte connection data (500 ms) into the connect response (sink: AnswerRead, its byte
// count in `size`) and into `read`; a failed read ends at Stage::Data with SDK_ERR_CONNECT. The
// transport's code of a failure is the cause. Else the board marked connected, its serial
// number into the slot (bytes 46..50 up to a zero; of five characters, "_" and bytes 51..62 as
// three groups of four in hexadecimal follow), the slot connected (state 0) with its connection
// summary (bytes 17, 18, 19, 20 and 21: the application, the hardware number, the hardware
// status, the trigger line and the IDT circuit), and code 0, or SDK_ERR_CONNECT for a hardware
// status 0.
ExchangeResult ConnectOldBoard(DeviceSlot& board, RvUSB_Device handle, const StepSink& sink = {});

// ---- the older protocol's reads ----

// What an older board sent for a read: the probe's answer to a board or probe read request, or
// the board's parameter block in its first 64 bytes and the rest.
struct OldReadResult : ExchangeResult {
    using ExchangeResult::ExchangeResult;
    Globalvariables::OldProbeAnswer probe;
    Globalvariables::OldParameterBlock block;
    bool emptyFlash = false;  // the standard set's answer: nothing stored
    std::array<uint8_t, 64> part{};
    std::array<uint8_t, 256> rest{};
};

// Each older read begins with the board stopped and drained (sink: Stopping; 50 ms).

// The older board read: the request 0x30 (sink: RequestSent), which the probe answers (read with
// 500 ms into `probe`; sink: AnswerRead, the first 64 bytes and the first read's result). Code
// 0 for the probe's block or its short status answer (the first 64 bytes into `read`, or the
// whole block); the request's transport code at Stage::Request; SDK_ERR_READ_PARAM_SET at
// Stage::Data for no usable answer.
OldReadResult ReadOldBoardSet(DeviceSlot& board, const StepSink& sink = {});

// The older probe read: the receive block emptied, the probe read request sent with its
// confirmation (`timeoutMs`; sink: RequestSent, RequestAnswered), then the probe's answer as
// ReadOldBoardSet reads it. Codes as there, SDK_ERR_READ_PROBE for no usable answer.
OldReadResult ReadOldProbeSet(DeviceSlot& board, int32_t timeoutMs, const StepSink& sink = {});

// The older board's parameter block after a probe status that asks for it: the receive block
// emptied, the parameter request 0x75 sent with its confirmation (sink: RequestSent,
// RequestAnswered; its result not judged), the first 64 bytes (sink: AnswerRead), the rest when
// the block is longer (sink: AnswerRead, its N - 64 bytes). Code 0 for a whole block, else
// SDK_ERR_READ_PARAM_SET at Stage::Data.
OldReadResult ReadOldParameterBlock(DeviceSlot& board, const StepSink& sink = {});

// The older standard set read: the receive block emptied, the request 0x79 sent with its
// confirmation (sink: RequestSent, RequestAnswered); a confirmation that does not echo the
// request's checksum ends at Stage::Handshake with SDK_ERR_READ_PARAM_SET. Then the first 64
// bytes: a framed 0x74 answer is an empty flash memory (`emptyFlash`, Stage::Data); else (sink:
// AnswerRead) the rest when the block is longer (sink: AnswerRead). Code 0 for a whole block,
// else SDK_ERR_READ_PARAM_SET at Stage::Data; the request's transport code at Stage::Request.
OldReadResult ReadOldStandardSet(DeviceSlot& board, const StepSink& sink = {});

// The older board's hardware revision: the request READ_SW_VERSION (sink: RequestSent), 50 ms
// (sink: Waiting), the 64-byte answer into the emptied receive block (sink: AnswerRead); the
// firmware version text of its bytes 10..26 into the slot. Code: the read's transport result
// (Stage::Data when it failed); the request's at Stage::Request. The answer into `read`.
ExchangeResult ReadHardwareRevision(DeviceSlot& board, const StepSink& sink = {});

// The older calibration read: the receive block emptied, the inquiry sent with its confirmation
// (sink: RequestSent, RequestAnswered), the receive block emptied again and the board's 64-byte
// answer read into it (sink: AnswerRead), the bytes received into `read`. Codes: the read's
// transport result (Stage::Data when it failed); the inquiry's at Stage::Request.
ExchangeResult ReadOldCalibration(DeviceSlot& board, const StepSink& sink = {});

// The older calibration write of the 31-byte record `calib`: the request 0x67 carrying the
// record and announcing its checksum, sent with its answer into the emptied receive block (sink:
// RequestSent, RequestAnswered); whether the answer echoes the checksum (sink: Accepted, code 0
// or SDK_ERR_WRITE_CALIB). Then the STM's and the ATX's acknowledgements, each read into the
// emptied command buffer (sink: AnswerRead, twice); a failed read ends at Stage::Confirmation
// with its transport code. A board that did not echo the checksum ends at Stage::Handshake with
// SDK_ERR_WRITE_CALIB, else code is the last read's result. The answer into `read`.
ExchangeResult WriteOldCalibration(DeviceSlot& board, const uint8_t* calib,
                                   const StepSink& sink = {});

}  // namespace boardcore
