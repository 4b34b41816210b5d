#pragma once
// Checked conversion of a value read from a file or an ini file to an integer: a value that is
// not a number, infinite or outside the integer's range gives no integer, so the reader treats
// it as unreadable instead of converting it (undefined behaviour) to whatever the machine makes.

#include <cmath>
#include <concepts>
#include <limits>
#include <optional>
#include <utility>

namespace sys {

// v truncated toward zero, when that fits in T.
template <std::integral T, std::floating_point F>
constexpr std::optional<T> toInt(F v) {
    if (!std::isfinite(v)) return std::nullopt;
    const F t = std::trunc(v);
    // Both bounds are powers of two, so exact in F.
    constexpr F lo = F(std::numeric_limits<T>::min());
    constexpr F hiExclusive = F(std::numeric_limits<T>::max() / 2 + 1) * F(2);
    if (t < lo || t >= hiExclusive) return std::nullopt;
    return static_cast<T>(t);
}

// v when it fits in T.
template <std::integral T, std::integral I>
constexpr std::optional<T> toInt(I v) {
    if (!std::in_range<T>(v)) return std::nullopt;
    return static_cast<T>(v);
}

// v as T, fallback when it does not fit.
template <std::integral T, class V>
constexpr T toIntOr(V v, T fallback) {
    return toInt<T>(v).value_or(fallback);
}

// v as T when it fits and lies in [lo, hi].
template <std::integral T, class V>
constexpr std::optional<T> toIntIn(V v, T lo, T hi) {
    const std::optional<T> r = toInt<T>(v);
    if (!r || *r < lo || *r > hi) return std::nullopt;
    return r;
}

}  // namespace sys
