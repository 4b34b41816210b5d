#pragma once
// Reading a window picture written by the Qt view.

#include <QImage>
#include <QWidget>
#include <algorithm>

#include "ui.h"
#include "ui_qt.h"

// Pixels of a control's area in the picture of its window `form` that are not the control's
// background.
inline int DrawnPixels(const QImage& img, const ui::TControl& c, const ui::TControl* form) {
    QWidget* w = ui_qt::widgetOf(&c);
    QWidget* top = ui_qt::widgetOf(form);
    if (!w || !top) return 0;
    const QRect r(w->mapTo(top->window(), QPoint(0, 0)), w->size());
    const QColor bg = img.pixelColor(r.left() + 2, r.top() + 2);
    int n = 0;
    for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x)
            if (img.pixelColor(x, y) != bg) ++n;
    return n;
}
