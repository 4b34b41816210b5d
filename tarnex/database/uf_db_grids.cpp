// The two grids of the table form: their set-up, their cells drawn by the database form and
// the sorting by a click on a title.
#include <charconv>

#include "colours.h"
#include "mv_int2bit.h"
#include "mv_ostrings.h"
#include "uf_db.h"
#include "uf_tabboth.h"

namespace {

// Reads the number at the start of a cell's text: "12.5" gives 12.5, and so does "12.5 x", because
// from_chars stops at the first character that does not fit. Empty, non-numeric or out-of-range
// text gives 0, so callers cannot tell it from a stored 0. The decimal separator is a point
// whatever the locale.
double cellNumber(const std::string& s) {
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() ? v : 0.0;
}

}  // namespace

// f_tabboth and both its grids must exist before this runs. The handlers capture g and pat by
// value because they are called long after the loop variables are gone.
void Tf_db::setup_grids() {
    const int patWidths[] = {130, 150, 300, 100, 75, 425};
    const int recWidths[] = {130, 150, 300, 600};
    for (TRvDBGrid* g : {f_tabboth->dbg_pat, f_tabboth->dbg_rec}) {
        const bool pat = g == f_tabboth->dbg_pat;
        g->SetOptions(ui::goFixedHorzLine | ui::goHorzLine | ui::goTabs | ui::goRowSelect |
                      ui::goDrawFocusSelected | (pat ? ui::goFixedVertLine | ui::goVertLine : 0));
        g->SetEditing(false);
        g->SetColor(cedit);
        g->SetFixedColor(butcol);
        g->Font().SetSize(12);
        g->Font().SetStyle(ui::fsBold);
        g->FixedFont().SetSize(16);
        g->FixedFont().SetStyle(ui::fsBold);
        g->FixedFont().SetColor(cback);
        if (!pat) g->SetDefaultColWidth(150);
        // Columns by the table's own column list: the ones shown, then the hidden ones.
        dbl::TRvTable& t = pat ? tabPat : tabRec;
        const int shown = pat ? 6 : 4;
        // Running to the larger of the two counts gives width 0 to each column past the shown
        // ones: from index 6 for patients, from index 4 for records.
        for (int c = 0; c < std::max<int>(g->ColCount(), int(t.Fields().size())); ++c)
            g->SetColWidths(c, c < shown ? (pat ? patWidths[c] : recWidths[c]) : 0);
        g->OnMouseDown = [this, g](ui::TObject*, ui::TMouseButton, ui::TShiftState, int x, int y) {
            const ui::TGridCoord at = g->MouseCoord(x, y);
            if (at.Y == 0 && at.X >= 0) title_click(g, at.X);
        };
        // Puts the fixed heights back after each mouse release, so a row height changed with the
        // mouse does not last.
        g->OnMouseUp = [this](ui::TObject*, ui::TMouseButton, ui::TShiftState, int, int) {
            row_heights();
        };
        g->OnDrawCell = [this, g, pat](ui::TObject*, int col, int row, ui::TRect rect,
                                       ui::TGridDrawState) { draw_cell(*g, pat, col, row, rect); };
    }
    row_heights();
}

void Tf_db::row_heights() {
    for (TRvDBGrid* g : {f_tabboth->dbg_pat, f_tabboth->dbg_rec}) {
        g->SetDefaultRowHeight(myrowheight);
        // Comes after the default height, so row 0 ends up with titleheight and not with
        // myrowheight.
        g->SetRowHeights(0, titleheight);
    }
}

void Tf_db::title_click(TRvDBGrid* grid, int column) {
    dbl::TRvTable& t = grid == f_tabboth->dbg_pat ? tabPat : tabRec;
    // The column comes from the table's own list, never from a text.
    if (column < 0 || column >= int(t.Fields().size())) return;
    // A second click on the sorted column turns the order round; a click on another column starts
    // ascending.
    const bool ascending = t.SortColumn() == column ? !t.SortAscending() : true;
    t.SortLocal(column, ascending);
    row_heights();
}

void Tf_db::draw_cell(TRvDBGrid& grid, bool pat, int col, int row, const ui::TRect& rect) {
    ui::TCanvas& cv = grid.Canvas();
    try {
        if (row == 0) {
            cv.Brush().Color = grid.FixedColor();
            cv.FillRect(rect);
            cv.Font() = grid.FixedFont();
            cv.TextRectFlags(rect, grid.Cells(col, 0),
                             ui::tfLeft | ui::tfVCenter | ui::tfSingleLine);
            return;
        }
        dbl::TRvTable& t = pat ? tabPat : tabRec;
        cv.Font() = grid.Font();
        cv.Font().SetStyle(ui::fsBold);
        cv.Font().SetColor(cback);
        // Grid row 0 is the title, so record 0 is drawn in row 1 and the current record is found
        // by comparing with row - 1.
        cv.Brush().Color = t.RecNo() == row - 1 ? col_selected : cedit;
        const std::string state = t.Cell(row - 1, t.FieldIndex("State"));
        // The State value matters only while archiving is on; then rows with bit 3 set are drawn
        // in italics and in the marking colour.
        if (archiving && o_int2bit::getbit(uint32_t(cellNumber(state)), 3)) {
            cv.Font().SetStyle(ui::fsBold | ui::fsItalic);
            cv.Font().SetColor(col_marked);
        }
        cv.FillRect(rect);
        const std::string text = grid.Cells(col, row);
        const int origin = rect.Top + dbg_margin_top;
        if (col == 0) {
            const double v = cellNumber(text);
            if (v != 0) {
                // Column 0 holds a date-time number, drawn as two lines: with the margin of 20 the
                // date starts 10 pixels below the cell's top and the time 30. A value of 0 leaves
                // the cell blank.
                cv.TextOut(rect.Left + 5, origin - 10, dateToStr(v));
                cv.TextOut(rect.Left + 5, origin + 10, timeToStr(v));
            }
            return;
        }
        const int x = pat && col == 3 ? 5 : pat && col == 4 ? 30 : 0;
        cv.TextRect(rect, rect.Left + x, origin, text);
    } catch (const std::exception&) {
        // The cell stays as far as it was drawn.
    }
}
