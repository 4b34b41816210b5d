#include "Globalvariables.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "core_sinks.h"
#include "param_conversion.h"
#include "request_packets.h"
#include "runvel.h"
#include "sdk_trace.h"
#include "sys.h"
#include "toolwen.h"

namespace Globalvariables {

constinit CoreSinks coreSinks{};

namespace {
constexpr const char* kSource = "globalVariables";

// Command codes in the order of RequestPacketId.
constexpr const auto& kCodes = sdktraits::kRequestCodes;

// Text of a decimal integer, optionally signed; nothing else.
bool parseWholeNumber(const std::string& text, int64_t& out) {
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = first + text.size();
    if (*first == '+') ++first;
    if (first == last) return false;
    const auto r = std::from_chars(first, last, out);
    return r.ec == std::errc() && r.ptr == last;
}

U_vextypes::ftrans_arr& floatRecord() {
    return ftrans_arr_ref ? *ftrans_arr_ref : *paramconv::FloatRecord();
}
U_vextypes::para_arr& boardArray() {
    return para_arr_ref ? *para_arr_ref : *paramconv::ParamArray();
}
U_vextypes::calib_arr& calibArray() {
    return calib_arr_ref ? *calib_arr_ref : *paramconv::CalibArray();
}

// One word of two bytes, first byte low.
int32_t PairToWord(uint8_t first, uint8_t second) {
    if constexpr (sdktraits::kOlderBuild) {
        // The older build reads "%02X%02X" as a decimal number; hexadecimal letters make no
        // decimal number, and those bytes give the plain word.
        char text[8];
        std::snprintf(text, sizeof text, "%02X%02X", second, first);
        int32_t value = 0;
        const auto r = std::from_chars(text, text + 4, value);
        if (r.ec == std::errc() && r.ptr == text + 4) return value;
    }
    return second * 256 + first;
}
}  // namespace

std::array<DeviceSlot, kMaxDevices> DeviceSlots;
std::atomic<int32_t> deviceCount{0};
std::atomic<int32_t> LastResult{0};
std::atomic<bool> QuietFlag{false};
std::atomic<int32_t> DisplayHold{0};
std::atomic<int32_t> RawSaveFlag{0};
std::array<std::string, kMaxDevices> RawFileName;
std::string PressureTableName;
std::string TembraTableName;

std::mutex& RawFileNameLock() {
    static std::mutex* m = new std::mutex;  // outlives the reading threads, also at unload
    return *m;
}
std::array<uint8_t, kMaxDevices> RawHeaderWritten{};
std::atomic<int32_t> FirmwareIdentity{sdktraits::kIdentityAtLoad};
std::atomic<char> DecimalSeparator{'.'};
RawFrameLayout FrameLayout;

#if PLOVSET_BUILD
U_vextypes::ptrans_arr trans_arr_ref = nullptr;
#endif
U_vextypes::pftrans_arr ftrans_arr_ref = nullptr;
U_vextypes::ppara_arr para_arr_ref = nullptr;
U_vextypes::pcalib_arr calib_arr_ref = nullptr;

uint8_t LastProbeStatus = 0;
std::array<uint8_t, 54> FlowSensorIdentity{};

std::array<uint8_t, 1024> UsbWriteDataBuffer{};
std::array<uint8_t, 1024> UsbSpareBuffer{};
std::array<char, 1024> ErrorTextBuffer{};
OfflineRawFileState OfflineRawFile;
uint32_t UsbWriteDataCount = 0;
std::array<float, 1024> SampleIndexRamp{};
std::vector<uint8_t> PurgeBuffer;
bool windowsCreated = false;
std::string LibraryFolder;
std::string SdkWorkingFolder;
std::string ProbeStatusText;

uint8_t RequestCode(RequestPacketId id) {
    return kCodes.at(static_cast<size_t>(id));
}

void PrepareRequestPackets() {
    for (DeviceSlot& s : DeviceSlots) s.requests = kRequestTemplates;
}

uint16_t DataBlockChecksum(const uint8_t* data, size_t size) {
    uint32_t sum = 0;
    for (size_t i = 0; i < size; ++i) sum += data[i];
    return static_cast<uint16_t>(sum & 0xFFFF);
}

void SetRequestChecksum(RequestPacket& packet, uint16_t checksum) {
    packet = reqpkt::WithChecksum(packet, checksum);
}

std::ostringstream& ProtocolTextStream() {
    // One stream per thread: the exchanges of different threads never share a half text.
    thread_local std::ostringstream stream;
    return stream;
}

std::ostringstream& ResetProtocolTextStream() {
    std::ostringstream& s = ProtocolTextStream();
    s.str(std::string());
    s.clear();
    s << std::dec;
    return s;
}

void GuiLog(const std::string& text) {
    if (coreSinks.log) coreSinks.log(text);
}

void ShowErrorUnlessQuiet(const std::string& text) {
    if (!QuietFlag.load()) ErrDlg(text.c_str());
}

char RegionalDecimalSeparator() {
    locale_t regional = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (!regional) return '.';
    const char* radix = nl_langinfo_l(RADIXCHAR, regional);
    // A radix of more than one byte has no place in the 8-bit texts.
    const char c = radix && radix[0] && !radix[1] ? radix[0] : '.';
    freelocale(regional);
    return c;
}

void InitGlobalVariables() {
#if PLOVSET_BUILD
    trans_arr_ref = nullptr;
#endif
    ftrans_arr_ref = nullptr;
    para_arr_ref = nullptr;
    calib_arr_ref = nullptr;
    LastResult.exchange(0);
    DisplayHold.exchange(0);
    deviceCount = 0;
    FrameLayout = RawFrameLayout{};
    if constexpr (sdktraits::kIdentityAtFormCreation >= 0)
        FirmwareIdentity.store(sdktraits::kIdentityAtFormCreation);
    for (DeviceSlot& s : DeviceSlots) {
        {
            const std::lock_guard held(s.held);
            s.serialNumber.clear();
            s.firmwareVersion.clear();
            s.handle = nullptr;
        }
        s.uiState = 1;
        // A second start-up frees what the first one made.
        if (s.fft) NV_FftDeinit(s.fft);
        s.fft = nullptr;
        s.prtMicroseconds = 30;
        if (s.decoder) RAWVO_DestroyHandle(s.decoder);
        s.decoder = RAWVO_CreateHandle();
        s.watchdog = WatchdogRecord{0, 0, 10};
    }
    for (DeviceSlot& s : DeviceSlots) s.connectionSummary.fill(0);
    for (DeviceSlot& s : DeviceSlots) s.fft = NV_FftInit(1024);
    for (size_t i = 0; i < SampleIndexRamp.size(); ++i) SampleIndexRamp[i] = static_cast<float>(i);
    RawSaveFlag.exchange(0);
    for (int i = 0; i < kMaxDevices; ++i) {
        RawFileName[static_cast<size_t>(i)].clear();
        RawHeaderWritten[static_cast<size_t>(i)] = 0;
    }
    PressureTableName.clear();
    TembraTableName.clear();
    // What the last start-up read from its boards does not reach the next one.
    LastProbeStatus = 0;
    FlowSensorIdentity.fill(0);
    UsbWriteDataCount = 0;
    UsbWriteDataBuffer.fill(0);
    UsbSpareBuffer.fill(0);
    for (DeviceSlot& s : DeviceSlots) {
        s.commandBuffer.fill(0);
        s.sendBlock.fill(0);
        s.receiveBlock.fill(0);
    }
    PrepareRequestPackets();
}

int32_t H2I(RvUSB_Device handle) {
    if (!handle) {
        SDK_TRACE_AT(rvlog::ERR, kSource, "H2I", 156)
            << "Convert usb device handle to device index failed. Device handle is 0.";
        return -1;
    }
    const int32_t n = std::clamp(deviceCount.load(), 0, kMaxDevices);
    for (int32_t i = 0; i < n; ++i)
        if (DeviceSlots[static_cast<size_t>(i)].handle == handle) return i;
    SDK_TRACE_AT(rvlog::ERR, kSource, "H2I", 168)
        << "Convert usb device handle to device index failed. Device handle not found.";
    return -2;
}

HeldBoard HeldOf(RvUSB_Device handle) {
    std::array<std::unique_lock<std::mutex>, kMaxDevices> held;
    for (size_t i = 0; i < held.size(); ++i)
        held[i] = std::unique_lock<std::mutex>(DeviceSlots[i].held);
    HeldBoard b;
    b.index = H2I(handle);
    if (b.index >= 0) {
        const DeviceSlot& s = DeviceSlots[static_cast<size_t>(b.index)];
        b.serialNumber = s.serialNumber;
        b.firmwareVersion = s.firmwareVersion;
    }
    return b;
}

RvUSB_Device I2H(int32_t index) {
    const int32_t n = deviceCount.load();
    if (index < 0 || index >= n || index >= kMaxDevices) {
        SDK_TRACE_AT(rvlog::ERR, kSource, "I2H", 177)
            << "Index of the device (" << index << ") exceeded range [0, " << n << "]";
        return nullptr;
    }
    // A scan writes the handle under the slot's `held` lock; a host may ask from another thread.
    const DeviceSlot& s = DeviceSlots[static_cast<size_t>(index)];
    const std::lock_guard held(s.held);
    return s.handle;
}

DeviceSlot& ContextOf(RvUSB_Device handle) {
    const int32_t n = std::clamp(deviceCount.load(), 0, kMaxDevices);
    for (int32_t i = 0; i < n; ++i)
        if (handle && DeviceSlots[static_cast<size_t>(i)].handle == handle)
            return DeviceSlots[static_cast<size_t>(i)];
    thread_local DeviceSlot unbound;
    return unbound;
}

#if !PLOVSET_BUILD
RvUSB_Device GetDeviceHandleBySerialNumber(const char* text) {
    const std::string wanted = text ? text : "";
    const int32_t n = std::clamp(deviceCount.load(), 0, kMaxDevices);
    for (int32_t i = 0; i < n; ++i) {
        const DeviceSlot& s = DeviceSlots[static_cast<size_t>(i)];
        const std::lock_guard held(s.held);
        if (s.serialNumber.substr(0, 5) == wanted) return s.handle;
    }
    return nullptr;
}
#endif

void ClearParameterArrays() {
#if PLOVSET_BUILD
    std::fill_n((trans_arr_ref ? *trans_arr_ref : *paramconv::ByteRecord()).begin(), 55, 0);
    std::fill_n(floatRecord().begin(), 55, 0.0f);
    std::fill_n(boardArray().begin(), 255, 0);
    std::fill_n(calibArray().begin(), 31, 0);
#else
    floatRecord().fill(0.0f);
    boardArray().fill(0);
    calibArray().fill(0);
#endif
}

void ResetBoardStatistics(uint8_t board) {
    if (board >= kMaxDevices) return;
    // The fields up to the time stamp; lost frames and the previous counter carry over.
    BoardStatistics& st = DeviceSlots[board].statistics;
    st.meanI = st.meanQ = st.meanMag = st.meanRef = 0.0f;
    st.stdI = st.stdQ = st.stdMag = st.stdRef = 0.0f;
    st.maxRef = -1000000.0f;
    st.minRef = 1000000.0f;
    st.timeStampMs = 0;
}

void ClearUsbWorkBuffer(DeviceSlot& board) {
    board.receiveBlock.fill(0);
}

void CopyOutParameterValues(float* values, int32_t* count) {
    if (!values || !count) return;
    const U_vextypes::ftrans_arr& f = floatRecord();
    for (size_t i = 0; i < 39; ++i) values[i] = f[i];
    float kind = 0.0f;
    if (LastProbeStatus > 0x90)
        kind = 2.0f;
    else if (LastProbeStatus > 0x30 && LastProbeStatus < 0x5A)
        kind = 1.0f;
    values[39] = kind;
    values[40] = static_cast<float>(LastProbeStatus);
    const auto& id = FlowSensorIdentity;
    values[41] = id[0];
    values[42] = id[5];
    values[43] = id[12];
    values[44] = id[17];
    const uint32_t serial = static_cast<uint32_t>(id[30]) | (static_cast<uint32_t>(id[31]) << 8) |
                            (static_cast<uint32_t>(id[32]) << 16) |
                            (static_cast<uint32_t>(id[33]) << 24);
    values[45] = static_cast<float>(serial);
    values[46] = id[27];
    int32_t w1 = 0, w2 = 0;
    BytePairsToWords(id[28], id[29], w1, id[34], id[35], w2);
    values[47] = static_cast<float>(w1);
    values[48] = static_cast<float>(w2);
    *count = 49;
}

void BytePairsToWords(uint8_t b0, uint8_t b1, int32_t& w1, uint8_t b2, uint8_t b3, int32_t& w2) {
    w1 = PairToWord(b0, b1);
    w2 = PairToWord(b2, b3);
}

void GetLocalTimeParts(int32_t& year, int32_t& month, int32_t& day, int32_t& hour, int32_t& minute,
                       int32_t& second, int32_t& millisecond) {
    const sys::LocalTime t = sys::localNow();
    year = t.year;
    month = t.month;
    day = t.day;
    hour = t.hour;
    minute = t.minute;
    second = t.second;
    millisecond = t.millisecond;
}

bool WriteDataFile(const char* path, const uint8_t* data, size_t size) {
    if (!path || (!data && size > 0)) return false;
    std::FILE* f = sys::openStream(sys::pathFromCp1252(path), true);
    if (!f) return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
    // A full disc may show only when the buffered bytes go out.
    const bool closed = std::fclose(f) == 0;
    return written && closed;
}

void ReleaseSlotResources() {
    for (DeviceSlot& s : DeviceSlots) {
        if (s.fft) NV_FftDeinit(s.fft);
        s.fft = nullptr;
        if (s.decoder) RAWVO_DestroyHandle(s.decoder);
        s.decoder = nullptr;
    }
    PurgeBuffer.clear();
    PurgeBuffer.shrink_to_fit();
}

bool RawFrameLayoutFits(int32_t I, int32_t Q, int32_t Ref, int32_t Hdr) {
    if (I < 0 || Q < 0 || Ref < 0 || Hdr < 0) return false;
    if (I < 2) return false;  // not one sample per channel
    if (I > kMaxIBytes || Hdr > kHeaderBufferBytes) return false;
    // The frame read covers Hdr + I + Q + Ref bytes, the statistics read I bytes of the
    // reference block: both stay inside a slot's frame buffer.
    const int64_t region = static_cast<int64_t>(Hdr) + I + Q + std::max(I, Ref);
    return region <= static_cast<int64_t>(kFrameBufferBytes);
}

bool SetRawFrameLayout(int32_t I, int32_t Q, int32_t Ref, int32_t Hdr) {
    if (!RawFrameLayoutFits(I, Q, Ref, Hdr)) return false;
    const int32_t size = I + Q + Ref + Hdr;
    FrameLayout.iSamples = I / 2;
    FrameLayout.I = I;
    FrameLayout.Q = Q;
    FrameLayout.Ref = Ref;
    FrameLayout.Hdr = Hdr;
    FrameLayout.frameSize = size;
    PurgeBuffer.assign(static_cast<size_t>(size) * 5, 0);
    return true;
}

int32_t UsableTimeout(int64_t ms) {
    if (ms <= 0) return kDefaultUsbTimeoutMs;
    return static_cast<int32_t>(std::min<int64_t>(ms, kMaxUsbTimeoutMs));
}

int32_t GetUsbTimeOutMs() {
    int32_t value = kDefaultUsbTimeoutMs;
    std::string text;
    if (coreSinks.usbTimeoutText && coreSinks.usbTimeoutText(text)) {
        int64_t parsed = 0;
        if (parseWholeNumber(text, parsed)) value = UsableTimeout(parsed);
    }
    std::ostringstream m;
    m << "Current timeout is: " << value << " ms";
    SDK_TRACE_AT(rvlog::INFO, kSource, "GetUsbTimeOutMs", 516) << m.str();
    GuiLog(m.str());
    return value;
}

int32_t SetUsbTimeOutMs(int32_t ms) {
    if (!coreSinks.setUsbTimeoutText || !coreSinks.setUsbTimeoutText(std::to_string(ms))) return -1;
    std::ostringstream m;
    m << "Set timeout " << ms << "ms";
    SDK_TRACE_AT(rvlog::INFO, kSource, "SetUsbTimeOutMs", 527) << m.str();
    GuiLog(m.str());
    return ms;
}

namespace {

struct Drained {
    int64_t bytes = 0;
    int32_t result = 0;  // of the read that ended the drain
    bool cut = false;    // the bounds ended it while the board still sent
};

// Reads and drops what the board sends until it falls silent for 100 ms, within the purge's
// bounds.
Drained DrainPipe(RvUSB_Device handle) {
    const int64_t started = sys::monotonicMicros();
    const size_t frame = static_cast<size_t>(std::max(FrameLayout.frameSize, 1));
    // A read never goes into a missing or too small buffer.
    if (PurgeBuffer.size() < 5 * frame) PurgeBuffer.assign(5 * frame, 0);
    const int32_t length = static_cast<int32_t>(5 * frame);
    const int64_t byteBound = static_cast<int64_t>(frame) * kPurgeMaxFrames;
    Drained d;
    for (;;) {
        int32_t count = 0;
        d.result = LVX_Read(handle, PurgeBuffer.data(), length, &count, 100, 0);
        if (d.result < 0) break;
        if (d.result == 0) d.bytes += count;
        const int64_t elapsedMs = (sys::monotonicMicros() - started) / 1000;
        if (elapsedMs >= kPurgeMaxMs || d.bytes >= byteBound) {
            d.cut = true;
            break;
        }
    }
    return d;
}

DeviceSlot* SlotOf(RvUSB_Device handle) {
    if (!handle) return nullptr;
    const int32_t n = std::clamp<int32_t>(deviceCount, 0, static_cast<int32_t>(DeviceSlots.size()));
    for (int32_t i = 0; i < n; ++i)
        if (DeviceSlots[static_cast<size_t>(i)].handle == handle)
            return &DeviceSlots[static_cast<size_t>(i)];
    return nullptr;
}

}  // namespace

void MarkPipeStale(RvUSB_Device handle) {
    if (DeviceSlot* slot = SlotOf(handle)) slot->pipeStale = true;
}

void DrainStalePipe(RvUSB_Device handle) {
    DeviceSlot* slot = SlotOf(handle);
    if (!slot || !slot->pipeStale) return;
    slot->pipeStale = false;
    const Drained d = DrainPipe(handle);
    std::ostringstream m;
    m << "Dropped " << d.bytes << " bytes left by a failed exchange";
    if (d.cut) m << "; stopped at the purge's bound: the board still sends";
    sdktrace::TraceLine(rvlog::INFO, kSource, "DrainStalePipe", __LINE__) << m.str();
}

void PurgeUsb(RvUSB_Device handle) {
    TW_TimerStart();
    if (DeviceSlot* slot = SlotOf(handle)) slot->pipeStale = false;
    const Drained d = DrainPipe(handle);
    const int64_t total = d.bytes;
    const int32_t result = d.result;
    const bool cut = d.cut;
    // The older build's messages also go to the data explorer's log.
    auto log = [](int line, const std::string& text) {
        sdktrace::TraceLine(rvlog::INFO, kSource, "PurgeUsb", line) << text;
        if constexpr (sdktraits::kOlderBuild) GuiLog(text);
    };
    const int returnedLine = sdktraits::Line(543, 575);
    const int tookLine = sdktraits::Line(548, 580);
    {
        std::ostringstream m;
        m << "PurgeUsb"
          << "::" << returnedLine << ": Purge returned " << LVX_CvtErrMsg(result);
        log(returnedLine, m.str());
    }
    if (cut) log(tookLine, "Purge stopped at its bound: the board still sends");
    const double ms = TW_TimerEnd() * 0.000001;
    std::ostringstream m;
    m << "PurgeUsb"
      << "::" << tookLine << ": Purge took " << ms << " ms. Received " << total << " bytes";
    log(tookLine, m.str());
}

void LoggingStreamOutputCallback(const char* line) {
    std::ostringstream s;
    s << (line ? line : "");
    const std::string text = s.str();
    SDK_TRACE_AT(rvlog::INFO, kSource, "LoggingStreamOutputCallback", 269) << text;
    GuiLog(text);
}

void StopTransport() {
    LVX_Deinit();
}

void ReinitUsbLibrary() {
    LVX_Deinit();
    deviceCount = 0;
    LVX_ResetDevice();
    LVX_Init();
}

}  // namespace Globalvariables
