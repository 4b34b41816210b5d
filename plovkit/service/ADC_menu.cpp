// The service main form's menu and toolbar commands that work on the one selected board or on
// none. They set no last result and write nothing to the logs themselves: what they call does.
#include <cctype>
#include <charconv>
#include <functional>

#include "ADC.h"
#include "ADC_Stm7_detail.h"
#include "ADC_detail.h"
#include "AboutDlg.h"
#include "Adc_diagrams.h"
#include "FormExports.h"
#include "Globalvariables.h"
#include "dialogs.h"
#include "rawvo.h"
#include "runvel.h"
#include "sysutils.h"

namespace gv = Globalvariables;

// Turns the form's menu and toolbar clicks into board requests, a file conversion and dialogs. A
// board command first calls SelectedBoardOrRefuse and ends on a negative result. It then finds the
// slot in gv::DeviceSlots by the selected index and, where data goes out, hands the slot's handle
// to an SDK export through sdkform::Call. Typed input is parsed before the send.
// BindMenuCommandEvents connects the controls to these handlers, so it has to run before clicks
// arrive.
void TMainForm::itemMenuReadHeaderDataClick(ui::TObject*) {
    if (SelectedBoardOrRefuse(fw7::kWriteOnText) < 0) return;
    // Loaded once, so both comparisons judge the same value even if another thread changes it
    // meanwhile.
    const int32_t identity = gv::FirmwareIdentity.load();
    if (identity == 3 || identity == 5) {
        NextHeaderRequestId();
        return;
    }
    // Shown also while quiet: the engineer asked for something this board cannot do.
    ui::MessageBox("Get header data function works only for STM >= 7", kQurimCaption,
                   ui::MB_OK | ui::MB_ICONERROR);
}

// The order matters: acquisition ends while the board is still connected, then the board is
// disconnected, and the windows close last.
void TMainForm::StopDisconnectExitClick(ui::TObject*) {
    if (AcquisitionFlag.load() == 1) StopAcquisition();
    btnDisconnectClick(this);
    // The diagram window may not have been created, so the pointer is tested before it is asked
    // for visibility.
    if (DiagramForm && DiagramForm->Visible()) DiagramForm->Close();
    Close();
}

// ---- typed values sent to the board ------------------------------------------------------------

std::vector<uint8_t> TMainForm::ParseByteList(const std::string& text) {
    // Reads signed decimals separated by blanks or a comma and keeps the low byte of each. Text
    // that is no number ends the list without an error: "1, 300, -1, x, 5" gives 1, 44 and 255.
    std::vector<uint8_t> values;
    const char* p = text.data();
    const char* const end = p + text.size();
    for (;;) {
        while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
        // from_chars takes no sign for an unsigned type, so digits steps over it while p stays
        // there for the sign test below.
        const char* digits = p;
        if (digits < end && (*digits == '-' || *digits == '+')) ++digits;
        if (digits >= end || !std::isdigit(static_cast<unsigned char>(*digits))) break;
        const bool negative = *p == '-';
        // 64 bits hold the magnitude 2147483648 of the lowest 32-bit value; digits too long even
        // for that come back as an error in r.ec.
        uint64_t magnitude = 0;
        const auto r = std::from_chars(digits, end, magnitude);
        // Beyond the signed 32-bit range the list ends.
        if (r.ec != std::errc() || magnitude > uint64_t{INT32_MAX} + (negative ? 1 : 0)) break;
        const int64_t value =
            negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
        // Going through the unsigned type gives the two's complement byte: -2 becomes 254, 256
        // becomes 0.
        values.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) & 0xFF));
        p = r.ptr;
        // The comma is optional, so "1 2" also gives two values.
        if (p < end && *p == ',') ++p;
    }
    return values;
}

#if !PLOVSET_BUILD
void TMainForm::iteMenuSendConfigData0x91Click(ui::TObject*) {
    if (SelectedBoardOrRefuse(
            "Data can only be send to from ONE device. Please select one device!") < 0)
        return;
    try {
        const std::string typed =
            ui::InputBox("External configuration data", "Comma separated data: ", "0");
        const std::vector<uint8_t> values = ParseByteList(typed);
        // front() relies on the check above having refused an empty selection.
        const gv::DeviceSlot& slot = gv::DeviceSlots[SelectedBoards.front()];
        SetStatusPanelText("Start sending external config data to " + slot.serialNumber, 1);
        // The export gets 64 bytes whatever was typed. Three values leave bytes 3 to 63 at zero,
        // and values after the 64th are dropped.
        std::vector<uint8_t> block(64, 0);
        std::copy_n(values.begin(), std::min<size_t>(values.size(), 64), block.begin());
        sdkform::Call(sdkform::formExports.sendConfigData, slot.handle, block.data());
        SetStatusPanelText("Send external config data completed", 1);
    } catch (...) {
        fw7::ErrorDialog("Can not process the input configuration data!");
    }
}
#endif

namespace {

// The texts in which the typed-number commands differ. The pointers own nothing; string literals
// satisfy that.
struct TypedNumberCommand {
    const char* caption;
    const char* prompt;
    // The serial number is appended directly, so the text ends with a blank.
    const char* notice;
    const char* refusal;
};

}  // namespace

// The typed number's command, unless the text is no whole number (the refusal) or negative.
static void RunTypedNumberCommand(TMainForm& m, const TypedNumberCommand& c,
                                  const std::function<void(RvUSB_Device, int32_t)>& send) {
    if (m.SelectedBoardOrRefuse(fw7::kReadOneText) < 0) return;
    try {
        // The preset "-1" is negative, so confirming it unchanged sends nothing and shows no
        // error.
        const std::string typed = ui::InputBox(c.caption, c.prompt, "-1");
        const std::optional<int32_t> number = ui::TryStrToInt32(typed);
        // Caught below, where the user sees c.refusal and not this text.
        if (!number) throw std::invalid_argument("'" + typed + "' is not a valid integer value");
        if (*number < 0) return;
        const gv::DeviceSlot& slot = gv::DeviceSlots[m.SelectedBoards.front()];
        m.SetStatusPanelText(c.notice + slot.serialNumber, 1);
        // Runs inside the try block, so an exception from the SDK call ends in the same refusal
        // dialog.
        send(slot.handle, *number);
    } catch (...) {
        fw7::ErrorDialog(c.refusal);
    }
}

void TMainForm::itemMenuSendExCommand0x90Click(ui::TObject*) {
    RunTypedNumberCommand(
        *this,
        {"Command ID input", "Please enter the command ID in decimal (e.g. 100): ",
         "Start sending external command to ", "Can not process the input command ID!"},
        [](RvUSB_Device h, int32_t n) {
            // One byte is sent, so 300 goes out as 44.
            sdkform::Call(sdkform::formExports.sendExCommand, h, static_cast<uint8_t>(n & 0xFF));
        });
}

void TMainForm::itemMenuSetWatchDogIntervalClick(ui::TObject*) {
    RunTypedNumberCommand(*this,
                          {"Set watch dog interval input",
                           "Please enter the interval: ", "Start sending watch dog interval to ",
                           "Can not process the input interval!"},
                          [](RvUSB_Device h, int32_t n) {
                              // The low 16 bits are sent: 70000 goes out as 4464.
                              sdkform::Call(sdkform::formExports.setWatchDogInterval, h,
                                            static_cast<uint16_t>(n & 0xFFFF));
                          });
}

void TMainForm::itemMenuCheckGainRangeClick(ui::TObject*) {
    CheckGainRange();
}

void TMainForm::CheckGainRange() {
    // The older build has neither the menu item nor the check.
#if !PLOVSET_BUILD
    const int32_t b = SelectedBoardOrRefuse(fw7::kWriteOnText);
    if (b < 0) return;
    // The cast to an unsigned index is valid because negative results have already returned.
    sdkform::Call(sdkform::formExports.checkGainsOutOfRange,
                  gv::DeviceSlots[static_cast<size_t>(b)].handle);
#endif
}

// ---- hex view, conversion, about --------------------------------------------------------------

void TMainForm::itemMenuRawHeaderHexViewClick(ui::TObject*) {
    // No board needs to be connected: a slot's frame buffer holds zeros until its first frame.
    ShowFrameHeaderCopy(SelectedBoards.empty() ? 0 : SelectedBoards.front());
}

void TMainForm::tbtnHexViewerClick(ui::TObject* sender) {
    itemMenuRawHeaderHexViewClick(sender);
}

void TMainForm::itemMenuCvtrawvoBinFileClick(ui::TObject*) {
    // Both stay set for the dialog's next use, also after a cancel.
    OpenDialog.Filter = "Raw Data File Version 3(*.rawvo3)|*.rawvo3|All (*.*)|*.*";
    OpenDialog.Title = "Choose Raw Data File";
    if (!OpenDialog.Execute()) return;
    const std::string path = OpenDialog.FileName;
    // Zero and positive results count as success.
    if (RAWVO_Convert(path.c_str()) < 0) {
        ErrDlg("Converted file failed");
        return;
    }
    // The name shown is the chosen path with ".txt" added, so "a.rawvo3" is reported as
    // "a.rawvo3.txt".
    InfoDlg(("Converted file to " + path + ".txt").c_str());
}

void TMainForm::itemMenuAboutClick(ui::TObject*) {
    // Created without an owner, so that AdoptWindow can settle the name before this form takes the
    // window in.
    auto* about = new TFormAbout(nullptr);
    AdoptWindow(*about);
    about->SetCaption("About " + Caption());
    about->ShowModal();
}

void TMainForm::AdoptWindow(ui::TForm& window) {
    // Named uniquely among the form's own, as a form made again at run time is.
    std::string name = window.Name();
    // window.Name() stays unchanged during the search, so suffixes do not pile up: X, X_1, X_2.
    for (int i = 1; FindComponent(name); ++i) name = window.Name() + "_" + std::to_string(i);
    // Renamed before insertion, so the form does not hold two components of one name even briefly.
    window.SetName(name);
    InsertComponent(&window);
}

// ---- bindings
// -------------------------------------------------------------------------------------

void TMainForm::BindMenuCommandEvents() {
    using Handler = void (TMainForm::*)(ui::TObject*);
    // The returned lambda copies this and the method pointer, so it stays usable after bind itself
    // is gone. The form must outlive the events.
    auto bind = [this](Handler h) { return [this, h](ui::TObject* s) { (this->*h)(s); }; };
    itemMenuReadHeaderData.OnClick = bind(&TMainForm::itemMenuReadHeaderDataClick);
    StopDisconnectExit.OnClick = bind(&TMainForm::StopDisconnectExitClick);
#if !PLOVSET_BUILD
    iteMenuSendConfigData0x91.OnClick = bind(&TMainForm::iteMenuSendConfigData0x91Click);
#endif
    itemMenuSendExCommand0x90.OnClick = bind(&TMainForm::itemMenuSendExCommand0x90Click);
    itemMenuSetWatchDogInterval.OnClick = bind(&TMainForm::itemMenuSetWatchDogIntervalClick);
    itemMenuFlowSensorAutoAdjust.OnClick = bind(&TMainForm::itemMenuFlowSensorAutoAdjustClick);
    itemMenuCheckGainRange.OnClick = bind(&TMainForm::itemMenuCheckGainRangeClick);
    itemMenuRawHeaderHexView.OnClick = bind(&TMainForm::itemMenuRawHeaderHexViewClick);
    tbtnHexViewer.OnClick = bind(&TMainForm::tbtnHexViewerClick);
    itemMenuCvtrawvoBinFile.OnClick = bind(&TMainForm::itemMenuCvtrawvoBinFileClick);
    itemMenuAbout.OnClick = bind(&TMainForm::itemMenuAboutClick);
    // This event also passes an item index, which Handler cannot take, so it gets its own lambda.
    AdvPanel_General_Device_ListBox.OnItemDblClick = [this](ui::TObject* s, int i) {
        AdvPanel_General_Device_ListBoxItemDblClick(s, i);
    };
}
