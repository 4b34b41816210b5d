#pragma once
// What the settings windows ask of the screens: the main window's pause, navigation and close,
// the status screen's refresh timer, the live, filter and comment windows and the free-space
// rule of the system information. Each call does nothing where its window is missing.

#include <cstdint>
#include <string>

namespace ui {
class TForm;
class TTimer;
}  // namespace ui

namespace screenview {

// The main window; null without it.
ui::TForm* mainwindow();
// Back from the settings: the settings switch released, the status screen shown.
void leave_settings();
// The main window's board refresh.
void refresh_boards();
void pause(bool an);
// Disables the main window's navigation columns while on.
void lock_navigation(bool on);
void close_main();

// The status screen's refresh timer; null without it.
ui::TTimer* status_timer();
// The timer's interval for a refresh period in seconds.
void set_status_refresh(double seconds);
// The status screen's refresh as its timer runs it.
void status_tick(ui::TTimer* timer);

// The live window takes the evaluation values.
void live_algo(float* values);
void show_filter(bool on);
// Comment nr (1 to 10) of the comment window: its short text and its text.
void set_comments(int32_t nr, const std::string& shorttext, const std::string& text);

// The free-space check of the system information at a level (0 without it) and its warning.
uint8_t checkfreespace(uint8_t was);
void freespace_message(uint8_t was, uint8_t code);
// The first free-space warning limit in GB (3 without the system information).
int32_t discspace_limit();
void set_discspace_limit(int32_t gb);

}  // namespace screenview
