#pragma once
// Hand-over of the 512-value algorithm vector from the GUI thread to a slot's reading thread.
// One flag word guards the intermediate copy: -1 writing, -2 ready, 1 reading, 2 taken,
// 0 idle. Every state change that depends on the previous state is one compare-and-exchange,
// so the two copies never overlap and a vector is taken whole or not at all.

#include <array>
#include <cstdint>

#include "uc_atomic.h"
#include "ut_quen.h"

class tatomicquenparam {
  public:
    static constexpr int64_t tout_mys = 2000;  // longest wait for the other side

    tatomicquenparam() = default;
    tatomicquenparam(const tatomicquenparam&) = delete;
    tatomicquenparam& operator=(const tatomicquenparam&) = delete;

    // Writer side: copies 512 values from pin. Returns -2 after a completed write, 1 when the
    // reader held the copy for the whole wait, 0 after an error.
    int32_t setit(const float* pin);
    // Reader side: copies the waiting vector to pout. Returns 2 when taken, otherwise the
    // flag as found (-1 writer still busy after the wait, 0/2 nothing new).
    int32_t getit(float* pout);
    int32_t freadflag() const { return flag.load(); }

  private:
    Tatomic flag{Tatomicstate::idle};
    std::array<float, ut_quen::algolen> zwischen{};
};
