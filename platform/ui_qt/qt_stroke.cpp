#include "qt_stroke.h"

#include <algorithm>
#include <cmath>

#include <QPaintEngine>

namespace ui_qt {

namespace {

// Segments a strip aims at where points are sparse.
constexpr int kSegmentsPerStrip = 16;
// Below this a line is stroked whole.
constexpr int kLeastPoints = 4 * kSegmentsPerStrip;

}  // namespace

bool strokeInStrips(QPainter* painter, const QPointF* p, int n, Qt::Orientation along) {
    // A painter may be moved by a fraction of a pixel (for the smoothing of edges): strips keep
    // to whole device pixels.
    const QTransform& m = painter->transform();
    if (n < kLeastPoints || m.type() > QTransform::TxTranslate) return false;
    if (!painter->paintEngine() || painter->paintEngine()->type() != QPaintEngine::Raster) return false;
    const QPen& pen = painter->pen();
    if (pen.style() != Qt::SolidLine || pen.isCosmetic()) return false;
    const double w = pen.widthF();
    if (w <= 1) return false;
    // How far the stroke reaches from its segments: half the pen, a square cap's corner or a
    // bevel; a miter join may reach much further. A pixel's smoothing depends only on what
    // lies inside it, so a strip needs the segments within that reach of it.
    double reach = w / 2 * std::sqrt(2.0);
    if (pen.joinStyle() == Qt::MiterJoin || pen.joinStyle() == Qt::SvgMiterJoin) reach = w / 2 * std::max(1.0, pen.miterLimit());
    if (pen.joinStyle() == Qt::RoundJoin && pen.capStyle() == Qt::RoundCap) reach = w / 2;
    const double margin = reach + 0.5;

    const bool horizontal = along == Qt::Horizontal;
    const double shift = horizontal ? m.dx() : m.dy();
    auto at = [&](int i) { return horizontal ? p[i].x() : p[i].y(); };
    // Rising or falling along the strips' direction; t is the coordinate turned to rise.
    const double first = at(0), last = at(n - 1);
    const double sign = last >= first ? 1 : -1;
    auto t = [&](int i) { return sign * at(i); };
    for (int i = 1; i < n; ++i)
        if (!(t(i) >= t(i - 1)) || !std::isfinite(p[i].x()) || !std::isfinite(p[i].y())) return false;
    if (!std::isfinite(p[0].x()) || !std::isfinite(p[0].y())) return false;

    const double span = t(n - 1) - t(0);
    if (span < 1) return false;
    // A strip's cost grows with the square of its segments, its own and those of the margins
    // on both sides: strips about twice the margin wide, or wider where points are sparse.
    const int step = std::max(int(std::ceil(2 * margin)), int(std::ceil(span * kSegmentsPerStrip / (n - 1))));
    // The device rows or columns the clip leaves: strips outside them draw nothing.
    const QRectF bounds = painter->hasClipping()
                              ? painter->clipBoundingRect()
                              : m.inverted().mapRect(QRectF(0, 0, painter->device()->width(), painter->device()->height()));
    const double lo = horizontal ? bounds.left() : bounds.top(), hi = horizontal ? bounds.right() : bounds.bottom();

    int from = 0;  // the first segment that can reach the current strip
    // Strip borders in t at whole device pixels: t = sign * (device - shift).
    const double start = std::max(t(0) - margin, sign > 0 ? lo : -hi);
    const double s00 = sign > 0 ? std::floor(start + shift) - shift : std::floor(start - shift) + shift;
    for (double s0 = s00; s0 <= t(n - 1) + margin; s0 += step) {
        const double s1 = s0 + step;
        if (s0 >= (sign > 0 ? hi : -lo)) break;
        while (from + 1 < n - 1 && t(from + 1) < s0 - margin) ++from;
        int to = from + 1;  // one past the last point of the strip's segments
        while (to < n - 1 && t(to) <= s1 + margin) ++to;
        // The strip's pixels: [s0, s1) in t, back in device coordinates.
        const double a = sign > 0 ? s0 : -s1, b = sign > 0 ? s1 : -s0;
        if (b <= lo || a >= hi) continue;
        const QRectF strip = horizontal ? QRectF(a, bounds.top(), b - a, bounds.height())
                                        : QRectF(bounds.left(), a, bounds.width(), b - a);
        painter->save();
        painter->setClipRect(strip, Qt::IntersectClip);
        painter->drawPolyline(p + from, to - from + 1);
        painter->restore();
    }
    return true;
}

}  // namespace ui_qt
