/*
 * Shows a modal dialog that exports the current measurement to an Excel workbook, with an optional
 * text file of histograms per second, or starts the PDF report. The Excel button builds the file
 * name, remembers the measurement screen, has write_excel fill the two sheets and then puts the
 * screen back. That order matters, because the histogram sheet gets its region values by switching
 * the live screen into region mode. Failures come back as small number codes, which the click
 * handler turns into one message. The sheet writers share the channel counter i.
 */
#include "uf_export.h"

#include <array>
#include <filesystem>
#include <stdexcept>

#include "colours.h"
#include "exportwindow.h"
#include "h_libMorvaIO.h"
#include "mv_files.h"
#include "mv_omess.h"
#include "mv_oreg.h"
#include "mv_ostrings.h"
#include "mvtools.h"
#include "mymessage.h"
#include "sys.h"
#include "u_fileconvert.h"
#include "u_scopes.h"
#include "uc_db.h"
#include "uc_trx.h"
#include "uc_vexdatacalc.h"
#include "uf_comments.h"
#include "uf_main.h"
#include "uf_mess.h"
#include "uf_report.h"
#include "ut_quen.h"
#include "ut_trx.h"

// Null while there is no form. The destructor clears it if it points to the form being destroyed,
// so the check in fill_export_show stays valid.
Tf_export* f_export = nullptr;

// Put into export_show_entry at the end of this file during static initialisation, so the dialog
// can be opened through that entry. It does nothing as long as no form exists.
static void fill_export_show() {
    if (f_export) f_export->ShowModal();
}

namespace {

// The channel number whose block is being written (shared by the sheet writers).
int32_t i = 0;

namespace fs = std::filesystem;

// The board channel that holds channel number k: the last in slot order, else the first.
Tvexdatacalc* channel_for(const TTrx* engine, int32_t k) {
    if (!engine) return nullptr;
    Tvexdatacalc* found = nullptr;
    // The loop does not stop at the first match, so a later slot wins: with channel numbers 0, 1,
    // 0 in the slots, k = 0 gives slot 2.
    for (Tvexdatacalc* c : engine->boardchannels)
        if (c && c->vex && c->vex->rnr.chanr == k) found = c;
    return found ? found : engine->boardchannels[0];
}
// Finds the slot by comparing pointers, since the histogram rows are indexed by board slot and not
// by channel number. A channel that is not found counts as slot 0.
int32_t slot_of(const TTrx* engine, const Tvexdatacalc* c) {
    for (int32_t s = 0; s < 3; ++s)
        if (engine && engine->boardchannels[size_t(s)] == c) return s;
    return 0;
}
// Needs a channel with a vex; typ_of is the form that accepts null and then answers 0.
const r_probe& probe_of(const Tvexdatacalc* c) {
    return c->vex->rheaderakt.headerprobe;
}
// In the sheets, 1 means a probe with bubble values and 2 one with flow alone. Other values,
// including the 0 for an absent channel, get no value columns.
int32_t typ_of(const Tvexdatacalc* c) {
    return c && c->vex ? probe_of(c).typ : 0;
}
// Channels count from 0 inside and from 1 in headings, so k = 0 gives "Cha1 ".
std::string prefix(int32_t k) {
    return "Cha" + std::to_string(k + 1) + " ";
}
// Curves may be shorter than the time axis; a second outside the vector reads as 0.
float at(const std::vector<float>& v, int32_t s) {
    return s >= 0 && size_t(s) < v.size() ? v[size_t(s)] : 0.0f;
}

// The text passes through printable on its way, so a letter outside plain ASCII shows as "#" in
// the sheet.
void cell(int32_t row, int32_t col, const std::string& text) {
    h_libMorvaIO::XlsWriteStringData(uint32_t(row), uint32_t(col), text);
}
void number(int32_t row, int32_t col, float v, const std::string& format = "") {
    h_libMorvaIO::XlsWriteNumericData(uint32_t(row), uint32_t(col), v, format);
}
std::string fixed(double v, int precision, int digits) {
    return floatToStrFixed(v, precision, digits, '.');
}

// What the measurement screen shows: total or one-second values, zoom or region mode, the
// cursors and each channel's current values. The workbook's histogram sheet walks the region
// mode and the text export every single second; afterwards the screen is put back.
struct ScreenView {
    // Set only after everything has been read. restore_view does nothing without it, so default
    // values are not forced onto the screen.
    bool kept = false;
    int32_t tag = 1;
    bool zoom = false, roi = false;
    std::array<double, 5> cursors{};
    std::array<r_tc, 3> rtc{};
    std::array<r_hidraw, 3> sel{};
};

// Returns an unkept view when a part of the screen is absent or the master scope has fewer than
// five cursors, because positions 0 to 4 are read below. Cursors 3 and 4 are the edges of the
// region.
ScreenView keep_view(const TTrx* engine) {
    ScreenView v;
    ui::TScope* m = Tscopes::master();
    if (!engine || !f_mess || !f_comments || !scopes || !m || m->CursorCount() < 5) return v;
    v.tag = static_cast<int32_t>(f_mess->fr_channelmess1->p_bubvalues->Tag());
    v.zoom = f_mess->b_zoom->Down();
    v.roi = f_mess->b_roi->Down();
    for (int k = 0; k < 5; ++k) v.cursors[size_t(k)] = m->Cursors(k).Position;
    for (size_t k = 0; k < 3; ++k)
        if (const Tvexdatacalc* c = engine->boardchannels[k]) {
            v.rtc[k] = c->rtc;
            v.sel[k] = c->sel_rhidraw;
        }
    v.kept = true;
    return v;
}

// Goes from the outside in: total mode, buttons, cursors, then the channel values. The earlier
// steps run the screen's own handlers, so the kept values are written after them and drawn last.
void restore_view(TTrx* engine, const ScreenView& v) {
    ui::TScope* m = Tscopes::master();
    if (!v.kept || !engine || !f_mess || !f_comments || !scopes || !m) return;
    f_comments->set_totalshow(v.tag);
    f_mess->b_zoom->SetDown(v.zoom);
    f_mess->b_roi->SetDown(v.roi);
    // Both buttons already have their old state here, and the handler gets the one that stood for
    // the old mode.
    scopes->b_zoomroiClick(v.roi ? f_mess->b_roi : f_mess->b_zoom);
    for (int k = 0; k < 5 && k < m->CursorCount(); ++k)
        m->SetCursorPosition(k, v.cursors[size_t(k)]);
    scopes->CursorsPositionChange(m);
    for (size_t k = 0; k < 3; ++k)
        if (Tvexdatacalc* c = engine->boardchannels[k]) {
            c->rtc = v.rtc[k];
            c->sel_rhidraw = v.sel[k];
            c->draw_totalvalues();
        }
    f_mess->Repaint();
}
void progress(const std::string& text) {
    if (mvtools::omessage) mvtools::omessage->show("moment please", text);
}

}  // namespace

namespace uf_export {

std::string datetimestr(double dt) {
    return dateToStr(dt) + " " + timeToStr(dt);
}

// The text is followed by the file name in the message. Code 5 is the sum of 2 and 3, when both
// sheets failed; codes without a case of their own share the histogram text.
std::string result_text(int32_t code) {
    switch (code) {
        case 0:
            return "";
        case 1:
            return "Problems while exporting to: ";
        case 2:
            return "Problems while exporting TC data to: ";
        case 3:
            return "Problems while exporting HST data to: ";
        case 5:
            return "Problems while exporting TC and HST data to: ";
        default:
            return "Problems while exporting TC histograms to: ";
    }
}

}  // namespace uf_export

UI_DEFINE_CLASS(Tf_export, TFautoform, {})

Tf_export::Tf_export(ui::TComponent* owner) : TFautoform(owner) {
    SetName("f_export");
    SetCaption("Export to");
    SetBorderStyle(ui::bsDialog);
    SetPosition(ui::poScreenCenter);
    SetBounds(0, 0, 545, 300);
    SetVisible(false);
    FormCreate();
}

Tf_export::~Tf_export() {
    if (f_export == this) f_export = nullptr;
}

void Tf_export::FormCreate() {
    alles = false;
    // The form is passed as owner, while SetParent decides where a control appears: the label
    // belongs to the form but sits on the panel.
    auto panel = [this](const char* name, const char* title, int left) {
        auto* p = new ui::TPanel(this);
        p->SetName(name);
        p->SetParent(this);
        p->SetBounds(left, 8, 260, 220);
        p->SetCaption("");
        auto* l = new ui::TLabel(this);
        l->SetName(std::string("l_") + name);
        l->SetParent(p);
        l->SetAutoSize(false);
        l->SetBounds(10, 6, 240, 22);
        l->SetCaption(title);
        l->Font().SetSize(11);
        l->Font().SetStyle(ui::fsBold);
        return p;
    };
    auto button = [this](ui::TWinControl* parent, const char* name, const char* caption, int top) {
        auto* b = new ui::TButton(this);
        b->SetName(name);
        b->SetParent(parent);
        b->SetBounds(10, top, 110, 32);
        b->SetCaption(caption);
        return b;
    };
    // Callers place the rows 26 apart (74, 100, 126), which leaves 4 between boxes 22 high.
    auto check = [this](ui::TWinControl* parent, const char* name, const char* caption, bool on,
                        int top) {
        auto* c = new ui::TCheckBox(this);
        c->SetName(name);
        c->SetParent(parent);
        c->SetBounds(10, top, 240, 22);
        c->SetCaption(caption);
        c->SetChecked(on);
        return c;
    };
    p_excel = panel("p_excel", "Excel Sheets", 8);
    b_excel = button(p_excel, "b_excel", "Excel", 34);
    cb_patdata = check(p_excel, "cb_patdata", "save Patient Data", true, 74);
    cb_probedata = check(p_excel, "cb_probedata", "save Probes Data", true, 100);
    cb_alldata = check(p_excel, "cb_alldata", "save additional TC Infos", false, 126);
    mcb_tchist = new Tmcb(this);
    mcb_tchist->SetName("mcb_tchist");
    mcb_tchist->SetParent(p_excel);
    mcb_tchist->SetBounds(10, 152, 240, 24);
    // The panel's box carries the label, so it spans the panel (its own width shows the box
    // alone).
    mcb_tchist->cb->SetAlign(ui::alClient);
    mcb_tchist->cb->SetCaption("TC histograms to ASCII");
    mcb_tchist->SetHint("exports TC histograms (1 sec) to ASCII file");
    mcb_tchist->set_checked(false);
    // Left edge 276 is the first panel's 8 plus its width of 260 plus a gap of 8.
    p_pdf = panel("p_pdf", "PDF Report", 276);
    b_report = button(p_pdf, "b_report", "PDF", 34);
    cb_comments = check(p_pdf, "cb_comments", "with Comment List", true, 74);
    cb_loglist = check(p_pdf, "cb_loglist", "with Log List", true, 100);
    cb_screenshots = check(p_pdf, "cb_screenshots", "with Screenshots", true, 126);
    bs_back = new ui::TButton(this);
    bs_back->SetName("bs_back");
    bs_back->SetParent(this);
    bs_back->SetBounds(8, 236, 528, 40);
    bs_back->SetCaption("Back");
    // Not for the user: xls_tc loads the comments of one second into it and reads the lines back.
    Memo_warn = new ui::TMemo(this);
    Memo_warn->SetName("Memo_warn");
    Memo_warn->SetParent(this);
    Memo_warn->SetVisible(false);

    b_excel->OnClick = [this](ui::TObject* s) { b_excelClick(s); };
    b_report->OnClick = [this](ui::TObject* s) { b_reportClick(s); };
    bs_back->OnClick = [this](ui::TObject* s) { bs_backClick(s); };
    OnShow = [this](ui::TObject*) { FormShow(); };

    SetColor(cback);
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{p_excel, p_pdf}) {
        c->SetColor(ui::clBlack);
        c->Font().SetColor(cfont);
    }
    for (ui::TCheckBox* c : {cb_patdata, cb_probedata, cb_alldata, mcb_tchist->cb, cb_comments,
                             cb_loglist, cb_screenshots}) {
        c->SetColor(ui::clBlack);
        c->Font().SetColor(cfont);
    }
    mcb_tchist->SetColor(ui::clBlack);
    mcb_tchist->Font().SetColor(cfont);
    // The panel titles in the screen's font colour, the buttons like the program's others.
    for (ui::TWinControl* p : {p_excel, p_pdf})
        for (ui::TControl* c : p->ControlList())
            if (auto* l = dynamic_cast<ui::TLabel*>(c)) l->Font().SetColor(cfont);
    for (ui::TButton* b : {b_excel, b_report, bs_back}) {
        b->SetColor(butcol);
        b->Font().SetColor(ui::clBlack);
    }
}

// Follows the panels instead of a fixed number: two panels of 260 plus 25 give 545.
void Tf_export::FormShow() {
    SetClientWidth(p_excel->Width() + p_pdf->Width() + 25);
}

void Tf_export::bs_backClick(ui::TObject*) {
    SetModalResult(ui::mrOk);
    Close();
}

// Returns the full path without an extension; the Excel click adds ".xlsx" and ".txt". Name and
// stamp are converted before anything is measured, since the final length of the stamp decides how
// much room the name has. Without PatDB both stay empty.
std::string Tf_export::get_expname() {
    const std::string program = mvtools::oreg ? mvtools::oreg->programpath : std::string();
    std::string name, stamp;
    if (PatDB) {
        name = PatDB->actpat.Name;
        stamp = "_" + uf_export::datetimestr(PatDB->actrec.MID);
    }
    if (mvtools::ostr)
        for (std::string* s : {&name, &stamp}) {
            *s = mvtools::ostr->kommazupunkt(*s);
            *s = mvtools::ostr->change_char(' ', '_', *s);
            *s = mvtools::ostr->change_char2erlaubt('.', *s);
        }
    // The date and time stay whole; the name takes the room left in a file name with the
    // number an export may add ("_999999") and the longest extension (".xlsx").
    const size_t tail = sys::pathFromCp1252(stamp).string().size() + 7 + 5;
    // A stamp of 20 bytes makes tail 20 + 7 + 5 = 32, leaving kNameMax - 32 for the name. The
    // comparison comes first because the sizes are unsigned, and a tail larger than kNameMax would
    // wrap round to a huge length.
    name = sys::cp1252Fitting(name, sys::kNameMax > tail ? sys::kNameMax - tail : 0);
    return program + Exportdir + "/" + name + stamp;
}

// Advances the caller's row, so successive calls write successive lines.
void Tf_export::write_line4(int32_t& row, const std::string& s0, const std::string& s1,
                            const std::string& s2, const std::string& s3) {
    cell(row, 0, s0);
    cell(row, 1, s1);
    cell(row, 2, s2);
    cell(row, 3, s3);
    ++row;
}

// The name goes to column 0 and the value to the channel's own column. Several channels can thus
// fill the same block of rows, each writing the same names again.
void Tf_export::write_bez(int32_t& row, int32_t col, const std::string& name,
                          const std::string& value) {
    cell(row, 0, name);
    cell(row, col, value);
    ++row;
}

// Writes 14 rows and leaves row on the line after them. PatDB and engine_ must be set, which
// write_excel checks before it creates the sheets.
void Tf_export::xls_headerpatient(int32_t& row) {
    const r_patient& p = PatDB->actpat;
    const r_record& r = PatDB->actrec;
    write_line4(row, "Patient data", "", "", "");
    write_line4(row, "PID", uf_export::datetimestr(r.PID), "", "");
    write_line4(row, "Pident", p.ident, "", "");
    write_line4(row, "name", p.Name, "", "");
    write_line4(row, "dob", p.DOB, "", "");
    write_line4(row, "sex", p.sex, "", "");
    write_line4(row, "Diag", p.diag, "", "");
    write_line4(row, "MID", uf_export::datetimestr(r.MID), "", "");
    write_line4(row, "Mident", r.ident, "", "");
    write_line4(row, "observer", r.observer, "", "");
    write_line4(row, "note", r.note, "", "");
    write_line4(row, "messdat", PatDB->aktmessdat(), "", "");
    write_line4(row, "simulation", engine_->allchavar.simulated ? "-1" : "0", "", "");
    write_line4(row, "abs.Starttime", uf_export::datetimestr(engine_->allchavar.abs_startdatetime),
                "", "");
}

// Writes 12 rows for channel i, with channel 0 in column 1. Both sheet writers add this 12 as a
// number of their own, so a line added here has to be counted there too.
void Tf_export::xls_headerprobes(int32_t& row) {
    const Tvexdatacalc* c = channel_for(engine_, i);
    const r_probe& p = probe_of(c);
    const int32_t col = i + 1;
    write_bez(row, col, "Probes data", "Cha" + std::to_string(i + 1));
    write_bez(row, col, "Devid", std::to_string(c->vex->rnr.devid));
    write_bez(row, col, "Chanr", std::to_string(c->vex->rnr.chanr));
    write_bez(row, col, "Typ", std::to_string(p.typ));
    write_bez(row, col, "SNstr", p.SNstr);
    write_bez(row, col, "sizestr", p.sizestr);
    write_bez(row, col, "probecolor", std::to_string(p.probecolor));
    write_bez(row, col, "selected_col", std::to_string(p.selected_col));
    write_bez(row, col, "selected_pos", p.selposition);
    write_bez(row, col, "Bub_Calib_A", fixed(p.bubprobe.calib_A, 4, 2));
    write_bez(row, col, "Bub_Calib_B", fixed(p.bubprobe.calib_B, 4, 2));
    write_bez(row, col, "Flow_number", std::to_string(p.floprobe.number));
}

// Writes optional headers, a line of column headings and then one row per second. A std::exception
// on the way ends the sheet with code 2, leaving the rows already written.
int32_t Tf_export::xls_tc() {
    try {
        int32_t r = 0;
        if (cb_patdata->Checked()) {
            xls_headerpatient(r);
            ++r;
        }
        if (cb_probedata->Checked()) {
            for (i = 0; i < engine_->anzdev; ++i) {
                // Each channel starts from a copy of the row, so the blocks stand side by side
                // instead of below one another.
                int32_t rr = r;
                xls_headerprobes(rr);
            }
            // Twelve probe rows and one blank. With both headers chosen the headings land in row
            // 14 + 1 + 13 = 28, counted from 0.
            r += 12 + 1;
        }
        const bool all = cb_alldata->Checked();
        cell(r, 0, engine_->allchavar.daytime ? "DayTime" : "Time in s");
        int32_t c = 0;
        for (i = 0; i < engine_->anzdev; ++i) {
            // Each channel first moves one column on, which leaves a blank column between
            // channels. Two bubble channels without the additional values use columns 1 to 4 and 6
            // to 9; c ends at 10 and the comments go to column 11. The loop over the seconds must
            // take the same steps, or values and headings drift apart.
            ++c;
            const Tvexdatacalc* ch = channel_for(engine_, i);
            const int32_t typ = typ_of(ch);
            if (typ == 1) {
                static const char* const base[] = {"Number", "Volume in nl", "Overruns",
                                                   "ACC in percent"};
                static const char* const more[] = {
                    "Doppler in kHz", "Temp MC Celsius", "Temp Probe Celsius",
                    "fruns",          "Scatter",         "SonotBub"};
                for (int n = 0; n < 4; ++n) cell(r, c + n, prefix(i) + base[n]);
                if (all)
                    for (int n = 0; n < 6; ++n) cell(r, c + 4 + n, prefix(i) + more[n]);
                c += all ? 10 : 4;
            } else if (typ == 2) {
                cell(r, c, prefix(i) + "Flow in l/min");
                c += 1;
            }
        }
        cell(r, c + 1, "Warnings/Comments");
        ++r;
        const Tvexdatacalc* first = engine_->boardchannels[0];
        // The first slot's time axis sets the number of rows, limited to tc_anz.
        const int32_t seconds = std::min<int32_t>(tc_anz, int32_t(first->vtime.size()));
        for (int32_t s = 0; s < seconds; ++s) {
            const int32_t row = r + s;
            const float t = at(first->vtime, s);
            // Date values count in days, so the seconds are divided by 24, 60 and 60: 43200 s adds
            // 0.5, half a day.
            if (engine_->allchavar.daytime)
                cell(row, 0,
                     uf_export::datetimestr(engine_->allchavar.abs_startdatetime +
                                            t / 24.0 / 60.0 / 60.0));
            else
                number(row, 0, t);
            c = 0;
            for (i = 0; i < engine_->anzdev; ++i) {
                ++c;
                const Tvexdatacalc* ch = channel_for(engine_, i);
                const int32_t typ = typ_of(ch);
                // A second without bubble or flow values (a break, a gap, no flow sensor)
                // leaves those cells empty, where the screen's curves have their gap; the
                // marker value stays out of the sheet.
                const bool nobub = at(ch->vnum, s) == ut_quen::nanbub,
                           noflow = at(ch->vflow, s) == ut_quen::nanflow;
                const auto value = [row](int32_t col, float v, bool gap,
                                         const std::string& format = "") {
                    if (!gap) number(row, col, v, format);
                };
                if (typ == 1) {
                    value(c, at(ch->vnum, s), nobub);
                    value(c + 1, at(ch->vvol, s), nobub, "#######0.00");
                    value(c + 2, at(ch->vover, s), nobub);
                    value(c + 3, at(ch->vacc, s), nobub, "##0.0");
                    if (all) {
                        value(c + 4, at(ch->vdop, s), nobub, "####0.00");
                        // The temperatures and the next column are written for every second,
                        // without a test for the gap marker.
                        number(row, c + 5, at(ch->vtemp_stm, s), "##0.0");
                        number(row, c + 6, at(ch->vtemp_pro, s), "##0.0");
                        number(row, c + 7, at(ch->vfails, s));
                        value(c + 8, at(ch->vscat, s), nobub, "######0.0");
                        value(c + 9, at(ch->vsensorbub, s), noflow, "######0.0");
                    }
                    c += all ? 10 : 4;
                } else if (typ == 2) {
                    value(c, at(ch->vflow, s), noflow, "#0.00");
                    c += 1;
                }
            }
            // The comments of this second, from the fifth line on.
            Memo_warn->Lines().Clear();
            // The same second is given as start and end, so just its comments are loaded. The memo
            // was cleared before, so without a comment file the cell stays empty.
            if (fileconvert && fileconvert->tfilecmt)
                fileconvert->tfilecmt->load_range(s, s, Memo_warn);
            std::string text;
            // Empty lines are skipped and each kept line ends in "; ", so lines "a", "" and "b"
            // from index 4 on become "a; b; ".
            for (int n = 4; n < Memo_warn->Lines().Count(); ++n)
                if (!Memo_warn->Lines()[n].empty()) text += Memo_warn->Lines()[n] + "; ";
            text = mvtools::ostr ? mvtools::ostr->del_char('#', text) : text;
            cell(row, c + 1, text);
        }
        return 0;
    } catch (const std::exception&) {
        return 2;
    }
}

// Writes the histograms of the total and of the region for each bubble channel and returns 0 or 3.
// It works through the buttons and handlers of the live screen and does not put back the earlier
// mode itself; the Excel click does that with restore_view.
int32_t Tf_export::xls_hst() {
    auto toggle_total = [] {
        if (f_comments) f_comments->l_totalClick(nullptr);
    };
    // The zoom button is released either way, and the handler is always given the region button,
    // whose state has just been set.
    auto roi = [](bool down) {
        if (!f_mess) return;
        if (f_mess->b_zoom) f_mess->b_zoom->SetDown(false);
        if (f_mess->b_roi) f_mess->b_roi->SetDown(down);
        if (scopes) scopes->b_zoomroiClick(f_mess->b_roi);
        f_mess->Repaint();
    };
    int32_t result = 0;
    try {
        toggle_total();
        progress("exporting HST sheet");
        // Region mode has to be on before the values are read, because cursors 3 and 4 and
        // sel_rhidraw supply the region columns.
        roi(true);
        toggle_total();
        if (f_mess) f_mess->Repaint();
        progress("exporting HST sheet");

        int32_t r = 0;
        if (cb_patdata->Checked()) xls_headerpatient(r);
        if (cb_probedata->Checked()) {
            for (i = 0; i < engine_->anzdev; ++i) {
                int32_t rr = r;
                xls_headerprobes(rr);
            }
            r += 12;
        }
        // The blank line comes after the headers whether or not they were chosen: with both, the
        // ranges start in row 14 + 12 + 1 = 27, with neither in row 1.
        ++r;
        cell(r, 0, "Time ranges in s");
        cell(r, 1, "Total range");
        cell(r, 3, "Roi range");
        cell(r + 1, 0, "Start");
        cell(r + 2, 0, "Stop");
        number(r + 1, 1, 0);
        number(r + 2, 1, float(engine_->duration));
        ui::TScope* sc = scopes && scopes->scope ? scopes->scope : Tscopes::master();
        // The throw ends in the handler below as code 3, and the steps that leave region mode
        // still run.
        if (!sc || sc->CursorCount() < 5) throw std::runtime_error("no region cursors");
        number(r + 1, 3, float(sc->Cursors(3).Position));
        number(r + 2, 3, float(sc->Cursors(4).Position));
        r += 4;

        std::vector<const Tvexdatacalc*> bub;
        for (i = 0; i < engine_->anzdev; ++i) {
            const Tvexdatacalc* ch = channel_for(engine_, i);
            if (typ_of(ch) == 1) bub.push_back(ch);
        }
        cell(r, 0, "Channel size in mym");
        int32_t col = 1;
        // Collected with the same test and in the same order as bub, so entry q in both lists is
        // the same channel. Totals fill columns 1 to nb and region values nb + 1 to 2 nb: with two
        // channels, 1 and 2, then 3 and 4.
        std::vector<int32_t> numbers;
        for (i = 0; i < engine_->anzdev; ++i)
            if (typ_of(channel_for(engine_, i)) == 1) numbers.push_back(i);
        for (int32_t k : numbers) cell(r, col++, prefix(k) + "Number");
        for (int32_t k : numbers) cell(r, col++, prefix(k) + "ROI Number");
        ++r;
        // One size column serves all channels and is taken from the last bubble channel. Without
        // one, slot 0 supplies it and the sheet holds sizes alone.
        const Tvexdatacalc* last = bub.empty() ? engine_->boardchannels[0] : bub.back();
        const int32_t nb = int32_t(bub.size());
        for (int32_t j = 0; j < 200; ++j) {
            number(r + j, 0, last->hidrawx[size_t(j)]);
            for (int32_t q = 0; q < nb; ++q) {
                number(r + j, 1 + q, bub[size_t(q)]->all_rhidraw.hidrawbub[size_t(j)]);
                number(r + j, 1 + nb + q, bub[size_t(q)]->sel_rhidraw.hidrawbub[size_t(j)]);
            }
        }
        cell(r + 200, 0, "Overranges");
        // Each channel gets a row of its own, since the overrange size depends on its probe. With
        // two channels the second fills row r + 202, columns 0, 2 and 4.
        for (int32_t q = 1; q <= nb; ++q) {
            const Tvexdatacalc* ch = bub[size_t(q - 1)];
            number(r + 200 + q, 0, float(ut_quen::overrangesize(probe_of(ch).probesize)));
            number(r + 200 + q, q, ch->rtc.sum_over);
            number(r + 200 + q, nb + q, ch->rtc.rbub.over);
        }
    } catch (const std::exception&) {
        result = 3;
    }
    // Always leave the region mode again.
    try {
        // Stands in a try block of its own so that it runs after a failure above as well.
        roi(false);
        toggle_total();
        if (f_mess) f_mess->Repaint();
    } catch (const std::exception&) {
        result = 3;
    }
    return result;
}

// Adds the sheet codes: 0 or 2 for the first, 0 or 3 for the second. The sums 0, 2, 3 and 5 each
// tell which sheets failed, while 1 stands for the workbook as a whole and replaces them.
int32_t Tf_export::write_excel(const std::string& file) {
    int32_t a = 0;
    try {
        if (!engine_ || !PatDB) throw std::runtime_error("no measurement");
        if (h_libMorvaIO::XlsCreateWorkbook(file) != 0) throw std::runtime_error("no workbook");
        progress("exporting TC sheet");
        // A sheet that cannot be created gets the same code as one that fails while being filled,
        // and its writer is not called.
        const int32_t tc = h_libMorvaIO::XlsCreateNewWorksheet("TC-sheet") == 0 ? xls_tc() : 2;
        progress("exporting HST sheet");
        const int32_t hst = h_libMorvaIO::XlsCreateNewWorksheet("HST_sheet") == 0 ? xls_hst() : 3;
        progress("Writing Excelbook");
        a = tc + hst;
        // The workbook counts as written only when the writer says so and the file is there.
        if (h_libMorvaIO::XlsDestroyWorkbook() != 0 || !fs::exists(sys::pathFromCp1252(file)))
            a = 1;
    } catch (const std::exception&) {
        // Also reached when the failure came before a workbook was created.
        h_libMorvaIO::XlsDestroyWorkbook();
        a = 1;
    }
    return a;
}

// Writes one line per second, separated by semicolons, with the classes of each bubble channel and
// its overruns. A file that cannot be created gives 1.
int32_t Tf_export::hst2ascii(const std::string& file) {
    o_fchar out;
    if (!out.fnew(file)) return 1;
    std::vector<std::pair<int32_t, const Tvexdatacalc*>> bub;
    for (int32_t k = 0; k < engine_->anzdev; ++k) {
        const Tvexdatacalc* ch = channel_for(engine_, k);
        if (typ_of(ch) == 1) bub.push_back({k, ch});
    }
    t_filehst* hst = fileconvert ? fileconvert->tfilehst.get() : nullptr;
    const int32_t L = hst ? hst->vlenge : hst_classes;
    out.fwrite("time in sec;");
    for (const auto& [k, ch] : bub) {
        const std::string cha = "Cha" + std::to_string(k + 1);
        // Writes L - 3 headings, the same number as the values below; the two limits must change
        // together. The labels run 5, 15, 25 and so on: an L of 200 would end at j = 196 with
        // "_1965".
        for (int32_t j = 0; j <= L - 4; ++j)
            out.fwrite(cha + "_" + std::to_string(10 * j + 5) + ";");
        out.fwrite(cha + "_over;");
    }
    out.fwriteln("");
    int32_t result = 0;
    // Includes the last second, so a duration of 10 gives 11 lines.
    for (int32_t s = 0; s <= engine_->duration; ++s) {
        // Loads this second into selzeilen, which the inner loop then reads. A second that cannot
        // be loaded leaves an empty line, so line numbers still match the seconds.
        result = hst ? hst->load_range(s, s) : 1;
        if (result == 0) {
            out.fwrite(std::to_string(s) + ";");
            for (const auto& [k, ch] : bub) {
                const auto& row = hst->selzeilen.hinumsec[size_t(slot_of(engine_, ch))];
                for (int32_t j = 0; j < L - 3; ++j) out.fwrite(fixed(row[size_t(j)], 10, 0) + ";");
                out.fwrite(fixed(at(ch->vover, s), 10, 0) + ";");
            }
        }
        out.fwriteln("");
    }
    out.fclose();
    return result;
}

void Tf_export::b_excelClick(ui::TObject*) {
    Hide();
    progress("exporting Ecxcel");
    const std::string base = get_expname();
    const std::string txt = base + ".txt";
    std::string xls = base + ".xlsx";
    std::error_code ec;
    // The folder is made before a file name in it is chosen and the workbook written.
    sys::makePrivateFolders(sys::pathFromCp1252(xls).parent_path());
    if (mvtools::ostr) xls = mvtools::ostr->filename_hochzaehlen(xls);
    // Taken before the workbook is written and put back only after the text file, because both
    // exports load or switch data the screen uses.
    const ScreenView view = keep_view(engine_);
    int32_t a = write_excel(xls);
    if (mcb_tchist->get_checked()) {
        const int32_t b = hst2ascii(txt);
        // An error of the workbook comes first: if a is 5, it stays 5 whatever the text file
        // returns.
        if (a == 0) a = b;
    }
    restore_view(engine_, view);
    last_result = a;
    if (mvtools::omessage) mvtools::omessage->hide();
    const std::string shown = std::string(Exportdir) + "/" + extractFileName(xls);
    if (a == 0)
        uf_def::mymessage(true, false, "Information", "OK, data exported to: \r" + shown,
                          ui::mtInformation, ui::mbOK);
    else
        uf_def::mymessage(
            true, false, "Error !!!",
            "Error=" + std::to_string(a) + "\r" + uf_export::result_text(a) + "\r" + shown,
            ui::mtError, ui::mbOK);
    // The dialog ends with mrOk after a failure too; the code remains in last_result.
    SetModalResult(ui::mrOk);
}

// Closes the dialog before the report starts. A std::exception from the report is dropped here, so
// the main window is shown again afterwards in that case as well.
void Tf_export::b_reportClick(ui::TObject*) {
    Hide();
    Close();
    try {
        if (f_report)
            f_report->start_it(cb_comments->Checked(), cb_loglist->Checked(),
                               cb_screenshots->Checked());
    } catch (const std::exception&) {
    }
    Close();
    if (f_main) f_main->Show();
}

// The entries this unit fills for the layers below it.
[[maybe_unused]] static const bool kEntriesFilled =
    (export_show_entry.fill = &fill_export_show, true);
