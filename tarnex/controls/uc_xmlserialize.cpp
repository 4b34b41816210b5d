#include "uc_xmlserialize.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>

#include "controls.h"
#include "forms.h"
#include "mv_ostrings.h"
#include "sys.h"
#include "sysutils.h"

using namespace ui;

// ---- variant type names -----------------------------------------------------------------------

namespace {
const std::map<int, const char*>& varNames() {
    static const std::map<int, const char*> m{
        {0, "Empty"},    {1, "Null"},     {2, "Smallint"},  {3, "Integer"},     {4, "Single"},
        {5, "Double"},   {6, "Currency"}, {7, "Date"},      {8, "OleStr"},      {9, "Dispatch"},
        {10, "Error"},   {11, "Boolean"}, {12, "Variant"},  {13, "Unknown"},    {16, "ShortInt"},
        {17, "Byte"},    {18, "Word"},    {19, "LongWord"}, {20, "Int64"},      {72, "StrArg"},
        {256, "String"}, {257, "Any"},    {258, "String"},  {4095, "TypeMask"}, {8192, "Array"},
        {16384, "ByRef"}};
    return m;
}
}  // namespace

std::string VarTypeToString(int code) {
    auto it = varNames().find(code);
    return it == varNames().end() ? std::string() : it->second;
}

int StringToVarType(const std::string& name) {
    for (const auto& [code, n] : varNames())
        if (SameText(name, n)) return code;
    return 0;
}

bool TxsVariant::IsOrdinal() const {
    switch (VType) {
        case varSmallint:
        case varInteger:
        case varBoolean:
        case varShortInt:
        case varByte:
        case varWord:
        case varLongWord:
        case varInt64:
            return true;
        default:
            return false;
    }
}
bool TxsVariant::IsFloat() const {
    return VType == varSingle || VType == varDouble || VType == varCurrency || VType == varDate;
}

// ---- Base64 -----------------------------------------------------------------------------------

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int decodeChar(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

std::string EncodeString(const std::string& bytes) {
    std::string out;
    int line = 0;
    auto put = [&](char c) {
        if (line == 76) {
            out += "\r\n";
            line = 0;
        }
        out += c;
        ++line;
    };
    size_t i = 0;
    const size_t n = bytes.size();
    for (; i + 3 <= n; i += 3) {
        const uint32_t v = (uint32_t(uint8_t(bytes[i])) << 16) |
                           (uint32_t(uint8_t(bytes[i + 1])) << 8) | uint8_t(bytes[i + 2]);
        put(kAlphabet[(v >> 18) & 63]);
        put(kAlphabet[(v >> 12) & 63]);
        put(kAlphabet[(v >> 6) & 63]);
        put(kAlphabet[v & 63]);
    }
    if (n - i == 1) {
        const uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        put(kAlphabet[(v >> 18) & 63]);
        put(kAlphabet[(v >> 12) & 63]);
        put('=');
        put('=');
    } else if (n - i == 2) {
        const uint32_t v =
            (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8);
        put(kAlphabet[(v >> 18) & 63]);
        put(kAlphabet[(v >> 12) & 63]);
        put(kAlphabet[(v >> 6) & 63]);
        put('=');
    }
    return out;
}

std::string DecodeString(const std::string& text) {
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    for (unsigned char c : text) {
        const int d = decodeChar(c);
        if (d < 0) continue;  // blanks, line breaks and padding
        acc = (acc << 6) | static_cast<uint32_t>(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

void EncodeStream(const std::vector<uint8_t>& input, std::vector<uint8_t>& output) {
    const std::string s = EncodeString(std::string(input.begin(), input.end()));
    output.assign(s.begin(), s.end());
}

void DecodeStream(const std::vector<uint8_t>& input, std::vector<uint8_t>& output) {
    const std::string s = DecodeString(std::string(input.begin(), input.end()));
    output.assign(s.begin(), s.end());
}

// ---- numbers and date-times -------------------------------------------------------------------

std::string SoapFloatToStr(double v) {
    return floatToStr(v, '.');
}

double SoapStrToFloat(const std::string& s) {
    double v = 0;
    if (!tryStrToFloat(trimBlanks(s), v, '.'))
        throw EConvertError("'" + s + "' is not a valid floating point value");
    return v;
}

namespace {
// Offset of local time from UTC in minutes at a given instant (seconds since 1970).
int localOffsetMinutes(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return static_cast<int>(tm.tm_gmtoff / 60);
}

constexpr double kUnixEpoch = 25569.0;  // 1 Jan 1970 as a day count

std::time_t toUnix(TDateTime t) {
    return static_cast<std::time_t>(std::llround((t - kUnixEpoch) * 86400.0));
}

std::string two(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

bool allDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int monthDays(int y, int m) {
    static const int d[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
    return d[m - 1];
}
}  // namespace

int GetTimeZoneBias() {
    return -localOffsetMinutes(std::time(nullptr));
}

std::string DateTimeToXMLTime(TDateTime value, bool applyLocalBias) {
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(value, y, mo, d, h, mi, s, ms);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", y, mo, d, h, mi, s, ms);
    std::string out = buf;
    const int bias = GetTimeZoneBias();
    if (bias != 0 && applyLocalBias) {
        const int off = -bias;  // east of UTC is a negative bias
        const int a = std::abs(off);
        out += (off >= 0 ? "+" : "-") + two(a / 60) + ":" + two(a % 60);
    } else {
        out += "Z";
    }
    return out;
}

TDateTime XMLTimeToDateTime(const std::string& text, bool asUTC) {
    std::string date = text, time = "00:00:00";
    if (const size_t t = text.find('T'); t != std::string::npos) {
        date = text.substr(0, t);
        time = text.substr(t + 1);
    }
    if (!date.empty() && date[0] == '-') date.erase(0, 1);
    if (const size_t dash = date.find('-'); dash != std::string::npos && dash > 4)
        date.erase(0, dash - 4);

    int y = 0, mo = 0, d = 0;
    bool dateOk = date.size() >= 10 && allDigits(date.substr(0, 4)) && date[4] == '-' &&
                  allDigits(date.substr(5, 2)) && date[7] == '-' && allDigits(date.substr(8, 2));
    if (dateOk) {
        y = std::stoi(date.substr(0, 4));
        mo = std::stoi(date.substr(5, 2));
        d = std::stoi(date.substr(8, 2));
        dateOk = mo >= 1 && mo <= 12 && d >= 1 && d <= monthDays(y, mo);
    }

    int h = 0, mi = 0, s = 0, ms = 0, zone = 0;
    bool hasZone = false;
    bool timeOk = time.size() >= 8 && allDigits(time.substr(0, 2)) && time[2] == ':' &&
                  allDigits(time.substr(3, 2)) && time[5] == ':' && allDigits(time.substr(6, 2));
    if (timeOk) {
        h = std::stoi(time.substr(0, 2));
        mi = std::stoi(time.substr(3, 2));
        s = std::stoi(time.substr(6, 2));
        timeOk = h < 24 && mi < 60 && s < 60;
        size_t p = 8;
        if (timeOk && p < time.size() && time[p] == '.') {
            ++p;
            std::string frac;
            while (p < time.size() && time[p] >= '0' && time[p] <= '9') frac += time[p++];
            if (frac.empty()) {
                timeOk = false;
            } else {
                // A fraction of a second: its first three digits are the milliseconds.
                frac.resize(3, '0');
                ms = std::stoi(frac);
            }
        }
        if (timeOk && p < time.size()) {
            const char c = time[p];
            if (c == 'Z' && p + 1 == time.size()) {
                hasZone = true;
            } else if ((c == '+' || c == '-') && time.size() == p + 6 &&
                       allDigits(time.substr(p + 1, 2)) && time[p + 3] == ':' &&
                       allDigits(time.substr(p + 4, 2))) {
                hasZone = true;
                zone = std::stoi(time.substr(p + 1, 2)) * 60 + std::stoi(time.substr(p + 4, 2));
                if (c == '-') zone = -zone;
            } else {
                timeOk = false;
            }
        }
    }

    if (!dateOk && timeOk) throw EXSDateTimeException("'" + date + "' ist kein g\xFCltiges Datum");
    if (!dateOk)
        throw EXSDateTimeException("'" + date + " " + time +
                                   "' ist keine g\xFCltige Datums- und Uhrzeitangabe");
    if (!timeOk) throw EXSDateTimeException("'" + time + "' ist keine g\xFCltige Uhrzeit");

    TDateTime r = EncodeDateTime(y, mo, d, h, mi, s, ms);
    if (hasZone) {
        r -= zone / 1440.0;  // UTC
        if (!asUTC) r += localOffsetMinutes(toUnix(r)) / 1440.0;
    }
    return r;
}

// ---- bitmap file format -----------------------------------------------------------------------

namespace {
void put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
uint32_t get32(const std::vector<uint8_t>& b, size_t o) {
    return uint32_t(b[o]) | uint32_t(b[o + 1]) << 8 | uint32_t(b[o + 2]) << 16 |
           uint32_t(b[o + 3]) << 24;
}
uint16_t get16(const std::vector<uint8_t>& b, size_t o) {
    return uint16_t(b[o] | b[o + 1] << 8);
}
}  // namespace

std::vector<uint8_t> BitmapToBmp(const TBitmap& bmp) {
    const int w = std::max(bmp.Width(), 0), h = std::max(bmp.Height(), 0);
    const std::vector<uint32_t>& raster = bmp.Raster();
    const uint32_t imageBytes = uint32_t(w) * uint32_t(h) * 4;
    std::vector<uint8_t> b;
    b.reserve(54 + imageBytes);
    b.push_back('B');
    b.push_back('M');
    put32(b, 54 + imageBytes);
    put32(b, 0);
    put32(b, 54);
    put32(b, 40);
    put32(b, uint32_t(w));
    put32(b, uint32_t(h));
    put16(b, 1);
    put16(b, 32);
    put32(b, 0);  // no compression
    put32(b, imageBytes);
    put32(b, 3780);
    put32(b, 3780);
    put32(b, 0);
    put32(b, 0);
    const bool have = raster.size() == size_t(w) * size_t(h);
    for (int y = h - 1; y >= 0; --y)  // bottom row first
        for (int x = 0; x < w; ++x) put32(b, have ? raster[size_t(y) * size_t(w) + size_t(x)] : 0);
    return b;
}

bool BmpToBitmap(const std::vector<uint8_t>& data, TBitmap& bmp) {
    if (data.size() < 54 || data[0] != 'B' || data[1] != 'M') return false;
    const uint32_t offset = get32(data, 10);
    const int32_t w = static_cast<int32_t>(get32(data, 18));
    const int32_t hs = static_cast<int32_t>(get32(data, 22));
    const uint16_t bpp = get16(data, 28);
    if (w < 0 || w > 65535 || hs == 0 || std::abs(hs) > 65535 || (bpp != 32 && bpp != 24))
        return false;
    const int h = std::abs(hs);
    const size_t rowBytes = bpp == 32 ? size_t(w) * 4 : (size_t(w) * 3 + 3) & ~size_t(3);
    if (offset > data.size() || data.size() - offset < rowBytes * size_t(h)) return false;
    std::vector<uint32_t> raster(size_t(w) * size_t(h));
    for (int r = 0; r < h; ++r) {
        const int y = hs > 0 ? h - 1 - r : r;
        const size_t row = offset + size_t(r) * rowBytes;
        for (int x = 0; x < w; ++x) {
            uint32_t v;
            if (bpp == 32) {
                v = get32(data, row + size_t(x) * 4);
            } else {
                const size_t o = row + size_t(x) * 3;
                v = 0xFF000000u | uint32_t(data[o]) | uint32_t(data[o + 1]) << 8 |
                    uint32_t(data[o + 2]) << 16;
            }
            raster[size_t(y) * size_t(w) + size_t(x)] = v;
        }
    }
    bmp.SetRaster(w, h, std::move(raster));
    return true;
}

// ---- settings ---------------------------------------------------------------------------------

UI_DEFINE_CLASS(TxsXMLSettings, TPersistent, {})

std::string TxsXMLSettings::Encoding() const {
    if (fOwner->docActive_) {
        const pugi::xml_node decl = fOwner->fXMLDoc.first_child();
        if (decl.type() == pugi::node_declaration) {
            const std::string e = decl.attribute("encoding").value();
            if (!e.empty()) return e;
        }
        return "ISO-8859-1";
    }
    return fEncoding.empty() ? "ISO-8859-1" : fEncoding;
}

void TxsXMLSettings::SetEncoding(const std::string& e) {
    const std::string v = e.empty() ? "ISO-8859-1" : e;
    if (v == Encoding()) return;
    fEncoding = v;
    if (fOwner->docActive_) {
        pugi::xml_node decl = fOwner->fXMLDoc.first_child();
        if (decl.type() != pugi::node_declaration) {
            decl = fOwner->fXMLDoc.prepend_child(pugi::node_declaration);
            decl.append_attribute("version") = "1.0";
        }
        (decl.attribute("encoding") ? decl.attribute("encoding")
                                    : decl.append_attribute("encoding")) = v.c_str();
    }
}

TxsStandaloneType TxsXMLSettings::Standalone() const {
    if (fOwner->docActive_) {
        const pugi::xml_node decl = fOwner->fXMLDoc.first_child();
        if (decl.type() == pugi::node_declaration)
            return SameText(decl.attribute("standalone").value(), "yes") ? Yes : No;
    }
    return fStandalone;
}

void TxsXMLSettings::SetStandalone(TxsStandaloneType s) {
    fStandalone = s;
    if (fOwner->docActive_) {
        pugi::xml_node decl = fOwner->fXMLDoc.first_child();
        if (decl.type() != pugi::node_declaration) return;
        pugi::xml_attribute a = decl.attribute("standalone");
        if (!a) a = decl.append_attribute("standalone");
        a = s == Yes ? "yes" : "no";
    }
}

bool TxsXMLSettings::Assign(const TPersistent& source) {
    auto* o = dynamic_cast<const TxsXMLSettings*>(&source);
    if (!o) return false;
    SetEncoding(o->Encoding());
    SetStandalone(o->Standalone());
    fXSNormalization = o->fXSNormalization;
    fWellFormated = o->fWellFormated;
    return true;
}

// ---- serializer -------------------------------------------------------------------------------

UI_DEFINE_CLASS(TXMLSerialize, TComponent, {})

TXMLSerialize::TXMLSerialize(TComponent* owner)
    : TComponent(owner), fXMLSettings(std::make_unique<TxsXMLSettings>(this)) {}

TXMLSerialize::~TXMLSerialize() = default;

void TXMLSerialize::AssignTo(TXMLSerialize& other) const {
    other.fSpecialClasses = fSpecialClasses;
    other.fStorageOptions = fStorageOptions;
    other.fXMLSettings->Assign(*fXMLSettings);
    other.OnStartObjectSave = OnStartObjectSave;
    other.OnEndObjectSave = OnEndObjectSave;
    other.OnStartPropertySave = OnStartPropertySave;
    other.OnStartObjectLoad = OnStartObjectLoad;
    other.OnEndObjectLoad = OnEndObjectLoad;
    other.OnStartPropertyLoad = OnStartPropertyLoad;
    other.OnSetPropertyError = OnSetPropertyError;
    other.Oncheckcolor = Oncheckcolor;
}

void TXMLSerialize::ensureDocument() {
    if (docActive_) return;
    fXMLDoc.reset();
    pugi::xml_node decl = fXMLDoc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = fXMLSettings->Encoding().c_str();
    if (fXMLSettings->Standalone() == Yes) decl.append_attribute("standalone") = "yes";
    fXMLDoc.append_child("classes");
    docActive_ = true;
}

pugi::xml_document& TXMLSerialize::GetXMLData() {
    ensureDocument();
    return fXMLDoc;
}

std::string TXMLSerialize::XMLText() {
    ensureDocument();
    std::ostringstream os;
    const unsigned flags = fXMLSettings->WellFormated() ? pugi::format_indent : pugi::format_raw;
    // The 8-bit texts are stored as they are; no conversion on the way out.
    fXMLDoc.save(os, "  ", flags, pugi::encoding_utf8);
    return os.str();
}

void TXMLSerialize::SetXMLText(const std::string& text) {
    pugi::xml_document doc;
    const pugi::xml_parse_result r =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_declaration,
                        pugi::encoding_utf8);
    if (!r) throw EXSSerializationException(std::string("XML Serializer. ") + r.description());
    fXMLDoc.reset(doc);
    if (!fXMLDoc.child("classes")) fXMLDoc.append_child("classes");
    docActive_ = true;
}

TStringList TXMLSerialize::GetXML() {
    TStringList l;
    l.SetText(XMLText());
    return l;
}

void TXMLSerialize::SetXML(const TStringList& lines) {
    SetXMLText(lines.Text());
}

bool TXMLSerialize::LoadFromFile(const std::string& fileName) {
    std::ifstream in(sys::pathFromCp1252(fileName), std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    SetXMLText(ss.str());
    return true;
}

bool TXMLSerialize::SaveToFile(const std::string& fileName) {
    const std::string text = XMLText();
    return sys::writeFile(sys::pathFromCp1252(fileName), text);
}

pugi::xml_node TXMLSerialize::FindNode(const std::string& name) {
    ensureDocument();
    return fXMLDoc.find_node([&](pugi::xml_node n) {
        return std::string_view(n.name()) == "class" && name == n.attribute("name").value();
    });
}

bool TXMLSerialize::del_Prop(const std::string& name) const {
    static const char* const kExcluded[] = {"Parent",   "Align",  "help", "Pitch",       "Orient",
                                            "Tab",      "Cursor", "drag", "transparent", "anchors",
                                            "bidimode", "glow",   "hint", "bevel"};
    for (const char* e : kExcluded)
        if (ContainsText(name, e)) return true;
    return false;
}

bool TXMLSerialize::del_class(const std::string& className, bool colourMode) const {
    static const char* const kExcluded[] = {"TSizeConstraints",  "TGlassFrame",   "TMargins",
                                            "TPadding",          "TTouchManager", "Constrains",
                                            "Tcontrolscrollbar", "TFont"};
    static const char* const kColour[] = {"TSLScope", "TBitmap", "TStringList"};
    for (const char* e : kExcluded)
        if (SameText(className, e)) return true;
    if (colourMode)
        for (const char* e : kColour)
            if (SameText(className, e)) return true;
    return false;
}

std::string TXMLSerialize::VarToString(const TxsVariant& v) const {
    const bool xs = fXMLSettings->XSNormalization();
    switch (v.VType) {
        case varEmpty:
        case varNull:
            return {};
        case varDouble:
        case varCurrency:
        case varSingle:
            return xs ? SoapFloatToStr(v.D)
                      : floatToStr(v.D, systemFormatSettings().DecimalSeparator);
        case varDate:
            return xs ? DateTimeToXMLTime(v.D)
                      : floatToStr(v.D, systemFormatSettings().DecimalSeparator);
        case varBoolean:
            return v.I ? "True" : "False";
        default:
            if (v.IsOrdinal()) return std::to_string(v.I);
            return v.S;
    }
}

TxsVariant TXMLSerialize::StringToVar(const std::string& text, int type) const {
    const bool xs = fXMLSettings->XSNormalization();
    TxsVariant v;
    v.VType = static_cast<uint16_t>(type);
    switch (type) {
        case varEmpty:
        case varNull:
            break;
        case varSingle:
        case varDouble:
        case varCurrency:
            if (xs) {
                v.D = SoapStrToFloat(text);
            } else {
                double d = 0;
                if (!tryStrToFloat(trimBlanks(text), d, systemFormatSettings().DecimalSeparator))
                    throw EConvertError("'" + text + "' is not a valid floating point value");
                v.D = d;
            }
            break;
        case varDate:
            if (xs) {
                v.D = XMLTimeToDateTime(text);
            } else {
                double d = 0;
                if (!tryStrToFloat(trimBlanks(text), d, systemFormatSettings().DecimalSeparator))
                    throw EConvertError("'" + text + "' is not a valid date");
                v.D = d;
            }
            break;
        case varBoolean:
            if (SameText(text, "True"))
                v.I = 1;
            else if (SameText(text, "False"))
                v.I = 0;
            else
                v.I = StrToInt(text) != 0;
            break;
        default:
            if (v.IsOrdinal()) {
                int64_t i = 0;
                if (!tryStrToInt(trimBlanks(text), i))
                    throw EConvertError("'" + text + "' is not a valid integer value");
                v.I = i;
            } else {
                v.S = text;
            }
            break;
    }
    return v;
}

TxsVariant TXMLSerialize::PropToVar(const PropInfo& p, const PropValue& v) {
    switch (p.Kind) {
        case TTypeKind::Integer:
        case TTypeKind::Char:
            return TxsVariant::Int(std::holds_alternative<int64_t>(v) ? std::get<int64_t>(v) : 0);
        case TTypeKind::Int64:
            return TxsVariant::Int(std::holds_alternative<int64_t>(v) ? std::get<int64_t>(v) : 0,
                                   varInt64);
        case TTypeKind::Enumeration: {
            TxsVariant r = TxsVariant::Str(
                p.OrdinalToText(std::holds_alternative<int64_t>(v) ? std::get<int64_t>(v) : 0));
            r.I = std::holds_alternative<int64_t>(v) ? std::get<int64_t>(v) : 0;
            return r;
        }
        case TTypeKind::Set: {
            const int64_t bits = std::holds_alternative<int64_t>(v) ? std::get<int64_t>(v) : 0;
            std::string s;
            for (size_t i = 0; i < p.EnumNames.size(); ++i)
                if (bits & (int64_t(1) << i)) s += (s.empty() ? "" : ",") + p.EnumNames[i];
            TxsVariant r = TxsVariant::Str("[" + s + "]");
            r.I = bits;
            return r;
        }
        case TTypeKind::Float: {
            const double d = std::holds_alternative<double>(v) ? std::get<double>(v) : 0;
            if (SameText(p.TypeName, "TDateTime") || SameText(p.TypeName, "TDate") ||
                SameText(p.TypeName, "TTime"))
                return TxsVariant::Float(d, varDate);
            if (SameText(p.TypeName, "Currency")) return TxsVariant::Float(d, varCurrency);
            return TxsVariant::Float(d, varDouble);
        }
        case TTypeKind::String:
            return TxsVariant::Str(std::holds_alternative<std::string>(v) ? std::get<std::string>(v)
                                                                          : "");
        case TTypeKind::Class:
            break;
    }
    return {};
}

PropValue TXMLSerialize::VarToProp(const PropInfo& p, const TxsVariant& v) {
    auto asInt = [&]() -> int64_t {
        if (v.IsOrdinal()) return v.I;
        if (v.IsFloat()) return static_cast<int64_t>(std::llround(v.D));
        int64_t i = 0;
        if (tryStrToInt(trimBlanks(v.S), i)) return i;
        throw EConvertError("'" + v.S + "' is not a valid integer value");
    };
    switch (p.Kind) {
        case TTypeKind::Integer:
        case TTypeKind::Int64:
        case TTypeKind::Char:
            return PropValue(asInt());
        case TTypeKind::Enumeration: {
            if (v.IsString()) {
                for (size_t i = 0; i < p.EnumNames.size(); ++i)
                    if (SameText(p.EnumNames[i], v.S)) return PropValue(static_cast<int64_t>(i));
                throw EConvertError("'" + v.S + "' is not a value of " + p.TypeName);
            }
            return PropValue(asInt());
        }
        case TTypeKind::Set: {
            if (!v.IsString()) return PropValue(asInt());
            std::string s = Trim(v.S);
            if (!s.empty() && s.front() == '[') s.erase(0, 1);
            if (!s.empty() && s.back() == ']') s.pop_back();
            int64_t bits = 0;
            std::stringstream ss(s);
            std::string item;
            while (std::getline(ss, item, ',')) {
                item = Trim(item);
                if (item.empty()) continue;
                bool found = false;
                for (size_t i = 0; i < p.EnumNames.size(); ++i)
                    if (SameText(p.EnumNames[i], item)) {
                        bits |= int64_t(1) << i;
                        found = true;
                    }
                if (!found)
                    throw EConvertError("'" + item + "' is not an element of " + p.TypeName);
            }
            return PropValue(bits);
        }
        case TTypeKind::Float:
            if (v.IsFloat()) return PropValue(v.D);
            if (v.IsOrdinal()) return PropValue(static_cast<double>(v.I));
            return PropValue(SoapStrToFloat(v.S));
        case TTypeKind::String:
            if (v.IsString()) return PropValue(v.S);
            if (v.IsOrdinal()) return PropValue(std::to_string(v.I));
            return PropValue(SoapFloatToStr(v.D));
        case TTypeKind::Class:
            break;
    }
    return {};
}

bool TXMLSerialize::check_samevalue(const std::string& name, const TxsVariant& def,
                                    const TxsVariant& value) const {
    if (saveall) return false;
    if (del_Prop(name)) return true;
    if (def.VType == varEmpty) return false;
    if (value.IsString() && def.IsString()) return value.S == def.S;
    if (value.IsFloat())
        return def.IsOrdinal() ? value.D == static_cast<double>(def.I) : value.D == def.D;
    return value.I == def.I;
}

TComponent* TXMLSerialize::findComponentByName(TComponent* relativeTo,
                                               const std::string& name) const {
    if (name.empty()) return nullptr;
    if (const size_t dot = name.find('.'); dot != std::string::npos) {
        const std::string top = name.substr(0, dot), inner = name.substr(dot + 1);
        for (TForm* f : Screen().Forms())
            if (SameText(f->Name(), top)) return f->FindComponent(inner);
        return nullptr;
    }
    if (relativeTo) {
        if (TComponent* o = relativeTo->Owner()) {
            if (SameText(o->Name(), name)) return o;
            if (TComponent* c = o->FindComponent(name)) return c;
        }
        if (TComponent* c = relativeTo->FindComponent(name)) return c;
    }
    for (TForm* f : Screen().Forms())
        if (SameText(f->Name(), name)) return f;
    return nullptr;
}

pugi::xml_node TXMLSerialize::SaveComponent(TComponent* component, const std::string& nodeName,
                                            bool reset, pugi::xml_node parent) {
    if (!component) return {};
    const bool top = !checkcol;
    if (top) checkcol = static_cast<bool>(Oncheckcolor);
    struct Restore {
        bool& f;
        bool top;
        ~Restore() {
            if (top) f = false;
        }
    } restore{checkcol, top};
    if (checkcol && del_class(component->ClassName(), true)) return {};
    pugi::xml_node node = SaveObject(component, nodeName, reset, parent);
    if (node && component->ComponentCount() > 0) {
        pugi::xml_node comps = node.append_child("components");
        // A copy: saving may change the list.
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
        const std::vector<TComponent*> list = component->ComponentList();
        for (TComponent* c : list) SaveComponent(c, {}, false, comps);
    }
    return node;
}

pugi::xml_node TXMLSerialize::LoadComponent(TComponent* component, const std::string& nodeName,
                                            pugi::xml_node parent) {
    if (!component) return {};
    pugi::xml_node node = LoadObject(component, nodeName, parent);
    if (node && component->ComponentCount() > 0) {
        if (pugi::xml_node comps = node.child("components")) {
            // A copy: loading may change the list.
            // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
            const std::vector<TComponent*> list = component->ComponentList();
            for (TComponent* c : list) LoadComponent(c, {}, comps);
        }
    }
    return node;
}

pugi::xml_node TXMLSerialize::SaveObject(TPersistent* object, const std::string& nodeName,
                                         bool reset, pugi::xml_node parent) {
    if (!object) return {};
    ensureDocument();
    auto* comp = dynamic_cast<TComponent*>(object);
    const std::string name = !nodeName.empty() ? nodeName : (comp ? comp->Name() : std::string());
    if (name.empty()) return {};
    if (!parent) parent = fXMLDoc.document_element();
    const std::string cls = object->ClassName();
    if (reset) {
        while (pugi::xml_node c = parent.first_child()) parent.remove_child(c);
    } else {
        for (pugi::xml_node c = parent.child("class"); c; c = c.next_sibling("class"))
            if (SameText(c.attribute("classname").value(), cls) &&
                SameText(c.attribute("name").value(), name)) {
                parent.remove_child(c);
                break;
            }
    }
    bool skip = false;
    if (OnStartObjectSave) OnStartObjectSave(this, object, skip, parent, name);
    if (skip) return {};
    pugi::xml_node node = parent.append_child("class");
    node.append_attribute("classname") = cls.c_str();
    node.append_attribute("name") = name.c_str();
    saveProperties(object, node, name);
    saveSpecial(object, node);
    if (OnEndObjectSave) OnEndObjectSave(this, object, node, name);
    return node;
}

void TXMLSerialize::saveProperties(TPersistent* object, pugi::xml_node node,
                                   const std::string& name) {
    std::vector<const PropInfo*> props = object->Class().Properties();
    if (fStorageOptions & soSortProperties)
        std::stable_sort(props.begin(), props.end(), [](const PropInfo* a, const PropInfo* b) {
            return CompareText(a->Name, b->Name) < 0;
        });
    if (props.empty()) return;
    pugi::xml_node list = node.append_child("properties");
    auto addProp = [&](const std::string& pname, const std::string& type) {
        pugi::xml_node p = list.append_child("property");
        p.append_attribute("name") = pname.c_str();
        p.append_attribute("type") = type.c_str();
        return p;
    };
    auto setText = [](pugi::xml_node p, const std::string& text) {
        if (!text.empty()) p.text().set(text.c_str());
    };
    if ((fStorageOptions & soStoreParentInfo) && !checkcol)
        if (auto* ctl = dynamic_cast<TControl*>(object); ctl && ctl->Parent()) {
            pugi::xml_node p = addProp("Parent", "Special");
            p.append_attribute("class") = "TWinControl";
            setText(p, ctl->Parent()->Name());
        }
    for (const PropInfo* p : props) {
        if (!p->Readable()) continue;
        if (p->Kind == TTypeKind::Class) {
            if (!checkcol) {
                bool skip = false;
                if (OnStartPropertySave) OnStartPropertySave(this, object, skip, p->Name, name);
                if (skip) continue;
            }
            const PropValue pv = p->Get(*object);
            TPersistent* ref =
                std::holds_alternative<TPersistent*>(pv) ? std::get<TPersistent*>(pv) : nullptr;
            if (!ref) continue;
            auto* refComp = dynamic_cast<TComponent*>(ref);
            auto* selfComp = dynamic_cast<TComponent*>(object);
            const bool link =
                p->IsLink || (refComp && (refComp->Owner() != selfComp ||
                                          (selfComp && selfComp->FindComponent(refComp->Name()))));
            if (link) {
                if (!(fStorageOptions & soIncludeObjectLinks) || !refComp) continue;
                pugi::xml_node e = addProp(p->Name, "ObjectLink");
                e.append_attribute("class") = ref->ClassName().c_str();
                setText(e, refComp->Name());
                continue;
            }
            if (del_class(ref->ClassName(), checkcol)) continue;
            pugi::xml_node e = addProp(p->Name, "Object");
            e.append_attribute("class") = ref->ClassName().c_str();
            SaveObject(ref, p->Name, false, e);
            continue;
        }
        if (checkcol) {
            if (p->Kind == TTypeKind::Enumeration) continue;
            TxsVariant v = PropToVar(*p, p->Get(*object));
            if (!v.IsOrdinal()) continue;
            bool handled = false;
            Oncheckcolor(this, v, p->Name, handled);
            if (handled) setText(addProp(p->Name, VarTypeToString(v.VType)), VarToString(v));
            continue;
        }
        bool skip = false;
        if (OnStartPropertySave) OnStartPropertySave(this, object, skip, p->Name, name);
        if (skip) continue;
        const TxsVariant v = PropToVar(*p, p->Get(*object));
        TxsVariant def;
        if (p->Kind == TTypeKind::String)
            def = TxsVariant::Str("");
        else if (p->Default)
            def = TxsVariant::Int(*p->Default);
        if (p->Kind == TTypeKind::Enumeration) {
            TxsVariant ord = TxsVariant::Int(v.I);
            if (check_samevalue(p->Name, def, ord)) continue;
            setText(addProp(p->Name, "Enumeration"), v.S);
            continue;
        }
        TxsVariant cmp = v;
        if (p->Kind == TTypeKind::Set) cmp = TxsVariant::Int(v.I);
        if (check_samevalue(p->Name, def, cmp)) continue;
        setText(addProp(p->Name, VarTypeToString(v.VType)), VarToString(v));
    }
}

void TXMLSerialize::saveSpecial(TPersistent* object, pugi::xml_node node) {
    // Collections have no counterpart in the form layer; text lists and pictures do.
    if ((fSpecialClasses & scTStrings)) {
        if (auto* sl = dynamic_cast<TStringList*>(object)) {
            pugi::xml_node p = node.append_child("customdata").append_child("property");
            p.append_attribute("name") = "Text";
            p.append_attribute("type") = "String";
            if (!sl->Text().empty()) p.text().set(sl->Text().c_str());
            return;
        }
    }
    if ((fSpecialClasses & scTBitmap)) {
        TBitmap* bmp = dynamic_cast<TBitmap*>(object);
        if (auto* pic = dynamic_cast<TPicture*>(object)) bmp = &pic->Bitmap();
        if (bmp) {
            const std::vector<uint8_t> b = BitmapToBmp(*bmp);
            node.append_child("customdata")
                .append_child(pugi::node_cdata)
                .set_value(EncodeString(std::string(b.begin(), b.end())).c_str());
        }
    }
}

pugi::xml_node TXMLSerialize::LoadObject(TPersistent* object, const std::string& nodeName,
                                         pugi::xml_node parent) {
    if (!object) return {};
    ensureDocument();
    auto* comp = dynamic_cast<TComponent*>(object);
    const std::string name = !nodeName.empty() ? nodeName : (comp ? comp->Name() : std::string());
    if (name.empty()) return {};
    if (!parent) {
        if (pugi::xml_node f = FindNode(name))
            parent = f.parent();
        else
            parent = fXMLDoc.document_element();
    }
    const std::string cls = object->ClassName();
    pugi::xml_node node;
    for (pugi::xml_node c = parent.child("class"); c; c = c.next_sibling("class"))
        if (SameText(c.attribute("classname").value(), cls) &&
            SameText(c.attribute("name").value(), name)) {
            node = c;
            break;
        }
    if (!node) return {};
    bool skip = false;
    if (OnStartObjectLoad) OnStartObjectLoad(this, object, skip, node, name);
    if (skip) return node;
    loadProperties(object, node, name);
    loadSpecial(object, node);
    if (OnEndObjectLoad) OnEndObjectLoad(this, object, node, name);
    return node;
}

void TXMLSerialize::loadProperties(TPersistent* object, pugi::xml_node node,
                                   const std::string& name) {
    TStringList handled;
    handled.SetSorted(true);
    handled.SetDuplicates(dupIgnore);
    auto* comp = dynamic_cast<TComponent*>(object);
    for (pugi::xml_node e = node.child("properties").child("property"); e;
         e = e.next_sibling("property")) {
        const std::string pname = e.attribute("name").value();
        const std::string type = e.attribute("type").value();
        if ((!e.first_child() && !e.first_attribute()) || pname.empty()) continue;
        const std::string text = e.text().get();
        if (pname == "Parent" && type == "Special") {
            if (auto* ctl = dynamic_cast<TControl*>(object)) {
                if (auto* p = dynamic_cast<TWinControl*>(findComponentByName(ctl, text));
                    p && p != ctl)
                    ctl->SetParent(p);
                handled.Add(pname);
            }
            continue;
        }
        const PropInfo* p = object->Class().FindProperty(pname);
        if (!p || !p->Readable()) continue;
        const bool objectProp = p->Kind == TTypeKind::Class && !p->IsLink && type == "Object";
        if (!objectProp && !p->Writable()) continue;
        bool skip = false;
        if (OnStartPropertyLoad) OnStartPropertyLoad(this, object, skip, e, pname, name);
        if (skip) continue;
        if (objectProp) {
            const PropValue pv = p->Get(*object);
            if (auto* sub =
                    std::holds_alternative<TPersistent*>(pv) ? std::get<TPersistent*>(pv) : nullptr)
                LoadObject(sub, pname, e);
            handled.Add(pname);
            continue;
        }
        if (text.empty()) continue;
        try {
            if (type == "ObjectLink") {
                TComponent* target = findComponentByName(comp, text);
                if (!target) throw EConvertError("Component '" + text + "' not found");
                p->Set(*object, PropValue(static_cast<TPersistent*>(target)));
            } else if (type == "Enumeration") {
                p->Set(*object, VarToProp(*p, TxsVariant::Str(text)));
            } else {
                p->Set(*object, VarToProp(*p, StringToVar(text, StringToVarType(type))));
            }
        } catch (const std::exception& ex) {
            if (!(fStorageOptions & soIgnoreSetPropertyError)) {
                bool h = false;
                if (OnSetPropertyError) OnSetPropertyError(this, pname, h, ex, e);
                if (!h) throw EXSSetPropertyException("XML Serializer. Cannot set property value");
            }
        }
        handled.Add(pname);
    }
    if (fStorageOptions & soResetDefaultValues) RestoreDefaultValues(object, handled);
}

void TXMLSerialize::RestoreDefaultValues(TPersistent* object, const TStringList& ignore) {
    for (const PropInfo* p : object->Class().Properties()) {
        const bool ordinal = p->Kind == TTypeKind::Integer || p->Kind == TTypeKind::Int64 ||
                             p->Kind == TTypeKind::Char || p->Kind == TTypeKind::Enumeration ||
                             p->Kind == TTypeKind::Set;
        if (!ordinal || !p->Default || !p->Writable()) continue;
        int idx = 0;
        if (ignore.Find(p->Name, idx)) continue;
        try {
            p->Set(*object, PropValue(*p->Default));
        } catch (...) {
        }
    }
}

void TXMLSerialize::loadSpecial(TPersistent* object, pugi::xml_node node) {
    pugi::xml_node data = node.child("customdata");
    if (!data) return;
    if ((fSpecialClasses & scTStrings)) {
        if (auto* sl = dynamic_cast<TStringList*>(object)) {
            for (pugi::xml_node p = data.child("property"); p; p = p.next_sibling("property"))
                if (std::string_view(p.attribute("name").value()) == "Text") {
                    sl->SetText(p.text().get());
                    break;
                }
            return;
        }
    }
    if ((fSpecialClasses & scTBitmap)) {
        TBitmap* bmp = dynamic_cast<TBitmap*>(object);
        if (auto* pic = dynamic_cast<TPicture*>(object)) bmp = &pic->Bitmap();
        if (bmp && data.first_child()) {
            const std::string bytes = DecodeString(data.first_child().value());
            BmpToBitmap(std::vector<uint8_t>(bytes.begin(), bytes.end()), *bmp);
        }
    }
}
