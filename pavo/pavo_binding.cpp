#include "pavo_binding.h"

#include <string_view>

#include "dynlib.h"
#include "runvel_bind_names.h"

namespace pavo {
namespace {

constexpr const char* kSdk = "libPlovkit.so";
constexpr const char* kRunvel = "libRunvel.so";
constexpr const char* kOvap = "libOvap.so";

sys::BindTargets& targets() {
    static sys::BindTargets t(reinterpret_cast<const void*>(&targets));
    return t;
}

template <class F>
bool bindTo(F*& fn, const char* library, const char* name) {
    return targets().bind(fn, library, name);
}

struct Table {
    Bound b;
    int sdkNames = 0;

    Table() {
        Sdk& s = b.sdk;
        // The SDK's names in the order they are bound.
#define PAVO_SDK(field) sdkNames += bindTo(s.field, kSdk, "DSK_" #field) ? 1 : 0
        PAVO_SDK(SetLoggingCallback);
        PAVO_SDK(CheckGainsOutOfRange);
        PAVO_SDK(PerformUiFunction);
        PAVO_SDK(GetUi);
        PAVO_SDK(GetParam);
        PAVO_SDK(GetParams);
        PAVO_SDK(RefreshParams);
        PAVO_SDK(SetParams);
        PAVO_SDK(SetParam);
        PAVO_SDK(GetLastProbeStatus);
        PAVO_SDK(FlowSensorAutoZeroAdjust);
        PAVO_SDK(StartMeasuring);
        PAVO_SDK(StartSimulatedMeasuring);
        PAVO_SDK(SelectConnector);
        PAVO_SDK(ResetWatchDog);
        PAVO_SDK(SetWatchDogInterval);
        PAVO_SDK(StopMeasuring);
        PAVO_SDK(SetWatchDogAvailable);
        PAVO_SDK(Init);
        PAVO_SDK(Deinit);
        PAVO_SDK(ShowUi);
        PAVO_SDK(Version);
        PAVO_SDK(ScanDevice);
        PAVO_SDK(Connect);
        PAVO_SDK(ScanAndConnect);
        PAVO_SDK(GetSN);
        PAVO_SDK(GetBoardSerialNumber);
        PAVO_SDK(GetUsbDescriptors);
        PAVO_SDK(GetDeviceHandle);
        PAVO_SDK(CheckConnection);
        PAVO_SDK(GetDeviceIndex);
        PAVO_SDK(Write);
        PAVO_SDK(Read);
        PAVO_SDK(Request);
        PAVO_SDK(SetAudioEnabled);
        PAVO_SDK(ReadHeaderData);
        PAVO_SDK(SendExCommand);
        PAVO_SDK(SendConfigData);
        PAVO_SDK(PurgeDevice);
        PAVO_SDK(DisconnectAndClose);
        PAVO_SDK(SetUsbRawDataSize);
        PAVO_SDK(SetStmFirmwareIdent);
        PAVO_SDK(SetUsbTimeoutMilliSec);
        PAVO_SDK(SetWorkingBoard);
        PAVO_SDK(GetFirmwareVersion);
        PAVO_SDK(IndentifyBoard);
        PAVO_SDK(ReadBoardCalib);
        PAVO_SDK(ReadProbe);
        PAVO_SDK(ReadBoard);
        PAVO_SDK(ReadBoardStd);
        PAVO_SDK(WriteProbe);
        PAVO_SDK(WriteBoard);
        PAVO_SDK(WriteBoardStd);
        PAVO_SDK(WriteBoardCalib);
        PAVO_SDK(GetErrorCode);
        PAVO_SDK(GetErrorMessage);
        PAVO_SDK(Mute);
        PAVO_SDK(Test);
        PAVO_SDK(AutoConfig);
#undef PAVO_SDK

        // Runvel's whole list is looked up; four of its functions are called.
        for (const char* name : runvel::kBindNames) {
            void* fn = targets().symbol(kRunvel, name);
            const std::string_view n(name);
            if (n == "RvPlotYData")
                b.rv.RvPlotYData = reinterpret_cast<decltype(b.rv.RvPlotYData)>(fn);
            else if (n == "RvPlotXYData")
                b.rv.RvPlotXYData = reinterpret_cast<decltype(b.rv.RvPlotXYData)>(fn);
            else if (n == "RvAsciiDlg")
                b.rv.RvAsciiDlg = reinterpret_cast<decltype(b.rv.RvAsciiDlg)>(fn);
            else if (n == "ErrDlg")
                b.rv.ErrDlg = reinterpret_cast<decltype(b.rv.ErrDlg)>(fn);
        }

        bindTo(b.ovap.init, kOvap, "_ovap_init");
        bindTo(b.ovap.defineInout, kOvap, "_ovap_define_inout");
        bindTo(b.ovap.calc, kOvap, "_ovap_calc");
        bindTo(b.ovap.start, kOvap, "_ovap_start");
        bindTo(b.ovap.stop, kOvap, "_ovap_stop");
        bindTo(b.ovap.free, kOvap, "_ovap_free");
    }
};

// Filled while the library is being loaded, before any export can run.
const Table g_table;

}  // namespace

const Bound& bound() {
    return g_table.b;
}
int boundSdkNames() {
    return g_table.sdkNames;
}

}  // namespace pavo
