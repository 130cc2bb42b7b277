// Calendar dates for the log's mm/dd date fields: which ones are real days
// of their year, day arithmetic across month and year ends, and the
// yyyy-mm-dd form the exports and reports use.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace air::ledger {

struct Date {
    int year = 0;
    int month = 0;
    int day = 0;
    auto operator<=>(const Date&) const = default;
};

// A moment of the local clock, taken in one reading.
struct Moment {
    Date day;
    int hour = 0, minute = 0, second = 0;
};

bool IsValidDate(int year, int month, int day);
// Days since 1970-01-01 and back (proleptic Gregorian calendar).
long DayNumber(const Date& date);
Date DateOfDay(long dayNumber);
// Months counted from year 0: the month of a date as one number, for
// calendar-month windows.
inline int MonthIndex(const Date& d) { return d.year * 12 + d.month - 1; }
// "yyyy-mm": the calendar month of a MonthIndex, as reports label it.
std::string MonthText(int monthIndex);
Date AddDays(const Date& date, long days);

// "yyyy-mm-dd" (printf's "%04d-%02d-%02d").
std::string IsoText(const Date& date);
void AppendIsoText(std::string& out, const Date& date);
// A yyyy-mm-dd text of a real day (years 1901 to 2099, the years a log can hold).
std::optional<Date> ParseIsoDate(std::string_view text);
// The date field of an entry line in the year of its file: exactly two
// digits, "/", two digits, naming a real day of that year. Anything else
// ("7/4", " 1/23", "13/01", "02/29" of a common year) is no date.
std::optional<Date> LogDate(std::string_view field, int year);

}  // namespace air::ledger
