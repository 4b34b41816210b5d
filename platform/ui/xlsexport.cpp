/*
 * Turns a grid of texts into a spreadsheet file in three layers: records, two substreams of
 * records (workbook globals and one sheet), and a sector container around them. XLSExport collects
 * the cells and asks before replacing a file; WriteXlsWorkbook joins the substreams, wraps them
 * and saves. The whole file is built in memory before the disk is touched, so a workbook that is
 * too large fails with nothing written. Byte positions matter: the globals hold the offset of the
 * sheet, and the container holds sector numbers that follow from the order of its parts.
 */
#include "xlsexport.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "dialogs.h"
#include "sys.h"

namespace ui {

namespace {

// Windows-1252 0x80..0x9F as UTF-16 (undefined bytes keep their value).
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Each byte becomes one UTF-16 unit, so the length stays the same; 0x80 becomes 0x20AC. The loop
// variable is unsigned because a signed char would never compare as 0x80 or more.
std::u16string FromCp1252(const std::string& s) {
    std::u16string out;
    out.reserve(s.size());
    for (unsigned char c : s) out.push_back(c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c);
    return out;
}

// Byte buffer that writes numbers low byte first whatever the host's order: u16(0x0809) appends 09
// 08.
class Bytes {
  public:
    void u8(unsigned v) { b_.push_back(static_cast<char>(v & 0xFF)); }
    void u16(unsigned v) {
        u8(v);
        u8(v >> 8);
    }
    void u32(uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void raw(const std::string& s) { b_ += s; }
    // Characters of a BIFF8 string: one byte each when all fit, else two.
    void chars(const std::u16string& s, bool wide) {
        for (char16_t c : s) wide ? u16(c) : u8(c);
    }
    size_t size() const { return b_.size(); }
    std::string& str() { return b_; }

  private:
    std::string b_;
};

// One character above 0xFF, such as the euro sign 0x20AC, makes the whole string two bytes per
// character.
bool NeedsWide(const std::u16string& s) {
    for (char16_t c : s)
        if (c > 0xFF) return true;
    return false;
}

// Writes type, body length and body. The length field has 16 bits; the longest cell record here
// has 9 + 2 * 255 = 519 bytes.
void Record(Bytes& out, unsigned type, Bytes body) {
    out.u16(type);
    out.u16(static_cast<unsigned>(body.size()));
    out.raw(body.str());
}

Bytes Bof(unsigned kind) {
    Bytes b;
    b.u16(0x0600);
    b.u16(kind);
    b.u16(0x0DBB);
    b.u16(0x07CC);
    b.u32(0);
    b.u32(6);
    return b;
}

// Short string (8-bit length) as fonts and sheet names carry it.
void ShortString(Bytes& b, const std::u16string& s) {
    const bool wide = NeedsWide(s);
    // Counts characters, not bytes, in a single byte, so s must not exceed 255 characters.
    b.u8(static_cast<unsigned>(s.size()));
    b.u8(wide ? 1 : 0);
    b.chars(s, wide);
}

// Returns the globals substream and stores in boundSheetPos where the sheet offset lies in it. The
// size does not depend on the offset's value, which is what allows a later patch.
std::string Globals(const std::string& sheetName, uint32_t sheetOffset, size_t* boundSheetPos) {
    Bytes g;
    Record(g, 0x0809, Bof(0x0005));
    {
        Bytes b;
        b.u16(1252);
        Record(g, 0x0042, b);  // CODEPAGE
    }
    {
        Bytes b;
        for (unsigned v : {0u, 0u, 0x3000u, 0x1E00u, 0x0038u, 0u, 0u, 1u, 0x0258u}) b.u16(v);
        Record(g, 0x003D, b);  // WINDOW1
    }
    for (int i = 0; i < 5; ++i) {
        Bytes b;
        b.u16(200);
        b.u16(0);
        b.u16(0x7FFF);
        b.u16(400);
        b.u16(0);
        b.u8(0);
        b.u8(0);
        b.u8(0);
        b.u8(0);
        ShortString(b, u"Arial");
        Record(g, 0x0031, b);  // FONT
    }
    // Fifteen style formats, then the default cell format (index 15) the cells use.
    for (int i = 0; i < 16; ++i) {
        const bool style = i < 15;
        Bytes b;
        b.u16(0);
        b.u16(0);
        b.u16(style ? 0xFFF5 : 0x0001);
        b.u8(0x20);
        b.u8(0);
        b.u8(0);
        b.u8(style ? 0 : 0xF8);
        b.u32(0);
        b.u32(0);
        b.u16(0x20C0);
        Record(g, 0x00E0, b);  // XF
    }
    {
        Bytes b;
        b.u16(0x8000);
        b.u8(0);
        b.u8(0xFF);
        Record(g, 0x0293, b);  // STYLE "Normal"
    }
    *boundSheetPos = g.size() + 4;
    {
        Bytes b;
        // First field of the body. boundSheetPos is 4 past the record start because type and
        // length come before it.
        b.u32(sheetOffset);
        b.u8(0);
        b.u8(0);
        ShortString(b, FromCp1252(sheetName));
        Record(g, 0x0085, b);  // BOUNDSHEET
    }
    Record(g, 0x000A, Bytes{});
    return g.str();
}

// Rows past 65536 and columns past 256 are dropped without an error. Rows may differ in length;
// the longest sets the column count.
std::string Sheet(const std::vector<std::vector<std::string>>& cells) {
    size_t rows = std::min<size_t>(cells.size(), 65536), cols = 0;
    for (size_t r = 0; r < rows; ++r) cols = std::max(cols, cells[r].size());
    cols = std::min<size_t>(cols, 256);
    Bytes s;
    Record(s, 0x0809, Bof(0x0010));
    {
        Bytes b;
        b.u32(0);
        b.u32(static_cast<uint32_t>(rows));
        b.u16(0);
        b.u16(static_cast<unsigned>(cols));
        b.u16(0);
        Record(s, 0x0200, b);  // DIMENSIONS
    }
    {
        Bytes b;
        b.u16(0x06B6);
        b.u16(0);
        b.u16(0);
        b.u32(64);
        b.u16(0);
        b.u16(0);
        b.u32(0);
        Record(s, 0x023E, b);  // WINDOW2
    }
    for (size_t r = 0; r < rows; ++r)
        for (size_t c = 0; c < std::min(cols, cells[r].size()); ++c) {
            if (cells[r][c].empty()) continue;
            std::u16string t = FromCp1252(cells[r][c]);
            if (t.size() > 255) t.resize(255);  // the longest text a text cell holds
            const bool wide = NeedsWide(t);
            Bytes b;
            b.u16(static_cast<unsigned>(r));
            b.u16(static_cast<unsigned>(c));
            // Index of the default cell format, the last one Globals writes.
            b.u16(15);
            b.u16(static_cast<unsigned>(t.size()));
            b.u8(wide ? 1 : 0);
            b.chars(t, wide);
            Record(s, 0x0204, b);  // LABEL
        }
    Record(s, 0x000A, Bytes{});
    return s.str();
}

constexpr uint32_t kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatSect = 0xFFFFFFFD,
                   kNoStream = 0xFFFFFFFF;
constexpr size_t kSector = 512;

// Writes 128 bytes, so four entries fill one sector. Type 0 with an empty name fills an unused
// slot.
void DirEntry(Bytes& d, const std::u16string& name, unsigned type, uint32_t child, uint32_t start,
              uint32_t size) {
    for (size_t i = 0; i < 32; ++i) d.u16(i < name.size() ? name[i] : 0);
    // Length in bytes with the closing zero: "Workbook" gives (8 + 1) * 2 = 18.
    d.u16(name.empty() ? 0 : static_cast<unsigned>((name.size() + 1) * 2));
    d.u8(type);
    d.u8(type ? 1 : 0);
    d.u32(kNoStream);
    d.u32(kNoStream);
    d.u32(child);
    for (int i = 0; i < 4; ++i) d.u32(0);  // class id
    d.u32(0);                              // state bits
    for (int i = 0; i < 4; ++i) d.u32(0);  // creation and modification times
    d.u32(start);
    d.u32(size);
    d.u32(0);
}

// The stream "Workbook" in a compound file of 512-byte sectors: stream sectors, one directory
// sector, then the allocation table. The stream is at least 4096 bytes, so no mini stream.
std::string CompoundFile(std::string stream) {
    if (stream.size() < 4096) stream.resize(4096, '\0');
    const size_t streamSectors = (stream.size() + kSector - 1) / kSector;
    // The table has 128 entries per sector and also lists its own sectors, so its size is found by
    // trial. With 126 stream sectors one table sector is enough; 127 need two.
    size_t fatSectors = 1;
    while ((streamSectors + 1 + fatSectors + 127) / 128 > fatSectors) ++fatSectors;
    // The header has room for 109 table sector numbers, which limits the stream to 13842 sectors,
    // about 7 MB.
    if (fatSectors > 109) throw std::runtime_error("workbook too large");
    // Sector numbers start after the header: 8 stream sectors are 0 to 7, the directory is 8 and
    // the table starts at 9.
    const uint32_t dirSector = static_cast<uint32_t>(streamSectors);
    const uint32_t firstFat = dirSector + 1;

    Bytes h;
    h.raw(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    for (int i = 0; i < 4; ++i) h.u32(0);
    h.u16(0x003E);
    h.u16(0x0003);
    h.u16(0xFFFE);
    h.u16(9);
    h.u16(6);
    for (int i = 0; i < 6; ++i) h.u8(0);
    h.u32(0);
    h.u32(static_cast<uint32_t>(fatSectors));
    h.u32(dirSector);
    h.u32(0);
    h.u32(4096);
    h.u32(kEnd);
    h.u32(0);
    h.u32(kEnd);
    h.u32(0);
    for (size_t i = 0; i < 109; ++i)
        h.u32(i < fatSectors ? firstFat + static_cast<uint32_t>(i) : kFree);

    std::string out = h.str();
    // Fills up the last sector, so that the directory starts on a sector boundary. The directory
    // entry then records this padded size.
    stream.resize(streamSectors * kSector, '\0');
    out += stream;

    Bytes d;
    // Entry order counts: child 1 is the index of the Workbook entry that follows.
    DirEntry(d, u"Root Entry", 5, 1, kEnd, 0);
    DirEntry(d, u"Workbook", 2, kNoStream, 0, static_cast<uint32_t>(stream.size()));
    DirEntry(d, u"", 0, kNoStream, 0, 0);
    DirEntry(d, u"", 0, kNoStream, 0, 0);
    out += d.str();

    Bytes f;
    size_t n = 0;
    // Each entry names the next sector of the stream: with 8 sectors, entries 0 to 6 hold 1 to 7
    // and entry 7 ends the chain.
    for (size_t i = 0; i + 1 < streamSectors; ++i, ++n) f.u32(static_cast<uint32_t>(i + 1));
    f.u32(kEnd);  // last stream sector
    f.u32(kEnd);  // directory
    n += 2;
    for (size_t i = 0; i < fatSectors; ++i, ++n) f.u32(kFatSect);
    for (; n < fatSectors * 128; ++n) f.u32(kFree);
    out += f.str();
    return out;
}

}  // namespace

void WriteXlsWorkbook(const std::string& fileName, const std::string& sheetName,
                      const std::vector<std::vector<std::string>>& cells) {
    size_t patch = 0;
    // Built with offset 0 first, because the sheet starts where the globals end and their size is
    // known only afterwards.
    std::string globals = Globals(sheetName, 0, &patch);
    const uint32_t offset = static_cast<uint32_t>(globals.size());
    for (int i = 0; i < 4; ++i)
        globals[patch + static_cast<size_t>(i)] = static_cast<char>((offset >> (8 * i)) & 0xFF);
    const std::string file = CompoundFile(globals + Sheet(cells));

    // Written beside the target and moved over it, so a failure leaves no half-written file.
    const std::filesystem::path target = sys::pathFromCp1252(fileName);
    std::filesystem::path tmp = target;
    tmp += ".part";
    if (!sys::writeFile(tmp, file)) {
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
        throw std::runtime_error("Cannot create file " + fileName);
    }
    std::error_code ec;
    std::filesystem::rename(tmp, target, ec);
    if (ec) {
        // The error code overload keeps a failed clean-up from throwing in place of the message
        // below.
        std::filesystem::remove(tmp, ec);
        throw std::runtime_error("Cannot create file " + fileName);
    }
}

UI_DEFINE_CLASS(TGridExcelIO, TComponent, {})

TGridExcelIO::TGridExcelIO(TComponent* owner) : TComponent(owner) {}

void TGridExcelIO::XLSExport(const std::string& fileName) {
    if (!grid_) throw std::runtime_error("No grid bound to the spreadsheet export");
    // With an error code a failed check does not throw; it counts as no existing file, and the
    // write itself then succeeds or reports.
    std::error_code ec;
    if (std::filesystem::exists(sys::pathFromCp1252(fileName), ec)) {
        std::string text = OverwriteQuestion;
        if (const size_t at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, fileName);
        // Any other answer returns quietly, so the caller cannot tell a refusal from a finished
        // export.
        if (MessageDlg(text, mtConfirmation, mbYesNo) != mrYes) return;
    }
    std::vector<std::vector<std::string>> cells(static_cast<size_t>(grid_->RowCount()));
    // Cells takes the column first, while the collected texts are indexed by row first.
    for (int r = 0; r < grid_->RowCount(); ++r)
        for (int c = 0; c < grid_->ColCount(); ++c)
            cells[static_cast<size_t>(r)].push_back(grid_->Cells(c, r));
    WriteXlsWorkbook(fileName, SheetName, cells);
}

}  // namespace ui
