#pragma once
// Inside Numvex: the one lock around FFTW's planner (planning is not thread-safe, running a
// finished plan is), and whether this process plans from the machine's wisdom.

#include <mutex>

namespace nv_planner {

std::mutex& lock();

// Under lock(): called before an object plans. The first call imports the wisdom file;
// later calls give the same answer, so every object of a process plans the same way.
bool fromWisdom();

}  // namespace nv_planner
