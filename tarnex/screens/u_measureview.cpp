/*
 * One object implements four view interfaces for the layers below the screens and passes their
 * calls on to the global forms, to the message helpers and to the frame bound to a channel. It
 * keeps no state of its own: answers are read from the forms at the moment of the call, with a
 * fixed fallback where a form may be missing. Calls about a channel look its frame up through
 * channel_frame, so frame_bind has to come first for them to have an effect. While this unit's
 * statics are initialised, the four fill functions are stored in the entries; the view itself is
 * built when one of them is first called.
 */
#include "engineview.h"
#include "fileview.h"
#include "loopview.h"
#include "mv_omess.h"
#include "mvtools.h"
#include "mymessage.h"
#include "procedureview.h"
#include "u_scopes.h"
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
  public:
    // ---- the channels, the system object and the measurement files ----------------------------
    void frame_bind(Tvexdatacalc& ch, ui::TFrame* f) override {
        // A null f, or a frame of another class, makes the cast null, so the channel is then bound
        // to no frame.
        bind_channel_frame(ch, dynamic_cast<Tfr_channelmess*>(f));
    }
    void frame_name(Tvexdatacalc& ch, const std::string& name) override {
        if (Tfr_channelmess* f = frame(ch)) f->nome = name;
    }

    void frame_clear(Tvexdatacalc& ch) override {
        if (Tfr_channelmess* f = frame(ch)) f->clear();
    }

    // The frame gets a plain pointer and ch.vex keeps ownership, so this has to be called again
    // whenever ch.vex is given another object.
    void frame_probe(Tvexdatacalc& ch) override {
        if (Tfr_channelmess* f = frame(ch)) f->set_messchannel(ch.vex.get());
    }

    void frame_tc(Tvexdatacalc& ch) override {
        if (Tfr_channelmess* f = frame(ch)) f->show_tc(ch);
    }

    void frame_tccursors(Tvexdatacalc& ch, int32_t n, double x) override {
        if (Tfr_channelmess* f = frame(ch)) f->set_tccursors(n, x);
    }

    void frame_tcshow(Tvexdatacalc& ch) override {
        if (Tfr_channelmess* f = frame(ch)) f->show_scopechannel(-1);
    }

    // show_run is static and works on the channel's own scope, so this needs no Tscopes object.
    void frame_tcrun(Tvexdatacalc& ch, int32_t duration) override {
        if (Tfr_channelmess* f = frame(ch)) Tscopes::show_run(f->scope_tc, duration);
    }

    void frame_hilog(Tvexdatacalc& ch, bool filtered) override {
        if (Tfr_channelmess* f = frame(ch)) f->show_hilog(ch, filtered);
    }

    void frame_org(Tvexdatacalc& ch) override {
        if (Tfr_channelmess* f = frame(ch)) f->show_org(ch);
    }

    void frame_novalues(Tvexdatacalc& ch) override {
        if (Tfr_channelmess* f = frame(ch)) f->show_novalues();
    }

    void frame_bubblevalues(Tvexdatacalc& ch) override {
        if (Tfr_channelmess* f = frame(ch)) f->show_bubblevalues(ch);
    }

    void frame_flowvalues(Tvexdatacalc& ch) override {
        if (Tfr_channelmess* f = frame(ch)) f->show_flowvalues(ch);
    }

    void frame_acc(Tvexdatacalc& ch, const std::string& text) override {
        if (Tfr_channelmess* f = frame(ch)) f->show_acc(text);
    }

    void frame_warning(Tvexdatacalc& ch, bool show, const std::string& text) override {
        if (Tfr_channelmess* f = frame(ch)) f->show_warning(show, text);
    }

    // Without a frame the answer is false, the same as from a frame that has the details switched
    // off.
    bool frame_errordetails(const Tvexdatacalc& ch) override {
        const Tfr_channelmess* f = frame(ch);
        return f && f->errordetails();
    }

    void frame_reset(Tvexdatacalc& ch) override {
        if (Tfr_channelmess* f = frame(ch)) f->reset(ch);
    }

    // Returns -1 when the channel has no frame, so a caller has to test for it before using the
    // result as an index.
    int32_t frame_quantity(const Tvexdatacalc& ch) override {
        const Tfr_channelmess* f = frame(ch);
        return f ? f->quantity() : -1;
    }

    void frame_stats(Tvexdatacalc& ch, const std::string& sum, const std::string& mean) override {
        if (Tfr_channelmess* f = frame(ch)) f->show_stats(sum, mean);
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

    // False means that there is no settings form and both arrays are left as the caller passed
    // them; their contents count only after true.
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
    // A loaded channel reaches its frame by the same path as a connected probe, through ch.vex,
    // which therefore has to be filled before this call.
    void loaded_channel(Tvexdatacalc& ch) override { frame_probe(ch); }
    void log_clear() override {
        if (f_mess) f_mess->clear_log();
    }

    void loading(bool on) override {
        if (f_mess) f_mess->loading(on);
    }

    // The zoom button is released before the scopes are reset. The global scopes may still be
    // null; show_loaded then sets back the master's cursors and leaves the navigation alone.
    void loaded_scopes() override {
        if (f_mess) f_mess->release_zoom();
        Tscopes::show_loaded(scopes);
    }

    void loaded_shown() override {
        if (f_mess) f_mess->show_it(nullptr);
        if (f_main) f_main->show_status(false);
    }

    // ---- the measurement procedure and its data loop ------------------------------------------
    bool has_main() override { return f_main != nullptr; }
    void frame_readindex(Tvexdatacalc& ch, int64_t w, int64_t r) override {
        if (Tfr_channelmess* f = frame(ch)) f->show_readindex(w, r);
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
    // An empty result means that no refresh ran, which a caller can tell apart from any number
    // that sysrefresh returns, zero included.
    std::optional<int32_t> refresh_devices(bool all, bool showmess) override {
        if (f_sysinfo) return f_sysinfo->sysrefresh(all, showmess);
        return std::nullopt;
    }
    void show_status(bool org) override {
        if (f_status) f_status->show_status(org);
    }
    // A missing status form counts as colours in order. The answer is false only when an existing
    // form's check_colorpositions fails.
    bool colours_ok() override { return !f_status || f_status->check_colorpositions(); }
    void show_statuspanel(bool on) override {
        if (f_status) f_status->show_panel(on);
    }
    // The state is read from the main form alone, so without that form it reads as off, even after
    // set_autorefresh(true).
    bool autorefresh() override { return f_main && f_main->proberefresh(); }
    // Two forms show this state and both are set here, whereas proberefresh_off changes the main
    // form only.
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
    // Besides the live form, its b_sendalgo has to be set, or nothing is sent.
    void send_algo() override {
        if (f_live && f_live->b_sendalgo) f_live->send_algo();
    }
    void show_measuring() override {
        if (f_main) f_main->show_measuring();
        if (f_mess) f_mess->show_measuring();
        if (f_comments) f_comments->show_measuring();
    }
    // Releasing the measure button goes through set_measure_down, which has its own test for the
    // main form; the other two forms are told even if that one is missing.
    void show_stopped() override {
        set_measure_down(false);
        if (f_mess) f_mess->show_stopped();
        if (f_comments) f_comments->show_stopped();
    }
    // Tscopes finds its scopes through the forms and copes with a null navigation object, so this
    // last call needs no test here.
    void show_dataloop() override {
        if (f_main) f_main->show_dataloop();
        if (f_mess) f_mess->show_dataloop();
        Tscopes::show_dataloop(scopes);
    }
    // stop_answered reads a stored result, so this has to run before the stop question is put; a
    // Yes left from an earlier message could otherwise be taken for the new answer.
    void clear_stopanswer() override { uf_def::mymessage_clear_result(); }
    // This polls without waiting. A Yes counts only when the message is not modal, which keeps the
    // answer to a modal question from stopping the measurement.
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
    // The audio setting is stored before muting, because muted() would otherwise report the mute
    // made here. Sound on gives set_audio(true) and then mute. A second call with no unmuting in
    // between would store false.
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

// The object is built on the first call and lives until the program ends, so the pointers handed
// out stay valid and nobody may delete them.
Tmeasureview& theview() {
    static Tmeasureview view;
    return view;
}

}  // namespace

// The return converts the one object to the interface asked for. The four fill functions can yield
// different addresses, yet they all refer to the same view.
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
