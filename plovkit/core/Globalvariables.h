#pragma once
// The SDK's process-wide state: the three device slots, the protocol buffers, the prepared
// request packets, the frame layout, the USB time-out, the purge and the log sink.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "U_vextypes.h"
#include "fair_lock.h"
#include "linkvex.h"
#include "numvex.h"
#include "rawvo.h"
#include "request_packets.h"
#include "sdk_traits.h"

namespace Globalvariables {

inline constexpr int kMaxDevices = 3;
inline constexpr size_t kFrameBufferBytes = 6784;    // default frame 6208 and the 4512 frame
inline constexpr int32_t kMaxIBytes = 2048;          // 1024 samples per channel
inline constexpr int32_t kHeaderBufferBytes = 1024;  // the header receive buffer
inline constexpr int32_t kDefaultUsbTimeoutMs = 2000;
inline constexpr int32_t kMaxUsbTimeoutMs = 60000;

struct WatchdogRecord {
    uint8_t enabled = 0;
    uint8_t counter = 0;
    uint8_t interval = 10;
};

// Statistics of one board's last frame for the service window's live value line, and the
// lost-frame count that accumulates over a measurement.
struct BoardStatistics {
    float meanI = 0;
    float meanQ = 0;
    float meanMag = 0;
    float meanRef = 0;
    float stdI = 0;
    float stdQ = 0;
    float stdMag = 0;
    float stdRef = 0;
    float maxRef = 0;
    float minRef = 0;
    uint32_t timeStampMs = 0;
    int32_t lostFrames = 0;
    int32_t prevFrameCounter = 0;
};

// The display arrays of one board's last frame (1024 values each; a frame fills the first N).
struct BoardDisplayBuffers {
    std::array<float, 1024> iWithBaseline{};
    std::array<float, 1024> qWithBaseline{};
    std::array<float, 1024> reference{};
    std::array<float, 1024> iNoBaseline{};
    std::array<float, 1024> qNoBaseline{};
    std::array<float, 1024> magnitude{};
    std::array<float, 1024> spectrumRe{};
    std::array<float, 1024> spectrumIm{};
    std::array<float, 1024> freqAxis{};
    std::array<float, 1024> power{};
    std::array<float, 1024> powerSmoothed{};
};

// ---- the prepared request packets ----
using RequestPacket = std::array<uint8_t, 64>;

enum RequestPacketId : int {
    CONNECT,
    WRITE_BOARD,
    WRITE_BOARD_STD,
    READ_BOARD_STD,
    READ_BOARD,
    PROBE_WRITE,
    READ_PROBE,
    READ_BOARD_OLD,
    START_MEASURING,
    STOP_REQUEST,
    AUDIO_ON,
    AUDIO_OFF,
    AUDIO_USB_LOOP,
    READ_SW_VERSION,
    READ_CALI_DAC_SN_INQUIRY,
    WRITE_CALIB,
    REQUEST_95,
    WATCHDOG_RESET,
    WATCHDOG_INTERVAL,
    READ_HEADER_DATA,
    EX_COMMAND,
#if !PLOVSET_BUILD
    EX_DATA,
#endif
    FLOW_ZERO_ADJUST,
#if !PLOVSET_BUILD
    BOARD_IDENTIFY,
#endif
    kRequestPacketCount
};
static_assert(kRequestPacketCount == sdktraits::kRequestCodes.size(), "one code per packet");

// Command code of each table entry.
uint8_t RequestCode(RequestPacketId id);

// The prepared packet of each table entry: the request of its code, the start request with
// 0x00 in byte 10, audio on and off with 0x01 and 0x00 in bytes 10 to 13.
constexpr std::array<RequestPacket, kRequestPacketCount> PreparedRequestTemplates() {
    std::array<RequestPacket, kRequestPacketCount> t{};
    for (size_t i = 0; i < t.size(); ++i) t[i] = reqpkt::Request(sdktraits::kRequestCodes[i]);
    t[START_MEASURING][10] = 0x00;
    for (size_t i = 10; i <= 13; ++i) {
        t[AUDIO_ON][i] = 0x01;
        t[AUDIO_OFF][i] = 0x00;
    }
    return t;
}
inline constexpr std::array<RequestPacket, kRequestPacketCount> kRequestTemplates =
    PreparedRequestTemplates();

// One board's slot and the context of its exchanges: its request packets (values of the
// templates, changed only by this board's exchanges), the blocks it is sent and answers into,
// its command buffer, and the lock that serializes its exchanges.
struct DeviceSlot {
    RvUSB_Device handle = nullptr;
    std::string serialNumber;  // its first five characters are the board name
    int32_t uiState = 1;       // 0/4 connected, 1/5 disconnected, 2 inconsistent, 3 open only
    std::array<uint8_t, 37> connectionSummary{};
    std::string firmwareVersion;
    int32_t prtMicroseconds = 30;
    FftObject fft = nullptr;
    RawDataHandle decoder = nullptr;
    WatchdogRecord watchdog;
    std::vector<uint8_t> frameBuffer = std::vector<uint8_t>(kFrameBufferBytes, 0);
    BoardStatistics statistics;
    BoardDisplayBuffers display;
    // The firmware-7 display's curve "Flow" and its time axis (4096 bytes).
    std::array<float, 1024> flowDisplay{};
    // Frames shown without redrawing the board's scope since its last redraw.
    int32_t redrawSkipCounter = 0;
    // A command exchange with the board failed: what the board still sends for it is drained
    // before the next command (DrainStalePipe).
    bool pipeStale = false;
    // A start request went to the board and no stop request since: it sends its frame stream,
    // and a command exchange would take frame bytes as its answer.
    std::atomic<bool> measuring{false};
    // A write's data phase the board may still be in (its request was taken, its end not sent
    // whole): the bytes it waits for at most and the checksum they were announced with. The next
    // exchange with the board ends it first (boardcore::Resynchronise).
    uint32_t openDataBytes = 0;
    uint16_t openDataChecksum = 0;
    // The board's parameter set as it was last read from the board or confirmed by it since the
    // board was connected; empty when not known (a write of it that was not confirmed).
    std::vector<uint8_t> boardSet;
    std::array<RequestPacket, kRequestPacketCount> requests = kRequestTemplates;
    RequestPacket sendBlock{};
    RequestPacket receiveBlock{};
    std::array<uint8_t, 1024> commandBuffer{};
    // The board's last answer of each kind: its parameter array, handshake, confirmation and
    // connection data.
    std::array<uint8_t, 256> paramArray{};
    std::array<uint8_t, 64> handshakeAnswer{};
    std::array<uint8_t, 64> confirmationAnswer{};
    std::array<uint8_t, 64> connectResponse{};
    FairLock lock;
    // Guards what the status queries read of the slot (handle, serial number, firmware
    // version): written under it, read under it without waiting for the board's exchange.
    mutable std::mutex held;
};

// Byte counts of one raw frame.
struct RawFrameLayout {
    int32_t I = 2048;
    int32_t Q = 2048;
    int32_t Ref = 2048;
    int32_t Hdr = 64;
    int32_t frameSize = 6208;
    int32_t iSamples = 1024;
};

// Every board's request packets as the templates.
void PrepareRequestPackets();
// 16-bit wrapping sum of a data block.
uint16_t DataBlockChecksum(const uint8_t* data, size_t size);
// Bytes 1 (high) and 2 (low) of a packet := the announced block checksum.
void SetRequestChecksum(RequestPacket& packet, uint16_t checksum);

// ---- state ----
extern std::array<DeviceSlot, kMaxDevices> DeviceSlots;
extern std::atomic<int32_t> deviceCount;
extern std::atomic<int32_t> LastResult;
extern std::atomic<bool> QuietFlag;
extern std::atomic<int32_t> DisplayHold;
// Raw-data saving: above 0 while frames are saved; per board the file and whether its first
// record (the description block) is written.
extern std::atomic<int32_t> RawSaveFlag;
extern std::array<std::string, kMaxDevices> RawFileName;
extern std::array<uint8_t, kMaxDevices> RawHeaderWritten;
// The value tables of identity-7 boards while saving is on; empty otherwise.
extern std::string PressureTableName;
extern std::string TembraTableName;
// The diagram window's loaded raw-data file: its name, the highest frame index and the
// replay's stop request (1 ends a replay at its next step). GUI thread only.
struct OfflineRawFileState {
    std::string FileName;
    int32_t MaxFrameIndex = 0;
    uint8_t StopReplay = 0;
};
extern OfflineRawFileState OfflineRawFile;
// Serialises the replacing of the raw-data file names with a writer's use of them.
std::mutex& RawFileNameLock();
// Board family and firmware identity 0..8 chosen by the host; 5 at load and never reset, in the
// older build 0 at load and 1 after every creation of the main form.
extern std::atomic<int32_t> FirmwareIdentity;
// Decimal separator the service window shows numbers with ('.' or ',').
extern std::atomic<char> DecimalSeparator;
// The radix character of the user's regional settings; the process's locale is left alone.
char RegionalDecimalSeparator();
extern RawFrameLayout FrameLayout;

#if PLOVSET_BUILD
// The older build's fourth array, the byte user record; only its clearing touches it.
extern U_vextypes::ptrans_arr trans_arr_ref;
#endif
extern U_vextypes::pftrans_arr ftrans_arr_ref;
extern U_vextypes::ppara_arr para_arr_ref;
extern U_vextypes::pcalib_arr calib_arr_ref;
// Points the array references at the conversion's arrays.
void BindParameterArrayPointers();

extern uint8_t LastProbeStatus;
extern std::array<uint8_t, 54> FlowSensorIdentity;

extern std::array<uint8_t, 1024> UsbWriteDataBuffer;
extern std::array<uint8_t, 1024> UsbSpareBuffer;
extern std::array<char, 1024> ErrorTextBuffer;
extern uint32_t UsbWriteDataCount;
extern std::array<float, 1024> SampleIndexRamp;
extern std::vector<uint8_t> PurgeBuffer;
extern bool windowsCreated;
extern std::string LibraryFolder;
// Folder of the host program's executable; empty until the main form binds its settings file.
extern std::string SdkWorkingFolder;
extern std::string ProbeStatusText;

// The formatting stream in which the exchanges compose their texts; emptied, decimal.
std::ostringstream& ProtocolTextStream();
std::ostringstream& ResetProtocolTextStream();

// Bare message text to the data explorer's log when that window exists.
void GuiLog(const std::string& text);
// An error text for the user: a modal error box unless the quiet flag is set.
void ShowErrorUnlessQuiet(const std::string& text);

// ---- operations ----
void InitGlobalVariables();
// Slot index 0..deviceCount-1 of a handle; -1 for null, -2 when no slot holds it.
int32_t H2I(RvUSB_Device handle);
RvUSB_Device I2H(int32_t index);
// What the slots hold of the board `handle`, read under their `held` locks: its index as H2I
// gives it and copies of its texts (empty for no slot).
struct HeldBoard {
    int32_t index = -1;
    std::string serialNumber;
    std::string firmwareVersion;
};
HeldBoard HeldOf(RvUSB_Device handle);
// The exchange context of the board `handle` names: its slot, or for a handle no slot holds
// (an exchange before the slots are filled) a context of its own, one per thread.
DeviceSlot& ContextOf(RvUSB_Device handle);
#if !PLOVSET_BUILD
RvUSB_Device GetDeviceHandleBySerialNumber(const char* text);
#endif
// Zero-fills the parameter arrays: the whole records, in the older build 55 bytes of the byte
// record, 220 of the float record, 255 of the board array and 31 of the calibration array.
void ClearParameterArrays();
void ResetBoardStatistics(uint8_t board);
// Empties the board's answer block.
void ClearUsbWorkBuffer(DeviceSlot& board);
// 49 values of the parameter value array into `values`, 49 into `count`.
void CopyOutParameterValues(float* values, int32_t* count);
// Word := second byte x 256 + first byte; the older build reads the four hexadecimal digits as
// a decimal number where they are all digits.
void BytePairsToWords(uint8_t b0, uint8_t b1, int32_t& w1, uint8_t b2, uint8_t b3, int32_t& w2);
void GetLocalTimeParts(int32_t& year, int32_t& month, int32_t& day, int32_t& hour, int32_t& minute,
                       int32_t& second, int32_t& millisecond);
// Appends `size` bytes to the file; false when it cannot be opened or not all bytes reached it.
bool WriteDataFile(const char* path, const uint8_t* data, size_t size);
void ReleaseSlotResources();
// Whether a frame layout holds samples and stays inside the frame buffers: no negative count,
// I from 2 to 2048, Hdr at most 1024 and Hdr + I + Q + max(I, Ref) at most 6784 bytes.
bool RawFrameLayoutFits(int32_t I, int32_t Q, int32_t Ref, int32_t Hdr);
// Sets a layout that fits and makes the shared receive buffer of five frames; false (and the
// layout kept) for one that does not fit.
bool SetRawFrameLayout(int32_t I, int32_t Q, int32_t Ref, int32_t Hdr);

// ---- USB time-out, purge, log sink ----
int32_t GetUsbTimeOutMs();
int32_t SetUsbTimeOutMs(int32_t ms);
// A time-out the transport may be given: 1..60000 ms, else the default.
int32_t UsableTimeout(int64_t ms);
void PurgeUsb(RvUSB_Device handle);
// After a failed command exchange the board may still send (a late, cut or refused answer's
// rest): MarkPipeStale notes it for the board's slot, DrainStalePipe reads and drops it before
// the next command, so that command starts from a clean pipe. Handles of no slot are ignored.
void MarkPipeStale(RvUSB_Device handle);
void DrainStalePipe(RvUSB_Device handle);
// Bounds of one purge.
inline constexpr int64_t kPurgeMaxMs = 2000;
inline constexpr int kPurgeMaxFrames = 200;
void LoggingStreamOutputCallback(const char* line);
void ReinitUsbLibrary();
// The transport's end; the counterpart of StartTransport.
void StopTransport();

}  // namespace Globalvariables
