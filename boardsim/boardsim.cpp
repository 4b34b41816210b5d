#include "boardsim.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include "U_vexconvert_zu.h"
#include "raw_frame_layout.h"
#include "sys.h"

namespace boardsim {
namespace {

constexpr uint8_t kStart = 0xFC;
constexpr uint8_t kEnd = 0xFD;
constexpr uint8_t kStatusOk = 0xFA;          // 250
constexpr uint8_t kStatusWrongChecksum = 1;  // of a confirmation
constexpr size_t kMaxBacklogFrames = 50;     // the board's buffer: two seconds of frames

std::vector<uint8_t> packet(uint8_t code) {
    std::vector<uint8_t> p(kPacket, 0);
    p[0] = kStart;
    for (int i = 3; i < 10; ++i) p[i] = code;
    p[63] = kEnd;
    return p;
}

}  // namespace

uint16_t sum16(const uint8_t* data, size_t n) {
    uint32_t s = 0;
    for (size_t i = 0; i < n; ++i) s += data[i];
    return static_cast<uint16_t>(s & 0xFFFF);
}

// ---- configurations -------------------------------------------------------------------

BoardConfig BoardConfig::firmware7(int index, uint8_t identity) {
    BoardConfig c;
    c.identity = identity;
    const char slot = static_cast<char>('A' + std::clamp(index, 0, 2));
    c.name = std::string("TRX_") + slot;
    for (int i = 0; i < 12; ++i) c.serial[i] = static_cast<uint8_t>(index * 16 + i);
    c.serialNumber = "TRX000000" + std::to_string(index + 1);
    c.scene.seed = static_cast<uint32_t>(100 + index);
    c.scene.probeNumber = static_cast<uint16_t>(345 + index);
    // Three boards carry three differently coloured probes, as a measurement needs: venous,
    // middle and arterial (colours 1, 3, 2), so the channels are numbered in slot order.
    constexpr uint8_t colours[3] = {1, 3, 2};
    c.scene.probeColor = colours[std::clamp(index, 0, 2)];
    return c;
}

BoardConfig BoardConfig::oldBoard(int index, uint8_t identity) {
    BoardConfig c = firmware7(index, identity);
    c.layout = rawgen::Layout::oldBoards();
    c.name = std::string("AB12") + static_cast<char>('3' + index);
    c.product = "Doppler board";
    c.serialNumber = (identity == 6   ? "Qui"
                      : identity == 4 ? "Tem"
                                      : "Sol") +
                     std::string("000000") + std::to_string(index + 1);
    c.firmware = {12, 66, 3, '0', '1', '0', '1', '2', '0', '1', '8', '1', '2', '0', '0', '0', '0'};
    return c;
}

// ---- board ------------------------------------------------------------------------------

namespace {

struct Memory {
    std::array<uint8_t, 256> params;
    std::array<uint8_t, 31> calib;
};

// A healthy board's parameter array and calibration block: what the service window writes for a
// plausible measuring set-up (pulse mode in reflection, sender on with 4 cycles, receiver gate at
// 40 for 20, PRF time 100, mid gains), so that reading them back converts without any warning.
Memory convertedMemory(const BoardConfig& c) {
    U_vextypes::ftrans_arr& f = *U_vexconvert_zu::vex_uiarray_ptr();
    f.fill(0);
    const float setup[] = {0, 0, 0, 1, 0, 0, 4, 100, 1, 4, 1, 40, 20, 0, 31, 31, 30, 30, 10, 1};
    std::copy(std::begin(setup), std::end(setup), f.begin());
    f[0] = c.hardwareNumber;
    const auto& s = c.scene;
    f[20] = s.probeColor;
    f[21] = s.probeSeries;
    f[22] = 1;  // probe type "A"
    f[23] = s.probeNumber;
    f[24] = static_cast<float>(s.calibA) / 100.0f;
    f[25] = s.calibB;
    // The board's serial characters: the last eight of its USB serial number; the ninth stays 0,
    // as the boards keep it.
    std::string sn = c.serialNumber.size() >= 8 ? c.serialNumber.substr(c.serialNumber.size() - 8)
                                                : c.serialNumber;
    sn.resize(8, '0');
    for (size_t i = 0; i < 8; ++i) f[26 + i] = static_cast<uint8_t>(sn[i]);
    f[35] = 12;  // hardware revision
    U_vexconvert_zu::vex_ui2usb();
    return {*U_vexconvert_zu::vex_param_ptr(), *U_vexconvert_zu::vex_param_calib_ptr()};
}

// The conversion works on one shared record; boards are set up one at a time.
std::mutex conversionLock;

Memory defaultMemory(const BoardConfig& c) {
    std::lock_guard<std::mutex> g(conversionLock);
    Memory m = convertedMemory(c);
    std::array<uint8_t, 256>& p = m.params;
    p[51] = c.scene.probes[0].status;
    p[52] = p[53] = 0;
    const uint16_t sum = sum16(p.data(), p.size());
    p[52] = static_cast<uint8_t>(sum >> 8);
    p[53] = static_cast<uint8_t>(sum);
    return m;
}

}  // namespace

std::array<uint8_t, 256> Board::defaultParameters(const BoardConfig& c) {
    return defaultMemory(c).params;
}

Board::Board(BoardConfig config) : config_(std::move(config)) {
    const Memory m = defaultMemory(config_);
    params_ = m.params;
    stdset_ = params_;
    for (int c = 0; c < 2; ++c) {
        probes_[c] = params_;
        probes_[c][51] = config_.scene.probes[c].status;
    }
    calib_ = m.calib;
    streamScene_ = config_.scene;
    streamBubbles_.reset();
}

bool Board::present() const {
    std::lock_guard<std::mutex> g(lock_);
    return present_;
}

int Board::open() {
    std::lock_guard<std::mutex> g(lock_);
    if (!present_) return kErrNoDevice;
    int code = 0;
    if (take(Fault::OpenFails, &code)) return code ? code : kErrAccess;
    return kOk;
}

bool Board::take(Fault f, int* value) {
    auto it = faults_.find(f);
    if (it == faults_.end() || it->second.count <= 0) return false;
    if (value) *value = it->second.value;
    if (--it->second.count == 0) faults_.erase(it);
    return true;
}

void Board::queue(std::vector<uint8_t> bytes, bool frame) {
    out_.push_back(Message{std::move(bytes), frame});
    wake_.notify_all();
}

void Board::queueAnswer(std::vector<uint8_t> bytes) {
    if (rewrite_ && !rewrite_(bytes)) return;
    int cut = 0;
    if (take(Fault::ShortAnswer, &cut)) bytes.resize(static_cast<size_t>(cut > 0 ? cut : 10));
    queue(std::move(bytes));
}

double Board::nextFrameDueMs() const {
    return streamStartMs_ + (nextFrame_ + 1) * rawgen::kFramePeriodMs;
}

void Board::refillStream(double nowMs) {
    if (!streaming_) return;
    while (nextFrameDueMs() <= nowMs) {
        size_t backlog = 0;
        for (const auto& m : out_) backlog += m.frame ? 1 : 0;
        const uint32_t index = nextFrame_++;
        if (backlog >= kMaxBacklogFrames) {
            // Sent while no one read: a damaged or short frame among them is gone with them.
            ++lost_;
            take(Fault::DamagedFrame);
            take(Fault::ShortFrame);
            continue;
        }
        // The buffer of a frame already read, when there is one: makeFrame writes every byte.
        std::vector<uint8_t> f = std::move(spare_);
        spare_ = {};
        f.resize(static_cast<size_t>(config_.layout.frameBytes()));
        rawgen::makeFrame(streamScene_, config_.layout, index, f.data(), streamBubbles_.get());
        int value = 0;
        if (take(Fault::DamagedFrame)) {
            f[0] = 0x00;
            f[126] = 0x00;
        }
        if (take(Fault::ShortFrame, &value))
            f.resize(static_cast<size_t>(value > 0 ? value : 3000));
        queue(std::move(f), true);
    }
}

int Board::write(uint8_t endpoint, const uint8_t* data, int length, int* transferred,
                 unsigned timeoutMs) {
    std::unique_lock<std::mutex> g(lock_);
    *transferred = 0;
    if (!present_) return kErrNoDevice;
    if (endpoint != kEndpointOut || length < 0) return kErrInvalidParam;
    if (take(Fault::Pipe)) return kErrPipe;
    if (take(Fault::Io)) return kErrIo;
    if (take(Fault::WriteTimeout)) {
        const double speed = Bench::instance().speed();
        g.unlock();
        sys::sleepMicros(static_cast<int64_t>(timeoutMs * 1000.0 / speed));
        return kErrTimeout;
    }
    received_.emplace_back(data, data + length);
    *transferred = length;
    if (phase_) {
        dataBlock(data, length);
    } else if (length == kPacket && data[0] == kStart && data[63] == kEnd) {
        command(data);
    }
    // Anything else is not a request; the board ignores it.
    return kOk;
}

int Board::read(uint8_t endpoint, uint8_t* data, int length, int* transferred, unsigned timeoutMs) {
    std::unique_lock<std::mutex> g(lock_);
    *transferred = 0;
    if (!present_) return kErrNoDevice;
    if (endpoint != kEndpointIn || length < 0) return kErrInvalidParam;
    if (take(Fault::Pipe)) return kErrPipe;
    if (take(Fault::Io)) return kErrIo;
    if (take(Fault::Overflow)) return kErrOverflow;
    if (take(Fault::NotFound)) return kErrNotFound;
    Bench& bench = Bench::instance();
    const double speed = bench.speed();
    const double start = bench.nowMs();
    const bool limited = timeoutMs > 0;
    const double deadline = start + timeoutMs;
    auto waitUntil = [&](double boardMs) {
        const double realMs = (boardMs - bench.nowMs()) / speed;
        if (realMs > 0)
            wake_.wait_for(g, std::chrono::microseconds(static_cast<int64_t>(realMs * 1000.0) + 1));
    };
    if (take(Fault::ReadTimeout)) {
        while (limited && bench.nowMs() < deadline && present_) waitUntil(deadline);
        return present_ ? kErrTimeout : kErrNoDevice;
    }
    int partial = -1;
    if (take(Fault::PartialTimeout, &partial)) partial = std::clamp(partial, 0, length);
    const int wanted = partial >= 0 ? partial : length;
    int got = 0;
    for (;;) {
        if (!present_) {
            *transferred = got;
            return kErrNoDevice;
        }
        refillStream(bench.nowMs());
        bool ended = false;
        while (got < wanted && !out_.empty()) {
            Message& m = out_.front();
            const size_t left = m.bytes.size() - headUsed_;
            const size_t n = std::min(left, static_cast<size_t>(wanted - got));
            if (n > 0)
                std::memcpy(data + got, m.bytes.data() + headUsed_,
                            n);  // empty: data() may be null
            got += static_cast<int>(n);
            headUsed_ += n;
            if (headUsed_ == m.bytes.size()) {
                // A message whose length is not a multiple of the packet size ends in a
                // short packet, which ends the transfer.
                const bool shortEnd = m.bytes.size() % kPacket != 0 || m.bytes.empty();
                if (m.frame) spare_ = std::move(m.bytes);
                out_.pop_front();
                headUsed_ = 0;
                if (shortEnd) {
                    ended = true;
                    break;
                }
            }
        }
        if (partial < 0 && (got == length || ended)) {
            *transferred = got;
            return kOk;
        }
        const double now = bench.nowMs();
        if (limited && now >= deadline) {
            *transferred = got;
            return kErrTimeout;
        }
        double until = limited ? deadline : now + 1000.0;
        if (streaming_ && partial < 0) until = std::min(until, nextFrameDueMs());
        waitUntil(until);
    }
}

void Board::command(const uint8_t* p) {
    if (take(Fault::NoAnswer)) {
        // Still a stop is a stop: the board falls silent.
        if (p[3] == 0x82) stopStream();
        return;
    }
    if (config_.oldProtocol())
        commandOld(p);
    else
        commandFw7(p);
}

std::vector<uint8_t> Board::handshake(uint8_t command) {
    std::vector<uint8_t> h(kPacket, 0);
    h[0] = kStart;
    for (int i = 3; i < 10; ++i) h[i] = command;
    int status = kStatusOk;
    if (take(Fault::RefusedStatus, &status) && status == 0) status = 1;
    h[10] = static_cast<uint8_t>(status);
    std::copy(config_.firmware.begin(), config_.firmware.end(), h.begin() + 30);
    h[63] = kEnd;
    return h;
}

std::vector<uint8_t> Board::confirmation(uint16_t sum, uint8_t status) {
    std::vector<uint8_t> c(kPacket, 0);
    if (take(Fault::WrongChecksum)) sum = static_cast<uint16_t>((sum << 8) | (sum >> 8)) ^ 0x5A5A;
    c[0] = static_cast<uint8_t>(sum >> 8);
    c[1] = static_cast<uint8_t>(sum);
    c[2] = 0x51;  // STM ready
    c[3] = 0x61;  // ATX ready
    int refused = 0;
    if (take(Fault::RefusedConfirmation, &refused))
        status = static_cast<uint8_t>(refused ? refused : 1);
    c[10] = status;
    c[11] = 0x1C;
    c[12] = 0x1A;
    c[15] = 0x1B;
    return c;
}

std::vector<uint8_t> Board::connectAnswer() const {
    std::vector<uint8_t> a(kPacket, 0);
    a[0] = config_.hardwareStatus;
    a[1] = config_.application;
    a[2] = config_.hardwareNumber;
    a[3] = 1;
    a[4] = 1;
    a[5] = 250;
    a[6] = 0x12;
    a[7] = 0x18;
    a[8] = 250;
    a[9] = 0x1C;
    a[10] = 0x1A;
    a[13] = 0x1B;
    a[16] = config_.scene.probes[0].status;
    for (size_t i = 0; i < 5 && i < config_.name.size(); ++i)
        a[47 + i] = static_cast<uint8_t>(config_.name[i]);
    std::copy(config_.serial.begin(), config_.serial.end(), a.begin() + 52);
    return a;
}

void Board::commandFw7(const uint8_t* p) {
    const uint8_t code = p[3];
    const uint16_t announced = rawframe::be16(p, 1);
    auto expect = [&](size_t bytes) {
        phase_ = std::make_unique<DataPhase>();
        phase_->command = code;
        phase_->announced = announced;
        phase_->needed = bytes;
    };
    switch (code) {
        case 0x25:  // watchdog reset
            return;
        case 0x65:  // audio in the measuring loop
            audio_ = p[10];
            streamScene_.audio = audio_;
            return;
        case 0x82:  // stop
            stopStream();
            return;
        case 0x63:
            queueAnswer(handshake(code));
            queueAnswer(connectAnswer());
            return;
        case 0x75:
        case 0x79: {
            queueAnswer(handshake(code));
            const auto& a = code == 0x75 ? params_ : stdset_;
            queueAnswer(std::vector<uint8_t>(a.begin(), a.end()));
            return;
        }
        case 0x39: {
            selectedConnector_ = p[10] == 2 ? 2 : 1;
            queueAnswer(handshake(code));
            // The board's parameter array with the probe part of the probe on the connector.
            const auto& probe = probes_[static_cast<size_t>(selectedConnector_ - 1)];
            std::vector<uint8_t> a(params_.begin(), params_.end());
            std::copy_n(probe.begin(), 52, a.begin());
            queueAnswer(std::move(a));
            return;
        }
        case 0x69: {
            queueAnswer(handshake(code));
            std::vector<uint8_t> block(kPacket, 0);
            std::copy(calib_.begin(), calib_.end(), block.begin());
            queueAnswer(std::move(block));
            return;
        }
        case 0x77:
        case 0x78:
        case 0x37:
        case 0x67:
        case 0x27:
        case 0x66:
        case 0x90:
        case 0x91: {
            // A board that refuses the request in its handshake takes no data block.
            std::vector<uint8_t> h = handshake(code);
            const bool accepted = h[10] == kStatusOk;
            queueAnswer(std::move(h));
            if (accepted) expect(code == 0x77 || code == 0x78 || code == 0x37 ? 256 : kPacket);
            return;
        }
        case 0x26: {
            queueAnswer(handshake(code));
            const uint8_t status =
                streaming_ ? rawframe::kBoardMeasuring : rawframe::kBoardInUsbLoop;
            queueAnswer(rawgen::headerData(streamScene_, config_.layout, p[10], status));
            return;
        }
        case 0x62: {
            queueAnswer(handshake(code));
            std::vector<uint8_t> a = packet(code);
            a[10] = kStatusOk;  // identification is performing
            queueAnswer(std::move(a));
            return;
        }
        case 0x54: {
            queueAnswer(handshake(code));
            std::vector<uint8_t> a = packet(code);
            a[14] = config_.flowZeroResult;
            queueAnswer(std::move(a));
            return;
        }
        case 0x80:
            queueAnswer(handshake(code));
            startStream(p);
            return;
        default:
            return;  // unknown requests are not answered
    }
}

void Board::dataBlock(const uint8_t* data, int length) {
    phase_->data.insert(phase_->data.end(), data, data + length);
    if (config_.oldProtocol()) {
        finishDataOld();
        return;
    }
    if (phase_->data.size() >= phase_->needed) finishDataFw7();
}

void Board::finishDataFw7() {
    auto ph = std::move(phase_);
    const auto& d = ph->data;
    const uint16_t sum = sum16(d.data(), ph->needed);
    if (sum != ph->announced) {
        // Data that does not add up to what its request announced is refused and not stored.
        queueAnswer(confirmation(sum, kStatusWrongChecksum));
        return;
    }
    switch (ph->command) {
        case 0x77:
            std::copy_n(d.begin(), 256, params_.begin());
            break;
        case 0x78:
            std::copy_n(d.begin(), 256, stdset_.begin());
            stdsetErased_ = false;
            break;
        case 0x37:
            std::copy_n(d.begin(), 256,
                        probes_[static_cast<size_t>(selectedConnector_ - 1)].begin());
            break;
        case 0x67:
            std::copy_n(d.begin(), 31, calib_.begin());
            break;
        case 0x27:
            watchdog_ = rawframe::be16(d.data(), 0);
            break;
        case 0x66:
            usbLoopAudio_ = d[0];
            break;
        default:
            break;  // 0x90, 0x91: taken as they are
    }
    queueAnswer(confirmation(sum));
}

void Board::startStream(const uint8_t* p) {
    streamScene_ = config_.scene;
    streamScene_.audio = audio_;
    // A board's clock counts from zero at every start of measuring.
    streamScene_.startTimeOfDayMs = 0;
    if (p[10] == 1) {
        // The board's own signal: a steady tone at the Doppler frequency with the given
        // amplitude, and one bubble every 1/bubble-frequency seconds of the amplitude
        // raised by the slope.
        const double amplitude = rawframe::be16(p, 11), slope = rawframe::be16(p, 13);
        const double bubbleHz = rawframe::be16(p, 15), dopplerHz = rawframe::be16(p, 17);
        streamScene_.toneAmplitude = std::min(amplitude, 2000.0) / 4.0;
        streamScene_.toneHz = dopplerHz;
        streamScene_.bubbles.clear();
        if (bubbleHz > 0) {
            const double step = 1000.0 / bubbleHz;
            for (double t = step / 2; t < 600000.0 && streamScene_.bubbles.size() < 20000;
                 t += step)
                streamScene_.bubbles.push_back(
                    {t, std::min(slope + amplitude / 4.0, 1500.0), dopplerHz, 1.0});
        }
    }
    streamBubbles_ = std::make_unique<rawgen::BubbleIndex>(streamScene_);
    streaming_ = true;
    streamStartMs_ = Bench::instance().nowMs();
    nextFrame_ = 0;
    lost_ = 0;
}

void Board::stopStream() {
    // The frames due up to now were sent, read or not.
    refillStream(Bench::instance().nowMs());
    streaming_ = false;
    // The board falls silent: frames not yet read are gone.
    if (!out_.empty() && out_.front().frame) headUsed_ = 0;
    std::deque<Message> keep;
    for (auto& m : out_)
        if (!m.frame) keep.push_back(std::move(m));
    out_ = std::move(keep);
    wake_.notify_all();
}

// ---- old protocol -------------------------------------------------------------------------

std::vector<uint8_t> Board::connectAnswerOld() const {
    std::vector<uint8_t> a(kPacket, 0);
    a[10] = 0x04;
    a[11] = 0x1A;
    a[12] = 0x1B;
    a[13] = 0x1C;
    a[14] = 0x12;
    a[15] = 0x18;
    a[16] = config_.scene.probes[0].status;
    a[17] = config_.application;
    a[18] = config_.hardwareNumber;
    a[19] = config_.hardwareStatus == 250 ? 255 : 0;
    a[20] = 1;
    a[21] = 1;
    for (size_t i = 0; i < 5 && i < config_.name.size(); ++i)
        a[46 + i] = static_cast<uint8_t>(config_.name[i]);
    std::copy(config_.serial.begin(), config_.serial.end(), a.begin() + 51);
    return a;
}

// Probe answer: the probe record 0..51 and the board part from 54, N + 54 bytes. Without a
// good probe on the connector the short answer: 64 bytes, the probe status in byte 5, N = 10.
std::vector<uint8_t> Board::probeAnswerOld(int connector) const {
    const uint8_t status = config_.scene.probes[connector].status;
    if (status != 0x36) {
        std::vector<uint8_t> s(kPacket, 0);
        s[5] = status;
        s[55] = 10;
        return s;
    }
    const std::array<uint8_t, 256>& probe = probes_[static_cast<size_t>(connector)];
    std::array<uint8_t, 256> a = params_;
    std::copy_n(probe.begin(), 52, a.begin());
    const size_t n = std::min<size_t>(rawframe::be16(a.data(), 54), 202);
    return std::vector<uint8_t>(a.begin(), a.begin() + static_cast<long>(n + 54));
}

// Board part block of L bytes from byte 54 (its byte 1 is the low byte of L).
std::vector<uint8_t> Board::blockOld(const std::array<uint8_t, 256>& arr) const {
    const size_t n = std::min<size_t>(rawframe::be16(arr.data(), 54), 202);
    return std::vector<uint8_t>(arr.begin() + 54, arr.begin() + 54 + static_cast<long>(n));
}

void Board::commandOld(const uint8_t* p) {
    const uint8_t code = p[3];
    auto echo = [&](uint8_t c) {
        auto a = packet(c);
        a[1] = p[1];
        a[2] = p[2];
        return a;
    };
    switch (code) {
        case 0x82:
            stopStream();
            return;
        case 0x25:
            return;
        case 0x65:
            audio_ = p[10];
            streamScene_.audio = audio_;
            return;
        case 0x63:
            queueAnswer(connectAnswerOld());
            return;
        case 0x29: {
            std::vector<uint8_t> a(kPacket, 0);
            std::copy(config_.firmware.begin(), config_.firmware.end(), a.begin() + 10);
            queueAnswer(std::move(a));
            return;
        }
        case 0x30:
            queueAnswer(probeAnswerOld(0));
            return;
        case 0x39:
            selectedConnector_ = p[10] == 2 ? 2 : 1;
            queueAnswer(packet(code));
            queueAnswer(probeAnswerOld(selectedConnector_ - 1));
            return;
        case 0x75:
            queueAnswer(packet(code));
            queueAnswer(blockOld(params_));
            return;
        case 0x79: {
            auto a = packet(code);  // bytes 1-2 stay 0: ready
            if (take(Fault::WrongChecksum)) a[2] = 0x5A;
            queueAnswer(std::move(a));
            if (stdsetErased_) {
                auto empty = std::vector<uint8_t>(kPacket, 0);
                empty[0] = kStart;
                empty[3] = 0x74;
                empty[63] = kEnd;
                queueAnswer(std::move(empty));
            } else {
                queueAnswer(blockOld(stdset_));
            }
            return;
        }
        case 0x77:
        case 0x78:
        case 0x37:
            queueAnswer(echo(code));
            phase_ = std::make_unique<DataPhase>();
            phase_->command = code;
            phase_->announced = rawframe::be16(p, 1);
            return;
        case 0x69: {
            queueAnswer(packet(code));
            std::vector<uint8_t> block(kPacket, 0);
            std::copy(calib_.begin(), calib_.end(), block.begin());
            queueAnswer(std::move(block));
            return;
        }
        case 0x67: {
            std::copy_n(p + 10, 31, calib_.begin());
            auto confirm = echo(code);
            if (take(Fault::WrongChecksum)) confirm[2] = static_cast<uint8_t>(confirm[2] ^ 0x5A);
            queueAnswer(std::move(confirm));
            queueAnswer(packet(0x51));
            queueAnswer(packet(0x61));
            return;
        }
        case 0x80:
            startStream(p);
            return;
        default:
            return;  // requests of the firmware-7 protocol are ignored
    }
}

void Board::finishDataOld() {
    auto& d = phase_->data;
    const uint8_t code = phase_->command;
    if (code == 0x37) {
        if (d.size() < 56) return;
        const size_t total = 54 + std::min<size_t>(rawframe::be16(d.data(), 54), 202);
        if (d.size() < total) return;
        auto& probe = probes_[static_cast<size_t>(selectedConnector_ - 1)];
        std::copy_n(d.begin(), std::min<size_t>(total, 256), probe.begin());
        const uint16_t sum = phase_->announced;
        phase_.reset();
        auto w = packet(0x37);
        w[1] = static_cast<uint8_t>(sum >> 8);
        w[2] = static_cast<uint8_t>(sum);
        queueAnswer(std::move(w));
        auto stm = packet(0x51);
        stm[10] = probe[51];
        queueAnswer(std::move(stm));
        return;
    }
    if (d.size() < 2) return;
    const size_t total = std::min<size_t>(rawframe::be16(d.data(), 0), 202);
    if (d.size() < total) return;
    auto& target = code == 0x77 ? params_ : stdset_;
    std::copy_n(d.begin(), total, target.begin() + 54);
    if (code == 0x78) stdsetErased_ = false;
    const uint16_t sum = sum16(d.data(), total);
    phase_.reset();
    auto w = packet(code);
    w[1] = static_cast<uint8_t>(sum >> 8);
    w[2] = static_cast<uint8_t>(sum);
    if (take(Fault::WrongChecksum)) w[2] = static_cast<uint8_t>(w[2] ^ 0x5A);
    queueAnswer(std::move(w));
    auto stm = packet(0x51);
    stm[10] = 0x14;
    stm[11] = 0x1A;
    stm[12] = 0x1B;
    stm[13] = 0x1C;
    queueAnswer(std::move(stm));
    if (code == 0x77) queueAnswer(packet(0x61));
}

// ---- test side ----------------------------------------------------------------------------

void Board::inject(Fault fault, int count, int value) {
    std::lock_guard<std::mutex> g(lock_);
    faults_[fault] = FaultState{count, value};
}

void Board::clearFaults() {
    std::lock_guard<std::mutex> g(lock_);
    faults_.clear();
}

void Board::rewriteAnswers(std::function<bool(std::vector<uint8_t>&)> rewrite) {
    std::lock_guard<std::mutex> g(lock_);
    rewrite_ = std::move(rewrite);
}

void Board::unplug() {
    std::lock_guard<std::mutex> g(lock_);
    present_ = false;
    streaming_ = false;
    out_.clear();
    headUsed_ = 0;
    phase_.reset();
    wake_.notify_all();
}

void Board::replug() {
    std::lock_guard<std::mutex> g(lock_);
    present_ = true;
}

bool Board::streaming() const {
    std::lock_guard<std::mutex> g(lock_);
    return streaming_;
}

uint32_t Board::framesQueued() const {
    std::lock_guard<std::mutex> g(lock_);
    return nextFrame_ - lost_;
}

uint32_t Board::framesLost() const {
    std::lock_guard<std::mutex> g(lock_);
    return lost_;
}

std::vector<std::vector<uint8_t>> Board::received() const {
    std::lock_guard<std::mutex> g(lock_);
    return received_;
}

void Board::clearReceived() {
    std::lock_guard<std::mutex> g(lock_);
    received_.clear();
}

std::array<uint8_t, 256> Board::parameters() const {
    std::lock_guard<std::mutex> g(lock_);
    return params_;
}

void Board::setParameters(const std::array<uint8_t, 256>& p) {
    std::lock_guard<std::mutex> g(lock_);
    params_ = p;
}

std::array<uint8_t, 256> Board::standardSet() const {
    std::lock_guard<std::mutex> g(lock_);
    return stdset_;
}

void Board::setStandardSet(const std::array<uint8_t, 256>& p) {
    std::lock_guard<std::mutex> g(lock_);
    stdset_ = p;
    stdsetErased_ = false;
}

void Board::eraseStandardSet() {
    std::lock_guard<std::mutex> g(lock_);
    stdsetErased_ = true;
}

std::array<uint8_t, 256> Board::probeMemory(int connector) const {
    std::lock_guard<std::mutex> g(lock_);
    return probes_[connector == 2 ? 1 : 0];
}

std::array<uint8_t, 31> Board::calibration() const {
    std::lock_guard<std::mutex> g(lock_);
    return calib_;
}

void Board::setCalibration(const std::array<uint8_t, 31>& c) {
    std::lock_guard<std::mutex> g(lock_);
    calib_ = c;
}

uint16_t Board::watchdogInterval() const {
    std::lock_guard<std::mutex> g(lock_);
    return watchdog_;
}

uint8_t Board::audio() const {
    std::lock_guard<std::mutex> g(lock_);
    return audio_;
}

// ---- bench --------------------------------------------------------------------------------

Bench& Bench::instance() {
    static Bench b;
    return b;
}

void Bench::configure(std::vector<BoardConfig> boards) {
    std::lock_guard<std::mutex> g(lock_);
    boards_.clear();
    for (auto& c : boards) boards_.push_back(std::make_shared<Board>(std::move(c)));
    active_ = true;
    listFailCount_ = 0;
    descFailCount_ = 0;
    descFailBoard_ = nullptr;
}

void Bench::configureDefault(int n) {
    std::vector<BoardConfig> c;
    for (int i = 0; i < n; ++i) c.push_back(BoardConfig::firmware7(i));
    configure(std::move(c));
}

void Bench::configureDemo(int n) {
    const rawgen::Scene demo = rawgen::Scene::demo();
    std::vector<BoardConfig> c;
    for (int i = 0; i < n; ++i) {
        BoardConfig b = BoardConfig::firmware7(i);
        b.scene.noise = demo.noise;
        // The demo minute over and over, a little later on every board.
        for (int minute = 0; minute < 60; ++minute)
            for (rawgen::Bubble bubble : demo.bubbles) {
                bubble.timeMs += 60000.0 * minute + 230.0 * i;
                b.scene.bubbles.push_back(bubble);
            }
        c.push_back(std::move(b));
    }
    configure(std::move(c));
}

void Bench::clear() {
    std::lock_guard<std::mutex> g(lock_);
    boards_.clear();
    active_ = false;
    listFailCount_ = 0;
    descFailCount_ = 0;
    descFailBoard_ = nullptr;
}

bool Bench::active() const {
    std::lock_guard<std::mutex> g(lock_);
    return active_;
}

std::vector<std::shared_ptr<Board>> Bench::boards() const {
    std::vector<std::shared_ptr<Board>> all;
    {
        // A board's lock is never taken under the bench's: reads take them the other way round.
        std::lock_guard<std::mutex> g(lock_);
        all = boards_;
    }
    std::vector<std::shared_ptr<Board>> out;
    for (const auto& b : all)
        if (b->present()) out.push_back(b);
    return out;
}

std::shared_ptr<Board> Bench::board(size_t index) const {
    std::lock_guard<std::mutex> g(lock_);
    return index < boards_.size() ? boards_[index] : nullptr;
}

void Bench::setSpeed(double factor) {
    std::lock_guard<std::mutex> g(lock_);
    // The board clock runs on without a jump.
    const double real = sys::monotonicMicros() / 1000.0;
    baseBoardMs_ += (real - baseRealMs_) * speed_;
    baseRealMs_ = real;
    speed_ = factor > 0 ? factor : 1.0;
}

double Bench::speed() const {
    std::lock_guard<std::mutex> g(lock_);
    return speed_;
}

double Bench::nowMs() const {
    std::lock_guard<std::mutex> g(lock_);
    return baseBoardMs_ + (sys::monotonicMicros() / 1000.0 - baseRealMs_) * speed_;
}

void Bench::failDeviceList(int code, int count) {
    std::lock_guard<std::mutex> g(lock_);
    listFailCode_ = code;
    listFailCount_ = count;
}

void Bench::failDescriptor(size_t index, int code, int count) {
    std::lock_guard<std::mutex> g(lock_);
    descFailBoard_ = index < boards_.size() ? boards_[index].get() : nullptr;
    descFailCode_ = code;
    descFailCount_ = count;
}

int Bench::takeListFailure() {
    std::lock_guard<std::mutex> g(lock_);
    if (listFailCount_ <= 0) return 0;
    --listFailCount_;
    return listFailCode_;
}

int Bench::takeDescriptorFailure(const Board* board) {
    std::lock_guard<std::mutex> g(lock_);
    if (descFailCount_ <= 0 || board != descFailBoard_) return 0;
    --descFailCount_;
    return descFailCode_;
}

}  // namespace boardsim

extern "C" int boardsim_inject(int index, int fault, int count, int value) {
    if (index < 0 || fault < 0 || fault > static_cast<int>(boardsim::Fault::OpenFails)) return -1;
    const auto board = boardsim::Bench::instance().board(static_cast<size_t>(index));
    if (!board) return -1;
    board->inject(static_cast<boardsim::Fault>(fault), count, value);
    return 0;
}
