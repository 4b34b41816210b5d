#pragma once
// Helpers shared by the units of libUtilvo.

#include <filesystem>
#include <string>
#include <string_view>

#include "export_guard.h"
#include "sys.h"

namespace utv {

inline std::string str(const char* s) {
    return s ? s : "";
}
// A Windows-1252 path from the caller as a file-system path.
inline std::filesystem::path sysPath(const char* cp1252) {
    return sys::pathFromCp1252(cp1252 ? cp1252 : "");
}

// The thread's last system error as text: "no error" for 0, else the English text without
// a line break (empty when the system has none). The text lives in a module buffer.
const char* lastSystemErrorText();

// Local date and time of a file's modification (all zero status for a file that cannot be
// examined, so the time value 0).
struct FileTime {
    int year, month, day, hour, minute, second;
};
FileTime fileMTime(const std::filesystem::path& file);

// "%d.%d.%d.%d" of a file's version record into buffer (24 bytes); 0, -64996 or -64995.
int32_t fileVersion(const std::filesystem::path& file, char* buffer);

// No exception leaves an export: a failure becomes the given result.
template <class R, class F>
R guard(R failure, const char* name, F&& body) noexcept {
    return sys::guardExport<R>(failure, name, std::forward<F>(body));
}
template <class F>
void guardVoid(const char* name, F&& body) noexcept {
    sys::guardVoid(name, std::forward<F>(body));
}

}  // namespace utv

namespace utv {

// A caller's zero-terminated UTF-16 text (null gives the empty text).
inline std::u16string u16(const char16_t* s) {
    return s ? std::u16string(s) : std::u16string();
}

}  // namespace utv
