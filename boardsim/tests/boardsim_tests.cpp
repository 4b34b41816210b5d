#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "boardsim.h"
#include "child_process.h"
#include "mv_files.h"
#include "raw_frame_layout.h"
#include "rawgen.h"
#include "temp_dir.h"

namespace {

using boardsim::Board;
using boardsim::BoardConfig;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

Bytes request(uint8_t code, uint16_t sum = 0) {
    Bytes p(64, code);
    p[0] = 0xFC;
    p[1] = static_cast<uint8_t>(sum >> 8);
    p[2] = static_cast<uint8_t>(sum);
    p[63] = 0xFD;
    return p;
}

int put(Board& b, const Bytes& m) {
    int n = 0;
    return b.write(boardsim::kEndpointOut, m.data(), static_cast<int>(m.size()), &n, 500);
}

Bytes take(Board& b, int len, int* result = nullptr, unsigned timeout = 200) {
    Bytes m(static_cast<size_t>(len));
    int n = 0;
    const int r = b.read(boardsim::kEndpointIn, m.data(), len, &n, timeout);
    if (result) *result = r;
    m.resize(static_cast<size_t>(n));
    return m;
}

// Envelope of I + jQ around a time, from the frame that holds it.
double envelopeAt(const rawgen::Scene& s, double timeMs) {
    const auto index = static_cast<uint32_t>(timeMs / rawgen::kFramePeriodMs);
    const Bytes f = rawgen::frame(s, rawgen::Layout::firmware7(), index);
    const int n =
        static_cast<int>((timeMs - index * rawgen::kFramePeriodMs) / rawgen::kSamplePeriodMs);
    const double i = rawframe::le16(f.data(), rawframe::kIBlock + 2 * n) - 2048.0;
    const double q = rawframe::le16(f.data(), rawframe::kQBlock + 2 * n) - 2048.0;
    return std::hypot(i, q);
}

TEST(Rawgen, FramesAreDeterministicAndCarryTheHeaderFields) {
    rawgen::Scene s;
    s.bubbles.push_back({100.0, 300, 1500, 1.0});
    const Bytes a = rawgen::frame(s, rawgen::Layout::firmware7(), 2);
    EXPECT_EQ(a, rawgen::frame(s, rawgen::Layout::firmware7(), 2));
    rawgen::Scene other = s;
    other.seed = 7;
    EXPECT_NE(a, rawgen::frame(other, rawgen::Layout::firmware7(), 2));

    ASSERT_EQ(a.size(), 4512u);
    using namespace rawframe;
    EXPECT_TRUE(hasSync(a.data()));
    EXPECT_EQ(be24(a.data(), head::FrameCounter.offset), 3u);
    EXPECT_EQ(timeMs(a.data()), 36000000u + 80u);
    EXPECT_EQ(a[head::MeasureTypeC1.offset], kTypeBubble);
    EXPECT_EQ(a[head::ProbeStatusC1.offset], 0x36);
    EXPECT_EQ(a[head::BoardStatus.offset], kBoardMeasuring);
    EXPECT_EQ(be16(a.data(), head::Prt.offset), 0x077F);
    EXPECT_EQ(be16(a.data(), kC1PartBase + bubble::MeanRef1.offset), 0xFFF0);
    EXPECT_EQ(be16(a.data(), kC1PartBase + bubble::CalibA.offset), 100);
    // Samples stay 12-bit around 2048.
    for (size_t k = 0; k < kSampleCount; ++k) {
        ASSERT_LE(le16(a.data(), kIBlock + 2 * k), 4095);
        ASSERT_LE(le16(a.data(), kQBlock + 2 * k), 4095);
    }
}

TEST(Rawgen, BubblesStandOutOfTheNoiseAtTheirTimeWithTheirSize) {
    rawgen::Scene s;
    s.bubbles.push_back({1000.0, 300, 1500, 1.0});
    s.bubbles.push_back({1041.0, 80, 900, 1.0});  // crosses into the next frame's start
    EXPECT_NEAR(envelopeAt(s, 1000.0), 300, 6);
    EXPECT_NEAR(envelopeAt(s, 1041.0), 80, 6);
    EXPECT_LT(envelopeAt(s, 1020.0), 6);
    EXPECT_LT(envelopeAt(s, 500.0), 6);

    // Positive direction: Q lags I by a quarter turn (I + jQ = A e^(-jwt)).
    const Bytes f = rawgen::frame(s, rawgen::Layout::firmware7(), 25);
    const int n = 0;  // t = 1000 ms exactly, phase 0
    EXPECT_NEAR(rawframe::le16(f.data(), rawframe::kIBlock + 2 * n) - 2048.0, 300, 4);
    EXPECT_NEAR(rawframe::le16(f.data(), rawframe::kQBlock + 2 * n) - 2048.0, 0, 4);
}

// Frames made with an index of the bubbles are the frames made without one: a long scene out
// of time order (the demo minute repeated, as the simulated boards replay it) with bubbles of
// other widths, and a scene with a width that is no number.
TEST(Rawgen, AnIndexOfTheBubblesLeavesEveryFrameAsItWas) {
    const rawgen::Scene demo = rawgen::Scene::demo();
    rawgen::Scene hour = demo;
    hour.bubbles.clear();
    for (int minute = 0; minute < 60; ++minute)
        for (rawgen::Bubble b : demo.bubbles) {
            b.timeMs += 60000.0 * minute;
            hour.bubbles.push_back(b);
        }
    hour.bubbles.push_back({30010.0, 500, 700, 40.0});  // reaches over several frames
    hour.bubbles.push_back({30020.0, 200, 1100, 0.0});
    hour.bubbles.push_back({30019.0, 90, 1300, 1.0});  // same time as others, other order
    rawgen::Scene odd = demo;
    odd.bubbles.push_back({1000.0, 300, 900, std::nan("")});
    const rawgen::Layout layout = rawgen::Layout::firmware7();
    struct Case {
        const rawgen::Scene* scene;
        uint32_t first, last;
    };
    for (Case c : {Case{&hour, 0, 1600}, Case{&hour, 89000, 89100}, Case{&odd, 0, 60}}) {
        const rawgen::BubbleIndex index(*c.scene);
        for (uint32_t i = c.first; i <= c.last; ++i) {
            Bytes plain(static_cast<size_t>(layout.frameBytes())), indexed(plain.size());
            rawgen::makeFrame(*c.scene, layout, i, plain.data());
            rawgen::makeFrame(*c.scene, layout, i, indexed.data(), &index);
            ASSERT_EQ(plain, indexed) << "frame " << i;
        }
    }
}

// The samples of a frame as a plain sum with std::lround, term by term.
Bytes referenceFrame(const rawgen::Scene& s, const rawgen::Layout& layout, uint32_t index,
                     const Bytes& made) {
    auto mix = [](uint64_t x) {
        x += 0x9E3779B97F4A7C15ull;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        return x ^ (x >> 31);
    };
    auto noise = [&](uint64_t sample, int channel) {
        const uint64_t h =
            mix((uint64_t{s.seed} << 40) ^ (sample << 2) ^ static_cast<uint64_t>(channel));
        return static_cast<double>(h >> 11) / static_cast<double>(1ull << 52) - 1.0;
    };
    Bytes f(made.size(), 0);
    std::copy_n(made.begin(), layout.header, f.begin());  // the head is not what this checks
    const int samples = layout.i / 2;
    const double t0 = index * rawgen::kFramePeriodMs, twoPi = 2.0 * std::numbers::pi;
    for (int n = 0; n < samples; ++n) {
        const double t = t0 + n * rawgen::kSamplePeriodMs;
        double re = 0, im = 0;
        if (s.toneAmplitude != 0) {
            const double ph = twoPi * s.toneHz * t / 1000.0;
            re += s.toneAmplitude * std::cos(ph);
            im -= s.toneAmplitude * std::sin(ph);
        }
        for (const rawgen::Bubble& b : s.bubbles) {
            if (!(b.timeMs > t0 - 6 * b.widthMs &&
                  b.timeMs < t0 + samples * rawgen::kSamplePeriodMs + 6 * b.widthMs))
                continue;
            const double x = (t - b.timeMs) / b.widthMs;
            const double env = b.sizeUm * std::exp(-0.5 * x * x);
            const double ph = twoPi * b.dopplerHz * (t - b.timeMs) / 1000.0;
            re += env * std::cos(ph);
            im -= env * std::sin(ph);
        }
        const uint64_t k =
            uint64_t{index} * static_cast<uint64_t>(samples) + static_cast<uint64_t>(n);
        re += s.noise * noise(k, 0);
        im += s.noise * noise(k, 1);
        auto clamp12 = [](double v) {
            return static_cast<int>(std::clamp(std::lround(2048 + v), 0L, 4095L));
        };
        const int centre = layout.old() ? 2048 : 0, ref = layout.old() ? 0 : 2048;
        const size_t at = static_cast<size_t>(layout.header + 2 * n);
        auto put = [&](size_t pos, int v) {
            f[pos] = static_cast<uint8_t>(v);
            f[pos + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
        };
        put(at, clamp12(re) - centre);
        put(at + static_cast<size_t>(layout.i), clamp12(im) - centre);
        if (layout.ref >= 2 * (n + 1)) put(at + static_cast<size_t>(layout.i + layout.q), ref);
    }
    return f;
}

// Every sample is the plain sum rounded half away from zero: scenes with a tone, bubbles far
// and near (envelopes that underflow to zero), exact halves, clipping, and sums that are no
// number, on both layouts, made with and without an index.
TEST(Rawgen, SamplesAreThePlainRoundedSum) {
    rawgen::Scene demo = rawgen::Scene::demo();
    rawgen::Scene tone = demo;
    tone.toneAmplitude = 350;
    tone.toneHz = 1700;
    tone.bubbles.push_back({5041.0, 500, 700, 40.0});
    // A tone of 0 Hz without noise: every I sample is exactly its amplitude.
    std::vector<rawgen::Scene> halves;
    for (double a :
         {0.5, -0.5, 1.5, -1.5, 2.5, 0.49999999999999994, -0.49999999999999994, 2047.5, -2048.5}) {
        rawgen::Scene h;
        h.noise = 0;
        h.bubbles.clear();
        h.toneAmplitude = a;
        halves.push_back(h);
    }
    rawgen::Scene wild = demo;
    wild.noise = 3000;  // clips at both ends
    wild.bubbles.push_back({130.0, 1e300, 900, 1.0});
    wild.bubbles.push_back({210.0, 300, 900, std::nan("")});
    wild.bubbles.push_back({290.0, std::numeric_limits<double>::infinity(), 900, 1.0});
    wild.bubbles.push_back({365.0, 300, std::numeric_limits<double>::infinity(), 1.0});
    wild.bubbles.push_back({450.0, -1e20, 900, 1.0});
    struct Case {
        const rawgen::Scene* scene;
        uint32_t first, last;
    };
    std::vector<Case> cases{{&demo, 0, 260}, {&tone, 120, 130}, {&wild, 0, 14}};
    for (const rawgen::Scene& h : halves) cases.push_back({&h, 3, 3});
    for (const rawgen::Layout& layout : {rawgen::Layout::firmware7(), rawgen::Layout::oldBoards()})
        for (Case c : cases) {
            const rawgen::BubbleIndex index(*c.scene);
            for (uint32_t i = c.first; i <= c.last; ++i) {
                Bytes made(static_cast<size_t>(layout.frameBytes()));
                rawgen::makeFrame(*c.scene, layout, i, made.data(), &index);
                ASSERT_EQ(made, referenceFrame(*c.scene, layout, i, made)) << "frame " << i;
                Bytes plain(made.size(), 0xEE);
                rawgen::makeFrame(*c.scene, layout, i, plain.data());
                ASSERT_EQ(made, plain) << "frame " << i;
            }
        }
}

TEST(Rawgen, FlowFramesCarryTheFlowPart) {
    rawgen::Scene s;
    s.probes[0] = {rawframe::kTypeFlow, 0x96};
    s.flowUlPerS = -12345;
    const Bytes f = rawgen::frame(s, rawgen::Layout::firmware7(), 0);
    using namespace rawframe;
    EXPECT_EQ(static_cast<int32_t>(le32(f.data(), kC1PartBase + flow::Flow.offset)), -12345);
    EXPECT_EQ(f[kC1PartBase + flow::AdcError.offset], 1);
    EXPECT_EQ(f[kC1PartBase + flow::AttinyError.offset], 0);
}

TEST(Rawgen, RawFileHasItsItemHeaderRecordAndTheFrames) {
    const mvtest::TempDir dir("rawgen");
    const fs::path file = dir.path() / "t0.rawvo3";
    rawgen::Scene s = rawgen::Scene::demo();
    ASSERT_TRUE(rawgen::writeRawFile(file, s, rawgen::Layout::firmware7(), 5));
    EXPECT_EQ(fs::file_size(file), 6u * 4512u);
    std::ifstream in(file, std::ios::binary);
    Bytes all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(std::string(all.begin(), all.begin() + 5), "4511\r");
    EXPECT_EQ(all[5], 0);
    EXPECT_EQ(all[4510], '.');
    EXPECT_EQ(all[4511], '\r');
    EXPECT_EQ(Bytes(all.begin() + 4512 * 3, all.begin() + 4512 * 4),
              rawgen::frame(s, rawgen::Layout::firmware7(), 2));

    o_header h;
    ASSERT_TRUE(h.fopen(file.string()));
    int pos = 0;
    EXPECT_EQ(h.get_string(pos, "Firmware"), "ATX: 1.2   STM: 7.0.3   Date: 01.02.2024 15:30:45");
    pos = 0;
    EXPECT_EQ(h.get_string(pos, "Attiny"), "0.8.1.5");
    pos = 0;
    EXPECT_EQ(h.get_value(pos, "B0_Typ"), 1.0);
    pos = 0;
    EXPECT_EQ(h.get_value(pos, "B0_Bub_Calib_A"), 1.0);
    h.fclose();
}

// The generator's command line: help and usage errors write nothing; good calls write their file.
TEST(Rawgen, CommandLineFollowsTheUsualRules) {
    struct Case {
        std::vector<std::string> args;
        int status;
        bool usageOnOut, usageOnErr;
        const char* written;  // the one file the call writes, or nullptr
    };
    const Case cases[] = {
        {{"--help"}, 0, true, false, nullptr},
        {{"-h"}, 0, true, false, nullptr},
        {{"out.rawvo3", "--help"}, 0, true, false, nullptr},
        {{}, 2, false, true, nullptr},
        {{"--bogus"}, 2, false, true, nullptr},
        {{"--demo"}, 2, false, true, nullptr},
        {{"--demo", "a.rawvo3", "b.rawvo3"}, 2, false, true, nullptr},
        {{"out.rawvo3", "abc"}, 2, false, true, nullptr},
        {{"out.rawvo3", "0"}, 2, false, true, nullptr},
        {{"out.rawvo3", "1", "-5"}, 2, false, true, nullptr},
        {{"out.rawvo3", "1", "7", "extra"}, 2, false, true, nullptr},
        {{"out.rawvo3", "0.2", "7"}, 0, false, false, "out.rawvo3"},
        {{"--", "-dash.rawvo3", "0.2"}, 0, false, false, "-dash.rawvo3"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        const mvtest::TempDir tmp("rawgen_cli");
        const fs::path& dir = tmp.path();
        const auto r = testproc::run(MV_DIST_DIR "/rawgen", c.args, dir);
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out.find("usage: rawgen") != std::string::npos, c.usageOnOut) << r.out;
        EXPECT_EQ(r.err.find("usage: rawgen") != std::string::npos, c.usageOnErr) << r.err;
        std::vector<std::string> files;
        for (const auto& e : fs::directory_iterator(dir))
            files.push_back(e.path().filename().string());
        EXPECT_EQ(files,
                  c.written ? std::vector<std::string>{c.written} : std::vector<std::string>{});
        if (c.written) {
            EXPECT_EQ(fs::file_size(dir / c.written), 6u * 4512u);
        }
    }
}

TEST(Rawgen, TheBuildWroteTheDemoFileIntoTheRunTree) {
    const fs::path demo = fs::path(MV_DIST_DIR) / "Database" / "Data" / "Demo0.rawvo3";
    ASSERT_TRUE(fs::exists(demo));
    EXPECT_EQ(fs::file_size(demo), (1500u + 1u) * 4512u);  // one minute and record 0
}

TEST(BoardSim, Firmware7WriteIsStoredAndConfirmedWithTheBlockSum) {
    Board b(BoardConfig::firmware7(0));
    std::array<uint8_t, 256> p = Board::defaultParameters(b.config());
    p[100] = 0x77;
    p[52] = p[53] = 0;
    const uint16_t s = boardsim::sum16(p.data(), 256);
    p[52] = static_cast<uint8_t>(s >> 8);
    p[53] = static_cast<uint8_t>(s);
    const uint16_t c = boardsim::sum16(p.data(), 256);  // what BoardChecksum announces
    ASSERT_EQ(put(b, request(0x77, c)), 0);
    const Bytes hs = take(b, 64);
    ASSERT_EQ(hs.size(), 64u);
    EXPECT_EQ(hs[10], 0xFA);
    for (int k = 0; k < 4; ++k)
        ASSERT_EQ(put(b, Bytes(p.begin() + 64 * k, p.begin() + 64 * (k + 1))), 0);
    const Bytes conf = take(b, 64);
    ASSERT_EQ(conf.size(), 64u);
    EXPECT_EQ(conf[0] << 8 | conf[1], c);
    EXPECT_EQ(conf[10], 250);
    EXPECT_EQ(b.parameters(), p);

    // Read back with 0x75: handshake and the 256 bytes, one transfer each.
    ASSERT_EQ(put(b, request(0x75)), 0);
    EXPECT_EQ(take(b, 64)[3], 0x75);
    const Bytes back = take(b, 256);
    EXPECT_EQ(Bytes(p.begin(), p.end()), back);

    // Calibration write: 64-byte block, bytes 0..30 kept.
    Bytes cal(64, 0);
    for (int i = 0; i < 31; ++i) cal[i] = static_cast<uint8_t>(i + 1);
    ASSERT_EQ(put(b, request(0x67, 0x01F0)), 0);
    take(b, 64);
    ASSERT_EQ(put(b, cal), 0);
    EXPECT_EQ(take(b, 64)[1], 0xF0);
    EXPECT_EQ(b.calibration()[30], 31);
}

// Data that does not add up to what its request announced is refused with status 1 (wrong
// checksum) and changes nothing; the board then takes requests again.
TEST(BoardSim, Firmware7DataOfAnotherSumIsRefusedAndNotStored) {
    Board b(BoardConfig::firmware7(0));
    const std::array<uint8_t, 256> kept = b.parameters();
    const std::array<uint8_t, 31> keptCalib = b.calibration();
    struct Case {
        const char* what;
        uint8_t code;
        int blocks;
    };
    for (const Case& c : {Case{"parameter set", 0x77, 4}, Case{"standard set", 0x78, 4},
                          Case{"probe", 0x37, 4}, Case{"calibration", 0x67, 1}}) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(put(b, request(c.code, 0x1234)), 0);
        EXPECT_EQ(take(b, 64)[10], 0xFA);
        for (int k = 0; k < c.blocks; ++k) ASSERT_EQ(put(b, Bytes(64, 0)), 0);
        const Bytes conf = take(b, 64);
        ASSERT_EQ(conf.size(), 64u);
        EXPECT_EQ(conf[10], 1);
        EXPECT_EQ(conf[0] << 8 | conf[1], 0);  // the sum it received
        EXPECT_EQ(b.parameters(), kept);
        EXPECT_EQ(b.standardSet(), kept);
        EXPECT_EQ(b.probeMemory(1)[0], kept[0]);
        EXPECT_EQ(b.calibration(), keptCalib);
        ASSERT_EQ(put(b, request(0x75)), 0);
        EXPECT_EQ(take(b, 64)[3], 0x75);
        EXPECT_EQ(take(b, 256), Bytes(kept.begin(), kept.end()));
    }
}

TEST(BoardSim, HeaderAnswerEchoesTheRequestIdAndTellsIdleFromMeasuring) {
    Board b(BoardConfig::firmware7(0));
    Bytes r = request(0x26);
    for (int i = 10; i < 63; ++i) r[i] = 0x42;
    ASSERT_EQ(put(b, r), 0);
    EXPECT_EQ(take(b, 64)[10], 0xFA);
    const Bytes h = take(b, 512);
    ASSERT_EQ(h.size(), 512u);
    EXPECT_EQ(h[rawframe::head::RequestId.offset], 0x42);
    EXPECT_EQ(h[rawframe::head::BoardStatus.offset], rawframe::kBoardInUsbLoop);
    EXPECT_EQ(h[rawframe::head::ProbeStatusC1.offset], 0x36);
    EXPECT_EQ(h[230], 250);
}

TEST(BoardSim, RewrittenAnswersGoOnTheWireAsTheRewriteLeftThem) {
    Board b(BoardConfig::firmware7(0));
    std::vector<Bytes> seen;
    b.rewriteAnswers([&](Bytes& a) {
        seen.push_back(a);
        if (seen.size() == 1) a[10] = 0x01;  // the handshake refused
        if (seen.size() == 2) {              // the parameter array cut, then bytes of its own
            a.resize(64);
            a.insert(a.end(), 36, 0xAB);
        }
        return seen.size() != 3;  // the second handshake lost
    });
    ASSERT_EQ(put(b, request(0x75)), 0);
    const Bytes hs = take(b, 64);
    ASSERT_EQ(hs.size(), 64u);
    EXPECT_EQ(hs[3], 0x75);
    EXPECT_EQ(hs[10], 0x01);
    const Bytes params = take(b, 256);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].size(), 256u);  // the genuine array
    ASSERT_EQ(params.size(), 100u);   // a short packet ends the transfer
    EXPECT_EQ(Bytes(params.begin(), params.begin() + 64),
              Bytes(seen[1].begin(), seen[1].begin() + 64));
    EXPECT_EQ(params[99], 0xAB);

    // A lost handshake: what comes first is the parameter array.
    ASSERT_EQ(put(b, request(0x75)), 0);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(take(b, 256), seen[3]);

    // Once the rewrite is gone the answers are genuine again.
    b.rewriteAnswers({});
    ASSERT_EQ(put(b, request(0x75)), 0);
    EXPECT_EQ(take(b, 64)[10], 0xFA);
    EXPECT_EQ(take(b, 256).size(), 256u);
    EXPECT_EQ(seen.size(), 4u);
}

TEST(BoardSim, OldProtocolConnectReadAndWriteFollowTheirOwnBytes) {
    Board b(BoardConfig::oldBoard(0, 6));
    ASSERT_EQ(put(b, request(0x63)), 0);
    const Bytes c = take(b, 64);
    ASSERT_EQ(c.size(), 64u);
    EXPECT_EQ(c[19], 255);  // hardware OK
    EXPECT_EQ(std::string(c.begin() + 46, c.begin() + 51), "AB123");

    // Board read 0x30: 64 bytes, then N - 10 more; N at 54-55.
    ASSERT_EQ(put(b, request(0x30)), 0);
    const Bytes first = take(b, 64);
    ASSERT_EQ(first.size(), 64u);
    const int n = first[54] << 8 | first[55];
    EXPECT_EQ(take(b, n - 10).size(), static_cast<size_t>(n - 10));

    // Board write of L = 64 bytes: 64 + a zero-length write, then three confirmations.
    std::array<uint8_t, 256> p = b.parameters();
    p[54] = 0;
    p[55] = 64;
    for (int i = 56; i < 118; ++i) p[i] = static_cast<uint8_t>(i);
    const uint16_t sum = boardsim::sum16(p.data() + 54, 64);
    ASSERT_EQ(put(b, request(0x77, sum)), 0);
    const Bytes echo = take(b, 64);
    EXPECT_EQ(echo[1] << 8 | echo[2], sum);
    ASSERT_EQ(put(b, Bytes(p.begin() + 54, p.begin() + 118)), 0);
    ASSERT_EQ(put(b, Bytes{}), 0);
    const Bytes written = take(b, 64);
    EXPECT_EQ(written[1] << 8 | written[2], sum);
    EXPECT_EQ(take(b, 64)[3], 0x51);
    EXPECT_EQ(take(b, 64)[3], 0x61);
    EXPECT_EQ(b.parameters()[117], 117);

    // Firmware version 0x29: version block at 10..26.
    ASSERT_EQ(put(b, request(0x29)), 0);
    const Bytes v = take(b, 64);
    EXPECT_EQ(v[10], 12);
    EXPECT_EQ(v[11], 66);
}

}  // namespace
