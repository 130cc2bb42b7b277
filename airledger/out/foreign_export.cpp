// The two foreign layouts over one reading of each line: the fields both
// logbooks know (date, aircraft, route, the hours and counts of a role)
// and the remarks that carry what a target has no field for.
#include "airledger/out/foreign_export.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

#include "airledger/log/calendar.h"
#include "airledger/log/flight.h"
#include "airledger/log/hours_text.h"
#include "airledger/out/export.h"
#include "column_layout.h"
#include "text.h"

namespace air::ledger {

namespace {

// A number as the import files take it: "" for none, "1.5", "2".
std::string Amount(double v) { return Cents(v) == 0 ? std::string() : NumberCell(Cents(v)); }

void WriteRow(std::ostream& out, const std::vector<std::string>& fields) {
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) row += ',';
        if (fields[i].find_first_of(",\"\r\n") == std::string::npos) row += fields[i];
        else row += CsvField(fields[i]);
    }
    row += "\r\n";
    out.write(row.data(), static_cast<std::streamsize>(row.size()));
}

// Every flight of the years that has a date, a year at a time; a line
// whose date is no day is warned of once and left out.
void ForEachDatedFlight(LedgerFolder& folder, const LogRoles& roles, const std::vector<int>& years, const char* target,
                        const std::function<void(const Flight&)>& each) {
    ForEachFlight(folder, &roles, years, [&](const Flight& f) {
        if (!f.date) {
            folder.Warn(LedgerFolder::YearFileName(f.year) + " line " + std::to_string(f.line) + " left out of the " +
                        target + " file: its date \"" + f.text[1] + "\" is no day of " + std::to_string(f.year));
            return;
        }
        each(f);
    });
}

// The remarks of a line with what the target has no field for: every
// column whose role is not among `held` and holds a value, as "TITLE
// value". Hours of the aircraft's class that are the whole flight are the
// aircraft's class, which the target keeps; anything else of a class
// column goes into the remarks too. Day hours that are the flight's hours
// less its night hours are the target's own arithmetic.
// What the remarks need to know of a target, worked out once: the roles
// it has a field for, and the name of each column in the remarks.
struct Held {
    std::array<bool, RoleCount> role{};
    std::array<std::string, LastColumn + 1> name;
    Held(const TitleSet& titles, const std::vector<Role>& roles) {
        for (Role r : roles) role[static_cast<std::size_t>(r)] = true;
        for (int c = FirstNumericColumn; c <= LastColumn; ++c) {
            std::string title = CleanTitle(titles, c);
            name[static_cast<std::size_t>(c)] = title.empty() ? "column " + std::to_string(c) : title;
        }
    }
};

std::string RemarksWithRest(const Flight& f, const Held& held) {
    const double total = f.Hours(Role::Total);
    const std::string& remarks = f.text[4];
    std::vector<std::string> rest;
    for (int c = FirstNumericColumn; c <= LastColumn; ++c) {
        const double value = Cents(f.value[static_cast<std::size_t>(c)]);
        if (value == 0) continue;
        const Role role = f.roles[c];
        if (held.role[static_cast<std::size_t>(role)]) continue;
        if (IsClassRole(role) && f.aircraftClass == role && Cents(f.Hours(role)) == Cents(total)) continue;
        if (role == Role::Day && Cents(f.Hours(Role::Day)) == Cents(total - f.Hours(Role::Night))) continue;
        rest.push_back(held.name[static_cast<std::size_t>(c)] + " " + NumberCell(value));
    }
    if (rest.empty()) return remarks;
    std::string joined;
    for (const std::string& r : rest) joined += (joined.empty() ? "" : ", ") + r;
    return remarks + (remarks.empty() ? "" : " ") + "[" + joined + "]";
}

// The holding of a flight: a holds column, else the REMARKS words.
double HoldsOf(const Flight& f) {
    if (f.HasRole(Role::Holds)) return f.Count(Role::Holds);
    return f.HasEvent(Event::Holding) ? 1 : 0;
}

// Solo hours: a solo column, else the whole flight where REMARKS say solo
// (as the experience table counts them).
double SoloOf(const Flight& f) {
    if (f.HasRole(Role::Solo)) return f.Hours(Role::Solo);
    return f.HasEvent(Event::Solo) && !f.device ? f.Hours(Role::Total) : 0;
}

// The aircraft of a line for a target: its tail number; a session in a
// training device without one goes by the device's model. MyFlightbook
// tells a simulator by a tail number that begins with "SIM" and rejects a
// row without one, so a device there always has such a tail.
std::string AircraftId(const Flight& f, bool simPrefix) {
    std::string id = f.text[6];
    if (!f.device) return id;
    if (id.empty()) id = f.text[5];
    if (simPrefix && Upper(id).rfind("SIM", 0) != 0) id = "SIM" + (id.empty() ? std::string() : " " + id);
    if (id.empty()) id = "SIM";
    return id;
}

void MyFlightbookFile(LedgerFolder& folder, const LogRoles& roles, const std::vector<int>& years,
                      const TitleSet& titles, std::ostream& out) {
    // The columns of MyFlightbook's import template, Model after the tail.
    // clang-format off
    WriteRow(out, {"Date", "Tail Number", "Model", "Total Flight Time", "Approaches", "Hold", "Landings",
                   "FS Day Landings", "FS Night Landings", "X-Country", "Night", "IMC", "Simulated Instrument",
                   "Ground Simulator", "Dual Received", "CFI", "SIC", "PIC", "Route", "Comments"});
    const Held held(titles, {Role::Total, Role::Approaches, Role::Holds, Role::Landings, Role::NightLandings,
                             Role::FullStopLandings, Role::CrossCountry, Role::Night, Role::ActualInstrument,
                                    Role::SimulatedInstrument, Role::Simulator, Role::DualReceived,
                                    Role::Instructor, Role::Sic, Role::Pic});
    // clang-format on
    ForEachDatedFlight(folder, roles, years, "myflightbook", [&](const Flight& f) {
        auto hours = [&](Role r) { return Amount(f.Hours(r)); };
        std::string route = f.text[2];
        if (!f.text[3].empty()) route += (route.empty() ? "" : " ") + f.text[3];
        // A session in a training device is MyFlightbook's simulator entry:
        // a "SIM" tail, its time as ground simulator time and no flight
        // time (the total is required, so it is 0).
        const std::string total = f.device ? "0" : hours(Role::Total);
        // clang-format off
        WriteRow(out, {IsoText(*f.date), AircraftId(f, true), f.text[5], total, hours(Role::Approaches),
                       HoldsOf(f) > 0 ? "Yes" : "", hours(Role::Landings), Amount(f.DayFullStops()),
                       hours(Role::NightLandings), hours(Role::CrossCountry), hours(Role::Night),
                       hours(Role::ActualInstrument), hours(Role::SimulatedInstrument), hours(Role::Simulator),
                       hours(Role::DualReceived), hours(Role::Instructor), hours(Role::Sic), hours(Role::Pic), route,
                       RemarksWithRest(f, held)});
        // clang-format on
    });
}

constexpr std::size_t ForeFlightColumns = 79;

// A template row: the given fields, then empty ones up to the template's width.
void WriteWideRow(std::ostream& out, std::vector<std::string> fields) {
    fields.resize(ForeFlightColumns);
    WriteRow(out, fields);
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

void ForeFlightFile(LedgerFolder& folder, const LogRoles& roles, const std::vector<int>& years, const TitleSet& titles,
                    std::ostream& out) {
    // The aircraft: one row per tail number, its class the one that holds
    // the most of its hours over the lines exported. The flights table
    // comes after it, so the years are read twice.
    struct Aircraft {
        std::string model;
        std::map<Role, double> classHours;
        bool tailwheel = false, complex = false, highPerformance = false;
        std::optional<DeviceKind> device;
    };
    std::map<std::string, Aircraft> aircraft;
    std::vector<std::string> tails;
    ForEachDatedFlight(folder, roles, years, "foreflight", [&](const Flight& f) {
        const std::string tail = AircraftId(f, false);
        if (tail.empty()) return;
        if (!aircraft.count(tail)) tails.push_back(tail);
        Aircraft& a = aircraft[tail];
        if (a.model.empty()) a.model = f.text[5];
        if (f.aircraftClass) a.classHours[*f.aircraftClass] += f.Hours(*f.aircraftClass);
        a.tailwheel = a.tailwheel || f.OnList("tailwheel");
        a.complex = a.complex || f.OnList("complex");
        a.highPerformance = a.highPerformance || f.OnList("high-performance");
        if (f.device && (!a.device || *a.device == DeviceKind::Unlisted)) a.device = f.Kind();
    });
    WriteWideRow(out, {"ForeFlight Logbook Import ",
                       "This row is required for importing into ForeFlight. Do not delete or modify. "});
    WriteWideRow(out, {});
    WriteWideRow(out, {"Aircraft Table"});
    WriteWideRow(out, {"Text", "Text", "Text", "YYYY", "Text", "Text", "Text", "Text", "Text", "Boolean", "Boolean",
                       "Boolean", "Boolean", "Text", "Text", "Boolean", "Boolean", "Boolean"});
    WriteWideRow(out, {"AircraftID", "equipType", "TypeCode", "Year", "Make", "Model", "GearType", "EngineType",
                       "Category/Class", "complexAircraft", "highPerformance", "pressurized", "taa", "equipType (EASA)",
                       "Category/Class (EASA)", "complexAircraft (EASA)", "multiPilot (EASA)", "sphp (EASA)"});
    for (const std::string& tail : tails) {
        const Aircraft& a = aircraft[tail];
        std::optional<Role> best;
        for (const auto& [role, h] : a.classHours)
            if (!best || h > a.classHours.at(*best)) best = role;
        // What the lists say of the aircraft, and only that: a tailwheel
        // airplane that is complex has retractable gear (14 CFR 61.1:
        // retractable landing gear, flaps and a controllable pitch
        // propeller); an airplane on no tailwheel list has gear the log
        // does not say. The log keeps make and model in one field.
        const std::string gear = !a.tailwheel ? "" : a.complex ? "RC" : "FC";
        const bool device = best == Role::Simulator;
        WriteWideRow(
            out, {tail, device ? DeviceKindInfoOf(a.device.value_or(DeviceKind::Unlisted)).foreFlight : "aircraft", "",
                  "", a.model, a.model, device ? "" : gear, "", best ? ForeFlightClass(*best) : "",
                  a.complex ? "TRUE" : "", a.highPerformance ? "TRUE" : ""});
    }
    WriteWideRow(out, {});
    std::vector<std::string> hints(ForeFlightColumns);
    hints[0] = "Flights Table";
    hints[39] = "#;type;runway;airport;comments";
    hints[50] = "name;role;email;phone";
    WriteRow(out, hints);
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
    out << types << "\r\n" << header << "\r\n";

    // clang-format off
    const Held held(titles, {Role::Total, Role::Pic, Role::Sic, Role::Night, Role::Solo, Role::CrossCountry,
                             Role::Landings, Role::NightLandings, Role::FullStopLandings, Role::Approaches,
                             Role::ActualInstrument, Role::SimulatedInstrument, Role::Holds, Role::Instructor,
                             Role::DualReceived, Role::Simulator});
    // clang-format on
    ForEachDatedFlight(folder, roles, years, "foreflight", [&](const Flight& f) {
        auto hours = [&](Role r) { return Amount(f.Hours(r)); };
        // Landings by day and night, full stop or touch-and-go, as status
        // reads them (Flight::DayFullStops); night landings are to a full
        // stop.
        const double night = Cents(f.Count(Role::NightLandings));
        const double day = Cents(f.DayLandings());
        const double dayFullStops = Cents(f.DayFullStops());
        const double approaches = Cents(f.Count(Role::Approaches));
        std::vector<std::string> row(ForeFlightColumns);
        row[0] = IsoText(*f.date);
        row[1] = AircraftId(f, false);
        row[2] = f.text[2];
        row[3] = f.text[3];
        // A session in a training device is ForeFlight's simulated flight:
        // its aircraft is of a device's equipType, it has no flight time.
        row[11] = f.device ? "" : hours(Role::Total);
        row[12] = hours(Role::Pic);
        row[13] = hours(Role::Sic);
        row[14] = hours(Role::Night);
        row[15] = Amount(SoloOf(f));
        row[16] = hours(Role::CrossCountry);
        row[24] = Amount(day);
        row[25] = Amount(night);
        row[26] = Amount(dayFullStops);
        row[27] = Amount(night);
        row[28] = Amount(day - dayFullStops);
        row[30] = hours(Role::ActualInstrument);
        row[31] = hours(Role::SimulatedInstrument);
        row[38] = Amount(HoldsOf(f));
        // "#;type;runway;airport;comments": the log keeps the number of
        // approaches, not their type or runway; the airport is where the
        // line ends.
        if (approaches > 0) row[39] = NumberCell(approaches) + ";;;" + f.text[3] + ";";
        row[45] = hours(Role::Instructor);
        row[46] = hours(Role::DualReceived);
        row[47] = hours(Role::Simulator);
        row[56] = RemarksWithRest(f, held);
        row[57] = f.HasEvent(Event::FlightReview) ? "TRUE" : "";
        row[58] = f.HasEvent(Event::ProficiencyCheck) ? "TRUE" : "";
        WriteRow(out, row);
    });
}

}  // namespace

void ForeignExport(LedgerFolder& folder, const LogRoles& roles, const std::vector<int>& years, ForeignFormat format,
                   std::ostream& out) {
    const TitleSet titles = folder.Titles();
    // Every year is there before the first row goes out.
    for (int year : years)
        if (!folder.HasYear(year))
            throw LedgerError("no " + LedgerFolder::YearFileName(year) + " in " + folder.Directory());
    if (format == ForeignFormat::MyFlightbook) MyFlightbookFile(folder, roles, years, titles, out);
    else ForeFlightFile(folder, roles, years, titles, out);
}

}  // namespace air::ledger
