#pragma once
// The program's database for the database and import targets: an empty file of the schema of
// the source tree (in small pages), opened as the program opens its database.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "sqldb.h"
#include "uc_db.h"

namespace fuzz {

inline const std::string& dbSchema() {
    static const std::string schema = [] {
        std::ifstream in(std::string(MV_SOURCE_DIR) + "/tarnex/database/TRX.sql");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }();
    return schema;
}

inline void writeSchema(const std::filesystem::path& file) {
    std::filesystem::remove(file);
    sqldb::Database db(file, sqldb::OpenMode::ReadWriteCreate);
    db.execute("PRAGMA page_size = 512");
    db.executeScript(dbSchema());
}

// One database object for the run, as the program keeps one: its window is made once.
inline c_trxdb& programDb() {
    static c_trxdb db;
    PatDB = &db;
    return db;
}

}  // namespace fuzz
