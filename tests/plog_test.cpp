// The print job and the printed pages: the fixed-width number formats, the
// spool lines, and whole LPT1 byte streams of listings and totals pages
// compared with streams put together here from the page layout.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "airbook/airbook.h"
#include "airbook/plog.h"
#include "column_layout.h"
#include "support/scripted_machine.h"
#include "support/year_fixture.h"
#include "year_record.h"

namespace air {
namespace {

const std::string CrLf = "\r\n";

std::string Padded(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

std::string Printf(const char* format, double x) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, x);
    return buf;
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Whole streams are long: on a difference, show where it starts.
testing::AssertionResult SameBytes(const std::string& got, const std::string& want) {
    if (got == want) return testing::AssertionSuccess();
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    const std::size_t from = i < 40 ? 0 : i - 40;
    return testing::AssertionFailure() << "streams differ at byte " << i << " (got " << got.size() << " bytes, want "
                                       << want.size() << ")\n got: " << testing::PrintToString(got.substr(from, 100))
                                       << "\nwant: " << testing::PrintToString(want.substr(from, 100));
}

// Titles of columns 7 to 30.
const char* const kTitles[] = {"LDG",   "NTLDG", "APPR", "PIC",  "SIC",    "DUAL",   "CFI",  "SEL",
                               "MEL",   "SES",   "MES",  "HELO", "GLIDER", "TURBIN", "SIM",  "DAY",
                               "NIGHT", "IFR",   "HOOD", "XC",   "TT",     "FUEL",   "MISC", "RENTAL"};

// One entry line: the text columns and any numeric cells as they are typed.
struct Entry {
    std::string date = "07/22", from = "KSFO____", to = "KLAX____", remarks = "___________________";
    std::string makeModel = "_______", tail = "_____";
    std::vector<std::pair<int, std::string>> cells;
};

std::string MakeLine(const Entry& e) {
    const ColumnLayout& layout = BuildColumnLayout();
    std::string line = MakeBlankLine();
    auto put = [&](int c, const std::string& text) {
        ASSERT_EQ(text.size(), static_cast<std::size_t>(layout[c].width)) << "column " << c;
        line.replace(static_cast<std::size_t>(layout[c].start - 1), text.size(), text);
    };
    put(1, e.date);
    put(2, e.from);
    put(3, e.to);
    put(4, e.remarks);
    put(5, e.makeModel);
    put(6, e.tail);
    for (const auto& [c, text] : e.cells) put(c, text);
    return line;
}

// The hours cells of a blank line as a spool line shows them, columns 7 to
// 26: two blanks for a count, " . " for hours, one blank between.
std::string BlankHoursCells() { return Repeat("   ", 3) + Repeat(" .  ", 16) + " . "; }

struct Bench {
    test::ScriptedMachine m;
    Airbook ab{m.machine};
    Selection sel;

    Bench() {
        ab.log.yearText = "1988";
        for (int c = FirstNumericColumn; c <= LastColumn; ++c)
            ab.columnTitle[static_cast<std::size_t>(c)] = Padded(kTitles[c - FirstNumericColumn], 6);
        ab.columnTitle[31] = "TOTAL$";
        ab.headingLine = MakeHeadingLine(ab.columnTitle);
        ab.blankLine = MakeBlankLine();
        ab.endMarkerLine = MakeEndMarkerLine();
        ab.selectPrefix = MakeSelectPrefix();
        ab.log.lines.assign(EndMarkerLineNumber + 1, ab.blankLine);
        ab.Line(EndMarkerLineNumber) = ab.endMarkerLine;
        ab.log.ownerName = Padded("Jo Pilot", 19);
        ab.log.ownerId = Padded("CFI1234567", 16);
        sel.mode = Selection::Mode::Print;
        SetMarks({});
    }

    // Marks columns (7 to 26) and builds the marks line the dialog would.
    void SetMarks(const std::vector<int>& columns) {
        for (auto& mark : ab.sums.marks) mark.clear();
        for (int c : columns) ab.sums.marks[static_cast<std::size_t>(c)] = "*";
        sel.selectionMarksLine = MarksLine(columns);
    }

    static std::string MarksLine(const std::vector<int>& columns) {
        std::string line = std::string(25, ' ') + "Select on sub-fields(*)------>>>|";
        for (int c = FirstNumericColumn; c <= LastTenthsColumn; ++c) {
            const bool marked = std::find(columns.begin(), columns.end(), c) != columns.end();
            line += (marked ? "*" : " ") + std::string(c <= 9 ? 1 : 2, ' ') + "|";
        }
        return line;
    }

    void Put(int n, const Entry& e) { ab.Line(n) = MakeLine(e); }

    void Print(int first, int last) {
        sel.firstLine = first;
        sel.lastLine = last;
        PrintJob(ab, sel);
    }
};

// --- Pages as the layout describes them ------------------------------------

// clang-format off
const std::string kTitleLine = "1988 TALLYWINGS AIRLEDGER \x94\x0f" "Copyright (C) AirLedger developers\x92";
const std::string kOwnerLine = "\x8e" "Jo Pilot           \x94   CFI1234567      ";
// clang-format on

std::string HoursHeadingText() {
    std::string h =
        "\x8f"
        "DATE | FROM   |   TO   |REMARKS            |        TAIL#|";
    for (int c = 7; c <= 26; ++c) h += Padded(kTitles[c - 7], 6).substr(0, c <= 9 ? 2 : 3) + (c < 26 ? "|" : "");
    return h;
}

std::string CostHeadingText() { return "DATE | FROM   |   TO   | TT |FUEL |MISC |RENTA|$COST | $ YTD-COST| $COST/HR"; }

std::string SignatureBlock(const std::string& date = "07-22-1988") {
    return Repeat(CrLf, 4) + std::string(28, '_') + "  " + std::string(28, '_') + CrLf + "\x92\x9b\x34Signature" +
           std::string(20, ' ') + "cfi\x9b\x35" + std::string(17, ' ') + "\x8e" + date + "\x8c\x9b\x40";
}

std::string Listing(const std::string& name, const std::string& heading, const std::string& marks,
                    const std::vector<std::string>& lines) {
    std::string out = "\x9b\x40";
    std::size_t next = 0;
    for (int page = 1;; ++page) {
        out += (name == "COST" ? std::string(60, ' ') : "") + name + " Page - " + std::to_string(page) + " -" + CrLf;
        out += CrLf + kTitleLine + CrLf + CrLf + kOwnerLine + CrLf + CrLf + heading + CrLf;
        std::size_t onPage = 0;
        for (; onPage < 49 && next < lines.size(); ++onPage) out += lines[next++] + CrLf;
        out += heading + CrLf + marks + CrLf + SignatureBlock();
        if (onPage < 49) return out;
    }
}

struct Totals {
    std::string first = "07/22", last = "07/22", makeModel = "_____", tail = "_____";
    ColumnTotals page{}, year{}, prior{};
    std::vector<int> marked;
};

std::string TotalsPage(const Totals& t) {
    std::string out = "\x9b\x40";
    out += std::string(25, ' ') +
           "\x8e"
           "TOTALS 1988" +
           CrLf + CrLf + "  " + kTitleLine + CrLf + CrLf + kOwnerLine + CrLf + CrLf;
    out +=
        "   From:" + t.first + " to " + t.last + " on Make & Model " + t.makeModel + "  Tail #" + t.tail + CrLf + CrLf;
    out += "  \x8fSelective Sums only for view year 1988\x92" + CrLf;
    out += "      Col                Page(s)      1988 YTD   Lifetime (1901-1988)" + CrLf;
    auto title = [](int k) { return k == 31 ? std::string("TOTAL$") : Padded(kTitles[k - 7], 6); };
    auto at = [](const ColumnTotals& v, int k) { return v[static_cast<std::size_t>(k)]; };
    for (int k = 7; k <= 27; ++k) {
        const bool marked = std::find(t.marked.begin(), t.marked.end(), k) != t.marked.end();
        out += std::string(5, ' ') + (marked ? "*" : " ") + Printf("%2.0f.- ", k) + title(k) + " = " +
               Printf("%12.1f", at(t.page, k)) + "  " + Printf("%12.1f", at(t.year, k)) + "     " +
               Printf("%12.1f", at(t.year, k) + at(t.prior, k)) + CrLf;
    }
    out += std::string(70, '-') + " Expenses" + CrLf;
    for (int k = 28; k <= 31; ++k) {
        out += std::string(6, ' ') + Printf("%2.0f.- ", k) + title(k) + " = " + Printf("$%9.10g.+", at(t.page, k)) +
               "  " + Printf("$%9.10g.+", at(t.year, k)) + "     " +
               Printf("$%9.10g.+", at(t.year, k) + at(t.prior, k)) + CrLf;
    }
    return out + SignatureBlock();
}

// --- The fixed-width texts -------------------------------------------------

TEST(PrintTexts, NumberFormatsOfTheListingsAndTheTotalsPage) {
    struct Case {
        const char* what;
        std::string got, want;
    };
    // clang-format off
    const Case cases[] = {
        {"cost per hour 23", CostPerHourText(23), "     23.00"},
        {"cost per hour 7.5", CostPerHourText(7.5f), "      7.50"},
        {"cents are cut, not rounded", CostPerHourText(123.456f), "    123.45"},
        {"one cent", CostPerHourText(4.01f), "      4.01"},
        {"no hours or no cost", CostPerHourText(0), "  *****.**"},
        {"negative cost per hour", CostPerHourText(-23.5f), "    -23.50"},
        {"negative below one", CostPerHourText(-0.5f), "     -0.50"},
        {"negative that rounds to nothing", CostPerHourText(-0.001f), "      0.00"},
        {"hours 12.3", HoursTotalText(12.3), "        12.3"},
        {"hours 0", HoursTotalText(0), "         0.0"},
        {"just below a whole hour", HoursTotalText(0.7 + 0.2 + 0.1), "         1.0"},
        {"hours 12.04", HoursTotalText(12.04), "        12.0"},
        {"tenths carry into the hour", HoursTotalText(12.96), "        13.0"},
        {"big total", HoursTotalText(99999.9), "     99999.9"},
        {"negative hours", HoursTotalText(-1.3), "        -1.3"},
        {"negative below one hour", HoursTotalText(-0.3), "        -0.3"},
        {"negative that carries", HoursTotalText(-12.96), "       -13.0"},
        {"negative that rounds to nothing", HoursTotalText(-0.04), "         0.0"},
        {"money 57.5", MoneyTotalText(57.5), "$     57.5.+"},
        {"money 1234.56", MoneyTotalText(1234.56), "$  1234.56.+"},
        {"money 0", MoneyTotalText(0), "$        0.+"},
        {"money negative", MoneyTotalText(-12.5), "$    -12.5.+"},
        {"line cost", LineCostText(57.5f), "  57.5"},
        {"line cost keeps its last characters", LineCostText(12345.5f), "2345.5"},
        {"running cost", RunningCostText(157.5), "     157.5"},
        {"column label 7", ColumnLabel(7), " 7.- "},
        {"column label 10", ColumnLabel(10), "10.- "},
        {"column label 31", ColumnLabel(31), "31.- "},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(PrintTexts, FixedLinesOfThePages) {
    Bench b;
    EXPECT_EQ(TitleLine("1988"), kTitleLine);
    EXPECT_LE(TitleLine("1988").size(), 78u);
    EXPECT_EQ(OwnerLine(b.ab.log.ownerName, b.ab.log.ownerId), kOwnerLine);
    EXPECT_EQ(HoursHeading(b.ab.headingLine), HoursHeadingText());
    EXPECT_EQ(HoursHeading(b.ab.headingLine).size(), 135u);
    EXPECT_EQ(CostHeading(b.ab.headingLine), CostHeadingText());
    EXPECT_EQ(CostHeading(b.ab.headingLine).size(), 75u);
    EXPECT_EQ(PageNumberLine("HOURS", 1), "HOURS Page - 1 -");
    EXPECT_EQ(PageNumberLine("COST", 1), std::string(60, ' ') + "COST Page - 1 -");
    EXPECT_EQ(PageNumberLine("HOURS", 12), "HOURS Page - 12 -");
    const std::string signature = SignatureLine("07-22-1988");
    EXPECT_EQ(signature.substr(32, 3), "cfi");  // the 33rd byte
    EXPECT_EQ(signature[54], '\x8e');           // the 55th
    EXPECT_EQ(Repeat(CrLf, 4) + std::string(28, '_') + "  " + std::string(28, '_') + CrLf + signature,
              SignatureBlock());
}

TEST(PrintTexts, FromLineNamesTheRangeAndTheFilters) {
    EXPECT_EQ(FromLine("07/01", "08/15", "_____", "_____"),
              "   From:07/01 to 08/15 on Make & Model _____  Tail #_____");
    EXPECT_EQ(FromLine("07/01", "08/15", "PA28-181", "N12"),
              "   From:07/01 to 08/15 on Make & Model PA28-  Tail #N12__");
    EXPECT_EQ(FromLine("  / 7", "xxxxx", "C", "N123456"), "   From:  / 7 to xxxxx on Make & Model C____  Tail #N1234");
}

TEST(PrintTexts, SpoolLinesOfOneEntry) {
    Entry e;
    e.remarks = "Checkride          ";
    e.makeModel = "PA28-18";
    e.tail = "N123A";
    e.cells = {{7, " 2"},    {9, " 1"},     {10, "1.5"},   {26, "0.3"},
               {27, " 2.5"}, {28, "   45"}, {29, " 12.5"}, {30, "    0"}};
    const std::string line = MakeLine(e);
    const LineCosts costs = CostsOfLine(line);
    EXPECT_EQ(costs.lineCost, 57.5f);
    EXPECT_EQ(costs.costPerHour, 23.0f);

    const std::string hours = HoursSpoolLine(line);
    EXPECT_EQ(hours,
              "07/22|KSFO____|KLAX____|Checkride          |PA28-18|N123A| 2     1 1.5 " + Repeat(" .  ", 15) + "0.3");
    EXPECT_EQ(hours.size(), 134u);
    // The example of a line whose running cost was 100 before it.
    const std::string cost = CostSpoolLine(line, costs, 157.5);
    EXPECT_EQ(cost, "07/22|KSFO____|KLAX____| 2.5    45  12.5     0   57.5      157.5      23.00");
    EXPECT_EQ(cost.size(), 75u);

    // A counted placeholder line: the blank first character of its date
    // becomes "_"; no hours and no cost give the starred cost per hour.
    const std::string placeholder = MakePlaceholderLine(7);
    EXPECT_EQ(HoursSpoolLine(placeholder),
              "_ / 7|________|________|___________________|_______|_____|" + BlankHoursCells());
    EXPECT_EQ(CostSpoolLine(placeholder, CostsOfLine(placeholder), 0),
              "_ / 7|________|________|  .                         0          0   *****.**");
}

// --- Whole print jobs ------------------------------------------------------

// Line n of a listing test: one hour of flight at 10 dollars.
Entry Flight(int n) {
    Entry e;
    e.date = Printf("07/%02.0f", n % 31 + 1);
    e.makeModel = "PA28-18";
    e.tail = "N123A";
    e.cells = {{10, "1.0"}, {27, " 1.0"}, {28, "   10"}};
    return e;
}

std::string FlightHours(int n) {
    return Printf("07/%02.0f", n % 31 + 1) + "|KSFO____|KLAX____|___________________|PA28-18|N123A|" +
           Repeat("   ", 3) + "1.0 " + Repeat(" .  ", 15) + " . ";
}

std::string FlightCost(int n) {
    return Printf("07/%02.0f", n % 31 + 1) + "|KSFO____|KLAX____| 1.0    10             " + Printf("%6.0f", 10) + " " +
           Printf("%10.0f", 10.0 * n) + "      10.00";
}

TEST(PrintJob, ListingsBreakAfterFortyNineLines) {
    for (int count : {0, 1, 48, 49, 50, 98}) {
        SCOPED_TRACE(count);
        Bench b;
        // Two more lines after the range: in the year, not in the listing.
        for (int n = 1; n <= count + 2; ++n) b.Put(n, Flight(n));
        b.sel.makeModelFilter = count == 0 ? "C172" : "_____";  // nothing passes
        b.Print(1, std::max(count, 1));

        std::vector<std::string> hours, cost;
        for (int n = 1; n <= count; ++n) {
            hours.push_back(FlightHours(n));
            cost.push_back(FlightCost(n));
        }
        auto join = [](const std::vector<std::string>& lines) {
            std::string s;
            for (const auto& l : lines) s += l + CrLf;
            return s;
        };
        EXPECT_EQ(b.m.dir.Read("HOURS"), join(hours));
        EXPECT_EQ(b.m.dir.Read("COST"), join(cost));

        Totals t;
        t.first = "07/02";
        t.last = Printf("07/%02.0f", std::max(count, 1) % 31 + 1);
        t.makeModel = count == 0 ? "C172_" : "_____";
        t.page[10] = t.page[27] = count;
        t.page[28] = t.page[31] = 10.0 * count;
        t.year[10] = t.year[27] = count + 2;
        t.year[28] = t.year[31] = 10.0 * (count + 2);
        const std::string hoursMarks = Bench::MarksLine({}).substr(0, 134);
        const std::string want = Listing("HOURS", HoursHeadingText(), hoursMarks, hours) +
                                 Listing("COST", CostHeadingText(), "", cost) + TotalsPage(t);
        EXPECT_TRUE(SameBytes(b.m.Printed(), want));
        EXPECT_EQ(b.ab.sums.selectiveSums[31], 10.0 * count);
    }
}

TEST(PrintJob, CostListingCarriesTheRunningTotal) {
    Bench b;
    Entry first;
    first.date = "07/21";
    first.cells = {{27, " 1.0"}, {28, "  100"}};
    Entry example;
    example.cells = {{27, " 2.5"}, {28, "   45"}, {29, " 12.5"}, {30, "    0"}};
    b.Put(1, first);
    b.Put(2, example);
    b.Print(1, 2);
    EXPECT_EQ(b.m.dir.Read("COST"),
              "07/21|KSFO____|KLAX____| 1.0   100                100        100     100.00\r\n"
              "07/22|KSFO____|KLAX____| 2.5    45  12.5     0   57.5      157.5      23.00\r\n");
    EXPECT_EQ(b.ab.sums.selectiveSums[31], 157.5);
}

// The running cost adds each line's cost as the pilot typed it: a cost of
// 12.34 must not bring the tail of its single-precision form into the total.
TEST(PrintJob, RunningCostOfCentsStaysExact) {
    Bench b;
    Entry e;
    e.cells = {{27, " 1.0"}, {28, "12.34"}};
    b.Put(1, e);
    b.Put(2, e);
    b.Print(1, 2);
    const std::string cost = b.m.dir.Read("COST").value_or("");
    ASSERT_GE(cost.size(), 2 * 77u);
    EXPECT_EQ(cost.substr(47, 28), " 12.34      12.34      12.34");
    EXPECT_EQ(cost.substr(77 + 47, 28), " 12.34      24.68      12.34");
}

TEST(PrintJob, TotalsOnlyPrintsTheTotalsPageAndLeavesTheSpoolFiles) {
    Bench b;
    b.m.dir.Write("HOURS", "old hours\r\n");
    b.m.dir.Write("COST", "old cost\r\n");
    Entry a = Flight(1);
    a.makeModel = "PA28-18";
    b.Put(1, a);
    Entry other = Flight(2);
    other.makeModel = "C172___";
    other.tail = "N5555";
    b.Put(2, other);
    b.sel.totalsOnly = true;
    b.sel.makeModelFilter = "PA28-181";  // longer than the column: matches nothing
    b.sel.tailFilter = "N55";
    b.Print(1, 2);

    EXPECT_EQ(b.m.dir.Read("HOURS"), "old hours\r\n");
    EXPECT_EQ(b.m.dir.Read("COST"), "old cost\r\n");
    Totals t;
    t.first = "07/02";
    t.last = "07/03";
    t.makeModel = "PA28-";
    t.tail = "N55__";
    t.page[10] = t.page[27] = 1;
    t.page[28] = t.page[31] = 10;
    t.year[10] = t.year[27] = 2;
    t.year[28] = t.year[31] = 20;
    EXPECT_TRUE(SameBytes(b.m.Printed(), TotalsPage(t)));
    EXPECT_EQ(b.ab.sums.selectiveSums[31], 10);
}

// Column 10 marked, titled PIC: selective 12.3, year 100.5, lifetime
// 1100.5; and a column whose entries 0.7, 0.2 and 0.1 add up to a hair
// below 1.
TEST(PrintJob, TotalsPageLines) {
    Bench b;
    b.SetMarks({10});
    auto hours = [](const std::string& pic, const std::string& sic) {
        Entry e;
        e.cells = {{10, pic}, {11, sic}};
        return e;
    };
    b.Put(1, hours("9.9", "0.7"));
    b.Put(2, hours("2.4", "0.2"));
    b.Put(3, hours(" . ", "0.1"));  // not counted: nothing in the marked column
    for (int n = 4; n <= 12; ++n) b.Put(n, hours("9.8", " . "));
    b.ab.sums.priorTotals[10] = 1000;
    b.ab.sums.priorTotals[11] = 0.1;
    b.ab.sums.priorTotals[28] = 1234.56;
    b.sel.totalsOnly = true;
    b.Print(1, 3);

    Totals t;
    t.last = "07/22";
    t.marked = {10};
    t.page[10] = 12.3;
    t.page[11] = 0.9;
    t.year[10] = 100.5;
    t.year[11] = 1.0;
    t.prior[10] = 1000;
    t.prior[11] = 0.1;
    t.prior[28] = 1234.56;
    const std::string got = b.m.Printed();
    EXPECT_TRUE(SameBytes(got, TotalsPage(t)));
    EXPECT_NE(got.find("\r\n     *10.- PIC    =         12.3         100.5           1100.5\r\n"), std::string::npos);
    EXPECT_NE(got.find("\r\n      11.- SIC    =          0.9           1.0              1.1\r\n"), std::string::npos);
    EXPECT_NE(got.find("\r\n      28.- FUEL   = $        0.+  $        0.+     $  1234.56.+\r\n"), std::string::npos);
    EXPECT_EQ(b.ab.sums.yearTotals[11], 0.7 + 0.2 + 0.1);  // the sum really is below 1
    EXPECT_LT(b.ab.sums.yearTotals[11], 1.0);
}

TEST(PrintJob, EscDuringTheHoursListingEjectsThePageAndStops) {
    Bench b;
    for (int n = 1; n <= 10; ++n) b.Put(n, Flight(n));
    // Polled once after each line: Esc is there after the fourth.
    b.m.console.PressAfterPolls(Key::Char('a'), 1).PressAfterPolls(Key::Char(ch::Esc), 1);
    b.Print(1, 10);

    std::string want =
        "\x9b\x40"
        "HOURS Page - 1 -" +
        CrLf + CrLf + kTitleLine + CrLf + CrLf + kOwnerLine + CrLf + CrLf + HoursHeadingText() + CrLf;
    for (int n = 1; n <= 4; ++n) want += FlightHours(n) + CrLf;
    want += "\x8c\x9b\x40";
    EXPECT_TRUE(SameBytes(b.m.Printed(), want));
    // The spool files were written whole before printing began.
    const std::string cost = b.m.dir.Read("COST").value_or("");
    EXPECT_EQ(std::count(cost.begin(), cost.end(), '\n'), 10);
    EXPECT_TRUE(b.m.console.ScriptDone());
}

TEST(PrintJob, EscAfterTheLastPageEjectsOneMoreSheet) {
    Bench b;
    b.Put(1, Flight(1));
    // One poll after the line, one after the page: Esc comes at the page end.
    b.m.console.PressAfterPolls(Key::Char(ch::Esc), 1);
    b.Print(1, 1);
    EXPECT_TRUE(SameBytes(
        b.m.Printed(),
        Listing("HOURS", HoursHeadingText(), Bench::MarksLine({}).substr(0, 134), {FlightHours(1)}) + "\x8c\x9b\x40"));
}

// --- From the grid's F2 to the paper ---------------------------------------

// A year of three lines (LastDayLine 3) after placeholders, with the titles
// of these tests.
std::string ThreeFlightYear() {
    std::string file = test::SampleHeader("08/01", 3);
    test::FixtureLine a = test::SampleFlight();
    a.costs[1] = std::string("\x00\x00\x48\x84", 4);  // 12.5
    test::FixtureLine b = a;
    b.date = "07/22";
    b.tenths[3] = 123;
    b.totalTenths = 23;
    test::FixtureLine c = a;
    c.date = "08/01";
    file += test::RecordBytes(a) + test::RecordBytes(b) + test::RecordBytes(c);
    for (int n = 4; n <= 300; ++n) file += test::RecordBytes(test::PlaceholderFixture(n));
    return file;
}

std::string TitlesFile() {
    std::string file = "Jo Pilot\r\nCFI12345  567890\r\n";
    for (const char* t : kTitles) file += std::string(t) + "\r\n";
    return file;
}

// The stream of a print job over the same log, started straight from its
// state: what F2 must produce once its dialog has answered "every line up to
// the last day, no filter, no marks".
std::string DirectStream() {
    Bench b;
    const std::string year = ThreeFlightYear();
    for (int n = 1; n <= 300; ++n)
        b.ab.Line(n) = EntryLineFromRecord(std::string_view(year).substr(static_cast<std::size_t>(n) * 86, 86));
    b.ab.log.ownerName = "           Jo Pilot";
    b.ab.log.ownerId = "CFI12345  567890";
    b.Print(1, 3);
    return b.m.Printed();
}

// A printer that takes bytes into `bytes`, and fails with EAGAIN (24)
// `failures` times once `failAt` bytes have been taken, taking part of the
// write each time.
struct CountingDevice : PrinterDevice {
    std::string* bytes = nullptr;
    std::size_t failAt = 0;
    int failures = 0;
    int failErrno = EAGAIN;
    int DosError(int err) const override { return err == ENOSPC ? dos::OutOfPaper : DosErrorFromErrno(err); }
    int Open() override { return 0; }
    int Write(std::string_view b, std::size_t& taken) override {
        if (failures > 0 && bytes->size() + b.size() > failAt) {
            --failures;
            taken = failAt > bytes->size() ? std::min(b.size(), failAt - bytes->size()) : 0;
            bytes->append(b.substr(0, taken));
            return failErrno;
        }
        bytes->append(b);
        taken = b.size();
        return 0;
    }
    void Close() override {}
};

struct Book {
    std::string printed;
    CountingDevice* device;
    test::ScriptedMachine m;
    int pauses = 0;

    explicit Book(int failures = 0, std::size_t failAt = 0, int failErrno = EAGAIN, const std::string& typed = "")
        : device(new CountingDevice), m(std::unique_ptr<PrinterDevice>(device)) {
        device->bytes = &printed;
        device->failures = failures;
        device->failAt = failAt;
        device->failErrno = failErrno;
        m.system.programs["LOAFER"] = "/opt/menu/LOAFER";
        m.dir.Write("LOGTITLE.LGG", TitlesFile());
        m.dir.Write("LOG1988.LGG", ThreeFlightYear());
        m.printer.SetRetryPause([this] {
            ++pauses;
            m.console.Idle(9);
        });
        // F2, four empty answers, Enter at the sub-fields: every line up to
        // the last day. Then Esc leaves the grid.
        m.console.Type("1988\r" + typed).Extended(scan::F2).Type("\r\r\r\r").Type("\r").Snapshot("back").Press(ch::Esc);
    }
};

TEST(PrintFromTheGrid, F2PrintsTheJobAndReturnsToTheGrid) {
    Book book;
    const test::RunResult r = book.m.Run(RunAirbook);
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.startProgram, "/opt/menu/LOAFER");
    EXPECT_TRUE(book.m.console.ScriptDone());
    EXPECT_TRUE(SameBytes(book.printed, DirectStream()));
    EXPECT_EQ(book.pauses, 0);
    // The spool files stay behind, one line per counted line.
    const std::string hours = book.m.dir.Read("HOURS").value_or("");
    EXPECT_EQ(std::count(hours.begin(), hours.end(), '\n'), 3);
    EXPECT_EQ(hours.substr(0, 6), "07/20|");
    // Back in the grid at the last day, the sums box showing the job's sums.
    const std::string back = book.m.console.ShotNamed("back").text;
    EXPECT_NE(back.find("\n█08/01│KSFO    │"), std::string::npos) << back;
    EXPECT_NE(back.find("║ TT  =5.3   ║ FUEL=135   ║ MISC=37.5  ║"), std::string::npos) << back;
}

// Not ready twice in the middle of the first page: the program sounds the
// sweep at each failure, waits, tries again, and the paper is the same.
TEST(PrintFromTheGrid, APrinterNotReadyTwiceMidPageLosesAndDoublesNothing) {
    Book ready;
    ASSERT_TRUE(ready.m.Run(RunAirbook).ended);
    Book flaky(2, 700);
    const test::RunResult r = flaky.m.Run(RunAirbook);
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.startProgram, "/opt/menu/LOAFER");
    ASSERT_GT(ready.printed.size(), 1400u);
    EXPECT_TRUE(SameBytes(flaky.printed, ready.printed));
    EXPECT_EQ(flaky.m.console.CountSweeps(), ready.m.console.CountSweeps() + 2);
    EXPECT_EQ(flaky.pauses, 2);
    EXPECT_EQ(flaky.m.console.IdleTicks(), 18);
}

// A printer out of paper is not retried: the program ends with the error
// number at the top left, and what was typed is saved first.
TEST(PrintFromTheGrid, OutOfPaperEndsTheProgramAfterSavingTheYear) {
    Book book(1, 700, ENOSPC, "1");  // "1" over the first digit of 08/01
    const test::RunResult r = book.m.Run(RunAirbook);
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.startProgram, "");
    EXPECT_EQ(book.m.console.Screen().RowText(1).substr(0, 15), "DOS ERROR # 27 ");
    EXPECT_EQ(book.printed.size(), 700u);
    const std::string year = book.m.dir.Read("LOG1988.LGG").value_or("");
    ASSERT_GE(year.size(), 4 * 86u);
    EXPECT_EQ(year.substr(3 * 86, 5), "18/01");
}

}  // namespace
}  // namespace air
