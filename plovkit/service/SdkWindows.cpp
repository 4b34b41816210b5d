#include "SdkWindows.h"

#include "ADC.h"
#include "Adc_diagrams.h"
#include "ControlPanelDlg.h"
#include "DataExplorer.h"
#include "Globalvariables.h"
#include "ThreadReadRawData.h"
#include "runvel.h"
#include "sdk_traits.h"

namespace gv = Globalvariables;

TRvWaitbar* RvWaitbar = nullptr;

namespace {

void Busy(const char* bottom) {
    if (!gv::QuietFlag.load()) RvBusyDlg(1, "Initializing", bottom, 2);
}

template <class T>
void FreeWindow(T*& w) {
    if (!w) return;
    if (w->Visible()) w->Hide();
    ui::FreeAndNil(w);
}

}  // namespace

void CreateSdkWindows() {
    if (gv::windowsCreated) return;
    // The current build fixes "." for its number texts; the older build keeps the user's own.
    gv::DecimalSeparator.store(sdktraits::kOlderBuild ? gv::RegionalDecimalSeparator() : '.');
    struct CloseBusy {
        ~CloseBusy() {
            if (RvWaitbar) RvWaitbar->CloseBar();
            RvBusyDlg(0, "", "", 0);
        }
    } closeBusy;
    if (!RvWaitbar) {
        RvWaitbar = new TRvWaitbar(nullptr);
        // A quiet host keeps the bar from staying on top of its own windows.
        RvWaitbar->SetFormStyle(gv::QuietFlag.load() ? ui::fsNormal : ui::fsStayOnTop);
    }
    const auto panel = [] {
        Busy("Creating control panel windows. Please wait...");
        if (!CtrlPanelDlg) CtrlPanelDlg = new TCtrlPanelDlg(nullptr);
    };
    const auto mainForm = [] {
        Busy("Creating main windows. Please wait...");
        if (!MainForm) MainForm = new TMainForm(nullptr);
    };
    // The older build makes the main form before the control panel exists.
    if constexpr (sdktraits::kOlderBuild) {
        mainForm();
        panel();
    } else {
        panel();
        mainForm();
    }
    CtrlPanelDlg->IniFile = &MainForm->IniFile;
    CtrlPanelDlg->ReadSettings();
    Busy("Creating grid. Please wait...");
    if (!RvGridForm) RvGridForm = new TRvGridForm(nullptr);
    Busy("Creating hex view. Please wait...");
    if (!FormHdrRawExplorer) FormHdrRawExplorer = new TFormHdrRawExplorer(nullptr);
    gv::windowsCreated = true;
}

void DestroySdkWindows() {
    if (!gv::windowsCreated) return;
    if (CtrlPanelDlg) {
        if (CtrlPanelDlg->Visible()) CtrlPanelDlg->Hide();
        ui::FreeAndNil(CtrlPanelDlg);
    }
    FreeWindow(FormDebugDataExplorer);
    FreeWindow(RvGridForm);
    // The reading threads use the main form's flags: they end before it goes.
    ThreadReadRawData::EndAll();
    // The diagram window goes before its owner, the main form; it stores its settings.
    FreeWindow(DiagramForm);
    if (MainForm) {
        TMainForm* f = MainForm;
        MainForm = nullptr;
        if (f->Visible()) f->Hide();
        ui::Free(f);
    }
    FreeWindow(RvWaitbar);
    gv::ReleaseSlotResources();
    gv::windowsCreated = false;
}
