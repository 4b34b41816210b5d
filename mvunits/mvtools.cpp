/*
 * Keeps the program's shared tool objects behind plain global pointers, next to helpers for file
 * dialogs, the single-instance lock, the files of a measurement and the expert-code question. The
 * pointers are null until mvtools_init has run; select_file2 calls it itself, while the other
 * helpers do without the instances. File names are passed as CP1252 strings and become filesystem
 * paths where the disc is touched.
 */
#include "mvtools.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "dialogs.h"
#include "forms.h"
#include "mv_api.h"
#include "mv_files.h"
#include "mv_mathe.h"
#include "mv_omess.h"
#include "mv_oreg.h"
#include "mv_ostrings.h"
#include "mv_otimer.h"
#include "sys.h"

namespace fs = std::filesystem;

namespace mvtools {

oreg_tool* oreg = nullptr;
oversion_tool* oversion = nullptr;
ostring_tool* ostr = nullptr;
o_math* omath = nullptr;
o_fft* offt = nullptr;
o_mw* omean = nullptr;
o_fchar* ofchar = nullptr;
omessage_tool* omessage = nullptr;
o_timer* otimer = nullptr;
o_api* oapi = nullptr;
ui::TSaveDialog* SaveDialog = nullptr;
ui::TOpenDialog* OpenDialog = nullptr;
TLinearRegression* olinreg = nullptr;
bool mvtools_is_init = false;

namespace {
// Guards g_expertCodeEntry, which one thread may set while another asks.
std::mutex g_entryMu;
std::function<bool()> g_expertCodeEntry;
sys::InstanceLock g_instance;
}  // namespace

void mvtools_init(const std::string& programFile) {
    // Only the first call counts, so a programFile given later is ignored. mvtools_free lowers the
    // flag, after which a call builds a fresh set and repoints the globals; copies of the old
    // pointers still name the old objects.
    if (mvtools_is_init) return;
    oreg = new oreg_tool(programFile);
    oversion = new oversion_tool();
    ostr = new ostring_tool();
    omath = new o_math();
    offt = new o_fft();
    omean = new o_mw();
    ofchar = new o_fchar();
    omessage = new omessage_tool();
    otimer = new o_timer();
    oapi = new o_api();
    SaveDialog = new ui::TSaveDialog(nullptr);
    OpenDialog = new ui::TOpenDialog(nullptr);
    olinreg = new TLinearRegression();
    o_timer::set_process_messages(&ui::Application::ProcessMessages);
    mvtools_is_init = true;
}

void mvtools_free() {
    // The instances live until the process ends.
    mvtools_is_init = false;
}

std::string del_fileext(const std::string& name) {
    return changeFileExt(name, "");
}

std::string file_filter(const std::string& mask) {
    // The filter is pairs of shown text and pattern: "*.trx" becomes "*.trx|*.trx|*.*|*.*", so all
    // files remain the second choice.
    return mask.empty() ? "*.*|*.*" : mask + "|" + mask + "|*.*|*.*";
}

std::string select_file2(const std::string& title, const std::string& folder,
                         const std::string& mask) {
    mvtools_init();
    // The comma expression runs init before programpath is read as the default folder.
    OpenDialog->InitialDir = folder.empty() ? (oreg->init(), oreg->programpath) : folder;
    OpenDialog->Filter = file_filter(mask);
    // The dialog object is shared by all calls, so an empty title leaves the one it already has.
    if (!title.empty()) OpenDialog->Title = title;
    return OpenDialog->Execute() ? OpenDialog->FileName : std::string();
}

std::string select_file(const std::string& folder, const std::string& mask) {
    return select_file2("", folder, mask);
}

bool check_doppelstart() {
    std::string title = ui::Application::Title();
    const std::string lockName =
        title.empty() ? sys::pathToCp1252(sys::programPath().filename()) : title;
    // The lock is kept until the process ends; asking again while holding it reports the
    // running instance, as a second creation of the named lock would.
    if (!g_instance.held() && g_instance.acquire(lockName)) return false;
    // Not held with an error number set means the lock could not be taken at all, which is told
    // apart from a running instance; the caller gets true either way and must not start.
    if (!g_instance.held() && g_instance.error() != 0) {
        const auto& lock = g_instance.failedPath();
        const std::string why =
            lock.empty() ? std::string("no runtime folder and no home folder of the user's")
            : g_instance.error() == EPERM
                ? std::string("its folder belongs to another user or others can write it")
                : std::string(std::strerror(g_instance.error()));
        ui::MessageBox(title + " cannot take its instance lock" +
                           (lock.empty() ? std::string() : " " + sys::pathToCp1252(lock)) + " (" +
                           why + "): the program does not start.",
                       title, ui::MB_OK);
        return true;
    }
    ui::MessageBox(title + " is already running!!!!!", title, ui::MB_OK);
    return true;
}

void release_doppelstart() {
    g_instance.release();
}

bool is_measurement_file(const std::string& fileName, const std::string& base) {
    // A name equal to base has no extension and does not count, and an empty base would otherwise
    // match every file.
    if (base.empty() || fileName.size() <= base.size() || !fileName.starts_with(base)) return false;
    const std::string rest = fileName.substr(base.size());
    if (rest[0] == '.') return true;
    // For base "meas" the name "meas3.rawvo2" leaves "3.rawvo2" and matches without regard to
    // case; "meas12.rawvo2" fails, because only one digit is skipped.
    if (rest.size() >= 2 && rest[0] >= '0' && rest[0] <= '9') {
        const std::string ext = ansiUpperCase(rest.substr(1));
        return ext == ".RAWVO3" || ext == ".RAWVO2";
    }
    return false;
}

namespace {
// The list is complete before a caller moves or deletes anything, so the folder does not change
// while it is read. A folder that cannot be opened gives an empty list.
std::vector<fs::path> measurementFiles(const std::string& name) {
    std::vector<fs::path> files;
    const std::string folder = extractFilePath(name);
    const std::string base = extractFileName(changeFileExt(name, ""));
    std::error_code ec;
    const fs::path dir = folder.empty() ? fs::path(".") : sys::pathFromCp1252(folder);
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        std::error_code ec2;
        if (!e.is_regular_file(ec2)) continue;
        if (is_measurement_file(sys::pathToCp1252(e.path().filename()), base))
            files.push_back(e.path());
    }
    return files;
}
}  // namespace

bool moveallfiles(const std::string& name, const std::string& folder) {
    const fs::path target = sys::pathFromCp1252(folder);
    bool all = true;
    for (const auto& f : measurementFiles(name)) {
        std::error_code ec;
        const fs::path to = target / f.filename();
        // A file of the same name in the target folder is replaced.
        fs::rename(f, to, ec);
        if (ec) {  // another file system: copy, then remove; a copy cut short is not kept
            ec.clear();
            // The source is removed only after a full copy. A failure does not end the loop; the
            // remaining files are still tried.
            if (sys::copyFile(f, to)) {
                fs::remove(f, ec);
            } else {
                all = false;
                fs::remove(to, ec);
            }
        }
    }
    return all;
}

void deleteallfiles(const std::string& name) {
    for (const auto& f : measurementFiles(name)) {
        std::error_code ec;
        fs::remove(f, ec);
    }
}

void deleteallfiles_ext(const std::string& extension, const std::string& folder) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(sys::pathFromCp1252(folder), ec)) {
        std::error_code ec2;
        if (!e.is_regular_file(ec2)) continue;
        if (extractFileExt(sys::pathToCp1252(e.path().filename())) == extension)
            fs::remove(e.path(), ec2);
    }
}

void set_expert_code_entry(std::function<bool()> entry) {
    std::lock_guard<std::mutex> lock(g_entryMu);
    g_expertCodeEntry = std::move(entry);
}

bool morvapw() {
    std::function<bool()> entry;
    {
        std::lock_guard<std::mutex> lock(g_entryMu);
        // The entry is copied under the lock and called after its release, so a dialog can stay
        // open for long, or install another entry, without blocking on the mutex.
        entry = g_expertCodeEntry;
    }
    return entry ? entry() : false;
}

}  // namespace mvtools
