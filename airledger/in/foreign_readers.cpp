// MyFlightbook's and ForeFlight's CSV read back into the log: the inverse of
// the foreign exports. A field goes to the first column of its role in the
// flight's year; a field the year has no column for goes into the remarks
// as "NAME value". The "[TITLE value, ...]" the exports append to the
// remarks for columns the other logbook has no field for is taken back into
// those columns, and what the exports leave to the target's arithmetic is
// worked out again: day hours are the flight's hours less its night hours,
// and ForeFlight's aircraft class holds the whole flight.
#include <map>
#include <set>
#include <span>

#include "airledger/in/csv_table.h"
#include "airledger/in/import_readers.h"
#include "airledger/log/flight.h"
#include "airledger/log/hours_text.h"
#include "airledger/out/export.h"
#include "column_layout.h"
#include "text.h"

namespace air::ledger {

namespace {

// How a field is written: a count, hours (decimal or H:MM), a yes/no
// (Yes, TRUE, x), or a count that may be a yes/no (MyFlightbook's Hold).
enum class Kind { Count, Hours, Flag, CountOrFlag };

std::optional<double> FlagField(std::string_view text) {
    const std::string t = Lower(Trimmed(text));
    if (t.empty() || t == "no" || t == "false" || t == "0") return 0.0;
    if (t == "yes" || t == "true" || t == "x" || t == "1") return 1.0;
    return std::nullopt;
}

std::optional<double> FieldValue(Kind kind, std::string_view text) {
    switch (kind) {
    case Kind::Count: return NumberField(text);
    case Kind::Hours: return HoursField(text);
    case Kind::Flag: return FlagField(text);
    case Kind::CountOrFlag: {
        const auto n = NumberField(text);
        return n ? n : FlagField(text);
    }
    }
    return std::nullopt;
}

const char* KindName(Kind kind) {
    switch (kind) {
    case Kind::Count: return "number";
    case Kind::Hours: return "time";
    case Kind::Flag: return "yes or no";
    case Kind::CountOrFlag: return "number or yes/no";
    }
    return "";
}

struct RoleField {
    const char* name;
    Role role;
    Kind kind;
};

// A header line's columns by their names.
using ColumnIndex = std::map<std::string, std::size_t>;

ColumnIndex IndexOf(const CsvRow& header) {
    ColumnIndex index;
    for (std::size_t i = 0; i < header.fields.size(); ++i) index.emplace(Trimmed(header.fields[i]), i);
    return index;
}

Date DateOf(const std::string& file, const CsvRow& row, std::size_t column) {
    const auto date = DateField(row.Field(column));
    if (!date)
        throw BadInput(file, row.line, "Date", "\"" + row.Field(column) + "\" is no day yyyy-mm-dd of 1901 to 2099");
    return *date;
}

// One flight being read from a line of the file: its values by role, then
// laid into the year's columns.
struct Reading {
    Reading(const std::string& f, const TitleSet& t, const LogRoles& r, const CsvRow& row, std::size_t dateColumn)
        : file(f), titles(t), roles(r) {
        flight.sourceLine = row.line;
        flight.date = DateOf(file, row, dateColumn);
    }
    const std::string& file;
    const TitleSet& titles;
    const LogRoles& roles;
    ImportedFlight flight;
    std::map<Role, double> byRole;
    std::map<Role, std::string> names;  // the file's name of each role's field

    void Add(const std::string& field, Role role, Kind kind, const std::string& cell, int line) {
        const auto v = FieldValue(kind, cell);
        if (!v) throw BadInput(file, line, field, "\"" + cell + "\" is no " + KindName(kind));
        if (*v == 0) return;
        byRole[role] += *v;
        names[role] = field;
    }
    // An event the file marks (ForeFlight's Flight Review, IPC): said in
    // the remarks unless their words say it already.
    void Mark(const std::string& field, Event event, const std::string& cell, int line) {
        const auto v = FlagField(cell);
        if (!v) throw BadInput(file, line, field, "\"" + cell + "\" is no yes or no");
        if (*v != 0) marked.emplace_back(field, event);
    }
    std::vector<std::pair<std::string, Event>> marked;

    // The fields of `fields` the line has, each to its role.
    void AddFields(std::span<const RoleField> fields, const ColumnIndex& index, const CsvRow& row) {
        for (const RoleField& field : fields)
            if (const auto it = index.find(field.name); it != index.end())
                Add(field.name, field.role, field.kind, row.Field(it->second), row.line);
    }
    // Every field the reader does not take itself (`taken`) that holds
    // something: named, into the remarks.
    void AddOthers(const std::set<std::string>& taken, const ColumnIndex& index, const CsvRow& row) {
        for (const auto& [name, i] : index) {
            const std::string cell = Trimmed(row.Field(i));
            if (!taken.count(name) && !cell.empty()) flight.extra.push_back(name + " " + cell);
        }
    }

    // The values into the year's columns; `aircraftClass` is the class the
    // flight's aircraft is of, when the file says.
    ImportedFlight Finish(std::optional<Role> aircraftClass) {
        const YearRoles year = RolesOfYear(roles, flight.date.year);
        const std::set<int> given = TakeRestFromRemarks();
        const double total = byRole.count(Role::Total) ? byRole[Role::Total] : 0;
        const double night = byRole.count(Role::Night) ? byRole[Role::Night] : 0;
        for (const auto& [role, v] : byRole) {
            const std::vector<int> columns = year.ColumnsWith(role);
            if (columns.empty()) {
                // Full stops are among the landings; holding and solo the
                // remarks may say in words already (the exports give them
                // from those words when the year has no column).
                const bool said = (role == Role::Holds && roles.RemarksHold(flight.text[4], Event::Holding)) ||
                                  (role == Role::Solo && roles.RemarksHold(flight.text[4], Event::Solo));
                if (role != Role::FullStopLandings && !said) flight.extra.push_back(names[role] + " " + NumberCell(v));
                continue;
            }
            if (!given.count(columns.front())) flight.value[static_cast<std::size_t>(columns.front())] += v;
        }
        auto fill = [&](Role role, double v) {
            const std::vector<int> columns = year.ColumnsWith(role);
            if (columns.empty() || Cents(v) <= 0) return;
            for (int c : columns)
                if (given.count(c) || flight.value[static_cast<std::size_t>(c)] != 0) return;
            flight.value[static_cast<std::size_t>(columns.front())] = Cents(v);
        };
        for (const auto& [field, event] : marked)
            if (!roles.RemarksHold(flight.text[4], event)) flight.extra.push_back(field);
        fill(Role::Day, total - night);
        if (aircraftClass) fill(*aircraftClass, total);
        return std::move(flight);
    }

    // "[TITLE value, ...]" at the end of the remarks, when every item names
    // a numeric column: the values into their columns, the brackets out of
    // the remarks. The columns named are returned.
    std::set<int> TakeRestFromRemarks() {
        std::string& remarks = flight.text[4];
        std::set<int> taken;
        if (remarks.empty() || remarks.back() != ']') return taken;
        const std::size_t open = remarks.rfind('[');
        if (open == std::string::npos || (open > 0 && remarks[open - 1] != ' ')) return taken;
        const std::string inside = remarks.substr(open + 1, remarks.size() - open - 2);
        std::map<int, double> values;
        std::size_t at = 0;
        while (at <= inside.size()) {
            std::size_t end = inside.find(", ", at);
            if (end == std::string::npos) end = inside.size();
            const std::string item = inside.substr(at, end - at);
            const std::size_t blank = item.rfind(' ');
            if (blank == std::string::npos) return {};
            const std::string title = item.substr(0, blank);
            const auto v = NumberField(item.substr(blank + 1));
            if (!v) return {};
            std::optional<int> column;
            for (int c = FirstNumericColumn; c <= LastColumn && !column; ++c) {
                std::string t = CleanTitle(titles, c);
                if (t.empty()) t = "column " + std::to_string(c);
                if (t == title && !values.count(c)) column = c;
            }
            if (!column) return {};
            values[*column] = *v;
            at = end + 2;
        }
        for (const auto& [c, v] : values) {
            flight.value[static_cast<std::size_t>(c)] = v;
            taken.insert(c);
        }
        remarks.erase(open > 0 ? open - 1 : 0);
        return taken;
    }
};

void NotThisFormat(const std::string& file, const std::vector<CsvRow>& rows, const std::string& wanted) {
    std::string hint;
    if (!rows.empty() && rows[0].Field(0) == "Year" && rows[0].Field(1) == "Line")
        hint = "; airledger's own CSV takes --format csv";
    else if (!rows.empty() && Trimmed(rows[0].Field(0)) == "ForeFlight Logbook Import")
        hint = "; ForeFlight's file takes --format foreflight";
    throw BadInput(file, rows.empty() ? 1 : rows[0].line, "", "not " + wanted + hint);
}

// The names of the fields a reader takes itself: those of its roles and
// those it reads as text.
std::set<std::string> Taken(std::span<const RoleField> fields, std::set<std::string> text) {
    for (const RoleField& f : fields) text.insert(f.name);
    return text;
}

// "KSFO KLAX": from and to; one word is the departure alone.
void SplitRoute(const std::string& route, ImportedFlight& f) {
    const std::string r = Trimmed(route);
    const std::size_t blank = r.find(' ');
    f.text[2] = r.substr(0, blank);
    f.text[3] = blank == std::string::npos ? std::string() : Trimmed(r.substr(blank + 1));
}

// The class of an aircraft: ForeFlight's "Category/Class" word
// (airplane_single_engine_land), its template's Class code, or
// MyFlightbook's Category/Class (ASEL, RH, Glider, FTD: devices are the
// simulator column). Blank is no class; anything else is bad input, named
// by the file, line and field.
std::optional<Role> ClassOfAircraft(const std::string& file, const CsvRow& row, const std::string& field,
                                    std::size_t column) {
    static const std::map<std::string, Role> classes = {{"airplane_single_engine_land", Role::AirplaneSel},
                                                        {"airplane_multi_engine_land", Role::AirplaneMel},
                                                        {"airplane_single_engine_sea", Role::AirplaneSes},
                                                        {"airplane_multi_engine_sea", Role::AirplaneMes},
                                                        {"rotorcraft_helicopter", Role::Helicopter},
                                                        {"rotorcraft_gyroplane", Role::Gyroplane},
                                                        {"glider", Role::Glider},
                                                        {"lighter_than_air_balloon", Role::Balloon},
                                                        {"lighter_than_air_airship", Role::Airship},
                                                        {"powered_lift", Role::PoweredLift},
                                                        {"asel", Role::AirplaneSel},
                                                        {"amel", Role::AirplaneMel},
                                                        {"ases", Role::AirplaneSes},
                                                        {"ames", Role::AirplaneMes},
                                                        {"rh", Role::Helicopter},
                                                        {"rg", Role::Gyroplane},
                                                        {"la", Role::Airship},
                                                        {"lb", Role::Balloon},
                                                        {"powered lift", Role::PoweredLift},
                                                        {"ffs", Role::Simulator},
                                                        {"ftd", Role::Simulator},
                                                        {"atd", Role::Simulator}};
    const std::string& text = row.Field(column);
    const std::string t = Lower(Trimmed(text));
    if (t.empty()) return std::nullopt;
    if (const auto it = classes.find(t); it != classes.end()) return it->second;
    throw BadInput(file, row.line, field, "unknown category and class \"" + text + "\"");
}

}  // namespace

std::vector<ImportedFlight> ReadMyFlightbook(const std::string& file, std::string_view content, const TitleSet& titles,
                                             const LogRoles& roles) {
    const std::vector<CsvRow> rows = ReadCsvRows(content);
    if (rows.empty()) NotThisFormat(file, rows, "a MyFlightbook CSV file (it is empty)");
    const auto index = IndexOf(rows[0]);
    if (!index.count("Date") || rows[0].Field(0) == "Year")
        NotThisFormat(file, rows, "a MyFlightbook CSV file (no Date column in its first line)");
    for (const char* required : {"Tail Number"})
        if (!index.count(required))
            throw BadInput(file, rows[0].line, required, "the column is missing from the first line");
    // clang-format off
    static const RoleField fields[] = {
        {"Total Flight Time", Role::Total, Kind::Hours}, {"Approaches", Role::Approaches, Kind::Count},
        {"Hold", Role::Holds, Kind::CountOrFlag}, {"Landings", Role::Landings, Kind::Count},
        {"FS Night Landings", Role::NightLandings, Kind::Count},
        {"FS Day Landings", Role::FullStopLandings, Kind::Count},
        {"FS Night Landings", Role::FullStopLandings, Kind::Count}, {"X-Country", Role::CrossCountry, Kind::Hours},
        {"Night", Role::Night, Kind::Hours}, {"IMC", Role::ActualInstrument, Kind::Hours},
        {"Simulated Instrument", Role::SimulatedInstrument, Kind::Hours},
        {"Ground Simulator", Role::Simulator, Kind::Hours}, {"Dual Received", Role::DualReceived, Kind::Hours},
        {"CFI", Role::Instructor, Kind::Hours}, {"SIC", Role::Sic, Kind::Hours}, {"PIC", Role::Pic, Kind::Hours}};
    static const std::set<std::string> taken =
        Taken(fields, {"Date", "Tail Number", "Model", "Route", "Comments", "Category/Class"});
    // clang-format on
    std::vector<ImportedFlight> flights;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const CsvRow& row = rows[r];
        if (row.Blank()) continue;
        Reading reading(file, titles, roles, row, index.at("Date"));
        ImportedFlight& f = reading.flight;
        f.text[6] = row.Field(index.at("Tail Number"));
        if (index.count("Model")) f.text[5] = row.Field(index.at("Model"));
        if (index.count("Route")) SplitRoute(row.Field(index.at("Route")), f);
        if (index.count("Comments")) f.text[4] = row.Field(index.at("Comments"));
        reading.AddFields(fields, index, row);
        reading.AddOthers(taken, index, row);
        std::optional<Role> aircraftClass;
        if (index.count("Category/Class")) {
            aircraftClass = ClassOfAircraft(file, row, "Category/Class", index.at("Category/Class"));
            if (aircraftClass == Role::Simulator) aircraftClass.reset();
        }
        flights.push_back(reading.Finish(aircraftClass));
    }
    return flights;
}

namespace {

struct Aircraft {
    std::string model;
    std::optional<Role> aircraftClass;
};

}  // namespace

std::vector<ImportedFlight> ReadForeFlight(const std::string& file, std::string_view content, const TitleSet& titles,
                                           const LogRoles& roles) {
    const std::vector<CsvRow> rows = ReadCsvRows(content);
    std::optional<std::size_t> aircraftHeader, flightsHeader;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string first = Trimmed(rows[r].Field(0));
        if (first == "AircraftID" && !aircraftHeader) aircraftHeader = r;
        if (first == "Date" && Trimmed(rows[r].Field(1)) == "AircraftID" && !flightsHeader) flightsHeader = r;
    }
    if (!flightsHeader)
        NotThisFormat(file, rows, "a ForeFlight logbook file (no Flights Table header Date,AircraftID,...)");
    if (!aircraftHeader || *aircraftHeader > *flightsHeader)
        throw BadInput(file, rows[*flightsHeader].line, "AircraftID",
                       "no Aircraft Table (its header AircraftID,...) before the flights");

    const auto planes = IndexOf(rows[*aircraftHeader]);
    std::map<std::string, Aircraft> aircraft;
    for (std::size_t r = *aircraftHeader + 1; r < *flightsHeader; ++r) {
        const CsvRow& row = rows[r];
        if (row.Blank() || Trimmed(row.Field(0)) == "Flights Table") break;
        Aircraft a;
        if (planes.count("Model")) a.model = row.Field(planes.at("Model"));
        for (const char* field : {"Category/Class", "Class"})
            if (planes.count(field) && !a.aircraftClass)
                a.aircraftClass = ClassOfAircraft(file, row, field, planes.at(field));
        // A device's time is its SimulatedFlight, never flight time.
        if (a.aircraftClass == Role::Simulator) a.aircraftClass.reset();
        aircraft[Trimmed(row.Field(0))] = a;
    }

    const auto index = IndexOf(rows[*flightsHeader]);
    for (const char* required : {"AircraftID", "TotalTime"})
        if (!index.count(required))
            throw BadInput(file, rows[*flightsHeader].line, required, "the column is missing from the flights header");
    // clang-format off
    static const RoleField fields[] = {
        {"TotalTime", Role::Total, Kind::Hours}, {"PIC", Role::Pic, Kind::Hours}, {"SIC", Role::Sic, Kind::Hours},
        {"Night", Role::Night, Kind::Hours}, {"Solo", Role::Solo, Kind::Hours},
        {"CrossCountry", Role::CrossCountry, Kind::Hours}, {"ActualInstrument", Role::ActualInstrument, Kind::Hours},
        {"SimulatedInstrument", Role::SimulatedInstrument, Kind::Hours}, {"Holds", Role::Holds, Kind::Count},
        {"DualGiven", Role::Instructor, Kind::Hours}, {"DualReceived", Role::DualReceived, Kind::Hours},
        {"SimulatedFlight", Role::Simulator, Kind::Hours},
        // Every landing, and of them the night ones to a full stop.
        {"Landing Full-Stop Day", Role::Landings, Kind::Count},
        {"Landing Full-Stop Night", Role::Landings, Kind::Count},
        {"Landing Touch-and-Go Day", Role::Landings, Kind::Count},
        {"Landing Touch-and-Go Night", Role::Landings, Kind::Count},
        {"Landing Full-Stop Night", Role::NightLandings, Kind::Count},
        {"Landing Full-Stop Day", Role::FullStopLandings, Kind::Count},
        {"Landing Full-Stop Night", Role::FullStopLandings, Kind::Count}};
    // Takeoffs are the landings again; the approaches are counted from
    // their packed details.
    static const std::set<std::string> taken = Taken(fields, {
        "Date", "AircraftID", "From", "To", "Route", "PilotComments", "Takeoff Day", "Takeoff Night",
        "Flight Review", "IPC", "Approach1", "Approach2", "Approach3", "Approach4", "Approach5", "Approach6"});
    // clang-format on
    std::vector<ImportedFlight> flights;
    for (std::size_t r = *flightsHeader + 1; r < rows.size(); ++r) {
        const CsvRow& row = rows[r];
        if (row.Blank()) continue;
        Reading reading(file, titles, roles, row, index.at("Date"));
        ImportedFlight& f = reading.flight;
        const std::string tail = Trimmed(row.Field(index.at("AircraftID")));
        std::optional<Role> aircraftClass;
        if (!tail.empty()) {
            const auto a = aircraft.find(tail);
            if (a == aircraft.end())
                throw BadInput(file, row.line, "AircraftID", "\"" + tail + "\" is not in the Aircraft Table");
            f.text[5] = a->second.model;
            aircraftClass = a->second.aircraftClass;
        }
        f.text[6] = tail;
        if (index.count("From")) f.text[2] = row.Field(index.at("From"));
        if (index.count("To")) f.text[3] = row.Field(index.at("To"));
        if (f.text[2].empty() && f.text[3].empty() && index.count("Route")) SplitRoute(row.Field(index.at("Route")), f);
        if (index.count("PilotComments")) f.text[4] = row.Field(index.at("PilotComments"));
        reading.AddFields(fields, index, row);
        if (index.count("Flight Review"))
            reading.Mark("Flight Review", Event::FlightReview, row.Field(index.at("Flight Review")), row.line);
        if (index.count("IPC")) reading.Mark("IPC", Event::ProficiencyCheck, row.Field(index.at("IPC")), row.line);
        for (int k = 1; k <= 6; ++k) {
            const std::string name = "Approach" + std::to_string(k);
            if (!index.count(name)) continue;
            const std::string packed = Trimmed(row.Field(index.at(name)));
            if (packed.empty()) continue;
            const std::string count = packed.substr(0, packed.find(';'));
            reading.Add(name, Role::Approaches, Kind::Count, count.empty() ? "1" : count, row.line);
        }
        reading.AddOthers(taken, index, row);
        flights.push_back(reading.Finish(aircraftClass));
    }
    return flights;
}

}  // namespace air::ledger
