/*
 * Runs the data loop of a measurement, one pass per getdata call. A pass takes at most one unread
 * record per channel from its ring buffer, finds the newest second among the channels, evaluates
 * the records that lie on it and refreshes the screens. The flag hasnewdats links the two halves:
 * reading sets it, evaluation clears it, and no new record is read while it stands. A channel
 * silent past its timer makes getdata call neustart, which stops and starts the measurement; a
 * simulation is not restarted.
 */
#include "u_messen.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "forms.h"
#include "h_pavo.h"
#include "mv_datetime.h"
#include "mv_omess.h"
#include "mv_ostrings.h"
#include "mvtools.h"
#include "mvvar.h"
#include "trxrb.h"
#include "trxthrmgmt.h"
#include "uc_trx.h"
#include "uc_vexdatacalc.h"
#include "uf_def.h"
#include "uf_comments.h"
#include "uf_live.h"
#include "uf_main.h"
#include "uf_sysinfo.h"
#include "uf_settings.h"
#include "uf_status.h"
#include "ufr_channelmess.h"

namespace {

// Rounds to the nearest second, 1499 ms to 1 and 1500 ms to 2; the channels are matched by these
// whole seconds.
int64_t second(const r_header& h) { return std::llround(double(h.mtime_ms) / 1000.0); }

// Copies the four parts of the ring-buffer record just read.
void copyRecord(Tvex& v) {
    const ut_quen::r_rb& rb = v.RB;
    // The positions in RB count floats, headpos too, although the header itself is copied as
    // bytes.
    const float* b = rb.buf.data();
    std::copy_n(b + rb.hipos, v.hisec.size(), v.hisec.begin());
    std::copy_n(b + rb.sumpos, v.sumsec.size(), v.sumsec.begin());
    std::copy_n(b + rb.sumheadpos, v.sumhead.size(), v.sumhead.begin());
    std::memcpy(v.headerarr.data(), b + rb.headpos, v.headerarr.size());
}

void progress(const std::string& text) {
    if (mvtools::omessage) mvtools::omessage->show("Moment please", text);
}

// ---- what the pass shows on the screens -----------------------------------------------------

void show_readindex(Tvexdatacalc& c, int64_t w, int64_t r) {
    if (auto* f = dynamic_cast<Tfr_channelmess*>(c.fpframe))
        f->l_typ->SetCaption("w=" + std::to_string(w) + "; r=" + std::to_string(r));
}
void draw_comments() {
    if (f_comments) f_comments->draw_tc();
}
void show_live() {
    if (f_live) f_live->show_live();
}
void show_datetime() {
    if (f_main) f_main->show_datetime();
}
int32_t refresh_devices() {
    if (f_sysinfo) return f_sysinfo->sysrefresh(true, true);
    return trx ? trx->reset(true) : 3;
}
void show_status() {
    if (f_status) f_status->show_status(false);
}

}  // namespace

namespace u_messen {

int32_t getdata() {
    if (!trx) return -3;
    TTrx& t = *trx;
    r_allchavar& a = t.allchavar;
    int32_t result = 0;
    int32_t j = 0;
    bool restarted = false;
    // The slots in the order of their boards' device indices; when those do not name each
    // slot once (a simulation set sharing one file), in slot order.
    std::array<Tvexdatacalc*, 3> order = t.boardchannels;
    std::array<bool, 3> seen{};
    bool permutation = true;
    for (Tvexdatacalc* c : t.boardchannels) {
        const uint8_t d = c->vex->rnr.devid;
        permutation = permutation && d <= 2 && !seen[d];
        if (d <= 2) seen[d] = true;
    }
    // Position k takes the slot numbered by slot k's device index: 1, 0, 2 swaps the first two,
    // while 0, 0, 0 is no permutation and keeps slot order.
    if (permutation)
        for (int k = 0; k < 3; ++k) order[k] = t.boardchannels[t.boardchannels[k]->vex->rnr.devid];
    for (int k = 0; k < 3 && !a.messcanceled; ++k) {
        try {
            Tvexdatacalc& c = *order[k];
            Tvex& v = *c.vex;
            // The flag stops the loop only before the next channel; the current one is still
            // handled.
            if (a.simul && ThrMgmt_GetThrState(0) == 2 && ThrMgmt_GetThrState(1) == 2 &&
                ThrMgmt_GetThrState(2) == 2)
                a.messcanceled = true;
            const int64_t w = RB_GetWritingIndex(v.RB.handle);
            const int64_t r = RB_GetReadingIndex(v.RB.handle);
            const bool canread = w > r;
            if (mvvar::koenner) show_readindex(c, w, r);
            ui::Application::ProcessMessages();
            // A record not yet evaluated must not be overwritten, so reading waits. The timer
            // check below then applies to a channel with a waiting record as well as to an empty
            // buffer.
            if (!v.hasnewdats && canread) {
                if (a.simul) std::this_thread::sleep_for(std::chrono::milliseconds(a.simpause));
                ++j;
                for (auto& row : v.flowerrorarr) row.fill(0);
                int32_t got = 0;
                if (RB_Read(v.RB.handle, v.RB.buf.data(), static_cast<int32_t>(v.RB.bytelen), &got)) {
                    try {
                        copyRecord(v);
                        v.lastmesserror = 0;
                    } catch (...) {
                        v.lastmesserror = 2223;
                    }
                } else {
                    v.lastmesserror = 2222;
                }
                // After a failed read or copy (2222, 2223) the old header stays and nothing is
                // marked for evaluation, but the timer restarts all the same.
                if (v.lastmesserror == 0) {
                    v.convertheader(v.headerarr.data(), v.rheaderakt);
                    v.hasnewdats = true;
                    t.duration = std::max<int32_t>(t.duration, static_cast<int32_t>(second(v.rheaderakt)));
                }
                v.overtimer->init(overtout * 1000);
            } else if (v.overtimer->over()) {
                if (a.simul) {
                    a.messcanceled = false;
                    v.hasnewdats = false;
                    if (v.rheaderakt.headerprobe.typ > 0) result = 23;
                } else {
                    result = neustart();
                    a.messcanceled = result != 0;
                    // Records from before the restart are dropped on all channels. With result 0
                    // the loop goes on, otherwise messcanceled ends it.
                    for (Tvexdatacalc* ch : t.fchannels) ch->vex->hasnewdats = false;
                    restarted = true;
                }
            }
        } catch (...) {
            uf_def::mymessage(true, false, "Error !!!", "error in data loop -3", ui::mtError,
                              ui::mbOK);
            result = -3;
        }
    }
    // After a restart nothing is evaluated in this pass, and timemin and lasttimemin keep their
    // values.
    if (restarted) {
        show_datetime();
        return result;
    }
    // Both values still come from earlier passes here. A second that went back, say from 90 to 1,
    // ends the simulation unless the infinite option is ticked.
    if (a.simul && a.timemin < a.lasttimemin &&
        !(f_settings && f_settings->cb_siminfinite->get_checked()))
        a.messcanceled = true;
    a.lasttimemin = a.timemin;
    // Despite its name, timemin becomes the largest second: 41, 42 and 42 give 42.
    int64_t newest = second(t.fchannels[0]->vex->rheaderakt);
    for (Tvexdatacalc* ch : t.fchannels) newest = std::max(newest, second(ch->vex->rheaderakt));
    a.timemin = newest;
    for (int k = 0; k < 3; ++k) {
        Tvexdatacalc& c = *order[k];
        Tvex& v = *c.vex;
        const uint8_t d = v.rnr.devid <= 2 ? v.rnr.devid : static_cast<uint8_t>(k);
        if (c.atom2live->getit(d, c.liveoutarr.get()) == Tatomicstate::taken) {
            c.ovap_status.hilog = 1;
            c.ovap_status.live = 1;
        }
        // A simulated channel that lags is lifted to the common second, so 41 becomes 42000 ms and
        // passes the equality test below.
        if (a.simul && v.rheaderakt.headerprobe.typ > 0 && second(v.rheaderakt) < a.timemin)
            v.rheaderakt.mtime_ms = a.timemin * 1000;
        if (a.vorcheck) {
            if (v.hasnewdats) {
                try {
                    // Cleared before the evaluation, so a record that raises is not tried again.
                    v.hasnewdats = false;
                    c.eval_vorcheck(static_cast<int32_t>(a.timemin));
                    v.rheadersimstart = v.rheaderakt;
                    result = 100;
                } catch (...) {
                }
            }
        } else if (v.hasnewdats && second(v.rheaderakt) == a.timemin &&
                   a.lasttimemin <= a.timemin) {
            bubtxt = " time=" + formatfloat("000", double(a.timemin)) + "\t" + "did=" +
                     std::to_string(d) + "\t" + "hisec=" +
                     formatfloat("000", v.hisec[ut_quen::his_count]) + "\t";
            v.hasnewdats = false;
            // The last evaluated channel decides the result and replaces a code set while reading.
            result = c.eval_sec(static_cast<int32_t>(a.timemin));
        }
        c.draw_acts();
    }
    if (j > 0) draw_comments();
    show_live();
    show_datetime();
    return result;
}

int32_t neustart() {
    if (!trx) return 22;
    TTrx& t = *trx;
    r_allchavar& a = t.allchavar;
    if (a.simul) return 0;
    int32_t result = 0;
    if (a.pavo_running) result = t.pavo_stop(false);
    if (result != 0) {
        h_pavo::pavo_errortxt(result);
        result = 20;
        // The rescan replaces the result of the stop: when it returns 0 the start is still tried,
        // otherwise 24 or 25 skips it.
        result = refresh_devices() == 0 ? 0 : (a.vorcheck ? 24 : 25);
        if (!a.vorcheck) {
            for (Tvexdatacalc* c : t.boardchannels) c->vex->rheaderakt = c->vex->rheaderstart;
            show_status();
        }
    }
    if (result == 0) {
        progress(a.vorcheck ? "Restart pre check" : "Restart measurement");
        try {
            if (t.pavo_start() == 0) {
                for (Tvexdatacalc* c : t.fchannels) c->vex->overtimer->init(overtout * 1000);
            } else {
                result = 22;
            }
        } catch (...) {
            result = 21;
        }
    }
    // The difference is in days; 0.001 day gives 86400 ms. It is updated after a failed start too.
    a.offsetmisec = std::llround((nowDateTime() - a.abs_starttime) * 86400000.0);
    // Set after the copy of rheaderstart above, which would otherwise overwrite the flag.
    for (Tvexdatacalc* c : t.fchannels) c->vex->rheaderakt.neustartflag = true;
    if (mvtools::omessage) mvtools::omessage->close();
    return result;
}

}  // namespace u_messen
