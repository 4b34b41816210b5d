#pragma once
// Finds the file behind a module name as the loader would: a bare "Name.dll" maps to
// "libName.so", compared without regard to case or underscores, as file names on the
// original platform are matched.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sys {

// Linux file name for an original-platform module name ("Plovkit.dll" -> "libPlovkit.so",
// "libUtilvo.dll" -> "libUtilvo.so", "tool.exe" -> "tool"); other names are returned unchanged.
std::string linuxModuleName(std::string_view name);

// A name with a folder is taken as a path (relative to the current folder). A bare name is
// searched in the loaded modules, the folder of the library that holds this code, the
// program folder, LD_LIBRARY_PATH and the current folder, in that order.
std::optional<std::filesystem::path> findModuleFile(std::string_view utf8Name);

}  // namespace sys
