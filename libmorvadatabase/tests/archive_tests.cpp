// Export mode against a real SQLite file and real 7z archives: the selection marks, the button
// states, the archive run and the import of what it wrote.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <set>

#include "dbl_module.h"
#include "dbl_test.h"
#include "rvdf.h"
#include "sys.h"

using namespace dbltest;

namespace {

// An ".rvdf" file whose header carries the identifiers and texts the import reads.
void WriteRvdf(const fs::path& file, const std::string& pid, const std::string& mid,
               const std::string& name, const std::string& note = "late", size_t dataBytes = 100) {
    rvdf::RvdfHdr2 h;
    h.SetHeaderSize(4084);
    std::memcpy(&h.bytes[28], pid.data(), std::min<size_t>(pid.size(), 28));
    std::memcpy(&h.bytes[56], mid.data(), std::min<size_t>(mid.size(), 20));
    std::memcpy(&h.bytes[597], "01-01-26 10:00:00", 17);
    std::memcpy(&h.bytes[614], "1", 1);
    h.SetName(name);
    h.SetDateBirth("01-02-70");
    h.SetSex("f");
    h.SetDiagnosis("diag " + name);
    h.SetObserver("obs");
    h.SetRecIdent("rid");
    h.SetNote(note);
    std::vector<uint8_t> bytes(h.bytes.begin(), h.bytes.end());
    for (size_t i = 0; i < dataBytes; ++i) bytes.push_back(static_cast<uint8_t>(i * 7));
    WriteBytes(file, bytes);
}

std::string Shell(const std::string& command) {
    std::string out;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    ::pclose(p);
    return out;
}

// The file names a 7z archive lists.
std::set<std::string> Listed(const fs::path& archive) {
    std::set<std::string> names;
    const std::string out = Shell("7zz l -slt '" + archive.string() + "'");
    for (size_t at = 0; (at = out.find("\nPath = ", at)) != std::string::npos;) {
        at += 8;
        const std::string name = out.substr(at, out.find('\n', at) - at);
        if (name != archive.string()) names.insert(name);
    }
    return names;
}

}  // namespace

TEST(ArchiveRules, SizeRuleNamesAndCleaning) {
    const struct {
        int64_t bytes;
        int level;
    } sizes[] = {
        {0, 9}, {1073741791, 9}, {1073741792, 0}, {int64_t(1) << 30, 0}, {int64_t(5) << 30, 0}};
    for (const auto& c : sizes) EXPECT_EQ(dbl::LevelForSize(c.bytes, 9), c.level) << c.bytes;

    EXPECT_EQ(
        TRvSQLiteViewDlg::MakeArchiveName("PID20261219-10-49-32ABCDEF12", "MID20261219-11-02-03"),
        "PID_2026-12-19_10-49-32_MID_2026-12-19_11-02-03");
    EXPECT_EQ(TRvSQLiteViewDlg::MakeArchiveName("PID2026", "M"), "PID_2026--_--_MID_--_--");
    EXPECT_EQ(dbl::CleanFileNameText("a/b\\c:d*e?f\"g<h>i|j\tk\xE9"), "a_b_c_d_e_f_g_h_i_j_k\xE9");
}

struct Export : Host {
    fs::path archive = dir.path() / "archive";
    void SetUp() override {
        Host::SetUp();
        AddPatient("P1", "Anna");
        AddPatient("P2", "Bert");
        AddRecord("P1", "M1", "1");
        AddRecord("P1", "M2", "2");
        AddRecord("P1", "M3", "3");
        AddRecord("P2", "M4", "1");
        // Message boxes are answered OK unless a test queues otherwise.
        ui::Responder::SetHandler(
            [](const ui::DialogRequest&) { return ui::DialogAnswer::Result(ui::mrOk); });
    }
    std::string Mark(const std::string& table, const std::string& key, const std::string& id) {
        return Scalar(
            "SELECT EXPORT FROM " + sqldb::quoteIdentifier(table) + " WHERE " + key + " = ?", {id});
    }
    std::string Marks() {
        std::string out;
        for (auto* p : {"P1", "P2"}) out += Mark(patient, "PID", p);
        out += "|";
        for (auto* m : {"M1", "M2", "M3", "M4"}) out += Mark(record, "MID", m);
        return out;
    }
    static void GoPatient(TRvSQLiteViewDlg& d, const std::string& pid) {
        for (int r = 0; r < d.tabPat.RecordCount(); ++r)
            if (d.tabPat.Cell(r, d.tabPat.FieldIndex("PID")) == pid) d.tabPat.MoveTo(r);
    }
    static void GoRecord(TRvSQLiteViewDlg& d, int r) { d.tabRec.MoveTo(r); }
};

TEST_F(Export, SelectionMarksOverAllRowsWhateverASearchShows) {
    Init();
    Explore(false, [&](TRvSQLiteViewDlg& d) {
        d.btnDBArchive.Click();
        GoPatient(d, "P1");
        GoRecord(d, 0);
        d.RvdbCtrlBtns_Rec.DBCtrlBtn_SelectOne.Click();
        EXPECT_EQ(Marks(), "20|1000");
        GoRecord(d, 1);
        d.btnArchiveSelRec.Click();
        EXPECT_EQ(Marks(), "20|1100");
        GoRecord(d, 2);  // the scan starts at the current record
        d.btnArchiveSelRec.Click();
        EXPECT_EQ(Marks(), "30|1110");
        d.RvdbCtrlBtns_Rec.DBCtrlBtn_DeselectAll.Click();
        EXPECT_EQ(Marks(), "00|0000");
        EXPECT_EQ(d.tabRec.RecNo(), 2);  // its last row

        // Selecting the last record alone: the earlier ones are not looked at.
        d.btnArchiveSelRec.Click();
        EXPECT_EQ(Marks(), "30|0010");
        GoPatient(d, "P2");
        d.RvdbCtrlBtns_Pat.DBCtrlBtn_SelectOne.Click();
        EXPECT_EQ(Marks(), "33|0011");
        d.btnArchiveDeselAllRec.Click();  // other patients keep theirs
        EXPECT_EQ(Marks(), "30|0010");

        // "All" and "None" beside the patient grid reach rows a search hides, also -1 marks.
        db->execute("UPDATE " + sqldb::quoteIdentifier(patient) +
                    " SET EXPORT = '-1' WHERE PID = 'P2'");
        d.EditSearch.UserSetText("Bert");
        ASSERT_EQ(d.tabPat.RecordCount(), 1);
        d.RvdbCtrlBtns_Pat.DBCtrlBtn_SelectAll.Click();
        EXPECT_EQ(Marks(), "11|1111");
        d.btnArchiveDeselAllPat.Click();
        EXPECT_EQ(Marks(), "00|0000");
        d.QueryPatients("", {});  // the next browser shows every patient again
        d.btnDBArchive.Click();
    });
}

TEST_F(Export, ArchiveMenuButtonStates) {
    Init();
    Explore(false, [&](TRvSQLiteViewDlg& d) {
        const auto shown = [](TFrmRvdbCtrlBtns& f) {
            std::string s;
            for (auto [b, c] : {std::pair{&f.DBCtrlBtn_Insert, 'I'},
                                {&f.DBCtrlBtn_Delete, 'D'},
                                {&f.DBCtrlBtn_SelectOne, 'O'},
                                {&f.DBCtrlBtn_SelectAll, 'A'},
                                {&f.DBCtrlBtn_DeselectAll, 'N'}})
                if (b->Visible()) s += c;
            return s;
        };
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(d.btnDBArchive.Caption(), "Show Archive Menu");
            EXPECT_EQ(shown(d.RvdbCtrlBtns_Pat), "ID");
            EXPECT_EQ(shown(d.RvdbCtrlBtns_Rec), "ID");
            EXPECT_FALSE(d.PanelArchiveOption.Visible());
            EXPECT_TRUE(d.btnDBCancel.Enabled() && d.btnDBImport.Enabled() &&
                        d.btnShowEditDB.Enabled());
            d.btnDBArchive.Click();
            EXPECT_TRUE(d.ExportMode);
            EXPECT_EQ(d.btnDBArchive.Caption(), "Hide Archive Menu");
            EXPECT_EQ(shown(d.RvdbCtrlBtns_Pat), "OAN");
            EXPECT_EQ(shown(d.RvdbCtrlBtns_Rec), "ON");
            EXPECT_TRUE(d.PanelArchiveOption.Visible());
            EXPECT_TRUE(d.PanelGridPatCtrlSelDeSel.Visible() &&
                        d.PanelGridRecCtrlSelDeSel.Visible());
            for (ui::TButton* b : {&d.btnDBCancel, &d.btnDBImport, &d.btnShowEditDB, &d.btnDBOK})
                EXPECT_FALSE(b->Enabled()) << b->Name();
            const int h = d.PanelGridRecCtrl.Height();
            EXPECT_EQ(d.PanelGridRecCtrlSelDeSel.Height(), 3 * h / 5);
            EXPECT_EQ(d.btnArchiveSelRec.Height(), h / 5);
            EXPECT_EQ(d.PanelGridPatCtrlSelDeSel.Height(), 3 * d.PanelGridPatCtrl.Height() / 5);
            d.btnDBArchive.Click();
            EXPECT_FALSE(d.ExportMode);
        }
        // The checked radio button is the level the run uses, from the start.
        EXPECT_TRUE(d.ComprLvl_No.Checked());
        d.ReadCompressionLevel();
        EXPECT_EQ(d.ArchiveLevel, 0);
        d.ComprLvl_Ultra.SetChecked(true);
        d.ReadCompressionLevel();
        EXPECT_EQ(d.ArchiveLevel, 9);
        d.ComprLvl_Normal.SetChecked(true);
        d.ReadCompressionLevel();
        EXPECT_EQ(d.ArchiveLevel, 5);
        d.CompressionLevel.SetItemIndex(-1);
        d.ReadCompressionLevel();
        EXPECT_EQ(d.ArchiveLevel, 5);
        d.ComprLvl_No.SetChecked(true);

        // The folder picker runs for folders, gives its choice to the edit and leaves the
        // dialog on top; a cancelled one changes nothing.
        ui::Responder::Push(ui::DialogAnswer::Value("/tmp/chosen"));
        d.AdvSmoothButtonSelectArchivePath.Click();
        EXPECT_EQ(d.AdvDirectoryEditSelectArchivePath.DirText(), "/tmp/chosen");
        ui::Responder::PushResult(ui::mrCancel);
        d.AdvSmoothButtonSelectArchivePath.Click();
        EXPECT_EQ(d.AdvDirectoryEditSelectArchivePath.DirText(), "/tmp/chosen");
        EXPECT_EQ(d.FormStyle(), ui::fsStayOnTop);
        int folders = 0;
        for (auto& r : ui::Responder::Shown())
            if (r.request.kind == ui::DialogKind::Folder) ++folders;
        EXPECT_EQ(folders, 2);
    });
}

struct ArchiveRun : Export {
    void SetUp() override {
        Export::SetUp();
        for (auto [pid, mid] : {std::pair{"P1", "M1"}, {"P1", "M2"}, {"P1", "M3"}, {"P2", "M4"}}) {
            const std::string prefix = std::string(pid) + "_" + mid;
            WriteRvdf(source / (prefix + ".rvdf"), pid, mid,
                      pid == std::string("P1") ? "Anna" : "Bert");
            WriteBytes(source / (prefix + ".pp.rvdf"), {1, 2, 3});
            WriteBytes(source / (prefix + ".rawvo"), std::vector<uint8_t>(5000, 9));
        }
        fs::create_directories(archive);
    }
    // The fixture's short identifiers give every record one archive name: a run numbers them.
    std::string Name(int n = 1, const std::string& texts = "_obs_note") {
        return TRvSQLiteViewDlg::MakeArchiveName("P1", "M1") + texts +
               (n > 1 ? "_" + std::to_string(n) : "") + ".7z";
    }
};

TEST_F(ArchiveRun, OneArchivePerMarkedRecordAndTheirImportGivesTheRowsBack) {
    Init();
    std::vector<std::string> bottoms;
    Explore(false, [&](TRvSQLiteViewDlg& d) {
        d.btnDBArchive.Click();
        GoPatient(d, "P1");
        GoRecord(d, 0);
        d.btnArchiveSelRec.Click();
        GoRecord(d, 2);
        d.btnArchiveSelRec.Click();
        GoPatient(d, "P2");
        d.btnArchiveSelPat.Click();
        ASSERT_EQ(Marks(), "33|1011");  // the scan of the last record sees it alone
        d.btnArchiveSelected.Click();
        EXPECT_FALSE(d.ExportMode);
        EXPECT_TRUE(d.Enabled());
        EXPECT_EQ(d.FormStyle(), ui::fsStayOnTop);
        bottoms.push_back(d.WbData.BottomText);
    });
    EXPECT_EQ(Marks(), "00|0000");
    for (auto& b : Boxes()) ADD_FAILURE() << b.request.caption << ": " << b.request.text;
    ASSERT_EQ(bottoms.size(), 1u);
    EXPECT_EQ(bottoms[0].substr(0, 22), "[4/4]  7z compressing\n");
    std::set<std::string> archives;
    for (auto& e : fs::directory_iterator(archive)) archives.insert(e.path().filename().string());
    EXPECT_EQ(archives, (std::set<std::string>{Name(1), Name(2), Name(3)}));
    int n = 0;
    for (const char* p : {"P1_M1", "P1_M3", "P2_M4"})
        EXPECT_EQ(Listed(archive / Name(++n)),
                  (std::set<std::string>{p + std::string(".rvdf"), p + std::string(".pp.rvdf"),
                                         p + std::string(".rawvo")}));

    // Into an empty database and an empty measurement folder.
    const std::string before = Shell("cd '" + source.string() + "' && md5sum P1_M1* P1_M3* P2_M4*");
    db->execute("DELETE FROM " + sqldb::quoteIdentifier(patient));
    db->execute("DELETE FROM " + sqldb::quoteIdentifier(record));
    fs::remove_all(source);
    fs::create_directories(source);
    Explore(false, [&](TRvSQLiteViewDlg& d) {
        d.btnDBImport.Click();
        EXPECT_EQ(d.HTMLStaticTextNumberSelected.Caption(), "Archive(s) selected 0 of total 3");
        d.btnSelectAllArchives.Click();
        EXPECT_EQ(d.btnSelectAllArchives.Caption(), "deselect all");
        EXPECT_EQ(d.HTMLStaticTextNumberSelected.Caption(), "Archive(s) selected 3 of total 3");
        d.btnImportPatientDataOK.Click();
        EXPECT_EQ(d.AdvSmoothTabPager.ActivePage(), &d.AdvSmoothTabPagerDB);
        EXPECT_EQ(d.tabPat.RecordCount(), 2);
    });
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Shell("cd '" + source.string() + "' && md5sum P1_M1* P1_M3* P2_M4*"), before);
    EXPECT_EQ(Scalar("SELECT group_concat(PID || NAME || EXPORT, ',') FROM (SELECT * FROM " +
                     sqldb::quoteIdentifier(patient) + " ORDER BY PID)"),
              "P1Anna-1,P2Bert-1");
    EXPECT_EQ(Scalar("SELECT group_concat(MID || PID || EXPORT || PATH, ',') FROM (SELECT * FROM " +
                     sqldb::quoteIdentifier(record) + " ORDER BY MID)"),
              "M1P10" + (source / "P1_M1.rvdf").string() + ",M3P10" +
                  (source / "P1_M3.rvdf").string() + ",M4P20" + (source / "P2_M4.rvdf").string());
    std::set<std::string> left;
    for (auto& e : fs::directory_iterator(source)) left.insert(e.path().filename().string());
    EXPECT_EQ(left.size(), 9u);  // no extraction folder remains
}

TEST_F(ArchiveRun, QuestionsAndTheEmptySelection) {
    Init();
    Explore(false, [&](TRvSQLiteViewDlg& d) {
        d.btnDBArchive.Click();
        GoPatient(d, "P1");
        d.btnArchiveSelPat.Click();
        // Level 9 not confirmed: marks kept, on top.
        d.ComprLvl_Ultra.SetChecked(true);
        ui::Responder::PushResult(ui::mrCancel);
        d.btnArchiveSelected.Click();
        EXPECT_EQ(Marks(), "30|1110");
        EXPECT_TRUE(d.Enabled());
        EXPECT_EQ(d.FormStyle(), ui::fsStayOnTop);
        d.ComprLvl_No.SetChecked(true);
        // A missing folder not created: every mark cleared, normal style.
        d.AdvDirectoryEditSelectArchivePath.SetText((dir.path() / "new" / "place").string());
        ui::Responder::PushResult(ui::mrCancel);
        d.btnArchiveSelected.Click();
        EXPECT_EQ(Marks(), "00|0000");
        EXPECT_EQ(d.FormStyle(), ui::fsNormal);
        // A folder that cannot be made: marks kept.
        WriteBytes(dir.path() / "file", {1});
        d.btnArchiveSelPat.Click();
        d.AdvDirectoryEditSelectArchivePath.SetText((dir.path() / "file" / "sub").string());
        ui::Responder::PushResult(ui::mrOk);
        d.btnArchiveSelected.Click();
        EXPECT_EQ(Marks(), "30|1110");
        // No record of a marked patient: the message, marks kept.
        d.btnArchiveDeselAllPat.Click();
        d.AdvDirectoryEditSelectArchivePath.SetText(archive.string());
        d.btnArchiveSelected.Click();
        EXPECT_TRUE(d.ExportMode);
        d.btnDBArchive.Click();
    });
    std::vector<std::string> texts;
    for (auto& b : ui::Responder::Shown())
        if (b.request.kind == ui::DialogKind::Message)
            texts.push_back(b.request.caption + ": " + b.request.text);
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(
        texts[0],
        "Compression Confirmation: Commpression long measurements with high compression level will "
        "take a long time. Do you want to continue this process?");
    EXPECT_EQ(texts[1], "Create new folder: Destination folder \"" +
                            (dir.path() / "new/place").string() +
                            "\" not found. Do you want to create it?");
    EXPECT_EQ(texts[2], "Create new folder: Destination folder \"" +
                            (dir.path() / "file/sub").string() +
                            "\" not found. Do you want to create it?");
    EXPECT_EQ(texts[3], "Create new folder: Create folder \"" + (dir.path() / "file/sub").string() +
                            "\" failed. Please select a folder for archiving.");
    EXPECT_EQ(texts[4], "libMorvaDatabase Exception:  No data set selected for archiving.");
    EXPECT_FALSE(fs::exists(dir.path() / "new"));
}

TEST_F(ArchiveRun, AFailingPackKeepsTheMarksLeftAndTheOldArchive) {
    Init();
    // Observer "o/b" and no note: names ending in "_o_b".
    db->execute("UPDATE " + sqldb::quoteIdentifier(record) + " SET OBSERVER = 'o/b', NOTE = ''");
    WriteBytes(archive / Name(2, "_o_b"), {7, 7, 7});  // an earlier run's archive of M2
    fs::remove(source / "P1_M2.rawvo");
    fs::create_symlink(dir.path() / "gone", source / "P1_M2.rawvo");  // cannot be read
    Explore(false, [&](TRvSQLiteViewDlg& d) {
        d.btnDBArchive.Click();
        d.btnArchiveSelAllPat.Click();
        d.btnArchiveSelected.Click();
        EXPECT_FALSE(d.ExportMode);
    });
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].request.text.find("P1_M2"), std::string::npos) << boxes[0].request.text;
    EXPECT_EQ(Marks(), "11|0111");  // the first archived, the rest kept
    EXPECT_EQ(ReadBytes(archive / Name(2, "_o_b")), (std::vector<uint8_t>{7, 7, 7}));
    std::set<std::string> names;
    for (auto& e : fs::directory_iterator(archive)) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{Name(1, "_o_b"), Name(2, "_o_b")}));  // no staging left

    // Again without the broken file: the rest is archived.
    fs::remove(source / "P1_M2.rawvo");
    Explore(false, [&](TRvSQLiteViewDlg& d) {
        d.btnDBArchive.Click();
        d.btnArchiveSelected.Click();
    });
    EXPECT_EQ(Marks(), "00|0000");
    names.clear();
    for (auto& e : fs::directory_iterator(archive)) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{Name(1, "_o_b"), Name(2, "_o_b"), Name(3, "_o_b")}));
    EXPECT_EQ(Listed(archive / Name(2, "_o_b")),
              (std::set<std::string>{"P1_M3.rvdf", "P1_M3.pp.rvdf", "P1_M3.rawvo"}));
}
