#pragma once
// A function that a lower layer calls and a higher layer fills when it is loaded, so that each
// layer links alone with the layers below it. Unfilled, a call does nothing and answers R{}.

#include <utility>

template <class Signature>
struct seam;

template <class R, class... Args>
struct seam<R(Args...)> {
    R (*fill)(Args...) = nullptr;

    R operator()(Args... args) const {
        if (!fill) return R();
        return fill(std::forward<Args>(args)...);
    }
};
