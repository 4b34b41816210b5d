#include "uc_values.h"

#include "mv_oreg.h"

using namespace ui;

namespace {
const std::vector<std::string> kAlignmentNames{"taLeftJustify", "taRightJustify", "taCenter"};

std::vector<PropInfo> tsvProps() {
    std::vector<PropInfo> p = regSwitchProps<Tsv>();
    p.push_back(prop::Str("l0_text", &Tsv::l0_text, &Tsv::set_l0_text));
    p.push_back(prop::Str("l1_text", &Tsv::l1_text, &Tsv::set_l1_text));
    p.push_back(prop::Str("l2_text", &Tsv::l2_text, &Tsv::set_l2_text));
    p.push_back(prop::Int("proz", &Tsv::proz, &Tsv::set_proz, {}));
    p.push_back(prop::Bool("l2_visible", &Tsv::l2_visible, &Tsv::set_l2_visible, {}));
    p.push_back(prop::Bool("nebeneinander", &Tsv::nebeneinander, &Tsv::set_nebeneinander, {}));
    p.push_back(
        prop::Bool("farbpanel_visible", &Tsv::farbpanel_visible, &Tsv::set_farbpanel_visible, {}));
    p.push_back(prop::Int("farbpanel_color", &Tsv::farbpanel_color, &Tsv::set_farbpanel_color, {},
                          "TColor"));
    return p;
}

// Stores or restores a control's checked state under "<Name>_checked", as its switches allow.
template <class C, class Set>
void regChecked(C& c, bool raus, const std::string& section, bool checked, Set set) {
    TRegScope s;
    const std::string key = c.Name() + "_checked";
    if (raus) {
        if (c.freg_write == an) s.reg().WriteBool(section, key, checked);
    } else if (c.freg_read == an) {
        set(s.reg().ReadBool(section, key, checked));
    }
    c.Repaint();
}
}  // namespace

// ---- Tsv --------------------------------------------------------------------------------------

UI_DEFINE_CLASS(Tsv, TFlatPanel, (tsvProps()))

Tsv::Tsv(TComponent* owner) : TFlatPanel(owner) {
    inLayout_ = true;
    SetShowCaption(false);
    farbp = new TFlatPanel(this);
    farbp->SetName("farbpanel");
    farbp->SetParent(this);
    farbp->SetShowCaption(false);
    farbp->SetAlignWithMargins(true);
    farbp->SetMargins(Rect(0, 0, 0, 0));
    farbp->SetWidth(5);
    farbp->SetAlign(alLeft);
    farbp->SetVisible(false);
    mainp = new TFlatPanel(this);
    mainp->SetParent(this);
    mainp->SetShowCaption(false);
    mainp->SetAlign(alClient);
    TLabel** labels[3] = {&fl_na, &fl_v1, &fl_v2};
    for (int i = 0; i < 3; ++i) {
        auto* l = new TLabel(mainp);
        l->SetParent(mainp);
        l->SetAutoSize(false);
        l->SetAlignment(taCenter);
        l->SetLayout(tlCenter);
        l->SetWordWrap(true);
        l->SetTransparent(false);
        l->SetColor(i == 0 ? clBtnFace : clSilver);
        l->OnClick = [this](TObject*) { Click(); };
        *labels[i] = l;
    }
    SetBounds(Left(), Top(), 150, 20);
    inLayout_ = false;
    layout();
}

TLabel* Tsv::label(int index) const {
    switch (index) {
        case 0:
            return fl_na;
        case 1:
            return fl_v1;
        case 2:
            return fl_v2;
        default:
            return nullptr;
    }
}

void Tsv::settext(int index, const std::string& text) {
    if (TLabel* l = label(index)) l->SetCaption(text);
}
std::string Tsv::gettext(int index) const {
    const TLabel* l = label(index);
    return l ? l->Caption() : std::string();
}

void Tsv::setcolor(int index, TColor c) {
    if (TLabel* l = label(index)) {
        l->SetColor(c);
        SetColorHighLight(c);
        SetColorShadow(c);
    } else if (index == 3) {
        ffarbpanel_color = c;
        farbp->SetColor(c);
        farbp->SetColorHighLight(c);
        farbp->SetColorShadow(c);
    }
}
TColor Tsv::getcolor(int index) const {
    if (const TLabel* l = label(index)) return l->Color();
    if (index == 3) return farbp->Color();
    return 0;
}

void Tsv::setAlignment(int index, TAlignment a) {
    if (TLabel* l = label(index)) l->SetAlignment(a);
}
TAlignment Tsv::getAlignment(int index) const {
    const TLabel* l = label(index);
    return l ? l->Alignment() : taLeftJustify;
}

void Tsv::setinteger(int index, int n) {
    switch (index) {
        case 1:
            if (n <= 100) fproz = n;
            layout();
            break;
        case 2: {
            const int d = 2 * (n - foldb);
            SetBorderWidth(n);
            SetBounds(Left(), Top(), Width() + d, Height() + d);
            foldb = n;
            layout();
            break;
        }
        case 3:
            ffarbpanel_randh = n;
            break;
        case 4:
            ffarbpanel_randv = n;
            break;
        case 5:
            ffarbpanel_width = n;
            break;
        default:
            break;
    }
}

void Tsv::setbool(int index, bool v) {
    switch (index) {
        case 1:
            fl2_visible = v;
            layout();
            break;
        case 2:
            fneben = v;
            layout();
            break;
        case 3:
            fcoloractiv = v;
            break;
        case 4:
            ffarbpanel_visible = v;
            farbp->SetVisible(v);
            layout();
            Repaint();
            break;
        default:
            break;
    }
}

void Tsv::clear_txt() {
    for (int i = 0; i < 3; ++i) settext(i, "");
}

void Tsv::refresh() {
    layout();
    Repaint();
}

void Tsv::Resized() {
    TFlatPanel::Resized();
    layout();
}

void Tsv::layout() {
    if (inLayout_) return;
    inLayout_ = true;
    if (ffarbpanel_visible) {
        farbp->SetMargins(
            Rect(ffarbpanel_randh, ffarbpanel_randv, ffarbpanel_randh, ffarbpanel_randv));
        farbp->SetWidth(ffarbpanel_width);
    } else {
        farbp->SetWidth(0);
    }
    farbp->SetVisible(ffarbpanel_visible);
    Realign();
    fborder = BorderWidth();
    const int B = fborder, P = fproz, H = Height(), Wm = mainp->Width();
    fl_v2->SetVisible(fl2_visible);
    if (fneben) {
        const int w0 = Wm * P / 100 - 2 * B;
        const int rest = Wm - w0 - 2 * B;
        const int w12 = fl2_visible ? rest / 2 : rest;
        fl_na->SetBounds(B, B, w0, H - 2 * B);
        fl_v1->SetBounds(B + w0, B, w12, H - 2 * B);
        fl_v2->SetBounds(B + w0 + w12, B, w12, H - 2 * B);
    } else {
        const int h0 = H * P / 100 - 2 * B;
        const int rest = H - h0 - 2 * B;
        const int h12 = fl2_visible ? rest / 2 : rest;
        fl_na->SetBounds(B, B, Wm - 2 * B, h0);
        fl_v1->SetBounds(B, B + h0, Wm - 2 * B, h12);
        fl_v2->SetBounds(B, B + h0 + h12, Wm - 2 * B, h12);
    }
    Update();
    inLayout_ = false;
}

void Tsv::regwrite(bool raus, const std::string& section) {
    TRegScope s;
    for (int i = 0; i < 3; ++i) {
        const std::string key = Name() + "_txt" + std::to_string(i);
        if (raus) {
            if (freg_write == an) s.reg().WriteString(section, key, gettext(i));
        } else if (freg_read == an) {
            settext(i, s.reg().ReadString(section, key, gettext(i)));
        }
    }
}

// ---- Tmcb -------------------------------------------------------------------------------------

namespace {
std::vector<PropInfo> tmcbProps() {
    std::vector<PropInfo> p = regSwitchProps<Tmcb>();
    p.push_back(prop::Bool("checked", &Tmcb::get_checked, &Tmcb::set_checked, {}));
    return p;
}
}  // namespace

UI_DEFINE_CLASS(Tmcb, TFlatPanel, (tmcbProps()))

Tmcb::Tmcb(TComponent* owner) : TFlatPanel(owner) {
    cb = new TCheckBox(this);
    cb->SetParent(this);
    cb->SetAlign(alLeft);
    cb->SetParentColor(true);
    cb->SetWidth(15);
    cb->SetCaption("");
    cb->OnClick = [this](TObject*) {
        if (onclick) onclick(this);
    };
    SetBounds(Left(), Top(), 80, 20);
}

void Tmcb::set_ralign(TAlignment a) {
    falignrand = a;
    cb->SetAlign(a == taRightJustify ? alRight : alLeft);
    Repaint();
}

void Tmcb::set_rand(int n) {
    frand = n;
    TRect p = Padding();
    p.Left = n;
    p.Right = n;
    SetPadding(p);
    Repaint();
}

void Tmcb::Click() {
    cb->SetChecked(!cb->Checked());
}
void Tmcb::DblClick() {
    cb->SetChecked(!cb->Checked());
}

void Tmcb::regwrite(bool raus, const std::string& section) {
    regChecked(*this, raus, section, get_checked(), [this](bool v) { set_checked(v); });
}

// ---- Tbp --------------------------------------------------------------------------------------

namespace {
std::vector<PropInfo> tbpProps() {
    std::vector<PropInfo> p = regSwitchProps<Tbp>();
    p.push_back(prop::Bool("checked", &Tbp::checked, &Tbp::set_checked, {}));
    p.push_back(prop::Bool("enabled", &Tbp::enabled, &Tbp::set_enabled, true));
    return p;
}
}  // namespace

UI_DEFINE_CLASS(Tbp, TFlatPanel, (tbpProps()))

Tbp::Tbp(TComponent* owner) : TFlatPanel(owner) {
    fenabled = Enabled();
    SetBevelOuter(bvNone);
    SetBounds(Left(), Top(), 100, 30);
    fcolor = Font().Color();
    set_checked(false);
}

void Tbp::set_checked(bool v) {
    fchecked = v;
    if (v) {
        SetBevelInner(bvLowered);
        SetColor(0xEEEEEE);
        if (!fcaption_notchecked.empty()) SetCaption(fcaption_notchecked);
    } else {
        SetBevelInner(bvRaised);
        SetColor(clBtnFace);
        if (!fcaption_checked.empty()) SetCaption(fcaption_checked);
    }
    Update();
    Repaint();
}

void Tbp::set_enabled(bool v) {
    fenabled = v;
    SetEnabled(v);
    Font().SetColor(v ? fcolor : 0x808080);
}

void Tbp::set_captions(const std::string& checkedText, const std::string& notCheckedText) {
    fcaption_checked = checkedText;
    fcaption_notchecked = notCheckedText;
}

void Tbp::Click() {
    set_checked(!fchecked);
    if (OnClick) OnClick(this);
}

void Tbp::regwrite(bool raus, const std::string& section) {
    regChecked(*this, raus, section, fchecked, [this](bool v) { set_checked(v); });
}

// ---- Tcb, Trg, Tb -----------------------------------------------------------------------------

UI_DEFINE_CLASS(Tcb, TCheckBox, (regSwitchProps<Tcb>()))

void Tcb::regwrite(bool raus, const std::string& section) {
    regChecked(*this, raus, section, Checked(), [this](bool v) { SetChecked(v); });
}

UI_DEFINE_CLASS(Trg, TRadioGroup, (regSwitchProps<Trg>()))

void Trg::regwrite(bool raus, const std::string& section) {
    TRegScope s;
    if (raus) {
        if (freg_write == an) s.reg().WriteInteger(section, Name(), ItemIndex());
    } else if (freg_read == an) {
        SetItemIndex(s.reg().ReadInteger(section, Name(), ItemIndex()));
    }
    Repaint();
}

UI_DEFINE_CLASS(Tb, TBitBtn, (regSwitchProps<Tb>()))
