/*
 * Shows the probe of each of the three board slots and decides which display channel each one
 * gets. show_status writes the probe data into the three frames, then setprobechannelnumber ranks
 * the slots by probe kind and colour, and statusrows repeats the result in the main window. The
 * free functions at the top hold the ranking and clash rules and touch no controls. All of it
 * works on the boardchannels of the engine given to set_engine. While the timer is on, it asks
 * f_sysinfo to read the probes again, which leads back to show_status.
 */
#include "uf_status.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "colours.h"
#include "defview.h"
#include "mv_ostrings.h"
#include "mvvar.h"
#include "uc_trx.h"
#include "uc_vexdatacalc.h"
#include "uf_comments.h"
#include "uf_main.h"
#include "uf_mess.h"
#include "uf_parts.h"
#include "uf_settings.h"
#include "uf_sysinfo.h"
#include "ut_quen.h"

Tf_status* f_status = nullptr;

namespace {

using uf_parts::border;
using uf_parts::make;
using uf_parts::panel;

std::string fix(float v, int precision, int digits) {
    return floatToStrFixed(v, precision, digits);
}

}  // namespace

// A lower key means a lower display channel, and the sign of the colour does not matter. Kind 1
// with colour 3 gives 2, kind 2 with colour 1 gives 11, and kind 0 without a colour gives 2000.
// Other kinds, such as the problem kinds -1 and -2, share one very high key and come last.
int32_t channel_sortkey(int32_t probekind, int32_t selected_col) {
    int32_t k = std::abs(selected_col);
    // Colour 2 sorts after colour 3.
    if (k == 2)
        k = 3;
    else if (k == 3)
        k = 2;
    // A missing colour sends the probe behind the coloured ones of both kinds: kind 1 without a
    // colour gives 1000, while kind 2 with colour 4 gives 14.
    if (k == 0) k = 1000;
    switch (probekind) {
        case 0:
            return k + 1000;
        case 1:
            return k;
        case 2:
            return k + 10;
        default:
            return 100000000;
    }
}

// The result is indexed by slot, not by rank. Keys 11, 1 and 2000 put the slots in the order 1, 0,
// 2, so slot 0 gets number 1, slot 1 gets 0 and slot 2 gets 2.
std::array<uint8_t, 3> channel_numbers(const std::array<int32_t, 3>& keys) {
    std::array<std::pair<int, int32_t>, 3> s = {{{0, keys[0]}, {1, keys[1]}, {2, keys[2]}}};
    // Each step compares the neighbours at pair and pair + 1. The strict less leaves equal keys in
    // place, so the lower slot keeps the lower number, for instance when two boards are missing
    // and share the key 100000000.
    for (int pair : {0, 1, 0, 1, 0})
        if (s[static_cast<size_t>(pair) + 1].second < s[static_cast<size_t>(pair)].second)
            std::swap(s[static_cast<size_t>(pair)], s[static_cast<size_t>(pair) + 1]);
    std::array<uint8_t, 3> nr{};
    for (size_t c = 0; c < 3; ++c) nr[static_cast<size_t>(s[c].first)] = static_cast<uint8_t>(c);
    return nr;
}

bool colorpositions_ok(const std::array<int32_t, 3>& kinds, const std::array<int32_t, 3>& cols,
                       const std::array<int32_t, 3>& poss) {
    std::array<int32_t, 3> ck{}, pk{};
    for (size_t i = 0; i < 3; ++i) {
        if (kinds[i] == 1) {
            ck[i] = std::abs(cols[i]);
            pk[i] = std::abs(poss[i]);
        } else if (kinds[i] == 2) {
            // The shift by 10 keeps the two kinds apart: colour 1 gives the key 1 for kind 1 and
            // 11 for kind 2, so they may share a colour. Other kinds leave their entries at 0,
            // which the comparison below skips.
            ck[i] = std::abs(cols[i]) + 10;
            pk[i] = std::abs(poss[i]) + 10;
        }
    }
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = i + 1; j < 3; ++j)
            if ((ck[i] != 0 && ck[i] == ck[j]) || (pk[i] != 0 && pk[i] == pk[j])) return false;
    return true;
}

// Rounding to whole seconds comes first: 2.4 gives 2000 ms, 2.5 gives 3000 ms, and 0.3 rounds to 0
// and is lifted to 1000 ms.
int32_t Tf_status::refresh_interval(double seconds) {
    return std::max(1000, static_cast<int32_t>(std::lround(seconds)) * 1000);
}

Tf_status::Tf_status(ui::TComponent* owner) : TFautoform(owner) {
    SetName("f_status");
    SetCaption("Status");
    SetBounds(0, 0, 1400, 800);
    Font().SetName("Tahoma");
    Font().SetSize(12);
    p_main = panel(this, "p_main", ui::alClient);
    p_mitte = panel(p_main, "p_mitte", ui::alClient);
    p_bleft = panel(p_mitte, "p_bleft", ui::alLeft, 10);
    p_bleft->SetVisible(false);
    p_top = panel(p_mitte, "p_top", ui::alTop, 50);
    p_boardrnr = panel(p_top, "p_boardrnr", ui::alRight, 80);
    l_boardnr = make<ui::TLabel>(p_boardrnr, "l_boardnr", "Board Number");
    p_probe = panel(p_top, "p_probe", ui::alLeft, 200);
    p_probe->SetCaption("Probe");
    p_values = panel(p_top, "p_values", ui::alLeft, 200);
    p_values->SetCaption("Values");
    p_selector = panel(p_top, "p_selector", ui::alLeft, 200);
    l_selection = make<ui::TLabel>(p_selector, "l_selection", "Color + Position Selection");
    p_selections = panel(p_top, "p_selections", ui::alLeft, 300);
    p_selections->SetCaption("Select your choice:");
    p_selections->SetVisible(false);
    int left = 0;
    for (TFlatPanel* p : {p_probe, p_values, p_selector, p_selections}) {
        p->SetLeft(left);
        left += p->Width();
    }
    p_chanr = panel(p_top, "p_chanr", ui::alClient);
    l_chanr = make<ui::TLabel>(p_chanr, "l_chanr", "Channel Number");
    fr_chastatus1 = make<Tfr_chastatus>(p_mitte, "fr_chastatus1");
    fr_chastatus2 = make<Tfr_chastatus>(p_mitte, "fr_chastatus2");
    fr_chastatus3 = make<Tfr_chastatus>(p_mitte, "fr_chastatus3");
    fStatustimer = new ui::TTimer(this);
    fStatustimer->SetName("fStatustimer");
    fStatustimer->SetInterval(2000);
    fStatustimer->SetEnabled(false);
    fStatustimer->OnTimer = [this](ui::TObject* s) { fStatustimerTimer(s); };
    // Connected last, because the handler reads the panels and all three frames created above.
    p_mitte->OnResize = [this](ui::TObject* s) { p_mitteResize(s); };
}

void Tf_status::set_engine(TTrx* engine) {
    engine_ = engine;
    for (Tfr_chastatus* f : frames())
        if (f) f->set_engine(engine);
}

void Tf_status::init() {
    if (f_main) f_main->allow_release();
    uf_def::defpanels(p_main, p_mitte, p_bleft, p_top);
    p_mitte->SetCaption("");
    p_selector->SetCaption("");
    p_selections->SetVisible(false);
    p_chanr->SetVisible(true);
    p_chanr->SetAlign(ui::alClient);
    for (TFlatPanel* p : {p_probe, p_values, p_selector, p_selections, p_chanr, p_boardrnr}) {
        p->SetColor(cback);
        p->Font().SetColor(cfont);
        p->SetColorHighLight(cback);
        p->SetColorShadow(cback);
    }
    for (ui::TLabel* l : {l_chanr, l_boardnr}) {
        l->SetAlign(ui::alClient);
        l->SetColor(cback);
        l->Font().SetColor(cfont);
        l->SetAlignment(ui::taCenter);
        l->SetLayout(ui::tlCenter);
    }
    l_selection->SetAlign(ui::alClient);
    l_selection->SetAlignment(ui::taCenter);
    l_selection->SetLayout(ui::tlCenter);
    const std::array<ui::TColor, 3> cols = {cola1, cola2, cola3};
    for (size_t k = 0; k < 3; ++k) {
        frames()[k]->init();
        frames()[k]->set_color(cols[k]);
    }
    if (f_settings && f_settings->fr_autorefresh)
        fStatustimer->SetInterval(
            static_cast<unsigned>(refresh_interval(f_settings->fr_autorefresh->value())));
    p_mitteResize(p_mitte);
}

// Compares the selected colours and positions, which can differ from those the probe reports. A
// slot without a board stays at kind 0 and clashes with nothing; without an engine the answer is
// true.
bool Tf_status::check_colorpositions() {
    std::array<int32_t, 3> kinds{}, cols{}, poss{};
    if (!engine_) return true;
    for (size_t p = 0; p < 3; ++p) {
        const Tvexdatacalc* c = engine_->boardchannels[p];
        if (!c) continue;
        const r_probe& pr = c->vex->rheaderakt.headerprobe;
        kinds[p] = pr.typ;
        cols[p] = pr.selected_col;
        poss[p] = pr.selected_pos;
    }
    return colorpositions_ok(kinds, cols, poss);
}

// org decides where the selected colour comes from: true takes probecolor over any selection made
// so far, false keeps a selection and fills in only a missing one. A slot without a board is
// skipped, so its frame keeps what it showed before.
void Tf_status::show_status(bool org) {
    if (!engine_) return;
    const bool vorcheck = engine_->allchavar.vorcheck;
    p_main->SetVisible(vorcheck);
    if (f_main) f_main->show_info(!vorcheck);
    for (size_t p = 0; p < 3; ++p) {
        Tvexdatacalc* c = engine_->boardchannels[p];
        Tfr_chastatus* fr = frames()[p];
        if (!c) continue;
        fr->set_statuschannel(c);
        Tvex& v = *c->vex;
        r_probe& pr = v.rheaderakt.headerprobe;
        // rheaderstart remembers the serial number seen last. A different one means that another
        // probe is in the slot, so the selection handler runs for it; storing the number first
        // keeps the next call from running it again for the same probe.
        if (vorcheck && v.rheaderstart.headerprobe.SNstr != pr.SNstr) {
            v.rheaderstart.headerprobe.SNstr = pr.SNstr;
            fr->bs_selection(fr);
        }
        fr->p_boardnr->SetCaption(std::to_string(p + 1));
        fr->l_acc->SetVisible(vorcheck);
        for (ui::TLabel* l : {fr->l_tempprobe, fr->l_calib1, fr->l_calib2})
            l->SetVisible(mvvar::koenner);
        fr->p_values->SetCaption("");
        fr->l_acc->SetAlign(ui::alClient);
        const r_tc& rtc = c->rtc;
        // The degree sign is a single byte in a literal of its own, because a hex escape takes in
        // all hex digits that follow and would swallow the C.
        const std::string temp = "Temp(Probe)= " + fix(rtc.temp_pro, 4, 1) +
                                 " \xB0"
                                 "C";
        // Each case settles whether p_values is visible, and the selector further down copies that
        // state. So only kinds 1 and 2 offer a colour and position selection.
        switch (pr.typ) {
            case -1:
            case -2:
                fr->l_probename->SetCaption("Probe Problem");
                fr->p_values->SetVisible(false);
                break;
            case 0:
                fr->l_probename->SetCaption("none");
                // The strings and the selection are cleared in the header itself, not just on the
                // screen, because the numbering, the status rows and the clash check read them
                // from there later.
                pr.sizestr.clear();
                pr.SNstr.clear();
                fr->p_values->SetVisible(false);
                fr->bs_reset->SetVisible(false);
                pr.selected_col = 0;
                pr.selected_pos = 0;
                break;
            case 1: {
                fr->p_values->SetVisible(true);
                fr->l_probename->SetCaption("Bubble");
                fr->l_calib1->SetCaption("Calib A = " + fix(pr.bubprobe.calib_A, 4, 2));
                fr->l_calib2->SetCaption("Calib B = " + fix(pr.bubprobe.calib_B, 4, 1));
                fr->l_numsec->SetVisible(true);
                fr->l_numsec->SetCaption("Number/s = " + fix(rtc.rbub.num, 5, 0));
                fr->l_acc->SetCaption("ACC = " + fix(rtc.rbub.acc, 4, 0) + " %");
                fr->l_tempprobe->SetCaption(temp);
                const double minacc =
                    f_settings && f_settings->fr_minACC ? f_settings->fr_minACC->value() : 15;
                fr->l_acc->Font().SetColor(rtc.rbub.acc >= minacc ? cfont : cwarn);
                break;
            }
            case 2:
                fr->p_values->SetVisible(true);
                fr->l_numsec->SetVisible(false);
                fr->l_probename->SetCaption("Flow");
                fr->l_calib1->SetCaption("HW ver = " + std::to_string(pr.floprobe.HWver));
                fr->l_calib2->SetCaption("SW ver = " + std::to_string(pr.floprobe.swver));
                // A flow value counts only when anz_ok is above rps / 2. NaN needs its own test,
                // since every comparison with it is false and it would otherwise be printed as a
                // number in the warning colour.
                if (rtc.rflow.anz_ok <= rps / 2 || std::isnan(rtc.rflow.flow)) {
                    fr->l_acc->SetCaption("No data");
                    fr->l_acc->Font().SetColor(cwarn);
                    fr->l_tempprobe->SetCaption("Temp(Probe)= ");
                } else {
                    fr->l_acc->SetCaption("Flow = " + fix(rtc.rflow.flow, 4, 1) + " l/min");
                    fr->l_acc->Font().SetColor(rtc.rflow.flow >= ut_quen::negflow ? cfont : cwarn);
                    fr->l_tempprobe->SetCaption(temp);
                }
                break;
            default:
                fr->l_probename->SetCaption("");
                pr.sizestr.clear();
                pr.SNstr.clear();
                fr->l_acc->SetVisible(false);
                fr->p_values->SetVisible(false);
                break;
        }
        fr->bs_colsel->SetCaption(fr->l_probename->Caption());
        fr->bs_colsel->fcaption_checked = fr->bs_colsel->fcaption_notchecked =
            fr->bs_colsel->Caption();
        fr->l_probesize->SetCaption(pr.sizestr);
        fr->l_probesn->SetCaption(pr.SNstr);
        if (org) {
            pr.selected_col = static_cast<int8_t>(pr.probecolor);
            fr->bs_possel->SetCaption(pr.selposition);
        } else if (pr.selected_col == 0) {
            pr.selected_col = static_cast<int8_t>(pr.probecolor);
        }
        fr->p_selector->SetVisible(fr->p_values->Visible());
        fr->p_probeResize(fr);
        fr->p_valuesResize(fr);
    }
    // This has to wait for the end of the loop, since the numbers depend on the kinds and colours
    // of all slots. statusrows comes after it because it prints the new numbers.
    setprobechannelnumber();
    statusrows();
    if (f_main) f_main->Repaint();
}

void Tf_status::setprobechannelnumber() {
    if (!engine_) return;
    // A slot without a board gets the highest key. If slot 0 is empty and the other two hold
    // coloured probes, those get the numbers 0 and 1 and slot 0 gets 2.
    std::array<int32_t, 3> keys{};
    for (size_t p = 0; p < 3; ++p) {
        const Tvexdatacalc* c = engine_->boardchannels[p];
        keys[p] = c ? channel_sortkey(c->vex->rheaderakt.headerprobe.typ,
                                      c->vex->rheaderakt.headerprobe.selected_col)
                    : 100000000;
    }
    const std::array<uint8_t, 3> nr = channel_numbers(keys);
    for (size_t p = 0; p < 3; ++p) {
        Tvexdatacalc* c = engine_->boardchannels[p];
        if (!c) continue;
        c->vex->rnr.chanr = nr[p];
        // The frames of f_mess are ordered by display number, while the frames here and the
        // colours in f_comments go by slot.
        if (f_mess) bind_channel_frame(*c, f_mess->frames()[nr[p]]);
    }
    for (size_t p = 0; p < 3; ++p) {
        Tvexdatacalc* c = engine_->boardchannels[p];
        if (!c) continue;
        r_probe& pr = c->vex->rheaderakt.headerprobe;
        pr.setstrings();
        if (auto* f = channel_frame(c)) f->set_messchannel(c->vex.get());
        if (f_comments) f_comments->set_channel_colour(static_cast<int>(p), pr.selcolor);
        Tfr_chastatus* fr = frames()[p];
        fr->p_chanr->SetCaption(std::to_string(c->vex->rnr.chanr + 1));
        fr->set_color(pr.selcolor);
    }
}

void Tf_status::statusrows() {
    if (!f_main || !engine_) return;
    Tfr_statusbar* head = f_main->fr_statusbar[0];
    const int n = head ? head->Status->PanelCount() : 6;
    for (size_t p = 0; p < 3; ++p) {
        Tfr_statusbar* row = f_main->fr_statusbar[p + 1];
        const Tvexdatacalc* c = engine_->boardchannels[p];
        if (!row || !c) continue;
        const r_probe& pr = c->vex->rheaderakt.headerprobe;
        const bool shown = pr.typ == 1 || pr.typ == 2;
        const bool known = shown || pr.typ == -1 || pr.typ == -2 || pr.typ == 0;
        // Kinds 1 and 2 fill all six columns, kinds 0, -1 and -2 only the slot number, and others
        // none. Empty texts become a dash below, so an empty socket in the second slot reads 2
        // followed by dashes.
        std::array<std::string, 6> texts;
        if (known) texts[0] = std::to_string(p + 1);
        if (shown)
            texts = {std::to_string(p + 1),
                     frames()[p]->l_probename->Caption(),
                     pr.selposition,
                     pr.sizestr,
                     pr.SNstr,
                     std::to_string(c->vex->rnr.chanr + 1)};
        for (int i = 0; i < n && i < row->Status->PanelCount(); ++i) {
            const std::string t = i < 6 ? texts[static_cast<size_t>(i)] : "";
            row->Status->Panels(i).SetText(t.empty() ? "-" : t);
        }
        if (std::abs(pr.typ) == 1 || std::abs(pr.typ) == 2)
            row->set_color(pr.selcolor, cback);
        else
            row->set_color(cfont, cback);
    }
}

void Tf_status::show_channels(const std::array<Tvexdatacalc*, 3>& channels) {
    for (size_t k = 0; k < 3; ++k) frames()[k]->set_statuschannel(channels[k]);
}

void Tf_status::set_autorefresh(bool on) {
    fStatustimer->SetEnabled(on);
}

void Tf_status::show_panel(bool on) {
    p_main->SetVisible(on);
}

void Tf_status::set_refresh(double seconds) {
    if (fStatustimer) fStatustimer->SetInterval(static_cast<unsigned>(refresh_interval(seconds)));
}

void Tf_status::fStatustimerTimer(ui::TObject*) {
    // A refresh would clear the loaded flag, so ticks are dropped while it is set. They are also
    // dropped while another refresh runs or the bs_proberefresh button is not down.
    if (!engine_ || engine_->allchavar.loaded) return;
    if (f_sysinfo && f_sysinfo->frefreshactiv) return;
    if (!f_main || !f_main->bs_proberefresh->Down()) return;
    // Nothing shows the probes behind the exit screen, and a refresh waiting there on a board
    // that does not answer would hold the exit the user is about to ask for.
    if (const def_view* d = defview(); d && d->exit_screen()) return;
    // Off for the duration of the refresh, so that no tick can start a second one. Only the result
    // 0 turns the timer on again; after a failure, or without f_sysinfo, it stays off until
    // set_autorefresh(true).
    fStatustimer->SetEnabled(false);
    const int32_t r = f_sysinfo ? f_sysinfo->sysrefresh(false, true) : -1;
    if (r == 0) fStatustimer->SetEnabled(true);
}

void Tf_status::p_mitteResize(ui::TObject*) {
    const bool was = p_mitte->Visible();
    p_mitte->SetVisible(false);
    p_probe->SetWidth(fr_chastatus1->p_probe->Width());
    p_values->SetWidth(fr_chastatus1->p_values->Width());
    p_selector->SetWidth(fr_chastatus1->p_selector->Width());
    p_selections->SetWidth(fr_chastatus1->p_selections->Width());
    p_boardrnr->SetWidth(fr_chastatus1->p_boardnr->Width());
    // The frames share the height below the heading equally: 800 pixels with a heading of 50 give
    // 250 each, at 50, 300 and 550. The heading panels took their widths from the first frame
    // above, so the columns line up.
    const int h = (p_mitte->ClientHeight() - p_top->Height()) / 3;
    int top = p_top->Height();
    for (Tfr_chastatus* f : frames()) {
        const bool v = f->Visible();
        f->SetVisible(false);
        f->SetBounds(0, top, p_mitte->ClientWidth(), h);
        top += h;
        f->SetVisible(v);
    }
    p_mitte->Repaint();
    p_mitte->SetVisible(was);
}
