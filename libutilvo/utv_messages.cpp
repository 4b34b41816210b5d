// Result-code texts, the text of the last system error, and the library's version text with
// its change log.
#include <locale.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "libutilvo.h"
#include "sys.h"
#include "utv_internal.h"

namespace {

// Shared by UTV_GetLastSystemError and UTV_GetErrorMessage (fixed storage: pointers handed
// out stay readable).
char gLastError[1024] = "";
char gVersion[256] = "";

const char* codeText(int32_t code) {
    switch (code) {
        case UTV_OK:
            return "everything was ok!";
        case UTV_ERR_FILE_NOT_FOUND:
            return "file not found";
        case UTV_ERR_FILE_EXISTS:
            return "file already exists";
        case UTV_ERR_NO_VERSION:
            return "file version information string is zero";
        case UTV_ERR_VERSION_FAILED:
            return "file version information failed";
        default:
            return "";
    }
}

struct LogBlock {
    const char* version;
    const char* date;
    std::initializer_list<const char*> added;
    std::initializer_list<const char*> changed;
};

const LogBlock kHistory[] = {
    {"1.4.0", "06.09.2018", {"File system utility", "Win32 Tool utility"}, {}},
    {"1.3.0",
     "30.08.2018",
     {},
     {"Change parameter type in 7z compression function from wide char to char"}},
    {"1.2.0", "28.08.2018", {"GetFileInformation (Version, modification time)"}, {}},
    {"1.1.0", "03.08.2018", {"7z Compression/Decompression"}, {}},
    {"1.0.0", "03.08.2018", {"Time measurement"}, {}},
};

// The change history as written: every line break is CR LF.
std::string changeLog() {
    const std::string rule = std::string(54, '-') + " \r\n ";
    std::string s;
    for (const LogBlock& b : kHistory) {
        s += rule;
        s += std::string("Version ") + b.version + " " + b.date + " \r\n";
        s += rule;
        s += "# Added: \r\n";
        for (const char* item : b.added) s += std::string(" - ") + item + " \r\n ";
        s += "# Changed: \r\n ";
        for (const char* item : b.changed) s += std::string(" - ") + item + " \r\n ";
        s += "# Fixed: \r\n ";
    }
    return s;
}

}  // namespace

namespace utv {

const char* lastSystemErrorText() {
    const int err = errno;
    if (err == 0) return "no error";
    static locale_t english = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    std::string_view text = english ? strerror_l(err, english) : "";
    // The system has no text of its own for the code.
    if (text.rfind("Unknown error", 0) == 0) text = {};
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    const size_t n = std::min(text.size(), sizeof gLastError - 1);
    std::memcpy(gLastError, text.data(), n);
    gLastError[n] = '\0';
    errno = err;
    return gLastError;
}

}  // namespace utv

MV_API const char* UTV_GetLastSystemError(void) {
    return utv::guard<const char*>("", "UTV_GetLastSystemError",
                                   [] { return utv::lastSystemErrorText(); });
}

MV_API int32_t UTV_GetErrorMessage(int32_t code, char* buffer, int32_t* length) {
    const int err = errno;  // the cause of -64999, read before anything else runs
    return utv::guard<int32_t>(0, "UTV_GetErrorMessage", [&]() -> int32_t {
        if (buffer) std::memset(buffer, 0, 256);
        gLastError[0] = '\0';
        std::string text;
        if (code == UTV_ERR_SYSTEM) {
            errno = err;
            text = utv::lastSystemErrorText();
        } else if (code <= 0) {
            text = codeText(code);
        }
        const auto full = static_cast<int32_t>(text.size());
        if (length) *length = full;
        if (buffer) std::memcpy(buffer, text.data(), std::min<size_t>(text.size(), 255));
        return full;
    });
}

MV_API const char* UTV_GetLibVersion(void) {
    return utv::guard<const char*>("", "UTV_GetLibVersion", []() -> const char* {
        if (FILE* f = sys::openStream("libUtilvo_ChangeLog.txt", false)) {
            const std::string log = changeLog();
            std::fwrite(log.data(), 1, log.size(), f);
            std::fclose(f);
        }
        const auto self = sys::modulePath(reinterpret_cast<const void*>(&UTV_GetLibVersion));
        char version[128] = {};
        utv::fileVersion(self, version);
        const utv::FileTime t = utv::fileMTime(self);
        std::snprintf(gVersion, sizeof gVersion, "Release %s Build %02d-%02d-%d %02d:%02d:%02d",
                      version, t.day, t.month, t.year, t.hour, t.minute, t.second);
        return gVersion;
    });
}
