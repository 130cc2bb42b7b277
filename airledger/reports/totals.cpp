// The century file read record by record with the same AddCenturyRecord that
// builds airbook's lifetime totals, so the lifetime row is what the totals
// page of the latest year prints once that year is saved.
#include "airledger/reports/totals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "airledger/out/export.h"
#include "column_layout.h"
#include "cp437.h"
#include "text.h"

namespace air::ledger {

namespace {

constexpr int LastYear = 2099;
constexpr int FirstTotalsColumn = FirstNumericColumn;
constexpr int LastTotalsColumn = CostTotalColumn;
constexpr int LabelWidth = 15;
constexpr int CellWidth = 10;
constexpr int TextWidth = 80;

bool IsMoney(int column) { return column >= FirstCostColumn; }

double Rounded(int column, double value) {
    // Halves away from zero, as HoursText rounds: 1.25 is 1.3 as 12.05 is
    // 12.1.
    const double steps = IsMoney(column) ? 100 : 10;
    const double r = static_cast<double>(RoundedClamped(value * steps)) / steps;
    return r == 0 ? 0 : r;  // no "-0.0"
}

}  // namespace

std::string ColumnHeading(const TitleSet& titles, int column) {
    if (column == CostTotalColumn) return "TOTAL$";
    // Characters, not bytes, are aligned: a title may hold letters beyond ASCII.
    const std::string t = Trimmed(titles.Title(column));
    return t.empty() ? "Col " + std::to_string(column) : Cp437ToUtf8(t);
}

std::string TotalText(int column, double value, bool fixed, TimeFormat time) {
    // Minutes from the value itself: a carried-forward 1.25 is 1:15.
    if (time == TimeFormat::HoursMinutes && column >= 10 && column <= TotalTimeColumn) return HoursText(value, time);
    const double r = Rounded(column, value);
    if (!fixed) return NumberCell(r);
    char buf[64];
    if (IsMoney(column)) std::snprintf(buf, sizeof buf, "%.2f", r);
    else if (column <= 9 && r == std::trunc(r)) std::snprintf(buf, sizeof buf, "%.0f", r);
    else std::snprintf(buf, sizeof buf, "%.1f", r);
    return buf;
}

std::vector<TotalsRow> TotalsRows(LedgerFolder& folder) {
    const std::string bytes = folder.CenturyBytes().value_or(std::string());
    const std::vector<int> logYears = folder.Years();
    const std::set<int> withLog(logYears.begin(), logYears.end());
    std::vector<TotalsRow> rows;
    TotalsRow lifetime{"Lifetime", {}};
    for (int year = 1900; year <= LastYear; ++year) {
        const std::size_t at = static_cast<std::size_t>(year - 1900) * CenturyRecordLength;
        std::string record = at < bytes.size() ? bytes.substr(at, CenturyRecordLength) : std::string();
        // A record cut short reads its missing bytes as zeros, as airbook's
        // record reads do.
        record.resize(CenturyRecordLength, '\0');
        const bool written = record.find_first_not_of('\0') != std::string::npos;
        AddCenturyRecord(record, lifetime.totals);
        if (year == 1900 || written || withLog.count(year)) {
            TotalsRow row{year == 1900 ? "Carried forward" : std::to_string(year), {}};
            AddCenturyRecord(record, row.totals);
            rows.push_back(row);
        }
    }
    rows.push_back(lifetime);
    return rows;
}

std::string TotalsTable(LedgerFolder& folder, TotalsFormat format, TimeFormat time) {
    const TitleSet titles = folder.Titles();
    const std::vector<TotalsRow> rows = TotalsRows(folder);
    std::string out;
    if (format == TotalsFormat::Csv) {
        out = "Year";
        for (int c = FirstTotalsColumn; c <= LastTotalsColumn; ++c) out += "," + CsvField(ColumnHeading(titles, c));
        out += "\r\n";
        for (const TotalsRow& row : rows) {
            out += CsvField(row.label);
            for (int c = FirstTotalsColumn; c <= LastTotalsColumn; ++c)
                out += "," + TotalText(c, row.totals[static_cast<std::size_t>(c)], false, time);
            out += "\r\n";
        }
        return out;
    }
    // Blocks of columns side by side, each within 80 characters, as even
    // as they can be; every cell keeps a blank before its number.
    const int columns = LastTotalsColumn - FirstTotalsColumn + 1;
    const int fit = (TextWidth - LabelWidth) / CellWidth;
    const int blocks = (columns + fit - 1) / fit;
    const int perBlock = (columns + blocks - 1) / blocks;
    for (int from = FirstTotalsColumn; from <= LastTotalsColumn; from += perBlock) {
        const int to = std::min(LastTotalsColumn, from + perBlock - 1);
        if (from != FirstTotalsColumn) out += "\n";
        std::string line = AlignedLeft("", LabelWidth);
        for (int c = from; c <= to; ++c) line += " " + AlignedRight(ColumnHeading(titles, c), CellWidth - 1);
        out += line + "\n";
        for (const TotalsRow& row : rows) {
            line = AlignedLeft(row.label, LabelWidth);
            for (int c = from; c <= to; ++c)
                line += " " +
                        AlignedRight(TotalText(c, row.totals[static_cast<std::size_t>(c)], true, time), CellWidth - 1);
            out += line + "\n";
        }
    }
    return out;
}

}  // namespace air::ledger
