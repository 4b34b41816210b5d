// Timing event list: the three forms, the window checks and the burst overlap step.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "U_vexconvert_kimo.h"
#include "U_vexvar_kimo.h"
#include "convert_fixture.h"

using namespace convert_test;
using namespace U_vexconvert_kimo;
namespace V = U_vexvar_kimo;

namespace {

// Each row changes the default record and fixes the whole outcome. In the pulsed rows a receiver's
// first event comes 24 ticks before its start, and its gate closes at start plus duration minus
// one: start 200 with duration 100 gives ticks 176 and 299.
struct Case {
    const char* name;
    std::function<void(Rec&)> change;
    int16_t code;
    std::vector<Event> events;
    // An event takes three bytes from byte 105 on, so 22 events end at 105 + 66 = 171 and 26
    // events at 183.
    int list_end;  // first byte after the last event
};

}  // namespace

TEST(ConvertEventList, WorkedExamples) {
    const Case cases[] = {
        {"type 1, receiver on",
         [](Rec&) {},
         0,
         {{1, 7},    {2, 1},    {3, 2},    {7, 3},    {11, 2},   {15, 3},   {19, 4},   {20, 8},
          {176, 11}, {177, 15}, {187, 18}, {196, 5},  {197, 6},  {199, 25}, {200, 28}, {299, 26},
          {300, 27}, {320, 23}, {321, 24}, {322, 17}, {323, 16}, {324, 12}},
         171},
        {"type 2 pulse reflection",
         [](Rec& r) { r.hw = 2; },
         0,
         {{1, 33},   {2, 7},    {3, 1},    {4, 2},    {5, 3},    {6, 34},   {24, 4},
          {25, 5},   {26, 6},   {27, 31},  {28, 32},  {29, 8},   {176, 11}, {177, 15},
          {187, 18}, {196, 23}, {197, 24}, {199, 25}, {200, 28}, {299, 26}, {300, 27},
          {320, 29}, {321, 30}, {322, 17}, {323, 16}, {324, 12}},
         183},
        {"type 1, sender off moves the receiver behind it",
         [](Rec& r) {
             // Start 30 would put the first receiver event at tick 6, before the sender event at
             // 17. Start 42 puts it at 18, directly behind, and 110 reports the move.
             r.sender = 0;
             r.se = 30;
         },
         110,
         {{1, 7},
          {17, 8},
          {18, 11},
          {19, 15},
          {29, 18},
          {38, 5},
          {39, 6},
          {41, 25},
          {42, 28},
          {141, 26},
          {142, 27},
          {162, 23},
          {163, 24},
          {164, 17},
          {165, 16},
          {166, 12}},
         153},
        {"type 2 transmission, gate stretched over the burst end",
         [](Rec& r) {
             // Ten cycles place the burst-end events at ticks 88 to 93. A gate of 60 + 20 would
             // close before them, so the duration grows to 36 and the closing events land at 95
             // and 96. The receiver's opening events stay in front of 88, so the burst end lies
             // inside the gate.
             r.hw = 2;
             r.input = 1;
             r.cycles = 10;
             r.se = 60;
             r.de = 20;
         },
         114,
         {{1, 33},   {2, 7},    {3, 1},    {4, 2},    {5, 3},   {6, 34},  {36, 9},
          {37, 15},  {47, 18},  {56, 23},  {57, 24},  {59, 25}, {60, 28}, {88, 4},
          {89, 5},   {90, 6},   {91, 31},  {92, 32},  {93, 8},  {95, 26}, {96, 27},
          {116, 29}, {117, 30}, {118, 17}, {119, 16}, {120, 10}},
         183},
        {"type 2 transmission with the peak detector on",
         [](Rec& r) {
             r.hw = 2;
             r.input = 1;
             r.cycles = 10;
             r.se = 60;
             r.de = 20;
             // Transmission turns the detector off again, so the list stays the same. The result
             // reports the gate correction, not the switched-off detector.
             r.peak = 1;
         },
         114,
         {{1, 33},   {2, 7},    {3, 1},    {4, 2},    {5, 3},   {6, 34},  {36, 9},
          {37, 15},  {47, 18},  {56, 23},  {57, 24},  {59, 25}, {60, 28}, {88, 4},
          {89, 5},   {90, 6},   {91, 31},  {92, 32},  {93, 8},  {95, 26}, {96, 27},
          {116, 29}, {117, 30}, {118, 17}, {119, 16}, {120, 10}},
         183},
        {"type 2 transmission after the burst, peak detector switched off",
         [](Rec& r) {
             r.hw = 2;
             r.input = 1;
             r.peak = 1;
         },
         124,
         {{1, 33},   {2, 7},    {3, 1},    {4, 2},    {5, 3},    {6, 34},   {24, 4},
          {25, 5},   {26, 6},   {27, 31},  {28, 32},  {29, 8},   {176, 9},  {177, 15},
          {187, 18}, {196, 23}, {197, 24}, {199, 25}, {200, 28}, {299, 26}, {300, 27},
          {320, 29}, {321, 30}, {322, 17}, {323, 16}, {324, 10}},
         183},
        {"peak detector with the receiver off moves behind the sender",
         [](Rec& r) {
             // Without the receiver the detector brings its own opening events, the first 16 ticks
             // before its start. Start 30 would put that at 14, among sender events that run to
             // 20; start 37 puts it at 21. The last event follows at 37 + 16 + 145 = 198.
             r.recv = 0;
             r.peak = 1;
             r.sp = 30;
             r.dp = 16;
         },
         120,
         {{1, 7},
          {2, 1},
          {3, 2},
          {7, 3},
          {11, 2},
          {15, 3},
          {19, 4},
          {20, 8},
          {21, 11},
          {22, 19},
          {28, 22},
          {36, 26},
          {37, 28},
          {52, 26},
          {53, 27},
          {69, 12},
          {70, 20},
          {198, 21}},
         159},
        {"continuous wave, sender on",
         [](Rec& r) {
             // Continuous wave has no gates, so the events sit on successive ticks. The detector
             // is set to show that it adds no event and that turning it off gives no warning in
             // this mode.
             r.hw = 2;
             r.mode = 1;
             r.peak = 1;
         },
         0,
         {{1, 33},
          {2, 7},
          {3, 1},
          {4, 2},
          {5, 3},
          {6, 9},
          {7, 15},
          {8, 18},
          {9, 23},
          {10, 24},
          {11, 25},
          {12, 28},
          {13, 34}},
         144},
        {"continuous wave, sender off",
         [](Rec& r) {
             r.hw = 2;
             r.mode = 1;
             // Sender off drops the events at ticks 2 to 5 but does not move the later ones up.
             r.sender = 0;
         },
         0,
         {{1, 33}, {6, 9}, {7, 15}, {8, 18}, {9, 23}, {10, 24}, {11, 25}, {12, 28}, {13, 34}},
         132},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Rec r;
        k.change(r);
        trans_arr t = r.bytes();
        GuardedArray g(0x5A);
        calib_arr c{};
        // This call has to come first: it writes the block length that events() reads and leaves
        // the list end in the unit variable array_cnt.
        EXPECT_EQ(set_parameter_standard(t, g.p, c), k.code);
        EXPECT_EQ(events(g.p), k.events);
        EXPECT_EQ(V::array_cnt, k.list_end);
        EXPECT_EQ(g.p[55], (k.list_end - 54) % 256);
        for (int i = k.list_end; i < 256; ++i) EXPECT_EQ(g.p[i], 0x5A) << i;
        EXPECT_TRUE(g.guards_intact());
    }
}

// The conversion takes the record by reference and stores corrected values in it, so the caller
// can read what the event list was built from. The returned codes are ignored in this test.
TEST(ConvertEventList, CorrectionsGoBackIntoTheRecord) {
    struct CCase {
        const char* name;
        std::function<void(Rec&)> change;
        std::function<void(const trans_arr&)> check;
    };
    const CCase cases[] = {
        {"sender off: receiver start 30 -> 42",
         [](Rec& r) {
             r.sender = 0;
             r.se = 30;
         },
         [](const trans_arr& t) { EXPECT_EQ(word(t.data(), 12), 42); }},
        {"transmission: gate 20 -> 35 -> 36, peak detector off",
         [](Rec& r) {
             r.hw = 2;
             r.input = 1;
             r.cycles = 10;
             r.se = 60;
             r.de = 20;
             r.peak = 1;
         },
         [](const trans_arr& t) {
             // 35 is the shortest duration whose closing event, 60 + 35 - 1 = 94, comes after the
             // last burst event at 93; rounding to the mixer clock then makes it 36.
             EXPECT_EQ(word(t.data(), 14), 36);
             EXPECT_EQ(t[16], 0);
             EXPECT_EQ(V::Sender_next_Takt, 88);
         }},
        {"peak detector: start 30 -> 37, duration 10 -> 16",
         [](Rec& r) {
             r.recv = 0;
             r.peak = 1;
             r.sp = 30;
             // Two steps touch this record: the range check raises the duration to its minimum of
             // 16, and the window check moves the start.
             r.dp = 10;
         },
         [](const trans_arr& t) {
             EXPECT_EQ(word(t.data(), 17), 37);
             EXPECT_EQ(word(t.data(), 19), 16);
         }},
        {"continuous wave: receiver and peak detector off, transmission",
         [](Rec& r) {
             r.hw = 2;
             r.mode = 1;
             r.peak = 1;
         },
         [](const trans_arr& t) {
             EXPECT_EQ(t[11], 0);
             EXPECT_EQ(t[16], 0);
             EXPECT_EQ(t[2], 1);
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Rec r;
        k.change(r);
        trans_arr t = r.bytes();
        para_arr p{};
        calib_arr c{};
        set_parameter_standard(t, p, c);
        k.check(t);
    }
}

// Twelve cycles are the most that type 1 accepts. With receiver and peak detector both on they
// give 50 events, and 105 + 3 x 50 = 255. Another three-byte event would not fit, so adding one to
// the type 1 list needs this limit reconsidered.
TEST(ConvertEventList, LongestListEndsAtByte254) {
    Rec r;
    r.cycles = 12;
    r.peak = 1;
    trans_arr t = r.bytes();
    GuardedArray g(0x5A);
    calib_arr c{};
    EXPECT_EQ(set_parameter_standard(t, g.p, c), 0);
    EXPECT_EQ(V::array_cnt, 255);
    EXPECT_EQ(g.p[55], 201);
    EXPECT_EQ(g.p[255], 0x5A);
    const auto ev = events(g.p);
    ASSERT_EQ(ev.size(), 50u);
    EXPECT_EQ(ev.back(), Event(600 + 100 + 145, 21));
    EXPECT_TRUE(g.guards_intact());
}

// The limits follow from the period. A receiver duration must stay below Takt_num - 33 - start,
// which is 2967 for start 200, and a start below Takt_num - 33 - 16, which leaves room for the
// shortest gate. A value that reaches its limit becomes the limit minus one. Positive codes report
// a correction and the conversion goes on; negative codes end it.
TEST(ConvertWindowChecks, ReceiverGateAndPeakDetectorCodes) {
    struct WCase {
        const char* name;
        std::function<void(Rec&)> change;
        int16_t code;
        std::function<void(const trans_arr&)> check;
    };
    // PRF 100 and M 4: Takt_num 3200, receiver start below 3151 (peak detector off).
    const WCase cases[] = {
        {"receiver start at its application maximum",
         [](Rec& r) {
             r.se = 3151;
             r.de = 16;
         },
         111, [](const trans_arr& t) { EXPECT_EQ(word(t.data(), 12), 3150); }},
        {"receiver start moved behind the sender and too late",
         [](Rec& r) {
             r.hw = 3;
             r.m = 16;
             r.prf = 25;  // Takt_num 800
             r.cycles = 10;
             // At M 16 a cycle lasts 32 ticks, so the burst fills 320 of the 800 ticks. Start 30
             // must move behind it and then exceeds the maximum.
             r.se = 30;
             r.de = 16;
             r.peak = 1;
         },
         -111, nullptr},
        {"receiver duration below its minimum: range warning, no mixer clock on type 1",
         [](Rec& r) { r.de = 10; }, 21,
         [](const trans_arr& t) { EXPECT_EQ(word(t.data(), 14), 16); }},
        {"receiver duration at its application maximum", [](Rec& r) { r.de = 2967; }, 113,
         [](const trans_arr& t) { EXPECT_EQ(word(t.data(), 14), 2966); }},
        {"type 2 duration cut then rounded down to the mixer clock",
         [](Rec& r) {
             r.hw = 2;
             r.m = 3;
             r.se = 201;
             // The cut comes before the rounding, so 114 replaces 113. Rounding up to 2166 would
             // pass the maximum again.
             r.de = 3000;
         },
         114,
         [](const trans_arr& t) {
             // Takt_num 2400: cut to 2400 - 33 - 201 - 1 = 2165, then down to 2163
             EXPECT_EQ(word(t.data(), 14), 2163);
         }},
        {"mixer clock M = 3: 100 -> 102",
         [](Rec& r) {
             r.hw = 3;
             r.m = 3;
         },
         114, [](const trans_arr& t) { EXPECT_EQ(word(t.data(), 14), 102); }},
        {"mixer clock M = 5: 100 -> 101",
         [](Rec& r) {
             r.hw = 2;
             r.m = 5;
         },
         114, [](const trans_arr& t) { EXPECT_EQ(word(t.data(), 14), 101); }},
        {"mixer clock M = 16: 100 -> 104",
         [](Rec& r) {
             r.hw = 3;
             r.m = 16;
         },
         114, [](const trans_arr& t) { EXPECT_EQ(word(t.data(), 14), 104); }},
        {"mixer clock below the minimum",
         [](Rec& r) {
             r.hw = 3;
             r.m = 3;
             r.prf = 34;
             r.se = 766;
             // Takt_num is 24 x 34 = 816, so the duration must stay below 816 - 33 - 766 = 17 and
             // is cut to 16. Rounding down to a multiple of three gives 15, below the minimum of
             // 16, so no valid duration is left.
             r.de = 17;
         },
         -112, nullptr},
        {"peak start at its application maximum",
         [](Rec& r) {
             r.peak = 1;
             // The limit is 3200 - 416 - 16 = 2768, where 16 is the shortest gate. The same 416
             // limits the duration in the last row: 3200 - 416 - 2000 = 784, so 900 becomes 783.
             r.sp = 2768;
             r.dp = 16;
         },
         121, [](const trans_arr& t) { EXPECT_EQ(word(t.data(), 17), 2767); }},
        {"peak start moved behind the sender and too late",
         [](Rec& r) {
             r.hw = 2;
             r.m = 16;
             r.prf = 25;
             r.cycles = 12;  // sender ends at tick 397, the peak start may not pass 367
             r.recv = 0;
             r.peak = 1;
             r.sp = 100;
         },
         -121, nullptr},
        {"peak duration cut to the period",
         [](Rec& r) {
             r.peak = 1;
             r.sp = 2000;
             r.dp = 900;
         },
         123, [](const trans_arr& t) { EXPECT_EQ(word(t.data(), 19), 783); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Rec r;
        k.change(r);
        trans_arr t = r.bytes();
        GuardedArray g(0x5A);
        calib_arr c;
        c.fill(0x77);
        const int16_t code = set_parameter_standard(t, g.p, c);
        EXPECT_EQ(code, k.code);
        if (k.check) k.check(t);
        if (code < 0) {
            for (auto b : c) EXPECT_EQ(b, 0x77);
            EXPECT_EQ(g.p[56], 0x5A);  // block header not written
        }
        EXPECT_TRUE(g.guards_intact());
    }
}

TEST(ConvertWindowChecks, BurstOverlapStep) {
    struct BCase {
        const char* name;
        uint8_t cycles;
        uint16_t se, de;
        int16_t code;
        uint16_t se_after, de_after;
    };
    // M = 4: the burst-end events start at 8 x cycles + 8.
    const BCase cases[] = {
        {"receiver after the burst", 10, 200, 20, 0, 200, 20},
        {"short burst: gate moved behind it", 2, 25, 100, 110, 54, 100},
        {"start inside the burst end: one tick before it", 10, 90, 20, 115, 87, 20},
        {"start too close to the trigger event", 10, 30, 100, 118, 31, 100},
        {"long gate is kept", 10, 60, 100, 0, 60, 100},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Rec r;
        r.hw = 2;
        r.input = 1;
        r.cycles = k.cycles;
        r.se = k.se;
        r.de = k.de;
        trans_arr t = r.bytes();
        para_arr p{};
        calib_arr c{};
        EXPECT_EQ(set_parameter_standard(t, p, c), k.code);
        EXPECT_EQ(word(t.data(), 12), k.se_after);
        EXPECT_EQ(word(t.data(), 14), k.de_after);
    }
}

TEST(ConvertWindowChecks, MixerClockRoundingDirectly) {
    // Direct calls with the unit state a conversion would have set.
    struct MCase {
        uint8_t m;
        uint16_t de;
        uint16_t max;
        // The code of an earlier correction. 113 means the duration was already cut to its
        // maximum, so rounding must go down.
        int16_t running;
        int16_t code;
        uint16_t de_after;
    };
    // The rounded duration must stay below max: with M 3 and max 102, 100 cannot become 102 and
    // falls to 99. M 3 gives multiples of three, but M 5 gives 96 and 101, one above a multiple of
    // five. When rounding down would pass below 16, the result is -112 and the duration stays
    // unchanged.
    const MCase cases[] = {
        {4, 100, 3000, 0, 0, 100},    {3, 100, 3000, 0, 114, 102}, {3, 101, 3000, 0, 114, 102},
        {3, 100, 3000, 113, 114, 99}, {5, 100, 3000, 0, 114, 101}, {5, 100, 3000, 113, 114, 96},
        {3, 100, 102, 0, 114, 99},    {3, 16, 17, 113, -112, 16},  {8, 17, 3000, 0, 114, 20},
        {8, 17, 3000, 113, 114, 16},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE("M " + std::to_string(k.m) + " DE " + std::to_string(k.de));
        trans_arr t{};
        t[6] = k.m;
        t[14] = static_cast<uint8_t>(k.de >> 8);
        t[15] = static_cast<uint8_t>(k.de);
        // The duration is held in the record and in this variable; both start equal and must agree
        // again after the call.
        V::Dauer_Empf = k.de;
        V::Dauer_empf_max_Anwendung = k.max;
        EXPECT_EQ(Anwendungscheck_Empf_Dauer_mischertakt_dauer(t, k.running), k.code);
        EXPECT_EQ(word(t.data(), 14), k.de_after);
        EXPECT_EQ(V::Dauer_Empf, k.de_after);
    }
}
