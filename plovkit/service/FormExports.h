// The exports the service form runs itself (its start of measuring, header reads, board serial
// number and menu commands), reached without knowing the export layer: the export layer fills
// the entries when it is loaded. A call whose entry is not there fails with the undefined status.
#pragma once

#include <cstdint>

#include "SDK.h"

namespace sdkform {

struct FormExports {
    int32_t (*getBoardSerialNumber)(void* device, char* buffer, int32_t* length) = nullptr;
    int32_t (*readHeaderData)(void* device, uint8_t requestId, int32_t count,
                              uint8_t* buffer) = nullptr;
    int32_t (*startMeasuring)(void* device) = nullptr;
    int32_t (*startSimulatedMeasuring)(void* device, uint16_t amplitude, uint16_t slope,
                                       uint16_t bubbleFrequency,
                                       uint16_t dopplerFrequency) = nullptr;
    int32_t (*sendConfigData)(void* device, uint8_t* block64) = nullptr;
    int32_t (*sendExCommand)(void* device, uint8_t command) = nullptr;
    int32_t (*setWatchDogInterval)(void* device, uint16_t interval) = nullptr;
    int32_t (*checkGainsOutOfRange)(void* device) = nullptr;
};

extern FormExports formExports;

// Calls `entry` of formExports with `args`.
template <class Entry, class... Args>
int32_t Call(Entry entry, Args... args) {
    return entry ? entry(args...) : SDK::SDK_ERR_STATUS_UNDEFINED;
}

}  // namespace sdkform
