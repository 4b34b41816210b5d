// Service main form: controls, construction, title, keys, exit, close and the handler frame.
#include "ADC.h"

#include <cstring>

#include "ADC_detail.h"
#include "Adc_diagrams.h"
#include "DataExplorer.h"
#include "Globalvariables.h"
#include "HdrRawDataExplorer.h"
#include "checked.h"
#include "core_sinks.h"
#include "linkvex.h"
#include "param_conversion.h"
#include "sdk_traits.h"
#include "sysutils.h"
#include "toolwen.h"

// Builds the main window of the service tool and ties its controls to the code that talks to the
// boards. The constructor runs the parts in a fixed order: controls, tool bars, menu and event
// handlers first, then settings, globals and run state, and last the title and the two flags that
// let refreshes through. Callbacks registered at program start reach the form through the global
// MainForm, so each tests it for null when called. Board operations pass through RunBoardHandler,
// which picks the handler for one of two protocol families from the firmware identity. Closing
// shuts the dependent windows, saves the settings and then stops the transport.
TMainForm* MainForm = nullptr;

namespace {
// What the core asks of the form: show a read parameter array, stop measuring, disconnect.
[[maybe_unused]] const bool kFormSinks = [] {
    // Runs while static objects are initialised, before a form exists; that is why the callbacks
    // look MainForm up when they are called instead of capturing a form here.
    Globalvariables::CoreSinks& s = Globalvariables::coreSinks;
    s.paramsRead = [](const uint8_t* params) {
        // Without a form the parameters are dropped silently, as are the stop and disconnect
        // requests below.
        if (MainForm) MainForm->UpdateUiAfterReadParam(params);
    };
    s.stopMeasuring = [] {
        if (MainForm) MainForm->StopAcquisition();
    };
    s.disconnect = [] {
        // Uses the same handler as the Disconnect menu entry, so a disconnect asked for by the
        // core and one asked for by the user take the same path. The null sender marks that no
        // control raised it.
        if (MainForm) MainForm->btnDisconnectClick(nullptr);
    };
    // The value itself carries no meaning; the constant exists so that its initialiser runs once.
    return true;
}();
}  // namespace

namespace gv = Globalvariables;

namespace adc {

// Together with IsStm7 this splits the known identities into two groups that do not overlap: 1, 4
// and 6 here, 3, 5 and 7 there. Values such as 0 and 2 belong to neither and are treated as
// undefined by RunBoardHandler and ConfigByIdentity. A new identity must be added to exactly one
// of the two.
bool IsOldProtocol(int32_t id) {
    return id == 1 || id == 4 || id == 6;
}
bool IsStm7(int32_t id) {
    return id == 3 || id == 5 || id == 7;
}
// Chooses how the link is cleared from the protocol family: 4 gives StopAndDrain, 5 gives Pipe,
// and an identity in neither family, such as 2, gives None.
boardcore::Purge PurgeOf(int32_t id) {
    if (IsOldProtocol(id)) return boardcore::Purge::StopAndDrain;
    return IsStm7(id) ? boardcore::Purge::Pipe : boardcore::Purge::None;
}

}  // namespace adc

namespace {

// Sets the parent before the bounds, because the coordinates are relative to that parent.
void Place(ui::TControl& c, ui::TWinControl* parent, int left, int top, int width, int height) {
    c.SetParent(parent);
    c.SetBounds(left, top, width, height);
}

// Gives a numeric field its label, limits, ini binding and place in one call. The field must
// already have its name, since the name becomes the ini key; calling SetName afterwards would
// leave the key without it. The field ends at its lower limit, so a caller that wants another
// start value has to set it after this call.
void Spin(TRvAdvSpinEdit& s, ui::TWinControl* parent, const std::string& label, double minF,
          double maxF, double step, int decimals, int minI, int maxI, int top, int left = 185,
          int width = 110, int labelWidth = 175) {
    s.SetLabelWidth(labelWidth);
    s.SetLabelCaption(label);
    // The float and integer limits are set separately and may differ: the Doppler gain runs from
    // 5.92 to 40 as a float and from 5 to 40 as an integer.
    s.SetMinFloatValue(minF);
    s.SetMaxFloatValue(maxF);
    s.SetIncrementFloat(step);
    s.SetPrecision(decimals);
    s.SetMinValue(minI);
    s.SetMaxValue(maxI);
    s.SetIniSection("HardwareParameter");
    // The key is the control's name, so renaming a control also changes the key under which its
    // value is stored in the settings.
    s.SetIniKey(s.Name());
    Place(s, parent, left, top, width, 24);
    // Set after the limits, so the start value lies inside the range that now applies.
    s.SetFloatValue(minF);
}

// Unlike Spin, this does not read the control's name, so callers may name the group box before or
// after the call.
void Group(ui::TGroupBox& g, ui::TWinControl* parent, const std::string& caption, int left, int top,
           int width, int height) {
    g.SetCaption(caption);
    Place(g, parent, left, top, width, height);
}

// With automatic sizing off the label keeps the given width, and the right alignment puts its text
// next to the field. The height of 24 equals that of the fields made by Spin, so label and field
// line up in a row.
void LabelAt(ui::TLabel& l, ui::TWinControl* parent, const std::string& caption, int left, int top,
             int width = 175) {
    l.SetCaption(caption);
    l.SetAutoSize(false);
    l.SetAlignment(ui::taRightJustify);
    l.SetLayout(ui::tlCenter);
    Place(l, parent, left, top, width, 24);
}

}  // namespace

// The members are listed once here in declaration order; each is owned by the form. The
// controls only the current build's resource has stay outside the older build's component tree.
#define MF_OWN(x) x(this)
// The member object exists in both builds; without the controls of the current build it merely
// gets no owner. BuildToolBars and BuildMenu skip the same entries by testing the same constant,
// so a control marked here must also be marked in its table row.
#define MF_SDK_ONLY(x) x(sdktraits::kHasSdkOnlyControls ? this : nullptr)
TMainForm::TMainForm(ui::TComponent* owner)
    : ui::TForm(owner),
      MF_OWN(ToolBar),
      MF_OWN(AdvToolBar),
      MF_OWN(AdvToolBarExpert),
      MF_OWN(StatusBar),
      MF_OWN(MainPanel_StandardMode),
      MF_OWN(Panel_Gain_Gilter_Board_Param),
      MF_OWN(PanelDeviceList),
      MF_OWN(Panel_Probe_Info),
      MF_OWN(AdvPanel_DeviceList),
      MF_OWN(AdvPanel_General_Device_ListBox),
      MF_OWN(AdvPanel_General),
      MF_OWN(AdvPanel_General_Signalinput),
      MF_OWN(LabelFileNr),
      MF_OWN(General_Filenumber_Byte0),
      MF_OWN(General_Filenumber_Byte1),
      MF_OWN(General_Filenumber_Byte2),
      MF_OWN(LabelHardwareSelection),
      MF_OWN(AdvPanel_General_HardwareSelection),
      MF_OWN(AdvPanel_General_Mode),
      MF_OWN(AdvPanel_Timing),
      MF_OWN(PRF_Time),
      MF_OWN(LabelFreqMHz),
      MF_OWN(Timing_Freq_MHz),
      MF_OWN(Timing_Panel_Sender_Enabled),
      MF_OWN(Timing_Sender_Enabled),
      MF_OWN(Timing_Cycles),
      MF_OWN(Timing_Panel_Receiver_Enabled),
      MF_OWN(Timing_Receiver_Enabled),
      MF_OWN(Timing_Receiver_Start_Time),
      MF_OWN(Timing_Receiver_Gate_Size),
      MF_OWN(Timing_Panel_Peak_Detector),
      MF_OWN(Timing_Peak_Detector_Enabled),
      MF_OWN(Timing_Peak_Detector_Start_Time),
      MF_OWN(Timing_Peak_Detector_Gate_Size),
      MF_OWN(AdvPanel_Gain_Filter),
      MF_OWN(Gain_Filter_Doppler_Gain),
      MF_OWN(Gain_Filter_NF_Filter_Freq),
      MF_OWN(Gain_Filter_Bubble_HF_Gain),
      MF_OWN(Gain_Filter_Reference_HF_Gain),
      MF_OWN(AdvPanel_Board_Parameter),
      MF_OWN(Board_Parameter_HF_Bub_Gain_Adjust),
      MF_OWN(Board_Parameter_HF_Ref_Gain_Adjust),
      MF_OWN(Board_Parameter_NF_Gain_Adjust),
      MF_OWN(LabelBoardSN),
      MF_OWN(Board_Parameter_SN),
      MF_OWN(LabelHWRev),
      MF_OWN(Board_Parameter_Panel_HW_Rev_Byte0),
      MF_OWN(Board_Parameter_Panel_HW_Rev_Byte1),
      MF_OWN(AdvPanel_Probe_Parameter),
      MF_OWN(HTMLStaticTextProbeStatus),
      MF_OWN(PanelConnector),
      MF_OWN(LabelConnector),
      MF_OWN(rbConnector1),
      MF_OWN(rbConnector2),
      MF_OWN(rbConnector3),
      MF_OWN(AdvGroupBox_VOKSensor),
      MF_OWN(Probe_Parameter_Calib_A),
      MF_OWN(Probe_Parameter_Calib_B),
      MF_OWN(Probe_Parameter_Number),
      MF_OWN(LabelProbeType),
      MF_OWN(Probe_Parameter_Probe_Type),
      MF_OWN(Probe_Parameter_Serial),
      MF_OWN(Probe_Parameter_Color),
      MF_OWN(AdvGroupBox_FlowSensor),
      MF_OWN(Flow_Parameter_Color),
      MF_OWN(Flow_Parameter_Ident),
      MF_OWN(Flow_Parameter_SerialNumber),
      MF_OWN(Flow_Parameter_Size),
      MF_OWN(Flow_Parameter_SWVer),
      MF_OWN(Flow_Parameter_HWVer),
      MF_OWN(Flow_Parameter_ATTVer),
      MF_OWN(LabelFlowColor),
      MF_OWN(LabelFlowIdent),
      MF_OWN(LabelFlowSN),
      MF_OWN(LabelFlowSize),
      MF_OWN(LabelFlowSWVer),
      MF_OWN(LabelFlowHWVer),
      MF_OWN(LabelFlowATTVer),
      MF_OWN(PanelGeneralErrWarnMsg),
      MF_OWN(GeneralErrWarnMsg),
      MF_OWN(tbtnScanAndConnect),
      MF_OWN(tbtnVersion),
      MF_OWN(AdvToolBarSeparator1),
      MF_OWN(tbtnOpenParam),
      MF_OWN(tbtnSaveParam),
      MF_OWN(AdvToolBarSeparator5),
      MF_OWN(tbtnStartReadingData),
      MF_OWN(tbtnStopReadingData),
      MF_OWN(AdvToolBarSeparator2),
      MF_OWN(tbtnAudioOnUsbLoop),
      MF_OWN(tbtnAudioOffUsbLoop),
      MF_OWN(tbtnAudioOnMearingLoop),
      MF_OWN(tbtnAudioOffMearingLoop),
      MF_OWN(AdvToolBarSeparator3),
      MF_OWN(tbtnSetting),
      MF_OWN(tbtnDataDiagrams),
      MF_OWN(tbtnHexViewer),
      MF_OWN(tbtnExpertDialog),
      MF_OWN(AdvToolBarSeparator4),
      MF_OWN(tbtnReadBoard),
      MF_OWN(tbtnReadBoardStd),
      MF_OWN(tbtnReadProbe),
      MF_SDK_ONLY(tbtnReadBoardCalib),
      MF_OWN(AdvToolBarSeparator7),
      MF_OWN(tbtnScreenshot),
      MF_OWN(tbtnExit),
      MF_OWN(tbtnTestFunction),
      MF_OWN(StopDisconnectExit),
      MF_OWN(MainMenu),
      MF_OWN(MenuInit),
      MF_OWN(itemMenuScanconnect),
      MF_OWN(itemMenuDisconnect),
      MF_OWN(itemMenuPurge),
      MF_OWN(N1),
      MF_OWN(itemMenuRevision),
      MF_OWN(N5),
      MF_OWN(itemMenuExit),
      MF_OWN(MenuParameter),
      MF_OWN(itemMenuOpen),
      MF_OWN(itemMenuSave),
      MF_OWN(N3),
      MF_OWN(board),
      MF_OWN(itemMenuWriteboard),
      MF_OWN(itemMenuReadboard),
      MF_SDK_ONLY(itemMenuBoardIdentify),
      MF_OWN(boardstd),
      MF_OWN(itemMenuWriteboardstd),
      MF_OWN(itemMenuReadboardstd),
      MF_OWN(calib),
      MF_OWN(itemMenuWritecalib),
      MF_OWN(itemMenuReadcalib),
      MF_OWN(probe),
      MF_OWN(itemMenuWriteprobe),
      MF_OWN(itemMenuReadprobe),
      MF_SDK_ONLY(itemMenuCheckGainRange),
      MF_OWN(N4),
      MF_OWN(itemMenuScreenshot),
      MF_OWN(MenuData),
      MF_OWN(itemMenuStartdata),
      MF_OWN(itemMenuStopdata),
      MF_OWN(itemMenuCvtrawvoBinFile),
      MF_OWN(N2),
      MF_OWN(itemMenuFlowSensorAutoAdjust),
      MF_OWN(itemMenuSetWatchDogInterval),
      MF_SDK_ONLY(iteMenuSendConfigData0x91),
      MF_OWN(itemMenuSendExCommand0x90),
      MF_OWN(itemMenuReadHeaderData),
      MF_OWN(N7),
      MF_OWN(itemMenuSaveraw),
      MF_OWN(itemMenuLoadraw),
      MF_OWN(N6),
      MF_OWN(itemDataDiagramView),
      MF_OWN(itemMenuRawHeaderHexView),
      MF_OWN(itemMenuDataexplorer),
      MF_OWN(itemMenuSetting),
      MF_OWN(itemMenuAbout),
      MF_OWN(OpenDialog),
      MF_OWN(SaveDialog),
      MF_OWN(IniFile),
      MF_OWN(ClockTimer) {
    // Step 1: the form and its controls with their design values.
    BuildControls();
    // Tool bars and menu are built before BindEvents, which attaches handlers to their buttons and
    // entries.
    BuildToolBars();
    BuildMenu();
    BindEvents();
    // Step 2: members; both flags stay false until the end of the construction.
    FormReady = false;
    // While this is false, UpdateAllIfEnabled does nothing, so changes made to controls during the
    // steps below do not start a refresh through it.
    UpdateEnabled = false;
    // Steps 3 to 9.
    InitIniFile();
    // The identity read by ConfigByIdentity is one of these globals, so they are initialised
    // before it runs.
    gv::InitGlobalVariables();
    InitRunState();
    UiStateDisconnected();
    // May open a message box while the form is still under construction, namely when the identity
    // belongs to neither protocol family.
    ConfigByIdentity();
    {
        char version[1024];
        std::memset(version, 0, sizeof version);
        // Zero until the calls below fill them, so the title is never built from uninitialised
        // numbers.
        int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, length = 0;
        TW_GetFileMTime(sdktraits::kLibraryFile, &year, &month, &day, &hour, &minute, &second);
        TW_GetFileVersion(sdktraits::kLibraryFile, version, &length);
        // Forces an end to the text inside the buffer, because building the std::string for
        // TitleText reads up to the first zero byte.
        version[sizeof version - 1] = 0;
        // The file time arrives as year, month, day, but TitleText takes day, month, year; keep
        // the two orders apart when changing either.
        SetCaption(TitleText(version, day, month, year, hour, minute, second));
    }
    // From here on the refresh handlers bound in BindEvents take effect.
    FormReady = true;
    UpdateEnabled = true;
}
#undef MF_OWN
#undef MF_SDK_ONLY

// Stops the timer first, so its handler no longer writes to the status bar while the members are
// being destroyed. The global is cleared only if it points to this form, so destroying another
// instance leaves it alone; once it is null the core callbacks do nothing.
TMainForm::~TMainForm() {
    ClockTimer.SetEnabled(false);
    if (MainForm == this) MainForm = nullptr;
}

// The numbers are written without leading zeros: version 1.2 with 5 March 2024, 09:05:07 ends in
// "Release 1.2 Build 5-3-2024 9:5:7".
std::string TMainForm::TitleText(const std::string& version, int day, int month, int year, int hour,
                                 int minute, int second) {
    std::ostringstream s;
    s << "Plovkit - Morva Doppler SDK - Release " << version << " Build " << day << "-" << month
      << "-" << year << " " << hour << ":" << minute << ":" << second;
    return s.str();
}

// Sets names, geometry, limits and start values only; handlers follow in BindEvents, so nothing
// set here calls them. Each field is named before Spin, which takes the ini key from the name. The
// outer blocks are created before the groups inside them, because every control needs its parent
// for placing.
void TMainForm::BuildControls() {
    SetName("MainForm");
    SetClientWidth(979);
    SetClientHeight(681);
    SetPosition(sdktraits::kOlderBuild ? ui::poScreenCenter : ui::poDesktopCenter);
    // The 991 and 578 are also the default width and height that FormShow uses when no size is
    // stored.
    if constexpr (sdktraits::kOlderBuild) SetConstraints(ui::TSizeConstraints{991, 578, 0, 0});
    // Lets the form's key handler see a key before the focused control does. FormKeyDown depends
    // on this for Escape, F5 and the Ctrl combinations to work while the cursor is in a field.
    SetKeyPreview(true);
    SetMenu(&MainMenu);

    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetAlign(ui::alBottom);
    StatusBar.SetHeight(22);
    StatusBar.SetHtml(true);
    // With the simple style on, the status bar would show a single text instead of the three
    // panels added below.
    StatusBar.SetSimplePanel(false);
    StatusBar.Font().SetName("Helvetica");
    {
        // Must stay the first panel: the clock timer writes the time to Panels(0).
        ui::TStatusPanel& clock = StatusBar.AddPanel();
        clock.SetWidth(80);
        clock.SetAlignment(ui::taCenter);
        ui::TStatusPanel& msg = StatusBar.AddPanel();
        msg.SetWidth(750);
        msg.SetStyle(ui::psHTML);
        ui::TStatusPanel& sim = StatusBar.AddPanel();
        sim.SetWidth(200);
        sim.SetAlignment(ui::taRightJustify);
    }

    MainPanel_StandardMode.SetName("MainPanel_StandardMode");
    MainPanel_StandardMode.SetParent(this);
    MainPanel_StandardMode.SetAlign(ui::alClient);
    MainPanel_StandardMode.SetBevelOuter(ui::bvNone);
    MainPanel_StandardMode.SetCaption("");
    // Hidden while the controls are built and filled; InitRunState shows it near the end of
    // construction.
    MainPanel_StandardMode.SetVisible(false);
    ui::TWinControl* mainPanel = &MainPanel_StandardMode;

    // Four blocks side by side: timing; gain and board; devices, general and messages; probe.
    // Their margins are those the bare parameter layouts set, so those layouts move nothing.
    const auto block = [](ui::TControl& c, ui::TWinControl* parent, int left, int width,
                          ui::TAlign align, const ui::TRect* margins) {
        // Bounds and margins come before the alignment, so the docking works with the final
        // values. For a left-docked block the width counts, and the left value serves to order the
        // blocks: 0, 300 and 600 put timing, gain and devices next to each other, while the
        // client-aligned probe block takes the remaining width.
        c.SetParent(parent);
        c.SetBounds(left, 0, width, 100);
        // A null pointer means no margins; the device and probe containers use this because their
        // contents bring their own spacing.
        if (margins) {
            c.SetMargins(*margins);
            c.SetAlignWithMargins(true);
        }
        c.SetAlign(align);
    };
    const ui::TRect timingMargins{4, 4, 2, 4}, gainBoardMargins{2, 4, 4, 4},
        innerMargins{3, 4, 3, 4};
    AdvPanel_Timing.SetName("AdvPanel_Timing");
    AdvPanel_Timing.SetCaption("Timing");
    block(AdvPanel_Timing, mainPanel, 0, 239, ui::alLeft, &timingMargins);
    for (ui::TPanel* p : {&Panel_Gain_Gilter_Board_Param, &PanelDeviceList, &Panel_Probe_Info}) {
        p->SetCaption("");
        p->SetBevelOuter(ui::bvNone);
    }
    Panel_Gain_Gilter_Board_Param.SetName("Panel_Gain_Gilter_Board_Param");
    block(Panel_Gain_Gilter_Board_Param, mainPanel, 300, 262, ui::alLeft, &gainBoardMargins);
    PanelDeviceList.SetName("PanelDeviceList");
    block(PanelDeviceList, mainPanel, 600, 230, ui::alLeft, nullptr);
    Panel_Probe_Info.SetName("Panel_Probe_Info");
    block(Panel_Probe_Info, mainPanel, 900, 270, ui::alClient, nullptr);

    // Devices, general settings and the message panel.
    ui::TWinControl* devices = &PanelDeviceList;
    Group(AdvPanel_DeviceList, devices, "Connected Device(s)", 4, 4, 222, 92);
    AdvPanel_DeviceList.SetName("AdvPanel_DeviceList");
    AdvPanel_General_Device_ListBox.SetName("AdvPanel_General_Device_ListBox");
    Place(AdvPanel_General_Device_ListBox, &AdvPanel_DeviceList, 8, 18, 206, 66);

    Group(AdvPanel_General, devices, "General", 4, 100, 222, 184);
    AdvPanel_General.SetName("AdvPanel_General");
    AdvPanel_General_Signalinput.SetName("AdvPanel_General_Signalinput");
    AdvPanel_General_Signalinput.SetCaption("Signal Input");
    AdvPanel_General_Signalinput.SetColumns(2);
    // The items must exist before an index is selected below; index 0 is Reflection and index 1 is
    // Transmis.
    AdvPanel_General_Signalinput.Items().SetText("Reflection\nTransmis.");
    Place(AdvPanel_General_Signalinput, &AdvPanel_General, 8, 18, 206, 44);
    AdvPanel_General_Signalinput.SetItemIndex(0);
    AdvPanel_General_Mode.SetName("AdvPanel_General_Mode");
    AdvPanel_General_Mode.SetCaption("Sender Mode");
    AdvPanel_General_Mode.SetColumns(2);
    AdvPanel_General_Mode.Items().SetText("Pulse\nCW");
    Place(AdvPanel_General_Mode, &AdvPanel_General, 8, 66, 206, 44);
    AdvPanel_General_Mode.SetItemIndex(0);
    LabelAt(LabelFileNr, &AdvPanel_General, "FileNr", 4, 116, 44);
    // The first byte is a plain read-only text field, unlike the other two, which are spin fields.
    // It therefore is not in SpinFields and gets its ini section, key and binding separately.
    General_Filenumber_Byte0.SetName("General_Filenumber_Byte0");
    General_Filenumber_Byte0.SetNumeric(true);
    General_Filenumber_Byte0.SetMinValue(0);
    General_Filenumber_Byte0.SetMaxValue(255);
    General_Filenumber_Byte0.SetStepValue(1);
    General_Filenumber_Byte0.SetMaxTextSize(9);
    General_Filenumber_Byte0.SetReadOnly(true);
    General_Filenumber_Byte0.SetEnabled(false);
    General_Filenumber_Byte0.SetIniSection("HardwareParameter");
    General_Filenumber_Byte0.SetIniKey("General_Filenumber_Byte0");
    General_Filenumber_Byte0.SetText("0");
    Place(General_Filenumber_Byte0, &AdvPanel_General, 52, 116, 50, 24);
    General_Filenumber_Byte1.SetName("General_Filenumber_Byte1");
    // The label text is empty because LabelFileNr stands for the whole row; the limits 0 to 255
    // are those of one byte.
    Spin(General_Filenumber_Byte1, &AdvPanel_General, "", 0, 255, 1, 0, 0, 255, 116, 106, 52);
    General_Filenumber_Byte2.SetName("General_Filenumber_Byte2");
    Spin(General_Filenumber_Byte2, &AdvPanel_General, "", 0, 255, 1, 0, 0, 255, 116, 162, 52);
    LabelAt(LabelHardwareSelection, &AdvPanel_General, "HW", 4, 150, 44);
    AdvPanel_General_HardwareSelection.SetName("AdvPanel_General_HardwareSelection");
    AdvPanel_General_HardwareSelection.SetStyle(ui::csDropDownList);
    AdvPanel_General_HardwareSelection.SetHint("Selection hardware type");
    // The number at the start of each entry equals its index, so entries must not be reordered or
    // inserted in the middle without changing what the selected index means.
    AdvPanel_General_HardwareSelection.Items().SetText(
        "#0 Undefined Hardware\n"
        "#1 Halbrin SN1, SN2...(Mixer pulse without IDT, Sender pulse)\n"
        "#2 Vantrel, Quillo (Mixer pulse with IDT, Sender pulse)\n"
        "#3 Halbrin from SNxx (Mixer pulse without IDT, Sender pulse)");
    AdvPanel_General_HardwareSelection.SetItemIndex(0);
    AdvPanel_General_HardwareSelection.SetEnabled(false);
    Place(AdvPanel_General_HardwareSelection, &AdvPanel_General, 52, 150, 162, 24);

    PanelGeneralErrWarnMsg.SetName("PanelGeneralErrWarnMsg");
    PanelGeneralErrWarnMsg.SetCaption("");
    PanelGeneralErrWarnMsg.SetHint("Error/Warning Messages");
    Place(PanelGeneralErrWarnMsg, devices, 4, 290, 222, 124);
    GeneralErrWarnMsg.SetName("GeneralErrWarnMsg");
    // Keeps the label at its given size; a long message wraps inside the 214 pixels instead of
    // widening the label.
    GeneralErrWarnMsg.SetAutoSize(false);
    GeneralErrWarnMsg.SetWordWrap(true);
    GeneralErrWarnMsg.SetCaption("No errors/warnings");
    GeneralErrWarnMsg.SetHint("Error/Warning from convert, usb, DLLs. Doppel clicks for details");
    GeneralErrWarnMsg.SetShowHint(true);
    Place(GeneralErrWarnMsg, &PanelGeneralErrWarnMsg, 4, 4, 214, 116);

    // Gain and filter above the board parameters.
    ui::TWinControl* gainBoard = &Panel_Gain_Gilter_Board_Param;
    AdvPanel_Gain_Filter.SetName("AdvPanel_Gain_Filter");
    AdvPanel_Gain_Filter.SetCaption("Gain and Filter");
    block(AdvPanel_Gain_Filter, gainBoard, 0, 262, ui::alTop, &innerMargins);
    // Overrides the height of 100 that the block helper sets. This panel docks to the top, and the
    // board panel below it takes what height is left.
    AdvPanel_Gain_Filter.SetHeight(140);
    ui::TWinControl* gain = &AdvPanel_Gain_Filter;
    constexpr int kWideLabel = 176, kWideLeft = 182, kWideField = 70;
    Gain_Filter_Doppler_Gain.SetName("Gain_Filter_Doppler_Gain");
    // The limits fit the formula in the hint: a raw value of 10 gives 20*log10(10*100/1023+1),
    // about 5.92 dB, and 1023 gives about 40.09 dB, just above the upper limit of 40.
    Spin(Gain_Filter_Doppler_Gain, gain, "Doppler (NF) Gain [dB]", 5.92, 40, 1, 2, 5, 40, 20,
         kWideLeft, kWideField, kWideLabel);
    Gain_Filter_Doppler_Gain.SetHint("Value_dB = 20 *Log(Value*100/1023+1)");
    Gain_Filter_NF_Filter_Freq.SetName("Gain_Filter_NF_Filter_Freq");
    // By the formula in the hint a raw value of 749 gives 375/750 = 0.5 kHz and 14 gives 375/15 =
    // 25 kHz, the two limits of this field. A larger raw value thus means a lower frequency.
    Spin(Gain_Filter_NF_Filter_Freq, gain, "NF Filter Freq [kHz]", 0.5, 25, 1, 2, 0, 25, 48,
         kWideLeft, kWideField, kWideLabel);
    Gain_Filter_NF_Filter_Freq.SetHint("Value_kHz = 375/(Value+1)");
    Gain_Filter_Bubble_HF_Gain.SetName("Gain_Filter_Bubble_HF_Gain");
    Spin(Gain_Filter_Bubble_HF_Gain, gain, "Bubble HF Gain [dB]", 7.502442002, 55.5, 1, 2, 7, 55,
         76, kWideLeft, kWideField, kWideLabel);
    Gain_Filter_Reference_HF_Gain.SetName("Gain_Filter_Reference_HF_Gain");
    Spin(Gain_Filter_Reference_HF_Gain, gain, "Ref HF Gain [dB]", 7.502442002, 55.5, 1, 2, 7, 55,
         104, kWideLeft, kWideField, kWideLabel);
    for (TRvAdvSpinEdit* s : {&Gain_Filter_Doppler_Gain, &Gain_Filter_NF_Filter_Freq,
                              &Gain_Filter_Bubble_HF_Gain, &Gain_Filter_Reference_HF_Gain})
        s->SetShowHint(true);

    AdvPanel_Board_Parameter.SetName("AdvPanel_Board_Parameter");
    AdvPanel_Board_Parameter.SetCaption("Board Parameter");
    block(AdvPanel_Board_Parameter, gainBoard, 0, 262, ui::alClient, &innerMargins);
    ui::TWinControl* board = &AdvPanel_Board_Parameter;
    LabelAt(LabelBoardSN, board, "Serial Nr", 2, 20, 96);
    Board_Parameter_SN.SetName("Board_Parameter_SN");
    Board_Parameter_SN.SetHint("Board Calibration Serial NUmber");
    // The serial number is text of at most 8 characters, not a number, so it is a text field and
    // has to be bound to the ini component apart from the spin fields.
    Board_Parameter_SN.SetNumeric(false);
    Board_Parameter_SN.SetMaxTextSize(8);
    Board_Parameter_SN.SetIniSection("HardwareParameter");
    Board_Parameter_SN.SetIniKey("Board_Parameter_SN");
    Board_Parameter_SN.SetText("0");
    Place(Board_Parameter_SN, board, 102, 20, 150, 24);
    LabelAt(LabelHWRev, board, "HW-Rev-Nr", 2, 48, 96);
    Board_Parameter_Panel_HW_Rev_Byte0.SetName("Board_Parameter_Panel_HW_Rev_Byte0");
    // The two revision fields hold one decimal digit each, 0 to 9, and share the label on their
    // left.
    Spin(Board_Parameter_Panel_HW_Rev_Byte0, board, "", 0, 9, 1, 0, 0, 9, 48, 102, 48);
    Board_Parameter_Panel_HW_Rev_Byte1.SetName("Board_Parameter_Panel_HW_Rev_Byte1");
    Spin(Board_Parameter_Panel_HW_Rev_Byte1, board, "", 0, 9, 1, 0, 0, 9, 48, 154, 48);
    Board_Parameter_NF_Gain_Adjust.SetName("Board_Parameter_NF_Gain_Adjust");
    // The limit depends on the build and is used with both signs, as float and as integer limit,
    // so the range stays symmetric around zero.
    constexpr int nf = sdktraits::kNfAdjustLimit;
    Spin(Board_Parameter_NF_Gain_Adjust, board, "NF Gain Adjust [dB]", -nf, nf, 0.01, 2, -nf, nf,
         76, kWideLeft, kWideField, kWideLabel);
    Board_Parameter_HF_Bub_Gain_Adjust.SetName("Board_Parameter_HF_Bub_Gain_Adjust");
    // The step of 0.012 needs three decimals while the precision is two, so the digits shown do
    // not reflect every step exactly.
    Spin(Board_Parameter_HF_Bub_Gain_Adjust, board, "HF Bub Gain Adjust [dB]", -5, 5, 0.012, 2, -5,
         5, 104, kWideLeft, kWideField, kWideLabel);
    Board_Parameter_HF_Ref_Gain_Adjust.SetName("Board_Parameter_HF_Ref_Gain_Adjust");
    Spin(Board_Parameter_HF_Ref_Gain_Adjust, board, "HF Ref Gain Adjust [dB]", -5, 5, 0.012, 2, -5,
         5, 132, kWideLeft, kWideField, kWideLabel);
    // Spin left these three at their lower limit, for the HF fields -5 dB; they start at zero
    // instead, which is no adjustment.
    for (TRvAdvSpinEdit* s : {&Board_Parameter_NF_Gain_Adjust, &Board_Parameter_HF_Bub_Gain_Adjust,
                              &Board_Parameter_HF_Ref_Gain_Adjust})
        s->SetFloatValue(0);

    // Timing.
    AdvPanel_Timing.SetHint("Timing information");
    ui::TWinControl* timing = &AdvPanel_Timing;
    constexpr int kTimingLabel = 118, kTimingLeft = 126, kTimingField = 100;
    PRF_Time.SetName("PRF_Time");
    Spin(PRF_Time, timing, sdktraits::kPrfLabel, 0, 500, 1, 1, 0, 500, 20, kTimingLeft,
         kTimingField, kTimingLabel);
    if constexpr (sdktraits::kOlderBuild) PRF_Time.SetHint(sdktraits::kPrfLabel);
    LabelAt(LabelFreqMHz, timing, "Frequency [MHz]", 4, 48, kTimingLabel);
    Timing_Freq_MHz.SetName("Timing_Freq_MHz");
    Timing_Freq_MHz.SetStyle(ui::csDropDownList);
    Timing_Freq_MHz.SetHint("Messfrequenz");
    // The list starts with this one entry, so that the selection of index 0 below is valid.
    Timing_Freq_MHz.Items().SetText("1.0");
    Timing_Freq_MHz.SetItemIndex(0);
    Place(Timing_Freq_MHz, timing, kTimingLeft, 48, kTimingField, 24);

    // One row per sub-panel, so the panels share the same setup. The panel is held by reference,
    // because the form owns the control and a row lives only for the loop.
    struct TimingGroup {
        ui::TPanel& panel;
        const char* name;
        int top, height;
    };
    // The heights follow from the contents: a check box at 4 and a field row at 32 with height 24
    // need 56 pixels and get 62; a second row at 60 ends at 84 and gets 90. The tops leave 2
    // pixels between panels, as in 78 + 62 = 140 before 142.
    for (TimingGroup g :
         {TimingGroup{Timing_Panel_Sender_Enabled, "Timing_Panel_Sender_Enabled", 78, 62},
          TimingGroup{Timing_Panel_Receiver_Enabled, "Timing_Panel_Receiver_Enabled", 142, 90},
          TimingGroup{Timing_Panel_Peak_Detector, "Timing_Panel_Peak_Detector", 234, 90}}) {
        g.panel.SetName(g.name);
        g.panel.SetCaption("");
        g.panel.SetBevelOuter(ui::bvLowered);
        Place(g.panel, timing, 4, g.top, 229, g.height);
    }
    // Inside the groups the fields sit 4 pixels further left than above them.
    constexpr int kGroupLeft = kTimingLeft - 4, kGroupLabel = kGroupLeft - 8;
    Timing_Sender_Enabled.SetName("Timing_Sender_Enabled");
    Timing_Sender_Enabled.SetCaption("Sender Enabled");
    Place(Timing_Sender_Enabled, &Timing_Panel_Sender_Enabled, 8, 4, 200, 24);
    Timing_Cycles.SetName("Timing_Cycles");
    // The panel itself starts at 4 in the timing block, so a field at 122 inside it stands at 126
    // of the block, in the same column as PRF_Time.
    Spin(Timing_Cycles, &Timing_Panel_Sender_Enabled, "Cycles", 1, 125, 1, 0, 1, 125, 32,
         kGroupLeft, kTimingField, kGroupLabel);
    Timing_Receiver_Enabled.SetName("Timing_Receiver_Enabled");
    Timing_Receiver_Enabled.SetCaption("Receiver Enabled");
    Place(Timing_Receiver_Enabled, &Timing_Panel_Receiver_Enabled, 8, 4, 200, 24);
    Timing_Receiver_Start_Time.SetName("Timing_Receiver_Start_Time");
    // The escape is the single byte of the micro sign in Latin-1 and does not depend on the
    // encoding of the source. A hex escape takes in every hex digit that follows; it ends here
    // because "s" is not one, so a unit starting with a to f would need a split literal.
    Spin(Timing_Receiver_Start_Time, &Timing_Panel_Receiver_Enabled, "Start Time [\xB5s]", 0, 65535,
         1, 2, 31, 65535, 32, kGroupLeft, kTimingField, kGroupLabel);
    Timing_Receiver_Gate_Size.SetName("Timing_Receiver_Gate_Size");
    Spin(Timing_Receiver_Gate_Size, &Timing_Panel_Receiver_Enabled, "Gate Size [\xB5s]", 0, 65535,
         1, 2, 31, 65535, 60, kGroupLeft, kTimingField, kGroupLabel);
    Timing_Peak_Detector_Enabled.SetName("Timing_Peak_Detector_Enabled");
    Timing_Peak_Detector_Enabled.SetCaption("Peak Detector Enabled");
    Place(Timing_Peak_Detector_Enabled, &Timing_Panel_Peak_Detector, 8, 4, 200, 24);
    Timing_Peak_Detector_Start_Time.SetName("Timing_Peak_Detector_Start_Time");
    Spin(Timing_Peak_Detector_Start_Time, &Timing_Panel_Peak_Detector, "Start Time [\xB5s]", 0,
         65535, 1, 2, 31, 65535, 32, kGroupLeft, kTimingField, kGroupLabel);
    Timing_Peak_Detector_Gate_Size.SetName("Timing_Peak_Detector_Gate_Size");
    Spin(Timing_Peak_Detector_Gate_Size, &Timing_Panel_Peak_Detector, "Gate Size [\xB5s]", 0, 65535,
         1, 2, 31, 65535, 60, kGroupLeft, kTimingField, kGroupLabel);

    // Probe parameter with the connector buttons.
    AdvPanel_Probe_Parameter.SetName("AdvPanel_Probe_Parameter");
    AdvPanel_Probe_Parameter.SetCaption("Probe Parameter");
    block(AdvPanel_Probe_Parameter, &Panel_Probe_Info, 0, 270, ui::alClient, &innerMargins);
    ui::TWinControl* probe = &AdvPanel_Probe_Parameter;
    HTMLStaticTextProbeStatus.SetName("HTMLStaticTextProbeStatus");
    HTMLStaticTextProbeStatus.SetAutoSize(false);
    HTMLStaticTextProbeStatus.SetCaption("Status: ");
    Place(HTMLStaticTextProbeStatus, probe, 8, 18, 214, 22);
    PanelConnector.SetName("PanelConnector");
    PanelConnector.SetCaption("");
    PanelConnector.SetBevelOuter(ui::bvNone);
    Place(PanelConnector, probe, 8, 42, 214, 26);
    // Status line and connector buttons stay on top: a sensor group that fills the panel after a
    // probe read fills the room below them (the panel's caption band above them kept free).
    const int probeRight = AdvPanel_Probe_Parameter.ClientWidth() - 8 - 214;
    // The right margin is what remains after the left margin of 8 and the width of 214, so docking
    // across the full width still leaves the control 214 wide. With a client width of 230 it is
    // 230 - 8 - 214 = 8.
    HTMLStaticTextProbeStatus.SetMargins(ui::TRect{8, 18, probeRight, 0});
    PanelConnector.SetMargins(ui::TRect{8, 2, probeRight, 0});
    for (ui::TControl* c :
         std::initializer_list<ui::TControl*>{&HTMLStaticTextProbeStatus, &PanelConnector}) {
        // Margins apply to a docked control only with this switch on; it is set before the
        // alignment so that the first layout already honours them.
        c->SetAlignWithMargins(true);
        c->SetAlign(ui::alTop);
    }
    LabelAt(LabelConnector, &PanelConnector, "Connector", 0, 1, 62);
    struct Conn {
        ui::TRadioButton& rb;
        const char* name;
        const char* caption;
        int left;
    };
    // The three buttons share PanelConnector as parent, which makes them one radio group: checking
    // one clears the others.
    for (Conn c : {Conn{rbConnector1, "rbConnector1", "C1", 68},
                   Conn{rbConnector2, "rbConnector2", "C2", 116},
                   Conn{rbConnector3, "rbConnector3", "C3", 164}}) {
        c.rb.SetName(c.name);
        c.rb.SetCaption(c.caption);
        Place(c.rb, &PanelConnector, c.left, 1, 46, 24);
    }
    rbConnector1.SetChecked(true);
    // The third connector appears in the older build only, and even there it starts disabled.
    rbConnector3.SetVisible(sdktraits::kOlderBuild);
    rbConnector3.SetEnabled(false);

    // The group for this sensor starts visible and the flow sensor group further down starts
    // hidden, so one of the two is shown before a probe has been read.
    Group(AdvGroupBox_VOKSensor, probe, "VOK Sensor", 8, 70, 214, 216);
    AdvGroupBox_VOKSensor.SetName("AdvGroupBox_VOKSensor");
    ui::TWinControl* vok = &AdvGroupBox_VOKSensor;
    constexpr int kProbeLabel = 74, kProbeLeft = 82, kProbeField = 120;
    Probe_Parameter_Color.SetName("Probe_Parameter_Color");
    Probe_Parameter_Color.SetCaption("Color");
    Probe_Parameter_Color.SetColumns(3);
    // The order of the lines fixes the index of each colour: B is 0, R is 1 and G is 2.
    Probe_Parameter_Color.Items().SetText("B\nR\nG");
    Place(Probe_Parameter_Color, vok, 8, 18, 198, 40);
    Probe_Parameter_Serial.SetName("Probe_Parameter_Serial");
    Spin(Probe_Parameter_Serial, vok, "Serial", 0, 255, 1, 0, 0, 255, 62, kProbeLeft, kProbeField,
         kProbeLabel);
    LabelAt(LabelProbeType, vok, "Type", 4, 90, kProbeLabel);
    Probe_Parameter_Probe_Type.SetName("Probe_Parameter_Probe_Type");
    Probe_Parameter_Probe_Type.SetStyle(ui::csDropDownList);
    {
        std::string letters;
        // J is left out, which gives 25 entries. An index therefore equals the distance from A
        // only up to I, which is 8; K is 9 and Z is 24. Code that converts between index and
        // letter has to allow for that gap.
        for (char c = 'A'; c <= 'Z'; ++c)
            if (c != 'J') letters += std::string(1, c) + "\n";
        Probe_Parameter_Probe_Type.Items().SetText(letters);
    }
    Place(Probe_Parameter_Probe_Type, vok, kProbeLeft, 90, kProbeField, 24);
    Probe_Parameter_Number.SetName("Probe_Parameter_Number");
    Spin(Probe_Parameter_Number, vok, "Number", 0, 65535, 1, 0, 0, 65535, 118, kProbeLeft,
         kProbeField, kProbeLabel);
    Probe_Parameter_Calib_A.SetName("Probe_Parameter_Calib_A");
    // With steps of 0.01 the range 0 to 655.35 corresponds to the whole numbers 0 to 65535, that
    // is an unsigned 16-bit value counted in hundredths.
    Spin(Probe_Parameter_Calib_A, vok, "Calib A", 0, 655.35, 0.01, 2, 0, 655, 146, kProbeLeft,
         kProbeField, kProbeLabel);
    Probe_Parameter_Calib_B.SetName("Probe_Parameter_Calib_B");
    Spin(Probe_Parameter_Calib_B, vok, "Calib B", -32767, 32767, 1, 0, -32767, 32767, 174,
         kProbeLeft, kProbeField, kProbeLabel);
    // Spin would leave this signed field at its lower limit of -32767, so it is put to zero
    // explicitly.
    Probe_Parameter_Calib_B.SetFloatValue(0);

    Group(AdvGroupBox_FlowSensor, probe, "Flow Sensor", 8, 290, 214, 134);
    AdvGroupBox_FlowSensor.SetName("AdvGroupBox_FlowSensor");
    AdvGroupBox_FlowSensor.SetVisible(false);
    for (ui::TControl* c :
         std::initializer_list<ui::TControl*>{&AdvGroupBox_VOKSensor, &AdvGroupBox_FlowSensor}) {
        // Prepares the margins without docking the groups yet; until an alignment is set they keep
        // the bounds given by Group.
        c->SetMargins(ui::TRect{8, 2, probeRight, 4});
        c->SetAlignWithMargins(true);
    }
    // Pairs each read-only field with its label. Both are references to members of the form, so a
    // row owns nothing.
    struct Flow {
        ui::TEdit& edit;
        ui::TLabel& label;
        const char* name;
        const char* caption;
        int left, top, width;
    };
    for (Flow f :
         {Flow{Flow_Parameter_Color, LabelFlowColor, "Flow_Parameter_Color", "Color", 0, 18, 50},
          Flow{Flow_Parameter_Size, LabelFlowSize, "Flow_Parameter_Size", "Size", 100, 18, 60},
          Flow{Flow_Parameter_HWVer, LabelFlowHWVer, "Flow_Parameter_HWVer", "HWVer", 0, 46, 50},
          Flow{Flow_Parameter_SWVer, LabelFlowSWVer, "Flow_Parameter_SWVer", "SWVer", 100, 46, 60},
          Flow{Flow_Parameter_SerialNumber, LabelFlowSN, "Flow_Parameter_SerialNumber", "SN", 0, 74,
               50},
          Flow{Flow_Parameter_ATTVer, LabelFlowATTVer, "Flow_Parameter_ATTVer", "ATTVer", 100, 74,
               60},
          Flow{Flow_Parameter_Ident, LabelFlowIdent, "Flow_Parameter_Ident", "Ident", 0, 102,
               160}}) {
        f.edit.SetName(f.name);
        f.edit.SetReadOnly(true);
        // The label takes 40 pixels and the field starts 44 after the row's left value. For Size
        // with left 100 the label covers 100 to 140 and the field 144 to 204, inside the group's
        // width of 214.
        LabelAt(f.label, &AdvGroupBox_FlowSensor, f.caption, f.left, f.top, 40);
        Place(f.edit, &AdvGroupBox_FlowSensor, f.left + 44, f.top, f.width, 24);
    }
    Flow_Parameter_HWVer.SetHint("Hardware version 1000 -> 1.0.0.0");
    Flow_Parameter_SWVer.SetHint("Hardware version 4104 -> 4.1.0.4");
    Flow_Parameter_ATTVer.SetHint("Attiny version ");

    OpenDialog.SetName("OpenDialog");
    SaveDialog.SetName("SaveDialog");
    // The part before the bar is the text shown to the user and the part after it is the file
    // pattern.
    SaveDialog.Filter = "Ini File (*.ini)|*.ini";
    IniFile.SetName("IniFile");
    ClockTimer.SetName("ClockTimer");
    // One tick per second, enough for a clock that shows seconds. The timer is switched on later,
    // in InitRunState.
    ClockTimer.SetInterval(1000);
}

// The tool bars and the menu of both builds, one row per entry; the rows marked SDK only are not
// part of the older build's form. Handlers are bound with the commands' units.
namespace {

// The states exclude each other in the tables, but not in the controls: a disabled entry stays
// visible, and an invisible one stays enabled, so making it visible is enough to use it.
enum EntryState { kShown, kDisabled, kInvisible };

// The button is named by a pointer to member, so the table can be a constant that exists without a
// form; BuildToolBars resolves it with this->*. The caption also selects the kind: nullptr is a
// separator, an empty string an icon button and any other text a wider caption button.
struct ToolRow {
    ui::TToolButton TMainForm::*button;
    const char* name;
    const char* caption;  // nullptr: a separator
    const char* hint;
    bool hintShown;
    EntryState state;
    bool sdkOnly;
};

// Positions: icon buttons 24, caption buttons 58 and separators 8 pixels wide, one after the
// other; a hidden button keeps its place.
constexpr int kIconButtonWidth = 24, kCaptionButtonWidth = 58, kSeparatorWidth = 8,
              kButtonHeight = 28;

// The order of the rows is the order of the buttons from left to right, because the positions are
// summed up row by row. Separator rows have no hint either, so they must be handled before the
// hint is used.
const ToolRow kToolRows[] = {
    {&TMainForm::tbtnScanAndConnect, "tbtnScanAndConnect", "", "scan and connect to device", true,
     kShown, false},
    {&TMainForm::tbtnVersion, "tbtnVersion", "", "show version infomation of the selected board",
     true, kShown, false},
    {&TMainForm::AdvToolBarSeparator1, "AdvToolBarSeparator1", nullptr, nullptr, false, kShown,
     false},
    {&TMainForm::tbtnOpenParam, "tbtnOpenParam", "", "open setting parameter file", true, kShown,
     false},
    {&TMainForm::tbtnSaveParam, "tbtnSaveParam", "", "save setting parameter file", true, kShown,
     false},
    {&TMainForm::AdvToolBarSeparator5, "AdvToolBarSeparator5", nullptr, nullptr, false, kShown,
     false},
    {&TMainForm::tbtnStartReadingData, "tbtnStartReadingData", "", "start read raw data", true,
     kShown, false},
    {&TMainForm::tbtnStopReadingData, "tbtnStopReadingData", "", "stop read raw data", true,
     kDisabled, false},
    {&TMainForm::AdvToolBarSeparator2, "AdvToolBarSeparator2", nullptr, nullptr, false, kShown,
     false},
    {&TMainForm::tbtnAudioOnUsbLoop, "tbtnAudioOnUsbLoop", "",
     "Enable sound on the selected board usb loop", false, kShown, false},
    {&TMainForm::tbtnAudioOffUsbLoop, "tbtnAudioOffUsbLoop", "",
     "Disable sound on the selected board usb loop", false, kShown, false},
    {&TMainForm::tbtnAudioOnMearingLoop, "tbtnAudioOnMearingLoop", "",
     "Enable sound on the selected board measuring loop", false, kInvisible, false},
    {&TMainForm::tbtnAudioOffMearingLoop, "tbtnAudioOffMearingLoop", "",
     "Disable sound on the selected board measuring loop", false, kShown, false},
    {&TMainForm::AdvToolBarSeparator3, "AdvToolBarSeparator3", nullptr, nullptr, false, kShown,
     false},
    {&TMainForm::tbtnSetting, "tbtnSetting", "", "open setting dialog", true, kShown, false},
    {&TMainForm::tbtnDataDiagrams, "tbtnDataDiagrams", "", "open data diagrams", true, kShown,
     false},
    {&TMainForm::tbtnHexViewer, "tbtnHexViewer", "", "open hex viewer", false, kShown, false},
    {&TMainForm::tbtnExpertDialog, "tbtnExpertDialog", "", "open expert dialog", true, kShown,
     false},
    {&TMainForm::AdvToolBarSeparator4, "AdvToolBarSeparator4", nullptr, nullptr, false, kShown,
     false},
    {&TMainForm::tbtnReadBoard, "tbtnReadBoard", "ReBo", "Read board parameter", false, kShown,
     false},
    {&TMainForm::tbtnReadBoardStd, "tbtnReadBoardStd", "ReBoStd", "Read standard board parameter",
     false, kShown, false},
    {&TMainForm::tbtnReadProbe, "tbtnReadProbe", "RePro", "Read probe parameter", false, kShown,
     false},
    {&TMainForm::tbtnReadBoardCalib, "tbtnReadBoardCalib", "ReCalib", "Read board calib", false,
     kShown, true},
    {&TMainForm::AdvToolBarSeparator7, "AdvToolBarSeparator7", nullptr, nullptr, false, kShown,
     false},
    {&TMainForm::tbtnScreenshot, "tbtnScreenshot", "", "take a screenshot", false, kShown, false},
    {&TMainForm::tbtnExit, "tbtnExit", "", "disconnect and exit", false, kShown, false},
};

// Uses pointers to members like ToolRow. A short cut of 0 means none, and a caption of "-" makes
// the entry a separator line.
struct MenuRow {
    ui::TMenuItem TMainForm::*item;
    ui::TMenuItem TMainForm::*parent;  // nullptr: a top entry
    const char* name;
    const char* caption;
    const char* hint;
    ui::TShortCut shortCut;
    EntryState state;
    bool sdkOnly;
};

// Entries appear under their parent in the order of the rows, since each row is appended to its
// parent. The doubled "&&" in a caption shows as one ampersand, because a single one would mark
// the access key.
const MenuRow kMenuRows[] = {
    {&TMainForm::MenuInit, nullptr, "MenuInit", "File", "", 0, kShown, false},
    {&TMainForm::itemMenuScanconnect, &TMainForm::MenuInit, "itemMenuScanconnect",
     "Scan && Connect", "", 0, kShown, false},
    {&TMainForm::itemMenuDisconnect, &TMainForm::MenuInit, "itemMenuDisconnect", "Disconnect", "",
     0, kShown, false},
    {&TMainForm::itemMenuPurge, &TMainForm::MenuInit, "itemMenuPurge", "Purge", "", 0, kShown,
     false},
    {&TMainForm::N1, &TMainForm::MenuInit, "N1", "-", "", 0, kShown, false},
    {&TMainForm::itemMenuRevision, &TMainForm::MenuInit, "itemMenuRevision", "Revision", "", 0,
     kShown, false},
    {&TMainForm::N5, &TMainForm::MenuInit, "N5", "-", "", 0, kShown, false},
    {&TMainForm::itemMenuExit, &TMainForm::MenuInit, "itemMenuExit", "Exit", "",
     ui::ShortCut(ui::VK_F4, ui::ssCtrl), kShown, false},
    {&TMainForm::MenuParameter, nullptr, "MenuParameter", "Parameter", "", 0, kShown, false},
    {&TMainForm::itemMenuOpen, &TMainForm::MenuParameter, "itemMenuOpen", "Open", "", 0, kShown,
     false},
    {&TMainForm::itemMenuSave, &TMainForm::MenuParameter, "itemMenuSave", "Save", "", 0, kShown,
     false},
    {&TMainForm::N3, &TMainForm::MenuParameter, "N3", "-", "", 0, kShown, false},
    {&TMainForm::board, &TMainForm::MenuParameter, "board", "Board", "", 0, kShown, false},
    {&TMainForm::itemMenuWriteboard, &TMainForm::board, "itemMenuWriteboard", "Write Board", "", 0,
     kShown, false},
    {&TMainForm::itemMenuReadboard, &TMainForm::board, "itemMenuReadboard", "Read Board", "", 0,
     kShown, false},
    {&TMainForm::itemMenuBoardIdentify, &TMainForm::board, "itemMenuBoardIdentify", "Identify", "",
     0, kShown, true},
    {&TMainForm::boardstd, &TMainForm::MenuParameter, "boardstd", "Board Std", "", 0, kShown,
     false},
    {&TMainForm::itemMenuWriteboardstd, &TMainForm::boardstd, "itemMenuWriteboardstd",
     "Write Board Std", "", 0, kShown, false},
    {&TMainForm::itemMenuReadboardstd, &TMainForm::boardstd, "itemMenuReadboardstd",
     "Read Board Std", "", 0, kShown, false},
    {&TMainForm::calib, &TMainForm::MenuParameter, "calib", "Calib", "", 0, kShown, false},
    {&TMainForm::itemMenuWritecalib, &TMainForm::calib, "itemMenuWritecalib", "Write Calib", "", 0,
     kShown, false},
    {&TMainForm::itemMenuReadcalib, &TMainForm::calib, "itemMenuReadcalib", "Read Calib", "", 0,
     kShown, false},
    {&TMainForm::probe, &TMainForm::MenuParameter, "probe", "Probe", "", 0, kShown, false},
    {&TMainForm::itemMenuWriteprobe, &TMainForm::probe, "itemMenuWriteprobe", "Write Probe", "", 0,
     kShown, false},
    {&TMainForm::itemMenuReadprobe, &TMainForm::probe, "itemMenuReadprobe", "Read Probe", "", 0,
     kShown, false},
    {&TMainForm::itemMenuCheckGainRange, &TMainForm::MenuParameter, "itemMenuCheckGainRange",
     "Check gain range", "", 0, kShown, true},
    {&TMainForm::N4, &TMainForm::MenuParameter, "N4", "-", "", 0, kShown, false},
    {&TMainForm::itemMenuScreenshot, &TMainForm::MenuParameter, "itemMenuScreenshot", "Screenshot",
     "", 0, kShown, false},
    {&TMainForm::MenuData, nullptr, "MenuData", "Data", "", 0, kShown, false},
    {&TMainForm::itemMenuStartdata, &TMainForm::MenuData, "itemMenuStartdata",
     "Start Reading Raw Data", "", 0, kShown, false},
    {&TMainForm::itemMenuStopdata, &TMainForm::MenuData, "itemMenuStopdata",
     "Stop Reading Raw Data", "", 0, kDisabled, false},
    {&TMainForm::itemMenuCvtrawvoBinFile, &TMainForm::MenuData, "itemMenuCvtrawvoBinFile",
     "Convert Rawvo Binary File", "", 0, kShown, false},
    {&TMainForm::N2, &TMainForm::MenuData, "N2", "-", "", 0, kShown, false},
    {&TMainForm::itemMenuFlowSensorAutoAdjust, &TMainForm::MenuData, "itemMenuFlowSensorAutoAdjust",
     "Flow Sensor Auto Adjust", "Send command 0x54 to adjust flow zero level",
     ui::ShortCut('A', ui::ssCtrl), kDisabled, false},
    {&TMainForm::itemMenuSetWatchDogInterval, &TMainForm::MenuData, "itemMenuSetWatchDogInterval",
     "Set Watch Dog Interval", "", 0, kShown, false},
    {&TMainForm::iteMenuSendConfigData0x91, &TMainForm::MenuData, "iteMenuSendConfigData0x91",
     "Send Config Data 0x91", "", 0, kShown, true},
    {&TMainForm::itemMenuSendExCommand0x90, &TMainForm::MenuData, "itemMenuSendExCommand0x90",
     "Send ExCommand 0x90", "Send an external command 0x90 to board", 0, kShown, false},
    {&TMainForm::itemMenuReadHeaderData, &TMainForm::MenuData, "itemMenuReadHeaderData",
     "Read Header Data", "Send 0x26 to board and get 128 bytes header",
     ui::ShortCut('H', ui::ssCtrl), kShown, false},
    {&TMainForm::N7, &TMainForm::MenuData, "N7", "-", "", 0, kShown, false},
    {&TMainForm::itemMenuSaveraw, &TMainForm::MenuData, "itemMenuSaveraw", "Save Raw Data", "", 0,
     kInvisible, false},
    {&TMainForm::itemMenuLoadraw, &TMainForm::MenuData, "itemMenuLoadraw", "Load Raw Data", "", 0,
     kInvisible, false},
    {&TMainForm::N6, &TMainForm::MenuData, "N6", "-", "", 0, kShown, false},
    {&TMainForm::itemDataDiagramView, &TMainForm::MenuData, "itemDataDiagramView",
     "Show Data Diagrams", "", ui::ShortCut('D', ui::ssCtrl), kShown, false},
    {&TMainForm::itemMenuRawHeaderHexView, &TMainForm::MenuData, "itemMenuRawHeaderHexView",
     "Hex Viewer", "", ui::ShortCut('R', ui::ssCtrl), kDisabled, false},
    {&TMainForm::itemMenuDataexplorer, &TMainForm::MenuData, "itemMenuDataexplorer",
     "Expert Data Explorer", "", 0, kShown, false},
    {&TMainForm::itemMenuSetting, &TMainForm::MenuData, "itemMenuSetting", "Setting", "", 0, kShown,
     false},
    {&TMainForm::itemMenuAbout, nullptr, "itemMenuAbout", "About",
     "Show software information, change log, licenses etc...", 0, kShown, false},
};

}  // namespace

// Fills the main bar in two passes: the first sets up every button and notes its width, the second
// places them. The expert bar is filled by hand with its two buttons. A new main button needs just
// a table row here, plus its handler.
void TMainForm::BuildToolBars() {
    // The row holds the main tool bar and, right of it, the expert tool bar; neither arranges
    // its buttons, which keep the places given here.
    ToolBar.SetName("ToolBar");
    ToolBar.SetParent(this);
    ToolBar.SetAlign(ui::alTop);
    ToolBar.SetHeight(30);
    ToolBar.SetBevelOuter(ui::bvNone);
    ToolBar.SetCaption("");
    AdvToolBar.SetName("AdvToolBar");
    AdvToolBar.SetParent(&ToolBar);
    AdvToolBar.SetAlign(ui::alNone);
    AdvToolBar.SetBounds(0, 0, sdktraits::kMainToolBarWidth, 30);
    AdvToolBar.SetShowCaptions(true);
    AdvToolBarExpert.SetName("AdvToolBarExpert");
    AdvToolBarExpert.SetParent(&ToolBar);
    AdvToolBarExpert.SetAlign(ui::alNone);
    // Starts where the main bar ends, so both widths together make up the row.
    AdvToolBarExpert.SetBounds(sdktraits::kMainToolBarWidth, 0, sdktraits::kExpertToolBarWidth, 30);
    // Hidden at the start; Ctrl+Alt+T in FormKeyDown switches it on and off.
    AdvToolBarExpert.SetVisible(false);

    std::vector<std::pair<ui::TToolButton*, int>> placed;
    for (const ToolRow& r : kToolRows) {
        // A skipped row also takes no width, so in the older build the following buttons move up
        // by one caption width of 58.
        if (r.sdkOnly && !sdktraits::kHasSdkOnlyControls) continue;
        ui::TToolButton& b = this->*r.button;
        b.SetName(r.name);
        b.SetParent(&AdvToolBar);
        // Separators leave the loop body here. The code below reads the first character of the
        // caption and passes on the hint, both of which are null for a separator.
        if (!r.caption) {
            b.SetStyle(ui::tbsSeparator);
            placed.emplace_back(&b, kSeparatorWidth);
            continue;
        }
        b.SetCaption(r.caption);
        b.SetHint(r.hint);
        b.SetShowHint(r.hintShown);
        // An empty first character means an icon button, which keeps the default font.
        if (*r.caption) {
            b.Font().SetName("Helvetica");
            b.Font().SetStyle(ui::fsBold);
        }
        b.SetEnabled(r.state != kDisabled);
        b.SetVisible(r.state != kInvisible);
        // Hidden buttons are recorded as well, so they reserve their width and the buttons after
        // them do not shift when they are shown.
        placed.emplace_back(&b, *r.caption ? kCaptionButtonWidth : kIconButtonWidth);
    }
    // Placed once every button is on the bar, so no later arrangement moves them.
    int left = 0;
    // Each button starts where the previous one ended: the first rows land at 0 and 24, the
    // separator at 48 and the button after it at 48 + 8 = 56.
    for (auto [b, width] : placed) {
        b->SetBounds(left, 0, width, kButtonHeight);
        left += width;
    }

    tbtnTestFunction.SetName("tbtnTestFunction");
    tbtnTestFunction.SetParent(&AdvToolBarExpert);
    StopDisconnectExit.SetName("StopDisconnectExit");
    StopDisconnectExit.SetParent(&AdvToolBarExpert);
    tbtnTestFunction.SetBounds(0, 0, kIconButtonWidth, kButtonHeight);
    StopDisconnectExit.SetBounds(kIconButtonWidth, 0, kIconButtonWidth, kButtonHeight);
    // Called last, when the buttons of both bars have been set up.
    SetToolImages();
}

// Walks the table once, sets up each entry and appends it to its parent. A row without a parent
// goes to the top level of the menu bar. Handlers are not set here but in BindEvents and the
// functions it calls.
void TMainForm::BuildMenu() {
    MainMenu.SetName("MainMenu");
    for (const MenuRow& r : kMenuRows) {
        // Must match the owner choice in the constructor: an entry without an owner is left out of
        // the menu as well.
        if (r.sdkOnly && !sdktraits::kHasSdkOnlyControls) continue;
        ui::TMenuItem& i = this->*r.item;
        i.SetName(r.name);
        i.SetCaption(r.caption);
        i.SetHint(r.hint);
        if (r.shortCut) i.SetShortCut(r.shortCut);
        i.SetEnabled(r.state != kDisabled);
        i.SetVisible(r.state != kInvisible);
        (r.parent ? (this->*r.parent) : MainMenu.Items()).Add(&i);
    }
}

// Each handler captures this and forwards to a member function. Where a tool button and a menu
// entry do the same thing they share one handler, so both behave alike. The events for measuring,
// board commands and menu commands are bound by the three calls at the end.
void TMainForm::BindEvents() {
    OnClose = [this](ui::TObject* s, ui::TCloseAction& a) { FormClose(s, a); };
    OnKeyDown = [this](ui::TObject* s, uint16_t& k, ui::TShiftState sh) { FormKeyDown(s, k, sh); };
    OnShow = [this](ui::TObject* s) { FormShow(s); };

    // Goes through UpdateAllIfEnabled, so these controls trigger nothing while updates are
    // switched off. The hardware selection has its own handler, which does not look at that flag.
    auto refresh = [this](ui::TObject* s) { RefreshAll(s); };
    AdvPanel_General_Signalinput.OnClick = refresh;
    AdvPanel_General_Mode.OnClick = refresh;
    Probe_Parameter_Color.OnClick = refresh;
    Probe_Parameter_Probe_Type.OnSelect = refresh;
    AdvPanel_General_HardwareSelection.OnSelect = [this](ui::TObject* s) {
        AdvPanel_General_HardwareSelectionSelect(s);
    };
    Timing_Freq_MHz.OnSelect = [this](ui::TObject* s) { Timing_Freq_MHzSelect(s); };
    Timing_Sender_Enabled.OnClick = [this](ui::TObject* s) { Timing_Sender_EnabledClick(s); };
    Timing_Receiver_Enabled.OnClick = [this](ui::TObject* s) { Timing_Receiver_EnabledClick(s); };
    Timing_Peak_Detector_Enabled.OnClick = [this](ui::TObject* s) {
        Timing_Peak_Detector_EnabledClick(s);
    };

    auto keyDown = [this](ui::TObject* s, uint16_t& k, ui::TShiftState sh) {
        ParamFieldKeyDown(s, k, sh);
    };
    auto upDown = [this](ui::TObject* s) { ParamFieldUpDownClick(s); };
    // The arrows of a spin field change its value without a key press, so they need a handler of
    // their own next to the key handler.
    for (TRvAdvSpinEdit* s : SpinFields()) {
        s->OnKeyDown = keyDown;
        s->OnUpClick = upDown;
        s->OnDownClick = upDown;
    }
    // Has no arrows, being a text field, so the key handler is enough.
    Board_Parameter_SN.OnKeyDown = keyDown;
    // The fields are bound to the ini component as the stored form binds them.
    for (TRvAdvSpinEdit* s : SpinFields()) s->SetIniFile(&IniFile);
    // These two are text fields and missing from SpinFields, so the loop above does not reach
    // them.
    General_Filenumber_Byte0.SetRvIniFile(&IniFile);
    Board_Parameter_SN.SetRvIniFile(&IniFile);

    auto dbl = [this](ui::TObject* s) { GeneralErrWarnMsgDblClick(s); };
    // The label covers the panel except for a border of 4 pixels; binding both makes a double
    // click work on the border too.
    PanelGeneralErrWarnMsg.OnDblClick = dbl;
    GeneralErrWarnMsg.OnDblClick = dbl;

    auto openParam = [this](ui::TObject* s) { btnOpenParamClick(s); };
    auto saveParam = [this](ui::TObject* s) { btnSaveParamClick(s); };
    tbtnOpenParam.OnClick = openParam;
    itemMenuOpen.OnClick = openParam;
    tbtnSaveParam.OnClick = saveParam;
    itemMenuSave.OnClick = saveParam;
    auto exitClick = [this](ui::TObject* s) { btnExitClick(s); };
    tbtnExit.OnClick = exitClick;
    itemMenuExit.OnClick = exitClick;
    itemMenuDisconnect.OnClick = [this](ui::TObject* s) { btnDisconnectClick(s); };
    tbtnTestFunction.OnClick = [this](ui::TObject* s) { tbtnTestFunctionClick(s); };

    ClockTimer.OnTimer = [this](ui::TObject*) {
        int32_t y, mo, d, h, mi, s, ms;
        gv::GetLocalTimeParts(y, mo, d, h, mi, s, ms);
        char text[16];
        // Zero padding gives a constant length: 9:05:07 becomes "09:05:07", 8 characters plus the
        // end mark in a buffer of 16. snprintf cuts the text off rather than writing past the
        // buffer.
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, mi, s);
        StatusBar.Panels(0).SetText(text);
    };
    BindMeasuringEvents();
    BindBoardCommandEvents();
    BindMenuCommandEvents();
}

// The list of numeric fields that get the key and arrow handlers and the ini binding in
// BindEvents. A new spin field must be added here, or it stays without them. The pointers refer to
// members of the form and are valid as long as it exists. General_Filenumber_Byte0 and
// Board_Parameter_SN are text fields and therefore missing.
std::vector<TRvAdvSpinEdit*> TMainForm::SpinFields() {
    return {&General_Filenumber_Byte1,
            &General_Filenumber_Byte2,
            &PRF_Time,
            &Timing_Cycles,
            &Timing_Receiver_Start_Time,
            &Timing_Receiver_Gate_Size,
            &Timing_Peak_Detector_Start_Time,
            &Timing_Peak_Detector_Gate_Size,
            &Gain_Filter_Doppler_Gain,
            &Gain_Filter_NF_Filter_Freq,
            &Gain_Filter_Bubble_HF_Gain,
            &Gain_Filter_Reference_HF_Gain,
            &Board_Parameter_Panel_HW_Rev_Byte0,
            &Board_Parameter_Panel_HW_Rev_Byte1,
            &Board_Parameter_NF_Gain_Adjust,
            &Board_Parameter_HF_Bub_Gain_Adjust,
            &Board_Parameter_HF_Ref_Gain_Adjust,
            &Probe_Parameter_Serial,
            &Probe_Parameter_Number,
            &Probe_Parameter_Calib_A,
            &Probe_Parameter_Calib_B};
}

// Brings the run state to its start values and then shows the main panel and starts the clock. It
// needs the controls and panels of the status bar to exist, since the timer begins to write there.
void TMainForm::InitRunState() {
#if PLOVSET_BUILD
    InitParameterArrays();
#else
    BindParameterArrays();
#endif
    // Clears the stop request and the ended mark in the three slots 0 to 2, so that no leftover
    // value is taken for a finished or stopped run.
    for (int b = 0; b < 3; ++b) {
        StopFlag[static_cast<size_t>(b)].exchange(0);
        ThreadEndedFlag[static_cast<size_t>(b)].exchange(0);
    }
    HeaderRequestId = 1;
    // The window's own close command is greyed: the form has no close button of its own.
    SetBorderStyle(ui::bsSingle);
    MainPanel_StandardMode.SetVisible(true);
    // Lifts the disabled state that the menu table gives this entry. The constructor calls
    // UiStateDisconnected afterwards, which has the last word on the state of the controls.
    itemMenuStopdata.SetEnabled(true);
    ClockTimer.SetEnabled(true);
}

// Changes no setting: it returns quietly for the identities 1 and 3 to 7 and shows a message for
// any other value, such as 0 or 2.
void TMainForm::ConfigByIdentity() {
    const int32_t id = gv::FirmwareIdentity.load();
    if (adc::IsOldProtocol(id) || adc::IsStm7(id)) return;
    adc::ShowQurimBox(UndefinedIdentityText(id));
}

// The argument works in reverse to the name: 0 enables the four audio buttons and any other value
// disables them. It has an effect for the identities 3 and 5 only; 7 is left out although it
// belongs to the same protocol family.
void TMainForm::EnableAudioButtons(uint8_t disable) {
    const int32_t id = gv::FirmwareIdentity.load();
    if (id != 3 && id != 5) return;
    for (ui::TToolButton* b : {&tbtnAudioOnUsbLoop, &tbtnAudioOffUsbLoop, &tbtnAudioOnMearingLoop,
                               &tbtnAudioOffMearingLoop})
        b->SetEnabled(disable == 0);
}

// Runs the handler that fits the firmware identity, at most one of the two. An empty function is
// allowed and means that the operation does nothing for that family; this is not reported. An
// unknown identity shows a message and sets an error result. The handler runs in the caller's
// thread, and whatever it throws passes to the caller.
void TMainForm::RunBoardHandler(const std::function<void()>& oldProtocol,
                                const std::function<void()>& stm7) {
    // Read once and kept, so both tests and the message work with the same identity even if it
    // changes meanwhile.
    const int32_t id = gv::FirmwareIdentity.load();
    if (adc::IsOldProtocol(id)) {
        if (oldProtocol) oldProtocol();
        return;
    }
    if (adc::IsStm7(id)) {
        if (stm7) stm7();
        return;
    }
    adc::ShowQurimBox(UndefinedIdentityText(id));
    // A refused operation must not read as success to the export that called it.
    SetLastResult(adc::kUndefinedIdentityResult);
}

// The gate for refreshes from control events: it holds them back during construction and whenever
// UpdateEnabled is false.
void TMainForm::UpdateAllIfEnabled() {
    if (UpdateEnabled) UpdateAll();
}

// Has the signature of an event handler so that controls and the F5 key can share it; the sender
// is not used.
void TMainForm::RefreshAll(ui::TObject*) {
    UpdateAllIfEnabled();
}

// Refreshes even while UpdateEnabled is false, unlike RefreshAll.
void TMainForm::AdvPanel_General_HardwareSelectionSelect(ui::TObject*) {
    UpdateAll();
}

// The key arrives by reference, and setting it to 0 marks it as used, so it goes no further. Keys
// that match no branch pass on unchanged to the focused control.
void TMainForm::FormKeyDown(ui::TObject*, uint16_t& key, ui::TShiftState shift) {
    const bool ctrlAlt = (shift & ui::ssCtrl) && (shift & ui::ssAlt);
    // The mask keeps just Shift, Alt and Ctrl, so the test holds for Ctrl alone and other bits in
    // the state do not disturb it. The cast yields null when nothing has the focus or the focus is
    // not in an edit field; then the branch is skipped and Ctrl+A stays with the menu entry Flow
    // Sensor Auto Adjust.
    if (key == 'A' && (shift & (ui::ssShift | ui::ssAlt | ui::ssCtrl)) == ui::ssCtrl &&
        dynamic_cast<ui::TCustomEdit*>(ActiveControl())) {
        // Select all in the edit field, not the menu command of the same shortcut.
        key = 0;
    } else if (key == ui::VK_ESCAPE) {
        // Cleared before the call, since btnExitClick opens a dialog and may close the form.
        key = 0;
        btnExitClick(this);
    } else if (key == ui::VK_F5) {
        key = 0;
        // F5 refreshes this form, subject to UpdateEnabled, and then the data explorer regardless
        // of that flag.
        RefreshAll(this);
        adc::DataExplorerRefresh();
    } else if (ctrlAlt && key == 'T') {
        key = 0;
        AdvToolBarExpert.SetVisible(!AdvToolBarExpert.Visible());
    } else if (ctrlAlt && key == 'X') {
        key = 0;
        tbtnTestFunctionClick(this);
    }
}

// Asks first, then disconnects and then closes; any answer other than OK leaves the connection as
// it is. Escape, the Exit button and the Exit menu entry all end up here.
void TMainForm::btnExitClick(ui::TObject*) {
    if (ui::MessageDlg("Exit this program?", ui::mtConfirmation, ui::mbOKCancel) != ui::mrOk)
        return;
    // The board is disconnected before Close, because FormClose stops the transport.
    btnDisconnectClick(this);
    Close();
}

// Works in three stages: dependent windows, settings, transport. Saving and stopping have separate
// try blocks, so a failed save still lets the transport be stopped. The close action is left
// unchanged, so it keeps the value it came with.
void TMainForm::FormClose(ui::TObject*, ui::TCloseAction&) {
    // The windows opened from this one go with it.
    for (ui::TForm* w :
         std::initializer_list<ui::TForm*>{DiagramForm, FormHdrRawExplorer, FormDebugDataExplorer})
        if (w && w->Visible()) w->Close();
    // A settings file that cannot be written must not keep the window open (nor end the host).
    try {
        SaveAllSettings();
    } catch (...) {
        // The error is passed to the application's handler and the closing goes on.
        ui::Application::HandleException(std::current_exception());
    }
    try {
        paramconv::Release();
        // Stopped after the windows are closed and the settings saved, so both of those steps
        // still run with the transport in place.
        gv::StopTransport();
    } catch (...) {
        // A failing shut-down of the transport must not keep the form open.
    }
}

// Restores top, width, height and the UI mode from the settings each time the form is shown; the
// left position is not stored and stays as it is.
void TMainForm::FormShow(ui::TObject*) {
    // A value no integer holds reads as unreadable: the default.
    const int top = sys::toIntOr(IniFile.ReadFloat("MainForm", "Top", 231), 231);
    // The default stands twice for two cases: the inner 991 applies when the key is missing, the
    // outer one when the stored number does not fit an integer, for example 1e20.
    const int width = sys::toIntOr(IniFile.ReadFloat("MainForm", "Width", 991), 991);
    const int height = sys::toIntOr(IniFile.ReadFloat("MainForm", "Height", 578), 578);
    UiModeValue = sys::toIntOr<int32_t>(IniFile.ReadFloat("MainForm", "UiMode", 1), 1);
    SetBounds(Left(), top, width, height);
    // Follows the new bounds, so the arrangement starts from the final size of the form.
    ArrangeBoardScopes();
}

// Sends one message to two places: the trace log gets it with source and tag, the log of the user
// interface gets the bare text.
void TMainForm::TraceInfo(const std::string& tag, const std::string& text) {
    SDK_TRACE(rvlog::INFO, adc::kSource, tag) << text;
    gv::GuiLog(text);
}
