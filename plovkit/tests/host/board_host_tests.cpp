// A host of the SDK as the main program is one: libPlovkit.so loaded by path, its board command and
// identity exports bound by name and run on simulated boards, with null and stale handles.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

#include "boardsim.h"
#include "plovkit.h"

namespace {

struct Sdk {
    void* lib = nullptr;
    template <class F>
    F* bind(const char* name) {
        void* f = dlsym(lib, name);
        EXPECT_NE(f, nullptr) << name;
        return reinterpret_cast<F*>(f);
    }
#define SDK_FN(name) decltype(&::name) name = bind<std::remove_pointer_t<decltype(&::name)>>(#name)
    Sdk() : lib(dlopen(MV_DIST_DIR "/libPlovkit.so", RTLD_NOW | RTLD_LOCAL)) {}
    bool ok = lib != nullptr;
    SDK_FN(DSK_Init);
    SDK_FN(DSK_Deinit);
    SDK_FN(DSK_Mute);
    SDK_FN(DSK_GetErrorCode);
    SDK_FN(DSK_SetLoggingCallback);
    SDK_FN(DSK_SetStmFirmwareIdent);
    SDK_FN(DSK_SetUsbRawDataSize);
    SDK_FN(DSK_IndentifyBoard);
    SDK_FN(DSK_ReadBoardCalib);
    SDK_FN(DSK_ReadProbe);
    SDK_FN(DSK_ReadBoard);
    SDK_FN(DSK_ReadBoardStd);
    SDK_FN(DSK_WriteProbe);
    SDK_FN(DSK_WriteBoard);
    SDK_FN(DSK_WriteBoardStd);
    SDK_FN(DSK_WriteBoardCalib);
    SDK_FN(DSK_ScanDevice);
    SDK_FN(DSK_Connect);
    SDK_FN(DSK_ScanAndConnect);
    SDK_FN(DSK_SetAudioEnabled);
    SDK_FN(DSK_DisconnectAndClose);
    SDK_FN(DSK_GetSN);
    SDK_FN(DSK_GetBoardSerialNumber);
    SDK_FN(DSK_CheckConnection);
    SDK_FN(DSK_GetDeviceHandleBySN);
    SDK_FN(DSK_GetDeviceHandle);
    SDK_FN(DSK_GetDeviceIndex);
    SDK_FN(DSK_GetUsbDescriptors);
    SDK_FN(DSK_GetFirmwareVersion);
    SDK_FN(DSK_SetParam);
    SDK_FN(DSK_FlowSensorAutoZeroAdjust);
    SDK_FN(XGRID_Init);
    SDK_FN(DSK_GetParam);
    SDK_FN(DSK_ReadHeaderData);
    SDK_FN(DSK_Write);
    SDK_FN(DSK_Read);
    SDK_FN(DSK_Request);
    SDK_FN(DSK_SetWatchDogInterval);
    SDK_FN(DSK_StartMeasuring);
    SDK_FN(DSK_StopMeasuring);
#undef SDK_FN
};

Sdk& sdk() {
    static Sdk* s = new Sdk;  // loaded once, as the main program loads it
    return *s;
}

// A text out: the characters before the untouched filler.
struct Text {
    std::array<char, 600> b;
    int32_t length = -5;
    Text() { b.fill('\x7F'); }
    std::string str() const {
        return length >= 0 ? std::string(b.data(), static_cast<size_t>(length)) : "";
    }
    bool noZero() const { return length >= 0 && b[static_cast<size_t>(length)] == '\x7F'; }
};

class BoardHost : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(sdk().ok) << dlerror();
        boards({boardsim::BoardConfig::firmware7(0), boardsim::BoardConfig::firmware7(1)});
        ASSERT_EQ(sdk().DSK_Mute(1), 0);
        ASSERT_EQ(sdk().DSK_Init(), 0);
        ASSERT_EQ(sdk().DSK_SetStmFirmwareIdent(5), 0);
        ASSERT_EQ(sdk().DSK_SetUsbRawDataSize(2000, 2000, 0, 512), 0);
    }
    void TearDown() override {
        sdk().DSK_DisconnectAndClose();
        sdk().DSK_Deinit();
        boardsim::Bench::instance().clear();
    }
    static void boards(std::vector<boardsim::BoardConfig> c) {
        boardsim::Bench::instance().configure(std::move(c));
        boardsim::Bench::instance().setSpeed(20.0);
    }
    std::shared_ptr<boardsim::Board> board(size_t i) {
        return boardsim::Bench::instance().board(i);
    }
    int32_t last() { return sdk().DSK_GetErrorCode(); }
};

// Every handle-taking export refuses null and stale handles before any board traffic.
TEST_F(BoardHost, NullAndStaleHandlesAreRefused) {
    Sdk& s = sdk();
    ASSERT_EQ(s.DSK_ScanAndConnect(), 2);
    void* stale = s.DSK_GetDeviceHandle(0);
    ASSERT_NE(stale, nullptr);
    ASSERT_EQ(s.DSK_ScanAndConnect(), 2);  // a new scan issues new handles
    ASSERT_NE(s.DSK_GetDeviceHandle(0), stale);
    board(0)->clearReceived();

    float values[49];
    int32_t count = -3;
    Text t;
    struct Row {
        const char* name;
        int32_t (*call)(void* h, float* v, int32_t* c, Text& t);
        int32_t null, stale;
    };
    const Row rows[] = {
        {"DSK_IndentifyBoard",
         [](void* h, float*, int32_t*, Text&) { return sdk().DSK_IndentifyBoard(h); }, -2797,
         -2797},
        {"DSK_ReadBoardCalib",
         [](void* h, float* v, int32_t* c, Text&) { return sdk().DSK_ReadBoardCalib(h, v, c); },
         -2797, -2797},
        {"DSK_ReadProbe",
         [](void* h, float* v, int32_t* c, Text&) { return sdk().DSK_ReadProbe(h, v, c); }, -2797,
         -2797},
        {"DSK_ReadBoard",
         [](void* h, float* v, int32_t* c, Text&) { return sdk().DSK_ReadBoard(h, v, c); }, -2797,
         -2797},
        {"DSK_ReadBoardStd",
         [](void* h, float* v, int32_t* c, Text&) { return sdk().DSK_ReadBoardStd(h, v, c); },
         -2797, -2797},
        {"DSK_WriteProbe", [](void* h, float*, int32_t*, Text&) { return sdk().DSK_WriteProbe(h); },
         -2797, -2797},
        {"DSK_WriteBoard", [](void* h, float*, int32_t*, Text&) { return sdk().DSK_WriteBoard(h); },
         -2797, -2797},
        {"DSK_WriteBoardStd",
         [](void* h, float*, int32_t*, Text&) { return sdk().DSK_WriteBoardStd(h); }, -2797, -2797},
        {"DSK_WriteBoardCalib",
         [](void* h, float*, int32_t*, Text&) { return sdk().DSK_WriteBoardCalib(h); }, -2797,
         -2797},
        {"DSK_Connect", [](void* h, float*, int32_t*, Text&) { return sdk().DSK_Connect(h); },
         -2797, -2797},
        {"DSK_SetAudioEnabled",
         [](void* h, float*, int32_t*, Text&) { return sdk().DSK_SetAudioEnabled(h, 1, 0); }, -2797,
         -2797},
        {"DSK_GetSN",
         [](void* h, float*, int32_t*, Text& t) {
             return sdk().DSK_GetSN(h, t.b.data(), &t.length);
         },
         -2797, -2796},
        {"DSK_GetBoardSerialNumber",
         [](void* h, float*, int32_t*, Text& t) {
             return sdk().DSK_GetBoardSerialNumber(h, t.b.data(), &t.length);
         },
         -2797, -2797},
        {"DSK_GetDeviceIndex",
         [](void* h, float*, int32_t*, Text&) { return sdk().DSK_GetDeviceIndex(h); }, -2797, -2},
        {"DSK_GetUsbDescriptors",
         [](void* h, float*, int32_t*, Text& t) {
             return sdk().DSK_GetUsbDescriptors(h, t.b.data(), &t.length, nullptr, nullptr, nullptr,
                                                nullptr);
         },
         -2797, -2797},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        for (void* h : {static_cast<void*>(nullptr), stale}) {
            count = -3;
            t = Text();
            EXPECT_EQ(r.call(h, values, &count, t), h ? r.stale : r.null);
            EXPECT_EQ(count, -3);     // no values handed out
            EXPECT_EQ(t.length, -5);  // no text handed out
        }
    }
    // The check of the data pipe refuses both and writes nothing into the caller's buffer.
    Text c;
    EXPECT_EQ(s.DSK_CheckConnection(nullptr, c.b.data()), -2797);
    EXPECT_EQ(s.DSK_CheckConnection(stale, c.b.data()), -2797);
    EXPECT_EQ(c.b, Text().b);
    // The version of a stale handle: refused, nothing copied, length 0.
    Text v;
    EXPECT_EQ(s.DSK_GetFirmwareVersion(nullptr, v.b.data(), &v.length), -2797);
    EXPECT_EQ(v.length, -5);
    EXPECT_EQ(s.DSK_GetFirmwareVersion(stale, v.b.data(), &v.length), -2797);
    EXPECT_EQ(last(), -2797);
    EXPECT_EQ(v.length, 0);
    EXPECT_EQ(v.b, Text().b);
    EXPECT_TRUE(board(0)->received().empty());
}

// Identity queries on two connected boards.
TEST_F(BoardHost, IdentityQueries) {
    Sdk& s = sdk();
    ASSERT_EQ(s.DSK_ScanAndConnect(), 2);
    EXPECT_GE(last(), 0);  // the parameter conversion's code
    void* h0 = s.DSK_GetDeviceHandle(0);
    void* h1 = s.DSK_GetDeviceHandle(1);
    ASSERT_NE(h0, nullptr);
    ASSERT_NE(h1, nullptr);
    EXPECT_EQ(s.DSK_GetDeviceHandle(2), nullptr);  // index = device count (dialog muted)
    EXPECT_EQ(s.DSK_GetDeviceHandle(-1), nullptr);
    EXPECT_EQ(s.DSK_GetDeviceIndex(h0), 0);
    EXPECT_EQ(s.DSK_GetDeviceIndex(h1), 1);

    Text sn;
    EXPECT_EQ(s.DSK_GetSN(h1, sn.b.data(), &sn.length), 0);
    EXPECT_EQ(sn.str(), "TRX_B_10111213-14151617-18191A1B");
    EXPECT_TRUE(sn.noZero());
    EXPECT_EQ(s.DSK_GetDeviceHandleBySN("TRX_B"), h1);
    EXPECT_EQ(s.DSK_GetDeviceHandleBySN(sn.str().c_str()), nullptr);  // only the board code matches
    EXPECT_EQ(s.DSK_GetDeviceHandleBySN("TRX_C"), nullptr);
    EXPECT_EQ(s.DSK_GetDeviceHandleBySN(nullptr), nullptr);

    Text version;
    board(0)->clearReceived();
    EXPECT_EQ(s.DSK_GetFirmwareVersion(h0, version.b.data(), &version.length), 0);
    EXPECT_EQ(version.str(), "ATX: 1.2   STM: 7.0.3   Date: 01.02.2024 15:30:45");
    EXPECT_TRUE(version.noZero());
    EXPECT_TRUE(board(0)->received().empty());  // firmware-7 boards answer from memory

    Text m, p, n;
    EXPECT_GE(s.DSK_GetUsbDescriptors(h0, m.b.data(), &m.length, p.b.data(), &p.length, n.b.data(),
                                      &n.length),
              0);
    EXPECT_EQ(m.str(), "Morva");
    EXPECT_EQ(p.str(), "TRX Doppler board");
    EXPECT_EQ(n.str(), "TRX0000001");

    Text bsn;
    EXPECT_EQ(s.DSK_GetBoardSerialNumber(h1, bsn.b.data(), &bsn.length), 0);
    ASSERT_EQ(bsn.length, 8);
    const auto calib = board(1)->calibration();
    EXPECT_EQ(bsn.str(), std::string(reinterpret_cast<const char*>(calib.data() + 6), 8));
    EXPECT_TRUE(bsn.noZero());
    // A failed exchange is a failure and hands out nothing.
    board(1)->inject(boardsim::Fault::Io, 1);
    Text failed;
    EXPECT_LT(s.DSK_GetBoardSerialNumber(h1, failed.b.data(), &failed.length), 0);
    EXPECT_EQ(failed.length, 0);
    EXPECT_EQ(failed.b[0], '\x7F');

    Text c;
    EXPECT_EQ(s.DSK_CheckConnection(h0, c.b.data()), 0);
    EXPECT_EQ(std::string(c.b.data(), 35), "Connection OK. Read data timed out.");
    board(0)->inject(boardsim::Fault::Pipe, 1);
    Text pipe;
    EXPECT_EQ(s.DSK_CheckConnection(h0, pipe.b.data()), -9);
    EXPECT_EQ(std::string(pipe.b.data(), 22), "USB device pipe error.");
    board(0)->inject(boardsim::Fault::Overflow, 1);
    Text none;
    EXPECT_EQ(s.DSK_CheckConnection(h0, none.b.data()), -8);
    EXPECT_EQ(none.b[0], '\x7F');
}

// Board commands on connected boards: result per export.
TEST_F(BoardHost, BoardCommands) {
    Sdk& s = sdk();
    ASSERT_EQ(s.DSK_ScanAndConnect(), 2);
    void* h0 = s.DSK_GetDeviceHandle(0);
    void* h1 = s.DSK_GetDeviceHandle(1);
    float values[49] = {};
    int32_t count = 0;
    EXPECT_EQ(s.DSK_ReadBoard(h0, values, &count), 0);
    EXPECT_EQ(count, 49);
    count = -3;
    EXPECT_EQ(s.DSK_ReadBoard(h0, nullptr, &count), -2792);  // nowhere to hand the values
    EXPECT_EQ(count, -3);
    EXPECT_EQ(s.DSK_ReadBoardStd(h1, values, &count), 0);
    EXPECT_EQ(count, 49);
    EXPECT_EQ(s.DSK_ReadProbe(h0, values, &count), 0);
    EXPECT_EQ(s.DSK_ReadBoardCalib(h1, values, &count), 0);
    EXPECT_EQ(s.DSK_WriteBoard(h0), -2773);
    EXPECT_EQ(s.DSK_WriteBoardCalib(h1), -2773);
    EXPECT_EQ(s.DSK_SetAudioEnabled(h0, 1, 0), 0);
    EXPECT_EQ(s.DSK_SetAudioEnabled(h1, 0, 1), 0);
    // A failed measuring-loop write reaches the host.
    board(1)->inject(boardsim::Fault::Io, 1);
    EXPECT_EQ(s.DSK_SetAudioEnabled(h1, 1, 1), -1);
    EXPECT_EQ(last(), -1);
    EXPECT_EQ(s.DSK_Connect(h1), 0);
    ASSERT_EQ(s.DSK_SetStmFirmwareIdent(2), 0);
    EXPECT_EQ(s.DSK_Connect(h1), -2798);
    ASSERT_EQ(s.DSK_SetStmFirmwareIdent(5), 0);
    // A read that fails still hands out what earlier reads left.
    board(0)->inject(boardsim::Fault::NoAnswer, 1);
    count = 0;
    EXPECT_EQ(s.DSK_ReadBoard(h0, values, &count), -2782);
    EXPECT_EQ(count, 49);
    EXPECT_EQ(s.DSK_DisconnectAndClose(), 0);
    EXPECT_EQ(s.DSK_GetDeviceHandle(0), nullptr);
    EXPECT_EQ(s.DSK_ScanDevice(), 2);
    EXPECT_EQ(last(), 0);
    EXPECT_EQ(s.DSK_GetDeviceIndex(s.DSK_GetDeviceHandle(1)), 1);
}

// A board that fails to connect is not handed out as connected.
TEST_F(BoardHost, ScanAndConnectReportsAFailedBoard) {
    Sdk& s = sdk();
    std::vector<boardsim::BoardConfig> c{boardsim::BoardConfig::firmware7(0),
                                         boardsim::BoardConfig::firmware7(1)};
    c[0].hardwareStatus = 1;  // not OK: the connect refuses it
    boards(c);
    EXPECT_EQ(s.DSK_ScanAndConnect(), -2786);
    EXPECT_EQ(last(), -2786);
    boards({});
    EXPECT_EQ(s.DSK_ScanAndConnect(), 0);  // no board: nothing found, nothing failed
    EXPECT_EQ(last(), 0);
    EXPECT_EQ(s.DSK_ScanDevice(), 0);
    EXPECT_EQ(last(), -2790);
    boards({boardsim::BoardConfig::firmware7(0)});
    ASSERT_EQ(s.DSK_SetStmFirmwareIdent(8), 0);
    EXPECT_EQ(s.DSK_ScanAndConnect(), -2798);
}

// One bad answer of a board (lost, late, cut or refused) costs the one command it answered:
// what the board still sends for it is dropped, so the next commands find a clean pipe, and the
// connection check looks at the pipe as it is now.
TEST_F(BoardHost, OneBadAnswerCostsOneCommand) {
    Sdk& s = sdk();
    ASSERT_EQ(s.DSK_ScanAndConnect(), 2);
    void* h = s.DSK_GetDeviceHandle(0);
    struct Case {
        const char* what;
        boardsim::Fault fault;
        int value;
    };
    const Case cases[] = {
        {"lost", boardsim::Fault::NoAnswer, 0},
        {"late", boardsim::Fault::ReadTimeout, 0},
        {"cut", boardsim::Fault::ShortAnswer, 10},
        {"cut after its first bytes", boardsim::Fault::PartialTimeout, 30},
        {"refused", boardsim::Fault::RefusedStatus, 1},
    };
    float values[49];
    int32_t count = 0;
    char text[64];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        board(0)->inject(c.fault, 1, c.value);
        const int32_t failed = s.DSK_ReadBoard(h, values, &count);
        EXPECT_EQ(failed, -2782);
        EXPECT_EQ(last(), failed);
        EXPECT_EQ(s.DSK_ReadProbe(h, values, &count), 0);
        EXPECT_EQ(s.DSK_ReadBoardCalib(h, values, &count), 0);
        EXPECT_EQ(s.DSK_ReadBoard(h, values, &count), 0);
        EXPECT_EQ(s.DSK_WriteBoard(h), -2773);
        EXPECT_EQ(s.DSK_CheckConnection(h, text), 0);
        EXPECT_EQ(std::string(text, 35), "Connection OK. Read data timed out.");
    }
}

std::mutex gDrainsLock;
int gDrains = 0;  // pipes drained before a command, as the trace tells

void CountDrains(const char* line) {
    if (line && std::strstr(line, "left by a failed exchange")) {
        const std::lock_guard<std::mutex> held(gDrainsLock);
        ++gDrains;
    }
}

int Drains() {
    const std::lock_guard<std::mutex> held(gDrainsLock);
    return gDrains;
}

// A flow zero adjustment that sent nothing (no flow sensor on the connector) or read the board's
// answer whole leaves a clean pipe: the next command does not drain it. One whose exchange
// failed leaves the pipe to be drained.
TEST_F(BoardHost, AFlowZeroRefusalLeavesTheBoardsPipeClean) {
    boardsim::BoardConfig flow = boardsim::BoardConfig::firmware7(0);
    flow.scene.probes[0] = rawgen::Probe{2, 0x96};
    flow.flowZeroResult = 99;  // no outcome the SDK knows
    boards({flow, boardsim::BoardConfig::firmware7(1)});
    Sdk& s = sdk();
    ASSERT_EQ(s.DSK_ScanAndConnect(), 2);
    ASSERT_EQ(s.DSK_SetLoggingCallback(CountDrains), 0);
    struct Case {
        const char* what;
        int index;    // the board
        int refused;  // handshakes the board refuses: the adjustment's probe read's
        int32_t code;
        bool drained;
    };
    const Case cases[] = {
        {"a bubble probe on the connector", 1, 0, -2744, false},
        {"an answer of no known outcome", 0, 0, -2744, false},
        {"the connector's probe read refused", 0, 1, -2744, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* h = s.DSK_GetDeviceHandle(c.index);
        float values[49];
        int32_t count = 0;
        ASSERT_EQ(s.DSK_ReadProbe(h, values, &count), 0);
        const int before = Drains();
        if (c.refused > 0)
            board(static_cast<size_t>(c.index))->inject(boardsim::Fault::RefusedStatus, c.refused);
        EXPECT_EQ(s.DSK_FlowSensorAutoZeroAdjust(h, 1, 0), c.code);
        EXPECT_EQ(s.DSK_StartMeasuring(h), 0);
        EXPECT_EQ(s.DSK_StopMeasuring(h), 0);
        EXPECT_EQ(Drains() - before, c.drained ? 1 : 0);
    }
    s.DSK_SetLoggingCallback(nullptr);
}

// A probe read between two writes undoes nothing: the board answers it with its parameter set
// around the probe's record, so the second write sends the set the first one wrote. Where the
// board's set changed behind the SDK, the board fields the probe read refreshed do not count as
// read from it: the board write is refused until the board is read again.
TEST_F(BoardHost, AProbeReadBetweenTwoWritesUndoesNoChange) {
    Sdk& s = sdk();
    ASSERT_EQ(s.DSK_ScanAndConnect(), 2);
    void* h = s.DSK_GetDeviceHandle(0);
    float values[49];
    int32_t count = 0;
    ASSERT_EQ(s.DSK_ReadBoard(h, values, &count), 0);
    const float cycles = values[9], gain = values[16];
    ASSERT_NE(cycles, 3.0f);
    ASSERT_GT(std::fabs(gain - 20.0f), 1.0f);
    ASSERT_EQ(s.DSK_SetParam(9, 3.0f), 0);
    ASSERT_EQ(s.DSK_SetParam(16, 20.0f), 0);
    ASSERT_EQ(s.DSK_WriteBoard(h), -2773);
    const std::array<uint8_t, 256> written = board(0)->parameters();
    EXPECT_EQ(s.DSK_ReadProbe(h, values, &count), 0);
    EXPECT_EQ(values[9], 3.0f);
    EXPECT_NEAR(values[16], 20.0f, 0.01f);  // as the board's gain steps give it
    EXPECT_EQ(s.DSK_WriteBoard(h), -2773);
    EXPECT_EQ(board(0)->parameters(), written);
    ASSERT_EQ(s.DSK_ReadBoard(h, values, &count), 0);
    EXPECT_EQ(values[9], 3.0f);
    EXPECT_NEAR(values[16], 20.0f, 0.01f);  // as the board's gain steps give it

    // Another host put the board's first set back meanwhile.
    std::array<uint8_t, 256> other = boardsim::Board::defaultParameters(board(0)->config());
    board(0)->setParameters(other);
    EXPECT_EQ(s.DSK_ReadProbe(h, values, &count), 0);
    EXPECT_EQ(values[9], cycles);
    board(0)->clearReceived();
    EXPECT_EQ(s.DSK_WriteBoard(h), -2792);
    EXPECT_EQ(s.DSK_WriteBoardStd(h), -2792);
    EXPECT_TRUE(board(0)->received().empty());
    EXPECT_EQ(board(0)->parameters(), other);
    ASSERT_EQ(s.DSK_ReadBoard(h, values, &count), 0);
    EXPECT_EQ(s.DSK_WriteBoard(h), -2773);
    EXPECT_EQ(values[9], cycles);
}

// Values an export cannot take are refused with a code, also as last result, and change
// nothing: no board hears of them.
TEST_F(BoardHost, RefusedValuesAreReportedAsRefused) {
    // A flow sensor on board 0's connector 1, so that the adjustment at the end can run.
    boardsim::BoardConfig flow = boardsim::BoardConfig::firmware7(0);
    flow.scene.probes[0] = rawgen::Probe{2, 0x96};
    boards({flow, boardsim::BoardConfig::firmware7(1)});
    Sdk& s = sdk();
    ASSERT_EQ(s.DSK_ScanAndConnect(), 2);
    void* h = s.DSK_GetDeviceHandle(0);
    board(0)->clearReceived();
    struct Row {
        const char* what;
        int32_t (*call)(void* h);
    };
    const Row rows[] = {
        {"parameter 39", [](void*) { return sdk().DSK_SetParam(39, 1.0f); }},
        {"parameter 49", [](void*) { return sdk().DSK_SetParam(49, 1.0f); }},
        {"parameter -1", [](void*) { return sdk().DSK_SetParam(-1, 1.0f); }},
        {"identity 99", [](void*) { return sdk().DSK_SetStmFirmwareIdent(99); }},
        {"identity -1", [](void*) { return sdk().DSK_SetStmFirmwareIdent(-1); }},
        {"frame without samples", [](void*) { return sdk().DSK_SetUsbRawDataSize(0, 0, 0, 0); }},
        {"connector 9", [](void* d) { return sdk().DSK_FlowSensorAutoZeroAdjust(d, 9, -5); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_EQ(s.DSK_Mute(1), 0);  // last result 0
        EXPECT_EQ(r.call(h), -2792);
        EXPECT_EQ(last(), -2792);
    }
    EXPECT_TRUE(board(0)->received().empty());
    // Identity and layout were kept: the board still reads and measures.
    float values[49];
    int32_t count = 0;
    EXPECT_EQ(s.DSK_ReadBoard(h, values, &count), 0);
    EXPECT_EQ(s.DSK_FlowSensorAutoZeroAdjust(h, 1, 0), 0);
    // A grid that no memory holds is refused at once; one that fits is made.
    EXPECT_EQ(s.XGRID_Init("g", INT32_MAX, INT32_MAX, nullptr), -1);
    EXPECT_EQ(s.XGRID_Init("g", 2000000, 1, nullptr), -1);
    EXPECT_EQ(s.XGRID_Init("g", 1000, 20, nullptr), 0);
}

// The codes plovkit.h gives, against what the exports return: refusals of arguments (-2792,
// nothing sent), handles the scan does not hold, the confirmation code of writes, flags.
TEST_F(BoardHost, TheHeadersCodesAreWhatTheExportsReturn) {
    Sdk& s = sdk();
    ASSERT_EQ(s.DSK_ScanAndConnect(), 2);
    board(0)->clearReceived();
    struct Row {
        const char* what;
        int32_t (*call)(void* h);
        int32_t code;
        bool sends;  // the board hears of it
    };
    static float values[64];
    static int32_t count;
    static char text[600];
    static int32_t length;
    static uint8_t bytes[2048];
    static int32_t moved;
    static void* other;
    other = &count;  // no device of the scan
    const Row rows[] = {
        {"write board right after the scan", [](void* h) { return sdk().DSK_WriteBoard(h); }, -2792,
         false},
        {"write standard set right after the scan",
         [](void* h) { return sdk().DSK_WriteBoardStd(h); }, -2792, false},
        {"write probe right after the scan", [](void* h) { return sdk().DSK_WriteProbe(h); }, -2792,
         false},
        {"write calibration right after the scan",
         [](void* h) { return sdk().DSK_WriteBoardCalib(h); }, -2792, false},
        {"read board without values",
         [](void* h) { return sdk().DSK_ReadBoard(h, nullptr, &count); }, -2792, false},
        {"read probe without count",
         [](void* h) { return sdk().DSK_ReadProbe(h, values, nullptr); }, -2792, false},
        {"read calibration without values",
         [](void* h) { return sdk().DSK_ReadBoardCalib(h, nullptr, &count); }, -2792, false},
        {"read standard set without values",
         [](void* h) { return sdk().DSK_ReadBoardStd(h, nullptr, nullptr); }, -2792, false},
        {"serial number text without buffer",
         [](void* h) { return sdk().DSK_GetSN(h, nullptr, &length); }, -2792, false},
        {"serial number text of an unknown handle",
         [](void*) { return sdk().DSK_GetSN(other, text, &length); }, -2796, false},
        {"serial number text of no handle",
         [](void*) { return sdk().DSK_GetSN(nullptr, text, &length); }, -2797, false},
        {"device index of an unknown handle", [](void*) { return sdk().DSK_GetDeviceIndex(other); },
         -2, false},
        {"device index of no handle", [](void*) { return sdk().DSK_GetDeviceIndex(nullptr); },
         -2797, false},
        {"board serial without length",
         [](void* h) { return sdk().DSK_GetBoardSerialNumber(h, text, nullptr); }, -2792, false},
        {"firmware version without buffer",
         [](void* h) { return sdk().DSK_GetFirmwareVersion(h, nullptr, &length); }, -2792, false},
        {"header count above the buffer",
         [](void* h) { return sdk().DSK_ReadHeaderData(h, 0x42, 2000, bytes); }, -2792, false},
        {"negative header count",
         [](void* h) { return sdk().DSK_ReadHeaderData(h, 0x42, -1, bytes); }, -2792, false},
        {"header without buffer",
         [](void* h) { return sdk().DSK_ReadHeaderData(h, 0x42, 512, nullptr); }, -2792, false},
        {"parameter not a number", [](void*) { return sdk().DSK_SetParam(7, std::nanf("")); },
         -2792, false},
        {"parameter infinite", [](void*) { return sdk().DSK_SetParam(7, INFINITY); }, -2792, false},
        {"raw write without buffer",
         [](void* h) { return sdk().DSK_Write(h, nullptr, 64, &moved, 500, 0); }, -2792, false},
        {"raw read of a negative count",
         [](void* h) { return sdk().DSK_Read(h, bytes, -1, &moved, 500, 0); }, -2792, false},
        {"request without request bytes",
         [](void* h) { return sdk().DSK_Request(h, nullptr, 64, bytes, 64, 500, 0); }, -2792,
         false},
        {"read board", [](void* h) { return sdk().DSK_ReadBoard(h, values, &count); }, 0, true},
        {"write board after reading it", [](void* h) { return sdk().DSK_WriteBoard(h); }, -2773,
         true},
        {"watchdog interval", [](void* h) { return sdk().DSK_SetWatchDogInterval(h, 100); }, -2773,
         true},
        {"audio with flags 9, 9: on in the measuring loop",
         [](void* h) { return sdk().DSK_SetAudioEnabled(h, 9, 9); }, 0, true},
    };
    void* h = s.DSK_GetDeviceHandle(0);
    const float before = s.DSK_GetParam(7);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_EQ(s.DSK_Mute(1), 0);
        board(0)->clearReceived();
        EXPECT_EQ(r.call(h), r.code);
        EXPECT_EQ(!board(0)->received().empty(), r.sends);
        if (!r.sends) {
            EXPECT_EQ(s.DSK_GetParam(7), before);  // a refused value changed nothing
        }
    }
}

// A failed exchange's leftovers never reach the next one: the late handshake of a start that
// timed out is not read as frame bytes, and what follows a cut answer of the stop's handshake
// does not fail the next command.
TEST_F(BoardHost, LeftoversOfAFailedStartOrStopAreDroppedBeforeTheNextExchange) {
    Sdk& s = sdk();
    ASSERT_EQ(s.DSK_ScanAndConnect(), 2);
    void* h = s.DSK_GetDeviceHandle(0);
    board(0)->inject(boardsim::Fault::ReadTimeout);  // the handshake comes after its time-out
    EXPECT_EQ(s.DSK_StartMeasuring(h), -2794);
    ASSERT_TRUE(board(0)->streaming());
    std::vector<uint8_t> frame(4512);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        int32_t got = 0;
        EXPECT_EQ(s.DSK_Read(h, frame.data(), 4512, &got, 2000, 0), 0);
        EXPECT_EQ(got, 4512);
        EXPECT_NE(frame[0], 0xFC);  // not a handshake
    }
    board(0)->inject(boardsim::Fault::ShortAnswer, 1, 10);
    EXPECT_EQ(s.DSK_StopMeasuring(h), -2745);
    float values[49];
    int32_t count = 0;
    EXPECT_EQ(s.DSK_ReadBoard(h, values, &count), 0);
    EXPECT_EQ(s.DSK_ReadProbe(h, values, &count), 0);
}

// Without the service form (before DSK_Init, after DSK_Deinit).
TEST_F(BoardHost, WithoutTheServiceForm) {
    Sdk& s = sdk();
    ASSERT_EQ(s.DSK_ScanAndConnect(), 2);
    void* h0 = s.DSK_GetDeviceHandle(0);
    ASSERT_EQ(s.DSK_Deinit(), 0);
    float values[49];
    int32_t count = -3;
    EXPECT_EQ(s.DSK_ReadProbe(h0, values, &count), -2799);
    EXPECT_EQ(count, -3);
    EXPECT_EQ(s.DSK_ScanAndConnect(), -2799);
    s.DSK_ScanDevice();
    EXPECT_EQ(last(), -2799);
    EXPECT_EQ(s.DSK_Connect(h0), -2799);
    Text v;
    EXPECT_EQ(s.DSK_GetFirmwareVersion(h0, v.b.data(), &v.length), -2799);
    EXPECT_EQ(v.length, -5);
    EXPECT_EQ(s.DSK_DisconnectAndClose(), 0);
}

}  // namespace
