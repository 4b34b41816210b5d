#include "c_quen_peaks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "u_quenmath.h"

using namespace ut_quen;

namespace {
inline float roundeven(float x) {
    return std::nearbyint(x);
}
}  // namespace

int32_t c_quen_peaks::init_peaks() {
    try {
        sagowidth = 10;
        avgwidth = 10;
        gl_sago.Init(sagowidth);
        gl_avg.Init_mean(avgwidth);
        // The three smoothers sum in single precision (within its rounding of the double sums).
        gl_sago.single = gl_avg.single = true;
        reset();
        return 0;
    } catch (...) {
        return 1;
    }
}

void c_quen_peaks::reset() {
    std::fill(std::begin(hisec), std::end(hisec), 0.0f);
    std::fill(std::begin(sumsec), std::end(sumsec), 0.0f);
    std::fill(std::begin(sumhead), std::end(sumhead), 0.0f);
    lastframenr = 0;
    secakt = 0.0f;
    seclast = 0.0f;
    last_acc = -1.0f;
    saved_acc = -1.0f;
    caliba = 1.0f;
    calibb = -100.0f;
    threshopt = -100.0f;
    firststart = true;
    firstframe = 0;
    edgeanz = 0;
    edgeframe = -1.0f;
}

void c_quen_peaks::set_calibration(float a, float b, float thresh) {
    caliba = a;
    calibb = b;
    threshopt = thresh;
    if (caliba == 0.0f) {
        // Reported once per change; the search is skipped until a valid factor arrives.
        std::fprintf(stderr,
                     "Quen slot %d: Error, Calibration factor A is 0. Please check the "
                     "calibration factors!!!\n",
                     static_cast<int>(devid));
    }
    gaku = -2.0f * calibb / caliba;
    cquad = calibb == 0.0f ? 0.0f : -(caliba * caliba) / (4.0f * calibb);
    gopt = caliba * gaku + calibb;
    threshaku = threshopt < gopt ? std::sqrt(threshopt / cquad) : (threshopt - calibb) / caliba;
}

float c_quen_peaks::bubsize(float x) const {
    return x >= gaku ? roundeven(caliba * x + calibb) : roundeven(cquad * x * x);
}

void c_quen_peaks::corrections() {
    namespace H = ENheadvec;
    acc_digit = (headvec[H::bubpro_staMWR1] + headvec[H::bubpro_staMWR2]) / 2.0f;
    acc_sdev_digit = (headvec[H::bubpro_staStDv1] + headvec[H::bubpro_staStDv2]) / 2.0f;
    const float t = headvec[H::temp_stm];
    stm_cor_fak = (t >= tmin && t <= tmax) ? 1.0f - (algo(ENalgo::temp_cor_t0) - t) / 100.0f *
                                                        algo(ENalgo::temp_cor_reld)
                                           : 1.0f;
    float acc = acc_digit / algo(ENalgo::scaleref) * 100.0f;
    if (algo(ENalgo::ACC_fix) == 0.0f)
        acc *= stm_cor_fak;
    else
        acc = algo(ENalgo::ACC_fix);
    last_acc = acc;
    acc_cor_fak = acc < algo(ENalgo::ACC_thresh) ? 0.0f : 1.0f / std::sqrt(acc / 100.0f);
    const float* Mout = row(ENoutarr::Mout);
    float* Mcor = row(ENoutarr::Mcor);
    u_quenmath::scale_row(Mout, stm_cor_fak, acc_cor_fak, Mcor, outlen);
}

void c_quen_peaks::smoothing() {
    const float ts = algo(ENalgo::tsago);
    if (static_cast<float>(sagowidth) != ts) {
        sagowidth = static_cast<int32_t>(roundeven(ts));
        gl_sago.Init(sagowidth);
    }
    const float ta = algo(ENalgo::tavg);
    if (static_cast<float>(avgwidth) != ta) {
        avgwidth = static_cast<int32_t>(roundeven(ta));
        gl_avg.Init_mean(avgwidth);
    }
    // Straight into the rows; the search blanks its own copy of the mean.
    float* Msago = row(ENoutarr::Msago);
    float* Mavg = row(ENoutarr::Mavg);
    gl_sago.calc(row(ENoutarr::Mcor), nfft, Msago);
    gl_avg.calc(Msago, nfft, Mavg);
    u_quenmath::copy_row(Mavg, v_avg, nfft);
}

int32_t c_quen_peaks::search_min(const float* data, int32_t start, bool to_left) const {
    int32_t d = to_left ? -10 : 10;
    int32_t i = std::clamp(start, 10, 2038);
    for (;;) {
        if (data[i + d] <= data[i] && data[i + d] > 0.0f) {
            i += d;
        } else if (d == 1 || d == -1) {
            break;
        } else {
            d = d > 0 ? 1 : -1;
        }
        if (i < searchlo || i > searchhi) break;
    }
    return i;
}

bool c_quen_peaks::check_max(int32_t p, float m) const {
    int32_t a = 0, b = nfft;
    const int32_t n = static_cast<int32_t>(tempbub[0]);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t q = static_cast<int32_t>(tempbub[bubreclen * k + 2]);
        if (q < p)
            a = std::max(a, q);
        else
            b = std::min(b, q);
    }
    const float* Mavg = row(ENoutarr::Mavg);
    // An empty side (a kept bubble exactly at p) gives that side no rise: the test fails.
    const float mil = a < p ? u_quenmath::minvalue_row(Mavg + a, p - a) : m;
    const float mir = p < b ? u_quenmath::minvalue_row(Mavg + p, b - p) : m;
    return m - mil > threshaku && m - mir > threshaku;
}

void c_quen_peaks::peaksearch() {
    namespace P = ENoutpara;
    float* e = erg();
    // 1: disturbance marking during a spectrum error
    float s = 0.0f;
    if (e[P::errGle] + e[P::errEMD] > 0.0f) {
        const float use = algo(ENalgo::ovap_use);
        if (use == 3.0f)
            s = 1.0f;
        else if (use == 2.0f)
            s = -1.0f;
    }
    // 2: calibration curve
    const float a = algo(ENalgo::caliba), b = algo(ENalgo::calibB), th = algo(ENalgo::thresh_meas);
    if (!(std::fabs(a - caliba) + std::fabs(b - calibb) + std::fabs(th - threshopt) == 0.0f))
        set_calibration(a, b, th);
    // 3
    u_quenmath::fill_row(tempbub, tablen, 0.0f);
    bubanz = nbubanz = bubover = 0;
    bubvol = 0.0f;
    // 4, 5
    const int32_t pixdist =
        static_cast<int32_t>(roundeven(algo(ENalgo::bubdist) * 1000.0f / dt_us));
    u_quenmath::copy_row(row(ENoutarr::Mcor), v_corr, outlen);

    auto blank = [this](int32_t from, int32_t to) {
        const int32_t lo = std::max(std::min(from, to), 0);
        const int32_t hi = std::min(std::max(from, to), nfft);
        for (int32_t i = lo; i <= hi; ++i) v_avg[i] = v_corr[i] = 0.0f;
    };

    // 6: a zero factor a gives no usable curve; nothing is sized until it changes.
    // Every pass blanks at least the cell of its maximum, which bounds the passes.
    const bool usable = caliba != 0.0f;
    for (int32_t pass = 0; usable && pass <= searchhi - searchlo + bubrecmax; ++pass) {
        float m = 0.0f;
        int32_t idx = 0;
        NV_MaxIndex(v_avg + searchlo, searchhi - searchlo, &m, &idx);
        const int32_t p = searchlo + idx;
        int32_t il, ir;
        if (check_max(p, m)) {
            il = std::clamp(p - pixdist, 0, nfft);
            ir = std::clamp(p + pixdist, 0, nfft);
            const int32_t lo = std::min(il, ir), hi = std::max(il, ir);
            m = lo < hi ? *std::max_element(v_corr + lo, v_corr + hi) : v_corr[p];
            il = search_min(v_avg, il, true);
            ir = search_min(v_avg, ir, false);
            if (!(m >= threshaku)) break;
            if (p > searchlo && p < searchhi) {
                const int32_t n = static_cast<int32_t>(tempbub[0]);
                float* rec = tempbub + 1 + bubreclen * n;
                rec[0] = roundeven(headvec[ENheadvec::framenr]);
                rec[1] = static_cast<float>(p);
                const float d = bubsize(m);
                rec[2] = s == 1.0f ? -d : d;
                tempbub[0] = static_cast<float>(n + 1);
            }
            blank(il, ir);
        } else {
            il = search_min(v_avg, p, true);
            ir = search_min(v_avg, p, false);
            blank(il, ir);
            if (!(m > threshaku)) break;
        }
        if (tempbub[0] >= static_cast<float>(bubrecmax)) break;
    }

    // 8
    if (tempbub[0] > 0.0f) {
        transfer();
        e[P::Doppler] = fft_Pxmax;
        dopplerstat.NextValue(fft_Pxmax);
    } else {
        edgeanz = 0;
        edgeframe = roundeven(headvec[ENheadvec::framenr]);
    }
    // 9
    e[P::bubanz] = static_cast<float>(bubanz);
    e[P::bubvol] = bubvol;
    e[P::bubover] = static_cast<float>(bubover);
    e[P::nbubanz] = static_cast<float>(nbubanz);
    e[P::stoerung] = s * static_cast<float>(std::max(bubanz, nbubanz));
}

bool c_quen_peaks::counts_here(int32_t q, float frame) const {
    const bool inband = q >= ug_search && q < og_search;
    if (std::abs(q - ug_search) > edgetol || frame != edgeframe + 1.0f) return inband;
    for (int32_t k = 0; k < edgeanz; ++k)
        if (std::abs(edgebub[k].pos - 1000 - q) <= edgetol) return !edgebub[k].counted;
    return inband;
}

void c_quen_peaks::transfer() {
    constexpr double pi6 = std::numbers::pi / 6.0;
    const int32_t over =
        overrangesize(static_cast<int32_t>(roundeven(headvec[ENheadvec::pro_size])));
    const float overvol = static_cast<float>(pi6 * double(over) * over * over * 1e-6);
    float* bubbles = row(ENoutarr::Bubbles);
    const int32_t n = static_cast<int32_t>(tempbub[0]);
    r_edgebub edge[edgemax];
    int32_t nedge = 0;
    for (int32_t k = 0; k < n; ++k) {
        const float* rec = tempbub + 1 + bubreclen * k;
        const int32_t q = static_cast<int32_t>(rec[1]);
        const int32_t d = static_cast<int32_t>(roundeven(rec[2]));
        // Previous and current frame lie 1000 samples apart in the window: this middle band
        // counts every bubble in exactly one of the two windows that see it. A peak at the
        // band's edge may lie inside it in both windows, or in neither, by a sample.
        const bool counted = counts_here(q, rec[0]);
        if (std::abs(q - og_search) <= edgetol && nedge < edgemax) edge[nedge++] = {q, counted};
        if (!counted) continue;
        if (d < 0) {
            ++nbubanz;
            continue;
        }
        const int32_t nb = static_cast<int32_t>(bubbles[0]);
        std::copy_n(rec, bubreclen, bubbles + 1 + bubreclen * nb);
        bubbles[0] = static_cast<float>(nb + 1);
        ++bubanz;
        hisec[his_count] += 1.0f;
        if (d < over) {
            hisec[d] += 1.0f;
            const float vol = static_cast<float>(pi6 * double(d) * d * d * 1e-6);
            hisec[his_vol] += vol;
            bubvol += vol;
        } else {
            ++bubover;
            hisec[his_over] += 1.0f;
            hisec[his_vol] += overvol;
            bubvol += overvol;
        }
    }
    std::copy_n(edge, nedge, edgebub);
    edgeanz = nedge;
    edgeframe = roundeven(headvec[ENheadvec::framenr]);
}

int32_t c_quen_peaks::calc_peaks() {
    namespace P = ENoutpara;
    int32_t result = 0;
    try {
        corrections();
        smoothing();
        peaksearch();
    } catch (...) {
        result = 1;
    }
    if (saved_acc < 0.0f || bubanz == 0) saved_acc = last_acc;
    float* e = erg();
    e[P::stm_cor_fak] = stm_cor_fak;
    e[P::acc_cor_fak] = acc_cor_fak;
    e[P::last_acc] = last_acc;
    e[P::saved_acc] = saved_acc;
    e[P::acc_StDv] = acc_sdev_digit / acc_digit * 100.0f;
    e[P::caliba] = caliba;
    e[P::calibb] = calibb;
    e[P::threshopt] = threshopt;
    e[P::threshaku] = threshaku;
    e[P::gopt] = gopt;
    e[P::gaku] = gaku;
    e[P::cquad] = cquad;
    return result;
}
