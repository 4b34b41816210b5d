#pragma once
// What the measurement procedure runs on: the main window's buttons and status, the
// measurement screen's start, run and stop, the status screen's checks, and the comment,
// audio and settings windows a measurement goes through. The screens implement it; a call
// whose screen is not there does nothing, and a question answers as noted.

#include <string>

#include "seam.h"

class procedure_view {
  public:
    virtual ~procedure_view() = default;

    // The main form is there (the procedure runs only with it).
    virtual bool has_main() = 0;
    // The status screen: its colour and position check (passes without the screen), its main
    // panel and its refresh timer with the main form's auto-refresh switch.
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

// The screens' view of the measurement procedure (the program has one).
inline constinit seam<procedure_view*()> procedureview_entry{};
SEAM_LISTED(procedureview_entry);
inline procedure_view* procedureview() {
    return procedureview_entry();
}
