#pragma once
// Shared by the fuzz targets. Each target defines fuzzInit (once, before the first input) and
// fuzzSeeds (writes its seed corpus with the system's own writers) besides
// LLVMFuzzerTestOneInput. With MV_FUZZ_SEEDS set to a folder, a target writes its seeds there
// and ends.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

void fuzzInit();
void fuzzSeeds(const std::filesystem::path& dir);

namespace fuzz {

// A folder of the process's own, removed at its end.
const std::filesystem::path& workDir();
// The input as the file name below the work folder; its path.
std::filesystem::path inputFile(const uint8_t* data, size_t size,
                                const std::string& name = "input");
std::string readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, std::string_view bytes);
// A seed of the corpus folder: the bytes of a file the system wrote.
void seedFrom(const std::filesystem::path& dir, const std::string& name,
              const std::filesystem::path& file);
void seed(const std::filesystem::path& dir, const std::string& name, std::string_view bytes);

}  // namespace fuzz
