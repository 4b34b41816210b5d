#pragma once
// Signatures of what a scope shows, so the view redraws a plot only when something it draws
// changed, and lays out its axes again only when a range, a caption or the size changed.

#include <cstdint>

#include "scope.h"

namespace ui_qt {

// The axes: ranges shown, captions, tick and scale settings, the title, the plot's size.
uint64_t scopeLayoutSignature(ui::TScope& s, int width, int height);
// Everything drawn but the channels' points, the cursors and the marks: the layout signature,
// every channel's look, colours and interaction settings. While it holds, new points, cursors
// or marks redraw the curves' layer alone.
uint64_t scopeLookSignature(ui::TScope& s, uint64_t layout);
// Cursors and their links.
uint64_t scopeCursorsSignature(ui::TScope& s);
// The marks.
uint64_t scopeMarksSignature(ui::TScope& s);
// The visible channels' points.
uint64_t scopePointsSignature(ui::TScope& s);

}  // namespace ui_qt
