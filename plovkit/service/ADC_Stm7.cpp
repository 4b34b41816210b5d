// The firmware-7 command set of the service main form: board and standard set read and write,
// connect, watchdog interval, audio, calibration and probe parameters. Every command is one
// exchange of 64-byte packets: request, handshake, data, confirmation.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ADC.h"
#include "ADC_Stm7_detail.h"
#include "ADC_detail.h"
#include "ADC_scan.h"
#include "ControlPanelDlg.h"
#include "Globalvariables.h"
#include "R4O3_GlobalVars.h"
#include "SDK.h"
#include "board_access.h"
#include "board_exchanges.h"
#include "linkvex.h"
#include "request_packets.h"
#include "runvel.h"
#include "sdk_trace.h"

namespace gv = Globalvariables;

namespace fw7 {

// Puts day, month, year and time in front of the message, with milliseconds padded to three
// digits, so 7 ms reads ".007".
std::string TaggedText(const std::string& message) {
    // The time is copied once, so all parts of the stamp come from the same reading.
    const RvDateTime t = *RvNow();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "[%02d-%02d-%d %02d:%02d:%02d.%03d] [#Plovkit#] ", t.day,
                  t.month, t.year, t.hour, t.minute, t.second, t.millisecond);
    return stamp + message;
}

bool IsAnswerOf(const uint8_t* a, uint8_t code) {
    return reqpkt::AnswerOf(a, code);
}

// Returns the index itself if it names a found board with a handle, otherwise -1. With two found
// boards the index 2 already gives -1. The range checks must stay in front of the array access.
int32_t UsableSlot(int32_t board) {
    if (board < 0 || board >= gv::kMaxDevices || board >= gv::deviceCount.load()) return -1;
    return gv::DeviceSlots[static_cast<size_t>(board)].handle ? board : -1;
}

// Shows the reason for a refusal itself, so callers only have to leave. Having no board at all has
// a message of its own, apart from a wrong index.
bool WritableBoard(uint8_t board) {
    if (gv::deviceCount.load() <= 0) {
        adc::ShowQurimBox(kNoBoardText);
        return false;
    }
    // Indices of slots without a found board are refused as out of range.
    if (board > 2 || UsableSlot(board) < 0) {
        ErrorDialog(kIndexRangeText);
        return false;
    }
    return true;
}

void Info(const char* tag, const std::string& text) {
    SDK_TRACE(rvlog::INFO, "ADC_Stm7", tag) << text;
    gv::GuiLog(text);
}

// LastResult is set first because the error display below reads it back from the form. The request
// is always logged as a whole 64-byte packet.
void RequestSent(TMainForm& m, int32_t b, const Shown& shown, const uint8_t* request,
                 int32_t code) {
    m.SetLastResult(code);
    m.LogByteArray(shown.logTitle, request, 64, false);
    m.DispOperationError(static_cast<uint8_t>(b), m.LastResult, shown.operation);
}

// True when the exchange ended before any data went over, which means the caller has nothing left
// to evaluate. Any later stage returns false and remains the caller's business.
bool EndedUnopened(TMainForm& m, const boardcore::ExchangeResult& r, const Shown& shown) {
    // No message here: a failed request has already been stored and shown by RequestSent.
    if (r.stage == boardcore::Stage::Request) return true;
    if (r.stage != boardcore::Stage::Handshake) return false;
    m.SetLastResult(r.code);
    gv::LastResult.exchange(r.code);
    // r.code is the operation's own error and goes into LastResult, whereas r.cause tells why the
    // handshake failed and is used only for the dialog text.
    ErrorDialog(shown.withRefusalReason
                    ? std::string(shown.refusedText) + SDK::ErrorTextOfCode(r.cause)
                    : std::string(shown.refusedText));
    return true;
}

// Reports the request and ignores every later step. The texts are captured by value because the
// callback outlives the local variable of the method that prepares the exchange; the form is held
// by reference and must live longer than the callback.
boardcore::StepSink OpeningSink(TMainForm& m, int32_t b, const Shown& shown) {
    return [&m, b, shown](boardcore::Step step, const uint8_t* bytes, uint32_t, int32_t code) {
        if (step == boardcore::Step::RequestSent) RequestSent(m, b, shown, bytes, code);
    };
}

}  // namespace fw7

namespace {

constexpr const char* kSource = "ADC_Stm7";

using fw7::Info;
using fw7::OpeningSink;
using Step = boardcore::Step;

// A failed handshake stores the operation's own code in the form and in the last error.
void HandshakeFailed(TMainForm& m, int32_t code) {
    m.SetLastResult(code);
    gv::LastResult.exchange(code);
}

// The board's hardware status texts, with the connect failure's own wording for status 5; only
// a status other than 250 (HW OK) comes here.
const char* ConnectFailureText(uint8_t status) {
    if (status == 5)
        return "HW failed because board calib data are unuseable - STM and ATX+Fuses must be "
               "reprogramed";
    return R4O3_GlobalVars::HardwareStatusText(status);
}

// Takes in the board's confirmation; a confirmed command shows `doneText` in the status log and
// panel. False when the board did not confirm.
bool Confirmed(TMainForm& m, int32_t confirmation, const char* doneText) {
    // The code is stored even when the board did not confirm, so a caller can build its error text
    // from LastResult after a false.
    m.SetLastResult(confirmation);
    if (m.LastResult != SDK::SDK_CONFIRMATION_OK) return false;
    m.DispCommStatusAndPanel(doneText);
    return true;
}

// The board's parameter array read into the form. A failed read is no success; after a good one
// the result is the conversion's or 0, by build.
void TakeParamArray(TMainForm& m, const boardcore::ExchangeResult& r, const fw7::Shown& shown) {
    if (fw7::EndedUnopened(m, r, shown)) return;
    // With the trait set, a good read leaves LastResult alone, so the code of the field conversion
    // stays visible. A negative read result is stored in either build.
    if (!sdktraits::kParamReadKeepsConversionResult || r.code < 0) m.SetLastResult(r.code);
}

}  // namespace

// ---- checksums -------------------------------------------------------------------------------

uint16_t TMainForm::BoardChecksum() {
    // The checksum runs over the whole array and takes bytes 52 and 53 as they stand before the
    // call; only then are they replaced, high byte first. The return value adds both new bytes:
    // 0x1234 stores 0x12 and 0x34 and returns 0x1234 + 0x12 + 0x34 = 0x127A.
    U_vextypes::para_arr& p = *gv::para_arr_ref;
    const uint16_t sum = gv::DataBlockChecksum(p.data(), p.size());
    const uint8_t high = static_cast<uint8_t>(sum >> 8), low = static_cast<uint8_t>(sum & 0xFF);
    p[52] = high;
    p[53] = low;
    return static_cast<uint16_t>(sum + high + low);
}

// Covers exactly the 31 bytes of a calibration record, the same length that CalibBlockShort
// demands of an answer.
uint16_t TMainForm::CalibChecksum(const uint8_t* calib) {
    return gv::DataBlockChecksum(calib, 31);
}

// ---- step (1) ----------------------------------------------------------------------------------

int32_t TMainForm::SelectedBoardOrRefuse(const char* selectionText) {
    // Returns the index of the one selected board, or -1 after telling the user why not. Callers
    // test for a negative value before they index the slots. An empty selection, several boards
    // and a slot without a handle all get `selectionText`; only the case without any found board
    // has its own box.
    if (gv::deviceCount.load() <= 0) {
        adc::ShowQurimBox(fw7::kNoBoardText);
        return -1;
    }
    // An entry that names no found board is refused like a wrong selection.
    if (SelectedBoards.size() != 1 || fw7::UsableSlot(SelectedBoards.front()) < 0) {
        fw7::ErrorDialog(selectionText);
        return -1;
    }
    return SelectedBoards.front();
}

// ---- board and standard set read -------------------------------------------------------------

TMainForm::ShownExchange TMainForm::ShowBoardRead() {
    // Like the other Show methods it sends no request itself: it checks the selection, logs the
    // start and returns the slot with two callbacks, the sink for the single steps and the close
    // for the end. A refusal returns an empty exchange. The Do method then runs it with the
    // matching board command.
    static const char* const tag = "TMainForm::DoReadBoardParamStm7";
    const int32_t b = SelectedBoardOrRefuse(fw7::kReadOneText);
    if (b < 0) return {};
    ShownExchange shown;
    gv::DeviceSlot& slot = gv::DeviceSlots[static_cast<size_t>(b)];
    shown.slot = &slot;
    SetStatusPanelText("Start reading board parameter from " + slot.serialNumber, 1);
    Info(tag, fw7::TaggedText("Read Board " + slot.serialNumber + " (0x75/0x79)"));
    gv::GetUsbTimeOutMs();  // logged; the request has its own time-out

    const fw7::Shown texts{"Send request read board", "Read board",
                           "Read parameter from board failed"};
    shown.sink = OpeningSink(*this, b, texts);
    shown.close = [this, texts](const boardcore::ExchangeResult& r) {
        TakeParamArray(*this, r, texts);
    };
    return shown;
}

// Any value other than 0 reads the standard set; messages and evaluation are the same for both
// sets.
void TMainForm::DoReadBoardParamStm7(uint8_t standardSet) {
    ShowBoardRead().Run([&](gv::DeviceSlot& slot, const boardcore::StepSink& sink) {
        return boardcore::ReadParameterSet(slot, standardSet != 0, sink);
    });
}

// ---- connect -----------------------------------------------------------------------------------

gv::DeviceSlot* TMainForm::ConnectSlotStm7(RvUSB_Device handle) {
    // The index is stored even when the handle is unknown, so CurrentBoardIndex then holds a
    // negative value and not the board used before.
    const int32_t b = gv::H2I(handle);
    gv::CurrentBoardIndex.store(b);
    return b < 0 ? nullptr : &gv::DeviceSlots[static_cast<size_t>(b)];
}

// For an unknown handle no exchange is started and the connect error comes back without a message.
int32_t TMainForm::DoConnectStm7(RvUSB_Device handle) {
    gv::DeviceSlot* slot = ConnectSlotStm7(handle);
    return slot ? TakeConnectStm7(*slot, boardcore::ConnectBoard(*slot)) : SDK::SDK_ERR_CONNECT;
}

// Takes a finished connect attempt into the window. `slot` must be an element of gv::DeviceSlots,
// since the board index is computed from its position in that array.
int32_t TMainForm::TakeConnectStm7(gv::DeviceSlot& slot, const boardcore::ConnectResult& r) {
    const int32_t b = static_cast<int32_t>(&slot - gv::DeviceSlots.data());
    if (r.stage != boardcore::Stage::Done) {
        // LastResult keeps the actual cause for the displays below, while the caller gets the
        // general connect error.
        SetLastResult(r.cause);
        DispOperationError(static_cast<uint8_t>(b), LastResult, "Connect to device");
        UiStateDisconnectedAfterFailure();
        DispOperationError(static_cast<uint8_t>(b), LastResult, "Connection");
        return SDK::SDK_ERR_CONNECT;
    }
    // The exchange itself succeeded, so LastResult is 0 even if the hardware status that follows
    // is bad.
    SetLastResult(0);

    const std::vector<uint8_t>& response = r.read;
    // Byte 0 of the response is the hardware status; 250 means that the hardware is in order.
    const uint8_t status = response[0];
    if (status == 250) {
        DispCommStatusAndPanel("Connection etablished...");
    } else {
        fw7::ErrorDialog(std::string(sdktraits::kConnectFailedHead) + ConnectFailureText(status));
    }
    // Reached for every status: a board that answered enters the list and its response is logged
    // even when the hardware check failed.
    AddDeviceListEntry(slot.serialNumber);

    const std::string title = "Connect response array to " + slot.serialNumber;
    MsgStream.str(std::string());
    MsgStream.clear();
    MsgStream << title;
    LogByteArray(title.c_str(), response.data(), 64, false);
    LogByteArray(title.c_str(), response.data(), 64, true);
    MsgStream << " (STRING): ";
    for (uint8_t c : response) {
        // Control characters would upset the log line, so values up to 31 appear as a question
        // mark: the bytes 65 and 7 give "A,?,".
        if (c > 31)
            MsgStream << static_cast<char>(c) << ",";
        else
            MsgStream << "?,";
    }
    DispCommStatus(MsgStream.str());

    // The hardware number the control panel simulates stands in the board's.
    SimulatedHardwareNumber(slot.connectionSummary[1], "TMainForm::DoConnectStm7");

    // Only status 0 switches the window to the hardware fault state. Status 5, for example, has
    // shown its error dialog above and leaves here with the same return code.
    if (status != 0) return r.code;
    UiStateHardwareFault();
    if (!gv::QuietFlag.load())
        ui::MessageDlg("Hardware check failed.\nPlease see connection response for details!",
                       ui::mtWarning, ui::mbOK, 0);
    return r.code;
}

// ---- board and standard set write ------------------------------------------------------------

bool TMainForm::ReadProbeFieldsOf(uint8_t board) {
    // Reads the probe parameters of one particular board into the fields. The read works on the
    // form's selection, so the selection is narrowed to this board for the call and put back
    // afterwards.
    const std::vector<uint8_t> selection = SelectedBoards;
    const int32_t before = LastResult;
    SelectedBoards.assign(1, board);
    DoReadProbeParamKelvra();
    SelectedBoards = selection;
    // Success is judged by the board the probe fields now belong to, which a good connector read
    // records, and not by LastResult.
    const bool taken = ProbeFieldsBoard == board;
    // After a success the earlier result returns, so the auxiliary read leaves no trace; after a
    // failure the read's own code stays for the caller.
    if (taken) SetLastResult(before);
    return taken;
}

// Makes the form's fields ready for a board write and prepares the exchange. If the probe fields
// do not belong entirely to this board, the board's own probe record is fetched and merged in
// first. Each refusal returns an empty exchange, so the parameter set is not sent.
TMainForm::ShownExchange TMainForm::ShowBoardWriteStm7(uint8_t board) {
    static const char* const tag = "TMainForm::DoWriteSingleBoardStm7";
    if (!fw7::WritableBoard(board)) return {};
    gv::DeviceSlot& slot = gv::DeviceSlots[board];
    Info(tag, fw7::TaggedText("Write Board / Write Board Std (0x77/0x78)"));
    Info(tag, "USB timeout: " + std::to_string(gv::GetUsbTimeOutMs()) + " ms");

    // The set carries the probe record: never one the window did not get from this board (or
    // from the user for it). The board's own is read first, and the probe fields a host gave for
    // this board stay as given; the board part stays the window's.
    if (!ProbeFieldsBoard.HoldsAll(board)) {
        // Values and ownership marks are both saved now because the probe read below replaces
        // them.
        const std::array<double, 6> before = ProbeFieldValues();
        const auto given = ProbeFieldsBoard;
        // This first conversion only captures the window's board part; the copy in `merged` keeps
        // it across the probe read.
        PrepareInputParamForWriting();
        if (RefusedUnconvertedWrite(kSource, tag)) return {};
        std::array<uint8_t, 256> merged = *gv::para_arr_ref;
        if (!ReadProbeFieldsOf(board)) {
            SDK_TRACE(rvlog::ERR, kSource, tag)
                << "Write refused: the probe parameter of the board could not be read";
            SetLastResult(SDK::SDK_ERR_WRITE_PARAM_SET);
            fw7::ErrorDialog("Write parameter failed");
            return {};
        }
        // Bytes 0 to 51 are the probe record and come from the board; everything from byte 52 on
        // stays as the window had it.
        std::copy_n(slot.paramArray.begin(), 52, merged.begin());
        // The merged set goes back into the fields because the conversion below builds the array
        // to be sent from them.
        UpdateUiAfterReadParam(merged.data());
        // The six probe fields are tracked under the numbers 20 to 25, so k = 2 asks for 22. Only
        // a value given for this very board replaces the one just read.
        for (int32_t k = 0; k < 6; ++k)
            if (given.Holds(20 + k, board)) SetProbeFieldValue(k, before[static_cast<size_t>(k)]);
    }
    // Converts again, since the fields may have changed through the merge; this array is the one
    // that is sent.
    PrepareInputParamForWriting();
    // A half converted array must not reach the board; the conversion's code stays.
    if (RefusedUnconvertedWrite(kSource, tag)) return {};

    ShownExchange shown;
    shown.slot = &slot;
    shown.sink = [this, board](Step step, const uint8_t* bytes, uint32_t size, int32_t code) {
        switch (step) {
            case Step::RequestSent:
                LogByteArray("Send WRITE PARAM request", bytes, size, false);
                break;
            case Step::RequestFailed:
                SDK_TRACE(rvlog::ERR, kSource, tag)
                    << "Can not write data to usb device: " << sdktrace::transportText(code);
                break;
            case Step::BlockSent:
                LogByteArray("64 bytes buffer ", bytes, size, true);
                break;
            case Step::DataSent:
                // Stored before the display call, which takes its code from LastResult.
                SetLastResult(code);
                LogByteArray("Send WRITE PARAM request", bytes, size, false);
                LogByteArray("Send WRITE PARAM request", bytes, size, true);
                DispOperationError(board, LastResult, "Write board parameter");
                break;
            case Step::Confirmation:
                SetLastResult(code);
                if (code == SDK::SDK_CONFIRMATION_OK)
                    DispCommStatusAndPanel("Write parameter completed...");
                else
                    fw7::ErrorDialog("Write parameter failed");
                break;
            default:
                break;
        }
    };
    // Handles only an end before the data phase; the results of the later steps have been stored
    // by the sink.
    shown.close = [this](const boardcore::ExchangeResult& written) {
        if (written.stage == boardcore::Stage::Request ||
            written.stage == boardcore::Stage::Handshake)
            HandshakeFailed(*this, written.code);
    };
    return shown;
}

// The array is passed when the exchange runs, after ShowBoardWriteStm7 has filled it from the
// fields. The standard set differs only in the flag given to the board command.
void TMainForm::DoWriteSingleBoardStm7(uint8_t board, bool standardSet) {
    ShowBoardWriteStm7(board).Run([&](gv::DeviceSlot& slot, const boardcore::StepSink& sink) {
        return boardcore::WriteParameterSet(slot, *gv::para_arr_ref, standardSet, sink);
    });
}

// ---- watchdog interval -------------------------------------------------------------------------

TMainForm::ShownExchange TMainForm::ShowWatchdogInterval(RvUSB_Device handle) {
    // Works on a handle and not on the selection, so it can serve a board that is not selected.
    static const char* const tag = "TMainForm::SetWatchDogInterval";
    Info(tag,
         fw7::TaggedText("Set Watch Dog Interval 0x" + sdktrace::handleHex(handle) + " (0x27)"));
    // Only a handle of a found board reaches the transport.
    if (gv::H2I(handle) < 0) {
        SetLastResult(SDK::SDK_ERR_INVALID_HANDLE);
        return {};
    }
    ShownExchange shown;
    // Follows the handle check above, so the context is looked up only for a board that was found.
    shown.slot = &gv::ContextOf(handle);
    shown.sink = [this](Step step, const uint8_t* bytes, uint32_t size, int32_t code) {
        if (step == Step::RequestSent) {
            SetLastResult(code);
            LogByteArray("Send request watchdog interval", bytes, size, false);
        } else if (step == Step::DataSent) {
            SetLastResult(code);
            LogByteArray("Send data", bytes, size, false);
        } else if (step == Step::Confirmation) {
            // The returned bool is not needed here: the close shows the failure dialog for every
            // stage other than Done.
            Confirmed(*this, code, "Set watch dog interval completed...");
        }
    };
    shown.close = [this](const boardcore::ExchangeResult& r) {
        // A failed handshake passes both conditions: its code is stored first, then the common
        // dialog follows, so the user sees one message.
        if (r.stage == boardcore::Stage::Handshake) HandshakeFailed(*this, r.code);
        if (r.stage != boardcore::Stage::Done) fw7::ErrorDialog("Set watch dog interval failed");
    };
    return shown;
}

void TMainForm::SetWatchDogInterval(RvUSB_Device handle, uint16_t interval) {
    ShowWatchdogInterval(handle).Run([&](gv::DeviceSlot& slot, const boardcore::StepSink& sink) {
        return boardcore::SetWatchdogInterval(slot, interval, sink);
    });
}

// ---- audio -------------------------------------------------------------------------------------

TMainForm::ShownExchange TMainForm::ShowAudio(bool on, bool loop) {
    // Prepares one of two exchanges. With `loop` the request goes into the running measuring loop,
    // and every step is simply logged with its result. Without it, request, data and confirmation
    // are handled as separate steps.
    static const char* const tag = "TMainForm::SetAudio";
    const int32_t b = SelectedBoardOrRefuse(fw7::kWriteOnText);
    if (b < 0) return {};
    ShownExchange shown;
    // Set only after the selection was accepted, so a refusal never holds the display.
    gv::DisplayHold.exchange(1);
    // A shared_ptr runs its deleter even for a null pointer. The hold therefore ends when the last
    // copy of the exchange is destroyed, whichever way the method or the exchange ends.
    shown.held = std::shared_ptr<void>(nullptr, [](void*) { gv::DisplayHold.exchange(0); });
    gv::DeviceSlot& slot = gv::DeviceSlots[static_cast<size_t>(b)];
    shown.slot = &slot;
    Info(tag, fw7::TaggedText("Set audio status"));
    gv::GetUsbTimeOutMs();

    if (loop) {
        // The close judges success by LastResult alone; an old error left there would be reported
        // as a failure of this command.
        SetLastResult(0);
        shown.sink = [this, on](Step, const uint8_t* bytes, uint32_t size, int32_t code) {
            SetLastResult(code);
            LogByteArray(on ? "Send request audio on in measuring loop"
                            : "Send request audio off in measuring loop",
                         bytes, size, false);
        };
        // Success stays silent in the measuring loop, and a failure is only traced and logged,
        // without a dialog.
        shown.close = [this, &slot](const boardcore::ExchangeResult&) {
            if (LastResult >= 0) return;
            const std::string text = "Set audio '" + slot.serialNumber + "' failed (Error code " +
                                     std::to_string(LastResult) + ") " +
                                     sdktrace::transportText(LastResult);
            SDK_TRACE(rvlog::INFO, kSource, tag) << text;
            gv::GuiLog(text);
        };
        return shown;
    }

    SetStatusPanelText(
        (on ? "Set audio enable (usb loop) on " : "Set audio disable (usb loop) on ") +
            slot.serialNumber,
        1);
    const uint8_t board = static_cast<uint8_t>(b);
    shown.sink = [this, on, board](Step step, const uint8_t* bytes, uint32_t size, int32_t code) {
        if (step == Step::RequestSent) {
            SetLastResult(code);
            LogByteArray("Send request audio in usb loop", bytes, size, false);
            DispOperationError(board, LastResult, "Set audio");
        } else if (step == Step::DataSent) {
            SetLastResult(code);
            LogByteArray(
                on ? "Send request audio on in usb loop" : "Send request audio off in usb loop",
                bytes, size, false);
            DispOperationError(board, LastResult, "Set audio");
        } else if (step == Step::Confirmation) {
            Confirmed(*this, code, "Set audio completed...");
        }
    };
    shown.close = [this](const boardcore::ExchangeResult& r) {
        if (r.stage == boardcore::Stage::Handshake) HandshakeFailed(*this, r.code);
        // Failures of the request and of the data have been shown by the sink through
        // DispOperationError, so the dialog is kept for the two remaining stages.
        if (r.stage == boardcore::Stage::Handshake || r.stage == boardcore::Stage::Confirmation)
            fw7::ErrorDialog("Set audio failed");
    };
    return shown;
}

void TMainForm::SetAudio(bool on, bool loop) {
    ShowAudio(on, loop).Run([&](gv::DeviceSlot& slot, const boardcore::StepSink& sink) {
        return boardcore::SetAudio(slot, on, loop, sink);
    });
}

// ---- calibration -------------------------------------------------------------------------------

#if !PLOVSET_BUILD
// The older build has its own calibration read.
TMainForm::ShownExchange TMainForm::ShowCalibRead() {
    // Prepares the calibration read. The close moves an answer into the calibration array and from
    // there into the fields, but only after CalibAnswerTaken has accepted it, so a failed or short
    // read leaves array and fields as they were.
    static const char* const tag = "TMainForm::DoReadCalibStm7";
    const int32_t b = SelectedBoardOrRefuse(fw7::kReadOneText);
    if (b < 0) return {};
    ShownExchange shown;
    gv::DeviceSlot& slot = gv::DeviceSlots[static_cast<size_t>(b)];
    shown.slot = &slot;
    SetStatusPanelText("Start reading calib data to " + slot.serialNumber, 1);
    Info(tag, fw7::TaggedText("Read Board Calib " + slot.serialNumber + " (0x69)"));
    gv::GetUsbTimeOutMs();  // logged; the exchanges have their own time-outs

    shown.sink = fw7::CalibAnswerSink(*this, b);
    shown.close = [this, b, &slot](const boardcore::ExchangeResult& r) {
        if (!fw7::CalibAnswerTaken(*this, r, tag)) return;
        // Exactly the 31 bytes of the record are taken over. This has to come before the
        // conversion, which works on the array.
        std::copy_n(slot.receiveBlock.begin(), 31, gv::calib_arr_ref->begin());

        cvtUsbArray2UiInput();
        // The fields are filled between the two SetUpdateEnabled calls. They belong together:
        // leaving in between would keep updates switched off.
        SetUpdateEnabled(false);
        SetInputParamToUiFields(true, true);
        SetUpdateEnabled(true);
        // The write command is released here only after a complete read, and the board the values
        // came from is remembered with them.
        itemMenuWritecalib.SetEnabled(true);
        CalibFieldsBoard = b;
        SetStatusPanelText("Read calib completed...", 1);
        SetLastResult(0);
    };
    return shown;
}

void TMainForm::DoReadCalibStm7() {
    ShowCalibRead().Run([](gv::DeviceSlot& slot, const boardcore::StepSink& sink) {
        return boardcore::ReadCalibration(slot, sink);
    });
}
#endif

// Stores the result before logging the packet. Unlike RequestSent it shows no operation error, so
// that is left to the caller.
void fw7::HandshakeStep(TMainForm& m, const char* title, const uint8_t* request, int32_t code) {
    m.SetLastResult(code);
    m.LogByteArray(title, request, 64, false);
}

// True means that the handshake failed and its code now stands in the form and in the global last
// error. It opens no dialog; the caller words its own message.
bool fw7::RefusedHandshake(TMainForm& m, const boardcore::ExchangeResult& r) {
    if (r.stage != boardcore::Stage::Handshake) return false;
    m.SetLastResult(r.code);
    gv::LastResult.exchange(r.code);
    return true;
}

namespace {
// Shared by the sink and by the evaluation of the answer, so both speak of the same operation.
const fw7::Shown kCalibReadTexts{"Send request read calib", "Read calib", "Read calib failed"};
}  // namespace

// Reports the two steps of a calibration read: the request with the shared texts, then the answer,
// of which the 31 bytes of the record are logged.
boardcore::StepSink fw7::CalibAnswerSink(TMainForm& m, int32_t b) {
    return [&m, b](Step step, const uint8_t* bytes, uint32_t, int32_t code) {
        if (step == Step::RequestSent) RequestSent(m, b, kCalibReadTexts, bytes, code);
        if (step != Step::AnswerRead) return;
        m.SetLastResult(code);
        m.LogByteArray("Get calibration data", bytes, 31, true);
        m.DispOperationError(static_cast<uint8_t>(b), m.LastResult, "Get calibration data");
    };
}

// True only for a completed exchange with at least 31 bytes. EndedUnopened stands first because it
// also stores and shows a refused handshake; an exchange that ended later without reaching Done
// returns false with no further message here.
bool fw7::CalibAnswerTaken(TMainForm& m, const boardcore::ExchangeResult& r, const char* tag) {
    if (EndedUnopened(m, r, kCalibReadTexts) || r.stage != boardcore::Stage::Done) return false;
    return !CalibBlockShort(m, static_cast<int32_t>(r.read.size()), kSource, tag);
}

// True means too short: 30 bytes are refused, 31 are accepted. The refusal is traced, stored as
// the calibration read error and shown.
bool fw7::CalibBlockShort(TMainForm& m, int32_t received, const char* source, const char* tag) {
    if (received >= 31) return false;
    // Missing bytes would become calibration values that a later write stores on the board.
    SDK_TRACE(rvlog::ERR, source, tag)
        << "Calibration answer too short: " << received << " of 31 bytes";
    m.SetLastResult(SDK::SDK_ERR_READ_CALIB);
    ErrorDialog("Read calib failed");
    return true;
}

// Prepares the calibration write. The fields are converted before the exchange is built, and a
// failed conversion ends the method, so no half converted record reaches the board.
TMainForm::ShownExchange TMainForm::ShowCalibWrite() {
    static const char* const tag = "TMainForm::DoWriteCalibStm7";
    const int32_t b = SelectedBoardOrRefuse(fw7::kWriteOnText);
    if (b < 0) return {};
    gv::DeviceSlot& slot = gv::DeviceSlots[static_cast<size_t>(b)];
    SetStatusPanelText("Start writing calib data to " + slot.serialNumber, 1);
    Info(tag, fw7::TaggedText("Write Board Calib (0x67)"));
    gv::GetUsbTimeOutMs();

    // The fields' record goes into the calibration array that the write sends.
    UpdateAll();
    if (RefusedUnconvertedWrite(kSource, tag)) return {};
    ShownExchange shown;
    shown.slot = &slot;
    // The last value asks for the refusal reason, so a failed handshake shows the text of its
    // cause on the line below.
    const fw7::Shown texts{"Send request write calib", "Write calib", "Write calib failed\n", true};
    shown.sink = [this, b, texts](Step step, const uint8_t* bytes, uint32_t size, int32_t code) {
        if (step == Step::RequestSent) {
            fw7::RequestSent(*this, b, texts, bytes, code);
        } else if (step == Step::DataSent) {
            SetLastResult(code);
            LogByteArray("Send calib data", bytes, size, false);
            if constexpr (sdktraits::kCalibBlockDecimalDump)
                LogByteArray("Send calib data", bytes, size, true);
        } else if (step == Step::Confirmation) {
            // Confirmed has just stored the board's code in LastResult, so the dialog explains
            // this confirmation and not an older error.
            if (!Confirmed(*this, code, "Write calib data completed..."))
                fw7::ErrorDialog(std::string("Write calib failed\n") +
                                 SDK::ErrorTextOfCode(LastResult));
        }
    };
    shown.close = [this, texts](const boardcore::ExchangeResult& r) {
        // The returned bool is ignored: only the storing and the dialog for a refused handshake
        // are wanted, as the sink covers the later steps.
        fw7::EndedUnopened(*this, r, texts);
    };
    return shown;
}

// The array pointer is fetched when the exchange runs, after UpdateAll has put the fields' values
// into the array.
void TMainForm::DoWriteCalibStm7() {
    ShowCalibWrite().Run([](gv::DeviceSlot& slot, const boardcore::StepSink& sink) {
        return boardcore::WriteCalibration(slot, gv::calib_arr_ref->data(), sink);
    });
}

// ---- probe parameters --------------------------------------------------------------------------

TMainForm::ShownExchange TMainForm::ShowProbeReadStm7() {
    // Prepares the probe read for the connector in use. ShowProbeReadOfConnector selects the
    // connector first and then wraps this close in its own, so what is stored here in LastResult
    // decides there whether the probe fields count as read.
    static const char* const tag = "TMainForm::DoReadProbeParamStm7";
    const int32_t b = SelectedBoardOrRefuse(fw7::kReadOneText);
    if (b < 0) return {};
    ShownExchange shown;
    gv::DeviceSlot& slot = gv::DeviceSlots[static_cast<size_t>(b)];
    shown.slot = &slot;
    SetStatusPanelText("Start reading probe parameter from " + slot.serialNumber, 1);
    Info(tag, fw7::TaggedText("Read Probe " + slot.serialNumber + "(0x39)"));
    gv::GetUsbTimeOutMs();

    const fw7::Shown texts{"Send request read probe", "Read probe", "Read probe parameter failed"};
    shown.sink = OpeningSink(*this, b, texts);
    shown.close = [this, texts, &slot, b](const boardcore::ExchangeResult& r) {
        // Must come first: it stores the result and reports a refused handshake, and the check
        // below concerns only an answer that was read completely.
        TakeParamArray(*this, r, texts);
        // The answer's board part refreshed the board fields too: they count as read from this
        // board only when they are the parameter set it holds, so a write never sends back a
        // set the board has since replaced.
        if (r.stage == boardcore::Stage::Done && r.code >= 0 && BoardFieldsBoard == b &&
            !boardcore::HoldsBoardSet(slot, r.read))
            BoardFieldsBoard = -1;
    };
    return shown;
}

void TMainForm::DoReadProbeParamStm7() {
    ShowProbeReadStm7().Run([](gv::DeviceSlot& slot, const boardcore::StepSink& sink) {
        return boardcore::ReadProbeSet(slot, sink);
    });
}

// Prepares the firmware-7 probe write from the form's fields. Unlike the old protocol's version it
// computes no checksum and does not stop a running read here; the whole array is handed to the
// board command.
TMainForm::ShownExchange TMainForm::ShowProbeWriteStm7() {
    static const char* const tag = "TMainForm::DoWriteProbeParamStm7";
    const int32_t b = SelectedBoardOrRefuse(fw7::kWriteToText);
    if (b < 0) return {};
    gv::DeviceSlot& slot = gv::DeviceSlots[static_cast<size_t>(b)];
    SetStatusPanelText("Start writing probe parameter to " + slot.serialNumber, 1);
    Info(tag, fw7::TaggedText("Write Probe (0x37)"));

    PrepareInputParamForWriting();
    if (RefusedUnconvertedWrite(kSource, tag)) return {};
    ShownExchange shown;
    shown.slot = &slot;
    const auto board = static_cast<uint8_t>(b);
    shown.sink = [this, board](Step step, const uint8_t* bytes, uint32_t size, int32_t code) {
        switch (step) {
            case Step::RequestSent:
                SetLastResult(code);
                LogByteArray("Send write probe request", bytes, size, false);
                DispOperationError(board, LastResult, "Write probe");
                break;
            case Step::BlockSent:
                LogByteArray("64 bytes buffer ", bytes, size, true);
                break;
            case Step::DataSent:
                SetLastResult(code);
                DispOperationError(board, LastResult, "Write probe parameter");
                // After a failed transfer the error has been shown and the data is not logged as
                // sent.
                if (code < 0) break;
                LogByteArray("Send data buffer", bytes, size, false);
                LogByteArray("Send data buffer", bytes, size, true);
                break;
            case Step::Confirmation:
                SetLastResult(code);
                // LastResult already holds the code in both branches. The quiet flag holds back
                // the success box; the status line is still written.
                if (code == SDK::SDK_CONFIRMATION_OK) {
                    DispCommStatusAndPanel("Write parameter to probe completed...");
                    if (!gv::QuietFlag.load())
                        ui::MessageDlg("Write parameter to probe completed", ui::mtInformation,
                                       ui::mbOK, 0);
                } else {
                    fw7::ErrorDialog("Write parameter to probe failed");
                }
                break;
            default:
                break;
        }
    };
    // Only a failed handshake is left for the close. The failures of the request, of the data and
    // of the confirmation are reported step by step in the sink, and a second dialog would repeat
    // them.
    shown.close = [this](const boardcore::ExchangeResult& written) {
        if (written.stage != boardcore::Stage::Handshake) return;
        HandshakeFailed(*this, written.code);
        fw7::ErrorDialog("Write probe parameter failed");
    };
    return shown;
}

// Uses the array that ShowProbeWriteStm7 has just filled; nothing may convert the fields again
// between preparing and running.
void TMainForm::DoWriteProbeParamStm7() {
    ShowProbeWriteStm7().Run([](gv::DeviceSlot& slot, const boardcore::StepSink& sink) {
        return boardcore::WriteProbeSet(slot, *gv::para_arr_ref, sink);
    });
}
