/*
 * Runs the window that plots scope frames per board or a single spectrogram, and switches raw-data
 * saving on and off. A domain choice goes from the radio buttons to rbDomainClick, which sets up
 * each board through SetupScope or SetupSpectrogram and ends in ArrangeDiagrams for the layout.
 * Settings travel between the ini file and the controls; SetIniFile has to come before
 * ReadSettings if the values are to come from that file. State shared with the rest of the program
 * lives in Globalvariables: the display hold raised during layout work, the raw file names behind
 * their lock, and the flag that turns saving on.
 */
#include "Adc_diagrams.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>

#include "ControlPanelDlg.h"
#include "FormLink.h"
#include "Globalvariables.h"
#include "QurimBox.h"
#include "runvel.h"
#include "sdk_trace.h"
#include "sys.h"

namespace gv = Globalvariables;

TDiagramForm* DiagramForm = nullptr;

namespace {

constexpr const char* kSource = "ADC_Diagrams";
constexpr const char* kSetting = "DiagramSetting";
constexpr const char* kSpect = "ScopeSpectrogram";
constexpr int kSampleLimit = 1024;

void Info(const char* tag, const std::string& text) {
    SDK_TRACE(rvlog::INFO, kSource, tag) << text;
    gv::GuiLog(text);
}

// Raises the display hold for a layout or set-up and lowers it at the end, also when the
// routine leaves by an exception.
struct LayoutBusy {
    // The hold is a flag, not a counter: when an inner LayoutBusy ends, the hold is down even
    // though an outer one is still alive. Code that needs it after such a nested call must raise
    // it again, as the trend set-up does.
    LayoutBusy() { gv::DisplayHold.exchange(1); }
    ~LayoutBusy() { gv::DisplayHold.exchange(0); }
};

// The shortest general decimal form of a number: 12500, -12500, 0.5.
std::string ShortestText(double v) {
    // to_chars picks the shorter of fixed and exponent notation, so 100000 becomes 1e+05. The
    // shortest form of a double fits easily into 64 characters, which is why the result code is
    // not looked at.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Turns the exception for text that is no number into an empty result, so WriteSettings can skip
// that one value and go on.
std::optional<double> NumberOf(const std::string& text) {
    try {
        return ui::StrToFloat(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

int32_t Truncated(double v) {
    // NaN, infinities and values outside the int32 range give -1, since casting them would be
    // undefined behaviour. -1 matches no connector and no domain, so the callers treat it as no
    // choice. Otherwise the fraction is cut towards zero: 1.9 gives 1 and -0.5 gives 0.
    if (!std::isfinite(v) || v > 2147483647.0 || v < -2147483648.0) return -1;
    return static_cast<int32_t>(std::trunc(v));
}

// A null box counts as unchecked, which lets ArrangeDiagrams ask even when there is no control
// panel.
bool Checked(const ui::TCheckBox* box) {
    return box && box->Checked();
}

void Bare(ui::TPanel& p) {
    p.SetShowCaption(false);
    p.SetBevelOuter(ui::bvNone);
}

// Whether a file of that (Windows-1252) name exists.
bool NameTaken(const std::string& name) {
    // With the error_code overload a failed query does not throw; it counts as a name that is
    // free.
    std::error_code ec;
    return std::filesystem::exists(sys::pathFromCp1252(name), ec);
}

// A value table made empty with its header line; a table that cannot be made stays absent.
void CreateTable(const std::string& name, const std::string& header) {
    sys::writeFile(sys::pathFromCp1252(name), header + "\n");
}

// Makes 102 column names: the 2 leading ones, 20 frequencies, 20 pressures, then 20 groups of
// three. The last three are interleaved per index (State_P_0, State_ILC_0, PWM_Percent_0,
// State_P_1 and so on), and each name, the last included, ends with a semicolon.
std::string PressureHeader() {
    std::string h = "Frame_Number;Time_Stamp_ms;";
    for (int i = 0; i < 20; ++i) h += "Mean_Freq_" + std::to_string(i) + ";";
    for (int i = 0; i < 20; ++i) h += "Pressure_mmHg_" + std::to_string(i) + ";";
    for (int i = 0; i < 20; ++i)
        h += "State_P_" + std::to_string(i) + ";State_ILC_" + std::to_string(i) + ";PWM_Percent_" +
             std::to_string(i) + ";";
    return h;
}

std::string TembraHeader() {
    // 42 columns here: the same two leading names and 40 frequencies, again with a semicolon after
    // the last.
    std::string h = "Frame_Number;Time_Stamp_ms;";
    for (int i = 0; i < 40; ++i) h += "Mean_Freq_" + std::to_string(i) + ";";
    return h;
}

}  // namespace

TDiagramForm::TDiagramForm(ui::TComponent* owner) : ui::TForm(owner) {
    Build();
    // Gives IniFile a non-null start, which SetIniFile requires before it accepts another file.
    // ConfigDiagrams comes last because it works on the frames and panels that Build sets up.
    IniFile = &ownIniFile_;
    SelectedConnector.store(0);
    gv::DisplayHold.exchange(0);
    ConfigDiagrams();
}

TDiagramForm::~TDiagramForm() {
    // The global is cleared only when it points at this form, so destroying one instance does not
    // drop a pointer to another.
    if (DiagramForm == this) DiagramForm = nullptr;
}

void TDiagramForm::Build() {
    SetName("DiagramForm");
    SetBounds(0, 0, 975, 617);
    SetConstraints(ui::TSizeConstraints{991, 578, 0, 0});
    SetPosition(ui::poScreenCenter);
    SetKeyPreview(true);
    Font().SetName("Tahoma");
    Font().SetSize(8);
    ownIniFile_.SetName("IniFile");

    ToolBar.SetName("ToolBar");
    ToolBar.SetParent(this);
    ToolBar.SetBounds(0, 0, 975, 30);
    ToolBar.SetAlign(ui::alTop);
    ToolBar.SetShowCaptions(true);
    ToolBar.SetButtonHeight(28);
    ToolBar.SetButtonWidth(40);
    struct Btn {
        ui::TToolButton& b;
        const char* name;
        const char* caption;
        const char* hint;
    };
    const Btn buttons[] = {
        {tbtnStartReadingData, "tbtnStartReadingData", "Start", "start read raw data"},
        {tbtnStopReadingData, "tbtnStopReadingData", "Stop", "stop read raw data"},
        {tbtnSep1, "tbtnSep1", nullptr, nullptr},
        {tbtnLoadraw, "tbtnLoadraw", "Load Raw", "load raw data from file"},
        {tbtnSaveraw, "tbtnSaveraw", "Save Raw", "save raw data to file"},
    };
    // A row without a hint is the separator: it gets its style and skips caption and hint, which
    // are null there.
    for (const Btn& b : buttons) {
        b.b.SetName(b.name);
        b.b.SetParent(&ToolBar);
        if (!b.hint) {
            b.b.SetStyle(ui::tbsSeparator);
            continue;
        }
        b.b.SetCaption(b.caption);
        b.b.SetHint(b.hint);
        b.b.SetShowHint(true);
    }
    // Both stay disabled until Resize, which is also bound to OnShow, fetches their real states.
    tbtnStartReadingData.SetEnabled(false);
    tbtnStopReadingData.SetEnabled(false);
    // A check-style button can stay pressed; SetSaveButton sets that state to show that saving is
    // running.
    tbtnSaveraw.SetStyle(ui::tbsCheck);
    tbtnStartReadingData.OnClick = [this](ui::TObject* s) { tbtnStartReadingDataClick(s); };
    tbtnStopReadingData.OnClick = [this](ui::TObject* s) { tbtnStopReadingDataClick(s); };
    tbtnSaveraw.OnClick = [this](ui::TObject* s) { tbtnSaveRawDataClick(s); };
    tbtnLoadraw.OnClick = [this](ui::TObject* s) { tbtnLoadrawClick(s); };
    ToolBar.ArrangeButtons();

    MainPanel_RawDataDiagram.SetName("MainPanel_RawDataDiagram");
    MainPanel_RawDataDiagram.SetParent(this);
    MainPanel_RawDataDiagram.SetAlign(ui::alClient);
    MainPanel_RawDataDiagram.SetAlignWithMargins(true);
    MainPanel_RawDataDiagram.SetMargins(ui::TRect{5, 5, 5, 0});
    Bare(MainPanel_RawDataDiagram);

    PanelDiagramOptions.SetName("PanelDiagramOptions");
    PanelDiagramOptions.SetParent(&MainPanel_RawDataDiagram);
    PanelDiagramOptions.SetBounds(0, 0, 965, 24);
    PanelDiagramOptions.SetAlign(ui::alTop);
    PanelDiagramOptions.Font().SetName("Tahoma");
    PanelDiagramOptions.Font().SetSize(12);
    Bare(PanelDiagramOptions);
    struct Group {
        ui::TPanel& panel;
        const char* name;
        int left, width;
        ui::TLabel& label;
        const char* labelName;
        const char* labelText;
    };
    for (const Group& g :
         {Group{PanelConnector, "PanelConnector", 0, 240, LabelConnector, "LabelConnector",
                "Connector"},
          Group{PanelDomain, "PanelDomain", 240, 300, LabelDomain, "LabelDomain", "Domain"}}) {
        g.panel.SetName(g.name);
        g.panel.SetParent(&PanelDiagramOptions);
        g.panel.SetBounds(g.left, 0, g.width, 24);
        g.panel.SetAlign(ui::alLeft);
        Bare(g.panel);
        g.label.SetName(g.labelName);
        g.label.SetParent(&g.panel);
        g.label.SetAutoSize(false);
        g.label.SetLayout(ui::tlCenter);
        g.label.SetBounds(6, 0, 90, 24);
        g.label.SetCaption(g.labelText);
    }
    struct Radio {
        ui::TRadioButton& rb;
        ui::TPanel& panel;
        const char* name;
        const char* caption;
        const char* hint;
        int left, width;
    };
    const Radio radios[] = {
        {rbConnector1, PanelConnector, "rbConnector1", "C1", "Connector 1: Can be bubble or flow",
         100, 60},
        {rbConnector2, PanelConnector, "rbConnector2", "C2", "Connector 2: Can be flow", 170, 60},
        {rbDomainT, PanelDomain, "rbDomainT", "T", "Signal in time domain", 100, 50},
        {rbDomainF, PanelDomain, "rbDomainF", "F", "Signal in frequency domain", 160, 50},
        {rbDomainTF, PanelDomain, "rbDomainTF", "TF",
         "Signal in time frequency domain (spectrogram)", 220, 70},
    };
    for (const Radio& r : radios) {
        r.rb.SetName(r.name);
        r.rb.SetParent(&r.panel);
        r.rb.SetBounds(r.left, 0, r.width, 24);
        r.rb.SetCaption(r.caption);
        r.rb.SetHint(r.hint);
        r.rb.SetShowHint(true);
    }
    // Checked before the handlers are bound: the initial state runs nothing.
    rbConnector1.SetChecked(true);
    rbDomainT.SetChecked(true);
    for (ui::TRadioButton* rb : {&rbConnector1, &rbConnector2})
        rb->OnClick = [this](ui::TObject* s) { rbConnectorClick(s); };
    for (ui::TRadioButton* rb : {&rbDomainT, &rbDomainF, &rbDomainTF})
        rb->OnClick = [this](ui::TObject* s) { rbDomainClick(s); };

    RawDataDiagram_PanelScopes.SetName("RawDataDiagram_PanelScopes");
    RawDataDiagram_PanelScopes.SetParent(&MainPanel_RawDataDiagram);
    RawDataDiagram_PanelScopes.SetAlign(ui::alClient);
    Bare(RawDataDiagram_PanelScopes);
    struct Frame {
        ui::TFrame& f;
        const char* name;
        ui::TAlign align;
    };
    // The frames are members of this form but are built apart from the component list, so each is
    // inserted before it gets its parent. The height of 190 is only a start value; ArrangeDiagrams
    // works out the real one for the visible scopes.
    for (const Frame& f : {Frame{FrameScope1, "FrameScope1", ui::alTop},
                           Frame{FrameScope2, "FrameScope2", ui::alClient},
                           Frame{FrameScope3, "FrameScope3", ui::alBottom},
                           Frame{FrameSpect, "FrameSpect", ui::alBottom}}) {
        f.f.SetName(f.name);
        InsertComponent(&f.f);
        f.f.SetParent(&RawDataDiagram_PanelScopes);
        f.f.SetHeight(190);
        f.f.SetAlign(f.align);
    }
    // Matches the time domain checked above, in which the spectrogram is hidden.
    FrameSpect.SetVisible(false);

    ToolBar_OfflineDataCtrl.SetName("ToolBar_OfflineDataCtrl");
    ToolBar_OfflineDataCtrl.SetParent(this);
    ToolBar_OfflineDataCtrl.SetBounds(0, 587, 975, 30);
    ToolBar_OfflineDataCtrl.SetAlign(ui::alBottom);
    ToolBar_OfflineDataCtrl.SetVisible(false);
    Bare(ToolBar_OfflineDataCtrl);
    BuildOfflineBar();

    OnClose = [this](ui::TObject* s, ui::TCloseAction& a) { FormClose(s, a); };
    OnDestroy = [this](ui::TObject* s) { FormDestroy(s); };
    OnResize = [this](ui::TObject* s) { Resize(s); };
    OnShow = [this](ui::TObject* s) { Resize(s); };
}

// ---- set-up ---------------------------------------------------------------------------------

void TDiagramForm::ConfigDiagrams() {
    const int32_t id = gv::FirmwareIdentity.load();
    // Sorts the firmware identities into groups that decide how many channel boxes a frame shows:
    // 1, 4 and 6 get three, 3 and 5 get two. Identity 7 gets three, or two when
    // kIdentitySetsOptionBar is false.
    const bool old = id == 1 || id == 4 || id == 6;
    // The older build sets identity 7 up like 3 and 5, and leaves the option bar as designed.
    const bool fw35 = id == 3 || id == 5 || (!sdktraits::kIdentitySetsOptionBar && id == 7);
    // An identity outside these groups ends in a message, and the option bar and channel boxes
    // stay as they were.
    if (!old && !fw35 && id != 7) {
        adc::ShowQurimBox(UndefinedIdentityText(id));
        return;
    }
    if constexpr (sdktraits::kIdentitySetsOptionBar) {
        PanelDiagramOptions.SetEnabled(id != 7);
        PanelDiagramOptions.SetVisible(id != 7);
    }
    // The clamp keeps the board index inside the range of frames; with no devices the loop does
    // nothing.
    const int32_t n = std::clamp(gv::deviceCount.load(), 0, gv::kMaxDevices);
    for (int32_t b = 0; b < n; ++b) {
        TScopeBase* f = GetScopeFrame(static_cast<uint8_t>(b));
        const int shown = fw35 ? 2 : 3;
        for (int i = 0; i < 5; ++i) {
            f->ShowChannelCheckBox(i, i < shown);
            // A box that is hidden here is also unchecked, except for identities 1, 4 and 6, which
            // keep the state. With identity 3, boxes 2, 3 and 4 are hidden and cleared; with
            // identity 1, boxes 3 and 4 are hidden only.
            if (!old && i >= shown) f->ChannelBox(i).SetChecked(false);
        }
    }
}

// Switches the form and its three scope frames to another ini file, each frame with its own
// section. Nothing is loaded here; the values arrive with ReadSettings. A null argument leaves
// everything as it was.
void TDiagramForm::SetIniFile(TRvIniFile* ini) {
    if (!IniFile || !ini) return;
    IniFile = ini;
    const char* sections[3] = {"Diagram1", "Diagram2", "Diagram3"};
    for (uint8_t b = 0; b < 3; ++b) {
        GetScopeFrame(b)->SetIniSection(sections[b]);
        GetScopeFrame(b)->SetIniFile(ini);
    }
}

void TDiagramForm::ReadSettings() {
    for (uint8_t b = 0; b < 3; ++b) GetScopeFrame(b)->ReadIni();
    // A missing key yields 1, which selects the second connector, although a newly built form
    // starts on the first.
    const int32_t connector = Truncated(IniFile->ReadFloat(kSetting, "SelectedConnector", 1));
    SelectedConnector.store(connector);
    // Another value checks neither button: the one checked before stays checked.
    if (connector == 0)
        rbConnector1.SetChecked(true);
    else if (connector == 1)
        rbConnector2.SetChecked(true);
    // Takes the selection back from the buttons, which corrects an unusable stored value. If the
    // file holds 5 and C1 was checked, SelectedConnector is 5 for a moment and then 0.
    rbConnectorClick(this);
    struct Limit {
        ui::TEdit& edit;
        const char* key;
        double def;
    };
    const Limit limits[] = {{FrameSpect.edtFreqMax, "SpectFreqMaxHz", 12500},
                            {FrameSpect.edtFreqMin, "SpectFreqMinHz", -12500},
                            {FrameSpect.edtThresMax, "SpectThresMax", 100},
                            {FrameSpect.edtThresMin, "SpectThresMin", 0}};
    // The edits are filled first and the numeric limits are parsed back from them below, so that
    // text and limits agree. The domain handler runs in between, before the new limits are in
    // place.
    for (const Limit& l : limits)
        l.edit.SetText(ShortestText(IniFile->ReadFloat(kSpect, l.key, l.def)));
    FrameSpect.cbUpdateImmediately.SetChecked(IniFile->ReadFloat(kSpect, "UpdateImmediately", 1) !=
                                              0);
    const int32_t domain = Truncated(IniFile->ReadFloat(kSetting, "Domain", 0));
    ui::TRadioButton* buttons[3] = {&rbDomainT, &rbDomainF, &rbDomainTF};
    // The range check protects the array index; for other values, including -1 from Truncated, the
    // button checked before stays. The handler is then called in either case, so the boards are
    // set up even if the choice did not change.
    if (domain >= 0 && domain <= 2) buttons[domain]->SetChecked(true);
    rbDomainClick(this);
    FrameSpect.FreqMinHz = static_cast<float>(ui::StrToFloat(FrameSpect.edtFreqMin.Text()));
    FrameSpect.FreqMaxHz = static_cast<float>(ui::StrToFloat(FrameSpect.edtFreqMax.Text()));
    FrameSpect.ThresMin = static_cast<float>(ui::StrToFloat(FrameSpect.edtThresMin.Text()));
    FrameSpect.ThresMax = static_cast<float>(ui::StrToFloat(FrameSpect.edtThresMax.Text()));
}

void TDiagramForm::WriteSettings() {
    // Each step on its own: one that fails (a full disc, an edit that holds no number) leaves
    // the others written.
    auto step = [](const char* what, const auto& f) {
        try {
            f();
        } catch (const std::exception& e) {
            SDK_TRACE(rvlog::WARN, kSource, "TDiagramForm::WriteSettings")
                << what << " not written: " << e.what();
        } catch (...) {
            SDK_TRACE(rvlog::WARN, kSource, "TDiagramForm::WriteSettings")
                << what << " not written";
        }
    };
    for (uint8_t b = 0; b < 3; ++b) step("Scope settings", [&] { GetScopeFrame(b)->WriteIni(); });
    // Refreshes the stored connector from the buttons before saving. If neither is checked, the
    // previous value is written again.
    if (rbConnector1.Checked())
        SelectedConnector.store(0);
    else if (rbConnector2.Checked())
        SelectedConnector.store(1);
    step("SelectedConnector",
         [&] { IniFile->WriteFloat(kSetting, "SelectedConnector", SelectedConnector.load()); });
    struct Limit {
        const ui::TEdit& edit;
        const char* key;
    };
    const Limit limits[] = {{FrameSpect.edtFreqMax, "SpectFreqMaxHz"},
                            {FrameSpect.edtFreqMin, "SpectFreqMinHz"},
                            {FrameSpect.edtThresMax, "SpectThresMax"},
                            {FrameSpect.edtThresMin, "SpectThresMin"}};
    for (const Limit& l : limits) {
        // The text is parsed outside the step so that the log can quote what the user typed. The
        // key then keeps its earlier value in the file.
        const std::optional<double> v = NumberOf(l.edit.Text());
        if (!v) {
            SDK_TRACE(rvlog::WARN, kSource, "TDiagramForm::WriteSettings")
                << l.key << " not written: \"" << l.edit.Text() << "\" is no number";
            continue;
        }
        step(l.key, [&] { IniFile->WriteFloat(kSpect, l.key, *v); });
    }
    step("UpdateImmediately", [&] {
        IniFile->WriteFloat(kSpect, "UpdateImmediately",
                            FrameSpect.cbUpdateImmediately.Checked() ? 1 : 0);
    });
    const int32_t domain = GetDomain();
    // With no domain button checked GetDomain returns -1; time domain is saved instead, so that
    // the file holds a valid choice.
    step("Domain", [&] { IniFile->WriteFloat(kSetting, "Domain", domain < 0 ? 0 : domain); });
}

void TDiagramForm::ArrangeDiagrams() {
    LayoutBusy busy;
    // Trend mode takes this branch too, because SetupScope checks the time button for it.
    if (rbDomainT.Checked() || rbDomainF.Checked()) {
        // Which scopes are visible is decided by the control panel's boxes; without a panel all
        // three are hidden.
        TCtrlPanelDlg* panel = CtrlPanelDlg;
        const bool show[3] = {Checked(panel ? &panel->ShowVok1 : nullptr),
                              Checked(panel ? &panel->ShowVok2 : nullptr),
                              Checked(panel ? &panel->ShowVok3 : nullptr)};
        const int n = show[0] + show[1] + show[2];
        TScopeBase* frames[3] = {&FrameScope1, &FrameScope2, &FrameScope3};
        // All alignments are released before new ones are given, so that the frames are docked
        // afresh and not moved one by one against old positions.
        for (int i = 0; i < 3; ++i) {
            frames[i]->SetAlign(ui::alNone);
            frames[i]->SetVisible(show[i]);
        }
        FrameScope3.SetAlign(ui::alBottom);
        FrameScope2.SetAlign(ui::alClient);
        FrameScope1.SetAlign(ui::alTop);
        RawDataDiagram_PanelScopes.SetAlign(ui::alClient);
        PanelDiagramOptions.SetAlign(ui::alTop);
        for (TScopeBase* f : frames) {
            f->SetAlignWithMargins(true);
            f->SetMargins(ui::TRect{0, 1, 0, 1});
        }
        if (n > 0) {
            // Splits the panel height among the n visible scopes. With a height of 600 and three
            // scopes this is (600 - 6) / 3 + 2 = 200. Integer division can leave a few pixels
            // over: 571 gives 190 each, 570 in total. The check for n > 0 avoids a division by
            // zero.
            const int h = (RawDataDiagram_PanelScopes.Height() - 2 * n) / n + 2;
            for (int i = 0; i < 3; ++i)
                if (show[i]) frames[i]->SetHeight(h);
        }
        FrameSpect.SetVisible(false);
    } else if (rbDomainTF.Checked()) {
        FrameScope1.SetVisible(false);
        FrameScope2.SetVisible(false);
        FrameScope3.SetVisible(false);
        FrameSpect.SetVisible(true);
        FrameSpect.SetAlign(ui::alClient);
    }
}

// Maps a board index to its frame; from 3 upwards the result is null, so callers must stay below
// that or check, as SetupScope does.
TScopeBase* TDiagramForm::GetScopeFrame(uint8_t board) {
    switch (board) {
        case 0:
            return &FrameScope1;
        case 1:
            return &FrameScope2;
        case 2:
            return &FrameScope3;
        default:
            return nullptr;
    }
}

int32_t TDiagramForm::GetDomain() const {
    if (rbDomainT.Checked()) return 0;
    if (rbDomainF.Checked()) return 1;
    if (rbDomainTF.Checked()) return 2;
    return -1;
}

void TDiagramForm::SetupTimeDomainScope(uint8_t board) {
    SetupScope(board, 0);
}
void TDiagramForm::SetupFrequencyDomainScope(uint8_t board) {
    SetupScope(board, 1);
}
void TDiagramForm::SetupTrendScope(uint8_t board) {
    SetupScope(board, 2);
}

// Prepares one board's frame for mode 0 (time), 1 (frequency) or 2 (trend). An unknown board
// returns before the hold is raised. Trend mode may re-enter this method through the domain
// handler, but only with mode 0, so the nesting ends after one level.
void TDiagramForm::SetupScope(uint8_t board, int mode) {
    TScopeBase* frame = GetScopeFrame(board);
    if (!frame) return;
    LayoutBusy busy;
    ui::TRadioButton* domains[3] = {&rbDomainT, &rbDomainF, &rbDomainTF};
    if (mode == 2) {
        if (!rbDomainT.Checked()) {
            // The domain choice runs the time set-up of every board and the layout, which
            // enable the domain buttons and lower the hold at their end: both are set again
            // for the rest of this set-up.
            rbDomainT.SetChecked(true);
            gv::DisplayHold.exchange(1);
        }
        for (ui::TRadioButton* b : domains) b->SetEnabled(false);
        PanelDomain.SetEnabled(false);
    } else {
        PanelDomain.SetEnabled(true);
        for (ui::TRadioButton* b : domains) b->SetEnabled(true);
    }
    PanelConnector.SetEnabled(true);
    rbConnector1.SetEnabled(true);
    rbConnector2.SetEnabled(true);
    PanelDiagramOptions.Invalidate();

    frame->SetPlotMode(mode);
    frame->ApplyXYScale();
    // Old points are dropped because they belong to the previous mode and would be drawn against
    // the wrong axis.
    frame->ClearAllChannels();
    // Converts microseconds to milliseconds: a period of 100 gives a step of 0.1 on the time axis.
    // In frequency mode the step is 1.
    const double factor = static_cast<double>(gv::DeviceSlots[board].prtMicroseconds) * 0.001;
    frame->SR = mode == 1 ? 1.0 : factor;
    for (int i = 0; i < frame->Scope.ChannelCount(); ++i)
        frame->Scope.Channels(i).SetMaxPoints(kSampleLimit);
    frame->Scope.XAxis().SetTitle(mode == 0   ? "Time [ms]"
                                  : mode == 1 ? "Frequency [Hz]"
                                              : "Time [s]");
    struct Box {
        const char* caption;
        const char* hint;
    };
    if (mode == 0 || mode == 1) {
        // A null caption marks a box that this mode does not use; it is emptied and hidden. Time
        // mode therefore shows boxes 0, 1 and 3, and frequency mode shows 0 and 1.
        const Box time[5] = {
            {"I", "I"}, {"Q", "Q"}, {nullptr, nullptr}, {"MAG", "MAG"}, {nullptr, nullptr}};
        const Box freq[5] = {{"FFT", "FFT"},
                             {"AVG", "Averaging of FFT"},
                             {nullptr, nullptr},
                             {nullptr, nullptr},
                             {nullptr, nullptr}};
        const Box* boxes = mode == 0 ? time : freq;
        for (int i = 0; i < 5; ++i) {
            ui::TCheckBox& cb = frame->ChannelBox(i);
            cb.SetCaption(boxes[i].caption ? boxes[i].caption : "");
            cb.SetHint(boxes[i].hint ? boxes[i].hint : "");
            frame->ShowChannelCheckBox(i, boxes[i].caption != nullptr);
        }
    } else {
        frame->ShowChannelCheckBox(-1, false);
    }
    frame->Scope.YAxis().SetDecimals(mode == 1 ? 2 : 0);
    // The captions and boxes were changed by code, so the frame's own visibility handler is run by
    // hand.
    frame->cbChannelVisibleClick(this);
}

void TDiagramForm::SetupSpectrogram(uint8_t board) {
    // There is one spectrogram, fed with the settings of board 0; calls for other boards return
    // without touching it.
    if (board > 0) return;
    LayoutBusy busy;
    FrameSpect.SetAlign(ui::alClient);
    // The column count is reset together with the picture and the channel, so that drawing starts
    // again from an empty spectrogram.
    FrameSpect.ColumnCount = 0;
    FrameSpect.Spect.Clear();
    FrameSpect.Scope.Channels(0).Clear();
    const float prt = static_cast<float>(gv::DeviceSlots[0].prtMicroseconds);
    // The period is passed on only when it differs from the current one.
    if (FrameSpect.SamplePeriodUs != prt) FrameSpect.SetSamplePeriod(prt);
    PanelDomain.SetEnabled(true);
    for (ui::TRadioButton* b : {&rbDomainT, &rbDomainF, &rbDomainTF}) b->SetEnabled(true);
    // The connector choice is locked while the spectrogram is set up; SetupScope enables it again
    // when a scope mode follows.
    PanelConnector.SetEnabled(false);
    rbConnector1.SetEnabled(false);
    rbConnector2.SetEnabled(false);
}

// ---- handlers -------------------------------------------------------------------------------

void TDiagramForm::FormClose(ui::TObject*, ui::TCloseAction& action) {
    WriteSettings();
    // Closing only hides the window, so the form and its state survive and it can be shown again.
    // The settings are saved here and once more on destruction.
    action = ui::caHide;
}

void TDiagramForm::FormDestroy(ui::TObject*) {
    WriteSettings();
}

void TDiagramForm::Resize(ui::TObject*) {
    bool start = false, stop = false;
    // If no button states are available, both buttons keep the state they had.
    if (sdkwin::FormReadingButtons(start, stop)) {
        tbtnStartReadingData.SetEnabled(start);
        tbtnStopReadingData.SetEnabled(stop);
    }
    ArrangeDiagrams();
}

void TDiagramForm::rbDomainClick(ui::TObject*) {
    const int32_t count = gv::deviceCount.load();
    // Before a device is known the count is below 1 and all three frames are set up; otherwise the
    // count is capped at the maximum.
    const int32_t n = count < 1 ? 3 : std::min(count, gv::kMaxDevices);
    if (rbDomainT.Checked()) {
        FrameSpect.SetVisible(false);
        for (int32_t b = 0; b < n; ++b) SetupTimeDomainScope(static_cast<uint8_t>(b));
    } else if (rbDomainF.Checked()) {
        FrameSpect.SetVisible(false);
        for (int32_t b = 0; b < n; ++b) SetupFrequencyDomainScope(static_cast<uint8_t>(b));
    } else if (rbDomainTF.Checked()) {
        FrameSpect.SetVisible(true);
        for (int32_t b = 0; b < n; ++b) {
            GetScopeFrame(static_cast<uint8_t>(b))->SetVisible(false);
            SetupSpectrogram(static_cast<uint8_t>(b));
        }
    }
    // Comes after the per-board set-up, which does not place the frames; this call gives them
    // visibility and height for the chosen domain.
    ArrangeDiagrams();
}

void TDiagramForm::rbConnectorClick(ui::TObject*) {
    // Stores 0 for C1, 1 for C2 and -1 if neither is checked.
    SelectedConnector.store(rbConnector1.Checked() ? 0 : rbConnector2.Checked() ? 1 : -1);
}

void TDiagramForm::tbtnStartReadingDataClick(ui::TObject* sender) {
    sdkwin::FormStartReading(sender);
}

void TDiagramForm::tbtnStopReadingDataClick(ui::TObject* sender) {
    sdkwin::FormStopReading(sender);
}

// ---- raw-data saving ------------------------------------------------------------------------

namespace {
const char* RawExtension(int32_t id) {
    // Identities 1, 2, 4 and 6 use one extension; every other value, known or not, falls to the
    // second.
    return (id == 1 || id == 2 || id == 4 || id == 6) ? "rawvo2" : "rawvo3";
}
}  // namespace

#if PLOVSET_BUILD
std::string TDiagramForm::RawFileNameAt(const std::string& folder, int32_t identity, int year,
                                        int month, int day, int hour, int minute, int second,
                                        int millisecond) {
    // Fixed-width fields make names sort by time. 5 March 2024, 07:08:09 and 12 ms gives
    // 2024-03-05_07-08-09-012.
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%d-%02d-%02d_%02d-%02d-%02d-%03d", year, month, day, hour,
                  minute, second, millisecond);
    return folder + "/RawData_" + stamp + "." + RawExtension(identity);
}
#endif

std::string TDiagramForm::MakeRawFileName() {
    const int32_t id = gv::FirmwareIdentity.load();
#if PLOVSET_BUILD
    int32_t year, month, day, hour, minute, second, ms;
    gv::GetLocalTimeParts(year, month, day, hour, minute, second, ms);
    return RawFileNameAt(gv::SdkWorkingFolder, id, year, month, day, hour, minute, second, ms);
#else
    return gv::SdkWorkingFolder + "/RawData_" + RvDateTimeAsStr(10) + "." + RawExtension(id);
#endif
}

void TDiagramForm::StartSavingRawData() {
    const std::string name = MakeRawFileName();
    // The last dot is the one before the extension, so dots in the folder name do no harm. The
    // split lets the device and counter parts go in between.
    const size_t dot = name.rfind('.');
    const std::string ext = name.substr(dot);
    const std::string base = name.substr(0, dot);
    // The older build keeps no value tables beside the raw files.
    const bool tables = !sdktraits::kRawNamesToTheMillisecond && gv::FirmwareIdentity.load() == 7;
    // A set of names that exists already gets a counter before each extension, so a new run
    // never appends to the files of an earlier one.
    auto names = [&](const std::string& suffix) {
        std::vector<std::string> v;
        for (int i = 0; i < gv::kMaxDevices; ++i)
            v.push_back(base + "_DEV" + std::to_string(i) + suffix + ext);
        v.push_back(base + "_Pressure" + suffix + ".txt");
        v.push_back(base + "_Tembra" + suffix + ".txt");
        return v;
    };
    // One taken name moves the whole set on, so the files of a run share the same counter. If
    // RawData_X_DEV1.rawvo3 exists, the next try is RawData_X_DEV0_1.rawvo3,
    // RawData_X_DEV1_1.rawvo3, RawData_X_Pressure_1.txt and so on.
    std::vector<std::string> set = names("");
    for (int k = 1; std::any_of(set.begin(), set.end(), NameTaken) && k < 10000; ++k)
        set = names("_" + std::to_string(k));
    {
        // The names are replaced as a group under the lock, so a reader that takes it sees either
        // the old set or the new one. The table names follow the device names in the set; indexes
        // 3 and 4 therefore rely on three devices. Empty table names mean that no tables are kept.
        std::lock_guard<std::mutex> lock(gv::RawFileNameLock());
        for (size_t i = 0; i < gv::kMaxDevices; ++i) gv::RawFileName[i] = set[i];
        gv::PressureTableName = tables ? set[3] : "";
        gv::TembraTableName = tables ? set[4] : "";
    }
    if (tables) {
        CreateTable(set[4], TembraHeader());
        CreateTable(set[3], PressureHeader());
    }
    std::string text = "Raw data will be saved into:";
    for (size_t i = 0; i < gv::kMaxDevices; ++i) text += "\r\n    " + set[i];
    Info("TDiagramForm::StartSavingRawData", text);
    // The header marks are reset before the flag is raised, because each new file needs its own
    // header. The flag goes up last, when names and tables are ready.
    for (uint8_t& w : gv::RawHeaderWritten) w = 0;
    gv::RawSaveFlag.exchange(1);
    SetSaveButton(true, "Saving Raw: " + base);
}

void TDiagramForm::StopSavingRawData() {
    // The reverse of the start: the flag drops first, and only then are the names cleared under
    // the lock.
    gv::RawSaveFlag.exchange(0);
    SetSaveButton(false, "Save Raw");
    std::lock_guard<std::mutex> lock(gv::RawFileNameLock());
    for (std::string& n : gv::RawFileName) n.clear();
    gv::PressureTableName.clear();
    gv::TembraTableName.clear();
}

void TDiagramForm::tbtnSaveRawDataClick(ui::TObject*) {
    // The shared flag decides the direction, not the button's pressed state, which is set
    // afterwards to match.
    if (gv::RawSaveFlag.load() > 0)
        StopSavingRawData();
    else
        StartSavingRawData();
    Info("TDiagramForm::tbtnSaveRawDataClick",
         "Save raw data flag: " + std::to_string(gv::RawSaveFlag.load()));
}

void TDiagramForm::SetSaveButton(bool down, const std::string& caption) {
    tbtnSaveraw.SetCaption(caption);
    tbtnSaveraw.SetDown(down);
    tbtnSaveraw.SetColor(down ? ui::clRed : ui::clBtnFace);
    ToolBar.ArrangeButtons();  // the button takes the width of its caption
}
