// TFormHdrRawExplorer: the window in which raw bytes are inspected, the header of a board frame
// the SDK hands over or any file read from disc. It names the first selected byte after the
// frame layout, shows the selected bytes as hex text, bits, integers and a float, turns a typed
// number back into bytes and copies the dump to the clipboard.
#pragma once

#include <cstdint>
#include <memory>

#include "RvHexViewer.h"
#include "ui.h"

class TFormHdrRawExplorer : public ui::TForm {
  public:
    explicit TFormHdrRawExplorer(ui::TComponent* owner);
    ~TFormHdrRawExplorer() override;

    ui::TPanel PanelMenu{this};
    ui::TSpeedButton btnOpenFile{this};
    ui::TSpeedButton btnCopy2Clipboard{this};
    ui::TSpeedButton Update{this};
    ui::TCheckBox cbShowDataConverter{this};
    TFrameHexViewer FrameHexViewer{this};
    ui::TLabel Label_Status{this};
    ui::TOpenDialog OpenDialog{this};

    void FrameHexViewerClick(ui::TObject* Sender);
    void UpdateClick(ui::TObject* Sender);
    void FrameHexViewerEdit_RawDataChange(ui::TObject* Sender);
    void FrameHexViewerEdit_RawDataKeyDown(ui::TObject* Sender, uint16_t& Key,
                                           ui::TShiftState Shift);
    // Throws std::invalid_argument for a text that is no unsigned 32-bit number.
    void FrameHexViewerEdit_UIntChange(ui::TObject* Sender);
    void FrameHexViewerEdit_UIntKeyDown(ui::TObject* Sender, uint16_t& Key, ui::TShiftState Shift);
    void cbShowDataConverterClick(ui::TObject* Sender);
    void btnOpenFileClick(ui::TObject* Sender);
    void btnCopy2ClipboardClick(ui::TObject* Sender);
    void RepaintHexGrid();

    // The last opened file's bytes (none until a file was opened).
    const uint8_t* FileBuffer() const { return fileBuffer_.get(); }
    uint32_t FileSize() const { return fileSize_; }

  private:
    std::unique_ptr<uint8_t[]> fileBuffer_;
    uint32_t fileSize_ = 0;
};

// The one explorer of the process; null until the SDK's windows or the first hex view make it.
extern TFormHdrRawExplorer* FormHdrRawExplorer;

namespace Globalvariables {
// Shows `size` bytes at `data` in the header and raw explorer (made on first use, kept), modeless.
// The window reads the caller's bytes whenever it paints: they must outlive the next call.
// GUI thread only.
void ShowRawDataHexView(const uint8_t* data, int32_t size);
}  // namespace Globalvariables
