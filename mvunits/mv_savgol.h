#pragma once
// Savitzky-Golay (quadratic) and moving-mean smoothing of single-precision signals, applied
// as a full linear convolution by Numvex with reusable work buffers.

#include <cstdint>
#include <vector>

class c_conv {
  public:
    int32_t fbuffersize = 0;
    int32_t fanz1 = -1;
    int32_t fanz2 = -1;
    std::vector<uint8_t> buffer;
    std::vector<float> internarray;

    // Makes the buffers for the lengths; the status of the buffer-size query.
    int32_t init(int32_t signalLength, int32_t kernelLength);
    int32_t calc(const float* signal, const float* kernel, float* output, int32_t signalLength,
                 int32_t kernelLength);
    void free();
};

class c_savgol {
  public:
    bool fis_init = false;
    int32_t fl = 0;
    c_conv conv;
    int32_t fanz = 0;
    std::vector<float> filter;
    // Sums in single precision (NV_ConvolvePartSingle) instead of double.
    bool single = false;

    bool Init(int32_t m);
    bool Init_mean(int32_t n);
    void calc(const float* input, int32_t count, float* output);
    void calc2(const float* input, int32_t count, float* output) { calc(input, count, output); }

    // The kernel of half-width m (1..50) as Init sets it.
    static std::vector<float> kernel(int32_t m);
};
