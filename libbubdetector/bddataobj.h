#pragma once
// One detector data object per board slot: frame decoder, options, transform set-up, work
// buffers, found bubbles and calibration.

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "bdfft.h"
#include "bdoption.h"
#include "libbubdetector.h"
#include "rawdata.h"

inline constexpr int32_t kBdSignal = BDT_SIGNAL_LENGTH;
inline constexpr int32_t kBdHalfSpectrum = kBdSignal / 2;
inline constexpr int32_t kBdOutputs = BDT_OUTPUT_COUNT;
inline constexpr int32_t kBdOvapEntriesNeeded = 26;
inline constexpr float kBdSamplePeriodS = 40e-6f;

// Output list positions.
enum BDOutput : int32_t {
    OutI = 0,
    OutQ = 1,
    OutM = 2,
    OutAxis = 3,
    OutSpecRe = 4,
    OutSpecIm = 5,
    OutSpecMag = 6,
    OutSpecPhase = 7,
    OutSpecSmooth = 8,
    OutSpecFiltered = 9,
    OutWeightScaled = 10,
    OutRebuiltRe = 11,
    OutRebuiltIm = 12,
    OutInfo = 13,
    OutFilteredRe = 14,
    OutFilteredIm = 15,
    OutConvolution = 16,  // 2048 values
    OutEnvelope = 17,
    OutCorrected = 18,
    OutSago = 19,
    OutAverage = 21,
    OutSizing = 26,
    OutSearch = 27,
};

// Information vector words.
enum BDInfo : int32_t {
    InfoSumNeg = 1,
    InfoSumPos = 2,
    InfoMaxNeg = 3,
    InfoMaxPos = 4,
    InfoMedianHz = 5,
    InfoFactor1 = 6,
    InfoFactor2 = 7,
    InfoA = 8,
    InfoB = 9,
    InfoC = 10,
    InfoJoin = 11,
    InfoThreshold = 12,
};

// Size curve and acoustic threshold: size(x) = a x + b from the join point on, C x^2 below.
struct BDCalibration {
    float a = 0, b = 0, C = 0, X0 = 0;
    float bub_akus_thres = 0;
    float size(float x) const;
};

// Selected Savitzky-Golay kernel with the convolution's work buffer.
struct BDSmoothing {
    int32_t a = 0;
    std::vector<float> kernel;
    std::vector<float> work;
};

// Process-wide pieces shared by every object.
namespace bdshared {
std::atomic<uint8_t>& reinitFlag();
}

class BDDataObj {
  public:
    BDDataObj();
    ~BDDataObj() = default;
    BDDataObj(const BDDataObj&) = delete;
    BDDataObj& operator=(const BDDataObj&) = delete;

    int32_t processBubble(const uint8_t* frame, BDBubbleOutput* out);
    int32_t processFlow(const uint8_t* frame, BDFlowOutput* out);
    int32_t execute(const float* options, float* count);
    int32_t reinitOpts(const float* options);

    void setId(int32_t id) { id_ = id; }
    void clearBubbles() { bubbles_.clear(); }
    BDBubble* bubble(int32_t index);
    BDBubble* foundBubbles() { return everHeld_ ? bubbles_.data() : nullptr; }
    size_t bubbleCount() const { return bubbles_.size(); }
    float** outputList() { return outputs_.data(); }
    float* optionArray() { return options_.array.data(); }
    void setOvapOutputs(float** pointers, int32_t count);
    float** ovapOutputs() { return ovap_.empty() ? nullptr : ovap_.data(); }

    // The run's view of the object: its own copy of the options and one consistent set of
    // calibration values and smoothing kernel.
    struct Run {
        BDOptionValues o;
        BDCalibration cal;
        std::shared_ptr<BDSmoothing> smoothing;
    };

  private:
    float* out(int32_t position) const { return outputs_[static_cast<size_t>(position)]; }
    float& info(int32_t word) const { return out(OutInfo)[word]; }

    void fftInit();
    void initFftTanhBandpass(const BDOptionValues& o);
    void selectKernel(float option);
    void setCalibrationFactors(const BDOptionValues& o);

    void prefilter(const Run& run);
    void envelope();
    void correctAndSmooth(const Run& run);
    void peakSearch(const Run& run);
    void writeCalibrationInfo(const Run& run);
    bool ovapUsable() const;
    void mode1(const Run& run);
    void mode2(const Run& run);

    int32_t id_ = 0;
    std::mutex stateLock_;  // options, calibration and kernel against BDT_ReinitOpts
    BDOption options_;
    struct FftwFree {
        void operator()(float* p) const { fftwf_free(p); }
    };
    std::unique_ptr<float[], FftwFree> workBlock_;  // the 25 work buffers, aligned
    float medianFreq_ = 0;                          // kHz
    std::vector<BDBubble> bubbles_;
    bool everHeld_ = false;
    float blank_ = -2000.0f;
    float halfWindow_ = 125.0f;
    BDCalibration cal_;
    std::vector<float*> ovap_;
    RawData decoder_;
    std::unique_ptr<BDFft> fft_;
    std::array<float*, kBdOutputs> outputs_{};
    std::shared_ptr<BDSmoothing> smoothing_;
};
