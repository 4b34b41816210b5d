#pragma once
// The browser's grid class: a string grid that shows the rows of one table (titles in row 0),
// follows and moves the table's current row, keeps a list of selected rows and leaves the
// painting of its cells to its owner.

#include <set>

#include "RvDataSet.h"
#include "grids.h"

class TRvDBGrid : public ui::TStringGrid {
  public:
    explicit TRvDBGrid(ui::TComponent* owner);
    ~TRvDBGrid() override;

    void SetDataSource(dbl::TRvTable* table);
    dbl::TRvTable* DataSource() const { return table_; }

    void SetColumnTitle(int column, const std::string& title);
    std::string ColumnTitle(int column) const;
    // Columns the design gives the grid; the table's columns beyond them stay in the grid.
    void SetDesignColumns(int count);

    bool Editing() const { return (Options() & ui::goEditing) != 0; }
    void SetEditing(bool on);

    // Rows of the multi-selection (rowids); a click selects its row alone.
    std::set<int64_t> SelectedRows;
    bool RowSelected(int gridRow) const;

    // Draws the cell's text the default way into the rectangle.
    void DefaultDrawColumnCell(const ui::TRect& rect, int column, int gridRow);

    // A click on a data cell, after the table moved to its row.
    ui::TNotifyEvent OnCellClick;

    // Fills the cells from the table.
    void SyncFromData();

  private:
    dbl::TRvTable* table_ = nullptr;
    std::vector<std::string> titles_;
    int designColumns_ = 0;
};
