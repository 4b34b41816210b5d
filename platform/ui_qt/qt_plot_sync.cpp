// The view's plots: a scope or waterfall in step with its model, redrawn only where and when
// what it shows changed.

#include <QFontMetrics>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "qcustomplot.h"
#include "qt_painter.h"
#include "qt_plotsig.h"
#include "qt_view.h"

namespace ui_qt {

namespace {

// Dark by perceived luminance (ITU-R BT.601 weights).
bool isDark(const QColor& c) {
    return 299 * c.red() + 587 * c.green() + 114 * c.blue() < 128000;
}

// Covered all over by an opaque control stacked above it, or above one of its parents.
bool coveredAllOver(const QWidget* w) {
    for (const QWidget* x = w; x && !x->isWindow() && x->parentWidget(); x = x->parentWidget()) {
        const QRect r = x->geometry();
        bool above = false;
        for (const QObject* o : x->parentWidget()->children()) {
            if (o == x) {
                above = true;
                continue;
            }
            const auto* sib = qobject_cast<const QWidget*>(o);
            if (above && sib && !sib->isWindow() && sib->isVisible() && sib->autoFillBackground() &&
                sib->geometry().contains(r))
                return true;
        }
    }
    return false;
}

// A plot partly covered by another control is painted in a region of several rectangles;
// drawn into that at once, every buffer goes through the painter's span filler, which hands
// each image to a thread pool. One rectangle at a time, each buffer is a plain image blend.
class PlotWidget : public QCustomPlot {
  public:
    using QCustomPlot::QCustomPlot;
    // The plot area's least margins as the plot was made, for a scope that gives none.
    const QMargins madeMargins = axisRect()->minimumMargins();
    // Called when the plot is shown or painted: a plot that was not drawn while it did not
    // show is drawn now.
    std::function<void()> exposed;
    // Called when a resize laid the plot out anew.
    std::function<void()> laidOut;

    // The layer drawn again over the buffers of the rest, and the plot painted again only
    // where the layer's layerables draw (a plot whose buffers were invalidated replots and is
    // painted in full).
    void replotLayer(QCPLayer* layer) {
        if (hasInvalidatedPaintBuffers() || !updatesEnabled()) {
            layer->replot();
            return;
        }
        // The layer's replot asks for the whole plot; updates are held for it alone (the plot
        // has no child widgets for them to reach).
        setAttribute(Qt::WA_UpdatesDisabled, true);
        layer->replot();
        setAttribute(Qt::WA_UpdatesDisabled, false);
        update(drawnArea(layer));
    }

  protected:
    // A plot shrunk to nothing (a board's scope the diagram window leaves out) is not replotted
    // into empty buffers; its next real size replots it.
    void resizeEvent(QResizeEvent* event) override {
        if (event->size().isEmpty()) {
            setViewport(rect());
            return;
        }
        QCustomPlot::resizeEvent(event);
        if (laidOut) laidOut();
    }
    void showEvent(QShowEvent* event) override {
        QCustomPlot::showEvent(event);
        if (exposed) exposed();
    }
    void paintEvent(QPaintEvent* event) override {
        if (exposed) exposed();
        const QRegion& region = event->region();
        if (region.rectCount() <= 1 ||
            !qFuzzyCompare(bufferDevicePixelRatio(), devicePixelRatioF())) {
            QCustomPlot::paintEvent(event);
            return;
        }
        QCPPainter painter(this);
        if (!painter.isActive()) return;
        for (const QRect& r : region) {
            painter.setClipRect(r);
            if (mBackgroundBrush.style() != Qt::NoBrush)
                painter.fillRect(mViewport, mBackgroundBrush);
            drawBackground(&painter);
            for (const QSharedPointer<QCPAbstractPaintBuffer>& buffer : mPaintBuffers)
                buffer->draw(&painter);
        }
    }

  private:
    // A layerable's own clip, the one its layer draws it in: a plottable's plot area, an
    // item's clip rectangle, else the whole plot.
    struct Clip : QCPLayerable {
        using QCPLayerable::clipRect;
    };

    // Where the layer's layerables may draw: each in its clip, which QCPLayer::draw moves a
    // pixel up; hidden ones too (what they drew before goes). A pixel more all round for the
    // rounding of a fractional pixel ratio.
    QRect drawnArea(const QCPLayer* layer) const {
        QRect area;
        for (const QCPLayerable* l : layer->children())
            area |= (l->*&Clip::clipRect)().translated(0, -1);
        return area.adjusted(-1, -1, 1, 1) & rect();
    }
};

// Cursors, their selections and the marks, drawn above the curves on their layer. Adding or
// removing an item invalidates the plot's buffers (the next replot is a full one), so with
// marks unchanged and as many cursor lines and selections as before these are set in place;
// true when the items were made anew.
bool syncItems(QCustomPlot* plot, ui::TScope& s, QCPLayer* layer, bool marksChanged) {
    std::vector<const ui::TScopeCursor*> lines;
    std::vector<std::pair<const ui::TScopeCursorLink*, std::pair<double, double>>> rects;
    for (int i = 0; i < s.CursorCount(); ++i)
        if (s.Cursors(i).Visible) lines.push_back(&s.Cursors(i));
    for (int i = 0; i < s.CursorLinkCount(); ++i) {
        const ui::TScopeCursorLink& l = s.CursorLinks(i);
        if (!l.SelectionVisible || l.From < 0 || l.To < 0 || l.From >= s.CursorCount() ||
            l.To >= s.CursorCount())
            continue;
        const ui::TScopeCursor &a = s.Cursors(l.From), &c = s.Cursors(l.To);
        if (!a.Visible || !c.Visible) continue;
        rects.push_back({&l, {std::min(a.Position, c.Position), std::max(a.Position, c.Position)}});
    }
    const int cursorItems = int(lines.size() + rects.size());
    int leaders = 0;
    for (int i = 0; i < s.MarkCount(); ++i)
        if (s.Marks(i).TextDX != 0) ++leaders;
    bool inPlace = !marksChanged && plot->itemCount() == cursorItems + s.MarkCount() + leaders;
    for (int i = 0; inPlace && i < cursorItems; ++i)
        inPlace = i < int(lines.size())
                      ? qobject_cast<QCPItemStraightLine*>(plot->item(i)) != nullptr
                      : qobject_cast<QCPItemRect*>(plot->item(i)) != nullptr;
    if (!inPlace) plot->clearItems();
    int next = 0;
    auto item = [&]<class T>(T*) {
        if (inPlace) return static_cast<T*>(plot->item(next++));
        auto* it = new T(plot);
        if (layer) it->setLayer(layer);
        return it;
    };
    for (const ui::TScopeCursor* cur : lines) {
        auto* line = item((QCPItemStraightLine*)nullptr);
        line->setPen(QPen(toQColor(cur->Color)));
        if (cur->Kind == ui::ckVertical) {
            line->point1->setCoords(cur->Position, 0);
            line->point2->setCoords(cur->Position, 1);
        } else {
            line->point1->setCoords(0, cur->Position);
            line->point2->setCoords(1, cur->Position);
        }
    }
    for (const auto& [l, span] : rects) {
        auto* r = item((QCPItemRect*)nullptr);
        r->topLeft->setTypeY(QCPItemPosition::ptAxisRectRatio);
        r->bottomRight->setTypeY(QCPItemPosition::ptAxisRectRatio);
        r->topLeft->setCoords(span.first, 0);
        r->bottomRight->setCoords(span.second, 1);
        QColor sel = toQColor(l->SelectionColor);
        sel.setAlpha(90);
        r->setBrush(QBrush(sel));
        r->setPen(Qt::NoPen);
    }
    if (inPlace) return false;
    // A text drawn beside its X is tied to it by a line from the axis; the lines first, so that
    // no line runs over a text.
    for (int i = 0; i < s.MarkCount(); ++i) {
        const ui::TScopeMark& m = s.Marks(i);
        if (m.TextDX == 0) continue;
        auto* line = item((QCPItemLine*)nullptr);
        line->setPen(QPen(toQColor(m.Color)));
        line->start->setCoords(m.X, plot->yAxis->range().lower);
        line->end->setCoords(m.X + m.TextDX, m.Y);
        line->setClipToAxisRect(false);
    }
    for (int i = 0; i < s.MarkCount(); ++i) {
        const ui::TScopeMark& m = s.Marks(i);
        auto* t = item((QCPItemText*)nullptr);
        t->position->setCoords(m.X + m.TextDX, m.Y);
        t->setText(toQt(m.Text));
        t->setColor(toQColor(m.Color));
        if (m.Angle != 0) {
            t->setRotation(-m.Angle);
            t->setPositionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        }
        if (m.FontSize > 0 || m.Bold) {
            QFont f = t->font();
            if (m.FontSize > 0) f.setPointSize(m.FontSize);
            f.setBold(m.Bold);
            t->setFont(f);
        }
        if (m.Opaque) t->setBrush(QBrush(toQColor(s.PlotColor())));
        t->setClipToAxisRect(false);
    }
    return true;
}

// Plots without a horizontal axis keep fixed top and bottom margins, so that plots side by side
// (a waterfall and its side bar) give their rows the same height.
void applyMargins(QCustomPlot* plot) {
    if (plot->xAxis->visible()) {
        plot->axisRect()->setAutoMargins(QCP::msAll);
        return;
    }
    QMargins m = plot->axisRect()->margins();
    plot->axisRect()->setAutoMargins(QCP::msLeft | QCP::msRight);
    plot->axisRect()->setMargins(QMargins(m.left(), 10, m.right(), 10));
}

// The model maps its pixels by the plot area of the plot's last layout.
void notePlotArea(QCustomPlot* plot, ui::TScope& s) {
    const QRect ar = plot->axisRect()->rect();
    if (ar.width() > 0 && ar.height() > 0)
        s.SetViewPlotArea(ui::Rect(ar.left(), ar.top(), ar.right() + 1, ar.bottom() + 1));
}

// A channel's pen, line and point style and points on its graph.
void syncGraph(QCPGraph* gr, ui::TScopeChannel& ch) {
    QPen pen(toQColor(ch.Color()));
    pen.setWidth(ch.LineWidth());
    gr->setPen(pen);
    gr->setName(toQt(ch.Name()));
    gr->setVisible(ch.Visible());
    if (!ch.Visible()) forgetCurve(gr);
    gr->setScatterStyle(QCPScatterStyle::ssNone);
    switch (ch.Style()) {
        case ui::slPoints:
            gr->setLineStyle(QCPGraph::lsNone);
            gr->setScatterStyle(QCPScatterStyle::ssDisc);
            break;
        case ui::slLinePoints:
            gr->setLineStyle(QCPGraph::lsLine);
            gr->setScatterStyle(QCPScatterStyle::ssDisc);
            break;
        case ui::slSteps:
            gr->setLineStyle(QCPGraph::lsStepLeft);
            break;
        case ui::slBars:
            gr->setLineStyle(QCPGraph::lsImpulse);
            break;
        default:
            gr->setLineStyle(QCPGraph::lsLine);
            break;
    }
    const QCPScatterStyle::ScatterShape shape =
        ch.PointShape() == ui::psPlus   ? QCPScatterStyle::ssPlus
        : ch.PointShape() == ui::psStar ? QCPScatterStyle::ssStar
                                        : QCPScatterStyle::ssDisc;
    if (ch.PointSize() > 0 || ch.PointShape() != ui::psDisc)
        gr->setScatterStyle(cheapScatter(QCPScatterStyle(
            shape, toQColor(ch.Color()), toQColor(ch.Color()), std::max(ch.PointSize(), 5))));
    // Shaded points and bars stand on the x axis.
    if (ch.Shaded() && ch.Style() == ui::slPoints) gr->setLineStyle(QCPGraph::lsImpulse);
    gr->setBrush(Qt::NoBrush);
    setCurve(gr, ch);
}

// As many graphs as channels, on the channels' axes.
void syncGraphs(QCustomPlot* plot, ui::TScope& s, QCPLayer* curves, QCPAxis* kx, QCPAxis* vy) {
    if (plot->graphCount() > 0 && plot->graph(0)->keyAxis() != kx) plot->clearGraphs();
    while (plot->graphCount() > s.ChannelCount()) plot->removeGraph(plot->graphCount() - 1);
    const bool added = plot->graphCount() < s.ChannelCount();
    while (plot->graphCount() < s.ChannelCount()) {
        QCPGraph* gr = newCurveGraph(kx, vy);
        if (curves) gr->setLayer(curves);
    }
    // The items (cursors and marks) stay drawn over the curves.
    if (added)
        for (int i = 0; i < plot->itemCount(); ++i) plot->item(i)->setLayer(plot->item(i)->layer());
    for (int i = 0; i < s.ChannelCount(); ++i) syncGraph(plot->graph(i), s.Channels(i));
}

// Ranges, titles, scales, ticks and margins of the scope's axes.
void syncScopeAxes(QCustomPlot* plot, ui::TScope& s, QCPAxis* kx, QCPAxis* vy) {
    double x0, x1, y0, y1;
    s.ShownRange(x0, x1, y0, y1);
    kx->setRange(x0, x1);
    vy->setRange(y0, y1);
    kx->setLabel(toQt(s.XAxis().Title()));
    vy->setLabel(toQt(s.YAxis().Title()));
    kx->setVisible(s.XAxis().Visible());
    vy->setVisible(s.YAxis().Visible());
    (s.Vertical() ? plot->yAxis : plot->xAxis)->setScaleType(QCPAxis::stLinear);
    vy->setScaleType(s.YAxis().Logarithmic() ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
    applyAxis(s.XAxis(), kx, s.GridColor());
    applyAxis(s.YAxis(), vy, s.GridColor());
    // With both axes shown, the first time label keeps clear of the lowest value label beside
    // it at the corner.
    if (!s.Vertical() && kx->visible() && vy->visible())
        kx->setTickLabelPadding(std::max(5, QFontMetrics(vy->tickLabelFont()).height() / 2 + 4));
    applyMargins(plot);
}

// The legend and the colours; the colour that contrasts with the plot's.
QColor syncScopeColours(QCustomPlot* plot, ui::TScope& s) {
    // The legend lists the visible channels, in channel order.
    plot->legend->clearItems();
    for (int i = 0; i < s.ChannelCount(); ++i)
        if (s.Channels(i).Visible()) plot->graph(i)->addToLegend();
    plot->legend->setVisible(s.ShowLegend());
    const QColor back = toQColor(s.PlotColor());
    plot->setBackground(QBrush(back));
    // Axes, labels, title and legend text contrast with the plot colour.
    const QColor fore = isDark(back) ? QColor(Qt::white) : QColor(Qt::black);
    for (QCPAxis* ax : {plot->xAxis, plot->yAxis, plot->xAxis2, plot->yAxis2}) {
        ax->setBasePen(QPen(fore, 0));
        ax->setTickPen(QPen(fore, 0));
        ax->setSubTickPen(QPen(fore, 0));
        ax->setTickLabelColor(fore);
        ax->setLabelColor(fore);
    }
    plot->legend->setBrush(QBrush(back));
    plot->legend->setBorderPen(QPen(fore));
    plot->legend->setTextColor(fore);
    return fore;
}

void syncInteractions(QCustomPlot* plot, ui::TScope& s) {
    QCP::Interactions inter;
    if (s.AllowZoom())
        inter = s.NavMode() == ui::nmPan ? QCP::Interactions(QCP::iRangeDrag)
                                         : (QCP::iRangeDrag | QCP::iRangeZoom);
    plot->setInteractions(inter);
    if (s.XOnlyZoom()) {
        plot->axisRect()->setRangeDrag(s.Vertical() ? Qt::Vertical : Qt::Horizontal);
        plot->axisRect()->setRangeZoom(s.Vertical() ? Qt::Vertical : Qt::Horizontal);
    } else {
        plot->axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
        plot->axisRect()->setRangeZoom(Qt::Horizontal | Qt::Vertical);
    }
}

void syncTitle(QCustomPlot* plot, ui::TScope& s, const QColor& fore) {
    if (!s.Title().empty()) {
        if (plot->plotLayout()->rowCount() < 2) {
            plot->plotLayout()->insertRow(0);
            plot->plotLayout()->addElement(0, 0, new QCPTextElement(plot, toQt(s.Title())));
        }
        if (auto* te = dynamic_cast<QCPTextElement*>(plot->plotLayout()->element(0, 0))) {
            te->setText(toQt(s.Title()));
            te->setTextColor(fore);
        }
    }
}

// A scope's look in full: graphs and their points, axes, legend, colours, items, interactions,
// title and margins.
void syncScope(QCustomPlot* plot, ui::TScope& s, QCPLayer* curves) {
    // A vertical scope draws its X axis on the left and its values along the bottom.
    QCPAxis* kx = s.Vertical() ? plot->yAxis : plot->xAxis;
    QCPAxis* vy = s.Vertical() ? plot->xAxis : plot->yAxis;
    syncGraphs(plot, s, curves, kx, vy);
    syncScopeAxes(plot, s, kx, vy);
    const QColor fore = syncScopeColours(plot, s);
    syncItems(plot, s, curves, true);
    syncInteractions(plot, s);
    syncTitle(plot, s, fore);
    // Margins set and taken away again (a report's) leave the plot as it was made.
    const ui::TRect mm = s.Margins();
    plot->axisRect()->setMinimumMargins(mm.Left || mm.Top || mm.Right || mm.Bottom
                                            ? QMargins(mm.Left, mm.Top, mm.Right, mm.Bottom)
                                            : static_cast<PlotWidget*>(plot)->madeMargins);
    notePlotArea(plot, s);
}

// A waterfall's columns, colours and axes on its colour map; false when nothing changed.
bool syncWaterfall(QCustomPlot* plot, Binding& b, ui::TWaterfall& wf) {
    auto* map = qobject_cast<QCPColorMap*>(plot->plottable(0));
    if (!map || b.version == wf.Version()) return false;
    int cols = std::max(1, wf.MaxColumns()), rows = wf.Rows();
    map->data()->setSize(cols, rows);
    // Cells are centred on whole column and row numbers unless the axes give a range.
    double y0 = wf.YAxis().AutoScale() ? 0 : wf.YAxis().Min(),
           y1 = wf.YAxis().AutoScale() ? rows - 1 : wf.YAxis().Max();
    double xr0 = wf.XAxis().AutoScale() ? 0 : wf.XAxis().Min(),
           xr1 = wf.XAxis().AutoScale() ? cols - 1 : wf.XAxis().Max();
    map->data()->setRange(QCPRange(xr0, xr1), QCPRange(y0, std::max(y1, y0 + 1e-9)));
    // The map holds each value's place on the colour scale, so nothing undefined (a
    // logarithm of zero) reaches the plot.
    int offset = cols - wf.ColumnCount();
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r)
            map->data()->setCell(
                c, r, c >= offset ? wf.Level(double(wf.Column(c - offset)[size_t(r)])) : 0.0);
    QCPColorGradient grad;
    grad.clearColorStops();
    const auto& stops = wf.Gradient();
    for (size_t i = 0; i < stops.size(); ++i)
        grad.setColorStopAt(stops.size() > 1 ? double(i) / double(stops.size() - 1) : 0,
                            toQColor(ui::ColorToRGB(stops[i])));
    map->setGradient(grad);
    map->setDataRange(QCPRange(0, 1));
    map->setInterpolate(false);
    const double hx = cols > 1 ? (xr1 - xr0) / (2.0 * (cols - 1)) : 0.5;
    const double hy = rows > 1 ? (y1 - y0) / (2.0 * (rows - 1)) : 0.5;
    plot->xAxis->setRange(xr0 - hx, xr1 + hx);
    plot->yAxis->setRange(y0 - hy, y1 + hy);
    plot->xAxis->setLabel(toQt(wf.XAxis().Title()));
    plot->yAxis->setLabel(toQt(wf.YAxis().Title()));
    plot->xAxis->setVisible(wf.XAxis().Visible());
    plot->yAxis->setVisible(wf.YAxis().Visible());
    applyAxis(wf.XAxis(), plot->xAxis, ui::clSilver);
    applyAxis(wf.YAxis(), plot->yAxis, ui::clSilver);
    applyMargins(plot);
    b.version = wf.Version();
    return true;
}

}  // namespace

// The scope's part of SyncPlot: a value is SyncPlot's answer (nothing further to draw, or the
// curves' layer alone drawn); none, the plot is replotted, laid out anew when relayout says so.
std::optional<bool> QtView::SyncScopePlot(Binding& b, QCustomPlot* plot, ui::TScope& s,
                                          bool drawable, bool& relayout) {
    const uint64_t layout = scopeLayoutSignature(s, plot->width(), plot->height());
    const uint64_t look = scopeLookSignature(s, layout);
    const uint64_t points = scopePointsSignature(s);
    const uint64_t cursors = scopeCursorsSignature(s);
    const uint64_t marks = scopeMarksSignature(s);
    b.version = s.Version();
    const bool newPoints = points != b.points, newCursors = cursors != b.cursors,
               newMarks = marks != b.marks;
    if (look == b.look && !newPoints && !newCursors && !newMarks) return false;
    // New points alone of a scope fed once a second wait for the rest of its period.
    const int64_t now = nowMs();
    if (look == b.look && newPoints && !newCursors && !newMarks && !drawHidden_ &&
        now < b.pointsMs + s.PointsPeriodMs()) {
        Defer(b.c, b.pointsMs + s.PointsPeriodMs(), now);
        return false;
    }
    if (newPoints) b.pointsMs = now;
    b.points = points;
    b.cursors = cursors;
    b.marks = marks;
    QCPLayer* curves = plot->layer(kCurvesLayer);
    // Only points, cursors or marks changed: the curves' layer alone is drawn again over the
    // buffers of the rest (a plot whose buffers were invalidated, by a resize say, replots in
    // full).
    if (look == b.look && plot->graphCount() == s.ChannelCount()) {
        bool remade = !curves;
        if (!curves) curves = addCurvesLayer(plot);
        if (newPoints)
            for (int i = 0; i < s.ChannelCount(); ++i)
                if (s.Channels(i).Visible()) setCurve(plot->graph(i), s.Channels(i));
        if (newCursors || newMarks) remade = syncItems(plot, s, curves, newMarks) || remade;
        if (!remade) {
            if (drawable) static_cast<PlotWidget*>(plot)->replotLayer(curves);
            return true;
        }
        relayout = false;
    } else {
        b.look = look;
        relayout = layout != b.layout;
        b.layout = layout;
        syncScope(plot, s, curves);
    }
    b.version = s.Version();
    return std::nullopt;
}

bool QtView::SyncPlot(Binding& b) {
    auto* plot = static_cast<QCustomPlot*>(b.w.data());
    if (!plot) return false;
    // A plot that does not show costs nothing until it shows.
    if (!drawHidden_ && (!plot->isVisible() || coveredAllOver(plot))) {
        stalePlots_.insert(b.c);
        return false;
    }
    stalePlots_.erase(b.c);
    // A plot of no size has no paint buffers to draw into: it takes what changed and draws it
    // when it gets a size (the plot replots itself on a resize).
    const bool drawable = plot->width() > 0 && plot->height() > 0;
    SyncGuard guard;
    // Axis labels and margins are measured again only when the axes changed.
    bool relayout = true;
    if (auto* s = dynamic_cast<ui::TScope*>(b.c)) {
        if (const std::optional<bool> done = SyncScopePlot(b, plot, *s, drawable, relayout))
            return *done;
    } else if (auto* wf = dynamic_cast<ui::TWaterfall*>(b.c)) {
        if (!syncWaterfall(plot, b, *wf)) return false;
    }
    if (!drawable) return true;
    if (relayout) {
        plot->replot();
    } else {
        // The margins of the last layout hold; a resize lays the plot out anew.
        const QCP::MarginSides sides = plot->axisRect()->autoMargins();
        plot->axisRect()->setAutoMargins(QCP::msNone);
        plot->replot();
        plot->axisRect()->setAutoMargins(sides);
    }
    if (auto* s = dynamic_cast<ui::TScope*>(b.c)) notePlotArea(plot, *s);
    return true;
}

QWidget* QtView::CreatePlot(ui::TControl* c, QWidget* parent) {
    auto* plot = new PlotWidget(parent);
    plot->exposed = [this, c] {
        if (stalePlots_.count(c)) {
            dirtyPlots_.insert(c);
            Wake();
        }
    };
    // Nothing is drawn on the overlay (no selection rectangles): it shares the layers'
    // buffer below it instead of being one more full-size image blended into every paint.
    if (QCPLayer* overlay = plot->layer("overlay")) overlay->setMode(QCPLayer::lmLogical);
    if (auto* sc = dynamic_cast<ui::TScope*>(c)) {
        // A resize gives the model the plot area of the plot's new size.
        plot->laidOut = [sc, plot] { notePlotArea(plot, *sc); };
        QObject::connect(plot->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged),
                         [sc, plot](const QCPRange& r) {
                             if (!g_syncing)
                                 userEvent([&] {
                                     sc->UserZoom(r.lower, r.upper, plot->yAxis->range().lower,
                                                  plot->yAxis->range().upper);
                                 });
                         });
        QObject::connect(plot->yAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged),
                         [sc, plot](const QCPRange& r) {
                             if (!g_syncing)
                                 userEvent([&] {
                                     sc->UserZoom(plot->xAxis->range().lower,
                                                  plot->xAxis->range().upper, r.lower, r.upper);
                                 });
                         });
    } else {
        auto* map = new QCPColorMap(plot->xAxis, plot->yAxis);
        (void)map;
    }
    return plot;
}

}  // namespace ui_qt
