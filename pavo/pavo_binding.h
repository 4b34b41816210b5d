#pragma once
// What Pavo binds by name at load: the SDK beside it, Runvel's list and the result library.
// A missing library or name leaves its pointer empty; the callers skip the call.

#include <cstdint>

#include "libbubdetector.h"

namespace pavo {

using LogCb = void (*)(const char*);

struct Sdk {
    int32_t (*SetLoggingCallback)(LogCb) = nullptr;
    int32_t (*CheckGainsOutOfRange)(void*) = nullptr;
    void (*PerformUiFunction)(int32_t, const char*) = nullptr;
    void* (*GetUi)(int32_t) = nullptr;
    float (*GetParam)(int32_t) = nullptr;
    int32_t (*GetParams)(float*) = nullptr;
    int32_t (*RefreshParams)() = nullptr;
    int32_t (*SetParams)(float*) = nullptr;
    int32_t (*SetParam)(int32_t, float) = nullptr;
    const char* (*GetLastProbeStatus)() = nullptr;
    int32_t (*FlowSensorAutoZeroAdjust)(void*, uint8_t, int32_t) = nullptr;
    int32_t (*StartMeasuring)(void*) = nullptr;
    int32_t (*StartSimulatedMeasuring)(void*, uint16_t, uint16_t, uint16_t, uint16_t) = nullptr;
    int32_t (*SelectConnector)(int32_t) = nullptr;
    int32_t (*ResetWatchDog)(void*) = nullptr;
    int32_t (*SetWatchDogInterval)(void*, uint16_t) = nullptr;
    int32_t (*StopMeasuring)(void*) = nullptr;
    int32_t (*SetWatchDogAvailable)(uint8_t) = nullptr;
    int32_t (*Init)() = nullptr;
    int32_t (*Deinit)() = nullptr;
    int32_t (*ShowUi)(uint8_t, int32_t) = nullptr;
    int32_t (*Version)(char*, int32_t*) = nullptr;
    int32_t (*ScanDevice)() = nullptr;
    int32_t (*Connect)(void*) = nullptr;
    int32_t (*ScanAndConnect)() = nullptr;
    int32_t (*GetSN)(void*, char*, int32_t*) = nullptr;
    int32_t (*GetBoardSerialNumber)(void*, char*, int32_t*) = nullptr;
    int32_t (*GetUsbDescriptors)(void*, char*, int32_t*, char*, int32_t*, char*,
                                 int32_t*) = nullptr;
    void* (*GetDeviceHandle)(int32_t) = nullptr;
    int32_t (*CheckConnection)(void*, char*) = nullptr;
    int32_t (*GetDeviceIndex)(void*) = nullptr;
    int32_t (*Write)(void*, uint8_t*, int32_t, int32_t*, int32_t, uint8_t) = nullptr;
    int32_t (*Read)(void*, uint8_t*, int32_t, int32_t*, int32_t, uint8_t) = nullptr;
    int32_t (*Request)(void*, uint8_t*, int32_t, uint8_t*, int32_t, int32_t, uint8_t) = nullptr;
    int32_t (*SetAudioEnabled)(void*, uint8_t, uint8_t) = nullptr;
    int32_t (*ReadHeaderData)(void*, uint8_t, int32_t, uint8_t*) = nullptr;
    int32_t (*SendExCommand)(void*, uint8_t) = nullptr;
    int32_t (*SendConfigData)(void*, uint8_t*) = nullptr;
    int32_t (*PurgeDevice)(void*) = nullptr;
    int32_t (*DisconnectAndClose)() = nullptr;
    int32_t (*SetUsbRawDataSize)(int32_t, int32_t, int32_t, int32_t) = nullptr;
    int32_t (*SetStmFirmwareIdent)(int32_t) = nullptr;
    int32_t (*SetUsbTimeoutMilliSec)(uint32_t) = nullptr;
    int32_t (*SetWorkingBoard)(int32_t) = nullptr;
    int32_t (*GetFirmwareVersion)(void*, char*, int32_t*) = nullptr;
    int32_t (*IndentifyBoard)(void*) = nullptr;
    int32_t (*ReadBoardCalib)(void*, float*, int32_t*) = nullptr;
    int32_t (*ReadProbe)(void*, float*, int32_t*) = nullptr;
    int32_t (*ReadBoard)(void*, float*, int32_t*) = nullptr;
    int32_t (*ReadBoardStd)(void*, float*, int32_t*) = nullptr;
    int32_t (*WriteProbe)(void*) = nullptr;
    int32_t (*WriteBoard)(void*) = nullptr;
    int32_t (*WriteBoardStd)(void*) = nullptr;
    int32_t (*WriteBoardCalib)(void*) = nullptr;
    int32_t (*GetErrorCode)() = nullptr;
    int32_t (*GetErrorMessage)(int32_t, char*, int32_t*) = nullptr;
    int32_t (*Mute)(uint8_t) = nullptr;
    void (*Test)() = nullptr;
    void (*AutoConfig)(int32_t) = nullptr;  // the SDK export has no result
};

struct Runvel {
    int32_t (*RvPlotYData)(int32_t, const char*, uint32_t, const void*, int32_t, int32_t) = nullptr;
    int32_t (*RvPlotXYData)(int32_t, const char*, uint32_t, const void*, const void*, int32_t,
                            int32_t) = nullptr;
    void (*RvAsciiDlg)(const char*, const char*, int32_t) = nullptr;
    void (*ErrDlg)(const char*) = nullptr;
};

struct Ovap {
    int32_t (*init)(int32_t*) = nullptr;
    float** (*defineInout)(int32_t, void**) = nullptr;
    int32_t (*calc)(int32_t) = nullptr;
    int32_t (*start)(int32_t) = nullptr;
    int32_t (*stop)(int32_t) = nullptr;
    void (*free)() = nullptr;
};

struct Bound {
    Sdk sdk;
    Runvel rv;
    Ovap ovap;
};

// Filled while Pavo is loaded, read-only afterwards.
const Bound& bound();
inline const Sdk& sdk() {
    return bound().sdk;
}

// Number of SDK names bound (for the start-up check of a host).
int boundSdkNames();

}  // namespace pavo
