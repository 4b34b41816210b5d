/*
 * Hands the bitmap to the preview unit and returns its answer.
 */
#include "mv_special.h"

#include "uf_preview.h"

namespace mv_special {

bool myprint_bmp(const ui::TBitmap& bmp) {
    return uf_preview::preview_print(bmp);
}

}  // namespace mv_special
