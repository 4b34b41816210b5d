// The older build's calibration read of firmware-7 boards: the fields are rebuilt into the arrays
// first, the board's 31 bytes replace the calibration array, and only the board calibration
// fields are shown from the converted record.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "ADC.h"
#include "ADC_Stm7_detail.h"
#include "ADC_detail.h"
#include "ADC_scan.h"
#include "Globalvariables.h"
#include "linkvex.h"

namespace gv = Globalvariables;

namespace {

// The serial number text of the board last addressed, connected or named as working board;
// empty when that index names no slot.
std::string WorkingBoardSerial() {
    const int32_t i = gv::CurrentBoardIndex.load();
    if (i < 0 || i >= gv::kMaxDevices) return {};
    return gv::DeviceSlots[static_cast<size_t>(i)].serialNumber;
}

}  // namespace

TMainForm::ShownExchange TMainForm::ShowCalibRead() {
    static const char* const tag = "TMainForm::DoReadCalibStm7";
    const int32_t b = SelectedBoardOrRefuse(fw7::kWriteOnText);
    if (b < 0) return {};
    ShownExchange shown;
    gv::DeviceSlot& slot = gv::DeviceSlots[static_cast<size_t>(b)];
    shown.slot = &slot;
    SetStatusPanelText("Start reading calib data to " + slot.serialNumber, 1);
    fw7::Info(tag, fw7::TaggedText("Read Board Calib " + WorkingBoardSerial() + " (0x69)"));
    gv::GetUsbTimeOutMs();  // logged; the exchanges have their own time-outs
    shown.sink = fw7::CalibAnswerSink(*this, b);
    shown.close = [this, &slot](const boardcore::ExchangeResult& r) {
        if (fw7::CalibAnswerTaken(*this, r, tag)) TakeCalibration(slot);
    };
    return shown;
}

void TMainForm::DoReadCalibStm7() {
    ShowCalibRead().Run([](gv::DeviceSlot& slot, const boardcore::StepSink& sink) {
        return boardcore::ReadCalibration(slot, sink);
    });
}

void TMainForm::TakeCalibration(gv::DeviceSlot& slot) {
    static const char* const tag = "TMainForm::DoReadCalibStm7";
    GetAllParamFromUiFields();
    std::copy_n(slot.receiveBlock.begin(), 31, gv::calib_arr_ref->begin());
    cvtUsbArray2UiInput();

    const U_vextypes::ftrans_arr& f = *gv::ftrans_arr_ref;
    std::string sn;
    for (size_t i = 26; i <= 34; ++i) {
        const char c = static_cast<char>(static_cast<uint8_t>(adc::Trunc64(f[i])));
        if (c == 0) break;  // as the write path ends the text
        sn += c;
    }
    Board_Parameter_SN.SetText(sn);
    Board_Parameter_Panel_HW_Rev_Byte0.SetFloatValue(std::floor(f[35] * 0.1));
    // The units digit from what the tens field holds after its range.
    Board_Parameter_Panel_HW_Rev_Byte1.SetFloatValue(
        f[35] - 10 * Board_Parameter_Panel_HW_Rev_Byte0.FloatValue());
    Board_Parameter_NF_Gain_Adjust.SetFloatValue(f[36]);
    Board_Parameter_HF_Bub_Gain_Adjust.SetFloatValue(f[37]);
    Board_Parameter_HF_Ref_Gain_Adjust.SetFloatValue(f[38]);

    std::ostringstream line;
    line << "SN Byte 0..8: ";
    for (size_t i = 26; i <= 34; ++i) line << (i > 26 ? "," : "") << f[i];
    line << ", HW Rev: " << f[35] << ", NF Gain: " << f[36] << ", HF Bub Gain: " << f[37]
         << ", HF Ref Gain: " << f[38];
    fw7::Info(tag, line.str());

    itemMenuWritecalib.SetEnabled(true);
    RefreshAll(nullptr);
    SetStatusPanelText("Read calib completed...", 1);
}
