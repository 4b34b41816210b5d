#pragma once
// Helpers of libUtilvo's tests: a temporary folder of the test's own and small file tools.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "temp_dir.h"

namespace utvtest {

namespace fs = std::filesystem;

struct TempDir : mvtest::TempDir {
    TempDir() : mvtest::TempDir("utilvo_test") {}
};

inline std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// Output and exit status of a command line made of fixed words and quoted paths.
inline int capture(const std::string& command, std::string* out = nullptr) {
    FILE* f = ::popen((command + " 2>&1").c_str(), "r");
    if (!f) return -1;
    std::string text;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    const int status = ::pclose(f);
    if (out) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

}  // namespace utvtest
