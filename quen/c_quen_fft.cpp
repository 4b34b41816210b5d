#include "c_quen_fft.h"

#include <algorithm>
#include <cmath>

#include "u_quenmath.h"

using namespace ut_quen;
using u_quenmath::Magnitude;

c_quen_fft::c_quen_fft() {
    for (auto& r : outarr) std::fill(std::begin(r), std::end(r), 0.0f);
}

c_quen_fft::~c_quen_fft() {
    NV_FftDeinit(ffthandle);
}

int32_t c_quen_fft::init(int32_t slot) {
    try {
        devid = slot;
        fft_faverage = 5;
        fft_fstart = fft_fstop = fft_fslope = 0.0f;
        timer.init(10);
        gl_mean.Init_mean(fft_faverage);
        gl_mean.single = true;
        set_tInfilter();
        set_Xfft();
        NV_FftDeinit(ffthandle);
        ffthandle = NV_FftInit(nfft);
        if (!ffthandle) return 1;
        for (int32_t r = 0; r < 32; ++r) std::fill_n(outarr[r], nfft, static_cast<float>(r));
        for (int32_t r = 0; r < outrows; ++r) {
            mark_row(r, 0, nfft);
            rowsrc[r] = nullptr;
        }
        return 0;
    } catch (...) {
        return 1;
    }
}

namespace {

// A host may write into the matrix it is handed: a row whose end cells do not hold what its
// marks say is taken as written whole.
bool ends_as_marked(const float* row, int32_t from, int32_t to, const float* src) {
    constexpr int32_t last = c_quen_fft::nfft - 1;
    auto bits = [](float v) { return __builtin_bit_cast(uint32_t, v); };
    if (src) return bits(row[0]) == bits(src[0]) && bits(row[last]) == bits(src[last]);
    auto clear = [&](int32_t c) { return (c >= from && c < to) || bits(row[c]) == 0; };
    return clear(0) && clear(last);
}

}  // namespace

void c_quen_fft::clear_row(int32_t r, int32_t keepfrom, int32_t keepto) {
    float* v = outarr[r];
    int32_t lo = rowfrom[r], hi = rowto[r];
    if (!ends_as_marked(v, lo, hi, nullptr)) {
        lo = 0;
        hi = nfft;
    }
    if (keepfrom >= keepto) {
        keepfrom = keepto = 0;
        if (lo < hi) u_quenmath::fill_row(v + lo, hi - lo, 0.0f);
    } else {
        if (lo < std::min(hi, keepfrom))
            u_quenmath::fill_row(v + lo, std::min(hi, keepfrom) - lo, 0.0f);
        const int32_t from = std::max(lo, keepto);
        if (from < hi) u_quenmath::fill_row(v + from, hi - from, 0.0f);
    }
    mark_row(r, keepfrom, keepto);
    rowsrc[r] = nullptr;
}

void c_quen_fft::keep_row(int32_t r, const float* src) {
    if (rowsrc[r] == src && ends_as_marked(outarr[r], 0, 0, src)) return;
    u_quenmath::copy_row(src, outarr[r], nfft);
    mark_row(r, 0, nfft);
    rowsrc[r] = src;
}

void c_quen_fft::set_tInfilter() {
    for (int32_t i = 0; i < outlen; ++i)
        vt_Infilter[i] = omath.tanh_filter(static_cast<float>(i), 256.0f, 1792.0f, 64.0f, 1.0f);
    std::copy_n(vt_Infilter, outlen, outarr[ENoutarr::torin]);
}

void c_quen_fft::set_Xfft() {
    // The axis step is (2 fmax + 1) / 2047, not 2 fmax / 2048; stored spectra rely on it.
    const float dt = dt_us * 1e-6f;
    const float fmax = 1.0f / (2.0f * dt);
    const float dx = (2.0f * fmax + 1.0f) / 2047.0f;
    for (int32_t k = 0; k < outlen; ++k) vfft_x[k] = static_cast<float>(k - outlen2) * dx;
    std::copy_n(vfft_x, outlen, outarr[ENoutarr::fx]);
}

int32_t c_quen_fft::set_fftfilter(float start, float stop, float slope) {
    if (std::fabs(start - fft_fstart) + std::fabs(stop - fft_fstop) +
            std::fabs(slope - fft_fslope) ==
        0.0f)
        return -1;
    fft_fstart = start;
    fft_fstop = stop;
    fft_fslope = slope;
    for (int32_t k = 0; k < outlen; ++k)
        vfft_filter[k] = omath.tanh_filter(vfft_x[k], start, stop, slope, 1.0f);
    std::copy_n(vfft_filter, outlen, outarr[ENoutarr::ftor]);
    rowsrc[ENoutarr::ftor] = nullptr;
    return 0;
}

// Iin, Qin = samples times window, Min their magnitude, all 2049 cells; the first nfft pairs
// also into the transform's input block, Q first, then I (see calc_fft).
void c_quen_fft::window_rows(const float* Iorg, const float* Qorg, const float* w, float* Iin,
                             float* Qin, float* Min, float* block) {
    u_quenmath::window_rows(Iorg, Qorg, w, Iin, Qin, Min, block + nfft, block, nfft);
    Iin[nfft] = Iorg[nfft] * w[nfft];
    Qin[nfft] = Qorg[nfft] * w[nfft];
    Min[nfft] = Magnitude(Iin[nfft], Qin[nfft]);
}

int32_t c_quen_fft::calc_fft() {
    namespace R = ENoutarr;
    int32_t result = 0;
    checkpoint(1000);
    try {
        float* Iin = row(R::Iin);
        float* Qin = row(R::Qin);
        float* Min = row(R::Min);
        float* fRin = row(R::fRin);
        float* fIin = row(R::fIin);
        float* fMin = row(R::fMin);
        float* fPin = row(R::fPin);
        float* fMing = row(R::fMing);
        float* fRout = row(R::fRout);
        float* fIout = row(R::fIout);
        float* ftor = row(R::ftor);

        // 2: factors of this frame
        dirfak = algo(ENalgo::fwrongdirfak);
        stdevfak = algo(ENalgo::fStDv_fak);
        fPNfilter = algo(ENalgo::fPNfilter);
        const int32_t favg = static_cast<int32_t>(std::nearbyint(algo(ENalgo::favg)));
        if (favg != fft_faverage) {
            fft_faverage = favg;
            gl_mean.Init_mean(fft_faverage);
        }
        // 3: gate, window, axis
        set_fftfilter(algo(ENalgo::fgate_start), algo(ENalgo::fgate_stop),
                      algo(ENalgo::fgate_slope));
        keep_row(R::torin, vt_Infilter);
        keep_row(R::fx, vfft_x);
        keep_row(R::ftor, vfft_filter);
        checkpoint(1001);

        // 4: windowed samples (no mean correction)
        window_rows(row(R::Iinorg), row(R::Qinorg), vt_Infilter, Iin, Qin, Min, fwdin);

        // 5, 6: spectrum, zero frequency moved to the middle, its magnitude and phase. The
        // forward transform of I + iQ is the unscaled inverse of Q + iI with re and im of the
        // result swapped; its scale 1 / nfft goes into the re-sorting pass.
        NV_FftInv(ffthandle, fwdin, fwdin + nfft, fwdout, fwdout + nfft);
        checkpoint(1003);
        u_quenmath::spectrum_rows(fwdout + nfft, fwdout, 1.0f / static_cast<float>(nfft), fRin,
                                  fIin, fMin, fPin, nfft);
        fMin[nfft] = Magnitude(fRin[nfft], fIin[nfft]);
        fPin[nfft] = u_quenmath::Phase(fRin[nfft], fIin[nfft]);
        checkpoint(1011);
        checkpoint(1012);

        // 7
        gl_mean.calc(fMin, nfft, fMing);
        checkpoint(1004);

        // 8-10: mirror filter, the cells around zero frequency, gate, back to rectangular
        // form along the input's phase; 11: the transform's order
        u_quenmath::GateParams g{fPNfilter != 0.0f, fMin, fMing, ftor, fRin, fIin};
        u_quenmath::gate_rows(g, v_fMagfiltered, row(R::fMout), fRout, fIout, invin, nfft);
        {
            // The cell beyond the transform stays in place: last frame's value when the
            // mirror filter is off.
            float m =
                fPNfilter != 0.0f ? std::max(fMin[nfft] - fMing[0], 0.0f) : v_fMagfiltered[nfft];
            m *= ftor[nfft];
            v_fMagfiltered[nfft] = m;
            u_quenmath::polar_row(&m, fRin + nfft, fIin + nfft, fRout + nfft, fIout + nfft, 1);
        }
        checkpoint(1005);
        checkpoint(1006);
        checkpoint(1007);

        // 11: back to the time domain; 12: the Doppler envelope
        NV_FftInv(ffthandle, invin, invin + nfft, invout, invout + nfft);
        checkpoint(1008);
        u_quenmath::envelope_rows(invout, invout + nfft, row(R::Rout), row(R::Iout), row(R::Mout),
                                  nfft);
        row(R::Mout)[nfft] = Magnitude(row(R::Rout)[nfft], row(R::Iout)[nfft]);

        // 13
        result = statistik();
    } catch (...) {
        result = 1;
    }
    checkpoint(1009);
    return result;
}

int32_t c_quen_fft::statistik() {
    namespace P = ENoutpara;
    float* e = erg();
    const float* glatt = row(ENoutarr::fMing);
    int32_t idx = 0;
    NV_MaxIndex(glatt, nfft, &fft_ymax, &idx);
    fft_xmax = vfft_x[idx];
    NV_MaxIndex(glatt, 1016, &fft_Nymax, &idx);
    fft_Nxmax = vfft_x[idx];
    NV_MaxIndex(glatt + 1032, 1016, &fft_Pymax, &idx);
    fft_Pxmax = vfft_x[idx + 1032];
    NV_MeanStdDev(glatt, outlen2, &Nmean, &Nstdev);
    NV_MeanStdDev(glatt + outlen2, outlen2, &Pmean, &Pstdev);

    const float* Min = row(ENoutarr::Min);
    e[P::scat] = static_cast<float>(u_quenmath::sum_row(Min + outlen4, outlen2) / outlen2);
    e[P::fft_xmax] = fft_xmax;
    e[P::fft_ymax] = fft_ymax;
    e[P::fft_Pxmax] = fft_Pxmax;
    e[P::fft_Pymax] = fft_Pymax;
    e[P::fft_Nxmax] = fft_Nxmax;
    e[P::fft_Nymax] = fft_Nymax;
    e[P::Nmean] = Nmean;
    e[P::PMean] = Pmean;
    e[P::NStDv] = Nstdev;
    e[P::PStDv] = Pstdev;

    const bool gle = algo(ENalgo::fgleichfilter) > 0.0f && std::fabs(fft_xmax) < gleichfreq;
    e[P::errGle] = gle ? 1.0f : 0.0f;
    e[P::errDirN] = e[P::errDirP] = e[P::errDir0] = 0.0f;
    if (Pmean * dirfak < Nmean)
        e[P::errDirN] = 1.0f;
    else if (Nmean * dirfak < Pmean)
        e[P::errDirP] = 1.0f;
    else
        e[P::errDir0] = 1.0f;
    e[P::errEMD] = 0.0f;
    if (e[P::errGle] + e[P::errDirN] == 0.0f) {
        if (fft_Pymax * stdevfak < fft_Nymax) e[P::errEMD] = 1.0f;
        if (Pmean * stdevfak < Nmean) e[P::errEMD] = 2.0f;
    }
    e[P::err] = (e[P::errGle] + e[P::errDirN] + e[P::errEMD] != 0.0f) ? 1.0f : 0.0f;
    return 0;
}
