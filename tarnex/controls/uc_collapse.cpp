#include "uc_collapse.h"

#include "mv_oreg.h"
#include "uc_ev.h"

using namespace ui;

namespace {
std::vector<PropInfo> collapseProps() {
    return {
        prop::Bool("AutoClose", &Tcollapse::AutoClose, &Tcollapse::OnAutoClose, false),
        prop::Int("AutoCloseTime", &Tcollapse::AutoCloseTime, &Tcollapse::SetAutoCloseTime, 1500),
        prop::Bool("Collapsed", &Tcollapse::Collapsed, &Tcollapse::setCollapse, false),
        prop::Bool("Collapsedenabled", &Tcollapse::Collapsedenabled, &Tcollapse::setCollapseenabled,
                   true),
        prop::Str("headercaption", &Tcollapse::headercaption, &Tcollapse::Setheadercaption),
        prop::Int("headercolor", &Tcollapse::getheadercolor, &Tcollapse::setheadercolor, {},
                  "TColor"),
        prop::Bool("enabled", &Tcollapse::get_enabled, &Tcollapse::set_enabled, true)};
}
}  // namespace

// ---- Tcollapse --------------------------------------------------------------------------------

UI_DEFINE_CLASS(Tcollapse, TFlatPanel, (collapseProps()))

Tcollapse::Tcollapse(TComponent* owner) : TFlatPanel(owner) {
    HeaderPanel = new TFlatPanel(this);
    HeaderPanel->SetParent(this);
    HeaderPanel->SetAlign(alTop);
    HeaderPanel->SetHeight(16);
    HeaderPanel->SetAutoSize(false);
    HeaderPanel->SetParentColor(false);
    HeaderPanel->SetParentBackground(false);
    SetParentFont(true);
    SetBorderStyle(0);
    SetBevelInner(bvNone);
    SetBevelOuter(bvNone);
    FCloseUpTimer = new TTimer(this);
    FCloseUpTimer->SetEnabled(false);
    FCloseUpTimer->SetInterval(1500);
    FCloseUpTimer->OnTimer = [this](TObject*) { closeUpTimer(); };
    Collapser = new TSpeedButton(HeaderPanel);
    Collapser->SetParent(HeaderPanel);
    Collapser->SetAlign(alLeft);
    Collapser->Font().SetName("Courier");
    Collapser->Font().SetSize(10);
    Collapser->Font().SetStyle(fsBold);
    Collapser->SetCaption("-");
    Collapser->SetFlat(false);
    HeaderPanel->SetCaption(Fheadestring.empty() ? Caption() : Fheadestring);
    SetCaption("");
    Collapser->OnClick = [this](TObject* s) { CollapserClick(s); };
    HeaderPanel->OnClick = [this](TObject* s) { CollapserClick(s); };
    FExpandedHeight = Height();
    IsCollapsed = false;
    StayOpen = false;
    FAutoClose = false;
    pad = Padding();
    created_ = true;
}

Tcollapse::~Tcollapse() {
    FCloseUpTimer->SetEnabled(false);
    FCloseUpTimer->OnTimer = nullptr;
    Collapser->OnClick = nullptr;
    HeaderPanel->OnClick = nullptr;
}

void Tcollapse::setCollapse(bool v) {
    if (v == IsCollapsed) return;
    if (v)
        CloseUp();
    else
        PullDown();
}

namespace {
struct Guard {
    explicit Guard(bool& f) : f_(f), old_(f) { f_ = true; }
    ~Guard() { f_ = old_; }
    bool& f_;
    bool old_;
};
}  // namespace

void Tcollapse::CloseUp() {
    Guard g(inResize_);
    if (!IsCollapsed) {
        FExpandedHeight = Height();
        IsCollapsed = true;
        SetHeight(HeaderPanel->Height() + 2);
        fborder = static_cast<uint8_t>(BorderWidth());
        SetBorderWidth(0);
        int h = 2 * getheaderfont().Size() + 1;
        int e = (BevelInner() != bvNone || BevelOuter() != bvNone) ? 2 * BevelWidth() : 0;
        if (BevelKind() != 0) e += 2;
        h += e;
        if (BorderStyle() != 0) h += 2;
        pad = Padding();
        SetPadding(Rect(0, 0, 0, 0));
        HeaderPanel->SetHeight(h);
        SetClientHeight(HeaderPanel->Height() + Padding().Top);
        Collapser->SetCaption("+");
    }
    Invalidate();
}

void Tcollapse::PullDown() {
    Guard g(inResize_);
    SetPadding(pad);
    SetBorderWidth(fborder);
    if (IsCollapsed) {
        IsCollapsed = false;
        SetHeight(FExpandedHeight);
        Collapser->SetCaption("-");
    }
    HeaderPanel->SetHeight(2 * getheaderfont().Size() + 1);
    Invalidate();
}

void Tcollapse::CollapserClick(TObject* sender) {
    const bool autoSize = AutoSize();
    SetAutoSize(false);
    if (fcollapsenabeled) {
        if (FAutoClose) {
            StayOpen = Collapser->Down();
        } else if (IsCollapsed) {
            PullDown();
        } else {
            CloseUp();
        }
    }
    if (!IsCollapsed) SetAutoSize(autoSize);
    Invalidate();
    if (Oncollapse) Oncollapse(sender);
}

void Tcollapse::OnAutoClose(bool v) {
    FAutoClose = v;
    Collapser->SetGroupIndex(v ? -1 : 0);
    Collapser->SetAllowAllUp(v);
}

void Tcollapse::SetAutoCloseTime(int ms) {
    FAutoCloseTime = ms;
    FCloseUpTimer->SetInterval(ms > 0 ? static_cast<unsigned>(ms) : 0u);
}

void Tcollapse::Setheadercaption(const std::string& text) {
    Fheadestring = text;
    paint_header();
}

void Tcollapse::setheaderfont(const TFont& f) {
    HeaderPanel->Font().Assign(f);
}
void Tcollapse::setheadercolor(TColor c) {
    HeaderPanel->SetColor(c);
}

void Tcollapse::setCollapseenabled(bool v) {
    fcollapsenabeled = v;
    paint_header();
}

void Tcollapse::set_enabled(bool v) {
    if (TComponent* o = Owner()) {
        const std::vector<TComponent*> list = o->ComponentList();
        for (TComponent* c : list) {
            auto* ctl = dynamic_cast<TControl*>(c);
            if (!ctl || ctl->Parent() != this) continue;
            ctl->SetEnabled(v);
            if (auto* ev = dynamic_cast<Tev*>(ctl)) ev->refresh();
            if (auto* evp = dynamic_cast<Tevp*>(ctl)) evp->refresh();
        }
    }
    SetEnabled(v);
}

void Tcollapse::resize() {
    const bool was = IsCollapsed;
    CloseUp();
    PullDown();
    setCollapse(was);
}

void Tcollapse::Resized() {
    TFlatPanel::Resized();
    if (!created_ || inResize_) return;
    Guard g(inResize_);
    resize();
}

void Tcollapse::regwrite(bool raus, const std::string& section) {
    TRegScope s;
    const std::string key = Name() + "_collapsed";
    if (raus)
        s.reg().WriteBool(section, key, IsCollapsed);
    else
        setCollapse(s.reg().ReadBool(section, key, IsCollapsed));
    Repaint();
}

void Tcollapse::MouseEnter() {
    if (!FAutoClose) return;
    FCloseUpTimer->SetEnabled(false);
    if (IsCollapsed) PullDown();
}

void Tcollapse::MouseLeave() {
    if (FAutoClose && !IsCollapsed && !StayOpen) FCloseUpTimer->SetEnabled(true);
}

void Tcollapse::closeUpTimer() {
    CloseUp();
    FCloseUpTimer->SetEnabled(false);
}

void Tcollapse::paint_header() {
    Collapser->SetVisible(fcollapsenabeled);
    Collapser->SetWidth(Collapser->Height());
    const std::string text = Fheadestring.empty() ? Caption() : Fheadestring;
    HeaderPanel->SetCaption(text);
    if (text.empty()) {
        HeaderPanel->SetVisible(false);
        HeaderPanel->SetHeight(0);
    } else {
        HeaderPanel->SetVisible(true);
    }
}

void Tcollapse::Paint() {
    paint_header();
    TFlatPanel::Paint();
}

// ---- Tcp --------------------------------------------------------------------------------------

UI_DEFINE_CLASS(Tcp, Tcollapse,
                {prop::Int("Color", &TControl::Color, &TControl::SetColor,
                           static_cast<int64_t>(clBtnFace), "TColor"),
                 prop::Bool("ParentColor", &TControl::ParentColor, &TControl::SetParentColor,
                            false)})

Tcp::Tcp(TComponent* owner) : Tcollapse(owner) {
    SetColor(clBtnFace);
    SetParentColor(false);
}

// ---- Tbswitch ---------------------------------------------------------------------------------

namespace {
std::vector<PropInfo> bswitchProps() {
    std::vector<PropInfo> p = regSwitchProps<Tbswitch>();
    p.push_back(prop::Str("capt_check", &Tbswitch::capt_check, &Tbswitch::set_capt_check));
    p.push_back(prop::Bool("switch", &Tbswitch::get_switch, &Tbswitch::set_switch, false));
    p.push_back(prop::Bool("enabled", &Tbswitch::get_enabled, &Tbswitch::set_enabled, true));
    return p;
}
}  // namespace

UI_DEFINE_CLASS(Tbswitch, TFlatSpeedButton, (bswitchProps()))

Tbswitch::Tbswitch(TComponent* owner) : TFlatSpeedButton(owner) {
    fenabled = Enabled();
    SetCaption("");
    SetBounds(Left(), Top(), 100, 30);
    SetColor(0xC6BDB2);
    SetColorDown(0xE6B911);
    SetColorHighLight(0xC6BDB2);
    SetColorShadow(0xC6BDB2);
    OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
        show_checked();
        SetTag(-1);
    };
    OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) {
        show_checked();
        SetTag(-1);
    };
    show_checked();
}

void Tbswitch::show_checked() {
    if (fswitch) {
        if (fcaption_checked.empty()) fcaption_checked = Caption();
        if (fcaption_notchecked.empty()) fcaption_notchecked = Caption();
    } else {
        if (fcaption_notchecked.empty()) fcaption_notchecked = Caption();
        fcaption_checked = Caption();
    }
    SetCaption(Down() ? fcaption_checked : fcaption_notchecked);
    Update();
}

void Tbswitch::set_enabled(bool v) {
    fenabled = v;
    SetEnabled(v);
    Font().SetStyle(static_cast<TFontStyles>(Font().Style() & ~fsStrikeOut));
}

void Tbswitch::Mouseclick(TMouseButton button, TShiftState shift, int x, int y) {
    MouseDown(button, shift, x, y);
    if (button == mbLeft) Click();
    MouseUp(button, shift, x, y);
}

// ---- Tfbutton ---------------------------------------------------------------------------------

namespace {
std::vector<PropInfo> fbuttonProps() {
    std::vector<PropInfo> p = regSwitchProps<Tfbutton>();
    p.push_back(prop::Bool("enabled", &Tfbutton::get_enabled, &Tfbutton::set_enabled, true));
    return p;
}
}  // namespace

UI_DEFINE_CLASS(Tfbutton, TFlatButton, (fbuttonProps()))

Tfbutton::Tfbutton(TComponent* owner) : TFlatButton(owner) {
    fenabled = Enabled();
    SetCaption("");
    fcolor = Font().Color();
    SetBounds(Left(), Top(), 100, 30);
    SetColor(0xC6BDB2);
    SetColorBorder(0xC6BDB2);
    SetColorFocused(0xC6BDB2);
    SetColorHighLight(0xC6BDB2);
    SetColorShadow(0xC6BDB2);
    SetColorDown(0xE6B911);
    RepaintNotify = [this] { myrepaint(); };
    show_checked();
}

void Tfbutton::show_checked() {
    const TColor c = Down() ? ColorDown() : Color();
    SetColorBorder(c);
    SetColorFocused(c);
    SetColorHighLight(c);
    SetColorShadow(c);
    Repaint();
}

void Tfbutton::Click() {
    show_checked();
    Invalidate();
    TFlatButton::Click();
}

void Tfbutton::doclick() {
    SetDown(!Down());
    show_checked();
    // The down state is set above; TFlatButton's click would turn it again.
    // NOLINTNEXTLINE(bugprone-parent-virtual-call)
    TButton::Click();
}

void Tfbutton::set_enabled(bool v) {
    fenabled = v;
    SetEnabled(v);
    Font().SetStyle(static_cast<TFontStyles>(Font().Style() & ~fsStrikeOut));
}

// ---- TVerticalLabel ---------------------------------------------------------------------------

UI_DEFINE_CLASS(TVerticalLabel, TLabel, {})

TVerticalLabel::TVerticalLabel(TComponent* owner) : TLabel(owner) {
    Font().SetName("arial");
    fontChanged();
}

void TVerticalLabel::fontChanged() {
    Canvas().Font().Assign(Font());
    escapement_ = 900;
    Canvas().Font().SetOrientation(escapement_);
}

void TVerticalLabel::DoDrawText(bool calcRect) {
    fontChanged();
    const TSize sz = Canvas().TextExtent(Caption());
    const int w = Caption().empty() ? 0 : sz.cx;
    const int h = Caption().empty() ? 0 : sz.cy;
    // An aligned label keeps the bounds its parent gives it: taking the text's size while it
    // paints would move it against the alignment, and each move would paint it again.
    if (Align() == alNone) SetBounds(Left(), Top(), h + 2, w + 4);
    Canvas().Font().SetColor(Font().Color());
    // The text on the label's own background, not on a box of the canvas's brush.
    Canvas().Brush().Style = bsClear;
    if (calcRect) return;
    if (Enabled()) {
        Canvas().TextOut(2, Height() - 2, Caption());
    } else {
        Canvas().Font().SetColor(clBtnHighlight);
        Canvas().TextOut(2, Height() - 2, Caption());
        Canvas().Font().SetColor(clBtnShadow);
        Canvas().TextOut(1, Height() - 3, Caption());
    }
}

void TVerticalLabel::PaintTo(Painter& p) {
    Painter* old = Canvas().GetPainter();
    Canvas().SetPainter(&p);
    DoDrawText(false);
    Canvas().SetPainter(old);
}
