// The raw frame decoders over any bytes: header, bubble part with its samples, both flow parts.
#include <vector>

#include "fuzz_support.h"
#include "rawdata.h"
#include "rawgen.h"

void fuzzInit() {}

void fuzzSeeds(const std::filesystem::path& dir) {
    rawgen::Scene scene = rawgen::Scene::demo();
    scene.probes[1] = {2, 0x96};
    scene.flowUlPerS = 1234;
    // The counter runs on across both layouts, so the six seeds get distinct names: firmware7
    // gives frame0 to frame2 and oldBoards frame3 to frame5.
    int n = 0;
    for (const rawgen::Layout& layout : {rawgen::Layout::firmware7(), rawgen::Layout::oldBoards()})
        for (uint32_t index : {0u, 250u, 1000u}) {
            const std::vector<uint8_t> f = rawgen::frame(scene, layout, index);
            fuzz::seed(dir, "frame" + std::to_string(n++),
                       {reinterpret_cast<const char*>(f.data()), f.size()});
        }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RawData raw;
    // One try spans all the decoders, so the first RvException skips those after it. Any other
    // exception type leaves the function and ends the run.
    try {
        raw.processBubbleRaw(data, size);
        raw.processFlowC1Raw(data, size);
        raw.processFlowC2Raw(data, size);
        HeaderData h;
        // The time is formatted only from a header that processHeader accepted.
        if (h.processHeader(data, size)) (void)h.timeAsString();
    } catch (const RvException&) {
        // a refused frame
    }
    return 0;
}
