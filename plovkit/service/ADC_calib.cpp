// Calibration read and write of the boards of the old protocol: no handshake, the request and
// its answer in one exchange, then the calibration block or the controllers' acknowledgements.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "ADC.h"
#include "ADC_Stm7_detail.h"
#include "ADC_detail.h"
#include "Globalvariables.h"
#include "SDK.h"
#include "board_access.h"
#include "gain_bytes.h"
#include "sdk_trace.h"

namespace gv = Globalvariables;

namespace {

constexpr const char* kSource = "ADC";
constexpr int32_t kTimeoutMs = 500;

void Info(const char* tag, const std::string& text) {
    SDK_TRACE(rvlog::INFO, kSource, tag) << text;
    gv::GuiLog(text);
}

}  // namespace

void TMainForm::DoReadCalib() {
    const char* tag = "TMainForm::DoReadCalib";
    const int32_t b = SelectedBoardOrRefuse(fw7::kReadOneText);
    if (b < 0) return;
    gv::DeviceSlot& slot = gv::DeviceSlots[static_cast<size_t>(b)];
    SetStatusPanelText("Start reading calib data from " + slot.serialNumber, 1);
    Info(tag, fw7::TaggedText("Read Board Calib " + slot.serialNumber));
    gv::GetUsbTimeOutMs();
    StopReadAndPurge(static_cast<uint8_t>(b), 50);

    const gv::RequestPacket& request = slot.requests[gv::READ_CALI_DAC_SN_INQUIRY];
    auto& answer = slot.receiveBlock;
    gv::ClearUsbWorkBuffer(slot);
    SetLastResult(gv::SendCalibrationInquiry(slot.handle, answer.data(), kTimeoutMs));
    LogByteArray("Send request read calib", request.data(), 64, false);
    LogByteArray("Received confirmation", answer.data(), 64, false);
    DispOperationError(static_cast<uint8_t>(b), LastResult, "Send READ_CALI_DAC_SN_INQUIRY");
    if (LastResult < 0) return;

    gv::ClearUsbWorkBuffer(slot);
    const gv::TransferResult read =
        gv::ReadBoardBytes(slot.handle, answer.data(), 64, kTimeoutMs, 0);
    SetLastResult(read.result);
    const int32_t received = read.count;
    LogByteArray("Get calibration data", answer.data(), 31, true);
    DispOperationError(static_cast<uint8_t>(b), LastResult, "Get calibration data");
    if (LastResult < 0 || fw7::CalibBlockShort(*this, received, kSource, tag)) return;

    GetAllParamFromUiFields();
    std::copy_n(answer.begin(), 31, gv::calib_arr_ref->begin());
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
}

void TMainForm::DoWriteCalib() {
    const char* tag = "TMainForm::DoWriteCalib";
    const int32_t b = SelectedBoardOrRefuse(fw7::kWriteOnText);
    if (b < 0) return;
    gv::DeviceSlot& slot = gv::DeviceSlots[static_cast<size_t>(b)];
    SetStatusPanelText("Start writing calib data to " + slot.serialNumber, 1);
    Info(tag, fw7::TaggedText("Write Board Calib"));

    const U_vextypes::calib_arr& calib = *gv::calib_arr_ref;
    const uint16_t checksum = CalibChecksum(calib.data());
    const auto& request = slot.sendBlock;
    gv::PrepareOldCalibWriteRequest(slot, checksum);
    StopReadAndPurge(static_cast<uint8_t>(b), 50);

    auto& answer = slot.receiveBlock;
    gv::ClearUsbWorkBuffer(slot);
    SetLastResult(
        gv::SendRequestPacket(slot.handle, request.data(), kTimeoutMs, answer.data(), 64));
    LogByteArray("Calibration data (HEX): ", request.data(), 64, true);
    LogByteArray("Received confirmation ", answer.data(), 64, true);
    DispOperationError(static_cast<uint8_t>(b), LastResult, "Write Board Calib");
    if (LastResult < 0) return;
    const bool echoed = answer[1] * 256 + answer[2] == checksum;
    DispCommStatus(echoed ? "###- - ->Checksum OK" : "###- - ->Checksum not OK");

    // Each controller acknowledges the write with its own answer.
    struct Controller {
        uint8_t code;
        const char* title;
        const char* ready;
        const char* notReady;
        const char* operation;
    };
    const Controller controllers[] = {
        {0x51, "Received STM Confirm: ", "###- - ->STM ready", "###- - ->STM not ready",
         "Get STM response"},
        {0x61, "Received ATX Confirm: ", "###- - ->ATX ready", "###- - ->ATX not ready",
         "Get ATX response"},
    };
    auto& block = slot.commandBuffer;
    for (const Controller& c : controllers) {
        block.fill(0);
        SetLastResult(gv::ReadBoardBytes(slot.handle, block.data(), 64, kTimeoutMs, 0).result);
        if (fw7::IsAnswerOf(block.data(), c.code)) {
            LogByteArray(c.title, block.data(), 64, true);
            DispCommStatus(c.ready);
        } else {
            DispCommStatus(c.notReady);
        }
        DispOperationError(static_cast<uint8_t>(b), LastResult, c.operation);
        if (LastResult < 0) return;
    }
    // A board that echoes another checksum did not take the record that was sent.
    if (!echoed) {
        SDK_TRACE(rvlog::ERR, kSource, tag) << "Write calib failed: checksum echo "
                                            << answer[1] * 256 + answer[2] << ", sent " << checksum;
        SetLastResult(SDK::SDK_ERR_WRITE_CALIB);
        return;
    }
    SetStatusPanelText("Write calib completed...", 1);
}

void TMainForm::CvtGainDbToBytes(double value, uint8_t* out) {
    gainbytes::DbToBytes(value, out);
}
