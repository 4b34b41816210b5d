#include "ut_quen.h"

#include <array>
#include <cmath>
#include <string_view>

namespace ut_quen {

void set_standard_algovalues(float* values, double wrongdirfak) {
    for (int32_t i = 0; i < algolen; ++i) values[i] = 0.0f;
    for (const AlgoDefault& d : algodefaults) values[d.pos] = d.value;
    values[ENalgo::fwrongdirfak] = static_cast<float>(std::nearbyint(wrongdirfak));
}

namespace {

constexpr std::array<std::string_view, 16> kDeviceBits = {
    "communication error TDC (no measurement)",
    "check sum for parameters not valid (no measurement)",
    "parameters not plausible (no measurement)",
    "reserved, not in use",
    "error in temperature measurement (e.g. sensor not available)",
    "communication error DAC (trigger/ amplifier) (no measurement)",
    "not in use",
    "not in use",
    "error during watchdog test",
    "error during trigger test",
    "error during multiplexer test",
    "wrong check sum of code in flash",
    "wrong check sum of calibration data",
    "error during RAM test",
    "wrong check sum of identification data",
    "error during access to protected variables"};
constexpr std::array<std::string_view, 8> kMeasureBits = {
    "flow channels too different",
    "flow not in range of linearization table",
    "overflow averaging routine",
    "not in use",
    "not in use",
    "no interrupt signal from TDC",
    "sampling rate of flow too low",
    "measuring is permanently disturbed MeasError active"};
constexpr std::array<std::string_view, 8> kWarningBits = {
    "not in use",
    "not in use",
    "not in use",
    "Serial interface in auto transmitting mode: data rate too slow",
    "Temperature measurement enabled, but values are not valid",
    "Trigger- resp. multiplexer test could not be performed, e.g. air in tubing during test "
    "procedure",
    "Watchdog test could not be performed, e.g. interface lines are disturbed externally during "
    "test procedure",
    "at least one of the requested data is invalid, e.g. not provided"};

template <size_t N>
std::string bitText(const std::array<std::string_view, N>& table, int32_t bit) {
    std::string t = "Bit" + std::to_string(bit) + ": ";
    if (bit >= 0 && static_cast<size_t>(bit) < N) t += table[static_cast<size_t>(bit)];
    return t;
}

}  // namespace

std::string flowerr_device(int32_t bit) {
    return bitText(kDeviceBits, bit);
}
std::string flowerr_measure(int32_t bit) {
    return bitText(kMeasureBits, bit);
}
std::string flowerr_warning(int32_t bit) {
    return bitText(kWarningBits, bit);
}

void flowerrtext(int32_t kind, int32_t bit, std::string& text) {
    switch (kind) {
        case 1:
            text = flowerr_device(bit);
            break;
        case 2:
            text = flowerr_measure(bit);
            break;
        case 3:
            text = flowerr_warning(bit);
            break;
        default:
            break;
    }
}

}  // namespace ut_quen
