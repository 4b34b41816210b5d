#include "Adc_manualconfig.h"

#include "sdk_exports.h"
#include "sdk_traits.h"
#include "sysutils.h"
#include "toolwen.h"

namespace {
void helvetica(ui::TControl& c, int height) {
    c.Font().SetName("Helvetica");
    c.Font().SetHeight(height);
}
}  // namespace

TManualConfigMainForm::TManualConfigMainForm(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("ManualConfigMainForm");
    SetBorderStyle(ui::bsDialog);
    SetPosition(ui::poScreenCenter);
    SetClientWidth(421);
    SetClientHeight(290);

    VersionText.SetName("VersionText");
    VersionText.SetParent(this);
    VersionText.SetAutoSize(false);
    VersionText.SetBounds(0, 0, 421, 48);
    VersionText.SetAlign(ui::alTop);
    VersionText.SetAlignment(ui::taCenter);
    helvetica(VersionText, 16);
    VersionText.SetCaption("Manual Configuration<br>Vex Doppler Hardware Setting");

    GroupBoxUsbDateSize.SetName("GroupBoxUsbDateSize");
    GroupBoxUsbDateSize.SetParent(this);
    GroupBoxUsbDateSize.SetBounds(8, 56, 405, 64);
    GroupBoxUsbDateSize.SetCaption("Raw Data Size");
    struct Choice {
        ui::TLabel& label;
        const char* labelName;
        const char* caption;
        ui::TComboBox& box;
        const char* boxName;
        std::vector<std::string> items;
    };
    int left = 8;
    for (const Choice& c : {Choice{LabelHdr,
                                   "LabelHdr",
                                   "Header",
                                   AdvComboBox_RawSize_Hdr,
                                   "AdvComboBox_RawSize_Hdr",
                                   {"64", "128", "512"}},
                            Choice{LabelIQ,
                                   "LabelIQ",
                                   "I/Q",
                                   AdvComboBox_RawSize_IQ,
                                   "AdvComboBox_RawSize_IQ",
                                   {"2048", "2000"}},
                            Choice{LabelRef,
                                   "LabelRef",
                                   "Ref",
                                   AdvComboBox_RawSize_Ref,
                                   "AdvComboBox_RawSize_Ref",
                                   {"2048", "0"}}}) {
        c.label.SetName(c.labelName);
        c.label.SetParent(&GroupBoxUsbDateSize);
        c.label.SetBounds(left, 28, 50, 17);
        c.label.SetCaption(c.caption);
        c.box.SetName(c.boxName);
        c.box.SetParent(&GroupBoxUsbDateSize);
        c.box.SetBounds(left + 52, 24, 70, 23);
        c.box.SetStyle(ui::csDropDownList);
        for (const std::string& i : c.items) c.box.Items().Add(i);
        c.box.SetItemIndex(0);
        left += 132;
    }

    LabelPreset.SetName("LabelPreset");
    LabelPreset.SetParent(this);
    LabelPreset.SetBounds(16, 136, 160, 17);
    LabelPreset.SetCaption("Hardware Preset Ident");
    AdvEdit_ManualPreset.SetName("AdvEdit_ManualPreset");
    AdvEdit_ManualPreset.SetParent(this);
    AdvEdit_ManualPreset.SetBounds(190, 132, 60, 23);
    AdvEdit_ManualPreset.SetNumbersOnly(true);
    AdvEdit_ManualPreset.SetText("1");
    AdvEdit_ManualPreset.SetHint("use this ID if the preset 'others' is selected");
    AdvEdit_ManualPreset.SetShowHint(true);
    cbWatchDogAvailable.SetName("cbWatchDogAvailable");
    cbWatchDogAvailable.SetParent(this);
    cbWatchDogAvailable.SetBounds(16, 168, 120, 19);
    cbWatchDogAvailable.SetCaption("Watch Dog");

    PanelControl.SetName("PanelControl");
    PanelControl.SetParent(this);
    PanelControl.SetBounds(0, 240, 421, 50);
    PanelControl.SetAlign(ui::alBottom);
    PanelControl.SetShowCaption(false);
    btnStartUI.SetName("btnStartUI");
    btnStartUI.SetParent(&PanelControl);
    btnStartUI.SetBounds(8, 10, 120, 30);
    btnStartUI.SetCaption("START");
    btnStartUI.Font().SetStyle(ui::fsBold);
    btnClose.SetName("btnClose");
    btnClose.SetParent(&PanelControl);
    btnClose.SetBounds(293, 10, 120, 30);
    btnClose.SetCaption("CLOSE");
    btnClose.Font().SetStyle(ui::fsBold);
    btnStartUI.OnClick = [this](ui::TObject* s) { btnStartUIClick(s); };
    btnClose.OnClick = [this](ui::TObject* s) { btnCloseClick(s); };
    SetActiveControl(&btnStartUI);

    // The close box does nothing: the window closes through its buttons.
    SetCloseEnabled(false);

    SetCaption(VersionCaption(sdktraits::kLibraryFile));
}

std::string TManualConfigMainForm::VersionCaption(const char* libraryFile) {
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    TW_GetFileMTime(libraryFile, &year, &month, &day, &hour, &minute, &second);
    char version[256] = {};
    int32_t length = 0;
    TW_GetFileVersion(libraryFile, version, &length);
    version[sizeof version - 1] = 0;
    return "Version " + std::string(version) + " Build " + std::to_string(day) + "-" +
           std::to_string(month) + "-" + std::to_string(year) + " " + std::to_string(hour) + ":" +
           std::to_string(minute) + ":" + std::to_string(second);
}

TManualConfigMainForm::~TManualConfigMainForm() = default;

void TManualConfigMainForm::btnStartUIClick(ui::TObject*) {
    DSK_Init();
    static constexpr int32_t kHeader[] = {64, 128, 512};
    const int h = AdvComboBox_RawSize_Hdr.ItemIndex();
    const int32_t header = h >= 0 && h < 3 ? kHeader[h] : 64;
    const int32_t iq = AdvComboBox_RawSize_IQ.ItemIndex() == 1 ? 2000 : 2048;
    const int32_t ref = AdvComboBox_RawSize_Ref.ItemIndex() == 1 ? 0 : 2048;
    DSK_SetUsbRawDataSize(iq, iq, ref, header);
    // A text that is no whole number ends the click here, the window still open.
    const int64_t preset = ui::StrToInt(AdvEdit_ManualPreset.Text());
    DSK_SetStmFirmwareIdent(static_cast<int32_t>(preset));
    DSK_SetWatchDogAvailable(cbWatchDogAvailable.Checked() ? 1 : 0);
    Hide();
#if PLOVSET_BUILD
    DSK_ShowUi(1);
#else
    DSK_ShowUi(1, 0);
#endif
    DSK_Deinit();
    Close();
}

void TManualConfigMainForm::btnCloseClick(ui::TObject*) {
    Close();
}
