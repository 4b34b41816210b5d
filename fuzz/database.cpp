// A database file the user chooses in the settings ("*.rdb"), opened as the program's database:
// the check of its tables, columns, triggers and views, the removal of records left temporary,
// then every patient row and the records of each read as the database window reads them. The
// first byte chooses what the rest is: even, the file's bytes; odd, rows written into a file of
// the program's own schema: table (1 byte: even Patient, odd Record), then for each of the
// table's eight columns a kind (1 byte: null, integer, real, text, blob) and its value (8 bytes
// little endian, or a 1-byte length and the bytes).
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "fuzz_support.h"
#include "sqldb.h"
#include "tarnex_db.h"
#include "tarnex_env.h"
#include "uc_db.h"
#include "uf_db.h"

namespace fs = std::filesystem;

namespace {

using fuzz::writeSchema;

const fs::path& dbFile() {
    static const fs::path f = fuzz::workDir() / "TRX.rdb";
    return f;
}

void writeRows(std::string_view b) {
    writeSchema(dbFile());
    sqldb::Database db(dbFile(), sqldb::OpenMode::ReadWrite);
    fuzz::Reader in(b);
    for (int rows = 0; in.more() && rows < 64; ++rows) {
        const bool patient = in.byte() % 2 == 0;
        sqldb::Params values;
        for (int c = 0; c < 8; ++c) {
            const uint8_t kind = in.byte() % 5;
            uint64_t n = 0;
            if (kind == 1 || kind == 2)
                for (int i = 0; i < 8; ++i) n |= uint64_t(in.byte()) << (8 * i);
            double real = 0;
            std::memcpy(&real, &n, sizeof real);
            switch (kind) {
                case 0:
                    values.emplace_back(sqldb::Null{});
                    break;
                case 1:
                    values.emplace_back(int64_t(n));
                    break;
                case 2:
                    values.emplace_back(real);
                    break;
                case 3:
                    values.emplace_back(in.text());
                    break;
                default: {
                    const std::string t = in.text();
                    values.emplace_back(std::vector<uint8_t>(t.begin(), t.end()));
                }
            }
        }
        db.execute(patient ? "INSERT INTO Patient VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"
                           : "INSERT INTO Record VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                   values);
    }
}

}  // namespace

void fuzzInit() {
    tarnexSettings();
    if (fuzz::dbSchema().empty()) std::abort();
}

void fuzzSeeds(const fs::path& dir) {
    // A patient with two measurements and one left temporary, written by the program's own
    // row writers; as a file and as rows.
    writeSchema(dbFile());
    {
        sqldb::Database db(dbFile(), sqldb::OpenMode::ReadWrite);
        r_patient p{45000.25, "M\xFCller", "01.02.1960", "m", "P-1", "none", "D1", 1};
        c_trxdb::insert_patient(db, p);
        for (int k = 0; k < 3; ++k) {
            r_record r;
            r.MID = 45000.5 + k;
            r.PID = p.PID;
            r.ident = "M-" + std::to_string(k);
            r.DID = "D1";
            r.path = k == 2 ? c_trxdb::tempid
                            : "PID" + Tf_db::PID2str(r.PID) + "_MID" + Tf_db::PID2str(r.MID);
            r.state = uint32_t(k);
            c_trxdb::insert_record(db, r);
        }
    }
    fuzz::seed(dir, "database.rdb", '\0' + fuzz::readFile(dbFile()));
    std::string rows = "\1";
    const auto real = [&](double v) {
        uint64_t n = 0;
        std::memcpy(&n, &v, sizeof n);
        rows += '\2';
        for (int i = 0; i < 8; ++i) rows += char(n >> (8 * i));
    };
    const auto text = [&](const std::string& t) {
        rows += '\3';
        rows += char(t.size());
        rows += t;
    };
    const auto integer = [&](uint64_t n) {
        rows += '\1';
        for (int i = 0; i < 8; ++i) rows += char(n >> (8 * i));
    };
    rows += '\0';  // a patient
    real(45000.25);
    for (const char* t : {"P-1", "Name", "01.02.1960", "f", "diag", "D1"}) text(t);
    integer(0);
    rows += '\1';  // its record
    real(45000.5);
    for (const char* t : {"M-1", "obs", "note"}) text(t);
    integer(4);
    real(45000.25);
    text("D1");
    text("PID" + Tf_db::PID2str(45000.25) + "_MID" + Tf_db::PID2str(45000.5));
    fuzz::seed(dir, "rows", rows);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        if (data[0] % 2 == 0)
            fuzz::writeFile(dbFile(), rest);
        else
            writeRows(rest);
    } catch (const sqldb::Error&) {
        return 0;  // rows the program's schema does not take
    }
    c_trxdb& db = fuzz::programDb();
    if (db.init(dbFile().string(), (fuzz::workDir() / "Data").string(),
                (fuzz::workDir() / "Archives").string()) == 0) {
        Tf_db& f = *db.form();
        for (int i = 0; i < std::min(f.tabPat.RecordCount(), 64); ++i) {
            f.tabPat.MoveTo(i);
            r_patient p;
            (void)f.getpat(p);
            (void)Tf_db::PID2str(p.PID);
            for (int k = 0; k < std::min(f.tabRec.RecordCount(), 64); ++k) {
                f.tabRec.MoveTo(k);
                r_record r;
                if (f.getrec(r, f.tabRec)) {
                    f.make_current();
                    (void)db.readstr(5);
                }
            }
        }
    }
    return 0;
}
