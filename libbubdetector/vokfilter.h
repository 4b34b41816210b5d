#pragma once
// Time-domain filters of the detector: the Savitzky-Golay kernels, the full convolution with
// its work buffer, and the moving average.

#include <cstdint>
#include <span>
#include <vector>

namespace FILTER {

inline constexpr int32_t kKernelCount = 51;  // half widths 0..50
inline constexpr int32_t kMinSelectable = 2;
inline constexpr int32_t kMaxSelectable = 49;
inline constexpr int32_t kDefaultHalfWidth = 10;  // any other choice
inline constexpr int32_t kSignalLength = 1024;

// Quadratic smoothing kernel of half width a (2a + 1 values, five significant digits).
std::span<const float> sagoKernel(int32_t a);

// Rebuilds the table of convolution work sizes and logs it.
void InitConvolveBufferSize();
// Work buffer size in bytes for half width a (0 for 0 and 1 and outside the table).
int32_t convolveBufferSize(int32_t a);

// Half width for option 19: its truncation when within 2..49, else 10 (NaN included).
int32_t selectKernelHalfWidth(float option);

// Full convolution of kSignalLength values of x with the kernel: kSignalLength + L - 1
// values into out; sample j is the sum over t of kernel[t] x x[j - t]. `work` holds at
// least convolveBufferSize(a) bytes.
void convolveFull(const float* x, std::span<const float> kernel, float* out, float* work);

// Moving average with a single-precision running sum: reads s[0..N], writes d[0..N - 1];
// the middle samples are the means of s[k - n + 1..k + n + 1]. Needs 0 <= n and 2n <= N.
void movingAverage(const float* s, int32_t N, int32_t n, float* d);
// A half width taken from an option: truncated, NaN and negatives 0, at most N / 2.
int32_t clampHalfWidth(float option, int32_t N);

}  // namespace FILTER
