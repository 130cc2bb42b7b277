// The log check. Sums are compared to the cent in tenths, so binary
// fractions (0.7 + 0.2 + 0.1) never make a false finding; the century
// record is compared the way airbook stores it, as MBF singles for counts
// and hours.
#include "airledger/reports/check.h"

#include <cmath>

#include "airledger/log/calendar.h"
#include "airledger/log/flight.h"
#include "airledger/log/hours_text.h"
#include "centlog.h"
#include "column_layout.h"
#include "cp437.h"

namespace air::ledger {

namespace {

// Rounds hours to whole tenths before any comparison, so a sum of 0.7 and 0.2 that binary addition
// leaves just under 0.9 still counts as 9. Compare hours through this, not with == on the doubles.
long long Tenths(double hours) { return RoundedClamped(hours * 10); }

// The column decides only how the value is written: a whole number for counts, two decimals for
// money, decimal hours for the rest. The value itself may be a sum over several columns.
std::string Number(int column, double value) {
    if (column <= LastCountColumn) return std::to_string(RoundedClamped(value));
    if (column >= FirstCostColumn) {
        char buf[48];
        // The amount is rounded to whole cents first, as the money comparison in CenturyFinding
        // does, so the text shows the figures that were compared.
        std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(RoundedClamped(value * 100)) / 100);
        return buf;
    }
    return HoursText(value, TimeFormat::Decimal);
}

// A blank title falls back to the number, such as "column 12", so a finding can still say which
// column it means.
std::string Name(const TitleSet& titles, int column) {
    const std::string t = CleanTitle(titles, column);
    return t.empty() ? "column " + std::to_string(column) : t;
}

// The columns each check of a year adds up, in the order they are added.
struct CheckColumns {
    // An empty list means the year has no column of that role. CheckFlight tests for this before
    // it sums, because Sum gives 0 for an empty list and would look like a real zero.
    std::vector<int> total, classes, simulator, dayAndNight, night, pilotRoles, landings, nightLandings, solo, dual;
    bool hasDay = false, hasNight = false;
    // Hours that are part of a flight's time and cannot exceed it.
    std::vector<std::pair<Role, std::vector<int>>> partsOfTotal;
};

// Sorts one year's columns into the lists CheckFlight adds up. It runs once a year rather than
// once a line, since the roles are looked up by year.
CheckColumns ColumnsOfYear(const YearRoles& roles) {
    CheckColumns k;
    k.total = roles.ColumnsWith(Role::Total);
    for (int c = FirstNumericColumn; c <= LastColumn; ++c) {
        const Role r = roles[c];
        // Simulator is tested before the class roles, so a device column never lands in classes
        // and the two sums stay apart.
        if (r == Role::Simulator) k.simulator.push_back(c);
        else if (IsClassRole(r)) k.classes.push_back(c);
    }
    const std::vector<int> day = roles.ColumnsWith(Role::Day);
    const std::vector<int> night = roles.ColumnsWith(Role::Night);
    // Kept separately because dayAndNight merges both lists, and its being non-empty does not tell
    // whether both halves exist.
    k.hasDay = !day.empty();
    k.hasNight = !night.empty();
    k.dayAndNight = day;
    k.dayAndNight.insert(k.dayAndNight.end(), night.begin(), night.end());
    // The order here is the order in which SumText writes the parts of the finding.
    for (Role r : {Role::Pic, Role::Sic, Role::DualReceived})
        for (int c : roles.ColumnsWith(r)) k.pilotRoles.push_back(c);
    k.landings = roles.ColumnsWith(Role::Landings);
    k.nightLandings = roles.ColumnsWith(Role::NightLandings);
    k.night = night;
    k.solo = roles.ColumnsWith(Role::Solo);
    k.dual = roles.ColumnsWith(Role::DualReceived);
    // Each role keeps its own entry, since each is held against total time by itself and not added
    // to the others.
    for (Role r : {Role::Pic, Role::CrossCountry, Role::ActualInstrument, Role::SimulatedInstrument})
        if (roles.Has(r)) k.partsOfTotal.push_back({r, roles.ColumnsWith(r)});
    return k;
}

// The column number is the index into the flight's values, with no offset.
double ValueOf(const Flight& f, int column) { return f.value[static_cast<std::size_t>(column)]; }

// "SEL 1.0 + MEL 0.5 = 1.5", the columns that hold something; "0.0" when none.
std::string SumText(const TitleSet& titles, const Flight& f, const std::vector<int>& columns, double sum) {
    std::string parts;
    int shown = 0;
    for (int c : columns) {
        const double v = ValueOf(f, c);
        if (v == 0) continue;
        parts += (parts.empty() ? "" : " + ") + Name(titles, c) + " " + Number(c, v);
        ++shown;
    }
    // With a single non-zero column its own figure is already the sum, so "= ..." is added only
    // from two columns on.
    if (shown == 0) return "0.0";
    return shown == 1 ? parts : parts + " = " + Number(10, sum);
}

double Sum(const Flight& f, const std::vector<int>& columns) {
    double s = 0;
    for (int c : columns) s += ValueOf(f, c);
    return s;
}

// Several total columns have no common title, so their sum is called "total time". Column 10 is
// passed only to choose the number format.
std::string TotalText(const TitleSet& titles, const std::vector<int>& totalColumns, double total) {
    return (totalColumns.size() == 1 ? Name(titles, totalColumns.front()) : std::string("total time")) + " " +
           Number(10, total);
}

// Runs the checks that need nothing but the one line. Each is skipped when the year lacks a column
// it compares, and they are independent, so one line can give several findings.
void CheckFlight(const TitleSet& titles, const CheckColumns& k, const Flight& f,
                 const std::function<void(const Finding&)>& out) {
    auto find = [&](const std::string& what) { out({f.year, f.line, what}); };
    const double total = Sum(f, k.total);
    const double classes = Sum(f, k.classes);
    const double simulator = Sum(f, k.simulator);
    // A line with training device time and no class hours, such as simulator 1.5 and SEL 0.0. The
    // checks on day and night, parts of total time and night landings leave such a line out.
    const bool deviceOnly = Tenths(classes) == 0 && Tenths(simulator) > 0;
    // Two totals are accepted. With SEL 1.0 and simulator 0.5, a total of 1.0 or 1.5 passes, while
    // 1.2 matches neither and is reported.
    if (!k.total.empty() && !k.classes.empty()) {
        // Time in a training device is not total time, unless the pilot
        // counts it in.
        if (Tenths(classes) != Tenths(total) && Tenths(classes + simulator) != Tenths(total))
            find("class hours " + SumText(titles, f, k.classes, classes) + ", but " +
                 TotalText(titles, k.total, total));
    }
    // Day and night are conditions of a flight, not of a training device.
    if (!k.total.empty() && k.hasDay && k.hasNight && !deviceOnly) {
        // This must be equal, not merely enough: day 1.0 and night 0.4 give 14 tenths, which
        // against a total of 1.5 is a finding.
        const double sum = Sum(f, k.dayAndNight);
        if (Tenths(sum) != Tenths(total))
            find("day and night " + SumText(titles, f, k.dayAndNight, sum) + ", but " +
                 TotalText(titles, k.total, total));
    }
    if (!k.total.empty() && !k.pilotRoles.empty()) {
        const double sum = Sum(f, k.pilotRoles);
        // Only a shortfall is reported. The same hour may stand under both PIC and dual, so PIC
        // 1.0 and dual 1.0 on a flight of 1.0 is no contradiction.
        if (Tenths(sum) < Tenths(total))
            find("PIC, SIC and dual " + SumText(titles, f, k.pilotRoles, sum) + ", below " +
                 TotalText(titles, k.total, total));
    }
    if (!k.landings.empty() && !k.nightLandings.empty()) {
        const double all = Sum(f, k.landings);
        const double atNight = Sum(f, k.nightLandings);
        // Landings are counts, so they are compared as whole numbers and not in tenths.
        if (RoundedClamped(atNight) > RoundedClamped(all))
            find("more night landings (" + SumText(titles, f, k.nightLandings, atNight) + ") than landings (" +
                 SumText(titles, f, k.landings, all) + ")");
    }
    // PIC, cross-country and instrument time are parts of the flight's
    // time; a session in a device may hold them with no total time.
    if (!k.total.empty() && !deviceOnly)
        for (const auto& [role, columns] : k.partsOfTotal) {
            // Columns sharing a role are added first, then the role is compared alone: PIC 1.0 and
            // cross-country 1.0 on a total of 1.0 both pass.
            const double part = Sum(f, columns);
            if (Tenths(part) > Tenths(total))
                find(SumText(titles, f, columns, part) + " above " + TotalText(titles, k.total, total));
        }
    // Night landings are made at night.
    if (k.hasNight && !k.nightLandings.empty() && !deviceOnly) {
        const double atNight = Sum(f, k.nightLandings);
        if (RoundedClamped(atNight) > 0 && Tenths(Sum(f, k.night)) == 0)
            find("night landings (" + SumText(titles, f, k.nightLandings, atNight) + ") on a line with no night time");
    }
    // Solo time is flown alone: no instruction received in it.
    if (!k.solo.empty() && !k.dual.empty()) {
        const double solo = Sum(f, k.solo), dual = Sum(f, k.dual);
        if (Tenths(solo) > 0 && Tenths(dual) > 0)
            find("solo " + SumText(titles, f, k.solo, solo) + " with instruction received " +
                 SumText(titles, f, k.dual, dual));
    }
}

}  // namespace

// Compares what the record stores with the sums in `log`, column by column, and gathers all
// differences into one finding. Equal totals give nothing.
std::optional<Finding> CenturyFinding(const TitleSet& titles, int year, const ColumnTotals& log,
                                      const std::string& century) {
    // Record 1 is 1900, so 1988 is record 89 and starts after 88 record lengths. The year must not
    // be below 1900, or the offset would be negative before the cast.
    const int recordNumber = year - 1899;
    const std::size_t at = static_cast<std::size_t>(recordNumber - 1) * CenturyRecordLength;
    const std::string where = "CENTURY.LGG record " + std::to_string(recordNumber);
    // substr throws when the start lies beyond the end, so a file too short to reach this year
    // gives an empty record instead.
    std::string record = at < century.size() ? century.substr(at, CenturyRecordLength) : std::string();
    // True both for a record beyond the end of the file and for one of zero bytes only.
    const bool missing = record.find_first_not_of('\0') == std::string::npos;
    // A record cut off by the end of the file is filled up with zero bytes, so it has its full
    // length when it is decoded.
    record.resize(CenturyRecordLength, '\0');
    ColumnTotals stored{};
    AddCenturyRecord(record, stored);
    std::string differences;
    for (int c = FirstNumericColumn; c <= LastColumn; ++c) {
        const double mine = log[static_cast<std::size_t>(c)];
        const double theirs = stored[static_cast<std::size_t>(c)];
        // Counts and hours are stored as singles of the sums; money as
        // doubles.
        const bool same = c <= TotalTimeColumn
                              ? static_cast<float>(mine) == static_cast<float>(theirs) || Tenths(mine) == Tenths(theirs)
                              : RoundedClamped(mine * 100) == RoundedClamped(theirs * 100);
        if (same) continue;
        differences += (differences.empty() ? "" : "; ") + Name(titles, c) + " " + Number(c, theirs) +
                       " in the record, " + Number(c, mine) + " in the log";
    }
    if (differences.empty()) return std::nullopt;
    // Looked at only after the comparison, so an empty record is no finding when the log's totals
    // equal it. Otherwise one sentence replaces a list of every column.
    if (missing)
        return Finding{
            year, 0,
            where + " is empty, but the log holds totals (airbook writes it when the year is left after a change)"};
    return Finding{year, 0, where + " does not equal the year's totals: " + differences};
}

// For each year it checks the lines in file order while adding up their columns, then holds those
// sums against the century record.
int CheckLog(LedgerFolder& folder, const TitleSet& titles, const LogRoles& roles, const std::vector<int>& years,
             const std::function<void(const Finding&)>& out) {
    // All years are looked for before any is read, so a missing one is reported before the first
    // finding goes out.
    for (int year : years)
        if (!folder.HasYear(year))
            throw LedgerError("no " + LedgerFolder::YearFileName(year) + " in " + folder.Directory());
    int found = 0;
    const auto finding = [&](const Finding& f) {
        ++found;
        out(f);
    };
    // Read once for all years. Without the file the string is empty, and each year's record then
    // counts as missing.
    const std::string century = folder.CenturyBytes().value_or(std::string());
    for (int year : years) {
        const CheckColumns columns = ColumnsOfYear(RolesOfYear(roles, year));
        ColumnTotals log{};
        std::optional<Date> previous;
        int previousLine = 0;
        // The findings name a line by its number and show only its date field.
        const bool there = ForEachFlightOf(
            folder, &roles, year,
            [&](const Flight& f) {
                // An unreadable date leaves `previous` alone, so the next readable one is compared
                // with the last that could be read. Equal dates pass.
                if (f.date) {
                    if (previous && *f.date < *previous)
                        finding({year, f.line,
                                 "the date " + IsoText(*f.date) + " goes back before " + IsoText(*previous) +
                                     " of line " + std::to_string(previousLine)});
                    // Set even after a step backwards: 05/10, 03/02, 03/05 gives one finding, at
                    // 03/02, not a second at 03/05.
                    previous = f.date;
                    previousLine = f.line;
                } else {
                    finding({year, f.line,
                             "the date \"" + f.DateText() + "\" cannot be read as mm/dd of " + std::to_string(year)});
                }
                // Also done for a line whose date cannot be read, and its values enter the year's
                // sums too.
                CheckFlight(titles, columns, f, finding);
                for (int c = FirstNumericColumn; c <= LastColumn; ++c)
                    log[static_cast<std::size_t>(c)] += f.value[static_cast<std::size_t>(c)];
            },
            NumbersOnly);
        // The year was there at the start, but if it cannot be gone through now, the empty sums
        // must not be compared with the record.
        if (!there) throw LedgerError("no " + LedgerFolder::YearFileName(year) + " in " + folder.Directory());
        if (const auto f = CenturyFinding(titles, year, log, century)) finding(*f);
    }
    return found;
}

void WriteFinding(std::ostream& out, const Finding& f) {
    out << f.year;
    if (f.line) out << " line " << f.line;
    out << ": " << f.what << '\n';
}

}  // namespace air::ledger
