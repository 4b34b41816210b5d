/*
 * Builds and drives one probe row in which the user can override the probe's colour and position.
 * A click on bs_colsel or bs_possel goes through choice(), which relabels bs1 to bs4 and shows
 * p_selections in place of p_chanr. A click on one of those four runs bs_selection(), which stores
 * the choice in the header probe as a negative number and updates f_status and f_main. orgcol
 * keeps the last non-negative colour so that bs_resetClick() can put it back. With no
 * fstatuschannel, selection and reset do nothing.
 */
#include "ufr_chastatus.h"

#include <cstdlib>

#include "colours.h"
#include "mymessage.h"
#include "uc_trx.h"
#include "uc_vexdatacalc.h"
#include "uf_main.h"
#include "uf_parts.h"
#include "uf_settings.h"
#include "uf_status.h"

namespace {

using uf_parts::border;
using uf_parts::make;
using uf_parts::panel;

// Uses built-in values while there is no settings form. Entries 1 to 4 of both arrays line up with
// bs1 to bs4, so cols[2] and poss[2] belong to bs2.
void read_sets(std::array<int32_t, 5>& cols, std::array<std::string, 5>& poss) {
    if (f_settings)
        f_settings->get_colpos(cols, poss);
    else {
        cols = {cback, cola1, cola2, cola3, cola4};
        poss = {"none", "venous", "arterial", "middle", "optional"};
    }
}

// Turns a colour number into an index of the five-entry arrays: the sign is dropped, so -3 gives
// 3, and larger numbers are cut to the last entry, so 7 gives 4.
size_t idx5(int v) {
    return static_cast<size_t>(std::min(std::abs(v), 4));
}

}  // namespace

Tfr_chastatus::Tfr_chastatus(ui::TComponent* owner) : ui::TFrame(owner) {
    SetBounds(0, 0, 1200, 200);
    Font().SetName("Tahoma");
    Font().SetSize(12);
    p_frame = panel(this, "p_frame", ui::alClient);
    p_boardnr = panel(p_frame, "p_boardnr", ui::alRight, 80);
    p_boardnr->Font().SetSize(20);
    p_probe = panel(p_frame, "p_probe", ui::alLeft, 200);
    l_probename = make<ui::TLabel>(p_probe, "l_probename");
    l_probesize = make<ui::TLabel>(p_probe, "l_probesize");
    l_probesn = make<ui::TLabel>(p_probe, "l_probesn");
    p_values = panel(p_frame, "p_values", ui::alLeft, 200);
    l_calib1 = make<ui::TLabel>(p_values, "l_calib1");
    l_calib2 = make<ui::TLabel>(p_values, "l_calib2");
    l_tempprobe = make<ui::TLabel>(p_values, "l_tempprobe");
    l_numsec = make<ui::TLabel>(p_values, "l_numsec");
    l_acc = make<ui::TLabel>(p_values, "l_acc");
    for (ui::TLabel* l :
         {l_probename, l_probesize, l_probesn, l_calib1, l_calib2, l_tempprobe, l_numsec})
        l->SetAlign(ui::alTop);
    for (ui::TLabel* l :
         {l_probename, l_probesize, l_probesn, l_calib1, l_calib2, l_tempprobe, l_numsec, l_acc}) {
        l->SetAutoSize(false);
        l->SetLayout(ui::tlCenter);
    }
    p_selector = panel(p_frame, "p_selector", ui::alLeft, 200);
    bs_colsel = make<Tbswitch>(p_selector, "bs_colsel", "Bubble");
    bs_colsel->SetAlign(ui::alTop);
    bs_possel = make<Tbswitch>(p_selector, "bs_possel", "Position");
    bs_possel->SetAlign(ui::alClient);
    for (Tbswitch* b : {bs_colsel, bs_possel}) {
        b->set_switch(true);
        // The shared group makes the two buttons exclude each other, and AllowAllUp lets a second
        // click release the pressed one, which choice() takes as closing the selection.
        b->SetGroupIndex(71);
        b->SetAllowAllUp(true);
        b->SetMargins({3, 3, 3, 3});
        b->SetAlignWithMargins(true);
    }
    p_selections = panel(p_frame, "p_selections", ui::alLeft, 300);
    p_selections->SetVisible(false);
    p_sel1 = panel(p_selections, "p_sel1", ui::alTop, 90);
    p_sel2 = panel(p_selections, "p_sel2", ui::alClient);
    bs1 = make<Tbswitch>(p_sel1, "bs1");
    bs2 = make<Tbswitch>(p_sel1, "bs2");
    bs3 = make<Tbswitch>(p_sel2, "bs3");
    bs4 = make<Tbswitch>(p_sel2, "bs4");
    for (Tbswitch* b : {bs1, bs2, bs3, bs4}) {
        b->set_switch(true);
        b->SetGroupIndex(72);
        b->SetAllowAllUp(true);
        b->SetMargins({3, 3, 3, 3});
        b->SetAlignWithMargins(true);
        b->OnClick = [this](ui::TObject* s) { bs_selection(s); };
    }
    bs1->SetAlign(ui::alLeft);
    bs3->SetAlign(ui::alLeft);
    bs2->SetAlign(ui::alClient);
    bs4->SetAlign(ui::alClient);
    int left = 0;
    // Panels with the same alignment are ordered by their left edge, so each starts where the one
    // before ends: widths of 200, 200, 200 and 300 give 0, 200, 400 and 600.
    for (TFlatPanel* p : {p_probe, p_values, p_selector, p_selections}) {
        p->SetLeft(left);
        left += p->Width();
    }
    p_chanr = panel(p_frame, "p_chanr", ui::alClient);
    p_chanr->Font().SetSize(28);
    bs_reset = make<Tbswitch>(p_chanr, "bs_reset", "Reset to\r\norigin");
    bs_reset->SetVisible(false);
    bs_colsel->OnClick = [this](ui::TObject* s) { bs_colselClick(s); };
    bs_possel->OnClick = [this](ui::TObject* s) { bs_posselClick(s); };
    bs_reset->OnClick = [this](ui::TObject* s) { bs_resetClick(s); };
    // The resize handlers are attached last because p_selectorResize() reaches p_sel1, bs1 to bs4
    // and p_chanr, which are created after p_selector.
    p_probe->OnResize = [this](ui::TObject* s) { p_probeResize(s); };
    p_values->OnResize = [this](ui::TObject* s) { p_valuesResize(s); };
    p_selector->OnResize = [this](ui::TObject* s) { p_selectorResize(s); };
    p_chanr->OnResize = [this](ui::TObject* s) { p_chanrResize(s); };
}

void Tfr_chastatus::init() {
    bs_reset->SetCaption("Reset to\r\norigin");
    bs_reset->fcaption_checked = bs_reset->fcaption_notchecked = bs_reset->Caption();
    bs_reset->Margin = butmargin;
    p_frame->SetAlign(ui::alClient);
    read_sets(col_auswahl, pos_auswahl);
    for (TFlatPanel* p : {p_probe, p_selector, p_selections, p_sel1, p_sel2, p_chanr, p_boardnr})
        p->SetPadding({0, 0, 0, 0});
    for (TFlatPanel* p : {p_probe, p_values, p_selector}) {
        p->SetWidth(200);
        p->SetCaption("");
    }
    p_selections->SetWidth(300);
    p_selections->SetCaption("");
    p_selectorResize(p_selector);
    p_selector->SetAlign(ui::alLeft);
    p_chanr->SetAlign(ui::alClient);
    p_selections->SetVisible(false);
    p_chanr->SetVisible(true);
    p_boardnr->SetVisible(true);
    p_frame->SetAutoSize(true);
    def_colors();
    p_probeResize(p_probe);
    p_valuesResize(p_values);
}

void Tfr_chastatus::def_colors() {
    SetColor(cback);
    bs_reset->SetVisible(false);
    bs_reset->Font().SetColor(cback);
    bs_colsel->Font().SetColor(cfont);
    bs_colsel->SetColor(butcol);
    for (TFlatPanel* p : {p_frame, p_probe, p_values, p_selector, p_selections, p_sel1, p_sel2,
                          p_chanr, p_boardnr}) {
        p->SetColor(cback);
        p->Font().SetColor(cfont);
        border(p, cback);
    }
    p_sel1->SetCaption("");
    p_sel2->SetCaption("");
    for (ui::TLabel* l :
         {l_probename, l_probesize, l_probesn, l_calib1, l_calib2, l_tempprobe, l_numsec, l_acc}) {
        l->SetColor(cback);
        l->Font().SetColor(cfont);
    }
}

// The background colour is the signal for an inactive row: values and selector are hidden, and c
// becomes the font colour, since borders and texts drawn in cback could not be seen.
void Tfr_chastatus::set_color(ui::TColor c) {
    const bool inactive = c == cback;
    if (inactive) c = cfont;
    p_values->SetVisible(!inactive);
    p_selector->SetVisible(!inactive);
    if (!inactive) {
        p_values->SetAlign(ui::alLeft);
        p_selector->SetAlign(ui::alLeft);
    }
    for (TFlatPanel* p :
         {p_frame, p_boardnr, p_probe, p_values, p_chanr, p_selector, p_selections}) {
        p->SetColor(cback);
        p->Font().SetColor(cfont);
        border(p, c);
    }
    l_probename->Font().SetColor(c);
    bs_colsel->Font().SetColor(c);
    bs_possel->Font().SetColor(c);
}

// Opens the selection when the clicked button is now down and closes it when a second click has
// released it. p_bleft is disabled here and enabled again by bs_selection().
void Tfr_chastatus::choice(Tbswitch* pressed, bool colour) {
    if (f_status) {
        f_status->p_bleft->SetEnabled(false);
        f_status->p_chanr->SetVisible(false);
    }
    p_chanr->SetVisible(false);
    if (pressed->Down()) {
        read_sets(col_auswahl, pos_auswahl);
        const std::array<Tbswitch*, 4> bs = {bs1, bs2, bs3, bs4};
        for (size_t k = 0; k < 4; ++k) {
            if (colour) {
                // Colour buttons carry no text, only their face colour. Entry 0 is not offered, so
                // bs1 gets entry 1 and bs4 entry 4.
                bs[k]->SetCaption("");
                bs[k]->SetColor(col_auswahl[k + 1]);
                bs[k]->Font().SetColor(col_auswahl[k + 1]);
            } else {
                bs[k]->SetCaption(pos_auswahl[k + 1]);
                bs[k]->Font().SetColor(cback);
                bs[k]->SetColor(butcol);
            }
            bs[k]->fcaption_checked = bs[k]->fcaption_notchecked = bs[k]->Caption();
        }
        // Tells bs_selection() whether the four buttons now mean colours or positions.
        selcolor = colour;
        p_selectorResize(p_selector);
    }
    p_selections->SetVisible(pressed->Down());
    if (f_status) f_status->p_selections->SetVisible(pressed->Down());
    if (!pressed->Down()) {
        p_chanr->SetVisible(true);
        if (f_status) f_status->p_chanr->SetVisible(true);
    }
}

void Tfr_chastatus::bs_colselClick(ui::TObject*) {
    choice(bs_colsel, true);
}
void Tfr_chastatus::bs_posselClick(ui::TObject*) {
    choice(bs_possel, false);
}

// Applies the pressed button and closes the selection. With none of the four down k is 0 and the
// stored colour and position stay as they are, which bs_resetClick() uses to refresh the rest.
void Tfr_chastatus::bs_selection(ui::TObject*) {
    if (!fstatuschannel) return;
    r_probe& pr = fstatuschannel->vex->rheaderakt.headerprobe;
    int k = bs4->Down() ? 4 : bs3->Down() ? 3 : bs2->Down() ? 2 : bs1->Down() ? 1 : 0;
    read_sets(col_auswahl, pos_auswahl);
    // A negative colour is an earlier choice, not the original. Starting from colour 2, orgcol
    // becomes 2; choosing bs3 stores -3, and at the next choice -3 is passed over, so orgcol is
    // still 2.
    if (pr.selected_col >= 0) orgcol = pr.selected_col;
    if (k > 0) {
        if (!selcolor) {
            bs_possel->SetCaption(pos_auswahl[static_cast<size_t>(k)]);
            pr.selected_pos = static_cast<int8_t>(-k);
        } else {
            // A colour choice sets the position to the same number, while a position choice leaves
            // the colour alone. bs3 stores -3, -3 and, in the unsigned probecolor, 3.
            pr.selected_col = static_cast<int8_t>(-k);
            pr.selected_pos = static_cast<int8_t>(-k);
            pr.probecolor = static_cast<uint8_t>(k);
            set_color(col_auswahl[static_cast<size_t>(k)]);
            bs_possel->SetCaption(pos_auswahl[static_cast<size_t>(k)]);
        }
        bs_possel->fcaption_checked = bs_possel->fcaption_notchecked = bs_possel->Caption();
    }
    pr.setstrings();
    p_selections->SetVisible(false);
    if (f_status) f_status->p_selections->SetVisible(false);
    // All buttons are released because the next call takes k from whichever of bs1 to bs4 is down.
    for (Tbswitch* b : {bs_colsel, bs_possel, bs1, bs2, bs3, bs4}) b->SetDown(false);
    if (f_status) {
        if (f_status->check_colorpositions()) {
            f_status->show_status(false);
        } else if (engine_ && engine_->allchavar.simul && !uf_def::mymessage_shown()) {
            uf_def::mymessage(false, false, "Error !!!",
                              "This combination of Probe colors and positions is not allowed.\r"
                              "Select an other combination or change the probes.",
                              ui::mtWarning, ui::mbOK);
        }
        f_status->p_bleft->SetEnabled(true);
        f_status->p_chanr->SetVisible(true);
    }
    if (f_main && f_status) {
        f_main->enable_start(f_status->check_colorpositions(), engine_ && engine_->allchavar.simul);
    }
    p_chanr->SetVisible(true);
    // Both fields are compared with orgcol without their sign: with orgcol 2, a colour and
    // position of -2 count as unchanged, while a position of -3 shows the button.
    bs_reset->SetVisible(std::abs(pr.selected_col) != orgcol ||
                         std::abs(pr.selected_pos) != orgcol);
    bs_reset->Font().SetColor(col_auswahl[idx5(orgcol)]);
}

// Writes orgcol back without a minus sign, so the probe no longer counts as changed by the user
// and bs_selection() reads the same orgcol again.
void Tfr_chastatus::bs_resetClick(ui::TObject*) {
    if (!fstatuschannel) return;
    r_probe& pr = fstatuschannel->vex->rheaderakt.headerprobe;
    bs_reset->SetVisible(false);
    bs_reset->SetDown(false);
    pr.selected_col = static_cast<int8_t>(orgcol);
    pr.selected_pos = static_cast<int8_t>(orgcol);
    read_sets(col_auswahl, pos_auswahl);
    set_color(col_auswahl[idx5(orgcol)]);
    bs_possel->SetCaption(pos_auswahl[idx5(orgcol)]);
    // The four must be up before the call below, or bs_selection() would take k from one of them
    // and overwrite the values just restored.
    for (Tbswitch* b : {bs1, bs2, bs3, bs4}) b->SetDown(false);
    bs_selection(bs_reset);
}

// Shares the height equally among the visible children: 200 with margins of 3 and 5 visible labels
// gives 194 / 5 = 38. The early return avoids dividing by zero when none is visible.
void Tfr_chastatus::ResizeComponent(ui::TWinControl* panel) {
    int count = 0;
    for (int i = 0; i < panel->ControlCount(); ++i)
        if (panel->Controls(i)->Visible()) ++count;
    if (count == 0) return;
    const int h = (panel->ClientHeight() - panel->Margins().Top - panel->Margins().Bottom) / count;
    for (int i = 0; i < panel->ControlCount(); ++i) panel->Controls(i)->SetHeight(h);
}

void Tfr_chastatus::p_probeResize(ui::TObject*) {
    ResizeComponent(p_probe);
}
void Tfr_chastatus::p_valuesResize(ui::TObject*) {
    ResizeComponent(p_values);
}

// Gives p_sel1 the same half height as bs_colsel with its margins, so that the rows of both panels
// line up.
void Tfr_chastatus::p_selectorResize(ui::TObject*) {
    const int h = p_selector->ClientHeight() / 2;
    bs_colsel->SetHeight(h - 2 * bs_colsel->Margins().Top);
    bs_possel->SetAlign(ui::alClient);
    p_sel2->SetAlign(ui::alClient);
    p_sel1->SetHeight(h);
    p_selections->SetWidth(p_chanr->Width());
    // Half the inner width less the button's two margins: 400 without panel margins and with
    // button margins of 3 gives 200 - 6 = 194.
    const int w = (p_selections->ClientWidth() - 2 * p_selections->Margins().Left) / 2 -
                  2 * bs1->Margins().Left;
    bs1->SetWidth(w);
    bs3->SetWidth(w);
    bs2->SetAlign(ui::alClient);
    bs4->SetAlign(ui::alClient);
}

void Tfr_chastatus::p_chanrResize(ui::TObject*) {
    // The button takes a third of the width and two thirds of the height: a panel of 420 by 120
    // gives width 140, left 20, top 20 and height 80.
    const int w = p_chanr->ClientWidth() / 3;
    bs_reset->SetWidth(w);
    bs_reset->SetMargins({w / 7, p_chanr->ClientHeight() / 6, 0, p_chanr->ClientHeight() / 6});
    bs_reset->SetBounds(w / 7, p_chanr->ClientHeight() / 6, w, p_chanr->ClientHeight() * 2 / 3);
}
