// The hex grid, its frame's hex text functions and the header and raw explorer, headless.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "Globalvariables.h"
#include "HdrRawDataExplorer.h"
#include "frames_fixture.h"
#include "rawvo.h"

namespace {

class HexViewTest : public FramesTest {
  protected:
    // A grid on a form of its own, 18 columns, with a buffer of its own.
    struct GridForm {
        ui::TForm form{nullptr};
        THexGrid grid{&form};
        std::vector<uint8_t> bytes;
        GridForm(std::vector<uint8_t> b, int cols = 18, int rows = 41) : bytes(std::move(b)) {
            grid.SetParent(&form);
            grid.SetColCount(cols);
            grid.SetRowCount(rows);
            grid.SetBuffer(bytes.data());
            grid.SetBufferSize(static_cast<int32_t>(bytes.size()));
        }
    };
    std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(file(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return file(name);
    }
    // Opens a file in the explorer through its dialog.
    void open(TFormHdrRawExplorer& x, const std::string& path) {
        saveAs.clear();
        ui::Responder::SetHandler(
            [path](const ui::DialogRequest& r) -> std::optional<ui::DialogAnswer> {
                if (r.kind == ui::DialogKind::OpenFile) return ui::DialogAnswer::Value(path);
                if (r.kind == ui::DialogKind::Message) return ui::DialogAnswer::Result(ui::mrOk);
                return std::nullopt;
            });
        x.btnOpenFile.Click();
    }
    static std::string readName(const char* (*fn)(int32_t), int32_t i) { return fn(i); }
};

std::vector<uint8_t> iota(size_t n, uint8_t first = 0) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(first + i);
    return v;
}

}  // namespace

TEST_F(HexViewTest, CellTextsOfTheDumpPastTheDataAndWithoutABuffer) {
    std::vector<uint8_t> bytes = iota(20, 0x30);
    bytes[0] = 0x41, bytes[1] = 0x00, bytes[2] = 0x7F, bytes[3] = 0x20, bytes[16] = 0x0A;
    GridForm f(bytes);
    struct Case {
        int col, row;
        std::string text;
    };
    for (const Case& c : std::vector<Case>{{0, 0, "offset(d)"},
                                           {1, 0, "0"},
                                           {16, 0, "15"},
                                           {17, 0, ""},
                                           {0, 1, "0"},
                                           {0, 2, "16"},
                                           {0, 40, "624"},  // past the data too
                                           {1, 1, "41"},
                                           {2, 1, "00"},
                                           {3, 1, "7F"},
                                           {1, 2, "0A"},
                                           {4, 2, "43"},
                                           {5, 2, ""},  // byte 20: past the end
                                           {16, 3, ""},
                                           {17, 1, "A.. 456789:;<=>?"},
                                           {17, 2, ".ABC            "},
                                           {17, 3, std::string(16, ' ')}}) {
        EXPECT_EQ(f.grid.GetCellText(c.col, c.row), c.text) << c.col << "," << c.row;
    }
    // Ten columns: eight bytes per row, a text column as wide as ten letters "F".
    f.grid.SetColCount(10);
    EXPECT_EQ(f.grid.GetCellText(8, 0), "7");
    EXPECT_EQ(f.grid.GetCellText(0, 2), "8");
    EXPECT_EQ(f.grid.GetCellText(1, 2), "38");
    ui::TCanvas cv;
    cv.Font().Assign(f.grid.Font());
    EXPECT_EQ(f.grid.ColWidths(9), cv.TextWidth("FFFFFFFFFF"));
    EXPECT_EQ(f.grid.ColWidths(0), 80);
    EXPECT_EQ(f.grid.ColWidths(1), 20);

    f.grid.SetBuffer(nullptr);
    EXPECT_EQ(f.grid.GetCellText(1, 1), "");
    EXPECT_EQ(f.grid.GetCellText(9, 1), "");
    EXPECT_EQ(f.grid.GetCellText(0, 3), "16");
    EXPECT_EQ(f.grid.GetCellText(3, 0), "2");
}

TEST_F(HexViewTest, NewGridStateAndTheSelectionRefusesTheFixedCells) {
    ui::TForm form(nullptr);
    THexGrid g(&form);
    EXPECT_EQ(g.GetBuffer(), nullptr);
    EXPECT_EQ(g.BufferSize(), 0);
    EXPECT_EQ(g.FixedColWidth(), 80);
    EXPECT_EQ(g.ColWidths(0), 80);
    EXPECT_EQ(g.DefaultRowHeight(), 19);
    EXPECT_EQ(g.Font().Name(), "Courier New");
    EXPECT_EQ(g.Font().Size(), 8);
    g.SetColCount(18);
    ui::TCanvas cv;
    cv.Font().Assign(g.Font());
    EXPECT_EQ(g.ColWidths(17), cv.TextWidth(std::string(18, 'F')));
    g.SetRowCount(500001);  // a file of a minute: no cells are stored
    EXPECT_FALSE(g.StoresCells());
    EXPECT_FALSE(g.SelectCell(0, 3));
    EXPECT_FALSE(g.SelectCell(3, 0));
    EXPECT_TRUE(g.SelectCell(17, 3));
    EXPECT_TRUE(g.SelectCell(1, 500000));
    EXPECT_FALSE(g.UserSelectCell(0, 2));
    EXPECT_TRUE(g.UserSelectCell(5, 400000));
    EXPECT_EQ(g.Selection(), (ui::TGridRect{5, 400000, 5, 400000}));
}

TEST_F(HexViewTest, DragRulesSelectOneCellAndScrollOneStep) {
    GridForm f(iota(512), 18, 41);
    THexGrid& g = f.grid;
    g.SetBounds(0, 0, 80 + 16 * 21 + 127, 10 * 20);  // all columns, the header and 9 rows
    ASSERT_EQ(g.VisibleRowCount(), 9);
    g.SetTopRow(5);
    int moves = 0;
    g.OnMouseMove = [&](ui::TObject*, ui::TShiftState, int, int) { ++moves; };
    g.SetSelection({2, 6, 2, 6});
    // Without the left button nothing happens.
    g.MouseMove(0, 100, 50);
    EXPECT_EQ(g.Selection(), (ui::TGridRect{2, 6, 2, 6}));
    // Over a byte cell: that one cell (column of x 100 is 1, the second shown row is TopRow + 1).
    const ui::TGridCoord over = g.MouseCoord(100, 45);
    EXPECT_EQ(over, (ui::TGridCoord{1, 6}));
    g.SetSelection({1, 6, 4, 8});
    g.MouseMove(ui::ssLeft, 100, 45);
    EXPECT_EQ(g.Selection(), (ui::TGridRect{1, 6, 1, 6}));
    // Over the offset column: the first visible byte column of that row.
    g.MouseMove(ui::ssLeft, 10, 65);
    EXPECT_EQ(g.Selection(), (ui::TGridRect{1, 7, 1, 7}));
    // Over the header row: one row up, then that column in the new top row.
    g.MouseMove(ui::ssLeft, 130, 5);
    EXPECT_EQ(g.TopRow(), 4);
    EXPECT_EQ(g.Selection(), (ui::TGridRect{3, 4, 3, 4}));
    // Beside or above the grid: one row up per move until the top, the selection stays.
    for (int i = 0; i < 6; ++i) g.MouseMove(ui::ssLeft, -5, -5);
    EXPECT_EQ(g.TopRow(), 1);
    EXPECT_EQ(g.LeftCol(), 1);
    EXPECT_EQ(g.Selection(), (ui::TGridRect{3, 4, 3, 4}));
    // Below the visible rows: one row down per move, the selection on the row under the mouse.
    g.SetTopRow(1);
    const int below = 12 * 20 + 5;  // row 12: two rows past the nine shown
    g.MouseMove(ui::ssLeft, 100, below);
    EXPECT_EQ(g.TopRow(), 2);
    EXPECT_EQ(g.Selection(), (ui::TGridRect{1, 12, 1, 12}));
    g.MouseMove(ui::ssLeft, 100, below);
    EXPECT_EQ(g.TopRow(), 3);
    EXPECT_EQ(g.Selection(), (ui::TGridRect{1, 13, 1, 13}));
    // Past the last row of the grid: no cell, so one row up; the selection stays.
    g.MouseMove(ui::ssLeft, 100, 100000);
    EXPECT_EQ(g.TopRow(), 2);
    EXPECT_EQ(g.Selection(), (ui::TGridRect{1, 13, 1, 13}));
    g.SetSelection({3, 4, 3, 4});
    // Scrolled right, a drag beside the grid steps back one column per move.
    g.SetLeftCol(3);
    g.MouseMove(ui::ssLeft, -1, 30);
    EXPECT_EQ(g.LeftCol(), 2);
    EXPECT_EQ(g.Selection(), (ui::TGridRect{3, 4, 3, 4}));
    EXPECT_EQ(moves, 0);  // the grid's own mouse-move event is never raised
}

TEST_F(HexViewTest, HexTextFunctions) {
    EXPECT_EQ(ByteToHexString(0x0A), "0a");
    EXPECT_EQ(ByteToHexString(0xFF), "ff");
    struct ByteCase {
        std::string text;
        uint8_t value;
    };
    for (const ByteCase& c : std::vector<ByteCase>{{"7f", 0x7F},
                                                   {"7F", 0x7F},
                                                   {"a", 0x0A},
                                                   {"", 0},
                                                   {"00", 0},
                                                   {"x", 63},
                                                   {"0x", 63},
                                                   {"g0", 0xF0}})
        EXPECT_EQ(HexStringToByte(c.text), c.value) << c.text;
    const uint8_t four[] = {0x12, 0x34, 0x56, 0x78};
    int32_t n = 4;
    EXPECT_EQ(BytesToHexString(four, n), "12345678");
    struct BytesCase {
        std::string text;
        std::vector<uint8_t> bytes;
    };
    for (const BytesCase& c : std::vector<BytesCase>{{"abc", {0x0A, 0xBC}},
                                                     {"", {}},
                                                     {"1", {0x01}},
                                                     {"0x12", {0x3F, 0x12}},
                                                     {"3f800000", {0x3F, 0x80, 0x00, 0x00}},
                                                     {"A.", {0xDF}}}) {
        int32_t count = -1;
        auto b = HexStringToBytes(c.text, &count);
        ASSERT_EQ(count, static_cast<int32_t>(c.bytes.size())) << c.text;
        EXPECT_EQ(std::vector<uint8_t>(b.get(), b.get() + count), c.bytes) << c.text;
    }
    EXPECT_NE(HexStringToBytes("12", nullptr), nullptr);
}

TEST_F(HexViewTest, ValidKeysAndTheHexKeyPress) {
    struct Case {
        char key;
        bool valid;
    };
    for (const Case& c : std::vector<Case>{{'0', true},
                                           {'9', true},
                                           {'a', true},
                                           {'F', true},
                                           {'.', true},
                                           {'-', true},
                                           {' ', true},
                                           {8, true},
                                           {1, true},
                                           {13, false},
                                           {'z', false},
                                           {'g', false},
                                           {'2', true},
                                           {'~', false},
                                           {static_cast<char>(0x80), false},
                                           {static_cast<char>(0xFC), false}})
        EXPECT_EQ(THexGrid::IsValidKey(c.key), c.valid) << static_cast<int>(c.key);
    ui::TForm form(nullptr);
    THexGrid g(&form);
    char k = 'c';
    g.KeyPress(k);
    EXPECT_EQ(k, 'C');
    k = 'z';
    g.KeyPress(k);
    EXPECT_EQ(k, 0);
    k = 13;
    g.KeyPress(k);
    EXPECT_TRUE(g.EditorMode());
    // The in-place entry writes a byte of the buffer and refuses text that is no hex number.
    std::vector<uint8_t> bytes(20, 0);
    g.SetColCount(18);
    g.SetBuffer(bytes.data());
    g.SetBufferSize(20);
    g.SetEditText(2, 2, "4a");
    EXPECT_EQ(bytes[17], 0x4A);
    EXPECT_EQ(g.GetText(2, 2), "4A");
    EXPECT_EQ(g.GetText(17, 2), "");
    EXPECT_THROW(g.SetEditText(2, 2, "zz"), std::invalid_argument);
    EXPECT_EQ(bytes[17], 0x4A);
    g.SetEditText(5, 2, "ff");  // byte 20: past the end
    EXPECT_EQ(bytes.size(), 20u);
}

namespace {

// An explorer showing a buffer of the test's own, as the SDK hands one over.
struct Explorer {
    TFormHdrRawExplorer x{nullptr};
    std::vector<uint8_t> bytes;
    explicit Explorer(std::vector<uint8_t> b) : bytes(std::move(b)) {
        x.FrameHexViewer.SetBuffer(bytes.data());
        x.FrameHexViewer.HexGrid.SetBufferSize(static_cast<int32_t>(bytes.size()));
    }
    THexGrid& grid() { return x.FrameHexViewer.HexGrid; }
    TFrameHexViewer& frame() { return x.FrameHexViewer; }
    // Selects columns l..r of row t as a user's range selection.
    void select(int l, int t, int r) { grid().UserSelectRange({l, t, r, t}); }
    std::string status() const { return x.Label_Status.Caption(); }
};

std::string name(const char* text) {
    return std::string("(") + text + ")";
}

}  // namespace

TEST_F(HexViewTest, ExplorerDecodesTheSelection) {
    std::vector<uint8_t> b(512, 0);
    b[0] = 0x00, b[1] = 0x00, b[2] = 0x80, b[3] = 0x3F;
    b[16] = 0x00, b[17] = 0x00, b[18] = 0x01, b[19] = 0x02, b[20] = 0x05;
    b[32] = 0xFF;
    Explorer e(b);
    // The first two bytes: named after the frame layout.
    e.select(1, 1, 2);
    EXPECT_EQ(e.status(), "Selected 2 bytes from 0 (START_SYNC_BYTE0) (LTRB: 1,1,2,1)");
    // 00 00 80 3F: integers big-endian, the float little-endian.
    e.select(1, 1, 4);
    EXPECT_EQ(e.frame().Edit_RawData.Text(), "0000803F");
    EXPECT_EQ(e.frame().Edit_UInt.Text(), "32831");
    EXPECT_EQ(e.frame().Edit_Int.Text(), "32831");
    EXPECT_EQ(e.frame().Edit_Word.Text(), "-32705");
    EXPECT_EQ(e.frame().Edit_UWord.Text(), "32831");
    EXPECT_EQ(e.frame().Edit_Float.Text(), "1");
    EXPECT_EQ(e.frame().Edit_Bin.Text(), "00000000 00000000 10000000 00111111 ");
    // Five bytes: the first four are read, all five listed in bits.
    e.select(1, 2, 5);
    EXPECT_EQ(e.status().substr(0, 47), "Selected 5 bytes from 16->Process the first 4 b");
    EXPECT_EQ(e.status(), "Selected 5 bytes from 16->Process the first 4 bytes (LTRB: 1,2,5,2)");
    for (ui::TEdit* ed :
         {&e.frame().Edit_UInt, &e.frame().Edit_Int, &e.frame().Edit_Word, &e.frame().Edit_UWord})
        EXPECT_EQ(ed->Text(), "258") << ed->Name();
    EXPECT_EQ(e.frame().Edit_Bin.Text(), "00000000 00000000 00000001 00000010 00000101 ");
    // One byte FF.
    e.select(1, 3, 1);
    EXPECT_EQ(e.frame().Edit_UInt.Text(), "255");
    EXPECT_EQ(e.frame().Edit_Word.Text(), "255");
    EXPECT_EQ(e.frame().Edit_Float.Text(),
              ui::FloatToStr(std::bit_cast<float>(uint32_t{0xFF}), 15));
    // A selected text column adds its characters (no hex digits: 63 each).
    e.select(16, 1, 17);
    EXPECT_EQ(e.frame().Edit_RawData.Text(), "00...?............");
    // Byte 400: no name, two blanks before the rectangle.
    e.select(1, 26, 2);
    EXPECT_EQ(e.status(), "Selected 2 bytes from 400  (LTRB: 1,26,2,26)");
    // Cells past the end: an empty text and every reading 0.
    e.bytes.resize(20);
    e.grid().SetBufferSize(20);
    e.select(5, 3, 8);
    EXPECT_EQ(e.frame().Edit_RawData.Text(), "");
    EXPECT_EQ(e.frame().Edit_Bin.Text(), "");
    for (ui::TEdit* ed : {&e.frame().Edit_UInt, &e.frame().Edit_Int, &e.frame().Edit_Word,
                          &e.frame().Edit_UWord, &e.frame().Edit_Float})
        EXPECT_EQ(ed->Text(), "0") << ed->Name();
}

TEST_F(HexViewTest, ExplorerNamesByteAreasByTheMeasureType) {
    std::vector<uint8_t> b(512, 0);
    Explorer e(b);
    struct Case {
        uint8_t type;
        int index;
        std::string name;
    };
    const std::string bName = name(RAWVO_BByteName(136));
    const std::string fc1Name = name(RAWVO_FC1ByteName(136));
    const std::string fc2Name = name(RAWVO_FC2ByteName(264));
    EXPECT_EQ(fc1Name, "(FLOW_BYTE0)");
    EXPECT_EQ(name(RAWVO_BByteName(130)), "(PROBE_TEMPERATURE_BYTE2)");
    for (const Case& c : std::vector<Case>{{0x01, 136, bName},
                                           {0x02, 136, fc1Name},
                                           {0x03, 136, ""},
                                           {0x01, 264, fc2Name},
                                           {0x01, 64, "(MEASURE_TYPE_C1)"},
                                           {0x02, 383, name(RAWVO_FC2ByteName(383))},
                                           {0x02, 384, ""}}) {
        e.bytes[64] = c.type;
        const int row = c.index / 16 + 1, col = c.index % 16 + 1;
        e.select(col, row, col);
        EXPECT_EQ(e.status(), "Selected 1 bytes from " + std::to_string(c.index) + " " + c.name +
                                  " (LTRB: " + std::to_string(col) + "," + std::to_string(row) +
                                  "," + std::to_string(col) + "," + std::to_string(row) + ")");
    }
    // Byte 64 past the end of the buffer: an empty cell, no name for the bubble area.
    e.grid().SetBufferSize(64);
    e.select(9, 9, 9);
    EXPECT_EQ(e.status(), "Selected 1 bytes from 136  (LTRB: 9,9,9,9)");
}

TEST_F(HexViewTest, TypedUnsignedNumberBecomesBytesAndABadOneChangesNothing) {
    Explorer e(std::vector<uint8_t>(64, 0));
    TFrameHexViewer& f = e.frame();
    uint16_t ret = 13;
    f.Edit_UInt.SetText("4294967295");
    f.Edit_UInt.DoKeyDown(ret, 0);
    EXPECT_EQ(f.Edit_RawData.Text(), "ffffffff");
    EXPECT_EQ(f.Edit_UInt.Text(), "4294967295");
    EXPECT_EQ(f.Edit_Int.Text(), "-1");
    EXPECT_EQ(f.Edit_Word.Text(), "-1");
    EXPECT_EQ(f.Edit_UWord.Text(), "65535");
    f.Edit_UInt.SetText("1065353216");
    ret = 13;
    f.Edit_UInt.DoKeyDown(ret, 0);
    EXPECT_EQ(f.Edit_RawData.Text(), "3f800000");
    EXPECT_EQ(f.Edit_Float.Text(),
              ui::FloatToStr(std::bit_cast<float>(uint32_t{0x803F}), 15));  // read little-endian
    // Return in the raw edit decodes what is typed there.
    f.Edit_RawData.SetText("0000803f");
    ret = 13;
    f.Edit_RawData.DoKeyDown(ret, 0);
    EXPECT_EQ(f.Edit_Float.Text(), "1");
    // Empty or too large: the application's exception report, the edits as they were.
    for (const char* bad : {"", "4294967296", "12a"}) {
        f.Edit_UInt.SetText(bad);
        ret = 13;
        ui::Application::Guarded([&] { f.Edit_UInt.DoKeyDown(ret, 0); });
        const auto shown = messages();
        ASSERT_EQ(shown.size(), 1u) << bad;
        EXPECT_NE(shown[0].find("is not a valid integer value"), std::string::npos);
        EXPECT_EQ(f.Edit_RawData.Text(), "0000803f");
        EXPECT_EQ(f.Edit_Float.Text(), "1");
    }
}

TEST_F(HexViewTest, ConverterHiddenOnlyRepaints) {
    Explorer e(iota(64));
    e.select(1, 1, 2);
    const std::string before = e.status();
    e.x.cbShowDataConverter.Click();
    EXPECT_FALSE(e.x.cbShowDataConverter.Checked());
    EXPECT_FALSE(e.frame().GroupBoxDataRep.Visible());
    e.select(3, 2, 4);
    EXPECT_EQ(e.status(), before);
    EXPECT_EQ(e.frame().Edit_RawData.Text(), "0001");
    e.x.cbShowDataConverter.Click();
    EXPECT_TRUE(e.frame().GroupBoxDataRep.Visible());
}

TEST_F(HexViewTest, OpenSmallEmptyMissingFilesAndCopyTheDump) {
    TFormHdrRawExplorer x(nullptr);
    THexGrid& g = x.FrameHexViewer.HexGrid;
    const std::string path = writeFile("twenty.bin", iota(20, 0x41));
    open(x, path);
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.BufferSize(), 20);
    EXPECT_EQ(x.FileSize(), 20u);
    EXPECT_EQ(g.GetBuffer(), x.FileBuffer());
    EXPECT_EQ(x.Label_Status.Caption(), "Opened " + path);
    EXPECT_EQ(g.GetCellText(4, 2), "54");
    EXPECT_EQ(g.GetCellText(17, 2), "QRST            ");
    // The decoded selection is that of the current cell.
    EXPECT_EQ(x.FrameHexViewer.Edit_RawData.Text(),
              g.GetCellText(g.Selection().Left, g.Selection().Top));

    x.btnCopy2Clipboard.Click();
    std::string line1, line2 = "51 52 53 54 ";
    for (int i = 0; i < 16; ++i) line1 += ui::IntToHex(0x41 + i, 2) + " ";
    for (int i = 0; i < 12; ++i) line2 += " ";
    EXPECT_EQ(ui::Clipboard().AsText(), line1 + "\r\n" + line2 + "\r\n");

    // Rows after the data are copied as blanks.
    g.SetRowCount(4);
    x.btnCopy2Clipboard.Click();
    EXPECT_EQ(ui::Clipboard().AsText(),
              line1 + "\r\n" + line2 + "\r\n" + std::string(16, ' ') + "\r\n");

    open(x, writeFile("empty.bin", {}));
    EXPECT_EQ(g.RowCount(), 1);
    EXPECT_EQ(g.BufferSize(), 0);
    EXPECT_EQ(x.Label_Status.Caption(), "Opened " + file("empty.bin"));
    x.btnCopy2Clipboard.Click();
    EXPECT_EQ(ui::Clipboard().AsText(), "");

    open(x, path);
    open(x, file("missing.bin"));
    EXPECT_EQ(x.Label_Status.Caption(), "Open " + file("missing.bin") + " failed!");
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.GetCellText(1, 1), "41");
    EXPECT_EQ(g.FixedRows(), 1);

    // A cancelled dialog changes nothing.
    ui::Responder::SetHandler([](const ui::DialogRequest&) {
        return std::optional<ui::DialogAnswer>(ui::DialogAnswer::Result(ui::mrCancel));
    });
    x.btnOpenFile.Click();
    EXPECT_EQ(x.Label_Status.Caption(), "Open " + file("missing.bin") + " failed!");
}

TEST_F(HexViewTest, ShowRawDataHexViewKeepsOneWindowOnTheCallersBytes) {
    std::vector<uint8_t> first = iota(512), second = iota(512, 0x80);
    Globalvariables::ShowRawDataHexView(first.data(), 512);
    TFormHdrRawExplorer* w = FormHdrRawExplorer;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Owner(), nullptr);
    const int rows = w->FrameHexViewer.HexGrid.RowCount();
    Globalvariables::ShowRawDataHexView(second.data(), 64);
    EXPECT_EQ(FormHdrRawExplorer, w);
    EXPECT_EQ(w->Caption(), "Morva Raw Data HexView");
    EXPECT_TRUE(w->Visible());
    EXPECT_FALSE(w->Modal());
    EXPECT_EQ(w->FrameHexViewer.HexGrid.RowCount(), rows);
    EXPECT_EQ(w->FrameHexViewer.HexGrid.GetCellText(1, 1), "80");
    EXPECT_EQ(w->FrameHexViewer.HexGrid.GetCellText(1, 5), "");  // byte 64: past the count
    second[0] = 0x11;  // not copied: the caller's bytes are shown
    EXPECT_EQ(w->FrameHexViewer.HexGrid.GetCellText(1, 1), "11");
    delete w;
    EXPECT_EQ(FormHdrRawExplorer, nullptr);
}

TEST_F(HexViewTest, AFileBeyondTheByteCountIsRefusedLikeAFailedAllocation) {
    TFormHdrRawExplorer x(nullptr);
    THexGrid& g = x.FrameHexViewer.HexGrid;
    open(x, writeFile("twenty.bin", iota(20)));
    ASSERT_EQ(g.BufferSize(), 20);
    // A sparse file of 2 GiB: one byte more than the 32-bit byte count holds.
    const std::string big = file("big.bin");
    std::ofstream(big, std::ios::binary).put('x');
    std::filesystem::resize_file(big, uint64_t{1} << 31);
    open(x, big);
    EXPECT_EQ(x.Label_Status.Caption(), "Can not allocate memory!");
    EXPECT_EQ(g.GetBuffer(), nullptr);
    EXPECT_EQ(g.BufferSize(), 0);
    EXPECT_EQ(x.FileBuffer(), nullptr);
    EXPECT_EQ(g.GetCellText(1, 1), "");
}
