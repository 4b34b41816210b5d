// Pavo's own result codes and their texts.

#include <locale.h>
#include <string.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>

#include "pavo.h"
#include "pavo_state.h"

namespace {

// Turns a result code into a text and hands it to the host. codeText picks the text, with an empty
// one for a code it does not know, and pavo_get_error_code_string limits it, keeps a copy in the
// library state and fills the caller's buffer. Code -2899 stands for the system error in errno, so
// it has to be asked for before another call changes errno.
std::string codeText(int32_t code) {
    switch (code) {
        case 0:
            return "pavo: everything was ok!";
        case -2899: {
            // Copied at once, because creating the locale below may change errno.
            const int e = errno;
            if (e == 0) return "no error";
            // The system's text in English, whatever locale the host has set.
            static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
            return c ? strerror_l(e, c) : std::strerror(e);
        }
        case -2898:
            return "pavo: file not found";
        case -2897:
            return "pavo: the pavo.dll was not initialized.\nCall pavo_init(); to initialize it. "
                   "It must be initialized before any use";
        case -2896:
            return "pavo: Wrong device ID. Device ID could only be 0, 1 or 2";
        case -2895:
            return "pavo: Can not stop the measurement. Had the measurement been started?";
        case -2894:
            return "pavo: Can not start the measurement. Please check the usb device handles?";
        case -2893:
            return "pavo: Can not copy data because there is yet no new data from the last copy";
        case -2892:
            return "pavo: Can not copy data because the data copy process from other thread is "
                   "running";
        case -2891:
            return "pavo: Time out while trying to stop the data reading threads";
        case -2890:
            return "pavo: Get usb data failed";
        default:
            return {};
    }
}

}  // namespace

// The caller's buffer must hold 256 bytes however short the text is, since that many are cleared.
// Buffer and length may both be null; the length is also the result.
MV_API int32_t pavo_get_error_code_string(int32_t code, char* buffer, int32_t* length) {
    constexpr size_t kMax = 256;
    std::string text;
    try {
        text = codeText(code);
    } catch (...) {
        text.clear();
    }
    if (text.size() > kMax) text.resize(kMax);
    pavo::state().lastText = text;
    if (buffer) {
        // Clearing first leaves zeros behind a shorter text, which end the string.
        std::memset(buffer, 0, kMax);
        std::memcpy(buffer, text.data(), text.size());
    }
    const auto n = static_cast<int32_t>(text.size());
    if (length) *length = n;
    return n;
}
