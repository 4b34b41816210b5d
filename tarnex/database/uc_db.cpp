/*
 * Opens the patient and measurement database, checks its layout before the rest of the program
 * uses it, and hands the checked connection to the Tf_db form that runs the dialogs. Start and
 * load show that form and copy its chosen patient and record back, so the current rows exist both
 * here and in the form. init has to succeed first: without fis_init Start and load return their
 * failure codes, and without a connection delrec returns false. The static row functions work on a
 * connection the caller passes and let sqldb::Error through, while delrec and setrec turn it into
 * false.
 */
#include "uc_db.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "mv_datetime.h"
#include "mv_files.h"
#include "mv_ostrings.h"
#include "sqldb.h"
#include "sys.h"
#include "uf_db.h"

c_trxdb* PatDB = nullptr;

namespace fs = std::filesystem;

namespace {

std::string dateTimeToStr(double v) {
    return dateToStr(v) + " " + timeToStr(v);
}

// Identities are date-time numbers that are looked up by equality: written so they read back
// as the same number.
std::string number(double v) {
    // Seventeen significant digits bring any double back unchanged. With the six digits of a plain
    // %g, 45000.123456 would be written as 45000.1, and no lookup by equality would find its row.
    char t[64];
    std::snprintf(t, sizeof t, "%.17g", v);
    return t;
}

// Columns the program relies on, in the tables' order.
const std::vector<std::string> patientColumns = {"PID", "PIdent",   "Name", "DOB",
                                                 "Sex", "Diagnose", "DID",  "State"};
const std::vector<std::string> recordColumns = {"MID",   "MIdent", "Observer", "Note",
                                                "State", "PID",    "DID",      "Path"};

// Compares by position and without regard to case, so extra columns after the expected ones pass,
// but an inserted or swapped column fails. The size test comes first because the loop indexes have
// up to want.size().
bool hasColumns(sqldb::Database& db, const std::string& table,
                const std::vector<std::string>& want) {
    const auto have = db.tableColumns(table);
    if (have.size() < want.size()) return false;
    for (size_t i = 0; i < want.size(); ++i)
        if (ansiUpperCase(have[i]) != ansiUpperCase(want[i])) return false;
    return true;
}

}  // namespace

c_trxdb::c_trxdb() = default;

// The form goes before the connection: conn_ is a member and is destroyed only after this body, so
// the form can still close its tables on a live connection.
c_trxdb::~c_trxdb() {
    if (fdb_) {
        fdb_->close_tables();
        ui::Free(fdb_);
        fdb_ = nullptr;
    }
}

int32_t c_trxdb::init(const std::string& file, const std::string& datafolder,
                      const std::string& archivefolder) {
    init_result = open_db(file, datafolder, archivefolder);
    return init_result;
}

int32_t c_trxdb::open_db(const std::string& file, const std::string& datafolder,
                         const std::string& archivefolder) {
    try {
        // Emptied before any check, so that after a failed reopen no rows of the former database
        // stay current and Start and load refuse to run.
        actpat = r_patient{};
        actrec = r_record{};
        fis_init = false;
        // The tables are closed while their old connection still exists; the next line destroys
        // it.
        if (fdb_) fdb_->close_tables();
        conn_.reset();
        // Stored before the checks, because the texts for results 2, 3 and 15 name this file.
        dbfile = file;
        archivedir = archivefolder;
        std::error_code ec;
        if (file.empty() || !fs::is_regular_file(sys::pathFromCp1252(file), ec)) return 2;
        // "data" becomes "data/" and "data/" stays as it is. An empty folder stays empty, since a
        // lone "/" would point at the root folder.
        dbdatadir = datafolder.empty() || datafolder.back() == '/' ? datafolder : datafolder + "/";
        if (!dbdatadir.empty()) sys::makePrivateFolders(sys::pathFromCp1252(dbdatadir));
        // Held in a local until the checks pass: each early return below closes the file again and
        // leaves conn_ null.
        auto db = std::make_unique<sqldb::Database>();
        try {
            db->open(sys::pathFromCp1252(file), sqldb::OpenMode::ReadWrite);
            if (!hasColumns(*db, "Patient", patientColumns) ||
                !hasColumns(*db, "Record", recordColumns))
                return 3;
            // The program makes no triggers or views: any in the file would run on the
            // program's own writes and reads.
            if (db->scalar("SELECT count(*) FROM sqlite_schema WHERE type IN ('trigger', 'view')")
                    .value_or("0") != "0")
                return 15;
        } catch (const sqldb::Error& e) {
            // A FIFO, a folder or a link where SQLite opens its journal: refused by name.
            if (std::string_view(e.what()).starts_with("not a plain file: ")) {
                // The test goes by the wording of the message; an sqldb::Error that starts
                // differently is reported as 3.
                refusal = e.what();
                return 16;
            }
            return 3;
        }
        conn_ = std::move(db);
        // The form is created once and reused by later calls, which give it the new connection
        // through its init. If creating it fails, fdb_ stays null and the next call tries again.
        if (!fdb_) {
            try {
                fdb_ = new Tf_db(nullptr);
            } catch (...) {
                conn_.reset();
                return 1;
            }
        }
        // The form opens its tables and removes records of measurements never confirmed.
        if (const int r = fdb_->init(conn_.get(), dbfile, dbdatadir, archivedir); r != 0) {
            conn_.reset();
            return r;
        }
        // Both pointers are public and may have been directed elsewhere, so a successful open
        // points them back at the members.
        pactpat = &actpat;
        pactrec = &actrec;
        fis_init = true;
        return 0;
    } catch (...) {
        conn_.reset();
        fis_init = false;
        return 1;
    }
}

// Being static, it takes the file names from the global PatDB, not from the object whose init
// failed; while PatDB is null the text ends without a name. An unlisted number gives just itself
// and the colon, as in "42: ".
std::string c_trxdb::errortxt(int32_t nr) {
    std::string t;
    switch (nr) {
        case 0:
            t = "OK";
            break;
        case 1:
            t = "Error creating form for DB";
            break;
        case 2:
            t = "Databasefile not exists: " + (PatDB ? PatDB->dbfile : std::string());
            break;
        case 3:
            t = "No connection to database:" + (PatDB ? PatDB->dbfile : std::string());
            break;
        case 10:
            t = "Database: Cancel loading";
            break;
        case 11:
            t = "Database: Cancel starting";
            break;
        case 12:
            t = "Database: Exception load";
            break;
        case 13:
            t = "Database: Exception start";
            break;
        case 14:
            t = "Database: no valid values";
            break;
        case 15:
            t = "Database refused: the file holds triggers or views this program does not make: " +
                (PatDB ? PatDB->dbfile : std::string());
            break;
        case 16:
            t = "Database refused: " + (PatDB ? PatDB->refusal : std::string());
            break;
        case 100:
            t = "Archive form error";
            break;
        case 101:
            t = "Error with Archive destination path";
            break;
        case 102:
            t = "Archiving canceled";
            break;
        case 103:
            t = "Error writing DBT-file";
            break;
        case 104:
            t = "Error reading DBT-file";
            break;
        case 105:
            t = "Error creating last_archive.log";
            break;
        case 106:
            t = "Exception writing last_archive.log";
            break;
        case 107:
            t = "Error writing the archive";
            break;
        case 108:
            t = "Record path is no plain file name";
            break;
        case 200:
            t = "Error during import, measure exists";
            break;
        case 201:
            t = "Error during import, no DBT-file found";
            break;
        case 202:
            t = "Error during import, archive refused";
            break;
        default:
            break;
    }
    return std::to_string(nr) + ": " + t;
}

std::string c_trxdb::readstr(int32_t n) const {
    switch (n) {
        case 1:
            return dbfile;
        case 2:
            return dbdatadir;
        case 3:
            return archivedir;
        case 4: {
            // "/srv/db/x.db" gives "/srv/db/". A bare "x.db" has no parent folder and gives an
            // empty text, not "/".
            const std::string folder = std::filesystem::path(dbfile).parent_path().string();
            return folder.empty() ? folder : folder + "/";
        }
        case 5:
            // Only a plain name forms file names (a database file can come from elsewhere).
            return pactrec && Tf_db::plain_path(pactrec->path) ? dbdatadir + pactrec->path
                                                               : std::string();
        default:
            return {};
    }
}

int32_t c_trxdb::Start() {
    if (!fdb_ || !fis_init) return 13;
    // The rows are copied back whatever the result, so after a cancelled dialog too they match
    // those of the form. load does the same with the other flag and failure code.
    const int32_t r = fdb_->start(true);
    actpat = fdb_->actpat;
    actrec = fdb_->actrec;
    return r;
}

int32_t c_trxdb::load() {
    if (!fdb_ || !fis_init) return 12;
    const int32_t r = fdb_->start(false);
    actpat = fdb_->actpat;
    actrec = fdb_->actrec;
    return r;
}

// Clears the members themselves; rows that pactpat or pactrec were directed to elsewhere keep
// their values.
void c_trxdb::clear_patrec() {
    actpat = r_patient{};
    actrec = r_record{};
    if (fdb_) {
        fdb_->actpat = actpat;
        fdb_->actrec = actrec;
    }
}

// The values follow the numbered placeholders, not the order of the fields in r_patient, so a new
// column has to be added at the same place in both lists. The unsigned state is widened to 64
// bits, which keeps 4294967295 positive.
void c_trxdb::insert_patient(sqldb::Database& c, const r_patient& p) {
    c.execute(
        "INSERT INTO Patient (PID, PIdent, Name, DOB, Sex, Diagnose, DID, State) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
        {p.PID, p.ident, p.Name, p.DOB, p.sex, p.diag, p.DID, static_cast<int64_t>(p.state)});
}

void c_trxdb::insert_record(sqldb::Database& c, const r_record& r) {
    c.execute(
        "INSERT INTO Record (MID, MIdent, Observer, Note, State, PID, DID, Path) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
        {r.MID, r.ident, r.observer, r.note, static_cast<int64_t>(r.state), r.PID, r.DID, r.path});
}

// Compares floating-point numbers for equality, so pid has to be the very double that was stored,
// not one read from a shortened text.
bool c_trxdb::has_patient(sqldb::Database& c, double pid) {
    return c.scalar("SELECT count(*) FROM Patient WHERE PID = ?1", {pid}).value_or("0") != "0";
}

bool c_trxdb::has_record(sqldb::Database& c, double mid) {
    return c.scalar("SELECT count(*) FROM Record WHERE MID = ?1", {mid}).value_or("0") != "0";
}

int64_t c_trxdb::delete_record(sqldb::Database& c, double mid) {
    return c.execute("DELETE FROM Record WHERE MID=?1", {mid});
}

// False covers a closed database, an SQL error and an identifier without a row alike. The current
// record in memory stays, even when it is the one deleted.
bool c_trxdb::delrec(double mid) {
    if (!conn_) return false;
    try {
        return delete_record(*conn_, mid) > 0;
    } catch (const sqldb::Error&) {
        return false;
    }
}

// Updates an existing row by its MID and never inserts one. An SQL error returns before the
// current record is touched, so memory does not run ahead of the file.
bool c_trxdb::setrec(const r_record& rec) {
    bool stored = false;
    if (conn_) {
        try {
            stored = conn_->execute(
                         "UPDATE Record SET MIdent=?1, Observer=?2, Note=?3, State=?4, PID=?5, "
                         "DID=?6, Path=?7 WHERE MID=?8",
                         {rec.ident, rec.observer, rec.note, static_cast<int64_t>(rec.state),
                          rec.PID, rec.DID, rec.path, rec.MID}) > 0;
        } catch (const sqldb::Error&) {
            return false;
        }
    }
    // The current record takes the change even when no database is open or no row matched, and
    // that counts as stored. Callers may pass *pactrec itself, which needs no copy.
    if (pactrec && rec.MID == pactrec->MID) {
        if (pactrec != &rec) *pactrec = rec;
        stored = true;
    }
    return stored;
}

// Expects pactpat and pactrec to be set. Each identity is written twice, as a readable date and as
// a full number; read_fileheader uses just the number, because the date text cannot give back the
// exact double.
void c_trxdb::write_fileheader(o_header& h) const {
    const r_patient& p = *pactpat;
    const r_record& r = *pactrec;
    h.add("PID", dateTimeToStr(r.PID));
    h.add("PIfloat", number(r.PID));
    h.add("Pident", p.ident);
    h.add("name", p.Name);
    h.add("dob", p.DOB);
    h.add("sex", p.sex);
    h.add("diag", p.diag);
    h.add("Mident", r.ident);
    h.add("MID", dateTimeToStr(r.MID));
    h.add("MIfloat", number(r.MID));
    h.add("observer", r.observer);
    h.add("note", r.note);
    h.add("messdat", readstr(5));
}

// Looks the items up in the order write_fileheader adds them, with position passed through each
// call. position is all the caller can get back, so a change to the order has to be made in both
// methods.
void c_trxdb::read_fileheader(const o_header& h, int& position) const {
    r_patient p;
    r_record r;
    p.PID = h.get_value(position, "PIfloat");
    h.get_string(position, "Pident", p.ident);
    h.get_string(position, "name", p.Name);
    h.get_string(position, "dob", p.DOB);
    h.get_string(position, "sex", p.sex);
    h.get_string(position, "diag", p.diag);
    h.get_string(position, "Mident", r.ident);
    r.MID = h.get_value(position, "MIfloat");
    h.get_string(position, "observer", r.observer);
    h.get_string(position, "note", r.note);
}
