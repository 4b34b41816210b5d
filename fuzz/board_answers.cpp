// A board's answers to the SDK's exchanges, rewritten by the input on their way through the
// simulated transport: connect, board, standard set, probe and calibration reads, header data,
// the board, probe and calibration writes and the watchdog interval with their confirmations,
// through the exports a host calls, in either protocol. The first byte chooses the protocol
// (even: firmware 7, odd: the old one); each answer then takes what the rest of the input gives
// it (kept, bytes changed, cut or lengthened, replaced or lost) until the input ends. Board time
// runs fast, so an answer lost or cut where the SDK waits for more costs a time-out of
// milliseconds.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "ADC_detail.h"
#include "Globalvariables.h"
#include "board_exchanges.h"
#include "boardsim.h"
#include "dialogs.h"
#include "forms.h"
#include "fuzz_support.h"
#include "linkvex.h"
#include "plovkit.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The input after the protocol byte, read from the front.
struct Script {
    const uint8_t* data = nullptr;
    size_t size = 0, at = 0;
    bool more() const { return at < size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    // Below `below`: one byte where that is enough, else two.
    size_t number(size_t below) {
        if (below == 0) return 0;
        const size_t n = below <= 256 ? byte() : size_t(byte()) << 8 | byte();
        return n % below;
    }
};
Script script;

// One answer as the input has it; false: lost.
bool rewrite(Bytes& a) {
    if (!script.more()) return true;
    switch (script.byte() % 5) {
        case 0:  // genuine
            break;
        case 1: {  // a few bytes changed
            const int n = script.byte() % 8 + 1;
            for (int i = 0; i < n && !a.empty(); ++i) {
                const size_t at = script.number(a.size());
                a[at] = script.byte();
            }
            break;
        }
        case 2: {  // cut or lengthened
            const size_t n = script.number(a.size() + 130);
            a.resize(n, script.byte());
            break;
        }
        case 3: {  // replaced
            const size_t n = std::min(script.number(a.size() + 130), script.size - script.at);
            a.assign(script.data + script.at, script.data + script.at + n);
            script.at += n;
            break;
        }
        default:
            return false;
    }
    return true;
}

void exchanges(bool old) {
    DSK_ScanDevice();
    void* h = DSK_GetDeviceHandle(0);
    if (!h) return;
    std::array<float, 256> values{};
    std::array<uint8_t, 1024> header{};
    std::array<char, 256> text{};
    int32_t count = 0, length = int32_t(text.size());
    DSK_Connect(h);
    DSK_GetSN(h, text.data(), &length);
    length = int32_t(text.size());
    // The old boards' revision is read 50 ms after its request: not here.
    if (!old) DSK_GetFirmwareVersion(h, text.data(), &length);
    DSK_ReadBoard(h, values.data(), &count);
    DSK_ReadBoardStd(h, values.data(), &count);
    DSK_ReadProbe(h, values.data(), &count);
    DSK_ReadBoardCalib(h, values.data(), &count);
    DSK_GetLastProbeStatus();
    DSK_ReadHeaderData(h, 0x42, 512, header.data());
    if (old) {
        // The service form pauses half a second after an old board's write; its exchange alone:
        // a block of 64 bytes that carries its length.
        std::array<uint8_t, 64> block{};
        block[1] = 64;
        boardcore::WriteOldParameterSet(Globalvariables::DeviceSlots[0], block.data(), 64, false,
                                        500, {});
    } else {
        DSK_WriteBoard(h);
    }
    DSK_WriteProbe(h);
    DSK_WriteBoardCalib(h);
    DSK_SetWatchDogInterval(h, 300);
}

void answerOk() {
    ui::Responder::Reset();
    ui::Responder::SetHandler([](const ui::DialogRequest& r) -> std::optional<ui::DialogAnswer> {
        if (r.kind == ui::DialogKind::Message) return ui::DialogAnswer::Result(ui::mrOk);
        return std::nullopt;
    });
}

// One board of the protocol on a fresh bench, as the main program's start-up sets it.
void bench(bool old) {
    const int32_t identity = old ? 6 : 5;
    DSK_SetStmFirmwareIdent(identity);
    if (old)
        DSK_SetUsbRawDataSize(2048, 2048, 2048, 64);
    else
        DSK_SetUsbRawDataSize(2000, 2000, 0, 512);
    boardsim::Bench::instance().configure(
        {old ? boardsim::BoardConfig::oldBoard(0, 6) : boardsim::BoardConfig::firmware7(0)});
    boardsim::Bench::instance().setSpeed(1000.0);
}

}  // namespace

void fuzzInit() {
    ui::Application::SetGuiThread();
    answerOk();
    adc::HostFolderOverride() = fuzz::workDir().string();
    DSK_SetLoggingCallback(nullptr);
    DSK_Mute(1);
    bench(false);
    if (DSK_Init() != 0) std::abort();
    DSK_SetUsbTimeoutMilliSec(500);
}

void fuzzSeeds(const std::filesystem::path& dir) {
    // Per protocol: every answer genuine; then for each answer of the genuine run, the answers
    // before it genuine and it lost, or refused (status byte 10), or cut to a short packet.
    for (const char protocol : {'\0', '\1'}) {
        const std::string name = protocol ? "old_" : "fw7_";
        bench(protocol != 0);
        size_t answers = 0;
        boardsim::Bench::instance().board(0)->rewriteAnswers([&](Bytes&) {
            ++answers;
            return true;
        });
        exchanges(protocol != 0);
        fuzz::seed(dir, name + "genuine", std::string(1, protocol));
        for (size_t i = 0; i < answers; ++i) {
            const std::string before = std::string(1, protocol) + std::string(i, '\0');
            const std::string n = std::to_string(i);
            fuzz::seed(dir, name + n + "_lost", before + '\4');
            fuzz::seed(dir, name + n + "_refused", before + std::string{1, 0, 10, 1});
            fuzz::seed(dir, name + n + "_cut", before + std::string{2, 12, 0});
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    answerOk();
    bench(data[0] % 2 == 1);
    script = {data + 1, size - 1, 0};
    boardsim::Bench::instance().board(0)->rewriteAnswers(rewrite);
    exchanges(data[0] % 2 == 1);
    boardsim::Bench::instance().board(0)->rewriteAnswers({});
    return 0;
}
