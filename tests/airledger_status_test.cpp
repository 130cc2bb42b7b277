// The pilot's standing on a day, at the edges that decide it: the last day
// of a 90-day window, calendar months across a year end and February 29,
// the grace period of instrument currency, the medical by age at
// examination, and rules of the roles file. The year files are written byte
// by byte, with the fixture titles (PIC in column 10, SEL in 14, ...).
#include <gtest/gtest.h>

#include <map>

#include "airledger/cli/command_line.h"
#include "support/airledger_fixtures.h"
#include "support/scripted_machine.h"

namespace air::ledger {
namespace {

// The columns of the fixture titles.
// clang-format off
enum Col { Ldg = 7, NtLdg = 8, Appr = 9, Pic = 10, Dual = 12, Sel = 14, Mel = 15, Glider = 19, Sim = 21, Day = 22, Night = 23, Hood = 25, Tt = 27 };
// clang-format on

struct Flown {
    // The line itself carries only month and day; this year chooses the LOGyyyy.LGG file it is
    // written to.
    int year;
    test::FixtureLine line;
};

// Lays out a ledger folder with titles, one file for each year flown, and roles. An empty flown
// list writes no year file, so the medical cases run on the roles file alone.
void WriteFolder(const test::TempDir& dir, const std::vector<Flown>& flown, const std::string& roles) {
    dir.Write("LOGTITLE.LGG", test::LedgerTitlesFile());
    std::map<int, std::vector<test::FixtureLine>> years;
    // Lines of one year keep the order in which the test lists them, even if other years stand
    // between them.
    for (const Flown& f : flown) years[f.year].push_back(f.line);
    for (const auto& [year, lines] : years)
        dir.Write("LOG" + std::to_string(year) + ".LGG", test::LedgerYearFile(lines));
    // An empty text leaves LOGROLES.TXT out altogether, so such a case runs on the roles the
    // titles suggest.
    if (!roles.empty()) dir.Write("LOGROLES.TXT", roles);
}

// The line of an item under its group's heading.
std::string ItemLine(const std::string& report, const std::string& group, const std::string& subject) {
    // The blank and bracket make sure that the whole group name has matched and not just its
    // beginning. A missing group or item comes back as text, not as a failure, so a case can
    // expect it, as "no tailwheel item at night" does.
    std::size_t at = report.find("\n" + group + " (");
    if (at == std::string::npos) return "no group " + group;
    // A blank line parts the groups, so an item found beyond it belongs to a later one. For the
    // last group this can be npos, and then no position counts as beyond.
    const std::size_t end = report.find("\n\n", at + 1);
    // Two blanks and the subject match an item's line but not the details below it, which are
    // indented by six. The subject matches as a beginning: "airplane single-engine land" also fits
    // the tailwheel item's line, so the plain item is found only where it is listed first.
    at = report.find("\n  " + subject, at);
    if (at == std::string::npos || at > end) return "no item " + subject;
    // at is the newline before the item, at + 3 the first letter of the subject, and the search
    // starts at its last letter. Whatever stands between subject and colon, as in "flight review
    // (24 calendar months): ", is passed over.
    const std::size_t colon = report.find(": ", at + 3 + subject.size() - 1);
    return report.substr(colon + 2, report.find('\n', colon) - colon - 2);
}

// Three landings are just what passenger currency needs, so one such line makes the pilot current
// by day and its date alone fixes when that ends. No night landings are logged.
test::FixtureLine Sel3(const std::string& date, const std::string& model = "C172") {
    return test::Logged(date, model, {{Ldg, 3}, {Sel, 1.0}, {Day, 1.0}, {Pic, 1.0}, {Tt, 1.0}});
}

// A hundred years of one landing a year: counting back from the latest
// landings reaches the count as far back as it must (a rule of seventy
// landings to 1931), however many years came before.
TEST(LedgerStatus, ALifetimeCountsBackAsFarAsItMust) {
    test::TempDir dir;
    std::vector<Flown> flown;
    // One landing a year puts the n-th landing back in the year 2001 - n: the fifth in 1996, the
    // seventieth in 1931.
    for (int year = 1901; year <= 2000; ++year)
        flown.push_back({year, test::Logged("06/01", "C172", {{Ldg, 1}, {Sel, 1.0}, {Pic, 1.0}, {Tt, 1.0}})});
    // Both rules need landings from many year files, one in calendar months and one in days. With
    // 1931-06-01 as day 1 and three leap days between, 1941-06-01 is day 3654, so day 3660 is
    // 1941-06-07.
    WriteFolder(dir, flown, "rule decade landings 5 120m\nrule many landings 70 3660d\n");
    const test::LedgerOutcome r = test::RunLedgerOn(dir, {"status", "--on", "2000-12-31"});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    // The third landing back is 1998-06-01: 90 days from it end 1998-08-29.
    EXPECT_EQ(ItemLine(r.out, "Passengers, day", "airplane single-engine land"), "NOT CURRENT since 1998-08-30");
    // The fifth back is 1996-06-01: 120 calendar months after June 1996.
    EXPECT_EQ(ItemLine(r.out, "Rule decade", "5 landings in 120 calendar months"), "current through 2006-06-30");
    // The seventieth back is 1931-06-01: 3660 days from it end 1941-06-07.
    EXPECT_EQ(ItemLine(r.out, "Rule many", "70 landings in 3660 days"), "NOT CURRENT since 1941-06-08");
}

// Several cases stand in pairs on either side of an edge: landings of 1989-01-01 still count on
// 03-31 but not on 04-01, thirty days left give no warning while twenty-nine do, and an
// examination at 39 gives first-class privileges twelve months where one at 40 gives six.
TEST(LedgerStatus, TheEdgesOfEveryWindow) {
    // Remark of the proficiency-check case. Its two approaches have no instrument time and could
    // not restore currency, so the new end, 1990-06-30, six calendar months after December 1989,
    // has to come from this word.
    const std::string ipc = "IPC";
    // clang-format off
    struct Case {
        // The end follows from the oldest flight still needed for the count. Two landings on
        // 1988-12-20 and one on 01-03 make three only with the December ones, so they last through
        // 1989-03-19. Four approaches in August and two in December last through February, six
        // months after August.
        std::string what;
        // Hours and model decide what a flight counts for. PA18-15 on the tailwheel list gets an
        // item of its own by day but none by night. Glider and airplane lines of 1.5 instrument
        // hours make the 3 needed without passengers; with passengers only the glider's 1.5 count,
        // which is too few.
        std::vector<Flown> flown;
        // Can also give a column another meaning for one case: with column 9 as
        // full-stop-landings, the Appr cell holds full stops. One full stop among 3 landings is
        // then too few for tailwheel, and 3 among 4 are enough.
        std::string roles;
        // In the medical cases the age is taken on the day of examination: born 1984-02-29 and
        // examined 2024-02-29 is 40, born a day later is 39. That one day moves the end of
        // third-class privileges from 2026-02-28 to 2029-02-28.
        std::string on, group, subject, expected;
    } const cases[] = {
        // 90 days, both ends included: landings of 01-01 count through 03-31.
        {"last day of the window", {{1989, Sel3("01/01")}}, "", "1989-03-31", "Passengers, day",
         "airplane single-engine land", "current through 1989-03-31  WARNING: ends today"},
        {"the day after", {{1989, Sel3("01/01")}}, "", "1989-04-01", "Passengers, day", "airplane single-engine land",
         "NOT CURRENT since 1989-04-01"},
        {"thirty days left is no warning", {{1989, Sel3("01/01")}}, "", "1989-03-01", "Passengers, day",
         "airplane single-engine land", "current through 1989-03-31"},
        {"twenty-nine days left warns", {{1989, Sel3("01/01")}}, "", "1989-03-02", "Passengers, day",
         "airplane single-engine land", "current through 1989-03-31  WARNING: ends in 29 days"},
        {"across the year end",
         {{1988, test::Logged("12/20", "C172", {{Ldg, 2}, {Sel, 1.0}, {Tt, 1.0}})},
          {1989, test::Logged("01/03", "C172", {{Ldg, 1}, {Sel, 1.0}, {Tt, 1.0}})}},
         "", "1989-01-10", "Passengers, day", "airplane single-engine land", "current through 1989-03-19"},
        {"a flight after the day asked about does not count yet",
         {{1989, Sel3("01/01")}, {1989, Sel3("02/01")}}, "", "1989-01-20", "Passengers, day",
         "airplane single-engine land", "current through 1989-03-31"},
        {"night landings to a full stop",
         {{1989, test::Logged("01/01", "C172", {{Ldg, 3}, {NtLdg, 2}, {Sel, 1.0}, {Night, 1.0}, {Tt, 1.0}})},
          {1989, test::Logged("01/09", "C172", {{Ldg, 1}, {NtLdg, 1}, {Sel, 1.0}, {Night, 1.0}, {Tt, 1.0}})}},
         "", "1989-01-10", "Passengers, night", "airplane single-engine land", "current through 1989-03-31"},
        {"a night landing left out of the landings column is a landing",
         {{1989, test::Logged("01/01", "C172", {{NtLdg, 3}, {Sel, 1.0}, {Night, 1.0}, {Tt, 1.0}})}}, "", "1989-01-10",
         "Passengers, day", "airplane single-engine land", "current through 1989-03-31"},
        {"multiengine apart from single-engine",
         {{1989, Sel3("01/01")}, {1989, test::Logged("01/05", "PA44", {{Ldg, 3}, {Mel, 1.5}, {Tt, 1.5}})}}, "",
         "1989-01-10", "Passengers, day", "airplane multiengine land", "current through 1989-04-04"},
        {"tailwheel by the model list",
         {{1989, Sel3("01/01", "PA18-15")}, {1989, Sel3("01/20")}}, "list tailwheel PA18*\n", "1989-01-25",
         "Passengers, day", "airplane single-engine land, tailwheel", "current through 1989-03-31"},
        {"a type by the type-rating list",
         {{1989, test::Logged("01/01", "CE500", {{Ldg, 3}, {Mel, 1.5}, {Tt, 1.5}})}}, "list type-rating CE500\n",
         "1989-01-10", "Passengers, day", "airplane multiengine land, type CE500", "current through 1989-03-31"},
        // 6 calendar months: tasks of November count through May.
        {"instrument across the year end",
         {{1988, test::Logged("11/15", "C172", {{Appr, 6}, {Sel, 1.5}, {Hood, 1.0}, {Tt, 1.5}}, "HOLD")}}, "", "1989-01-10",
         "Instrument", "Airplanes", "current through 1989-05-31"},
        {"the earliest month of the six approaches",
         {{1988, test::Logged("08/10", "C172", {{Appr, 4}, {Sel, 1.5}, {Hood, 1.0}, {Tt, 1.5}}, "HOLD")},
          {1988, test::Logged("12/02", "C172", {{Appr, 2}, {Sel, 1.5}, {Hood, 1.0}, {Tt, 1.5}})}},
         "", "1989-01-10", "Instrument", "Airplanes", "current through 1989-02-28"},
        {"approaches in a training device",
         {{1988, test::Logged("11/15", "AATD", {{Appr, 6}, {Sim, 1.0}}, "HOLDS")}}, "", "1989-01-10", "Instrument",
         "Airplanes", "current through 1989-05-31"},
        {"grace period",
         {{1988, test::Logged("11/15", "C172", {{Appr, 6}, {Sel, 1.5}, {Hood, 1.0}, {Tt, 1.5}}, "HOLD")}}, "", "1989-06-01",
         "Instrument", "Airplanes", "NOT CURRENT since 1989-06-01; grace period through 1989-11-30"},
        {"after the grace period",
         {{1988, test::Logged("11/15", "C172", {{Appr, 6}, {Sel, 1.5}, {Hood, 1.0}, {Tt, 1.5}}, "HOLD")}}, "", "1989-12-01",
         "Instrument", "Airplanes", "NOT CURRENT since 1989-06-01"},
        {"a proficiency check restores it",
         {{1988, test::Logged("11/15", "C172", {{Appr, 6}, {Sel, 1.5}, {Hood, 1.0}, {Tt, 1.5}}, "HOLD")},
          {1989, test::Logged("12/05", "C172", {{Appr, 2}, {Sel, 1.5}, {Tt, 1.5}}, ipc)}},
         "", "1989-12-10", "Instrument", "Airplanes", "current through 1990-06-30"},
        {"no holding",
         {{1988, test::Logged("11/15", "C172", {{Appr, 6}, {Sel, 1.5}, {Hood, 1.0}, {Tt, 1.5}})}}, "", "1989-01-10", "Instrument",
         "Airplanes", "NOT CURRENT"},
        // 61.57(c)(1): the tasks count performed and logged in actual or
        // simulated instrument conditions; (c)(2): in a training device.
        {"approaches with no instrument time do not count",
         {{2026, test::Logged("11/01", "C172", {{Appr, 6}, {Sel, 1.5}, {Day, 1.5}, {Pic, 1.5}, {Tt, 1.5}},
                              "HOLD TRACK")}},
         "", "2026-12-01", "Instrument", "Airplanes", "NOT CURRENT"},
        {"approaches under the hood count",
         {{2026, test::Logged("11/01", "C172", {{Appr, 6}, {Sel, 1.5}, {Day, 1.5}, {Hood, 0.8}, {Tt, 1.5}},
                              "HOLD TRACK")}},
         "", "2026-12-01", "Instrument", "Airplanes", "current through 2027-05-31"},
        // 61.57(c)(6): 3 instrument hours in flight, 1.5 of them may be in
        // an airplane without passengers; 3 in a glider with them.
        {"glider instrument hours, half in an airplane",
         {{1988, test::Logged("11/15", "SGS2-32", {{Glider, 1.5}, {Hood, 1.5}, {Tt, 1.5}})},
          {1988, test::Logged("12/01", "C172", {{Sel, 1.5}, {Hood, 1.5}, {Tt, 1.5}})}},
         "", "1989-01-10", "Instrument", "Gliders, no passengers", "current through 1989-05-31"},
        {"glider instrument hours with passengers are all in gliders",
         {{1988, test::Logged("11/15", "SGS2-32", {{Glider, 1.5}, {Hood, 1.5}, {Tt, 1.5}})},
          {1988, test::Logged("12/01", "C172", {{Sel, 1.5}, {Hood, 1.5}, {Tt, 1.5}})}},
         "", "1989-01-10", "Instrument", "Gliders, with passengers", "NOT CURRENT"},
        {"glider approaches are no glider experience",
         {{1988, test::Logged("11/15", "SGS2-32", {{Appr, 6}, {Glider, 1.5}, {Hood, 1.0}, {Tt, 1.5}}, "HOLD")}},
         "", "1989-01-10", "Instrument", "Gliders, no passengers", "NOT CURRENT"},
        // 61.57(b) has no tailwheel clause: night landings in any airplane
        // of the class count; 61.57(a)(1)(ii) asks full stops of the day.
        {"night currency in a tailwheel airplane is the class's",
         {{1989, Sel3("01/01", "PA18-15")},
          {1989, test::Logged("01/02", "C172", {{Ldg, 3}, {NtLdg, 3}, {Sel, 1.0}, {Night, 1.0}, {Tt, 1.0}})}},
         "list tailwheel PA18*\n", "1989-01-10", "Passengers, night", "airplane single-engine land",
         "current through 1989-04-01"},
        {"no tailwheel item at night",
         {{1989, Sel3("01/01", "PA18-15")},
          {1989, test::Logged("01/02", "C172", {{Ldg, 3}, {NtLdg, 3}, {Sel, 1.0}, {Night, 1.0}, {Tt, 1.0}})}},
         "list tailwheel PA18*\n", "1989-01-10", "Passengers, night", "airplane single-engine land, tailwheel",
         "no item airplane single-engine land, tailwheel"},
        {"tailwheel full stops from their column",
         {{1989, test::Logged("01/01", "PA18-15", {{Ldg, 3}, {Appr, 1}, {Sel, 1.0}, {Tt, 1.0}})}},
         "list tailwheel PA18*\ncolumn 9 full-stop-landings\n", "1989-01-10", "Passengers, day",
         "airplane single-engine land, tailwheel", "NOT CURRENT"},
        {"tailwheel full stops from their column, enough",
         {{1989, test::Logged("01/01", "PA18-15", {{Ldg, 4}, {Appr, 3}, {Sel, 1.0}, {Tt, 1.0}})}},
         "list tailwheel PA18*\ncolumn 9 full-stop-landings\n", "1989-01-10", "Passengers, day",
         "airplane single-engine land, tailwheel", "current through 1989-03-31"},
        // 24 calendar months.
        {"flight review on February 29",
         {{1988, test::Logged("02/29", "C172", {{Ldg, 3}, {Sel, 1.0}, {Tt, 1.0}}, "BFR")}}, "", "1990-02-20",
         "Flight review", "flight review", "current through 1990-02-28  WARNING: ends in 8 days"},
        {"flight review in the roles file", {}, "flight-review 1987-12-31\n", "1989-01-10", "Flight review",
         "flight review", "current through 1989-12-31"},
        {"no flight review", {}, "", "1989-01-10", "Flight review", "flight review", "NOT CURRENT"},
        // Medical: 40 on the day of examination takes the shorter terms.
        {"first class at 40", {}, "born 1984-02-29\nmedical 1 2024-02-29\n", "2024-03-01", "Medical",
         "first-class privileges", "current through 2024-08-31"},
        {"third class at 40", {}, "born 1984-02-29\nmedical 1 2024-02-29\n", "2024-03-01", "Medical",
         "third-class privileges", "current through 2026-02-28"},
        {"first class at 39", {}, "born 1984-03-01\nmedical 1 2024-02-29\n", "2024-03-01", "Medical",
         "first-class privileges", "current through 2025-02-28"},
        {"third class at 39", {}, "born 1984-03-01\nmedical 1 2024-02-29\n", "2024-03-01", "Medical",
         "third-class privileges", "current through 2029-02-28"},
        {"second class under 40", {}, "born 1990-01-01\nmedical 2 2020-07-15\n", "2021-07-01", "Medical",
         "second-class privileges", "current through 2021-07-31"},
        {"third class of a second-class medical", {}, "born 1990-01-01\nmedical 2 2020-07-15\n", "2021-08-01",
         "Medical", "third-class privileges", "current through 2025-07-31"},
        {"no date of birth: the shorter term", {}, "medical 3 2020-07-15\n", "2022-08-01", "Medical",
         "third-class privileges", "NOT CURRENT since 2022-08-01"},
        {"the latest medical", {}, "born 1990-01-01\nmedical 3 2020-07-15\nmedical 1 2023-01-05\n", "2023-06-01",
         "Medical", "first-class privileges", "current through 2024-01-31"},
        // Rules of the roles file.
        {"EASA rule in days", {{1989, Sel3("01/01")}, {1989, test::Logged("01/05", "PA44", {{Ldg, 3}, {Mel, 1.5}})}},
         "rule EASA-SEP landings 3 90d class airplane-sel\n", "1989-01-10", "Rule EASA-SEP",
         "3 landings in 90 days, airplane single-engine land", "current through 1989-03-31"},
        {"rule in calendar months",
         {{1988, test::Logged("11/15", "C172", {{Pic, 1.5}})}, {1988, test::Logged("12/01", "C172", {{Pic, 0.5}})}},
         "rule pic-hours pic 2 6m\n", "1989-01-10", "Rule pic-hours", "2 pic in 6 calendar months",
         "current through 1989-05-31"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, as a year file or LOGROLES.TXT left over from the one before
        // would be read too.
        test::TempDir dir;
        WriteFolder(dir, c.flown, c.roles);
        const test::LedgerOutcome r = test::RunLedgerOn(dir, {"status", "--on", c.on});
        ASSERT_EQ(r.status, ExitOk) << r.err;
        EXPECT_EQ(ItemLine(r.out, c.group, c.subject), c.expected) << r.out;
    }
}

// What the log cannot decide is said where it decided a standing: a line
// of two classes gives its landings to the class with the most hours, and
// approaches with no instrument time are left out (61.57(c)(1)).
TEST(LedgerStatus, WhatTheLogCannotDecideIsSaid) {
    test::TempDir dir;
    // The PA44 line has 0.3 hours single-engine and 0.7 multiengine, so its three landings go to
    // multiengine. The C172 line has six approaches with holding and tracking in the remarks, but
    // neither actual nor hood time.
    WriteFolder(dir,
                {{2026, test::Logged("11/01", "PA44", {{Ldg, 3}, {Sel, 0.3}, {Mel, 0.7}, {Pic, 1.0}, {Tt, 1.0}})},
                 {2026, test::Logged("11/02", "C172", {{Appr, 6}, {Sel, 1.5}, {Day, 1.5}, {Pic, 1.5}, {Tt, 1.5}},
                                     "HOLD TRACK")}},
                "");
    const test::LedgerOutcome r = test::RunLedgerOn(dir, {"status", "--on", "2026-12-01"});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    // The 90 days include both ends: counted back from 2026-12-01 they start on 2026-09-03, and
    // counted on from the landings of 2026-11-01 they end on 2027-01-29. The note must name the
    // date of the line in doubt.
    EXPECT_NE(r.out.find("  airplane multiengine land: current through 2027-01-29\n"
                         "      3 takeoffs and landings in the 90 days from 2026-09-03 to 2026-12-01; the landings of "
                         "2026-11-01 counted here by the class with the most hours: the log does not say in which "
                         "class they were made\n"),
              std::string::npos)
        << r.out;
    // The count is 0 although six approaches are logged, so the detail has to say that they were
    // left out, and on how many lines; otherwise they would look lost. The calendar months start
    // on June 1, six months before December.
    EXPECT_NE(r.out.find("\nInstrument (14 CFR 61.57(c)(1), (d)):\n"
                         "  Airplanes: NOT CURRENT\n"
                         "      0 approaches, 0 with holding, 0 with tracking since 2026-06-01; 6 approaches, holding "
                         "and tracking needed; left out: 6 approaches on 1 line with no actual or simulated instrument "
                         "time (61.57(c)(1): the tasks count where performed in actual or simulated instrument "
                         "conditions)\n"),
              std::string::npos)
        << r.out;
}

TEST(LedgerStatus, OneScreenOfTheStanding) {
    test::TempDir dir;
    // The date "1/5  " cannot be read, so its three landings do not count; with them the
    // single-engine item would run to 1989-04-04. The PA18-15 line alone gives 03-31, for the
    // class and for tailwheel alike.
    WriteFolder(dir,
                {{1988, test::Logged("11/15", "C172", {{Appr, 6}, {Sel, 1.5}, {Hood, 1.0}, {Tt, 1.5}}, "ILS HOLD")},
                 {1989, test::Logged("01/01", "PA18-15", {{Ldg, 3}, {NtLdg, 1}, {Sel, 1.0}, {Night, 1.0}, {Tt, 1.0}})},
                 {1989, test::Logged("1/5  ", "C172", {{Ldg, 3}, {Sel, 1.0}, {Tt, 1.0}})}},
                "list tailwheel PA18*\nborn 1950-05-01\nmedical 3 1988-06-14\nflight-review 1987-01-03\n"
                "rule solo-hours pic 1.5 30d\n");
    // No --on is given, so the report is for the day the test machine is set to, 1989-01-10.
    const test::LedgerOutcome r = test::RunLedgerOn(dir, {"status", "--time", "hhmm"});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    // The whole text is compared, so a change of wording or order shows here. The flight review of
    // 1987-01-03 ends with January 1989, 21 days ahead. At 38 the third-class medical runs 60
    // months, to 1993-06-30. With hhmm the rule's 1.5 hours read 1:30 in the detail but stay 1.5
    // in the item's name, and the sum is 0:00 because no line fills the PIC column.
    EXPECT_EQ(r.out,
              "Standing of Jo Pilot on 1989-01-10 (roles from LOGROLES.TXT; airledger roles shows them)\n"
              "Takeoffs are not logged: every landing is taken as a takeoff too.\n"
              "1 line whose date cannot be read is not counted (airledger check lists them).\n"
              "\n"
              "Passengers, day (14 CFR 61.57(a)):\n"
              "  airplane single-engine land: current through 1989-03-31\n"
              "      3 takeoffs and landings in the 90 days from 1988-10-13 to 1989-01-10\n"
              "  airplane single-engine land, tailwheel (14 CFR 61.57(a)(1)(ii)): current through 1989-03-31\n"
              "      3 takeoffs and landings to a full stop in the 90 days from 1988-10-13 to 1989-01-10 (tailwheel: "
              "all landings taken as to a full stop; a full-stop-landings column in the roles file tells them "
              "apart)\n"
              "\n"
              "Passengers, night (14 CFR 61.57(b)):\n"
              "  airplane single-engine land: NOT CURRENT\n"
              "      1 takeoffs and landings to a full stop at night in the 90 days from 1988-10-13 to 1989-01-10; 3 "
              "needed\n"
              "\n"
              "Instrument (14 CFR 61.57(c)(1), (d)):\n"
              "  Airplanes: current through 1989-05-31\n"
              "      6 approaches, holding and tracking since 1988-11-15\n"
              "\n"
              "Flight review (14 CFR 61.56(c)):\n"
              "  flight review (24 calendar months): current through 1989-01-31  WARNING: ends in 21 days\n"
              "      flight review of 1987-01-03\n"
              "\n"
              "Medical (14 CFR 61.23(d)):\n"
              "  third-class privileges: current through 1993-06-30\n"
              "      class 3 of 1988-06-14, age 38 at examination\n"
              "\n"
              "Rule solo-hours (LOGROLES.TXT):\n"
              "  1.5 pic in 30 days: NOT CURRENT\n"
              "      0:00 pic hours in the 30 days from 1988-12-12 to 1989-01-10; 1:30 needed\n");
}

TEST(LedgerStatus, JsonForScripts) {
    test::TempDir dir;
    // The medical line serves twice: it makes a roles file exist, so rolesFromFile is true, and it
    // comes without a date of birth, so the age has to be assumed.
    WriteFolder(dir, {{1989, Sel3("01/01")}}, "medical 3 1988-06-14\n");
    const test::LedgerOutcome r = test::RunLedgerOn(dir, {"status", "--format", "json", "--on", "1989-03-20"});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find("\"items\"")),
              "{\n  \"on\": \"1989-03-20\",\n  \"pilot\": \"Jo Pilot\",\n  \"rolesFromFile\": true,\n"
              "  \"landingsTakenAsTakeoffs\": true,\n  \"undatedLines\": 0,\n  ");
    // A standing of "expiring" is still current: with 11 days left the name changes and warning
    // turns true, but current stays true. A script that asks whether the pilot may fly should read
    // that flag and not compare the name.
    EXPECT_NE(r.out.find("{\"group\": \"Passengers, day\", \"subject\": \"airplane single-engine land\", \"source\": "
                         "\"14 CFR 61.57(a)\", \"standing\": \"expiring\", \"current\": true, \"warning\": true, "
                         "\"through\": \"1989-03-31\", \"daysLeft\": 11, \"detail\": \"3 takeoffs and landings in the "
                         "90 days from 1988-12-21 to 1989-03-20\"}"),
              std::string::npos)
        << r.out;
    // With no date of birth the shorter term applies, 24 calendar months to 1990-06-30, which is
    // 467 days from the day asked about. The detail must say that the age was assumed.
    EXPECT_NE(r.out.find("{\"group\": \"Medical\", \"subject\": \"third-class privileges\", \"source\": \"14 CFR "
                         "61.23(d)\", \"standing\": \"current\", \"current\": true, \"warning\": false, \"through\": "
                         "\"1990-06-30\", \"daysLeft\": 467, \"detail\": \"class 3 of 1988-06-14, no date of birth in "
                         "the roles file: taken as 40 or over\"}"),
              std::string::npos)
        << r.out;
    // These eight characters close the last item, the list and the object. A comma after the last
    // item, which JSON does not allow, would show here.
    EXPECT_EQ(r.out.substr(r.out.size() - 8), "}\n  ]\n}\n");

    const test::LedgerOutcome bad = test::RunLedgerOn(dir, {"status", "--format", "xml"});
    EXPECT_EQ(bad.status, ExitUsage);
    // Only decimal and hhmm are taken, so the near miss "hh:mm" is a usage error, with its own
    // exit status and a pointer to the help.
    const test::LedgerOutcome badTime = test::RunLedgerOn(dir, {"status", "--time", "hh:mm"});
    EXPECT_EQ(badTime.status, ExitUsage);
    EXPECT_EQ(badTime.err, "airledger: --time must be decimal or hhmm\nTry 'airledger status --help'.\n");
}

}  // namespace
}  // namespace air::ledger
