#include "bdfft.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <stdexcept>

namespace {
std::once_flag g_plannerOnce;
}

BDFft::BDFft(const float* inRe, const float* inIm, float* specRe, float* specIm, float* srcRe,
             float* srcIm, float* dstRe, float* dstIm)
    : inRe_(inRe), inIm_(inIm) {
    // FFTW has one planner per process and other libraries plan too.
    std::call_once(g_plannerOnce, [] { fftwf_make_planner_thread_safe(); });
    auto* re = const_cast<float*>(inRe);
    auto* im = const_cast<float*>(inIm);
    // Off FFTW's alignment a plan takes other, slower code with other last bits: such inputs
    // go through an aligned copy, so every placement runs the same code.
    if (fftwf_alignment_of(re) != 0 || fftwf_alignment_of(im) != 0) {
        in_ = fftwf_alloc_real(2 * kLength);
        if (!in_) throw std::bad_alloc();
        std::fill(in_, in_ + 2 * kLength, 0.0f);
        re = in_;
        im = in_ + kLength;
    }
    // Estimated plans touch no array.
    fftwf_iodim dim{kLength, 1, 1};
    forward_ =
        fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, re, im, specRe, specIm, FFTW_ESTIMATE);
    // The inverse of a split transform is the forward one with real and imaginary swapped.
    inverse_ =
        fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, srcIm, srcRe, dstIm, dstRe, FFTW_ESTIMATE);
    if (!forward_ || !inverse_) {
        release();
        throw std::runtime_error("BDFft: no transform plan");
    }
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

void BDFft::forward() {
    if (in_) {
        std::copy_n(inRe_, kLength, in_);
        std::copy_n(inIm_, kLength, in_ + kLength);
    }
    fftwf_execute(forward_);
}

void BDFft::inverse() {
    fftwf_execute(inverse_);
}
