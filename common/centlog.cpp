// Building, writing and adding up century records.
#include "centlog.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "column_layout.h"
#include "mbf.h"
#include "number_text.h"

namespace air {

namespace {

int YearNumber(std::string_view yearText) {
    int year = 0;
    const auto first = yearText.find_first_not_of(' ');
    if (first == std::string_view::npos) return 0;
    std::from_chars(yearText.data() + first, yearText.data() + yearText.size(), year);
    return year;
}

// Columns 7 to 27 are MBF singles from the start of the record, the cost
// columns and their total MBF doubles after them.
constexpr int SingleOffset(int column) { return (column - FirstNumericColumn) * 4; }
constexpr int CostOffset(int column) { return SingleOffset(TotalTimeColumn + 1) + (column - FirstCostColumn) * 8; }

}  // namespace

std::string BuildCenturyRecord(const ColumnTotals& totals, double costTotal) {
    std::string rec(CenturyRecordLength, '\0');
    for (int c = FirstNumericColumn; c <= TotalTimeColumn; ++c) {
        const auto b = MbfSingleBytes(totals[static_cast<std::size_t>(c)]);
        for (int i = 0; i < 4; ++i)
            rec[static_cast<std::size_t>(SingleOffset(c) + i)] = static_cast<char>(b[static_cast<std::size_t>(i)]);
    }
    for (int c = FirstCostColumn; c <= CostTotalColumn; ++c) {
        const auto b = MbfDoubleBytes(c == CostTotalColumn ? costTotal : totals[static_cast<std::size_t>(c)]);
        for (int i = 0; i < 8; ++i)
            rec[static_cast<std::size_t>(CostOffset(c) + i)] = static_cast<char>(b[static_cast<std::size_t>(i)]);
    }
    return rec;
}

void AddCenturyRecord(std::string_view record, ColumnTotals& totals) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(record.data());
    for (int c = FirstNumericColumn; c <= TotalTimeColumn; ++c)
        totals[static_cast<std::size_t>(c)] += MbfSingleValue(bytes + SingleOffset(c));
    for (int c = FirstCostColumn; c <= CostTotalColumn; ++c)
        totals[static_cast<std::size_t>(c)] += MbfDoubleValue(bytes + CostOffset(c));
}

ColumnTotals YearTotalsOfLines(const std::vector<std::string>& lines) {
    ColumnTotals totals{};
    for (int n = 1; n <= EntryCapacity && static_cast<std::size_t>(n) < lines.size(); ++n)
        for (int c = FirstNumericColumn; c <= LastColumn; ++c)
            totals[static_cast<std::size_t>(c)] += CellValue(ColumnText(lines[static_cast<std::size_t>(n)], c));
    totals[CostTotalColumn] = totals[FirstCostColumn] + totals[FirstCostColumn + 1] + totals[LastColumn];
    return totals;
}

bool CenturyRecordMatches(std::string_view content, std::string_view yearText, const ColumnTotals& totals) {
    const int record = YearNumber(yearText) - 1899;
    if (record < 1) return true;
    const std::size_t start = static_cast<std::size_t>(record - 1) * CenturyRecordLength;
    // A year never written into the file (logs kept before the file came,
    // years copied over without it) has nothing to disagree with.
    if (start + CenturyRecordLength > content.size()) return true;
    const std::string_view stored = content.substr(start, CenturyRecordLength);
    ColumnTotals have{}, want{};
    AddCenturyRecord(stored, have);
    AddCenturyRecord(BuildCenturyRecord(totals, totals[CostTotalColumn]), want);
    for (int c = FirstNumericColumn; c <= CostTotalColumn; ++c) {
        const double a = have[static_cast<std::size_t>(c)], b = want[static_cast<std::size_t>(c)];
        if (std::fabs(a - b) > 1e-6 * std::max({1.0, std::fabs(a), std::fabs(b)})) return false;
    }
    return true;
}

void OpenCenturyFile(DataDir& dir) { dir.CreateIfMissing(CenturyFileName); }

std::string ReadCenturyFile(DataDir& dir) {
    return dir.ReadWhole(CenturyFileName, CenturyFileLimit).value_or(std::string());
}

void WriteYearRecord(DataDir& dir, std::string_view yearText, const ColumnTotals& totals, double costTotal) {
    const int record = YearNumber(yearText) - 1899;
    if (record < 1) return;
    // Other programs write other records of the same file: the file is read
    // and replaced while no other program does the same, so that no year
    // written meanwhile is undone.
    const DataDir::Moment moment = dir.HoldForAMoment(storage::slot::Century, CenturyFileName);
    std::string content = dir.ReadWhole(CenturyFileName, CenturyFileLimit).value_or(std::string());
    const std::size_t start = static_cast<std::size_t>(record - 1) * CenturyRecordLength;
    if (content.size() < start + CenturyRecordLength) content.resize(start + CenturyRecordLength, '\0');
    content.replace(start, CenturyRecordLength, BuildCenturyRecord(totals, costTotal));
    dir.ReplaceWhole(CenturyFileName, content);
}

void AddPriorYears(std::string_view content, std::string_view yearText, ColumnTotals& totals) {
    const int records = YearNumber(yearText) - 1900;
    for (int r = 1; r <= records; ++r) {
        const std::size_t start = static_cast<std::size_t>(r - 1) * CenturyRecordLength;
        if (start >= content.size()) break;  // beyond the end: zeros
        // A short last record reads with zeros for its missing bytes.
        std::string record(content.substr(start, CenturyRecordLength));
        record.resize(CenturyRecordLength, '\0');
        AddCenturyRecord(record, totals);
    }
}

void AddPriorYears(DataDir& dir, std::string_view yearText, ColumnTotals& totals) {
    if (YearNumber(yearText) - 1900 < 1) return;
    AddPriorYears(ReadCenturyFile(dir), yearText, totals);
}

}  // namespace air
