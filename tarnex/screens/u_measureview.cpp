#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

#include "colours.h"
#include "defview.h"
#include "engineview.h"
#include "fileview.h"
#include "loopview.h"
#include "mv_omess.h"
#include "mv_ostrings.h"
#include "mvtools.h"
#include "mymessage.h"
#include "procedureview.h"
#include "u_scopes.h"
#include "uc_trx.h"
#include "uc_vexdatacalc.h"
#include "uf_comments.h"
#include "uf_live.h"
#include "uf_main.h"
#include "uf_mess.h"
#include "uf_settings.h"
#include "uf_status.h"
#include "uf_sysinfo.h"
#include "uf_volume.h"
#include "ufr_channelmess.h"
#include "ufr_chastatus.h"

namespace {

Tfr_channelmess* frame(const Tvexdatacalc& ch) {
    return channel_frame(ch);
}

// Each call goes to the form or channel frame that shows it, and does nothing while that is
// missing.
class Tmeasureview final : public engine_view,
                           public loop_view,
                           public file_view,
                           public procedure_view {
    std::vector<float> gapped_[11];
    static bool hasMarker(const std::vector<float>& a, size_t n, float marker) {
        const auto end = a.begin() + static_cast<std::ptrdiff_t>(std::min(n, a.size()));
        return std::find(a.begin(), end, marker) != end;
    }

  public:
    // ---- the channels, the system object and the measurement files ----------------------------
    void frame_bind(Tvexdatacalc& ch, ui::TFrame* f) override {
        bind_channel_frame(ch, dynamic_cast<Tfr_channelmess*>(f));
    }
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
        const std::vector<float>* arrays[11] = {
            &ch.vnum,      &ch.vvol,      &ch.vflow,  &ch.vover,      &ch.vacc, &ch.vdop,
            &ch.vtemp_stm, &ch.vtemp_pro, &ch.vfails, &ch.vsensorbub, &ch.vscat};
        const size_t n = std::min(static_cast<size_t>(tc_anz), ch.vtime.size());
        // A second without bubble or flow data carries its marker value in the arrays (and the
        // files); the scope gets a gap there instead, so it draws no dip below zero.
        const bool bubgap = hasMarker(ch.vnum, n, ut_quen::nanbub),
                   flowgap = hasMarker(ch.vflow, n, ut_quen::nanflow);
        for (int c = 0; c < 11 && c < f->scope_tc->ChannelCount(); ++c) {
            const std::vector<float>* a = arrays[c];
            // The bubble channels follow the count's marker, the flow channels the flow's.
            const bool flow = c == 2 || c == 9, bubble = c <= 5 || c == 10;
            if (flow ? flowgap : bubble && bubgap) {
                const std::vector<float>& mark = flow ? ch.vflow : ch.vnum;
                const float value = flow ? ut_quen::nanflow : ut_quen::nanbub;
                std::vector<float>& g = gapped_[static_cast<size_t>(c)];
                g.assign(a->begin(),
                         a->begin() + static_cast<std::ptrdiff_t>(std::min(n, a->size())));
                for (size_t i = 0; i < g.size() && i < mark.size(); ++i)
                    if (mark[i] == value) g[i] = std::numeric_limits<float>::quiet_NaN();
                a = &g;
            }
            f->scope_tc->Channels(c).SetXYData(ch.vtime.data(), a->data(), n);
        }
        // The axis spans the arrays' seconds: once they were shifted on, the view moves with
        // them.
        ui::TScopeAxis& x = f->scope_tc->XAxis();
        const double x0 = ch.tcshifted, x1 = double(ch.tcshifted) + tc_anz;
        if (!x.AutoScale() && (x.Min() != x0 || x.Max() != x1)) x.SetRange(x0, x1);
    }

    void frame_tccursors(Tvexdatacalc& ch, int32_t n, double x) override {
        Tfr_channelmess* f = frame(ch);
        if (!f) return;
        for (int c = 0; c < n && c < f->scope_tc->CursorCount(); ++c)
            f->scope_tc->SetCursorPosition(c, x);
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
        f->scope_org->Channels(0).SetData(ch.liverow(ut_quen::ENoutarr::Mcor) + 512, 1000);
        f->scope_org->Touch();
    }

    void frame_novalues(Tvexdatacalc& ch) override {
        if (Tfr_channelmess* f = frame(ch))
            for (ui::TControl* c :
                 std::initializer_list<ui::TControl*>{f->p_flow, f->p_bubvalues, f->p_bubact})
                c->SetVisible(false);
    }

    void frame_bubblevalues(Tvexdatacalc& ch) override {
        Tfr_channelmess* f = frame(ch);
        if (!f) return;
        const r_tc& rtc = ch.rtc;
        f->p_flow->SetVisible(false);
        f->p_bubvalues->SetVisible(true);
        f->p_bubact->SetVisible(!(trx && trx->allchavar.loaded));
        std::string number = "Number", volume = "Volume in \xB5l",
                    over = "OverRanges (>=" +
                           std::to_string(
                               ut_quen::overrangesize(ch.vex->rheaderakt.headerprobe.probesize)) +
                           "\xB5m)";
        f->l_over1->SetWordWrap(true);
        f->hl_over->set_color(cback, cfont);
        bool nodata = false;
        const r_hidraw* hist = &ch.sel_rhidraw;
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
        const int32_t tag = f->p_bubvalues->Tag() == 1 ? 0 : f->p_bubvalues->Tag();
        if (tag == 0) {
            f->l_flow1->SetCaption(running ? "Flow Rate:" : "Mean Flow Rate:");
            f->l_flow2->SetCaption(formatfloat("#0.0", running ? rtc.rflow.flow : rtc.mean_flow));
        } else if (tag == -1) {
            const bool roi = scopes && scopes->zoomstatus == 2;
            f->l_flow1->SetCaption(roi ? "Mean Flow Rate:" : "Flow Rate:");
            f->l_flow2->SetCaption(formatfloat("#0.0", rtc.rflow.flow));
        }
        f->l_flow2->Font().SetColor(cfont);
        f->l_flow2->Font().SetSize(50);
        if (tag != 0 || running) {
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
        f->l_axis->SetTag(-1);
        f->p_bubvalues->SetTag(1);
        f->init();
        f->clear();
        // init clears the frame's texts: the probe labels come back from the channel it shows.
        f->set_messchannel(ch.vex.get());
        f->show_scopechannel(f->aktscopechannel);
        if (f->scope_tc->CursorCount() > 0) f->scope_tc->SetCursorPosition(0, 0);
    }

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
        if (f_status) f_status->show_channels(channels);
    }

    void proberefresh_off() override {
        if (f_main) f_main->set_proberefresh(false);
    }

    void rawsave_switch(bool down) override {
        if (f_settings) f_settings->set_rawsave(down);
    }

    bool colpos(std::array<int32_t, 5>& colours, std::array<std::string, 5>& positions) override {
        if (!f_settings) return false;
        f_settings->get_colpos(colours, positions);
        return true;
    }

    bool break_on() override { return f_mess && f_mess->break_on(); }

    void wait_show(const std::string& caption, const std::string& text) override {
        if (mvtools::omessage) mvtools::omessage->show(caption, text);
    }
    void wait_progress(double total, double position) override {
        if (mvtools::omessage) mvtools::omessage->pbar(total, position);
    }
    void wait_hide() override {
        if (mvtools::omessage) mvtools::omessage->hide();
    }
    void error(bool modal, const std::string& text) override {
        uf_def::mymessage(modal, false, "Error !!!", text, ui::mtError, ui::mbOK);
    }
    void loaded_channel(Tvexdatacalc& ch) override { frame_probe(ch); }
    void log_clear() override {
        if (f_mess) f_mess->clear_log();
    }

    void loading(bool on) override {
        if (f_mess) f_mess->loading(on);
    }

    void loaded_scopes() override {
        if (f_mess) f_mess->release_zoom();
        if (ui::TScope* m = Tscopes::master()) {
            for (int i = 0; i < 5 && i < m->CursorCount(); ++i) m->SetCursorPosition(i, 0);
            if (scopes) {
                scopes->scope = m;
                scopes->setall_cursor();
                scopes->zoom_off();
            }
        }
    }

    void loaded_shown() override {
        if (f_mess) f_mess->show_it(nullptr);
        if (f_main) f_main->show_status(false);
    }

    // ---- the measurement procedure and its data loop ------------------------------------------
    bool has_main() override { return f_main != nullptr; }
    void frame_readindex(Tvexdatacalc& ch, int64_t w, int64_t r) override {
        if (Tfr_channelmess* f = frame(ch))
            f->l_typ->SetCaption("w=" + std::to_string(w) + "; r=" + std::to_string(r));
    }
    void draw_comments() override {
        if (f_comments) f_comments->draw_tc();
    }
    void show_live() override {
        if (f_live) f_live->show_live();
    }
    void show_datetime() override {
        if (f_main) f_main->show_datetime();
    }
    std::optional<int32_t> refresh_devices(bool all, bool showmess) override {
        if (f_sysinfo) return f_sysinfo->sysrefresh(all, showmess);
        return std::nullopt;
    }
    void show_status(bool org) override {
        if (f_status) f_status->show_status(org);
    }
    bool colours_ok() override { return !f_status || f_status->check_colorpositions(); }
    void show_statuspanel(bool on) override {
        if (f_status) f_status->show_panel(on);
    }
    bool autorefresh() override { return f_main && f_main->proberefresh(); }
    void set_autorefresh(bool on) override {
        if (f_main) f_main->set_proberefresh(on);
        if (f_status) f_status->set_autorefresh(on);
    }
    bool simul_down() override { return f_main && f_main->simul_down(); }
    void press_simul() override {
        if (f_main) f_main->press_simul();
    }
    void show_simul(bool on) override {
        if (f_main) f_main->show_simul(on);
    }
    void main_status(bool measurebutton) override {
        if (f_main) f_main->show_status(measurebutton);
    }
    void show_buttons(bool measurebutton) override {
        if (f_main) f_main->show_buttons(measurebutton);
    }
    bool measure_down() override { return f_main && f_main->measure_down(); }
    bool back_down() override { return f_main && f_main->back_down(); }
    void set_measure_down(bool on) override {
        if (f_main) f_main->set_measure_down(on);
    }
    void enable_measure(bool on) override {
        if (f_main) f_main->enable_measure(on);
    }
    void measure_caption(bool start) override {
        if (f_main) f_main->measure_caption(start);
    }
    void enable_precheck(bool on) override {
        if (f_main) f_main->enable_precheck(on);
    }
    void release_precheck() override {
        if (f_main) f_main->release_precheck();
    }
    void show_refreshboards(bool expert) override {
        if (f_main) f_main->show_refreshboards(expert);
    }
    void clear_run() override {
        if (f_mess) f_mess->clear_run();
        if (f_comments) f_comments->clear_run();
    }
    void send_algo() override {
        if (f_live && f_live->b_sendalgo) f_live->send_algo();
    }
    void show_measuring() override {
        if (f_main) f_main->show_measuring();
        if (f_mess) f_mess->show_measuring();
        if (f_comments) f_comments->show_measuring();
    }
    void show_stopped() override {
        set_measure_down(false);
        if (f_mess) f_mess->show_stopped();
        if (f_comments) f_comments->show_stopped();
    }
    void show_dataloop() override {
        if (f_main) f_main->show_dataloop();
        if (f_mess) f_mess->show_dataloop();
        if (ui::TScope* m = Tscopes::master()) {
            if (m->CursorCount() > 0) m->Cursors(0).Visible = true;
            if (m->CursorCount() > 1) m->Cursors(1).Visible = false;
            m->ZoomReset();
            if (scopes) {
                scopes->scope = m;
                scopes->setall_cursor();
            }
        }
        for (ui::TScope* s : Tscopes::channelscopes())
            if (s) s->ZoomReset();
    }
    void clear_stopanswer() override { uf_def::mymessage_clear_result(); }
    bool stop_answered() override {
        return uf_def::mymessage_result() == ui::mrYes && !uf_def::mymessage_modal();
    }
    void show_stopbutton(bool on) override {
        if (f_mess) f_mess->show_stopbutton(on);
    }
    void comments_activity() override {
        if (f_comments) f_comments->toggle_activity();
    }
    void show_patient(const std::string& name, const std::string& ident) override {
        if (f_comments) f_comments->show_patient(name, ident);
    }
    void set_mute(bool on) override {
        if (f_volume) f_volume->set_mute(on);
    }
    void keep_audio() override {
        if (f_settings && f_volume) f_settings->set_audio(!f_volume->muted());
        set_mute(true);
    }
    void hide_volume() override {
        if (f_volume) f_volume->Hide();
    }
    void read_settings() override {
        if (f_settings) f_settings->get_values();
    }
    void choose_database() override {
        if (f_settings) f_settings->choose_database();
    }
    void clear_mcsimul() override {
        if (f_settings) f_settings->set_mcsimul(false);
    }
};

Tmeasureview& theview() {
    static Tmeasureview view;
    return view;
}

}  // namespace

static engine_view* fill_engineview() {
    return &theview();
}
static loop_view* fill_loopview() {
    return &theview();
}
static file_view* fill_fileview() {
    return &theview();
}
static procedure_view* fill_procedureview() {
    return &theview();
}

// The entries this unit fills for the layers below it.
[[maybe_unused]] static const bool kEntriesFilled =
    (engineview_entry.fill = &fill_engineview, loopview_entry.fill = &fill_loopview,
     fileview_entry.fill = &fill_fileview, procedureview_entry.fill = &fill_procedureview, true);
