// A raw-data file replayed as the file simulation does: its records counted and read one after
// the other (with the replay's steps, forwards and back), each frame decoded.
#include <array>

#include "fuzz_support.h"
#include "rawdata.h"
#include "rawdata_file.h"
#include "rawgen.h"

void fuzzInit() {}

void fuzzSeeds(const std::filesystem::path& dir) {
    const std::filesystem::path f = fuzz::workDir() / "seed.rawvo3";
    if (rawgen::writeRawFile(f, rawgen::Scene::demo(), rawgen::Layout::firmware7(), 3))
        fuzz::seedFrom(dir, "three_frames.rawvo3", f);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = fuzz::inputFile(data, size, "input.rawvo3").string();
    const int64_t count = rawfile::recordCount(file.c_str());
    if (count < 0) return 0;
    std::array<uint8_t, rawfile::kRecordSize> record{};
    for (int32_t step : {0, 2, -1}) {
        uint32_t index = 1;
        for (int n = 0; n < 8; ++n) {
            const rawfile::ReadResult r = rawfile::readRecord(file.c_str(), index, record.data());
            if (r.opened && r.bytes == record.size()) {
                RawData raw;
                try {
                    raw.processBubbleRaw(record.data(), record.size());
                    raw.processFlowC1Raw(record.data(), record.size());
                } catch (const RvException&) {
                }
            }
            const rawfile::SimStep s = rawfile::nextSimRecord(index, count, step);
            if (s.last) break;
            index = s.next;
        }
    }
    return 0;
}
