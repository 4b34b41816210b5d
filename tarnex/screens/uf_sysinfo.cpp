/*
 * Reads the boards again on request and shows what they report, together with program versions and
 * free disc space. sysrefresh starts it: refresh resets the engine or goes straight to infostep,
 * which questions each open board, and then f_status and the grid are redrawn. silent_ and the
 * unconnected_ fields remember boards that ran into a time-out, so that quick refreshes do not
 * wait on them again; a full refresh through sysrefresh clears both. The export switches
 * mvvar::koenner on for the raw rows and writes labels and grid to a text file. The disc check
 * turns free bytes into hours, a bit code and a message.
 */
#include "uf_sysinfo.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include "colours.h"
#include "defview.h"
#include "k_about.h"
#include "mv_datetime.h"
#include "mv_omess.h"
#include "mv_oreg.h"
#include "mv_ostrings.h"
#include "mvtools.h"
#include "mvvar.h"
#include "mymessage.h"
#include "quen.h"
#include "sys.h"
#include "uc_trx.h"
#include "uc_vexdatacalc.h"
#include "uf_main.h"
#include "uf_status.h"

Tf_sysinfo* f_sysinfo = nullptr;

namespace fs = std::filesystem;

namespace {

template <class T>
T* make(ui::TComponent* owner, ui::TWinControl* parent, const char* name,
        const char* caption = nullptr) {
    T* c = new T(owner);
    c->SetName(name);
    c->SetParent(parent);
    if (caption) c->SetCaption(caption);
    return c;
}

ui::TPanel* panel(ui::TComponent* owner, ui::TWinControl* parent, const char* name) {
    auto* p = make<ui::TPanel>(owner, parent, name, "");
    p->SetBevelOuter(ui::bvNone);
    p->SetColor(cback);
    p->Font().SetColor(cfont);
    return p;
}

std::string fixed(double v, int decimals) {
    // snprintf cuts the text at 63 characters and still terminates it, so a huge value gives a
    // shortened number and cannot overrun the buffer.
    char t[64];
    std::snprintf(t, sizeof t, "%.*f", decimals, v);
    return t;
}

void progress(const std::string& text) {
    if (mvtools::omessage) mvtools::omessage->show("Moment please", text);
}

// A failed exchange that took this long waited out a time-out: the board did not answer.
constexpr auto unanswered = std::chrono::seconds(1);

// The folder the program's libraries were loaded from.
std::string libraryFolder() {
    // The address of _quen_init identifies the module that is loaded, so the folder does not
    // depend on the working directory. If it cannot be found, the result is empty and
    // show_SWversions looks the libraries up by bare file name.
    const fs::path p = sys::moduleDir(reinterpret_cast<const void*>(&_quen_init));
    return p.empty() ? std::string() : sys::pathToCp1252(p) + "/";
}

}  // namespace

Tf_sysinfo::Tf_sysinfo(ui::TComponent* owner) : TFautoform(owner) {
    SetName("f_sysinfo");
    SetCaption("System Info");
    SetBounds(0, 0, 1100, 760);
    p_main = panel(this, this, "p_main");
    p_main->SetAlign(ui::alClient);
    p_bleft = panel(this, p_main, "p_bleft");
    p_bleft->SetAlign(ui::alLeft);
    p_bleft->SetWidth(10);
    p_mitte = panel(this, p_main, "p_mitte");
    p_mitte->SetAlign(ui::alClient);
    p_top = panel(this, p_mitte, "p_top");
    p_top->SetAlign(ui::alTop);
    p_top->SetHeight(0);
    Image1 = make<ui::TImage>(this, p_top, "Image1");
    Image2 = make<ui::TImage>(this, p_top, "Image2");
    p_sg = panel(this, p_mitte, "p_sg");
    p_sg->SetAlign(ui::alClient);

    bs_export = make<Tbswitch>(this, p_sg, "bs_export", "Export system info");
    bs_export->SetAlign(ui::alTop);
    bs_export->SetHeight(70);
    bs_export->SetColor(butcol);
    bs_export->Font().SetColor(rgb(34, 34, 34));
    bs_export->Font().SetHeight(-22);
    bs_export->OnClick = [this](ui::TObject*) { bs_exportClick(); };

    p_versions = panel(this, p_sg, "p_versions");
    p_versions->SetAlign(ui::alTop);
    p_versions->SetHeight(250);
    l_title = make<ui::TLabel>(this, p_versions, "l_title", "System Information");
    l_title->Font().SetHeight(-20);
    l_title->Font().SetStyle(ui::fsBold);
    l_title->Font().SetColor(cfont);
    l_version = make<ui::TLabel>(this, p_versions, "l_version", "Version Info");
    l_freespace = make<ui::TLabel>(this, p_versions, "l_freespace", "Disc Space Info");
    // Holds the addresses of the member pointers, so that the loop below can create each panel
    // with its label and store both in the class.
    struct Row {
        ui::TPanel** p;
        ui::TLabel** l;
        const char* pn;
        const char* ln;
    };
    const Row rows[] = {{&p_software, &l_software, "p_software", "l_software"},
                        {&p_dll1, &l_dll1, "p_dll1", "l_dll1"},
                        {&p_dll2, &l_dll2, "p_dll2", "l_dll2"},
                        {&p_firmware, &l_firmware, "p_firmware", "l_firmware"},
                        {&p_freespace1, &l_freespace1, "p_freespace1", "l_freespace1"},
                        {&p_freespace2, &l_freespace2, "p_freespace2", "l_freespace2"},
                        {&p_freespace3, &l_freespace3, "p_freespace3", "l_freespace3"}};
    for (const Row& r : rows) {
        *r.p = panel(this, p_versions, r.pn);
        (*r.p)->SetAlignment(ui::taLeftJustify);
        *r.l = make<ui::TLabel>(this, *r.p, r.ln, "");
        (*r.l)->SetAutoSize(false);
        (*r.l)->Font().SetColor(cfont);
    }
    for (ui::TLabel* l : {l_version, l_freespace}) {
        l->Font().SetStyle(ui::fsBold);
        l->Font().SetColor(cfont);
    }

    SG1 = make<ui::TStringGrid>(this, p_sg, "SG1");
    SG1->SetAlign(ui::alTop);
    SG1->SetColCount(4);
    SG1->SetRowCount(row1);
    SG1->SetHeight(220);
    SG1->SetColor(cback);
    SG1->SetFixedColor(rgb(60, 60, 60));
    SG1->Font().SetColor(cfont);

    p_buttons = panel(this, p_sg, "p_buttons");
    p_buttons->SetAlign(ui::alTop);
    p_buttons->SetHeight(50);
    p_buttons->SetVisible(false);
    // Top to bottom: export button, versions, probe grid, expert buttons.
    bs_export->SetTop(0);
    p_versions->SetTop(100);
    SG1->SetTop(400);
    p_buttons->SetTop(700);
    b_readprobe = make<ui::TButton>(this, p_buttons, "b_readprobe", "read probe");
    b_readprobe->SetBounds(10, 5, 200, 40);
    b_readprobe->OnClick = [this](ui::TObject*) { b_readprobeClick(); };
    b_freespace = make<ui::TButton>(this, p_buttons, "b_freespace", "free space");
    b_freespace->SetBounds(220, 5, 200, 40);
    b_freespace->OnClick = [this](ui::TObject*) { checkfreespace(8); };
    p_sg->OnResize = [this](ui::TObject*) { arrange(); };
}

void Tf_sysinfo::init() {
    if (defview()) uf_def::defpanels(p_main, p_mitte, p_bleft, p_top);
    p_main->SetVisible(true);
    p_bleft->SetVisible(true);
    SG1->SetHeight(220);
    arrange();
    show_sg1();
}

// Places everything by hand from the width of p_sg. A width of 1000 gives margins of 300 and so a
// button 400 wide; below 400 the margin stays 0. The rows are 24 apart: the versions start at 58,
// the disc rows at 182, and the panel ends up 260 high.
void Tf_sysinfo::arrange() {
    const int w = p_sg->ClientWidth();
    const int m = std::max(0, (w - 400) / 2);
    bs_export->SetAlignWithMargins(true);
    bs_export->SetMargins(ui::TRect{m, 10, m, 10});
    int y = 36;
    l_title->SetBounds(10, 4, 400, 26);
    l_version->SetBounds(10, y, 300, 20);
    y += 22;
    for (ui::TPanel* p : {p_software, p_dll1, p_dll2, p_firmware}) {
        p->SetBounds(10, y, w - 20, 22);
        y += 24;
    }
    l_freespace->SetBounds(10, y + 4, 300, 20);
    y += 28;
    for (ui::TPanel* p : {p_freespace1, p_freespace2, p_freespace3}) {
        p->SetBounds(10, y, w - 20, 22);
        y += 24;
    }
    p_versions->SetHeight(y + 6);
    for (ui::TLabel* l :
         {l_software, l_dll1, l_dll2, l_firmware, l_freespace1, l_freespace2, l_freespace3}) {
        auto* p = static_cast<ui::TPanel*>(l->Parent());
        l->SetBounds(300, 2, std::max(0, p->Width() - 300), 20);
    }
    // The first column is fixed at 150 and the sockets share the rest. A client width of 1050
    // leaves 900, so each gets 298; the lower limit of 10 guards against a negative width in a
    // narrow window.
    const int cw = SG1->ClientWidth() - 150;
    SG1->SetColWidths(0, 150);
    for (int c = 1; c < 4; ++c) SG1->SetColWidths(c, std::max(10, cw / 3 - 2));
}

// Callers always get the variant that may repeat itself once; infostep calls refresh with repeat
// off, which ends the recursion after one round.
int32_t Tf_sysinfo::sysrefresh(bool all, bool showmess) {
    return refresh(all, showmess, true);
}

int32_t Tf_sysinfo::refresh(bool all, bool showmess, bool repeat) {
    if (engine_) {
        engine_->allchavar.loaded = false;
        engine_->allchavar.simul = false;
    }
    frefreshactiv = true;
    if (def_view* d = defview()) d->set_atomic_status(1);
    int32_t result = 0;
    // A refresh that reads the boards is one wait with one window, whatever its steps.
    std::optional<omessage_hold> wait;
    // Only a full refresh from outside forgets the boards that did not answer, so each of them is
    // asked again. The inner repeat leaves both memories alone.
    if (repeat && all) {
        silent_.clear();
        unconnected_state_ = 0;
    }
    // A discovery would wait again on the board the last one could not connect.
    const bool unconnected = engine_ && !all && showmess && unconnected_state_ != 0 &&
                             engine_->anzopen == unconnected_open_ &&
                             engine_->anzdev == unconnected_found_;
    // A quick refresh that only questions connected boards opens no wait window, so the timer does
    // not flash one at every tick. The inner repeat runs under the window of the outer call.
    if (repeat && engine_ && (all || (engine_->anzopen != engine_->anzdev && !unconnected)))
        wait.emplace(mvtools::omessage, "Moment please", "Refresh devices");
    try {
        if (!engine_)
            result = 3;
        else if ((engine_->anzopen != engine_->anzdev && !unconnected) || all) {
            const auto t0 = std::chrono::steady_clock::now();
            result = engine_->reset(showmess);
            unconnected_state_ = 0;
            // Both conditions matter: result 2 after less than a second was no time-out and is
            // tried again next time. After a time-out the two counts are stored as well, and the
            // next quick refresh skips the reset only while they are unchanged, so plugging in
            // another board leads to a new attempt.
            if (result == 2 && std::chrono::steady_clock::now() - t0 >= unanswered) {
                unconnected_state_ = result;
                unconnected_open_ = engine_->anzopen;
                unconnected_found_ = engine_->anzdev;
            }
            if (result == 0) result = infostep(all, showmess, repeat);
        } else {
            result = infostep(all, showmess, repeat);
            // The boards that connected answered; the one that did not is still missing.
            if (result == 0 && unconnected) result = unconnected_state_;
        }
    } catch (...) {
        // Catching everything here makes sure that the code below runs and frefreshactiv is
        // cleared; if it stayed set, the status timer would drop every later tick.
        result = -1000;
    }
    if (def_view* d = defview()) d->set_atomic_status(-10);
    frefreshactiv = false;
    try {
        // show_status comes first because it sets the selected colours that show_refresh checks
        // through check_colorpositions. A failure while drawing is swallowed, and the result of
        // reading the boards stands.
        if (f_status) f_status->show_status(true);
        show_refresh();
    } catch (...) {
    }
    if (def_view* d = defview()) d->set_atomic_status(1);
    if (f_main) f_main->show_status(false);
    wait.reset();
    if (mvtools::omessage) mvtools::omessage->hide();
    return result;
}

// Returns 0 when no open board reported an error, else the sum of each board's error times its
// slot number. Error 10 means no reply to get_hallo and 11 an exception, so no reply from the
// first and third board gives 10 + 30 = 40. Boards that are not open add nothing.
int32_t Tf_sysinfo::infostep(bool all, bool showmess, bool repeat) {
    int32_t sum = 0;
    bool waited = false;  // a board known silent or newly so: a repeat would wait on it again
    bool fresh = false;   // a board fell silent in this step (told once)
    for (int c = 0; c < 3; ++c) {
        Tvexdatacalc* ch = engine_->boardchannels[static_cast<size_t>(c)];
        if (!ch) continue;
        Tvex& v = *ch->vex;
        int32_t e = 0;
        // Cleared before the is_open test, so that a board that was closed does not go on showing
        // its last probe.
        v.clearheader(v.rheaderakt);
        if (!v.is_open) continue;
        const std::string board = v.rboarddesc.USBsn;
        // Silent boards are known by USB serial number, so another board in the same slot is still
        // asked. The skipped one adds 10 times its slot number, the same as a fresh failure of
        // get_hallo.
        if (!all && showmess && !engine_->restarting && silent_.count(board) != 0) {
            ch->clear_alls();
            sum += (c + 1) * 10;
            waited = true;
            continue;
        }
        const auto t0 = std::chrono::steady_clock::now();
        try {
            // The chain stops at the first error, and get_hallo below is tried only if e is still
            // 0. A quick refresh starts there directly.
            if (all) {
                progress("get Probe information \r" + std::to_string(c));
                e = v.get_boardinfo();
                if (e == 0) e = v.read_probe(0, true);
                if (e == 0) e = v.read_probe(1, false);
            }
            if (e == 0) {
                int32_t err = 0;
                if (v.get_hallo(10, err)) {
                    ch->rtc.typ = static_cast<uint8_t>(v.rheaderakt.headerprobe.typ);
                    ch->draw_totalvalues();
                } else {
                    e = 10;
                    ch->clear_alls();
                }
            }
        } catch (...) {
            e = 11;
        }
        // During a restart a board that answers badly is left out as a lost board is; the
        // restart's box names it.
        if (e != 0 && engine_->restarting) {
            engine_->leave_out(static_cast<size_t>(c));
            continue;
        }
        // Any answer takes the board off the silent list. A quick failure does not put it on,
        // because asking again costs no time-out.
        if (e == 0) {
            silent_.erase(board);
        } else if (std::chrono::steady_clock::now() - t0 >= unanswered) {
            silent_.insert(board);
            waited = true;
            fresh = true;
        }
        sum += (c + 1) * e;
    }
    if (sum != 0 && repeat) {
        // One complete refresh more, then the result stands; none that would wait again on a
        // board that did not answer, which is told once.
        if (!waited) sum = refresh(true, showmess, false);
        // A quick failure is reported only if the repeat failed too. A board newly silent in the
        // first slot gives 10, is not repeated and is reported once; on the next quick refresh it
        // still gives 10, but no box appears.
        if (sum != 0 && showmess && (!waited || fresh))
            uf_def::mymessage(
                true, false, "Warning !",
                "The boards did not answer the information request.\rerror= " + std::to_string(sum),
                ui::mtWarning, ui::mbOK);
    }
    if (mvtools::omessage) mvtools::omessage->hide();
    return sum;
}

void Tf_sysinfo::show_refresh() {
    show_SWversions();
    show_sg1();
    // Before a measurement the button is usable only while no two probes of one kind clash in
    // colour or position.
    if (engine_ && engine_->allchavar.vorcheck && f_main && f_status)
        f_main->bs_measure->SetEnabled(f_status->check_colorpositions());
}

void Tf_sysinfo::show_SWversions() {
    // The name of each file stands where the version record's original file name would.
    o_about info;
    const std::string program = sys::pathToCp1252(sys::programPath());
    info.get_info2(program);
    p_software->SetCaption(sys::pathToCp1252(sys::programPath().filename()));
    l_software->SetCaption("Version: " + info.FileVersion + "\t" + "Build Date: " + info.filedate +
                           " " + info.filetime);
    const std::string ver = "Ver:" + info.FileVersion + "-" + info.filedate;
    if (f_main) f_main->show_version(ver);
    if (def_view* d = defview()) d->p_version->SetCaption(ver);
    const std::string folder = libraryFolder();
    const std::pair<ui::TPanel*, ui::TLabel*> libs[] = {{p_dll1, l_dll1}, {p_dll2, l_dll2}};
    const char* files[] = {"libQuen.so", "libPavo.so"};
    for (int i = 0; i < 2; ++i) {
        o_about lib;
        lib.get_info2(folder + files[i]);
        libs[i].first->SetCaption(files[i]);
        libs[i].second->SetCaption("Version: " + lib.FileVersion + "\t" +
                                   "Build Date: " + lib.filedate + " " + lib.filetime);
    }
    p_firmware->SetCaption("Firmware");
    std::string fw = "no firmware version found";
    if (engine_)
        for (Tvexdatacalc* ch : engine_->boardchannels)
            if (ch && !ch->vex->rboarddesc.firmwares.empty()) {
                fw = ch->vex->rboarddesc.firmwares;
                break;
            }
    l_firmware->SetCaption(fw);
}

// Builds the grid with one column per device, headings first, so that it is labelled even without
// an engine. A board's column comes from its devid, not its slot; a slot without a board counts as
// devid 255 and gets dashes.
void Tf_sysinfo::show_sg1() {
    SG1->SetHeight(220);
    // Drops the raw rows that show_sg3 appended while koenner was on.
    if (!mvvar::koenner) SG1->SetRowCount(row1);
    const char* head[] = {"Descriptor", "Socket 1", "Socket 2", "Socket 3"};
    for (int c = 0; c < 4; ++c) SG1->SetCells(c, 0, head[c]);
    const char* names[] = {"USB- SN",     "Probe Typ",     "Probe SN",     "Probe Size",
                           "Probe Color", "Probe Calib A", "Probe Calib B"};
    for (int r = 1; r <= 7; ++r) SG1->SetCells(0, r, names[r - 1]);
    if (!engine_) return;
    for (int c = 0; c < 3; ++c) {
        Tvexdatacalc* ch = engine_->boardchannels[static_cast<size_t>(c)];
        const int d = ch ? ch->vex->rnr.devid : 255;
        if (d > 254) {
            for (int r = 1; r <= 7; ++r) SG1->SetCells(c + 1, r, "-");
            continue;
        }
        const Tvex& v = *ch->vex;
        const r_probe& p = v.rheaderakt.headerprobe;
        const int col = d + 1;
        SG1->SetCells(col, 1, v.rboarddesc.USBsn);  // as the row's name says
        SG1->SetCells(col, 2,
                      p.typ == 0   ? "none"
                      : p.typ == 1 ? "Bubble"
                      : p.typ == 2 ? "Flow"
                                   : "not defined");
        SG1->SetCells(col, 3, p.SNstr);
        SG1->SetCells(col, 4, p.sizestr);
        const char* colours[] = {"none", "blue", "red", "green", "yellow"};
        SG1->SetCells(col, 5, p.probecolor <= 4 ? colours[p.probecolor] : "not defined");
        SG1->SetCells(col, 6, p.typ == 1 ? fixed(p.bubprobe.calib_A, 2) : "-");
        SG1->SetCells(col, 7, p.typ == 1 ? fixed(p.bubprobe.calib_B, 1) : "-");
        show_sg3(d);
    }
}

// Appends the raw values of one device below the normal rows, only while koenner is on. d is a
// device number that indexes fchannels, so it must lie in 0 to 2.
void Tf_sysinfo::show_sg3(int d) {
    SG1->SetEnabled(mvvar::koenner);
    if (!mvvar::koenner || !engine_ || d < 0 || d > 2) return;
    Tvex& v = *engine_->fchannels[static_cast<size_t>(d)]->vex;
    r_probe probe;
    // A failed conversion must not stop the display: the raw numbers below come straight from the
    // board's arrays, and only the decoded cells depend on probe.
    try {
        r_probe::convert_dsk(probe, true, v.dskarr.data(), v.dskcalibarr.data());
    } catch (...) {
    }
    SG1->SetRowCount(row1 + dsk_infol + 1);
    for (int k = 0; k < dsk_infol; ++k)
        SG1->SetCells(0, row1 + 1 + k,
                      std::to_string(k) + ": " + dsk_strarr[static_cast<size_t>(k)]);
    const int col = d + 1;
    // Value k goes to row row1 + 1 + k. This loop has to come before the decoded cells, which
    // overwrite some of these rows; the serial number at row1 + 27, for example, replaces raw
    // value 26.
    for (int k = 0; k < dsk_infol; ++k)
        SG1->SetCells(col, row1 + 1 + k, fixed(v.dskarr[static_cast<size_t>(k)], 2));
    for (int k = 26; k <= 34; ++k) {
        // one character per value; an unset (0) or control value leaves the cell empty, so no NUL
        // reaches the grid or the export
        const long code = std::lround(v.dskcalibarr[static_cast<size_t>(k)]) & 0xFF;
        // A stored 65.0 becomes the character A, while 7.0 gives an empty cell.
        SG1->SetCells(col, row1 + 28 + (k - 26),
                      code >= 32 ? std::string(1, static_cast<char>(code)) : std::string());
    }
    SG1->SetCells(col, row1 + 27, probe.bubprobe.dsk_boardsn);
    SG1->SetCells(col, row1 + 36, fixed(probe.bubprobe.dsk_boardHW, 1));
    SG1->SetCells(col, row1 + 37, fixed(probe.bubprobe.boardcalib.nf, 2));
    SG1->SetCells(col, row1 + 38, fixed(probe.bubprobe.boardcalib.bub, 2));
    SG1->SetCells(col, row1 + 39, fixed(probe.bubprobe.boardcalib.ref, 2));
    // The value is a floating-point number, so it is rounded before the comparison. Only a 2 makes
    // the floprobe fields meaningful; otherwise dashes replace the raw numbers in these eight
    // rows.
    if (std::lround(v.dskarr[39]) == 2) {
        const r_floprobe& f = probe.floprobe;
        const std::string cells[] = {std::to_string(f.err.stm),
                                     std::to_string(f.err.att),
                                     std::to_string(f.err.adc),
                                     std::to_string(probe.probecolor),
                                     probe.SNstr,
                                     probe.sizestr,
                                     std::to_string(f.HWver),
                                     std::to_string(f.swver)};
        for (int i = 0; i < 8; ++i) SG1->SetCells(col, row1 + 42 + i, cells[i]);
    } else {
        for (int i = 0; i < 8; ++i) SG1->SetCells(col, row1 + 42 + i, "-");
    }
}

// Reads the probe of every open board directly, without the retry or the silent list of a refresh.
// The result appears only while koenner is on, since show_sg3 returns early otherwise.
void Tf_sysinfo::b_readprobeClick() {
    if (!engine_) return;
    for (Tvexdatacalc* ch : engine_->boardchannels) {
        if (!ch || !ch->vex->is_open) continue;
        ch->vex->read_probe(1, true);
        show_sg3(ch->vex->rnr.devid);
    }
}

void Tf_sysinfo::bs_exportClick() {
    bool failed = false;
    lastexport.clear();
    std::string shortname;
    // The export reads the boards before and after: one wait window for all of it.
    std::optional<omessage_hold> wait(std::in_place, mvtools::omessage, "Moment please",
                                      "Export system info");
    try {
        const TDateTime now = nowDateTime();
        // Has to be set before the refresh and b_readprobeClick, because both fill the raw rows
        // only in this state. The refresh runs with showmess off, so no warning box interrupts the
        // export.
        mvvar::koenner = true;
        sysrefresh(true, false);
        const std::string program = mvtools::oreg ? mvtools::oreg->programpath : std::string();
        const fs::path folder = sys::pathFromCp1252(program + "Exports");
        std::error_code ec;
        sys::makePrivateFolders(folder);
        const TDateParts t = decodeDateTime(now);
        char stamp[64];
        std::snprintf(stamp, sizeof stamp, "%04d.%02d.%02d_%02d.%02d.%02d", t.year, t.month, t.day,
                      t.hour, t.minute, t.second);
        shortname = std::string("sysinfo_") + stamp + ".txt";
        const fs::path file = folder / shortname;
        // With the error code argument, a file that does not exist yet is no reason to throw.
        fs::remove(file, ec);
        b_readprobeClick();
        std::string out;
        auto line = [&](const std::string& s) { out += s + "\r\n"; };
        line("datetime:\t" + dateToStr(now) + " " + timeToStr(now));
        line(p_software->Caption() + "\t" + l_software->Caption());
        line(p_dll1->Caption() + "\t" + l_dll1->Caption());
        line(p_dll2->Caption() + "\t" + l_dll2->Caption());
        for (int i = 0; i < 3; ++i)
            line("Firmware_" + std::to_string(i) + ":\t" +
                 (engine_
                      ? engine_->boardchannels[static_cast<size_t>(i)]->vex->rboarddesc.firmwares
                      : std::string()));
        // With 0 the check fills the three labels written out next but shows no message, whatever
        // the state of the disc.
        checkfreespace(0);
        for (auto [p, l] : {std::pair{p_freespace1, l_freespace1},
                            {p_freespace2, l_freespace2},
                            {p_freespace3, l_freespace3}})
            line(p->Caption() + "\t" + l->Caption());
        line("");
        for (int r = 0; r < SG1->RowCount(); ++r) {
            std::string s;
            for (int c = 0; c < SG1->ColCount(); ++c) s += SG1->Cells(c, r) + "\t";
            line(s);
        }
        line("");
        // A failed write is turned into an exception so that it takes the same path as any other
        // failure; lastexport then stays empty.
        if (!sys::writeFile(file, out)) throw std::runtime_error("write");
        lastexport = sys::pathToCp1252(file);
    } catch (...) {
        failed = true;
    }
    // Switched off before the second refresh, which then shrinks the grid to its normal rows and
    // hides the temperature and calibration labels on the status screen. This runs after a failure
    // too. The wait window closes before the result box opens.
    mvvar::koenner = false;
    sysrefresh(true, false);
    wait.reset();
    if (failed)
        uf_def::mymessage(true, false, "Error !!!", "Exception while export", ui::mtError,
                          ui::mbOK);
    else
        uf_def::mymessage(true, false, "Information", "Ok, data exported to:\rExports/" + shortname,
                          ui::mtInformation, ui::mbOK);
}

uint8_t Tf_sysinfo::checkfreespace(uint8_t was) {
    uint64_t freeb = 0, total = 0;
    const std::string program = mvtools::oreg ? mvtools::oreg->programpath : std::string("./");
    const bool ok = uf_sysinfo::DiskInfo(program, freeb, total);
    return checkfreespace_bytes(was, ok, freeb, total);
}

// Takes the sizes as arguments, apart from the query itself. Only half of the free bytes count as
// available, so 100 GB free is shown as 50 GB, and the hours are worked out from that half.
uint8_t Tf_sysinfo::checkfreespace_bytes(uint8_t was, bool ok, uint64_t freebytes,
                                         uint64_t totalbytes) {
    discspacegrenze2 = 5 * discspacegrenze1;
    for (ui::TLabel* l : {l_freespace1, l_freespace2, l_freespace3}) {
        l->SetCaption("");
        l->Font().SetColor(cfont);
    }
    uint8_t code = 15;  // a failed query: no measurement is allowed on a disc of unknown space
    if (ok) {
        const float gb = 1024.0f * 1024.0f * 1024.0f;
        const float total = static_cast<float>(totalbytes) / gb;
        const float avail = static_cast<float>(freebytes) / gb / 2.0f;
        const float hnormal = avail / gb_per_hour_normal;
        const float hraw = avail / gb_per_hour_raw;
        p_freespace1->SetCaption("Available / Total Space:");
        p_freespace2->SetCaption("Free for Normal Measurements:");
        p_freespace3->SetCaption("Free for Raw Data Measurements:");
        l_freespace1->SetCaption(fixed(avail, 0) + " GB\t" + "/   " + fixed(total, 0) + " GB");
        l_freespace2->SetCaption(fixed(hnormal, 0) + " h" + "\t" + "=   " +
                                 fixed(hnormal / 24.0f, 1) + " d");
        l_freespace3->SetCaption(fixed(hraw, 0) + " h" + "\t" + "=   " + fixed(hraw / 24.0f, 1) +
                                 " d");
        // Bits 8 and 4 stand for normal measurements below the lower and the upper limit, 2 and 1
        // for raw data. With a lower limit of 10 hours the upper one is 50: 60 normal hours and 8
        // raw hours give 2 + 1 = 3.
        code = 0;
        if (hnormal < static_cast<float>(discspacegrenze1)) code |= 8;
        if (hnormal < static_cast<float>(discspacegrenze2)) code |= 4;
        if (hraw < static_cast<float>(discspacegrenze1)) code |= 2;
        if (hraw < static_cast<float>(discspacegrenze2)) code |= 1;
        if (code & 8)
            l_freespace2->Font().SetColor(cwarn);
        else if (code & 4)
            l_freespace2->Font().SetColor(ui::clYellow);
        if (code & 2)
            l_freespace3->Font().SetColor(cwarn);
        else if (code & 1)
            l_freespace3->Font().SetColor(ui::clYellow);
    }
    freespace_message(was, code);
    return code;
}

// was sets how much is reported: from 1 the error for normal measurements, from 2 its warning,
// from 4 the raw data error and from 8 the raw data warning. The tests run from worst to mildest
// and the first match wins. Code 3 gives no text with was = 3, but the raw data error with was =
// 4. An empty result means no message.
std::string Tf_sysinfo::freespace_text(uint8_t was, uint8_t code) const {
    const std::string L = std::to_string(discspacegrenze1);
    const std::string S = "\r(see also \"Disc space info\" at \"System Info\") ";
    if (was >= 1 && code > 7)
        return "Error !\rDisc space is less than " + L + " hours for a measurement." + "\r" +
               "You are not able to start a measurement!" + S;
    if (was > 1 && code > 3)
        return "Warning !\rDisc space is less than 5x " + L + " hours for a measurement!" + S;
    if (was > 3 && code > 1)
        return "Error !\rDisc space is less than " + L + " hours for a measurement with raw data." +
               "\r" + "You are not able to start a measurement with raw data!" + S;
    if (was > 7 && code != 0)
        return "Warning !\rDisc space is less than 5x " + L +
               " hours for a measurement with raw data!" + S;
    return {};
}

void Tf_sysinfo::freespace_message(uint8_t was, uint8_t code) {
    const std::string text = freespace_text(was, code);
    if (text.empty()) return;
    uf_def::mymessage(
        true, true, "Warning !",
        text + "\r\r\r" +
            "You should cleanup your data on disc:\r1. Delete redundant data files: Settings -> "
            "Tools -> Cleanup files)\r2. Cleanup your database:\r2a. Archive some patient data "
            "from database\r2b. Move the archived data via USB stick to another computer\r2c. "
            "Delete the archived patient data from the database",
        ui::mtWarning, ui::mbOK);
}

namespace uf_sysinfo {

// An empty path means the current folder. The outputs are written only when both queries succeed,
// so on false the caller's values are unchanged.
bool DiskInfo(const std::string& path, uint64_t& freebytes, uint64_t& totalbytes) {
    const fs::path folder = sys::pathFromCp1252(path.empty() ? std::string("./") : path);
    const auto f = sys::freeDiskBytes(folder);
    const auto t = sys::totalDiskBytes(folder);
    if (!f || !t) return false;
    freebytes = *f;
    totalbytes = *t;
    return true;
}

}  // namespace uf_sysinfo

Tf_sysinfo::~Tf_sysinfo() {
    // Clears the global only if it points to this form, so that destroying another instance leaves
    // it intact. The status timer tests it for null before use.
    if (f_sysinfo == this) f_sysinfo = nullptr;
}

void Tf_sysinfo::show_panel(bool on) {
    p_main->SetVisible(on);
}

// Affects the two buttons only; the raw rows in the grid follow mvvar::koenner.
void Tf_sysinfo::show_expert(bool expert) {
    p_buttons->SetVisible(expert);
}
