#pragma once
// The table component of the browser: one table's rows as texts, read by one select statement,
// with a current row, bookmarks, refresh, first/prior/next/last, a master on whose field it
// follows, local sorting, and edits of the current row posted by rowid when the row is left,
// the table is refreshed or closed.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sqldb.h"

namespace dbl {

class TRvTable {
  public:
    using Bookmark = std::optional<int64_t>;  // the row's rowid

    sqldb::Database* Connection = nullptr;

    void SetTableName(const std::string& name) { tableName_ = name; }
    const std::string& TableName() const { return tableName_; }
    // The rows shown: those matching the condition (without "WHERE"; empty for all rows) with
    // its bound values. Takes effect at the next open or refresh.
    void SetFilter(std::string condition, sqldb::Params values);
    // Follows the master's current row: only rows whose detailField equals the master's
    // masterField are shown. Several fields are separated by ";", paired in order ("PID;DID").
    void SetMaster(TRvTable* master, std::string masterField, std::string detailField);

    void Open();
    void Close();
    bool Active() const { return active_; }
    // Posts a pending edit, reads the rows again and keeps the current row where it still exists.
    void Refresh();

    int RecordCount() const { return static_cast<int>(rows_.size()); }
    bool IsEmpty() const { return rows_.empty(); }
    int RecNo() const { return current_; }  // 0-based, -1 without rows
    void First() { MoveTo(0); }
    void Last() { MoveTo(RecordCount() - 1); }
    void Prior() { MoveTo(current_ - 1); }
    void Next() { MoveTo(current_ + 1); }
    // Clamped into the rows; a pending edit is posted before the row changes.
    void MoveTo(int index);

    const std::vector<std::string>& Fields() const { return fields_; }
    int FieldIndex(std::string_view field) const;
    // The current row's value; empty without a row or for NULL.
    std::string FieldText(std::string_view field) const;
    std::string Cell(int row, int column) const;
    std::vector<std::string> Row(int row) const;
    int64_t RowId(int row) const { return rowids_.at(static_cast<size_t>(row)); }

    Bookmark GetBookmark() const;
    bool BookmarkValid(const Bookmark& b) const;
    void GotoBookmark(const Bookmark& b);

    // Changes a field of the current row; written by Post (or when the row is left).
    void Edit(std::string_view field, const std::string& value);
    void Post();
    bool Modified() const { return !pending_.empty(); }

    // Sorts the rows read, by one column's text; -1 leaves the table's own order.
    void SortLocal(int column, bool ascending);
    void ClearSort() { SortLocal(-1, true); }
    int SortColumn() const { return sortColumn_; }
    bool SortAscending() const { return sortAscending_; }

    // After the rows or the current row changed; after each open or refresh.
    std::vector<std::function<void()>> OnDataChange;
    std::function<void()> AfterRefresh;

  private:
    // The value bound for a field's text.
    sqldb::Value BoundValue(std::string_view field, const std::string& text) const;
    void Load();
    void ReadColumnTypes();
    void ApplySort();
    void Changed();
    void MasterChanged();
    std::string tableName_;
    std::string condition_;
    sqldb::Params values_;
    TRvTable* master_ = nullptr;
    std::string masterField_, detailField_;
    std::optional<std::vector<std::string>> MasterKey() const;
    std::optional<std::vector<std::string>>
        masterValue_;  // the master's values the rows were read for
    std::vector<TRvTable*> details_;
    bool active_ = false;
    std::vector<std::string> fields_;
    std::vector<std::string> numericFields_;  // columns of numeric affinity, read at Open
    std::vector<std::vector<std::optional<std::string>>> rows_;
    std::vector<int64_t> rowids_;
    int current_ = -1;
    int sortColumn_ = -1;
    bool sortAscending_ = true;
    int64_t pendingRowid_ = 0;
    std::vector<std::pair<std::string, std::string>> pending_;
};

}  // namespace dbl
