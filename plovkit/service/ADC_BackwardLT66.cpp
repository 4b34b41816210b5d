// The old protocol (firmware older than 6.6) on the service form: the board read, which the probe
// answers, the probe read, and the board's parameter block after a probe status that asks for
// it; the core's exchanges run them, the form shows what came.
#include <algorithm>
#include <array>
#include <optional>
#include <sstream>

#include "ADC.h"
#include "ADC_Stm7_detail.h"
#include "ADC_detail.h"
#include "DataExplorer.h"
#include "Globalvariables.h"
#include "SDK.h"
#include "board_exchanges.h"
#include "board_legacy.h"
#include "sdk_trace.h"

namespace gv = Globalvariables;

namespace {

constexpr const char* kSource = "ADC_BackwardLT66";
constexpr const char* kStopText = "Send STOP READ request and purge device";

void Info(const char* tag, const std::string& text) {
    SDK_TRACE(rvlog::INFO, kSource, tag) << text;
    gv::GuiLog(text);
}

std::string FloatList(const U_vextypes::ftrans_arr& f) {
    std::ostringstream s;
    for (size_t i = 0; i < 55; ++i) s << f[i] << ",";
    return s.str();
}

}  // namespace

void fw7::ConvertWithTrace(TMainForm& m, const char* source, const char* tag) {
    auto info = [&](const std::string& text) {
        SDK_TRACE(rvlog::INFO, source, tag) << text;
        gv::GuiLog(text);
    };
    info("Dll's param array: " + sdktrace::dumpDec(gv::para_arr_ref->data(), 255));
    info("Converting param->ftrans");
    info(std::string(sdktraits::kOrigFtrans) + ": " + FloatList(*gv::ftrans_arr_ref));
    m.cvtUsbArray2UiInput();
    info(std::string(sdktraits::kConvertedFtrans) + ": " + FloatList(*gv::ftrans_arr_ref));
}

int32_t TMainForm::ProcessProbeParamLT66(const gv::OldProbeAnswer& answer) {
    static const char* const tag = "TMainForm::ProcessProbeParamLT66";
    const uint8_t* first = answer.block.data();
    const int32_t n = answer.length;
    if (answer.shortAnswer) {
        DispCommStatus("Get the first 64 bytes (54.byte=" + std::to_string(first[54]) +
                       ";55.byte=" + std::to_string(first[55]) + "->len=" + std::to_string(n) +
                       ")");
        LogByteArray("   ", first, 64, true);
        LogByteArray("   ", first, 64, false);
    }
    switch (answer.kind) {
        case gv::OldProbeRead::Silent:
            SDK_TRACE(rvlog::ERR, kSource, tag)
                << "No probe answer: read result " << answer.firstRead.result << ", "
                << answer.firstRead.count << " of 64 bytes";
            return -1;
        case gv::OldProbeRead::Status:
            gv::LastProbeStatus = first[5];
            DispProbeStatus(first[5], true);
            return 0;
        case gv::OldProbeRead::RefusedLength:
            SDK_TRACE(rvlog::ERR, kSource, tag) << "Parameter block length refused: " << n;
            return -1;
        case gv::OldProbeRead::Incomplete:
            SDK_TRACE(rvlog::ERR, kSource, tag)
                << "Parameter block incomplete: read result " << answer.restRead.result << ", "
                << answer.restRead.count << " of " << answer.restLength << " bytes";
            return -1;
        case gv::OldProbeRead::Block:
            break;
    }
    gv::LastProbeStatus = 0x36;
    const uint32_t total = static_cast<uint32_t>(n + 54);
    LogByteArrayTitled("Received PROBE PARAM (len = " + std::to_string(n) + ") ", first, total,
                       true);
    DispCommStatus("---> Probe OK");
    SetStatusPanelText("Probe OK", 1);
    DispStatusMessage("Probe OK", 0);

    gv::ClearParameterArrays();
    GetBoardCalibParamFromUiFields();
    gv::PlaceOldProbeBlock(answer);
    DispTimingChart();
    fw7::ConvertWithTrace(*this, kSource, tag);
    SetUpdateEnabled(false);
    SetInputParamToUiFields(false, false);
    SetProbeParamToUiFields();
    SetUpdateEnabled(true);
    ExplorerShowUiParams(true);
    return 1;
}

TMainForm::ShownOldRead TMainForm::ShowOldBoardRead(std::optional<ShownOldRead>& block) {
    static const char* const tag = "TMainForm::DoReadBoardParamLT66";
    block.reset();
    const int32_t b = SelectedBoardOrRefuse(fw7::kReadOneText);
    if (b < 0) return {};
    const uint8_t board = static_cast<uint8_t>(b);
    gv::DeviceSlot& slot = gv::DeviceSlots[board];
    ShownOldRead shown;
    shown.slot = &slot;
    SetStatusPanelText("Start reading board parameter from " + slot.serialNumber, 1);
    Info(tag, "--------------Read Board " + slot.serialNumber + "--------------------");
    Info(tag, "Use old ReadBoard (STM < 6.6)");
    shown.sink = [this, board](boardcore::Step step, const uint8_t* bytes, uint32_t size,
                               int32_t code) {
        if (step == boardcore::Step::Stopping) {
            DispCommStatus(kStopText);
        } else if (step == boardcore::Step::RequestSent) {
            LogByteArray("Send request read board", bytes, size, false);
            DispOperationError(board, code, "Read board");
            if (code >= 0) SetStatusPanelText("", 1);
        }
    };
    shown.close = [this, &block, &slot](const boardcore::OldReadResult& probeRead) {
        if (probeRead.stage == boardcore::Stage::Request) {
            SetLastResult(probeRead.code);
            return;
        }
        const int32_t probe = ProcessProbeParamLT66(probeRead.probe);
        if (probe < 0) {
            // A silent board leaves the arrays and fields as they were.
            UpdateAllIfEnabled();
            SetLastResult(SDK::SDK_ERR_READ_PARAM_SET);
            return;
        }
        const uint8_t status = gv::LastProbeStatus;
        if (probe == 1) {
            SetStatusPanelText("Read parameter from board completed...", 1);
        } else if (status == 0x32 || status == 0x34) {
            block = ShowOldParameterBlockRead(slot, status);
            return;
        }
        UpdateAllIfEnabled();
    };
    return shown;
}

TMainForm::ShownOldRead TMainForm::ShowOldParameterBlockRead(gv::DeviceSlot& slot, uint8_t status) {
    static const char* const tag = "TMainForm::DoReadBoardParamLT66";
    ShownOldRead shown;
    shown.slot = &slot;
    shown.sink = [this, answers = 0](boardcore::Step step, const uint8_t* bytes, uint32_t size,
                                     int32_t) mutable {
        switch (step) {
            case boardcore::Step::Stopping:
                DispCommStatus(kStopText);
                break;
            case boardcore::Step::RequestSent:
                LogByteArray("Send request READ PARAMETER", bytes, size, false);
                break;
            case boardcore::Step::RequestAnswered:
                LogByteArray("Received confirmation ", bytes, size, false);
                break;
            case boardcore::Step::AnswerRead:
                if (answers++ == 0)
                    LogByteArrayTitled("USB data 64 bytes", bytes, size, true);
                else
                    LogByteArrayTitled("USB data rest", bytes, size, true);
                break;
            default:
                break;
        }
    };
    shown.close = [this, status](const boardcore::OldReadResult& r) {
        const int32_t n = r.block.length;
        if (!r.block.whole) {
            SDK_TRACE(rvlog::ERR, kSource, tag)
                << "No complete board parameter block received (length byte " << n << ")";
            DispCommStatus("Read board parameter failed: no complete parameter block received");
            UpdateAllIfEnabled();
            SetLastResult(SDK::SDK_ERR_READ_PARAM_SET);
            return;
        }
        gv::ClearParameterArrays();
        GetBoardCalibParamFromUiFields();
        GetProbeParamFromUiFields();
        gv::PlaceOldParameterBlock(r.part.data(), r.rest.data(), n);
        DispTimingChart();
        fw7::ConvertWithTrace(*this, kSource, tag);
        SetUpdateEnabled(false);
        SetInputParamToUiFields(false, false);
        SetUpdateEnabled(true);
        ExplorerShowUiParams(true);
        if (status == 0x34)
            fw7::ErrorDialog(
                "Probe error code 0x34: The probe has a wrong parameter set. The displaying "
                "parateters "
                "are board (or board standard) parameters, but NOT probe parameters");
        UpdateAllIfEnabled();
    };
    return shown;
}

void TMainForm::DoReadBoardParamLT66() {
    std::optional<ShownOldRead> block;
    ShowOldBoardRead(block).Run([](gv::DeviceSlot& slot, const boardcore::StepSink& sink) {
        return boardcore::ReadOldBoardSet(slot, sink);
    });
    if (block)
        block->Run([](gv::DeviceSlot& slot, const boardcore::StepSink& sink) {
            return boardcore::ReadOldParameterBlock(slot, sink);
        });
}

TMainForm::ShownOldRead TMainForm::ShowOldProbeRead() {
    static const char* const tag = "TMainForm::DoReadProbeParamLT66";
    const int32_t b = SelectedBoardOrRefuse(fw7::kReadOneText);
    if (b < 0) return {};
    const uint8_t board = static_cast<uint8_t>(b);
    rbConnector1.SetChecked(true);
    rbConnector1.SetEnabled(false);
    rbConnector2.SetEnabled(false);
    AdvGroupBox_VOKSensor.SetVisible(true);
    AdvGroupBox_VOKSensor.SetAlign(ui::alClient);
    AdvGroupBox_FlowSensor.SetVisible(false);

    gv::DeviceSlot& slot = gv::DeviceSlots[board];
    ShownOldRead shown;
    shown.slot = &slot;
    SetStatusPanelText("Start reading probe parameter from " + slot.serialNumber, 1);
    Info(tag, "--------------Read Probe " + slot.serialNumber + "--------------------");
    Info(tag, "Use old ReadProbe (STM < 6.6)");
    shown.sink = [this, board](boardcore::Step step, const uint8_t* bytes, uint32_t size,
                               int32_t code) {
        switch (step) {
            case boardcore::Step::Stopping:
                DispCommStatus(kStopText);
                break;
            case boardcore::Step::RequestSent:
                LogByteArray("Send request read probe", bytes, size, false);
                break;
            case boardcore::Step::RequestAnswered:
                LogByteArray("Received confirmation", bytes, size, false);
                DispOperationError(board, code, "Read probe parameter");
                if (code >= 0) SetStatusPanelText("", 1);
                break;
            default:
                break;
        }
    };
    shown.close = [this](const boardcore::OldReadResult& r) {
        if (r.stage == boardcore::Stage::Request) {
            SetLastResult(r.code);
            return;
        }
        const int32_t got = ProcessProbeParamLT66(r.probe);
        SetStatusPanelText("Read probe parameter completed...", 1);
        if (got < 0) SetLastResult(SDK::SDK_ERR_READ_PROBE);
    };
    return shown;
}

void TMainForm::DoReadProbeParamLT66() {
    ShowOldProbeRead().Run([](gv::DeviceSlot& slot, const boardcore::StepSink& sink) {
        return boardcore::ReadOldProbeSet(slot, gv::GetUsbTimeOutMs(), sink);
    });
}
