// The calculation library through its exports, on frames of the synthetic generator.

#include "quen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "raw_frame_layout.h"
#include "rawgen.h"
#include "trxrb.h"
#include "ut_quen.h"

namespace A = ut_quen::ENalgo;
namespace P = ut_quen::ENoutpara;
namespace H = ut_quen::ENheadvec;
namespace rf = rawframe;

namespace {

constexpr float dx = 25001.0f / 2047.0f;  // frequency axis step of the stage
constexpr float binHz = 25000.0f / 2048.0f;

struct FrameOut {
    int32_t devid = -1;
    std::vector<float> erg, bubbles;
};

class Quen : public ::testing::Test {
  protected:
    void SetUp() override {
        current = this;
        ASSERT_EQ(_quen_init(), 0);
        ut_quen::set_standard_algovalues(algo.data(), 2.0);
        for (int s = 0; s < 3; ++s) ASSERT_EQ(_quen_setpara(s, algo.data()), 0);
        ASSERT_EQ(_quen_setCallbackproc(&Quen::callback), 0);
    }
    void TearDown() override {
        _quen_free();
        current = nullptr;
    }

    static void callback(uint8_t devid, float* outarr) {
        FrameOut o;
        o.devid = devid;
        o.erg.assign(outarr, outarr + ut_quen::outlen);
        const float* b = outarr + ut_quen::ENoutarr::Bubbles * ut_quen::outlen;
        o.bubbles.assign(b, b + ut_quen::outlen);
        current->out.push_back(std::move(o));
    }

    int32_t feed(const std::vector<uint8_t>& f, int32_t slot = 0, bool simul = false) {
        return _quen_calc(slot, simul, f.data(),
                          reinterpret_cast<const uint16_t*>(f.data() + rf::kIBlock),
                          reinterpret_cast<const uint16_t*>(f.data() + rf::kQBlock));
    }
    int32_t feed(const rawgen::Scene& s, uint32_t index, int32_t slot = 0, bool simul = false) {
        return feed(rawgen::frame(s, rawgen::Layout::firmware7(), index), slot, simul);
    }

    // Waiting per-second records of a slot, as singles (the raw head bytes stay bytes).
    static std::vector<std::vector<uint8_t>> records(int32_t slot) {
        uint32_t seclen = 0, bytelen = 0;
        RB_Handle h = _quen_RBhandle(slot, &seclen, &bytelen);
        EXPECT_EQ(seclen, 100u);
        EXPECT_EQ(bytelen, 24988u);
        std::vector<std::vector<uint8_t>> recs;
        std::vector<uint8_t> buf(bytelen);
        int32_t n = 0;
        while (RB_Read(h, buf.data(), static_cast<int32_t>(buf.size()), &n)) recs.push_back(buf);
        return recs;
    }
    static float single(const std::vector<uint8_t>& rec, int32_t pos) {
        return rf::f32le(rec.data(), 4 * static_cast<std::size_t>(pos));
    }

    static inline Quen* current = nullptr;
    std::array<float, ut_quen::algolen> algo{};
    std::vector<FrameOut> out;
};

rawgen::Scene bubbleScene() {
    rawgen::Scene s;
    s.seed = 7;
    s.noise = 2.0;
    return s;
}

struct Injected {
    uint32_t frame;  // frame index of the burst centre
    int32_t sample;  // sample of the burst centre within that frame
    double size;
};

}  // namespace

TEST_F(Quen, EveryBubbleInTheCountingWindowIsCountedOnceOnTheCalibrationCurve) {
    rawgen::Scene s = bubbleScene();
    std::vector<Injected> inj;
    const double sizes[] = {30, 45, 60, 100, 150, 250, 400, 700, 1000, 1500};
    for (std::size_t k = 0; k < std::size(sizes); ++k) {
        const uint32_t f = 2 + static_cast<uint32_t>(k);
        const int32_t n = k % 2 ? 750 : 200;  // clear of the window edge at sample 500
        inj.push_back({f, n, sizes[k]});
        s.bubbles.push_back({f * 40.0 + n * 0.04, sizes[k], 1500, 1.0});
    }
    const uint32_t frames = 2 + static_cast<uint32_t>(std::size(sizes)) + 2;
    for (uint32_t i = 0; i < frames; ++i) ASSERT_EQ(feed(s, i), 0) << i;
    ASSERT_EQ(out.size(), frames);

    int32_t counted = 0;
    for (const FrameOut& o : out) {
        counted += static_cast<int32_t>(o.erg[P::bubanz]);
        EXPECT_EQ(o.erg[P::bubanz], o.bubbles[0]);
        EXPECT_EQ(o.erg[P::nbubanz], 0.0f);
        EXPECT_EQ(o.erg[P::zero], 1.0f);
        if (o.bubbles[0] > 0) {
            // A bubble frame reports the Doppler frequency of the positive half.
            EXPECT_EQ(o.erg[P::Doppler], o.erg[P::fft_Pxmax]);
            EXPECT_NEAR(o.erg[P::Doppler], 1500.0f, 3 * dx);
        }
    }
    EXPECT_EQ(counted, static_cast<int32_t>(inj.size()));

    for (const Injected& b : inj) {
        // Counted in the window whose middle band holds it.
        const uint32_t window = b.sample < 500 ? b.frame : b.frame + 1;
        const int32_t q = b.sample < 500 ? 1024 + b.sample : 24 + b.sample;
        const FrameOut& o = out[window];
        int found = 0;
        for (int r = 0; r < static_cast<int>(o.bubbles[0]); ++r) {
            const float* rec = &o.bubbles[1 + 10 * r];
            if (std::abs(rec[1] - q) > 3) continue;
            ++found;
            EXPECT_EQ(rec[0], static_cast<float>(window + 1));  // frame number
            // Calibration A 1, B 0: the size is the envelope level. The fast square root
            // overestimates by up to 6.07 % in the spectrum and again in the envelope.
            EXPECT_GE(rec[2], std::floor(b.size * 0.98) - 3) << b.size;
            EXPECT_LE(rec[2], std::ceil(b.size * 1.0607 * 1.0607) + 3) << b.size;
            EXPECT_EQ(rec[2], std::round(rec[2]));
        }
        EXPECT_EQ(found, 1) << "bubble of " << b.size << " in frame " << b.frame;
    }
}

TEST_F(Quen, ASingleBubbleIsCountedOnceWhereverItFallsInTheFrame) {
    // The two windows that see a frame meet at its sample 500; the frame's own edges lie
    // inside the counting band.
    std::vector<int32_t> samples;
    for (int32_t n = 490; n <= 510; ++n) samples.push_back(n);
    for (int32_t n : {0, 1, 998, 999}) samples.push_back(n);
    const double sizes[] = {30, 45, 60, 100, 150, 250, 400, 700, 1000, 1500};  // across the curve
    const uint32_t seeds[] = {1, 2, 3, 4, 5};
    constexpr uint32_t at = 3, frames = 7;  // the bubble in frame 3, two frames after it
    int32_t wrong = 0;
    for (double size : sizes)
        for (uint32_t seed : seeds)
            for (int32_t n : samples) {
                ASSERT_EQ(_quen_reset(0), 0);
                out.clear();
                rawgen::Scene s = bubbleScene();
                s.seed = seed;
                s.bubbles.push_back({at * 40.0 + n * 0.04, size, 1500, 1.0});
                for (uint32_t i = 0; i < frames; ++i) ASSERT_EQ(feed(s, i), 0);
                float counted = 0, marked = 0;
                for (const FrameOut& o : out) {
                    counted += o.erg[P::bubanz];
                    marked += o.erg[P::nbubanz];
                }
                EXPECT_EQ(marked, 0.0f);
                if (counted != 1.0f) ++wrong;
                EXPECT_EQ(counted, 1.0f)
                    << "size " << size << ", seed " << seed << ", sample " << n;
            }
    EXPECT_EQ(wrong, 0);
}

TEST_F(Quen, PerSecondRecordsReachTheRingBufferOncePerSecond) {
    rawgen::Scene s = bubbleScene();
    for (int k = 0; k < 24; ++k)  // six bubbles a second, sizes across the curve
        s.bubbles.push_back({100.0 + 166.0 * k, 40.0 + 25.0 * (k % 6), 1200, 1.0});
    const uint32_t frames = 101;  // 10:00:00.000 .. 10:00:04.000
    std::vector<std::vector<uint8_t>> raw;
    for (uint32_t i = 0; i < frames; ++i) {
        raw.push_back(rawgen::frame(s, rawgen::Layout::firmware7(), i));
        ASSERT_EQ(feed(raw.back()), 0);
        if (i == 24) {
            EXPECT_TRUE(records(0).empty());  // the first second closes with frame 25
        }
    }
    int32_t posi[4] = {};
    ASSERT_EQ(_quen_RBPosi(0, &posi[0], &posi[1], &posi[2], &posi[3]), 0);
    EXPECT_EQ(posi[1], 2011);
    EXPECT_EQ(posi[2], 4060);
    EXPECT_EQ(posi[3], 6109);

    const auto recs = records(0);
    ASSERT_EQ(recs.size(), 4u);  // seconds 0..3 closed by frames 25, 50, 75, 100
    for (std::size_t sec = 0; sec < recs.size(); ++sec) {
        const auto& rec = recs[sec];
        float bubbles = 0, dopplersum = 0;
        int dopplerframes = 0;
        for (std::size_t i = 25 * sec; i < 25 * (sec + 1); ++i) {
            bubbles += out[i].erg[P::bubanz];
            if (out[i].erg[P::Doppler] != 0) {  // a frame that found bubbles
                dopplersum += out[i].erg[P::Doppler];
                ++dopplerframes;
            }
        }
        EXPECT_GT(bubbles, 0.0f);
        EXPECT_EQ(single(rec, posi[0] + ut_quen::his_count), bubbles) << sec;
        float classes = single(rec, posi[0] + ut_quen::his_over);
        for (int d = 0; d < 2000; ++d) classes += single(rec, posi[0] + d);
        EXPECT_EQ(classes, bubbles);
        EXPECT_EQ(single(rec, posi[1] + P::bubanz), bubbles);
        EXPECT_EQ(single(rec, posi[1] + P::zero), 25.0f);  // frames of the second
        EXPECT_EQ(single(rec, posi[1] + P::headtime), 36000000.0f + 1000.0f * sec);
        EXPECT_NEAR(single(rec, posi[1] + P::Doppler), dopplersum / dopplerframes, 0.01f);
        EXPECT_EQ(single(rec, posi[1] + P::flowvalue), ut_quen::nanflow);
        EXPECT_EQ(single(rec, posi[2] + H::status1), 25.0f * 0x36);
        // The head of the frame that opened the next second, then zeros.
        const uint8_t* head = rec.data() + 4 * posi[3];
        EXPECT_TRUE(std::equal(head, head + 513, raw[25 * (sec + 1)].data()));
        EXPECT_TRUE(
            std::all_of(head + 513, rec.data() + rec.size(), [](uint8_t b) { return b == 0; }));
    }
}

TEST_F(Quen, DopplerToneDirection) {
    const int j = 164;  // tone on an exact transform bin
    struct Case {
        double hz;
        float dirN, dirP, err;
    };
    for (const Case& c : {Case{j * binHz, 0, 1, 0}, Case{-j * binHz, 1, 0, 1}}) {
        ASSERT_EQ(_quen_reset(0), 0);
        out.clear();
        rawgen::Scene s;
        s.noise = 1.0;
        s.toneAmplitude = 15;  // below the level threshold: no peak of its own
        s.toneHz = c.hz;
        s.bubbles.push_back({4 * 40.0 + 300 * 0.04, 300, c.hz, 1.0});
        for (uint32_t i = 0; i < 6; ++i) ASSERT_EQ(feed(s, i), 0);
        const std::vector<float>& e = out[2].erg;  // the tone alone
        EXPECT_EQ(e[P::errDirN], c.dirN) << c.hz;
        EXPECT_EQ(e[P::errDirP], c.dirP) << c.hz;
        EXPECT_EQ(e[P::errDir0], 0.0f);
        EXPECT_EQ(e[P::err], c.err) << c.hz;
        if (c.hz > 0) {
            // Bin j of the negative transform half is read one axis cell lower.
            EXPECT_NEAR(e[P::fft_Pxmax], (j - 1) * dx, 0.01f);
            EXPECT_EQ(e[P::Doppler], 0.0f);  // no bubble, no Doppler value
            const std::vector<float>& b = out[4].erg;
            EXPECT_EQ(b[P::bubanz], 1.0f);
            EXPECT_EQ(b[P::Doppler], b[P::fft_Pxmax]);
            EXPECT_NEAR(b[P::Doppler], (j - 1) * dx, 2 * dx);
            EXPECT_EQ(b[P::err], 0.0f);
        } else {
            EXPECT_NEAR(e[P::fft_Nxmax], -(j + 1) * dx, 0.01f);
        }
    }

    // Samples all at 2048: zero spectra, neither half dominates.
    out.clear();
    std::vector<uint8_t> still = rawgen::frame(rawgen::Scene{}, rawgen::Layout::firmware7(), 0);
    for (std::size_t k = 0; k < 2000; ++k) rf::putLe16(still.data(), rf::kIBlock + 2 * k, 2048);
    ASSERT_EQ(feed(still, 0, true), 0);
    ASSERT_EQ(feed(still, 0, true), 0);  // both frames of the window
    EXPECT_EQ(out.back().erg[P::errDir0], 1.0f);
    EXPECT_EQ(out.back().erg[P::err], 0.0f);
}

TEST_F(Quen, FrameNumberCheck) {
    rawgen::Scene s;
    auto numbered = [&](uint32_t n) {
        std::vector<uint8_t> f = rawgen::frame(s, rawgen::Layout::firmware7(), n - 1);
        rf::putBe24(f.data(), rf::head::FrameCounter.offset, n);
        return f;
    };
    struct Step {
        uint32_t number;
        int32_t result;
        float failz, computed, previous;
    };
    struct Run {
        bool simul;
        std::vector<Step> steps;
    };
    const Run runs[] = {
        {false,
         {{1, 0, 0, 1, 0}, {2, 0, 0, 1, 1}, {3, 0, 0, 1, 2}, {7, -100, 3, 0, 3}, {8, 0, 3, 1, 7}}},
        {false, {{10, -100, 0, 0, 0}, {11, 0, 0, 1, 10}, {15, -100, 3, 0, 11}}},
        {false, {{5, -100, 0, 0, 0}, {6, 0, 0, 1, 5}, {2, -100, 0, 0, 6}, {3, 0, 0, 1, 2}}},
        {true, {{5, 0, 0, 1, 0}, {9, 0, 3, 1, 5}}},
    };
    for (const Run& run : runs) {
        ASSERT_EQ(_quen_reset(0), 0);
        for (const Step& st : run.steps) {
            out.clear();
            EXPECT_EQ(feed(numbered(st.number), 0, run.simul), st.result) << st.number;
            const std::vector<float>& e = out.at(0).erg;
            EXPECT_EQ(e[P::failz], st.failz) << st.number;
            EXPECT_EQ(e[P::zero], st.computed) << st.number;
            EXPECT_EQ(e[P::lastframenr], st.previous) << st.number;
            EXPECT_EQ(e[P::frame], static_cast<float>(st.number));
        }
    }

    // A reset requested through position 500 of the vector starts the numbering again.
    ASSERT_EQ(_quen_reset(0), 0);
    for (uint32_t n = 1; n <= 3; ++n) ASSERT_EQ(feed(numbered(n)), 0);
    algo[ut_quen::algo_resetpos] = 1.0f;
    ASSERT_EQ(_quen_setpara(0, algo.data()), 0);
    EXPECT_EQ(feed(numbered(4)), -100);
    EXPECT_EQ(feed(numbered(5)), 0);
    EXPECT_EQ(feed(numbered(6)), 0);  // the request is taken once
}

TEST_F(Quen, VirtualSlotsFollowSlotZero) {
    _quen_setvirtualdevice(1, true);
    rawgen::Scene s = bubbleScene();
    s.bubbles.push_back({300.0, 200, 1500, 1.0});
    for (uint32_t i = 0; i < 51; ++i) ASSERT_EQ(feed(s, i), 0);
    EXPECT_TRUE(
        std::all_of(out.begin(), out.end(), [](const FrameOut& o) { return o.devid == 0; }));
    EXPECT_EQ(out.size(), 51u);

    const auto v = records(1);
    ASSERT_EQ(v.size(), 2u);                                 // seconds closed by frames 25 and 50
    EXPECT_EQ(single(v[0], 4060 + H::status1), 25.0f * 50);  // "no probe"
    EXPECT_EQ(single(v[0], 2011 + P::zero), 25.0f);
    EXPECT_EQ(single(v[0], 2011 + P::bubanz), 0.0f);
    EXPECT_EQ(records(0).size(), 2u);
    EXPECT_TRUE(records(2).empty());
}

TEST_F(Quen, FlowSecondsInASimulation) {
    rawgen::Scene s;
    s.probes[0] = {rf::kTypeFlow, 150};
    s.flowUlPerS = 1500;
    for (uint32_t i = 0; i < 76; ++i) {
        std::vector<uint8_t> f = rawgen::frame(s, rawgen::Layout::firmware7(), i);
        if (i >= 25 && i < 50) f[rf::kC1PartBase + rf::flow::DevError.offset] = 1;  // not good
        rf::putBe24(f.data(), rf::head::FrameCounter.offset, 1000 + 2 * i);         // not checked
        ASSERT_EQ(feed(f, 0, true), 0);
    }
    EXPECT_EQ(out[30].erg[P::flowerrarrpos], 1.0f);  // device error bit 0
    EXPECT_EQ(out[30].erg[P::flowerrarrpos + 1], 0.0f);
    const auto recs = records(0);
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(single(recs[0], 2011 + P::flowzok), 25.0f);
    EXPECT_EQ(single(recs[0], 2011 + P::flowvalue), 1500.0f);
    EXPECT_EQ(single(recs[0], 2011 + P::flowlargestbub), 0.0f);
    EXPECT_EQ(single(recs[0], 2011 + P::typ), 50.0f);
    EXPECT_EQ(single(recs[0], 2011 + P::Doppler), 0.0f);
    EXPECT_EQ(single(recs[1], 2011 + P::flowzok), 0.0f);
    EXPECT_EQ(single(recs[1], 2011 + P::flowvalue), ut_quen::nanflow);
    EXPECT_EQ(single(recs[1], 2011 + P::flowlargestbub), -4294967295.0f);
    EXPECT_EQ(single(recs[2], 2011 + P::flowzok), 25.0f);
}

TEST_F(Quen, ParameterVectorHandOver) {
    rawgen::Scene s = bubbleScene();
    auto calibOf = [&](float k) {
        algo[A::caliba] = k;
        algo[A::calibB] = -k;
        algo[A::thresh_meas] = 2 * k;
        return _quen_setpara(0, algo.data());
    };
    // Two vectors between frames: both accepted, the frame takes the second.
    EXPECT_EQ(calibOf(3), 0);
    EXPECT_EQ(calibOf(4), 0);
    ASSERT_EQ(feed(s, 0, 0, true), 0);
    EXPECT_EQ(out.back().erg[P::caliba], 4.0f);
    ASSERT_EQ(feed(s, 1, 0, true), 0);  // nothing new: the copy stays
    EXPECT_EQ(out.back().erg[P::caliba], 4.0f);

    // Vectors handed over from another thread while frames run: no frame sees a torn vector or
    // goes back to an older one, and the last vector handed over is taken by a later frame.
    constexpr int kLast = 400;
    std::vector<std::vector<uint8_t>> frames;
    for (uint32_t i = 0; i < 8; ++i)
        frames.push_back(rawgen::frame(s, rawgen::Layout::firmware7(), i));
    std::atomic<bool> done{false};
    std::atomic<int> accepted{4};
    std::thread gui([&] {
        std::array<float, ut_quen::algolen> v = algo;
        auto hand = [&](int k) {
            std::fill(v.begin() + A::count, v.end() - 12, static_cast<float>(k));  // bulk
            v[A::caliba] = static_cast<float>(k);
            v[A::calibB] = static_cast<float>(-k);
            v[A::thresh_meas] = static_cast<float>(2 * k);
            if (_quen_setpara(0, v.data()) != 0) return false;
            accepted = k;
            return true;
        };
        for (int k = 5; k < kLast; ++k) {
            hand(k);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        // The frame side may hold the copy for the whole wait: the last one until it is taken in.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!hand(kLast) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        done = true;
    });
    int bad = 0, back = 0;
    float seen = 4;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (size_t i = 0; std::chrono::steady_clock::now() < until; ++i) {
        const bool finished = done;
        out.clear();
        feed(frames[i % frames.size()], 0, true);
        const std::vector<float>& e = out.at(0).erg;
        if (e[P::caliba] != -e[P::calibb] || e[P::threshopt] != 2 * e[P::caliba]) ++bad;
        if (e[P::caliba] < seen) ++back;
        seen = e[P::caliba];
        if (finished && seen == static_cast<float>(accepted)) break;
    }
    gui.join();
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(back, 0);
    EXPECT_EQ(accepted.load(), kLast);
    EXPECT_EQ(seen, static_cast<float>(kLast));
}

TEST_F(Quen, RefusedArguments) {
    EXPECT_EQ(_quen_reset(3), -1);
    EXPECT_EQ(_quen_setpara(-1, algo.data()), -1);
    EXPECT_EQ(_quen_RBhandle(7, nullptr, nullptr), nullptr);
    EXPECT_NE(_quen_RBhandle(2, nullptr, nullptr), nullptr);
    const std::vector<uint8_t> f = rawgen::frame(rawgen::Scene{}, rawgen::Layout::firmware7(), 0);
    EXPECT_EQ(feed(f, 3), 200);
    EXPECT_EQ(_quen_setCallbackproc(nullptr), 1);
    EXPECT_EQ(feed(f, 0, true), 0);
    EXPECT_TRUE(out.empty());  // no callback any more
}

TEST_F(Quen, SecondsCloseOnEveryChangeOfTheClockSecond) {
    rawgen::Scene s;
    auto at = [&](uint32_t n, uint32_t ms) {
        std::vector<uint8_t> f = rawgen::frame(s, rawgen::Layout::firmware7(), n - 1);
        f[rf::head::TimeSecond.offset] = rf::toBcd(static_cast<int>(ms / 1000));
        rf::putBe16(f.data(), rf::head::TimeMillisecond.offset, static_cast<uint16_t>(ms % 1000));
        return f;
    };
    // 10:00:00.000 opens (and discards) the first second; 10:00:01.000 writes it; a clock
    // that jumps back into an earlier second closes the current one as well.
    const uint32_t times[] = {0, 500, 1000, 1400, 200};
    for (uint32_t n = 1; n <= 5; ++n) ASSERT_EQ(feed(at(n, times[n - 1])), 0);
    const auto recs = records(0);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(single(recs[0], 2011 + P::headtime), 36000000.0f);
    EXPECT_EQ(single(recs[0], 2011 + P::zero), 2.0f);
    EXPECT_EQ(single(recs[1], 2011 + P::headtime), 36001000.0f);
    EXPECT_EQ(single(recs[1], 2011 + P::zero), 2.0f);
    EXPECT_EQ(single(recs[1], 2011 + P::Doppler), 0.0f);  // a second without bubbles
}

TEST_F(Quen, ZeroCalibrationFactorSizesNothing) {
    rawgen::Scene s = bubbleScene();
    s.bubbles.push_back({2 * 40.0 + 200 * 0.04, 300, 1500, 1.0});
    algo[A::caliba] = 0;
    ASSERT_EQ(_quen_setpara(0, algo.data()), 0);
    for (uint32_t i = 0; i < 4; ++i) ASSERT_EQ(feed(s, i), 0);
    for (const FrameOut& o : out) {
        EXPECT_EQ(o.erg[P::bubanz], 0.0f);
        EXPECT_EQ(o.erg[P::caliba], 0.0f);
    }
    algo[A::caliba] = 1;  // a valid factor: the same bubble is found again
    ASSERT_EQ(_quen_setpara(0, algo.data()), 0);
    ASSERT_EQ(_quen_reset(0), 0);
    out.clear();
    for (uint32_t i = 0; i < 4; ++i) ASSERT_EQ(feed(s, i, 0, true), 0);
    EXPECT_EQ(out[2].erg[P::bubanz], 1.0f);
}

namespace {
std::atomic<bool> g_release{false}, g_inCallback{false}, g_freed{false}, g_freedWhileHeld{false};
void heldCallback(uint8_t, float*) {
    g_inCallback = true;
    while (!g_release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    g_freedWhileHeld = g_freed.load();
}
}  // namespace

// A reading thread still in a calculation (here: in its callback) keeps its instance: freeing
// the instances waits for it, and a later frame finds none and is refused.
TEST_F(Quen, FreeWaitsForTheCalculationInProgress) {
    ASSERT_EQ(_quen_setCallbackproc(&heldCallback), 0);
    const std::vector<uint8_t> f = rawgen::frame(rawgen::Scene{}, rawgen::Layout::firmware7(), 0);
    std::thread reader([&] { feed(f, 0, true); });
    while (!g_inCallback.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::thread freer([] {
        _quen_free();
        g_freed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    g_release = true;
    reader.join();
    freer.join();
    EXPECT_FALSE(g_freedWhileHeld.load());
    EXPECT_EQ(feed(f, 0, true), 200);
    EXPECT_EQ(_quen_RBhandle(0, nullptr, nullptr), nullptr);
}
