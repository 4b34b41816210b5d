#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

#include "bd_test_support.h"
#include "bdoption.h"
#include "raw_frame_layout.h"

namespace {

using bdtest::Detector;
using bdtest::hostOptions;
using bdtest::LogCapture;
using bdtest::OwnOvapList;
// Serves both as an option or sample value under test and as a marker for "not compared". It
// equals nothing, itself included, so it has to be detected with std::isnan.
const float kNaN = std::nanf("");

// ---- options ---------------------------------------------------------------------------------

TEST(BDOptionTable, KeysBoundsAndValueLookUp) {
    BDOption o;
    // The trailing blank belongs to the key, here and for entry 24, while entry 27 has none. A
    // look-up by text has to keep it.
    EXPECT_STREQ(o.entry(11).key, "freq_filter_ratio_thres ");
    EXPECT_STREQ(o.entry(24).key, "stm_temp_correction_factor ");
    EXPECT_STREQ(o.entry(27).key, "use_ulvern_freq_domain_calc");
    EXPECT_EQ(o.entry(7).minimum, 0.000001f);
    EXPECT_EQ(o.entry(27).maximum, 1e9f);
    EXPECT_EQ(o.Value(14), 0.0f);  // table value; a new object starts with 1
    EXPECT_EQ(o.Value(26), 10.0f);
    // Valid indices are 0 to 27, so 28 is the first one past the table.
    EXPECT_THROW(o.Value(28), std::out_of_range);
    EXPECT_EQ(o.check(), 0);
}

// The result encodes the failing index as -2994 - index: index 2 gives -2996, index 19 gives -3013
// and index 27 gives -3021. With indices 1 and 5 both out of range, the lower one is reported as
// -2995.
TEST(BDOptions, RangeCheckGivesTheFirstFailingIndex) {
    struct Case {
        std::vector<std::pair<int, float>> set;
        int32_t result;
    };
    const Case cases[] = {
        {{{2, 0}}, -2996},    {{{27, 2}}, 0},
        {{{13, 2}}, -3007},   {{{1, 0}, {5, 101}}, -2995},
        {{{19, 0}}, -3013},   {{{19, 1}}, 0},
        {{{6, kNaN}}, 0},  // a value that is not a number passes
        {{{8, 0.5f}}, -3002}, {{{27, 1e10f}}, -3021},
    };
    Detector d;
    for (const Case& c : cases) {
        // The options are filled afresh for each case, so a bad value from one case cannot reach
        // the next, although the detector object is shared.
        auto o = hostOptions();
        for (auto [i, v] : c.set) o[static_cast<size_t>(i)] = v;
        EXPECT_EQ(BDT_ReinitOpts(d.h, o.data()), c.result) << c.set.front().first;
    }
}

TEST(BDOptions, ANewObjectShowsZerosAndTheArrayCarriesEveryPosition) {
    Detector d;
    // The pointer is fetched once and read again after the run and after the failed check, so the
    // array has to stay at the same address while its contents change.
    const float* array = BDT_GetOptDataAsArray(d.h);
    for (int k = 0; k < BDT_OPTION_COUNT; ++k) ASSERT_EQ(array[k], 0.0f) << k;
    for (int w = 0; w < 28; ++w) EXPECT_EQ(d.info(w), 0.0f) << w;
    // One bin spans 25000 / 1024 = 24.4140625 Hz, and the axis falls with the bin number. The
    // positive flow direction therefore sits in the upper half of the spectrum.
    EXPECT_EQ(d.at(3)[1], -25000.0f / 1024.0f);  // the axis is there at once
    auto o = hostOptions();
    // Positions from 28 up get distinct values, such as 15 at index 30, so that a position dropped
    // or swapped in the copy shows up.
    for (int k = 28; k < BDT_OPTION_COUNT; ++k)
        o[static_cast<size_t>(k)] = static_cast<float>(k) * 0.5f;
    o[13] = 2;  // out of range, taken by a run all the same
    d.run(o);
    for (int k = 0; k < BDT_OPTION_COUNT; ++k) ASSERT_EQ(array[k], o[static_cast<size_t>(k)]) << k;
    // A failing check leaves the new values in place.
    o[2] = 0;
    EXPECT_EQ(BDT_ReinitOpts(d.h, o.data()), -2996);
    EXPECT_EQ(array[2], 0.0f);
}

// ---- frame intake --------------------------------------------------------------------------

TEST(BDIntake, BubbleFrameFillsTheRecordAndARefusedHeaderLeavesIt) {
    LogCapture log;
    Detector d;
    rawgen::Scene s;
    s.bubbles = {{20.0, 300, 1500, 1.0}};
    auto frame = bdtest::bubbleFrame(s, 0);
    BDBubbleOutput rec;
    // The record is treated as 30 singles and filled with 7, so that a word the intake leaves
    // alone can be told from one it writes as zero.
    std::fill_n(reinterpret_cast<float*>(&rec), 30, 7.0f);
    ASSERT_EQ(BDT_ProcessBubbleRawData(d.h, frame.data(), &rec), 0);
    EXPECT_EQ(rec.count, 7.0f);  // word 0 belongs to the run
    // The counter starts at 1: frame index 0 carries 1, and index 4 in the flow test carries 5.
    EXPECT_EQ(rec.frameCounter, 1.0f);
    EXPECT_EQ(rec.timeMs, 36000000.0f);
    EXPECT_EQ(rec.stmTemp, 58.0f);
    EXPECT_EQ(rec.probeTemp, 37.0f);
    EXPECT_EQ(rec.gainBub, 0x01A4);
    EXPECT_EQ(rec.gainNFQ, 0x000B);
    EXPECT_EQ(rec.measureType[0], 1.0f);
    EXPECT_EQ(rec.measureType[1], 240.0f);
    for (float w : rec.iStat) EXPECT_EQ(w, 0.0f);
    for (float w : rec.mStat) EXPECT_EQ(w, 0.0f);
    const float* I = BDT_GetIPtr(d.h);
    EXPECT_EQ(I[500], rawframe::le16(frame.data(), rawframe::kIBlock + 1000) - 2048.0f);
    // Samples 1000 to 1023 lie behind the frame's data and have to be zero, since the transform
    // runs over all 1024.
    for (int k = 1000; k < 1024; ++k) ASSERT_EQ(I[k], 0.0f);

    BDBubbleOutput kept;
    std::fill_n(reinterpret_cast<float*>(&kept), 30, 3.0f);
    auto bad = bdtest::bubbleFrame(s, 1);
    // One wrong byte among the closing 0xFE bytes of the header is enough for a refusal with
    // -2993.
    bad[126] = 0;
    EXPECT_EQ(BDT_ProcessBubbleRawData(d.h, bad.data(), &kept), -2993);
    for (int w = 0; w < 30; ++w) ASSERT_EQ(reinterpret_cast<float*>(&kept)[w], 3.0f);
    const auto lines = LogCapture::find("Raw data does not");
    ASSERT_EQ(lines.size(), 1u);
    // The captured text contains the function and source line of the log call, so moving that call
    // within the library changes the expected string.
    EXPECT_EQ(
        lines[0],
        " libBubDetector:BDT_ProcessBubbleRawData:69 - Raw data does not have a right format\n");
}

TEST(BDIntake, FlowFrameWritesItsWordsAndOtherFramesAreRefused) {
    Detector d;
    rawgen::Scene s;
    s.probes[0] = {2, 0x96};
    s.flowUlPerS = 1234;
    // Frame index 4 gives counter 5 and the time 36000000 + 4 * 40 = 36000160 ms, with 40 ms to a
    // frame.
    auto frame = bdtest::bubbleFrame(s, 4);
    BDFlowOutput rec;
    // The value 9 marks the words that flow intake leaves to others: word 0, words 3 to 4 and
    // words 15 to 29 have to keep it.
    std::fill_n(reinterpret_cast<float*>(&rec), 40, 9.0f);
    ASSERT_EQ(BDT_ProcessFlowRawData(d.h, frame.data(), &rec), 0);
    EXPECT_EQ(rec.word0, 9.0f);
    EXPECT_EQ(rec.frameCounter, 5.0f);
    EXPECT_EQ(rec.timeMs, 36000160.0f);
    EXPECT_EQ(rec.words3to4[0], 9.0f);
    EXPECT_EQ(rec.sensorTemp, 37.0f);
    EXPECT_EQ(rec.sensorTemp2, 37.0f);
    EXPECT_EQ(rec.measureType[0], 2.0f);
    EXPECT_EQ(rec.words15to29[0], 9.0f);
    EXPECT_EQ(rec.flow, 1234.0f);
    EXPECT_EQ(rec.valid, 1.0f);
    // The flow part reports an error: not valid.
    frame[rawframe::kC1PartBase + rawframe::flow::AdcError.offset] = 0;
    // A reported sensor error does not refuse the frame: the call still returns 0 and the record
    // is filled, with the valid word cleared.
    ASSERT_EQ(BDT_ProcessFlowRawData(d.h, frame.data(), &rec), 0);
    EXPECT_EQ(rec.valid, 0.0f);

    BDFlowOutput kept;
    std::fill_n(reinterpret_cast<float*>(&kept), 40, 3.0f);
    // An intact bubble frame and a flow frame with a damaged second byte are refused with the same
    // code, and neither may touch the record.
    const auto bubble = bdtest::bubbleFrame(rawgen::Scene{}, 0);
    auto badSync = frame;
    badSync[1] = 0;
    // The cast gives both list elements the same pointer type. Without it, one would point to a
    // const vector and the other to a mutable one, and the loop's list type could not be deduced.
    for (const std::vector<uint8_t>* f :
         {&bubble, static_cast<const std::vector<uint8_t>*>(&badSync)}) {
        EXPECT_EQ(BDT_ProcessFlowRawData(d.h, f->data(), &kept), -2990);
        for (int w = 0; w < 40; ++w) ASSERT_EQ(reinterpret_cast<float*>(&kept)[w], 3.0f);
    }
}

// ---- spectral prefilter --------------------------------------------------------------------

// A tone of the positive flow direction (I + jQ = A e^(-j w t)) centred on spectrum bin `bin`.
void writeTone(Detector& d, int bin, float amplitude) {
    // These are the object's own input buffers, so a run sees the samples directly and no frame
    // intake is needed.
    float* I = BDT_GetIPtr(d.h);
    float* Q = BDT_GetQPtr(d.h);
    for (int n = 0; n < 1024; ++n) {
        // Turning backwards by 1024 - bin cycles is the same as turning forwards by bin cycles, as
        // whole turns drop out. Bin 700 thus means 324 cycles a frame, or about 7910 Hz in the
        // positive direction, while bin 300 lies on the opposite side.
        const double ph = 2.0 * std::numbers::pi * (1024 - bin) * n / 1024.0;
        I[n] = static_cast<float>(amplitude * std::cos(ph));
        Q[n] = static_cast<float>(-amplitude * std::sin(ph));
    }
}

TEST(BDPrefilter, TonesThroughSubtractionWeightingAndMedian) {
    struct Case {
        const char* what;
        int bin;  // 0: all-zero samples
        float subtraction, gate;
        int keptBin;  // -1: nothing kept
        float medianHz;
    };
    // The pass band is 4020 Hz +- 4000 Hz, that is 20 to 8020 Hz. Bin 700 at about 7910 Hz lies
    // inside it, and bin 655 at 369 * 24.414 = about 9009 Hz lies outside. The expected median
    // 7885.7421875 is 323 bin widths, one less than the tone's own distance of 324 bins.
    const Case cases[] = {
        {"zero samples", 0, 1, 1, -1, 0.0f},
        {"positive tone, mode 1", 700, 1, 1, 700, 7885.7421875f},
        {"positive tone, mode 2", 700, 2, 1, -1, 0.0f},
        {"negative tone, no subtraction or weighting", 300, 0, 0, 300, 0.0f},
        {"positive tone outside the band", 655, 0, 1, -1, kNaN},  // median of rounding noise
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Detector d;
        // Bin 0 stands for silence here, so its amplitude is 0 and the check of the tone's own bin
        // further down is skipped.
        writeTone(d, c.bin, c.bin ? 100.0f : 0.0f);
        auto o = hostOptions();
        o[13] = c.subtraction;
        o[14] = c.gate;
        d.run(o);
        const float* mag = d.at(6);
        const float* kept = d.at(9);
        if (c.bin) {
            EXPECT_NEAR(mag[c.bin], 100.0f, 1e-3f);  // forward transform scaled by 1/1024
        }
        // Each bin is compared, not just the tone's, so a remainder left by the subtraction or the
        // weighting would fail as well.
        for (int k = 0; k < 1024; ++k) {
            const float expect = k == c.keptBin ? 100.0f : 0.0f;
            ASSERT_NEAR(kept[k], expect, 1e-3f) << k;
        }
        if (!std::isnan(c.medianHz)) {
            EXPECT_FLOAT_EQ(d.info(5), c.medianHz);
        }
        // Info words 1 and 2 split the spectrum's total magnitude between them. The sum is taken
        // in single precision, so the comparison allows a few rounding steps rather than asking
        // for equal bits.
        EXPECT_FLOAT_EQ(d.info(2) + d.info(1), [&] {
            float s = 0;
            for (int k = 0; k < 1024; ++k) s += mag[k];
            return s;
        }());
    }
}

TEST(BDPrefilter, WithoutWeightingTheRebuiltSignalIsTheInput) {
    Detector d;
    float* I = BDT_GetIPtr(d.h);
    float* Q = BDT_GetQPtr(d.h);
    for (int n = 0; n < 1024; ++n) {
        // Sines that do not fit the frame length, plus small ramps with an offset, spread energy
        // over the whole spectrum, so a bin lost on the way back would disturb the rebuilt signal.
        I[n] = static_cast<float>(std::sin(n * 0.37) * 50 + (n % 7));
        Q[n] = static_cast<float>(std::cos(n * 0.11) * 20 - (n % 5));
    }
    // Option 13 is already 0 in the host options. With option 14 also off, nothing alters the
    // spectrum between the forward and the inverse transform.
    auto o = hostOptions();
    o[14] = 0;
    o[16] = 0;
    d.run(o);
    for (int n = 0; n < 1024; ++n) {
        ASSERT_NEAR(d.at(14)[n], I[n], 1e-3f) << n;
        ASSERT_NEAR(d.at(15)[n], Q[n], 1e-3f) << n;
    }
    // Half width 0: the smoothed spectrum is the spectrum from bin 1 on.
    EXPECT_EQ(d.at(8)[0], 0.0f);
    for (int k = 1; k < 1024; ++k) ASSERT_EQ(d.at(8)[k], d.at(6)[k]) << k;
    // The weight is still written, scaled by the largest magnitude.
    const float m = *std::max_element(d.at(6), d.at(6) + 1024);
    // Bin 924 lies 100 bins, or about 2441 Hz, into the positive direction and in the middle of
    // the band, so its weight is about 1 times the largest magnitude. Bin 100 is its mirror and
    // gets exactly 0.
    EXPECT_NEAR(d.at(10)[1024 - 100], m, 1e-3f);
    EXPECT_EQ(d.at(10)[100], 0.0f);
}

TEST(BDPrefilter, SpectrumSmoothingHalfWidthsBeyondTheirRangeAreClamped) {
    // 1024 and 511 smooth alike; negatives and NaN act as 0.
    const std::pair<float, float> same[] = {{1024, 511}, {600, 511}, {-3, 0}, {kNaN, 0}};
    for (auto [given, clamped] : same) {
        // Two new objects are used for each pair, so no result of an earlier run can make the two
        // spectra agree.
        Detector a, b;
        writeTone(a, 700, 100);
        writeTone(b, 700, 100);
        auto o = hostOptions();
        o[16] = given;
        a.run(o);
        o[16] = clamped;
        b.run(o);
        for (int k = 0; k < 1024; ++k) ASSERT_EQ(a.at(8)[k], b.at(8)[k]) << given << " " << k;
    }
}

// ---- envelope correction and smoothing (mode 2 feeds the envelope) ------------------------

struct Mode2 {
    Detector d;
    // The detector works on these arrays through the attached pointers. An envelope set after
    // attaching still reaches the next run, and the arrays have to exist as long as runs take
    // place.
    OwnOvapList list;
    Mode2() {
        BDT_SetID(d.h, bdtest::kUnservedSlot);
        list.attach(d.h);
    }
    // The options come by value, so forcing mode 2 here leaves the caller's copy as it was.
    float run(const std::vector<float>& env, const std::vector<float>& mag, std::vector<float> o) {
        list.setEnvelope(env, mag);
        o[27] = 2;
        return d.run(o);
    }
    // Using the envelope as its own magnitude makes the two agree at each sample, so the ratio
    // test of the peak search rejects nothing.
    float run(const std::vector<float>& env, std::vector<float> o) {
        return run(env, env, std::move(o));
    }
};

std::vector<float> impulse(int at, float v = 1.0f) {
    std::vector<float> e(1024, 0.0f);
    e[static_cast<size_t>(at)] = v;
    return e;
}

// Length of the kernel, seen as the response of the full convolution to an impulse.
int kernelLength(const float* conv) {
    // Measuring from the first to the last non-zero element tolerates a zero inside the kernel but
    // relies on the outermost taps being non-zero. An all-zero response gives length 0.
    int first = -1, last = -1;
    for (int k = 0; k < 2048; ++k)
        if (conv[k] != 0.0f) {
            if (first < 0) first = k;
            last = k;
        }
    return first < 0 ? 0 : last - first + 1;
}

TEST(BDSmoothing, KernelChoice) {
    // A half width n gives 2n + 1 taps after the fraction is cut off: 49.9 becomes 49 and gives
    // 99. The values 1, 50, NaN and -3e9 give 21 taps, the same as the creation value 10.
    const std::pair<float, int> cases[] = {{2, 5},      {1, 21},    {50, 21},
                                           {49.9f, 99}, {kNaN, 21}, {-3e9f, 21}};
    for (auto [option, length] : cases) {
        Mode2 m;
        auto o = hostOptions();
        o[19] = option;
        const int32_t r = BDT_ReinitOpts(m.d.h, o.data());
        // NaN compares false with 1 and so is expected to pass the check. -3e9 is refused with
        // -3013, yet the run after it still has a working kernel of 21 taps.
        EXPECT_EQ(r, option < 1 ? -3013 : 0) << option;
        m.run(impulse(500), o);
        EXPECT_EQ(kernelLength(m.d.at(16)), length) << option;
    }
    Mode2 m;
    auto o = hostOptions();
    o[19] = 2;
    ASSERT_EQ(BDT_ReinitOpts(m.d.h, o.data()), 0);
    m.run(impulse(500), o);
    // These are -3/35, 12/35 and 17/35 rounded to five digits. The comparison is exact, so
    // replacing the literals by the fractions would fail. An impulse at 500 reproduces the taps at
    // 500 to 504 of the full convolution.
    const float kernel2[] = {-0.085714f, 0.34286f, 0.48571f, 0.34286f, -0.085714f};
    for (int t = 0; t < 5; ++t) EXPECT_EQ(m.d.at(16)[500 + t], kernel2[t]) << t;
    // Sample j of the smoothed envelope is centred on sample j + 1 of the corrected one.
    EXPECT_EQ(m.d.at(19)[499], 0.48571f);
}

TEST(BDSmoothing, CorrectionFactorsNoiseAndMovingAverage) {
    std::vector<float> env(1024);
    for (int k = 0; k < 1024; ++k) env[static_cast<size_t>(k)] = 20.0f + static_cast<float>(k % 13);
    struct Case {
        float enabled, f1, noise, f2, avg;
    };
    // The second row shows that the switch matters: a sample of 20 becomes (20 - 4) * 0.5 = 8, and
    // the factor 3 is left out. The third row multiplies everything by 0.
    const Case cases[] = {{1, 2, 0, 1, 10}, {0, 3, 4, 0.5f, 10}, {1, 1, 0, 0, 10}, {1, 1, 0, 1, 0}};
    for (const Case& c : cases) {
        Mode2 m;
        auto o = hostOptions();
        o[21] = c.enabled;
        o[24] = c.f1;
        o[6] = c.noise;
        o[25] = c.f2;
        o[20] = c.avg;
        m.run(env, o);
        const float* corr = m.d.at(18);
        for (int k = 0; k < 1024; ++k) {
            const float e = env[static_cast<size_t>(k)];
            ASSERT_FLOAT_EQ(corr[k], ((c.enabled != 0 ? e * c.f1 : e) - c.noise) * c.f2) << k;
            ASSERT_EQ(m.d.at(26)[k], corr[k]);
        }
        // The first factor is reported even in the row where it is switched off, so this word does
        // not tell whether it was applied.
        EXPECT_EQ(m.d.info(6), c.f1);
        EXPECT_EQ(m.d.info(7), c.f2);
        if (c.f2 == 0) {
            for (int pos : {18, 19, 21, 26})
                for (int k = 0; k < 1024; ++k) ASSERT_EQ(m.d.at(pos)[k], 0.0f) << pos;
        }
        if (c.avg == 0) {
            for (int k = 0; k < 1023; ++k) ASSERT_EQ(m.d.at(21)[k], m.d.at(19)[k + 1]) << k;
            // Without averaging, element k takes smoothed sample k + 1, so the last one needs
            // sample 1024, beyond the smoothed array. It comes from the full convolution at 1024 +
            // 1 + 10 = 1035, where 10 is the kernel's half width.
            EXPECT_EQ(m.d.at(21)[1023], m.d.at(16)[10 + 1025]);
        }
    }
}

TEST(BDSmoothing, TimeAverageHalfWidthsBeyondTheirRangeAreClamped) {
    std::vector<float> env(1024);
    // Steps of 37 modulo 101 make a jagged envelope, on which averages of different widths give
    // different results. The upper limit is 512 here, against 511 for the spectrum.
    for (int k = 0; k < 1024; ++k) env[static_cast<size_t>(k)] = static_cast<float>((k * 37) % 101);
    const std::pair<float, float> same[] = {{1024, 512}, {513, 512}, {-1, 0}, {kNaN, 0}};
    for (auto [given, clamped] : same) {
        Mode2 a, b;
        auto o = hostOptions();
        o[20] = given;
        a.run(env, o);
        o[20] = clamped;
        b.run(env, o);
        for (int k = 0; k < 1024; ++k) ASSERT_EQ(a.d.at(21)[k], b.d.at(21)[k]) << given << " " << k;
    }
}

// ---- calibration, sizing and peak search ------------------------------------------------

// Gaussian bumps (centre sample, peak) on a zero envelope.
std::vector<float> bumps(std::initializer_list<std::pair<int, float>> list, double sigma = 10) {
    // Bumps add up where they overlap. A centre may lie outside the array: -5 leaves just the
    // falling flank, with its maximum at sample 0.
    std::vector<float> e(1024, 0.0f);
    for (auto [c, peak] : list)
        for (int k = 0; k < 1024; ++k) {
            const double x = (k - c) / sigma;
            e[static_cast<size_t>(k)] += static_cast<float>(peak * std::exp(-0.5 * x * x));
        }
    return e;
}

TEST(BDCalibration, SizeCurveAndAcousticThreshold) {
    struct Case {
        float a, b, thres;
        float C, X0, akus;
    };
    // With a = 2 and b = -50 the size is 0.02 * x * x up to x = 50 and 2 * x - 50 above, and both
    // give 50 at the join. The threshold is this curve solved for x: size 10 gives sqrt(10 / 0.02)
    // = 22.36, and size 100 gives (100 + 50) / 2 = 75.
    const Case cases[] = {
        {1, 0, 10, 0, 0, 10},
        {2, -50, 10, 0.02f, 50, 22.36068f},
        {2, 0, 10, 0, 0, 5},              // b = 0: the threshold over a
        {2, -50, 100, 0.02f, 50, 75.0f},  // above -b: the linear branch
    };
    LogCapture log;
    for (const Case& c : cases) {
        Mode2 m;
        auto o = hostOptions();
        o[7] = c.a;
        o[8] = c.b;
        o[2] = c.thres;
        ASSERT_EQ(BDT_ReinitOpts(m.d.h, o.data()), 0);
        m.run(bumps({{500, 0}}), o);
        EXPECT_EQ(m.d.info(8), c.a);
        EXPECT_EQ(m.d.info(9), c.b);
        EXPECT_FLOAT_EQ(m.d.info(10), c.C);
        EXPECT_FLOAT_EQ(m.d.info(11), c.X0);
        EXPECT_NEAR(m.d.info(12), c.akus, 1e-4f) << c.a << " " << c.b << " " << c.thres;
    }
    // The comma after 10 keeps out the case with threshold 100. A single hit also shows that the
    // run does not log the calibration again. The search has to stay ahead of the later object
    // with the same factors, which logs the same line.
    const auto lines = LogCapture::find("Calibration : a=2, Bo=-50,opt_bubble_thres=10,");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              " BDDataObj:BDDataObj::setCalibrationFactors:305 - Calibration : a=2, "
              "Bo=-50,opt_bubble_thres=10,"
              "channel_thres=10 -> C=0.02, Ga=50, akustisch_bubble_thres : 22.3607\n");

    // A factor C that is no positive number (b passes the check as NaN): the threshold stays.
    {
        Mode2 m;
        auto o = hostOptions();
        o[8] = kNaN;
        ASSERT_EQ(BDT_ReinitOpts(m.d.h, o.data()), 0);
        m.run(bumps({{500, 0}}), o);
        // The value 10 is the threshold from creation. The unusable b is nevertheless stored and
        // shows up in info word 9.
        EXPECT_EQ(m.d.info(12), 10.0f);
        EXPECT_TRUE(std::isnan(m.d.info(9)));
        const auto err = LogCapture::find("Factor C is negative.");
        ASSERT_EQ(err.size(), 1u);
        EXPECT_EQ(
            err[0],
            " BDDataObj:BDDataObj::setCalibrationFactors:290 - Factor C is negative.\nCalculate "
            "bub_akus_thres imposible: sqrt(opt_thres/C)\n[a=1, b=nan]\n");
        EXPECT_EQ(LogCapture::find("ERR:").size(), 1u);
    }

    // Sizes on both pieces of the curve, in the order of falling peak height.
    Mode2 m;
    auto o = hostOptions();
    o[7] = 2;
    o[8] = -50;
    ASSERT_EQ(BDT_ReinitOpts(m.d.h, o.data()), 0);
    EXPECT_EQ(m.run(bumps({{200, 30}, {500, 80}, {800, 50}}), o), 3.0f);
    const auto found = m.d.bubbles();
    // The linear branch gives 2 * 80 - 50 = 110 and the square one 0.02 * 30 * 30 = 18, while 50
    // is the join. The half window is 5 ms at 25 samples per ms, hence 125 samples.
    const float expect[3][2] = {{500, 110}, {800, 50}, {200, 18}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(found[k].peakIndex, expect[k][0]);
        EXPECT_FLOAT_EQ(found[k].size, expect[k][1]);
        EXPECT_EQ(found[k].halfWindow, 125.0f);
    }
}

TEST(BDPeakSearch, EdgeCases) {
    struct Case {
        const char* what;
        std::vector<float> env;
        std::vector<std::pair<int, float>> magnitudeAt;  // M replaced near these samples
        float bubbleDistance;
        std::vector<float> peaks;  // expected peak samples, in order
        bool sharp = false;  // kernel 2 and no time average: the search peak stays at the edge
    };
    // The place of a failing peak decides the outcome. If the highest one fails the ratio test or
    // lies at sample 0, the search ends with an empty list, although the bump of 50 would qualify.
    // If a lower one does, it alone is dropped. In the case with 60 at centre -5, sample 0 holds
    // about 53, so it comes up before the bump of 40, which still has to be found.
    const Case cases[] = {
        {"highest peak fails the 0.7 test", bumps({{300, 100}, {700, 50}}), {{300, 10}}, 5, {}},
        {"a lower peak fails it", bumps({{300, 100}, {700, 50}}), {{700, 10}}, 5, {300}},
        {"highest peak at sample 0", bumps({{-5, 100}, {500, 50}}), {}, 5, {}, true},
        {"later candidate at sample 0",
         bumps({{400, 100}, {-5, 60}, {700, 40}}),
         {},
         5,
         {400, 700},
         true},
        {"two bubbles closer than the half window", bumps({{400, 100}, {480, 60}}), {}, 5, {400}},
        {"everything below the threshold after one", bumps({{400, 100}, {700, 5}}), {}, 5, {400}},
        {"negative half window", bumps({{200, 30}, {500, 80}, {800, 50}}), {}, -1, {500, 800, 200}},
        {"NaN half window", bumps({{200, 30}, {500, 80}, {800, 50}}), {}, kNaN, {500, 800, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mode2 m;
        // The magnitude starts equal to the envelope. Lowering it to 10 within 30 samples of a
        // bump makes that bump fail the ratio test and leaves the others untouched.
        auto mag = c.env;
        for (auto [at, v] : c.magnitudeAt)
            for (int k = at - 30; k <= at + 30; ++k)
                mag[static_cast<size_t>(std::clamp(k, 0, 1023))] = v;
        auto o = hostOptions();
        o[1] = c.bubbleDistance;
        if (c.sharp) {
            o[19] = 2;
            ASSERT_EQ(BDT_ReinitOpts(m.d.h, o.data()), 0);
            o[20] = 0;
        }
        EXPECT_EQ(m.run(c.env, mag, o), static_cast<float>(c.peaks.size()));
        if (c.sharp && c.peaks.empty()) {
            // Confirms the premise of the case: the smoothed maximum really lies at sample 0.
            // Otherwise the empty list could have another cause.
            ASSERT_EQ(std::max_element(m.d.at(21), m.d.at(21) + 1024), m.d.at(21));
        }
        const auto found = m.d.bubbles();
        // This has to stop the test on a mismatch, because the loop below indexes the expected
        // peaks by the number found.
        ASSERT_EQ(found.size(), c.peaks.size());
        for (size_t k = 0; k < found.size(); ++k)
            EXPECT_NEAR(found[k].peakIndex, c.peaks[k], 2.0f) << k;
    }
}

TEST(BDPeakSearch, FractionalHalfWindowAndNaNSamplesStayBounded) {
    Mode2 m;
    auto o = hostOptions();
    o[1] = 5.02f;
    m.run(bumps({{500, 80}}), o);
    ASSERT_EQ(m.d.bubbles().size(), 1u);
    // 5.02 ms * 25 samples per ms = 125.5: the half window keeps its fraction.
    EXPECT_FLOAT_EQ(m.d.bubbles()[0].halfWindow, 125.5f);
    // NaN samples in the envelope: the search ends and never repeats a candidate.
    auto env = bumps({{200, 30}, {500, 80}, {800, 50}});
    // The NaN samples sit at both ends, next to a bump's top and in a flat stretch. Distances of 0
    // and -2 take away the spacing that would otherwise keep a candidate from coming up twice.
    for (int k : {0, 201, 650, 1023}) env[static_cast<size_t>(k)] = kNaN;
    for (float distance : {5.0f, 0.0f, -2.0f}) {
        o[1] = distance;
        m.run(env, o);
        auto found = m.d.bubbles();
        std::vector<float> at;
        for (const auto& b : found) at.push_back(b.peakIndex);
        std::sort(at.begin(), at.end());
        // After sorting, equal peak positions are neighbours, so finding no adjacent pair means
        // that no peak was reported twice.
        EXPECT_EQ(std::adjacent_find(at.begin(), at.end()), at.end()) << distance;
        EXPECT_LE(found.size(), 1024u);
    }
}

// ---- modes, lists, texts ----------------------------------------------------------------

TEST(BDModes, ResultLibraryCountsRowsAndUnusableLists) {
    struct Case {
        const char* what;
        float mode, count;
        int32_t entries;
        bool nullRows;
        int expect;  // records afterwards; the list held 3 before
    };
    // The expected 3 stands for the list left by the earlier run: a mode or list that cannot be
    // served keeps the old records instead of clearing them. A usable count is cut to a whole
    // number and limited to the rows held.
    const Case cases[] = {
        {"mode 3 runs nothing", 3, 2, 32, false, 3},
        {"2.9 bubbles give 2", 1, 2.9f, 32, false, 2},
        {"0 leaves the list", 1, 0, 32, false, 3},
        {"NaN leaves the list", 1, kNaN, 32, false, 3},
        {"negative leaves the list", 1, -4, 32, false, 3},
        {"capped at the rows held", 1, 1e7f, 32, false, OVAP_MAX_ROWS},
        {"25 entries serve no mode 1", 1, 2, 25, false, 3},
        {"25 entries serve no mode 2", 2, 2, 25, false, 3},
        {"a null row list serves no mode 1", 1, 2, 32, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mode2 m;
        auto o = hostOptions();
        // Fills the list with three bubbles first, so that "left alone" differs from "emptied".
        // The cases below change the same object.
        ASSERT_EQ(m.run(bumps({{200, 30}, {500, 80}, {800, 50}}), o), 3.0f);
        m.list.arrays[0][OVAP_COUNT_ELEMENT] = c.count;
        for (int r = 0; r < OVAP_MAX_ROWS; ++r)
            for (int w = 0; w < OVAP_ROW_WORDS; ++w)
                m.list.arrays[25][static_cast<size_t>(r * OVAP_ROW_WORDS + w)] =
                    static_cast<float>(100 * r + w);
        if (c.nullRows) m.list.pointers[25] = nullptr;
        // Attaching again passes on the new entry count. The rows are array 25, so a list of 25
        // entries ends just before them.
        m.list.attach(m.d.h, c.entries);
        o[27] = c.mode;
        EXPECT_EQ(m.d.run(o), static_cast<float>(c.expect));
        if (c.mode == 1 && c.expect != 3) {
            const BDBubble* b = BDT_GetBubble(m.d.h, 1);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->frameCounter, 100.0f);
            EXPECT_EQ(b->medianKHz, 104.0f);
            // The rows hold non-zero values in all words of row 1, so a zero here shows that the
            // reserved word is not taken from the row.
            EXPECT_EQ(b->reserved[0], 0.0f);
        }
    }
}

TEST(BDLists, BubbleIndexAndFoundList) {
    // Detector::bubbles() ends with a look-up past the last record, which logs a line of its own.
    // This test counts those lines and therefore calls BDT_GetBubble directly.
    LogCapture log;
    Mode2 m;
    EXPECT_EQ(BDT_GetFndBubDataPtr(m.d.h), nullptr);  // never held a record
    m.run(bumps({{300, 50}}), hostOptions());
    ASSERT_NE(BDT_GetFndBubDataPtr(m.d.h), nullptr);
    EXPECT_EQ(BDT_GetFndBubDataPtr(m.d.h), BDT_GetBubble(m.d.h, 0));
    EXPECT_EQ(BDT_GetBubble(m.d.h, -1), nullptr);
    EXPECT_EQ(BDT_GetBubble(m.d.h, 1), nullptr);
    BDT_ClearBubbleCurrentFrame(m.d.h);
    EXPECT_EQ(BDT_GetBubble(m.d.h, 0), nullptr);
    const auto lines = LogCapture::find("Bubble index exceeded");
    // The three refused look-ups are -1 and 1 with one record held, and 0 after clearing. The
    // logged max is the number of records at that moment, so it drops from 1 to 0.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], " libBubDetector:BDT_GetBubble:145 - Bubble index exceeded range max=1\n");
    EXPECT_EQ(lines[2], " libBubDetector:BDT_GetBubble:145 - Bubble index exceeded range max=0\n");
    EXPECT_EQ(BDT_GetOvapOutputDataPtr(m.d.h)[8], m.list.pointers[8]);
}

TEST(BDTexts, ErrorTextsAndVersion) {
    const std::pair<int32_t, const char*> cases[] = {
        {0, "BDT: ok"},
        {-2998, "BDT: file not found"},
        {-2996, "BDT: file version information string is zero"},
        {-2995, "BDT: Undefined error code"},
        {-2994, "BDT: Check option failed."},
        {-2993,
         "BDT: Raw data has wrong format. The last 4 bytes of the header are not equal 0xFE."},
        {-2990, "BDT: Processing raw data failed by undefined error"},
        {-2989, "BDT: LibBDT must be initialized before any use"},
        {-3000, "BDT: Undefined error code"},
        {12, "BDT: Undefined error code"},
    };
    char text[256];
    int32_t length = -1;
    for (auto [code, expect] : cases) {
        // Filling with 'x' makes a missing terminator visible. The call also writes a zero to byte
        // 255, so a caller has to provide all 256 bytes and not just room for the text.
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(BDT_GetErrorString(code, text, &length),
                  static_cast<int32_t>(std::strlen(expect)));
        EXPECT_EQ(std::string(text, static_cast<size_t>(length)), expect);
        EXPECT_EQ(text[length], '\0');
        EXPECT_EQ(text[255], '\0');
    }
    // -2999: the thread's last system error, in English.
    errno = 0;
    BDT_GetErrorString(-2999, text, &length);
    EXPECT_STREQ(text, "no error");
    // Set directly before the call, because other library calls in between may change errno.
    errno = ENOENT;
    BDT_GetErrorString(-2999, text, &length);
    EXPECT_STREQ(text, "No such file or directory");

    char version[128];
    std::memset(version, 'x', sizeof version);
    ASSERT_EQ(BDT_Version(version), 83);
    EXPECT_STREQ(
        version,
        "Version: 3.0.1.21102 Build Date: 3.12.04.2021 Build Note: Bubble Detector Algorithm");
    EXPECT_EQ(version[127], '\0');
}

TEST(BDLogging, CreationLogsItsSitesAndTheLastCallbackWins) {
    LogCapture log;
    { Detector d; }
    // The third entry stops in the middle of its line, so the comparison covers the expected
    // beginning and ignores what follows.
    const char* const sites[] = {
        " BDDataObj:BDDataObj::fftInit:209 - Init Fft\n",
        " BDDataObj:BDDataObj::initFftTanhBandpass:246 - FftTanhBP: filter_middle=4020, "
        "filter_width=8000, "
        "filter_slope=20, filter_ratio_thres=5\n",
        " VokFilter:FILTER::InitConvolveBufferSize:92 - VK::Init sizeBuffer for SaGo convolve: 5: "
        "4128, 7: 4144, ",
        " BDDataObj:BDDataObj::setCalibrationFactors:305 - Calibration : a=1, "
        "Bo=0,opt_bubble_thres=10,"
        "channel_thres=10 -> C=0, Ga=-0, akustisch_bubble_thres : 10\n",
    };
    for (const char* site : sites) {
        // Searches with at most 60 characters, without the leading blank, so that a line differing
        // further on is still found and the comparison below can show the difference.
        const std::string head(site, std::strlen(site) > 60 ? 60 : std::strlen(site));
        const auto hits = LogCapture::find(head.substr(1));
        ASSERT_EQ(hits.size(), 1u) << site;
        EXPECT_EQ(hits[0].substr(0, std::strlen(site)), site);
    }
    // A second callback replaces the first; null drops the lines.
    BDT_SetLogCallback(nullptr);
    // Emptied after the callback is removed, so that anything in the store afterwards must have
    // come from the new object. The callback stays null when the test ends.
    LogCapture::clear();
    { Detector d; }
    EXPECT_TRUE(LogCapture::lines().empty());
}

TEST(BDExports, ANullHandleIsRefusedEverywhere) {
    std::vector<float> o = hostOptions();
    std::vector<uint8_t> frame(4512);
    BDBubbleOutput b;
    BDFlowOutput f;
    // A recognisable start value shows that a refused run leaves the caller's count untouched.
    float count = 5;
    // The calls without a result have no check of their own: returning normally from a null handle
    // is what is tested.
    BDT_DestroyDataObj(nullptr);
    BDT_SetID(nullptr, 1);
    EXPECT_EQ(BDT_ProcessBubbleRawData(nullptr, frame.data(), &b), -2989);
    EXPECT_EQ(BDT_ProcessFlowRawData(nullptr, frame.data(), &f), -2989);
    EXPECT_EQ(BDT_Execute(nullptr, o.data(), &count), -2989);
    EXPECT_EQ(count, 5.0f);
    EXPECT_EQ(BDT_ReinitOpts(nullptr, o.data()), -2989);
    BDT_ClearBubbleCurrentFrame(nullptr);
    BDT_InitOvapOutputDataPtr(nullptr, nullptr, 0);
    EXPECT_EQ(BDT_GetBubble(nullptr, 0), nullptr);
    EXPECT_EQ(BDT_GetFndBubDataPtr(nullptr), nullptr);
    EXPECT_EQ(BDT_GetOutputDataPtr(nullptr), nullptr);
    EXPECT_EQ(BDT_GetOptDataAsArray(nullptr), nullptr);
    EXPECT_EQ(BDT_GetIPtr(nullptr), nullptr);
    EXPECT_EQ(BDT_GetQPtr(nullptr), nullptr);
    EXPECT_EQ(BDT_GetOvapOutputDataPtr(nullptr), nullptr);
}

}  // namespace
