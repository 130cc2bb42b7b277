// CENTURY.LGG: the record layout in bytes, the record numbers of the years,
// adding up the earlier years, and the log-book's year-end step that writes
// the open year's record only after the year file itself is in place.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "airbook/airbook.h"
#include "airbook/plog.h"
#include "centlog.h"
#include "column_layout.h"
#include "support/scripted_machine.h"
#include "year_record.h"

namespace air {
namespace {

using test::ScriptedMachine;
using test::TempDir;

ColumnTotals Totals(std::initializer_list<std::pair<int, double>> values) {
    ColumnTotals t{};
    for (const auto& [c, v] : values) t[static_cast<std::size_t>(c)] = v;
    return t;
}

std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

std::string RecordOf(const std::string& file, int r) {
    return file.substr(static_cast<std::size_t>(r - 1) * CenturyRecordLength, CenturyRecordLength);
}

// A data folder on its own, for the file operations.
struct Folder {
    TempDir tmp;
    ErrorPath errors;
    DataDir dir{tmp.Path(), errors};
    std::string File() const { return tmp.Read("CENTURY.LGG").value_or("<missing>"); }
};

TEST(CenturyRecord, FieldsStandAtTheirOffsets) {
    struct Case {
        int column;
        double value;
        std::size_t offset;
        std::string bytes;
    };
    // clang-format off
    const Case cases[] = {
        {7, 1, 0, Bytes({0x00, 0x00, 0x00, 0x81})},
        {9, -2.5, 8, Bytes({0x00, 0x00, 0xA0, 0x82})},
        {10, 1234.5, 12, Bytes({0x00, 0x50, 0x1A, 0x8B})},
        {26, 100, 76, Bytes({0x00, 0x00, 0x48, 0x87})},
        {27, 0.1, 80, Bytes({0xCD, 0xCC, 0x4C, 0x7D})},
        {28, 10, 84, Bytes({0, 0, 0, 0, 0, 0, 0x20, 0x84})},
        {29, -1899, 92, Bytes({0, 0, 0, 0, 0, 0x60, 0xED, 0x8B})},
        {30, 10, 100, Bytes({0, 0, 0, 0, 0, 0, 0x20, 0x84})},
    };
    // clang-format on
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.column);
        const std::string rec = BuildCenturyRecord(Totals({{tc.column, tc.value}}), 0);
        ASSERT_EQ(rec.size(), 116u);
        std::string expected(116, '\0');
        expected.replace(tc.offset, tc.bytes.size(), tc.bytes);
        EXPECT_EQ(rec, expected);
        ColumnTotals back{};
        AddCenturyRecord(rec, back);
        // Counts and hours come back as singles, costs exactly.
        const double single = static_cast<double>(static_cast<float>(tc.value));
        EXPECT_EQ(back, Totals({{tc.column, tc.column <= 27 ? single : tc.value}})) << "read back";
    }
    // The cost total is the caller's, in the last eight bytes.
    const std::string rec = BuildCenturyRecord(Totals({{31, 99}}), 10);
    EXPECT_EQ(rec, std::string(108, '\0') + Bytes({0, 0, 0, 0, 0, 0, 0x20, 0x84}));
}

TEST(CenturyRecord, HoursAreStoredAsTheNearestSingle) {
    // A binary total just below a round figure is stored as that figure.
    const std::string rec = BuildCenturyRecord(Totals({{10, 0.7 + 0.2 + 0.1}, {28, 0.7 + 0.2 + 0.1}}), 0);
    EXPECT_EQ(rec.substr(12, 4), Bytes({0x00, 0x00, 0x00, 0x81}));
    ColumnTotals back{};
    AddCenturyRecord(rec, back);
    EXPECT_EQ(back[10], 1.0);
    EXPECT_EQ(back[28], 0.7 + 0.2 + 0.1);  // costs keep double precision
}

TEST(CenturyRecord, ExponentZeroReadsZero) {
    std::string rec(116, '\x5A');
    for (std::size_t off = 3; off < 84; off += 4) rec[off] = '\0';
    for (std::size_t off = 91; off < 116; off += 8) rec[off] = '\0';
    ColumnTotals totals = Totals({{7, 1}, {31, 2}});
    AddCenturyRecord(rec, totals);
    EXPECT_EQ(totals, Totals({{7, 1}, {31, 2}}));
}

TEST(CenturyFile, YearsAndRecordNumbers) {
    // Writing a year's record: where it lands and how long the file becomes.
    struct Case {
        const char* year;
        int record;
    };
    const Case cases[] = {{"1900", 1}, {"1901", 2}, {"1989", 90}, {"2099", 200}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.year);
        Folder f;
        OpenCenturyFile(f.dir);
        EXPECT_EQ(f.File(), "");
        const ColumnTotals t = Totals({{7, 3}, {10, 1234.5}, {28, 10}});
        WriteYearRecord(f.dir, tc.year, t, 10);
        const std::string file = f.File();
        ASSERT_EQ(file.size(), static_cast<std::size_t>(tc.record) * 116);
        EXPECT_EQ(file.substr(0, file.size() - 116), std::string(file.size() - 116, '\0'))
            << "skipped records are zeros";
        EXPECT_EQ(RecordOf(file, tc.record), BuildCenturyRecord(t, 10));
        EXPECT_EQ(f.tmp.List(), std::vector<std::string>{"CENTURY.LGG"});
    }
}

TEST(CenturyFile, Year1901ReadsRecord1AloneAndWritesRecord2) {
    Folder f;
    WriteYearRecord(f.dir, "1900", Totals({{7, 5}, {28, 7.25}}), 7.25);
    const std::string record1 = f.File();
    ColumnTotals prior{};
    AddPriorYears(f.dir, "1901", prior);
    EXPECT_EQ(prior, Totals({{7, 5}, {28, 7.25}, {31, 7.25}}));

    const ColumnTotals year = Totals({{8, 2}, {27, 1.5}});
    WriteYearRecord(f.dir, "1901", year, 0);
    const std::string file = f.File();
    ASSERT_EQ(file.size(), 232u);
    EXPECT_EQ(file.substr(0, 116), record1);
    EXPECT_EQ(file.substr(116, 116), BuildCenturyRecord(year, 0));

    // Records of the open year and later years are never added.
    WriteYearRecord(f.dir, "1902", Totals({{7, 1000}}), 0);
    prior = {};
    AddPriorYears(f.dir, "1901", prior);
    EXPECT_EQ(prior, Totals({{7, 5}, {28, 7.25}, {31, 7.25}}));
}

TEST(CenturyFile, Year1989AddsExactlyTheRecordsPresent) {
    Folder f;
    WriteYearRecord(f.dir, "1900", Totals({{7, 1}, {10, 100.5}, {27, 200}, {28, 1000.25}}), 1000.25);
    WriteYearRecord(f.dir, "1987", Totals({{7, 2}, {10, 0.5}, {26, 3}, {29, 12.5}}), 12.5);
    WriteYearRecord(f.dir, "1988", Totals({{7, 3}, {10, 1.5}, {27, 4.5}, {30, 0.01}}), 0.01);
    WriteYearRecord(f.dir, "1989", Totals({{7, 40}, {28, 40}}), 40);  // the open year itself
    WriteYearRecord(f.dir, "1990", Totals({{7, 500}}), 0);
    ASSERT_EQ(f.File().size(), 91u * 116);
    ColumnTotals prior{};
    AddPriorYears(f.dir, "1989", prior);
    const ColumnTotals expected = Totals({{7, 6},
                                          {10, 102.5},
                                          {26, 3},
                                          {27, 204.5},
                                          {28, 1000.25},
                                          {29, 12.5},
                                          {30, 0.01},
                                          {31, 1000.25 + 12.5 + 0.01}});
    EXPECT_EQ(prior, expected);
}

TEST(CenturyFile, SecondSaveReplacesTheRecord) {
    Folder f;
    WriteYearRecord(f.dir, "1900", Totals({{7, 9}}), 0);
    WriteYearRecord(f.dir, "1988", Totals({{7, 1}, {28, 5}}), 5);
    WriteYearRecord(f.dir, "1988", Totals({{7, 2}, {29, 6}}), 6);
    const std::string file = f.File();
    ASSERT_EQ(file.size(), 89u * 116);
    EXPECT_EQ(RecordOf(file, 89), BuildCenturyRecord(Totals({{7, 2}, {29, 6}}), 6));
    EXPECT_EQ(RecordOf(file, 1), BuildCenturyRecord(Totals({{7, 9}}), 0));
}

TEST(CenturyFile, MissingAndShortFiles) {
    {
        SCOPED_TRACE("no file");
        Folder f;
        ColumnTotals prior = Totals({{7, 1}});  // the caller's values are added to, not cleared
        AddPriorYears(f.dir, "2099", prior);
        EXPECT_EQ(prior, Totals({{7, 1}}));
        EXPECT_EQ(f.errors.LastError(), 0);
    }
    {
        SCOPED_TRACE("last record cut short");
        Folder f;
        const std::string r1 = BuildCenturyRecord(Totals({{7, 1}}), 0);
        const std::string r2 = BuildCenturyRecord(Totals({{8, 2}, {28, 50}}), 50);
        f.tmp.Write("CENTURY.LGG", r1 + r2.substr(0, 58));
        ColumnTotals prior{};
        AddPriorYears(f.dir, "1905", prior);
        // The bytes present are read; the cost fields of record 2 are missing.
        EXPECT_EQ(prior, Totals({{7, 1}, {8, 2}}));
    }
}

// ---- The year-end step of the log-book -----------------------------------------

// A year file whose lines 1 and 2 carry hours and costs; `records` says how
// many of the 301 records are present (fewer marks the year changed).
std::string YearFile(int records) {
    const ColumnLayout& layout = BuildColumnLayout();
    auto entry = [&](std::vector<std::pair<int, std::string>> cells) {
        std::string line = MakeBlankLine();
        for (const auto& [c, text] : cells)
            line.replace(static_cast<std::size_t>(layout[c].start - 1), text.size(), text);
        return line;
    };
    std::string file = NewLogHeader("A. PILOT", "ID12345");
    // clang-format off
    const std::vector<std::string> lines = {
        entry({{1, "01/02"}, {7, " 1"}, {10, "1.5"}, {27, " 1.5"}, {28, "   45"}}),
        entry({{1, "01/03"}, {7, " 2"}, {10, "0.7"}, {26, "9.9"}, {27, " 8.6"}, {29, " 12.5"}, {30, "  100"}}),
    };
    // clang-format on
    for (int n = 1; n < records; ++n)
        file += RecordFromEntryLine(
            static_cast<std::size_t>(n - 1) < lines.size() ? lines[static_cast<std::size_t>(n - 1)] : MakeBlankLine());
    return file;
}

const ColumnTotals kYearTotals = Totals({{7, 3}, {10, 2.2}, {26, 9.9}, {27, 10.1}, {28, 45}, {29, 12.5}, {30, 100}});

struct YearRun {
    ScriptedMachine m;
    std::string century;

    YearRun(const char* year, int records) {
        m.InstallDefaultTitles();
        m.system.programs["LOAFER"] = "/usr/local/bin/loafer";
        m.dir.Write(std::string("LOG") + year + ".LGG", YearFile(records));
        century = BuildCenturyRecord(Totals({{7, 11}, {28, 22}}), 22);  // the carried-forward record
        m.dir.Write("CENTURY.LGG", century);
        m.console.Type(std::string(year) + "\r");
    }

    test::RunResult Leave() {
        m.console.Press(ch::Esc);
        return m.Run(RunAirbook);
    }
};

TEST(YearEndStep, SavingAChangedYearWritesItsRecord) {
    YearRun run("1901", 3);  // a short file: loading marks the year changed
    const auto result = run.Leave();
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.startProgram, "/usr/local/bin/loafer");
    EXPECT_EQ(run.m.dir.Read("LOG1901.LGG")->size(), 301u * 86);
    const std::string file = *run.m.dir.Read("CENTURY.LGG");
    ASSERT_EQ(file.size(), 232u);
    EXPECT_EQ(file.substr(0, 116), run.century);
    EXPECT_EQ(file.substr(116, 116), BuildCenturyRecord(kYearTotals, 157.5));
}

TEST(YearEndStep, AnUnchangedYearLeavesTheFileAlone) {
    YearRun run("1988", 301);
    const auto result = run.Leave();
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(run.m.dir.Read("CENTURY.LGG"), run.century);
}

// A failed write of the year file leaves the year's old century record.
TEST(YearEndStep, FailedYearFileKeepsTheOldRecord) {
    struct DiskFull : FileFaults {
        int Check(FileOp op, const std::string& path) override {
            const bool yearFile = path.size() >= 11 && path.compare(path.size() - 11, 11, "LOG1901.LGG") == 0;
            return op == FileOp::Write && yearFile ? ENOSPC : 0;
        }
    } faults;
    YearRun run("1901", 3);
    const std::string before = run.century + BuildCenturyRecord(Totals({{7, 77}}), 0);
    run.m.dir.Write("CENTURY.LGG", before);
    run.m.data.SetFaults(&faults);
    const auto result = run.Leave();
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.startProgram, "");
    EXPECT_EQ(run.m.console.Screen().RowText(1).substr(0, 15), "DOS ERROR # 61 ");
    EXPECT_EQ(run.m.dir.Read("CENTURY.LGG"), before);
}

// A record that agrees with its year in every hours column but not in a
// cost, or in the cost total alone, is as wrong as one off in its hours:
// the next save (Esc, nothing typed) makes it agree.
TEST(PriorTotals, ARecordWrongOnlyInItsCostsIsMadeToAgree) {
    auto off = [](int column) {
        ColumnTotals t = kYearTotals;
        t[static_cast<std::size_t>(column)] += 1;
        return BuildCenturyRecord(t, 157.5 + 1);
    };
    // clang-format off
    const std::pair<const char*, std::string> cases[] = {
        {"fuel", off(28)},
        {"misc", off(29)},
        {"rental", off(30)},
        {"the cost total alone", BuildCenturyRecord(kYearTotals, 158.5)},
    };
    // clang-format on
    for (const auto& [what, wrong] : cases) {
        SCOPED_TRACE(what);
        YearRun run("1901", 301);
        run.m.dir.Write("CENTURY.LGG", run.century + wrong);
        EXPECT_TRUE(run.Leave().ended);
        EXPECT_EQ(run.m.dir.Read("CENTURY.LGG"), run.century + BuildCenturyRecord(kYearTotals, 157.5));
    }
}

// What the century file says is worked out once the first grid is out;
// however the run then ends, by Esc or with the terminal gone at the first
// key, a record that disagrees with its year is made to agree.
TEST(PriorTotals, ADisagreeingRecordIsMadeToAgreeOnEitherWayOut) {
    const std::string wrong = BuildCenturyRecord(Totals({{10, 1}}), 1);
    for (const bool hangUp : {false, true}) {
        SCOPED_TRACE(hangUp ? "the terminal gone at the first key" : "Esc");
        YearRun run("1901", 301);
        run.m.dir.Write("CENTURY.LGG", run.century + wrong);
        if (hangUp) run.m.console.HangUp();
        const auto result = hangUp ? run.m.Run(RunAirbook) : run.Leave();
        EXPECT_TRUE(result.ended);
        EXPECT_EQ(run.m.dir.Read("CENTURY.LGG"), run.century + BuildCenturyRecord(kYearTotals, 157.5));
    }
}

// Start-up adds the records of the years before the open one: the
// lifetime column of the totals page is the year's total plus exactly those.
TEST(PriorTotals, LifetimeTotalsAddTheEarlierYears) {
    YearRun run("1989", 301);
    std::string file;
    for (int year = 1900; year <= 1990; ++year) {
        ColumnTotals t{};
        if (year == 1900) t = Totals({{10, 100.5}, {28, 1000.25}});
        if (year == 1987) t = Totals({{10, 0.5}, {28, 12.5}});
        if (year == 1988) t = Totals({{10, 1.5}});
        if (year >= 1989) t = Totals({{10, 5000}, {28, 5000}});  // the open year and later ones
        file += BuildCenturyRecord(t, t[28]);
    }
    run.m.dir.Write("CENTURY.LGG", file);
    run.m.console.Extended(scan::F2).Type("\r\r\r\rZ\r");
    const auto result = run.Leave();
    EXPECT_TRUE(result.ended);
    const std::string printed = run.m.Printed();
    auto lifetime = [&](int column) {
        const auto at = printed.find(ColumnLabel(column));
        if (at == std::string::npos) return std::string("<no line>");
        const auto end = printed.find("\r\n", at);
        return printed.substr(end - 12, 12);
    };
    EXPECT_EQ(lifetime(10), HoursTotalText(2.2 + 100.5 + 0.5 + 1.5));
    EXPECT_EQ(lifetime(28), MoneyTotalText(45 + 1000.25 + 12.5));
    // Nothing typed, so only the open year's record, which disagreed with
    // its lines, is written: made to agree with them.
    const std::string after = run.m.dir.Read("CENTURY.LGG").value_or("");
    ASSERT_EQ(after.size(), file.size());
    const std::size_t at = (1989 - 1900) * 116;
    EXPECT_EQ(after.substr(0, at) + after.substr(at + 116), file.substr(0, at) + file.substr(at + 116));
    ColumnTotals stored{};
    AddCenturyRecord(after.substr(at, 116), stored);
    EXPECT_NEAR(stored[10], 2.2, 1e-6);
    EXPECT_NEAR(stored[28], 45, 1e-6);
}

}  // namespace
}  // namespace air
