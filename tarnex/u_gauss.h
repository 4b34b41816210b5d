#pragma once
// The record of a Gauss fit of a bubble-size histogram, its goodness and the dispersion of a
// histogram around a mean.

#include <array>
#include <cstdint>
#include <string>

constexpr int32_t gauss_maxpkt = 16384;  // points of a record, index 1 to gauss_maxpkt

struct gauss_rec {
    int32_t pktanz = 0;                          // number of points n
    std::array<double, gauss_maxpkt + 1> xa{};  // sizes, index 1 to n
    std::array<double, gauss_maxpkt + 1> ya{};  // counts or volumes, index 1 to n
    double dx = 0;                               // class width
    int32_t panz = 0;                            // model parameters: 3 per peak
    int32_t pfit = 0;                            // the first pfit parameters are fitted
    // Per peak k (1 to 3): sigma, mean, amplitude at para[3k-3], para[3k-2], para[3k-1].
    std::array<double, 9> para{};
    double chisquare = 0;
    float esd = 0, esdl = 0, esdr = 0, my = 0, SEM = 0;
    int32_t SDn = 0;
    std::string text;
};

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
