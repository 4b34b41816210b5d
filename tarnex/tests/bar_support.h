#pragma once
// Where the view shows a bar's buttons: their rectangles on the window, to see them apart.

#include <QRect>
#include <QWidget>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "controls.h"
#include "ui_qt.h"

// The visible buttons of a bar, top down, each with its caption and rectangle on the window.
inline std::vector<std::pair<std::string, QRect>> shownButtons(const ui::TWinControl* bar) {
    std::vector<std::pair<std::string, QRect>> v;
    for (ui::TControl* c : bar->ControlList()) {
        QWidget* w = ui_qt::widgetOf(c);
        if (!w || !w->isVisible() || c->Caption().empty()) continue;
        v.emplace_back(c->Caption(), QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()));
    }
    std::sort(v.begin(), v.end(),
              [](const auto& a, const auto& b) { return a.second.top() < b.second.top(); });
    return v;
}

// What runs together in a bar: buttons of `buttons` (top down) that overlap or lie closer than
// `least` pixels below each other, or reach out of `room`.
inline std::vector<std::string> runTogether(
    const std::vector<std::pair<std::string, QRect>>& buttons, const QRect& room, int least) {
    std::vector<std::string> out;
    const auto where = [](const std::pair<std::string, QRect>& b) {
        return "\"" + b.first + "\" " + std::to_string(b.second.top()) + ".." +
               std::to_string(b.second.bottom());
    };
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (!room.contains(buttons[i].second)) out.push_back(where(buttons[i]) + " leaves its bar");
        for (size_t k = i + 1; k < buttons.size(); ++k)
            if (buttons[i].second.intersects(buttons[k].second))
                out.push_back(where(buttons[i]) + " over " + where(buttons[k]));
        if (i + 1 < buttons.size() &&
            buttons[i + 1].second.top() - buttons[i].second.bottom() - 1 < least)
            out.push_back(where(buttons[i]) + " touches " + where(buttons[i + 1]));
    }
    return out;
}
