#pragma once
// Simulated boards through the real transport, the SDK's global state, a scripted dialog
// responder and the captured trace lines.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ControlPanelDlg.h"
#include "DataExplorer.h"
#include "Globalvariables.h"
#include "R4O3_GlobalVars.h"
#include "boardsim.h"
#include "linkvex.h"
#include "ui.h"

struct TraceLine {
    std::string level;
    std::string source;
    std::string tag;
    std::string message;
    int line = 0;
};

// All trace lines since the fixture started (or since clearTrace).
std::vector<TraceLine> traceLines();
void clearTrace();
// Called with every trace record as it is written (on the writing thread); empty to stop.
void setTraceHook(std::function<void(const std::string&)> hook);
// One trace line of a source and tag as the tests compare it: level, line number, message.
struct NumberedLine {
    std::string level;
    int line = 0;
    std::string message;
    bool operator==(const NumberedLine&) const = default;
    friend void PrintTo(const NumberedLine& l, std::ostream* os) {
        *os << "{" << l.level << " " << l.line << " \"" << l.message << "\"}";
    }
};
std::vector<NumberedLine> numberedLines(const std::string& source, const std::string& tag);

// Messages of one source and tag (any level when level is empty).
std::vector<std::string> messages(const std::string& source, const std::string& tag,
                                  const std::string& level = "");

// A 64-byte request without data: 0xFC, two zero bytes, the code in bytes 3 to 62, 0xFD.
inline std::vector<uint8_t> Packet(uint8_t code) {
    std::vector<uint8_t> p(64, code);
    p[0] = 0xFC;
    p[1] = p[2] = 0;
    p[63] = 0xFD;
    return p;
}

// A request with a 16-bit checksum in bytes 1 (high) and 2 (low).
inline std::vector<uint8_t> WithChecksum(std::vector<uint8_t> p, uint16_t c) {
    p[1] = static_cast<uint8_t>(c >> 8);
    p[2] = static_cast<uint8_t>(c);
    return p;
}

// The 16-bit sum of n bytes.
inline uint16_t Sum(const uint8_t* d, size_t n) {
    uint32_t s = 0;
    for (size_t i = 0; i < n; ++i) s += d[i];
    return static_cast<uint16_t>(s);
}

class SdkBoards : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Attaches the boards, opens them and puts them into the device slots.
    void attach(std::vector<boardsim::BoardConfig> boards, double speed = 20.0);
    void attach(int n, double speed = 20.0);
    std::shared_ptr<boardsim::Board> board(size_t i) {
        return boardsim::Bench::instance().board(i);
    }
    RvUSB_Device handle(size_t i) { return Globalvariables::DeviceSlots[i].handle; }

    // Writes a request packet to board i (500 ms).
    int32_t send(size_t i, const Globalvariables::RequestPacket& p);
    // A watchdog interval write to board 0 up to its confirmation: the request with the block
    // checksum, its handshake, the data block; returns the checksum. Faults meant for the
    // confirmation go in through `beforeBlock`.
    uint16_t writeIntervalBlock(const std::function<void()>& beforeBlock = {});
    // The explorer window with its GUI log, made on demand.
    TFormDebugDataExplorer& explorer();
    // The control panel over a settings file in the test's own folder.
    TCtrlPanelDlg& panel();
    std::vector<std::string> guiLines();
    // Dialogs shown so far, by text.
    std::vector<std::string> dialogTexts(ui::DialogKind kind = ui::DialogKind::Message);

    std::string dir_;
};

// The same with the SDK's windows: their parameter set file lies in the test's folder, and the
// windows go at the end.
class SdkWindowsBoards : public SdkBoards {
  protected:
    void SetUp() override;
    void TearDown() override;
};
