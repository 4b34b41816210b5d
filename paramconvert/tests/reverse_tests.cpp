// Reverse conversion, and forward then reverse over grids of records.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>

#include "U_vexconvert_kimo.h"
#include "U_vexvar_kimo.h"
#include "convert_fixture.h"

using namespace convert_test;
using namespace U_vexconvert_kimo;
namespace V = U_vexvar_kimo;

namespace {

// A parameter array with a small event list and a calibration block of hardware type hw.
struct Board {
    para_arr p{};
    calib_arr c{};
    size_t next = 105;

    explicit Board(uint8_t hw, uint8_t m = 4, uint16_t period = 4799) {
        c[4] = hw;
        p[82] = static_cast<uint8_t>(m + 126);
        p[90] = static_cast<uint8_t>(period >> 8);
        p[91] = static_cast<uint8_t>(period);
    }
    Board& ev(uint16_t tick, uint8_t code) {
        write_event(p, next, tick, code);
        next += 3;
        p[55] = static_cast<uint8_t>(next - 54);
        return *this;
    }
};

trans_arr filled(uint8_t v) {
    trans_arr t;
    t.fill(v);
    return t;
}

}  // namespace

TEST(ConvertReverse, FrequencyCodeAndRepetitionPeriod) {
    struct Case {
        uint8_t p82;
        uint16_t period;
        int16_t code;
        uint8_t m;
        uint16_t prf;
    };
    const Case cases[] = {
        {130, 4799, 0, 4, 100}, {128, 4799, 0, 2, 100}, {128, 4800, 1, 2, 100},
        {129, 2375, 0, 3, 66},  {129, 2376, 1, 3, 66},  {131, 5999, 0, 5, 100},
        {127, 4799, -3, 1, 0},  {150, 4799, -3, 24, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE("p82 " + std::to_string(k.p82) + " period " + std::to_string(k.period));
        Board b(1);
        b.p[82] = k.p82;
        b.p[90] = static_cast<uint8_t>(k.period >> 8);
        b.p[91] = static_cast<uint8_t>(k.period);
        b.ev(1, 7);
        trans_arr t{};
        EXPECT_EQ(get_parameter_standard(t, b.p, b.c), k.code);
        EXPECT_EQ(t[6], k.m);
        EXPECT_EQ(word(t.data(), 7), k.prf);
    }
}

TEST(ConvertReverse, FailedFrequencyCodeKeepsTheLaterFields) {
    Board b(2, 4);
    b.p[82] = 127;
    b.p[0] = 9;
    b.p[102] = 5;
    b.c[5] = 42;
    trans_arr t = filled(0xEE);
    EXPECT_EQ(get_parameter_standard(t, b.p, b.c), -3);
    EXPECT_EQ(t[30], 9);  // probe section copied
    EXPECT_EQ(t[3], 5);   // file number copied
    EXPECT_EQ(t[6], 1);
    EXPECT_EQ(t[7], 0xEE);  // PRF not derived
    EXPECT_EQ(t[9], 0xEE);  // event fields not derived
    EXPECT_EQ(t[0], 0xEE);  // calibration not copied
    EXPECT_EQ(t[47], 0xEE);
}

TEST(ConvertReverse, HardwareTypeOutsideOneToThreeChangesNothing) {
    for (uint8_t hw : {0, 4, 200}) {
        Board b(hw);
        b.ev(1, 7).ev(5, 3).ev(200, 4);
        trans_arr t = filled(0xEE);
        EXPECT_EQ(get_parameter_standard(t, b.p, b.c), 0);
        EXPECT_EQ(t, filled(0xEE));
    }
}

TEST(ConvertReverse, EventScanDerivesTheTimingFields) {
    struct Case {
        const char* name;
        Board board;
        int16_t code;
        std::function<void(const trans_arr&)> check;
    };
    const Case cases[] = {
        {"burst of 24 cycles", Board(2).ev(1, 33).ev(4, 2).ev(5, 3).ev(200, 4), 0,
         [](const trans_arr& t) {
             EXPECT_EQ(t[9], 1);
             EXPECT_EQ(t[10], 24);
         }},
        {"burst not a whole number of cycles", Board(2).ev(1, 33).ev(4, 2).ev(5, 3).ev(204, 4), 2,
         [](const trans_arr& t) { EXPECT_EQ(t[10], 24); }},
        {"cycle warning wins over the PRF warning", Board(2, 4, 4800).ev(1, 33).ev(5, 3).ev(204, 4),
         2, nullptr},
        {"burst end before the first cycle is ignored",
         Board(1).ev(1, 7).ev(10, 4).ev(11, 3).ev(35, 4), 0,
         [](const trans_arr& t) { EXPECT_EQ(t[10], 4); }},  // (35 - 3) / 8
        {"no transmit cycle: sender off, one cycle", Board(1).ev(1, 7).ev(17, 8).ev(30, 4), 0,
         [](const trans_arr& t) {
             EXPECT_EQ(t[9], 0);
             EXPECT_EQ(t[10], 1);
         }},
        {"a one-tick receiver gate is replaced by the next",
         Board(1).ev(1, 7).ev(177, 15).ev(224, 16).ev(323, 16), 0,
         [](const trans_arr& t) {
             EXPECT_EQ(t[11], 1);
             EXPECT_EQ(word(t.data(), 12), 200);
             EXPECT_EQ(word(t.data(), 14), 100);
         }},
        {"peak detector gate", Board(1).ev(1, 7).ev(585, 19).ev(717, 20).ev(900, 20), 0,
         [](const trans_arr& t) {
             EXPECT_EQ(t[16], 1);
             EXPECT_EQ(word(t.data(), 17), 600);
             EXPECT_EQ(word(t.data(), 19), 100);
         }},
        {"no receiver and no peak detector", Board(3).ev(1, 33).ev(6, 34), 0,
         [](const trans_arr& t) {
             EXPECT_EQ(t[11], 0);
             EXPECT_EQ(word(t.data(), 12), 25);
             EXPECT_EQ(word(t.data(), 14), 16);
             EXPECT_EQ(t[16], 0);
             EXPECT_EQ(word(t.data(), 17), 17);
             EXPECT_EQ(word(t.data(), 19), 16);
         }},
        {"transmission with a closed gate", Board(2).ev(1, 33).ev(36, 9).ev(37, 15).ev(120, 10), 0,
         [](const trans_arr& t) {
             EXPECT_EQ(t[1], 0);
             EXPECT_EQ(t[2], 1);
             EXPECT_EQ(word(t.data(), 12), 60);
         }},
        {"type 1 with code 9 and no code 10: continuous wave, cycles still derived",
         Board(1).ev(1, 7).ev(5, 3).ev(6, 9).ev(35, 4), 0,
         [](const trans_arr& t) {
             EXPECT_EQ(t[1], 1);
             EXPECT_EQ(t[2], 1);
             EXPECT_EQ(t[10], 4);
             EXPECT_EQ(t[11], 0xEE);  // gate fields keep their values
             EXPECT_EQ(t[20], 0xEE);
         }},
        {"type 2 continuous wave keeps the cycle count",
         Board(2).ev(1, 33).ev(5, 3).ev(6, 9).ev(7, 15).ev(13, 34), 0,
         [](const trans_arr& t) {
             EXPECT_EQ(t[1], 1);
             EXPECT_EQ(t[9], 1);
             EXPECT_EQ(t[10], 0xEE);
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        trans_arr t = filled(0xEE);
        EXPECT_EQ(get_parameter_standard(t, k.board.p, k.board.c), k.code);
        if (k.check) k.check(t);
        EXPECT_EQ(t[54], 0xEE);
        EXPECT_EQ(t[55], 0xEE);
    }
}

TEST(ConvertReverse, ScanEndFromTheBlockLength) {
    // The event at 105 is always examined; the block length decides the rest.
    struct Case {
        uint8_t p55;
        bool second_seen;
    };
    for (const Case k : {Case{0, false}, Case{205, false}, Case{54, false}, Case{55, true}}) {
        SCOPED_TRACE(static_cast<int>(k.p55));
        Board b(1);
        write_event(b.p, 105, 177, 15);
        write_event(b.p, 108, 301, 16);
        b.p[55] = k.p55;
        trans_arr t{};
        get_parameter_standard(t, b.p, b.c);
        EXPECT_EQ(t[11], 1);
        EXPECT_EQ(word(t.data(), 12), 200);
        EXPECT_EQ(word(t.data(), 14), k.second_seen ? 78 : 1);
    }
    // A block length reaching past the array: the scan ends with the last event that fits.
    Board b(1);
    write_event(b.p, 105, 177, 15);
    write_event(b.p, 252, 301, 16);
    b.p[55] = 202;  // list end at byte 255
    trans_arr t{};
    get_parameter_standard(t, b.p, b.c);
    EXPECT_EQ(word(t.data(), 14), 78);
}

TEST(ConvertReverse, CalibrationAndProbeBytesAreCopied) {
    Board b(3);
    for (size_t i = 0; i < 12; ++i) b.p[i] = static_cast<uint8_t>(0x10 + i);
    for (size_t i = 4; i <= 20; ++i) b.c[i] = static_cast<uint8_t>(0x40 + i);
    b.c[4] = 3;
    b.ev(1, 33);
    trans_arr t = filled(0xEE);
    ASSERT_EQ(get_parameter_standard(t, b.p, b.c), 0);
    EXPECT_EQ(t[30], 0x10);
    EXPECT_EQ(t[31], 0x11);
    EXPECT_EQ(t[32], 0x12);
    EXPECT_EQ(t[33], 0x13);
    EXPECT_EQ(t[29], 0x14);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(t[34 + i], 0x18 + i);
    EXPECT_EQ(t[0], 3);
    EXPECT_EQ(t[47], 0x45);
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(t[38 + i], 0x46 + i);
    EXPECT_EQ(t[52], 0x4F);
    EXPECT_EQ(t[53], 0x50);
    EXPECT_EQ(t[50], 0x51);
    EXPECT_EQ(t[51], 0x52);
    EXPECT_EQ(t[48], 0x53);
    EXPECT_EQ(t[49], 0x54);
}

namespace {

const std::set<int> kWarnings = [] {
    std::set<int> s;
    for (int i = 1; i <= 56; ++i) s.insert(i);
    for (int i : {101, 110, 111, 112, 113, 114, 115, 116, 117, 118, 120, 121, 122, 123, 124}) {
        s.insert(i);
    }
    return s;
}();
const std::set<int> kErrors = {-1, -2, -3, -111, -112, -113, -114, -115, -121, -227};

// Invariants of every forward conversion on a pre-filled array and block.
void check_forward_footprint(const GuardedArray& g, const calib_arr& c, int16_t code) {
    ASSERT_TRUE(g.guards_intact());
    for (size_t i : {5, 6, 7}) ASSERT_EQ(g.p[i], 0x5A) << i;
    for (size_t i = 12; i <= 53; ++i) ASSERT_EQ(g.p[i], 0x5A) << i;
    for (size_t i : {0, 1, 2, 3}) ASSERT_EQ(c[i], 0x77);
    for (size_t i = 21; i < 31; ++i) ASSERT_EQ(c[i], 0x77);
    if (code < 0) {
        ASSERT_TRUE(kErrors.count(code)) << code;
        for (size_t i = 4; i <= 20; ++i) ASSERT_EQ(c[i], 0x77);
        return;
    }
    ASSERT_TRUE(code == 0 || kWarnings.count(code)) << code;
    const size_t end = 54 + word(g.p.data(), 54);
    ASSERT_GE(end, 108u);
    ASSERT_LE(end, 255u);
    ASSERT_EQ(end, V::array_cnt);
    for (size_t i = end; i < 256; ++i) ASSERT_EQ(g.p[i], 0x5A) << i;
}

}  // namespace

// Forward then reverse over a grid of valid records: the reverse conversion gives back the
// record as the forward conversion left it, except where the receiver, peak detector or
// transmitter is off, and in continuous-wave mode.
TEST(ConvertRoundTrip, GridOfValidRecords) {
    const uint8_t codes[] = {2, 3, 4, 5, 6, 8, 10, 16};
    int converted = 0;
    for (uint8_t hw : {1, 2, 3})
        for (uint8_t mode : {0, 1})
            for (uint8_t input : {0, 1})
                for (uint8_t m : codes)
                    for (uint16_t prf : {30, 100, 190})
                        for (uint8_t sender : {0, 1})
                            for (uint8_t cycles : {1, 3, 10})
                                for (uint8_t recv : {0, 1})
                                    for (uint16_t se : {30, 160, 700})
                                        for (uint16_t de : {16, 77})
                                            for (uint8_t peak : {0, 1})
                                                for (uint16_t sp : {40, 1200})
                                                    for (uint16_t dp : {16, 200}) {
                                                        Rec r;
                                                        r.hw = hw;
                                                        r.mode = mode;
                                                        r.input = input;
                                                        r.m = m;
                                                        r.prf = prf;
                                                        r.sender = sender;
                                                        r.cycles = cycles;
                                                        r.recv = recv;
                                                        r.se = se;
                                                        r.de = de;
                                                        r.peak = peak;
                                                        r.sp = sp;
                                                        r.dp = dp;
                                                        trans_arr t = r.bytes();
                                                        GuardedArray g(0x5A);
                                                        calib_arr c;
                                                        c.fill(0x77);
                                                        const int16_t code =
                                                            set_parameter_standard(t, g.p, c);
                                                        SCOPED_TRACE(
                                                            ::testing::Message()
                                                            << "hw " << +hw << " mode " << +mode
                                                            << " input " << +input << " M " << +m
                                                            << " PRF " << prf << " sender "
                                                            << +sender << " C " << +cycles
                                                            << " recv " << +recv << " SE " << se
                                                            << " DE " << de << " peak " << +peak
                                                            << " SP " << sp << " DP " << dp
                                                            << " code " << code);
                                                        check_forward_footprint(g, c, code);
                                                        ASSERT_FALSE(HasFatalFailure());
                                                        if (code < 0) continue;
                                                        ++converted;

                                                        trans_arr back = filled(0xEE);
                                                        ASSERT_EQ(
                                                            get_parameter_standard(back, g.p, c),
                                                            0);

                                                        trans_arr expect = t;
                                                        expect[54] = expect[55] =
                                                            0xEE;  // never written by the reverse
                                                                   // conversion
                                                        const bool cw = t[0] == 2 && t[1] == 1;
                                                        if (cw) {
                                                            for (size_t i = 10; i <= 20; ++i)
                                                                expect[i] = 0xEE;
                                                        } else {
                                                            if (t[9] == 0) expect[10] = 1;
                                                            if (t[11] == 0) {
                                                                expect[12] = 0;
                                                                expect[13] = 25;
                                                                expect[14] = 0;
                                                                expect[15] = 16;
                                                                // Without receiver events the
                                                                // signal input cannot be seen in
                                                                // the list.
                                                                expect[2] = 0;
                                                            }
                                                            if (t[16] == 0) {
                                                                expect[17] = 0;
                                                                expect[18] = 17;
                                                                expect[19] = 0;
                                                                expect[20] = 16;
                                                            }
                                                        }
                                                        ASSERT_EQ(back, expect);
                                                    }
    EXPECT_GT(converted, 100000);
}

// Any byte record: the result is one of the documented codes and nothing is written outside
// the bytes the conversion owns.
TEST(ConvertRoundTrip, ArbitraryRecordsStayInsideTheArray) {
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> small(0, 3);
    for (int n = 0; n < 200000; ++n) {
        trans_arr t;
        for (auto& b : t) b = static_cast<uint8_t>(byte(rng));
        t[0] = static_cast<uint8_t>(1 + n % 3);
        if (n % 2) {  // mostly plausible flags and codes, so that the lists get long
            for (size_t i : {1, 2, 9, 11, 16}) t[i] = static_cast<uint8_t>(small(rng) & 1);
            t[6] = static_cast<uint8_t>(2 + byte(rng) % 15);
            t[7] = static_cast<uint8_t>(small(rng) % 2);
            t[10] = static_cast<uint8_t>(byte(rng) % 16);
            t[12] = static_cast<uint8_t>(small(rng));
            t[17] = static_cast<uint8_t>(small(rng));
        }
        const trans_arr before = t;
        GuardedArray g(0x5A);
        calib_arr c;
        c.fill(0x77);
        const int16_t code = set_parameter_standard(t, g.p, c);
        SCOPED_TRACE(::testing::Message() << "record " << n << " code " << code);
        check_forward_footprint(g, c, code);
        ASSERT_FALSE(HasFatalFailure());
        // Continuous wave switches receiver and peak detector off without a code.
        if (code == 0 && !(t[0] == 2 && t[1] == 1)) {
            ASSERT_EQ(t, before);
        }
        trans_arr back{};
        const int16_t r = get_parameter_standard(back, g.p, c);
        ASSERT_TRUE(r == 0 || r == 1 || r == 2 || r == -3) << r;
    }
}
