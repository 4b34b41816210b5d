/*
 * Prepares a class histogram for a Gauss fit and computes its key figures. set_source loads a
 * dat_rec; set_gauss_daten then filters it into the 1-based fit record that check_datarr, my_chi
 * and calc_SDs read, while calc_stat and calc_range work on the 0-based source arrays. Yug is
 * shared: it decides both which points enter the record and which count in the goodness, so
 * changing it calls for a new set_gauss_daten.
 */
#include "u_gauss.h"

#include <cmath>
#include <algorithm>
#include <limits>

#include "u_gaussfit.h"

double Yug = 0;

double Chi_quad(int32_t n, const double* observed, const double* model, double lower) {
    double sum = 0;
    int32_t cnt = 0;
    for (int32_t i = 1; i <= n; ++i) {
        // The negated comparison also drops a NaN count. Observed 3 and 5 against model 2 and 7
        // give (1 + 4) / 2 = 2.5.
        if (!(observed[i] >= lower)) continue;
        const double d = observed[i] - model[i];
        sum += d * d;
        ++cnt;
    }
    if (cnt == 0) return std::numeric_limits<double>::infinity();
    return sum / cnt;
}

double my_chi(int32_t fktnr, gauss_rec& gr) {
    // The static buffer keeps some 128 KiB off the stack but is shared by all calls, so my_chi
    // must not run in two threads at once.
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
        // Halves round to even in the default rounding mode, so 0.5 counts as 0 and is skipped,
        // 1.5 as 2. Sizes 10 and 12, once each around my = 11, give sum 2, n 2, ESD 1.414 and SEM
        // 1.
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

void set_source(dat_rec& d, int32_t anz, const float* py, const float* px, int32_t srclen, uint32_t col,
                const float* pgp) {
    anz = std::max(anz, 0);
    d.datanz = anz;
    d.col = col;
    // The ten spare entries give calc_stat its classes n and n + 1. With anz 100 and srclen 105,
    // 105 values are copied and the last five stay zero.
    const size_t len = size_t(anz) + 10;
    d.xw.assign(len, 0.0f);
    d.yh.assign(len, 0.0f);
    const size_t have = std::min(len, size_t(std::max(srclen, 0)));
    if (px) std::copy(px, px + have, d.xw.begin());
    if (py) std::copy(py, py + have, d.yh.begin());
    if (pgp) d.gausspara.assign(pgp, pgp + 10);
    else d.gausspara.clear();
}

void set_gauss_daten(dat_rec& d) {
    gauss_rec& g = d.gr;
    g.xa.fill(0);
    g.ya.fill(0);
    int32_t n = 0;
    for (int32_t j = 0; j < d.datanz && n < gauss_maxpkt; ++j) {
        const double x = d.xw[size_t(j)];
        const double y = d.yh[size_t(j)];
        if (x < d.bereich[0] || x > d.bereich[1] || !(y >= Yug)) continue;
        ++n;
        g.xa[size_t(n)] = x;
        g.ya[size_t(n)] = y;
    }
    g.pktanz = n;
    // The width comes from the first two source classes, whether or not they lie in the range;
    // without points the old dx stays.
    if (n >= 1 && d.xw.size() >= 2) g.dx = double(d.xw[1]) - double(d.xw[0]);
}

bool check_datarr(dat_rec& d) {
    double s = 0;
    for (int32_t i = 1; i <= d.gr.pktanz; ++i) s += d.gr.ya[size_t(i)];
    d.gryint = static_cast<float>(s);
    return d.gryint > 0;
}

stat_rec calc_stat(dat_rec& d, double q1, double q2, double chw) {
    stat_rec st;
    o_stat destat;
    destat.ResetValues();
    const int32_t n = d.datanz;
    if (n <= 0 || d.yh.size() < size_t(n) + 2 || d.xw.size() < size_t(n) + 2) return st;
    const bool block = d.gausspara.size() >= 6;
    double limit = 0, width = chw, total = 0;
    if (block) {
        d.yh[size_t(n) + 1] = d.gausspara[1];
        limit = std::nearbyint(d.gausspara[4]);
        width = d.gausspara[5];
        total = d.gausspara[2];
    } else {
        // Without a block: nothing above the limit, the largest class size as limit.
        d.yh[size_t(n) + 1] = 0;
        limit = *std::max_element(d.xw.begin(), d.xw.begin() + n);
        for (int32_t i = 0; i < n; ++i) total += d.yh[size_t(i)];
    }
    double maxy = 0;
    for (int32_t i = 0; i <= n + 1; ++i) {
        const double x = std::min<double>(d.xw[size_t(i)], limit);
        const double y = d.yh[size_t(i)];
        st.flaeche += y * width;
        maxy = std::max(maxy, y);
        // Only whole counts reach destat: y = 2.7 adds x twice, though flaeche above takes the
        // full 2.7.
        for (int64_t k = 1; k <= y; ++k) destat.NextValue(x);
    }
    st.count = destat.Count();
    st.mean = st.count > 0 ? destat.MeanValue() : 0;
    st.stdev = st.count > 1 ? destat.StandardDeviation() : 0;
    st.summe = destat.Sum();
    st.maxvalue = st.count > 0 ? destat.MaxValue() : 0;
    st.maxyvalue = maxy;
    // Quantiles: cumulative counts from class 1; a level no class reaches takes the last class.
    const double levels[3] = {q1 / 100 * total, 0.5 * total, q2 / 100 * total};
    int32_t idx[3] = {-1, -1, -1};
    double cum = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (i > 0) cum += d.yh[size_t(i)];
        for (int l = 0; l < 3; ++l)
            if (idx[l] < 0 && cum >= levels[l]) idx[l] = i;
        if (idx[2] > 0) break;
    }
    double* q[3] = {&st.q25, &st.q50, &st.q75};
    for (int l = 0; l < 3; ++l) *q[l] = d.xw[size_t(idx[l] < 0 ? n - 1 : idx[l])];
    return st;
}

void calc_range(dat_rec& d) {
    double below = 0, inside = 0, above = 0;
    for (int32_t i = 0; i < d.datanz; ++i) {
        // Unlike in counts below, sizes are rounded before the comparison. A size equal to a
        // cursor is inside in both.
        const double x = std::nearbyint(d.xw[size_t(i)]);
        const double y = std::nearbyint(d.yh[size_t(i)]);
        if (x < d.curpos[0]) below += y;
        else if (x > d.curpos[1]) above += y;
        else inside += y;
    }
    const double total = below + inside + above;
    d.prunder = d.prin = d.prover = 0;
    if (total != 0) {
        d.prunder = float(below * 100 / total);
        d.prin = float(inside * 100 / total);
        d.prover = float(above * 100 / total);
    }
}

double counts(int32_t n, double ug, double og, const float* py, const float* px) {
    double s = 0;
    for (int32_t i = 0; i < n; ++i)
        if (px[i] >= ug && px[i] <= og) s += py[i];
    return s;
}
