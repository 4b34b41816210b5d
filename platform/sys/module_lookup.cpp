#include "module_lookup.h"

#include <link.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

#include "sys.h"

namespace fs = std::filesystem;

namespace sys {

namespace {

bool iEndsWith(std::string_view s, std::string_view suffix) {
    if (s.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(s[s.size() - suffix.size() + i])) !=
            std::tolower(static_cast<unsigned char>(suffix[i])))
            return false;
    }
    return true;
}

// Comparison key: lower case, underscores dropped.
std::string key(std::string_view s) {
    std::string k;
    for (char c : s) {
        if (c == '_') continue;
        k += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return k;
}

std::vector<fs::path> loadedModules() {
    std::vector<fs::path> out;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<std::vector<fs::path>*>(data)->emplace_back(info->dlpi_name);
            return 0;
        },
        &out);
    return out;
}

std::optional<fs::path> findIn(const fs::path& dir, const std::string& wanted) {
    std::error_code ec;
    if (dir.empty() || !fs::is_directory(dir, ec)) return std::nullopt;
    const fs::path exact = dir / wanted;
    if (fs::is_regular_file(exact, ec)) return exact;
    const std::string k = key(wanted);
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (key(it->path().filename().string()) == k && it->is_regular_file(ec)) return it->path();
    }
    return std::nullopt;
}

}  // namespace

std::string linuxModuleName(std::string_view name) {
    if (iEndsWith(name, ".dll")) {
        // "libUtilvo.dll" already carries the prefix.
        const std::string base(name.substr(0, name.size() - 4));
        const bool hasLib = base.size() > 3 && key(base.substr(0, 3)) == "lib";
        return (hasLib ? "" : "lib") + base + ".so";
    }
    if (iEndsWith(name, ".exe")) return std::string(name.substr(0, name.size() - 4));
    return std::string(name);
}

std::optional<fs::path> findModuleFile(std::string_view utf8Name) {
    std::string name(utf8Name);
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.empty()) return std::nullopt;
    std::error_code ec;
    if (name.find('/') != std::string::npos) {
        fs::path p = name;
        if (fs::is_regular_file(p, ec)) return p;
        p = p.parent_path() / linuxModuleName(p.filename().string());
        if (fs::is_regular_file(p, ec)) return p;
        return std::nullopt;
    }

    const std::string wanted = linuxModuleName(name);
    const std::string k = key(wanted);
    for (const auto& m : loadedModules()) {
        if (key(m.filename().string()) == k && fs::is_regular_file(m, ec)) return m;
    }
    std::vector<fs::path> dirs{sys::moduleDir(reinterpret_cast<const void*>(&findModuleFile)),
                               sys::programDir()};
    if (const char* lp = std::getenv("LD_LIBRARY_PATH")) {
        std::string_view rest(lp);
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            const auto part = rest.substr(0, colon);
            if (!part.empty()) dirs.emplace_back(std::string(part));
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    dirs.push_back(fs::current_path(ec));
    for (const auto& d : dirs) {
        if (auto f = findIn(d, wanted)) return f;
        if (wanted != name) {
            if (auto f = findIn(d, name)) return f;
        }
    }
    return std::nullopt;
}

}  // namespace sys
