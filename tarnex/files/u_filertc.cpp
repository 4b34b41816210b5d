/*
 * Keeps the time course as fixed-length rows, one second with a record for each of three boards,
 * and turns them back into curve points and statistics. The conversion fills zeile and save
 * appends it. load_all walks through the rows once, gives the channels a point per second or per
 * averaging window, and gathers totals on the way. load_range later sums a selected stretch.
 * Averages and sums come from the same statistics object, whose values are cleared once they have
 * been fetched.
 */
#include "u_filertc.h"

#include <cmath>
#include <vector>

#include "commentview.h"
#include "fileview.h"
#include "mv_ostrings.h"
#include "mv_otimer.h"
#include "mvtools.h"
#include "uc_trx.h"
#include "uc_vexdatacalc.h"

using namespace filebytes;

// Writes 76 bytes: four single bytes, the time at byte 4, then 17 floats from byte 8 on. The order
// of the list is the file format, and bytes2rtc must name the same fields in the same order;
// temp_stm, at index 12, lies at 8 + 4 * 12 = 56.
void rtc2bytes(const r_tc& r, uint8_t* p) {
    p[0] = r.rnr.chanr;
    p[1] = r.rnr.devid;
    p[2] = r.rnr.bid;
    p[3] = r.typ;
    put_i32(p + 4, r.time);
    const float v[] = {r.rbub.num,
                       r.rbub.vol,
                       r.rbub.over,
                       r.rbub.acc,
                       r.rbub.doppler,
                       r.rbub.scat,
                       r.rflow.anz_ok,
                       r.rflow.largestbub,
                       r.rflow.flow,
                       r.sum_num,
                       r.sum_vol,
                       r.sum_over,
                       r.temp_stm,
                       r.temp_pro,
                       r.mean_flow,
                       r.failruns,
                       r.r3};
    for (size_t i = 0; i < std::size(v); ++i) put_f32(p + 8 + 4 * i, v[i]);
}

void bytes2rtc(const uint8_t* p, r_tc& r) {
    r.rnr.chanr = p[0];
    r.rnr.devid = p[1];
    r.rnr.bid = p[2];
    r.typ = p[3];
    r.time = get_i32(p + 4);
    float* v[] = {&r.rbub.num,
                  &r.rbub.vol,
                  &r.rbub.over,
                  &r.rbub.acc,
                  &r.rbub.doppler,
                  &r.rbub.scat,
                  &r.rflow.anz_ok,
                  &r.rflow.largestbub,
                  &r.rflow.flow,
                  &r.sum_num,
                  &r.sum_vol,
                  &r.sum_over,
                  &r.temp_stm,
                  &r.temp_pro,
                  &r.mean_flow,
                  &r.failruns,
                  &r.r3};
    for (size_t i = 0; i < std::size(v); ++i) *v[i] = get_f32(p + 8 + 4 * i);
}

namespace {

void row2bytes(const r_zeilertc& row, uint8_t* p) {
    put_i32(p, row.sectime);
    for (int b = 0; b < 3; ++b) rtc2bytes(row.rtcarr[static_cast<size_t>(b)], p + 4 + b * rtc_len);
}

void bytes2row(const uint8_t* p, r_zeilertc& row) {
    row.sectime = get_i32(p);
    for (int b = 0; b < 3; ++b) bytes2rtc(p + 4 + b * rtc_len, row.rtcarr[static_cast<size_t>(b)]);
}

std::string fixed(double v, int precision, int digits) {
    return floatToStrFixed(v, precision, digits, '.');
}

// A NaN mean leaves the field as it was, so a quantity without usable values keeps what the row or
// channel already held.
void setmean(float& field, const o_stat& s) {
    const double m = s.MeanValue();
    if (!std::isnan(m)) field = static_cast<float>(m);
}

Tvexdatacalc* boardchannel(TTrx* engine, size_t k) {
    return engine ? engine->boardchannels[k] : nullptr;
}

}  // namespace

// ---- statistics ------------------------------------------------------------------------------

void o_tcstat::reset() {
    for (o_stat* s : {&num, &vol, &over, &acc, &doppler, &temp_stm, &temp_pro, &failruns, &scat,
                      &anz_ok, &largestbub, &flow})
        s->ResetValues();
}

void o_tcstatzeile::reset() {
    for (o_tcstat& s : meanarr) s.reset();
}

// Bubble and flow values are judged separately, since a record may carry one without the other.
// The marks nanbub and nanflow stand for a missing value and would distort the means if they were
// added.
void o_tcstatzeile::add(const r_zeilertc& row) {
    for (size_t b = 0; b < 3; ++b) {
        const r_tc& r = row.rtcarr[b];
        o_tcstat& s = meanarr[b];
        if (r.rbub.num != ut_quen::nanbub) {
            s.num.NextValue(r.rbub.num);
            s.vol.NextValue(r.rbub.vol);
            s.over.NextValue(r.rbub.over);
            s.acc.NextValue(r.rbub.acc);
            s.temp_stm.NextValue(r.temp_stm);
            s.temp_pro.NextValue(r.temp_pro);
            s.failruns.NextValue(r.failruns);
            // One NaN would turn the whole sum into NaN, so doppler may have fewer values than the
            // other quantities.
            if (!std::isnan(r.rbub.doppler)) s.doppler.NextValue(r.rbub.doppler);
            s.scat.NextValue(r.rbub.scat);
        }
        if (r.rflow.flow != ut_quen::nanflow) {
            s.anz_ok.NextValue(r.rflow.anz_ok);
            s.largestbub.NextValue(r.rflow.largestbub);
            s.flow.NextValue(r.rflow.flow);
        }
    }
}

// Overwrites measured values only: numbers, type and time stay those of the row passed in, and a
// board without values keeps its record. Three rows with num 4, 6 and 5 give 5 here, where get_sum
// gives 15. The reset at the end lets the next window start empty.
void o_tcstatzeile::get_mean(r_zeilertc& row) {
    for (size_t b = 0; b < 3; ++b) {
        r_tc& r = row.rtcarr[b];
        o_tcstat& s = meanarr[b];
        if (s.num.Count() > 0) {
            for (auto [f, st] : {std::pair{&r.rbub.num, &s.num},
                                 {&r.rbub.vol, &s.vol},
                                 {&r.rbub.over, &s.over},
                                 {&r.rbub.acc, &s.acc},
                                 {&r.temp_stm, &s.temp_stm},
                                 {&r.temp_pro, &s.temp_pro},
                                 {&r.failruns, &s.failruns},
                                 {&r.rbub.doppler, &s.doppler},
                                 {&r.rbub.scat, &s.scat}})
                setmean(*f, *st);
        }
        if (s.flow.Count() > 0) {
            setmean(r.rflow.anz_ok, s.anz_ok);
            setmean(r.rflow.largestbub, s.largestbub);
            setmean(r.rflow.flow, s.flow);
        }
        s.reset();
    }
}

// Unlike get_mean it clears the record first, so nothing of the old row survives. Counts, volume,
// over-range count and scat are added up, while acc, temperatures, doppler and flow are averaged,
// since their sum over seconds has no use as a value.
void o_tcstatzeile::get_sum(r_zeilertc& row) {
    for (size_t b = 0; b < 3; ++b) {
        r_tc& r = row.rtcarr[b];
        o_tcstat& s = meanarr[b];
        uc_vexdata::clearfree_rtc(r);
        if (s.num.Count() > 0) {
            r.rbub.num = static_cast<float>(s.num.Sum());
            r.rbub.vol = static_cast<float>(s.vol.Sum());
            r.rbub.over = static_cast<float>(s.over.Sum());
            r.rbub.scat = static_cast<float>(s.scat.Sum());
            for (auto [f, st] : {std::pair{&r.rbub.acc, &s.acc},
                                 {&r.temp_stm, &s.temp_stm},
                                 {&r.temp_pro, &s.temp_pro},
                                 {&r.rbub.doppler, &s.doppler}})
                *f = static_cast<float>(st->MeanValue());
        }
        if (s.flow.Count() > 0) {
            r.rflow.anz_ok = static_cast<float>(s.anz_ok.MeanValue());
            r.rflow.largestbub = static_cast<float>(s.largestbub.MeanValue());
            r.rflow.flow = static_cast<float>(s.flow.MeanValue());
        }
        s.reset();
    }
}

// ---- the file --------------------------------------------------------------------------------

t_filertc::t_filertc() : headfile(std::make_unique<o_header>()), ftxt(std::make_unique<o_fchar>()) {
    otcstatzeile.reset();
    ostatall.reset();
}

t_filertc::~t_filertc() = default;

void t_filertc::clear_zeile(r_zeilertc& row) {
    row.sectime = 0;
    for (r_tc& r : row.rtcarr) {
        r = r_tc{};
        r.rnr = r_nr{0, 0, 0};
    }
}

// Finds the seconds per point that keep the curve within tc_maxanz points. Were tc_maxanz 1000, a
// duration of 2500 would need n = 2500 / 1000 + 1 = 3, and the first entry of at least 3 is taken.
// The entries therefore have to rise. Past the last entry the value is doubled until it suffices:
// from 60 a need of 200 leads over 120 to 240.
int32_t t_filertc::calc_meandauer(int32_t duration) {
    const int32_t n = (duration / tc_maxanz) + 1;
    for (uint8_t m : meandauerarr)
        if (m >= n) return m;
    int32_t m = meandauerarr.back();
    while (m < n) m *= 2;
    return m;
}

std::string t_filertc::twinline(const r_zeilertc& row) {
    std::string s;
    const auto val = [&](const std::string& text) { s += text + tz; };
    for (const r_tc& r : row.rtcarr) {
        val(std::to_string(row.sectime));
        s += "devid,chanr,typ,time";
        val(std::to_string(r.rnr.devid));
        val(std::to_string(r.rnr.chanr));
        val(std::to_string(r.typ));
        val(std::to_string(r.time));
        if (r.typ == 1) {
            s += "num,vol,over,acc,doppler,scat";
            val(fixed(r.rbub.num, 4, 0));
            val(fixed(r.rbub.vol, 6, 2));
            val(fixed(r.rbub.over, 4, 0));
            val(fixed(r.rbub.acc, 4, 1));
            val(fixed(r.rbub.doppler, 4, 1));
            val(fixed(r.rbub.scat, 4, 1));
        } else if (r.typ == 2) {
            s += "flow, anz_ok,sensor_bub";
            val(fixed(r.rflow.flow, 4, 2));
            val(fixed(r.rflow.anz_ok, 4, 0));
            val(fixed(r.rflow.largestbub, 4, 0));
        }
        s += "sum_num,sum_vol.sum_over,t_stm,t_probe, mean_flow,fails,r3";
        for (float v : {r.sum_num, r.sum_vol, r.sum_over, r.temp_stm, r.temp_pro, r.mean_flow,
                        r.failruns, r.r3})
            val(fixed(v, 4, 0));
    }
    return s;
}

// A NaN in doppler is only reported; the row is written all the same. Any failure to write gives
// 2, and the row is cleared in that case too.
int32_t t_filertc::save() {
    int32_t result = 0;
    for (const r_tc& r : zeile.rtcarr) {
        try {
            if (std::isnan(r.rbub.doppler))
                if (view_) view_->error(false, "errortest NAN???");
        } catch (...) {
            if (view_) view_->error(false, "errortest NAN1???");
        }
    }
    try {
        uint8_t bytes[zeilertc_len];
        row2bytes(zeile, bytes);
        in.reset();
        if (!out.add(*headfile, bytes, zeilertc_len)) result = 2;
        if (ftxt->is_open()) ftxt->fwriteln(twinline(zeile));
    } catch (...) {
        result = 2;
    }
    // The second survives the clearing because add_rtc compares the next record with it to decide
    // between the same row, a new row and an error.
    const int32_t s = zeile.sectime;
    clear_zeile(zeile);
    zeile.sectime = s;
    belegt = {};
    return result;
}

// Counts up to the end marker, not to the file end. Without a marker posiend is 0 and the file has
// no rows.
int32_t t_filertc::rowcount() const {
    const int32_t n = (posiend - posistart) / zeilertc_len;
    return posiend > posistart && n > 0 ? n : 0;
}

bool t_filertc::read_row(int32_t k, r_zeilertc& row) {
    if (k < 0 || k >= rowcount() || !headfile->is_open()) return false;
    uint8_t bytes[zeilertc_len];
    posi = posistart + k * zeilertc_len;
    if (!in.read(headfile->ff, posi, bytes, zeilertc_len)) return false;
    bytes2row(bytes, row);
    posi += zeilertc_len;
    return true;
}

// Fills the curves of the channels from the opened file. The duration must already be loaded from
// the header, as it decides whether each row becomes a point or several are averaged. A read error
// ends the walk with 1, yet the points made so far and the totals of the rows read are kept.
int32_t t_filertc::load_all() {
    if (!engine_) return 1;
    const int32_t duration = std::max(engine_->duration, 0);
    meandauer = calc_meandauer(duration);
    tc_anz = duration / meandauer + 1;
    engine_->tc_anz_loaded = true;
    for (Tvexdatacalc* ch : engine_->boardchannels) {
        if (!ch) continue;
        ch->set_size();
        // Fills the time axis in steps of meandauer. The second bound keeps the index inside
        // vtime, because i runs up to and including tc_anz.
        for (int32_t i = 0; i <= tc_anz && static_cast<size_t>(i) < ch->vtime.size(); ++i)
            ch->vtime[static_cast<size_t>(i)] = static_cast<float>(meandauer * i);
    }
    if (view_) view_->log_clear();
    if (comment_view* c = commentview()) c->clear_alllabel();
    otcstatzeile.reset();
    ostatall.reset();
    int32_t pointcounter = 0;
    o_timer ptimer;
    ptimer.init(900);
    if (view_) view_->wait_show("moment please", "loading tc");
    int32_t result = 0;
    const int32_t rows = rowcount();
    r_zeilertc row;
    int32_t k = 0;
    // Seconds a board did not store (a gap in the run, a disc that was full) are gap points,
    // as in the running measurement: seconds without a row for every board, a row's second
    // without a record for a board that had records before it.
    int32_t lastpoint = -1;
    // Whether a board has had a record of its own yet. Until then its records are passed on as
    // they are, not as gap points.
    std::array<bool, 3> seen{};
    // Keeps the numbers and the type, so that the point still belongs to its board, and marks
    // bubble count and flow as not measured.
    const auto gapped = [](r_tc r) {
        const r_nr n = r.rnr;
        const uint8_t typ = r.typ;
        r = r_tc{};
        r.rnr = n;
        r.typ = typ;
        r.rbub.num = ut_quen::nanbub;
        r.rflow.flow = r.rflow.largestbub = ut_quen::nanflow;
        return r;
    };
    if (rows > 0 && read_row(0, row)) {
        int32_t wstart = row.sectime;
        while (true) {
            try {
                int32_t psec = row.sectime;
                // Has to see the stored row: further down get_mean may overwrite it with the
                // values of a window.
                ostatall.add(row);
                bool point = meandauer == 1;
                if (!point) {
                    // With windows of 5 seconds starting at 0, the row of second 5 closes the
                    // first window. It is overwritten with the mean of seconds 0 to 4 and drawn at
                    // second 0, while the copy with its own values opens the next window. Without
                    // the copy the mean would be added to that window instead.
                    const r_zeilertc copy = row;
                    if (row.sectime >= wstart + meandauer) {
                        psec = wstart;
                        wstart += meandauer;
                        otcstatzeile.get_mean(row);
                        point = true;
                    }
                    otcstatzeile.add(copy);
                }
                if (point) {
                    auto& a = row.rtcarr;
                    // A board number outside the slots takes the record's row position.
                    for (size_t b = 0; b < 3; ++b)
                        if (a[b].rnr.bid > 2) a[b].rnr.bid = static_cast<uint8_t>(b);
                    // Gives the three records different board numbers, so that no channel gets two
                    // points from one row while another gets none. A cleared row with 0, 0, 0
                    // becomes 0, 1, 2; with 1, 1, 0 the second moves on to 2 and the third stays.
                    // A free number is always found, as at most two of three are taken.
                    const auto next = [](uint8_t& bid) {
                        bid = bid >= 2 ? 0 : static_cast<uint8_t>(bid + 1);
                    };
                    while (a[1].rnr.bid == a[0].rnr.bid) next(a[1].rnr.bid);
                    while (a[2].rnr.bid == a[0].rnr.bid || a[2].rnr.bid == a[1].rnr.bid)
                        next(a[2].rnr.bid);
                    // Gap points lie within the measurement's duration and are drawn once:
                    // a damaged row's second (far on, or back before the last) adds none past it.
                    const int32_t gapend = std::min(psec, duration + 1);
                    // With points at seconds 7 and 10 this adds gap points for 8 and 9. Before the
                    // first point nothing is filled in, and averaged curves get no gap points.
                    for (int32_t g = lastpoint + 1; meandauer == 1 && lastpoint >= 0 && g < gapend;
                         ++g) {
                        for (const r_tc& r : a) {
                            Tvexdatacalc* ch = boardchannel(engine_, r.rnr.bid);
                            if (!ch) continue;
                            ch->rtc = gapped(r);
                            ch->add2tc(pointcounter, g);
                        }
                        // Advances once per second and not per board, so that one index means the
                        // same second in the curves of all channels.
                        ++pointcounter;
                    }
                    lastpoint = std::max(lastpoint, psec);
                    for (const r_tc& r : a) {
                        Tvexdatacalc* ch = boardchannel(engine_, r.rnr.bid);
                        if (!ch) continue;
                        bool& had = seen[std::min<size_t>(r.rnr.bid, 2)];
                        // A record whose own time differs from the row's second was not stored for
                        // that second. Averaged points are exempt, because their record carries
                        // the time of the row that closed the window.
                        const bool here = meandauer != 1 || r.time == psec;
                        ch->rtc = here || !had ? r : gapped(r);
                        had = had || here;
                        ch->add2tc(pointcounter, psec);
                        ch->rlastruninfo.savedtyp = r.typ;
                    }
                    ++pointcounter;
                }
                if (ptimer.over() && view_) view_->wait_progress(rows, k);
                if (++k >= rows) break;
                if (!read_row(k, row)) {
                    result = 1;
                    break;
                }
            } catch (...) {
                result = 1;
                break;
            }
        }
    }
    // The stored histograms are read only after the rows came through without error, and their
    // result code then becomes the result of the whole load.
    if (result == 0) result = load_hst4tc();
    for (size_t c = 0; c < 3; ++c) {
        Tvexdatacalc* ch = boardchannel(engine_, c);
        if (!ch) continue;
        const o_tcstat& s = ostatall.meanarr[c];
        // After the loop rtc still holds the last point. The totals of the whole measurement are
        // written into it before save_lastruninfo is called; means that are NaN leave the last
        // point's value in place.
        r_tc& r = ch->rtc;
        r.sum_num = static_cast<float>(s.num.Sum());
        r.sum_vol = static_cast<float>(s.vol.Sum());
        r.sum_over = static_cast<float>(s.over.Sum());
        const double mf = s.flow.MeanValue();
        if (!std::isnan(mf)) r.mean_flow = Tvexdata::roundflow(static_cast<float>(mf));
        setmean(r.temp_stm, s.temp_stm);
        setmean(r.temp_pro, s.temp_pro);
        setmean(r.failruns, s.failruns);
        setmean(r.r3, s.doppler);
        setmean(r.rbub.doppler, s.doppler);
        setmean(r.rbub.scat, s.scat);
        ch->save_lastruninfo();
    }
    return result;
}

// Reads the tail that close of the conversion wrote: the marker, then counts and volumes for each
// board in turn. The order of the two loops must match the order of writing. Returns 20 when the
// file is closed or has no marker, 21 after an exception.
int32_t t_filertc::load_hst4tc() {
    try {
        if (!headfile->is_open()) return 20;
        ufile& f = headfile->ff;
        const int64_t size = f.filesize();
        // The search begins 4 bytes before posiend and reaches the marker that open found at i =
        // -1. After the comparison the file stands right behind the six bytes, which is where the
        // histograms are read from.
        for (int32_t i = -5; i <= 1000; ++i) {
            const int64_t at = int64_t(posiend) + 1 + i;
            if (at < posistart || at + 6 > size) continue;
            uint8_t m[6];
            if (!f.seek(at) || f.blockread(m, 6) != 6) continue;
            if (!std::equal(m, m + 6, hst_block_const.begin())) continue;
            for (size_t b = 0; b < 3; ++b) {
                Tvexdatacalc* ch = boardchannel(engine_, b);
                for (auto* h : {&ch->all_rhidraw.hidrawbub, &ch->all_rhidraw.hidrawvol}) {
                    uint8_t bytes[hidraw_len] = {};
                    const int64_t got = f.blockread(bytes, hidraw_len);
                    // A cut tail keeps the whole values that are there.
                    for (int64_t j = 0; j + 4 <= got; j += 4)
                        (*h)[static_cast<size_t>(j / 4)] = get_f32(bytes + j);
                }
            }
            return 0;
        }
        return 20;
    } catch (...) {
        return 21;
    }
}

// Sums the rows from sec_start to sec_stop, both included, and puts the result into the channels.
// Returns 1 when there is no row to start from, 11 when the file cannot be opened or the search
// throws, and 12 when summing throws.
int32_t t_filertc::load_range(int32_t sec_start, int32_t sec_stop) {
    if (!headfile->is_open()) {
        const std::string name = headfile->fname;
        in.reset();
        if (name.empty() || !headfile->fopen(name)) return 11;
    }
    int32_t result = 0;
    r_zeilertc row;
    const int32_t rows = rowcount();
    if (rows == 0) return 1;
    // Rows exist only for seconds with data: the estimate starts at the last row at most.
    int32_t k = std::clamp(sec_start, 0, rows - 1);
    try {
        if (!read_row(k, row)) return 1;
        while (row.sectime > sec_start && k > 0) {
            --k;
            if (!read_row(k, row)) return 1;
        }
    } catch (...) {
        return 11;
    }
    otcstatzeile.reset();
    try {
        while (true) {
            if (row.sectime >= sec_start && row.sectime <= sec_stop) otcstatzeile.add(row);
            if (row.sectime > sec_stop || ++k >= rows) break;
            // A row that cannot be read ends the range without an error code; the sums then cover
            // the rows before it.
            if (!read_row(k, row)) break;
        }
    } catch (...) {
        result = 12;
    }
    // Has to run before get_sum, which resets the statistics shown here.
    show_stats();
    // zeile serves as working storage here, so the records of a row being built for a conversion
    // would be lost.
    otcstatzeile.get_sum(zeile);
    for (size_t c = 0; c < 3; ++c) {
        Tvexdatacalc* ch = boardchannel(engine_, c);
        if (!ch) continue;
        r_tc& r = ch->rtc;
        r.rbub = zeile.rtcarr[c].rbub;
        r.rflow = zeile.rtcarr[c].rflow;
        if (r.rnr.chanr == 255) {
            r.rbub = r_tcbub{};
            r.rflow = r_tcflow{};
            r.rflow.anz_ok = 25;
        } else {
            // Replaces NaN by 0 or by the mark for a missing flow, so that it does not stay in the
            // channel's record.
            if (std::isnan(r.rflow.anz_ok)) {
                r.rflow.anz_ok = 0;
                r.rflow.flow = r.rflow.largestbub = ut_quen::nanflow;
            }
            if (std::isnan(r.rbub.acc)) {
                r.rbub.acc = 0;
                r.rbub.doppler = 0;
            }
        }
    }
    if (view_) view_->wait_hide();
    return result;
}

// Shows sum and mean of the quantity each channel's frame displays. A negative number stands for
// no channel, no view or nothing to show, and a number without a case below is passed over as
// well.
void t_filertc::show_stats() {
    for (size_t c = 0; c < 3; ++c) {
        Tvexdatacalc* ch = boardchannel(engine_, c);
        const int32_t quantity = ch && view_ ? view_->frame_quantity(*ch) : -1;
        if (quantity < 0) continue;
        const o_tcstat& s = otcstatzeile.meanarr[c];
        const o_stat* st = nullptr;
        switch (quantity) {
            case 0:
                st = &s.num;
                break;
            case 1:
                st = &s.vol;
                break;
            case 2:
                st = &s.flow;
                break;
            case 5:
                st = &s.over;
                break;
            case 6:
                st = &s.acc;
                break;
            case 7:
                st = &s.doppler;
                break;
            case 8:
                st = &s.temp_stm;
                break;
            case 9:
                st = &s.temp_pro;
                break;
            case 10:
                st = &s.scat;
                break;
            default:
                break;
        }
        if (!st) continue;
        // view_ is set here, because without a view quantity would be -1 and the channel already
        // skipped.
        view_->frame_stats(*ch, fixed(st->Sum(), 4, 1), fixed(st->MeanValue(), 4, 2));
    }
}
