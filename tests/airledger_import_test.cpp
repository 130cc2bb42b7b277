// airledger import: the round trip over generated logs (export, import into
// an empty folder with the same titles, export again: the same file) for
// each format; importing twice; what a year cannot hold; a year held by
// another program; hand-made files in each format's own layout; bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <map>
#include <random>

#include "airledger/cli/command_line.h"
#include "mbf.h"
#include "platform/storage.h"
#include "support/airledger_fixtures.h"
#include "support/scripted_machine.h"

namespace air::ledger {
namespace {

using test::FixtureLine;
using Outcome = test::LedgerOutcome;

// Two sets of titles that between them give every role a column: the
// fixture's (three landing counts, every airplane class, helicopter,
// glider, turbine), and one with holds, solo, gyroplane, powered lift,
// balloon, airship and approaches in an hours column.
const std::vector<std::string> kTitlesA = test::LedgerTitles();
const std::vector<std::string> kTitlesB = {"LDG", "NTLDG", "HOLD", "SOLO", "GYRO", "PLIFT", "BALLON", "AIRSHP",
                                           "SEL", "PIC",   "SIC",  "DUAL", "CFI",  "SIM",   "DAY",    "NIGHT",
                                           "IFR", "HOOD",  "XC",   "APPR", "TT",   "FUEL",  "MISC",   "RENTAL"};

std::string TitlesFile(const std::vector<std::string>& titles) {
    std::string file = "Jo Pilot\r\nCFI12345  567890\r\n";
    for (const std::string& t : titles) file += t + "\r\n";
    return file;
}

// A text over its "_" fill, as typed in the grid.
std::string Typed(const std::string& text, std::size_t width) { return text + std::string(width - text.size(), '_'); }

// A deterministic log over the titles: 1987 of a few flights, 1988 full
// (300 lines), 1990 of some; each aircraft of one class, device sessions
// with no flight time, night and cross-country flights, hours split
// between two classes, remarks with commas and quotes, costs.
struct GeneratedLog {
    std::map<int, std::vector<FixtureLine>> years;
    int flights = 0;
};

GeneratedLog Generate(const std::vector<std::string>& titles, unsigned seed) {
    auto column = [&](const std::string& title) {
        const auto it = std::find(titles.begin(), titles.end(), title);
        return it == titles.end() ? 0 : static_cast<int>(it - titles.begin()) + 7;
    };
    struct Aircraft {
        std::string model, tail, classTitle;
    };
    std::vector<Aircraft> fleet;
    for (const char* c : {"SEL", "MEL", "SES", "MES", "HELO", "GLIDER", "GYRO", "PLIFT", "BALLON", "AIRSHP"})
        if (column(c)) fleet.push_back({std::string("M") + c, "N" + std::to_string(fleet.size() + 10) + "X", c});
    const std::vector<std::string> airports = {"KSFO", "KLAX", "KOAK", "KPAO", "O88"};
    const std::vector<std::string> remarks = {"",           "",        "Night, \"XC\"", "Checkout", "BFR",
                                              "IPC with J", "Pattern", "Mountain ride", "a,b,c"};
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    GeneratedLog log;
    for (const auto& [year, size] : std::vector<std::pair<int, int>>{{1987, 7}, {1988, 300}, {1990, 23}}) {
        std::vector<int> days;
        for (int i = 0; i < size; ++i) days.push_back(1 + pick(365));
        std::sort(days.begin(), days.end());
        for (int d : days) {
            int month = 1, left = d;
            static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
            while (left > lengths[month - 1]) left -= lengths[month++ - 1];
            FixtureLine l;
            char date[16];
            std::snprintf(date, sizeof date, "%02d/%02d", month, left);
            l.date = date;
            auto tenths = [&](const std::string& title, int t) {
                if (column(title) >= 10 && column(title) <= 26)
                    l.tenths[column(title) - 10] = static_cast<unsigned char>(100 + t);
            };
            auto count = [&](const std::string& title, int n) {
                const int c = column(title);
                if (c >= 7 && c <= 9) l.counts[c - 7] = static_cast<unsigned char>(10 + n);
                if (c >= 10 && c <= 26) l.tenths[c - 10] = static_cast<unsigned char>(100 + 10 * n);
            };
            l.remarks = Typed(remarks[static_cast<std::size_t>(pick(static_cast<int>(remarks.size())))], 19);
            if (pick(6) == 0) {
                // A device session: its hours in the simulator column only.
                l.makeModel = Typed("FRASCA", 7);
                l.tail = Typed("SIM1", 5);
                const int t = 5 + pick(20);
                tenths("SIM", t);
                tenths("HOOD", t);
                count("APPR", pick(4));
                count("HOLD", pick(2));
            } else {
                const Aircraft& a = fleet[static_cast<std::size_t>(pick(static_cast<int>(fleet.size())))];
                l.makeModel = Typed(a.model, 7);
                l.tail = Typed(a.tail, 5);
                l.from = Typed(airports[static_cast<std::size_t>(pick(5))], 8);
                if (pick(4)) l.to = Typed(airports[static_cast<std::size_t>(pick(5))], 8);
                const int total = 3 + pick(60);
                l.totalTenths = total;
                if (pick(8) == 0 && column("MEL") && a.classTitle == "SEL") {
                    tenths("SEL", total - total / 3);
                    tenths("MEL", total / 3);
                } else {
                    tenths(a.classTitle, total);
                }
                const int night = pick(3) == 0 ? pick(total + 1) : 0;
                tenths("NIGHT", night);
                tenths("DAY", pick(10) == 0 ? total : total - night);
                tenths(pick(2) ? "PIC" : "DUAL", total);
                if (pick(5) == 0) tenths("SOLO", total);
                if (pick(5) == 0) tenths("CFI", total);
                if (pick(9) == 0) tenths("SIC", total);
                if (pick(3) == 0) tenths("XC", total);
                if (pick(6) == 0) tenths("IFR", pick(total + 1));
                if (pick(6) == 0) tenths("HOOD", pick(total + 1));
                if (pick(7) == 0) tenths("TURBIN", total);
                count("LDG", 1 + pick(9));
                count("NTLDG", night ? 1 + pick(3) : 0);
                count("APPR", pick(3));
                count("HOLD", pick(2));
                if (pick(2)) {
                    const auto fuel = MbfSingleBytes(20 + pick(200) / 2.0);
                    l.costs[0] = std::string(fuel.begin(), fuel.end());
                }
                if (pick(9) == 0) {
                    const auto misc = MbfSingleBytes(12.25 * (1 + pick(8)));
                    l.costs[1] = std::string(misc.begin(), misc.end());
                }
            }
            log.years[year].push_back(l);
            ++log.flights;
        }
    }
    return log;
}

void WriteLog(const test::TempDir& dir, const std::vector<std::string>& titles, const GeneratedLog& log) {
    dir.Write("LOGTITLE.LGG", TitlesFile(titles));
    for (const auto& [year, lines] : log.years)
        dir.Write("LOG" + std::to_string(year) + ".LGG", test::LedgerYearFile(lines));
}

// Every file of the folder but the lock (and `leave`), by name.
std::map<std::string, std::string> Files(const test::TempDir& dir, const std::string& leave = "") {
    std::map<std::string, std::string> files;
    for (const std::string& name : dir.List())
        if (name != leave) files[name] = dir.Read(name).value_or("");
    return files;
}

struct ImportTest : ::testing::Test {
    void SetUp() override { std::setlocale(LC_ALL, "C"); }
};

// The property: for each format, title set and seed, export F of the
// generated log, import it into a folder holding only the titles, export F
// again: the same bytes. Importing the file again changes no byte of the
// folder. For airledger's own CSV the lines themselves come back: every
// record of every year as the generated file has it.
TEST_F(ImportTest, ExportImportExportGivesTheSameFileForEveryFormat) {
    int logs = 0, flights = 0;
    for (const char* format : {"csv", "myflightbook", "foreflight"}) {
        for (const auto* titles : {&kTitlesA, &kTitlesB}) {
            for (unsigned seed : {1u, 2u, 3u}) {
                SCOPED_TRACE(std::string(format) + " titles " + (titles == &kTitlesA ? "A" : "B") + " seed " +
                             std::to_string(seed));
                const GeneratedLog log = Generate(*titles, seed);
                test::TempDir original, imported;
                WriteLog(original, *titles, log);
                const Outcome first = test::RunLedgerOn(original, {"export", "--format", format});
                ASSERT_EQ(first.status, 0) << first.err;
                original.Write("flights.csv", first.out);

                imported.Write("LOGTITLE.LGG", TitlesFile(*titles));
                const Outcome in =
                    test::RunLedgerOn(imported, {"import", "--format", format, original.File("flights.csv")});
                ASSERT_EQ(in.status, 0) << in.err;
                EXPECT_EQ(in.err, "");
                const Outcome again = test::RunLedgerOn(imported, {"export", "--format", format});
                ASSERT_EQ(again.status, 0) << again.err;
                EXPECT_EQ(again.out, first.out);
                if (std::string(format) == "csv")
                    for (const auto& [year, lines] : log.years) {
                        const std::string name = "LOG" + std::to_string(year) + ".LGG";
                        EXPECT_EQ(imported.Read(name).value().substr(86), original.Read(name).value().substr(86))
                            << name;
                    }
                // The century records are the ones airbook's save writes.
                const Outcome check = test::RunLedgerOn(imported, {"check"});
                EXPECT_EQ(check.out.find("CENTURY"), std::string::npos) << check.out;

                const auto before = Files(imported);
                const Outcome twice =
                    test::RunLedgerOn(imported, {"import", "--format", format, original.File("flights.csv")});
                ASSERT_EQ(twice.status, 0) << twice.err;
                EXPECT_NE(twice.out.find("LOG1988.LGG: 0 flights written, 300 already in the log"), std::string::npos)
                    << twice.out;
                EXPECT_EQ(Files(imported), before);
                ++logs;
                flights += log.flights;
            }
        }
    }
    RecordProperty("logs", logs);
    RecordProperty("flights", flights);
}

}  // namespace
}  // namespace air::ledger

namespace air::ledger {
namespace {

// The fixture's titles and nothing else: where the hand-made files go.
struct EmptyLog : ImportTest {
    test::TempDir dir;
    void SetUp() override {
        ImportTest::SetUp();
        dir.Write("LOGTITLE.LGG", test::LedgerTitlesFile());
    }
    Outcome Import(const std::string& format, const std::string& content, std::vector<std::string> more = {}) {
        dir.Write("in.csv", content);
        std::vector<std::string> args = {"import", "--format", format, dir.File("in.csv")};
        args.insert(args.end(), more.begin(), more.end());
        return test::RunLedgerOn(dir, args);
    }
    std::string CsvRows() {
        const std::string csv = test::RunLedgerOn(dir, {"export"}).out;
        return csv.substr(csv.find("\r\n") + 2);
    }
};

// MyFlightbook's columns by their names, in an order of its own: hours as
// decimal and H:MM, the route as one field, a field the log has no column
// for (Hold) into the remarks, day hours as the flight's less its night,
// the class column of Category/Class takes the flight's time, a device
// session's time in the simulator column.
TEST_F(EmptyLog, MyFlightbookFieldsGoThroughTheRoles) {
    const Outcome in =
        Import("myflightbook",
               "Date,Tail Number,Model,Route,Comments,Total Flight Time,PIC,Night,X-Country,Landings,"
               "FS Night Landings,FS Day Landings,Approaches,Hold,IMC,Ground Simulator,Category/Class\r\n"
               "1995-06-01,N123A,C172,KPAO KSQL,XC,1:30,1.5,0.5,1.5,3,1,2,2,2,0.3,,ASEL\r\n"
               "1995-06-03,SIM1,FRASCA,,IPC,,,,,,,,,,,1.2,FTD\r\n");
    ASSERT_EQ(in.status, 0) << in.err;
    EXPECT_EQ(in.out, "LOG1995.LGG (new): 2 flights written at lines 1 to 2\n");
    EXPECT_EQ(CsvRows(),
              "1995,1,1995-06-01,KPAO,KSQL,XC [Hold 2],C172,N123A,3,1,2,1.5,0,0,0,1.5,0,0,0,0,0,0,0,1,0.5,0.3,0,1.5,"
              "1.5,0,0,0\r\n"
              "1995,2,1995-06-03,,,IPC,FRASCA,SIM1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1.2,0,0,0,0,0,0,0,0,0\r\n");
}

// ForeFlight's template: the aircraft table gives the model and the class
// (Category and Class codes as the template has them), whose column takes
// the flight's time; landings are the full-stop and touch-and-go ones, the
// night full-stops the night landings; approaches are counted from their
// packed details; a device's SimulatedFlight is the simulator column.
TEST_F(EmptyLog, ForeFlightAircraftAndFlightsTablesGoThroughTheRoles) {
    const Outcome in =
        Import("foreflight",
               "ForeFlight Logbook Import,This row is required for importing into ForeFlight. Do not delete or "
               "modify.\r\n"
               ",\r\n"
               "Aircraft Table,\r\n"
               "Text,Text,Text,YYYY,Text,Text,Text,Text,Text,Text,Boolean,Boolean,Boolean\r\n"
               "AircraftID,EquipmentType,TypeCode,Year,Make,Model,Category,Class,GearType,EngineType,Complex,"
               "HighPerformance,Pressurized\r\n"
               "N456B,aircraft,PA44,1979,Piper,PA-44,Airplane,AMEL,RT,Piston,x,,\r\n"
               "SIM2,ftd,,,,Redbird,Simulator,FTD,,,,,\r\n"
               ",\r\n"
               "Flights Table,\r\n"
               "Date,Text,Text,Text,Text,HH:MM,Decimal or HH:MM\r\n"
               "Date,AircraftID,From,To,Route,TimeOut,TotalTime,PIC,Night,CrossCountry,Takeoff Day,Landing "
               "Full-Stop Day,Landing Full-Stop Night,Landing Touch-and-Go Day,ActualInstrument,"
               "SimulatedInstrument,Holds,Approach1,Approach2,DualReceived,SimulatedFlight,PilotComments\r\n"
               "1996-02-12,SIM2,,,,,,,,,,,,,,0.8,,,,,1.3,IPC\r\n"
               "1996-02-10,N456B,KSQL,KMRY,,,2:06,2.1,,2.1,3,1,0,2,0.4,,1,1;ILS;28L;KMRY;,1;RNAV;10R;KMRY;,,,"
               "Checkride\r\n");
    ASSERT_EQ(in.status, 0) << in.err;
    EXPECT_EQ(CsvRows(),
              "1996,1,1996-02-10,KSQL,KMRY,Checkride [Holds 1],PA-44,N456B,3,0,2,2.1,0,0,0,0,2.1,0,0,0,0,0,0,2.1,0,"
              "0.4,0,2.1,2.1,0,0,0\r\n"
              "1996,2,1996-02-12,,,IPC,Redbird,SIM2,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1.3,0,0,0,0.8,0,0,0,0,0\r\n");
}

// Yes/no fields: a hold or solo the year has no column for, and a flight
// review or IPC, add nothing when the remarks say it in their words
// already, else they are said in the remarks.
TEST_F(EmptyLog, YesNoFieldsAreSaidInTheRemarksUnlessTheirWordsAreThere) {
    const Outcome mfb = Import("myflightbook",
                               "Date,Tail Number,Comments,Total Flight Time,Hold,FS Day Landings\r\n"
                               "1995-06-01,N1,Holding KSQL,1,Yes,2\r\n"
                               "1995-06-02,N1,Pattern,1,Yes,\r\n");
    ASSERT_EQ(mfb.status, 0) << mfb.err;
    const Outcome ff = Import("foreflight",
                              "Aircraft Table\r\nAircraftID,Model,Category/Class\r\nN1,C172,"
                              "airplane_single_engine_land\r\n\r\nFlights Table\r\n"
                              "Date,AircraftID,TotalTime,Flight Review,IPC,PilotComments\r\n"
                              "1995-06-03,N1,1,TRUE,,BFR\r\n"
                              "1995-06-04,N1,1,,x,with J\r\n");
    ASSERT_EQ(ff.status, 0) << ff.err;
    const std::string rows = CsvRows();
    for (const char* want : {"1995,1,1995-06-01,,,Holding KSQL,", "1995,2,1995-06-02,,,Pattern [Hold 1],",
                             "1995,3,1995-06-03,,,BFR,", "1995,4,1995-06-04,,,with J [IPC],"})
        EXPECT_NE(rows.find(want), std::string::npos) << want << "\n" << rows;
}

// A bad file is one line naming the file, the line and the field; status
// 1; no file of the folder changes.
TEST_F(EmptyLog, BadInputIsOneLineNamingFileLineAndField) {
    const std::string ownHeader =
        "Year,Line,Date,From,To,Remarks,Make & Model,Tail,LDG,NTLDG,APPR,PIC,SIC,DUAL,CFI,SEL,MEL,SES,MES,HELO,"
        "GLIDER,TURBIN,SIM,DAY,NIGHT,IFR,HOOD,XC,TT,FUEL,MISC,RENTAL\r\n";
    const std::string aircraft = "Aircraft Table\r\nAircraftID,Model,Category,Class\r\n";
    const struct {
        const char* format;
        std::string content;
        std::string message;  // after "airledger: FILE line "
    } cases[] = {
        {"csv", "Date,Tail Number\r\n1995-01-01,N1\r\n",
         "1: not airledger's CSV export (its first line starts with Year,Line,Date); another logbook's file takes "
         "--format myflightbook or foreflight; nothing imported"},
        {"myflightbook", ownHeader,
         "1: not a MyFlightbook CSV file (no Date column in its first line); airledger's own CSV takes --format "
         "csv; nothing imported"},
        {"myflightbook", "Date,Model\r\n",
         "1, field Tail Number: the column is missing from the first line; nothing "
         "imported"},
        {"myflightbook", "Date,Tail Number\r\n1995-01-01,N1\r\n1995-13-01,N1\r\n",
         "3, field Date: \"1995-13-01\" is no day yyyy-mm-dd of 1901 to 2099; nothing imported"},
        {"csv", ownHeader + "1995,1,1995-01-01,,,,,,x,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n",
         "2, field LDG: \"x\" is no number; nothing imported"},
        {"foreflight", aircraft + "N1,C172,Airplane,ASELX\r\n\r\nFlights Table\r\nDate,AircraftID,TotalTime\r\n",
         "3, field Class: unknown category and class \"ASELX\"; nothing imported"},
        {"foreflight", aircraft + "\r\nFlights Table\r\nDate,AircraftID,TotalTime\r\n1995-01-01,N9,1\r\n",
         "6, field AircraftID: \"N9\" is not in the Aircraft Table; nothing imported"},
        {"foreflight", "Date,Tail Number\r\n",
         "1: not a ForeFlight logbook file (no Flights Table header Date,AircraftID,...); nothing imported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        const auto before = Files(dir, "in.csv");
        const Outcome in = Import(c.format, c.content);
        EXPECT_EQ(in.status, 1);
        EXPECT_EQ(in.err, "airledger: " + dir.File("in.csv") + " line " + c.message + "\n");
        EXPECT_EQ(Files(dir, "in.csv"), before);
    }
}

const char* const kOwnHeader =
    "Year,Line,Date,From,To,Remarks,Make & Model,Tail,LDG,NTLDG,APPR,PIC,SIC,DUAL,CFI,SEL,MEL,SES,MES,HELO,GLIDER,"
    "TURBIN,SIM,DAY,NIGHT,IFR,HOOD,XC,TT,FUEL,MISC,RENTAL\r\n";

std::string OwnRow(const std::string& date, const std::string& remarks, double pic, double total) {
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, "1,0,0,%g,0,0,0,%g,0,0,0,0,0,0,0,0,0,0,0,0,%g,0,0,0", pic, pic, total);
    return date.substr(0, 4) + ",1," + date + ",KPAO,KSQL," + remarks + ",C172,N1," + numbers + "\r\n";
}

// Flights go after the last used line of their year, in date order; a new
// year takes its owner from the log's other years; the dry run shows the
// lines as the grid would and writes nothing.
TEST_F(EmptyLog, FlightsAreAppendedInDateOrderAndANewYearTakesTheLogsOwner) {
    dir.Write("LOGTITLE.LGG", "Somebody Else\r\nX1\r\n" + test::LedgerTitlesFile().substr(28));
    dir.Write("LOG1988.LGG", test::ThreeFlightYear());
    const std::string file = std::string(kOwnHeader) + OwnRow("1988-09-02", "B", 1.2, 1.2) +
                             OwnRow("1988-08-15", "A", 1, 1) + OwnRow("1990-01-02", "C", 0.7, 0.7);
    const auto before = Files(dir, "in.csv");
    const Outcome dry = Import("csv", file, {"--dry-run"});
    ASSERT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(dry.out.substr(0, dry.out.find('\n')), "LOG1988.LGG: 2 flights to write at lines 4 to 5");
    EXPECT_NE(dry.out.find("\n    4 08/15│KPAO____│KSQL____│A__________________│C172___│N1___│ 1│"), std::string::npos)
        << dry.out;
    EXPECT_NE(dry.out.find("\nLOG1990.LGG (new): 1 flight to write at line 1\n"), std::string::npos) << dry.out;
    EXPECT_EQ(Files(dir, "in.csv"), before);

    const Outcome in = Import("csv", file);
    ASSERT_EQ(in.status, 0) << in.err;
    const std::string rows = CsvRows();
    EXPECT_NE(rows.find("1988,4,1988-08-15,KPAO,KSQL,A,"), std::string::npos) << rows;
    EXPECT_NE(rows.find("1988,5,1988-09-02,KPAO,KSQL,B,"), std::string::npos) << rows;
    // Name and ID of 1988's owner, not of the titles file.
    EXPECT_EQ(dir.Read("LOG1990.LGG").value().substr(5, 35), dir.Read("LOG1988.LGG").value().substr(5, 35));
    // totals reads CENTURY.LGG: the records are there as airbook's save writes them.
    const Outcome check = test::RunLedgerOn(dir, {"check"});
    EXPECT_EQ(check.out.find("CENTURY"), std::string::npos) << check.out;
}

// What the year files cannot hold refuses the whole import before anything
// is written: a year past its 300 lines, a number past its cell, a
// character outside the DOS character set. Text longer than its field is
// written, cut, and listed.
TEST_F(EmptyLog, WhatAYearCannotHoldRefusesTheImportWhole) {
    std::vector<FixtureLine> lines(296, test::TrainingFlight());
    dir.Write("LOG1988.LGG", test::LedgerYearFile(lines));
    std::string overflow = kOwnHeader + OwnRow("1990-01-01", "other year", 1, 1);
    for (int d = 10; d < 15; ++d) overflow += OwnRow("1988-12-" + std::to_string(d), "late", 1, 1);
    const struct {
        std::string file;
        std::string why;
    } cases[] = {
        {overflow, "airledger: LOG1988.LGG: 296 lines used and 5 flights to add: a year holds 300 lines\n"},
        {kOwnHeader + OwnRow("1990-01-01", "long", 12.5, 12.5),
         "airledger: " + dir.File("in.csv") +
             " line 2: PIC 12.5 would be kept as 9.9: an hours cell holds tenths from -0.9 to 9.9\n"
             "airledger: " +
             dir.File("in.csv") +
             " line 2: SEL 12.5 would be kept as 9.9: an hours cell holds tenths from -0.9 to 9.9\n"},
        {kOwnHeader + OwnRow("1990-01-01", "Flug über Zürich ✈", 1, 1),
         "airledger: " + dir.File("in.csv") +
             " line 2: REMARKS \"Flug über Zürich ✈\": ✈ not in the DOS character set (code page 437)\n"},
    };
    for (const auto& c : cases) {
        const auto before = Files(dir, "in.csv");
        const Outcome in = Import("csv", c.file);
        EXPECT_EQ(in.status, 1);
        EXPECT_EQ(in.err, c.why + "airledger: nothing written: " + dir.File("in.csv") +
                              " holds what the year files cannot keep (see above)\n");
        EXPECT_EQ(Files(dir, "in.csv"), before);
    }

    const Outcome cut = Import("csv", kOwnHeader + OwnRow("1990-01-01", "a remark far too long", 1, 1));
    EXPECT_EQ(cut.status, 0);
    EXPECT_EQ(cut.err,
              "airledger: warning: " + dir.File("in.csv") +
                  " line 2: REMARKS \"a remark far too long\" cut to 19 characters: \"a remark far too lo\"\n");
    EXPECT_NE(CsvRows().find("1990,1,1990-01-01,KPAO,KSQL,a remark far too lo,"), std::string::npos);
}

// A year another program holds (airbook open on it) is refused with the
// words a second airbook gets, and nothing is written, not even the years
// that are free.
TEST_F(EmptyLog, AYearHeldByAirbookIsRefused) {
    storage::Folder airbook(dir.Path());
    airbook.SetHolderName("airbook, process 4242");
    ASSERT_FALSE(airbook.HoldSlot(storage::slot::Year(1990), storage::Wait::No));
    const auto before = Files(dir, "in.csv");
    const Outcome in =
        Import("csv", kOwnHeader + OwnRow("1989-01-01", "free", 1, 1) + OwnRow("1990-01-01", "held", 1, 1));
    EXPECT_EQ(in.status, 1);
    EXPECT_EQ(in.err,
              "airledger: LOG1990.LGG is in use by airbook, process 4242 (in " + dir.Path() + ") (DOS error 70)\n");
    EXPECT_EQ(Files(dir, "in.csv"), before);
}

}  // namespace
}  // namespace air::ledger
