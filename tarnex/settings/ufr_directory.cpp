/*
 * Lets the user walk the file system by clicking folder names or picking a mount point. Clicks and
 * drive choices go through SetDirectory, which settles on an existing folder, stores it in fdir_,
 * refills the list and then runs OnDirChange. fill also moves the drive box to match the folder,
 * so the two controls stay in step. Call init after construction, because it loads the drive box
 * that fill and list_dirChange search.
 */
#include "ufr_directory.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "colours.h"
#include "mv_oreg.h"
#include "mvtools.h"

namespace fs = std::filesystem;

namespace {

// Falls back to the working directory while oreg is null or its programpath is empty.
std::string program_folder() {
    return mvtools::oreg && !mvtools::oreg->programpath.empty() ? mvtools::oreg->programpath
                                                                : fs::current_path().string();
}

// The mount point that holds a path.
std::string mount_of(const std::string& path) {
    std::error_code ec;
    // Links are resolved first, so a linked folder is matched by its real location. On an error
    // the path is empty, no mount matches and "/" is returned.
    fs::path p = fs::weakly_canonical(path, ec);
    std::ifstream in("/proc/self/mounts");
    std::string line, best = "/";
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string dev, mnt;
        s >> dev >> mnt;
        const std::string ps = p.string();
        // The longest matching mount wins, and a match must end at a path separator: "/media/usb"
        // is refused for "/media/usb2/x" because the character after the prefix is '2', not '/'.
        if (ps.compare(0, mnt.size(), mnt) == 0 &&
            (ps.size() == mnt.size() || mnt == "/" || ps[mnt.size()] == '/') &&
            mnt.size() > best.size())
            best = mnt;
    }
    return best;
}

}  // namespace

Tfr_directory::Tfr_directory(ui::TComponent* owner) : ui::TFrame(owner) {
    SetBounds(0, 0, 300, 300);
    list_drive = new ui::TComboBox(this);
    list_drive->SetName("list_drive");
    list_drive->SetParent(this);
    list_drive->SetAlign(ui::alTop);
    list_drive->SetStyle(ui::csDropDownList);
    list_dir = new ui::TListBox(this);
    list_dir->SetName("list_dir");
    list_dir->SetParent(this);
    list_dir->SetAlign(ui::alClient);
    list_dir->OnClick = [this](ui::TObject*) {
        const int i = list_dir->ItemIndex();
        if (i < 0 || i >= list_dir->Items().Count()) return;
        // The name is copied because SetDirectory refills the list it comes from.
        const std::string name = list_dir->Items()[i];
        SetDirectory(name == ".." ? fs::path(fdir_).parent_path().string()
                                  : (fs::path(fdir_) / name).string());
    };
    list_drive->OnChange = [this](ui::TObject*) {
        const int i = list_drive->ItemIndex();
        // When the system drive rule has already switched the folder, going on would undo it.
        if (list_dirChange()) return;
        if (i >= 0 && i < list_drive->Items().Count()) SetDirectory(list_drive->Items()[i]);
    };
}

void Tfr_directory::Resized() {
    ui::TFrame::Resized();
}

std::vector<std::string> Tfr_directory::drives() {
    // The program's own mount goes in first, so the result is never empty and list_dirChange has
    // an entry to fall back on.
    std::vector<std::string> out = {mount_of(program_folder())};
    std::ifstream in("/proc/self/mounts");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string dev, mnt;
        s >> dev >> mnt;
        const bool removable = mnt.rfind("/media/", 0) == 0 || mnt.rfind("/run/media/", 0) == 0 ||
                               mnt.rfind("/mnt/", 0) == 0;
        if (removable && std::find(out.begin(), out.end(), mnt) == out.end()) out.push_back(mnt);
    }
    return out;
}

bool Tfr_directory::is_system_path(const std::string& path) {
    static const char* system[] = {"/bin",   "/boot",  "/dev",    "/etc",  "/lib",
                                   "/lib32", "/lib64", "/libx32", "/proc", "/root",
                                   "/run",   "/sbin",  "/sys",    "/usr",  "/var"};
    std::error_code ec;
    const std::string p = fs::weakly_canonical(path, ec).string();
    // Tested before the table, where "/run" would otherwise claim removable media below it.
    if (p.rfind("/run/media/", 0) == 0) return false;
    for (const char* s : system) {
        const std::string d = s;
        // Adding "/" limits the match to whole folder names: "/usr/share" counts as "/usr",
        // "/usrdata" does not.
        if (p == d || p.rfind(d + "/", 0) == 0) return true;
    }
    return false;
}

void Tfr_directory::init() {
    list_drive->Items().Clear();
    // The drives must be listed before SetDirectory below, since fill looks up the current mount
    // among them.
    for (const std::string& d : drives()) list_drive->Items().Add(d);
    SetColor(cback);
    Font().SetColor(cfont);
    list_dir->SetColor(cback);
    list_dir->Font().SetColor(cfont);
    list_drive->SetColor(cback);
    list_drive->Font().SetColor(cfont);
    if (fdir_.empty()) SetDirectory(program_folder());
}

bool Tfr_directory::list_dirChange() {
    const int i = list_drive->ItemIndex();
    if (i >= 0 && i < list_drive->Items().Count() && is_system_path(list_drive->Items()[i])) {
        const std::string mine = mount_of(program_folder());
        list_drive->SetItemIndex(list_drive->Items().IndexOf(mine));
        SetDirectory(program_folder());
        return true;
    }
    return false;
}

void Tfr_directory::SetDirectory(const std::string& folder) {
    std::error_code ec;
    // An empty folder means the program folder. The loop then climbs until a directory is found,
    // so "/home/a/gone/x" ends at "/home/a" if that is the deepest one existing; at the root the
    // parent equals the path, which stops it.
    fs::path p = fs::absolute(folder.empty() ? program_folder() : folder, ec);
    while (!p.empty() && !fs::is_directory(p, ec) && p != p.parent_path()) p = p.parent_path();
    fdir_ = p.lexically_normal().string();
    // With "/a/b/" kept as it is, parent_path would give "/a/b" and a click on ".." would stay in
    // place. The size test preserves "/".
    if (fdir_.size() > 1 && fdir_.back() == '/') fdir_.pop_back();
    fill();
    if (OnDirChange) OnDirChange();
}

void Tfr_directory::fill() {
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be read yields no names instead of an exception, leaving just "..".
    for (fs::directory_iterator it(fdir_, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate error code keeps one unreadable entry from ending the whole loop.
        std::error_code e2;
        if (it->is_directory(e2)) names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    list_dir->Items().Clear();
    if (fdir_ != "/") list_dir->Items().Add("..");
    for (const std::string& n : names) list_dir->Items().Add(n);
    const std::string mount = mount_of(fdir_);
    const int d = list_drive->Items().IndexOf(mount);
    // If the mount is not listed, the drive box keeps its previous selection.
    if (d >= 0) list_drive->SetItemIndex(d);
}
