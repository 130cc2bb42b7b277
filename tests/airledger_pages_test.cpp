// The logbook pages end to end: a year of 20 flights and a CENTURY.LGG
// with totals carried into it, drawn by airledger pages and read back with
// pdftotext (poppler-utils, which ./test installs). Every page's three
// total rows are checked against sums made here from the fixture's own
// numbers, in both layouts, in decimal hours and in hours and minutes.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "airledger/cli/command_line.h"
#include "airledger/out/logbook_pages.h"
#include "centlog.h"
#include "support/airledger_fixtures.h"
#include "support/scripted_machine.h"

extern char** environ;

namespace air::ledger {
namespace {

using Outcome = test::LedgerOutcome;

// Tenths of an hour (or whole counts) per log column, 7 to 27.
using Tenths = std::array<long, 28>;

constexpr int Flights = 20;

// Flight i: 1 + i%3 landings, i%2 of them at night, 0.5 + i/10 hours of
// PIC and total time in the SEL column (even i) or the MEL column (odd i),
// i%4 tenths of night, i%3 of IFR, and dual on every fifth flight.
Tenths FlightValues(int i) {
    Tenths t{};
    t[7] = 1 + i % 3;
    t[8] = i % 2;
    t[10] = 5 + i;
    t[i % 2 == 0 ? 14 : 15] = 5 + i;
    t[23] = i % 4;
    t[24] = i % 3;
    if (i % 5 == 0) t[12] = 5 + i;
    t[27] = 5 + i;
    return t;
}

// Carried forward (record 1) and 1987 (record 88), in the same units.
Tenths Carried() {
    Tenths t{};
    t[7] = 430;     // 400 + 30 landings
    t[8] = 53;      // 50 + 3 at night
    t[10] = 9505;   // 900 + 50.5 hours of PIC
    t[12] = 1000;   // 100 dual
    t[14] = 7505;   // 700 + 50.5 SEL
    t[15] = 3000;   // 300 MEL
    t[23] = 825;    // 80 + 2.5 night
    t[24] = 200;    // 20 IFR
    t[27] = 10505;  // 1000 + 50.5 total
    return t;
}

struct PagesFolder {
    test::TempDir dir;
    // `firstRemarks`: the remarks of the year's first line (19 bytes of CP437).
    explicit PagesFolder(const std::string& firstRemarks = "") {
        dir.Write("LOGTITLE.LGG", test::LedgerTitlesFile());
        std::vector<test::FixtureLine> lines;
        for (int i = 0; i < Flights; ++i) {
            const Tenths t = FlightValues(i);
            char date[6];
            std::snprintf(date, sizeof date, "%02d/%02d", 1 + i / 10, 1 + i % 10);
            test::FixtureLine l = test::Flight(date, "KSFO    ", "KOAK    ");
            l.makeModel = "C172___";
            l.tail = "N1234";
            for (int c = 7; c <= 9; ++c)
                l.counts[c - 7] = static_cast<unsigned char>(10 + t[static_cast<std::size_t>(c)]);
            for (int c = 10; c <= 26; ++c)
                l.tenths[c - 10] = static_cast<unsigned char>(100 + t[static_cast<std::size_t>(c)]);
            l.totalTenths = static_cast<int>(t[27]);
            if (i == 0 && !firstRemarks.empty()) l.remarks = firstRemarks;
            lines.push_back(l);
        }
        dir.Write("LOG1988.LGG", test::LedgerYearFile(lines, 301, Flights));
        auto record = [](std::vector<std::pair<int, double>> fields) {
            ColumnTotals totals{};
            for (auto [c, v] : fields) totals[static_cast<std::size_t>(c)] = v;
            return BuildCenturyRecord(totals, 0);
        };
        const std::string carried =
            record({{7, 400}, {8, 50}, {10, 900}, {12, 100}, {14, 700}, {15, 300}, {23, 80}, {24, 20}, {27, 1000}});
        const std::string y1987 = record({{7, 30}, {8, 3}, {10, 50.5}, {14, 50.5}, {23, 2.5}, {27, 50.5}});
        dir.Write("CENTURY.LGG", carried + std::string(86 * 116, '\0') + y1987);
    }
};

int RunProgram(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// The text of each page of the PDF, as pdftotext -layout lays it out.
std::vector<std::string> PageTexts(const test::TempDir& dir, const std::string& pdf) {
    EXPECT_EQ(RunProgram({"pdftotext", "-layout", dir.File(pdf), dir.File("pages.txt")}), 0)
        << "pdftotext (poppler-utils) is needed";
    std::string text = dir.Read("pages.txt").value_or("");
    std::vector<std::string> pages(1);
    for (char c : text) {
        if (c == '\f') pages.emplace_back();
        else pages.back() += c;
    }
    if (pages.back().find_first_not_of(" \n") == std::string::npos) pages.pop_back();
    return pages;
}

// The numbers on the page's row that starts with `label`.
std::vector<std::string> TotalRow(const std::string& page, const std::string& label) {
    std::istringstream in(page);
    for (std::string line; std::getline(in, line);) {
        const std::size_t at = line.find(label);
        if (at == std::string::npos) continue;
        const std::string rest = line.substr(at + label.size());
        std::vector<std::string> numbers;
        const std::regex number(R"(-?\d+(\.\d|:\d\d)?)");
        for (std::sregex_iterator it(rest.begin(), rest.end(), number), end; it != end; ++it)
            numbers.push_back(it->str());
        return numbers;
    }
    return {};
}

// The numbers of a layout's columns for given log-column values.
using Layout = std::vector<std::pair<bool, std::function<long(const Tenths&)>>>;  // hours?, value

Layout Easa() {
    return {
        {true, [](const Tenths& t) { return t[14] + t[16]; }},  // SP SE
        {true, [](const Tenths& t) { return t[15] + t[17]; }},  // SP ME
        {true, [](const Tenths& t) { return t[27]; }},          // total time
        {false, [](const Tenths& t) { return t[7] - t[8]; }},   // day landings
        {false, [](const Tenths& t) { return t[8]; }},          // night landings
        {true, [](const Tenths& t) { return t[23]; }},          // night
        {true, [](const Tenths& t) { return t[24]; }},          // IFR
        {true, [](const Tenths& t) { return t[10]; }},          // PIC
        {true, [](const Tenths& t) { return t[11]; }},          // co-pilot
        {true, [](const Tenths& t) { return t[12]; }},          // dual
        {true, [](const Tenths& t) { return t[13]; }},          // instructor
        {true, [](const Tenths& t) { return t[21]; }},          // FSTD
    };
}

Layout Faa() {
    Layout l;
    for (int c = 7; c <= 27; ++c) l.push_back({c > 9, [c](const Tenths& t) { return t[static_cast<std::size_t>(c)]; }});
    return l;
}

std::string Shown(bool hours, long value, bool minutes) {
    if (!hours) return std::to_string(value);
    if (minutes) {
        const long m = value * 6;
        char buf[32];
        std::snprintf(buf, sizeof buf, "%ld:%02ld", m / 60, m % 60);
        return buf;
    }
    return std::to_string(value / 10) + "." + std::to_string(value % 10);
}

void CheckEveryPage(const std::string& layoutName, const Layout& layout, bool minutes) {
    SCOPED_TRACE(layoutName + (minutes ? " hh:mm" : " decimal"));
    PagesFolder f;
    const Outcome r = test::RunLedgerOn(
        f.dir, {"pages", "--layout", layoutName, "--time", minutes ? "hhmm" : "decimal", "-o", f.dir.File("p.pdf")});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> pages = PageTexts(f.dir, "p.pdf");
    ASSERT_EQ(pages.size(), 2u);  // 18 lines, then 2
    Tenths previous = Carried();
    int line = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        EXPECT_TRUE(std::regex_search(pages[p], std::regex("PILOT LOGBOOK +Jo Pilot +CFI12345 +567890 +1988")))
            << pages[p];
        EXPECT_NE(pages[p].find("page " + std::to_string(p + 1) + " of 2"), std::string::npos);
        EXPECT_NE(pages[p].find("Pilot's signature"), std::string::npos);
        Tenths sums{};
        for (int k = 0; k < 18 && line < Flights; ++k, ++line) {
            const Tenths t = FlightValues(line);
            for (std::size_t c = 7; c <= 27; ++c) sums[c] += t[c];
        }
        std::vector<std::string> thisPage, before, total;
        for (const auto& [hours, value] : layout) {
            thisPage.push_back(Shown(hours, value(sums), minutes));
            before.push_back(Shown(hours, value(previous), minutes));
            Tenths all{};
            for (std::size_t c = 7; c <= 27; ++c) all[c] = sums[c] + previous[c];
            total.push_back(Shown(hours, value(all), minutes));
        }
        EXPECT_EQ(TotalRow(pages[p], "Total this page"), thisPage);
        EXPECT_EQ(TotalRow(pages[p], "Total from previous pages"), before);
        EXPECT_EQ(TotalRow(pages[p], "Total time"), total);
        for (std::size_t c = 7; c <= 27; ++c) previous[c] += sums[c];
    }
}

TEST(LedgerPages, EasaPageTotalsAgreeWithTheLog) {
    CheckEveryPage("easa", Easa(), false);
    CheckEveryPage("easa", Easa(), true);
}

TEST(LedgerPages, FaaPageTotalsAgreeWithTheLog) { CheckEveryPage("faa", Faa(), false); }

TEST(LedgerPages, LinesAndHeadingsOfAPage) {
    PagesFolder f;
    ASSERT_EQ(test::RunLedgerOn(f.dir, {"pages", "--lines", "5", "-o", f.dir.File("p.pdf")}).status, ExitOk);
    const std::vector<std::string> pages = PageTexts(f.dir, "p.pdf");
    ASSERT_EQ(pages.size(), 4u);
    // The first line of the year: 01/01/88 (day first) from KSFO to KOAK in
    // the C172 N1234, 0.5 SE, total and PIC, one landing by day.
    std::regex first(R"(01/01/88 +KSFO +KOAK +C172 +N1234 +0\.5 +0\.5 +1 +0\.5)");
    EXPECT_TRUE(std::regex_search(pages[0], first)) << pages[0];
    for (const char* heading : {"Date", "Dep.", "Arr.", "place", "Type", "Registr.", "Total", "Name", "of PIC", "Dual",
                                "Instructor", "FSTD", "Remarks", "and endorsements"})
        EXPECT_NE(pages[0].find(heading), std::string::npos) << heading;
}

// The darkest pixel of the rows `top` to `bottom` (points from the top of
// the page) at `x` points across, of page `page` as pdftoppm draws it at
// two pixels a point in grey.
int DarkestAt(const test::TempDir& dir, const std::string& pdf, int page, double x, double top, double bottom) {
    const std::string n = std::to_string(page);
    EXPECT_EQ(RunProgram(
                  {"pdftoppm", "-f", n, "-l", n, "-r", "144", "-gray", "-singlefile", dir.File(pdf), dir.File("page")}),
              0)
        << "pdftoppm (poppler-utils) is needed";
    const std::string image = dir.Read("page.pgm").value_or("");
    std::istringstream in(image);
    std::string magic;
    int width = 0, height = 0, depth = 0;
    in >> magic >> width >> height >> depth;
    const std::size_t start = static_cast<std::size_t>(in.tellg()) + 1;
    if (magic != "P5" || depth != 255 || image.size() < start + static_cast<std::size_t>(width) * height) {
        ADD_FAILURE() << "pdftoppm gave no grey image";
        return 0;
    }
    int darkest = 255;
    for (int row = static_cast<int>(top * 2); row <= static_cast<int>(bottom * 2) && row < height; ++row)
        darkest = std::min(
            darkest, static_cast<int>(static_cast<unsigned char>(
                         image[start + static_cast<std::size_t>(row) * width + static_cast<std::size_t>(x * 2)])));
    return darkest;
}

// Every page has the line for the pilot's signature, the first and the last
// included: a rule from right of "Pilot's signature" to the right margin,
// under its baseline (18 lines a page: 409 points from the top).
TEST(LedgerPages, EveryPageHasItsSignatureLine) {
    PagesFolder f;
    ASSERT_EQ(test::RunLedgerOn(f.dir, {"pages", "-o", f.dir.File("p.pdf")}).status, ExitOk);
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        for (double x : {520.0, 650.0, 800.0}) EXPECT_LT(DarkestAt(f.dir, "p.pdf", page, x, 408, 412), 128) << x;
        EXPECT_EQ(DarkestAt(f.dir, "p.pdf", page, 650, 400, 406), 255);  // clear above it
    }
}

// A remark outside ASCII is drawn as its letters, and every other cell as
// before: letters of Latin-1 by airledger's own writer, a Greek letter or a
// line of a box (outside the font's WinAnsi encoding) through cairo.
TEST(LedgerPages, ARemarkOutsideAsciiIsDrawnAsItsLetters) {
    const std::pair<const char*, const char*> remarks[] = {
        {"CAF\x82 STOP \x9c 3______", "CAF\xc3\xa9 STOP \xc2\xa3 3"},
        {"CAF\x82 \xea \xc4 3_________", "CAF\xc3\xa9 \xce\xa9 \xe2\x94\x80 3"},
    };
    for (const auto& [cp437, utf8] : remarks) {
        SCOPED_TRACE(utf8);
        PagesFolder f(cp437);
        ASSERT_EQ(test::RunLedgerOn(f.dir, {"pages", "-o", f.dir.File("p.pdf")}).status, ExitOk);
        const std::vector<std::string> pages = PageTexts(f.dir, "p.pdf");
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_TRUE(
            std::regex_search(pages[0], std::regex(R"(01/01/88 +KSFO +KOAK +C172 +N1234 +0\.5 +0\.5 +1 +0\.5)")))
            << pages[0];
        EXPECT_NE(pages[0].find(utf8), std::string::npos) << pages[0];
    }
}

// A year without its file ends the run before any page, with nothing
// written and, under the leak checker of the test build, nothing of the
// PDF being drawn (surface, drawing, font face) left behind.
TEST(LedgerPages, AYearWithoutItsFileEndsTheRunLeavingNothing) {
    PagesFolder f;
    const Outcome r = test::RunLedgerOn(f.dir, {"pages", "1988", "1990", "-o", f.dir.File("p.pdf")});
    EXPECT_EQ(r.status, ExitFailed);
    EXPECT_EQ(r.err, "airledger: no LOG1990.LGG in " + f.dir.Path() + "\n");
    EXPECT_FALSE(f.dir.Exists("p.pdf"));
}

}  // namespace
}  // namespace air::ledger

namespace air::ledger {
namespace {

// Two years of few lines: 1987 a flight and a helicopter flight, its
// century record 10 hours above its lines (a stale record); 1988 a
// flight and a session in a training device with instruction.
struct TwoYearFolder {
    test::TempDir dir;
    TwoYearFolder() {
        dir.Write("LOGTITLE.LGG", test::LedgerTitlesFile());
        dir.Write("LOG1987.LGG", test::LedgerYearFile(
                                     {
                                         test::Logged("05/01", "C172", {{7, 1}, {10, 1.0}, {14, 1.0}, {27, 1.0}}),
                                         test::Logged("05/02", "R22", {{7, 2}, {10, 0.7}, {18, 0.7}, {27, 0.7}}),
                                     },
                                     301, 2));
        test::FixtureLine device = test::Logged("03/01", "FNPT2", {{12, 1.5}, {21, 1.5}, {27, 1.5}}, "ILS");
        device.tail = "UK123";
        dir.Write("LOG1988.LGG",
                  test::LedgerYearFile(
                      {test::Logged("02/01", "C172", {{7, 3}, {10, 1.2}, {14, 1.2}, {27, 1.2}}), device}, 301, 2));
        ColumnTotals carried{}, stale{};
        carried[27] = 100;
        carried[10] = 100;
        stale[27] = 11.7;  // the lines hold 1.7
        stale[10] = 11.7;
        stale[7] = 3;
        stale[14] = 1.0;
        stale[18] = 0.7;
        dir.Write("CENTURY.LGG",
                  BuildCenturyRecord(carried, 0) + std::string(86 * 116, '\0') + BuildCenturyRecord(stale, 0));
    }
};

// AMC1 FCL.050 (a)(2) and (a)(3): the time of flight and the FSTD session
// kept apart; every page follows from the page before across the years;
// the page numbers run on through the book.
TEST(LedgerPages, EachPageFollowsFromThePageBeforeAcrossTheYears) {
    TwoYearFolder f;
    const Outcome r = test::RunLedgerOn(f.dir, {"pages", "1987", "1988", "-o", f.dir.File("p.pdf")});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    EXPECT_EQ(r.err,
              "airledger: warning: 1987: CENTURY.LGG record 88 does not equal the year's totals: PIC 11.7 in the "
              "record, 1.7 in the log; TT 11.7 in the record, 1.7 in the log; the pages carry the year's lines on\n");
    const std::vector<std::string> pages = PageTexts(f.dir, "p.pdf");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(std::regex_search(pages[0], std::regex("1987 +page 1 of 2"))) << pages[0];
    EXPECT_TRUE(std::regex_search(pages[1], std::regex("1988 +page 2 of 2"))) << pages[1];
    // SP SE, SP ME, total, day and night landings, night, IFR, PIC,
    // co-pilot, dual, instructor, FSTD time.
    using Row = std::vector<std::string>;
    EXPECT_EQ(TotalRow(pages[0], "Total this page"),
              (Row{"1.7", "0.0", "1.7", "3", "0", "0.0", "0.0", "1.7", "0.0", "0.0", "0.0", "0.0"}));
    EXPECT_EQ(TotalRow(pages[0], "Total time"),
              (Row{"1.7", "0.0", "101.7", "3", "0", "0.0", "0.0", "101.7", "0.0", "0.0", "0.0", "0.0"}));
    EXPECT_EQ(TotalRow(pages[1], "Total from previous pages"), TotalRow(pages[0], "Total time"));
    // The session: no time of flight and no dual, its date and device in
    // the FSTD columns, its instruction in the remarks.
    EXPECT_EQ(TotalRow(pages[1], "Total this page"),
              (Row{"1.2", "0.0", "1.2", "3", "0", "0.0", "0.0", "1.2", "0.0", "0.0", "0.0", "1.5"}));
    EXPECT_TRUE(std::regex_search(pages[1], std::regex(R"(01/03/88 +FNPT2 UK123 +1\.5 +ILS FSTD instruction 1\.5)")))
        << pages[1];
    // The helicopter's time is single-pilot single-engine time.
    EXPECT_TRUE(std::regex_search(pages[0], std::regex(R"(02/05/87 +KPAO +KPAO +R22 +0\.7 +0\.7 +2 +0\.7)")))
        << pages[0];
}

}  // namespace
}  // namespace air::ledger
