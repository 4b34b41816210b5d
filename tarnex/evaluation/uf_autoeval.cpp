/*
 * Runs an automatic calibration over a series of measurements and shows the results in tables and
 * scopes. A walk supplied through evalwalk calls back once per measurement, and the mode in was
 * decides whether the callback just loads the data, evaluates it for the calibration rounds, or
 * evaluates it and pauses. In a calibration round, callback_dat rescales the histograms with
 * roundcalib and collects sizes in arrays indexed by ranz. After the walk, regression must run
 * first to produce newcalib, then chi_rel rates the round and updates bestcalib, and draw_lines
 * plots the curves. The resulting roundcalib feeds the next round. The loop pumps window messages
 * while it works, so the buttons steer it through flags and the Tag of b_cont.
 */
#include "uf_autoeval.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "clipbrd.h"
#include "mv_ostrings.h"
#include "mvvar.h"
#include "mymessage.h"
#include "u_blockfile.h"
#include "uc_db.h"
#include "uc_trx.h"
#include "uc_vexdatacalc.h"
#include "uf_main.h"
#include "uf_mess.h"
#include "uf_parts.h"
#include "uf_settings.h"

Tf_autoeval* f_autoeval = nullptr;

// Registered in autoeval_toggle_entry at the end of the unit, so lower layers can show or hide the
// window without including its header.
static void fill_autoeval_toggle() {
    if (f_autoeval) f_autoeval->SetVisible(!f_autoeval->Visible());
}

namespace {

using uf_parts::checkbox;
using uf_parts::make;
using uf_parts::panel;
using uf_parts::radio;

const char* const sg1heads[17] = {"Name",      "Size",      "Ch1",       "Ch2",       "Ch3",
                                  "Err1 li %", "Err1 re %", "Err2 li %", "Err2 re %", "Err3 li %",
                                  "Err3 re %", "A1",        "B1",        "A2",        "B2",
                                  "A3",        "B3"};

std::string fixed(double v, int p, int d) {
    return floatToStrFixed(v, p, d);
}

// Formats with a number of significant digits, unlike fixed, which sets the decimals. The point
// printed by snprintf is replaced by the system separator so both kinds of cells look alike, for
// example 0.0167 as "0,0167" on a system with a comma.
std::string general(double v, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    std::string s = buf;
    const char sep = systemFormatSettings().DecimalSeparator;
    for (char& c : s)
        if (c == '.') c = sep;
    return s;
}

// A cell's text as a number ("." or "," as separator).
bool number(const std::string& text, double& v) {
    std::string t = trimBlanks(text);
    for (char& c : t)
        if (c == ',') c = '.';
    // Blank or unreadable text returns false, and callers then leave the matching cell or array
    // element as it was.
    return !t.empty() && tryStrToFloat(t, v, '.');
}

ui::TStringGrid* grid(ui::TWinControl* parent, const char* name, int cols) {
    auto* g = make<ui::TStringGrid>(parent, name);
    g->SetAlign(ui::alClient);
    g->SetColCount(cols);
    g->SetRowCount(21);
    g->SetFixedCols(1);
    g->SetFixedRows(1);
    g->SetDefaultRowHeight(20);
    // The form's OnDrawCell handler paints the cells, background included, so the grid's own
    // drawing is off.
    g->SetDefaultDrawing(false);
    return g;
}

// Sets up the channel layout the plotting methods rely on. For the two result scopes 0-2 are
// measured points, 3-5 the lines from draw_lines and 6-11 the error limits. In the quality scope
// b_startClick puts chi1 on 0-2 and chi2 on 3-5. Channels not mentioned stay hidden.
void setup_scope(ui::TScope* s, bool quality) {
    s->SetChannelCount(15);
    for (int i = 0; i < 15; ++i) {
        ui::TScopeChannel& c = s->Channels(i);
        c.SetStyle(ui::slLine);
        c.SetLineWidth(1);
        c.SetVisible(false);
    }
    if (!quality) {
        for (int i = 0; i < 3; ++i) {
            s->Channels(i).SetStyle(ui::slPoints);
            s->Channels(i).SetPointSize(5);
            s->Channels(i).SetVisible(true);
        }
        for (int i = 3; i < 6; ++i) s->Channels(i).SetVisible(true);
        for (int i = 6; i < 12; ++i) {
            s->Channels(i).SetStyle(ui::slPoints);
            s->Channels(i).SetPointShape(ui::psStar);
            s->Channels(i).SetPointSize(3);
            s->Channels(i).SetVisible(true);
        }
        s->XAxis().SetTitle("optical");
        s->YAxis().SetTitle("acoustical");
    } else {
        for (int i = 0; i < 9; ++i) {
            s->Channels(i).SetStyle(ui::slPoints);
            s->Channels(i).SetPointSize(i < 3 ? 1 : 3);
            s->Channels(i).SetVisible(true);
        }
    }
}

}  // namespace

// The callback handed to evalwalk. It reaches the form through the global pointer and does nothing
// while that is null.
void eval_cb() {
    if (f_autoeval) f_autoeval->callback_dat();
}

// Builds the window in code and connects the events. It leaves the window hidden and sizes no data
// arrays; init does that through cleardat.
Tf_autoeval::Tf_autoeval(ui::TComponent* owner) : TFautoform(owner) {
    SetName("f_autoeval");
    SetCaption("Automatic evaluation");
    SetBounds(0, 0, 1280, 800);  // the whole touch screen, no more
    p_top = panel(this, "p_top", ui::alTop, 38);
    b_start = make<Tbswitch>(p_top, "b_start", "Start");
    b_start->SetBounds(4, 4, 70, 28);
    b_start->set_switch(true);
    b_start->SetGroupIndex(11);
    b_start->SetAllowAllUp(true);
    b_cancel = uf_parts::button(p_top, "b_cancel", "Cancel", 78, 4, 70, 28);
    cb_file = checkbox(p_top, "cb_file", "Stop file", 154, 9, 80, false);
    cb_round = checkbox(p_top, "cb_round", "Stop round", 236, 9, 96, false);
    cb_fast = checkbox(p_top, "cb_fast", "fast", 334, 9, 60, false);
    rg_stat = radio(p_top, "rg_stat", "", {"Mean", "Median"}, 1, 396, 0, 150, 36, 2);
    b_stop = uf_parts::button(p_top, "b_stop", "Stop round", 552, 4, 90, 28);
    b_cont = uf_parts::button(p_top, "b_cont", "Continue", 646, 4, 80, 28);
    b_showbest = make<Tbswitch>(p_top, "b_showbest", "Show best");
    b_showbest->SetBounds(730, 4, 90, 28);
    b_showbest->set_switch(true);
    b_showbest->SetGroupIndex(12);
    b_showbest->SetAllowAllUp(true);
    l_count = make<ui::TLabel>(p_top, "l_count", "Count = 0");
    l_count->SetBounds(828, 10, 110, 20);
    b_start3 = uf_parts::button(p_top, "b_start3", "Start3", 944, 4, 70, 28);
    b_close = uf_parts::button(p_top, "b_close", "Close", 1020, 4, 70, 28);

    p_left = panel(this, "p_left", ui::alLeft, 700);
    cp_set1 = panel(p_left, "cp_set1", ui::alTop, 80);
    rg_calc =
        radio(cp_set1, "rg_calc", "Rechne", {"alles neu", "nur his2000"}, 0, 0, 0, 175, 78, 1);
    rg_size = radio(cp_set1, "rg_size", "Size [\xB5m] Measure", {"Mident", "Observer"}, 0, 175, 0,
                    175, 78, 1);
    rg_name = radio(cp_set1, "rg_name", "Bezeichner (Patient)", {"Pident", "Name"}, 0, 350, 0, 175,
                    78, 1);
    rg_fit = radio(cp_set1, "rg_fit", "fit/iteration", {"none", "fit", "iteration"}, 0, 525, 0, 175,
                   78, 1);
    p_calib = panel(p_left, "p_calib", ui::alTop, 32);
    ev_gopt = uf_parts::valueedit(p_calib, "ev_gopt", "gopt [\xB5m]", -1000, 1000, 85, 0, 0, 4, 140,
                                  24, 40);
    ev_gopt->setinteger(1, 55);
    ev_a1 = uf_parts::valueedit(p_calib, "ev_a1", "A1", 0, 100, 1, 2, 140, 4, 140, 24, 40);
    ev_a2 = uf_parts::valueedit(p_calib, "ev_a2", "A2", 0, 100, 1, 2, 280, 4, 140, 24, 40);
    ev_a3 = uf_parts::valueedit(p_calib, "ev_a3", "A3", 0, 100, 1, 2, 420, 4, 140, 24, 40);
    cb_caliba = checkbox(p_calib, "cb_caliba", "Use A", 566, 6, 100, false);
    TFlatPanel* p_tablebar = panel(p_left, "p_tablebar", ui::alBottom, 32);
    cb_dark = checkbox(p_tablebar, "cb_dark", "dark", 4, 6, 60, true);
    cb1 = checkbox(p_tablebar, "cb1", "dark", 66, 6, 60, true);
    b_copysel = uf_parts::button(p_tablebar, "b_copysel", "copy sel", 130, 4, 80, 28);
    b_copysel3 = uf_parts::button(p_tablebar, "b_copysel3", "copy sel", 214, 4, 80, 28);
    b_copyall = uf_parts::button(p_tablebar, "b_copyall", "copy all", 298, 4, 80, 28);
    b_save2ascii = uf_parts::button(p_tablebar, "b_save2ascii", "Save2ASCII", 382, 4, 90, 28);
    pc_tables = make<ui::TPageControl>(p_left, "pc_tables");
    pc_tables->SetAlign(ui::alClient);
    ts_sg1 = make<ui::TTabSheet>(pc_tables, "ts_sg1", "results");
    ts_sg1->SetPageControl(pc_tables);
    ts_sg2 = make<ui::TTabSheet>(pc_tables, "ts_sg2", "calibs");
    ts_sg2->SetPageControl(pc_tables);
    ts_sg3 = make<ui::TTabSheet>(pc_tables, "ts_sg3", "best");
    ts_sg3->SetPageControl(pc_tables);
    pc_tables->SetActivePage(ts_sg1);
    sg1 = grid(ts_sg1, "sg1", 17);
    sg2 = grid(ts_sg2, "sg2", 30);
    sg3 = grid(ts_sg3, "sg3", 17);
    for (ui::TStringGrid* g : {sg1, sg2, sg3})
        g->OnDrawCell = [this, g](ui::TObject*, int c, int r, ui::TRect rect, ui::TGridDrawState) {
            ui::TCanvas& cv = g->Canvas();
            const bool dark = cb_dark->Checked();
            ui::TColor bg =
                c < 2 ? (dark ? ui::clWhite : ui::TColor(0x808080))
                      : (c < int(colcolor.size()) && colcolor[size_t(c)] ? colcolor[size_t(c)]
                                                                         : g->Color());
            if (r == 0) bg = ui::clBtnFace;
            cv.Brush().Color = bg;
            cv.FillRect(rect);
            cv.Font().Assign(g->Font());
            cv.TextRect(rect, rect.Left + 2, rect.Top + 2, g->Cells(c, r));
        };

    p_right = panel(this, "p_right", ui::alClient);
    scope0 = make<ui::TScope>(p_right, "scope0");
    scope0->SetAlign(ui::alTop);
    scope1 = make<ui::TScope>(p_right, "scope1");
    scope1->SetAlign(ui::alClient);
    scope2 = make<ui::TScope>(p_right, "scope2");
    scope2->SetAlign(ui::alBottom);
    scope2->SetHeight(220);
    scope2->SetVisible(false);
    scope2->XAxis().SetTitle("A");
    scope2->YAxis().SetTitle("chi");

    b_start->OnClick = [this](ui::TObject* s) { b_startClick(s); };
    b_start3->OnClick = [this](ui::TObject* s) { b_start3Click(s); };
    b_cancel->OnClick = [this](ui::TObject* s) { b_cancelClick(s); };
    b_cont->OnClick = [this](ui::TObject* s) { b_contClick(s); };
    b_stop->OnClick = [this](ui::TObject* s) { b_stopClick(s); };
    rg_fit->OnClick = [this](ui::TObject* s) { rg_fitClick(s); };
    cb_dark->OnClick = [this](ui::TObject* s) { cb_darkClick(s); };
    cb1->OnClick = [this](ui::TObject* s) { cb_darkClick(s); };
    b_copysel->OnClick = [this](ui::TObject* s) { b_copyselClick(s); };
    b_copysel3->OnClick = [this](ui::TObject* s) { b_copysel3Click(s); };
    b_close->OnClick = [this](ui::TObject* s) { b_closeClick(s); };
    p_right->OnResize = [this](ui::TObject* s) { p_rightResize(s); };
    p_calib->OnResize = [this](ui::TObject* s) { p_rightResize(s); };
    cp_set1->OnResize = [this](ui::TObject* s) { cp_set1Resize(s); };
    SetVisible(false);
}

// Brings grids, arrays and scopes into their starting state. row2 is the base row of the report
// block in sg2: draw_sg and chi_rel write at offsets up to row2 + 20, hence at least row2 + 21
// rows.
void Tf_autoeval::init() {
    sg1->SetColCount(17);
    sg3->SetColCount(17);
    sg2->SetColCount(30);
    row2 = 1;
    sg2->SetRowCount(row2 + 21);
    p_left->SetWidth(700);
    scope0->SetHeight(std::max(50, p_right->ClientHeight() / 2));
    cleardat();
    setup_scope(scope0, false);
    setup_scope(scope1, false);
    setup_scope(scope2, true);
    reset_sg1();
}

void Tf_autoeval::redraw_sg1() {
    const bool dark = cb_dark->Checked();
    for (ui::TStringGrid* g : {sg1, sg2, sg3}) {
        g->Font().SetColor(dark ? ui::clBlack : ui::clWhite);
        g->Font().SetStyle(ui::fsBold);
        g->Font().SetSize(10);
        g->SetDefaultColWidth(60);
        g->SetColWidths(0, 100);
        g->Repaint();
    }
}

// Sizes the measurement arrays to autoeval_max and zeroes them. It must run before callback_dat
// stores anything, and b_startClick calls it before each round so that no point of the last round
// survives. A zero later marks a missing value, which chi_rel skips. Clearing overflow_ lets a new
// round warn again.
void Tf_autoeval::cleardat() {
    xoptp_mw.assign(autoeval_max, 0);
    xoptl.assign(autoeval_max, 0);
    for (int i = 0; i < 3; ++i)
        for (auto* v : {&yakup_mw[size_t(i)], &yakup0[size_t(i)], &err_li[size_t(i)],
                        &err_re[size_t(i)], &yakul0[size_t(i)], &yakul[size_t(i)]})
            v->assign(autoeval_max, 0);
    overflow_ = false;
    reset_sg1();
}

// Empties the result table and resets the counters. Row 0 holds the headings, so data starts at
// row 1 while the arrays start at ranz = 0. During a callback of a calibration round ranz is
// therefore row - 1.
void Tf_autoeval::reset_sg1() {
    for (int r = 1; r < sg1->RowCount(); ++r)
        for (int c = 0; c < sg1->ColCount(); ++c) sg1->SetCells(c, r, "");
    for (int c = 0; c < 17; ++c) sg1->SetCells(c, 0, sg1heads[c]);
    // Only the headings up to the error columns fit sg2, since its calibration values sit in
    // columns 5 to 10 and it has no A/B columns of its own.
    for (int c = 0; c <= 10; ++c) sg2->SetCells(c, 0, sg1heads[c]);
    for (int c = 0; c < 17; ++c) sg3->SetCells(c, 0, sg1heads[c]);
    col = 0;
    row = 1;
    ranz = 0;
    redraw_sg1();
}

// Tells the round loop to end. 102 is the walk result that counts as canceled; b_startClick also
// stores it itself when Cancel was pressed during a pause, after the walk had already returned.
// With no walk connected the answer is true, so the loop cannot spin.
bool Tf_autoeval::walk_canceled() const {
    return !evalwalk.evaluation || walkresult_ == 102 || (evalwalk.canceled && evalwalk.canceled());
}

// Blocks until the walk is over; the measurements arrive meanwhile through callback_dat. The
// result is kept for walk_canceled.
void Tf_autoeval::walk(int32_t w) {
    walkresult_ = evalwalk.evaluation ? evalwalk.evaluation(w) : 0;
}

// Runs the whole evaluation and returns only when the rounds are canceled or refused. Each round
// measures with roundcalib, derives a new calibration and rates it.
void Tf_autoeval::b_startClick(ui::TObject*) {
    for (int i = 0; i < 3; ++i)
        for (auto* v : {&chix[size_t(i)], &chiy1[size_t(i)], &chiy2[size_t(i)]})
            v->assign(autoeval_max, 0);
    chicount = 0;
    // The loop below handles window messages, so a second click on Start or Close would otherwise
    // arrive in the middle of a run.
    b_start->SetEnabled(false);
    b_close->SetEnabled(false);
    if (evalwalk.setcanceled) evalwalk.setcanceled(false);
    cancelpressed_ = false;
    walkresult_ = 0;
    if (evalwalk.setcallback) evalwalk.setcallback(&eval_cb);
    roundcalib = filecalib = newcalib = calib_default;
    // The first choice adds a separate walk with was = 0 that loads the .trx data. The rounds
    // themselves load only the .his2000 histograms, so this is done once and not per round. The
    // cb_trx2ascii setting is on for this walk alone.
    if (rg_calc->ItemIndex() == 0) {
        if (f_settings && f_settings->cb_trx2ascii) f_settings->cb_trx2ascii->set_checked(true);
        was = 0;
        reset_sg1();
        walk(0);
    }
    rg_fit->SetItemIndex(0);
    if (f_settings && f_settings->cb_trx2ascii) f_settings->cb_trx2ascii->set_checked(false);
    // Cleared first so that the flag after a_koennerExecute reflects this request and not an
    // earlier one.
    mvvar::koenner = false;
    if (f_main) {
        f_main->a_koennerExecute();
        // The expert code refused: no rounds (they would run on until "Cancel").
        if (!mvvar::koenner) {
            b_start->SetEnabled(true);
            b_close->SetEnabled(true);
            b_start->SetDown(false);
            return;
        }
    }
    if (f_mess) {
        f_mess->bs_logs->SetDown(true);
        f_mess->show_it(f_mess->bs_logs);
    }
    // Drops a Continue click left over from before the run, which would skip the first pause.
    b_cont->SetTag(0);
    fcount = 0;
    bestcalib = calib_default;
    was = 1;
    do {
        if (f_mess) f_mess->silent = cb_fast->Checked();
        l_count->SetCaption("Count = " + std::to_string(fcount));
        cleardat();
        walked_ = 0;
        walk(0);
        // A walk that reached no measurement refuses the rounds: nothing would ever change.
        if (walked_ == 0) break;
        regression();
        chi_rel();
        draw_lines();
        // chicount is raised before storing, so slot 0 stays unused and the plots start at data()
        // + 1. With autoeval_max slots the history therefore holds autoeval_max - 1 rounds.
        if (chicount + 1 < autoeval_max) {
            chicount += 1;
            for (size_t i = 0; i < 3; ++i) {
                chix[i][size_t(chicount)] = float(newcalib[i].a);
                chiy1[i][size_t(chicount)] = chi1[i];
                chiy2[i][size_t(chicount)] = chi2[i];
                scope2->Channels(int(i)).SetXYData(chix[i].data() + 1, chiy1[i].data() + 1,
                                                   size_t(chicount));
                scope2->Channels(int(i) + 3)
                    .SetXYData(chix[i].data() + 1, chiy2[i].data() + 1, size_t(chicount));
            }
        } else if (!overflow_) {
            overflow_ = true;
            uf_def::mymessage(false, false, "Warning !",
                              "The quality history holds " + std::to_string(autoeval_max - 1) +
                                  " rounds; later rounds are not recorded",
                              ui::mtWarning, ui::mbOK);
        }
        // Runs after chi_rel because it replaces the A that chi_rel may have proposed, and because
        // it restarts from bestcalib, which chi_rel has just updated.
        if (rg_fit->ItemIndex() == 2) zigzag();
        // Shows the best calibration on request. Regression is repeated with the fit mode selected
        // so that newcalib, which the rating and the curves use, is rebuilt from bestcalib.
        // Ticking cb_round then holds the loop so the picture can be looked at.
        if (b_showbest->Down()) {
            roundcalib = bestcalib;
            rg_fit->SetItemIndex(1);
            regression();
            chi_rel();
            draw_lines();
            b_showbest->SetDown(false);
            cb_round->SetChecked(true);
        }
        ui::Application::ProcessMessages();
        // Waits while "Stop round" is ticked, until the tick is removed or Continue or Cancel sets
        // the Tag. The Tag is cleared afterwards so that one click releases one pause.
        ui::Application::WaitFor([this] { return !cb_round->Checked() || b_cont->Tag() != 0; });
        b_cont->SetTag(0);
        fcount += 1;
        if (cancelpressed_) walkresult_ = 102;
    } while (!walk_canceled());
    cancelpressed_ = false;
    if (f_mess) f_mess->silent = false;
    b_start->SetEnabled(true);
    b_close->SetEnabled(true);
    b_start->SetDown(false);
}

// Searches A around a centre with growing swings, one step per round. itercalib.a is the centre,
// fak the current offset and linregc is reused as the step. From fak = 0 and step 0.1 the offsets
// are 0.1, -0.1, 0.2, -0.2 and so on.
void Tf_autoeval::zigzag() {
    for (size_t p = 0; p < 3; ++p) {
        double f = itercalib[p].fak;
        const double s = itercalib[p].linregc;
        f = f > 0 ? -f : s - f;
        itercalib[p].fak = f;
        roundcalib[p].a = itercalib[p].a + f;
        calibs_calc(roundcalib[p]);
        // Once the offset passes 0.5 the search restarts around the best calibration with a tenth
        // of the step, 0.1 becoming 0.01. The offset just computed is already in roundcalib, so it
        // is still measured in the next round.
        if (f > 0.5) {
            itercalib[p] = bestcalib[p];
            itercalib[p].fak = 0;
            itercalib[p].linregc = double(float(s)) / 10;
        }
    }
}

// Writes the two name columns of the current row and grows the grid first if needed. The size
// column is more than a label: callback_dat reads it back as the optical size. Without PatDB both
// cells are empty and the measurement gives no point.
void Tf_autoeval::namecells() {
    if (row >= sg1->RowCount()) sg1->SetRowCount(row + 20);
    std::string name, size;
    if (PatDB) {
        name = rg_name->ItemIndex() == 1 ? PatDB->pactpat->Name : PatDB->pactpat->ident;
        size = rg_size->ItemIndex() == 1 ? PatDB->pactrec->observer : PatDB->pactrec->ident;
    }
    sg1->SetCells(0, row, name);
    sg1->SetCells(1, row, size);
}

// Finishes the current row: ranz becomes the number of completed rows and row moves to the next.
// Call it last, since the array index of the measurement is the old ranz. After the first
// measurement ranz is 1 and row is 2.
void Tf_autoeval::countrow() {
    ranz = row;
    row += 1;
    sg1->SetRowCount(std::max(sg1->RowCount(), ranz + 20));
}

// Holds the walk at the current measurement, because the walk goes on only when the callback
// returns. Unticking "Stop file", Continue or Cancel ends the wait.
void Tf_autoeval::pause_file() {
    ui::Application::ProcessMessages();
    ui::Application::WaitFor([this] { return !cb_file->Checked() || b_cont->Tag() != 0; });
    b_cont->SetTag(0);
}

// Handles one measurement of a walk. The mode in was must be set before the walk starts: 0 loads
// and lists, 3 loads, evaluates and pauses, 1 does a full calibration step. Other values only
// count.
void Tf_autoeval::callback_dat() {
    // Counted before any early return, so b_startClick can tell a walk without measurements from
    // one whose measurements were left out.
    ++walked_;
    const std::string base = PatDB ? PatDB->readstr(5) : std::string();
    if (was == 0) {
        if (blockfile) blockfile->load(base + ".trx");
        namecells();
        // Only row moves here. ranz stays 0, as nothing was evaluated, and later resets start
        // again at row 1.
        row += 1;
        return;
    }
    if (was == 3) {
        if (blockfile) blockfile->load(base + ".trx");
        namecells();
        if (f_mess) f_mess->b_gaussnumClick(f_mess->b_gaussnum);
        countrow();
        pause_file();
        return;
    }
    if (was != 1) return;
    // ranz is the index for the arrays, whose size is autoeval_max, so further measurements must
    // stop before any store.
    if (ranz >= autoeval_max) {
        if (!overflow_) {
            overflow_ = true;
            uf_def::mymessage(false, false, "Warning !",
                              "A round holds at most " + std::to_string(autoeval_max) +
                                  " measurements; the others are left out",
                              ui::mtWarning, ui::mbOK);
        }
        return;
    }
    b_cont->SetTag(0);
    if (blockfile) blockfile->load_hst2000(base + ".trx" + ".his2000");
    if (engine_)
        for (size_t q = 0; q < 3; ++q) {
            Tvexdatacalc* ch = engine_->boardchannels[q];
            if (!ch) continue;
            // A channel number of 0 to 2 picks the calibration slot; otherwise the board position
            // does. Board position 1 with number 3 uses slot 1.
            const int n = ch->vex->rnr.chanr <= 2 ? ch->vex->rnr.chanr : int(q);
            const r_probe& pr = ch->vex->rheaderakt.headerprobe;
            r_calib& fc = filecalib[size_t(n)];
            fc.a = pr.bubprobe.calib_A;
            fc.b = pr.bubprobe.calib_B;
            fc.typ = pr.typ;
            if (cb_caliba->Checked()) fc.a = (q == 0 ? ev_a1 : q == 1 ? ev_a2 : ev_a3)->value();
            if (calibs_calc(fc) != 0)
                uf_def::mymessage(false, false, "Error !!!", "Error calib fak round calculation",
                                  ui::mtError, ui::mbOK);
            r_calib& rc = roundcalib[size_t(n)];
            // An A of 0 means the round has no calibration for this slot yet, so the file's own
            // one is taken. Later measurements and rounds keep what is there. If the file has no B
            // either, it comes from the gopt field: an entry of 85 gives B = -85.
            if (rc.a == 0) {
                rc = fc;
                if (rc.b == 0) {
                    rc.b = -ev_gopt->value();
                    calibs_calc(rc);
                }
            }
            // Converts the stored histogram from the file's calibration to that of the round. The
            // order matters: the raw histogram is rebuilt from the converted one, then copied to
            // the selection, and only after that may b_gaussnumClick evaluate it.
            recalc_hiall(ch->hiall.data(), fc, rc);
            hiall2hidraw(ch->hiall.data(), ch->all_rhidraw.hidrawbub.data());
            ch->sel_rhidraw.hidrawbub = ch->all_rhidraw.hidrawbub;
            ch->draw_totalvalues();
            if (auto* f = channel_frame(ch)) f->show_scopechannel(3);
        }
    ui::Application::ProcessMessages();
    if (f_mess) f_mess->b_gaussnumClick(f_mess->b_gaussnum);
    namecells();
    for (int q = 0; q < 3; ++q) {
        const ui::TColor c = f_mess ? f_mess->sg_gausscolor[size_t(q + 1)] : ui::clWhite;
        // These are the table columns of channel q: value, lower and upper limit, A and B. For q =
        // 1 they are 3, 7, 8, 13 and 14. The scope channels below follow the layout of
        // setup_scope.
        for (int k : {q + 2, 2 * q + 5, 2 * q + 6, 2 * q + 11, 2 * q + 12}) colcolor[size_t(k)] = c;
        for (ui::TScope* s : {scope0, scope1, scope2})
            for (int k : {q, q + 3, q + 6, q + 9}) s->Channels(k).SetColor(c);
        if (!f_mess) continue;
        const ui::TStringGrid* g = f_mess->sg_gauss;
        const bool mean = rg_stat->ItemIndex() == 0;
        double s = 0, lo = 0, up = 0;
        // Reads the result of b_gaussnumClick back from its grid. The mean sits in row 1 with one
        // error in row 2 used for both sides; the median sits in row 4 with its lower and upper
        // errors in rows 5 and 6. If one cell is not a number, the value and both limits stay
        // blank.
        if (number(g->Cells(q + 1, mean ? 1 : 4), s) && number(g->Cells(q + 1, mean ? 2 : 5), lo) &&
            number(g->Cells(q + 1, mean ? 2 : 6), up)) {
            sg1->SetCells(q + 2, row, fixed(s, 4, 0));
            // The errors are percentages of the value and become absolute limits: 200 with 10 %
            // and 20 % gives 180 and 240.
            sg1->SetCells(2 * q + 5, row, fixed(s - s * lo / 100, 4, 0));
            sg1->SetCells(2 * q + 6, row, fixed(s + s * up / 100, 4, 0));
        }
        sg1->SetCells(2 * q + 11, row, fixed(filecalib[size_t(q)].a, 4, 2));
        sg1->SetCells(2 * q + 12, row, fixed(filecalib[size_t(q)].b, 4, 0));
        double x = 0, y = 0, l = 0, r = 0;
        // The points are taken from the table cells, so the regression works with the rounded
        // values the user sees. A missing size or result leaves the zeros from cleardat.
        if (number(sg1->Cells(1, row), x) && number(sg1->Cells(q + 2, row), y)) {
            xoptp_mw[size_t(ranz)] = float(x);
            yakup_mw[size_t(q)][size_t(ranz)] = float(y);
        }
        if (number(sg1->Cells(2 * q + 5, row), l) && number(sg1->Cells(2 * q + 6, row), r)) {
            err_li[size_t(q)][size_t(ranz)] = float(l);
            err_re[size_t(q)][size_t(ranz)] = float(r);
        }
        drawpoints(roundcalib, q, ranz);
    }
    // The pause comes before countrow, so row and ranz still name this measurement while the user
    // looks at it.
    pause_file();
    countrow();
}

// Converts the measured size of point r back to its acoustic value with the given calibration and
// replots the channel up to that point. The optical size chooses the branch: above gopt the
// straight line, otherwise the square law. With A = 2 and B = -80 a size of 100 gives 90; with c =
// 0.04 it gives 50 on the lower branch.
void Tf_autoeval::drawpoints(const std::array<r_calib, 3>& cal, int i, int r) {
    const r_calib& c = cal[size_t(i)];
    const size_t ii = size_t(i);
    const float y = yakup_mw[ii][size_t(r)];
    double v = xoptp_mw[size_t(r)] > c.gopt ? (y - c.b) / c.a : std::sqrt(y / c.c);
    // A result that is not finite becomes 0, which chi_rel treats as missing.
    yakup0[ii][size_t(r)] = std::isfinite(v) ? float(v) : 0.0f;
    const size_t n = size_t(r) + 1;
    scope0->Channels(i).SetXYData(xoptp_mw.data(), yakup0[ii].data(), n);
    scope1->Channels(i).SetXYData(xoptp_mw.data(), yakup_mw[ii].data(), n);
    scope1->Channels(i + 6).SetXYData(xoptp_mw.data(), err_li[ii].data(), n);
    scope1->Channels(i + 9).SetXYData(xoptp_mw.data(), err_re[ii].data(), n);
}

// Derives newcalib from the measured against the optical sizes and makes it the next roundcalib.
// Only slots of typ 1 are recalculated. An exception ends the loop, so the slots after it keep
// their roundcalib.
void Tf_autoeval::regression() {
    newcalib = calib_default;
    try {
        for (size_t i = 0; i < 3; ++i) {
            newcalib[i].typ = roundcalib[i].typ;
            Linreg.linregabs.ResetValues();
            for (int r = 0; r < ranz; ++r)
                Linreg.linregabs.NextValue(yakup_mw[i][size_t(r)], xoptp_mw[size_t(r)]);
            double A = 0, B = 0, C = 0;
            Linreg.linregabs.GetCoef(A, B, C);
            // While fitting, A is steered by chi_rel or zigzag, so a factor of 1 keeps the
            // regression from changing it as well.
            if (fits()) C = 1;
            if (newcalib[i].typ == 1) {
                newcalib[i].linregc = C;
                newcalib[i].b = roundcalib[i].b;
                // B is kept and only the slope is corrected. Since a = 1 / ra, multiplying ra by C
                // divides A by C: ra = 0.5 and C = 1.25 give ra = 0.625 and A = 1.6.
                newcalib[i].ra = roundcalib[i].ra * C;
                newcalib[i].a = 1 / newcalib[i].ra;
                if (calibs_calc(newcalib[i]) != 0)
                    uf_def::mymessage(false, false, "Error !!!",
                                      "Error newcalib calc in regession " + std::to_string(i),
                                      ui::mtError, ui::mbOK);
                else
                    draw_sg(int(i));
            }
            // Must follow draw_sg, which still needs the previous roundcalib for its "old calibs"
            // lines.
            roundcalib[i] = newcalib[i];
        }
    } catch (...) {
    }
}

// Writes the old and new calibration of a slot side by side into the report block at row2. It
// expects roundcalib to be still the old one and newcalib to be complete.
void Tf_autoeval::draw_sg(int i) {
    const int c1 = 2 * i + 5, c2 = 2 * i + 6, r = row2;
    const r_calib& o = roundcalib[size_t(i)];
    const r_calib& n = newcalib[size_t(i)];
    if (sg2->RowCount() < r + 21) sg2->SetRowCount(r + 21);
    auto put = [&](int rr, const char* label, const std::string& a, const std::string& b) {
        sg2->SetCells(0, rr, label);
        sg2->SetCells(c1, rr, a);
        sg2->SetCells(c2, rr, b);
    };
    put(r + 1, "old calibs", fixed(o.a, 6, 5), fixed(o.b, 4, 0));
    put(r + 2, "ra /rb", fixed(o.ra, 4, 2), fixed(o.rb, 4, 1));
    put(r + 3, "gopt/gaku", fixed(o.gopt, 4, 0), fixed(o.gaku, 4, 0));
    put(r + 4, "c / r", fixed(o.c, 4, 4), fixed(o.rc, 4, 3));
    put(r + 5, "Regfak", fixed(n.linregc, 4, 2), "");
    // Shows how far the regression factor is from 1: 0.97 gives "3.00 %".
    sg2->SetCells(i + 2, r + 5, fixed(std::fabs(1 - n.linregc) * 100, 4, 2) + " %");
    put(r + 7, "new calibs", fixed(n.a, 6, 5), fixed(n.b, 4, 0));
    put(r + 8, "ra /rb", fixed(n.ra, 4, 2), fixed(n.rb, 4, 1));
    put(r + 9, "gopt/gaku", fixed(n.gopt, 4, 0), fixed(n.gaku, 4, 0));
    put(r + 10, "c /rc", fixed(n.c, 4, 4), fixed(n.rc, 4, 1));
}

// Rates the round for each slot of typ 1, keeps the best calibration, and while fitting proposes
// the next A. It needs newcalib and roundcalib from regression.
void Tf_autoeval::chi_rel() {
    for (size_t p = 0; p < 3; ++p) {
        if (newcalib[p].typ != 1) continue;
        double S1 = 0, S2 = 0, S3 = 0;
        int l = 0;
        for (int r = 0; r < ranz; ++r) {
            const double x = xoptp_mw[size_t(r)];
            // Points without an optical or acoustic value would distort the sums, so they are
            // skipped and not counted in l.
            if (x * yakup0[p][size_t(r)] == 0) continue;
            const double e = calib_size2aku(newcalib[p], x);
            if (!std::isfinite(e)) continue;
            // The three sums compare different things: the acoustic value with the calibration
            // curve, the measured size with the regression line, and the measured size with the
            // optical size itself. The last one decides which round is best.
            S1 += std::pow(yakup0[p][size_t(r)] - e, 2);
            S2 += std::pow(yakup_mw[p][size_t(r)] - x * newcalib[p].linregc, 2);
            S3 += std::pow(yakup_mw[p][size_t(r)] - x, 2);
            ++l;
        }
        if (l > 0) {
            // The root of the sum is divided by the count, in percent: two points off by 3 and 4
            // give 5 * 100 / 2 = 250.
            chi1[p] = float(std::sqrt(S1) * 100 / l);
            chi2[p] = float(std::sqrt(S2) * 100 / l);
            chi3[p] = float(std::sqrt(S3) * 100 / l);
            for (int k = 0; k < 3; ++k)
                sg2->SetCells(2 * int(p) + 5, row2 + 11 + k,
                              fixed(k == 0   ? chi1[p]
                                    : k == 1 ? chi2[p]
                                             : chi3[p],
                                    6, 5));
        } else {
            // Without usable points the ratings are set worse than the best ones, so this round
            // cannot replace them.
            chi1[p] = float(bestcalib[p].chi1 + 100);
            chi2[p] = float(bestcalib[p].chi2 + 100);
            chi3[p] = float(bestcalib[p].chi3 + 100);
        }
        const bool better = chi3[p] < bestcalib[p].chi3;
        if (better) {
            // The copy from roundcalib would overwrite the step factor the search is using, so it
            // is saved and put back.
            const double fak = bestcalib[p].fak;
            bestcalib[p] = roundcalib[p];
            bestcalib[p].chi1 = chi1[p];
            bestcalib[p].chi2 = chi2[p];
            bestcalib[p].chi3 = chi3[p];
            bestcalib[p].fak = fak;
            const int c = 2 * int(p) + 5, r = row2;
            const char* labels[7] = {"chi1",      "chi2",      "chi3",     "Best A/B",
                                     "Best chi1", "Best chi2", "Best chi3"};
            for (int k = 0; k < 7; ++k) sg2->SetCells(0, r + 11 + k, labels[k]);
            sg2->SetCells(c, r + 14, fixed(bestcalib[p].a, 6, 5));
            sg2->SetCells(c + 1, r + 14, fixed(bestcalib[p].b, 4, 0));
            sg2->SetCells(c, r + 15, fixed(bestcalib[p].chi1, 6, 5));
            sg2->SetCells(c, r + 16, fixed(bestcalib[p].chi2, 6, 5));
            sg2->SetCells(c, r + 17, fixed(bestcalib[p].chi3, 6, 5));
            sg3->SetRowCount(ranz + 20);
            for (int rr = 1; rr <= ranz && rr < sg1->RowCount(); ++rr) {
                for (int cc = 0; cc <= 2; ++cc) sg3->SetCells(cc, rr, sg1->Cells(cc, rr));
                sg3->SetCells(int(p) + 2, rr, sg1->Cells(int(p) + 2, rr));
            }
            const char* blabels[4] = {"Best A", "Best Chi1", "Best Chi2", "round"};
            const std::string bvals[5] = {fixed(bestcalib[p].a, 6, 5),
                                          fixed(bestcalib[p].chi1, 6, 5),
                                          fixed(bestcalib[p].chi2, 6, 5),
                                          fixed(bestcalib[p].chi3, 6, 5), std::to_string(fcount)};
            for (int k = 0; k < 5; ++k) {
                if (k < 4) sg3->SetCells(1, ranz + 2 + k, blabels[k]);
                sg3->SetCells(int(p) + 2, ranz + 2 + k, bvals[k]);
            }
        }
        if (fits()) {
            if (better)
                sg2->SetCells(int(p) + 2, row2 + 20, general(bestcalib[p].fak, 3));
            else
                bestcalib[p].fak = -bestcalib[p].fak / 3;
            const double fak = bestcalib[p].fak;
            // The next A starts from the best one, not from the last one tried. With best and new
            // A both 2 and a factor of 0.05 the next round uses 2.1.
            const double a = bestcalib[p].a + newcalib[p].a * fak;
            roundcalib[p] = bestcalib[p];
            roundcalib[p].a = a;
            calibs_calc(roundcalib[p]);
            sg2->SetCells(2 * int(p) + 5, row2 + 20, general(fak, 2));
        }
    }
}

// Plots the regression lines in scope1 and the calibration curves in scope0, both from newcalib,
// on a grid of whole sizes.
void Tf_autoeval::draw_lines() {
    double M = 0;
    for (int r = 0; r < ranz; ++r) M = std::max<double>(M, xoptp_mw[size_t(r)]);
    const int64_t m = int64_t(std::nearbyint(M));
    // The range reaches a tenth beyond the largest optical size, 200 giving 220, but never past
    // the last array element.
    const int64_t N = std::min<int64_t>(m + m / 10, autoeval_max - 1);
    for (int64_t j = 0; j <= N; ++j) xoptl[size_t(j)] = float(j);
    for (size_t i = 0; i < 3; ++i) {
        for (int64_t j = 0; j <= N; ++j) {
            yakul[i][size_t(j)] = float(j * newcalib[i].linregc);
            const double v = calib_size2aku(newcalib[i], double(j));
            yakul0[i][size_t(j)] = std::isfinite(v) ? float(v) : 0.0f;
        }
        scope1->Channels(int(i) + 3).SetXYData(xoptl.data(), yakul[i].data(), size_t(N));
        scope0->Channels(int(i) + 3).SetXYData(xoptl.data(), yakul0[i].data(), size_t(N));
    }
}

// Prepares the state for the chosen mode. It may run in the middle of a run, because the round
// loop handles messages.
void Tf_autoeval::rg_fitClick(ui::TObject*) {
    scope2->SetVisible(true);
    for (size_t i = 0; i < 3; ++i) {
        // calib_default gets the factor too, since b_startClick copies it over bestcalib at the
        // start of a run.
        calib_default[i].fak = 0.05;
        bestcalib[i].fak = 0.05;
    }
    if (rg_fit->ItemIndex() == 0) roundcalib = bestcalib;
    if (rg_fit->ItemIndex() == 2) {
        // Sets the starting point zigzag expects: the best calibration as centre, no offset, and a
        // first step of 0.1 held in linregc. The quality history starts afresh with it.
        itercalib = bestcalib;
        for (r_calib& c : itercalib) {
            c.fak = 0;
            c.linregc = 0.1;
        }
        chicount = 0;
    }
}

// Goes through the measurements once without calibrating, stopping at each one. It does not call
// cleardat, as mode 3 stores nothing in the arrays.
void Tf_autoeval::b_start3Click(ui::TObject*) {
    b_start->SetEnabled(false);
    b_close->SetEnabled(false);
    if (evalwalk.setcanceled) evalwalk.setcanceled(false);
    if (evalwalk.setcallback) evalwalk.setcallback(&eval_cb);
    if (rg_calc->ItemIndex() == 0) {
        was = 0;
        reset_sg1();
        walk(0);
    }
    reset_sg1();
    cb_file->SetChecked(true);
    was = 3;
    walk(0);
    b_start->SetEnabled(true);
    b_close->SetEnabled(true);
    b_start->SetDown(false);
}

// Cancel has to reach three places: the round loop through cancelpressed_, the running walk
// through evalwalk, and a pending pause through the Tag, where any value other than 0 ends the
// wait.
void Tf_autoeval::b_cancelClick(ui::TObject*) {
    cancelpressed_ = true;
    if (evalwalk.setcanceled) evalwalk.setcanceled(true);
    b_cont->SetTag(10);
}

void Tf_autoeval::b_contClick(ui::TObject*) {
    b_cont->SetTag(10);
}

// Does not interrupt the walk: the current round is completed and evaluated, then the loop waits.
void Tf_autoeval::b_stopClick(ui::TObject*) {
    cb_round->SetChecked(true);
}

void Tf_autoeval::cb_darkClick(ui::TObject*) {
    redraw_sg1();
}

// Copies the selected cells as tab-separated text with a line end after each row, the last one
// included, so it can be pasted into a spreadsheet.
void Tf_autoeval::copy_selection(ui::TStringGrid* g) {
    const ui::TGridRect s = g->Selection();
    std::string text;
    for (int r = s.Top; r <= s.Bottom; ++r) {
        for (int c = s.Left; c <= s.Right; ++c) {
            text += g->Cells(c, r);
            if (c < s.Right) text += '\t';
        }
        text += "\r\n";
    }
    ui::Clipboard().SetAsText(text);
}

void Tf_autoeval::b_copyselClick(ui::TObject*) {
    copy_selection(sg1);
}
void Tf_autoeval::b_copysel3Click(ui::TObject*) {
    copy_selection(sg3);
}
void Tf_autoeval::b_closeClick(ui::TObject*) {
    Close();
}

// Also used for p_calib. The bar is split into fifths, four for the value fields and the rest for
// the checkbox: at a width of 700 the fields are 140 wide and the checkbox starts at 564.
void Tf_autoeval::p_rightResize(ui::TObject*) {
    scope0->SetHeight(std::max(50, p_right->ClientHeight() / 2));
    const int w = p_calib->ClientWidth() / 5;
    int left = 0;
    for (Tev* e : {ev_gopt, ev_a1, ev_a2, ev_a3}) {
        e->SetBounds(left, 4, w, 24);
        left += w;
    }
    cb_caliba->SetLeft(left + 4);
}

void Tf_autoeval::cp_set1Resize(ui::TObject*) {
    const int w = cp_set1->ClientWidth() / 4;
    rg_calc->SetBounds(0, 0, w, 78);
    rg_size->SetBounds(w, 0, w, 78);
    rg_name->SetBounds(2 * w, 0, w, 78);
    // The last group takes the remainder of the division, so no gap is left: a width of 702 gives
    // 175, 175, 175 and 177.
    rg_fit->SetBounds(3 * w, 0, cp_set1->ClientWidth() - 3 * w, 78);
}

// The entries this unit fills for the layers below it.
[[maybe_unused]] static const bool kEntriesFilled =
    (autoeval_toggle_entry.fill = &fill_autoeval_toggle, true);
