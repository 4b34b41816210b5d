// NV_FftFwd and NV_FftInv at 2048 points beside a bare FFTW plan of the same size (interleaved
// data in FFTW's own buffers, no scale, planned from the machine's wisdom), and the smoothing
// convolution and statistics at the sizes of one calculation frame. Ends with the medians of
// the runs' ratios of minima of the transforms to the bare plan: with the machine's wisdom,
// then from a process without it (estimated plans).

#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench_fftw.h"
#include "bench_ratios.h"
#include "numvex.h"

namespace {

constexpr int kN = 2048;

void fill(std::vector<float>& re, std::vector<float>& im) {
    for (int k = 0; k < kN; ++k) {
        re[k] = std::sin(0.01f * k);
        im[k] = std::cos(0.03f * k);
    }
}

void BM_NvFftFwd(benchmark::State& state) {
    FftObject obj = NV_FftInit(kN);
    std::vector<float> re(kN), im(kN), outRe(kN), outIm(kN);
    fill(re, im);
    for (auto _ : state) {
        NV_FftFwd(obj, re.data(), im.data(), 40.0f, outRe.data(), outIm.data(), nullptr, nullptr);
        benchmark::DoNotOptimize(outRe.data());
        benchmark::ClobberMemory();
    }
    NV_FftDeinit(obj);
}
BENCHMARK(BM_NvFftFwd);

void BM_NvFftFwdWithAxisAndPower(benchmark::State& state) {
    FftObject obj = NV_FftInit(kN);
    std::vector<float> re(kN), im(kN), outRe(kN), outIm(kN), axis(kN), power(kN);
    fill(re, im);
    for (auto _ : state) {
        NV_FftFwd(obj, re.data(), im.data(), 40.0f, outRe.data(), outIm.data(), axis.data(),
                  power.data());
        benchmark::DoNotOptimize(power.data());
        benchmark::ClobberMemory();
    }
    NV_FftDeinit(obj);
}
BENCHMARK(BM_NvFftFwdWithAxisAndPower);

void BM_NvFftInv(benchmark::State& state) {
    FftObject obj = NV_FftInit(kN);
    std::vector<float> re(kN), im(kN), outRe(kN), outIm(kN);
    fill(re, im);
    for (auto _ : state) {
        NV_FftInv(obj, re.data(), im.data(), outRe.data(), outIm.data());
        benchmark::DoNotOptimize(outRe.data());
        benchmark::ClobberMemory();
    }
    NV_FftDeinit(obj);
}
BENCHMARK(BM_NvFftInv);

// re and im as the two halves of one aligned block of 2n, input and output blocks apart.
struct Blocks {
    float* in = fftwf_alloc_real(2 * kN);
    float* out = fftwf_alloc_real(2 * kN);
    Blocks() {
        for (int k = 0; k < kN; ++k) {
            in[k] = std::sin(0.01f * k);
            in[kN + k] = std::cos(0.03f * k);
        }
    }
    ~Blocks() {
        fftwf_free(in);
        fftwf_free(out);
    }
};

void BM_NvFftFwdBlock(benchmark::State& state) {
    FftObject obj = NV_FftInit(kN);
    Blocks b;
    for (auto _ : state) {
        NV_FftFwd(obj, b.in, b.in + kN, 40.0f, b.out, b.out + kN, nullptr, nullptr);
        benchmark::DoNotOptimize(b.out);
        benchmark::ClobberMemory();
    }
    NV_FftDeinit(obj);
}
BENCHMARK(BM_NvFftFwdBlock);

void BM_NvFftInvBlock(benchmark::State& state) {
    FftObject obj = NV_FftInit(kN);
    Blocks b;
    for (auto _ : state) {
        NV_FftInv(obj, b.in, b.in + kN, b.out, b.out + kN);
        benchmark::DoNotOptimize(b.out);
        benchmark::ClobberMemory();
    }
    NV_FftDeinit(obj);
}
BENCHMARK(BM_NvFftInvBlock);

// The transform alone: interleaved complex data in FFTW's own buffers.
void BM_BareFftwPlan(benchmark::State& state) {
    mvbench::BarePlan& p = mvbench::bare(kN);
    for (auto _ : state) {
        fftwf_execute(p.fwd);
        benchmark::DoNotOptimize(p.out);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BareFftwPlan);

// What NV_FftFwd on the block is made of, each alone: the split plan the object runs there
// (from the machine's wisdom, estimated in the process without it), and a pass multiplying the
// 2n singles of a hot block in place, in blocks of 16 as the library's 1/n pass does. The
// pass is bound by its stores: about the cost of writing the block once.
void BM_BareSplitPlan(benchmark::State& state) {
    Blocks b;
    fftwf_iodim dim{kN, 1, 1};
    fftwf_plan p = fftwf_plan_guru_split_dft(
        1, &dim, 0, nullptr, b.in, b.in + kN, b.out, b.out + kN,
        mvbench::withoutWisdom() ? FFTW_ESTIMATE : FFTW_WISDOM_ONLY | FFTW_PATIENT);
    if (!p) {
        state.SkipWithError("no plan for the block");
        return;
    }
    for (auto _ : state) {
        fftwf_execute_split_dft(p, b.in, b.in + kN, b.out, b.out + kN);
        benchmark::DoNotOptimize(b.out);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(p);
}
BENCHMARK(BM_BareSplitPlan);

__attribute__((target_clones("avx512f", "avx2", "default"))) void scaleBlock(float* __restrict re,
                                                                             float* __restrict im,
                                                                             int n, float scale) {
    for (int k = 0; k + 16 <= n; k += 16)
        for (int j = 0; j < 16; ++j) {
            re[k + j] *= scale;
            im[k + j] *= scale;
        }
}

void BM_BareScalePass(benchmark::State& state) {
    Blocks b;
    float scale = 1.0f / kN;
    for (auto _ : state) {
        scaleBlock(b.in, b.in + kN, kN, scale);
        scale = 1.0f / scale;  // powers of two: the values come back exactly
        benchmark::DoNotOptimize(b.in);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BareScalePass);

// Full convolution of 2048 points with a kernel of state.range(0) taps: the smoothers of the
// calculation (5, 10, 20, 21 up to 101) and longer kernels. NV_Convolve with the work space it
// asks for takes the faster path; without work space it always sums directly; the bare FFTW
// form shows what the transform path costs at every size, so the crossing can be read off.
std::vector<float> kernelOf(int taps) {
    std::vector<float> k(static_cast<size_t>(taps));
    for (int t = 0; t < taps; ++t) k[static_cast<size_t>(t)] = std::sin(0.1f * t) / taps;
    return k;
}

void convolveBench(benchmark::State& state, bool withBuffer) {
    const int taps = static_cast<int>(state.range(0));
    std::vector<float> re(kN), im(kN), kernel = kernelOf(taps);
    fill(re, im);
    int32_t size = 0;
    NV_ConvolveGetBufferSize(kN, taps, NV_TYPE_32F, NV_ALG_AUTO, &size);
    std::vector<uint8_t> work(static_cast<size_t>(size));
    std::vector<float> out(static_cast<size_t>(kN + taps - 1));
    for (auto _ : state) {
        NV_Convolve(re.data(), kN, kernel.data(), taps, out.data(), NV_ALG_AUTO,
                    withBuffer && size > 0 ? work.data() : nullptr);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Multiply-adds of the direct sum, to read against BM_DoubleFmaPeak.
    state.SetItemsProcessed(state.iterations() * int64_t{kN} * taps);
}

void BM_NvConvolve(benchmark::State& state) {
    convolveBench(state, true);
}
void BM_NvConvolveDirect(benchmark::State& state) {
    convolveBench(state, false);
}

void BM_FftwConvolve(benchmark::State& state) {
    const int taps = static_cast<int>(state.range(0));
    int m = 1;
    while (m < kN + taps - 1) m <<= 1;
    const int half = m / 2 + 1;
    double* a = fftw_alloc_real(m);
    fftw_complex* A = fftw_alloc_complex(half);
    fftw_complex* K = fftw_alloc_complex(half);
    fftw_plan f = fftw_plan_dft_r2c_1d(m, a, A, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    fftw_plan b = fftw_plan_dft_c2r_1d(m, A, a, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    std::vector<float> re(kN), im(kN), kernel = kernelOf(taps), out(kN + taps - 1);
    fill(re, im);
    for (auto _ : state) {
        for (int k = 0; k < m; ++k) a[k] = k < taps ? kernel[k] : 0.0;
        fftw_execute_dft_r2c(f, a, K);
        for (int k = 0; k < m; ++k) a[k] = k < kN ? re[k] : 0.0;
        fftw_execute_dft_r2c(f, a, A);
        for (int k = 0; k < half; ++k) {
            const double r = A[k][0] * K[k][0] - A[k][1] * K[k][1];
            const double i = A[k][0] * K[k][1] + A[k][1] * K[k][0];
            A[k][0] = r / m;
            A[k][1] = i / m;
        }
        fftw_execute_dft_c2r(b, A, a);
        for (int k = 0; k < kN + taps - 1; ++k) out[k] = static_cast<float>(a[k]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    fftw_destroy_plan(f);
    fftw_destroy_plan(b);
    fftw_free(a);
    fftw_free(A);
    fftw_free(K);
}

#define MV_CONVOLVE_SIZES \
    ->Arg(5)->Arg(10)->Arg(20)->Arg(21)->Arg(101)->Arg(128)->Arg(192)->Arg(255)->Arg(256)->Arg(512)
BENCHMARK(BM_NvConvolve) MV_CONVOLVE_SIZES;
BENCHMARK(BM_NvConvolveDirect) MV_CONVOLVE_SIZES;
BENCHMARK(BM_FftwConvolve) MV_CONVOLVE_SIZES;

// The machine's rate of double-precision multiply-adds with the widest vectors the direct
// convolution uses: twelve independent sums, as in its blocks, on values in registers.
__attribute__((target("avx512f"))) void fmaPeak512(benchmark::State& state) {
    __m512d acc[12];
    for (int r = 0; r < 12; ++r) acc[r] = _mm512_set1_pd(r);
    const __m512d w = _mm512_set1_pd(0.999999), x = _mm512_set1_pd(1e-9);
    for (auto _ : state) {
        for (int k = 0; k < 1000; ++k)
            for (auto& a : acc) a = _mm512_fmadd_pd(a, w, x);
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * 1000 * 12 * 8);
}

__attribute__((target("avx2,fma"))) void fmaPeak256(benchmark::State& state) {
    __m256d acc[12];
    for (int r = 0; r < 12; ++r) acc[r] = _mm256_set1_pd(r);
    const __m256d w = _mm256_set1_pd(0.999999), x = _mm256_set1_pd(1e-9);
    for (auto _ : state) {
        for (int k = 0; k < 1000; ++k)
            for (auto& a : acc) a = _mm256_fmadd_pd(a, w, x);
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * 1000 * 12 * 4);
}

void BM_DoubleFmaPeak(benchmark::State& state) {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f"))
        fmaPeak512(state);
    else if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        fmaPeak256(state);
    else
        state.SkipWithError("no vector multiply-add");
}
BENCHMARK(BM_DoubleFmaPeak);

void BM_NvMaxIndexAndMeanStdDev(benchmark::State& state) {
    std::vector<float> re(kN), im(kN);
    fill(re, im);
    for (auto _ : state) {
        float v = 0, mean = 0, sd = 0;
        int32_t index = 0;
        NV_MaxIndex(re.data(), kN, &v, &index);
        NV_MeanStdDev(re.data(), kN / 2, &mean, &sd);
        benchmark::DoNotOptimize(v + mean + sd + static_cast<float>(index));
    }
}
BENCHMARK(BM_NvMaxIndexAndMeanStdDev);

}  // namespace

int main(int argc, char** argv) {
    mvbench::prepareBare({kN});
    const int rc = mvbench::runWithRatios(
        argc, argv,
        {{"BM_NvFftFwdBlock", "BM_BareFftwPlan", 1.05},
         {"BM_NvFftInvBlock", "BM_BareFftwPlan", 1.05},
         {"BM_BareSplitPlan", "BM_BareFftwPlan", 0},
         {"BM_BareScalePass", "BM_BareFftwPlan", 0},
         {"BM_NvFftFwd", "BM_BareFftwPlan", 0},
         {"BM_NvFftInv", "BM_BareFftwPlan", 0},
         {"BM_NvFftFwdWithAxisAndPower", "BM_BareFftwPlan", 0}},
        mvbench::withoutWisdom() ? " [without wisdom]" : " [with the machine's wisdom]");
    mvbench::runWithoutWisdom(argv, "NvFft|Bare");
    return rc;
}
