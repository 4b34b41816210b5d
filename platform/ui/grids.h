#pragma once
// String grid.

#include <map>

#include "controls.h"

namespace ui {

using TGridOptions = uint32_t;
enum : uint32_t {
    goFixedVertLine = 1,
    goFixedHorzLine = 2,
    goVertLine = 4,
    goHorzLine = 8,
    goRangeSelect = 16,
    goDrawFocusSelected = 32,
    goRowSizing = 64,
    goColSizing = 128,
    goRowMoving = 256,
    goColMoving = 512,
    goEditing = 1024,
    goTabs = 2048,
    goRowSelect = 4096,
    goAlwaysShowEditor = 8192,
    goThumbTracking = 16384
};
using TGridDrawState = uint8_t;
enum : uint8_t { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
struct TGridCoord {
    int X = -1, Y = -1;  // column and row; both -1 over no cell
    bool operator==(const TGridCoord&) const = default;
};
struct TGridRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;  // columns Left..Right, rows Top..Bottom
    bool operator==(const TGridRect&) const = default;
};

using TDrawCellEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State)>;
using TSelectCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)>;
using TSetEditEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, const std::string& Value)>;

class UI_API TStringGrid : public TCustomControl {
    UI_CLASS(TStringGrid)
  public:
    explicit TStringGrid(TComponent* owner);

    int ColCount() const { return cols_; }
    void SetColCount(int n);
    int RowCount() const { return rows_; }
    void SetRowCount(int n);
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int n);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int n);
    // Cells outside the grid read as empty; writing one is ignored.
    const std::string& Cells(int col, int row) const;
    void SetCells(int col, int row, const std::string& s);
    TObject* Objects(int col, int row) const;
    void SetObjects(int col, int row, TObject* o);
    std::vector<std::string> Rows(int row) const;
    void SetRow(int row, const std::vector<std::string>& values);
    std::vector<std::string> Cols(int col) const;
    void SetCol(int col, const std::vector<std::string>& values);
    void ClearCells();
    // Joins cols x rows cells from (col, row) into one shown cell (a title over several
    // columns); the texts stay in their cells and the merged cell shows the first one. A merge
    // that overlaps earlier ones replaces them; merges beyond the grid's size are dropped.
    void MergeCells(int col, int row, int cols, int rows);
    void ClearMerges();
    const std::vector<TGridRect>& Merges() const { return merges_; }

    int DefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(int w);
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int h);
    int ColWidths(int col) const;
    void SetColWidths(int col, int w);
    int RowHeights(int row) const;
    void SetRowHeights(int row, int h);
    // The rows whose height differs from the default, with their heights: all rows but these
    // have one uniform height, however many there are.
    const std::map<int, int>& CustomRowHeights() const { return rowHeights_; }
    int GridLineWidth() const { return gridLineWidth_; }
    void SetGridLineWidth(int w);
    TColor FixedColor() const { return fixedColor_; }
    void SetFixedColor(TColor c);
    TGridOptions Options() const { return options_; }
    void SetOptions(TGridOptions o);
    // Font of the title rows and columns; unchanged, they take the grid's font.
    TFont& FixedFont() { return fixedFont_; }
    const TFont& FixedFont() const { return fixedFont_; }
    // Whether the chosen cell is drawn highlighted (a grid only read shows none).
    bool ShowSelection() const { return showSelection_; }
    void SetShowSelection(bool v);
    // Horizontal placement of the texts of the cells.
    TAlignment CellAlignment() const { return cellAlignment_; }
    void SetCellAlignment(TAlignment a);
    bool DefaultDrawing() const { return defaultDrawing_; }
    void SetDefaultDrawing(bool v);
    int LeftCol() const { return leftCol_; }
    void SetLeftCol(int c);
    int TopRow() const { return topRow_; }
    void SetTopRow(int r);

    int Col() const { return col_; }
    void SetCol(int c);
    int Row() const { return row_; }
    void SetRow(int r);
    TGridRect Selection() const { return selection_; }
    void SetSelection(const TGridRect& r);
    // Cell rectangle in control coordinates (scrolling not counted).
    TRect CellRect(int col, int row) const;
    // The cell under a point as shown: the fixed cells first, then the columns from LeftCol and
    // the rows from TopRow, also beyond the client area (a drag below the grid points at the rows
    // after the visible ones); {-1, -1} over no cell.
    TGridCoord MouseCoord(int x, int y) const;
    // Scrollable columns and rows that fit whole in the client area from LeftCol and TopRow.
    int VisibleColCount() const;
    int VisibleRowCount() const;
    // Whether a cell may become the current one; by default OnSelectCell decides.
    virtual bool SelectCell(int col, int row);
    // A user's choice of a cell: SelectCell may refuse; then OnClick.
    bool UserSelectCell(int col, int row);
    // A user's range selection (Shift and a click or the arrow keys) once it ends: the current
    // cell moves to its top left cell when SelectCell allows it; then OnClick.
    void UserSelectRange(const TGridRect& r);
    // A user's edit of a cell (goEditing): the cell changes and OnSetEditText.
    void UserEditCell(int col, int row, const std::string& s);

    // Owner-draw (the view calls it for each cell with its painter while drawing).
    virtual void DrawCell(int col, int row, const TRect& r, TGridDrawState state, Painter& p);
    // True for a grid that draws every cell itself (the view then leaves all drawing to DrawCell).
    virtual bool DrawsOwnCells() const { return false; }
    // True for a grid whose MouseMove replaces the view's own drag selection.
    virtual bool HandlesDrag() const { return false; }

    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TSetEditEvent OnSetEditText;
    // Texts a subclass shows instead of the stored cells (a hex grid computes them). A grid
    // with the hook keeps no cells of its own: set it before giving the grid many rows.
    std::function<std::string(int col, int row)> CellTextHook;
    bool StoresCells() const { return !CellTextHook; }
    std::string DisplayText(int col, int row) const;

  protected:
    // After ColCount or RowCount changed.
    virtual void SizeChanged(int oldColCount, int oldRowCount) {
        (void)oldColCount;
        (void)oldRowCount;
    }

  private:
    void Resize();
    int cols_ = 5, rows_ = 5, fixedCols_ = 1, fixedRows_ = 1;
    std::vector<std::vector<std::string>> cells_;  // [row][col]
    std::vector<TGridRect> merges_;
    std::vector<std::vector<TObject*>> objects_;
    int defaultColWidth_ = 64, defaultRowHeight_ = 24, gridLineWidth_ = 1;
    std::vector<int> colWidths_;
    std::map<int, int> rowHeights_;  // rows of another height than the default
    TColor fixedColor_ = clBtnFace;
    TGridOptions options_ =
        goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
    bool defaultDrawing_ = true;
    bool showSelection_ = true;
    TFont fixedFont_;
    TAlignment cellAlignment_ = taLeftJustify;
    int leftCol_ = 1, topRow_ = 1, col_ = 1, row_ = 1;
    TGridRect selection_{1, 1, 1, 1};
};

}  // namespace ui
