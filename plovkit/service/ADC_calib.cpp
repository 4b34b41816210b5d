// Calibration read and write of the boards of the old protocol on the service form: the core's
// exchanges run them, the form shows each step and takes the calibration block into its fields.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "ADC.h"
#include "ADC_Stm7_detail.h"
#include "ADC_detail.h"
#include "Globalvariables.h"
#include "SDK.h"
#include "board_exchanges.h"
#include "gain_bytes.h"
#include "sdk_trace.h"

namespace gv = Globalvariables;

namespace {

constexpr const char* kSource = "ADC";
constexpr const char* kStopText = "Send STOP READ request and purge device";

// Each controller acknowledges the write with its own answer.
struct Controller {
    uint8_t code;
    const char* title;
    const char* ready;
    const char* notReady;
    const char* operation;
};
constexpr Controller kControllers[] = {
    {0x51, "Received STM Confirm: ", "###- - ->STM ready", "###- - ->STM not ready",
     "Get STM response"},
    {0x61, "Received ATX Confirm: ", "###- - ->ATX ready", "###- - ->ATX not ready",
     "Get ATX response"},
};

void Info(const char* tag, const std::string& text) {
    SDK_TRACE(rvlog::INFO, kSource, tag) << text;
    gv::GuiLog(text);
}

}  // namespace

TMainForm::ShownExchange TMainForm::ShowOldCalibRead() {
    static const char* const tag = "TMainForm::DoReadCalib";
    const int32_t b = SelectedBoardOrRefuse(fw7::kReadOneText);
    if (b < 0) return {};
    gv::DeviceSlot& slot = gv::DeviceSlots[static_cast<size_t>(b)];
    ShownExchange shown;
    shown.slot = &slot;
    SetStatusPanelText("Start reading calib data from " + slot.serialNumber, 1);
    Info(tag, fw7::TaggedText("Read Board Calib " + slot.serialNumber));
    gv::GetUsbTimeOutMs();
    const uint8_t board = static_cast<uint8_t>(b);
    shown.sink = [this, board](boardcore::Step step, const uint8_t* bytes, uint32_t size,
                               int32_t code) {
        switch (step) {
            case boardcore::Step::Stopping:
                DispCommStatus(kStopText);
                break;
            case boardcore::Step::RequestSent:
                SetLastResult(code);
                LogByteArray("Send request read calib", bytes, size, false);
                break;
            case boardcore::Step::RequestAnswered:
                LogByteArray("Received confirmation", bytes, size, false);
                DispOperationError(board, LastResult, "Send READ_CALI_DAC_SN_INQUIRY");
                break;
            case boardcore::Step::AnswerRead:
                SetLastResult(code);
                LogByteArray("Get calibration data", bytes, 31, true);
                DispOperationError(board, LastResult, "Get calibration data");
                break;
            default:
                break;
        }
    };
    shown.close = [this, &slot](const boardcore::ExchangeResult& r) {
        if (r.stage != boardcore::Stage::Done) return;
        if (fw7::CalibBlockShort(*this, static_cast<int32_t>(r.read.size()), kSource, tag)) return;

        GetAllParamFromUiFields();
        std::copy_n(slot.receiveBlock.begin(), 31, gv::calib_arr_ref->begin());
        cvtUsbArray2UiInput();

        const U_vextypes::ftrans_arr& f = *gv::ftrans_arr_ref;
        std::string sn;
        for (int i = 0; i < 9; ++i)
            sn += static_cast<char>(static_cast<int>(f[static_cast<size_t>(26 + i)]));
        Board_Parameter_SN.SetText(sn);
        Board_Parameter_Panel_HW_Rev_Byte0.SetValue(static_cast<int>(std::floor(0.1 * f[35])));
        Board_Parameter_Panel_HW_Rev_Byte1.SetValue(static_cast<int>(
            f[35] - 10.0f * static_cast<float>(Board_Parameter_Panel_HW_Rev_Byte0.Value())));
        Board_Parameter_NF_Gain_Adjust.SetFloatValue(f[36]);
        Board_Parameter_HF_Bub_Gain_Adjust.SetFloatValue(f[37]);
        Board_Parameter_HF_Ref_Gain_Adjust.SetFloatValue(f[38]);
        std::ostringstream line;
        line << "SN Byte 0..8: ";
        for (int i = 26; i <= 34; ++i) line << (i > 26 ? "," : "") << f[static_cast<size_t>(i)];
        line << ", HW Rev: " << f[35] << ", NF Gain: " << f[36] << ", HF Bub Gain: " << f[37]
             << ", HF Ref Gain: " << f[38];
        Info(tag, line.str());
        itemMenuWritecalib.SetEnabled(true);
        CalibFieldsBoard = SingleSelectedBoard();
        RefreshAll(nullptr);
        SetStatusPanelText("Read calib completed...", 1);
    };
    return shown;
}

void TMainForm::DoReadCalib() {
    ShowOldCalibRead().Run([](gv::DeviceSlot& slot, const boardcore::StepSink& sink) {
        return boardcore::ReadOldCalibration(slot, sink);
    });
}

TMainForm::ShownExchange TMainForm::ShowOldCalibWrite() {
    static const char* const tag = "TMainForm::DoWriteCalib";
    const int32_t b = SelectedBoardOrRefuse(fw7::kWriteOnText);
    if (b < 0) return {};
    gv::DeviceSlot& slot = gv::DeviceSlots[static_cast<size_t>(b)];
    ShownExchange shown;
    shown.slot = &slot;
    SetStatusPanelText("Start writing calib data to " + slot.serialNumber, 1);
    Info(tag, fw7::TaggedText("Write Board Calib"));

    const uint8_t board = static_cast<uint8_t>(b);
    shown.sink = [this, board, acknowledgements = 0](boardcore::Step step, const uint8_t* bytes,
                                                     uint32_t size, int32_t code) mutable {
        switch (step) {
            case boardcore::Step::Stopping:
                DispCommStatus(kStopText);
                break;
            case boardcore::Step::RequestSent:
                SetLastResult(code);
                LogByteArray("Calibration data (HEX): ", bytes, size, true);
                break;
            case boardcore::Step::RequestAnswered:
                LogByteArray("Received confirmation ", bytes, size, true);
                DispOperationError(board, LastResult, "Write Board Calib");
                break;
            case boardcore::Step::Accepted:
                DispCommStatus(code == 0 ? "###- - ->Checksum OK" : "###- - ->Checksum not OK");
                break;
            case boardcore::Step::AnswerRead: {
                const Controller& c = kControllers[acknowledgements++ % 2];
                SetLastResult(code);
                if (fw7::IsAnswerOf(bytes, c.code)) {
                    LogByteArray(c.title, bytes, 64, true);
                    DispCommStatus(c.ready);
                } else {
                    DispCommStatus(c.notReady);
                }
                DispOperationError(board, LastResult, c.operation);
                break;
            }
            default:
                break;
        }
    };
    shown.close = [this](const boardcore::ExchangeResult& r) {
        if (r.stage == boardcore::Stage::Request || r.stage == boardcore::Stage::Confirmation)
            return;
        // A board that echoes another checksum did not take the record that was sent.
        if (r.stage == boardcore::Stage::Handshake) {
            SDK_TRACE(rvlog::ERR, kSource, tag)
                << "Write calib failed: checksum echo " << r.read[1] * 256 + r.read[2] << ", sent "
                << CalibChecksum(gv::calib_arr_ref->data());
            SetLastResult(SDK::SDK_ERR_WRITE_CALIB);
            return;
        }
        SetStatusPanelText("Write calib completed...", 1);
    };
    return shown;
}

void TMainForm::DoWriteCalib() {
    ShowOldCalibWrite().Run([](gv::DeviceSlot& slot, const boardcore::StepSink& sink) {
        return boardcore::WriteOldCalibration(slot, gv::calib_arr_ref->data(), sink);
    });
}

void TMainForm::CvtGainDbToBytes(double value, uint8_t* out) {
    gainbytes::DbToBytes(value, out);
}
