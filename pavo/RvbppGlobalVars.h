#pragma once
// Per-frame stage of the acquisition path and its per-second results: each frame of a slot
// goes through the slot's bubble detector, corrected for temperature and signal level; each
// second of the board clock becomes one result entry in the slot's ring of 60.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "libbubdetector.h"
#include "raw_frame_layout.h"

namespace RvBPP {

inline constexpr int kSlots = 3;
inline constexpr int kRing = 60;
inline constexpr int kClasses = 2010;
inline constexpr int kTopClass = 2001;  // sizes rounded down above 2000
inline constexpr int kHeaderBytes = static_cast<int>(rawframe::kHeadSize);
inline constexpr int kOvapValues = 2048;
inline constexpr int kFlowValues = 1024;
inline constexpr int kFlowCopyBytes = 2000;
inline constexpr int kResultWords = 512;
inline constexpr int kTempWindow = 25;
inline constexpr int kBubbleCopyMax = 2048;
inline constexpr float kPi = 3.1415927f;

// Acc states.
inline constexpr int32_t kAccNormal = 0;
inline constexpr int32_t kAccBelowThres = -10000;
inline constexpr int32_t kAccTopOfScale = -40000;

// Words of the frame result area.
enum ResultWord : int {
    wCount = 0,
    wTime = 2,
    wMeanRef1 = 3,
    wStmTemp = 5,
    wMStat = 25,
    wFlow = 30,
    wLargest = 32,
    wValid = 34,
    wErrBytes = 35,  // words 35..39: 20 bytes
};

struct Bubble {
    float fn = 0, p = 0, h = 0, w = 0, v = 0;
};

// Second values, in this order.
struct SecondValues {
    float num = 0, num_over = 0, vol = 0, acc = 0, vel = 0, stm_temp = 0;
};

struct THISTOGRAM {
    std::array<float, kClasses> curr{};
    std::array<float, kClasses> total{};
};

struct TResultDataObj {
    uint32_t messTime = 0;
    SecondValues totalResult;
    SecondValues currResult;
    THISTOGRAM hist;
    std::array<uint8_t, kHeaderBytes> header{};
    std::array<float, kOvapValues> ovapSum{};
    std::array<float, kFlowValues> flowBytes{};
    int32_t flowCount = 0;  // values of flowBytes that the second filled
    std::vector<Bubble> bubbles;
};

struct TRESULTVECTOR {
    std::array<TResultDataObj, kRing> ring;
    int32_t readPos = 0, readLaps = 0, writePos = 0, writeLaps = 0;
    std::mutex lock;

    int64_t readIndex() const { return int64_t{readLaps} * kRing + readPos; }
    int64_t writeIndex() const { return int64_t{writeLaps} * kRing + writePos; }
    bool hasNew() const { return readIndex() < writeIndex(); }
    // Stores an entry; a full ring loses its newest unread entry to it. Caller holds the lock.
    void push(const TResultDataObj& e);
    void reset();
};

// Frame bookkeeping of the reading thread, handed out with each copied entry.
struct Bookkeeping {
    std::atomic<int32_t> frameNumber{0};
    std::atomic<int32_t> previousFrame{-1};
    std::atomic<int32_t> lost{0};
    std::atomic<float> stmTemp{0};
    std::atomic<uint32_t> probePart{0};
    void reset();
    // Takes the values of one frame head (512 bytes).
    void update(const uint8_t* head);
};

// Whether the other slots' results stand in for missing boards.
struct Env {
    bool simulation = true;
    std::array<bool, kSlots> hasBoard{};
};

struct Slot {
    BDT_HANDLE detector = nullptr;
    float* options = nullptr;  // the detector's option array (512 values)
    std::array<float, kResultWords> resultArea{};

    // Working state of the slot's thread.
    std::vector<float> tempWindow;
    float tempFactor = 1;
    float acc = 0, rawAcc = 0, prevAcc = -1;
    int32_t accState = kAccNormal;
    float accFactor = 1;
    std::vector<Bubble> bubbles;
    std::vector<float> flowValues;
    std::vector<float> flowBytes;
    std::vector<int32_t> ints;
    std::array<float, kOvapValues> ovapSum{};
    SecondValues second, total;
    THISTOGRAM hist;
    uint32_t lastFrameTime = 0;
    uint32_t secondStart = 0;
    uint32_t secondsCounter = 0;
    TResultDataObj composing;

    TRESULTVECTOR results;
    TResultDataObj lastCopied;
    std::atomic<bool> copying{false};
    Bookkeeping book;
};

std::array<Slot, kSlots>& slots();

// Start values of a slot before a run (the temperature window stays).
void resetSlot(int s);

// Temperature and signal-level corrections of a bubble frame from the slot's result area:
// the temperature factor, acc, the acc state and the acc factor.
void frameCorrections(Slot& sl);

// One frame of slot s; true when it closed a second. Throws for a frame it cannot take.
bool processData(uint8_t s, const uint8_t* frame, const Env& env);

// The end of the running second: summary, entry, next second. `type` is the measure type of
// the frame that closed it; `head` its first 512 bytes.
void closeSecond(int s, uint8_t type, const uint8_t* head, uint32_t frameTime, const Env& env);

// Copy and save of the oldest uncopied entry (codes of pavo.h).
int32_t copyData(int s, float* result, float* histogram, int32_t classCount, uint8_t* header,
                 uint8_t* flowBytes, float* bubbles, float* ovapSum, const Env& env);
int32_t saveData(int s, const char* fileName);

// The tagged record of an entry, as it is appended.
std::vector<uint8_t> taggedRecord(const TResultDataObj& e);

}  // namespace RvBPP
