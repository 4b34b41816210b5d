#pragma once
// Run-time binding of the SDK (libPlovkit.so) and of the frame calculation (libQuen.so).
// The table is filled once while this library is loaded; an empty pointer means the call
// is not made and the caller takes its failure branch (or skips the call).

#include <cstdint>

namespace thrbind {

using DskRead = int32_t (*)(void* device, uint8_t* buffer, int32_t count, int32_t* transferred,
                            int32_t timeoutMs, uint8_t log);
using DskWrite = DskRead;
using DskHandleOnly = int32_t (*)(void* device);
using DskStartSimulated = int32_t (*)(void* device, uint16_t amplitude, uint16_t slope,
                                      uint16_t bubbleFrequency, uint16_t dopplerFrequency);
using DskReadHeaderData = int32_t (*)(void* device, uint8_t requestId, int32_t count,
                                      uint8_t* buffer);
using QuenCalc = int32_t (*)(int32_t devid, bool simul, const uint8_t* head, const uint16_t* iBlock,
                             const uint16_t* qBlock);

// The functions the reading threads and the stop sequence call.
struct Bound {
    DskRead read = nullptr;
    DskHandleOnly resetWatchDog = nullptr;
    DskHandleOnly startMeasuring = nullptr;
    DskStartSimulated startSimulatedMeasuring = nullptr;
    DskWrite write = nullptr;
    DskHandleOnly purgeDevice = nullptr;
    DskReadHeaderData readHeaderData = nullptr;
    QuenCalc quenCalc = nullptr;
};

const Bound& bound();

}  // namespace thrbind
