#include "thr_binding.h"

#include <array>
#include <string_view>

#include "dynlib.h"

namespace thrbind {
namespace {

constexpr const char* kSdk = "libPlovkit.so";
constexpr const char* kCalc = "libQuen.so";

struct Entry {
    const char* library;
    const char* name;
};

// Processing order: the 55 SDK names, then the calculation.
constexpr std::array<Entry, 56> kTable{{
    {kSdk, "DSK_SetLoggingCallback"},
    {kSdk, "DSK_CheckGainsOutOfRange"},
    {kSdk, "DSK_PerformUiFunction"},
    {kSdk, "DSK_GetUi"},
    {kSdk, "DSK_GetParam"},
    {kSdk, "DSK_SetParam"},
    {kSdk, "DSK_GetLastProbeStatus"},
    {kSdk, "DSK_FlowSensorAutoZeroAdjust"},
    {kSdk, "DSK_StartMeasuring"},
    {kSdk, "DSK_StartSimulatedMeasuring"},
    {kSdk, "DSK_SelectConnector"},
    {kSdk, "DSK_ResetWatchDog"},
    {kSdk, "DSK_SetWatchDogInterval"},
    {kSdk, "DSK_StopMeasuring"},
    {kSdk, "DSK_SetWatchDogAvailable"},
    {kSdk, "DSK_Init"},
    {kSdk, "DSK_Deinit"},
    {kSdk, "DSK_ShowUi"},
    {kSdk, "DSK_Version"},
    {kSdk, "DSK_ScanDevice"},
    {kSdk, "DSK_Connect"},
    {kSdk, "DSK_ScanAndConnect"},
    {kSdk, "DSK_GetSN"},
    {kSdk, "DSK_GetBoardSerialNumber"},
    {kSdk, "DSK_GetUsbDescriptors"},
    {kSdk, "DSK_GetDeviceHandle"},
    {kSdk, "DSK_GetDeviceIndex"},
    {kSdk, "DSK_Write"},
    {kSdk, "DSK_Read"},
    {kSdk, "DSK_Request"},
    {kSdk, "DSK_SetAudioEnabled"},
    {kSdk, "DSK_ReadHeaderData"},
    {kSdk, "DSK_SendExCommand"},
    {kSdk, "DSK_SendConfigData"},
    {kSdk, "DSK_PurgeDevice"},
    {kSdk, "DSK_DisconnectAndClose"},
    {kSdk, "DSK_SetUsbRawDataSize"},
    {kSdk, "DSK_SetStmFirmwareIdent"},
    {kSdk, "DSK_SetUsbTimeoutMilliSec"},
    {kSdk, "DSK_SetWorkingBoard"},
    {kSdk, "DSK_GetFirmwareVersion"},
    {kSdk, "DSK_IndentifyBoard"},  // spelled so in the SDK's export table
    {kSdk, "DSK_ReadBoardCalib"},
    {kSdk, "DSK_ReadProbe"},
    {kSdk, "DSK_ReadBoard"},
    {kSdk, "DSK_ReadBoardStd"},
    {kSdk, "DSK_WriteProbe"},
    {kSdk, "DSK_WriteBoard"},
    {kSdk, "DSK_WriteBoardStd"},
    {kSdk, "DSK_WriteBoardCalib"},
    {kSdk, "DSK_GetErrorCode"},
    {kSdk, "DSK_GetErrorMessage"},
    {kSdk, "DSK_Mute"},
    {kSdk, "DSK_Test"},
    {kSdk, "DSK_AutoConfig"},
    {kCalc, "_quen_calc"},
}};

struct Table {
    std::array<void*, kTable.size()> fn{};
    Bound bound;
};

void* find(const Table& t, std::string_view name) {
    for (std::size_t i = 0; i < kTable.size(); ++i)
        if (name == kTable[i].name) return t.fn[i];
    return nullptr;
}

template <class F>
void take(F& out, const Table& t, std::string_view name) {
    out = reinterpret_cast<F>(find(t, name));
}

Table bindAll() {
    Table t;
    // One handle per target library, opened at its first entry and never closed: the
    // targets stay loaded for the life of the process. A library that did not load is not
    // tried again.
    sys::BindTargets targets(reinterpret_cast<const void*>(&bindAll));
    for (std::size_t i = 0; i < kTable.size(); ++i)
        t.fn[i] = targets.symbol(kTable[i].library, kTable[i].name);
    take(t.bound.read, t, "DSK_Read");
    take(t.bound.resetWatchDog, t, "DSK_ResetWatchDog");
    take(t.bound.startMeasuring, t, "DSK_StartMeasuring");
    take(t.bound.startSimulatedMeasuring, t, "DSK_StartSimulatedMeasuring");
    take(t.bound.write, t, "DSK_Write");
    take(t.bound.purgeDevice, t, "DSK_PurgeDevice");
    take(t.bound.readHeaderData, t, "DSK_ReadHeaderData");
    take(t.bound.quenCalc, t, "_quen_calc");
    return t;
}

// Filled while the library is being loaded, before any export can run.
const Table g_table = bindAll();

}  // namespace

const Bound& bound() {
    return g_table.bound;
}

}  // namespace thrbind
