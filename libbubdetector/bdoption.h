#pragma once
// The detector's 28 options: key, bounds and value per option, the current values the
// algorithms read, and the 512-value option array a host hands over.

#include <array>
#include <cstddef>
#include <cstdint>

// The option index is defined through one macro so that its definition text (names with
// their numbers) is at hand as well.
#define BD_OPTIONS_INDEX_DEFINITION(...)            \
    enum BDOPTIONS_INDEX : int32_t { __VA_ARGS__ }; \
    inline constexpr const char* kBdOptionsIndexText = #__VA_ARGS__;

// clang-format off
BD_OPTIONS_INDEX_DEFINITION(
    MaxScaleRef = 0,
    BubbleDistance = 1,
    BubbleThres = 2,
    ChannelThres = 3,
    AccThres = 4,
    AccFixedThres = 5,
    NoiseThres = 6,
    CalibA = 7,
    CalibB = 8,
    FilterMiddle = 9,
    FilterWidth = 10,
    FilterRatioThres = 11,
    FilterSlope = 12,
    FilterSubtraction = 13,
    FilterTanhGateOn = 14,
    FilterWrongDirectionRatioThres = 15,
    Filter2Width = 16,
    Filter2OnOff = 17,
    Filter2RatioThres = 18,
    SaGoSize = 19,
    AvgSize = 20,
    StmTempCorrectionEnabled = 21,
    StmTempCorrectionT0 = 22,
    StmTempCorrectionRelDiff = 23,
    StmTempCorrectionFactor = 24,
    AccTempCorrectionFactor = 25,
    IntegralThresAccCorrection = 26,
    UseUlvernFreqDomainCalc = 27,  // detection mode 0, 1 or 2
    BdOptionsMaxIndex = 28)
// clang-format on

inline constexpr int32_t kBdOptionArraySize = 512;
inline constexpr int32_t kBdCheckFailed = -2994;  // minus the index of the failing option

using BDOptionValues = std::array<float, BdOptionsMaxIndex>;

struct BDOptionEntry {
    const char* key;
    float maximum;
    float minimum;
    float value;
};

class BDOption {
  public:
    BDOption();

    // Copies the whole array, then positions 0..27 into the current and the table values.
    void setFromArray(const float* values);
    // Table value of option `index`; throws std::out_of_range beyond the table.
    float Value(int32_t index) const;
    // 0, or -2994 - i for the first option i outside its bounds (NaN passes).
    int32_t check() const;
    void reset();
    // Current values of a new detector data object.
    void setCreationValues();

    const BDOptionEntry& entry(int32_t index) const {
        return table_.at(static_cast<std::size_t>(index));
    }

    BDOptionValues current{};
    std::array<float, kBdOptionArraySize> array{};

  private:
    std::array<BDOptionEntry, BdOptionsMaxIndex> table_;
};
