#pragma once
// What the data loop draws: each pass's channel frames (time course, bubble activity, raw
// signal, values, accuracy, warnings), the comment, live and status windows after a pass, and
// the device rescan of a restart. The screens implement it; a call whose screen (or channel
// frame) is not there does nothing, and a question answers as noted.

#include <cstdint>
#include <optional>
#include <string>

#include "seam.h"

class Tvexdatacalc;

class loop_view {
  public:
    virtual ~loop_view() = default;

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
    // The measurement screen's break switch is down.
    virtual bool break_on() = 0;
    // Expert mode: the channel's ring-buffer writing and reading index on its frame.
    virtual void frame_readindex(Tvexdatacalc& ch, int64_t w, int64_t r) = 0;
    // After a pass: the comment window's time course, the live window's copies, the date and time.
    virtual void draw_comments() = 0;
    virtual void show_live() = 0;
    virtual void show_datetime() = 0;
    // The status screen's update.
    virtual void show_status(bool org) = 0;
    // The device refresh of the system information form; none without that form.
    virtual std::optional<int32_t> refresh_devices(bool all, bool showmess) = 0;
};

// The screens' view of the data loop (the program has one).
inline constinit seam<loop_view*()> loopview_entry{};
SEAM_LISTED(loopview_entry);
inline loop_view* loopview() {
    return loopview_entry();
}
