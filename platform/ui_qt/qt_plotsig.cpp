#include "qt_plotsig.h"

#include <bit>
#include <string>

namespace ui_qt {

namespace {

// FNV-1a over 64-bit words.
struct Hash {
    uint64_t h = 1469598103934665603ull;
    void word(uint64_t v) { h = (h ^ v) * 1099511628211ull; }
    void num(double v) { word(std::bit_cast<uint64_t>(v)); }
    void num(int64_t v) { word(static_cast<uint64_t>(v)); }
    void flag(bool v) { word(v ? 1 : 0); }
    void text(const std::string& s) {
        word(s.size());
        uint64_t w = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            w = (w << 8) | static_cast<unsigned char>(s[i]);
            if (i % 8 == 7) word(w), w = 0;
        }
        word(w);
    }
};

// A label handler may read state of its own (a sample rate, a start time): labels at a few
// values across the shown range stand for what it would write.
void labels(Hash& h, const ui::TScopeAxis& a, double lo, double hi) {
    if (!a.OnCustomLabel) return;
    for (int i = 0; i <= 4; ++i) h.text(a.TickLabel(lo + (hi - lo) * i / 4));
}

void axis(Hash& h, const ui::TScopeAxis& a) {
    h.num(a.Min());
    h.num(a.Max());
    h.flag(a.AutoScale());
    h.text(a.Title());
    h.flag(a.Visible());
    h.flag(a.Logarithmic());
    h.num(a.TickStep());
    h.num(int64_t(a.Decimals()));
    h.num(int64_t(a.MinorTicks()));
    h.flag(bool(a.OnCustomLabel));
    h.flag(a.GridVisible());
    h.flag(a.ZeroLineVisible());
    h.flag(a.Reversed());
}

}  // namespace

uint64_t scopeLayoutSignature(ui::TScope& s, int width, int height) {
    Hash h;
    double x0, x1, y0, y1;
    s.ShownRange(x0, x1, y0, y1);
    for (double v : {x0, x1, y0, y1}) h.num(v);
    axis(h, s.XAxis());
    axis(h, s.YAxis());
    labels(h, s.XAxis(), x0, x1);
    labels(h, s.YAxis(), y0, y1);
    h.flag(s.Vertical());
    h.text(s.Title());
    const ui::TRect m = s.Margins();
    for (int v : {m.Left, m.Top, m.Right, m.Bottom, width, height}) h.num(int64_t(v));
    return h.h;
}

uint64_t scopePointsSignature(ui::TScope& s) {
    Hash h;
    h.num(int64_t(s.ChannelCount()));
    for (int i = 0; i < s.ChannelCount(); ++i) {
        const ui::TScopeChannel& c = s.Channels(i);
        // A hidden channel's points draw nothing; showing it changes the look, which sets
        // every channel's points again.
        if (!c.Visible()) continue;
        h.num(int64_t(c.Count()));
        if (c.Count() == 0) continue;
        // Four lanes, so that the words of one hash do not wait for each other.
        Hash lane[4];
        size_t k = 0;
        for (double y : c.Y()) lane[k++ % 4].num(y);
        if (c.IsXY()) {
            k = 0;
            for (double x : c.X()) lane[k++ % 4].num(x);
        } else {
            h.num(c.XAt(0));
            h.num(c.XAt(c.Count() - 1));
        }
        for (const Hash& l : lane) h.word(l.h);
    }
    return h.h;
}

uint64_t scopeCursorsSignature(ui::TScope& s) {
    Hash h;
    h.num(int64_t(s.CursorCount()));
    for (int i = 0; i < s.CursorCount(); ++i) {
        const ui::TScopeCursor& c = s.Cursors(i);
        h.num(int64_t(c.Kind));
        h.num(c.Position);
        h.num(int64_t(c.Color));
        h.flag(c.Visible);
    }
    h.num(int64_t(s.CursorLinkCount()));
    for (int i = 0; i < s.CursorLinkCount(); ++i) {
        const ui::TScopeCursorLink& l = s.CursorLinks(i);
        for (int v : {l.From, l.To, int(l.SelectionColor)}) h.num(int64_t(v));
        h.flag(l.MeasureLine);
        h.flag(l.SelectionVisible);
    }
    return h.h;
}

uint64_t scopeMarksSignature(ui::TScope& s) {
    Hash h;
    h.num(int64_t(s.MarkCount()));
    for (int i = 0; i < s.MarkCount(); ++i) {
        const ui::TScopeMark& m = s.Marks(i);
        h.num(m.X);
        h.num(m.Y);
        h.num(m.TextDX);
        h.text(m.Text);
        for (int v : {int(m.Color), m.Angle, m.FontSize}) h.num(int64_t(v));
        h.flag(m.Bold);
        h.flag(m.Opaque);
    }
    return h.h;
}

uint64_t scopeLookSignature(ui::TScope& s, uint64_t layout) {
    Hash h;
    h.word(layout);
    h.num(int64_t(s.ChannelCount()));
    for (int i = 0; i < s.ChannelCount(); ++i) {
        const ui::TScopeChannel& c = s.Channels(i);
        h.text(c.Name());
        h.num(int64_t(c.Color()));
        h.flag(c.Visible());
        h.num(int64_t(c.LineWidth()));
        h.num(int64_t(c.Style()));
        h.num(int64_t(c.PointSize()));
        h.num(int64_t(c.PointShape()));
        h.flag(c.Shaded());
        h.flag(c.IsXY());
    }
    h.flag(s.ShowLegend());
    h.num(int64_t(s.PlotColor()));
    h.num(int64_t(s.GridColor()));
    h.flag(s.AllowZoom());
    h.num(int64_t(s.NavMode()));
    h.flag(s.XOnlyZoom());
    return h.h;
}

}  // namespace ui_qt
