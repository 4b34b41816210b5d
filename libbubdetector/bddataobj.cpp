#include "bddataobj.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "bdbinding.h"
#include "bdlog.h"
#include "ovap.h"
#include "raw_frame_layout.h"
#include "vokfilter.h"

// The records are 32-bit words at fixed positions.
static_assert(sizeof(BDBubble) == 60 && offsetof(BDBubble, medianKHz) == 16);
static_assert(sizeof(BDBubbleOutput) == 120 && offsetof(BDBubbleOutput, measureType) == 48 &&
              offsetof(BDBubbleOutput, mStat) == 100);
static_assert(sizeof(BDFlowOutput) == 160 && offsetof(BDFlowOutput, measureType) == 48 &&
              offsetof(BDFlowOutput, flow) == 120 && offsetof(BDFlowOutput, valid) == 136 &&
              offsetof(BDFlowOutput, errCode) == 140);

namespace {

constexpr int32_t kWorkBuffers = 25;
constexpr int32_t kConvolutionLength = 2048;
constexpr float kBinWidth = 25000.0f / 1024.0f;
constexpr float kMedianToKHz = 1000.0f;

// Truncation toward zero that stays defined for NaN and infinities (0) and huge values.
int32_t truncInt(float v) {
    if (!std::isfinite(v)) return 0;
    if (v >= 2147483520.0f) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483520.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// The band-pass weight, one table for the process, rebuilt aside and published whole.
using Weight = std::array<float, kBdSignal>;
std::mutex g_weightLock;
std::shared_ptr<const Weight> g_weight;

std::shared_ptr<const Weight> currentWeight() {
    std::lock_guard g(g_weightLock);
    return g_weight;
}

void publishWeight(std::shared_ptr<const Weight> w) {
    std::lock_guard g(g_weightLock);
    g_weight.swap(w);
}  // the old table goes when its last reader lets go

float maxOf(const float* v, int32_t from, int32_t to) {
    float m = 0.0f;
    for (int32_t k = from; k < to; ++k) m = std::max(m, v[k]);
    return m;
}

// The header words both output records carry at the same positions.
template <class Record>
void putHead(const HeaderData& head, Record& rec) {
    rec.frameCounter = static_cast<float>(head.frmCnt);
    rec.timeMs = static_cast<float>(head.timeMs);
    rec.stmTemp = head.stmTemp;
    rec.measureType[0] = head.measureTypeC1;
    rec.measureType[1] = head.measureTypeC2;
    rec.measureType[2] = head.measureTypeC3;
}

// First index of the largest value that is a number; -1 when there is none.
int32_t firstMax(const float* v, int32_t n) {
    int32_t p = -1;
    for (int32_t k = 0; k < n; ++k)
        if (!std::isnan(v[k]) && (p < 0 || v[k] > v[p])) p = k;
    return p;
}

}  // namespace

namespace bdshared {
std::atomic<uint8_t>& reinitFlag() {
    static std::atomic<uint8_t> flag{0};
    return flag;
}
}  // namespace bdshared

float BDCalibration::size(float x) const {
    if (x >= X0) return a * x + b;
    if (x >= 0.0f) return C * x * x;
    return 0.0f;
}

// ---- creation -----------------------------------------------------------------------------

BDDataObj::BDDataObj() {
    // 1. the option set is a member; 2. slot id, decoder, work buffers, output list.
    const size_t floats = static_cast<size_t>((kWorkBuffers - 1) * kBdSignal + kConvolutionLength);
    workBlock_.reset(fftwf_alloc_real(floats));
    if (!workBlock_) throw std::bad_alloc();
    std::fill(workBlock_.get(), workBlock_.get() + floats, 0.0f);
    outputs_[OutI] = decoder_.Bubble()->getI();
    outputs_[OutQ] = decoder_.Bubble()->getQ();
    outputs_[OutM] = decoder_.Bubble()->getM();
    float* next = workBlock_.get();
    for (int32_t pos = OutAxis; pos < kBdOutputs; ++pos) {
        outputs_[static_cast<size_t>(pos)] = next;
        next += pos == OutConvolution ? kConvolutionLength : kBdSignal;
    }
    bubbles_.reserve(64);
    // 3. transform, axis and band-pass weight from the table values.
    fftInit();
    // 4. options: zeros in the array, the creation values in the current set.
    options_.reset();
    options_.setCreationValues();
    // 5. to 8.
    blank_ = -2000.0f;
    halfWindow_ = 125.0f;
    medianFreq_ = 0.0f;
    FILTER::InitConvolveBufferSize();
    selectKernel(options_.current[SaGoSize]);
    setCalibrationFactors(options_.current);
}

void BDDataObj::fftInit() {
    BDLOG(rvlog::INFO, "BDDataObj", "BDDataObj::fftInit", 209) << "Init Fft\n";
    fft_ = std::make_unique<BDFft>(out(OutI), out(OutQ), out(OutSpecRe), out(OutSpecIm),
                                   out(OutRebuiltRe), out(OutRebuiltIm), out(OutFilteredRe),
                                   out(OutFilteredIm));
    float* axis = out(OutAxis);
    for (int32_t k = 0; k < kBdSignal; ++k)
        axis[k] = k < kBdHalfSpectrum ? -static_cast<float>(k) * kBinWidth
                                      : 25000.0f - static_cast<float>(k) * kBinWidth;
    initFftTanhBandpass(options_.current);
}

void BDDataObj::initFftTanhBandpass(const BDOptionValues& o) {
    const float middle = o[FilterMiddle], width = o[FilterWidth], slope = o[FilterSlope];
    const int32_t ratio = truncInt(o[FilterRatioThres]);
    const float low = middle - 0.5f * width, high = middle + 0.5f * width;
    const float c =
        static_cast<float>(std::fabs(static_cast<double>(slope) / std::pow(10.0, ratio)));
    auto w = std::make_shared<Weight>();
    const float* axis = out(OutAxis);
    for (int32_t k = 0; k < kBdSignal; ++k)
        (*w)[static_cast<size_t>(k)] =
            0.5f * (std::tanh((axis[k] - low) / c) - std::tanh((axis[k] - high) / c));
    publishWeight(std::move(w));
    BDLOG(rvlog::INFO, "BDDataObj", "BDDataObj::initFftTanhBandpass", 246)
        << "FftTanhBP:"
        << " filter_middle=" << middle << ", filter_width=" << width << ", filter_slope=" << slope
        << ", filter_ratio_thres=" << o[FilterRatioThres] << "\n";
}

void BDDataObj::selectKernel(float option) {
    auto set = std::make_shared<BDSmoothing>();
    set->a = FILTER::selectKernelHalfWidth(option);
    const auto kernel = FILTER::sagoKernel(set->a);
    set->kernel.assign(kernel.begin(), kernel.end());
    set->work.resize(static_cast<size_t>(FILTER::convolveBufferSize(set->a)) / sizeof(float));
    std::lock_guard g(stateLock_);
    smoothing_.swap(set);
}

void BDDataObj::setCalibrationFactors(const BDOptionValues& o) {
    const float a = o[CalibA], b = o[CalibB], thres = o[BubbleThres];
    if (a == 0.0f) {
        if (const auto box = bdbind::bound().adMsgDlg)
            box("VOK Error",
                "Probe calibration factor is 0. Please check the calibration factor a.", 3, 0);
        return;
    }
    BDCalibration cal;
    {
        std::lock_guard g(stateLock_);
        cal = cal_;
    }
    cal.X0 = static_cast<float>(-2.0 * b / a);
    if (b == 0.0f) {
        cal.C = 0.0f;
        cal.bub_akus_thres = thres / a;
    } else {
        cal.C = static_cast<float>(-static_cast<double>(a) * a / (4.0 * b));
        if (cal.C > 0.0f) {
            // Invert the branch of the size curve on which the threshold lies.
            cal.bub_akus_thres = thres <= -b ? std::sqrt(thres / cal.C) : (thres - b) / a;
        } else {
            BDLOG(rvlog::ERR, "BDDataObj", "BDDataObj::setCalibrationFactors", 290)
                << "Factor C is negative.\nCalculate bub_akus_thres imposible: "
                   "sqrt(opt_thres/C)\n[a="
                << a << ", b=" << b << "]\n";
        }
    }
    cal.a = a;
    cal.b = b;
    {
        std::lock_guard g(stateLock_);
        cal_ = cal;
    }
    BDLOG(rvlog::INFO, "BDDataObj", "BDDataObj::setCalibrationFactors", 305)
        << "Calibration : a=" << a << ", Bo=" << b << ",opt_bubble_thres=" << thres
        << ",channel_thres=" << o[ChannelThres] << " -> C=" << cal.C << ", Ga=" << cal.X0
        << ", akustisch_bubble_thres : " << cal.bub_akus_thres << "\n";
}

// ---- frame intake -------------------------------------------------------------------------

int32_t BDDataObj::processBubble(const uint8_t* frame, BDBubbleOutput* rec) {
    BubbleData* bub = decoder_.Bubble();
    bub->smoothRand(false);
    bub->paddingData(false);
    bub->calcStat(false);
    bub->reverseIQOrder(false);
    bub->processRaw(frame);
    HeaderData* head = decoder_.Header();
    try {
        head->processHeader(frame);
    } catch (const RvException&) {
        BDLOG(rvlog::INFO, "libBubDetector", "BDT_ProcessBubbleRawData", 69)
            << "Raw data does not have a right format\n";
        return BDT_ERR_RAW_FORMAT;
    }
    putHead(*head, *rec);
    rec->meanRef1 = bub->meanRef1;
    rec->meanRef2 = bub->meanRef2;
    rec->probeTemp = bub->probeTemp;
    rec->probeSN = static_cast<float>(bub->probeSN);
    rec->gainBub = bub->gainBub;
    rec->gainRef = bub->gainRef;
    rec->gainNFI = bub->gainNFI;
    rec->gainNFQ = bub->gainNFQ;
    const auto stat = [](const RAWDATASTAT& s, float* w) {
        w[0] = s.sum;
        w[1] = s.sumSqr;
        w[2] = s.mean;
        w[3] = s.max;
        w[4] = s.min;
    };
    stat(bub->iStat, rec->iStat);
    stat(bub->qStat, rec->qStat);
    stat(bub->m0Stat, rec->mStat);
    return BDT_OK;
}

int32_t BDDataObj::processFlow(const uint8_t* frame, BDFlowOutput* rec) {
    try {
        decoder_.processFlowC1Raw(frame);
    } catch (const RvException&) {
        return BDT_ERR_UNDEFINED;  // no flow frame, or its header refused
    }
    const HeaderData* head = decoder_.Header();
    const FlowData* flow = decoder_.Flow();
    putHead(*head, *rec);
    rec->sensorTemp = flow->sensorTemp;
    rec->sensorTemp2 = flow->sensorTemp;
    rec->flow = static_cast<float>(flow->flow);
    rec->flowZeroAdj = static_cast<float>(flow->flowZeroAdj);
    rec->sizeLargestBubble = static_cast<float>(flow->sizeLargestBubble);
    rec->valid = flow->flowMeasureSuccessed <= 0 ? 1.0f : 0.0f;
    const size_t n = std::min(flow->errCode.size(), sizeof rec->errCode);
    std::fill(std::begin(rec->errCode), std::end(rec->errCode), uint8_t{0});
    std::copy_n(flow->errCode.begin(), n, rec->errCode);
    return BDT_OK;
}

// ---- detection ------------------------------------------------------------------------------

int32_t BDDataObj::execute(const float* options, float* count) {
    Run run;
    {
        std::lock_guard g(stateLock_);
        options_.setFromArray(options);
        run.o = options_.current;
        run.cal = cal_;
        run.smoothing = smoothing_;
    }
    const float mode = run.o[UseUlvernFreqDomainCalc];
    if (mode == 0.0f) {
        prefilter(run);
        envelope();
        correctAndSmooth(run);
        peakSearch(run);
        writeCalibrationInfo(run);
    } else if (mode == 1.0f) {
        if (ovapUsable()) mode1(run);
    } else if (mode == 2.0f) {
        if (ovapUsable()) mode2(run);
    }
    if (count) *count = static_cast<float>(bubbles_.size());
    return BDT_OK;
}

int32_t BDDataObj::reinitOpts(const float* options) {
    BDOptionValues o;
    {
        std::lock_guard g(stateLock_);
        options_.setFromArray(options);
        if (const int32_t failed = options_.check()) return failed;
        options_.setFromArray(options);
        o = options_.current;
    }
    auto& flag = bdshared::reinitFlag();
    flag.exchange(1);
    initFftTanhBandpass(o);
    selectKernel(o[SaGoSize]);
    flag.exchange(0);
    setCalibrationFactors(o);
    return BDT_OK;
}

void BDDataObj::prefilter(const Run& run) {
    fft_->forward();
    float* re = out(OutSpecRe);
    float* im = out(OutSpecIm);
    float* mag = out(OutSpecMag);
    float* phase = out(OutSpecPhase);
    // The transform's 1/1024: a power of two, so the same values as scaling its input.
    constexpr float scale = BDFft::kForwardScale;
    for (int32_t k = 0; k < kBdSignal; ++k) {
        const float r = re[k] * scale, i = im[k] * scale;
        re[k] = r;
        im[k] = i;
        mag[k] = std::sqrt(r * r + i * i);
        phase[k] = std::atan2(i, r);
    }
    const int32_t n16 = FILTER::clampHalfWidth(run.o[Filter2Width], kBdSignal - 1);
    FILTER::movingAverage(mag, kBdSignal - 1, n16, out(OutSpecSmooth) + 1);
    float* f = out(OutSpecFiltered);
    std::copy(mag, mag + kBdSignal, f);
    const float* smooth = out(OutSpecSmooth);
    float sum1 = 0.0f, sum2 = 0.0f;
    for (int32_t k = 0; k < kBdHalfSpectrum; ++k) sum1 += f[k];
    for (int32_t k = kBdHalfSpectrum; k < kBdSignal; ++k) sum2 += f[k];
    const float max1 = maxOf(smooth, 0, kBdHalfSpectrum);
    const float max2 = maxOf(smooth, kBdHalfSpectrum, kBdSignal);

    switch (truncInt(run.o[FilterSubtraction])) {
        case 1:
            for (int32_t i = 0; i < kBdHalfSpectrum; ++i)
                f[1023 - i] = std::max(0.0f, f[1023 - i] - f[1 + i]);
            std::fill(f, f + kBdHalfSpectrum, 0.0f);
            break;
        case 2:
            for (int32_t i = 0; i < kBdHalfSpectrum; ++i)
                f[i] = std::max(0.0f, f[i + 1] - f[1023 - i]);
            std::fill(f + kBdHalfSpectrum, f + kBdSignal, 0.0f);
            break;
        default:
            break;
    }
    const auto weight = currentWeight();
    const float m = maxOf(mag, 0, kBdSignal);
    float* scaled = out(OutWeightScaled);
    for (int32_t k = 0; k < kBdSignal; ++k) scaled[k] = (*weight)[static_cast<size_t>(k)] * m;
    if (run.o[FilterTanhGateOn] > 0.0f && bdshared::reinitFlag().load() == 0)
        for (int32_t k = 0; k < kBdSignal; ++k) f[k] *= (*weight)[static_cast<size_t>(k)];

    float* rre = out(OutRebuiltRe);
    float* rim = out(OutRebuiltIm);
    float total = 0.0f;
    for (int32_t k = 0; k < kBdSignal; ++k) {
        rre[k] = f[k] * std::cos(phase[k]);
        rim[k] = f[k] * std::sin(phase[k]);
        total += f[k];
    }
    const float half = 0.5f * total;
    float running = 0.0f;
    int32_t median = 0;
    for (int32_t k = kBdSignal - 1; k > kBdHalfSpectrum; --k) {
        running += f[k];
        if (running <= half && running + f[k - 1] > half) {
            median = k;
            break;
        }
    }
    const float medianHz = out(OutAxis)[median];
    medianFreq_ = medianHz / kMedianToKHz;
    fft_->inverse();
    info(InfoSumNeg) = sum1;
    info(InfoSumPos) = sum2;
    info(InfoMaxNeg) = max1;
    info(InfoMaxPos) = max2;
    info(InfoMedianHz) = medianHz;
}

void BDDataObj::envelope() {
    const float* re = out(OutFilteredRe);
    const float* im = out(OutFilteredIm);
    float* env = out(OutEnvelope);
    for (int32_t k = 0; k < kBdSignal; ++k) env[k] = std::sqrt(re[k] * re[k] + im[k] * im[k]);
}

void BDDataObj::correctAndSmooth(const Run& run) {
    const float* env = out(OutEnvelope);
    float* corr = out(OutCorrected);
    const float f1 = run.o[StmTempCorrectionFactor], f2 = run.o[AccTempCorrectionFactor];
    const float noise = run.o[NoiseThres];
    const bool temperature = run.o[StmTempCorrectionEnabled] != 0.0f;
    for (int32_t k = 0; k < kBdSignal; ++k)
        corr[k] = ((temperature ? env[k] * f1 : env[k]) - noise) * f2;

    BDSmoothing& sm = *run.smoothing;
    float* conv = out(OutConvolution);
    if (bdshared::reinitFlag().load() == 0)
        FILTER::convolveFull(corr, sm.kernel, conv, sm.work.data());
    const int32_t a = sm.a;
    std::copy(conv + a + 1, conv + a + 1 + kBdSignal, out(OutSago));
    const int32_t n20 = FILTER::clampHalfWidth(run.o[AvgSize], kBdSignal);
    FILTER::movingAverage(conv + a + 1, kBdSignal, n20, out(OutAverage));
    std::copy(corr, corr + kBdSignal, out(OutSizing));
    std::copy(out(OutAverage), out(OutAverage) + kBdSignal, out(OutSearch));
    info(InfoFactor1) = f1;
    info(InfoFactor2) = f2;
}

void BDDataObj::peakSearch(const Run& run) {
    float* S = out(OutSearch);
    const float* E = out(OutSizing);
    const float* R = out(OutEnvelope);
    const float* M = out(OutM);
    const float blank = blank_;
    const float thr = run.cal.bub_akus_thres;
    const int32_t t = truncInt(thr);
    constexpr int32_t last = kBdSignal - 1;

    halfWindow_ = static_cast<float>(static_cast<double>(run.o[BubbleDistance]) * 1000.0 / 40.0);
    // Windows are defined for a half window of 0 to the signal length.
    float d = halfWindow_;
    if (!(d >= 0.0f)) d = 0.0f;
    d = std::min(d, static_cast<float>(kBdSignal));

    const auto valley = [&](int32_t start, int32_t i) {
        return !(S[i] > S[i - 1]) && !(S[i] > S[i + 1]) &&
               S[start] - S[i] > static_cast<float>(t) * 0.5f;
    };
    const auto rightWalk = [&](int32_t start, int32_t end) {
        for (int32_t i = start + 1; i <= end - 2; ++i)
            if (S[i] == blank || valley(start, i)) return i;
        return -1;
    };
    const auto leftWalk = [&](int32_t start, int32_t end) {
        for (int32_t i = start - 1; i >= end + 2; --i)
            if (S[i] == blank || valley(start, i)) return i;
        return -1;
    };
    const auto fill = [&](int32_t from, int32_t to) {
        for (int32_t k = std::max(0, from); k <= std::min(last, to); ++k) S[k] = blank;
    };
    // Answers whether the candidate is a bubble; moves p and max to the sizing peak.
    const auto examine = [&](int32_t& p, float& max) {
        const int32_t p0 = p;
        int32_t lo = std::max(0, truncInt(static_cast<float>(p) - d));
        int32_t hi = std::min(last, truncInt(static_cast<float>(p) + d));
        while (hi > lo && S[hi] == blank) --hi;
        while (lo < hi && S[lo] == blank) ++lo;
        bool accepted = false;
        if (p == 0) {
            const int32_t r = rightWalk(0, hi);
            fill(0, r < 0 ? hi : r);
        } else if (p == last) {
            const int32_t r = leftWalk(last, lo);
            fill(r < 0 ? lo : r, last);
        } else if (S[p - 1] == blank) {
            const int32_t r = rightWalk(p, hi);
            fill(p, r < 0 ? hi : r);
        } else if (S[p + 1] == blank) {
            const int32_t r = leftWalk(p, lo);
            fill(r < 0 ? lo : r, p);
        } else {
            int32_t q = lo;
            for (int32_t k = lo; k <= hi; ++k)
                if (E[k] > E[q]) q = k;
            p = q;
            max = E[q];
            accepted = !(0.7f * R[q] > M[q]);
            fill(truncInt(static_cast<float>(q) - d), truncInt(static_cast<float>(q) + d));
        }
        S[p0] = blank;  // the candidate itself is never searched again
        return accepted;
    };

    int32_t p = firstMax(S, kBdSignal);
    float max = p < 0 ? blank : S[p];
    bool accepted = p >= 0 && max != blank && examine(p, max);
    bubbles_.clear();
    if (!accepted || thr > E[p]) return;
    const float counter = static_cast<float>(decoder_.Header()->frmCnt);
    for (;;) {
        if (accepted) {
            BDBubble b{};
            b.frameCounter = counter;
            b.peakIndex = static_cast<float>(p);
            b.size = run.cal.size(max);
            b.halfWindow = halfWindow_;
            b.medianKHz = medianFreq_;
            bubbles_.push_back(b);
            everHeld_ = true;
        }
        p = firstMax(S, kBdSignal);
        if (p < 0) return;
        max = S[p];
        if (max == blank || thr > max) return;
        accepted = examine(p, max);
    }
}

void BDDataObj::writeCalibrationInfo(const Run& run) {
    info(InfoA) = run.cal.a;
    info(InfoB) = run.cal.b;
    info(InfoC) = run.cal.C;
    info(InfoJoin) = run.cal.X0;
    info(InfoThreshold) = run.cal.bub_akus_thres;
}

bool BDDataObj::ovapUsable() const {
    if (ovap_.size() < static_cast<size_t>(kBdOvapEntriesNeeded)) return false;
    for (size_t k : {0, 3, 8, 25})
        if (!ovap_[k]) return false;
    return true;
}

void BDDataObj::mode1(const Run& run) {
    if (const auto calc = bdbind::bound().ovapCalc) calc(id_);
    const float n = ovap_[0][OVAP_COUNT_ELEMENT];
    // Truncated; NaN and negatives give none; no more than the rows Ovap holds.
    const int32_t count = n > 0.0f ? std::min(truncInt(n), int32_t{OVAP_MAX_ROWS}) : 0;
    if (count > 0) {
        bubbles_.clear();
        for (int32_t k = 0; k < count; ++k) {
            BDBubble b{};
            std::memcpy(&b, ovap_[25] + k * OVAP_ROW_WORDS, 5 * sizeof(float));
            bubbles_.push_back(b);
        }
        everHeld_ = true;
    }
    writeCalibrationInfo(run);
}

void BDDataObj::mode2(const Run& run) {
    if (const auto calc = bdbind::bound().ovapCalc) calc(id_);
    std::copy(ovap_[8] + 512, ovap_[8] + 512 + kBdSignal, out(OutEnvelope));
    std::copy(ovap_[3] + 512, ovap_[3] + 512 + kBdSignal, out(OutM));
    correctAndSmooth(run);
    peakSearch(run);
    writeCalibrationInfo(run);
}

// ---- lists ----------------------------------------------------------------------------------

BDBubble* BDDataObj::bubble(int32_t index) {
    if (index >= 0 && static_cast<size_t>(index) < bubbles_.size())
        return &bubbles_[static_cast<size_t>(index)];
    BDLOG(rvlog::INFO, "libBubDetector", "BDT_GetBubble", 145)
        << "Bubble index exceeded range max=" << bubbles_.size() << "\n";
    return nullptr;
}

void BDDataObj::setOvapOutputs(float** pointers, int32_t count) {
    ovap_.clear();
    if (pointers && count > 0) ovap_.assign(pointers, pointers + count);
}
