/*
 * Keeps one form, reached through f_gauss and created hidden, that stores the points of three
 * channels and a callback. gauss_create comes first: without the form the setters, gauss_show and
 * gauss_refresh change nothing.
 */
#include "gauss_dll.h"

Tf_gausshist* f_gauss = nullptr;

Tf_gausshist::Tf_gausshist(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("f_gauss");
    SetCaption("gauss fit");
    SetBounds(0, 0, 900, 600);
    SetVisible(false);
}

void gauss_create() {
    if (!f_gauss) f_gauss = new Tf_gausshist(nullptr);
}

void gauss_free() {
    Tf_gausshist* g = f_gauss;
    // Cleared before the window goes, so a call arriving while it hides or is destroyed finds no
    // window.
    f_gauss = nullptr;
    if (g) {
        g->Hide();
        delete g;
    }
}

void gauss_setcallbackproc(void (*callback)()) {
    if (!f_gauss) return;
    f_gauss->callbackprocvar = callback;
    f_gauss->callbackset = callback != nullptr;
}

int32_t gauss_setsource2024(int32_t nr, int32_t anz, ui::TColor col, const float* px, const float* py,
                            const float* pgp) {
    if (!f_gauss) return 1;
    // Both pointers must be non-null even for anz 0, which empties the channel.
    if (nr < 1 || nr > 3 || anz < 0 || !px || !py) return 2;
    Tf_gausshist::Source& s = f_gauss->sources[static_cast<size_t>(nr - 1)];
    s.col = col;
    s.px.assign(px, px + anz);
    s.py.assign(py, py + anz);
    s.pgp.clear();
    // A non-null pgp must point to at least 11 floats, whatever anz is.
    if (pgp) s.pgp.assign(pgp, pgp + 11);
    s.anz = anz;
    if (s.col != col) return 3;
    return s.anz == anz ? 0 : 2;
}

int32_t gauss_setsource(int32_t nr, int32_t anz, ui::TColor col, const float* px, const float* py) {
    return gauss_setsource2024(nr, anz, col, px, py, nullptr);
}

void gauss_show(int32_t an) {
    if (!f_gauss) return;
    if (an != 0) f_gauss->Show();
    else f_gauss->Hide();
}

void gauss_refresh() {
    if (f_gauss && f_gauss->callbackprocvar) f_gauss->callbackprocvar();
}
