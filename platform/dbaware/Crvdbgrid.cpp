/*
 * Ties a string grid to a table in both directions. Selecting a cell moves the table's current
 * row, and the table's change notice runs SyncFromData, which rebuilds titles, cells and selection
 * from the table. Grid row 0 holds the titles, so table row n sits at grid row n + 1. Selected
 * rows are kept by rowid rather than by position, so they still name the same records after a sort
 * or reload.
 */
#include "Crvdbgrid.h"

#include <algorithm>

TRvDBGrid::TRvDBGrid(ui::TComponent* owner) : ui::TStringGrid(owner) {
    SetFixedCols(0);
    SetFixedRows(1);
    SetRowCount(2);
    SetDefaultDrawing(false);
    SetOptions(ui::goFixedVertLine | ui::goFixedHorzLine | ui::goVertLine | ui::goHorzLine |
               ui::goRowSelect | ui::goEditing);
    // Refuses the title row and the blank row that an empty table shows. For a data row the table
    // moves first, which posts a pending edit and syncs the grid, and the selection list is then
    // replaced by that one row; grid row 3 moves the table to index 2.
    OnSelectCell = [this](ui::TObject*, int, int row, bool& can) {
        if (!table_ || row < 1 || row > table_->RecordCount()) {
            can = false;
            return;
        }
        table_->MoveTo(row - 1);
        SelectedRows = {table_->RowId(row - 1)};
    };
    OnClick = [this](ui::TObject* sender) {
        if (OnCellClick) OnCellClick(sender);
    };
}

TRvDBGrid::~TRvDBGrid() = default;

void TRvDBGrid::SetDataSource(dbl::TRvTable* table) {
    table_ = table;
    if (table_) table_->OnDataChange.push_back([this] { SyncFromData(); });
    SyncFromData();
}

void TRvDBGrid::SetDesignColumns(int count) {
    designColumns_ = count;
    // The title list only grows, so titles already set beyond the design count are kept.
    titles_.resize(static_cast<size_t>(std::max<int>(count, static_cast<int>(titles_.size()))));
    if (ColCount() < count) SetColCount(count);
    SyncFromData();
}

void TRvDBGrid::SetColumnTitle(int column, const std::string& title) {
    if (column < 0) return;
    if (static_cast<size_t>(column) >= titles_.size())
        titles_.resize(static_cast<size_t>(column) + 1);
    // Stored as well as drawn, because SyncFromData rewrites row 0 from titles_.
    titles_[static_cast<size_t>(column)] = title;
    SetCells(column, 0, title);
}

std::string TRvDBGrid::ColumnTitle(int column) const {
    return column >= 0 && static_cast<size_t>(column) < titles_.size()
               ? titles_[static_cast<size_t>(column)]
               : std::string();
}

void TRvDBGrid::SetEditing(bool on) {
    SetOptions(on ? (Options() | ui::goEditing) : (Options() & ~ui::goEditing));
}

bool TRvDBGrid::RowSelected(int gridRow) const {
    if (!table_ || gridRow < 1 || gridRow > table_->RecordCount()) return false;
    return SelectedRows.count(table_->RowId(gridRow - 1)) > 0;
}

void TRvDBGrid::DefaultDrawColumnCell(const ui::TRect& rect, int column, int gridRow) {
    Canvas().TextRect(rect, rect.Left + 2, rect.Top + 2, Cells(column, gridRow));
}

void TRvDBGrid::SyncFromData() {
    const int rows = table_ ? table_->RecordCount() : 0;
    const int fields = table_ ? static_cast<int>(table_->Fields().size()) : 0;
    // The widest need wins, with at least one column: 3 design columns and 5 fields give 5
    // columns.
    const int cols = std::max({designColumns_, fields, 1});
    if (ColCount() != cols) SetColCount(cols);
    // One title row plus at least one row below it, even when the table is empty or absent.
    SetRowCount(std::max(2, rows + 1));
    for (int c = 0; c < cols; ++c) {
        const std::string title = ColumnTitle(c);
        SetCells(c, 0,
                 title.empty() && table_ && c < fields ? table_->Fields()[static_cast<size_t>(c)]
                                                       : title);
    }
    for (int r = 0; r < std::max(1, rows); ++r) {
        std::vector<std::string> values =
            table_ && r < rows ? table_->Row(r) : std::vector<std::string>{};
        SetRow(r + 1, values);
    }
    // The whole current row is selected.
    if (table_ && table_->RecNo() >= 0) {
        const int r = table_->RecNo() + 1;
        // Set only when it differs, so a sync that leaves the current row in place does not set
        // the selection again.
        if (Selection() != ui::TGridRect{0, r, cols - 1, r}) SetSelection({0, r, cols - 1, r});
    }
    // Selected rows that are gone leave the list.
    if (table_) {
        // With {4, 7} selected and only rows 4 and 9 left in the table, the list becomes {4}.
        std::set<int64_t> present;
        for (int r = 0; r < rows; ++r)
            if (SelectedRows.count(table_->RowId(r))) present.insert(table_->RowId(r));
        SelectedRows = std::move(present);
    }
    Invalidate();
}
