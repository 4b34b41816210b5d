// The firmware-7 probe read by connector: connector 1 carries a bubble probe or a flow sensor,
// connector 2 only a flow sensor; the probe found decides which probe panel is shown. Its steps
// serve the older build's read too, which chooses the connectors in its own unit. Also the
// header read of the first selected board with a fresh request ID.
#include <algorithm>

#include "ADC.h"
#include "FormExports.h"
#include "Globalvariables.h"
#include "HdrRawDataExplorer.h"
#include "R4b4_globalvars.h"
#include "sdk_trace.h"

namespace gv = Globalvariables;

namespace {

#if !PLOVSET_BUILD
constexpr const char* kSource = "ADC_Kelvra";

void Info(const char* tag, const std::string& text) {
    SDK_TRACE(rvlog::INFO, kSource, tag) << text;
    gv::GuiLog(text);
}
#endif

void ShowOnly(ui::TGroupBox& shown, ui::TGroupBox& hidden) {
    shown.SetVisible(true);
    shown.SetAlign(ui::alClient);
    hidden.SetVisible(false);
}

}  // namespace

TMainForm::ShownExchange TMainForm::ShowProbeReadOfConnector(int connector) {
    if (connector == 1)
        R4b4_globalvars::SelectProbeConnector1();
    else
        R4b4_globalvars::SelectProbeConnector2();
    ShownExchange shown = ShowProbeReadStm7();
    shown.close = [this, take = std::move(shown.close)](const boardcore::ExchangeResult& r) {
        take(r);
        if (LastResult >= 0 && SelectedBoards.size() == 1)
            ProbeFieldsBoard = SelectedBoards.front();
    };
    return shown;
}

void TMainForm::ReadProbeOfConnector(int connector) {
    ShowProbeReadOfConnector(connector).Run(
        [](gv::DeviceSlot& slot, const boardcore::StepSink& sink) {
            return boardcore::ReadProbeSet(slot, sink);
        });
}

void TMainForm::ShowSensorBoxesOfConnector(int connector) {
    const uint8_t s = gv::LastProbeStatus;
    if (connector == 1 && (s == 0x34 || s == 0x36)) {
        ShowOnly(AdvGroupBox_VOKSensor, AdvGroupBox_FlowSensor);
    } else if (s == 0x96) {
        ShowOnly(AdvGroupBox_FlowSensor, AdvGroupBox_VOKSensor);
    } else if (connector == 2 && s == 0x36) {
        DispStatusMessage("A bubble probe found. Only flow sensor is alowed on connector 2", 1);
    } else {
        AdvGroupBox_VOKSensor.SetVisible(false);
        AdvGroupBox_FlowSensor.SetVisible(false);
    }
}

#if !PLOVSET_BUILD
namespace {

void RecordStart(int connector) {
    if (connector == 1)
        Info("TMainForm::DoReadProbeParamKelvraC1",
             "Start reading probe data from connector 1 (Probe could be VOK or Flow)");
    else
        Info("TMainForm::DoReadProbeParamKelvraC2",
             "Start reading probe data from connector 2  (Probe can only be Flow)");
}

}  // namespace

void TMainForm::DoReadProbeParamKelvra() {
    const auto readConnector = [this](int connector) {
        RecordStart(connector);
        ReadProbeOfConnector(connector);
    };
    if (rbConnector1.Checked()) {
        readConnector(1);
        ShowSensorBoxesOfConnector(1);
        return;
    }
    if (rbConnector2.Checked()) {
        readConnector(2);
        ShowSensorBoxesOfConnector(2);
        return;
    }
    Info("TMainForm::DoReadProbeParamKelvra", "Start reading probe data from connector 1 and 2");
    readConnector(1);
    const int32_t first = LastResult;
    readConnector(2);
    // A failed connector-1 read is not hidden by a good connector-2 read.
    if (first < 0 && LastResult >= 0) SetLastResult(first);
    AdvGroupBox_VOKSensor.SetVisible(true);
    AdvGroupBox_VOKSensor.SetAlign(ui::alClient);
    AdvGroupBox_FlowSensor.SetVisible(true);
    AdvGroupBox_FlowSensor.SetAlign(ui::alBottom);
    ui::Application::ProcessMessages();
}
#endif

void TMainForm::NextHeaderRequestId() {
    const int32_t board = SelectedBoards.empty() ? -1 : SelectedBoards.front();
    RvUSB_Device handle = gv::I2H(board);
    const int32_t header = std::clamp(gv::FrameLayout.Hdr, 0, gv::kHeaderBufferBytes);
    uint8_t* buffer = gv::ContextOf(handle).commandBuffer.data();
    std::fill_n(buffer, header, uint8_t{0});
    const int next = HeaderRequestId + 1;
    HeaderRequestId = static_cast<uint8_t>(next >= 250 ? 1 : next);
    sdkform::Call(sdkform::formExports.readHeaderData, handle, HeaderRequestId, header, buffer);
    // The view keeps showing its own copy: the header buffer serves every later exchange.
    std::vector<uint8_t>& copy = HeaderViewCopy[board >= 0 && board < gv::kMaxDevices ? board : 0];
    copy.assign(buffer, buffer + header);
    gv::ShowRawDataHexView(copy.data(), header);
}
