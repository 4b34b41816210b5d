// Thread management through its exports, on private copies of the library: missing SDK and
// calculation, file simulations of generated raw-data files, raw saving, stop and version.

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "sys.h"
#include "test_support.h"

using namespace thrtest;

namespace {

void* fakeHandle(uintptr_t v) {
    return reinterpret_cast<void*>(v);
}

}  // namespace

// ---- missing SDK and calculation --------------------------------------------------------

TEST_F(ThrTest, LoadsAloneAndRefusesAStartWithoutHandles) {
    Api& a = load();  // no libPlovkit.so, no libQuen.so beside it
    ASSERT_TRUE(a.Start);
    EXPECT_EQ(a.Start(nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(a.StartSimulatedMeasuring(nullptr, nullptr, nullptr, 100, 10, 50, 1000), -1);
    EXPECT_EQ(a.Stop(nullptr, nullptr, nullptr, 0), -64993);
    for (uint8_t s = 0; s < 3; ++s) EXPECT_EQ(a.GetThrState(s), 0);
    EXPECT_EQ(a.GetThrState(3), -1);
    EXPECT_EQ(a.JumpSimData(3, 1), -1);
}

struct OnlineCase {
    bool simulatedSignal;
    int32_t fast;
    int32_t stopResult;
};

class ThrOnlineWithoutSdk : public ThrTest, public ::testing::WithParamInterface<OnlineCase> {};

// Without the SDK the frame read fails: the thread of the one given slot ends at its first
// frame, and the stop sequence's header read counts as failed.
TEST_P(ThrOnlineWithoutSdk, ThreadEndsAtFirstFrameAndStopReportsTheBoards) {
    const OnlineCase c = GetParam();
    Api& a = load();
    ASSERT_TRUE(a.Start);
    const std::string raw = path("never.rawvo3").string();
    a.SaveRaw(1, "", raw.c_str(), "");
    void* h = fakeHandle(0x1234);
    const int32_t r = c.simulatedSignal ? a.StartSimulatedMeasuring(nullptr, h, nullptr, 1, 2, 3, 4)
                                        : a.Start(nullptr, h, nullptr);
    ASSERT_EQ(r, 0);
    EXPECT_TRUE(waitFor([&] { return a.GetThrState(1) == 2; }, 30000));
    EXPECT_EQ(a.GetThrState(0), 0);
    EXPECT_EQ(a.GetThrState(2), 0);
    EXPECT_FALSE(fs::exists(raw)) << "a failed read must not be saved";
    EXPECT_EQ(a.Stop(nullptr, h, nullptr, c.fast), c.stopResult);
    EXPECT_EQ(a.Stop(nullptr, h, nullptr, c.fast), -64993);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(a.Kill(), 0);
    EXPECT_LT(msSince(t0), 50);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThrOnlineWithoutSdk,
                         ::testing::Values(OnlineCase{false, 0, -64993}, OnlineCase{false, 1, 0},
                                           OnlineCase{true, 0, -64993}, OnlineCase{true, 1, 0}));

// ---- file simulation --------------------------------------------------------------------

// Three slots without calculation: every thread reads its file to the end and stops by
// itself; raw saving copies every record read, byte for byte. The partial tail of slot 2's
// file is not a record.
TEST_F(ThrTest, SimulationOfThreeSlotsSavesEveryRecordReadByteIdentical) {
    Api& a = load();
    ASSERT_TRUE(a.StartSim);
    const uint32_t frames[3] = {6, 9, 4};
    Bytes input[3];
    std::string in[3], out[3];
    for (int s = 0; s < 3; ++s) {
        in[s] = path("sim" + std::to_string(s) + ".rawvo3").string();
        out[s] = path("rec" + std::to_string(s) + ".rawvo3").string();
        input[s] = makeRawFile(in[s], s, frames[s], s == 2 ? 1000 : 0);
        writeAll(out[s], Bytes(input[s].begin(), input[s].begin() + kRec));  // record 0
    }
    ASSERT_EQ(a.SaveRaw(1, out[0].c_str(), out[1].c_str(), out[2].c_str()), 0);
    const float cfg[2] = {0.0f, 2.0f};
    ASSERT_EQ(a.StartSim(in[0].c_str(), in[1].c_str(), in[2].c_str(), cfg), 0);
    EXPECT_TRUE(waitFor(
        [&] { return a.GetThrState(0) == 2 && a.GetThrState(1) == 2 && a.GetThrState(2) == 2; },
        3000));
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(a.Stop(nullptr, nullptr, nullptr, 0), 0);
    EXPECT_LT(msSince(t0), 1000);
    for (int s = 0; s < 3; ++s) {
        Bytes whole(input[s].begin(), input[s].begin() + (frames[s] + 1) * kRec);
        EXPECT_EQ(readAll(out[s]), whole) << "slot " << s;
    }
    EXPECT_EQ(a.Kill(), 0);
}

// Only the existing file gets a thread; the other slots keep their state.
TEST_F(ThrTest, SimulationStartsOnlyTheSlotsWhoseFileExists) {
    Api& a = load();
    ASSERT_TRUE(a.StartSim);
    const std::string f1 = path("one.rawvo3").string();
    makeRawFile(f1, 1, 50);
    const std::string missing = path("missing.rawvo3").string();
    const float cfg[2] = {1.0f, 5.0f};
    ASSERT_EQ(a.StartSim(missing.c_str(), f1.c_str(), nullptr, cfg), 0);
    EXPECT_TRUE(waitFor([&] { return a.GetThrState(1) == 1; }, 30000));
    EXPECT_EQ(a.GetThrState(0), 0);
    EXPECT_EQ(a.GetThrState(2), 0);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(a.Stop(nullptr, nullptr, nullptr, 0), 0);
    EXPECT_LT(msSince(t0), 500);
    EXPECT_EQ(a.GetThrState(1), 2);
    // No file at all: nothing starts, the call still succeeds.
    ASSERT_EQ(a.StartSim(missing.c_str(), nullptr, "", cfg), 0);
    EXPECT_EQ(a.Stop(nullptr, nullptr, nullptr, 0), 0);
}

// The loop flag restarts at record 1 after the last record.
TEST_F(ThrTest, LoopModeStartsAgainAtRecordOne) {
    Api& a = load();
    ASSERT_TRUE(a.StartSim);
    const std::string in = path("loop.rawvo3").string();
    const std::string out = path("out.rawvo3").string();
    makeRawFile(in, 0, 4);  // records 1..4
    writeAll(out, headerRecord("0"));
    a.SaveRaw(1, out.c_str(), nullptr, nullptr);
    const float cfg[2] = {1.0f, 1.0f};
    ASSERT_EQ(a.StartSim(in.c_str(), nullptr, nullptr, cfg), 0);
    EXPECT_TRUE(waitFor([&] { return frameNumbers(out).size() >= 14; }, 30000));
    EXPECT_EQ(a.Stop(nullptr, nullptr, nullptr, 0), 0);
    const auto seq = frameNumbers(out);
    ASSERT_GE(seq.size(), 14u);
    for (std::size_t i = 0; i < seq.size(); ++i) EXPECT_EQ(seq[i], 1 + i % 4) << "at " << i;
}

struct JumpCase {
    int32_t step;
};
class ThrJump : public ThrTest, public ::testing::WithParamInterface<JumpCase> {};

// A jump step is applied at every advance after it was set: index + step, at least 1; the
// record read at or beyond the last one wraps to record 1.
TEST_P(ThrJump, StepAppliesAtEveryFollowingAdvance) {
    const int32_t step = GetParam().step;
    Api& a = load();
    ASSERT_TRUE(a.StartSim);
    const uint32_t n = 12;  // file records 0..n
    const std::string in = path("jump.rawvo3").string();
    const std::string out = path("out.rawvo3").string();
    makeRawFile(in, 0, n);
    writeAll(out, headerRecord("0"));
    a.SaveRaw(1, out.c_str(), nullptr, nullptr);
    const float cfg[2] = {1.0f, 2.0f};
    ASSERT_EQ(a.StartSim(in.c_str(), nullptr, nullptr, cfg), 0);
    ASSERT_EQ(a.JumpSimData(0, step), 0);
    // The thread may run a few records before the step is set (a loaded machine): enough
    // records that the step shows on many advances after it took effect.
    EXPECT_TRUE(waitFor([&] { return frameNumbers(out).size() >= 60; }, 30000));
    EXPECT_EQ(a.Stop(nullptr, nullptr, nullptr, 0), 0);
    const auto seq = frameNumbers(out);
    ASSERT_GE(seq.size(), 60u);
    const int64_t count = n + 1;
    // The next record saved: an index beyond the file reads nothing (no record is saved)
    // and wraps to record 1.
    auto next = [&](uint32_t cur, int32_t st) -> uint32_t {
        if (int64_t{cur} >= count - 1) return 1;
        const int64_t i = st == 0 ? int64_t{cur} + 1 : std::max<int64_t>(1, int64_t{cur} + st);
        return i > count - 1 ? 1 : static_cast<uint32_t>(i);
    };
    // Before the jump took effect the records follow each other; after it, every advance
    // uses the step.
    EXPECT_EQ(seq[0], 1u);
    std::size_t i = 1;
    while (i < seq.size() && seq[i] == next(seq[i - 1], 0) && seq[i] != next(seq[i - 1], step)) ++i;
    ASSERT_LT(i + 20, seq.size()) << "the jump never took effect";
    for (; i < seq.size(); ++i) EXPECT_EQ(seq[i], next(seq[i - 1], step)) << "at " << i;
}

INSTANTIATE_TEST_SUITE_P(Steps, ThrJump, ::testing::Values(JumpCase{5}, JumpCase{-5}, JumpCase{3}));

// A file of the text header alone: without the loop flag the thread ends at once; with it,
// frames of sync bytes only go on, and none of them is saved as a record.
TEST_F(ThrTest, HeaderOnlyFileDeliversNoRecord) {
    Api& a = load();
    ASSERT_TRUE(a.StartSim);
    const std::string in = path("header.rawvo3").string();
    const std::string out = path("out.rawvo3").string();
    makeRawFile(in, 0, 0);
    a.SaveRaw(1, out.c_str(), nullptr, nullptr);
    const float once[2] = {0.0f, 1.0f};
    ASSERT_EQ(a.StartSim(in.c_str(), nullptr, nullptr, once), 0);
    EXPECT_TRUE(waitFor([&] { return a.GetThrState(0) == 2; }, 30000));
    EXPECT_EQ(a.Stop(nullptr, nullptr, nullptr, 0), 0);
    // Looped, the thread keeps running on a file without records.
    const float looped[2] = {1.0f, 1.0f};
    ASSERT_EQ(a.StartSim(in.c_str(), nullptr, nullptr, looped), 0);
    EXPECT_TRUE(waitFor([&] { return a.GetThrState(0) == 1; }, 30000));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(a.GetThrState(0), 1);
    EXPECT_EQ(a.Stop(nullptr, nullptr, nullptr, 0), 0);
    EXPECT_FALSE(fs::exists(out));
}

// A simulation file that can no longer be opened keeps its thread running until the stop,
// with frames of the sync bytes alone that are not saved; the file is named once. When the
// file comes back, the thread follows it from where it was. The records saved are whole.
TEST_F(ThrTest, SimulationFileThatCannotBeOpenedKeepsTheThreadUntilTheStop) {
    Api& a = load();
    ASSERT_TRUE(a.StartSim);
    const std::string in = path("gone.rawvo3").string();
    const std::string out = path("out.rawvo3").string();
    const Bytes input = makeRawFile(in, 0, 400);
    writeAll(out, headerRecord("0"));
    a.SaveRaw(1, out.c_str(), nullptr, nullptr);
    const float cfg[2] = {1.0f, 2.0f};
    testing::internal::CaptureStderr();
    ASSERT_EQ(a.StartSim(in.c_str(), nullptr, nullptr, cfg), 0);
    ASSERT_TRUE(waitFor([&] { return frameNumbers(out).size() >= 3; }, 30000));
    const fs::path aside = path("aside.rawvo3");
    fs::rename(in, aside);
    // No frame is saved any more once the file is gone (a read under way may still land).
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::size_t gone = frameNumbers(out).size();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(a.GetThrState(0), 1) << "the thread must run on without its file";
    EXPECT_EQ(frameNumbers(out).size(), gone);
    fs::rename(aside, in);
    EXPECT_TRUE(waitFor([&] { return frameNumbers(out).size() >= gone + 3; }, 30000));
    EXPECT_EQ(a.GetThrState(0), 1);
    EXPECT_EQ(a.Stop(nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(a.GetThrState(0), 2);
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string line = "simulation file cannot be opened (slot 0, " + in + ")";
    const auto first = said.find(line);
    EXPECT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find(line, first + 1), std::string::npos) << "named once per absence";
    const Bytes saved = readAll(out);
    ASSERT_EQ(saved.size() % kRec, 0u);
    const auto numbers = frameNumbers(out);
    for (std::size_t i = 1; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], numbers[i - 1] + 1) << "the file is followed from where it was";
    for (std::size_t at = kRec; at < saved.size(); at += kRec) {
        const uint32_t nr = frameNumber(&saved[at]);
        ASSERT_GE(nr, 1u);
        ASSERT_LE(nr, 400u);
        EXPECT_TRUE(
            std::equal(saved.begin() + at, saved.begin() + at + kRec, input.begin() + nr * kRec));
    }
    // A folder in place of the file exists but cannot be read as one: the thread runs until
    // the stop, and nothing is saved.
    const std::string folder = path("folder.rawvo3").string();
    fs::create_directory(folder);
    const std::size_t before = readAll(out).size();
    ASSERT_EQ(a.StartSim(folder.c_str(), nullptr, nullptr, cfg), 0);
    EXPECT_TRUE(waitFor([&] { return a.GetThrState(0) == 1; }, 30000));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(a.GetThrState(0), 1);
    EXPECT_EQ(a.Stop(nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(a.GetThrState(0), 2);
    EXPECT_EQ(readAll(out).size(), before);
}

// ---- raw saving -------------------------------------------------------------------------

// Switching the raw-data path while frames flow: each frame lands whole in exactly one of
// the two files, in order, none lost.
TEST_F(ThrTest, RawPathSwitchedWhileRunningSplitsTheFramesWithoutLoss) {
    Api& a = load();
    ASSERT_TRUE(a.StartSim);
    const std::string in = path("in.rawvo3").string();
    const std::string outA = path("a.rawvo3").string();
    const std::string outB = path("b.rawvo3").string();
    makeRawFile(in, 0, 400);
    writeAll(outA, headerRecord("0"));
    writeAll(outB, headerRecord("0"));
    a.SaveRaw(1, outA.c_str(), nullptr, nullptr);
    // 10 ms a frame: the switch comes long before the 400 frames are through, also on a slow
    // (or sanitized) build.
    const float cfg[2] = {0.0f, 10.0f};
    ASSERT_EQ(a.StartSim(in.c_str(), nullptr, nullptr, cfg), 0);
    ASSERT_TRUE(waitFor([&] { return frameNumbers(outA).size() >= 20; }, 30000));
    a.SaveRaw(1, outB.c_str(), nullptr, nullptr);
    EXPECT_TRUE(waitFor([&] { return a.GetThrState(0) == 2; }, 30000));
    EXPECT_EQ(a.Stop(nullptr, nullptr, nullptr, 0), 0);
    auto seq = frameNumbers(outA);
    const auto b = frameNumbers(outB);
    EXPECT_FALSE(b.empty());
    seq.insert(seq.end(), b.begin(), b.end());
    EXPECT_EQ(seq, numbersFrom(1, 400));
    EXPECT_EQ(readAll(outA).size() % kRec, 0u);
    EXPECT_EQ(readAll(outB).size() % kRec, 0u);
}

// Two runs saved to one path form one file, frames following each other.
TEST_F(ThrTest, TwoRunsAppendToOneFile) {
    Api& a = load();
    ASSERT_TRUE(a.StartSim);
    const std::string in = path("in.rawvo3").string();
    const std::string out = path("out.rawvo3").string();
    const Bytes input = makeRawFile(in, 2, 3);
    writeAll(out, headerRecord("0"));
    a.SaveRaw(1, nullptr, nullptr, out.c_str());
    const float cfg[2] = {0.0f, 1.0f};
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(a.StartSim(nullptr, nullptr, in.c_str(), cfg), 0);
        EXPECT_TRUE(waitFor([&] { return a.GetThrState(2) == 2; }, 30000));
        EXPECT_EQ(a.Stop(nullptr, nullptr, nullptr, 0), 0);
    }
    EXPECT_EQ(readAll(out).size(), 7 * kRec);
    EXPECT_EQ(frameNumbers(out), (std::vector<uint32_t>{1, 2, 3, 1, 2, 3}));
    a.SaveRaw(0, nullptr, nullptr, out.c_str());  // saving off: nothing more is written
    ASSERT_EQ(a.StartSim(nullptr, nullptr, in.c_str(), cfg), 0);
    EXPECT_TRUE(waitFor([&] { return a.GetThrState(2) == 2; }, 30000));
    EXPECT_EQ(a.Stop(nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(readAll(out).size(), 7 * kRec);
}

// A raw-data file that cannot be written never holds the reading thread up.
TEST_F(ThrTest, UnwritableRawPathDoesNotBlockTheThread) {
    Api& a = load();
    ASSERT_TRUE(a.StartSim);
    const std::string in = path("in.rawvo3").string();
    makeRawFile(in, 1, 20);
    const std::string bad = path("no/such/folder/out.rawvo3").string();
    a.SaveRaw(1, nullptr, bad.c_str(), nullptr);
    const float cfg[2] = {0.0f, 1.0f};
    ASSERT_EQ(a.StartSim(nullptr, in.c_str(), nullptr, cfg), 0);
    EXPECT_TRUE(waitFor([&] { return a.GetThrState(1) == 2; }, 30000));
    EXPECT_EQ(a.Stop(nullptr, nullptr, nullptr, 0), 0);
}

// ---- version ----------------------------------------------------------------------------

TEST_F(ThrTest, VersionIsTheLibrarysOwnFileVersion) {
    Api& a = load();
    ASSERT_TRUE(a.Version);
    char buf[32];
    std::memset(buf, 'x', sizeof buf);
    ASSERT_EQ(a.Version(buf), 0);
    const auto v = sys::readModuleVersion(a.file);
    ASSERT_TRUE(v);
    EXPECT_STREQ(buf, v->text().c_str());
    EXPECT_LE(std::strlen(buf), 23u);
}
