// Export and totals on folders whose files are written byte by byte here:
// the year logs' entries as CSV and JSON, and CENTURY.LGG's records as a
// table, each compared with the whole expected output.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <sstream>

#include "airledger/cli/command_line.h"
#include "airledger/log/hours_text.h"
#include "airledger/out/export.h"
#include "centlog.h"
#include "mbf.h"
#include "support/airledger_fixtures.h"
#include "support/scripted_machine.h"

namespace air::ledger {
namespace {

using test::FixtureLine;

// n zero cells after a comma each.
std::string Zeros(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += ",0";
    return out;
}

using Outcome = test::LedgerOutcome;

Outcome Ledger(const test::TempDir& dir, std::vector<std::string> args) {
    return test::RunLedgerOn(dir, std::move(args));
}

// 1988: a flight with a comma and quotes in its remarks; placeholders 1 and
// 2 pushed down a line by it; an empty line; a flight whose date is no
// date, with a CR and an LF in its remarks (shown, as in the grid, as
// their code-page glyphs); 02/29 of the leap year with a CP437 letter in the remarks. 1989: one
// flight in a file of only 10 records, named in lower case.
struct ExportFolder {
    test::TempDir dir;
    ExportFolder() {
        dir.Write("LOGTITLE.LGG", test::LedgerTitlesFile());
        FixtureLine a = test::TrainingFlight();
        a.remarks = "Pattern, \"tight\"___";
        a.costs[1] = std::string(4, '\0');
        FixtureLine moved = test::PlaceholderFixture(2);
        FixtureLine empty;
        FixtureLine undated = test::Flight("13/45", "KOAK    ", "KOAK    ");
        undated.remarks = "A\rB\nC" + std::string(14, '_');  // line breaks from a file written elsewhere
        undated.tenths[0] = 120;
        undated.totalTenths = 20;
        FixtureLine leap = test::Flight("02/29", "KSQL____", "________");
        leap.remarks = "Caf\x82 run___________";
        leap.tail = "N9876";
        leap.counts[1] = 13;
        leap.tenths[1] = 104;
        leap.totalTenths = 4;
        leap.costs[2] = std::string("\x00\x00\x48\x84", 4);  // 12.5
        dir.Write("LOG1988.LGG", test::LedgerYearFile({a, test::PlaceholderFixture(1), moved, empty, undated, leap}));
        FixtureLine b = test::Flight("01/03", "KOAK    ", "KSFO    ");
        b.counts[0] = 11;
        b.tenths[0] = 108;
        b.totalTenths = 8;
        dir.Write("log1989.lgg", test::LedgerYearFile({b}, 10));
    }
};

const char* const kHeader =
    "Year,Line,Date,From,To,Remarks,Make & "
    "Model,Tail,LDG,NTLDG,APPR,PIC,SIC,DUAL,CFI,SEL,MEL,SES,MES,HELO,GLIDER,TURBIN,SIM,"
    "DAY,NIGHT,IFR,HOOD,XC,TT,FUEL,MISC,RENTAL\r\n";

TEST(LedgerExport, EveryYearAsCsvWithoutPlaceholderOrEmptyLines) {
    ExportFolder f;
    const Outcome r = Ledger(f.dir, {"export"});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    EXPECT_EQ(r.err, "");
    // clang-format off
    EXPECT_EQ(r.out, std::string(kHeader) +
                         "1988,1,1988-07-20,KSFO,KLAX,\"Pattern, \"\"tight\"\"\",PA28-18,N123A,1,0,0,1.5" + Zeros(16) +
                         ",1.5,45,0,0\r\n"
                         "1988,5,13/45,KOAK,KOAK,A♪B◙C,,,0,0,0,2" + Zeros(16) + ",2,0,0,0\r\n"
                         "1988,6,1988-02-29,KSQL,,Café run,,N9876,0,3,0,0,0.4" + Zeros(15) + ",0.4,0,0,12.5\r\n"
                         "1989,1,1989-01-03,KOAK,KSFO,,,,1,0,0,0.8" + Zeros(16) + ",0.8,0,0,0\r\n");
    // clang-format on
    // Years named on the command line, in the order given.
    const Outcome one = Ledger(f.dir, {"export", "1989"});
    EXPECT_EQ(one.out,
              std::string(kHeader) + "1989,1,1989-01-03,KOAK,KSFO,,,,1,0,0,0.8" + Zeros(16) + ",0.8,0,0,0\r\n");
}

// RFC 4180: a field holding a comma, a quote, a CR or an LF is quoted, so a
// reader sees one field and the row keeps its number of fields.
TEST(LedgerExport, CsvQuotesCommasQuotesAndLineBreaks) {
    // clang-format off
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"},         {"a,b", "\"a,b\""},     {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"A\rB", "\"A\rB\""},     {"A\nB", "\"A\nB\""},   {"A\r\nB", "\"A\r\nB\""},
        {"", ""},
    };
    // clang-format on
    for (const auto& [field, quoted] : cases) EXPECT_EQ(CsvField(field), quoted) << field;
}

// A number cell is the shortest text that reads back as the same double,
// the one to_chars writes ("0" for zero): the hundredths written from
// their digits are checked against it one by one over their whole range,
// and values on either side of that range with it too.
TEST(LedgerExport, NumberCellsAreTheShortestTextThatReadsBack) {
    auto shortest = [](double v) {
        char buf[64];
        return v == 0 ? std::string("0") : std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
    };
    for (long n = -1000000; n <= 1000000; ++n) {
        const double v = static_cast<double>(n) / 100;
        ASSERT_EQ(NumberCell(v), shortest(v)) << n;
    }
    // clang-format off
    const std::pair<double, const char*> cases[] = {
        {-0.0, "0"},         {0.1 + 0.2, "0.30000000000000004"},  {1.0 / 3, "0.3333333333333333"},
        {9999.995, "9999.995"}, {10000, "10000"},                 {100000, "1e+05"},
        {123456, "123456"},  {0.001, "0.001"},                      {1e-5, "1e-05"},
        {-12.34, "-12.34"},  {0.07, "0.07"},                        {1e300, "1e+300"},
    };
    // clang-format on
    for (const auto& [v, text] : cases) {
        EXPECT_EQ(NumberCell(v), text) << v;
        EXPECT_EQ(NumberCell(v), shortest(v)) << v;
    }
}

// Year files the default export cannot take are named with the reason:
// years airbook never opens, names that are no file, and files cut short.
TEST(LedgerExport, FilesLeftOutOrCutShortAreNamed) {
    test::TempDir dir;
    dir.Write("LOGTITLE.LGG", test::LedgerTitlesFile());
    const std::string year = test::LedgerYearFile({test::TrainingFlight()});
    for (const char* name : {"LOG1899.LGG", "LOG1900.LGG", "LOG2100.LGG"}) dir.Write(name, year);
    ASSERT_EQ(::mkdir(dir.File("LOG1990.LGG").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("nowhere", dir.File("LOG1991.LGG").c_str()), 0);
    ASSERT_EQ(::mkfifo(dir.File("LOG1992.LGG").c_str(), 0644), 0);
    dir.Write("LOG1993.LGG", year.substr(0, 171));          // airbook would start a new year
    dir.Write("LOG1994.LGG", year.substr(0, 2 * 86 + 50));  // line 2 read with zeros
    dir.Write("LOG1995.LGG", year.substr(0, 3 * 86 + 10));  // 10 bytes not read
    dir.Write("LOG1996.LGG", year);
    const Outcome r = Ledger(dir, {"export"});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    EXPECT_EQ(
        r.err,
        "airledger: warning: LOG1899.LGG left out: airbook keeps the years 1901 to 2099\n"
        "airledger: warning: LOG1900.LGG left out: airbook keeps the years 1901 to 2099\n"
        "airledger: warning: LOG1990.LGG left out: a folder, not a file\n"
        "airledger: warning: LOG1991.LGG left out: a link to nothing, not a file\n"
        "airledger: warning: LOG1992.LGG left out: a named pipe, not a file\n"
        "airledger: warning: LOG2100.LGG left out: airbook keeps the years 1901 to 2099\n"
        "airledger: warning: LOG1993.LGG holds 171 bytes, less than its header and one line (172): airbook "
        "would start it as a new year\n"
        "airledger: warning: LOG1994.LGG ends inside line 2 (222 bytes): its missing 36 bytes read as zeros\n"
        "airledger: warning: LOG1995.LGG ends with 10 bytes of a record cut short (268 bytes): they are not read\n");
    // The years that could be read are all there, in order; the cut line of
    // 1994 is exported as airbook shows it (its zero bytes are counts of -9).
    std::vector<std::string> years;
    std::istringstream rows(r.out);
    for (std::string row; std::getline(rows, row);) years.push_back(row.substr(0, row.find(',')));
    EXPECT_EQ(years, (std::vector<std::string>{"Year", "1994", "1994", "1995", "1996"}));
}

// A folder whose files cannot be listed is a failure, not an empty table.
// The listing is refused to an unprivileged user; a child process becomes
// one when the tests run as root.
TEST(LedgerExport, AFolderThatCannotBeListedFails) {
    test::TempDir dir;
    dir.Write("LOGTITLE.LGG", test::LedgerTitlesFile());
    dir.Write("LOG1988.LGG", test::ThreeFlightYear());
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0311), 0);  // may be entered, not read
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(99);
        const Outcome r = Ledger(dir, {"export"});
        const std::string report = std::to_string(r.status) + "\n" + r.out + "|" + r.err;
        if (::write(fds[1], report.data(), report.size()) < 0) ::_exit(98);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string report;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod(dir.Path().c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(report, "1\n|airledger: cannot list the files of " + dir.Path() + ": Permission denied\n");
}

TEST(LedgerExport, JsonKeysAreTheHeaderAndNumbersStayNumbers) {
    ExportFolder f;
    const Outcome r = Ledger(f.dir, {"export", "1989", "--format", "json"});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    EXPECT_EQ(r.out,
              "[\n"
              "  {\"Year\": 1989, \"Line\": 1, \"Date\": \"1989-01-03\", \"From\": \"KOAK\", \"To\": \"KSFO\", "
              "\"Remarks\": \"\", "
              "\"Make & Model\": \"\", \"Tail\": \"\", \"LDG\": 1, \"NTLDG\": 0, \"APPR\": 0, \"PIC\": 0.8, "
              "\"SIC\": 0, \"DUAL\": 0, \"CFI\": 0, \"SEL\": 0, \"MEL\": 0, \"SES\": 0, \"MES\": 0, \"HELO\": 0, "
              "\"GLIDER\": 0, \"TURBIN\": 0, \"SIM\": 0, \"DAY\": 0, \"NIGHT\": 0, \"IFR\": 0, \"HOOD\": 0, "
              "\"XC\": 0, \"TT\": 0.8, \"FUEL\": 0, \"MISC\": 0, \"RENTAL\": 0}\n"
              "]\n");
}

TEST(LedgerExport, BlankAndRepeatedTitlesStillNameTheirOwnColumn) {
    test::TempDir dir;
    std::string titles = "Jo Pilot\r\nCFI12345\r\n";
    for (int c = 7; c <= 30; ++c) titles += c == 8 ? "      \r\n" : c == 9 ? "LDG\r\n" : c == 7 ? "LDG\r\n" : "X\r\n";
    dir.Write("LOGTITLE.LGG", titles);
    dir.Write("LOG1988.LGG", test::LedgerYearFile({}));
    const Outcome r = Ledger(dir, {"export"});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find("\r\n")),
              "Year,Line,Date,From,To,Remarks,Make & Model,Tail,LDG,Column 8,LDG (9),X,X (11),X (12),X (13),X (14),X "
              "(15),X (16),"
              "X (17),X (18),X (19),X (20),X (21),X (22),X (23),X (24),X (25),X (26),X (27),X (28),X (29),X (30)");

    // A title that is already the name another column would be given: that
    // column is told apart again, so no JSON key is lost.
    titles = "Jo Pilot\r\nCFI12345\r\nL\r\nL (9)\r\nL\r\n";
    for (int c = 10; c <= 30; ++c) titles += "T" + std::to_string(c) + "\r\n";
    dir.Write("LOGTITLE.LGG", titles);
    dir.Write("LOG1988.LGG", test::LedgerYearFile({test::TrainingFlight()}));
    const Outcome csv = Ledger(dir, {"export"});
    EXPECT_EQ(csv.out.substr(0, csv.out.find(",T10")),
              "Year,Line,Date,From,To,Remarks,Make & Model,Tail,L,L (9),L (9) (9)");
    const Outcome json = Ledger(dir, {"export", "--format", "json"});
    ASSERT_EQ(json.status, ExitOk) << json.err;
    const nlohmann::json rows = nlohmann::json::parse(json.out);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].size(), 32u);
    EXPECT_EQ(rows[0]["L (9) (9)"], 0);
    EXPECT_EQ(rows[0]["L"], 1);
}

// CENTURY.LGG: record 1 carries 1000 hours of total time and 250 of fuel
// forward; record 89 holds 1988 (the year of the printouts); 1987 was never
// written; 1989 has a log but no record yet.
struct TotalsFolder {
    test::TempDir dir;
    TotalsFolder() {
        dir.Write("LOGTITLE.LGG", test::LedgerTitlesFile());
        dir.Write("LOG1988.LGG", test::ThreeFlightYear());
        dir.Write("LOG1989.LGG", test::LedgerYearFile({}));
        auto record = [](std::vector<std::pair<int, std::string>> fields) {
            std::string r(116, '\0');
            for (auto& [column, bytes] : fields)
                r.replace(column <= 27 ? (column - 7) * 4 : 84 + (column - 28) * 8, bytes.size(), bytes);
            return r;
        };
        const std::string carried = record({{27, std::string("\x00\x00\x7a\x8a", 4)},                  // 1000
                                            {28, std::string("\x00\x00\x00\x00\x00\x00\x7a\x88", 8)},  // 250
                                            {31, std::string("\x00\x00\x00\x00\x00\x00\x7a\x88", 8)}});
        const std::string y1988 = record({{7, std::string("\x00\x00\x00\x83", 4)},   // 4
                                          {10, std::string("\x9a\x99\x29\x83", 4)},  // 5.3
                                          {27, std::string("\x9a\x99\x29\x83", 4)},
                                          {28, std::string("\x00\x00\x00\x00\x00\x00\x07\x88", 8)},    // 135
                                          {29, std::string("\x00\x00\x00\x00\x00\x00\x16\x86", 8)},    // 37.5
                                          {31, std::string("\x00\x00\x00\x00\x00\x80\x2c\x88", 8)}});  // 172.5
        dir.Write("CENTURY.LGG", carried + std::string(87 * 116, '\0') + y1988);
    }
};

TEST(LedgerTotals, CarriedForwardEachYearAndLifetimeAsCsv) {
    TotalsFolder f;
    // The hand-made bytes are what they say.
    ASSERT_EQ(MbfSingleValue(reinterpret_cast<const std::uint8_t*>("\x9a\x99\x29\x83")), static_cast<double>(5.3f));
    const Outcome r = Ledger(f.dir, {"totals", "--format", "csv"});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    // clang-format off
    EXPECT_EQ(r.out,
              "Year,LDG,NTLDG,APPR,PIC,SIC,DUAL,CFI,SEL,MEL,SES,MES,HELO,GLIDER,TURBIN,SIM,DAY,NIGHT,IFR,HOOD,XC,TT,"
              "FUEL,MISC,RENTAL,TOTAL$\r\n"
              "Carried forward" + Zeros(20) + ",1000,250,0,0,250\r\n"
              "1988,4,0,0,5.3" + Zeros(16) + ",5.3,135,37.5,0,172.5\r\n"
              "1989" + Zeros(25) + "\r\n"
              "Lifetime,4,0,0,5.3" + Zeros(16) + ",1005.3,385,37.5,0,422.5\r\n");
    // clang-format on
}

// Hours and minutes: a tenth is six minutes; counts and money stay as
// they are.
TEST(LedgerTotals, HoursAsHoursAndMinutes) {
    TotalsFolder f;
    const Outcome r = Ledger(f.dir, {"totals", "--format", "csv", "--time", "hhmm"});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    std::string zeros;
    for (int i = 0; i < 16; ++i) zeros += ",0:00";
    EXPECT_NE(r.out.find("\r\n1988,4,0,0,5:18" + zeros + ",5:18,135,37.5,0,172.5\r\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\r\nLifetime,4,0,0,5:18" + zeros + ",1005:18,385,37.5,0,422.5\r\n"), std::string::npos)
        << r.out;
    const Outcome text = Ledger(f.dir, {"totals", "--time", "hhmm"});
    EXPECT_NE(text.out.find("\nLifetime          1005:18    385.00"), std::string::npos) << text.out;
}

// Carried-forward totals from a paper log kept in hours and minutes are no
// tenths: the minutes come from the value itself, and decimal rounds halves
// the same way whatever the binary fraction. A damaged value prints as a
// large number, never as an overflow.
TEST(LedgerTotals, CarriedForwardValuesThatAreNoTenths) {
    test::TempDir dir;
    dir.Write("LOGTITLE.LGG", test::LedgerTitlesFile());
    ColumnTotals carried{};
    carried[10] = 1.25;
    carried[11] = 12.05;
    carried[12] = 0.04;
    carried[13] = 1.7e38;
    dir.Write("CENTURY.LGG", BuildCenturyRecord(carried, 0));
    struct Case {
        const char* time;
        const char* row;
    } const cases[] = {
        {"hhmm", "Carried forward,0,0,0,1:15,12:03,0:02,16666666666666:40"},
        {"decimal", "Carried forward,0,0,0,1.3,12.1,0,1e+14,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        const Outcome r = Ledger(dir, {"totals", "--format", "csv", "--time", c.time});
        ASSERT_EQ(r.status, ExitOk) << r.err;
        EXPECT_NE(r.out.find(std::string("\r\n") + c.row), std::string::npos) << r.out;
    }
    EXPECT_EQ(HoursText(-1.25, TimeFormat::HoursMinutes), "-1:15");
    EXPECT_EQ(HoursText(-1e300, TimeFormat::Decimal), "-100000000000000.0");
}

TEST(LedgerTotals, TextTableInBlocksThatFitEightyColumns) {
    TotalsFolder f;
    const Outcome r = Ledger(f.dir, {"totals"});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    const char* const want =
        "                      LDG     NTLDG      APPR       PIC       SIC\n"
        "Carried forward         0         0         0       0.0       0.0\n"
        "1988                    4         0         0       5.3       0.0\n"
        "1989                    0         0         0       0.0       0.0\n"
        "Lifetime                4         0         0       5.3       0.0\n"
        "\n"
        "                     DUAL       CFI       SEL       MEL       SES\n"
        "Carried forward       0.0       0.0       0.0       0.0       0.0\n"
        "1988                  0.0       0.0       0.0       0.0       0.0\n"
        "1989                  0.0       0.0       0.0       0.0       0.0\n"
        "Lifetime              0.0       0.0       0.0       0.0       0.0\n"
        "\n"
        "                      MES      HELO    GLIDER    TURBIN       SIM\n"
        "Carried forward       0.0       0.0       0.0       0.0       0.0\n"
        "1988                  0.0       0.0       0.0       0.0       0.0\n"
        "1989                  0.0       0.0       0.0       0.0       0.0\n"
        "Lifetime              0.0       0.0       0.0       0.0       0.0\n"
        "\n"
        "                      DAY     NIGHT       IFR      HOOD        XC\n"
        "Carried forward       0.0       0.0       0.0       0.0       0.0\n"
        "1988                  0.0       0.0       0.0       0.0       0.0\n"
        "1989                  0.0       0.0       0.0       0.0       0.0\n"
        "Lifetime              0.0       0.0       0.0       0.0       0.0\n"
        "\n"
        "                       TT      FUEL      MISC    RENTAL    TOTAL$\n"
        "Carried forward    1000.0    250.00      0.00      0.00    250.00\n"
        "1988                  5.3    135.00     37.50      0.00    172.50\n"
        "1989                  0.0      0.00      0.00      0.00      0.00\n"
        "Lifetime           1005.3    385.00     37.50      0.00    422.50\n";
    EXPECT_EQ(r.out, want);
}

// The lifetime row is what airbook's own totals page prints for the year
// once it is saved: the same records through the same reader.
TEST(LedgerTotals, LifetimeAgreesWithTheTotalsPageOfAirbook) {
    TotalsFolder f;
    const std::string page = test::AirbookPrintout(test::ThreeFlightYear(), f.dir.Read("CENTURY.LGG").value());
    const Outcome r = Ledger(f.dir, {"totals", "--format", "csv"});
    EXPECT_NE(page.find("27.- TT     =          5.3           5.3           1005.3"), std::string::npos) << page;
    EXPECT_NE(page.find("31.- TOTAL$ = $    172.5.+  $    172.5.+     $    422.5.+"), std::string::npos) << page;
    EXPECT_NE(r.out.find("Lifetime,4,0,0,5.3" + Zeros(16) + ",1005.3,"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace air::ledger
