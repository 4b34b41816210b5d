#include "toolwen.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "export_guard.h"
#include "module_lookup.h"
#include "sys.h"
#include "toolwen_box.h"

namespace fs = std::filesystem;

namespace {

int64_t steadyNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Before the first TW_TimerStart the timer runs from the library's load.
std::atomic<int64_t> gTimerStart{steadyNanos()};

bool localMTime(const fs::path& p, std::tm& out) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return false;
    const time_t t = st.st_mtim.tv_sec;
    return localtime_r(&t, &out) != nullptr;
}

void putText(const std::string& s, char* text, int32_t* length) {
    if (text) {
        std::memcpy(text, s.data(), s.size());
        text[s.size()] = '\0';
    }
    if (length) *length = static_cast<int32_t>(s.size());
}

}  // namespace

MV_API int32_t TW_GetFileVersion(const char* fileName, char* text, int32_t* length) {
    return sys::guardExport<int32_t>(TW_ERR_VERSION, "TW_GetFileVersion", [&]() -> int32_t {
        const std::string name = sys::cp1252ToUtf8(fileName ? fileName : "");
        const auto file = sys::findModuleFile(name);
        if (!file) {
            tw::showException("The file \"" + std::string(fileName ? fileName : "") +
                              "\" was not found.");
            return TW_ERR_VERSION;
        }
        const auto v = sys::readModuleVersion(*file);
        if (!v) {
            tw::showException("The version information of \"" + sys::pathToCp1252(*file) +
                              "\" cannot be read.");
            return TW_ERR_VERSION;
        }
        putText(v->text(), text, length);
        return 0;
    });
}

MV_API int32_t TW_GetFileMTime(const char* fileName, int32_t* year, int32_t* month, int32_t* day,
                               int32_t* hour, int32_t* minute, int32_t* second) {
    return sys::guardExport<int32_t>(0, "TW_GetFileMTime", [&]() -> int32_t {
        const std::string name = sys::cp1252ToUtf8(fileName ? fileName : "");
        if (name.empty()) return 0;
        std::error_code ec;
        fs::path p = sys::pathFromCp1252(fileName);
        if (!fs::exists(p, ec)) {
            // A module name such as "Plovkit.dll" is resolved as TW_GetFileVersion does.
            if (auto f = sys::findModuleFile(name)) p = *f;
        }
        std::tm t{};
        if (!localMTime(p, t)) return 0;
        if (year) *year = t.tm_year + 1900;
        if (month) *month = t.tm_mon + 1;
        if (day) *day = t.tm_mday;
        if (hour) *hour = t.tm_hour;
        if (minute) *minute = t.tm_min;
        if (second) *second = t.tm_sec;
        return 0;
    });
}

MV_API void TW_TimerStart(void) {
    gTimerStart.store(steadyNanos(), std::memory_order_relaxed);
}

MV_API double TW_TimerEnd(void) {
    return static_cast<double>(steadyNanos() - gTimerStart.load(std::memory_order_relaxed));
}

MV_API int32_t TW_Version(char* text, int32_t* length) {
    return sys::guardExport<int32_t>(0, "TW_Version", [&]() -> int32_t {
        const void* self = reinterpret_cast<const void*>(&TW_Version);
        const auto v = sys::ownVersion(self);
        std::string s = v ? v->text() : std::string("0.0.0.0");
        std::tm t{};
        char when[64] = "";
        if (localMTime(sys::modulePath(self), t)) {
            std::snprintf(when, sizeof when, "%02d.%02d.%04d %02d:%02d:%02d", t.tm_mday,
                          t.tm_mon + 1, t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
        }
        s += " Build ";
        s += when;
        putText(s, text, length);
        return 0;
    });
}
