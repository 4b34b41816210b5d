#pragma once
// Text, number and date helpers of the main program (8-bit Windows-1252 texts).

#include <stdexcept>
#include <string>
#include <string_view>

#include "mv_datetime.h"

// Number and date formats of the user's locale, taken once.
struct TFormatSettings {
    char DecimalSeparator = '.';
    char DateSeparator = '.';
    char TimeSeparator = ':';
    // Order of the short date: day, month, year.
    enum class DateOrder { DMY, MDY, YMD } ShortDateOrder = DateOrder::DMY;
};

// The process-wide "system" formats (the decimal separator of the user's locale).
TFormatSettings& systemFormatSettings();

// Conversion error of Str2R and ReadFloat.
class EConvertError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Strict conversion as the platform does it: optional blanks, sign, digits with the given
// decimal separator, optional exponent; nothing else.
bool tryStrToFloat(std::string_view text, double& value, char decimalSeparator);
bool tryStrToFloat(std::string_view text, double& value, const TFormatSettings& fs);
bool tryStrToInt(std::string_view text, int64_t& value);
// Shortest text that reads back as the same double, with the given separator.
std::string floatToStr(double value, char decimalSeparator = '.');
// A number by a picture of digits: "0" a digit always shown, "#" a digit shown when needed,
// one "." before the decimals ("0000.0", "#0.0", "000", "####.#": trailing "#" decimals are
// left out when zero); "." as decimal separator.
std::string formatfloat(std::string_view pattern, double value);
// Fixed-point text rounded to `precision` significant digits and written with `digits`
// decimals; a number with more integer digits than `precision` is written with an exponent.
// The separator is the system one unless given.
std::string floatToStrFixed(double value, int precision, int digits, char decimalSeparator = 0);
// Upper case of a Windows-1252 text.
std::string ansiUpperCase(std::string_view text);
std::string trimBlanks(std::string_view text);
// "hh:nn:ss" of a day fraction in the system time format.
std::string timeToStr(TDateTime t);
// Date in the system short date format.
std::string dateToStr(TDateTime d);

// File-name parts of 8-bit names ('/' separates folders). The extension includes its dot.
std::string extractFileExt(std::string_view name);
std::string extractFileName(std::string_view name);
std::string extractFilePath(std::string_view name);  // with trailing '/'
std::string changeFileExt(std::string_view name, std::string_view ext);
std::string includeTrailingPathDelimiter(std::string_view folder);
std::string excludeTrailingPathDelimiter(std::string_view folder);
bool fileExists(std::string_view name);
bool directoryExists(std::string_view name);

// Removes count characters at index (1-based).
void delet(std::string& text, int index, int count);

// Cuts the text up to the first separator off the front and returns it; the separator is
// dropped. Without a separator the whole text is taken.
std::string take_until(std::string& text, char separator);

class ostring_tool {
  public:
    bool UOk = true;
    TFormatSettings AFormatSettings;

    ostring_tool();
    explicit ostring_tool(const TFormatSettings& fs) : AFormatSettings(fs) {}

    std::string onlyerlaubt(std::string_view text) const;
    std::string change_char2erlaubt(char c, std::string_view text) const;
    std::string change_char(char c1, char c2, std::string_view text) const;
    std::string change_ch2str(char c, std::string_view s, std::string_view text) const;
    std::string substitute(std::string_view oldText, std::string_view newText,
                           std::string_view text) const;
    std::string del_char(char c, std::string_view text) const;
    std::string kommazupunkt(std::string_view text) const;
    std::string punkt2komma(std::string_view text) const;
    std::string todecimalsep(std::string_view text) const;
    std::string AlleLeerzEntf(std::string_view text) const;
    std::string next_string(char separator, std::string& text) const;
    std::string delete_extension(std::string_view name) const;

    static bool IntRange(int64_t min, int64_t max, int64_t z) { return min <= z && z <= max; }
    static bool RealRange(double min, double max, double z) { return min <= z && z <= max; }
    static bool Kleinbuchstabe(char c);
    static bool Grossbuchstabe(char c);
    static bool Buchstabe(char c) { return Kleinbuchstabe(c) || Grossbuchstabe(c); }
    static bool Ziffer(char c) { return c >= '0' && c <= '9'; }
    static bool erlaubt(char c);
    bool check_date(std::string& text) const;

    double StrTR(std::string_view text);
    int StrTI(std::string_view text);
    double Str2R(std::string_view text) const;  // throws EConvertError
    std::string rtstr(int width, int decimals, double x) const;
    std::string rtstr1(int n, double x) const;
    std::string rtstr2(int decimals, double x) const;

    std::string getdatestr(TDateTime d) const;
    std::string gettimestr(TDateTime t) const;
    std::string datetime2string(TDateTime dt, std::string* date = nullptr,
                                std::string* time = nullptr) const;
    std::string sec_to_str(double seconds) const;
    void check_date2000(TDateTime& dt) const;
    std::string durationstr(bool inhours, double days) const;

    std::string filename_hochzaehlen(const std::string& name) const;
};
