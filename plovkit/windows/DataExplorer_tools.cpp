// The explorer's byte tools (the parameter array listing, the byte array beautifiers) and its
// reference texts (array layouts, probe states, handshake and confirmation codes).
#include <cstdio>
#include <sstream>

#include "DataExplorer.h"
#include "Globalvariables.h"
#include "RvGrid.h"
#include "param_conversion.h"
#include "runvel.h"

namespace {

constexpr const char* kRule =
    "-----------------------------------------------------------------------------------------";
static_assert(std::char_traits<char>::length(kRule) == 89);

constexpr const char* kUsbDataArray[] = {
    kRule,
    "     256 Bytes Data Array               ",
    " Byte       Description",
    kRule,
    "[0..51   ]  Probe data (bubble counter or flow sensor)",
    "[52 53   ]  Check sum",
    "[54 55 56]  Size in bytes of the board parameter set",
    "[57..255 ]  Board parameter set",
    "",
    kRule,
    "     52 Bytes VOK Probe Data Array               ",
    " Byte     Description            Range                 Detailed",
    kRule,
    "[0     ] Sonde SN Byte 1          1..255             Serie der Konstruktion",
    "[1     ] Sonde SN Byte 2          A..Z               Art der Sonde (3/8\"; 1/2\"; 1/4\" etc.)",
    "[2 3   ] Sonde SN Byte 3/4        1..65535           fortlaufende Nummer der Sonde",
    "[4     ] Farbkodierung der Sonde  1..3               (1, 2, 3) = (Blau, Rot, Gruen)",
    "[5 6 7 ] Frei",
    "[8 9   ] Sondenkalib. Faktor a    0..65535           Wert/100 zwei Nachkommastellen",
    "[10 11 ] Sondenkalib. Faktor b    -32767..+32767     Ganzzahliges Absolutglied",
    "[12..50] Frei",
    "[51    ] Status der Sonde         0..255             Sieh andere Liste 0x31..0x38",
    "",
    kRule,
    "     52 Bytes Flow Sensor Data Array               ",
    " Byte     Description",
    kRule,
    "[0     ] Farbkodierung der Sonde: (1, 2, 3, 4) = (Blau, Rot, Gruen, Gelb) 250-Keine Sonde "
    "angescholssen",
    "[1..18 ] Ident-Werte Sieh Wendral-Datenblatt",
    "[19..20] Attiny_Softwareversion: Format: x.x.y , wo xx-83.Byte, y-84.Byte",
    "[21..40] Frei",
    "[41    ] STM_Error_1",
    "[42    ] ATT_Error_1",
    "[43..44] ADC-Wert Hi/Lo",
    "[45    ] ADC_Error_1",
    "[46..50] Frei",
    "[51    ] Status der Sonde - Sieh andere Liste 0x93..0x98",
    "",
    kRule,
    "     Probe State Descriptions ",
    " State     Description ",
    kRule,
    "0x31   Bad probe signal quality ",
    "0x32   No probe found ",
    "0x33   Probe connected but there is no communication to probe.",
    "0x34   Probe connected but the parameter set is wrong.",
    "0x35   Unprogramed probe found ",
    "0x36   Probe OK ",
    "0x37   Flow sensor responsed to request",
    "0x38   Probe connected and successfully programmed.",
    "0x93   Something is connected but there is no communication to probe.",
    "0x94   Flow sensor is connected but test byte with error.",
    "0x95   Flow sensor is connected but not Ident data found.",
    "0x96   Flow sensor is connected but and OK.",
    "0x97   As 0x93 but Flow sensor responsed to request.",
    "0x98   Flow sensor is connected but there is NACK auf Befehl_Handshake.",
    "",
    "",
};
constexpr const char* kProbeArray[] = {
    kRule,
    "               Probe Data Array 56 Bytes               ",
    " Byte     Description            Range                 Detailed",
    kRule,
    "[0    ] Sonde SN Byte 1          1..255             Serie der Konstruktion",
    "[1    ] Sonde SN Byte 2          A..Z               Art der Sonde (3/8\"; 1/2\"; 1/4\" etc.)",
    "[2 3  ] Sonde SN Byte 3/4        1..65535           fortlaufende Nummer der Sonde",
    "[4    ] Farbkodierung der Sonde  1..3               (1, 2, 3) = (Blau, Rot, Gruen)",
    "[5 6 7] SN Byte 5 6 7 noch frei",
    "[8 9  ] Sondenkalib. Faktor a    0..65535           Wert/100 zwei Nachkommastellen",
    "[10 11] Sondenkalib. Faktor b    -32767..+32767     Ganzzahliges Absolutglied",
};
constexpr const char* kErrorCodes[] = {
    kRule,
    "     HandShake Error Code Descriptions ",
    " EC     Description ",
    kRule,
    "250 Alles OK",
    "  1 Hardware ist defekt ",
    "  2 Hardware bei Init ausgefallen, aber kann noch in die Funktionierung gebracht werden  ",
    "  3 Hardware in Betrieb ausgefallen, aber nicht waehrend der Messung  ",
    "  4 Hardware in der Messung ausgefallen",
    "  5 Die BoardCalib Werte sind ungueltig; STM & ATX+Fuses muessen neu programm     ",
    " 11 Flusssensor ist dran, aber Bubble Sensor wurde fuer dieses Befehl erwartet   ",
    " 12 Keiner Sensor ist dran, aber Bubble Sensor wurde fuer dieses Befehl erwartet ",
    "",
    "",
    kRule,
    "     Confirmation Error Code Descriptions ",
    " EC     Description ",
    kRule,
    "250 Alles OK ",
    "  1 Checksum stimmt nicht ",
    "  2 Platine (NF I/Q) wurde nicht eingestellt ",
    "  3 SPI-Kommunikation mit ATXmega ist unmoeglich ",
    "  4 Kommunikation mit ATXmega fuer HF-Einstellung ist nicht moeglich",
    "  5 Platine (NF I/Q) wurde nicht eingestellt & Kommunikation mit ATXmega fuer HF-Einstellung "
    "ist nicht moeglich",
    "  6 Nach dem Pages-Schreiben ist ATXmega nicht mehr erreichbar",
    "  7 SPI-Kommunikation mit ATXmega \"Read_Calib\" nach \"Write_Calib\" ist nicht moeglich",
    "  8 SPI-Kommunikation mit ATXmega \"Read_Calib\" nach \"Write_Calib\" ist nicht moeglich & "
    "Platine (NF I/Q) wurde nicht eingestellt",
    "  9 Board Calib Werte lassen sich nicht speichern; Achtung! Ab jetzt ist Hardware defekt! STM "
    "& ATX+Fuses muessen neu programmiert werden",
    " 11 Der Befehl \"Sonde_write\" vom PC hat nicht geklappt",
    " 12 Der Befehl \"Sound\" wurde nicht durchgefuehrt, weil der Empfangsbyte nicht in dem "
    "Bereich [0,1] liegt",
    "",
    "",
};

// Lines joined, each ended with CR LF unless the text ends without one.
template <size_t N>
std::string Joined(const char* const (&lines)[N], bool lastLineEnded) {
    std::string s;
    for (size_t i = 0; i < N; ++i) {
        s += lines[i];
        if (i + 1 < N || lastLineEnded) s += "\r\n";
    }
    return s;
}

constexpr const char* kHyphens60 = "------------------------------------------------------------";

}  // namespace

std::string TFormDebugDataExplorer::UsbDataArrayText() {
    return Joined(kUsbDataArray, true);
}
std::string TFormDebugDataExplorer::ProbeArrayText() {
    return Joined(kProbeArray, false);
}
std::string TFormDebugDataExplorer::ErrorCodeText() {
    return Joined(kErrorCodes, true);
}

void TFormDebugDataExplorer::N256BytesUsbDataArrayClick(ui::TObject*) {
    RvAsciiDlg("Description of 256 Bytes Usb Data Array", UsbDataArrayText().c_str(), 0);
}

void TFormDebugDataExplorer::ProbeArrayDescClick(ui::TObject*) {
    RvAsciiDlg("Probe Data Array", ProbeArrayText().c_str(), 0);
}

void TFormDebugDataExplorer::HSConfimCodeClick(ui::TObject*) {
    RvAsciiDlg("Hand Shake and Confirmation Error Code", ErrorCodeText().c_str(), 1);
}

std::vector<std::string> TFormDebugDataExplorer::ByteListing(const uint8_t* a) {
    std::vector<std::string> out = {
        kHyphens60, "--------------Bytes array for writing on device-------------", kHyphens60, "",
        "--------------The first 54 bytes -> probe data--------------"};
    char line[64];
    for (int i = 0; i < 50; i += 4) {
        std::snprintf(line, sizeof line, "%2d - %3d - [%u,%u,%u,%u]", i / 4, i, a[i], a[i + 1],
                      a[i + 2], a[i + 3]);
        out.emplace_back(line);
    }
    std::snprintf(line, sizeof line, "cs -  52 - [%u,%u]", a[52], a[53]);
    out.emplace_back(line);
    out.emplace_back("");
    out.emplace_back("--------------Other HW param [hi, lo, action]---------------");
    for (int j = 54; j <= 252; j += 3) {
        std::snprintf(line, sizeof line, "%2d - %3d - [%u,%u,%u]", (j - 54) / 3, j, a[j], a[j + 1],
                      a[j + 2]);
        out.emplace_back(line);
    }
    out.emplace_back(kHyphens60);
    return out;
}

void TFormDebugDataExplorer::ShowUsbByteArrayClick(ui::TObject* sender) {
    ShowLoggingClick(sender);
    // Read on the GUI thread without a lock, never written.
    const U_vextypes::para_arr* p = paramconv::ParamArray();
    for (const std::string& l : ByteListing(p->data())) GuiLog.AddLine(l);
}

std::vector<int32_t> TFormDebugDataExplorer::ParseByteList(const std::string& text, int base) {
    std::vector<int32_t> values;
    std::istringstream in(text);
    for (;;) {
        in.setf(base == 16 ? std::ios::hex : std::ios::dec, std::ios::basefield);
        int32_t v = 0;
        if (!(in >> v)) break;
        values.push_back(v);
        if (in.peek() == ',') in.get();
    }
    return values;
}

void TFormDebugDataExplorer::ByteArrayBeautifier(int base) {
    if (AdvArrayInputTaskDialog.Execute() == 0) return;
    const std::vector<int32_t> values = ParseByteList(AdvArrayInputTaskDialog.InputText, base);
    TRvGridForm* g = RvGridForm;
    if (!g) return;
    const int32_t n = static_cast<int32_t>(values.size());
    g->InitGrid("Output Byte Data Array", n, 2, nullptr);
    g->FitColumns();
    g->SetCell(0, 0, "Byte");
    g->SetCell(0, 1, "Dec");
    g->SetCell(0, 2, "Hex");
    g->ClearCells();
    char hex[16];
    for (int32_t k = 0; k < n; ++k) {
        g->SetCellInt(k + 1, 1, values[static_cast<size_t>(k)]);
        std::snprintf(hex, sizeof hex, "0x%02X",
                      static_cast<uint32_t>(values[static_cast<size_t>(k)]));
        g->SetCell(k + 1, 2, hex);
    }
    g->Show();
    g->BringToFront();
}
