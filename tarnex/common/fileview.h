#pragma once
// What the measurement files show and ask while they convert and load: the wait window with
// its progress, error messages, the measurement screen while a measurement loads and after,
// and the channel frames' statistics. The screens implement it; a call whose screen (or
// channel frame) is not there does nothing, and a question answers as noted.

#include <cstdint>
#include <string>

#include "seam.h"

class Tvexdatacalc;

class file_view {
  public:
    virtual ~file_view() = default;

    // The wait window with its caption and text; its progress bar at position of total;
    // hidden.
    virtual void wait_show(const std::string& caption, const std::string& text) = 0;
    virtual void wait_progress(double total, double position) = 0;
    virtual void wait_hide() = 0;
    // An error message; modal: waits for the user.
    virtual void error(bool modal, const std::string& text) = 0;
    // The measurement screen's log cleared.
    virtual void log_clear() = 0;
    // A measurement file being loaded: the measurement screen hidden, and shown again (its
    // stop button hidden) when done.
    virtual void loading(bool on) = 0;
    // A loaded channel's frame shows its probe.
    virtual void loaded_channel(Tvexdatacalc& ch) = 0;
    // The loaded measurement on the screens: zoom and region off, the master scope's cursors
    // at 0 and the scopes following it; then the measurement screen and the main window's
    // status shown.
    virtual void loaded_scopes() = 0;
    virtual void loaded_shown() = 0;
    // The quantity the frame shows, -1 without a frame or its statistics labels; the two
    // statistics labels.
    virtual int32_t frame_quantity(const Tvexdatacalc& ch) = 0;
    virtual void frame_stats(Tvexdatacalc& ch, const std::string& sum, const std::string& mean) = 0;
};

// The screens' view of the measurement files (the program has one).
inline constinit seam<file_view*()> fileview_entry{};
SEAM_LISTED(fileview_entry);
inline file_view* fileview() {
    return fileview_entry();
}
