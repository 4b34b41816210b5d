// Flow sensor zero adjustment of one board: the service form's adjustment run for the board of
// the handle with the host's wait time.

#include <algorithm>
#include <string>

#include "ADC.h"
#include "ADC_detail.h"
#include "ControlPanelDlg.h"
#include "Globalvariables.h"
#include "SDK.h"
#include "SDK_frame.h"
#include "board_lock.h"
#include "sdk_exports.h"

namespace gv = Globalvariables;

MV_API int32_t DSK_FlowSensorAutoZeroAdjust(void* device, uint8_t connector, int32_t waitMs) {
    return sdkframe::GuardLast(
        "DSK_FlowSensorAutoZeroAdjust", SDK::SDK_ERR_FLOW_UNDEFINED, [&]() -> int32_t {
            const Globalvariables::BoardLock boardLock(device);
            // The adjustment runs through the form (its selection, probe fields and result), as
            // the board commands do: after the board's lock.
            const Globalvariables::FormLock formLock;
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
            const int32_t result = form->DoFlowSensorAutoZeroAdjust(connector);
            // A connector without a flow sensor is refused after its probe read and before any
            // request, and an answer of no known outcome was read whole: neither leaves anything
            // in the pipe. A failed exchange (its transfer's code in the form) may.
            if (result != SDK::SDK_ERR_FLOW_UNDEFINED || form->LastResult < 0)
                sdkframe::Exchanged(device, result);
            sdkframe::SetLast(result == SDK::SDK_FLOW_OK ? 0 : result);
            return sdkframe::Last();
        });
}
