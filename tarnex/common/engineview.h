#pragma once
// What the measurement system shows of its own state: the channel frames it binds, the status
// window's channel rows, the main window's probe refresh, the settings' raw-data switch and
// the probe colours and positions. The screens implement it; a call whose screen (or channel
// frame) is not there does nothing, and a question answers as noted.

#include <array>
#include <cstdint>
#include <string>

#include "seam.h"

class Tvexdatacalc;
namespace ui {
class TFrame;
}

class engine_view {
  public:
    virtual ~engine_view() = default;

    // The channel's frame: bound to it (the screens keep it), its name, cleared, showing the
    // channel's probe.
    virtual void frame_bind(Tvexdatacalc& ch, ui::TFrame* frame) = 0;
    virtual void frame_name(Tvexdatacalc& ch, const std::string& name) = 0;
    virtual void frame_clear(Tvexdatacalc& ch) = 0;
    virtual void frame_probe(Tvexdatacalc& ch) = 0;
    // The status window's three channel rows follow the channels in slot order.
    virtual void status_channels(const std::array<Tvexdatacalc*, 3>& channels) = 0;
    // The main window's automatic probe refresh switched off.
    virtual void proberefresh_off() = 0;
    // The settings' raw-data switch; the probe colours and positions (false without settings).
    virtual void rawsave_switch(bool down) = 0;
    virtual bool colpos(std::array<int32_t, 5>& colours, std::array<std::string, 5>& positions) = 0;
};

// The screens' view of the measurement system (the program has one).
inline constinit seam<engine_view*()> engineview_entry{};
SEAM_LISTED(engineview_entry);
inline engine_view* engineview() {
    return engineview_entry();
}
