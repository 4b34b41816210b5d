// One frame of the calculation library for a bubble probe and for a flow sensor, beside a
// bare 2048-point single-precision FFTW transform (interleaved, planned from the machine's
// wisdom). Ends with the medians of the runs' ratios of minima of the frames to the bare
// transform: with the machine's wisdom, then from a process without it.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <array>
#include <vector>

#include "bench_fftw.h"
#include "bench_ratios.h"
#include "quen.h"
#include "raw_frame_layout.h"
#include "rawgen.h"
#include "ut_quen.h"

namespace {

std::vector<std::vector<uint8_t>> makeFrames(const rawgen::Scene& s, uint32_t n) {
    std::vector<std::vector<uint8_t>> f;
    for (uint32_t i = 0; i < n; ++i) f.push_back(rawgen::frame(s, rawgen::Layout::firmware7(), i));
    return f;
}

void runFrames(benchmark::State& state, const std::vector<std::vector<uint8_t>>& frames) {
    _quen_init();
    std::array<float, ut_quen::algolen> algo{};
    ut_quen::set_standard_algovalues(algo.data(), 2.0);
    _quen_setpara(0, algo.data());
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& f = frames[i++ % frames.size()];
        benchmark::DoNotOptimize(_quen_calc(
            0, true, f.data(), reinterpret_cast<const uint16_t*>(f.data() + rawframe::kIBlock),
            reinterpret_cast<const uint16_t*>(f.data() + rawframe::kQBlock)));
    }
    _quen_free();
}

}  // namespace

static void BM_QuenCalcBubbleFrame(benchmark::State& state) {
    rawgen::Scene s;  // bubble probe on connector 1
    s.seed = 11;
    for (int k = 0; k < 50; ++k)
        s.bubbles.push_back({15.0 + 37.0 * k, 60.0 + 40.0 * (k % 5), 1500, 1.0});
    runFrames(state, makeFrames(s, 50));
}
BENCHMARK(BM_QuenCalcBubbleFrame);

static void BM_QuenCalcFlowFrame(benchmark::State& state) {
    rawgen::Scene s;
    s.probes[0] = {rawframe::kTypeFlow, 150};
    s.flowUlPerS = 1500;
    runFrames(state, makeFrames(s, 50));
}
BENCHMARK(BM_QuenCalcFlowFrame);

static void BM_Fftw2048Forward(benchmark::State& state) {
    mvbench::BarePlan& p = mvbench::bare(2048);
    for (auto _ : state) {
        fftwf_execute(p.fwd);
        benchmark::DoNotOptimize(p.out[0][0]);
    }
}
BENCHMARK(BM_Fftw2048Forward);

int main(int argc, char** argv) {
    mvbench::prepareBare({2048});
    const int rc = mvbench::runWithRatios(
        argc, argv,
        {{"BM_QuenCalcBubbleFrame", "BM_Fftw2048Forward", 10},
         {"BM_QuenCalcFlowFrame", "BM_Fftw2048Forward", 0}},
        mvbench::withoutWisdom() ? " [without wisdom]" : " [with the machine's wisdom]");
    mvbench::runWithoutWisdom(argv, "Quen|Fftw");
    return rc;
}
