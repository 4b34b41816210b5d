#pragma once
// The flat interface of the Gauss histogram window: create and free it, register its data
// source, hand it a channel's histogram, show it.

#include <array>
#include <cstdint>
#include <vector>

#include "forms.h"

class Tf_gausshist : public ui::TForm {
public:
    explicit Tf_gausshist(ui::TComponent* owner);

    struct Source {
        int32_t anz = 0;
        ui::TColor col = ui::clBlack;
        std::vector<float> px, py, pgp;
    };
    std::array<Source, 3> sources;
    void (*callbackprocvar)() = nullptr;
    bool callbackset = false;
};

extern Tf_gausshist* f_gauss;

void gauss_create();
void gauss_free();
void gauss_setcallbackproc(void (*callback)());
// Channel nr (1 to 3): 1 without window, 3 when the colour was not taken, 0 when the point
// count is anz afterwards, 2 otherwise.
int32_t gauss_setsource(int32_t nr, int32_t anz, ui::TColor col, const float* px, const float* py);
int32_t gauss_setsource2024(int32_t nr, int32_t anz, ui::TColor col, const float* px, const float* py,
                            const float* pgp);
void gauss_show(int32_t an);
// Asks the data source for the channels' histograms.
void gauss_refresh();
