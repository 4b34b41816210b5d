/*
 * Gives the layers below the screens a way to act on the screen forms without including them. Each
 * fill function forwards one call to a global form pointer, read at the moment of the call, so a
 * missing form makes the call do nothing or return a fallback value. The pointers to these
 * functions are stored by the initializer of kEntriesFilled, during static initialization, so an
 * entry called from another unit's static initializer may still be unfilled.
 */
#include "extctrls.h"
#include "screenview.h"
#include "uf_comments.h"
#include "uf_filter.h"
#include "uf_live.h"
#include "uf_main.h"
#include "uf_status.h"
#include "uf_sysinfo.h"

namespace screenview {

// Passes the pointer on as it is: the caller gets null as long as there is no main window.
static ui::TForm* fill_mainwindow() {
    return f_main;
}

static void fill_leave_settings() {
    if (f_main) f_main->leave_settings();
}

static void fill_refresh_boards() {
    if (f_main) f_main->bs_refreshboardsClick();
}

static void fill_pause(bool an) {
    if (f_main) f_main->pause(an);
}

static void fill_lock_navigation(bool on) {
    if (f_main) f_main->lock_navigation(on);
}

static void fill_close_main() {
    if (f_main) f_main->Close();
}

static ui::TTimer* fill_status_timer() {
    return f_status ? f_status->fStatustimer : nullptr;
}

static void fill_set_status_refresh(double seconds) {
    if (f_status) f_status->set_refresh(seconds);
}

// Works with the timer the caller hands in, which need not be the form's own fStatustimer.
static void fill_status_tick(ui::TTimer* timer) {
    if (f_status) f_status->fStatustimerTimer(timer);
}

// The values go on as a bare pointer without a length; the caller must provide as many as algo
// uses.
static void fill_live_algo(float* values) {
    if (f_live) f_live->algo(0, values);
}

static void fill_show_filter(bool on) {
    if (!f_filter) return;
    if (on)
        f_filter->Show();
    else
        f_filter->Hide();
}

static void fill_set_comments(int32_t nr, const std::string& shorttext, const std::string& text) {
    if (f_comments) f_comments->set_comments(nr, shorttext, text);
}

// The fallback 0 cannot be told apart from a 0 the form itself returns.
static uint8_t fill_checkfreespace(uint8_t was) {
    return f_sysinfo ? f_sysinfo->checkfreespace(was) : 0;
}

static void fill_freespace_message(uint8_t was, uint8_t code) {
    if (f_sysinfo) f_sysinfo->freespace_message(was, code);
}

// Without the form the limit reads 3, even after a call of fill_set_discspace_limit, which drops
// its value then.
static int32_t fill_discspace_limit() {
    return f_sysinfo ? f_sysinfo->discspacegrenze1 : 3;
}

static void fill_set_discspace_limit(int32_t gb) {
    if (f_sysinfo) f_sysinfo->discspacegrenze1 = gb;
}

}  // namespace screenview

// The entries this unit fills for the layers below it.
[[maybe_unused]] static const bool kEntriesFilled =
    (screenview::mainwindow_entry.fill = &screenview::fill_mainwindow,
     screenview::leave_settings_entry.fill = &screenview::fill_leave_settings,
     screenview::refresh_boards_entry.fill = &screenview::fill_refresh_boards,
     screenview::pause_entry.fill = &screenview::fill_pause,
     screenview::lock_navigation_entry.fill = &screenview::fill_lock_navigation,
     screenview::close_main_entry.fill = &screenview::fill_close_main,
     screenview::status_timer_entry.fill = &screenview::fill_status_timer,
     screenview::set_status_refresh_entry.fill = &screenview::fill_set_status_refresh,
     screenview::status_tick_entry.fill = &screenview::fill_status_tick,
     screenview::live_algo_entry.fill = &screenview::fill_live_algo,
     screenview::show_filter_entry.fill = &screenview::fill_show_filter,
     screenview::set_comments_entry.fill = &screenview::fill_set_comments,
     screenview::checkfreespace_entry.fill = &screenview::fill_checkfreespace,
     screenview::freespace_message_entry.fill = &screenview::fill_freespace_message,
     screenview::discspace_limit_entry.fill = &screenview::fill_discspace_limit,
     screenview::set_discspace_limit_entry.fill = &screenview::fill_set_discspace_limit, true);
