// Civil-date arithmetic on day numbers, so that a window of days can run
// across a year end without special cases.
#include "airledger/calendar.h"

#include <cstdio>

namespace air::ledger {

namespace {

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, as it indexes the table; IsValidDate tests that first.
int DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

bool Digits(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return !text.empty();
}

// Expects text that Digits has accepted. The callers pass at most four digits, so the int cannot
// overflow.
int Number(std::string_view digits) {
    int n = 0;
    for (char c : digits) n = n * 10 + (c - '0');
    return n;
}

}  // namespace

bool IsValidDate(int year, int month, int day) {
    return month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

// The days-from-civil algorithm over 400-year eras.
long DayNumber(const Date& date) {
    // Years are counted from March, which puts a leap day at the very end of the year; January and
    // February belong to the year before.
    const long y = date.year - (date.month <= 2 ? 1 : 0);
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long mp = (date.month + 9) % 12;
    // The fraction gives the days before a month counted from March: 0, 31, 61 for March, April,
    // May.
    const long doy = (153 * mp + 2) / 5 + date.day - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days, and the shift makes 1970-01-01 day 0: 4 * 146097 + 135080 - 719468 =
    // 0.
    return era * 146097 + doe - 719468;
}

Date DateOfDay(long z) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    // The corrections take out leap days before dividing. For doe 1460, a 29 February, 1459 / 365
    // gives year 3, where a plain division would give 4.
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day};
}

Date AddDays(const Date& date, long days) { return DateOfDay(DayNumber(date) + days); }

std::string IsoText(const Date& date) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", date.year, date.month, date.day);
    return buf;
}

std::optional<Date> ParseIsoDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const std::string_view y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
    if (!Digits(y) || !Digits(m) || !Digits(d)) return std::nullopt;
    const Date date{Number(y), Number(m), Number(d)};
    // The same span of years as the year prompt accepts.
    if (date.year < 1901 || date.year > 2099 || !IsValidDate(date.year, date.month, date.day)) return std::nullopt;
    return date;
}

// The year comes from the caller and is not range-checked. "02/29" gives a date for 2024 but
// nothing for 2023.
std::optional<Date> LogDate(std::string_view field, int year) {
    if (field.size() != 5 || field[2] != '/') return std::nullopt;
    const std::string_view m = field.substr(0, 2), d = field.substr(3, 2);
    if (!Digits(m) || !Digits(d)) return std::nullopt;
    const Date date{year, Number(m), Number(d)};
    if (!IsValidDate(date.year, date.month, date.day)) return std::nullopt;
    return date;
}

}  // namespace air::ledger
