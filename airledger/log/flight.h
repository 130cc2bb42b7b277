// A line of the log read once: a Flight holds everything a report or an
// export takes from a line (where it stands, its date, its texts, the value
// of every numeric column) and what the roles say of it (hours and counts by
// role, the aircraft's class and category, the REMARKS events, the make &
// model lists, a training-device session or not). Reports and exports are
// folds over flights; none of them goes back to the line or asks the roles
// about a field.
//
// The values come from the year file's record bytes and are the numbers
// the grid shows and a save keeps (RecordValue). Reading goes a year at a
// time (ReadFlights, ForEachFlight): a command folds or writes a year's
// flights and drops them, so what it holds does not grow with the log.
#pragma once

#include <array>
#include <bitset>
#include <cassert>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "airledger/log/calendar.h"
#include "airledger/log/ledger_folder.h"
#include "airledger/log/roles.h"
#include "column_layout.h"

namespace air::ledger {

// The roles of the numeric columns in one year, looked up once for the
// year's flights.
struct YearRoles {
    int year = 0;
    std::array<Role, LastColumn + 1> of{};  // columns 7 to 30; None elsewhere

    Role operator[](int column) const { return of[static_cast<std::size_t>(column)]; }
    // The columns of a role in column order (ColumnsWith of the roles).
    std::vector<int> ColumnsWith(Role role) const;
    bool Has(Role role) const;
};
YearRoles RolesOfYear(const LogRoles& roles, int year);

// What a reading fills in besides a flight's place, date, fields, values,
// hours by role and class: the texts a command shows, and whether it asks
// the REMARKS events and the make & model lists. A command that shows no
// text of a line leaves the texts out (they are most of a line's reading);
// a text left out is empty. Everything unless said.
struct FlightParts {
    std::bitset<FirstNumericColumn> texts{0b1111110};  // the text columns made (1 to 6)
    bool events = true;
    bool lists = true;
};
// The numbers alone: no texts, events or lists.
inline constexpr FlightParts NumbersOnly{0, false, false};

struct Flight {
    int year = 0;
    int line = 0;  // 1 to 300, where it stands in its file

    // The date field as a day of the year (LogDate); nothing when it is none.
    std::optional<Date> date;
    // Columns 1 to 6 (date, from, to, remarks, make & model, tail; index 0
    // unused): `field` as stored (CP437, with its "_" fill and blanks),
    // `text` without the fill and outer blanks, in UTF-8 (FieldText), for
    // the columns the reading was asked for (FlightParts).
    std::array<std::string, FirstNumericColumn> field;
    std::array<std::string, FirstNumericColumn> text;
    // Columns 7 to 30 (0 elsewhere): the value the grid shows.
    std::array<double, LastColumn + 1> value{};

    // What the roles say of it. `roles` are the year's; hours by role is
    // the sum of the role's columns in column order, counts included
    // (landings, approaches, ...); class hours the sum of all class columns
    // (the simulator's too), in column order.
    YearRoles roles;
    std::array<double, RoleCount> hours{};
    double classHours = 0;
    // The class column with the most hours (the first on a tie); nothing
    // when no class column holds any.
    std::optional<Role> aircraftClass;
    std::optional<Category> category;
    bool device = false;  // a session in a training device (the simulator class)
    std::bitset<EventCount> events;
    // The make & model lists of the roles file the model is on, by name
    // (views of the names the LogRoles holds).
    std::vector<std::string_view> lists;
    // What the reading filled in: HasEvent, OnList and Kind of a flight
    // read without its events or lists are a fault of the command.
    FlightParts parts;

    double Hours(Role role) const { return hours[static_cast<std::size_t>(role)]; }
    double Count(Role role) const { return Hours(role); }
    bool HasRole(Role role) const { return roles.Has(role); }
    bool HasEvent(Event event) const {
        assert(parts.events);
        return events.test(static_cast<std::size_t>(event));
    }
    bool OnList(std::string_view name) const;
    // The date as export shows it: yyyy-mm-dd, else the field as it stands (UTF-8).
    std::string DateText() const;
    // The kind of a training device, by the lists it is on (Unlisted for
    // a device on none, and for every flight).
    DeviceKind Kind() const;
    // Landings by day (landings less the night ones) and, of them, those to
    // a full stop: from a full-stop-landings column (less the night ones,
    // which are full stops) where the year has one; without one every day
    // landing is taken as to a full stop. The one reading status (tailwheel
    // currency, 14 CFR 61.57(a)(1)(ii)) and the exports share.
    double DayLandings() const;
    double DayFullStops() const;
};

// The flight of one record of a year file (86 bytes; fewer read as zeros)
// whose date field the year's LogDate reads. Without `roles` only the year,
// line, date, texts and values are filled.
Flight FlightOfRecord(std::string_view record, int year, int line, const LogRoles* roles, const YearRoles& yearRoles,
                      const FlightParts& parts = {});
// Whether a record holds nothing (IsUnusedLine of its entry line).
bool IsUnusedRecord(std::string_view record);

// The flights of a year, in line order: the lines that hold something.
// Nothing when the year has no file. A year file cut short is warned of
// once, as LedgerFolder::Entries does.
std::optional<std::vector<Flight>> ReadFlights(LedgerFolder& folder, const LogRoles* roles, int year);

// The flights of one year in line order, one at a time (the same Flight
// filled again for each line); false when the year has no file.
bool ForEachFlightOf(LedgerFolder& folder, const LogRoles* roles, int year,
                     const std::function<void(const Flight&)>& each, const FlightParts& parts = {});

// Every flight of the years in order, a year at a time. A year without a
// file is passed to `missing` (when given) and skipped.
void ForEachFlight(LedgerFolder& folder, const LogRoles* roles, const std::vector<int>& years,
                   const std::function<void(const Flight&)>& each,
                   const std::function<void(int year)>& missing = nullptr, const FlightParts& parts = {});

}  // namespace air::ledger
