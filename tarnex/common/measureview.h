#pragma once
// What the engine and the files show on the screens: the measurement screen and its channel
// frames, the status window, the main window and the settings' switches. The screens
// implement it; a call whose screen (or channel frame) is not there does nothing, and a
// question answers as noted.

#include <array>
#include <cstdint>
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
};

// The screens' view (the program has one).
measure_view* measureview();
