// airledger totals --by: a generated two-year log (1987 and the leap year
// 1988) summed per group and period by the command, against sums the test
// adds up itself from the same lines; periods across the year end and the
// leap day; a training-device session apart from flight time.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "support/airledger_fixtures.h"
#include "support/scripted_machine.h"

namespace air::ledger {
namespace {

using test::FixtureLine;
using test::Logged;

// Builds one fixed list of log lines, runs the totals command on it and checks the reported groups
// against sums made from the same list. Lines() feeds both sides: Fixture and LogFolder turn its
// entries into ledger files for the command, while Expected adds them up as whole tenths and
// Compare matches the two. The role test adds its own sums, because one role covers only part of a
// flight's time. The enumerators are the column numbers under which Fixture stores its values.
enum Col { Ldg = 7, NtLdg = 8, Pic = 10, Dual = 12, Sel = 14, Mel = 15, Sim = 21, Night = 23, Tt = 27 };

// Lines() fills this by position, so a field added anywhere but at the end shifts the values in
// its initializers. Times are whole tenths, which keeps the expected sums free of floating-point
// rounding.
struct Line {
    int year, month, day;
    std::string model, tail;
    int ldg;
    int tenths;  // flight time in tenths, in SEL or MEL by the model
    int picTenths, dualTenths;
    bool device = false;
};

std::vector<Line> Lines() {
    std::vector<Line> lines;
    // Across the year end and the leap day, then a flight every ninth day.
    const int days[][2] = {{12, 30}, {12, 31}};
    for (const auto& d : days) lines.push_back({1987, d[0], d[1], "C172", "N1", 2, 13, 13, 0});
    const int leap[][2] = {{1, 1}, {1, 11}, {2, 28}, {2, 29}, {3, 1}};
    int i = 0;
    for (const auto& d : leap) {
        // Even entries are C172 flights with PIC time, odd ones PA44 flights with dual time: i = 0
        // gives 1.0 h and 1 landing, i = 1 gives 1.7 h and 2 landings.
        lines.push_back({1988, d[0], d[1], i % 2 ? "PA44" : "C172", i % 2 ? "N2" : "N1", i + 1, 10 + 7 * i,
                         i % 2 ? 0 : 10 + 7 * i, i % 2 ? 10 + 7 * i : 0});
        ++i;
    }
    // Here i carries on from 5 to 31, giving 27 flights on the 5th, 14th and 23rd of each month.
    // For i = 5 that is a C172 with 1.0 h, all PIC, and no landings; for i = 6 a PA44 with 1.1 h,
    // of which 0.3 is dual.
    for (int m = 4; m <= 12; ++m)
        for (int d = 5; d <= 28; d += 9, ++i)
            lines.push_back({1988, m, d, i % 3 ? "C172" : "PA44", i % 3 ? "N1" : "N2", i % 5, 5 + i % 40,
                             i % 2 ? 5 + i % 40 : 0, i % 2 ? 0 : 3});
    // A training-device session: no flight time.
    lines.push_back({1988, 6, 15, "AATD", "", 0, 15, 0, 15, true});
    return lines;
}

FixtureLine Fixture(const Line& l) {
    char date[32];
    // Month and day only: the year reaches the command through the file name that LogFolder
    // chooses.
    std::snprintf(date, sizeof date, "%02d/%02d", l.month, l.day);
    const double h = l.tenths / 10.0;
    FixtureLine f;
    if (l.device) {
        // A session fills neither TT nor a class column, so its 1.5 h can reach the totals only as
        // device time or dual.
        f = Logged(date, l.model, {{Sim, h}, {Dual, l.dualTenths / 10.0}});
    } else {
        f = Logged(date, l.model,
                   {{Ldg, double(l.ldg)},
                    {l.model == "PA44" ? Mel : Sel, h},
                    {Pic, l.picTenths / 10.0},
                    {Dual, l.dualTenths / 10.0},
                    {Tt, h}});
    }
    // Pads the tail to five characters with underscores: "N1" becomes "N1___" and the session's
    // empty tail "_____". The tail grouping expects these back as "N1" and "(no tail)".
    f.tail = (l.tail + "_____").substr(0, 5);
    return f;
}

struct LogFolder {
    test::TempDir dir;
    LogFolder() {
        std::map<int, std::vector<FixtureLine>> years;
        // Keeps the order of Lines() within a year, so the June session comes last in the 1988
        // file, after the December flights.
        for (const Line& l : Lines()) years[l.year].push_back(Fixture(l));
        dir.Write("LOGTITLE.LGG", test::LedgerTitlesFile());
        for (const auto& [y, lines] : years) dir.Write("LOG" + std::to_string(y) + ".LGG", test::LedgerYearFile(lines));
    }
    nlohmann::json Json(std::vector<std::string> args) {
        args.insert(args.begin(), {"totals", "--format", "json"});
        const test::LedgerOutcome r = test::RunLedgerOn(dir, args);
        // An ASSERT cannot be used in a function that returns a value. After a failed run, parse
        // throws if the output is not JSON, and that fails the test as well.
        EXPECT_EQ(r.status, 0) << r.err;
        return nlohmann::json::parse(r.out);
    }
};

struct Sum {
    int flights = 0, sessions = 0, ldg = 0, tenths = 0, deviceTenths = 0;
};

// Expects a count that is not negative: 26 gives "2.6" and 5 gives "0.5".
std::string Tenths(int t) { return std::to_string(t / 10) + "." + std::to_string(t % 10); }

// The sums the test expects, per group, over the lines of a period.
std::map<std::string, Sum> Expected(const std::function<std::string(const Line&)>& key, int from, int to) {
    std::map<std::string, Sum> sums;
    for (const Line& l : Lines()) {
        // Packs the date as yyyymmdd, so 1988-02-29 becomes 19880229 and integer order is calendar
        // order. Both ends of the period are included.
        const int day = l.year * 10000 + l.month * 100 + l.day;
        if (day < from || day > to) continue;
        // Adds the line to its group and to the total in one pass. The first pointer stays valid
        // when "Total" is inserted, because a std::map does not move its elements. "Total" exists
        // only if some line falls in the period, which holds for the periods used here.
        for (Sum* s : {&sums[key(l)], &sums["Total"]}) {
            if (l.device) ++s->sessions, s->deviceTenths += l.tenths;
            else ++s->flights, s->tenths += l.tenths, s->ldg += l.ldg;
        }
    }
    return sums;
}

void Compare(const nlohmann::json& j, const std::map<std::string, Sum>& expected) {
    std::map<std::string, nlohmann::json> got;
    for (const auto& g : j["groups"]) got[g["group"]] = g;
    got["Total"] = j["total"];
    // The equal size catches groups the command reports beyond the expected ones; the loop below
    // catches missing ones. A failed ASSERT leaves only Compare, so the caller goes on with its
    // next case.
    ASSERT_EQ(got.size(), expected.size()) << j.dump(1);
    for (const auto& [label, s] : expected) {
        ASSERT_TRUE(got.count(label)) << label;
        const nlohmann::json& g = got[label];
        // The report holds its numbers as JSON strings, so a bare number would not compare equal
        // here.
        EXPECT_EQ(g["Flights"], std::to_string(s.flights)) << label;
        EXPECT_EQ(g["Flight time"], Tenths(s.tenths)) << label;
        EXPECT_EQ(g["Sessions"], std::to_string(s.sessions)) << label;
        EXPECT_EQ(g["Device"], Tenths(s.deviceTenths)) << label;
        EXPECT_EQ(g["LDG"], std::to_string(s.ldg)) << label;
    }
}

std::string MonthKey(const Line& l) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d", l.year, l.month);
    return buf;
}

TEST(LedgerTotalsBy, EachGroupingAgainstSumsOfTheLines) {
    LogFolder f;
    struct Case {
        const char* by;
        std::function<std::string(const Line&)> key;
    };
    const Case cases[] = {
        {"month", MonthKey},
        {"year", [](const Line& l) { return std::to_string(l.year); }},
        {"model", [](const Line& l) { return l.model; }},
        {"tail", [](const Line& l) { return l.tail.empty() ? std::string("(no tail)") : l.tail; }},
        {"class",
         [](const Line& l) {
             // The device flag is tested first, since the session's model, "AATD", would otherwise
             // fall through to single-engine.
             return std::string(l.device            ? "flight simulator, training device or ATD"
                                : l.model == "PA44" ? "airplane multiengine land"
                                                    : "airplane single-engine land");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.by);
        // The bounds 0 and 99999999 lie outside every packed date, so the whole log is summed.
        Compare(f.Json({"--by", c.by}), Expected(c.key, 0, 99999999));
    }
}

TEST(LedgerTotalsBy, PeriodsAcrossTheYearEndAndTheLeapDay) {
    LogFolder f;
    struct Case {
        std::vector<std::string> args;
        int from, to;
    };
    // Today is 1989-01-10 in the tests: the last 12 months start on 1988-01-11, the last 30 days on
    // 1988-12-12, the last 320 days on 1988-02-26.
    const Case cases[] = {
        {{"--from", "1987-12-31", "--to", "1988-02-29"}, 19871231, 19880229},
        {{"--from", "1988-02-29", "--to", "1988-02-29"}, 19880229, 19880229},
        {{"--from", "1988-03-01"}, 19880301, 99999999},
        {{"--to", "1987-12-31"}, 0, 19871231},
        {{"--last", "12m"}, 19880111, 19890110},
        {{"--last", "30d"}, 19881212, 19890110},
        {{"--last", "320d"}, 19880226, 19890110},
    };
    // A period given in days counts today as one of them: 320 days are 10 in 1989 and 310 in 1988,
    // which start on day 57 of that leap year, February 26. The flight of January 11 is therefore
    // left out and that of February 28 kept.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        std::vector<std::string> args = {"--by", "month"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Compare(f.Json(args), Expected(MonthKey, c.from, c.to));
    }
    // The report also gives the start date worked out from --last.
    EXPECT_EQ(f.Json({"--by", "month", "--last", "12m"})["from"], "1988-01-11");
}

TEST(LedgerTotalsBy, RolesCountTheirHoursAndKeepDeviceTimeApart) {
    LogFolder f;
    const nlohmann::json j = f.Json({"--by", "role"});
    int pic = 0, picFlights = 0, dual = 0, dualFlights = 0, deviceDual = 0;
    for (const Line& l : Lines()) {
        if (l.device) {
            deviceDual += l.dualTenths;
            continue;
        }
        // No flight in Lines() has both roles. PIC comes to 42.0 h in 19 flights and dual to 8.7 h
        // in 15, which together make the 34 flights.
        if (l.picTenths > 0) pic += l.picTenths, ++picFlights;
        if (l.dualTenths > 0) dual += l.dualTenths, ++dualFlights;
    }
    std::map<std::string, nlohmann::json> rows;
    for (const auto& g : j["groups"]) rows[g["group"]] = g;
    // A missing role fails the comparison instead of stopping the test: the lookup inserts a null
    // value, which equals no string.
    EXPECT_EQ(rows["pic"]["Hours"], Tenths(pic));
    EXPECT_EQ(rows["pic"]["Flights"], std::to_string(picFlights));
    EXPECT_EQ(rows["dual-received"]["Hours"], Tenths(dual));
    EXPECT_EQ(rows["dual-received"]["Flights"], std::to_string(dualFlights));
    EXPECT_EQ(rows["dual-received"]["Device"], Tenths(deviceDual));
    EXPECT_EQ(rows["dual-received"]["Sessions"], "1");
}

TEST(LedgerTotalsBy, TextCsvAndUsage) {
    LogFolder f;
    const test::LedgerOutcome text = test::RunLedgerOn(f.dir, {"totals", "--by", "year", "--time", "hhmm"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out.substr(0, 34), "Totals by year, the whole log\n\nYea") << text.out;
    // The newline before and the blank after tie each label to the start of a table row, so a year
    // elsewhere in the text does not count.
    for (const std::string& line : {std::string("1987"), std::string("1988"), std::string("Total")})
        EXPECT_NE(text.out.find("\n" + line + " "), std::string::npos) << text.out;
    EXPECT_NE(text.out.find(" 2:36"), std::string::npos) << text.out;  // 1987: 2.6 h as hours:minutes
    const test::LedgerOutcome csv = test::RunLedgerOn(f.dir, {"totals", "--by", "year", "--format", "csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out.substr(0, csv.out.find("\r\n")),
              "Year,Flights,Flight time,Sessions,Device,LDG,NTLDG,APPR,PIC,SIC,DUAL,CFI,SEL,MEL,SES,MES,HELO,"
              "GLIDER,TURBIN,SIM,DAY,NIGHT,IFR,HOOD,XC,TT,FUEL,MISC,RENTAL");
    // Skips the two bytes of the line end and compares the start of the 1987 row: 2 flights, 2.6
    // h, no sessions and 0.0 h of device time.
    EXPECT_EQ(csv.out.substr(csv.out.find("\r\n") + 2, 16), "1987,2,2.6,0,0.0");
    // The totals without --by stay as they were.
    EXPECT_EQ(test::RunLedgerOn(f.dir, {"totals"}).status, 0);

    struct Bad {
        std::vector<std::string> args;
        const char* message;
    };
    const Bad bad[] = {
        {{"--by", "week"}, "--by must be month, year, model, tail, class or role"},
        {{"--by", "month", "--last", "6m", "--from", "1988-01-01"}, "--last cannot be given with --from or --to"},
        {{"--by", "month", "--last", "six"}, "--last must be a number of days or months"},
        {{"--by", "month", "--from", "1988-02-30"}, "--from must be a date"},
        {{"--by", "month", "--from", "1988-03-01", "--to", "1988-02-01"}, "--to is before --from"},
        {{"--last", "6m"}, "--from, --to and --last go with --by"},
    };
    // Usage errors must end with status 2 and name the problem on the error stream. The EXPECT
    // checks let the remaining cases run after a failure.
    for (const Bad& b : bad) {
        std::vector<std::string> args = {"totals"};
        args.insert(args.end(), b.args.begin(), b.args.end());
        const test::LedgerOutcome r = test::RunLedgerOn(f.dir, args);
        EXPECT_EQ(r.status, 2) << b.message;
        EXPECT_NE(r.err.find(b.message), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace air::ledger
