/*
 * Wraps SQLite connections, prepared statements and transactions in owning objects that turn
 * result codes into exceptions. Database::open examines the file on disk, then opens it through a
 * registered VFS that checks the files SQLite opens later. The query helpers go through prepare,
 * whose Statement owns the compiled statement and borrows the connection; Transaction sends its
 * commands through executeScript. A refusal inside the VFS can reach the caller only as a result
 * code, so the file name waits in a thread-local string until the error path on the same thread
 * adds it to the message.
 */
#include "sqldb.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "sys.h"

namespace sqldb {

namespace {

// The file beside a database that was refused last on this thread (see plainOpen).
thread_local std::string refusedFile;

// The message of a failure, naming the file beside the database that was refused, if any.
std::string withRefused(std::string message) {
    if (refusedFile.empty()) return message;
    // The exchange empties the name, so a later, unrelated failure on this thread does not report
    // it again.
    return "not a plain file: " + std::exchange(refusedFile, {}) + " (" + message + ")";
}

// The connection supplies a more exact code and text than rc. Without one, as after a Statement
// was moved from, rc is all there is.
[[noreturn]] void fail(sqlite3* db, int rc) {
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw Error(db ? sqlite3_extended_errcode(db) : rc, withRefused(message));
}

// The system's own file layer with one difference: a file SQLite opens beside a database (its
// journal, its write-ahead log, a statement journal) is opened only when it is a plain file or
// absent. A FIFO or a device there would hold the program at the next write, and at every start
// after; a link there could write elsewhere.
sqlite3_vfs* baseOf(sqlite3_vfs* vfs) {
    // SQLite passes the wrapper to each method, and the base needs its own object back, because it
    // may keep data of its own in its pAppData.
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

int plainOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags,
              int* outFlags) {
    // SQLite passes a null name for temporary files, which have no path to check. The main
    // database is left to Database::open.
    if (name && !(flags & SQLITE_OPEN_MAIN_DB) && !sys::plainOrAbsent(name)) {
        refusedFile = name;
        // SQLite closes a file whose pMethods is set even after a failed open; null tells it there
        // is nothing to close.
        file->pMethods = nullptr;
        return SQLITE_CANTOPEN;
    }
    // The base fills in the file object, so later reads and writes go straight to its methods and
    // not through this wrapper.
    return baseOf(vfs)->xOpen(baseOf(vfs), name, file, flags, outFlags);
}

class PlainFiles {
  public:
    PlainFiles() {
        // Registers the built-in VFS objects, so that the lookup below finds a default. Repeated
        // calls do nothing.
        sqlite3_initialize();
        sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
        // One name per copy of this unit in the process (the program and a library each link
        // one), removed with it.
        name_ = "mv-plain-" + std::to_string(reinterpret_cast<uintptr_t>(this));
        // The copy also takes over the base's file object size and path limit, which must match
        // because the base opens the files.
        vfs_ = *base;
        // Only the methods up to version 3 are forwarded below, so a newer base is presented as
        // version 3 and SQLite does not call the later ones.
        vfs_.iVersion = std::min(base->iVersion, 3);
        vfs_.pNext = nullptr;
        // Points into name_, which must therefore be complete here and stay unchanged while the
        // VFS is registered.
        vfs_.zName = name_.c_str();
        vfs_.pAppData = base;
        vfs_.xOpen = plainOpen;
        // Each method needs a forwarder: a pointer merely copied from the base would be called
        // with the wrapper, whose pAppData is not what the base expects. The lambdas capture
        // nothing, which lets them convert to C function pointers.
        vfs_.xDelete = [](sqlite3_vfs* v, const char* n, int sync) {
            return baseOf(v)->xDelete(baseOf(v), n, sync);
        };
        vfs_.xAccess = [](sqlite3_vfs* v, const char* n, int f, int* out) {
            return baseOf(v)->xAccess(baseOf(v), n, f, out);
        };
        vfs_.xFullPathname = [](sqlite3_vfs* v, const char* n, int size, char* out) {
            return baseOf(v)->xFullPathname(baseOf(v), n, size, out);
        };
        vfs_.xDlOpen = [](sqlite3_vfs* v, const char* n) {
            return baseOf(v)->xDlOpen(baseOf(v), n);
        };
        vfs_.xDlError = [](sqlite3_vfs* v, int size, char* out) {
            baseOf(v)->xDlError(baseOf(v), size, out);
        };
        vfs_.xDlSym = [](sqlite3_vfs* v, void* h, const char* n) {
            return baseOf(v)->xDlSym(baseOf(v), h, n);
        };
        vfs_.xDlClose = [](sqlite3_vfs* v, void* h) { baseOf(v)->xDlClose(baseOf(v), h); };
        vfs_.xRandomness = [](sqlite3_vfs* v, int size, char* out) {
            return baseOf(v)->xRandomness(baseOf(v), size, out);
        };
        vfs_.xSleep = [](sqlite3_vfs* v, int us) { return baseOf(v)->xSleep(baseOf(v), us); };
        vfs_.xCurrentTime = [](sqlite3_vfs* v, double* t) {
            return baseOf(v)->xCurrentTime(baseOf(v), t);
        };
        vfs_.xGetLastError = [](sqlite3_vfs* v, int size, char* out) {
            return baseOf(v)->xGetLastError(baseOf(v), size, out);
        };
        // This member exists from version 2 of the structure on, so an older base is not asked for
        // it.
        if (vfs_.iVersion >= 2)
            vfs_.xCurrentTimeInt64 = [](sqlite3_vfs* v, sqlite3_int64* t) {
                return baseOf(v)->xCurrentTimeInt64(baseOf(v), t);
            };
        if (vfs_.iVersion >= 3) {
            vfs_.xSetSystemCall = [](sqlite3_vfs* v, const char* n, sqlite3_syscall_ptr f) {
                return baseOf(v)->xSetSystemCall(baseOf(v), n, f);
            };
            vfs_.xGetSystemCall = [](sqlite3_vfs* v, const char* n) {
                return baseOf(v)->xGetSystemCall(baseOf(v), n);
            };
            vfs_.xNextSystemCall = [](sqlite3_vfs* v, const char* n) {
                return baseOf(v)->xNextSystemCall(baseOf(v), n);
            };
        }
        // The 0 keeps the existing default VFS; only connections that ask for this name use the
        // wrapper.
        sqlite3_vfs_register(&vfs_, 0);
    }
    // SQLite keeps a pointer to the VFS in each connection opened through it, so those connections
    // must be closed by now.
    ~PlainFiles() { sqlite3_vfs_unregister(&vfs_); }
    // SQLite holds the address of vfs_, and vfs_ that of the text in name_, so the object must
    // stay where it was built.
    PlainFiles(const PlainFiles&) = delete;
    PlainFiles& operator=(const PlainFiles&) = delete;
    const char* name() const { return name_.c_str(); }

  private:
    std::string name_;
    sqlite3_vfs vfs_{};
};

const char* plainFiles() {
    // Registered at the first open and once only, also when several threads arrive together.
    static const PlainFiles files;
    return files.name();
}

// True when the rest of a statement text holds only blanks, semicolons and comments.
bool onlyTrivia(const char* p) {
    // Needs a zero-terminated text. "; -- done" runs to its end and gives true; "; SELECT 1" stops
    // at the S and gives false.
    while (*p) {
        if (std::isspace(static_cast<unsigned char>(*p)) || *p == ';') {
            ++p;
        } else if (p[0] == '-' && p[1] == '-') {
            while (*p && *p != '\n') ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            p += 2;
            while (*p && !(p[0] == '*' && p[1] == '/')) ++p;
            // An unclosed comment leaves p on the terminator, and a step of two from there would
            // pass the end of the text.
            if (*p) p += 2;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string quoteIdentifier(std::string_view name) {
    if (name.empty()) throw Error(-1, "empty identifier");
    std::string out;
    out.reserve(name.size() + 2);
    out += '"';
    for (char c : name) {
        // SQLite reads statement text only up to a zero byte, so the closing quote would be lost.
        if (c == '\0') throw Error(-1, "identifier holds a zero byte");
        // A quote inside the name is written twice: a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// ---- Statement

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    // On a self-move the finalize below would release the statement that is then kept.
    if (this != &other) {
        sqlite3_finalize(stmt_);
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

Statement::~Statement() {
    // Does nothing for null, which is what a moved-from statement holds.
    sqlite3_finalize(stmt_);
}

void Statement::check(int rc) const {
    if (rc != SQLITE_OK) fail(db_, rc);
}

// SQLite refuses to bind once a statement has been stepped, so call reset() before binding for
// another run. An index outside the statement's parameters raises an Error too.
Statement& Statement::bind(int index, const Value& value) {
    int rc = std::visit(
        [&](const auto& v) -> int {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Null>) {
                return sqlite3_bind_null(stmt_, index);
            } else if constexpr (std::is_same_v<T, int64_t>) {
                return sqlite3_bind_int64(stmt_, index, v);
            } else if constexpr (std::is_same_v<T, double>) {
                // SQLite stores a NaN as NULL.
                return sqlite3_bind_double(stmt_, index, v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                // SQLITE_TRANSIENT makes SQLite take its own copy, needed because the value is
                // often a temporary that is gone before the first step. The explicit length keeps
                // zero bytes inside the text.
                return sqlite3_bind_text64(stmt_, index, v.data(), v.size(), SQLITE_TRANSIENT,
                                           SQLITE_UTF8);
            } else {
                return sqlite3_bind_blob64(stmt_, index, v.data(), v.size(), SQLITE_TRANSIENT);
            }
        },
        value);
    check(rc);
    return *this;
}

Statement& Statement::bindAll(const Params& params) {
    // SQLite would treat a parameter without a value as NULL and say nothing. The count is the
    // highest index, so a statement using only ?3 takes three values.
    if (static_cast<int>(params.size()) != parameterCount())
        throw Error(-1, "statement takes " + std::to_string(parameterCount()) + " values, " +
                            std::to_string(params.size()) + " given");
    for (size_t i = 0; i < params.size(); ++i) bind(static_cast<int>(i) + 1, params[i]);
    return *this;
}

int Statement::parameterCount() const {
    return sqlite3_bind_parameter_count(stmt_);
}

bool Statement::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The statement's own error, then ready for another run.
    std::string message = withRefused(sqlite3_errmsg(db_));
    int code = sqlite3_extended_errcode(db_);
    // Keeps the bound values, so after a busy error the caller can step again without binding
    // anew.
    sqlite3_reset(stmt_);
    throw Error(code, message);
}

int64_t Statement::run() {
    // Rows are passed over, so a statement with a RETURNING clause also runs to completion.
    while (step()) {
    }
    // The count belongs to the connection and comes from its latest INSERT, UPDATE or DELETE, so
    // it is read before another one runs.
    return sqlite3_changes64(db_);
}

void Statement::reset() {
    // The returned code only repeats the failure of the last step, which step() has already
    // raised.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const {
    return sqlite3_column_count(stmt_);
}

std::string Statement::columnName(int column) const {
    const char* name = sqlite3_column_name(stmt_, column);
    return name ? name : "";
}

bool Statement::isNull(int column) const {
    // Ask this before reading the column in another form: SQLite leaves the type undefined after a
    // conversion.
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::string Statement::text(int column) const {
    if (sqlite3_column_type(stmt_, column) == SQLITE_FLOAT) {
        // SQLite's own text keeps 15 digits; a value that does not survive that is written
        // with the shortest text that reads back as the same number.
        const double v = sqlite3_column_double(stmt_, column);
        const unsigned char* p = sqlite3_column_text(stmt_, column);
        std::string t = p ? reinterpret_cast<const char*>(p) : "";
        if (std::strtod(t.c_str(), nullptr) == v) return t;
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        // to_chars writes no terminator, so r.ptr marks the end. The shortest form of a double
        // takes at most 24 characters.
        return std::string(buf, r.ptr);
    }
    const unsigned char* p = sqlite3_column_text(stmt_, column);
    if (!p) return {};
    // The byte count is asked for after the text, so it is that of the UTF-8 form, and zero bytes
    // inside the value are kept.
    return std::string(reinterpret_cast<const char*>(p),
                       static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::optional<std::string> Statement::optionalText(int column) const {
    if (isNull(column)) return std::nullopt;
    return text(column);
}

int64_t Statement::int64(int column) const {
    // SQLite converts other types: NULL reads as 0 and the text "12ab" as 12.
    return sqlite3_column_int64(stmt_, column);
}

double Statement::real(int column) const {
    return sqlite3_column_double(stmt_, column);
}

std::vector<uint8_t> Statement::blob(int column) const {
    const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, column));
    int n = sqlite3_column_bytes(stmt_, column);
    // SQLite returns a null pointer for NULL and for a blob of no bytes; both become an empty
    // vector.
    return p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>{};
}

bool Error::busy() const {
    // The low byte of an extended code is the primary one: SQLITE_BUSY_SNAPSHOT is 517 = 2 * 256 +
    // 5, and 5 is SQLITE_BUSY. Negative codes are this layer's own and do not count as busy.
    const int primary = code_ & 0xff;
    return code_ >= 0 && (primary == SQLITE_BUSY || primary == SQLITE_LOCKED);
}

// ---- Database

Database::Database(const std::filesystem::path& file, OpenMode mode) {
    // The destructor does not run when a constructor throws, so open() has to close the connection
    // itself on failure.
    open(file, mode);
}

Database::Database(Database&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), file_(std::move(other.file_)) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        close();
        // Statements hold the SQLite handle and not the address of this object, so they stay
        // usable after the move.
        db_ = std::exchange(other.db_, nullptr);
        file_ = std::move(other.file_);
    }
    return *this;
}

Database::~Database() {
    close();
}

void Database::open(const std::filesystem::path& file, OpenMode mode) {
    // Any earlier connection goes first, so a failed open leaves the object closed and not on the
    // old database.
    close();
    // SQLite serialises the calls on this connection, so several threads may enter it.
    int flags = SQLITE_OPEN_FULLMUTEX;
    switch (mode) {
        case OpenMode::ReadOnly:
            flags |= SQLITE_OPEN_READONLY;
            break;
        case OpenMode::ReadWrite:
            flags |= SQLITE_OPEN_READWRITE;
            break;
        case OpenMode::ReadWriteCreate:
            flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
            break;
    }
    // A FIFO or device in the database's place would hold the program; a database made here is
    // its user's alone (SQLite gives its journals the database's mode).
    const std::string name = file.string();
    // SQLite may have carried on after an earlier refusal without reporting it; that name must not
    // turn up in this open's message.
    refusedFile.clear();
    if (!name.empty() && name != ":memory:" && name.rfind("file:", 0) != 0) {
        int fd = sys::openRegular(file, true);
        // Only EINVAL ends the open here. Other failures, such as denied access, go on to
        // sqlite3_open_v2, which reports them with SQLite's own code.
        if (fd < 0 && errno == EINVAL) throw Error(SQLITE_CANTOPEN, "not a plain file: " + name);
        // What SQLite opens beside the file, also the shared-memory index it opens itself.
        for (const char* beside : {"-journal", "-wal", "-shm"}) {
            if (!sys::plainOrAbsent(name + beside)) {
                // A plain descriptor has no owner to close it, so it is closed before the throw.
                if (fd >= 0) ::close(fd);
                throw Error(SQLITE_CANTOPEN, "not a plain file: " + name + beside);
            }
        }
        // O_EXCL creates the file only if it is still absent. SQLite accepts the resulting empty
        // file as a new database.
        if (fd < 0 && errno == ENOENT && mode == OpenMode::ReadWriteCreate)
            fd = sys::openWrite(file, O_RDWR | O_CREAT | O_EXCL);
        struct stat st {};
        // Removes the rights of group and others from a file this user owns: 0644 & 07700 is 0600.
        // Working on the descriptor changes the very file that was opened above, even if the name
        // now leads elsewhere.
        if (fd >= 0 && mode != OpenMode::ReadOnly && ::fstat(fd, &st) == 0 &&
            st.st_uid == ::geteuid() && (st.st_mode & 077))
            ::fchmod(fd, st.st_mode & 07700);
        if (fd >= 0) ::close(fd);
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, plainFiles());
    if (rc != SQLITE_OK) {
        // A failed open usually still returns a handle, which holds the message and must be
        // closed; the text is copied before that.
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        int code = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close(db);
        throw Error(code, withRefused(message + ": " + file.string()));
    }
    sqlite3_extended_result_codes(db, 1);
    // Set before the try block because the calls in it require an open database.
    db_ = db;
    file_ = file;
    try {
        // Comes before the first read, which may already meet a lock held by another program.
        // sqlite3_open_v2 itself does not read the file's content.
        setBusyTimeout(5000);
        // Reading the schema is what tells a database from any other file.
        scalar("SELECT count(*) FROM sqlite_schema");
    } catch (...) {
        close();
        throw;
    }
}

void Database::close() noexcept {
    if (db_) {
        // With statements still alive SQLite keeps the connection until the last one is finalized,
        // so a Statement may outlive its Database.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

void Database::requireOpen() const {
    if (!db_) throw Error(-1, "database is not open");
}

Statement Database::prepare(std::string_view sql) {
    requireOpen();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    // The length is passed because a string_view need not end in a zero byte.
    int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, &tail);
    if (rc != SQLITE_OK) fail(db_, rc);
    // Takes ownership before the checks below, so their exceptions also finalize the statement.
    Statement statement(db_, stmt);
    // SQLite reports success with a null statement for a text of only blanks or comments.
    if (!stmt) throw Error(-1, "empty statement");
    // The copy supplies the terminator that onlyTrivia needs; the view may end in the middle of a
    // longer text.
    std::string rest(tail, sql.data() + sql.size() - tail);
    if (!onlyTrivia(rest.c_str())) throw Error(-1, "more than one statement");
    return statement;
}

int64_t Database::execute(std::string_view sql, const Params& params) {
    Statement statement = prepare(sql);
    statement.bindAll(params);
    return statement.run();
}

void Database::executeScript(const std::string& sql) {
    requireOpen();
    char* message = nullptr;
    // Stops at the first statement that fails. Earlier ones keep their effect unless the script or
    // its caller opened a transaction.
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string text = withRefused(message ? message : sqlite3_errstr(rc));
        // SQLite allocated the message, so it must be released with SQLite's own function, after
        // the text is copied.
        sqlite3_free(message);
        throw Error(sqlite3_extended_errcode(db_), text);
    }
}

Rows Database::query(std::string_view sql, const Params& params) {
    Statement statement = prepare(sql);
    statement.bindAll(params);
    Rows rows;
    // The column names are known before the first step, so a query without rows still returns
    // them.
    const int n = statement.columnCount();
    for (int c = 0; c < n; ++c) rows.columns.push_back(statement.columnName(c));
    while (statement.step()) {
        auto& row = rows.rows.emplace_back();
        row.reserve(n);
        for (int c = 0; c < n; ++c) row.push_back(statement.optionalText(c));
    }
    return rows;
}

std::optional<std::string> Database::scalar(std::string_view sql, const Params& params) {
    Statement statement = prepare(sql);
    statement.bindAll(params);
    // At most one row is fetched. Leaving the function finalizes the statement, which ends its
    // read.
    if (!statement.step() || statement.columnCount() == 0) return std::nullopt;
    return statement.optionalText(0);
}

int64_t Database::lastInsertRowid() const {
    requireOpen();
    // Belongs to the connection as a whole, so read it before another insert; 0 when nothing was
    // inserted yet.
    return sqlite3_last_insert_rowid(db_);
}

void Database::setBusyTimeout(int milliseconds) {
    requireOpen();
    // Zero or less turns the waiting off, and a locked database then fails at once.
    sqlite3_busy_timeout(db_, milliseconds);
}

bool Database::tableExists(std::string_view table) {
    // Views count as well. The query gives a row even without a match, holding "0", which is what
    // the comparison tests.
    return scalar("SELECT count(*) FROM sqlite_schema WHERE type IN ('table', 'view') AND name = ?",
                  {std::string(table)})
               .value_or("0") != "0";
}

std::vector<std::string> Database::tableColumns(std::string_view table) {
    std::vector<std::string> columns;
    Statement statement = prepare("SELECT name FROM pragma_table_info(?) ORDER BY cid");
    statement.bind(1, std::string(table));
    while (statement.step()) columns.push_back(statement.text(0));
    return columns;
}

// ---- Transaction

Transaction::Transaction(Database& db) : db_(db) {
    // A plain BEGIN takes no lock yet, so a busy error can still come from the first statement
    // after it. SQLite refuses a second BEGIN on the same connection; the constructor then throws,
    // no destructor runs and the outer transaction stays untouched.
    db_.executeScript("BEGIN");
}

Transaction::~Transaction() {
    if (!done_) {
        // An exception leaving a destructor would end the program. ROLLBACK can fail because
        // SQLite has already rolled back by itself after some errors, such as a full disk.
        try {
            db_.executeScript("ROLLBACK");
        } catch (...) {
        }
    }
}

void Transaction::commit() {
    db_.executeScript("COMMIT");
    // Set only after COMMIT succeeded. If it throws, for example on a busy database, the caller
    // may try again, and otherwise the destructor rolls back.
    done_ = true;
}

}  // namespace sqldb
