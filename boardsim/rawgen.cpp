#include "rawgen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>

#include "raw_frame_layout.h"

namespace rawgen {
namespace {

using namespace rawframe;

// Adding the constant and then alternating shifts with multiplications spreads a change of one
// input bit over the whole result. There is no state, so equal inputs give equal outputs.
uint64_t mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Uniform noise in [-1, 1], a pure function of its inputs.
double noiseAt(uint32_t seed, uint64_t sample, int channel) {
    // The channel sits in the two low bits below the sample number, so I (0) and Q (1) draw
    // different noise for the same sample. The shift by 11 keeps 53 bits, which a double holds
    // exactly; dividing by 2^52 gives 0 up to 2 before the 1 is taken off.
    const uint64_t h = mix((uint64_t{seed} << 40) ^ (sample << 2) ^ static_cast<uint64_t>(channel));
    return static_cast<double>(h >> 11) / static_cast<double>(1ull << 52) - 1.0;
}

// std::lround without the call: halves away from zero. Below 2^52 the truncation and the
// remainder are exact; anything else goes to std::lround.
inline long roundHalfAway(double v) {
    // The negated comparison also sends NaN to std::lround, which a plain >= test would let
    // through to the cast.
    if (!(std::fabs(v) < 0x1p52)) return std::lround(v);
    const long whole = static_cast<long>(v);
    const double rest = v - static_cast<double>(whole);
    // For -2.5, whole is -2 and rest is -0.5, so the second term takes one off and the result is
    // -3.
    return whole + static_cast<long>(rest >= 0.5) -
           static_cast<long>(rest <= -0.5);  // no branch on noise
}

void putTime(uint8_t* f, uint32_t ms) {
    // The clock wraps at midnight. 45296789 ms becomes hour 12, minute 34, second 56 in BCD and
    // 789 as a binary big-endian word.
    ms %= 86400000u;
    f[head::TimeHour.offset] = toBcd(static_cast<int>(ms / 3600000u));
    f[head::TimeMinute.offset] = toBcd(static_cast<int>(ms / 60000u % 60u));
    f[head::TimeSecond.offset] = toBcd(static_cast<int>(ms / 1000u % 60u));
    putBe16(f, head::TimeMillisecond.offset, static_cast<uint16_t>(ms % 1000u));
}

// Offsets count from the start of the connector's part, not from the frame, so the caller passes
// the part's address.
void putBubblePart(const Scene& s, uint8_t* part) {
    putF32le(part, bubble::ProbeTemp.offset, s.probeTemperature);
    // The means are held at sixteen times the sample scale; on that scale the reference value
    // 0xFFF0 below is 4095 * 16, the largest 12-bit sample.
    for (const Field& f : {bubble::MeanI1, bubble::MeanI2, bubble::MeanQ1, bubble::MeanQ2})
        putBe16(part, f.offset, static_cast<uint16_t>(kSampleCentre * 16));
    // Reference level at full scale: level factor 1.
    putBe16(part, bubble::MeanRef1.offset, 0xFFF0);
    putBe16(part, bubble::MeanRef2.offset, 0xFFF0);
    putBe16(part, bubble::Min1.offset, 0);
    putBe16(part, bubble::Min2.offset, 0);
    putBe16(part, bubble::Max1.offset, 4095);
    putBe16(part, bubble::Max2.offset, 4095);
    putBe16(part, bubble::GainBub.offset, 0x01A4);
    putBe16(part, bubble::GainRef.offset, 0x01A4);
    putBe16(part, bubble::GainNFI.offset, 0x000A);
    putBe16(part, bubble::GainNFQ.offset, 0x000B);
    part[bubble::ProbeSeries.offset] = s.probeSeries;
    part[bubble::ProbeSize.offset] = s.probeSize;
    putBe16(part, bubble::ProbeNumber.offset, s.probeNumber);
    part[bubble::ProbeColor.offset] = s.probeColor;
    putBe16(part, bubble::CalibA.offset, s.calibA);
    putBe16(part, bubble::CalibB.offset, static_cast<uint16_t>(s.calibB));
}

void putFlowPart(const Scene& s, uint8_t* part) {
    putLe32(part, flow::Flow.offset, static_cast<uint32_t>(s.flowUlPerS));
    putF32le(part, flow::SensorTemp.offset, s.probeTemperature);
    part[flow::AdcError.offset] = 1;  // ADC good
    part[flow::Color.offset] = 1;
    part[flow::Size.offset] = 3;
    part[flow::HwVersion.offset] = 0x23;
    part[flow::HwVersion.offset + 1] = 0x01;
    putLe32(part, flow::Number.offset, 4660);
    part[flow::SwVersion.offset] = 0x10;
    part[flow::SwVersion.offset + 1] = 0x01;
}

// Expects a zeroed buffer: parts that no probe claims are left untouched. Connector 1 can carry a
// bubble or a flow part and connector 2 a flow part, while connector 3 gets just its type and
// status bytes. Two flow probes show the same flow, since both parts are filled from the one scene
// value.
void putHead(const Scene& s, uint8_t* f, uint32_t counter, uint32_t timeMs, uint8_t requestId,
             uint8_t boardStatus) {
    putSync(f);
    // The counter field has 24 bits, so 0xFFFFFF is followed by 0.
    putBe24(f, head::FrameCounter.offset, counter & 0xFFFFFFu);
    putTime(f, timeMs);
    putBe16(f, head::StmTemp.offset, s.boardTemperature);
    const Field types[3] = {head::MeasureTypeC1, head::MeasureTypeC2, head::MeasureTypeC3};
    const Field status[3] = {head::ProbeStatusC1, head::ProbeStatusC2, head::ProbeStatusC3};
    for (int c = 0; c < 3; ++c) {
        f[types[c].offset] = s.probes[c].measureType;
        f[status[c].offset] = s.probes[c].status;
    }
    putBe16(f, head::Prt.offset, 0x077F);  // 40 us
    f[head::ErrorMisc.offset] = 0xFA;
    f[head::ErrorBoard.offset] = 0x1C;
    f[head::RequestId.offset] = requestId;
    f[head::BoardStatus.offset] = boardStatus;
    f[head::AudioStatus.offset] = s.audio;
    putBe16(f, head::BoardSync.offset, 0);
    if (s.probes[0].measureType == kTypeBubble) putBubblePart(s, f + kC1PartBase);
    if (s.probes[0].measureType == kTypeFlow) putFlowPart(s, f + kC1PartBase);
    if (s.probes[1].measureType == kTypeFlow) putFlowPart(s, f + kC2PartBase);
}

// Old boards: counter 1-3, probe status 4, audio 9, BCD clock 10-12, milliseconds 13-14,
// board temperature 22, pulse repetition word 40-41.
void putOldHead(const Scene& s, uint8_t* f, uint32_t counter, uint32_t timeMs) {
    putBe24(f, 1, counter & 0xFFFFFFu);
    f[4] = s.probes[0].status;
    f[9] = s.audio;
    const uint32_t ms = timeMs % 86400000u;
    f[10] = toBcd(static_cast<int>(ms / 3600000u));
    f[11] = toBcd(static_cast<int>(ms / 60000u % 60u));
    f[12] = toBcd(static_cast<int>(ms / 1000u % 60u));
    putBe16(f, 13, static_cast<uint16_t>(ms % 1000u));
    f[15] = static_cast<uint8_t>(counter);
    f[22] = static_cast<uint8_t>(s.boardTemperature / 10);
    putBe16(f, 40, 0x077F);
}

}  // namespace

// The pattern covers one minute: 85 small bubbles, 19 large ones and 6 showers of ten. The three
// groups are appended one after another, so the list is not in time order.
Scene Scene::demo() {
    Scene s;
    s.seed = 2024;
    s.noise = 2.0;
    const double minuteMs = 60000.0;
    // Small single bubbles every 0.7 s.
    for (double t = 500.0; t < minuteMs; t += 700.0) s.bubbles.push_back({t, 60, 1200, 1.0});
    // Large single bubbles every 3.1 s.
    for (double t = 1550.0; t < minuteMs; t += 3100.0) s.bubbles.push_back({t, 400, 2500, 1.5});
    // Showers: ten bubbles 12 ms apart every 10 s.
    for (double t = 5020.0; t < minuteMs; t += 10000.0)
        for (int k = 0; k < 10; ++k) s.bubbles.push_back({t + 12.0 * k, 150, 1800, 1.0});
    return s;
}

// Stores positions in the scene's list, not pointers, so lookups need the scene passed in again. A
// time or width that is not finite turns the index off, because NaN would break the ordering
// std::sort relies on.
BubbleIndex::BubbleIndex(const Scene& scene) {
    byTime_.resize(scene.bubbles.size());
    for (size_t i = 0; i < byTime_.size(); ++i) {
        const Bubble& b = scene.bubbles[i];
        byTime_[i] = static_cast<uint32_t>(i);
        usable_ = usable_ && std::isfinite(b.timeMs) && std::isfinite(b.widthMs);
        maxWidthMs_ = std::max(maxWidthMs_, b.widthMs);
    }
    if (!usable_) return;
    std::sort(byTime_.begin(), byTime_.end(), [&](uint32_t a, uint32_t b) {
        return scene.bubbles[a].timeMs < scene.bubbles[b].timeMs;
    });
}

// Collects the bubbles whose centre lies within `reach` of their own widths of the span t0..t1. An
// index must come from the same scene with its times and widths unchanged: the check below
// compares the number of bubbles and nothing more.
void BubbleIndex::near(const Scene& s, double t0, double t1, double reach,
                       std::vector<const Bubble*>& out) const {
    auto close = [&](const Bubble& b) {
        return b.timeMs > t0 - reach * b.widthMs && b.timeMs < t1 + reach * b.widthMs;
    };
    out.clear();
    if (!usable_ || byTime_.size() != s.bubbles.size()) {
        for (const Bubble& b : s.bubbles)
            if (close(b)) out.push_back(&b);
        return;
    }
    // Every bubble near the frame lies within the widest bubble's reach of it.
    const double lo = t0 - reach * maxWidthMs_, hi = t1 + reach * maxWidthMs_;
    // The search window uses the widest bubble, so close() must still judge each candidate by its
    // own width. With reach 6 and a widest bubble of 1.5 ms the window opens 9 ms before t0; a 1
    // ms bubble 8 ms before t0 is visited but rejected.
    auto it = std::lower_bound(byTime_.begin(), byTime_.end(), lo,
                               [&](uint32_t i, double t) { return s.bubbles[i].timeMs < t; });
    for (; it != byTime_.end() && s.bubbles[*it].timeMs <= hi; ++it)
        if (close(s.bubbles[*it])) out.push_back(&s.bubbles[*it]);
    // The sums run in the scene's order, as without the index (pointers into one vector).
    std::sort(out.begin(), out.end());
}

void makeFrame(const Scene& s, const Layout& layout, uint32_t index, uint8_t* out,
               const BubbleIndex* bubbles) {
    std::fill(out, out + layout.frameBytes(), uint8_t{0});
    // Frame 0 carries counter 1; headerData uses counter 0.
    const uint32_t counter = index + 1;
    const double t0 = index * kFramePeriodMs;
    const uint32_t stamp = s.startTimeOfDayMs + static_cast<uint32_t>(std::lround(t0));
    if (layout.old())
        putOldHead(s, out, counter, stamp);
    else
        putHead(s, out, counter, stamp, 0, s.boardStatus);

    const int samples = layout.i / 2;
    const double frameLen = samples * kSamplePeriodMs;
    // Bubbles within six widths of the frame.
    std::vector<const Bubble*> near;
    // An index without entries makes near() test the whole bubble list. At the reach of six widths
    // the envelope has fallen to exp(-18), about 1.5e-8 of its peak, so the bubbles left out do
    // not show in the samples.
    static const BubbleIndex scan;
    (bubbles ? *bubbles : scan).near(s, t0, t0 + frameLen, 6, near);
    const double twoPi = 2.0 * std::numbers::pi;
    uint8_t* iBlock = out + layout.header;
    uint8_t* qBlock = iBlock + layout.i;
    uint8_t* rBlock = qBlock + layout.q;
    for (int n = 0; n < samples; ++n) {
        // Time runs from the start of the stream, not of the frame, so the tone's phase and a
        // bubble crossing a frame boundary carry on in the next frame.
        const double t = t0 + n * kSamplePeriodMs;  // ms
        double re = 0, im = 0;
        if (s.toneAmplitude != 0) {
            const double ph = twoPi * s.toneHz * t / 1000.0;
            re += s.toneAmplitude * std::cos(ph);
            im -= s.toneAmplitude * std::sin(ph);
        }
        for (const Bubble* b : near) {
            // x is the distance from the bubble's centre in widths, giving a Gaussian envelope
            // that peaks at sizeUm. The phase also counts from the centre, so at the peak the
            // whole amplitude is on I.
            const double x = (t - b->timeMs) / b->widthMs;
            const double env = b->sizeUm * std::exp(-0.5 * x * x);
            const double ph = twoPi * b->dopplerHz * (t - b->timeMs) / 1000.0;
            // A term of zero size adds +-0, which leaves the sums as they are.
            if (env == 0.0 && std::isfinite(ph)) continue;
            // Positive flow direction: I + jQ = A e^(-j w t).
            re += env * std::cos(ph);
            im -= env * std::sin(ph);
        }
        // Number of the sample within the whole stream: with 1000 samples a frame, sample 5 of
        // frame 3 is 3005. This keeps noise from repeating in each frame, and widening before the
        // multiplication avoids a 32-bit overflow in long streams.
        const uint64_t k =
            uint64_t{index} * static_cast<uint64_t>(samples) + static_cast<uint64_t>(n);
        re += s.noise * noiseAt(s.seed, k, 0);
        im += s.noise * noiseAt(s.seed, k, 1);
        const auto clamp12 = [](double v) {
            return static_cast<int>(std::clamp(roundHalfAway(kSampleCentre + v), 0L, 4095L));
        };
        const int iv = clamp12(re), qv = clamp12(im);
        // Old boards store signed offsets from the centre, so one step below it is the bytes FF
        // FF; the others store the unsigned value. Clipping comes before this choice, so both
        // formats saturate at the same signal level.
        if (layout.old()) {
            putLe16(iBlock, 2 * n, static_cast<uint16_t>(static_cast<int16_t>(iv - kSampleCentre)));
            putLe16(qBlock, 2 * n, static_cast<uint16_t>(static_cast<int16_t>(qv - kSampleCentre)));
            if (layout.ref >= 2 * (n + 1)) putLe16(rBlock, 2 * n, 0);
        } else {
            putLe16(iBlock, 2 * n, static_cast<uint16_t>(iv));
            putLe16(qBlock, 2 * n, static_cast<uint16_t>(qv));
            if (layout.ref >= 2 * (n + 1))
                putLe16(rBlock, 2 * n, static_cast<uint16_t>(kSampleCentre));
        }
    }
}

std::vector<uint8_t> frame(const Scene& scene, const Layout& layout, uint32_t index) {
    std::vector<uint8_t> f(static_cast<size_t>(layout.frameBytes()));
    makeFrame(scene, layout, index, f.data());
    return f;
}

// Builds the frame head alone, stamped with the scene's start time. A layout whose header is zero
// or negative gives an empty answer.
std::vector<uint8_t> headerData(const Scene& s, const Layout& layout, uint8_t requestId,
                                uint8_t boardStatus) {
    std::vector<uint8_t> h(static_cast<size_t>(std::max(layout.header, 0)));
    if (h.size() < kHeadSize) {
        // Old boards have no header answer; the bytes they would carry are the frame head.
        if (!h.empty()) putOldHead(s, h.data(), 0, s.startTimeOfDayMs);
        return h;
    }
    putHead(s, h.data(), 0, s.startTimeOfDayMs, requestId, boardStatus);
    // Gain flag and set/actual gain words (bub, ref, NFI, NFQ).
    h[230] = s.gainFlag;
    // Word k starts at byte 231 + 2k, directly after the flag, so the third word is at 235.
    for (size_t k = 0; k < s.gainWords.size(); ++k)
        putBe16(h.data(), 231 + 2 * static_cast<int>(k), s.gainWords[k]);
    return h;
}

// Replaces an existing file. With zero frames it holds just the header record, and after a failed
// write the partial file stays on disk.
bool writeRawFile(const std::filesystem::path& file, const Scene& scene, const Layout& layout,
                  uint32_t frames, std::string* error) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        if (error) *error = "cannot create " + file.string();
        return false;
    }
    const auto record0 = fileHeaderRecord(scene, layout.frameBytes());
    out.write(reinterpret_cast<const char*>(record0.data()),
              static_cast<std::streamsize>(record0.size()));
    std::vector<uint8_t> f(static_cast<size_t>(layout.frameBytes()));
    // One buffer serves all frames, as makeFrame clears it first. A failed write leaves the stream
    // in its error state, so the later writes do nothing and the check after the loop still sees
    // it.
    for (uint32_t i = 0; i < frames; ++i) {
        makeFrame(scene, layout, i, f.data());
        out.write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
    }
    // Closing flushes the buffered bytes, so the check has to follow it; a disk that fills up may
    // show only here.
    out.close();
    if (!out) {
        if (error) *error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace rawgen
