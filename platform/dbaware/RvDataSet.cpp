/*
 * Keeps the rows of one SQLite table in memory as text, with a parallel list of rowids, and tracks
 * a current row. Edits collect in pending_ and are written by Post, which runs before the table
 * moves, reloads, sorts or closes, so pending edits belong to one row only. Load builds the query
 * from the filter and the master's key, then applies the local sort. Changed reloads open detail
 * tables first and then runs the table's own callbacks, so those callbacks find the details up to
 * date.
 */
#include "RvDataSet.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <numeric>

namespace dbl {

using sqldb::quoteIdentifier;

namespace {

// Keeps empty parts: "a;b" gives two names, while "a;" gives "a" and an empty name, because start
// may equal the length for one last pass.
std::vector<std::string> splitFields(const std::string& list) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= list.size()) {
        const size_t end = std::min(list.find(';', start), list.size());
        out.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Whether SQLite gives a column of this declared type a numeric affinity (INTEGER, REAL or
// NUMERIC): text written into it, or compared with it, is read as a number.
bool numericAffinity(std::string type) {
    for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto has = [&](const char* part) { return type.find(part) != std::string::npos; };
    // The order matters, as in SQLite: INT is looked for before the text types. VARCHAR(20) then
    // counts as text, and DECIMAL(8,2) matches nothing and falls through to numeric.
    if (has("INT")) return true;
    if (has("CHAR") || has("CLOB") || has("TEXT") || has("BLOB") || type.empty()) return false;
    return true;
}

}  // namespace

sqldb::Value TRvTable::BoundValue(std::string_view field, const std::string& text) const {
    // SQLite's own reading of a decimal text can miss the nearest double by one step, so a
    // fraction read back from the table would not find its row again: such texts go as the
    // double they name. Whole numbers stay texts, which SQLite reads exactly.
    if (std::find(numericFields_.begin(), numericFields_.end(), field) == numericFields_.end())
        return text;
    if (text.find_first_of(".eE") == std::string::npos) return text;
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be one number in range. "1.5" is bound as a double, while "1.5 kg" and
    // "1e999" stay texts.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v)) return text;
    return v;
}

// No value means that there is no master or that it has no current row. FieldText includes pending
// edits, so an unposted change to a key field already counts.
std::optional<std::vector<std::string>> TRvTable::MasterKey() const {
    if (!master_ || master_->RecNo() < 0) return std::nullopt;
    std::vector<std::string> key;
    for (const std::string& f : splitFields(masterField_)) key.push_back(master_->FieldText(f));
    return key;
}

// Only stores the condition; the rows change at the next Load. The values must match the
// condition's placeholders, since the master's values are appended after them.
void TRvTable::SetFilter(std::string condition, sqldb::Params values) {
    condition_ = std::move(condition);
    values_ = std::move(values);
}

void TRvTable::SetMaster(TRvTable* master, std::string masterField, std::string detailField) {
    // Leaves the former master's list first, so this table is notified by one master at a time.
    // Passing null detaches it.
    if (master_) std::erase(master_->details_, this);
    master_ = master;
    masterField_ = std::move(masterField);
    detailField_ = std::move(detailField);
    if (master_) master_->details_.push_back(this);
}

void TRvTable::Open() {
    if (active_) return;
    // Types come before rows, because Load binds the master's values according to numericFields_.
    // active_ is set only after Load, so a failed query leaves the table closed.
    ReadColumnTypes();
    Load();
    active_ = true;
    current_ = rows_.empty() ? -1 : 0;
    Changed();
    if (AfterRefresh) AfterRefresh();
}

void TRvTable::Close() {
    if (!active_) return;
    // If the write throws, the table stays open with its rows and its edit.
    Post();
    active_ = false;
    rows_.clear();
    rowids_.clear();
    current_ = -1;
    Changed();
}

void TRvTable::ReadColumnTypes() {
    numericFields_.clear();
    if (!Connection) return;  // Load reports it
    for (const auto& row :
         Connection->query("SELECT name, type FROM pragma_table_info(?1)", {tableName_}).rows)
        if (row.size() == 2 && row[0] && numericAffinity(row[1].value_or("")))
            numericFields_.push_back(*row[0]);
}

void TRvTable::Load() {
    if (!Connection) throw sqldb::Error(-1, "the table has no connection");
    std::string sql = "SELECT rowid, * FROM " + quoteIdentifier(tableName_);
    std::vector<std::string> where;
    sqldb::Params values;
    // The parentheses keep an OR inside the condition from mixing with the master terms joined by
    // AND.
    if (!condition_.empty()) {
        where.push_back("(" + condition_ + ")");
        values = values_;
    }
    if (master_) {
        // Remembered so that MasterChanged can tell a reread of the same master row from a move to
        // another one.
        masterValue_ = MasterKey();
        // Without a master row no detail row is shown.
        if (!masterValue_) {
            where.push_back("0");
        } else {
            const std::vector<std::string> details = splitFields(detailField_);
            // Fields pair up by position; names left over in the longer list are ignored.
            for (size_t i = 0; i < details.size() && i < masterValue_->size(); ++i) {
                where.push_back(quoteIdentifier(details[i]) + " = ?");
                values.push_back(BoundValue(details[i], (*masterValue_)[i]));
            }
        }
    }
    // The condition "a > ?" with detail field b yields WHERE (a > ?) AND b = ?, the same order in
    // which the values were added.
    for (size_t i = 0; i < where.size(); ++i) sql += (i ? " AND " : " WHERE ") + where[i];
    sql += " ORDER BY rowid";
    // Runs before the fields and rows are replaced, so a query that throws leaves the old ones
    // whole. It also runs without a master row, which still supplies the column names.
    sqldb::Rows result = Connection->query(sql, values);
    fields_.assign(result.columns.begin() + 1, result.columns.end());
    rows_.clear();
    rowids_.clear();
    for (auto& row : result.rows) {
        rowids_.push_back(row[0] ? std::stoll(*row[0]) : 0);
        // Drops the leading rowid so that row positions line up with fields_.
        row.erase(row.begin());
        rows_.push_back(std::move(row));
    }
    ApplySort();
}

// Sorts an index list and then rebuilds rows and rowids from it, so the two stay parallel. Keys
// compare as text, so "10" comes before "9", and a null sorts as an empty text. Equal keys keep
// their rowid order in both directions.
void TRvTable::ApplySort() {
    if (sortColumn_ < 0 || sortColumn_ >= static_cast<int>(fields_.size())) return;
    std::vector<size_t> order(rows_.size());
    std::iota(order.begin(), order.end(), 0);
    const auto key = [&](size_t i) -> const std::string& {
        static const std::string empty;
        const auto& v = rows_[i][static_cast<size_t>(sortColumn_)];
        return v ? *v : empty;
    };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return sortAscending_ ? key(a) < key(b) : key(b) < key(a);
    });
    decltype(rows_) rows;
    std::vector<int64_t> ids;
    for (size_t i : order) {
        rows.push_back(std::move(rows_[i]));
        ids.push_back(rowids_[i]);
    }
    rows_ = std::move(rows);
    rowids_ = std::move(ids);
}

void TRvTable::Refresh() {
    if (!active_) return;
    // Written before the reload, so the rows read back include the edit.
    Post();
    const Bookmark keep = GetBookmark();
    const int oldIndex = current_;
    Load();
    current_ = -1;
    if (keep) {
        auto it = std::find(rowids_.begin(), rowids_.end(), *keep);
        if (it != rowids_.end()) current_ = static_cast<int>(it - rowids_.begin());
    }
    // When the current row is gone, its old position is used. With rowids 3, 5, 8 and 5 deleted,
    // index 1 now holds 8; with 8 deleted instead, index 2 is clamped to 1, which is 5.
    if (current_ < 0 && !rows_.empty()) current_ = std::clamp(oldIndex, 0, RecordCount() - 1);
    Changed();
    if (AfterRefresh) AfterRefresh();
}

void TRvTable::MoveTo(int index) {
    if (rows_.empty()) return;
    index = std::clamp(index, 0, RecordCount() - 1);
    // Moving to the same row leaves a pending edit unposted and notifies nobody.
    if (index == current_) return;
    // Before current_ changes: a refused write throws and the table stays on the edited row.
    Post();
    current_ = index;
    Changed();
}

void TRvTable::Changed() {
    for (TRvTable* d : details_) d->MasterChanged();
    for (const auto& f : OnDataChange)
        if (f) f();
}

void TRvTable::MasterChanged() {
    if (!active_) return;
    const auto value = MasterKey();
    // The same master row read again: the rows are read again and the current row stays.
    if (value == masterValue_) {
        Refresh();
        return;
    }
    // The edit belongs to a row of the former master. Left pending, it would show up on the new
    // current row.
    Post();
    Load();
    current_ = rows_.empty() ? -1 : 0;
    Changed();
    // Another master row: the rows were read anew.
    if (AfterRefresh) AfterRefresh();
}

int TRvTable::FieldIndex(std::string_view field) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i] == field) return static_cast<int>(i);
    return -1;
}

// A pending value wins over the one read. A null, an unknown field and a missing current row all
// give an empty text.
std::string TRvTable::FieldText(std::string_view field) const {
    const int c = FieldIndex(field);
    if (current_ < 0 || c < 0) return {};
    for (const auto& [name, value] : pending_)
        if (name == field) return value;
    return Cell(current_, c);
}

std::string TRvTable::Cell(int row, int column) const {
    if (row < 0 || row >= RecordCount() || column < 0 || column >= static_cast<int>(fields_.size()))
        return {};
    const auto& v = rows_[static_cast<size_t>(row)][static_cast<size_t>(column)];
    return v ? *v : std::string();
}

std::vector<std::string> TRvTable::Row(int row) const {
    std::vector<std::string> out;
    for (size_t c = 0; c < fields_.size(); ++c) out.push_back(Cell(row, static_cast<int>(c)));
    // The current row is shown with its pending edits. Edit accepts known fields only, so the
    // index is valid here.
    if (row == current_)
        for (const auto& [name, value] : pending_)
            out[static_cast<size_t>(FieldIndex(name))] = value;
    return out;
}

// The bookmark is a rowid, so it still finds the record after rows are sorted or reloaded.
TRvTable::Bookmark TRvTable::GetBookmark() const {
    if (current_ < 0) return std::nullopt;
    return rowids_[static_cast<size_t>(current_)];
}

bool TRvTable::BookmarkValid(const Bookmark& b) const {
    return b && std::find(rowids_.begin(), rowids_.end(), *b) != rowids_.end();
}

void TRvTable::GotoBookmark(const Bookmark& b) {
    if (!b) return;
    auto it = std::find(rowids_.begin(), rowids_.end(), *b);
    if (it != rowids_.end()) MoveTo(static_cast<int>(it - rowids_.begin()));
}

// Editing a field again replaces its pending value, so the UPDATE names each field once. No change
// notice is sent.
void TRvTable::Edit(std::string_view field, const std::string& value) {
    if (current_ < 0 || FieldIndex(field) < 0) return;
    pendingRowid_ = rowids_[static_cast<size_t>(current_)];
    for (auto& [name, v] : pending_)
        if (name == field) {
            v = value;
            return;
        }
    pending_.emplace_back(std::string(field), value);
}

void TRvTable::Post() {
    if (pending_.empty()) return;
    // The edit stays pending until it is written: a write refused (a database held by another
    // program) loses nothing and can be posted again.
    const auto pending = pending_;
    std::string sql = "UPDATE " + quoteIdentifier(tableName_) + " SET ";
    sqldb::Params values;
    for (size_t i = 0; i < pending.size(); ++i) {
        sql += (i ? ", " : "") + quoteIdentifier(pending[i].first) + " = ?";
        values.push_back(BoundValue(pending[i].first, pending[i].second));
    }
    sql += " WHERE rowid = ?";
    // Bound last, to match the final placeholder: two edited fields give SET a = ?, b = ? WHERE
    // rowid = ?.
    values.emplace_back(std::in_place_type<int64_t>, pendingRowid_);
    Connection->execute(sql, values);
    // Reached only when the write succeeded.
    pending_.clear();
    // The rows read keep the values written.
    auto it = std::find(rowids_.begin(), rowids_.end(), pendingRowid_);
    if (it != rowids_.end()) {
        auto& row = rows_[static_cast<size_t>(it - rowids_.begin())];
        for (const auto& [name, value] : pending)
            row[static_cast<size_t>(FieldIndex(name))] = value;
    }
}

// The order is kept even while the table is closed and takes effect when it is opened.
void TRvTable::SortLocal(int column, bool ascending) {
    sortColumn_ = column;
    sortAscending_ = ascending;
    if (!active_) return;
    Post();
    const Bookmark keep = GetBookmark();
    Load();
    // Starts at the first row, so that is where the table stays if the bookmarked record is gone
    // after the reload.
    current_ = rows_.empty() ? -1 : 0;
    GotoBookmark(keep);
    Changed();
}

}  // namespace dbl
