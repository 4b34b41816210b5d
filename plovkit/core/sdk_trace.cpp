#include "sdk_trace.h"

#include <cstdio>

#include "dialogs.h"
#include "linkvex.h"

namespace sdktrace {

std::string hexLower(uint64_t value) {
    char b[24];
    std::snprintf(b, sizeof b, "%llx", static_cast<unsigned long long>(value));
    return b;
}

std::string hexUpper(uint64_t value) {
    char b[24];
    std::snprintf(b, sizeof b, "%llX", static_cast<unsigned long long>(value));
    return b;
}

std::string handleHex(const void* handle) {
    return hexLower(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle)));
}

std::string dumpHex(const uint8_t* data, size_t size) {
    std::string s;
    s.reserve(size * 3);
    for (size_t i = 0; i < size; ++i) {
        s += hexLower(data[i]);
        s += ',';
    }
    return s;
}

std::string dumpDec(const uint8_t* data, size_t size) {
    std::string s;
    s.reserve(size * 4);
    for (size_t i = 0; i < size; ++i) {
        s += std::to_string(data[i]);
        s += ',';
    }
    return s;
}

std::string transportText(int32_t code) {
    char text[256] = {};
    int32_t length = 0;
    LVX_GetErrorMessage(code, text, &length);
    text[sizeof text - 1] = 0;
    return text;
}

}  // namespace sdktrace

namespace {
// A dialog that no user answers (a host without windows) is told in the SDK's trace log.
struct DialogLogRegistration {
    DialogLogRegistration() {
        ui::AddDialogLog(this, [](const std::string& line) {
            SDK_TRACE(rvlog::WARN, "sdk_trace", "dialog") << line;
        });
    }
    ~DialogLogRegistration() { ui::RemoveDialogLog(this); }
};
const DialogLogRegistration dialogLogRegistration;
}  // namespace
