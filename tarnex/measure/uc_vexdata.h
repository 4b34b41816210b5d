#pragma once
// A channel's per-second data: time-course arrays, histograms, the live hand-over from its
// reading thread, and its board channel.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "mv_mathe.h"
#include "uc_atomic.h"
#include "uc_vex.h"
#include "ut_trx.h"

namespace ui {
class TFrame;
}

class Tvexdata {
  public:
    Tvexdata();
    virtual ~Tvexdata();
    Tvexdata(const Tvexdata&) = delete;
    Tvexdata& operator=(const Tvexdata&) = delete;

    bool first_measure = true;
    std::unique_ptr<tatom2live> atom2live;
    r_ovap_status ovap_status;
    int32_t tmp_hinum = 0, tmp_hiover = 0;
    float tmp_hivol = 0;
    std::array<float, 8> hilogx{}, dr_hilogy{};
    std::array<float, ut_quen::hiseclen> hiall{}, hiallx{};
    std::array<float, 203> hidrawx{};
    std::array<float, 11> higausspara{};
    r_hidraw all_rhidraw, sel_rhidraw;
    std::vector<float> vtime, vnum, vvol, vflow, vover, vacc, vdop, vsensorbub, vscat, vtemp_stm,
        vtemp_pro, vfails, vwarnx0, vwarny0, vwarnx1, vwarny1, vwarny2;
    r_tc rtc;
    float rtc_lastdoppler = 0;
    r_tc_stat rtc_stat;
    r_lastruninfo rlastruninfo;
    r_warning rwarning;
    o_stat vormess_accstat;
    int32_t rtc_lasttime = 0, rtc_werr = 0, aktpos = 0, tcshifted = 0;
    std::unique_ptr<Tvex> vex;

    // Every time-course array gets tc_anz + 10 values.
    void set_length();
    // Sizes and clears the arrays (warning arrays to a value outside every plot); true on
    // failure.
    bool set_size();
    void save_lastruninfo();
    void clear_rtc(r_tc& record);
    static float roundflow(float value);
};

namespace uc_vexdata {
// Resets a time-course record to "no data" (sums, mean flow and fail count stay).
void clearfree_rtc(r_tc& record);
}  // namespace uc_vexdata
