#include "u_messen.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <thread>

#include "engineview.h"
#include "extctrls.h"
#include "forms.h"
#include "h_pavo.h"
#include "loopview.h"
#include "measurefile.h"
#include "mv_datetime.h"
#include "mv_omess.h"
#include "mv_ostrings.h"
#include "mv_otimer.h"
#include "mvtools.h"
#include "mvvar.h"
#include "mymessage.h"
#include "procedureview.h"
#include "screenview.h"
#include "settingvalues.h"
#include "sys.h"
#include "trxrb.h"
#include "trxthrmgmt.h"
#include "uc_db.h"
#include "uc_trx.h"
#include "uc_vexdatacalc.h"

namespace {

int64_t second(const r_header& h) {
    return std::llround(double(h.mtime_ms) / 1000.0);
}

// Copies the four parts of the ring-buffer record just read.
void copyRecord(Tvex& v) {
    const ut_quen::r_rb& rb = v.RB;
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

void show_readindex(TTrx& t, Tvexdatacalc& c, int64_t w, int64_t r) {
    if (loop_view* v = t.draw) v->frame_readindex(c, w, r);
}
void draw_comments(TTrx& t) {
    if (loop_view* v = t.draw) v->draw_comments();
}
void show_live(TTrx& t) {
    if (loop_view* v = t.draw) v->show_live();
}
void show_datetime(TTrx& t) {
    if (loop_view* v = t.draw) v->show_datetime();
}
int32_t refresh_devices(TTrx& t) {
    if (loop_view* v = t.draw)
        if (const std::optional<int32_t> r = v->refresh_devices(true, true)) return *r;
    return t.reset(true);
}
void show_status(TTrx& t) {
    if (loop_view* v = t.draw) v->show_status(false);
}

// A flag set for as long as the object lives.
struct Raised {
    bool& flag;
    explicit Raised(bool& f) : flag(f) { flag = true; }
    ~Raised() { flag = false; }
    Raised(const Raised&) = delete;
    Raised& operator=(const Raised&) = delete;
};

// The measurement's time goes on while no board delivers a second (a silence and the restart
// after it): by the steady clock, which the seconds after a restart follow, one second behind
// it as a second's record is.
void run_clock(TTrx& t) {
    const r_allchavar& a = t.allchavar;
    if (a.vorcheck || a.simul || (!a.pavo_running && !t.restarting)) return;
    const auto s =
        static_cast<int32_t>((sys::monotonicMicros() / 1000 - a.start_steady_ms) / 1000) - 1;
    if (s <= t.duration) return;
    t.duration = s;
    draw_comments(t);
}

// A board taken back says from which second on it measures again, once its first second is in.
void tell_rejoined(Tvex& v) {
    if (!v.rejoined) return;
    v.rejoined = false;
    uf_def::mymessage(false, false, "Information",
                      std::string("board ") + char('A' + v.rnr.bid) + ": " + v.rboarddesc.name +
                          "\rThe board measures again from second " +
                          std::to_string(second(v.rheaderakt)) + ".",
                      ui::mtInformation, ui::mbOK);
}

// The last pass read a record or took a live frame: another may follow at once.
bool lastpass_new = true;

// A simulation file that went away while it was read (its reading thread goes on without
// data) is named once while it stays away.
void tell_simdat_gone(Tvex& v) {
    std::error_code ec;
    const bool gone = !v.simdatname.empty() &&
                      !std::filesystem::is_regular_file(sys::pathFromCp1252(v.simdatname), ec);
    if (gone && !v.simdat_gone)
        uf_def::mymessage(false, false, "Error !!!", "Simulation file not found\r" + v.simdatname,
                          ui::mtError, ui::mbOK);
    v.simdat_gone = gone;
}

}  // namespace

namespace u_messen {

int32_t getdata(TTrx& t) {
    r_allchavar& a = t.allchavar;
    int32_t result = 0;
    int32_t j = 0;
    bool restarted = false;
    int32_t fresh = 0;  // live frames taken
    lastpass_new = true;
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
    if (permutation)
        for (int k = 0; k < 3; ++k) order[k] = t.boardchannels[t.boardchannels[k]->vex->rnr.devid];
    t.take_back();
    for (int k = 0; k < 3 && !a.messcanceled; ++k) {
        try {
            Tvexdatacalc& c = *order[k];
            Tvex& v = *c.vex;
            if (a.simul && ThrMgmt_GetThrState(0) == 2 && ThrMgmt_GetThrState(1) == 2 &&
                ThrMgmt_GetThrState(2) == 2)
                a.messcanceled = true;
            const int64_t w = RB_GetWritingIndex(v.RB.handle);
            const int64_t r = RB_GetReadingIndex(v.RB.handle);
            const bool canread = w > r;
            if (mvvar::koenner) show_readindex(t, c, w, r);
            ui::Application::ProcessMessages();
            if (!v.hasnewdats && canread) {
                if (a.simul) std::this_thread::sleep_for(std::chrono::milliseconds(a.simpause));
                ++j;
                for (auto& row : v.flowerrorarr) row.fill(0);
                int32_t got = 0;
                if (RB_Read(v.RB.handle, v.RB.buf.data(), static_cast<int32_t>(v.RB.bytelen),
                            &got)) {
                    try {
                        copyRecord(v);
                        v.lastmesserror = ReadError::None;
                    } catch (...) {
                        v.lastmesserror = ReadError::RecordCopy;
                    }
                } else {
                    v.lastmesserror = ReadError::RingRead;
                }
                if (v.lastmesserror == ReadError::None) {
                    v.convertheader(v.headerarr.data(), v.rheaderakt);
                    v.hasnewdats = true;
                    tell_rejoined(v);
                    t.duration =
                        std::max<int32_t>(t.duration, static_cast<int32_t>(second(v.rheaderakt)));
                }
                v.overtimer->init(overtout * 1000);
            } else if (v.overtimer->over_cont() && (a.simul || v.usbHandle)) {
                // Only a board falls silent: a virtual device (a lost board's slot) may deliver
                // nothing, and a restart for it would cost the boards that measure. The restart
                // finds the silent boards by their expired watchdogs.
                if (a.simul) {
                    v.overtimer->init(overtout * 1000);
                    a.messcanceled = false;
                    v.hasnewdats = false;
                    if (v.rheaderakt.headerprobe.typ > 0) result = number(Code::SimRestartFailed);
                    tell_simdat_gone(v);
                } else {
                    result = neustart(t);
                    a.messcanceled = result != 0;
                    for (Tvexdatacalc* ch : t.fchannels) ch->vex->hasnewdats = false;
                    restarted = true;
                }
            }
        } catch (...) {
            uf_def::mymessage(true, false, "Error !!!", "error in data loop -3", ui::mtError,
                              ui::mbOK);
            result = number(Code::PassRaised);
        }
    }
    run_clock(t);
    if (restarted) {
        show_datetime(t);
        return result;
    }
    if (a.simul && a.timemin < a.lasttimemin && !settingvalues().siminfinite) a.messcanceled = true;
    a.lasttimemin = a.timemin;
    int64_t newest = second(t.fchannels[0]->vex->rheaderakt);
    for (Tvexdatacalc* ch : t.fchannels) newest = std::max(newest, second(ch->vex->rheaderakt));
    a.timemin = newest;
    for (int k = 0; k < 3; ++k) {
        Tvexdatacalc& c = *order[k];
        Tvex& v = *c.vex;
        const uint8_t d = v.rnr.devid <= 2 ? v.rnr.devid : static_cast<uint8_t>(k);
        // Only a waiting offer is taken: the flag stays "taken" until the next one, and
        // setting the live flags on that would redraw the same frame on every pass.
        if (c.atom2live->getflagval() == Tatomicstate::ready &&
            c.atom2live->takeit(d, c.liveoutarr) == Tatomicstate::taken) {
            c.ovap_status.hilog = 1;
            c.ovap_status.live = 1;
            ++fresh;
        }
        if (a.simul && v.rheaderakt.headerprobe.typ > 0 && second(v.rheaderakt) < a.timemin)
            v.rheaderakt.mtime_ms = a.timemin * 1000;
        if (a.vorcheck) {
            if (v.hasnewdats) {
                try {
                    v.hasnewdats = false;
                    c.eval_vorcheck(static_cast<int32_t>(a.timemin));
                    v.rheadersimstart = v.rheaderakt;
                    result = number(Code::PrecheckRecord);
                } catch (const std::exception& e) {
                    // The pre check waits for the next second; the one lost is told.
                    std::cerr << "pre check: second " << a.timemin << " not evaluated: " << e.what()
                              << "\n";
                } catch (...) {
                    std::cerr << "pre check: second " << a.timemin << " not evaluated\n";
                }
            }
        } else if (v.hasnewdats && second(v.rheaderakt) == a.timemin &&
                   a.lasttimemin <= a.timemin) {
            bubtxt = " time=" + formatfloat("000", double(a.timemin)) + "\t" +
                     "did=" + std::to_string(d) + "\t" +
                     "hisec=" + formatfloat("000", v.hisec[ut_quen::his_count]) + "\t";
            v.hasnewdats = false;
            result = c.eval_sec(static_cast<int32_t>(a.timemin));
        }
        c.draw_acts();
    }
    if (j > 0) draw_comments(t);
    show_live(t);
    show_datetime(t);
    lastpass_new = j > 0 || fresh > 0;
    return result;
}

void rest() {
    if (lastpass_new)
        ui::Application::ProcessMessages();
    else
        ui::Application::HandleMessage(frame_period_ms);
}

int32_t neustart(TTrx& t) {
    r_allchavar& a = t.allchavar;
    if (a.simul) return 0;
    const Raised restarting(t.restarting);
    // The measurement's clock goes on while the boards are stopped and started again.
    ui::TTimer clock(nullptr);
    clock.SetInterval(250);
    clock.OnTimer = [&t](ui::TObject*) { run_clock(t); };
    clock.SetEnabled(true);
    const std::array<std::string, 3> had = t.board_serials();
    // A board that fell silent is left out before the stop: neither the stop's header check nor
    // a rescan waits for it, and it is looked for again from now on, while the others restart
    // and measure.
    for (size_t k = 0; k < 3; ++k) {
        const Tvex& v = *t.boardchannels[k]->vex;
        if (v.usbHandle && v.overtimer->over_cont()) t.leave_out(k);
    }
    t.start_looking();
    std::string lost;
    bool noneleft = false;
    int32_t result = 0;
    if (a.pavo_running) result = t.pavo_stop(false);
    if (result != 0 || t.boards_left() == 0) {
        if (result != 0) {
            const std::string meaning = h_pavo::pavo_errortxt(result);
            std::cerr << "restart: the stop gave pavoerror=" << result
                      << (meaning.empty() ? "" : " (" + meaning + ")") << "\n";
        }
        result = number(Code::BoardsLost);
        // A rescan that kept only some of the boards (2) goes on with those, each in the
        // slot and on the channel it had; a board that answered the refresh badly was left
        // out as a lost board is. Only a measurement without a board left ends.
        const int32_t found = refresh_devices(t);
        noneleft = t.boards_left() == 0;
        result =
            !noneleft && (found == 0 || found == 2)
                ? number(Code::Ok)
                : number(a.vorcheck ? Code::RescanFailedPrecheck : Code::RescanFailedMeasurement);
        if (noneleft) {
            // What was measured stays a measurement on boards, and the next one is not taken
            // for a simulation without boards.
            a.simul = false;
            t.lost_all = true;
        }
        if (!a.vorcheck) {
            for (Tvexdatacalc* c : t.boardchannels) c->vex->rheaderakt = c->vex->rheaderstart;
            show_status(t);
        }
    }
    lost = t.lost_boards(had);
    t.keep_out(had);
    if (result == 0) {
        progress(a.vorcheck ? "Restart pre check" : "Restart measurement");
        try {
            if (t.pavo_start() == 0) {
                for (Tvexdatacalc* c : t.fchannels) c->vex->overtimer->init(overtout * 1000);
                t.start_looking();
            } else {
                result = number(Code::RestartFailed);
            }
        } catch (...) {
            result = number(Code::RestartRaised);
        }
    }
    // The seconds after the restart follow the time that passed, and never fall back onto
    // seconds already measured (a board clock ahead of this computer's).
    a.offsetmisec = std::max(sys::monotonicMicros() / 1000 - a.start_steady_ms,
                             (std::max<int64_t>(a.timemin, -1) + 1) * 1000);
    for (Tvexdatacalc* c : t.fchannels) c->vex->rheaderakt.neustartflag = true;
    if (mvtools::omessage) mvtools::omessage->close();
    // The user learns which boards were lost and what the restart came to; a restart that
    // ends the measurement waits for the user.
    std::string text =
        lost.empty() ? std::string() : errors_messen(t, number(Code::BoardsLost)) + "\r" + lost;
    if (noneleft) {
        int32_t stored = 0;
        for (const Tvexdatacalc* c : t.boardchannels) stored = std::max(stored, c->rtc_lasttime);
        text += (text.empty() ? "" : "\r") +
                std::string(a.vorcheck ? "No board is left: the pre check ended."
                                       : "No board is left: the measurement ended.\rIt is "
                                         "stored up to second " +
                                             std::to_string(stored) + ".");
    } else if (result != 0) {
        text += (text.empty() ? "" : "\r") + errors_messen(t, result);
    } else if (!text.empty()) {
        text += "\rThe measurement goes on with the other boards.";
    }
    if (!text.empty())
        uf_def::mymessage(result != 0, false, "Error !!!", text, ui::mtError, ui::mbOK);
    return result;
}

}  // namespace u_messen

// ---- the procedure's steps -------------------------------------------------------------------

namespace u_messen {

namespace {

// What follows a code's text.
enum class Tail { None, SimFile, PavoError };

struct CodeText {
    Code code;
    const char* text;
    Tail tail = Tail::None;
};

constexpr std::array<CodeText, 17> kCodeTexts{{
    {Code::Ok, "Ok, measurement finished !"},
    {Code::NoProbe, "No probe connected, no measurement"},
    {Code::DatabaseCanceled, "Database selection canceled"},
    {Code::NoPatient, "No valid Patient selected"},
    {Code::PrecheckStartFailed, "Error starting pre check"},
    {Code::PrecheckRaised, "Exception while pre check"},
    {Code::PrecheckCanceled, "Pre check canceled"},
    {Code::SimFileMissing, "Simulation file not found", Tail::SimFile},
    {Code::SimHeaderUnreadable, "Error reading Simulation header", Tail::SimFile},
    // The box names the lost boards; the stop's code that began the restart goes to the trace.
    {Code::BoardsLost, "Lost reconnection to board(s)"},
    {Code::RestartRaised, "Exception while automatic restart", Tail::PavoError},
    {Code::RestartFailed, "No automatic restart possible", Tail::PavoError},
    {Code::SimRestartFailed, "No automatic Simualtion restart possible", Tail::PavoError},
    {Code::RescanFailedPrecheck, "No automatic rescan while precheck possible"},
    {Code::RescanFailedMeasurement, "No automatic rescan while measurement possible"},
    {Code::DiscBelowReserve, "Disc space less than reserve"},
    {Code::NoDatabase, "No valid database selected"},
}};

int64_t magnitude(int32_t code) {
    return std::abs(int64_t{code});
}

// The codes of a failed pre check or start delete the measurement's block file and record.
bool deletes_record(int32_t code) {
    const int64_t m = magnitude(code);
    return m >= number(Code::PrecheckStartFailed) && m < number(Code::BoardsLost);
}

}  // namespace

std::string errors_messen(const TTrx& t, int32_t code) {
    const std::string n = std::to_string(code);
    const auto entry = std::find_if(kCodeTexts.begin(), kCodeTexts.end(), [&](const CodeText& e) {
        return number(e.code) == magnitude(code);
    });
    if (entry == kCodeTexts.end()) return "error=" + n;
    if (entry->code == Code::Ok) return entry->text;
    std::string text = n + ": " + entry->text;
    if (entry->tail == Tail::SimFile) text += "\r" + t.allchavar.simdat;
    if (entry->tail == Tail::PavoError)
        text += "\r(pavoerror=" + std::to_string(t.last_error) + ")";
    return text;
}

int32_t checkdisc() {
    return screenview::checkfreespace(1) >= 8 ? number(Code::DiscBelowReserve) : number(Code::Ok);
}

int32_t check_start_simul(TTrx& t, int32_t code) {
    if (t.set_simdats(t.allchavar.simdat) == 0) code = number(Code::SimFileMissing);
    procedure_view* v = procedureview();
    const bool simbutton = v && v->simul_down();
    if (simbutton || code != 0 || t.get_simdatheaders() > 0) return code;
    return number(Code::SimHeaderUnreadable);
}

int32_t Mess_start(TTrx& t, uint8_t mode) {
    int32_t result = 0;
    t.duration = 0;
    t.allchavar.loaded = false;
    procedure_view* view = procedureview();
    if (view) view->clear_run();
    meandauer = 1;
    const std::string base = PatDB ? PatDB->readstr(5) : std::string();
    if (mode == 1) {
        if (view) view->send_algo();
        for (Tvexdatacalc* ch : t.boardchannels) {
            Tvex& v = *ch->vex;
            v.rheaderakt.mtime_ms = v.rheaderakt.last_mtime_ms = v.rheaderakt.mtime_offsetms = 0;
            v.rheaderakt.mtime_ms0 = -1;
            if (v.fsimdat) v.fsimdat->fclose();
            v.sim = t.allchavar.simul;
            v.hasnewdats = false;
            v.overtimer->init(overtout * 1000);
            ch->vormess_accstat.ResetValues();
            v.rheaderakt.neustartflag = false;
        }
        result = t.pavo_start();
    } else if (mode == 0) {
        t.set_rawdats(base + ".rawvo3");
        t.allchavar.abs_startdatetime = nowDateTime();
        const double d = t.allchavar.abs_startdatetime;
        t.allchavar.abs_offsettime = static_cast<float>((d - std::floor(d)) * 86400.0);
        // A measurement without its block file would run and then claim success.
        measure_file* file = measurefile();
        if (base.empty() || !file || !file->new_(base + ext_trx))
            result = number(Code::NoBlockFile);
    }
    t.set_rawsave(settingvalues().rawsave);
    if (view) view->show_measuring();
    t.allchavar.lasttimemin = -2;
    t.allchavar.timemin = -1;
    return result;
}

void Mess_stop(TTrx& t, bool quiet) {
    t.pavo_stop(quiet);
    if (measure_file* file = measurefile()) file->close();
    procedure_view* view = procedureview();
    if (view) view->show_stopped();
    for (Tvexdatacalc* ch : t.boardchannels) {
        if (t.draw) t.draw->frame_warning(*ch, false, "");
        ch->save_lastruninfo();
    }
}

void del_lastmess(double mid) {
    if (measure_file* file = measurefile()) file->close();
    if (PatDB) {
        std::error_code ec;
        std::filesystem::remove(sys::pathFromCp1252(PatDB->readstr(5) + ext_trx), ec);
        PatDB->delrec(mid);
    }
}

}  // namespace u_messen

// ---- the procedure ------------------------------------------------------------------------------

namespace {

using u_messen::Code;
using u_messen::getdata;
using u_messen::Mess_stop;
using u_messen::number;

void note(const std::string& text) {
    uf_def::mymessage(false, false, "Moment please", text, ui::mtInformation, 0);
}
void hide_progress() {
    if (mvtools::omessage) mvtools::omessage->hide();
}

// The pre check proper, after its start: the warm-up, then passes on the live status screen
// until the measurement button (with a passing colour and position check), the back button, a
// cancelled loop or the skip box ends it. The pre check's code, not yet negated.
int32_t precheck_loop(TTrx& t, procedure_view& v, loop_view& draw) {
    r_allchavar& a = t.allchavar;
    o_timer warmup;
    warmup.init(2000);
    while (getdata(t) != number(Code::PrecheckRecord) && !warmup.over_cont() && !a.messcanceled)
        u_messen::rest();
    int32_t last = 0;
    for (;;) {
        ui::Application::ProcessMessages();
        for (Tvexdatacalc* c : t.boardchannels) c->vex->rheaderstart.headerprobe.SNstr.clear();
        draw.show_status(true);
        for (;;) {
            try {
                last = getdata(t);
            } catch (...) {
                return number(Code::PrecheckRaised);
            }
            if (last == number(Code::PrecheckRecord)) {
                draw.show_status(false);
                last = 0;
            }
            bool skip = false;
            if (settingvalues().skipprecheck) {
                skip = true;
                v.press_simul();
            }
            v.show_buttons(true);
            u_messen::rest();
            if (skip || a.messcanceled || v.measure_down() || v.back_down()) break;
        }
        if (v.back_down()) {
            progress("Stop pre check");
            Mess_stop(t, true);
            return number(Code::PrecheckCanceled);
        }
        // A loop cancelled by a failed restart ends the pre check with the restart's code.
        if (v.colours_ok() || a.messcanceled) {
            v.set_measure_down(true);
            v.enable_measure(false);
            draw.show_status(false);
            ui::Application::ProcessMessages();
            return last;
        }
    }
}

// Each slot's second of its current header, the smallest of the three.
int64_t smallest_second(const TTrx& t) {
    int64_t s = second(t.fchannels[0]->vex->rheaderakt);
    for (const Tvexdatacalc* c : t.fchannels) s = std::min(s, second(c->vex->rheaderakt));
    return s;
}

// After the stop question was answered: every record the boards delivered up to the answer
// is read, evaluated and stored before the threads stop, however far the screen was behind.
// Ends when each slot's ring is read up to where its writer stood at the answer, or when a
// pass takes nothing more (a slot whose second never comes).
void read_to_answer(TTrx& t) {
    r_allchavar& a = t.allchavar;
    std::array<int64_t, 3> upto{};
    for (size_t k = 0; k < 3; ++k) upto[k] = RB_GetWritingIndex(t.boardchannels[k]->vex->RB.handle);
    const auto state = [&] {
        int64_t sum = 0;
        for (const Tvexdatacalc* c : t.boardchannels)
            sum += RB_GetReadingIndex(c->vex->RB.handle) * 4 + c->rtc_lasttime * 2 +
                   (c->vex->hasnewdats ? 1 : 0);
        return sum;
    };
    for (int idle = 0; idle < 2 && !a.messcanceled;) {
        bool waiting = false;
        for (size_t k = 0; k < 3; ++k) {
            const Tvex& v = *t.boardchannels[k]->vex;
            waiting = waiting || RB_GetReadingIndex(v.RB.handle) < upto[k] || v.hasnewdats;
        }
        if (!waiting) break;
        const int64_t before = state();
        getdata(t);
        idle = state() == before ? idle + 1 : 0;
    }
}

// The data loop of the measurement proper, until the stop question is answered Yes or the
// loop is cancelled.
void data_loop(TTrx& t, procedure_view& view) {
    r_allchavar& a = t.allchavar;
    view.show_dataloop();
    ui::Application::ProcessMessages();
    a.abs_starttime = nowDateTime();
    a.start_steady_ms = sys::monotonicMicros() / 1000;
    a.offsetmisec = 0;
    a.timemin = smallest_second(t);
    a.lasttimemin = a.timemin;
    for (Tvexdatacalc* c : t.boardchannels) {
        Tvex& v = *c->vex;
        v.rheaderakt.mtime_offsetms = -a.timemin * 1000;
        v.rheaderakt.last_mtime_ms = 0;
        if (a.simul) {
            // The probe and its selections from the pre check, the time keeping of the files
            // started again from their first frame.
            const r_header fresh = v.rheaderakt;
            v.rheaderstart = v.rheadersimstart;
            v.rheaderakt = v.rheadersimstart;
            r_header& h = v.rheaderakt;
            h.neustartflag = fresh.neustartflag;
            h.zact = fresh.zact;
            h.zs = fresh.zs;
            h.zlast = fresh.zlast;
            h.zfail = fresh.zfail;
            h.mtime_ms = fresh.mtime_ms;
            h.mtime_ms0 = fresh.mtime_ms0;
            h.last_mtime_ms = fresh.last_mtime_ms;
            h.mtime_offsetms = fresh.mtime_offsetms;
        } else {
            v.rheaderstart = v.rheaderakt;
        }
        v.firstrun = true;
        v.rheaderakt.zlast = 0xFFFFFFFFu;
    }
    view.clear_stopanswer();
    screenview::show_filter(false);
    try {
        do {
            try {
                getdata(t);
            } catch (...) {
                uf_def::mymessage(true, false, "Error !!!", "error in inner data loop ",
                                  ui::mtError, ui::mbOK);
            }
            u_messen::rest();
            if (view.stop_answered()) {
                read_to_answer(t);
                a.messcanceled = true;
            }
        } while (!a.messcanceled);
    } catch (...) {
        uf_def::mymessage(true, false, "Error !!!", "error in outer data loop ", ui::mtError,
                          ui::mbOK);
    }
}

// The screens the procedure runs on; null without the main form.
procedure_view* procedure_screens() {
    procedure_view* v = procedureview();
    return v && v->has_main() ? v : nullptr;
}

}  // namespace

namespace u_messen {

int32_t vorcheck_messung(TTrx& t) {
    procedure_view* view = procedure_screens();
    loop_view* draw = t.draw;
    if (!view || !draw) return -number(Code::PrecheckBroken);
    r_allchavar& a = t.allchavar;
    procedure_view& v = *view;
    int32_t code = 0;
    try {
        v.enable_precheck(false);
        note("Start pre check");
        for (Tvexdatacalc* c : t.boardchannels) c->vex->clearheader(c->vex->rheaderakt);
        v.read_settings();
        t.clear_all();
        draw->refresh_devices(false, false);
        v.release_precheck();
        a.vorcheck = true;

        if (a.simul) code = check_start_simul(t, 0);
        if (code == 0) code = Mess_start(t, 1);

        v.main_status(true);
        screenview::pause(false);
        v.show_simul(a.simul);
        v.enable_precheck(true);
        for (Tvexdatacalc* c : t.boardchannels) c->vex->rheaderstart = c->vex->rheaderakt;
        v.enable_measure(v.colours_ok());
        note("Start pre check");
        ui::Application::ProcessMessages();
        t.flowsensorpause(3000);
        uf_def::mymessage_hide();
        hide_progress();

        if (code != 0) {
            uf_def::mymessage(false, false, "Error !!!", "Error while pre check", ui::mtError,
                              ui::mbOK);
            // A missing or unreadable simulation file keeps its own code, whose text names it.
            if (code != number(Code::SimFileMissing) && code != number(Code::SimHeaderUnreadable))
                code = number(Code::PrecheckStartFailed);
        } else {
            code = precheck_loop(t, v, *draw);
        }
    } catch (...) {
        code = number(Code::PrecheckBroken);
    }
    a.vorcheck = false;
    v.set_measure_down(true);
    v.show_refreshboards(mvvar::koenner);
    hide_progress();
    v.main_status(false);
    return -code;
}

int32_t Messung(TTrx& t) {
    procedure_view* view = procedure_screens();
    engine_view* engine = t.view;
    if (!view || !engine) return number(Code::NoProbe);
    r_allchavar& a = t.allchavar;
    procedure_view& v = *view;
    a.messcanceled = false;
    for (Tvexdatacalc* c : t.boardchannels) c->vex->firstrun = false;
    v.clear_stopanswer();
    int32_t code = 0;
    double mid = 0;
    const bool autorefresh = v.autorefresh();
    t.tc_anz_loaded = false;
    v.show_stopbutton(true);
    a.simulated = a.simul = false;
    a.activeorg = true;
    v.comments_activity();

    code = checkdisc();
    screenview::pause(true);
    // The boards lost in the last measurement are looked for again: without them this one
    // would be taken for a simulation no one chose.
    if (code == 0 && t.anzopen == 0 && t.lost_all && !settingvalues().forcesimul) {
        refresh_devices(t);
        if (t.anzopen == 0) code = number(Code::NoProbe);
    }

    if (code == 0) {
        if (!PatDB || !PatDB->is_init()) v.choose_database();
        if (!PatDB || !PatDB->is_init())
            code = -number(Code::NoDatabase);
        else if (PatDB->Start() != 0)
            code = number(Code::DatabaseCanceled);
        else
            mid = PatDB->pactrec->MID;
    }
    if (code == 0) {
        v.show_patient(PatDB->pactpat->Name, PatDB->pactrec->ident);
        v.set_autorefresh(false);
        if (t.anzopen == 0) a.simul = true;
    }
    // No audio during the measurement unless the settings ask for it.
    if (!a.simul) v.set_mute(!settingvalues().audio);
    a.abs_starttime = nowDateTime();
    a.start_steady_ms = sys::monotonicMicros() / 1000;

    if (code == 0) {
        v.measure_caption(true);
        code = vorcheck_messung(t);
    }
    if (code == 0 && (a.simul || settingvalues().mcsimul)) {
        // The simulation starts again from its first frame.
        progress("Stop pre check");
        Mess_stop(t, true);
        code = Mess_start(t, 1);
        hide_progress();
    }
    if (code == 0) {
        for (Tvexdatacalc* c : t.boardchannels) {
            c->clear_alls();
            engine->frame_clear(*c);
        }
        v.show_statuspanel(false);
        code = Mess_start(t, 0);
    }
    v.show_statuspanel(a.vorcheck);
    if (code == 0) {
        data_loop(t, v);
        Mess_stop(t, false);
        screenview::checkfreespace(2);
    }

    // A start refused after the pre check (or a pre check that failed with its threads
    // still running) would leave the boards measuring with nothing stored.
    if (a.pavo_running) t.pavo_stop(true);
    screenview::pause(true);
    v.keep_audio();
    if (mvtools::omessage) mvtools::omessage->close();
    t.set_rawsave(false);
    v.hide_volume();
    if (deletes_record(code)) del_lastmess(mid);
    const std::string title = code != 0 ? "Error !!!" : "Information";
    const ui::TMsgDlgType type = code != 0 ? ui::mtError : ui::mtInformation;
    measure_file* file = measurefile();
    if (code == 0 && file && PatDB) code = file->load(PatDB->readstr(5) + ext_trx);
    v.show_stopbutton(false);
    v.measure_caption(false);
    v.enable_measure(true);
    v.clear_mcsimul();
    v.set_autorefresh(autorefresh);
    engine->rawsave_switch(false);
    t.set_rawsave(false);
    screenview::pause(false);
    if (code != 0) uf_def::mymessage(false, false, title, errors_messen(t, code), type, ui::mbOK);
    return code;
}

}  // namespace u_messen
