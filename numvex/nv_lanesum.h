#pragma once
// The sum of n floats in double over eight fixed lanes: inlined into each caller's own
// instruction-set clones, so the loop vectorises there and the order of the additions, and so
// the result, is the same on every run and every machine.

#include <cstdint>

namespace numvex {

inline double laneSum(const float* v, int32_t n) {
    double lane[8] = {};
    const int32_t whole = n & ~7;
    for (int32_t i = 0; i < whole; i += 8)
        for (int l = 0; l < 8; ++l) lane[l] += static_cast<double>(v[i + l]);
    double s = 0.0;
    for (double x : lane) s += x;
    for (int32_t i = whole; i < n; ++i) s += static_cast<double>(v[i]);
    return s;
}

}  // namespace numvex
