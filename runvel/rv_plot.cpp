// The one plot window: a scope with five channels and a status line.
#include <vector>

#include "runvel.h"
#include "rv_gui.h"
#include "rv_types.h"

namespace {

class TRvPlotForm : public ui::TForm {
  public:
    ui::TScope scpPlot{this};
    ui::TStatusBar sbStatus{this};
    bool cursorOn = false;

    TRvPlotForm() : ui::TForm(nullptr) {
        SetName("RvPlot");
        SetCaption("Plot");
        SetPosition(ui::poScreenCenter);
        SetBounds(0, 0, 720, 480);
        sbStatus.SetName("sbStatus");
        sbStatus.SetParent(this);
        sbStatus.SetSimplePanel(true);
        sbStatus.SetAlign(ui::alBottom);
        scpPlot.SetName("scpPlot");
        scpPlot.SetParent(this);
        scpPlot.SetAlign(ui::alClient);
        scpPlot.SetShowLegend(true);
        // A scope look: dark plot area, grey grid.
        scpPlot.SetPlotColor(ui::clBlack);
        scpPlot.SetGridColor(ui::clGray);
        scpPlot.SetChannelCount(RV_PLOT_CHANNELS);
        for (int i = 0; i < RV_PLOT_CHANNELS; ++i) scpPlot.Channels(i).SetVisible(false);
    }

    ui::TScopeChannel* Channel(int32_t ch) {
        if (ch < 0 || ch >= RV_PLOT_CHANNELS) return nullptr;
        return &scpPlot.Channels(ch);
    }

    void Present() {
        scpPlot.Touch();
        scpPlot.Invalidate();
        if (!Visible()) Show();
    }
};

TRvPlotForm* gPlot = nullptr;

TRvPlotForm& plot() {
    if (!gPlot) gPlot = new TRvPlotForm;
    return *gPlot;
}

void nameChannel(ui::TScopeChannel& c, const char* name, uint32_t colour) {
    c.SetName(rv::str(name));
    c.SetColor(static_cast<ui::TColor>(colour & 0x00FFFFFFu));
    c.SetVisible(true);
}

}  // namespace

MV_API int32_t RvPlotYData(int32_t channel, const char* name, uint32_t colour, const void* y,
                           int32_t count, int32_t type) {
    return rv::guiExport<int32_t>(-1, "RvPlotYData", [&]() -> int32_t {
        std::vector<double> v;
        if (channel < 0 || channel >= RV_PLOT_CHANNELS || !rv::toDoubles(y, count, type, v))
            return -1;
        auto& c = *plot().Channel(channel);
        nameChannel(c, name, colour);
        c.SetXScale(0, 1);
        c.SetData(v);
        plot().Present();
        return 0;
    });
}

MV_API int32_t RvPlotXYData(int32_t channel, const char* name, uint32_t colour, const void* x,
                            const void* y, int32_t count, int32_t type) {
    return rv::guiExport<int32_t>(-1, "RvPlotXYData", [&]() -> int32_t {
        std::vector<double> vx, vy;
        if (channel < 0 || channel >= RV_PLOT_CHANNELS || !rv::toDoubles(x, count, type, vx) ||
            !rv::toDoubles(y, count, type, vy))
            return -1;
        auto& c = *plot().Channel(channel);
        nameChannel(c, name, colour);
        c.SetXYData(vx, vy);
        plot().Present();
        return 0;
    });
}

MV_API int32_t RvPlotClear(int32_t channel) {
    return rv::guiExport<int32_t>(-1, "RvPlotClear", [&]() -> int32_t {
        if (channel == -1) {
            for (int i = 0; i < RV_PLOT_CHANNELS; ++i) plot().Channel(i)->Clear();
        } else if (auto* c = plot().Channel(channel)) {
            c->Clear();
        } else {
            return -1;
        }
        plot().scpPlot.Touch();
        return 0;
    });
}

MV_API int32_t RvPlotAddChannel(const char* name, uint32_t colour) {
    return rv::guiExport<int32_t>(-1, "RvPlotAddChannel", [&]() -> int32_t {
        for (int i = 0; i < RV_PLOT_CHANNELS; ++i) {
            auto& c = *plot().Channel(i);
            if (c.Name().empty() && !c.Visible()) {
                nameChannel(c, name && *name ? name : "?", colour);
                return i;
            }
        }
        return -1;
    });
}

MV_API int32_t RvPlotXYPoint(int32_t channel, double x, double y) {
    return rv::guiExport<int32_t>(-1, "RvPlotXYPoint", [&]() -> int32_t {
        auto* c = plot().Channel(channel);
        if (!c) return -1;
        c->SetVisible(true);
        c->AddXY(x, y);
        plot().Present();
        return 0;
    });
}

MV_API int32_t RvPlotYPoint(int32_t channel, double y) {
    return rv::guiExport<int32_t>(-1, "RvPlotYPoint", [&]() -> int32_t {
        auto* c = plot().Channel(channel);
        if (!c) return -1;
        c->SetVisible(true);
        c->AddPoint(y);
        plot().Present();
        return 0;
    });
}

MV_API int32_t RvPlotStatus(const char* text) {
    return rv::guiExport<int32_t>(-1, "RvPlotStatus", [&]() -> int32_t {
        plot().sbStatus.SetSimpleText(rv::str(text));
        return 0;
    });
}

MV_API int32_t RvPlotSizeLimit(int32_t channel, int32_t limit) {
    return rv::guiExport<int32_t>(-1, "RvPlotSizeLimit", [&]() -> int32_t {
        auto* c = plot().Channel(channel);
        if (!c || limit < 0) return -1;
        c->SetMaxPoints(static_cast<size_t>(limit));
        return 0;
    });
}

MV_API int32_t RvPlotCursor(int32_t on) {
    return rv::guiExport<int32_t>(-1, "RvPlotCursor", [&]() -> int32_t {
        auto& p = plot();
        p.scpPlot.ClearCursors();
        p.cursorOn = on != 0;
        if (p.cursorOn) {
            double x0, x1, y0, y1;
            p.scpPlot.ShownRange(x0, x1, y0, y1);
            p.scpPlot.AddCursor(ui::ckVertical, (x0 + x1) / 2, ui::clYellow);
        }
        return 0;
    });
}
