// The detector's transform pair beside two bare FFTW 1024-point plans (goal: at most 1.2x),
// its smoothing convolution with kernel 10 beside one bare transform (goal: at most 2x), and
// a whole frame (intake and a mode-0 run). The bare plans run on interleaved data in FFTW's
// own buffers, planned from the machine's wisdom. Ends with the medians of the runs' ratios
// of minima.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <vector>

#include "bdfft.h"
#include "bench_fftw.h"
#include "bench_ratios.h"
#include "libbubdetector.h"
#include "rawgen.h"
#include "vokfilter.h"

namespace {

constexpr int kN = 1024;

void fill(float* re, float* im) {
    for (int k = 0; k < kN; ++k) {
        re[k] = std::sin(0.01f * k) * 100;
        im[k] = std::cos(0.03f * k) * 100;
    }
}

// Runs `body` per iteration.
template <class F>
void timed(benchmark::State& state, F&& body) {
    for (auto _ : state) {
        body();
        benchmark::ClobberMemory();
    }
}

void BM_BareTransformPair(benchmark::State& state) {
    mvbench::BarePlan& p = mvbench::bare(kN);
    timed(state, [&] {
        fftwf_execute(p.fwd);
        fftwf_execute(p.inv);
    });
}
BENCHMARK(BM_BareTransformPair);

void BM_DetectorTransformPair(benchmark::State& state) {
    std::vector<float> i(kN), q(kN), bufs(6 * kN);
    fill(i.data(), q.data());
    float* b = bufs.data();
    BDFft fft(i.data(), q.data(), b, b + kN, b + 2 * kN, b + 3 * kN, b + 4 * kN, b + 5 * kN);
    timed(state, [&] {
        fft.forward();
        fft.inverse();
        benchmark::DoNotOptimize(b);
    });
}
BENCHMARK(BM_DetectorTransformPair);

void BM_BareTransform(benchmark::State& state) {
    mvbench::BarePlan& p = mvbench::bare(kN);
    timed(state, [&] { fftwf_execute(p.fwd); });
}
BENCHMARK(BM_BareTransform);

void BM_SmoothingConvolutionKernel10(benchmark::State& state) {
    std::vector<float> x(kN), out(2048);
    fill(x.data(), out.data());
    const auto kernel = FILTER::sagoKernel(10);
    std::vector<float> work(kN + 4 * 10);
    timed(state, [&] {
        FILTER::convolveFull(x.data(), kernel, out.data(), work.data());
        benchmark::DoNotOptimize(out.data());
    });
}
BENCHMARK(BM_SmoothingConvolutionKernel10);

void BM_IntakeAndOwnDetection(benchmark::State& state) {
    BDT_SetLogCallback(nullptr);
    rawgen::Scene s;
    s.bubbles = {{10.0, 300, 2000, 1.0}, {28.0, 80, 4500, 1.0}};
    const auto frame = rawgen::frame(s, rawgen::Layout::firmware7(), 0);
    BDT_HANDLE h = BDT_CreateDataObj();
    std::vector<float> options(BDT_OPTION_COUNT, 0.0f);
    const float host[28] = {4095, 5,    10, 10, 15,   0,  0,  1, 0,  4020, 8000, 5, 20, 0,
                            1,    0.5f, 5,  0,  0.5f, 10, 10, 1, 58, 1,    1,    1, 0,  0};
    std::copy(std::begin(host), std::end(host), options.begin());
    BDBubbleOutput rec;
    timed(state, [&] {
        BDT_ProcessBubbleRawData(h, frame.data(), &rec);
        BDT_Execute(h, options.data(), &rec.count);
        BDT_ClearBubbleCurrentFrame(h);
    });
    state.counters["bubbles"] = rec.count;
    BDT_DestroyDataObj(h);
}
BENCHMARK(BM_IntakeAndOwnDetection);

}  // namespace

int main(int argc, char** argv) {
    mvbench::prepareBare({kN});
    return mvbench::runWithRatios(argc, argv,
                                  {{"BM_DetectorTransformPair", "BM_BareTransformPair", 1.2},
                                   {"BM_SmoothingConvolutionKernel10", "BM_BareTransform", 2},
                                   {"BM_IntakeAndOwnDetection", "BM_BareTransform", 0}});
}
