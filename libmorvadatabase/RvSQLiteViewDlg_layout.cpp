// The browser's layout file and the edit page's write-back into the measurement file header.
#include <sys/stat.h>

#include <fstream>

#include "RvSQLiteViewDlg.h"
#include "dbl_module.h"
#include "inifiles.h"
#include "rvdf.h"
#include "sys.h"

namespace fs = std::filesystem;

namespace {

// A bare layout file name lies beside the host program.
std::string LayoutPath() {
    const fs::path p = dbl::FolderPath(dbl::State().LayoutFileName);
    if (p.has_parent_path()) return p.string();
    return (sys::programDir() / p).string();
}

struct GridKeys {
    const char* section;
    TRvDBGrid* grid;
    TRvDBNavigator* navigator;
    int columns;
    bool insertDefault;
    const char* const* titles;
    const int* widths;
};

constexpr const char* kPatTitles[] = {
    "Export Flag", "PID", "Patient Name", "Date of Birth", "Sex", "Patient Ident", "Diagnostics"};
constexpr int kPatWidths[] = {1, 1, 200, 150, 50, 100, 100};
constexpr const char* kRecTitles[] = {"Export Flag",    "MID",      "Nr.",
                                      "Date of Record", "Observer", "Record Ident",
                                      "Record Note",    "PID",      "Path"};
constexpr int kRecWidths[] = {1, 1, 50, 200, 150, 250, 250, 1, 1};

}  // namespace

void TRvSQLiteViewDlg::ReadLayout() {
    ui::TIniFile ini(LayoutPath());
    btnDBArchive.SetVisible(ini.ReadBool("DBL_UI", "archive_menu_visible", true));
    btnDBImport.SetVisible(ini.ReadBool("DBL_UI", "import_menu_visible", true));
    PanelSearch.SetVisible(ini.ReadBool("DBL_UI", "search_visible", false));
    const GridKeys grids[] = {
        {"PATIENT_TABLE", &GridPat, &dbnPat, 7, true, kPatTitles, kPatWidths},
        {"RECORD_TABLE", &GridRec, &dbnRec, 9, false, kRecTitles, kRecWidths}};
    for (const GridKeys& g : grids) {
        g.grid->SetVisible(ini.ReadBool(g.section, "visible", true));
        g.grid->SetEditing(ini.ReadBool(g.section, "edit", true));
        g.navigator->SetVisible(ini.ReadBool(g.section, "navigate", true));
        g.navigator->SetButtonVisible(TRvDBNavigator::nbInsert,
                                      ini.ReadBool(g.section, "insert", g.insertDefault));
        g.navigator->SetButtonVisible(TRvDBNavigator::nbDelete,
                                      ini.ReadBool(g.section, "delete", true));
        for (int c = 0; c < g.columns; ++c)
            g.grid->SetColumnTitle(
                c, ini.ReadString(g.section, "col" + std::to_string(c) + "_name", g.titles[c]));
        for (int c = 0; c < g.columns; ++c)
            g.grid->SetColWidths(
                c, ini.ReadInteger(g.section, "col" + std::to_string(c) + "_width", g.widths[c]));
    }
    FitGridColumns();
}

void TRvSQLiteViewDlg::WriteLayout() {
    ui::TIniFile ini(LayoutPath());
    ini.WriteBool("DBL_UI", "archive_menu_visible", btnDBArchive.Visible());
    ini.WriteBool("DBL_UI", "import_menu_visible", btnDBImport.Visible());
    ini.WriteBool("DBL_UI", "search_visible", PanelSearch.Visible());
    ini.WriteString("DBL_UI", "archive_path", AdvDirectoryEditSelectArchivePath.DirText());
    const GridKeys grids[] = {
        {"PATIENT_TABLE", &GridPat, &dbnPat, 7, true, kPatTitles, kPatWidths},
        {"RECORD_TABLE", &GridRec, &dbnRec, 9, false, kRecTitles, kRecWidths}};
    for (const GridKeys& g : grids) {
        ini.WriteBool(g.section, "visible", g.grid->Visible());
        ini.WriteBool(g.section, "edit", true);
        ini.WriteBool(g.section, "navigate", g.navigator->Visible());
        ini.WriteBool(g.section, "insert", true);
        ini.WriteBool(g.section, "delete", true);
        for (int c = 0; c < g.columns; ++c)
            ini.WriteString(g.section, "col" + std::to_string(c) + "_name", g.grid->ColumnTitle(c));
        for (int c = 0; c < g.columns; ++c)
            ini.WriteInteger(g.section, "col" + std::to_string(c) + "_width", g.grid->ColWidths(c));
    }
}

void TRvSQLiteViewDlg::WriteEditsToHeader() {
    const std::string pid = GetPatientPid(), mid = GetRecordMid();
    // No path is formed from an identifier that could leave the folder.
    if (!dbl::SafeId(pid) || !dbl::SafeId(mid)) return;
    const fs::path file =
        dbl::JoinPath(dbl::State().DatabaseFolder, "rvdf/" + pid + "_" + mid + ".rvdf");
    // Only a plain file of the user's: a FIFO or device there would hold the window.
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    std::fstream io(file, std::ios::in | std::ios::out | std::ios::binary);
    if (!io) return;
    rvdf::RvdfHdr2 h;
    h.bytes.fill(0);
    io.read(reinterpret_cast<char*>(h.bytes.data()), rvdf::kHdr2Size);
    const std::streamsize got = io.gcount();
    // An old-layout header is left as it is: the current layout would overwrite what follows it.
    if (got >= 8 && rvdf::IsOldLayout(rvdf::DetectVersion(h.bytes.data()))) return;
    h.SetName(editPatName.Text());
    h.SetDateBirth(editPatDob.Text());
    h.SetSex(editPatSex.Text());
    h.SetDiagnosis(editPatDiag.Text());
    h.SetObserver(editRecObserver.Text());
    h.SetRecIdent(editRecIdent.Text());
    h.SetNote(editRecNote.Text());
    io.clear();
    io.seekp(0);
    io.write(reinterpret_cast<const char*>(h.bytes.data()), rvdf::kHdr2Size);
}
