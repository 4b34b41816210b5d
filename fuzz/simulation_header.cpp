// The header of a simulated-data file (a raw-data file a simulation replays): read for each
// board as a simulated measurement's start reads it, the board's firmware line and its probe
// record, then the probe shown on the board's channel frame and on the status screen.
#include <filesystem>

#include "fuzz_support.h"
#include "rawgen.h"
#include "screens_support.h"
#include "ufr_channelmess.h"

namespace fs = std::filesystem;

namespace {

struct Env : ScreensTest {
    void TestBody() override {}
    void up() { SetUp(); }
};
Env* env = nullptr;

fs::path simFile() {
    return fuzz::workDir() / "sim0.rawvo3";
}

}  // namespace

void fuzzInit() {
    env = new Env;
    env->up();
}

void fuzzSeeds(const fs::path& dir) {
    // Raw-data files of a bubble probe and of a flow sensor, as recorded.
    rawgen::Scene scene = rawgen::Scene::demo();
    for (const int type : {1, 2}) {
        scene.probes[0].measureType = type;
        const fs::path f = fuzz::workDir() / "seed.rawvo3";
        if (!rawgen::writeRawFile(f, scene, rawgen::Layout::firmware7(), 1)) std::abort();
        fuzz::seedFrom(dir, type == 1 ? "bubble.rawvo3" : "flow.rawvo3", f);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::inputFile(data, size, simFile().filename().string());
    trx->allchavar.simdat = simFile().string();
    if (trx->set_simdats(trx->allchavar.simdat) > 0 && trx->get_simdatheaders() > 0) {
        Tfr_channelmess* frames[] = {f_mess->fr_channelmess1, f_mess->fr_channelmess2,
                                     f_mess->fr_channelmess3};
        for (size_t k = 0; k < 3; ++k) frames[k]->set_messchannel(trx->boardchannels[k]->vex.get());
        f_status->init();
    }
    return 0;
}
