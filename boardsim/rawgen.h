#pragma once
// Deterministic synthetic board frames: chosen bubbles (time, size, Doppler frequency), a
// steady Doppler tone and flow, with low seeded noise. Same scene and index, same bytes.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#define RAWGEN_API __attribute__((visibility("default")))

namespace rawgen {

inline constexpr double kFramePeriodMs = 40.0;  // 25 frames per second
inline constexpr double kSamplePeriodMs = 0.04;

// Byte counts of a frame's parts, in the order header, I, Q, reference.
struct Layout {
    int header = 512;
    int i = 2000;
    int q = 2000;
    int ref = 0;
    int frameBytes() const { return header + i + q + ref; }
    // The old boards' frame: 64-byte header, signed 16-bit samples, 1024 per block.
    bool old() const { return header < 128; }
    static Layout firmware7() { return {}; }
    static Layout oldBoards() { return {64, 2048, 2048, 2048}; }
};

struct Bubble {
    double timeMs = 0;    // centre of the burst, from the first frame's start
    double sizeUm = 100;  // peak envelope in sample units (size with calibration A 1, B 0)
    double dopplerHz = 1000;
    double widthMs = 1.0;  // standard deviation of the Gaussian envelope
};

struct Probe {
    uint8_t measureType = 240;  // 1 bubble, 2 flow, 240 none
    uint8_t status = 0x32;      // 0x36 bubble probe OK, 0x96 flow sensor OK, 0x32 none
};

struct RAWGEN_API Scene {
    uint32_t seed = 1;
    double noise = 2.0;  // peak noise per sample
    std::vector<Bubble> bubbles;
    double toneAmplitude = 0;  // steady tone, e.g. the board's own simulated signal
    double toneHz = 0;
    Probe probes[3] = {{1, 0x36}, {240, 0x32}, {240, 0x32}};
    int32_t flowUlPerS = 0;  // flow part value (connector 1 or 2 as flow)
    // Clock of the first frame (10:00:00.000); a simulated board streams from 0 instead.
    uint32_t startTimeOfDayMs = 36000000;
    uint16_t boardTemperature = 580;  // 1/10 degC
    float probeTemperature = 37.0f;
    uint8_t boardStatus = 2;  // byte 121 while measuring
    uint8_t audio = 0;
    // Bubble probe identity (connector 1 part).
    uint8_t probeSeries = 12;
    uint8_t probeSize = 3;
    uint16_t probeNumber = 345;
    uint8_t probeColor = 2;
    uint16_t calibA = 100;  // A x 100
    int16_t calibB = 0;
    // Header data: the gain status flag (250 accepted, 1 range exceeded) and the set and actual
    // gain words of bubble HF, reference HF, NF I and NF Q.
    uint8_t gainFlag = 250;
    std::array<uint16_t, 8> gainWords{0x01A4, 0x01A4, 0x000A, 0x000B,
                                      0x01A4, 0x01A4, 0x000A, 0x000B};

    // The demo scene: one minute with small bubbles, large bubbles and bubble showers.
    static Scene demo();
};

// The bubbles of a scene in time order, so that the bubbles near a frame are found without a
// look at each bubble of a long scene. The scene's bubbles must stay as they were.
class RAWGEN_API BubbleIndex {
  public:
    BubbleIndex() : usable_(false) {}  // no index: every bubble is looked at
    explicit BubbleIndex(const Scene& scene);
    // The bubbles within `reach` widths of [t0, t1] (ms), in the scene's order.
    void near(const Scene& scene, double t0, double t1, double reach,
              std::vector<const Bubble*>& out) const;

  private:
    std::vector<uint32_t> byTime_;  // bubble numbers by time
    double maxWidthMs_ = 0;
    bool usable_ = true;  // false: a time or width that is no number
};

// Writes frame `index` (counter index + 1, time +40 ms per frame) into `out`, which holds
// layout.frameBytes() bytes; `bubbles`, an index of the scene's bubbles, only saves time.
RAWGEN_API void makeFrame(const Scene& scene, const Layout& layout, uint32_t index, uint8_t* out,
                          const BubbleIndex* bubbles = nullptr);
RAWGEN_API std::vector<uint8_t> frame(const Scene& scene, const Layout& layout, uint32_t index);

// Header block an idle or measuring board sends in answer to a header request.
RAWGEN_API std::vector<uint8_t> headerData(const Scene& scene, const Layout& layout,
                                           uint8_t requestId, uint8_t boardStatus);

// Record 0 text of a raw-data file, padded to `recordBytes`.
RAWGEN_API std::vector<uint8_t> fileHeaderRecord(const Scene& scene, int recordBytes);

// Writes record 0 and `frames` frames; false when the file cannot be written.
RAWGEN_API bool writeRawFile(const std::filesystem::path& file, const Scene& scene,
                             const Layout& layout, uint32_t frames, std::string* error = nullptr);

}  // namespace rawgen
