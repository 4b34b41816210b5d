// The members of the service main form that run raw-data reading: its start and stop with the
// stop sequence, the acquisition reset, the purge of one board, and the form's commands
// disconnect, control panel, scope arrangement, screenshot and data explorer.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "ADC.h"
#include "ADC_detail.h"
#include "Adc_diagrams.h"
#include "ControlPanelDlg.h"
#include "DataExplorer.h"
#include "FormExports.h"
#include "Globalvariables.h"
#include "R4O3_GlobalVars.h"
#include "R4b4_globalvars.h"
#include "SDK.h"
#include "SdkWindows.h"
#include "ThreadReadRawData.h"
#include "board_exchanges.h"
#include "board_scan.h"
#include "runvel.h"
#include "sdk_trace.h"
#include "sys.h"

using namespace Globalvariables;

namespace {
constexpr const char* kSource = "ADC";
constexpr int64_t kThreadWaitMs = 5000;

void stopInfo(const std::string& text) {
    SDK_TRACE(rvlog::INFO, kSource, "TMainForm::ExeBtnStopClicked") << text;
    GuiLog(text);
}

// The boards end their frames meanwhile.
constexpr int32_t kStopWaitMs = 500;

// A stopped board's header check: a box for a failure (unless quiet), which is the last result.
void ShowStopCheck(adc::StopCheck check, int receivedId) {
    switch (check) {
        case adc::StopCheck::Ok:
            stopInfo("Check status_id ok->Stop read successed");
            return;
        case adc::StopCheck::Handshake:
            if (!QuietFlag.load()) ErrDlg("Read handshake after stopped measurement failed");
            break;
        case adc::StopCheck::WrongId:
            if (!QuietFlag.load()) {
                const std::string text =
                    "Check ID failed: Send ID=" + std::to_string(adc::kStopRequestId) +
                    " Received ID=" + std::to_string(receivedId);
                ErrDlg(text.c_str());
            }
            break;
    }
    Globalvariables::LastResult.exchange(SDK::SDK_ERR_STOP_HANDSHAKE);
}

int32_t boardCount() {
    return std::clamp(deviceCount.load(), 0, kMaxDevices);
}

// A reading thread still inside a read whose time-out outlasts the flag wait: the boards are
// not touched before it has returned.
void WaitForReadingThreads(int32_t count) {
    if (ThreadReadRawData::Running() == 0) return;
    ThreadReadRawData::WaitUntilEnded(
        count, static_cast<int64_t>(ThreadReadRawData::LongestReadTimeoutMs()) + 1000);
}
}  // namespace

void TMainForm::btnReadRawDataClick(ui::TObject* sender) {
    if (boardCount() == 0) {
        adc::ShowQurimBox(" No usb board available");
        return;
    }
    // A running replay of the diagram window ends: slot 0's frame buffer gets one writer.
    OfflineRawFile.StopReplay = 1;
    SetStatusPanelText("Acquiring raw data running", 1);
    if (FormDebugDataExplorer) FormDebugDataExplorer->SetLogHold(true);
    itemDataDiagramViewClick(sender);
    const int32_t identity = FirmwareIdentity.load();
    switch (identity) {
        case 1:
        case 2:
        case 4:
        case 6:
            DoStartMeasuring();
            break;
        case 3:
        case 5:
            DoStartMeasuringStm7();
            break;
        case 7:
            // The older build's pressure frames set their own captions.
            if constexpr (!sdktraits::kOlderBuild) UpdateDiagramChannelCaptions();
            DoStartMeasuringStm7();
            break;
        default:
            adc::ShowQurimBox(UndefinedIdentityText(identity));
            break;
    }
}

void TMainForm::DoStartMeasuring() {
    ResetAcquisitionState();
    const int32_t n = boardCount();
    for (int32_t b = 0; b < n; ++b)
        sdkform::Call(sdkform::formExports.startMeasuring,
                      DeviceSlots[static_cast<size_t>(b)].handle);
    for (int32_t b = 0; b < n; ++b) new ThreadReadRawData(false, static_cast<uint8_t>(b));
    if (DiagramForm) DiagramForm->Resize(nullptr);
    if (RvWaitbar) RvWaitbar->CloseBar();
    AcquisitionFlag.exchange(1);
}

void TMainForm::btnStopReadRawDataClick(ui::TObject*) {
    StopAcquisition();
}

void TMainForm::StopAcquisition() {
    RawSaveFlag.exchange(0);
    for (int b = 0; b < kMaxDevices; ++b) {
        RawHeaderWritten[static_cast<size_t>(b)] = 0;
        {
            std::lock_guard<std::mutex> lock(RawFileNameLock());
            RawFileName[static_cast<size_t>(b)].clear();
        }
        StopFlag[static_cast<size_t>(b)].exchange(1);
    }
    if (FormDebugDataExplorer) FormDebugDataExplorer->SetLogHold(false);
    if (DiagramForm) DiagramForm->StopSavingRawData();
    ExeBtnStopClicked();
}

void TMainForm::ExeBtnStopClicked() {
    const int32_t n = boardCount();
    // 1. The reading threads end through their stop flags; a bounded wait serving messages.
    ui::Application::WaitFor(
        [&] {
            for (int32_t b = 0; b < n; ++b)
                if (ThreadEndedFlag[static_cast<size_t>(b)].load() <= 0) return false;
            return true;
        },
        static_cast<int>(kThreadWaitMs));
    WaitForReadingThreads(n);
    // 2.
    {
        const RvDateTime t = *RvNow();
        char stamp[64];
        std::snprintf(stamp, sizeof stamp, "[%02d-%02d-%d %02d:%02d:%02d.%03d] [#Plovkit#] ", t.day,
                      t.month, t.year, t.hour, t.minute, t.second, t.millisecond);
        stopInfo(std::string(stamp) +
                 "Stop Measurement: Send (0x82) -> Purge -> Get header data and check HS");
    }
    // 3.-5. Each firmware-7 board must answer a header-data request with the stop ID. Other
    // boards give no handshake: stop and purge are all they take.
    const boardcore::AfterStop after = adc::IsStm7(FirmwareIdentity.load())
                                           ? boardcore::AfterStop::HeaderCheck
                                           : boardcore::AfterStop::Nothing;
    boardcore::StopMeasuring(
        {DeviceSlots.data(), static_cast<size_t>(n)}, {kStopWaitMs, after},
        [](boardcore::Step step, const uint8_t* bytes, uint32_t, int32_t code) {
            if (step == boardcore::Step::Waiting)
                stopInfo("Sleep " + std::to_string(code) + " milliseconds");
            else if (step == boardcore::Step::Stopped)
                RvBusyDlg(0, "", "", 0);
            else if (step == boardcore::Step::Checked)
                ShowStopCheck(static_cast<adc::StopCheck>(code), bytes[0]);
        });
    UiStateMeasurementStopped();
    SetStatusPanelText("Acquiring raw data stopped", 1);
    ui::Application::ProcessMessages();
    AcquisitionFlag.exchange(0);
    for (auto& f : ThreadEndedFlag) f.exchange(0);
}

void TMainForm::btnDisconnectClick(ui::TObject*) {
    DisconnectAndClose();
}

void TMainForm::DisconnectAndClose() {
    const boardcore::Purge purge = adc::PurgeOf(FirmwareIdentity.load());
    ShowDisconnect(purge).Run(
        [purge](boardcore::BoardSlots& slots, const boardcore::StepSink& sink) {
            return boardcore::DisconnectBoards(slots, purge, sink);
        });
}

TMainForm::ShownDisconnect TMainForm::ShowDisconnect(boardcore::Purge purge) {
    SetStatusPanelText("Cleaning, disconnecting and closing device(s)", 1);
    // No device is closed under a running reading thread: a running acquisition is stopped
    // first, which also tells the boards to stop sending.
    if (ThreadReadRawData::Running() > 0 || AcquisitionFlag.load() == 1) {
        StopAcquisition();
        for (auto& f : StopFlag) f.exchange(1);
        WaitForReadingThreads(kMaxDevices);
    }
    static const char* const top = "Disconnecting and closing device";
    if (!QuietFlag.load()) RvBusyDlg(1, top, "Please wait. It may take a few seconds", 2);
    ShownDisconnect shown;
    shown.slot = &DeviceSlots;
    shown.sink = [this, purge](boardcore::Step step, const uint8_t*, uint32_t, int32_t board) {
        const std::string name = DeviceSlots[static_cast<size_t>(board)].serialNumber.substr(0, 5);
        if (step == boardcore::Step::Stopping) {
            if (!QuietFlag.load()) RvBusyDlg(1, top, ("Purging device " + name).c_str(), 2);
            DispCommStatus("Send STOP READ request and purge device");
            if (purge == boardcore::Purge::None)
                adc::ShowQurimBox(UndefinedIdentityText(FirmwareIdentity.load()));
        } else if (step == boardcore::Step::Closing) {
            if (!QuietFlag.load()) RvBusyDlg(1, top, ("Closing device " + name).c_str(), 2);
        }
    };
    shown.close = [this](const boardcore::ExchangeResult&) {
        UiStateDisconnected();
        AdvPanel_General_Device_ListBox.Items().Clear();
        SetStatusPanelText("Device(s) disconnected", 1);
        RvBusyDlg(0, "", "", 0);
    };
    return shown;
}

void TMainForm::StopReadAndPurge(uint8_t slot, int32_t timeoutMs) {
    DispCommStatus("Send STOP READ request and purge device");
    PurgeByProtocol(slot, timeoutMs, false);
}

void TMainForm::PurgeByProtocol(uint8_t slot, int32_t timeoutMs, bool announce) {
    if (slot >= kMaxDevices) return;
    const int32_t identity = FirmwareIdentity.load();
    const boardcore::Purge purge = adc::PurgeOf(identity);
    if (purge == boardcore::Purge::None) {
        adc::ShowQurimBox(UndefinedIdentityText(identity));
        return;
    }
    if (announce && purge == boardcore::Purge::StopAndDrain)
        DispCommStatus("Send STOP READ request and purge device");
    boardcore::PurgeBoard(DeviceSlots[slot], purge, timeoutMs);
}

void TMainForm::ResetAcquisitionState() {
    UiStateMeasuring();
    AcquisitionFlag.exchange(0);
    for (int b = 0; b < kMaxDevices; ++b) {
        StopFlag[static_cast<size_t>(b)].exchange(0);
        ThreadEndedFlag[static_cast<size_t>(b)].exchange(0);
    }
    R4b4_globalvars::UsbErrorResetDone.exchange(0);
    // Both starts run after the start command has made the window.
    if (DiagramForm) DiagramForm->Show();
    ClearRawDataBuffers();
}

void TMainForm::ArrangeBoardScopes() {
    TDiagramForm* w = DiagramForm;
    if (!w) return;
    TCtrlPanelDlg* panel = CtrlPanelDlg;
    const bool show[3] = {panel && panel->ShowVok1.Checked(), panel && panel->ShowVok2.Checked(),
                          panel && panel->ShowVok3.Checked()};
    const int n = show[0] + show[1] + show[2];
    TScopeBase* frames[3] = {&w->FrameScope1, &w->FrameScope2, &w->FrameScope3};
    for (int i = 0; i < 3; ++i) {
        frames[i]->SetAlign(ui::alNone);
        frames[i]->SetVisible(show[i]);
    }
    w->FrameScope3.SetAlign(ui::alBottom);
    w->FrameScope2.SetAlign(ui::alClient);
    w->FrameScope1.SetAlign(ui::alTop);
    w->RawDataDiagram_PanelScopes.SetAlign(ui::alClient);
    w->PanelDiagramOptions.SetAlign(ui::alTop);
    if (n > 0) {
        const int h = w->RawDataDiagram_PanelScopes.Height() / n;
        for (int i = 0; i < 3; ++i)
            if (show[i]) frames[i]->SetHeight(h);
    }
}

void TMainForm::btnOpenControlPanelClick(ui::TObject*) {
    TCtrlPanelDlg* panel = CtrlPanelDlg;
    if (!panel) return;
    panel->ConfigByIdentity();
    TCtrlPanelDlg::SetBoardPanelChecks(deviceCount.load());
    panel->ShowModal();
}

std::string TMainForm::ScreenshotFileName(int year, int month, int day, int hour, int minute,
                                          int second, int millisecond) {
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
    char name[96];
    std::snprintf(name, sizeof name, "Qurim_Screenshot_%s_%02d-%02d-%02d-%03d.png", date, hour,
                  minute, second, millisecond);
    return name;
}

void TMainForm::btnScreenshotClick(ui::TObject*) {
    int32_t year, month, day, hour, minute, second, ms;
    GetLocalTimeParts(year, month, day, hour, minute, second, ms);
    const std::string full =
        LibraryFolder + "/" + ScreenshotFileName(year, month, day, hour, minute, second, ms);
    // Only a shown form has a client area to draw; a failure goes to the caller unhandled.
    if (!SaveToPng(sys::pathFromCp1252(full).string()))
        throw std::runtime_error("Screenshot could not be written: " + full);
    SetStatusPanelText("Screenshot saved: " + full, 1);
}

void TMainForm::btnDebugDataExplorerClick(ui::TObject*) {
    // Application-owned; a failing construction leaves no window and the global unset.
    if (!FormDebugDataExplorer) FormDebugDataExplorer = new TFormDebugDataExplorer(nullptr);
    FormDebugDataExplorer->Show();
    if constexpr (sdktraits::kOlderBuild) return;  // the older build only opens the window
    const std::string text =
        "STM Ident: " + std::to_string(static_cast<uint32_t>(FirmwareIdentity.load())) +
        "(0: UNDEFINED, 1: Solvik, 2: Halbrin, 3: Tarnex, 4: TEMBRA, 5: Kelvra, 6: QUILLO, 7: "
        "TEMBRA2, 8: OTHER)";
    SDK_TRACE(rvlog::INFO, kSource, "TMainForm::btnDebugDataExplorerClick") << text;
    FormDebugDataExplorer->AppendLog(text.c_str());
}

void TMainForm::BindMeasuringEvents() {
    auto start = [this](ui::TObject* s) { btnReadRawDataClick(s); };
    auto stop = [this](ui::TObject* s) { btnStopReadRawDataClick(s); };
    auto panel = [this](ui::TObject* s) { btnOpenControlPanelClick(s); };
    auto shot = [this](ui::TObject* s) { btnScreenshotClick(s); };
    auto explorer = [this](ui::TObject* s) { btnDebugDataExplorerClick(s); };
    tbtnStartReadingData.OnClick = start;
    itemMenuStartdata.OnClick = start;
    tbtnStopReadingData.OnClick = stop;
    itemMenuStopdata.OnClick = stop;
    tbtnSetting.OnClick = panel;
    itemMenuSetting.OnClick = panel;
    tbtnScreenshot.OnClick = shot;
    itemMenuScreenshot.OnClick = shot;
    tbtnExpertDialog.OnClick = explorer;
    itemMenuDataexplorer.OnClick = explorer;
    auto diagrams = [this](ui::TObject* s) { itemDataDiagramViewClick(s); };
    tbtnDataDiagrams.OnClick = diagrams;
    itemDataDiagramView.OnClick = diagrams;
}
