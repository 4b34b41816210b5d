/*
 * Turns a channel's frames and second sums into live classes, time courses, run histograms,
 * warnings and saved records. On the reading thread quen_callback hands each accepted frame to the
 * channel's live hand-over and may hold back a replayed file. Once a second eval_sec fills gaps,
 * adds up the histogram, builds the record rtc, draws it, saves it and clears it, in that order.
 * Screen output goes through drawing(), which may be null, so the calculation also runs without a
 * screen. write_probeheader and read_probeheader exchange the probe's data with a file header by
 * item name.
 */
#include "uc_vexdatacalc.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "commenttext.h"
#include "commentview.h"
#include "loopview.h"
#include "measurefile.h"
#include "mv_files.h"
#include "mv_omess.h"
#include "mv_ostrings.h"
#include "mvtools.h"
#include "mvvar.h"
#include "mymessage.h"
#include "settingvalues.h"
#include "trxthrmgmt.h"
#include "uc_trx.h"

r_livegate livegate;

// Notifying under the lock means the call cannot fall between a waiter's test and its sleep, where
// it would be lost.
void r_livegate::changed() {
    std::lock_guard<std::mutex> g(lock_);
    cv_.notify_all();
}

void r_livegate::wait_while(const std::function<bool()>& held) {
    // The condition is tested again after every wake-up and at least about every 20 ms, so a
    // change made without a call of changed() ends the wait too.
    std::unique_lock<std::mutex> g(lock_);
    while (held()) cv_.wait_for(g, std::chrono::milliseconds(20));
}

namespace P = ut_quen::ENoutpara;

namespace {

std::string fixed2(float v) {
    char t[64];
    std::snprintf(t, sizeof t, "%.2f", double(v));
    return t;
}

std::string prefix(int bid) {
    return "B" + std::to_string(bid) + "_";
}

int32_t rnd(double v) {
    return static_cast<int32_t>(std::lround(v));
}

// Valid flow frames a second needs, half of the frames of a second.
constexpr double halfrps = rps / 2.0;

}  // namespace

// Gives the number of bubbles that may be read: the smallest of n, the count in cell 0 and
// bubrecmax, and not below 0. With n 12 and 5 in cell 0 the result is 5; a null array gives 0.
int32_t bubblecount(const float* pbubarr, int32_t n) {
    const double cell0 = pbubarr ? pbubarr[0] : 0.0;
    // Limited before rounding, because a huge float would not fit the integer; NaN and infinity
    // count as 0.
    const int32_t stored = std::isfinite(cell0) ? rnd(std::clamp(cell0, 0.0, 1e6)) : 0;
    return std::clamp(n, 0, std::min(stored, ut_quen::bubrecmax));
}

// ---- per frame (reading thread) -----------------------------------------------------------------

void quen_callback(uint8_t adevid, float* poutarr) {
    // Frames that arrive without a system object, or with a device id above 2, are dropped.
    TTrx* t = trx;
    if (!t || adevid > 2) return;
    // Channels of a simulation set that share one file may carry the same device id: the
    // frame is handed over once.
    bool served = false;
    for (Tvexdatacalc* c : t->fchannels) served = served || (c && c->vex->rnr.devid == adevid);
    if (!served) return;
    // Chosen by device position and not by the channel that matched above, so a shared frame
    // reaches one channel and not several.
    Tvexdatacalc* ch = t->fchannels[adevid];
    ch->atom2live->setit(adevid, poutarr);
    // A replayed file shown in the live window waits until the window took the frame, its
    // pause ends, the user answered the message window or the threads are stopped.
    if (livegate.visible.load() && livegate.simul.load()) {
        livegate.wait_while([ch] {
            return livegate.buttonerg.load() != 6 &&
                   ch->atom2live->getflagval() != Tatomicstate::taken && livegate.paused.load() &&
                   !livegate.stopping.load();
        });
    }
    // The step is read after the wait, so that one set during the pause already counts for this
    // frame.
    ThrMgmt_JumpSimData(adevid, livegate.cbstep[adevid].load());
}

// ---- per second ------------------------------------------------------------------------------

Tvexdatacalc::Tvexdatacalc() : liveoutarr(new float[outrows * outlen]()) {}

int32_t Tvexdatacalc::eval_sec(int32_t abstime) {
    const uint8_t bid = vex->rnr.bid;
    // Before any block of this second, so that a reader meets each warning of the gap before
    // the board's later seconds.
    mark_lost(abstime);
    // Has to come before eval_tcr, which takes the second's bubble count, volume and over-range
    // count from the hisec cells that eval_hisec fills.
    if (vex->rheaderakt.headerprobe.typ == 1) {
        eval_hisec();
        if (measure_file* f = measurefile()) f->save_hisec(bid, abstime, vex->hisec.data());
    }
    eval_tcr(abstime);
    const int32_t result = draw_tc();
    // Saved before clear_rtc, which resets the record and its warning code for the next second.
    if (measure_file* f = measurefile()) f->work_rtc(false, rtc, abstime, bid);
    clear_rtc(rtc);
    return result;
}

// Evaluates a second for the check before a measurement: the record and its warnings are formed,
// but nothing enters the time course or the file.
int32_t Tvexdatacalc::eval_vorcheck(int32_t abstime) {
    eval_tcr(abstime);
    return 0;
}

// Builds the record of one second from the sums in sumsec. The result is the code of
// check4warnings: above 0 the measured values are left at "no data", below 0 they are still taken,
// except for -30.
int32_t Tvexdatacalc::eval_tcr(int32_t abstime) {
    clear_rtc(rtc);
    const std::array<float, ut_quen::outlen>& s = vex->sumsec;
    const int32_t typ = vex->rheaderakt.headerprobe.typ;
    rtc.rnr = vex->rnr;
    rtc.typ = static_cast<uint8_t>(typ & 0xFF);
    rtc.time = abstime;
    int32_t zsec = rnd(s[P::zero]);
    // Divisor for the summed values, at least 1 so that an empty second does not divide by zero.
    // An ACC sum of 9000 over 100 gives 90.
    if (zsec < 1) zsec = 1;
    const bool vorcheck = vex->system && vex->system->allchavar.vorcheck;
    if (typ == 1) {
        // Set before check4warnings, which compares it with the ACC threshold.
        rtc.rbub.acc = s[P::last_acc] / static_cast<float>(zsec);
        rtc_werr = check4warnings();
        frame_acc("ACC = " + formatfloat("0", rtc.rbub.acc) + "%");
        if (rtc_werr != -30 && rtc_werr <= 0) {
            // eval_vorcheck does not run eval_hisec, so hisec would not hold this second's totals;
            // they are taken straight from the sums.
            if (vorcheck) {
                rtc.rbub.over = s[P::bubover];
                rtc.rbub.num = s[P::bubanz];
                rtc.rbub.vol = s[P::bubvol];
            } else {
                rtc.rbub.over = vex->hisec[ut_quen::his_over];
                rtc.rbub.num = vex->hisec[ut_quen::his_count];
                rtc.rbub.vol = vex->hisec[ut_quen::his_vol];
            }
            rtc.rbub.doppler = s[P::Doppler] / 1000.0f;
            doppler_check(&rtc.rbub.doppler, &rtc_lastdoppler);
            rtc.rbub.scat = s[P::scat] / static_cast<float>(zsec);
            rtc.temp_stm = s[P::tempstm] / static_cast<float>(zsec);
            rtc.temp_pro = s[P::temppro] / static_cast<float>(zsec);
            rtc.failruns = s[P::failz];
            rtc.r3 = 0;
            rtc.mean_flow = 0;
            // The statistics run on from second to second until clear_alls resets them, so the
            // sums below are totals of the run.
            rtc_stat.stat_num.NextValue(rtc.rbub.num);
            rtc_stat.stat_vol.NextValue(rtc.rbub.vol);
            rtc_stat.stat_over.NextValue(rtc.rbub.over);
            rtc.sum_num = static_cast<float>(rtc_stat.stat_num.FSum);
            rtc.sum_vol = static_cast<float>(rtc_stat.stat_vol.FSum);
            rtc.sum_over = static_cast<float>(rtc_stat.stat_over.FSum);
        }
    } else if (typ == 2) {
        if (vex->firstrun) vex->firstrun = false;
        rtc_werr = check4warnings();
        if (rtc_werr <= 0) {
            rtc.temp_stm = s[P::tempstm] / static_cast<float>(zsec);
            rtc.temp_pro = s[P::temppro] / static_cast<float>(zsec);
            rtc.failruns = s[P::failz];
            rtc.rflow.anz_ok = s[P::flowzok];
            // With too few valid frames flow and largestbub keep the no-data value from clear_rtc,
            // and the mean is not touched by this second.
            if (rtc.rflow.anz_ok > halfrps) {
                // A value of 75000 becomes 75000 * 60 / 1000000 = 4.5.
                rtc.rflow.flow = static_cast<float>(double(s[P::flowvalue]) * 60.0 / 1000000.0);
                if (std::isnan(rtc.rflow.flow)) {
                    rtc.rflow.flow = ut_quen::nanflow;
                    rtc.rflow.anz_ok = 0;
                } else {
                    rtc_stat.stat_flow.NextValue(rtc.rflow.flow);
                }
                rtc.rflow.largestbub = s[P::flowlargestbub];
                if (std::isnan(rtc.rflow.largestbub)) rtc.rflow.largestbub = 0;
            }
            // A mean needs at least one value; until then mean_flow is left alone.
            if (rtc_stat.stat_flow.FCount >= 1)
                rtc.mean_flow = roundflow(static_cast<float>(rtc_stat.stat_flow.MeanValue()));
        }
    } else {
        rtc_werr = check4warnings();
    }
    return rtc_werr;
}

void Tvexdatacalc::doppler_check(float* pdoppler, float* plastdoppler) {
    // A zero or NaN is replaced by the last usable value: 0 after 1.2 gives 1.2 again, so the
    // curve does not drop for one second without a reading.
    if (*pdoppler == 0.0f || std::isnan(*pdoppler)) *pdoppler = *plastdoppler;
    *plastdoppler = *pdoppler;
}

// Finds the second's warning code, fills rwarning with its texts and shows it. Codes above 0 are
// errors that make the values unusable, codes below 0 are warnings, and 0 means nothing to report.
int32_t Tvexdatacalc::check4warnings() {
    std::array<float, ut_quen::outlen>& s = vex->sumsec;
    const r_probe& probe = vex->rheaderakt.headerprobe;
    const int32_t typ = probe.typ;
    int32_t code = 0;
    bool probecode = false;
    rwarning.warn = false;
    // The serial is compared with that of the start header, so a probe changed during the run is
    // noticed.
    if (probe.SNstr != vex->rheaderstart.headerprobe.SNstr) code = 1;
    if (typ == 0) {
        code = 2;
    } else if (typ < 0) {
        // Probe type -1 gives 99, -2 gives 98 and -10 gives 90, which have rows in the table
        // below. Other negative types get the general probe text.
        code = 100 + typ;
        probecode = true;
    }
    // Lifts the wrong-probe error alone; a missing or failing probe is still reported.
    if (mvvar::koenner && code == 1) code = 0;
    const auto& algo =
        vex->system ? vex->system->allchavar.algovalues : std::array<float, ut_quen::algolen>{};
    if (code == 0) {
        // Among the bubble tests the last one that holds sets the code: a low ACC together with a
        // wrong flow direction is reported as -22.
        if (typ == 1) {
            if (rtc.rbub.acc < algo[ut_quen::ENalgo::ACC_thresh]) code = -10;
            if (break_on()) {
                frame_warning(true, "Break On");
                code = -30;
            }
            // With a factor of 2, sums of 10 and 25 give 20 < 25 and so the warning. The factor is
            // rounded to a whole number first.
            if (double(rnd(algo[ut_quen::ENalgo::fwrongdirfak])) * s[P::errDirP] < s[P::errDirN])
                code = -22;
            if (s[P::stoerung] < 0)
                code = -23;
            else if (s[P::stoerung] > 0)
                code = -24;
            // Cleared in the sums themselves, so that the same disturbance is not reported again
            // from them.
            s[P::stoerung] = 0;
        } else if (typ == 2) {
            // Here the first test that holds decides, so the flow value is looked at only when
            // enough frames were valid.
            if (halfrps > s[P::flowzok])
                code = -20;
            else if (std::isnan(s[P::flowvalue]))
                code = -19;
            else if (double(s[P::flowvalue]) * 60.0 / 1000000.0 < ut_quen::negflow)
                code = -21;
        }
    }
    struct Row {
        int32_t code;
        const char* shrt;
        std::string txt;
    };
    // Built at the first call and kept. Where a text starts with E after a control byte the
    // literal is split, because "\x01E" would be read as one longer hex escape.
    static const Row rows[] = {
        {1, "Err", "Wrong Probe connected"},
        {2, "Err", "No Probe connected"},
        {10, "War", "ACC too low"},
        {19, "Err", "Bad Flow data"},
        {20, "War", "Flow data Quality < 50%"},
        {22, "War", "\x01Wrong Flow direction"},
        {23, "War",
         "\x01"
         "EMD detected!!!"},
        {24, "War",
         "\x09"
         "EMD Bubbles filtered!!!"},
        {30, "Err", bubbreakwarn.substr(0, r_warning::txtlen)},
        {90, "Err", "Probe Connection Problems"},
        {98, "Err", "Flow Probe Problems"},
        {99, "Err", "Bubble Probe Problems"},
    };
    // The table is searched without the sign: -10 finds row 10 and 99 finds row 99.
    const int32_t mag = std::abs(code);
    const Row* row = nullptr;
    for (const Row& r : rows)
        if (r.code == mag) row = &r;
    if (code != 0) rwarning.bid = vex->rnr.bid;
    if (row) {
        rwarning.shrt = row->shrt;
        rwarning.txt = row->txt;
    } else if (code == -21) {
        // Without a text of their own these codes would carry the previous warning's text.
        rwarning.shrt = "War";
        rwarning.txt = "Negative Flow";
    } else if (probecode) {
        rwarning.shrt = "Err";
        rwarning.txt = "Probe Problems";
    }
    // Code 20 opens the window with the flow error details, or hides it when the details are
    // switched off. A flow second whose code has no row hides it too; the other codes leave it as
    // it is.
    if (mag == 20) {
        if (frame_errordetails()) {
            const std::string text = getflowerrortxt();
            if (!text.empty() && mvtools::omessage) mvtools::omessage->show("Flow Error !!!", text);
        } else if (mvtools::omessage) {
            mvtools::omessage->hide();
        }
    } else if (!row && typ == 2 && mvtools::omessage) {
        // The mended texts above count as codes without a row here.
        mvtools::omessage->hide();
    }
    rwarning.warn = code != 0;
    frame_warning(rwarning.warn, rwarning.warn ? rwarning.txt : std::string());
    return code;
}

// Adds the second's size histogram to the run's histograms. sel_rhidraw is emptied first and so
// holds this second alone, while hiall and all_rhidraw grow until clear_alls. During a break
// nothing is added.
void Tvexdatacalc::eval_hisec() {
    if (break_on()) return;
    sel_rhidraw = r_hidraw{};
    const int32_t maxcl = ut_quen::overrangesize(vex->rheaderakt.headerprobe.probesize);
    const int32_t thr = rnd(settingvalues().thresh_display);
    constexpr double pi6 = 0.5235987755982989;
    std::array<float, ut_quen::hiseclen>& h = vex->hisec;
    // Sizes below the display threshold are left out of the histograms. The second's totals
    // further down come from the sums and are not cut by it.
    for (int32_t i = std::max(thr, 0); i <= 2000; ++i) {
        const int32_t n = rnd(h[static_cast<size_t>(i)]);
        if (n == 0) continue;
        int32_t cls = i, dcls = i / 10;
        double d = i;
        // From the probe's over-range size on, all bubbles share one class and count with that
        // size, raw class 201 being kept for them.
        if (i >= maxcl) {
            cls = maxcl;
            dcls = 201;
            d = maxcl;
        }
        // Volume of a sphere, pi/6 * d^3, scaled by 1e-6. Four bubbles of size 250 give 4 * 8.18 =
        // 32.7, added as 33 to raw class 25.
        const double vol = pi6 * d * d * d * 1e-6;
        const auto add = static_cast<float>(std::llround(double(n) * vol));
        hiall[static_cast<size_t>(cls)] += static_cast<float>(n);
        for (r_hidraw* r : {&all_rhidraw, &sel_rhidraw}) {
            r->hidrawbub[static_cast<size_t>(dcls)] += static_cast<float>(n);
            r->hidrawvol[static_cast<size_t>(dcls)] += add;
        }
    }
    // Replaces the totals in hisec, so that the record and the saved histogram agree with the
    // sums.
    h[ut_quen::his_over] = vex->sumsec[P::bubover];
    h[ut_quen::his_count] = vex->sumsec[P::bubanz];
    h[ut_quen::his_vol] = vex->sumsec[P::bubvol];
    // Cells 2001 to 2010 lie behind the size classes and are added up as they are, without
    // threshold or over-range class.
    for (size_t k = 1; k <= 10; ++k) hiall[2000 + k] += static_cast<float>(rnd(h[2000 + k]));
}

// ---- time course -----------------------------------------------------------------------------

namespace {

// The warning arrays have a loop of their own below, because their empty value is a byte pattern
// and not 0.
template <class F>
void forDataArrays(Tvexdata& c, F f) {
    for (auto* a : {&c.vtime, &c.vnum, &c.vvol, &c.vflow, &c.vover, &c.vacc, &c.vdop, &c.vsensorbub,
                    &c.vscat, &c.vtemp_stm, &c.vtemp_pro, &c.vfails})
        f(*a);
}

template <class F>
void forWarnArrays(Tvexdata& c, F f) {
    for (auto* a : {&c.vwarnx0, &c.vwarny0, &c.vwarnx1, &c.vwarny1, &c.vwarny2}) f(*a);
}

// Writes the same "outside every plot" pattern as set_size; the range is cut at the array's end.
void setWarnPattern(std::vector<float>& a, size_t from, size_t n) {
    if (from >= a.size()) return;
    n = std::min(n, a.size() - from);
    std::memset(a.data() + from, 200, n * sizeof(float));
}

}  // namespace

// Enters the second `time` into the time-course arrays, with the values of rtc when `echt` is set
// and as a gap otherwise.
void Tvexdatacalc::add(bool echt, float time) {
    // The arrays hold a window of the run: after a shift of 600 in total, second 650 stands in
    // cell 50.
    aktpos = rnd(time) - tcshifted;
    if (aktpos < 0) return;  // a second before the arrays' start has no place
    while (aktpos >= tc_anz) shift_tc();
    const auto p = static_cast<size_t>(aktpos);
    if (p >= vtime.size()) return;
    vtime[p] = time;
    vwarnx0[p] = -100;
    if (echt) {
        vnum[p] = rtc.rbub.num;
        vvol[p] = rtc.rbub.vol;
        vover[p] = rtc.rbub.over;
        vacc[p] = rtc.rbub.acc;
        vtemp_stm[p] = rtc.temp_stm;
        vtemp_pro[p] = rtc.temp_pro;
        vfails[p] = rtc.failruns;
        vdop[p] = rtc.rbub.doppler;
        vscat[p] = rtc.rbub.scat;
        vflow[p] = rtc.rflow.flow;
        vsensorbub[p] = rtc.rflow.largestbub;
        // The comment is written only for a measured second; mark_lost writes its own for the
        // gaps.
        if (rwarning.warn)
            add_comment(rwarning.bid, rwarning.shrt, rwarning.txt, static_cast<float>(rtc.time),
                        rwarning.warn);
    } else {
        // Zero is the filler here, but count, flow and sensor bubble then get their no-data
        // values, so that a gap is not taken for a measured zero.
        forDataArrays(*this, [&](std::vector<float>& a) {
            if (&a != &vtime) a[p] = 0;
        });
        vnum[p] = ut_quen::nanbub;
        vflow[p] = vsensorbub[p] = ut_quen::nanflow;
    }
}

// Makes room at the end by dropping the oldest tc_shift seconds. Were tc_anz 1000 and tc_shift
// 100, cell 100 would move to 0, cells 900 to 999 would be emptied and aktpos 1000 would become
// 900.
void Tvexdatacalc::shift_tc() {
    const auto shift = static_cast<size_t>(tc_shift);
    const auto anz = static_cast<size_t>(tc_anz);
    // The time that belongs to the first freed cell, read before the move changes this cell.
    const int32_t x = vtime.size() > anz ? rnd(vtime[anz]) : tc_anz + tcshifted;
    auto moveDown = [&](std::vector<float>& a) {
        if (a.size() > shift)
            std::move(a.begin() + static_cast<std::ptrdiff_t>(shift), a.end(), a.begin());
    };
    forDataArrays(*this, moveDown);
    forWarnArrays(*this, moveDown);
    const size_t tail = anz - shift;
    forDataArrays(*this, [&](std::vector<float>& a) {
        for (size_t k = tail; k < std::min(a.size(), tail + shift); ++k) a[k] = 0;
    });
    forWarnArrays(*this, [&](std::vector<float>& a) { setWarnPattern(a, tail, shift); });
    // Runs up to and including k = shift, so that cell tc_anz again holds the time the next shift
    // starts from. It comes after the emptying, which also zeroes vtime.
    for (size_t k = 0; k <= shift && tail + k < vtime.size(); ++k)
        vtime[tail + k] = static_cast<float>(x + static_cast<int32_t>(k));
    // Both change together: aktpos + tcshifted stays the second being entered.
    aktpos -= tc_shift;
    tcshifted += tc_shift;
}

// Stores the record at a given cell. Unlike add it lengthens the arrays instead of dropping old
// seconds. Returns 0, or 1 when the cell does not exist.
int32_t Tvexdatacalc::add2tc(int32_t pos, int32_t sec) {
    try {
        // tc_anz is not the channel's own, so the system resizes its channels together. Cells just
        // above the old limit would still fit, but growing by 10 avoids a resize at each second.
        if (pos > tc_anz) {
            tc_anz = pos + 10;
            if (vex->system)
                vex->system->set_length();
            else
                set_length();
        }
    } catch (...) {
    }
    try {
        // A failed resize above is noticed here: at() throws for a missing cell, and for a
        // negative position as well, since it turns into a huge index.
        const auto p = static_cast<size_t>(pos);
        vtime.at(p) = static_cast<float>(sec);
        vnum.at(p) = rtc.rbub.num;
        vvol.at(p) = rtc.rbub.vol;
        vover.at(p) = rtc.rbub.over;
        vacc.at(p) = rtc.rbub.acc;
        vtemp_stm.at(p) = rtc.temp_stm;
        vtemp_pro.at(p) = rtc.temp_pro;
        vfails.at(p) = rtc.failruns;
        vdop.at(p) = rtc.rbub.doppler;
        vscat.at(p) = rtc.rbub.scat;
        vflow.at(p) = rtc.rflow.flow;
        vsensorbub.at(p) = rtc.rflow.largestbub;
        tc_lpos = pos;
        return 0;
    } catch (...) {
        return 1;
    }
}

// Prepares the channel for a new run. The arrays get their size first; if that fails they are not
// filled, but record, statistics and screen are still reset.
void Tvexdatacalc::clear_alls() {
    first_measure = true;
    clear_rtc(rtc);
    const bool failed = set_size();
    try {
        vex->chatimer->init(40);
        vex->last_data_ms = vex->chatimer->laufz();
        hilogx = {10, 35, 75, 150, 350, 750, 1500, 1920};
        liveclasses.clear();
        aktpos = 0;
        tcshifted = 0;
        if (!failed) {
            // Middle of each raw class of width 10: class 3 covers 30 to 39 and is drawn at 35.
            for (size_t i = 0; i < hidrawx.size() && i <= 200; ++i)
                hidrawx[i] = static_cast<float>(10 * i + 5);
            for (size_t i = 0; i < hiallx.size(); ++i) hiallx[i] = static_cast<float>(i);
            // Each cell starts with its own second as time, up to and including cell tc_anz, from
            // which shift_tc takes its first start value.
            for (size_t i = 0; i <= static_cast<size_t>(tc_anz) && i < vtime.size(); ++i)
                vtime[i] = static_cast<float>(i);
            hiall.fill(0);
            all_rhidraw = r_hidraw{};
            sel_rhidraw = r_hidraw{};
            dr_hilogy.fill(0);
            rlastruninfo = r_lastruninfo{};
        }
        frame_reset();
        // Also clears the sums and the mean flow, which clear_rtc leaves standing.
        rtc = r_tc{};
        for (o_stat* st :
             {&rtc_stat.stat_num, &rtc_stat.stat_vol, &rtc_stat.stat_over, &rtc_stat.stat_flow})
            st->ResetValues();
        rtc_lasttime = 0;
        rtc_lastdoppler = 0;
        draw_totalvalues();
    } catch (...) {
    }
}

// ---- flow error report -------------------------------------------------------------------------

std::string Tvexdatacalc::getflowerrortxt() {
    // The error counters of the three groups lie one behind the other in sumsec. pos runs on
    // through them, so the order and lengths in this table must match that layout.
    struct Block {
        int32_t kind, len;
        const char* head;
    };
    static constexpr Block blocks[] = {{1, ut_quen::flowerrdevlen, "Device:\t"},
                                       {2, ut_quen::flowerrmeaslen, "Measuring:\t"},
                                       {3, ut_quen::flowerrwarnlen, "Warnings:\t"}};
    std::string parts[3];
    int32_t pos = P::flowerrarrpos;
    for (int b = 0; b < 3; ++b) {
        std::string lines;
        for (int32_t i = 0; i < blocks[b].len; ++i, ++pos) {
            const float n = vex->sumsec[static_cast<size_t>(pos)];
            // Only errors that occurred get a line such as "3x" and the text; pos still moves on
            // for the others.
            if (n == 0 || std::isnan(n)) continue;
            std::string text;
            ut_quen::flowerrtext(blocks[b].kind, i, text);
            lines += std::to_string(rnd(n)) + "x " + text + "\r\n";
        }
        if (!lines.empty()) parts[b] = blocks[b].head + lines;
    }
    std::string result = getflow_isok_errortxt();
    if (!parts[0].empty()) result += parts[0] + "\r\n";
    if (!parts[1].empty()) result += parts[1] + "\r\n";
    result += parts[2];
    return result;
}

std::string Tvexdatacalc::getflow_isok_errortxt() {
    // These values come from the last decoded header, whereas the lists that follow them count
    // over the whole second.
    const r_floprobe& f = vex->rheaderakt.headerprobe.floprobe;
    std::string s = "from flow_isok:\r\n";
    s += "err_att = " + std::to_string(f.err.att) + "\r\n";
    s += "err_stm = " + std::to_string(f.err.stm) + "\r\n";
    s += "err_adc = " + std::to_string(f.err.adc) + "\r\n";
    s += "deverr  = " + formatfloat("0", f.Deverr) + "\r\n";
    s += "measerr = " + formatfloat("0", f.measerr) + "\r\n";
    s += "_______________\r\n";
    return s;
}

// ---- drawing -----------------------------------------------------------------------------------

loop_view* Tvexdatacalc::drawing() const {
    // Null without a system or a screen; callers then skip the drawing and go on calculating.
    return vex->system ? vex->system->draw : nullptr;
}

// Enters each second missing before `second` as a gap with a warning. After second 10, second 13
// brings comments at 10 and 11 and gaps at 11 and 12; rtc_lasttime then stands at 12.
void Tvexdatacalc::mark_lost(int32_t second) {
    while (second > rtc_lasttime + 1) {
        add_comment(vex->rnr.bid, "War", "data lost", static_cast<float>(rtc_lasttime), true);
        ++rtc_lasttime;
        add(false, static_cast<float>(rtc_lasttime));
    }
}

// Returns the step reached: 4 when all is done, 1 to 3 when that step threw. The second is stored
// before anything is drawn, so a failing screen does not cost its data.
int32_t Tvexdatacalc::draw_tc() {
    loop_view* v = drawing();
    int32_t marker = 0;
    try {
        marker = 1;
        // Finds nothing to do after eval_sec, which has already filled the gap.
        mark_lost(rtc.time);
        add(true, static_cast<float>(rtc.time));
        rtc_lasttime = rtc.time;
        marker = 2;
        if (v) v->frame_tc(*this);
        // aktpos stays negative when add found no place for the second; the cursor then uses cell
        // 0.
        const auto p = static_cast<size_t>(std::max(aktpos, 0));
        if (v && p < vtime.size()) v->frame_tccursors(*this, 2, vtime[p]);
        marker = 3;
        if (v) v->frame_tcshow(*this);
        draw_totalvalues();
        marker = 4;
    } catch (...) {
    }
    return marker;
}

// Sorts the bubbles into eight size classes and adds to what philogy already holds. The bounds are
// inclusive: size 50 falls into the second class, 51 into the third.
void Tvexdatacalc::bubble2hilogy(const float* pbubarr, float* philogy) {
    static constexpr int32_t upper[8] = {20, 50, 100, 200, 500, 1000, 2000, 100000};
    const int32_t n = bubblecount(pbubarr, pbubarr ? rnd(pbubarr[0]) : 0);
    for (int32_t k = 0; k < n; ++k) {
        // Each bubble takes ten cells with its size in the fourth: cell 3 for the first, cell 13
        // for the second.
        const double size = pbubarr[10 * k + 3];
        // The sign is ignored. NaN and infinity become the largest integer, which fits no class
        // and so leads to the message below.
        const int64_t s = std::isfinite(size) ? std::llabs(std::llround(size)) : INT64_MAX;
        int32_t cls = -1;
        for (int32_t c = 0; c < 8 && cls < 0; ++c)
            if (s <= upper[c]) cls = c;
        if (cls >= 0) {
            philogy[cls] += 1;
            continue;
        }
        std::string text;
        try {
            text = "DEVID=" + std::to_string(vex->rnr.devid) +
                   "\r: wrong size=" + formatfloat("0", size);
        } catch (...) {
            text = "DeVID=" + std::to_string(vex->rnr.devid) + ": falsche Daten histogramm 2";
        }
        uf_def::mymessage(false, false, "Error !!!", text, ui::mtError, ui::mbOK);
    }
}

// Shows the bubbles of the last livewindow as a sliding sum. The sum is formed anew from the kept
// frames each time, so a frame that drops out needs no subtraction.
int32_t Tvexdatacalc::draw_hilog() {
    try {
        r_liveclasses frame;
        frame.taken = std::chrono::steady_clock::now();
        bubble2hilogy(liverow(ut_quen::ENoutarr::Bubbles), frame.classes.data());
        frame.filtered = liverow(ut_quen::ENoutarr::erg)[P::nbubanz] > 0;
        // Frames are appended in time order, so only the front has to be tested for age.
        while (!liveclasses.empty() && frame.taken - liveclasses.front().taken >= livewindow)
            liveclasses.pop_front();
        liveclasses.push_back(frame);
        dr_hilogy.fill(0);
        bool filtered = false;
        for (const r_liveclasses& f : liveclasses) {
            for (size_t c = 0; c < dr_hilogy.size(); ++c) dr_hilogy[c] += f.classes[c];
            // One filtered frame is enough to mark the display until it leaves the window.
            filtered = filtered || f.filtered;
        }
        if (loop_view* v = drawing()) v->frame_hilog(*this, filtered);
        return 0;
    } catch (...) {
        return 1;
    }
}

// Draws once per announced frame: -1 when none is waiting, 0 when drawn, 1 when the drawing threw.
int32_t Tvexdatacalc::draw_acts() {
    if (ovap_status.hilog != 1) return -1;
    try {
        // Taken back before drawing, so that a frame whose drawing throws is not tried again.
        ovap_status.hilog = -1;
        if (!vex->system || !vex->system->allchavar.activeorg) return draw_hilog();
        if (loop_view* v = drawing()) v->frame_org(*this);
        return 0;
    } catch (...) {
        return 1;
    }
}

// Errors (codes above 0) blank the values; warnings below 0 still show them. A probe that is
// neither bubble nor flow probe changes nothing.
void Tvexdatacalc::draw_totalvalues() {
    if (rtc_werr > 0) {
        if (loop_view* v = drawing()) v->frame_novalues(*this);
        return;
    }
    const int32_t typ = vex->rheaderakt.headerprobe.typ;
    if (typ == 1)
        draw_values_bubble();
    else if (typ == 2)
        draw_values_flow();
}

void Tvexdatacalc::draw_values_bubble() {
    if (loop_view* v = drawing()) v->frame_bubblevalues(*this);
}

void Tvexdatacalc::draw_values_flow() {
    try {
        if (loop_view* v = drawing()) v->frame_flowvalues(*this);
    } catch (...) {
        rtc.rflow.anz_ok = 0;
    }
}

// Redraws the whole stored run and returns its length, also when a later drawing step throws; 0
// means the length could not be read.
int32_t Tvexdatacalc::drawtcall() {
    int32_t duration = 0;
    bool read = false;
    try {
        loop_view* v = drawing();
        if (v) v->frame_tc(*this);
        duration = vex->system ? vex->system->duration : 0;
        read = true;
        if (v) v->frame_tccursors(*this, 1, duration);
        if (v) v->frame_tcshow(*this);
        draw_totalvalues();
        // The axes take the run's length too, so that a later zoom-off shows the whole run.
        if (v) v->frame_tcrun(*this, duration);
        if (comment_view* c = commentview()) {
            c->show_run(duration);
            c->draw_tc();
        }
    } catch (...) {
        if (!read) return 0;
    }
    return duration;
}

// ---- screen parts ----------------------------------------------------------------------------

bool Tvexdatacalc::break_on() const {
    loop_view* v = drawing();
    return v && v->break_on();
}

bool Tvexdatacalc::frame_errordetails() const {
    loop_view* v = drawing();
    return v && v->frame_errordetails(*this);
}

void Tvexdatacalc::frame_acc(const std::string& text) {
    if (loop_view* v = drawing()) v->frame_acc(*this, text);
}

void Tvexdatacalc::frame_warning(bool show, const std::string& text) {
    if (loop_view* v = drawing()) v->frame_warning(*this, show, text);
}

void Tvexdatacalc::frame_reset() {
    if (loop_view* v = drawing()) v->frame_reset(*this);
}

void Tvexdatacalc::add_comment(uint8_t bid, const std::string& shrt, const std::string& txt,
                               float time, bool warn) {
    // The time is rounded to the whole second; without a comment window the comment is dropped.
    if (comment_view* c = commentview())
        c->add_comment(bid, shrt, txt, static_cast<int32_t>(std::lround(time)), warn);
}

// ---- probe header items --------------------------------------------------------------------

void Tvexdatacalc::write_probeheader(o_header& h) {
    const r_nr& n = vex->rnr;
    const r_probe& p = vex->rheaderakt.headerprobe;
    // Inside this method P is the item prefix, "B1_" for slot 1, and hides the alias P for the
    // output positions.
    const std::string P = prefix(n.bid);
    auto integer = [&](const std::string& name, long long v) { h.add(name, std::to_string(v)); };
    // These two carry no prefix, because the reader needs Bid before it can form one.
    integer("Bid", n.bid);
    integer("Devid", n.devid);
    integer(P + "Chanr", n.chanr);
    integer(P + "Typ", p.typ);
    integer(P + "Status", p.status);
    h.add(P + "SNstr", p.SNstr);
    h.add(P + "sizestr", p.sizestr);
    integer(P + "probecolor", p.probecolor);
    integer(P + "probesize", p.probesize);
    integer(P + "selected_col", p.selected_col);
    integer(P + "selected_pos", p.selected_pos);
    integer(P + "selcolor", p.selcolor);
    h.add(P + "selpos", p.selposition);
    if (p.typ == 1) {
        const r_bubprobe& b = p.bubprobe;
        integer(P + "Bub_Probe_serie", b.Probe_Serie);
        integer(P + "Bub_Probe_number", b.Probe_number);
        // Two decimals are kept: 1.237 is read back as 1.24.
        h.add(P + "Bub_Calib_A", fixed2(b.calib_A));
        h.add(P + "Bub_Calib_B", fixed2(b.calib_B));
        // The override pair is written only while it is in force, and read_probeheader does not
        // take it back.
        if (settingvalues().overcalib) {
            h.add(P + "Bub_Calib_OW_A", fixed2(b.calib_OW_A));
            h.add(P + "Bub_Calib_OW_B", fixed2(b.calib_OW_B));
        }
        h.add(P + "Bub_Probe_bub", fixed2(b.probe.bub));
        h.add(P + "Bub_Probe_ref", fixed2(b.probe.ref));
        h.add(P + "Bub_Probe_nf", fixed2(b.probe.nf));
    } else if (p.typ == 2) {
        integer(P + "Flow_number", p.floprobe.number);
        integer(P + "Flow_HW", p.floprobe.HWver);
        integer(P + "Flow_SW", p.floprobe.swver);
    }
}

// Asks for the items by the names and in the order in which write_probeheader adds them, so a
// change in one needs the same change in the other. Without pposi the search starts at 0 and the
// position reached is dropped.
void Tvexdatacalc::read_probeheader(o_header& h, int* pposi) {
    int local = 0;
    int& pos = pposi ? *pposi : local;
    auto number = [&](const std::string& name) { return h.get_value(pos, name); };
    auto integer = [&](const std::string& name) {
        return static_cast<int32_t>(std::lround(number(name)));
    };
    r_nr& n = vex->rnr;
    r_probe& p = vex->rheaderakt.headerprobe;
    const int32_t bid = integer("Bid");
    const int32_t devid = integer("Devid");
    const std::string P = prefix(bid);
    // A slot number outside 0 to 2 marks both numbers as invalid with 255, so that neither is used
    // as an index; the other items are still read under the prefix found.
    if (bid < 0 || bid > 2) {
        n.bid = 255;
        n.devid = 255;
    } else {
        n.bid = static_cast<uint8_t>(bid);
        n.devid = static_cast<uint8_t>(devid);
    }
    n.chanr = static_cast<uint8_t>(integer(P + "Chanr"));
    p.typ = integer(P + "Typ");
    p.status = static_cast<uint8_t>(integer(P + "Status"));
    h.get_string(pos, P + "SNstr", p.SNstr);
    h.get_string(pos, P + "sizestr", p.sizestr);
    p.probecolor = static_cast<uint8_t>(integer(P + "probecolor"));
    p.probesize = static_cast<uint8_t>(integer(P + "probesize"));
    p.selected_col = static_cast<int8_t>(integer(P + "selected_col"));
    p.selected_pos = static_cast<int8_t>(integer(P + "selected_pos"));
    p.selcolor = integer(P + "selcolor");
    h.get_string(pos, P + "selpos", p.selposition);
    // The type read just above decides which probe items follow; for other types neither group is
    // asked for.
    if (p.typ == 1) {
        r_bubprobe& b = p.bubprobe;
        b.Probe_Serie = integer(P + "Bub_Probe_serie");
        b.Probe_number = integer(P + "Bub_Probe_number");
        b.calib_A = static_cast<float>(number(P + "Bub_Calib_A"));
        b.calib_B = static_cast<float>(number(P + "Bub_Calib_B"));
        b.probe.bub = static_cast<float>(number(P + "Bub_Probe_bub"));
        b.probe.ref = static_cast<float>(number(P + "Bub_Probe_ref"));
        b.probe.nf = static_cast<float>(number(P + "Bub_Probe_nf"));
    } else if (p.typ == 2) {
        p.floprobe.number = integer(P + "Flow_number");
        p.floprobe.HWver = integer(P + "Flow_HW");
        p.floprobe.swver = integer(P + "Flow_SW");
    }
}
