// Civil dates through the calendar types of <chrono>: a date becomes a
// count of days (sys_days), so a window of days runs across a month or a
// year end without special cases.
#include "airledger/log/calendar.h"

#include <chrono>
#include <cstdio>

#include "text.h"

namespace air::ledger {

namespace {

namespace chr = std::chrono;

int Number(std::string_view digits) {
    int n = 0;
    for (char c : digits) n = n * 10 + (c - '0');
    return n;
}

// chrono keeps a day in one byte and a month as given, so the ranges are
// checked before the values are handed over.
chr::year_month_day Civil(const Date& date) {
    return chr::year{date.year} / chr::month{static_cast<unsigned>(date.month)} /
           chr::day{static_cast<unsigned>(date.day)};
}

}  // namespace

bool IsValidDate(int year, int month, int day) {
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && Civil({year, month, day}).ok();
}

long DayNumber(const Date& date) { return chr::sys_days{Civil(date)}.time_since_epoch().count(); }

Date DateOfDay(long dayNumber) {
    const chr::year_month_day ymd{chr::sys_days{chr::days{dayNumber}}};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

Date AddDays(const Date& date, long days) { return DateOfDay(DayNumber(date) + days); }

void AppendIsoText(std::string& out, const Date& date) {
    // Every date a log holds has a year of four digits and a month and day
    // of two: written digit by digit, since the exports write one a line.
    if (date.year < 0 || date.year > 9999 || date.month < 0 || date.month > 99 || date.day < 0 || date.day > 99) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", date.year, date.month, date.day);
        out += buf;
        return;
    }
    const char text[10] = {static_cast<char>('0' + date.year / 1000),
                           static_cast<char>('0' + date.year / 100 % 10),
                           static_cast<char>('0' + date.year / 10 % 10),
                           static_cast<char>('0' + date.year % 10),
                           '-',
                           static_cast<char>('0' + date.month / 10),
                           static_cast<char>('0' + date.month % 10),
                           '-',
                           static_cast<char>('0' + date.day / 10),
                           static_cast<char>('0' + date.day % 10)};
    out.append(text, sizeof text);
}

std::string IsoText(const Date& date) {
    std::string text;
    AppendIsoText(text, date);
    return text;
}

std::string MonthText(int monthIndex) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d", monthIndex / 12, monthIndex % 12 + 1);
    return buf;
}

std::optional<Date> ParseIsoDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const std::string_view y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
    if (!IsDigits(y) || !IsDigits(m) || !IsDigits(d)) return std::nullopt;
    const Date date{Number(y), Number(m), Number(d)};
    if (date.year < 1901 || date.year > 2099 || !IsValidDate(date.year, date.month, date.day)) return std::nullopt;
    return date;
}

std::optional<Date> LogDate(std::string_view field, int year) {
    if (field.size() != 5 || field[2] != '/') return std::nullopt;
    const std::string_view m = field.substr(0, 2), d = field.substr(3, 2);
    if (!IsDigits(m) || !IsDigits(d)) return std::nullopt;
    const Date date{year, Number(m), Number(d)};
    if (!IsValidDate(date.year, date.month, date.day)) return std::nullopt;
    return date;
}

}  // namespace air::ledger
