/*
 * Keeps the state of a string grid (texts, attached objects, sizes, merges, scroll position,
 * current cell and selection) and draws single cells on demand. The two count setters go through
 * Resize, which brings the other state back within the new bounds, so the accessors can index
 * after a plain range check. Setters report through Changed with the name of the aspect touched,
 * such as "Cells", "Sizes" or "Selection". The User methods are the path for user input: they
 * check first, then ask SelectCell or the goEditing option, update the state and end in Click or
 * an event; the plain setters skip those questions.
 */
#include "grids.h"

#include <algorithm>

namespace ui {

namespace {
// Cells returns a reference, so reads that hit no stored cell need a string that outlives the
// call.
const std::string kEmpty;
}

// The option names stand in the order of the goXxx bits, lowest first. The default 31 is 1 + 2 + 4
// + 8 + 16, the same five options that options_ starts with.
UI_DEFINE_CLASS(TStringGrid, TCustomControl,
                {prop::Int("ColCount", &TStringGrid::ColCount, &TStringGrid::SetColCount, 5),
                 prop::Int("RowCount", &TStringGrid::RowCount, &TStringGrid::SetRowCount, 5),
                 prop::Int("FixedCols", &TStringGrid::FixedCols, &TStringGrid::SetFixedCols, 1),
                 prop::Int("FixedRows", &TStringGrid::FixedRows, &TStringGrid::SetFixedRows, 1),
                 prop::Int("DefaultColWidth", &TStringGrid::DefaultColWidth,
                           &TStringGrid::SetDefaultColWidth, 64),
                 prop::Int("DefaultRowHeight", &TStringGrid::DefaultRowHeight,
                           &TStringGrid::SetDefaultRowHeight, 24),
                 prop::Bool("DefaultDrawing", &TStringGrid::DefaultDrawing,
                            &TStringGrid::SetDefaultDrawing, true),
                 prop::Set("Options", "TGridOptions",
                           {"goFixedVertLine", "goFixedHorzLine", "goVertLine", "goHorzLine",
                            "goRangeSelect", "goDrawFocusSelected", "goRowSizing", "goColSizing",
                            "goRowMoving", "goColMoving", "goEditing", "goTabs", "goRowSelect",
                            "goAlwaysShowEditor", "goThumbTracking"},
                           &TStringGrid::Options, &TStringGrid::SetOptions, 31)})

TStringGrid::TStringGrid(TComponent* owner) : TCustomControl(owner) {
    SetBounds(0, 0, 320, 120);
    SetTabStop(true);
    SetColor(clWindow);
    fixedFont_.ChangeHook = [this] { Changed("Cells"); };
    // Gives the vectors their first 5 x 5 size; until then colWidths_ is empty, although ColWidths
    // indexes it for any column below cols_.
    Resize();
}

// Needs cols_ and rows_ to be at least 1, which the count setters ensure: with 0 the clamps of the
// selection below would get an upper bound under their lower one.
void TStringGrid::Resize() {
    // Setting CellTextHook frees nothing by itself; the stored cells go the next time a count is
    // set and this runs.
    if (StoresCells()) {
        cells_.resize(static_cast<size_t>(rows_));
        objects_.resize(static_cast<size_t>(rows_));
        for (auto& r : cells_) r.resize(static_cast<size_t>(cols_));
        for (auto& r : objects_) r.resize(static_cast<size_t>(cols_), nullptr);
    } else {
        cells_.clear();
        objects_.clear();
    }
    // Columns that stay keep their widths and new ones get the default. Heights of removed rows
    // are forgotten, so a row that comes back later has the default height.
    colWidths_.resize(static_cast<size_t>(cols_), defaultColWidth_);
    rowHeights_.erase(rowHeights_.lower_bound(rows_), rowHeights_.end());
    // A merge that no longer fits is dropped whole, not trimmed as MergeCells does with a new one.
    std::erase_if(merges_,
                  [this](const TGridRect& m) { return m.Right >= cols_ || m.Bottom >= rows_; });
    // Leaves at least one movable column: 4 fixed columns in a grid cut down to 3 become 2. The
    // old number does not return when the grid grows again.
    if (fixedCols_ >= cols_) fixedCols_ = std::max(0, cols_ - 1);
    if (fixedRows_ >= rows_) fixedRows_ = std::max(0, rows_ - 1);
    col_ = std::clamp(col_, fixedCols_, std::max(fixedCols_, cols_ - 1));
    row_ = std::clamp(row_, fixedRows_, std::max(fixedRows_, rows_ - 1));
    leftCol_ = std::clamp(leftCol_, fixedCols_, std::max(fixedCols_, cols_ - 1));
    topRow_ = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, rows_ - 1));
    selection_.Left = std::clamp(selection_.Left, 0, cols_ - 1);
    selection_.Right = std::clamp(selection_.Right, 0, cols_ - 1);
    selection_.Top = std::clamp(selection_.Top, 0, rows_ - 1);
    selection_.Bottom = std::clamp(selection_.Bottom, 0, rows_ - 1);
    Changed("Cells");
}
void TStringGrid::SetColCount(int n) {
    const int oldCols = cols_;
    cols_ = std::max(1, n);
    Resize();
    // Comes after Resize, so an override already finds the new dimensions. A request that leaves
    // the count as it was, such as 0 on a grid of one column, does not get here.
    if (cols_ != oldCols) SizeChanged(oldCols, rows_);
}
void TStringGrid::SetRowCount(int n) {
    const int oldRows = rows_;
    rows_ = std::max(1, n);
    Resize();
    if (rows_ != oldRows) SizeChanged(cols_, oldRows);
}
void TStringGrid::SetFixedCols(int n) {
    fixedCols_ = std::clamp(n, 0, cols_ - 1);
    if (col_ < fixedCols_) col_ = fixedCols_;
    leftCol_ = fixedCols_;  // the grid scrolls back to its first movable column
    Changed("Cells");
}
void TStringGrid::SetFixedRows(int n) {
    fixedRows_ = std::clamp(n, 0, rows_ - 1);
    if (row_ < fixedRows_) row_ = fixedRows_;
    topRow_ = fixedRows_;
    Changed("Cells");
}
const std::string& TStringGrid::Cells(int c, int r) const {
    // The last test covers a grid with CellTextHook, whose cells_ is empty while rows_ still
    // counts its rows.
    if (c < 0 || r < 0 || c >= cols_ || r >= rows_ || static_cast<size_t>(r) >= cells_.size())
        return kEmpty;
    return cells_[static_cast<size_t>(r)][static_cast<size_t>(c)];
}
void TStringGrid::SetCells(int c, int r, const std::string& s) {
    if (c < 0 || r < 0 || c >= cols_ || r >= rows_ || static_cast<size_t>(r) >= cells_.size())
        return;
    auto& cell = cells_[static_cast<size_t>(r)][static_cast<size_t>(c)];
    // Writing the same text again reports no change.
    if (cell == s) return;
    cell = s;
    Changed("Cells");
}
TObject* TStringGrid::Objects(int c, int r) const {
    if (c < 0 || r < 0 || c >= cols_ || r >= rows_ || static_cast<size_t>(r) >= objects_.size())
        return nullptr;
    return objects_[static_cast<size_t>(r)][static_cast<size_t>(c)];
}
void TStringGrid::SetObjects(int c, int r, TObject* o) {
    if (c < 0 || r < 0 || c >= cols_ || r >= rows_ || static_cast<size_t>(r) >= objects_.size())
        return;
    // Only the pointer is kept: the grid never deletes the object, and a shrinking grid just
    // forgets it.
    objects_[static_cast<size_t>(r)][static_cast<size_t>(c)] = o;
}
std::vector<std::string> TStringGrid::Rows(int r) const {
    if (r < 0 || r >= rows_ || static_cast<size_t>(r) >= cells_.size()) return {};
    return cells_[static_cast<size_t>(r)];
}
void TStringGrid::SetRow(int r, const std::vector<std::string>& values) {
    if (r < 0 || r >= rows_ || static_cast<size_t>(r) >= cells_.size()) return;
    // Replaces the whole row: 2 values in a grid of 5 columns blank columns 2 to 4, and values
    // past the last column are ignored.
    for (size_t c = 0; c < static_cast<size_t>(cols_); ++c)
        cells_[static_cast<size_t>(r)][c] = c < values.size() ? values[c] : "";
    Changed("Cells");
}
std::vector<std::string> TStringGrid::Cols(int c) const {
    std::vector<std::string> v;
    if (c < 0 || c >= cols_) return v;
    for (const auto& r : cells_) v.push_back(r[static_cast<size_t>(c)]);
    return v;
}
void TStringGrid::SetCol(int c, const std::vector<std::string>& values) {
    if (c < 0 || c >= cols_) return;
    for (size_t r = 0; r < cells_.size(); ++r)
        cells_[r][static_cast<size_t>(c)] = r < values.size() ? values[r] : "";
    Changed("Cells");
}
void TStringGrid::ClearCells() {
    for (auto& r : cells_)
        for (auto& c : r) c.clear();
    Changed("Cells");
}
void TStringGrid::MergeCells(int c, int r, int cols, int rows) {
    if (c < 0 || r < 0 || cols < 1 || rows < 1) return;
    // The edges are inclusive and trimmed to the grid: 4 columns from column 3 of 5 give Right =
    // min(7, 5) - 1 = 4. A start outside the grid leaves Right below Left, or Bottom below Top,
    // and is rejected next.
    const TGridRect m{c, r, std::min(c + cols, cols_) - 1, std::min(r + rows, rows_) - 1};
    if (m.Right < m.Left || m.Bottom < m.Top) return;
    std::erase_if(merges_, [&m](const TGridRect& o) {
        return o.Left <= m.Right && m.Left <= o.Right && o.Top <= m.Bottom && m.Top <= o.Bottom;
    });
    // A single cell is not stored as a merge, so merging 1 x 1 over an existing merge simply
    // undoes that one.
    if (m.Right > m.Left || m.Bottom > m.Top) merges_.push_back(m);
    Changed("Cells");
}
void TStringGrid::ClearMerges() {
    merges_.clear();
    Changed("Cells");
}
void TStringGrid::SetDefaultColWidth(int w) {
    defaultColWidth_ = w;
    // Widths set for single columns are overwritten too, just as a new default row height discards
    // the custom heights.
    std::fill(colWidths_.begin(), colWidths_.end(), w);
    Changed("Sizes");
}
void TStringGrid::SetDefaultRowHeight(int h) {
    defaultRowHeight_ = h;
    rowHeights_.clear();
    Changed("Sizes");
}
int TStringGrid::ColWidths(int c) const {
    return c >= 0 && c < cols_ ? colWidths_[static_cast<size_t>(c)] : defaultColWidth_;
}
void TStringGrid::SetColWidths(int c, int w) {
    if (c < 0 || c >= cols_) return;
    colWidths_[static_cast<size_t>(c)] = w;
    Changed("Sizes");
}
int TStringGrid::RowHeights(int r) const {
    const auto it = rowHeights_.find(r);
    return it != rowHeights_.end() ? it->second : defaultRowHeight_;
}
void TStringGrid::SetRowHeights(int r, int h) {
    if (r < 0 || r >= rows_) return;
    // Only deviations are stored, which keeps the map small for grids with very many rows;
    // CellRect relies on this.
    if (h == defaultRowHeight_)
        rowHeights_.erase(r);
    else
        rowHeights_[r] = h;
    Changed("Sizes");
}
void TStringGrid::SetGridLineWidth(int w) {
    gridLineWidth_ = w;
    Changed("Sizes");
}
void TStringGrid::SetFixedColor(TColor c) {
    fixedColor_ = c;
    Changed("Cells");
}
void TStringGrid::SetOptions(TGridOptions o) {
    options_ = o;
    Changed("Options");
}
void TStringGrid::SetShowSelection(bool v) {
    showSelection_ = v;
    Changed("Selection");
}
void TStringGrid::SetCellAlignment(TAlignment a) {
    cellAlignment_ = a;
    Changed("Cells");
}
void TStringGrid::SetDefaultDrawing(bool v) {
    defaultDrawing_ = v;
    Changed("Cells");
}
void TStringGrid::SetLeftCol(int c) {
    leftCol_ = std::clamp(c, fixedCols_, std::max(fixedCols_, cols_ - 1));
    Changed("Scroll");
}
void TStringGrid::SetTopRow(int r) {
    topRow_ = std::clamp(r, fixedRows_, std::max(fixedRows_, rows_ - 1));
    Changed("Scroll");
}
void TStringGrid::SetCol(int c) {
    // An index outside the movable columns is ignored, whereas SetLeftCol clamps it. Neither
    // SelectCell nor Click is involved here.
    if (c < fixedCols_ || c >= cols_) return;
    col_ = c;
    selection_ = {c, row_, c, row_};
    Changed("Selection");
}
void TStringGrid::SetRow(int r) {
    if (r < fixedRows_ || r >= rows_) return;
    row_ = r;
    selection_ = {col_, r, col_, r};
    Changed("Selection");
}
void TStringGrid::SetSelection(const TGridRect& r) {
    selection_ = r;
    col_ = std::clamp(r.Left, fixedCols_, cols_ - 1);
    row_ = std::clamp(r.Top, fixedRows_, rows_ - 1);
    Changed("Selection");
}
TRect TStringGrid::CellRect(int c, int r) const {
    int x = 0, y = 0;
    for (int i = 0; i < c && i < cols_; ++i) x += ColWidths(i) + gridLineWidth_;
    const int above = std::clamp(r, 0, rows_);
    y = above * (defaultRowHeight_ + gridLineWidth_);
    for (auto it = rowHeights_.begin(); it != rowHeights_.end() && it->first < above; ++it)
        y += it->second - defaultRowHeight_;
    return Bounds(x, y, ColWidths(c), RowHeights(r));
}
TGridCoord TStringGrid::MouseCoord(int x, int y) const {
    const auto find = [this](int pos, int fixed, int first, int count, bool cols) {
        if (pos < 0) return -1;
        int edge = 0;
        // Each call moves edge on, so it must run exactly once per cell, in display order. A grid
        // line belongs to the cell before it: position 64 is still in a first cell 64 wide.
        const auto step = [&](int i) {
            edge += (cols ? ColWidths(i) : RowHeights(i)) + gridLineWidth_;
            return pos < edge;
        };
        for (int i = 0; i < fixed && i < count; ++i)
            if (step(i)) return i;
        for (int i = std::max(first, fixed); i < count; ++i)
            if (step(i)) return i;
        return -1;
    };
    TGridCoord g{find(x, fixedCols_, leftCol_, cols_, true),
                 find(y, fixedRows_, topRow_, rows_, false)};
    // A hit on one axis alone is no cell, so both coordinates become -1 together.
    if (g.X < 0 || g.Y < 0) return {-1, -1};
    return g;
}
int TStringGrid::VisibleColCount() const {
    int used = 0;
    for (int i = 0; i < fixedCols_; ++i) used += ColWidths(i) + gridLineWidth_;
    int n = 0;
    for (int i = std::max(leftCol_, fixedCols_); i < cols_; ++i) {
        used += ColWidths(i) + gridLineWidth_;
        // The line after the last column may fall outside: with three columns of 64 + 1, one of
        // them fixed, a client width of 194 still counts both movable ones, as 195 is not above
        // 194 + 1.
        if (used > ClientWidth() + gridLineWidth_) break;
        ++n;
    }
    return n;
}
int TStringGrid::VisibleRowCount() const {
    int used = 0;
    for (int i = 0; i < fixedRows_; ++i) used += RowHeights(i) + gridLineWidth_;
    int n = 0;
    for (int i = std::max(topRow_, fixedRows_); i < rows_; ++i) {
        used += RowHeights(i) + gridLineWidth_;
        if (used > ClientHeight() + gridLineWidth_) break;
        ++n;
    }
    return n;
}
bool TStringGrid::SelectCell(int c, int r) {
    bool can = true;
    // The handler finds can already true, so one that leaves it alone allows the cell.
    if (OnSelectCell) OnSelectCell(this, c, r, can);
    return can;
}
void TStringGrid::UserSelectRange(const TGridRect& r) {
    if (r.Left < fixedCols_ || r.Top < fixedRows_ || r.Right >= cols_ || r.Bottom >= rows_ ||
        r.Left > r.Right || r.Top > r.Bottom)
        return;
    // Only the top left cell is asked about; the rest of the range is taken with it.
    if (!SelectCell(r.Left, r.Top)) return;
    col_ = r.Left;
    row_ = r.Top;
    selection_ = r;
    Changed("Selection");
    Click();
}
bool TStringGrid::UserSelectCell(int c, int r) {
    if (c < fixedCols_ || r < fixedRows_ || c >= cols_ || r >= rows_) return false;
    if (!SelectCell(c, r)) return false;
    // The state is complete before Changed and Click run, so their handlers read the new cell.
    // Choosing the current cell again goes through the same steps.
    col_ = c;
    row_ = r;
    selection_ = {c, r, c, r};
    Changed("Selection");
    Click();
    return true;
}
void TStringGrid::UserEditCell(int c, int r, const std::string& s) {
    if (!(options_ & goEditing)) return;
    SetCells(c, r, s);
    // Called even when SetCells stored nothing. For a grid that has dropped its cells because of
    // CellTextHook, this event is what carries the edit.
    if (OnSetEditText) OnSetEditText(this, c, r, s);
}
std::string TStringGrid::DisplayText(int c, int r) const {
    if (CellTextHook) return CellTextHook(c, r);
    return Cells(c, r);
}
void TStringGrid::DrawCell(int c, int r, const TRect& rect, TGridDrawState state, Painter& p) {
    TCanvas& cv = Canvas();
    Painter* old = cv.GetPainter();
    // The canvas borrows the caller's painter for this one cell and gets its former one back at
    // the end, so an early return in between would leave it pointing at p.
    cv.SetPainter(&p);
    // Set anew for each cell, since the previous cell's colour or its OnDrawCell handler may have
    // altered the canvas font.
    cv.Font().Assign(Font());
    bool fixed = c < fixedCols_ || r < fixedRows_;
    if (defaultDrawing_) {
        // Fixed wins over selected: a title cell inside the selection keeps fixedColor_ and the
        // normal text colour.
        cv.Brush().Color = fixed ? fixedColor_ : ((state & gdSelected) ? clHighlight : Color());
        cv.FillRect(rect);
        cv.Font().SetColor((state & gdSelected) && !fixed ? clHighlightText : Font().Color());
        cv.TextRect(rect, rect.Left + 2, rect.Top + 2, DisplayText(c, r));
    }
    // Runs after the default drawing and so paints over it; with DefaultDrawing off, the handler
    // gets the cell with nothing drawn by this method.
    if (OnDrawCell) OnDrawCell(this, c, r, rect, state);
    cv.SetPainter(old);
}

}  // namespace ui
