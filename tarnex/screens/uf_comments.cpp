/*
 * Lets the user pick one of ten comments or type a free one before a countdown closes the window,
 * and shows comments and warnings on a time strip above the channel frames. Everything recorded
 * goes through add_comment, which marks the strip or a channel's warning array, writes the log
 * and, while a measurement runs, hands the record to blockfile. labels_ holds the labels at their
 * true times, and place_labels derives the drawn marks from it. The strip stays hidden until init
 * docks it into f_mess; afterwards p_scopeResize sets its widths and t_layoutTimer corrects what
 * settles later.
 */
#include "uf_comments.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "colours.h"
#include "commenttext.h"
#include "mvvar.h"
#include "mymessage.h"
#include "u_blockfile.h"
#include "u_scopes.h"
#include "uc_trx.h"
#include "uc_vexdatacalc.h"
#include "uf_main.h"
#include "uf_mess.h"
#include "uf_orsena.h"
#include "uf_parts.h"
#include "uf_settings.h"

// The constructor does not set this pointer, so code that uses it has to allow for null.
Tf_comments* f_comments = nullptr;

static comment_view* fill_commentview() {
    return f_comments;
}

namespace {

using uf_parts::border;
using uf_parts::make;
using uf_parts::panel;

// Once the log memo holds more lines than this, add_comment deletes from the top, so the latest 40
// remain.
constexpr int32_t log_lines = 40;
// Comment labels: their size, and the heights (of the strip's 0 to 10) their lanes start at.
constexpr int label_fontsize = 12;
// The size of this array is also the number of lanes spread() fills; a new label starts on the
// first one until place_labels has run.
constexpr std::array<double, 2> label_lanes{0.3, 5.3};
// Pixels between the labels next to each other on a lane: a fifth of a line, so that two
// labels read as two words.
constexpr int label_gap = 4;

// The first shown time course below the strip that the view has laid out.
const ui::TScope* time_course() {
    // A scope that is hidden or has no plot width yet gives no edge to align with, so the next one
    // is tried.
    for (ui::TScope* s : Tscopes::channelscopes())
        if (s && s->Visible() && s->PlotArea().Width() > 0) return s;
    // On null, fit_scale uses fixed margins and action_width the frame's full column width.
    return nullptr;
}

}  // namespace

// Builds two separate things: the selection window on the form itself, and the comment strip
// p_comments, which init later moves to another parent. The handlers are attached after the
// widgets they touch exist, and def_colors comes last because it colours widgets of both parts.
Tf_comments::Tf_comments(ui::TComponent* owner) : TFautoform(owner) {
    SetName("f_comments");
    SetCaption("Comments");
    SetBorderStyle(ui::bsNone);
    SetPosition(ui::poScreenCenter);
    SetBounds(0, 0, 560, 420);
    Font().SetName("Tahoma");
    Font().SetStyle(ui::fsBold);
    // Selection window.
    p_top = panel(this, "p_top", ui::alTop, 40);
    p_top->SetCaption("Comment Selection: ");
    p_top->Font().SetSize(14);
    b_cancel = make<Tbswitch>(this, "b_cancel", "Cancel");
    b_cancel->SetAlign(ui::alBottom);
    b_cancel->SetHeight(50);
    p_freecomment = panel(this, "p_freecomment", ui::alBottom, 44);
    e_freecomment = make<ui::TEdit>(p_freecomment, "e_freecomment");
    e_freecomment->SetText("input free comment");
    e_freecomment->SetAlign(ui::alClient);
    b_freecomment = make<Tbswitch>(p_freecomment, "b_freecomment", "Save");
    b_freecomment->SetAlign(ui::alRight);
    b_freecomment->SetWidth(100);
    p_mitte = panel(this, "p_mitte", ui::alClient);
    p_1 = panel(p_mitte, "p_1", ui::alLeft, 280);
    p_2 = panel(p_mitte, "p_2", ui::alClient);
    bc1 = make<Tbswitch>(p_1, "bc1");
    bc2 = make<Tbswitch>(p_1, "bc2");
    bc3 = make<Tbswitch>(p_1, "bc3");
    bc4 = make<Tbswitch>(p_1, "bc4");
    bc5 = make<Tbswitch>(p_1, "bc5");
    bc6 = make<Tbswitch>(p_2, "bc6");
    bc7 = make<Tbswitch>(p_2, "bc7");
    bc8 = make<Tbswitch>(p_2, "bc8");
    bc9 = make<Tbswitch>(p_2, "bc9");
    bc10 = make<Tbswitch>(p_2, "bc10");
    Timer = new ui::TTimer(this);
    Timer->SetName("Timer");
    // Runs only while the selection is open: FormShow starts it, hide_selection stops it.
    Timer->SetEnabled(false);
    Timer->OnTimer = [this](ui::TObject* s) { TimerTimer(s); };
    t_layout = new ui::TTimer(this);
    t_layout->SetName("t_layout");
    // Once init has enabled it, the strip's layout is checked four times a second.
    t_layout->SetInterval(250);
    t_layout->SetEnabled(false);
    t_layout->OnTimer = [this](ui::TObject* s) { t_layoutTimer(s); };
    // Comment strip.
    p_comments = panel(this, "p_comments", ui::alNone);
    p_comments->SetBounds(0, 0, 1200, 80);
    p_comments->SetVisible(false);
    p_left = panel(p_comments, "p_left", ui::alLeft, 400);
    p_times = panel(p_comments, "p_times", ui::alRight, 110);
    // The action labels stand over the frames' action column, left of the times: the strip's
    // plot then lies over the time courses below it.
    p_action = panel(p_comments, "p_action", ui::alRight, 180);
    p_info = panel(p_left, "p_info", ui::alLeft, 110);
    l_info1 = make<ui::TLabel>(p_info, "l_info1");
    l_info2 = make<ui::TLabel>(p_info, "l_info2");
    l_info3 = make<ui::TLabel>(p_info, "l_info3");
    for (ui::TLabel* l : {l_info1, l_info2, l_info3}) {
        l->SetAlign(ui::alLeft);
        l->SetAutoSize(false);
    }
    // The patient name above the record ident, both across the whole left part: beside the
    // info panel, which fills its width, the ident would get no room.
    p_patient1 = panel(p_left, "p_patient1", ui::alTop, 20);
    p_patient2 = panel(p_left, "p_patient2", ui::alNone);
    // The start position far down makes the top alignment that follows stack this row below
    // p_patient1 instead of above it.
    p_patient2->SetBounds(0, 1000, 100, 20);
    p_patient2->SetAlign(ui::alTop);
    l_activity = make<ui::TLabel>(p_action, "l_activity", "Bubble Activity");
    l_total = make<ui::TLabel>(p_action, "l_total", "Total values");
    l_total->SetAlign(ui::alBottom);
    l_total->SetAlignment(ui::taCenter);
    l_activity->SetAlignment(ui::taCenter);
    l_activity->SetLayout(ui::tlCenter);
    l_times1 = make<ui::TLabel>(p_times, "l_times1");
    l_times2 = make<ui::TLabel>(p_times, "l_times2");
    l_times3 = make<ui::TLabel>(p_times, "l_times3");
    for (ui::TLabel* l : {l_times1, l_times2, l_times3}) {
        l->SetAlign(ui::alTop);
        l->SetAutoSize(false);
        l->SetHeight(24);
        l->SetAlignment(ui::taCenter);
    }
    p_scope = panel(p_comments, "p_scope", ui::alClient);
    p_vltimeleft = make<TFlatPanel>(p_scope, "p_vltimeleft");
    vl_timeleft = make<TVerticalLabel>(p_vltimeleft, "vl_timeleft", "abs. time");
    p_vltimeright = make<TFlatPanel>(p_scope, "p_vltimeright");
    vl_timeright = make<TVerticalLabel>(p_vltimeright, "vl_timeright", "hh:mm");
    scope_tc = make<ui::TScope>(p_scope, "scope_tc");
    // The time format stands over the scope's right end, beside its last tick.
    p_vltimeright->BringToFront();
    p_xaxis = make<TFlatPanel>(p_scope, "p_xaxis");
    p_xaxis->SetCaption("dd:hh:mm");
    p_xaxis->SetVisible(false);

    roistat = 0;
    SetVisible(false);
    p_info->SetVisible(false);
    p_action->SetVisible(false);
    write_memo = true;
    // draw_tc and init address channels 0 to 2 without a check of their own, so three must exist
    // from here on.
    if (scope_tc->ChannelCount() < 3) scope_tc->SetChannelCount(3);
    scope_tc->SetPointsPeriodMs(1000);  // the warnings of each second
    for (int i = 0; i < scope_tc->ChannelCount(); ++i) {
        scope_tc->Channels(i).SetStyle(ui::slPoints);
        scope_tc->Channels(i).SetVisible(true);
    }
    ctimer = std::make_unique<o_timer>();
    butarr = {bc1, bc2, bc3, bc4, bc5, bc6, bc7, bc8, bc9, bc10};
    for (size_t i = 0; i < butarr.size(); ++i) {
        Tbswitch* b = butarr[i];
        b->set_switch(true);
        // Each button has a group of its own, 60 to 69, so pressing one does not release another,
        // and AllowAllUp lets it come up again. Several can therefore be down at once; FormShow
        // resets them all.
        b->SetGroupIndex(60 + static_cast<int>(i));
        b->SetAllowAllUp(true);
        // The top positions give the stacking order within each column of five: bc1 and bc6 start
        // at 0, bc2 and bc7 at 60, bc5 and bc10 at 240.
        b->SetBounds(0, static_cast<int>(i % 5) * 60, 280, 60);
        b->SetAlign(ui::alTop);
        b->Font().SetSize(12);
        b->OnClick = [this](ui::TObject* s) { bcClick(s); };
        // A press on a shown button is a tap even when the countdown ends before its release.
        // The tap is the button's own press and release on it: the view's click that follows
        // may not come (the view hands on no click that arrives while it writes the model's
        // values into its widgets, and a button takes no click for a release after it lost
        // its pressed state), and then nothing would store the comment.
        b->OnMouseDown = [this, b, down = b->OnMouseDown](ui::TObject* s, ui::TMouseButton m,
                                                          ui::TShiftState sh, int x, int y) {
            // The button's previous handler, captured before this one replaces it, runs first so
            // that its own pressed state stays correct.
            if (down) down(s, m, sh, x, y);
            // While held is set, TimerTimer does not close the window, so the release still finds
            // it visible.
            if (Visible() && m == ui::mbLeft) held = b;
        };
        b->OnMouseUp = [this, b, up = b->OnMouseUp](ui::TObject* s, ui::TMouseButton m,
                                                    ui::TShiftState sh, int x, int y) {
            if (up) up(s, m, sh, x, y);
            // A tap needs press and release on the same button: on one 280 wide, a release at x =
            // 279 counts and one at x = 280 does not.
            const bool tap = held == b && m == ui::mbLeft && x >= 0 && y >= 0 && x < b->Width() &&
                             y < b->Height() && Visible();
            // Cleared before the tap is judged, so a release outside the button also frees the
            // countdown to close the window.
            held = nullptr;
            if (!tap) return;
            // Set before bcClick runs: this first call passes because the window is still visible,
            // while the view's later click finds it hidden and is dropped.
            taken = b;
            bcClick(b);
            // The view's click comes right after the release, or not at all.
            ui::Application::Queue([this, b] {
                // A mark left standing could swallow a later click on this button. The comparison
                // keeps the mark of another button tapped in the meantime.
                if (taken == b) taken = nullptr;
            });
        };
        // Default texts until others are set; the modulo makes the tenth button "Co0", as in
        // bcClick.
        set_comments(static_cast<int32_t>(i) + 1, "Co" + std::to_string((i + 1) % 10),
                     "Comment " + std::to_string(i + 1));
    }
    b_cancel->OnClick = [this](ui::TObject* s) { hide_selection(s); };
    b_freecomment->OnClick = [this](ui::TObject* s) { b_freecommentClick(s); };
    e_freecomment->OnChange = [this](ui::TObject* s) { e_freecommentChange(s); };
    e_freecomment->OnEnter = [this](ui::TObject* s) { e_freecommentChange(s); };
    OnShow = [this](ui::TObject* s) { FormShow(s); };
    l_activity->OnClick = [this](ui::TObject* s) { l_activityClick(s); };
    l_total->OnClick = [this](ui::TObject* s) { l_totalClick(s); };
    vl_timeleft->OnClick = [this](ui::TObject* s) { vl_timeleftclick(s); };
    // Both rows act as one click area; load_DB decides from x whether the click counts.
    for (TFlatPanel* p : {p_patient1, p_patient2})
        p->OnMouseDown = [this](ui::TObject* s, ui::TMouseButton, ui::TShiftState, int x, int) {
            load_DB(s, x);
        };
    scope_tc->OnZoom = [this](ui::TObject* s) { zoom_changed(s); };
    scope_tc->XAxis().OnCustomLabel = [this](ui::TObject* s, double v, std::string& l) {
        scope_tcXAxisCustomLabel(s, v, l);
    };
    // The strip's cursors follow the mouse only in a zoom mode. cursor_set gets 1 for the press
    // and 2 for the release, and the moves between count only while fcursordown is set.
    scope_tc->OnMouseDown = [](ui::TObject* s, ui::TMouseButton, ui::TShiftState, int x, int y) {
        if (scopes && scopes->zoomstatus != 0) scopes->cursor_set(1, x, s, y);
    };
    scope_tc->OnMouseUp = [](ui::TObject* s, ui::TMouseButton, ui::TShiftState, int x, int y) {
        if (scopes && scopes->zoomstatus != 0) scopes->cursor_set(2, x, s, y);
    };
    scope_tc->OnMouseMove = [](ui::TObject* s, ui::TShiftState, int x, int y) {
        if (scopes && scopes->fcursordown) scopes->cursor_show(x, y, s);
    };
    p_scope->OnResize = [this](ui::TObject* s) { p_scopeResize(s); };
    def_colors();
}

Tf_comments::~Tf_comments() = default;

// nr counts from 1 to 10; other values are ignored. The text changes only the button: bcClick
// reads what it records from the settings grid, when there is one.
void Tf_comments::set_comments(int32_t nr, const std::string& shorttext, const std::string& text) {
    if (nr < 1 || nr > 10) return;
    Tbswitch* b = butarr[static_cast<size_t>(nr - 1)];
    b->SetCaption(shorttext + "\r\n" + text);
    // The same text for both states, so the caption does not change when the button goes down.
    b->fcaption_checked = b->fcaption_notchecked = b->Caption();
    b->Margin = -1;
}

// Records one event. abid 255 is a text label on the strip, 0 to 2 name a channel slot whose
// warning arrays are marked, and other ids reach only the log and the file. A negative xtime_sec
// means now.
void Tf_comments::add_comment(uint8_t abid, const std::string& stxt, const std::string& ltxt,
                              int32_t xtime_sec, bool warn) {
    r_warning w;
    w.warn = warn;
    w.bid = abid;
    // Only the file record is cut to these lengths; the label and the log line use the full texts.
    w.shrt = stxt.substr(0, r_warning::shrtlen);
    w.txt = ltxt.substr(0, r_warning::txtlen);
    Tvexdatacalc* a = engine_ ? engine_->boardchannels[0] : nullptr;
    // Slot 0 supplies the time for all events. With rtc.time at 0 and rtc_lasttime at 75, the
    // event is placed at second 75.
    if (xtime_sec < 0 && a) xtime_sec = a->rtc.time != 0 ? a->rtc.time : a->rtc_lasttime;
    // Without slot 0 a negative time becomes 0. It must not stay negative, because it serves as an
    // array index below.
    if (xtime_sec < 0) xtime_sec = 0;
    if (abid == 255) {
        // Outdated labels go before the new one is added, so the new label is not among those
        // tested.
        clear_labels();
        ui::TScopeMark m;
        m.X = xtime_sec;
        m.Y = label_lanes[0];
        m.Text = stxt;
        m.Color = LFont.Color();
        m.Angle = 90;
        m.FontSize = label_fontsize;
        m.Bold = true;
        // The channels' warning signs lie under a label, not over its text.
        m.Opaque = true;
        labels_.push_back(m);
        place_labels();
    } else if (abid <= 2 && engine_ && engine_->boardchannels[abid] && !ltxt.empty()) {
        // Only the three slots have warning arrays; a stored board id of 3 and above marks
        // nothing.
        Tvexdata& d = *engine_->boardchannels[abid];
        const auto i = static_cast<size_t>(xtime_sec);
        // The time may lie beyond the seconds the arrays hold. Both are checked, as both are
        // written; an event outside them still reaches the log and the file.
        if (i < d.vwarnx0.size() && i < d.vwarnx1.size()) {
            // Spreads the channels over the strip's height of 10: chanr 0 is drawn at 8, chanr 1
            // at 5 and chanr 2 at 2.
            const float y = 8.0f - 3.0f * d.vex->rnr.chanr;
            // The first byte of the long text is read as a code: 1 stores 1 and 9 stores 2. With
            // another first byte vwarnx1 keeps its value, but the point on the strip is still set
            // below.
            if (static_cast<unsigned char>(ltxt[0]) == 1)
                d.vwarnx1[i] = 1;
            else if (static_cast<unsigned char>(ltxt[0]) == 9)
                d.vwarnx1[i] = 2;
            d.vwarnx0[i] = y;
        }
    }
    if (write_memo) {
        // An exception while the log line is built or added is swallowed, so that the record can
        // still reach the file below.
        try {
            bool plong = false;
            std::string line =
                uf_def::get_timestr(false, 2, xtime_sec, plong, engine_ ? engine_->duration : 0);
            // The prefix depends on the sender. Slots show their channel number from 1, so "W"
            // from chanr 0 gives "W1"; ids 3 to 250 show the id itself; higher ids and
            // bubbreakwarn show the text alone.
            if (ltxt == bubbreakwarn)
                line += ": " + ltxt;
            else if (abid <= 2) {
                const int chanr = engine_ && engine_->boardchannels[abid]
                                      ? engine_->boardchannels[abid]->vex->rnr.chanr
                                      : 0;
                line += ": " + stxt + std::to_string(chanr + 1) + " " + ltxt;
            } else if (abid <= 250) {
                line += ": " + stxt + std::to_string(abid) + " " + ltxt;
            } else {
                line += ": " + ltxt;
            }
            if (f_mess && f_mess->Memo_log) {
                ui::TStringList& lines = f_mess->Memo_log->Lines();
                // A line equal to the previous one, time included, is not added again, so an event
                // reported twice in a row takes one line.
                if (line != last_comment_mtxt) lines.Add(line);
                last_comment_mtxt = line;
                while (lines.Count() > log_lines) lines.Delete(0);
            }
        } catch (...) {
        }
    }
    // Outside a running measurement the event stays on the screen only; bcClick tests the same
    // condition to tell the user so.
    if (engine_ && engine_->allchavar.pavo_running && blockfile) {
        // The record holds the time as a fraction of days, so 43200 s become 0.5; the whole
        // seconds are passed along separately.
        w.xtime = static_cast<float>(xtime_sec / 86400.0);
        w.bid = abid;
        blockfile->work_warn(false, w, xtime_sec, abid);
    }
}

// Drops labels older than the first time slot 0 still holds, but keeps at least one. It stops at
// the first label that is recent enough, so it counts on labels_ being in time order. With labels
// at 5, 20 and 40 and vtime starting at 30, the first two go; with 5 and 20 alone, 20 stays.
void Tf_comments::clear_labels() {
    const Tvexdatacalc* a = engine_ ? engine_->boardchannels[0] : nullptr;
    if (!a || a->vtime.empty()) return;
    size_t gone = 0;
    while (labels_.size() - gone > 1 && labels_[gone].X < a->vtime[0]) ++gone;
    labels_.erase(labels_.begin(), labels_.begin() + static_cast<long>(gone));
}

// Computes the marks anew from labels_ for the range now shown. It runs after a new label, with
// each update of the cursor times, and from the layout timer when the plot has changed.
void Tf_comments::place_labels() {
    double x0, x1, y0, y1;
    scope_tc->ShownRange(x0, x1, y0, y1);
    const ui::TRect area = scope_tc->PlotArea();
    // Remembers the geometry these marks were made for; t_layoutTimer compares against it to
    // notice a zoom or a resize.
    placed_ = {area.Left, area.Width(), x0, x1};
    const int width = area.Width();
    std::vector<ui::TScopeMark> shown;
    // Before the strip is laid out there is no pixel scale to spread by, so the labels are set at
    // their own times for now.
    if (width <= 0 || x1 <= x0) {
        shown = labels_;
    } else if (!labels_.empty()) {
        shown = spread_labels(x0, x1, area);
    }
    // The colour at the time of the comment is replaced by the strip's present font colour, which
    // draw_tc changes with the display mode.
    const ui::TColor colour = scope_tc->Font().Color();
    for (ui::TScopeMark& m : shown) m.Color = colour;
    // The scope's marks are replaced only if something differs, because this is called far more
    // often than labels change.
    bool same = scope_tc->MarkCount() == static_cast<int>(shown.size());
    for (size_t i = 0; same && i < shown.size(); ++i) {
        const ui::TScopeMark& a = scope_tc->Marks(static_cast<int>(i));
        const ui::TScopeMark& b = shown[i];
        // Angle, font size and boldness are left out of the comparison: add_comment gives every
        // label the same ones.
        same = a.X == b.X && a.Y == b.Y && a.TextDX == b.TextDX && a.Text == b.Text &&
               a.Color == b.Color && a.Opaque == b.Opaque;
    }
    if (same) return;
    scope_tc->ClearMarks();
    for (const ui::TScopeMark& m : shown) scope_tc->AddMark(m);
}

std::vector<ui::TScopeMark> Tf_comments::spread_labels(double x0, double x1,
                                                       const ui::TRect& area) const {
    // A turned label is one text line thick; a few pixels apart, neighbours do not touch.
    ui::TCanvas cv;
    // Measured in the font the marks are drawn with, bold included, or neighbours would come out
    // too close.
    cv.Font().SetName(scope_tc->Font().Name());
    cv.Font().SetSize(label_fontsize);
    cv.Font().SetStyle(ui::fsBold);
    // The height is at least 12 * 4 / 3 = 16 pixels even if the canvas measures less; with the
    // gap, a label takes 20 pixels or more.
    const int line = std::max(cv.TextHeight("Ag"), label_fontsize * 4 / 3) + label_gap;
    // In a running measurement labels keep left of the current second. Otherwise infinity leaves
    // the plot's right end as the only limit.
    const double now = engine_ && engine_->allchavar.pavo_running
                           ? static_cast<double>(engine_->duration)
                           : std::numeric_limits<double>::infinity();
    return spread(labels_, x0, x1, area.Left, area.Width(), line, now);
}

// Spreads labels over the lanes so that they do not overlap, and returns the shown ones in their
// input order. X keeps the true time, Y becomes the lane and TextDX the sideways shift. left and
// width are pixels, x0, x1 and now are x units, and line is a label's thickness in pixels.
std::vector<ui::TScopeMark> Tf_comments::spread(const std::vector<ui::TScopeMark>& labels,
                                                double x0, double x1, double left, double width,
                                                double line, double now) {
    if (labels.empty() || width <= 0 || x1 <= x0) return labels;
    const double unit = (x1 - x0) / width;  // x units per pixel
    const double thick = unit * line;
    // A label's middle: inside the plot (its half may stand on the strip's margin left of
    // it); the whole label left of the current time where the plot has room for it.
    const double lo = x0 + unit * std::max(0.0, line / 2.0 - left);
    // Half a thickness is kept free because positions are label middles: with x1 = 600 and
    // thickness 20, hi is 590, and at now = 100 it is 90.
    double hi = std::min(x1, now) - thick / 2;
    // Early in a measurement hi would fall below lo. Making them equal leaves room for one label
    // in each lane, instead of a negative count below.
    hi = std::max(hi, lo);
    // As many labels a lane as stand a thickness apart between lo and hi; where more labels
    // than that are set, the latest are shown (a zoom or a longer measurement gives the
    // others room).
    const size_t per_lane = static_cast<size_t>(std::floor((hi - lo) / thick + 1e-9)) + 1;
    std::vector<size_t> order(labels.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorts indices, not labels, so the input order can be restored at the end. Labels with equal
    // times keep their order of entry.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return labels[a].X < labels[b].X; });
    const size_t room = per_lane * label_lanes.size();
    if (order.size() > room) order.erase(order.begin(), order.end() - static_cast<long>(room));
    // Each lane holds labels a thickness apart, each as near its time as that allows: runs of
    // labels that would touch stand side by side, centred on their times and kept between lo
    // and hi. A label goes to the lane, of those with room, where it (and the lane) moves
    // least.
    struct Run {
        // first points into the lane's ids, and the count entries from there belong to the run.
        // start is where the first of them stands; the others follow one thickness apart.
        size_t first, count;
        double sum;  // of the members' times
        double start = 0;
    };
    struct Lane {
        // In time order, because labels are added in that order; this lets neighbouring runs merge
        // without moving ids.
        std::vector<size_t> ids;
        std::vector<Run> runs;
        // The total distance by which the lane's labels stand away from their times.
        double moved = 0;
    };
    // Centres the run on the mean of its times. Times 100 and 110 with thickness 20 have mean 105
    // and span 20, so start is 95 and the labels stand at 95 and 115. The clamp then keeps the
    // whole run between lo and hi.
    auto settle = [&](Run& r) {
        const double span = thick * static_cast<double>(r.count - 1);
        r.start = std::clamp(r.sum / static_cast<double>(r.count) - span / 2, lo,
                             std::max(lo, hi - span));
    };
    // Appends the label as a run of its own, then merges backwards as long as the last two runs
    // overlap. Labels must come in ascending time. After 100 and 110, a label at 120 meets a run
    // reaching to 135, so the three settle at 90, 110 and 130.
    auto add = [&](Lane& l, size_t id) {
        l.runs.push_back({l.ids.size(), 1, labels[id].X});
        l.ids.push_back(id);
        settle(l.runs.back());
        while (l.runs.size() > 1) {
            Run& b = l.runs.back();
            Run& a = l.runs[l.runs.size() - 2];
            // The tolerance keeps runs that exactly touch apart despite rounding. One merge moves
            // the run's start and may cause the next overlap, hence the loop.
            if (a.start + thick * static_cast<double>(a.count) <= b.start + 1e-9) break;
            // Sum and count are enough to settle the merged run. Both must be taken over before
            // pop_back, which ends the life of b.
            a.sum += b.sum;
            a.count += b.count;
            l.runs.pop_back();
            settle(l.runs.back());
        }
        // Summed up afresh, since a merge also shifts labels that were placed earlier.
        l.moved = 0;
        for (const Run& r : l.runs)
            for (size_t j = 0; j < r.count; ++j)
                l.moved += std::abs(r.start + thick * static_cast<double>(j) -
                                    labels[l.ids[r.first + j]].X);
    };
    std::array<Lane, label_lanes.size()> lanes;
    for (size_t id : order) {
        size_t best = lanes.size();
        double cost = 0;
        for (size_t k = 0; k < lanes.size(); ++k) {
            // A full lane cannot hold another label between lo and hi. As the list was cut to the
            // room of all lanes, one with a free place remains.
            if (lanes[k].ids.size() >= per_lane) continue;
            // Tried on a copy, since adding may rearrange the whole lane.
            Lane trial = lanes[k];
            add(trial, id);
            // The cost is how much farther the lane's labels stand from their times. For 110 after
            // 100 in the first lane it is 5 + 5 = 10, while the empty second lane costs 0 and is
            // taken. On a tie the earlier lane wins.
            const double c = trial.moved - lanes[k].moved;
            if (best == lanes.size() || c < cost - 1e-9) {
                best = k;
                cost = c;
            }
        }
        if (best < lanes.size()) add(lanes[best], id);
    }
    // The index goes along with the mark so that the lanes' results can be brought back into input
    // order.
    std::vector<std::pair<size_t, ui::TScopeMark>> placed;
    for (size_t k = 0; k < lanes.size(); ++k)
        for (const Run& r : lanes[k].runs)
            for (size_t j = 0; j < r.count; ++j) {
                const size_t id = lanes[k].ids[r.first + j];
                ui::TScopeMark m = labels[id];
                // The shift is in x units relative to the true time, so the mark can still point
                // to where the comment was made.
                double dx = r.start + thick * static_cast<double>(j) - m.X;
                // A label that stands at its time is drawn there, with no leader.
                if (std::abs(dx) < unit / 2) dx = 0;
                m.Y = label_lanes[k];
                m.TextDX = dx;
                placed.emplace_back(id, m);
            }
    // The stable output order lets place_labels compare mark by mark with what the scope already
    // shows.
    std::sort(placed.begin(), placed.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ui::TScopeMark> out;
    for (auto& [id, m] : placed) out.push_back(std::move(m));
    return out;
}

// Both the list and the drawn marks have to go: with labels_ left filled, the next place_labels
// would draw them again.
void Tf_comments::clear_alllabel() {
    labels_.clear();
    scope_tc->ClearMarks();
    if (scope_tc->CursorCount() > 0) scope_tc->SetCursorPosition(0, 0);
}

// Docks the strip into f_mess and sets it up for use. Without f_mess the strip stays hidden and
// the layout timer off, so the call has to come after that screen exists.
void Tf_comments::init() {
    for (ui::TControl* c :
         std::initializer_list<ui::TControl*>{p_times, p_info, p_action, p_comments, p_left,
                                              l_info1, l_info2, l_info3, l_times2, l_times3})
        c->SetCaption("");
    l_times1->SetCaption("00:00:00");
    p_comments->SetHeight(80);
    if (f_mess) {
        p_comments->SetParent(f_mess->p_top);
        p_comments->SetAlign(ui::alTop);
        p_comments->SetVisible(true);
        f_mess->p_top->SetAutoSize(true);
        f_mess->p_top->SetHeight(80);
        t_layout->SetEnabled(true);
    }
    p_scope->SetAlign(ui::alClient);
    l_activity->SetAlign(ui::alClient);
    // The setup shared with the channel frames runs first, so that the strip's own settings below
    // have the last word.
    if (f_mess) f_mess->fr_channelmess1->init_scope_tc(scope_tc);
    scope_tc->SetAlign(ui::alClient);
    scope_tc->ZoomReset();
    for (int i = 0; i < scope_tc->ChannelCount(); ++i) scope_tc->Channels(i).Clear();
    for (int i = 0; i < 3; ++i) {
        ui::TScopeChannel& c = scope_tc->Channels(i);
        c.SetStyle(ui::slPoints);
        c.SetPointShape(ui::psPlus);
        c.SetPointSize(5);
        c.SetVisible(true);
    }
    scope_tc->XAxis().SetVisible(true);
    // The range must stay fixed at 0 to 10, because the label lanes and the warning heights are
    // given in it.
    scope_tc->YAxis().SetAutoScale(false);
    scope_tc->YAxis().SetRange(0, 10);
    scope_tc->YAxis().SetVisible(false);
    // Only starting values; fit_scale replaces them once the layout is known.
    scope_tc->SetMargins({30, 2, 0, 2});
    // The labels take the axis font's colour, the screen's font colour: readable on the strip.
    scope_tc->Font().SetColor(cfont);
    LFont.Assign(scope_tc->Font());
    scope_tc->SetNavMode(ui::nmPan);
    // Panning and zooming with the mouse change the time only, so labels and warning points keep
    // their heights.
    scope_tc->SetXOnlyZoom(true);
    def_colors();
    Repaint();
}

// Brings the strip up to date with the engine and the channel scopes: colours by display mode, the
// shown range, the cursor and the warning points. It ends with the cursor times, which also place
// the labels again.
void Tf_comments::draw_tc() {
    if (!engine_) return;
    if (!engine_->allchavar.daytime) {
        vl_timeright->Font().SetColor(cfont);
        vl_timeleft->Font().SetColor(cback);
        vl_timeleft->SetCaption("abs. time");
    } else {
        vl_timeright->Font().SetColor(ui::clFuchsia);
        vl_timeleft->Font().SetColor(ui::clFuchsia);
        vl_timeleft->SetCaption("Day time");
    }
    // Comes after the day-time colours, so red wins on the right label when both apply; the left
    // label keeps its own colour.
    if (engine_->rawsave()) {
        vl_timeright->Font().SetColor(ui::clRed);
        if (f_main) f_main->SetCaption("Rawsave on");
    }
    // The other times, the axis font and LFont copy the right label's colour, so this has to
    // follow the choice above.
    l_times2->Font().SetColor(vl_timeright->Font().Color());
    l_times3->Font().SetColor(vl_timeright->Font().Color());
    scope_tc->Font().SetColor(vl_timeright->Font().Color());
    LFont.SetColor(scope_tc->Font().Color());
    // Start values that any scope's range replaces. With no channel scope lo stays above hi and
    // the zoom below is skipped.
    double hi = 0, lo = 3.4e38;
    for (ui::TScope* s : Tscopes::channelscopes()) {
        if (!s) continue;
        double x0, x1, y0, y1;
        s->ShownRange(x0, x1, y0, y1);
        // The strip shows all that the scopes show together: ranges 0 to 60 and 30 to 120 give 0
        // to 120.
        hi = std::max(hi, x1);
        lo = std::min(lo, x0);
    }
    fit_scale();
    if (lo <= hi) scope_tc->ZoomTo(lo, hi, 0, 10);
    // The first cursor follows slot 0's latest time but only forwards: the larger of the two
    // positions is kept. aktpos is checked because it may be negative or lie beyond vtime.
    const Tvexdatacalc* a = engine_->boardchannels[0];
    if (a && scope_tc->CursorCount() > 0 && a->aktpos >= 0 &&
        static_cast<size_t>(a->aktpos) < a->vtime.size())
        scope_tc->Cursors(0).Position =
            std::max(scope_tc->Cursors(0).Position,
                     static_cast<double>(a->vtime[static_cast<size_t>(a->aktpos)]));
    for (int k = 0; k < 3; ++k) {
        const Tvexdatacalc* c = engine_->boardchannels[static_cast<size_t>(k)];
        if (!c) continue;
        // The scope gets raw pointers, so the count must not exceed either array, even when tc_anz
        // is larger.
        const size_t n =
            std::min({static_cast<size_t>(tc_anz) + 1, c->vtime.size(), c->vwarnx0.size()});
        scope_tc->Channels(k).SetXYData(c->vtime.data(), c->vwarnx0.data(), n);
    }
    show_cursor_times();
    Repaint();
}

// The first row shows the duration. The others depend on the state: while measuring the second
// repeats it, when stopped they show the cursor or the two ends of the selected range.
void Tf_comments::show_cursor_times() {
    if (!engine_) return;
    bool plong = false;
    const int32_t dur = engine_->duration;
    l_times1->SetCaption(uf_def::get_timestr(false, 2, dur, plong, dur));
    auto at = [&](int i) {
        // A cursor the scope does not have reads as 0.
        const double p = i < scope_tc->CursorCount() ? scope_tc->Cursors(i).Position : 0;
        return static_cast<int32_t>(std::lround(p));
    };
    if (engine_->allchavar.pavo_running) {
        l_times2->SetCaption(l_times1->Caption());
    } else {
        const uint8_t z = scopes ? scopes->zoomstatus : 0;
        if (z == 0) {
            l_times2->SetCaption(uf_def::get_timestr(true, 2, at(0), plong, dur));
            l_times3->SetCaption("");
        } else {
            // zoomstatus 1 uses cursors 1 and 2, other values except 0 use cursors 3 and 4.
            const int a = z == 1 ? 1 : 3;
            // Sorted, so that the earlier time stands on top even when the cursors have been
            // dragged past each other.
            const int32_t p = std::min(at(a), at(a + 1)), q = std::max(at(a), at(a + 1));
            l_times2->SetCaption(uf_def::get_timestr(true, 2, p, plong, dur));
            l_times3->SetCaption(uf_def::get_timestr(true, 2, q, plong, dur));
        }
    }
    // A time such as 00:00:00 has 8 characters and gets size 14; from 9 characters on all three
    // rows change to 12.
    const int size = l_times1->Caption().size() < 9 ? 14 : 12;
    for (ui::TLabel* l : {l_times1, l_times2, l_times3}) l->Font().SetSize(size);
    // With a growing duration the labels may move further right, so they are placed along with the
    // times.
    place_labels();
}

// Sets the strip's margins so that its plot lies over that of the time courses, which makes equal
// times stand above each other. Without a laid-out time course fixed margins are used.
void Tf_comments::fit_scale() {
    const ui::TScope* below = time_course();
    const bool longhours = vl_timeright->Caption() == "hhh:mm";
    const int room = vl_timeright->Width() + 4;
    int left = longhours ? 20 : 30, right = room;
    if (below) {
        // The plot's left edge under the time courses' (on the form), as wide as theirs; where
        // the time format leaves too little room right of it, the plot moves left.
        const ui::TRect b = below->PlotArea();
        // Both edges are taken in the form's coordinates, as the two scopes have different
        // parents.
        const int at =
            below->ClientToParentForm({b.Left, 0}).X - scope_tc->ClientToParentForm({0, 0}).X;
        // With a strip 1000 wide, room 40 and a plot of 900 below, left may be 60 at most; an edge
        // at 80 is pulled back to 60 and right becomes 40. Where even 0 is too far right, the
        // strip's plot gets narrower than the one below.
        left = std::clamp(at, 0, std::max(0, scope_tc->Width() - room - b.Width()));
        right = std::max(room, scope_tc->Width() - left - b.Width());
    }
    const ui::TRect m{left, 2, right, 2};
    const ui::TRect was = scope_tc->Margins();
    // Called from the layout timer too, so unchanged margins are not set again.
    if (was.Left != m.Left || was.Top != m.Top || was.Right != m.Right || was.Bottom != m.Bottom)
        scope_tc->SetMargins(m);
}

void Tf_comments::place_columns() {
    if (!f_mess) return;
    const int cw = p_comments->ClientWidth();
    // The times column takes the width of the panel shown below it; with neither shown its width
    // is 0.
    const int tw = f_mess->p_messen->Visible()   ? f_mess->p_messen->Width()
                   : f_mess->p_loaded->Visible() ? f_mess->p_loaded->Width()
                                                 : 0;
    const int aw = action_width();
    // From the right edge, so that the times stay right of the action labels.
    const ui::TRect times = ui::Bounds(cw - tw, p_times->Top(), tw, p_times->Height());
    const ui::TRect action = ui::Bounds(cw - tw - aw, p_action->Top(), aw, p_action->Height());
    if (p_times->BoundsRect() != times) p_times->SetBoundsRect(times);
    if (p_action->BoundsRect() != action) p_action->SetBoundsRect(action);
}

// The frames' action column, less what the time format right of the plot needs of it. A plot
// ending at 900 and a label 30 wide need room up to 934; if the column starts at 920, 14 pixels
// are taken off. Free space between the two does not widen it.
int Tf_comments::action_width() const {
    const Tfr_channelmess* f1 = f_mess ? f_mess->fr_channelmess1 : nullptr;
    if (!f1) return p_action->Width();
    const ui::TScope* below = time_course();
    if (!below) return f1->p_action->Width();
    const int end = below->ClientToParentForm({below->PlotArea().Right, 0}).X;
    const int over = end + vl_timeright->Width() + 4 - f1->p_action->ClientToParentForm({0, 0}).X;
    return std::max(0, f1->p_action->Width() - std::max(0, over));
}

void Tf_comments::set_totalshow(int32_t mode) {
    // Keeps the mode as given, -2 included, while the frames below get -1 for it.
    roistat = mode;
    if (mode == -2) {
        l_total->SetCaption("ROI Values");
        mode = -1;
    } else if (mode == -1) {
        l_total->SetCaption("Actual Values");
    } else if (mode == 1) {
        l_total->SetCaption("Total Values");
    }
    if (f_mess)
        for (Tfr_channelmess* f : f_mess->frames()) f->p_bubvalues->SetTag(mode);
    // Runs the cursor handling once more so that the values shown follow the new mode.
    if (scopes && scopes->scope) scopes->CursorsPositionChange(scopes->scope);
}

void Tf_comments::show_run(int32_t duration) {
    Tscopes::show_run(scope_tc, duration);
}

void Tf_comments::l_activityClick(ui::TObject*) {
    toggle_activity();
}

// Flips activeorg and swaps two scopes in each frame, so that one of them is visible. Without
// f_mess the flag and the label still change.
void Tf_comments::toggle_activity() {
    if (!engine_) return;
    engine_->allchavar.activeorg = !engine_->allchavar.activeorg;
    const bool org = engine_->allchavar.activeorg;
    l_activity->SetCaption(org ? "Signal Activity" : "Bubble Activity");
    l_activity->Font().SetColor(org ? ui::clFuchsia : cback);
    if (!f_mess) return;
    for (Tfr_channelmess* f : f_mess->frames()) {
        f->scope_act->SetVisible(!org);
        f->scope_org->SetVisible(org);
        (org ? f->scope_org : f->scope_act)->Font().SetColor(org ? ui::clFuchsia : cfont);
    }
}

// Empties the strip: labels, marks and times. The second and third time stay hidden until
// show_stopped brings them back.
void Tf_comments::clear_run() {
    clear_alllabel();
    p_info->Show();
    p_action->Show();
    p_scopeResize(p_scope);
    for (ui::TLabel* l : {l_times1, l_times2, l_times3}) l->SetCaption("");
    l_times2->Hide();
    l_times3->Hide();
}

void Tf_comments::show_measuring() {
    // The strip takes the layout of the columns now shown.
    p_scopeResize(p_scope);
}

void Tf_comments::show_stopped() {
    for (ui::TLabel* l : {l_times2, l_times3}) {
        l->SetCaption("");
        l->Show();
    }
    p_scopeResize(p_scope);
}

void Tf_comments::show_patient(const std::string& name, const std::string& ident) {
    // The full texts are kept because the rows may show shortened ones; fit_patient can then show
    // more when the strip grows.
    patient_name_ = name;
    patient_ident_ = ident;
    fit_patient();
}

void Tf_comments::fit_patient() {
    ui::TCanvas cv;
    for (auto [row, text] :
         {std::pair{p_patient1, &patient_name_}, {p_patient2, &patient_ident_}}) {
        // The text is measured in the row's own font, or it would be cut at the wrong place.
        cv.Font().Assign(row->Font());
        // A panel's caption is drawn 2 pixels in from either side.
        const std::string shown = cv.Elided(*text, std::max(0, row->Width() - 4));
        if (row->Caption() != shown) row->SetCaption(shown);
    }
}

void Tf_comments::show_info(bool on) {
    p_info->SetVisible(on);
    p_action->SetVisible(on);
}

void Tf_comments::set_channel_colour(int k, ui::TColor colour) {
    if (scope_tc->ChannelCount() > k) scope_tc->Channels(k).SetColor(colour);
}

void Tf_comments::enable_total(bool on) {
    l_total->SetEnabled(on);
}

void Tf_comments::l_totalClick(ui::TObject*) {
    if (!f_mess) return;
    // Negating the tag switches between 1 and -1. ROI values, stored in the tag as -1, therefore
    // change to total values.
    set_totalshow(-static_cast<int32_t>(f_mess->fr_channelmess1->p_bubvalues->Tag()));
    if (!engine_) return;
    for (Tvexdatacalc* c : engine_->boardchannels) {
        if (!c) continue;
        if (engine_->allchavar.pavo_running) {
            c->rtc.rbub.num = 0;
            c->rtc.rflow.anz_ok = 20;
        }
        c->draw_totalvalues();
        if (auto* f = channel_frame(c)) f->p_flowResize(f);
    }
}

void Tf_comments::vl_timeleftclick(ui::TObject*) {
    if (!engine_) return;
    // Only the flag changes here; draw_tc derives the caption and colours from it.
    engine_->allchavar.daytime = !engine_->allchavar.daytime;
    draw_tc();
}

void Tf_comments::load_DB(ui::TObject*, int x) {
    // Reacts only for a loaded measurement and only on the first 105 pixels of the row.
    if (!engine_ || !engine_->allchavar.loaded || x >= 105 || !f_main) return;
    // The handler is called directly, not by a real click, so the button is put down by hand
    // first.
    f_main->bs_load->SetDown(true);
    f_main->bs_loadClick();
}

void Tf_comments::bcClick(ui::TObject* sender) {
    // The view's click after a tap the button's release has taken already.
    if (taken && sender == taken && !Visible()) {
        taken = nullptr;
        return;
    }
    // A click from another button ends the wait for the tapped button's second click.
    if (sender != taken) taken = nullptr;
    // The tapped button gives the comment: its Down may not follow the tap yet (a tap while
    // the view still holds the state of the last selection), and a tap must never be lost.
    int r = 0;
    for (size_t i = 0; i < butarr.size() && !r; ++i)
        if (butarr[i] == sender) r = static_cast<int>(i) + 1;
    // Reached only when the sender is none of the ten; the first button that is down then counts.
    for (size_t i = 0; i < butarr.size() && !r; ++i)
        if (butarr[i]->Down()) r = static_cast<int>(i) + 1;
    std::string refused = "Comment not stored: no comment button was tapped";
    if (r > 0) {
        refused.clear();
        std::string shrt = "Co" + std::to_string(r % 10), txt = "Comment " + std::to_string(r);
        if (f_settings && f_settings->sg_comments) {
            // Row r belongs to button r: column 1 holds the short text, column 2 the long one.
            shrt = f_settings->sg_comments->Cells(1, r);
            txt = f_settings->sg_comments->Cells(2, r);
        }
        // The same condition under which add_comment writes to the file. The label and the log
        // line are made even when it is false, and the user is told about the missing record.
        const bool stored = engine_ && engine_->allchavar.pavo_running && blockfile;
        add_comment(255, shrt, txt, -1, false);
        if (!stored)
            refused = "Comment \"" + shrt + "\" not stored: no measurement is running";
        else if (blockfile->lasterr != 0)
            refused =
                "Comment \"" + shrt + "\" not stored: the measurement file could not be written";
    }
    // Closes the selection before a message appears, so the countdown is already off while the
    // user reads it.
    hide_selection(this);
    if (!refused.empty())
        uf_def::mymessage(false, false, "Comments", refused, ui::mtWarning, ui::mbOK);
}

void Tf_comments::b_freecommentClick(ui::TObject*) {
    // The strip shows just "FCo"; the typed text goes to the log and, cut to the record's length,
    // to the file.
    add_comment(255, "FCo", e_freecomment->Text(), -1, false);
    hide_selection(this);
}

// The common way out for cancel, the end of the countdown and a given comment. taken is left alone
// here, because bcClick still needs it to drop the view's second click.
void Tf_comments::hide_selection(ui::TObject*) {
    held = nullptr;
    Timer->SetEnabled(false);
    Hide();
    if (f_mess) f_mess->release_comments();
}

// Starts each selection afresh: full countdown, no press pending and all buttons up.
void Tf_comments::FormShow(ui::TObject*) {
    Timer->SetInterval(200);
    Timer->SetEnabled(true);
    ctimer->init(0);
    held = taken = nullptr;
    for (Tbswitch* b : butarr) b->SetDown(false);
    p_freecomment->SetVisible(mvvar::koenner || (f_Orsena && f_Orsena->orsena_state != 0));
    // Called at once so that the caption shows the countdown before the first tick.
    TimerTimer(this);
}

void Tf_comments::TimerTimer(ui::TObject*) {
    const int64_t s = ctimer->lz_sec();
    // Not below 0, since the time can run past the limit while a button is held.
    p_top->SetCaption(
        "Comments Selection: " + std::to_string(std::max<int64_t>(0, Formshowsec - s)) + "s");
    // A button held down is tapped on its release, which closes the selection.
    if (s >= Formshowsec && !held) {
        hide_selection(this);
        return;
    }
    // The next tick comes just after the next whole second: the countdown is never behind.
    const int64_t ms = ctimer->laufz();
    // At 2340 ms the next second is 661 ms away, so the wait is cut to 200; at 2950 ms it is 51,
    // which lands on 3001.
    Timer->SetInterval(static_cast<int>(std::clamp<int64_t>(1001 - ms % 1000, 1, 200)));
}

// Corrects the strip after layout changes that raise no resize event of its own. Each step
// compares before it changes something, so an idle tick leaves the widgets as they are.
void Tf_comments::t_layoutTimer(ui::TObject*) {
    if (!p_comments->Visible()) return;
    // Widths the resize handler set while the strip was being laid out take their places.
    place_columns();
    // The strip's plot between the left part (the name and ident rows over the info panel)
    // and the right columns: a left part that grew while the strip was laid out would lie
    // under the plot, its rows cut.
    if (p_scope->Left() != p_left->Left() + p_left->Width() ||
        p_scope->Left() + p_scope->Width() != (p_action->Visible() ? p_action : p_times)->Left())
        p_comments->Realign();
    fit_patient();
    fit_scale();
    double x0, x1, y0, y1;
    scope_tc->ShownRange(x0, x1, y0, y1);
    const ui::TRect area = scope_tc->PlotArea();
    // A zoom or a resize since the last placement changes the pixel scale, and with it how many
    // labels fit.
    if (area.Left != placed_.left || area.Width() != placed_.width || x0 != placed_.x0 ||
        x1 != placed_.x1)
        place_labels();
}

void Tf_comments::e_freecommentChange(ui::TObject*) {
    // Typing or entering the field restarts the countdown, so the window does not close during
    // input.
    ctimer->init(0);
}

// Takes the strip's column widths from the panels of f_mess below it, so that the headings stand
// over their columns. It has to run again when those panels are shown or hidden.
void Tf_comments::p_scopeResize(ui::TObject*) {
    if (!f_mess) return;
    const int w = f_mess->p_bleft->Width();
    const int m = p_left->Margins().Left;
    l_info1->SetWidth(w);
    l_info2->SetCaption("");
    l_info3->SetCaption("");
    Tfr_channelmess* f1 = f_mess->fr_channelmess1;
    // With the probes shown, the info part spans the left bar, the probes and the colour column;
    // otherwise the visible log and patient panels are added to the width instead.
    if (f1->p_probes->Visible()) {
        p_info->SetWidth(w + f1->p_probes->Width() + f1->p_probeselcolort->Width() - m);
        l_info2->SetWidth(f1->p_probes->Width());
        l_info2->SetCaption("Probe Info");
    } else {
        l_info2->SetWidth(0);
        l_info3->SetWidth(0);
        // With w 100, a colour column of 20 and a margin of 3 the width is 117; without the left
        // bar it is the 20 of the colour column alone.
        int pw = f_mess->p_bleft->Visible() ? w + f1->p_probeselcolort->Width() - m
                                            : f1->p_probeselcolort->Width();
        if (f_mess->p_logs->Visible()) {
            pw += f_mess->p_logs->Width();
            l_info3->SetWidth(f_mess->p_logs->Width());
            l_info3->SetCaption("Log Info");
        }
        if (f_mess->p_patient->Visible()) {
            pw += f_mess->p_patient->Width();
            l_info3->SetWidth(f_mess->p_patient->Width());
            l_info3->SetCaption("Patient Info");
        }
        p_info->SetWidth(pw);
    }
    l_activity->SetVisible(!(engine_ && engine_->allchavar.loaded));
    p_xaxis->SetBounds(p_scope->ClientWidth() - p_xaxis->Width(),
                       p_scope->ClientHeight() - p_xaxis->Height() - 5, p_xaxis->Width(),
                       p_xaxis->Height());
    place_columns();
    l_total->SetWidth(f1->p_bubvalues->Width() - 5);
    // The left part follows the info panel, so it has to come after the widths above and before
    // fit_patient, which shortens the texts to its rows.
    p_left->SetWidth(p_info->Width());
    fit_patient();
    p_vltimeleft->SetBounds(10, 0, vl_timeleft->Width(), p_scope->ClientHeight());
    // The label's tag holds its distance from the top, set with the time format: 0 for hhh:mm and
    // 20 for hh:mm.
    p_vltimeright->SetBounds(p_scope->ClientWidth() - vl_timeright->Width(),
                             static_cast<int>(vl_timeright->Tag()), vl_timeright->Width(),
                             p_scope->ClientHeight() - static_cast<int>(vl_timeright->Tag()));
    vl_timeleft->SetAlign(ui::alClient);
    vl_timeright->SetAlign(ui::alClient);
    // Last, since it depends on the widths and positions set above.
    fit_scale();
}

// Writes a tick's label. The format depends on the right end of the shown range, not on the tick,
// so all ticks of one view look alike.
void Tf_comments::scope_tcXAxisCustomLabel(ui::TObject* sender, double value, std::string& label) {
    double x0, x1, y0, y1;
    scope_tc->ShownRange(x0, x1, y0, y1);
    const auto ref = static_cast<int32_t>(std::lround(x1));
    bool plong = false;
    label = uf_def::get_timestr(true, 1, static_cast<int32_t>(std::lround(value)), plong, ref);
    // From 100 hours, 360000 s, three digits are needed for the hours; 359999 s still use hh:mm.
    const bool longhours = ref >= 100 * 3600;
    const std::string fmt = longhours ? "hhh:mm" : "hh:mm";
    // Runs for each tick, but margins and positions change only when the format does.
    if (vl_timeright->Caption() != fmt) {
        vl_timeright->SetCaption(fmt);
        vl_timeright->SetTag(longhours ? 0 : 20);
        fit_scale();
        if (!longhours) p_xaxis->SetWidth(70);
        for (ui::TScope* s : Tscopes::channelscopes())
            if (s) s->SetMargins({0, 0, longhours ? 30 : 25, 0});
    }
    p_xaxis->SetCaption(label);
    // The strip's time format stands right of its plot: a tick label that would run under it
    // is left out.
    if (sender == scope_tc) {
        const ui::TRect area = scope_tc->PlotArea();
        if (area.Width() <= 0 || x1 <= x0) return;
        ui::TCanvas cv;
        cv.Font().SetName(scope_tc->Font().Name());
        cv.Font().SetSize(scope_tc->Font().Size());
        // The tick's pixel position: in a plot starting at 30 and 600 wide, 1800 on a range of 0
        // to 3600 stands at 330.
        const double at = area.Left + (value - x0) / (x1 - x0) * area.Width();
        if (at + cv.TextWidth(label) / 2.0 > scope_tc->Width() - vl_timeright->Width())
            label.clear();
    }
}

void Tf_comments::zoom_changed(ui::TObject* sender) {
    // While finzooming is set, the event is not passed on, so a zoom in progress in the navigation
    // does not start another one.
    if (scopes && !scopes->finzooming) scopes->zoom_changed(sender);
}

void Tf_comments::scope_tcXAxisToolBarButtonsZoomOffClick(ui::TObject*) {
    for (ui::TScope* s : Tscopes::channelscopes())
        if (s) s->ZoomOff();
}

void Tf_comments::def_colors() {
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{
             p_top,   p_freecomment, p_mitte,       p_1,        p_2,         p_comments,
             p_left,  p_info,        p_patient1,    p_patient2, p_action,    p_scope,
             p_xaxis, p_vltimeleft,  p_vltimeright, p_times,    l_info1,     l_info2,
             l_info3, l_times1,      l_times2,      l_times3,   vl_timeright}) {
        c->SetColor(cback);
        c->Font().SetColor(cfont);
    }
    // Has to follow the loop above: p_vltimeleft is in both lists and gets its final colours here.
    for (ui::TControl* c :
         std::initializer_list<ui::TControl*>{l_activity, l_total, vl_timeleft, p_vltimeleft}) {
        c->SetColor(butcol);
        c->Font().SetColor(cback);
    }
    for (int i = 0; i < scope_tc->CursorCount(); ++i) scope_tc->Cursors(i).Color = cfont;
    scope_tc->SetGridColor(cfont);
    scope_tc->SetPlotColor(cback);
    SetColor(cfont);
}

// The entries this unit fills for the layers below it.
[[maybe_unused]] static const bool kEntriesFilled =
    (commentview_entry.fill = &fill_commentview, true);
