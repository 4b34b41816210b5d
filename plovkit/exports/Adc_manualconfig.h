// TManualConfigMainForm: the window in which the frame layout, the watchdog availability and
// the identity number are chosen by hand.
#pragma once

#include "ui.h"

class TManualConfigMainForm : public ui::TForm {
  public:
    explicit TManualConfigMainForm(ui::TComponent* owner);
    ~TManualConfigMainForm() override;

    ui::THtmlLabel VersionText{this};
    ui::TGroupBox GroupBoxUsbDateSize{this};
    ui::TLabel LabelHdr{this};
    ui::TComboBox AdvComboBox_RawSize_Hdr{this};
    ui::TLabel LabelIQ{this};
    ui::TComboBox AdvComboBox_RawSize_IQ{this};
    ui::TLabel LabelRef{this};
    ui::TComboBox AdvComboBox_RawSize_Ref{this};
    ui::TLabel LabelPreset{this};
    ui::TEdit AdvEdit_ManualPreset{this};
    ui::TCheckBox cbWatchDogAvailable{this};
    ui::TPanel PanelControl{this};
    ui::TButton btnStartUI{this};
    ui::TButton btnClose{this};

    // One whole SDK cycle with the chosen values: DSK_Init, frame layout, identity, watchdog,
    // the service window modal and in full, DSK_Deinit; then the window closes.
    void btnStartUIClick(ui::TObject* Sender);
    void btnCloseClick(ui::TObject* Sender);
    // "Version ", the library file's version, " Build " and its modification time
    // (day-month-year hour:minute:second); a missing file or version leaves its part empty.
    static std::string VersionCaption(const char* libraryFile);
};
