// Flow sensor zero adjustment: the board adjusts the zero level of the flow sensor on one of its
// connectors itself after command 0x54; the form checks the handshake, waits while the board
// works, reads its answer and turns byte 14 of it into a result code and a report.
#include <algorithm>
#include <array>

#include "ADC.h"
#include "ADC_Stm7_detail.h"
#include "ADC_detail.h"
#include "ControlPanelDlg.h"
#include "Globalvariables.h"
#include "R4O3_GlobalVars.h"
#include "SDK.h"
#include "board_exchanges.h"
#include "board_transfers.h"
#include "dialogs.h"
#include "runvel.h"
#include "sdk_trace.h"
#include "sys.h"
#include "sysutils.h"

namespace gv = Globalvariables;

namespace {

// Every line logged through Info in this unit carries this tag, also those written by the helpers
// and the step callbacks.
constexpr const char* kTag = "TMainForm::DoFlowSensorAutoZeroAdjust";
// Starting value of the result code as well as the code for a missing selection and a failed
// handshake, so success is reported only once an answer has been evaluated.
constexpr int32_t kRefused = SDK::SDK_ERR_WRITE_DATA;  // -2788

void Info(const std::string& text) {
    SDK_TRACE(rvlog::INFO, adc::kSource, kTag) << text;
    gv::GuiLog(text);
}

// One row of the answer table: the value of byte 14, the code handed to the caller and the text
// for the report. 250 is the only value that counts as success.
struct FlowOutcome {
    uint8_t byte14;
    int32_t code;
    const char* message;
};

// The board's adjustment steps are Zero_0, Flow_cmd_GetValues and Flow_Zero; TO is a time-out.
constexpr std::array<FlowOutcome, 10> kOutcomes{{
    {250, SDK::SDK_FLOW_OK, "Kein Fehler"},
    {10, SDK::Code(SDK::Entry::FlowReturn10, 0), "ADC-Fehler ist aufgetretten"},
    {20, SDK::Code(SDK::Entry::FlowReturn10, 1), "TO bei Zero_0 aufgetretten"},
    {21, SDK::Code(SDK::Entry::FlowReturn10, 2), "Fehler im Byte[4] bei \"Zero_0\" aufgetretten"},
    {22, SDK::Code(SDK::Entry::FlowReturn10, 3),
     "Der eingestellte Wert bei \"Zero_0\" ist nicht 0"},
    {30, SDK::Code(SDK::Entry::FlowReturn10, 4), "TO bei \"Flow_cmd_GetValues\" aufgetretten"},
    {31, SDK::Code(SDK::Entry::FlowReturn10, 5),
     "State<>0 bei \"Flow_cmd_GetValues\" aufgetretten"},
    {40, SDK::Code(SDK::Entry::FlowReturn10, 6), "TO bei Flow_Zero aufgetretten"},
    {41, SDK::Code(SDK::Entry::FlowReturn10, 7),
     "Fehler im Byte[4] bei \"Flow_Zero\" aufgetretten"},
    {42, SDK::Code(SDK::Entry::FlowReturn10, 8),
     "Der eingestellte Wert bei \"Flow_Zero\" ist ungleich der gew\xFCnschten Wert"},
}};

// Each value is followed by ", ", the last one too: the bytes 250 and 10 give "250, 10, " in
// decimal. The caller guarantees that n bytes can be read.
std::string DumpWithSpaces(const uint8_t* bytes, size_t n, bool hex) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += (hex ? sdktrace::hexLower(bytes[i]) : std::to_string(bytes[i])) + ", ";
    return s;
}

}  // namespace

std::string TMainForm::FlowSensorIdentityText(int32_t identity) {
    return " This function is only available on Kelvra or Tarnex. The current firmware vesion "
           "ident is " +
           std::to_string(identity);
}

// Without a control panel the wait is 2000 ms. Text that is no integer throws instead of falling
// back to that default, and "-5" gives 0.
int32_t TMainForm::FlowZeroWaitMs() const {
    const std::string text = CtrlPanelDlg ? CtrlPanelDlg->edit_waittime_write_read.Text() : "2000";
    const std::optional<int32_t> ms = ui::TryStrToInt32(text);
    if (!ms) throw std::invalid_argument("'" + text + "' is not a valid integer value");
    // A negative wait is no wait.
    return std::max(*ms, 0);
}

// Returns 0 when the adjustment may go on, otherwise reports the reason and returns the error
// code. It judges LastResult and LastProbeStatus as the probe read left them, so it has to follow
// ReadProbeOfConnector directly. Status 0x37 and 0x93 to 0x99 pass: 0x96 is accepted, 0x36 is
// refused.
int32_t TMainForm::FlowZeroProbeRefusal(uint8_t connector) {
    const bool read = LastResult >= 0;
    const uint8_t status = gv::LastProbeStatus;
    const bool flowSensor = status == 0x37 || (status >= 0x93 && status <= 0x99);
    if (read && flowSensor) return 0;
    bool error = true;
    const std::string why =
        read ? " holds no flow sensor (" + ProbeStatusCodeText(status, error) + ")"
             : ": its probe could not be read";
    const std::string report = "Flow sensor auto adjust not done: connector " +
                               std::to_string(connector) + why +
                               ".\n\n    --> Nicht erfolgreich!!!";
    // The quiet flag holds back only the dialog; the report is logged either way.
    if (!gv::QuietFlag.load()) InfoDlg(report.c_str());
    Info(report);
    return SDK::SDK_ERR_FLOW_UNDEFINED;
}

// Prepares the exchange without sending the adjustment command: the slot, a sink that logs each
// step and a close that evaluates the answer. The close writes through the reference `code`, so
// the caller's variable must live until the exchange has run. `board` indexes the slots unchecked
// and must come from SelectedBoardOrRefuse.
TMainForm::ShownExchange TMainForm::ShowFlowZero(int32_t board, int32_t& code) {
    code = kRefused;
    gv::DeviceSlot& slot = gv::DeviceSlots[static_cast<size_t>(board)];
    ShownExchange shown;
    shown.slot = &slot;
    SetStatusPanelText("Start flow sensor auto adjust on " + slot.serialNumber, 1);
    Info(fw7::TaggedText("Flow Sensor Auto Adjust " + slot.serialNumber));
    gv::GetUsbTimeOutMs();
    shown.sink = [this](boardcore::Step step, const uint8_t* bytes, uint32_t size, int32_t result) {
        switch (step) {
            case boardcore::Step::RequestSent:
                SetLastResult(result);
                LogByteArray("Send request flow zero auto adjust", bytes, size, false);
                break;
            // In this step `result` is the waiting time in milliseconds and no result code, so it
            // must not go into LastResult.
            case boardcore::Step::Waiting:
                Info("Sleep " + std::to_string(result) + " milliseconds");
                break;
            case boardcore::Step::AnswerRead:
                SetLastResult(result);
                Info("Flow zero auto adjust response data (DEC): " +
                     DumpWithSpaces(bytes, 64, false));
                Info("Flow zero auto adjust response data (HEX): " +
                     DumpWithSpaces(bytes, 64, true));
                break;
            default:
                break;
        }
    };
    shown.close = [this, &code](const boardcore::ExchangeResult& r) {
        // A failed handshake brings no adjustment result to evaluate; the refusal code goes to the
        // form, to the global last error and to the caller.
        if (r.stage == boardcore::Stage::Handshake) {
            SetLastResult(kRefused);
            gv::LastResult.exchange(kRefused);
            code = kRefused;
            return;
        }
        const uint8_t byte14 = r.read.data()[14];
        // Set before the search so that a value missing in the table, such as 33, keeps this code
        // and the "Undefined" text.
        code = SDK::SDK_ERR_FLOW_UNDEFINED;
        const char* message = "Undefined Byte14";
        // The byte values in the table are all different, so at most one row matches without a
        // break. Byte 21, for instance, gives the FlowReturn10 code with offset 2 and the text
        // about Byte[4] at Zero_0.
        for (const FlowOutcome& o : kOutcomes)
            if (o.byte14 == byte14) {
                code = o.code;
                message = o.message;
            }
        const std::string report =
            std::string("Set flow sensor auto adjust returned:\n    - Byte 14: ") +
            std::to_string(byte14) + "\n    - Message: " + message + "\n\n    " +
            (byte14 == 250 ? "--> Erfolgreich!!!" : "--> Nicht erfolgreich!!!");
        if (!gv::QuietFlag.load()) InfoDlg(report.c_str());
        Info(report);
    };
    return shown;
}

// Returns the refusal code without a usable selection, the probe check's code when the connector
// is turned down, and otherwise what the close callback stored in `code`.
int32_t TMainForm::DoFlowSensorAutoZeroAdjust(uint8_t connector) {
    const int32_t b = SelectedBoardOrRefuse(kFlowZeroSelectionText);
    if (b < 0) return kRefused;
    // The board answers success whatever the connector holds: the probe there is asked first,
    // and without a flow sensor nothing is adjusted.
    if (connector == 1 || connector == 2) {
        // This read replaces LastResult and the global probe status, which the next line
        // evaluates.
        ReadProbeOfConnector(connector);
        if (const int32_t refused = FlowZeroProbeRefusal(connector)) return refused;
    }
    int32_t code = kRefused;
    ShowFlowZero(b, code).Run(
        [this, connector](gv::DeviceSlot& slot, const boardcore::StepSink& sink) {
            // The wait is handed over as a function, so the panel's field is read when the
            // exchange asks for it and not beforehand.
            return boardcore::AdjustFlowZero(
                slot, connector, [this] { return FlowZeroWaitMs(); }, sink);
        });
    return code;
}

// Only the firmware identities 3 and 5 get as far as the connector question. Entering 0, the
// preset, leaves without a message.
void TMainForm::itemMenuFlowSensorAutoAdjustClick(ui::TObject*) {
    const int32_t identity = gv::FirmwareIdentity.load();
    if (identity != 3 && identity != 5) {
        adc::ShowQurimBox(FlowSensorIdentityText(identity));
        return;
    }
    const std::string typed = ui::InputBox("Select Connector", "Connector (1 or 2): ", "0");
    try {
        const std::optional<int32_t> connector = ui::TryStrToInt32(typed);
        if (!connector) throw std::invalid_argument("'" + typed + "' is not a valid integer value");
        if (*connector == 0) return;
        // The range is checked on the full integer before the cast to one byte; otherwise 257
        // would turn into connector 1.
        if (*connector == 1 || *connector == 2) {
            DoFlowSensorAutoZeroAdjust(static_cast<uint8_t>(*connector));
            return;
        }
        fw7::ErrorDialog("The connector must be 1 or 2!");
    } catch (...) {
        fw7::ErrorDialog("Can not process the input connector string!");
    }
}
