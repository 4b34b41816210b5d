/*
 * Shows and edits numbers in two controls. Typed text goes through edit_change into fvalue at each
 * change and is clamped by take_input on Return or when the field is left; keys, up-down clicks,
 * the value property and registry reads go through setsingle(3), which rounds, clamps, redraws and
 * notifies. Tevp holds two Tev edits and a check box and hooks their valuechanged events, so that
 * edit 2 follows edit 1 while the box is checked or edit 2 is hidden. Both classes place their
 * children in layout, where inLayout_ stops the nested calls that resizing causes.
 */
#include "uc_ev.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "mv_oreg.h"
#include "mv_ostrings.h"
#include "mvvar.h"
#include "sysutils.h"

using namespace ui;

namespace {
char decimalSeparator() {
    return systemFormatSettings().DecimalSeparator;
}

// Exponent form with the given significant digits (halves away from zero) and at least a
// two-digit exponent: 12345 with 4 digits is "1.235E+04".
std::string exponentText(double v, int digits) {
    // mant below holds 17 digits, so no more can be served. With exactly 17, mant[digits] is the
    // terminating zero of the string, which is below '5', and nothing is rounded.
    if (digits > 17) digits = 17;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.16E", v);  // d.dddddddddddddddd E+xx, all digits kept
    std::string t = buf;
    const bool neg = t[0] == '-';
    if (neg) t.erase(0, 1);
    const size_t ePos = t.find('E');
    // Joins the digits and drops the one character after the first, whichever decimal point the C
    // locale prints.
    std::string mant = t.substr(0, 1) + t.substr(2, ePos - 2);
    int exp = std::atoi(t.c_str() + ePos + 1);
    std::string kept = mant.substr(0, static_cast<size_t>(digits));
    // Rounds on the decimal digits: 12345 with 4 digits keeps 1234, the next digit is 5, and the
    // last kept digit becomes 5. Nines turn to zeros while the carry moves left.
    if (mant[static_cast<size_t>(digits)] >= '5') {
        int i = digits - 1;
        while (i >= 0 && kept[static_cast<size_t>(i)] == '9') kept[static_cast<size_t>(i--)] = '0';
        if (i >= 0) {
            ++kept[static_cast<size_t>(i)];
        } else {
            // Every kept digit was a nine: 9.9996 with 4 digits goes from 9999 to 0000, then to
            // 1000 after insert and pop, and the higher exponent makes it "1.000E+01".
            kept.insert(kept.begin(), '1');
            kept.pop_back();
            ++exp;
        }
    }
    std::string out = neg ? "-" : "";
    out += kept.substr(0, 1);
    if (digits > 1) out += "." + kept.substr(1);
    char e[16];
    std::snprintf(e, sizeof e, "E%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
    return out + e;
}

// Rounds to the nearest integer, halves to the even neighbour.
double roundEven(double x) {
    // nearbyint follows the current rounding mode, so ties go to even (2.5 to 2, 3.5 to 4) as long
    // as the default mode is in force.
    return std::nearbyint(x);
}

std::vector<PropInfo> tevProps() {
    std::vector<PropInfo> p = regSwitchProps<Tev>();
    p.push_back(prop::Str("text", &Tev::gettext, &Tev::settext));
    p.push_back(prop::Int("colorvalue", &Tev::getcolorvalue, &Tev::setcolorvalue, {}, "TColor"));
    p.push_back(prop::Int("color_efont", &Tev::egetcolorvalue, &Tev::esetcolorvalue, {}, "TColor"));
    p.push_back(prop::Int("proz", &Tev::proz, &Tev::set_proz, {}));
    p.push_back(prop::Int("border", &Tev::border, &Tev::set_border, {}));
    p.push_back(prop::Int("anzstellen", &Tev::anzstellen, &Tev::set_anzstellen, {}));
    p.push_back(prop::Float("valmin", &Tev::valmin, &Tev::set_valmin, "Single"));
    p.push_back(prop::Float("valmax", &Tev::valmax, &Tev::set_valmax, "Single"));
    p.push_back(prop::Float("increment", &Tev::increment, &Tev::set_increment, "Single"));
    p.push_back(prop::Float("value", &Tev::value, &Tev::set_value, "Single"));
    p.push_back(prop::Bool("stepable", &Tev::get_stepable, &Tev::set_stepable, {}));
    return p;
}

std::vector<PropInfo> tevpProps() {
    std::vector<PropInfo> p = regSwitchProps<Tevp>();
    p.push_back(prop::Str("text", &Tevp::gettext, &Tevp::settext));
    p.push_back(prop::Float("val1", &Tevp::val1, &Tevp::set_val1, "Single"));
    p.push_back(prop::Float("val2", &Tevp::val2, &Tevp::set_val2, "Single"));
    p.push_back(prop::Bool("val2_visible", &Tevp::val2_visible, &Tevp::set_val2_visible, {}));
    p.push_back(prop::Bool("cb_visible", &Tevp::cb_visible, &Tevp::set_cb_visible, {}));
    p.push_back(prop::Bool("cb_checked", &Tevp::cb_checked, &Tevp::set_cb_checked, {}));
    return p;
}
}  // namespace

// ---- Tev --------------------------------------------------------------------------------------

UI_DEFINE_CLASS(Tev, TWinControl, (tevProps()))

Tev::Tev(TComponent* owner) : TWinControl(owner) {
    // Held until all three children exist and are wired: SetBounds below can lead through Resized
    // to layout, which uses each of them.
    inLayout_ = true;
    SetTabStop(false);
    ftext = new TLabel(this);
    ftext->SetParent(this);
    ftext->SetAutoSize(false);
    ftext->SetLayout(tlCenter);
    ftext->SetWordWrap(true);
    ftext->SetTransparent(false);
    ftext->SetParentColor(true);
    ftext->SetCaption("ev");
    edit = new TEdit(this);
    edit->SetParent(this);
    edit->SetColor(clWhite);
    edit->SetTabStop(true);
    edit->SetTabOrder(0);
    UpDown = new TUpDown(this);
    UpDown->SetOrientation(udHorizontal);
    UpDown->SetParent(this);
    UpDown->SetMin(-32768);
    UpDown->SetMax(32767);
    UpDown->SetTabStop(false);
    Font_color = edit->Font().Color();
    SetBounds(Left(), Top(), 150, edit->Height());

    edit->OnChange = [this](TObject*) { edit_change(); };
    edit->OnExit = [this](TObject*) { take_input(); };
    edit->OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) { key_down(key); };
    UpDown->OnClick = [this](TObject*, TUDBtnType b) { updown_click(b); };
    // Steps made by the up-down control are reported here, on release of the mouse button;
    // setsingle keeps quiet about them while updown_on is set.
    UpDown->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) {
        if (valuechanged) valuechanged(this);
    };
    inLayout_ = false;
    refresh_it();
}

Tev::~Tev() {
    // The handlers capture this. They are cleared first so that a child still alive while the base
    // class is torn down can't call into a Tev that is already gone.
    edit->OnChange = nullptr;
    edit->OnExit = nullptr;
    edit->OnKeyDown = nullptr;
    UpDown->OnClick = nullptr;
    UpDown->OnMouseUp = nullptr;
}

void Tev::range_check() {
    // Remembers the value to tell whether clamping changed it; only then does the text turn red.
    // The minimum is applied last and wins if the limits cross. With the initial limits 0 and 0
    // any value ends as 0, so set the limits before the value.
    const double before = fvalue;
    if (fvalue > fmax) fvalue = fmax;
    if (fvalue < fmin) fvalue = fmin;
    edit->Font().SetColor(fvalue != before ? clRed : Font_color);
}

// Cases 0 to 2 only change fields; case 3 also redraws the text and raises valuechanged.
void Tev::setsingle(int index, double x) {
    switch (index) {
        case 0:
            fmin = x;
            if (fvalue < fmin) fvalue = fmin;
            break;
        case 1:
            fmax = x;
            if (fvalue > fmax) fvalue = fmax;
            break;
        case 2:
            if (x != 0) {
                fincrement = x;
            } else if (fvalue != 0) {
                // A step of 0 asks for one derived from the value, two decades below its
                // magnitude: 12345 has log10 of about 4.09, truncated to 4, less 2 gives 2, so the
                // step is 100. If the value is 0 too, the old step stays.
                const float e =
                    std::trunc(std::log10(std::fabs(static_cast<float>(fvalue)))) - 2.0f;
                fincrement = std::pow(10.0f, e);
            }
            break;
        case 3: {
            // Snaps to a multiple of klein, then ignores a change of at most one klein. This early
            // return also ends the chain when handlers set the same value again, without redraw or
            // event.
            const double r = roundEven(x / mvvar::klein) * mvvar::klein;
            if (std::fabs(r - fvalue) <= mvvar::klein) return;
            fvalue = r;
            range_check();
            refresh_it();
            // The event comes after clamping and redrawing, so a handler reads the final value. It
            // is also raised when clamping brought the value back to where it was.
            if (!updown_on && valuechanged) valuechanged(this);
            break;
        }
        default:
            break;
    }
}

int Tev::get_rvalue() const {
    return static_cast<int>(roundEven(fvalue));
}

void Tev::setinteger(int index, int n) {
    switch (index) {
        case 1:
            // A percentage of 95 or more is ignored and the old one stays; the refresh below runs
            // all the same.
            if (n < 95) fproz = n;
            break;
        case 2:
            fborder = n;
            break;
        case 3:
            fanzstellen = n;
            break;
        default:
            break;
    }
    refresh();
}

void Tev::settext(const std::string& s) {
    ftext->SetCaption(s);
    layout();
}
std::string Tev::gettext() const {
    return ftext->Caption();
}

void Tev::setcolorvalue(TColor c) {
    edit->SetColor(c);
    refresh();
}
TColor Tev::getcolorvalue() const {
    return edit->Color();
}

void Tev::esetcolorvalue(TColor c) {
    // The colour outlasts refresh_it, which saves and restores it, but the next text that parses
    // in edit_change puts Font_color back.
    edit->Font().SetColor(c);
    refresh();
}
TColor Tev::egetcolorvalue() const {
    return edit->Font().Color();
}

void Tev::set_bool(bool v) {
    // Enabled state first: the refresh reaches layout, which copies it to the edit and hides the
    // up-down control when it is off.
    SetEnabled(v);
    refresh();
}

void Tev::set_stepable(bool v) {
    fstepable = v;
    refresh();
}

void Tev::refresh() {
    refresh_it();
    Repaint();
}

std::string Tev::formatValue(double v) const {
    std::string s;
    // A negative setting chooses exponent form with one digit before the point: -3 gives 4
    // significant digits, so 12345 shows as 1.235E+04, with the system's separator in place of the
    // point.
    if (fanzstellen < 0) {
        s = exponentText(v, -fanzstellen + 1);
    } else if (std::fabs(v) >= 1e15) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.14E", v);
        s = buf;
    } else {
        s = FloatToStrF(v, fanzstellen);
    }
    const char sep = decimalSeparator();
    for (char& c : s)
        if (c == '.') c = sep;
    return s;
}

void Tev::refresh_it() {
    // layout copies the control's own font over the edit's, colour included. Saving the colour
    // here keeps the red of a clamped value, or one set by esetcolorvalue, through the redraw.
    const TColor keep = edit->Font().Color();
    edit->SetText(formatValue(fvalue));
    edit->Font().SetStyle(static_cast<TFontStyles>(edit->Font().Style() & ~fsItalic));
    layout();
    edit->Font().SetColor(keep);
}

void Tev::edit_change() {
    // Italic marks text that is still being typed; refresh_it removes it once the value is shown
    // in its own format.
    edit->Font().SetStyle(static_cast<TFontStyles>(edit->Font().Style() | fsItalic));
    const char sep = decimalSeparator();
    std::string t = edit->Text();
    // Comma and point both count as the decimal separator, so 1,5 and 1.5 are read alike under any
    // system setting.
    for (char& c : t)
        if (c == ',' || c == '.') c = sep;
    double v = 0;
    if (tryStrToFloat(t, v, sep)) {
        // Stored without a range check, so fvalue can lie outside the limits until take_input
        // runs. Text that fails to parse leaves the last good value in place.
        fvalue = v;
        edit->Font().SetColor(Font_color);
    } else {
        edit->Font().SetColor(clRed);
    }
}

void Tev::take_input() {
    // The order matters: parse, clamp, then show. With limits 0 and 100, typing 250 stores 250,
    // clamps to 100 in red and rewrites the text. After unreadable text the last good value
    // reappears.
    edit_change();
    range_check();
    refresh_it();
}

void Tev::key_down(uint16_t& key) {
    switch (key) {
        case VK_RETURN:
            take_input();
            // Return reports even an unchanged value, whereas leaving the field takes the input
            // without an event.
            if (valuechanged) valuechanged(this);
            break;
        case VK_UP:
            setsingle(3, fvalue + fincrement);
            break;
        case VK_DOWN:
            setsingle(3, fvalue - fincrement);
            break;
        case VK_PRIOR:
            // Page keys move ten steps. All four stepping keys start from fvalue, which already
            // includes text typed so far if it parsed.
            setsingle(3, fvalue + 10 * fincrement);
            break;
        case VK_NEXT:
            setsingle(3, fvalue - 10 * fincrement);
            break;
        default:
            break;
    }
}

void Tev::updown_click(TUDBtnType b) {
    // The target comes from fvalue and the step, not from the position of the up-down control, and
    // is narrowed to float on the way.
    tmpvalue = static_cast<float>(b == btNext ? fvalue + fincrement : fvalue - fincrement);
    updown_on = true;
    try {
        setsingle(3, tmpvalue);
    } catch (...) {
        // A flag left set after an exception would silence valuechanged for every later
        // setsingle(3).
        updown_on = false;
        throw;
    }
    updown_on = false;
}

void Tev::DoEnter() {
    refresh_it();
    TWinControl::DoEnter();
}
void Tev::DoExit() {
    refresh_it();
    TWinControl::DoExit();
}

void Tev::Resized() {
    TWinControl::Resized();
    layout();
}

void Tev::layout() {
    // SetHeight and SetBounds below can come back here through Resized; the flag ends that
    // recursion.
    if (inLayout_) return;
    inLayout_ = true;
    const int B = fborder, P = fproz;
    edit->Font().Assign(Font());
    edit->SetEnabled(Enabled());
    const bool step = fstepable && Enabled();
    UpDown->SetEnabled(step);
    UpDown->SetVisible(step);
    const int eh = edit->Height();
    // The control grows to fit the edit and its margins but is never shrunk here.
    if (eh + 2 * B > Height()) SetHeight(eh + 2 * B);
    const int H = Height(), W = Width();
    const int t = (H - eh) / 2;
    const int udw = UpDown->Visible() ? 2 * eh : 0;
    UpDown->SetBounds(W - B - udw, t + B / 2, udw, eh);
    // Width shared by caption and edit. At width 150, margin 0, edit height 21 and 50 percent, the
    // up-down control takes 42, leaving 108: 54 for the caption and 54 for the edit. An empty
    // caption gives the edit all of it.
    const int F = W - 2 * B - udw;
    const int capw = ftext->Caption().empty() ? 0 : F * P / 100;
    ftext->SetBounds(B, 0, capw, H);
    edit->SetBounds(B + capw, t + B / 2, F - capw, eh);
    inLayout_ = false;
}

void Tev::regwrite(bool raus, const std::string& section) {
    TRegScope s;
    if (raus) {
        if (freg_write == an) s.reg().WriteFloat(section, Name(), fvalue);
    } else if (freg_read == an) {
        // A stored value passes through the same rounding, clamping and event as any other. The
        // entry is keyed by Name(), so names must differ within a section.
        setsingle(3, s.reg().ReadFloat(section, Name(), fvalue));
    }
    Repaint();
}

// ---- Tevp -------------------------------------------------------------------------------------

UI_DEFINE_CLASS(Tevp, TWinControl, (tevpProps()))

Tevp::Tevp(TComponent* owner) : TWinControl(owner) {
    // layout uses both edits and the box, so it stays blocked until they exist; the call at the
    // end does the first real pass.
    inLayout_ = true;
    SetBounds(Left(), Top(), 300, 15);
    ftext = new TLabel(this);
    ftext->SetParent(this);
    ftext->SetAutoSize(false);
    ftext->SetBounds(2, 1, 50, ftext->Height());
    ftext->SetLayout(tlCenter);
    ftext->SetWordWrap(true);
    ftext->SetTransparent(false);
    ftext->SetCaption("evp- Hallo");
    fval1 = new Tev(this);
    fval1->SetParent(this);
    fval1->SetTabOrder(0);
    fval1->setcolorvalue(clRed);
    fval1->settext("");
    fval2 = new Tev(this);
    fval2->SetParent(this);
    fval2->SetTabOrder(2);
    fval2->setcolorvalue(clLime);
    fval2->settext("");
    fcb = new Tcb(this);
    fcb->SetParent(this);
    fcb->Font().SetStyle(fsBold);
    fcb->SetBounds(0, 0, 35, 21);
    fcb->SetCaption("=");
    fcb->SetHint("value2 = value1 ");
    fcb->SetShowHint(true);
    fcb->SetTabOrder(1);
    fcb->SetVisible(false);
    fval1->valuechanged = [this](TObject*) { check_changed1(); };
    fval2->valuechanged = [this](TObject*) { check_changed2(); };
    fcb->OnClick = [this](TObject*) { fcbClick(); };
    inLayout_ = false;
    layout();
}

Tevp::~Tevp() {
    fval1->valuechanged = nullptr;
    fval2->valuechanged = nullptr;
    fcb->OnClick = nullptr;
}

void Tevp::fcbClick() {
    if (fcb->Checked()) {
        // While checked, edit 2 is locked and takes the value of edit 1, which raises
        // value2changed if that moves it. Unchecking only unlocks it and keeps the value.
        fval2->set_bool(false);
        fval2->setsingle(3, fval1->value());
    } else {
        fval2->set_bool(true);
    }
    fval2->layout();
}

void Tevp::check_changed1() {
    if (value1changed) value1changed(this);
    // Runs after value1changed, so listeners hear of value 1 before the copied value 2. Hiding
    // edit 2 has the same effect as checking the box.
    if (fcb->Checked() || !fval2->Visible()) setvalue(2, fval1->value());
}

void Tevp::check_changed2() {
    if (value2changed) value2changed(this);
}

void Tevp::setvalue(int index, double x) {
    if (index == 1) {
        fval1->setsingle(3, x);
        // Read back from the edit after setsingle, so the integer reflects the rounded and clamped
        // value rather than x.
        frval1 = fval1->get_rvalue();
    } else if (index == 2) {
        fval2->setsingle(3, x);
        frval2 = fval2->get_rvalue();
    }
    layout();
}

double Tevp::getvalue(int index) const {
    if (index == 1) return fval1->value();
    if (index == 2) return fval2->value();
    return 0;
}

void Tevp::setsingle(int index, double x) {
    switch (index) {
        case 1:
            // Stored directly in both edits: a 0 stays 0 here, while Tev::setsingle(2) would
            // derive a step from the value.
            fval1->fincrement = x;
            fval2->fincrement = x;
            break;
        case 2:
            fval1->setsingle(0, x);
            fval2->setsingle(0, x);
            break;
        case 3:
            fval1->setsingle(1, x);
            fval2->setsingle(1, x);
            break;
        default:
            break;
    }
}

double Tevp::getsingle(int index) const {
    switch (index) {
        case 1:
            return fval1->increment();
        case 2:
            return fval1->valmin();
        case 3:
            return fval1->valmax();
        default:
            return 0;
    }
}

void Tevp::setinteger(int index, int n) {
    switch (index) {
        case 1:
            fval1->setinteger(3, n);
            fval2->setinteger(3, n);
            break;
        case 2:
            fproz = n;
            break;
        case 3:
            fborder = n;
            break;
        default:
            break;
    }
    layout();
}

int Tevp::getinteger(int index) const {
    return index == 1 ? fval1->anzstellen() : 0;
}

void Tevp::setbool(int index, bool v) {
    switch (index) {
        case 1:
            fval2->SetVisible(v);
            if (!v) {
                // Hiding edit 2 also hides the box and checks it, so value 2 keeps following value
                // 1. Showing edit 2 again leaves the box as it is.
                setbool(2, false);
                setbool(3, true);
            }
            break;
        case 2:
            fcb->SetVisible(v);
            fcb->SetTabStop(v);
            break;
        case 3:
            fcb->SetChecked(v);
            // Called directly, so edit 2 is locked and updated without relying on SetChecked to
            // raise OnClick.
            fcbClick();
            break;
        case 4:
            fval1->set_bool(v);
            // This may unlock edit 2 although the box is checked; layout, reached through refresh,
            // locks it again.
            fval2->set_bool(v);
            fcb->SetEnabled(v);
            SetEnabled(v);
            refresh();
            break;
        default:
            break;
    }
    layout();
}

bool Tevp::getbool(int index) const {
    switch (index) {
        case 1:
            return fval2->Visible();
        case 2:
            return fcb->Visible();
        case 3:
            return fcb->Checked();
        case 4:
            return Enabled();
        default:
            return false;
    }
}

void Tevp::setcolor(int index, TColor c) {
    if (index == 1) fval1->setcolorvalue(c);
    if (index == 2) fval2->setcolorvalue(c);
    layout();
}

TColor Tevp::getcolor(int index) const {
    if (index == 1) return fval1->getcolorvalue();
    if (index == 2) return fval2->getcolorvalue();
    return 0;
}

void Tevp::setfontcol(TColor c) {
    // The control's own font has to change too, because layout copies it over the fonts of both
    // edits.
    Font().SetColor(c);
    fval1->Font().SetColor(c);
    fval2->Font().SetColor(c);
    layout();
}

void Tevp::settext(const std::string& s) {
    ftext->SetCaption(s);
    layout();
}
std::string Tevp::gettext() const {
    return ftext->Caption();
}

void Tevp::refresh() {
    layout();
    Repaint();
}

void Tevp::Resized() {
    TWinControl::Resized();
    layout();
}

void Tevp::layout() {
    if (inLayout_) return;
    inLayout_ = true;
    const int B = fborder, P = fproz;
    for (Tev* e : {fval1, fval2}) {
        e->Font().Assign(Font());
        e->SetEnabled(Enabled() && (e != fval2 || !fcb->Checked()));
        e->layout();
    }
    // Read after the edits' own layout, which may have made them higher.
    const int eh = fval1->Height();
    if (eh + 2 * B > Height()) SetHeight(eh + 2 * B);
    const int H = Height(), W = Width();
    const int top = (H - eh) / 2;
    // At width 300, margin 0 and 50 percent the caption gets 148 and the edits share 150. With the
    // box shown each edit gets (150 - 35) / 2 = 57; without it 75 each; with edit 2 hidden, edit 1
    // takes all 150.
    const int capw = (W - 2 * B) * P / 100 - 2;
    const int A = W - capw - 2 * B - 2;
    int w1 = 0, w2 = 0, wb = fcb->Width();
    if (!fval2->Visible()) {
        w1 = A;
    } else if (fcb->Visible()) {
        wb = 35;
        w1 = w2 = (A - 35) / 2;
    } else {
        wb = 0;
        w1 = w2 = A / 2;
    }
    ftext->SetBounds(B, 0, capw, H);
    fval1->SetBounds(B + capw, top, w1, eh);
    fcb->SetBounds(B + capw + w1, top, wb, eh);
    fval2->SetBounds(W - B - w2 - 2, top, w2, eh);
    fval1->refresh_it();
    fval2->refresh_it();
    inLayout_ = false;
}

void Tevp::regwrite(bool raus, const std::string& section) {
    TRegScope s;
    if (raus) {
        if (freg_write == an) {
            s.reg().WriteFloat(section, Name() + "_1", getvalue(1));
            s.reg().WriteFloat(section, Name() + "_2", getvalue(2));
            s.reg().WriteBool(section, Name() + "_checked", fcb->Checked());
        }
    } else if (freg_read == an) {
        setvalue(1, s.reg().ReadFloat(section, Name() + "_1", getvalue(1)));
        setvalue(2, s.reg().ReadFloat(section, Name() + "_2", getvalue(2)));
        // The box comes last: if it was stored checked, value 1 is copied over the value 2 just
        // read.
        setbool(3, s.reg().ReadBool(section, Name() + "_checked", fcb->Checked()));
    }
    Repaint();
}
