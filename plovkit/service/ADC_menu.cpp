// The service main form's menu and toolbar commands that work on the one selected board or on
// none. They set no last result and write nothing to the logs themselves: what they call does.
#include "ADC.h"
#include "ADC_Stm7_detail.h"
#include "ADC_detail.h"
#include "Adc_diagrams.h"
#include "Globalvariables.h"
#include "dialogs.h"

namespace gv = Globalvariables;

void TMainForm::itemMenuReadHeaderDataClick(ui::TObject*) {
    if (SelectedBoardOrRefuse(fw7::kWriteOnText) < 0) return;
    const int32_t identity = gv::FirmwareIdentity.load();
    if (identity == 3 || identity == 5) {
        NextHeaderRequestId();
        return;
    }
    // Shown also while quiet: the engineer asked for something this board cannot do.
    ui::MessageBox("Get header data function works only for STM >= 7", kQurimCaption,
                   ui::MB_OK | ui::MB_ICONERROR);
}

void TMainForm::StopDisconnectExitClick(ui::TObject*) {
    if (AcquisitionFlag.load() == 1) btnStopReadRawDataClick(this);
    btnDisconnectClick(this);
    if (DiagramForm && DiagramForm->Visible()) DiagramForm->Close();
    Close();
}

void TMainForm::BindMenuCommandEvents() {
    using Handler = void (TMainForm::*)(ui::TObject*);
    auto bind = [this](Handler h) { return [this, h](ui::TObject* s) { (this->*h)(s); }; };
    itemMenuReadHeaderData.OnClick = bind(&TMainForm::itemMenuReadHeaderDataClick);
    StopDisconnectExit.OnClick = bind(&TMainForm::StopDisconnectExitClick);
}
