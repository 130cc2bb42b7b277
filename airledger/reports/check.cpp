// The log check. Sums are compared to the cent in tenths, so binary
// fractions (0.7 + 0.2 + 0.1) never make a false finding; the century
// record is compared the way airbook stores it, as MBF singles for counts
// and hours.
#include "airledger/reports/check.h"

#include <cmath>

#include "airledger/log/calendar.h"
#include "airledger/log/hours_text.h"
#include "centlog.h"
#include "column_layout.h"
#include "cp437.h"

namespace air::ledger {

namespace {

long Tenths(double hours) { return std::lround(hours * 10); }

std::string Number(int column, double value) {
    if (column <= LastCountColumn) return std::to_string(std::lround(value));
    if (column >= FirstCostColumn) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%.2f", std::nearbyint(value * 100) / 100);
        return buf;
    }
    return HoursText(value, TimeFormat::Decimal);
}

std::string Name(const TitleSet& titles, int column) {
    const std::string t = CleanTitle(titles, column);
    return t.empty() ? "column " + std::to_string(column) : t;
}

// "SEL 1.0 + MEL 0.5 = 1.5", the columns that hold something; "0.0" when none.
std::string SumText(const TitleSet& titles, const std::string& line, const std::vector<int>& columns, double sum) {
    std::string parts;
    int shown = 0;
    for (int c : columns) {
        const double v = ColumnNumber(line, c);
        if (v == 0) continue;
        parts += (parts.empty() ? "" : " + ") + Name(titles, c) + " " + Number(c, v);
        ++shown;
    }
    if (shown == 0) return "0.0";
    return shown == 1 ? parts : parts + " = " + Number(10, sum);
}

double Sum(const std::string& line, const std::vector<int>& columns) {
    double s = 0;
    for (int c : columns) s += ColumnNumber(line, c);
    return s;
}

std::string TotalText(const TitleSet& titles, const std::vector<int>& totalColumns, double total) {
    return (totalColumns.size() == 1 ? Name(titles, totalColumns.front()) : std::string("total time")) + " " +
           Number(10, total);
}

void CheckLine(const TitleSet& titles, const LogRoles& roles, const LogEntry& e, std::vector<Finding>& out) {
    const int year = e.year;
    const std::string& line = e.text;
    auto find = [&](const std::string& what) { out.push_back({year, e.line, what}); };
    const std::vector<int> totalColumns = roles.ColumnsWith(Role::Total, year);
    const double total = Sum(line, totalColumns);

    std::vector<int> classColumns, simulatorColumns;
    for (int c = FirstNumericColumn; c <= LastColumn; ++c) {
        const Role r = roles.RoleOf(c, year);
        if (r == Role::Simulator) simulatorColumns.push_back(c);
        else if (IsClassRole(r)) classColumns.push_back(c);
    }
    const double classes = Sum(line, classColumns);
    const double simulator = Sum(line, simulatorColumns);
    const bool deviceOnly = Tenths(classes) == 0 && Tenths(simulator) > 0;
    if (!totalColumns.empty() && !classColumns.empty()) {
        // Time in a training device is not total time, unless the pilot
        // counts it in.
        if (Tenths(classes) != Tenths(total) && Tenths(classes + simulator) != Tenths(total))
            find("class hours " + SumText(titles, line, classColumns, classes) + ", but " +
                 TotalText(titles, totalColumns, total));
    }
    const std::vector<int> day = roles.ColumnsWith(Role::Day, year);
    const std::vector<int> night = roles.ColumnsWith(Role::Night, year);
    // Day and night are conditions of a flight, not of a training device.
    if (!totalColumns.empty() && !day.empty() && !night.empty() && !deviceOnly) {
        std::vector<int> both = day;
        both.insert(both.end(), night.begin(), night.end());
        const double sum = Sum(line, both);
        if (Tenths(sum) != Tenths(total))
            find("day and night " + SumText(titles, line, both, sum) + ", but " +
                 TotalText(titles, totalColumns, total));
    }
    std::vector<int> roleColumns;
    for (Role r : {Role::Pic, Role::Sic, Role::DualReceived})
        for (int c : roles.ColumnsWith(r, year)) roleColumns.push_back(c);
    if (!totalColumns.empty() && !roleColumns.empty()) {
        const double sum = Sum(line, roleColumns);
        if (Tenths(sum) < Tenths(total))
            find("PIC, SIC and dual " + SumText(titles, line, roleColumns, sum) + ", below " +
                 TotalText(titles, totalColumns, total));
    }
    const std::vector<int> landings = roles.ColumnsWith(Role::Landings, year);
    const std::vector<int> nightLandings = roles.ColumnsWith(Role::NightLandings, year);
    if (!landings.empty() && !nightLandings.empty()) {
        const double all = Sum(line, landings);
        const double atNight = Sum(line, nightLandings);
        if (std::lround(atNight) > std::lround(all))
            find("more night landings (" + SumText(titles, line, nightLandings, atNight) + ") than landings (" +
                 SumText(titles, line, landings, all) + ")");
    }
}

void CheckCentury(const TitleSet& titles, int year, const std::vector<LogEntry>& entries, const std::string& century,
                  std::vector<Finding>& out) {
    ColumnTotals log{};
    for (const LogEntry& e : entries)
        for (int c = FirstNumericColumn; c <= LastColumn; ++c)
            log[static_cast<std::size_t>(c)] += ColumnNumber(e.text, c);
    const int recordNumber = year - 1899;
    const std::size_t at = static_cast<std::size_t>(recordNumber - 1) * CenturyRecordLength;
    const std::string where = "CENTURY.LGG record " + std::to_string(recordNumber);
    std::string record = at < century.size() ? century.substr(at, CenturyRecordLength) : std::string();
    const bool missing = record.find_first_not_of('\0') == std::string::npos;
    record.resize(CenturyRecordLength, '\0');
    ColumnTotals stored{};
    AddCenturyRecord(record, stored);
    std::string differences;
    for (int c = FirstNumericColumn; c <= LastColumn; ++c) {
        const double mine = log[static_cast<std::size_t>(c)];
        const double theirs = stored[static_cast<std::size_t>(c)];
        // Counts and hours are stored as singles of the sums; money as
        // doubles.
        const bool same = c <= TotalTimeColumn ? static_cast<float>(mine) == static_cast<float>(theirs) ||
                                                     std::lround(mine * 10) == std::lround(theirs * 10)
                                               : std::lround(mine * 100) == std::lround(theirs * 100);
        if (same) continue;
        differences += (differences.empty() ? "" : "; ") + Name(titles, c) + " " + Number(c, theirs) +
                       " in the record, " + Number(c, mine) + " in the log";
    }
    if (differences.empty()) return;
    if (missing)
        out.push_back({year, 0,
                       where + " is empty, but the log holds totals (airbook writes it when the year is left "
                               "after a change)"});
    else out.push_back({year, 0, where + " does not equal the year's totals: " + differences});
}

}  // namespace

std::vector<Finding> CheckLog(LedgerFolder& folder, const TitleSet& titles, const LogRoles& roles,
                              const std::vector<int>& years) {
    std::vector<Finding> out;
    const std::string century = folder.CenturyBytes().value_or(std::string());
    for (int year : years) {
        const auto entries = folder.Entries(year);
        if (!entries) throw LedgerError("no " + LedgerFolder::YearFileName(year) + " in " + folder.Directory());
        std::optional<Date> previous;
        int previousLine = 0;
        for (const LogEntry& e : *entries) {
            const std::string field = ColumnText(e.text, 1);
            if (const auto date = LogDate(field, year)) {
                if (previous && *date < *previous)
                    out.push_back({year, e.line,
                                   "the date " + IsoText(*date) + " goes back before " + IsoText(*previous) +
                                       " of line " + std::to_string(previousLine)});
                previous = *date;
                previousLine = e.line;
            } else {
                out.push_back(
                    {year, e.line,
                     "the date \"" + Cp437ToUtf8(field) + "\" cannot be read as mm/dd of " + std::to_string(year)});
            }
            CheckLine(titles, roles, e, out);
        }
        CheckCentury(titles, year, *entries, century, out);
    }
    return out;
}

std::string FindingsText(const std::vector<Finding>& findings) {
    std::string out;
    for (const Finding& f : findings)
        out += std::to_string(f.year) + (f.line ? " line " + std::to_string(f.line) : std::string()) + ": " + f.what +
               "\n";
    return out;
}

}  // namespace air::ledger
