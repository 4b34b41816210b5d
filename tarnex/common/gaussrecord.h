#pragma once
// The records of the Gauss histogram window: a fit, a histogram's statistics and one channel.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t gauss_maxpkt = 16384;  // points of a record, index 1 to gauss_maxpkt

struct gauss_rec {
    int32_t pktanz = 0;                         // number of points n
    std::array<double, gauss_maxpkt + 1> xa{};  // sizes, index 1 to n
    std::array<double, gauss_maxpkt + 1> ya{};  // counts or volumes, index 1 to n
    double dx = 0;                              // class width
    int32_t panz = 0;                           // model parameters: 3 per peak
    int32_t pfit = 0;                           // the first pfit parameters are fitted
    // Per peak k (1 to 3): sigma, mean, amplitude at para[3k-3], para[3k-2], para[3k-1].
    std::array<double, 9> para{};
    double chisquare = 0;
    float esd = 0, esdl = 0, esdr = 0, my = 0, SEM = 0;
    int32_t SDn = 0;
    std::string text;
};

// Statistics of one channel's histogram.
struct stat_rec {
    double mean = 0, stdev = 0, summe = 0, maxvalue = 0, maxyvalue = 0;
    int32_t count = 0;
    double flaeche = 0, q25 = 0, q50 = 0, q75 = 0, meanrek = 0, meanrekproz = 0;
};

// One channel of the Gauss histogram window.
struct dat_rec {
    bool an = false;
    int32_t datanz = 0;  // classes delivered
    int32_t xsanz = 0;   // points of the curve arrays
    uint32_t col = 0;
    std::array<double, 2> bereich{0, 2000};  // size range of fits and statistics (um)
    std::array<double, 2> curpos{0, 2000};   // range used by the last calculation
    stat_rec stat;
    gauss_rec gr;
    float gryint = 0;           // sum of the fit input counts
    std::vector<float> xw, yh;  // sizes and counts, datanz + 10 entries
    std::vector<float> xw_shift, xws, yp, yp1, yp2, yp3;
    float prunder = 0, prin = 0, prover = 0;
    // Parameter block of the newer source (10 entries or empty): [1] bubbles above the size
    // limit, [2] total count, [4] size limit, [5] class width.
    std::vector<float> gausspara;
};
