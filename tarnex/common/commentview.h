#pragma once
// What the engine and the files tell the comment window; the window is the one view there is.

#include <cstdint>
#include <string>

#include "seam.h"

class comment_view {
  public:
    virtual ~comment_view() = default;
    // A comment at its time on the strip's scale (and in the log while the log is written).
    virtual void add_comment(uint8_t abid, const std::string& stxt, const std::string& ltxt,
                             int32_t xtime_sec, bool warn) = 0;
    // Off while a comment file is read back into the strip.
    virtual void set_write_memo(bool on) = 0;
    // The strip emptied for a new measurement or load.
    virtual void init() = 0;
    // The strip's time axis and times drawn again.
    virtual void draw_tc() = 0;
    // The values shown: 1 total, -1 actual, -2 those of the region.
    virtual void set_totalshow(int32_t mode) = 0;
    // The strip's comment marks gone and its cursor at 0.
    virtual void clear_alllabel() = 0;
    // The strip's scope over a run of duration seconds.
    virtual void show_run(int32_t duration) = 0;
};

// The comment window; null when there is none.
inline constinit seam<comment_view*()> commentview_entry{};
SEAM_LISTED(commentview_entry);
inline comment_view* commentview() {
    return commentview_entry();
}
