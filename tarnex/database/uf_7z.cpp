/*
 * Packs the measurements marked in the database form into one 7z archive each and shows the
 * outcome in a grid. walk_marked makes one marked record after another current in db_ and calls
 * back; schleife and evaluation supply that callback, add2grid turns the current record into a
 * grid row, and compress gathers and packs its files. With zipit false the same path only lists
 * and adds up sizes, which sets the total that the progress of an archiving run is measured
 * against. The methods share the current rows of db_, the row counter ar, the filter and the flags
 * canceled and zipping. Window messages are processed after each row, so a cancel takes effect
 * between two measurements.
 */
#include "uf_7z.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <system_error>

#include "checked.h"
#include "colours.h"
#include "libutilvo.h"
#include "mv_int2bit.h"
#include "mv_oreg.h"
#include "mv_ostrings.h"
#include "mvtools.h"
#include "mvvar.h"
#include "mymessage.h"
#include "sys.h"
#include "uf_db.h"
#include "uf_dbparts.h"

namespace fs = std::filesystem;

// May stay null. evaluation calls it once for each marked measurement, while that measurement is
// current in the database form.
TCallbackEval callbackeval = nullptr;

namespace {

// A folder as the user finds it: below the program folder it is named from there
// ("Archives"), elsewhere in full.
std::string shownfolder(const std::string& folder) {
    const std::string program = mvtools::oreg ? mvtools::oreg->programpath : std::string();
    if (program.empty()) return folder;
    // A purely textual comparison that does not look at the disk. Both paths are normalized first,
    // so that "." and ".." parts inside them do not hide a common beginning.
    const std::filesystem::path rel =
        sys::pathFromCp1252(folder).lexically_normal().lexically_relative(
            sys::pathFromCp1252(program).lexically_normal());
    std::string shown = sys::pathToCp1252(rel.generic_string());
    while (!shown.empty() && shown.back() == '/') shown.pop_back();
    // With the program in /opt/p, the folder /opt/p/Archives is shown as "Archives", while /data/a
    // becomes "../../data/a" and is therefore shown in full. The program folder itself gives "."
    // and is shown in full too.
    if (shown.empty() || shown == "." || shown.rfind("..", 0) == 0) return folder;
    return shown;
}

constexpr char tab = '\t';

// An archive is written beside its name, under these prefixes, before it takes its name; the
// packer writes the part under a temporary name of its own (".~<process>_<n>.tmp" after it).
constexpr std::string_view kStaging = ".pack-", kPart = ".part-";
// Room for that temporary ending, which archive_name takes off the longest permitted name.
constexpr size_t kPackerTemporary = 16;

// Seventeen digits let read_dbt get back the same double that was written, as identities are
// compared for equality.
std::string number17(double v) {
    char t[40];
    std::snprintf(t, sizeof t, "%.17g", v);
    return t;
}

// The archive lists exactly the expected entries with their sizes.
bool archiveHolds(const fs::path& file, const std::map<std::string, int64_t>& expected) {
    // The deleter frees the reader on each way out, including the early return.
    std::unique_ptr<archive, int (*)(archive*)> a(archive_read_new(), archive_read_free);
    if (!a || archive_read_support_format_7zip(a.get()) != ARCHIVE_OK ||
        archive_read_open_filename(a.get(), file.c_str(), 1 << 16) != ARCHIVE_OK)
        return false;
    std::map<std::string, int64_t> found;
    archive_entry* e = nullptr;
    int r;
    while ((r = archive_read_next_header(a.get(), &e)) == ARCHIVE_OK) {
        const char* name = archive_entry_pathname(e);
        found[name ? name : ""] = archive_entry_size(e);
    }
    // The loop has to stop at the real end of the archive: a damaged header ends it with another
    // code and counts as a failure, even when the entries read so far match. Names and sizes are
    // compared, not the contents.
    return r == ARCHIVE_EOF && found == expected;
}

}  // namespace

// Builds the screen in code and connects the buttons to the methods below. db is kept as a plain
// pointer that the form does not free, and it has to stay valid for as long as the methods are
// used.
Tf_7z::Tf_7z(ui::TComponent* owner, Tf_db* db) : ui::TForm(owner), db_(db) {
    SetName("f_7z");
    SetCaption("Archive");
    SetBorderStyle(ui::bsNone);
    SetFormStyle(ui::fsStayOnTop);
    SetPosition(ui::poScreenCenter);
    SetColor(cback);
    SetBounds(0, 0, 1280, 800);
    SetKeyPreview(true);

    p_buttons = dbparts::panel(this, this, "p_buttons", ui::alLeft);
    p_buttons->SetWidth(170);
    p_top = dbparts::panel(this, this, "p_top", ui::alTop);
    p_top->SetHeight(230);
    p_bottom = dbparts::panel(this, this, "p_bottom", ui::alBottom);
    p_bottom->SetHeight(70);
    sg = new ui::TStringGrid(this);
    sg->SetName("sg");
    sg->SetParent(this);
    sg->SetAlign(ui::alClient);

    b_start = dbparts::button<ui::TButton>(this, p_buttons, "b_start", "Start\r\narchiving");
    b_cancel = dbparts::button<ui::TSpeedButton>(this, p_buttons, "b_cancel", "Cancel\r\nprocess");
    // A group of its own with all buttons allowed up makes this a toggle: it stays down to show a
    // pending cancel and can be released again.
    b_cancel->SetGroupIndex(1);
    b_cancel->SetAllowAllUp(true);
    b_eval = dbparts::button<ui::TButton>(this, p_buttons, "b_eval", "Start\r\nEvaluation");
    b_back = dbparts::button<ui::TButton>(this, p_buttons, "b_back", "Back");
    int y = 5;
    for (ui::TControl* b :
         std::initializer_list<ui::TControl*>{b_start, b_cancel, b_eval, b_back}) {
        b->SetBounds(5, y, 160, 112);
        // The buttons are 112 high with a gap of 10, so their tops lie at 5, 127, 249 and 371.
        y += 122;
    }

    l_count = dbparts::label(this, p_top, "l_count", "");
    l_count->SetBounds(10, 8, 400, 24);
    l_info = dbparts::label(this, p_top, "l_info", "");
    l_info->SetBounds(10, 36, 1050, 24);
    l_file = dbparts::label(this, p_top, "l_file", "");
    l_file->SetBounds(10, 64, 1050, 24);
    const dbparts::progress_rows rows = dbparts::progress(this, p_top, 100, 40, 500);
    l_pbfile = rows.l_file;
    l_pbmess = rows.l_mess;
    l_pball = rows.l_all;
    pb_file = rows.pb_file;
    pb_mess = rows.pb_mess;
    pb_all = rows.pb_all;
    rg_level = new ui::TRadioGroup(this);
    rg_level->SetName("rg_level");
    rg_level->SetParent(p_top);
    rg_level->SetCaption("Compression level:");
    // The order of the three entries matters: compress turns index 0 into level 0, index 2 into
    // level 9 and any other index into level 5.
    rg_level->Items().Add("No (fast)");
    rg_level->Items().Add("Normal");
    rg_level->Items().Add("Ultra (slow)");
    rg_level->SetItemIndex(1);
    rg_level->SetBounds(760, 96, 200, 120);
    rg_level->Font().SetColor(cfont);
    rg_level->SetColor(cback);
    cb_raw = new ui::TCheckBox(this);
    cb_raw->SetName("cb_raw");
    cb_raw->SetParent(p_top);
    cb_raw->SetCaption("  with raw files");
    cb_raw->SetBounds(980, 100, 120, 24);
    cb_raw->Font().SetColor(cfont);
    cb_raw->SetColor(cback);

    b_pageup = dbparts::button<ui::TButton>(this, p_bottom, "b_pageup", "Page up");
    b_pagedown = dbparts::button<ui::TButton>(this, p_bottom, "b_pagedown", "Page down");
    b_left = dbparts::button<ui::TButton>(this, p_bottom, "b_left", "Left");
    b_right = dbparts::button<ui::TButton>(this, p_bottom, "b_right", "Right");
    int x = 10;
    for (ui::TButton* b : {b_pageup, b_pagedown, b_left, b_right}) {
        b->SetBounds(x, 5, 160, 60);
        x += 170;
    }

    b_start->OnClick = [this](ui::TObject*) { schleife(true); };
    b_eval->OnClick = [this](ui::TObject*) { evaluation(0); };
    // Shown as a dialog, the form ends with 102, the same number schleife returns after a cancel;
    // otherwise it is just hidden.
    b_back->OnClick = [this](ui::TObject*) {
        if (Modal())
            SetModalResult(102);
        else
            Hide();
    };
    b_cancel->OnClick = [this](ui::TObject*) { b_cancelClick(); };
    // The listed sizes depend on whether raw files count, so a change lists everything anew.
    // During an archiving run it is ignored, because a second walk would move the tables under the
    // first.
    cb_raw->OnClick = [this](ui::TObject*) {
        if (zipping) return;
        sg->Invalidate();
        schleife(false);
    };
    // Row 0 holds the titles, so paging up stops at row 1.
    b_pageup->OnClick = [this](ui::TObject*) { sg->SetRow(std::max(1, sg->Row() - 10)); };
    b_pagedown->OnClick = [this](ui::TObject*) {
        sg->SetRow(std::min(sg->RowCount() - 1, sg->Row() + 10));
    };
    b_left->OnClick = [this](ui::TObject*) { sg->SetLeftCol(std::max(0, sg->LeftCol() - 1)); };
    b_right->OnClick = [this](ui::TObject*) {
        sg->SetLeftCol(std::min(sg->ColCount() - 1, sg->LeftCol() + 1));
    };
    // The form sees the key before the focused control does because key preview is on. Setting key
    // to 0 keeps the control from handling it as well.
    OnKeyDown = [this](ui::TObject*, uint16_t& key, ui::TShiftState shift) {
        if ((shift & ui::ssCtrl) && (shift & ui::ssAlt) && key == 'T') {
            a_koennerExecute();
            key = 0;
        }
    };
    OnShow = [this](ui::TObject*) { FormShow(); };

    sg->SetColCount(9);
    sg->SetFixedCols(0);
    sg->SetLeftCol(0);
    sg->SetFixedRows(1);
    sg->SetRowCount(2);
    sg->SetDefaultRowHeight(28);
    sg->SetOptions(ui::goFixedVertLine | ui::goFixedHorzLine | ui::goVertLine | ui::goHorzLine |
                   ui::goRowSelect);
    const char* titles[] = {"Number",     "PID",   "MID",   "Patient Name", "Measurement Ident",
                            "Size in MB", "State", "Error", "Path"};
    // The identity columns are wide enough for a date and a time.
    const int widths[] = {60, 150, 150, 245, 245, 90, 100, 100, 1000};
    for (int c = 0; c < 9; ++c) {
        sg->SetCells(c, 0, titles[c]);
        sg->SetColWidths(c, widths[c]);
    }
    // With default drawing off, the handler below has to paint both the background and the text of
    // each cell.
    sg->SetDefaultDrawing(false);
    sg->OnDrawCell = [this](ui::TObject*, int col, int row, ui::TRect rect,
                            ui::TGridDrawState state) {
        ui::TCanvas& cv = sg->Canvas();
        (void)state;
        cv.Brush().Color = row == 0 ? col_fixed : row == sg->Row() ? col_selected : cedit;
        cv.FillRect(rect);
        cv.Font().SetStyle(row == 0 ? ui::fsBold : ui::fsBold | ui::fsItalic);
        cv.Font().SetColor(row == 0 ? cback : col_marked);
        ui::TRect r = rect;
        r.Left += 3;
        // A name longer than its column shows where it is cut.
        cv.TextRectFlags(r, sg->Cells(col, row),
                         (col == 8 && row > 0 ? ui::tfLeft : ui::tfCenter) | ui::tfVCenter |
                             ui::tfSingleLine | ui::tfEndEllipsis);
    };
}

int Tf_7z::init() {
    std::error_code ec;
    const fs::path folder = sys::pathFromCp1252(db_->archivedir);
    // Done before the test, so a folder that is merely missing does not fail; 101 remains for an
    // empty setting or a path that is still no folder.
    sys::makePrivateFolders(folder);
    if (db_->archivedir.empty() || !fs::is_directory(folder, ec)) return 101;
    reset(false);
    return 0;
}

// keep is true for an archiving run: the listed rows stay to be overwritten one by one, and gr
// stays as the total for the progress bar. Without it the grid shrinks to the titles and one blank
// row, so that a shorter list leaves no old rows behind.
void Tf_7z::reset(bool keep) {
    ar = 0;
    for (ui::TProgressBar* pb : {pb_file, pb_mess, pb_all}) pb->SetPosition(0);
    pb_all->SetMax(100);
    istsize = 0;
    l_count->SetCaption("");
    l_info->SetCaption("");
    l_file->SetCaption("");
    if (!keep) {
        gr = 0;
        sollsize = 0;
        sg->SetRowCount(2);
        for (int c = 0; c < sg->ColCount(); ++c) sg->SetCells(c, 1, "");
    }
}

// Also called whenever zipping or mvvar::koenner changes, since it derives the state of the
// buttons from those two. Cancel is enabled only while archiving, the other three only outside it.
void Tf_7z::FormShow() {
    b_eval->SetVisible(mvvar::koenner);
    b_start->SetEnabled(!zipping);
    b_eval->SetEnabled(!zipping);
    b_back->SetEnabled(!zipping);
    b_cancel->SetEnabled(zipping);
}

void Tf_7z::a_koennerExecute() {
    // Switching on needs a true result from morvapw; switching off skips that call through the
    // short circuit.
    if (!mvvar::koenner && !mvtools::morvapw()) return;
    mvvar::koenner = !mvvar::koenner;
    FormShow();
}

// Sets only a flag, which walk_marked tests before the next record, so the measurement in progress
// is packed to its end. When the question is declined, SetDown releases the button that the click
// pressed.
void Tf_7z::b_cancelClick() {
    if (uf_def::mymessage(
            true, true, "Question ?",
            "You are surre to cancel archiving?\r\n(actual measurement will be finished)",
            ui::mtConfirmation, ui::mbYes | ui::mbNo) == 6)
        canceled = true;
    b_cancel->SetDown(canceled);
}

// Larger sizes get fewer decimals: 51200 bytes give "0.049", 524288 give "0.50", 5242880 give
// "5.0" and 209715200 give "200". Zero bytes give "-".
std::string Tf_7z::size_text(int64_t bytes) {
    if (bytes == 0) return "-";
    const double mb = double(bytes) / 1024.0 / 1024.0;
    const int decimals = mb < 0.1 ? 3 : mb < 1 ? 2 : mb >= 100 ? 0 : 1;
    char t[40];
    std::snprintf(t, sizeof t, "%.*f", decimals, mb);
    return t;
}

// Joins the patient name, the ident and the path of the record into a file name without extension.
// add2grid uses the result for the archive and for the display, so the same rows have to give the
// same name.
std::string Tf_7z::archive_name(const r_patient& p, const r_record& r) const {
    std::string name = p.Name + "-" + r.ident;
    name = mvtools::ostr->substitute("  ", " ", name);
    name = mvtools::ostr->change_char2erlaubt('_', name);
    name = mvtools::ostr->change_char(',', '.', name);
    // The record's path (its dates and times) stays whole; the patient and the ident take the
    // room left in a file name, with the extension and the names of the archive in writing.
    const size_t tail = sys::pathFromCp1252("-" + r.path).string().size() +
                        std::max(kStaging.size(), kPart.size()) + Tf_db::ext_7z.size() +
                        kPackerTemporary;
    // Lengths are counted in the converted form, where a character may take more than one byte. A
    // path of 20 one-byte characters reserves 21 bytes with its hyphen, 6 for the prefix and 16
    // for the packer, plus the extension. The comparison keeps the unsigned subtraction from
    // wrapping when the tail alone exceeds the limit.
    name = sys::cp1252Fitting(name, sys::kNameMax > tail ? sys::kNameMax - tail : 0);
    name += "-" + r.path;
    // These replacements come after the joining, because joining can create doubles: a name ending
    // in "-" meets the hyphen before the path.
    name = mvtools::ostr->substitute("--", "-", name);
    name = mvtools::ostr->substitute("__", "_", name);
    name = mvtools::ostr->substitute("..", ".", name);
    return name;
}

// Writes the items that read_dbt reads back, in the same order. "DID" and "state" occur twice,
// first for the patient and then for the record, so only their position tells them apart. The
// chain stops at the first item that cannot be added, and then no file is created.
int Tf_7z::write_dbt(const r_patient& p, const r_record& r) {
    try {
        // The path becomes part of a file name, so one that is not plain is refused before
        // anything is written.
        if (!Tf_db::plain_path(r.path)) return 103;
        odbt.clear();
        bool ok = odbt.add("PID", number17(p.PID)) && odbt.add("Name", p.Name) &&
                  odbt.add("DOB", p.DOB) && odbt.add("Sex", p.sex) && odbt.add("PIdent", p.ident) &&
                  odbt.add("Diag", p.diag) && odbt.add("DID", p.DID) &&
                  odbt.add("state", std::to_string(p.state)) && odbt.add("MID", number17(r.MID)) &&
                  odbt.add("PID2", number17(r.PID)) && odbt.add("MIdent", r.ident) &&
                  odbt.add("Observer", r.observer) && odbt.add("Note", r.note) &&
                  odbt.add("DID", r.DID) && odbt.add("Path", r.path) &&
                  odbt.add("state", std::to_string(r.state));
        ok = ok && odbt.fnew(db_->dbdatadir + r.path + Tf_db::ext_dbt);
        odbt.fclose();
        return ok ? 0 : 103;
    } catch (const std::exception&) {
        odbt.fclose();
        return 103;
    }
}

// Fills p and r from an item file and returns 0, or 104 when it cannot be opened or an exception
// occurs. After an exception both may be partly filled, so the caller should use them only on 0.
int Tf_7z::read_dbt(const std::string& path, r_patient& p, r_record& r) {
    try {
        o_header h;
        if (!h.fopen(path)) return 104;
        h.fclose();
        // One position runs through all lookups below, which therefore have to keep the order of
        // write_dbt; the second "DID" and "state" belong to the record.
        int pos = 0;
        const auto text = [&](const char* name) { return h.get_string(pos, name); };
        // A state no 32-bit value holds reads as unreadable: 0.
        const auto state = [&] {
            return sys::toIntOr<uint32_t>(std::round(h.get_value(pos, "state")), 0u);
        };
        p.PID = h.get_value(pos, "PID");
        p.Name = text("Name");
        p.DOB = text("DOB");
        p.sex = text("Sex");
        p.ident = text("PIdent");
        p.diag = text("Diag");
        p.DID = text("DID");
        p.state = state();
        r.MID = h.get_value(pos, "MID");
        r.PID = h.get_value(pos, "PID2");
        r.ident = text("MIdent");
        r.observer = text("Observer");
        r.note = text("Note");
        r.DID = text("DID");
        r.path = text("Path");
        r.state = state();
        return 0;
    } catch (const std::exception&) {
        return 104;
    }
}

// Adds up the sizes of the wanted files of the current record and, with zipit, packs them. The
// archive gets its final name only after its contents have been checked, so a failed run leaves no
// partial archive under that name. Returns 0, 108 for a path that is no plain name, or 107 with
// the cause in reason_. An empty path gives 0 and size 0.
int Tf_7z::compress(bool zipit, int64_t& size, const std::string& archive) {
    size = 0;
    const r_record& r = db_->actrec;
    if (r.path.empty()) return 0;
    if (!Tf_db::plain_path(r.path)) return 108;
    const fs::path data = sys::pathFromCp1252(db_->dbdatadir);
    // The block file, the item file and, when chosen, the raw-data files: no derived files.
    std::map<std::string, int64_t> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(data, ec)) {
        std::error_code ec2;
        // is_regular_file follows links, so a link to a file would pass it; the second test keeps
        // links out.
        if (!e.is_regular_file(ec2) || e.is_symlink(ec2)) continue;
        const std::string name = sys::pathToCp1252(e.path().filename());
        if (!mvtools::is_measurement_file(name, r.path)) continue;
        const std::string ext = extractFileExt(name);
        bool wanted = false;
        // The filter entries have no dot and match anywhere in the extension, so "trx" also
        // accepts a longer extension that contains it.
        for (const std::string& f : filter) wanted = wanted || ext.find(f) != std::string::npos;
        if (!wanted) continue;
        const int64_t n = int64_t(fs::file_size(e.path(), ec2));
        size += n;
        // Names and sizes are kept for two later uses: filling the staging folder and checking the
        // finished archive.
        files[name] = n;
        if (zipit) l_file->SetCaption(name);
    }
    if (!zipit) return 0;
    const int level = rg_level->ItemIndex() == 0 ? 0 : rg_level->ItemIndex() == 2 ? 9 : 5;
    const fs::path folder = sys::pathFromCp1252(db_->archivedir);
    const fs::path target = sys::pathFromCp1252(archive);
    // The staging folder and the part file lie in the archive folder, as the target does, so the
    // final rename stays within one file system and replaces the target in one step.
    const fs::path staging = folder / (std::string(kStaging) + target.filename().string());
    const fs::path part = folder / (std::string(kPart) + target.filename().string());
    // Runs on every return below, so neither the staging folder nor the part file outlives the
    // call. After a successful rename the part file is gone already, which the error-code overload
    // passes over.
    struct Cleanup {
        fs::path staging, part;
        ~Cleanup() {
            std::error_code e;
            fs::remove_all(staging, e);
            fs::remove(part, e);
        }
    } cleanup{staging, part};
    // Leftovers of a run that was cut off would make mkdir fail on the existing name.
    fs::remove_all(staging, ec);
    fs::remove(part, ec);
    const auto failed = [&](const std::string& why) {
        reason_ = why;
        return 107;
    };
    // mkdir fails on a name that already exists, so the files go into a new, empty folder created
    // with the private mode.
    if (::mkdir(staging.c_str(), sys::kPrivateFolder) != 0)
        return failed(std::error_code(errno, std::generic_category()).message());
    for (const auto& [name, n] : files) {
        const fs::path from = data / sys::pathFromCp1252(name),
                       to = staging / sys::pathFromCp1252(name);
        std::error_code le;
        // A hard link avoids copying large files but works only within one file system; when the
        // data and the archives lie on different ones, the copy takes over.
        fs::create_hard_link(from, to, le);
        if (le && !sys::copyFile(from, to, false)) return failed(name + " cannot be read");
    }
    pb_file->SetMax(100);
    pb_file->SetPosition(0);
    const int32_t rc = UTV_7zCompress(sys::pathToCp1252(staging).c_str(),
                                      sys::pathToCp1252(part).c_str(), level, false);
    ui::Application::ProcessMessages();
    if (rc != UTV_OK) return failed("packing failed (" + std::to_string(rc) + ")");
    // The expected sizes were taken before packing, so a file that changed its length in between
    // fails here too.
    if (!archiveHolds(part, files)) return failed("the archive does not hold every file");
    fs::rename(part, target, ec);
    if (ec) return failed(ec.message());
    pb_file->SetPosition(100);
    return 0;
}

// Handles the current measurement as one grid row and returns its error. ar is raised first
// because row 0 holds the titles. The item file has to be written before compress runs, which
// collects it from the data folder like any other file.
int Tf_7z::add2grid(bool zipit) {
    ++ar;
    const r_patient& p = db_->actpat;
    const r_record& r = db_->actrec;
    std::string archive = db_->archivedir + "/" + archive_name(p, r) + Tf_db::ext_7z;
    // An archive folder that already ends in "/" would otherwise give a double separator.
    archive = mvtools::ostr->substitute("//", "/", archive);
    if (zipit) {
        l_count->SetCaption(std::to_string(ar) + " | " + std::to_string(gr));
        l_info->SetCaption(archive_name(p, r));
    }
    while (sg->RowCount() <= ar) sg->SetRowCount(sg->RowCount() + 1);
    reason_.clear();
    int err = r.path.empty() ? 0 : write_dbt(p, r);
    if (err != 0) reason_ = "the item file cannot be written";
    sg->SetCells(6, ar, "in process");
    sg->SetRow(ar);
    int64_t size = 0;
    if (err == 0) {
        err = compress(zipit, size, archive);
        istsize += size;
    }
    sg->SetCells(0, ar, std::to_string(ar));
    sg->SetCells(1, ar, dbparts::datetime(p.PID));
    sg->SetCells(2, ar, dbparts::datetime(r.MID));
    sg->SetCells(3, ar, p.Name);
    sg->SetCells(4, ar, r.ident);
    sg->SetCells(5, ar, size_text(size));
    if (!zipit)
        sg->SetCells(6, ar, "to archive");
    else if (err == 0 && !r.path.empty())
        sg->SetCells(6, ar, "OK, archived");
    else if (err != 0) {
        // Not archived: the row goes back to its listing state, with the reason.
        sg->SetCells(6, ar, "to archive: " + reason_);
        // Kept for the closing message of schleife, which therefore shows the reason of the last
        // failure, while the grid keeps each row's own.
        lastreason_ = reason_;
    }
    sg->SetCells(7, ar, std::to_string(err));
    sg->SetCells(8, ar, extractFileName(archive));
    // The state column as wide as its longest text, drawn as the rows draw it: a reason cut
    // short says nothing.
    ui::TCanvas& cv = sg->Canvas();
    cv.Font().SetStyle(ui::fsBold | ui::fsItalic);
    sg->SetColWidths(6, std::max(sg->ColWidths(6), cv.TextWidth(sg->Cells(6, ar)) + 12));
    // The item file serves this one row, so files with its extension are cleared from the data
    // folder before the next measurement.
    mvtools::deleteallfiles_ext(Tf_db::ext_dbt, db_->dbdatadir);
    if (zipit) {
        // Row 3 of 8 gives 37.5, rounded to 38. Without an earlier listing gr is 0, and the bar
        // goes to 100 instead of dividing by zero.
        pb_all->SetPosition(gr > 0 ? int(std::lround(double(ar) / gr * 100)) : 100);
    } else {
        // The totals grow with each listed row, so after the last one gr is the number of
        // measurements and sollsize their size in bytes.
        sollsize = istsize;
        gr = ar;
        l_count->SetCaption(std::to_string(gr) + " measurements");
        char t[40];
        std::snprintf(t, sizeof t, "%.1f", double(sollsize) / 1024.0 / 1024.0);
        l_info->SetCaption(std::string(t) + " MB");
    }
    ui::Application::ProcessMessages();
    return err;
}

// Calls each for every marked record, with the tables standing on it and its rows current. The
// callback returns true when it has removed the mark, so that the mark of the patient is checked
// again. A cancel ends both loops before the next record.
void Tf_7z::walk_marked(const std::function<bool()>& each) {
    dbl::TRvTable& pats = db_->tabPat;
    dbl::TRvTable& recs = db_->tabRec;
    const int keepPat = pats.RecNo();
    for (int i = 0; i < pats.RecordCount() && !canceled; ++i) {
        pats.MoveTo(i);
        const int state = recs.FieldIndex("State");
        bool changed = false;
        for (int j = 0; j < recs.RecordCount() && !canceled; ++j) {
            recs.MoveTo(j);
            // The leading "0" lets an empty cell read as 0, where stoll would throw on an empty
            // text; "8" becomes "08" and stays 8.
            if (!o_int2bit::getbit(uint32_t(std::stoll("0" + recs.Cell(j, state))), 3)) continue;
            db_->make_current();
            // each() stands on the left so that it runs for every record; the other way round, the
            // short circuit would skip it once changed is true.
            changed = each() || changed;
        }
        // The patient stays marked while any of its records is.
        if (changed) db_->Check_markpat();
    }
    if (keepPat >= 0) pats.MoveTo(keepPat);
    // Back on a row whose mark the walk took, the buttons say so: a move to the row already
    // current tells nothing.
    db_->show_marks();
}

// Lists the marked measurements or, with zipit, archives them, writes the log and reports the
// outcome. An error in one measurement does not stop the others. Returns 102 after a cancel,
// otherwise the last error or 0.
int Tf_7z::schleife(bool zipit) {
    // Set anew on each run, since evaluation leaves its own, shorter filter behind.
    filter = {"trx", "dbt"};
    if (cb_raw->Checked()) filter.push_back("rawvo");
    canceled = false;
    // Set before FormShow, which enables or disables the buttons by it.
    zipping = zipit;
    FormShow();
    b_cancel->SetDown(false);
    reset(zipit);
    lasterror_ = 0;
    lastreason_.clear();
    try {
        walk_marked([&] {
            const int err = add2grid(zipit);
            if (err != 0) lasterror_ = err;
            // The mark goes only once the archive is whole.
            if (zipit && err == 0 && !db_->actrec.path.empty()) {
                db_->markrec(false);
                return true;
            }
            return false;
        });
    } catch (const std::exception&) {
        // An exception ends the walk, but the log and the message below still follow and the flags
        // are still put back.
        lasterror_ = 107;
    }
    if (zipit) {
        // The run's log is part of its outcome: a log that cannot be written is told in the
        // same box as the archives, never "finished" beside an error on the form.
        std::string why;
        // The log is written whatever the outcome. Its own error is reported only when archiving
        // had none and was not cancelled, so it does not hide the more important result.
        if (const int logged = exp2ascii(&why); logged != 0 && lasterror_ == 0 && !canceled) {
            lasterror_ = logged;
            lastreason_ = why;
        }
        if (!canceled) {
            pb_file->SetPosition(pb_file->Max());
            pb_mess->SetPosition(pb_mess->Max());
        }
        std::string text = "Archivepath: " + shownfolder(db_->archivedir) + "\r\n\r\n";
        if (canceled)
            text += c_trxdb::errortxt(102);
        else if (lasterror_ == 0)
            text += "Ok, archiving finished";
        else
            text += "Error during archiving\r\n" + c_trxdb::errortxt(lasterror_) +
                    (lastreason_.empty() ? std::string() : "\r\n" + lastreason_);
        uf_def::mymessage(true, false, "Information", text, ui::mtInformation, ui::mbOK);
    }
    // Remembered for the return value, because canceled has to be false again before the next
    // walk.
    const bool wascanceled = canceled;
    zipping = false;
    FormShow();
    canceled = false;
    b_cancel->SetDown(false);
    if (wascanceled) return 102;
    return lasterror_;
}

// Takes the listing path over the marked measurements with only the "trx" files counted, and calls
// the callback after each row when was is 0. The callback of the walk returns false because no
// mark is removed. Returns 102 after a cancel, otherwise 0; errors of single rows show in the grid
// only.
int Tf_7z::evaluation(int was) {
    ar = 0;
    filter = {"trx"};
    canceled = false;
    FormShow();
    b_cancel->SetDown(false);
    walk_marked([&] {
        add2grid(false);
        if (was == 0 && callbackeval) callbackeval();
        return false;
    });
    FormShow();
    const bool wascanceled = canceled;
    canceled = false;
    return wascanceled ? 102 : 0;
}

// Writes the whole grid, titles included, as lines of tab-separated cells, each cell followed by a
// tab. Returns 105 when the file cannot be claimed and 106 when writing fails; why, which may be
// null, then receives the cause or the file name.
int Tf_7z::exp2ascii(std::string* why) {
    const std::string file = db_->archivedir + "/last_archive.log";
    try {
        if (!sys::claimFile(sys::pathFromCp1252(file))) {
            // errno is read straight after the failed claim, before another call can change it.
            const std::string reason = errno == EINVAL || errno == ELOOP
                                           ? file + " is not a plain file"
                                           : file + " (" + std::strerror(errno) + ")";
            l_info->SetCaption(c_trxdb::errortxt(105) + ": " + reason);
            if (why) *why = reason;
            return 105;
        }
        std::string out;
        for (int r = 0; r < sg->RowCount(); ++r) {
            for (int c = 0; c < sg->ColCount(); ++c) out += sg->Cells(c, r) + tab;
            out += "\r\n";
        }
        // Thrown to reach the handler just below, so a failed write and any other exception give
        // the same result, 106.
        if (!sys::writeFile(sys::pathFromCp1252(file), out)) throw std::runtime_error("write");
        l_info->SetCaption("Log written to  " + file);
        return 0;
    } catch (const std::exception&) {
        l_info->SetCaption(c_trxdb::errortxt(106) + ": " + file);
        if (why) *why = file;
        return 106;
    }
}
