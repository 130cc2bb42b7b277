// The printer emulation behind the PDF: where each character of a stream
// lands (page, row, position, width, print mode), for short streams of each
// control code and for the pages airbook and airtitle really print.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "airledger/out/escp_layout.h"
#include "support/airledger_fixtures.h"

namespace air::ledger {
namespace {

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The runs of one page (and the page number left out of each line).
std::string PageDump(const PrintLayout& layout, int page) {
    PrintLayout one;
    for (const TextRun& r : layout.runs)
        if (r.page == page) one.runs.push_back(r);
    return DumpLayout(one);
}

struct StreamCase {
    const char* name;
    std::string bytes;
    int pages;
    std::size_t skipped;
    std::string dump;
};

TEST(PrinterLayout, EachControlCodeMovesTheCarriageAndModesAsThePrinterDoes) {
    // HT, VT and BS, the same in both forms.
    const std::string kTabsDump =
        "p1 r1 x0 w12 |A|\n"
        "p1 r1 x96 w12 |B|\n"
        "p1 r1 x192 w12 |C|\n"
        "p1 r2 x0 w12 |D|\n"
        "p1 r2 x0 w12 |E|\n"
        "p1 r3 x0 w7 condensed |F|\n"
        "p1 r3 x96 w7 condensed |G|\n"
        "p1 r3 x96 w7 condensed |H|\n";
    // clang-format off
    const StreamCase cases[] = {
        {"plain control codes", std::string("\x1b@A\x0e" "B\x14" "C\x0f" "D\x12" "E\x1b" "4F\x1b" "5G"), 1, 0,
         "p1 r1 x0 w12 |A|\n"
         "p1 r1 x12 w24 double |B|\n"
         "p1 r1 x36 w12 |C|\n"
         "p1 r1 x48 w7 condensed |D|\n"
         "p1 r1 x55 w12 |E|\n"
         "p1 r1 x67 w12 italic |F|\n"
         "p1 r1 x79 w12 |G|\n"},
        {"the same codes with bit 7 set", std::string("\x9b\x40" "A\x8e" "B\x94" "C\x8f" "D\x92" "E\x9b\x34" "F\x9b\x35" "G"),
         1, 0,
         "p1 r1 x0 w12 |A|\n"
         "p1 r1 x12 w24 double |B|\n"
         "p1 r1 x36 w12 |C|\n"
         "p1 r1 x48 w7 condensed |D|\n"
         "p1 r1 x55 w12 |E|\n"
         "p1 r1 x67 w12 italic |F|\n"
         "p1 r1 x79 w12 |G|\n"},
        {"double width ends with the line, condensed and italic go on",
         std::string("\x8f\x9b\x34\x8e" "AB\r\nCD\x92" "E\r\n\x8e" "F\x8c" "G"), 2, 0,
         "p1 r1 x0 w28 condensed double italic |AB|\n"
         "p1 r2 x0 w14 condensed italic |CD|\n"
         "p1 r2 x14 w12 italic |E|\n"
         "p1 r3 x0 w24 double italic |F|\n"
         "p2 r1 x0 w12 italic |G|\n"},
        {"ESC @ puts every mode off", std::string("\x0f\x0e\x1b" "4A\x1b@B"), 1, 0,
         "p1 r1 x0 w14 condensed double italic |A|\n"
         "p1 r1 x14 w12 |B|\n"},
        {"CR alone prints over the same row", "ABC\rxy\r\n", 1, 0,
         "p1 r1 x0 w36 |ABC|\n"
         "p1 r1 x0 w24 |xy|\n"},
        {"a form feed ends a page even when it is empty", "A\x0c\x0c" "B", 3, 0,
         "p1 r1 x0 w12 |A|\n"
         "p3 r1 x0 w12 |B|\n"},
        {"after the last form feed only printed text makes a page", "A\r\n\x0c\x9b\x40\r\n", 1, 0,
         "p1 r1 x0 w12 |A|\n"},
        {"unknown codes are skipped without moving the carriage", std::string("A\x07" "B\x1b" "EC\x7f\x81" "D\x1b"), 1, 6,
         "p1 r1 x0 w48 |ABCD|\n"},
        {"HT to the next stop of 8 columns, VT feeds a line, BS steps back one character",
         std::string("A\tB\tC\x0b" "D\x08" "E\r\n\x0f" "F\tG\x08" "H"), 1, 0,
         kTabsDump},
        {"the same with bit 7 set", std::string("A\x89" "B\x89" "C\x8b" "D\x88" "E\r\n\x8f" "F\x89" "G\x88" "H"), 1, 0,
         kTabsDump},
        {"no tab stop past the carriage's end, no step back past its start",
         std::string("\x08" "A") + Repeat("x", 74) + "\tY\x0e\x08Z", 1, 0,
         "p1 r1 x0 w912 |A" + Repeat("x", 74) + "Y|\n"
         "p1 r1 x888 w24 double |Z|\n"},
        {"a line longer than the carriage goes on on the next row", Repeat("0123456789", 8) + "X\x0f" + Repeat("y", 138),
         1, 0,
         "p1 r1 x0 w960 |" + Repeat("0123456789", 8) + "|\n"
         "p1 r2 x0 w12 |X|\n"
         "p1 r2 x12 w945 condensed |" + Repeat("y", 135) + "|\n"
         "p1 r3 x0 w21 condensed |yyy|\n"},
        {"rows past the 66 of the form go on on the next sheet", Repeat("\r\n", 65) + "B\r\nC\x0c", 2, 0,
         "p1 r66 x0 w12 |B|\n"
         "p2 r1 x0 w12 |C|\n"},
        {"a form feed on a full form ends that sheet only", Repeat("\r\n", 65) + "B\r\n\x0c" "C", 2, 0,
         "p1 r66 x0 w12 |B|\n"
         "p2 r1 x0 w12 |C|\n"},
        {"CP437 glyphs print as themselves", std::string("\xc9\xcd\xbb\xb0\xb1\xb2\xdb\xfe"), 1, 0,
         "p1 r1 x0 w96 |╔═╗░▒▓█■|\n"},
        {"nothing at all", "", 0, 0, ""},
    };
    // clang-format on
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PrintLayout layout = LayOutStream(c.bytes);
        EXPECT_EQ(layout.pages, c.pages);
        EXPECT_EQ(layout.skippedBytes, c.skipped);
        EXPECT_EQ(DumpLayout(layout), c.dump);
    }
    // The first byte not understood is named by its offset.
    EXPECT_EQ(LayOutStream(std::string("AB\x1b"
                                       "E"))
                  .firstSkippedAt,
              2u);
    EXPECT_EQ(LayOutStream(Repeat("0123456789", 8) + "X").wrappedLines, 1);
}

// The stream of airbook's F2 over three flights: the first HOURS page run
// by run. The heading and listing lines are condensed 134 characters after
// the SI byte (135 bytes, 938/120 inch, inside the 960 of the line); the
// owner's name is double width up to the DC4; the signature line leaves
// condensed print, has "cfi" after 29 characters in italic and the date in
// double width from 49 characters on.
TEST(PrinterLayout, TheHoursPageOfAirbookLinesUp) {
    const std::string stream = test::AirbookPrintout();
    const PrintLayout layout = LayOutStream(stream);
    EXPECT_EQ(layout.pages, 3);  // HOURS, COST, totals
    EXPECT_EQ(layout.skippedBytes, 0u);
    EXPECT_EQ(layout.wrappedLines, 0);

    const std::string heading =
        "DATE | FROM   |   TO   |REMARKS            |        TAIL#|LD|NT|AP|PIC|SIC|DUA|CFI|SEL|MEL|SES|MES|HEL|GLI|"
        "TUR|SIM|DAY|NIG|IFR|HOO|XC ";
    ASSERT_EQ(heading.size(), 134u);
    auto listing = [](const std::string& date, const std::string& landings, const std::string& hours) {
        return date + "|KSFO    |KLAX    |___________________|PA28-18|N123A|" + landings + "  0  0 " + hours +
               Repeat("  . ", 16);
    };
    ASSERT_EQ(listing("07/20", " 1", "1.5").size(), 134u);
    const std::string marks =
        "                         Select on sub-fields(*)------>>>|  |  |  |" + Repeat("   |", 17);
    // clang-format off
    EXPECT_EQ(PageDump(layout, 1),
              "p1 r1 x0 w192 |HOURS Page - 1 -|\n"
              "p1 r3 x0 w312 |1988 TALLYWINGS AIRLEDGER |\n"
              "p1 r3 x312 w238 condensed |Copyright (C) AirLedger developers|\n"
              "p1 r5 x0 w456 double |           Jo Pilot|\n"
              "p1 r5 x456 w228 |   CFI12345  567890|\n"
              "p1 r7 x0 w938 condensed |" + heading + "|\n"
              "p1 r8 x0 w938 condensed |" + listing("07/20", " 1", "1.5") + "|\n"
              "p1 r9 x0 w938 condensed |" + listing("07/22", " 2", "2.3") + "|\n"
              "p1 r10 x0 w938 condensed |" + listing("08/01", " 1", "1.5") + "|\n"
              "p1 r11 x0 w938 condensed |" + heading + "|\n"
              "p1 r12 x0 w938 condensed |" + marks.substr(0, 134) + "|\n"
              "p1 r17 x0 w406 condensed |" + Repeat("_", 28) + "  " + Repeat("_", 28) + "|\n"
              "p1 r18 x0 w384 italic |Signature                    cfi|\n"
              "p1 r18 x384 w204 |                 |\n"
              "p1 r18 x588 w240 double |07-22-1988|\n");
    // clang-format on

    // The other two pages are in normal print and end with the same
    // signature line; the widest line, the totals page's rule before the
    // expenses, is 79 characters.
    const std::string signature = "x0 w384 italic |Signature                    cfi|\n";
    EXPECT_NE(PageDump(layout, 2).find("p2 r18 " + signature), std::string::npos) << PageDump(layout, 2);
    EXPECT_NE(PageDump(layout, 3).find("p3 r42 " + signature), std::string::npos) << PageDump(layout, 3);
    EXPECT_NE(PageDump(layout, 3).find("p3 r32 x0 w948 |" + Repeat("-", 70) + " Expenses|\n"), std::string::npos);
    int widest = 0;
    for (const TextRun& r : layout.runs) widest = std::max(widest, r.x + r.Width());
    EXPECT_EQ(widest, 948);
}

// A full listing page: 49 lines and the closing part end on row 64, inside
// the 66 rows of the form; the second page of each listing holds only its
// header and footer.
TEST(PrinterLayout, AFullListingPageEndsOnRow64OfTheForm) {
    std::vector<test::FixtureLine> flights(49, test::TrainingFlight());
    const PrintLayout layout = LayOutStream(test::AirbookPrintout(test::LedgerYearFile(flights, 301, 49)));
    EXPECT_EQ(layout.pages, 5);  // HOURS 2, COST 2, totals 1
    int lastRow[6] = {};
    for (const TextRun& r : layout.runs) lastRow[r.page] = std::max(lastRow[r.page], r.row);
    EXPECT_EQ(lastRow[1], 64);
    EXPECT_EQ(lastRow[2], 15);
    EXPECT_EQ(lastRow[3], 64);
    EXPECT_EQ(lastRow[4], 15);
    EXPECT_NE(PageDump(layout, 2).find("p2 r1 x0 w192 |HOURS Page - 2 -|"), std::string::npos);
}

// airtitle's page: heading and date double width, the rights condensed
// after the plain SI byte, the name double width up to the DC4.
TEST(PrinterLayout, ThePageOfAirtitleLinesUp) {
    const PrintLayout layout = LayOutStream(test::AirtitlePrintout());
    EXPECT_EQ(layout.pages, 1);
    EXPECT_EQ(layout.skippedBytes, 0u);
    const std::string dump = DumpLayout(layout);
    EXPECT_EQ(dump.substr(0, dump.find("p1 r9 ")),
              "p1 r1 x0 w816 double |PREVIOUS YEARS ACCUMULATED TOTALS |\n"
              "p1 r3 x0 w300 |                         |\n"
              "p1 r3 x300 w240 double |07-22-1988|\n"
              "p1 r5 x0 w264 | TALLYWINGS AIRLEDGER |\n"
              "p1 r5 x264 w238 condensed |Copyright (C) AirLedger developers|\n"
              "p1 r7 x0 w192 double |Jo Pilot|\n"
              "p1 r7 x192 w192 |   CFI1234567890|\n");
    EXPECT_NE(dump.find("p1 r32 x0 w240 |30.- RENTAL        0|\n"), std::string::npos) << dump;
}

}  // namespace
}  // namespace air::ledger
