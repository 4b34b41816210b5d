#pragma once
// The database facade: the current patient and measurement record, the names of the current
// measurement's files and the patient and record items of measurement file headers.

#include <cstdint>
#include <string>

class o_header;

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
    c_trxdb() = default;

    r_patient actpat;
    r_record actrec;
    r_patient* pactpat = &actpat;
    r_record* pactrec = &actrec;
    std::string dbfile, dbdatadir, archivedir;

    // 1 database file, 2 data folder, 3 archive folder, 4 folder of the database file,
    // 5 the base of every file of the current measurement; another number empty.
    std::string readstr(int32_t number) const;
    // Stores the record row of rec's MID; true when stored.
    bool setrec(const r_record& rec);
    void write_fileheader(o_header& header) const;
    // Reads the items into a temporary patient and record; the current rows stay.
    void read_fileheader(const o_header& header, int& position) const;
};

extern c_trxdb* PatDB;
