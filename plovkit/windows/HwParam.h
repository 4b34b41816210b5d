// Timing chart: the timing events and settings of a board's 256-byte parameter array as an
// ordered list of labelled entries (edges in nanoseconds, burst cycles and frequency, gains,
// filter and mixer frequencies, repetition and IQ times).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One entry: label, the source event's three bytes and the value worked out from them.
struct THwParam {
    std::string name;
    uint8_t actionNr = 0;
    uint8_t hiByte = 0;
    uint8_t loByte = 0;
    float value = 0;
};

class HwParam {
  public:
    HwParam();
    ~HwParam();

    // Replaces the entries with those of the 256-byte parameter array (only read).
    void Build(const uint8_t* paraArr);
    int32_t EventCount() const { return static_cast<int32_t>(entries.size()); }

    std::vector<THwParam> entries;
    THwParam current;  // the entry last appended

  private:
    struct Event {
        uint8_t hi, lo, action;
        uint16_t ticks() const { return static_cast<uint16_t>(hi * 256 + lo); }
    };
    void Append(const char* label, const Event& e, float value);
    void AppendEdge(const char* label, const Event& e);
    // Index of the main-list event the scan goes on with.
    size_t BurstStep(const std::vector<Event>& main, size_t burst);
    void TableEntry(const Event& e, uint16_t& repHigh);
};

// Other units name the chart by what it shows.
using TimingChart = HwParam;

// floor(v x 100 + 0.5) x 0.01, computed in double from the single: 0.125 gives 0.13, 0.005
// (just below half a hundredth) gives 0.
double RoundedHundredths(float v);
// The general form with at most 15 significant digits and the given decimal separator.
std::string TableNumberText(double v, char decimalSeparator);
// A chart value as the tables list it: rounded to hundredths, in the general form.
inline std::string ChartValueText(float v, char decimalSeparator) {
    return TableNumberText(RoundedHundredths(v), decimalSeparator);
}
