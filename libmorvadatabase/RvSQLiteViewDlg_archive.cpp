// Export mode: the selection marks of the rows, the archive folder picker and the archive run
// that packs each marked record's measurement files into a 7z archive of its own.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include "RvSQLiteViewDlg.h"
#include "WaitbarGUI2.h"
#include "dbl_module.h"
#include "filemask.h"
#include "libutilvo.h"
#include "sys.h"

namespace fs = std::filesystem;

namespace {

int MarkOf(const std::string& text) {
    // A mark that is no number stops the handler.
    size_t used = 0;
    const int v = std::stoi(text, &used);
    if (used != text.size())
        throw std::invalid_argument("'" + text + "' is not a valid integer value");
    return v;
}

bool Marked(const std::string& text) {
    try {
        const int v = MarkOf(text);
        return v >= 1 && v <= 3;
    } catch (...) {
        return false;
    }
}

// Characters first to first + count - 1 of text (counted from 1); empty beyond its end.
std::string Piece(const std::string& text, size_t first, size_t count) {
    return first - 1 < text.size() ? text.substr(first - 1, count) : std::string();
}

// A name that lies directly in its folder.
bool PlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

}  // namespace

// ---- selection marks

void TRvSQLiteViewDlg::SetPatExportFlag(const std::string& pid, int mark) {
    ExecSql("UPDATE " + Quoted(PatientTableName) + " SET \"EXPORT\" = ? WHERE \"PID\" = ?",
            {std::to_string(mark), pid});
    tabPat.Refresh();
}

void TRvSQLiteViewDlg::SetRecExportFlag(const std::string& mid, int mark) {
    ExecSql("UPDATE " + Quoted(RecordTableName) + " SET \"EXPORT\" = ? WHERE \"MID\" = ?",
            {std::to_string(mark), mid});
    tabRec.Refresh();
}

void TRvSQLiteViewDlg::btnArchiveSelPatClick(ui::TObject* sender) {
    SetPatExportFlag(GetPatientPid(), 1);
    btnArchiveSelAllRecClick(sender);
}

void TRvSQLiteViewDlg::btnArchiveSelAllPatClick(ui::TObject*) {
    ExecSql("UPDATE " + Quoted(PatientTableName) + " SET \"EXPORT\" = ?", {std::string("1")});
    tabPat.Refresh();
    ExecSql("UPDATE " + Quoted(RecordTableName) + " SET \"EXPORT\" = ?", {std::string("1")});
    tabRec.Refresh();
}

void TRvSQLiteViewDlg::btnArchiveDeselAllPatClick(ui::TObject*) {
    ResetExportMarks();
}

void TRvSQLiteViewDlg::btnArchiveSelAllRecClick(ui::TObject*) {
    const std::string pid = GetPatientPid();
    ExecSql("UPDATE " + Quoted(RecordTableName) + " SET \"EXPORT\" = ? WHERE \"PID\" = ?",
            {std::string("1"), pid});
    tabRec.Refresh();
    SetPatExportFlag(pid, 3);
}

void TRvSQLiteViewDlg::btnArchiveDeselAllRecClick(ui::TObject*) {
    const std::string pid = GetPatientPid();
    ExecSql("UPDATE " + Quoted(RecordTableName) + " SET \"EXPORT\" = ? WHERE \"PID\" = ?",
            {std::string("0"), pid});
    tabRec.Refresh();
    tabRec.Last();
    SetPatExportFlag(pid, 0);
}

void TRvSQLiteViewDlg::btnArchiveSelRecClick(ui::TObject*) {
    const std::string pid = GetPatientPid(), mid = GetRecordMid();
    ExecSql("UPDATE " + Quoted(RecordTableName) +
                " SET \"EXPORT\" = ? WHERE \"PID\" = ? AND \"MID\" = ?",
            {std::string("1"), pid, mid});
    tabRec.Refresh();
    RecBookmark = tabRec.GetBookmark();
    bool early = false;
    const int column = tabRec.FieldIndex("EXPORT");
    for (int r = std::max(tabRec.RecNo(), 0); r < tabRec.RecordCount(); ++r) {
        if (MarkOf(tabRec.Cell(r, column)) != 1) {
            early = true;
            break;
        }
    }
    if (tabRec.BookmarkValid(RecBookmark)) tabRec.GotoBookmark(RecBookmark);
    SetPatExportFlag(pid, early ? 2 : 3);
}

// ---- archive menu controls

void TRvSQLiteViewDlg::AdvSmoothButtonSelectArchivePathClick(ui::TObject*) {
    PickFolder(AdvDirectoryEditSelectArchivePath);
}

bool TRvSQLiteViewDlg::PickFolder(TRvDirectoryEdit& edit) {
    FileOpenDialog.Options |= ui::ofPickFolders;
    FileOpenDialog.FileName = edit.DirText();
    FileOpenDialog.InitialDir = edit.DirText();
    SetFormStyle(ui::fsNormal);
    bool chosen = false;
    try {
        chosen = FileOpenDialog.Execute();
        if (chosen) edit.SetText(FileOpenDialog.FileName);
    } catch (...) {
        SetFormStyle(ui::fsStayOnTop);
        FileOpenDialog.Options &= ~uint32_t(ui::ofPickFolders);
        throw;
    }
    SetFormStyle(ui::fsStayOnTop);
    FileOpenDialog.Options &= ~uint32_t(ui::ofPickFolders);
    return chosen;
}

void TRvSQLiteViewDlg::btnSelectAllArchivesClick(ui::TObject*) {
    const bool check = !ArchiveListChecked;
    for (int i = 0; i < CheckFileListBoxEx.Items().Count(); ++i)
        CheckFileListBoxEx.SetSelected(i, check);
    ArchiveListChecked = check;
    btnSelectAllArchives.SetCaption(check ? "deselect all" : "select all");
    CountSelectedArchives();
}

void TRvSQLiteViewDlg::btnRefreshArchivesListClick(ui::TObject*) {
    RefreshArchiveList();
}

void TRvSQLiteViewDlg::CheckFileListBoxExClickCheck(ui::TObject*) {
    CountSelectedArchives();
}

// ---- archive run

void TRvSQLiteViewDlg::ReadCompressionLevel() {
    switch (CompressionLevel.ItemIndex()) {
        case 0:
            ArchiveLevel = 0;
            break;
        case 2:
            ArchiveLevel = 9;
            break;
        default:
            ArchiveLevel = 5;
            break;
    }
}

std::string TRvSQLiteViewDlg::MakeArchiveName(const std::string& pid, const std::string& mid) {
    const auto pieces = [](const std::string& id) {
        return Piece(id, 4, 4) + "-" + Piece(id, 8, 2) + "-" + Piece(id, 10, 2) + "_" +
               Piece(id, 13, 2) + "-" + Piece(id, 16, 2) + "-" + Piece(id, 19, 2);
    };
    return "PID_" + pieces(pid) + "_MID_" + pieces(mid);
}

int64_t TRvSQLiteViewDlg::CopyRecordFiles(const std::string& prefix,
                                          const std::string& stagingFolder) {
    const fs::path source = dbl::FolderPath(dbl::State().SourceFilesFolder);
    const fs::path staging = dbl::FolderPath(stagingFolder);
    // The folder's entries once, in name order; every pattern is matched against them.
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(source, ec), end; it != end; it.increment(ec)) {
        if (ec) break;
        std::error_code sec;
        if (fs::is_directory(it->path(), sec)) continue;
        names.push_back(it->path().filename().string());
    }
    if (ec) throw fs::filesystem_error("list", source, ec);
    std::sort(names.begin(), names.end());
    int64_t bytes = 0;
    for (const std::string& pattern : dbl::State().ArchiveFilePatterns) {
        const std::string mask = sys::cp1252ToUtf8(prefix + pattern);
        for (const std::string& name : names) {
            if (!sys::matchesMask(name, mask)) continue;
            dbl::CopyWhole(source / name, staging / name, false);
            bytes += UTV_FileSize(sys::pathToCp1252(source / name).c_str());
        }
    }
    return bytes;
}

void TRvSQLiteViewDlg::ArchiveRecord(const std::string& pid, const std::string& mid,
                                     const std::string& observer, const std::string& note,
                                     const std::string& folder, int counter, int total,
                                     std::vector<std::string>& usedNames) {
    std::string base = dbl::CleanFileNameText(MakeArchiveName(pid, mid));
    const std::string cleanObserver = dbl::CleanFileNameText(observer);
    const std::string cleanNote = dbl::CleanFileNameText(note);
    if (!cleanObserver.empty()) base += "_" + cleanObserver;
    if (!cleanNote.empty()) base += "_" + cleanNote;
    // Two records of one run whose names coincide get archives of their own.
    std::string name = base;
    for (int n = 2; std::find(usedNames.begin(), usedNames.end(), name) != usedNames.end(); ++n)
        name = base + "_" + std::to_string(n);
    if (!PlainName(name) || !PlainName(name + ".7z"))
        throw std::runtime_error("'" + name + "' is no archive name");
    usedNames.push_back(name);
    const fs::path dir = dbl::FolderPath(folder);
    const fs::path stagingPath = dir / sys::pathFromCp1252(name);
    const fs::path archivePath = dir / sys::pathFromCp1252(name + ".7z");
    if (stagingPath.parent_path() != dir || archivePath.parent_path() != dir)
        throw std::runtime_error("'" + name + "' lies outside the archive folder");
    const std::string staging = sys::pathToCp1252(stagingPath);
    const std::string archive = sys::pathToCp1252(archivePath);
    const std::string prefix = pid + "_" + mid;
    const std::string step = "[" + std::to_string(counter + 1) + "/" + std::to_string(total) + "]";

    WbData.TopText = "Copying and compressing";
    WbData.BottomText = step + " Copying. Please wait...\n" + prefix + "\nto\n" + staging;
    WbData.Current = counter;
    WbData.Total = total;
    if (TRvWaitbar* bar = dbl::Waitbar()) bar->SetStatusText(WbData.TopText, WbData.BottomText, 0);

    std::error_code ec;
    if (fs::symlink_status(stagingPath, ec).type() != fs::file_type::not_found)
        fs::remove_all(stagingPath);
    if (::mkdir(stagingPath.c_str(), sys::kPrivateFolder) != 0)
        throw fs::filesystem_error("mkdir", stagingPath,
                                   std::error_code(errno, std::generic_category()));
    // The staging folder goes whatever happens; the old archive stays until the new one is whole.
    struct Cleanup {
        fs::path staging, part;
        ~Cleanup() {
            std::error_code e;
            fs::remove_all(staging, e);
            if (!part.empty()) fs::remove(part, e);
        }
    } cleanup{stagingPath, {}};
    const int64_t size = CopyRecordFiles(prefix, staging);

    WbData.BottomText = step + "  7z compressing\n" + staging + "\nto\n" + archive;
    if (TRvWaitbar* bar = dbl::Waitbar()) bar->SetStatusText(WbData.TopText, WbData.BottomText, 0);
    std::string part = (dir / ("." + archivePath.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(part.data());
    if (fd < 0)
        throw fs::filesystem_error("archive", archivePath,
                                   std::error_code(errno, std::generic_category()));
    ::close(fd);
    fs::remove(part);  // the job makes the file itself and refuses an existing one
    cleanup.part = part;
    const int32_t r = UTV_7zCompress(staging.c_str(), sys::pathToCp1252(part).c_str(),
                                     dbl::LevelForSize(size, ArchiveLevel), false);
    if (r != UTV_OK)
        throw std::runtime_error(std::string("7z compressing failed: ") + UTV_7zMessage());
    fs::rename(part, archivePath);
    cleanup.part.clear();
    SetRecExportFlag(mid, 0);
}

void TRvSQLiteViewDlg::btnArchiveSelectedClick(ui::TObject*) {
    SetEnabled(false);
    SetFormStyle(ui::fsNormal);
    ReadCompressionLevel();
    if (ArchiveLevel == 9 &&
        ui::MessageDlgCaption(
            "Compression Confirmation",
            "Commpression long measurements with high compression level will take "
            "a long time. Do you want to continue this process?",
            ui::mtWarning, ui::mbOKCancel) != ui::mrOk) {
        SetEnabled(true);
        SetFormStyle(ui::fsStayOnTop);
        return;
    }
    const std::string folder = AdvDirectoryEditSelectArchivePath.DirText();
    std::error_code ec;
    if (!fs::is_directory(dbl::FolderPath(folder), ec)) {
        if (ui::MessageDlgCaption(
                "Create new folder",
                "Destination folder \"" + folder + "\" not found. Do you want to create it?",
                ui::mtWarning, ui::mbOKCancel) != ui::mrOk) {
            btnArchiveDeselAllPatClick(nullptr);
            SetEnabled(true);
            return;
        }
        sys::makePrivateFolders(dbl::FolderPath(folder));
        if (!fs::is_directory(dbl::FolderPath(folder), ec)) {
            ui::MessageDlgCaption(
                "Create new folder",
                "Create folder \"" + folder + "\" failed. Please select a folder for archiving.",
                ui::mtError, ui::mbOK);
            SetEnabled(true);
            return;
        }
    }

    struct Job {
        std::string pid, mid, observer, note, mark;
    };
    std::string failure;
    int total = 0;
    try {
        // Every record of the patients taking part, in the order the grids show them.
        std::vector<Job> jobs;
        const int patMark = tabPat.FieldIndex("EXPORT");
        for (int p = 0; p < tabPat.RecordCount(); ++p) {
            if (!Marked(tabPat.Cell(p, patMark))) continue;
            tabPat.MoveTo(p);
            for (int r = 0; r < tabRec.RecordCount(); ++r)
                jobs.push_back({tabRec.Cell(r, tabRec.FieldIndex("PID")),
                                tabRec.Cell(r, tabRec.FieldIndex("MID")),
                                tabRec.Cell(r, tabRec.FieldIndex("OBSERVER")),
                                tabRec.Cell(r, tabRec.FieldIndex("NOTE")),
                                tabRec.Cell(r, tabRec.FieldIndex("EXPORT"))});
        }
        total = static_cast<int>(jobs.size());
        if (total == 0) {
            ui::MessageBox(" No data set selected for archiving.", "libMorvaDatabase Exception",
                           ui::MB_OK | ui::MB_ICONERROR);
            SetEnabled(true);
            SetFormStyle(ui::fsStayOnTop);
            return;
        }
        std::vector<std::string> used;
        for (int counter = 0; counter < total; ++counter) {
            const Job& j = jobs[static_cast<size_t>(counter)];
            bool archive = false;
            try {
                archive = MarkOf(j.mark) == 1;
            } catch (...) {
            }
            if (!archive) continue;
            try {
                ArchiveRecord(j.pid, j.mid, j.observer, j.note, folder, counter, total, used);
            } catch (const std::exception& e) {
                failure = " Archiving of " + j.pid + "_" + j.mid + " failed: " + e.what();
                break;
            }
        }
    } catch (const std::exception& e) {
        if (failure.empty()) failure = std::string(" Archiving failed: ") + e.what();
    }
    // A complete run clears every mark; a failed one keeps those of the records not archived.
    if (failure.empty()) {
        try {
            btnArchiveDeselAllPatClick(nullptr);
        } catch (const std::exception& e) {
            failure = std::string(" ") + e.what();
        }
    }
    if (TRvWaitbar* bar = dbl::Waitbar()) bar->CloseBar();
    HideArchiveMenu();
    SetEnabled(true);
    SetFormStyle(ui::fsStayOnTop);
    if (!failure.empty()) dbl::ShowLibError(failure);
}
