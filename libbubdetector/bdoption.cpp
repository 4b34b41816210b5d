/*
 * Option values live in three places: the bounded table behind Value() and check(), the current
 * values, and the 512-value array. The constructor and setFromArray() fill all three from one
 * source, while setCreationValues() touches the current values alone, so these can differ from the
 * table. setFromArray() takes values without testing them; a later check() tells whether they fit
 * their bounds.
 */
#include "bdoption.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Key, minimum, maximum, table value, value at creation.
struct Row {
    const char* key;
    float minimum, maximum, value, creation;
};

// A row's position is its option index, so the order must match BDOPTIONS_INDEX. The last two
// columns differ for options 14 (0 and 1) and 26 (10 and 0).
constexpr std::array<Row, BdOptionsMaxIndex> kRows{{
    {"max_scale_ref", 0, 4095, 4095, 4095},
    {"bubble_distance_ms", 1, 40, 5, 5},
    {"opt_thres_um", 1, 2000, 10, 10},
    {"channel_thres_um", 1, 2000, 10, 10},
    {"acc_thres", 0, 100, 15, 15},
    {"acc_fixed_thres", 0, 100, 0, 0},
    {"noise_thres", 0, 2000, 0, 0},
    {"a", 0.000001f, 1000, 1, 1},
    {"b", -1000, 0, 0, 0},
    {"freq_filter_middle", 0, 12000, 4020, 4020},
    {"freq_filter_width", 0, 12000, 8000, 8000},
    {"freq_filter_ratio_thres ", -1000, 1000, 5, 5},
    {"freq_filter_slope", -1000, 1000, 20, 20},
    {"freq_filter_subtraction", 0, 1, 0, 0},
    {"freq_filter_tanh_gate_on", 0, 1, 0, 1},
    {"freq_filter_wrong_direction_ratio_thres", 0, 10000, 0.5f, 0.5f},
    {"fft_avg_filt_width", 1, 1024, 5, 5},
    {"freq_filt_2_enabled", 0, 1, 0, 0},
    {"freq_filt_2_thres", 0, 1000, 0.5f, 0.5f},
    {"sago_time_filter_size", 1, 1024, 10, 10},
    {"avg_time_filter_size", 1, 1024, 10, 10},
    {"stm_temp_correction_enabled", 0, 1, 1, 1},
    {"stm_temp_correction_t0", -100, 200, 58, 58},
    {"stm_temp_correction_rel_diff", 0, 10, 1, 1},
    {"stm_temp_correction_factor ", 0, 10, 1, 1},
    {"acc_correction_factor", 0, 10, 1, 1},
    {"integral_thres_acc_corr", 0, 1000, 10, 0},
    {"use_ulvern_freq_domain_calc", 0, 1e9f, 0, 0},
}};

}  // namespace

BDOption::BDOption() {
    for (size_t i = 0; i < kRows.size(); ++i) {
        // The entry takes the maximum before the minimum, the reverse of the row's order.
        table_[i] = {kRows[i].key, kRows[i].maximum, kRows[i].minimum, kRows[i].value};
        current[i] = kRows[i].value;
        array[i] = kRows[i].value;
    }
}

void BDOption::setFromArray(const float* values) {
    // The source may be this object's own array, which std::copy must not be given as both ends.
    if (values != array.data()) std::copy(values, values + kBdOptionArraySize, array.begin());
    for (size_t i = 0; i < current.size(); ++i) {
        current[i] = array[i];
        table_[i].value = array[i];
    }
}

float BDOption::Value(int32_t index) const {
    if (index < 0 || index >= BdOptionsMaxIndex)
        throw std::out_of_range("BDOption::Index exceeded range");
    return table_[static_cast<size_t>(index)].value;
}

int32_t BDOption::check() const {
    for (int32_t i = 0; i < BdOptionsMaxIndex; ++i) {
        const BDOptionEntry& e = table_[static_cast<size_t>(i)];
        // For example, a value of 41 for option 1 exceeds its maximum of 40 and gives -2994 - 1 =
        // -2995.
        if (e.minimum > e.value || e.value > e.maximum) return kBdCheckFailed - i;
    }
    return 0;
}

void BDOption::reset() {
    array.fill(0.0f);
    current.fill(0.0f);
    // Keys and bounds stay, so check() then fails at option 1, whose minimum is 1.
    for (auto& e : table_) e.value = 0.0f;
}

void BDOption::setCreationValues() {
    // Options 26 and 27 keep 0.
    for (int32_t i = 0; i <= AccTempCorrectionFactor; ++i)
        current[static_cast<size_t>(i)] = kRows[static_cast<size_t>(i)].creation;
}
