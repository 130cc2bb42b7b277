// Grouped totals: each flight of the period adds to the row of its key (or,
// by role, to the row of every role it logs hours in); the text table is
// laid out in blocks of columns within 80 characters, as the totals table.
#include "airledger/reports/totals_by.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

#include "airledger/log/flight.h"
#include "airledger/out/export.h"
#include "airledger/reports/totals.h"
#include "column_layout.h"
#include "text.h"

namespace air::ledger {

namespace {

// One table serves both directions: GroupingFromWord finds the enumerator for a word, and
// GroupedTotalsText finds the word and heading for an enumerator. A new grouping needs a row here
// as well as a case in Key; without the row its word is not accepted and its table has an empty
// heading.
struct GroupingWord {
    Grouping by;
    const char* word;
    const char* heading;
};
constexpr GroupingWord GroupingWords[] = {
    {Grouping::Month, "month", "Month"},        {Grouping::Year, "year", "Year"},
    {Grouping::Model, "model", "Make & model"}, {Grouping::Tail, "tail", "Tail"},
    {Grouping::Class, "class", "Class"},        {Grouping::Role, "role", "Role"},
};

// The crew roles and conditions of --by role, in the order a pilot reads them.
constexpr Role CrewRoles[] = {
    Role::Pic,    Role::Sic,   Role::Solo,         Role::DualReceived,     Role::Instructor,
    Role::Day,    Role::Night, Role::CrossCountry, Role::ActualInstrument, Role::SimulatedInstrument,
    Role::Turbine};

// With these widths a block holds (80 - 15) / 10 = 6 cells beside the label; a longer label can
// lower that.
constexpr std::size_t LabelWidth = 15;
constexpr std::size_t CellWidth = 10;
constexpr std::size_t TextWidth = 80;

// Flight time: the total-time column, or the class columns where it was left empty.
double FlightTime(const Flight& f) {
    const double total = f.Hours(Role::Total);
    return total > 0 ? total : f.classHours;
}

// Device time comes from the simulator hours, and from the total-time hours when those are not
// above zero.
double SessionTime(const Flight& f) {
    const double t = f.Hours(Role::Simulator);
    return t > 0 ? t : f.Hours(Role::Total);
}

// Reads f.date without a check, so the caller must have turned away undated flights first. Role
// has no single key per flight and is handled in BuildGroupedTotals instead.
std::string Key(const Flight& f, Grouping by) {
    switch (by) {
    case Grouping::Month: return MonthText(MonthIndex(*f.date));
    case Grouping::Year: return std::to_string(f.date->year);
    // A blank field gets a named row of its own, so its hours stay visible and the rows still add
    // up to the total.
    case Grouping::Model: return f.text[5].empty() ? "(no make & model)" : f.text[5];
    case Grouping::Tail: return f.text[6].empty() ? "(no tail)" : f.text[6];
    case Grouping::Class:
        if (!f.aircraftClass) return "(no class)";
        return std::string(ClassName(*f.aircraftClass));
    case Grouping::Role: break;
    }
    return "";
}

void Add(GroupRow& row, const Flight& f) {
    if (f.device) {
        ++row.sessions;
        row.deviceTime += SessionTime(f);
    } else {
        ++row.flights;
        row.flightTime += FlightTime(f);
    }
    // Done for flights and device sessions alike, so the log columns mix both while flightTime and
    // deviceTime stay apart. The array is indexed by log column, which leaves the slots below the
    // first numeric column at zero.
    for (int c = FirstNumericColumn; c <= LastColumn; ++c)
        row.columns[static_cast<std::size_t>(c)] += f.value[static_cast<std::size_t>(c)];
}

// Counts the flight once for this role and adds only the hours logged in it. The log columns are
// left alone, since they belong to the whole flight and not to one role.
void AddRole(GroupRow& row, const Flight& f, Role role) {
    const double h = f.Hours(role);
    if (h <= 0) return;
    if (f.device) {
        ++row.sessions;
        row.deviceTime += h;
    } else {
        ++row.flights;
        row.flightTime += h;
    }
}

struct Cell {
    std::string heading;
    std::string text;  // fixed, for the text table
    std::string csv;   // as the CSV and JSON write it
};

// The cells and their order depend only on the grouping, not on the row, so the headings of one
// row fit every other row of the same totals.
std::vector<Cell> CellsOf(const GroupRow& row, const GroupedTotals& totals, const TitleSet& titles, TimeFormat time) {
    const bool role = totals.by == Grouping::Role;
    std::vector<Cell> cells;
    auto hours = [&](const std::string& heading, double h) {
        cells.push_back({heading, HoursText(h, time), HoursText(h, time)});
    };
    cells.push_back({"Flights", std::to_string(row.flights), std::to_string(row.flights)});
    hours(role ? "Hours" : "Flight time", row.flightTime);
    cells.push_back({"Sessions", std::to_string(row.sessions), std::to_string(row.sessions)});
    hours("Device", row.deviceTime);
    // AddRole never fills the columns, so a role table ends after these four cells.
    if (role) return cells;
    for (int c = FirstNumericColumn; c <= LastColumn; ++c) {
        const double v = row.columns[static_cast<std::size_t>(c)];
        cells.push_back({ColumnHeading(titles, c), TotalText(c, v, true, time), TotalText(c, v, false, time)});
    }
    return cells;
}

std::string PeriodText(const Period& p) {
    if (!p.from && !p.to) return "the whole log";
    if (!p.from) return "up to " + IsoText(*p.to);
    if (!p.to) return "from " + IsoText(*p.from);
    return IsoText(*p.from) + " to " + IsoText(*p.to);
}

}  // namespace

std::optional<Grouping> GroupingFromWord(std::string_view word) {
    for (const GroupingWord& g : GroupingWords)
        if (word == g.word) return g.by;
    return std::nullopt;
}

std::optional<Period> LastPeriod(std::string_view text, const Date& today) {
    if (text.size() < 2) return std::nullopt;
    const char unit = text.back();
    int n = 0;
    const auto digits = text.substr(0, text.size() - 1);
    // The digits must be used up entirely and fit an int, so "3x0d" and an overflowing number are
    // refused; "0d" and "-5d" parse but fail the n <= 0 test.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || end != digits.data() + digits.size() || n <= 0 || n > 1200) return std::nullopt;
    Period p;
    p.to = today;
    // For "30d" on 2026-03-30 the start is 29 days back, 2026-03-01, which makes 30 days with both
    // ends counted.
    if (unit == 'd') {
        // The N days ending today, both ends included, as the currency windows.
        p.from = AddDays(today, -(n - 1));
    } else if (unit == 'm') {
        // The day after the same day N months before.
        const int index = MonthIndex(today) - n;
        // The day may not exist in the earlier month, so it steps back until it does. "6m" on
        // 2026-08-31 gives February 31, which becomes 2026-02-28, and the period starts on
        // 2026-03-01.
        Date d{index / 12, index % 12 + 1, today.day};
        while (!IsValidDate(d.year, d.month, d.day)) --d.day;
        p.from = AddDays(d, 1);
    } else {
        return std::nullopt;
    }
    return p;
}

GroupedTotals BuildGroupedTotals(LedgerFolder& folder, const LogRoles& roles, Grouping by, const Period& period) {
    GroupedTotals totals;
    totals.by = by;
    totals.period = period;
    totals.total.label = "Total";
    std::map<std::string, GroupRow> rows;
    std::vector<int> years;
    // Skips whole year files outside the period; the exact days are still tested flight by flight
    // below. Undated lines are therefore counted only in the years that are read.
    for (int y : folder.Years())
        if ((!period.from || y >= period.from->year) && (!period.to || y <= period.to->year)) years.push_back(y);
    ForEachFlight(folder, &roles, years, [&](const Flight& f) {
        // Must come before Holds and Key, which both need a date.
        if (!f.date) {
            ++totals.undated;
            return;
        }
        if (!period.Holds(*f.date)) return;
        if (by == Grouping::Role) {
            // One flight can add to several rows here, and the subscript creates a role's row on
            // first use.
            for (Role r : CrewRoles)
                if (f.HasRole(r)) AddRole(rows[std::string(RoleName(r))], f, r);
        } else {
            Add(rows[Key(f, by)], f);
        }
        // Each flight is added once, whatever the grouping. By role the total is thus not the sum
        // of the rows: a 2.0 hour flight with 0.5 logged at night adds 2.0 to the total and 0.5 to
        // the night row.
        Add(totals.total, f);
    });
    if (by == Grouping::Role) {
        // The roles in their reading order, not alphabetically.
        for (Role r : CrewRoles) {
            const auto it = rows.find(std::string(RoleName(r)));
            if (it == rows.end()) continue;
            it->second.label = it->first;
            totals.rows.push_back(it->second);
        }
    } else {
        // The map hands out its keys in sorted order, which becomes the order of the rows.
        for (auto& [label, row] : rows) {
            row.label = label;
            totals.rows.push_back(row);
        }
    }
    return totals;
}

std::string GroupedTotalsText(const GroupedTotals& totals, const TitleSet& titles, GroupedFormat format,
                              TimeFormat time) {
    const char* heading = "";
    const char* word = "";
    for (const GroupingWord& g : GroupingWords)
        if (g.by == totals.by) heading = g.heading, word = g.word;
    // Pointers into totals, with the total row last; the list is never empty, even when no flight
    // matched.
    std::vector<const GroupRow*> all;
    for (const GroupRow& r : totals.rows) all.push_back(&r);
    all.push_back(&totals.total);

    if (format == GroupedFormat::Json) {
        nlohmann::ordered_json j;
        j["by"] = word;
        // An open end is written as null, so the key is present either way.
        j["from"] =
            totals.period.from ? nlohmann::ordered_json(IsoText(*totals.period.from)) : nlohmann::ordered_json();
        j["to"] = totals.period.to ? nlohmann::ordered_json(IsoText(*totals.period.to)) : nlohmann::ordered_json();
        auto rowJson = [&](const GroupRow& r) {
            nlohmann::ordered_json o;
            o["group"] = r.label;
            // Values go in as the CSV's text, so numbers appear in the JSON as strings.
            for (const Cell& c : CellsOf(r, totals, titles, time)) o[c.heading] = c.csv;
            return o;
        };
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        for (const GroupRow& r : totals.rows) rows.push_back(rowJson(r));
        j["groups"] = rows;
        j["total"] = rowJson(totals.total);
        if (totals.undated > 0) j["undatedLines"] = totals.undated;
        return j.dump(2) + "\n";
    }
    if (format == GroupedFormat::Csv) {
        std::string out = CsvField(heading);
        // Headings come from the total row, which exists even when there are no groups.
        for (const Cell& c : CellsOf(totals.total, totals, titles, time)) out += "," + CsvField(c.heading);
        out += "\r\n";
        for (const GroupRow* r : all) {
            out += CsvField(r->label);
            for (const Cell& c : CellsOf(*r, totals, titles, time)) out += "," + CsvField(c.csv);
            out += "\r\n";
        }
        return out;
    }
    std::string out = std::string("Totals by ") + word + ", " + PeriodText(totals.period) + "\n";
    if (totals.by == Grouping::Role)
        out += "(hours logged in each role; a flight counts in every role it logs; Total is the flight time)\n";
    out += "\n";
    std::vector<std::vector<Cell>> table;
    for (const GroupRow* r : all) table.push_back(CellsOf(*r, totals, titles, time));
    const std::size_t columns = table.front().size();
    std::size_t labelWidth = LabelWidth;
    // Widens the label column for the longest label, counted in characters, plus one blank.
    for (const GroupRow* r : all) labelWidth = std::max(labelWidth, CharacterCount(r->label) + 1);
    // The label counts for at most 40 here, so a block keeps at least four cells; with a longer
    // label the lines run past 80.
    const std::size_t fit = std::max<std::size_t>(1, (TextWidth - std::min(labelWidth, TextWidth / 2)) / CellWidth);
    const std::size_t blocks = (columns + fit - 1) / fit;
    // Spreads the columns evenly, rounding up. With 28 cells and 6 fitting there are 5 blocks of
    // up to 6, the last holding 4; the four role cells make one block.
    const std::size_t perBlock = (columns + blocks - 1) / blocks;
    for (std::size_t from = 0; from < columns; from += perBlock) {
        const std::size_t to = std::min(columns, from + perBlock);
        if (from != 0) out += "\n";
        std::string line = AlignedLeft(from == 0 ? heading : "", labelWidth);
        for (std::size_t c = from; c < to; ++c) line += " " + AlignedRight(table.front()[c].heading, CellWidth - 1);
        out += line + "\n";
        for (std::size_t i = 0; i < all.size(); ++i) {
            line = AlignedLeft(all[i]->label, labelWidth);
            // table[i] was built from all[i], so both must keep the same order.
            for (std::size_t c = from; c < to; ++c) line += " " + AlignedRight(table[i][c].text, CellWidth - 1);
            out += line + "\n";
        }
    }
    if (totals.undated > 0)
        out += "\n" + std::to_string(totals.undated) + " line(s) without a readable date are in no period.\n";
    return out;
}

}  // namespace air::ledger
