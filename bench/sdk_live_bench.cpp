// The service window's live scopes as an engineer watches them: the SDK's windows in the Qt view
// offscreen, three simulated firmware-7 boards scanned and connected from the window, the diagram
// window with one scope per board, raw-data reading started from the window. After a few seconds
// of settling it prints the process's CPU time per second of wall time (one core = 100 %) and the
// share of the window thread alone, then stops the reading. Built once per SDK build
// (plovkit_live_bench, plovset_live_bench).
//
//   build/release/bench/plovkit_live_bench [seconds]
//
// With SDK_LIVE_BENCH_PNG set, the diagram window is saved to that file at the end.

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ADC.h"
#include "ADC_detail.h"
#include "Adc_diagrams.h"
#include "ControlPanelDlg.h"
#include "Globalvariables.h"
#include "SdkWindows.h"
#include "bench_clock.h"
#include "boardsim.h"
#include "forms.h"
#include "ui_qt.h"

namespace gv = Globalvariables;

namespace {

using bench::processCpuSeconds;
using bench::threadCpuSeconds;  // called on the window thread only
using bench::wallSeconds;

// Runs the message loop until `done` holds (checked every 100 ms).
void runUntil(const std::function<bool()>& done) {
    ui::TTimer check(nullptr);
    check.SetInterval(100);
    check.OnTimer = [&](ui::TObject*) {
        if (done() && ui::Application::GetView()) ui::Application::GetView()->Quit();
    };
    check.SetEnabled(true);
    ui::Application::Run();
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ui_qt::install(argc, argv);

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("sdk_live_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    adc::HostFolderOverride() = dir.string();
    gv::QuietFlag = true;
    gv::FirmwareIdentity = 5;
    gv::InitGlobalVariables();
    boardsim::Bench::instance().configure({boardsim::BoardConfig::firmware7(0),
                                           boardsim::BoardConfig::firmware7(1),
                                           boardsim::BoardConfig::firmware7(2)});
    CreateSdkWindows();
    gv::SetRawFrameLayout(2000, 2000, 0, 512);
    MainForm->Show();
    MainForm->btnScanAndConnectClick(nullptr);
    if (gv::deviceCount.load() != 3) {
        std::fprintf(stderr, "bench: %d boards instead of 3\n", gv::deviceCount.load());
        return 1;
    }
    for (ui::TCheckBox* c :
         {&CtrlPanelDlg->ShowVok1, &CtrlPanelDlg->ShowVok2, &CtrlPanelDlg->ShowVok3})
        c->SetChecked(true);
    MainForm->SelectedBoards = {0, 1, 2};
    MainForm->btnReadRawDataClick(nullptr);
    // The boards' bubble probes sit on connector 1: the current build shows that connector's
    // frames only when it is the one chosen (the older build shows every frame whatever the
    // choice).
    DiagramForm->rbConnector1.SetChecked(true);
    DiagramForm->rbConnectorClick(nullptr);

    const double settled = wallSeconds() + 3.0;
    runUntil([&] { return wallSeconds() >= settled; });
    const double wall0 = wallSeconds(), proc0 = processCpuSeconds(), thread0 = threadCpuSeconds();
    runUntil([&] { return wallSeconds() - wall0 >= seconds; });
    const double wall = wallSeconds() - wall0;
    const double proc = processCpuSeconds() - proc0, thread = threadCpuSeconds() - thread0;
    if (const char* png = std::getenv("SDK_LIVE_BENCH_PNG")) ui_qt::savePng(DiagramForm, png);

    MainForm->btnStopReadRawDataClick(nullptr);
    std::printf("%s live scopes, 3 boards, %.0f s: process %.1f %%, window thread %.1f %%\n",
                sdktraits::kOlderBuild ? "older build" : "current build", wall, 100.0 * proc / wall,
                100.0 * thread / wall);
    DestroySdkWindows();
    adc::HostFolderOverride().clear();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
