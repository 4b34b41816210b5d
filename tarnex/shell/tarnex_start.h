#pragma once
// The program's start-up and its message loop (the entry routine without the view).

#include <cstdint>

namespace tarnex_start {

// Start-up up to the message loop: 0 when the program is ready, 1 when another instance runs.
int32_t startup();
// startup(), then the message loop until the main form closes; the exit code.
int run();

}  // namespace tarnex_start
