#pragma once
// Signatures of what a scope shows, so the view redraws a plot only when something it draws
// changed, and lays out its axes again only when a range, a caption or the size changed.

#include <cstdint>

#include "scope.h"

namespace ui_qt {

// The axes: ranges shown, captions, tick and scale settings, the title, the plot's size.
uint64_t scopeLayoutSignature(ui::TScope& s, int width, int height);
// Everything drawn: the layout signature, every channel's points and look, cursors, marks,
// colours and interaction settings.
uint64_t scopeContentSignature(ui::TScope& s, uint64_t layout);

}  // namespace ui_qt
