// The view's plot graphs: the curves' layer, a channel's points, and the graph that strokes
// only what can show.

#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "qcustomplot.h"
#include "qt_stroke.h"
#include "qt_view.h"

namespace ui_qt {

namespace {

// A graph that strokes only what can show. Qt rasterises a wide stroke over its whole extent,
// also where the plot's clip hides it (a zero on a logarithmic axis lies 200 pixels below the
// plot, warning marks far outside every range), and a point between two others on one
// horizontal or vertical line adds nothing to a line (a time course still to come is one long
// run of zeros).
class CurveGraph : public QCPGraph {
  public:
    using QCPGraph::QCPGraph;
    void forget() { line_.forget(); }

  protected:
    // Thin lines go through Qt's cosmetic stroker, which clips by itself and draws each
    // segment's ends: those keep every point. Wide ones are kept in an image of their own and
    // stroked in strips, only those from where the points changed.
    void drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const override {
        if (painter->pen().widthF() <= 1) {
            QCPGraph::drawLinePlot(painter, lines);
            return;
        }
        const QVector<QPointF> kept = clipped(straightened(lines), around(painter));
        if (painter->modes().testFlag(QCPPainter::pmVectorized) || !painter->paintEngine() ||
            painter->paintEngine()->type() != QPaintEngine::Raster) {
            QCPGraph::drawLinePlot(painter, kept);
            return;
        }
        if (painter->pen().style() == Qt::NoPen || painter->pen().color().alpha() == 0) return;
        applyDefaultAntialiasingHint(painter);
        const Qt::Orientation along = keyAxis()->orientation();
        if (!line_.draw(painter, kept, along)) ui_qt::strokeLine(painter, kept, along);
    }

    // Copies of one point pixmap (a disc, see cheapScatter): the clip is the same for every
    // point, so it is asked for once instead of once a point; the same points are copied to the
    // same places.
    void drawScatterPlot(QCPPainter* painter, const QVector<QPointF>& points,
                         const QCPScatterStyle& style) const override {
        if (style.shape() != QCPScatterStyle::ssPixmap) {
            QCPGraph::drawScatterPlot(painter, points, style);
            return;
        }
        applyScattersAntialiasingHint(painter);
        style.applyTo(painter, mPen);
        const QPixmap pixmap = style.pixmap();
        const double w = pixmap.width() * 0.5, h = pixmap.height() * 0.5;
        const QRectF clip = painter->clipBoundingRect().adjusted(-w, -h, w, h);
        for (const QPointF& p : points)
            if (clip.contains(p.x(), p.y()))
                painter->drawPixmap(qRound(p.x() - w), qRound(p.y() - h), pixmap);
    }

    // An impulse runs along one pixel axis from the zero line to its value: its ends beyond the
    // plot are moved to a border well outside it, along the line itself (the same edges, and
    // every impulse stays in its place among the others).
    void drawImpulsePlot(QCPPainter* painter, const QVector<QPointF>& lines) const override {
        const QRectF r = around(painter);
        QVector<QPointF> kept(lines);
        for (qsizetype i = 0; i + 1 < kept.size(); i += 2) {
            QPointF &a = kept[i], &b = kept[i + 1];
            if (a.x() == b.x()) {
                a.setY(std::clamp(a.y(), r.top(), r.bottom()));
                b.setY(std::clamp(b.y(), r.top(), r.bottom()));
            } else if (a.y() == b.y()) {
                a.setX(std::clamp(a.x(), r.left(), r.right()));
                b.setX(std::clamp(b.x(), r.left(), r.right()));
            }
        }
        QCPGraph::drawImpulsePlot(painter, kept);
    }

  private:
    mutable ui_qt::KeptLine line_;

    // The plot's clip widened so far that nothing the pen draws beyond it shows (caps, joins
    // and the smoothing of edges included).
    QRectF around(const QCPPainter* painter) const {
        const double margin = 2 * painter->pen().widthF() + 4;
        return QRectF(clipRect()).adjusted(-margin, -margin, margin, margin);
    }

    static QVector<QPointF> straightened(const QVector<QPointF>& p) {
        auto between = [](double a, double b, double c) {
            return (a <= b && b <= c) || (a >= b && b >= c);
        };
        QVector<QPointF> out;
        out.reserve(p.size());
        for (qsizetype i = 0; i < p.size(); ++i) {
            if (i > 0 && i + 1 < p.size()) {
                const QPointF &a = out.back(), &b = p[i], &c = p[i + 1];
                // NaN (a gap) compares unequal: gaps and their ends stay.
                const bool flat = a.y() == b.y() && b.y() == c.y() && between(a.x(), b.x(), c.x());
                const bool upright =
                    a.x() == b.x() && b.x() == c.x() && between(a.y(), b.y(), c.y());
                if (flat || upright) continue;
            }
            out.push_back(p[i]);
        }
        return out;
    }

    // The part of segment a-b inside r (Liang-Barsky); false when none is.
    static bool clipSegment(QPointF& a, QPointF& b, const QRectF& r) {
        double t0 = 0, t1 = 1;
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        auto edge = [&](double p, double q) {
            if (p == 0) return q >= 0;
            const double t = q / p;
            if (p < 0) {
                if (t > t1) return false;
                t0 = std::max(t0, t);
            } else {
                if (t < t0) return false;
                t1 = std::min(t1, t);
            }
            return true;
        };
        if (!edge(-dx, a.x() - r.left()) || !edge(dx, r.right() - a.x()) ||
            !edge(-dy, a.y() - r.top()) || !edge(dy, r.bottom() - a.y()))
            return false;
        const QPointF from = a;
        if (t1 < 1) b = QPointF(from.x() + t1 * dx, from.y() + t1 * dy);
        if (t0 > 0) a = QPointF(from.x() + t0 * dx, from.y() + t0 * dy);
        return true;
    }

    // The line with every stretch outside r replaced by a walk along r's border from where it
    // leaves r to where it comes back: still one path, so its overlaps blend as before, and
    // nothing of the walk lies inside r. A line with gaps stays as it is.
    static QVector<QPointF> clipped(const QVector<QPointF>& p, const QRectF& r) {
        bool inside = true;
        for (const QPointF& q : p) {
            if (std::isnan(q.x()) || std::isnan(q.y())) return p;
            inside = inside && r.contains(q);
        }
        if (inside || p.size() < 2) return p;
        const double w = r.width(), h = r.height(), around = 2 * (w + h);
        // A border point's place, clockwise from the top left corner.
        auto place = [&](const QPointF& q) {
            if (q.y() <= r.top()) return q.x() - r.left();
            if (q.x() >= r.right()) return w + q.y() - r.top();
            if (q.y() >= r.bottom()) return w + h + r.right() - q.x();
            return 2 * w + h + r.bottom() - q.y();
        };
        const QPointF corner[4] = {r.topRight(), r.bottomRight(), r.bottomLeft(), r.topLeft()};
        const double cornerAt[4] = {w, w + h, 2 * w + h, around};
        // The corners between two border points the short way round, then the second point.
        auto walk = [&](QVector<QPointF>& out, const QPointF& from, const QPointF& to) {
            const double at = place(from), ahead = std::fmod(place(to) - at + around, around);
            const bool clockwise = ahead <= around / 2;
            const double length = clockwise ? ahead : around - ahead;
            std::vector<std::pair<double, QPointF>> passed;
            for (int c = 0; c < 4; ++c) {
                const double d =
                    std::fmod((clockwise ? cornerAt[c] - at : at - cornerAt[c]) + around, around);
                if (d > 0 && d < length) passed.emplace_back(d, corner[c]);
            }
            std::sort(passed.begin(), passed.end(),
                      [](const auto& x, const auto& y) { return x.first < y.first; });
            for (const auto& c : passed) out.push_back(c.second);
            out.push_back(to);
        };
        QVector<QPointF> out;
        bool away = !r.contains(p[0]);
        QPointF left;  // where the line last left r
        if (!away) out.push_back(p[0]);
        for (qsizetype i = 0; i + 1 < p.size(); ++i) {
            QPointF a = p[i], b = p[i + 1];
            const bool in = r.contains(b);
            if (!away && in) {
                out.push_back(b);
                continue;
            }
            if (!clipSegment(a, b, r)) continue;
            if (away) {
                if (out.isEmpty())
                    out.push_back(a);
                else
                    walk(out, left, a);
                away = false;
            }
            out.push_back(b);
            if (!in) {
                away = true;
                left = b;
            }
        }
        return out;
    }
};

}  // namespace

// Once a scope's points change alone, its curves, cursors and marks move to a layer of their
// own, buffered apart from the grid below and the title, axes and legend above, so that new
// points or a moved cursor redraw only that layer (a plot whose look alone changes keeps one
// buffer).
QCPLayer* addCurvesLayer(QCustomPlot* plot) {
    plot->addLayer(kCurvesLayer, plot->layer("main"), QCustomPlot::limBelow);
    QCPLayer* curves = plot->layer(kCurvesLayer);
    curves->setMode(QCPLayer::lmBuffered);
    // Graphs below items, each in its order, as they lay on the main layer.
    for (int i = 0; i < plot->graphCount(); ++i) plot->graph(i)->setLayer(curves);
    for (int i = 0; i < plot->itemCount(); ++i) plot->item(i)->setLayer(curves);
    return curves;
}

// The channel's points into the graph's own container (no copies of the whole series); keys
// strictly rising, as a time series has them, need no sort.
void setCurve(QCPGraph* gr, const ui::TScopeChannel& ch) {
    QCPGraphDataContainer& d = *gr->data();
    const int n = int(ch.Count());
    if (d.size() != n) {
        QVector<QCPGraphData> v(n);
        d.set(v, true);
    }
    auto y = ch.Y().begin();
    if (!ch.IsXY()) {
        size_t k = 0;
        for (auto it = d.begin(); it != d.end(); ++it, ++k, ++y) {
            it->key = ch.XAt(k);
            it->value = *y;
        }
        return;  // index keys are in order
    }
    bool sorted = true;
    double last = -std::numeric_limits<double>::infinity();
    auto x = ch.X().begin();
    for (auto it = d.begin(); it != d.end(); ++it, ++x, ++y) {
        it->key = *x;
        it->value = *y;
        sorted = sorted && it->key > last;
        last = it->key;
    }
    if (!sorted) d.sort();
}

QCPGraph* newCurveGraph(QCPAxis* key, QCPAxis* value) {
    return new CurveGraph(key, value);
}

void forgetCurve(QCPGraph* gr) {
    if (auto* cg = dynamic_cast<CurveGraph*>(gr)) cg->forget();
}

// A disc drawn once into a pixmap that each point then copies: the same antialiased disc, where
// drawing it per point strokes and fills an ellipse path each time (a live scope's thousand
// points at 25 frames a second).
QCPScatterStyle cheapScatter(const QCPScatterStyle& style) {
    if (style.shape() != QCPScatterStyle::ssDisc) return style;
    const int side = int(std::ceil(style.size())) + 2;
    QPixmap disc(side, side);
    disc.fill(Qt::transparent);
    {
        QCPPainter p(&disc);
        p.setRenderHint(QPainter::Antialiasing, true);
        style.applyTo(&p, style.pen());
        style.drawShape(&p, side / 2.0, side / 2.0);
    }
    return QCPScatterStyle(disc);
}

}  // namespace ui_qt
