#pragma once
// Wide lines of many points. Qt's rasteriser walks a whole outline again for every band of
// rows its cell pool holds, so a long wide stroke costs far more than the pixels it covers (a
// time course of a few thousand seconds took a large part of a second). Stroked in strips
// across its key direction, each strip clipped to itself and given only the segments that
// reach it, every pixel comes from the same segments and joins as in the whole line, so the
// picture is the same at a cost in proportion to the pixels the line covers.

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QVector>

namespace ui_qt {

// Strokes the polyline p[0..n) with the painter's pen in strips along `along` (the direction
// in which the points' coordinates run in order, rising or falling). False, with nothing
// drawn, where strips cannot give the same picture or gain nothing (points out of order, a painter
// that does not rasterise, a cosmetic or dashed pen, too few points to gain).
bool strokeInStrips(QPainter* painter, const QPointF* p, int n, Qt::Orientation along);

// The line's runs between gaps (a NaN, an infinite value), each a line of its own as the
// graph draws it: in strips where that gains, else whole.
void strokeLine(QPainter* painter, const QVector<QPointF>& line, Qt::Orientation along);

// How far a pen's stroke reaches from its segments, the smoothing of edges included.
double strokeReach(const QPen& pen);

// A wide line drawn again and again with new points at its end (a time course growing by a
// second): the line is kept in an image of its own, and where its points changed only from
// some place on, only the strips from there are drawn again; the image is then laid over the
// painter's device. False, with nothing drawn, where it cannot keep the line (a painter that
// does not rasterise its own pixels, few points, points not in order along `along`).
class KeptLine {
  public:
    bool draw(QPainter* painter, const QVector<QPointF>& line, Qt::Orientation along);
    // Lets the image go (a line that no longer shows).
    void forget() {
        image_ = QImage();
        drawn_.clear();
    }

  private:
    QImage image_;
    QVector<QPointF> drawn_;  // the points in the image
    QPen pen_;
    QTransform transform_;
    QRegion clip_;
    bool smooth_ = false;
};

}  // namespace ui_qt
