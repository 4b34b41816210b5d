#pragma once
// The Gauss fit of a bubble-size histogram, its goodness, the dispersion of a histogram around
// a mean and a channel's statistics.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gaussrecord.h"
#include "mv_mathe.h"

// The lowest observed value that counts in my_chi.
extern double Yug;

// Mean of (observed - model)^2 over the points 1 to n whose observed value is at least lower;
// +infinity when there is none. Both arrays are indexed 1 to n.
double Chi_quad(int32_t n, const double* observed, const double* model, double lower);
// Sets and returns gr.chisquare for the current parameters with model fktnr.
double my_chi(int32_t fktnr, gauss_rec& gr);
// Standard deviation and standard error around my, each point's size counted round(ya) times;
// both -1 with fewer than two bubbles.
void calc_SDs(float my, const gauss_rec& gr, float& ESD, float& SEM, int32_t& n);

// Takes anz classes of a source holding srclen values per array: what the source holds of
// the first anz + 10 values, the rest zero. pgp (10 values) or null.
void set_source(dat_rec& d, int32_t anz, const float* py, const float* px, int32_t srclen,
                uint32_t col, const float* pgp = nullptr);
// Rebuilds the fit input from the classes inside bereich (bounds inclusive) counting at least Yug.
void set_gauss_daten(dat_rec& d);
// Sets gryint to the sum of the fit input counts; true when it is above 0.
bool check_datarr(dat_rec& d);
// Statistics of the classes 0 to datanz + 1; the quantile levels q1, q2 in %. chw is the
// class width used when the source gave no parameter block.
stat_rec calc_stat(dat_rec& d, double q1, double q2, double chw);
// Percentages of the counted bubbles below, inside and above curpos.
void calc_range(dat_rec& d);
// Sum of the first n counts whose size lies in [ug, og].
double counts(int32_t n, double ug, double og, const float* py, const float* px);

namespace ui {
class TMemo;
}

// The evaluation choices of the Gauss histogram window.
struct gauss_modes {
    int32_t rg_function = 0;     // 0 statistics ... 7 percentile middle
    int32_t rg_my = 0;           // 0: mu2 = mu1 * 2, 1: mu2 = mu1 / 2
    bool cb_single = true;       // sample the single peaks too
    bool cb_mrfit = false;       // modes 5 to 7 fit 3 parameters (else statistics)
    int32_t rg_meanrek = 2;      // start of the recursive mean: lower half, all, upper half
    double ev_mrprozwidth = 50;  // %
    double ev_mrprozcancel = 0;  // %
    double evp_quantil1 = 75;    // % of the percentile middle
    std::array<double, 2> evp_quantil2{25, 75};
    ui::TMemo* memo = nullptr;            // the fit log
    std::string* l_rechtsoben = nullptr;  // the percentage lines of modes 5 and 7
};

// Runs the fit on gr with model fktnr; a call while a fit runs returns at once.
void fit_gausspara(int32_t fktnr, gauss_rec& gr, const gauss_modes& m);
// True while fit_gausspara runs (the window's "cancel fit" is enabled).
bool gauss_fit_running();
// Evaluates channel ch (1 to 3) with mode fktnr; neu builds fresh start values.
void calc_grs(dat_rec& d, int32_t ch, int32_t fktnr, bool neu, const gauss_modes& m);
// Dispersion of the channel's fit input around my: whole range, below and above my.
void calc_varianzen(dat_rec& d, double my);
// Samples the fitted curves of a channel into yp (and yp1 to yp3 with single peaks).
void show_daten(dat_rec& d, const gauss_modes& m);
// Fills py at the sizes xws from gr's model fktnr inside the channel's range.
void para_to_daten(const dat_rec& d, bool alles, std::vector<float>& py, gauss_rec& gr,
                   int32_t fktnr);
