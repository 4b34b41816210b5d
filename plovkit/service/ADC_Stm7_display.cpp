// Service main form: the display of every frame the reading threads hand over for boards of the
// firmware-7 family. Identities 3 and 5 by connector (bubble probe or flow sensor on connector 1,
// flow sensor on connector 2), identity 7 by board kind (pressure "Pre_D" or radial "Rad_D"
// boards), with the status line of each frame and the value tables of identity-7 boards. All of
// it runs on the GUI thread inside the frame hand-over.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "ADC.h"
#include "ADC_Stm7_detail.h"
#include "ADC_detail.h"
#include "Adc_diagrams.h"
#include "ControlPanelDlg.h"
#include "Globalvariables.h"
#include "dialogs.h"
#include "rawvo.h"
#include "runvel.h"
#include "sdk_trace.h"
#include "sys.h"

namespace gv = Globalvariables;

namespace {

using fw7::kBubbleFailed;
using fw7::kRawDataFailed;
using fw7::ShowDecodeFailure;
using fw7::ShowHexHeaderIfAsked;

constexpr const char* kFlowC1Failed =
    "There is problem while processing the flow data on connector 1 (see detailed message for "
    "further information). Please try restart the measurement.";
constexpr const char* kFlowC2Failed =
    "There is problem while processing the flow data on connector 2 (see detailed message for "
    "further information). Please try restart the measurement.";
#if !PLOVSET_BUILD
constexpr const char* kSource = "ADC_Stm7_display";
constexpr int32_t kRadialBufferValues = 1024;
#endif

// What the set-up test of each board compared last; kept for the library's life.
struct LastSetup {
    uint8_t measureTypeC1 = 0;
    uint8_t measureTypeC2 = 0;
    int32_t connector = 0;
};
std::array<LastSetup, gv::kMaxDevices> lastSetup{};

bool PanelChecked(ui::TCheckBox TCtrlPanelDlg::*box) {
    TCtrlPanelDlg* p = CtrlPanelDlg;
    return p && (p->*box).Checked();
}

bool Quiet() {
    return gv::QuietFlag.load();
}

#if !PLOVSET_BUILD
// The control panel's refresh number; 1 when it cannot be read.
int32_t RefreshNumber() {
    TCtrlPanelDlg* p = CtrlPanelDlg;
    if (!p) return 1;
    try {
        return p->GetRefreshFramesPerSec();
    } catch (...) {
        return 1;
    }
}

// One frame out of every n + 2 is shown: true for it, counting the others.
bool ThinnedFrameShown(gv::DeviceSlot& slot) {
    const int32_t n = RefreshNumber();
    if (n >= slot.redrawSkipCounter) {
        ++slot.redrawSkipCounter;
        return false;
    }
    slot.redrawSkipCounter = 0;
    return true;
}
#endif

std::string Piece(const char* format, double v) {
    char b[64];
    std::memset(b, 0, sizeof b);
    std::snprintf(b, sizeof b, format, v);
    return b;
}

std::string BytePieces(const char* title, int32_t word) {
    const auto w = static_cast<uint32_t>(word);
    char b[64];
    std::memset(b, 0, sizeof b);
    std::snprintf(b, sizeof b, "[%s: %d %d %d %d]", title, static_cast<int>(w & 0xFF),
                  static_cast<int>((w >> 8) & 0xFF), static_cast<int>((w >> 16) & 0xFF),
                  static_cast<int>((w >> 24) & 0xFF));
    return b;
}

#if !PLOVSET_BUILD
int16_t Be16s(const uint8_t* p) {
    return static_cast<int16_t>(static_cast<uint16_t>((p[0] << 8) | p[1]));
}

// Appends one line to a value table, opened and closed for this line; a table that cannot be
// opened gets no line.
void AppendTableLine(const std::string& (*name)(), const std::string& line) {
    std::string file;
    {
        std::lock_guard<std::mutex> lock(gv::RawFileNameLock());
        file = name();
    }
    if (file.empty()) return;
    std::FILE* f = sys::openStream(sys::pathFromCp1252(file), true);
    if (!f) return;
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
}

const std::string& PressureTable() {
    return gv::PressureTableName;
}
const std::string& TembraTable() {
    return gv::TembraTableName;
}
#endif

void Warn(const std::string& text) {
    if (!Quiet()) ui::MessageDlg(text, ui::mtWarning, ui::mbOK, 0);
}

}  // namespace

// ---- shared steps of the frame display (both builds) ------------------------------------------

// The decoder's error text, at most 1023 characters, as the detail of the exception dialog.
void fw7::ShowDecodeFailure(RawDataHandle h, const char* message) {
    gv::ErrorTextBuffer.fill(0);
    int32_t length = 0;
    RAWVO_GetErrString(h, gv::ErrorTextBuffer.data(), &length);
    gv::ErrorTextBuffer[1023] = 0;
    RvExceptionDlg(message, gv::ErrorTextBuffer.data());
}

std::string fw7::BoardKind(const gv::DeviceSlot& slot) {
    return slot.serialNumber.substr(0, 5);
}

bool fw7::DecodeFrameHeader(gv::DeviceSlot& slot) {
    if (RAWVO_ProcessHeader(slot.decoder, slot.frameBuffer.data()) < 0) {
        ShowDecodeFailure(slot.decoder, kRawDataFailed);
        return false;
    }
    const float prt = RAWVO_Prt(slot.decoder);
    const int32_t v = prt >= 2147483647.0f || prt != prt ? 0 : static_cast<int32_t>(prt);
    slot.prtMicroseconds = v <= 0 ? 40 : v;
    return true;
}

void fw7::ShowHexHeaderIfAsked(TMainForm& m, uint8_t board) {
    if (!PanelChecked(&TCtrlPanelDlg::ShowHexHeaderWhileReading)) return;
    if (m.SelectedBoards.empty() || m.SelectedBoards.front() != board) return;
    m.ShowBoardHeaderInHexViewer(board);
}

bool fw7::DecodeBubbleFrame(gv::DeviceSlot& slot) {
    RawDataHandle h = slot.decoder;
    RAWVO_CalcSD(h, 1);
    RAWVO_CalcStat(h, 1);
    RAWVO_SmoothBorder(h, 0);
    RAWVO_PaddingData(h, 0);
    if (RAWVO_ProcessBubbleData(h, slot.frameBuffer.data()) < 0) {
        ShowDecodeFailure(h, kBubbleFailed);
        return false;
    }
    return true;
}

fw7::Pressure fw7::PressureOfCount(int16_t count) {
    Pressure p;
    p.mbar = static_cast<float>((count - 16384) * 350.0 / 13107.0);
    p.mmHg = static_cast<float>(static_cast<double>(p.mbar) * 760 * 0.001);
    return p;
}

// ---- identities 3 and 5 -----------------------------------------------------------------------

void TMainForm::ProcessFrameByDomain(uint8_t board) {
    TDiagramForm* w = DiagramForm;
    if (!w || board >= gv::kMaxDevices) return;
    if (gv::DisplayHold.load() > 0) return;
    gv::DeviceSlot& slot = gv::DeviceSlots[board];
    if (!fw7::DecodeFrameHeader(slot)) return;
    const uint8_t mt1 = RAWVO_MeasureTypeC1(slot.decoder);
    const uint8_t mt2 = RAWVO_MeasureTypeC2(slot.decoder);
    const int32_t connector = w->SelectedConnector.load();
    const int32_t domain = w->GetDomain();
    LastSetup& last = lastSetup[board];
    const bool changed =
        mt1 != last.measureTypeC1 || mt2 != last.measureTypeC2 || connector != last.connector;
    last = {mt1, mt2, connector};
    if (changed) {
        if (connector == 0) {
            if (mt1 == 1) {
                if (domain == 0)
                    w->SetupTimeDomainScope(board);
                else if (domain == 1)
                    w->SetupFrequencyDomainScope(board);
                else if (domain == 2)
                    w->SetupSpectrogram(board);
                EnableAudioButtons(0);
                if (domain < 0 || domain > 2) Warn("Undefined domain: " + std::to_string(domain));
            } else if (mt1 == 2) {
                w->SetupTrendScope(board);
                EnableAudioButtons(1);
            } else {
                w->SetupTimeDomainScope(board);
                EnableAudioButtons(0);
                Warn("Undefined measure_type_c1: " + std::to_string(mt1));
            }
        } else if (connector == 1) {
            if (mt2 == 2) {
                w->InitTrendScope(board);
                EnableAudioButtons(1);
            }
        } else {
            w->SetupTimeDomainScope(board);
            EnableAudioButtons(0);
            Warn("Undefined connector: " + std::to_string(connector));
        }
    }
    if (connector == 0)
        ProcessConnector1Frame(board);
    else if (connector == 1)
        ProcessConnector2Frame(board);
    else if (!Quiet())
        ui::MessageDlg("Undefined connector. Plot diagram data failed", ui::mtError, ui::mbOK, 0);
    ShowHexHeaderIfAsked(*this, board);
}

void TMainForm::ProcessConnector1Frame(uint8_t board) {
    gv::DeviceSlot& slot = gv::DeviceSlots[board];
    RawDataHandle h = slot.decoder;
    std::string text = BuildFrameTextPrefix(board);
    const uint8_t mt1 = RAWVO_MeasureTypeC1(h);
    if (mt1 == 1) {
        if (!fw7::DecodeBubbleFrame(slot)) return;
        BuildBubbleLiveText(board, text);
#if PLOVSET_BUILD
        DisplayFrameData(board, text);  // every frame: the older panel has no refresh number
#else
        if (ThinnedFrameShown(slot)) DisplayFrameData(board, text);
#endif
        return;
    }
    if (mt1 != 2) return;
    if (RAWVO_ProcessFlowC1(h, slot.frameBuffer.data()) < 0) {
        ShowDecodeFailure(h, kFlowC1Failed);
        return;
    }
    ShowFlowFrame(board, 1, RAWVO_ProbeStatusC1(h), text);
}

void TMainForm::ProcessConnector2Frame(uint8_t board) {
    gv::DeviceSlot& slot = gv::DeviceSlots[board];
    RawDataHandle h = slot.decoder;
    std::string text = BuildFrameTextPrefix(board);
    if (RAWVO_MeasureTypeC2(h) != 2) return;
    if (RAWVO_ProcessFlowC2(h, slot.frameBuffer.data()) < 0) {
        ShowDecodeFailure(h, kFlowC2Failed);
        return;
    }
    ShowFlowFrame(board, 2, RAWVO_ProbeStatusC2(h), text);
}

// A decoded flow frame of either connector: its trend point and its status line.
void TMainForm::ShowFlowFrame(uint8_t board, int connector, int probeStatus, std::string& text) {
    AddFlowTrendPoint(board);
    text += "[Connector: " + std::to_string(connector) + "]";
    AppendFlowValuesText(board, text);
    if (PanelChecked(&TCtrlPanelDlg::ShowProbeStatus)) {
        text += "[ProbeErrCode: " + std::to_string(probeStatus) + "]";
        // The status field follows the connector shown.
        DispProbeStatus(static_cast<uint8_t>(probeStatus), false);
    }
    if (DiagramForm)
        if (TScopeBase* f = DiagramForm->GetScopeFrame(board)) f->DisplayStatusText(text);
}

void TMainForm::AddFlowTrendPoint(uint8_t board) {
    float flow = static_cast<float>(RAWVO_Flow(gv::DeviceSlots[board].decoder));
    if (flow < -16777216.0f || flow > 16777216.0f) flow = 0;
    FlowValue[board] = flow;
    TDiagramForm* w = DiagramForm;
    TScopeBase* f = w ? w->GetScopeFrame(board) : nullptr;
    if (!f) return;
    const bool perMinute = PanelChecked(&TCtrlPanelDlg::cvtFlow2MlperMin);
    f->Scope.Channels(0).AddPoint(perMinute ? static_cast<double>(flow) * 0.06
                                            : static_cast<double>(flow));
    f->RefreshView();
}

void TMainForm::AppendFlowValuesText(uint8_t board, std::string& text) {
    RawDataHandle h = gv::DeviceSlots[board].decoder;
    const double flow = FlowValue[board];
    if (PanelChecked(&TCtrlPanelDlg::cvtFlow2MlperMin))
        text += Piece("[Flow: %.1f ml/min]", flow * 0.06);
    else
        text += Piece("[Flow: %.0f \xB5l/s]", flow);
    if (PanelChecked(&TCtrlPanelDlg::ShowProbeTemp))
        text += Piece("[ProbeT\xB0: %.1f]", RAWVO_FlowSensorTemp(h));
    if (PanelChecked(&TCtrlPanelDlg::ShowBoardTemperature))
        text += Piece("[STMT\xB0: %.1f]", RAWVO_StmTemp(h));
    if (PanelChecked(&TCtrlPanelDlg::showFlowErrCodes)) {
        text += "[AdcErr: " + std::to_string(RAWVO_AdcError(h)) + "]";
        text += "[StmErr: " + std::to_string(RAWVO_StmError(h)) + "]";
        text += "[AttErr: " + std::to_string(RAWVO_AttinyError(h)) + "]";
        text += BytePieces("Warn", RAWVO_Warnings(h));
        text += BytePieces("FlowErr", RAWVO_FlowMeasureError(h));
        text += BytePieces("DevErr", RAWVO_DevError(h));
    }
}

// ---- status line --------------------------------------------------------------------------------

std::string TMainForm::BuildFrameTextPrefix(uint8_t board) {
    gv::DeviceSlot& slot = gv::DeviceSlots[board];
    gv::BoardStatistics& st = slot.statistics;
    const uint32_t fc = RAWVO_FrmCnt(slot.decoder);
    // Signed 32-bit arithmetic that wraps, as the board's counter may.
    const auto lost = static_cast<int32_t>(static_cast<uint32_t>(st.lostFrames) + fc -
                                           static_cast<uint32_t>(st.prevFrameCounter) - 1u);
    st.lostFrames = std::max(0, lost);
    st.prevFrameCounter = static_cast<int32_t>(fc);
    const std::string name =
        gv::deviceCount.load() >= 1 ? fw7::BoardKind(slot) : std::string("KLV?");
    return name + " [" + std::to_string(st.lostFrames) + "/" + std::to_string(fc) + "] ";
}

void TMainForm::BuildBubbleLiveText(uint8_t board, std::string& text) {
    gv::DeviceSlot& slot = gv::DeviceSlots[board];
    RawDataHandle h = slot.decoder;
    gv::BoardDisplayBuffers& d = slot.display;
    // The decoder's signals are centred already: they are the signals without baseline, and the
    // display has no other baseline to show for them.
    const float* q = RAWVO_Q(h);
    const float* i = RAWVO_I(h);
    const float* m = RAWVO_M(h);
    std::copy(q, q + 1024, d.qNoBaseline.begin());
    std::copy(i, i + 1024, d.iNoBaseline.begin());
    std::copy(m, m + 1024, d.magnitude.begin());
    d.qWithBaseline = d.qNoBaseline;
    d.iWithBaseline = d.iNoBaseline;
    const uint32_t t = RAWVO_TimeMs(h);
    slot.statistics.timeStampMs = t;

    if (PanelChecked(&TCtrlPanelDlg::ShowHardwareTimeStamp)) {
        const char* clock = RAWVO_TimeAsString(h);
        text += std::string("[") + (clock ? clock : "") + "][" + std::to_string(t) + "ms]";
    }
    if (PanelChecked(&TCtrlPanelDlg::CalculateAndShowRawDataStatistics)) {
        char b[160];
        const RAWDATASTAT* is = RAWVO_IStat(h);
        const RAWDATASTAT* qs = RAWVO_QStat(h);
        const RAWDATASTAT* ms = RAWVO_MStat(h);
        std::snprintf(b, sizeof b, "[I: %4.1f %4.1f]",
                      0.5 * (static_cast<double>(RAWVO_MeanI1(h)) + RAWVO_MeanI2(h)),
                      static_cast<double>(is->sd));
        text += b;
        std::snprintf(b, sizeof b, "[Q: %4.1f %4.1f]",
                      0.5 * (static_cast<double>(RAWVO_MeanQ1(h)) + RAWVO_MeanQ2(h)),
                      static_cast<double>(qs->sd));
        text += b;
        std::snprintf(b, sizeof b, "[M: %4.1f %4.1f %4.1f  %4.1f]", static_cast<double>(ms->mean),
                      static_cast<double>(ms->sd), static_cast<double>(ms->min),
                      static_cast<double>(ms->max));
        text += b;
        std::snprintf(b, sizeof b, "[REF1: %4.1f %4.1f] [REF2: %4.1f %4.1f]",
                      static_cast<double>(RAWVO_MeanRef1(h)), static_cast<double>(RAWVO_SdRef1(h)),
                      static_cast<double>(RAWVO_MeanRef2(h)), static_cast<double>(RAWVO_SdRef2(h)));
        text += b;
    }
    if (PanelChecked(&TCtrlPanelDlg::ShowStmProgramStatus)) {
        char b[32];
        std::snprintf(b, sizeof b, "[STM: 0x%02X]", static_cast<unsigned>(RAWVO_StmProgStatus(h)));
        text += b;
    }
    if (PanelChecked(&TCtrlPanelDlg::ShowProbeStatus)) {
        const uint8_t s1 = RAWVO_ProbeStatusC1(h);
        const uint8_t s2 = RAWVO_ProbeStatusC2(h);
        bool error = false;
        text += "[C1 " + ProbeStatusCodeText(s1, error) + "]";
        // The status field shows the connector the diagram shows, not whichever came last.
        const bool c2Shown = DiagramForm && DiagramForm->SelectedConnector.load() == 1;
        DispProbeStatus(c2Shown ? s2 : s1, false);
        if (s2 == 0x36) {
            DispStatusMessage("A bubble probe found. Only flow sensor is alowed on connector 2", 1);
            text += "[C2 Bubble Probe Found]";
            SetStatusPanelText(LastProbeStatusText(), 1);
        } else {
            text += "[C2 " + ProbeStatusCodeText(s2, error) + "]";
        }
    }
    if (PanelChecked(&TCtrlPanelDlg::ShowAudioStatus)) {
        const uint8_t a = RAWVO_AudioStatus(h);
        text += "[Audio:" + std::to_string(a) + (a == 1 ? "->ON]" : "->OFF]");
    }
    if (PanelChecked(&TCtrlPanelDlg::ShowProbeTemp))
        text += Piece("[ProbeT\xB0: %.1f]", RAWVO_ProbeTemp(h));
    if (PanelChecked(&TCtrlPanelDlg::ShowBoardTemperature))
        text += Piece("[STMT\xB0: %.1f]", RAWVO_StmTemp(h));
}

// ---- identity 7 ---------------------------------------------------------------------------------
// The older build knows only the pressure board and has its own routines for identity 7.
#if !PLOVSET_BUILD

void TMainForm::ProcessFrameByBoardDescription(uint8_t board) {
    TDiagramForm* w = DiagramForm;
    if (!w || board >= gv::kMaxDevices) return;
    if (gv::DisplayHold.load() > 0) return;
    gv::DeviceSlot& slot = gv::DeviceSlots[board];
    RawDataHandle h = slot.decoder;
    if (!fw7::DecodeFrameHeader(slot)) return;
    const std::string kind = fw7::BoardKind(slot);
    if (kind == "Pre_D") {
        ProcessPressureFrame(board);
    } else if (kind == "Rad_D") {
        std::string text = BuildFrameTextPrefix(board);
        // Statistics off: the live text's statistics pieces read 0 for these boards.
        RAWVO_CalcSD(h, 0);
        RAWVO_CalcStat(h, 0);
        RAWVO_SmoothBorder(h, 0);
        RAWVO_PaddingData(h, 0);
        if (RAWVO_ProcessBubbleData(h, slot.frameBuffer.data()) < 0) {
            ShowDecodeFailure(h, kBubbleFailed);
            return;
        }
        BuildBubbleLiveText(board, text);
        ProcessRadialFrame(board, text);
    } else {
        ErrDlg("Undefined board description");
    }
    ShowHexHeaderIfAsked(*this, board);
}

void TMainForm::ProcessRadialFrame(uint8_t board, const std::string& text) {
    if (board >= gv::kMaxDevices || gv::FirmwareIdentity.load() != 7) return;
    gv::DeviceSlot& slot = gv::DeviceSlots[board];
    if (fw7::BoardKind(slot) != "Rad_D") return;
    const uint8_t* fb = slot.frameBuffer.data();
    const int32_t step = fb[258];
    // A step of 0 divides by nothing and 1 gives more values than the buffer holds.
    if (step < 2) {
        SDK_TRACE(rvlog::WARN, kSource, "TMainForm::ProcessRadialFrame")
            << "Radial frame of board " << static_cast<int>(board) << " skipped: step " << step;
        return;
    }
    const int32_t n = 1000 / step;
    std::array<float, kRadialBufferValues>& r = slot.flowDisplay;
    for (int32_t i = 0; i < n; ++i) {
        r[static_cast<size_t>(i)] = Be16s(fb + 260 + 2 * i);
        r[static_cast<size_t>(n + i)] = static_cast<float>(step * i);
    }
    if (gv::RawSaveFlag.load() > 0) {
        RawDataHandle h = slot.decoder;
        char b[32];
        std::snprintf(b, sizeof b, "%u;%u;", RAWVO_FrmCnt(h), RAWVO_TimeMs(h));
        std::string line = b;
        for (int32_t i = 0; i < n; ++i) {
            std::snprintf(b, sizeof b, "%.0f;", static_cast<double>(r[static_cast<size_t>(i)]));
            line += b;
        }
        line += "\n";
        AppendTableLine(TembraTable, line);
    }
    TDiagramForm* w = DiagramForm;
    TScopeBase* f = w ? w->GetScopeFrame(board) : nullptr;
    if (!f) return;
    f->SR = static_cast<double>(slot.prtMicroseconds) * 0.001;
    const int32_t samples = std::clamp(gv::FrameLayout.iSamples, 0, 1024);
    const gv::BoardDisplayBuffers& d = slot.display;
    if (f->CheckBoxCh0.Checked())
        f->PlotChannel(0, "I", ui::clRed, gv::SampleIndexRamp.data(), d.iNoBaseline.data(), samples,
                       7);
    if (f->CheckBoxCh1.Checked())
        f->PlotChannel(1, "Q", ui::clBlue, gv::SampleIndexRamp.data(), d.qNoBaseline.data(),
                       samples, 7);
    if (f->CheckBoxCh2.Checked())
        f->PlotChannel(2, "Flow", ui::clLime, r.data() + n, r.data(), n, 7);
    if (ThinnedFrameShown(slot)) {
        f->DisplayStatusText(text);
        f->RefreshView();
    }
}

void TMainForm::ProcessPressureFrame(uint8_t board) {
    if (board >= gv::kMaxDevices || gv::FirmwareIdentity.load() != 7) return;
    gv::DeviceSlot& slot = gv::DeviceSlots[board];
    if (fw7::BoardKind(slot) != "Pre_D") return;
    const uint8_t* fb = slot.frameBuffer.data();
    std::array<float, 20> pressure{}, freq{}, stateP{}, stateIlc{}, pwm{};
    for (int i = 0; i < 20; ++i) {
        pressure[static_cast<size_t>(i)] = fw7::PressureOfCount(Be16s(fb + 388 + 2 * i)).mmHg;
        freq[static_cast<size_t>(i)] = Be16s(fb + 260 + 2 * i);
    }
    for (int i = 0; i < 20; ++i) {
        stateP[static_cast<size_t>(i)] = fb[304 + 3 * i];
        stateIlc[static_cast<size_t>(i)] = fb[305 + 3 * i];
        pwm[static_cast<size_t>(i)] = fb[306 + 3 * i];
    }
    const int16_t error = Be16s(fb + 472);

    TDiagramForm* w = DiagramForm;
    TScopeBase* f = w ? w->GetScopeFrame(board) : nullptr;
    if (f) {
        f->SR = static_cast<double>(gv::FrameLayout.iSamples) * slot.prtMicroseconds * 0.05 * 0.001;
        const int channels = std::min(f->Scope.ChannelCount(), 5);
        for (size_t i = 0; i < 20; ++i) {
            const float v[5] = {pressure[i], freq[i], stateP[i], stateIlc[i], pwm[i]};
            for (int c = 0; c < channels; ++c) f->Scope.Channels(c).AddPoint(v[c]);
        }
    }
    std::string text = BuildFrameTextPrefix(board);
    char b[32];
    std::memset(b, 0, sizeof b);
    std::snprintf(b, sizeof b, "[PmmHg: %.3f]", static_cast<double>(pressure[19]));
    text += b;
    std::memset(b, 0, sizeof b);
    std::snprintf(b, sizeof b, "[Perr: %d]", static_cast<int>(error));
    text += b;
    std::memset(b, 0, sizeof b);
    std::snprintf(b, sizeof b, "[F: %d]", static_cast<int>(freq[19]));
    text += b;
    if (ThinnedFrameShown(slot) && f) {
        f->DisplayStatusText(text);
        f->RefreshView();
    }
    if (gv::RawSaveFlag.load() > 0) {
        RawDataHandle h = slot.decoder;
        char c[48];
        std::snprintf(c, sizeof c, "%u;%u;", RAWVO_FrmCnt(h), RAWVO_TimeMs(h));
        std::string line = c;
        for (float v : freq) {
            std::snprintf(c, sizeof c, "%.0f;", static_cast<double>(v));
            line += c;
        }
        for (float v : pressure) {
            std::snprintf(c, sizeof c, "%.6f;", static_cast<double>(v));
            line += c;
        }
        for (size_t i = 0; i < 20; ++i) {
            std::snprintf(c, sizeof c, "%.0f;%.0f;%.0f;", static_cast<double>(stateP[i]),
                          static_cast<double>(stateIlc[i]), static_cast<double>(pwm[i]));
            line += c;
        }
        line += "\n";
        AppendTableLine(PressureTable, line);
    }
}

void TMainForm::UpdateDiagramChannelCaptions() {
    TDiagramForm* w = DiagramForm;
    if (!w) return;
    struct Channel {
        const char* name;
        ui::TColor color;
        const char* hint;
    };
    static const Channel kPressure[5] = {{"mmHg", ui::clRed, "Pressure in mmHg"},
                                         {"Freq", ui::clGreen, "Mean frequency"},
                                         {"StP", ui::clBlue, "State P"},
                                         {"StILC", ui::clPurple, "State ILC"},
                                         {"PWM", ui::clMaroon, "PWM in Percent"}};
    static const Channel kRadial[3] = {
        {"I", ui::clRed, "I"}, {"Q", ui::clGreen, "Q"}, {"Flow", ui::clBlue, "Flow"}};
    const int32_t count = std::clamp(gv::deviceCount.load(), 0, gv::kMaxDevices);
    for (int32_t b = 0; b < count; ++b) {
        TScopeBase* f = w->GetScopeFrame(static_cast<uint8_t>(b));
        if (!f) continue;
        const std::string kind = fw7::BoardKind(gv::DeviceSlots[static_cast<size_t>(b)]);
        const Channel* table = kind == "Pre_D" ? kPressure : kind == "Rad_D" ? kRadial : nullptr;
        if (!table) continue;
        const int n = table == kPressure ? 5 : 3;
        for (int c = 0; c < n; ++c) f->ConfigChannel(c, {table[c].name, table[c].color, true});
        for (int c = 0; c < n; ++c) f->ChannelBox(c).SetHint(table[c].hint);
        for (int c = 0; c < n; ++c) f->ShowChannelCheckBox(c, true);
    }
}
#endif  // !PLOVSET_BUILD
