// Start of measuring on boards of the firmware-7 family (identities 3, 5, 7): the start request
// of one board, and the service window's start of raw-data reading with its connection and
// probe checks.
#include <algorithm>
#include <array>
#include <string>

#include "ADC.h"
#include "ADC_Stm7_detail.h"
#include "ADC_detail.h"
#include "Adc_diagrams.h"
#include "ControlPanelDlg.h"
#include "FormExports.h"
#include "Globalvariables.h"
#include "R4O3_GlobalVars.h"
#include "R4b4_globalvars.h"
#include "SDK.h"
#include "SdkWindows.h"
#include "ThreadReadRawData.h"
#include "board_start.h"
#include "dialogs.h"
#include "runvel.h"
#include "sdk_trace.h"
#include "sysutils.h"

namespace gv = Globalvariables;

namespace {

constexpr const char* kSource = "ADC_Stm7";
constexpr int32_t kStartFailed = SDK::SDK_ERR_START_MEASURING;
constexpr uint8_t kHeaderRequestId = 0x42;

void Info(const char* tag, const std::string& text) {
    SDK_TRACE(rvlog::INFO, kSource, tag) << text;
    gv::GuiLog(text);
}

std::string ProbeCodesText(uint8_t c1, uint8_t c2, uint8_t c3) {
    return "C1=0x" + sdktrace::hexLower(c1) + " C2=0x" + sdktrace::hexLower(c2) + " C3=0x" +
           sdktrace::hexLower(c3);
}

bool ProbeAccepted(uint8_t c1, uint8_t c2) {
    return (c1 == 0x36 || c1 == 0x96 || c1 == 0x32) && (c2 == 0x96 || c2 == 0x32);
}

int32_t BoardCount() {
    return std::clamp(gv::deviceCount.load(), 0, gv::kMaxDevices);
}

// The boards sent a start request in a run that then failed are told to stop sending again; a
// board that refused the start may have started all the same.
void StopStartedBoards(int32_t started) {
    for (int32_t i = 0; i < started && i < gv::kMaxDevices; ++i) {
        boardcore::StopBoard(gv::DeviceSlots[static_cast<size_t>(i)]);
        SDK_TRACE(rvlog::INFO, kSource, "TMainForm::DoStartMeasuringStm7")
            << "Start of board " << i << " taken back after a failed start";
    }
}

}  // namespace

TMainForm::ShownExchange TMainForm::ShowStart(RvUSB_Device handle) {
    const char* tag = "TMainForm::StartMeasuringStm7";
    Info(tag, fw7::TaggedText("Start Measurement 0x" + sdktrace::handleHex(handle)));
    ShownExchange shown;
    shown.slot = &gv::ContextOf(handle);
    shown.sink = [this](boardcore::Step, const uint8_t* bytes, uint32_t, int32_t code) {
        fw7::HandshakeStep(*this, "Send request start measurement", bytes, code);
    };
    shown.close = [this](const boardcore::ExchangeResult& r) {
        if (!fw7::RefusedHandshake(*this, r)) SetLastResult(0);  // the handshake's
    };
    return shown;
}

int32_t TMainForm::StartMeasuringStm7(RvUSB_Device handle) {
    ShowStart(handle).Run([](gv::DeviceSlot& slot, const boardcore::StepSink& sink) {
        return boardcore::StartMeasuring(slot, sink);
    });
    return LastResult == 0 ? 0 : kStartFailed;
}

bool TMainForm::CheckUsbConnectionBeforeStartMeasuring() {
    if (BoardCount() == 0) return false;
    const gv::StartConnectionCheck check =
        gv::CheckConnectionBeforeStart(gv::DeviceSlots[0].handle);
    if (check.state == gv::StartConnection::Readable) return true;
    const int32_t r = check.read.result;
    Info("TMainForm::CheckUsbConnectionBeforeStartMeasuring",
         fw7::TaggedText("Check Usb Connection returned error code " + std::to_string(r) + ": " +
                         sdktrace::transportText(r)));
    if (check.state == gv::StartConnection::Idle) return true;
    if (check.state == gv::StartConnection::NotFound) {
        R4b4_globalvars::ResetDeviceAfterUsbError(false);
        return false;
    }
    R4b4_globalvars::HandleUsbReadError(r, false);
    return false;
}

bool TMainForm::CheckProbeBeforeStartMeasuring(uint8_t* probeCodes) {
    Info("TMainForm::CheckProbeBeforeStartMeasuring", fw7::TaggedText("Check probe status"));
    bool all = true;
    const int32_t hdr =
        std::clamp(gv::FrameLayout.Hdr, 0, static_cast<int32_t>(gv::kHeaderBufferBytes));
    for (int32_t i = 0; i < BoardCount(); ++i) {
        gv::DeviceSlot& slot = gv::DeviceSlots[static_cast<size_t>(i)];
        // A refused header read is reported by the export and leaves the buffer as an earlier read
        // left it: that board fails, its codes read as 0.
        const bool read =
            sdkform::Call(sdkform::formExports.readHeaderData, slot.handle, kHeaderRequestId, hdr,
                          slot.commandBuffer.data()) != SDK::SDK_ERR_READ_HEADER;
        uint8_t c1 = 0, c2 = 0, c3 = 0;
        if (read) {
            RAWVO_ProcessHeader(slot.decoder, slot.commandBuffer.data());
            c1 = RAWVO_ProbeStatusC1(slot.decoder);
            c2 = RAWVO_ProbeStatusC2(slot.decoder);
            c3 = RAWVO_ProbeStatusC3(slot.decoder);
        }
        if (!read || !ProbeAccepted(c1, c2)) all = false;
        Info("TMainForm::CheckProbeBeforeStartMeasuring", "Probe status of device 0x" +
                                                              sdktrace::handleHex(slot.handle) +
                                                              ": " + ProbeCodesText(c1, c2, c3));
        probeCodes[3 * i] = c1;
        probeCodes[3 * i + 1] = c2;
        probeCodes[3 * i + 2] = c3;
    }
    return all;
}

int32_t TMainForm::DoStartMeasuringStm7() {
    const char* tag = "TMainForm::DoStartMeasuringStm7";
    // 1.
    gv::QuietFlag.store(true);
    const bool connected = CheckUsbConnectionBeforeStartMeasuring();
    gv::QuietFlag.store(false);
    if (!connected) return kStartFailed;

    // 2.
    std::array<uint8_t, 9> codes{};
    if (!CheckProbeBeforeStartMeasuring(codes.data())) {
        std::string text =
            "A measurement can only be started if there is no probe connected or probe connected "
            "and returned code "
            "0x36 0x96 (C1) or 0x96 (C2).\n\nThe returned probe codes are:\n";
        for (int32_t i = 0; i < BoardCount(); ++i)
            text += "#Device 0x" +
                    sdktrace::handleHex(gv::DeviceSlots[static_cast<size_t>(i)].handle) + ": " +
                    ProbeCodesText(codes[3 * i], codes[3 * i + 1], codes[3 * i + 2]) + "\n";
        SDK_TRACE(rvlog::ERR, kSource, tag) << text;
        if (!gv::QuietFlag.load()) ui::MessageDlg(text, ui::mtError, ui::mbOK, 0);
        return kStartFailed;
    }

    // 3.
    std::array<int32_t, 3> results{};
    ResetAcquisitionState();

    // 4.
    const int32_t n = BoardCount();
    for (int32_t i = 0; i < n; ++i) {
        const RvUSB_Device h = gv::DeviceSlots[static_cast<size_t>(i)].handle;
        TCtrlPanelDlg* panel = CtrlPanelDlg;
        if (!panel || !panel->SimulatedMeasuringParameterCheckBox.Checked()) {
            results[static_cast<size_t>(i)] = sdkform::Call(sdkform::formExports.startMeasuring, h);
            continue;
        }
        // A text that is no whole number raises the conversion error.
        const int64_t amplitude = ui::StrToInt(panel->EditSimParamAmpl.Text());
        const int64_t slope = ui::StrToInt(panel->EditSimParamSlope.Text());
        const int64_t bubble = ui::StrToInt(panel->EditSimParamBubFreq.Text());
        const int64_t doppler = ui::StrToInt(panel->EditSimParamDoppFreq.Text());
        // Out of range: the panel's own error box with the four values.
        if (!panel->CheckSimulatedMeasuringParams()) {
            adc::ShowQurimBox(" Start simulated measuring failed.");
            StopStartedBoards(i);
            return kStartFailed;
        }
        results[static_cast<size_t>(i)] =
            sdkform::Call(sdkform::formExports.startSimulatedMeasuring, h,
                          static_cast<uint16_t>(amplitude), static_cast<uint16_t>(slope),
                          static_cast<uint16_t>(bubble), static_cast<uint16_t>(doppler));
    }

    // 5.
    if (results[0] != 0 || results[1] != 0 || results[2] != 0) {
        adc::ShowQurimBox(" Start measuring failed.");
        StopStartedBoards(n);
        UiStateMeasurementStopped();
        return kStartFailed;
    }

    // 6.
    for (int32_t i = 0; i < n; ++i) new ThreadReadRawData(false, static_cast<uint8_t>(i));
    if (DiagramForm) DiagramForm->ArrangeDiagrams();
    if (RvWaitbar) RvWaitbar->CloseBar();
    AcquisitionFlag.exchange(1);
    return 0;
}
