// The import files of other logbooks, for a small log written byte by byte:
// each compared whole with the file the target's import template asks for,
// and read back with the CSV rules (RFC 4180) to check that every row keeps
// the template's number of fields.
#include <gtest/gtest.h>

#include "airledger/cli/command_line.h"
#include "support/airledger_fixtures.h"
#include "support/scripted_machine.h"

namespace air::ledger {
namespace {

using test::FixtureLine;
using Outcome = test::LedgerOutcome;

// 1988: a night cross-country with a comma and quotes in its remarks; a
// dual flight split between two classes under the hood; a simulator
// session; a line whose date is no day.
struct ForeignFolder {
    test::TempDir dir;
    ForeignFolder() {
        dir.Write("LOGTITLE.LGG", test::LedgerTitlesFile());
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
        xc.tenths[26 - 10] = 115;  // XC 1.5
        xc.totalTenths = 15;
        xc.costs[0] = std::string("\x00\x00\x34\x86", 4);  // FUEL 45
        FixtureLine dual = test::Flight("07/22", "KLAX    ", "KLAX    ");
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
        sim.tail = "SIM1_";
        sim.tenths[21 - 10] = 112;  // SIM 1.2
        sim.tenths[25 - 10] = 112;  // HOOD 1.2
        FixtureLine undated = test::Flight("13/45", "KOAK    ", "KOAK    ");
        undated.totalTenths = 7;
        dir.Write("LOG1988.LGG", test::LedgerYearFile({xc, dual, sim, undated}));
    }
};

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

TEST(LedgerForeignExport, MyFlightbookImportFile) {
    ForeignFolder f;
    const Outcome r = test::RunLedgerOn(f.dir, {"export", "--format", "myflightbook"});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    EXPECT_EQ(r.err, Warning("myflightbook"));
    EXPECT_EQ(r.out,
              "Date,Tail Number,Model,Total Flight Time,Approaches,Hold,Landings,FS Day Landings,FS Night Landings,"
              "X-Country,Night,IMC,Simulated Instrument,Ground Simulator,Dual Received,CFI,SIC,PIC,Route,Comments\r\n"
              "1988-07-20,N123A,PA28-18,1.5,1,,2,,1,1.5,0.5,,,,,,,1.5,KSFO KLAX,\"Night, \"\"XC\"\" [FUEL 45]\"\r\n"
              "1988-07-22,N456B,C150,1,,,3,,,,,,0.3,,1,,,,KLAX KLAX,\"[SEL 0.6, MEL 0.4]\"\r\n"
              "1988-08-01,SIM1,FRASCA,,,,,,,,,,1.2,1.2,,,,,,IPC\r\n");
    for (const auto& row : ReadCsv(r.out)) EXPECT_EQ(row.size(), 20u);
}

TEST(LedgerForeignExport, ForeFlightImportTemplate) {
    ForeignFolder f;
    const Outcome r = test::RunLedgerOn(f.dir, {"export", "--format", "foreflight"});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    EXPECT_EQ(r.err, Warning("foreflight"));
    const auto rows = ReadCsv(r.out);
    for (const auto& row : rows) EXPECT_EQ(row.size(), 79u);
    ASSERT_EQ(rows.size(), 15u);
    auto first = [&](std::size_t row, std::size_t n) {
        return std::vector<std::string>(rows[row].begin(), rows[row].begin() + static_cast<long>(n));
    };
    using Fields = std::vector<std::string>;
    EXPECT_EQ(first(0, 2), (Fields{"ForeFlight Logbook Import ",
                                   "This row is required for importing into ForeFlight. Do not delete or modify. "}));
    EXPECT_EQ(first(2, 1), Fields{"Aircraft Table"});
    EXPECT_EQ(first(4, 9), (Fields{"AircraftID", "equipType", "TypeCode", "Year", "Make", "Model", "GearType",
                                   "EngineType", "Category/Class"}));
    EXPECT_EQ(first(5, 9), (Fields{"N123A", "aircraft", "", "", "", "PA28-18", "", "", "airplane_single_engine_land"}));
    EXPECT_EQ(first(6, 9), (Fields{"N456B", "aircraft", "", "", "", "C150", "", "", "airplane_single_engine_land"}));
    EXPECT_EQ(first(7, 9), (Fields{"SIM1", "ftd", "", "", "", "FRASCA", "", "", ""}));
    EXPECT_EQ(first(9, 1), Fields{"Flights Table"});
    EXPECT_EQ(rows[9][39], "#;type;runway;airport;comments");
    EXPECT_EQ(rows[11][0], "Date");
    EXPECT_EQ(rows[11][56], "PilotComments");
    // The flights, field by field where they hold something.
    auto filled = [&](std::size_t row) {
        std::string out;
        for (std::size_t i = 0; i < rows[row].size(); ++i)
            if (!rows[row][i].empty()) out += rows[11][i] + "=" + rows[row][i] + "|";
        return out;
    };
    EXPECT_EQ(filled(12),
              "Date=1988-07-20|AircraftID=N123A|From=KSFO|To=KLAX|TotalTime=1.5|PIC=1.5|Night=0.5|CrossCountry=1.5|"
              "Takeoff Day=1|Takeoff Night=1|Landing Full-Stop Night=1|Landing Touch-and-Go Day=1|"
              "PilotComments=Night, \"XC\" [APPR 1, FUEL 45]|");
    EXPECT_EQ(filled(13),
              "Date=1988-07-22|AircraftID=N456B|From=KLAX|To=KLAX|TotalTime=1|Takeoff Day=3|"
              "Landing Touch-and-Go Day=3|SimulatedInstrument=0.3|DualReceived=1|PilotComments=[SEL 0.6, MEL 0.4]|");
    EXPECT_EQ(filled(14),
              "Date=1988-08-01|AircraftID=SIM1|SimulatedInstrument=1.2|SimulatedFlight=1.2|PilotComments=IPC|");
}

}  // namespace
}  // namespace air::ledger
