#pragma once
// Shared by the fuzz targets. Each target defines fuzzInit (once, before the first input) and
// fuzzSeeds (writes its seed corpus with the system's own writers) besides
// LLVMFuzzerTestOneInput. With MV_FUZZ_SEEDS set to a folder, a target writes its seeds there
// and ends.

#include <algorithm>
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

// An input read as bytes and texts; past its end, zeros and empty texts.
class Reader {
  public:
    explicit Reader(std::string_view bytes) : b_(bytes) {}
    bool more() const { return at_ < b_.size(); }
    uint8_t byte() { return at_ < b_.size() ? uint8_t(b_[at_++]) : 0; }
    // The next n bytes, fewer at the input's end.
    std::string bytes(size_t n) {
        const size_t from = std::min(at_, b_.size());
        std::string t(b_.substr(from, std::min(n, b_.size() - from)));
        at_ += t.size();
        return t;
    }
    // A text of a 1-byte length and its bytes.
    std::string text() { return bytes(byte()); }

  private:
    std::string_view b_;
    size_t at_ = 0;
};

}  // namespace fuzz
