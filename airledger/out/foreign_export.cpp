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

// A CSV row built field by field into one text that is reused row after
// row: Field(i) opens field i (the fields before it that were not given
// are empty), End(width) closes the row at the template's width.
class CsvRow {
public:
    void Clear() {
        text_.Clear();
        fields_ = 0;
    }
    RowText& Field(std::size_t index) {
        if (index >= fields_) {
            // A comma before each field opened but the first of the row
            // (most often the one field that comes next).
            const std::size_t commas = index + 1 - fields_ - (fields_ == 0 ? 1 : 0);
            if (commas == 1) text_.Put(',');
            else text_.Put(commas, ',');
            fields_ = index + 1;
        }
        return text_;
    }
    void Text(std::size_t index, std::string_view text) { AppendCsvField(Field(index), text); }
    // A number as the import files take it: nothing for none, "1.5", "2".
    void Amount(std::size_t index, double v) {
        RowText& out = Field(index);
        if (v == 0) return;
        if (const double c = Cents(v); c != 0) AppendNumberCell(out, c);
    }
    // The next field after those given.
    std::size_t Next() const { return fields_; }
    void WriteTo(std::ostream& out, std::size_t width) {
        if (width) Field(width - 1);
        text_.Append("\r\n");
        out.write(text_.View().data(), static_cast<std::streamsize>(text_.View().size()));
    }

private:
    RowText text_;
    std::size_t fields_ = 0;
};

void WriteRow(std::ostream& out, const std::vector<std::string>& fields, std::size_t width = 0) {
    CsvRow row;
    for (std::size_t i = 0; i < fields.size(); ++i) row.Text(i, fields[i]);
    row.WriteTo(out, std::max(width, fields.size()));
}

// Every flight of the years that has a date, a year at a time, read with
// `parts` (the date's text is always made: the warning names it); a line
// whose date is no day is warned of once and left out.
void ForEachDatedFlight(LedgerFolder& folder, const LogRoles& roles, const std::vector<int>& years, const char* target,
                        FlightParts parts, const std::function<void(const Flight&)>& each) {
    parts.texts.set(1);
    ForEachFlight(
        folder, &roles, years,
        [&](const Flight& f) {
            if (!f.date) {
                folder.Warn(LedgerFolder::YearFileName(f.year) + " line " + std::to_string(f.line) +
                            " left out of the " + target + " file: its date \"" + f.text[1] + "\" is no day of " +
                            std::to_string(f.year));
                return;
            }
            each(f);
        },
        nullptr, parts);
}

// The parts of a line the flights tables write: every text and the
// REMARKS events; the make & model lists only the aircraft table asks.
constexpr FlightParts FlightsTableParts{0b1111110, true, false};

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

// The remarks with the rest into `out` (cleared first).
void RemarksWithRest(const Flight& f, const Held& held, RowText& out) {
    const double total = f.Hours(Role::Total);
    const std::string& remarks = f.text[4];
    out.Clear();
    out.Append(remarks);
    bool first = true;
    for (int c = FirstNumericColumn; c <= LastColumn; ++c) {
        const double raw = f.value[static_cast<std::size_t>(c)];
        if (raw == 0) continue;  // most columns of a line: no rounding to ask for
        const Role role = f.roles[c];
        if (held.role[static_cast<std::size_t>(role)]) continue;
        const double value = Cents(raw);
        if (value == 0) continue;
        if (IsClassRole(role) && f.aircraftClass == role && Cents(f.Hours(role)) == Cents(total)) continue;
        if (role == Role::Day && Cents(f.Hours(Role::Day)) == Cents(total - f.Hours(Role::Night))) continue;
        out.Append(first ? (remarks.empty() ? "[" : " [") : ", ");
        first = false;
        out.Append(held.name[static_cast<std::size_t>(c)]);
        out.Put(' ');
        AppendNumberCell(out, value);
    }
    if (!first) out.Put(']');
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
    CsvRow row;
    RowText scratch;
    std::string dayText;
    ForEachDatedFlight(folder, roles, years, "myflightbook", FlightsTableParts, [&](const Flight& f) {
        row.Clear();
        auto hours = [&](Role r) { row.Amount(row.Next(), f.Hours(r)); };
        auto text = [&](std::string_view t) { row.Text(row.Next(), t); };
        AppendDay(row.Field(row.Next()), *f.date, dayText);
        text(AircraftId(f, true));
        text(f.text[5]);
        // A session in a training device is MyFlightbook's simulator entry:
        // a "SIM" tail, its time as ground simulator time and no flight
        // time (the total is required, so it is 0).
        if (f.device) text("0");
        else hours(Role::Total);
        hours(Role::Approaches);
        text(HoldsOf(f) > 0 ? "Yes" : "");
        hours(Role::Landings);
        row.Amount(row.Next(), f.DayFullStops());
        for (Role r :
             {Role::NightLandings, Role::CrossCountry, Role::Night, Role::ActualInstrument, Role::SimulatedInstrument,
              Role::Simulator, Role::DualReceived, Role::Instructor, Role::Sic, Role::Pic})
            hours(r);
        scratch.Clear();
        scratch.Append(f.text[2]);
        if (!f.text[3].empty()) {
            if (!scratch.Empty()) scratch.Put(' ');
            scratch.Append(f.text[3]);
        }
        text(scratch.View());
        RemarksWithRest(f, held, scratch);
        text(scratch.View());
        row.WriteTo(out, 0);
    });
}

constexpr std::size_t ForeFlightColumns = 79;

// A template row: the given fields, then empty ones up to the template's width.
void WriteWideRow(std::ostream& out, const std::vector<std::string>& fields) {
    WriteRow(out, fields, ForeFlightColumns);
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
    // The aircraft table needs the make & model, the tail and the lists of
    // a line, not its route, remarks or events.
    const FlightParts aircraftParts{(1u << 5) | (1u << 6), false, true};
    ForEachDatedFlight(folder, roles, years, "foreflight", aircraftParts, [&](const Flight& f) {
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
    CsvRow row;
    RowText scratch;
    std::string dayText;
    ForEachDatedFlight(folder, roles, years, "foreflight", FlightsTableParts, [&](const Flight& f) {
        row.Clear();
        auto hours = [&](std::size_t i, Role r) { row.Amount(i, f.Hours(r)); };
        // Landings by day and night, full stop or touch-and-go, as status
        // reads them (Flight::DayFullStops); night landings are to a full
        // stop.
        const double night = Cents(f.Count(Role::NightLandings));
        const double day = Cents(f.DayLandings());
        const double dayFullStops = Cents(f.DayFullStops());
        const double approaches = Cents(f.Count(Role::Approaches));
        AppendDay(row.Field(0), *f.date, dayText);
        row.Text(1, AircraftId(f, false));
        row.Text(2, f.text[2]);
        row.Text(3, f.text[3]);
        // A session in a training device is ForeFlight's simulated flight:
        // its aircraft is of a device's equipType, it has no flight time.
        if (!f.device) hours(11, Role::Total);
        hours(12, Role::Pic);
        hours(13, Role::Sic);
        hours(14, Role::Night);
        row.Amount(15, SoloOf(f));
        hours(16, Role::CrossCountry);
        row.Amount(24, day);
        row.Amount(25, night);
        row.Amount(26, dayFullStops);
        row.Amount(27, night);
        row.Amount(28, day - dayFullStops);
        hours(30, Role::ActualInstrument);
        hours(31, Role::SimulatedInstrument);
        row.Amount(38, HoldsOf(f));
        // "#;type;runway;airport;comments": the log keeps the number of
        // approaches, not their type or runway; the airport is where the
        // line ends.
        if (approaches > 0) {
            scratch.Clear();
            AppendNumberCell(scratch, approaches);
            scratch.Append(";;;");
            scratch.Append(f.text[3]);
            scratch.Put(';');
            row.Text(39, scratch.View());
        }
        hours(45, Role::Instructor);
        hours(46, Role::DualReceived);
        hours(47, Role::Simulator);
        RemarksWithRest(f, held, scratch);
        row.Text(56, scratch.View());
        if (f.HasEvent(Event::FlightReview)) row.Text(57, "TRUE");
        if (f.HasEvent(Event::ProficiencyCheck)) row.Text(58, "TRUE");
        row.WriteTo(out, ForeFlightColumns);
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
