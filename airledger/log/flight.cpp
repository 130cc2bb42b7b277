// Reading the year files into flights: the record bytes straight into
// values (no entry line is built), the roles of the year looked up once,
// and what they say of each flight worked out once.
#include "airledger/log/flight.h"

#include <algorithm>
#include <cassert>

#include "cp437.h"
#include "unused_line.h"
#include "year_log.h"
#include "year_record.h"

namespace air::ledger {

namespace {

// Where each text column stands in a record and its width.
struct FieldSpan {
    std::size_t at = 0;
    std::size_t width = 0;
};

const std::array<FieldSpan, FirstNumericColumn>& FieldSpans() {
    static const auto spans = [] {
        std::array<FieldSpan, FirstNumericColumn> t{};
        for (int c = 1; c < FirstNumericColumn; ++c)
            t[static_cast<std::size_t>(c)] = {static_cast<std::size_t>(RecordOffset(c)),
                                              static_cast<std::size_t>(BuildColumnLayout()[c].bytes)};
        return t;
    }();
    return spans;
}

// A field of a whole record (86 bytes).
std::string_view FieldOf(std::string_view record, int column) {
    const FieldSpan& span = FieldSpans()[static_cast<std::size_t>(column)];
    return record.substr(span.at, span.width);
}

// A field as the trimmed UTF-8 text (FieldText of the entry line), into
// `text`.
void TextInto(std::string_view field, std::string& text) {
    std::size_t first = 0, end = field.size();
    while (first < end && IsFill(field[first])) ++first;
    while (end > first && IsFill(field[end - 1])) --end;
    Cp437ToUtf8Into(field.substr(first, end - first), text);
}

}  // namespace

std::vector<int> YearRoles::ColumnsWith(Role role) const {
    std::vector<int> columns;
    for (int c = FirstNumericColumn; c <= LastColumn; ++c)
        if ((*this)[c] == role) columns.push_back(c);
    return columns;
}

bool YearRoles::Has(Role role) const {
    for (int c = FirstNumericColumn; c <= LastColumn; ++c)
        if ((*this)[c] == role) return true;
    return false;
}

YearRoles RolesOfYear(const LogRoles& roles, int year) {
    YearRoles r;
    r.year = year;
    for (int c = FirstNumericColumn; c <= LastColumn; ++c) r.of[static_cast<std::size_t>(c)] = roles.RoleOf(c, year);
    return r;
}

bool Flight::OnList(std::string_view name) const {
    assert(parts.lists);
    return std::find(lists.begin(), lists.end(), name) != lists.end();
}

DeviceKind Flight::Kind() const {
    if (device)
        for (DeviceKind k : DeviceKinds)
            if (k != DeviceKind::Unlisted && OnList(DeviceKindInfoOf(k).list)) return k;
    return DeviceKind::Unlisted;
}

double Flight::DayLandings() const {
    return HasRole(Role::Landings) ? std::max(0.0, Count(Role::Landings) - Count(Role::NightLandings)) : 0;
}

double Flight::DayFullStops() const {
    if (!HasRole(Role::FullStopLandings)) return DayLandings();
    return std::clamp(Count(Role::FullStopLandings) - Count(Role::NightLandings), 0.0, DayLandings());
}

std::string Flight::DateText() const { return date ? IsoText(*date) : Cp437ToUtf8(field[1]); }

bool IsUnusedRecord(std::string_view record) {
    // A record cut short reads as zeros past its end: no fill, so no empty line.
    if (record.size() < static_cast<std::size_t>(RecordLength)) {
        std::string whole(record);
        whole.resize(RecordLength, '\0');
        return IsUnusedRecord(whole);
    }
    if (!IsUntouchedDate(FieldOf(record, 1))) return false;
    for (int c = 2; c < FirstNumericColumn; ++c)
        if (!IsFillOnly(FieldOf(record, c))) return false;
    std::array<double, LastColumn + 1> values{};
    RecordValues(record, values);
    return std::all_of(values.begin(), values.end(), [](double v) { return v == 0; });
}

namespace {

// Fills `f` from a whole record (86 bytes), reusing what it holds: the
// reader keeps one flight for every line of a year, so its texts keep
// their room from line to line.
void ReadFlight(std::string_view record, int year, int line, const LogRoles* roles, const YearRoles& yearRoles,
                const FlightParts& parts, Flight& f) {
    f.year = year;
    f.line = line;
    f.parts = parts;
    for (int c = 1; c < FirstNumericColumn; ++c) {
        std::string& field = f.field[static_cast<std::size_t>(c)];
        field.assign(FieldOf(record, c));
        std::string& text = f.text[static_cast<std::size_t>(c)];
        if (parts.texts.test(static_cast<std::size_t>(c))) TextInto(field, text);
        else text.clear();
    }
    f.date = LogDate(f.field[1], year);
    RecordValues(record, f.value);
    f.roles = yearRoles;
    f.hours.fill(0);
    f.classHours = 0;
    f.aircraftClass.reset();
    f.category.reset();
    f.device = false;
    f.events.reset();
    f.lists.clear();
    if (!roles) return;

    double most = 0;
    for (int c = FirstNumericColumn; c <= LastColumn; ++c) {
        const Role r = yearRoles[c];
        const double v = f.value[static_cast<std::size_t>(c)];
        f.hours[static_cast<std::size_t>(r)] += v;
        if (!IsClassRole(r)) continue;
        f.classHours += v;
        if (v > most) {
            most = v;
            f.aircraftClass = r;
        }
    }
    // Role::None gathers the columns without a role; it is no role's hours.
    f.hours[static_cast<std::size_t>(Role::None)] = 0;
    if (f.aircraftClass) f.category = CategoryOf(*f.aircraftClass);
    f.device = f.aircraftClass == Role::Simulator;
    if (parts.events) f.events = roles->EventsIn(f.field[4]);
    if (parts.lists) roles->ListsHolding(f.field[5], f.lists);
}

// Each line of a year file that holds something, as a flight.
template <class Each>
void ForEachRecordedFlight(const std::string& bytes, int year, const LogRoles* roles, const FlightParts& parts,
                           Flight& f, Each&& each) {
    const YearRoles yearRoles = roles ? RolesOfYear(*roles, year) : YearRoles{year, {}};
    const int lines = StoredLineCount(bytes.size());
    const std::string_view all(bytes);
    for (int n = 1; n <= lines; ++n) {
        const std::size_t at = static_cast<std::size_t>(n) * RecordLength;
        std::string_view record = all.substr(std::min(at, all.size()), RecordLength);
        // The last record may be cut short: its missing bytes read as zeros.
        std::string whole;
        if (record.size() < static_cast<std::size_t>(RecordLength)) {
            whole = std::string(record);
            whole.resize(RecordLength, '\0');
            record = whole;
        }
        if (IsUnusedRecord(record)) continue;
        ReadFlight(record, year, n, roles, yearRoles, parts, f);
        each(f);
    }
}

}  // namespace

Flight FlightOfRecord(std::string_view record, int year, int line, const LogRoles* roles, const YearRoles& yearRoles,
                      const FlightParts& parts) {
    Flight f;
    // Bytes past a record cut short read as zeros, as the grid has them.
    std::string whole(record.substr(0, RecordLength));
    whole.resize(RecordLength, '\0');
    ReadFlight(whole, year, line, roles, yearRoles, parts, f);
    return f;
}

std::optional<std::vector<Flight>> ReadFlights(LedgerFolder& folder, const LogRoles* roles, int year) {
    const std::optional<std::string> bytes = folder.YearBytes(year);
    if (!bytes) return std::nullopt;
    std::vector<Flight> flights;
    Flight f;
    ForEachRecordedFlight(*bytes, year, roles, FlightParts{}, f, [&](const Flight& each) { flights.push_back(each); });
    return flights;
}

void ForEachFlight(LedgerFolder& folder, const LogRoles* roles, const std::vector<int>& years,
                   const std::function<void(const Flight&)>& each, const std::function<void(int year)>& missing,
                   const FlightParts& parts) {
    Flight f;
    for (int year : years) {
        const std::optional<std::string> bytes = folder.YearBytes(year);
        if (!bytes) {
            if (missing) missing(year);
            continue;
        }
        ForEachRecordedFlight(*bytes, year, roles, parts, f, each);
    }
}

bool ForEachFlightOf(LedgerFolder& folder, const LogRoles* roles, int year,
                     const std::function<void(const Flight&)>& each, const FlightParts& parts) {
    const std::optional<std::string> bytes = folder.YearBytes(year);
    if (!bytes) return false;
    Flight f;
    ForEachRecordedFlight(*bytes, year, roles, parts, f, each);
    return true;
}

}  // namespace air::ledger
