// THexGrid: a read-only grid that shows a byte block owned by its caller as a hex dump. Row 0
// holds column numbers, column 0 decimal offsets, the byte columns two upper-case hex digits
// each and the last column the row's printable characters. The grid never copies the bytes: it
// reads them whenever it draws.
#pragma once

#include <cstdint>
#include <string>

#include "grids.h"
#include "mv_export.h"

class MV_CLASS_API THexGrid : public ui::TStringGrid {
    UI_CLASS(THexGrid)
  public:
    explicit THexGrid(ui::TComponent* owner);
    ~THexGrid() override;

    uint8_t* GetBuffer() const { return buffer_; }
    // Neither touches BufferSize nor repaints.
    void SetBuffer(uint8_t* buffer) { buffer_ = buffer; }
    int32_t BufferSize() const { return bufferSize_; }
    void SetBufferSize(int32_t n) { bufferSize_ = n; }
    int32_t FixedColWidth() const { return fixedColWidth_; }
    void SetFixedColWidth(int32_t w);

    // The one source of cell texts: drawing, copying and decoding all read it.
    std::string GetCellText(int ACol, int ARow) const;
    // Column 0 and row 0 cannot be selected; the text column can.
    bool SelectCell(int ACol, int ARow) override;
    // With the left button held: a one-cell selection under the mouse, scrolling one row or
    // column when the mouse is beyond the visible cells. OnMouseMove is never raised.
    void MouseMove(ui::TShiftState Shift, int X, int Y) override;
    // Left, Top, Right, Bottom of the selection.
    void GetSelection(int32_t& Left, int32_t& Top, int32_t& Right, int32_t& Bottom) const;
    // Draws the cell's text centred, on the brush the grid chose for the cell.
    void DrawCell(int ACol, int ARow, const ui::TRect& Rect, ui::TGridDrawState State,
                  ui::Painter& p) override;
    bool DrawsOwnCells() const override { return true; }
    bool HandlesDrag() const override { return true; }

    // In-place hex entry of byte cells (the grid as configured never opens an editor).
    std::string GetText(int ACol, int ARow);
    // Throws std::invalid_argument for a text that is no hexadecimal number.
    void SetEditText(int ACol, int ARow, const std::string& Value);
    void KeyPress(char& Key) override;
    static bool IsValidKey(char Key);

    // Whether the grid is in editor mode and the in-place editor's text (none here).
    bool EditorMode() const { return editorMode_; }
    void SetEditorMode(bool v) { editorMode_ = v; }

  protected:
    // Column widths after ColCount or RowCount changed.
    void SizeChanged(int OldColCount, int OldRowCount) override;

  private:
    int32_t ByteColumns() const { return ColCount() - 2; }
    uint8_t* buffer_ = nullptr;
    int32_t bufferSize_ = 0;
    int32_t fixedColWidth_ = 80;
    bool editorMode_ = false;
};
