// libUtilvo's 7z extraction of any bytes into a fresh folder, through the export the importers
// call; the extraction's own time bound stops an archive the reader never finishes. The
// extraction runs in a child process, where the fuzzer sees nothing, so unless the child was
// stopped the same extraction (the checks of the entries, then the writing) also runs here, in
// the fuzzer's own process, into a folder of its own.
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "fuzz_support.h"
#include "libutilvo.h"
#include "utilvo_7z_seeds.h"
#include "utv_7z_entries.h"

namespace fs = std::filesystem;

void fuzzInit() {
    ::setenv("UTV_7Z_TIME_LIMIT_MS", "3000", 1);
    fuzz::namesAsUtf8();
}

void fuzzSeeds(const fs::path& dir) {
    const fs::path src = fuzz::archiveSeedFolder();
    for (int level : {0, 5}) {
        const fs::path arc = fuzz::workDir() / ("seed" + std::to_string(level) + ".7z");
        if (UTV_7zCompress(src.c_str(), arc.c_str(), level, false) == UTV_OK)
            fuzz::seedFrom(dir, arc.filename().string(), arc);
    }
}

namespace {

class Quiet : public utv::ExtractReport {
  public:
    void total(uint64_t) override {}
    void made(const fs::path&) override {}
    void progress(uint64_t, const std::string&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path arc = fuzz::inputFile(data, size, "input.7z");
    const fs::path out = fuzz::workDir() / "out", here = fuzz::workDir() / "here";
    std::error_code ec;
    fs::remove_all(out, ec);
    fs::create_directories(out);
    UTV_7zDecompress(arc.c_str(), out.c_str(), false);
    // A child that died (a sanitizer report there) leaves no result: a fault of the reader.
    if (std::strstr(UTV_7zMessage(), "ended without a result")) std::abort();
    fs::remove_all(out, ec);
    if (ec) std::abort();  // the owner could not remove what was made
    if (std::strstr(UTV_7zMessage(), "was stopped")) return 0;  // the reader is stuck in it
    try {
        utv::ArchiveEntries listing(arc), entries(arc);
        Quiet quiet;
        utv::extractEntries(listing, entries, here, "input.7z", quiet);
    } catch (const std::exception&) {
        // a refused entry or a damaged archive
    }
    // Nothing was written beside the target folder.
    for (const auto& e : fs::directory_iterator(fuzz::workDir()))
        if (e.path() != arc && e.path() != here) std::abort();
    fs::remove_all(here, ec);
    if (ec) std::abort();
    return 0;
}
