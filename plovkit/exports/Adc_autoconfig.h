// The automatic configuration: the device scan that reads every board's USB descriptors into
// the automatic configuration window, the product choice that sets the SDK up for one product
// code, and the window itself.
#pragma once

#include <string>
#include <vector>

#include "linkvex.h"
#include "ui.h"

class TAutoConfigMainForm : public ui::TForm {
  public:
    explicit TAutoConfigMainForm(ui::TComponent* owner);
    ~TAutoConfigMainForm() override;

    ui::THtmlLabel VersionText{this};
    ui::TMemo Log{this};
    ui::TPanel Panel{this};
    ui::TListBox lbFoundDevice{this};
    ui::TPanel PanelBtnMenu{this};
    ui::TButton btnStartSelected{this};
    ui::TButton btnStartManualConfig{this};
    ui::TButton btnClose{this};

    void AddLogLine(const char* text);
    void btnStartSelectedClick(ui::TObject* Sender);
    void btnStartManualConfigClick(ui::TObject* Sender);
    void btnCloseClick(ui::TObject* Sender);
};

// The one automatic configuration window; made by the first automatic configuration, kept.
extern TAutoConfigMainForm* AutoConfigMainForm;
// The boards of the last scan and their product codes (first three serial-number characters).
extern std::vector<RvUSB_Device> FoundDeviceHandles;
extern std::vector<std::string> FoundProductTypes;

// Scans the bus, logs every board's descriptors into the window and lists their serial numbers;
// false only when two product codes differ. Needs AutoConfigMainForm.
bool AutoConfigScanDevices();
// DSK_Init, then the firmware identity, watchdog availability and frame layout of the product
// code; an unknown code only writes a log line.
void AutoConfigStartDevice(std::string productType);
