/*
 * Runs a file window in one of three modes held in aktnr: 1 and 2 let the user pick one file,
 * whose path is left in lastdat, and 3 copies or moves the selected files from the left folder to
 * the right one. show_action sets the mode, runs its own message loop and returns the outcome. A
 * change of folder, filter or selection ends in list_filesChange, which works out sourcevalid,
 * destvalid and the button states that the copy and move handlers rely on. Refusals are kept as
 * flags in warnarray and shown as one text.
 */
#include "uf_explorer.h"

#include <fnmatch.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "colours.h"
#include "dialogs.h"
#include "mv_oreg.h"
#include "mv_ostrings.h"
#include "mvtools.h"
#include "mymessage.h"
#include "screenview.h"
#include "sys.h"

namespace fs = std::filesystem;

Tf_explorer* f_explorer = nullptr;

// Extensions of files that "Move" only copies, so that the source keeps them; in_notmovelist looks
// them up.
const std::vector<std::string> Tf_explorer::notmovelst = {"exe", "so", "ini", "bat", "rdb", "trx"};
// The text for warning(n) is at index n - 1: 1 destination, 2 files that are not moved, 3 source,
// 4 same folder. Several can show at once, so each ends in "; " to be joined with the next.
const std::array<std::string, 10> Tf_explorer::warnstr = {
    "Destination path not allowed; ",
    "Not all checked files can be moved, instead copied; ",
    "Source path not allowed; ",
    "Source = Destination path not allowed; ",
    "",
    "",
    "",
    "",
    "",
    ""};

namespace {

// Falls back to the working folder while the registry object is missing or holds no program path.
std::string program_folder() {
    return mvtools::oreg && !mvtools::oreg->programpath.empty() ? mvtools::oreg->programpath
                                                                : fs::current_path().string();
}

// A folder resolved (links and "..") without a trailing separator.
std::string resolved(const std::string& folder) {
    // weakly_canonical also takes a path whose last parts do not exist yet, so a missing folder
    // can still be compared.
    std::error_code ec;
    std::string p = fs::weakly_canonical(folder, ec).string();
    // When links cannot be resolved, the path is at least made absolute and freed of "." and ".."
    // by its text alone.
    if (ec) p = fs::absolute(folder, ec).lexically_normal().string();
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    // A single "/" is kept by the loop above, so the root never becomes an empty string.
    return p;
}

// Both paths must come from resolved(), as only text is compared. The character after the prefix
// must be a separator: "/a/Database2" is not inside "/a/Database", but "/a/Database/x" is. The
// root is an exception, because its own last character is already the separator.
bool inside(const std::string& path, const std::string& folder) {
    return path == folder ||
           (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
            (folder == "/" || path[folder.size()] == '/'));
}

Tbswitch* button(Tf_explorer* f, ui::TWinControl* parent, const std::string& name,
                 const std::string& caption, bool toggle) {
    auto* b = new Tbswitch(f);
    b->SetName(name);
    b->SetParent(parent);
    b->SetCaption(caption);
    if (toggle) {
        // Only "Execute" and "Back" stay down when pressed; show_action polls that state. Each has
        // a group of its own, so pressing one does not release the other, and AllowAllUp lets a
        // single button of a group be up.
        b->set_switch(true);
        b->SetAllowAllUp(true);
        b->SetGroupIndex(name == "b_execute" ? 1 : 2);
    }
    return b;
}

// Copies to a temporary name beside the target, then puts it in place: the target is
// replaced only by a complete copy.
bool copy_complete(const fs::path& from, const fs::path& to) {
    // The temporary file lies in the target's folder, so the final rename stays within one file
    // system and replaces an existing target in one step.
    std::error_code ec;
    const fs::path tmp = to.parent_path() / ("." + to.filename().string() + ".part");
    // A ".part" file left by an interrupted copy would otherwise be in the way.
    fs::remove(tmp, ec);
    if (!sys::copyFile(from, tmp)) {
        fs::remove(tmp, ec);
        return false;
    }
    // A copy of a different length than its source is thrown away, and the old target stays as it
    // was.
    if (fs::file_size(tmp, ec) != fs::file_size(from, ec)) {
        fs::remove(tmp, ec);
        return false;
    }
    fs::rename(tmp, to, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

// Tries a rename first and copies only when the folders are on different file systems. True means
// that the file is at the target and gone from the source.
bool move_file(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);  // one file system: replaces the target in one step
    if (!ec) return true;
    // Any other error, such as missing rights, ends the move here with the source untouched.
    if (ec != std::errc::cross_device_link) return false;
    if (!copy_complete(from, to)) return false;
    // The source goes only after the complete copy is in place. If it cannot be removed, the
    // result is false although the target exists, and the file then lies in both folders.
    fs::remove(from, ec);
    return !ec;
}

}  // namespace

Tf_explorer::Tf_explorer(ui::TComponent* owner) : TFautoform(owner) {
    SetName("f_explorer");
    SetCaption("Explorer");
    SetBounds(0, 0, 1280, 800);
    SetVisible(false);
    p_main = new ui::TPanel(this);
    p_main->SetName("p_main");
    p_main->SetParent(this);
    p_main->SetAlign(ui::alClient);
    p_main->SetCaption("");
    p_top = new ui::TPanel(this);
    p_top->SetName("p_top");
    p_top->SetParent(p_main);
    p_top->SetAlign(ui::alTop);
    p_top->SetHeight(90);
    p_top->SetCaption("");
    l_info = new ui::TLabel(this);
    l_info->SetName("l_info");
    l_info->SetParent(p_top);
    l_info->SetAlign(ui::alClient);
    l_info->SetWordWrap(true);
    l_warning = new ui::TLabel(this);
    l_warning->SetName("l_warning");
    l_warning->SetParent(p_top);
    l_warning->SetAlign(ui::alBottom);
    l_warning->SetHeight(28);
    l_warning->Font().SetColor(cwarn);
    p_buttons = new ui::TPanel(this);
    p_buttons->SetName("p_buttons");
    p_buttons->SetParent(p_main);
    p_buttons->SetAlign(ui::alRight);
    p_buttons->SetWidth(200);
    p_buttons->SetCaption("");
    b_execute = button(this, p_buttons, "b_execute", "Execute", true);
    b_cancel = button(this, p_buttons, "b_cancel", "Back", true);
    b_copy = button(this, p_buttons, "b_copy", "Copy >", false);
    b_move = button(this, p_buttons, "b_move", "Move >>", false);
    b_check = button(this, p_buttons, "b_check", "Check all", false);
    b_uncheck = button(this, p_buttons, "b_uncheck", "Uncheck all", false);
    b_plus = button(this, p_buttons, "b_plus", "Font size +", false);
    b_minus = button(this, p_buttons, "b_minus", "Font size -", false);
    b_copy->OnClick = [this](ui::TObject*) { b_copyClick(); };
    b_move->OnClick = [this](ui::TObject*) { b_moveClick(); };
    b_check->OnClick = [this](ui::TObject*) { b_checkClick(true); };
    b_uncheck->OnClick = [this](ui::TObject*) { b_checkClick(false); };
    // The font size starts at 20 and changes in steps of 2, between 12 and 30; init applies the
    // new size to the controls.
    b_plus->OnClick = [this](ui::TObject*) {
        if (fsize < 30) init(fsize + 2);
    };
    b_minus->OnClick = [this](ui::TObject*) {
        if (fsize > 12) init(fsize - 2);
    };
    p_left = new ui::TPanel(this);
    p_left->SetName("p_left");
    p_left->SetParent(p_main);
    p_left->SetAlign(ui::alClient);
    p_left->SetCaption("");
    l_source = new ui::TLabel(this);
    l_source->SetName("l_source");
    l_source->SetParent(p_left);
    l_source->SetAlign(ui::alTop);
    l_source->SetCaption("Source:");
    p_files = new ui::TPanel(this);
    p_files->SetName("p_files");
    p_files->SetParent(p_left);
    p_files->SetAlign(ui::alBottom);
    p_files->SetCaption("");
    file_filter = new ui::TComboBox(this);
    file_filter->SetName("file_filter");
    file_filter->SetParent(p_files);
    file_filter->SetAlign(ui::alTop);
    file_filter->SetStyle(ui::csDropDownList);
    // Reading the files again rebuilds the list, so the number of selected files and the buttons
    // that depend on it must be worked out afterwards.
    file_filter->OnChange = [this](ui::TObject*) {
        read_files();
        list_filesChange();
    };
    list_files = new ui::TListBox(this);
    list_files->SetName("list_files");
    list_files->SetParent(p_files);
    list_files->SetAlign(ui::alClient);
    list_files->OnClick = [this](ui::TObject*) { list_filesChange(); };
    fr_directoryleft = new Tfr_directory(this);
    fr_directoryleft->SetName("fr_directoryleft");
    fr_directoryleft->SetParent(p_left);
    fr_directoryleft->SetAlign(ui::alClient);
    p_right = new ui::TPanel(this);
    p_right->SetName("p_right");
    p_right->SetParent(p_main);
    p_right->SetAlign(ui::alRight);
    p_right->SetCaption("");
    l_destination = new ui::TLabel(this);
    l_destination->SetName("l_destination");
    l_destination->SetParent(p_right);
    l_destination->SetAlign(ui::alTop);
    l_destination->SetCaption("Destination:");
    fr_directoryright = new Tfr_directory(this);
    fr_directoryright->SetName("fr_directoryright");
    fr_directoryright->SetParent(p_right);
    fr_directoryright->SetAlign(ui::alClient);
    // The file list has to be read for the new folder before list_filesChange looks at its
    // entries.
    fr_directoryleft->OnDirChange = [this] {
        fr_directoryleft->list_dirChange();
        read_files();
        list_filesChange();
    };
    fr_directoryright->OnDirChange = [this] {
        fr_directoryright->list_dirChange();
        destpathvalid(fr_directoryright->Directory());
        list_filesChange();
    };
    // Makes the mouse handler for one side: pressing the left and right buttons together on the
    // "Source:" or "Destination:" label opens a file dialog to jump to another folder.
    auto hidden = [this](bool left) {
        return [this, left](ui::TObject*, ui::TMouseButton, ui::TShiftState shift, int, int) {
            if ((shift & ui::ssLeft) && (shift & ui::ssRight)) folderchoice(left);
        };
    };
    l_source->OnMouseDown = hidden(true);
    l_destination->OnMouseDown = hidden(false);
    // FormCreate
    warnarray.fill(false);
    // No mode is active until show_action sets one. With aktnr 0, list_filesChange stops after the
    // source check and warning shows no text.
    sourcevalid = destvalid = movevalid = false;
    aktnr = 0;
    checkcount = 0;
    set_filter("all files (*.*)|*.*");
    fr_directoryleft->init();
    fr_directoryright->init();
    fr_directoryleft->SetDirectory(program_folder());
    // Sets fsize, which the font buttons count from, and lays the window out, so it needs every
    // control created above.
    init(20);
    list_filesChange();
}

Tf_explorer::~Tf_explorer() {
    // Clears the global pointer only if it refers to this window, so that destroying another
    // instance leaves it alone.
    if (f_explorer == this) f_explorer = nullptr;
}

// Applies font size and colours to the whole window. It runs at creation and again for each change
// of the font size, and it also releases every button.
void Tf_explorer::init(int32_t size) {
    fsize = size;
    fr_directoryleft->init();
    fr_directoryright->init();
    for (ui::TWinControl* c : std::initializer_list<ui::TWinControl*>{
             p_main, p_top, p_buttons, p_left, p_files, p_right, list_files, file_filter}) {
        c->SetColor(cback);
        c->Font().SetColor(cfont);
    }
    for (ui::TLabel* l : {l_info, l_source, l_destination}) {
        l->SetColor(cback);
        l->Font().SetColor(cfont);
    }
    for (ui::TWinControl* c : std::initializer_list<ui::TWinControl*>{p_left, p_right})
        for (ui::TControl* k : {static_cast<ui::TControl*>(c)}) k->Font().SetSize(fsize);
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{
             l_source, l_destination, list_files, file_filter, fr_directoryleft->list_dir,
             fr_directoryleft->list_drive, fr_directoryright->list_dir,
             fr_directoryright->list_drive})
        c->Font().SetSize(fsize);
    for (ui::TLabel* l : {l_source, l_destination}) l->SetHeight(fsize * 2);
    for (ui::TComboBox* c :
         {file_filter, fr_directoryleft->list_drive, fr_directoryright->list_drive})
        c->SetHeight(fsize * 2);
    for (Tbswitch* b : {b_execute, b_cancel, b_copy, b_move, b_check, b_uncheck, b_plus, b_minus}) {
        // Dark bold text on the button colour, as on the other screens: readable on the panel's
        // light font colour too.
        b->SetParentFont(false);
        b->SetColor(butcol);
        b->Font().SetColor(rgb(34, 34, 34));
        b->Font().SetHeight(-20);
        b->Font().SetStyle(ui::fsBold);
        b->SetDown(false);
    }
    layout();
}

// The right side gets a third of what the buttons leave: with a client width of 1280 and buttons
// of 200 that is (1280 - 200 - 20) / 3 = 353. The eight buttons are 60 high at steps of 72, so the
// last one starts at 514 and ends at 574. The lower limits keep a small window from producing tiny
// or negative sizes.
void Tf_explorer::layout() {
    const int bw = p_buttons->Width();
    p_right->SetWidth(std::max(100, (p_main->ClientWidth() - bw - 20) / 3));
    p_files->SetHeight(std::max(60, p_left->ClientHeight() / 2));
    int y = 10;
    for (Tbswitch* b : {b_execute, b_cancel, b_copy, b_move, b_check, b_uncheck, b_plus, b_minus}) {
        b->SetBounds(10, y, bw - 20, 60);
        y += 72;
    }
}

void Tf_explorer::Resized() {
    TFautoform::Resized();
    // layout reads p_buttons, so a resize is passed on only once that panel is there.
    if (p_buttons) layout();
}

void Tf_explorer::set_folders(const std::string& left, const std::string& right) {
    fr_directoryright->SetDirectory(right);
    fr_directoryleft->SetDirectory(left);
}

// Splits pairs of name and mask at "|". "Text|*.txt;*.log|All|*.*" gives the entries "Text" and
// "All" with the masks "*.txt;*.log" and "*.*" at the same indexes in masks_; the two lists must
// stay in step, because read_files looks the mask up by the combo box index.
void Tf_explorer::set_filter(const std::string& filter) {
    std::vector<std::string> parts;
    std::string rest = filter;
    for (size_t pos; (pos = rest.find('|')) != std::string::npos; rest.erase(0, pos + 1))
        parts.push_back(rest.substr(0, pos));
    parts.push_back(rest);
    file_filter->Items().Clear();
    masks_.clear();
    // A last name without a mask is dropped.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        file_filter->Items().Add(parts[i]);
        masks_.push_back(parts[i + 1]);
    }
    // An empty filter splits into one part and so yields no pair; the box still gets an entry that
    // shows every file.
    if (masks_.empty()) {
        file_filter->Items().Add("all files (*.*)");
        masks_.push_back("*.*");
    }
    file_filter->SetItemIndex(0);
    read_files();
}

// Fills the list with the files of the left folder that match the chosen filter. The rebuilt list
// has no selection, so callers that need the old one must save it, as b_moveClick does.
void Tf_explorer::read_files() {
    const int fi = file_filter->ItemIndex();
    // With no valid entry chosen in the filter box, every file is listed.
    const std::string mask =
        fi >= 0 && fi < static_cast<int>(masks_.size()) ? masks_[static_cast<size_t>(fi)] : "*";
    std::vector<std::string> patterns;
    std::string rest = mask;
    for (size_t pos; (pos = rest.find(';')) != std::string::npos; rest.erase(0, pos + 1))
        patterns.push_back(rest.substr(0, pos));
    patterns.push_back(rest);
    std::vector<std::string> names;
    std::error_code ec;
    // The error code keeps an unreadable or vanished folder from throwing; the list then holds
    // only what was read up to that point, possibly nothing.
    for (fs::directory_iterator it(fr_directoryleft->Directory(), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code e2;
        // Folders and devices are left out, while a link to a regular file counts as a file.
        if (!it->is_regular_file(e2)) continue;
        const std::string name = it->path().filename().string();
        for (std::string p : patterns) {
            if (p == "*.*") p = "*";  // as on the original platform: names without a dot too
            if (fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0) {
                names.push_back(name);
                // One match is enough; without the break a name that fits two patterns would be
                // listed twice.
                break;
            }
        }
    }
    std::sort(names.begin(), names.end());
    list_files->Items().Clear();
    for (const std::string& n : names) list_files->Items().Add(n);
}

// Refuses the program folder itself, its "Database" folder with everything below, and system
// paths. Other subfolders of the program folder are not refused by the first two tests. Since all
// paths are resolved first, "Export/../Database" or a link to the database folder is refused as
// well.
bool Tf_explorer::pathvalid(const std::string& folder) {
    const std::string p = resolved(folder);
    const std::string program = resolved(program_folder());
    const std::string database = resolved(program_folder() + "/Database");
    if (p == program || p == database) return false;
    if (inside(p, database)) return false;
    if (Tfr_directory::is_system_path(p)) return false;
    return true;
}

// Stores the result as warning 3, set when the folder is refused and cleared when it is accepted;
// destpathvalid does the same with warning 1.
bool Tf_explorer::sourcepathvalid(const std::string& folder) {
    const bool ok = pathvalid(folder);
    warning(ok ? -3 : 3);
    return ok;
}

bool Tf_explorer::destpathvalid(const std::string& folder) {
    const bool ok = pathvalid(folder);
    warning(ok ? -1 : 1);
    return ok;
}

// An entry may stand anywhere in the extension, so a leading dot makes no difference.
bool Tf_explorer::in_notmovelist(const std::string& file) {
    const std::string ext = extractFileExt(file);
    for (const std::string& e : notmovelst)
        if (ext.find(e) != std::string::npos) return true;
    return false;
}

// A positive number sets a warning, the same number negated clears it, and 0 changes none and only
// renews the text. For example, 4 sets warnarray[3] and -4 clears it.
void Tf_explorer::warning(int nr) {
    if (nr > 0 && nr <= 10) warnarray[static_cast<size_t>(nr - 1)] = true;
    if (nr < 0 && nr >= -10) warnarray[static_cast<size_t>(-nr - 1)] = false;
    std::string text;
    // The flags are kept in every mode, but only copy and move mode shows them; otherwise the text
    // stays empty and the label is hidden.
    if (aktnr == 3)
        for (size_t i = 0; i < warnarray.size(); ++i)
            if (warnarray[i]) text += warnstr[i];
    l_warning->SetCaption(text);
    l_warning->SetVisible(!text.empty());
}

// Works out the whole state anew from the folders and the selection, so it must run after every
// change to either, including changes made by code.
void Tf_explorer::list_filesChange() {
    const std::string left = fr_directoryleft->Directory();
    sourcevalid = sourcepathvalid(left);
    warning(-1);
    // The destination, the selection count and the copy and move buttons matter only in mode 3.
    if (aktnr != 3) return;
    const std::string right = fr_directoryright->Directory();
    destvalid = destpathvalid(right);
    b_check->set_enabled(list_files->Items().Count() > 0);
    checkcount = 0;
    movevalid = true;
    for (int i = 0; i < list_files->Items().Count(); ++i) {
        if (!list_files->Selected(i)) continue;
        ++checkcount;
        // One such file is enough for the warning. It does not block the move, because b_moveClick
        // decides again for each file.
        if (in_notmovelist(list_files->Items()[i])) movevalid = false;
    }
    // Both sides start at the same folder: that is refused, but said only once files are
    // checked for a copy or move, not as the window opens.
    const bool same = resolved(left) == resolved(right);
    if (same) destvalid = false;
    warning(same && checkcount > 0 ? 4 : -4);
    warning(movevalid ? -2 : 2);
    b_uncheck->set_enabled(checkcount > 0);
    // Both buttons share one condition, since "Move" copies the files it may not move. The source
    // folder is not part of it; the click handlers test sourcevalid themselves.
    const bool can = b_uncheck->get_enabled() && destvalid;
    b_copy->set_enabled(can);
    b_move->set_enabled(can);
    for (Tbswitch* b : {b_copy, b_move, b_check, b_uncheck}) b->SetDown(false);
}

void Tf_explorer::b_checkClick(bool on) {
    // The selection is changed for all entries first, and the state is then worked out once for
    // the whole list.
    for (int i = 0; i < list_files->Items().Count(); ++i) list_files->SetSelected(i, on);
    list_filesChange();
}

void Tf_explorer::b_copyClick() {
    if (!sourcevalid || !destvalid) return;
    const fs::path left = fr_directoryleft->Directory(), right = fr_directoryright->Directory();
    int selected = 0, copied = 0;
    for (int i = 0; i < list_files->Items().Count(); ++i) {
        if (!list_files->Selected(i)) continue;
        ++selected;
        const std::string name = list_files->Items()[i];
        if (copy_complete(left / name, right / name)) {
            // Only copied files lose their selection, so those that failed stay marked and can be
            // tried again.
            list_files->SetSelected(i, false);
            ++copied;
        }
    }
    list_filesChange();
    uf_def::mymessage(true, false, "Information",
                      "Action finished\r" + std::to_string(copied) + " | " +
                          std::to_string(selected) + " has been copied",
                      ui::mtInformation, ui::mbOK);
}

void Tf_explorer::b_moveClick() {
    if (!sourcevalid || !destvalid) return;
    const fs::path left = fr_directoryleft->Directory(), right = fr_directoryright->Directory();
    int total = 0, copied = 0, moved = 0;
    std::vector<std::string> names;
    for (int i = 0; i < list_files->Items().Count(); ++i)
        if (list_files->Selected(i)) names.push_back(list_files->Items()[i]);
    for (const std::string& name : names) {
        ++total;
        // The list is not read again inside the loop, so the position found here stays right until
        // the selection is cleared below.
        const int index = list_files->Items().IndexOf(name);
        if (in_notmovelist(name)) {
            if (copy_complete(left / name, right / name)) {
                ++copied;
                list_files->SetSelected(index, false);
            }
        } else if (move_file(left / name, right / name)) {
            ++moved;
            list_files->SetSelected(index, false);
        }
    }
    // The list is read again; files that could not be moved stay selected.
    std::vector<std::string> keep;
    for (int i = 0; i < list_files->Items().Count(); ++i)
        if (list_files->Selected(i)) keep.push_back(list_files->Items()[i]);
    read_files();
    for (const std::string& k : keep) {
        const int i = list_files->Items().IndexOf(k);
        // A file that has meanwhile gone from the folder is no longer in the list and is skipped.
        if (i >= 0) list_files->SetSelected(i, true);
    }
    list_filesChange();
    uf_def::mymessage(true, false, "Information",
                      "Action finished\r" + std::to_string(copied) + " files has copied" + "\r" +
                          std::to_string(moved) + " files has moved" + "\r" + "of " +
                          std::to_string(total) + " total files",
                      ui::mtInformation, ui::mbOK);
}

// The dialog picks a file, but only the folder it lies in is used; an empty answer changes
// nothing.
void Tf_explorer::folderchoice(bool left) {
    Tfr_directory* side = left ? fr_directoryleft : fr_directoryright;
    const std::string file = mvtools::select_file(side->Directory(), "*.*");
    if (file.empty()) return;
    std::error_code ec;
    const fs::path folder = fs::path(file).parent_path();
    if (fs::is_directory(folder, ec)) side->SetDirectory(folder.string());
}

// Shows the window and returns only when the user has decided: 0 when a file was chosen with
// "Execute" or "Select", its path then being in lastdat, else nr. Mode 3 does its work through the
// copy and move buttons and is normally left with "Back", so it returns 3.
int32_t Tf_explorer::show_action(int32_t nr, const std::string& txt, const std::string& filter) {
    layout();
    // Must be set before the filter and the file list are handled below, because warning and
    // list_filesChange act by the mode.
    aktnr = nr;
    lastdat.clear();
    // Brings the main window back however the block is left, by the end of the loop or by an
    // exception. Its own exceptions are swallowed, since one that escaped a destructor would end
    // the program.
    struct End {
        Tf_explorer* f;
        ~End() {
            try {
                f->Hide();
                if (ui::TForm* m = screenview::mainwindow()) m->Show();
            } catch (...) {
            }
        }
    };
    bool executed = false;
    try {
        End end{this};
        if (ui::TForm* m = screenview::mainwindow())
            SetBounds(m->Left(), m->Top(), m->Width(), m->Height());
        Show();
        if (ui::TForm* m = screenview::mainwindow()) m->Hide();
        b_execute->set_enabled(false);
        for (Tbswitch* b :
             {b_execute, b_cancel, b_copy, b_move, b_check, b_uncheck, b_plus, b_minus})
            b->SetDown(false);
        // The pick modes read a single ItemIndex, while copy and move go through all selected
        // entries.
        list_files->SetMultiSelect(nr == 3);
        destpathvalid(fr_directoryright->Directory());
        set_filter(filter);
        l_info->SetCaption(txt);
        const bool choose = nr == 1 || nr == 2;
        for (Tbswitch* b : {b_check, b_uncheck, b_copy, b_move}) b->set_enabled(!choose);
        p_right->SetVisible(!choose);
        b_execute->SetVisible(choose);
        b_execute->SetCaption(nr == 2 ? "Select" : "Execute");
        b_execute->fcaption_checked = b_execute->fcaption_notchecked = b_execute->Caption();
        p_files->SetHeight(nr == 2 ? std::max(60, p_left->ClientHeight() / 2)
                                   : std::max(60, p_left->ClientHeight() * 2 / 3));
        // Runs after the filter has filled the list and after the buttons were enabled above; in
        // mode 3 it sets their state again from the actual selection.
        list_filesChange();
        warning(0);
        // Without a view a scripted answer stands in for the user: its fill acts on the
        // window, its result presses "Execute" (OK) or "Back".
        if (!ui::Application::GetView()) {
            ui::DialogRequest req;
            req.kind = ui::DialogKind::Form;
            req.caption = Caption();
            req.text = Name();
            req.form = this;
            ui::DialogAnswer a = ui::ExecuteDialog(req);
            if (a.fill) a.fill(*this);
            // A fill that already pressed a button has decided, and the result is then ignored. In
            // mode 3 either result presses "Back", as there is nothing to execute.
            if (!b_execute->Down() && !b_cancel->Down())
                (a.result == ui::mrOk && choose ? b_execute : b_cancel)->SetDown(true);
        }
        // Follows the selected entry: keeps its full path in lastdat, shows it below the text and
        // enables "Execute" only while the path is a regular file. It runs in every round of the
        // loop, so a file deleted meanwhile disables the button again.
        auto poll_choice = [this, &txt] {
            const int i = list_files->ItemIndex();
            if (i >= 0 && i < list_files->Items().Count()) {
                lastdat =
                    (fs::path(fr_directoryleft->Directory()) / list_files->Items()[i]).string();
                l_info->SetCaption(txt + ":" + "\r" + lastdat);
            } else {
                lastdat.clear();
                l_info->SetCaption(txt);
            }
            std::error_code ec;
            b_execute->set_enabled(!lastdat.empty() && fs::is_regular_file(lastdat, ec));
        };
        for (;;) {
            if (choose) poll_choice();
            if ((choose && b_execute->Down() && b_execute->Enabled()) || b_cancel->Down()) break;
            // A press without a valid file is undone, or it would take effect as soon as a file is
            // selected.
            if (choose && b_execute->Down()) b_execute->SetDown(false);
            // The end of the program must also end this loop, or it would keep the process alive.
            if (ui::Application::Terminated()) break;
            ui::Application::ProcessMessages();
            // The pause keeps the loop from using a whole processor core while it waits.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        executed = choose && b_execute->Down();
    } catch (...) {
        // By now End has already hidden this window; the button state alone decides the result.
        executed = b_execute->Down();
    }
    // Back to no mode, so that later folder changes neither show warnings nor touch the copy and
    // move buttons.
    aktnr = 0;
    return executed ? 0 : nr;
}
