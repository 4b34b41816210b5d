#pragma once
// The detector's 1024-point complex transform on separate real and imaginary arrays:
// forward scaled by 1/1024, inverse unscaled, so that one after the other returns the input.
// The plans are made once, on fixed buffers; a transform allocates nothing.

#include <fftw3.h>

#include <cstdint>

class BDFft {
  public:
    static constexpr int32_t kLength = 1024;

    // Forward results go to specRe/specIm; the inverse reads srcRe/srcIm and writes
    // dstRe/dstIm. All arrays hold kLength singles and outlive the object.
    BDFft(float* specRe, float* specIm, float* srcRe, float* srcIm, float* dstRe, float* dstIm);
    ~BDFft();
    BDFft(const BDFft&) = delete;
    BDFft& operator=(const BDFft&) = delete;

    void forward(const float* re, const float* im);
    void inverse();

  private:
    void release();

    float* in_ = nullptr;  // aligned input copy: real part, then imaginary part
    fftwf_plan forward_ = nullptr;
    fftwf_plan inverse_ = nullptr;
};
