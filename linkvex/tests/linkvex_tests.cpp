/*
 * Drives the exported LVX_ functions and compares result codes, byte counts and packet contents
 * with fixed expectations. Most cases use a fixture that fills the shared simulation bench, calls
 * LVX_Init, then scans, fetches a handle, opens it and transfers. That order matters: handles
 * belong to the last scan, and a transfer on a device that is not open is refused. Faults are
 * armed on a board or on the bench ahead of the call they are meant to hit. Bench, log sink and
 * library state outlive a single case, so the fixture's teardown puts them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "boardsim.h"
#include "linkvex.h"
#include "raw_frame_layout.h"

namespace {

using boardsim::Bench;
using boardsim::BoardConfig;
using boardsim::Fault;
using Bytes = std::vector<uint8_t>;

constexpr uint16_t kVid = 0x0483, kPid = 0x5740;

// Fills the packet with the code, then overwrites both ends and the checksum, high byte first:
// request(0x27, 0x0019) gives FC 00 19, sixty bytes of 27, FD.
Bytes request(uint8_t code, uint16_t sum = 0) {
    Bytes p(64, code);
    p[0] = 0xFC;
    p[1] = static_cast<uint8_t>(sum >> 8);
    p[2] = static_cast<uint8_t>(sum);
    p[63] = 0xFD;
    return p;
}

// Global because LoggingCallback is a plain function pointer without a user argument, so collect
// has no other way to reach its store.
std::vector<std::string> gLog;
void collect(const char* r) {
    // Copies the text, as the record may not be used after the callback returns.
    gLog.emplace_back(r);
}

// Simulated boards through the real Linkvex exports.
class SimBoards : public ::testing::Test {
  protected:
    void attach(std::vector<BoardConfig> boards, double speed = 1.0) {
        // The bench must hold its boards before LVX_Init runs, since init decides there between
        // simulation and the USB bus. The assertion leaves only this helper; the test body goes on
        // after a failure.
        Bench::instance().configure(std::move(boards));
        Bench::instance().setSpeed(speed);
        ASSERT_EQ(LVX_Init(), 0);
    }
    void attach(int n, double speed = 1.0) {
        std::vector<BoardConfig> c;
        for (int i = 0; i < n; ++i) c.push_back(BoardConfig::firmware7(i));
        attach(std::move(c), speed);
    }
    // Needs a scan earlier in the test, because the handle is looked up in that scan's result.
    // Failures are recorded without ending the test.
    RvUSB_Device openBoard(uint8_t index) {
        RvUSB_Device d = LVX_GetDeviceHandle(index);
        EXPECT_NE(d, nullptr);
        EXPECT_EQ(LVX_Open(d), 0);
        return d;
    }
    void TearDown() override {
        // The sink goes first, so nothing logged during LVX_Deinit reaches gLog. The bench is
        // emptied after the library has been shut down, and its speed is reset because the next
        // case uses the same bench.
        LVX_SetLoggingOutputStreamCallback(nullptr);
        LVX_Deinit();
        Bench::instance().clear();
        Bench::instance().setSpeed(1.0);
        gLog.clear();
    }
    static int32_t send(RvUSB_Device d, const Bytes& b, int32_t timeout = 500) {
        // The moved count is dropped; tests that check it call LVX_Write themselves.
        int32_t n = 0;
        return LVX_Write(d, b.data(), static_cast<int32_t>(b.size()), &n, timeout, 0);
    }
    static Bytes receive(RvUSB_Device d, int32_t len, int32_t* result, int32_t timeout = 500) {
        Bytes b(static_cast<size_t>(len), 0);
        // Starts at 0 because a refused call leaves the count alone; the resize below then gives
        // an empty vector. After a partial time-out the vector holds just the bytes that arrived,
        // with the code in *result.
        int32_t n = 0;
        *result = LVX_Read(d, b.data(), len, &n, timeout, 0);
        b.resize(static_cast<size_t>(n));
        return b;
    }
};

TEST(LinkvexUsb, ThisMachineWithoutBoardsGivesTheNoDeviceResultsCleanly) {
    // With the variable unset and the bench empty, LVX_Init chooses the real USB bus.
    unsetenv("LINKVEX_SIMULATE");
    Bench::instance().clear();
    const int32_t init = LVX_Init();
    // Whether a USB context can be made depends on the host, so both outcomes are accepted, each
    // with its own scan result.
    if (init == 0) {
        EXPECT_EQ(LVX_Init(), 0);  // once only
        EXPECT_EQ(LVX_ScanDevice(kVid, kPid), 0);
    } else {
        EXPECT_EQ(init, LVX_ERR_INIT_FAILED);
        EXPECT_EQ(LVX_ScanDevice(kVid, kPid), LVX_ERR_NO_DEVICE_LIST);
    }
    EXPECT_EQ(LVX_GetDeviceHandle(0), nullptr);
    EXPECT_EQ(LVX_Open(nullptr), LVX_ERR_OPEN_FAILED);
    uint8_t b[64] = {};
    int32_t n = 7;
    EXPECT_EQ(LVX_Read(nullptr, b, 64, &n, 10, 1), LVX_ERR_INVALID_HANDLE);
    EXPECT_EQ(n, 7);  // a transfer that never started leaves the count alone
    EXPECT_EQ(LVX_ResetDevice(), 0);
    // Repeating LVX_Deinit gives 0 again. The fixture's teardown relies on this when a test has
    // already called it.
    EXPECT_EQ(LVX_Deinit(), 0);
    EXPECT_EQ(LVX_Deinit(), 0);
    EXPECT_EQ(LVX_ScanDevice(kVid, kPid), LVX_ERR_NO_DEVICE_LIST);  // not initialised
}

// A refused value still selects the simulation, but with no boards: init succeeds and the scan
// finds 0. A mistyped value therefore does not fall through to the USB bus.
TEST_F(SimBoards, EnvironmentSelectsSimulatedBoardsAndRefusesOtherValues) {
    struct Case {
        const char* value;  // nullptr: unset
        bool simulated;     // false: the USB bus
        int32_t boards;
        bool refused;
    };
    // "4" is one more than the three boards a scan keeps, "2x" shows that text after a number is
    // not ignored, and the long run of nines does not fit a 64-bit integer.
    const Case cases[] = {
        {nullptr, false, 0, false}, {"", false, 0, false},
        {"0", false, 0, false},     {"1", true, 1, false},
        {"3", true, 3, false},      {"4", true, 0, true},
        {"-1", true, 0, true},      {"abc", true, 0, true},
        {"2x", true, 0, true},      {"99999999999999999999", true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        // Bench and log are emptied on each turn, so active() and the records show the effect of
        // this value alone.
        Bench::instance().clear();
        gLog.clear();
        LVX_SetLoggingOutputStreamCallback(collect);
        if (c.value)
            setenv("LINKVEX_SIMULATE", c.value, 1);
        else
            unsetenv("LINKVEX_SIMULATE");
        // A refusal must appear on stderr as well as in the callback, so the capture is placed
        // tightly around LVX_Init.
        testing::internal::CaptureStderr();
        const int32_t init = LVX_Init();
        const std::string err = testing::internal::GetCapturedStderr();
        // Unset before the checks: the ASSERT below can leave the test early, and the variable
        // would then reach later cases.
        unsetenv("LINKVEX_SIMULATE");
        EXPECT_EQ(Bench::instance().active(), c.simulated);
        const bool logged = std::any_of(gLog.begin(), gLog.end(), [](const std::string& l) {
            return l.find("LINKVEX_SIMULATE=") != std::string::npos &&
                   l.find("refused") != std::string::npos;
        });
        EXPECT_EQ(logged, c.refused);
        EXPECT_EQ(err.find("refused") != std::string::npos, c.refused) << err;
        // The bus cases are not scanned, because there even the init result depends on the host.
        if (c.simulated) {
            ASSERT_EQ(init, 0);
            EXPECT_EQ(LVX_ScanDevice(kVid, kPid), c.boards);
        }
        LVX_Deinit();
    }
}

TEST_F(SimBoards, ScanKeepsAtMostThreeBoardsOfMatchingIds) {
    attach(2);
    EXPECT_EQ(LVX_ScanDevice(kVid, kPid), 2);
    EXPECT_NE(LVX_GetDeviceHandle(1), nullptr);
    EXPECT_EQ(LVX_GetDeviceHandle(2), nullptr);
    EXPECT_EQ(LVX_ScanDevice(0x1234, kPid), 0);  // ids must match
    // LVX_Init does its work once only, so the library is shut down before the bench gets a new
    // set of boards.
    LVX_Deinit();

    attach(4);
    // The fourth board is neither counted nor given a handle: the result is 3 and index 3 gives
    // null.
    EXPECT_EQ(LVX_ScanDevice(kVid, kPid), 3);
    EXPECT_EQ(LVX_GetDeviceHandle(3), nullptr);
}

TEST_F(SimBoards, ConnectAndWatchdogIntervalExchangesCarryTheGoldenBytes) {
    attach(1);
    ASSERT_EQ(LVX_ScanDevice(kVid, kPid), 1);
    RvUSB_Device d = openBoard(0);
    auto board = Bench::instance().board(0);

    // CONNECT: fc,0,0, 60 x 63, fd -> handshake, then the connect response.
    const Bytes connect = request(0x63);
    Bytes hs(64, 0);
    ASSERT_EQ(LVX_Request(d, connect.data(), 64, hs.data(), 64, 500, 0), 0);
    Bytes golden(64, 0);
    golden[0] = 0xFC;
    for (int i = 3; i < 10; ++i) golden[i] = 0x63;
    golden[10] = 0xFA;
    const uint8_t version[17] = {12,  70,  3,   '0', '1', '0', '2', '2', '0',
                                 '2', '4', '1', '5', '3', '0', '4', '5'};
    // The 17 bytes fill positions 30 to 46: three numbers, then fourteen digit characters.
    std::memcpy(golden.data() + 30, version, 17);
    golden[63] = 0xFD;
    EXPECT_EQ(hs, golden);
    int32_t r = 0;
    const Bytes answer = receive(d, 64, &r, 2000);
    ASSERT_EQ(r, 0);
    ASSERT_EQ(answer.size(), 64u);
    EXPECT_EQ(answer[0], 250);  // hardware status OK
    // The end iterator is exclusive, so the name is bytes 47 to 51; the twelve bytes 52 to 63 that
    // follow must count from 0 to 11.
    EXPECT_EQ(std::string(answer.begin() + 47, answer.begin() + 52), "TRX_A");
    for (int i = 0; i < 12; ++i) EXPECT_EQ(answer[52 + i], i);

    // Watchdog interval 25: FC 00 19 27..FD, handshake, block [00 19 0...], confirmation.
    const Bytes wd = request(0x27, 0x0019);
    ASSERT_EQ(LVX_Request(d, wd.data(), 64, hs.data(), 64, 500, 0), 0);
    EXPECT_EQ(hs[3], 0x27);
    EXPECT_EQ(hs[9], 0x27);
    EXPECT_EQ(hs[10], 0xFA);
    Bytes block(64, 0);
    // The interval is sent high byte first. The other bytes are zero, so the byte sum of the block
    // is also 25, the 0x0019 that the request announced and the confirmation must echo.
    block[1] = 25;
    ASSERT_EQ(send(d, block), 0);
    const Bytes conf = receive(d, 64, &r);
    ASSERT_EQ(r, 0);
    Bytes goldenConf(64, 0);
    goldenConf[1] = 0x19;  // checksum of the block, high byte first
    goldenConf[2] = 0x51;
    goldenConf[3] = 0x61;
    goldenConf[10] = 0xFA;
    goldenConf[11] = 0x1C;
    goldenConf[12] = 0x1A;
    goldenConf[15] = 0x1B;
    EXPECT_EQ(conf, goldenConf);
    EXPECT_EQ(board->watchdogInterval(), 25);
    // The board's record of what it took, in order. Three entries show that the library sent
    // nothing of its own between the exchanges.
    const auto seen = board->received();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], connect);
    EXPECT_EQ(seen[1], wd);
    EXPECT_EQ(seen[2], block);
}

// 250 frames at 40 ms make ten board seconds, which pass in one second at speed 10. A lost frame
// would show as a gap in the counter, a jump in the time or a nonzero loss count.
TEST_F(SimBoards, StreamOfTenSecondsArrivesWithoutALostFrame) {
    attach(1, 10.0);  // ten board seconds in one real second
    ASSERT_EQ(LVX_ScanDevice(kVid, kPid), 1);
    RvUSB_Device d = openBoard(0);
    Bytes hs(64);
    const Bytes start = request(0x80);
    ASSERT_EQ(LVX_Request(d, start.data(), 64, hs.data(), 64, 6000, 0), 0);
    EXPECT_EQ(hs[10], 0xFA);
    uint32_t previousTime = 0;
    for (uint32_t k = 1; k <= 250; ++k) {
        std::array<uint8_t, 4512> f{};
        int32_t n = 0;
        // Each frame is taken in two reads, 512 bytes of header and 4000 of body, together 4512.
        // Both counts must be exact, or the next read would begin in the middle of a frame.
        ASSERT_EQ(LVX_Read(d, f.data(), 512, &n, 500, 0), 0) << k;
        ASSERT_EQ(n, 512);
        ASSERT_EQ(f[rawframe::head::BoardStatus.offset], rawframe::kBoardMeasuring);
        ASSERT_EQ(LVX_Read(d, f.data() + 512, 4000, &n, 500, 0), 0) << k;
        ASSERT_EQ(n, 4000);
        ASSERT_TRUE(rawframe::hasSync(f.data()));
        // The counter starts at 1 with the stream, so it must equal the loop index.
        ASSERT_EQ(rawframe::be24(f.data(), rawframe::head::FrameCounter.offset), k);
        const uint32_t t = rawframe::timeMs(f.data());
        // The first frame has no predecessor; its time only sets the base for the 40 ms steps.
        if (k > 1) {
            ASSERT_EQ(t, previousTime + 40);
        }
        previousTime = t;
    }
    const Bytes stop = request(0x82);
    EXPECT_EQ(send(d, stop, 50), 0);
    EXPECT_EQ(Bench::instance().board(0)->framesLost(), 0u);
    EXPECT_FALSE(Bench::instance().board(0)->streaming());
    // Stopped: the board is silent.
    int32_t r = 0;
    EXPECT_TRUE(receive(d, 4512, &r, 100).empty());
    EXPECT_EQ(r, LVX_USB_ERROR_TIMEOUT);
}

// 6208 is 97 times 64, so with 64-byte packets no short packet marks the end of a frame and the
// read has to ask for exactly that length.
TEST_F(SimBoards, OldBoardStreamsFramesOf6208BytesThatEndByCount) {
    attach({BoardConfig::oldBoard(0, 6)}, 10.0);
    ASSERT_EQ(LVX_ScanDevice(kVid, kPid), 1);
    RvUSB_Device d = openBoard(0);
    ASSERT_EQ(send(d, request(0x80)), 0);  // no handshake in the old protocol
    for (uint32_t k = 1; k <= 3; ++k) {
        int32_t r = 0;
        const Bytes f = receive(d, 6208, &r);
        ASSERT_EQ(r, 0);
        ASSERT_EQ(f.size(), 6208u);
        // The old layout has its frame counter at byte 1; the 4512-byte frames have it at byte 3.
        EXPECT_EQ(rawframe::be24(f.data(), 1), k);
    }
    EXPECT_EQ(send(d, request(0x82), 50), 0);
}

// One row of the fault table: value is the argument handed to inject, write picks the direction of
// the call under test, and count is what the transferred output must hold afterwards.
struct FaultCase {
    const char* name;
    Fault fault;
    int value;
    bool write;
    int32_t result;
    int32_t count;
};

TEST_F(SimBoards, EveryInjectedTransferFaultComesBackAsItsCode) {
    const FaultCase cases[] = {
        {"read time-out", Fault::ReadTimeout, 0, false, LVX_USB_ERROR_TIMEOUT, 0},
        {"partial then time-out", Fault::PartialTimeout, 20, false, LVX_USB_ERROR_TIMEOUT, 20},
        {"write not taken", Fault::WriteTimeout, 0, true, LVX_USB_ERROR_TIMEOUT, 0},
        {"stalled read", Fault::Pipe, 0, false, LVX_USB_ERROR_PIPE, 0},
        {"stalled write", Fault::Pipe, 0, true, LVX_USB_ERROR_PIPE, 0},
        {"i/o error", Fault::Io, 0, false, LVX_USB_ERROR_IO, 0},
        {"overflow", Fault::Overflow, 0, false, LVX_USB_ERROR_OVERFLOW, 0},
        {"not found", Fault::NotFound, 0, false, LVX_USB_ERROR_NOT_FOUND, 0},
    };
    attach(1, 20.0);
    ASSERT_EQ(LVX_ScanDevice(kVid, kPid), 1);
    RvUSB_Device d = openBoard(0);
    auto board = Bench::instance().board(0);
    for (const FaultCase& c : cases) {
        // A header request leaves a 64-byte handshake and the 512-byte header waiting.
        Bytes hdr = request(0x26);
        for (int i = 10; i < 63; ++i) hdr[i] = 0x42;
        ASSERT_EQ(send(d, hdr), 0) << c.name;
        // Armed after the request has gone out, so that the fault meets the transfer under test
        // and not the request itself.
        board->inject(c.fault, 1, c.value);
        Bytes buf(64, 0);
        // Starts at -1, so an expected count of 0 proves that the call wrote it.
        int32_t n = -1;
        const int32_t r = c.write ? LVX_Write(d, buf.data(), 64, &n, 100, 0)
                                  : LVX_Read(d, buf.data(), 64, &n, 100, 0);
        EXPECT_EQ(r, c.result) << c.name;
        EXPECT_EQ(n, c.count) << c.name;
        // Drain whatever the request left.
        int32_t rr = 0;
        // Two answers may be waiting, the handshake and the header, hence two reads. Bytes left
        // behind would be taken for the next case's answer.
        receive(d, 4096, &rr, 50);
        receive(d, 4096, &rr, 50);
    }

    // Unplugged: every transfer gives -4, and the board leaves the next scan.
    board->unplug();
    Bytes buf(64);
    int32_t n = 0;
    EXPECT_EQ(LVX_Read(d, buf.data(), 64, &n, 100, 0), LVX_USB_ERROR_NO_DEVICE);
    EXPECT_EQ(LVX_Write(d, buf.data(), 64, &n, 100, 0), LVX_USB_ERROR_NO_DEVICE);
    EXPECT_EQ(LVX_ScanDevice(kVid, kPid), 0);
    board->replug();
    EXPECT_EQ(LVX_ScanDevice(kVid, kPid), 1);
}

TEST_F(SimBoards, FramesAndAnswersCarryTheInjectedDamage) {
    attach(1, 20.0);
    ASSERT_EQ(LVX_ScanDevice(kVid, kPid), 1);
    RvUSB_Device d = openBoard(0);
    auto board = Bench::instance().board(0);
    int32_t r = 0;

    board->inject(Fault::RefusedStatus, 1, 5);
    ASSERT_EQ(send(d, request(0x75)), 0);
    Bytes hs = receive(d, 64, &r);
    // Byte 10 carries the status, 0xFA when accepted; here it is the injected 5. The 256-byte
    // answer still follows and has to be read, or it would be mistaken for the next handshake.
    EXPECT_EQ(hs[10], 5);
    EXPECT_EQ(receive(d, 256, &r).size(), 256u);

    // A board write: wrong checksum, then a refused confirmation status.
    const std::pair<Fault, int> writeFaults[] = {{Fault::WrongChecksum, 0},
                                                 {Fault::RefusedConfirmation, 1}};
    for (const auto& [fault, check] : writeFaults) {
        // The 7 is the status that a refused confirmation reports in byte 10; the checksum case
        // leaves that byte at 0xFA.
        board->inject(fault, 1, 7);
        const auto params = board->parameters();
        // The request announces the sum of all 256 parameter bytes before they are sent; the
        // confirmation echoes a sum to compare with it.
        const uint16_t sum = boardsim::sum16(params.data(), 256);
        ASSERT_EQ(send(d, request(0x77, sum)), 0);
        EXPECT_EQ(receive(d, 64, &r)[10], 0xFA);
        // Four packets of 64 bytes make up the 256: b = 1 sends bytes 64 to 127.
        for (int b = 0; b < 4; ++b)
            ASSERT_EQ(send(d, Bytes(params.begin() + 64 * b, params.begin() + 64 * (b + 1))), 0);
        const Bytes conf = receive(d, 64, &r);
        ASSERT_EQ(conf.size(), 64u);
        // High byte first: 0x12 followed by 0x34 gives 0x1234.
        const uint16_t echoed = static_cast<uint16_t>(conf[0] << 8 | conf[1]);
        if (check == 0) {
            EXPECT_NE(echoed, sum);
            EXPECT_EQ(conf[10], 0xFA);
        } else {
            EXPECT_EQ(echoed, sum);
            EXPECT_EQ(conf[10], 7);
        }
    }

    // No answer: the handshake read times out.
    board->inject(Fault::NoAnswer);
    ASSERT_EQ(send(d, request(0x69)), 0);
    EXPECT_TRUE(receive(d, 64, &r, 200).empty());
    EXPECT_EQ(r, LVX_USB_ERROR_TIMEOUT);

    // Short and damaged frames: set before the stream starts, the first frame carries the
    // fault and the next one is whole, however late the frames are read.
    const struct {
        Fault fault;
        size_t size;
        bool sync;
    } frameFaults[] = {{Fault::ShortFrame, 3000, true}, {Fault::DamagedFrame, 4512, false}};
    for (const auto& c : frameFaults) {
        // For a short frame the argument is its length, 3000 of the usual 4512 bytes; the damaged
        // frame keeps its full length but loses its sync.
        board->inject(c.fault, 1, c.fault == Fault::ShortFrame ? 3000 : 0);
        ASSERT_EQ(send(d, request(0x80)), 0);
        EXPECT_EQ(receive(d, 64, &r).size(), 64u);  // handshake
        Bytes f = receive(d, 4512, &r);
        EXPECT_EQ(r, 0);  // a short packet ends the transfer without an error
        ASSERT_EQ(f.size(), c.size);
        EXPECT_EQ(rawframe::hasSync(f.data()), c.sync);
        f = receive(d, 4512, &r);
        ASSERT_EQ(f.size(), 4512u);
        EXPECT_TRUE(rawframe::hasSync(f.data()));
        // Number 2 shows that the faulty frame was counted, and that the reader is aligned again
        // right after it.
        EXPECT_EQ(rawframe::be24(f.data(), 3), 2u);
        // The stream must stop before the next turn, whose 64-byte read expects a handshake and
        // not frame data.
        ASSERT_EQ(send(d, request(0x82), 50), 0);
    }
}

TEST_F(SimBoards, OpenAndEnumerationFailuresGiveTheirCodes) {
    attach(2);
    ASSERT_EQ(LVX_ScanDevice(kVid, kPid), 2);
    // USB codes and the open codes they turn into. Access, no device and no memory have codes of
    // their own; -1 stands for the rest and gives the general LVX_ERR_OPEN_FAILED.
    const struct {
        int usb;
        int32_t expected;
    } opens[] = {{-3, LVX_ERR_OPEN_ACCESS},
                 {-4, LVX_ERR_OPEN_NO_DEVICE},
                 {-11, LVX_ERR_OPEN_NO_MEM},
                 {-1, LVX_ERR_OPEN_FAILED}};
    RvUSB_Device d = LVX_GetDeviceHandle(0);
    for (const auto& o : opens) {
        // Each failed open must leave the device closed. If it were marked open, the next LVX_Open
        // would return 0 at once and its fault would not be met.
        Bench::instance().board(0)->inject(Fault::OpenFails, 1, o.usb);
        EXPECT_EQ(LVX_Open(d), o.expected) << o.usb;
    }
    EXPECT_EQ(LVX_Open(d), 0);
    EXPECT_EQ(LVX_Open(d), 0);  // marked open: nothing to do

    Bench::instance().failDeviceList(-99);
    EXPECT_EQ(LVX_ScanDevice(kVid, kPid), LVX_ERR_NO_DEVICE_LIST);
    EXPECT_EQ(LVX_GetDeviceHandle(0), nullptr);  // the list was emptied before the failure
    // One unreadable descriptor fails the whole scan instead of giving a count of 1. The fault is
    // then used up, and the next scan finds both boards.
    Bench::instance().failDescriptor(1, -1);
    EXPECT_EQ(LVX_ScanDevice(kVid, kPid), LVX_ERR_DEVICE_DESCRIPTOR);
    EXPECT_EQ(LVX_ScanDevice(kVid, kPid), 2);
}

TEST_F(SimBoards, TwoThreadsReadTwoBoardsAtOnce) {
    attach(2, 5.0);
    ASSERT_EQ(LVX_ScanDevice(kVid, kPid), 2);
    RvUSB_Device boards[2] = {openBoard(0), openBoard(1)};
    // Written by one thread each and read after the joins, so no lock is needed. first is taken
    // after frame 1, last after the loop.
    struct Outcome {
        bool ok = true;
        std::chrono::steady_clock::time_point first, last;
    } out[2];
    auto reader = [&](int i) {
        RvUSB_Device d = boards[i];
        Bytes hs(64);
        const Bytes start = request(0x80);
        out[i].ok = LVX_Request(d, start.data(), 64, hs.data(), 64, 6000, 0) == 0;
        // Fifty frames of 40 ms are two board seconds, 0.4 s at speed 5, which gives the two
        // streams time to overlap. The loop ends at the first failed or misnumbered frame.
        for (uint32_t k = 1; k <= 50 && out[i].ok; ++k) {
            Bytes f(4512);
            int32_t n = 0;
            out[i].ok = LVX_Read(d, f.data(), 4512, &n, 500, 0) == 0 && n == 4512 &&
                        rawframe::be24(f.data(), 3) == k;
            if (k == 1) out[i].first = std::chrono::steady_clock::now();
        }
        out[i].last = std::chrono::steady_clock::now();
        int32_t n = 0;
        LVX_Write(d, start.data(), 0, &n, 50, 0);  // a zero-length write is taken
        const Bytes stop = request(0x82);
        LVX_Write(d, stop.data(), 64, &n, 50, 0);
    };
    std::thread a(reader, 0), b(reader, 1);
    a.join();
    b.join();
    EXPECT_TRUE(out[0].ok);
    EXPECT_TRUE(out[1].ok);
    // The two streams were read side by side, not one after the other.
    EXPECT_LT(out[0].first, out[1].last);
    EXPECT_LT(out[1].first, out[0].last);
}

TEST_F(SimBoards, RescanInvalidatesOldHandlesAndForeignHandlesAreRefused) {
    attach(2);
    ASSERT_EQ(LVX_ScanDevice(kVid, kPid), 2);
    RvUSB_Device old0 = openBoard(0);
    ASSERT_EQ(LVX_ScanDevice(kVid, kPid), 2);
    RvUSB_Device new0 = LVX_GetDeviceHandle(0);
    // The same board gets a different handle after a rescan; otherwise a stale handle could not be
    // told from a current one.
    EXPECT_NE(new0, old0);
    const Bytes wd = request(0x25);
    int32_t n = -1;
    EXPECT_EQ(LVX_Write(old0, wd.data(), 64, &n, 50, 0), LVX_ERR_INVALID_HANDLE);
    EXPECT_EQ(n, -1);
    // LVX_Open reports a stale handle as LVX_ERR_OPEN_FAILED, while the other calls here give
    // LVX_ERR_INVALID_HANDLE.
    EXPECT_EQ(LVX_Open(old0), LVX_ERR_OPEN_FAILED);
    EXPECT_EQ(LVX_SetOpenStatus(old0, 1), LVX_ERR_INVALID_HANDLE);
    int local = 0;
    // A valid address that the library did not issue: the refusal has to come from the registry
    // lookup, not from a null test.
    RvUSB_Device foreign = reinterpret_cast<RvUSB_Device>(&local);
    EXPECT_EQ(LVX_Write(foreign, wd.data(), 64, &n, 50, 0), LVX_ERR_INVALID_HANDLE);
    EXPECT_EQ(LVX_Close(foreign), LVX_ERR_INVALID_HANDLE);
    // The new handle works; the device is not open until it is opened again.
    EXPECT_EQ(LVX_Write(new0, wd.data(), 64, &n, 50, 0), LVX_ERR_DEVICE_NOT_OPEN);
    EXPECT_EQ(LVX_Open(new0), 0);
    EXPECT_EQ(LVX_Write(new0, wd.data(), 64, &n, 50, 0), 0);
    EXPECT_EQ(n, 64);
    // Reset and deinit forget the handles too.
    LVX_ResetDevice();
    EXPECT_EQ(LVX_Write(new0, wd.data(), 64, &n, 50, 0), LVX_ERR_INVALID_HANDLE);
    EXPECT_EQ(LVX_GetDeviceHandle(0), nullptr);
}

TEST_F(SimBoards, RequestReadsAfterAFailedWriteAndReturnsTheReadsResult) {
    attach(1, 20.0);
    ASSERT_EQ(LVX_ScanDevice(kVid, kPid), 1);
    RvUSB_Device d = openBoard(0);
    auto board = Bench::instance().board(0);
    const Bytes wd = request(0x25);
    // With no answer buffer and length 0 the request is only a write, so the write's own result
    // comes back, here 0 and below the time-out.
    EXPECT_EQ(LVX_Request(d, wd.data(), 64, nullptr, 0, 50, 0), 0);
    board->inject(Fault::WriteTimeout);
    EXPECT_EQ(LVX_Request(d, wd.data(), 64, nullptr, 0, 50, 0), LVX_USB_ERROR_TIMEOUT);
    board->inject(Fault::Pipe);  // the write stalls; the read still runs and times out
    Bytes hs(64);
    // The result is the read's -7 and not the write's -9, which shows that the read ran and that
    // its code wins.
    EXPECT_EQ(LVX_Request(d, wd.data(), 64, hs.data(), 64, 100, 0), LVX_USB_ERROR_TIMEOUT);
    const Bytes rb = request(0x79);
    board->inject(Fault::Pipe);
    EXPECT_EQ(LVX_Request(d, rb.data(), 64, hs.data(), 64, 100, 0), LVX_USB_ERROR_TIMEOUT);
    // The same request without a fault gets its handshake, with the request code echoed in byte 3,
    // so the time-out above came from the stalled write.
    EXPECT_EQ(LVX_Request(d, rb.data(), 64, hs.data(), 64, 100, 0), 0);
    EXPECT_EQ(hs[3], 0x79);
}

TEST_F(SimBoards, LogFlagAndCallbackDecideWhatIsLogged) {
    attach(1, 20.0);
    ASSERT_EQ(LVX_ScanDevice(kVid, kPid), 1);
    RvUSB_Device d = openBoard(0);
    EXPECT_EQ(LVX_SetLoggingOutputStreamCallback(collect), 0);
    Bytes b(64);
    int32_t n = 0;
    // The read fails with a callback set, but its log flag is 0, so no record may appear.
    EXPECT_EQ(LVX_Read(d, b.data(), 64, &n, 50, 0), LVX_USB_ERROR_TIMEOUT);
    EXPECT_TRUE(gLog.empty());
    // This fault waits for a read, so the request written next still goes out. The read then moves
    // 3 bytes, the FC 00 00 that begin the handshake, and the record must show them.
    Bench::instance().board(0)->inject(Fault::PartialTimeout, 1, 3);
    const Bytes hdr = request(0x26);
    int32_t sent = 0;
    LVX_Write(d, hdr.data(), 64, &sent, 50, 0);
    EXPECT_EQ(LVX_Read(d, b.data(), 64, &n, 50, 1), LVX_USB_ERROR_TIMEOUT);
    ASSERT_EQ(gLog.size(), 1u);
    EXPECT_NE(gLog[0].find("ERR:"), std::string::npos);
    EXPECT_NE(gLog[0].find("linkvex.cpp:LVX_Read:"), std::string::npos) << gLog[0];
    EXPECT_NE(gLog[0].find("USB::READ_FAILED: -7 Operation timed out, bytes asked 64, moved 3, "
                           "time-out 50 ms, received: FC 00 00"),
              std::string::npos)
        << gLog[0];
    LVX_SetLoggingOutputStreamCallback(nullptr);
    Bytes big(4096);
    // The flag is 1 but the callback is gone, so the record count stays at 1.
    EXPECT_EQ(LVX_Read(d, big.data(), 4096, &n, 50, 1), LVX_USB_ERROR_TIMEOUT);
    EXPECT_EQ(gLog.size(), 1u);
}

TEST_F(SimBoards, DescriptorsAreReadFromTheOpenedBoard) {
    BoardConfig c = BoardConfig::firmware7(0);
    c.serialNumber = "KLV0000042";
    attach({c});
    ASSERT_EQ(LVX_ScanDevice(kVid, kPid), 1);
    RvUSB_Device d = openBoard(0);
    char m[128] = {}, p[128] = {}, s[128] = {};
    int32_t ml = -1, pl = -1, sl = -1;
    // The result is the length of the last string read, not the sum: 10 for the serial number
    // here, 17 for the product when the serial buffer is null, and 0 when all three buffers are
    // null.
    EXPECT_EQ(LVX_GetUsbDescriptors(d, m, &ml, p, &pl, s, &sl), 10);
    EXPECT_EQ(std::string(m, ml), "Morva");
    EXPECT_EQ(std::string(p, pl), "TRX Doppler board");
    EXPECT_EQ(std::string(s, sl), "KLV0000042");
    ml = -1;
    EXPECT_EQ(LVX_GetUsbDescriptors(d, nullptr, &ml, p, &pl, nullptr, &sl), 17);
    EXPECT_EQ(ml, -1);  // a null buffer leaves its length alone
    EXPECT_EQ(LVX_GetUsbDescriptors(d, nullptr, &ml, nullptr, &pl, nullptr, &sl), 0);

    Bench::instance().failDescriptor(0, -1);
    EXPECT_EQ(LVX_GetUsbDescriptors(d, m, &ml, p, &pl, s, &sl), LVX_ERR_DEVICE_DESCRIPTOR);
    LVX_Close(d);
    // On a closed device the result is negative, and the length of the requested string is set to
    // 0 instead of keeping its old value.
    EXPECT_LT(LVX_GetUsbDescriptors(d, m, &ml, nullptr, &pl, nullptr, &sl), 0);
    EXPECT_EQ(ml, 0);
}

// -1980 lies inside Linkvex's range -1999 to -1976 without a text of its own and gets the general
// one. -2000, just outside, and 5 are undefined, and their text names the number.
TEST(LinkvexTexts, CodesHaveTheirTextsAndTheBufferIsZeroFilled) {
    const std::pair<int32_t, std::string> cases[] = {
        {0, "Success"},
        {-7, "Operation timed out"},
        {-9, "Pipe error"},
        {-4, "No such device (it may have been disconnected)"},
        {LVX_ERR_OPEN_FAILED, "USB device cannot be opened"},
        {LVX_ERR_DEVICE_DESCRIPTOR, "USB device descriptor cannot be read"},
        {-1980, "Linkvex internal error"},
        {-2000, "-2000 is an undefined error code"},
        {5, "5 is an undefined error code"},
    };
    for (const auto& [code, text] : cases) {
        // Larger than the 256 bytes the call fills, so a write past them would show. For "Success"
        // the length is 7, bytes 7 to 255 are zero and byte 256 is still 'x'.
        char buf[300];
        std::memset(buf, 'x', sizeof buf);
        int32_t len = -1;
        EXPECT_EQ(LVX_GetErrorMessage(code, buf, &len), static_cast<int32_t>(text.size()));
        EXPECT_EQ(len, static_cast<int32_t>(text.size()));
        EXPECT_EQ(std::string(buf), text);
        for (int i = static_cast<int>(text.size()); i < 256; ++i) ASSERT_EQ(buf[i], 0) << code;
        EXPECT_EQ(buf[256], 'x');  // nothing beyond the first 256 bytes
        EXPECT_STREQ(LVX_CvtErrMsg(code), text.c_str());
    }
}

// Two threads naming errors at once (two boards' exchanges) each read their own text.
TEST(LinkvexTexts, EachThreadReadsItsOwnText) {
    // Atomic because both threads may set it.
    std::atomic<bool> wrong{false};
    const auto name = [&](int32_t code, const std::string& text) {
        for (int i = 0; i < 2000; ++i)
            if (LVX_CvtErrMsg(code) != text) wrong = true;
    };
    std::thread a(name, -7, "Operation timed out");
    std::thread b(name, -9, "Pipe error");
    a.join();
    b.join();
    EXPECT_FALSE(wrong);
}

}  // namespace
