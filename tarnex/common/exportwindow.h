#pragma once

#include "seam.h"
// The export window as the measurement screen opens it.

// Shows the export window modal; nothing without the window.
inline constinit seam<void()> export_show_entry{};
SEAM_LISTED(export_show_entry);
inline void export_show() {
    export_show_entry();
}
