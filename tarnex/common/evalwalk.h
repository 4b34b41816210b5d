#pragma once
// The automatic evaluation window's seams: the archive window's walk it uses, which the
// archive window installs, and its show and hide from the main window.

#include <cstdint>
#include <functional>

#include "seam.h"

// The archive window's evaluation walk as the evaluation uses it: registering the routine
// called for each marked measurement, the walk itself (0, or 102 when cancelled) and its
// cancel flag. Unbound parts do nothing; a missing walk ends the rounds at once.
struct r_evalwalk {
    std::function<void(void (*)())> setcallback;
    std::function<int32_t(int32_t was)> evaluation;
    std::function<bool()> canceled;
    std::function<void(bool)> setcanceled;
};
extern r_evalwalk evalwalk;  // the archive window's unit holds it

// Shows the automatic evaluation window, or hides it when shown.
inline constinit seam<void()> autoeval_toggle_entry{};
SEAM_LISTED(autoeval_toggle_entry);
inline void autoeval_toggle() {
    autoeval_toggle_entry();
}
