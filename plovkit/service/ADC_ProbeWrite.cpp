// The USB write buffer every parameter write starts from, the probe write of both protocols,
// the flow sensor notice and the firmware version command.
#include <algorithm>
#include <string>

#include "ADC.h"
#include "ADC_Stm7_detail.h"
#include "ADC_detail.h"
#include "Globalvariables.h"
#include "R4O3_GlobalVars.h"
#include "SDK.h"
#include "board_access.h"
#include "board_exchanges.h"
#include "board_legacy.h"
#include "linkvex.h"
#include "runvel.h"
#include "sdk_trace.h"
#include "sys.h"

namespace gv = Globalvariables;

namespace {

constexpr const char* kSource = "ADC";
// Limits both what is copied into the write buffer and what the old-protocol probe write accepts.
constexpr uint32_t kMaxBoardPart = gv::kOldBlockMax;
constexpr int32_t kProbeWriteFailed = SDK::SDK_ERR_WRITE_PROBE;

void Info(const char* tag, const std::string& text) {
    SDK_TRACE(rvlog::INFO, kSource, tag) << text;
    gv::GuiLog(text);
}

}  // namespace

// Builds the parameter set in para_arr from the form's fields and copies the part from byte 54 on
// into the USB write buffer. Bytes 52 and 53 are the place of the checksum, 54 and 55 hold the
// length of the second part. A conversion may fail on the way, so callers ask
// RefusedUnconvertedWrite before they send anything.
void TMainForm::PrepareInputParamForWriting() {
    static const char* const tag = "TMainForm::PrepareInputParamForWriting";
    Info(tag, "Preparing USB buffer for writing");
    U_vextypes::para_arr& p = *gv::para_arr_ref;
    // Clearing first makes sure that a byte UpdateAll does not set goes out as 0 and not as a
    // leftover of an earlier set.
    p.fill(0);
    UpdateAll();
    // High byte first: 0 and 180 give 180 bytes, 1 and 0 give 256. The length bytes belong to the
    // part they measure, as the copy starts at 54 too.
    const uint32_t size = 256u * p[54] + p[55];
    // The full length is stored, not the copied one, so that a writer can recognise a set that is
    // too long.
    gv::UsbWriteDataCount = size;
    // Only what lies inside para_arr is copied; the writers refuse a longer set.
    const uint32_t copied = std::min(size, kMaxBoardPart);
    // Zeroed before the copy, so nothing of a longer earlier set remains behind the new data.
    gv::UsbWriteDataBuffer.fill(0);
    std::copy_n(p.begin() + 54, copied, gv::UsbWriteDataBuffer.begin());
    // The stream is a shared member: str() drops the old text, and clear() resets the error flags,
    // which would otherwise make later output vanish.
    MsgStream.str(std::string());
    MsgStream.clear();
    MsgStream << "USB write buffer (54+" << size << " bytes)";
    Info(tag, MsgStream.str() + ": " + sdktrace::dumpDec(p.data(), 54 + copied));
}

// True means that the caller must give up the write. It judges the conversion done last, so it
// belongs after PrepareInputParamForWriting or UpdateAll, and it leaves the conversion's code in
// LastResult.
bool TMainForm::RefusedUnconvertedWrite(const char* source, const char* tag) const {
    if (!ParamConversionFailed()) return false;
    SDK_TRACE(rvlog::ERR, source, tag)
        << "Write refused: the parameter fields could not be converted (" << LastResult << ")";
    return true;
}

// The notice appears only if all seven bytes from 3 to 9 are 0x90; a single other value ends the
// check silently. The answer must hold at least ten bytes.
void TMainForm::CheckFlowSensorConfirmation(const uint8_t* answer) {
    for (int i = 3; i <= 9; ++i)
        if (answer[i] != 0x90) return;
    DispCommStatus("Received flow sensor confirmation: A flow sonsor is connecting to this board");
}

void TMainForm::btnWriteProbeParamClick(ui::TObject*) {
    WriteProbeParams();
}

void TMainForm::WriteProbeParams() {
    RunBoardHandler([this] { DoWriteProbeParam(); }, [this] { DoWriteProbeParamStm7(); });
}

// Prepares the probe write of the old protocol: converts the fields, puts the checksum into the
// array and stops a running read. A refusal returns an empty object. The data pointer leads into
// the shared para_arr, so the array must stay unchanged until the exchange is over.
TMainForm::ShownOldWrite TMainForm::ShowOldProbeWrite() {
    static const char* const tag = "TMainForm::DoWriteProbeParam";
    const int32_t b = SelectedBoardOrRefuse(fw7::kWriteToText);
    if (b < 0) return {};
    const uint8_t board = static_cast<uint8_t>(b);
    gv::DeviceSlot& slot = gv::DeviceSlots[board];
    SetStatusPanelText("Start writing probe parameter to " + slot.serialNumber, 1);
    Info(tag, fw7::TaggedText("Write Probe"));
    const int32_t timeout = gv::UsableTimeout(gv::GetUsbTimeOutMs());

    PrepareInputParamForWriting();
    if (RefusedUnconvertedWrite(kSource, tag)) return {};
    const uint32_t size = gv::UsbWriteDataCount;
    // Beyond this limit the write buffer holds only the beginning of the set, and a checksum over
    // `size` bytes would not match the data.
    if (size > kMaxBoardPart) {
        SDK_TRACE(rvlog::ERR, kSource, tag)
            << "Write refused: parameter set of " << size << " bytes";
        SetLastResult(kProbeWriteFailed);
        return {};
    }
    U_vextypes::para_arr& p = *gv::para_arr_ref;
    // The checksum covers bytes 0 to 51 and the `size` bytes from 54 on; its own two places stay
    // out of it.
    p[52] = 0;
    p[53] = 0;
    // Both partial checksums are added and cut to 16 bits, then stored high byte first: 0x0123
    // puts 0x01 into byte 52 and 0x23 into byte 53.
    const uint16_t checksum =
        static_cast<uint16_t>(gv::DataBlockChecksum(p.data(), 52) +
                              gv::DataBlockChecksum(gv::UsbWriteDataBuffer.data(), size));
    p[52] = static_cast<uint8_t>(checksum >> 8);
    p[53] = static_cast<uint8_t>(checksum & 0xFF);
    // Comes after all refusals, so a write that is turned down does not interrupt the board.
    StopReadAndPurge(board, 50);

    ShownOldWrite shown;
    shown.slot = &slot;
    shown.data = p.data();
    // The 54 bytes in front count too: a second part of 180 bytes makes 234 bytes to send.
    shown.length = 54 + size;
    shown.checksum = checksum;
    shown.answerTimeoutMs = timeout;
    // The counter lives in the callback and starts at 0 for each prepared write. It is needed
    // because two different answers arrive under the same step, AnswerRead.
    shown.sink = [this, board, answers = 0](boardcore::Step step, const uint8_t* bytes,
                                            uint32_t count, int32_t code) mutable {
        switch (step) {
            case boardcore::Step::RequestSent:
                LogByteArray("Send request", bytes, 64, false);
                break;
            case boardcore::Step::RequestAnswered:
                LogByteArray("Received confirmation", bytes, 64, false);
                CheckFlowSensorConfirmation(bytes);
                break;
            case boardcore::Step::Accepted:
                DispCommStatus(
                    "###- - ->\xB5"
                    "C ready for writing!");
                break;
            case boardcore::Step::BlockSent:
                // Here `code` is no result: a value other than 0 marks the last block.
                LogByteArray(code ? "last bytes buffer " : "64 bytes buffer ", bytes, count, true);
                break;
            case boardcore::Step::DataSent:
                SetLastResult(code);
                DispOperationError(board, LastResult, "Write probe parameter");
                if (code < 0) break;
                LogByteArray("Send data buffer", bytes, count, false);
                LogByteArray("Send data buffer", bytes, count, true);
                break;
            case boardcore::Step::AnswerRead:
                TakeProbeWriteAnswer(board, ++answers, bytes, code);
                break;
            default:
                break;
        }
    };
    // Evaluates how the exchange ended. After a failed handshake, bytes 1 and 2 of the answer are
    // compared with the checksum sent, which separates a wrong checksum from a wrong confirmation
    // byte.
    shown.close = [this, checksum](const boardcore::ExchangeResult& r) {
        if (r.stage == boardcore::Stage::Handshake) {
            if (fw7::Be16(r.read.data() + 1) != checksum)
                DispCommStatus(
                    "###- - ->\xB5"
                    "C not ready for writing: Wrong checksum");
            else
                DispCommStatus(
                    "###- - ->write probe failed: \xB5"
                    "C send wrong confirmation byte");
            SetLastResult(kProbeWriteFailed);
            return;
        }
        // A failed data transfer has already been stored and shown in the DataSent step.
        if (r.stage == boardcore::Stage::Data) return;
        // A confirmation stage with another code ends here; with kProbeWriteFailed it goes on to
        // the probe status in byte 10 of the answer.
        if (r.stage == boardcore::Stage::Confirmation && r.code != kProbeWriteFailed) return;
        DispProbeStatus(r.read[10], true);
        // Written after the status display, so this code is the one that stays in LastResult.
        if (r.code == kProbeWriteFailed) SetLastResult(kProbeWriteFailed);
    };
    return shown;
}

void TMainForm::DoWriteProbeParam() {
    const ShownOldWrite shown = ShowOldProbeWrite();
    shown.Run([&](gv::DeviceSlot& slot, const boardcore::StepSink& sink) {
        return boardcore::WriteOldProbeSet(slot, shown.data, shown.length, shown.checksum,
                                           shown.answerTimeoutMs, sink);
    });
}

// The first answer confirms the transferred data and is checked for 0x37; the later one reports
// the STM and is checked for 0x51. Only the later one changes LastResult.
void TMainForm::TakeProbeWriteAnswer(uint8_t board, int answer, const uint8_t* bytes,
                                     int32_t code) {
    if (answer == 1) {
        const std::array<uint8_t, 64> emptied{};
        LogByteArray("Original buffer", emptied.data(), 64, true);
        LogByteArray("Received WRITE PROBE Confirm", bytes, 64, false);
        DispCommStatus(fw7::IsAnswerOf(bytes, 0x37)
                           ? "###- - ->Checksum OK: Pages data successfully transfred to device"
                           : "###- - ->Checksum not OK: Pages data transfred to device failed");
        return;
    }
    SetLastResult(code);
    DispOperationError(board, LastResult, "Read STM confirmation");
    // After a failed read the bytes are not evaluated, so neither "ready" nor "not ready" is
    // shown.
    if (LastResult < 0) return;
    LogByteArray("Received STM Confirm", bytes, 64, false);
    DispCommStatus(fw7::IsAnswerOf(bytes, 0x51) ? "###- - ->STM ready" : "###- - ->STM not ready");
}

// ---- firmware version ----------------------------------------------------------------------

TMainForm::ShownExchange TMainForm::ShowHwRevisionRead(uint8_t show) {
    const int32_t b = SelectedBoardOrRefuse(fw7::kReadOneText);
    if (b < 0) return {};
    const uint8_t board = static_cast<uint8_t>(b);
    gv::DeviceSlot& slot = gv::DeviceSlots[board];
    ShownExchange shown;
    shown.slot = &slot;
    SetStatusPanelText("Start reading hardware revision from " + slot.serialNumber, 1);
    shown.sink = [this, board](boardcore::Step step, const uint8_t* bytes, uint32_t size,
                               int32_t code) {
        switch (step) {
            case boardcore::Step::Stopping:
                DispCommStatus("Send STOP READ request and purge device");
                break;
            case boardcore::Step::RequestSent:
                SetLastResult(code);
                LogByteArray("Send request ", bytes, size, false);
                DispOperationError(board, LastResult, "Send READ_SW_VERSION request");
                break;
            case boardcore::Step::AnswerRead:
                SetLastResult(code);
                DispOperationError(board, LastResult, "Get revision data");
                if (code >= 0) LogByteArray("Software version: ", bytes, size, false);
                break;
            default:
                break;
        }
    };
    // The version text is taken from the slot when the exchange closes, not when it is prepared,
    // so the dialog shows what the slot holds after the read. An exchange that did not complete
    // shows no dialog.
    shown.close = [show, &slot](const boardcore::ExchangeResult& r) {
        if (r.stage != boardcore::Stage::Done) return;
        if (!show) return;
        const std::string line(89, '-');
        const std::string text = line + "\r\n" + "Hardware revision of board [ " +
                                 slot.serialNumber + " ]\r\n" + line + "\r\n\r\n" +
                                 slot.firmwareVersion;
        RvAsciiDlg("Hardware Revision", text.c_str(), 0);
    };
    return shown;
}

void TMainForm::DoReadHwRevision(uint8_t show) {
    ShowHwRevisionRead(show).Run([](gv::DeviceSlot& slot, const boardcore::StepSink& sink) {
        return boardcore::ReadHardwareRevision(slot, sink);
    });
}

// Starts no exchange: it shows the version text already stored in the slot of the first selected
// board and ignores further selected boards.
void TMainForm::DispHwRevision(uint8_t show) {
    if (!show) return;
    const std::string line(45, '-');
    std::string text = line + "\r\n";
    std::string version;
    if (!SelectedBoards.empty()) {
        const uint8_t b = SelectedBoards.front();
        // The selection has not passed SelectedBoardOrRefuse here, so the index is checked before
        // it is used; an index out of range leaves serial number and version empty.
        const bool known = b < gv::kMaxDevices;
        text += "Revision of board\r\n[ " +
                (known ? gv::DeviceSlots[b].serialNumber : std::string()) + " ]\r\n";
        if (known) version = gv::DeviceSlots[b].firmwareVersion;
    } else {
        // Without a selection no slot's text is shown.
        text += "Hardware revision\r\n";
    }
    text += line + "\r\n\r\nFirmware Version: " + version;
    RvAsciiDlg("Hardware Revision ", text.c_str(), 0);
}

// The old protocol asks the board anew, firmware 7 shows the stored text, and an identity
// belonging to neither gets only a message.
void TMainForm::btnHwVerClick(ui::TObject*) {
    const int32_t id = gv::FirmwareIdentity.load();
    if (adc::IsOldProtocol(id))
        DoReadHwRevision(1);
    else if (adc::IsStm7(id))
        DispHwRevision(1);
    else
        adc::ShowQurimBox(UndefinedIdentityText(id));
}
