// The per-frame stage and its per-second results over crafted frames and bubble lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <thread>

#include "RvbppGlobalVars.h"
#include "pavo.h"
#include "raw_frame_layout.h"
#include "rawgen.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace RvBPP;

// Options 0..27 a host sets, with the signal-level correction off (MaxScaleRef 0).
const float kHostOptions[28] = {0, 5,    10, 10, 15,   0,  0,  1, 0,  4020, 8000, 5, 20, 0,
                                1, 0.5f, 5,  0,  0.5f, 10, 10, 1, 58, 1,    1,    1, 0,  0};

// Builds a frame of the scene and overwrites its clock: hour, minute and second in BCD,
// milliseconds as a big-endian 16-bit number. 2540 becomes 0:00:02 and 540. `index` picks the
// signal, so clock and signal can be chosen independently.
std::vector<uint8_t> frameAt(uint32_t ms, const rawgen::Scene& scene = {}, uint32_t index = 0) {
    std::vector<uint8_t> f = rawgen::frame(scene, rawgen::Layout::firmware7(), index);
    f[rawframe::head::TimeHour.offset] = rawframe::toBcd(static_cast<int>(ms / 3600000));
    f[rawframe::head::TimeMinute.offset] = rawframe::toBcd(static_cast<int>(ms / 60000 % 60));
    f[rawframe::head::TimeSecond.offset] = rawframe::toBcd(static_cast<int>(ms / 1000 % 60));
    rawframe::putBe16(f.data(), rawframe::head::TimeMillisecond.offset,
                      static_cast<uint16_t>(ms % 1000));
    return f;
}

// Drives the per-frame functions directly on the shared slots, without acquisition threads, so
// that each test controls exactly which frames and bubbles a second contains.
class PavoResults : public ::testing::Test {
  protected:
    void SetUp() override {
        BDT_SetLogCallback(nullptr);
        for (int s = 0; s < kSlots; ++s) {
            Slot& sl = slots()[static_cast<size_t>(s)];
            sl.detector = BDT_CreateDataObj();
            // The pointer comes from the detector, so writing sl.options changes the array that
            // belongs to it. BDT_ReinitOpts follows after the array is filled, and TearDown drops
            // the pointer together with the detector.
            sl.options = BDT_GetOptDataAsArray(sl.detector);
            std::fill(sl.options, sl.options + 512, 0.0f);
            std::copy(std::begin(kHostOptions), std::end(kHostOptions), sl.options);
            ASSERT_EQ(BDT_ReinitOpts(sl.detector, sl.options), 0);
            sl.tempWindow.clear();
            resetSlot(s);
        }
    }
    void TearDown() override {
        for (Slot& sl : slots()) {
            BDT_DestroyDataObj(sl.detector);
            // The slots outlive the fixture, so the pointers are cleared to leave none behind that
            // refers to a destroyed detector.
            sl.detector = nullptr;
            sl.options = nullptr;
        }
        tmp_.reset();
    }
    Slot& slot(int s = 0) { return slots()[static_cast<size_t>(s)]; }
    // Reads a slot until copyData returns something other than pavo_ok, and so empties its ring.
    // Null buffers skip the parts a test does not need.
    std::vector<uint32_t> messTimes(int s = 0) {
        std::vector<uint32_t> v;
        float result[9];
        while (copyData(s, result, nullptr, 0, nullptr, nullptr, nullptr, nullptr, env_) == pavo_ok)
            v.push_back(static_cast<uint32_t>(result[0]));
        return v;
    }
    // The temporary folder is created on first use, so tests that write no files make none.
    fs::path folder() {
        if (!tmp_) tmp_.emplace("pavo_res");
        return tmp_->path();
    }
    // A default Env stands for a simulation; tests of the online behaviour build their own with
    // simulation set to false.
    Env env_;
    std::optional<mvtest::TempDir> tmp_;
};

TEST_F(PavoResults, SecondsCloseOnANewWholeSecondOfTheBoardClockOrWhenItGoesBack) {
    // A clock that starts at 2500 ms closes the first second with its first frame; 2540..2960
    // belong to the second that began at 2500, 3000 closes it; a clock that went back closes.
    std::vector<uint32_t> times{2500};
    for (uint32_t t = 2540; t <= 2960; t += 40) times.push_back(t);
    times.insert(times.end(), {3000, 3040, 1000, 1040});
    std::vector<uint32_t> closing;
    for (uint32_t t : times) {
        const auto f = frameAt(t);
        // processData returns true for the frame that closes a second, so `closing` collects the
        // clock times at which results were made.
        if (processData(0, f.data(), env_)) closing.push_back(t);
    }
    EXPECT_EQ(closing, (std::vector<uint32_t>{2500, 3000, 1000}));
    // The time in a result counts the closed seconds from 0 and is not the board's clock, so it
    // goes on rising when the clock jumps back to 1000.
    EXPECT_EQ(messTimes(), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(slot().lastFrameTime, 1040u);
}

TEST_F(PavoResults, SummaryCountsClassesOverSizesAndVolume) {
    struct B {
        float h, v;
    };
    // The sizes cover both sides of each limit: 2000.5 and 2001 lie above 2000, 10 sits on the
    // channel threshold and 5 below it, and 100.7 has a velocity of 0.
    const std::vector<B> list = {{2000.5f, 2}, {2001, 4}, {5, 6}, {100.7f, 0}, {10, 8}};
    for (const B& b : list) slot().bubbles.push_back({1, 10, b.h, 3, b.v});
    const auto head = frameAt(1000);
    closeSecond(0, 1, head.data(), 1000, env_);
    // This bubble goes into the second that follows, which shows what starts anew and what carries
    // over into the totals.
    slot().bubbles.push_back({2, 10, 20.2f, 3, 1});
    closeSecond(0, 1, head.data(), 2000, env_);

    float result[9];
    // One element more than there are classes, filled with -1, shows whether the copy runs past
    // class 2009 when the caller claims room for 3000.
    std::vector<float> hist(kClasses + 1, -1);
    std::vector<float> bubbles(1 + 5 * 8, -1);
    ASSERT_EQ(
        copyData(0, result, hist.data(), 3000, nullptr, nullptr, bubbles.data(), nullptr, env_), 0);
    EXPECT_EQ(result[1], 5);  // num
    EXPECT_EQ(result[2], 2);  // num_over: 2000.5 and 2001
    // Fractions are cut before cubing, so 2000.5 enters as 2000 and 100.7 as 100. The 5 um bubble
    // counts towards the volume although it has no class.
    const double vol =
        (std::pow(2000.0, 3) + std::pow(2001.0, 3) + 125 + 1e6 + 1000) * 3.1415927 / 6e6;
    EXPECT_NEAR(result[3], vol, vol * 1e-5);  // floor(h)^3 pi / 6e6
    // (2 + 4 + 6 + 0 + 8) / 5 = 4, so the bubble with velocity 0 counts in the divisor.
    EXPECT_FLOAT_EQ(result[5], 4);            // vel: mean of v
    EXPECT_EQ(hist[2000], 1);                 // 2000.5 rounds down into class 2000
    EXPECT_EQ(hist[2001], 1);
    EXPECT_EQ(hist[100], 1);
    EXPECT_EQ(hist[10], 1);  // at the channel threshold
    EXPECT_EQ(hist[5], 0);   // below it: counted, in no class
    EXPECT_EQ(hist[kClasses], -1) << "at most 2010 classes";
    EXPECT_EQ(std::accumulate(hist.begin(), hist.end() - 1, 0.0f), 4);
    EXPECT_EQ(bubbles[0], 5);
    // Bubble i starts at 1 + 5 * i, with its size at offset 2 and its velocity at offset 4. The
    // sixth place keeps its -1, as five bubbles were copied.
    EXPECT_EQ(bubbles[1 + 5 * 0 + 2], 2000.5f);
    EXPECT_EQ(bubbles[1 + 5 * 4 + 4], 8);
    EXPECT_EQ(bubbles[1 + 5 * 5], -1);

    // With a length of 2 just classes 0 and 1 are written, so hist[100] still shows the 1 left by
    // the copy before.
    ASSERT_EQ(copyData(0, result, hist.data(), 2, nullptr, nullptr, nullptr, nullptr, env_), 0);
    EXPECT_EQ(result[0], 1);
    EXPECT_EQ(result[1], 1);
    EXPECT_EQ(hist[100], 1) << "only two classes were copied";
    // lastCopied keeps the whole entry whatever lengths the caller passed, so the histograms can
    // be checked here in full.
    const TResultDataObj& e = slot().lastCopied;
    EXPECT_EQ(e.hist.curr[20], 1);
    EXPECT_EQ(e.hist.curr[100], 0) << "the current histogram starts anew";
    // 5 + 1 bubbles: the totals run on over the seconds, while the current histogram holds the
    // 20.2 um bubble alone.
    EXPECT_EQ(e.totalResult.num, 6);
    EXPECT_EQ(e.totalResult.num_over, 2);
    EXPECT_EQ(e.hist.total[100], 1);
    EXPECT_EQ(e.hist.total[20], 1);
    EXPECT_EQ(e.totalResult.acc, 0);
}

TEST_F(PavoResults, SignalLevelCorrectionTakesItsThreeStates) {
    struct Row {
        // One case: options and measured level in, expected level, state and factor out. A prevAcc
        // of -1 stands for no earlier frame. The designated initialisers below must follow the
        // order of these members.
        const char* name;
        float maxScale, fixed, thres, integral, prevAcc, meanRef1;
        float acc;
        int32_t state;
        float factor;
    };
    // In the normal state with a level above zero the factor is sqrt(maxScale / acc): 100 / 25
    // gives 2 and 100 / 64 gives 1.25. Below the threshold, at the top of the scale and at level 0
    // it is 1, which also avoids a division by zero.
    const std::vector<Row> rows = {
        {.name = "off: nothing changes",
         .maxScale = 0,
         .fixed = 0,
         .thres = 10,
         .integral = 0,
         .prevAcc = -1,
         .meanRef1 = 50,
         .acc = 0,
         .state = 0,
         .factor = 1},
        {.name = "fixed threshold",
         .maxScale = 100,
         .fixed = 50,
         .thres = 10,
         .integral = 0,
         .prevAcc = -1,
         .meanRef1 = 90,
         .acc = 50,
         .state = kAccNormal,
         .factor = 1.4142135f},
        {.name = "first frame takes the raw value",
         .maxScale = 100,
         .fixed = 0,
         .thres = 10,
         .integral = 0,
         .prevAcc = -1,
         .meanRef1 = 25,
         .acc = 25,
         .state = kAccNormal,
         .factor = 2},
        {.name = "below the threshold",
         .maxScale = 100,
         .fixed = 0,
         .thres = 30,
         .integral = 0,
         .prevAcc = -1,
         .meanRef1 = 25,
         .acc = 25,
         .state = kAccBelowThres,
         .factor = 1},
        {.name = "top of the scale",
         .maxScale = 100,
         .fixed = 0,
         .thres = 10,
         .integral = 0,
         .prevAcc = -1,
         .meanRef1 = 150,
         .acc = 100,
         .state = kAccTopOfScale,
         .factor = 1},
        {.name = "a higher previous value is held",
         .maxScale = 100,
         .fixed = 0,
         .thres = 10,
         .integral = 0,
         .prevAcc = 64,
         .meanRef1 = 25,
         .acc = 64,
         .state = kAccNormal,
         .factor = 1.25f},
        {.name = "little signal takes the raw value",
         .maxScale = 100,
         .fixed = 0,
         .thres = 10,
         .integral = 1,
         .prevAcc = 64,
         .meanRef1 = 25,
         .acc = 25,
         .state = kAccNormal,
         .factor = 2},
        {.name = "a rising value is taken",
         .maxScale = 100,
         .fixed = 0,
         .thres = 10,
         .integral = 0,
         .prevAcc = 16,
         .meanRef1 = 36,
         .acc = 36,
         .state = kAccNormal,
         .factor = 1 / 0.6f},
        {.name = "no signal level: a neutral factor",
         .maxScale = 100,
         .fixed = 0,
         .thres = 0,
         .integral = 0,
         .prevAcc = -1,
         .meanRef1 = 0,
         .acc = 0,
         .state = kAccNormal,
         .factor = 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row starts from a reset slot, so the second's acc sum holds this one frame. prevAcc
        // is set afterwards so that the reset cannot overwrite it.
        resetSlot(0);
        Slot& sl = slot();
        sl.options[0] = r.maxScale;
        sl.options[5] = r.fixed;
        sl.options[4] = r.thres;
        sl.options[26] = r.integral;
        sl.prevAcc = r.prevAcc;
        // All results but the reference level are zero. The row with option 26 at 1 therefore has
        // too little signal, and the held 64 gives way to the raw 25.
        sl.resultArea.fill(0);
        sl.resultArea[wMeanRef1] = r.meanRef1;
        frameCorrections(sl);
        EXPECT_FLOAT_EQ(sl.acc, r.acc);
        EXPECT_EQ(sl.accState, r.state);
        EXPECT_FLOAT_EQ(sl.accFactor, r.factor);
        EXPECT_FLOAT_EQ(sl.second.acc, r.maxScale > 0 ? r.acc : 0) << "acc sum of the second";
    }
}

TEST_F(PavoResults, TemperatureWindowCorrectsBetween40And70Degrees) {
    Slot& sl = slot();
    sl.options[21] = 1;   // enabled
    sl.options[22] = 58;  // T0
    sl.options[23] = 2;   // relative difference
    for (float t : {50.0f, 54.0f}) {
        sl.resultArea[wStmTemp] = t;
        frameCorrections(sl);
    }
    // The reported temperature is the mean of the window, (50 + 54) / 2, and not the latest
    // reading.
    EXPECT_FLOAT_EQ(sl.second.stm_temp, 52);
    // The mean lies 6 degrees below T0, so the factor is 1 - 0.06 * 2 = 0.88.
    EXPECT_FLOAT_EQ(sl.tempFactor, 1 - (58 - 52) / 100.0f * 2);
    sl.resultArea[wStmTemp] = 80;  // outside the window: factor 1, window unchanged
    frameCorrections(sl);
    EXPECT_FLOAT_EQ(sl.tempFactor, 1);
    EXPECT_EQ(sl.tempWindow.size(), 2u);
    // The window keeps the latest 25 readings, so 30 readings of 60 push out the 50 and the 54 and
    // the mean becomes exactly 60.
    for (int i = 0; i < 30; ++i) {
        sl.resultArea[wStmTemp] = 60;
        frameCorrections(sl);
    }
    EXPECT_EQ(sl.tempWindow.size(), 25u);
    EXPECT_FLOAT_EQ(sl.second.stm_temp, 60);
}

TEST_F(PavoResults, BubblesOfAFrameBelowTheSignalThresholdAreNotCounted) {
    rawgen::Scene scene;
    scene.noise = 2;
    for (double at : {10.0, 28.0}) scene.bubbles.push_back({at, 400, 2000, 1.0});
    // Both fixed values lead to a factor of 1, so the detector works alike in both runs and the
    // difference in the result comes from the signal state alone.
    for (float fixed : {100.0f, 5.0f}) {
        SCOPED_TRACE(fixed);
        // Without the reset the second run would see the same clock time again, and its first
        // frame would not close a second.
        resetSlot(0);
        slot().options[0] = 4095;
        slot().options[4] = 10;     // AccThres
        slot().options[5] = fixed;  // 100: top of the scale, 5: below the threshold
        const auto f = frameAt(36000000, scene, 0);
        EXPECT_TRUE(processData(0, f.data(), env_));  // the first frame closes its second
        // The detector finds both bubbles in either run; below the threshold they are left out
        // later, when the second is summed up.
        EXPECT_EQ(slot().resultArea[wCount], 2);
        float result[9];
        ASSERT_EQ(copyData(0, result, nullptr, 0, nullptr, nullptr, nullptr, nullptr, env_), 0);
        EXPECT_EQ(result[1], fixed == 100 ? 2 : 0);
        EXPECT_FLOAT_EQ(slot().options[25], 1) << "acc factor handed to the detector";
    }
}

TEST_F(PavoResults, RingOfSixtyReplacesItsNewestUnreadEntryWhenFull) {
    const auto head = frameAt(0);
    // Nothing is read, so the 61st entry finds all 60 places taken. It replaces entry 59, the
    // newest, and the write index stays at 60.
    for (int i = 0; i < 61; ++i) closeSecond(0, 1, head.data(), 0, env_);
    EXPECT_EQ(slot().results.writeIndex(), 60);
    EXPECT_EQ(slot().results.readIndex(), 0);
    std::vector<uint32_t> want;
    // The expected times are 0 to 58 and then 60. The gap shows that the second counter runs on
    // although an entry was replaced.
    for (uint32_t i = 0; i < 59; ++i) want.push_back(i);
    want.push_back(60);
    EXPECT_EQ(messTimes(), want);
    EXPECT_EQ(slot().results.readIndex(), 60);
    closeSecond(0, 1, head.data(), 0, env_);
    EXPECT_EQ(messTimes(), std::vector<uint32_t>{61});
    // The indexes go on past 60 and do not wrap with the ring, so their difference gives the
    // number of unread entries.
    EXPECT_EQ(slot().results.readIndex(), 61);
}

TEST_F(PavoResults, CopyHandsOutBookkeepingPatchesEmptySlotsAndBoundsItsBuffers) {
    // Bookkeeping of two frame heads: numbers 5 and 9 lose 5 and 3 frames.
    auto f = frameAt(1000);
    // The frame number is a 24-bit big-endian value at byte 3. After 5, the number 9 means that 6,
    // 7 and 8 are missing.
    rawframe::putBe24(f.data(), 3, 5);
    slot(1).book.update(f.data());
    rawframe::putBe24(f.data(), 3, 9);
    // Bytes 11 and 12 make 0x024E = 590, a temperature in tenths of a degree.
    f[11] = 0x02;
    f[12] = 0x4E;  // 59.0 degC
    f[128] = 0x12, f[129] = 0x34, f[130] = 0x56, f[131] = 0x78;
    slot(1).book.update(f.data());
    f[64] = 2;
    closeSecond(1, 2, f.data(), 1000, env_);
    // Set after the first second has closed, so the first entry has no flow values and the second
    // has three.
    slot(1).flowBytes = {1, 2, 3};
    closeSecond(1, 2, f.data(), 2000, env_);

    Env online;
    online.simulation = false;
    // Slot 1 has no board here, which is what makes copyData patch the header bytes from 64 on.
    online.hasBoard = {true, false, true};
    float result[9];
    // Both buffers are longer than what may be written, 512 and 2000 bytes, and filled with 0xAA
    // so that a write past either limit shows.
    std::vector<uint8_t> header(600, 0xAA);
    std::vector<uint8_t> flow(2100, 0xAA);
    ASSERT_EQ(copyData(1, result, nullptr, 0, header.data(), flow.data(), nullptr, nullptr, online),
              0);
    // Starting at 5 counts as 5 lost frames, 0 to 4, and the step from 5 to 9 adds 3.
    EXPECT_EQ(result[8], 8);
    EXPECT_FLOAT_EQ(result[6], 59.0f);
    uint32_t bits;
    // result[7] carries a raw bit pattern in a float's place. Copying the bytes compares it
    // exactly, where a numeric conversion would change it.
    std::memcpy(&bits, &result[7], 4);
    EXPECT_EQ(bits, 0x12345678u) << "bubble part bytes 128..131 big-endian";
    EXPECT_EQ(std::vector<uint8_t>(header.begin() + 64, header.begin() + 70),
              (std::vector<uint8_t>{1, 1, 0xFF, 0x32, 0x32, 0xFF}));
    EXPECT_EQ(header[512], 0xAA);
    EXPECT_TRUE(std::all_of(flow.begin(), flow.begin() + 2000, [](uint8_t v) { return v == 0; }));
    EXPECT_EQ(flow[2000], 0xAA);

    ASSERT_EQ(copyData(1, result, nullptr, 0, header.data(), flow.data(), nullptr, nullptr, env_),
              0);
    EXPECT_EQ(header[64], 2) << "not patched in a simulation";
    float v[3];
    // The values come out as floats in a byte buffer, so three of them fill 12 bytes and byte 12
    // is the first of the zero fill.
    std::memcpy(v, flow.data(), sizeof v);
    EXPECT_EQ(std::vector<float>(v, v + 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(flow[12], 0);
    EXPECT_EQ(copyData(1, result, nullptr, 0, header.data(), flow.data(), nullptr, nullptr, env_),
              pavo_no_new_data);
}

TEST_F(PavoResults, SlotZeroFeedsTheSlotsWithoutABoardOutsideSimulation) {
    Env online;
    online.simulation = false;
    // Slot 1 has a board of its own and must not receive slot 0's second; slot 2 has none and gets
    // it.
    online.hasBoard = {true, true, false};
    const auto head = frameAt(0);
    slot().bubbles.push_back({1, 2, 300, 4, 5});
    closeSecond(0, 1, head.data(), 0, online);
    EXPECT_EQ(slot(1).results.writeIndex(), 0);
    EXPECT_EQ(slot(2).results.writeIndex(), 1);
    closeSecond(0, 1, head.data(), 0, env_);  // in a simulation each slot has its own
    EXPECT_EQ(slot(2).results.writeIndex(), 1);
}

TEST_F(PavoResults, FlowFramesGiveMeanFlowAndTheirErrorBytes) {
    rawgen::Scene scene;
    scene.probes[0] = {2, 0x96};
    scene.flowUlPerS = 1234;
    std::vector<float> flows;
    for (uint32_t i = 0; i < 4; ++i) {
        const auto f = frameAt(10000 + 40 * i, scene, i);  // the first closes the second before
        processData(0, f.data(), env_);
        // The first frame closes the second before and is counted there, so its flow is left out
        // of the values compared below.
        if (i > 0) flows.push_back(slot().resultArea[wFlow]);
        EXPECT_GT(slot().resultArea[wValid], 0);
    }
    const auto closing = frameAt(11000, scene, 4);
    ASSERT_TRUE(processData(0, closing.data(), env_));
    float result[9];
    std::vector<uint8_t> flow(2000, 0xAA);
    ASSERT_EQ(copyData(0, result, nullptr, 0, nullptr, flow.data(), nullptr, nullptr, env_), 0);
    // The first copy takes the entry closed by the very first frame; this one overwrites it with
    // the second under test.
    ASSERT_EQ(copyData(0, result, nullptr, 0, nullptr, flow.data(), nullptr, nullptr, env_), 0);
    EXPECT_EQ(result[0], 1);
    // Frames 1 to 3 and the closing frame 4 make four values.
    EXPECT_EQ(result[1], 4) << "valid flow values, the closing frame's included";
    // Guards the comparison that follows, which a flow of 0 on both sides would also pass.
    EXPECT_GT(flows[0], 0);
    EXPECT_FLOAT_EQ(result[5], flows[0]) << "vel: mean flow of a steady scene";
    // Four frames with 20 values of 4 bytes each fill 320 bytes; everything behind them must have
    // been overwritten with zeros.
    EXPECT_TRUE(std::all_of(flow.begin() + 4 * 20 * 4, flow.end(), [](uint8_t v) {
        return v == 0;
    })) << "20 error values per frame, the rest zero";
}

TEST_F(PavoResults, TwoHostThreadsCopyingNeverGetTheSameEntry) {
    const auto head = frameAt(0);
    // Fills the ring completely without replacing an entry, so the times 0 to kRing - 1 are all
    // there to be shared out.
    for (int i = 0; i < kRing; ++i) closeSecond(0, 1, head.data(), 0, env_);
    std::vector<uint32_t> got[2];
    std::vector<int32_t> codes[2];
    // Each thread has its own buffers and its own element of got and codes, so the test needs no
    // lock. A thread that meets a busy slot tries again, and it stops when nothing is left.
    auto copier = [&](int k) {
        float result[9];
        std::vector<float> hist(kClasses);
        for (;;) {
            const int32_t r = copyData(0, result, hist.data(), kClasses, nullptr, nullptr, nullptr,
                                       nullptr, env_);
            codes[k].push_back(r);
            if (r == pavo_no_new_data) return;
            if (r == pavo_ok) got[k].push_back(static_cast<uint32_t>(result[0]));
        }
    };
    std::thread a(copier, 0), b(copier, 1);
    a.join();
    b.join();
    std::vector<uint32_t> all = got[0];
    all.insert(all.end(), got[1].begin(), got[1].end());
    std::sort(all.begin(), all.end());
    std::vector<uint32_t> want(kRing);
    std::iota(want.begin(), want.end(), 0u);
    // Sorted together, the two lists must give each time exactly once: a repeated entry or a lost
    // one would both show.
    EXPECT_EQ(all, want);
    for (const auto& c : codes)
        for (int32_t r : c)
            EXPECT_TRUE(r == pavo_ok || r == pavo_copy_busy || r == pavo_no_new_data) << r;
}

TEST_F(PavoResults, TaggedRecordsAreWrittenByteForByte) {
    TResultDataObj e;
    e.messTime = 7;
    const std::vector<uint8_t> empty = taggedRecord(e);
    // Four 0xFC bytes, the number of pairs, all tags, all values, four 0xFD bytes. Here the one
    // pair is tag 0 with 7.0f, in little-endian order, and fields that are zero are left out.
    const std::vector<uint8_t> want = {0xFC, 0xFC, 0xFC, 0xFC, 1,    0,    0,    0,    0,    0,
                                       0,    0,    0x00, 0x00, 0xE0, 0x40, 0xFD, 0xFD, 0xFD, 0xFD};
    EXPECT_EQ(empty, want);

    e.currResult = {2, 1, 0.5f, 12, 3, 55};
    e.hist.curr[0] = 1;
    e.hist.curr[2009] = 1;
    const std::vector<uint8_t> r = taggedRecord(e);
    // Nine pairs of a 4-byte tag and a 4-byte value, between 8 bytes in front and 4 behind: 84
    // bytes.
    ASSERT_EQ(r.size(), 8u + 9 * 8 + 4);
    auto word = [&](size_t i) {
        uint32_t v = 0;
        std::memcpy(&v, &r[i], 4);
        return v;
    };
    EXPECT_EQ(word(4), 9u);
    std::vector<uint32_t> tags;
    for (size_t i = 0; i < 9; ++i) tags.push_back(word(8 + 4 * i));
    // The tags are not in rising order, so a reader has to go by the tag and not by the position.
    // Histogram class i has the tag 20 + i, which makes class 2009 tag 2029.
    EXPECT_EQ(tags, (std::vector<uint32_t>{0, 1, 4, 2, 6, 5, 3, 20, 2029}));
    std::vector<float> values(9);
    std::memcpy(values.data(), &r[8 + 36], 36);
    EXPECT_EQ(values, (std::vector<float>{7, 2, 12, 1, 55, 3, 0.5f, 1, 1}));
    EXPECT_EQ(word(r.size() - 4), 0xFDFDFDFDu);

    // Saving appends the entry at the read position without advancing it.
    const auto head = frameAt(0);
    closeSecond(0, 1, head.data(), 0, env_);
    const fs::path out = folder() / "results.bin";
    EXPECT_EQ(saveData(0, out.c_str()), 0);
    EXPECT_EQ(saveData(0, out.c_str()), 0);
    // Two records of 20 bytes. The time is 0 in this entry and is still written, unlike the other
    // fields at zero.
    EXPECT_EQ(fs::file_size(out), 40u);
    EXPECT_EQ(slot().results.readIndex(), 0);
    // Used here just to empty the ring, so that the next save finds nothing unread.
    messTimes();
    EXPECT_EQ(saveData(0, out.c_str()), 0) << "nothing new: nothing written";
    EXPECT_EQ(fs::file_size(out), 40u);

    // A file that cannot be written is reported with the system's text.
    closeSecond(0, 1, head.data(), 0, env_);
    // The parent folder does not exist, so opening the file fails and the system's error text can
    // be asked for afterwards.
    EXPECT_EQ(saveData(0, (folder() / "missing" / "r.bin").c_str()), pavo_system_error);
    char text[256];
    int32_t n = 0;
    pavo_get_error_code_string(pavo_system_error, text, &n);
    EXPECT_EQ(std::string(text, static_cast<size_t>(n)), "No such file or directory");
}

// A slot's first frame normally closes a second, so a write index still at 0 shows that the
// refusal came before any result was made.
TEST_F(PavoResults, FramesTheStageCannotTakeAreRefusedWithoutClosingASecond) {
    auto f = frameAt(5000);
    f[0] = 0;  // broken sync: the detector refuses it
    EXPECT_THROW(processData(0, f.data(), env_), std::runtime_error);
    EXPECT_EQ(slot().results.writeIndex(), 0);
    auto g = frameAt(5000);
    g[64] = 7;
    // Caught by hand instead of with EXPECT_THROW, because the message has to name both the byte
    // and the value found in it.
    try {
        processData(0, g.data(), env_);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("byte 64"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find('7'), std::string::npos) << e.what();
    }
    EXPECT_EQ(slot().results.writeIndex(), 0);
}

}  // namespace
