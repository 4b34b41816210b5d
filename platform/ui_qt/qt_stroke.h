#pragma once
// Wide lines of many points. Qt's rasteriser walks a whole outline again for every band of
// rows its cell pool holds, so a long wide stroke costs far more than the pixels it covers (a
// time course of a few thousand seconds took a large part of a second). Stroked in strips
// across its key direction, each strip clipped to itself and given only the segments that
// reach it, every pixel comes from the same segments and joins as in the whole line, so the
// picture is the same at a cost in proportion to the pixels the line covers.

#include <QPainter>
#include <QPointF>

namespace ui_qt {

// Strokes the polyline p[0..n) with the painter's pen in strips along `along` (the direction
// in which the points' coordinates run in order, rising or falling). False, with nothing
// drawn, where strips cannot give the same picture or gain nothing (points out of order, a painter that
// does not rasterise, a cosmetic or dashed pen, too few points to gain).
bool strokeInStrips(QPainter* painter, const QPointF* p, int n, Qt::Orientation along);

}  // namespace ui_qt
