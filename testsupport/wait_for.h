#pragma once
// Waits until a condition holds, at most `timeoutMs`; true when it held.

#include <functional>

namespace mvtest {

bool waitFor(const std::function<bool()>& condition, int timeoutMs);

}  // namespace mvtest
