// File, folder, path, time and version functions.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <system_error>

#include "filemask.h"
#include "libutilvo.h"
#include "module_lookup.h"
#include "sys.h"
#include "utv_internal.h"

namespace fs = std::filesystem;

namespace {

std::string gExt, gName, gPath;  // the last result of each path function
std::atomic<int64_t> gTimerStart{0}, gTimerEnd{0};

int64_t steadyNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Status of a path as the C library's 64-bit file status gives it: all zero when the file
// cannot be examined.
struct stat statOf(const char* path) {
    struct stat st {};
    if (::stat(utv::sysPath(path).c_str(), &st) != 0) st = {};
    return st;
}

// Fills the caller's out-pointers that are set.
void put(std::initializer_list<std::pair<int32_t*, int>> outs) {
    for (const auto& [p, v] : outs)
        if (p) *p = v;
}

bool copyFile(const fs::path& from, const fs::path& to, bool failIfExists) {
    std::error_code ec;
    if (!sys::copyFile(from, to, !failIfExists)) return false;
    // The system's copy keeps the modification time.
    const auto when = fs::last_write_time(from, ec);
    if (!ec) fs::last_write_time(to, when, ec);
    return true;
}

// The one error line of UTV_FileCopyEx, with the cause in errno.
int32_t copyFailed() {
    std::printf("error: %s\n", utv::lastSystemErrorText());
    std::fflush(stdout);
    return UTV_ERR_SYSTEM;
}

}  // namespace

namespace utv {

FileTime fileMTime(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) st = {};
    const time_t t = st.st_mtim.tv_sec;
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

int32_t fileVersion(const fs::path& file, char* buffer) {
    // A bare module name is found as the loader finds a library.
    const auto found = sys::findModuleFile(file.string());
    bool recordFound = false;
    const auto v = found ? sys::readModuleVersion(*found, &recordFound) : std::nullopt;
    if (!v) return recordFound ? UTV_ERR_VERSION_FAILED : UTV_ERR_NO_VERSION;
    if (buffer)
        std::snprintf(buffer, 24, "%d.%d.%d.%d", v->major & 0xFFFF, v->minor & 0xFFFF,
                      v->release & 0xFFFF, v->build & 0xFFFF);
    return UTV_OK;
}

}  // namespace utv

MV_API bool UTV_DirCreate(const char* folder) {
    return utv::guard(true, "UTV_DirCreate",
                      [&] { return ::mkdir(utv::sysPath(folder).c_str(), 0777) != 0; });
}

MV_API bool UTV_DirExists(const char* folder) {
    return utv::guard(false, "UTV_DirExists", [&] { return S_ISDIR(statOf(folder).st_mode); });
}

MV_API bool UTV_DirRemove(const char* folder) {
    return utv::guard(true, "UTV_DirRemove",
                      [&] { return ::rmdir(utv::sysPath(folder).c_str()) != 0; });
}

MV_API bool UTV_FileExists(const char* path) {
    return utv::guard(false, "UTV_FileExists", [&] {
        struct stat st {};
        return ::lstat(utv::sysPath(path).c_str(), &st) == 0;
    });
}

MV_API bool UTV_FileRemove(const char* path) {
    return utv::guard(false, "UTV_FileRemove",
                      [&] { return ::unlink(utv::sysPath(path).c_str()) == 0; });
}

MV_API bool UTV_FileCopy(const char* source, const char* target, bool failIfExists) {
    return utv::guard(false, "UTV_FileCopy", [&] {
        return copyFile(utv::sysPath(source), utv::sysPath(target), failIfExists);
    });
}

MV_API int32_t UTV_FileCopyEx(const char* sourceFolder, const char* targetFolder,
                              const char* mask) {
    return utv::guard<int32_t>(UTV_ERR_SYSTEM, "UTV_FileCopyEx", [&]() -> int32_t {
        const std::string src = utv::str(sourceFolder), dst = utv::str(targetFolder);
        // An empty folder text names no folder (its pattern would search the root).
        if (src.empty()) {
            errno = ENOENT;
            return copyFailed();
        }
        // The pattern: the folder, one separator unless it ends in one, and the mask; its
        // last component is the mask the folder before it is searched with.
        std::string pattern = src;
        if (pattern.back() != '/' && pattern.back() != '\\') pattern += '/';
        pattern += utv::str(mask);
        const auto slash = pattern.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : pattern.substr(0, slash + 1);
        const std::string fileMask = pattern.substr(slash == std::string::npos ? 0 : slash + 1);
        for (const sys::MaskMatch& m :
             sys::listMatches(sys::pathFromCp1252(folder), sys::utf8ToCp1252(fileMask))) {
            if (m.isDirectory) continue;
            const std::string name = sys::utf8ToCp1252(m.name);
            if (!copyFile(sys::pathFromCp1252(src + "/" + name),
                          sys::pathFromCp1252(dst + "/" + name), false))
                return copyFailed();
        }
        return UTV_OK;
    });
}

MV_API const char* UTV_FileGetExt(const char* path) {
    return utv::guard<const char*>("", "UTV_FileGetExt", [&] {
        const std::string_view p = path ? path : "";
        const size_t slash = p.rfind('/'), back = p.rfind('\\'), dot = p.rfind('.');
        gExt.clear();
        size_t sep = std::string_view::npos;
        if (slash != std::string_view::npos) sep = slash;
        if (back != std::string_view::npos) sep = std::min(sep, back);
        const bool dotBeforeSep =
            sep != std::string_view::npos && (dot == std::string_view::npos || dot < sep);
        if (!dotBeforeSep && dot != std::string_view::npos) {
            for (char c : p.substr(dot + 1))
                gExt += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
        return gExt.c_str();
    });
}

MV_API const char* UTV_FileGetName(const char* path, int32_t) {
    return utv::guard<const char*>("", "UTV_FileGetName", [&] {
        const std::string_view p = path ? path : "";
        size_t sep = p.rfind('/');
        if (sep == std::string_view::npos) sep = p.rfind('\\');
        gName = sep == std::string_view::npos ? std::string(p) : std::string(p.substr(sep + 1));
        return gName.c_str();
    });
}

MV_API const char* UTV_FileGetPath(const char* path) {
    return utv::guard<const char*>("", "UTV_FileGetPath", [&] {
        const std::string_view p = path ? path : "";
        size_t sep = p.rfind('/');
        if (sep == std::string_view::npos) sep = p.rfind('\\');
        gPath =
            sep == std::string_view::npos ? std::string(".") : std::string(p.substr(0, sep + 1));
        return gPath.c_str();
    });
}

MV_API int64_t UTV_FileSize(const char* path) {
    return utv::guard<int64_t>(0, "UTV_FileSize",
                               [&] { return static_cast<int64_t>(statOf(path).st_size); });
}

MV_API void UTV_GetFileMTime(const char* path, int32_t* year, int32_t* month, int32_t* day,
                             int32_t* hour, int32_t* minute, int32_t* second) {
    utv::guardVoid("UTV_GetFileMTime", [&] {
        const utv::FileTime t = utv::fileMTime(utv::sysPath(path));
        put({{year, t.year},
             {month, t.month},
             {day, t.day},
             {hour, t.hour},
             {minute, t.minute},
             {second, t.second}});
    });
}

MV_API int32_t UTV_GetFileVersion(const char* path, char* buffer) {
    return utv::guard<int32_t>(UTV_ERR_VERSION_FAILED, "UTV_GetFileVersion",
                               [&] { return utv::fileVersion(utv::sysPath(path), buffer); });
}

MV_API bool UTV_GetCurrentDirectory(char* buffer) {
    return utv::guard(true, "UTV_GetCurrentDirectory", [&] {
        if (!buffer) return true;
        std::error_code ec;
        const std::string cwd = sys::pathToCp1252(fs::current_path(ec));
        // A folder beyond the 260-byte limit gives the empty text.
        if (ec || cwd.size() > 259)
            buffer[0] = '\0';
        else
            std::memcpy(buffer, cwd.c_str(), cwd.size() + 1);
        return true;
    });
}

MV_API bool UTV_SetCurrentDirectory(const char* folder) {
    return utv::guard(false, "UTV_SetCurrentDirectory",
                      [&] { return ::chdir(utv::sysPath(folder).c_str()) == 0; });
}

MV_API void UTV_DateTime(int32_t* year, int32_t* month, int32_t* day, int32_t* hour,
                         int32_t* minute, int32_t* second, int32_t* millisecond) {
    utv::guardVoid("UTV_DateTime", [&] {
        const sys::LocalTime t = sys::utcNow();
        put({{year, t.year},
             {month, t.month},
             {day, t.day},
             {hour, t.hour},
             {minute, t.minute},
             {second, t.second},
             {millisecond, t.millisecond}});
    });
}

MV_API void UTV_TimerStart(void) {
    gTimerStart.store(steadyNanos());
}

MV_API double UTV_TimerEnd(void) {
    gTimerEnd.store(steadyNanos());
    return static_cast<double>(gTimerEnd.load() - gTimerStart.load());
}
