/*
 * Wraps the single window f_gauss in free functions that create and free it, register a callback
 * and load a channel. Three more functions show, refresh and read the window for the layers below,
 * which reach them through entries filled during static initialization. Until gauss_create has
 * run, the loaders return 1 and the channel entry gives null.
 */
#include "gauss_dll.h"

#include "forms.h"

Tf_gausshist* f_gauss = nullptr;

void gauss_create() {
    if (!f_gauss) f_gauss = ui::Application::CreateForm<Tf_gausshist>(nullptr);
}

void gauss_free() {
    Tf_gausshist* g = f_gauss;
    // Cleared first, so that whatever Hide or Free sets off already finds no window.
    f_gauss = nullptr;
    if (g) {
        g->Hide();
        ui::Free(g);
    }
}

void gauss_setcallbackproc(void (*callback)()) {
    callbackprocvar = callback;
    if (f_gauss) f_gauss->callbackset = callback != nullptr;
}

namespace {

// Reads the channel back after a load: 3 for another colour, 2 for another class count, else 0. It
// uses f_gauss unchecked, so callers test it first.
int32_t taken(int32_t nr, int32_t anz, ui::TColor col) {
    const dat_rec& d = f_gauss->ch(nr);
    if (d.col != uint32_t(col)) return 3;
    return d.datanz == anz ? 0 : 2;
}

}  // namespace

int32_t gauss_setsource2024(int32_t nr, int32_t anz, ui::TColor col, const float* px,
                            const float* py, const float* pgp, int32_t srclen) {
    if (!f_gauss) return 1;
    if (nr < 1 || nr > 3 || anz < 0 || !px || !py) return 2;
    f_gauss->set_source2024(nr, anz, py, px, pgp, col, srclen < 0 ? anz : srclen);
    return taken(nr, anz, col);
}

int32_t gauss_setsource(int32_t nr, int32_t anz, ui::TColor col, const float* px, const float* py,
                        int32_t srclen) {
    if (!f_gauss) return 1;
    if (nr < 1 || nr > 3 || anz < 0 || !px || !py) return 2;
    f_gauss->set_source(nr, anz, py, px, col, srclen < 0 ? anz : srclen);
    return taken(nr, anz, col);
}

static void fill_gauss_show(int32_t an) {
    if (!f_gauss) return;
    if (an != 0) {
        f_gauss->Show();
        f_gauss->BringToFront();  // a shown window may lie behind the screens
    } else
        f_gauss->Hide();
}

static void fill_gauss_refresh() {
    if (f_gauss) f_gauss->b_refreshClick(nullptr);
}

static const dat_rec* fill_gauss_channel(int32_t nr) {
    if (!f_gauss) return nullptr;
    return &f_gauss->ch(nr);
}

// The entries this unit fills for the layers below it.
[[maybe_unused]] static const bool kEntriesFilled =
    (gauss_show_entry.fill = &fill_gauss_show, gauss_refresh_entry.fill = &fill_gauss_refresh,
     gauss_channel_entry.fill = &fill_gauss_channel, true);
