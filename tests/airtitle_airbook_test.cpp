// The two programs meet only through the files: after the titles program has
// renamed a column and typed totals carried forward, the log-book shows the
// new title and its printed totals page adds record 1 into the lifetime
// totals.
#include <gtest/gtest.h>

#include <string>

#include "airbook/airbook.h"
#include "airbook/plog.h"
#include "airtitle/airtitle.h"
#include "support/airtitle_support.h"
#include "support/year_fixture.h"

namespace air::test {
namespace {

// A 1988 log with one flight on line 1: 1.5 hours in column 10 and as total
// time, 45 in the first cost column.
std::string OneFlightYear() {
    std::string file = SampleHeader("07/20", 1);
    FixtureLine flight;
    flight.date = "07/20";
    flight.from = "KSFO    ";
    flight.to = "KLAX    ";
    flight.makeModel = "PA28-18";
    flight.tail = "N123A";
    flight.tenths[0] = 115;
    flight.totalTenths = 15;
    flight.costs[0] = std::string("\x00\x00\x34\x86", 4);  // 45
    file += RecordBytes(flight);
    for (int n = 2; n <= 300; ++n) file += RecordBytes(PlaceholderFixture(n));
    return file;
}

TEST(AirtitleThenAirbook, NewTitlesAndCarriedTotalsReachTheLogBook) {
    // The titles program: column 10 renamed, 1000 hours of total time and
    // 250 of fuel carried forward.
    CaptureMachine titles;
    titles.m.InstallDefaultTitles();
    auto& keys = titles.m.console;
    keys.Type("Jo Pilot\r").Type("CFI1234567890\r");
    Repeat(keys, scan::Down, 3);
    keys.Type("ASEL").Press(ch::Enter);  // row 4's title, then row 5
    Repeat(keys, scan::Down, 16);
    keys.Press(ch::Tab).Type(" 1000").Type("0");  // row 21 (TT): " 1000.0", then row 22
    keys.Press(ch::Tab).Type("    250");          // row 22 (FUEL)
    keys.Extended(scan::End);
    ASSERT_TRUE(titles.m.Run(RunAirtitle).ended);
    ASSERT_EQ(ReadRecord1(titles.m.dir)[27], 1000);
    ASSERT_EQ(ReadRecord1(titles.m.dir)[28], 250);

    // The log-book, in a folder holding the files the titles program left.
    ScriptedMachine book;
    book.system.programs["LOAFER"] = "/opt/menu/LOAFER";
    for (const char* name : {"LOGTITLE.LGG", "CENTURY.LGG"}) book.dir.Write(name, titles.m.dir.Read(name).value());
    book.dir.Write("LOG1988.LGG", OneFlightYear());
    book.console.Type("1988\r").Snapshot("grid");
    book.console.Extended(scan::F2).Type("\r\r\r\r").Type("Z\r");  // every line, totals page only
    book.console.Press(ch::Esc);
    const RunResult r = book.Run(RunAirbook);
    ASSERT_TRUE(r.ended);

    EXPECT_NE(book.console.ShotNamed("grid").text.find("ASEL"), std::string::npos);
    const std::string page = book.Printed();
    auto line = [](int k, const std::string& title, double year, double lifetime) {
        return "\r\n      " + ColumnLabel(k) + title + " = " + HoursTotalText(year) + "  " + HoursTotalText(year) +
               "     " + HoursTotalText(lifetime) + "\r\n";
    };
    EXPECT_NE(page.find(line(10, "ASEL  ", 1.5, 1.5)), std::string::npos) << page;
    EXPECT_NE(page.find(line(27, "TT    ", 1.5, 1001.5)), std::string::npos) << page;
    const std::string fuel = "\r\n      " + ColumnLabel(28) + "FUEL   = " + MoneyTotalText(45) + "  " +
                             MoneyTotalText(45) + "     " + MoneyTotalText(295) + "\r\n";
    EXPECT_NE(page.find(fuel), std::string::npos) << page;
}

}  // namespace
}  // namespace air::test
