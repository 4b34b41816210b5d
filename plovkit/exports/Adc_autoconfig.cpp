#include "Adc_autoconfig.h"

#include <sstream>

#include "Adc_manualconfig.h"
#include "board_scan.h"
#include "sdk_exports.h"
#include "sdk_trace.h"
#include "toolwen.h"

TAutoConfigMainForm* AutoConfigMainForm = nullptr;
std::vector<RvUSB_Device> FoundDeviceHandles;
std::vector<std::string> FoundProductTypes;

namespace gv = Globalvariables;

namespace {

void helvetica(ui::TControl& c, int height) {
    c.Font().SetName("Helvetica");
    c.Font().SetHeight(height);
}

void AddLine(const std::string& line) {
    AutoConfigMainForm->AddLogLine(line.c_str());
}

}  // namespace

TAutoConfigMainForm::TAutoConfigMainForm(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("AutoConfigMainForm");
    SetCaption("Vex Hardware Automatic Configuration");
    SetBorderStyle(ui::bsDialog);
    SetPosition(ui::poScreenCenter);
    SetClientWidth(454);
    SetClientHeight(450);

    VersionText.SetName("VersionText");
    VersionText.SetParent(this);
    VersionText.SetAutoSize(false);
    VersionText.SetBounds(0, 0, 454, 48);
    VersionText.SetAlign(ui::alTop);
    VersionText.SetAlignment(ui::taCenter);
    helvetica(VersionText, 16);
    VersionText.SetCaption("Automatic Configuration<br>Vex Doppler Hardware Setting");

    Panel.SetName("Panel");
    Panel.SetParent(this);
    Panel.SetBounds(0, 350, 454, 100);
    Panel.SetAlign(ui::alBottom);
    Panel.SetShowCaption(false);
    Panel.SetBevelOuter(ui::bvNone);
    PanelBtnMenu.SetName("PanelBtnMenu");
    PanelBtnMenu.SetParent(&Panel);
    PanelBtnMenu.SetBounds(263, 0, 191, 100);
    PanelBtnMenu.SetAlign(ui::alRight);
    PanelBtnMenu.SetShowCaption(false);
    PanelBtnMenu.SetBevelOuter(ui::bvNone);
    lbFoundDevice.SetName("lbFoundDevice");
    lbFoundDevice.SetParent(&Panel);
    lbFoundDevice.SetAlign(ui::alClient);
    helvetica(lbFoundDevice, 13);
    int top = 4;
    for (auto [b, name, caption] :
         {std::tuple{&btnStartSelected, "btnStartSelected", "Start Selected Device"},
          std::tuple{&btnStartManualConfig, "btnStartManualConfig", "Show Manual Config"},
          std::tuple{&btnClose, "btnClose", "Close"}}) {
        b->SetName(name);
        b->SetParent(&PanelBtnMenu);
        b->SetBounds(8, top, 175, 28);
        b->SetCaption(caption);
        b->Font().SetStyle(ui::fsBold);
        top += 32;
    }
    btnStartSelected.SetTabOrder(0);
    btnStartManualConfig.SetTabOrder(1);
    btnClose.SetTabOrder(2);

    Log.SetName("Log");
    Log.SetParent(this);
    Log.SetAlign(ui::alClient);
    Log.SetReadOnly(true);
    Log.SetScrollBars(ui::ssBoth);
    Log.SetWordWrap(false);
    helvetica(Log, 13);

    btnStartSelected.OnClick = [this](ui::TObject* s) { btnStartSelectedClick(s); };
    btnStartManualConfig.OnClick = [this](ui::TObject* s) { btnStartManualConfigClick(s); };
    btnClose.OnClick = [this](ui::TObject* s) { btnCloseClick(s); };
    SetActiveControl(&btnStartSelected);
    Log.Lines().Clear();
}

TAutoConfigMainForm::~TAutoConfigMainForm() {
    if (AutoConfigMainForm == this) AutoConfigMainForm = nullptr;
}

void TAutoConfigMainForm::AddLogLine(const char* text) {
    Log.Lines().Add(text ? text : "");
}

void TAutoConfigMainForm::btnStartSelectedClick(ui::TObject*) {}

void TAutoConfigMainForm::btnStartManualConfigClick(ui::TObject*) {
    auto* manual = new TManualConfigMainForm(this);
    Close();
    manual->ShowModal();
}

void TAutoConfigMainForm::btnCloseClick(ui::TObject*) {
    Close();
}

bool AutoConfigScanDevices() {
    FoundDeviceHandles.clear();
    FoundProductTypes.clear();
    int32_t last = gv::StartTransport();
    if (last < 0) {
        AddLine("Init Linkvex.dll failed");
        return true;
    }
    const int32_t n = gv::ScanBoards();
    last = n;
    if (n <= 0) {
        AddLine("No device(s) found");
        // A scan that found nothing did not fail: no transport text ("Success") follows.
        AddLine("    >>" + (n < 0 ? sdktrace::transportText(n) : std::string()));
        return true;
    }
    AddLine("Found " + std::to_string(n) + " device(s)");
    for (int32_t i = 0; i < n; ++i)
        FoundDeviceHandles.push_back(gv::ScannedBoard(static_cast<uint8_t>(i)));
    AutoConfigMainForm->lbFoundDevice.Items().Clear();
    for (RvUSB_Device h : FoundDeviceHandles) {
        gv::OpenBoard(h);
        TW_TimerStart();
        const gv::UsbDescriptorTexts usb = gv::ReadUsbDescriptors(h);
        const double ms = TW_TimerEnd() * 0.000001;
        gv::CloseBoard(h);
        last = usb.result;
        if (last < 0) AddLine("    >>" + sdktrace::transportText(last));
        std::ostringstream took;
        took << "Get descriptor from device 0x" << std::hex << reinterpret_cast<uintptr_t>(h)
             << std::dec << " took " << ms << " ms";
        AddLine(took.str());
        const std::string& serialText = usb.serialNumber;
        AddLine("    >>Product: " + usb.product);
        AddLine("    >>Serialnumber: " + serialText);
        AddLine("    >>Manufacturer: " + usb.manufacturer);
        AutoConfigMainForm->lbFoundDevice.Items().Add(serialText);
        FoundProductTypes.push_back(serialText.substr(0, 3));
    }
    AddLine("MORVA usb device(s) found");
    bool different = false;
    for (const std::string& a : FoundProductTypes) {
        AddLine("    >>" + a);
        for (const std::string& b : FoundProductTypes) different = different || a != b;
    }
    if (different) {
        AddLine("Different MORVA products are connecting.");
        return false;
    }
    return true;
}

void AutoConfigStartDevice(std::string productType) {
    DSK_Init();
    struct Product {
        const char* code;
        int32_t identity;
        uint8_t watchdog;
        int32_t i, q, ref, hdr;
    };
    static constexpr Product kProducts[] = {{"TRX", 3, 1, 2000, 2000, 0, 512},
                                            {"KLV", 5, 1, 2000, 2000, 0, 512},
                                            {"Qui", 6, 0, 2048, 2048, 2048, 64},
                                            {"Tem", 4, 0, 2048, 2048, 2048, 64},
                                            {"Sol", 1, 0, 2048, 2048, 2048, 64}};
    for (const Product& p : kProducts) {
        if (productType != p.code) continue;
        DSK_SetStmFirmwareIdent(p.identity);
        DSK_SetWatchDogAvailable(p.watchdog);
        DSK_SetUsbRawDataSize(p.i, p.q, p.ref, p.hdr);
        return;
    }
    if (AutoConfigMainForm) AddLine("Undefined MORVA product \"" + productType + "\"");
}
