#include "c_quen.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "raw_frame_layout.h"
#include "u_convert2headervec.h"
#include "u_quenmath.h"

using namespace ut_quen;

namespace {

inline int64_t roundi(float x) {
    return static_cast<int64_t>(std::nearbyint(x));
}

// Rows that calc_fft and calc_peaks write whole (cells 0..nfft-1) on every frame they both
// finish; a probe frame need not clear them first.
constexpr int32_t probewholerows[] = {
    ENoutarr::Iin,   ENoutarr::Qin,   ENoutarr::Min,  ENoutarr::torin, ENoutarr::Rout,
    ENoutarr::Iout,  ENoutarr::Mout,  ENoutarr::fx,   ENoutarr::ftor,  ENoutarr::fRin,
    ENoutarr::fIin,  ENoutarr::fMin,  ENoutarr::fPin, ENoutarr::fMing, ENoutarr::fRout,
    ENoutarr::fIout, ENoutarr::fMout, ENoutarr::Mcor, ENoutarr::Msago, ENoutarr::Mavg};

// First cell of the previous frame's samples in rows Iinorg and Qinorg.
constexpr int32_t samplestart = 24;

constexpr bool isprobewholerow(int32_t r) {
    for (int32_t w : probewholerows)
        if (w == r) return true;
    return false;
}

// Writes n singles little-endian into the record at a position counted in singles.
void putsingles(uint8_t* rec, int32_t pos, const float* v, int32_t n) {
    uint8_t* p = rec + 4 * static_cast<std::size_t>(pos);
    for (int32_t i = 0; i < n; ++i, p += 4) {
        const uint32_t b = __builtin_bit_cast(uint32_t, v[i]);
        p[0] = static_cast<uint8_t>(b);
        p[1] = static_cast<uint8_t>(b >> 8);
        p[2] = static_cast<uint8_t>(b >> 16);
        p[3] = static_cast<uint8_t>(b >> 24);
    }
}

}  // namespace

c_quen::~c_quen() {
    RB_Destroy(RB.handle);
    RB.handle = nullptr;
}

int32_t c_quen::setup(int32_t slot) {
    dopplerstat.ResetValues();
    stat_flowvalue.ResetValues();
    stat_largestbub.ResetValues();
    flowzok = 0;
    z = 0;
    int32_t r = 0;
    try {
        if (init(slot) != 0) r = 1;
        if (init_peaks() != 0) r = 1;
        RB_Destroy(RB.handle);
        RB.handle = RB_Create(static_cast<int32_t>(RB.seclen), static_cast<int32_t>(RB.bytelen));
        if (!RB.handle) r = 1;
    } catch (...) {
        r = 1;
    }
    timer.init(10);
    return r;
}

int32_t c_quen::convertheader(bool simul, const uint8_t* head) {
    namespace H = ENheadvec;
    namespace P = ENoutpara;
    float* e = erg();
    int32_t err = u_convert2headervec::convert2headvec(head, headvec);

    // Flow sensor error words, one cell per bit.
    auto spread = [e](float word, int32_t at, int32_t bits) {
        const uint32_t w = static_cast<uint32_t>(roundi(word));
        for (int32_t i = 0; i < bits; ++i) e[at + i] = static_cast<float>((w >> i) & 1u);
    };
    spread(headvec[H::flopro_Deverr], P::flowerrarrpos, flowerrdevlen);
    spread(headvec[H::flopro_measerr], P::flowerrarrpos + flowerrdevlen, flowerrmeaslen);
    spread(headvec[H::flopro_warning], P::flowerrarrpos + flowerrdevlen + flowerrmeaslen,
           flowerrwarnlen);

    // Frame numbers skipped since the first frame after a reset. A counter that does not
    // advance (restart, repeat, 24-bit wrap) starts the bookkeeping again.
    const uint32_t n = static_cast<uint32_t>(roundi(headvec[H::framenr]));
    if (firststart) {
        firstframe = n;
        lastframe = 0;
        failz = 0;
        firststart = false;
    } else {
        const int64_t m = int64_t{n} - int64_t{firstframe};
        if (m <= int64_t{lastframe}) {
            firstframe = n;
            lastframe = 0;
        } else {
            failz += static_cast<uint32_t>(m - lastframe - 1);
            lastframe = static_cast<uint32_t>(m);
        }
    }

    e[P::headtime] = headvec[H::time];
    e[P::frame] = headvec[H::framenr];
    e[P::failz] = static_cast<float>(failz);
    e[P::tempstm] = headvec[H::temp_stm];
    e[P::temppro] = headvec[H::temp_pro];

    if (!simul && err == 0)
        err = double(headvec[H::framenr]) == double(lastframenr) + 1.0 ? 0 : res_framegap;

    e[P::lastframenr] = static_cast<float>(lastframenr);
    lastframenr = n;
    return err;
}

void c_quen::closesecond(const uint8_t* head) {
    namespace P = ENoutpara;
    secakt = headvec[ENheadvec::time];
    if (std::trunc(double(secakt) / 1000.0) == std::trunc(double(seclast) / 1000.0)) return;

    sumsec[P::flowzok] = static_cast<float>(flowzok);
    const double fmean = stat_flowvalue.MeanValue();
    sumsec[P::flowvalue] = std::isnan(fmean) ? nanflow : static_cast<float>(fmean);
    const double fmax = stat_largestbub.MaxValue();
    sumsec[P::flowlargestbub] = std::isnan(fmax) ? nanflow : static_cast<float>(fmax);
    sumsec[P::headtime] = seclast;
    sumsec[P::Doppler] =
        dopplerstat.Count() > 0 ? static_cast<float>(dopplerstat.MeanValue()) : 0.0f;
    dopplerstat.ResetValues();

    uint8_t* rec = RB.buffer.data();
    putsingles(rec, RB.hipos, hisec, hiseclen);
    putsingles(rec, RB.sumpos, sumsec, outlen);
    putsingles(rec, RB.sumheadpos, sumhead, headveclen);
    uint8_t* h = rec + 4 * static_cast<std::size_t>(RB.headpos);
    std::memcpy(h, head, headlen);  // raw bytes, byte for byte
    std::fill(h + headlen, rec + RB.buffer.size(), uint8_t{0});

    // The first second after a reset is incomplete and is not written.
    if (seclast > 0.0f && RB.handle)
        RB_Write(RB.handle, rec, static_cast<int32_t>(RB.bytelen), &RB.sendedlen);

    ++z;
    seclast = secakt;
    std::fill(std::begin(hisec), std::end(hisec), 0.0f);
    std::fill(std::begin(sumsec), std::end(sumsec), 0.0f);
    std::fill(std::begin(sumhead), std::end(sumhead), 0.0f);
    flowzok = 0;
    stat_flowvalue.ResetValues();
    stat_largestbub.ResetValues();
}

void c_quen::takesamples(const uint8_t* PI, const uint8_t* PQ) {
    const int32_t n = static_cast<int32_t>(rawframe::kSampleCount);
    float* Iorg = row(ENoutarr::Iinorg);
    float* Qorg = row(ENoutarr::Qinorg);
    // The current samples become the previous ones, in the rows as well.
    u_quenmath::copy_row2(Icur, Iprev, Iorg + samplestart, n);
    u_quenmath::copy_row2(Qcur, Qprev, Qorg + samplestart, n);
    u_quenmath::copy_row(Icur + n, Iprev + n, samplelen - n);
    u_quenmath::copy_row(Qcur + n, Qprev + n, samplelen - n);
    u_quenmath::samples_row(PI, rawframe::kSampleCentre, Icur, Iorg + samplestart + n, n);
    u_quenmath::samples_row(PQ, rawframe::kSampleCentre, Qcur, Qorg + samplestart + n, n);
}

int32_t c_quen::calc(bool simul, const uint8_t* head, const uint16_t* PI, const uint16_t* PQ) {
    namespace H = ENheadvec;
    namespace P = ENoutpara;
    const double t0 = timernow();

    if (atomicpara.freadflag() == Tatomicstate::ready) atomicpara.getit(algovec);
    if (algovec[algo_resetpos] == 1.0f) {
        algovec[algo_resetpos] = 0.0f;
        reset();
    }
    // Every frame starts from a cleared matrix (cells 0..nfft-1); the rows a probe frame
    // writes whole are cleared only when it does not get to write them, the others only
    // where their marks say they hold anything.
    u_quenmath::fill_row(erg(), nfft, 0.0f);
    int32_t r = convertheader(simul, head);
    const bool headok = r == 0;
    if (r <= 0) {
        try {
            closesecond(head);
        } catch (...) {
        }
    }
    const bool probeframe = headok && roundi(headvec[H::typ]) == 1 && ffthandle != nullptr;
    for (int32_t k = 1; k < outrows; ++k) {
        if (probeframe && isprobewholerow(k)) continue;
        if (headok && (k == ENoutarr::Iinorg || k == ENoutarr::Qinorg))
            clear_row(k, samplestart,
                      samplestart + 2 * static_cast<int32_t>(rawframe::kSampleCount));
        else
            clear_row(k);  // takesamples writes the middle
    }
    float* e = erg();
    if (headok) {
        takesamples(reinterpret_cast<const uint8_t*>(PI), reinterpret_cast<const uint8_t*>(PQ));
        e[P::typ] = headvec[H::typ];
        switch (roundi(headvec[H::typ])) {
            case 1:
                r = calc_fft();
                if (r == 0) r = calc_peaks();
                if (r != 0) {
                    for (int32_t k : probewholerows) {
                        u_quenmath::fill_row(outarr[k], nfft, 0.0f);
                        mark_row(k, 0, 0);
                        rowsrc[k] = nullptr;
                    }
                    mark_row(ENoutarr::Bubbles, 0, nfft);
                } else {
                    for (int32_t k : probewholerows) mark_row(k, 0, nfft);
                    // The bubble row: the count, then one record per bubble.
                    const float nb = row(ENoutarr::Bubbles)[0];
                    mark_row(ENoutarr::Bubbles, 0,
                             nb >= 0.0f && nb <= float(bubrecmax)
                                 ? 1 + bubreclen * static_cast<int32_t>(nb)
                                 : nfft);
                }
                break;
            case 2:
                if (headvec[H::flopro_isok] == 1.0f) {
                    ++flowzok;
                    stat_flowvalue.NextValue(headvec[H::flopro_flow]);
                    stat_largestbub.NextValue(headvec[H::flopro_largestBub]);
                }
                break;
            default:
                break;
        }
        e[P::dura] = static_cast<float>(timernow() - t0);
        e[P::zero] = 1.0f;
    }
    if (r == 0) {
        u_quenmath::add_row(e, sumsec, outlen);
        u_quenmath::add_row(headvec, sumhead, headveclen);
    }
    return r;
}
