// The timing chart: the scan, the reference pairs, the burst step and the event table, on
// arrays built event by event and on the array the parameter conversion writes.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "HwParam.h"
#include "U_vexconvert_kimo.h"
#include "convert_fixture.h"

namespace {

// One three-byte group as it lies in the array: the tick with its high byte first, then the action
// number.
struct Ev {
    uint8_t hi, lo, action;
};
// One expected chart entry. Besides the name and value it holds the raw bytes, since an entry must
// also give back the hi, lo and action of the event it came from.
struct Want {
    std::string name;
    float value;
    uint8_t hi, lo, action;
};

// Splits a tick into its two bytes: 300 becomes hi 1 and lo 44, the pair seen in the expected
// entries for tick 300.
Ev At(uint16_t tick, uint8_t action) {
    return {static_cast<uint8_t>(tick >> 8), static_cast<uint8_t>(tick & 0xFF), action};
}

// Zero bytes before byte 105 (every group there reads as action 0), the events from 105 on
// and the list end after the last of them.
std::array<uint8_t, 256> Array(const std::vector<Ev>& events) {
    std::array<uint8_t, 256> a{};
    // 105 is a multiple of 3, so the events stay in step with groups counted from byte 0. Up to 50
    // events fit; nothing here checks for more.
    size_t pos = 105;
    for (const Ev& e : events) {
        a[pos] = e.hi;
        a[pos + 1] = e.lo;
        a[pos + 2] = e.action;
        pos += 3;
    }
    // The list end is stored as a distance from byte 54, high byte first. With two events pos is
    // 111, so 57 is stored as 0 and 57. Both bytes fall on the tick part of the group 54..56, so
    // its action stays 0.
    const size_t end = pos - 54;
    a[54] = static_cast<uint8_t>(end >> 8);
    a[55] = static_cast<uint8_t>(end & 0xFF);
    return a;
}

std::vector<Want> Entries(const HwParam& c) {
    std::vector<Want> out;
    for (const THwParam& e : c.entries)
        out.push_back({e.name, e.value, e.hiByte, e.loByte, e.actionNr});
    return out;
}

void ExpectEntries(const std::vector<Want>& got, const std::vector<Want>& want,
                   const std::string& what) {
    // A failed ASSERT leaves only this helper, which keeps the loop below from indexing past the
    // shorter list; the calling test goes on.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(what + ", entry " + std::to_string(i));
        EXPECT_EQ(got[i].name, want[i].name);
        // Values are compared exactly, without a tolerance, so the expected numbers must be the
        // very floats the chart computes.
        EXPECT_EQ(got[i].value, want[i].value);
        EXPECT_EQ(got[i].hi, want[i].hi);
        EXPECT_EQ(got[i].lo, want[i].lo);
        EXPECT_EQ(got[i].action, want[i].action);
    }
}

}  // namespace

// Every edge case of the scan, the reference pairs, the burst step and the event table in one
// table: the array, then the entries it must give.
TEST(TimingChart, EdgeCases) {
    struct Case {
        const char* name;
        std::array<uint8_t, 256> array;
        std::vector<Want> want;
    };
    auto zeros = std::array<uint8_t, 256>{};
    // Only the first group differs from the zero array, so the list end stays 0 and the group must
    // still give its entries: 4 * 31.25 = 125 for the start and a cycle count of 0.
    auto byte2 = zeros;  // the group at bytes 0..2 is a burst start
    byte2[0] = 0x00;
    byte2[1] = 0x04;
    byte2[2] = 1;
    // Bytes 252..254 are the last whole group in 256 bytes. They hold tick 16 with action 8, so 16
    // * 31.25 = 500 is expected after the 250 of tick 8, and the scan must stop there whatever the
    // list end says.
    auto beyond = Array({At(8, 7)});
    beyond[54] = 0xFF;  // the list end lies beyond the array
    beyond[252] = 0x00;
    beyond[253] = 0x10;
    beyond[254] = 8;
    // Times are the tick times 31.25, so tick 200 gives 6250 and tick 300 gives 9375. In the cases
    // below, 28 or 27 right after a 25 or 26 decides which entry the pair gives, and the entry
    // carries the bytes of the pair's first event.
    auto e25 = At(200, 25), e28 = At(201, 28), e26 = At(300, 26), e27 = At(301, 27);
    // In the burst cases an action 2 directly followed by an action 3 counts as one cycle, and
    // Freq is 16 divided by the ticks between them: 3 to 19 gives 1, 11 to 15 gives 4. Without
    // such a pair Cycle is 0 and there is no Freq entry.
    std::vector<Case> cases = {
        {"256 zero bytes", zeros, {}},
        {"receive gate",
         Array({e25, e28, e26, e27}),
         {{"Bubble Gate On", 6250, 0, 200, 25}, {"Bubble Gate Off", 9375, 1, 44, 26}}},
        {"receive gate and peak detector",
         Array({e25, e28, e26, e27, At(400, 26), At(401, 28), At(500, 26), At(501, 27)}),
         {{"Bubble Gate On", 6250, 0, 200, 25},
          {"Bubble Gate Off", 9375, 1, 44, 26},
          {"Ref On", 12500, 1, 144, 26},
          {"Ref Off", 15625, 1, 244, 26}}},
        {"two reference starts",
         Array({e25, e28, e26, At(302, 28), At(400, 26), At(401, 28)}),
         {{"Bubble Gate On", 6250, 0, 200, 25},
          {"Ref On", 9375, 1, 44, 26},
          {"Ref On", 12500, 1, 144, 26}}},
        {"first pair without 25",
         Array({At(10, 26), e28, e26, e27}),
         {{"Bubble Gate Off", 9375, 1, 44, 26}}},
        {"two reference events", Array({e25, e28}), {}},
        // The first pair needs a third reference event.
        {"three reference events", Array({e25, e28, e26}), {{"Bubble Gate On", 6250, 0, 200, 25}}},
        {"burst of two cycles",
         Array({At(2, 1), At(3, 2), At(19, 3), At(35, 2), At(51, 3)}),
         {{"Burst Start", 62.5, 0, 2, 1}, {"Cycle", 2, 0, 2, 1}, {"Freq", 1.0f, 0, 2, 1}}},
        {"cycle across a 256-tick boundary",
         Array({At(2, 1), At(250, 2), At(266, 3)}),
         {{"Burst Start", 62.5, 0, 2, 1}, {"Cycle", 1, 0, 2, 1}, {"Freq", 1.0f, 0, 2, 1}}},
        // The event that ends the count goes on to the table.
        {"burst without cycles",
         Array({At(2, 1), At(9, 7)}),
         {{"Burst Start", 62.5, 0, 2, 1},
          {"Cycle", 0, 0, 2, 1},
          {"Send Gate On", 281.25, 0, 9, 7}}},
        {"second action-2 event starts the cycle",
         Array({At(2, 1), At(3, 2), At(11, 2), At(15, 3)}),
         {{"Burst Start", 62.5, 0, 2, 1}, {"Cycle", 1, 0, 2, 1}, {"Freq", 4.0f, 0, 2, 1}}},
        {"an action-2 event without its pair",
         Array({At(2, 1), At(3, 2), At(5, 5), At(9, 8)}),
         {{"Burst Start", 62.5, 0, 2, 1},
          {"Cycle", 0, 0, 2, 1},
          {"Send Gate Off", 281.25, 0, 9, 8}}},
        {"cycles up to the end of the list",
         Array({At(2, 1), At(3, 2), At(7, 3), At(11, 2)}),
         {{"Burst Start", 62.5, 0, 2, 1}, {"Cycle", 1, 0, 2, 1}, {"Freq", 4.0f, 0, 2, 1}}},
        {"burst start at FF FF",
         Array({At(0xFFFF, 1)}),
         {{"Burst Start", 2047968.75, 0xFF, 0xFF, 1}, {"Cycle", 0, 0xFF, 0xFF, 1}}},
        {"byte 2 is a burst start", byte2, {{"Burst Start", 125, 0, 4, 1}, {"Cycle", 0, 0, 4, 1}}},
        {"list end beyond the array",
         beyond,
         {{"Send Gate On", 250, 0, 8, 7}, {"Send Gate Off", 500, 0, 16, 8}}},
    };
    struct Rule {
        // The action comes first here but last in Ev and Want, so the loop that turns rules into
        // cases has to reorder the bytes.
        uint8_t action, hi, lo;
        const char* label;
        float value;
    };
    // The rows fix the formulas. Gain Ref drops the top bit of the high byte and adds hundredths:
    // 8A 32 gives 10 + 0.50, while NFI Gain keeps the bit and gives 138.5. Mix Freq is 64 / (n +
    // 2) with n the low byte without its top bit, and never under 4: 82 gives 64 / 4 = 16. Rep
    // Time adds 13 ticks: (5 + 13) * 31.25 = 562.5. Time NF IQ fits (v + 79) * 125 / 6 cut to a
    // whole number: 65 gives 3000, 0 gives 1645.
    const Rule rules[] = {
        {7, 0x00, 0x01, "Send Gate On", 31.25f},
        {8, 0x00, 0x11, "Send Gate Off", 531.25f},
        {22, 0xFF, 0xFF, "Peak Reset Off", 2047968.75f},
        {13, 0x00, 0x02, "Dischar Gate On", 62.5f},
        {19, 0x00, 0x02, "Peak Shotdown On", 62.5f},
        {100, 0x8A, 0x32, "Gain Ref", 10.5f},
        {101, 0x0A, 0x32, "Gain Bubble", 10.5f},
        {100, 0xFF, 0xFF, "Gain Ref", 129.55f},
        {102, 0x8A, 0x32, "NFI Gain", 138.5f},
        {103, 0x0F, 0xFF, "NFQ Gain", 17.55f},
        {104, 0x00, 0x1E, "HF Gain Mode", 30},
        {105, 0x01, 0x00, "HF Gain Range", 256},
        {106, 0x00, 0x01, "HF LNA ON", 1},
        {107, 0x00, 0x00, "HF VGA ON", 0},
        {112, 0x00, 0x82, "Mix Freq", 16},
        {112, 0x00, 0x80, "Mix Freq", 32},
        {112, 0x00, 0x00, "Mix Freq", 32},
        {112, 0x00, 0x8E, "Mix Freq", 4},
        {112, 0x00, 0xFF, "Mix Freq", 4},
        {112, 0xFF, 0xFF, "Mix Freq", 4},
        {112, 0x00, 0x81, "Mix Freq", 21.333334f},
        {112, 0x00, 0x89, "Mix Freq", 5.818182f},
        {114, 0x00, 0x0E, "Filter Freq", 25},
        {114, 0x01, 0x76, "Filter Freq", 1},
        {114, 0x02, 0xED, "Filter Freq", 0.5f},
        {114, 0x00, 0x00, "Filter Freq", 375},
        {114, 0x00, 0x0C, "Filter Freq", 28.846153f},
        {114, 0x00, 0x63, "Filter Freq", 3.75f},
        {116, 0x00, 0x05, "Rep Time", 562.5f},
        {116, 0x00, 0x00, "Rep Time", 406.25f},
        {118, 0x00, 0x41, "Time NF IQ", 3000},
        {118, 0x00, 0x29, "Time NF IQ", 2500},
        {118, 0x00, 0x00, "Time NF IQ", 1645},
        {118, 0xFF, 0xFF, "Time NF IQ", 1366958},
        {119, 0x00, 0x41, "Time Peak", 3000},
    };
    // Each rule becomes a case with a single event at byte 105, so exactly one entry must come
    // out, with the event's bytes unchanged.
    for (const Rule& r : rules)
        cases.push_back(
            {"table", Array({{r.hi, r.lo, r.action}}), {{r.label, r.value, r.hi, r.lo, r.action}}});
    for (const Case& c : cases) {
        HwParam chart;
        chart.Build(c.array.data());
        // All rule cases share the name "table"; byte 107, the action of the first event, tells
        // them apart in a failure message.
        ExpectEntries(Entries(chart), c.want,
                      c.name + std::string(" ") + std::to_string(c.array[107]));
        EXPECT_EQ(chart.EventCount(), static_cast<int32_t>(c.want.size())) << c.name;
        // back() needs a non-empty list, so current is checked only when entries are expected; it
        // must then be the last one added.
        if (!c.want.empty()) {
            EXPECT_EQ(chart.current.name, c.want.back().name) << c.name;
        }
    }
}

TEST(TimingChart, UnlistedActionsAndTheFilterFormula) {
    // Actions 2 and 3 count only inside a burst, and 115 only feeds a later Rep Time, so alone
    // they give no entry, just like the numbers the table does not know.
    for (uint8_t action : {0, 2, 3, 6, 23, 24, 99, 108, 111, 113, 115, 117, 120, 255}) {
        HwParam chart;
        const auto a = Array({{0x12, 0x34, action}, {0xFF, 0xFF, action}});
        chart.Build(a.data());
        EXPECT_EQ(chart.EventCount(), 0) << "action " << int(action);
    }
    // Every filter divisor gives the nearest float of 375 / (v + 1).
    for (int v = 0; v <= 0xFFFF; v += 7) {
        HwParam chart;
        const auto a = Array({At(static_cast<uint16_t>(v), 114)});
        chart.Build(a.data());
        // Stops the test before entries[0] is read from an empty list.
        ASSERT_EQ(chart.EventCount(), 1);
        // The quotient is formed in long double and rounded to float at the end, so a chart that
        // loses precision on the way fails; v = 14 gives 25.
        EXPECT_EQ(chart.entries[0].value, static_cast<float>(375.0L / (v + 1))) << v;
    }
}

TEST(TimingChart, RepetitionTimeTakesTheLatestHighPartOfItsOwnBuild) {
    HwParam chart;
    // The high part counts 64 ticks per unit: (2 * 64 + 5 + 13) * 31.25 = 4562.5. The 115 event
    // has no entry of its own.
    auto a = Array({At(2, 115), At(5, 116)});
    chart.Build(a.data());
    ExpectEntries(Entries(chart), {{"Rep Time", 4562.5f, 0, 5, 116}}, "115 then 116");
    // The later high part replaces the first instead of adding to it: (3 * 64 + 0 + 13) * 31.25 =
    // 6406.25. The send gate between them changes nothing.
    a = Array({At(1, 115), At(7, 7), At(3, 115), At(0, 116)});
    chart.Build(a.data());
    ExpectEntries(Entries(chart),
                  {{"Send Gate On", 218.75f, 0, 7, 7}, {"Rep Time", 6406.25f, 0, 0, 116}},
                  "two high parts");
    // Rebuilt from an array without a high part: nothing carries over.
    a = Array({At(5, 116)});
    chart.Build(a.data());
    ExpectEntries(Entries(chart), {{"Rep Time", 562.5f, 0, 5, 116}}, "rebuilt");
    // An unlisted action in the middle is skipped and does not end the scan: the event after it
    // still gives 17 * 31.25 = 531.25.
    a = Array({At(1, 7), At(9, 120), At(17, 8)});
    chart.Build(a.data());
    ExpectEntries(Entries(chart),
                  {{"Send Gate On", 31.25f, 0, 1, 7}, {"Send Gate Off", 531.25f, 0, 17, 8}},
                  "7, 120, 8");
}

TEST(TimingChart, TheConversionsArrayForHardwareSelectionOne) {
    convert_test::Rec rec;  // hardware selection 1, transmitter and receiver on, two cycles
    U_vextypes::trans_arr t = rec.bytes();
    U_vextypes::para_arr p{};
    U_vextypes::calib_arr c{};
    // A negative result means the conversion failed; p would then not be worth charting, so the
    // test ends here.
    ASSERT_GE(U_vexconvert_kimo::set_parameter_standard(t, p, c), 0);
    HwParam chart;
    chart.Build(p.data());
    std::vector<std::string> names;
    for (const THwParam& e : chart.entries) names.push_back(e.name);
    // The probe bytes of this record hold no listed action number; the setting groups come
    // first, then the group of bytes 102..104 (file number bytes 1, 7, 9: action 9), then the
    // timing list in event order.
    const std::vector<std::string> want = {
        "Bubble Gate On",   "Bubble Gate Off", "NFI Gain",      "NFQ Gain",      "HF Gain Mode",
        "HF Gain Range",    "HF LNA ON",       "HF VGA ON",     "Gain Ref",      "Gain Bubble",
        "Mix Freq",         "Rep Time",        "Filter Freq",   "Time NF IQ",    "Time Peak",
        "Receive Trans On", "Send Gate On",    "Burst Start",   "Cycle",         "Freq",
        "Send Gate Off",    "Receive Gate On", "Mix Enable On", "Mix Reset Off", "Mix Reset On",
        "Mix Enable Off",   "Receive Gate Off"};
    // Order counts as well as content. The bubble gates stand first although their tick 199 comes
    // after the send gate's 20, so the reference pairs must be entered ahead of the table's
    // entries.
    EXPECT_EQ(names, want);
    auto find = [&](const std::string& n) {
        for (const THwParam& e : chart.entries)
            if (e.name == n) return e;
        // A missing name gives a default entry instead of ending the test.
        return THwParam{};
    };
    EXPECT_EQ(find("Cycle").value, 2);
    EXPECT_EQ(find("Freq").value, 4.0f);  // one cycle of 8 ticks
    EXPECT_EQ(find("Send Gate Off").value, 20 * 31.25f);
    EXPECT_EQ(find("Bubble Gate On").value, 199 * 31.25f);
    EXPECT_EQ(find("Mix Freq").value, 16);  // frequency code 4
    EXPECT_EQ(find("Time NF IQ").value, 3000);
}

TEST(TimingChart, TableTextsRoundOnceInDouble) {
    struct Case {
        float v;
        const char* text;
    };
    // Halves round upwards, not away from zero: 0.125 gives 0.13 but -0.125 gives -0.12. 0.005f is
    // slightly below 0.005 as a double, so it must give 0; multiplying by 100 in float would round
    // it up to a half first. Trailing zeros are dropped, and 2047968.75 needs more digits than a
    // float holds once scaled by 100.
    const Case cases[] = {
        {12.345678f, "12.35"}, {0.125f, "0.13"},           {-0.125f, "-0.12"}, {0.005f, "0"},
        {62.5f, "62.5"},       {1.234f, "1.23"},           {2.346f, "2.35"},   {2.344f, "2.34"},
        {2.004f, "2"},         {2047968.75f, "2047968.75"}};
    for (const Case& c : cases) EXPECT_EQ(ChartValueText(c.v, '.'), c.text) << c.v;
    // The decimal separator is the caller's choice and does not affect the rounding.
    EXPECT_EQ(ChartValueText(2.346f, ','), "2,35");
}
