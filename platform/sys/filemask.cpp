#include "filemask.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>

namespace sys {

namespace {

char fold(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool match(std::string_view s, std::string_view m) {
    size_t si = 0, mi = 0, starM = std::string_view::npos, starS = 0;
    while (si < s.size()) {
        if (mi < m.size() && (m[mi] == '?' || (m[mi] != '*' && fold(m[mi]) == fold(s[si])))) {
            ++si;
            ++mi;
        } else if (mi < m.size() && m[mi] == '*') {
            starM = mi++;
            starS = si;
        } else if (starM != std::string_view::npos) {
            mi = starM + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    while (mi < m.size() && m[mi] == '*') ++mi;
    return mi == m.size();
}

}  // namespace

bool matchesMask(std::string_view name, std::string_view mask) {
    if (match(name, mask)) return true;
    // A mask ending in ".*" also takes names without any dot ("*.*", "data.*").
    if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*" &&
        name.find('.') == std::string_view::npos)
        return match(name, mask.substr(0, mask.size() - 2));
    return false;
}

std::vector<MaskMatch> listMatches(const std::filesystem::path& folder, std::string_view mask) {
    std::vector<MaskMatch> out;
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return out;
    while (dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == ".." || !matchesMask(name, mask)) continue;
        MaskMatch m;
        m.name = std::string(name);
        struct stat st {};
        if (::stat((folder / m.name).c_str(), &st) == 0) m.isDirectory = S_ISDIR(st.st_mode);
        out.push_back(std::move(m));
    }
    ::closedir(d);
    return out;
}

}  // namespace sys
