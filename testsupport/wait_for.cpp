/*
 * Polls the condition with 2 ms pauses on the steady clock, testing it at least once, even with a
 * timeout of 0.
 */
#include "wait_for.h"

#include <chrono>
#include <thread>

namespace mvtest {

bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace mvtest
