/*
 * Keeps the time scopes in step: the master scope of the comments form and the three channel
 * scopes share one x range and one set of cursors. The field scope names the scope that acted
 * last, and setall_cursor copies its cursors to the others, so it has to be set first. zoomstatus
 * selects the mode and with it the cursors in use: 0 is the cursor mode with cursor 0, 1 the zoom
 * with cursors 1 and 2, 2 the region with cursors 3 and 4. Buttons and mouse move the cursors,
 * then CursorsPositionChange snaps them, zooms if needed and has get_posinfos fetch the values for
 * that time.
 */
#include "u_scopes.h"

#include <algorithm>
#include <cmath>

#include "u_fileconvert.h"
#include "uc_trx.h"
#include "uc_vexdatacalc.h"
#include "uf_comments.h"
#include "uf_mess.h"

// Stays null until a navigation object is assigned, so users have to test it or pass it to
// functions that do.
Tscopes* scopes = nullptr;

namespace {

template <size_t N>
bool member(const std::array<int32_t, N>& set, int32_t v) {
    return std::find(set.begin(), set.end(), v) != set.end();
}

// With the default rounding mode, halves go to the even neighbour: 2.5 gives 2 and 7.5 gives 8.
// The step searches below depend on this at their limits.
int32_t rnd(double v) {
    return static_cast<int32_t>(std::nearbyint(v));
}

// Gates the handlers for zoom and cursors, which do nothing until the engine has loaded data.
bool loaded(const TTrx* engine) {
    return engine && engine->allchavar.loaded;
}

double xmin(ui::TScope* s) {
    double x0, x1, y0, y1;
    s->ShownRange(x0, x1, y0, y1);
    return x0;
}
double xmax(ui::TScope* s) {
    double x0, x1, y0, y1;
    s->ShownRange(x0, x1, y0, y1);
    return x1;
}

// Zooms the x axis of a scope, keeping its y range.
void zoom_x(ui::TScope* s, double a, double b) {
    double x0, x1, y0, y1;
    s->ShownRange(x0, x1, y0, y1);
    s->ZoomTo(a, b, y0, y1);
}

// Moves a time to the nearest multiple of meandauer, or to whole seconds if that is not positive.
// With meandauer 5, 12 becomes 10 and 13 becomes 15.
double snap(double v) {
    const double m = meandauer > 0 ? meandauer : 1;
    return std::nearbyint(v / m) * m;
}

// A missing scope or cursor is ignored, so callers can use all five indices on a scope that has
// fewer. Only the upper bound is tested; i must not be negative.
void set_cursor(ui::TScope* s, int i, double pos) {
    if (s && i < s->CursorCount()) s->Cursors(i).Position = pos;
}
// Returns 0 for a missing cursor, which can't be told apart from a cursor that stands at the
// start.
double cursor(ui::TScope* s, int i) {
    return s && i < s->CursorCount() ? s->Cursors(i).Position : 0;
}
void show_cursor(ui::TScope* s, int i, bool v) {
    if (s && i < s->CursorCount()) s->Cursors(i).Visible = v;
}

}  // namespace

Tscopes::Tscopes() {
    scope_pfeilfak = 1;
}

ui::TScope* Tscopes::master() {
    return f_comments ? f_comments->scope_tc : nullptr;
}

// Without f_mess the array holds three null pointers, so loops over it have to test each one
// unless they have already checked f_mess.
std::array<ui::TScope*, 3> Tscopes::channelscopes() {
    if (!f_mess) return {};
    return {f_mess->fr_channelmess1->scope_tc, f_mess->fr_channelmess2->scope_tc,
            f_mess->fr_channelmess3->scope_tc};
}

void Tscopes::show_run(ui::TScope* scope, int32_t duration) {
    if (!scope) return;
    double x0, x1, y0, y1;
    scope->ShownRange(x0, x1, y0, y1);
    // A duration of zero or less keeps the old axis range.
    if (duration > 0) scope->XAxis().SetRange(0, duration);
    scope->ZoomTo(0, duration, y0, y1);
}

void Tscopes::show_loaded(Tscopes* navigation) {
    ui::TScope* m = master();
    if (!m) return;
    for (int i = 0; i < 5 && i < m->CursorCount(); ++i) m->SetCursorPosition(i, 0);
    if (navigation) {
        // setall_cursor copies from scope, so the master has to be entered first for its zeroed
        // cursors to reach the channel scopes.
        navigation->scope = m;
        navigation->setall_cursor();
        navigation->zoom_off();
    }
}

// Shows cursor 0 alone out of the first two; cursors 2 to 4 keep their visibility. The channel
// scopes are reset even when there is no master.
void Tscopes::show_dataloop(Tscopes* navigation) {
    if (ui::TScope* m = master()) {
        if (m->CursorCount() > 0) m->Cursors(0).Visible = true;
        if (m->CursorCount() > 1) m->Cursors(1).Visible = false;
        m->ZoomReset();
        if (navigation) {
            navigation->scope = m;
            navigation->setall_cursor();
        }
    }
    for (ui::TScope* s : channelscopes())
        if (s) s->ZoomReset();
}

// Looks for a step in whole minutes that cuts the range into at most five parts, then takes the
// next value allowed by erlaubt1. For 1800 s, z stops at 6, since 30 / 5 is still 6 parts; if 10
// is the next allowed value, the result is 10 * 60 + 1 = 601.
int32_t Tscopes::find_stepsize(int32_t dx_sec) {
    int32_t z = 1;
    while (rnd(dx_sec / (60.0 * z)) > 5) ++z;
    int32_t step = 0;
    for (int32_t v = z; v <= 59 && !step; ++v)
        if (member(erlaubt1, v)) step = v;
    // With no allowed value up to 59, the step goes up to full hours: z = 75 gives 120 minutes.
    if (!step) step = (z / 60 + 1) * 60;
    return step * 60 + 1;
}

int32_t Tscopes::find_stepsize1(int32_t dx_sec) {
    const int32_t d = dx_sec / 86400;
    const int32_t h = dx_sec / 3600;
    const int32_t m = dx_sec / 60 % 60;
    // Three days or more count in days, anything under six hours in minutes, the rest in hours.
    // Parts of the unit are dropped, so 10 h 50 min counts as 10.
    enum { minutes, hours, days } unit = d >= 3 ? days : h <= 5 ? minutes : hours;
    const int32_t duration = unit == minutes ? h * 60 + m : unit == hours ? h : d;
    int32_t i = 1;
    while (rnd(static_cast<double>(duration) / i) > 8) ++i;
    // Bounds the search below, so that it ends even if the set holds no value from i upwards.
    const int32_t limit = unit == minutes ? 60 : unit == hours ? 24 : 255;
    auto in = [&](int32_t v) {
        return unit == minutes ? member(erlaubt_m, v)
               : unit == hours ? member(erlaubt_h, v)
                               : member(erlaubt_d, v);
    };
    while (!in(i) && i <= limit) ++i;
    return i * (unit == minutes ? 60 : unit == hours ? 3600 : 86400);
}

// Brings mode, captions, buttons and cursors into line with the zoom and region buttons.
// b_leftClick and b_rightClick call it first, so it has to be harmless when the mode has not
// changed.
void Tscopes::b_zoomroiClick(ui::TObject*) {
    ui::TScope* m = master();
    if (!m || !f_mess) return;
    scope = m;
    zoomstatus = f_mess->b_zoom->Down() ? 1 : f_mess->b_roi->Down() ? 2 : 0;
    // The zoom cursors start on the edges of the current view, so entering zoom mode does not
    // change the window.
    set_cursor(m, 1, xmin(m));
    set_cursor(m, 2, xmax(m));
    // The cursor of the cursor mode stays inside the shown range (after a zoom it may lie
    // before it): it is put into the middle of the view, where its line and values show.
    bool moved = false;
    if (zoomstatus == 0 && (cursor(m, 0) < xmin(m) || cursor(m, 0) > xmax(m))) {
        // Snapping can carry the middle out of a narrow view, hence the clamp. With a view from
        // 101 to 104 and meandauer 10, 102.5 snaps to 100 and is brought back to 101.
        set_cursor(m, 0, std::clamp(snap((xmin(m) + xmax(m)) / 2), xmin(m), xmax(m)));
        moved = true;
    }
    setall_cursor();
    Tf_mess& f = *f_mess;
    f.b_left2->SetCaption("Curs2 left");
    f.b_right2->SetCaption("Curs2 right");
    f.b_left2->SetVisible(zoomstatus == 2);
    f.b_right2->SetVisible(zoomstatus == 2);
    for (Tbswitch* b : {f.b_zoomin, f.b_zoomout, f.b_zoomoff}) b->SetVisible(zoomstatus == 1);
    // Height of one button row with its margins. The zoom buttons and the second cursor pair share
    // rows 3 and 4, which works because their modes exclude each other.
    const int h = f.b_left->Height() + f.b_left->Margins().Top + f.b_left->Margins().Bottom;
    f.b_zoomin->SetTop(3 * h);
    f.b_zoomout->SetTop(4 * h);
    f.b_zoomoff->SetTop(5 * h);
    // Dragging in the master shifts the window, while dragging in a channel scope zooms, along x
    // only.
    m->SetNavMode(ui::nmPan);
    for (ui::TScope* s : channelscopes()) {
        s->SetNavMode(ui::nmZoom);
        s->SetXOnlyZoom(true);
    }
    const char* word = zoomstatus == 0 ? "Cursor" : zoomstatus == 1 ? "Shift" : "Curs1";
    f.b_left->SetCaption(std::string(word) + " left");
    f.b_right->SetCaption(std::string(word) + " right");
    for (int i = 0; i < 5; ++i) {
        const bool v = zoomstatus == 0   ? i == 0
                       : zoomstatus == 1 ? (i == 1 || i == 2)
                                         : (i == 3 || i == 4);
        show_cursor(m, i, v);
    }
    if (zoomstatus == 2) {
        f.b_left2->SetTop(3 * h);
        f.b_right2->SetTop(4 * h);
    }
    if (f_comments) {
        f_comments->enable_total(zoomstatus == 0);
        int32_t tag = -1;
        // The tag is taken from the frame bound to the first board channel; the first frame on the
        // form stands in if there is none.
        Tfr_channelmess* fr0 = f.fr_channelmess1;
        if (engine_ && engine_->boardchannels[0])
            if (auto* p = channel_frame(engine_->boardchannels[0])) fr0 = p;
        tag = static_cast<int32_t>(fr0->p_bubvalues->Tag());
        f_comments->set_totalshow(zoomstatus == 2 ? -2 : tag);
    }
    // setall_cursor ran before the visibility for this mode was set, so that part is copied again
    // here.
    for (ui::TScope* s : channelscopes()) {
        for (int i = 0; i < 5 && i < s->CursorCount() && i < m->CursorCount(); ++i)
            s->Cursors(i).Visible = m->Cursors(i).Visible;
        s->Touch();
    }
    m->Touch();
    // Has to come last: it fetches the values for the new position, and get_posinfos keeps the
    // visibility it finds on the master.
    if (moved) CursorsPositionChange(m);
}

void Tscopes::b_zoomoffClick(ui::TObject*) {
    zoom_off();
}

void Tscopes::zoom_off() {
    ui::TScope* m = master();
    if (!m) return;
    m->ZoomOff();
    // In zoom mode CursorsPositionChange zooms to cursors 1 and 2. Left at their old places, they
    // would bring the old window straight back.
    set_cursor(m, 1, xmin(m));
    set_cursor(m, 2, xmax(m));
    CursorsPositionChange(m);
}

// Halves or doubles the window in whole tick steps. With 600 to 2400 and a step of 300, k is 6:
// zooming in shows 600 to 1500, zooming out 600 to 4200. If the run ends at 4000, the doubled
// window moves back to 400 to 4000.
void Tscopes::zoom_window(bool in) {
    ui::TScope* m = master();
    if (!m) return;
    const double mn = xmin(m), mx = xmax(m);
    const int32_t step = find_stepsize1(rnd(mx - mn));
    m->XAxis().SetTickStep(step);
    // k is 0 when the window is shorter than half a step. Zooming in then does nothing, and
    // zooming out takes two steps.
    const int32_t k = rnd((mx - mn) / step);
    double a = 0, b = 0;
    if (in) {
        // Half the window in whole steps, from its start; nothing under 30 s.
        const double s = static_cast<double>(step) * (k / 2);
        if (s < 30) return;
        a = mn;
        b = mn + s;
    } else {
        // Twice the window, ending at the run's end at the latest.
        const double c = static_cast<double>(step) * std::max(2 * k, 2);
        b = std::min(engine_ ? static_cast<double>(engine_->duration) : 0.0, mn + c);
        a = b - c;
    }
    zoom_x(m, a, b);
    zoom_changed(m);
    // zoom_changed may have set these cursors from the shown range; they get the computed limits
    // before CursorsPositionChange works from them.
    set_cursor(m, 1, a);
    set_cursor(m, 2, b);
    CursorsPositionChange(m);
}

void Tscopes::b_zoominClick(ui::TObject*) {
    zoom_window(true);
}
void Tscopes::b_zoomoutClick(ui::TObject*) {
    zoom_window(false);
}

// Moves one cursor by meandauer times scope_pfeilfak seconds and keeps it within the run. With 5
// and 2, a step left from 8 ends at 0. It sets the position only, so the caller has to follow with
// CursorsPositionChange.
void Tscopes::move_cursor(int i, int direction) {
    ui::TScope* m = master();
    const double duration = engine_ ? engine_->duration : 0;
    if (scope_pfeilfak == 0) scope_pfeilfak = 1;
    const double d = static_cast<double>(meandauer) * scope_pfeilfak * direction;
    double lo = 0, hi = std::max(0.0, duration);
    if (m && zoomstatus == 0 && i == 0) {
        // The cursor mode's cursor does not walk out of the view.
        lo = std::max(lo, xmin(m));
        // std::clamp needs lo <= hi, which would fail if the view began after the end of the run;
        // hi is therefore raised to lo.
        hi = std::max(lo, std::min(hi, xmax(m)));
    }
    set_cursor(m, i, std::clamp(cursor(m, i) + d, lo, hi));
}

void Tscopes::b_leftClick(ui::TObject* sender) {
    b_zoomroiClick(sender);
    ui::TScope* m = master();
    if (!m) return;
    // Zoom mode shifts the window by one tick step through its cursors, and CursorsPositionChange
    // does the zooming. Adding w to the limited start keeps the width: 100 to 700 with a step of
    // 300 becomes 0 to 600.
    if (zoomstatus == 1) {
        const double mn = xmin(m), mx = xmax(m), w = mx - mn;
        const double step =
            m->XAxis().TickStep() > 0 ? m->XAxis().TickStep() : find_stepsize1(rnd(w));
        const double a = std::max(mn - step, 0.0);
        set_cursor(m, 1, a);
        set_cursor(m, 2, a + w);
    } else {
        move_cursor(zoomstatus == 0 ? 0 : 3, -1);
    }
    CursorsPositionChange(m);
}

void Tscopes::b_rightClick(ui::TObject* sender) {
    b_zoomroiClick(sender);
    ui::TScope* m = master();
    if (!m) return;
    if (zoomstatus == 1) {
        const double mn = xmin(m), mx = xmax(m), w = mx - mn;
        const double duration = engine_ ? engine_->duration : 0;
        const double step =
            m->XAxis().TickStep() > 0 ? m->XAxis().TickStep() : find_stepsize1(rnd(w));
        // The end is limited first and the start derived from it, so the width holds at the end of
        // the run: 600 to 1200 with a step of 300 and a duration of 1300 becomes 700 to 1300.
        const double b = std::min(mx + step, duration);
        set_cursor(m, 1, b - w);
        set_cursor(m, 2, b);
    } else {
        move_cursor(zoomstatus == 0 ? 0 : 3, 1);
    }
    CursorsPositionChange(m);
}

// Moves the end of the region. Without a master both calls do nothing, as the null scope is caught
// in each.
void Tscopes::b_left2Click(ui::TObject*) {
    move_cursor(4, -1);
    CursorsPositionChange(master());
}

void Tscopes::b_right2Click(ui::TObject*) {
    move_cursor(4, 1);
    CursorsPositionChange(master());
}

// Takes over tick step and x range; the target keeps its own y range. from must not be null.
void Tscopes::pass_zoom(ui::TScope* to, ui::TScope* from) {
    if (!to || to == from) return;
    to->XAxis().SetTickStep(from->XAxis().TickStep());
    zoom_x(to, xmin(from), xmax(from));
}

// Spreads a new x range to the other scopes. A change in the master goes to the channel scopes in
// every mode, one in a channel scope goes further only in zoom mode.
void Tscopes::zoom_changed(ui::TObject* sender) {
    auto* s = dynamic_cast<ui::TScope*>(sender);
    if (!loaded(engine_) || !s) return;
    // While this is set, CursorsPositionChange does not call back into this function. The reset
    // stands after the catch, so an exception can't leave it set.
    finzooming = true;
    try {
        scope = s;
        ui::TScope* m = master();
        s->XAxis().SetTickStep(find_stepsize1(rnd(std::fabs(xmax(s) - xmin(s)))));
        const auto chs = channelscopes();
        if (s == m) {
            if (zoomstatus == 1) {
                set_cursor(m, 1, xmin(m));
                set_cursor(m, 2, xmax(m));
                if (f_comments) f_comments->show_cursor_times();
            }
            for (ui::TScope* c : chs) pass_zoom(c, s);
        } else if (zoomstatus == 1) {
            pass_zoom(m, s);
            for (ui::TScope* c : chs) pass_zoom(c, s);
        }
        if (m) {
            m->YAxis().SetAutoScale(false);
            m->YAxis().SetRange(0, 10);
            // Setting the axis range is not enough for a zoomed scope, so its zoom window gets the
            // same y limits.
            if (m->Zoomed()) m->ZoomTo(xmin(m), xmax(m), 0, 10);
        }
        const int32_t dur = rnd(xmax(s) - xmin(s));
        // Marks get thicker as the window gets shorter: 150 s gives width 7 and point size 2,
        // while over 500 s both are 1.
        const int w = dur <= 100 ? 12 : dur <= 200 ? 7 : dur <= 500 ? 4 : 1;
        for (ui::TScope* c : chs) {
            if (!c || c->ChannelCount() < 15) continue;
            c->Channels(12).SetLineWidth(w);
            c->Channels(13).SetPointSize(std::max(1, w / 3));
            c->Channels(14).SetLineWidth(std::max(1, w / 3));
        }
    } catch (...) {
    }
    finzooming = false;
}

// Returns 0 as well when there is no scope or the pixel has no x value. It reads from scope, so
// callers set that first.
float Tscopes::get_scopepos(int x, int) {
    double v = 0;
    if (!scope || !scope->XAtPixel(x, v)) return 0;
    return static_cast<float>(v);
}

// Follows the mouse with the cursor that ends the range and updates the other scopes, but does not
// snap or fetch values; that waits for CursorsPositionChange.
void Tscopes::cursor_show(int x, int y, ui::TObject* sender) {
    if (!loaded(engine_)) return;
    if (auto* s = dynamic_cast<ui::TScope*>(sender)) scope = s;
    if (!scope) return;
    const int i = zoomstatus == 0 ? 0 : zoomstatus == 1 ? 2 : 4;
    set_cursor(scope, i, get_scopepos(x, y));
    setall_cursor();
}

// was 1 starts a drag and 2 ends it. The start puts both range cursors on one point, the end moves
// only the second: pressing at 300 and releasing at 900 leaves 300 to 900. Values are fetched once
// the button is up.
void Tscopes::cursor_set(int was, int x, ui::TObject* sender, int y) {
    if (!loaded(engine_)) return;
    if (auto* s = dynamic_cast<ui::TScope*>(sender)) scope = s;
    if (!scope) return;
    const float p = get_scopepos(x, y);
    if (was == 1) fcursordown = true;
    if (was == 2) fcursordown = false;
    if (zoomstatus == 0) {
        set_cursor(scope, 0, p);
    } else {
        const int a = zoomstatus == 1 ? 1 : 3;
        if (fcursordown) set_cursor(scope, a, p);
        set_cursor(scope, a + 1, p);
    }
    if (fcursordown)
        setall_cursor();
    else
        CursorsPositionChange(scope);
}

void Tscopes::CursorsPositionChange(ui::TObject* sender) {
    auto* s = dynamic_cast<ui::TScope*>(sender);
    if (!loaded(engine_) || !s) return;
    try {
        scope = s;
        fincursor = true;
        const double duration = engine_->duration;
        if (zoomstatus == 0) {
            cx1 = cx2 = static_cast<float>(snap(cursor(s, 0)));
            set_cursor(s, 0, cx1);
        } else if (zoomstatus == 1) {
            double a = snap(cursor(s, 1)), b = snap(cursor(s, 2));
            if (a > b) std::swap(a, b);
            // A zoom window has at least 60 s if the run is that long. Cursors at 500 and 520 give
            // 500 to 560, or 480 to 540 when the run ends at 540.
            if (b - a < 60) {
                b = std::min(duration, a + 60);
                a = std::max(b - 60, 0.0);
            }
            cx1 = static_cast<float>(a);
            cx2 = static_cast<float>(b);
            set_cursor(s, 1, cx1);
            set_cursor(s, 2, cx2);
            zoom_x(s, cx1, cx2);
            if (!finzooming) zoom_changed(s);
            // zoom_changed sets the master's cursors from the shown range, so the snapped values
            // are written once more.
            set_cursor(s, 1, cx1);
            set_cursor(s, 2, cx2);
        } else {
            double a = snap(cursor(s, 3)), b = snap(cursor(s, 4));
            if (a > b) std::swap(a, b);
            cx1 = static_cast<float>(a);
            cx2 = static_cast<float>(b);
            set_cursor(s, 3, cx1);
            set_cursor(s, 4, cx2);
            // The unused cursor 0 goes along to the start of the region, where the cursor mode
            // will pick it up.
            set_cursor(s, 0, cx1);
        }
        get_posinfos(cx1, cx2);
        setall_cursor();
    } catch (...) {
    }
    fincursor = false;
}

// Fetches the data for a time or range and has the channels redraw their totals. The master's
// cursor visibility is saved first and put back at the end. The result is always false.
bool Tscopes::get_posinfos(float sec1, float sec2) {
    ui::TScope* m = master();
    for (int i = 0; i < 5; ++i)
        visi[static_cast<size_t>(i)] = m && i < m->CursorCount() && m->Cursors(i).Visible;
    if (engine_ && engine_->boardchannels[0]) {
        const Tvexdata& c0 = *engine_->boardchannels[0];
        size_t idx = 0;
        // The search stays inside both the recorded count and the vector; a negative tc_anz counts
        // as 0. Times match when they round to the same second.
        const size_t n = std::min(static_cast<size_t>(std::max(tc_anz, 0)), c0.vtime.size());
        for (size_t i = 0; i < n; ++i)
            if (rnd(c0.vtime[i]) == rnd(sec1)) {
                idx = i;
                break;
            }
        // Equal limits mean a single moment. The exact comparison holds because
        // CursorsPositionChange gives both the same value in cursor mode.
        if (sec1 == sec2) {
            for (Tvexdatacalc* c : engine_->boardchannels) {
                if (!c || idx >= c->vtime.size()) continue;
                r_tc& r = c->rtc;
                r.time = rnd(c->vtime[idx]);
                // A series shorter than the time vector yields 0 instead of reading past its end.
                auto at = [idx](const std::vector<float>& v) {
                    return idx < v.size() ? v[idx] : 0.0f;
                };
                r.rbub.num = at(c->vnum);
                r.rbub.vol = at(c->vvol);
                r.rbub.over = at(c->vover);
                r.rbub.acc = at(c->vacc);
                r.temp_stm = at(c->vtemp_stm);
                r.temp_pro = at(c->vtemp_pro);
                r.rbub.doppler = at(c->vdop);
                r.rbub.scat = at(c->vscat);
                r.rflow.flow = at(c->vflow);
                r.sum_num = c->rlastruninfo.sum_num;
                r.sum_vol = c->rlastruninfo.sum_vol;
                r.sum_over = c->rlastruninfo.sum_over;
                r.mean_flow = c->rlastruninfo.mean_flow;
            }
        }
    }
    const int32_t s1 = rnd(sec1), s2 = rnd(sec2);
    if (fileconvert) {
        // In zoom mode only the window moves, so no range is read from the curve and histogram
        // files.
        if (zoomstatus != 1) {
            if (fileconvert->tfilertc) fileconvert->tfilertc->load_range(s1, s2);
            Tfr_channelmess* f0 = nullptr;
            if (engine_ && engine_->boardchannels[0]) f0 = channel_frame(engine_->boardchannels[0]);
            if (f0 && f0->p_bubvalues->Tag() < 0 && fileconvert->tfilehst)
                fileconvert->tfilehst->load_range(s1, s2);
        }
        // The log lists the whole measurement's comments with their times, whatever range
        // or cursor is shown.
        if (f_mess && f_mess->bs_logs->Down() && fileconvert->tfilecmt && engine_)
            fileconvert->tfilecmt->load_range(0, engine_->duration + 1, f_mess->Memo_log, true);
    }
    if (engine_)
        for (Tvexdatacalc* c : engine_->boardchannels)
            if (c) c->draw_totalvalues();
    for (int i = 0; i < 5 && m && i < m->CursorCount(); ++i)
        m->Cursors(i).Visible = visi[static_cast<size_t>(i)];
    return false;
}

void Tscopes::setall_scopebuttons(bool an) {
    if (ui::TScope* m = master()) m->SetToolBarVisible(an);
    if (!f_mess) return;
    for (Tfr_channelmess* f : f_mess->frames())
        for (ui::TScope* s : {f->scope_tc, f->scope_hi, f->scope_act, f->scope_org})
            s->SetToolBarVisible(an);
}

// Copies position and visibility of scope's cursors to the other time scopes, up to the number
// both have. The source itself is skipped in the copy but still redrawn.
void Tscopes::setall_cursor() {
    if (f_comments) f_comments->show_cursor_times();
    if (!scope) return;
    std::array<ui::TScope*, 4> all{master()};
    const auto chs = channelscopes();
    std::copy(chs.begin(), chs.end(), all.begin() + 1);
    for (ui::TScope* s : all) {
        if (!s) continue;
        if (s != scope)
            for (int i = 0; i < 5 && i < s->CursorCount() && i < scope->CursorCount(); ++i) {
                s->Cursors(i).Position = scope->Cursors(i).Position;
                s->Cursors(i).Visible = scope->Cursors(i).Visible;
            }
        s->Touch();
    }
}
