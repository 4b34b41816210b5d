#pragma once
// The tests' host: a temporary run folder with one SQLite file of text columns, the library
// initialised on it, and the browser driven through the form layer's responder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RvSQLiteViewDlg.h"
#include "libmorvadatabase.h"
#include "sqldb.h"
#include "temp_dir.h"
#include "ui.h"

namespace dbltest {

namespace fs = std::filesystem;

struct TempDir : mvtest::TempDir {
    TempDir() : mvtest::TempDir("dbl_test") {}
};

inline void CreateSchema(sqldb::Database& db, const std::string& patient = "Patient",
                         const std::string& record = "Record") {
    db.execute("CREATE TABLE " + sqldb::quoteIdentifier(patient) +
               " (EXPORT TEXT, PID TEXT, NAME TEXT, DATEBIRTH TEXT, SEX TEXT, IDENT TEXT, "
               "DIAGNOSIS TEXT)");
    db.execute(
        "CREATE TABLE " + sqldb::quoteIdentifier(record) +
        " (EXPORT TEXT, MID TEXT, NUMBER TEXT, DATE TEXT, OBSERVER TEXT, IDENT TEXT, NOTE TEXT, "
        "PID TEXT, PATH TEXT)");
}

struct Host : ::testing::Test {
    TempDir dir;
    fs::path dbFile = dir.path() / "morva.db";
    fs::path source = dir.path() / "rvdf";
    std::string patient = "Patient", record = "Record";
    std::unique_ptr<sqldb::Database> db;

    void SetUp() override {
        // Each test begins with the library as a host finds it at load.
        dbl::ResetModule();
        ui::Responder::Reset();
        // An earlier test's scripted answers leave the responder aborting on a dialog it did
        // not foresee; a fresh host gives unscripted dialogs their default answer.
        ui::Responder::SetUnanswered(ui::Responder::Unanswered::DefaultAnswer);
        fs::create_directories(source);
        db = std::make_unique<sqldb::Database>(dbFile, sqldb::OpenMode::ReadWriteCreate);
        CreateSchema(*db, patient, record);
    }
    void TearDown() override { ui::Responder::Reset(); }

    void AddPatient(const std::string& pid, const std::string& name,
                    const std::string& mark = "0") {
        db->execute(
            "INSERT INTO " + sqldb::quoteIdentifier(patient) + " VALUES (?, ?, ?, ?, ?, ?, ?)",
            {mark, pid, name, "01-02-70", "m", "ident " + name, "diag " + name});
    }
    void AddRecord(const std::string& pid, const std::string& mid, const std::string& number,
                   const std::string& mark = "0") {
        db->execute(
            "INSERT INTO " + sqldb::quoteIdentifier(record) + " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {mark, mid, number, "01-01-26 10:00:00", "obs", "rid", "note", pid,
             source.string() + "/" + pid + "_" + mid});
    }
    std::string Scalar(const std::string& sql, const sqldb::Params& p = {}) {
        return db->scalar(sql, p).value_or("");
    }
    int Count(const std::string& table, const std::string& where = "1",
              const sqldb::Params& p = {}) {
        return std::stoi(
            Scalar("SELECT count(*) FROM " + sqldb::quoteIdentifier(table) + " WHERE " + where, p));
    }

    // Initialises the library on the fixture and gives it a layout file of the test's own.
    void Init() {
        ASSERT_EQ(DBL_DBInit(dir.path().c_str(), "morva.db", patient.c_str(), record.c_str(),
                             source.c_str(), (dir.path() / "archive").c_str(), "*.rvdf;*.rawvo;"),
                  1);
        DBL_UiConfig((dir.path() / "layout.ini").c_str());
    }
    TRvSQLiteViewDlg& Dlg() { return *dbl::Browser(); }

    // Shows the browser; fill drives it while it is modal.
    std::vector<std::string> Explore(bool online, std::function<void(TRvSQLiteViewDlg&)> fill) {
        ui::Responder::Push(ui::DialogAnswer::Form(
            ui::mrNone, [fill](ui::TForm& f) { fill(dynamic_cast<TRvSQLiteViewDlg&>(f)); }));
        return DBL_DBExplorer(online, "", "", true, true, true);
    }

    // The message boxes shown since the last reset.
    static std::vector<ui::DialogRecord> Boxes() {
        std::vector<ui::DialogRecord> out;
        for (auto& r : ui::Responder::Shown())
            if (r.request.kind == ui::DialogKind::Message) out.push_back(r);
        return out;
    }
};

inline std::vector<uint8_t> ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

inline void WriteBytes(const fs::path& p, const std::vector<uint8_t>& b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

}  // namespace dbltest
