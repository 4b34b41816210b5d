#include "qt_stroke.h"

#include <QPaintEngine>
#include <algorithm>
#include <cmath>

namespace ui_qt {

namespace {

// Segments a strip aims at where points are sparse.
constexpr int kSegmentsPerStrip = 16;
// Below this a line is stroked whole.
constexpr int kLeastPoints = 4 * kSegmentsPerStrip;

}  // namespace

double strokeReach(const QPen& pen) {
    // Half the pen, a square cap's corner or a bevel; a miter join may reach much further. A
    // pixel's smoothing depends only on what lies inside it.
    const double w = std::max(1.0, pen.widthF());
    if (pen.joinStyle() == Qt::MiterJoin || pen.joinStyle() == Qt::SvgMiterJoin)
        return w / 2 * std::max(1.0, pen.miterLimit());
    if (pen.joinStyle() == Qt::RoundJoin && pen.capStyle() == Qt::RoundCap) return w / 2;
    return w / 2 * std::sqrt(2.0);
}

bool strokeInStrips(QPainter* painter, const QPointF* p, int n, Qt::Orientation along) {
    // A painter may be moved by a fraction of a pixel (for the smoothing of edges): strips keep
    // to whole device pixels.
    const QTransform& m = painter->transform();
    if (n < kLeastPoints || m.type() > QTransform::TxTranslate) return false;
    if (!painter->paintEngine() || painter->paintEngine()->type() != QPaintEngine::Raster)
        return false;
    const QPen& pen = painter->pen();
    if (pen.style() != Qt::SolidLine || pen.isCosmetic()) return false;
    const double w = pen.widthF();
    if (w <= 1) return false;
    const double margin = strokeReach(pen) + 0.5;

    const bool horizontal = along == Qt::Horizontal;
    const double shift = horizontal ? m.dx() : m.dy();
    auto at = [&](int i) { return horizontal ? p[i].x() : p[i].y(); };
    // Rising or falling along the strips' direction; t is the coordinate turned to rise.
    const double first = at(0), last = at(n - 1);
    const double sign = last >= first ? 1 : -1;
    auto t = [&](int i) { return sign * at(i); };
    for (int i = 1; i < n; ++i)
        if (!(t(i) >= t(i - 1)) || !std::isfinite(p[i].x()) || !std::isfinite(p[i].y()))
            return false;
    if (!std::isfinite(p[0].x()) || !std::isfinite(p[0].y())) return false;

    const double span = t(n - 1) - t(0);
    if (span < 1) return false;
    // A strip's cost grows with the square of its segments, its own and those of the margins
    // on both sides: strips about twice the margin wide, or wider where points are sparse.
    const int step =
        std::max(int(std::ceil(2 * margin)), int(std::ceil(span * kSegmentsPerStrip / (n - 1))));
    // The device rows or columns the clip leaves: strips outside them draw nothing.
    const QRectF bounds = painter->hasClipping()
                              ? painter->clipBoundingRect()
                              : m.inverted().mapRect(QRectF(0, 0, painter->device()->width(),
                                                            painter->device()->height()));
    const double lo = horizontal ? bounds.left() : bounds.top(),
                 hi = horizontal ? bounds.right() : bounds.bottom();

    int from = 0;  // the first segment that can reach the current strip
    // Strip borders in t at whole device pixels: t = sign * (device - shift).
    const double start = std::max(t(0) - margin, sign > 0 ? lo : -hi);
    const double s00 =
        sign > 0 ? std::floor(start + shift) - shift : std::floor(start - shift) + shift;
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

namespace {

bool gap(const QPointF& q) {
    return std::isnan(q.x()) || std::isnan(q.y()) || std::isinf(q.y());
}
bool same(const QPointF& a, const QPointF& b) {
    return (gap(a) && gap(b)) || a == b;
}

}  // namespace

void strokeLine(QPainter* painter, const QVector<QPointF>& line, Qt::Orientation along) {
    qsizetype start = 0;
    for (qsizetype i = 0; i <= line.size(); ++i) {
        if (i < line.size() && !gap(line[i])) continue;
        const QPointF* run = line.constData() + start;
        const int n = int(i - start);
        if (n > 0 && !strokeInStrips(painter, run, n, along)) painter->drawPolyline(run, n);
        start = i + 1;
    }
}

bool KeptLine::draw(QPainter* painter, const QVector<QPointF>& line, Qt::Orientation along) {
    QPaintDevice* device = painter->device();
    const QTransform& m = painter->transform();
    if (!device || !painter->paintEngine() ||
        painter->paintEngine()->type() != QPaintEngine::Raster ||
        m.type() > QTransform::TxTranslate || device->devicePixelRatioF() != 1 ||
        line.size() < kLeastPoints)
        return false;
    // In order along the key direction (gaps aside), rising or falling.
    const bool horizontal = along == Qt::Horizontal;
    auto at = [&](const QPointF& q) { return horizontal ? q.x() : q.y(); };
    int sign = 0;
    double last = 0;
    bool started = false;
    for (const QPointF& q : line) {
        if (gap(q)) continue;
        if (!std::isfinite(q.x())) return false;
        if (started && at(q) != last) {
            const int s = at(q) > last ? 1 : -1;
            if (sign && s != sign) return false;
            sign = s;
        }
        last = at(q);
        started = true;
    }
    if (!sign) sign = 1;

    const QSize size(device->width(), device->height());
    const QRegion clip = painter->hasClipping() ? painter->clipRegion() : QRegion();
    const bool smooth = painter->testRenderHint(QPainter::Antialiasing);
    const bool anew = image_.size() != size || pen_ != painter->pen() || transform_ != m ||
                      clip_ != clip || smooth_ != smooth;
    // The first point whose outgoing segment changed: the line from there on is drawn again.
    qsizetype first = 0;
    if (!anew) {
        while (first < line.size() && first < drawn_.size() && same(line[first], drawn_[first]))
            ++first;
        if (first == line.size() && first == drawn_.size()) {
            first = -1;  // nothing changed
        } else {
            first = std::max<qsizetype>(0, first - 1);
            while (first > 0 && gap(line[first])) --first;
        }
    }
    if (anew) {
        image_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
        pen_ = painter->pen();
        transform_ = m;
        clip_ = clip;
        smooth_ = smooth;
    }
    if (first >= 0) {
        // The device pixels from that point on, less the stroke's reach.
        QRect region(QPoint(0, 0), size);
        if (!anew && first > 0) {
            const double from = at(m.map(line[first])) - sign * (strokeReach(pen_) + 1);
            const int edge = sign > 0 ? int(std::floor(from)) : int(std::ceil(from));
            if (horizontal)
                region = sign > 0 ? QRect(edge, 0, size.width() - edge, size.height())
                                  : QRect(0, 0, edge, size.height());
            else
                region = sign > 0 ? QRect(0, edge, size.width(), size.height() - edge)
                                  : QRect(0, 0, size.width(), edge);
            region &= QRect(QPoint(0, 0), size);
        } else {
            image_.fill(Qt::transparent);
        }
        QPainter p(&image_);
        if (!anew && first > 0) {
            p.setCompositionMode(QPainter::CompositionMode_Clear);
            p.fillRect(region, Qt::transparent);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        p.setClipRect(region);
        p.setTransform(m);
        if (!clip.isEmpty()) p.setClipRegion(clip, Qt::IntersectClip);
        p.setRenderHint(QPainter::Antialiasing, smooth);
        p.setPen(pen_);
        p.setBrush(Qt::NoBrush);
        strokeLine(&p, line, along);
        drawn_ = line;
    }
    painter->save();
    painter->resetTransform();  // the clip stays where it is on the device
    painter->drawImage(QPoint(0, 0), image_);
    painter->restore();
    return true;
}

}  // namespace ui_qt
