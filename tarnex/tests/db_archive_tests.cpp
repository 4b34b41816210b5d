// Archiving marked measurements into real 7z archives, reading them back with libarchive, and
// importing them again.

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <algorithm>
#include <iostream>
#include <map>

#include "craft7z.h"
#include "db_support.h"
#include "libutilvo.h"
#include "mv_int2bit.h"
#include "mv_oreg.h"
#include "mvtools.h"
#include "small_fs.h"
#include "sys.h"
#include "uf_7z.h"
#include "uf_import.h"

namespace fs = std::filesystem;

namespace {

// Reads only the headers, so the sizes are those the archive states for its entries unpacked. A
// file that cannot be opened gives an empty map, and the loop ends at the first result other than
// ARCHIVE_OK, so a damaged archive can give a partial map without any error.
std::map<std::string, int64_t> entries(const fs::path& file) {
    std::map<std::string, int64_t> out;
    archive* a = archive_read_new();
    archive_read_support_format_7zip(a);
    if (archive_read_open_filename(a, file.c_str(), 1 << 16) == ARCHIVE_OK) {
        archive_entry* e = nullptr;
        while (archive_read_next_header(a, &e) == ARCHIVE_OK)
            out[archive_entry_pathname(e)] = archive_entry_size(e);
    }
    // Needed on the failed open as well: the reader was allocated before the open, and freeing it
    // also closes the file.
    archive_read_free(a);
    return out;
}

// Tests prepare and check the rows through the base class, which opens the database file anew for
// each statement, while the archive and import windows run through the program's own objects. The
// helpers queue the answers to windows before the click that opens them, because the click returns
// only after the window has closed.
class ArchiveTest : public DbTest {
  protected:
    // A patient with a confirmed measurement whose files lie in the data folder.
    std::string addMeasurement(double pid, double mid, const std::string& name,
                               const std::string& ident, bool marked) {
        // This stem goes into the record's Path column and in front of each file name below, so
        // row and files belong together. It is returned because archive names end with it.
        const std::string path = "PID" + Tf_db::PID2str(pid) + "_MID" + Tf_db::PID2str(mid);
        // Two measurements with the same pid share one patient, and the name given with the second
        // is ignored. State starts at 0 even when the record is marked; a test that needs the
        // patient's mark beforehand sets it itself.
        if (count(rows("SELECT count(*) FROM Patient WHERE PID = ?1", {pid})) == "0")
            exec("INSERT INTO Patient VALUES (?1, 'id', ?2, '1.1.1970', 'f', 'diag', 'd', 0)",
                 {pid, name});
        // State holds the mark as bit 3, value 8: a marked record gets 4 + 8 = 12, an unmarked one
        // 4. marked() reads the same bit, so taking the mark away turns 12 into 4.
        exec("INSERT INTO Record VALUES (?1, ?2, 'obs', 'note', ?3, ?4, 'd', ?5)",
             {mid, ident, int64_t(marked ? 4 + 8 : 4), pid, path});
        // The sizes matter to the tests: 3000 bytes is what the packed .trx must report. The
        // raw-data name has no dot after the stem, only "1.rawvo3". Each stream is a temporary
        // closed at the end of its statement, so the files are complete on return.
        for (const auto& [ext, size] : std::vector<std::pair<std::string, int>>{
                 {".trx", 3000}, {".trx.tc", 100}, {".trx.his", 100}, {"1.rawvo3", 5000}})
            std::ofstream(datadir() + path + ext, std::ios::binary)
                << std::string(size_t(size), 'a');
        return path;
    }
    // Gives the first cell of the first row as text, for any query of a single value and not just
    // for counts. No row and a NULL both give "", which stays distinct from a stored "0".
    static std::string count(const sqldb::Rows& r) {
        return r.rows.empty() || !r.rows[0][0] ? "" : *r.rows[0][0];
    }
    // The record must exist: for a missing one count() gives "" and std::stoul throws, so the test
    // fails instead of taking the record for unmarked.
    bool marked(double mid) {
        return o_int2bit::getbit(
            uint32_t(std::stoul(count(rows("SELECT State FROM Record WHERE MID = ?1", {mid})))), 3);
    }
    std::string archives() const { return dir.file("Archives") + "/"; }
    // With the error code, a folder that does not exist gives an empty list instead of an
    // exception. Names are sorted because the directory order is unspecified, and everything in
    // the folder is listed, including last_archive.log and names that start with a dot.
    std::vector<std::string> archiveFiles() const {
        std::vector<std::string> v;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(archives(), ec))
            v.push_back(e.path().filename().string());
        std::sort(v.begin(), v.end());
        return v;
    }
    // The archive window from the table form, packing once.
    void archiveMarked(bool raw) {
        // The answers are used in the order they were queued: first the archive window, whose
        // callback sets the raw option and starts the run, then OK for the message after it.
        // Capturing raw by reference is sound because the dialog below ends before this method
        // returns.
        ui::Responder::Push(ui::DialogAnswer::Form(102, [&](ui::TForm&) {
            Tf_7z& w = *db->f_7z;
            w.cb_raw->SetChecked(raw);
            w.b_start->Click();
        }));
        answer(ui::mrOk);  // the final message
        dialog(false, [&] {
            tab().b_archive->Click();
            tab().b_archiveform->Click();
            tab().b_cancel->Click();
        });
    }
    // set_folder comes first, as the loop selects whatever the list holds afterwards. The OK for
    // the closing message has to be queued before the click, which does not return until that
    // message is answered.
    void importAll() {
        Tf_import& im = *db->f_import;
        im.set_folder(archives());
        for (int i = 0; i < im.list_files->Items().Count(); ++i)
            im.list_files->SetSelected(i, true);
        answer(ui::mrOk);
        im.b_importClick();
    }
};

}  // namespace

// The number of decimals shrinks as the size grows. 50 KB is 0.0488 MB and reads "0.049", 512 KB
// reads "0.50", 5 MB "5.0" and 150 MB "150"; 99.94 MB, just under a hundred, still keeps one
// decimal. Zero bytes give a dash and not a number.
TEST(ArchiveSizes, MegabyteTexts) {
    const std::vector<std::pair<int64_t, std::string>> cases = {{0, "-"},
                                                                {50 * 1024, "0.049"},
                                                                {512 * 1024, "0.50"},
                                                                {5 * 1048576, "5.0"},
                                                                {150LL * 1048576, "150"},
                                                                {int64_t(99.94 * 1048576), "99.9"}};
    for (const auto& [bytes, text] : cases) EXPECT_EQ(Tf_7z::size_text(bytes), text) << bytes;
}

TEST_F(ArchiveTest, MarkedMeasurementsArePackedWithoutDerivedFilesAndUnmarked) {
    const std::string a = addMeasurement(45000.25, 45000.5, "Anna Smith", "first run", true);
    const std::string b = addMeasurement(45000.25, 45000.75, "Anna Smith", "second, run", true);
    const std::string c = addMeasurement(45001.25, 45001.5, "Bert", "not marked", false);
    // addMeasurement inserted this patient with State 0, so without this line the later check for
    // "0" would hold even if the run never touched the patient.
    exec("UPDATE Patient SET State = 8 WHERE PID = 45000.25");
    mvtools::mvtools_init();
    // The settings object is replaced by one on a file in the test's folder. With the program path
    // set to that folder too, the final message can name the archive folder as plain "Archives"
    // instead of a full path.
    delete mvtools::oreg;
    mvtools::oreg = new oreg_tool(dir.file("tarnex"));
    mvtools::oreg->programpath = dir.folder();
    archiveMarked(false);
    const std::string nameA = "Anna_Smith-first_run-" + a + ".7z";
    // Blanks become "_" and the comma becomes ".", so "second, run" turns into "second._run". The
    // hyphens separate name, ident and path.
    const std::string nameB = "Anna_Smith-second._run-" + b + ".7z";
    EXPECT_EQ(archiveFiles(), (std::vector<std::string>{nameA, nameB, "last_archive.log"}));
    // The size of the .dbt file is not fixed, so it is taken from the archive itself; the
    // comparison then checks that exactly these two entries exist and that the .trx has its 3000
    // bytes. Were the .dbt missing, the expected map would still hold its key, with 0, and the
    // test would fail. The next check gives the size a lower bound.
    EXPECT_EQ(entries(archives() + nameA),
              (std::map<std::string, int64_t>{{a + ".dbt", entries(archives() + nameA)[a + ".dbt"]},
                                              {a + ".trx", 3000}}));
    EXPECT_GT(entries(archives() + nameA)[a + ".dbt"], 100);
    EXPECT_FALSE(marked(45000.5));
    EXPECT_FALSE(marked(45000.75));
    EXPECT_EQ(count(rows("SELECT State FROM Patient WHERE PID = 45000.25")), "0");
    EXPECT_FALSE(fs::exists(datadir() + a + ".dbt"));  // item files only travel inside
    EXPECT_TRUE(fs::exists(datadir() + a + ".trx"));   // archiving keeps the files
    // The listing and the log: one line per grid row, every cell followed by a TAB.
    std::ifstream log(archives() + "last_archive.log");
    std::string line;
    // getline removes only the line feed, so the "\r" at the end of the expected text shows that
    // the log ends its lines with CR LF.
    std::getline(log, line);
    EXPECT_EQ(
        line,
        "Number\tPID\tMID\tPatient Name\tMeasurement Ident\tSize in MB\tState\tError\tPath\t\r");
    std::getline(log, line);
    EXPECT_NE(line.find("\tOK, archived\t0\t" + nameA + "\t"), std::string::npos) << line;
    EXPECT_NE(shown().back().find("Ok, archiving finished"), std::string::npos);
    // The folder is named from the program folder, as the exports name theirs.
    EXPECT_EQ(shown().back().rfind("Archivepath: Archives\r\n\r\n", 0), 0u) << shown().back();
    // With raw files, the raw-data file goes in too.
    exec("UPDATE Record SET State = 12 WHERE MID = ?1", {45001.5});
    // The first run took the marks from a and b, so the second has only c to pack. With this
    // archive removed, its absence at the end proves that an unmarked measurement is not packed
    // again.
    fs::remove(archives() + nameA);
    archiveMarked(true);
    const std::string nameC = "Bert-not_marked-" + c + ".7z";
    EXPECT_EQ(entries(archives() + nameC).count(c + "1.rawvo3"), 1u);
    // The raw option adds the raw-data file only; the derived .trx.tc stays out in both modes.
    EXPECT_EQ(entries(archives() + nameC).count(c + ".trx.tc"), 0u);
    EXPECT_FALSE(fs::exists(archives() + nameA));
}

TEST_F(ArchiveTest, AFailedPackKeepsItsMarkAndLeavesNoArchive) {
    const std::string a = addMeasurement(45000.25, 45000.5, "Anna", "one", true);
    const std::string b = addMeasurement(45000.25, 45000.75, "Anna", "two", true);
    // Something else holds the first archive's name.
    fs::create_directories(archives() + "Anna-one-" + a + ".7z/inside");
    // The first archive's name is taken by a folder that is not empty, so no file can be put in
    // its place. The checks below show that this failure does not end the run: the second
    // measurement is still packed and loses its mark.
    archiveMarked(false);
    EXPECT_TRUE(marked(45000.5));
    EXPECT_FALSE(marked(45000.75));
    // The patient was inserted with State 0, so the 8 was written by the program, following the
    // record that kept its mark.
    EXPECT_EQ(count(rows("SELECT State FROM Patient")), "8");  // one of its records is still marked
    EXPECT_TRUE(fs::exists(archives() + "Anna-two-" + b + ".7z"));
    for (const auto& f : archiveFiles()) EXPECT_NE(f.front(), '.') << f;  // no partial archive
    EXPECT_NE(shown().back().find("Error during archiving\r\n107: Error writing the archive"),
              std::string::npos)
        << shown().back();
    // The failed row goes back to "to archive" with the reason, in the grid and its log.
    EXPECT_NE(shown().back().find("\r\nIs a directory"), std::string::npos) << shown().back();
    std::ifstream log(archives() + "last_archive.log");
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function named all instead of reading the file into a string.
    std::string all((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("\tto archive: Is a directory\t107\t"), std::string::npos) << all;
    EXPECT_EQ(all.find("in process"), std::string::npos) << all;
}

// A FIFO at the run's log: the archives are written and unmarked, and the one box after the run
// says the log was not, naming it; nothing says "finished" beside it.
TEST_F(ArchiveTest, ALogThatCannotBeWrittenIsTheRunsOneOutcome) {
    const std::string a = addMeasurement(45000.25, 45000.5, "Anna", "one", true);
    const std::string log = archives() + "last_archive.log";
    fs::create_directories(archives());
    // An ordinary open of a FIFO for writing waits until someone reads from it, and nobody does
    // here. A run that opened the log without looking at its type would hang at this point.
    ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
    archiveMarked(false);
    EXPECT_TRUE(fs::exists(archives() + "Anna-one-" + a + ".7z"));
    EXPECT_FALSE(marked(45000.5));
    const std::vector<std::string> texts = shown();
    // An ASSERT and not an EXPECT, because back() on an empty vector is undefined and the test
    // must stop before it.
    ASSERT_FALSE(texts.empty());
    const std::string& box = texts.back();
    EXPECT_EQ(box.find("Ok, archiving finished"), std::string::npos) << box;
    EXPECT_NE(box.find("Error during archiving\r\n105: Error creating last_archive.log\r\n" + log +
                       " is not a plain file"),
              std::string::npos)
        << box;
    // The search is case-sensitive and matches both "Ok, archiving finished" and "Error during
    // archiving". A count of one therefore rules out a success message shown in an earlier box as
    // well.
    EXPECT_EQ(std::count_if(
                  texts.begin(), texts.end(),
                  [](const std::string& t) { return t.find("archiving") != std::string::npos; }),
              1);
    // symlink_status looks at the name itself without following a link, so this shows that the
    // FIFO was neither replaced nor removed by the run.
    EXPECT_EQ(fs::symlink_status(log).type(), fs::file_type::fifo);
    fs::remove(log);
}

// A patient name longer than a file name may be: the archive is written under a name the file
// system takes, cut from the name and ident, the record's path whole.
TEST_F(ArchiveTest, ALongPatientNameIsArchivedUnderANameThatFits) {
    // "\xFC" is a single byte, u umlaut in Latin-1, so both names are 300 bytes long and differ
    // only in whether their letters may stand in a file name.
    const struct {
        const char* what;
        std::string name;
    } cases[] = {{"300 letters", std::string(300, 'n')}, {"300 umlauts", std::string(300, '\xFC')}};
    double mid = 45000.5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case gets mid 45000.625 and pid 90000.875, the second 45000.75 and 90001. The
        // new pid matters: addMeasurement would keep the first name for a patient it already
        // finds. Steps of 0.125 are exact in binary, so the rows can be found by equality.
        mid += 0.125;
        const std::string a = addMeasurement(45000.25 + mid, mid, c.name, "first run", true);
        archiveMarked(false);
        EXPECT_FALSE(marked(mid));
        EXPECT_NE(shown().back().find("Ok, archiving finished"), std::string::npos)
            << shown().back();
        std::string archive;
        // Finds the archive by its end: the stem must stand directly before the last three
        // characters, the length of ".7z". The size test comes first because the subtraction is
        // unsigned and would wrap around for a shorter name such as the log's.
        for (const auto& f : archiveFiles())
            if (f.size() > a.size() + 3 && f.compare(f.size() - a.size() - 3, a.size(), a) == 0)
                archive = f;
        ASSERT_FALSE(archive.empty()) << ::testing::PrintToString(archiveFiles());
        // The name must not just fit but stay at least 22 bytes below the limit.
        EXPECT_LE(archive.size() + 6 + 16, sys::kNameMax);
        // The name's start (umlauts are no file name letters: one "_" stands for them).
        EXPECT_EQ(archive.substr(0, 2), c.name[0] == 'n' ? "nn" : "_-") << archive;
        EXPECT_EQ(entries(archives() + archive).count(a + ".trx"), 1u);
        fs::remove(archives() + archive);
    }
}

TEST_F(ArchiveTest, ImportBringsRowsAndFilesBackAndKeepsArchivesItCannotTake) {
    const std::string a = addMeasurement(45000.25, 45000.5, "Anna", "one", true);
    exec("UPDATE Patient SET State = 8 WHERE PID = 45000.25");
    // Packed with raw files, so that the import has to bring back the .rawvo3 file as well as the
    // .trx.
    archiveMarked(true);
    const std::string archive = "Anna-one-" + a + ".7z";
    ASSERT_TRUE(fs::exists(archives() + archive));
    // The measurement is gone from database and data folder, then comes back.
    exec("DELETE FROM Record");
    exec("DELETE FROM Patient");
    for (const auto& e : fs::directory_iterator(datadir())) fs::remove_all(e.path());
    importAll();
    // The figures are the files imported and the files selected: 1|1 here, and 0|1 further down
    // when the only archive is refused.
    EXPECT_EQ(shown().back(), "Import finished.\r\nimported: 1|1");
    EXPECT_EQ(
        count(rows("SELECT Path FROM Record WHERE MID = ?1 AND PID = ?2", {45000.5, 45000.25})), a);
    EXPECT_EQ(count(rows("SELECT Name FROM Patient WHERE PID = ?1", {45000.25})), "Anna");
    EXPECT_TRUE(fs::exists(datadir() + a + ".trx"));
    EXPECT_TRUE(fs::exists(datadir() + a + "1.rawvo3"));
    // The .dbt file supplies the rows and is not kept among the data files. Once its content has
    // been taken over, the archive itself is removed too.
    EXPECT_FALSE(fs::exists(datadir() + a + ".dbt"));
    EXPECT_FALSE(fs::exists(datadir() + "tmp"));
    EXPECT_FALSE(fs::exists(archives() + archive));
    // Its item file was written while both rows were marked; archived and back, they are not.
    EXPECT_EQ(count(rows("SELECT State FROM Record WHERE MID = ?1", {45000.5})), "4");
    EXPECT_EQ(count(rows("SELECT State FROM Patient WHERE PID = ?1", {45000.25})), "0");
    // The same record again: 200, nothing added, the archive stays.
    exec("UPDATE Record SET State = 12");
    // The import removed the archive and left the record at 4, so it is marked with 12 again and
    // packed once more to have something to import while the record still exists.
    archiveMarked(false);
    ASSERT_TRUE(fs::exists(archives() + archive));
    importAll();
    EXPECT_EQ(shown().back(),
              "Import finished.\r\nimported: 0|1\r\n(maybe some of the measurements already exist "
              "in database)\r\nNot imported:\r\n" +
                  archive + ": the measurement is in the database already");
    EXPECT_TRUE(fs::exists(archives() + archive));
    EXPECT_EQ(count(rows("SELECT count(*) FROM Record")), "1");
    EXPECT_EQ(count(rows("SELECT count(*) FROM Patient")), "1");
    // do_it unpacks into tmpdir and is called here without the import button, so the test has to
    // name and create that folder itself. 200 is the code behind the "already in the database"
    // text above.
    db->f_import->tmpdir = datadir() + "tmp/";
    fs::create_directories(db->f_import->tmpdir);
    EXPECT_EQ(db->f_import->do_it(archives(), archive), 200);
    // Under a patient that stayed in the database the record comes back unmarked too.
    fs::remove_all(db->f_import->tmpdir);
    // Only the record goes. The patient and the data files stay, so this import also shows that
    // files of the same name in the data folder do not prevent it. The archive is still there
    // because the refused import kept it.
    exec("DELETE FROM Record");
    importAll();
    EXPECT_EQ(shown().back(), "Import finished.\r\nimported: 1|1");
    EXPECT_EQ(count(rows("SELECT State FROM Record WHERE MID = ?1", {45000.5})), "4");
    EXPECT_EQ(count(rows("SELECT State FROM Patient WHERE PID = ?1", {45000.25})), "0");
}

// The message names each file that was not imported and why.
TEST_F(ArchiveTest, ImportNamesEachFileLeftOutAndWhy) {
    fs::create_directories(archives());
    std::ofstream(archives() + "notes.7z") << "a text, not an archive";
    craft7z(archives() + "photos.7z", {{"holiday.jpg", "not a measurement"}});
    importAll();
    EXPECT_EQ(shown().back(),
              "Import finished.\r\nimported: 0|2\r\n(maybe some of the measurements already exist "
              "in database)\r\nNot imported:\r\nnotes.7z: it is damaged or no 7z archive "
              "(Unrecognized archive format)\r\n"
              "photos.7z: it holds no measurement (no .dbt file)");
    EXPECT_TRUE(fs::exists(archives() + "notes.7z"));
    EXPECT_TRUE(fs::exists(archives() + "photos.7z"));
}

TEST_F(ArchiveTest, CraftedArchivesWriteNothingOutsideTheTemporaryFolder) {
    Tf_import& im = *db->f_import;
    im.tmpdir = datadir() + "tmp/";
    fs::create_directories(im.tmpdir);
    fs::create_directories(archives());
    const std::string p = "PID" + Tf_db::PID2str(45000.25) + "_MID" + Tf_db::PID2str(45000.5);
    // A proper archive without an item file: unpacking works and the result is 201. The next three
    // fail earlier, with 202, because of a path in them; an entry in a subfolder is enough for
    // that.
    craft7z(archives() + "none.7z", {{"M1.trx", "data"}});
    craft7z(archives() + "up.7z", {{"../../escaped.dbt", "x"}, {p + ".trx", "data"}});
    craft7z(archives() + "folder.7z", {{"sub/" + p + ".dbt", "x"}});
    craft7z(archives() + "abs.7z", {{dir.file("absolute.dbt"), "x"}});
    // An item file whose path is not the one its identities give.
    Tf_7z w(nullptr, db);
    // The path "M1" disagrees with the identities, which would give the stem in p. The archive can
    // be unpacked and its item file read, so the refusal comes from the comparison, with 104.
    r_patient pat;
    pat.PID = 45000.25;
    r_record rec;
    rec.MID = 45000.5;
    rec.PID = 45000.25;
    rec.path = "M1";
    ASSERT_EQ(w.write_dbt(pat, rec), 0);
    fs::create_directories(dir.file("stage"));
    // write_dbt puts the item file into the data folder under the record's path. It is moved away,
    // not copied, because the last check allows nothing but "tmp" there.
    fs::rename(datadir() + "M1.dbt", dir.file("stage/M1.dbt"));
    std::ofstream(dir.file("stage/M1.trx")) << "x";
    ASSERT_EQ(
        UTV_7zCompress(dir.file("stage").c_str(), (archives() + "foreign.7z").c_str(), 0, false),
        UTV_OK);
    const std::vector<std::pair<std::string, int>> cases = {
        {"none.7z", 201}, {"up.7z", 202}, {"folder.7z", 202}, {"abs.7z", 202}, {"foreign.7z", 104}};
    for (const auto& [name, code] : cases) {
        EXPECT_EQ(im.do_it(archives(), name), code) << name;
        EXPECT_TRUE(fs::exists(archives() + name)) << name;
        // The folder is shared by all the cases, so it has to be empty after each one; leftovers
        // could otherwise be taken for part of the next archive.
        EXPECT_TRUE(fs::is_empty(im.tmpdir)) << name;
    }
    EXPECT_FALSE(fs::exists(datadir() + "escaped.dbt"));
    EXPECT_FALSE(fs::exists(dir.file("escaped.dbt")));
    EXPECT_FALSE(fs::exists(dir.file("absolute.dbt")));
    EXPECT_EQ(count(rows("SELECT count(*) FROM Record")), "0");
    for (const auto& e : fs::directory_iterator(datadir())) EXPECT_EQ(e.path().filename(), "tmp");
}

// An archive the unpacker refuses is named with its reason, and nothing of it stays behind.
TEST_F(ArchiveTest, ImportNamesWhyAnArchiveCannotBeUnpacked) {
    Tf_import& im = *db->f_import;
    im.tmpdir = datadir() + "tmp/";
    fs::create_directories(im.tmpdir);
    fs::create_directories(archives());
    const std::string p = "PID" + Tf_db::PID2str(45000.25) + "_MID" + Tf_db::PID2str(45000.5);
    // The forbidden entry is accompanied by a .dbt file, so the refusal cannot be put down to a
    // missing item file, which would give 201 and not 202.
    craft7z(archives() + "link.7z", {{p + ".trx", "/etc/passwd", AE_IFLNK}, {p + ".dbt", "x"}});
    craft7z(archives() + "fifo.7z", {{p + ".trx", "", AE_IFIFO}, {p + ".dbt", "x"}});
    craft7z(archives() + "up.7z", {{"../../" + p + ".dbt", "x"}});
    craft7z(archives() + "abs.7z", {{dir.file(p + ".dbt"), "x"}});
    std::ofstream(archives() + "text.7z") << "a text, not an archive";
    // A real archive cut short.
    craft7z(dir.file("whole.7z"), {{p + ".trx", std::string(200000, 'a')}, {p + ".dbt", "x"}});
    const std::string whole = readAll(dir.file("whole.7z"));
    // A 7z file keeps the directory of its entries at the end, so the first half has a valid
    // signature but no list of what it holds.
    writeAll(archives() + "cut.7z", whole.substr(0, whole.size() / 2));
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"link.7z", "it holds a link (\"" + p + ".trx\")"},
        {"fifo.7z", "it holds what is no file or folder, a FIFO or a device (\"" + p + ".trx\")"},
        {"up.7z", "a path in it leads out of its folder (\"../../" + p + ".dbt\")"},
        {"abs.7z", "a path in it leads out of its folder (\"" + dir.file(p + ".dbt") + "\")"},
        {"text.7z", "it is damaged or no 7z archive"},
        {"cut.7z", "it is damaged or no 7z archive"},
    };
    for (const auto& [name, why] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(im.do_it(archives(), name), 202);
        // Only the start is compared, since the reason may go on with the unpacking library's own
        // words in brackets.
        EXPECT_EQ(im.why_not.substr(0, why.size()), why) << im.why_not;
        EXPECT_TRUE(fs::exists(archives() + name));
        EXPECT_TRUE(fs::is_empty(im.tmpdir));
    }
    // An archive larger unpacked than its disc holds.
    mvtest::SmallFs disc(dir.path() / "disc", 1 << 20);
    // Where the small disc cannot be mounted, the case is reported in the output and left out, and
    // the rest of the test still counts.
    if (!disc.mounted()) {
        std::cout << "the too large case is left out: " << disc.why() << "\n";
    } else {
        im.tmpdir = (disc.path() / "tmp").string() + "/";
        fs::create_directories(im.tmpdir);
        craft7z(archives() + "large.7z", {{p + ".trx", std::string(300000, 'a')}});
        EXPECT_EQ(im.do_it(archives(), "large.7z"), 202);
        EXPECT_EQ(im.why_not.rfind("it is too large: needs 300000 bytes unpacked", 0), 0u)
            << im.why_not;
        EXPECT_TRUE(fs::is_empty(im.tmpdir));
        // The form outlives disc, which is destroyed at the end of this test, so it must not keep
        // a path on it.
        im.tmpdir.clear();
    }
    EXPECT_EQ(count(rows("SELECT count(*) FROM Record")), "0");
}

TEST_F(ArchiveTest, TheEvaluationWalkVisitsMarkedRecordsAndKeepsTheirMarks) {
    const std::string a = addMeasurement(45000.25, 45000.5, "Anna", "one", true);
    addMeasurement(45000.25, 45000.75, "Anna", "two", false);
    const std::string c = addMeasurement(45001.25, 45001.5, "Bert", "three", true);
    // Static so that the callback below can use it without a capture. It then outlives the test,
    // hence the clear, which matters when the tests are repeated in one process.
    static std::vector<std::string> visited;
    visited.clear();
    // The callback gets no arguments and reads the current record from PatDB, so the walk must
    // have made each record current before calling it.
    callbackeval = [] { visited.push_back(PatDB->pactrec->ident + "@" + PatDB->aktmessdat()); };
    db->tabPat.Refresh();
    auto* w = new Tf_7z(nullptr, db);
    ASSERT_EQ(w->init(), 0);
    EXPECT_EQ(w->evaluation(0), 0);
    EXPECT_EQ(visited,
              (std::vector<std::string>{"one@" + datadir() + a, "three@" + datadir() + c}));
    EXPECT_TRUE(marked(45000.5));
    EXPECT_TRUE(marked(45001.5));
    // Columns count from 0 as in the log's header line, so 4 is the ident and 6 the state, and row
    // 0 is the header. The unmarked "two" gets no row, which puts "three" in row 2.
    EXPECT_EQ(w->sg->Cells(4, 2), "three");
    EXPECT_EQ(w->sg->Cells(6, 2), "to archive");
    // The callback is global and would otherwise still be called by later walks in the same
    // process.
    callbackeval = nullptr;
    ui::Free(w);
}

TEST_F(ArchiveTest, CancellingFinishesTheMeasurementInHandAndWritesTheLog) {
    const std::string a = addMeasurement(45000.25, 45000.5, "Anna", "one", true);
    addMeasurement(45000.25, 45000.75, "Anna", "two", true);
    // The cancel question comes while the first measurement is packed, and is answered Yes.
    ui::TTimer press(nullptr);
    press.SetInterval(1);
    // The timer can fire during packing because the message loop keeps running then. It does
    // nothing until zipping is set, then turns itself off so that cancel is clicked once, and
    // queues the Yes before the click that opens the question.
    press.OnTimer = [&](ui::TObject*) {
        if (!db->f_7z || !db->f_7z->zipping) return;
        press.SetEnabled(false);
        answer(ui::mrYes);
        db->f_7z->b_cancel->Click();
    };
    ui::Responder::Push(ui::DialogAnswer::Form(102, [&](ui::TForm&) {
        press.SetEnabled(true);
        db->f_7z->b_start->Click();
    }));
    // The closing message is answered by a handler and not by an OK queued in advance, which would
    // lie ahead of the Yes and be taken as the answer to the cancel question.
    ui::Responder::SetHandler([](const ui::DialogRequest& r) -> std::optional<ui::DialogAnswer> {
        if (r.kind == ui::DialogKind::Message) return ui::DialogAnswer::Result(ui::mrOk);
        return std::nullopt;
    });
    dialog(false, [&] {
        tab().b_archive->Click();
        tab().b_archiveform->Click();
        tab().b_cancel->Click();
    });
    EXPECT_EQ(archiveFiles(),
              (std::vector<std::string>{"Anna-one-" + a + ".7z", "last_archive.log"}));
    EXPECT_FALSE(marked(45000.5));
    EXPECT_TRUE(marked(45000.75));
    EXPECT_NE(shown().back().find("102: Archiving canceled"), std::string::npos) << shown().back();
    // The flag must be cleared after the run, or it would carry over to the next one.
    EXPECT_FALSE(db->f_7z->canceled);
}

TEST_F(ArchiveTest, EvaluationIsOfferedInExpertViewOnlyAndCtrlAltTAsksForTheCode) {
    auto* w = new Tf_7z(nullptr, db);
    ASSERT_EQ(w->init(), 0);
    w->FormShow();
    EXPECT_FALSE(w->b_eval->Visible());
    EXPECT_TRUE(w->b_start->Enabled());
    EXPECT_FALSE(w->b_cancel->Enabled());
    bool asked = false, accept = false;
    // accept is captured by reference, so the same entry first refuses and, after the variable is
    // changed, lets the user in.
    mvtools::set_expert_code_entry([&] {
        asked = true;
        return accept;
    });
    uint16_t key = 'T';
    w->OnKeyDown(w, key, ui::ssCtrl | ui::ssAlt);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(mvvar::koenner);  // refused code
    accept = true;
    key = 'T';
    w->OnKeyDown(w, key, ui::ssCtrl | ui::ssAlt);
    EXPECT_TRUE(mvvar::koenner);
    EXPECT_TRUE(w->b_eval->Visible());
    asked = false;
    key = 'T';
    w->OnKeyDown(w, key, ui::ssCtrl | ui::ssAlt);  // switching off needs no code
    EXPECT_FALSE(asked);
    EXPECT_FALSE(mvvar::koenner);
    EXPECT_FALSE(w->b_eval->Visible());
    // The entry refers to local variables of this test and must not stay registered after they are
    // gone.
    mvtools::set_expert_code_entry({});
    ui::Free(w);
}

TEST_F(ArchiveTest, ImportUnpacksIntoAFolderOfItsOwnAndRemovesOnlyWhatItMade) {
    const std::string a = addMeasurement(45000.25, 45000.5, "Anna", "one", true);
    archiveMarked(false);
    exec("DELETE FROM Record");
    exec("DELETE FROM Patient");
    for (const auto& e : fs::directory_iterator(datadir())) fs::remove_all(e.path());
    // The user's files, reached through a link at the old temporary folder's name, and a
    // folder of that name with a file in it.
    const fs::path mine = dir.path() / "mine";
    fs::create_directories(mine);
    std::ofstream((mine / "thesis.txt").string()) << "years of work";
    const struct {
        const char* what;
        bool link;
    } cases[] = {{"a link at Data/tmp", true}, {"a folder at Data/tmp", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.link)
            fs::create_directory_symlink(mine, datadir() + "tmp");
        else {
            fs::create_directories(datadir() + "tmp");
            std::ofstream(datadir() + "tmp/keep.txt") << "kept";
        }
        // A successful import removes its archive, so a copy is put aside for the second case and
        // moved back at the end of the loop.
        for (const auto& e : fs::directory_iterator(archives()))
            fs::copy_file(e.path(), dir.file(e.path().filename().string()),
                          fs::copy_options::overwrite_existing);
        importAll();
        EXPECT_EQ(shown().back(), "Import finished.\r\nimported: 1|1");
        EXPECT_TRUE(fs::exists(datadir() + a + ".trx"));
        EXPECT_EQ(readAll((mine / "thesis.txt").string()), "years of work");
        if (!c.link) {
            EXPECT_EQ(readAll(datadir() + "tmp/keep.txt"), "kept");
        }
        // The run's own folder is gone; what lay at the old name is as it was.
        std::vector<std::string> left;
        // Collects every name that begins with "tmp", so a leftover folder with a longer name of
        // that kind would show up beside the old one.
        for (const auto& e : fs::directory_iterator(datadir()))
            if (e.path().filename().string().rfind("tmp", 0) == 0)
                left.push_back(e.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"tmp"});
        // For a link, remove_all deletes only the link, so the thesis file survives for the second
        // case. The rows go as well, or the next import would be refused because the measurement
        // exists.
        for (const auto& e : fs::directory_iterator(datadir())) fs::remove_all(e.path());
        exec("DELETE FROM Record");
        exec("DELETE FROM Patient");
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().extension() == ".7z")
                fs::rename(e.path(), archives() + e.path().filename().string());
    }
}

// After the archive the mark buttons say what the rows say: the record marked by its button and
// archived reads "Select" again, also when the walk ends on the row it started from.
TEST_F(ArchiveTest, TheMarkButtonsFollowTheMarksTheArchiveTook) {
    addMeasurement(45000.25, 45000.5, "Anna", "one", false);
    mvtools::mvtools_init();
    delete mvtools::oreg;
    mvtools::oreg = new oreg_tool(dir.file("tarnex"));
    mvtools::oreg->programpath = dir.folder();
    ui::Responder::Push(ui::DialogAnswer::Form(102, [&](ui::TForm&) {
        db->f_7z->cb_raw->SetChecked(false);
        db->f_7z->b_start->Click();
    }));
    answer(ui::mrOk);  // the final message
    // The captions and states are read while the table is open and checked after it closes. The
    // starting values are the wrong ones, such as true for recAfter, so steps that never ran make
    // the test fail.
    std::string before, after;
    bool patBefore = false, patAfter = true, recAfter = true;
    dialog(false, [&] {
        tab().b_archive->Click();
        // The mark is set through the button and not in the database, so the button's own state
        // has to be brought up to date after the archive run. Marking the only record also presses
        // the patient's button.
        tab().b_recmark->Click();
        before = tab().b_recmark->Caption();
        patBefore = tab().b_patmark->Down();
        tab().b_archiveform->Click();
        after = tab().b_recmark->Caption();
        recAfter = tab().b_recmark->Down();
        patAfter = tab().b_patmark->Down();
        tab().b_cancel->Click();
    });
    EXPECT_EQ(before, "Deselect");
    EXPECT_TRUE(patBefore);
    EXPECT_FALSE(marked(45000.5));
    EXPECT_EQ(after, "Select");
    EXPECT_FALSE(recAfter);
    EXPECT_FALSE(patAfter);
}
