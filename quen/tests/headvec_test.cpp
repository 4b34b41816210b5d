#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "raw_frame_layout.h"
#include "u_convert2headervec.h"
#include "uc_atomic.h"
#include "ut_quen.h"

namespace H = ut_quen::ENheadvec;
namespace rf = rawframe;
using u_convert2headervec::convert2headvec;

namespace {

struct Head {
    std::array<uint8_t, ut_quen::headlen> b{};
    std::array<float, ut_quen::headveclen> v{};
    Head() { rf::putSync(b.data()); }
    uint8_t& k(std::size_t off) { return b[rf::kC1PartBase + off]; }
    int32_t decode() { return convert2headvec(b.data(), v.data()); }
};

}  // namespace

TEST(Headvec, HeadFieldsOfABubbleProbe) {
    Head h;
    rf::putBe24(h.b.data(), 3, 0x012345);
    h.b[6] = 0x23;  // 23:59:59.900
    h.b[7] = 0x59;
    h.b[8] = 0x59;
    rf::putBe16(h.b.data(), 9, 900);
    rf::putBe16(h.b.data(), 11, 583);
    h.b[64] = 1;
    h.b[67] = 54;
    rf::putBe16(h.b.data(), 88, 0x077F);
    rf::putBe16(h.b.data(), 123, 960);
    h.b[121] = 2;
    rf::putF32le(h.b.data(), rf::kC1PartBase, 36.5f);
    rf::putBe16(h.b.data(), rf::kC1PartBase + 12, 0xFFF0);
    rf::putBe16(h.b.data(), rf::kC1PartBase + 24, 1024);
    h.k(123) = 2;   // colour
    h.k(120) = 1;   // size
    h.k(119) = 12;  // series
    h.k(121) = 1;   // number 345
    h.k(122) = 89;
    rf::putBe16(h.b.data(), rf::kC1PartBase + 124, 0x03E8);
    rf::putBe16(h.b.data(), rf::kC1PartBase + 126, 0xFFFE);
    h.v.fill(7.0f);  // the whole vector is cleared first

    ASSERT_EQ(h.decode(), 0);
    EXPECT_EQ(h.v[H::framenr], 0x012345);
    EXPECT_EQ(h.v[H::time], 86399900.0f);
    EXPECT_FLOAT_EQ(h.v[H::temp_stm], 58.3f);
    EXPECT_FLOAT_EQ(h.v[H::temp_pro], 36.5f);
    EXPECT_EQ(h.v[H::status], 54);
    EXPECT_EQ(h.v[H::typ], 1);
    EXPECT_FLOAT_EQ(h.v[H::prf], 40.0f);
    EXPECT_EQ(h.v[H::hallo_status], 2);
    EXPECT_EQ(h.v[H::platinen_sync], 20.0f);
    EXPECT_EQ(h.v[H::bubpro_staMWR1], 4095.0f);
    EXPECT_EQ(h.v[H::bubpro_staStDv1], 2.0f);
    EXPECT_EQ(h.v[H::pro_color], 2);
    EXPECT_EQ(h.v[H::pro_size], 1);
    EXPECT_EQ(h.v[H::bubpro_serie], 12);
    EXPECT_EQ(h.v[H::bubpro_number], 345);
    EXPECT_EQ(h.v[H::bubpro_calibA], 10.0f);
    EXPECT_EQ(h.v[H::bubpro_calibB], -2.0f);
    EXPECT_EQ(h.v[H::flopro_flow], 0.0f);
    EXPECT_EQ(h.v[100], 0.0f);
}

TEST(Headvec, FlowSensorPart) {
    Head h;
    h.b[64] = 2;
    h.b[67] = 150;
    rf::putLe32(h.b.data(), rf::kC1PartBase + 8, static_cast<uint32_t>(-1234));
    rf::putLe32(h.b.data(), rf::kC1PartBase + 18, 777);
    rf::putF32le(h.b.data(), rf::kC1PartBase + 38, 21.25f);
    h.k(51) = 1;  // ADC good
    h.k(76) = 0x01;
    h.k(75) = 0x23;
    h.k(82) = 0x10;
    h.k(81) = 0x07;
    h.k(74) = 4;
    ASSERT_EQ(h.decode(), 0);
    EXPECT_EQ(h.v[H::typ], 2);
    EXPECT_EQ(h.v[H::flopro_flow], -1234.0f);
    EXPECT_EQ(h.v[H::flopro_largestBub], 777.0f);
    EXPECT_EQ(h.v[H::temp_pro], 21.25f);
    EXPECT_EQ(h.v[H::flopro_HWVer], 123.0f);
    EXPECT_EQ(h.v[H::flopro_SWVer], 1007.0f);
    EXPECT_EQ(h.v[H::pro_size], 4.0f);
    EXPECT_EQ(h.v[H::flopro_isok], 1.0f);
    EXPECT_EQ(h.v[H::bubpro_staMWR1], 0.0f);

    h.k(23) = 1;  // a device error makes the frame not good
    ASSERT_EQ(h.decode(), 0);
    EXPECT_EQ(h.v[H::flopro_isok], 0.0f);

    h.k(76) = 0x0A;  // hexadecimal letter in the version
    EXPECT_EQ(h.decode(), u_convert2headervec::res_flowfail);
}

TEST(Headvec, ProbeKindsAndResults) {
    struct Case {
        uint8_t status;
        int32_t kind;
        int32_t result;
    };
    const Case cases[] = {{54, 1, 0},   {52, -1, 0},   {50, 0, 0},     {150, 2, 0},
                          {149, -2, 0}, {0, -10, -10}, {200, -10, -10}};
    for (const Case& c : cases) {
        Head h;
        h.b[67] = c.status;
        h.k(120) = 5;
        EXPECT_EQ(h.decode(), c.result) << int(c.status);
        EXPECT_EQ(h.v[H::typ], c.kind) << int(c.status);
        if (c.kind == 0 || c.kind == -10) {
            EXPECT_EQ(h.v[H::pro_size], 0.0f);
        }
    }
}

TEST(Headvec, SharedConstants) {
    EXPECT_EQ(ut_quen::overrangesize(2), 1630);
    EXPECT_EQ(ut_quen::overrangesize(4), 1230);
    EXPECT_EQ(ut_quen::overrangesize(5), 1200);
    EXPECT_EQ(ut_quen::overrangesize(1), 2000);
    EXPECT_EQ(ut_quen::rb_bytelen, 24988);
    EXPECT_EQ(ut_quen::rb_headpos + 138, ut_quen::rb_reclen);

    std::array<float, ut_quen::algolen> a;
    a.fill(9.0f);
    ut_quen::set_standard_algovalues(a.data(), 2.6);
    EXPECT_EQ(a[ut_quen::ENalgo::scaleref], 4095.0f);
    EXPECT_EQ(a[ut_quen::ENalgo::tavg], 20.0f);
    EXPECT_EQ(a[ut_quen::ENalgo::fwrongdirfak], 3.0f);
    EXPECT_EQ(a[ut_quen::ENalgo::fgleichfilter], 0.0f);
    EXPECT_EQ(a[38], 0.0f);
    EXPECT_EQ(a[511], 0.0f);
    EXPECT_STREQ(ut_quen::algodefaults[2].text, "Thresh Measure \xB5m");
}

TEST(Headvec, AtomicExchangeMovesOnlyFromTheExpectedState) {
    Tatomic t;
    int32_t expected = Tatomicstate::ready;
    EXPECT_FALSE(t.exchange(expected, Tatomicstate::reading));
    EXPECT_EQ(expected, Tatomicstate::idle);
    t.store(Tatomicstate::ready);
    expected = Tatomicstate::ready;
    EXPECT_TRUE(t.exchange(expected, Tatomicstate::reading));
    EXPECT_EQ(t.load(), Tatomicstate::reading);
    EXPECT_EQ(t.inc(), 2);
    EXPECT_EQ(t.dec(), 1);
}
