// Golden frames are written byte by byte at the positions of the field table; the expected
// values are worked out here from those bytes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "raw_frame_layout.h"
#include "rawdata.h"
#include "rawvo.h"

namespace fs = std::filesystem;
using namespace rawframe;

namespace {

using Frame = std::vector<uint8_t>;

int sampleI(std::size_t k) {
    return 2048 + static_cast<int>(k % 50) - 25;
}
int sampleQ(std::size_t k) {
    return 2048 + 3 * static_cast<int>(k % 7) - 9;
}

// Head common to every golden frame: counter 0x012345, 23:59:59.900, 25.3 degC, PRT word 1919.
Frame headFrame(uint8_t typeC1, uint8_t typeC2) {
    Frame f(kFrameSize, 0);
    for (int i = 0; i < 3; ++i) {
        f[head::StartSync.offset + i] = 0xFB;
        f[head::EndSync.offset + i] = 0xFE;
    }
    f[head::FrameCounter.offset] = 0x01;
    f[head::FrameCounter.offset + 1] = 0x23;
    f[head::FrameCounter.offset + 2] = 0x45;
    f[head::TimeHour.offset] = 0x23;
    f[head::TimeMinute.offset] = 0x59;
    f[head::TimeSecond.offset] = 0x59;
    f[head::TimeMillisecond.offset] = 0x03;  // 900
    f[head::TimeMillisecond.offset + 1] = 0x84;
    f[head::StmTemp.offset] = 0x00;  // 253
    f[head::StmTemp.offset + 1] = 0xFD;
    f[head::MeasureTypeC1.offset] = typeC1;
    f[head::MeasureTypeC2.offset] = typeC2;
    f[head::MeasureTypeC3.offset] = 240;
    f[head::ProbeStatusC1.offset] = 54;
    f[head::ProbeStatusC2.offset] = 150;
    f[head::ProbeStatusC3.offset] = 7;
    f[head::Prt.offset] = 0x07;  // 1919
    f[head::Prt.offset + 1] = 0x7F;
    f[head::BoardStatus.offset] = 2;
    f[head::AudioStatus.offset] = 1;
    return f;
}

Frame bubbleFrame() {
    Frame f = headFrame(kTypeBubble, kTypeNone);
    uint8_t* p = f.data() + kC1PartBase;
    const uint8_t temp[4] = {0x00, 0x00, 0xFC, 0x41};  // 31.5f little-endian
    std::memcpy(p + bubble::ProbeTemp.offset, temp, 4);
    auto word = [p](const Field& fd, uint16_t v) {
        p[fd.offset] = static_cast<uint8_t>(v >> 8);
        p[fd.offset + 1] = static_cast<uint8_t>(v);
    };
    word(bubble::MeanI1, 0x8000);   // 2048
    word(bubble::MeanQ2, 0x0010);   // 1
    word(bubble::MeanRef1, 32000);  // 2000
    word(bubble::MeanRef2, 8);      // 0.5
    word(bubble::SdRef1, 4096);     // sqrt(16) = 4
    word(bubble::GainBub, 300);
    word(bubble::GainRef, 301);
    word(bubble::GainNFI, 302);
    word(bubble::GainNFQ, 303);
    p[119] = 0x02;  // series, size, number 0x0159
    p[120] = 0x04;
    p[121] = 0x01;
    p[122] = 0x59;
    for (std::size_t k = 0; k < kSampleCount; ++k) {
        f[kIBlock + 2 * k] = static_cast<uint8_t>(sampleI(k));
        f[kIBlock + 2 * k + 1] = static_cast<uint8_t>(sampleI(k) >> 8);
        f[kQBlock + 2 * k] = static_cast<uint8_t>(sampleQ(k));
        f[kQBlock + 2 * k + 1] = static_cast<uint8_t>(sampleQ(k) >> 8);
    }
    return f;
}

void putInt(uint8_t* p, uint16_t at, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[at + i] = static_cast<uint8_t>(u >> (8 * i));
}

// Connector 1: a good flow part; connector 2: a flow part whose ADC reports an error.
Frame flowFrame(uint8_t typeC2 = kTypeFlow) {
    Frame f = headFrame(kTypeFlow, typeC2);
    uint8_t* p = f.data() + kC1PartBase;
    putInt(p, flow::Flow.offset, 12345);
    putInt(p, flow::ZeroAdj.offset, -7);
    putInt(p, flow::LargestBubble.offset, 55);
    putInt(p, flow::Warnings.offset, 0x01020304);
    const uint8_t temp[4] = {0x00, 0x00, 0xB2, 0x41};  // 22.25f
    std::memcpy(p + flow::SensorTemp.offset, temp, 4);
    p[flow::Checksum.offset] = 0xAB;
    p[flow::AdcError.offset] = 1;
    p[flow::ErrZeroStm.offset] = 0x5A;
    uint8_t* p2 = f.data() + kC2PartBase;
    putInt(p2, flow::Flow.offset, -400);
    putInt(p2, flow::DevError.offset, 9);
    p2[flow::AttinyError.offset] = 3;
    return f;
}

std::string errText(RawDataHandle h) {
    std::vector<char> buf(1024, 0);
    int32_t len = 0;
    EXPECT_EQ(RAWVO_GetErrString(h, buf.data(), &len), 0);
    return std::string(buf.data(), static_cast<std::size_t>(len));
}

struct Handle {
    Handle() : h(RAWVO_CreateHandle()) {}
    ~Handle() { RAWVO_DestroyHandle(h); }
    RawDataHandle h;
};

const std::string kWrongFormat =
    "Raw data has wrong format: Byte 0/1/2 are not 0xFB or byte 127/126/125 are not 0xFE";

}  // namespace

// ---- field table -------------------------------------------------------------------------
TEST(RawFrameLayout, FieldsLieInsideTheirBlockWithoutOverlap) {
    auto check = [](const auto& table, std::size_t blockSize) {
        std::vector<int> owner(blockSize, -1);
        for (std::size_t i = 0; i < table.size(); ++i) {
            const Field& fd = table[i];
            ASSERT_GT(fd.size, 0) << fd.name;
            ASSERT_LE(fd.offset + fd.size, blockSize) << fd.name;
            for (int b = 0; b < fd.size; ++b) {
                EXPECT_EQ(owner[fd.offset + b], -1) << fd.name << " overlaps";
                owner[fd.offset + b] = static_cast<int>(i);
            }
        }
    };
    check(kHeadFields, kHeaderSize);
    check(kBubbleFields, kPartSize);
    check(kFlowFields, kPartSize);
    // Positions the callers rely on.
    EXPECT_EQ(head::MeasureTypeC1.offset, 64);
    EXPECT_EQ(head::ProbeStatusC3.offset, 69);
    EXPECT_EQ(head::BoardStatus.offset, 121);
    EXPECT_EQ(head::EndSync.offset, 125);
    EXPECT_EQ(kQBlock + kSampleCount * kSampleBytes, kFrameSize);
    EXPECT_EQ(kC1PartBase + bubble::ProbeTemp.offset, 128u);
}

TEST(RawvoByteNames, NamesFollowTheFieldTable) {
    struct Case {
        const char* (*fn)(int32_t);
        int32_t index;
        const char* name;
    };
    const Case cases[] = {
        {RAWVO_CommonByteName, 0, "START_SYNC_BYTE0"},
        {RAWVO_CommonByteName, 64, "MEASURE_TYPE_C1"},
        {RAWVO_CommonByteName, 5, "FRAME_COUNTER_BYTE2"},
        {RAWVO_CommonByteName, 127, "END_SYNC_BYTE2"},
        {RAWVO_CommonByteName, 50, "Undefined enumeration name"},
        {RAWVO_CommonByteName, 128, "Undefined enumeration name"},
        {RAWVO_CommonByteName, -1, "Undefined enumeration name"},
        {RAWVO_BByteName, 128, "PROBE_TEMPERATURE_BYTE0"},
        {RAWVO_BByteName, 140, "MEAN_REF1_BYTE0"},
        {RAWVO_BByteName, 64, "Undefined enumeration name"},
        {RAWVO_FC1ByteName, 136, "FLOW_BYTE0"},
        {RAWVO_FC1ByteName, 179, "ADC_ERROR"},
        {RAWVO_FC2ByteName, 264, "FLOW_BYTE0"},
        {RAWVO_FC2ByteName, 136, "Undefined enumeration name"},
        {RAWVO_FC2ByteName, 384, "Undefined enumeration name"},
    };
    for (const Case& c : cases) EXPECT_STREQ(c.fn(c.index), c.name) << c.index;
}

// ---- decoding ----------------------------------------------------------------------------
TEST(RawvoDecode, BubbleFrameThroughTheHandle) {
    Handle hd;
    RawDataHandle h = hd.h;
    const Frame f = bubbleFrame();
    RAWVO_PaddingData(h, 0);
    RAWVO_CalcStat(h, 1);
    RAWVO_CalcSD(h, 1);
    ASSERT_EQ(RAWVO_ProcessBubbleData(h, f.data()), 0);
    EXPECT_EQ(errText(h), "");
    EXPECT_EQ(RAWVO_FrmCnt(h), 0x012345u);
    EXPECT_EQ(RAWVO_TimeMs(h), 86399900u);
    EXPECT_STREQ(RAWVO_TimeAsString(h), "23:59:59.900");
    EXPECT_FLOAT_EQ(RAWVO_StmTemp(h), 25.3f);
    EXPECT_FLOAT_EQ(RAWVO_Prt(h), 40.0f);
    EXPECT_EQ(RAWVO_MeasureTypeC1(h), 1);
    EXPECT_EQ(RAWVO_MeasureTypeC3(h), 240);
    EXPECT_EQ(RAWVO_ProbeStatusC1(h), 54);
    EXPECT_EQ(RAWVO_ProbeStatusC2(h), 150);
    EXPECT_EQ(RAWVO_ProbeStatusC3(h), 7);
    EXPECT_EQ(RAWVO_StmProgStatus(h), 2);
    EXPECT_EQ(RAWVO_AudioStatus(h), 1);
    EXPECT_FLOAT_EQ(RAWVO_ProbeTemp(h), 31.5f);
    EXPECT_FLOAT_EQ(RAWVO_MeanI1(h), 2048.0f);
    EXPECT_FLOAT_EQ(RAWVO_MeanQ2(h), 1.0f);
    EXPECT_FLOAT_EQ(RAWVO_MeanRef1(h), 2000.0f);
    EXPECT_FLOAT_EQ(RAWVO_MeanRef2(h), 0.5f);
    EXPECT_FLOAT_EQ(RAWVO_SdRef1(h), 4.0f);
    EXPECT_FLOAT_EQ(RAWVO_GainBub(h), 300.0f);
    EXPECT_FLOAT_EQ(RAWVO_GainNFQ(h), 303.0f);
    EXPECT_EQ(RAWVO_ProbeSN(h), 0x59010402u);

    const float* i = RAWVO_I(h);
    const float* q = RAWVO_Q(h);
    const float* m = RAWVO_M(h);
    double sum = 0, sumSqr = 0;
    for (std::size_t k = 0; k < kSampleCount; ++k) {
        const float ei = static_cast<float>(sampleI(k) - 2048);
        const float eq = static_cast<float>(sampleQ(k) - 2048);
        ASSERT_EQ(i[k], ei) << k;
        ASSERT_EQ(q[k], eq) << k;
        ASSERT_FLOAT_EQ(m[k], std::sqrt(ei * ei + eq * eq)) << k;
        sum += ei;
        sumSqr += ei * ei;
    }
    for (std::size_t k = kSampleCount; k < kRawSignalSize; ++k) ASSERT_EQ(i[k] + q[k] + m[k], 0);

    const RAWDATASTAT* s = RAWVO_IStat(h);
    const double mean = sum / 1000;
    EXPECT_FLOAT_EQ(s->mean, static_cast<float>(mean));
    EXPECT_EQ(s->max, 24.0f);
    EXPECT_EQ(s->min, -25.0f);
    EXPECT_FLOAT_EQ(s->sum, static_cast<float>(sum));
    EXPECT_FLOAT_EQ(s->sumSqr, static_cast<float>(sumSqr));
    EXPECT_NEAR(s->sd, std::sqrt((sumSqr - 1000 * mean * mean) / 999), 1e-4);
    EXPECT_EQ(RAWVO_QStat(h)->min, -9.0f);
}

TEST(RawvoDecode, BubbleOptionsPaddingReverseAndStatisticsOff) {
    const Frame f = bubbleFrame();
    RawData raw;
    BubbleData& b = *raw.Bubble();
    EXPECT_TRUE(b.paddingData());  // the default
    ASSERT_EQ(raw.processBubbleRaw(f.data()), 0);
    const float first = static_cast<float>(sampleI(0) - 2048);
    const float last = static_cast<float>(sampleI(999) - 2048);
    for (std::size_t k = 0; k < 12; ++k) EXPECT_EQ(b.getI()[k], first) << k;
    for (std::size_t k = 0; k < kSampleCount; ++k)
        ASSERT_EQ(b.getI()[12 + k], static_cast<float>(sampleI(k) - 2048)) << k;
    for (std::size_t k = 1012; k < kRawSignalSize; ++k) EXPECT_EQ(b.getI()[k], last) << k;
    const RAWDATASTAT zero{};
    // All-zero bits; the record of floats has no padding.
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
    EXPECT_EQ(std::memcmp(&b.iStat, &zero, sizeof zero), 0);
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
    EXPECT_EQ(std::memcmp(&b.m0Stat, &zero, sizeof zero), 0);

    b.paddingData(false);
    b.reverseIQOrder(true);
    raw.processBubbleRaw(f.data());
    EXPECT_EQ(b.getI()[3], static_cast<float>(sampleQ(3) - 2048));
    EXPECT_EQ(b.getQ()[3], static_cast<float>(sampleI(3) - 2048));

    b.reverseIQOrder(false);
    b.smoothRand(true);
    raw.processBubbleRaw(f.data());
    EXPECT_LT(std::fabs(b.getI()[0]), std::fabs(static_cast<float>(sampleI(0) - 2048)));
    EXPECT_EQ(b.getI()[500], static_cast<float>(sampleI(500) - 2048));
}

TEST(RawvoDecode, FlowFramesShareOneFlowRecord) {
    Handle hd;
    RawDataHandle h = hd.h;
    const Frame f = flowFrame();
    ASSERT_EQ(RAWVO_ProcessFlowC1(h, f.data()), 0);
    EXPECT_EQ(RAWVO_Flow(h), 12345);
    EXPECT_EQ(RAWVO_FlowZeroAdj(h), -7);
    EXPECT_EQ(RAWVO_SizeLargestBubble(h), 55);
    EXPECT_EQ(RAWVO_Warnings(h), 0x01020304);
    EXPECT_FLOAT_EQ(RAWVO_FlowSensorTemp(h), 22.25f);
    EXPECT_EQ(RAWVO_Checksum(h), 0xAB);
    EXPECT_EQ(RAWVO_AdcError(h), 1);
    EXPECT_EQ(RAWVO_FlowMeasureSuccessed(h), 0);
    EXPECT_EQ(RAWVO_FrmCnt(h), 0x012345u);

    ASSERT_EQ(RAWVO_ProcessFlowC2(h, f.data()), 0);
    EXPECT_EQ(RAWVO_Flow(h), -400);
    EXPECT_EQ(RAWVO_DevError(h), 9);
    EXPECT_EQ(RAWVO_AttinyError(h), 3);
    EXPECT_EQ(RAWVO_FlowMeasureSuccessed(h), 1);

    // The class interface of the detector: connector 1 and its error bytes.
    RawData raw;
    ASSERT_EQ(raw.processFlowC1Raw(f.data()), 0);
    const FlowData& fl = *raw.Flow();
    EXPECT_EQ(fl.flow, 12345);
    EXPECT_FLOAT_EQ(fl.sensorTemp, 22.25f);
    ASSERT_FALSE(fl.errCode.empty());
    EXPECT_EQ(fl.errCode.back(), 0x5A);  // ERRZERO_STM, the last error byte
    EXPECT_EQ(raw.Header()->measureTypeC1, kTypeFlow);
}

// Refused frames: result -1, the quoted text kept, the last decoded values unchanged.
TEST(RawvoDecode, RefusedFramesKeepTheTextAndTheState) {
    const Frame bubble = bubbleFrame();
    const Frame flow = flowFrame(kTypeNone);
    auto damaged = [&](std::size_t at) {
        Frame f = flow;
        f[at] ^= 0x01;
        return f;
    };
    auto typeText = [](int c, int t) {
        return "Measurement type on connector " + std::to_string(c) + " is " + std::to_string(t) +
               " does not match the defined type: 1->Bubble; 2->Flow";
    };
    struct Case {
        const char* what;
        int32_t (*fn)(RawDataHandle, const uint8_t*);
        Frame frame;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"sync 0", RAWVO_ProcessHeader, damaged(0), kWrongFormat},
        {"sync 2", RAWVO_ProcessFlowC1, damaged(2), kWrongFormat},
        {"sync 125", RAWVO_ProcessBubbleData, damaged(125), kWrongFormat},
        {"sync 127", RAWVO_ProcessHeader, damaged(127), kWrongFormat},
        {"bubble on flow", RAWVO_ProcessBubbleData, flow, typeText(1, 2)},
        {"flow C1 on bubble", RAWVO_ProcessFlowC1, bubble, typeText(1, 1)},
        {"flow C2 not available", RAWVO_ProcessFlowC2, flow, typeText(2, 240)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Handle hd;
        Frame good = flowFrame();
        good[head::FrameCounter.offset + 2] = 0x07;
        ASSERT_EQ(RAWVO_ProcessFlowC1(hd.h, good.data()), 0);
        EXPECT_EQ(c.fn(hd.h, c.frame.data()), -1);
        EXPECT_EQ(errText(hd.h), c.text);
        EXPECT_EQ(RAWVO_FrmCnt(hd.h), 0x012307u);
        EXPECT_EQ(RAWVO_Flow(hd.h), 12345);
        // The next good call empties the text.
        EXPECT_EQ(RAWVO_ProcessHeader(hd.h, good.data()), 0);
        EXPECT_EQ(errText(hd.h), "");
    }
}

TEST(RawvoDecode, ClassesRaiseRvExceptionAndNeverReadPastTheBuffer) {
    RawData raw;
    Frame flow = flowFrame();
    flow[0] = 0;
    try {
        raw.Header()->processHeader(flow.data());
        FAIL() << "no exception";
    } catch (const RvException& e) {
        EXPECT_EQ(e.text(), kWrongFormat);
    }
    // The bubble part decodes without a sync check: the detector keeps the samples.
    Frame bubble = bubbleFrame();
    bubble[126] = 0;
    EXPECT_TRUE(raw.Bubble()->processRaw(bubble.data()));
    EXPECT_THROW(raw.processFlowC1Raw(bubbleFrame().data()), RvException);

    // Short buffers, exactly as long as given, are refused before any read.
    const Frame full = bubbleFrame();
    for (std::size_t size : {std::size_t{0}, std::size_t{100}, kHeaderSize - 1, kFrameSize - 1}) {
        SCOPED_TRACE(size);
        auto shortBuf = std::make_unique<uint8_t[]>(size + 1);
        std::memcpy(shortBuf.get(), full.data(), size);
        if (size < kHeaderSize) {
            EXPECT_THROW(raw.Header()->processHeader(shortBuf.get(), size), RvException);
        }
        EXPECT_THROW(raw.Bubble()->processRaw(shortBuf.get(), size), RvException);
        EXPECT_THROW(raw.processBubbleRaw(shortBuf.get(), size), RvException);
    }
    EXPECT_TRUE(raw.Header()->processHeader(full.data(), kHeaderSize));
    EXPECT_THROW(raw.processFlowC2Raw(flowFrame().data(), kC2PartBase + 10), RvException);

    Handle hd;
    EXPECT_EQ(RAWVO_ProcessHeader(hd.h, nullptr), -1);
    EXPECT_EQ(RAWVO_ProcessHeader(nullptr, full.data()), -1);
    EXPECT_EQ(RAWVO_FrmCnt(nullptr), 0u);
}

// ---- conversion --------------------------------------------------------------------------
class RawvoConvert : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("rawvo_convert_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::vector<std::string> split(const std::string& line) {
        std::vector<std::string> cells;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, ';')) cells.push_back(cell);
        if (!line.empty() && line.back() == ';') cells.emplace_back();
        return cells;
    }

    fs::path dir;
};

TEST_F(RawvoConvert, FramesBecomeOneLineEach) {
    const fs::path raw = dir / "RawData_DEV1.rawvo3";
    {
        std::ofstream out(raw, std::ios::binary);
        Frame description(kFrameSize, 0);
        putSync(description.data());
        const Frame frames[] = {bubbleFrame(), flowFrame(), flowFrame()};
        out.write(reinterpret_cast<const char*>(description.data()), kFrameSize);
        for (const Frame& f : frames)
            out.write(reinterpret_cast<const char*>(f.data()), kFrameSize);
        Frame bad = bubbleFrame();
        bad[1] = 0;
        out.write(reinterpret_cast<const char*>(bad.data()), kFrameSize);
        out.write(reinterpret_cast<const char*>(bad.data()), 100);  // partial tail, ignored
    }
    std::ofstream(fs::path(raw.string() + ".txt")) << "old table";

    ASSERT_EQ(RAWVO_Convert(raw.c_str()), 0);
    std::ifstream in(raw.string() + ".txt", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\r');
        line.pop_back();
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 5u);  // column names + records 1..4

    const auto names = split(lines[0]);
    ASSERT_EQ(names.size(), 14u + 14u + 12u + 12u + 2000u);
    auto column = [&](const std::string& name) {
        for (std::size_t c = 0; c < names.size(); ++c)
            if (names[c] == name) return c;
        ADD_FAILURE() << "no column " << name;
        return std::size_t{0};
    };
    const auto b = split(lines[1]);
    ASSERT_EQ(b.size(), names.size());
    const std::pair<std::string, std::string> bubbleCells[] = {
        {"Record", "1"},        {"FrmCnt", "74565"},
        {"TimeMs", "86399900"}, {"Time", "23:59:59.900"},
        {"StmTemp", "25.3"},    {"Prt", "40"},
        {"MeasureTypeC1", "1"}, {"ProbeStatusC3", "7"},
        {"ProbeTemp", "31.5"},  {"MeanRef1", "2000"},
        {"SdRef1", "4"},        {"ProbeSN", "1493238786"},
        {"C1Flow", ""},         {"C2AdcError", ""},
        {"I0", "2023"},         {"I999", std::to_string(sampleI(999))},
        {"Q6", "2057"},
    };
    for (const auto& [name, value] : bubbleCells) EXPECT_EQ(b[column(name)], value) << name;

    const auto fl = split(lines[2]);
    ASSERT_EQ(fl.size(), names.size());
    const std::pair<const char*, const char*> flowCells[] = {
        {"Record", "2"},
        {"MeasureTypeC1", "2"},
        {"ProbeTemp", ""},
        {"C1Flow", "12345"},
        {"C1FlowZeroAdj", "-7"},
        {"C1FlowMeasureSuccessed", "0"},
        {"C1FlowSensorTemp", "22.25"},
        {"C1Checksum", "171"},
        {"C2Flow", "-400"},
        {"C2DevError", "9"},
        {"C2FlowMeasureSuccessed", "1"},
    };
    for (auto [name, value] : flowCells) EXPECT_EQ(fl[column(name)], value) << name;
    EXPECT_EQ(split(lines[3])[0], "3");
    EXPECT_EQ(lines[4], "4;" + kWrongFormat);
}

TEST_F(RawvoConvert, FailuresAreNegative) {
    const fs::path missing = dir / "missing.rawvo3";
    EXPECT_LT(RAWVO_Convert(missing.c_str()), 0);
    EXPECT_FALSE(fs::exists(missing.string() + ".txt"));

    // Record 0 only: a table with the column line and no frames.
    const fs::path empty = dir / "empty.rawvo2";
    std::ofstream(empty, std::ios::binary) << std::string(kFrameSize, '\0');
    EXPECT_EQ(RAWVO_Convert(empty.c_str()), 0);
    std::ifstream in(empty.string() + ".txt");
    std::string line;
    EXPECT_TRUE(std::getline(in, line));
    EXPECT_FALSE(std::getline(in, line));

    // The table's name is taken by a folder with content: it cannot be written.
    fs::create_directories(empty.string() + ".txt.d");
    fs::remove(empty.string() + ".txt");
    fs::create_directories(empty.string() + ".txt/keep");
    EXPECT_LT(RAWVO_Convert(empty.c_str()), 0);
}
