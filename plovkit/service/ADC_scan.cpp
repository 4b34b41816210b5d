// The service main form's scan and connect: device scan, the old-protocol connect, the first
// selection and the hardware validation; the board selection; the audio, identification and
// calibration commands.
#include "ADC_scan.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "ADC.h"
#include "ADC_Stm7_detail.h"
#include "ADC_detail.h"
#include "ControlPanelDlg.h"
#include "Globalvariables.h"
#include "SDK.h"
#include "ThreadReadRawData.h"
#include "board_scan.h"
#include "dialogs.h"
#include "runvel.h"
#include "sdk_trace.h"
#include "sys.h"
#include "sysutils.h"
#include "ui.h"

namespace gv = Globalvariables;

namespace Globalvariables {
std::atomic<int32_t> CurrentBoardIndex{0};
}  // namespace Globalvariables

namespace {

constexpr const char* kSource = "ADC";
constexpr int32_t kConnectFailed = SDK::SDK_ERR_CONNECT;
constexpr int32_t kHwStatusRefused = SDK::SDK_ERR_CONNECT_HW_STATUS;

void Info(const char* tag, const std::string& text) {
    SDK_TRACE(rvlog::INFO, kSource, tag) << text;
    gv::GuiLog(text);
}

int32_t BoardCount() {
    return std::clamp(gv::deviceCount.load(), 0, gv::kMaxDevices);
}

std::string Red(const std::string& text) {
    return "<FONT color=\"#FF0000\"><BLINK>" + text + "</BLINK></FONT>";
}

}  // namespace

// ---- device scan ------------------------------------------------------------------------------

TMainForm::ShownScan TMainForm::ShowScan() {
    static const char* const tag = "TMainForm::DoScan";
    // The scan closes the transport's devices: reading threads are stopped before.
    if (ThreadReadRawData::Running() > 0 || AcquisitionFlag.load() == 1) StopAcquisition();
    SetStatusPanelText("", 1);
    AdvPanel_General_Device_ListBox.Items().Clear();
    SetStatusPanelText("Please wait a while...Scanning connecting and opeing device(s)", 1);
    // The slots are filled anew: the probe fields belong to no board of the new scan.
    ProbeFieldsBoard = -1;
    BoardFieldsBoard = -1;
    CalibFieldsBoard = -1;
    SetLastResult(0);
    ShownScan shown;
    shown.slot = &gv::DeviceSlots;
    shown.sink = [this](boardcore::Step step, const uint8_t*, uint32_t, int32_t code) {
        if (step == boardcore::Step::Scanned) {
            MsgStream.str("");
            MsgStream << "Found " << code << " usb device(s)";
            SetStatusPanelText(MsgStream.str(), 1);
            Info(tag, MsgStream.str());
        } else if (step == boardcore::Step::Opened) {
            SetLastResult(code);
        }
    };
    shown.close = [this](const boardcore::ScanResult& r) {
        if (r.stage == boardcore::Stage::Open) {
            DispOperationError(static_cast<uint8_t>(r.opened), LastResult, "Open device");
            UiStateDisconnectedAfterFailure();
            return;
        }
        if (r.stage != boardcore::Stage::Scan) return;
        // The older build keeps the transport's result as the last result.
        if constexpr (sdktraits::kScanResultIsLastResult) SetLastResult(r.found);
        const bool none = r.found <= 0;
        const std::string text = none ? "No device(s) found" : "More than 3 devices found.";
        SetStatusPanelText(text, 1);
        SDK_TRACE(rvlog::ERR, kSource, tag) << text;
        SetStatusPanelText(Red(text), 1);
        UiStateDisconnectedOnScan();
        if (!gv::QuietFlag.load())
            ErrDlg(none ? "No MORVA device(s) found"
                        : "More than 3 devices found. Maximal 3 devices are supported. Please "
                          "remove the deives and "
                          "start again!");
    };
    return shown;
}

// ---- old-protocol connect -----------------------------------------------------------------

TMainForm::ShownExchange TMainForm::ShowOldConnect(uint8_t board, RvUSB_Device h) {
    static const char* const tag = "TMainForm::DoConnect";
    if (board >= gv::kMaxDevices) return {};
    ShownExchange shown;
    gv::DeviceSlot& slot = gv::DeviceSlots[board];
    shown.slot = &slot;
    Info(tag, fw7::TaggedText("Connect to 0x" + sdktrace::handleHex(h)));
    shown.sink = [](boardcore::Step step, const uint8_t* bytes, uint32_t size, int32_t code) {
        if (step == boardcore::Step::RequestReady) {
            Info(tag, "Send CONNECT request: " + sdktrace::dumpHex(bytes, 64));
        } else if (step == boardcore::Step::RequestFailed) {
            SDK_TRACE(rvlog::ERR, kSource, tag)
                << "Can not write data to usb device: " << sdktrace::transportText(code);
        } else if (step == boardcore::Step::AnswerRead) {
            Info(tag,
                 "Received " + std::to_string(size) + " bytes: " + sdktrace::dumpHex(bytes, 64));
            if (code < 0)
                Info(tag, "Can not read " + std::to_string(64) +
                              " bytes data from usb device: " + sdktrace::transportText(code));
        }
    };
    shown.close = [this, &slot](const boardcore::ExchangeResult& r) {
        if (r.stage != boardcore::Stage::Done) return;
        const auto& answer = slot.connectResponse;
        AddDeviceListEntry(slot.serialNumber);
        DispConnectErrorBytes(answer.data());
        MsgStream.str("");
        MsgStream << "Connect response array to " << slot.serialNumber;
        const std::string title = MsgStream.str();
        LogByteArray(title.c_str(), answer.data(), 64, false);
        LogByteArray(title.c_str(), answer.data(), 64, true);
        MsgStream << " (STRING): ";
        for (uint8_t c : answer) {
            if (c >= 32)
                MsgStream << static_cast<char>(c) << ",";
            else
                MsgStream << "?,";
        }
        DispCommStatus(MsgStream.str());

        auto& record = slot.connectionSummary;
        SimulatedHardwareNumber(record[1], tag);

        Info(tag, "Hardware Information of " + slot.serialNumber);
        struct Line {
            const char* label;
            uint8_t value;
            const char* text;
        };
        const char* const noLine =
            " (0->keine Leitung d.h. entweder HW1 oder HW2 oder die Leitung ist kaputt; 1->die "
            "Leitung ist da->HW2)";
        const Line lines[] = {
            {" +anwendung:        ", record[0], " (1->Halbrin; 2->Tembra; 3->Quillo)"},
            {" +hardwarenummer:   ", record[1],
             " (1->Rev.1.5 ohne IDT; 2->Rev.1.5 mit IDT und Aenderungen fuer Sender und "
             "Trigger_HW2_PC9)"},
            {" +hardwareOK:       ", record[2],
             " (0->Hardware nicht ok! Die Anwendung passt nicht zu Hardware oder falsche ATX, STM "
             "Firmware zu Hardware; "
             "255->Hardware OK)"},
            {" +trigger_HW2_PC9:  ", record[4], noLine},
            {" +idt:              ", record[5], noLine},
        };
        for (const Line& l : lines) {
            char value[8];
            std::snprintf(value, sizeof value, "%3u", static_cast<unsigned>(l.value));
            Info(tag, std::string(l.label) + value + l.text);
        }
        if (record[2] != 0) return;
        UiStateHardwareFault();
        if (!gv::QuietFlag.load())
            ui::MessageDlg("Hardware check failed.\nPlease see connection response for details!",
                           ui::mtWarning, ui::mbOK, 0);
    };
    return shown;
}

void TMainForm::AddDeviceListEntry(const std::string& caption) {
    // The list draws every entry in one font, so the entries' font is the list's.
    ui::TFont& font = AdvPanel_General_Device_ListBox.Font();
    font.SetName("Helvetica");
    font.SetSize(12);
    AdvPanel_General_Device_ListBox.Items().Add(caption);
}

bool TMainForm::SimulatedHardwareNumber(uint8_t& number, const char* tag) {
    TCtrlPanelDlg* panel = CtrlPanelDlg;
    bool simulated = false;
    if (panel && panel->cbHwSimulation.Checked()) {
        const std::string typed = panel->EditHwSim.Text();
        const std::optional<int64_t> value = ui::TryStrToInt(typed);
        simulated = value.has_value();
        if (simulated)
            number = static_cast<uint8_t>(*value & 0xFF);
        else
            SDK_TRACE(rvlog::WARN, kSource, tag)
                << "Simulated hardware number is no whole number: " << typed;
    }
    SetStatusPanelText(simulated ? Red("Simulated HwNr: " + std::to_string(number)) : "", 2);
    return simulated;
}

// ---- scan and connect -------------------------------------------------------------------------

void TMainForm::btnScanAndConnectClick(ui::TObject*) {
    ScanAndConnect();
}

void TMainForm::ScanAndConnect() {
    ScanConnectResults = {};
    ScanConnectedAll = false;
    const std::optional<boardcore::ScanResult> scan =
        ShowScan().Run([](boardcore::BoardSlots& slots, const boardcore::StepSink& sink) {
            return boardcore::ScanAndOpenBoards(slots, sink);
        });
    const int32_t n = BoardCount();
    if (n <= 0) return;
    // A board the scan did not open fails its connect without reaching the transport.
    const int32_t openedBoards = scan ? scan->opened : 0;
    bool all = true;
    int32_t identity = 0;
    for (int32_t i = 0; i < n; ++i) {
        identity = gv::FirmwareIdentity.load();
        const RvUSB_Device h = gv::DeviceSlots[static_cast<size_t>(i)].handle;
        const bool opened = i < openedBoards && h;
        int32_t r = kConnectFailed;
        if (identity == 1 || identity == 2 || identity == 4 || identity == 6) {
            if (opened) {
                const std::optional<boardcore::ExchangeResult> connected =
                    ShowOldConnect(static_cast<uint8_t>(i), h)
                        .Run([h](gv::DeviceSlot& slot, const boardcore::StepSink& sink) {
                            return boardcore::ConnectOldBoard(slot, h, sink);
                        });
                r = connected ? connected->code : kConnectFailed;
            }
        } else if (adc::IsStm7(identity)) {
            if (opened) r = DoConnectStm7(h);
        } else {
            adc::ShowQurimBox(UndefinedIdentityText(identity));
            return;
        }
        ScanConnectResults[static_cast<size_t>(i)] = r;
        all = all && r == 0;
    }
    ScanConnectedAll = all;
    if (all) {
        FirstSelection(nullptr);
        if (ValidateHardware()) UiStateConnected();
        TCtrlPanelDlg::SetBoardPanelChecks(n);
        if (CtrlPanelDlg) CtrlPanelDlg->WriteSettings();
        return;
    }
    if (identity == 3 || identity == 5) {
        if (std::find(ScanConnectResults.begin(), ScanConnectResults.end(), kHwStatusRefused) !=
            ScanConnectResults.end())
            UiStateConnectedNoParameters();
    } else {
        UiStateDeviceOpen();
    }
    itemMenuRevision.SetEnabled(true);
    if (!gv::QuietFlag.load())
        ui::MessageDlg(
            "Connection to one or more devices failed.\nPlease try \"disconnect\" then "
            "\"scan&connect\". "
            "Or restart the Qurim program.",
            ui::mtWarning, ui::mbOK, 0);
}

void TMainForm::FirstSelection(ui::TObject* sender) {
    if (AdvPanel_General_Device_ListBox.Items().Count() == 0) return;
    ClearErrWarnSlot(3);
    DispStatusMessage("", 0);
    for (int32_t slot = 0; slot < 3; ++slot) DispGeneralErrWarnMsg("", slot, false);
    const int frequency = Timing_Freq_MHz.ItemIndex();
    AdvPanel_General_Device_ListBox.SetItemIndex(0);
    AdvPanel_General_Device_ListBoxItemClick(sender, 0);
    AdvPanel_General_HardwareSelection.SetItemIndex(gv::DeviceSlots[0].connectionSummary[1]);
    ConfigHwSelection();
    const int count = Timing_Freq_MHz.Items().Count();
    Timing_Freq_MHz.SetItemIndex(frequency >= 0 && frequency < count ? frequency : count - 1);
    // The older build leaves the parameter arrays to the next refresh.
    if constexpr (!sdktraits::kFirstSelectionConverts) return;
    GetInputParamFromUiFields();
    cvtUiInput2UsbArray();
}

bool TMainForm::ValidateHardware() {
    const char* tag = "TMainForm::ValidateHardware";
    const int32_t n = BoardCount();
    auto field = [](int slot, int byte) {
        return static_cast<unsigned>(gv::DeviceSlots[static_cast<size_t>(slot)]
                                         .connectionSummary[static_cast<size_t>(byte)]);
    };
    auto report = [&](const std::string& message, const std::vector<std::string>& lines) {
        if (!gv::QuietFlag.load()) ui::MessageDlg(message, ui::mtError, ui::mbOK, 0);
        for (const std::string& l : lines) Info(tag, l);
    };
    auto inconsistent = [&] {
        for (gv::DeviceSlot& s : gv::DeviceSlots) s.uiState = 2;
        ApplyBoardUiState(2);
        return false;
    };
    auto differ = [&](int byte) {
        if (n == 2) return field(0, byte) != field(1, byte);
        if (n == 3) return field(0, byte) != field(1, byte) || field(0, byte) != field(2, byte);
        return false;
    };
    auto three = [&](int byte) {
        return " (board0 = " + std::to_string(field(0, byte)) +
               "\n   board1 = " + std::to_string(field(1, byte)) +
               "\n   board2 = " + std::to_string(field(2, byte)) + ")";
    };
    if (differ(0)) {
        const std::string head = "Boards have different application number (anwendungsnummer)!!!";
        report(head + "\n" + three(0),
               {head, " +anwendungsnummer board 0: " + std::to_string(field(0, 0)),
                " +anwendungsnummer board 1: " + std::to_string(field(1, 0)),
                " +anwendungsnummer board 2: " + std::to_string(field(2, 0))});
        return inconsistent();
    }
    if (differ(1)) {
        const std::string head = "Boards have different hardware number!!!";
        report(head + "\n" + three(1),
               {head, " + hardware number board 0: " + std::to_string(field(0, 1)),
                " + hardware number board 1: " + std::to_string(field(1, 1)),
                " + hardware number board 2: " + std::to_string(field(2, 1))});
        return inconsistent();
    }
    for (int32_t i = 0; i < n; ++i) {
        const unsigned hw = field(i, 1);
        if (hw >= 1 && hw <= 3) continue;
        report("Undefined hardware number on board " + std::to_string(i) +
                   ": HwNr=" + std::to_string(hw),
               {"Undefined hardware number on board " + std::to_string(i) + ": " +
                std::to_string(hw)});
        gv::DeviceSlots[static_cast<size_t>(i)].uiState = 2;
        ApplyBoardUiState(2);
    }
    bool ok = true;
    for (int32_t i = 0; i < n; ++i) ok = ok && field(i, 2) != 0;
    if (ok) return true;
    const std::string f0 = std::to_string(field(0, 2)), f1 = std::to_string(field(1, 2)),
                      f2 = std::to_string(field(2, 2));
    report(
        "Application numbers do not match hardware numbers. Please reprogram the mC!\n(HardwareOK "
        "board0 = " +
            f0 + "\nHardwareOK board1 = " + f1 + "\nHardwareOK board2 = " + f2 + " )",
        {" Application numbers do not match hardware numbers. Please reprogram the mC "
         "!(HardwareOK: board0=" +
         f0 + ", board1=" + f1 + ", board2=" + f2 + " )"});
    return inconsistent();
}

// ---- board selection --------------------------------------------------------------------------

void TMainForm::AdvPanel_General_Device_ListBoxItemClick(ui::TObject*, int32_t index) {
    SetStatusPanelText("", 1);
    SelectedBoards.assign(1, static_cast<uint8_t>(index));
    itemMenuWritecalib.SetEnabled(false);
    if (index >= 0 && index < gv::kMaxDevices)
        ApplyBoardUiState(gv::DeviceSlots[static_cast<size_t>(index)].uiState);
    const ui::TStringList& items = AdvPanel_General_Device_ListBox.Items();
    const std::string caption = index >= 0 && index < items.Count() ? items[index] : std::string();
    SetStatusPanelText("Selected " + caption, 1);
}

int32_t TMainForm::SelectBoardByHandle(RvUSB_Device handle) {
    const int32_t index = gv::H2I(handle);
    gv::CurrentBoardIndex.store(index);
    if (index < 0) return index;
    SelectedBoards.assign(1, static_cast<uint8_t>(index));
    AdvPanel_General_Device_ListBox.SetItemIndex(index);
    return index;
}

// ---- audio ----------------------------------------------------------------------------------

// Old-protocol boards take the measuring-loop request from every button.
std::optional<bool> TMainForm::AudioRequestLoop(bool measuringLoop) {
    const int32_t identity = gv::FirmwareIdentity.load();
    if (adc::IsOldProtocol(identity)) return true;
    if (adc::IsStm7(identity)) return measuringLoop;
    adc::ShowQurimBox(UndefinedIdentityText(identity));
    return std::nullopt;
}

void TMainForm::SwitchAudio(bool on, bool measuringLoop) {
    if (const std::optional<bool> loop = AudioRequestLoop(measuringLoop)) SetAudio(on, *loop);
}

void TMainForm::tbtnAudioOnUsbLoopClick(ui::TObject*) {
    SwitchAudio(true, false);
}
void TMainForm::tbtnAudioOffUsbLoopClick(ui::TObject*) {
    SwitchAudio(false, false);
}
void TMainForm::tbtnAudioOnMearingLoopClick(ui::TObject*) {
    SwitchAudio(true, true);
}
void TMainForm::tbtnAudioOffMearingLoopClick(ui::TObject*) {
    SwitchAudio(false, true);
}

// ---- identification -------------------------------------------------------------------------

void TMainForm::itemMenuBoardIdentifyClick(ui::TObject*) {
    IdentifyBoard();
}

#if !PLOVSET_BUILD  // the older build has no board identification request
TMainForm::ShownExchange TMainForm::ShowIdentify() {
    static const char* const tag = "TMainForm::itemMenuBoardIdentifyClick";
    const int32_t b =
        SelectedBoardOrRefuse("Data can only be to ONE device. Please select one device!");
    if (b < 0) return {};
    ShownExchange shown;
    RvBusyDlg(1, "Identifying", "The status LED is blinking...", 2);
    shown.held = std::shared_ptr<void>(nullptr, [](void*) { RvBusyDlg(0, "", "", 0); });
    gv::DeviceSlot& slot = gv::DeviceSlots[static_cast<size_t>(b)];
    shown.slot = &slot;
    SetStatusPanelText("Start identifying board " + slot.serialNumber, 1);
    Info(tag, fw7::TaggedText("Start identifying board " + slot.serialNumber));
    // A failed write shows as a failed handshake.
    shown.sink = [this](boardcore::Step step, const uint8_t* bytes, uint32_t, int32_t code) {
        if (step == boardcore::Step::RequestSent) {
            fw7::HandshakeStep(*this, "Send request board identify", bytes, code);
        } else if (step == boardcore::Step::Waiting) {
            Info(tag, "Waiting " + std::to_string(code) + " milliseconds");
            ui::Application::ProcessMessages();
        } else if (step == boardcore::Step::AnswerRead) {
            SetLastResult(code);
            Info(tag, "Board identify response data (DEC): " + sdktrace::dumpDec(bytes, 64));
            Info(tag, "Board identify response data (HEX): " + sdktrace::dumpHex(bytes, 64));
        }
    };
    shown.close = [this](const boardcore::ExchangeResult& r) {
        if (fw7::RefusedHandshake(*this, r)) return;
        const uint8_t status = r.read[10];
        const char* meaning = status == 250 ? ": Identification is performing."
                              : status == 1 ? ": No identification found."
                                            : ": Identification failed.";
        Info(tag, "Received status byte " + std::to_string(status) + meaning);
    };
    return shown;
}
#endif

void TMainForm::IdentifyBoard() {
#if !PLOVSET_BUILD
    ShowIdentify().Run([](gv::DeviceSlot& slot, const boardcore::StepSink& sink) {
        return boardcore::IdentifyBoard(slot, kIdentifyWaitMs, sink);
    });
#endif
}

// ---- calibration commands -------------------------------------------------------------------

void TMainForm::btnReadCalibClick(ui::TObject*) {
    ReadCalib();
}

void TMainForm::btnWriteCalibClick(ui::TObject*) {
    WriteCalib();
}

void TMainForm::ReadCalib() {
    const int32_t identity = gv::FirmwareIdentity.load();
    if (adc::IsStm7(identity))
        DoReadCalibStm7();
    else if (adc::IsOldProtocol(identity))
        DoReadCalib();
    else
        adc::ShowQurimBox(UndefinedIdentityText(identity));
}

void TMainForm::WriteCalib() {
    const int32_t identity = gv::FirmwareIdentity.load();
    if (adc::IsStm7(identity))
        DoWriteCalibStm7();
    else if (adc::IsOldProtocol(identity))
        DoWriteCalib();
    else
        adc::ShowQurimBox(UndefinedIdentityText(identity));
}

// ---- purge ------------------------------------------------------------------------------------

void TMainForm::btnPurgeDeviceClick(ui::TObject*) {
    const int32_t selected = SelectedBoardOrRefuse("Please select ONE device to purge!");
    if (selected < 0) return;
    const auto b = static_cast<uint8_t>(selected);
    const std::string& sn = gv::DeviceSlots[b].serialNumber;
    SetStatusPanelText("Start cleaning usb buffer from " + sn, 1);
    DispCommStatus("---------------Start cleaning usb buffer from " + sn + "---------------");
    PurgeByProtocol(b, 500, true);
    SetStatusPanelText("Purge usb buffer completed...", 1);
}

// ---- control bindings -------------------------------------------------------------------------

void TMainForm::BindBoardCommandEvents() {
    using Handler = void (TMainForm::*)(ui::TObject*);
    auto bind = [this](Handler h) { return [this, h](ui::TObject* s) { (this->*h)(s); }; };
    tbtnScanAndConnect.OnClick = bind(&TMainForm::btnScanAndConnectClick);
    itemMenuScanconnect.OnClick = bind(&TMainForm::btnScanAndConnectClick);
    itemMenuPurge.OnClick = bind(&TMainForm::btnPurgeDeviceClick);
    tbtnVersion.OnClick = bind(&TMainForm::btnHwVerClick);
    itemMenuRevision.OnClick = bind(&TMainForm::btnHwVerClick);
    tbtnAudioOnUsbLoop.OnClick = bind(&TMainForm::tbtnAudioOnUsbLoopClick);
    tbtnAudioOffUsbLoop.OnClick = bind(&TMainForm::tbtnAudioOffUsbLoopClick);
    tbtnAudioOnMearingLoop.OnClick = bind(&TMainForm::tbtnAudioOnMearingLoopClick);
    tbtnAudioOffMearingLoop.OnClick = bind(&TMainForm::tbtnAudioOffMearingLoopClick);
    tbtnReadBoard.OnClick = bind(&TMainForm::btnReadBoardParamClick);
    itemMenuReadboard.OnClick = bind(&TMainForm::btnReadBoardParamClick);
    itemMenuWriteboard.OnClick = bind(&TMainForm::btnWriteBoardParamClick);
    itemMenuBoardIdentify.OnClick = bind(&TMainForm::itemMenuBoardIdentifyClick);
    tbtnReadBoardStd.OnClick = bind(&TMainForm::btnReadBoardStdParamClick);
    itemMenuReadboardstd.OnClick = bind(&TMainForm::btnReadBoardStdParamClick);
    itemMenuWriteboardstd.OnClick = bind(&TMainForm::btnWriteBoardStdParamClick);
    tbtnReadBoardCalib.OnClick = bind(&TMainForm::btnReadCalibClick);
    itemMenuReadcalib.OnClick = bind(&TMainForm::btnReadCalibClick);
    itemMenuWritecalib.OnClick = bind(&TMainForm::btnWriteCalibClick);
    tbtnReadProbe.OnClick = bind(&TMainForm::btnReadProbeParamClick);
    itemMenuReadprobe.OnClick = bind(&TMainForm::btnReadProbeParamClick);
    itemMenuWriteprobe.OnClick = bind(&TMainForm::btnWriteProbeParamClick);
    // The list reports a click on an entry; the entry index is the board index.
    AdvPanel_General_Device_ListBox.OnClick = [this](ui::TObject* s) {
        const int index = AdvPanel_General_Device_ListBox.ItemIndex();
        if (index >= 0) AdvPanel_General_Device_ListBoxItemClick(s, index);
    };
}
