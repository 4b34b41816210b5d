#include "RvGrid.h"

#include <algorithm>

UI_DEFINE_CLASS(TRvGridForm, ui::TForm, {})

TRvGridForm* RvGridForm = nullptr;

TRvGridForm::TRvGridForm(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("RvGridForm");
    SetCaption("Grid ");
    SetBorderStyle(ui::bsSizeToolWin);
    SetBounds(0, 0, 500, 599);
    Font().SetName("Tahoma");
    Font().SetHeight(11);
    Grid.SetName("Grid");
    Grid.SetParent(this);
    Grid.SetAlign(ui::alClient);
    Grid.Font().SetName("Helvetica");
    Grid.Font().SetHeight(13);
    Grid.FixedFont().SetName("Helvetica");
    Grid.FixedFont().SetHeight(13);
    Grid.FixedFont().SetStyle(ui::fsBold);
    Grid.FixedFont().SetColor(ui::clBlack);
    Grid.SetColCount(3);
    Grid.SetRowCount(2);
    Grid.SetFixedCols(1);
    Grid.SetFixedRows(1);
    Grid.SetRowHeights(0, 22);
    Grid.SetColWidths(0, 12);
    Grid.SetColWidths(1, 12);
    Grid.SetColWidths(2, 472);
    Grid.SetOptions(Grid.Options() & ~ui::goRangeSelect);
    Grid.SetShowSelection(false);
}

void TRvGridForm::InitGrid(const std::string& caption, int32_t rows, int32_t columns,
                           const int32_t* widths) {
    rows = std::max(rows, 0);
    columns = std::max(columns, 0);
    SetCaption(caption);
    Grid.SetRowCount(rows + 1);
    Grid.SetColCount(columns + 1);
    Grid.SetRowHeights(0, 22);
    for (int32_t k = 1; k <= rows; ++k) Grid.SetCells(0, k, std::to_string(k - 1));
    Grid.SetColWidths(0, 40);
    if (widths)
        for (int32_t j = 1; j <= columns; ++j)
            if (widths[j - 1] > 0) Grid.SetColWidths(j, widths[j - 1]);
    ClearCells();
    Invalidate();
}

void TRvGridForm::FitColumns() {
    const int n = Grid.ColCount() - 1;
    if (n < 1) return;
    const int w = (Grid.Width() - Grid.ColWidths(0)) / n;
    for (int c = 1; c <= n; ++c) Grid.SetColWidths(c, w);
    Grid.Invalidate();
}

void TRvGridForm::ClearCells() {
    for (int r = 1; r < Grid.RowCount(); ++r)
        for (int c = 1; c < Grid.ColCount(); ++c) Grid.SetCells(c, r, "");
    Grid.Invalidate();
}

void TRvGridForm::SetCell(int32_t row, int32_t column, const std::string& text) {
    Grid.SetCells(column, row, text);
}

void TRvGridForm::SetCellInt(int32_t row, int32_t column, int32_t value) {
    Grid.SetCells(column, row, std::to_string(value));
}
