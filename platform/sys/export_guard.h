#pragma once
// Wraps an exported function body: no exception ever leaves an export.

#include <cstdio>
#include <exception>
#include <functional>

namespace sys {

using GuardLog = std::function<void(const char* function, const char* what)>;

template <class R, class F>
R guardExport(R failure, const char* function, F&& body, const GuardLog& log = {}) noexcept {
    try {
        return body();
    } catch (const std::exception& e) {
        if (log)
            log(function, e.what());
        else
            std::fprintf(stderr, "%s: exception: %s\n", function, e.what());
    } catch (...) {
        if (log)
            log(function, "unknown exception");
        else
            std::fprintf(stderr, "%s: unknown exception\n", function);
    }
    return failure;
}

template <class F>
void guardVoid(const char* function, F&& body, const GuardLog& log = {}) noexcept {
    guardExport<int>(
        0, function,
        [&] {
            body();
            return 0;
        },
        log);
}

}  // namespace sys
