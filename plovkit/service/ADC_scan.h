// Device state that the scan, the connects and the board selection share.
#pragma once

#include <atomic>
#include <cstdint>

namespace Globalvariables {

// The board index of the last handle selection: 0..2, or the negative code of the lookup.
extern std::atomic<int32_t> CurrentBoardIndex;

}  // namespace Globalvariables
