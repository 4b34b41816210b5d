#pragma once
// Canvas operations painted with QPainter, and model bitmaps rendered into images.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include "graphics.h"
#include "printers.h"

namespace ui_qt {

QString toQt(const std::string& cp1252);
std::string fromQt(const QString& s);
QColor toQColor(ui::TColor c);
ui::TColor fromQColor(const QColor& c);
QFont toQFont(const ui::TFont& f);
QFont toQFont(const std::string& name, int size, ui::TFontStyles style);

class QtPainter : public ui::Painter {
  public:
    explicit QtPainter(QPainter& p) : p_(p) {}
    // Fonts in points of a recording at fontPpi, given as pixel sizes (0: the device's points).
    QtPainter(QPainter& p, int fontPpi) : p_(p), fontPpi_(fontPpi) {}
    void Paint(const ui::CanvasOp& op) override;
    ui::TSize TextExtent(const std::string& text, const ui::TFont& font) override;

  private:
    QPainter& p_;
    int fontPpi_ = 0;
};

// A recorded page stretched into the target rectangle of the painter's device.
void paintPage(QPainter& p, const ui::PageRecord& page, const QRectF& target);
// A font at a resolution: its point size as pixels at ppi.
QFont toQFontAt(const std::string& name, int size, ui::TFontStyles style, int ppi);

// The bitmap as an image (its raster, else its recorded drawing on white).
QImage renderBitmap(const ui::TBitmap& b);
ui::TSize textExtent(const std::string& text, const ui::TFont& font);

}  // namespace ui_qt
