/*
 * Lists the 7z archives of a folder and brings the ticked ones back into the database one after
 * another. b_importClick makes one temporary folder for the run and calls do_it for each ticked
 * archive; do_it unpacks, checks, adds rows and moves files, then hands back a code and leaves the
 * reason in why_not for the closing message. tmpdir is shared by all of them, and own_tmpdir is
 * asked before each unpacking and each emptying. Cancelling only sets a flag, which is read
 * between archives, so the window's clicks have to be let in while a run goes on.
 */
#include "uf_import.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "colours.h"
#include "libutilvo.h"
#include "mv_int2bit.h"
#include "mv_ostrings.h"
#include "mvtools.h"
#include "mymessage.h"
#include "sys.h"
#include "uf_7z.h"
#include "uf_db.h"
#include "uf_dbparts.h"

namespace fs = std::filesystem;

namespace {

// An empty name stays empty, as adding a slash would turn it into the root folder. "/data" becomes
// "/data/" and "/data/" stays as it is, so names can be appended directly.
std::string withSlash(const std::string& s) {
    return s.empty() || s.back() == '/' ? s : s + "/";
}

// Why the unpacker refused an archive, from its error number and message.
std::string unpack_refusal(int err, std::string message, const std::string& archive) {
    // Captures the message by reference, so searches made after the path has been cut off no
    // longer see it. A folder or archive name that happens to contain one of the phrases therefore
    // cannot pick the wrong reason.
    const auto has = [&](const char* s) { return message.find(s) != std::string::npos; };
    // The message names the archive by its path first; the reason is what follows.
    if (message.rfind(archive, 0) == 0) {
        // With the archive "/a/x.7z", the message "/a/x.7z: truncated" is cut down to "truncated".
        message.erase(0, archive.size());
        while (!message.empty() && (message.front() == ':' || message.front() == ' '))
            message.erase(0, 1);
    }
    // Stays empty unless both marks around the entry's name are found; the reason is then given
    // without a name. The 7 below is the length of the opening mark, its quote included.
    std::string entry;
    if (const size_t a = message.find("entry \""); a != std::string::npos)
        if (const size_t b = message.find("\" refused", a + 7); b != std::string::npos)
            entry = " (\"" + message.substr(a + 7, b - a - 7) + "\")";
    // The message texts about links, kinds and paths are tested before the error numbers, so they
    // win whatever err holds.
    if (has("links are not extracted")) return "it holds a link" + entry;
    if (has("not a file or folder"))
        return "it holds what is no file or folder, a FIFO or a device" + entry;
    if (has("leads outside the target folder") || has("absolute path"))
        return "a path in it leads out of its folder" + entry;
    if (has("has no name")) return "it holds an entry without a name";
    if (err == ENOSPC || has("entry sizes out of range")) return "it is too large: " + message;
    if (err == ETIMEDOUT) return "unpacking took too long and was stopped";
    if (err == EBUSY) return "another archive job is running";
    // Only a missing file without any message counts as gone; ENOENT with a message falls through
    // to the last line, which quotes it.
    if (err == ENOENT && message.empty()) return "it is no longer there";
    return "it is damaged or no 7z archive" + (message.empty() ? "" : " (" + message + ")");
}

}  // namespace

// Builds all controls in code and ends with init. folder is still empty then, so both lists stay
// empty until set_folder is called.
Tf_import::Tf_import(ui::TComponent* owner, Tf_db* db) : ui::TForm(owner), db_(db) {
    SetName("f_import");
    SetCaption("Explorer");
    SetBorderStyle(ui::bsNone);
    SetFormStyle(ui::fsStayOnTop);
    SetPosition(ui::poScreenCenter);
    SetColor(cback);
    SetBounds(0, 0, 1280, 800);
    p_buttons = dbparts::panel(this, this, "p_buttons", ui::alRight);
    p_buttons->SetWidth(170);
    p_top = dbparts::panel(this, this, "p_top", ui::alTop);
    p_top->SetHeight(190);
    p_left = dbparts::panel(this, this, "p_left", ui::alLeft);
    p_left->SetWidth(300);
    list_dir = new ui::TListBox(this);
    list_dir->SetName("list_dir");
    list_dir->SetParent(p_left);
    list_dir->SetAlign(ui::alClient);
    list_files = new ui::TListBox(this);
    list_files->SetName("list_files");
    list_files->SetParent(this);
    list_files->SetAlign(ui::alClient);
    list_files->SetMultiSelect(true);
    for (ui::TListBox* l : {list_dir, list_files}) {
        l->Font().SetHeight(-18);
        l->SetColor(cedit);
    }
    l_path = dbparts::label(this, p_top, "l_path", "");
    l_path->SetBounds(10, 8, 1000, 24);
    l_info = dbparts::label(this, p_top, "l_info", "");
    l_info->SetBounds(10, 36, 1000, 24);
    l_info2 = dbparts::label(this, p_top, "l_info2", "Info:");
    l_info2->SetBounds(10, 64, 1000, 24);
    const dbparts::progress_rows rows = dbparts::progress(this, p_top, 96, 30, 600);
    l_pbfile = rows.l_file;
    l_pbmess = rows.l_mess;
    l_pball = rows.l_all;
    pb_file = rows.pb_file;
    pb_mess = rows.pb_mess;
    pb_all = rows.pb_all;
    b_back = dbparts::button<ui::TButton>(this, p_buttons, "b_back", "Back");
    b_markall = dbparts::button<ui::TSpeedButton>(this, p_buttons, "b_markall", "Select all");
    // A group of its own that may be all up makes the button a toggle: it stays down after a
    // click, and Down() tells its state.
    b_markall->SetGroupIndex(1);
    b_markall->SetAllowAllUp(true);
    b_import = dbparts::button<ui::TButton>(this, p_buttons, "b_import", "Import");
    b_cancel = dbparts::button<ui::TSpeedButton>(this, p_buttons, "b_cancel", "Cancel process");
    b_cancel->SetGroupIndex(2);
    b_cancel->SetAllowAllUp(true);
    // The four buttons start at 5, 135, 265 and 395: each is 120 high with 10 between them.
    int y = 5;
    for (ui::TControl* b :
         std::initializer_list<ui::TControl*>{b_back, b_markall, b_import, b_cancel}) {
        b->SetBounds(5, y, 160, 120);
        y += 130;
    }
    // A modal window must end with a result to give control back to its caller; otherwise hiding
    // is enough and the lists are kept for the next showing.
    b_back->OnClick = [this](ui::TObject*) {
        if (Modal())
            SetModalResult(ui::mrOk);
        else
            Hide();
    };
    b_markall->OnClick = [this](ui::TObject*) { b_markallClick(); };
    b_import->OnClick = [this](ui::TObject*) { b_importClick(); };
    b_cancel->OnClick = [this](ui::TObject*) { b_cancelClick(); };
    list_files->OnClick = [this](ui::TObject*) { list_filesClickCheck(); };
    // A double click beside the entries gives index -1 and does nothing. For ".." the trailing
    // slash is dropped first: "/data/a/" becomes "/data/a", whose path part is "/data/". With the
    // slash left on, the path part would be the same folder again.
    list_dir->OnDblClick = [this](ui::TObject*) {
        const int i = list_dir->ItemIndex();
        if (i < 0) return;
        const std::string name = list_dir->Items()[i];
        set_folder(name == ".." ? extractFilePath(folder.substr(0, folder.size() - 1))
                                : folder + name);
    };
    l_path->OnDblClick = [this](ui::TObject*) {
        const std::string file = mvtools::select_file(folder, "*.*");
        if (!file.empty() && fs::is_directory(sys::pathFromCp1252(extractFilePath(file))))
            set_folder(extractFilePath(file));
    };
    init();
}

void Tf_import::init() {
    b_cancel->SetEnabled(false);
    b_import->SetCaption("Start\r\nimport");
    b_cancel->SetCaption("Cancel\r\nprocess");
    l_info->SetCaption("");
    l_info2->SetCaption("Info:");
    for (ui::TProgressBar* pb : {pb_file, pb_mess, pb_all}) pb->SetPosition(0);
    list_filesClickCheck();
    list_dirChange();
}

// Both lists hold names in code page 1252; they are converted only where the file system is
// touched, and folder keeps its trailing slash for the joins.
void Tf_import::set_folder(const std::string& dir) {
    folder = withSlash(dir);
    list_dir->Clear();
    list_files->Clear();
    std::vector<std::string> dirs, files;
    // With an error code given, a folder that cannot be opened yields no entries instead of an
    // exception. The list then shows just "..", which still leads back up.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(sys::pathFromCp1252(folder), ec)) {
        std::error_code ec2;
        const std::string name = sys::pathToCp1252(e.path().filename());
        if (e.is_directory(ec2))
            dirs.push_back(name);
        else if (e.is_regular_file(ec2) && ansiUpperCase(extractFileExt(name)) == ".7Z")
            files.push_back(name);
    }
    // The file system hands out entries in no particular order, so both lists are sorted; ".." is
    // added ahead of them.
    std::sort(dirs.begin(), dirs.end());
    std::sort(files.begin(), files.end());
    list_dir->Items().Add("..");
    for (const auto& d : dirs) list_dir->Items().Add(d);
    for (const auto& f : files) list_files->Items().Add(f);
    // The new list has no ticks, so the button and the count are reset along with the path.
    list_dirChange();
    list_filesClickCheck();
}

void Tf_import::list_dirChange() {
    l_path->SetCaption(folder);
    b_markall->SetDown(false);
    b_markall->SetCaption("Select all");
}

// Called after ticks are changed in code as well as from the list's own click, so that the count
// keeps up.
void Tf_import::list_filesClickCheck() {
    l_info->SetCaption(std::to_string(list_files->SelCount()) + " files selected from ");
}

void Tf_import::b_markallClick() {
    const bool on = b_markall->Down();
    b_markall->SetCaption(on ? "Deselect all" : "Select all");
    for (int i = 0; i < list_files->Items().Count(); ++i) list_files->SetSelected(i, on);
    list_filesClickCheck();
}

// The click has already toggled the button, so its state is set from the flag afterwards:
// answering No lets it spring up again, while after an earlier Yes it stays down. Nothing here
// stops the archive in work.
void Tf_import::b_cancelClick() {
    if (uf_def::mymessage(true, true, "Question ?",
                          "You are surre to cancel importing?\r\n(actual measure will be finished)",
                          ui::mtConfirmation, ui::mbYes | ui::mbNo) == 6)
        canceled = true;
    b_cancel->SetDown(canceled);
}

// The old identity is cleared first, so a failure cannot leave that of an earlier run behind.
// mkdtemp replaces the six X in the string itself, creates the folder for this user alone, and
// fails rather than take an existing one.
bool Tf_import::make_tmpdir(std::string& why) {
    tmp_dev_ = tmp_ino_ = 0;
    std::string name = sys::pathFromCp1252(db_->dbdatadir + "tmp").string() + "XXXXXX";
    if (!::mkdtemp(name.data())) {
        why = std::strerror(errno);
        return false;
    }
    // lstat looks at the name itself and does not follow a link. The mask refuses every right of
    // group or others: 0700 passes, 0750 leaves 050 and is refused.
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0) {
        why = name + " is not a private folder";
        return false;
    }
    tmp_dev_ = st.st_dev;
    tmp_ino_ = st.st_ino;
    // Set last, so these two name a folder only once it has passed the checks.
    tmpdir = tmp_made_ = sys::pathToCp1252(name) + "/";
    return true;
}

bool Tf_import::own_tmpdir() const {
    // The trailing slashes must go before lstat: with a slash at the end, a link would be followed
    // and would look like the folder it points to.
    std::string path = sys::pathFromCp1252(tmpdir).string();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::geteuid())
        return false;
    // Device and inode are compared only when tmpdir is the folder made by make_tmpdir; for
    // another value the checks above decide alone. A folder replaced under the same name is
    // noticed by its different numbers.
    return tmpdir != tmp_made_ || (st.st_dev == tmp_dev_ && st.st_ino == tmp_ino_);
}

// Clears the contents and keeps the folder, as the next archive is unpacked into it. A file that
// cannot be removed does not stop the loop; the failures are gathered into one message.
void Tf_import::empty_tmpdir() {
    std::error_code ec;
    std::string stayed;
    if (!own_tmpdir()) {
        uf_def::mymessage(true, false, "Error",
                          "The temporary folder " + tmpdir +
                              " is no longer the import's own folder: nothing is removed",
                          ui::mtError, ui::mbOK);
        return;
    }
    for (const auto& e : fs::directory_iterator(sys::pathFromCp1252(tmpdir), ec)) {
        std::error_code ec2;
        fs::remove_all(e.path(), ec2);
        if (ec2) stayed += "\r\n" + sys::pathToCp1252(e.path()) + ": " + ec2.message();
    }
    if (!stayed.empty())
        uf_def::mymessage(true, false, "Error",
                          "The temporary files could not be removed:" + stayed, ui::mtError,
                          ui::mbOK);
}

// Works in stages: unpack, check that only plain files came out, read the item file, add the rows,
// move the files. Each exit after the unpacking calls empty_tmpdir, so leftovers do not mix with
// the next archive.
int Tf_import::do_it(const std::string& dir, const std::string& name) {
    mvtools::deleteallfiles_ext(Tf_db::ext_dbt, tmpdir);
    const std::string archive = dir + name;
    l_path->SetCaption(name);
    pb_file->SetPosition(0);
    why_not.clear();
    if (!own_tmpdir()) {
        why_not = "the import's temporary folder is no longer its own";
        return 202;
    }
    const int32_t rc = UTV_7zDecompress(archive.c_str(), tmpdir.c_str(), false);
    // errno has to be saved at once, since later calls may overwrite it. The reason is also built
    // before ProcessMessages, which can run other handlers.
    const int err = errno;
    const std::string refused = rc != UTV_OK ? unpack_refusal(err, UTV_7zMessage(), archive) : "";
    ui::Application::ProcessMessages();
    // Only plain files may come out of an archive; anything else refuses it whole.
    bool plain = rc == UTV_OK;
    std::string dbt;
    std::error_code ec;
    std::vector<std::string> names;
    // Looking at the top level is enough, because a sub-folder is itself a reason to refuse. The
    // link test comes first, as is_regular_file follows links and would accept one that points to
    // a file.
    for (const auto& e : fs::directory_iterator(sys::pathFromCp1252(tmpdir), ec)) {
        std::error_code ec2;
        if (e.is_symlink(ec2) || !e.is_regular_file(ec2)) plain = false;
        names.push_back(sys::pathToCp1252(e.path().filename()));
    }
    if (!plain) {
        why_not = rc != UTV_OK ? refused : "it holds more than plain files (a link or a folder)";
        empty_tmpdir();
        return 202;
    }
    // Sorting makes the choice repeatable: if several item files came out, the first by name is
    // used.
    std::sort(names.begin(), names.end());
    for (const auto& n : names)
        if (dbt.empty() && extractFileExt(n) == Tf_db::ext_dbt) dbt = n;
    if (dbt.empty()) {
        why_not = "it holds no measurement (no " + Tf_db::ext_dbt + " file)";
        empty_tmpdir();
        return 201;
    }
    r_patient p;
    r_record r;
    // A non-zero result is handed back to the caller unchanged, and the database steps below are
    // skipped.
    int result = Tf_7z::read_dbt(tmpdir + dbt, p, r);
    if (result != 0) why_not = "its " + dbt + " cannot be read";
    // The item file is removed whether or not it could be read; it is not one of the files to be
    // moved.
    fs::remove(sys::pathFromCp1252(tmpdir + dbt), ec);
    // The archived files carry the name made of the record's two identities: nothing else
    // names files here.
    if (result == 0 && r.path != "PID" + Tf_db::PID2str(r.PID) + "_MID" + Tf_db::PID2str(r.MID)) {
        // The path comes from the archive and is later joined to tmpdir for the move, so it is
        // accepted only if it equals the name built from the two identities.
        result = 104;
        why_not = "its " + dbt + " names the files of another measurement";
    }
    if (result == 0) {
        // The item file was written while the record was marked for archiving; what comes
        // back is archived already, so it comes back unmarked (and so does a new patient row).
        p.state = o_int2bit::SetBit(p.state, 3, false);
        r.state = o_int2bit::SetBit(r.state, 3, false);
        try {
            sqldb::Database& c = *db_->tabPat.Connection;
            // The patient comes before the record that belongs to it. A patient already in the
            // database keeps the present row; the archived one does not overwrite it.
            if (!c_trxdb::has_patient(c, p.PID)) {
                c_trxdb::insert_patient(c, p);
                db_->tabPat.Refresh();
            }
            if (c_trxdb::has_record(c, r.MID)) {
                // A duplicate is left untouched, and with a result other than 0 its archive is
                // kept.
                result = 200;
                why_not = "the measurement is in the database already";
            } else {
                c_trxdb::insert_record(c, r);
                // A measurement that cannot be moved whole is not imported: the archive stays.
                if (!mvtools::moveallfiles(tmpdir + r.path + ".trx", db_->dbdatadir)) {
                    // The row was added before the move, so it is taken back here; otherwise the
                    // database would list a measurement whose files did not arrive.
                    c_trxdb::delete_record(c, r.MID);
                    result = 104;
                    why_not = "its files cannot be moved into the data folder";
                }
                db_->tabrec2.Refresh();
                db_->tabRec.Refresh();
            }
        } catch (const std::exception& e) {
            result = 104;
            why_not = std::string("the database refused it (") + e.what() + ")";
        }
    }
    empty_tmpdir();
    // An archive goes only after a good import.
    if (result == 0) fs::remove(sys::pathFromCp1252(archive), ec);
    // Failing to delete the archive does not change the result: the import still counts, and the
    // file shows up again in the next listing.
    return result;
}

void Tf_import::b_importClick() {
    canceled = false;
    for (ui::TProgressBar* pb : {pb_file, pb_mess, pb_all}) pb->SetPosition(0);
    // ProcessMessages lets clicks in during the run, so the buttons that could start a second run,
    // change the ticks or close the window are locked. Only cancel is open.
    b_import->SetEnabled(false);
    b_markall->SetEnabled(false);
    b_back->SetEnabled(false);
    b_cancel->SetEnabled(true);
    int imported = 0, ticked = 0;
    std::string left;  // each file not imported and why
    try {
        l_info->SetCaption("");
        // A folder of the run's own: whatever lies at another name (a link, the user's files)
        // is never unpacked into or emptied.
        std::error_code ec;
        std::string why;
        if (!make_tmpdir(why)) {
            uf_def::mymessage(true, false, "Error",
                              "The temporary folder for the import cannot be made: " + why,
                              ui::mtError, ui::mbOK);
            // Jumps to the common end below, which unlocks the buttons again. The catch stays
            // silent because the reason has just been shown.
            throw std::runtime_error(why);
        }
        const fs::path tmp = sys::pathFromCp1252(tmpdir);
        const int n = list_files->Items().Count();
        // Counted before the loop, which takes the ticks away as it goes.
        for (int i = 0; i < n; ++i) ticked += list_files->Selected(i) ? 1 : 0;
        for (int i = 0; i < n && !canceled; ++i) {
            if (!list_files->Selected(i)) continue;
            const int r = do_it(folder, list_files->Items()[i]);
            // The tick goes whether or not the import worked, so after a cancel the remaining
            // ticks are exactly the archives not tried.
            list_files->SetSelected(i, false);
            // Measured by the place in the list, not by the ticked number: the fourth of 8 entries
            // gives 50.
            pb_all->SetPosition(int(std::lround(double(i + 1) / n * 100)));
            // A click on cancel waiting here is handled before the loop looks at the flag again.
            ui::Application::ProcessMessages();
            if (r == 0)
                ++imported;
            else
                left += "\r\n" + list_files->Items()[i] + ": " + why_not;
        }
        for (int i = 0; i < n && canceled; ++i)
            if (list_files->Selected(i))
                left += "\r\n" + list_files->Items()[i] + ": the import was cancelled";
        // Fills the bar when the last ticked entry was not the last in the list: with only the
        // second of 10 ticked it would stop at 20.
        if (!canceled) pb_all->SetPosition(pb_all->Max());
        db_->del_temprecs();
        // fs::remove takes away an empty folder only, so if a file could not be deleted, the
        // folder stays with it.
        if (own_tmpdir()) {
            empty_tmpdir();
            fs::remove(tmp, ec);
        }
    } catch (const std::exception&) {
    }
    b_markall->SetDown(false);
    b_markall->SetCaption("Select all");
    b_import->SetEnabled(true);
    b_markall->SetEnabled(true);
    b_back->SetEnabled(true);
    b_cancel->SetEnabled(false);
    b_cancel->SetDown(false);
    // "2|3" means two imported out of three ticked.
    std::string text =
        "Import finished.\r\nimported: " + std::to_string(imported) + "|" + std::to_string(ticked);
    if (imported != ticked)
        text += "\r\n(maybe some of the measurements already exist in database)";
    if (!left.empty()) text += "\r\nNot imported:" + left;
    uf_def::mymessage(true, false, "Information", text, ui::mtInformation, ui::mbOK);
    for (ui::TProgressBar* pb : {pb_file, pb_mess, pb_all}) pb->SetPosition(0);
    // The folder listed again; entries left ticked (a cancelled run) stay ticked.
    std::vector<std::string> still;
    // The names are saved because set_folder clears the list. Positions would not do, as imported
    // archives are gone and the others move up.
    for (int i = 0; i < list_files->Items().Count(); ++i)
        if (list_files->Selected(i)) still.push_back(list_files->Items()[i]);
    set_folder(folder);
    for (int i = 0; i < list_files->Items().Count(); ++i)
        if (std::find(still.begin(), still.end(), list_files->Items()[i]) != still.end())
            list_files->SetSelected(i, true);
    // set_folder counted before the ticks were put back, so the count is made again.
    list_filesClickCheck();
}
