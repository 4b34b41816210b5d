// Service main form: the processing of every frame the reading threads hand over, for boards of
// identities 1, 2, 4 and 6 (statistics, status text with the live value line, the sample
// period, the diagrams and the spectrogram), the diagram window's command and the clearing of
// the display state. All of it runs on the GUI thread.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ADC.h"
#include "ADC_detail.h"
#include "Adc_diagrams.h"
#include "ControlPanelDlg.h"
#include "Globalvariables.h"
#include "HdrRawDataExplorer.h"
#include "SdkWindows.h"
#include "numvex.h"
#include "runvel.h"

namespace gv = Globalvariables;

namespace {

bool PanelChecked(ui::TCheckBox TCtrlPanelDlg::*box) {
    TCtrlPanelDlg* p = CtrlPanelDlg;
    return p && (p->*box).Checked();
}

uint32_t Be24(const uint8_t* p) {
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}
uint16_t Be16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
int16_t Le16s(const uint8_t* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

std::string Fmt(const char* format, double a) {
    char b[64];
    std::snprintf(b, sizeof b, format, a);
    return b;
}

// The sample period a header gives, in microseconds: (v + 1) / 48 from bytes 40/41 of a 64-byte
// header or 88/89 of a 128-byte one, else 40. Values 1 to 46 would give 0, a period no sampling
// frequency follows from: below 1 us it is 40 as well.
int32_t HeaderSamplePeriod(const uint8_t* header, int32_t headerBytes) {
    int32_t v = 0;
    if (headerBytes == 64)
        v = static_cast<int16_t>(Be16(header + 40));
    else if (headerBytes == 128)
        v = static_cast<int16_t>(Be16(header + 88));
    const int32_t period = v > 0 ? (v + 1) / 48 : 40;
    return period < 1 ? 40 : period;
}

}  // namespace

int32_t TMainForm::DisplaySampleCount() {
    return std::clamp(gv::FrameLayout.I / 2, 0, 1024);
}

// ---- dispatch ---------------------------------------------------------------------------------

void TMainForm::ProcessRawFrame(uint8_t board) {
    if (board >= gv::kMaxDevices) return;
    const std::vector<uint8_t>& frame = gv::DeviceSlots[board].frameBuffer;
    const size_t n =
        std::min(frame.size(), static_cast<size_t>(std::max(gv::FrameLayout.frameSize, 0)));
    LastProcessedFrame[board].assign(frame.begin(), frame.begin() + static_cast<long>(n));
    ++ProcessedFrames[board];
    const int32_t id = gv::FirmwareIdentity.load();
    switch (id) {
        case 1:
        case 2:
        case 4:
        case 6:
            ProcessRawFrameStd(board);
            break;
        case 3:
        case 5:
            ProcessFrameByDomain(board);
            break;
        case 7:
            ProcessFrameByBoardDescription(board);
            break;
        default:
            adc::ShowQurimBox(UndefinedIdentityText(id));
            break;
    }
}

void TMainForm::ProcessRawFrameStd(uint8_t board) {
    if (!DiagramForm) return;
    std::string text;
    BuildLiveStatusText(board, text);
    gv::DeviceSlot& slot = gv::DeviceSlots[board];
    slot.prtMicroseconds = HeaderSamplePeriod(slot.frameBuffer.data(), gv::FrameLayout.Hdr);
    DisplayFrameData(board, text);
    if (PanelChecked(&TCtrlPanelDlg::ShowHexHeaderWhileReading)) ShowBoardHeaderInHexViewer(board);
}

// ---- statistics and status text ---------------------------------------------------------------

void TMainForm::BuildLiveStatusText(uint8_t board, std::string& text) {
    gv::ResetBoardStatistics(board);
    text.clear();
    CalcFrameStatistics(board);
    gv::DeviceSlot& slot = gv::DeviceSlots[board];
    gv::BoardStatistics& st = slot.statistics;
    const uint8_t* h = slot.frameBuffer.data();
    const uint32_t c = Be24(h + 1);
    const double lost = static_cast<double>(c) - st.prevFrameCounter - 1 + st.lostFrames;
    st.lostFrames = std::max(0, static_cast<int32_t>(std::trunc(lost)));
    st.prevFrameCounter = static_cast<int32_t>(c);
    text = gv::deviceCount.load() < 1 ? std::string("VOK?") : slot.serialNumber.substr(0, 5);
    text += "  [" + std::to_string(st.lostFrames) + "/" + std::to_string(c) + "] ";
    st.timeStampMs = Be16(h + 13);
    if (PanelChecked(&TCtrlPanelDlg::ShowHardwareTimeStamp)) {
        auto bcd = [](uint8_t b) { return std::to_string(b >> 4) + std::to_string(b & 0x0F); };
        text += " [" + bcd(h[10]) + ":" + bcd(h[11]) + ":" + bcd(h[12]) + ":" +
                std::to_string(st.timeStampMs) + "] ";
    }
    AppendLiveValues(board, h, text);
}

void TMainForm::CalcFrameStatistics(uint8_t board) {
    gv::DeviceSlot& slot = gv::DeviceSlots[board];
    gv::BoardStatistics& st = slot.statistics;
    gv::BoardDisplayBuffers& d = slot.display;
    const gv::RawFrameLayout& L = gv::FrameLayout;
    const int32_t n = DisplaySampleCount();
    // The reference block may be shorter than the others or absent: only its own samples count.
    const int32_t nRef = std::clamp(L.Ref / 2, 0, n);
    const uint8_t* iBlock = slot.frameBuffer.data() + L.Hdr;
    const uint8_t* qBlock = iBlock + L.I;
    const uint8_t* rBlock = qBlock + L.Q;
    auto I = [&](int32_t k) { return static_cast<float>(Le16s(iBlock + 2 * k)); };
    auto Q = [&](int32_t k) { return static_cast<float>(Le16s(qBlock + 2 * k)); };
    auto R = [&](int32_t k) { return static_cast<float>(Le16s(rBlock + 2 * k)); };
    st.maxRef = -1000.0f;
    st.minRef = 1000000.0f;
    if (n < 1) return;
    for (int32_t k = 0; k < n; ++k) {
        st.meanI += I(k);
        st.meanQ += Q(k);
        if (k < nRef) {
            const float r = R(k);
            st.meanRef += r;
            if (r >= st.maxRef) st.maxRef = r;
            if (r <= st.minRef) st.minRef = r;
        }
    }
    st.meanI /= static_cast<float>(n);
    st.meanQ /= static_cast<float>(n);
    if (nRef > 0) st.meanRef /= static_cast<float>(nRef);
    float sqI = 0, sqQ = 0, sqR = 0;
    for (int32_t k = 0; k < n; ++k) {
        const float dI = I(k) - st.meanI;
        const float dQ = Q(k) - st.meanQ;
        d.iNoBaseline[k] = dI;
        d.qNoBaseline[k] = dQ;
        d.iWithBaseline[k] = I(k);
        d.qWithBaseline[k] = Q(k);
        const float r = k < nRef ? R(k) : 0.0f;
        d.reference[k] = r;
        d.magnitude[k] = std::sqrt(dI * dI + dQ * dQ);
        sqI += dI * dI;
        sqQ += dQ * dQ;
        if (k < nRef) sqR += (r - st.meanRef) * (r - st.meanRef);
    }
    st.stdI = std::sqrt(sqI / static_cast<float>(n));
    st.stdQ = std::sqrt(sqQ / static_cast<float>(n));
    if (nRef > 0) st.stdRef = std::sqrt(sqR / static_cast<float>(nRef));
    for (int32_t k = 0; k < n; ++k) st.meanMag += d.magnitude[k];
    st.meanMag /= static_cast<float>(n);
    float sqM = 0;
    for (int32_t k = 0; k < n; ++k)
        sqM += (d.magnitude[k] - st.meanMag) * (d.magnitude[k] - st.meanMag);
    st.stdMag = std::sqrt(sqM / static_cast<float>(n));
}

void TMainForm::AppendLiveValues(uint8_t board, const uint8_t* h, std::string& text) {
    const gv::BoardStatistics& st = gv::DeviceSlots[board].statistics;
    if (PanelChecked(&TCtrlPanelDlg::CalculateAndShowRawDataStatistics)) {
        auto group = [](const char* name, float mean, float sd) {
            return std::string(name) + Fmt("%4.1f", mean) + "  " + Fmt("%4.1f", sd) + "]";
        };
        text += " " + group("[I: ", st.meanI, st.stdI);
        text += group("[Q: ", st.meanQ, st.stdQ);
        text += group("[MAG: ", st.meanMag, st.stdMag);
        char ref[128];
        std::snprintf(ref, sizeof ref, "  [REF: %4.1f %4.1f %4.0f %4.0f]",
                      static_cast<double>(st.stdRef), static_cast<double>(st.meanRef),
                      static_cast<double>(st.minRef), static_cast<double>(st.maxRef));
        text += ref;
    }
    if (PanelChecked(&TCtrlPanelDlg::ShowProbeStatus)) {
        DispProbeStatus(h[4], false);
        bool error = false;
        text += "[" + ProbeStatusCodeText(h[4], error) + "]";
    }
    if (PanelChecked(&TCtrlPanelDlg::ShowAudioStatus))
        text += "  [Audio:" + std::to_string(h[9]) + (h[9] == 1 ? "->ON]" : "->OFF]");
    if (PanelChecked(&TCtrlPanelDlg::ShowVss))
        text += "   [Counter: " + std::to_string(h[15]) +
                "    Iss: " + std::to_string(Be16(h + 16)) +
                "    Qss: " + std::to_string(Be16(h + 18)) +
                "    PEAKss: " + std::to_string(Be16(h + 20)) + "]";
    if (PanelChecked(&TCtrlPanelDlg::ShowBoardTemperature))
        text += "[\xB5T\xB0: " + std::to_string(h[22]) + "]";
}

// ---- diagrams -----------------------------------------------------------------------------------

void TMainForm::DisplayFrameData(uint8_t board, const std::string& text) {
    TDiagramForm* w = DiagramForm;
    if (!w || board >= gv::kMaxDevices) return;
    gv::BoardDisplayBuffers& d = gv::DeviceSlots[board].display;
    if (w->rbDomainT.Checked()) {
        if (PanelChecked(&TCtrlPanelDlg::ShowIQWithBaseline))
            PlotBoardChannels(board, text, d.iWithBaseline.data(), d.qWithBaseline.data(),
                              d.reference.data(), d.magnitude.data(), nullptr);
        else
            PlotBoardChannels(board, text, d.iNoBaseline.data(), d.qNoBaseline.data(),
                              d.reference.data(), d.magnitude.data(), nullptr);
    }
    if (w->rbDomainF.Checked()) {
        CalcBoardSpectrum(board);
        ReplotBoardChannels(board, text, d.freqAxis.data(), d.power.data(), d.powerSmoothed.data(),
                            nullptr, nullptr, nullptr);
    }
    if (w->rbDomainTF.Checked()) DisplaySpectrogram(board);
    if (TScopeBase* f = w->GetScopeFrame(board)) f->RefreshView();
}

void TMainForm::CalcBoardSpectrum(uint8_t board) {
    gv::DeviceSlot& slot = gv::DeviceSlots[board];
    gv::BoardDisplayBuffers& d = slot.display;
    NV_FftFwd(slot.fft, d.qNoBaseline.data(), d.iNoBaseline.data(),
              static_cast<float>(slot.prtMicroseconds), d.spectrumRe.data(), d.spectrumIm.data(),
              d.freqAxis.data(), d.power.data());
    NV_FilterAvg(d.power.data(), DisplaySampleCount(), 10, d.powerSmoothed.data());
}

void TMainForm::PlotBoardChannels(uint8_t board, const std::string& text, const float* c0,
                                  const float* c1, const float* c2, const float* c3,
                                  const float* c4) {
    TDiagramForm* w = DiagramForm;
    if (!w) return;
    TScopeBase* f = w->GetScopeFrame(board);
    if (!f) return;
    const int32_t n = DisplaySampleCount();
    const float* x = gv::SampleIndexRamp.data();
    f->SetChannelData(0, x, c0, n);
    const float* rest[4] = {c1, c2, c3, c4};
    for (uint8_t k = 1; k <= 4; ++k)
        if (rest[k - 1]) f->SetChannelData(k, x, rest[k - 1], n);
    f->DisplayStatusText(text);
}

void TMainForm::ReplotBoardChannels(uint8_t board, const std::string& text, const float* x,
                                    const float* c0, const float* c1, const float* c2,
                                    const float* c3, const float* c4) {
    TDiagramForm* w = DiagramForm;
    if (!w) return;
    TScopeBase* f = w->GetScopeFrame(board);
    if (!f) return;
    const int32_t n = DisplaySampleCount();
    f->SetChannelData(0, x, c0, n);
    const float* rest[3] = {c1, c2, c3};
    for (uint8_t k = 1; k <= 3; ++k) {
        if (rest[k - 1])
            f->SetChannelData(k, x, rest[k - 1], n);
        else
            f->ClearChannel(k);
    }
    if (c4) f->SetChannelData(4, x, c4, n);
    f->DisplayStatusText(text);
}

void TMainForm::DisplaySpectrogram(uint8_t board) {
    TDiagramForm* w = DiagramForm;
    if (!w || SelectedBoards.empty() || SelectedBoards.front() != board) return;
    gv::DeviceSlot& slot = gv::DeviceSlots[board];
    gv::BoardDisplayBuffers& d = slot.display;
    const float period = static_cast<float>(slot.prtMicroseconds);
    NV_FftFwd(slot.fft, d.qNoBaseline.data(), d.iNoBaseline.data(), period, d.spectrumRe.data(),
              d.spectrumIm.data(), d.freqAxis.data(), d.power.data());
    const std::string title = "Spectrogram " + slot.serialNumber.substr(0, 5);
    TFrameSpect& s = w->FrameSpect;
    if (period != s.SamplePeriodUs) s.SetSamplePeriod(period);
    s.Spect.SetCaption(title);
    s.BackgroundPanel.SetCaption("<P align=\"center\">" + title + "</P>");
    AddSpectrumColumn(s, d.freqAxis.data(), d.power.data(), 1024);
}

void TMainForm::AddSpectrumColumn(TFrameSpect& f, const float* axis, float* power, int32_t n) {
    n = std::clamp(n, 0, static_cast<int32_t>(f.FreqAxis.size()));
    for (int32_t i = 0; i < n; ++i)
        if (axis[i] >= f.FreqMinHz) {
            f.StartBin = static_cast<uint32_t>(i);
            break;
        }
    for (int32_t i = static_cast<int32_t>(f.StartBin); i < n; ++i)
        if (axis[i] >= f.FreqMaxHz) {
            f.EndBin = static_cast<uint32_t>(i);
            break;
        }
    const int32_t start = std::min(static_cast<int32_t>(f.StartBin), n);
    const int32_t end = std::min(static_cast<int32_t>(f.EndBin), n);
    // An end below the start (kept from an earlier band) gives no column at all.
    if (end < start) return;
    for (int32_t i = start; i < end; ++i) {
        if (power[i] < f.ThresMin) power[i] = 0;
        if (power[i] > f.ThresMax) power[i] = f.ThresMax;
    }
    if (f.AxisDirty) {
        f.AxisDirty = false;
        for (int32_t j = 0; j < n; ++j) f.FreqAxis[static_cast<size_t>(j)] = axis[n - 1 - j];
    }
    const int32_t count = end - start;
    if (count > 0 && f.Spect.Rows() != count) f.Spect.SetRows(count);
    f.Spect.AddColumn(power + start, static_cast<size_t>(count));
    f.Scope.Channels(0).SetXYData(f.FreqAxis.data() + start, power + start,
                                  static_cast<size_t>(count));
    ++f.ColumnCount;
    if (f.cbUpdateImmediately.Checked()) {
        f.Spect.Invalidate();
        f.Scope.Invalidate();
    } else if (f.RefreshCountdown > 0) {
        --f.RefreshCountdown;
    } else {
        f.Spect.Invalidate();
        f.Scope.Invalidate();
        f.RefreshCountdown = 5;
    }
}

void TMainForm::ShowBoardHeaderInHexViewer(uint8_t board) {
    if (board >= gv::kMaxDevices || SelectedBoards.empty() || SelectedBoards.front() != board)
        return;
    ShowFrameHeaderCopy(board);
}

void TMainForm::ShowFrameHeaderCopy(uint8_t board) {
    if (board >= gv::kMaxDevices) return;
    // The view shows a copy that only this thread writes: the board's next frame replaces the
    // frame buffer, not what is shown.
    const std::vector<uint8_t>& fb = gv::DeviceSlots[board].frameBuffer;
    const size_t hdr = std::min(static_cast<size_t>(std::max(gv::FrameLayout.Hdr, 0)), fb.size());
    std::vector<uint8_t>& copy = HeaderViewCopy[board];
    copy.assign(fb.begin(), fb.begin() + static_cast<long>(hdr));
    gv::ShowRawDataHexView(copy.data(), static_cast<int32_t>(copy.size()));
}

// ---- diagram window and display state -----------------------------------------------------------

void TMainForm::itemDataDiagramViewClick(ui::TObject*) {
    if (!DiagramForm) {
        if (!gv::QuietFlag.load()) {
            RvBusyDlg(1, "Creating diagrams", "Please wait. It may take a few seconds", 2);
            ui::Application::ProcessMessages();
        }
        DiagramForm = new TDiagramForm(this);
        DiagramForm->SetCaption(Caption());
        DiagramForm->SetIniFile(&IniFile);
        DiagramForm->ReadSettings();
        DiagramForm->ConfigDiagrams();
        RvBusyDlg(0, "", "", 0);
    }
    DiagramForm->Show();
}

void TMainForm::ClearRawDataBuffers() {
    for (gv::DeviceSlot& s : gv::DeviceSlots) {
        s.statistics.lostFrames = 0;
        s.statistics.prevFrameCounter = 0;
        if constexpr (sdktraits::kResetClearsDisplayBuffers) {
            s.flowDisplay.fill(0.0f);
            s.redrawSkipCounter = 0;
        }
    }
    if (TDiagramForm* w = DiagramForm)
        for (uint8_t b = 0; b < gv::kMaxDevices; ++b)
            if (TScopeBase* f = w->GetScopeFrame(b)) f->ClearAllChannels();
}
