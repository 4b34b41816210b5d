#pragma once
// What the files tell the comment window; the window is the one view there is.

#include <cstdint>
#include <string>

class comment_view {
public:
    virtual ~comment_view() = default;
    // A comment at its time on the strip's scale (and in the log while the log is written).
    virtual void add_comment(uint8_t abid, const std::string& stxt, const std::string& ltxt,
                             int32_t xtime_sec, bool warn) = 0;
    // Off while a comment file is read back into the strip.
    virtual void set_write_memo(bool on) = 0;
};

// The comment window; null when there is none.
comment_view* commentview();
