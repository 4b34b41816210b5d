/*
 * Builds the main form, decides which buttons and panels each program state shows, and starts
 * measurements, simulations and database loads. The constructor creates the controls and wires
 * their handlers; init then gathers the nine switches in the left bar and sets colours and sizes,
 * so it has to follow construction. A change of state runs through show_status, which sets button
 * visibility, places the bar and passes the result on to the other forms by show_it. The state
 * itself lies in the engine's allchavar flags, the Down state of the switches and mvvar::koenner.
 * A measurement runs inside measure_start, and the definition form takes the screen whenever
 * pause(true) hides this one.
 */
#include "uf_main.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "colours.h"
#include "defview.h"
#include "evalwalk.h"
#include "forms.h"
#include "gausswindow.h"
#include "mv_datetime.h"
#include "mv_omess.h"
#include "mv_ostrings.h"
#include "mvtools.h"
#include "mvvar.h"
#include "mymessage.h"
#include "sysutils.h"
#include "u_blockfile.h"
#include "u_messen.h"
#include "u_scopes.h"
#include "uc_db.h"
#include "uc_trx.h"
#include "uf_comments.h"
#include "uf_db.h"
#include "uf_editboth.h"
#include "uf_live.h"
#include "uf_mess.h"
#include "uf_orsena.h"
#include "uf_parts.h"
#include "uf_settings.h"
#include "uf_status.h"
#include "uf_sysinfo.h"
#include "uf_volume.h"

// The destructor clears this pointer only if it still names the form being destroyed, so a newer
// form stored here survives the end of an older one.
Tf_main* f_main = nullptr;

namespace {

// The parent is passed as the owner too. AllowAllUp permits a group with no button down, the state
// to which measure_start and bs_loadClick return the bar.
Tbswitch* makeSwitch(ui::TWinControl* parent, const char* name, const char* caption, int group) {
    auto* b = new Tbswitch(parent);
    b->SetName(name);
    b->SetParent(parent);
    b->SetCaption(caption);
    b->set_switch(true);
    b->SetGroupIndex(group);
    b->SetAllowAllUp(true);
    b->SetColor(butcol);
    b->Font().SetColor(rgb(34, 34, 34));
    b->Font().SetHeight(-22);
    return b;
}

ui::TPanel* makePanel(ui::TWinControl* parent, const char* name) {
    auto* p = new ui::TPanel(parent);
    p->SetName(name);
    p->SetParent(parent);
    p->SetBevelOuter(ui::bvNone);
    p->SetCaption("");
    p->SetColor(cback);
    p->Font().SetColor(cfont);
    return p;
}

ui::TLabel* makeLabel(ui::TWinControl* parent, const char* name, const char* caption) {
    auto* l = new ui::TLabel(parent);
    l->SetName(name);
    l->SetParent(parent);
    l->SetCaption(caption);
    l->Font().SetColor(cfont);
    return l;
}

// A left bar button's own height; a short bar shrinks them all alike (place_buttons).
int ownHeight(const Tf_main& f, const Tbswitch* b) {
    return b == f.b_simul || b == f.b_mCsimul ? 120 : 130;
}

// The least room between the bar's upper buttons and those kept at its bottom.
constexpr int kBarGap = 20;

// Without an engine the answer is no, so the bar then shows its normal set of buttons and not the
// pre check set.
bool preCheck(const TTrx* engine) {
    return engine && engine->allchavar.vorcheck;
}
bool fileSimulation(const TTrx* engine) {
    return engine && engine->allchavar.simul;
}

}  // namespace

Tf_main::Tf_main(ui::TComponent* owner) : TFautoform(owner) {
    SetName("f_main");
    SetCaption("Tarnex");
    SetColor(cback);
    Font().SetColor(cfont);
    SetBounds(0, 0, 1280, 800);
    SetKeyPreview(true);

    p_topbar = makePanel(this, "p_topbar");
    p_topbar->SetAlign(ui::alTop);
    p_topbar->SetHeight(21);
    p_topbar->SetAlignment(ui::taCenter);
    l_datetimetop = makeLabel(p_topbar, "l_datetimetop", "");
    l_datetimetop->SetAlign(ui::alLeft);
    l_datetimetop->SetAutoSize(false);
    l_datetimetop->SetWidth(220);
    p_version = makePanel(p_topbar, "p_version");
    p_version->SetAlign(ui::alRight);
    p_version->SetWidth(300);

    Statusbar = new ui::TStatusBar(this);
    Statusbar->SetName("Statusbar");
    Statusbar->SetParent(this);
    Statusbar->SetAlign(ui::alBottom);
    // Ten panels: the first is 90 wide and holds the form size written by show_it, the other nine
    // are 150 wide.
    for (int i = 0; i < 10; ++i) Statusbar->AddPanel().SetWidth(i == 0 ? 90 : 150);

    p_bleft = makePanel(this, "p_bleft");
    p_bleft->SetAlign(ui::alLeft);
    p_bleft->SetWidth(180);
    p_spaceleft = makePanel(p_bleft, "p_spaceleft");
    p_spaceleft->SetAlign(ui::alTop);
    l_screen = makeLabel(p_spaceleft, "l_screen", "");
    l_screen->Font().SetHeight(-18);
    l_screen->Font().SetStyle(ui::fsBold);
    bs_measure = makeSwitch(p_bleft, "bs_measure", "Measurement", 1);
    bs_load = makeSwitch(p_bleft, "bs_load", "Database", 1);
    bs_sysinfo = makeSwitch(p_bleft, "bs_sysinfo", "System Info", 1);
    bs_settings = makeSwitch(p_bleft, "bs_settings", "Settings", 1);
    bs_back = makeSwitch(p_bleft, "bs_back", "Back to Main", 1);
    bs_exit = makeSwitch(p_bleft, "bs_exit", "Exit", 1);

    p_bright = makePanel(this, "p_bright");
    p_bright->SetAlign(ui::alRight);
    p_bright->SetWidth(180);
    // These three switches start in the right bar only; init moves them to p_bleft and hides
    // p_bright, and place_buttons reckons with them there.
    b_sound = makeSwitch(p_bright, "b_sound", "Sound", 2);
    b_simul = makeSwitch(p_bright, "b_simul", "Simulation", 1);
    b_mCsimul = makeSwitch(p_bright, "b_mCsimul",
                           "\xB5"
                           "C-Simul",
                           1);
    p_spaceright = makePanel(p_bright, "p_spaceright");
    p_spaceright->SetAlign(ui::alTop);
    l_datetime = makeLabel(p_spaceright, "l_datetime", "");

    p_main = makePanel(this, "p_main");
    p_main->SetAlign(ui::alClient);
    p_top = makePanel(p_main, "p_top");
    p_top->SetAlign(ui::alTop);
    p_top->SetVisible(false);
    p_info = makePanel(p_main, "p_info");
    p_info->SetAlign(ui::alClient);
    l_info = makeLabel(p_info, "l_info", "Probe Information");
    l_info->SetAutoSize(false);
    l_info->SetAlign(ui::alTop);
    l_info->SetHeight(40);
    l_info->Font().SetHeight(-24);
    l_info->SetAlignment(ui::taCenter);
    p_unten = makePanel(p_info, "p_unten");
    p_unten->SetAlign(ui::alBottom);
    p_unten->SetHeight(100);
    bs_refreshboards = makeSwitch(p_unten, "bs_refreshboards", "Refresh Boards", 0);
    // makeSwitch makes a latching switch; this one is turned back into a plain push button because
    // a refresh is a single action with no state to keep.
    bs_refreshboards->set_switch(false);
    bs_proberefresh = makeSwitch(p_unten, "bs_proberefresh", "Auto Refresh", 3);
    // Top-aligned rows stack in reverse order of creation: row 0 (the header) comes last.
    for (int i = 3; i >= 0; --i) {
        auto* fr = new Tfr_statusbar(p_info);
        fr->SetName("fr_statusbar" + std::to_string(i));
        fr->SetParent(p_info);
        fr->SetAlign(ui::alTop);
        // Stored by row number and not by order of creation, so index 0 is the header everywhere
        // else although it is built last.
        fr_statusbar[static_cast<size_t>(i)] = fr;
    }

    bs_measure->OnClick = [this](ui::TObject*) { measure_start(); };
    bs_load->OnClick = [this](ui::TObject*) { bs_loadClick(); };
    // System Info, Settings and Back share one handler: show_status reads which button is down and
    // derives the view from that.
    bs_sysinfo->OnClick = [this](ui::TObject*) { show_status(false); };
    bs_settings->OnClick = [this](ui::TObject*) { show_status(false); };
    bs_back->OnClick = [this](ui::TObject*) { show_status(false); };
    bs_exit->OnClick = [this](ui::TObject*) { bs_exitClick(); };
    bs_refreshboards->OnClick = [this](ui::TObject*) { bs_refreshboardsClick(); };
    bs_proberefresh->OnClick = [this](ui::TObject*) { bs_proberefreshClick(); };
    b_sound->OnClick = [this](ui::TObject*) {
        if (f_volume) f_volume->show_it(b_sound->Down());
    };
    b_simul->OnClick = [this](ui::TObject*) { start_simulation(); };
    // Acts only in the pre check and only without a file simulation; otherwise the click has no
    // effect. The measurement button is pressed from here because the running pre check reads that
    // button to go on.
    b_mCsimul->OnClick = [this](ui::TObject*) {
        if (preCheck(engine_) && !fileSimulation(engine_)) {
            bs_measure->SetDown(true);
            if (f_settings) f_settings->set_mcsimul(true);
        }
    };
    p_info->OnResize = [this](ui::TObject*) { p_infoResize(); };
    // The bar's buttons follow its height (a work area smaller than the screen).
    p_bleft->OnResize = [this](ui::TObject*) { place_buttons(); };
    p_unten->OnResize = [this](ui::TObject*) { p_untenResize(); };
    OnKeyDown = [this](ui::TObject*, uint16_t& key, ui::TShiftState shift) {
        if (action_key(key, shift)) key = 0;
    };
    OnCloseQuery = [](ui::TObject*, bool& can) {
        // Refused, without a message, while the program is busy.
        const def_view* d = defview();
        can = !(d && d->atomic_value() < 0);
    };
    OnClose = [this](ui::TObject*, ui::TCloseAction& a) { FormClose(a); };
    ui::Application::OnIdle() = [this](ui::TObject*) { show_datetime(); };

    // FormCreate: hidden, with the definition form as its child.
    SetVisible(false);
    defview_create(this);
    show_datetime();
}

Tf_main::~Tf_main() {
    // The idle handler captures this form, so it must be removed before the form is gone;
    // otherwise the next idle call would use a destroyed object.
    ui::Application::OnIdle() = nullptr;
    if (f_main == this) f_main = nullptr;
}

// in_init_ stays true while captions, parents, bounds and colours change and is cleared just
// before the first show_it. Calling p_infoResize and p_untenResize directly lays out both areas
// even if no resize event has arrived.
void Tf_main::init() {
    in_init_ = true;
    p_bright->SetVisible(false);
    if (def_view* d = defview()) d->Init();
    l_datetime->SetAlign(ui::alClient);
    const std::pair<Tbswitch*, const char*> captions[] = {{bs_measure, "New\r\nMeasurement"},
                                                          {bs_load, "Open\r\nDatabase"},
                                                          {bs_back, "Back to\r\nMain"},
                                                          {bs_exit, "Exit"},
                                                          {bs_sysinfo, "System\r\nInfo"},
                                                          {bs_settings, "Settings"},
                                                          {b_sound, "Sound"},
                                                          {b_simul, "Start\r\nSimulation"},
                                                          {b_mCsimul,
                                                           "Start\r\n&\xB5"
                                                           "C-Simul"}};
    for (auto [b, c] : captions) {
        b->SetCaption(c);
        b->SetParent(p_bleft);
        b->SetHeight(ownHeight(*this, b));
    }
    bs_proberefresh->SetCaption("Probe Auto Refresh");
    bs_refreshboards->SetCaption("Refresh Boards");
    // Expert mode is switched off at each init, before show_it reads the flag to show or hide the
    // status bar and the expert parts of the other forms.
    mvvar::koenner = false;
    SetBounds(Left(), Top(), 1280, 800);
    p_spaceright->SetHeight(60);
    p_spaceleft->SetHeight(60);
    p_main->SetAlign(ui::alClient);
    p_topbar->SetColor(cwarn);
    for (ui::TPanel* p :
         {p_top, p_main, p_info, p_unten, p_bleft, p_bright, p_spaceleft, p_spaceright}) {
        p->SetColor(cback);
        p->Font().SetColor(cfont);
        p->SetCaption("");
    }
    p_unten->SetHeight(100);
    l_screen->SetAlign(ui::alClient);
    for (int i = 1; i < 4; ++i) fr_statusbar[static_cast<size_t>(i)]->set_color(cfont, cback);
    fr_statusbar[0]->set_color(cback, cback);
    fr_statusbar[0]->Status->Font().SetColor(cfont);
    for (int i = 0; i < 4; ++i) fr_statusbar[static_cast<size_t>(i)]->set_position(i);
    fr_statusbar[0]->p_image->SetWidth(55);
    SetBorderStyle(ui::bsNone);
    p_infoResize();
    p_untenResize();
    in_init_ = false;
    show_it();
    Repaint();
}

// The central refresh after a change of state. With measurebutton true the info panel shows in any
// case and the simulation buttons may appear during the pre check. show_buttons comes first
// because f_status->selector is given the visibility of bs_measure that it has just set.
void Tf_main::show_status(bool measurebutton) {
    show_buttons(measurebutton);
    const bool loaded = engine_ && engine_->allchavar.loaded;
    // A loaded record, a pressed measurement button or a pressed database button each count as
    // busy. Both side panels are then released, so that System Info or Settings cannot stay open
    // over the measurement view.
    const bool busyview = loaded || bs_measure->Down() || bs_load->Down();
    if (busyview) {
        bs_sysinfo->SetDown(false);
        bs_settings->SetDown(false);
    }
    if (f_status) f_status->selector(bs_measure->Visible());
    p_info->SetVisible(measurebutton || (!bs_settings->Down() && !bs_sysinfo->Down() && !busyview));
    if (f_mess) f_mess->show_busy(busyview, loaded);
    // While busy the bar stays only for the pre check, whose buttons are still needed. A loaded
    // record hides it even then, which is why that test comes second and overrides the first.
    p_bleft->SetVisible(!busyview || preCheck(engine_));
    if (loaded) p_bleft->SetVisible(false);
    show_it();
    const bool simulating = engine_ && (engine_->allchavar.simul || engine_->allchavar.simulated);
    if (simulating)
        warnstr(true, ui::Application::Title() + " - Data simulation");
    else
        warnstr(false, ui::Application::Title());
    // The later test wins: an open Settings panel names the screen even during the pre check. The
    // visibilities are read after show_it, which has just passed the button states to those
    // panels. With none of them true the title is empty.
    std::string title;
    if (p_info->Visible()) title = "Main Screen:";
    if (preCheck(engine_)) title = "Pre Check:";
    if (f_sysinfo && f_sysinfo->p_main->Visible()) title = "System Info:";
    if (f_settings && f_settings->p_main && f_settings->p_main->Visible()) title = "Settings:";
    l_screen->SetCaption(title);
    if (f_comments) f_comments->p_patient2->Font().SetColor(f_comments->p_patient1->Font().Color());
}

// During the pre check a measurement can be started only with at least one anzopen or in expert
// mode. File simulation keeps b_simul visible for a normal user, while b_mCsimul needs expert
// mode.
void Tf_main::show_buttons(bool measurebutton) {
    const bool expert = mvvar::koenner;
    if (preCheck(engine_)) {
        bs_measure->SetVisible((engine_ && engine_->anzopen > 0) || expert);
        b_simul->SetVisible(measurebutton && (fileSimulation(engine_) || expert));
        b_mCsimul->SetVisible(measurebutton && expert);
    } else {
        bs_measure->SetVisible(true);
        b_simul->SetVisible(false);
        b_mCsimul->SetVisible(false);
    }
    // Outside the pre check these four show, and inside it Back and Sound take over. Exit and Back
    // are therefore not visible together, which lets place_buttons give them one shared place.
    for (Tbswitch* b : {bs_load, bs_exit, bs_sysinfo, bs_settings})
        b->SetVisible(!preCheck(engine_));
    bs_back->SetVisible(preCheck(engine_));
    b_sound->SetVisible(preCheck(engine_));
    b_sound->set_enabled(preCheck(engine_) && !fileSimulation(engine_));
    bs_refreshboards->SetVisible(expert || (engine_ && engine_->boardtype == btKLV));
    if (f_mess) {
        f_mess->enable_sound(!fileSimulation(engine_));
        f_mess->show_expert(expert);
    }
    // Must come last, since the layout counts only the buttons that are visible now.
    place_buttons();
}

// Adds up the own heights of the visible buttons, takes one scale for them all and stacks one
// group from the top and the other from the bottom. With Measurement, Database, System Info,
// Settings and Exit visible the sum is 5 * 130 = 650. A bar of client height 700 with top at 67
// offers 633, and bar_scale gets both numbers together with the gap of 20.
void Tf_main::place_buttons() {
    const int top = std::max(67, p_spaceleft->Height());
    Tbswitch* const upper[] = {bs_measure, bs_load, b_sound, bs_sysinfo, bs_settings};
    Tbswitch* const lower[] = {b_simul, b_mCsimul};
    // bs_back and bs_exit share the bar's bottom place.
    int heights = bs_back->Visible() || bs_exit->Visible() ? ownHeight(*this, bs_exit) : 0;
    for (Tbswitch* b : upper)
        if (b->Visible()) heights += ownHeight(*this, b);
    for (Tbswitch* b : lower)
        if (b->Visible()) heights += ownHeight(*this, b);
    const double share = uf_parts::bar_scale(p_bleft->ClientHeight() - top, heights, kBarGap);
    // Hidden buttons are scaled as well, because the bottom places below are worked out from the
    // heights of both Back and Exit whichever of them shows. The cut to int rounds down, so the
    // stack does not outgrow its share: 130 at 0.95 becomes 123.
    for (Tbswitch* b : {bs_measure, bs_load, bs_sysinfo, bs_settings, bs_back, bs_exit, b_sound,
                        b_simul, b_mCsimul})
        b->SetHeight(int(ownHeight(*this, b) * share));
    // Each upper button directly below the one before it, so that shrunk buttons close up.
    int next = top;
    for (Tbswitch* b : upper) {
        if (!b->Visible()) continue;
        b->SetTop(next);
        next = b->Top() + b->Height();
    }
    const int bottom = p_bleft->ClientHeight();
    bs_back->SetTop(bottom - bs_back->Height());
    bs_exit->SetTop(bottom - bs_exit->Height());
    // The simulation buttons are stacked upwards from here. In a bar 800 high at full scale Back
    // starts at 670, b_mCsimul at 550 and b_simul at 430. With b_mCsimul hidden b_simul moves down
    // to 550 and leaves no hole.
    const int end = std::min(bs_back->Top(), bs_exit->Top());
    b_mCsimul->SetTop(end - b_mCsimul->Height());
    b_simul->SetTop((b_mCsimul->Visible() ? b_mCsimul->Top() : end) - b_simul->Height());
    for (Tbswitch* b : {bs_measure, bs_load, bs_sysinfo, bs_settings, bs_back, bs_exit, b_sound,
                        b_simul, b_mCsimul}) {
        b->SetLeft(5);
        b->SetWidth(p_bleft->ClientWidth() - 10);
    }
}

// Passes the present state on to the other forms; each is tested for null, so a call before they
// exist is harmless. It does not place the bar's buttons, which is left to show_buttons.
void Tf_main::show_it() {
    Statusbar->Panels(0).SetText(std::to_string(Width()) + "x" + std::to_string(Height()));
    Statusbar->SetVisible(mvvar::koenner);
    if (f_sysinfo) f_sysinfo->show_expert(mvvar::koenner);
    if (f_mess) f_mess->show_gauss(mvvar::koenner || (f_Orsena && f_Orsena->orsena_state != 0));
    if (def_view* d = defview()) d->show_it();
    // Releases both panel buttons before their state goes to show_panel below; in the other order
    // the panels would stay open for one more refresh.
    if (bs_measure->Down()) {
        bs_sysinfo->SetDown(false);
        bs_settings->SetDown(false);
    }
    if (f_sysinfo) f_sysinfo->show_panel(bs_sysinfo->Down());
    if (f_settings) f_settings->show_panel(bs_settings->Down());
}

// With an true the definition form covers the screen and this form hides; with false this form
// returns. In both directions the new window is shown before the old one is hidden, so there is
// always one on the screen.
void Tf_main::pause(bool an) {
    try {
        if (!an) {
            if (def_view* d = defview()) {
                d->p_main->SetCaption("Moment please");
                d->p_main->Font().SetSize(32);
                d->p_main->BringToFront();
            }
            // Only a visible definition form is swapped back, so pause(false) without a
            // pause(true) before it leaves the visibility of both windows alone.
            if (def_view* d = defview(); d && d->form()->Visible()) {
                // No minimise first: a window manager may apply it after the restore, which
                // would leave the window minimised.
                Show();
                Repaint();
                SetWindowState(ui::wsNormal);
                BringToFront();
                d->form()->Hide();
            }
        } else if (def_view* d = defview()) {
            d->p_main->SetCaption("");
            d->Image1->SetVisible(false);
            d->Image2->SetVisible(false);
            d->p_spaceright->SetVisible(false);
            d->form()->Show();
            d->form()->BringToFront();
            Hide();
        }
    } catch (...) {
        ui::Application::ProcessMessages();
        throw;
    }
    // Lets the swapped windows paint before the caller goes on with work that may block. Other
    // events waiting in the queue are handled here too, so callers must expect handlers to run
    // inside this call.
    ui::Application::ProcessMessages();
}

// Gives this form and, if it exists, the definition form the same top bar, so the warning stays
// visible when pause swaps them. With an true the text "Demo" appears as "!!! Demo !!!"; with
// false the caption is emptied and the text is not used.
void Tf_main::warnstr(bool an, const std::string& text) {
    struct Bar {
        ui::TForm* form;
        ui::TPanel* top;
        ui::TLabel* datetime;
        ui::TPanel* version;
    };
    std::vector<Bar> bars = {{this, p_topbar, l_datetimetop, p_version}};
    if (def_view* d = defview())
        bars.push_back({d->form(), d->p_topbar, d->l_datetimetop, d->p_version});
    for (const Bar& b : bars) {
        b.top->SetHeight(21);
        b.top->Font().SetSize(12);
        b.datetime->Font().SetSize(12);
        b.version->Font().SetSize(8);
        const ui::TColor back = an ? cwarn : cback;
        const ui::TColor fore = an ? ui::clWhite : cfont;
        b.form->SetColor(back);
        b.top->SetCaption(an ? "!!! " + text + " !!!" : "");
        for (ui::TControl* c : std::initializer_list<ui::TControl*>{b.datetime, b.top, b.version}) {
            c->SetColor(back);
            c->Font().SetColor(fore);
        }
        b.top->SetVisible(true);
    }
    // The frame around the form: 2 in the normal state, 3 in the warning state.
    p_main->SetAlignWithMargins(true);
    const int m = an ? 3 : 2;
    p_main->SetMargins(ui::TRect{m, m, m, m});
}

void Tf_main::show_datetime() {
    // The texts change once a second; the data loop asks far more often.
    const std::time_t second = std::time(nullptr);
    // The label is compared as well as the second, so a caption changed from elsewhere is written
    // again at the next call and not only when the second turns.
    if (second == datetime_second_ && l_datetimetop->Caption() == datetime_text_) return;
    datetime_second_ = second;
    const double now = nowDateTime();
    const std::string t = dateToStr(now) + " " + timeToStr(now);
    datetime_text_ = t;
    if (l_datetimetop->Caption() != t) {
        l_datetimetop->SetCaption(t);
        if (def_view* d = defview()) d->l_datetimetop->SetCaption(t);
        l_datetime->SetCaption(dateToStr(now) + "\n" + timeToStr(now));
    }
}

void Tf_main::start_simulation() {
    if (engine_) {
        // The flag is set before check_start_simul gets the engine, so that the check already
        // finds the simulation requested. The measurement button goes down afterwards, even
        // without an engine.
        engine_->allchavar.simul = true;
        u_messen::check_start_simul(*engine_, 0);
    }
    bs_measure->SetDown(true);
}

// Runs the whole measurement within the click and returns when Messung does. The caption is set
// back before the early return, so a press during the pre check also replaces the start caption
// given by measure_caption.
void Tf_main::measure_start() {
    bs_measure->SetCaption(b_measure_new);
    // During the pre check the running procedure reads the button; a running measurement is
    // never started a second time from inside its own loop.
    if (preCheck(engine_) || measuring_) return;
    measuring_ = true;
    show_it();
    if (f_mess) f_mess->show_it(nullptr);
    try {
        if (engine_) u_messen::Messung(*engine_);
    } catch (...) {
        // The mark must be cleared on this path too; if it stayed set, measure_start would return
        // early from then on and no measurement could be started again.
        measuring_ = false;
        throw;
    }
    measuring_ = false;
    // The buttons are released before show_status reads them. Left down, bs_measure would keep the
    // view busy and the info panel hidden after the measurement has ended.
    bs_sysinfo->SetDown(false);
    bs_settings->SetDown(false);
    bs_measure->SetDown(false);
    if (f_mess) f_mess->show_it(nullptr);
    show_it();
    show_status(false);
    ui::Application::ProcessMessages();
}

// Opens a record chosen in the database while the definition form covers this one. The result is 0
// for loaded, -102 for no database, -10 for leaving the selection, -1 for a record without a file,
// or else the code from blockfile->load. If the button is not down, result stays 0, nothing is
// loaded and only the view is refreshed.
void Tf_main::bs_loadClick() {
    pause(true);
    int32_t result = 0;
    // Kept in a variable because the button is released right below, while the steps at the end
    // still need to know whether a load was asked for.
    bool pressed = bs_load->Down();
    if (pressed) {
        bs_load->SetDown(false);
        bs_sysinfo->SetDown(false);
        bs_settings->SetDown(false);
        if (!PatDB || !PatDB->is_init()) {
            if (f_settings) f_settings->choose_database();
        }
        // The same test again shows whether choose_database has brought a usable database.
        // PatDB->load has to come before aktmessdat, since the file name belongs to the record
        // selected there.
        if (!PatDB || !PatDB->is_init())
            result = -102;
        else if (PatDB->load() != 0)
            result = -10;
        else if (PatDB->aktmessdat().empty() || !blockfile)
            result = -1;  // a record naming no file
        else
            result = blockfile->load(PatDB->aktmessdat() + ext_trx);
        if (result == 0) {
            if (f_comments) {
                f_comments->show_info(true);
                f_comments->show_patient(PatDB->pactpat->Name, PatDB->pactrec->ident);
            }
            if (f_mess) f_mess->release_zoom();
            if (scopes) scopes->b_zoomroiClick(nullptr);
        }
    }
    std::string text;
    if (pressed) {
        if (result == -102) text = "no vaild database selected";
        // Leaving the selection with "Back" (-10) loaded nothing and asked for nothing: no message.
        else if (result != 0 && result != -10)
            text = "Data loading error";
    }
    show_it();
    show_status(false);
    // The comment strip is laid out again now that its info and action panels and the screen's
    // navigation column are shown: the patient, record and cursor times get their room.
    if (pressed && result == 0 && f_mess) f_mess->show_it(f_mess);
    // The main form is back before the message opens, so the message appears over it and not over
    // the definition form.
    pause(false);
    if (!text.empty())
        uf_def::mymessage(true, false, "Information", text, ui::mtInformation, ui::mbOK);
}

// Does not end the program: it hands the screen back to the definition form with its buttons
// visible and hides this form.
void Tf_main::bs_exitClick() {
    def_view* d = defview();
    if (!d) return;
    d->p_buttons->SetVisible(true);
    d->Memo->SetVisible(false);
    bs_exit->SetDown(false);
    pause(true);
    d = defview();
    // pause(true) has just hidden these three parts, so they are shown after it; set earlier, they
    // would be hidden again.
    d->Image1->SetVisible(true);
    d->Image2->SetVisible(true);
    d->p_spaceright->SetVisible(true);
    d->form()->Show();
    Hide();
}

void Tf_main::bs_refreshboardsClick() {
    // Not while a restart stops and rescans the boards itself.
    if (f_sysinfo && !f_sysinfo->frefreshactiv && !(engine_ && engine_->restarting))
        f_sysinfo->sysrefresh(true, true);
}

void Tf_main::bs_proberefreshClick() {
    if (!f_status) return;
    // The timer follows the switch. When it is turned on its handler also runs once at once, so
    // the first refresh does not wait for a full interval.
    f_status->fStatustimer->SetEnabled(bs_proberefresh->Down());
    if (f_status->fStatustimer->Enabled()) f_status->fStatustimerTimer(f_status->fStatustimer);
}

void Tf_main::a_koennerExecute() {
    // The password is asked only on the way into expert mode; leaving it needs none. A refused
    // password changes nothing.
    if (!mvvar::koenner && !mvtools::morvapw()) return;
    mvvar::koenner = !mvvar::koenner;
    if (scopes) scopes->setall_scopebuttons(mvvar::koenner);
    show_it();
    show_buttons(false);
}

void Tf_main::a_autoevalExecute() {
    autoeval_toggle();
}

void Tf_main::a_dbeditExecute() {
    Tf_db* db = PatDB ? PatDB->form() : nullptr;
    if (db) db->f_editboth->SetVisible(!db->f_editboth->Visible());
}

void Tf_main::a_dbshowExecute() {
    Tf_db* db = PatDB ? PatDB->form() : nullptr;
    if (!db) return;
    // The window takes the keyboard when it shows: the program's shortcuts go on working in it
    // (Ctrl+Alt+D there hides it again).
    if (!db->OnKeyDown) {
        db->SetKeyPreview(true);
        db->OnKeyDown = [this](ui::TObject*, uint16_t& key, ui::TShiftState shift) {
            if (action_key(key, shift)) key = 0;
        };
    }
    db->SetVisible(!db->Visible());
}

void Tf_main::a_fensterrandExecute() {
    SetBorderStyle(BorderStyle() == ui::bsNone ? ui::bsDialog : ui::bsNone);
}

void Tf_main::a_orsenaExecute() {
    // The customer calibration form: Ctrl+H once the state is set; Ctrl+Shift+H is its first entry.
    if (f_Orsena) f_Orsena->ShowModal();
}

// Returns true if the key was one of the shortcuts, and the callers then set the key to 0 so that
// no control sees it. Ctrl is needed throughout, and Alt separates pairs such as Ctrl+S and
// Ctrl+Alt+S. Shift matters only for H: Ctrl+H with orsena_state 0 returns false and the key
// passes on. A known shortcut counts as handled even if its form does not exist.
bool Tf_main::action_key(uint16_t key, ui::TShiftState shift) {
    const bool ctrl = shift & ui::ssCtrl, alt = shift & ui::ssAlt, sh = shift & ui::ssShift;
    if (!ctrl) return false;
    if (alt && key == 'T')
        a_koennerExecute();
    else if (alt && key == 'M')
        b_mCsimul->Click();
    else if (alt && key == 'S')
        b_simul->Click();
    else if (!alt && key == 'S') {
        if (f_settings) f_settings->fr_pathsimClick();
    } else if (alt && key == 'G')
        gauss_show(1);
    else if (alt && key == 'A')
        a_autoevalExecute();
    else if (alt && key == 'L') {
        if (f_live) f_live->SetVisible(!f_live->Visible());
    } else if (!alt && key == 'B')
        a_fensterrandExecute();
    else if (!alt && key == 'E')
        a_dbeditExecute();
    else if (alt && key == 'D')
        a_dbshowExecute();
    else if (!alt && key == 'H' && (sh || (f_Orsena && f_Orsena->orsena_state != 0)))
        a_orsenaExecute();
    else if (alt && key == 'R') {
        // The settings form does the switching and its answer goes straight to the engine, so both
        // are needed; with one missing, neither is changed.
        if (f_settings && engine_) {
            engine_->set_rawsave(f_settings->toggle_rawsave());
        }
    } else
        return false;
    return true;
}

// An exception while closing is swallowed, so the message window is still closed, the closed mark
// still set and the form still freed.
void Tf_main::FormClose(ui::TCloseAction& action) {
    try {
        Hide();
        if (mvtools::omessage) mvtools::omessage->show("Moment please", "Close Program");
        defview_close();
    } catch (...) {
    }
    if (mvtools::omessage) mvtools::omessage->close();
    uf_def::set_closed_through(true);
    action = ui::caFree;
}

void Tf_main::p_infoResize() {
    const int n = fr_statusbar[0]->Status->PanelCount();
    // Two columns have fixed widths and the others share the rest, so two or fewer leave nothing
    // to share, and exactly two would divide by zero.
    if (n <= 2) return;
    // With 6 columns and a client width of 1000 each middle column gets (1000 - 240) / 4 = 190.
    const int w = (fr_statusbar[1]->Status->ClientWidth() - 240) / (n - 2);
    fr_statusbar[0]->set_widt(40, n, false, w, 120);
    for (int i = 1; i < 4; ++i)
        fr_statusbar[static_cast<size_t>(i)]->set_widt(100, n, true, w, 120);
    // The header's image shrinks to 10, and what the rows' image has beyond that is added to the
    // header's first column, so the columns stay in line. A row image of 100 gives 90 more, a
    // first column of 210.
    const int diff = fr_statusbar[1]->p_image->Width() - 10;
    fr_statusbar[0]->p_image->SetWidth(10);
    fr_statusbar[0]->Status->Panels(0).SetWidth(120 + diff);
}

void Tf_main::p_untenResize() {
    // Two buttons with margins and a gap of 10. At a width of 820 half is 390: the left button
    // covers 10 to 400, the right one starts at 410 and is 400 wide, ending at 810. An odd pixel
    // goes to the right button.
    const int half = p_unten->ClientWidth() / 2 - 20;
    bs_refreshboards->SetBounds(10, 10, half, 80);
    bs_proberefresh->SetBounds(20 + half, 10, p_unten->ClientWidth() - 30 - half, 80);
}

bool Tf_main::proberefresh() const {
    return bs_proberefresh->Down();
}

void Tf_main::set_proberefresh(bool down) {
    bs_proberefresh->SetDown(down);
}

bool Tf_main::simul_down() const {
    return b_simul && b_simul->Down();
}

// Does the same as a click on the button: it goes down and start_simulation runs.
void Tf_main::press_simul() {
    b_simul->SetDown(true);
    start_simulation();
}

void Tf_main::show_simul(bool on) {
    b_simul->SetVisible(on);
    b_simul->set_enabled(on);
}

bool Tf_main::measure_down() const {
    return bs_measure && bs_measure->Down();
}

bool Tf_main::back_down() const {
    return bs_back && bs_back->Down();
}

void Tf_main::set_measure_down(bool on) {
    if (bs_measure) bs_measure->SetDown(on);
}

void Tf_main::enable_measure(bool on) {
    bs_measure->set_enabled(on);
}

void Tf_main::measure_caption(bool start) {
    bs_measure->SetCaption(start ? b_measure_start : b_measure_new);
}

void Tf_main::enable_precheck(bool on) {
    bs_measure->set_enabled(on);
    bs_back->set_enabled(on);
}

// Releases both answers of the pre check, so that an old press is not read again through
// measure_down or back_down.
void Tf_main::release_precheck() {
    bs_measure->SetDown(false);
    bs_back->SetDown(false);
}

// Holds only until the next show_buttons, which sets this button again from expert mode and the
// board type.
void Tf_main::show_refreshboards(bool expert) {
    bs_refreshboards->SetVisible(expert || (defview() && defview()->PCuser));
}

void Tf_main::show_measuring() {
    p_bleft->Hide();
}

void Tf_main::show_dataloop() {
    // The measurement button stays down while the measurement runs (a simulation's restart
    // released it), so the main form shows the measurement screen without its own bar.
    bs_measure->SetDown(true);
    show_status(false);
}

void Tf_main::set_sound(bool down) {
    if (b_sound) b_sound->SetDown(down);
}

// b_simul follows ok, bs_measure also needs that no simulation runs, and b_mCsimul copies
// bs_measure. With ok and simulation both true only b_simul is enabled. The order matters, as each
// line reads the state set by the one before.
void Tf_main::enable_start(bool ok, bool simulation) {
    b_simul->set_enabled(ok);
    bs_measure->set_enabled(b_simul->get_enabled() && !simulation);
    b_mCsimul->set_enabled(bs_measure->get_enabled());
}

void Tf_main::show_version(const std::string& version) {
    p_version->SetCaption(version);
}

// Locks the two bars and not the single buttons, so each button keeps its own enabled state and
// has it again after unlocking.
void Tf_main::lock_navigation(bool on) {
    p_bleft->SetEnabled(!on);
    p_bright->SetEnabled(!on);
}

void Tf_main::leave_settings() {
    // Released first, because show_status reads this button to decide whether the info panel
    // returns.
    bs_settings->SetDown(false);
    show_status(false);
}

void Tf_main::allow_release() {
    bs_back->SetAllowAllUp(true);
    bs_measure->SetAllowAllUp(true);
}

// A direct setting that lasts until the next show_status, which works out the panel's visibility
// anew.
void Tf_main::show_info(bool on) {
    if (p_info) p_info->SetVisible(on);
}
