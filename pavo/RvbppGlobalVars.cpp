#include "RvbppGlobalVars.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <string>

#include "pavo.h"
#include "raw_frame_layout.h"
#include "sys.h"

namespace RvBPP {
namespace {

// Option positions the stage reads and writes.
enum Opt : int {
    oMaxScaleRef = 0,
    oChannelThres = 3,
    oAccThres = 4,
    oAccFixedThres = 5,
    oTempCorrEnabled = 21,
    oTempCorrT0 = 22,
    oTempCorrRelDiff = 23,
    oTempCorrFactor = 24,
    oAccCorrFactor = 25,
    oIntegralThresAcc = 26,
};

constexpr float kTempLow = 40, kTempHigh = 70;

bool validSlot(int s) {
    return s >= 0 && s < kSlots;
}

float mean(const std::vector<float>& v) {
    if (v.empty()) return 0;
    return std::accumulate(v.begin(), v.end(), 0.0f) / static_cast<float>(v.size());
}

void judge(Slot& sl, float a) {
    sl.acc = a;
    if (sl.options[oAccThres] > a) {
        sl.accState = kAccBelowThres;
        sl.accFactor = 1;
    } else if (a >= 100) {
        sl.acc = 100;
        sl.accState = kAccTopOfScale;
        sl.accFactor = 1;
    } else {
        // No signal level at all leaves the factor neutral instead of infinite.
        sl.accFactor = a > 0 ? 1 / std::sqrt(a / 100) : 1;
    }
}

void temperature(Slot& sl) {
    const float t = sl.resultArea[wStmTemp];
    sl.tempFactor = 1;
    if (t < kTempLow || t > kTempHigh) return;
    if (static_cast<int>(sl.tempWindow.size()) >= kTempWindow)
        sl.tempWindow.erase(sl.tempWindow.begin());
    sl.tempWindow.push_back(t);
    const float m = mean(sl.tempWindow);
    sl.second.stm_temp = m;
    if (sl.options[oTempCorrEnabled] > 0)
        sl.tempFactor = 1 - (sl.options[oTempCorrT0] - m) / 100 * sl.options[oTempCorrRelDiff];
}

void accStep(Slot& sl) {
    const float* o = sl.options;
    if (!(o[oMaxScaleRef] > 0)) return;
    const float x = sl.resultArea[wMeanRef1] * 100 / o[oMaxScaleRef];
    if (x > 0) sl.rawAcc = sl.tempFactor * x;
    sl.accState = kAccNormal;
    if (o[oAccFixedThres] > 0) {
        judge(sl, o[oAccFixedThres]);
    } else if (sl.prevAcc == -1) {
        judge(sl, sl.rawAcc);
    } else if (sl.prevAcc > sl.rawAcc) {
        judge(sl, sl.prevAcc);
        if (o[oIntegralThresAcc] > sl.resultArea[wMStat] / 1024) {
            sl.accState = kAccNormal;
            judge(sl, sl.rawAcc);
        }
    } else {
        judge(sl, sl.rawAcc);
    }
    sl.prevAcc = sl.acc;
    sl.second.acc += sl.acc;
}

void bubbleFrame(Slot& sl, const uint8_t* frame) {
    const int32_t r = BDT_ProcessBubbleRawData(
        sl.detector, frame, reinterpret_cast<BDBubbleOutput*>(sl.resultArea.data()));
    if (r != BDT_OK)
        throw std::runtime_error("Bubble frame refused by the detector (" + std::to_string(r) +
                                 ")");
    frameCorrections(sl);
    sl.options[oTempCorrFactor] = sl.tempFactor;
    sl.options[oAccCorrFactor] = sl.accFactor;
    BDT_Execute(sl.detector, sl.options, &sl.resultArea[wCount]);
    const int n = static_cast<int>(sl.resultArea[wCount]);
    for (int i = 0; i < n; ++i) {
        const BDBubble* b = BDT_GetBubble(sl.detector, i);
        if (!b || sl.accState == kAccBelowThres) continue;
        sl.bubbles.push_back({b->frameCounter, b->peakIndex, b->size, b->halfWindow, b->medianKHz});
    }
    BDT_ClearBubbleCurrentFrame(sl.detector);
    float** ovap = BDT_GetOvapOutputDataPtr(sl.detector);
    if (ovap && ovap[0])
        for (int i = 0; i < kOvapValues; ++i) sl.ovapSum[static_cast<size_t>(i)] += ovap[0][i];
}

void flowFrame(Slot& sl, const uint8_t* frame) {
    const int32_t r = BDT_ProcessFlowRawData(sl.detector, frame,
                                             reinterpret_cast<BDFlowOutput*>(sl.resultArea.data()));
    if (r != BDT_OK)
        throw std::runtime_error("Flow frame refused by the detector (" + std::to_string(r) + ")");
    const bool valid = sl.resultArea[wValid] > 0;
    if (valid) sl.flowValues.push_back(sl.resultArea[wFlow]);
    uint8_t bytes[20];
    std::memcpy(bytes, &sl.resultArea[wErrBytes], sizeof bytes);  // each word from its lowest byte
    for (uint8_t b : bytes) sl.flowBytes.push_back(b);
    if (valid) sl.ints.push_back(static_cast<int32_t>(std::trunc(sl.resultArea[wLargest])));
}

void putLE32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void putFloat(std::vector<uint8_t>& out, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    putLE32(out, v);
}

}  // namespace

void frameCorrections(Slot& sl) {
    temperature(sl);
    accStep(sl);
}

void TRESULTVECTOR::push(const TResultDataObj& e) {
    if (writePos == readPos && writeLaps > readLaps) {
        if (writePos == 0) {
            writePos = kRing - 1;
            --writeLaps;
        } else {
            --writePos;
        }
    }
    ring[static_cast<size_t>(writePos)] = e;
    if (++writePos == kRing) {
        writePos = 0;
        ++writeLaps;
    }
}

void TRESULTVECTOR::reset() {
    readPos = readLaps = writePos = writeLaps = 0;
}

void Bookkeeping::reset() {
    frameNumber = 0;
    previousFrame = -1;
    lost = 0;
    stmTemp = 0;
    probePart = 0;
}

void Bookkeeping::update(const uint8_t* h) {
    using namespace rawframe;
    const auto n = static_cast<int32_t>(be24(h, head::FrameCounter.offset));
    frameNumber = n;
    lost += n - previousFrame.load() - 1;
    previousFrame = n;
    stmTemp = static_cast<float>(be16(h, head::StmTemp.offset)) / 10.0f;
    const uint8_t type = h[head::MeasureTypeC1.offset];
    if (type == kTypeBubble) {
        // The probe temperature's bytes, first byte highest.
        const std::size_t at = kC1PartBase + bubble::ProbeTemp.offset;
        probePart = uint32_t{be16(h, at)} << 16 | be16(h, at + 2);
    } else if (type == kTypeFlow) {
        probePart = le32(h, kC1PartBase + flow::SensorTemp.offset);
    }
}

std::array<Slot, kSlots>& slots() {
    static auto* s = new std::array<Slot, kSlots>;  // outlives threads still running at exit
    return *s;
}

void resetSlot(int s) {
    Slot& sl = slots()[static_cast<size_t>(s)];
    sl.second = {};
    sl.total = {};
    sl.hist = {};
    sl.bubbles.clear();
    sl.flowValues.clear();
    sl.flowBytes.clear();
    sl.ints.clear();
    sl.ovapSum.fill(0);
    sl.acc = sl.rawAcc = 0;
    sl.prevAcc = -1;
    sl.accState = kAccNormal;
    sl.accFactor = 1;  // neutral until a signal level was judged
    sl.tempFactor = 1;
    sl.lastFrameTime = sl.secondStart = sl.secondsCounter = 0;
    sl.book.reset();
    std::lock_guard<std::mutex> g(sl.results.lock);
    sl.results.reset();
    sl.lastCopied = {};
}

void closeSecond(int s, uint8_t type, const uint8_t* head, uint32_t frameTime, const Env& env) {
    Slot& sl = slots()[static_cast<size_t>(s)];
    SecondValues& sec = sl.second;
    if (type == rawframe::kTypeBubble) {
        sec.vel = 0;
        const auto n = static_cast<float>(sl.bubbles.size());
        sec.num += n;
        sl.total.num += n;
        const float channelThres = sl.options ? sl.options[oChannelThres] : 0;
        for (const Bubble& b : sl.bubbles) {
            if (b.h >= channelThres) {
                const double k = std::floor(double{b.h});
                if (k >= 0) {
                    const auto cls = static_cast<size_t>(k > 2000 ? kTopClass : k);
                    sl.hist.curr[cls] += 1;
                    sl.hist.total[cls] += 1;
                }
            }
            if (b.h > 2000) {
                sec.num_over += 1;
                sl.total.num_over += 1;
            }
            sec.vel += b.v;
            if (b.h > 0) {
                const float f = std::floor(b.h);
                const float v = f * f * f * kPi / 6000000.0f;
                sec.vol += v;
                sl.total.vol += v;
            }
        }
        if (n > 0) sec.vel /= n;
        sec.acc /= 25;
    } else {
        sl.bubbles.clear();
        sl.hist = {};
        sec = {};
        sl.total = {};
        sec.vel = mean(sl.flowValues);
        sec.num = static_cast<float>(sl.flowValues.size());
        if (!sl.ints.empty())
            sec.num_over = static_cast<float>(std::accumulate(sl.ints.begin(), sl.ints.end(), 0.0) /
                                              static_cast<double>(sl.ints.size()));
    }

    TResultDataObj& e = sl.composing;
    e.messTime = sl.secondsCounter;
    e.totalResult = sl.total;
    e.currResult = sec;
    e.hist = sl.hist;
    e.bubbles = sl.bubbles;
    std::copy_n(head, kHeaderBytes, e.header.begin());
    e.ovapSum = sl.ovapSum;
    e.flowBytes.fill(0);
    e.flowCount = 0;
    if (type == rawframe::kTypeFlow) {
        e.flowCount = static_cast<int32_t>(std::min<size_t>(sl.flowBytes.size(), kFlowValues));
        std::copy_n(sl.flowBytes.begin(), e.flowCount, e.flowBytes.begin());
    }
    {
        std::lock_guard<std::mutex> g(sl.results.lock);
        sl.results.push(e);
    }
    // A slot without a board shows slot 0's results.
    if (!env.simulation && s == 0) {
        for (int k = 1; k < kSlots; ++k) {
            if (env.hasBoard[static_cast<size_t>(k)]) continue;
            Slot& other = slots()[static_cast<size_t>(k)];
            std::lock_guard<std::mutex> g(other.results.lock);
            other.results.push(e);
        }
    }

    sl.rawAcc = 0;
    sec = {};
    sl.bubbles.clear();
    sl.flowValues.clear();
    sl.flowBytes.clear();
    sl.ints.clear();
    sl.ovapSum.fill(0);
    sl.hist.curr.fill(0);
    sl.secondStart = frameTime;
    ++sl.secondsCounter;
}

bool processData(uint8_t s, const uint8_t* frame, const Env& env) {
    if (!validSlot(s)) throw std::runtime_error("Wrong slot " + std::to_string(s));
    Slot& sl = slots()[s];
    if (!sl.detector || !sl.options) throw std::runtime_error("No detector for the slot");
    sl.resultArea.fill(0);
    const uint8_t type = frame[rawframe::head::MeasureTypeC1.offset];
    if (type == rawframe::kTypeBubble)
        bubbleFrame(sl, frame);
    else if (type == rawframe::kTypeFlow)
        flowFrame(sl, frame);
    else
        throw std::runtime_error("Wrong measure type in byte 64: received " + std::to_string(type) +
                                 " (valid are 1, 2 and 130)");
    const auto t = static_cast<uint32_t>(std::max(0.0f, sl.resultArea[wTime]));
    sl.lastFrameTime = t;
    const uint32_t base = sl.secondStart / 1000 * 1000;
    if (t < sl.secondStart || t - base >= 1000) {
        closeSecond(s, type, frame, t, env);
        return true;
    }
    return false;
}

int32_t copyData(int s, float* result, float* histogram, int32_t classCount, uint8_t* header,
                 uint8_t* flowBytes, float* bubbles, float* ovapSum, const Env& env) {
    if (!validSlot(s)) return pavo_wrong_slot;
    Slot& sl = slots()[static_cast<size_t>(s)];
    bool expected = false;
    if (!sl.copying.compare_exchange_strong(expected, true)) return pavo_copy_busy;
    struct Release {
        std::atomic<bool>& f;
        ~Release() { f = false; }
    } release{sl.copying};
    std::lock_guard<std::mutex> g(sl.results.lock);
    TRESULTVECTOR& r = sl.results;
    if (!r.hasNew()) return pavo_no_new_data;
    const TResultDataObj& e = r.ring[static_cast<size_t>(r.readPos)];
    if (++r.readPos == kRing) {
        r.readPos = 0;
        ++r.readLaps;
    }
    sl.lastCopied = e;
    if (result) {
        result[0] = static_cast<float>(e.messTime);
        result[1] = e.currResult.num;
        result[2] = e.currResult.num_over;
        result[3] = e.currResult.vol;
        result[4] = e.currResult.acc;
        result[5] = e.currResult.vel;
        result[6] = sl.book.stmTemp;
        const uint32_t bits = sl.book.probePart;
        std::memcpy(&result[7], &bits, 4);
        result[8] = static_cast<float>(sl.book.lost.load());
    }
    if (histogram) std::copy_n(e.hist.curr.begin(), std::clamp(classCount, 0, kClasses), histogram);
    if (header) {
        std::copy(e.header.begin(), e.header.end(), header);
        if (!env.simulation && !env.hasBoard[static_cast<size_t>(s)]) {
            // Measure types and probe states of the three connectors.
            const uint8_t patch[6] = {0x01, 0x01, 0xFF, 0x32, 0x32, 0xFF};
            std::memcpy(header + rawframe::head::MeasureTypeC1.offset, patch, sizeof patch);
        }
    }
    if (flowBytes) {
        // Only what the second filled; the rest of the caller's block is zero.
        const size_t n = std::min<size_t>(size_t(e.flowCount) * sizeof(float), kFlowCopyBytes);
        std::memcpy(flowBytes, e.flowBytes.data(), n);
        std::memset(flowBytes + n, 0, kFlowCopyBytes - n);
    }
    if (bubbles) {
        const size_t n = std::min<size_t>(e.bubbles.size(), kBubbleCopyMax);
        bubbles[0] = static_cast<float>(n);
        for (size_t i = 0; i < n; ++i) {
            const Bubble& b = e.bubbles[i];
            float* o = bubbles + 1 + 5 * i;
            o[0] = b.fn;
            o[1] = b.p;
            o[2] = b.h;
            o[3] = b.w;
            o[4] = b.v;
        }
    }
    if (ovapSum) std::copy(e.ovapSum.begin(), e.ovapSum.end(), ovapSum);
    return pavo_ok;
}

std::vector<uint8_t> taggedRecord(const TResultDataObj& e) {
    std::vector<std::pair<int32_t, float>> tags;
    tags.emplace_back(0, static_cast<float>(e.messTime));
    const SecondValues& c = e.currResult;
    if (c.num > 0) {
        tags.emplace_back(1, c.num);
        tags.emplace_back(4, c.acc);
        tags.emplace_back(2, c.num_over);
        tags.emplace_back(6, c.stm_temp);
        tags.emplace_back(5, c.vel);
        tags.emplace_back(3, c.vol);
        for (int k = 0; k < kClasses; ++k)
            if (e.hist.curr[static_cast<size_t>(k)] != 0)
                tags.emplace_back(20 + k, e.hist.curr[static_cast<size_t>(k)]);
    }
    std::vector<uint8_t> out;
    out.reserve(12 + 8 * tags.size());
    putLE32(out, 0xFCFCFCFCu);
    putLE32(out, static_cast<uint32_t>(tags.size()));
    for (const auto& t : tags) putLE32(out, static_cast<uint32_t>(t.first));
    for (const auto& t : tags) putFloat(out, t.second);
    putLE32(out, 0xFDFDFDFDu);
    return out;
}

int32_t saveData(int s, const char* fileName) {
    if (!validSlot(s)) return pavo_wrong_slot;
    Slot& sl = slots()[static_cast<size_t>(s)];
    std::vector<uint8_t> rec;
    {
        std::lock_guard<std::mutex> g(sl.results.lock);
        if (!sl.results.hasNew()) return pavo_ok;
        rec = taggedRecord(sl.results.ring[static_cast<size_t>(sl.results.readPos)]);
    }
    errno = 0;
    if (!fileName || !*fileName) {
        errno = ENOENT;
        return pavo_system_error;
    }
    std::FILE* f = sys::openStream(fileName, true);
    if (!f) return pavo_system_error;
    const size_t n = std::fwrite(rec.data(), 1, rec.size(), f);
    const int closed = std::fclose(f);
    if (n != rec.size() || closed != 0) return pavo_system_error;
    errno = 0;
    return pavo_ok;
}

}  // namespace RvBPP
