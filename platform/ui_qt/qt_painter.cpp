#include "qt_painter.h"

#include <QFontMetrics>
#include <QPolygon>
#include <algorithm>

#include "qt_fonts.h"
#include "sys.h"

namespace ui_qt {

QString toQt(const std::string& cp1252) {
    return QString::fromStdString(sys::cp1252ToUtf8(cp1252));
}
std::string fromQt(const QString& s) {
    return sys::utf8ToCp1252(s.toStdString());
}

QColor toQColor(ui::TColor c) {
    ui::TColor rgb = ui::ColorToRGB(c);
    return QColor(ui::GetRValue(rgb), ui::GetGValue(rgb), ui::GetBValue(rgb));
}
ui::TColor fromQColor(const QColor& c) {
    return ui::RGB(c.red(), c.green(), c.blue());
}

QFont toQFont(const std::string& name, int size, ui::TFontStyles style) {
    QFont f(formFamily(toQt(name)));
    f.setPointSize(size > 0 ? size : 8);
    f.setBold(style & ui::fsBold);
    f.setItalic(style & ui::fsItalic);
    f.setUnderline(style & ui::fsUnderline);
    f.setStrikeOut(style & ui::fsStrikeOut);
    return f;
}
QFont toQFont(const ui::TFont& f) {
    return toQFont(f.Name(), f.Size(), f.Style());
}
QFont toQFontAt(const std::string& name, int size, ui::TFontStyles style, int ppi) {
    QFont f = toQFont(name, size, style);
    f.setPixelSize(std::max(1, int((size > 0 ? size : 8) * ppi / 72.0 + 0.5)));
    return f;
}

ui::TSize textExtent(const std::string& text, const ui::TFont& font) {
    // The text's natural width rounded up, as a label lays it out: a rounded advance can be
    // a pixel short of what the label needs.
    QFontMetrics m(toQFont(font));
    return {m.size(Qt::TextSingleLine, toQt(text)).width(), m.height()};
}

namespace {
QPen pen(const ui::CanvasOp& op) {
    if (op.penStyle == ui::psClear) return QPen(Qt::NoPen);
    QPen p(toQColor(op.penColor));
    p.setWidth(op.penWidth);
    switch (op.penStyle) {
        case ui::psDash:
            p.setStyle(Qt::DashLine);
            break;
        case ui::psDot:
            p.setStyle(Qt::DotLine);
            break;
        case ui::psDashDot:
            p.setStyle(Qt::DashDotLine);
            break;
        case ui::psDashDotDot:
            p.setStyle(Qt::DashDotDotLine);
            break;
        default:
            break;
    }
    return p;
}
QBrush brush(const ui::CanvasOp& op) {
    if (op.brushStyle == ui::bsClear) return QBrush(Qt::NoBrush);
    Qt::BrushStyle s = Qt::SolidPattern;
    switch (op.brushStyle) {
        case ui::bsHorizontal:
            s = Qt::HorPattern;
            break;
        case ui::bsVertical:
            s = Qt::VerPattern;
            break;
        case ui::bsFDiagonal:
            s = Qt::FDiagPattern;
            break;
        case ui::bsBDiagonal:
            s = Qt::BDiagPattern;
            break;
        case ui::bsCross:
            s = Qt::CrossPattern;
            break;
        case ui::bsDiagCross:
            s = Qt::DiagCrossPattern;
            break;
        default:
            break;
    }
    return QBrush(toQColor(op.brushColor), s);
}
QRect rect(const ui::TRect& r) {
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}
}  // namespace

void QtPainter::Paint(const ui::CanvasOp& op) {
    p_.save();
    p_.setPen(pen(op));
    p_.setBrush(brush(op));
    switch (op.kind) {
        case ui::CanvasOp::Line:
            p_.drawLine(op.r.Left, op.r.Top, op.r.Right, op.r.Bottom);
            break;
        case ui::CanvasOp::Rectangle:
            p_.drawRect(QRect(op.r.Left, op.r.Top, op.r.Width() - 1, op.r.Height() - 1));
            break;
        case ui::CanvasOp::FillRect:
            p_.fillRect(rect(op.r), brush(op));
            break;
        case ui::CanvasOp::FrameRect:
            p_.setPen(QPen(toQColor(op.brushColor)));
            p_.setBrush(Qt::NoBrush);
            p_.drawRect(QRect(op.r.Left, op.r.Top, op.r.Width() - 1, op.r.Height() - 1));
            break;
        case ui::CanvasOp::Ellipse:
            p_.drawEllipse(QRect(op.r.Left, op.r.Top, op.r.Width() - 1, op.r.Height() - 1));
            break;
        case ui::CanvasOp::RoundRect:
            p_.drawRoundedRect(rect(op.r), op.rx / 2.0, op.ry / 2.0);
            break;
        case ui::CanvasOp::Polyline:
        case ui::CanvasOp::Polygon: {
            QPolygon poly;
            for (const auto& pt : op.points) poly << QPoint(pt.X, pt.Y);
            if (op.kind == ui::CanvasOp::Polyline)
                p_.drawPolyline(poly);
            else
                p_.drawPolygon(poly);
            break;
        }
        case ui::CanvasOp::Text:
        case ui::CanvasOp::TextRect: {
            QFont f = fontPpi_ > 0 ? toQFontAt(op.fontName, op.fontSize, op.fontStyle, fontPpi_)
                                   : toQFont(op.fontName, op.fontSize, op.fontStyle);
            p_.setFont(f);
            QString t = toQt(op.text);
            const int ascent = QFontMetrics(f).ascent();
            // Qt turns clockwise for positive angles.
            const double turn = -double(op.fontOrientation % 3600) / 10.0;
            if (op.kind == ui::CanvasOp::Text) {
                p_.translate(op.r.Left, op.r.Top);
                p_.rotate(turn);
                if (op.brushStyle != ui::bsClear)
                    p_.fillRect(QRect(0, 0, op.r.Width(), op.r.Height()), brush(op));
                p_.setPen(toQColor(op.fontColor));
                p_.drawText(QPoint(0, ascent), t);
            } else {
                p_.setClipRect(rect(op.r));
                if (op.brushStyle != ui::bsClear) p_.fillRect(rect(op.r), brush(op));
                p_.setPen(toQColor(op.fontColor));
                if (!op.points.empty()) {
                    p_.translate(op.points[0].X, op.points[0].Y);
                    p_.rotate(turn);
                    p_.drawText(QPoint(0, ascent), t);
                } else {
                    int fl = 0;
                    fl |= (op.textFlags & ui::tfCenter)  ? Qt::AlignHCenter
                          : (op.textFlags & ui::tfRight) ? Qt::AlignRight
                                                         : Qt::AlignLeft;
                    fl |= (op.textFlags & ui::tfVCenter)  ? Qt::AlignVCenter
                          : (op.textFlags & ui::tfBottom) ? Qt::AlignBottom
                                                          : Qt::AlignTop;
                    if (op.textFlags & ui::tfWordBreak) fl |= Qt::TextWordWrap;
                    QRect box = rect(op.r);
                    if ((op.textFlags & ui::tfEndEllipsis) && !(op.textFlags & ui::tfWordBreak))
                        t = QFontMetrics(p_.font()).elidedText(t, Qt::ElideRight, box.width());
                    if (op.fontOrientation % 3600 != 0) {
                        // Laid out in the rectangle turned about its centre (sides swapped near
                        // upright).
                        const int quarter = ((op.fontOrientation % 3600 + 3600 + 450) / 900) % 2;
                        const QSize sz = quarter ? box.size().transposed() : box.size();
                        p_.translate(QRectF(box).center());
                        p_.rotate(turn);
                        box = QRect(-sz.width() / 2, -sz.height() / 2, sz.width(), sz.height());
                    }
                    p_.drawText(box, fl, t);
                }
            }
            break;
        }
        case ui::CanvasOp::Pixel:
            p_.setPen(toQColor(op.penColor));
            p_.drawPoint(op.r.Left, op.r.Top);
            break;
        case ui::CanvasOp::Draw:
        case ui::CanvasOp::StretchDraw:
            if (op.bitmap) p_.drawImage(rect(op.r), renderBitmap(*op.bitmap));
            break;
        case ui::CanvasOp::Clear:
            break;
        case ui::CanvasOp::Page:
            if (op.page) paintPage(p_, *op.page, QRectF(rect(op.r)));
            break;
    }
    p_.restore();
}

ui::TSize QtPainter::TextExtent(const std::string& text, const ui::TFont& font) {
    return textExtent(text, font);
}

void paintPage(QPainter& p, const ui::PageRecord& page, const QRectF& target) {
    if (page.Width <= 0 || page.Height <= 0) return;
    p.save();
    p.translate(target.topLeft());
    p.scale(target.width() / page.Width, target.height() / page.Height);
    p.setClipRect(QRect(0, 0, page.Width, page.Height));
    QtPainter qp(p, page.PpiY);
    for (const auto& op : page.Ops) qp.Paint(op);
    p.restore();
}

QImage renderBitmap(const ui::TBitmap& b) {
    if (b.Empty()) return QImage();
    QImage img(b.Width(), b.Height(), QImage::Format_ARGB32);
    const auto& px = b.Raster();
    if (px.size() == size_t(b.Width()) * size_t(b.Height())) {
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x)
                img.setPixel(x, y, px[size_t(y) * size_t(b.Width()) + size_t(x)]);
    } else
        img.fill(Qt::white);
    QPainter p(&img);
    QtPainter qp(p);
    for (const auto& op : b.Ops()) qp.Paint(op);
    return img;
}

}  // namespace ui_qt
