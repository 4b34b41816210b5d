#pragma once
// The detector's 1024-point complex transform on separate real and imaginary arrays: forward
// and inverse, neither scaled. The forward spectrum is 1/1024 of the result (kForwardScale):
// the caller applies it in its next pass over the spectrum. The plans are estimated, not
// measured, so one input gives the same values in every process; they are made once, on the
// fixed arrays, and a transform allocates nothing.

#include <fftw3.h>

#include <cstdint>

class BDFft {
  public:
    static constexpr int32_t kLength = 1024;
    static constexpr float kForwardScale = 1.0f / static_cast<float>(kLength);

    // The forward reads inRe/inIm and writes specRe/specIm; the inverse reads srcRe/srcIm and
    // writes dstRe/dstIm. All arrays hold kLength singles and outlive the object; the output
    // arrays are aligned for FFTW's vector code. Inputs off that alignment are copied first.
    BDFft(const float* inRe, const float* inIm, float* specRe, float* specIm, float* srcRe,
          float* srcIm, float* dstRe, float* dstIm);
    ~BDFft();
    BDFft(const BDFft&) = delete;
    BDFft& operator=(const BDFft&) = delete;

    void forward();
    void inverse();

  private:
    void release();

    const float* inRe_;
    const float* inIm_;
    float* in_ = nullptr;  // aligned input copy (real part, then imaginary part), or null
    fftwf_plan forward_ = nullptr;
    fftwf_plan inverse_ = nullptr;
};
