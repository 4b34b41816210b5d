#include "HdrRawDataExplorer.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>
#include <stdexcept>

#include "Globalvariables.h"
#include "rawvo.h"

TFormHdrRawExplorer* FormHdrRawExplorer = nullptr;

namespace Globalvariables {

void ShowRawDataHexView(const uint8_t* data, int32_t size) {
    if (!FormHdrRawExplorer) FormHdrRawExplorer = new TFormHdrRawExplorer(nullptr);
    TFormHdrRawExplorer* f = FormHdrRawExplorer;
    f->SetCaption("Morva Raw Data HexView");
    // The window only reads the bytes: the grid's in-place entry is never opened here.
    f->FrameHexViewer.SetBuffer(const_cast<uint8_t*>(data));
    f->FrameHexViewer.HexGrid.SetBufferSize(size);
    f->RepaintHexGrid();
    f->Show();
}

}  // namespace Globalvariables

namespace {

void courier(ui::TControl& c) {
    c.Font().SetName("Courier");
    c.Font().SetHeight(13);
}

std::string format(const char* fmt, auto v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

}  // namespace

TFormHdrRawExplorer::TFormHdrRawExplorer(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("FormHdrRawExplorer");
    SetCaption("MORVA Header Data Viewer");
    SetClientWidth(598);
    SetClientHeight(807);
    SetPosition(ui::poOwnerFormCenter);
    Font().SetName("Tahoma");
    Font().SetHeight(11);

    PanelMenu.SetName("PanelMenu");
    PanelMenu.SetParent(this);
    PanelMenu.SetBounds(0, 0, 598, 25);
    PanelMenu.SetAlign(ui::alTop);
    PanelMenu.SetShowCaption(false);
    PanelMenu.Font().SetName("Helvetica");
    PanelMenu.Font().SetHeight(13);
    struct Button {
        ui::TSpeedButton& b;
        const char* name;
        const char* caption;
        const char* hint;
    };
    int left = 0;
    for (const Button& b : {Button{btnOpenFile, "btnOpenFile", "Open", "Open File"},
                            Button{btnCopy2Clipboard, "btnCopy2Clipboard", "Copy",
                                   "Copy data to clipboard that can be pasted to an editor"},
                            Button{Update, "Update", "Update", "Refresh the grid content"}}) {
        b.b.SetName(b.name);
        b.b.SetParent(&PanelMenu);
        b.b.SetBounds(left, 0, 80, 25);
        b.b.SetAlign(ui::alLeft);
        b.b.SetCaption(b.caption);
        b.b.SetHint(b.hint);
        b.b.SetShowHint(true);
        courier(b.b);
        left += 80;
    }
    Update.SetVisible(false);
    cbShowDataConverter.SetName("cbShowDataConverter");
    cbShowDataConverter.SetParent(&PanelMenu);
    // 90 wide on the original's fonts; the caption needs a few pixels more here.
    cbShowDataConverter.SetBounds(502, 0, 96, 25);
    cbShowDataConverter.SetAlign(ui::alRight);
    cbShowDataConverter.SetCaption("Converter");
    cbShowDataConverter.SetChecked(true);
    courier(cbShowDataConverter);

    Label_Status.SetName("Label_Status");
    Label_Status.SetParent(this);
    Label_Status.SetAlign(ui::alBottom);
    courier(Label_Status);
    Label_Status.SetCaption("");

    FrameHexViewer.SetParent(this);
    FrameHexViewer.SetAlign(ui::alClient);
    FrameHexViewer.GroupBoxDataRep.SetCaption("Data Converter");
    FrameHexViewer.HexGrid.SetTopRow(1);

    OpenDialog.SetName("OpenDialog");
    OpenDialog.Title = "Choose the binary raw data file";

    btnOpenFile.OnClick = [this](ui::TObject* s) { btnOpenFileClick(s); };
    btnCopy2Clipboard.OnClick = [this](ui::TObject* s) { btnCopy2ClipboardClick(s); };
    Update.OnClick = [this](ui::TObject* s) { UpdateClick(s); };
    cbShowDataConverter.OnClick = [this](ui::TObject* s) { cbShowDataConverterClick(s); };
    FrameHexViewer.OnClick = [this](ui::TObject* s) { FrameHexViewerClick(s); };
    FrameHexViewer.HexGrid.OnClick = [this](ui::TObject* s) { FrameHexViewerClick(s); };
    FrameHexViewer.Edit_RawData.OnKeyDown = [this](ui::TObject* s, uint16_t& k,
                                                   ui::TShiftState sh) {
        FrameHexViewerEdit_RawDataKeyDown(s, k, sh);
    };
    FrameHexViewer.Edit_UInt.OnKeyDown = [this](ui::TObject* s, uint16_t& k, ui::TShiftState sh) {
        FrameHexViewerEdit_UIntKeyDown(s, k, sh);
    };
}

TFormHdrRawExplorer::~TFormHdrRawExplorer() {
    // The grid must not point into the buffer once it is gone.
    if (FrameHexViewer.HexGrid.GetBuffer() == fileBuffer_.get()) FrameHexViewer.SetBuffer(nullptr);
    if (FormHdrRawExplorer == this) FormHdrRawExplorer = nullptr;
}

void TFormHdrRawExplorer::RepaintHexGrid() {
    FrameHexViewer.HexGrid.Repaint();
}

void TFormHdrRawExplorer::FrameHexViewerClick(ui::TObject* Sender) {
    UpdateClick(Sender);
}

void TFormHdrRawExplorer::UpdateClick(ui::TObject*) {
    RepaintHexGrid();
    if (!cbShowDataConverter.Checked()) return;
    THexGrid& g = FrameHexViewer.HexGrid;
    int32_t L = 0, T = 0, R = 0, B = 0;
    g.GetSelection(L, T, R, B);
    const int32_t count = R - L + 1;
    const int32_t index = (T - 1) * 16 + L - 1;
    std::string name;
    if (index >= 0 && index <= 127) {
        name = std::string("(") + RAWVO_CommonByteName(index) + ")";
    } else if (index >= 128 && index <= 255) {
        const std::string type = g.GetCellText(1, 5);
        if (type == "01")
            name = std::string("(") + RAWVO_BByteName(index) + ")";
        else if (type == "02")
            name = std::string("(") + RAWVO_FC1ByteName(index) + ")";
    } else if (index >= 256 && index <= 383) {
        name = std::string("(") + RAWVO_FC2ByteName(index) + ")";
    }
    std::string status =
        "Selected " + std::to_string(count) + " bytes from " + std::to_string(index);
    status += count <= 4 ? " " + name : std::string("->Process the first 4 bytes");
    status += " (LTRB: " + std::to_string(L) + "," + std::to_string(T) + "," + std::to_string(R) +
              "," + std::to_string(B) + ")";
    Label_Status.SetCaption(status);
    std::string hex;
    for (int32_t c = L; c <= R; ++c) hex += g.GetCellText(c, T);
    FrameHexViewer.Edit_RawData.SetText(hex);
    FrameHexViewerEdit_RawDataChange(&FrameHexViewer.Edit_RawData);
}

void TFormHdrRawExplorer::FrameHexViewerEdit_RawDataChange(ui::TObject*) {
    TFrameHexViewer& f = FrameHexViewer;
    int32_t n = 0;
    const auto bytes = HexStringToBytes(f.Edit_RawData.Text(), &n);
    std::string bin;
    for (int32_t i = 0; i < n; ++i) {
        for (int bit = 7; bit >= 0; --bit)
            bin += (bytes[static_cast<size_t>(i)] >> bit) & 1 ? '1' : '0';
        bin += ' ';
    }
    f.Edit_Bin.SetText(bin);
    uint16_t v16 = 0;
    uint32_t v32 = 0;
    for (int32_t i = 0; i < std::min<int32_t>(n, 4); ++i) {
        v16 = static_cast<uint16_t>(v16 * 256 + bytes[static_cast<size_t>(i)]);
        v32 = v32 * 256 + bytes[static_cast<size_t>(i)];
    }
    f.Edit_Word.SetText(format("%hd", static_cast<short>(v16)));
    f.Edit_UWord.SetText(format("%hu", static_cast<unsigned short>(v16)));
    f.Edit_Int.SetText(format("%i", static_cast<int32_t>(v32)));
    f.Edit_UInt.SetText(format("%u", static_cast<unsigned>(v32)));
    uint32_t bits = 0;
    for (int32_t i = 0; i < 4; ++i)
        bits |= static_cast<uint32_t>(i < n ? bytes[static_cast<size_t>(i)] : 0) << (8 * i);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    std::string text = ui::FloatToStr(value, 15);
    for (char& ch : text)
        if (ch == '.') ch = Globalvariables::DecimalSeparator.load();
    f.Edit_Float.SetText(text);
}

void TFormHdrRawExplorer::FrameHexViewerEdit_RawDataKeyDown(ui::TObject* Sender, uint16_t& Key,
                                                            ui::TShiftState) {
    if (Key == 13) FrameHexViewerEdit_RawDataChange(Sender);
}

void TFormHdrRawExplorer::FrameHexViewerEdit_UIntChange(ui::TObject* Sender) {
    const std::string& text = FrameHexViewer.Edit_UInt.Text();
    const auto v = ui::TryStrToInt(text);
    bool digits = !text.empty();
    for (char ch : text) digits = digits && ch >= '0' && ch <= '9';
    if (!digits || !v || *v < 0 || *v > std::numeric_limits<uint32_t>::max())
        throw std::invalid_argument("'" + text + "' is not a valid integer value");
    const auto u = static_cast<uint32_t>(*v);
    uint8_t bytes[4] = {static_cast<uint8_t>(u >> 24), static_cast<uint8_t>(u >> 16),
                        static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u)};
    int32_t count = 4;
    FrameHexViewer.Edit_RawData.SetText(BytesToHexString(bytes, count));
    FrameHexViewerEdit_RawDataChange(Sender);
}

void TFormHdrRawExplorer::FrameHexViewerEdit_UIntKeyDown(ui::TObject* Sender, uint16_t& Key,
                                                         ui::TShiftState) {
    if (Key == 13) FrameHexViewerEdit_UIntChange(Sender);
}

void TFormHdrRawExplorer::cbShowDataConverterClick(ui::TObject*) {
    FrameHexViewer.GroupBoxDataRep.SetVisible(cbShowDataConverter.Checked());
}

void TFormHdrRawExplorer::btnOpenFileClick(ui::TObject*) {
    if (!OpenDialog.Execute()) return;
    const std::string name = OpenDialog.FileName;
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        Label_Status.SetCaption("Open " + name + " failed!");
        return;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    THexGrid& g = FrameHexViewer.HexGrid;
    // The grid's byte count is 32 bits: a larger file is refused like a failed allocation.
    const bool fits = size >= 0 && size <= std::numeric_limits<int32_t>::max();
    if (g.GetBuffer() == fileBuffer_.get()) FrameHexViewer.SetBuffer(nullptr);
    fileBuffer_.reset();
    fileSize_ = 0;
    if (fits)
        fileBuffer_.reset(new (std::nothrow)
                              uint8_t[static_cast<size_t>(size) + (size == 0 ? 1 : 0)]);
    if (!fileBuffer_) {
        FrameHexViewer.SetBuffer(nullptr);
        g.SetBufferSize(0);
        Label_Status.SetCaption("Can not allocate memory!");
        RepaintHexGrid();
        return;
    }
    in.seekg(0, std::ios::beg);
    if (size > 0) in.read(reinterpret_cast<char*>(fileBuffer_.get()), size);
    const std::streamsize got = size > 0 ? in.gcount() : 0;
    in.close();
    fileSize_ = static_cast<uint32_t>(got);
    FrameHexViewer.SetBuffer(fileBuffer_.get());
    g.SetBufferSize(static_cast<int32_t>(fileSize_));
    g.SetRowCount(static_cast<int>((fileSize_ + 15) / 16) + 1);
    if (g.RowCount() > 1) g.SetFixedRows(1);
    UpdateClick(this);
    Label_Status.SetCaption("Opened " + name);
}

void TFormHdrRawExplorer::btnCopy2ClipboardClick(ui::TObject*) {
    const THexGrid& g = FrameHexViewer.HexGrid;
    std::string text;
    for (int r = 1; r < g.RowCount(); ++r) {
        for (int c = 1; c <= g.ColCount() - 2; ++c) text += g.GetCellText(c, r) + " ";
        text += "\r\n";
    }
    ui::TClipboard& clip = ui::Clipboard();
    clip.Open();
    clip.Clear();
    clip.SetAsText(text);
    clip.Close();
}
