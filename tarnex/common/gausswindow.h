#pragma once
// The flat interface of the Gauss histogram window: create and free it, register its data
// source, hand it a channel's histogram, show it and refresh it, read a channel back.

#include <cstdint>

#include "gaussrecord.h"
#include "seam.h"
#include "ui_types.h"

void gauss_create();
void gauss_free();
void gauss_setcallbackproc(void (*callback)());
// Channel nr (1 to 3) takes anz classes of a source whose arrays hold srclen values (anz when
// not given): 1 without window, 3 when the colour was not taken, 0 when the point count is
// anz afterwards, 2 otherwise.
int32_t gauss_setsource(int32_t nr, int32_t anz, ui::TColor col, const float* px, const float* py,
                        int32_t srclen = -1);
int32_t gauss_setsource2024(int32_t nr, int32_t anz, ui::TColor col, const float* px,
                            const float* py, const float* pgp, int32_t srclen = -1);
inline constinit seam<void(int32_t)> gauss_show_entry{};
SEAM_LISTED(gauss_show_entry);
inline void gauss_show(int32_t an) {
    gauss_show_entry(an);
}
// Re-reads the data source, recomputes and redraws the window.
inline constinit seam<void()> gauss_refresh_entry{};
SEAM_LISTED(gauss_refresh_entry);
inline void gauss_refresh() {
    gauss_refresh_entry();
}
// Channel nr (1 to 3) of the window; null without the window.
inline constinit seam<const dat_rec*(int32_t)> gauss_channel_entry{};
SEAM_LISTED(gauss_channel_entry);
inline const dat_rec* gauss_channel(int32_t nr) {
    return gauss_channel_entry(nr);
}
