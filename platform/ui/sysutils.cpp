/*
 * Turns numbers into text and back and does small byte-wise jobs on strings, keeping no state
 * between calls. Each number reader has one Try function that does the parsing and reports failure
 * as an empty optional; the Def variants replace that with a default, and the plain variants
 * throw. Trimming runs before most parsing, and case folding underlies the text searches and the
 * HTML tag and entity matching.
 */
#include "sysutils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace ui {

std::string FloatToStr(double v) {
    return FloatToStr(v, 15);
}

std::string FloatToStr(double v, int precision) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    // Negative zero compares equal to 0 as well, so it is written without a sign.
    if (v == 0) return "0";
    precision = std::clamp(precision, 1, 17);
    char buf[64];
    // One digit stands before the point, hence precision - 1 after it. The exponent is read after
    // rounding: 9.99 at two digits becomes 1.0e+01, so the layout below sees exponent 1, not 0.
    auto res =
        std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, precision - 1);
    std::string s(buf, res.ptr);
    // s = [-]d.dddddddddddddde[+-]XX
    bool neg = s[0] == '-';
    if (neg) s.erase(0, 1);
    auto epos = s.find('e');
    int exp = std::stoi(s.substr(epos + 1));
    std::string digits = s.substr(0, 1) + s.substr(2, epos - 2);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out;
    // Plain notation starts at exponent -5: 0.00012 has exponent -4 and digits "12", so three
    // zeros follow the point, while 0.000001 becomes "1E-6". At the upper end, an exponent equal
    // to the precision already switches to "E".
    if (exp >= -5 && exp < precision) {
        if (exp < 0) {
            out = "0." + std::string(static_cast<size_t>(-exp - 1), '0') + digits;
        } else {
            size_t intDigits = static_cast<size_t>(exp) + 1;
            // Trailing zeros were stripped, so the whole part can be short of digits: 1200 arrives
            // as "12" with intDigits 4 and gets two zeros back, while 1234.5 arrives as "12345"
            // and is split.
            if (digits.size() <= intDigits)
                out = digits + std::string(intDigits - digits.size(), '0');
            else
                out = digits.substr(0, intDigits) + "." + digits.substr(intDigits);
        }
    } else {
        out = digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += "E" + std::to_string(exp);
    }
    return neg ? "-" + out : out;
}

std::string FloatToStrF(double v, int decimals) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    if (decimals < 0) decimals = 0;
    if (decimals > 18) decimals = 18;
    // Round halves away from zero on the decimal value, as the VCL's formatting does.
    double scale = std::pow(10.0, decimals);
    double r = std::round(v * scale) / scale;
    // A double this large has no fraction bits left to round, so the value is printed as it came.
    // This also covers a product that overflowed to infinity, which the division would not bring
    // back.
    if (std::fabs(v * scale) >= 1e17) r = v;
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, decimals);
    std::string s(buf, res.ptr);
    // Rounding can leave a sign on nothing but zeros: -0.04 with one decimal prints as "-0.0" and
    // becomes "0.0", whereas "-0.1" keeps its minus.
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

std::optional<double> TryStrToFloat(std::string_view in) {
    std::string s = Trim(in);
    if (s.empty()) return std::nullopt;
    for (char& c : s)
        if (c == ',') c = '.';
    // Commas are points by now, so "1,234.5" holds two separators and is refused, while "1,234"
    // reads as 1.234.
    if (std::count(s.begin(), s.end(), '.') > 1) return std::nullopt;
    const char* b = s.data();
    const char* e = b + s.size();
    if (*b == '+') ++b;
    if (b == e) return std::nullopt;
    std::string up = UpperCase(std::string_view(b, static_cast<size_t>(e - b)));
    double v = 0;
    auto res = std::from_chars(b, e, v, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != e) {
        (void)up;
        return std::nullopt;
    }
    return v;
}
double StrToFloatDef(std::string_view s, double def) {
    auto v = TryStrToFloat(s);
    return v ? *v : def;
}
double StrToFloat(std::string_view s) {
    auto v = TryStrToFloat(s);
    if (!v)
        throw std::invalid_argument("'" + std::string(s) + "' is not a valid floating point value");
    return *v;
}

std::string IntToStr(int64_t v) {
    return std::to_string(v);
}
std::string IntToHex(uint64_t v, int digits) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*llX", digits, static_cast<unsigned long long>(v));
    return buf;
}
std::optional<int64_t> TryStrToInt(std::string_view in) {
    std::string s = Trim(in);
    if (s.empty()) return std::nullopt;
    bool neg = false;
    size_t i = 0;
    if (s[i] == '-' || s[i] == '+') {
        neg = s[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size()) return std::nullopt;
    uint64_t v = 0;
    auto res = std::from_chars(s.data() + i, s.data() + s.size(), v, base);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
    // Only decimal input is held to the signed range. Hexadecimal may fill all 64 bits and is
    // taken as a bit pattern, so "$FFFFFFFFFFFFFFFF" gives -1.
    if (base == 10 && v > static_cast<uint64_t>(INT64_MAX) + (neg ? 1 : 0)) return std::nullopt;
    int64_t r = static_cast<int64_t>(v);
    return neg ? -r : r;
}
std::optional<int32_t> TryStrToInt32(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    int base = 10;
    if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size()) return std::nullopt;
    uint64_t v = 0;
    const auto res = std::from_chars(s.data() + i, s.data() + s.size(), v, base);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
    if (base == 16) {
        if (v > UINT32_MAX) return std::nullopt;
        const auto bits = static_cast<int32_t>(static_cast<uint32_t>(v));
        // Negating in unsigned arithmetic wraps instead of overflowing: "$FFFFFFFF" is -1, and
        // "-$80000000" ends as INT32_MIN.
        return neg ? static_cast<int32_t>(0u - static_cast<uint32_t>(bits)) : bits;
    }
    if (v > static_cast<uint64_t>(INT32_MAX) + (neg ? 1 : 0)) return std::nullopt;
    const auto r = static_cast<int64_t>(v);
    return static_cast<int32_t>(neg ? -r : r);
}
int64_t StrToIntDef(std::string_view s, int64_t def) {
    auto v = TryStrToInt(s);
    return v ? *v : def;
}
int64_t StrToInt(std::string_view s) {
    auto v = TryStrToInt(s);
    if (!v) throw std::invalid_argument("'" + std::string(s) + "' is not a valid integer value");
    return *v;
}

std::string TrimLeft(std::string_view s) {
    // Control characters such as tabs and line breaks count as blanks too. Without the unsigned
    // cast, bytes from 0x80 up would be negative where char is signed and would be trimmed with
    // them.
    size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
    return std::string(s.substr(i));
}
std::string TrimRight(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
    return std::string(s.substr(0, n));
}
std::string Trim(std::string_view s) {
    return TrimRight(TrimLeft(s));
}

std::string UpperCase(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return r;
}
std::string LowerCase(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return r;
}
int CompareText(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        // Folding upwards fixes the order against the characters between the two cases: "_" (95)
        // sorts after every letter, since "Z" is 90.
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareText(a, b) == 0;
}
bool ContainsText(std::string_view text, std::string_view sub) {
    return UpperCase(text).find(UpperCase(sub)) != std::string::npos;
}
std::string StringReplaceAll(std::string s, std::string_view from, std::string_view to) {
    if (from.empty()) return s;
    size_t p = 0;
    // The search resumes behind the inserted text, so replacing "a" by "aa" ends instead of
    // finding its own output. An empty pattern would match at every position, hence the early
    // return above.
    while ((p = s.find(from, p)) != std::string::npos) {
        s.replace(p, from.size(), to);
        p += to.size();
    }
    return s;
}

std::string HtmlToPlain(std::string_view html) {
    std::string out;
    for (size_t i = 0; i < html.size();) {
        if (html[i] == '<') {
            size_t j = html.find('>', i);
            if (j == std::string_view::npos) break;
            std::string tag = LowerCase(Trim(html.substr(i + 1, j - i - 1)));
            if (tag == "br" || tag == "br/" || tag == "br /") out += "\r\n";
            i = j + 1;
        } else if (html[i] == '&') {
            size_t j = html.find(';', i);
            std::string ent =
                j == std::string_view::npos ? "" : LowerCase(html.substr(i + 1, j - i - 1));
            const char* rep = ent == "amp"    ? "&"
                              : ent == "lt"   ? "<"
                              : ent == "gt"   ? ">"
                              : ent == "nbsp" ? " "
                              : ent == "quot" ? "\""
                                              : nullptr;
            // An unknown or unterminated entity has no replacement, and its ampersand is copied as
            // ordinary text. Decoded output is not scanned again, so an ampersand produced here
            // cannot start another entity.
            if (rep) {
                out += rep;
                i = j + 1;
            } else
                out += html[i++];
        } else
            out += html[i++];
    }
    return out;
}

}  // namespace ui
