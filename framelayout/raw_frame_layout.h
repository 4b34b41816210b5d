#pragma once
// Byte layout of the 4512-byte board frame: the one table of field positions that the
// decoder, the simulated boards and the tests share. Standard library only.
//
// Byte order: head words and the bubble part's words are big-endian ("word" = byte x 256 +
// next byte); the flow parts' 32-bit values and both parts' temperatures are little-endian;
// the I and Q samples are 16-bit little-endian words with 12-bit values centred on 2048.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace rawframe {

// ---- frame geometry ----------------------------------------------------------------------
inline constexpr std::size_t kFrameSize = 4512;
inline constexpr std::size_t kHeaderSize = 128;  // frame header proper (bytes 0..127)
inline constexpr std::size_t kHeadSize = 512;    // head block before the samples
inline constexpr std::size_t kPartSize = 128;    // one connector part
inline constexpr std::size_t kC1PartBase = 128;  // connector 1: bubble or flow part
inline constexpr std::size_t kC2PartBase = 256;  // connector 2: flow part
inline constexpr std::size_t kIBlock = 512;      // 1000 I samples, bytes 512..2511
inline constexpr std::size_t kQBlock = 2512;     // 1000 Q samples, bytes 2512..4511
inline constexpr std::size_t kSampleCount = 1000;
inline constexpr std::size_t kSampleBytes = 2;
inline constexpr int kSampleCentre = 2048;

inline constexpr uint8_t kSyncStart = 0xFB;  // bytes 0..2
inline constexpr uint8_t kSyncEnd = 0xFE;    // bytes 125..127

// Measure types (bytes 64..66).
inline constexpr uint8_t kTypeBubble = 1;
inline constexpr uint8_t kTypeFlow = 2;
inline constexpr uint8_t kTypeNone = 240;

// Board status (byte 121).
inline constexpr uint8_t kBoardInUsbLoop = 1;
inline constexpr uint8_t kBoardMeasuring = 2;
inline constexpr uint8_t kBoardMeasuringAlt = 0x82;

// ---- field table -------------------------------------------------------------------------
enum class Enc : uint8_t {
    U8,     // one byte
    Bcd,    // one byte, two BCD digits
    Sync,   // repeated sync byte
    U16BE,  // word
    S16BE,  // word read as signed
    U24BE,  // frame counter
    S32LE,  // flow part integers
    U32LE,
    F32LE,  // single, memory order little-endian
};

// `offset` is relative to the block the table belongs to: frame byte for the head table,
// k (byte within the connector part) for the part tables.
struct Field {
    std::string_view name;
    uint16_t offset;
    uint8_t size;
    Enc enc;
};

// Header, frame bytes 0..127.
namespace head {
inline constexpr Field StartSync{"START_SYNC", 0, 3, Enc::Sync};
inline constexpr Field FrameCounter{"FRAME_COUNTER", 3, 3, Enc::U24BE};
inline constexpr Field TimeHour{"TIME_HOUR", 6, 1, Enc::Bcd};
inline constexpr Field TimeMinute{"TIME_MINUTE", 7, 1, Enc::Bcd};
inline constexpr Field TimeSecond{"TIME_SECOND", 8, 1, Enc::Bcd};
inline constexpr Field TimeMillisecond{"TIME_MILLISECOND", 9, 2, Enc::U16BE};
inline constexpr Field StmTemp{"STM_TEMPERATURE", 11, 2, Enc::U16BE};  // 1/10 degC
inline constexpr Field MeasureTypeC1{"MEASURE_TYPE_C1", 64, 1, Enc::U8};
inline constexpr Field MeasureTypeC2{"MEASURE_TYPE_C2", 65, 1, Enc::U8};
inline constexpr Field MeasureTypeC3{"MEASURE_TYPE_C3", 66, 1, Enc::U8};
inline constexpr Field ProbeStatusC1{"PROBE_STATUS_C1", 67, 1, Enc::U8};
inline constexpr Field ProbeStatusC2{"PROBE_STATUS_C2", 68, 1, Enc::U8};
inline constexpr Field ProbeStatusC3{"PROBE_STATUS_C3", 69, 1, Enc::U8};
inline constexpr Field Prt{"PULSE_REPETITION", 88, 2, Enc::U16BE};  // (w + 1) / 48 us
inline constexpr Field ErrorMisc{"ERROR_MISC", 117, 1, Enc::U8};
inline constexpr Field ErrorBoard{"ERROR_BOARD", 118, 1, Enc::U8};
inline constexpr Field SystemStatus{"SYSTEM_STATUS", 119, 1, Enc::U8};
inline constexpr Field RequestId{"REQUEST_ID", 120, 1, Enc::U8};  // echo of the header request
inline constexpr Field BoardStatus{"BOARD_STATUS", 121, 1, Enc::U8};
inline constexpr Field AudioStatus{"AUDIO_STATUS", 122, 1, Enc::U8};
inline constexpr Field BoardSync{"BOARD_SYNC", 123, 2, Enc::U16BE};
inline constexpr Field EndSync{"END_SYNC", 125, 3, Enc::Sync};
}  // namespace head

inline constexpr std::array kHeadFields{
    head::StartSync,     head::FrameCounter,  head::TimeHour,
    head::TimeMinute,    head::TimeSecond,    head::TimeMillisecond,
    head::StmTemp,       head::MeasureTypeC1, head::MeasureTypeC2,
    head::MeasureTypeC3, head::ProbeStatusC1, head::ProbeStatusC2,
    head::ProbeStatusC3, head::Prt,           head::ErrorMisc,
    head::ErrorBoard,    head::SystemStatus,  head::RequestId,
    head::BoardStatus,   head::AudioStatus,   head::BoardSync,
    head::EndSync,
};

// Bubble part of connector 1 (measure type 1), k = frame byte - 128.
namespace bubble {
inline constexpr Field ProbeTemp{"PROBE_TEMPERATURE", 0, 4, Enc::F32LE};
inline constexpr Field MeanI1{"MEAN_I1", 4, 2, Enc::U16BE};  // each mean: word / 16
inline constexpr Field MeanI2{"MEAN_I2", 6, 2, Enc::U16BE};
inline constexpr Field MeanQ1{"MEAN_Q1", 8, 2, Enc::U16BE};
inline constexpr Field MeanQ2{"MEAN_Q2", 10, 2, Enc::U16BE};
inline constexpr Field MeanRef1{"MEAN_REF1", 12, 2, Enc::U16BE};
inline constexpr Field MeanRef2{"MEAN_REF2", 14, 2, Enc::U16BE};
inline constexpr Field Min1{"MIN_1", 16, 2, Enc::U16BE};
inline constexpr Field Min2{"MIN_2", 18, 2, Enc::U16BE};
inline constexpr Field Max1{"MAX_1", 20, 2, Enc::U16BE};
inline constexpr Field Max2{"MAX_2", 22, 2, Enc::U16BE};
inline constexpr Field SdRef1{"SD_REF1", 24, 2, Enc::U16BE};  // sqrt(word / 256)
inline constexpr Field SdRef2{"SD_REF2", 26, 2, Enc::U16BE};
inline constexpr Field GainBub{"GAIN_BUB", 111, 2, Enc::U16BE};
inline constexpr Field GainRef{"GAIN_REF", 113, 2, Enc::U16BE};
inline constexpr Field GainNFI{"GAIN_NFI", 115, 2, Enc::U16BE};
inline constexpr Field GainNFQ{"GAIN_NFQ", 117, 2, Enc::U16BE};
// The probe serial number is the four bytes k119..k122 read little-endian.
inline constexpr Field ProbeSeries{"PROBE_SERIES", 119, 1, Enc::U8};
inline constexpr Field ProbeSize{"PROBE_SIZE", 120, 1, Enc::U8};
inline constexpr Field ProbeNumber{"PROBE_NUMBER", 121, 2, Enc::U16BE};
inline constexpr Field ProbeColor{"PROBE_COLOR", 123, 1, Enc::U8};
inline constexpr Field CalibA{"CALIB_A", 124, 2, Enc::U16BE};  // word / 100
inline constexpr Field CalibB{"CALIB_B", 126, 2, Enc::S16BE};
inline constexpr uint16_t kProbeSn = 119;
}  // namespace bubble

inline constexpr std::array kBubbleFields{
    bubble::ProbeTemp,  bubble::MeanI1,      bubble::MeanI2,    bubble::MeanQ1,
    bubble::MeanQ2,     bubble::MeanRef1,    bubble::MeanRef2,  bubble::Min1,
    bubble::Min2,       bubble::Max1,        bubble::Max2,      bubble::SdRef1,
    bubble::SdRef2,     bubble::GainBub,     bubble::GainRef,   bubble::GainNFI,
    bubble::GainNFQ,    bubble::ProbeSeries, bubble::ProbeSize, bubble::ProbeNumber,
    bubble::ProbeColor, bubble::CalibA,      bubble::CalibB,
};

// Flow part (measure type 2) of connector 1 (base 128) or connector 2 (base 256).
namespace flow {
inline constexpr Field Flow{"FLOW", 8, 4, Enc::S32LE};  // ul/s
inline constexpr Field ZeroAdj{"FLOW_ZERO_ADJ", 13, 4, Enc::S32LE};
inline constexpr Field LargestBubble{"SIZE_LARGEST_BUBBLE", 18, 4, Enc::S32LE};
inline constexpr Field DevError{"DEVICE_ERROR", 23, 4, Enc::S32LE};
inline constexpr Field MeasureError{"FLOW_MEASURE_ERROR", 28, 4, Enc::S32LE};
inline constexpr Field Warnings{"WARNINGS", 33, 4, Enc::S32LE};
inline constexpr Field SensorTemp{"SENSOR_TEMPERATURE", 38, 4, Enc::F32LE};
inline constexpr Field Checksum{"CHECKSUM", 42, 1, Enc::U8};
inline constexpr Field AttinyError{"ATTINY_ERROR", 48, 1, Enc::U8};
inline constexpr Field ValAdc{"ERROR_VAL_ADC", 49, 2, Enc::U16BE};
inline constexpr Field AdcError{"ADC_ERROR", 51, 1, Enc::U8};  // 1 = ADC good
inline constexpr Field StmError{"STM_ERROR", 52, 1, Enc::U8};
inline constexpr Field Color{"SENSOR_COLOR", 64, 1, Enc::U8};
inline constexpr Field Size{"SENSOR_SIZE", 74, 1, Enc::U8};
inline constexpr Field HwVersion{"HW_VERSION", 75, 2, Enc::U16BE};  // k76, k75 as hex digits
inline constexpr Field Number{"SENSOR_NUMBER", 77, 4, Enc::S32LE};
inline constexpr Field SwVersion{"SW_VERSION", 81, 2, Enc::U16BE};
inline constexpr Field ErrIdStm{"ERRID_STM", 85, 1, Enc::U8};
inline constexpr Field ErrIdAttiny{"ERRID_ATTINY", 86, 1, Enc::U8};
inline constexpr Field ErrIdValAdc{"ERRID_VAL_ADC", 87, 2, Enc::U16BE};
inline constexpr Field ErrIdAdc{"ERRID_ADC", 89, 1, Enc::U8};
inline constexpr Field ErrZeroAttiny{"ERRZERO_ATTINY", 123, 1, Enc::U8};
inline constexpr Field ErrZeroValAdc{"ERRZERO_VAL_ADC", 124, 2, Enc::U16BE};
inline constexpr Field ErrZeroAdc{"ERRZERO_ADC", 126, 1, Enc::U8};
inline constexpr Field ErrZeroStm{"ERRZERO_STM", 127, 1, Enc::U8};
}  // namespace flow

inline constexpr std::array kFlowFields{
    flow::Flow,     flow::ZeroAdj,       flow::LargestBubble, flow::DevError,    flow::MeasureError,
    flow::Warnings, flow::SensorTemp,    flow::Checksum,      flow::AttinyError, flow::ValAdc,
    flow::AdcError, flow::StmError,      flow::Color,         flow::Size,        flow::HwVersion,
    flow::Number,   flow::SwVersion,     flow::ErrIdStm,      flow::ErrIdAttiny, flow::ErrIdValAdc,
    flow::ErrIdAdc, flow::ErrZeroAttiny, flow::ErrZeroValAdc, flow::ErrZeroAdc,  flow::ErrZeroStm,
};

// Error bytes of a flow part, in this order (FlowData::errCode).
inline constexpr std::array kFlowErrorFields{
    flow::AttinyError,   flow::ValAdc,        flow::AdcError,    flow::StmError,
    flow::ErrIdStm,      flow::ErrIdAttiny,   flow::ErrIdValAdc, flow::ErrIdAdc,
    flow::ErrZeroAttiny, flow::ErrZeroValAdc, flow::ErrZeroAdc,  flow::ErrZeroStm,
};

// ---- byte access (explicit byte order) ---------------------------------------------------
inline constexpr uint8_t u8(const uint8_t* p, std::size_t at) {
    return p[at];
}
inline constexpr uint16_t be16(const uint8_t* p, std::size_t at) {
    return static_cast<uint16_t>((p[at] << 8) | p[at + 1]);
}
inline constexpr uint16_t le16(const uint8_t* p, std::size_t at) {
    return static_cast<uint16_t>(p[at] | (p[at + 1] << 8));
}
inline constexpr uint32_t be24(const uint8_t* p, std::size_t at) {
    return (uint32_t{p[at]} << 16) | (uint32_t{p[at + 1]} << 8) | p[at + 2];
}
inline constexpr uint32_t le32(const uint8_t* p, std::size_t at) {
    return uint32_t{p[at]} | (uint32_t{p[at + 1]} << 8) | (uint32_t{p[at + 2]} << 16) |
           (uint32_t{p[at + 3]} << 24);
}
inline float f32le(const uint8_t* p, std::size_t at) {
    const uint32_t bits = le32(p, at);
    float f;
    std::memcpy(&f, &bits, sizeof f);  // bit pattern of a 32-bit value, not a struct
    return f;
}
inline constexpr int bcd(uint8_t b) {
    return (b >> 4) * 10 + (b & 0x0F);
}

inline constexpr void putBe16(uint8_t* p, std::size_t at, uint16_t v) {
    p[at] = static_cast<uint8_t>(v >> 8);
    p[at + 1] = static_cast<uint8_t>(v);
}
inline constexpr void putLe16(uint8_t* p, std::size_t at, uint16_t v) {
    p[at] = static_cast<uint8_t>(v);
    p[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline constexpr void putBe24(uint8_t* p, std::size_t at, uint32_t v) {
    p[at] = static_cast<uint8_t>(v >> 16);
    p[at + 1] = static_cast<uint8_t>(v >> 8);
    p[at + 2] = static_cast<uint8_t>(v);
}
inline constexpr void putLe32(uint8_t* p, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void putF32le(uint8_t* p, std::size_t at, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    putLe32(p, at, bits);
}
inline constexpr uint8_t toBcd(int v) {
    return static_cast<uint8_t>(((v / 10) << 4) | (v % 10));
}

// Writes both sync markers of a frame header.
inline constexpr void putSync(uint8_t* frame) {
    for (int i = 0; i < 3; ++i) {
        frame[head::StartSync.offset + i] = kSyncStart;
        frame[head::EndSync.offset + i] = kSyncEnd;
    }
}
inline constexpr bool hasSync(const uint8_t* frame) {
    for (int i = 0; i < 3; ++i) {
        if (frame[head::StartSync.offset + i] != kSyncStart) return false;
        if (frame[head::EndSync.offset + i] != kSyncEnd) return false;
    }
    return true;
}

// Time stamp in milliseconds since midnight from the BCD clock bytes and the millisecond word.
inline constexpr uint32_t timeMs(const uint8_t* frame) {
    const uint32_t h = static_cast<uint32_t>(bcd(frame[head::TimeHour.offset]));
    const uint32_t m = static_cast<uint32_t>(bcd(frame[head::TimeMinute.offset]));
    const uint32_t s = static_cast<uint32_t>(bcd(frame[head::TimeSecond.offset]));
    return ((h * 60 + m) * 60 + s) * 1000 + be16(frame, head::TimeMillisecond.offset);
}

}  // namespace rawframe
