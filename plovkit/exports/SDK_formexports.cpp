// The exports the service form runs itself, handed to it.
#include "FormExports.h"
#include "sdk_exports.h"

namespace sdkform {

namespace {

constexpr FormExports kFormExports {
    .getBoardSerialNumber = &DSK_GetBoardSerialNumber, .readHeaderData = &DSK_ReadHeaderData,
    .startMeasuring = &DSK_StartMeasuring, .startSimulatedMeasuring = &DSK_StartSimulatedMeasuring,
#if !PLOVSET_BUILD
    .sendConfigData = &DSK_SendConfigData,
#endif
    .sendExCommand = &DSK_SendExCommand, .setWatchDogInterval = &DSK_SetWatchDogInterval,
#if !PLOVSET_BUILD
    .checkGainsOutOfRange = &DSK_CheckGainsOutOfRange,
#endif
};

// Filled when the export layer is loaded, before any export runs.
[[maybe_unused]] const bool kHanded = (formExports = kFormExports, true);

}  // namespace

}  // namespace sdkform
