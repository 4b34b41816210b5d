#include "ovap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <memory>
#include <mutex>
#include <numbers>
#include <vector>

#include "raw_frame_layout.h"

namespace {

constexpr int kSignal = 1024;  // detector arrays
constexpr int kSamples = static_cast<int>(rawframe::kSampleCount);
constexpr int kOutOffset = 512;  // magnitude and envelope start here in their arrays
constexpr int kEnvelopeHalf = 4;
constexpr double kSamplePeriodS = 40e-6;
// Lies below every magnitude and below the threshold, which settingsOf keeps positive, so a
// blanked sample is not picked again.
constexpr float kBlank = -1.0f;

// outputs point into storage, so storage must not be resized nor a Slot copied.
struct Slot {
    std::array<void*, OVAP_DESCRIPTOR_SIZE> descriptor{};
    bool defined = false;
    std::vector<float> storage;  // OVAP_OUTPUTS arrays back to back
    std::array<float*, OVAP_OUTPUTS> outputs{};
    std::vector<float> search;  // work copy of the envelope

    Slot() : storage(static_cast<size_t>(OVAP_OUTPUTS) * OVAP_ARRAY_SIZE, 0.0f), search(kSignal) {
        for (int k = 0; k < OVAP_OUTPUTS; ++k) outputs[k] = storage.data() + k * OVAP_ARRAY_SIZE;
    }
};

std::mutex g_lock;  // init, define and free against each other
std::array<std::unique_ptr<Slot>, OVAP_SLOTS> g_slots;

Slot* slotOf(int32_t slot) {
    if (slot < 0 || slot >= OVAP_SLOTS) return nullptr;
    return g_slots[static_cast<size_t>(slot)].get();
}

struct Settings {
    int halfWindow;   // samples
    float threshold;  // envelope units
    float a, b;
};

// An option out of range or NaN falls back to its default. The default 5 ms at 40 us a sample
// gives a half window of 125. The threshold is the size in envelope units: size 10 with a = 2 and
// b = -4 gives (10 + 4) / 2 = 7, which calc turns back into 2 * 7 - 4 = 10.
Settings settingsOf(const float* options) {
    const auto within = [](float v, float lo, float hi) { return v >= lo && v <= hi; };
    const float ms = within(options[1], 1.0f, 40.0f) ? options[1] : 5.0f;
    const float size = options[2] >= 1.0f ? options[2] : 10.0f;  // NaN fails too
    const float a = options[7] > 0.0f && std::isfinite(options[7]) ? options[7] : 1.0f;
    const float b = within(options[8], -1000.0f, 0.0f) ? options[8] : 0.0f;
    return {static_cast<int>(std::lround(ms * 1e-3 / kSamplePeriodS)), (size - b) / a, a, b};
}

// Mean Doppler frequency of samples lo..hi in kHz; positive for I + jQ = A e^(-j w t).
float dopplerKHz(const float* i, const float* q, int lo, int hi) {
    // Sums the phase steps between neighbours, strong samples weighing more. A step of -90 degrees
    // gives 0.25 / 40 us = 6.25 kHz; a step is known only within half a turn, which limits the
    // result to 12.5 kHz either way.
    std::complex<double> acc = 0.0;
    for (int k = lo; k < hi; ++k)
        acc +=
            std::complex<double>(i[k + 1], q[k + 1]) * std::conj(std::complex<double>(i[k], q[k]));
    if (acc == 0.0) return 0.0f;
    return static_cast<float>(-std::arg(acc) / (2.0 * std::numbers::pi * kSamplePeriodS) / 1000.0);
}

int32_t calc(Slot& s) {
    const auto* options = static_cast<const float*>(s.descriptor[0]);
    const auto* i = static_cast<const float*>(s.descriptor[3]);
    const auto* q = static_cast<const float*>(s.descriptor[4]);
    const auto* frame = static_cast<const uint8_t*>(s.descriptor[5]);
    float* result = s.outputs[0];
    float* magnitude = s.outputs[3] + kOutOffset;
    float* envelope = s.outputs[8] + kOutOffset;
    float* rows = s.outputs[25];

    for (int k = 0; k < kSignal; ++k) magnitude[k] = std::sqrt(i[k] * i[k] + q[k] * q[k]);
    for (int k = 0; k < kSignal; ++k) {
        // Near the ends the window shrinks: sample 0 averages samples 0 to 4 and divides by 5, not
        // 9.
        const int lo = std::max(0, k - kEnvelopeHalf),
                  hi = std::min(kSignal - 1, k + kEnvelopeHalf);
        float sum = 0.0f;
        for (int t = lo; t <= hi; ++t) sum += magnitude[t];
        envelope[k] = sum / static_cast<float>(hi - lo + 1);
    }

    const Settings set = settingsOf(options);
    const float counter =
        static_cast<float>(rawframe::be24(frame, rawframe::head::FrameCounter.offset));
    // Blanking happens in this copy, so the envelope output stays whole.
    std::copy(envelope, envelope + kSignal, s.search.begin());
    // Rows of an earlier run would otherwise stand behind the new ones.
    std::fill(rows, rows + OVAP_ARRAY_SIZE, 0.0f);
    int found = 0;
    while (found < OVAP_MAX_ROWS) {
        // Only the frame's own samples; the zero tail of the arrays carries none.
        const auto top = std::max_element(s.search.begin(), s.search.begin() + kSamples);
        if (!(*top >= set.threshold)) break;
        const int p = static_cast<int>(top - s.search.begin());
        const int lo = std::max(0, p - set.halfWindow),
                  hi = std::min(kSamples - 1, p + set.halfWindow);
        float* row = rows + found * OVAP_ROW_WORDS;
        row[0] = counter;
        row[1] = static_cast<float>(p);
        row[2] = std::max(0.0f, set.a * *top + set.b);
        row[3] = static_cast<float>(set.halfWindow);
        row[4] = dopplerKHz(i, q, lo, hi);
        ++found;
        // Blanks at least the peak itself, so the search moves on and no later row has a higher
        // peak. hi is inclusive, hence the + 1.
        std::fill(s.search.begin() + lo, s.search.begin() + hi + 1, kBlank);
    }
    result[OVAP_COUNT_ELEMENT] = static_cast<float>(found);
    return found;
}

}  // namespace

MV_API int32_t _ovap_init(int32_t* status) {
    try {
        std::lock_guard g(g_lock);
        // Existing slots are kept, so a second init loses no definition.
        for (auto& s : g_slots)
            if (!s) s = std::make_unique<Slot>();
        if (status) *status = OVAP_OK;
        return OVAP_OK;
    } catch (...) {
        if (status) *status = OVAP_REFUSED;
        return OVAP_REFUSED;
    }
}

MV_API float** _ovap_define_inout(int32_t slot, void** descriptor) {
    std::lock_guard g(g_lock);
    Slot* s = slotOf(slot);
    if (!s || !descriptor) return nullptr;
    // The detector's I and Q samples and the frame are what a run reads; options too.
    for (int k : {0, 3, 4, 5})
        if (!descriptor[k]) return nullptr;
    // Copied only after the checks, so a refused call leaves the earlier definition in force.
    std::copy(descriptor, descriptor + OVAP_DESCRIPTOR_SIZE, s->descriptor.begin());
    s->defined = true;
    return s->outputs.data();
}

MV_API int32_t _ovap_calc(int32_t slot) {
    Slot* s = slotOf(slot);
    if (!s || !s->defined) return OVAP_REFUSED;
    return calc(*s);
}

MV_API int32_t _ovap_start(int32_t slot) {
    std::lock_guard g(g_lock);
    Slot* s = slotOf(slot);
    if (!s) return OVAP_REFUSED;
    // Clears the outputs but keeps the definition, so a run may follow without a new define.
    std::fill(s->storage.begin(), s->storage.end(), 0.0f);
    return OVAP_OK;
}

MV_API int32_t _ovap_stop(int32_t slot) {
    std::lock_guard g(g_lock);
    return slotOf(slot) ? OVAP_OK : OVAP_REFUSED;
}

MV_API void _ovap_free(void) {
    std::lock_guard g(g_lock);
    for (auto& s : g_slots) s.reset();
}
