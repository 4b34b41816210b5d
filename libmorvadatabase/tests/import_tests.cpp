// The import page against real 7z archives (written by libUtilvo, crafted with libarchive) and a
// real SQLite file: the file list, the kinds of entries, headers, rows and hostile archives.
#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <cstring>
#include <set>

#include "craft7z.h"
#include "dbl_module.h"
#include "dbl_test.h"
#include "libutilvo.h"
#include "rvdf.h"
#include "sys.h"

using namespace dbltest;

namespace {

// Writes a header-only measurement file in the current layout, without going through an archive.
// PID, MID and number are copied straight to offsets 28, 56 and 614, while the texts go through
// the setters, which cut and pad to the field width. The version is not set here, because a fresh
// header already carries 200.
void WriteRvdf(const fs::path& file, const std::string& pid, const std::string& mid,
               const std::string& name, const std::string& note = "late") {
    rvdf::RvdfHdr2 h;
    h.SetHeaderSize(4084);
    // The copy stops at 28 bytes for the PID and 20 for the MID, so a longer text is cut instead
    // of running into the next field: 28 + 28 = 56 is where the MID starts, and 56 + 20 = 76 is
    // where the name starts.
    std::memcpy(&h.bytes[28], pid.data(), std::min<size_t>(pid.size(), 28));
    std::memcpy(&h.bytes[56], mid.data(), std::min<size_t>(mid.size(), 20));
    std::memcpy(&h.bytes[614], "7", 1);
    h.SetName(name);
    h.SetNote(note);
    h.SetObserver("obs");
    WriteBytes(file, std::vector<uint8_t>(h.bytes.begin(), h.bytes.end()));
}

// Reads a whole file as text for comparison. A file that cannot be opened reads as empty, so a
// comparison with expected content fails for a missing file too.
std::string FileText(const fs::path& p) {
    const auto b = ReadBytes(p);
    return std::string(b.begin(), b.end());
}

// Lists the direct entries of a folder, subfolders included but not entered. Comparing the whole
// set also catches files or extraction folders that should not have been left behind.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> out;
    for (auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
    return out;
}

}  // namespace

// The archives folder is the same "archive" path that Init hands to the library, so whatever a
// test puts there turns up in the import list. The work folder holds the unpacked input of Pack
// and is not passed to Init.
struct Import : Host {
    fs::path archives = dir.path() / "archive";
    fs::path work = dir.path() / "work";
    // Host::SetUp resets the responder, so the handler that answers dialogs with OK has to be
    // installed after it.
    void SetUp() override {
        Host::SetUp();
        fs::create_directories(archives);
        fs::create_directories(work);
        ui::Responder::SetHandler(
            [](const ui::DialogRequest&) { return ui::DialogAnswer::Result(ui::mrOk); });
    }
    // An archive of the files given, packed by libUtilvo from a folder of its own.
    void Pack(const std::string& name,
              const std::vector<std::pair<std::string, std::string>>& files,
              const std::string& rvdfPid = "", const std::string& rvdfMid = "") {
        // The folder is named after the archive, extension included (work/A.7z), so the contents
        // of two archives never mix.
        const fs::path folder = work / name;
        fs::create_directories(folder);
        for (auto& [n, text] : files) {
            // An entry name may carry a subfolder, as "sub/PB_M.rvdf" does, and the stream that
            // writes the file would not create it.
            fs::create_directories((folder / n).parent_path());
            WriteBytes(folder / n, std::vector<uint8_t>(text.begin(), text.end()));
        }
        // With a PID given, the archive also gets PID_MID.rvdf, whose header holds the name "Doe",
        // the note "late" and the number 7. Tests compare database rows with these values.
        if (!rvdfPid.empty())
            WriteRvdf(folder / (rvdfPid + "_" + rvdfMid + ".rvdf"), rvdfPid, rvdfMid, "Doe");
        // A failed assertion here leaves only this helper; the calling test runs on.
        ASSERT_EQ(UTV_7zCompress(folder.c_str(), (archives / name).c_str(), 5, false), 0)
            << UTV_7zMessage();
    }
    // Checks the named entries of the list (all when none named) and imports them.
    void ImportNamed(TRvSQLiteViewDlg& d, const std::set<std::string>& names = {}) {
        auto& list = d.CheckFileListBoxEx;
        // Each entry is set to checked or unchecked, so checks left from an earlier call in the
        // same dialog do not carry over.
        for (int i = 0; i < list.Items().Count(); ++i)
            list.SetSelected(i, names.empty() || names.count(list.Items()[i]));
        // The entries were checked from code, so the dialog's count is renewed before the import
        // starts.
        d.CountSelectedArchives();
        d.btnImportPatientDataOK.Click();
    }
    // Opens the browser offline, goes to the import page and imports from inside the modal
    // callback. With names given, just those entries are imported.
    void ImportAll(const std::set<std::string>& names = {}) {
        Explore(false, [&](TRvSQLiteViewDlg& d) {
            d.btnDBImport.Click();
            ImportNamed(d, names);
        });
    }
    // The texts come in the order the boxes were shown and add up over all imports of a test,
    // since the responder is reset only between tests.
    std::vector<std::string> Texts() {
        std::vector<std::string> out;
        for (auto& b : Boxes()) out.push_back(b.request.text);
        return out;
    }
};

// Imports the same archive twice and then one whose PID would match the known patient if it were
// used as a pattern.
TEST_F(Import, AnArchiveOfMeasurementFilesTwiceAndAKnownPatient) {
    AddPatient("pa", "Known");  // the PID of the archive in other letter case
    Pack(
        "A.7z",
        {{"PA_M.pp.rvdf", "pp"}, {"PA_M.rawvo", "raw"}, {"sub/PB_M.rvdf", "x"}, {"notes.txt", "n"}},
        "PA", "M");
    Init();
    ImportAll();
    EXPECT_TRUE(Boxes().empty());
    // The entry in a subfolder and the .txt file are not taken over, even though the import
    // reports nothing about them.
    EXPECT_EQ(Names(source), (std::set<std::string>{"PA_M.rvdf", "PA_M.pp.rvdf", "PA_M.rawvo"}));
    EXPECT_EQ(Count(patient), 1);
    // The header says "Doe"; a patient already in the table keeps the name it has.
    EXPECT_EQ(Scalar("SELECT NAME FROM " + sqldb::quoteIdentifier(patient)), "Known");
    // Number and note come from the header, and PATH names the main PA_M.rvdf rather than the
    // PA_M.pp.rvdf beside it.
    EXPECT_EQ(
        Scalar("SELECT EXPORT || '|' || MID || '|' || NUMBER || '|' || NOTE || '|' || PATH FROM " +
               sqldb::quoteIdentifier(record)),
        "0|M|7|late|" + (source / "PA_M.rvdf").string());

    // Again: still one record row; files present are kept.
    WriteBytes(source / "PA_M.rawvo", {'o', 'l', 'd'});
    ImportAll();
    EXPECT_EQ(Count(record), 1);
    EXPECT_EQ(Count(patient), 1);
    // The archive holds "raw" under this name, so "old" shows that the existing file was not
    // overwritten.
    EXPECT_EQ(FileText(source / "PA_M.rawvo"), "old");
    // "%" and "_" of a PID are no wildcards: "P_" is a patient of its own.
    Pack("B.7z", {}, "P_", "M2");
    ImportAll({"B.7z"});
    // As a LIKE pattern "P_" would match "pa", and the count would stay at 1.
    EXPECT_EQ(Count(patient), 2);
    // A patient added by the import carries the mark -1, while the record row checked above has 0.
    EXPECT_EQ(Scalar("SELECT EXPORT FROM " + sqldb::quoteIdentifier(patient) + " WHERE PID = 'P_'"),
              "-1");
}

TEST_F(Import, TrxHeadersReadOnlyFilesKindsAndTheRawPrefix) {
    // The header has both note and a repeated rec_note. The row checked below ends up with
    // "second", so the last rec_note wins.
    const std::string cr =
        "120\rPID=PT\rMID=MT\rname=Trix\rnote=x\rrec_note=first\rrec_note=second\r=v\rdata";
    // Split at the carriage return, the second line is a line feed followed by "PID=PQ", so its
    // key is not "PID".
    const std::string crlf = "120\r\nPID=PQ\r\nMID=MQ\r\n";
    Pack("T.7z", {{"PT_MT.trx", cr}, {"R.rawvo", "raw"}});
    Pack("Q.7z", {{"PQ_MQ.trx", crlf}});
    // A measurement file may lie in the archive folder unpacked, since Init's mask lists *.rvdf
    // beside the archives. It is made read-only to show that the import manages without write
    // access to its source.
    WriteRvdf(archives / "PR_MR.rvdf", "PR", "MR", "Ro");
    ::chmod((archives / "PR_MR.rvdf").c_str(), 0444);
    WriteBytes(archives / "A.7Z", {1});
    WriteBytes(archives / "other.zip", {1});  // not listed
    Init();
    Explore(false, [&](TRvSQLiteViewDlg& d) {
        d.btnDBImport.Click();
        // The four are T.7z, Q.7z, PR_MR.rvdf and A.7Z.
        EXPECT_EQ(d.CheckFileListBoxEx.Items().Count(), 4);  // the mask ignores case
        // The hidden panel's boxes add header texts before raw file names.
        uint16_t key = 'T';
        d.FormKeyDown(&d, key, ui::ssCtrl | ui::ssAlt);
        ASSERT_TRUE(d.PanelRawvoOption.Visible());
        d.cbAddInfoPatName.SetChecked(true);
        d.cbAddInfoNote.SetChecked(true);
        ImportNamed(d, {"A.7Z", "T.7z"});
        EXPECT_EQ(d.WbData.BottomText.substr(0, 6), "[4/4] ");
        d.btnDBImport.Click();
        ImportNamed(d, {"Q.7z", "PR_MR.rvdf"});
    });
    // One box for both runs: the refused A.7Z did not keep T.7z from being imported, and the CR LF
    // header raises no message.
    EXPECT_EQ(Texts(), (std::vector<std::string>{" 'A.7Z' is not a valid data archive."}));
    EXPECT_EQ(FileText(source / "PT_MT.trx"), cr);
    // The prefix is "_" and the name "Trix", then "_" and the note "second", directly followed by
    // the raw file's own name "R.rawvo".
    EXPECT_TRUE(fs::exists(source / "_Trix_secondR.rawvo"));
    EXPECT_EQ(Scalar("SELECT NAME FROM " + sqldb::quoteIdentifier(patient) + " WHERE PID = 'PT'"),
              "Trix");
    // A .trx record gets an empty PATH, whereas the .rvdf record checked at the end gets the full
    // path of its copy.
    EXPECT_EQ(Scalar("SELECT NOTE || '|' || PATH FROM " + sqldb::quoteIdentifier(record) +
                     " WHERE MID = 'MT'"),
              "second|");
    // CR LF: the names begin with the line feed and match nothing.
    EXPECT_EQ(Count(record, "MID = ''"), 1);
    EXPECT_EQ(Count(patient, "PID = 'PQ'"), 0);
    EXPECT_EQ(Scalar("SELECT PATH FROM " + sqldb::quoteIdentifier(record) + " WHERE MID = 'MR'"),
              (source / "PR_MR.rvdf").string());
}

TEST_F(Import, TheListsControls) {
    Pack("A.7z", {{"a", "a"}});
    Pack("B.7z", {{"b", "b"}});
    Init();
    Explore(false, [&](TRvSQLiteViewDlg& d) {
        d.btnDBImport.Click();
        EXPECT_EQ(d.HTMLStaticTextNumberSelected.Caption(), "Archive(s) selected 0 of total 2");
        d.CheckFileListBoxEx.SetSelected(1, true);
        d.CheckFileListBoxEx.Click();
        EXPECT_EQ(d.HTMLStaticTextNumberSelected.Caption(), "Archive(s) selected 1 of total 2");
        // With one of two entries checked, the button completes the selection; only the next click
        // clears it.
        d.btnSelectAllArchives.Click();
        EXPECT_EQ(d.HTMLStaticTextNumberSelected.Caption(), "Archive(s) selected 2 of total 2");
        d.btnSelectAllArchives.Click();
        EXPECT_EQ(d.btnSelectAllArchives.Caption(), "select all");
        EXPECT_EQ(d.SelectedArchiveCount, 0);
        // No entry checked: the warning only.
        d.btnImportPatientDataOK.Click();
        // The import page stays active and the form enabled, so the user can choose and try again.
        EXPECT_EQ(d.AdvSmoothTabPager.ActivePage(), &d.AdvSmoothTabPagerDBImport);
        EXPECT_TRUE(d.Enabled());
        d.btnSelectAllArchives.Click();
        // A missing folder leaves the list, its count and the caption as they were.
        d.AdvDirectoryEditSource.SetText((dir.path() / "missing").string());
        d.btnRefreshArchivesList.Click();
        EXPECT_FALSE(d.ArchiveListChecked);
        EXPECT_EQ(d.CheckFileListBoxEx.Items().Count(), 2);
        EXPECT_EQ(d.btnSelectAllArchives.Caption(), "deselect all");
        EXPECT_EQ(d.SelectedArchiveCount, 2);
        // The folder picker fills the edit and refreshes the list.
        fs::create_directories(dir.path() / "empty");
        // The answer is pushed first because the picker opens and closes within the click.
        ui::Responder::Push(ui::DialogAnswer::Value((dir.path() / "empty").string()));
        d.AdvDirectoryEditSource.Button.Click();
        EXPECT_EQ(d.CheckFileListBoxEx.Items().Count(), 0);
        EXPECT_EQ(d.HTMLStaticTextNumberSelected.Caption(), "Archive(s) selected 0 of total 0");
        d.btnSelectAllArchives.Click();  // an empty list still flips the caption
        EXPECT_EQ(d.btnSelectAllArchives.Caption(), "deselect all");
    });
    std::vector<std::string> warnings;
    for (auto& b : Boxes()) warnings.push_back(b.request.text);
    // A single warning in the whole test means that neither the missing nor the empty folder
    // raised a box.
    EXPECT_EQ(warnings, (std::vector<std::string>{"Please select at least one archive!"}));
}

// Covers a parent path, an absolute path, a symbolic link, and an archive whose name leaves no
// name for a folder.
TEST_F(Import, HostileArchivesLeaveEveryFileOutsideTheirFolderUntouched) {
    WriteBytes(dir.path() / "victim", {'v'});
    fs::create_directories(source / "X");
    WriteBytes(source / "X" / "keep.txt", {'k'});  // a folder of the extraction name
    // PD_M.rvdf is a good entry beside a bad one. It is missing from the folder afterwards, so the
    // archive is refused as a whole.
    craft7z(archives / "dots.7z", {{"../victim", "evil"}, {"PD_M.rvdf", "d"}});
    craft7z(archives / "abs.7z", {{(dir.path() / "victim").string(), "evil"}});
    craft7z(archives / "link.7z", {{"PL_M.rvdf", (dir.path() / "victim").string(), AE_IFLNK}});
    Pack("X.7z", {}, "PX", "MX");
    Init();
    Explore(false, [&](TRvSQLiteViewDlg& d) {
        d.btnDBImport.Click();
        // Each archive gets a run of its own, so every one must produce its own message.
        for (const char* name : {"dots.7z", "abs.7z", "link.7z"}) ImportNamed(d, {name});
        // An archive named only ".7z" is not listed; checked anyway it is refused, and never
        // unpacks into the measurement folder itself.
        fs::copy_file(archives / "X.7z", archives / ".7z");
        d.CheckFileListBoxEx.Items().Clear();
        for (const char* name : {".7z", "X.7z"}) d.CheckFileListBoxEx.Items().Add(name);
        ImportNamed(d);
    });
    EXPECT_EQ(FileText(dir.path() / "victim"), "v");
    const auto texts = Texts();
    // Three hostile archives and ".7z" give one box each, X.7z none. The size is asserted because
    // texts[3] is read next.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[3], " '" + (archives / ".7z").string() + "' is not a valid 7z archive.");
    for (const char* name : {"dots.7z", "abs.7z", "link.7z"})
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& t) {
            return t.find(name) != std::string::npos;
        })) << name;
    // No folder named dots, abs or link remains, and the X that was there before still holds its
    // own file.
    EXPECT_EQ(Names(source), (std::set<std::string>{"X", "PX_MX.rvdf"}));
    EXPECT_EQ(Names(source / "X"), (std::set<std::string>{"keep.txt"}));
    EXPECT_EQ(Count(record), 1);
}

TEST_F(Import, ADamagedArchiveEndsTheRunAndLeavesNothingOfIt) {
    Pack("A.7z", {}, "PA", "MA");
    Pack("B.7z", {{"PB_MB.rawvo", std::string(200000, 'b')}}, "PB", "MB");
    Pack("C.7z", {}, "PC", "MC");
    auto bytes = ReadBytes(archives / "B.7z");
    // Cutting the file in half leaves an archive that can be opened as a file but not unpacked in
    // full.
    bytes.resize(bytes.size() / 2);
    WriteBytes(archives / "B.7z", bytes);
    Init();
    ImportAll();
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("'B.7z'"), std::string::npos) << texts[0];
    // A.7z comes before the damaged archive and stays imported; C.7z comes after it and is not
    // reached. This differs from ".7z" above, after which X.7z was still imported.
    EXPECT_EQ(Names(source), (std::set<std::string>{"PA_MA.rvdf"}));
    EXPECT_EQ(Count(record), 1);
    EXPECT_EQ(Count(record, "MID = 'MA'"), 1);
}
