#include "frame_acquisition.h"

#include <cstring>

namespace acq {

void clearFrame(uint8_t* frame) {
    std::memset(frame, 0, rawframe::kFrameSize);
    rawframe::putSync(frame);
}

Outcome boardRead(ReadFn read, void* device, uint8_t* frame) {
    if (!read) return {};
    int32_t got = 0;
    int32_t r = read(device, frame, kHeadBytes, &got, kReadTimeoutMs, 0);
    if (r < 0 || got != kHeadBytes) return {};
    const uint8_t status = frame[rawframe::head::BoardStatus.offset];
    if (status != rawframe::kBoardMeasuring && status != rawframe::kBoardMeasuringAlt) return {};
    got = 0;
    r = read(device, frame + kHeadBytes, kBodyBytes, &got, kReadTimeoutMs, 0);
    if (r < 0 || got != kBodyBytes) return {};
    return {true, true};
}

bool watchdogDue(uint8_t& counter, uint8_t limit) {
    if (counter >= limit) {
        counter = 0;
        return true;
    }
    ++counter;
    return false;
}

}  // namespace acq
