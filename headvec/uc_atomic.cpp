#include "uc_atomic.h"

#include <cstring>
#include <stdexcept>
#include <utility>

namespace {

void copyExtent(float* dest, const float* src) {
    for (int32_t r = 0; r < tatom2live::copyrows; ++r)
        std::memcpy(dest + r * tatom2live::stride, src + r * tatom2live::stride,
                    tatom2live::copylen * sizeof(float));
}

// GUI side of the hand-over: a complete offer moves to reading, `move` takes it (false: no
// matrix to take it into), then the flag says taken or idle.
template <class Move>
int32_t takeOffer(Tatomic& flag, Move&& move) {
    namespace S = Tatomicstate;
    int32_t expected = S::ready;
    if (!flag.exchange(expected, S::reading)) return flag.load();
    flag.store(move() ? S::taken : S::idle);
    return flag.load();
}

}  // namespace

tatom2live::tatom2live() : flag(0), zw_outarr(new float[rows * stride]()) {}

int32_t tatom2live::setit(uint8_t, const float* source) {
    namespace S = Tatomicstate;
    int32_t cur = flag.load();
    // Enter writing from any state but reading; a failed exchange re-reads the state.
    while (cur != S::reading && !flag.exchange(cur, S::writing)) {
    }
    if (cur == S::reading) return flag.load();
    try {
        if (!source) throw std::invalid_argument("no matrix");
        copyExtent(zw_outarr.get(), source);
        flag.store(S::ready);
    } catch (...) {
        flag.store(S::idle);
    }
    return flag.load();
}

int32_t tatom2live::getit(uint8_t, float* dest) {
    return takeOffer(flag, [&] {
        if (!dest) return false;
        copyExtent(dest, zw_outarr.get());
        return true;
    });
}

int32_t tatom2live::takeit(uint8_t, std::unique_ptr<float[]>& dest) {
    return takeOffer(flag, [&] {
        if (!dest) return false;
        std::swap(dest, zw_outarr);
        return true;
    });
}
