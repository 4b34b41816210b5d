// One frame of the calculation library for a bubble probe and for a flow sensor, beside a
// bare 2048-point single-precision FFTW transform (interleaved, FFTW_MEASURE). Ends with the
// frames' ratios of minima to the bare transform.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <array>
#include <vector>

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
        benchmark::DoNotOptimize(
            _quen_calc(0, true, f.data(),
                       reinterpret_cast<const uint16_t*>(f.data() + rawframe::kIBlock),
                       reinterpret_cast<const uint16_t*>(f.data() + rawframe::kQBlock)));
    }
    _quen_free();
}

}  // namespace

static void BM_QuenCalcBubbleFrame(benchmark::State& state) {
    rawgen::Scene s;  // bubble probe on connector 1
    s.seed = 11;
    for (int k = 0; k < 50; ++k) s.bubbles.push_back({15.0 + 37.0 * k, 60.0 + 40.0 * (k % 5), 1500, 1.0});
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
    fftwf_complex* in = fftwf_alloc_complex(2048);
    fftwf_complex* out = fftwf_alloc_complex(2048);
    fftwf_plan p = fftwf_plan_dft_1d(2048, in, out, FFTW_FORWARD, FFTW_MEASURE);
    for (int k = 0; k < 2048; ++k) {
        in[k][0] = static_cast<float>(k % 17);
        in[k][1] = static_cast<float>(k % 5);
    }
    for (auto _ : state) {
        fftwf_execute(p);
        benchmark::DoNotOptimize(out[0][0]);
    }
    fftwf_destroy_plan(p);
    fftwf_free(in);
    fftwf_free(out);
}
BENCHMARK(BM_Fftw2048Forward);

int main(int argc, char** argv) {
    return mvbench::runWithRatios(argc, argv,
                                  {{"BM_QuenCalcBubbleFrame", "BM_Fftw2048Forward", 12},
                                   {"BM_QuenCalcFlowFrame", "BM_Fftw2048Forward", 0}});
}
