// The patient and record grids: painting by mark, navigation, sorting and column widths.
#include "RvSQLiteViewDlg.h"

namespace {

constexpr ui::TColor kSelectedGrey = ui::RGB(160, 160, 164);

bool Mark(const std::string& text, int& value) {
    try {
        size_t used = 0;
        value = std::stoi(text, &used);
        return used == text.size();
    } catch (...) {
        return false;
    }
}

}  // namespace

void TRvSQLiteViewDlg::DrawCell(TRvDBGrid& grid, bool patient, const ui::TRect& rect, int column,
                                int row, ui::TGridDrawState state) {
    ui::TCanvas& cv = grid.Canvas();
    if (row == 0) {
        cv.Brush().Color = ui::clBtnFace;
        cv.FillRect(rect);
        cv.Font().SetStyle(ui::fsBold);
        cv.Font().SetHeight(24);
        cv.Font().SetColor(ui::clBlack);
        cv.TextRectFlags(rect, grid.Cells(column, 0),
                         ui::tfCenter | ui::tfVCenter | ui::tfSingleLine);
        return;
    }
    const bool selected = (state & ui::gdSelected) || grid.RowSelected(row);
    cv.Brush().Color = selected ? kSelectedGrey : ui::clWhite;
    cv.FillRect(rect);
    dbl::TRvTable& table = patient ? tabPat : tabRec;
    int mark = 0;
    // A mark that is no number is drawn plain.
    if (!Mark(table.Cell(row - 1, table.FieldIndex("EXPORT")), mark)) mark = 0;
    ui::TFontStyles style = 0;
    ui::TColor colour = ui::clBlack;
    if (mark == 1 || (patient && mark == 3)) {
        style = ui::fsBold | ui::fsItalic;
        colour = ui::clHighlight;
    } else if (patient && mark == 2) {
        colour = ui::clHighlight;
    }
    cv.Font().SetStyle(style);
    cv.Font().SetColor(colour);
    ui::TRect text = rect;
    text.Top += 15;
    grid.DefaultDrawColumnCell(text, column, row);
}

void TRvSQLiteViewDlg::GridPatDrawColumnCell(const ui::TRect& rect, int column, int row,
                                             ui::TGridDrawState state) {
    DrawCell(GridPat, true, rect, column, row, state);
}

void TRvSQLiteViewDlg::GridRecDrawColumnCell(const ui::TRect& rect, int column, int row,
                                             ui::TGridDrawState state) {
    DrawCell(GridRec, false, rect, column, row, state);
}

void TRvSQLiteViewDlg::ClearPatSelection() {
    if (!PatGridTouched) return;
    GridPat.SelectedRows.clear();
    GridPat.Invalidate();
    PatGridTouched = false;
}

void TRvSQLiteViewDlg::ClearRecSelection() {
    if (!RecGridTouched) return;
    GridRec.SelectedRows.clear();
    GridRec.Invalidate();
    RecGridTouched = false;
}

void TRvSQLiteViewDlg::dbnPatBtnFirst() {
    ClearPatSelection();
    tabPat.First();
    RenewOnlineRecord();
}
void TRvSQLiteViewDlg::dbnPatBtnPrior() {
    ClearPatSelection();
    tabPat.Prior();
    RenewOnlineRecord();
}
void TRvSQLiteViewDlg::dbnPatBtnNext() {
    ClearPatSelection();
    tabPat.Next();
    RenewOnlineRecord();
}
void TRvSQLiteViewDlg::dbnPatBtnLast() {
    ClearPatSelection();
    tabPat.Last();
    RenewOnlineRecord();
}
void TRvSQLiteViewDlg::dbnRecBtnFirst() {
    ClearRecSelection();
    tabRec.First();
}
void TRvSQLiteViewDlg::dbnRecBtnPrior() {
    ClearRecSelection();
    tabRec.Prior();
}
void TRvSQLiteViewDlg::dbnRecBtnNext() {
    ClearRecSelection();
    tabRec.Next();
}
void TRvSQLiteViewDlg::dbnRecBtnLast() {
    ClearRecSelection();
    tabRec.Last();
}

void TRvSQLiteViewDlg::GridPatCellClick(ui::TObject*) {
    PatGridTouched = true;
    RenewOnlineRecord();
}
void TRvSQLiteViewDlg::GridRecCellClick(ui::TObject*) {
    RecGridTouched = true;
}
void TRvSQLiteViewDlg::GridPatMouseDown(ui::TObject*) {
    PatGridTouched = true;
}
void TRvSQLiteViewDlg::GridRecMouseDown(ui::TObject*) {
    RecGridTouched = true;
}

void TRvSQLiteViewDlg::PatSort(ui::TObject*) {
    static constexpr int columns[] = {1, 2, 3, 5, 6};
    const int i = PatSortColumnId.ItemIndex();
    const int column = i >= 0 && i < 5 ? columns[i] : 1;
    if (cbPatSortAscending.Checked())
        tabPat.SortLocal(column, true);
    else if (cbPatSortDescending.Checked())
        tabPat.SortLocal(column, false);
    else
        tabPat.ClearSort();
}

void TRvSQLiteViewDlg::RecSort(ui::TObject*) {
    static constexpr int columns[] = {2, 3, 4, 5, 6};
    const int i = RecSortColumnId.ItemIndex();
    const int column = i >= 0 && i < 5 ? columns[i] : 2;
    if (cbRecSortAscending.Checked())
        tabRec.SortLocal(column, true);
    else if (cbRecSortDescending.Checked())
        tabRec.SortLocal(column, false);
    else
        tabRec.ClearSort();
}

void TRvSQLiteViewDlg::tabPatAfterRefresh() {
    GridPat.SetDefaultRowHeight(60);
    GridRec.SetDefaultRowHeight(60);
}

void TRvSQLiteViewDlg::tabRecAfterRefresh() {
    UpdateOkButton();
    GridPat.SetDefaultRowHeight(60);
    GridRec.SetDefaultRowHeight(60);
}

void TRvSQLiteViewDlg::FitGridColumns() {
    int free = GridPat.Width();
    for (int c = 0; c <= 4; ++c) free -= GridPat.ColWidths(c);
    GridPat.SetColWidths(5, free / 2 - 20);
    GridPat.SetColWidths(6, free / 2 - 20);
    free = GridRec.Width();
    for (int c : {0, 1, 2, 3, 4, 7, 8}) free -= GridRec.ColWidths(c);
    GridRec.SetColWidths(5, free / 2 - 20);
    GridRec.SetColWidths(6, free / 2 - 20);
}
