// Flights: the values taken from the record bytes are the numbers the grid
// shows for them, the lines that count as entries are the grid's, and what
// the roles say of a flight is worked out by column role and year.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <random>

#include "airledger/log/flight.h"
#include "airledger/log/roles_file.h"
#include "column_layout.h"
#include "mbf.h"
#include "number_text.h"
#include "support/airledger_fixtures.h"
#include "support/scripted_machine.h"
#include "unused_line.h"
#include "year_log.h"
#include "year_record.h"

namespace air::ledger {
namespace {

// What the grid shows in column c of the record, read back as a number.
double GridValue(const std::string& record, int column) {
    return CellValue(ColumnText(EntryLineFromRecord(record), column));
}

std::string BlankRecord() { return RecordFromEntryLine(MakeBlankLine()); }

TEST(LedgerFlight, RecordValuesAreTheNumbersTheGridShows) {
    // Every byte of a count and a tenths column, every total time, and
    // costs over the whole MBF range (random bytes, plus the values of
    // the cells whose text does not fit: 1E5, .00012, the largest).
    std::string record = BlankRecord();
    const auto at = [](int column) { return static_cast<std::size_t>(RecordOffset(column)); };
    for (int column : {7, 9, 10, 26}) {
        for (int b = 0; b < 256; ++b) {
            std::string r = record;
            r[at(column)] = static_cast<char>(b);
            ASSERT_EQ(RecordValue(r, column), GridValue(r, column)) << "column " << column << " byte " << b;
        }
    }
    for (int v = -32768; v < 32768; ++v) {
        std::string r = record;
        r[at(TotalTimeColumn)] = static_cast<char>(v & 0xFF);
        r[at(TotalTimeColumn) + 1] = static_cast<char>((v >> 8) & 0xFF);
        ASSERT_EQ(RecordValue(r, TotalTimeColumn), GridValue(r, TotalTimeColumn)) << v;
    }
    std::mt19937 random(25);
    std::vector<std::array<std::uint8_t, 4>> costs;
    for (double v : {45.0, 12.5, 0.01, 100000.0, 0.00012, -3.75, 1.7e38, 123456.0, 1e7, -1e5, 1e-5, 5e-38, 99999.0,
                     -9999.0, 0.1234, 85.92, 109.99})
        costs.push_back(MbfSingleBytes(v));
    for (int i = 0; i < 3000; ++i) {
        const auto n = random();
        costs.push_back({static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                         static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)});
        // Amounts as they are typed: up to five digits, up to four of them decimals.
        const double amount = static_cast<double>(n % 200000) / 10.0 - 9999.0;
        costs.push_back(MbfSingleBytes(amount / std::pow(10.0, static_cast<double>((n >> 20) % 4))));
    }
    for (const auto& bytes : costs) {
        std::string r = record;
        for (int k = 0; k < 4; ++k) r[at(FirstCostColumn) + static_cast<std::size_t>(k)] = static_cast<char>(bytes[k]);
        ASSERT_EQ(RecordValue(r, FirstCostColumn), GridValue(r, FirstCostColumn))
            << int(bytes[0]) << " " << int(bytes[1]) << " " << int(bytes[2]) << " " << int(bytes[3]);
    }
}

TEST(LedgerFlight, OneRuleForAnUnusedLine) {
    // clang-format off
    struct Case {
        const char* what;
        int column;
        std::string text;
        bool unused;
    } const cases[] = {
        {"blank", 0, "", true},
        {"its own placeholder", 1, "  / 5", true},
        {"another line's placeholder, moved", 1, " 1/23", true},
        {"underscore fill in the date", 1, "_____", true},
        {"a date typed", 1, "07/20", false},
        {"a date half typed over a placeholder", 1, " 7/4 ", false},
        {"a tail typed", 6, "N1", false},
        {"a landing", 7, " 1", false},
        {"a total time", 27, " 1.5", false},
        {"a cost", 28, "   12", false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string line = MakePlaceholderLine(5);
        if (c.column != 0) {
            const ColumnInfo& info = BuildColumnLayout()[c.column];
            std::string cell = c.text;
            cell.resize(static_cast<std::size_t>(info.width), ' ');
            line.replace(static_cast<std::size_t>(info.start - 1), cell.size(), cell);
        }
        EXPECT_EQ(IsUnusedLine(line), c.unused);
        EXPECT_EQ(IsUnusedRecord(RecordFromEntryLine(line)), c.unused);
    }
}

TEST(LedgerFlight, WhatTheRolesSayOfAFlightByYear) {
    std::setlocale(LC_ALL, "C");
    TitleSet titles;
    for (auto& t : titles.titles) t = FitTitle("");
    titles.Title(7) = FitTitle("LDG");
    titles.Title(10) = FitTitle("SEL");
    titles.Title(14) = FitTitle("GYRO");
    titles.Title(20) = FitTitle("PIC");
    titles.Title(21) = FitTitle("PIC2");
    titles.Title(22) = FitTitle("SIM");
    titles.Title(27) = FitTitle("TOTAL");
    const LogRoles roles = ParseRoles(
        "column 14 helicopter\ncolumn 14 gyroplane from 1995\ncolumn 21 pic\ncolumn 22 simulator\n"
        "list tailwheel PA18*\nlist complex PA28R\nevent flight-review BFR\n",
        titles);
    // 1.2 in column 10 and 14 (a tie: the first class column wins), 0.5 and
    // 0.2 of PIC in two columns, one landing, "BFR" in the remarks.
    std::string line = MakePlaceholderLine(9);
    auto set = [&](int c, const std::string& text) {
        const ColumnInfo& info = BuildColumnLayout()[c];
        std::string cell = text;
        cell.resize(static_cast<std::size_t>(info.width), ' ');
        line.replace(static_cast<std::size_t>(info.start - 1), cell.size(), cell);
    };
    set(1, "02/29");
    set(4, "BFR w/ JONES");
    set(5, "PA18-15");
    set(7, " 1");
    set(10, "1.2");
    set(14, "1.2");
    set(20, " .5");
    set(21, " .2");
    set(27, " 2.4");
    const std::string record = RecordFromEntryLine(line);
    for (int year : {1994, 1995, 1996}) {
        SCOPED_TRACE(year);
        const Flight f = FlightOfRecord(record, year, 9, &roles, RolesOfYear(roles, year));
        EXPECT_EQ(f.line, 9);
        // 02/29 is a day of the leap years only.
        EXPECT_EQ(f.date.has_value(), year == 1996);
        EXPECT_EQ(f.DateText(), year == 1996 ? "1996-02-29" : "02/29");
        EXPECT_EQ(f.text[4], "BFR w/ JONES");
        EXPECT_EQ(f.field[5], "PA18-15");
        EXPECT_EQ(f.Hours(Role::Pic), 0.5 + 0.2);
        EXPECT_EQ(f.Count(Role::Landings), 1);
        EXPECT_EQ(f.Hours(Role::Total), 2.4);
        EXPECT_EQ(f.classHours, 1.2 + 1.2);
        EXPECT_EQ(f.aircraftClass, Role::AirplaneSel);
        EXPECT_EQ(f.category, Category::Airplane);
        EXPECT_EQ(f.Hours(Role::Helicopter), year < 1995 ? 1.2 : 0);
        EXPECT_EQ(f.Hours(Role::Gyroplane), year < 1995 ? 0 : 1.2);
        EXPECT_FALSE(f.device);
        EXPECT_TRUE(f.HasRole(Role::Simulator));
        EXPECT_FALSE(f.HasRole(Role::Solo));
        EXPECT_TRUE(f.HasEvent(Event::FlightReview));
        EXPECT_FALSE(f.HasEvent(Event::Holding));
        EXPECT_TRUE(f.OnList("tailwheel"));
        EXPECT_FALSE(f.OnList("complex"));
    }
    // A session in the device alone.
    line = MakePlaceholderLine(10);
    set(22, "1.0");
    const Flight sim = FlightOfRecord(RecordFromEntryLine(line), 1996, 10, &roles, RolesOfYear(roles, 1996));
    EXPECT_TRUE(sim.device);
    EXPECT_EQ(sim.category, Category::Simulator);
    // Without roles: the texts and values only.
    const Flight bare = FlightOfRecord(record, 1996, 9, nullptr, YearRoles{});
    EXPECT_EQ(bare.value[14], 1.2);
    EXPECT_FALSE(bare.aircraftClass);
    EXPECT_EQ(bare.Hours(Role::Pic), 0);
}

TEST(LedgerFlight, AYearIsReadAsTheGridReadsItEvenCutShort) {
    // Line 1 a flight, line 2 untouched, line 3 a placeholder moved from
    // line 7, line 4 a flight whose record is cut short past its texts:
    // the bytes that are missing read as zeros, as in the grid.
    test::FixtureLine moved = test::PlaceholderFixture(7);
    const std::string whole =
        test::LedgerYearFile({test::TrainingFlight(), test::PlaceholderFixture(2), moved, test::TrainingFlight()});
    const std::string cut = whole.substr(0, 4 * RecordLength + 60);
    for (const std::string& bytes : {whole, cut}) {
        test::TempDir dir;
        dir.Write("LOGTITLE.LGG", test::LedgerTitlesFile());
        dir.Write("LOG1988.LGG", bytes);
        LedgerFolder folder(dir.Path());
        const auto flights = ReadFlights(folder, nullptr, 1988);
        ASSERT_TRUE(flights);
        const YearFileContent content = ParseYearFile(bytes);
        std::vector<int> expected;
        for (int n = 1; n <= EntryCapacity; ++n)
            if (!IsUnusedLine(content.lines[static_cast<std::size_t>(n)])) expected.push_back(n);
        std::vector<int> lines;
        for (const Flight& f : *flights) {
            lines.push_back(f.line);
            for (int c = FirstNumericColumn; c <= LastColumn; ++c)
                EXPECT_EQ(f.value[static_cast<std::size_t>(c)],
                          CellValue(ColumnText(content.lines[static_cast<std::size_t>(f.line)], c)))
                    << "line " << f.line << " column " << c;
        }
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(lines, (std::vector<int>{1, 4}));
    }
}

}  // namespace
}  // namespace air::ledger
