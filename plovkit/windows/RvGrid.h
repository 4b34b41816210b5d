// TRvGridForm: the SDK's small table window (caption, title row, title column of row numbers,
// text cells), filled by the data explorer's byte tools and by the grid exports.
#pragma once

#include <cstdint>
#include <string>

#include "forms.h"
#include "grids.h"

class TRvGridForm : public ui::TForm {
    UI_CLASS(TRvGridForm)
  public:
    explicit TRvGridForm(ui::TComponent* owner);

    ui::TStringGrid Grid{this};

    // rows + 1 rows and columns + 1 columns (a negative count gives none), row numbers from 0
    // in column 0, column 0 40 wide, widths[j - 1] > 0 for data column j; empties the data
    // cells. Does not show the window.
    void InitGrid(const std::string& caption, int32_t rows, int32_t columns, const int32_t* widths);
    // Whether a grid of rows + 1 by columns + 1 cells can be held: no negative count and at
    // most kMaxCells cells.
    static constexpr int64_t kMaxCells = int64_t{1} << 20;
    static bool Holds(int32_t rows, int32_t columns) {
        return rows >= 0 && columns >= 0 &&
               (int64_t{rows} + 1) * (int64_t{columns} + 1) <= kMaxCells;
    }
    // Every data column the same share of the width beside column 0; nothing without one.
    void FitColumns();
    // Empties rows 1.. and columns 1..; the title row and column keep their texts.
    void ClearCells();
    // Grid coordinates, titles included; a cell outside the grid is ignored.
    void SetCell(int32_t row, int32_t column, const std::string& text);
    void SetCellInt(int32_t row, int32_t column, int32_t value);
};

// The one grid window; set while the SDK's windows exist.
extern TRvGridForm* RvGridForm;
