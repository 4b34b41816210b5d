// The service window's processing of one old-protocol frame (6208 bytes) in the time and the
// frequency domain, with the diagram window made but no view: statistics, status text with every
// live part, the sample period and the channels handed to the board's scope frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "ADC.h"
#include "ADC_detail.h"
#include "Adc_diagrams.h"
#include "ControlPanelDlg.h"
#include "Globalvariables.h"
#include "SdkWindows.h"
#include "plovkit.h"
#include "rawgen.h"

namespace gv = Globalvariables;

namespace {

// The SDK's windows over a settings file in a folder of their own, removed again at the end.
struct Windows {
    std::filesystem::path dir;
    Windows() {
        dir =
            std::filesystem::temp_directory_path() / ("plovkit_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        DSK_SetLoggingCallback(nullptr);  // the trace would go to standard output
        gv::QuietFlag = true;
        gv::FirmwareIdentity = 6;
        adc::HostFolderOverride() = dir.string();
        CreateSdkWindows();
        gv::deviceCount = 1;
        gv::DeviceSlots[0].serialNumber = "BENCH_0";
        MainForm->SelectedBoards = {0};
        for (ui::TCheckBox* c : {&CtrlPanelDlg->CalculateAndShowRawDataStatistics,
                                 &CtrlPanelDlg->ShowProbeStatus, &CtrlPanelDlg->ShowAudioStatus,
                                 &CtrlPanelDlg->ShowVss, &CtrlPanelDlg->ShowBoardTemperature})
            c->SetChecked(true);
        MainForm->itemDataDiagramViewClick(nullptr);
        rawgen::Scene s;
        s.toneAmplitude = 400;
        s.toneHz = 1953.125;
        const std::vector<uint8_t> f = rawgen::frame(s, rawgen::Layout::oldBoards(), 0);
        std::copy(f.begin(), f.end(), gv::DeviceSlots[0].frameBuffer.begin());
    }
    ~Windows() {
        gv::deviceCount = 0;
        DestroySdkWindows();
        adc::HostFolderOverride().clear();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Windows& windows() {
    static Windows w;
    return w;
}

void ProcessFrame(benchmark::State& state, ui::TRadioButton TDiagramForm::*domain) {
    windows();
    (DiagramForm->*domain).SetChecked(true);
    for (auto _ : state) {
        MainForm->ProcessRawFrame(0);
        benchmark::DoNotOptimize(gv::DeviceSlots[0].display.power[0]);
    }
}

void BM_ProcessRawFrameTimeDomain(benchmark::State& state) {
    ProcessFrame(state, &TDiagramForm::rbDomainT);
}
void BM_ProcessRawFrameFrequencyDomain(benchmark::State& state) {
    ProcessFrame(state, &TDiagramForm::rbDomainF);
}

}  // namespace

BENCHMARK(BM_ProcessRawFrameTimeDomain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProcessRawFrameFrequencyDomain)->Unit(benchmark::kMicrosecond);
