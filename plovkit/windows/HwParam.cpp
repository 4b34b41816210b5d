#include "HwParam.h"

#include <cmath>
#include <cstdio>

#include "sysutils.h"

namespace {

constexpr size_t kArraySize = 256;
constexpr double kTickNs = 31.25;
// The two value bytes read as whole units and hundredths: the single nearest 0.01.
constexpr double kHundredth = static_cast<double>(0.01f);

struct Label {
    uint8_t action;
    const char* name;
};
constexpr Label kEdges[] = {
    {7, "Send Gate On"},       {8, "Send Gate Off"},      {9, "Receive Trans On"},
    {10, "Receive Trans Off"}, {11, "Receive Gate On"},   {12, "Receive Gate Off"},
    {13, "Dischar Gate On"},   {14, "Dischar Gate Off"},  {15, "Mix Enable On"},
    {16, "Mix Enable Off"},    {17, "Mix Reset On"},      {18, "Mix Reset Off"},
    {19, "Peak Shotdown On"},  {20, "Peak Shotdown Off"}, {21, "Peak Reset On"},
    {22, "Peak Reset Off"},
};

}  // namespace

HwParam::HwParam() = default;
HwParam::~HwParam() = default;

void HwParam::Append(const char* label, const Event& e, float value) {
    current.name = label;
    current.actionNr = e.action;
    current.hiByte = e.hi;
    current.loByte = e.lo;
    current.value = value;
    entries.push_back(current);
}

void HwParam::AppendEdge(const char* label, const Event& e) {
    Append(label, e, static_cast<float>(e.ticks() * kTickNs));
}

void HwParam::Build(const uint8_t* a) {
    entries.clear();
    uint16_t repHigh = 0;  // belongs to this build only
    if (!a) return;

    std::vector<Event> ref, main;
    const size_t end = 54 + static_cast<size_t>(a[54]) * 256 + a[55];
    for (size_t i = 0; i < end && i + 3 <= kArraySize; i += 3) {
        const Event e{a[i], a[i + 1], a[i + 2]};
        if (e.action >= 25 && e.action <= 28)
            ref.push_back(e);
        else
            main.push_back(e);
    }

    struct Pair {
        size_t first, atLeast;
        uint8_t a1, a2;
        const char* label;
    };
    static constexpr Pair kPairs[] = {{0, 3, 25, 28, "Bubble Gate On"},
                                      {2, 4, 26, 27, "Bubble Gate Off"},
                                      {2, 4, 26, 28, "Ref On"},
                                      {4, 6, 26, 28, "Ref On"},
                                      {6, 8, 26, 27, "Ref Off"}};
    for (const Pair& p : kPairs) {
        if (ref.size() < p.atLeast) continue;
        if (ref[p.first].action == p.a1 && ref[p.first + 1].action == p.a2)
            AppendEdge(p.label, ref[p.first]);
    }

    size_t i = 0;
    while (i < main.size()) {
        if (main[i].action == 1) {
            i = BurstStep(main, i);
        } else {
            TableEntry(main[i], repHigh);
            ++i;
        }
    }
}

size_t HwParam::BurstStep(const std::vector<Event>& main, size_t burst) {
    const Event& b = main[burst];
    AppendEdge("Burst Start", b);
    int count = 0;
    int t2 = 0, t3 = 0;
    size_t pos = burst + 1;
    while (pos < main.size()) {
        const Event& first = main[pos];
        // The event that ends the count is not consumed: the main scan goes on with it, so the
        // gate edge written right after the last cycle keeps its entry.
        if (first.action != 2) break;
        ++pos;
        if (pos >= main.size()) break;
        const Event& second = main[pos];
        if (second.action == 3) {
            t2 = first.ticks();
            t3 = second.ticks();
            ++count;
            ++pos;
        }
        // otherwise the second event starts the next repetition
    }
    Append("Cycle", b, static_cast<float>(count));
    // 1000 / ((t3 - t2) x 62.5) MHz is 16 / (t3 - t2), correctly rounded by one float division.
    if (t3 != t2) Append("Freq", b, 16.0f / static_cast<float>(t3 - t2));
    return pos;
}

void HwParam::TableEntry(const Event& e, uint16_t& repHigh) {
    const uint16_t v = e.ticks();
    const uint8_t a = e.action;
    if (a >= 7 && a <= 22) {
        AppendEdge(kEdges[a - 7].name, e);
        return;
    }
    switch (a) {
        case 100:
        case 101: {
            const double h = e.hi & 0x7F;
            Append(a == 100 ? "Gain Ref" : "Gain Bubble", e,
                   static_cast<float>(h + e.lo * kHundredth));
            return;
        }
        case 102:
        case 103:
            Append(a == 102 ? "NFI Gain" : "NFQ Gain", e,
                   static_cast<float>(e.hi + e.lo * kHundredth));
            return;
        case 104:
            Append("HF Gain Mode", e, static_cast<float>(v));
            return;
        case 105:
            Append("HF Gain Range", e, static_cast<float>(v));
            return;
        case 106:
            Append("HF LNA ON", e, static_cast<float>(v));
            return;
        case 107:
            Append("HF VGA ON", e, static_cast<float>(v));
            return;
        case 112: {
            const int k = v < 128 ? 0 : (v > 142 ? 14 : v - 128);
            const float factor = 16.0f / static_cast<float>(k + 2);
            Append("Mix Freq", e, 4.0f * factor);
            return;
        }
        case 114:
            // Both operands are exact in a float, so one float division gives the nearest float.
            Append("Filter Freq", e, 375.0f / static_cast<float>(v + 1));
            return;
        case 115:
            repHigh = v;
            return;
        case 116:
            Append("Rep Time", e, static_cast<float>((repHigh * 64.0 + v + 13) * kTickNs));
            return;
        case 118:
        case 119: {
            const int64_t b = (static_cast<int64_t>(v) * 1000 + 1000) / 24;
            Append(a == 118 ? "Time NF IQ" : "Time Peak", e, static_cast<float>(1625 + b / 2));
            return;
        }
        default:
            return;
    }
}

double RoundedHundredths(float v) {
    return std::floor(static_cast<double>(v) * 100 + 0.5) * 0.01;
}

std::string TableNumberText(double v, char decimalSeparator) {
    std::string s = ui::FloatToStr(v);
    for (char& ch : s)
        if (ch == '.') ch = decimalSeparator;
    return s;
}
