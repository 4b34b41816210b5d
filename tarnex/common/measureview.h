#pragma once
// What the engine and the files show on the screens: the measurement screen and its channel
// frames, the status window, the main window and the settings' switches, and the other windows
// a measurement runs through (comment, live, filter, audio, message and system information
// windows). The screens implement it; a call whose screen (or channel frame) is not there does
// nothing, and a question answers as noted.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class Tvexdatacalc;

class measure_view {
  public:
    virtual ~measure_view() = default;

    // ---- the channels, the system object and the measurement files ----------------------------
    // The channel's frame: its name, cleared, showing the channel's probe.
    virtual void frame_name(Tvexdatacalc& ch, const std::string& name) = 0;
    virtual void frame_clear(Tvexdatacalc& ch) = 0;
    virtual void frame_probe(Tvexdatacalc& ch) = 0;
    // The frame's time course: the channel's eleven quantities against its time axis; the
    // first n cursors (as far as the scope has them) at x; the chosen quantity shown again; the
    // axes over the run's duration.
    virtual void frame_tc(Tvexdatacalc& ch) = 0;
    virtual void frame_tccursors(Tvexdatacalc& ch, int32_t n, double x) = 0;
    virtual void frame_tcshow(Tvexdatacalc& ch) = 0;
    virtual void frame_tcrun(Tvexdatacalc& ch, int32_t duration) = 0;
    // The frame's bubble activity of the frame just read (filtered: drawn in the filter's
    // colour) and its raw signal.
    virtual void frame_hilog(Tvexdatacalc& ch, bool filtered) = 0;
    virtual void frame_org(Tvexdatacalc& ch) = 0;
    // The frame's values: none (an erroneous second), the bubble values, the flow values.
    virtual void frame_novalues(Tvexdatacalc& ch) = 0;
    virtual void frame_bubblevalues(Tvexdatacalc& ch) = 0;
    virtual void frame_flowvalues(Tvexdatacalc& ch) = 0;
    // The frame's accuracy text, its warning (shown or hidden) and its error-details switch
    // (false without a frame).
    virtual void frame_acc(Tvexdatacalc& ch, const std::string& text) = 0;
    virtual void frame_warning(Tvexdatacalc& ch, bool show, const std::string& text) = 0;
    virtual bool frame_errordetails(const Tvexdatacalc& ch) = 0;
    // The frame back to its start: quantity, values, probe, cursor.
    virtual void frame_reset(Tvexdatacalc& ch) = 0;
    // The quantity the frame shows, -1 without a frame or its statistics labels; the two
    // statistics labels.
    virtual int32_t frame_quantity(const Tvexdatacalc& ch) = 0;
    virtual void frame_stats(Tvexdatacalc& ch, const std::string& sum, const std::string& mean) = 0;
    // The status window's three channel rows follow the channels in slot order.
    virtual void status_channels(const std::array<Tvexdatacalc*, 3>& channels) = 0;
    // The main window's automatic probe refresh switched off.
    virtual void proberefresh_off() = 0;
    // The settings' raw-data switch; the probe colours and positions (false without settings).
    virtual void rawsave_switch(bool down) = 0;
    virtual bool colpos(std::array<int32_t, 5>& colours, std::array<std::string, 5>& positions) = 0;
    // The measurement screen's break switch is down.
    virtual bool break_on() = 0;
    // The measurement screen's log cleared.
    virtual void log_clear() = 0;
    // A measurement file being loaded: the measurement screen hidden, and shown again (its
    // stop button hidden) when done.
    virtual void loading(bool on) = 0;
    // The loaded measurement on the screens: zoom and region off, the master scope's cursors
    // at 0 and the scopes following it; then the measurement screen and the main window's
    // status shown.
    virtual void loaded_scopes() = 0;
    virtual void loaded_shown() = 0;

    // ---- the measurement procedure and its data loop ------------------------------------------
    // The main form is there (the procedure runs only with it).
    virtual bool has_main() = 0;
    // Expert mode: the channel's ring-buffer writing and reading index on its frame.
    virtual void frame_readindex(Tvexdatacalc& ch, int64_t w, int64_t r) = 0;
    // After a pass: the comment window's time course, the live window's copies, the date and time.
    virtual void draw_comments() = 0;
    virtual void show_live() = 0;
    virtual void show_datetime() = 0;
    // The device refresh of the system information form; none without that form.
    virtual std::optional<int32_t> refresh_devices(bool all, bool showmess) = 0;
    // The status screen: its update, its colour and position check (passes without the screen),
    // its main panel and its refresh timer with the main form's auto-refresh switch.
    virtual void show_status(bool org) = 0;
    virtual bool colours_ok() = 0;
    virtual void show_statuspanel(bool on) = 0;
    virtual bool autorefresh() = 0;
    virtual void set_autorefresh(bool on) = 0;
    // The main form's simulation button: down; pressed with its action; shown and enabled.
    virtual bool simul_down() = 0;
    virtual void press_simul() = 0;
    virtual void show_simul(bool on) = 0;
    // The main form: its status, its buttons, the measurement and back buttons.
    virtual void main_status(bool measurebutton) = 0;
    virtual void show_buttons(bool measurebutton) = 0;
    virtual bool measure_down() = 0;
    virtual bool back_down() = 0;
    virtual void set_measure_down(bool down) = 0;
    virtual void enable_measure(bool on) = 0;
    // The start caption, or the new-measurement caption.
    virtual void measure_caption(bool start) = 0;
    // The measurement and back buttons of the pre check: enabled; released.
    virtual void enable_precheck(bool on) = 0;
    virtual void release_precheck() = 0;
    // Shown in expert mode or in PC-user mode.
    virtual void show_refreshboards(bool expert) = 0;
    // A new run: the measurement screen's log (without scroll bars) and the comment window's
    // labels and panels.
    virtual void clear_run() = 0;
    // The live window sends the option vector to the calculation.
    virtual void send_algo() = 0;
    // The measurement screen while measuring, and after the stop.
    virtual void show_measuring() = 0;
    virtual void show_stopped() = 0;
    // The data loop's screen: the measurement button down, the measurement screen, the scopes.
    virtual void show_dataloop() = 0;
    // The stop question: its answer cleared; answered Yes in a window that is not modal.
    virtual void clear_stopanswer() = 0;
    virtual bool stop_answered() = 0;
    // The measurement screen's stop button in place of its back button, or back again.
    virtual void show_stopbutton(bool on) = 0;
    // The comment window: bubble activity; the patient and the record.
    virtual void comments_activity() = 0;
    virtual void show_patient(const std::string& name, const std::string& ident) = 0;
    // The audio window: its mute box; the settings' audio box takes its state and it mutes;
    // hidden.
    virtual void set_mute(bool on) = 0;
    virtual void keep_audio() = 0;
    virtual void hide_volume() = 0;
    // The settings form: its values read; its database chooser; the board-simulation box
    // cleared.
    virtual void read_settings() = 0;
    virtual void choose_database() = 0;
    virtual void clear_mcsimul() = 0;
};

// The screens' view (the program has one).
measure_view* measureview();
