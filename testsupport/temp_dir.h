#pragma once
// A fresh folder below the temporary folder for one test, removed with everything in it
// (also what a test made unwritable) when the test ends.

#include <filesystem>
#include <string>

namespace mvtest {

class TempDir {
  public:
    explicit TempDir(const std::string& prefix = "mv_test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // 8-bit name of an entry below the folder.
    std::string file(const std::string& name) const;
    // The folder's name with a trailing "/".
    std::string folder() const;

  private:
    std::filesystem::path path_;
};

}  // namespace mvtest
