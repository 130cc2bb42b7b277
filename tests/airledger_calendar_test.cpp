// Calendar dates of airledger: which texts are real days, day numbers from
// 1970-01-01, and day arithmetic across month, year and century ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "airledger/log/calendar.h"

namespace air::ledger {
namespace {

// The fixed day numbers anchor the scale: the sweep at the end would still pass if DayNumber and
// DateOfDay were both off by the same constant.
TEST(LedgerCalendar, DayNumbersAndArithmetic) {
    EXPECT_EQ(DayNumber({1970, 1, 1}), 0);
    // Thirty years of 365 days are 10950, 7 leap days from 1972 to 1996 make 10957, and January
    // and February 2000 add 31 + 29.
    EXPECT_EQ(DayNumber({2000, 3, 1}), 11017);
    EXPECT_EQ(DayNumber({1901, 1, 1}), -25202);
    // clang-format off
    struct Step {
        Date from;
        // Signed, since steps also go back: 89 days before 1989-01-10 crosses the year end to
        // 1988-10-13.
        long days;
        Date to;
    } const steps[] = {
        {{1988, 12, 20}, 21, {1989, 1, 10}},  {{1989, 1, 10}, -89, {1988, 10, 13}},
        {{1988, 2, 28}, 1, {1988, 2, 29}},    {{1989, 2, 28}, 1, {1989, 3, 1}},
        {{2000, 2, 28}, 1, {2000, 2, 29}},    {{1900, 2, 28}, 1, {1900, 3, 1}},
        {{2099, 12, 31}, 1, {2100, 1, 1}},    {{1901, 1, 1}, -1, {1900, 12, 31}},
        {{1989, 1, 3}, 89, {1989, 4, 2}},     {{1950, 6, 15}, 3660, {1960, 6, 22}},
    };
    // clang-format on
    for (const Step& s : steps) {
        SCOPED_TRACE(IsoText(s.from) + " + " + std::to_string(s.days));
        EXPECT_EQ(AddDays(s.from, s.days), s.to);
    }
    // Every day a log can hold comes back from its number, one after the other.
    for (long n = DayNumber({1901, 1, 1}), last = DayNumber({2099, 12, 31}); n <= last; ++n) {
        const Date d = DateOfDay(n);
        // ASSERT stops at the first bad day; the range has 72684 of them, and one slip could
        // otherwise fail on each.
        ASSERT_TRUE(IsValidDate(d.year, d.month, d.day)) << n;
        ASSERT_EQ(DayNumber(d), n);
        // On the last turn this asks for 2100-01-01, so DateOfDay has to work one day past the
        // range.
        ASSERT_EQ(DateOfDay(n + 1) > d, true);
    }
}

TEST(LedgerCalendar, RealDaysAndTheirTexts) {
    EXPECT_TRUE(IsValidDate(1988, 2, 29));
    EXPECT_FALSE(IsValidDate(1989, 2, 29));
    EXPECT_TRUE(IsValidDate(2000, 2, 29));
    EXPECT_FALSE(IsValidDate(1900, 2, 29));
    // Day 257 is 1 in its low eight bits, so a check on a value narrowed to a byte would wrongly
    // accept it.
    for (const auto& [m, d] : {std::pair{0, 1}, {13, 1}, {1, 0}, {4, 31}, {1, 32}, {1, 257}, {-1, 5}, {5, -3}})
        EXPECT_FALSE(IsValidDate(1988, m, d)) << m << "/" << d;

    EXPECT_EQ(ParseIsoDate("1989-01-10"), (Date{1989, 1, 10}));
    // 1900-12-31 and 2100-01-01 are real days that AddDays can return, but parsing accepts only
    // 1901 to 2099.
    for (const char* bad :
         {"1989-1-10", "1900-12-31", "2100-01-01", "1989-02-29", "1989-13-01", "19890110", "1989-01-1x"})
        EXPECT_EQ(ParseIsoDate(bad), std::nullopt) << bad;
    EXPECT_EQ(IsoText({1901, 3, 4}), "1901-03-04");
    // Written digit by digit, yet what printf's "%04d-%02d-%02d" writes, out
    // to the dates no log holds.
    for (const Date& d : std::initializer_list<Date>{{2099, 12, 31},
                                                     {0, 0, 0},
                                                     {9999, 99, 99},
                                                     {10000, 1, 1},
                                                     {-1, 1, 1},
                                                     {1988, 100, 7},
                                                     {1988, 7, -3},
                                                     {7, 1, 9}}) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%04d-%02d-%02d", d.year, d.month, d.day);
        // Starts non-empty to prove that the text is added after what is there, not written over
        // it.
        std::string appended = "x";
        AppendIsoText(appended, d);
        EXPECT_EQ(IsoText(d), expected);
        EXPECT_EQ(appended, std::string("x") + expected);
    }

    EXPECT_EQ(LogDate("07/20", 1988), (Date{1988, 7, 20}));
    EXPECT_EQ(LogDate("02/29", 1988), (Date{1988, 2, 29}));
    // Each text is five characters long, so length alone cannot reject it; 02/29 fails only
    // because 1989 is no leap year.
    for (const char* bad : {"02/29", "7/4  ", " 1/23", "13/01", "00/10", "01/00", "01-10", "1/5  "})
        EXPECT_EQ(LogDate(bad, 1989), std::nullopt) << bad;
}

}  // namespace
}  // namespace air::ledger
