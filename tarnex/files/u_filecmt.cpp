/*
 * Stores warnings and comments as fixed-size records, with a readable line in ftxt when that is
 * open, and reads them back into a memo or the comment view. Both loaders go through getline,
 * which reads at the file's position and leaves it behind the record. They stop at the first
 * second past their limit, so the records must stand in ascending time. Records added wait in out
 * and can be read back only after it has written them.
 */
#include "u_filecmt.h"

#include <algorithm>
#include <cstdio>

#include "commenttext.h"
#include "commentview.h"
#include "fileview.h"
#include "mv_otimer.h"
#include "mvtools.h"
#include "stdctrls.h"
#include "u_filertc.h"
#include "uc_trx.h"
#include "uc_vexdatacalc.h"

using namespace filebytes;

namespace {

// Cuts s to capacity; p needs capacity + 1 bytes, and capacity must fit the length byte.
void puttext(uint8_t* p, const std::string& s, size_t capacity) {
    const size_t n = std::min(s.size(), capacity);
    p[0] = static_cast<uint8_t>(n);
    std::copy_n(s.begin(), n, p + 1);
}

// A damaged length byte never reaches past its field.
std::string gettext(const uint8_t* p, size_t capacity, size_t keep) {
    const size_t n = std::min({size_t(p[0]), capacity, keep});
    return std::string(reinterpret_cast<const char*>(p + 1), n);
}

std::string timeofday(int32_t sec) {
    int32_t s = sec % 86400;
    // The remainder keeps the sign of sec, so -1 becomes 86399 and shows as 23:59:59.
    if (s < 0) s += 86400;
    char t[32];
    std::snprintf(t, sizeof t, "%.2d:%.2d:%.2d", s / 3600, (s / 60) % 60, s % 60);
    return t;
}

int32_t duration(const TTrx* engine) {
    return engine ? engine->duration : 0;
}

void addline(ui::TMemo* memo, const std::string& line) {
    auto& lines = memo->Lines();
    if (lines.Count() > 1 && lines[lines.Count() - 1] == line) return;
    lines.Add(line);
}

}  // namespace

t_filecmt::t_filecmt() : fcmtbin(std::make_unique<o_funt>()), ftxt(std::make_unique<o_fchar>()) {}

t_filecmt::~t_filecmt() = default;

void t_filecmt::record2bytes(int32_t second, const r_warning& w, uint8_t* p) {
    // The texts fill bytes 5 to 8 and 9 to 137 at most, each with its length byte first; zeroing
    // gives the unused rest a fixed value.
    std::fill_n(p, comment_len, uint8_t(0));
    put_i32(p, second);
    p[4] = w.warn ? w.bid : 255;
    puttext(p + 5, w.shrt, comment_stxtlen);
    puttext(p + 9, w.txt, comment_ltxtlen);
}

// Whole days come before the time of day: second 90061 gives 01:01:01:01.
std::string t_filecmt::twinline(int32_t second, const r_warning& w) {
    char days[16];
    std::snprintf(days, sizeof days, "%.2d:", second / 86400);
    return std::string(days) + timeofday(second) + file_tz + std::to_string(w.bid) + file_tz +
           w.shrt + file_tz + w.txt + file_tz;
}

void t_filecmt::add(int32_t second, const Tvexdata& channel) {
    try {
        uint8_t bytes[comment_len];
        record2bytes(second, channel.rwarning, bytes);
        // The window may end at the old end of the file, so it is dropped before the file grows.
        in.reset();
        out.add(*fcmtbin, bytes, comment_len);
        if (ftxt->is_open()) ftxt->fwriteln(twinline(second, channel.rwarning));
    } catch (...) {
    }
}

bool t_filecmt::getline(r_warning& w) {
    try {
        ufile& f = fcmtbin->ff;
        if (!fcmtbin->is_open() || f.filesize() - f.filepos() < comment_len) return false;
        uint8_t p[comment_len];
        if (!in.read(f, f.filepos(), p, comment_len)) return false;
        // The second is kept as a float: beyond 2^24 it would not come back as the same
        // integer, and a negative one is no time of the measurement, so either is unreadable.
        const int32_t second = get_i32(p);
        // The file already stands behind the record here, so a caller may count the failure and go
        // on with the next one.
        if (second < 0 || second > (1 << 24)) return false;
        w.xtime = static_cast<float>(second);
        w.bid = p[4];
        w.shrt = gettext(p + 5, comment_stxtlen, comment_stxtlen);
        w.txt = gettext(p + 9, comment_ltxtlen, r_warning::txtlen);
        // Boards 0 to 2 mark a warning; the 255 that record2bytes writes for a comment falls
        // outside.
        w.warn = w.bid <= 2;
        return true;
    } catch (...) {
        return false;
    }
}

bool t_filecmt::reopen() {
    if (fcmtbin->is_open()) return true;
    in.reset();
    return !fcmtbin->fname.empty() && fcmtbin->fopen(fcmtbin->fname);
}

int32_t t_filecmt::load_all(ui::TMemo* memo) {
    if (!reopen()) return 10;
    int32_t result = 0;
    try {
        fcmtbin->ff.seek(0);
        if (view_) view_->wait_show("moment please", "loading cmt");
        o_timer ptimer;
        ptimer.init(900);
        if (comment_view* v = commentview()) v->set_write_memo(false);
        const int64_t size = fcmtbin->ff.filesize();
        r_warning w;
        // An unreadable record ends the load just as the end of the file does, and the result
        // stays 0.
        while (getline(w)) {
            const auto sec = static_cast<int32_t>(w.xtime);
            if (sec > duration(engine_)) break;
            if (memo) {
                if (w.txt != bubbreakwarn) {
                    const std::string text = w.bid > 2
                                                 ? w.shrt + "  -  " + w.txt
                                                 : w.shrt + std::to_string(w.bid) + "  -  " + w.txt;
                    addline(memo, timeofday(sec) + "  -  " + text);
                }
            } else if (comment_view* v = commentview()) {
                // The second becomes a count of whole meandauer steps: 125 with a meandauer of 10
                // gives 12. The lower bound of 1 prevents a division by zero.
                v->add_comment(w.bid, w.shrt, w.txt, sec / std::max(meandauer, 1), w.warn);
            }
            if (ptimer.over() && view_)
                view_->wait_progress(double(size), double(fcmtbin->ff.filepos()));
        }
    } catch (...) {
        result = 11;
    }
    // Stands after the catch so that the view's memo writing is switched on again after an
    // exception too.
    if (comment_view* v = commentview()) v->set_write_memo(true);
    return result;
}

int32_t t_filecmt::load_range(int32_t sec_start, int32_t sec_stop, ui::TMemo* memo, bool timed) {
    const int32_t dur = duration(engine_);
    if (dur == 0) return -1;
    // An empty or reversed range still covers one meandauer: start and stop 100 with a meandauer
    // of 10 take seconds 100 to 109.
    const int32_t span = std::max(sec_stop - sec_start, meandauer);
    bool plong = false;
    const std::string starttext = uf_def::get_timestr(false, 2, sec_start, plong, dur);
    const std::string endtext = uf_def::get_timestr(false, 2, sec_start + span, plong, dur);
    if (memo) {
        memo->Lines().Clear();
        memo->Lines().Add(starttext.size() < 9 ? "hh:mm:ss" : "dd:hh:mm:ss");
        memo->Lines().Add(starttext);
        memo->Lines().Add(endtext);
        memo->Lines().Add("");
    }
    if (!reopen()) return -2;
    int32_t failed = 0;
    bool reached = false;
    ufile& f = fcmtbin->ff;
    const int64_t records = f.filesize() / comment_len;
    r_warning w;
    // First guess as if the records were spread evenly over the measurement: 1000 records, a
    // duration of 3600 and a start of 900 give record 250. The loop below then corrects a guess
    // that lies too late.
    int64_t k = records > 0
                    ? std::min<int64_t>(records - 1, int64_t(double(records) * sec_start / dur))
                    : 0;
    k = std::max<int64_t>(k, 0);
    // Back to a record before the range (or the first one).
    while (k > 0 && failed <= 10) {
        f.seek(k * comment_len);
        if (!getline(w)) {
            ++failed;
            --k;
            continue;
        }
        if (static_cast<int32_t>(w.xtime) < sec_start) break;
        --k;
    }
    // getline moved the file past the record found, so the position is set again; a record before
    // the range is skipped below.
    f.seek(k * comment_len);
    // failed carries over from the search, so the eleventh unreadable record in both loops
    // together ends the reading.
    while (failed <= 10) {
        if (f.filepos() + comment_len > f.filesize()) break;
        if (!getline(w)) {
            ++failed;
            continue;
        }
        const auto sec = static_cast<int32_t>(w.xtime);
        if (sec >= sec_start + span) {
            reached = true;
            break;
        }
        // Without a memo the loop still runs on, to find out whether the end of the range can be
        // reached.
        if (sec < sec_start || !memo) continue;
        std::string line;
        if (w.txt == bubbreakwarn)
            line = w.txt;
        else if (w.bid > 2)
            line = w.shrt + ": " + w.txt;
        else {
            // A bid of 0 to 2 is a valid channel index here; without a channel the number shown is
            // 1.
            const Tvexdatacalc* ch = engine_ ? engine_->boardchannels[w.bid] : nullptr;
            const int chanr = ch && ch->vex ? ch->vex->rnr.chanr : 0;
            line = w.shrt + std::to_string(chanr + 1) + ": " + w.txt;
        }
        if (timed) line = uf_def::get_timestr(false, 2, sec, plong, dur) + "  " + line;
        auto& lines = memo->Lines();
        if (lines.Count() >= 2 && lines[lines.Count() - 1] != line) lines.Add(line);
    }
    if (memo) memo->SetScrollBars(memo->Lines().Count() > 40 ? ui::ssVertical : ui::ssNone);
    // The end of the file counts as the end of the range. Up to ten unreadable records therefore
    // still give 0, and only giving up at the eleventh returns the count.
    if (f.filepos() + comment_len > f.filesize()) reached = true;
    return reached ? 0 : failed;
}
