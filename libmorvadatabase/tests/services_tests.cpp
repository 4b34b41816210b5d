// The exports that need no database, the host's view of the library file, and initialisation.
#include <dlfcn.h>

#include <cstring>
#include <ctime>
#include <fstream>

#include "dbl_module.h"
#include "dbl_test.h"

using namespace dbltest;

TEST(Services, Md5OfTheReferenceSuite) {
    const std::pair<std::string, std::string> suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"}};
    for (const auto& [message, hex] : suite) {
        unsigned char digest[16] = {};
        DBL_GenMD5(message.data(), static_cast<unsigned>(message.size()), digest);
        char text[33] = {};
        for (int i = 0; i < 16; ++i) std::snprintf(text + 2 * i, 3, "%02x", digest[i]);
        EXPECT_EQ(text, hex) << '"' << message << '"';
    }
}

TEST(Services, PatternEntriesCountOnlyWhenEndedBySemicolon) {
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"*.rvdf;*.rawvo;", {"*.rvdf", "*.rawvo"}},
        {"*.rvdf;*.rawvo", {"*.rvdf"}},
        {"*.rvdf", {}},
        {"", {}},
        {";;", {"", ""}},
    };
    for (const auto& [text, entries] : cases) {
        DBL_SetArchiveFilePattern(text.c_str());
        EXPECT_EQ(dbl::State().ArchiveFilePatterns, entries) << text;
    }
}

TEST(Services, DateAndTimeTexts) {
    setenv("TZ", "Asia/Tokyo", 1);  // nine hours from UTC, no summer time
    tzset();
    int y, mo, d, h, mi, s, ms;
    const std::time_t before = std::time(nullptr);
    DBL_GetCurrentDateTime(&y, &mo, &d, &h, &mi, &s, &ms);
    std::tm utc{};
    gmtime_r(&before, &utc);
    EXPECT_EQ(y, utc.tm_year + 1900);
    EXPECT_EQ(mo, utc.tm_mon + 1);
    // The hour is UTC's (allowing the turn of an hour between both readings).
    EXPECT_TRUE(h == utc.tm_hour || h == (utc.tm_hour + 1) % 24) << h << " " << utc.tm_hour;
    EXPECT_GE(ms, 0);
    EXPECT_LT(ms, 1000);

    char expect[128];
    std::tm local{};
    localtime_r(&before, &local);
    std::strftime(expect, sizeof expect, "%Y-%m-%d", &local);
    EXPECT_STREQ(DBL_GetCurrentDate(), expect);
    EXPECT_GT(std::strlen(DBL_GetCurrentTime()), 10u);

    char buffer[128];
    dbl::FormatLocalTime("%Y%m%d-%H-%M-%S", buffer);
    EXPECT_EQ(std::strlen(buffer), 17u);
    EXPECT_EQ(buffer[8], '-');
}

TEST(Services, FileListsHoldPlainFilesOnly) {
    TempDir dir;
    for (const char* name : {"a.rvdf", "b.rvdf", ".hidden.rvdf", "c.txt"})
        std::ofstream(dir.path() / name) << "x";
    fs::create_directory(dir.path() / "folder.rvdf");
    fs::create_symlink(dir.path() / "a.rvdf", dir.path() / "link.rvdf");
    auto names = DBL_GetListFiles(dir.path().c_str(), "*.rvdf");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.rvdf", "b.rvdf"}));
    EXPECT_TRUE(DBL_GetListFiles((dir.path() / "missing").c_str(), "*.*").empty());
}

TEST(Services, RecordFilesGoByTheirLiteralPrefixInsideTheFolder) {
    TempDir dir;
    const auto make = [&](const std::string& n) { std::ofstream(dir.path() / n) << "x"; };
    for (const char* n :
         {"P1_M1.rvdf", "P1_M1.rawvo", "P1_M10.rvdf", "P1_M2.rvdf", "P1_M*x.rvdf", "p1_m1.rvdf"})
        make(n);
    fs::create_directory(dir.path() / "P1_M1.dir");
    dbl::DeleteRecordFiles(dir.path().string(), "P1", "M1");
    std::vector<std::string> left;
    for (auto& e : fs::directory_iterator(dir.path())) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    // "M1" also begins "M10": the prefix is the prefix, as the search pattern had it.
    EXPECT_EQ(left,
              (std::vector<std::string>{"P1_M*x.rvdf", "P1_M1.dir", "P1_M2.rvdf", "p1_m1.rvdf"}));
    // Wildcards in an identifier are plain characters; empty or path-like identifiers delete
    // nothing.
    dbl::DeleteRecordFiles(dir.path().string(), "P1", "*");
    dbl::DeleteRecordFiles(dir.path().string(), "P1", "");
    dbl::DeleteRecordFiles(dir.path().string(), "", "M2.rvdf");
    dbl::DeleteRecordFiles(dir.path().string(), "..", "x");
    dbl::DeleteRecordFiles(dir.path().string(), "P1_M2.rvdf/..", "x");
    EXPECT_TRUE(fs::exists(dir.path() / "P1_M2.rvdf"));
    EXPECT_TRUE(fs::exists(dir.path() / "P1_M*x.rvdf"));
    dbl::DeleteRecordFiles(dir.path().string(), "P1", "M*");
    EXPECT_FALSE(fs::exists(dir.path() / "P1_M*x.rvdf"));
}

TEST(Services, ArchiveExtractionRefusalsShowTheLibraryBox) {
    TempDir dir;
    ui::Responder::Reset();
    ui::Responder::PushResult(ui::mrOk);
    ui::Responder::PushResult(ui::mrOk);
    EXPECT_EQ(dbl::ExtractArchive((dir.path() / "data.zip").string(), (dir.path() / "x").string()),
              -1);
    EXPECT_EQ(dbl::ExtractArchive((dir.path() / "data.7Z").string(), (dir.path() / "x").string()),
              -1);
    EXPECT_FALSE(fs::exists(dir.path() / "x"));
    auto shown = ui::Responder::Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].request.caption, "libMorvaDatabase Exception");
    EXPECT_EQ(shown[0].request.text,
              " '" + (dir.path() / "data.zip").string() + "' is not a valid 7z archive.");

    ui::Responder::Reset();
    ui::Responder::PushResult(ui::mrOk);
    const auto deep = (dir.path() / "a" / "b").string();
    EXPECT_EQ(dbl::ExtractArchive((dir.path() / "data.7z").string(), deep), -2);
    shown = ui::Responder::Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.text, " '" + deep +
                                         "' can not be created for decompress 7z archive ( WIn API "
                                         "error code = " +
                                         std::to_string(ENOENT) + ")");
    // A missing archive into a missing folder whose parent exists: the folder is made.
    EXPECT_EQ(dbl::ExtractArchive((dir.path() / "none.7z").string(), (dir.path() / "new").string()),
              0);
    EXPECT_TRUE(fs::is_directory(dir.path() / "new"));
    ui::Responder::Reset();
}

// The library as a host loads it: by path, names looked up one by one.
TEST(Services, TheLibraryFileCarriesItsExportsAndVersion) {
    const std::string lib = std::string(MV_DIST_DIR) + "/libMorvaDatabase.so";
    void* h = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << dlerror();
    const char* names[] = {"DBL_DBInit",
                           "DBL_DBDeinit",
                           "DBL_SetTablesName",
                           "DBL_SetDBPath",
                           "DBL_SetSourceFilesPath",
                           "DBL_SetArchivePath",
                           "DBL_SetArchiveFilePattern",
                           "DBL_FileHandleCallback",
                           "DBL_UiConfig",
                           "DBL_SetOnlineMode",
                           "DBL_IsExportMode",
                           "DBL_DisableImportExport",
                           "DBL_EnableImportExport",
                           "DBL_DBExplorer",
                           "DBL_DBExplorer2R",
                           "DBL_GetLastRecord",
                           "DBL_InsertRecord",
                           "DBL_CreateRecord",
                           "DBL_CreateNew",
                           "DBL_DeleteLastRecord",
                           "DBL_ExecSql",
                           "DBL_GetListFiles",
                           "DBL_GenMD5",
                           "DBL_GetCurrentDateTime",
                           "DBL_GetCurrentDate",
                           "DBL_GetCurrentTime",
                           "GetFileCreatedDateTime",
                           "DBL_GetVersion"};
    EXPECT_EQ(std::size(names), 28u);
    for (const char* n : names) EXPECT_NE(dlsym(h, n), nullptr) << n;
    auto version = reinterpret_cast<const char* (*)()>(dlsym(h, "DBL_GetVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version(), "4.0.0.0");
    auto created =
        reinterpret_cast<const char* (*)(const char*)>(dlsym(h, "GetFileCreatedDateTime"));
    ASSERT_NE(created, nullptr);
    // Version 4.0.0.0: day 0 and second 0.
    EXPECT_STREQ(created(lib.c_str()), "31.12.1999  0:0:0");
    EXPECT_STREQ(created("/nonexistent/file"), "");
    auto init =
        reinterpret_cast<int (*)(const char*, const char*, const char*, const char*, const char*,
                                 const char*, const char*)>(dlsym(h, "DBL_DBInit"));
    EXPECT_EQ(init("/nonexistent", "x.db", "Patient", "Record", "", "", ""), 0);
    dlclose(h);
}

TEST(Services, BeforeInitialisationTheExportsDoNothing) {
    dbl::ResetModule();  // as loaded, whatever an earlier test of this process initialised
    ui::Responder::Reset();
    ui::Responder::SetUnanswered(ui::Responder::Unanswered::Throw);
    EXPECT_TRUE(DBL_DBExplorer(true, "", "", true, true, true).empty());
    const uint8_t* slots = DBL_DBExplorer2R(false, "", "", true, true, true);
    ASSERT_NE(slots, nullptr);
    EXPECT_EQ(std::count(slots, slots + 25600, 0), 25600);
    EXPECT_TRUE(DBL_GetLastRecord().empty());
    DBL_InsertRecord();
    DBL_CreateRecord("P", "M");
    DBL_DeleteLastRecord(0);
    DBL_ExecSql("DROP TABLE Patient");
    DBL_UiConfig("x.ini");
    DBL_DBDeinit();
    DBL_SetOnlineMode(true);
    EXPECT_FALSE(DBL_IsExportMode());
    DBL_DisableImportExport();
    EXPECT_EQ(dbl::Browser(), nullptr);
    EXPECT_TRUE(ui::Responder::Shown().empty());
    ui::Responder::Reset();
}

struct Initialise : Host {};

TEST_F(Initialise, MissingForeignAndIncompleteFilesGiveZero) {
    ui::Responder::SetUnanswered(ui::Responder::Unanswered::Throw);
    EXPECT_EQ(DBL_DBInit(dir.path().c_str(), "missing.db", "Patient", "Record", "", "", ""), 0);
    EXPECT_FALSE(fs::exists(dir.path() / "missing.db"));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(dbl::Browser(), nullptr);

    std::ofstream(dir.path() / "text.db") << std::string(2000, 't');
    db->execute("CREATE TABLE Short (EXPORT TEXT, PID TEXT)");
    const struct {
        const char *file, *patient, *record, *says;
    } cases[] = {{"text.db", "Patient", "Record", "can not be opened"},
                 {"morva.db", "Nobody", "Record", "no table 'Nobody'"},
                 {"morva.db", "Short", "Record", "no column 'NAME'"},
                 {"morva.db", "Patient", "Patient", "no column 'MID'"}};
    for (const auto& c : cases) {
        ui::Responder::Reset();
        ui::Responder::PushResult(ui::mrOk);
        EXPECT_EQ(DBL_DBInit(dir.path().c_str(), c.file, c.patient, c.record, "", "", ""), 0)
            << c.says;
        ASSERT_EQ(Boxes().size(), 1u) << c.says;
        EXPECT_EQ(Boxes()[0].request.caption, "libMorvaDatabase Exception");
        EXPECT_EQ(Boxes()[0].request.text.substr(0, 1), " ");
        EXPECT_NE(Boxes()[0].request.text.find(c.says), std::string::npos)
            << Boxes()[0].request.text;
    }
    EXPECT_EQ(dbl::Browser(), nullptr);

    ui::Responder::Reset();
    Init();
    TRvSQLiteViewDlg* first = dbl::Browser();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(dbl::Waitbar(), nullptr);
    Init();
    EXPECT_EQ(dbl::Browser(), first);  // one browser
    EXPECT_EQ(dbl::State().ResultSlots.size(), 25600u);
}

TEST_F(Initialise, AnotherFileOrTablesMoveTheBrowserToThemAndTheCleanUpIgnoresItsErrors) {
    AddPatient("P1", "Anna");
    Init();
    EXPECT_EQ(Dlg().tabPat.RecordCount(), 1);

    const fs::path other = dir.path() / "other.db";
    {
        sqldb::Database db2(other, sqldb::OpenMode::ReadWriteCreate);
        CreateSchema(db2, "Pat2", "Rec2");
        db2.execute(
            "INSERT INTO Pat2 (EXPORT, PID, NAME) VALUES ('0', 'Q1', 'Quentin'), ('0', 'Q2', "
            "'Rita')");
        db2.execute("INSERT INTO Rec2 (EXPORT, MID, NUMBER, PID) VALUES ('-1', 'N1', '1', 'Q2')");
        // Unconfirmed rows that cannot be deleted: the initialisation goes on all the same.
        db2.execute(
            "CREATE TRIGGER keep BEFORE DELETE ON Rec2 BEGIN SELECT RAISE(ABORT, 'kept'); END");
    }
    ui::Responder::SetUnanswered(ui::Responder::Unanswered::Throw);
    ASSERT_EQ(DBL_DBInit(dir.path().c_str(), "other.db", "Pat2", "Rec2", "", "", ""), 1);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Dlg().tabPat.RecordCount(), 2);
    EXPECT_EQ(Dlg().tabPat.TableName(), "Pat2");
    EXPECT_EQ(Dlg().LiteConnection.file(), other);
    Dlg().tabPat.Last();
    EXPECT_EQ(Dlg().tabRec.RecordCount(), 1);
}
