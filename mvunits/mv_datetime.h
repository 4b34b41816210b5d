#pragma once
// Date-time values as day counts: whole days since 30 December 1899, the fraction is the
// time of day (the program's stored and displayed dates use this form).

#include <cstdint>
#include <filesystem>

using TDateTime = double;

struct TDateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, msec = 0;
};

bool isLeapYear(int year);
int daysInMonth(int year, int month);
bool tryEncodeDate(int year, int month, int day, TDateTime& out);
TDateTime encodeDate(int year, int month, int day);  // 0 when invalid
TDateTime encodeTime(int hour, int minute, int second, int msec);
TDateTime encodeDateTime(const TDateParts& p);
// Splits a value into date and time, rounded to the millisecond.
TDateParts decodeDateTime(TDateTime dt);
// Local date and time now.
TDateTime nowDateTime();
// Modification time of a file in local time; 0 when the file is not found.
TDateTime fileDateTime(const std::filesystem::path& file);
