#pragma once
// A thin RAII layer over the SQLite C API. Values always travel as bound parameters; names of
// tables and columns that come from configuration go through quoteIdentifier. Every failure
// raises sqldb::Error with SQLite's code and message.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sqldb {

class Error : public std::runtime_error {
  public:
    Error(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    // SQLite's primary or extended result code; -1 for a refusal of this layer.
    int code() const { return code_; }
    // The database is held by another connection or program (its busy wait ran out).
    bool busy() const;

  private:
    int code_;
};

struct Null {
    bool operator==(const Null&) const = default;
};
using Value = std::variant<Null, int64_t, double, std::string, std::vector<uint8_t>>;
// Positional parameters: the first value binds "?1" (or the first "?").
using Params = std::vector<Value>;

// The name as an SQLite identifier in double quotes, inner quotes doubled. A name holding a zero
// byte, or an empty name, is refused.
std::string quoteIdentifier(std::string_view name);

enum class OpenMode {
    ReadOnly,
    ReadWrite,        // the file must exist
    ReadWriteCreate,  // creates a missing file
};

class Statement {
  public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Index 1 is the first parameter.
    Statement& bind(int index, const Value& value);
    Statement& bindAll(const Params& params);
    int parameterCount() const;

    // Runs one step; true while a row is available.
    bool step();
    // Runs the statement to its end and returns the rows it changed.
    int64_t run();
    // Ready to run again; bindings are cleared.
    void reset();

    int columnCount() const;
    std::string columnName(int column) const;
    bool isNull(int column) const;
    // NULL reads as an empty text; a REAL as a text that reads back as the same number.
    std::string text(int column) const;
    std::optional<std::string> optionalText(int column) const;
    int64_t int64(int column) const;
    double real(int column) const;
    std::vector<uint8_t> blob(int column) const;

  private:
    friend class Database;
    Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    void check(int rc) const;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

struct Rows {
    std::vector<std::string> columns;
    std::vector<std::vector<std::optional<std::string>>> rows;  // nullopt for NULL
};

class Database {
  public:
    Database() = default;
    Database(const std::filesystem::path& file, OpenMode mode);
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // Opens the file and reads its schema once, so that a file that is no database is refused
    // here and not at the first statement.
    void open(const std::filesystem::path& file, OpenMode mode);
    void close() noexcept;
    bool isOpen() const { return db_ != nullptr; }
    const std::filesystem::path& file() const { return file_; }

    // One statement; text after it other than blanks and comments is refused.
    Statement prepare(std::string_view sql);
    // Prepares, binds and runs one statement; the rows it changed.
    int64_t execute(std::string_view sql, const Params& params = {});
    // Runs a text of several statements without values (for schema scripts and statements a
    // caller owns outright).
    void executeScript(const std::string& sql);
    // All rows of one query, every column as text.
    Rows query(std::string_view sql, const Params& params = {});
    // The first column of the first row, or nullopt without a row or for NULL.
    std::optional<std::string> scalar(std::string_view sql, const Params& params = {});

    int64_t lastInsertRowid() const;
    void setBusyTimeout(int milliseconds);

    bool tableExists(std::string_view table);
    // Column names of the table in their declared order; empty for a missing table.
    std::vector<std::string> tableColumns(std::string_view table);

    sqlite3* handle() const { return db_; }

  private:
    void requireOpen() const;
    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
};

// Begins on construction, rolls back on destruction unless committed.
class Transaction {
  public:
    explicit Transaction(Database& db);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    void commit();

  private:
    Database& db_;
    bool done_ = false;
};

}  // namespace sqldb
