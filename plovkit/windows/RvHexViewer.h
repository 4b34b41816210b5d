// TFrameHexViewer: a hex grid under a group of edits that show the selected bytes as hex text,
// bits, 16- and 32-bit integers and a float (the embedding window fills them), and the hex text
// functions that convert between bytes and hexadecimal text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "HexGrid.h"
#include "ui.h"

class TFrameHexViewer : public ui::TFrame {
  public:
    explicit TFrameHexViewer(ui::TComponent* owner);
    ~TFrameHexViewer() override;

    ui::TGroupBox GroupBoxDataRep{this};
    ui::TPanel Panel_Label{this};
    ui::TPanel Panel_Edit{this};
    ui::TPanel Panel_Label2{this};
    ui::TPanel Panel_Edit2{this};
    ui::TLabel Label_Data{this};
    ui::TLabel Label_UInt{this};
    ui::TLabel Label_UWord{this};
    ui::TEdit Edit_RawData{this};
    ui::TEdit Edit_UInt{this};
    ui::TEdit Edit_UWord{this};
    ui::TLabel Label_Binary{this};
    ui::TLabel Label_Int{this};
    ui::TLabel Label_Word{this};
    ui::TLabel Label_Float{this};
    ui::TEdit Edit_Bin{this};
    ui::TEdit Edit_Int{this};
    ui::TEdit Edit_Word{this};
    ui::TEdit Edit_Float{this};
    THexGrid HexGrid{this};

    // Hands the bytes to the grid; the caller sets BufferSize and repaints.
    void SetBuffer(uint8_t* buffer) { HexGrid.SetBuffer(buffer); }
};

// Two lower-case hex digits, high nibble first.
std::string ByteToHexString(uint8_t b);
// One byte from the last two characters of a text; a character that is no hex digit counts 63.
uint8_t HexStringToByte(const std::string& text);
// The two-digit texts of `count` bytes, without separators.
std::string BytesToHexString(const uint8_t* bytes, int32_t& count);
// The bytes of a hex text, from its pairs (a leading odd character alone is the first byte);
// stores their number in `count` when given.
std::unique_ptr<uint8_t[]> HexStringToBytes(const std::string& text, int32_t* count);
