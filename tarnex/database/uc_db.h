#pragma once
// The database facade: the current patient and measurement record, the names of the current
// measurement's files and the patient and record items of measurement file headers.

#include <cstdint>
#include <memory>
#include <string>

class o_header;
class Tf_db;
namespace sqldb {
class Database;
}

struct r_patient {
    double PID = 0;
    std::string Name, DOB, sex, ident, diag, DID;
    uint32_t state = 0;
};

struct r_record {
    double MID = 0;
    double PID = 0;
    std::string ident, observer, note, DID, path;
    uint32_t state = 0;
};

class c_trxdb {
  public:
    c_trxdb();
    ~c_trxdb();
    c_trxdb(const c_trxdb&) = delete;
    c_trxdb& operator=(const c_trxdb&) = delete;

    // The Path of a record whose measurement is not yet confirmed.
    static inline const std::string tempid = "08154711";

    r_patient actpat;
    r_record actrec;
    r_patient* pactpat = &actpat;
    r_record* pactrec = &actrec;
    std::string dbfile, dbdatadir, archivedir;
    // Why the last init refused the file (16).
    std::string refusal;

    // Opens the database file: 0, 2 when the file does not exist, 3 when it cannot be opened
    // or lacks the tables "Patient" and "Record" with their columns, 15 when it holds triggers
    // or views (the program makes none), 16 when something beside it that SQLite opens (its
    // journal, say) is no plain file (`refusal` names it), 1 on any other failure.
    // The data folder (created when missing) is kept with a trailing separator; records left
    // temporary by an earlier run are removed.
    int32_t init(const std::string& file, const std::string& datafolder,
                 const std::string& archivefolder);
    bool is_init() const { return fis_init; }
    // The result of the last init (0 when the database is open).
    int32_t init_result = 2;
    // The record dialogs: a new measurement's record (Start) or an existing one (load).
    // 0 with the chosen patient and record current; 10/11 cancelled, 12/13 failed, 14 no
    // valid row.
    int32_t Start();
    int32_t load();
    // The hidden database form (after a successful init).
    Tf_db* form() const { return fdb_; }
    // Empties the current patient and record.
    void clear_patrec();
    // The number, ": " and the text of a result.
    static std::string errortxt(int32_t number);
    std::string aktmessdat() const { return readstr(5); }

    // 1 database file, 2 data folder, 3 archive folder, 4 folder of the database file,
    // 5 the base of every file of the current measurement (empty unless the record's Path is
    // a plain name); another number empty.
    std::string readstr(int32_t number) const;
    // Stores the record row of rec's MID (in the open database, and as the current record
    // when it is that one); true when stored.
    bool setrec(const r_record& rec);
    // Deletes the record row of that identifier; true when one was deleted.
    bool delrec(double mid);
    void write_fileheader(o_header& header) const;
    // The rows of a connection: a patient or a record row with every column of theirs added,
    // whether a patient or record row of that identifier is there, a record row deleted (the
    // number of rows deleted).
    static void insert_patient(sqldb::Database& c, const r_patient& p);
    static void insert_record(sqldb::Database& c, const r_record& r);
    static bool has_patient(sqldb::Database& c, double pid);
    static bool has_record(sqldb::Database& c, double mid);
    static int64_t delete_record(sqldb::Database& c, double mid);
    // Reads the items into a temporary patient and record; the current rows stay.
    void read_fileheader(const o_header& header, int& position) const;

  private:
    std::unique_ptr<sqldb::Database> conn_;
    Tf_db* fdb_ = nullptr;
    bool fis_init = false;
    int32_t open_db(const std::string& file, const std::string& datafolder,
                    const std::string& archivefolder);
};

extern c_trxdb* PatDB;
