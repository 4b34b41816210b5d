/*
 * Gives the fuzz targets their start-up, a work folder and whole-file reads and writes.
 * LLVMFuzzerInitialize runs the target's fuzzInit first, then either writes the seeds and ends the
 * process or returns so that inputs can follow. Input files go below the one folder from workDir,
 * while seeds go to the folder the caller names.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace fuzz {

namespace {
struct Work {
    fs::path path;
    Work() {
        const char* t = std::getenv("TMPDIR");
        // mkdtemp replaces the six X characters in place, so the template must be a writable
        // string. An unset or empty TMPDIR falls back to /tmp.
        std::string tmpl = std::string(t && *t ? t : "/tmp") + "/mv_fuzz_XXXXXX";
        if (::mkdtemp(tmpl.data())) path = tmpl;
    }
    ~Work() {
        // With an error code remove_all reports a failed deletion instead of throwing out of the
        // destructor. The path is empty when mkdtemp failed, and then nothing is removed.
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};
}  // namespace

const fs::path& workDir() {
    static Work w;
    return w.path;
}

fs::path inputFile(const uint8_t* data, size_t size, const std::string& name) {
    const fs::path p = workDir() / name;
    writeFile(p, std::string_view(reinterpret_cast<const char*>(data), size));
    return p;
}

std::string readFile(const fs::path& file) {
    // Binary mode keeps the bytes unchanged; a file that cannot be opened yields an empty string.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

void seedFrom(const fs::path& dir, const std::string& name, const fs::path& file) {
    seed(dir, name, readFile(file));
}

void seed(const fs::path& dir, const std::string& name, std::string_view bytes) {
    fs::create_directories(dir);
    writeFile(dir / name, bytes);
}

}  // namespace fuzz

// Present in a coverage build (fuzz/coverage) only.
extern "C" void __llvm_profile_reset_counters(void) __attribute__((weak));

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzInit();
    // What the set-up ran (the system's writers making a measurement, say) is not what the
    // inputs reach.
    if (__llvm_profile_reset_counters) __llvm_profile_reset_counters();
    if (const char* dir = std::getenv("MV_FUZZ_SEEDS"); dir && *dir) {
        fuzzSeeds(dir);
        // _Exit does not flush the stdio buffers, so pending output is flushed first.
        std::fflush(nullptr);
        std::_Exit(0);
    }
    return 0;
}
