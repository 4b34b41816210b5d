/*
 * Builds and drives the measurement view: button bars at both sides, the log, patient and Gauss
 * panels, and three channel frames stacked in p_dias. The constructor makes the controls and binds
 * events; Init then sets texts, colours and alignments and gives the frames their channels, which
 * needs set_engine to have run before. The down states of bs_patinfo, bs_probeinfo and bs_logs
 * hold what is open, and show_it turns them into visible panels. Zoom and cursor actions go on to
 * scopes, comments to f_comments. The statistics run from b_gaussnumClick through gausscalc, which
 * draws into the frames' scopes, to gaussgrid, which fills the table.
 */
#include "uf_mess.h"

#include <cstdio>
#include <filesystem>

#include "colours.h"
#include "defview.h"
#include "exportwindow.h"
#include "gausswindow.h"
#include "mv_omess.h"
#include "mv_oreg.h"
#include "mv_ostrings.h"
#include "mvtools.h"
#include "mymessage.h"
#include "screenview.h"
#include "sys.h"
#include "u_fileconvert.h"
#include "u_scopes.h"
#include "uc_db.h"
#include "uc_trx.h"
#include "uc_vexdatacalc.h"
#include "uf_comments.h"
#include "uf_main.h"
#include "uf_parts.h"
#include "uf_settings.h"
#include "uf_status.h"
#include "uf_volume.h"

// The constructor does not set this pointer, so it stays null until other code assigns it.
Tf_mess* f_mess = nullptr;

namespace {

using uf_parts::border;
using uf_parts::make;
using uf_parts::panel;

// A group of 0 leaves a plain push button. Another group makes a switch, and AllowAllUp lets the
// pressed one be released again, so a whole group can be up.
Tbswitch* button(ui::TWinControl* parent, const char* name, const char* caption, ui::TAlign align,
                 int height, int group = 0) {
    auto* b = make<Tbswitch>(parent, name, caption);
    // Below the buttons made before it: aligned buttons keep the order they are made in, top
    // down, also when one of them is shown again.
    b->SetTop(100000 + 1000 * parent->ControlCount());
    // Set after the top, because the alignment places the button by the position it has at that
    // moment.
    b->SetAlign(align);
    b->SetHeight(height);
    b->SetMargins({3, 3, 3, 3});
    b->SetAlignWithMargins(true);
    if (group) {
        b->set_switch(true);
        b->SetGroupIndex(group);
        b->SetAllowAllUp(true);
    }
    return b;
}

// The left bar's buttons: their own height, the most the bar shows at once (four above, one at
// its bottom) and the least room between those two groups.
constexpr int kLeftHeight = 130, kLeftShown = 5, kLeftGap = 12;

void colours(ui::TControl* c) {
    c->SetColor(cback);
    c->Font().SetColor(cfont);
}

}  // namespace

// Parents are made before their children, and the resize handlers are bound only once the frames
// and the left bar's buttons exist: p_diasResize and p_bleftResize use them without a null test.
Tf_mess::Tf_mess(ui::TComponent* owner) : TFautoform(owner) {
    SetName("f_mess");
    SetCaption("TRX Measure");
    SetBorderStyle(ui::bsNone);
    SetColor(ui::clBlack);
    Font().SetName("Tahoma");
    Font().SetStyle(ui::fsBold);
    SetBounds(0, 0, 1600, 1000);
    p_main = panel(this, "p_main", ui::alClient);
    p_mitte = panel(p_main, "p_mitte", ui::alClient);
    p_top = panel(p_mitte, "p_top", ui::alTop, 80);
    p_bleft = panel(p_mitte, "p_bleft", ui::alLeft, 110);
    // The three info switches share group 21, so pressing one releases the others. Export has no
    // group and does not take part in this.
    bs_patinfo = button(p_bleft, "bs_patinfo", "Patient Info", ui::alTop, kLeftHeight, 21);
    bs_probeinfo = button(p_bleft, "bs_probeinfo", "Probe Info", ui::alTop, kLeftHeight, 21);
    bs_logs = button(p_bleft, "bs_logs", "Logs", ui::alTop, kLeftHeight, 21);
    bs_export = button(p_bleft, "bs_export", "Export", ui::alTop, kLeftHeight);
    // End Measure and back to main share the bottom place of the bar. show_stopbutton shows one
    // and hides the other, which is why kLeftShown counts five although the bar owns six buttons.
    b_stop = button(p_bleft, "b_stop", "End Measure", ui::alBottom, kLeftHeight);
    b_back = button(p_bleft, "b_back", "back to  main", ui::alBottom, kLeftHeight);
    for (Tbswitch* b : {bs_patinfo, bs_probeinfo, bs_logs, bs_export, b_stop, b_back}) {
        b->SetWidth(104);
        b->Font().SetHeight(-17);
    }
    for (Tbswitch* b : {b_stop, b_back}) b->SetColorBorder(ui::clRed);
    p_messen = panel(p_mitte, "p_messen", ui::alRight, 110);
    // The switches of this bar have a group of their own each, 31 to 34, so they go up and down
    // independently.
    b_sound = button(p_messen, "b_sound", "Sound", ui::alTop, 100, 31);
    b_filter = button(p_messen, "b_filter", "Filter", ui::alTop, 100, 32);
    bs_break = button(p_messen, "bs_break", "Break", ui::alTop, 100, 33);
    b_comments = button(p_messen, "b_comments", "Comments", ui::alTop, 100, 34);
    b_screenshot = button(p_messen, "b_screenshot", "Screenshot", ui::alTop, 100);
    p_loaded = panel(p_mitte, "p_loaded", ui::alRight, 110);
    b_left = button(p_loaded, "b_left", "Shift left", ui::alNone, 60);
    b_right = button(p_loaded, "b_right", "Shift right", ui::alNone, 60);
    b_left2 = button(p_loaded, "b_left2", "Cursor2 left", ui::alNone, 60);
    b_right2 = button(p_loaded, "b_right2", "Cursor2 right", ui::alNone, 60);
    b_zoomin = button(p_loaded, "b_zoomin", "Zoom in", ui::alNone, 60);
    b_zoomout = button(p_loaded, "b_zoomout", "Zoom out", ui::alNone, 60);
    b_zoomoff = button(p_loaded, "b_zoomoff", "Zoom off", ui::alNone, 60);
    // X - Zoom and X - ROI exclude each other through group 35, and both may be up.
    b_zoom = button(p_loaded, "b_zoom", "X - Zoom", ui::alBottom, 60, 35);
    b_roi = button(p_loaded, "b_roi", "X - ROI ", ui::alBottom, 60, 35);
    {
        // These buttons are not aligned but placed in steps of 66 pixels, 60 for the button and 6
        // of room: the first top is 3, the second 69, the seventh 399.
        const int h = 66;
        int i = 0;
        for (Tbswitch* b : {b_left, b_right, b_left2, b_right2, b_zoomin, b_zoomout, b_zoomoff})
            b->SetBounds(3, 3 + h * i++, 104, 60);
    }
    p_logs = panel(p_mitte, "p_logs", ui::alLeft, 300);
    l_logs = make<ui::TLabel>(p_logs, "l_logs", "Log Info");
    l_logs->SetVisible(false);
    cp_gauss = make<Tcp>(p_logs, "cp_gauss");
    cp_gauss->SetAlign(ui::alTop);
    cp_gauss->SetHeight(200);
    cp_gauss->Setheadercaption("Gauss");
    cp_gauss->SetColor(ui::clBlack);
    cp_gauss->setheadercolor(ui::clSilver);
    uf_parts::border(cp_gauss, ui::clRed);
    p_gaussselection = panel(cp_gauss, "p_gaussselection", ui::alTop, 26);
    // The tops 20, 50, 300 and 400 given in this panel only fix the order of the stacked controls.
    // gausspanel_size works out the real positions.
    p_gaussselection->SetTop(20);
    cb_dark = make<Tcb>(this, p_gaussselection, "cb_dark", "dark");
    cb_dark->SetBounds(4, 3, 56, 20);
    cb_panelhide = make<Tcb>(this, p_gaussselection, "cb_panelhide", "hide Probe info");
    cb_panelhide->SetBounds(62, 3, 120, 20);
    auto* yscale = make<Tcb>(p_gaussselection, "cb_yscalemax", "Yaxis to max");
    yscale->freg_read = aus;
    yscale->freg_write = aus;
    yscale->SetBounds(184, 3, 110, 20);
    // Starts checked, so gausscalc first draws the quartile box low, at an eighth of the axis
    // maximum.
    yscale->SetChecked(true);
    cb_yscalemax = yscale;
    sg_gauss = make<ui::TStringGrid>(cp_gauss, "sg_gauss");
    sg_gauss->SetAlign(ui::alTop);
    sg_gauss->SetTop(50);
    sg_gauss->SetHeight(225);
    sg_gauss->SetColCount(4);
    sg_gauss->SetRowCount(10);
    sg_gauss->SetFixedCols(0);
    sg_gauss->SetFixedRows(0);
    sg_gauss->SetDefaultRowHeight(21);
    // With default drawing and selection off, a cell's look comes from sg_gaussDrawCell alone,
    // using the colours that gaussgrid has prepared per column.
    sg_gauss->SetDefaultDrawing(false);
    sg_gauss->SetShowSelection(false);
    sg_gauss->Font().SetColor(ui::clGreen);
    sg_gauss->Font().SetStyle(ui::fsBold);
    sg_gauss->OnDrawCell = [this](ui::TObject*, int c, int r, ui::TRect rect, ui::TGridDrawState) {
        sg_gaussDrawCell(c, r, rect);
    };
    b_b2number = make<Tbswitch>(cp_gauss, "b_b2number", "Bubble number");
    b_gaussnum = make<Tbswitch>(cp_gauss, "b_gaussnum", "Histogram statistic");
    for (Tbswitch* b : {b_b2number, b_gaussnum}) {
        b->SetAlign(ui::alTop);
        b->SetHeight(30);
        b->SetTop(300);
        b->SetMargins({3, 3, 3, 3});
        b->SetAlignWithMargins(true);
        b->SetParentFont(false);
        b->Font().SetColor(ui::clBlack);
    }
    cp_gauss->getheaderfont().SetColor(ui::clBlack);
    auto* hist2000 = make<Tcb>(cp_gauss, "cb_hist2000", "Hist all (bin2000)");
    hist2000->freg_read = aus;
    hist2000->freg_write = aus;
    hist2000->SetAlign(ui::alTop);
    hist2000->SetTop(400);
    hist2000->SetHeight(24);
    cb_hist2000 = hist2000;
    b_gaussnum->OnClick = [this](ui::TObject* s) { b_gaussnumClick(s); };
    b_b2number->OnClick = [this](ui::TObject* s) { b_b2numberClick(s); };
    cb_yscalemax->OnClick = [this](ui::TObject* s) { cb_yscalemaxClick(s); };
    cb_dark->OnClick = [this](ui::TObject* s) { gaussgrid(s); };
    cb_panelhide->OnClick = [this](ui::TObject* s) { gaussgrid(s); };
    cp_gauss->Oncollapse = [this](ui::TObject* s) { cp_gausscollapse(s); };
    Memo_log = make<ui::TMemo>(p_logs, "Memo_log");
    Memo_log->SetReadOnly(true);
    Memo_log->SetAlign(ui::alClient);
    p_patient = panel(p_mitte, "p_patient", ui::alLeft, 300);
    // The three arrays run in parallel: entry i gives the caption of the panel, the name of the
    // label and the member that receives it. A change of order has to be made in all three.
    const char* caps[8] = {
        "Patient name:", "Patient diagnose:", "Patient ident:", "Patient Sex + DOB:",
        "Record Date:",  "Record Observer:",  "Record Ident:",  "Record Note:"};
    const char* names[8] = {"l_patname", "l_patdiag",  "l_patident", "l_patdob",
                            "l_date",    "l_observer", "l_rident",   "l_rnote"};
    ui::TLabel** labels[8] = {&l_patname, &l_patdiag,  &l_patident, &l_patdob,
                              &l_date,    &l_observer, &l_rident,   &l_rnote};
    for (int i = 0; i < 8; ++i) {
        TFlatPanel* p = panel(p_patient, ("p_pat" + std::to_string(i)).c_str(), ui::alTop, 70);
        p->SetTop(i * 70);
        p->SetCaption(caps[i]);
        p->SetAlignment(ui::taLeftJustify);
        p_patcaptions[static_cast<size_t>(i)] = p;
        *labels[i] = make<ui::TLabel>(p, names[i]);
        (*labels[i])->SetAlign(ui::alBottom);
        (*labels[i])->SetAutoSize(false);
        (*labels[i])->SetHeight(25);  // below the caption, which is centred in the panel
    }
    p_dias = panel(p_mitte, "p_dias", ui::alClient);
    fr_channelmess1 = make<Tfr_channelmess>(p_dias, "fr_channelmess1");
    fr_channelmess2 = make<Tfr_channelmess>(p_dias, "fr_channelmess2");
    fr_channelmess3 = make<Tfr_channelmess>(p_dias, "fr_channelmess3");
    // The frames start at tops 0, 300 and 600, which fixes their order. Their final height comes
    // from p_diasResize.
    int top = 0;
    for (Tfr_channelmess* f : frames()) {
        f->SetBounds(0, top, p_dias->ClientWidth(), 300);
        f->SetAlign(ui::alTop);
        top += 300;
    }
    p_dias->OnResize = [this](ui::TObject* s) { p_diasResize(s); };
    p_bleft->OnResize = [this](ui::TObject*) { p_bleftResize(); };
    // p_diasResize ignores its sender and measures p_dias itself, so it can serve both panels.
    p_mitte->OnResize = [this](ui::TObject* s) { p_diasResize(s); };
    OnResize = [this](ui::TObject* s) { FormResize(s); };
    OnKeyDown = [this](ui::TObject* s, uint16_t& key, ui::TShiftState) { FormKeyDown(s, key); };
    // The form must see keys before the focused control does, otherwise FormKeyDown would miss the
    // arrow keys while a button or the log has the focus.
    SetKeyPreview(true);
    bs_probeinfo->OnClick = [this](ui::TObject* s) { show_it(s); };
    // show_it goes first, so the log panel is visible before the master scope's cursor change is
    // reported. Releasing the button, or having no loaded measurement, skips that report.
    bs_logs->OnClick = [this](ui::TObject* s) {
        show_it(s);
        // The opened log lists the measurement's comments at once.
        if (bs_logs->Down() && engine_ && engine_->allchavar.loaded && scopes)
            if (ui::TScope* m = Tscopes::master()) scopes->CursorsPositionChange(m);
    };
    bs_patinfo->OnClick = [this](ui::TObject* s) { bs_patinfoClick(s); };
    bs_export->OnClick = [this](ui::TObject* s) { bs_exportClick(s); };
    b_stop->OnClick = [this](ui::TObject* s) { b_stopClick(s); };
    b_back->OnClick = [this](ui::TObject* s) { b_backClick(s); };
    bs_break->OnClick = [this](ui::TObject* s) { bs_breakClick(s); };
    b_comments->OnClick = [this](ui::TObject* s) { b_commentsClick(s); };
    b_sound->OnClick = [this](ui::TObject* s) { b_soundClick(s); };
    b_filter->OnClick = [this](ui::TObject* s) { b_filterClick(s); };
    b_screenshot->OnClick = [this](ui::TObject* s) { b_screenshotClick(s); };
    for (Tbswitch* b :
         {b_left, b_right, b_left2, b_right2, b_zoomin, b_zoomout, b_zoomoff, b_zoom, b_roi})
        if (!b->OnClick) b->OnClick = [this](ui::TObject* s) { buttons_init(s); };
    // FormCreate
    pfeiltimer = std::make_unique<o_timer>();
    pfeilstatus = false;
    SetVisible(false);
    for (TFlatPanel* p : {p_main, p_mitte, p_dias}) {
        p->SetAlign(ui::alClient);
        p->SetPadding({0, 0, 0, 0});
    }
}

// Call it before Init, which takes the board channels from the engine. The form keeps a plain
// pointer and does not delete the engine.
void Tf_mess::set_engine(TTrx* engine) {
    engine_ = engine;
    for (Tfr_channelmess* f : frames())
        if (f) f->set_engine(engine);
}

Tf_mess::~Tf_mess() = default;

// Puts the view into its starting state: side panels hidden, texts, colours and alignments set,
// frames initialised. It creates no controls, so it relies on the constructor's work.
void Tf_mess::Init() {
    // gausscalc shows its wait message only while this is false.
    silent = false;
    buttons_init(nullptr);
    uf_def::defpanels(p_main, p_mitte, p_bleft, p_top);
    // They come back through show_it (log and patient), show_measuring (p_messen) and show_stopped
    // (p_loaded).
    for (TFlatPanel* p : {p_logs, p_patient, p_messen, p_loaded}) p->SetVisible(false);
    for (TFlatPanel* p : {p_mitte, p_messen, p_loaded, p_bleft}) p->SetCaption("");
    if (f_comments) f_comments->init();
    for (Tfr_channelmess* f : frames()) f->init();
    sg_gauss->SetColor(ui::clBlack);
    gaussgrid(nullptr);
    p_diasResize(p_dias);
    if (f_comments) f_comments->p_scopeResize(f_comments->p_scope);
    p_logs->SetWidth(300);
    Memo_log->SetAlign(ui::alClient);
    p_patient->SetWidth(300);
    p_messen->SetAlign(ui::alRight);
    p_loaded->SetAlign(ui::alRight);
    p_bleft->SetAlign(ui::alLeft);
    // The bar goes to the very left, so that the log and patient panels, which are aligned left as
    // well, come to stand beside it and not in front of it.
    p_bleft->SetLeft(0);
    p_logs->SetAlign(ui::alLeft);
    p_patient->SetAlign(ui::alLeft);
    cp_gauss->SetAutoSize(true);
    for (ui::TControl* c :
         std::initializer_list<ui::TControl*>{p_bleft, p_dias, p_messen, p_loaded, p_logs,
                                              p_patient, Memo_log, l_logs, cb_hist2000}) {
        colours(c);
        // The panels must not draw a text behind their contents, while the check box needs its own
        // as a label.
        if (c != cb_hist2000) c->SetCaption("");
    }
    cb_hist2000->SetCaption("Hist all (bin2000)");
    for (TFlatPanel* p : {p_bleft, p_messen, p_loaded})
        for (int i = 0; i < p->ControlCount(); ++i) {
            // With the parent font off, the buttons keep black text although colours() has just
            // given their bar the colour cfont.
            p->Controls(i)->SetParentFont(false);
            p->Controls(i)->Font().SetColor(ui::clBlack);
        }
    Memo_log->Font().SetSize(10);
    Memo_log->SetColor(ui::clBlack);
    for (TFlatPanel* p : {static_cast<TFlatPanel*>(cp_gauss), p_patient}) {
        p->SetColorHighLight(cfont);
        p->SetColorShadow(cfont);
    }
    for (size_t i = 0; i < p_patcaptions.size(); ++i) {
        colours(p_patcaptions[i]);
        p_patcaptions[i]->Font().SetSize(12);
    }
    for (ui::TLabel* l :
         {l_patname, l_patdiag, l_patident, l_patdob, l_date, l_observer, l_rident, l_rnote}) {
        colours(l);
        l->Font().SetSize(13);
    }
    l_logs->SetVisible(false);
    // Board slot k feeds frame k. A slot may be empty, and its frame is then not given a channel
    // here.
    if (engine_)
        for (int k = 0; k < 3; ++k) {
            Tvexdatacalc* c = engine_->boardchannels[static_cast<size_t>(k)];
            if (c) frames()[static_cast<size_t>(k)]->set_messchannel(c->vex.get());
        }
    if (scopes) scopes->b_zoomroiClick(nullptr);
}

// Binds the buttons of the loaded-measurement bar to scopes and sets the two-line captions.
// Running it again only replaces the handlers by equal ones.
void Tf_mess::buttons_init(ui::TObject*) {
    const std::pair<Tbswitch*, void (Tscopes::*)(ui::TObject*)> arrows[] = {
        {b_left, &Tscopes::b_leftClick},
        {b_left2, &Tscopes::b_left2Click},
        {b_right, &Tscopes::b_rightClick},
        {b_right2, &Tscopes::b_right2Click}};
    for (auto [b, fn] : arrows) {
        // The member pointer is copied into the handler by an init capture, because the array it
        // comes from ends with this method while the handler lives on.
        b->onleer = [fn = fn](ui::TObject* s) {
            // Tested at the moment of the press and not when binding, so the buttons can be set up
            // before scopes exists.
            if (scopes) (scopes->*fn)(s);
        };
        b->OnMouseDown = [this](ui::TObject* s, ui::TMouseButton, ui::TShiftState, int, int) {
            pfeil_down(s);
        };
        b->OnMouseUp = [this](ui::TObject* s, ui::TMouseButton, ui::TShiftState, int, int) {
            pfeil_up(s);
        };
        // The arrows already act on mouse down through pfeil_down. A click handler left in place
        // would act once more when the button is released.
        b->OnClick = nullptr;
    }
    for (Tbswitch* b : {b_roi, b_zoom})
        b->OnClick = [](ui::TObject* s) {
            if (scopes) scopes->b_zoomroiClick(s);
        };
    b_zoomin->OnClick = [](ui::TObject* s) {
        if (scopes) scopes->b_zoominClick(s);
    };
    b_zoomout->OnClick = [](ui::TObject* s) {
        if (scopes) scopes->b_zoomoutClick(s);
    };
    b_zoomoff->OnClick = [](ui::TObject*) {
        if (scopes) scopes->zoom_off();
    };
    const std::pair<Tbswitch*, const char*> caps[] = {{b_back, "Back to\r\nMain"},
                                                      {b_stop, "End\r\nMeasurement"},
                                                      {bs_probeinfo, "Probe\r\nInfo"},
                                                      {bs_patinfo, "Patient\r\nInfo"},
                                                      {bs_break, "Bubble\r\nBreak"}};
    for (auto [b, c] : caps) {
        b->SetCaption(c);
        // Both switch states get the same text, so pressing the button does not change its
        // caption.
        b->fcaption_checked = b->fcaption_notchecked = c;
        b->Margin = butmargin;
    }
}

void Tf_mess::FormResize(ui::TObject*) {
    for (Tfr_channelmess* f : frames()) f->p_scopeResize(f);
}

void Tf_mess::p_bleftResize() {
    // Sized for the most the bar shows at once, so a button shown or hidden moves no other.
    Tbswitch* const bar[] = {bs_patinfo, bs_probeinfo, bs_logs, bs_export, b_stop, b_back};
    const int spacing = bs_patinfo->Margins().Top + bs_patinfo->Margins().Bottom;
    // With margins of 3 above and below, five buttons use up 5 * 6 = 30 pixels. The rest is
    // compared with the 5 * 130 = 650 pixels of the full size, and a share of 0.5 then gives
    // buttons 65 high.
    const double share = uf_parts::bar_scale(p_bleft->ClientHeight() - kLeftShown * spacing,
                                             kLeftShown * kLeftHeight, kLeftGap);
    for (Tbswitch* b : bar) b->SetHeight(int(kLeftHeight * share));
}

// Integer division: a client height of 900 gives three frames of 300, and 1000 gives 333 with one
// pixel left over at the bottom.
void Tf_mess::p_diasResize(ui::TObject*) {
    const int h = p_dias->ClientHeight() / 3;
    for (Tfr_channelmess* f : frames()) f->SetHeight(h);
}

// Keys 37 and 39 do what the left and right buttons do, one step per key event, because
// scope_pfeilfak is not raised here. The key is not set to 0, so the focused control still gets
// it.
void Tf_mess::FormKeyDown(ui::TObject* sender, uint16_t& key) {
    if (!scopes) return;
    if (key == 37)
        scopes->b_leftClick(sender);
    else if (key == 39)
        scopes->b_rightClick(sender);
}

// Reads the down states and the loaded flag and sets the panels from them. The sender is not used,
// so handlers and other methods can call it after changing a switch.
void Tf_mess::show_it(ui::TObject*) {
    // The panels are put just right of the button bar, so that their left alignment places them
    // after it.
    const int left = p_bleft->Width() + 1;
    p_logs->SetLeft(left);
    p_patient->SetLeft(left);
    // Export needs a loaded measurement; while one is being recorded the button stays hidden.
    bs_export->SetVisible(engine_ && engine_->allchavar.loaded);
    p_patient->SetVisible(bs_patinfo->Down());
    p_logs->SetVisible(bs_logs->Down());
    if (engine_)
        for (Tvexdatacalc* c : engine_->boardchannels) {
            // Empty slots and channels without a frame are passed over.
            auto* f = c ? channel_frame(c) : nullptr;
            if (!f) continue;
            // The colour strip and the probe panel replace each other: with Probe Info down the
            // strip shrinks to 0 and the panel shows, otherwise the strip is 65 wide.
            f->p_probeselcolort->SetWidth(bs_probeinfo->Down() ? 0 : 65);
            f->p_probes->SetVisible(bs_probeinfo->Down());
            if (f->p_probes->Visible()) f->p_probesResize(f);
            f->p_bubact->SetVisible(!engine_->allchavar.loaded);
            // While p_bubact is visible, p_action has a fixed width. For a loaded measurement it
            // shrinks to the values plus the side margins: a width of 200 with margins of 3 gives
            // 200 + 6 + 6 = 212.
            if (f->p_bubact->Visible())
                f->p_action->SetWidth(350);
            else
                f->p_action->SetWidth(f->p_bubvalues->Width() + 2 * f->p_bubvalues->Margins().Left +
                                      2 * f->p_action->Margins().Left);
        }
    // Lets waiting layout messages run first, so the comment scope is sized after the panels have
    // moved.
    ui::Application::ProcessMessages();
    if (f_comments) f_comments->p_scopeResize(f_comments->p_scope);
}

void Tf_mess::b_stopClick(ui::TObject*) {
    uf_def::mymessage(false, false, "Question ?", "Finish measurement?", ui::mtConfirmation,
                      ui::mbYes | ui::mbNo);
}

// Leaves the measurement for the main screen. The main form is paused before anything is cleared
// and resumed as the last step, after the new status is shown.
void Tf_mess::b_backClick(ui::TObject*) {
    // Both switches go up before the call, so b_zoomroiClick finds neither mode chosen.
    b_zoom->SetDown(false);
    b_roi->SetDown(false);
    if (scopes) scopes->b_zoomroiClick(b_back);
    if (f_main) f_main->pause(true);
    p_main->SetVisible(false);
    if (fileconvert) fileconvert->close();
    if (engine_) engine_->allchavar.loaded = false;
    bs_logs->SetDown(false);
    bs_patinfo->SetDown(false);
    p_messen->SetVisible(false);
    p_loaded->SetVisible(false);
    // Undoes what show_it did for a loaded measurement, where it hides this panel.
    for (Tfr_channelmess* f : frames()) f->p_bubact->SetVisible(true);
    if (f_comments) f_comments->show_info(false);
    // Taken before clear_all, so the choice rests on the boards open at this moment. It decides
    // below between a refresh and a plain status display.
    const bool autorefresh = engine_ && engine_->anzopen > 0;
    if (f_main) f_main->set_proberefresh(autorefresh);
    if (engine_) engine_->clear_all();
    p_main->SetVisible(false);
    if (f_status) {
        // Without a board no refresh shows the probes again: they are shown as cleared, so the
        // main screen does not list the probes of boards lost meanwhile.
        if (autorefresh)
            f_status->fStatustimerTimer(f_status);
        else
            f_status->show_status(true);
        f_status->set_autorefresh(autorefresh);
    }
    if (f_main) {
        f_main->show_status(false);
        f_main->pause(false);
    }
}

void Tf_mess::bs_breakClick(ui::TObject*) {
    if (!f_comments) return;
    // The switch already has its new state when the click arrives: down means the break begins
    // now.
    if (bs_break->Down())
        f_comments->add_comment(255, "Bon", "Break on", -1, false);
    else
        f_comments->add_comment(255, "Bof", "Break off", -1, false);
}

void Tf_mess::b_commentsClick(ui::TObject*) {
    if (!f_comments) return;
    // Goes by the visible window and not by the switch, so a selection closed in another way is
    // opened again by the next press.
    if (f_comments->Visible())
        f_comments->hide_selection(this);
    else
        f_comments->Show();
}

void Tf_mess::b_soundClick(ui::TObject*) {
    if (f_volume) f_volume->show_it(b_sound->Down());
}

void Tf_mess::b_filterClick(ui::TObject*) {
    // Takes over the text of the settings form's filter button, so both show the same filter.
    // Without that form the old caption stays.
    if (f_settings && f_settings->b_filter) {
        b_filter->SetCaption(f_settings->b_filter->Caption());
        b_filter->fcaption_checked = b_filter->fcaption_notchecked = b_filter->Caption();
    }
    ui::Application::ProcessMessages();
    screenview::show_filter(b_filter->Down());
}

void Tf_mess::bs_exportClick(ui::TObject*) {
    export_show();
}

void Tf_mess::bs_patinfoClick(ui::TObject* sender) {
    // Without a database the labels keep their last texts, and the panel still opens below.
    if (PatDB) {
        const r_patient& p = PatDB->actpat;
        const r_record& r = PatDB->actrec;
        l_patname->SetCaption(p.Name);
        // A sex of "M" and a birth date of "1.2.1960" give "M   1.2.1960"; an empty sex leaves the
        // date alone, without leading blanks.
        l_patdob->SetCaption(p.sex.empty() ? p.DOB : p.sex + "   " + p.DOB);
        l_patident->SetCaption(p.ident);
        l_patdiag->SetCaption(p.diag);
        // MID serves as the time of the record. With 0 or less there is no date to show and the
        // label stays empty.
        l_date->SetCaption(r.MID > 0 ? dateToStr(r.MID) + " " + timeToStr(r.MID) : std::string());
        l_observer->SetCaption(r.observer);
        l_rident->SetCaption(r.ident);
        l_rnote->SetCaption(r.note);
    }
    show_it(sender);
}

// Writes the picture and puts the written file's path into filename, which is empty on failure;
// the result says just that. Formats 0, 1 and 2 mean jpg, bmp and both, with a running number
// added to the name. Adding 10 uses the name as it is, so 12 writes name.jpg and name.bmp without
// looking for existing files.
bool Tf_mess::pics_save(int32_t format, const std::string& path, std::string& filename,
                        const ui::TBitmap& picture, const std::string& name) {
    filename.clear();
    try {
        sys::makePrivateFolders(sys::pathFromCp1252(path));
        ostring_tool st;
        // The path may or may not end in a delimiter; doubled slashes are reduced. An empty name
        // becomes "image".
        const std::string joined = st.substitute(
            "//", "/", includeTrailingPathDelimiter(path) + (name.empty() ? "image" : name));
        std::string jpg, bmp;
        if (format < 10) {
            // Looks for the first number free for both endings, so a jpg and a bmp of one shot can
            // share it: if shot_001.bmp exists, even a jpg becomes shot_002. Above 999 the number
            // simply gets longer.
            for (int n = 1;; ++n) {
                char num[24];
                std::snprintf(num, sizeof num, "_%.3d", n);
                jpg = joined + num + ".jpg";
                bmp = joined + num + ".bmp";
                if (!fileExists(jpg) && !fileExists(bmp)) break;
            }
        } else {
            format -= 10;
            jpg = joined + ".jpg";
            bmp = joined + ".bmp";
        }
        switch (format) {
            case 0:
                if (picture.SaveToFile(jpg)) filename = jpg;
                break;
            case 1:
                if (picture.SaveToFile(bmp)) filename = bmp;
                break;
            case 2:
                // Counts as saved only when both files were written; the jpg is the one reported.
                if (picture.SaveToFile(jpg) && picture.SaveToFile(bmp)) filename = jpg;
                break;
            // Other values write nothing, so filename stays empty and the caller shows its error.
            // This includes -1, from a radio group with no item selected.
            default:
                break;
        }
    } catch (...) {
        // An exception, for example from creating the folder, becomes an ordinary failure, so
        // callers need only test the result.
        filename.clear();
    }
    return !filename.empty();
}

void Tf_mess::b_screenshotClick(ui::TObject*) {
    const std::string folder =
        (mvtools::oreg ? mvtools::oreg->programpath : std::string()) + Exportdir;
    std::error_code ec;
    sys::makePrivateFolders(sys::pathFromCp1252(folder));
    const std::string base = extractFileName(PatDB ? PatDB->readstr(5) : std::string());
    ui::TBitmap picture;
    // The main form is preferred because this form's content panel is shown inside it. This form
    // is the fallback when there is no main form.
    ui::TForm* window = f_main ? static_cast<ui::TForm*>(f_main) : static_cast<ui::TForm*>(this);
    const std::string grab = includeTrailingPathDelimiter(folder) + ".screen.png";
    // The window is written to a temporary PNG and read back as a bitmap, which pics_save can then
    // store in the chosen format.
    const bool taken = window->SaveToPng(grab) && picture.LoadFromFile(grab);
    // Removed whether or not the grab worked. The error code form does not throw when the file is
    // absent.
    std::filesystem::remove(grab, ec);
    std::string saved;
    const int32_t format =
        f_settings && f_settings->rg_screenshots ? f_settings->rg_screenshots->ItemIndex() : 0;
    if (taken && pics_save(format, folder, saved, picture, base))
        uf_def::mymessage(false, false, "Information",
                          "Screenshot saved to: \r\n" + Exportdir + "/" + extractFileName(saved),
                          ui::mtInformation, ui::mbOK);
    else
        uf_def::mymessage(false, false, "Error !!!", "Error saving Screenshot", ui::mtError,
                          ui::mbOK);
}

// Handles an arrow button for as long as it is held. The tag carries the state: 1 while pressed, 2
// once pfeil_up has seen the release. One step is made at once, and after a pause the steps
// repeat.
void Tf_mess::pfeil_down(ui::TObject* sender) {
    auto* b = dynamic_cast<Tbswitch*>(sender);
    if (!b) return;
    b->SetTag(1);
    b->SetDown(true);
    if (b->onleer) b->onleer(b);
    pfeiltimer->init(0);
    // The pause is counted from here, after the first step, so a slow redraw does not turn a short
    // press into a repeat.
    const int64_t start = pfeiltimer->laufz();
    while (true) {
        // Needed for the loop to end: the mouse release reaches pfeil_up only while messages are
        // processed inside this handler.
        ui::Application::ProcessMessages();
        if (b->Tag() != 1) break;
        if (pfeiltimer->laufz() - start > 500) {
            // Once the timer has passed 500, each round steps again with the factor 10.
            if (scopes) scopes->scope_pfeilfak = 10;
            if (b->onleer) b->onleer(b);
        }
    }
    b->SetDown(false);
    ui::Application::ProcessMessages();
    b->SetTag(1);
    // Back to single steps, also for the arrow keys, which use the same factor.
    if (scopes) scopes->scope_pfeilfak = 1;
}

void Tf_mess::pfeil_up(ui::TObject* sender) {
    if (auto* b = dynamic_cast<Tbswitch*>(sender)) b->SetTag(2);
}

bool Tf_mess::break_on() const {
    return bs_break->Down();
}

void Tf_mess::clear_log() {
    if (Memo_log) Memo_log->Lines().Clear();
}

// While loading, the view is hidden. Afterwards it returns without End Measurement, since a loaded
// measurement has no run to end.
void Tf_mess::loading(bool on) {
    if (on) {
        if (p_main) p_main->Hide();
        return;
    }
    if (p_main) p_main->Show();
    if (b_stop) b_stop->Hide();
}

// Only lets the two switches up. Unlike b_backClick it does not call b_zoomroiClick, so the scopes
// are not told here.
void Tf_mess::release_zoom() {
    for (Tbswitch* b : {b_zoom, b_roi})
        if (b) b->SetDown(false);
}

void Tf_mess::clear_run() {
    clear_log();
    if (Memo_log) Memo_log->SetScrollBars(ui::ssNone);
}

// Recording and viewing use different right bars: this shows p_messen and hides p_loaded, and
// show_stopped does the reverse.
void Tf_mess::show_measuring() {
    for (ui::TControl* c : {static_cast<ui::TControl*>(p_main), static_cast<ui::TControl*>(p_bleft),
                            static_cast<ui::TControl*>(p_messen)})
        if (c) c->Show();
    if (p_loaded) p_loaded->Hide();
}

void Tf_mess::show_stopped() {
    if (p_messen) p_messen->Hide();
    if (p_loaded) p_loaded->Show();
}

void Tf_mess::show_dataloop() {
    p_main->Show();
}

void Tf_mess::show_stopbutton(bool on) {
    if (on) {
        b_back->Hide();
        b_stop->Show();
    } else {
        b_back->Show();
        b_stop->Hide();
    }
}

// Takes the chosen filter's text and colour, lets the switch up and returns the caption the button
// now holds. Without the button the text comes back unchanged.
std::string Tf_mess::show_filter(const std::string& caption, ui::TColor colour) {
    if (!b_filter) return caption;
    b_filter->SetCaption(caption);
    b_filter->fcaption_checked = b_filter->fcaption_notchecked = caption;
    b_filter->Font().SetColor(colour);
    const std::string shown = b_filter->Caption();
    b_filter->SetDown(false);
    return shown;
}

void Tf_mess::set_sound(bool down) {
    if (b_sound) b_sound->SetDown(down);
}

void Tf_mess::show_busy(bool busy, bool loaded) {
    p_main->SetVisible(busy);
    p_bleft->SetVisible(busy);
    // This can only bring p_loaded up. With loaded false the bar keeps its state, and
    // show_measuring or b_backClick hides it.
    if (loaded) p_loaded->SetVisible(true);
}

// The Gauss panel lies inside the log panel, so the Logs switch has to follow it; show_it would
// otherwise leave the log panel, and the Gauss panel with it, hidden.
void Tf_mess::toggle_gauss() {
    cp_gauss->SetVisible(!cp_gauss->Visible());
    bs_logs->SetDown(cp_gauss->Visible());
    show_it(this);
}

void Tf_mess::release_comments() {
    b_comments->SetDown(false);
}

void Tf_mess::enable_sound(bool on) {
    b_sound->set_enabled(on);
}

void Tf_mess::show_expert(bool expert) {
    for (Tfr_channelmess* f : frames()) f->p_linlog->SetVisible(expert);
}

void Tf_mess::show_gauss(bool on) {
    cp_gauss->SetVisible(on);
}

namespace {

// The frame of a board slot and its channel data, when both exist.
Tfr_channelmess* slotframe(Tvexdatacalc* ch) {
    return ch ? channel_frame(ch) : nullptr;
}

bool bubbleprobe(const Tvexdatacalc* ch) {
    // Typ 1 marks the channels that take part in the statistics. The channel may be null, but an
    // existing one must have its vex.
    return ch && ch->vex->rheaderakt.headerprobe.typ == 1;
}

// The Gauss window's record of a display channel (0 to 2), if there is one.
const dat_rec* gaussrecord(int n) {
    if (n < 0 || n > 2) return nullptr;
    // The records count from 1: display channel 0 has record 1 and channel 2 has record 3. A null
    // result tells callers to leave the channel out.
    return gauss_channel(n + 1);
}

}  // namespace

void Tf_mess::b_gaussnumClick(ui::TObject*) {
    b_gaussnum->SetEnabled(false);
    try {
        // With all data asked for, the ROI switch is released and scopes told before the fit
        // starts.
        if (cb_hist2000->Checked()) {
            b_roi->SetDown(false);
            if (scopes) scopes->b_zoomroiClick(b_roi);
        }
        if (engine_)
            for (Tvexdatacalc* ch : engine_->boardchannels)
                if (Tfr_channelmess* f = slotframe(ch); f && bubbleprobe(ch))
                    f->show_scopechannel(3);
        // Lets the switch to scope channel 3 take effect, because gausscalc reads the scope's Y
        // axis to size its box.
        ui::Application::ProcessMessages();
        gausscalc();
    } catch (...) {
        // show_scopechannel can fail before gausscalc is reached, so the button is enabled here
        // too; otherwise it would stay locked after an error.
        b_gaussnum->SetEnabled(true);
        throw;
    }
    b_gaussnum->SetEnabled(true);
}

// Renews the Gauss records, draws each bubble channel's fit and quartile box into its scope, then
// fills the table. It locks and releases the button itself, so it can also be called without the
// click handler.
void Tf_mess::gausscalc() {
    b_gaussnum->SetEnabled(false);
    if (!silent && mvtools::omessage) {
        mvtools::omessage->show("Moment please", "calculate Gauss fit ");
        ui::Application::ProcessMessages();
    }
    try {
        gauss_refresh();
    } catch (...) {
        // Without this an error would leave the wait message on the screen. The error itself is
        // passed on.
        if (mvtools::omessage) mvtools::omessage->hide();
        b_gaussnum->SetEnabled(true);
        throw;
    }
    if (mvtools::omessage) mvtools::omessage->hide();
    if (engine_)
        for (Tvexdatacalc* ch : engine_->boardchannels) {
            Tfr_channelmess* f = slotframe(ch);
            if (!f) continue;
            ui::TScope* s = f->scope_hi;
            // Channels 8 and 9 are used as overlays, 8 for the quartile box and 9 for the curve,
            // so at least ten must exist before they are touched.
            if (s->ChannelCount() < 10) s->SetChannelCount(10);
            const dat_rec* d = gaussrecord(ch->vex->rnr.chanr);
            // Hides the overlays of an earlier run when the slot now has another probe or no
            // record.
            if (!bubbleprobe(ch) || !d) {
                s->Channels(9).SetVisible(false);
                s->Channels(8).SetVisible(false);
                continue;
            }
            const ui::TColor col = f->l_typ->Font().Color();
            for (int i : {8, 9}) {
                ui::TScopeChannel& c = s->Channels(i);
                c.SetStyle(ui::slLine);
                c.SetLineWidth(5);
                c.SetVisible(true);
                c.SetColor(col);
                c.SetPointSize(0);
            }
            s->Channels(8).SetLineWidth(3);
            // The count is held between 0 and the number of y values: xsanz 2000 with 1500 values
            // passes 1500, a negative one passes 0. The x values are not checked, so xws must be
            // at least as long.
            s->Channels(9).SetXYData(d->xws.data(), d->yp.data(),
                                     std::min(size_t(std::max(d->xsanz, 0)), d->yp.size()));
            const float c = float(s->YAxis().Max());
            float y1 = 0, g = 0;
            // Places the box by the axis maximum c. Checked, c = 800 gives y1 = 100 and g = 50, so
            // the box spans 50 to 100. Unchecked, c = 600 gives y1 = 500 and g = 50, so it spans
            // 450 to 500 near the top.
            if (cb_yscalemax->Checked()) {
                y1 = c / 8;
                g = y1 / 2;
            } else {
                y1 = c - c / 6;
                g = y1 / 10;
            }
            const float y2 = y1 - g;
            const stat_rec& st = d->stat;
            s->Channels(8).Clear();
            // One unbroken line of nine points: round the box from q25 to q75, back along its top
            // to the median, down through the box, along the bottom to the mean and a tail of
            // length g below it. Both lists must keep equal length.
            s->Channels(8).SetXYData(
                std::vector<double>{st.q25, st.q25, st.q75, st.q75, st.q25, st.q50, st.q50, st.mean,
                                    st.mean},
                std::vector<double>{y1, y2, y2, y1, y1, y1, y2, y2, y1 - 2 * g});
            while (s->CursorCount() < 3) s->AddCursor(ui::ckVertical, 0, col);
            for (int i = 0; i < 3; ++i) {
                s->Cursors(i).Color = col;
                s->Cursors(i).Visible = true;
            }
            // The link is made once and reused by later runs. It shows the range between cursors 1
            // and 2 as a selection.
            if (s->CursorLinkCount() == 0) s->AddCursorLink(1, 2);
            ui::TScopeCursorLink& link = s->CursorLinks(0);
            link.From = 1;
            link.To = 2;
            link.MeasureLine = false;
            link.SelectionVisible = true;
            // Cursor 0 marks the fit's mean, the same value gaussgrid prints; the other two bound
            // the linked range.
            s->SetCursorPosition(0, d->gr.para[1]);
            s->SetCursorPosition(1, d->curpos[0]);
            s->SetCursorPosition(2, d->curpos[1]);
            s->Touch();
            s->Repaint();
        }
    ui::Application::ProcessMessages();
    gaussgrid(nullptr);
    b_gaussnum->SetEnabled(true);
}

// Stacks the panel's controls from the header down, in the order of the list, and fits the height.
// With a 20 pixel header the selection row starts at 20, the grid at 20 + 26 = 46, the first
// button at 46 + 225 = 271 and the next, with 6 pixels of margins, at 307.
void Tf_mess::gausspanel_size() {
    if (!cp_gauss->AutoSize() || cp_gauss->IsCollapsed) return;
    int top = cp_gauss->HeaderPanel ? cp_gauss->HeaderPanel->Height() : 0;
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{
             p_gaussselection, sg_gauss, b_b2number, b_gaussnum, cb_hist2000}) {
        c->SetTop(top);
        top += c->Height() + (c->AlignWithMargins() ? c->Margins().Top + c->Margins().Bottom : 0);
    }
    cp_gauss->SetHeight(top + 4);
}

// Rebuilds the whole table from the current records, so it can be called after a fit or a changed
// check box. Until fis_init is set it does nothing.
void Tf_mess::gaussgrid(ui::TObject*) {
    if (!fis_init) return;
    cp_gauss->SetAutoSize(true);
    sg_gauss->SetHeight(225);
    gausspanel_size();
    sg_gauss->SetRowCount(10);
    sg_gauss->ClearCells();
    const bool dark = cb_dark->Checked();
    sg_gauss->Font().SetSize(10);
    sg_gauss->Font().SetStyle(ui::fsBold);
    for (int c = 0; c < 4; ++c) {
        sg_gauss->SetColWidths(c, c == 0 ? 100 : 60);
        // Column 0 keeps black text because sg_gaussDrawCell paints its names on white. The
        // channel columns get black only with cb_dark checked.
        sg_gaussfont[size_t(c)] = c == 0 || dark ? ui::clBlack : ui::clWhite;
        // Starts from the grid's own colour, so a channel that no longer has a result loses its
        // colour.
        sg_gausscolor[size_t(c)] = sg_gauss->Color();
    }
    const char* heads[4] = {"Bez", "CH1", "CH2", "CH3"};
    // Rows 3, 8 and 9 have no name and are the ones sg_gaussDrawCell paints as blank. Moving a row
    // means changing both places.
    const char* rows[10] = {"",     "Mean \xB5m", "Stddev %", "", "Median \xB5m",
                            "QL %", "QR %",       "QW %",     "", ""};
    for (int c = 0; c < 4; ++c) sg_gauss->SetCells(c, 0, heads[c]);
    for (int r = 1; r < 10; ++r) sg_gauss->SetCells(0, r, rows[r]);
    if (engine_)
        for (Tvexdatacalc* ch : engine_->boardchannels) {
            Tfr_channelmess* f = slotframe(ch);
            if (!f) continue;
            f->p_probes->SetVisible(!cb_panelhide->Checked());
            f->p_probeselcolort->SetVisible(!cb_panelhide->Checked());
            const int n = ch->vex->rnr.chanr;
            const dat_rec* d = gaussrecord(n);
            if (!bubbleprobe(ch) || !d) continue;
            // Column 0 holds the names, so channel 0 goes to column 1. A record exists only for
            // channels 0 to 2, which keeps the column within 1 to 3.
            const int k = n + 1;
            sg_gausscolor[size_t(k)] = f->l_typ->Font().Color();
            // The deviation is shown in percent of the mean: sigma 5 at a mean of 50 prints 10.0.
            // A mean of 0 prints "-" instead of dividing.
            const double mu = d->gr.para[1], sigma = d->gr.para[0];
            const stat_rec& st = d->stat;
            sg_gauss->SetCells(k, 1, formatfloat("###0", mu));
            sg_gauss->SetCells(
                k, 2, mu != 0 ? formatfloat("###0.0", sigma * 100 / mu) : std::string("-"));
            sg_gauss->SetCells(k, 4, formatfloat("####", st.q50));
            // Quartile distances in percent of the median: 40, 50 and 65 give QL 20, QR 30 and QW
            // 50. With a median of 0 the three cells stay empty.
            if (st.q50 != 0) {
                const double ql = (st.q50 - st.q25) * 100 / st.q50,
                             qr = (st.q75 - st.q50) * 100 / st.q50;
                sg_gauss->SetCells(k, 5, formatfloat("##0.0", ql));
                sg_gauss->SetCells(k, 6, formatfloat("##0.0", qr));
                sg_gauss->SetCells(k, 7, formatfloat("##0.0", ql + qr));
            }
        }
    sg_gauss->Repaint();
}

void Tf_mess::sg_gaussDrawCell(int c, int r, const ui::TRect& rect) {
    ui::TCanvas& cv = sg_gauss->Canvas();
    const bool blank = r == 3 || r == 8 || r == 9;
    // The clamp keeps a column outside 0 to 3 from reading past the colour arrays.
    cv.Brush().Color = blank ? sg_gauss->Color() : sg_gausscolor[size_t(std::clamp(c, 0, 3))];
    if (c == 0 && !blank) cv.Brush().Color = ui::clWhite;
    cv.FillRect(rect);
    cv.Font().Assign(sg_gauss->Font());
    cv.Font().SetColor(sg_gaussfont[size_t(std::clamp(c, 0, 3))]);
    cv.TextRect(rect, rect.Left + 2, rect.Top + 2, sg_gauss->Cells(c, r));
}

// Takes the bubble channels back to scope channel 0, the counterpart of the switch to 3 in
// b_gaussnumClick.
void Tf_mess::b_b2numberClick(ui::TObject*) {
    if (engine_)
        for (Tvexdatacalc* ch : engine_->boardchannels)
            if (Tfr_channelmess* f = slotframe(ch); f && bubbleprobe(ch)) f->show_scopechannel(0);
    ui::Application::ProcessMessages();
}

// Shows each frame's current scope channel again, so the new scaling choice is applied without
// changing the view.
void Tf_mess::cb_yscalemaxClick(ui::TObject*) {
    for (Tfr_channelmess* f : frames())
        if (f) f->show_scopechannel(f->aktscopechannel);
}

// Auto size follows the collapse state. Collapsed, it is off and gausspanel_size leaves the height
// alone; opened again, the height is worked out anew.
void Tf_mess::cp_gausscollapse(ui::TObject*) {
    cp_gauss->SetAutoSize(!cp_gauss->IsCollapsed);
    gausspanel_size();
}
