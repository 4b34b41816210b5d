// What the core's exchanges share between their steps: the step sink's call and the time-outs
// of a request, of a stop request and the size of a calibration record. The core's own units
// include it; the layers above see the exchanges through board_exchanges.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board_exchanges.h"

namespace boardcore {

inline constexpr int32_t kRequestTimeoutMs = 500;
inline constexpr int32_t kStopTimeoutMs = 50;
inline constexpr size_t kCalibBytes = 31;

// The sink hears the step, when there is one.
inline void Tell(const StepSink& sink, Step step, const uint8_t* bytes, uint32_t size,
                 int32_t code) {
    if (sink) sink(step, bytes, size, code);
}

}  // namespace boardcore
