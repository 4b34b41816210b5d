#include "mv_datetime.h"

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <optional>

#include "checked.h"
#include "sys.h"

namespace {
using namespace std::chrono;
constexpr sys_days kOrigin{year{1899} / December / day{30}};
constexpr int32_t kFirstDay = -693593;  // 0001-01-01
constexpr int32_t kLastDay = 2958465;   // 9999-12-31

int64_t daysFromCivil(int y, int m, int d) {
    return (sys_days{year{y} / month{unsigned(m)} / day{unsigned(d)}} - kOrigin).count();
}

void civilFromDays(int64_t days, int& y, int& m, int& d) {
    const year_month_day ymd{kOrigin + std::chrono::days{days}};
    y = int(ymd.year());
    m = int(unsigned(ymd.month()));
    d = int(unsigned(ymd.day()));
}
}  // namespace

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static constexpr int dm[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return dm[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
}

bool tryEncodeDate(int year, int month, int day, TDateTime& out) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > daysInMonth(year, month))
        return false;
    out = double(daysFromCivil(year, month, day));
    return true;
}

TDateTime encodeDate(int year, int month, int day) {
    TDateTime dt = 0;
    return tryEncodeDate(year, month, day, dt) ? dt : 0;
}

TDateTime encodeTime(int hour, int minute, int second, int msec) {
    return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / 86400000.0;
}

TDateTime encodeDateTime(const TDateParts& p) {
    const TDateTime d = encodeDate(p.year, p.month, p.day);
    const TDateTime t = encodeTime(p.hour, p.minute, p.second, p.msec);
    return d >= 0 ? d + t : d - t;
}

TDateParts decodeDateTime(TDateTime dt) {
    TDateParts p;
    // Not a number, infinite or outside the years 1 to 9999 reads as the zero date.
    const std::optional<int32_t> days = sys::toIntIn<int32_t>(dt, kFirstDay, kLastDay);
    if (!days) return p;
    // Negative values count whole days backwards, the time of day is the absolute fraction.
    double whole = double(*days);
    int64_t ms = std::llround(std::fabs(dt - whole) * 86400000.0);
    if (ms >= 86400000) {
        ms -= 86400000;
        whole += dt < 0 ? -1 : 1;
    }
    civilFromDays(int64_t(whole), p.year, p.month, p.day);
    p.hour = int(ms / 3600000);
    p.minute = int(ms / 60000 % 60);
    p.second = int(ms / 1000 % 60);
    p.msec = int(ms % 1000);
    return p;
}

TDateTime nowDateTime() {
    const auto t = sys::localNow();
    return encodeDateTime({t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond});
}

TDateTime fileDateTime(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return 0;
    std::tm tm{};
    const time_t secs = st.st_mtime;
    if (!localtime_r(&secs, &tm)) return 0;
    return encodeDateTime({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                           tm.tm_sec, int(st.st_mtim.tv_nsec / 1000000)});
}
