// The library's exports. No exception leaves them: database errors show the library's box.
#include <chrono>
#include <cstring>
#include <memory>

#include "RvSQLiteViewDlg.h"
#include "WaitbarGUI2.h"
#include "dbl_module.h"
#include "libmorvadatabase.h"
#include "libutilvo.h"
#include "md5.h"
#include "sys.h"

namespace {

TRvSQLiteViewDlg* gBrowser = nullptr;
TRvWaitbar* gWaitbar = nullptr;

std::string Text(const char* s) {
    return s ? s : "";
}

// Runs an export body; an error shows the library's box and gives the fallback.
template <class R, class F>
R Guarded(R fallback, F&& body) noexcept {
    try {
        return body();
    } catch (const std::exception& e) {
        try {
            dbl::ShowLibError(std::string(" ") + e.what());
        } catch (...) {
        }
    } catch (...) {
    }
    return fallback;
}

template <class F>
void GuardedVoid(F&& body) noexcept {
    Guarded(0, [&] {
        body();
        return 0;
    });
}

// The browser once a DBL_DBInit succeeded, else null.
TRvSQLiteViewDlg* Ready() {
    return dbl::State().Initialised ? gBrowser : nullptr;
}

const char* const kPatientColumns[] = {"EXPORT", "PID",   "NAME",     "DATEBIRTH",
                                       "SEX",    "IDENT", "DIAGNOSIS"};
const char* const kRecordColumns[] = {"EXPORT", "MID",  "NUMBER", "DATE", "OBSERVER",
                                      "IDENT",  "NOTE", "PID",    "PATH"};

bool SameName(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

// The first missing column, or empty when the table has them all.
template <size_t N>
std::string MissingColumn(sqldb::Database& db, const std::string& table,
                          const char* const (&columns)[N]) {
    const auto present = db.tableColumns(table);
    for (const char* c : columns) {
        bool found = false;
        for (const auto& p : present) found = found || SameName(p, c);
        if (!found) return c;
    }
    return {};
}

// Opens the file without creating it and checks both tables and their columns; the text of the
// first fault, empty when none.
std::string CheckDatabase(const std::filesystem::path& file, const std::string& patient,
                          const std::string& record) {
    try {
        sqldb::Database db(file, sqldb::OpenMode::ReadWrite);
        for (const auto& [table, isPatient] :
             {std::pair{patient, true}, std::pair{record, false}}) {
            if (!db.tableExists(table)) return " The database has no table '" + table + "'.";
            const std::string missing = isPatient ? MissingColumn(db, table, kPatientColumns)
                                                  : MissingColumn(db, table, kRecordColumns);
            if (!missing.empty())
                return " The table '" + table + "' has no column '" + missing + "'.";
        }
        return {};
    } catch (const std::exception& e) {
        return " '" + sys::pathToCp1252(file) + "' can not be opened as database: " + e.what();
    }
}

}  // namespace

namespace dbl {
TRvSQLiteViewDlg* Browser() {
    return gBrowser;
}
TRvWaitbar* Waitbar() {
    return gWaitbar;
}
void ResetModule() {
    delete gBrowser;
    gBrowser = nullptr;
    delete gWaitbar;
    gWaitbar = nullptr;
    State() = ModuleState{};
}
}  // namespace dbl

MV_API int DBL_DBInit(const char* databaseFolder, const char* databaseFileName,
                      const char* patientTable, const char* recordTable, const char* sourceFolder,
                      const char* archiveFolder, const char* archivePatterns) {
    return Guarded(0, [&] {
        const std::string folder = Text(databaseFolder), name = Text(databaseFileName);
        const std::string pat = Text(patientTable), rec = Text(recordTable);
        const std::filesystem::path file = dbl::JoinPath(folder, name);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) return 0;
        if (const std::string fault = CheckDatabase(file, pat, rec); !fault.empty()) {
            dbl::ShowLibError(fault);
            return 0;
        }
        delete gWaitbar;
        gWaitbar = nullptr;
        gWaitbar = new TRvWaitbar(nullptr);
        if (!gBrowser) gBrowser = new TRvSQLiteViewDlg(nullptr);
        TRvSQLiteViewDlg& dlg = *gBrowser;
        const std::string archive = Text(archiveFolder);
        dlg.AdvDirectoryEditSelectArchivePath.SetText(archive);
        dlg.AdvDirectoryEditSelectArchivePath.SetEmptyText(archive);
        auto& s = dbl::State();
        s.DatabaseFolder = folder;
        s.DatabaseFileName = name;
        dlg.PatientTableName = pat;
        dlg.RecordTableName = rec;
        s.ArchiveFolder = archive;
        s.SourceFilesFolder = Text(sourceFolder);
        s.ArchiveFilePatterns = dbl::SplitPatterns(Text(archivePatterns));
        if (s.ResultSlots.empty())
            s.ResultSlots.assign(DBL_ResultSlotCount * DBL_ResultSlotSize, 0);
        // Another file or other tables than the open ones: the tables move to them.
        if (dlg.LiteConnection.isOpen() && dlg.LiteConnection.file() != file) {
            dlg.tabRec.Close();
            dlg.tabPat.Close();
            dlg.LiteConnection.close();
        }
        if (dlg.tabPat.TableName() != pat || dlg.tabRec.TableName() != rec) {
            dlg.tabRec.Close();
            dlg.tabPat.Close();
        }
        dlg.Connect(sys::pathToCp1252(file), pat, rec);
        s.Initialised = true;
        dlg.DiscardNewRecords();
        return 1;
    });
}

MV_API void DBL_DBDeinit() {
    GuardedVoid([] {
        if (auto* dlg = Ready()) dlg->ResetExportMarks();
    });
}

MV_API void DBL_SetTablesName(const char* patientTable, const char* recordTable) {
    GuardedVoid([&] {
        if (auto* dlg = Ready()) {
            dlg->PatientTableName = Text(patientTable);
            dlg->RecordTableName = Text(recordTable);
        }
    });
}

MV_API void DBL_SetDBPath(const char* folder) {
    GuardedVoid([&] { dbl::State().DatabaseFolder = Text(folder); });
}

MV_API void DBL_SetSourceFilesPath(const char* folder) {
    GuardedVoid([&] { dbl::State().SourceFilesFolder = Text(folder); });
}

MV_API void DBL_SetArchivePath(const char* folder) {
    GuardedVoid([&] { dbl::State().ArchiveFolder = Text(folder); });
}

MV_API void DBL_SetArchiveFilePattern(const char* patterns) {
    GuardedVoid([&] { dbl::State().ArchiveFilePatterns = dbl::SplitPatterns(Text(patterns)); });
}

MV_API void DBL_FileHandleCallback(DBL_HostCallback callback) {
    dbl::State().HostCallback = callback;
}

MV_API void DBL_UiConfig(const char* layoutFileName) {
    GuardedVoid([&] {
        if (auto* dlg = Ready()) {
            dbl::State().LayoutFileName = Text(layoutFileName);
            dlg->ReadLayout();
            dlg->WriteLayout();
        }
    });
}

MV_API void DBL_SetOnlineMode(bool online) {
    GuardedVoid([&] {
        if (auto* dlg = Ready()) {
            dlg->OnlineMode = online;
            dlg->dbnRec.SetEnabled(!online);
        }
    });
}

MV_API bool DBL_IsExportMode() {
    return Guarded(false, [] { return Ready() ? Ready()->ExportMode : false; });
}

MV_API void DBL_DisableImportExport() {
    GuardedVoid([] {
        if (auto* dlg = Ready()) dlg->btnDBImport.SetWidth(0);
    });
}

MV_API void DBL_EnableImportExport() {
    GuardedVoid([] {
        if (auto* dlg = Ready()) dlg->btnDBImport.SetWidth(80);
    });
}

MV_API std::vector<std::string> DBL_DBExplorer(bool online, const char* okCaption,
                                               const char* backCaption, bool okVisible,
                                               bool backVisible, bool archiveFolderEditable) {
    return Guarded(std::vector<std::string>{}, [&] {
        auto& s = dbl::State();
        // A form closed another way returns nothing, not the previous choice.
        s.ResultRow.clear();
        TRvSQLiteViewDlg* dlg = Ready();
        if (!dlg) return std::vector<std::string>{};
        dlg->OnlineMode = online;
        dlg->dbnRec.SetEnabled(!online);
        if (okCaption && *okCaption) dlg->btnDBOK.SetCaption(okCaption);
        if (backCaption && *backCaption) dlg->btnDBCancel.SetCaption(backCaption);
        dlg->btnDBOK.SetVisible(okVisible);
        dlg->btnDBCancel.SetVisible(backVisible);
        dlg->AdvSmoothButtonSelectArchivePath.SetEnabled(archiveFolderEditable);
        dlg->AdvDirectoryEditSelectArchivePath.SetEnabled(archiveFolderEditable);
        dlg->HideArchiveMenu();
        if (online) {
            dlg->dbnRec.SetButtonVisible(TRvDBNavigator::nbInsert, false);
            dlg->dbnRec.SetButtonVisible(TRvDBNavigator::nbDelete, false);
            dlg->btnDBArchive.SetVisible(false);
            dlg->btnDBImport.SetVisible(false);
            dlg->PanelRecGrid.SetEnabled(false);
            dlg->cbPatSortAscending.SetChecked(true);
            dlg->cbRecSortAscending.SetChecked(true);
            dlg->tabPat.SortLocal(1, true);
            dlg->tabRec.SortLocal(2, true);
            dlg->tabPat.Last();
            dlg->tabRec.Last();
            if (dlg->tabPat.IsEmpty()) dlg->InsertNewPatient();
            dlg->InsertNewRecord();
            dlg->tabPat.Refresh();
            dlg->tabRec.Refresh();
            dlg->tabPat.Last();
            // The new record is current, also where the text order puts it elsewhere.
            dlg->tabRec.Last();
            dlg->tabRec.GotoBookmark(dlg->RecBookmark);
        } else {
            dlg->dbnRec.SetButtonVisible(TRvDBNavigator::nbDelete, true);
            dlg->dbnRec.SetButtonVisible(TRvDBNavigator::nbInsert, false);
            dlg->PanelRecGrid.SetEnabled(true);
            dlg->btnDBArchive.SetVisible(true);
            dlg->btnDBImport.SetVisible(true);
            if (dlg->tabPat.BookmarkValid(dlg->PatBookmark))
                dlg->tabPat.GotoBookmark(dlg->PatBookmark);
            if (dlg->tabRec.BookmarkValid(dlg->RecBookmark))
                dlg->tabRec.GotoBookmark(dlg->RecBookmark);
            dlg->tabPat.Refresh();
            dlg->tabRec.Refresh();
        }
        dlg->SetFormStyle(ui::fsStayOnTop);
        dlg->SetBoundsRect(ui::Screen().WorkAreaRect());
        dlg->UpdateOkButton();
        dlg->ShowModal();
        return s.ResultRow;
    });
}

MV_API const uint8_t* DBL_DBExplorer2R(bool online, const char* okCaption, const char* backCaption,
                                       bool okVisible, bool backVisible,
                                       bool archiveFolderEditable) {
    const std::vector<std::string> texts = DBL_DBExplorer(online, okCaption, backCaption, okVisible,
                                                          backVisible, archiveFolderEditable);
    auto& slots = dbl::State().ResultSlots;
    // Before the first DBL_DBInit the host still reads 100 empty slots.
    static const std::vector<uint8_t> none(DBL_ResultSlotCount * DBL_ResultSlotSize, 0);
    if (slots.empty()) return none.data();
    std::fill(slots.begin(), slots.end(), 0);
    for (size_t i = 0; i < texts.size() && i < DBL_ResultSlotCount; ++i) {
        const size_t length = std::min<size_t>(texts[i].size(), 255);
        uint8_t* slot = slots.data() + i * DBL_ResultSlotSize;
        slot[0] = static_cast<uint8_t>(length);
        std::memcpy(slot + 1, texts[i].data(), length);
    }
    return slots.data();
}

MV_API std::vector<std::string> DBL_GetLastRecord() {
    return Guarded(std::vector<std::string>{}, [] {
        TRvSQLiteViewDlg* dlg = Ready();
        if (!dlg) return std::vector<std::string>{};
        dlg->tabRec.Last();
        dlg->CollectResultRow();
        return dbl::State().ResultRow;
    });
}

MV_API void DBL_InsertRecord() {
    GuardedVoid([] {
        if (auto* dlg = Ready()) dlg->InsertNewRecord();
    });
}

MV_API void DBL_CreateRecord(std::string pid, std::string mid) {
    GuardedVoid([&] {
        if (auto* dlg = Ready()) dlg->CreateRecordRow(pid, mid);
    });
}

MV_API void DBL_CreateNew(const char* patExport, const char* pid, const char* name,
                          const char* dateBirth, const char* sex, const char* patIdent,
                          const char* diagnosis, const char* recExport, const char* mid,
                          const char* number, const char* date, const char* observer,
                          const char* recIdent, const char* note, const char* recPid,
                          const char* path) {
    GuardedVoid([&] {
        if (auto* dlg = Ready())
            dlg->CreateNewRows({Text(patExport), Text(pid), Text(name), Text(dateBirth), Text(sex),
                                Text(patIdent), Text(diagnosis), Text(recExport), Text(mid),
                                Text(number), Text(date), Text(observer), Text(recIdent),
                                Text(note), Text(recPid), Text(path)});
    });
}

MV_API void DBL_DeleteLastRecord(int32_t) {
    GuardedVoid([] {
        if (auto* dlg = Ready()) dlg->DeleteLastRecord();
    });
}

MV_API void DBL_ExecSql(const char* statement) {
    GuardedVoid([&] {
        TRvSQLiteViewDlg* dlg = Ready();
        if (!dlg) return;
        // The host's own statement, run as it gave it.
        dlg->LiteConnection.executeScript(Text(statement));
        dlg->tabPat.Refresh();
        dlg->tabRec.Refresh();
    });
}

MV_API std::vector<std::string> DBL_GetListFiles(const char* folder, const char* pattern) {
    return Guarded(std::vector<std::string>{},
                   [&] { return dbl::ListFiles(Text(folder), Text(pattern)); });
}

MV_API void DBL_GenMD5(const void* data, unsigned length, unsigned char* digest16) {
    GuardedVoid([&] {
        if (!digest16 || (!data && length)) return;
        const auto d = dbl::Md5(data, length);
        std::memcpy(digest16, d.data(), d.size());
    });
}

MV_API void DBL_GetCurrentDateTime(int* year, int* month, int* day, int* hour, int* minute,
                                   int* second, int* millisecond) {
    GuardedVoid([&] {
        const sys::LocalTime t = sys::utcNow();
        for (auto [p, v] :
             {std::pair{year, t.year}, std::pair{month, t.month}, std::pair{day, t.day},
              std::pair{hour, t.hour}, std::pair{minute, t.minute}, std::pair{second, t.second},
              std::pair{millisecond, t.millisecond}})
            if (p) *p = v;
    });
}

MV_API const char* DBL_GetCurrentDate() {
    static char buffer[128];
    dbl::FormatLocalTime("%Y-%m-%d", buffer);
    return buffer;
}

MV_API const char* DBL_GetCurrentTime() {
    static char buffer[128];
    dbl::FormatLocalTime("%c", buffer);
    return buffer;
}

MV_API const char* GetFileCreatedDateTime(const char* fileName) {
    static std::string text;
    return Guarded<const char*>("", [&] {
        text.clear();
        char version[24] = {};
        if (UTV_GetFileVersion(Text(fileName).c_str(), version) != UTV_OK) return text.c_str();
        int parts[4] = {};
        if (std::sscanf(version, "%d.%d.%d.%d", &parts[0], &parts[1], &parts[2], &parts[3]) != 4)
            return text.c_str();
        using namespace std::chrono;
        // The day after the build's day count (day 0 is 1899-12-30), a hundred years on: taking
        // the day first keeps the month's last day from becoming day 32.
        const year_month_day ymd{sys_days{year{1899} / December / 30} + days{parts[2] + 1}};
        const int r = parts[3];
        text = std::to_string(static_cast<unsigned>(ymd.day())) + "." +
               std::to_string(static_cast<unsigned>(ymd.month())) + "." +
               std::to_string(static_cast<int>(ymd.year()) + 100) + "  " +
               std::to_string(r / 3600) + ":" + std::to_string(r % 3600 / 60) + ":" +
               std::to_string(r % 60);
        return text.c_str();
    });
}

MV_API const char* DBL_GetVersion() {
    static char buffer[128];
    std::memset(buffer, 0, sizeof buffer);
    if (UTV_GetFileVersion("libMorvaDatabase.dll", buffer) != UTV_OK) buffer[0] = '\0';
    return buffer;
}
