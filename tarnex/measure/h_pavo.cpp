/*
 * Holds the shared text buffer with its length and turns counted bytes into strings through one
 * clamping conversion.
 */
#include "h_pavo.h"

#include <algorithm>

namespace h_pavo {

std::array<char, barrlen> barr{};
int32_t sl = 0;
int32_t lerr = 0;

void init() {
    barr.fill(0);
    sl = 0;
}

std::string text() {
    return pavo_DSK_convert2str(barr.data(), sl);
}

std::string pavo_errortxt(int32_t code) {
    // A local buffer, so looking up a code leaves the text in barr alone.
    std::array<char, barrlen> b{};
    int32_t len = 0;
    const int32_t n = pavo_get_error_code_string(code, b.data(), &len);
    return n > 0 ? pavo_DSK_convert2str(b.data(), n) : std::string();
}

}  // namespace h_pavo

std::string pavo_DSK_convert2str(const char* buffer, int32_t length) {
    if (!buffer || length <= 0) return {};
    // Zero bytes within the length are kept.
    return std::string(buffer, static_cast<size_t>(std::min(length, h_pavo::barrlen)));
}
