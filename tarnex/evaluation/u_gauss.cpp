/*
 * Evaluates one channel of a size histogram: statistics, one to three fitted peaks, or an
 * evaluation inside a window around a mean. calc_grs drives it and calls itself, since the fits
 * take their start values from a simpler mode. set_source loads the classes and set_gauss_daten
 * packs those inside bereich into gr. The fit, my_chi and calc_SDs read only that packed copy, so
 * a change of bereich needs a new set_gauss_daten. The fit records and the running flag are shared
 * by all channels.
 */
#include "u_gauss.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

#include "mv_ostrings.h"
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

// Leaves fktnr selected as the global model, and funcs may replace parameters in gr by their
// absolute values. The static buffer is shared by all calls.
double my_chi(int32_t fktnr, gauss_rec& gr) {
    static std::array<double, gauss_maxpkt + 1> yn;
    std::array<double, 9> dyda{};
    set_funk_nr(fktnr);
    const int32_t n = std::min(std::max(gr.pktanz, 0), gauss_maxpkt);
    for (int32_t i = 1; i <= n; ++i)
        yn[size_t(i)] = funcs(gr.xa[size_t(i)], gr.para, dyda, gr.panz);
    gr.chisquare = Chi_quad(n, gr.ya.data(), yn.data(), Yug);
    return gr.chisquare;
}

// Sizes 10 and 20 with two counts each around my = 15 give a sum of 100 and n = 4, so ESD is
// sqrt(100 / 3), about 5.77, and SEM is half of that.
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

void set_source(dat_rec& d, int32_t anz, const float* py, const float* px, int32_t srclen,
                uint32_t col, const float* pgp) {
    anz = std::max(anz, 0);
    d.datanz = anz;
    d.col = col;
    // calc_stat reads two entries beyond the classes and writes the count above the limit into the
    // second, so the arrays must be longer than anz.
    const size_t len = size_t(anz) + 10;
    d.xw.assign(len, 0.0f);
    d.yh.assign(len, 0.0f);
    const size_t have = std::min(len, size_t(std::max(srclen, 0)));
    if (px) std::copy(px, px + have, d.xw.begin());
    if (py) std::copy(py, py + have, d.yh.begin());
    if (pgp)
        d.gausspara.assign(pgp, pgp + 10);
    else
        d.gausspara.clear();
}

void set_gauss_daten(dat_rec& d) {
    gauss_rec& g = d.gr;
    g.xa.fill(0);
    g.ya.fill(0);
    int32_t n = 0;
    for (int32_t j = 0; j < d.datanz && n < gauss_maxpkt; ++j) {
        const double x = d.xw[size_t(j)];
        const double y = d.yh[size_t(j)];
        // Points are packed from index 1 without gaps, so point n need not be class n - 1. A NaN
        // count fails the last test and is left out.
        if (x < d.bereich[0] || x > d.bereich[1] || !(y >= Yug)) continue;
        ++n;
        g.xa[size_t(n)] = x;
        g.ya[size_t(n)] = y;
    }
    g.pktanz = n;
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
        // The block's count above the limit goes into the spare entry; the clipping below then
        // books it at no more than the limit.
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
        // Whole units only; a value no count can be (a damaged file) counts for nothing.
        if (!(y <= double(std::numeric_limits<int32_t>::max() - destat.Count()))) continue;
        // Bubbles are fed singly, so the time grows with the counts. A count of 2.7 feeds two
        // bubbles but adds its full 2.7 to the area above.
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
        // With q1 = 25 and total = 200 the level is 50; counts of 30 and 30 in classes 1 and 2
        // reach it at class 2. Class 0 adds nothing to cum.
        if (i > 0) cum += d.yh[size_t(i)];
        for (int l = 0; l < 3; ++l)
            if (idx[l] < 0 && cum >= levels[l]) idx[l] = i;
        // Expects q2 to give the highest level: a level still open here would take the last class.
        if (idx[2] > 0) break;
    }
    double* q[3] = {&st.q25, &st.q50, &st.q75};
    for (int l = 0; l < 3; ++l) *q[l] = d.xw[size_t(idx[l] < 0 ? n - 1 : idx[l])];
    return st;
}

void calc_range(dat_rec& d) {
    double below = 0, inside = 0, above = 0;
    for (int32_t i = 0; i < d.datanz; ++i) {
        const double x = std::nearbyint(d.xw[size_t(i)]);
        const double y = std::nearbyint(d.yh[size_t(i)]);
        if (x < d.curpos[0])
            below += y;
        else if (x > d.curpos[1])
            above += y;
        else
            inside += y;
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

namespace {

bool fit_running = false;
// The records of "fit 9 para"; they keep their content between evaluations.
gauss_rec bestgr, tgr, agr1, agr2;
gauss_rec sample;  // scratch copy for sampling

void zero_para(gauss_rec& g) {
    g.para.fill(0);
}

std::string num(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    std::string s = buf;
    const char sep = systemFormatSettings().DecimalSeparator;
    for (char& c : s)
        if (c == '.') c = sep;
    return s;
}

// The share of the channel's counts inside the window lo..hi, against the user range.
void window_share(dat_rec& d, int32_t ch, const std::array<double, 2>& user, double lo, double hi,
                  const gauss_modes& m) {
    const double all = counts(d.datanz, user[0], user[1], d.yh.data(), d.xw.data());
    const double inr =
        counts(d.datanz, std::nearbyint(lo), std::nearbyint(hi), d.yh.data(), d.xw.data());
    // Kept as a fraction, while the text line shows percent: 150 of 200 counts give 0.75 and
    // 75.0%.
    d.stat.meanrekproz = all != 0 ? inr / all : 0;
    if (m.l_rechtsoben) {
        // Channel 1 starts the text afresh and the others append, so the channels must be
        // evaluated in order from 1.
        if (ch == 1) m.l_rechtsoben->clear();
        *m.l_rechtsoben += "CH=" + std::to_string(ch) + ": all=" + num(all) +
                           ";  in range=" + num(inr) + "  " +
                           floatToStrFixed(all != 0 ? inr * 100 / all : 0, 15, 1) + "%\n\r";
    }
}

}  // namespace

bool gauss_fit_running() {
    return fit_running;
}

void fit_gausspara(int32_t fktnr, gauss_rec& gr, const gauss_modes& m) {
    // Gauss_it handles window messages during the fit, so a click can lead back here. The inner
    // call leaves gr untouched and keeps the one Lm state of the running fit intact.
    if (fit_running) return;
    fit_running = true;
    Gauss_it(false, uint8_t(fktnr), gr, m.memo);
    fit_running = false;
}

// Narrows bereich in turn to each side of my, as calc_SDs sees only the packed points. A class
// exactly at my counts on both sides. The last set_gauss_daten packs the whole range again;
// without it a later my_chi or fit would see only the right half.
void calc_varianzen(dat_rec& d, double my) {
    gauss_rec& g = d.gr;
    g.my = float(my);
    const std::array<double, 2> saved = d.bereich;
    float esd = 0, sem = 0;
    int32_t n = 0;
    set_gauss_daten(d);
    calc_SDs(g.my, g, g.esd, g.SEM, g.SDn);
    d.bereich = {saved[0], my};
    set_gauss_daten(d);
    calc_SDs(g.my, g, esd, sem, n);
    g.esdl = esd;
    d.bereich = {my, saved[1]};
    set_gauss_daten(d);
    calc_SDs(g.my, g, esd, sem, n);
    g.esdr = esd;
    d.bereich = saved;
    set_gauss_daten(d);
}

void para_to_daten(const dat_rec& d, bool alles, std::vector<float>& py, gauss_rec& gr,
                   int32_t fktnr) {
    (void)alles;  // the range is always the channel's whole range
    std::fill(py.begin(), py.end(), 0.0f);
    if (gr.para[2] == 0) return;
    set_funk_nr(fktnr);
    std::array<double, 9> dyda{};
    const size_t n = std::min(py.size(), d.xws.size());
    for (size_t i = 0; i < n; ++i) {
        const double x = d.xws[i];
        if (x < d.bereich[0] || x > d.bereich[1]) continue;
        const double y = funcs(x, gr.para, dyda, gr.panz);
        py[i] = std::isfinite(y) ? float(y) : 0.0f;
    }
}

void show_daten(dat_rec& d, const gauss_modes& m) {
    if (d.datanz <= 0) return;
    const int32_t model = m.rg_function == 4 ? 4 : 1;
    // A copy, since funcs writes absolute values into the parameters. All nine are sampled: peaks
    // whose sigma is 0 add nothing.
    sample = d.gr;
    sample.panz = 9;
    para_to_daten(d, true, d.yp, sample, model);
    if (!m.cb_single) return;
    std::vector<float>* curves[3] = {&d.yp1, &d.yp2, &d.yp3};
    for (size_t k = 0; k < 3; ++k) {
        sample = d.gr;
        sample.panz = 3;
        for (size_t j = 0; j < 3; ++j) sample.para[j] = d.gr.para[3 * k + j];
        for (size_t j = 3; j < 9; ++j) sample.para[j] = 0;
        para_to_daten(d, true, *curves[k], sample, model);
    }
}

// Modes 1 and 4 start from mode 0, modes 2 and 3 from mode 1, and modes 5 to 7 run mode 0 or 1
// inside a window, so the recursion always ends.
void calc_grs(dat_rec& d, int32_t ch, int32_t fktnr, bool neu, const gauss_modes& m) {
    d.stat.meanrek = 0;
    d.stat.meanrekproz = 0;
    if (d.datanz <= 0) return;
    if (d.gr.pktanz <= 0) {
        calc_range(d);
        return;
    }
    gauss_rec& g = d.gr;
    auto& p = g.para;
    const int32_t sub = m.cb_mrfit ? 1 : 0;
    // The fit of the window lo..hi around meanrek, shown; the user range and its data back,
    // the window's share of the counts noted.
    auto fit_window = [&](double lo, double hi, double meanrek) {
        const std::array<double, 2> user = d.bereich;
        // show_daten and my_chi come before the range is restored, because the curve is sampled
        // only inside bereich and the goodness must refer to the window's points. meanrek is set
        // afterwards because the inner calc_grs clears it.
        d.bereich = {lo, hi};
        set_gauss_daten(d);
        calc_grs(d, ch, sub, neu, m);
        show_daten(d, m);
        my_chi(1, g);
        d.curpos = {lo, hi};
        d.bereich = user;
        set_gauss_daten(d);
        d.stat.meanrek = meanrek;
        window_share(d, ch, user, lo, hi, m);
        calc_range(d);
    };
    switch (fktnr) {
        case 0: {
            g.panz = 3;
            g.pfit = 0;
            zero_para(g);
            d.stat = calc_stat(d, std::nearbyint(m.evp_quantil2[0]),
                               std::nearbyint(m.evp_quantil2[1]), g.dx);
            p[0] = d.stat.stdev;
            p[1] = d.stat.mean;
            const double den = std::sqrt(2 * std::numbers::pi) * p[0];
            // Height of a Gauss curve with the histogram's area: an area of 5013 and a sigma of 20
            // give about 100. Zero spread gives height 0, which para_to_daten takes as no curve.
            p[2] = den != 0 ? d.stat.flaeche / den : 0;
            my_chi(1, g);
            calc_varianzen(d, p[1]);
            break;
        }
        case 1:
        case 4:
            if (neu) {
                zero_para(g);
                calc_grs(d, ch, 0, neu, m);
            }
            g.panz = 3;
            g.pfit = 3;
            fit_gausspara(fktnr == 4 ? 4 : 1, g, m);
            my_chi(fktnr == 4 ? 4 : 1, g);
            calc_varianzen(d, p[1]);
            break;
        case 2:
            if (neu) {
                zero_para(g);
                calc_grs(d, ch, 1, neu, m);
                // A first peak of sigma 10, mean 100, height 40 gets a second one of 10, 200, 20,
                // or of 10, 50, 20 with rg_my = 1.
                p[3] = p[0];
                p[4] = m.rg_my == 1 ? p[1] * 0.5 : p[1] * 2;
                p[5] = p[2] / 2;
            }
            g.panz = 6;
            g.pfit = 6;
            fit_gausspara(1, g, m);
            my_chi(1, g);
            calc_varianzen(d, p[1]);
            break;
        case 3:
            tgr = g;
            tgr.chisquare = std::numeric_limits<double>::infinity();
            if (neu) {
                zero_para(g);
                calc_grs(d, ch, 1, neu, m);
                // Two two-peak fits compete, one starting the second mean at double the first, the
                // other at half. para[7] holds the opposite guess for a third peak; with panz and
                // pfit at 6 the fit carries it along unchanged.
                g.panz = g.pfit = 6;
                agr1 = g;
                agr1.para[3] = p[0];
                agr1.para[5] = p[2] / 2;
                agr1.para[4] = p[1] * 2;
                agr1.para[7] = p[1] / 2;
                agr2 = g;
                agr2.para[3] = p[0];
                agr2.para[5] = p[2] / 2;
                agr2.para[4] = p[1] / 2;
                agr2.para[7] = p[1] * 2;
                fit_gausspara(1, agr1, m);
                my_chi(1, agr1);
                fit_gausspara(1, agr2, m);
                my_chi(1, agr2);
                tgr = agr2.chisquare >= agr1.chisquare ? agr1 : agr2;
                // Keeps the two-peak result as the mark to beat: the nine-parameter fit replaces
                // it only with a smaller chisquare, so the outcome may have just two peaks.
                bestgr = tgr;
                tgr.panz = tgr.pfit = 9;
                tgr.para[6] = tgr.para[3];
                tgr.para[8] = tgr.para[5];
            }
            fit_gausspara(1, tgr, m);
            calc_varianzen(d, p[1]);
            my_chi(1, tgr);
            if (tgr.chisquare < bestgr.chisquare) bestgr = tgr;
            g = bestgr;
            break;
        case 5: {
            o_math om;
            const double meanrek = om.mean_rekursiv(d.datanz, std::nearbyint(m.ev_mrprozwidth),
                                                    std::nearbyint(m.ev_mrprozcancel),
                                                    m.rg_meanrek - 1, d.xw.data(), d.yh.data());
            // A mean of 200 and a width of 50 % give w = 100 and the window 100 to 300.
            const double w = meanrek * std::nearbyint(m.ev_mrprozwidth) / 100;
            fit_window(std::trunc(meanrek - w), std::trunc(meanrek + w), meanrek);
            return;
        }
        case 6: {
            const std::array<double, 2> user = d.bereich;
            d.bereich = {0, 2000};
            set_gauss_daten(d);
            calc_grs(d, ch, 0, neu, m);
            // Copied out because the next calc_grs can overwrite d.stat. The levels come from
            // evp_quantil2, so these are quartiles only at its defaults.
            const double q25 = d.stat.q25, q75 = d.stat.q75;
            d.bereich = {q25, q75};
            set_gauss_daten(d);
            calc_grs(d, ch, sub, neu, m);
            my_chi(1, g);
            d.bereich = user;
            set_gauss_daten(d);
            d.curpos = {q25, q75};
            calc_range(d);
            return;
        }
        case 7: {
            o_math om;
            float lower = 0, upper = 0;
            const double meanrek = om.mean_symquantil(d.datanz, std::nearbyint(m.evp_quantil1),
                                                      std::nearbyint(m.ev_mrprozcancel),
                                                      d.xw.data(), d.yh.data(), lower, upper);
            fit_window(lower, upper, meanrek);
            return;
        }
        default:
            calc_range(d);
            return;
    }
    // Modes 0 to 4 end here and report against the range evaluated; modes 5 to 7 have set curpos
    // to their window and returned.
    d.curpos = d.bereich;
    calc_range(d);
}
