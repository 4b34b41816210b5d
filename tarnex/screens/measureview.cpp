/*
 * Shows channel data and measurement state in the user interface, behind the measure_view
 * interface. Callers get the one view object from measureview(); calls about a channel look up its
 * frame through frame(), the others go to the global forms and scopes. The view has no fields:
 * what it needs between calls lives in the widgets, above all the Tag of p_bubvalues, which
 * decides for both bubble and flow values whether the selected or the overall figures appear.
 * frame_reset puts that Tag back to 1, the overall figures.
 */
#include "measureview.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "colours.h"
#include "mv_ostrings.h"
#include "u_scopes.h"
#include "uc_trx.h"
#include "uc_vexdatacalc.h"
#include "uf_main.h"
#include "uf_mess.h"
#include "uf_settings.h"
#include "uf_status.h"
#include "ufr_channelmess.h"
#include "ufr_chastatus.h"

namespace {

// The cast gives null both when the channel has no frame and when the stored object is of another
// type, so callers must test the result before using it.
Tfr_channelmess* frame(const Tvexdatacalc& ch) { return dynamic_cast<Tfr_channelmess*>(ch.pmessframe()); }

// Each call goes to the form or channel frame that shows it, and does nothing while that is
// missing.
class Tmeasureview final : public measure_view {
public:
    // ---- the channels, the system object and the measurement files ----------------------------
    void frame_name(Tvexdatacalc& ch, const std::string& name) override {
        if (Tfr_channelmess* f = frame(ch)) f->nome = name;
    }

    void frame_clear(Tvexdatacalc& ch) override {
        if (Tfr_channelmess* f = frame(ch)) f->clear();
    }

    void frame_probe(Tvexdatacalc& ch) override {
        if (Tfr_channelmess* f = frame(ch)) f->set_messchannel(ch.vex.get());
    }

    void frame_tc(Tvexdatacalc& ch) override {
        Tfr_channelmess* f = frame(ch);
        if (!f) return;
        // The position in this list is the channel index in scope_tc, so reordering it would draw
        // curves on the wrong channels. The 11 here and in the loop must match the number of
        // entries.
        const std::vector<float>* arrays[11] = {&ch.vnum,      &ch.vvol,      &ch.vflow,  &ch.vover,
                                                &ch.vacc,      &ch.vdop,      &ch.vtemp_stm,
                                                &ch.vtemp_pro, &ch.vfails,    &ch.vsensorbub,
                                                &ch.vscat};
        // One point count serves all eleven curves, and it is limited only by tc_anz and the
        // length of vtime. Each value array must therefore hold at least as many points as vtime,
        // up to tc_anz.
        const size_t n = std::min(static_cast<size_t>(tc_anz), ch.vtime.size());
        for (int c = 0; c < 11 && c < f->scope_tc->ChannelCount(); ++c)
            f->scope_tc->Channels(c).SetXYData(ch.vtime.data(), arrays[c]->data(), n);
    }

    void frame_tccursors(Tvexdatacalc& ch, int32_t n, double x) override {
        Tfr_channelmess* f = frame(ch);
        if (!f) return;
        for (int c = 0; c < n && c < f->scope_tc->CursorCount(); ++c) f->scope_tc->SetCursorPosition(c, x);
    }

    void frame_tcshow(Tvexdatacalc& ch) override {
        if (Tfr_channelmess* f = frame(ch)) f->show_scopechannel(-1);
    }

    void frame_tcrun(Tvexdatacalc& ch, int32_t duration) override {
        if (Tfr_channelmess* f = frame(ch)) Tscopes::show_run(f->scope_tc, duration);
    }

    void frame_hilog(Tvexdatacalc& ch, bool filtered) override {
        Tfr_channelmess* f = frame(ch);
        if (!f) return;
        ui::TScope& s = *f->scope_act;
        if (s.ChannelCount() < 2) s.SetChannelCount(2);
        s.Channels(0).SetXYData(ch.hilogx.data(), ch.dr_hilogy.data(), 8);
        // Channel 0 draws points 0 to 7, and channel 1 draws point 7 again on its own. That last
        // point can thus look different from the rest, and the filter colour set below applies to
        // channel 0 only.
        s.Channels(1).SetXYData(ch.hilogx.data() + 7, ch.dr_hilogy.data() + 7, 1);
        f->l_icon1->SetCaption("");
        f->l_icon2->SetCaption("");
        s.Channels(0).SetColor(filtered ? cfilter : ui::clWhite);
        s.Touch();
    }

    void frame_org(Tvexdatacalc& ch) override {
        Tfr_channelmess* f = frame(ch);
        if (!f) return;
        f->scope_org->SetEnabled(true);
        if (f->scope_org->ChannelCount() < 1) f->scope_org->SetChannelCount(1);
        // Shows samples 512 to 1511, so the Mcor row must be at least 1512 values long.
        f->scope_org->Channels(0).SetData(ch.liverow(ut_quen::ENoutarr::Mcor) + 512, 1000);
        f->scope_org->Touch();
    }

    // Hides all three value panels. Either frame_bubblevalues or frame_flowvalues ends this state,
    // since both set the visibility of all three.
    void frame_novalues(Tvexdatacalc& ch) override {
        if (Tfr_channelmess* f = frame(ch))
            for (ui::TControl* c : std::initializer_list<ui::TControl*>{f->p_flow, f->p_bubvalues, f->p_bubact})
                c->SetVisible(false);
    }

    void frame_bubblevalues(Tvexdatacalc& ch) override {
        Tfr_channelmess* f = frame(ch);
        if (!f) return;
        const r_tc& rtc = ch.rtc;
        f->p_flow->SetVisible(false);
        f->p_bubvalues->SetVisible(true);
        f->p_bubact->SetVisible(!(trx && trx->allchavar.loaded));
        // A hex escape takes in every hex digit that follows it. These stop at one byte because
        // "l" and "m" are not hex digits; a unit starting with a to f would have to go into a
        // separate literal.
        std::string number = "Number", volume = "Volume in \xB5l",
                    over = "OverRanges (>=" +
                           std::to_string(ut_quen::overrangesize(ch.vex->rheaderakt.headerprobe.probesize)) +
                           "\xB5m)";
        f->l_over1->SetWordWrap(true);
        f->hl_over->set_color(cback, cfont);
        bool nodata = false;
        const r_hidraw* hist = &ch.sel_rhidraw;
        // Tag -1 picks the values and histogram of the current selection; any other Tag picks the
        // sums, with captions such as "Total Number:". Volumes are divided by 1000 in both cases,
        // so 2500 is passed on as 2.5.
        if (f->p_bubvalues->Tag() == -1) {
            f->hl_number->set_num_string(rtc.rbub.num);
            f->hl_over->set_num_string(rtc.rbub.over);
            f->hl_volume->set_vol_string(rtc.rbub.vol / 1000.0f);
            nodata = rtc.rbub.num == ut_quen::nanbub;
        } else {
            for (std::string* t : {&number, &volume, &over}) *t = "Total " + *t + ":";
            f->hl_number->set_num_string(rtc.sum_num);
            f->hl_volume->set_vol_string(rtc.sum_vol / 1000.0f);
            f->hl_over->set_num_string(rtc.sum_over);
            hist = &ch.all_rhidraw;
            nodata = rtc.sum_num == ut_quen::nanbub;
        }
        if (f->scope_hi->ChannelCount() < 2) f->scope_hi->SetChannelCount(2);
        f->scope_hi->Channels(0).SetXYData(ch.hidrawx.data(), hist->hidrawbub.data(), 200);
        f->scope_hi->Channels(1).SetXYData(ch.hidrawx.data(), hist->hidrawvol.data(), 200);
        f->l_number1->SetCaption(number);
        f->l_volume1->SetCaption(volume);
        f->l_over1->SetCaption(over);
        // Must come after the numbers and captions are set, because it overwrites them. The bubble
        // count alone decides: if it equals nanbub, volume and overranges are blanked too, and the
        // overrange label carries the message.
        if (nodata) {
            for (Tfr_hochlabel* h : {f->hl_number, f->hl_volume, f->hl_over}) h->set_leer();
            for (ui::TLabel* l : {f->l_number1, f->l_volume1, f->l_over1}) l->SetCaption("");
            f->hl_over->set_color(cback, cwarn);
            f->hl_over->set_text("No data", "", "", "");
        }
        f->show_scopechannel(f->aktscopechannel);
    }

    void frame_flowvalues(Tvexdatacalc& ch) override {
        Tfr_channelmess* f = frame(ch);
        if (!f) return;
        const r_tc& rtc = ch.rtc;
        const bool running = trx && trx->allchavar.pavo_running;
        f->p_flow->SetVisible(true);
        f->p_bubvalues->SetVisible(false);
        f->p_bubact->SetVisible(false);
        f->l_flow1->SetCaption("Flow rate");
        f->l_flow3->SetCaption("l/min");
        // Tag 1 is treated like 0 here: the current flow during a running measurement, the mean
        // flow otherwise.
        const int32_t tag = f->p_bubvalues->Tag() == 1 ? 0 : f->p_bubvalues->Tag();
        if (tag == 0) {
            f->l_flow1->SetCaption(running ? "Flow Rate:" : "Mean Flow Rate:");
            f->l_flow2->SetCaption(formatfloat("#0.0", running ? rtc.rflow.flow : rtc.mean_flow));
        } else if (tag == -1) {
            // Only the caption depends on the zoom status; the number is rflow.flow either way.
            const bool roi = scopes && scopes->zoomstatus == 2;
            f->l_flow1->SetCaption(roi ? "Mean Flow Rate:" : "Flow Rate:");
            f->l_flow2->SetCaption(formatfloat("#0.0", rtc.rflow.flow));
        }
        // The "No data" case below changes colour and size, so both are restored on every call
        // before the value is judged.
        f->l_flow2->Font().SetColor(cfont);
        f->l_flow2->Font().SetSize(50);
        if (tag != 0 || running) {
            // NaN needs its own test, since it compares unequal to everything, nanflow included.
            const bool ok = rtc.rflow.anz_ok / rps * 100.0f >= 50 && !std::isnan(rtc.rflow.flow) &&
                            rtc.rflow.flow != ut_quen::nanflow;
            if (ok) {
                f->bs_errordetails->SetVisible(false);
            } else {
                f->l_flow1->SetCaption("");
                f->l_flow3->SetCaption("");
                f->l_flow2->SetCaption("No data");
                f->l_flow2->Font().SetSize(30);
                f->l_flow2->Font().SetColor(cwarn);
                f->bs_errordetails->SetVisible(running);
            }
        }
        // The mean flow of a stopped measurement skips the check above, so a button left visible
        // from the run has to be hidden here.
        if (tag == 0 && !running) f->bs_errordetails->SetVisible(false);
    }

    void frame_acc(Tvexdatacalc& ch, const std::string& text) override {
        if (Tfr_channelmess* f = frame(ch)) f->l_acc->SetCaption(text);
    }

    void frame_warning(Tvexdatacalc& ch, bool show, const std::string& text) override {
        Tfr_channelmess* f = frame(ch);
        if (!f) return;
        f->p_warning->SetVisible(show);
        if (show) f->l_warning->SetCaption(text);
    }

    bool frame_errordetails(const Tvexdatacalc& ch) override {
        const Tfr_channelmess* f = frame(ch);
        return f && f->bs_errordetails->Down();
    }

    void frame_reset(Tvexdatacalc& ch) override {
        Tfr_channelmess* f = frame(ch);
        if (!f) return;
        // The tags are set before init and the channel is assigned after clear; assigned earlier,
        // its probe labels would be lost again.
        f->l_axis->SetTag(-1);
        f->p_bubvalues->SetTag(1);
        f->init();
        f->clear();
        // init clears the frame's texts: the probe labels come back from the channel it shows.
        f->set_messchannel(ch.vex.get());
        f->show_scopechannel(f->aktscopechannel);
        if (f->scope_tc->CursorCount() > 0) f->scope_tc->SetCursorPosition(0, 0);
    }

    // Returns -1 if the frame or one of the two labels that frame_stats writes to is missing.
    int32_t frame_quantity(const Tvexdatacalc& ch) override {
        const Tfr_channelmess* f = frame(ch);
        return f && f->l_icon1 && f->l_icon2 ? f->aktscopechannel : -1;
    }

    void frame_stats(Tvexdatacalc& ch, const std::string& sum, const std::string& mean) override {
        Tfr_channelmess* f = frame(ch);
        if (!f || !f->l_icon1 || !f->l_icon2) return;
        f->l_icon1->SetCaption(sum);
        f->l_icon2->SetCaption(mean);
    }

    void status_channels(const std::array<Tvexdatacalc*, 3>& channels) override {
        if (!f_status) return;
        for (size_t k = 0; k < 3; ++k) f_status->frames()[k]->set_statuschannel(channels[k]);
    }

    void proberefresh_off() override {
        if (f_main) f_main->bs_proberefresh->SetDown(false);
    }

    void rawsave_switch(bool down) override {
        if (f_settings) f_settings->b_rawsave->SetDown(down);
    }

    // On false, both output arrays are left as the caller passed them.
    bool colpos(std::array<int32_t, 5>& colours, std::array<std::string, 5>& positions) override {
        if (!f_settings) return false;
        f_settings->get_colpos(colours, positions);
        return true;
    }

    bool break_on() override { return f_mess && f_mess->bs_break->Down(); }

    void log_clear() override {
        if (f_mess && f_mess->Memo_log) f_mess->Memo_log->Lines().Clear();
    }

    void loading(bool on) override {
        if (!f_mess) return;
        if (on) {
            if (f_mess->p_main) f_mess->p_main->Hide();
            return;
        }
        if (f_mess->p_main) f_mess->p_main->Show();
        if (f_mess->b_stop) f_mess->b_stop->Hide();
    }

    void loaded_scopes() override {
        if (f_mess) {
            for (Tbswitch* b : {f_mess->b_zoom, f_mess->b_roi})
                if (b) b->SetDown(false);
        }
        if (ui::TScope* m = Tscopes::master()) {
            for (int i = 0; i < 5 && i < m->CursorCount(); ++i) m->SetCursorPosition(i, 0);
            if (scopes) {
                // The master becomes the current scope before the next two calls, as neither is
                // given a scope.
                scopes->scope = m;
                scopes->setall_cursor();
                scopes->b_zoomoffClick(nullptr);
            }
        }
    }

    void loaded_shown() override {
        if (f_mess) f_mess->show_it(nullptr);
        if (f_main) f_main->show_status(false);
    }
};

}  // namespace

// The view is built on the first call and lasts until the program ends; callers must not delete
// the pointer.
measure_view* measureview() {
    static Tmeasureview view;
    return &view;
}
