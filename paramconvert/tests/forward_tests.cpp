// Range checks and the fixed parts of the board parameter array.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "U_vexconvert_kimo.h"
#include "U_vexvar_kimo.h"
#include "convert_fixture.h"

using namespace convert_test;
using namespace U_vexconvert_kimo;
namespace V = U_vexvar_kimo;

namespace {

// Runs one whole conversion on a record and keeps everything it touched. The fills 0x5A and 0x77
// mark bytes that were not written, and t holds the record after corrections, for comparison with
// r.bytes().
struct Converted {
    trans_arr t;
    GuardedArray g{0x5A};
    calib_arr c;
    int16_t result;

    explicit Converted(const Rec& r) : t(r.bytes()) {
        c.fill(0x77);
        result = set_parameter_standard(t, g.p, c);
    }
};

// The range checks read their limits from unit variables that persist between calls. Tests that
// call a check directly must set them first, or they would run with the limits of whichever
// hardware type was converted last.
void set_type1_limits() {
    V::Sendemode_max = 0;
    V::Signaleingang_max = 0;
    V::Messfreq_min = 4;
    V::Cyclezahl_max = 12;
}

}  // namespace

TEST(ConvertRangeChecks, EachFieldIsClampedToItsLimitWithItsCode) {
    enum Check { B1_8, B9_28, PROBE };
    struct Case {
        Check check;
        size_t pos;
        int width;
        int32_t value;
        int32_t expect;
        int16_t code;
    };
    // Where a field has two limits, the lower one has the smaller code, as with 11 and 12 for PRF.
    // Words 36 and 48 to 52 are signed: 0x8000 is -32768 and goes to -32767, and 0xFFFF is -1 and
    // goes to the lower limit.
    const Case cases[] = {
        {B1_8, 1, 1, 1, 0, 2},           {B1_8, 2, 1, 2, 0, 4},
        {B1_8, 6, 1, 3, 4, 9},           {B1_8, 6, 1, 17, 16, 10},
        {B1_8, 7, 2, 24, 25, 11},        {B1_8, 7, 2, 251, 250, 12},
        {B9_28, 9, 1, 2, 1, 14},         {B9_28, 10, 1, 0, 1, 15},
        {B9_28, 10, 1, 13, 12, 16},      {B9_28, 11, 1, 5, 1, 18},
        {B9_28, 12, 2, 24, 25, 19},      {B9_28, 12, 2, 8161, 8160, 20},
        {B9_28, 14, 2, 15, 16, 21},      {B9_28, 14, 2, 9000, 8160, 22},
        {B9_28, 16, 1, 2, 1, 24},        {B9_28, 17, 2, 16, 17, 25},
        {B9_28, 17, 2, 8161, 8160, 26},  {B9_28, 19, 2, 0, 16, 27},
        {B9_28, 19, 2, 8200, 8160, 28},  {B9_28, 21, 2, 163, 164, 29},
        {B9_28, 21, 2, 4096, 4095, 30},  {B9_28, 23, 2, 0, 164, 31},
        {B9_28, 23, 2, 65535, 4095, 32}, {B9_28, 25, 2, 9, 10, 33},
        {B9_28, 25, 2, 1014, 1013, 34},  {B9_28, 27, 2, 13, 14, 35},
        {B9_28, 27, 2, 750, 749, 36},    {PROBE, 29, 1, 0, 1, 37},
        {PROBE, 29, 1, 4, 3, 38},        {PROBE, 36, 2, 0x8000, 0x8001, 47},
        {PROBE, 47, 1, 100, 99, 50},     {PROBE, 48, 2, 561, 562, 51},
        {PROBE, 48, 2, 1779, 1778, 52},  {PROBE, 48, 2, 0xFFFF, 562, 51},  // signed: -1
        {PROBE, 50, 2, 0xFFFF, 0, 53},   {PROBE, 50, 2, 821, 820, 54},
        {PROBE, 52, 2, 0x8000, 0, 55},   {PROBE, 52, 2, 900, 820, 56},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE("byte " + std::to_string(k.pos) + " value " + std::to_string(k.value));
        set_type1_limits();
        // A fresh valid record for each row, so that no other field can supply the returned code.
        trans_arr t = Rec{}.bytes();
        if (k.width == 1) {
            t[k.pos] = static_cast<uint8_t>(k.value);
        } else {
            t[k.pos] = static_cast<uint8_t>(k.value >> 8);
            t[k.pos + 1] = static_cast<uint8_t>(k.value);
        }
        // The expected record differs from the input in the tested field alone, so the comparison
        // also catches a check that alters a neighbour.
        trans_arr expect = t;
        if (k.width == 1) {
            expect[k.pos] = static_cast<uint8_t>(k.expect);
        } else {
            expect[k.pos] = static_cast<uint8_t>(k.expect >> 8);
            expect[k.pos + 1] = static_cast<uint8_t>(k.expect);
        }
        int16_t code = 0;
        switch (k.check) {
            case B1_8:
                code = check_min_max_trans_bytes_1_8(t);
                break;
            case B9_28:
                code = check_min_max_trans_bytes_9_28(t);
                break;
            case PROBE:
                code = check_min_max_trans_probe_board(t);
                break;
        }
        EXPECT_EQ(code, k.code);
        EXPECT_EQ(t, expect);
    }
}

// A check corrects every field it finds out of range but returns one code, so earlier corrections
// show only in the record. Mode gives 2 and PRF then 12, and 12 is returned. The unit variables
// receive the corrected values, which later steps work with.
TEST(ConvertRangeChecks, CheckReturnsTheCodeOfTheLastCorrectedFieldAndStoresTheUnitValues) {
    set_type1_limits();
    Rec r;
    r.mode = 1;
    r.prf = 300;
    trans_arr t = r.bytes();
    EXPECT_EQ(check_min_max_trans_bytes_1_8(t), 12);
    EXPECT_EQ(t[1], 0);
    EXPECT_EQ(word(t.data(), 7), 250);
    EXPECT_EQ(V::PRF, 250);

    // Start 10 is raised to 25 with code 19, but the peak start comes later and its 26 is
    // returned.
    r = Rec{};
    r.se = 10;
    r.de = 20;
    r.sp = 9000;
    r.dp = 30;
    t = r.bytes();
    EXPECT_EQ(check_min_max_trans_bytes_9_28(t), 26);
    EXPECT_EQ(V::Start_Empf, 25);
    EXPECT_EQ(V::Dauer_Empf, 20);
    EXPECT_EQ(V::Start_Peak, 8160);
    EXPECT_EQ(V::Dauer_Peak, 30);
}

TEST(ConvertForward, ResultCodesOfWholeRecords) {
    struct Case {
        const char* name;
        std::function<void(Rec&)> change;
        int16_t code;
        std::function<void(const trans_arr&)> check;
    };
    const Case cases[] = {
        {"valid record", [](Rec&) {}, 0, nullptr},
        {"type 1 continuous wave", [](Rec& r) { r.mode = 1; }, 2,
         [](const trans_arr& t) { EXPECT_EQ(t[1], 0); }},
        {"type 3 continuous wave",
         [](Rec& r) {
             // Type 3 refuses continuous wave just as type 1 does; type 2 accepts it.
             r.hw = 3;
             r.mode = 1;
         },
         2, nullptr},
        {"type 1 transmission", [](Rec& r) { r.input = 1; }, 4,
         [](const trans_arr& t) { EXPECT_EQ(t[2], 0); }},
        {"type 3 transmission",
         [](Rec& r) {
             r.hw = 3;
             r.input = 1;
         },
         4, nullptr},
        {"type 1 code 2", [](Rec& r) { r.m = 2; }, 9,
         [](const trans_arr& t) { EXPECT_EQ(t[6], 4); }},
        {"two corrections",
         [](Rec& r) {
             r.mode = 1;
             r.prf = 300;
         },
         12,
         [](const trans_arr& t) {
             EXPECT_EQ(t[1], 0);
             EXPECT_EQ(word(t.data(), 7), 250);
         }},
        {"page fit type 3",
         [](Rec& r) {
             r.hw = 3;
             r.m = 3;
             r.prf = 35;
             // PRF 35 gives 24 x 35 = 840 ticks and is raised to 36, which gives 864. Duration 102
             // is a multiple of three, so no later rounding replaces code 101.
             r.de = 102;
         },
         101,
         [](const trans_arr& t) {
             EXPECT_EQ(t[7], 0);
             EXPECT_EQ(t[8], 36);
             EXPECT_EQ(V::Takt_num, 864);
             EXPECT_EQ(V::Takt_num_ohne_endtakte, 855);
         }},
        {"page fit type 2",
         [](Rec& r) {
             r.hw = 2;
             r.m = 3;
             r.prf = 35;
             r.de = 102;
         },
         101, nullptr},
        {"page fit then a later warning",
         [](Rec& r) {
             r.hw = 3;
             r.m = 3;
             // The default duration of 100 is no multiple of three, so the rounding code 114 hides
             // the 101 of the page fit.
             r.prf = 35;
         },
         114, nullptr},
        {"type 2 cycle limit 255",
         [](Rec& r) {
             r.hw = 2;
             r.m = 2;
             r.prf = 70;
             r.cycles = 200;
             // 200 cycles of 4 ticks last 800 ticks, far past the receiver start at 200. With the
             // receiver on, its start would have to move and the result would not be 0.
             r.recv = 0;
         },
         0, [](const trans_arr& t) { EXPECT_EQ(t[10], 200); }},
        {"type 2 cycle limit from PRF",
         [](Rec& r) {
             r.hw = 2;
             r.m = 16;
             r.prf = 25;
             // The limit is 25 / 2 cut to 12, so 13 is the first value to be corrected.
             r.cycles = 13;
             r.recv = 0;
         },
         16, [](const trans_arr& t) { EXPECT_EQ(t[10], 12); }},
        {"type 3 cycle limit",
         [](Rec& r) {
             r.hw = 3;
             r.m = 4;
             r.cycles = 21;
             r.recv = 0;
         },
         16, [](const trans_arr& t) { EXPECT_EQ(t[10], 20); }},
        {"Calib_b -32768", [](Rec& r) { r.cb = -32768; }, 47,
         [](const trans_arr& t) { EXPECT_EQ(word(t.data(), 36), 0x8001); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Rec r;
        k.change(r);
        Converted cv(r);
        EXPECT_EQ(cv.result, k.code);
        // In this table a zero result also promises an untouched record.
        if (k.code == 0) {
            EXPECT_EQ(cv.t, r.bytes());
        }
        if (k.check) k.check(cv.t);
        EXPECT_TRUE(cv.g.guards_intact());
    }
}

// The result is 0 here as well as after a clean conversion, so the code alone does not tell a
// caller whether anything was written.
TEST(ConvertForward, HardwareTypeOutsideOneToThreeConvertsNothing) {
    for (uint8_t hw : {0, 4, 255}) {
        Rec r;
        r.hw = hw;
        r.mode = 5;  // would be corrected by any check
        Converted cv(r);
        EXPECT_EQ(cv.result, 0);
        EXPECT_EQ(cv.t, r.bytes());
        for (auto b : cv.g.p) ASSERT_EQ(b, 0x5A);
        for (auto b : cv.c) ASSERT_EQ(b, 0x77);
    }
}

// Code 7 lies within the range limits, so no check corrects it; the missing period factor is
// noticed only while the array is being filled. The letters and values that do not depend on the
// period are in place by then, and the calibration block has not been started.
TEST(ConvertForward, FrequencyCodeWithoutPeriodFactorStopsAfterTheFirstRecords) {
    Rec r;
    r.m = 7;
    Converted cv(r);
    EXPECT_EQ(cv.result, -3);
    for (auto b : cv.c) EXPECT_EQ(b, 0x77);
    const para_arr& p = cv.g.p;
    EXPECT_EQ(p[59], 0x66);
    EXPECT_EQ(p[65], 0x68);
    EXPECT_EQ(p[82], 7 + 126);
    EXPECT_EQ(p[83], 0x70);
    // The value of the third record depends on the period, and the record after it is not reached.
    for (size_t i : {66, 67, 68}) EXPECT_EQ(p[i], 0x5A) << i;
    for (size_t i = 84; i < 256; ++i) EXPECT_EQ(p[i], 0x5A) << i;
    EXPECT_EQ(p[0], r.serie);  // probe section was already converted
}

// A code outside the known groups leaves PRF_min and PRF_max as the previous conversion set them.
// The second result therefore depends on the first call, and the two conversions must keep this
// order.
TEST(ConvertForward, FrequencyCodeWithoutGroupKeepsThePreviousPrfLimits) {
    Rec r;
    r.m = 3;
    r.hw = 3;
    Converted first(r);
    EXPECT_EQ(V::PRF_min, 33);
    EXPECT_EQ(V::PRF_max, 333);
    r.m = 7;
    r.prf = 400;
    Converted second(r);
    EXPECT_EQ(second.result, -3);
    EXPECT_EQ(word(second.t.data(), 7), 333);  // held to the limits of the earlier code
}

TEST(ConvertForward, FixedRecordsProbeSectionAndCalibrationBlock) {
    const Rec r;
    Converted cv(r);
    ASSERT_EQ(cv.result, 0);
    const para_arr& p = cv.g.p;
    const char letters[] = "fghijkdepstxrvw";
    // Each record is a letter followed by a two-byte value, high byte first, so record i has its
    // letter at 59 + 3i and its value at 60 + 3i.
    for (size_t i = 0; i < 15; ++i) EXPECT_EQ(p[59 + 3 * i], letters[i]) << "record " << i;
    EXPECT_EQ(word(p.data(), 57), r.nf);
    EXPECT_EQ(word(p.data(), 60), r.nf);
    EXPECT_EQ(word(p.data(), 63), 30);
    EXPECT_EQ(word(p.data(), 69), 0);
    EXPECT_EQ(word(p.data(), 72), 0);
    EXPECT_EQ(word(p.data(), 75), r.ref);
    EXPECT_EQ(word(p.data(), 78), r.bub);
    EXPECT_EQ(word(p.data(), 81), r.m + 126);
    EXPECT_EQ(word(p.data(), 93), r.filt);
    EXPECT_EQ(word(p.data(), 96), 0x41);
    EXPECT_EQ(p[102], r.fn1);
    EXPECT_EQ(p[103], r.fn2);
    EXPECT_EQ(p[104], r.fn3);
    EXPECT_EQ(p[54], 0);
    EXPECT_EQ(p[56], 0xFF);

    EXPECT_EQ(p[0], r.serie);
    EXPECT_EQ(p[1], r.art);
    EXPECT_EQ(word(p.data(), 2), r.num);
    EXPECT_EQ(p[4], r.farbe);
    EXPECT_EQ(word(p.data(), 8), r.ca);
    EXPECT_EQ(static_cast<int16_t>(word(p.data(), 10)), r.cb);
    for (size_t i : {5, 6, 7}) EXPECT_EQ(p[i], 0x5A) << i;
    for (size_t i = 12; i <= 53; ++i) EXPECT_EQ(p[i], 0x5A) << i;

    const calib_arr& c = cv.c;
    EXPECT_EQ(c[4], r.hw);
    EXPECT_EQ(c[5], r.rev);
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(c[6 + i], r.sn[i]);
    // The three adjustments stand in the opposite order to the byte record: there gain comes first
    // and the reference last.
    EXPECT_EQ(word(c.data(), 15), r.refadj);
    EXPECT_EQ(word(c.data(), 17), r.bubadj);
    EXPECT_EQ(word(c.data(), 19), r.gain);
    for (size_t i : {0, 1, 2, 3}) EXPECT_EQ(c[i], 0x77);
    for (size_t i = 21; i < 31; ++i) EXPECT_EQ(c[i], 0x77);
}

TEST(ConvertForward, PeriodRecordsByFrequencyGroupAndPrfBand) {
    struct Case {
        uint8_t m;
        uint16_t prf;
        uint16_t takt_num;
        uint16_t w;
    };
    // Takt_num is 32 x PRF for M 2 and 16, 24 x PRF for 3 and 6, and 40 x PRF for 5 and 10. For M
    // 2, w is 6 x PRF - 1 up to PRF 64, 2 x PRF - 1 up to 192 and PRF - 1 above. The pairs 64/65
    // and 192/193 test both edges.
    const Case cases[] = {
        {2, 100, 3200, 199}, {2, 25, 800, 149},    {2, 64, 2048, 383},   {2, 65, 2080, 129},
        {2, 192, 6144, 383}, {2, 193, 6176, 192},  {16, 250, 8000, 249}, {3, 64, 1536, 255},
        {3, 100, 2400, 199}, {3, 200, 4800, 199},  {6, 333, 7992, 332},  {5, 50, 2000, 299},
        {5, 100, 4000, 199}, {10, 200, 8000, 199},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE("M " + std::to_string(k.m) + " PRF " + std::to_string(k.prf));
        Rec r;
        r.hw = 3;
        r.m = k.m;
        r.prf = k.prf;
        // Receiver off and a single cycle keep even the 800-tick period free of corrections, as
        // the zero result below requires.
        r.recv = 0;
        r.cycles = 1;
        Converted cv(r);
        ASSERT_EQ(cv.result, 0);
        const para_arr& p = cv.g.p;
        // The period less 9 ticks is split into blocks of 64 and a remainder: 3200 - 9 = 3191 = 49
        // x 64 + 55.
        const int t = k.takt_num - 9;
        EXPECT_EQ(V::Takt_num, k.takt_num);
        EXPECT_EQ(word(p.data(), 66), k.w);
        EXPECT_EQ(word(p.data(), 84), t / 64);
        EXPECT_EQ(word(p.data(), 87), t % 64);
        EXPECT_EQ(word(p.data(), 90), k.takt_num * 3 / 2 - 1);
        EXPECT_EQ(word(p.data(), 99), (k.takt_num - 452) * 3 / 2 - 1);  // Z, peak detector off
    }
    // Worked example: M = 2, PRF = 100.
    Rec r;
    r.hw = 3;
    r.m = 2;
    Converted cv(r);
    EXPECT_EQ(cv.g.p[85], 49);
    EXPECT_EQ(cv.g.p[88], 55);
    // The two bytes together are 0x12BF = 4799, which is 3200 x 3 / 2 - 1.
    EXPECT_EQ(cv.g.p[90], 0x12);
    EXPECT_EQ(cv.g.p[91], 0xBF);
}

TEST(ConvertForward, HardwareTypeSelectsTheVariantOfBytes96To100) {
    for (uint8_t hw : {1, 2, 3}) {
        SCOPED_TRACE(static_cast<int>(hw));
        Rec r;
        r.hw = hw;
        Converted cv(r);
        ASSERT_EQ(cv.result, 0);
        const para_arr& p = cv.g.p;
        EXPECT_EQ(p[97], hw == 2 ? 0x29 : 0x41);
        EXPECT_EQ(p[98], 0x76);
        // Type 2 stores a fixed pair in these bytes, while types 1 and 3 store the Z computed from
        // the period.
        if (hw == 2) {
            EXPECT_EQ(p[99], 0x00);
            EXPECT_EQ(p[100], 0x29);
        } else {
            EXPECT_EQ(p[99], 0x10);  // X = 3200 - 400 - 52 = 2748, Z = 4121
            EXPECT_EQ(p[100], 0x19);
        }
        EXPECT_EQ(p[101], 0x77);
    }
}

// With the detector on, Z depends on where the peak gate ends and no longer on the period;
// switched off, the same record would give 4121. X is multiplied by 3 / 2, so an odd X leaves a
// half that is cut off.
TEST(ConvertForward, PeakDetectorOnTakesZFromThePeakGate) {
    Rec r;
    r.peak = 1;
    r.sp = 601;
    r.dp = 100;
    Converted cv(r);
    ASSERT_EQ(cv.result, 0);
    // X = 601 + 100 + 17 - 52 = 666, Z = 998
    EXPECT_EQ(word(cv.g.p.data(), 99), 998);
    r.sp = 600;  // X = 665, Z = 996.5 truncated
    Converted odd(r);
    EXPECT_EQ(word(odd.g.p.data(), 99), 996);
}
