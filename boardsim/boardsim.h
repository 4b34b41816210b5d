#pragma once
// Simulated measurement boards: the board side of the USB protocol behind Linkvex, with
// parameter, probe and calibration memory, the frame stream and fault injection.
// Results of the transfer calls are the USB library's codes (0, -1 .. -12).

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rawgen.h"

#define BOARDSIM_API __attribute__((visibility("default")))

namespace boardsim {

inline constexpr uint16_t kVendorId = 0x0483;
inline constexpr uint16_t kProductId = 0x5740;
inline constexpr uint8_t kEndpointIn = 0x81;
inline constexpr uint8_t kEndpointOut = 0x02;
inline constexpr int kPacket = 64;

enum UsbCode : int {
    kOk = 0,
    kErrIo = -1,
    kErrInvalidParam = -2,
    kErrAccess = -3,
    kErrNoDevice = -4,
    kErrNotFound = -5,
    kErrTimeout = -7,
    kErrOverflow = -8,
    kErrPipe = -9,
};

struct BOARDSIM_API BoardConfig {
    uint8_t identity = 5;  // 3, 5, 7 firmware-7 protocol; 1, 4, 6 old protocol
    rawgen::Layout layout = rawgen::Layout::firmware7();
    std::string name = "TRX_A";          // five characters of the connect answer
    std::array<uint8_t, 12> serial{};    // twelve serial bytes of the connect answer
    std::string manufacturer = "Morva";  // USB string descriptors
    std::string product = "TRX Doppler board";
    std::string serialNumber = "TRX0000001";
    uint8_t hardwareStatus = 250;  // connect answer byte 0
    uint8_t application = 1;
    uint8_t hardwareNumber = 1;
    uint8_t flowZeroResult = 250;  // byte 14 of the flow zero adjustment answer (250: adjusted)
    // ATX 1.2, STM 7.0.3, 01.02.2024 15:30:45
    std::array<uint8_t, 17> firmware{12,  70,  3,   '0', '1', '0', '2', '2', '0',
                                     '2', '4', '1', '5', '3', '0', '4', '5'};
    rawgen::Scene scene;  // the stream's signal and the probes on the connectors

    bool oldProtocol() const { return identity == 1 || identity == 4 || identity == 6; }

    // A healthy firmware-7 board for slot `index` (0..2): names "TRX_A".., bubble probe on C1
    // of colour 1, 3 or 2 (venous, middle, arterial).
    static BoardConfig firmware7(int index, uint8_t identity = 5);
    // An old-protocol board (identity 1, 4 or 6) with the 6208-byte frame.
    static BoardConfig oldBoard(int index, uint8_t identity = 6);
};

enum class Fault {
    ReadTimeout,          // next `count` reads: nothing arrives, -7 after the time-out
    WriteTimeout,         // next `count` writes are not taken: -7, count 0
    PartialTimeout,       // next read: `value` bytes arrive, then -7
    Pipe,                 // next `count` transfers: -9 (stalled endpoint)
    Io,                   // -1
    Overflow,             // -8 on the next read
    NotFound,             // -5 on the next read
    NoAnswer,             // the next `count` commands get no answer at all
    ShortAnswer,          // the next answer is cut to `value` bytes (default 10)
    ShortFrame,           // next `count` frames are cut to `value` bytes (default 3000)
    DamagedFrame,         // next `count` frames carry broken sync bytes
    WrongChecksum,        // next confirmation carries a wrong checksum
    RefusedStatus,        // next handshake carries status `value` (default 1)
    RefusedConfirmation,  // next confirmation carries status `value` (default 1)
    OpenFails,            // opening gives code `value` (default -3, access denied)
};

// A firmware-7 board takes the data of a write whose request it accepted as the next messages it
// receives, whatever they hold; data whose sum is not the one its request announced is refused
// in the confirmation (status 1, wrong checksum) and not stored.
class BOARDSIM_API Board {
  public:
    explicit Board(BoardConfig config);
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    const BoardConfig& config() const { return config_; }

    // ---- transport side (what Linkvex's simulated transport calls) ----
    bool present() const;
    int open();
    int write(uint8_t endpoint, const uint8_t* data, int length, int* transferred,
              unsigned timeoutMs);
    int read(uint8_t endpoint, uint8_t* data, int length, int* transferred, unsigned timeoutMs);

    // ---- test side ----
    void inject(Fault fault, int count = 1, int value = 0);
    void clearFaults();
    // Every answer the board puts on the wire from now on (handshakes, confirmations, records,
    // header data; not the frames) first passes `rewrite`, which may change, cut or lengthen
    // it, or lose it (false: nothing is sent). It runs under the board's lock and must not call
    // the board. Empty to stop.
    void rewriteAnswers(std::function<bool(std::vector<uint8_t>& answer)> rewrite);
    void unplug();  // transfers give -4 and the board leaves the enumeration
    void replug();
    bool streaming() const;
    uint32_t framesQueued() const;  // frames put on the wire since the last start
    uint32_t framesLost() const;    // frames dropped because the host did not read
    // Every OUT message the board received, in order (requests and data blocks).
    std::vector<std::vector<uint8_t>> received() const;
    void clearReceived();

    std::array<uint8_t, 256> parameters() const;
    void setParameters(const std::array<uint8_t, 256>& p);
    std::array<uint8_t, 256> standardSet() const;
    void setStandardSet(const std::array<uint8_t, 256>& p);
    // The flash holds no standard set: the old protocol's read answers with the empty-flash
    // frame (0xFC, 0x74 in byte 3, 0xFD) until a standard set is written.
    void eraseStandardSet();
    std::array<uint8_t, 256> probeMemory(int connector) const;  // connector 1 or 2
    std::array<uint8_t, 31> calibration() const;
    void setCalibration(const std::array<uint8_t, 31>& c);
    uint16_t watchdogInterval() const;
    uint8_t audio() const;

    // The parameter array of a healthy board: its probe record and a plausible measuring set-up
    // that converts back without warning; checksum in 52/53.
    static std::array<uint8_t, 256> defaultParameters(const BoardConfig& c);

  private:
    struct Message {
        std::vector<uint8_t> bytes;
        bool frame = false;
    };
    struct FaultState {
        int count = 0;
        int value = 0;
    };
    struct DataPhase {
        uint8_t command = 0;
        uint16_t announced = 0;
        size_t needed = 0;  // 0: length comes from the data (old protocol)
        std::vector<uint8_t> data;
    };

    bool take(Fault f, int* value = nullptr);  // consumes one count of a fault
    void queue(std::vector<uint8_t> bytes, bool frame = false);
    void queueAnswer(std::vector<uint8_t> bytes);
    void refillStream(double nowMs);
    double nextFrameDueMs() const;
    void command(const uint8_t* p);
    void commandFw7(const uint8_t* p);
    void commandOld(const uint8_t* p);
    void dataBlock(const uint8_t* data, int length);
    void finishDataFw7();
    void finishDataOld();
    void startStream(const uint8_t* p);
    void stopStream();
    std::vector<uint8_t> handshake(uint8_t command);
    // The confirmation of data adding up to `sum`, with the board's `status` (250: stored).
    std::vector<uint8_t> confirmation(uint16_t sum, uint8_t status = 0xFA);
    std::vector<uint8_t> connectAnswer() const;
    std::vector<uint8_t> connectAnswerOld() const;
    std::vector<uint8_t> probeAnswerOld(int connector) const;  // connector 0 or 1
    std::vector<uint8_t> blockOld(const std::array<uint8_t, 256>& arr) const;

    BoardConfig config_;
    mutable std::mutex lock_;
    std::condition_variable wake_;
    bool present_ = true;
    std::deque<Message> out_;
    size_t headUsed_ = 0;         // bytes of out_.front() already read
    std::vector<uint8_t> spare_;  // a read frame's bytes, for the next frame
    std::map<Fault, FaultState> faults_;
    std::function<bool(std::vector<uint8_t>&)> rewrite_;
    std::vector<std::vector<uint8_t>> received_;
    std::unique_ptr<DataPhase> phase_;

    bool streaming_ = false;
    double streamStartMs_ = 0;
    uint32_t nextFrame_ = 0;
    uint32_t lost_ = 0;
    rawgen::Scene streamScene_;
    std::unique_ptr<rawgen::BubbleIndex> streamBubbles_;  // of streamScene_ while streaming

    std::array<uint8_t, 256> params_{};
    std::array<uint8_t, 256> stdset_{};
    bool stdsetErased_ = false;
    std::array<std::array<uint8_t, 256>, 2> probes_{};
    std::array<uint8_t, 31> calib_{};
    int selectedConnector_ = 1;
    uint16_t watchdog_ = 0;
    uint8_t audio_ = 0;
    uint8_t usbLoopAudio_ = 0;
};

// The boards attached to this process. Linkvex enumerates them when the bench is active.
class BOARDSIM_API Bench {
  public:
    static Bench& instance();

    // Replaces the boards (at most 3 are enumerated by Linkvex; more may be attached).
    void configure(std::vector<BoardConfig> boards);
    // n healthy firmware-7 boards.
    void configureDefault(int n);
    // As configureDefault, each board's probe seeing the demo scene's bubbles for an hour (the
    // boards a user gets without hardware).
    void configureDemo(int n);
    // No simulated boards; Linkvex uses USB again.
    void clear();
    bool active() const;

    std::vector<std::shared_ptr<Board>> boards() const;  // attached, in enumeration order
    std::shared_ptr<Board> board(size_t index) const;    // by configured position

    // Board time runs `factor` times faster than real time (frames and time-outs alike).
    void setSpeed(double factor);
    double speed() const;
    // Board clock in milliseconds.
    double nowMs() const;

    // Enumeration faults: the next `count` device lists fail with `code`; or the descriptor
    // of the attached board at `index` cannot be read.
    void failDeviceList(int code, int count = 1);
    void failDescriptor(size_t index, int code, int count = 1);
    int takeListFailure();
    int takeDescriptorFailure(const Board* board);

  private:
    Bench() = default;
    mutable std::mutex lock_;
    bool active_ = false;
    std::vector<std::shared_ptr<Board>> boards_;
    double speed_ = 1.0;
    double baseRealMs_ = 0, baseBoardMs_ = 0;
    int listFailCode_ = 0, listFailCount_ = 0;
    const Board* descFailBoard_ = nullptr;
    int descFailCode_ = 0, descFailCount_ = 0;
};

// 16-bit sum of bytes (mod 65536), as the boards and the host compute checksums.
BOARDSIM_API uint16_t sum16(const uint8_t* data, size_t n);

}  // namespace boardsim

// A fault for a host written in C that finds this library beside the transport: the board at
// `index` of the bench gets `fault` (a Fault value) `count` times. -1 without such a board or
// fault.
extern "C" BOARDSIM_API int boardsim_inject(int index, int fault, int count, int value);
