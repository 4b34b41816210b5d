#include "uc_db.h"

#include <cstdio>
#include <filesystem>

#include "mv_datetime.h"
#include "mv_files.h"
#include "mv_ostrings.h"

c_trxdb* PatDB = nullptr;

namespace {

std::string dateTimeToStr(double v) { return dateToStr(v) + " " + timeToStr(v); }

std::string number(double v) {
    char t[64];
    std::snprintf(t, sizeof t, "%.10g", v);
    return t;
}

}  // namespace

std::string c_trxdb::readstr(int32_t n) const {
    switch (n) {
        case 1: return dbfile;
        case 2: return dbdatadir;
        case 3: return archivedir;
        case 4: {
            const std::string folder = std::filesystem::path(dbfile).parent_path().string();
            return folder.empty() ? folder : folder + "/";
        }
        case 5: return dbdatadir + (pactrec ? pactrec->path : std::string());
        default: return {};
    }
}

bool c_trxdb::setrec(const r_record& rec) {
    if (!pactrec || rec.MID != pactrec->MID) return false;
    *pactrec = rec;
    return true;
}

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
