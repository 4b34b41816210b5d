#pragma once
// What the settings windows ask of the screens: the main window's pause, navigation and close,
// the status screen's refresh timer, the live, filter and comment windows and the free-space
// rule of the system information. Each call does nothing where its window is missing.

#include <cstdint>
#include <string>

#include "seam.h"

namespace ui {
class TForm;
class TTimer;
}  // namespace ui

namespace screenview {

// The main window; null without it.
inline constinit seam<ui::TForm*()> mainwindow_entry{};
SEAM_LISTED(mainwindow_entry);
inline ui::TForm* mainwindow() {
    return mainwindow_entry();
}
// Back from the settings: the settings switch released, the status screen shown.
inline constinit seam<void()> leave_settings_entry{};
SEAM_LISTED(leave_settings_entry);
inline void leave_settings() {
    leave_settings_entry();
}
// The main window's board refresh.
inline constinit seam<void()> refresh_boards_entry{};
SEAM_LISTED(refresh_boards_entry);
inline void refresh_boards() {
    refresh_boards_entry();
}
inline constinit seam<void(bool)> pause_entry{};
SEAM_LISTED(pause_entry);
inline void pause(bool an) {
    pause_entry(an);
}
// Disables the main window's navigation columns while on.
inline constinit seam<void(bool)> lock_navigation_entry{};
SEAM_LISTED(lock_navigation_entry);
inline void lock_navigation(bool on) {
    lock_navigation_entry(on);
}
inline constinit seam<void()> close_main_entry{};
SEAM_LISTED(close_main_entry);
inline void close_main() {
    close_main_entry();
}

// The status screen's refresh timer; null without it.
inline constinit seam<ui::TTimer*()> status_timer_entry{};
SEAM_LISTED(status_timer_entry);
inline ui::TTimer* status_timer() {
    return status_timer_entry();
}
// The timer's interval for a refresh period in seconds.
inline constinit seam<void(double)> set_status_refresh_entry{};
SEAM_LISTED(set_status_refresh_entry);
inline void set_status_refresh(double seconds) {
    set_status_refresh_entry(seconds);
}
// The status screen's refresh as its timer runs it.
inline constinit seam<void(ui::TTimer*)> status_tick_entry{};
SEAM_LISTED(status_tick_entry);
inline void status_tick(ui::TTimer* timer) {
    status_tick_entry(timer);
}

// The live window takes the evaluation values.
inline constinit seam<void(float*)> live_algo_entry{};
SEAM_LISTED(live_algo_entry);
inline void live_algo(float* values) {
    live_algo_entry(values);
}
inline constinit seam<void(bool)> show_filter_entry{};
SEAM_LISTED(show_filter_entry);
inline void show_filter(bool on) {
    show_filter_entry(on);
}
// Comment nr (1 to 10) of the comment window: its short text and its text.
inline constinit seam<void(int32_t, const std::string&, const std::string&)> set_comments_entry{};
SEAM_LISTED(set_comments_entry);
inline void set_comments(int32_t nr, const std::string& shorttext, const std::string& text) {
    set_comments_entry(nr, shorttext, text);
}

// The free-space check of the system information at a level (0 without it) and its warning.
inline constinit seam<uint8_t(uint8_t)> checkfreespace_entry{};
SEAM_LISTED(checkfreespace_entry);
inline uint8_t checkfreespace(uint8_t was) {
    return checkfreespace_entry(was);
}
inline constinit seam<void(uint8_t, uint8_t)> freespace_message_entry{};
SEAM_LISTED(freespace_message_entry);
inline void freespace_message(uint8_t was, uint8_t code) {
    freespace_message_entry(was, code);
}
// The first free-space warning limit in GB (3 without the system information).
inline constinit seam<int32_t()> discspace_limit_entry{};
SEAM_LISTED(discspace_limit_entry);
inline int32_t discspace_limit() {
    return discspace_limit_entry();
}
inline constinit seam<void(int32_t)> set_discspace_limit_entry{};
SEAM_LISTED(set_discspace_limit_entry);
inline void set_discspace_limit(int32_t gb) {
    set_discspace_limit_entry(gb);
}

}  // namespace screenview
