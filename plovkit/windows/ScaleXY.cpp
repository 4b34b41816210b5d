/*
 * Runs the X and Y range row: typed limits go from the edits through CheckAndApplyRange into XMin
 * to YMax, which the owner reads. PLOVSET_BUILD selects between two checks: one accepts all four
 * limits together, the other treats each axis alone and puts the last accepted values back.
 * ReadIni and WriteIni move the edits' texts and the switches to and from the ini file. The hold_
 * counter silences the check while the code itself fills the edits, because each text change may
 * raise a change event.
 */
#include "ScaleXY.h"

#include <cmath>

#include "Globalvariables.h"

namespace {
void place(ui::TControl& c, ui::TWinControl* parent, const char* name, int left, int top, int width,
           int height) {
    c.SetName(name);
    c.SetParent(parent);
    c.SetBounds(left, top, width, height);
    c.Font().SetName("Helvetica");
    c.Font().SetHeight(16);
}

#if PLOVSET_BUILD
const char* const kRangeMessage =
    "The minimal value must be less than the maximal one. The current input values are:";

// The whole text as a number with the process's decimal separator as its only decimal mark.
std::optional<double> toNumber(const std::string& text) {
    // The separator is read on each call, so a switch made while the program runs takes effect
    // with the next check.
    const char sep = Globalvariables::DecimalSeparator.load();
    std::string s = text;
    if (sep != '.') {
        // The point is refused before the separator is replaced, otherwise both marks would pass.
        // With a comma as separator "1,5" gives 1.5 and "1.5" gives no number.
        if (s.find('.') != std::string::npos) return std::nullopt;
        for (char& c : s)
            if (c == sep) c = '.';
    }
    return ui::TryStrToFloat(s);
}
#else
const char* const kRangeMessage =
    "Minimal value must be less than the maximal one. The current input values are:";
#endif
}  // namespace

// The controls of one axis.
struct TFrameXYScale::Axis {
    ui::TCheckBox& autoRange;
    ui::TEdit& min;
    ui::TEdit& max;
    const char* minName;  // "xmin = " or "ymin = "
    const char* maxName;
};

// The result holds references to the frame's own controls, so writing through it changes the
// visible edits. The two name texts join into one message line such as "xmin = 5; xmax = 3".
TFrameXYScale::Axis TFrameXYScale::axis(bool x) {
    if (x) return {cbXAutoRange, edtXMin, edtXMax, "xmin = ", "; xmax = "};
    return {cbYAutoRange, edtYMin, edtYMax, "ymin = ", "; ymax = "};
}

TFrameXYScale::TFrameXYScale(ui::TComponent* owner) : ui::TFrame(owner) {
    SetName("XYScale");
    SetBounds(0, 0, 470, 27);
    place(PanelXScale, this, "PanelXScale", 0, 0, 230, 27);
    PanelXScale.SetAlign(ui::alLeft);
    PanelXScale.SetBevelOuter(ui::bvNone);
    PanelXScale.SetShowCaption(false);
    place(PanelYScale, this, "PanelYScale", 230, 0, 240, 27);
    PanelYScale.SetAlign(ui::alClient);
    PanelYScale.SetBevelOuter(ui::bvNone);
    PanelYScale.SetShowCaption(false);
    struct Row {
        ui::TPanel& panel;
        ui::TLabel& label;
        const char* labelName;
        const char* caption;
        ui::TCheckBox& box;
        const char* boxName;
        ui::TEdit& min;
        const char* minName;
        ui::TEdit& max;
        const char* maxName;
    };
    // Both axes share one layout. The last edit ends at 148 + 80 = 228, inside the X panel's 230.
    for (const Row& r : {Row{PanelXScale, labelXScale, "labelXScale", "XAuto", cbXAutoRange,
                             "cbXAutoRange", edtXMin, "edtXMin", edtXMax, "edtXMax"},
                         Row{PanelYScale, labelYScale, "labelYScale", "YAuto", cbYAutoRange,
                             "cbYAutoRange", edtYMin, "edtYMin", edtYMax, "edtYMax"}}) {
        // A fixed box: the view needs a pixel more than the form's own text metric gives.
        r.label.SetAutoSize(false);
        place(r.label, &r.panel, r.labelName, 2, 4, 46, 19);
        r.label.SetCaption(r.caption);
        place(r.box, &r.panel, r.boxName, 48, 5, 16, 17);
        place(r.min, &r.panel, r.minName, 66, 1, 80, 25);
        place(r.max, &r.panel, r.maxName, 148, 1, 80, 25);
        for (ui::TEdit* e : {&r.min, &r.max}) {
            e->SetTabStop(true);
            // By default typed limits are checked on Enter or Tab. An owner may replace this
            // handler or bind OnChange as well.
            e->OnKeyDown = [this](ui::TObject* s, uint16_t& k, ui::TShiftState sh) {
                MinMaxKeyDown(s, k, sh);
            };
        }
    }
    cbXAutoRange.OnClick = [this](ui::TObject* s) { cbXAutoRangeClick(s); };
    cbYAutoRange.OnClick = [this](ui::TObject* s) { cbYAutoRangeClick(s); };
#if PLOVSET_BUILD
    // No default ranges: the edits keep the form's texts until a reading or a user changes them.
    edtXMin.SetText("-2000");
    edtXMax.SetText("2000");
    edtYMin.SetText("-2000");
    edtYMax.SetText("2000");
#else
    edtXMin.SetText("0");
    edtXMax.SetText("1000");
    edtYMin.SetText("-2000");
    edtYMax.SetText("2000");
    SetDefaults(0, 0, 1000, 0, -2000, 2000);
    restore_ = {XMin, XMax, YMin, YMax};
#endif
}

TFrameXYScale::~TFrameXYScale() = default;

#if !PLOVSET_BUILD
void TFrameXYScale::SetDefaults(double xAuto, double xMin, double xMax, double yAuto, double yMin,
                                double yMax) {
    // The unrounded values are kept here, and only the display is rounded down: 12.7 shows as 12,
    // yet ReadIni falls back to 12.7 for a missing key.
    defaults_ = {xAuto, xMin, xMax, yAuto, yMin, yMax};
    cbXAutoRange.SetChecked(std::floor(xAuto) != 0);
    edtXMin.SetText(ui::FloatToStr(std::floor(xMin)));
    edtXMax.SetText(ui::FloatToStr(std::floor(xMax)));
    cbYAutoRange.SetChecked(std::floor(yAuto) != 0);
    edtYMin.SetText(ui::FloatToStr(std::floor(yMin)));
    edtYMax.SetText(ui::FloatToStr(std::floor(yMax)));
}
#endif

void TFrameXYScale::ReadIni() {
    if (!IniFile) return;
    {
        // A stored range is loaded whole before it is checked: checked value by value, a range
        // that lies beyond the shown one would be refused at its minimum.
        ++hold_;
        // The destructor lowers the hold even if a read or a text change throws; a hold left
        // behind would turn off every later check. The enclosing block ends before the final
        // check, which would otherwise return at once.
        struct Release {
            int& h;
            ~Release() { --h; }
        } release{hold_};
        // The key is a prefix: "XYScale0" leads to entries such as "XYScale0.XMin".
        const std::string k = IniKey;
        auto num = [&](const char* key, double def) {
            return IniFile->ReadFloat(IniSection, k + key, def);
        };
#if PLOVSET_BUILD
        // Fixed defaults, each axis's limits before its switch.
        edtXMin.SetText(ui::FloatToStr(num(".XMin", 0)));
        edtXMax.SetText(ui::FloatToStr(num(".XMax", 1024)));
        cbXAutoRange.SetChecked(num(".XAuto", 1) != 0);
        edtYMin.SetText(ui::FloatToStr(num(".YMin", -2000)));
        edtYMax.SetText(ui::FloatToStr(num(".YMax", 2000)));
        cbYAutoRange.SetChecked(num(".YAuto", 1) != 0);
#else
        cbXAutoRange.SetChecked(num(".XAuto", defaults_[0]) != 0);
        edtXMin.SetText(ui::FloatToStr(num(".XMin", defaults_[1])));
        edtXMax.SetText(ui::FloatToStr(num(".XMax", defaults_[2])));
        cbYAutoRange.SetChecked(num(".YAuto", defaults_[3]) != 0);
        edtYMin.SetText(ui::FloatToStr(num(".YMin", defaults_[4])));
        edtYMax.SetText(ui::FloatToStr(num(".YMax", defaults_[5])));
#endif
    }
    // One check of the loaded values; an owner bound to the edits' change event checks and
    // applies them in its handler.
    if (edtXMin.OnChange)
        edtXMin.OnChange(&edtXMin);
    else
        CheckAndApplyRange();
}

// Stores what the edits show, not the accepted XMin to YMax. A text that is no number throws on
// the spot: with a bad YMin the three X entries are already written and the Y entries are not.
void TFrameXYScale::WriteIni() {
    if (!IniFile) return;
    const std::string k = IniKey;
    IniFile->WriteFloat(IniSection, k + ".XMin", ui::StrToFloat(edtXMin.Text()));
    IniFile->WriteFloat(IniSection, k + ".XMax", ui::StrToFloat(edtXMax.Text()));
    // Written as 1 or 0, but ReadIni takes any value other than 0 as on.
    IniFile->WriteFloat(IniSection, k + ".XAuto", cbXAutoRange.Checked() ? 1 : 0);
    IniFile->WriteFloat(IniSection, k + ".YMin", ui::StrToFloat(edtYMin.Text()));
    IniFile->WriteFloat(IniSection, k + ".YMax", ui::StrToFloat(edtYMax.Text()));
    IniFile->WriteFloat(IniSection, k + ".YAuto", cbYAutoRange.Checked() ? 1 : 0);
}

#if PLOVSET_BUILD
// The four limits as one unit: both axes are checked and stored whatever their switches say, and
// a refused input leaves the edits as typed.
void TFrameXYScale::CheckAndApplyRange() {
    if (hold_) return;
    ui::TEdit* edits[] = {&edtXMin, &edtXMax, &edtYMin, &edtYMax};
    // A lone minus sign is a negative number still being typed, so the check ends without a
    // message and without storing anything.
    for (ui::TEdit* e : edits)
        if (e->Text() == "-") return;
    XAuto = cbXAutoRange.Checked();
    YAuto = cbYAutoRange.Checked();
    // All four values are parsed before any is stored, so a text that fails at the last edit
    // leaves the earlier limits untouched.
    std::array<double, 4> v{};
    for (size_t i = 0; i < 4; ++i) {
        const auto n = toNumber(edits[i]->Text());
        if (!n) {
            DisplayMsgBox("Can not convert the input string to a floating number.");
            return;
        }
        v[i] = *n;
    }
    // Equal limits are refused too. A bad Y pair also keeps a good X pair from being stored.
    if (v[0] < v[1] && v[2] < v[3]) {
        double* stored[] = {&XMin, &XMax, &YMin, &YMax};
        for (size_t i = 0; i < 4; ++i)
            if (*stored[i] != v[i]) *stored[i] = v[i];
        return;
    }
    DisplayMsgBox(std::string(kRangeMessage) + "\r\nxmin = " + ui::FloatToStr(v[0]) +
                  "; xmax = " + ui::FloatToStr(v[1]) + "\r\nymin = " + ui::FloatToStr(v[2]) +
                  "; ymax = " + ui::FloatToStr(v[3]));
}
#else
bool TFrameXYScale::CheckAxis(bool x, double& mn, double& mx) {
    Axis a = axis(x);
    auto lo = ui::TryStrToFloat(a.min.Text());
    // The maximum is parsed only if the minimum was a number, and either failure leads to the same
    // single message. The edits then stay as typed.
    auto hi = lo ? ui::TryStrToFloat(a.max.Text()) : std::nullopt;
    if (!lo || !hi) {
        DisplayMsgBox("Can not convert the input string to a floating number.");
        return false;
    }
    if (*lo >= *hi) {
        // restore_ holds the X pair at 0 and 1 and the Y pair at 2 and 3.
        const size_t i = x ? 0 : 2;
        {
            // Setting the texts may raise change events; without the hold they would start a new
            // check when only the minimum has been put back.
            ++hold_;
            a.min.SetText(ui::FloatToStr(restore_[i]));
            a.max.SetText(ui::FloatToStr(restore_[i + 1]));
            --hold_;
        }
        // The message uses the parsed values since the edits are already restored. With 0 to 1000
        // accepted and 500 to 100 typed, the edits return to 0 and 1000 and the message names 500
        // and 100.
        DisplayMsgBox(std::string(kRangeMessage) + "\r\n" + a.minName + ui::FloatToStr(*lo) +
                      a.maxName + ui::FloatToStr(*hi));
        return false;
    }
    mn = *lo;
    mx = *hi;
    return true;
}

void TFrameXYScale::CheckAndApplyRange() {
    if (hold_) return;
    // Taken before anything is parsed, as both this method and CheckAxis put these last accepted
    // values back after a refusal.
    restore_ = {XMin, XMax, YMin, YMax};
    ui::TEdit* edits[] = {&edtXMin, &edtXMax, &edtYMin, &edtYMax};
    for (ui::TEdit* e : edits)
        if (e->Text().empty()) {
            ++hold_;
            // One empty edit resets all four, including those with valid new input.
            for (size_t i = 0; i < 4; ++i) edits[i]->SetText(ui::FloatToStr(restore_[i]));
            --hold_;
            DisplayMsgBox("The input of xmin/xmax/ymin/ymax can not be empty.");
            return;
        }
    for (ui::TEdit* e : edits)
        if (e->Text() == "-") return;
    XAuto = cbXAutoRange.Checked();
    YAuto = cbYAutoRange.Checked();
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    // An automatic axis is not checked and keeps its stored limits, so switching back to fixed
    // still finds a range.
    const bool xOk = !XAuto && CheckAxis(true, x0, x1);
    const bool yOk = !YAuto && CheckAxis(false, y0, y1);
    // The axes are independent here: a refused X pair does not stop a valid Y pair from being
    // stored.
    if (xOk) {
        XMin = x0;
        XMax = x1;
    }
    if (yOk) {
        YMin = y0;
        YMax = y1;
    }
}
#endif

void TFrameXYScale::DisplayMsgBox(const std::string& text) {
    ui::MessageDlg(text, ui::mtInformation, ui::mbOK, 0);
}

void TFrameXYScale::AutoRangeClick(bool x) {
    Axis a = axis(x);
    const bool on = a.autoRange.Checked();
    // The limits cannot be typed while the axis is automatic; the grey background shows this.
    a.min.SetReadOnly(on);
    a.max.SetReadOnly(on);
    (x ? XAuto : YAuto) = on;
    for (ui::TEdit* e : {&a.min, &a.max}) {
        e->SetColor(on ? ui::clBtnFace : ui::clWindow);
        e->Repaint();
    }
    // Runs after the switch is stored, so on return to a fixed range the texts in the edits are
    // checked and taken over.
    CheckAndApplyRange();
}

void TFrameXYScale::cbXAutoRangeClick(ui::TObject*) {
    AutoRangeClick(true);
}
void TFrameXYScale::cbYAutoRangeClick(ui::TObject*) {
    AutoRangeClick(false);
}
void TFrameXYScale::MinMaxChange(ui::TObject*) {
    CheckAndApplyRange();
}

void TFrameXYScale::MinMaxKeyDown(ui::TObject*, uint16_t& key, ui::TShiftState) {
    // The key value is left unchanged, so the check does not swallow Enter or Tab.
    if (key == ui::VK_RETURN || key == ui::VK_TAB) CheckAndApplyRange();
}
