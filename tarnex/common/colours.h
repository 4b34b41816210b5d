/*
 * Packs colour components into single integers at compile time, so the constants work in constant
 * expressions and, being inline, have one definition however many units include them.
 */
#pragma once
// The program's colours and the buttons' margin, shared by the screens and the engine.

#include <cstdint>

#include "graphics.h"

// Program colours (blue-green-red values), given as red, green, blue.
inline constexpr int32_t rgb(int r, int g, int b) {
    // Red lands in the lowest byte: rgb(249, 81, 42) gives 0x2A51F9. Nothing is masked, so each
    // part must be 0 to 255; a larger one would spill into the next colour's bits.
    return r | (g << 8) | (b << 16);
}
inline constexpr int32_t cwarn = rgb(249, 81, 42);
inline constexpr int32_t cfilter = rgb(255, 0, 255);
inline constexpr int32_t cback = rgb(34, 34, 34);
inline constexpr int32_t cfont = rgb(204, 204, 204);
inline constexpr int32_t cedit = rgb(255, 255, 255);
// The one colour here not packed by rgb; its value follows the ui constant.
inline constexpr int32_t col_selected = ui::clActiveCaption;
inline constexpr int32_t col_fixed = rgb(192, 192, 192);
inline constexpr int32_t col_marked = rgb(0, 128, 128);
inline constexpr int32_t butcol = rgb(178, 189, 198);
inline constexpr int32_t cola1 = rgb(0, 128, 192);
inline constexpr int32_t cola2 = rgb(255, 0, 0);
inline constexpr int32_t cola3 = rgb(0, 128, 0);
inline constexpr int32_t cola4 = rgb(255, 255, 0);
inline constexpr int32_t colb1 = rgb(0, 128, 255);
inline constexpr int32_t colb2 = rgb(255, 128, 128);
inline constexpr int32_t colb3 = rgb(0, 64, 0);
inline constexpr int32_t colb4 = rgb(128, 128, 0);
// These follow the cola set, so a change there changes both; the colb set stands apart.
inline constexpr int32_t colc1 = cola1, colc2 = cola2, colc3 = cola3, colc4 = cola4;
inline constexpr int32_t butmargin = 10;
