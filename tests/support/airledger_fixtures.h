// Data folders and printer streams for the airledger tests: a titles file, a
// 1988 year of three flights written byte by byte, and the streams airbook
// and airtitle really print, made by running them on the scripted machine.
#pragma once

#include <string>
#include <vector>

#include "support/scripted_machine.h"
#include "support/year_fixture.h"

namespace air::test {

// What one airledger run printed and returned.
struct LedgerOutcome {
    int status = -1;
    std::string out, err;
};
// Runs airledger on the folder (--dir added), with 1989-01-10 as today (and
// the clock a second later at each run).
LedgerOutcome RunLedgerOn(const TempDir& dir, std::vector<std::string> args);

// The titles of columns 7 to 30 in the fixture titles file.
const std::vector<std::string>& LedgerTitles();
// LOGTITLE.LGG: "Jo Pilot", "CFI12345  567890", then LedgerTitles().
std::string LedgerTitlesFile();

// A year file: the header of Jo Pilot (LastDayLine as given) and the given
// lines, then placeholders up to line 300 (or fewer records when `records`
// is smaller).
std::string LedgerYearFile(const std::vector<FixtureLine>& lines, int records = 301, int lastDayLine = 3);

// A flight: date, from, to; the other fields as an untouched line.
FixtureLine Flight(const std::string& date, const std::string& from, const std::string& to);

// A line by column number: counts (7 to 9), hours (10 to 26) and total
// time (27) as typed; remarks and make & model over their "_" fill.
FixtureLine Logged(const std::string& date, const std::string& makeModel,
                   std::initializer_list<std::pair<int, double>> cells, const std::string& remarks = "");

// The flight of 07/20/1988: KSFO to KLAX in a PA28-18 N123A, one landing,
// 1.5 hours in column 10 and as total time, fuel 45 and misc 12.5.
FixtureLine TrainingFlight();
// 07/20, 07/22 and 08/01 of 1988: the training flight three times, with two
// landings and 2.3 hours on 07/22.
std::string ThreeFlightYear();

// What airbook prints for a 1988 file (and CENTURY.LGG, when given) with F2
// over every line up to the last day: the HOURS listing, the COST listing
// and the totals page.
std::string AirbookPrintout(const std::string& yearFile = ThreeFlightYear(), const std::string& centuryFile = "");
// What airtitle prints on first use by Jo Pilot, nothing else typed.
std::string AirtitlePrintout();

}  // namespace air::test
