// File and path functions over std::filesystem. Names arrive and leave as Windows-1252.
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "export_guard.h"
#include "runvel.h"
#include "sys.h"

namespace fs = std::filesystem;

namespace {

fs::path P(const char* s) {
    return sys::pathFromCp1252(s ? s : "");
}
std::string S(const char* s) {
    return s ? s : "";
}

// Returns the text from a per-thread buffer kept for each function.
template <int Slot>
const char* keep(std::string s) {
    thread_local std::string buf;
    buf = std::move(s);
    return buf.c_str();
}
template <int Slot>
const char* keepPath(const fs::path& p) {
    return keep<Slot>(sys::pathToCp1252(p));
}

int32_t flag(bool b) {
    return b ? 1 : 0;
}

template <class F>
int32_t guardFlag(const char* name, F&& f) {
    return sys::guardExport<int32_t>(0, name, [&] { return flag(f()); });
}

// Windows-1252 letters change case as Latin-1 does (0xC0..0xDE <-> 0xE0..0xFE, not 0xD7/0xF7).
char lower1252(unsigned char c) {
    if (c < 0x80) return static_cast<char>(std::tolower(c));
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char>(c + 0x20);
    return static_cast<char>(c);
}
char upper1252(unsigned char c) {
    if (c < 0x80) return static_cast<char>(std::toupper(c));
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char>(c - 0x20);
    return static_cast<char>(c);
}

}  // namespace

MV_API int64_t FileSize(const char* path) {
    return sys::guardExport<int64_t>(0, "FileSize", [&]() -> int64_t {
        std::error_code ec;
        const auto n = fs::file_size(P(path), ec);
        return ec ? 0 : static_cast<int64_t>(n);
    });
}

MV_API int64_t FileAge(const char* path) {
    struct stat st {};
    if (::stat(P(path).c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_mtim.tv_sec);
}

MV_API int32_t FileExists(const char* path) {
    return guardFlag("FileExists", [&] {
        std::error_code ec;
        return fs::is_regular_file(P(path), ec);
    });
}

MV_API int32_t DirectoryExists(const char* path) {
    return guardFlag("DirectoryExists", [&] {
        std::error_code ec;
        return fs::is_directory(P(path), ec);
    });
}

MV_API int32_t ForceDirectories(const char* path) {
    return guardFlag("ForceDirectories", [&] {
        std::error_code ec;
        fs::create_directories(P(path), ec);
        return fs::is_directory(P(path), ec);
    });
}

MV_API int32_t FileGetAttr(const char* path) {
    struct stat st {};
    if (::stat(P(path).c_str(), &st) != 0) return -1;
    int32_t a = S_ISDIR(st.st_mode) ? 0x10 : 0x20;
    if (::access(P(path).c_str(), W_OK) != 0) a |= 0x01;
    return a;
}

MV_API int32_t FileIsReadOnly(const char* path) {
    const int32_t a = FileGetAttr(path);
    return flag(a >= 0 && (a & 0x01));
}

MV_API int32_t DelFile(const char* path) {
    return guardFlag("DelFile", [&] {
        std::error_code ec;
        return fs::is_regular_file(P(path), ec) && fs::remove(P(path), ec);
    });
}

MV_API int32_t RenameFile(const char* oldName, const char* newName) {
    return guardFlag("RenameFile", [&] {
        std::error_code ec;
        if (fs::exists(P(newName), ec)) return false;
        fs::rename(P(oldName), P(newName), ec);
        return !ec;
    });
}

MV_API int32_t SetCurrentDir(const char* dir) {
    return guardFlag("SetCurrentDir", [&] {
        std::error_code ec;
        fs::current_path(P(dir), ec);
        return !ec;
    });
}

MV_API int32_t CreateDir(const char* dir) {
    return guardFlag("CreateDir", [&] {
        std::error_code ec;
        return fs::create_directory(P(dir), ec);
    });
}

MV_API int32_t RemoveDir(const char* dir) {
    return guardFlag("RemoveDir", [&] {
        std::error_code ec;
        return fs::is_directory(P(dir), ec) && fs::remove(P(dir), ec);
    });
}

MV_API int32_t IsRelativePath(const char* path) {
    return flag(P(path).is_relative());
}

MV_API const char* LowerCase(const char* text) {
    std::string s = S(text);
    std::transform(s.begin(), s.end(), s.begin(),
                   [](char c) { return lower1252(static_cast<unsigned char>(c)); });
    return keep<1>(std::move(s));
}

MV_API const char* UpperCase(const char* text) {
    std::string s = S(text);
    std::transform(s.begin(), s.end(), s.begin(),
                   [](char c) { return upper1252(static_cast<unsigned char>(c)); });
    return keep<2>(std::move(s));
}

MV_API const char* ChangeFileExt(const char* fileName, const char* ext) {
    fs::path p = P(fileName);
    p.replace_extension(P(ext));
    return keepPath<3>(p);
}

MV_API const char* ChangeFilePath(const char* fileName, const char* path) {
    return keepPath<4>(P(path) / P(fileName).filename());
}

MV_API const char* ExtractFilePath(const char* fileName) {
    const std::string s = S(fileName);
    const auto slash = s.find_last_of('/');
    return keep<5>(slash == std::string::npos ? std::string() : s.substr(0, slash + 1));
}

MV_API const char* ExtractFileDir(const char* fileName) {
    const std::string s = S(fileName);
    const auto slash = s.find_last_of('/');
    if (slash == std::string::npos) return keep<6>({});
    return keep<6>(slash == 0 ? std::string("/") : s.substr(0, slash));
}

MV_API const char* ExtractFileDrive(const char*) {
    return "";
}

MV_API const char* ExtractFileName(const char* fileName) {
    const std::string s = S(fileName);
    const auto slash = s.find_last_of('/');
    return keep<7>(slash == std::string::npos ? s : s.substr(slash + 1));
}

MV_API const char* ExtractFileExt(const char* fileName) {
    return keepPath<8>(P(fileName).extension());
}

MV_API const char* ExpandFileName(const char* fileName) {
    std::error_code ec;
    return keepPath<9>(fs::absolute(P(fileName), ec).lexically_normal());
}

MV_API const char* ExpandUNCFileName(const char* fileName) {
    std::error_code ec;
    return keepPath<10>(fs::absolute(P(fileName), ec).lexically_normal());
}

MV_API const char* ExtractRelativePath(const char* baseName, const char* destName) {
    std::error_code ec;
    const fs::path base = fs::absolute(P(ExtractFilePath(baseName)), ec);
    const fs::path dest = fs::absolute(P(destName), ec);
    return keepPath<11>(dest.lexically_relative(base));
}

MV_API const char* ExtractShortPathName(const char* fileName) {
    return keep<12>(S(fileName));
}

MV_API const char* FileSearch(const char* name, const char* dirList) {
    return sys::guardExport<const char*>("", "FileSearch", [&]() -> const char* {
        std::error_code ec;
        const fs::path n = P(name);
        if (fs::is_regular_file(n, ec)) return keepPath<13>(n);
        std::string list = S(dirList);
        std::replace(list.begin(), list.end(), ':', ';');
        size_t start = 0;
        while (start <= list.size()) {
            const auto end = list.find(';', start);
            const std::string dir = list.substr(start, end - start);
            if (!dir.empty() && fs::is_regular_file(P(dir.c_str()) / n, ec))
                return keepPath<13>(P(dir.c_str()) / n);
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return keep<13>({});
    });
}

MV_API int32_t RvTouch(const char* fileName) {
    return guardFlag("RvTouch", [&] {
        const fs::path p = P(fileName);
        std::error_code ec;
        if (!fs::exists(p, ec)) sys::claimFile(p);
        return ::utime(p.c_str(), nullptr) == 0;
    });
}
