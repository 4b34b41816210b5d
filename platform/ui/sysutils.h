#pragma once
// Text and number helpers with the VCL's formats; numbers always use "." when written and
// accept "." or "," when read, whatever the locale.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui_types.h"

namespace ui {

// General format, up to 15 significant digits, no trailing zeros: "0.5", "1E-6", "1.5E20".
UI_API std::string FloatToStr(double v);
// The same with at most `digits` significant digits (1 to 17): FloatToStr(123456789, 8) ==
// "1.2345679E8".
UI_API std::string FloatToStr(double v, int digits);
// Fixed number of decimals: FloatToStrF(1.25, 1) == "1.3" (halves away from zero).
UI_API std::string FloatToStrF(double v, int decimals);
// Accepts surrounding blanks, a sign, "." or "," as decimal separator and an exponent.
UI_API std::optional<double> TryStrToFloat(std::string_view s);
UI_API double StrToFloatDef(std::string_view s, double def);
// Throws std::invalid_argument for a text that is not a number.
UI_API double StrToFloat(std::string_view s);

UI_API std::string IntToStr(int64_t v);
UI_API std::string IntToHex(uint64_t v, int digits);
// Decimal, or hexadecimal with "$" or "0x"; surrounding blanks allowed.
UI_API std::optional<int64_t> TryStrToInt(std::string_view s);
UI_API int64_t StrToIntDef(std::string_view s, int64_t def);
UI_API int64_t StrToInt(std::string_view s);
// The strict 32-bit form: leading blanks, a sign, then decimal digits, or hexadecimal digits
// after "$", "x" or "0x" (either case); nothing may follow. Hexadecimal takes 32 bits.
UI_API std::optional<int32_t> TryStrToInt32(std::string_view s);

UI_API std::string Trim(std::string_view s);
UI_API std::string TrimLeft(std::string_view s);
UI_API std::string TrimRight(std::string_view s);
// ASCII case mapping (the 8-bit texts' letters beyond ASCII stay as they are).
UI_API std::string UpperCase(std::string_view s);
UI_API std::string LowerCase(std::string_view s);
UI_API int CompareText(std::string_view a, std::string_view b);
UI_API bool SameText(std::string_view a, std::string_view b);
UI_API bool ContainsText(std::string_view text, std::string_view sub);
UI_API std::string StringReplaceAll(std::string s, std::string_view from, std::string_view to);

// Removes simple HTML mark-up (tags; <br> becomes a line break; &amp; &lt; &gt; &nbsp; &quot;).
UI_API std::string HtmlToPlain(std::string_view html);

}  // namespace ui
