// What a fixed sequence of exports does on simulated boards, as one text: every call with its
// result and the values it handed out, every trace record, and every message each board received.
// The text is kept beside the tests and must not change unless a change of behaviour is meant;
// MV_REWRITE_EXCHANGE_RECORDS=1 writes it anew from the library as it is.
// The SDK build (MV_SDK_LIBRARY, MV_SDK_BUILD) is loaded by path as a host loads it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "boardsim.h"

namespace {

using LogFn = void (*)(const char*);

std::mutex gTraceLock;
std::vector<std::string> gTrace;

// A record without what differs from run to run: the logger's time and thread (also of the
// transport's records inside the SDK's), the window log's time stamp, dates, durations, source
// line numbers, object addresses, trailing line ends. A long record keeps its head and a hash of
// the whole, so that the kept text stays small and still tells every change.
std::string Normal(std::string line) {
    static const std::regex head(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} ([A-Z]+):\d*)");
    static const std::regex stamp(R"(\[\d{2}-\d{2}-\d{4} \d{2}:\d{2}:\d{2}\.\d{3}\])");
    static const std::regex date(R"(\d{4}-\d{2}-\d{2})");
    static const std::regex took(R"(took [0-9.e+-]+ ms)");
    static const std::regex lineNo(R"(:\d+ - )");
    static const std::regex address(R"(0x[0-9a-fA-F]{6,})");
    line = std::regex_replace(line, head, "$1");
    line = std::regex_replace(line, stamp, "[stamp]");
    line = std::regex_replace(line, date, "[date]");
    line = std::regex_replace(line, took, "took # ms");
    line = std::regex_replace(line, lineNo, ":# - ");
    line = std::regex_replace(line, address, "0x#");
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    constexpr size_t kKept = 120;
    if (line.size() > kKept) {
        uint64_t h = 1469598103934665603ull;  // FNV-1a
        for (unsigned char c : line) h = (h ^ c) * 1099511628211ull;
        char tail[64];
        std::snprintf(tail, sizeof tail, " ... [%zu bytes, %016llx]", line.size(),
                      static_cast<unsigned long long>(h));
        line = line.substr(0, kKept) + tail;
    }
    return line;
}

void OnTrace(const char* line) {
    std::lock_guard lk(gTraceLock);
    gTrace.push_back(Normal(line ? line : ""));
}

struct Library {
    void* lib = dlopen(MV_SDK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    template <class F>
    F* fn(const char* name) const {
        return lib ? reinterpret_cast<F*>(dlsym(lib, name)) : nullptr;
    }
};

Library& Sdk() {
    static Library* l = new Library;  // loaded once per process, as a host loads it
    return *l;
}

constexpr bool kOlder = std::string_view(MV_SDK_BUILD) == "plovset";

class Recorder {
  public:
    // "call <what> -> <result>" and the trace records written during it.
    void Call(const std::string& what, int32_t result) {
        out_ << "call " << what << " -> " << result << "\n";
        Flush();
    }
    void Values(const char* what, const float* v, int32_t n) {
        out_ << "  " << what;
        for (int32_t i = 0; i < n; ++i) {
            char b[32];
            std::snprintf(b, sizeof b, " %g", static_cast<double>(v[i]));
            out_ << b;
        }
        out_ << "\n";
    }
    void Text(const char* what, const char* t, int32_t n) {
        out_ << "  " << what << " \"" << std::string(t, static_cast<size_t>(n < 0 ? 0 : n))
             << "\"\n";
    }
    void Flush() {
        std::vector<std::string> lines;
        {
            std::lock_guard lk(gTraceLock);
            lines.swap(gTrace);
        }
        for (const std::string& l : lines) out_ << "  trace " << l << "\n";
    }
    void Received(size_t index, const boardsim::Board& board) {
        out_ << "board " << index << " received\n";
        for (const std::vector<uint8_t>& m : board.received()) {
            out_ << "  " << m.size() << ":";
            for (uint8_t b : m) {
                char h[4];
                std::snprintf(h, sizeof h, "%02x", b);
                out_ << h;
            }
            out_ << "\n";
        }
    }
    std::string str() const { return out_.str(); }

  private:
    std::ostringstream out_;
};

// The sequence: set-up, scan and connect, then on the second board every board command, audio,
// watchdog, header, flow zero, start and stop, after one read on the first board; tear-down.
std::string RunSequence(bool oldProtocol) {
    Library& s = Sdk();
    Recorder r;
    std::vector<boardsim::BoardConfig> boards;
    for (int i = 0; i < 2; ++i)
        boards.push_back(oldProtocol ? boardsim::BoardConfig::oldBoard(i)
                                     : boardsim::BoardConfig::firmware7(i));
    boardsim::Bench::instance().configure(boards);
    boardsim::Bench::instance().setSpeed(20.0);

    using V = int32_t();
    using I = int32_t(int32_t);
    using D = int32_t(void*);
    using Rd = int32_t(void*, float*, int32_t*);
    using Tx = int32_t(void*, char*, int32_t*);
    s.fn<int32_t(LogFn)>("DSK_SetLoggingCallback")(OnTrace);
    r.Call("DSK_Mute(0)", s.fn<int32_t(uint8_t)>("DSK_Mute")(0));
    r.Call("DSK_Init", s.fn<V>("DSK_Init")());
    const int32_t identity = oldProtocol ? 6 : 5;
    r.Call("DSK_SetStmFirmwareIdent(" + std::to_string(identity) + ")",
           s.fn<I>("DSK_SetStmFirmwareIdent")(identity));
    if (!oldProtocol)
        r.Call("DSK_SetUsbRawDataSize(2000, 2000, 0, 512)",
               s.fn<int32_t(int32_t, int32_t, int32_t, int32_t)>("DSK_SetUsbRawDataSize")(
                   2000, 2000, 0, 512));
    r.Call("DSK_SetUsbTimeoutMilliSec(500)",
           s.fn<int32_t(uint32_t)>("DSK_SetUsbTimeoutMilliSec")(500));
    r.Call("DSK_ScanAndConnect", s.fn<V>("DSK_ScanAndConnect")());
    void* h0 = s.fn<void*(int32_t)>("DSK_GetDeviceHandle")(0);
    void* h1 = s.fn<void*(int32_t)>("DSK_GetDeviceHandle")(1);
    r.Call("DSK_GetDeviceHandle(0, 1) null", (h0 == nullptr) + 2 * (h1 == nullptr));

    float values[64];
    float board[64], standard[64], probe[64], calib[64];
    int32_t count = -1;
    char text[300];
    int32_t length = -1;
    const auto text0 = [&] {
        std::memset(text, 0, sizeof text);
        length = -1;
    };
    const auto read = [&](const char* name, void* h, float* keep) {
        std::fill(std::begin(values), std::end(values), -1.0f);
        count = -1;
        r.Call(std::string(name), s.fn<Rd>(name)(h, values, &count));
        r.Values("values", values, count > 0 && count <= 64 ? count : 0);
        if (keep) std::copy(std::begin(values), std::end(values), keep);
    };
    const auto write = [&](const char* name, void* h, const float* v) {
        if constexpr (kOlder)
            r.Call(name, s.fn<int32_t(void*, const float*, int32_t)>(name)(h, v, 49));
        else
            r.Call(name, s.fn<D>(name)(h));
    };

    if (!oldProtocol && !kOlder) r.Call("DSK_IndentifyBoard", s.fn<D>("DSK_IndentifyBoard")(h1));
    text0();
    r.Call("DSK_GetSN", s.fn<Tx>("DSK_GetSN")(h1, text, &length));
    r.Text("sn", text, length);
    text0();
    r.Call("DSK_GetFirmwareVersion", s.fn<Tx>("DSK_GetFirmwareVersion")(h1, text, &length));
    r.Text("version", text, length);
    read("DSK_ReadBoard", h0, nullptr);
    read("DSK_ReadBoardCalib", h1, calib);
    read("DSK_ReadProbe", h1, probe);
    read("DSK_ReadBoard", h1, board);
    read("DSK_ReadBoardStd", h1, standard);
    write("DSK_WriteBoard", h1, board);
    write("DSK_WriteBoardStd", h1, standard);
    write("DSK_WriteProbe", h1, probe);
    write("DSK_WriteBoardCalib", h1, calib);
    if (!oldProtocol) {
        using Audio = int32_t(void*, uint8_t, uint8_t);
        r.Call("DSK_SetAudioEnabled(1, 0)", s.fn<Audio>("DSK_SetAudioEnabled")(h1, 1, 0));
        r.Call("DSK_SetAudioEnabled(0, 0)", s.fn<Audio>("DSK_SetAudioEnabled")(h1, 0, 0));
        r.Call("DSK_SetWatchDogInterval(100)",
               s.fn<int32_t(void*, uint16_t)>("DSK_SetWatchDogInterval")(h1, 100));
        r.Call("DSK_FlowSensorAutoZeroAdjust(1, 0)",
               s.fn<int32_t(void*, uint8_t, int32_t)>("DSK_FlowSensorAutoZeroAdjust")(h1, 1, 0));
    }
    r.Call("DSK_StartMeasuring", s.fn<D>("DSK_StartMeasuring")(h1));
    r.Call("DSK_StopMeasuring", s.fn<D>("DSK_StopMeasuring")(h1));
    if (!oldProtocol) {
        uint8_t header[512];
        std::memset(header, 0, sizeof header);
        r.Call("DSK_ReadHeaderData(0x42, 512)", s.fn<int32_t(void*, uint8_t, int32_t, uint8_t*)>(
                                                    "DSK_ReadHeaderData")(h1, 0x42, 512, header));
    }
    r.Call("DSK_DisconnectAndClose", s.fn<V>("DSK_DisconnectAndClose")());
    r.Call("DSK_Deinit", s.fn<V>("DSK_Deinit")());
    r.Flush();
    for (size_t i = 0; i < 2; ++i) r.Received(i, *boardsim::Bench::instance().board(i));
    s.fn<int32_t(LogFn)>("DSK_SetLoggingCallback")(nullptr);
    boardsim::Bench::instance().clear();
    return r.str();
}

std::string FixturePath(bool oldProtocol) {
    return std::string(MV_FIXTURE_DIR) + "/exchanges_" + MV_SDK_BUILD +
           (oldProtocol ? "_old" : "_fw7") + ".txt";
}

// The record is the kept one, line for line (so that a failure names the first line that
// differs); MV_REWRITE_EXCHANGE_RECORDS=1 writes it anew instead.
void ExpectKept(bool oldProtocol, const std::string& got) {
    const std::string path = FixturePath(oldProtocol);
    if (const char* w = std::getenv("MV_REWRITE_EXCHANGE_RECORDS"); w && std::string(w) == "1") {
        std::ofstream(path, std::ios::binary) << got;
        GTEST_SKIP() << "written " << path;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::stringstream kept;
    kept << in.rdbuf();
    std::istringstream a(kept.str()), b(got);
    std::string la, lb;
    int line = 0;
    while (true) {
        const bool ea = !std::getline(a, la), eb = !std::getline(b, lb);
        ++line;
        if (ea && eb) break;
        ASSERT_EQ(la, lb) << path << " line " << line;
    }
}

class ExchangeRecord : public ::testing::TestWithParam<bool> {};

// The record of the sequence is the kept one.
TEST_P(ExchangeRecord, SequenceGivesTheKeptRecord) {
    ASSERT_NE(Sdk().lib, nullptr) << dlerror();
    const bool oldProtocol = GetParam();
    ExpectKept(oldProtocol, RunSequence(oldProtocol));
}

// One process running the sequence on either protocol after the other (DSK_Deinit, then
// DSK_Init again) gets each record as a fresh process gets it.
TEST(ExchangeRecords, BothProtocolsInOneProcessGiveTheKeptRecords) {
    ASSERT_NE(Sdk().lib, nullptr) << dlerror();
    for (const bool oldProtocol : {false, true, false}) {
        SCOPED_TRACE(oldProtocol ? "old protocol" : "firmware 7");
        ExpectKept(oldProtocol, RunSequence(oldProtocol));
        if (HasFatalFailure() || IsSkipped()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Protocols, ExchangeRecord, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "OldProtocol" : "Firmware7"; });

}  // namespace
