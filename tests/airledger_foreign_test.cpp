// The import files of other logbooks, for a small log written byte by byte:
// each compared whole with the file the target's import template asks for,
// and read back with the CSV rules (RFC 4180) to check that every row keeps
// the template's number of fields.
#include <gtest/gtest.h>

#include <algorithm>

#include "airledger/cli/command_line.h"
#include "support/airledger_fixtures.h"
#include "support/scripted_machine.h"

namespace air::ledger {
namespace {

using test::FixtureLine;
using Outcome = test::LedgerOutcome;

// 1988: a night cross-country with a comma and quotes in its remarks and
// actual instrument time; a dual flight split between two classes under
// the hood, with holding and a flight review; a session in a training
// device with no tail number, instruction and an IPC; a line whose date is
// no day; a solo flight in a tailwheel airplane; an instructor's flight in
// a complex, high-performance airplane. 1989: a full-stop column (column
// 9 from 1989), a flight as second in command with one full stop of four
// landings. Every column either file writes holds a value somewhere.
struct ForeignFolder {
    test::TempDir dir;
    ForeignFolder() {
        dir.Write("LOGTITLE.LGG", test::LedgerTitlesFile());
        dir.Write("LOGROLES.TXT",
                  "column 9 full-stop-landings from 1989\n"
                  "list tailwheel PA18*\nlist complex PA28R*\nlist high-performance PA28R*\nlist ftd FRASCA\n");
        FixtureLine xc = test::Flight("07/20", "KSFO    ", "KLAX    ");
        xc.remarks = "Night, \"XC\"________";
        xc.makeModel = "PA28-18";
        xc.tail = "N123A";
        xc.counts[0] = 12;         // LDG 2
        xc.counts[1] = 11;         // NTLDG 1
        xc.counts[2] = 11;         // APPR 1
        xc.tenths[10 - 10] = 115;  // PIC 1.5
        xc.tenths[14 - 10] = 115;  // SEL 1.5
        xc.tenths[22 - 10] = 110;  // DAY 1.0
        xc.tenths[23 - 10] = 105;  // NIGHT 0.5
        xc.tenths[24 - 10] = 104;  // IFR 0.4
        xc.tenths[26 - 10] = 115;  // XC 1.5
        xc.totalTenths = 15;
        xc.costs[0] = std::string("\x00\x00\x34\x86", 4);  // FUEL 45
        FixtureLine dual = test::Flight("07/22", "KLAX    ", "KLAX    ");
        dual.remarks = "HOLD BFR___________";
        dual.makeModel = "C150___";
        dual.tail = "N456B";
        dual.counts[0] = 13;         // LDG 3
        dual.tenths[12 - 10] = 110;  // DUAL 1.0
        dual.tenths[14 - 10] = 106;  // SEL 0.6
        dual.tenths[15 - 10] = 104;  // MEL 0.4
        dual.tenths[22 - 10] = 110;  // DAY 1.0
        dual.tenths[25 - 10] = 103;  // HOOD 0.3
        dual.totalTenths = 10;
        FixtureLine sim = test::Flight("08/01", "________", "________");
        sim.remarks = "IPC________________";
        sim.makeModel = "FRASCA_";
        sim.tenths[12 - 10] = 112;  // DUAL 1.2
        sim.tenths[21 - 10] = 112;  // SIM 1.2
        sim.tenths[25 - 10] = 112;  // HOOD 1.2
        sim.totalTenths = 12;       // counted in the total by the pilot
        FixtureLine undated = test::Flight("13/45", "KOAK    ", "KOAK    ");
        undated.totalTenths = 7;
        FixtureLine solo = test::Flight("08/05", "KPAO    ", "KPAO    ");
        solo.remarks = "SOLO_______________";
        solo.makeModel = "PA18___";
        solo.tail = "N18PA";
        solo.counts[0] = 13;         // LDG 3
        solo.tenths[10 - 10] = 110;  // PIC 1.0
        solo.tenths[14 - 10] = 110;  // SEL 1.0
        solo.tenths[22 - 10] = 110;  // DAY 1.0
        solo.totalTenths = 10;
        FixtureLine cfi = test::Flight("08/09", "KPAO    ", "KSJC    ");
        cfi.makeModel = "PA28R__";
        cfi.tail = "N28R_";
        cfi.counts[0] = 11;         // LDG 1
        cfi.tenths[10 - 10] = 112;  // PIC 1.2
        cfi.tenths[13 - 10] = 112;  // CFI 1.2
        cfi.tenths[14 - 10] = 112;  // SEL 1.2
        cfi.tenths[22 - 10] = 112;  // DAY 1.2
        cfi.totalTenths = 12;
        dir.Write("LOG1988.LGG", test::LedgerYearFile({xc, dual, sim, undated, solo, cfi}));
        FixtureLine sic = test::Flight("01/05", "KPAO    ", "KPAO    ");
        sic.makeModel = "C172___";
        sic.tail = "N172A";
        sic.counts[0] = 14;         // LDG 4
        sic.counts[2] = 11;         // column 9, full stops from 1989: 1
        sic.tenths[11 - 10] = 110;  // SIC 1.0
        sic.tenths[14 - 10] = 110;  // SEL 1.0
        sic.tenths[22 - 10] = 110;  // DAY 1.0
        sic.totalTenths = 10;
        dir.Write("LOG1989.LGG", test::LedgerYearFile({sic}));
    }
};

// Every column of `header` named here holds a value in some row after it.
void ExpectEveryColumnFilled(const std::vector<std::vector<std::string>>& rows, std::size_t header, std::size_t first,
                             std::size_t last, const std::vector<std::string>& columns) {
    for (const std::string& name : columns) {
        SCOPED_TRACE(name);
        const auto& h = rows[header];
        const auto at = std::find(h.begin(), h.end(), name);
        ASSERT_NE(at, h.end());
        const auto i = static_cast<std::size_t>(at - h.begin());
        bool filled = false;
        for (std::size_t r = first; r <= last && r < rows.size(); ++r) filled = filled || !rows[r][i].empty();
        EXPECT_TRUE(filled);
    }
}

const char* const kUndatedWarning =
    "airledger: warning: LOG1988.LGG line 4 left out of the %s file: its date \"13/45\" is no day of 1988\n";

std::string Warning(const char* target) {
    char text[200];
    std::snprintf(text, sizeof text, kUndatedWarning, target);
    return text;
}

// The fields of each row by the CSV rules: quoted fields may hold commas,
// doubled quotes and line breaks.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
    std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                rows.back().back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                rows.back().back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().emplace_back();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            rows.emplace_back(1);
        } else {
            rows.back().back() += c;
        }
    }
    if (rows.back().size() == 1 && rows.back()[0].empty()) rows.pop_back();
    return rows;
}

// MyFlightbook's import table: its own column names; "Hold" is "Yes" for a
// flight with holding; a session in a training device goes on a "SIM"
// tail (MyFlightbook's simulator) with its time as ground simulator time
// and no flight time; full-stop day landings as status reads them.
TEST(LedgerForeignExport, MyFlightbookImportFile) {
    ForeignFolder f;
    const Outcome r = test::RunLedgerOn(f.dir, {"export", "--format", "myflightbook"});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    EXPECT_EQ(r.err, Warning("myflightbook"));
    EXPECT_EQ(r.out,
              "Date,Tail Number,Model,Total Flight Time,Approaches,Hold,Landings,FS Day Landings,FS Night Landings,"
              "X-Country,Night,IMC,Simulated Instrument,Ground Simulator,Dual Received,CFI,SIC,PIC,Route,Comments\r\n"
              "1988-07-20,N123A,PA28-18,1.5,1,,2,1,1,1.5,0.5,0.4,,,,,,1.5,KSFO KLAX,\"Night, \"\"XC\"\" [FUEL 45]\"\r\n"
              "1988-07-22,N456B,C150,1,,Yes,3,3,,,,,0.3,,1,,,,KLAX KLAX,\"HOLD BFR [SEL 0.6, MEL 0.4]\"\r\n"
              "1988-08-01,SIM FRASCA,FRASCA,0,,,,,,,,,1.2,1.2,1.2,,,,,IPC\r\n"
              "1988-08-05,N18PA,PA18,1,,,3,3,,,,,,,,,,1,KPAO KPAO,SOLO\r\n"
              "1988-08-09,N28R,PA28R,1.2,,,1,1,,,,,,,,1.2,,1.2,KPAO KSJC,\r\n"
              "1989-01-05,N172A,C172,1,,,4,1,,,,,,,,,1,,KPAO KPAO,\r\n");
    const auto rows = ReadCsv(r.out);
    for (const auto& row : rows) EXPECT_EQ(row.size(), 20u);
    ExpectEveryColumnFilled(rows, 0, 1, rows.size() - 1, rows[0]);
}

// ForeFlight's logbook import template: the aircraft table with what the
// roles file's lists say of each aircraft (gear, complex, high
// performance, a device's equipType), and the flights table with every
// field the log and the roles file determine.
TEST(LedgerForeignExport, ForeFlightImportTemplate) {
    ForeignFolder f;
    const Outcome r = test::RunLedgerOn(f.dir, {"export", "--format", "foreflight"});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    EXPECT_EQ(r.err, Warning("foreflight"));
    const auto rows = ReadCsv(r.out);
    for (const auto& row : rows) EXPECT_EQ(row.size(), 79u);
    ASSERT_EQ(rows.size(), 21u);
    auto first = [&](std::size_t row, std::size_t n) {
        return std::vector<std::string>(rows[row].begin(), rows[row].begin() + static_cast<long>(n));
    };
    using Fields = std::vector<std::string>;
    EXPECT_EQ(first(0, 2), (Fields{"ForeFlight Logbook Import ",
                                   "This row is required for importing into ForeFlight. Do not delete or modify. "}));
    EXPECT_EQ(first(2, 1), Fields{"Aircraft Table"});
    EXPECT_EQ(first(4, 11), (Fields{"AircraftID", "equipType", "TypeCode", "Year", "Make", "Model", "GearType",
                                    "EngineType", "Category/Class", "complexAircraft", "highPerformance"}));
    std::string aircraft;
    for (std::size_t row = 5; row < 12 && !rows[row][0].empty(); ++row) {
        for (const std::string& field : first(row, 11)) aircraft += field + "|";
        aircraft += "\n";
    }
    EXPECT_EQ(aircraft,
              "N123A|aircraft|||PA28-18|PA28-18|||airplane_single_engine_land|||\n"
              "N456B|aircraft|||C150|C150|||airplane_single_engine_land|||\n"
              "FRASCA|ftd|||FRASCA|FRASCA||||||\n"
              "N18PA|aircraft|||PA18|PA18|FC||airplane_single_engine_land|||\n"
              "N28R|aircraft|||PA28R|PA28R|||airplane_single_engine_land|TRUE|TRUE|\n"
              "N172A|aircraft|||C172|C172|||airplane_single_engine_land|||\n");
    ExpectEveryColumnFilled(rows, 4, 5, 10,
                            {"AircraftID", "equipType", "Make", "Model", "GearType", "Category/Class",
                             "complexAircraft", "highPerformance"});
    const std::size_t header = 14;
    EXPECT_EQ(rows[header - 2][0], "Flights Table");
    EXPECT_EQ(rows[header - 2][39], "#;type;runway;airport;comments");
    EXPECT_EQ(rows[header][0], "Date");
    EXPECT_EQ(rows[header][56], "PilotComments");
    // The flights, field by field where they hold something.
    std::string flights;
    for (std::size_t row = header + 1; row < rows.size(); ++row) {
        for (std::size_t i = 0; i < rows[row].size(); ++i)
            if (!rows[row][i].empty()) flights += rows[header][i] + "=" + rows[row][i] + "|";
        flights += "\n";
    }
    EXPECT_EQ(flights,
              "Date=1988-07-20|AircraftID=N123A|From=KSFO|To=KLAX|TotalTime=1.5|PIC=1.5|Night=0.5|CrossCountry=1.5|"
              "Takeoff Day=1|Takeoff Night=1|Landing Full-Stop Day=1|Landing Full-Stop Night=1|ActualInstrument=0.4|"
              "Approach1=1;;;KLAX;|PilotComments=Night, \"XC\" [FUEL 45]|\n"
              "Date=1988-07-22|AircraftID=N456B|From=KLAX|To=KLAX|TotalTime=1|Takeoff Day=3|Landing Full-Stop Day=3|"
              "SimulatedInstrument=0.3|Holds=1|DualReceived=1|PilotComments=HOLD BFR [SEL 0.6, MEL 0.4]|"
              "Flight Review=TRUE|\n"
              "Date=1988-08-01|AircraftID=FRASCA|SimulatedInstrument=1.2|DualReceived=1.2|SimulatedFlight=1.2|"
              "PilotComments=IPC|IPC=TRUE|\n"
              "Date=1988-08-05|AircraftID=N18PA|From=KPAO|To=KPAO|TotalTime=1|PIC=1|Solo=1|Takeoff Day=3|"
              "Landing Full-Stop Day=3|PilotComments=SOLO|\n"
              "Date=1988-08-09|AircraftID=N28R|From=KPAO|To=KSJC|TotalTime=1.2|PIC=1.2|Takeoff Day=1|"
              "Landing Full-Stop Day=1|DualGiven=1.2|\n"
              "Date=1989-01-05|AircraftID=N172A|From=KPAO|To=KPAO|TotalTime=1|SIC=1|Takeoff Day=4|"
              "Landing Full-Stop Day=1|Landing Touch-and-Go Day=3|\n");
    ExpectEveryColumnFilled(rows, header, header + 1, rows.size() - 1,
                            {"Date",
                             "AircraftID",
                             "From",
                             "To",
                             "TotalTime",
                             "PIC",
                             "SIC",
                             "Night",
                             "Solo",
                             "CrossCountry",
                             "Takeoff Day",
                             "Takeoff Night",
                             "Landing Full-Stop Day",
                             "Landing Full-Stop Night",
                             "Landing Touch-and-Go Day",
                             "ActualInstrument",
                             "SimulatedInstrument",
                             "Holds",
                             "Approach1",
                             "DualGiven",
                             "DualReceived",
                             "SimulatedFlight",
                             "PilotComments",
                             "Flight Review",
                             "IPC"});
}

}  // namespace
}  // namespace air::ledger
