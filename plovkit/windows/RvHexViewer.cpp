/*
 * Builds the hex viewer's controls and converts between bytes and hexadecimal text. The
 * constructor lays out four side by side panels of labels and edits above the grid through the
 * local helpers, and reads or writes no data. The text functions are layered: BytesToHexString
 * appends one ByteToHexString result per byte, while HexStringToBytes cuts its text into pieces
 * for HexStringToByte. None of them reports bad input; a character that is no hex digit just
 * alters the resulting byte.
 */
#include "RvHexViewer.h"

namespace {

void place(ui::TControl& c, ui::TWinControl* parent, const char* name, int top, int width) {
    c.SetName(name);
    c.SetParent(parent);
    // The height of 15 equals the step between the rows' top values (0, 15, 30, 45), so the
    // top-aligned controls neither overlap nor leave gaps.
    c.SetBounds(0, top, width, 15);
    c.Font().SetName("Courier");
    c.Font().SetHeight(13);
    c.SetAlign(ui::alTop);
}

void panel(ui::TPanel& p, ui::TWinControl* parent, const char* name, int left, int width,
           ui::TAlign a) {
    p.SetName(name);
    p.SetParent(parent);
    p.SetBounds(left, 15, width, 65);
    // Below the group box's caption.
    p.SetAlignWithMargins(true);
    p.SetMargins({0, 16, 0, 2});
    p.SetAlign(a);
    p.SetBevelOuter(ui::bvNone);
    p.SetShowCaption(false);
    p.Font().SetName("Courier");
    p.Font().SetHeight(13);
}

// Only a read-only edit gets the button face colour; an editable one keeps the control's own
// background, so the two kinds can be told apart.
void edit(ui::TEdit& e, const char* hint, const char* text, bool readOnly) {
    e.SetBorderVisible(false);
    e.SetHint(hint);
    e.SetShowHint(true);
    e.SetText(text);
    if (readOnly) {
        e.SetReadOnly(true);
        e.SetColor(ui::clBtnFace);
    }
}

int digit(char ch) {
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= '0' && ch <= '9') return ch - '0';
    // No error is raised: 63 goes into the byte arithmetic of HexStringToByte. "G1" gives 63 * 16
    // = 1008, cut to 240, plus 1 = 241.
    return 63;
}

}  // namespace

TFrameHexViewer::TFrameHexViewer(ui::TComponent* owner) : ui::TFrame(owner) {
    SetName("FrameHexViewer");
    SetBounds(0, 0, 635, 437);
    GroupBoxDataRep.SetName("GroupBoxDataRep");
    GroupBoxDataRep.SetParent(this);
    GroupBoxDataRep.SetBounds(0, 0, 635, 82);
    GroupBoxDataRep.SetAlign(ui::alTop);
    GroupBoxDataRep.SetCaption("Data Representation");
    GroupBoxDataRep.Font().SetName("Courier");
    GroupBoxDataRep.Font().SetHeight(13);
    // Each left is the sum of the widths before it: 87, 87 + 150 = 237, 237 + 53 = 290. The last
    // panel takes the remaining 345 of the frame's 635.
    panel(Panel_Label, &GroupBoxDataRep, "Panel_Label", 0, 87, ui::alLeft);
    panel(Panel_Edit, &GroupBoxDataRep, "Panel_Edit", 87, 150, ui::alLeft);
    panel(Panel_Label2, &GroupBoxDataRep, "Panel_Label2", 237, 53, ui::alLeft);
    panel(Panel_Edit2, &GroupBoxDataRep, "Panel_Edit2", 290, 345, ui::alClient);

    // Stacked from the top: later rows are placed below the earlier ones.
    place(Label_Data, &Panel_Label, "Label_Data", 0, 87);
    place(Label_UInt, &Panel_Label, "Label_UInt", 15, 87);
    place(Label_UWord, &Panel_Label, "Label_UWord", 30, 87);
    Label_Data.SetCaption("Raw (HEX)");
    Label_UInt.SetCaption("UInt");
    Label_UWord.SetCaption("UWord");
    place(Edit_RawData, &Panel_Edit, "Edit_RawData", 0, 150);
    place(Edit_UInt, &Panel_Edit, "Edit_UInt", 15, 150);
    place(Edit_UWord, &Panel_Edit, "Edit_UWord", 30, 150);
    place(Label_Binary, &Panel_Label2, "Label_Binary", 0, 53);
    place(Label_Int, &Panel_Label2, "Label_Int", 15, 53);
    place(Label_Word, &Panel_Label2, "Label_Word", 30, 53);
    place(Label_Float, &Panel_Label2, "Label_Float", 45, 53);
    Label_Binary.SetCaption("Binary");
    Label_Int.SetCaption("Int");
    Label_Word.SetCaption("Word");
    Label_Float.SetCaption("Float");
    place(Edit_Bin, &Panel_Edit2, "Edit_Bin", 0, 345);
    place(Edit_Int, &Panel_Edit2, "Edit_Int", 15, 345);
    place(Edit_Word, &Panel_Edit2, "Edit_Word", 30, 345);
    place(Edit_Float, &Panel_Edit2, "Edit_Float", 45, 345);

    edit(Edit_RawData, "", "00000000", false);
    Edit_RawData.SetAlignment(ui::taCenter);
    // Eight digits are four bytes, the width of the 32-bit fields beside it.
    Edit_RawData.SetMaxLength(8);
    edit(Edit_Bin, "Binary representation", "00000000 00000000 00000000 00000000", true);
    Edit_Bin.SetAlignment(ui::taCenter);
    edit(Edit_UInt, "4 bytes unsigned integer representation", "0", false);
    Edit_UInt.SetNumbersOnly(true);
    edit(Edit_Int, "4 bytes signed integer representation", "0", true);
    edit(Edit_UWord, "2 bytes unsigned integer representation", "0", true);
    edit(Edit_Word, "2 bytes signed integer representation", "0", true);
    edit(Edit_Float, "IEEE32 floating point representation", "0.000000000", true);

    HexGrid.SetName("HexGrid");
    HexGrid.SetParent(this);
    // Already the place that client alignment with 5-pixel margins yields: the top is 82 + 5 = 87
    // and the width 635 - 10 = 625.
    HexGrid.SetBounds(5, 87, 625, 345);
    HexGrid.SetAlignWithMargins(true);
    HexGrid.SetMargins({5, 5, 5, 5});
    HexGrid.SetAlign(ui::alClient);
    // The count is set before the widths below, which reach up to column index 17.
    HexGrid.SetColCount(18);
    HexGrid.SetRowCount(41);
    HexGrid.SetDefaultColWidth(20);
    HexGrid.SetDefaultRowHeight(19);
    HexGrid.Font().SetName("Courier New");
    HexGrid.Font().SetHeight(11);
    HexGrid.SetBufferSize(512);
    HexGrid.SetColWidths(0, 80);
    for (int c = 1; c <= 16; ++c) HexGrid.SetColWidths(c, 20);
    HexGrid.SetColWidths(17, 126);
    HexGrid.SetLeftCol(1);
    HexGrid.SetTopRow(8);
}

TFrameHexViewer::~TFrameHexViewer() = default;

std::string ByteToHexString(uint8_t b) {
    static constexpr char kDigits[] = "0123456789abcdef";
    // The braces make a two-character string; with parentheses the same two values would mean a
    // repeat count and a character.
    return {kDigits[b >> 4], kDigits[b & 15]};
}

uint8_t HexStringToByte(const std::string& text) {
    const size_t L = text.size();
    if (L == 0) return 0;
    // Characters before the last two are ignored: "1A2B" gives 0x2B, and a lone "7" gives 7.
    const size_t start = L > 1 ? L - 2 : 0;
    uint8_t acc = 0;
    for (size_t i = start; i < L; ++i) {
        acc = static_cast<uint8_t>(acc + digit(text[i]));
        // Only the first of two digits is shifted up. "2B" runs 2, 32, then 32 + 11 = 43.
        if (i == start && L - start > 1) acc = static_cast<uint8_t>(acc * 16);
    }
    return acc;
}

std::string BytesToHexString(const uint8_t* bytes, int32_t& count) {
    std::string out;
    // The clamp matters for a negative count, which would become a huge unsigned size and make
    // reserve throw. The loop then does not run and the result is empty.
    out.reserve(static_cast<size_t>(std::max(count, 0)) * 2);
    for (int32_t i = 0; i < count; ++i) out += ByteToHexString(bytes[i]);
    return out;
}

std::unique_ptr<uint8_t[]> HexStringToBytes(const std::string& text, int32_t* count) {
    const size_t L = text.size();
    // An odd length rounds up: "ABC" gives two bytes, 0x0A and 0xBC. An empty text gives a
    // zero-length array and a count of 0.
    const size_t n = L / 2 + (L % 2);
    auto bytes = std::make_unique<uint8_t[]>(n);
    size_t pos = 0, i = 0;
    if (L % 2) {
        bytes[i++] = HexStringToByte(text.substr(0, 1));
        // Starting the pairs at 1 keeps them aligned to the end of the text. Separators are not
        // skipped, they count as characters.
        pos = 1;
    }
    for (; i < n; ++i, pos += 2) bytes[i] = HexStringToByte(text.substr(pos, 2));
    if (count) *count = static_cast<int32_t>(n);
    return bytes;
}
