/*
 * Smooths a signal by convolving it with a filter prepared by Init or Init_mean. c_savgol owns the
 * filter and picks the convolution path, while c_conv holds the work buffers, which are rebuilt
 * when the signal or filter length changes.
 */
#include "mv_savgol.h"

#include <algorithm>
#include <cmath>

#include "numvex.h"

namespace {
// Rounds to five significant digits.
double round5(double v) {
    if (v == 0) return 0;
    // Decimals needed for five digits: 0.485714 gives 5 and becomes 0.48571.
    const int d = 4 - int(std::floor(std::log10(std::fabs(v))));
    const double f = std::pow(10.0, d);
    return std::round(v * f) / f;
}
}  // namespace

int32_t c_conv::init(int32_t signalLength, int32_t kernelLength) {
    int32_t size = 0;
    const int32_t st =
        NV_ConvolveGetBufferSize(signalLength, kernelLength, NV_TYPE_32F, NV_ALG_AUTO, &size);
    fbuffersize = std::max<int32_t>(size, 0);
    buffer.assign(size_t(fbuffersize), 0);
    // A full convolution has signalLength + kernelLength - 1 values.
    internarray.assign(size_t(std::max<int32_t>(signalLength + kernelLength - 1, 0)), 0.0f);
    fanz1 = signalLength;
    fanz2 = kernelLength;
    return st;
}

int32_t c_conv::calc(const float* signal, const float* kernel, float* output, int32_t signalLength,
                     int32_t kernelLength) {
    return NV_Convolve(signal, signalLength, kernel, kernelLength, output, NV_ALG_AUTO,
                       buffer.empty() ? nullptr : buffer.data());
}

void c_conv::free() {
    fanz1 = fanz2 = -1;
    fbuffersize = 0;
    buffer.clear();
    buffer.shrink_to_fit();
    internarray.clear();
    internarray.shrink_to_fit();
}

std::vector<float> c_savgol::kernel(int32_t m) {
    m = std::clamp(m, 1, 50);
    // The formula would give 0, 1, 0 here, which leaves the signal as it is, just like a single 1.
    if (m == 1) return {1.0f};
    std::vector<float> k;
    k.reserve(size_t(2 * m + 1));
    const double den = double(2 * m - 1) * (2 * m + 1) * (2 * m + 3);
    const double base = 3.0 * (3.0 * m * m + 3.0 * m - 1.0);
    // For m = 2, den is 105 and base 51, so the weights are -9, 36, 51, 36 and -9 over 105.
    for (int i = -m; i <= m; ++i) k.push_back(float(round5((base - 15.0 * i * i) / den)));
    return k;
}

bool c_savgol::Init(int32_t m) {
    m = std::clamp(m, 1, 50);
    fanz = m;
    fl = 2 * m + 1;
    filter = kernel(m);
    fis_init = true;
    return true;
}

bool c_savgol::Init_mean(int32_t n) {
    filter.clear();
    if (n < 0) {
        fis_init = false;
        fanz = 0;
        fl = 0;
        return false;
    }
    fanz = n;
    fl = 2 * n + 1;
    filter.assign(size_t(n), 1.0f / float(n));
    fis_init = true;
    return true;
}

void c_savgol::calc(const float* input, int32_t count, float* output) {
    if (count <= 0) return;
    const int32_t L = int32_t(filter.size());
    if (L == 0) {
        // Without a filter the signal passes unchanged.
        if (output != input) std::copy(input, input + count, output);
        return;
    }
    if (count != conv.fanz1 || L != conv.fanz2) conv.init(count, L);
    // Only the outputs kept, straight into output, where the convolution sums directly.
    const bool apart = output + count <= input || input + count <= output;
    if (single && apart) {
        NV_ConvolvePartSingle(input, count, filter.data(), L, L / 2, count, output);
        return;
    }
    if (conv.fbuffersize == 0 && apart) {
        NV_ConvolvePart(input, count, filter.data(), L, L / 2, count, output);
        return;
    }
    conv.calc(input, filter.data(), conv.internarray.data(), count, L);
    // Skipping L / 2 values centres the filter on each sample.
    std::copy_n(conv.internarray.begin() + L / 2, count, output);
}
