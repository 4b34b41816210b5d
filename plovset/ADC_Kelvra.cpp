// The older build's probe read by connector: connector 1, then independently connector 2, each
// with its time-stamped start record, the firmware-7 probe read and the probe group boxes for
// what it found. A read of both connectors at once does not exist here.
#include <string>

#include "ADC.h"
#include "ADC_Stm7_detail.h"
#include "Globalvariables.h"
#include "sdk_trace.h"

namespace gv = Globalvariables;

namespace {

constexpr const char* kSource = "ADC_Kelvra";
constexpr const char* kTag = "TMainForm::DoReadProbeParamKelvra";

void RecordStart(const std::string& message) {
    const std::string text = fw7::TaggedText(message);
    SDK_TRACE(rvlog::INFO, kSource, kTag) << text;
    gv::GuiLog(text);
}

}  // namespace

void TMainForm::DoReadProbeParamKelvra() {
    if (rbConnector1.Checked()) {
        RecordStart("Start reading probe data from connector 1 (Probe could be VOK or Flow)");
        ReadProbeOfConnector(1);
        ShowSensorBoxesOfConnector(1);
    }
    if (rbConnector2.Checked()) {
        RecordStart("Start reading probe data from connector 2  (Probe can only be Flow)");
        ReadProbeOfConnector(2);
        ShowSensorBoxesOfConnector(2);
    }
}
