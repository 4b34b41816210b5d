// The import of an archived measurement into the program's database, as the import window runs
// it for each archive ticked: the archive unpacked by libUtilvo into the import's private
// folder, its item file read, its record checked and added with its patient, its files moved
// into the data folder. The first byte chooses what the rest is: even, the archive's bytes;
// odd, since the archive reader's checked headers turn away nearly every mutation, the files a
// genuine archive is written of: name (1-byte length, bytes), content (2-byte length, little
// endian, bytes). Whatever the archive, the import's folder is left empty, a refused archive
// stays and adds no record, and nothing is written outside the data folder.
#include <archive_entry.h>

#include <filesystem>

#include "craft7z.h"
#include "fuzz_support.h"
#include "libutilvo.h"
#include "tarnex_db.h"
#include "tarnex_env.h"
#include "uf_7z.h"
#include "uf_db.h"
#include "uf_import.h"

namespace fs = std::filesystem;

namespace {

const fs::path& dbFile() {
    static const fs::path f = fuzz::workDir() / "TRX.rdb";
    return f;
}
const fs::path& data() {
    static const fs::path f = fuzz::workDir() / "Data";
    return f;
}
const fs::path& archives() {
    static const fs::path f = fuzz::workDir() / "Archives";
    return f;
}

// The program's database, empty, opened afresh.
Tf_db& openDb() {
    std::error_code ec;
    fs::remove_all(data(), ec);
    fuzz::writeSchema(dbFile());
    c_trxdb& db = fuzz::programDb();
    if (db.init(dbFile().string(), data().string(), archives().string()) != 0) std::abort();
    return *db.form();
}

std::string records() {
    sqldb::Database db(dbFile(), sqldb::OpenMode::ReadOnly);
    return db.scalar("SELECT count(*) FROM Record").value_or("");
}

std::vector<Crafted7z> decode(std::string_view b) {
    std::vector<Crafted7z> list;
    fuzz::Reader in(b);
    while (in.more() && list.size() < 16) {
        Crafted7z e;
        e.name = in.text();
        const size_t n = in.byte();
        e.data = in.bytes(n | size_t(in.byte()) << 8);
        list.push_back(std::move(e));
    }
    return list;
}

}  // namespace

void fuzzInit() {
    tarnexSettings();
    ::setenv("UTV_7Z_TIME_LIMIT_MS", "3000", 1);
    fs::create_directories(archives());
}

void fuzzSeeds(const fs::path& dir) {
    // A measurement archived as the archive window packs one: its item file written by the
    // window, its files beside it, packed by libUtilvo.
    Tf_db& f = openDb();
    r_patient p{45000.25, "M\xFCller", "01.02.1960", "m", "P-1", "none", "D1", 8};
    r_record r;
    r.MID = 45000.5;
    r.PID = p.PID;
    r.ident = "M-1";
    r.DID = "D1";
    r.state = 4 + 8;
    r.path = "PID" + Tf_db::PID2str(r.PID) + "_MID" + Tf_db::PID2str(r.MID);
    Tf_7z w(nullptr, &f);
    if (w.write_dbt(p, r) != 0) std::abort();
    const fs::path stage = fuzz::workDir() / "stage";
    fs::create_directories(stage);
    fs::rename(data() / (r.path + Tf_db::ext_dbt), stage / (r.path + Tf_db::ext_dbt));
    fuzz::writeFile(stage / (r.path + ".trx"), "block file");
    fuzz::writeFile(stage / (r.path + ".trx.tc"), "time course");
    const fs::path arc = fuzz::workDir() / "seed.7z";
    if (UTV_7zCompress(stage.c_str(), arc.c_str(), 0, false) != UTV_OK) std::abort();
    fuzz::seed(dir, "measurement.7z", '\0' + fuzz::readFile(arc));
    std::string files = "\1";
    for (const auto& e : fs::directory_iterator(stage)) {
        const std::string name = e.path().filename().string(), bytes = fuzz::readFile(e.path());
        files += char(name.size()) + name;
        files += char(bytes.size() & 0xFF);
        files += char(bytes.size() >> 8);
        files += bytes;
    }
    fuzz::seed(dir, "measurement.files", files);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data_, size_t size) {
    if (size == 0) return 0;
    Tf_db& f = openDb();
    const fs::path arc = archives() / "input.7z";
    const std::string_view rest(reinterpret_cast<const char*>(data_) + 1, size - 1);
    if (data_[0] % 2 == 0) {
        fuzz::writeFile(arc, rest);
    } else {
        fs::remove(arc);
        craft7z(arc, decode(rest));
    }
    Tf_import& im = *f.f_import;
    im.tmpdir = (data() / "tmp").string() + "/";
    fs::create_directories(im.tmpdir);
    const int rc = im.do_it(archives().string() + "/", arc.filename().string());
    if (!fs::is_empty(im.tmpdir)) std::abort();
    if (rc != 0 && (!fs::exists(arc) || records() != "0")) std::abort();
    for (const auto& e : fs::directory_iterator(fuzz::workDir()))
        if (e.path() != dbFile() && e.path() != data() && e.path() != archives() &&
            e.path().filename().string().rfind("TRX.rdb", 0) != 0)
            std::abort();
    for (const auto& e : fs::directory_iterator(archives()))
        if (e.path() != arc) std::abort();
    return 0;
}
