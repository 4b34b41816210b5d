#include "HexGrid.h"

#include <stdexcept>

#include "Globalvariables.h"
#include "sysutils.h"

UI_DEFINE_CLASS(THexGrid, ui::TStringGrid,
                {ui::prop::Int("BufferSize", &THexGrid::BufferSize, &THexGrid::SetBufferSize, 0),
                 ui::prop::Int("FixedColWidth", &THexGrid::FixedColWidth,
                               &THexGrid::SetFixedColWidth, 80)})

namespace {
constexpr char kHex[] = "0123456789ABCDEF";
}

THexGrid::THexGrid(ui::TComponent* owner) : ui::TStringGrid(owner) {
    // Texts are computed; the grid stores no cells, however many rows it gets.
    CellTextHook = [this](int c, int r) { return GetCellText(c, r); };
    SetFixedCols(1);
    SetFixedRows(1);
    SetDefaultColWidth(20);
    SetDefaultRowHeight(19);
    Font().SetName("Courier New");
    Font().SetSize(8);
    SetColCount(ColCount());  // drops the base grid's cells
    SizeChanged(ColCount(), RowCount());
}

THexGrid::~THexGrid() = default;

void THexGrid::SetFixedColWidth(int32_t w) {
    fixedColWidth_ = w;
    SetColWidths(0, w);
}

std::string THexGrid::GetCellText(int ACol, int ARow) const {
    const int C = ColCount();
    const int perRow = C - 2;
    if (ACol == 0 && ARow == 0) return "offset(d)";
    if (ARow == 0) return ACol >= 1 && ACol <= C - 2 ? std::to_string(ACol - 1) : std::string();
    if (ACol == 0) return std::to_string(static_cast<int64_t>(ARow - 1) * perRow);
    if (!buffer_ || ARow < 0 || ACol < 0 || ACol >= C) return {};
    const int64_t rowStart = static_cast<int64_t>(ARow - 1) * perRow;
    if (ACol <= C - 2) {
        const int64_t n = rowStart + ACol - 1;
        if (n < 0 || n >= bufferSize_) return {};
        const uint8_t b = buffer_[n];
        return {kHex[b >> 4], kHex[b & 15]};
    }
    std::string text(static_cast<size_t>(std::max(perRow, 0)), ' ');
    for (int i = 0; i < perRow; ++i) {
        const int64_t n = rowStart + i;
        if (n < 0 || n >= bufferSize_) continue;
        const uint8_t b = buffer_[n];
        text[static_cast<size_t>(i)] = b >= 0x20 && b <= 0x7E ? static_cast<char>(b) : '.';
    }
    return text;
}

bool THexGrid::SelectCell(int ACol, int ARow) {
    return ACol != 0 && ARow != 0;
}

void THexGrid::MouseMove(ui::TShiftState Shift, int X, int Y) {
    if (!(Shift & ui::ssLeft)) return;
    const ui::TGridCoord g = MouseCoord(X, Y);
    const int c = g.X, r = g.Y, C = ColCount();
    if (c < LeftCol() && LeftCol() > FixedCols()) SetLeftCol(LeftCol() - 1);
    if (c > LeftCol() + VisibleColCount() && c < C) SetLeftCol(LeftCol() + 1);
    if (r < TopRow() && TopRow() > FixedRows()) SetTopRow(TopRow() - 1);
    if (r > TopRow() + VisibleRowCount() && r < RowCount()) SetTopRow(TopRow() + 1);
    if (c >= 1 && c < C && r >= 1)
        SetSelection({c, r, c, r});
    else if (c == 0 && r >= 1)
        SetSelection({LeftCol(), r, LeftCol(), r});
    else if (c >= 1 && r == 0)
        SetSelection({c, TopRow(), c, TopRow()});
}

void THexGrid::GetSelection(int32_t& Left, int32_t& Top, int32_t& Right, int32_t& Bottom) const {
    const ui::TGridRect s = Selection();
    Left = s.Left;
    Top = s.Top;
    Right = s.Right;
    Bottom = s.Bottom;
}

void THexGrid::DrawCell(int ACol, int ARow, const ui::TRect& Rect, ui::TGridDrawState State,
                        ui::Painter& p) {
    ui::TCanvas& cv = Canvas();
    ui::Painter* old = cv.GetPainter();
    cv.SetPainter(&p);
    cv.Font().Assign(Font());
    const bool fixed = ACol < FixedCols() || ARow < FixedRows();
    const bool selected = (State & ui::gdSelected) && !fixed;
    cv.Brush().Color = fixed ? FixedColor() : selected ? ui::clHighlight : Color();
    cv.Font().SetColor(selected ? ui::clHighlightText : Font().Color());
    const std::string t = GetCellText(ACol, ARow);
    const ui::TSize sz = cv.TextExtent(t);
    cv.FillRect(Rect);
    cv.TextRect(Rect, Rect.Left + (Rect.Width() - sz.cx) / 2,
                Rect.Top + (Rect.Height() - sz.cy) / 2, t);
    cv.SetPainter(old);
}

void THexGrid::SizeChanged(int, int) {
    const int C = ColCount();
    SetColWidths(0, fixedColWidth_);
    for (int c = 1; c <= C - 2; ++c) SetColWidths(c, DefaultColWidth());
    if (C > 2) {
        ui::TCanvas cv;
        cv.Font().Assign(Font());
        SetColWidths(C - 1, cv.TextWidth(std::string(static_cast<size_t>(C), 'F')));
    }
}

std::string THexGrid::GetText(int ACol, int ARow) {
    if (ACol == 0 || ARow == 0 || ACol == ColCount() - 1) {
        editorMode_ = false;
        return {};
    }
    return GetCellText(ACol, ARow);
}

void THexGrid::SetEditText(int ACol, int ARow, const std::string& Value) {
    if (!buffer_) return;
    if (ACol < 1 || ACol > ColCount() - 2 || ARow < 1) return;
    const int64_t n = static_cast<int64_t>(ARow - 1) * ByteColumns() + ACol - 1;
    if (n < 0 || n >= bufferSize_) return;
    uint8_t b = 0;
    if (!Value.empty()) {
        const auto v = ui::TryStrToInt("0x" + Value);
        if (!v) throw std::invalid_argument("'" + Value + "' is not a valid integer value");
        b = static_cast<uint8_t>(*v & 0xFF);
    }
    buffer_[n] = b;
    Invalidate();  // the text column shows the new character
}

void THexGrid::KeyPress(char& Key) {
    if (Key == 13) editorMode_ = !editorMode_;
    if (!IsValidKey(Key)) Key = 0;
    // No in-place editor exists, so its two-character limit never applies.
    if (Key >= 'a' && Key <= 'f') Key = static_cast<char>(Key - 'a' + 'A');
    ui::TStringGrid::KeyPress(Key);
}

bool THexGrid::IsValidKey(char Key) {
    const auto k = static_cast<unsigned char>(Key);
    if (Key == Globalvariables::DecimalSeparator.load()) return true;
    if ((k >= '0' && k <= '9') || (k >= 'a' && k <= 'f') || (k >= 'A' && k <= 'F')) return true;
    return k < 0x32 && k != 13;
}
