/*
 * Supplies smoothing kernels, a full convolution and a moving average for a signal of fixed
 * length. The kernels are computed once at load and stay constant, so callers share them as spans.
 * A half width a ties the parts together: it picks a kernel of 2a + 1 values and the size of the
 * work buffer the convolution needs. Those sizes read as 0 until InitConvolveBufferSize has run,
 * so it must come before convolveBufferSize is relied on.
 */
#include "vokfilter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "bdlog.h"

namespace FILTER {
namespace {

// Rounds by printing and reading back, so 51/105 becomes 0.48571.
float fiveDigits(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4e", v);
    return std::strtof(text, nullptr);
}

struct KernelTable {
    std::array<std::vector<float>, kKernelCount> kernels;
    KernelTable() {
        kernels[0] = {1.0f};
        kernels[1] = {1.0f, 1.0f, 1.0f};
        for (int a = 2; a < kKernelCount; ++a) {
            // For a = 2 the divisor is 3 * 5 * 7 = 105, and k = 0, 1, 2 give 51/105, 36/105 and
            // -9/105. After rounding, the weights add up to 1 only approximately.
            const double den = (2.0 * a - 1) * (2.0 * a + 1) * (2.0 * a + 3);
            for (int k = -a; k <= a; ++k)
                kernels[a].push_back(
                    fiveDigits((3.0 * (3.0 * a * a + 3.0 * a - 1) - 15.0 * k * k) / den));
        }
    }
};

// Built when the library is loaded.
const KernelTable g_kernels;

std::array<std::atomic<int32_t>, kMaxSelectable + 1> g_sizes{};

// The padded copy of the signal: L - 1 zeros on both sides.
int32_t workBytes(int32_t a) {
    // Both paddings together are 2(L - 1) = 4a floats; a = 10 gives (1024 + 40) * 4 = 4256 bytes.
    return static_cast<int32_t>((kSignalLength + 4 * a) * sizeof(float));
}

}  // namespace

std::span<const float> sagoKernel(int32_t a) {
    // at() throws std::out_of_range outside 0..50; a negative a becomes a huge index and throws
    // too.
    return g_kernels.kernels.at(static_cast<size_t>(a));
}

void InitConvolveBufferSize() {
    std::ostringstream line;
    line << "VK::Init sizeBuffer for SaGo convolve: ";
    for (int32_t a = 0; a <= kMaxSelectable; ++a) {
        const int32_t size = a < kMinSelectable ? 0 : workBytes(a);
        g_sizes[static_cast<size_t>(a)].store(size, std::memory_order_relaxed);
        if (a >= kMinSelectable) line << 2 * a + 1 << ": " << size << ", ";
    }
    BDLOG(rvlog::INFO, "VokFilter", "FILTER::InitConvolveBufferSize", 92) << line.str() << "\n";
}

int32_t convolveBufferSize(int32_t a) {
    if (a < 0 || a > kMaxSelectable) return 0;
    return g_sizes[static_cast<size_t>(a)].load(std::memory_order_relaxed);
}

int32_t selectKernelHalfWidth(float option) {
    // The range test is negated so that NaN, which fails both comparisons, gets the default. 49.9
    // gives 49, 50.0 gives 10.
    if (!(option >= static_cast<float>(kMinSelectable) &&
          option < static_cast<float>(kMaxSelectable + 1)))
        return kDefaultHalfWidth;
    return static_cast<int32_t>(option);
}

// Eight singles, read and written at any float address. A copy of the convolution for
// processors with AVX2 and FMA is picked at load.
constexpr int32_t kLanes = 8;
using Lanes = float __attribute__((vector_size(32), aligned(4), may_alias));

__attribute__((target_clones("fma", "default"))) void convolveFull(const float* x,
                                                                   std::span<const float> kernel,
                                                                   float* out, float* work) {
    const int32_t L = static_cast<int32_t>(kernel.size());
    const int32_t outLength = kSignalLength + L - 1;
    // work: L - 1 zeros, the signal, L - 1 zeros, so that out[j] = sum_t kernel[t] x
    // work[j + L - 1 - t] never leaves the buffer.
    std::fill(work, work + L - 1, 0.0f);
    std::copy(x, x + kSignalLength, work + L - 1);
    std::fill(work + L - 1 + kSignalLength, work + 2 * (L - 1) + kSignalLength, 0.0f);
    // Thirty-two outputs at a time, summed in registers over the kernel.
    const float* k = kernel.data();
    int32_t j = 0;
    // With L = 21 there are 1044 outputs: 1024 are made here and the last 20 one by one below,
    // because a block of 32 would read and write past the ends.
    for (; j + 4 * kLanes <= outLength; j += 4 * kLanes) {
        Lanes a0{}, a1{}, a2{}, a3{};
        const float* src = work + j + L - 1;
        for (int32_t t = 0; t < L; ++t) {
            const float kt = k[t];
            const float* p = src - t;
            a0 += kt * *reinterpret_cast<const Lanes*>(p);
            a1 += kt * *reinterpret_cast<const Lanes*>(p + kLanes);
            a2 += kt * *reinterpret_cast<const Lanes*>(p + 2 * kLanes);
            a3 += kt * *reinterpret_cast<const Lanes*>(p + 3 * kLanes);
        }
        *reinterpret_cast<Lanes*>(out + j) = a0;
        *reinterpret_cast<Lanes*>(out + j + kLanes) = a1;
        *reinterpret_cast<Lanes*>(out + j + 2 * kLanes) = a2;
        *reinterpret_cast<Lanes*>(out + j + 3 * kLanes) = a3;
    }
    for (; j < outLength; ++j) {
        float sum = 0.0f;
        for (int32_t t = 0; t < L; ++t) sum += k[t] * work[j + L - 1 - t];
        out[j] = sum;
    }
}

// For n > 0, d must not overlap s: s[k - n] is still read after d[k - n] has been written.
void movingAverage(const float* s, int32_t N, int32_t n, float* d) {
    if (n == 0) {  // what the running sum gives, without its rounding
        std::copy(s + 1, s + N + 1, d);
        return;
    }
    float sum = 0.0f;
    for (int32_t i = 0; i <= 2 * n; ++i) {
        sum += s[i];
        if (i < n) d[i] = sum / static_cast<float>(i + 1);
    }
    // Each step slides the window by one: with n = 2 the sum arrives holding s[0..4], and d[2]
    // becomes the mean of s[1..5].
    for (int32_t k = n; k < N - n; ++k) {
        sum += s[k + n + 1];
        sum -= s[k - n];
        d[k] = sum / static_cast<float>(2 * n + 1);
    }
    for (int32_t k = std::max(N - n, n); k < N; ++k) {
        sum -= s[k - n];
        d[k] = sum / static_cast<float>(N - k + n + 1);
    }
}

int32_t clampHalfWidth(float option, int32_t N) {
    if (!(option > 0.0f)) return 0;
    // Compared before the cast, because converting a float too large for int32_t is undefined. The
    // cap keeps movingAverage's condition 2n <= N.
    if (option >= static_cast<float>(N / 2)) return N / 2;
    return static_cast<int32_t>(option);
}

}  // namespace FILTER
