// The older build's display of identity-7 frames: it knows only the pressure board ("Pre_D");
// every other board is shown as a bubble frame when connector 1 measures bubbles. Runs on the
// GUI thread inside the frame hand-over, like the rest of the frame display.
#include <cmath>
#include <cstdio>
#include <string>

#include "ADC.h"
#include "ADC_Stm7_detail.h"
#include "Adc_diagrams.h"
#include "Globalvariables.h"
#include "rawvo.h"
#include "ui.h"

namespace gv = Globalvariables;

namespace {

int16_t Be16s(const uint8_t* p) {
    return static_cast<int16_t>(fw7::Be16(p));
}

// A value rounded to four decimals, in the shortest general form of up to 15 digits, with the
// region's decimal separator: 34.9813, 350, -875.0134.
std::string FourDecimals(float v) {
    const double r = std::floor(static_cast<double>(v) * 10000 + 0.5) * 0.0001;
    char b[64];
    std::snprintf(b, sizeof b, "%.15g", r == 0 ? 0.0 : r);
    std::string text = b;
    const char separator = gv::DecimalSeparator.load();
    for (char& c : text)
        if (c == '.') c = separator;
    return text;
}

// A shown channel box as wide as its caption needs beside the tick mark, never narrower than
// the frame made it.
void FitToCaption(ui::TCheckBox& box) {
    ui::TCanvas canvas;
    canvas.Font().Assign(box.Font());
    constexpr int kTickMark = 24;
    const int need = canvas.TextWidth(box.Caption()) + kTickMark;
    if (box.Width() > 0 && box.Width() < need) box.SetWidth(need);
}

}  // namespace

void TMainForm::ProcessFrameByBoardDescription(uint8_t board) {
    TDiagramForm* w = DiagramForm;
    if (!w || board >= gv::kMaxDevices) return;
    if (gv::DisplayHold.load() > 0) return;
    gv::DeviceSlot& slot = gv::DeviceSlots[board];
    if (!fw7::DecodeFrameHeader(slot)) return;
    if (fw7::BoardKind(slot) == "Pre_D") {
        ProcessPressureFrame(board);
    } else {
        // Every other description, an empty one too: the frame counts, and is shown when
        // connector 1 measures bubbles.
        std::string text = BuildFrameTextPrefix(board);
        if (RAWVO_MeasureTypeC1(slot.decoder) == 1) {
            if (!fw7::DecodeBubbleFrame(slot)) return;
            BuildBubbleLiveText(board, text);
            DisplayFrameData(board, text);
        }
    }
    fw7::ShowHexHeaderIfAsked(*this, board);
}

void TMainForm::ProcessPressureFrame(uint8_t board) {
    if (board >= gv::kMaxDevices || gv::FirmwareIdentity.load() != 7) return;
    gv::DeviceSlot& slot = gv::DeviceSlots[board];
    if (fw7::BoardKind(slot) != "Pre_D") return;
    const uint8_t* fb = slot.frameBuffer.data();
    TDiagramForm* w = DiagramForm;
    TScopeBase* f = w ? w->GetScopeFrame(board) : nullptr;
    const bool plot = f && f->Scope.ChannelCount() >= 2;
    int16_t count = 0;
    int16_t frequency = 0;
    fw7::Pressure pressure;
    for (int k = 0; k < 20; ++k) {
        count = Be16s(fb + 388 + 2 * k);
        pressure = fw7::PressureOfCount(count);
        frequency = Be16s(fb + 260 + 2 * k);
        if (plot) {
            f->Scope.Channels(0).AddPoint(static_cast<double>(pressure.mmHg));
            f->Scope.Channels(1).AddPoint(static_cast<double>(frequency));
        }
    }
    const unsigned hi = fb[472];
    const unsigned lo = fb[473];
    const auto value = static_cast<int16_t>(static_cast<uint16_t>(hi * 256 + lo));
    const std::string text =
        BuildFrameTextPrefix(board) + "[xCounts: " + std::to_string(count) +
        "][mbar: " + FourDecimals(pressure.mbar) + "][mmHg: " + FourDecimals(pressure.mmHg) +
        "][PrErr: hi=" + std::to_string(hi) + " lo=" + std::to_string(lo) +
        " val=" + std::to_string(value) + "]" + "[MeanFreq: " + std::to_string(frequency) + "]";
    if (!f) return;
    f->DisplayStatusText(text);
    f->ChannelBox(0).SetCaption("mmHg");
    f->ChannelBox(1).SetCaption("Freq");
    f->ChannelBox(0).SetHint("Pressure in mmHg");
    f->ChannelBox(1).SetHint("Mean frequency");
    f->ShowChannelCheckBox(0, true);
    f->ShowChannelCheckBox(1, true);
    FitToCaption(f->ChannelBox(0));
    FitToCaption(f->ChannelBox(1));
    f->RefreshView();
}
