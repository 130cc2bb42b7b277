// The fixture folders and streams of the airledger tests.
#include "support/airledger_fixtures.h"

#include <cmath>
#include <sstream>

#include "airbook/airbook.h"
#include "airledger/cli/command_line.h"
#include "airtitle/airtitle.h"
#include "platform/keys.h"
#include "support/scripted_machine.h"

namespace air::test {

// Builds titles files and year files as bytes in memory, runs airbook and airtitle on a scripted
// machine to collect what they print, and runs airledger on a folder with its streams captured and
// its clock set. A title's place in the list decides its column, counting from 7, so PIC is column
// 10 here where DefaultTitles has SEL. The list is built once and handed out by reference.
const std::vector<std::string>& LedgerTitles() {
    // clang-format off
    static const std::vector<std::string> titles = {
        "LDG", "NTLDG", "APPR", "PIC", "SIC",   "DUAL",  "CFI", "SEL",  "MEL", "SES", "MES",  "HELO",
        "GLIDER", "TURBIN", "SIM", "DAY", "NIGHT", "IFR", "HOOD", "XC", "TT", "FUEL", "MISC", "RENTAL"};
    // clang-format on
    return titles;
}

std::string LedgerTitlesFile() {
    std::string file = "Jo Pilot\r\nCFI12345  567890\r\n";
    for (const std::string& t : LedgerTitles()) file += t + "\r\n";
    return file;
}

std::string LedgerYearFile(const std::vector<FixtureLine>& lines, int records, int lastDayLine) {
    std::string file = SampleHeader("08/01", lastDayLine);
    int n = 0;
    for (const FixtureLine& l : lines) {
        // The header counts as a record: with records at 3, the third line is not written and the
        // file holds the header and two lines. With the default 301 and three lines given, the
        // placeholders run from 4 to 300.
        if (++n >= records) return file;
        file += RecordBytes(l);
    }
    while (++n < records) file += RecordBytes(PlaceholderFixture(n));
    return file;
}

FixtureLine Flight(const std::string& date, const std::string& from, const std::string& to) {
    FixtureLine l;
    l.date = date;
    l.from = from;
    l.to = to;
    return l;
}

FixtureLine Logged(const std::string& date, const std::string& makeModel,
                   std::initializer_list<std::pair<int, double>> cells, const std::string& remarks) {
    FixtureLine l = Flight(date, "KPAO    ", "KPAO    ");
    // Padding before cutting gives exactly 7 characters whatever the length: "PA28" becomes
    // "PA28___", and a longer name loses its end.
    l.makeModel = (makeModel + std::string(7, '_')).substr(0, 7);
    l.remarks = (remarks + std::string(19, '_')).substr(0, 19);
    for (const auto& [column, value] : cells) {
        const int tenths = static_cast<int>(std::lround(value * 10));
        // Counts are stored plus 10 and hours as tenths plus 100, but the total as plain tenths:
        // 1.5 gives 115 in column 10 and 15 in column 27. Columns must start at 7, the base of the
        // first index, and one byte holds at most 15.5 hours.
        if (column <= 9) l.counts[column - 7] = static_cast<unsigned char>(std::lround(value) + 10);
        else if (column <= 26) l.tenths[column - 10] = static_cast<unsigned char>(tenths + 100);
        else l.totalTenths = tenths;
    }
    return l;
}

FixtureLine TrainingFlight() {
    FixtureLine a = Flight("07/20", "KSFO    ", "KLAX    ");
    a.makeModel = "PA28-18";
    a.tail = "N123A";
    a.counts[0] = 11;
    a.tenths[0] = 115;
    a.totalTenths = 15;
    // The length is given because the bytes begin with zeros; without it the string would end at
    // the first one and be empty.
    a.costs[0] = std::string("\x00\x00\x34\x86", 4);  // 45
    a.costs[1] = std::string("\x00\x00\x48\x84", 4);  // 12.5
    return a;
}

std::string ThreeFlightYear() {
    const FixtureLine a = TrainingFlight();
    FixtureLine b = a;
    b.date = "07/22";
    b.counts[0] = 12;
    b.tenths[0] = 123;
    b.totalTenths = 23;
    FixtureLine c = a;
    c.date = "08/01";
    return LedgerYearFile({a, b, c});
}

std::string AirbookPrintout(const std::string& yearFile, const std::string& centuryFile) {
    ScriptedMachine m;
    m.system.programs["LOAFER"] = "/opt/menu/LOAFER";
    m.dir.Write("LOGTITLE.LGG", LedgerTitlesFile());
    m.dir.Write("LOG1988.LGG", yearFile);
    if (!centuryFile.empty()) m.dir.Write("CENTURY.LGG", centuryFile);
    // F2, four empty answers and Enter at the sub-fields: every line up to
    // the last day, no filter, no marks. Then Esc leaves the grid.
    m.console.Type("1988\r").Extended(scan::F2).Type("\r\r\r\r").Type("\r").Press(ch::Esc);
    m.Run(RunAirbook);
    return m.Printed();
}

std::string AirtitlePrintout() {
    ScriptedMachine m;
    m.InstallDefaultTitles();
    m.console.Type("Jo Pilot\r").Type("CFI1234567890\r").Extended(scan::End);
    m.Run(RunAirtitle);
    return m.Printed();
}

LedgerOutcome RunLedgerOn(const TempDir& dir, std::vector<std::string> args) {
    args.insert(args.end(), {"--dir", dir.Path()});
    std::ostringstream out, err;
    ledger::LedgerIo io{out, err, [] { return ledger::Date{1989, 1, 10}; }, false};
    // Each run a second after the one before, so two backups of one test
    // get two names.
    static int runs = 0;
    // The counter is read once, when the lambda is made, so the time stands still within a run.
    // Run number 75 gets 9:01:15, and after 3600 runs the times repeat.
    io.now = [n = runs++] { return ledger::Moment{{1989, 1, 10}, 9, n / 60 % 60, n % 60}; };
    LedgerOutcome r;
    r.status = ledger::RunLedger(args, io);
    r.out = out.str();
    r.err = err.str();
    return r;
}

}  // namespace air::test
