// The acquisition path: file simulations from generated raw-data files, two simulated boards
// and an empty slot online, and the diagnostic dumps, all through Pavo's exports.

#include <cmath>
#include <cstring>
#include <mutex>
#include <numeric>

#include "forms.h"
#include "pavo_test_support.h"
#include "scope.h"
#include "stdctrls.h"

using namespace pavotest;

namespace {

// Options 0..27 a host sets, with the signal-level correction off (MaxScaleRef 0).
std::vector<float> hostOptions() {
    // Options 28 to 511 stay zero, because the vector is filled with zeros first and these 28
    // values are copied over its start.
    const float o[28] = {0, 5,    10, 10, 15,   0,  0,  1, 0,  4020, 8000, 5, 20, 0,
                         1, 0.5f, 5,  0,  0.5f, 10, 10, 1, 58, 1,    1,    1, 0,  0};
    std::vector<float> v(512, 0.0f);
    std::copy(std::begin(o), std::end(o), v.begin());
    return v;
}

// Frame counters of the processed frames, per slot, as the frame callback saw them.
struct Seen {
    // The lists are filled by the frame callback while the test thread reads them, so access to
    // frames() goes through this mutex. Both are function statics, since the callback is a plain
    // function pointer that can carry no state of its own.
    static std::mutex& lock() {
        static std::mutex m;
        return m;
    }
    static std::vector<int>& frames(int s) {
        static std::vector<int> v[3];
        return v[s];
    }
    // cb reads the hook without taking the lock, so a test has to set it before it starts a run
    // and leave it alone until the run has ended.
    static std::function<void(int slot, int frame)>& hook() {
        static std::function<void(int, int)> h;
        return h;
    }
    static void cb(uint8_t slot, float** channels, float* result, void* bubbles, float** ovap) {
        EXPECT_NE(channels, nullptr);
        EXPECT_NE(ovap, nullptr) << "the result library's list is set up by pavo_init";
        if (result[0] > 0) {
            EXPECT_NE(bubbles, nullptr);
        }
        const int frame = static_cast<int>(result[1]);
        {
            // The lock is held just for the append and released before the hook runs. A hook may
            // therefore call Pavo or Seen::of, which would deadlock on this non-recursive mutex if
            // it were still held.
            std::lock_guard<std::mutex> g(lock());
            frames(slot).push_back(frame);
        }
        if (hook()) hook()(slot, frame);
    }
    // Hands out a copy made under the lock, so the caller can compare or iterate while frames are
    // still arriving.
    static std::vector<int> of(int s) {
        std::lock_guard<std::mutex> g(lock());
        return frames(s);
    }
    static void clear() {
        std::lock_guard<std::mutex> g(lock());
        for (int s = 0; s < 3; ++s) frames(s).clear();
        hook() = nullptr;
    }
};

// Buffers for one per-second result. The histogram has room for 2010 classes, and the bubble list
// holds its count first and then five floats for each of up to 2048 bubbles.
struct Entry {
    float result[9];
    std::vector<float> hist = std::vector<float>(2010);
    std::vector<uint8_t> header = std::vector<uint8_t>(512);
    std::vector<float> bubbles = std::vector<float>(1 + 5 * 2048);
};

// Takes the oldest unread result of a slot and moves the read position on. It returns false for an
// empty ring and for an error alike; the flow bytes and the ovap list are thrown away.
bool copyOne(int slot, Entry& e) {
    std::vector<uint8_t> flow(2000);
    std::vector<float> ovap(2048);
    return pavo_copy_data(slot, e.result, 0, e.hist.data(), 2010, e.header.data(), 0, flow.data(),
                          0, e.bubbles.data(), ovap.data()) == 0;
}

// Copies whatever is new, so that a simulation is never held back.
void drain() {
    // One Entry is reused for all slots and its contents are lost. A test that wants to look at
    // results must call copyOne itself instead of drain or ended.
    Entry e;
    for (int s = 0; s < 3; ++s)
        while (copyOne(s, e)) {
        }
}

// A scene of `perFrame` bubbles in every frame, 30 to 1500 um, well apart.
rawgen::Scene bubbleScene(uint32_t frames, int perFrame, uint32_t seed) {
    rawgen::Scene s;
    s.seed = seed;
    s.noise = 2.0;
    uint64_t state = seed;
    const auto uniform = [&] {
        // A 64-bit linear congruential step that wraps modulo 2^64. Unlike the standard
        // distributions, whose output differs between libraries, it gives the same scene for the
        // same seed everywhere.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The shift keeps the upper 53 bits, as many as a double holds exactly, so the quotient
        // lies in [0, 1) and never rounds up to 1.
        return static_cast<double>(state >> 11) / static_cast<double>(1ull << 53);
    };
    // There are two offsets, so perFrame may be at most 2. With up to 4 ms of jitter the bubbles
    // lie at 8 to 12 ms and 26 to 30 ms of their frame, at least 14 ms apart.
    const double offsets[2] = {8.0, 26.0};
    for (uint32_t f = 0; f < frames; ++f)
        for (int k = 0; k < perFrame; ++k) {
            rawgen::Bubble b;
            b.timeMs = f * rawgen::kFramePeriodMs + offsets[k] + 4.0 * uniform();
            // Spreads the sizes evenly on a logarithmic scale: 0 gives 30 um, 0.5 gives about 212
            // um, and values near 1 approach 1500 um. All stay below the 2000 um above which a
            // bubble counts as oversized.
            b.sizeUm = 30.0 * std::pow(50.0, uniform());
            b.dopplerHz = 500.0 + 6500.0 * uniform();
            b.widthMs = 1.0;
            s.bubbles.push_back(b);
        }
    return s;
}

// Runs each test against a freshly initialised Pavo with the same options in all three slots and
// every processed frame recorded in Seen.
class PavoPath : public PavoTest {
  protected:
    void SetUp() override {
        PavoTest::SetUp();
        Seen::clear();
        ASSERT_EQ(pavo_init(), 0);
        pavo_set_frame_cb(&Seen::cb);
        const auto o = hostOptions();
        for (int s = 0; s < 3; ++s)
            ASSERT_EQ(pavo_set_algo_options(s, const_cast<float*>(o.data())), 0);
    }
    // The callback is taken away first, because a hook may refer to locals of the test body, which
    // no longer exist here. Seen::clear then drops the hook itself.
    void TearDown() override {
        pavo_set_frame_cb(nullptr);
        PavoTest::TearDown();
        Seen::clear();
    }
    // The file holds a header record followed by `frames` frame records, so 0 gives the header
    // alone. A failed write is an EXPECT because gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    fs::path rawFile(const std::string& name, uint32_t frames, const rawgen::Scene& scene = {}) {
        const fs::path p = file(name);
        EXPECT_TRUE(rawgen::writeRawFile(p, scene, rawgen::Layout::firmware7(), frames));
        return p;
    }
    // Waits until slot s's thread has ended, copying results meanwhile.
    bool ended(int s, int ms = 20000) {
        return waitFor(
            [&] {
                // A simulation waits while its results go unread, so a longer file would never
                // reach its end without this copying. The counter reads 1 once the thread has
                // ended.
                drain();
                return pavo_get_data_thread_counter(s) == 1;
            },
            ms);
    }
};

TEST_F(PavoPath, SimulationOfThreeRecordsWithAndWithoutLoop) {
    // Two frames behind the header record make the three records. Without the loop, frame 1 is
    // processed and frame 2, the last, is read but gives no callback.
    const fs::path f = rawFile("three.rawvo3", 2);
    ASSERT_EQ(pavo_start_simulation(f.c_str(), "", "", 1, 0), 0);
    ASSERT_TRUE(ended(0));
    EXPECT_EQ(Seen::of(0), std::vector<int>{1}) << "the last record is read, not processed";
    EXPECT_TRUE(Seen::of(1).empty());
    EXPECT_EQ(pavo_stop_measuring_fast(), 0);

    Seen::clear();
    pavo_set_frame_cb(&Seen::cb);
    // The last argument switches the loop on. Frame 2 is now processed as well, and the run goes
    // back to frame 1 and not to the header record.
    ASSERT_EQ(pavo_start_simulation(f.c_str(), "", "", 1, 1), 0);
    ASSERT_TRUE(waitFor(
        [] {
            drain();
            return Seen::of(0).size() >= 6;
        },
        20000));
    EXPECT_EQ(pavo_stop_measuring_fast(), 0);
    // More frames may have arrived between the wait and the stop, so the first six are compared
    // and the length is left open.
    const auto v = Seen::of(0);
    EXPECT_EQ(std::vector<int>(v.begin(), v.begin() + 6), (std::vector<int>{1, 2, 1, 2, 1, 2}));
    EXPECT_EQ(pavo_get_data_thread_counter(0), 1);
    // The stop before this one ended the run, so a further stop finds nothing to end and returns
    // -2895.
    EXPECT_EQ(pavo_stop_measuring_fast(), -2895);
}

TEST_F(PavoPath, JumpsMoveTheSimulationAndNeverBelowRecordOne) {
    const fs::path f = rawFile("six.rawvo3", 5);
    bool jumped = false, again = false;
    // The flags let each jump happen once. Frame 2 comes by again after the jump back, and without
    // `jumped` it would ask for another jump and the run would never end.
    Seen::hook() = [&](int slot, int frame) {
        if (frame == 2 && !jumped) {
            jumped = true;
            pavo_jump_simdata(slot, -5);  // read at record 3: the next record is 1
        } else if (frame == 1 && jumped && !again) {
            again = true;
            pavo_jump_simdata(slot, 0);  // step 0: the next record
        }
    };
    ASSERT_EQ(pavo_start_simulation(f.c_str(), nullptr, nullptr, 0, 0), 0);
    ASSERT_TRUE(ended(0));
    // Record 3 still follows the jump asked for in frame 2, then -5 steps from 3 are held at
    // record 1 instead of going to -2. Record 1 shows twice around the step of 0, and record 5,
    // the last, is not processed.
    EXPECT_EQ(Seen::of(0), (std::vector<int>{1, 2, 3, 1, 1, 2, 3, 4}));
}

// A simulation file that cannot be opened keeps its thread counting frames of the sync bytes
// alone until the stop; a file of the header record alone ends its thread at once.
TEST_F(PavoPath, ASimulationFileThatCannotBeOpenedRunsUntilTheStop) {
    // A directory stands under the file's name, so the path exists but cannot be read as a data
    // file. Slot 1 gets the header-only file in the same start, which shows that the two threads
    // end independently.
    const fs::path folder = file("not_a_file.rawvo3");
    fs::create_directories(folder);
    const fs::path header = rawFile("header_only.rawvo3", 0);
    ASSERT_EQ(pavo_start_simulation(folder.c_str(), header.c_str(), "", 0, 1), 0);
    ASSERT_TRUE(ended(1));
    ASSERT_TRUE(waitFor([] { return pavo_get_data_thread_counter(0) >= 110; }, 20000));
    // A single high reading could come from a thread that has since stopped, so the counter must
    // also be seen to rise from the value noted here.
    const int32_t counted = pavo_get_data_thread_counter(0);
    EXPECT_TRUE(waitFor([&] { return pavo_get_data_thread_counter(0) > counted; }, 20000))
        << "the thread goes on";
    EXPECT_TRUE(Seen::of(0).empty()) << "a frame without data gives no result";
    EXPECT_TRUE(Seen::of(1).empty());
    EXPECT_EQ(pavo_stop_measuring_fast(), 0);
    EXPECT_EQ(pavo_get_data_thread_counter(0), 1);
}

TEST_F(PavoPath, SimulationRunsAtMostOneUnreadResultAhead) {
    const fs::path f = rawFile("long.rawvo3", 150);
    ASSERT_EQ(pavo_start_simulation(f.c_str(), "", "", 0, 0), 0);
    // Nothing is copied here, and neither ended nor drain may be used, as both would release the
    // simulation. It halts at write index 2 with read index 0.
    ASSERT_TRUE(waitFor([] { return pavo_get_data_write_index(0) == 2; }, 20000));
    // The thread may still take the frame it had begun; then it waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // The number of frames is noted after the first pause and compared after a second one, so a
    // thread that merely slowed down would still be caught.
    const size_t frames = Seen::of(0).size();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(pavo_get_data_write_index(0), 2);
    EXPECT_EQ(Seen::of(0).size(), frames) << "held back until the host copies";
    EXPECT_EQ(pavo_check_data(0), 1);
    Entry e;
    ASSERT_TRUE(copyOne(0, e));
    EXPECT_EQ(e.result[0], 0);
    EXPECT_EQ(pavo_get_data_read_index(0), 1);
    // The copy moved the read index to 1, which lets the simulation close one more second and
    // bring the write index to 3.
    ASSERT_TRUE(waitFor([] { return pavo_get_data_write_index(0) == 3; }, 20000));
    EXPECT_EQ(pavo_stop_measuring(), 0);
}

TEST_F(PavoPath, RawSavingRewritesTheRecordsByteForByte) {
    const fs::path in = rawFile("in.rawvo3", 60, bubbleScene(60, 1, 5));
    const fs::path out = file("out.rawvo3");
    // Saving is set up before the start, with one output name per slot; the empty names leave
    // slots 1 and 2 without a file.
    ASSERT_EQ(pavo_saveraw(1, out.c_str(), "", ""), 0);
    ASSERT_EQ(pavo_start_simulation(in.c_str(), "", "", 0, 0), 0);
    ASSERT_TRUE(ended(0));
    const Bytes a = readAll(in), b = readAll(out);
    // The output equals the input without its first 4512 bytes. The size is asserted first,
    // because std::equal takes its length from b and would run past the end of a if b were longer.
    ASSERT_EQ(b.size(), a.size() - 4512);
    EXPECT_TRUE(std::equal(b.begin(), b.end(), a.begin() + 4512));
    // Of the 60 frames, 59 reach the callback, yet the comparison above covers the whole rest of
    // the file, so the last record is saved although it is not processed.
    EXPECT_EQ(Seen::of(0).size(), 59u);

    // Saving on with an empty name writes nothing.
    ASSERT_EQ(pavo_saveraw(1, "", "", ""), 0);
    ASSERT_EQ(pavo_start_simulation(in.c_str(), "", "", 0, 0), 0);
    ASSERT_TRUE(ended(0));
    EXPECT_EQ(readAll(out).size(), b.size());
}

TEST_F(PavoPath, TwoBoardsAndAnEmptySlotOnline) {
    auto b0 = boardsim::BoardConfig::firmware7(0);
    auto b1 = boardsim::BoardConfig::firmware7(1);
    b0.scene = bubbleScene(400, 2, 11);
    b1.scene = bubbleScene(400, 1, 12);
    ASSERT_EQ(startSdk({b0, b1}), 3);
    void* h0 = pavo_DSK_GetDeviceHandle(0);
    void* h1 = pavo_DSK_GetDeviceHandle(1);
    ASSERT_NE(h1, nullptr);
    ASSERT_EQ(pavo_start_measuring(), -2894) << "no handles assigned yet";
    pavo_assign_usb_handles(h0, h1, nullptr);
    // Drops the packets received so far, so the watchdog resets counted at the end belong to this
    // measurement alone.
    boardsim::Bench::instance().board(0)->clearReceived();
    ASSERT_EQ(pavo_start_measuring(), 0);

    std::vector<Entry> got[3];
    ASSERT_TRUE(waitFor(
        [&] {
            for (int s = 0; s < 3; ++s) {
                Entry e;
                while (copyOne(s, e)) got[s].push_back(e);
            }
            return got[0].size() >= 7 && got[1].size() >= 7;
        },
        30000));
    ASSERT_EQ(pavo_stop_measuring(), 0);
    EXPECT_EQ(pavo_stop_measuring(), -2895);

    // Bubbles expected per second: 25 frames with two bubbles each on board 0 and one each on
    // board 1.
    const int perSecond[2] = {50, 25};
    for (int s = 0; s < 2; ++s) {
        SCOPED_TRACE(s);
        int full = 0;
        float lost = 0;
        for (const Entry& e : got[s]) {
            const float num = e.result[1];
            // The totals agree because the scene's bubbles start at 30 um. One below the channel
            // threshold would count in num but fall in no class. Small whole numbers add up
            // exactly in a float.
            EXPECT_EQ(std::accumulate(e.hist.begin(), e.hist.end(), 0.0f), num)
                << "histogram total";
            EXPECT_EQ(e.bubbles[0], num);
            // The first seconds are cut by the start; a second in which the board dropped
            // frames (a host slowed down by the machine's load) holds fewer.
            const bool whole = e.result[0] >= 2 && e.result[8] == lost;
            // result[8] is a running total of lost frames. It is taken over for skipped seconds
            // too, otherwise a single loss would make every later second look incomplete.
            lost = e.result[8];
            if (!whole) continue;
            ++full;
            // The lower limits work out to 49 of 50 and, from 24.5 rounded up, 25 of 25; the upper
            // limits are 51 and 26, as a bubble may fall on either side of a second's edge.
            EXPECT_GE(num, std::ceil(0.98 * perSecond[s])) << "second " << e.result[0];
            EXPECT_LE(num, perSecond[s] + 1) << "second " << e.result[0];
            EXPECT_GT(e.result[3], 0) << "volume";
            EXPECT_EQ(e.result[2], 0) << "no bubble above 2000 um";
            EXPECT_EQ(e.header[64], 1);
        }
        // Without this the loop could pass with every second skipped.
        EXPECT_GE(full, 3);
    }
    // The empty slot shows slot 0's results, with a patched header.
    ASSERT_GE(got[2].size(), 3u);
    // The slots are copied one after the other and may hold different numbers of results at the
    // stop, so just the common part is compared.
    for (size_t i = 0; i < got[2].size() && i < got[0].size(); ++i) {
        EXPECT_EQ(got[2][i].result[0], got[0][i].result[0]);
        EXPECT_EQ(got[2][i].result[1], got[0][i].result[1]);
        EXPECT_EQ(
            std::vector<uint8_t>(got[2][i].header.begin() + 64, got[2][i].header.begin() + 70),
            (std::vector<uint8_t>{1, 1, 0xFF, 0x32, 0x32, 0xFF}));
    }
    // The watchdog was reset once every 11 frames; the full stop sent the stop request.
    auto packet = [](uint8_t code) {
        // A packet is 64 bytes: 0xFC, two zeros, the code repeated from byte 3 to byte 62, and
        // 0xFD.
        std::vector<uint8_t> p(64, code);
        p[0] = 0xFC;
        p[1] = p[2] = 0;
        p[63] = 0xFD;
        return p;
    };
    const auto received = boardsim::Bench::instance().board(0)->received();
    const auto resets =
        static_cast<size_t>(std::count(received.begin(), received.end(), packet(0x25)));
    // For example, 180 frames give 16 resets, with 15 to 17 accepted. The subtraction below is
    // unsigned, so it needs at least 11 frames, which seven results per board supply.
    const size_t frames = Seen::of(0).size();
    EXPECT_GE(resets, frames / 11 - 1) << frames << " frames";
    EXPECT_LE(resets, frames / 11 + 1) << frames << " frames";
    EXPECT_NE(std::find(received.begin(), received.end(), packet(0x82)), received.end());
    EXPECT_FALSE(boardsim::Bench::instance().board(0)->streaming());
}

TEST_F(PavoPath, TheBoardsOwnSimulatedSignalAndTheUsbHelpers) {
    ASSERT_EQ(startSdk({boardsim::BoardConfig::firmware7(0)}), 3);
    void* h = pavo_DSK_GetDeviceHandle(0);
    EXPECT_EQ(pavo_start_simulated_measuring(100, 2, 5, 1000), -2894);
    // Device 0 is assigned to slot 2, so its frames must show up under slot 2: the slot follows
    // from the handle's position and not from the device index.
    pavo_assign_usb_handles(nullptr, nullptr, h);
    ASSERT_EQ(pavo_start_simulated_measuring(100, 2, 5, 1000), 0);
    ASSERT_TRUE(waitFor(
        [] {
            drain();
            return Seen::of(2).size() >= 5;
        },
        20000));
    EXPECT_TRUE(Seen::of(0).empty());
    EXPECT_EQ(pavo_stop_measuring(), 0);

    // The helpers do nothing for a null handle and talk to a board otherwise.
    uint8_t buf[64] = {};
    // The -1 is a marker: both calls with a null handle report success and must leave the byte
    // count untouched.
    int32_t n = -1;
    EXPECT_EQ(pavo_usb_read(nullptr, buf, 64, &n, 10), 0);
    EXPECT_EQ(pavo_usb_write(nullptr, buf, 64, &n, 10), 0);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(pavo_usb_send_stop(nullptr), 0);
    boardsim::Bench::instance().board(0)->clearReceived();
    EXPECT_EQ(pavo_usb_send_stop(h), 0);
    const auto got = boardsim::Bench::instance().board(0)->received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0][3], 0x82);
    EXPECT_EQ(got[0][63], 0xFD);
    EXPECT_EQ(pavo_usb_read(h, buf, 64, &n, 50), -7) << "nothing to read: time-out";
}

TEST_F(PavoPath, ABoardStillInItsUsbLoopEndsItsThreadAtTheFirstHeader) {
    auto b0 = boardsim::BoardConfig::firmware7(0);
    // The start itself succeeds; the thread ends on its own when it reads this status. The later
    // stop still returns 0, as no stop had been made for this run.
    b0.scene.boardStatus = 1;
    ASSERT_EQ(startSdk({b0}), 3);
    pavo_assign_usb_handles(pavo_DSK_GetDeviceHandle(0), nullptr, nullptr);
    ASSERT_EQ(pavo_start_measuring(), 0);
    ASSERT_TRUE(ended(0));
    EXPECT_TRUE(Seen::of(0).empty());
    EXPECT_EQ(pavo_stop_measuring(), 0);
}

TEST_F(PavoPath, StartAndDeinitEndTheThreadsOfAnEarlierRun) {
    const fs::path f = rawFile("long.rawvo3", 150);
    // Both slots loop, so neither thread can end by itself and the readings below show what the
    // new start and the deinit do.
    ASSERT_EQ(pavo_start_simulation(f.c_str(), f.c_str(), "", 0, 1), 0);
    ASSERT_TRUE(waitFor([] { return pavo_get_data_thread_counter(1) > 100; }, 20000));
    // A new start while the threads run ends them first.
    ASSERT_EQ(pavo_start_simulation(f.c_str(), "", "", 0, 1), 0);
    ASSERT_TRUE(waitFor([] { return pavo_get_data_thread_counter(0) > 100; }, 20000));
    // The second start names a file for slot 0 alone, so slot 1's counter of 1 shows that the
    // earlier thread was ended and not left running beside the new one.
    EXPECT_EQ(pavo_get_data_thread_counter(1), 1);
    // Deinit during a run ends the thread before it frees anything.
    EXPECT_EQ(pavo_deinit(), 0);
    EXPECT_EQ(pavo_get_data_thread_counter(0), -2897);
    EXPECT_EQ(pavo_check_data(0), -2897);
}

TEST_F(PavoPath, DumpsShowTheirTextsHeadless) {
    EXPECT_EQ(pavo_debug_data(0, 0), 0);
    EXPECT_TRUE(ui::Responder::Shown().empty());
    // An unknown ID also returns 0; it can be told from ID 0 by the text shown, in which the
    // number is padded to three places.
    EXPECT_EQ(pavo_debug_data(0, 9), 0);
    ASSERT_EQ(shownTexts().size(), 1u);
    EXPECT_NE(shownTexts()[0].find("|Undefined data ID [  9] in pavo_debug_data"),
              std::string::npos)
        << shownTexts()[0];

    auto form = [] {
        for (ui::TForm* f : ui::Screen().Forms())
            if (f->Name() == "RvAsciiDlg") return f;
        // The cast gives both return statements the same type, which the deduction of a lambda's
        // return type requires.
        return static_cast<ui::TForm*>(nullptr);
    };
    // Looks the form up anew on each call, since it need not exist before the first text dump. A
    // missing form or memo gives an empty list, which fails the size check instead of crashing.
    auto lines = [&] {
        ui::TMemo* m = form() ? form()->Find<ui::TMemo>("memText") : nullptr;
        return m ? m->Lines().ToVector() : std::vector<std::string>{};
    };
    EXPECT_EQ(pavo_debug_data(0, 1), 0);
    ui::TForm* plot = nullptr;
    for (ui::TForm* f : ui::Screen().Forms())
        if (f->Name() == "RvPlot") plot = f;
    ASSERT_NE(plot, nullptr);
    auto* scope = plot->Find<ui::TScope>("scpPlot");
    ASSERT_NE(scope, nullptr);
    std::vector<std::string> names;
    for (int c = 0; c < 5; ++c) names.push_back(scope->Channels(c).Name());
    EXPECT_EQ(names, (std::vector<std::string>{"I", "Q", "mag0", "mag1", "sago"}));
    EXPECT_EQ(scope->Channels(0).Count(), 1024u);
    // The second plot is read through the same scope pointer, so the dump has to reuse the open
    // form and rename its channels.
    EXPECT_EQ(pavo_debug_data(0, 2), 0);
    names.clear();
    for (int c = 0; c < 4; ++c) names.push_back(scope->Channels(c).Name());
    EXPECT_EQ(names, (std::vector<std::string>{"orig", "tanh", "tanh filt", "avg"}));
    EXPECT_EQ(pavo_show_rawdata(0), 0);
    EXPECT_EQ(pavo_show_rawdata(3), -2896);

    EXPECT_EQ(pavo_debug_data(1, 3), 0);
    auto l = lines();
    ASSERT_EQ(l.size(), 29u);
    EXPECT_EQ(l[0], "Algorithm options");
    EXPECT_EQ(l[1], "MaxScaleRef: 0");
    EXPECT_EQ(l[3], "BubbleThres: 10");
    EXPECT_EQ(l[16], "FilterWrongDirectionRatioThres: 0.5");
    EXPECT_EQ(l[28], "UseUlvernFreqDomainCalc: 0");
    EXPECT_EQ(form()->Caption(), "Advanced displaying");

    rawgen::Scene s = bubbleScene(30, 1, 3);
    const fs::path f = rawFile("dump.rawvo3", 30, s);
    ASSERT_EQ(pavo_start_simulation(f.c_str(), "", "", 0, 0), 0);
    Entry e;
    // The dump comes after this copy and shows the copied entry. The first second closes with its
    // first frame, so it holds one bubble and its current and total counts are equal.
    ASSERT_TRUE(waitFor([&] { return copyOne(0, e); }, 20000));
    EXPECT_EQ(pavo_debug_data(0, 4), 0);
    l = lines();
    ASSERT_GE(l.size(), 7u);
    EXPECT_EQ(l[0], "RvBPP::TResultDataObj");
    EXPECT_EQ(l[1], "messTime: 0");
    EXPECT_EQ(l[2].rfind("currResult: num=1; num_over=0; vol=", 0), 0u) << l[2];
    EXPECT_EQ(l[3].rfind("totalResult: num=1; num_over=0; vol=", 0), 0u) << l[3];
    size_t at = 0;
    while (at < l.size() && l[at].rfind("bubbles: fn;p;h;w;v", 0) != 0) ++at;
    ASSERT_LT(at + 1, l.size());
    EXPECT_EQ(l[at + 1].rfind("[000] fn=1; p=", 0), 0u) << l[at + 1];
    // One line per hundred classes, numbered; the last holds classes 2000 to 2009.
    auto row = [&](const std::string& tag) {
        for (const auto& x : l)
            if (x.rfind(tag, 0) == 0) return x;
        return std::string();
    };
    const std::string hundred = row("[0100] ");
    // The row tagged 0100 covers classes 100 to 199, each closed by a semicolon. If the row were
    // missing, an empty string would give a count of 0.
    EXPECT_EQ(std::count(hundred.begin(), hundred.end(), ';'), 100);
    EXPECT_EQ(row("[2000] "), "[2000] 0;0;0;0;0;0;0;0;0;0;");
    EXPECT_EQ(l[4], "currHist: ");
}

}  // namespace
