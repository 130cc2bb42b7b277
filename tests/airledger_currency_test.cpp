// Currency across a year end: two landings on 12/20/1988 in LOG1988.LGG and
// one on 01/03/1989 in LOG1989.LGG, with a line of 1989 whose date cannot
// be read. The window is the N days ending on the day asked about.
#include <gtest/gtest.h>

#include <sstream>

#include "airledger/cli/command_line.h"
#include "support/airledger_fixtures.h"
#include "support/scripted_machine.h"

namespace air::ledger {
namespace {

using Outcome = test::LedgerOutcome;

Outcome Ledger(const test::TempDir& dir, std::vector<std::string> args) {
    return test::RunLedgerOn(dir, std::move(args));
}

struct YearEndFolder {
    test::TempDir dir;
    explicit YearEndFolder(bool with1988 = true) {
        dir.Write("LOGTITLE.LGG", test::LedgerTitlesFile());
        test::FixtureLine early = test::Flight("09/02", "KSFO    ", "KSFO    ");
        early.counts[0] = 15;  // five landings, outside every 90-day window below
        test::FixtureLine december = test::Flight("12/20", "KSFO    ", "KSFO    ");
        december.counts[0] = 12;
        december.counts[1] = 11;  // one of them at night
        if (with1988) dir.Write("LOG1988.LGG", test::LedgerYearFile({early, december}));
        test::FixtureLine january = test::Flight("01/03", "KSFO    ", "KOAK    ");
        january.counts[0] = 11;
        test::FixtureLine unreadable = test::Flight("1/5  ", "KOAK    ", "KSFO    ");
        unreadable.counts[0] = 11;
        test::FixtureLine hoursOnly = test::Flight("01/04", "KOAK    ", "KSFO    ");
        hoursOnly.tenths[0] = 110;  // no landing: not listed anywhere
        dir.Write("LOG1989.LGG", test::LedgerYearFile({january, unreadable, hoursOnly}));
    }
};

TEST(LedgerCurrency, LandingsOfDecemberAndJanuaryMeetThreeInNinetyDays) {
    YearEndFolder f;
    const Outcome r = Ledger(f.dir, {"currency", "--column", "LDG", "--on", "1989-01-10"});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "Column 7 (LDG): 3 required in 90 days, on 1989-01-10\n"
              "  1988-12-20  LOG1988.LGG line 2: 2\n"
              "  1989-01-03  LOG1989.LGG line 1: 1\n"
              "3 in the 90 days from 1988-10-13 to 1989-01-10: requirement met, current through 1989-03-19.\n"
              "Not counted, the date cannot be read:\n"
              "  LOG1989.LGG line 2, date \"1/5  \": 1\n");
}

// The last line of each report for a table of questions.
TEST(LedgerCurrency, WindowsAcrossTheYearEnd) {
    // clang-format off
    struct Case {
        std::vector<std::string> args;
        std::string verdict;
    } const cases[] = {
        // The day after the last one: the December landings have gone.
        {{"--column", "ldg", "--on", "1989-03-20"},
         "1 in the 90 days from 1988-12-21 to 1989-03-20: requirement not met (2 more needed)."},
        // Before the January landing, within 1988's file alone.
        {{"--column", "7", "--on", "1988-12-25"},
         "2 in the 90 days from 1988-09-27 to 1988-12-25: requirement not met (1 more needed)."},
        // The January landing has not happened yet on 01/02.
        {{"--column", "LDG", "--on", "1989-01-02"},
         "2 in the 90 days from 1988-10-05 to 1989-01-02: requirement not met (1 more needed)."},
        // One landing is enough: the January one keeps it until 04/02.
        {{"--column", "LDG", "--count", "1", "--on", "1989-01-10"},
         "3 in the 90 days from 1988-10-13 to 1989-01-10: requirement met, current through 1989-04-02."},
        // Night landings, default date (today is 1989-01-10).
        {{"--column", "NTLDG", "--count", "1"},
         "1 in the 90 days from 1988-10-13 to 1989-01-10: requirement met, current through 1989-03-19."},
        // A window of 131 days reaches back to the landings of 09/02, for
        // that one day only; 130 days do not.
        {{"--column", "LDG", "--days", "130", "--count", "8", "--on", "1989-01-10"},
         "3 in the 130 days from 1988-09-03 to 1989-01-10: requirement not met (5 more needed)."},
        {{"--column", "LDG", "--days", "131", "--count", "8", "--on", "1989-01-10"},
         "8 in the 131 days from 1988-09-02 to 1989-01-10: requirement met, current through 1989-01-10."},
    };
    // clang-format on
    YearEndFolder f;
    for (const Case& c : cases) {
        std::vector<std::string> args = {"currency"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(testing::PrintToString(args));
        const Outcome r = Ledger(f.dir, args);
        ASSERT_EQ(r.status, ExitOk) << r.err;
        EXPECT_NE(r.out.find("\n" + c.verdict + "\n"), std::string::npos) << r.out;
    }
}

// The window ends with the day asked about, and a landing on that day is
// one of those counted.
TEST(LedgerCurrency, ALandingOnTheDayAskedAboutCounts) {
    test::TempDir dir;
    dir.Write("LOGTITLE.LGG", test::LedgerTitlesFile());
    auto landing = [](const char* date) {
        test::FixtureLine l = test::Flight(date, "KSFO    ", "KSFO    ");
        l.counts[0] = 11;
        return l;
    };
    dir.Write("LOG1988.LGG", test::LedgerYearFile({landing("12/20")}));
    dir.Write("LOG1989.LGG", test::LedgerYearFile({landing("01/03"), landing("01/10")}));
    const Outcome r = Ledger(dir, {"currency", "--column", "LDG", "--count", "3", "--on", "1989-01-10"});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    EXPECT_EQ(r.out,
              "Column 7 (LDG): 3 required in 90 days, on 1989-01-10\n"
              "  1988-12-20  LOG1988.LGG line 1: 1\n"
              "  1989-01-03  LOG1989.LGG line 1: 1\n"
              "  1989-01-10  LOG1989.LGG line 2: 1\n"
              "3 in the 90 days from 1988-10-13 to 1989-01-10: requirement met, current through 1989-03-19.\n");
}

TEST(LedgerCurrency, AMissingPreviousYearIsSaidNotAssumed) {
    YearEndFolder f(false);
    const Outcome r = Ledger(f.dir, {"currency", "--column", "LDG", "--on", "1989-01-10"});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find("Not counted")),
              "Column 7 (LDG): 3 required in 90 days, on 1989-01-10\n"
              "No LOG1988.LGG: no entries for 1988.\n"
              "  1989-01-03  LOG1989.LGG line 1: 1\n"
              "1 in the 90 days from 1988-10-13 to 1989-01-10: requirement not met (2 more needed).\n");
}

TEST(LedgerCurrency, ColumnsThatDoNotExistAreRefused) {
    YearEndFolder f;
    const Outcome unknown = Ledger(f.dir, {"currency", "--column", "LANDINGS"});
    EXPECT_EQ(unknown.status, ExitFailed);
    EXPECT_EQ(unknown.err.rfind("airledger: no column is titled \"LANDINGS\"; the columns are LDG (7), NTLDG (8),", 0),
              0u)
        << unknown.err;
    // A column number that cannot exist is wrong usage, whatever the folder holds.
    for (const char* column : {"31", "6"}) {
        const Outcome outOfRange = Ledger(f.dir, {"currency", "--column", column});
        EXPECT_EQ(outOfRange.status, ExitUsage);
        EXPECT_EQ(outOfRange.err, "airledger: column " + std::string(column) +
                                      " is not a numeric column (7 to 30)\nTry 'airledger currency --help'.\n");
    }
}

// A column is named by its title, by the name export gives it, or by the
// start of one title.
TEST(LedgerCurrency, ColumnsByTitleExportNameOrTitlePrefix) {
    test::TempDir dir;
    std::string titles = "Jo Pilot\r\nCFI12345\r\n";
    for (const std::string& t : test::LedgerTitles())
        titles += (t == "NTLDG" ? "      " : t == "APPR" ? "LDG" : t) + "\r\n";
    dir.Write("LOGTITLE.LGG", titles);
    dir.Write("LOG1989.LGG", test::LedgerYearFile({}));
    // clang-format off
    struct Case {
        const char* name;
        std::string heading;  // the first line of the report, or the error
    } const cases[] = {
        {"Column 8", "Column 8: 3 required in 90 days, on 1989-01-10"},
        {"column 8", "Column 8: 3 required in 90 days, on 1989-01-10"},
        {"LDG (9)", "Column 9 (LDG): 3 required in 90 days, on 1989-01-10"},
        {"gli", "Column 19 (GLIDER): 3 required in 90 days, on 1989-01-10"},
        {"ni", "Column 23 (NIGHT): 3 required in 90 days, on 1989-01-10"},
        {"LDG", "airledger: columns 7, 9 are all titled \"LDG\"; give the column number"},
        {"S", "airledger: the titles of columns 11, 14, 16, 21 all begin with \"S\"; give more of the title or the number"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = Ledger(dir, {"currency", "--column", c.name});
        const std::string& text = r.status == ExitOk ? r.out : r.err;
        EXPECT_EQ(text.substr(0, text.find('\n')), c.heading);
        EXPECT_EQ(r.status, c.heading.rfind("airledger:", 0) == 0 ? ExitFailed : ExitOk);
    }
}

}  // namespace
}  // namespace air::ledger
