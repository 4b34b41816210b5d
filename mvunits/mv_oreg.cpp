/*
 * Finds a writable place for the program's settings and moves paths, export choices and version
 * texts between the fields and an ini file. init settles the file once: the one beside the
 * program, or a copy in a temporary folder when that cannot be written. Readers and writers open
 * the shared object reg through auto_open, which runs init first, and free writes it back and
 * drops it. ente belongs at the end of the run, where it removes the temporary copy.
 */
#include "mv_oreg.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "dialogs.h"
#include "mv_ostrings.h"
#include "mvvar.h"
#include "sys.h"

namespace fs = std::filesystem;

namespace {
// The position in this list is the number reg_talign takes and returns, so the order must stay as
// it is.
const char* const kAlignNames[6] = {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"};

// File names are held as CP1252 strings here and have to pass through this before they reach the
// file system.
fs::path P(const std::string& name) {
    return sys::pathFromCp1252(name);
}

// Writes the object back; false when the file cannot be written.
bool tryUpdate(TRvmeminifile& ini) {
    // Exceptions count as "not writable", so init and check_access have a single result to test.
    try {
        return ini.UpdateFile();
    } catch (...) {
        return false;
    }
}
}  // namespace

// ---- TRvmeminifile ----------------------------------------------------------------------

TRvmeminifile::TRvmeminifile(const std::string& fileName) : ui::TMemIniFile(fileName) {}
TRvmeminifile::~TRvmeminifile() = default;

double TRvmeminifile::ReadFloat(const std::string& section, const std::string& key, double def) {
    const char sep = systemFormatSettings().DecimalSeparator;
    const std::string defText = floatToStr(def, sep);
    std::string text = ReadString(section, key, defText);
    // Returns def itself, not its text parsed back, so no digits are lost on the way through the
    // string.
    if (text == defText) return def;
    // Either separator is accepted whatever the system uses: with a point as separator, "1,5" is
    // read as 1.5.
    for (char& c : text)
        if (c == ',' || c == '.') c = sep;
    double v = 0;
    if (!tryStrToFloat(text, v, sep))
        throw EConvertError("'" + text + "' is not a valid floating point value");
    return v;
}

// The point is written on every system, and ReadFloat turns it into the local separator.
void TRvmeminifile::WriteFloat(const std::string& section, const std::string& key, double value) {
    WriteString(section, key, floatToStr(value, '.'));
}

void TRvmeminifile::WriteFloat(const std::string& section, const std::string& key, double value,
                               int decimals) {
    // The largest double has 309 digits before the point; with sign, point and at most 30 decimals
    // that makes 341 characters, well within the buffer.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 30), value);
    WriteString(section, key, buf);
}

int TRvmeminifile::reg_talign(int mode, const std::string& section, int value,
                              const std::string& key) {
    // The comparison ignores case. A missing key reads as empty, matches no name and so gives
    // value back.
    if (mode == 0) {
        const std::string t = ansiUpperCase(ReadString(section, key, ""));
        for (int i = 0; i < 6; ++i)
            if (t == ansiUpperCase(kAlignNames[i])) return i;
        return value;
    }
    // A number outside 0..5 is stored as "alNone", but the caller still gets its own value back.
    if (mode == 1) WriteString(section, key, kAlignNames[value >= 0 && value <= 5 ? value : 0]);
    return value;
}

// Takes the pointer by reference to clear the caller's copy too. An object without a file name is
// not written, and a failed write does not stop the release.
void TRvmeminifile::free(TRvmeminifile*& ini) {
    if (!ini) return;
    try {
        if (!ini->FileName().empty()) ini->UpdateFile();
    } catch (...) {
    }
    delete ini;
    ini = nullptr;
}

// ---- oreg_tool --------------------------------------------------------------------------

oreg_tool::oreg_tool(std::string programFile) : file_name(std::move(programFile)) {}

oreg_tool::~oreg_tool() {
    if (reg) {
        delete reg;  // the owner frees it; at process end nothing is written any more
        reg = nullptr;
    }
}

// Gives a folder named after the user. moveToTmp recognises this path as the default and then
// makes a fresh folder with the same beginning instead of using the path itself.
std::string oreg_tool::defaultTmpPath() {
    const std::string base = sys::tempFolder().string();
    return includeTrailingPathDelimiter(base) + "mvsettings-" + sys::userName() + "/";
}

// Runs once per object, and auto_open calls it, so most methods need no separate call. A
// tmpinipath set beforehand is kept, while deltempini always starts as true and only a stored
// value changes it.
void oreg_tool::init() {
    if (fis_init) return;
    try {
        // Defaults.
        if (tmpinipath.empty()) tmpinipath = defaultTmpPath();
        deltempini = true;
        if (file_name.empty()) file_name = sys::pathToCp1252(sys::programPath());
        installpath = extractFilePath(file_name);
        programpath = installpath;
        helppath = programpath;
        exppath = programpath;
        org_fname = file_name;
        oversion_tool v;
        prod_name = v.get_file_info(file_name, "ProductName");
        prod_version = v.get_file_info(file_name, "ProductVersion");
        file_version = v.get_file_info(file_name, "FileVersion");

        // Settings file name; an older file named with the product version is taken over.
        const std::string base = extractFileName(changeFileExt(file_name, ""));
        ostring_tool s;
        std::string ver = s.AlleLeerzEntf(prod_version);
        ver = s.change_char('.', '_', s.kommazupunkt(ver));
        const std::string older = programpath + base + ver + ".rvin";
        const std::string current = programpath + base + ".ini";
        // The older file wins over an existing current one. After the rename it no longer exists
        // under its old name, so later starts skip this.
        if (fileExists(older)) {
            std::error_code ec;
            fs::remove(P(current), ec);
            fs::rename(P(older), P(current), ec);
        }
        ininame = current;
        orgini = current;
        // Set before the work is finished because read below comes back here through auto_open and
        // would otherwise start the whole initialisation again.
        fis_init = true;
        ginipath = programpath;
        // A FIFO there would hold every start, a link or a device take what is written.
        if (!sys::plainOrAbsent(P(current))) {
            // As fis_init is already true, the refusal stands for the life of this object: later
            // calls return at the top.
            refused = current + " is not a plain file";
            return;
        }

        // Writability test: the file is created when it did not exist.
        bool writable = false;
        {
            // The block ends the probe's life before read opens the same file.
            TRvmeminifile probe(ininame);
            writable = tryUpdate(probe);
        }
        if (writable) {
            ginipath = programpath;
            return;
        }
        // Loads the other settings as well. ininame still names the program folder's file, and the
        // failed write when read closes it is ignored.
        read();  // "temp_inipath" of the program folder's file chooses the folder
        int diag = 0;
        if (!moveToTmp(diag)) {
            // On failure ininame stays with the program folder's file, so its settings can still
            // be read although changes are not kept.
            if (mvvar::koenner)
                ui::MessageDlg("new: " + tmpinipath + extractFileName(orgini) + "\r\ntmpinipath: " +
                                   tmpinipath + "\r\nerr:" + std::to_string(diag),
                               ui::mtInformation, ui::mbOK);
            ui::MessageDlg("Cannot write in tmp directory:\r\n" + tmpinipath +
                               "\r\n\r\n(Change tmp directory or access privileges)",
                           ui::mtWarning, ui::mbOK);
        }
    } catch (...) {
        // Any failure ends the initialisation silently.
    }
}

// Switches ininame and ginipath only at the very end, after all checks. On failure both keep their
// values, but tmpinipath may already be changed, which is why change_tmppath restores it.
bool oreg_tool::moveToTmp(int& diag) {
    diag = 0;
    ostring_tool s;
    // The default path below goes through the same replacement, so a doubled slash does not hide
    // that the two are equal.
    tmpinipath = s.substitute("//", "/", includeTrailingPathDelimiter(tmpinipath));
    std::error_code ec;
    // The trailing slash has to go: with it, lstat below would follow a link to its target instead
    // of seeing the link.
    fs::path dir = P(excludeTrailingPathDelimiter(tmpinipath));
    if (tmpinipath == s.substitute("//", "/", defaultTmpPath())) {
        // The default lies in the shared temporary folder: a folder of this run's own (0700, a
        // name nobody can take first), removed at the end with the copy.
        const fs::path made = sys::makeTempFolder("mvsettings-" + sys::userName() + "-");
        if (made.empty()) {
            diag = errno;
            is_substitute = false;
            return false;
        }
        dir = made;
        tmpinipath = includeTrailingPathDelimiter(sys::pathToCp1252(dir));
        // Marks a folder made in this call. Being non-zero, it also keeps the chmod result further
        // down from replacing it.
        diag = 100;
    } else if (!fs::is_directory(dir, ec)) {
        fs::create_directories(dir, ec);
        // A folder made here is the user's own.
        ::chmod(dir.c_str(), 0700);
        diag = 100;
    }
    // Never settle in a folder that somebody else owns or can change, nor through a link.
    struct stat st {};
    // Applies to both branches and also catches a failed create_directories, whose error code is
    // not looked at. It must come before the copy, so that no settings reach a folder that does
    // not pass.
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        !sys::othersCanChange(dir, ::geteuid(), false).empty()) {
        is_substitute = false;
        return false;
    }
    const std::string copy = tmpinipath + extractFileName(orgini);
    const fs::path cp = P(copy);
    // Without an original, a copy already in the folder is kept, and only if there is none is an
    // empty file written.
    if (fileExists(orgini)) {
        sys::copyFile(P(orgini), cp);
    } else if (!fs::exists(cp, ec)) {
        TRvmeminifile empty(copy);
        tryUpdate(empty);
    }
    // Comes before the access test, so a copy taken from a read-only original becomes writable for
    // its owner.
    const int attr = ::chmod(cp.c_str(), 0600);
    if (diag == 0) diag = attr == 0 ? 0 : errno;
    is_substitute = fs::is_regular_file(cp, ec) && ::access(cp.c_str(), W_OK) == 0;
    if (!is_substitute) return false;
    ininame = copy;
    ginipath = tmpinipath;
    return true;
}

// ininame counts only at the moment of opening. While reg is open, a change of the name has no
// effect until free has closed it.
void oreg_tool::auto_open() {
    init();
    if (!reg) reg = new TRvmeminifile(ininame);
}

void oreg_tool::free() {
    if (reg) TRvmeminifile::free(reg);
}

// Stores the full set of fields, not just the changed ones, and closes reg. simpath is derived
// from simdat here, so a value set separately is replaced.
void oreg_tool::write() {
    auto_open();
    simpath = extractFilePath(simdat);
    reg->WriteString("Info", "fname", file_name);
    reg->WriteString("Info", "fversion", file_version);
    reg->WriteString("Info", "pname", prod_name);
    reg->WriteString("Info", "pversion", prod_version);
    reg->WriteString("Info", "orgname", org_fname);
    reg->WriteString("Program", "Install-Path", installpath);
    reg->WriteString("Program", "hfile", helpdat);
    reg->WriteString("Program", "hpath", helppath);
    reg->WriteString("Program", "simdat", simdat);
    reg->WriteString("Program", "simpath", simpath);
    reg->WriteString("Program", "simfilter", simfilter);
    reg->WriteInteger("Program", "spr", spnr);
    reg->WriteString("Program", "temp_inipath", tmpinipath);
    reg->WriteBool("Program", "delete_tempini", deltempini);
    reg->WriteString("Export", "exppath", exppath);
    reg->WriteString("Export", "exptz", std::string(1, exptz));
    reg->WriteString("Export", "expext", expext);
    reg->WriteString("Export", "expfilter", expfilter);
    reg->WriteString("Export", "exceldat", exceldat);
    reg->WriteString("Export", "lexpdat", lexpdat);
    reg->WriteBool("Export", "excelexp", excelexp);
    reg->WriteBool("Export", "excelshow", excelshow);
    free();
}

// Each field's present value serves as its default, so missing entries leave it alone. An empty
// stored text does the same: an empty "hfile" keeps "help.dat".
void oreg_tool::read() {
    // Opened once for the whole run of reads; readregstr then finds reg open and leaves it so.
    auto_open();
    auto str = [&](const char* section, const char* key, std::string& field) {
        field = readregstr(section, key, field);
    };
    str("Program", "hfile", helpdat);
    str("Program", "hpath", helppath);
    str("Program", "simdat", simdat);
    str("Program", "simpath", simpath);
    str("Program", "simfilter", simfilter);
    spnr = reg->ReadInteger("Program", "spr", spnr);
    str("Program", "temp_inipath", tmpinipath);
    deltempini = reg->ReadBool("Program", "delete_tempini", deltempini);
    str("Export", "exppath", exppath);
    const std::string tz = readregstr("Export", "exptz", "");
    // Only the first character counts as separator, and the extension below is cut to three, so
    // "html" becomes "htm".
    if (!tz.empty()) exptz = tz[0];
    const std::string ext = readregstr("Export", "expext", "");
    if (!ext.empty()) expext = ext.substr(0, 3);
    str("Export", "expfilter", expfilter);
    str("Export", "exceldat", exceldat);
    str("Export", "lexpdat", lexpdat);
    excelexp = reg->ReadBool("Export", "excelexp", excelexp);
    excelshow = reg->ReadBool("Export", "excelshow", excelshow);
    free();
}

std::string oreg_tool::readregstr(const std::string& section, const std::string& key,
                                  const std::string& def) {
    // Closes reg only if it was opened here. Otherwise the first string read would take it away
    // from read, which goes on using the pointer directly.
    const bool opened = !reg;
    auto_open();
    std::string v = reg->ReadString(section, key, "");
    if (opened) free();
    return v.empty() ? def : v;
}

bool oreg_tool::check_access() {
    init();
    // The name is still empty when init failed before it had settled on a file.
    if (ininame.empty()) return false;
    auto_open();
    const bool ok = tryUpdate(*reg);
    free();
    if (!ok)
        ui::MessageDlg(
            "the program needs write access to\r\n" + ginipath + "\r\nand all subfolders",
            ui::mtError, ui::mbOK);
    return ok;
}

// Tries the chosen folder with a real copy of the settings before accepting it. Cancelling the
// dialog leaves all fields as they were.
bool oreg_tool::change_tmppath() {
    init();
    const std::string oldIni = ininame, oldTmp = tmpinipath;
    std::error_code ec;
    // Made first so that the dialog has an existing folder to start in.
    fs::create_directories(P(tmpinipath), ec);
    std::string chosen = excludeTrailingPathDelimiter(tmpinipath);
    if (!ui::SelectDirectory("", chosen, chosen, true) || chosen.empty()) return false;
    tmpinipath = chosen;
    int diag = 0;
    const bool ok = moveToTmp(diag);
    if (ok) {
        // moveToTmp has set ininame to the new copy. When the settings live in the program folder,
        // that copy was only a trial and is removed again.
        if (extractFilePath(oldIni) == programpath) fs::remove(P(ininame), ec);
    } else {
        ui::MessageDlg("the program has no write access to\r\n" + chosen +
                           "\r\nswitched back to\r\n" + extractFilePath(oldIni),
                       ui::mtError, ui::mbOK);
        tmpinipath = oldTmp;
    }
    // The old file stays in use and receives the new "temp_inipath", the entry init reads when it
    // has to choose a folder.
    ininame = oldIni;
    if (ok) write();
    return ok;
}

// An empty name goes back to the original file. Call it after init, which sets ininame itself and
// would replace the name given here.
void oreg_tool::subst_ininame(const std::string& name) {
    ininame = name.empty() ? orgini : name;
}

bool oreg_tool::select_simdat(ui::TComponent* owner, const std::string& name,
                              const std::string& filter) {
    init();
    ui::TOpenDialog dlg(owner);
    const std::string folder = extractFilePath(name);
    // A name without a folder starts the dialog in the program folder.
    dlg.InitialDir = folder.empty() ? programpath : folder;
    dlg.FileName = name;
    dlg.Filter = filter;
    if (!dlg.Execute()) return false;
    simdat = dlg.FileName;
    simpath = extractFilePath(simdat);
    write();
    return true;
}

// Stores the path with its trailing delimiter whether or not the folder exists; the result tells
// the caller which it is.
bool oreg_tool::check_exppath() {
    exppath = includeTrailingPathDelimiter(exppath);
    write();
    return directoryExists(exppath);
}

bool oreg_tool::select_exppath() {
    init();
    const std::string folder = excludeTrailingPathDelimiter(exppath);
    std::error_code ec;
    if (!directoryExists(folder)) {
        const int answer = ui::MessageDlg(
            "the exportpath \r\n" + folder +
                "\r\ndon`t exist\r\ncreate it ?\r\n\r\n(with NO you can select an other one)",
            ui::mtWarning, ui::mbYesNo);
        // create_directories is true only for a newly made folder. exppath already names it, so
        // nothing has to be written. A No or a failed creation goes on to the folder dialog.
        if (answer == ui::mrYes && fs::create_directories(P(folder), ec) && directoryExists(folder))
            return true;
    }
    std::string chosen = directoryExists(folder) ? folder : fs::current_path(ec).string();
    if (!ui::SelectDirectory("", chosen, chosen, true) || chosen.empty()) return false;
    const std::string previous = exppath;
    exppath = chosen;
    if (check_exppath()) return true;
    exppath = previous;
    return false;
}

// An empty text leaves the separator alone and just reports it. The tab travels as "[tab]" in both
// directions; of other texts the first character is taken, so ";x" gives ";".
char oreg_tool::get_exptz(const std::string& text, std::string& display) {
    if (!text.empty()) exptz = text == "[tab]" ? '\t' : text[0];
    display = exptz == '\t' ? "[tab]" : std::string(1, exptz);
    return exptz;
}

std::string oreg_tool::get_expext(const std::string& text) {
    if (!text.empty()) expext = text.substr(0, 3);
    return expext;
}

void oreg_tool::set_exptz(ui::TStringList& list) const {
    list.Clear();
    list.Add("[tab]");
    list.Add(";");
    list.Add("#");
    // A separator outside the fixed three is added, so the list contains the one in use: a comma
    // makes a fourth entry.
    if (exptz != '\t' && exptz != ';' && exptz != '#') list.Add(std::string(1, exptz));
}

void oreg_tool::set_expext(ui::TStringList& list) const {
    list.Clear();
    list.Add("dat");
    list.Add("txt");
    list.Add("asc");
    // Added for the same reason as the separator above, for example with "csv".
    if (expext != "dat" && expext != "txt" && expext != "asc") list.Add(expext);
}

void oreg_tool::ente() {
    std::error_code ec;
    // The copy is removed only when the settings really run on a substitute and "delete_tempini"
    // allows it. The folder goes after its file, because remove takes a directory only when it is
    // empty; with other files in it, it stays.
    if (is_substitute && ininame != orgini && deltempini) {
        ::chmod(P(ininame).c_str(), 0600);
        fs::remove(P(ininame), ec);
        fs::remove(P(excludeTrailingPathDelimiter(extractFilePath(ininame))), ec);
    }
    fs::remove(P(excludeTrailingPathDelimiter(tmpinipath)), ec);  // only when empty
}

// ---- oversion_tool ----------------------------------------------------------------------

std::string oversion_tool::get_file_info(const std::string& file, const std::string& name) const {
    const auto v = sys::readModuleVersion(P(file));
    // A module without a version record gives empty texts, the same answer as a name not handled
    // below.
    if (!v) return {};
    if (name == "ProductName") return v->product;
    // Both names give the same text, so init fills prod_version and file_version alike.
    if (name == "ProductVersion" || name == "FileVersion") return v->text();
    if (name == "FileDescription") return v->description;
    if (name == "InternalName" || name == "OriginalFilename") return v->moduleName;
    return {};
}

TDateTime oversion_tool::get_file_datetime(const std::string& file) const {
    return fileDateTime(P(file));
}
