/*
 * Converts between single-byte texts and numbers, dates, durations and file names. The free
 * functions hold the parsers and formatters, and ostring_tool puts more lenient, stateful versions
 * on top of them. Texts are first normalised (blanks removed, comma and point unified) and then
 * handed to the strict tryStrToFloat or tryStrToInt. The formats in systemFormatSettings are
 * shared by the whole process; a default-built ostring_tool copies them, so a later change reaches
 * check_date and todecimalsep but not Str2R of that tool. Failure shows as a false result in the
 * tryStr functions, as UOk in StrTR and StrTI, and as EConvertError in Str2R.
 */
#include "mv_ostrings.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "sys.h"

namespace fs = std::filesystem;

TFormatSettings& systemFormatSettings() {
    // Built on the first call only, so a locale set after that is not noticed. Callers get a
    // reference and can change the formats for the whole process. Only the decimal separator comes
    // from the locale; the date and time fields keep their defaults.
    static TFormatSettings settings = [] {
        TFormatSettings s;
        // The locale in effect for the process (programs that never set one get "C").
        if (const lconv* lc = std::localeconv(); lc && lc->decimal_point && *lc->decimal_point)
            s.DecimalSeparator = *lc->decimal_point;
        return s;
    }();
    return settings;
}

// Checks the text by hand while copying it into a normalised form with '.' as separator, then lets
// from_chars compute the value. With sep ',' the text " +1,5 " becomes "1.5". The value is written
// only on success, so a caller's default survives a failure.
bool tryStrToFloat(std::string_view text, double& value, char sep) {
    size_t i = 0, n = text.size();
    while (i < n && text[i] == ' ') ++i;
    while (n > i && text[n - 1] == ' ') --n;
    std::string norm;
    // The plus sign is dropped here because from_chars does not accept a leading one.
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') norm += '-';
        ++i;
    }
    // Counts digits on both sides of the separator together, so "5." and ".5" pass while a lone
    // separator or sign does not.
    int digits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') norm += text[i++], ++digits;
    if (i < n && text[i] == sep) {
        norm += '.';
        ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9') norm += text[i++], ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        norm += 'e';
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) norm += text[i++];
        int ed = 0;
        while (i < n && text[i] >= '0' && text[i] <= '9') norm += text[i++], ++ed;
        // An 'e' must be followed by at least one digit; "1e" and "1e+" are refused as a whole.
        if (ed == 0) return false;
    }
    if (i != n) return false;
    double v = 0;
    auto r = std::from_chars(norm.data(), norm.data() + norm.size(), v);
    // Numbers outside the range of double, such as "1e400", end here as a failure.
    if (r.ec != std::errc() || r.ptr != norm.data() + norm.size()) return false;
    value = v;
    return true;
}

bool tryStrToFloat(std::string_view text, double& value, const TFormatSettings& fs) {
    return tryStrToFloat(text, value, fs.DecimalSeparator);
}

// Accepts decimal numbers and hexadecimal ones marked by "$" or "0x", with the sign in front of
// the mark: "-$10" gives -16. The value stays untouched on failure.
bool tryStrToInt(std::string_view text, int64_t& value) {
    std::string t = trimBlanks(text);
    if (t.empty()) return false;
    size_t i = 0;
    bool neg = false;
    if (t[0] == '+' || t[0] == '-') neg = t[i++] == '-';
    int base = 10;
    if (i < t.size() && t[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // A sign or a hexadecimal mark without digits behind it is no number.
    if (i >= t.size()) return false;
    int64_t v = 0;
    auto r = std::from_chars(t.data() + i, t.data() + t.size(), v, base);
    // The end pointer must reach the end of the text, otherwise "12a" would pass as 12. The
    // magnitude is read before the sign is applied, so it must fit int64_t by itself.
    if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return false;
    value = neg ? -v : v;
    return true;
}

std::string floatToStr(double value, char sep) {
    char buf[64];
    // to_chars ignores the locale and writes '.', which makes the replacement below reliable.
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    std::string s(buf, r.ptr);
    for (char& c : s)
        if (c == '.') c = sep;
    return s;
}

// The picture is reduced to three numbers: decimals printed, integer digits that must appear, and
// decimals that must stay. "0000.0" turns 12.5 into "0012.5". The work is done on the absolute
// value and the sign is put in front last, so zero padding never lands before a minus.
std::string formatfloat(std::string_view pattern, double value) {
    const size_t dot = pattern.find('.');
    const std::string_view whole = pattern.substr(0, dot);
    const int decimals =
        dot == std::string_view::npos ? 0 : static_cast<int>(pattern.size() - dot - 1);
    const int digits = static_cast<int>(std::count(whole.begin(), whole.end(), '0'));
    if (!std::isfinite(value)) return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(value));
    std::string s = buf;
    const size_t point = s.find('.');
    size_t intlen = point == std::string::npos ? s.size() : point;
    // Without a "0" before the point, a lone zero in the integer part is dropped: "#.0" shows 0.5
    // as ".5".
    if (intlen == 1 && s[0] == '0' && digits == 0) {
        s.erase(0, 1);
        intlen = 0;
    }
    if (static_cast<int>(intlen) < digits) s.insert(0, static_cast<size_t>(digits) - intlen, '0');
    // Decimals after the last "0" of the picture are shown only when not zero.
    if (dot != std::string_view::npos) {
        const std::string_view frac = pattern.substr(dot + 1);
        const size_t last0 = frac.rfind('0');
        // Decimals up to the last "0" of the picture are kept. For "####.#" that is none, so 12 is
        // printed as "12.0", cut to "12." and then loses its point as well.
        const size_t keep = last0 == std::string_view::npos ? 0 : last0 + 1;
        const size_t p = s.find('.');
        if (p != std::string::npos) {
            while (s.size() > p + 1 + keep && s.back() == '0') s.pop_back();
            if (s.back() == '.') s.pop_back();
        }
    }
    // A value that rounds to zero carries no sign.
    const bool zero = s.find_first_not_of("0.") == std::string::npos;
    return (value < 0 && !zero ? "-" : "") + s;
}

namespace {

char separatorOr(char sep) {
    // A zero character means that no separator was given.
    return sep ? sep : systemFormatSettings().DecimalSeparator;
}

// value rounded half away from zero to `decimals` decimals, as "[-]int.frac" with '.'.
std::string fixedText(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    // Rounding is done before printing because snprintf resolves exact ties to even: 0.125 with
    // two decimals would print as 0.12, while this gives 0.13.
    double r = std::round(std::fabs(value) * scale) / scale;
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, r);
    std::string s = buf;
    // The sign depends on the rounded value, so -0.001 with two decimals gives "0.00" and not
    // "-0.00".
    if (value < 0 && r != 0) s.insert(s.begin(), '-');
    return s;
}

}  // namespace

// Rounds twice at most: to the significant digits, then to the decimals. With precision 5 and two
// decimals, 1234.567 becomes 1234.6 and is written "1234.60". Both counts are limited to 18.
std::string floatToStrFixed(double value, int precision, int digits, char sep) {
    if (!std::isfinite(value)) return value != value ? "NAN" : (value < 0 ? "-INF" : "INF");
    precision = std::clamp(precision, 1, 18);
    digits = std::clamp(digits, 0, 18);
    std::string s;
    // Too many integer digits for the precision: 12345 with precision 3 becomes "1.23E+04", and
    // digits plays no part.
    if (value != 0 && std::fabs(value) >= std::pow(10.0, precision)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*E", precision - 1, value);
        s = buf;
    } else {
        double v = value;
        if (v != 0) {
            // Rounded to the significant digits first.
            const int mag = static_cast<int>(std::floor(std::log10(std::fabs(v)))) + 1;
            const int keep = precision - mag;
            // If the significant digits reach at least as far as the decimals, fixedText rounds
            // alone; an extra rounding first could change the result.
            if (keep < digits) {
                const double scale = std::pow(10.0, keep);
                v = std::round(v * scale) / scale;
            }
        }
        s = fixedText(v, digits);
    }
    for (char& c : s)
        if (c == '.') c = separatorOr(sep);
    return s;
}

std::string ansiUpperCase(std::string_view text) {
    std::string s(text);
    for (char& ch : s) {
        // Codes above 127 are negative where char is signed, so the ranges are compared as
        // unsigned.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 'a' && c <= 'z')
            ch = char(c - 32);
        else if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
            ch = char(c - 32);
        else if (c == 0x9A || c == 0x9C || c == 0x9E)
            ch = char(c - 0x10);
        else if (c == 0xFF)
            ch = char(0x9F);
    }
    return s;
}

// Drops tabs, line ends and other control characters too, whereas tryStrToFloat skips only spaces
// at the ends.
std::string trimBlanks(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    return std::string(text.substr(b, e - b));
}

std::string timeToStr(TDateTime t) {
    const auto p = decodeDateTime(t);
    const char s = systemFormatSettings().TimeSeparator;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d%c%02d%c%02d", p.hour, s, p.minute, s, p.second);
    return buf;
}

std::string dateToStr(TDateTime d) {
    const auto p = decodeDateTime(d);
    const auto& f = systemFormatSettings();
    const char s = f.DateSeparator;
    char buf[40];
    switch (f.ShortDateOrder) {
        case TFormatSettings::DateOrder::DMY:
            std::snprintf(buf, sizeof buf, "%02d%c%02d%c%04d", p.day, s, p.month, s, p.year);
            break;
        case TFormatSettings::DateOrder::MDY:
            std::snprintf(buf, sizeof buf, "%02d%c%02d%c%04d", p.month, s, p.day, s, p.year);
            break;
        case TFormatSettings::DateOrder::YMD:
            std::snprintf(buf, sizeof buf, "%04d%c%02d%c%02d", p.year, s, p.month, s, p.day);
            break;
    }
    return buf;
}

// ---- file names -------------------------------------------------------------------------

std::string extractFileExt(std::string_view name) {
    // Searching for both characters at once stops at the last folder separator, so "a.b/c" has no
    // extension. "x.tar.gz" gives ".gz", and a name such as ".abc" counts as extension entirely.
    const auto dot = name.find_last_of("./");
    if (dot == std::string_view::npos || name[dot] != '.') return {};
    return std::string(name.substr(dot));
}

std::string extractFileName(std::string_view name) {
    const auto sl = name.rfind('/');
    return std::string(sl == std::string_view::npos ? name : name.substr(sl + 1));
}

std::string extractFilePath(std::string_view name) {
    const auto sl = name.rfind('/');
    return sl == std::string_view::npos ? std::string() : std::string(name.substr(0, sl + 1));
}

// The new extension must bring its own dot; an empty one just removes the old.
std::string changeFileExt(std::string_view name, std::string_view ext) {
    const std::string cur = extractFileExt(name);
    return std::string(name.substr(0, name.size() - cur.size())) + std::string(ext);
}

std::string includeTrailingPathDelimiter(std::string_view folder) {
    std::string s(folder);
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}

std::string excludeTrailingPathDelimiter(std::string_view folder) {
    std::string s(folder);
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// Passing an error_code makes a failed query answer false instead of throwing. Links are followed,
// so a link to a regular file counts as one.
bool fileExists(std::string_view name) {
    std::error_code ec;
    return !name.empty() && fs::is_regular_file(sys::pathFromCp1252(name), ec);
}

bool directoryExists(std::string_view name) {
    std::error_code ec;
    return !name.empty() && fs::is_directory(sys::pathFromCp1252(name), ec);
}

void delet(std::string& text, int index, int count) {
    // An index outside the text or a count below one changes nothing. A count that runs past the
    // end is cut by erase: "abcdef" with 2 and 3 becomes "aef", with 2 and 99 it becomes "a".
    if (index < 1 || count <= 0 || size_t(index) > text.size()) return;
    text.erase(size_t(index - 1), size_t(count));
}

// ---- ostring_tool -----------------------------------------------------------------------

ostring_tool::ostring_tool() : AFormatSettings(systemFormatSettings()) {}

bool ostring_tool::erlaubt(char ch) {
    const unsigned char c = static_cast<unsigned char>(ch);
    return c == ',' || c == '-' || c == '.' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
           (c >= 'a' && c <= 'z') || c == '_';
}

bool ostring_tool::Kleinbuchstabe(char ch) {
    const unsigned char c = static_cast<unsigned char>(ch);
    return (c >= 'a' && c <= 'z') || c == 129 || c == 132 || c == 148;
}

bool ostring_tool::Grossbuchstabe(char ch) {
    const unsigned char c = static_cast<unsigned char>(ch);
    return (c >= 'A' && c <= 'Z') || c == 142 || c == 153 || c == 154;
}

std::string ostring_tool::onlyerlaubt(std::string_view text) const {
    std::string r;
    for (char c : text)
        if (erlaubt(c)) r += c;
    return r;
}

std::string ostring_tool::change_char2erlaubt(char c, std::string_view text) const {
    std::string r(text);
    for (char& ch : r)
        if (!erlaubt(ch)) ch = c;
    return r;
}

std::string ostring_tool::change_char(char c1, char c2, std::string_view text) const {
    std::string r(text);
    for (char& ch : r)
        if (ch == c1) ch = c2;
    return r;
}

// Builds a new text instead of replacing in place, so a separator character inside s is not
// replaced again.
std::string ostring_tool::change_ch2str(char c, std::string_view s, std::string_view text) const {
    std::string r;
    for (char ch : text) {
        if (ch == c)
            r += s;
        else
            r += ch;
    }
    return r;
}

std::string ostring_tool::substitute(std::string_view oldText, std::string_view newText,
                                     std::string_view text) const {
    std::string r(text);
    if (oldText == newText || oldText.empty()) return r;
    // A new text that contains the old one would never end: replace once then.
    const bool once = newText.find(oldText) != std::string_view::npos;
    size_t pos = r.find(oldText);
    while (pos != std::string::npos) {
        r.replace(pos, oldText.size(), newText);
        if (once) break;
        // The search starts at the front again, so matches formed by a replacement are replaced
        // too: "aabb" with "ab" replaced by nothing ends empty.
        pos = r.find(oldText);
    }
    return r;
}

std::string ostring_tool::del_char(char c, std::string_view text) const {
    std::string r;
    for (char ch : text)
        if (ch != c) r += ch;
    return r;
}

std::string ostring_tool::kommazupunkt(std::string_view text) const {
    return change_char(',', '.', text);
}

std::string ostring_tool::punkt2komma(std::string_view text) const {
    return change_char('.', ',', text);
}

std::string ostring_tool::todecimalsep(std::string_view text) const {
    const char sep = systemFormatSettings().DecimalSeparator;
    std::string r(text);
    for (char& ch : r)
        if (ch == '.' || ch == ',') ch = sep;
    return r;
}

std::string ostring_tool::AlleLeerzEntf(std::string_view text) const {
    return del_char(' ', text);
}

// "a;b;c" returns "a" and leaves "b;c". After "a;" nothing is left, so a caller that loops until
// the text is empty does not see an empty last field.
std::string take_until(std::string& text, char separator) {
    const auto p = text.find(separator);
    std::string head;
    if (p == std::string::npos) {
        head = std::move(text);
        // A moved-from string has no guaranteed content, and callers rely on an empty text to end
        // their loops.
        text.clear();
    } else {
        head = text.substr(0, p);
        text.erase(0, p + 1);
    }
    return head;
}

std::string ostring_tool::next_string(char separator, std::string& text) const {
    return take_until(text, separator);
}

std::string ostring_tool::delete_extension(std::string_view name) const {
    std::string r(name);
    // Removes every extension of the last name part, "a.tar.gz" becoming "a". Each extension holds
    // at least its dot, so the text shrinks on each pass and the loop ends.
    for (std::string ext = extractFileExt(r); !ext.empty(); ext = extractFileExt(r))
        r.resize(r.size() - ext.size());
    return r;
}

// Rewrites commas as points in the caller's text, even if the date is then refused. An empty text
// counts as valid.
bool ostring_tool::check_date(std::string& text) const {
    text = kommazupunkt(text);
    if (text.empty()) return true;
    std::string t = text;
    const char sep = systemFormatSettings().DateSeparator;
    int v[3] = {0, 0, 0};
    int parts = 0;
    while (!t.empty() && parts < 4) {
        std::string p = next_string(sep, t);
        int64_t x = 0;
        // Refuses a fourth part and, by the character check, signs and hexadecimal forms that
        // tryStrToInt would accept.
        if (parts >= 3 || !tryStrToInt(p, x) || p.find_first_not_of(" 0123456789") != p.npos)
            return false;
        v[parts++] = int(x);
    }
    int y, m, d;
    const auto order = systemFormatSettings().ShortDateOrder;
    if (parts == 2) {  // day and month of the current year
        const int cy = decodeDateTime(nowDateTime()).year;
        if (order == TFormatSettings::DateOrder::MDY)
            m = v[0], d = v[1];
        else if (order == TFormatSettings::DateOrder::YMD)
            m = v[0], d = v[1];
        else
            d = v[0], m = v[1];
        y = cy;
    } else if (parts == 3) {
        if (order == TFormatSettings::DateOrder::DMY)
            d = v[0], m = v[1], y = v[2];
        else if (order == TFormatSettings::DateOrder::MDY)
            m = v[0], d = v[1], y = v[2];
        else
            y = v[0], m = v[1], d = v[2];
        // Two-digit years fall into 1950 to 2049: 49 becomes 2049 and 50 becomes 1950.
        if (y < 100) y += y < 50 ? 2000 : 1900;
    } else {
        return false;
    }
    TDateTime dt;
    return tryEncodeDate(y, m, d, dt);
}

// Returns 0 on failure as well as for a real zero, so callers must read UOk before the next
// conversion resets it. Spaces are removed inside the number too: "1 234,5" gives 1234.5.
double ostring_tool::StrTR(std::string_view text) {
    UOk = true;
    std::string t = kommazupunkt(AlleLeerzEntf(text));
    if (t.empty()) {
        UOk = false;
        return 0;
    }
    double v = 0;
    if (!tryStrToFloat(t, v, '.')) {
        UOk = false;
        return 0;
    }
    return v;
}

int ostring_tool::StrTI(std::string_view text) {
    std::string t = AlleLeerzEntf(text);
    UOk = true;
    // Any separator is refused, even in "5.0", but an exponent passes: "1e3" gives 1000.
    if (t.find_first_of(".,") != std::string::npos) {
        UOk = false;
        return 0;
    }
    const double v = StrTR(t);
    if (!UOk) return 0;
    // The result is limited to the range of a signed 16-bit integer, although int is wider.
    if (v < -32768.0 || v > 32767.0) {
        UOk = false;
        return 0;
    }
    return int(std::trunc(v));
}

// Tries the number with a comma and then with a point, so either notation works if AFormatSettings
// uses one of the two. UOk is not touched; the exception quotes the text as it was given.
double ostring_tool::Str2R(std::string_view text) const {
    std::string t = punkt2komma(AlleLeerzEntf(text));
    double v = 0;
    if (tryStrToFloat(t, v, AFormatSettings)) return v;
    t = kommazupunkt(t);
    if (tryStrToFloat(t, v, AFormatSettings)) return v;
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

std::string ostring_tool::rtstr(int width, int decimals, double x) const {
    char buf[512];
    // The limits keep the result inside the buffer: the largest double has 309 integer digits, and
    // 60 decimals, point and sign still fit.
    std::snprintf(buf, sizeof buf, "%*.*f", std::clamp(width, 0, 255), std::clamp(decimals, 0, 60),
                  x);
    return buf;
}

// Scientific notation with n decimals that are cut, not rounded: 1.999 with n = 2 gives "
// 1.99E+00". Positive numbers get a blank in place of the sign so that columns line up.
std::string ostring_tool::rtstr1(int n, double x) const {
    n = std::clamp(n, 0, 30);
    if (!std::isfinite(x)) return x != x ? "NAN" : (x < 0 ? "-INF" : " INF");
    // Enough digits that cutting after n of them is not disturbed by the formatter's rounding.
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.40e", std::fabs(x));
    std::string s(buf);
    const auto e = s.find('e');
    std::string mant = s.substr(0, e);  // d.dddd...
    int exp = std::atoi(s.c_str() + e + 1);
    std::string out = x < 0 ? "-" : " ";
    out += mant.substr(0, 1);
    out += '.';
    out += mant.substr(2, size_t(n));
    char eb[16];
    std::snprintf(eb, sizeof eb, "E%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
    return out + eb;
}

std::string ostring_tool::rtstr2(int decimals, double x) const {
    return rtstr(0, decimals, x);
}

std::string ostring_tool::getdatestr(TDateTime d) const {
    const auto p = decodeDateTime(d);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", p.year, p.month, p.day);
    return buf;
}

std::string ostring_tool::gettimestr(TDateTime t) const {
    const auto p = decodeDateTime(t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d%02d%02d", p.hour, p.minute, p.second);
    return buf;
}

// The returned text joins date and time with "_" and stops at seconds; only the optional time part
// carries milliseconds. Null pointers skip the separate parts.
std::string ostring_tool::datetime2string(TDateTime dt, std::string* date,
                                          std::string* time) const {
    const auto p = decodeDateTime(dt);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d.%02d.%02d_%02d.%02d.%02d", p.year, p.month, p.day, p.hour,
                  p.minute, p.second);
    if (date) {
        char b[32];
        std::snprintf(b, sizeof b, "%04d.%02d.%02d", p.year, p.month, p.day);
        *date = b;
    }
    if (time) {
        char b[32];
        std::snprintf(b, sizeof b, "%02d.%02d.%02d.%03d", p.hour, p.minute, p.second, p.msec);
        *time = b;
    }
    return buf;
}

std::string ostring_tool::sec_to_str(double seconds) const {
    if (!std::isfinite(seconds)) return {};
    return timeToStr(seconds / 86400.0);
}

// Moves a moment later than now back by a century, reading it as a two-digit year put into the
// wrong one.
void ostring_tool::check_date2000(TDateTime& dt) const {
    if (dt <= nowDateTime()) return;
    auto p = decodeDateTime(dt);
    p.year -= 100;
    // 29 February may not exist a hundred years earlier, so the day is limited to the length of
    // the month.
    p.day = std::min(p.day, daysInMonth(p.year, p.month));
    if (p.year >= 1) dt = encodeDateTime(p);
}

std::string ostring_tool::durationstr(bool inhours, double days) const {
    if (!std::isfinite(days)) return {};
    // Rounding to whole milliseconds first keeps an inexact fraction such as 1/24 from showing as
    // 00:59:59. The sign is dropped, and leftover milliseconds are cut below.
    const int64_t ms = std::llround(std::fabs(days) * 86400000.0);
    const int64_t d = ms / 86400000;
    const int64_t h = ms / 3600000 % 24, n = ms / 60000 % 60, s = ms / 1000 % 60;
    char buf[64];
    // For 1.5 days this gives "36:00:00", and otherwise "1d + 12:00:00".
    if (inhours) {
        std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", (long long)(h + 24 * d),
                      (long long)n, (long long)s);
    } else if (d >= 1) {
        std::snprintf(buf, sizeof buf, "%lldd + %02lld:%02lld:%02lld", (long long)d, (long long)h,
                      (long long)n, (long long)s);
    } else {
        std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", (long long)h, (long long)n,
                      (long long)s);
    }
    return buf;
}

std::string ostring_tool::filename_hochzaehlen(const std::string& name) const {
    // A name is free only with nothing at it: a link (also one that leads nowhere), a folder
    // or a FIFO there takes the next number, as a file does.
    const auto taken = [](const std::string& n) {
        std::error_code ec;
        // symlink_status looks at the link itself. A query that fails for another reason does not
        // report not_found, so such a name counts as taken.
        return fs::symlink_status(sys::pathFromCp1252(n), ec).type() != fs::file_type::not_found;
    };
    if (!taken(name)) return name;
    const std::string ext = extractFileExt(name);
    const std::string base = name.substr(0, name.size() - ext.size());
    for (int i = 1; i < 1000000; ++i) {
        char num[16];
        // The number goes before the extension with at least two digits: "a.txt" leads to
        // "a_01.txt", and after 99 the number simply grows wider.
        std::snprintf(num, sizeof num, "%02d", i);
        std::string candidate = base + "_" + num + ext;
        if (!taken(candidate)) return candidate;
    }
    return name;
}
