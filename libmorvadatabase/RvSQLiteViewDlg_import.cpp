// The import page: the archive file list, its folder pickers and the import of measurement
// archives and single ".rvdf" files with the rows their headers give.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "RvSQLiteViewDlg.h"
#include "WaitbarGUI2.h"
#include "dbl_module.h"
#include "filemask.h"
#include "libutilvo.h"
#include "rvdf.h"
#include "sys.h"

namespace fs = std::filesystem;

namespace {

// The kind of a name: its part from the last dot on, compared as it stands.
std::string Extension(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A new folder of the import's own below parent: the archive's name without ".7z" when that is
// free, else that name with a unique ending. Never an existing folder.
fs::path NewExtractionFolder(const fs::path& parent, const std::string& stem) {
    const std::string name = sys::cp1252ToUtf8(stem);
    if (!name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos) {
        const fs::path p = parent / name;
        if (::mkdir(p.c_str(), 0777) == 0) return p;
    }
    std::string tmpl =
        (parent / ((name.empty() || name[0] == '.' ? "import" : name) + ".XXXXXX")).string();
    if (!::mkdtemp(tmpl.data()))
        throw fs::filesystem_error("unpack", parent / name,
                                   std::error_code(errno, std::generic_category()));
    return tmpl;
}

}  // namespace

// ---- the file list

void TRvSQLiteViewDlg::CountSelectedArchives() {
    int checked = 0;
    const int total = CheckFileListBoxEx.Items().Count();
    for (int i = 0; i < total; ++i)
        if (CheckFileListBoxEx.Selected(i)) ++checked;
    SelectedArchiveCount = checked;
    HTMLStaticTextNumberSelected.SetCaption("Archive(s) selected " + std::to_string(checked) +
                                            " of total " + std::to_string(total));
}

void TRvSQLiteViewDlg::RefreshArchiveList() {
    ArchiveListChecked = false;
    const fs::path folder = dbl::FolderPath(AdvDirectoryEditSource.DirText());
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return;
    // "*.7z;*.rvdf", letter case ignored, plain files only, in name order.
    std::vector<std::string> names;
    for (const char* mask : {"*.7z", "*.rvdf"})
        for (const std::string& n : dbl::ListFiles(AdvDirectoryEditSource.DirText(), mask))
            if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    std::sort(names.begin(), names.end());
    dbl::State().FileList = names;
    CheckFileListBoxEx.Items().Clear();
    for (const std::string& n : names) CheckFileListBoxEx.Items().Add(n);
    for (int i = 0; i < CheckFileListBoxEx.Items().Count(); ++i)
        CheckFileListBoxEx.SetSelected(i, false);
    btnSelectAllArchives.SetCaption("select all");
    CountSelectedArchives();
}

void TRvSQLiteViewDlg::AdvDirectoryEditSourceAfterClipboardPaste(ui::TObject*) {
    RefreshArchiveList();
}

void TRvSQLiteViewDlg::btnSelectImportSrcDirClick(ui::TObject*) {
    if (PickFolder(AdvDirectoryEditSource)) RefreshArchiveList();
}

void TRvSQLiteViewDlg::btnSelectImportDestDirClick(ui::TObject*) {
    PickFolder(AdvDirectoryEditDest);
}

// ---- headers and rows

void TRvSQLiteViewDlg::WriteHeaderRows(const std::string& path) {
    const auto& h = HeaderValues;
    // The rows of one header go in together: a failing insert keeps the older record.
    sqldb::Transaction transaction(LiteConnection);
    QueryPatients("\"PID\" = ? COLLATE NOCASE", {h[0]});
    if (tabPat.IsEmpty())
        ExecSql("INSERT INTO " + Quoted(PatientTableName) +
                    " (\"EXPORT\", \"PID\", \"NAME\", \"DATEBIRTH\", \"SEX\", \"IDENT\", "
                    "\"DIAGNOSIS\") "
                    "VALUES (?, ?, ?, ?, ?, ?, ?)",
                {std::string("-1"), h[0], h[2], h[3], h[4], h[5], h[6]});
    LiteConnection.execute(
        "DELETE FROM " + Quoted(RecordTableName) + " WHERE \"PID\" = ? AND \"MID\" = ?",
        {h[0], h[1]});
    ExecSql("INSERT INTO " + Quoted(RecordTableName) +
                " (\"EXPORT\", \"MID\", \"NUMBER\", \"DATE\", \"OBSERVER\", \"IDENT\", \"NOTE\", "
                "\"PID\", \"PATH\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {std::string("0"), h[1], h[11], h[7], h[8], h[9], h[10], h[0], path});
    transaction.commit();
}

void TRvSQLiteViewDlg::ImportRvdfHeader(const std::string& path) {
    for (auto& v : HeaderValues) v.clear();
    // Read only: no byte of the file is written, so read-only files import too.
    const auto hdr = rvdf::ReadHeader(dbl::FolderPath(path));
    if (!hdr) return;
    using Getter = void (rvdf::RvdfHdr2::*)(char*) const;
    const Getter getters[12] = {
        &rvdf::RvdfHdr2::GetPid,       &rvdf::RvdfHdr2::GetMid,     &rvdf::RvdfHdr2::GetName,
        &rvdf::RvdfHdr2::GetDateBirth, &rvdf::RvdfHdr2::GetSex,     &rvdf::RvdfHdr2::GetPatIdent,
        &rvdf::RvdfHdr2::GetDiagnosis, &rvdf::RvdfHdr2::GetRecDate, &rvdf::RvdfHdr2::GetObserver,
        &rvdf::RvdfHdr2::GetRecIdent,  &rvdf::RvdfHdr2::GetNote,    &rvdf::RvdfHdr2::GetNumber};
    for (int i = 0; i < 12; ++i) {
        char buffer[256 + 1] = {};
        // Taken out first: GCC's bounds check miscompiles a member call whose pointer is
        // an element picked by a run-time index.
        const Getter get = getters[i];
        ((*hdr).*get)(buffer);
        HeaderValues[static_cast<size_t>(i)] = buffer;
    }
    WriteHeaderRows(path);
}

void TRvSQLiteViewDlg::ImportTrxHeader(const std::string& path) {
    for (auto& v : HeaderValues) v.clear();
    std::ifstream in(dbl::FolderPath(path), std::ios::binary);
    if (!in) {
        ui::MessageDlg("Open file " + path + " for import failed.", ui::mtError, ui::mbOK);
        return;
    }
    constexpr size_t kSize = 4512;
    std::string buffer(kSize, '\0');
    in.read(buffer.data(), kSize);
    static const char* const names[12] = {"PID",      "MID",    "name",     "dob",
                                          "sex",      "pident", "diag",     "date",
                                          "observer", "mident", "rec_note", "number"};
    size_t begin = 0;
    for (size_t i = 0; i < kSize - 1; ++i) {
        if (buffer[i] != '\r') continue;
        const std::string line = buffer.substr(begin, i - begin);
        begin = i + 1;
        const size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0) continue;
        const std::string name = line.substr(0, eq);
        for (size_t k = 0; k < 12; ++k)
            if (name == names[k]) HeaderValues[k] = line.substr(eq + 1);
    }
    WriteHeaderRows("");
}

// ---- the import run

void TRvSQLiteViewDlg::ImportArchive(const std::string& archive, const std::string& name) {
    const std::string& measurement = dbl::State().SourceFilesFolder;
    const fs::path target = dbl::FolderPath(measurement);
    const fs::path folder = NewExtractionFolder(target, name.substr(0, name.size() - 3));
    // Only the folder made here is removed, also after a failure; a removal that fails says so.
    auto cleanup = [&folder] {
        std::error_code e;
        fs::remove_all(folder, e);
        if (e)
            dbl::ShowLibError(" '" + sys::pathToCp1252(folder) +
                              "' could not be removed: " + e.message());
    };
    try {
        ImportUnpacked(archive, folder, target);
    } catch (...) {
        cleanup();
        throw;
    }
    cleanup();
}

void TRvSQLiteViewDlg::ImportUnpacked(const std::string& archive, const fs::path& folder,
                                      const fs::path& target) {
    int32_t unpacked = UTV_OK;
    if (dbl::ExtractArchive(archive, sys::pathToCp1252(folder), &unpacked) != 0) return;
    if (unpacked != UTV_OK)
        throw std::runtime_error(std::string("unpacking failed: ") + UTV_7zMessage());

    std::vector<std::string> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; it != end; it.increment(ec)) {
        if (ec) break;
        std::error_code sec;
        if (it->symlink_status(sec).type() == fs::file_type::regular)
            files.push_back(sys::utf8ToCp1252(it->path().filename().string()));
    }
    if (ec) throw fs::filesystem_error("list", folder, ec);
    std::sort(files.begin(), files.end());

    for (const std::string& f : files) {
        const fs::path from = folder / sys::pathFromCp1252(f), to = target / sys::pathFromCp1252(f);
        const std::string dest = sys::pathToCp1252(to);
        if (EndsWith(f, ".pp.rvdf")) {
            dbl::CopyWhole(from, to, true);
        } else if (Extension(f) == ".rvdf") {
            dbl::CopyWhole(from, to, true);
            ImportRvdfHeader(dest);
        } else if (Extension(f) == ".trx") {
            dbl::CopyWhole(from, to, false);
            ImportTrxHeader(dest);
        }
    }

    std::string prefix;
    const std::pair<ui::TCheckBox*, size_t> parts[] = {{&cbAddInfoPatName, 2},
                                                       {&cbAddInfoPatIdent, 5},
                                                       {&cbAddInfoObserver, 8},
                                                       {&cbAddInfoRecIdent, 9},
                                                       {&cbAddInfoNote, 10}};
    for (auto [box, slot] : parts)
        if (box->Checked()) prefix += "_" + HeaderValues[slot];
    prefix = dbl::CleanFileNameText(prefix);

    for (const std::string& f : files) {
        const std::string ext = Extension(f);
        if (ext != ".rawvo" && ext != ".rawvo2") continue;
        const fs::path to = target / sys::pathFromCp1252(prefix + f);
        const std::string leaf = to.filename().string();
        if (to.parent_path() != target || leaf.empty() || leaf == "." || leaf == "..")
            throw std::runtime_error("'" + prefix + f + "' lies outside the measurement folder");
        dbl::CopyWhole(folder / sys::pathFromCp1252(f), to, true);
    }
}

void TRvSQLiteViewDlg::btnImportPatientDataOKClick(ui::TObject*) {
    if (SelectedArchiveCount == 0) {
        ui::MessageDlg("Please select at least one archive!", ui::mtWarning, ui::mbOK);
        return;
    }
    SetEnabled(false);
    SetFormStyle(ui::fsNormal);
    ui::Application::ProcessMessages();
    const std::string source = AdvDirectoryEditSource.DirText();
    const std::string& measurement = dbl::State().SourceFilesFolder;
    const int n = CheckFileListBoxEx.Items().Count();
    std::string failure;
    for (int i = 0; i < n; ++i) {
        if (!CheckFileListBoxEx.Selected(i)) continue;
        const std::string name = CheckFileListBoxEx.Items()[i];
        const std::string ext = Extension(name);
        const std::string archive = sys::pathToCp1252(dbl::JoinPath(source, name));
        const std::string folder =
            measurement + "/" +
            (name.size() >= 3 ? name.substr(0, name.size() - 3) : std::string());
        WbData.TopText = "Decompresing and importing...";
        WbData.BottomText = "[" + std::to_string(i + 1) + "/" + std::to_string(n) +
                            "] Decompresing and importing. Please wait...\n" + archive + "\nto\n" +
                            folder;
        WbData.Current = i;
        WbData.Total = n;
        try {
            if (TRvWaitbar* bar = dbl::Waitbar())
                bar->SetStatusText(WbData.TopText, WbData.BottomText, 0);
            if (ext == ".7z") {
                ImportArchive(archive, name);
            } else if (ext == ".rvdf") {
                const fs::path to = dbl::JoinPath(measurement, name);
                dbl::CopyWhole(dbl::JoinPath(source, name), to, true);
                ImportRvdfHeader(sys::pathToCp1252(to));
            } else {
                dbl::ShowLibError(" '" + name + "' is not a valid data archive.");
            }
        } catch (const std::exception& e) {
            failure = " Import of '" + name + "' failed: " + e.what();
            break;
        }
    }
    if (TRvWaitbar* bar = dbl::Waitbar()) bar->CloseBar();
    SetEnabled(true);
    SetFormStyle(ui::fsStayOnTop);
    if (!failure.empty()) dbl::ShowLibError(failure);

    QueryPatients("", {});
    tabPat.Refresh();
    GridPat.SelectedRows.clear();
    PatGridTouched = false;
    GridPat.Invalidate();
    tabPat.Last();
    tabRec.Refresh();
    GridRec.SelectedRows.clear();
    RecGridTouched = false;
    GridRec.Invalidate();
    tabRec.Last();

    if (TRvWaitbar* bar = dbl::Waitbar()) bar->CloseBar();
    SetEnabled(true);
    SetFormStyle(ui::fsStayOnTop);
    ReadLayout();
    AdvSmoothTabPager.SetActivePage(&AdvSmoothTabPagerDB);
    GridPat.SetDefaultRowHeight(60);
    GridRec.SetDefaultRowHeight(60);
    ui::Application::ProcessMessages();
}
