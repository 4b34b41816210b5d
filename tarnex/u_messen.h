#pragma once
// The data loop's pass: one per-second record per channel from the ring buffers, the
// evaluation of the common second, the live hand-over and the drawing; and the automatic
// restart of the measurement threads when a board falls silent.

#include <cstdint>

namespace u_messen {

// 0 nothing special; 100 a pre-check record was evaluated; -3 an error in the pass; 23 a
// simulated channel with a probe stayed silent; a restart's result; the last evaluation's
// result.
int32_t getdata();
// 0 restarted; 20 the stop failed (then the rescan decides); 21 the restart raised; 22 the
// restart failed; 24 or 25 the rescan after a failed stop failed (pre check, measurement).
int32_t neustart();

}  // namespace u_messen
