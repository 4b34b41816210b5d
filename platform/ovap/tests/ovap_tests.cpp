/*
 * Drives the ovap library through its C entry points on synthetic board frames and checks the
 * arrays it fills. SlotInputs decodes a generated frame into the samples the detector reads and
 * hands out their addresses, while OvapSession keeps the library initialised for its scope. The
 * library works through those addresses, so each test declares its inputs before the session,
 * which then ends first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ovap.h"
#include "raw_frame_layout.h"
#include "rawgen.h"

namespace {

// One slot's inputs as a host holds them: options, the I and Q copies and the detector's
// decoded samples of the frame in the frame buffer.
struct SlotInputs {
    std::vector<float> options = std::vector<float>(512, 0.0f);
    std::vector<float> iCopy = std::vector<float>(1024), qCopy = std::vector<float>(1024);
    std::vector<float> i = std::vector<float>(1024), q = std::vector<float>(1024);
    std::vector<uint8_t> frame;
    // load() replaces the frame vector, so a descriptor must be built after it. The options, i and
    // q keep their storage and may change in place later.
    std::array<void*, OVAP_DESCRIPTOR_SIZE> descriptor() {
        return {options.data(), iCopy.data(), qCopy.data(), i.data(), q.data(), frame.data()};
    }
    void load(const rawgen::Scene& s, uint32_t index) {
        frame = rawgen::frame(s, rawgen::Layout::firmware7(), index);
        for (size_t k = 0; k < rawframe::kSampleCount; ++k) {
            // The stored words have their zero at 2048: 2248 becomes 200 and 1848 becomes -200.
            i[k] = rawframe::le16(frame.data(), rawframe::kIBlock + 2 * k) - 2048.0f;
            q[k] = rawframe::le16(frame.data(), rawframe::kQBlock + 2 * k) - 2048.0f;
        }
    }
};

struct OvapSession {
    OvapSession() { EXPECT_EQ(_ovap_init(&status), OVAP_OK); }
    ~OvapSession() { _ovap_free(); }
    // Starts at a value other than OVAP_OK, so that a later OVAP_OK proves init wrote it.
    int32_t status = -5;
};

TEST(Ovap, RefusesUnknownSlotsUndefinedSlotsAndCallsOutsideASession) {
    SlotInputs in;
    in.load(rawgen::Scene{}, 0);
    auto d = in.descriptor();
    EXPECT_EQ(_ovap_define_inout(0, d.data()), nullptr);  // before init
    EXPECT_EQ(_ovap_calc(0), OVAP_REFUSED);
    {
        OvapSession s;
        EXPECT_EQ(s.status, OVAP_OK);
        // With three slots, 3 is the first number past the end.
        for (int32_t slot : {-1, 3, 100}) {
            EXPECT_EQ(_ovap_define_inout(slot, d.data()), nullptr) << slot;
            EXPECT_EQ(_ovap_calc(slot), OVAP_REFUSED) << slot;
            EXPECT_EQ(_ovap_start(slot), OVAP_REFUSED) << slot;
        }
        EXPECT_EQ(_ovap_calc(1), OVAP_REFUSED);  // no descriptor yet
        EXPECT_EQ(_ovap_define_inout(1, nullptr), nullptr);
        auto missing = d;
        missing[3] = nullptr;
        EXPECT_EQ(_ovap_define_inout(1, missing.data()), nullptr);
        EXPECT_NE(_ovap_define_inout(1, d.data()), nullptr);
        EXPECT_GE(_ovap_calc(1), 0);
    }
    EXPECT_EQ(_ovap_calc(1), OVAP_REFUSED);  // after free
}

TEST(Ovap, FindsSizesAndTimesTheBubblesOfAFrame) {
    rawgen::Scene scene;
    // Frame 3 starts at 3 * 40 ms, so the bubbles lie 10 ms and 28 ms into it. At 25 samples per
    // ms their peaks fall at samples 250 and 700.
    scene.bubbles = {{3 * 40.0 + 10.0, 200, 2000, 1.0}, {3 * 40.0 + 28.0, 60, -3000, 1.0}};
    SlotInputs in;
    in.load(scene, 3);
    // Comes back in the rows as 5 * 25 = 125 samples.
    in.options[1] = 5;  // ms
    in.options[2] = 10;
    in.options[7] = 1;
    OvapSession s;
    auto d = in.descriptor();
    float** out = _ovap_define_inout(2, d.data());
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(_ovap_start(2), OVAP_OK);
    ASSERT_EQ(_ovap_calc(2), 2);
    EXPECT_EQ(out[0][OVAP_COUNT_ELEMENT], 2.0f);
    const float* rows = out[25];
    // Falling peak height: frame counter, peak sample, size, half window, Doppler in kHz.
    const float expect[2][5] = {{4, 250, 200, 125, 2.0f}, {4, 700, 60, 125, -3.0f}};
    for (int r = 0; r < 2; ++r) {
        const float* row = rows + r * OVAP_ROW_WORDS;
        // The counter is one above the index given to load(): 3 gives 4.
        EXPECT_EQ(row[0], expect[r][0]);
        EXPECT_NEAR(row[1], expect[r][1], 2.0f);
        EXPECT_NEAR(row[2], expect[r][2], 0.05f * expect[r][2]);
        EXPECT_EQ(row[3], expect[r][3]);
        EXPECT_NEAR(row[4], expect[r][4], 0.05f);
        for (int w = 5; w < OVAP_ROW_WORDS; ++w) EXPECT_EQ(row[w], 0.0f);
    }
    // The first word of a third row must stay zero, since only two were found.
    EXPECT_EQ(rows[2 * OVAP_ROW_WORDS], 0.0f);
    // Magnitude and envelope of the current frame from element 512 on.
    EXPECT_FLOAT_EQ(out[3][512 + 250], std::hypot(in.i[250], in.q[250]));
    // With a = 1 and b = 0 a size of 200 um equals an envelope peak of 200.
    EXPECT_NEAR(out[8][512 + 250], 200.0f, 5.0f);
    EXPECT_EQ(out[3][511], 0.0f);
    // A new measurement starts from cleared arrays.
    EXPECT_EQ(_ovap_start(2), OVAP_OK);
    EXPECT_EQ(out[0][OVAP_COUNT_ELEMENT], 0.0f);
    EXPECT_EQ(out[25][0], 0.0f);
    EXPECT_EQ(_ovap_stop(2), OVAP_OK);
}

TEST(Ovap, OptionsOutsideTheirRangeFallBackAndNoiseGivesNoBubble) {
    SlotInputs in;
    rawgen::Scene noise;
    noise.noise = 2.0;
    in.load(noise, 0);
    OvapSession s;
    auto d = in.descriptor();
    float** out = _ovap_define_inout(0, d.data());
    ASSERT_NE(out, nullptr);
    // All-zero options, as a host holds them before it sets them: threshold 10, a = 1.
    EXPECT_EQ(_ovap_calc(0), 0);
    // NaN compares false with every number, so a plain "below 1" test would let it through.
    in.options[2] = std::nanf("");
    // Taken as it is, a = -1 would give a threshold of 10 / -1 = -10, which every magnitude
    // exceeds.
    in.options[7] = -1;
    EXPECT_EQ(_ovap_calc(0), 0);
}

}  // namespace
