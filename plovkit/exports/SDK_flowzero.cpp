// Flow sensor zero adjustment of one board: the probe read of the connector and the adjustment
// with the host's wait time, the core's exchanges shown by the service form.

#include <algorithm>
#include <string>

#include "ADC.h"
#include "ADC_detail.h"
#include "ControlPanelDlg.h"
#include "Globalvariables.h"
#include "SDK.h"
#include "SDK_frame.h"
#include "board_exchanges.h"
#include "board_lock.h"
#include "sdk_exports.h"

namespace gv = Globalvariables;

namespace {

// The adjustment on `connector` of the selected board as the form's command runs it: the
// probe there read first, nothing adjusted without a flow sensor.
int32_t AdjustFlowZero(TMainForm& form, uint8_t connector) {
    const int32_t b = form.SelectedBoardOrRefuse(TMainForm::kFlowZeroSelectionText);
    if (b < 0) return SDK::SDK_ERR_WRITE_DATA;
    form.ShowProbeReadOfConnector(connector).Run(
        [](gv::DeviceSlot& slot, const boardcore::StepSink& sink) {
            return boardcore::ReadProbeSet(slot, sink);
        });
    if (const int32_t refused = form.FlowZeroProbeRefusal(connector)) return refused;
    int32_t code = SDK::SDK_ERR_WRITE_DATA;
    form.ShowFlowZero(b, code).Run(
        [&form, connector](gv::DeviceSlot& slot, const boardcore::StepSink& sink) {
            return boardcore::AdjustFlowZero(
                slot, connector, [&form] { return form.FlowZeroWaitMs(); }, sink);
        });
    return code;
}

}  // namespace

MV_API int32_t DSK_FlowSensorAutoZeroAdjust(void* device, uint8_t connector, int32_t waitMs) {
    return sdkframe::GuardLast(
        "DSK_FlowSensorAutoZeroAdjust", SDK::SDK_ERR_FLOW_UNDEFINED, [&]() -> int32_t {
            const Globalvariables::BoardLock boardLock(device);
            if (!sdkframe::KnownHandle(device)) return SDK::SDK_ERR_INVALID_HANDLE;
            const int32_t identity = gv::FirmwareIdentity.load();
            if (identity != 3 && identity != 5) {
                adc::ShowQurimBox(TMainForm::FlowSensorIdentityText(identity));
                return SDK::SDK_ERR_FLOW_UNDEFINED;
            }
            // A board has connectors 1 and 2 only: another goes to no board.
            if (connector != 1 && connector != 2)
                return sdkframe::SetLast(SDK::SDK_ERR_DATA_FORMAT);
            sdkframe::SetLast(0);
            TMainForm* form = MainForm;
            if (!form) return sdkframe::SetLast(SDK::SDK_ERR_NO_MAIN_FORM);
            form->SelectBoardByHandle(sdkframe::Dev(device));
            // The field keeps the wait afterwards; a negative one is no wait.
            if (CtrlPanelDlg)
                CtrlPanelDlg->edit_waittime_write_read.SetText(std::to_string(std::max(waitMs, 0)));
            sdkframe::CleanPipe(device);
            const int32_t result = sdkframe::Exchanged(device, AdjustFlowZero(*form, connector));
            sdkframe::SetLast(result == SDK::SDK_FLOW_OK ? 0 : result);
            return sdkframe::Last();
        });
}
