#pragma once
// A small file system of a test's own, in the test's process: a tmpfs of a given size mounted
// on a folder (only root can mount; otherwise `mounted` is false and `why` says so), which the
// test may grow or shrink while files on it stay open. Unmounted when the object goes, and
// when the process is stopped (SIGTERM, SIGINT, SIGHUP) while it is mounted.

#include <cstdint>
#include <filesystem>
#include <string>

namespace mvtest {

class SmallFs {
  public:
    SmallFs(const std::filesystem::path& folder, uint64_t bytes);
    ~SmallFs();
    SmallFs(const SmallFs&) = delete;
    SmallFs& operator=(const SmallFs&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    const std::filesystem::path& path() const { return path_; }
    // New size in bytes; false when the file system refuses it.
    bool resize(uint64_t bytes);

  private:
    std::filesystem::path path_;
    bool mounted_ = false;
    int slot_ = -1;
    std::string why_;
};

}  // namespace mvtest
