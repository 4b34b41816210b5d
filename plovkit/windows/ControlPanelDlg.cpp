/*
 * Builds a tabbed settings form in code, fills it from the settings store and applies what the
 * user changes. The constructor runs Build, ReadSettings and ConfigByIdentity in that order,
 * because each step works on what the one before set up. OK leads through btnCtrlPanelOKClick to
 * ApplySettings, which closes the form once the inputs pass, and closing makes FormClose call
 * WriteSettings. The global CtrlPanelDlg is how the two core sinks and SetBoardPanelChecks find
 * the form, so they test it for null first. The USB timeout text is also mirrored in a member
 * under a mutex, so that reading it touches no control.
 */
#include "ControlPanelDlg.h"

#include <array>
#include <cstdio>

#include "FormLink.h"
#include "Globalvariables.h"
#include "core_sinks.h"
#include "runvel.h"

using namespace Globalvariables;

TCtrlPanelDlg* CtrlPanelDlg = nullptr;

namespace {
// The core reads and sets the USB timeout in the panel's entry while the panel is open.
[[maybe_unused]] const bool kTimeoutSinks = [] {
    // Both sinks are installed while static objects are initialised, before a panel exists, so
    // they look up CtrlPanelDlg at each call instead of capturing it. They return false when there
    // is no panel, and the text argument is then left as it was.
    coreSinks.usbTimeoutText = [](std::string& text) {
        TCtrlPanelDlg* panel = CtrlPanelDlg;
        if (!panel) return false;
        // Takes the mirrored copy, not the edit itself, so the caller need not be on the GUI
        // thread.
        text = panel->UsbTimeoutText();
        return true;
    };
    coreSinks.setUsbTimeoutText = [](const std::string& text) {
        TCtrlPanelDlg* panel = CtrlPanelDlg;
        if (!panel) return false;
        panel->edit_usb_time_out.SetText(text);
        return true;
    };
    return true;
}();
}  // namespace

namespace {
constexpr const char* kSection = "ControlPanel";

// Common setup for a control: name, parent, caption, bounds. A null caption leaves the caption
// alone, which suits edits, scroll boxes and page controls, while an empty string sets an empty
// one. The coordinates are relative to the parent, not to the form.
void place(ui::TControl& c, ui::TWinControl* parent, const char* name, const char* caption,
           int left, int top, int width, int height) {
    c.SetName(name);
    c.SetParent(parent);
    if (caption) c.SetCaption(caption);
    c.SetBounds(left, top, width, height);
}

void helvetica(ui::TControl& c) {
    c.Font().SetName("Helvetica");
    c.Font().SetHeight(19);
}
}  // namespace

TCtrlPanelDlg::TCtrlPanelDlg(ui::TComponent* owner) : ui::TForm(owner) {
    Build();
    // IniFile has to point at a store before ReadSettings runs, because that method dereferences
    // it without a test. The form's own component serves here, and the public pointer can be
    // redirected later.
    IniFile = &ownIniFile_;
    ReadSettings();
    // Comes after ReadSettings because it can untick boxes that the stored settings have just
    // ticked. In the other order the stored values would win over the firmware's limits.
    ConfigByIdentity();
}

TCtrlPanelDlg::~TCtrlPanelDlg() {
    // Clears the global only if it points at this form, so destroying a second instance would not
    // cut off the one in use.
    if (CtrlPanelDlg == this) CtrlPanelDlg = nullptr;
}

// Creates the layout and wires the handlers but reads no settings. The texts and ticks set here
// are starting values, and ReadSettings overwrites those that have a key in the store.
void TCtrlPanelDlg::Build() {
    SetName("CtrlPanelDlg");
    SetCaption("Qurim Control Panel");
    SetBorderStyle(ui::bsDialog);
    SetPosition(ui::poOwnerFormCenter);
    SetBounds(0, 0, 468, 518);

    ownIniFile_.SetName("IniFile");
    SaveDialog.SetName("SaveDialog");
    SaveDialog.Title = "Save Log File";
    SaveDialog.Options |= ui::ofOverwritePrompt;

    place(BottomPanel, this, "BottomPanel", "", 0, 478, 468, 40);
    BottomPanel.SetAlign(ui::alBottom);
    place(btnCtrlPanelOK, &BottomPanel, "btnCtrlPanelOK", "OK", 190, 8, 88, 26);
    btnCtrlPanelOK.SetDefault(true);
    btnCtrlPanelOK.OnClick = [this](ui::TObject* s) { btnCtrlPanelOKClick(s); };
    place(btnCancel, &BottomPanel, "btnCancel", "Cancel", 290, 8, 88, 26);
    btnCancel.SetCancel(true);
    btnCancel.SetModalResult(ui::mrCancel);
    btnCancel.SetVisible(false);
    place(HelpBtn, &BottomPanel, "HelpBtn", "&Hilfe", 380, 8, 80, 26);
    HelpBtn.SetVisible(false);

    place(PageControlPanel, this, "PageControlPanel", nullptr, 0, 0, 468, 478);
    PageControlPanel.SetAlign(ui::alClient);
    helvetica(PageControlPanel);
    TabSheetRawSignalSetting.SetName("TabSheetRawSignalSetting");
    TabSheetRawSignalSetting.SetCaption("Visualisation Setting");
    TabSheetRawSignalSetting.SetPageControl(&PageControlPanel);
    TabSheetBubbleCounterSetting.SetName("TabSheetBubbleCounterSetting");
    TabSheetBubbleCounterSetting.SetCaption("Algorithm Setting");
    TabSheetBubbleCounterSetting.SetPageControl(&PageControlPanel);
    ExpertSetting.SetName("ExpertSetting");
    ExpertSetting.SetCaption("Expert Setting");
    ExpertSetting.SetPageControl(&PageControlPanel);
    // The sheet exists so that its controls can be used from code, but the user gets no tab for
    // it.
    ExpertSetting.SetTabVisible(false);
    PageControlPanel.SetActivePageIndex(0);

    // Page 1: one check box per row.
    place(ScrollBoxVisualisation, &TabSheetRawSignalSetting, "ScrollBoxVisualisation", nullptr, 0,
          0, 460, 440);
    ScrollBoxVisualisation.SetAlign(ui::alClient);
    ui::TWinControl* box = &ScrollBoxVisualisation;
    int top = 4;
    place(ClearLogPanel, box, "ClearLogPanel", "", 4, top, 430, 26);
    ClearLogPanel.SetShowCaption(false);
    place(checkbox_max_lines_for_clear_log, &ClearLogPanel, "checkbox_max_lines_for_clear_log",
          "max count lines for auto clear log ", 0, 0, 330, 26);
    // Neither this box nor its edit appears in ReadSettings or WriteSettings, so a new panel
    // starts with the box ticked and a limit of 200.
    checkbox_max_lines_for_clear_log.SetChecked(true);
    place(edit_max_lines_for_clear_log, &ClearLogPanel, "edit_max_lines_for_clear_log", nullptr,
          340, 0, 80, 26);
    edit_max_lines_for_clear_log.SetText("200");
    top += 28;
    struct Row {
        ui::TCheckBox* box;
        const char* name;
        const char* caption;
        bool visible;
    };
    // The size has to agree with the conditional last row: 19 entries without the separator box,
    // 20 with it. If kOlderBuild and PLOVSET_BUILD disagreed, the table would either fail to
    // compile with one row too many or end in an empty row whose null box pointer the loop below
    // dereferences.
    const std::array<Row, sdktraits::kOlderBuild ? 19 : 20> rows{{
        {&ShowVok1, "ShowVok1", "show diagram 1", true},
        {&ShowVok2, "ShowVok2", "show diagram 2", true},
        {&ShowVok3, "ShowVok3", "show diagram 3", true},
        {&CalculateAndShowRawDataStatistics, "CalculateAndShowRawDataStatistics",
         "calculate and show raw data statistics", true},
        {&show_convert_dlgmsg, "show_convert_dlgmsg", "show msg from vex_dopplerconvert.dll", true},
        {&show_connection_msg, "show_connection_msg", "show connection msg", false},
        {&ShowVss, "ShowVss", "show Vss", true},
        {&ShowStmProgramStatus, "ShowStmProgramStatus", "show STM program status", true},
        {&ShowBoardSynchTime, "ShowBoardSynchTime", "show board synchron time in \xB5s", false},
        {&ShowProbeTemp, "ShowProbeTemp", "show probe temperature", true},
        {&ShowProbeStatus, "ShowProbeStatus", "show probe status", true},
        {&ShowHardwareTimeStamp, "ShowHardwareTimeStamp", "show  hardware time stamp", true},
        {&ShowFullDeviceDescription, "ShowFullDeviceDescription", "show full device description",
         false},
        {&ShowIQWithBaseline, "ShowIQWithBaseline", "show I/Q with baseline", false},
        {&ShowHexHeaderWhileReading, "ShowHexHeaderWhileReading",
         "show hex viewer while reading data", true},
        {&ShowAudioStatus, "ShowAudioStatus", "show audio status", true},
        {&ShowBoardTemperature, "ShowBoardTemperature", "show board temperature", true},
        {&showFlowErrCodes, "showFlowErrCodes", "show flow error codes", true},
        {&cvtFlow2MlperMin, "cvtFlow2MlperMin", "show flow in ml/min", true},
#if !PLOVSET_BUILD
        {&use_comma_as_decimal_separator, "use_comma_as_decimal_separator",
         "use comma ','  as decimal separator", true},
#endif
    }};
    for (const Row& r : rows) {
        place(*r.box, box, r.name, r.caption, 4, top, 430, 24);
        helvetica(*r.box);
        r.box->SetVisible(r.visible);
        // Only visible rows move the position on, so a hidden box shares its place with the next
        // row and leaves no gap. The first row starts at 4 + 28 = 32. After five visible rows the
        // hidden show_connection_msg lands at 32 + 5 * 26 = 162, and ShowVss is placed at 162 as
        // well.
        if (r.visible) top += 26;
    }
#if !PLOVSET_BUILD
    place(PanelRefreshTimesPerSec, box, "PanelRefreshTimesPerSec", "", 4, top, 430, 26);
    PanelRefreshTimesPerSec.SetShowCaption(false);
    place(LabelRefresh, &PanelRefreshTimesPerSec, "LabelRefresh",
          "refresh every Nframes (min: 1; max: 25)", 0, 1, 342, 24);
    LabelRefresh.SetLayout(ui::tlCenter);
    place(edt_refresh_nframe_per_sec, &PanelRefreshTimesPerSec, "edt_refresh_nframe_per_sec",
          nullptr, 346, 0, 80, 26);
    // Only a starting text: the constructor goes on to ReadSettings, which replaces it with the
    // stored value or the default of 25.
    edt_refresh_nframe_per_sec.SetText("20");
#endif

    // Page 2.
    ui::TWinControl* page2 = &TabSheetBubbleCounterSetting;
    place(PanelHwSim, page2, "PanelHwSim", "", 4, 4, 440, 28);
    PanelHwSim.SetShowCaption(false);
    place(cbHwSimulation, &PanelHwSim, "cbHwSimulation", "Simulated Hardware Number", 0, 2, 300,
          24);
    cbHwSimulation.OnClick = [this](ui::TObject* s) { cbHwSimulationClick(s); };
    place(EditHwSim, &PanelHwSim, "EditHwSim", nullptr, 340, 0, 90, 26);
    place(PanelWaittime, page2, "PanelWaittime", "Wait Time btw. Write/Read [ms]", 4, 36, 440, 28);
    place(edit_waittime_write_read, &PanelWaittime, "edit_waittime_write_read", nullptr, 340, 0, 90,
          26);
    place(PanelTimeout, page2, "PanelTimeout", "USB Timeout [ms]", 4, 68, 440, 28);
    place(edit_usb_time_out, &PanelTimeout, "edit_usb_time_out", nullptr, 340, 0, 90, 26);
    // The row's caption reads from the left, clear of its edit.
    for (ui::TPanel* row : {&PanelWaittime, &PanelTimeout}) row->SetAlignment(ui::taLeftJustify);
    place(SimulatedMeasuringParameter, page2, "SimulatedMeasuringParameter",
          "Simulated Measuring Parameter", 4, 104, 440, 160);
    place(SimulatedMeasuringParameterCheckBox, &SimulatedMeasuringParameter,
          "SimulatedMeasuringParameterCheckBox", "Simulated Measuring Parameter", 0, 0, 308, 22);
    // The check box is the group's title: opaque, so the title drawn beneath it does not show.
    SimulatedMeasuringParameterCheckBox.SetColor(ui::clBtnFace);
    SimulatedMeasuringParameterCheckBox.OnClick = [this](ui::TObject* s) {
        SimulatedMeasuringParameterCheckBoxClick(s);
    };
    struct SimRow {
        ui::TLabel* label;
        const char* labelName;
        const char* caption;
        ui::TEdit* edit;
        const char* editName;
    };
    const std::array<SimRow, 4> simRows{{
        {&LabelSimParamAmpl, "LabelSimParamAmpl", "Amplitude [Range: 0-2000]", &EditSimParamAmpl,
         "EditSimParamAmpl"},
        {&LabelSimParamSlope, "LabelSimParamSlope", "Slope [Range: 0-1000]", &EditSimParamSlope,
         "EditSimParamSlope"},
        {&LabelSimParamBubFreq, "LabelSimParamBubFreq", "Bubble Freq [Range: 25-1000]",
         &EditSimParamBubFreq, "EditSimParamBubFreq"},
        {&LabelSimParamDoppFreq, "LabelSimParamDoppFreq", "Dopp Freq [Range: 0-12500]",
         &EditSimParamDoppFreq, "EditSimParamDoppFreq"},
    }};
    // Rows start at 28, below the check box that serves as the title, and are 30 apart: 28, 58, 88
    // and 118. The last edit ends at 118 + 26 = 144, inside the group's height of 160. A further
    // row would need a taller group.
    int simTop = 28;
    for (const SimRow& r : simRows) {
        place(*r.label, &SimulatedMeasuringParameter, r.labelName, r.caption, 8, simTop + 1, 300,
              24);
        r.label->SetLayout(ui::tlCenter);
        place(*r.edit, &SimulatedMeasuringParameter, r.editName, nullptr, 330, simTop, 90, 26);
        simTop += 30;
    }

    // Page 3 (its tab is hidden).
    place(ExecuteBubbleCounterAlgorithm, &ExpertSetting, "ExecuteBubbleCounterAlgorithm",
          "Execute Bubble Counter Algorithm", 4, 4, 400, 24);
    place(cbSaveRawData, &ExpertSetting, "cbSaveRawData", "Save Raw Data To *.rawvo2 Format", 4, 32,
          400, 24);
    place(CalculatePlotTCAndHist, &ExpertSetting, "CalculatePlotTCAndHist",
          "Calculate and Plot Time Courses/Histogram", 4, 60, 400, 24);
    // Hidden one by one in addition to the hidden tab, so making the tab visible would not by
    // itself show these boxes.
    for (ui::TCheckBox* c :
         {&ExecuteBubbleCounterAlgorithm, &cbSaveRawData, &CalculatePlotTCAndHist})
        c->SetVisible(false);
    cbSaveRawData.OnClick = [this](ui::TObject* s) { cbSaveRawDataClick(s); };

    // Readers take the controls' state when they need it; these handlers only mark the edit.
    checkbox_max_lines_for_clear_log.OnClick = [this](ui::TObject* s) {
        checkbox_max_lines_for_clear_logClick(s);
    };
#if PLOVSET_BUILD
    for (ui::TEdit* e : {&edit_max_lines_for_clear_log, &edit_waittime_write_read})
#else
    for (ui::TEdit* e :
         {&edit_max_lines_for_clear_log, &edt_refresh_nframe_per_sec, &edit_waittime_write_read})
#endif
        e->OnChange = [this](ui::TObject* s) { checkbox_max_lines_for_clear_logClick(s); };
    // This handler is the only writer of timeoutText_, which stays empty until it first runs. It
    // has to be in place before ReadSettings sets the edit's text. The lock covers just the copy
    // and is released before the shared handler is called.
    edit_usb_time_out.OnChange = [this](ui::TObject* s) {
        {
            std::lock_guard<std::mutex> g(timeoutLock_);
            timeoutText_ = edit_usb_time_out.Text();
        }
        checkbox_max_lines_for_clear_logClick(s);
    };
    // Ties saving to the closing of the form, so ApplySettings only has to call Close.
    OnClose = [this](ui::TObject* s, ui::TCloseAction& a) { FormClose(s, a); };
}

// Returns a copy made under the lock, so the caller holds no reference into a string that the
// OnChange handler may be replacing. The text is passed on as typed, without a check that it is a
// number.
std::string TCtrlPanelDlg::UsbTimeoutText() const {
    std::lock_guard<std::mutex> g(timeoutLock_);
    return timeoutText_;
}

// Loads the controls from the store, with the third argument as the default for each key. Keys do
// not always equal control names: show_convert_dlgmsg is kept under ShowConvertDialogMsg. A key
// changed here has to be changed in WriteSettings too, or the saved value is no longer found.
void TCtrlPanelDlg::ReadSettings() {
    TRvIniFile& ini = *IniFile;
    auto box = [&](ui::TCheckBox& c, const char* key, double def) {
        // Check boxes are stored as numbers, and any value other than zero counts as ticked.
        c.SetChecked(ini.ReadFloat(kSection, key, def) != 0.0);
    };
    auto edit = [&](ui::TEdit& e, const char* key, double def) {
        // Numbers are read as floating point but shown in their shortest form, so 2000.0 becomes
        // "2000". WriteSettings needs that form, because it converts the text back with StrToInt.
        e.SetText(ui::FloatToStr(ini.ReadFloat(kSection, key, def)));
    };
    box(ShowVok1, "ShowVok1", 1);
    box(ShowVok2, "ShowVok2", 1);
    box(ShowVok3, "ShowVok3", 1);
    box(show_convert_dlgmsg, "ShowConvertDialogMsg", 0);
    box(show_connection_msg, "ShowConnectionMsg", 0);
    box(CalculateAndShowRawDataStatistics, "CalculateAndShowRawDataStatistics", 1);
    box(ShowFullDeviceDescription, "ShowFullDeviceDescription", 0);
    box(ShowHardwareTimeStamp, "ShowHardwareTimeStamp", 0);
    box(ShowProbeStatus, "ShowProbeStatus", 0);
    box(ShowProbeTemp, "ShowProbeTemp", 0);
    box(ShowBoardSynchTime, "ShowBoardSynchTime", 0);
    box(ShowAudioStatus, "ShowAudioStatus", 0);
    box(ShowVss, "ShowVss", 0);
    box(ShowIQWithBaseline, "ShowIQWithBaseline", 0);
    box(ShowBoardTemperature, "ShowBoardTemperature", 0);
    box(cvtFlow2MlperMin, "CvtFlow2MlperMin", 0);
    box(ShowStmProgramStatus, "ShowStmProgramStatus", 0);
    box(cbHwSimulation, "SimulatedHardware", 0);
    box(ShowHexHeaderWhileReading, "ShowHexHeaderWhileReading", 0);
    box(showFlowErrCodes, "showFlowErrCodes", 0);
#if !PLOVSET_BUILD
    edit(edt_refresh_nframe_per_sec, "RefreshTimesperSecond", 25);
#endif
    edit(EditHwSim, "SimulatedHardwareNr", 0);
    edit(edit_usb_time_out, "UsbTimeoutMilisec", 2000);
    edit(edit_waittime_write_read, "WaitTimeMilisecWriteRead", 2000);
    edit(EditSimParamAmpl, "EditSimParamAmpl", 1000);
    edit(EditSimParamSlope, "EditSimParamSlope", 500);
    edit(EditSimParamBubFreq, "EditSimParamBubFreq", 500);
    edit(EditSimParamDoppFreq, "EditSimParamDoppFreq", 2000);
    box(SimulatedMeasuringParameterCheckBox, "SimulatedMeasuringParameterCheckbox", 0);
#if !PLOVSET_BUILD
    box(use_comma_as_decimal_separator, "CommaAsDecimalSeparator", 0);
#endif
    // Brings the enabled state and colour of the four simulation edits into line with the box just
    // read. The handler ignores its sender, so null will do.
    SimulatedMeasuringParameterCheckBoxClick(nullptr);
}

// Stores the controls under the section and keys that ReadSettings uses. The edits go through
// StrToInt, so the conversion error can leave this method part way, before the later keys have
// been passed to the store.
void TCtrlPanelDlg::WriteSettings() {
    TRvIniFile& ini = *IniFile;
    auto box = [&](const char* key, const ui::TCheckBox& c) {
        ini.WriteFloat(kSection, key, c.Checked() ? 1.0 : 0.0);
    };
    auto edit = [&](const char* key, const ui::TEdit& e) {
        // The text must be a whole number even though it is stored as a floating point value:
        // "500" is written as 500.0, while "500.5" raises the error.
        ini.WriteFloat(kSection, key, static_cast<double>(ui::StrToInt(e.Text())));
    };
    box("ShowVok1", ShowVok1);
    box("ShowVok2", ShowVok2);
    box("ShowVok3", ShowVok3);
    box("ShowConnectionMsg", show_connection_msg);
    box("ShowConvertDialogMsg", show_convert_dlgmsg);
    box("CalculateAndShowRawDataStatistics", CalculateAndShowRawDataStatistics);
    box("ShowFullDeviceDescription", ShowFullDeviceDescription);
    box("ShowHardwareTimeStamp", ShowHardwareTimeStamp);
    box("ShowProbeStatus", ShowProbeStatus);
    box("ShowProbeTemp", ShowProbeTemp);
    box("ShowBoardSynchTime", ShowBoardSynchTime);
    box("ShowAudioStatus", ShowAudioStatus);
    box("ShowVss", ShowVss);
    box("ShowIQWithBaseline", ShowIQWithBaseline);
    box("ShowBoardTemperature", ShowBoardTemperature);
    box("ShowStmProgramStatus", ShowStmProgramStatus);
    box("CvtFlow2MlperMin", cvtFlow2MlperMin);
    box("SimulatedHardware", cbHwSimulation);
    edit("SimulatedHardwareNr", EditHwSim);
    edit("UsbTimeoutMilisec", edit_usb_time_out);
    edit("WaitTimeMilisecWriteRead", edit_waittime_write_read);
    box("showFlowErrCodes", showFlowErrCodes);
#if !PLOVSET_BUILD
    edit("RefreshTimesperSecond", edt_refresh_nframe_per_sec);
#endif
    edit("EditSimParamAmpl", EditSimParamAmpl);
    edit("EditSimParamSlope", EditSimParamSlope);
    edit("EditSimParamBubFreq", EditSimParamBubFreq);
    edit("EditSimParamDoppFreq", EditSimParamDoppFreq);
    box("SimulatedMeasuringParameterCheckbox", SimulatedMeasuringParameterCheckBox);
#if !PLOVSET_BUILD
    box("CommaAsDecimalSeparator", use_comma_as_decimal_separator);
#endif
}

// Adapts the boxes to the firmware identity, read once so that the switch and the message use the
// same number. The identities form two groups, 1, 4, 6 and 3, 5, 7. An identity outside both
// changes no control and is reported in a message box unless QuietFlag is set.
void TCtrlPanelDlg::ConfigByIdentity() {
    const int32_t identity = FirmwareIdentity.load();
    switch (identity) {
        case 1:
        case 4:
        case 6:
            // For this group the hex viewer box is greyed out but keeps its tick, so code that
            // asks for Checked() still gets the stored choice.
            ShowHexHeaderWhileReading.SetEnabled(false);
            ShowVss.SetEnabled(true);
            CalculateAndShowRawDataStatistics.SetEnabled(true);
            return;
        case 3:
        case 5:
        case 7:
            // Here the boxes are unticked as well as greyed out, so readers that look only at the
            // tick see the option as off. The next WriteSettings then stores 0 for both, replacing
            // what the user had chosen.
            ShowVss.SetChecked(false);
            ShowVss.SetEnabled(false);
            ShowIQWithBaseline.SetChecked(false);
            ShowIQWithBaseline.SetEnabled(false);
            ShowHexHeaderWhileReading.SetEnabled(true);
            SimulatedMeasuringParameterCheckBoxClick(nullptr);
            return;
        default:
            if (!QuietFlag.load())
                ui::MessageBox(" Undefined STM version identity: " + std::to_string(identity),
                               "!!!Qurim Exception!!!", ui::MB_OK | ui::MB_ICONERROR);
    }
}

// Static, so callers need no form pointer, and it does nothing while there is no panel. It matches
// the diagram boxes to the number of boards.
void TCtrlPanelDlg::SetBoardPanelChecks(int32_t count) {
    TCtrlPanelDlg* p = CtrlPanelDlg;
    if (!p) return;
    // Counts of 0, 1 and 2 are taken as they are and everything else becomes 3, so both 5 and -1
    // enable all three boxes. A count of 2 enables and ticks the first two, and unticks and
    // disables the third.
    const int n = (count >= 0 && count <= 2) ? count : 3;
    p->ShowVok1.SetEnabled(n >= 1);
    p->ShowVok2.SetEnabled(n >= 2);
    p->ShowVok3.SetEnabled(n >= 3);
    p->ShowVok1.SetChecked(true);
    p->ShowVok2.SetChecked(n >= 2);
    p->ShowVok3.SetChecked(n >= 3);
}

#if !PLOVSET_BUILD
int32_t TCtrlPanelDlg::GetRefreshFramesPerSec() {
    // Converts the edit's text afresh at each call, so the result follows what is being typed. The
    // range of 1 to 25 is tested in btnCtrlPanelOKClick and not here, and text that is no whole
    // number raises the conversion error.
    return static_cast<int32_t>(ui::StrToInt(edt_refresh_nframe_per_sec.Text()));
}
#endif

// Checks the four simulation edits whether or not the simulation box is ticked. Both ends of each
// range are allowed, and they must match the ranges printed in the label captions in Build. For
// example 0, 0, 25, 0 passes, while a bubble frequency of 24 fails.
bool TCtrlPanelDlg::CheckSimulatedMeasuringParams() {
    const auto amplitude = ui::TryStrToInt(EditSimParamAmpl.Text());
    const auto slope = ui::TryStrToInt(EditSimParamSlope.Text());
    const auto bubble = ui::TryStrToInt(EditSimParamBubFreq.Text());
    const auto doppler = ui::TryStrToInt(EditSimParamDoppFreq.Text());
    // Must come before the range test, which dereferences all four results. An entry that is no
    // whole number ends here without the message below, since that message prints all four values.
    if (!amplitude || !slope || !bubble || !doppler) return false;
    if (*amplitude >= 0 && *amplitude <= 2000 && *slope >= 0 && *slope <= 1000 && *bubble >= 25 &&
        *bubble <= 1000 && *doppler >= 0 && *doppler <= 12500)
        return true;
    const std::string text =
        "The inputs for the simulated measurement are:\r\nAmplitude: " +
        std::to_string(*amplitude) + "\r\nSlope: " + std::to_string(*slope) +
        "\r\nBubFreq: " + std::to_string(*bubble) + "\r\nDoppFreq: " + std::to_string(*doppler) +
        "\r\nOne of these parameters exceeded the parameter ranges. Please check the input!";
    ErrDlg(text.c_str());
    return false;
}

// Applies the settings that need an action beyond being read from the controls, then closes the
// form, which saves them. If the simulation values fail their check, nothing is applied and the
// form stays open for correction.
void TCtrlPanelDlg::ApplySettings() {
    if (!CheckSimulatedMeasuringParams()) return;
    sdkwin::FormArrangeBoardScopes();
    // The older build leaves the separator as the regional settings give it.
#if !PLOVSET_BUILD
    DecimalSeparator.store(use_comma_as_decimal_separator.Checked() ? ',' : '.');
#endif
    Close();
}

// Shows the simulated hardware number in status panel 2 of the main form, or empties that panel
// when the box is off. The number is converted from the edit and printed again, so " 12" would not
// be echoed as typed but as a plain number.
void TCtrlPanelDlg::DispSimulatedHwNr() {
    std::string text;
    if (cbHwSimulation.Checked()) {
        const int64_t nr = ui::StrToInt(EditHwSim.Text());
        text = "<FONT color=\"#FF0000\"><BLINK>Simulated HwNr: " + std::to_string(nr) +
               "</BLINK></FONT>";
    }
    sdkwin::FormSetStatusPanelText(text, 2);
}

void TCtrlPanelDlg::btnCtrlPanelOKClick(ui::TObject*) {
    // The older build has no refresh rate to check.
#if !PLOVSET_BUILD
    const int64_t refresh = ui::StrToInt(edt_refresh_nframe_per_sec.Text());
    // Leaving here keeps the form open with the user's text, and ApplySettings is not reached. The
    // limits 1 and 25 are themselves accepted, as the label in Build promises.
    if (refresh < 1 || refresh > 25) {
        ui::MessageDlg("The refresh intervall must be between 1 and 25!", ui::mtError, ui::mbOK);
        return;
    }
#endif
    ApplySettings();
}

void TCtrlPanelDlg::FormClose(ui::TObject*, ui::TCloseAction&) {
    // Runs when the form closes, not just after OK, so the controls are saved without a separate
    // question.
    WriteSettings();
}

void TCtrlPanelDlg::cbHwSimulationClick(ui::TObject*) {
    DispSimulatedHwNr();
}

// The box switches the edits and their background together: window colour when they can be edited,
// button face when not. ReadSettings and ConfigByIdentity also call it directly to bring the edits
// into line with the tick.
void TCtrlPanelDlg::SimulatedMeasuringParameterCheckBoxClick(ui::TObject*) {
    const bool on = SimulatedMeasuringParameterCheckBox.Checked();
    for (ui::TEdit* e :
         {&EditSimParamAmpl, &EditSimParamSlope, &EditSimParamBubFreq, &EditSimParamDoppFreq}) {
        e->SetEnabled(on);
        e->SetColor(on ? ui::clWindow : ui::clBtnFace);
    }
}

// Asks for a file when the box is ticked, then prepares one raw data file name per device and sets
// the flag for saving. Unticking the box leaves at the first line and changes nothing.
void TCtrlPanelDlg::cbSaveRawDataClick(ui::TObject*) {
    if (!cbSaveRawData.Checked()) return;
    int32_t y, mo, d, h, mi, s, ms;
    GetLocalTimeParts(y, mo, d, h, mi, s, ms);
    char name[512];
    // Proposes a name built from the local time with padded fields, so that names from one year
    // sort by time. 5 March 2024, 14:07:09.042 gives RawData_2024-03-05_14-07-09-042.rawvo2.
    // snprintf cuts a path that would not fit the 512 bytes, terminator included.
    std::snprintf(name, sizeof name, "%s/RawData_%d-%02d-%02d_%02d-%02d-%02d-%03d.rawvo2",
                  SdkWorkingFolder.c_str(), y, mo, d, h, mi, s, ms);
    SaveDialog.Filter = "Morva Raw Data Format Version 2 (*.rawvo2)|*.rawvo2";
    SaveDialog.InitialDir = SdkWorkingFolder;
    SaveDialog.FileName = name;
    // Resets the header marks for all devices before the dialog opens, so they are cleared even if
    // the user then cancels.
    RawHeaderWritten.fill(0);
    if (SaveDialog.Execute()) {
        RawSaveFlag.exchange(1);
        std::string base = SaveDialog.FileName;
        const std::string ext = ".rawvo2";
        // Takes off the extension so that the device number can go in front of it. Choosing
        // run.rawvo2 gives the base "run" and the names run_DEV0.rawvo2, run_DEV1.rawvo2 and so
        // on. The size test comes first because the subtraction would wrap round for a name
        // shorter than the extension.
        if (base.size() >= ext.size() &&
            base.compare(base.size() - ext.size(), ext.size(), ext) == 0)
            base.resize(base.size() - ext.size());
        for (int b = 0; b < kMaxDevices; ++b)
            RawFileName[static_cast<size_t>(b)] = base + "_DEV" + std::to_string(b) + ".rawvo2";
        ui::ShowMessage("Raw data will be saved into " + base +
                        "_DEVx.rawvo2. The hardware parameter should be separately read. "
                        "Otherwise the header information in the rawvo2 file will be empty.");
    } else {
        // Cancelling switches saving off and clears the names, so none from an earlier choice is
        // left behind.
        RawSaveFlag.exchange(0);
        for (std::string& n : RawFileName) n.clear();
    }
}

void TCtrlPanelDlg::checkbox_max_lines_for_clear_logClick(ui::TObject*) {}
