#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <tuple>

#include "mv_ostrings.h"
#include "test_util.h"

namespace {

TEST(Strings, CharacterFilters) {
    ostring_tool s;
    EXPECT_EQ(s.change_char2erlaubt('_', "M\xFCller, Hans/1"), "M_ller,_Hans_1");
    EXPECT_EQ(s.onlyerlaubt("a b/c\xE4.d"), "abc.d");
    EXPECT_EQ(s.substitute("  ", " ", "a     b"), "a b");
    EXPECT_EQ(s.substitute("//", "/", "a////b//c"), "a/b/c");
    EXPECT_EQ(s.substitute("x", "x", "xx"), "xx");
    EXPECT_EQ(s.change_ch2str(';', "<>", "a;b;"), "a<>b<>");
    EXPECT_EQ(s.del_char('-', "1-2-3"), "123");
    EXPECT_EQ(s.kommazupunkt("1,5,6"), "1.5.6");
    EXPECT_EQ(s.punkt2komma("1.5"), "1,5");
    EXPECT_EQ(s.AlleLeerzEntf(" 1 2 "), "12");
    EXPECT_EQ(s.delete_extension("/d.x/meas.trx.tc"), "/d.x/meas");
    std::string t = "hello";
    delet(t, 2, 3);
    EXPECT_EQ(t, "ho");
    EXPECT_TRUE(ostring_tool::Kleinbuchstabe(char(148)));
    EXPECT_TRUE(ostring_tool::Grossbuchstabe(char(154)));
    EXPECT_FALSE(ostring_tool::Buchstabe('1'));
}

TEST(Strings, NextString) {
    ostring_tool s;
    std::string t = "a;b";
    EXPECT_EQ(s.next_string(';', t), "a");
    EXPECT_EQ(t, "b");
    EXPECT_EQ(s.next_string(';', t), "b");
    EXPECT_EQ(t, "");
}

TEST(Strings, TolerantNumbers) {
    ostring_tool s;
    EXPECT_EQ(s.StrTI("12"), 12);
    EXPECT_TRUE(s.UOk);
    struct {
        const char* text;
    } badInts[] = {{"12.0"}, {"40000"}, {"-40000"}, {""}, {"1e"}, {"x"}};
    for (auto c : badInts) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(s.StrTI(c.text), 0);
        EXPECT_FALSE(s.UOk);
    }
    EXPECT_EQ(s.StrTI(" -32768 "), -32768);
    EXPECT_DOUBLE_EQ(s.StrTR("  1,25 "), 1.25);
    EXPECT_TRUE(s.UOk);
    EXPECT_DOUBLE_EQ(s.StrTR("1 000.5"), 1000.5);
    EXPECT_DOUBLE_EQ(s.StrTR(""), 0);
    EXPECT_FALSE(s.UOk);
    EXPECT_DOUBLE_EQ(s.StrTR("nan"), 0);
    EXPECT_FALSE(s.UOk);
}

TEST(Strings, Str2RWithCommaOrPointUnderEitherLocale) {
    for (char sep : {'.', ','}) {
        TFormatSettings fs;
        fs.DecimalSeparator = sep;
        ostring_tool s(fs);
        SCOPED_TRACE(std::string("locale separator ") + sep);
        EXPECT_DOUBLE_EQ(s.Str2R("1.5"), 1.5);
        EXPECT_DOUBLE_EQ(s.Str2R("1,5"), 1.5);
        EXPECT_DOUBLE_EQ(s.Str2R(" - 2 , 25 "), -2.25);
        EXPECT_DOUBLE_EQ(s.Str2R("3e2"), 300.0);
        EXPECT_THROW(s.Str2R("abc"), EConvertError);
        EXPECT_THROW(s.Str2R("1.2.3"), EConvertError);
    }
}

TEST(Strings, NumberFormats) {
    ostring_tool s;
    EXPECT_EQ(s.rtstr(8, 2, 3.14159), "    3.14");
    EXPECT_EQ(s.rtstr2(1, -2.25), "-2.2");  // nearest, the binary value of -2.25 is a tie
    EXPECT_EQ(s.rtstr2(2, 2.675), "2.67");  // 2.675 lies just below the tie
    EXPECT_EQ(s.rtstr1(2, 1234.5), " 1.23E+03");
    EXPECT_EQ(s.rtstr1(3, -0.0019999), "-1.999E-03");  // cut, not rounded
    EXPECT_EQ(s.rtstr1(1, 0.0), " 0.0E+00");
}

TEST(Strings, DatesAndDurations) {
    ostring_tool s;
    const TDateTime dt = encodeDate(2024, 3, 7) + encodeTime(9, 30, 5, 123);
    EXPECT_EQ(s.getdatestr(dt), "20240307");
    EXPECT_EQ(s.gettimestr(dt), "093005");
    std::string d, t;
    EXPECT_EQ(s.datetime2string(dt, &d, &t), "2024.03.07_09.30.05");
    EXPECT_EQ(d, "2024.03.07");
    EXPECT_EQ(t, "09.30.05.123");
    EXPECT_EQ(s.sec_to_str(3725), "01:02:05");

    struct {
        bool inhours;
        double days;
        const char* text;
    } cases[] = {
        {false, 1.75, "1d + 18:00:00"}, {false, 1.0, "1d + 00:00:00"},
        {false, 0.5, "12:00:00"},       {true, 1.0 + (2 * 3600 + 3 * 60 + 7) / 86400.0, "26:03:07"},
        {true, -0.5, "12:00:00"},       {true, 30.0 / 86400, "00:00:30"},
        {true, 4.5, "108:00:00"},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(s.durationstr(c.inhours, c.days), c.text);
    }

    TDateTime future = encodeDate(2999, 2, 28) + 0.25;
    s.check_date2000(future);
    EXPECT_DOUBLE_EQ(future, encodeDate(2899, 2, 28) + 0.25);
    TDateTime past = encodeDate(2001, 1, 1);
    s.check_date2000(past);
    EXPECT_DOUBLE_EQ(past, encodeDate(2001, 1, 1));

    std::string typed = "07,03,2024";
    EXPECT_TRUE(s.check_date(typed));
    EXPECT_EQ(typed, "07.03.2024");
    typed = "31.02.2024";
    EXPECT_FALSE(s.check_date(typed));
    typed = "";
    EXPECT_TRUE(s.check_date(typed));
}

TEST(Strings, DayCountDates) {
    EXPECT_DOUBLE_EQ(encodeDate(1899, 12, 30), 0.0);
    EXPECT_DOUBLE_EQ(encodeDate(1900, 1, 1), 2.0);
    EXPECT_DOUBLE_EQ(encodeDate(2000, 1, 1), 36526.0);
    const auto p = decodeDateTime(45358.75);  // 2024-03-07 18:00
    EXPECT_EQ(p.year, 2024);
    EXPECT_EQ(p.month, 3);
    EXPECT_EQ(p.day, 7);
    EXPECT_EQ(p.hour, 18);
    const auto q = decodeDateTime(-1.25);  // the day before the origin, 06:00
    EXPECT_EQ(q.day, 29);
    EXPECT_EQ(q.hour, 6);
    EXPECT_EQ(decodeDateTime(2958465.5).year, 9999);
    EXPECT_EQ(decodeDateTime(-693593.0).year, 1);
    // Not a number, infinite or beyond the years 1 to 9999: the zero date.
    for (double wild : {9.9e300, -9.9e300, 2958466.0, -693594.0, HUGE_VAL, std::nan("")}) {
        SCOPED_TRACE(wild);
        const auto z = decodeDateTime(wild);
        EXPECT_EQ(std::tie(z.year, z.month, z.day, z.hour), std::make_tuple(1899, 12, 30, 0));
    }
}

TEST(Strings, FreeFileNameWithCounter) {
    TempDir dir;
    ostring_tool s;
    const std::string a = dir.file("a.txt");
    EXPECT_EQ(s.filename_hochzaehlen(a), a);
    writeAll(a, "");
    EXPECT_EQ(s.filename_hochzaehlen(a), dir.file("a_01.txt"));
    writeAll(dir.file("a_01.txt"), "");
    EXPECT_EQ(s.filename_hochzaehlen(a), dir.file("a_02.txt"));
    writeAll(dir.file("noext"), "");
    EXPECT_EQ(s.filename_hochzaehlen(dir.file("noext")), dir.file("noext_01"));
    // Whatever lies at a name takes it: the next free number is used, never a name a writer
    // that refuses links and FIFOs would fail on.
    std::filesystem::create_symlink(dir.file("gone.pdf"), dir.file("r.pdf"));
    std::filesystem::create_symlink(dir.file("a.txt"), dir.file("r_01.pdf"));
    ASSERT_EQ(::mkfifo(dir.file("r_02.pdf").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("r_03.pdf"));
    EXPECT_EQ(s.filename_hochzaehlen(dir.file("r.pdf")), dir.file("r_04.pdf"));
}

}  // namespace

TEST(Strings, DigitPictures) {
    const struct {
        const char* pattern;
        double value;
        const char* text;
    } cases[] = {
        {"0000.0", 12.34, "0012.3"},
        {"000000", 1234.6, "001235"},
        {"0.00", 0.005, "0.01"},
        {"000.000", -3.14159, "-003.142"},
        {"0", 7.5, "8"},
        {"#0.0", 1234.56, "1234.6"},
        {"#0.0", 0.04, "0.0"},
        {"#0.0", -0.04, "0.0"},
        {"00.0", 123.0, "123.0"},
        {"000", 5, "005"},
        {"#", 0.2, ""},
        {"####.#", 105, "105"},
        {"####.#", 80.46, "80.5"},
        {"0.0#", 2.5, "2.5"},
        {"0.0#", 2.567, "2.57"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatfloat(c.pattern, c.value), c.text) << c.pattern;
}
