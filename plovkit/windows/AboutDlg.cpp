/*
 * Builds the about box and fills its read-only memo with either a generated module list or the
 * contents of a text file. The constructor lays out the controls, binds the button handlers and
 * then runs btnAboutClick once, so the memo has content from the start. The two text buttons go
 * through ShowTextFile, which finds the file, reads its raw bytes and has ReadText turn them into
 * 8-bit text. Both paths clear or replace what the memo held before, so the handlers can run in
 * whatever order the user clicks.
 */
#include "AboutDlg.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runvel.h"
#include "sys.h"
#include "toolwen.h"

namespace {

// The maker's lines are placeholders of this build.
const char* const kCopyright = "Copyright (C) Example Doppler Instruments";
const char* const kContact[6] = {"Example Doppler Instruments Ltd.", "Example Street 1",
                                 "00000 Example City, Country",      "Telefon: +00 000 0000000",
                                 "Telefax: +00 000 0000001",         "E-Mail:  info@example.com"};

// A text file in the system code page, or Unicode marked by its byte-order mark, as 8-bit text.
std::string ReadText(const std::string& bytes) {
    // The three mark bytes are cut off before the conversion, otherwise they would be converted as
    // part of the text.
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        return sys::utf8ToCp1252(bytes.substr(3));
    const bool le = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
    const bool be = bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF';
    if (!le && !be) return bytes;
    std::u16string u;
    // Starts behind the two mark bytes and takes whole pairs, so an odd last byte is dropped.
    // Little-endian E4 00 gives lo = 0xE4, hi = 0 and the unit 0x00E4; big-endian stores 00 E4,
    // hence the swapped offsets. The casts to unsigned char keep a byte above 0x7F from
    // sign-extending into the upper half.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const auto lo = static_cast<unsigned char>(bytes[i + (be ? 1 : 0)]);
        const auto hi = static_cast<unsigned char>(bytes[i + (be ? 0 : 1)]);
        u.push_back(static_cast<char16_t>(hi << 8 | lo));
    }
    return sys::utf16ToCp1252(u);
}

}  // namespace

TFormAbout::TFormAbout(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("FormAbout");
    SetCaption("About");
    SetClientWidth(697);
    SetClientHeight(463);
    SetPosition(ui::poOwnerFormCenter);
    Font().SetName("Tahoma");
    Font().SetSize(8);
    SetColor(ui::clBtnFace);

    Panel2.SetName("Panel2");
    Panel2.SetParent(this);
    Panel2.SetBounds(5, 0, 687, 33);
    Panel2.SetAlignWithMargins(true);
    Panel2.SetMargins({5, 0, 5, 0});
    Panel2.SetAlign(ui::alTop);
    Panel2.SetBevelOuter(ui::bvNone);
    Panel2.SetShowCaption(false);
    struct Button {
        ui::TButton& b;
        const char* name;
        const char* caption;
        int left, tabOrder;
        ui::TAlign align;
    };
    for (const Button& b : {Button{btnAbout, "btnAbout", "About", 0, 0, ui::alLeft},
                            Button{btnChangeLog, "btnChangeLog", "ChangeLog", 100, 2, ui::alLeft},
                            Button{btnCopyright, "btnCopyright", "Copyright", 200, 1, ui::alLeft},
                            Button{btnExit, "btnExit", "Exit", 587, 3, ui::alRight}}) {
        b.b.SetName(b.name);
        b.b.SetParent(&Panel2);
        b.b.SetBounds(b.left, 5, 100, 23);
        b.b.SetAlign(b.align);
        b.b.SetCaption(b.caption);
        b.b.SetTabOrder(b.tabOrder);
        b.b.Font().SetName("Helvetica");
        b.b.Font().SetHeight(16);
    }
    btnAbout.SetDefault(true);
    btnCopyright.SetCancel(true);

    Memo.SetName("Memo");
    Memo.SetParent(this);
    Memo.SetAlignWithMargins(true);
    Memo.SetMargins({5, 0, 5, 5});
    Memo.SetAlign(ui::alClient);
    Memo.SetReadOnly(true);
    Memo.SetScrollBars(ui::ssBoth);
    Memo.SetWordWrap(false);
    Memo.SetColor(ui::clBtnFace);
    Memo.Font().SetName("Segoe UI");
    Memo.Font().SetHeight(16);

    btnAbout.OnClick = [this](ui::TObject* s) { btnAboutClick(s); };
    btnChangeLog.OnClick = [this](ui::TObject* s) { btnChangeLogClick(s); };
    btnCopyright.OnClick = [this](ui::TObject* s) { btnCopyrightClick(s); };
    btnExit.OnClick = [this](ui::TObject* s) { btnExitClick(s); };

    // Called directly to fill the memo; Modules is already initialised because members are
    // constructed before this body runs.
    btnAboutClick(this);
    SetActiveControl(&btnExit);
}

TFormAbout::~TFormAbout() = default;

void TFormAbout::btnAboutClick(ui::TObject*) {
    std::vector<std::string> lines{"Plovkit - Morva Doppler Software Development Kit", "",
                                   "Modules:"};
    char version[256];
    for (const std::string& name : Modules) {
        const char* module = name.c_str();
        // Cleared for each module, like the date fields below, so that one library's values cannot
        // carry over into the next line.
        std::memset(version, 0, sizeof version);
        int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, length = 0;
        TW_GetFileMTime(module, &year, &month, &day, &hour, &minute, &second);
        TW_GetFileVersion(module, version, &length);
        std::ostringstream l;
        // The length is bounded to 255, so a version text without a terminator is still read
        // inside the buffer. Date and time parts are not padded: 5-3-2024 7:8:9.
        l << module << " - Release " << std::string(version, strnlen(version, sizeof version - 1))
          << " Build " << day << "-" << month << "-" << year << " " << hour << ":" << minute << ":"
          << second;
        lines.push_back(l.str());
    }
    lines.push_back("");
    lines.push_back(std::string(kCopyright) + " " + std::to_string(RvNow()->year));
    for (const char* c : kContact) lines.push_back(c);
    Memo.Lines().Clear();
    for (const std::string& l : lines) Memo.Lines().Add(l);
}

void TFormAbout::ShowTextFile(const char* name) {
    Memo.Lines().Clear();
    std::error_code ec;
    // The current folder's file, else the one the SDK ships beside its library.
    std::filesystem::path file = name;
    // The error_code overload reports a failed query as false instead of throwing, so an
    // unreadable path simply leads to the next place. The address of ReadText identifies the
    // module that holds this code.
    if (!std::filesystem::is_regular_file(file, ec))
        file = sys::moduleDir(reinterpret_cast<const void*>(&ReadText)) / name;
    if (!std::filesystem::is_regular_file(file, ec)) {
        Memo.Lines().Add(std::string(name) + " does not exist.");
        return;
    }
    // Binary mode keeps the bytes unchanged; newline translation could break the two-byte units
    // that ReadText decodes.
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    Memo.SetText(ReadText(s.str()));
}

void TFormAbout::btnCopyrightClick(ui::TObject*) {
    ShowTextFile("Copyright.txt");
}
void TFormAbout::btnChangeLogClick(ui::TObject*) {
    ShowTextFile("ChangeLog.txt");
}
void TFormAbout::btnExitClick(ui::TObject*) {
    Close();
}
