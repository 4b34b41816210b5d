/*
 * Brings a channel's per-second record, time-course arrays and histograms to a defined empty
 * state. set_size sizes the arrays through set_length and then blanks them, while clear_rtc resets
 * just the record of the current second.
 */
#include "uc_vexdata.h"

#include <cmath>
#include <cstring>

Tvexdata::Tvexdata() {
    first_measure = true;
    set_size();
    aktpos = 0;
    vex = std::make_unique<Tvex>();
    atom2live = std::make_unique<tatom2live>();
}

Tvexdata::~Tvexdata() {
    atom2live.reset();
    vex.reset();
    aktpos = 0;
}

void Tvexdata::set_length() {
    // The cells past tc_anz are needed: shift_tc reads the next time from vtime[tc_anz] and stores
    // a new one there. resize keeps the values already present.
    const auto n = static_cast<size_t>(tc_anz + 10);
    for (auto* a :
         {&vtime, &vnum, &vvol, &vflow, &vover, &vacc, &vdop, &vsensorbub, &vscat, &vtemp_stm,
          &vtemp_pro, &vfails, &vwarnx0, &vwarny0, &vwarnx1, &vwarny1, &vwarny2})
        a->resize(n);
}

bool Tvexdata::set_size() {
    bool failed = false;
    try {
        set_length();
        for (auto* a : {&vtime, &vnum, &vvol, &vflow, &vsensorbub, &vover, &vacc, &vtemp_stm,
                        &vtemp_pro, &vdop, &vscat, &vfails})
            std::fill(a->begin(), a->end(), 0.0f);
        // Bytes of 200 make every value -411206.25, a point outside every plot range.
        for (auto* a : {&vwarnx0, &vwarnx1, &vwarny0, &vwarny1, &vwarny2})
            std::memset(a->data(), 200, a->size() * sizeof(float));
        hiall.fill(0.0f);
        all_rhidraw = r_hidraw{};
        sel_rhidraw = r_hidraw{};
        dr_hilogy.fill(0.0f);
        rlastruninfo = r_lastruninfo{};
    } catch (...) {
        failed = true;
    }
    aktpos = 0;
    tcshifted = 0;
    return failed;
}

void Tvexdata::save_lastruninfo() {
    rlastruninfo.sum_num = rtc.sum_num;
    rlastruninfo.sum_vol = rtc.sum_vol;
    rlastruninfo.sum_over = rtc.sum_over;
    rlastruninfo.mean_flow = rtc.mean_flow;
}

void Tvexdata::clear_rtc(r_tc&) {
    rtc_werr = 0;
    uc_vexdata::clearfree_rtc(rtc);
}

float Tvexdata::roundflow(float value) {
    // Rounds to three decimals in double: 1.23456 becomes 1.235.
    return static_cast<float>(std::round(double(value) * 1000.0) / 1000.0);
}

namespace uc_vexdata {

void clearfree_rtc(r_tc& r) {
    r.rnr = r_nr{};
    r.typ = 255;
    r.time = 0;
    r.temp_stm = r.temp_pro = 0;
    // The special values mark a gap; 0 would read as a measured second without bubbles.
    r.rbub.num = ut_quen::nanbub;
    r.rbub.vol = r.rbub.over = r.rbub.acc = r.rbub.doppler = 0;
    r.rflow.anz_ok = 0;
    r.rflow.largestbub = r.rflow.flow = ut_quen::nanflow;
}

}  // namespace uc_vexdata
