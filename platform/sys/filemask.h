#pragma once
// File masks as the original platform matches them: "*" any run, "?" one character, letter
// case ignored, and "*.*" also matching names without a dot.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sys {

bool matchesMask(std::string_view name, std::string_view mask);

struct MaskMatch {
    std::string name;  // file name within the folder (UTF-8)
    bool isDirectory = false;
};
// The entries of folder whose names match mask, in the order the folder lists them ("." and
// ".." never). A folder that cannot be read gives none.
std::vector<MaskMatch> listMatches(const std::filesystem::path& folder, std::string_view mask);

}  // namespace sys
