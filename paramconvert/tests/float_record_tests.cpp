// Float user record, the entry points and the numeric helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "U_vexconvert_kimo.h"
#include "U_vexconvert_zu.h"
#include "U_vextypes.h"
#include "convert_fixture.h"

using namespace convert_test;
using namespace U_vexconvert_zu;
using U_vextypes::ftrans_arr;

namespace {

// Ordered comparisons with this value are false, so a simple range test would let it through. The
// rows still expect a valid result: type 1 for the hardware, the lower limit for a gain
// adjustment.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

TEST(ConvertHelpers, RoundingAndWords) {
    // gfloor cuts towards zero, so -2.7 gives -2 where a mathematical floor gives -3.
    EXPECT_EQ(U_vextypes::gfloor(2.7), 2);
    EXPECT_EQ(U_vextypes::gfloor(-2.7), -2);
    EXPECT_EQ(U_vextypes::gfloor(-1.5), -1);
    // Whole numbers do not all stay put: 2.0 stays 2 but 3.0 becomes 4, as when a half is added
    // and ties go to the even number.
    EXPECT_EQ(U_vextypes::gceil(2.0), 2);
    EXPECT_EQ(U_vextypes::gceil(3.0), 4);
    EXPECT_EQ(U_vextypes::gceil(2.25), 3);
    // Despite its name, odd_A is true for even numbers, zero included.
    EXPECT_TRUE(U_vexconvert_kimo::odd_A(0));
    EXPECT_TRUE(U_vexconvert_kimo::odd_A(6));
    EXPECT_FALSE(U_vexconvert_kimo::odd_A(7));
    const uint8_t a[] = {0x12, 0xBF, 0xFF};
    EXPECT_EQ(U_vextypes::ghilow(a, 0), 0x12BF);
    EXPECT_EQ(U_vextypes::ghilow(a, 1), 0xBFFF);
    EXPECT_EQ(U_vextypes::ghilow(a, 2), 0);  // second byte outside
    EXPECT_EQ(U_vextypes::ghilow(a, -1), 0);
}

TEST(ConvertFloatRecord, FloatsToBytesRoundsAndClampsEachField) {
    struct Case {
        const char* name;
        size_t index;
        float value;
        // Zero for hw or m keeps the value of the valid record.
        uint8_t hw;
        uint8_t m;
        size_t pos;
        int width;
        int32_t expect;
    };
    // Times are multiplied by 32: 1.015625 is 32.5 ticks and the tie goes to 32, while 24.5 ticks
    // end at the minimum of 25. PRF is divided by a period factor, 100 / 0.75 = 133 for M 3.
    // Bubble gain is (7.5 - 5.5) x 4095 / 50 = 164, Doppler gain (10^(40/20) - 1) x 1023 / 100 =
    // 1013, and NF adjustment 1000 x 10^(1/20) = 1122.
    const Case cases[] = {
        {"undefined hardware is type 1", 0, 0, 0, 4, 0, 1, 1},
        {"hardware ties to even", 0, 2.5f, 0, 4, 0, 1, 2},
        {"hardware not a number", 0, kNaN, 0, 4, 0, 1, 1},
        {"code 7 on type 2", 6, 7, 2, 0, 6, 1, 4},
        {"code 7 on type 1", 6, 7, 1, 0, 6, 1, 2},
        {"code 7 on type 3", 6, 7, 3, 0, 6, 1, 2},
        {"code 3 on type 1", 6, 3, 1, 0, 6, 1, 2},
        {"code 3 on type 2", 6, 3, 2, 0, 6, 1, 3},
        {"code 20 on type 2", 6, 20, 2, 0, 6, 1, 16},
        {"code 2 on type 1 passes", 6, 2, 1, 0, 6, 1, 2},
        {"PRF 100 with M 3", 7, 100, 2, 3, 7, 2, 133},
        {"PRF 10 with M 2", 7, 10, 1, 2, 7, 2, 25},
        {"PRF 1000 with M 5", 7, 1000, 2, 5, 7, 2, 200},
        {"cycles on type 1", 9, 20, 1, 4, 10, 1, 12},
        {"receiver start 24.5 ticks", 11, 0.765625f, 1, 4, 12, 2, 25},
        {"receiver gate 32.5 ticks", 12, 1.015625f, 1, 4, 14, 2, 32},
        {"peak start", 14, 100, 1, 4, 17, 2, 3200},
        {"bubble gain 7.5 dB", 16, 7.5f, 1, 4, 21, 2, 164},
        {"reference gain 55.5 dB", 17, 55.5f, 1, 4, 23, 2, 4095},
        {"Doppler gain 40 dB", 18, 40, 1, 4, 25, 2, 1013},
        {"Doppler gain 0 dB", 18, 0, 1, 4, 25, 2, 10},
        {"filter 0 kHz", 19, 0, 1, 4, 27, 2, 749},
        {"filter 25 kHz", 19, 25, 1, 4, 27, 2, 14},
        {"colour 0 passes", 20, 0, 1, 4, 29, 1, 0},
        {"probe number 24.5", 23, 24.5f, 1, 4, 32, 2, 24},
        {"probe number 25.5", 23, 25.5f, 1, 4, 32, 2, 26},
        {"probe number huge", 23, 1e30f, 1, 4, 32, 2, 65535},
        {"calibration A", 24, 655.35f, 1, 4, 34, 2, 65535},
        {"calibration B below", 25, -40000, 1, 4, 36, 2, 0x8001},
        {"calibration B infinite", 25, std::numeric_limits<float>::infinity(), 1, 4, 36, 2, 0},
        {"serial byte", 30, 300, 1, 4, 42, 1, 255},
        {"revision", 35, 150, 1, 4, 47, 1, 99},
        {"NF adjust 0 dB", 36, 0, 1, 4, 48, 2, 1000},
        {"NF adjust 1 dB", 36, 1, 1, 4, 48, 2, 1122},
        {"NF adjust 5 dB", 36, 5, 1, 4, 48, 2, 1778},
        {"NF adjust 6 dB", 36, 6, 1, 4, 48, 2, 1778},
        {"NF adjust -6 dB", 36, -6, 1, 4, 48, 2, 562},
        {"NF adjust not a number", 36, kNaN, 1, 4, 48, 2, 562},
        {"HF bubble adjust 7.3 dB", 37, 7.3f, 1, 4, 50, 2, 820},
        {"HF bubble adjust -5 dB", 37, -5, 1, 4, 50, 2, 0},
        {"HF reference adjust 0 dB", 38, 0, 1, 4, 52, 2, 410},
        {"HF reference adjust not a number", 38, kNaN, 1, 4, 52, 2, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ftrans_arr f = convert_test::valid_floats();
        if (k.hw != 0) f[0] = k.hw;
        if (k.m != 0) f[6] = k.m;
        // Stored last, so that the tested value wins when the field is the hardware type or the
        // frequency code itself.
        f[k.index] = k.value;
        trans_arr t;
        t.fill(0xEE);
        // Limiting is silent in this direction: the result is 0 even when a field was clamped.
        EXPECT_EQ(ftrans2itrans(true, f, t), 0);
        const int32_t got = k.width == 1 ? t[k.pos] : word(t.data(), k.pos);
        EXPECT_EQ(got, k.expect);
        EXPECT_EQ(t[3], t[0]);  // file number byte 1 follows the hardware type
        EXPECT_EQ(t[54], 0);
        EXPECT_EQ(t[55], 0);
    }
}

// At M 16 the limit is half the stored PRF. At M 2 the 300 cycles are held to 255, the largest
// value the byte can carry.
TEST(ConvertFloatRecord, CycleLimitFollowsTheStoredPrf) {
    ftrans_arr f = convert_test::valid_floats();
    f[0] = 2;
    f[6] = 2;
    f[7] = 250;
    f[9] = 300;
    trans_arr t{};
    ftrans2itrans(true, f, t);
    EXPECT_EQ(t[10], 255);
    f[6] = 16;
    f[7] = 30;  // 30 / 2 = 15
    ftrans2itrans(true, f, t);
    EXPECT_EQ(t[10], 15);
    f[0] = 3;  // same rule for type 3 here
    ftrans2itrans(true, f, t);
    EXPECT_EQ(t[10], 15);
}

// Converting to bytes also changes its float input, so the float record shows the HF values in
// use. NaN becomes the lower limit of -5. The NF adjustment of 9 is limited only in the bytes.
TEST(ConvertFloatRecord, HfAdjustmentsAreLimitedInTheFloatRecordToo) {
    ftrans_arr f = convert_test::valid_floats();
    f[37] = 7.3f;
    f[38] = kNaN;
    f[36] = 9;
    trans_arr t{};
    ftrans2itrans(true, f, t);
    EXPECT_EQ(f[37], 5.0f);
    EXPECT_EQ(f[38], -5.0f);
    EXPECT_EQ(f[36], 9.0f);  // only the two HF adjustments are written back
}

TEST(ConvertFloatRecord, BytesToFloats) {
    Rec r;
    r.hw = 2;
    r.m = 3;
    r.prf = 133;
    // 749 comes back as 0.5, although an entry of 0 is also stored as 749, so a limited entry does
    // not return as typed.
    r.filt = 749;
    r.sn[8] = 'Z';
    r.gain = 1778;
    r.bubadj = 820;
    r.refadj = 0;
    r.cb = -32767;
    r.se = 200;
    trans_arr t = r.bytes();
    ftrans_arr f;
    // A fill other than zero proves that the unused floats from 39 on are cleared and not just
    // left alone.
    f.fill(9.0f);
    EXPECT_EQ(ftrans2itrans(false, f, t), 0);
    EXPECT_FLOAT_EQ(f[0], 2);
    EXPECT_FLOAT_EQ(f[3], 1);
    EXPECT_FLOAT_EQ(f[6], 3);
    EXPECT_FLOAT_EQ(f[7], 99.75f);
    EXPECT_FLOAT_EQ(f[11], 6.25f);
    EXPECT_FLOAT_EQ(f[16], 1000 * 50.0f / 4095 + 5.5f);
    EXPECT_FLOAT_EQ(f[18], static_cast<float>(20 * std::log10(500 * 100.0 / 1023 + 1)));
    EXPECT_FLOAT_EQ(f[19], 0.5f);
    EXPECT_FLOAT_EQ(f[24], 1.5f);
    EXPECT_FLOAT_EQ(f[25], -32767);
    EXPECT_FLOAT_EQ(f[26], 'K');
    EXPECT_FLOAT_EQ(f[33], 'X');
    EXPECT_FLOAT_EQ(f[34], 0);  // the ninth serial byte never reaches the floats
    EXPECT_FLOAT_EQ(f[35], 12);
    EXPECT_FLOAT_EQ(f[36], static_cast<float>(20 * std::log10(1.778)));
    EXPECT_FLOAT_EQ(f[37], 410 * 50.0f / 4095);  // 820 is 5.006 dB
    EXPECT_FLOAT_EQ(f[38], -410 * 50.0f / 4095);
    for (size_t i = 39; i < 56; ++i) EXPECT_EQ(f[i], 0.0f) << i;

    // A zero gain has no logarithm and code 7 has no period factor. Both floats must become 0, not
    // infinity or a value from the call before.
    t[48] = 0;
    t[49] = 0;
    t[6] = 7;
    ftrans2itrans(false, f, t);
    EXPECT_EQ(f[36], 0.0f);  // no gain factor
    EXPECT_EQ(f[7], 0.0f);   // no period factor
}

// The conversions take no arguments and work on these global records, so callers fill and read
// them through the pointers.
TEST(ConvertEntryPoints, PointersAddressTheOneInstanceOfEachRecord) {
    EXPECT_EQ(vex_uiarray_ptr(), &U_vextypes::ftransarr);
    EXPECT_EQ(vex_param_ptr(), &U_vextypes::paraarr);
    EXPECT_EQ(vex_param_calib_ptr(), &U_vextypes::calibarr);
}

// Floats pass through the byte record into the parameter array and calibration block, then back.
// Both board arrays are cleared first so that nothing from an earlier test can satisfy the checks.
TEST(ConvertEntryPoints, FloatRecordToBoardAndBack) {
    const ftrans_arr in = convert_test::valid_floats();
    *vex_uiarray_ptr() = in;
    vex_param_ptr()->fill(0);
    vex_param_calib_ptr()->fill(0);
    ASSERT_EQ(vex_ui2usb(), 0);
    EXPECT_EQ(word(U_vextypes::itransarr.data(), 12), 200);
    EXPECT_EQ(word(U_vextypes::itransarr.data(), 21), 2007);  // (30 - 5.5) x 4095 / 50
    EXPECT_EQ(events(*vex_param_ptr()).size(), 22u);
    EXPECT_EQ((*vex_param_calib_ptr())[4], 1);

    vex_uiarray_ptr()->fill(-1.0f);
    ASSERT_EQ(vex_usb2ui(), 0);
    const ftrans_arr& out = *vex_uiarray_ptr();
    for (size_t i = 0; i < 56; ++i) {
        float expect = in[i];
        if (i == 3) expect = 1.0f;         // file number byte 1 is the hardware type
        if (i == 34) expect = 0.0f;        // ninth serial byte
        // A detector that is off leaves no events to read its gate from, so start and duration
        // return as the minimums, 17 and 16 ticks.
        if (i == 14) expect = 17 / 32.0f;  // peak detector off: gate at its minimum
        if (i == 15) expect = 0.5f;
        // The tolerance covers the byte steps: a gain step is 50 / 4095 = 0.012 dB, so rounding is
        // off by about 0.006 at most.
        EXPECT_NEAR(out[i], expect, 0.01f) << i;
    }
}

TEST(ConvertEntryPoints, ResultsKeepTheirSign) {
    ftrans_arr f = convert_test::valid_floats();
    // The float conversion lets code 2 pass on type 1; the later range check corrects it and
    // returns 9.
    f[6] = 2;  // type 1: raised to 4 by the range check
    *vex_uiarray_ptr() = f;
    EXPECT_EQ(vex_ui2usb(), 9);
    EXPECT_EQ(U_vextypes::itransarr[6], 4);

    f[0] = 3;
    f[6] = 16;
    f[7] = 25;
    f[9] = 10;
    f[11] = 0.9375f;  // 30 ticks
    f[12] = 0.5f;
    f[13] = 1;
    *vex_uiarray_ptr() = f;
    EXPECT_EQ(vex_ui2usb(), -111);

    vex_param_ptr()->fill(0);
    (*vex_param_ptr())[82] = 127;
    (*vex_param_calib_ptr())[4] = 1;
    EXPECT_EQ(vex_usb2ui(), -3);
    EXPECT_EQ((*vex_uiarray_ptr())[6], 1.0f);  // floats rebuilt even after a failure
}

TEST(ConvertEntryPoints, ReverseWithoutHardwareTypeRebuildsTheFloatsFromTheByteRecord) {
    *vex_uiarray_ptr() = convert_test::valid_floats();
    ASSERT_EQ(vex_ui2usb(), 0);
    const trans_arr kept = U_vextypes::itransarr;
    (*vex_param_calib_ptr())[4] = 0;
    vex_param_ptr()->fill(0xAB);
    vex_uiarray_ptr()->fill(-7.0f);
    EXPECT_EQ(vex_usb2ui(), 0);
    EXPECT_EQ(U_vextypes::itransarr, kept);
    ftrans_arr expect;
    trans_arr copy = kept;
    ftrans2itrans(false, expect, copy);
    EXPECT_EQ(*vex_uiarray_ptr(), expect);
}
