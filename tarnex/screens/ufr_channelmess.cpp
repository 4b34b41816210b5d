/*
 * Shows one measuring channel: its probe, its curves over time, its size histograms and its
 * current or total values. The constructor builds the controls, init gives them their look and
 * ranges, and set_messchannel then chooses the bubble or flow layout from the probe type. The show
 * methods copy results from a Tvexdatacalc into the scopes and labels, while show_scopechannel
 * picks the one quantity that is visible and fits the y axis to it. That choice is kept in
 * aktscopechannel, which the arrows, the value displays and reset share. A small table links
 * channels to their frames so that other screens can find them.
 */
#include "ufr_channelmess.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

#include "colours.h"
#include "mv_ostrings.h"
#include "mvvar.h"
#include "u_scopes.h"
#include "uc_trx.h"
#include "uc_vexdatacalc.h"
#include "uf_comments.h"
#include "uf_mess.h"
#include "uf_parts.h"
#include "uf_settings.h"

namespace {

using uf_parts::border;
using uf_parts::make;
using uf_parts::panel;

// Searches the first n values, or fewer when the array is shorter, so an empty array gives false.
// The comparison is exact, so the marker has to be stored unchanged and must not be NaN, which
// never equals itself.
bool hasMarker(const std::vector<float>& a, size_t n, float marker) {
    const auto end = a.begin() + static_cast<std::ptrdiff_t>(std::min(n, a.size()));
    return std::find(a.begin(), end, marker) != end;
}

// The y zoom of a scope, kept while its x range is zoomed.
void zoom_y(ui::TScope* s, double bottom, double top) {
    s->YAxis().SetAutoScale(false);
    s->YAxis().SetRange(bottom, top);
    // A zoomed scope keeps its own view, so the axis range alone would not change what is seen.
    // The x limits are read back and used again, and just the y limits are replaced.
    if (s->Zoomed()) {
        double x0, x1, y0, y1;
        s->ZoomRange(x0, x1, y0, y1);
        s->ZoomTo(x0, x1, bottom, top);
    }
}

// Fills the five colours and position names that a probe's stored indices refer to. Without the
// settings screen a built-in set is used, in which entry 0 means no position.
void colpos(std::array<int32_t, 5>& cols, std::array<std::string, 5>& poss) {
    if (f_settings)
        f_settings->get_colpos(cols, poss);
    else {
        cols = {cback, cola1, cola2, cola3, cola4};
        poss = {"none", "venous", "arterial", "middle", "optional"};
    }
}

// Turns any stored selection into a valid index for the five-entry tables: the sign is dropped and
// large values stop at the last entry, so -3 gives 3 and 9 gives 4.
size_t idx5(int v) {
    return static_cast<size_t>(std::clamp(std::abs(v), 0, 4));
}

}  // namespace

// Finds the y limits for a quantity with data between mn and mx. Flow (index 2) gets 20 percent of
// room on both sides and a top based on at least 1: 2 to 4 gives 1.6 to 4.8. With tomax the room
// is 10 percent, so 10 to 50 gives 9 to 55. Otherwise the axis starts at 0 and its top is based on
// at least 5, so a maximum of 3 gives 0 to 6.
void tc_yrange(int32_t index, bool tomax, double mn, double mx, double& bottom, double& top) {
    if (index == 2) {
        top = mx > 1 ? mx : 1;
        top += top / 5;
        bottom = mn - mn / 5;
    } else if (tomax) {
        top = mx + mx / 10;
        bottom = mn - mn / 10;
    } else {
        top = mx > 5 ? mx : 5;
        top += top / 5;
        bottom = 0;
    }
}

// Splits an axis maximum into a short number and a power of ten in steps of three. 25000 becomes
// 25 with factor 0.001, exponent 3 and no decimals; 0.0002 becomes 0.2 with factor 1000, exponent
// -3 and two decimals. Exactly 1000 is not scaled.
r_ylabel ylabel_scale(double axismax) {
    double m = axismax, f = 1;
    int e = 0;
    while (m > 1000) {
        m /= 1000;
        f /= 1000;
        ++e;
    }
    // Zero has to be excluded, since multiplying it would never bring it up to 0.001 and the loop
    // would not end.
    while (m != 0 && std::fabs(m) < 0.001) {
        m *= 1000;
        f *= 1000;
        --e;
    }
    r_ylabel r;
    // Smaller scaled maxima need more digits to keep neighbouring labels apart: three decimals
    // below 0.05, two below 0.5, one below 5 and none from 5 on.
    r.decimals = m < 0.05 ? 3 : m < 0.5 ? 2 : m >= 5 ? 0 : 1;
    r.exponent = 3 * e;
    r.factor = f;
    return r;
}

// Brings a panel or label to a blank state in the given colours; null is accepted and ignored. The
// caption is lost, so a caller has to write its text afterwards. A flat panel also gets a border
// in the font colour and a margin of 1, other controls no margin.
void zero_panlab(ui::TColor font, ui::TColor back, ui::TControl* control) {
    if (!control) return;
    control->SetCaption("");
    control->SetColor(back);
    control->Font().SetColor(font);
    if (auto* p = dynamic_cast<TFlatPanel*>(control)) {
        border(p, font);
        p->SetPadding({0, 0, 0, 0});
        p->SetMargins({1, 1, 1, 1});
    } else {
        control->SetMargins({0, 0, 0, 0});
    }
}

namespace {

// Holds the settings shared by the scopes. It switches zooming on, so a scope that must not zoom
// has to switch it off after this call, as init_scope_act and init_scope_org do.
void scope_common(ui::TScope* s) {
    s->SetAllowZoom(true);
    s->SetNavMode(ui::nmZoom);
    s->SetPlotColor(cback);
    s->SetGridColor(cfont);
    s->Font().SetSize(12);
    for (ui::TScopeAxis* a : {&s->XAxis(), &s->YAxis()}) {
        a->SetGridVisible(true);
        a->SetZeroLineVisible(true);
    }
}

}  // namespace

void init_scope_hi(ui::TScope* s) {
    scope_common(s);
    // The channel count is raised but not lowered, so a repeated call does not drop channels. All
    // of them start hidden; show_scopechannel makes the wanted one visible.
    if (s->ChannelCount() < 10) s->SetChannelCount(10);
    for (int i = 0; i < s->ChannelCount(); ++i) {
        ui::TScopeChannel& c = s->Channels(i);
        c.SetLineWidth(2);
        c.SetColor(cfont);
        c.SetVisible(false);
        c.SetStyle(ui::slBars);
    }
    s->XAxis().SetAutoScale(false);
    s->XAxis().SetRange(0, 2001);
    s->XAxis().SetTickStep(200);
    s->XAxis().SetVisible(true);
    s->YAxis().SetAutoScale(false);
    // A starting range for the empty plot; show_scopechannel replaces it when there are values to
    // show.
    s->YAxis().SetRange(0, 10);
    s->SetVisible(false);
    s->SetAlign(ui::alClient);
    s->SetPointsPeriodMs(1000);  // fed once a second
}

void init_scope_act(ui::TScope* s) {
    scope_common(s);
    s->SetTitle("Number vs. Size in \xB5m");
    s->SetAlign(ui::alClient);
    s->SetVisible(true);
    s->SetAllowZoom(false);
    // Two channels are needed because show_hilog draws the last size class a second time through
    // channel 1, which is red here.
    if (s->ChannelCount() < 2) s->SetChannelCount(2);
    s->Channels(1).SetColor(ui::clRed);
    s->Channels(0).SetColor(cfont);
    for (int i = 0; i < 2; ++i) {
        s->Channels(i).SetVisible(true);
        s->Channels(i).SetLineWidth(8);
        s->Channels(i).SetMaxPoints(2000);
    }
    s->XAxis().SetLogarithmic(false);
    s->XAxis().SetAutoScale(false);
    s->XAxis().SetRange(0, 2000);
    s->XAxis().SetTickStep(1000);
    s->YAxis().SetLogarithmic(true);
    s->YAxis().SetAutoScale(false);
    s->YAxis().SetTickStep(2);
    // Below 1 on the logarithmic axis, so a class holding one bubble has a height.
    s->YAxis().SetRange(0.5, 16);
}

void init_scope_org(ui::TScope* s) {
    scope_common(s);
    s->SetTitle("Signal vs. time in ms");
    s->SetAlign(ui::alClient);
    s->SetVisible(false);
    s->SetAllowZoom(false);
    if (s->ChannelCount() < 1) s->SetChannelCount(1);
    ui::TScopeChannel& c = s->Channels(0);
    c.SetColor(ui::clFuchsia);
    c.SetVisible(true);
    c.SetLineWidth(1);
    c.SetStyle(ui::slLine);
    c.SetMaxPoints(2048);
    s->XAxis().SetLogarithmic(false);
    s->XAxis().SetRange(0, 2048);
    s->XAxis().SetAutoScale(true);
    s->YAxis().SetLogarithmic(true);
    s->YAxis().SetAutoScale(false);
    s->YAxis().SetRange(0, 3000);
    s->YAxis().SetTickStep(9);
}

namespace {

struct r_channelframe {
    const Tvexdatacalc* channel = nullptr;
    Tfr_channelmess* frame = nullptr;
};
// Three channels per system; room for a system made again while its frames live on.
std::array<r_channelframe, 6> channelframes{};

}  // namespace

// Returns null for a null channel and for one that was not bound, so callers have to check the
// result.
Tfr_channelmess* channel_frame(const Tvexdatacalc* ch) {
    if (!ch) return nullptr;
    for (const r_channelframe& e : channelframes)
        if (e.channel == ch) return e.frame;
    return nullptr;
}

// Links a channel to the frame that shows it. A channel that is already listed keeps its entry and
// just gets the new frame, so no channel appears twice.
void bind_channel_frame(const Tvexdatacalc& ch, Tfr_channelmess* frame) {
    r_channelframe* slot = nullptr;
    for (r_channelframe& e : channelframes)
        if (e.channel == &ch) slot = &e;
    if (!slot) {
        for (r_channelframe& e : channelframes)
            if (!e.frame && !slot) slot = &e;
    }
    // With all six entries in use the first one is given up, and the channel it belonged to no
    // longer finds its frame.
    if (!slot) slot = &channelframes[0];
    slot->channel = &ch;
    slot->frame = frame;
}

// Removes the frame from the table. Otherwise channel_frame would go on handing out a pointer to a
// destroyed frame.
Tfr_channelmess::~Tfr_channelmess() {
    for (r_channelframe& e : channelframes)
        if (e.frame == this) e = {};
}

// Creates the control tree and connects the handlers. Texts, colours and scope ranges come later
// from init, which can run again for the same controls.
Tfr_channelmess::Tfr_channelmess(ui::TComponent* owner) : ui::TFrame(owner) {
    SetBounds(0, 0, 1100, 300);
    Font().SetName("Tahoma");
    p_frame = panel(this, "p_frame", ui::alClient);
    p_probeselcolort = panel(p_frame, "p_probeselcolort", ui::alLeft, 65);
    l_typ = make<TVerticalLabel>(p_probeselcolort, "l_typ");
    l_pos = make<TVerticalLabel>(p_probeselcolort, "l_pos");
    for (TVerticalLabel* l : {l_typ, l_pos}) {
        l->Font().SetHeight(-27);
        l->Font().SetColor(ui::clWhite);
    }
    bs_scopeoff = make<Tbswitch>(p_probeselcolort, "bs_scopeoff");
    bs_scopeoff->SetAlign(ui::alBottom);
    bs_scopeoff->set_switch(true);
    bs_scopeoff->SetGroupIndex(41);
    bs_scopeoff->SetAllowAllUp(true);
    p_probes = panel(p_frame, "p_probes", ui::alLeft, 150);
    p_probes->SetVisible(false);
    l_probename = make<ui::TLabel>(p_probes, "l_probename");
    l_pos2 = make<ui::TLabel>(p_probes, "l_pos2");
    l_probesize = make<ui::TLabel>(p_probes, "l_probesize");
    l_probesn = make<ui::TLabel>(p_probes, "l_probesn");
    for (ui::TLabel* l : {l_probename, l_pos2, l_probesize, l_probesn}) {
        l->SetAlign(ui::alTop);
        l->SetAutoSize(false);
        l->Font().SetSize(12);
    }
    p_action = panel(p_frame, "p_action", ui::alRight, 350);
    p_scope = panel(p_frame, "p_scope", ui::alClient);
    p_scope2 = panel(p_frame, "p_scope2", ui::alClient);
    // p_scope and p_scope2 both fill the remaining area, so one of them has to be hidden;
    // set_messchannel swaps them.
    p_scope2->SetVisible(false);
    scope_hi = make<ui::TScope>(p_scope, "scope_hi");
    scope_tc = make<ui::TScope>(p_scope, "scope_tc");
    p_axis = make<TFlatPanel>(p_scope, "p_axis");
    p_axis->SetBounds(200, 3, 360, 24);
    l_axis1 = make<ui::TLabel>(p_axis, "l_axis1");
    l_axis1->SetAlign(ui::alLeft);
    l_axis2 = make<ui::TLabel>(p_axis, "l_axis2");
    l_axis2->SetAlign(ui::alRight);
    // The width the arrow label has at creation is kept as the upper limit for both arrows. It has
    // to be read here, before fit_axis begins to change the widths.
    arrow_width_ = l_axis1->Width();
    l_axis = make<ui::TLabel>(p_axis, "l_axis");
    l_axis->SetAlign(ui::alClient);
    l_axis->SetAlignment(ui::taCenter);
    p_linlog = make<TFlatPanel>(p_scope, "p_linlog");
    p_linlog->SetBounds(0, 3, 90, 22);
    p_linlog->SetVisible(false);
    l_linlog = make<ui::TLabel>(p_linlog, "l_linlog", "linear");
    l_linlog->SetAlign(ui::alClient);
    l_linlog->SetAlignment(ui::taCenter);
    p_warning = make<TFlatPanel>(p_scope, "p_warning");
    p_warning->SetVisible(false);
    l_warning = make<ui::TLabel>(p_warning, "l_warning");
    fr_hochlabeldia = make<Tfr_hochlabel>(p_scope, "fr_hochlabeldia");
    p_bubvalues = panel(p_action, "p_bubvalues", ui::alRight, 180);
    l_number1 = make<ui::TLabel>(p_bubvalues, "l_number1");
    hl_number = make<Tfr_hochlabel>(p_bubvalues, "hl_number");
    l_over1 = make<ui::TLabel>(p_bubvalues, "l_over1");
    hl_over = make<Tfr_hochlabel>(p_bubvalues, "hl_over");
    l_volume1 = make<ui::TLabel>(p_bubvalues, "l_volume1");
    hl_volume = make<Tfr_hochlabel>(p_bubvalues, "hl_volume");
    hl_number->SetHint("numbers = inranges + overranges");
    hl_over->SetHint("overranges included in numbers");
    hl_volume->SetHint("Volume ( inranges + overranges )");
    p_bubact = panel(p_action, "p_bubact", ui::alClient);
    l_acc = make<ui::TLabel>(p_bubact, "l_acc");
    l_acc->SetAlign(ui::alTop);
    p_icons = panel(p_bubact, "p_icons", ui::alBottom, 16);
    l_icon1 = make<ui::TLabel>(p_icons, "l_icon1");
    l_icon2 = make<ui::TLabel>(p_icons, "l_icon2");
    scope_act = make<ui::TScope>(p_bubact, "scope_act");
    scope_org = make<ui::TScope>(p_bubact, "scope_org");
    p_flow = panel(p_action, "p_flow", ui::alClient);
    p_flow->SetVisible(false);
    l_flow1 = make<ui::TLabel>(p_flow, "l_flow1");
    l_flow3 = make<ui::TLabel>(p_flow, "l_flow3");
    bs_errordetails = make<Tbswitch>(p_flow, "bs_errordetails", "more details");
    bs_errordetails->SetAlign(ui::alBottom);
    bs_errordetails->SetVisible(false);
    bs_errordetails->set_switch(true);
    bs_errordetails->SetGroupIndex(42);
    bs_errordetails->SetAllowAllUp(true);
    l_flow2 = make<ui::TLabel>(p_flow, "l_flow2");

    // Handlers.
    l_axis1->OnClick = [this](ui::TObject* s) { l_axis1Click(s); };
    l_axis2->OnClick = [this](ui::TObject* s) { l_axis2Click(s); };
    l_axis->OnMouseDown = [this](ui::TObject* s, ui::TMouseButton, ui::TShiftState, int x, int) {
        l_axisMouseDown(s, x);
    };
    p_axis->OnMouseDown = [this](ui::TObject* s, ui::TMouseButton, ui::TShiftState, int x, int) {
        l_axisMouseDown(s, x);
    };
    // The label covers its panel, so both get the handler and a click counts wherever it lands.
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{p_linlog, l_linlog})
        c->OnMouseDown = [this](ui::TObject* s, ui::TMouseButton, ui::TShiftState, int, int) {
            l_linlogMouseDown(s);
        };
    bs_scopeoff->OnClick = [this](ui::TObject* s) { bs_scopeoffClick(s); };
    // Both switches share one handler, which looks at the state of bs_scopeoff alone; the state of
    // this one is read through errordetails.
    bs_errordetails->OnClick = [this](ui::TObject* s) { bs_scopeoffClick(s); };
    l_number1->OnClick = [this](ui::TObject*) { l_number1->SetShowHint(true); };
    scope_hi->OnMouseDown = [this](ui::TObject* s, ui::TMouseButton, ui::TShiftState sh, int, int) {
        scope_hiMouseDown(s, sh);
    };
    scope_tc->OnMouseDown = [](ui::TObject* s, ui::TMouseButton, ui::TShiftState, int x, int y) {
        if (scopes) scopes->cursor_set(1, x, s, y);
    };
    scope_tc->OnMouseUp = [](ui::TObject* s, ui::TMouseButton, ui::TShiftState, int x, int y) {
        if (scopes) scopes->cursor_set(2, x, s, y);
    };
    // Movement counts just while a cursor is held, which scopes notes in fcursordown.
    scope_tc->OnMouseMove = [](ui::TObject* s, ui::TShiftState, int x, int y) {
        if (scopes && scopes->fcursordown) scopes->cursor_show(x, y, s);
    };
    // finzooming marks zooms that scopes is carrying out itself; reporting those back would start
    // the zoom handling again from within.
    scope_tc->OnZoom = [](ui::TObject* s) {
        if (scopes && !scopes->finzooming) scopes->zoom_changed(s);
    };
    scope_tc->YAxis().OnCustomLabel = [this](ui::TObject*, double v, std::string& l) {
        set_ylabels(scope_tc, l, v);
    };
    scope_hi->YAxis().OnCustomLabel = [this](ui::TObject*, double v, std::string& l) {
        set_ylabels(scope_hi, l, v);
    };
    // Replaces the labels in the last tenth of the axis by the unit. With data up to 2000 a label
    // above 1800 reads as micrometres, while 1800 itself stays a number. Without data the end of
    // the axis is used instead.
    scope_hi->XAxis().OnCustomLabel = [this](ui::TObject*, double v, std::string& l) {
        double x0, x1, y0, y1;
        if (scope_hi->DataRange(x0, x1, y0, y1) ? v > 0.9 * x1 : v > 0.9 * scope_hi->XAxis().Max())
            l = "\xB5m";
    };
    // Turns a sample index into milliseconds at 40 microseconds per sample: index 250 reads as 10.
    scope_org->XAxis().OnCustomLabel = [](ui::TObject*, double v, std::string& l) {
        l = floatToStrFixed(v * 40 / 1000, 2, 0);
    };
    scope_tc->XAxis().OnCustomLabel = [](ui::TObject* s, double v, std::string& l) {
        if (f_comments) f_comments->scope_tcXAxisCustomLabel(s, v, l);
    };
    p_scope->OnResize = [this](ui::TObject* s) { p_scopeResize(s); };
    p_probeselcolort->OnResize = [this](ui::TObject* s) { p_probeselcolortResize(s); };
    p_probes->OnResize = [this](ui::TObject* s) { p_probesResize(s); };
    p_bubact->OnResize = [this](ui::TObject* s) { p_bubactResize(s); };
    p_bubvalues->OnResize = [this](ui::TObject* s) { p_bubvaluesResize(s); };
    p_flow->OnResize = [this](ui::TObject* s) { p_flowResize(s); };
}

// Gives the controls their sizes, colours and empty texts and sets the scopes to their starting
// ranges. It also returns the chosen quantity to 0, and it blanks the probe labels, so
// set_messchannel has to follow, as reset does.
void Tfr_channelmess::init() {
    bs_scopeoff->SetCaption("Scope\r\noff");
    bs_scopeoff->Margin = 0;
    bs_scopeoff->SetHeight(40);
    maxtcarr.fill(0);
    l_axis->SetAutoSize(false);
    l_axis->SetWidth(300);
    l_axis1->SetCaption(" < ");
    l_axis2->SetCaption(" > ");
    l_axis1->Font().SetName("system");
    l_axis2->Font().SetName("system");
    aktscopechannel = 0;
    l_warning->SetAlign(ui::alClient);
    l_warning->SetAlignment(ui::taCenter);
    l_warning->SetLayout(ui::tlCenter);
    l_warning->SetWordWrap(true);
    p_warning->SetVisible(false);
    p_frame->SetAlign(ui::alClient);
    p_flow->SetAlign(ui::alClient);
    p_probeselcolort->SetWidth(65);
    for (TVerticalLabel* l : {l_typ, l_pos}) l->SetWidth(p_probeselcolort->ClientWidth() / 2 - 5);
    p_action->SetWidth(350);
    p_bubvalues->SetWidth(180);
    for (ui::TLabel* l : {l_number1, l_volume1, l_over1}) {
        l->SetAlign(ui::alNone);
        l->SetAutoSize(false);
        l->Font().SetSize(12);
    }
    for (Tfr_hochlabel* h : {hl_number, hl_over, hl_volume}) h->set_color(cback, cfont);
    hl_number->set_fontsize(30, 10);
    hl_over->set_fontsize(30, 10);
    hl_volume->set_fontsize(30, 8);
    for (ui::TLabel* l : {l_flow1, l_flow3}) {
        l->SetAutoSize(false);
        l->Font().SetStyle(ui::fsBold);
        l->Font().SetColor(cfont);
        l->Font().SetSize(12);
    }
    l_flow2->SetAutoSize(false);
    l_flow2->Font().SetStyle(ui::fsBold);
    l_flow1->SetAlign(ui::alTop);
    l_flow2->SetAlign(ui::alClient);
    l_flow3->SetAlign(ui::alBottom);
    bs_errordetails->SetAlign(ui::alBottom);
    p_bubact->SetAlign(ui::alClient);
    p_scope->SetAlign(ui::alClient);
    p_probes->SetWidth(150);
    // Blanks captions and resets colours and borders, so whatever differs from that standard, such
    // as the coloured icon labels, has to be set after this call.
    def_colors();
    p_icons->SetHeight(16);
    p_icons->SetAlign(ui::alBottom);
    p_icons->SetCaption("");
    p_icons->SetColor(cback);
    border(p_icons, cback);
    for (ui::TLabel* l : {l_icon1, l_icon2}) {
        l->SetCaption("");
        l->SetAutoSize(false);
        l->SetColor(cback);
        l->Font().SetColor(ui::clGray);
        l->SetHeight(p_icons->ClientHeight());
        l->SetTransparent(true);
    }
    l_icon1->Font().SetColor(ui::clFuchsia);
    l_icon1->SetAlign(ui::alLeft);
    l_icon2->Font().SetColor(ui::clRed);
    l_icon2->SetAlign(ui::alClient);
    if (f_settings) f_settings->init_axislabel();
    init_scope_act(scope_act);
    init_scope_org(scope_org);
    init_scope_hi(scope_hi);
    init_scope_tc(scope_tc);
    fr_hochlabeldia->set_color(cback, cfont);
    fr_hochlabeldia->SetLeft(1);
    fr_hochlabeldia->SetTop(1);
    fr_hochlabeldia->set_text("", "10", "2", "");
    fr_hochlabeldia->SetVisible(false);
    // init_scope_tc has just hidden the quantity channels, so the first one is switched on again
    // for aktscopechannel 0.
    scope_tc->Channels(0).SetVisible(true);
    // Called directly so that the axis bar and the warning panel fit the present size without
    // waiting for the next resize.
    p_scopeResize(p_scope);
}

// Prepares s as a time scope with hidden quantity channels and five vertical cursors. The warning
// marks are always set up on this frame's own scope_tc, even if s is another scope.
void Tfr_channelmess::init_scope_tc(ui::TScope* s) {
    scope_common(s);
    s->SetAllowZoom(true);
    while (s->ChannelCount() < aktscopechannel_max + 3) s->SetChannelCount(s->ChannelCount() + 1);
    for (int i = 0; i < s->ChannelCount(); ++i) {
        ui::TScopeChannel& c = s->Channels(i);
        c.SetLineWidth(2);
        c.SetColor(cfont);
        c.SetVisible(false);
        c.SetStyle(ui::slLine);
    }
    // The warning marks of this frame's scope.
    if (scope_tc->ChannelCount() < aktscopechannel_max + 3)
        scope_tc->SetChannelCount(aktscopechannel_max + 3);
    // Channels 12 to 14 carry the warning marks that show_scopechannel fills from the channel's
    // warning arrays: a large bar, a star and a thin bar. They need the three channels added
    // beyond aktscopechannel_max.
    ui::TScopeChannel& big = scope_tc->Channels(12);
    big.SetName("large Bar");
    big.SetStyle(ui::slBars);
    big.SetShaded(true);
    ui::TScopeChannel& pt = scope_tc->Channels(13);
    pt.SetName("Point");
    pt.SetStyle(ui::slPoints);
    pt.SetShaded(true);
    pt.SetPointShape(ui::psStar);
    pt.SetPointSize(5);
    ui::TScopeChannel& bar = scope_tc->Channels(14);
    bar.SetName("Bar");
    bar.SetStyle(ui::slBars);
    bar.SetShaded(true);
    for (ui::TScopeChannel* c : {&big, &pt, &bar}) {
        c->SetColor(cwarn);
        c->SetVisible(true);
        c->SetLineWidth(5);
    }
    while (s->CursorCount() < 5) s->AddCursor(ui::ckVertical, 0, cfont);
    // The link shades the range between cursors 3 and 4, so the five cursors have to exist before
    // it is used.
    if (s->CursorLinkCount() < 1) s->AddCursorLink(3, 4);
    ui::TScopeCursorLink& l = s->CursorLinks(0);
    l.From = 3;
    l.To = 4;
    l.MeasureLine = false;
    l.SelectionVisible = true;
    l.SelectionColor = 0x808080;
    s->SetMargins({0, 0, 0, 0});
    s->XAxis().SetAutoScale(false);
    s->XAxis().SetRange(0, tc_anz);
    s->XAxis().SetTickStep(tc_shift);
    s->XAxis().SetVisible(false);
    s->XAxis().SetMinorTicks(tc_shift > 120 ? 4 : 3);
    s->YAxis().SetAutoScale(false);
    s->YAxis().SetDecimals(0);
    // Keeps the present top of the axis but not less than 1, so the range cannot collapse to zero
    // height.
    s->YAxis().SetRange(0, std::max(1.0, s->YAxis().Max()));
    s->SetVisible(true);
    s->SetAlign(ui::alClient);
    s->SetToolBarVisible(false);
    s->SetXOnlyZoom(true);
    s->SetPointsPeriodMs(1000);  // fed once a second
}

// Tells whether the arrows may stop at a quantity. It must belong to the set of the probe type,
// bubble or flow, and be switched on in the settings; when mvvar::koenner is set, membership in
// the set is enough. Other probe types are offered nothing.
bool Tfr_channelmess::offered(uint8_t typ, int32_t index) {
    const std::set<int32_t>* set = typ == 1 ? &bubset : typ == 2 ? &flowset : nullptr;
    if (!set || !set->count(index)) return false;
    // The limits are tested before the cast, since a negative index would otherwise become a huge
    // array position.
    const bool choosable = f_settings && index >= 0 && index < aktscopechannel_max &&
                           f_settings->axis_value[static_cast<size_t>(index)].aktiv;
    return choosable || mvvar::koenner;
}

// Points the frame at a board and rebuilds its layout for that board's probe. A null pointer is
// stored and everything on screen stays as it was.
void Tfr_channelmess::set_messchannel(Tvex* p) {
    fpvex = p;
    if (!p) return;
    r_probe& pr = p->rheaderakt.headerprobe;
    ftyp = static_cast<uint8_t>(pr.typ);
    std::array<int32_t, 5> cols;
    std::array<std::string, 5> poss;
    colpos(cols, poss);
    ui::TColor c = cols[idx5(pr.selected_col)];
    l_pos->SetCaption(poss[idx5(pr.selected_pos)]);
    // For a loaded measurement the colour and position recorded with the probe take precedence
    // over those looked up in the present settings.
    if (engine_ && engine_->allchavar.loaded) {
        c = pr.selcolor;
        l_pos->SetCaption(pr.selposition);
    }
    switch (ftyp) {
        case 0:
            p_action->SetVisible(false);
            l_typ->SetCaption("none");
            l_pos->SetCaption("");
            c = cfont;
            break;
        case 1:
            l_typ->SetCaption("Bubble");
            p_flow->SetVisible(false);
            p_action->SetVisible(true);
            // Quantity 2 is the flow rate, which a bubble probe does not have, so a frame that
            // showed flow before goes back to quantity 0. Other choices survive the change.
            if (aktscopechannel == 2) aktscopechannel = 0;
            show_scopechannel(aktscopechannel);
            break;
        case 2:
            l_typ->SetCaption("Flow");
            p_action->SetVisible(true);
            p_flow->SetVisible(true);
            aktscopechannel = 2;
            show_scopechannel(2);
            break;
        default:
            p_action->SetVisible(false);
            l_typ->SetCaption("not defined");
            l_pos->SetCaption("");
            c = cfont;
            break;
    }
    // Copied after the switch, because a missing or unknown probe has blanked the position there.
    l_pos2->SetCaption(l_pos->Caption());
    for (TVerticalLabel* l : {l_typ, l_pos}) {
        l->SetColor(cback);
        l->Canvas().Brush().SetColor(cback);
    }
    SetColor(cback);
    for (TFlatPanel* q : {p_frame, p_probes, p_probeselcolort, p_action, p_scope, p_scope2}) {
        q->SetColor(cback);
        border(q, c);
    }
    l_warning->SetColor(cwarn);
    l_warning->Font().SetColor(cfont);
    p_warning->SetColor(l_warning->Color());
    border(p_warning, l_warning->Font().Color());
    for (ui::TControl* l : std::initializer_list<ui::TControl*>{l_typ, l_pos, l_pos2, l_probename,
                                                                l_probesize, l_probesn})
        l->Font().SetColor(c);
    // The bubble panels and the flow panel share the same area, so they are shown in opposition.
    // This reads the visibility set in the switch above and has to stay behind it.
    p_bubvalues->SetVisible(!p_flow->Visible());
    p_bubact->SetVisible(!p_flow->Visible());
    l_probename->SetCaption(l_typ->Caption());
    l_probesize->SetCaption(pr.sizestr);
    l_probesn->SetCaption(pr.SNstr);
    // A channel without a usable probe has p_action hidden; its scope then gives way to the empty
    // p_scope2.
    p_scope->SetVisible(p_action->Visible());
    p_scope2->SetAlign(ui::alClient);
    p_scope2->SetVisible(!p_scope->Visible());
    for (int i = 0; i < scope_tc->CursorCount(); ++i) scope_tc->Cursors(i).Color = c;
    scope_tc->Touch();
    bs_scopeoff->SetVisible(mvvar::koenner);
}

// Makes one quantity visible, writes its name on the axis bar, fits the y axis and refreshes the
// warning marks. An index of -1 means the present quantity. Nothing happens while the shared
// scopes object has no scope, or when the index is out of range; the old choice then stays in
// force.
void Tfr_channelmess::show_scopechannel(int32_t index) {
    if (!scopes || !scopes->scope) return;
    ui::TScope* nav = scopes->scope;
    std::array<double, 5> keep{};
    const int nk = std::min(5, nav->CursorCount());
    // The cursor positions of the shared navigation scope are saved here and put back at the end,
    // so changing the quantity does not move the user's cursors.
    for (int i = 0; i < nk; ++i) keep[static_cast<size_t>(i)] = nav->Cursors(i).Position;
    if (index == -1) index = aktscopechannel;
    if (index < 0 || index >= aktscopechannel_max) return;
    for (int i = 0; i <= aktscopechannel_max && i < scope_tc->ChannelCount(); ++i)
        scope_tc->Channels(i).SetVisible(false);
    for (int i = 0; i <= 5 && i < scope_hi->ChannelCount(); ++i)
        scope_hi->Channels(i).SetVisible(false);
    if (f_settings) {
        f_settings->init_axislabel();
        axis_text_ = f_settings->axis_value[static_cast<size_t>(index)].alabel;
        fit_axis();
    }
    // The flow rate is shown with the arrows disabled; other quantities can be left through them.
    l_axis1->SetEnabled(index != 2);
    l_axis2->Font().SetColor(l_axis1->Font().Color());
    l_axis2->SetEnabled(l_axis1->Enabled());
    // Quantities 3 and 4 are the histograms of number and volume and live in scope_hi; the others
    // are curves over time in scope_tc.
    const bool tc = index != 3 && index != 4;
    ui::TScope* shown = tc ? scope_tc : scope_hi;
    int ch = 0;
    if (tc) {
        if (scope_hi->ChannelCount() > 9) scope_hi->Channels(9).SetVisible(false);
        for (int i = 0; i < scope_hi->CursorCount(); ++i) scope_hi->Cursors(i).Visible = false;
        if (scope_hi->CursorLinkCount() > 0) {
            scope_hi->CursorLinks(0).SelectionVisible = false;
            scope_hi->CursorLinks(0).MeasureLine = false;
        }
        scope_tc->SetVisible(true);
        // The two histograms take up indexes 3 and 4 but have no channel in scope_tc, so later
        // quantities move down by two: index 5 uses channel 3. In scope_hi, 3 and 4 become
        // channels 0 and 1.
        ch = index > 2 ? index - 2 : index;
    } else {
        scope_tc->SetVisible(false);
        ch = index - 3;
    }
    scope_hi->SetVisible(!scope_tc->Visible());
    ui::TScopeChannel& chan = shown->Channels(ch);
    chan.SetVisible(true);
    double top = 0, bottom = 0;
    bool data = false;
    try {
        double mn = 0, mx = 0;
        for (size_t i = 0; i < chan.Count(); ++i) {
            const double y = chan.YAt(i);
            // Gaps are stored as NaN and must not reach the minimum or maximum. If nothing finite
            // is left, data stays false, and the axis and the marks keep their last state.
            if (!std::isfinite(y)) continue;
            if (!data) mn = mx = y;
            mn = std::min(mn, y);
            mx = std::max(mx, y);
            data = true;
        }
        if (data) {
            const bool tomax = f_mess && f_mess->cb_yscalemax && f_mess->cb_yscalemax->Checked();
            tc_yrange(index, tomax && index != 2, mn, mx, bottom, top);
            zoom_y(shown, bottom, top);
        }
    } catch (...) {
        // A failure while reading or scaling counts as no data, so the marks below are not
        // computed from half-finished limits.
        data = false;
    }
    if (data) {
        // The board id indexes boardchannels, which has three places, so it is checked before the
        // slot is tested for a channel.
        if (tc && fpvex && fpvex->rnr.bid <= 2 && engine_ &&
            engine_->boardchannels[fpvex->rnr.bid]) {
            Tvexdata& d = *engine_->boardchannels[fpvex->rnr.bid];
            // The loop touches all these arrays at the same index, so it ends with the shortest of
            // them.
            const size_t n =
                std::min({static_cast<size_t>(tc_anz) + 1, chan.Count(), d.vwarnx0.size(),
                          d.vwarnx1.size(), d.vwarny0.size(), d.vwarny1.size(), d.vwarny2.size()});
            for (size_t i = 0; i < n; ++i) {
                // Gives each warning a height that suits the visible curve. A vwarnx1 of 1 puts
                // the star on the curve and 2 raises the thin bar up to it. Without either, a
                // positive vwarnx0 raises the large bar to just below the top, to 99 on an axis
                // ending at 100. Since the heights depend on the quantity, they are worked out
                // again on every call.
                if (d.vwarnx1[i] == 1)
                    d.vwarny1[i] = static_cast<float>(chan.YAt(i));
                else if (d.vwarnx1[i] == 2)
                    d.vwarny2[i] = static_cast<float>(chan.YAt(i));
                else if (d.vwarnx1[i] <= 0 && d.vwarnx0[i] > 0)
                    d.vwarny0[i] = static_cast<float>(top - top / 100);
            }
            // The drawn length is worked out separately, because vtime was not part of the limit
            // above.
            const size_t m = std::min({static_cast<size_t>(tc_anz) + 1, d.vtime.size(),
                                       d.vwarny0.size(), d.vwarny1.size(), d.vwarny2.size()});
            scope_tc->Channels(12).SetXYData(d.vtime.data(), d.vwarny0.data(), m);
            scope_tc->Channels(13).SetXYData(d.vtime.data(), d.vwarny1.data(), m);
            scope_tc->Channels(14).SetXYData(d.vtime.data(), d.vwarny2.data(), m);
        }
        maxtcarr[static_cast<size_t>(index)] = static_cast<float>(top);
        for (int i = 12; i <= 14; ++i) scope_tc->Channels(i).SetVisible(true);
    }
    for (int i = 0; i < nk; ++i) nav->Cursors(i).Position = keep[static_cast<size_t>(i)];
    nav->Touch();
    scope_hi->Touch();
    scope_tc->Touch();
    // Taken over at the very end, so a call that returned early leaves the previous quantity
    // selected.
    aktscopechannel = index;
}

// Empties the channels of all four scopes and releases the scope-off switch. Ranges, captions and
// the chosen quantity stay; reset combines this with init for a full restart.
void Tfr_channelmess::clear() {
    for (ui::TScope* s : {scope_tc, scope_hi, scope_act, scope_org})
        for (int i = 0; i < s->ChannelCount(); ++i) s->Channels(i).Clear();
    bs_scopeoff->SetDown(false);
    for (ui::TScope* s : {scope_act, scope_org, scope_tc}) s->Repaint();
}

// ---- what the measurement shows in the frame ----------------------------------------------

void Tfr_channelmess::show_tc(const Tvexdatacalc& ch) {
    // The position in this list is the channel number in scope_tc and has to match the mapping in
    // show_scopechannel: vover is channel 3 and is reached there through index 5.
    const std::vector<float>* arrays[11] = {
        &ch.vnum,      &ch.vvol,      &ch.vflow,  &ch.vover,      &ch.vacc, &ch.vdop,
        &ch.vtemp_stm, &ch.vtemp_pro, &ch.vfails, &ch.vsensorbub, &ch.vscat};
    // The length is limited by vtime alone, so the arrays listed above have to hold at least as
    // many values.
    const size_t n = std::min(static_cast<size_t>(tc_anz), ch.vtime.size());
    // A second without bubble or flow data carries its marker value in the arrays (and the
    // files); the scope gets a gap there instead, so it draws no dip below zero.
    const bool bubgap = hasMarker(ch.vnum, n, ut_quen::nanbub),
               flowgap = hasMarker(ch.vflow, n, ut_quen::nanflow);
    for (int c = 0; c < 11 && c < scope_tc->ChannelCount(); ++c) {
        const std::vector<float>* a = arrays[c];
        // The bubble channels follow the count's marker, the flow channels the flow's.
        const bool flow = c == 2 || c == 9, bubble = c <= 5 || c == 10;
        // The flow test comes first because the bubble range also covers channel 2. Channels 6 to
        // 8 belong to neither group and are drawn without gaps.
        if (flow ? flowgap : bubble && bubgap) {
            const std::vector<float>& mark = flow ? ch.vflow : ch.vnum;
            const float value = flow ? ut_quen::nanflow : ut_quen::nanbub;
            // The gaps go into a copy, so the channel's own arrays keep their marker values. The
            // copy is a member, which keeps its memory valid after the loop and lets the next call
            // use it again.
            std::vector<float>& g = gapped_[static_cast<size_t>(c)];
            g.assign(a->begin(), a->begin() + static_cast<std::ptrdiff_t>(std::min(n, a->size())));
            // The gap is decided by the marker array and not by the curve's own value, so related
            // curves break off at the same seconds.
            for (size_t i = 0; i < g.size() && i < mark.size(); ++i)
                if (mark[i] == value) g[i] = std::numeric_limits<float>::quiet_NaN();
            a = &g;
        }
        scope_tc->Channels(c).SetXYData(ch.vtime.data(), a->data(), n);
    }
    // The axis spans the arrays' seconds: once they were shifted on, the view moves with
    // them.
    ui::TScopeAxis& x = scope_tc->XAxis();
    // With tcshifted at 60 the view runs from 60 to 60 + tc_anz. The range is written just when it
    // differs, and not at all while the axis scales itself.
    const double x0 = ch.tcshifted, x1 = double(ch.tcshifted) + tc_anz;
    if (!x.AutoScale() && (x.Min() != x0 || x.Max() != x1)) x.SetRange(x0, x1);
}

// Puts the first n cursors on the same x position, or all of them if the scope has fewer than n.
void Tfr_channelmess::set_tccursors(int32_t n, double x) {
    for (int c = 0; c < n && c < scope_tc->CursorCount(); ++c) scope_tc->SetCursorPosition(c, x);
}

void Tfr_channelmess::show_hilog(const Tvexdatacalc& ch, bool filtered) {
    ui::TScope& s = *scope_act;
    if (s.ChannelCount() < 2) s.SetChannelCount(2);
    s.Channels(0).SetXYData(ch.hilogx.data(), ch.dr_hilogy.data(), 8);
    // Draws the eighth and last class again through channel 1, so that it stands out in that
    // channel's colour. Both arrays need at least eight values.
    s.Channels(1).SetXYData(ch.hilogx.data() + 7, ch.dr_hilogy.data() + 7, 1);
    l_icon1->SetCaption("");
    l_icon2->SetCaption("");
    s.Channels(0).SetColor(filtered ? cfilter : ui::clWhite);
    s.Touch();
}

void Tfr_channelmess::show_org(const Tvexdatacalc& ch) {
    scope_org->SetEnabled(true);
    if (scope_org->ChannelCount() < 1) scope_org->SetChannelCount(1);
    // Shows samples 512 to 1511 of the row, so the row has to hold at least 1512 values.
    scope_org->Channels(0).SetData(ch.liverow(ut_quen::ENoutarr::Mcor) + 512, 1000);
    scope_org->Touch();
}

void Tfr_channelmess::show_novalues() {
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{p_flow, p_bubvalues, p_bubact})
        c->SetVisible(false);
}

// Fills the three value displays and the histograms. With a tag of -1 on p_bubvalues they show the
// single values in rbub and the histogram in sel_rhidraw; with other tags they show the totals and
// all_rhidraw.
void Tfr_channelmess::show_bubblevalues(const Tvexdatacalc& ch) {
    const r_tc& rtc = ch.rtc;
    p_flow->SetVisible(false);
    p_bubvalues->SetVisible(true);
    // The plot of the size classes is hidden for a loaded measurement.
    p_bubact->SetVisible(!(engine_ && engine_->allchavar.loaded));
    std::string number = "Number", volume = "Volume in \xB5l",
                over = "OverRanges (>=" +
                       std::to_string(
                           ut_quen::overrangesize(ch.vex->rheaderakt.headerprobe.probesize)) +
                       "\xB5m)";
    l_over1->SetWordWrap(true);
    // Restores the normal colour, since the no-data case below may have left the warning colour
    // from an earlier call.
    hl_over->set_color(cback, cfont);
    bool nodata = false;
    const r_hidraw* hist = &ch.sel_rhidraw;
    if (p_bubvalues->Tag() == -1) {
        hl_number->set_num_string(rtc.rbub.num);
        hl_over->set_num_string(rtc.rbub.over);
        // The volumes are divided by 1000 to match the microlitres in the caption: 2500 is shown
        // as 2.5.
        hl_volume->set_vol_string(rtc.rbub.vol / 1000.0f);
        nodata = rtc.rbub.num == ut_quen::nanbub;
    } else {
        for (std::string* t : {&number, &volume, &over}) *t = "Total " + *t + ":";
        hl_number->set_num_string(rtc.sum_num);
        hl_volume->set_vol_string(rtc.sum_vol / 1000.0f);
        hl_over->set_num_string(rtc.sum_over);
        hist = &ch.all_rhidraw;
        nodata = rtc.sum_num == ut_quen::nanbub;
    }
    if (scope_hi->ChannelCount() < 2) scope_hi->SetChannelCount(2);
    scope_hi->Channels(0).SetXYData(ch.hidrawx.data(), hist->hidrawbub.data(), 200);
    scope_hi->Channels(1).SetXYData(ch.hidrawx.data(), hist->hidrawvol.data(), 200);
    l_number1->SetCaption(number);
    l_volume1->SetCaption(volume);
    l_over1->SetCaption(over);
    // Has to come after the values and captions are written, because it replaces them: the marker
    // value must not appear as a number.
    if (nodata) {
        for (Tfr_hochlabel* h : {hl_number, hl_volume, hl_over}) h->set_leer();
        for (ui::TLabel* l : {l_number1, l_volume1, l_over1}) l->SetCaption("");
        hl_over->set_color(cback, cwarn);
        hl_over->set_text("No data", "", "", "");
    }
    // The histogram data has just changed, so the present quantity is shown again to fit its axis.
    show_scopechannel(aktscopechannel);
}

// Shows the flow rate in large digits. Tags 0 and 1 give the current value while measuring and the
// mean afterwards; -1 gives the value in rflow, called a mean when zoomstatus is 2.
void Tfr_channelmess::show_flowvalues(const Tvexdatacalc& ch) {
    const r_tc& rtc = ch.rtc;
    const bool running = engine_ && engine_->allchavar.pavo_running;
    p_flow->SetVisible(true);
    p_bubvalues->SetVisible(false);
    p_bubact->SetVisible(false);
    l_flow1->SetCaption("Flow rate");
    l_flow3->SetCaption("l/min");
    const int32_t tag = p_bubvalues->Tag() == 1 ? 0 : p_bubvalues->Tag();
    if (tag == 0) {
        l_flow1->SetCaption(running ? "Flow Rate:" : "Mean Flow Rate:");
        l_flow2->SetCaption(formatfloat("#0.0", running ? rtc.rflow.flow : rtc.mean_flow));
    } else if (tag == -1) {
        const bool roi = scopes && scopes->zoomstatus == 2;
        l_flow1->SetCaption(roi ? "Mean Flow Rate:" : "Flow Rate:");
        l_flow2->SetCaption(formatfloat("#0.0", rtc.rflow.flow));
    }
    // Colour and size are set on each call, because the no-data case below changes both.
    l_flow2->Font().SetColor(cfont);
    l_flow2->Font().SetSize(50);
    // The mean of a finished measurement is shown without this test, which concerns the single
    // value in rflow. That value needs a share of good readings of at least 50 percent and must be
    // neither NaN nor the missing-flow marker.
    if (tag != 0 || running) {
        const bool ok = rtc.rflow.anz_ok / rps * 100.0f >= 50 && !std::isnan(rtc.rflow.flow) &&
                        rtc.rflow.flow != ut_quen::nanflow;
        if (ok) {
            bs_errordetails->SetVisible(false);
        } else {
            l_flow1->SetCaption("");
            l_flow3->SetCaption("");
            l_flow2->SetCaption("No data");
            l_flow2->Font().SetSize(30);
            l_flow2->Font().SetColor(cwarn);
            bs_errordetails->SetVisible(running);
        }
    }
    // The test above is skipped for this case, so a details switch left visible during the
    // measurement has to be hidden here.
    if (tag == 0 && !running) bs_errordetails->SetVisible(false);
}

void Tfr_channelmess::show_warning(bool show, const std::string& text) {
    p_warning->SetVisible(show);
    if (show) l_warning->SetCaption(text);
}

bool Tfr_channelmess::errordetails() const {
    return bs_errordetails->Down();
}

// Returns the frame to its state before a measurement. The tag of 1 makes the value displays show
// totals, and init and clear come before the labels and curves are set up again.
void Tfr_channelmess::reset(const Tvexdatacalc& ch) {
    l_axis->SetTag(-1);
    p_bubvalues->SetTag(1);
    init();
    clear();
    // init clears the frame's texts: the probe labels come back from the channel it shows.
    set_messchannel(ch.vex.get());
    show_scopechannel(aktscopechannel);
    if (scope_tc->CursorCount() > 0) scope_tc->SetCursorPosition(0, 0);
}

// Gives the quantity that show_stats texts should refer to, or -1 when the labels for them do not
// exist.
int32_t Tfr_channelmess::quantity() const {
    return l_icon1 && l_icon2 ? aktscopechannel : -1;
}

void Tfr_channelmess::show_stats(const std::string& sum, const std::string& mean) {
    if (!l_icon1 || !l_icon2) return;
    l_icon1->SetCaption(sum);
    l_icon2->SetCaption(mean);
}

void Tfr_channelmess::show_acc(const std::string& text) {
    l_acc->SetCaption(text);
}

void Tfr_channelmess::show_readindex(int64_t w, int64_t r) {
    // Borrows the label of the probe kind for the two positions, for example w=5; r=3. The kind is
    // gone until set_messchannel writes it again.
    l_typ->SetCaption("w=" + std::to_string(w) + "; r=" + std::to_string(r));
}

// Puts the frame into the present colours and blanks most of its texts, so the probe labels,
// values and warning have to be written again afterwards.
void Tfr_channelmess::def_colors() {
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{
             l_acc,     l_axis,    l_flow1,   l_flow2,          l_flow3,     l_number1,
             l_over1,   l_pos,     l_pos2,    l_probename,      l_probesize, l_probesn,
             l_typ,     l_volume1, l_warning, p_action,         p_bubact,    p_bubvalues,
             p_flow,    p_frame,   p_probes,  p_probeselcolort, p_scope,     p_scope2,
             p_warning, p_linlog})
        zero_panlab(cfont, cback, c);
    // fit_axis rebuilds the axis caption from this text, so without clearing it the old quantity
    // would come back at the next resize.
    axis_text_.clear();
    l_axis1->SetCaption(" < ");
    l_axis2->SetCaption(" > ");
    // The blanking above also hit this caption; the label's tag still holds the chosen scale.
    l_linlog->SetCaption(l_linlog->Tag() ? "logarithmic" : "linear");
    // The bar and its labels look like buttons, with the colours reversed. This has to follow the
    // loop above, which has already given some of them the normal colours.
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{p_axis, p_linlog, l_axis, l_linlog,
                                                                l_axis1, l_axis2}) {
        c->SetColor(butcol);
        c->Font().SetColor(cback);
    }
    // A border in the background colour is invisible, which takes back the visible one set by
    // zero_panlab.
    for (TFlatPanel* p : {p_bubvalues, p_flow, p_bubact}) border(p, cback);
    for (ui::TScope* s : {scope_tc, scope_hi, scope_act, scope_org}) {
        s->SetPlotColor(cback);
        s->SetGridColor(cfont);
        s->Font().SetColor(cfont);
    }
}

// Shortens one y label when the shown maximum needs a power of ten, which then stands once in the
// corner. For a top of 25000 the value 20000 reads 20, with 10 and the exponent 3 beside the axis.
// With exponent 0 the label is left as it came.
void Tfr_channelmess::set_ylabels(ui::TScope* scope, std::string& label, double value) {
    double x0, x1, y0, y1;
    scope->ShownRange(x0, x1, y0, y1);
    const r_ylabel r = ylabel_scale(y1);
    // Written just on a change, because this runs for every label of the axis.
    if (scope->YAxis().Decimals() != r.decimals) scope->YAxis().SetDecimals(r.decimals);
    if (r.exponent == 0) {
        if (fr_hochlabeldia->Visible()) fr_hochlabeldia->SetVisible(false);
        return;
    }
    // Labels in the top tenth are blanked to leave room for the power of ten: with a top of 25000
    // that applies from 22500 on.
    label = value >= 0.9 * y1 ? "" : floatToStrFixed(value * r.factor, 4, r.decimals);
    const std::string e = std::to_string(r.exponent);
    if (fr_hochlabeldia->Label2->Caption() != e || fr_hochlabeldia->Label1->Caption() != "10")
        fr_hochlabeldia->set_text("", "10", e, "");
    if (!fr_hochlabeldia->Visible()) fr_hochlabeldia->SetVisible(true);
}

// Moves to the next offered quantity in the given direction, -1 or 1, and goes round at both ends,
// so a step back from 0 continues at the last one. If none is offered, the loop has gone round
// once and is back at the start.
void Tfr_channelmess::step(int direction) {
    if (ftyp != 1 && ftyp != 2) return;
    int32_t i = aktscopechannel;
    for (int n = 0; n < aktscopechannel_max; ++n) {
        i += direction;
        if (i < 0) i = aktscopechannel_max - 1;
        if (i > aktscopechannel_max - 1) i = 0;
        if (offered(ftyp, i)) break;
    }
    show_scopechannel(i);
}

void Tfr_channelmess::l_axis1Click(ui::TObject*) {
    step(-1);
}
void Tfr_channelmess::l_axis2Click(ui::TObject*) {
    step(1);
}

void Tfr_channelmess::l_axisMouseDown(ui::TObject* sender, int x) {
    auto* c = dynamic_cast<ui::TControl*>(sender);
    if (!c) return;
    // The x position is relative to the control that was clicked, so its own width decides between
    // a step back in the left half and a step forward in the right.
    step(x < c->Width() / 2 ? -1 : 1);
}

void Tfr_channelmess::l_linlogMouseDown(ui::TObject*) {
    // A tag of 0 stands for linear and 1 for logarithmic. Both scopes change together, so
    // switching between curves and histograms keeps the scale.
    const bool log = l_linlog->Tag() == 0;
    l_linlog->SetTag(log ? 1 : 0);
    l_linlog->SetCaption(log ? "logarithmic" : "linear");
    scope_tc->YAxis().SetLogarithmic(log);
    scope_hi->YAxis().SetLogarithmic(log);
}

void Tfr_channelmess::scope_hiMouseDown(ui::TObject*, ui::TShiftState shift) {
    // Reacts just when the left and right mouse buttons are down together.
    if (!(shift & ui::ssLeft) || !(shift & ui::ssRight) || !f_mess) return;
    f_mess->toggle_gauss();
}

void Tfr_channelmess::bs_scopeoffClick(ui::TObject*) {
    p_scope->SetVisible(!bs_scopeoff->Down());
    // Lets the change appear at once. Other waiting events are handled here too, so their handlers
    // can run before this call returns.
    ui::Application::ProcessMessages();
}

void Tfr_channelmess::p_scopeResize(ui::TObject*) {
    p_linlog->SetTop(3);
    p_linlog->SetLeft(p_scope->ClientWidth() - p_linlog->Width() - 5);
    const int view = 50;  // the y axis' fixed view size
    // 360 wide where the scope gives the room, else as wide as the scope: its arrows stay on it.
    // Centred, unless that would cover the y axis' top value: then right of the axis' labels.
    const int cw = p_scope->ClientWidth();
    // In a scope 800 wide the bar is 360 wide and starts at 220. At 300 it would be 290 wide and
    // start at 5, over the axis labels; with the axis limit at 50 it starts at 50 instead and is
    // 245 wide.
    int aw = std::max(0, std::min(360, cw - 10));
    int left = (cw - aw) / 2;
    const int axis = std::max(view, scope_tc->PlotArea().Left + 5);
    if (left < axis) {
        left = axis;
        aw = std::max(0, std::min(360, cw - axis - 5));
    }
    p_axis->SetBounds(left, 3, aw, p_axis->Height());
    // The room for the quantity's name follows from the new width, so this has to come after the
    // bounds are set.
    fit_axis();
    p_warning->SetBounds(view + 20, 50, p_scope->ClientWidth() - view - 100,
                         scope_tc->ClientHeight() - 150);
}

// Divides the axis bar between the two arrows and the name of the quantity, and shortens the name
// if it still does not fit.
void Tfr_channelmess::fit_axis() {
    ui::TCanvas cv;
    cv.Font().Assign(l_axis1->Font());
    const int sign = std::max(cv.TextWidth(l_axis1->Caption()), cv.TextWidth(l_axis2->Caption()));
    cv.Font().Assign(l_axis->Font());
    const int cw = p_axis->ClientWidth();
    // The arrows give the blank room beside their signs to a quantity that would not fit
    // between them, alike on both sides so that it stays centred on the bar.
    const int need = cv.TextWidth(axis_text_) + 4;
    // With a bar of 360, a need of 300 and arrows between 20 and 60 wide, each arrow becomes 30.
    // The lower limit is held to arrow_width_, because clamp needs its limits in order.
    const int arrow = std::clamp((cw - need) / 2, std::min(sign, arrow_width_), arrow_width_);
    for (ui::TLabel* l : {l_axis1, l_axis2})
        if (l->Width() != arrow) l->SetWidth(arrow);
    const int room = std::max(0, cw - 2 * arrow - 4);
    std::string shown = cv.Elided(axis_text_, room);
    if (cv.TextWidth(shown) > room) shown.clear();  // not even the mark fits
    // The caption is written just when it changes, as this runs on every resize and every change
    // of quantity.
    if (l_axis->Caption() != shown) l_axis->SetCaption(shown);
}

void Tfr_channelmess::p_probeselcolortResize(ui::TObject*) {
    // The taller of the two vertical labels sets the common top edge, so both start at the same
    // height.
    const int h = std::max(l_typ->Height(), l_pos->Height());
    const int top = (p_probeselcolort->ClientHeight() - h) / 2;
    l_typ->SetBounds(2, top, l_typ->Width(), l_typ->Height());
    l_pos->SetBounds(p_probeselcolort->ClientWidth() / 2, top, l_pos->Width(), l_pos->Height());
}

void Tfr_channelmess::p_probesResize(ui::TObject*) {
    const int h = (p_probes->ClientHeight() - 10) / 4;
    for (ui::TLabel* l : {l_probename, l_pos2, l_probesize, l_probesn}) l->SetHeight(h);
}

void Tfr_channelmess::p_bubactResize(ui::TObject*) {
    for (ui::TLabel* l : {l_icon1, l_icon2}) l->SetWidth(p_icons->ClientWidth() / 2);
}

// Stacks number, overranges and volume, each with its caption. In a height of 320 each value gets
// 80: the values start at 20, 120 and 240, and the last one ends exactly at 320.
void Tfr_channelmess::p_bubvaluesResize(ui::TObject*) {
    const int w = p_bubvalues->ClientWidth();
    const int v = (p_bubvalues->ClientHeight() - 80) / 3;
    l_number1->SetBounds(0, 0, w, 20);
    hl_number->SetBounds(0, 20, w, v);
    l_over1->SetBounds(0, v + 20, w, 40);
    hl_over->SetBounds(0, v + 40, w, v);
    // The two-line caption reaches into the value frame below it: keep it in front.
    l_over1->BringToFront();
    l_volume1->SetBounds(0, 2 * v + 60, w, 20);
    hl_volume->SetBounds(0, 2 * v + 80, w, v);
}

void Tfr_channelmess::p_flowResize(ui::TObject*) {
    const int q = p_bubvalues->ClientHeight() / 4;
    l_flow1->SetHeight(q);
    l_flow2->SetHeight(q);
}
