#include "bdfft.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <stdexcept>

namespace {
std::once_flag g_plannerOnce;
}

BDFft::BDFft(float* specRe, float* specIm, float* srcRe, float* srcIm, float* dstRe, float* dstIm) {
    // FFTW has one planner per process and other libraries plan too.
    std::call_once(g_plannerOnce, [] { fftwf_make_planner_thread_safe(); });
    in_ = fftwf_alloc_real(2 * kLength);
    if (!in_) throw std::bad_alloc();
    fftwf_iodim dim{kLength, 1, 1};
    forward_ = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, in_, in_ + kLength, specRe, specIm,
                                         FFTW_MEASURE);
    // The inverse of a split transform is the forward one with real and imaginary swapped.
    inverse_ =
        fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, srcIm, srcRe, dstIm, dstRe, FFTW_MEASURE);
    if (!forward_ || !inverse_) {
        release();
        throw std::runtime_error("BDFft: no transform plan");
    }
    // Planning measured on the buffers; they start at zero.
    std::fill(in_, in_ + 2 * kLength, 0.0f);
    for (float* a : {specRe, specIm, srcRe, srcIm, dstRe, dstIm}) std::fill(a, a + kLength, 0.0f);
}

BDFft::~BDFft() {
    release();
}

void BDFft::release() {
    if (forward_) fftwf_destroy_plan(forward_);
    if (inverse_) fftwf_destroy_plan(inverse_);
    fftwf_free(in_);
    forward_ = inverse_ = nullptr;
    in_ = nullptr;
}

void BDFft::forward(const float* re, const float* im) {
    // Scaling the input scales the transform alike, in the copy the plan needs anyway.
    constexpr float scale = 1.0f / static_cast<float>(kLength);
    for (int32_t k = 0; k < kLength; ++k) {
        in_[k] = re[k] * scale;
        in_[kLength + k] = im[k] * scale;
    }
    fftwf_execute(forward_);
}

void BDFft::inverse() {
    fftwf_execute(inverse_);
}
