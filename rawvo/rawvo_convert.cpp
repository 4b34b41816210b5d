#include "rawvo_convert.h"

#include <charconv>
#include <fstream>
#include <system_error>
#include <vector>

#include "rawdata.h"
#include "sys.h"

using namespace rawframe;

namespace rawvo {
namespace {

constexpr const char* kEol = "\r\n";

// Locale-independent numbers ("." as decimal separator).
void put(std::string& line, float v) {
    char text[32];
    auto r = std::to_chars(text, text + sizeof text, v);
    line.append(text, r.ptr);
}
void put(std::string& line, int64_t v) {
    char text[24];
    auto r = std::to_chars(text, text + sizeof text, v);
    line.append(text, r.ptr);
}

const char* const kHeadColumns[] = {
    "Record",        "FrmCnt",        "TimeMs",        "Time",          "StmTemp",
    "Prt",           "MeasureTypeC1", "MeasureTypeC2", "MeasureTypeC3", "ProbeStatusC1",
    "ProbeStatusC2", "ProbeStatusC3", "StmProgStatus", "AudioStatus"};
const char* const kBubbleColumns[] = {"ProbeTemp", "MeanI1",   "MeanI2",  "MeanQ1", "MeanQ2",
                                      "MeanRef1",  "MeanRef2", "SdRef1",  "SdRef2", "GainBub",
                                      "GainRef",   "GainNFI",  "GainNFQ", "ProbeSN"};
const char* const kFlowColumns[] = {"Flow",        "FlowZeroAdj",      "SizeLargestBubble",
                                    "DevError",    "FlowMeasureError", "FlowMeasureSuccessed",
                                    "Warnings",    "FlowSensorTemp",   "Checksum",
                                    "AttinyError", "StmError",         "AdcError"};

void bubbleValues(std::string& line, const BubbleData& b) {
    for (float v : {b.probeTemp, b.meanI1, b.meanI2, b.meanQ1, b.meanQ2, b.meanRef1, b.meanRef2,
                    b.sdRef1, b.sdRef2, b.gainBub, b.gainRef, b.gainNFI, b.gainNFQ}) {
        put(line, v);
        line += ';';
    }
    put(line, int64_t{b.probeSN});
}

void flowValues(std::string& line, const FlowData& f) {
    for (int32_t v : {f.flow, f.flowZeroAdj, f.sizeLargestBubble, f.devError, f.flowMeasureError,
                      f.flowMeasureSuccessed, f.warnings}) {
        put(line, int64_t{v});
        line += ';';
    }
    put(line, f.sensorTemp);
    for (uint8_t v : {f.checksum, f.attinyError, f.stmError, f.adcError}) {
        line += ';';
        put(line, int64_t{v});
    }
}

template <std::size_t N>
void empties(std::string& line, const char* const (&)[N]) {
    line.append(N - 1, ';');
}

}  // namespace

std::string convertHeaderLine() {
    std::string line;
    auto names = [&line](const auto& list, const char* prefix) {
        for (const char* n : list) {
            if (!line.empty()) line += ';';
            line += prefix;
            line += n;
        }
    };
    names(kHeadColumns, "");
    names(kBubbleColumns, "");
    names(kFlowColumns, "C1");
    names(kFlowColumns, "C2");
    for (const char* block : {"I", "Q"})
        for (std::size_t k = 0; k < kSampleCount; ++k)
            line += ";" + std::string(block) + std::to_string(k);
    return line;
}

// Fixed columns: head, bubble part (connector 1 type 1), flow parts of connectors 1 and 2
// (type 2), then the 1000 I and 1000 Q sample words. Columns of a part the frame does not
// carry stay empty; a frame with a bad head gives the record number and the error text.
std::string convertFrameLine(int64_t record, const uint8_t* frame) {
    std::string line;
    put(line, record);
    line += ';';
    RawData raw;
    HeaderData& h = *raw.Header();
    try {
        h.processHeader(frame, kFrameSize);
    } catch (const RvException& e) {
        return line + e.text();
    }
    put(line, int64_t{h.frmCnt});
    line += ';';
    put(line, int64_t{h.timeMs});
    line += ';' + h.timeAsString() + ';';
    put(line, h.stmTemp);
    line += ';';
    put(line, h.prt);
    for (uint8_t v : {h.measureTypeC1, h.measureTypeC2, h.measureTypeC3, h.probeStatusC1,
                      h.probeStatusC2, h.probeStatusC3, h.stmProgStatus, h.audioStatus}) {
        line += ';';
        put(line, int64_t{v});
    }
    line += ';';
    if (h.measureTypeC1 == kTypeBubble) {
        raw.Bubble()->processRaw(frame, kFrameSize);
        bubbleValues(line, *raw.Bubble());
    } else {
        empties(line, kBubbleColumns);
    }
    for (int connector = 1; connector <= 2; ++connector) {
        line += ';';
        const uint8_t type = connector == 1 ? h.measureTypeC1 : h.measureTypeC2;
        if (type == kTypeFlow) {
            FlowData f;
            f.processFlow(frame, connector == 1 ? kC1PartBase : kC2PartBase, kFrameSize);
            flowValues(line, f);
        } else {
            empties(line, kFlowColumns);
        }
    }
    for (std::size_t block : {kIBlock, kQBlock})
        for (std::size_t k = 0; k < kSampleCount; ++k) {
            line += ';';
            put(line, int64_t{le16(frame, block + k * kSampleBytes)});
        }
    return line;
}

int32_t convertRawFile(const std::filesystem::path& in, const std::filesystem::path& out,
                       const ConvertProgress& progress) {
    std::ifstream src(in, std::ios::binary);
    std::error_code ec;
    const auto size = std::filesystem::file_size(in, ec);
    if (!src || ec) return -1;
    std::filesystem::remove(out, ec);
    // Made a private plain file first: the stream then writes into it.
    if (!sys::claimFile(out)) return -2;
    std::ofstream dst(out, std::ios::binary | std::ios::trunc);
    if (!dst) return -2;

    const int64_t records = static_cast<int64_t>(size / kFrameSize);
    const int64_t total = records > 0 ? records - 1 : 0;
    dst << convertHeaderLine() << kEol;
    std::vector<uint8_t> frame(kFrameSize);
    src.seekg(static_cast<std::streamoff>(kFrameSize));
    for (int64_t r = 1; r <= total; ++r) {
        if (!src.read(reinterpret_cast<char*>(frame.data()), kFrameSize)) break;
        dst << convertFrameLine(r, frame.data()) << kEol;
        if (progress) progress(r, total);
    }
    dst.flush();
    return dst ? 0 : -2;
}

}  // namespace rawvo
