// The quick debug plot: up to ten series as lines inside a grey frame, in an undecorated
// window at the given place.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "export_guard.h"
#include "toolwen.h"
#include "ui.h"

namespace {

constexpr int kSeries = 10;
const ui::TColor kColours[kSeries] = {ui::clBlue,   ui::clRed,   ui::clGreen, ui::clFuchsia,
                                      ui::clTeal,   ui::clOlive, ui::clNavy,  ui::clMaroon,
                                      ui::clPurple, ui::clBlack};

// Holds one set of series and draws it afresh on each paint. Slot s of series, present and
// kColours belong together.
class TTwDebugPlotForm : public ui::TForm {
  public:
    ui::TPaintBox pbPlot{this};
    std::array<std::vector<float>, kSeries> series;
    std::array<bool, kSeries> present{};

    TTwDebugPlotForm() : ui::TForm(nullptr) {
        SetName("TwDebugPlot");
        SetBorderStyle(ui::bsNone);
        SetFormStyle(ui::fsStayOnTop);
        SetColor(ui::clWhite);
        pbPlot.SetName("pbPlot");
        pbPlot.SetParent(this);
        pbPlot.SetAlign(ui::alClient);
        pbPlot.OnPaint = [this](ui::TObject*) { Paint(pbPlot.Canvas()); };
    }

    void Paint(ui::TCanvas& c) {
        const int w = pbPlot.Width(), h = pbPlot.Height();
        c.Brush().Color = ui::clWhite;
        c.FillRect(ui::Rect(0, 0, w, h));
        c.Pen().Color = ui::clGray;
        c.Pen().Width = 2;
        // The clear brush makes Rectangle draw the outline alone; the solid style is put back
        // afterwards.
        c.Brush().Style = ui::bsClear;
        c.Rectangle(1, 1, w - 1, h - 1);
        c.Brush().Style = ui::bsSolid;

        // All series share one value range, so their heights can be compared. The first finite
        // value sets both ends, so values from 5 to 8 fill the height instead of being drawn on a
        // range from 0. NaN and infinity are left out, as they would spoil the scale.
        float lo = 0, hi = 0;
        bool any = false;
        for (int s = 0; s < kSeries; ++s) {
            if (!present[s]) continue;
            for (float v : series[s]) {
                if (!std::isfinite(v)) continue;
                if (!any) lo = hi = v;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
                any = true;
            }
        }
        // Without a finite value there is no scale, and the plot stays an empty frame.
        if (!any) return;
        // A constant 3 becomes the range 2 to 4, which gives the scaling below a span to divide by
        // and puts the line at mid height.
        if (hi == lo) {
            hi += 1;
            lo -= 1;
        }
        // Six pixels stay free on each side; the lower limit of 1 keeps the drawing area positive
        // in a tiny window.
        const int m = 6, pw = std::max(1, w - 2 * m), ph = std::max(1, h - 2 * m);
        c.Pen().Width = 1;
        for (int s = 0; s < kSeries; ++s) {
            if (!present[s] || series[s].empty()) continue;
            const auto& v = series[s];
            std::vector<ui::TPoint> pts;
            pts.reserve(v.size());
            // Each series is stretched over the full width: 1000 values in a 600 pixel window get
            // a step of 588/999, so the last lands at x = 594. A single value has no gap to divide
            // by and gets step 0.
            const double step = v.size() > 1 ? static_cast<double>(pw) / (v.size() - 1) : 0;
            for (size_t i = 0; i < v.size(); ++i) {
                // A non-finite value is drawn at the bottom edge, which keeps the x positions of
                // its neighbours. Since y grows downwards, hi maps to the top margin.
                const float y = std::isfinite(v[i]) ? v[i] : lo;
                pts.push_back({m + static_cast<int>(std::lround(i * step)),
                               m + static_cast<int>(std::lround((hi - y) / (hi - lo) * ph))});
            }
            c.Pen().Color = kColours[s];
            c.Polyline(pts);
        }
    }
};

TTwDebugPlotForm* gPlot = nullptr;

}  // namespace

// A null pointer leaves its slot out; every other pointer must give at least count floats. A
// negative count is taken as 0.
MV_API int32_t TW_DebugPlot(int32_t x, int32_t y, int32_t width, int32_t height, int32_t count,
                            int32_t /*flag*/, const float* s0, const float* s1, const float* s2,
                            const float* s3, const float* s4, const float* s5, const float* s6,
                            const float* s7, const float* s8, const float* s9) {
    return sys::guardExport<int32_t>(0, "TW_DebugPlot", [&]() -> int32_t {
        const float* in[kSeries] = {s0, s1, s2, s3, s4, s5, s6, s7, s8, s9};
        // Copied here: the caller's buffers may change once the call returns.
        std::array<std::vector<float>, kSeries> data;
        std::array<bool, kSeries> present{};
        const int32_t n = std::max(0, count);
        for (int s = 0; s < kSeries; ++s) {
            if (!in[s]) continue;
            present[s] = true;
            data[s].assign(in[s], in[s] + n);
        }
        // The form is created and changed only inside Synchronize. The lambda refers to locals of
        // this call, so it has to finish before the call returns.
        ui::Application::Synchronize([&] {
            // One form is made on the first call and reused; each call replaces all ten slots, so
            // no earlier series stays behind.
            if (!gPlot) gPlot = new TTwDebugPlotForm;
            gPlot->series = std::move(data);
            gPlot->present = present;
            gPlot->SetBounds(x, y, std::max(16, width), std::max(16, height));
            gPlot->pbPlot.Invalidate();
            if (!gPlot->Visible()) gPlot->Show();
        });
        return 0;
    });
}
