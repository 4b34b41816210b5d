#pragma once
// Printing a bitmap (the image of a window) through the print preview.

#include "graphics.h"

namespace mv_special {

// True when the bitmap was printed.
bool myprint_bmp(const ui::TBitmap& bmp);

}  // namespace mv_special
