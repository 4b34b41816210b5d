// What both archive targets start from: names read as UTF-8, as the extraction's child reads
// them, and a folder of the kinds of files the system archives.
#pragma once

#include <locale.h>

#include <filesystem>
#include <string>

#include "fuzz_support.h"

namespace fuzz {

inline void namesAsUtf8() {
    if (locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr)))
        uselocale(loc);
}

// A measurement's raw file, a record in a subfolder and an empty file; gives the folder.
inline std::filesystem::path archiveSeedFolder() {
    const std::filesystem::path src = workDir() / "seedsrc";
    std::filesystem::create_directories(src / "sub");
    writeFile(src / "a.rvdf", std::string(3000, 'a') + "header=1\r");
    writeFile(src / "sub/P_1.trx", "trx bytes");
    writeFile(src / "empty", "");
    return src;
}

}  // namespace fuzz
