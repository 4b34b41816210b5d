// The board command exports: each runs one board command for the board of the handle, the whole
// exchange in the core, shown by the hidden service form as its button shows it; the reads hand
// out the parameter value array.
#include <algorithm>
#include <functional>
#include <optional>

#include "ADC.h"
#include "ADC_detail.h"
#include "Globalvariables.h"
#include "SDK.h"
#include "SDK_frame.h"
#include "board_exchanges.h"
#include "board_lock.h"
#include "board_scan.h"
#include "linkvex.h"
#include "rvlog.h"
#include "sdk_exports.h"

namespace gv = Globalvariables;
using sdkframe::Dev;
using sdkframe::Last;
using sdkframe::SetLast;

namespace {

using Command = void (*)(TMainForm& form);

// Which fields of the form a command reads from the board or writes to it.
enum class Fields { None, Board, Probe, Calib };

// The fields a read of `fields` leaves holding that board's values.
void TakeFields(TMainForm& form, Fields fields, int32_t board) {
    if (fields == Fields::Board) form.BoardFieldsBoard = board;
    if (fields == Fields::Probe) form.ProbeFieldsBoard = board;
    if (fields == Fields::Calib) form.CalibFieldsBoard = board;
}

// Each field a write of `fields` sends holds a value read from `board` or given for it. A board
// write also sends the probe fields: those not read from that board or given for it it reads
// from the board first.
bool Sendable(const TMainForm& form, Fields fields, int32_t board) {
    switch (fields) {
        case Fields::Board:
            return form.BoardFieldsBoard.HoldsAll(board);
        case Fields::Probe:
            return form.ProbeFieldsBoard.HoldsAll(board);
        case Fields::Calib:
            return form.CalibFieldsBoard.HoldsAll(board);
        case Fields::None:
            break;
    }
    return true;
}

// F1 to F8 around one command on the board of the handle; a read hands out the values of the
// parameter value array afterwards, whatever the result. A read that succeeded leaves `fields`
// holding that board's values; a write sends `fields` only when they hold values read from that
// board or given for it, and is refused with the bad-argument code otherwise, before anything
// is sent.
int32_t BoardCommand(const char* tag, int32_t failure, void* device, Command command,
                     float* values = nullptr, int32_t* count = nullptr, Fields read = Fields::None,
                     Fields written = Fields::None) {
    return sdkframe::GuardLast(tag, failure, [&] {
        bool ran = false;
        const int32_t r = sdkframe::RunHandler(device, [&](TMainForm& form) {
            // A refused command changes nothing, the board selection included.
            const int32_t board = gv::H2I(Dev(device));
            if (read != Fields::None && (!values || !count)) {
                form.SetLastResult(SDK::SDK_ERR_DATA_FORMAT);  // nowhere to hand the values
                return;
            }
            ran = true;
            // Handed out under the form's lock: the value array is one for every board, and a
            // command on another board would refill it.
            const auto handOut = [&] {
                if (!values) return;
                int32_t local = 0;
                gv::CopyOutParameterValues(values, count ? count : &local);
            };
            if (!Sendable(form, written, board)) {
                SDK_LOG(rvlog::ERR, tag,
                        "Write refused: the fields hold no values read from this board or given "
                        "for it");
                form.SetLastResult(SDK::SDK_ERR_DATA_FORMAT);
                handOut();
                return;
            }
            form.SelectBoardByHandle(Dev(device));
            command(form);
            if (read != Fields::None && form.LastResult >= 0) TakeFields(form, read, board);
            handOut();
        });
        if (!ran || !values) return r;
        return Last();
    });
}

// The audio request for the firmware identity, on the selected board.
void SwitchAudio(TMainForm& form, bool on, bool loop) {
    const std::optional<bool> measuringLoop = form.AudioRequestLoop(loop);
    if (!measuringLoop) return;
    form.ShowAudio(on, *measuringLoop)
        .Run([&](gv::DeviceSlot& slot, const boardcore::StepSink& sink) {
            return boardcore::SetAudio(slot, on, *measuringLoop, sink);
        });
}

// The older boards' connect of the board of `handle` (one of the slots), shown by the form.
int32_t ConnectOld(TMainForm& form, RvUSB_Device handle) {
    const std::optional<boardcore::ExchangeResult> r =
        form.ShowOldConnect(static_cast<uint8_t>(gv::H2I(handle)), handle)
            .Run([handle](gv::DeviceSlot& slot, const boardcore::StepSink& sink) {
                return boardcore::ConnectOldBoard(slot, handle, sink);
            });
    return r ? r->code : SDK::SDK_ERR_CONNECT;
}

}  // namespace

// The older build has its own calibration read and value-taking writes.
#if !PLOVSET_BUILD
MV_API int32_t DSK_IndentifyBoard(void* device) {
    return BoardCommand("DSK_IndentifyBoard", SDK::SDK_ERR_WRITE_DATA, device, [](TMainForm& f) {
        f.ShowIdentify().Run([](gv::DeviceSlot& slot, const boardcore::StepSink& sink) {
            return boardcore::IdentifyBoard(slot, TMainForm::kIdentifyWaitMs, sink);
        });
    });
}

MV_API int32_t DSK_ReadBoardCalib(void* device, float* values, int32_t* count) {
    return BoardCommand(
        "DSK_ReadBoardCalib", SDK::SDK_ERR_READ_CALIB, device, [](TMainForm& f) { f.ReadCalib(); },
        values, count, Fields::Calib);
}
#endif

MV_API int32_t DSK_ReadProbe(void* device, float* values, int32_t* count) {
    return BoardCommand(
        "DSK_ReadProbe", SDK::SDK_ERR_READ_PARAM_SET, device,
        [](TMainForm& f) { f.ReadProbeParams(); }, values, count, Fields::Probe);
}

MV_API int32_t DSK_ReadBoard(void* device, float* values, int32_t* count) {
    return BoardCommand(
        "DSK_ReadBoard", SDK::SDK_ERR_READ_PARAM_SET, device,
        [](TMainForm& f) { f.ReadBoardParams(false); }, values, count, Fields::Board);
}

MV_API int32_t DSK_ReadBoardStd(void* device, float* values, int32_t* count) {
    return BoardCommand(
        "DSK_ReadBoardStd", SDK::SDK_ERR_READ_PARAM_SET, device,
        [](TMainForm& f) { f.ReadBoardParams(true); }, values, count, Fields::Board);
}

#if !PLOVSET_BUILD
MV_API int32_t DSK_WriteProbe(void* device) {
    return BoardCommand(
        "DSK_WriteProbe", SDK::SDK_ERR_WRITE_PROBE, device,
        [](TMainForm& f) { f.WriteProbeParams(); }, nullptr, nullptr, Fields::None, Fields::Probe);
}

MV_API int32_t DSK_WriteBoard(void* device) {
    return BoardCommand(
        "DSK_WriteBoard", SDK::SDK_ERR_WRITE_PARAM_SET, device,
        [](TMainForm& f) { f.WriteBoardParams(false); }, nullptr, nullptr, Fields::None,
        Fields::Board);
}

MV_API int32_t DSK_WriteBoardStd(void* device) {
    return BoardCommand(
        "DSK_WriteBoardStd", SDK::SDK_ERR_WRITE_PARAM_SET, device,
        [](TMainForm& f) { f.WriteBoardParams(true); }, nullptr, nullptr, Fields::None,
        Fields::Board);
}

MV_API int32_t DSK_WriteBoardCalib(void* device) {
    return BoardCommand(
        "DSK_WriteBoardCalib", SDK::SDK_ERR_WRITE_CALIB, device,
        [](TMainForm& f) { f.WriteCalib(); }, nullptr, nullptr, Fields::None, Fields::Calib);
}
#endif

MV_API int32_t DSK_ScanDevice(void) {
    return sdkframe::Guard("DSK_ScanDevice", 0, [] {
        const gv::BoardLock boards(gv::BoardLock::Every{});
        const gv::FormLock formLock;
        try {
            TMainForm* form = MainForm;
            if (!form) {
                SetLast(SDK::SDK_ERR_NO_MAIN_FORM);
            } else {
                const std::optional<boardcore::ScanResult> r = form->ShowScan().Run(
                    [](boardcore::BoardSlots& slots, const boardcore::StepSink& sink) {
                        return boardcore::ScanAndOpenBoards(slots, sink);
                    });
                SetLast(r ? r->code : SDK::SDK_ERR_SCAN_NO_DEVICE);
            }
        } catch (...) {
            SetLast(SDK::SDK_ERR_SCAN_NO_DEVICE);
            throw;
        }
        return std::clamp(gv::deviceCount.load(), 0, gv::kMaxDevices);
    });
}

MV_API int32_t DSK_Connect(void* device) {
    return sdkframe::GuardLast("DSK_Connect", SDK::SDK_ERR_CONNECT, [&]() -> int32_t {
        // Both builds refuse a null handle before anything else.
        if (!device) return SDK::SDK_ERR_INVALID_HANDLE;
        const gv::BoardLock board(device);
        const gv::FormLock formLock;
        TMainForm* form = MainForm;
        if (!form) return SetLast(SDK::SDK_ERR_NO_MAIN_FORM);
        const int32_t identity = gv::FirmwareIdentity.load();
        // A handle of no device slot names no board to connect; the older build's firmware-7
        // connect refuses it itself.
        if (!sdkframe::KnownHandle(device)) {
            if (sdktraits::kOlderBuild && adc::IsStm7(identity))
                return SetLast(form->DoConnectStm7(Dev(device)));
            return SetLast(SDK::SDK_ERR_INVALID_HANDLE);
        }
        if (adc::IsOldProtocol(identity)) return SetLast(ConnectOld(*form, Dev(device)));
        if (adc::IsStm7(identity)) return SetLast(form->DoConnectStm7(Dev(device)));
        return SetLast(adc::kUndefinedIdentityResult);
    });
}

MV_API int32_t DSK_ScanAndConnect(void) {
    return sdkframe::GuardLast("DSK_ScanAndConnect", SDK::SDK_ERR_CONNECT, []() -> int32_t {
        const gv::BoardLock boards(gv::BoardLock::Every{});
        const gv::FormLock formLock;
        TMainForm* form = MainForm;
        if (!form) return SetLast(SDK::SDK_ERR_NO_MAIN_FORM);
        form->ScanAndConnect();
        SetLast(form->LastResult);
        const int32_t count = std::clamp(gv::deviceCount.load(), 0, gv::kMaxDevices);
        // Boards that were found but not connected are not handed out as connected ones.
        if (count > 0 && !form->ScanConnectedAll && Last() >= 0) {
            const int32_t identity = gv::FirmwareIdentity.load();
            const bool routine =
                adc::IsOldProtocol(identity) || identity == 2 || adc::IsStm7(identity);
            int32_t code = routine ? SDK::SDK_ERR_CONNECT : adc::kUndefinedIdentityResult;
            for (int32_t i = 0; i < count; ++i) {
                const int32_t r = form->ScanConnectResults[static_cast<size_t>(i)];
                if (routine && r < 0) {
                    code = r;  // the first board that failed
                    break;
                }
            }
            SetLast(code);
        }
        const int32_t last = Last();
        return last < 0 ? last : count;
    });
}

MV_API int32_t DSK_SetAudioEnabled(void* device, uint8_t on, uint8_t loop) {
    return sdkframe::GuardLast("DSK_SetAudioEnabled", SDK::SDK_ERR_SET_AUDIO, [&] {
        return sdkframe::RunHandler(
            device,
            [&](TMainForm& form) {
                form.SelectBoardByHandle(Dev(device));
                SwitchAudio(form, on != 0, loop != 0);
                // A failed exchange reaches the host; the USB loop ends
                // with its confirmation code.
                sdkframe::KeepFormFailure(form.LastResult);
            },
            {.clearLast = true, .clearForm = true, .copyResult = false, .whileMeasuring = true});
    });
}

MV_API int32_t DSK_DisconnectAndClose(void) {
    // Also after DSK_Deinit: the host closes the USB library either way round.
    return sdkframe::Run({.function = "DSK_DisconnectAndClose",
                          .failure = SDK::SDK_ERR_STATUS_UNDEFINED,
                          .failureIsLast = true,
                          .needsSdk = false},
                         [] {
                             const gv::BoardLock boards(gv::BoardLock::Every{});
                             const gv::FormLock formLock;
                             SetLast(0);
                             if (TMainForm* form = MainForm) {
                                 form->SetLastResult(0);
                                 form->DisconnectAndClose();
                                 SetLast(form->LastResult);
                             }
                             return Last();
                         });
}
