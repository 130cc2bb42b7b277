// The experience table. One pass over the lines: each line goes to the row
// of its aircraft's category (the class column with the most hours), and
// the crossed quantities of the form (cross-country PIC, night instruction
// received, ...) are the smaller of the two columns on that line, since a
// line says how long each condition lasted but not how they overlapped.
#include "airledger/reports/experience.h"

#include <algorithm>
#include <cmath>

#include "airledger/log/flight.h"
#include "airledger/out/export.h"
#include "airledger/out/json_text.h"
#include "centlog.h"
#include "column_layout.h"
#include "text.h"

namespace air::ledger {

namespace {

struct ColumnInfo {
    const char* name;      // CSV heading
    const char* key;       // JSON key
    const char* heading1;  // text table, two lines of at most 7 characters
    const char* heading2;
    bool count;
};

// clang-format off
constexpr ColumnInfo Columns[ExperienceCount] = {
    {"Total", "total", "Total", "", false},
    {"Instruction received", "instructionReceived", "Instr.", "recvd", false},
    {"Solo", "solo", "Solo", "", false},
    {"PIC", "pic", "PIC", "", false},
    {"SIC", "sic", "SIC", "", false},
    {"Cross-country instruction received", "crossCountryInstruction", "XC", "instr.", false},
    {"Cross-country solo", "crossCountrySolo", "XC", "solo", false},
    {"Cross-country PIC", "crossCountryPic", "XC", "PIC", false},
    {"Cross-country SIC", "crossCountrySic", "XC", "SIC", false},
    {"Instrument", "instrument", "Instru-", "ment", false},
    {"Night instruction received", "nightInstruction", "Night", "instr.", false},
    {"Night takeoffs/landings", "nightTakeoffsLandings", "Night", "T/O-LDG", true},
    {"Night PIC", "nightPic", "Night", "PIC", false},
    {"Night SIC", "nightSic", "Night", "SIC", false},
    {"Night takeoffs/landings PIC", "nightTakeoffsLandingsPic", "Night", "PIC T/O", true},
    {"Number of flights", "flights", "Number", "flights", true},
};
// clang-format on

constexpr std::size_t LabelWidth = 16;
constexpr std::size_t CellWidth = 8;
constexpr int PerBlock = 8;

std::size_t Index(Experience e) { return static_cast<std::size_t>(e); }

using Values = std::array<double, ExperienceCount>;

// What one flight adds to its row.
Values FlightValues(const Flight& f) {
    auto hours = [&](Role r) { return f.Hours(r); };
    Values v{};
    double total = f.device ? hours(Role::Simulator) : hours(Role::Total);
    if (!f.device && total <= 0) {
        // A line whose total-time cell was left empty: its class hours.
        for (int c = FirstNumericColumn; c <= LastColumn; ++c)
            if (IsClassRole(f.roles[c])) total += f.value[static_cast<std::size_t>(c)];
    }
    const double dual = hours(Role::DualReceived);
    double solo = hours(Role::Solo);
    if (!f.HasRole(Role::Solo) && f.HasEvent(Event::Solo)) solo = total;
    const double pic = hours(Role::Pic);
    const double sic = hours(Role::Sic);
    const double xc = hours(Role::CrossCountry);
    const double night = hours(Role::Night);
    const double nightLandings = f.Count(Role::NightLandings);
    v[Index(Experience::Total)] = total;
    v[Index(Experience::Instruction)] = dual;
    v[Index(Experience::Solo)] = solo;
    v[Index(Experience::Pic)] = pic;
    v[Index(Experience::Sic)] = sic;
    v[Index(Experience::CrossCountryInstruction)] = std::min(xc, dual);
    v[Index(Experience::CrossCountrySolo)] = std::min(xc, solo);
    v[Index(Experience::CrossCountryPic)] = std::min(xc, pic);
    v[Index(Experience::CrossCountrySic)] = std::min(xc, sic);
    v[Index(Experience::Instrument)] = hours(Role::ActualInstrument) + hours(Role::SimulatedInstrument);
    v[Index(Experience::NightInstruction)] = std::min(night, dual);
    v[Index(Experience::NightLandings)] = nightLandings;
    v[Index(Experience::NightPic)] = std::min(night, pic);
    v[Index(Experience::NightSic)] = std::min(night, sic);
    v[Index(Experience::NightLandingsPic)] = pic > 0 ? nightLandings : 0;
    v[Index(Experience::Flights)] = total > 0 ? 1 : 0;
    return v;
}

// A century record: only what single columns hold.
ExperienceRow TotalsOnlyRow(const std::string& label, const std::string& record, const LogRoles& roles, int year) {
    ColumnTotals t{};
    AddCenturyRecord(record, t);
    auto sum = [&](Role r) {
        double s = 0;
        for (int c : roles.ColumnsWith(r, year)) s += t[static_cast<std::size_t>(c)];
        return s;
    };
    ExperienceRow row{label, {}};
    row.value[Index(Experience::Total)] = sum(Role::Total);
    row.value[Index(Experience::Instruction)] = sum(Role::DualReceived);
    if (roles.HasRole(Role::Solo, year)) row.value[Index(Experience::Solo)] = sum(Role::Solo);
    row.value[Index(Experience::Pic)] = sum(Role::Pic);
    row.value[Index(Experience::Sic)] = sum(Role::Sic);
    row.value[Index(Experience::Instrument)] = sum(Role::ActualInstrument) + sum(Role::SimulatedInstrument);
    row.value[Index(Experience::NightLandings)] = sum(Role::NightLandings);
    return row;
}

bool Empty(const Values& v) {
    return std::all_of(v.begin(), v.end(), [](double x) { return x == 0; });
}

// The number a cell of the CSV or JSON shows: counts whole, hours to the
// tenth (halves away from zero, as HoursText rounds; clamped first).
double CellNumber(double v, int column) {
    const double r = Columns[column].count ? static_cast<double>(RoundedClamped(v))
                                           : static_cast<double>(RoundedClamped(v * 10)) / 10;
    return r == 0 ? 0 : r;
}

std::string Cell(const std::optional<double>& v, int column, TimeFormat time, bool table) {
    if (!v) return table ? "-" : "";
    // Hours and minutes from the value itself (HoursText), not from its tenths.
    if (!Columns[column].count && (table || time == TimeFormat::HoursMinutes)) return HoursText(*v, time);
    return NumberCell(CellNumber(*v, column));
}

}  // namespace

std::vector<ExperienceRow> ExperienceRows(LedgerFolder& folder, const LogRoles& roles) {
    std::array<Values, CategoryCount> byCategory{};
    std::array<Values, std::size(DeviceKinds)> byDevice{};
    Values unplaced{};
    const std::vector<int> years = folder.Years();
    // The table shows no text of a line: its numbers, events and lists only.
    const FlightParts parts{0, true, true};
    ForEachFlight(
        folder, &roles, years,
        [&](const Flight& f) {
            const Values v = FlightValues(f);
            Values& into = f.device     ? byDevice[static_cast<std::size_t>(f.Kind())]
                           : f.category ? byCategory[static_cast<std::size_t>(*f.category)]
                                        : unplaced;
            for (int i = 0; i < ExperienceCount; ++i)
                into[static_cast<std::size_t>(i)] += v[static_cast<std::size_t>(i)];
        },
        nullptr, parts);
    std::vector<ExperienceRow> rows;
    auto addRow = [&](const std::string& label, const Values& v) {
        ExperienceRow row{label, {}};
        for (int i = 0; i < ExperienceCount; ++i)
            row.value[static_cast<std::size_t>(i)] = v[static_cast<std::size_t>(i)];
        rows.push_back(row);
    };
    for (int c = 0; c < CategoryCount; ++c)
        if (c != static_cast<int>(Category::Simulator) && !Empty(byCategory[static_cast<std::size_t>(c)]))
            addRow(std::string(CategoryName(static_cast<Category>(c))), byCategory[static_cast<std::size_t>(c)]);
    // Lines with hours but none in a class column: no category to put them in.
    if (!Empty(unplaced)) addRow("No class column", unplaced);

    // The century file: record 1 always, and the years it holds without a
    // year file of their own.
    const std::string century = folder.CenturyBytes().value_or(std::string());
    for (int year = 1900; year <= 2099; ++year) {
        const std::size_t at = static_cast<std::size_t>(year - 1900) * CenturyRecordLength;
        if (at >= century.size()) break;
        std::string record = century.substr(at, CenturyRecordLength);
        record.resize(CenturyRecordLength, '\0');
        if (year > 1900 && std::binary_search(years.begin(), years.end(), year)) continue;
        ColumnTotals t{};
        AddCenturyRecord(record, t);
        if (std::all_of(t.begin(), t.end(), [](double x) { return x == 0; })) continue;
        rows.push_back(
            TotalsOnlyRow(year == 1900 ? "Carried forward" : std::to_string(year) + " (totals)", record, roles, year));
    }

    // The total is of flight time: a session in a training device is no
    // flight, so the device rows (8710-1 keeps FFS, FTD and ATD apart) come
    // after it, outside it.
    ExperienceRow total{"Total", {}};
    for (int i = 0; i < ExperienceCount; ++i) {
        double sum = 0;
        for (const ExperienceRow& r : rows) sum += r.value[static_cast<std::size_t>(i)].value_or(0);
        total.value[static_cast<std::size_t>(i)] = sum;
    }
    rows.push_back(total);
    // AATD and BATD share the form's ATD row.
    std::vector<std::pair<std::string, Values>> devices;
    for (DeviceKind k : DeviceKinds) {
        const Values& v = byDevice[static_cast<std::size_t>(k)];
        if (Empty(v)) continue;
        const std::string label = DeviceKindInfoOf(k).row;
        auto same = std::find_if(devices.begin(), devices.end(), [&](const auto& d) { return d.first == label; });
        if (same == devices.end()) devices.push_back({label, v});
        else
            for (int i = 0; i < ExperienceCount; ++i)
                same->second[static_cast<std::size_t>(i)] += v[static_cast<std::size_t>(i)];
    }
    for (const auto& [label, v] : devices) addRow(label, v);
    return rows;
}

std::string ExperienceTable(const std::vector<ExperienceRow>& rows, ExperienceFormat format, TimeFormat time) {
    std::string out;
    if (format == ExperienceFormat::Csv) {
        out = "Category";
        for (const ColumnInfo& c : Columns) out += "," + CsvField(c.name);
        out += "\r\n";
        for (const ExperienceRow& r : rows) {
            out += CsvField(r.label);
            for (int i = 0; i < ExperienceCount; ++i)
                out += "," + Cell(r.value[static_cast<std::size_t>(i)], i, time, false);
            out += "\r\n";
        }
        return out;
    }
    if (format == ExperienceFormat::Json) {
        JsonValue table = JsonValue::array();
        for (const ExperienceRow& r : rows) {
            JsonValue& row = table.emplace_back(JsonValue::object());
            row["category"] = r.label;
            for (int i = 0; i < ExperienceCount; ++i) {
                const auto& v = r.value[static_cast<std::size_t>(i)];
                JsonValue& cell = row[Columns[i].key];
                if (!v) cell = nullptr;
                else if (time == TimeFormat::HoursMinutes && !Columns[i].count) cell = Cell(v, i, time, false);
                else cell = CellNumber(*v, i);
            }
        }
        return JsonDocument(table);
    }
    out = "Record of pilot time (the experience table of FAA form 8710-1)\n";
    for (int from = 0; from < ExperienceCount; from += PerBlock) {
        out += "\n";
        std::string h1 = AlignedLeft("", LabelWidth), h2 = h1;
        for (int i = from; i < from + PerBlock; ++i) {
            h1 += AlignedRight(Columns[i].heading1, CellWidth);
            h2 += AlignedRight(Columns[i].heading2, CellWidth);
        }
        out += h1 + "\n" + h2 + "\n";
        for (const ExperienceRow& r : rows) {
            std::string line = AlignedLeft(r.label, LabelWidth);
            for (int i = from; i < from + PerBlock; ++i)
                line += AlignedRight(Cell(r.value[static_cast<std::size_t>(i)], i, time, true), CellWidth);
            out += line + "\n";
        }
    }
    out +=
        "\nCrossed columns (XC PIC, night instruction, ...) take the smaller of the two\n"
        "columns of each line. The totals of CENTURY.LGG alone cannot be split by\n"
        "category or crossed: \"-\" where they do not hold the quantity. Sessions\n"
        "in a training device are no flight time: their rows (FFS, FTD, ATD by the\n"
        "roles file's lists ffs, ftd, aatd and batd; FFS/FTD/ATD for a device on\n"
        "none) stand below the total.\n";
    return out;
}

}  // namespace air::ledger
