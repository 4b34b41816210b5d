/*
 * Fits and shows up to three histograms, as curves in a scope and as figures in a table.
 * source_get empties the three records, lets the routine in callbackprocvar refill them through
 * set_source and goes on to evp_rangevaluechanged, which copies the range edits and calls
 * update_it. update_it computes statistics and fits between two calls of refresh_it, which draws
 * the plot and fills the table. Importing a text file swaps callbackprocvar for imp_source and
 * takes the same path. The methods share the records and the class width chw, where 0 means no
 * data; change and evaluating keep handlers from nesting.
 */
#include "uf_gausshist.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "checked.h"
#include "dialogs.h"
#include "gauss_dll.h"
#include "mv_files.h"
#include "mv_ostrings.h"
#include "mv_special.h"
#include "mvtools.h"
#include "mymessage.h"
#include "sys.h"
#include "u_gaussfit.h"
#include "uf_parts.h"

// Called by source_get, and only while callbackset is true as well. The routine is expected to
// deliver its data through set_source or set_source2024; a channel it leaves out stays empty.
void (*callbackprocvar)() = nullptr;
// One imported row is one index into all four arrays: a size and its count in each of the three
// channels. imp_datanz is their common length, so they have to be replaced or cleared together
// with it.
std::vector<float> imp_x, imp_y1, imp_y2, imp_y3;
int32_t imp_datanz = 0;
// True while imp_source stands in for the normal data source. Both import handlers test it, so
// that the saved source is neither overwritten by a second import nor restored twice.
bool impact = false;

namespace {

using uf_parts::checkbox;
using uf_parts::formof;
using uf_parts::make;
using uf_parts::panel;
using uf_parts::radio;

// The data source saved while an import replaces it.
void (*imptemp_callbackprocvar)() = nullptr;
// Saved and restored as a pair with the routine pointer, because source_get calls the routine only
// when both are set.
bool imptemp_callbackset = false;

// Declared after the arrays in the same file, so at program end it is destroyed before them and
// its destructor still clears living vectors.
struct ImportArrays {
    ~ImportArrays() {
        imp_x.clear();
        imp_y1.clear();
        imp_y2.clear();
        imp_y3.clear();
    }
} import_arrays_cleanup;

// Builds an edit that holds two numbers, such as the lower and upper bound of a range. Both share
// the limits mn and mx.
Tevp* valuepair(ui::TWinControl* parent, const char* name, const char* caption, double mn,
                double mx, double v1, double v2, int top, int proz, bool stored = true) {
    auto* e = make<Tevp>(formof(parent), parent, name);
    e->settext(caption);
    e->SetBounds(4, top, 224, 22);
    e->setinteger(2, proz);
    e->setsingle(2, mn);
    e->setsingle(3, mx);
    e->setsingle(1, 1);
    e->setvalue(1, v1);
    e->setvalue(2, v2);
    if (!stored) {
        // The three range edits pass stored as false: their values are set afresh to 0 and 2000 in
        // OnCreate.
        e->freg_read = aus;
        e->freg_write = aus;
    }
    return e;
}

std::string fixed(double v, int p, int d) {
    return floatToStrFixed(v, p, d);
}

// Reads the leading number of a ";"-separated field ("." or "," as separator), 0 when none.
double field_number(std::string& line) {
    // The caller's line is passed by reference and loses the field that is read, so four calls in
    // a row give the four columns. import_hst makes these calls inside a braced list, which C++
    // evaluates from left to right.
    std::string part = take_until(line, ';');
    std::string num;
    // Characters that cannot belong to a number are dropped, blanks included, and a comma becomes
    // a point: " 12,5 " is parsed as "12.5".
    for (char c : part)
        if (c == ',' || c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9') || c == 'E' ||
            c == 'e')
            num += c == ',' ? '.' : c;
    double v = 0;
    // An empty or missing field gives 0 too, so a line with fewer than four columns is read as if
    // the rest were zero.
    return tryStrToFloat(num, v, '.') ? v : 0.0;
}

}  // namespace

// Takes the place of callbackprocvar during an import and so runs inside source_get, after the
// records were emptied. All three channels get the same sizes and the same number of rows; they
// differ in counts and colour.
void imp_source() {
    const ui::TColor cols[3] = {0xFFFF00, 0xFF00FF, 0x00FF00};
    const std::vector<float>* ys[3] = {&imp_y1, &imp_y2, &imp_y3};
    for (int k = 0; k < 3; ++k)
        if (f_gauss)
            f_gauss->set_source(k + 1, imp_datanz, ys[k]->data(), imp_x.data(), cols[k],
                                imp_datanz);
}

// Builds the controls first and attaches most of the handlers at the end, because a handler such
// as recalc_it reads controls from all pages. A new handler that reaches across the form belongs
// in that last block.
Tf_gausshist::Tf_gausshist(ui::TComponent* owner) : TFautoform(owner) {
    SetName("f_gauss");
    SetCaption("gauss fit");
    SetBounds(0, 0, 1180, 760);
    SetColor(ui::clBtnFace);
    mm_gauss = new ui::TMainMenu(this);
    mm_gauss->SetName("mm_gauss");
    m_print = new ui::TMenuItem(this);
    m_print->SetName("m_print");
    m_print->SetCaption("Print");
    m_print->OnClick = [this](ui::TObject* s) { m_printClick(s); };
    mm_gauss->Items().Add(m_print);
    SetMenu(mm_gauss);

    p_top = panel(this, "p_top", ui::alTop, 34);
    b_refresh = uf_parts::button(p_top, "b_refresh", "refresh", 4, 4, 70, 26);
    b_recalc = uf_parts::button(p_top, "b_recalc", "recalc", 78, 4, 70, 26);
    b_cancelfit = uf_parts::button(p_top, "b_cancelfit", "cancel fit", 152, 4, 80, 26);
    // Enabled by update_it just for the time of the fitting loop; outside it there is nothing to
    // cancel.
    b_cancelfit->SetEnabled(false);
    b_resetrange = uf_parts::button(p_top, "b_resetrange", "reset range", 236, 4, 90, 26);
    b_export = uf_parts::button(p_top, "b_export", "export", 330, 4, 70, 26);
    b_import = uf_parts::button(p_top, "b_import", "import OPT", 404, 4, 90, 26);
    // Starts disabled and is ticked by b_importClick, so the user can end an import with it but
    // not begin one.
    cb_import = checkbox(p_top, "cb_import", "import active", 500, 7, 110, false, false);
    cb_import->SetEnabled(false);
    bsw_colors = make<Tbswitch>(p_top, "bsw_colors", "colors");
    bsw_colors->SetBounds(614, 4, 70, 26);
    bsw_colors->set_switch(true);
    bsw_colors->SetGroupIndex(7);
    bsw_colors->SetAllowAllUp(true);
    bsw_colors->SetDown(true);
    cb_show1 = checkbox(p_top, "cb_show1", "show1", 692, 7, 66, true, false);
    cb_show2 = checkbox(p_top, "cb_show2", "show2", 760, 7, 66, true, false);
    cb_show3 = checkbox(p_top, "cb_show3", "show3", 828, 7, 66, true, false);
    cb_xshift = checkbox(p_top, "cb_xshift", "show x-shift", 898, 7, 110, false);
    b_close = uf_parts::button(p_top, "b_close", "close", 1100, 4, 70, 26);
    b_close->SetAlign(ui::alRight);

    p_right = panel(this, "p_right", ui::alRight, 240);
    pc_right = make<ui::TPageControl>(p_right, "pc_right");
    pc_right->SetAlign(ui::alClient);
    ts_fitpara = make<ui::TTabSheet>(pc_right, "ts_fitpara", "fit para");
    ts_fitpara->SetPageControl(pc_right);
    ts_para = make<ui::TTabSheet>(pc_right, "ts_para", "parameter");
    ts_para->SetPageControl(pc_right);
    ts_memo = make<ui::TTabSheet>(pc_right, "ts_memo", "Memo");
    ts_memo->SetPageControl(pc_right);
    pc_right->SetActivePage(ts_fitpara);

    sv_bw = make<Tsv>(ts_fitpara, "sv_bw");
    sv_bw->SetAlign(ui::alTop);
    sv_bw->SetHeight(20);
    sv_bw->set_farbpanel_visible(false);
    l_rechtsoben = make<ui::TLabel>(ts_fitpara, "l_rechtsoben", "statistic");
    l_rechtsoben->SetAlign(ui::alTop);
    l_rechtsoben->SetAutoSize(false);
    l_rechtsoben->SetWordWrap(true);
    l_rechtsoben->SetHeight(48);
    colgrid = make<ui::TStringGrid>(ts_fitpara, "colgrid");
    colgrid->SetAlign(ui::alClient);
    colgrid->SetColCount(4);
    colgrid->SetRowCount(35);
    colgrid->SetFixedCols(1);
    colgrid->SetFixedRows(1);
    colgrid->SetDefaultRowHeight(18);
    colgrid->SetDefaultColWidth(54);
    colgrid->SetColWidths(0, 70);
    colgrid->SetDefaultDrawing(false);
    const char* heads[4] = {"Bez", "CH1", "CH2", "CH3"};
    for (int c = 0; c < 4; ++c) colgrid->SetCells(c, 0, heads[c]);
    colgrid->OnDrawCell = [this](ui::TObject*, int c, int r, ui::TRect rect, ui::TGridDrawState) {
        draw_cell(c, r, rect);
    };

    // Running y position on the page: each control is placed at top, which then grows by the
    // control's height and a gap. The first group ends at 4 + 116 = 120 and the next at 164, so a
    // control inserted here moves those below it.
    int top = 4;
    rg_function = radio(ts_para, "rg_function", "fit parameter",
                        {"Statistik", "fit 3 para", "fit 6 para", "fit 9 para", "Gauss-Volume",
                         "mean-rekursiv", "Perc zweiseitig", "Perc middle"},
                        0, 4, top, 224, 112, 2);
    top += 116;
    // The literals are split after \xB5 because a hex escape takes every hex digit that follows:
    // written in one piece, "\xB52" would be read as a single escape.
    rg_my = radio(ts_para, "rg_my",
                  "\xB5"
                  "2",
                  {"\xB5"
                   "1 *2",
                   "\xB5"
                   "2 /2"},
                  0, 4, top, 224, 40, 2);
    top += 44;
    cb_single = checkbox(ts_para, "cb_single", "show single gauss", 4, top, 224, true);
    top += 20;
    cb_fit = checkbox(ts_para, "cb_fit", "gaussfit", 4, top, 224, true, false);
    top += 20;
    cb_mrfit = checkbox(ts_para, "cb_mrfit", "calc Fit3 (else statisistik)", 4, top, 224, false);
    top += 22;
    rg_meanrek = radio(ts_para, "rg_meanrek", "Start mean rekursiv", {"-1/2 ", "all", "+1/2"}, 2, 4,
                       top, 224, 40, 3);
    top += 44;
    ev_mrprozwidth = uf_parts::valueedit(ts_para, "ev_mrprozwidth", "proz width", 0, 100, 50, 0, 4,
                                         top, 224, 22, 60);
    top += 24;
    ev_mrprozcancel = uf_parts::valueedit(ts_para, "ev_mrprozcancel", "proz cancel", 0, 100, 0, 0,
                                          4, top, 224, 22, 60);
    top += 24;
    evp_quantil1 = uf_parts::valueedit(ts_para, "evp_quantil1", " Percentile middle  %", 0, 100, 75,
                                       0, 4, top, 224, 22, 60);
    top += 24;
    evp_quantil2 = valuepair(ts_para, "evp_quantil2", "Zwei Percentile %", 0, 100, 25, 75, top, 46);
    top += 24;
    ev_xsizefak = uf_parts::valueedit(ts_para, "ev_xsizefak", "xsize fak", 1, 1000, 1, 0, 4, top,
                                      224, 22, 60);
    top += 26;
    evp_range1 = valuepair(ts_para, "evp_range1", "range1", 0, 100000, 0, 2000, top, 26, false);
    top += 24;
    evp_range2 = valuepair(ts_para, "evp_range2", "range2", 0, 100000, 0, 2000, top, 26, false);
    top += 24;
    evp_range3 = valuepair(ts_para, "evp_range3", "range3", 0, 100000, 0, 2000, top, 26, false);
    top += 26;
    cb_inverscolor = checkbox(ts_para, "cb_inverscolor", "table font invers", 4, top, 224, false);
    top += 22;
    rg_colgrid = radio(ts_para, "rg_colgrid", "Colgrid versions", {"Ver1", "Ver2", "2021", "2024"},
                       3, 4, top, 224, 40, 4);

    Memo1 = make<ui::TMemo>(ts_memo, "Memo1");
    Memo1->SetAlign(ui::alClient);
    Memo1->SetReadOnly(true);

    fp_mitte = panel(this, "fp_mitte", ui::alClient);
    scope = make<ui::TScope>(fp_mitte, "scope");
    scope->SetAlign(ui::alClient);
    scope->SetTitle("Gauss fit");
    // Six curves for each of the three data channels, grouped by kind: histograms at 0-2, the
    // single peaks at 3-5, 6-8 and 9-11, their sum at 12-14 and the box plots at 15-17. Data
    // channel k has the indices k - 1, k + 2, k + 5 and so on; its two cursors are 2k - 2 and 2k -
    // 1. refresh_it and export_hst rely on this layout.
    scope->SetChannelCount(18);
    for (int i = 0; i < 18; ++i) scope->Channels(i).SetVisible(false);
    for (int i = 0; i < 6; ++i) {
        scope->AddCursor(ui::ckVertical, 0, ui::clRed);
        scope->Cursors(i).Visible = false;
    }
    scope->XAxis().SetTitle("\xB5m");
    // The bars are drawn with a width in pixels that depends on the shown range and on the plot
    // area, so zooming and resizing both have to run refresh_it again.
    scope->OnZoom = [this](ui::TObject*) {
        ui::Application::ProcessMessages();
        refresh_it();
    };
    fp_mitte->OnResize = [this](ui::TObject*) {
        if (!fis_init) return;
        ui::Application::ProcessMessages();
        refresh_it();
    };

    b_refresh->OnClick = [this](ui::TObject* s) { b_refreshClick(s); };
    // Needs the full reload, not just a redraw, because the shift xoff is computed in source_get.
    cb_xshift->OnClick = [this](ui::TObject* s) { b_refreshClick(s); };
    b_recalc->OnClick = [this](ui::TObject* s) { recalc_it(s); };
    for (Trg* r : {rg_function, rg_my, rg_meanrek})
        r->OnClick = [this](ui::TObject* s) { recalc_it(s); };
    for (Tcb* c : {cb_single, cb_fit, cb_mrfit})
        c->OnClick = [this](ui::TObject* s) { recalc_it(s); };
    ev_xsizefak->valuechanged = [this](ui::TObject* s) { recalc_it(s); };
    for (Tcb* c : {cb_show1, cb_show2, cb_show3})
        c->OnClick = [this](ui::TObject* s) { cb_showClick(s); };
    b_resetrange->OnClick = [this](ui::TObject* s) { b_resetrangeClick(s); };
    // Both values of all three edits share one handler, which reads every range again and so need
    // not know which one changed.
    for (Tevp* e : {evp_range1, evp_range2, evp_range3}) {
        e->value1changed = [this](ui::TObject* s) { evp_rangevaluechanged(s); };
        e->value2changed = [this](ui::TObject* s) { evp_rangevaluechanged(s); };
    }
    b_cancelfit->OnClick = [this](ui::TObject* s) { b_cancelfitClick(s); };
    b_close->OnClick = [this](ui::TObject* s) { b_closeClick(s); };
    bsw_colors->OnClick = [this](ui::TObject* s) { bsw_colorsClick(s); };
    b_export->OnClick = [this](ui::TObject* s) { b_exportClick(s); };
    b_import->OnClick = [this](ui::TObject* s) { b_importClick(s); };
    cb_import->OnClick = [this](ui::TObject* s) { cb_importClick(s); };
    OnResize = [this](ui::TObject* s) { FormResize(s); };
    OnHide = [this](ui::TObject*) {
        if (fis_init && save2ini) regwrite(true);
    };
    OnCreate = [this](ui::TObject*) {
        // The range controls always start at the whole range.
        change = true;
        // While change is set, evp_rangevaluechanged returns at once, so these calls start no
        // evaluation. The records miss the new bounds that way, which is why bereich is written
        // directly afterwards.
        for (int n = 1; n <= 3; ++n) {
            evp_range(n)->setvalue(1, 0);
            evp_range(n)->setvalue(2, 2000);
        }
        change = false;
        for (dat_rec& d : datarr) d.bereich = {0, 2000};
    };
    SetVisible(false);
}

// The handlers capture this. They are detached first so that a change or a hide reported while the
// form is being torn down cannot call into members that no longer exist.
Tf_gausshist::~Tf_gausshist() {
    for (Tevp* e : {evp_range1, evp_range2, evp_range3}) {
        e->value1changed = nullptr;
        e->value2changed = nullptr;
    }
    ev_xsizefak->valuechanged = nullptr;
    OnHide = nullptr;
}

// Copies the settings of the controls into one record, so that the calculation works from a fixed
// set of values. The label pointer l_rechtsoben is not set here; update_it points it at a string
// of its own.
gauss_modes Tf_gausshist::modes() {
    gauss_modes m;
    m.rg_function = rg_function->ItemIndex();
    m.rg_my = rg_my->ItemIndex();
    m.cb_single = cb_single->Checked();
    m.cb_mrfit = cb_mrfit->Checked();
    m.rg_meanrek = rg_meanrek->ItemIndex();
    m.ev_mrprozwidth = ev_mrprozwidth->value();
    m.ev_mrprozcancel = ev_mrprozcancel->value();
    m.evp_quantil1 = evp_quantil1->value();
    m.evp_quantil2 = {evp_quantil2->getvalue(1), evp_quantil2->getvalue(2)};
    m.memo = Memo1;
    return m;
}

// Channels are counted from 1 to 3 and any other number is ignored. The free function of the same
// name takes the source length before the colour, the reverse of this method, so the last two
// arguments change places on the way.
void Tf_gausshist::set_source(int32_t n, int32_t anz, const float* py, const float* px,
                              uint32_t col, int32_t srclen) {
    if (n < 1 || n > 3) return;
    ::set_source(ch(n), anz, py, px, srclen, col);
}

// Same as set_source, with the additional array pgp handed on as the last argument.
void Tf_gausshist::set_source2024(int32_t n, int32_t anz, const float* py, const float* px,
                                  const float* pgp, uint32_t col, int32_t srclen) {
    if (n < 1 || n > 3) return;
    ::set_source(ch(n), anz, py, px, srclen, col, pgp);
}

// Loads all channels anew: empties the records, calls the data source, scales the sizes, allocates
// the curve arrays and then starts the evaluation through evp_rangevaluechanged. Fit results do
// not survive a call.
void Tf_gausshist::source_get() {
    for (dat_rec& d : datarr) {
        d.an = false;
        d.datanz = 0;
        d.col = 0;
        d.bereich = {0, 2000};
        d.gr.pktanz = 0;
        d.gr.xa.fill(0);
        d.gr.ya.fill(0);
        d.gryint = 0;
        d.xsanz = 0;
        // Nothing of the last source's fit outlives it: a channel that gets no data shows none.
        d.gr.para.fill(0);
        d.gr.chisquare = 0;
        d.gr.esd = d.gr.esdl = d.gr.esdr = d.gr.my = d.gr.SEM = 0;
        d.gr.SDn = 0;
        d.stat = stat_rec{};
        d.curpos = {0, 2000};
        d.prunder = d.prin = d.prover = 0;
        for (auto* v :
             {&d.xw, &d.yh, &d.xw_shift, &d.xws, &d.yp, &d.yp1, &d.yp2, &d.yp3, &d.gausspara})
            v->clear();
    }
    if (callbackset && callbackprocvar) callbackprocvar();
    histmx = 1;
    histmy = 1;
    // Stays 0 when no channel delivers data. refresh_it and get_balkenwidth test for this before
    // they divide by it or draw.
    chw = 0;
    const float fak = float(ev_xsizefak->value());
    for (int n = 1; n <= 3; ++n) {
        dat_rec& d = ch(n);
        d.an = d.datanz > 0;
        if (!d.an) continue;
        colbrush[size_t(n)] = d.col;
        // Scaling in place is right just once per load. It relies on the records having been
        // emptied and refilled above; repeated on the same data, a factor of 2 would become 4.
        for (float& x : d.xw) x *= fak;
        for (int32_t i = 0; i < d.datanz; ++i) {
            // The present maximum is also the fallback, so a value that no integer can hold leaves
            // the maximum as it was.
            histmx = std::max(histmx, sys::toIntOr(std::nearbyint(d.xw[size_t(i)]), histmx));
            histmy = std::max(histmy, sys::toIntOr(std::nearbyint(d.yh[size_t(i)]), histmy));
        }
        set_gauss_daten(d);
        // One class width serves the whole window. With several channels it is that of the last
        // one holding data, so the bar width and the shift fit all of them only if their classes
        // are equally wide.
        chw = float(d.gr.dx);
        const float last = d.xw[size_t(d.datanz - 1)];
        // At most the largest size times the largest factor (2000 µm x 1000).
        d.xsanz = last > 0 ? sys::toIntIn<int32_t>(std::ceil(last), 0, 2'000'000).value_or(0) : 0;
        d.xw_shift.assign(size_t(d.datanz), 0.0f);
        // The fitted curves are sampled at whole sizes from 0 on, independent of the classes of
        // the histogram. With a last size of 250.5, xsanz is 251 and the grid runs from 0 to 250.
        // All five arrays must keep this length, since refresh_it hands xsanz to the scope as the
        // count for each.
        for (auto* v : {&d.xws, &d.yp, &d.yp1, &d.yp2, &d.yp3}) v->assign(size_t(d.xsanz), 0.0f);
        for (int32_t i = 0; i < d.xsanz; ++i) d.xws[size_t(i)] = float(i);
        check_datarr(d);
    }
    // A quarter of a class. refresh_it moves channel 1 left by it and channel 3 right: with a
    // class width of 20, the class at 100 is drawn at 95, 100 and 105, so the bars stand side by
    // side.
    xoff = cb_xshift->Checked() ? chw / 4 : 0;
    // The x axis ends at the largest bound in the range edits, not at the largest size in the
    // data: with upper bounds of 800, 2000 and 500 it runs to 2000.
    double mx = 0;
    for (int n = 1; n <= 3; ++n)
        mx = std::max({mx, evp_range(n)->getvalue(1), evp_range(n)->getvalue(2)});
    histmx = int32_t(std::nearbyint(mx));
    evp_rangevaluechanged(nullptr);
}

// Copies the edits into the records and evaluates. change blocks calls that arise from the edits
// while it works; callers also set it to alter several edits and then evaluate once.
void Tf_gausshist::evp_rangevaluechanged(ui::TObject*) {
    if (change) return;
    change = true;
    for (int n = 1; n <= 3; ++n) {
        Tevp* e = evp_range(n);
        // A colour of 0 is what source_get leaves in a channel without a source; its edits then
        // keep the colours they have.
        if (ch(n).col != 0) {
            e->setcolor(1, ch(n).col);
            e->setcolor(2, ch(n).col);
        }
        ch(n).bereich = {e->getvalue(1), e->getvalue(2)};
    }
    change = false;
    // A range altered during a running evaluation is stored, but it starts no second evaluation
    // inside the first.
    if (!evaluating) update_it();
}

// Evaluates the loaded data without fetching them again. The order counts: the first refresh_it
// enables the show boxes that the fitting loop tests, the statistics come before the fits, and the
// second refresh_it draws the curves just computed.
void Tf_gausshist::update_it() {
    if (!fis_init) return;
    refresh_it();
    gauss_modes m = modes();
    // The calculation gets a pointer to this copy of the caption, and the control is updated once
    // at the end.
    std::string label = l_rechtsoben->Caption();
    m.l_rechtsoben = &label;
    for (int n = 1; n <= 3; ++n) {
        dat_rec& d = ch(n);
        if (d.datanz > 0)
            d.stat = calc_stat(d, std::nearbyint(m.evp_quantil2[0]),
                               std::nearbyint(m.evp_quantil2[1]), chw);
    }
    evaluating = true;
    b_cancelfit->SetEnabled(true);
    // Cleared before each run, otherwise the cancel of an earlier run would still be set when this
    // one starts.
    cancel_calc = false;
    for (int n = 1; n <= 3; ++n) {
        dat_rec& d = ch(n);
        // A channel that is switched off is not fitted, though its statistics were computed above.
        if (!cb_show(n)->Enabled() || !cb_show(n)->Checked() || !check_datarr(d)) continue;
        calc_grs(d, n, m.rg_function, true, m);
        show_daten(d, m);
    }
    b_cancelfit->SetEnabled(false);
    evaluating = false;
    l_rechtsoben->SetCaption(label);
    refresh_it();
    // Has to follow refresh_it, whose fill_table puts the cursors at the range bounds; redraw
    // moves them to curpos.
    redraw();
}

// Nothing is reset between the two passes, so the second starts from the records as the first left
// them. The memo is cleared once, ahead of both.
void Tf_gausshist::recalc_it(ui::TObject*) {
    Memo1->Lines().Clear();
    update_it();
    update_it();
}

// source_get normally evaluates on its own through evp_rangevaluechanged; the call after it brings
// the plot up to date even when that step was held back by one of the flags.
void Tf_gausshist::b_refreshClick(ui::TObject*) {
    source_get();
    refresh_it();
}

// The reload discards the results of a channel that was just switched off, and recalc_it then fits
// the channels that are still shown.
void Tf_gausshist::cb_showClick(ui::TObject*) {
    b_refreshClick(nullptr);
    recalc_it(nullptr);
}

void Tf_gausshist::b_resetrangeClick(ui::TObject*) {
    // Holds the handler back during the six changes, so the reset leads to one evaluation instead
    // of up to six.
    change = true;
    for (int n = 1; n <= 3; ++n) {
        evp_range(n)->setvalue(1, 0);
        evp_range(n)->setvalue(2, 2000);
    }
    change = false;
    evp_rangevaluechanged(nullptr);
    for (dat_rec& d : datarr) set_gauss_daten(d);
}

// Just raises a flag for the running calculation to notice. The button stays disabled until the
// next update_it, so one run is cancelled at most once.
void Tf_gausshist::b_cancelfitClick(ui::TObject*) {
    cancel_calc = true;
    b_cancelfit->SetEnabled(false);
}

void Tf_gausshist::b_closeClick(ui::TObject*) {
    Hide();
}

void Tf_gausshist::FormResize(ui::TObject*) {
    p_right->SetWidth(std::max(240, tablewidth));
    Memo1->SetAlign(ui::alClient);
}

// Returns the width of a bar in pixels: plot width divided by the number of classes shown. With
// 800 pixels, a shown range of 2000 and classes of 20 there are 100 classes of 8 pixels; with the
// x-shift each gets a quarter, 2 pixels. Without data the last width is returned. The figures are
// also written into sv_bw.
int32_t Tf_gausshist::get_balkenwidth() {
    if (chw == 0) return balkenwidth;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    scope->ShownRange(x0, x1, y0, y1);
    const double w = scope->PlotArea().Right - scope->PlotArea().Left;
    const double s = x1 - x0;
    const double f = cb_xshift->Checked() ? 4 : 1;
    const double bw = w / (s / chw * f);
    // A shown range of zero makes the quotient infinite or not a number. The test catches this
    // before the conversion to an integer, which would be undefined, and uses 100.
    balkenwidth = std::isfinite(bw) && std::fabs(bw) < 1e6 ? int32_t(std::nearbyint(bw)) : 100;
    sv_bw->settext(0, "width  bw|chw");
    sv_bw->settext(1, std::to_string(int64_t(w)));
    sv_bw->settext(
        2, std::to_string(balkenwidth) + " | " + std::to_string(int64_t(std::nearbyint(chw))));
    return balkenwidth;
}

// Brings plot, show boxes and table in line with the records without fitting anything. Channels
// without data are cleared first, so curves of an earlier source do not stay on screen.
void Tf_gausshist::refresh_it() {
    // The plot and the table keep nothing of a channel without data.
    for (int k = 1; k <= 3; ++k) {
        const dat_rec& d = ch(k);
        if (chw != 0 && d.gryint != 0 && d.datanz > 0) continue;
        for (int j : {k - 1, k + 2, k + 5, k + 8, k + 11, k + 14}) {
            scope->Channels(j).Clear();
            scope->Channels(j).SetVisible(false);
        }
        for (int c = 2 * k - 2; c <= 2 * k - 1; ++c) scope->Cursors(c).Visible = false;
    }
    // The table is filled even without data, because that is what blanks the figures of the last
    // source.
    if (chw == 0) {
        fill_table();
        scope->Touch();
        return;
    }
    for (int n = 1; n <= 3; ++n) {
        dat_rec& d = ch(n);
        d.an = d.datanz > 0;
        cb_show(n)->SetEnabled(d.an);
        // From here on an means that the channel has data and its box is ticked. fill_table and
        // redraw skip a channel where it is false.
        d.an = d.an && cb_show(n)->Checked();
    }
    // Must come before the channels are styled, as it sets the balkenwidth used as line width of
    // the bars.
    get_balkenwidth();
    const bool fit = cb_fit->Checked(), single = cb_single->Checked();
    for (int k = 1; k <= 3; ++k) {
        dat_rec& d = ch(k);
        if (d.gryint == 0 || d.datanz <= 0) continue;
        for (int32_t i = 0; i < d.datanz && size_t(i) < d.xw_shift.size(); ++i)
            d.xw_shift[size_t(i)] = float(k - 2) * xoff + d.xw[size_t(i)];
        const char* names[6] = {"hist", "peak1", "peak2", "peak3", "all peak", "boxplot"};
        const int idx[6] = {k - 1, k + 2, k + 5, k + 8, k + 11, k + 14};
        for (int j = 0; j < 6; ++j) {
            ui::TScopeChannel& c = scope->Channels(idx[j]);
            c.SetName(names[j]);
            c.SetColor(d.col);
            c.SetStyle(j == 0 ? ui::slBars : ui::slLine);
            c.SetLineWidth(j == 0 ? std::max(1, balkenwidth) : j == 5 ? 2 : 1);
            c.SetPointSize(0);
        }
        const bool shown = cb_show(k)->Checked() && cb_show(k)->Enabled();
        scope->Channels(k - 1).SetVisible(shown && d.an);
        scope->Channels(k + 14).SetVisible(shown && d.an);
        for (int j = 1; j <= 4; ++j) scope->Channels(idx[j]).SetVisible(shown && fit && d.an);
        cb_show(k)->Font().SetColor(d.col);
        for (int c = 2 * k - 2; c <= 2 * k - 1; ++c) {
            scope->Cursors(c).Color = d.col;
            scope->Cursors(c).Visible = d.an;
        }
        // Provisional positions across the whole axis; for a shown channel fill_table replaces
        // them with the bounds of its range.
        scope->SetCursorPosition(2 * k - 2, 0);
        scope->SetCursorPosition(2 * k - 1, histmx);
    }
    const double Y = scope->YAxis().Max();
    const double dd = Y / 100, T = Y - dd;
    for (int k = 1; k <= 3; ++k) {
        dat_rec& d = ch(k);
        if (d.gryint == 0 || d.datanz <= 0) continue;
        const size_t n = size_t(d.datanz);
        scope->Channels(k - 1).SetXYData(d.xw_shift.data(), d.yh.data(),
                                         std::min(n, d.xw_shift.size()));
        const size_t xs = size_t(d.xsanz);
        scope->Channels(k + 2).SetXYData(d.xws.data(), d.yp1.data(), xs);
        scope->Channels(k + 5).SetXYData(d.xws.data(), d.yp2.data(), xs);
        scope->Channels(k + 8).SetXYData(d.xws.data(), d.yp3.data(), xs);
        scope->Channels(k + 11).SetXYData(d.xws.data(), d.yp.data(), xs);
        // The box plots hang below the top of the plot in steps of three hundredths of its height.
        // For an axis up to 100 they start at 99, 96 and 93; each reaches two units down, so they
        // do not overlap.
        const double y0 = T - 3.0 * (k - 1) * dd;
        const stat_rec& s = d.stat;
        // The box is drawn in one stroke: around the rectangle from q25 to q75, back along its top
        // to the median, down through the box, along the bottom to the mean and one step further
        // down as the mark of the mean.
        const std::vector<double> bx{s.q25, s.q25, s.q75,  s.q75, s.q25,
                                     s.q50, s.q50, s.mean, s.mean};
        const std::vector<double> by{y0, y0 - dd, y0 - dd, y0,         y0,
                                     y0, y0 - dd, y0 - dd, y0 - 2 * dd};
        scope->Channels(k + 14).SetXYData(bx, by);
        set_gauss_daten(d);
        d.gr.text = "Channel" + std::to_string(k);
        // Takes back the visibility set above for the three single peaks unless single is chosen;
        // the sum curve is not affected.
        for (int j : {k + 2, k + 5, k + 8})
            scope->Channels(j).SetVisible(single && d.an && fit && cb_show(k)->Checked());
        // The histogram changes from bars to points here, overriding the style set above, so the
        // bars do not cover the single peaks.
        if (single) {
            scope->Channels(k - 1).SetStyle(ui::slPoints);
            scope->Channels(k - 1).SetPointSize(3);
            scope->Channels(k - 1).SetLineWidth(1);
        }
        scope->Channels(k + 11).SetLineWidth(4);
    }
    scope->XAxis().SetAutoScale(false);
    scope->YAxis().SetAutoScale(false);
    scope->XAxis().SetRange(0, histmx);
    // Rounds up to the next ten and leaves headroom even at a full ten: a maximum of 47 gives 50,
    // and 50 gives 60.
    scope->YAxis().SetRange(0, (std::trunc(histmy / 10.0) + 1) * 10);
    // The choice of the second mean applies to the fit with six parameters, entry 2 of
    // rg_function.
    rg_my->SetEnabled(rg_function->ItemIndex() == 2);
    fill_table();
    scope->Touch();
}

void Tf_gausshist::set_fitted(bool volume) {
    fitted_volume = volume;
    SetCaption(volume ? "gauss fit: Volume histogram in nl" : "gauss fit: Number histogram");
}

// Writes the row names of the chosen layout, blanks all value cells and then fills the columns of
// the shown channels. Rows 1 to 9 are the same in all layouts. Rows 5, 10, 15 and 20 are the ones
// draw_cell paints as bands, so a new layout should keep its headings there.
void Tf_gausshist::fill_table() {
    colgrid->SetRowCount(35);
    const int layout = rg_colgrid->ItemIndex();
    // Rounded in the same way as in update_it, so the names match the percentiles that were
    // computed. The fields q25 and q75 hold whatever is set here: with 10 and 90, the row named
    // Q10 shows q25.
    const int lq = int(std::nearbyint(evp_quantil2->getvalue(1))),
              uq = int(std::nearbyint(evp_quantil2->getvalue(2)));
    const std::string lo = std::to_string(lq), up = std::to_string(uq);
    std::vector<std::string> labels(35);
    for (int r = 1; r < 35; ++r) labels[size_t(r)] = colgrid->Cells(0, r);
    const char* common[10] = {"",
                              "Begin",
                              "End",
                              "Count",
                              "chi\xB2",
                              "peak1",
                              "\xB5"
                              "1",
                              "Error1 %",
                              "sigma1",
                              "Amp1"};
    for (int r = 1; r <= 9; ++r) labels[size_t(r)] = common[r];
    auto set = [&](int r, const std::string& s) { labels[size_t(r)] = s; };
    if (layout == 0) {
        const char* v1[] = {"peak2",
                            "\xB5"
                            "2",
                            "Error2 %",
                            "sigma2",
                            "Amp2",
                            "peak3",
                            "\xB5"
                            "3",
                            "Error3 %",
                            "sigma3",
                            "Amp3",
                            "Quantile",
                            "mean [\xB5m]",
                            "Q50 [\xB5m]",
                            "error [%]"};
        for (int r = 10; r <= 23; ++r) set(r, v1[r - 10]);
        set(24, "Q" + lo + "[\xB5m]");
        set(25, "Q" + up + "[\xB5m]");
        set(26, "Delta R-L [\xB5m]");
    } else if (layout == 1) {
        set(11, "My");
        set(12, "SDn");
        set(13, "ESD");
        set(14, "ESD %");
        set(16, "SEM");
        set(17, "SEM %");
        set(21, "ESD");
        set(22, "ESD L");
        set(23, "ESD R");
    } else {
        for (int r = layout == 2 ? 11 : 10; r < 35; ++r) set(r, "");
        if (layout == 2) {
            const char* v[] = {"Area",   "FWHW \xB5m", "FWHW %",  "UG \xB5m",  "OG \xB5m",
                               "Ranges", "In %",       "Under %", "Over %test"};
            for (int r = 10; r <= 18; ++r) set(r, v[r - 10]);
        } else {
            set(10, "Stat2");
            set(11, "\xB5=Mean");
            set(12, "Q50 \xB5m");
            set(13, "Q" + lo + " \xB5m");
            set(14, "Q" + up + " \xB5m");
            set(16, "QL \xB5m");
            set(17, "QR \xB5m");
            set(18, "QL %");
            set(19, "QR %");
            set(21, "QW %");
        }
    }
    for (int r = 1; r < 35; ++r) {
        colgrid->SetCells(0, r, labels[size_t(r)]);
        for (int c = 1; c <= 3; ++c) colgrid->SetCells(c, r, "");
    }
    for (int k = 1; k <= 3; ++k) {
        dat_rec& d = ch(k);
        if (d.datanz <= 0 || !d.an) continue;
        scope->SetCursorPosition(2 * k - 2, d.bereich[0]);
        scope->SetCursorPosition(2 * k - 1, d.bereich[1]);
        // The parameters lie in threes, one group per peak: sigma, mean, amplitude. Peak 1 is p[0]
        // to p[2], peak 2 is p[3] to p[5] and peak 3 is p[6] to p[8].
        const auto& p = d.gr.para;
        const stat_rec& s = d.stat;
        auto cell = [&](int r, const std::string& v) { colgrid->SetCells(k, r, v); };
        // Sigma as a percentage of the mean, so 15 at a mean of 300 gives 5.0. A mean of 0, as in
        // a peak that was not fitted, shows a dash instead of a division by zero.
        auto err = [&](double sigma, double mu) {
            return mu == 0 ? std::string("-") : fixed(sigma * 100 / mu, 4, 1);
        };
        cell(1, fixed(d.bereich[0], 4, 0));
        cell(2, fixed(d.bereich[1], 4, 0));
        cell(3, fixed(s.count, 4, 0));
        cell(4, fixed(d.gr.chisquare, 4, 1));
        cell(6, formatfloat("####.#", p[1]));
        cell(7, err(p[0], p[1]));
        cell(8, fixed(p[0], 3, 2));
        cell(9, fixed(p[2], 4, 1));
        // Area under the first Gauss curve, the square root of 2 pi times amplitude times sigma:
        // an amplitude of 10 and a sigma of 20 give about 501.3.
        const double area1 = std::sqrt(std::numbers::pi / 2) * 2 * p[2] * p[0];
        if (layout == 0) {
            cell(10, fixed(area1, 4, 1));
            cell(11, fixed(p[4], 4, 1));
            cell(12, err(p[3], p[4]));
            cell(13, fixed(p[3], 4, 1));
            cell(14, fixed(p[5], 4, 1));
            cell(16, fixed(p[7], 4, 1));
            cell(17, err(p[6], p[7]));
            cell(18, fixed(p[6], 4, 1));
            cell(19, fixed(p[8], 4, 1));
            cell(21, fixed(s.mean, 4, 1));
            cell(22, fixed(s.q50, 4, 1));
            cell(23, s.q50 == 0 ? std::string("-") : fixed((s.q75 - s.q25) / s.q50 * 100, 4, 1));
            cell(24, fixed(s.q25, 4, 1));
            cell(25, fixed(s.q75, 4, 1));
            // The distance from the median to the upper percentile minus that to the lower one, a
            // measure of skew. For 80, 100 and 130 it is 30 - 20 = 10; a symmetric distribution
            // gives 0.
            cell(26, fixed(s.q25 + s.q75 - 2 * s.q50, 4, 1));
        } else if (layout == 1) {
            const gauss_rec& g = d.gr;
            cell(10, fixed(area1, 4, 1));
            cell(11, fixed(g.my, 4, 1));
            cell(12, fixed(g.SDn, 4, 1));
            cell(13, fixed(g.esd, 4, 1));
            cell(14, g.my == 0 ? std::string("-") : fixed(g.esd * 100.0 / g.my, 4, 1));
            cell(16, fixed(g.SEM, 4, 1));
            cell(17, g.my == 0 ? std::string("-") : fixed(g.SEM * 100.0 / g.my, 4, 1));
            cell(21, fixed(g.esd, 4, 1));
            cell(22, fixed(g.esdl, 4, 1));
            cell(23, fixed(g.esdr, 4, 1));
        } else if (layout == 2) {
            // Full width of the Gauss curve at half its height, about 2.355 times sigma: a sigma
            // of 20 gives 47.
            const double fwhw = std::sqrt(4 * std::log(4.0)) * p[0];
            cell(10, fixed(area1, 4, 1));
            cell(11, formatfloat("###0", fwhw));
            cell(12, p[1] == 0 ? std::string("-") : formatfloat("###0", fwhw * 100 / p[1]));
            cell(13, formatfloat("###0", d.curpos[0]));
            cell(14, formatfloat("###0", d.curpos[1]));
            cell(16, formatfloat("##0.0", d.prin));
            cell(17, formatfloat("##0.0", d.prunder));
            cell(18, formatfloat("##0.0", d.prover));
        } else {
            cell(11, formatfloat("####", p[1]));
            cell(12, formatfloat("###0", s.q50));
            cell(13, formatfloat("###0", s.q25));
            cell(14, formatfloat("###0", s.q75));
            cell(16, formatfloat("###0", s.q50 - s.q25));
            cell(17, formatfloat("###0", s.q75 - s.q50));
            // With a median of 0 these cells stay blank, as they were cleared above. For
            // percentiles of 80 and 130 around a median of 100 they show 20, 30 and 50.
            if (s.q50 != 0) {
                cell(18, fixed((s.q50 - s.q25) * 100 / s.q50, 4, 1));
                cell(19, fixed((s.q75 - s.q50) * 100 / s.q50, 4, 1));
                cell(21, fixed((s.q75 - s.q25) * 100 / s.q50, 4, 1));
            }
        }
    }
    // Has to come after the cells are written, because it measures their text.
    fit_columns();
    colgrid->Repaint();
}

void Tf_gausshist::fit_columns() {
    // Each column as wide as its widest text, drawn bold as the header and band rows are: a
    // value cut at its exponent ("2.296E" of "2.296E+04") reads as another number.
    ui::TCanvas& cv = colgrid->Canvas();
    cv.Font().Assign(colgrid->Font());
    cv.Font().SetStyle(ui::fsBold);
    int total = 0;
    for (int c = 0; c < colgrid->ColCount(); ++c) {
        int w = c == 0 ? 70 : 54;
        for (int r = 0; r < colgrid->RowCount(); ++r)
            w = std::max(w, cv.TextWidth(colgrid->Cells(c, r)) + 6);
        colgrid->SetColWidths(c, w);
        total += w + 1;
    }
    // The panel takes the table with the page's border and the grid's scroll bar.
    tablewidth = total + 32;
    // At the smallest widths the columns add up to 70 + 3 * 54 and four separating pixels, 236,
    // which makes the panel 268 wide. Longer values widen it, and FormResize applies the same
    // width again.
    p_right->SetWidth(std::max(240, tablewidth));
}

// Default drawing is switched off for this grid, so background and text both have to be painted
// here. The column colours come from source_get, the font colours from redraw; a change to either
// shows at the next repaint.
void Tf_gausshist::draw_cell(int c, int r, const ui::TRect& rect) {
    ui::TCanvas& cv = colgrid->Canvas();
    const bool band = r == 5 || r == 10 || r == 15 || r == 20;
    cv.Brush().Color = r == 0 ? ui::clBtnFace : band ? ui::clWhite : colbrush[size_t(c)];
    cv.FillRect(rect);
    cv.Font().SetColor(r == 0 || band ? ui::clBlack : colfont[size_t(c)]);
    cv.Font().SetStyle(ui::TFontStyles(band || r == 0 ? ui::fsBold : 0));
    cv.TextRect(rect, rect.Left + 2, rect.Top + 1, colgrid->Cells(c, r));
}

// Finishes an evaluation: puts the cursors at the limits in curpos, while the rows Begin and End
// keep the bounds of the range, and sets the font colours before the grid is repainted.
void Tf_gausshist::redraw() {
    for (int k = 1; k <= 3; ++k) {
        dat_rec& d = ch(k);
        if (d.gryint == 0 || d.datanz <= 0 || !d.an) continue;
        scope->SetCursorPosition(2 * k - 2, d.curpos[0]);
        scope->SetCursorPosition(2 * k - 1, d.curpos[1]);
        colgrid->SetCells(k, 1, fixed(d.bereich[0], 4, 0));
        colgrid->SetCells(k, 2, fixed(d.bereich[1], 4, 0));
        colfont[size_t(k)] = cb_inverscolor->Checked() ? ui::clWhite : ui::clBlack;
    }
    colgrid->Repaint();
    scope->Touch();
}

// col1 is the background of the plot, col2 is used for both font and grid and so has to contrast
// with it.
void Tf_gausshist::set_colors(ui::TColor col1, ui::TColor col2) {
    scope->SetPlotColor(col1);
    scope->Font().SetColor(col2);
    scope->SetGridColor(col2);
    scope->Touch();
}

void Tf_gausshist::bsw_colorsClick(ui::TObject*) {
    if (bsw_colors->Down())
        set_colors(ui::clWhite, ui::clBlack);
    else
        set_colors(ui::clBlack, ui::clWhite);
}

// Writes what the scope holds, so sizes include the size factor and any x-shift, and channels that
// are switched off are written too. Returns false when the file cannot be created.
bool Tf_gausshist::export_hst(const std::string& filename) {
    std::vector<double> x;
    std::array<std::vector<double>, 3> y;
    size_t n = 0;
    for (int k = 0; k < 3; ++k) n = std::max(n, scope->Channels(k).Count());
    x.assign(n, 0);
    for (auto& v : y) v.assign(n, 0);
    for (int k = 0; k < 3; ++k) {
        const ui::TScopeChannel& c = scope->Channels(k);
        // The file has one size column for all channels. Where several have a point in the same
        // row, the last one sets the size; a channel with fewer points is filled up with zeros.
        for (size_t i = 0; i < c.Count(); ++i) {
            x[i] = c.XAt(i);
            y[size_t(k)][i] = c.YAt(i);
        }
    }
    o_fchar f;
    if (!f.fnew(filename)) return false;
    f.fwriteln("x1 ; y1 ; x2 ; y2");
    for (size_t i = 0; i < n; ++i) {
        std::string line;
        // The decimal point is fixed, so the file does not depend on the regional settings.
        for (double v : {x[i], y[0][i], y[1][i], y[2][i]})
            line += floatToStrFixed(v, 6, 3, '.') + " ; ";
        f.fwriteln(line);
    }
    f.fclose();
    return true;
}

void Tf_gausshist::b_exportClick(ui::TObject*) {
    if (!mvtools::SaveDialog || !mvtools::SaveDialog->Execute()) return;
    const std::string name = changeFileExt(mvtools::SaveDialog->FileName, ".hst");
    if (!export_hst(name))
        uf_def::mymessage(false, false, "Error !!!", "File could not be written: " + name,
                          ui::mtError, ui::mbOK);
}

// Reads into local arrays and replaces the imported data only after the whole file was accepted.
// On any failure it returns false and an import already in force keeps its data.
bool Tf_gausshist::import_hst(const std::string& filename) {
    std::ifstream in(filename, std::ios::binary);
    if (!in) return false;
    std::vector<float> x(imp_maxlines), y1(imp_maxlines), y2(imp_maxlines), y3(imp_maxlines);
    std::string line;
    // The first line is the heading and is skipped.
    std::getline(in, line);
    int32_t rows = 0;
    double counts[3] = {0, 0, 0};
    bool more = true;
    // The loop tests at its end, so a file with nothing after the heading gives one row of zeros.
    // Looking ahead for the end of the file keeps the final line break from adding an empty row.
    do {
        if (!std::getline(in, line)) line.clear();
        // The file is opened in binary mode, so the carriage return of a Windows line end is still
        // there.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Tested after a further line was found and before anything is stored: a file with exactly
        // imp_maxlines rows is accepted, and one more row ends the loop without writing past the
        // arrays.
        if (rows == imp_maxlines) {
            more = false;
            break;
        }
        // A size beyond the histograms' 2000 µm or a count no integer holds is unreadable.
        const double v[4] = {field_number(line), field_number(line), field_number(line),
                             field_number(line)};
        // The statistics visit every counted bubble, so the counts of a channel are bounded.
        bool readable = std::isfinite(v[0]) && std::fabs(v[0]) <= imp_maxsize;
        // Adds up each channel over all rows. Negative counts add nothing; otherwise they would
        // lower the sum and let later rows pass the limit.
        for (int k = 1; k < 4; ++k) {
            readable = readable && sys::toInt<int32_t>(v[k]).has_value();
            counts[k - 1] += readable ? std::max(0.0, v[k]) : 0.0;
            readable = readable && counts[k - 1] <= imp_maxcount;
        }
        if (!readable) {
            uf_def::mymessage(
                false, false, "Error !!!",
                "Line " + std::to_string(rows + 2) + " holds a value out of range: " + filename,
                ui::mtError, ui::mbOK);
            return false;
        }
        x[size_t(rows)] = float(v[0]);
        y1[size_t(rows)] = float(v[1]);
        y2[size_t(rows)] = float(v[2]);
        y3[size_t(rows)] = float(v[3]);
        ++rows;
    } while (in.peek() != std::char_traits<char>::eof() && in.good());
    // Tells a read error from the normal end of the file; a file read in part is not taken over.
    if (in.bad()) return false;
    if (!more) {
        uf_def::mymessage(
            false, false, "Error !!!",
            "The file holds more than " + std::to_string(imp_maxlines) + " lines: " + filename,
            ui::mtError, ui::mbOK);
        return false;
    }
    for (auto* v : {&x, &y1, &y2, &y3}) v->resize(size_t(rows));
    imp_x = std::move(x);
    imp_y1 = std::move(y1);
    imp_y2 = std::move(y2);
    imp_y3 = std::move(y3);
    imp_datanz = rows;
    return true;
}

void Tf_gausshist::b_importClick(ui::TObject*) {
    if (mvtools::OpenDialog && mvtools::OpenDialog->Execute() &&
        fileExists(mvtools::OpenDialog->FileName) && import_hst(mvtools::OpenDialog->FileName)) {
        // Saved only when no import is active. A second import would otherwise store imp_source as
        // the source to go back to, and the original one would be lost.
        if (!impact) {
            imptemp_callbackprocvar = callbackprocvar;
            imptemp_callbackset = callbackset;
        }
        cb_import->SetEnabled(true);
        // If setting the tick calls cb_importClick, that handler returns because the box is
        // checked, so the new import is not undone.
        cb_import->SetChecked(true);
        b_refresh->SetEnabled(false);
        impact = true;
        callbackprocvar = &imp_source;
        callbackset = true;
    }
    // Runs after a cancelled dialog or a failed import too, and then simply reloads the source in
    // force.
    b_refreshClick(nullptr);
}

// Acts only when the box of an active import is unticked. The saved source is put back before the
// refresh, which then loads from it; after that the box stays disabled until the next import.
void Tf_gausshist::cb_importClick(ui::TObject*) {
    if (!impact || cb_import->Checked()) return;
    for (auto* v : {&imp_x, &imp_y1, &imp_y2, &imp_y3}) v->clear();
    imp_datanz = 0;
    callbackprocvar = imptemp_callbackprocvar;
    callbackset = imptemp_callbackset;
    cb_import->SetEnabled(false);
    b_refresh->SetEnabled(true);
    impact = false;
    b_refreshClick(nullptr);
}

// The picture is taken while the form is still visible, and the form is hidden during printing.
// Show comes last and unconditionally, so the window returns even when no picture could be taken.
void Tf_gausshist::m_printClick(ui::TObject*) {
    Repaint();
    ui::TBitmap picture;
    // In memory: the patient's histogram never lies in a file on its way to the printer.
    const bool taken = Grab(picture);
    Hide();
    if (taken) mv_special::myprint_bmp(picture);
    Show();
}
