#pragma once
// Spreadsheet export of a string grid as an Excel 97-2003 workbook (BIFF8 in a compound file):
// one worksheet, every non-empty cell as a text cell at the grid's place.

#include <string>
#include <vector>

#include "grids.h"

namespace ui {

// Texts by [row][column], 8-bit Windows-1252. Writes the workbook; throws std::runtime_error
// when the file cannot be written (nothing is left under the name then).
UI_API void WriteXlsWorkbook(const std::string& fileName, const std::string& sheetName,
                             const std::vector<std::vector<std::string>>& cells);

// The grid exporter component: exports the whole bound grid from cell (0, 0) to sheet cell A1.
class UI_API TGridExcelIO : public TComponent {
    UI_CLASS(TGridExcelIO)
  public:
    explicit TGridExcelIO(TComponent* owner);
    TStringGrid* Grid() const { return grid_; }
    void SetGrid(TStringGrid* g) { grid_ = g; }
    // Asked before an existing file is replaced (printf form with the file name).
    std::string OverwriteQuestion = "File %s already exists\rOk to overwrite ?";
    std::string SheetName = "Sheet1";
    // Exports the grid; an existing file is replaced only after a Yes to the question.
    // Throws std::runtime_error without a grid or when the file cannot be written.
    void XLSExport(const std::string& fileName);

  private:
    TStringGrid* grid_ = nullptr;
};

}  // namespace ui
