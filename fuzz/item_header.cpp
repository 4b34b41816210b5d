// The item header of the measurement and item files: every item walked, named items looked up.
#include "fuzz_support.h"
#include "mv_files.h"

void fuzzInit() {}

void fuzzSeeds(const std::filesystem::path& dir) {
    o_header h;
    h.add("Blockfileversion", "2.0");
    h.add("Devanz", "3");
    h.add("AbsStartDateTime_Value", "45358.75");
    h.add("name", "Müller");
    const std::filesystem::path f = fuzz::workDir() / "seed.hdr";
    if (h.fnew(f.string())) {
        h.fclose();
        fuzz::seedFrom(dir, "header", f);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = fuzz::inputFile(data, size).string();
    o_header h;
    // A file that fopen refuses ends the input here, before any item is read.
    if (!h.fopen(file)) return 0;
    int pos = 0;
    // The walk stops once pos has passed h.off. The limit of kDataSize calls ends it even if a
    // call leaves pos where it was.
    for (int n = 0; n < o_header::kDataSize && pos <= h.off; ++n) (void)h.get_nextvalue(pos);
    for (const char* name : {"Blockfileversion", "Devanz", "AbsStartDateTime_Value", "name"}) {
        // Both lookups search from the start of the header, not from wherever the call before left
        // pos.
        pos = 0;
        (void)h.get_value(pos, name);
        pos = 0;
        (void)h.get_string(pos, name);
    }
    h.fclose();
    return 0;
}
