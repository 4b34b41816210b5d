/*
 * Builds a five-channel scope view with its option bar and connects the controls to the plot.
 * Samples enter through PlotChannel or SetChannelData, and RefreshView asks for a redraw. Range
 * edits and switches all end in ApplyXYScale, which lets XYScale check the input and then copies
 * the accepted result onto the axes. Settings live in the ini section named by NameDescription,
 * with one set of range keys per PlotMode, so the mode must be set before ranges are read or
 * written. Channel index, check box index and the tables' index are the same number.
 */
#include "ScopeBase.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <vector>

#include "Globalvariables.h"
#include "checked.h"
#include "sdk_traits.h"
#include "sys.h"

namespace {
// The channel boxes' width: 50 held the original's small box glyph; the view's indicator and
// bold 16-pixel font need 60 for "MAG" and "AVG".
constexpr int kBoxWidth = 60;
// The highlight colour as the settings store it (a system colour number).
constexpr ui::TColor kHighlight = -16777203;
// The point limit given to each channel.
constexpr size_t kMaxPoints = 1024;

// One channel's check box as it is first built. The colour is also the fallback when ReadIni finds
// none stored.
struct BoxSpec {
    const char* name;
    const char* caption;
    const char* hint;
    ui::TColor color;
    bool checked;
};
constexpr BoxSpec kBoxes[5] = {
    {"CheckBoxCh0", "Ch0", "original I signal", ui::clBlue, true},
    {"CheckBoxCh1", "Ch1", "original Q signal", ui::clRed, true},
    {"CheckBoxCh2", "Ch2", "original REF signal", ui::clLime, !sdktraits::kOlderBuild},
    {"CheckBoxCh3", "Ch3", "Magnitude = sqrt(I*I+Q*Q)", kHighlight, false},
    {"CheckBoxCh4", "Ch4", "Run Bubble Detector Algo", ui::clFuchsia, false},
};
// Scope channels as the form makes them.
constexpr ui::TColor kChannelColors[5] = {ui::clBlue, ui::clRed, ui::clLime, kHighlight,
                                          kHighlight};

// The C library's "%g" (6 significant digits, exponent "1e-05"), with "." whatever the locale.
std::string printfG(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    // to_chars writes no terminating zero, so the string is bounded by the returned end pointer.
    return std::string(buf, r.ptr);
}

template <class T>
std::vector<double> toDoubles(const void* p, int32_t n) {
    // The caller must pass at least n values of type T and an n that is not negative; PlotChannel
    // clamps its count first. Each sample is converted into a new vector, so the source may be
    // reused afterwards.
    const T* a = static_cast<const T*>(p);
    return std::vector<double>(a, a + n);
}
}  // namespace

TScopeBase::TScopeBase(ui::TComponent* owner) : ui::TFrame(owner) {
    Build();
    SetPlotMode(0);
    // Read only after Build, which adds the five channels; the loops and index checks below rely
    // on this count.
    channelCount_ = Scope.ChannelCount();
    Scope.XAxis().SetRange(0, 1024);
    Scope.XAxis().SetAutoScale(true);
    // All channels start hidden, whatever Build set; ConfigChannel or a click on a check box shows
    // them.
    for (int i = 0; i < channelCount_; ++i) Scope.Channels(i).SetVisible(false);
}

TScopeBase::~TScopeBase() = default;

void TScopeBase::Build() {
    SetName("FrameScopeBase");
    SetBounds(0, 0, 900, 360);
    MainCurvyPanel.SetName("MainCurvyPanel");
    MainCurvyPanel.SetParent(this);
    MainCurvyPanel.SetAlign(ui::alClient);
    MainCurvyPanel.SetShowCaption(false);
    MainCurvyPanel.SetBevelOuter(ui::bvNone);

    PanelDiagramOptions.SetName("PanelDiagramOptions");
    PanelDiagramOptions.SetParent(&MainCurvyPanel);
    PanelDiagramOptions.SetBounds(0, 0, 900, 29);
    PanelDiagramOptions.SetAlign(ui::alTop);
    PanelDiagramOptions.SetShowCaption(false);
    PanelDiagramOptions.SetBevelOuter(ui::bvNone);
    // The boxes line up from the right edge, Ch4 last; aligned once all are placed.
    PanelDiagramOptions.DisableAlign();
    for (int i = 0; i < 5; ++i) {
        ui::TCheckBox& b = ChannelBox(i);
        const BoxSpec& s = kBoxes[i];
        b.SetName(s.name);
        b.SetParent(&PanelDiagramOptions);
        // The rising left edges, 650 for Ch0, 770 for Ch2 and 890 for Ch4, give the right-aligned
        // boxes their order.
        b.SetBounds(650 + i * kBoxWidth, 0, kBoxWidth, 29);
        b.SetAlign(ui::alRight);
        b.SetCaption(s.caption);
        b.SetHint(s.hint);
        b.SetShowHint(true);
        b.Font().SetName("Helvetica");
        b.Font().SetHeight(16);
        b.Font().SetStyle(ui::fsBold);
        b.Font().SetColor(s.color);
        b.SetChecked(s.checked);
        b.OnClick = [this](ui::TObject* o) { cbChannelVisibleClick(o); };
    }
    PanelDiagramOptions.EnableAlign();
    PanelOptions.SetName("PanelOptions");
    PanelOptions.SetParent(&PanelDiagramOptions);
    PanelOptions.SetAlign(ui::alClient);
    PanelOptions.SetShowCaption(false);
    PanelOptions.SetBevelOuter(ui::bvNone);
    struct Button {
        ui::TSpeedButton& b;
        const char* name;
        const char* caption;
        const char* hint;
        int left;
    };
    for (const Button& s :
         {Button{btnSaveCurrentData, "btnSaveCurrentData", "Txt",
                 "save current data plotting in the diagram to ascii file", 3},
          Button{btnSaveScreenshot, "btnSaveScreenshot", "Png", "take a screenshot", 28}}) {
        s.b.SetName(s.name);
        s.b.SetParent(&PanelOptions);
        s.b.SetBounds(s.left, 3, 23, 23);
        s.b.SetCaption(s.caption);
        s.b.SetHint(s.hint);
        s.b.SetShowHint(true);
        s.b.Font().SetHeight(10);
    }
    btnSaveCurrentData.OnClick = [this](ui::TObject* o) { btnSaveCurrentDataClick(o); };
    btnSaveScreenshot.OnClick = [this](ui::TObject* o) { btnSaveScreenshotClick(o); };
    GridOnOff.SetName("GridOnOff");
    GridOnOff.SetParent(&PanelOptions);
    GridOnOff.SetBounds(56, 3, 60, 23);
    GridOnOff.SetCaption("Grid");
    GridOnOff.Font().SetName("Tahoma");
    GridOnOff.Font().SetHeight(16);
    GridOnOff.OnClick = [this](ui::TObject* o) { GridOnOffClick(o); };
    PanelScale.SetName("PanelScale");
    PanelScale.SetParent(&PanelOptions);
    PanelScale.SetBounds(120, 1, 470, 27);
    PanelScale.SetShowCaption(false);
    PanelScale.SetBevelOuter(ui::bvNone);
    XYScale.SetParent(&PanelScale);
    XYScale.SetBounds(0, 0, 470, 27);
    // These replace the handlers XYScale gave itself, which would check the input but never reach
    // the plot's axes. Binding OnChange also makes XYScale.ReadIni finish through this frame, so
    // loaded ranges are applied at once.
    for (ui::TEdit* e : {&XYScale.edtXMin, &XYScale.edtXMax, &XYScale.edtYMin, &XYScale.edtYMax}) {
        e->OnChange = [this](ui::TObject* o) { XYScaleChange(o); };
        e->OnKeyDown = [this](ui::TObject* o, uint16_t& k, ui::TShiftState sh) {
            XYScaleKeyDown(o, k, sh);
        };
    }
    XYScale.cbXAutoRange.OnClick = [this](ui::TObject* o) { XYScalecbXAutoRangeClick(o); };
    XYScale.cbYAutoRange.OnClick = [this](ui::TObject* o) { XYScalecbYAutoRangeClick(o); };

    PanelDiagram.SetName("PanelDiagram");
    PanelDiagram.SetParent(&MainCurvyPanel);
    PanelDiagram.SetAlign(ui::alClient);
    PanelDiagram.SetShowCaption(false);
    PanelDiagram.SetBevelOuter(ui::bvNone);
    Panel_Scope.SetName("Panel_Scope");
    Panel_Scope.SetParent(&PanelDiagram);
    Panel_Scope.SetAlign(ui::alClient);
    Panel_Scope.SetShowCaption(false);
    Panel_Scope.SetBevelOuter(ui::bvNone);
    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(&Panel_Scope);
    StatusBar.SetAlign(ui::alTop);
    // Two lines: a board's live text with all its parts is longer than the window is wide.
    StatusBar.SetHeight(36);
    StatusBar.SetHtml(true);
    StatusBar.SetSizeGrip(false);
    StatusBar.AddPanel().SetWidth(50);
    StatusBar.Panels(0).SetStyle(ui::psHTML);

    Scope.SetName("Scope");
    Scope.SetParent(&Panel_Scope);
    Scope.SetAlign(ui::alClient);
    Scope.SetAllowZoom(false);
    Scope.SetShowLegend(false);
    // Fed every frame: automatic axes keep their range while the frames fit it.
    Scope.SetAutoRangeHeld(true);
    Scope.YAxis().SetRange(0, 4096);
    Scope.YAxis().SetDecimals(0);
    Scope.YAxis().SetTitle("");  // "Amplitude [a.u.]" is hidden
    Scope.XAxis().SetTitle("Time [ms]");
    Scope.XAxis().SetTickStep(100);
    Scope.XAxis().SetDecimals(0);
    Scope.XAxis().OnCustomLabel = [this](ui::TObject* o, double v, std::string& l) {
        ScopeXAxisCustomLabel(o, v, l);
    };
    for (ui::TScopeAxis* a : {&Scope.XAxis(), &Scope.YAxis()}) {
        a->SetGridVisible(false);
        a->SetZeroLineVisible(false);
    }
    // Channels are addressed by the order they are added in, so this loop must follow the order of
    // the check boxes.
    for (int i = 0; i < 5; ++i) {
        ui::TScopeChannel& c = Scope.AddChannel(kBoxes[i].caption, kChannelColors[i]);
        c.SetVisible(i < 2);
        c.SetMaxPoints(kMaxPoints);
    }
    Scope.Channels(0).SetPointSize(5);
}

// The index must be 0 to 4 and is not checked here; the callers in this file keep to that range.
ui::TCheckBox& TScopeBase::ChannelBox(int i) {
    ui::TCheckBox* boxes[5] = {&CheckBoxCh0, &CheckBoxCh1, &CheckBoxCh2, &CheckBoxCh3,
                               &CheckBoxCh4};
    return *boxes[i];
}

// ---- settings -------------------------------------------------------------------------------

void TScopeBase::SetIniFile(TRvIniFile* ini) {
    // A null pointer is ignored and the earlier file stays in use. Nothing is loaded here; ReadIni
    // does that.
    if (!ini) return;
    IniFile = ini;
    XYScale.IniFile = ini;
    XYScale.IniSection = NameDescription;
}

void TScopeBase::SetPlotMode(int mode) {
    // The shown ranges must be saved while PlotMode still names the old mode. Going from 0 to 2
    // writes the "XYScale0" keys and then loads "XYScale2"; the other order would overwrite the
    // new mode's ranges. If an edit holds no number the write throws and the mode stays as it was.
    WriteScaleSettings();
    PlotMode = mode;
    ReadScaleSettings();
}

void TScopeBase::ReadScaleSettings() {
    if (!IniFile) return;
    XYScale.IniSection = NameDescription;
    XYScale.IniKey = "XYScale" + std::to_string(PlotMode);
    XYScale.ReadIni();
    // This key carries no mode, so all plot modes of a section share one sampling rate.
    SR = IniFile->ReadFloat(NameDescription, "SamplingRate", 0.04);
}

void TScopeBase::WriteScaleSettings() {
    if (!IniFile) return;
    XYScale.IniSection = NameDescription;
    XYScale.IniKey = "XYScale" + std::to_string(PlotMode);
    XYScale.WriteIni();
    IniFile->WriteFloat(NameDescription, "SamplingRate", SR);
}

void TScopeBase::ReadIni() {
    if (!IniFile) return;
    const std::string& s = NameDescription;
    GridOnOff.SetChecked(IniFile->ReadFloat(s, "GridOnOff", 1) != 0);
    // Without stored values only Ch0 is checked, unlike the states the boxes are built with.
    for (int i = 0; i < 5; ++i)
        ChannelBox(i).SetChecked(
            IniFile->ReadFloat(s, "VisibleCh" + std::to_string(i), i == 0 ? 1 : 0) != 0);
    // A value no integer of its kind holds reads as unreadable: the default.
    for (int i = 0; i < 5; ++i)
        ChannelBox(i).Font().SetColor(sys::toIntOr<ui::TColor>(
            IniFile->ReadFloat(s, "ColorCh" + std::to_string(i), kBoxes[i].color),
            kBoxes[i].color));
    // Assigned directly instead of through SetPlotMode, which would first write the ranges now
    // shown over the stored ones.
    PlotMode = sys::toIntOr(IniFile->ReadFloat(s, "PlotMode", 0), 0);
    ReadScaleSettings();
}

void TScopeBase::WriteIni() {
    if (!IniFile) return;
    const std::string& s = NameDescription;
    IniFile->WriteFloat(s, "GridOnOff", GridOnOff.Checked() ? 1 : 0);
    for (int i = 0; i < 5; ++i)
        IniFile->WriteFloat(s, "VisibleCh" + std::to_string(i), ChannelBox(i).Checked() ? 1 : 0);
    for (int i = 0; i < 5; ++i)
        IniFile->WriteFloat(s, "ColorCh" + std::to_string(i), ChannelBox(i).Font().Color());
    IniFile->WriteFloat(s, "PlotMode", PlotMode);
    IniFile->WriteString(s, "ExportDataPath", ExportDataPath);
    // Comes last because it throws if a range edit holds no number; the settings above are stored
    // by then.
    WriteScaleSettings();
}

// ---- channels -------------------------------------------------------------------------------

void TScopeBase::ConfigChannel(int index, const ChannelConfig& cfg) {
    // An index outside the existing channels is ignored without a message.
    if (index < 0 || index >= channelCount_) return;
    ui::TScopeChannel& c = Scope.Channels(index);
    c.SetVisible(cfg.visible);
    c.SetName(cfg.name);
    c.SetColor(cfg.color);
    // Only the first five channels have a check box; any further one is configured in the plot
    // alone.
    if (index < 5) {
        ui::TCheckBox& b = ChannelBox(index);
        b.SetCaption(cfg.name);
        b.SetHint(cfg.name);
        b.Font().SetColor(cfg.color);
        // Hides or shows the box itself and leaves its checked state alone.
        b.SetVisible(cfg.visible);
    }
}

void TScopeBase::PlotChannel(uint8_t index, const char* name, ui::TColor color, const void* x,
                             const void* y, int32_t count, int32_t type) {
    if (index >= channelCount_) return;
    // Runs before the type is looked at, so a call with an unsupported type still renames,
    // recolours and shows the channel.
    ConfigChannel(index, {name ? name : "", color, true});
    // A negative count is treated as no points, which empties the channel.
    const int32_t n = std::max<int32_t>(0, count);
    std::vector<double> xs, ys;
    // The argument serves only to pick the type T; its value is not used. Both x and y are read as
    // that same type.
    auto take = [&]<class T>(T) {
        xs = toDoubles<T>(x, n);
        ys = toDoubles<T>(y, n);
    };
    switch (type) {
        case 3:
            take(int16_t{});
            break;
        case 4:
            take(uint16_t{});
            break;
        case 5:
            take(int32_t{});
            break;
        case 6:
            take(uint32_t{});
            break;
        case 7:
            take(float{});
            break;
        case 9:
            take(double{});
            break;
        default:
            return;  // 8-bit integers and texts leave the data unchanged
    }
    Scope.Channels(index).SetXYData(xs, ys);
}

void TScopeBase::SetChannelData(uint8_t index, const float* x, const float* y, int32_t count) {
    if (index >= channelCount_) return;
    // Replaces the points only; name, colour and visibility stay as ConfigChannel left them.
    Scope.Channels(index).SetXYData(x, y, static_cast<size_t>(std::max<int32_t>(0, count)));
}

void TScopeBase::ClearChannel(uint8_t index) {
    Scope.Channels(index).Clear();
}

void TScopeBase::ClearAllChannels() {
    for (int i = 0; i < channelCount_; ++i) Scope.Channels(i).Clear();
}

// The view redraws a touched plot with the next turn of the loop.
void TScopeBase::RefreshView() {
    Scope.Touch();
}

void TScopeBase::ShowChannelCheckBox(int index, bool show) {
    // An index of -1 addresses all five boxes.
    if (index < -1 || index > 4) return;
    for (int i = 0; i < 5; ++i)
        if (index == -1 || index == i) ChannelBox(i).SetWidth(show ? kBoxWidth : 0);
}

// One click applies all five boxes again, not just the clicked one. A channel shown by
// ConfigChannel while its box is unchecked therefore disappears with a click on any box.
void TScopeBase::cbChannelVisibleClick(ui::TObject*) {
    for (int i = 0; i < 5 && i < channelCount_; ++i)
        Scope.Channels(i).SetVisible(ChannelBox(i).Checked());
}

// ---- axes, grid, texts ----------------------------------------------------------------------

void TScopeBase::ApplyXYScale() {
    // The check goes first because it updates the values read below. If it refuses the input, or
    // is held while XYScale loads its settings, the previously accepted limits are simply set
    // again.
    XYScale.CheckAndApplyRange();
    if (XYScale.XAuto)
        SetXAutoScale();
    else
        SetXRange(XYScale.XMin, XYScale.XMax);
    if (XYScale.YAuto)
        SetYAutoScale();
    else
        SetYRange(XYScale.YMin, XYScale.YMax);
}

void TScopeBase::SetXRange(double mn, double mx) {
    Scope.XAxis().SetRange(mn, mx);
}
void TScopeBase::SetYRange(double mn, double mx) {
    Scope.YAxis().SetRange(mn, mx);
}
void TScopeBase::SetXAutoScale() {
    Scope.XAxis().SetAutoScale(true);
}
void TScopeBase::SetYAutoScale() {
    Scope.YAxis().SetAutoScale(true);
}

void TScopeBase::ApplyGrid() {
    const bool on = GridOnOff.Checked();
    for (ui::TScopeAxis* a : {&Scope.XAxis(), &Scope.YAxis()}) {
        a->SetGridVisible(on);
        a->SetZeroLineVisible(on);
    }
}

void TScopeBase::GridOnOffClick(ui::TObject*) {
    ApplyGrid();
}

void TScopeBase::ScopeXAxisCustomLabel(ui::TObject*, double value, std::string& label) {
    // Turns a sample position into time and rounds it to a whole number. At a rate of 0.04
    // position 1000 reads 40, and position 110 gives 4.4 and reads 4.
    label = ui::FloatToStr(std::floor(value * SR + 0.5), 8);
}

void TScopeBase::DisplayStatusText(const std::string& text) {
    // The text is inserted as it is into a panel drawn in HTML style, so callers can format parts
    // of it, and an angle bracket counts as markup.
    StatusBar.Panels(0).SetText("<FONT face=\"Segoe UI\" size=\"11\">" + text + "</FONT>");
}

void TScopeBase::DisplayMsgBox(const std::string& text) {
    ui::MessageDlg(text, ui::mtInformation, ui::mbOK, 0);
}

void TScopeBase::XYScaleChange(ui::TObject*) {
    ApplyXYScale();
}

void TScopeBase::XYScaleKeyDown(ui::TObject*, uint16_t& key, ui::TShiftState) {
    if (key == ui::VK_RETURN || key == ui::VK_TAB) ApplyXYScale();
}

void TScopeBase::XYScalecbXAutoRangeClick(ui::TObject* sender) {
    // The frame's own handler must still be called, since Build replaced it: it locks or frees the
    // edits and stores the switch. ApplyXYScale then carries the result to the axis.
    XYScale.cbXAutoRangeClick(sender);
    ApplyXYScale();
}

void TScopeBase::XYScalecbYAutoRangeClick(ui::TObject* sender) {
    XYScale.cbYAutoRangeClick(sender);
    ApplyXYScale();
}

// ---- commands -------------------------------------------------------------------------------

void TScopeBase::btnSaveCurrentDataClick(ui::TObject*) {
    int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    Globalvariables::GetLocalTimeParts(y, mo, d, h, mi, s, ms);
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", y, mo, d);
    char name[512];
    // The time is padded with zeros and joined by hyphens, as Windows allows no colon in a file
    // name: 9 h, 7 min, 2 s and 45 ms become 09-07-02-045.
    std::snprintf(name, sizeof name, "Data_%s_%s_%02d-%02d-%02d-%03d.txt", NameDescription.c_str(),
                  date, h, mi, s, ms);
    // With no export path the file goes to the process's current directory.
    const std::string path = ExportDataPath.empty() ? name : ExportDataPath + "/" + name;

    const ui::TScopeChannel& c0 = Scope.Channels(0);
    // Channel 0 sets the number of rows and the x column for the whole table. If it is empty, only
    // the header line is written.
    const size_t n = c0.Count();
    std::vector<double> xs(n);
    for (size_t j = 0; j < n; ++j) xs[j] = c0.XAt(j);
    std::vector<std::vector<double>> ys(static_cast<size_t>(channelCount_),
                                        std::vector<double>(n, 0.0));
    for (int c = 0; c < channelCount_; ++c) {
        const ui::TScopeChannel& ch = Scope.Channels(c);
        // A shorter channel is filled up with 0 and a longer one is cut. With 3 points in channel
        // 0 and 2 in channel 1, the last row has 0 for channel 1.
        for (size_t j = 0; j < n && j < ch.Count(); ++j) ys[size_t(c)][j] = ch.YAt(j);
    }

    std::string text = "x;";
    for (int c = 0; c < channelCount_; ++c) text += "y[" + std::to_string(c) + "];";
    text += "\r\n";
    for (size_t j = 0; j < n; ++j) {
        // Values keep six significant digits, so 1234567 is written as 1.23457e+06. Each value,
        // also the last in a row, is followed by a semicolon, as in the header.
        text += printfG(xs[j]) + ";";
        for (int c = 0; c < channelCount_; ++c) text += printfG(ys[size_t(c)][j]) + ";";
        text += "\r\n";
    }
    if (!sys::writeFile(path, text)) {
        ui::MessageDlg("Open file for axporting data to ascii file failed!", ui::mtError, ui::mbOK,
                       0);
        return;
    }
    ui::MessageDlg("Saved data to:\r\n" + path, ui::mtInformation, ui::mbOK, 0);
}

void TScopeBase::btnSaveScreenshotClick(ui::TObject*) {
    Scope.ExecuteSaveAction();
}
