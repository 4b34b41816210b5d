// Service main form: status and communication display, error and warning panel, operation
// error report, board UI states, flow sensor display, refresh after a read and the parameter
// field events.
#include <cstdio>
#include <mutex>

#include "ADC.h"
#include "ADC_detail.h"
#include "Adc_diagrams.h"
#include "DataExplorer.h"
#include "Globalvariables.h"
#include "R4O3_GlobalVars.h"
#include "linkvex.h"
#include "runvel.h"
#include "sdk_trace.h"
#include "sysutils.h"

namespace gv = Globalvariables;

namespace {

// Guards the last probe status text, which the reading threads replace while a host reads it.
std::mutex& ProbeTextLock() {
    static std::mutex m;
    return m;
}

std::string Hex2(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02X", v & 0xFFu);
    return b;
}

// Board serials and transport texts go into HTML controls: keep their characters literal.
std::string EscapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

std::string ProbeStatusCaption(const std::string& text, int32_t error) {
    return std::string(error ? "<FONT color=\"clRed\">Status: "
                             : "<FONT color=\"clBlack\">Status: ") +
           text + "</FONT>";
}

std::string FloatsText(const U_vextypes::ftrans_arr& f) {
    std::ostringstream s;
    for (size_t i = 0; i < 55; ++i) s << f[i] << ",";
    return s.str();
}

}  // namespace

// ---- status and communication --------------------------------------------------------------

void TMainForm::SetStatusPanelText(const std::string& text, int32_t panel) {
    if (panel < 0 || panel >= StatusBar.PanelCount()) return;
    if (!ui::Application::IsGuiThread()) {
        PostStatus([&](PendingStatus& p) { p.panels[panel] = text; });
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(pendingStatus_.lock);
        pendingStatus_.panels.erase(panel);  // older than this text
    }
    StatusBar.Panels(panel).SetText(text);
}

void TMainForm::DispStatusMessage(const std::string& text, int32_t error) {
    if (!ui::Application::IsGuiThread()) {
        PostStatus([&](PendingStatus& p) { p.message.emplace(text, error); });
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(pendingStatus_.lock);
        pendingStatus_.message.reset();
    }
    HTMLStaticTextProbeStatus.SetCaption(ProbeStatusCaption(text, error));
}

// A host's thread or a reading thread: the controls change on the GUI thread only. One queued
// call at a time, so a GUI thread that runs no loop keeps the newest texts, not a growing queue.
void TMainForm::PostStatus(const std::function<void(PendingStatus&)>& store) {
    const std::lock_guard<std::mutex> lock(pendingStatus_.lock);
    store(pendingStatus_);
    if (pendingStatus_.queued) return;
    pendingStatus_.queued = true;
    TMainForm* self = this;
    ui::Application::Queue([self] {
        if (MainForm == self) self->ShowPendingStatus();
    });
}

void TMainForm::ShowPendingStatus() {
    std::map<int32_t, std::string> panels;
    std::optional<std::pair<std::string, int32_t>> message;
    {
        const std::lock_guard<std::mutex> lock(pendingStatus_.lock);
        panels.swap(pendingStatus_.panels);
        message.swap(pendingStatus_.message);
        pendingStatus_.queued = false;
    }
    // Straight to the controls: a text stored meanwhile is newer and stays pending.
    for (const auto& [panel, text] : panels) StatusBar.Panels(panel).SetText(text);
    if (message)
        HTMLStaticTextProbeStatus.SetCaption(ProbeStatusCaption(message->first, message->second));
}

std::string TMainForm::ProbeStatusCodeText(uint8_t code, bool& error) {
    struct Entry {
        uint8_t code;
        const char* text;
        bool error;
    };
    // The older build's texts where they differ from "<text> (ec=0x..)".
    struct Older {
        uint8_t code;
        const char* text;
    };
    static const Entry kTable[] = {
        {0x31, "Bad probe signal quality", true},
        {0x32, "No probe found", true},
        {0x33, "Probe connected but there is no communication to probe", true},
        {0x34, "Probe connected but the parameter set is wrong", true},
        {0x35, "Unprogramed probe found", true},
        {0x36, "Probe OK", false},
        {0x37, "Flow sensor responsed to inquiry", false},
        {0x38, "Probe connected and successfully programmed", false},
        {0x93, "Flow Probe connected but there is no communication to the flow probe", true},
        {0x94, "Flow Probe Test byte error", true},
        {0x95, "No ident data", true},
        {0x96, "Flow sensor OK", false},
        {0x97, "No communication to flow probe. Flow sensor responsed to inquiry", true},
        {0x98, "NACK auf HandShake", true},
        {0x99, "Flow sensor connected and OK. No ATXOmega", true},
    };
    static const Older kOlderTexts[] = {
        {0x93, "Flow Probe connected but there is no communication to the flow probe."},
        {0x94, "Flow Probe  Test byte error."},
    };
    for (const Entry& e : kTable)
        if (e.code == code) {
            error = e.error;
            const std::string hex = "ec=0x" + Hex2(code);
            if constexpr (sdktraits::kProbeStatusCodeFirst) {
                std::string text = e.text;
                for (const Older& o : kOlderTexts)
                    if (o.code == code) text = o.text;
                return hex + ": " + text;
            }
            return std::string(e.text) + " (" + hex + ")";
        }
    error = true;
    return "Undefined probe status byte: " + std::to_string(code);
}

std::string TMainForm::LastProbeStatusText() {
    std::lock_guard<std::mutex> lock(ProbeTextLock());
    return gv::ProbeStatusText;
}

void TMainForm::DispProbeStatus(uint8_t code, bool log) {
    bool error = true;
    const std::string text = ProbeStatusCodeText(code, error);
    {
        std::lock_guard<std::mutex> lock(ProbeTextLock());
        gv::ProbeStatusText = text;
    }
    if (log) DispCommStatus(text);
    SetStatusPanelText(text, 1);
    DispStatusMessage(text, error ? 1 : 0);
}

namespace {

struct StateByte {
    int index;
    const char* label;
    std::vector<std::pair<int, const char*>> texts;
};

const std::vector<StateByte>& ConnectStateBytes() {
    static const std::vector<StateByte> kBytes = {
        {10,
         "Error bytes COUNTER:     ",
         {{0x03, "0x03->No  ACK  from  counter"},
          {0x04, "0x04->Counter  not  configurated"},
          {0x05, "0x05->Config  mode  not  set"},
          {0x06, "0x06->ODIV  not  set"},
          {0x07, "0x07->ODIV  and  config  mode  not  set"},
          {0x14, "0x14->Counter  configurated"}}},
        {11,
         "Error bytes NFI:         ",
         {{0x0A, "-0x0A>NF I  not  set"}, {0x1A, "0x1A->NF I  set"}}},
        {12,
         "Error bytes NFQ:         ",
         {{0x0B, "0x0B->NF Q  not  set"}, {0x1B, "0x1B->NF Q  set"}}},
        {13,
         "Error bytes SETTING:     ",
         {{0x0C, "0x0C->Platine (Counter NF I/Q)  not  set"},
          {0x1C, "0x1C->Platine  (Counter NF I/Q)  set"}}},
        {14,
         "Error bytes RTC:         ",
         {{0x02, "0x02->RTC  not  configurated"}, {0x12, "0x12->RTC  configurated"}}},
        {15,
         "Error bytes ATX:         ",
         {{0x08, "-0x08>ATX  does  not  run"}, {0x18, "0x18->ATX  ok"}}},
        {17, "Error bytes Anwendung:   ", {{1, "1->Halbrin"}, {2, "2->Tembra"}, {3, "3->Quillo"}}},
        {18,
         "Error bytes HWNr:        ",
         {{1, "1->Rev. 1.5 without IDT"},
          {2, "2->Rev. 1.5 with IDT and changes for Sender, Trigger_HW2_PC9"}}},
        {19,
         "Error bytes HWOK:        ",
         {{0, "0->Hardware check not ok"}, {255, "255->Hardware check ok"}}},
        {20, "Error bytes Trigger HW2: ", {{0, "0->keine Leitung"}, {1, "1->Leitung vorhanden"}}},
        {21, "Error bytes IDT:         ", {{0, "0->keine Leitung"}, {1, "1->Leitung vorhanden"}}},
    };
    return kBytes;
}

}  // namespace

void TMainForm::DispConnectErrorBytes(const uint8_t* answer) {
    std::vector<std::string> texts(ConnectStateBytes().size());
    DispProbeStatus(answer[16], true);
    for (size_t i = 0; i < texts.size(); ++i) {
        const StateByte& b = ConnectStateBytes()[i];
        texts[i] = "unknown  error  byte";
        for (const auto& [value, text] : b.texts)
            if (answer[b.index] == value) texts[i] = text;
    }
    for (size_t i = 0; i < texts.size(); ++i)
        DispCommStatus(ConnectStateBytes()[i].label + texts[i]);
}

void TMainForm::DispCommStatus(const std::string& text) {
    SDK_TRACE(rvlog::INFO, adc::kSource, "TMainForm::DispCommStatus") << text;
    gv::GuiLog(text);
}

void TMainForm::DispCommStatus(const char* text) {
    DispCommStatus(std::string(text ? text : ""));
}

void TMainForm::DispCommStatusAndPanel(const char* text) {
    DispCommStatus(text);
    SetStatusPanelText(text ? text : "", 1);
}

void TMainForm::LogByteArray(const char* title, const uint8_t* bytes, uint32_t count,
                             bool decimal) {
    std::string line = title ? title : "";
    line += decimal ? " (DEC): " : " (HEX): ";
    for (uint32_t i = 0; i < count; ++i)
        line += (decimal ? std::to_string(bytes[i]) : Hex2(bytes[i])) + ",";
    DispCommStatus(line);
}

void TMainForm::LogByteArrayTitled(const std::string& title, const uint8_t* bytes, uint32_t count,
                                   bool decimal) {
    LogByteArray(title.c_str(), bytes, count, decimal);
}

// ---- error and warning panel, operation errors ---------------------------------------------

void TMainForm::DispGeneralErrWarnMsg(const std::string& text, int32_t slot, bool error) {
    if (slot >= 0 && slot <= 2) MsgSlots[static_cast<size_t>(slot)] = text;
    GeneralErrWarnMsg.SetCaption(
        std::string(error ? "<FONT color=\"clRed\"  size=\"12\" face=\"Helvetica\">"
                          : "<FONT color=\"clBlack\"  size=\"12\" face=\"Helvetica\">") +
        EscapeHtml(text) + "</FONT>");
}

void TMainForm::ClearErrWarnSlot(int32_t slot) {
    if (slot >= 0 && slot <= 2)
        MsgSlots[static_cast<size_t>(slot)].clear();
    else
        for (std::string& s : MsgSlots) s.clear();
}

void TMainForm::DispOperationError(uint8_t board, int32_t code, const std::string& operation) {
    if (code >= 0) return;
    const std::string buffer = sdktrace::transportText(code);
    const size_t slot = board < gv::kMaxDevices ? board : 0;
    const std::string text = operation + " '" + gv::DeviceSlots[slot].serialNumber +
                             "' failed (Error code " + std::to_string(code) + ") \n" + buffer;
    DispGeneralErrWarnMsg(text, 2, true);
    if (!gv::QuietFlag.load()) ui::MessageDlg(text, ui::mtError, ui::mbOK, 0);
    gv::DeviceSlots[slot].uiState = 3;
    ApplyBoardUiState(3);
}

void TMainForm::GeneralErrWarnMsgDblClick(ui::TObject*) {
    const std::string text = "get/set parameter error code and messages\r\n" + MsgSlots[0] +
                             "\r\n" + MsgSlots[1] + "\r\n" + MsgSlots[2];
    RvAsciiDlg("Parameter Error Code and Messages", text.c_str(), 0);
}

// ---- board UI states -----------------------------------------------------------------------

void TMainForm::ApplyBoardUiState(int32_t code) {
    switch (code) {
        case 0:
        case 4:
            UiStateConnected();
            break;
        case 1:
        case 5:
            UiStateDisconnected();
            break;
        case 2:
            UiStateBoardsInconsistent();
            break;
        case 3:
            UiStateDeviceOpen();
            break;
        case 6:
            DisableWriteMenuItems();
            break;
        case 7:
            DisableWriteMenuItemsForBoards();
            break;
        default:
            break;
    }
}

namespace {

// One column of the state table; a missing value leaves the control as it is.
struct UiState {
    std::optional<bool> scanButton, scanItem, tools, boardCommands, start, stop, version,
        usbAudioEnabled, purge, revision, about, disconnect, identify, writeCalib, readCalib,
        reading, dataMenu, saveRaw;
    bool measuring = false;
    std::optional<uint8_t> gate;
    // The diagram window's stop button follows the stop row, except where the state leaves it.
    bool diagramStop = true;
};

void Apply(TMainForm& m, const UiState& s) {
    auto set = [](const std::optional<bool>& v, std::initializer_list<ui::TControl*> controls,
                  std::initializer_list<ui::TMenuItem*> items) {
        if (!v) return;
        for (ui::TControl* c : controls) c->SetEnabled(*v);
        for (ui::TMenuItem* i : items) i->SetEnabled(*v);
    };
    set(s.scanButton, {&m.tbtnScanAndConnect}, {});
    set(s.scanItem, {}, {&m.itemMenuScanconnect});
    set(s.tools, {&m.tbtnOpenParam, &m.tbtnSaveParam, &m.tbtnSetting, &m.tbtnExpertDialog},
        {&m.itemMenuDataexplorer, &m.itemMenuSetting});
    set(s.boardCommands,
        {&m.tbtnReadBoard, &m.tbtnReadBoardStd, &m.tbtnReadProbe, &m.tbtnHexViewer},
        {&m.itemMenuWriteboard, &m.itemMenuReadboard, &m.itemMenuWriteboardstd,
         &m.itemMenuReadboardstd, &m.itemMenuWriteprobe, &m.itemMenuReadprobe,
         &m.itemMenuReadHeaderData, &m.itemMenuRawHeaderHexView, &m.itemMenuSendExCommand0x90,
         &m.itemMenuSetWatchDogInterval, &m.itemMenuFlowSensorAutoAdjust});
    // The older form has none of these controls.
    if constexpr (sdktraits::kHasSdkOnlyControls) {
        set(s.boardCommands, {&m.tbtnReadBoardCalib},
            {&m.itemMenuCheckGainRange, &m.iteMenuSendConfigData0x91});
        set(s.identify, {}, {&m.itemMenuBoardIdentify});
    }
    set(s.start, {&m.tbtnStartReadingData}, {&m.itemMenuStartdata});
    set(s.stop, {&m.tbtnStopReadingData}, {&m.itemMenuStopdata});
    set(s.version, {&m.tbtnVersion}, {});
    m.tbtnAudioOnMearingLoop.SetVisible(s.measuring);
    m.tbtnAudioOffMearingLoop.SetVisible(s.measuring);
    m.tbtnAudioOnUsbLoop.SetVisible(!s.measuring);
    m.tbtnAudioOffUsbLoop.SetVisible(!s.measuring);
    set(s.usbAudioEnabled, {&m.tbtnAudioOnUsbLoop, &m.tbtnAudioOffUsbLoop}, {});
    set(s.purge, {}, {&m.itemMenuPurge});
    set(s.revision, {}, {&m.itemMenuRevision});
    set(s.about, {}, {&m.itemMenuAbout});
    set(s.disconnect, {}, {&m.itemMenuDisconnect});
    set(s.writeCalib, {}, {&m.itemMenuWritecalib});
    set(s.readCalib, {}, {&m.itemMenuReadcalib});
    set(s.reading, {&m.tbtnDataDiagrams, &m.tbtnExit, &m.MainPanel_StandardMode},
        {&m.itemMenuExit, &m.itemMenuCvtrawvoBinFile, &m.itemMenuLoadraw, &m.MenuInit,
         &m.MenuParameter});
    set(s.dataMenu, {}, {&m.MenuData});
    set(s.saveRaw, {}, {&m.itemMenuSaveraw});
    if (s.gate) m.ConnectedState = *s.gate;
    if (TDiagramForm* w = DiagramForm) {
        set(s.start, {&w->tbtnStartReadingData}, {});
        if (s.diagramStop) set(s.stop, {&w->tbtnStopReadingData}, {});
        set(s.reading, {&w->tbtnLoadraw}, {});
        set(s.dataMenu, {&w->tbtnSaveraw}, {});
        const int32_t n = std::clamp(gv::deviceCount.load(), 0, gv::kMaxDevices);
        for (int32_t b = 0; b < n; ++b)
            if (TScopeBase* f = w->GetScopeFrame(static_cast<uint8_t>(b)))
                set(s.reading, {&f->btnSaveCurrentData, &f->btnSaveScreenshot}, {});
    }
}

constexpr bool on = true, off = false;
using std::nullopt;

}  // namespace

void TMainForm::UiStateDisconnected() {
    Apply(*this, {on, on,  on,  off, off, off,     off,     off, off,   off,
                  on, off, off, off, off, nullopt, nullopt, off, false, 0});
}

void TMainForm::UiStateDeviceOpen() {
    Apply(*this, {nullopt, on, on,  off,     off, off,     off,     off, on,    off,
                  off,     on, off, nullopt, off, nullopt, nullopt, off, false, 0});
}

void TMainForm::UiStateConnectedNoParameters() {
    Apply(*this, {off, off, on,  off,     off, off,     on,      off, on,    on,
                  off, on,  off, nullopt, off, nullopt, nullopt, off, false, 0});
}

void TMainForm::UiStateConnected() {
    Apply(*this, {off, off, on, on,      on, off,     on,      on,      on,    on,
                  on,  on,  on, nullopt, on, nullopt, nullopt, nullopt, false, 1});
}

void TMainForm::UiStateHardwareFault() {
    Apply(*this, {nullopt, off, on,  off,     off, on,      off,     off, on,    on,
                  on,      on,  off, nullopt, off, nullopt, nullopt, off, false, 0});
}

void TMainForm::UiStateBoardsInconsistent() {
    Apply(*this, {off, off, on,      off, nullopt, on,      off,     off,   off, on,   on,
                  on,  off, nullopt, on,  nullopt, nullopt, nullopt, false, 0,   false});
}

void TMainForm::UiStateMeasuring() {
    Apply(*this, {off, off, off, off,     off, on,  off, nullopt, off,  off,
                  off, off, off, nullopt, off, off, on,  on,      true, nullopt});
    if (FormDebugDataExplorer) FormDebugDataExplorer->SetLogHold(true);
    ApplyDiagramWindowState(true);
}

void TMainForm::UiStateMeasurementStopped() {
    Apply(*this, {off, off, on,      on,      on, off, on, on,  on,    on,
                  on,  on,  nullopt, nullopt, on, on,  on, off, false, nullopt});
    if (FormDebugDataExplorer) FormDebugDataExplorer->SetLogHold(false);
    ApplyDiagramWindowState(false);
}

void TMainForm::ApplyDiagramWindowState(bool measuring) {
    TDiagramForm* w = DiagramForm;
    if (!w) return;
    // The offline bar stays hidden after a run as well; the older build's stop leaves it as the
    // run left it.
    if (measuring || !sdktraits::kOlderBuild) w->ToolBar_OfflineDataCtrl.SetVisible(false);
    // Live data: the title of a loaded file no longer applies.
    if (measuring) w->SetCaption(Caption());
    // The older build's window stays sizeable throughout.
    if constexpr (sdktraits::kFixedBorderWhileMeasuring)
        w->SetBorderStyle(measuring ? ui::bsDialog : ui::bsSizeable);
    w->SetCloseEnabled(!measuring);
}

void TMainForm::DisableWriteMenuItems() {
    itemMenuWriteboard.SetEnabled(false);
    itemMenuWriteboardstd.SetEnabled(false);
    itemMenuWriteprobe.SetEnabled(false);
}

// ---- parameter field events ----------------------------------------------------------------

void TMainForm::ParamFieldKeyDown(ui::TObject* sender, uint16_t& key, ui::TShiftState) {
    MarkProbeFieldsEdited(sender);
    if (key == ui::VK_RETURN) RefreshAll(this);
}

void TMainForm::ParamFieldUpDownClick(ui::TObject* sender) {
    MarkProbeFieldsEdited(sender);
    RefreshAll(this);
}

std::array<double, 6> TMainForm::ProbeFieldValues() const {
    return {static_cast<double>(Probe_Parameter_Color.ItemIndex()),
            Probe_Parameter_Serial.FloatValue(),
            static_cast<double>(Probe_Parameter_Probe_Type.ItemIndex()),
            Probe_Parameter_Number.FloatValue(),
            Probe_Parameter_Calib_A.FloatValue(),
            Probe_Parameter_Calib_B.FloatValue()};
}

void TMainForm::SetProbeFieldValue(int32_t k, double v) {
    const bool update = UpdateEnabled;
    UpdateEnabled = false;
    switch (k) {
        case 0:
            Probe_Parameter_Color.SetItemIndex(static_cast<int32_t>(v));
            break;
        case 1:
            Probe_Parameter_Serial.SetFloatValue(v);
            break;
        case 2:
            Probe_Parameter_Probe_Type.SetItemIndex(static_cast<int32_t>(v));
            break;
        case 3:
            Probe_Parameter_Number.SetFloatValue(v);
            break;
        case 4:
            Probe_Parameter_Calib_A.SetFloatValue(v);
            break;
        case 5:
            Probe_Parameter_Calib_B.SetFloatValue(v);
            break;
        default:
            break;
    }
    UpdateEnabled = update;
}

void TMainForm::MarkProbeFieldsGiven(const std::array<double, 6>& before) {
    const std::array<double, 6> now = ProbeFieldValues();
    for (size_t k = 0; k < now.size(); ++k)
        if (now[k] != before[k])
            ProbeFieldsBoard.Give(20 + static_cast<int32_t>(k), SingleSelectedBoard());
}

int32_t TMainForm::SingleSelectedBoard() const {
    return SelectedBoards.size() == 1 ? SelectedBoards.front() : -1;
}

void TMainForm::MarkParamGiven(int32_t index) {
    const int32_t board = SingleSelectedBoard();
    BoardFieldsBoard.Give(index, board);
    ProbeFieldsBoard.Give(index, board);
    CalibFieldsBoard.Give(index, board);
}

void TMainForm::MarkProbeFieldsEdited(ui::TObject* sender) {
    auto* c = dynamic_cast<ui::TControl*>(sender);
    const bool probeField =
        c && (c->Parent() == &AdvGroupBox_VOKSensor || c->Parent() == &AdvGroupBox_FlowSensor);
    if (probeField && SelectedBoards.size() == 1) ProbeFieldsBoard = SelectedBoards.front();
}

void TMainForm::Timing_Freq_MHzSelect(ui::TObject*) {
    RefreshAll(this);
}

void TMainForm::Timing_Sender_EnabledClick(ui::TObject*) {
    if (!FormReady) return;
    // The sender mode decides, not the box: no cycles to set for a continuous wave.
    const bool cw = (*gv::ftrans_arr_ref)[1] == 1.0f;
    Timing_Cycles.SetEnabled(!cw);
    Timing_Cycles.SetColor(cw ? ui::TColor{0x808080} : ui::clWindow);
    RefreshAll(this);
}

void TMainForm::Timing_Receiver_EnabledClick(ui::TObject*) {
    if (!FormReady) return;
    Timing_Receiver_Start_Time.SetEnabled(Timing_Receiver_Enabled.Checked());
    Timing_Receiver_Gate_Size.SetEnabled(Timing_Receiver_Enabled.Checked());
    RefreshAll(this);
}

void TMainForm::Timing_Peak_Detector_EnabledClick(ui::TObject*) {
    if (!FormReady) return;
    Timing_Peak_Detector_Start_Time.SetEnabled(Timing_Peak_Detector_Enabled.Checked());
    Timing_Peak_Detector_Gate_Size.SetEnabled(Timing_Peak_Detector_Enabled.Checked());
    RefreshAll(this);
}

void TMainForm::DispTimingChart() {
    HwParam chart;
    chart.Build(gv::para_arr_ref->data());
    ExplorerShowTimingChart(chart);
}

// ---- flow sensor and refresh after a read --------------------------------------------------

void TMainForm::DispFlowSensorParam() {
    if (gv::LastProbeStatus != 0x96) return;
    std::copy_n(gv::para_arr_ref->begin(), 54, gv::FlowSensorIdentity.begin());
    const auto& r = gv::FlowSensorIdentity;
    const unsigned hw = r[12] * 256u + r[11];
    const unsigned sw = r[18] * 256u + r[17];
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", hw);
    Flow_Parameter_HWVer.SetText(text);
    std::snprintf(text, sizeof text, "0x%04X", sw);
    Flow_Parameter_SWVer.SetText(text);
    if constexpr (sdktraits::kFlowSensorIntoRecord) {
        auto& f = *gv::ftrans_arr_ref;
        f[47] = static_cast<float>(hw);
        f[48] = static_cast<float>(sw);
    }
    Flow_Parameter_ATTVer.SetText(std::to_string(r[19] / 10) + "." + std::to_string(r[19] % 10) +
                                  "." + std::to_string(r[20]));
    DispStatusMessage("Flow Sensor OK", 0);
    Flow_Parameter_Color.SetText(std::to_string(r[0]));
    const uint32_t serial = static_cast<uint32_t>(r[13]) | (static_cast<uint32_t>(r[14]) << 8) |
                            (static_cast<uint32_t>(r[15]) << 16) |
                            (static_cast<uint32_t>(r[16]) << 24);
    Flow_Parameter_SerialNumber.SetText(std::to_string(serial));
    Flow_Parameter_Size.SetText(std::to_string(r[10]));
    std::string ident;
    for (int i = 1; i <= 18; ++i)
        ident += (i > 1 ? "," : "") + std::to_string(r[static_cast<size_t>(i)]);
    Flow_Parameter_Ident.SetText(ident);
    if constexpr (sdktraits::kFlowSensorIntoRecord)
        (*gv::ftrans_arr_ref)[45] = static_cast<float>(serial);
}

void TMainForm::UpdateUiAfterReadParam() {
    UpdateUiAfterReadParam(R4O3_GlobalVars::LastParamArray().data());
}

void TMainForm::UpdateUiAfterReadParam(const uint8_t* received) {
    static const char* const tag = "TMainForm::UpdateUiAfterReadParam";
    BoardFieldsBoard = SingleSelectedBoard();
    // The probe fields now hold what this array carries: of a known probe only if it is that
    // board's.
    if (ProbeFieldsBoard != BoardFieldsBoard) ProbeFieldsBoard = -1;
    gv::LastProbeStatus = received[51];
    DispProbeStatus(gv::LastProbeStatus, false);
    TraceInfo(tag, "Probe status: 0x" + Hex2(gv::LastProbeStatus) + "(" +
                       std::to_string(gv::LastProbeStatus) + "): " + LastProbeStatusText());
    if constexpr (sdktraits::kReadRebuildsCalib) {
        gv::ClearParameterArrays();
        GetBoardCalibParamFromUiFields();
    }
    std::copy_n(received, 256, gv::para_arr_ref->begin());
    DispTimingChart();
    {
        std::string dump = "Dll's param array: ";
        for (size_t i = 0; i < 256; ++i) dump += std::to_string((*gv::para_arr_ref)[i]) + ",";
        TraceInfo(tag, dump);
    }
    TraceInfo(tag, "Converting param->ftrans");
    TraceInfo(tag, std::string(sdktraits::kOrigFtrans) + ": " + FloatsText(*gv::ftrans_arr_ref));
    cvtUsbArray2UiInput();
    TraceInfo(tag,
              std::string(sdktraits::kConvertedFtrans) + ": " + FloatsText(*gv::ftrans_arr_ref));
    SetUpdateEnabled(false);
    SetInputParamToUiFields(false, false);
    SetProbeParamToUiFields();
    SetUpdateEnabled(true);
    ExplorerShowUiParams(true);
    DispFlowSensorParam();
    UpdateEnabled = false;
    SetInputParamToUiFields(true, true);
    UpdateEnabled = true;
    DispTimingChart();
    ExplorerShowUiParams(false);
}
