// The two foreign layouts over one reading of each line: the fields both
// logbooks know (date, aircraft, route, the hours and counts of a role)
// and the remarks that carry what a target has no field for.
#include "airledger/out/foreign_export.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "airledger/log/calendar.h"
#include "airledger/out/export.h"
#include "column_layout.h"

namespace air::ledger {

namespace {

// One line as both targets read it.
struct Flight {
    int year = 0;
    int line = 0;
    std::string date;  // yyyy-mm-dd
    std::string from, to, remarks, model, tail;
    std::string text;  // the entry line
    std::optional<Role> aircraftClass;
};

double Cents(double v) {
    const double r = std::nearbyint(v * 100) / 100;
    return r == 0 ? 0 : r;
}

// A number as the import files take it: "" for none, "1.5", "2".
std::string Amount(double v) { return Cents(v) == 0 ? std::string() : NumberCell(Cents(v)); }

std::string Row(const std::vector<std::string>& fields) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) out += (i ? "," : "") + CsvField(fields[i]);
    return out + "\r\n";
}

// The lines of the years that hold something and have a date.
std::vector<Flight> ReadFlights(LedgerFolder& folder, const LogRoles& roles, const std::vector<int>& years,
                                const char* target) {
    std::vector<Flight> flights;
    for (int year : years) {
        const auto entries = folder.Entries(year);
        if (!entries) throw LedgerError("no " + LedgerFolder::YearFileName(year) + " in " + folder.Directory());
        for (const LogEntry& e : *entries) {
            const std::string field = ColumnText(e.text, 1);
            const std::optional<Date> day = LogDate(field, year);
            if (!day) {
                folder.Warn(LedgerFolder::YearFileName(year) + " line " + std::to_string(e.line) + " left out of the " +
                            target + " file: its date \"" + FieldText(e.text, 1) + "\" is no day of " +
                            std::to_string(year));
                continue;
            }
            Flight f;
            f.year = year;
            f.line = e.line;
            f.date = IsoText(*day);
            f.from = FieldText(e.text, 2);
            f.to = FieldText(e.text, 3);
            f.remarks = FieldText(e.text, 4);
            f.model = FieldText(e.text, 5);
            f.tail = FieldText(e.text, 6);
            f.text = e.text;
            f.aircraftClass = roles.ClassOf(e.text, year);
            flights.push_back(std::move(f));
        }
    }
    return flights;
}

// The remarks of a line with what the target has no field for: every
// column whose role is not among `held` and holds a value, as "TITLE
// value". Hours of the aircraft's class that are the whole flight are the
// aircraft's class, which the target keeps; anything else of a class
// column goes into the remarks too. Day hours that are the flight's hours
// less its night hours are the target's own arithmetic.
std::string RemarksWithRest(const Flight& f, const LogRoles& roles, const TitleSet& titles,
                            const std::vector<Role>& held) {
    const double total = roles.Hours(f.text, f.year, Role::Total);
    std::vector<std::string> rest;
    for (int c = FirstNumericColumn; c <= LastColumn; ++c) {
        const double value = Cents(ColumnNumber(f.text, c));
        if (value == 0) continue;
        const Role role = roles.RoleOf(c, f.year);
        if (std::find(held.begin(), held.end(), role) != held.end()) continue;
        if (IsClassRole(role) && f.aircraftClass == role && Cents(roles.Hours(f.text, f.year, role)) == Cents(total))
            continue;
        if (role == Role::Day &&
            Cents(roles.Hours(f.text, f.year, Role::Day)) == Cents(total - roles.Hours(f.text, f.year, Role::Night)))
            continue;
        std::string title = CleanTitle(titles, c);
        if (title.empty()) title = "column " + std::to_string(c);
        rest.push_back(title + " " + NumberCell(value));
    }
    if (rest.empty()) return f.remarks;
    std::string joined;
    for (const std::string& r : rest) joined += (joined.empty() ? "" : ", ") + r;
    return f.remarks + (f.remarks.empty() ? "" : " ") + "[" + joined + "]";
}

std::string MyFlightbookFile(const std::vector<Flight>& flights, const LogRoles& roles, const TitleSet& titles) {
    // The columns of MyFlightbook's import template, Model after the tail.
    // clang-format off
    std::string out = Row({"Date", "Tail Number", "Model", "Total Flight Time", "Approaches", "Hold", "Landings",
                           "FS Day Landings", "FS Night Landings", "X-Country", "Night", "IMC",
                           "Simulated Instrument", "Ground Simulator", "Dual Received", "CFI", "SIC", "PIC", "Route",
                           "Comments"});
    const std::vector<Role> held = {Role::Total, Role::Approaches, Role::Holds, Role::Landings, Role::NightLandings,
                                    Role::CrossCountry, Role::Night, Role::ActualInstrument,
                                    Role::SimulatedInstrument, Role::Simulator, Role::DualReceived,
                                    Role::Instructor, Role::Sic, Role::Pic};
    // clang-format on
    for (const Flight& f : flights) {
        auto hours = [&](Role r) { return Amount(roles.Hours(f.text, f.year, r)); };
        std::string route = f.from;
        if (!f.to.empty()) route += (route.empty() ? "" : " ") + f.to;
        // clang-format off
        out += Row({f.date, f.tail, f.model, hours(Role::Total), hours(Role::Approaches), hours(Role::Holds),
                    hours(Role::Landings), "", hours(Role::NightLandings), hours(Role::CrossCountry),
                    hours(Role::Night), hours(Role::ActualInstrument), hours(Role::SimulatedInstrument),
                    hours(Role::Simulator), hours(Role::DualReceived), hours(Role::Instructor), hours(Role::Sic),
                    hours(Role::Pic), route, RemarksWithRest(f, roles, titles, held)});
        // clang-format on
    }
    return out;
}

constexpr std::size_t ForeFlightColumns = 79;

// A template row: the given fields, then empty ones up to the template's width.
std::string WideRow(std::vector<std::string> fields) {
    fields.resize(ForeFlightColumns);
    return Row(fields);
}

std::string ForeFlightClass(Role r) {
    switch (r) {
    case Role::AirplaneSel: return "airplane_single_engine_land";
    case Role::AirplaneMel: return "airplane_multi_engine_land";
    case Role::AirplaneSes: return "airplane_single_engine_sea";
    case Role::AirplaneMes: return "airplane_multi_engine_sea";
    case Role::Helicopter: return "rotorcraft_helicopter";
    case Role::Gyroplane: return "rotorcraft_gyroplane";
    case Role::Glider: return "glider";
    case Role::Balloon: return "lighter_than_air_balloon";
    case Role::Airship: return "lighter_than_air_airship";
    case Role::PoweredLift: return "powered_lift";
    default: return "";
    }
}

std::string ForeFlightFile(const std::vector<Flight>& flights, const LogRoles& roles, const TitleSet& titles) {
    // The aircraft: one row per tail number, its class the one that holds
    // the most of its hours over the lines exported.
    std::map<std::string, std::string> models;
    std::map<std::string, std::map<Role, double>> classHours;
    std::vector<std::string> tails;
    for (const Flight& f : flights) {
        if (f.tail.empty()) continue;
        if (!models.count(f.tail)) {
            tails.push_back(f.tail);
            models[f.tail] = f.model;
        }
        if (models[f.tail].empty()) models[f.tail] = f.model;
        if (f.aircraftClass) classHours[f.tail][*f.aircraftClass] += roles.Hours(f.text, f.year, *f.aircraftClass);
    }
    std::string out;
    out += WideRow({"ForeFlight Logbook Import ",
                    "This row is required for importing into ForeFlight. Do not delete or modify. "});
    out += WideRow({});
    out += WideRow({"Aircraft Table"});
    out += WideRow({"Text", "Text", "Text", "YYYY", "Text", "Text", "Text", "Text", "Text", "Boolean", "Boolean",
                    "Boolean", "Boolean", "Text", "Text", "Boolean", "Boolean", "Boolean"});
    out += WideRow({"AircraftID", "equipType", "TypeCode", "Year", "Make", "Model", "GearType", "EngineType",
                    "Category/Class", "complexAircraft", "highPerformance", "pressurized", "taa", "equipType (EASA)",
                    "Category/Class (EASA)", "complexAircraft (EASA)", "multiPilot (EASA)", "sphp (EASA)"});
    for (const std::string& tail : tails) {
        std::optional<Role> best;
        for (const auto& [role, h] : classHours[tail])
            if (!best || h > classHours[tail][*best]) best = role;
        const bool simulator = best == Role::Simulator;
        out += WideRow({tail, simulator ? "ftd" : "aircraft", "", "", "", models[tail], "", "",
                        best ? ForeFlightClass(*best) : ""});
    }
    out += WideRow({});
    std::vector<std::string> hints(ForeFlightColumns);
    hints[0] = "Flights Table";
    hints[39] = "#;type;runway;airport;comments";
    hints[50] = "name;role;email;phone";
    out += Row(hints);
    const std::string types =
        "Date,Text,Text,Text,Text,HH:MM,HH:MM,HH:MM,HH:MM,HH:MM,HH:MM,Decimal or HH:MM,Decimal or HH:MM,Decimal or "
        "HH:MM,Decimal or HH:MM,Decimal or HH:MM,Decimal or HH:MM,Decimal or HH:MM,Decimal or HH:MM,Decimal or "
        "HH:MM,Decimal or HH:MM,Decimal or HH:MM,Number,Decimal,Number,Number,Number,Number,Number,Number,Decimal or "
        "HH:MM,Decimal or HH:MM,Decimal or HH:MM,Decimal or HH:MM,Decimal,Decimal,Decimal,Decimal,Number,Packed "
        "Detail,Packed Detail,Packed Detail,Packed Detail,Packed Detail,Packed Detail,Decimal or HH:MM,Decimal or "
        "HH:MM,Decimal or HH:MM,Text,Text,Packed Detail,Packed Detail,Packed Detail,Packed Detail,Packed "
        "Detail,Packed Detail,Text,Boolean,Boolean,Boolean,Boolean,Boolean,Text,Decimal,Decimal or "
        "HH:MM,Number,Date,DateTime,Boolean,Number,Number,Number,Number,Number,Number,Boolean,Boolean,Boolean,Boolean";
    const std::string header =
        "Date,AircraftID,From,To,Route,TimeOut,TimeOff,TimeOn,TimeIn,OnDuty,OffDuty,TotalTime,PIC,SIC,Night,Solo,"
        "CrossCountry,PICUS,MultiPilot,IFR,Examiner,NVG,NVGOps,Distance,Takeoff Day,Takeoff Night,Landing Full-Stop "
        "Day,Landing Full-Stop Night,Landing Touch-and-Go Day,Landing Touch-and-Go Night,ActualInstrument,"
        "SimulatedInstrument,GroundTraining,GroundTrainingGiven,HobbsStart,HobbsEnd,TachStart,TachEnd,Holds,"
        "Approach1,Approach2,Approach3,Approach4,Approach5,Approach6,DualGiven,DualReceived,SimulatedFlight,"
        "InstructorName,InstructorComments,Person1,Person2,Person3,Person4,Person5,Person6,PilotComments,Flight "
        "Review,IPC,Checkride,FAA 61.58,NVG Proficiency,[Text]CustomFieldName,[Numeric]CustomFieldName,[Hours]"
        "CustomFieldName,[Counter]CustomFieldName,[Date]CustomFieldName,[DateTime]CustomFieldName,[Toggle]"
        "CustomFieldName,Takeoff Day Towered,Takeoff Night Towered,Landing Full-Stop Day Towered,Landing "
        "Touch-and-Go Day Towered,Landing Full-Stop Night Towered,Landing Touch-and-Go Night Towered,Initial Check "
        "(EASA),Proficiency Check (EASA),IR Proficiency Check (EASA),Refresher Training (EASA)";
    out += types + "\r\n" + header + "\r\n";

    // Approaches go into the remarks: ForeFlight takes them only one by one
    // with their type, which the log does not keep.
    // clang-format off
    const std::vector<Role> held = {Role::Total, Role::Pic, Role::Sic, Role::Night, Role::Solo, Role::CrossCountry,
                                    Role::Landings, Role::NightLandings, Role::ActualInstrument,
                                    Role::SimulatedInstrument, Role::Holds, Role::Instructor, Role::DualReceived,
                                    Role::Simulator};
    // clang-format on
    for (const Flight& f : flights) {
        auto hours = [&](Role r) { return Amount(roles.Hours(f.text, f.year, r)); };
        // The log counts landings and, of them, the night ones to a full
        // stop; the rest are taken as day takeoffs and landings, of a kind
        // it does not keep, so they go in as touch-and-go (which no
        // full-stop currency counts).
        const double all = Cents(roles.Count(f.text, f.year, Role::Landings));
        const double night = Cents(roles.Count(f.text, f.year, Role::NightLandings));
        const double day = roles.HasRole(Role::Landings, f.year) ? std::max(0.0, all - night) : 0;
        std::vector<std::string> row(ForeFlightColumns);
        row[0] = f.date;
        row[1] = f.tail;
        row[2] = f.from;
        row[3] = f.to;
        row[11] = hours(Role::Total);
        row[12] = hours(Role::Pic);
        row[13] = hours(Role::Sic);
        row[14] = hours(Role::Night);
        row[15] = hours(Role::Solo);
        row[16] = hours(Role::CrossCountry);
        row[24] = Amount(day);
        row[25] = Amount(night);
        row[27] = Amount(night);
        row[28] = Amount(day);
        row[30] = hours(Role::ActualInstrument);
        row[31] = hours(Role::SimulatedInstrument);
        row[38] = hours(Role::Holds);
        row[45] = hours(Role::Instructor);
        row[46] = hours(Role::DualReceived);
        row[47] = hours(Role::Simulator);
        row[56] = RemarksWithRest(f, roles, titles, held);
        out += Row(row);
    }
    return out;
}

}  // namespace

std::string ForeignExport(LedgerFolder& folder, const LogRoles& roles, const std::vector<int>& years,
                          ForeignFormat format) {
    const TitleSet titles = folder.Titles();
    const bool mfb = format == ForeignFormat::MyFlightbook;
    const std::vector<Flight> flights = ReadFlights(folder, roles, years, mfb ? "myflightbook" : "foreflight");
    return mfb ? MyFlightbookFile(flights, roles, titles) : ForeFlightFile(flights, roles, titles);
}

}  // namespace air::ledger
