#include "u_gauss.h"

#include <cmath>
#include <limits>

#include "u_gaussfit.h"

double Yug = 0;

double Chi_quad(int32_t n, const double* observed, const double* model, double lower) {
    double sum = 0;
    int32_t cnt = 0;
    for (int32_t i = 1; i <= n; ++i) {
        if (!(observed[i] >= lower)) continue;
        const double d = observed[i] - model[i];
        sum += d * d;
        ++cnt;
    }
    if (cnt == 0) return std::numeric_limits<double>::infinity();
    return sum / cnt;
}

double my_chi(int32_t fktnr, gauss_rec& gr) {
    static std::array<double, gauss_maxpkt + 1> yn;
    std::array<double, 9> dyda{};
    set_funk_nr(fktnr);
    const int32_t n = std::min(std::max(gr.pktanz, 0), gauss_maxpkt);
    for (int32_t i = 1; i <= n; ++i) yn[size_t(i)] = funcs(gr.xa[size_t(i)], gr.para, dyda, gr.panz);
    gr.chisquare = Chi_quad(n, gr.ya.data(), yn.data(), Yug);
    return gr.chisquare;
}

void calc_SDs(float my, const gauss_rec& gr, float& ESD, float& SEM, int32_t& n) {
    ESD = -1;
    SEM = -1;
    n = 0;
    double sum = 0;
    const int32_t pk = std::min(std::max(gr.pktanz, 0), gauss_maxpkt);
    for (int32_t i = 1; i <= pk; ++i) {
        const float x = static_cast<float>(gr.xa[size_t(i)]);
        const double cnt = std::nearbyint(gr.ya[size_t(i)]);
        if (!(cnt >= 1)) continue;
        const double d = double(x) - double(my);
        sum += d * d * cnt;
        n += static_cast<int32_t>(cnt);
    }
    if (n > 1) {
        ESD = static_cast<float>(std::sqrt(sum / (n - 1)));
        SEM = static_cast<float>(ESD / std::sqrt(double(n)));
    }
}
