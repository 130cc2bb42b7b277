// The requirement tables of the ratings and the one fold that judges them.
// A row names its paragraph, the quantity of a line it sums, the lines it
// applies to, how much is needed and what the log cannot tell about it:
//   - `unless`: even when enough is held, the rule asks something the log
//     does not record (each landing after a flight in the traffic pattern),
//     so the row is "not determinable" rather than met;
//   - `orElse`: when too little is held, the rule could be met in a way the
//     log does not mark (a technically advanced airplane), so a shortfall is
//     "not determinable" rather than not met;
//   - no quantity at all: the rule rests wholly on what the log cannot hold
//     (a distance, the airports, the day of the practical test); the row
//     lists candidate flights and is never met.
// Training-device sessions are not flight time: they count only where a
// row gives them a credit, up to its cap.
#include "airledger/reports/progress.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "airledger/log/flight.h"
#include "airledger/out/export.h"
#include "cp437.h"
#include "text.h"

namespace air::ledger {

namespace {

using Quantity = double (*)(const Flight&);
using Applies = bool (*)(const Flight&);

// The tables fill this struct by position, so the order of the fields is part of every row: a
// field inserted in the middle shifts the values after it. New fields belong at the end, with a
// default that leaves the existing rows as they are.
struct Row {
    const char* paragraph;
    const char* text;
    Quantity quantity = nullptr;  // nothing: wholly undeterminable
    Applies applies = nullptr;    // the lines it sums (or the candidates)
    // Stays 0 in the rows that only list candidates; BuildProgress copies it into the result just
    // for rows that compare a sum with it.
    double needed = 0;
    // Changes how the amount is written (a number of landings instead of hours), not how it is
    // summed.
    bool count = false;
    const char* unless = nullptr;
    const char* orElse = nullptr;
    // The cap applies to the sum of all sessions, not to each one. With the default of 0 the
    // device hours are still tallied, but none are credited.
    double deviceCap = 0;  // hours of device sessions credited, at most
    const char* deviceNote = nullptr;
    bool recentMonths = false;  // candidates only from the 2 calendar months before the day
};

// ---- what a line holds ----

// Flight time: the total-time column, or the class columns where it was
// left empty (a device session is never flight time).
double FlightTime(const Flight& f) {
    // A session gives 0 here, so quantities built on flight time alone add nothing for a device,
    // while those that read a role column directly (Dual, Instrument) still return its hours.
    if (f.device) return 0;
    const double total = f.Hours(Role::Total);
    return total > 0 ? total : f.classHours;
}
double Hours(const Flight& f) { return FlightTime(f); }
double Dual(const Flight& f) { return f.Hours(Role::DualReceived); }
// Solo time: its column, else a whole flight whose REMARKS say solo.
double Solo(const Flight& f) {
    // Where the line's roles include a solo column, that column decides alone: an empty cell is 0
    // hours even if the remarks say solo. The remarks are consulted just where there is no such
    // column.
    if (f.roles.Has(Role::Solo)) return f.Hours(Role::Solo);
    return f.HasEvent(Event::Solo) ? FlightTime(f) : 0;
}
double Pic(const Flight& f) { return f.Hours(Role::Pic); }
double Night(const Flight& f) { return f.Hours(Role::Night); }
double CrossCountry(const Flight& f) { return f.Hours(Role::CrossCountry); }
double Instrument(const Flight& f) { return f.Hours(Role::ActualInstrument) + f.Hours(Role::SimulatedInstrument); }
// A line says how long each condition lasted, not how they overlapped:
// crossed quantities take the smaller of the two, as the experience table does.
double DualCrossCountry(const Flight& f) { return std::min(Dual(f), CrossCountry(f)); }
// A line with 1.5 h dual and 0.4 h night gives 0.4. The result is the longest the two conditions
// can have overlapped, so it may exceed the true overlap but never falls below it.
double DualNight(const Flight& f) { return std::min(Dual(f), Night(f)); }
double DualInstrument(const Flight& f) { return std::min(Dual(f), Instrument(f)); }
double SoloCrossCountry(const Flight& f) { return std::min(Solo(f), CrossCountry(f)); }
double PicCrossCountry(const Flight& f) { return std::min(Pic(f), CrossCountry(f)); }
double PicNight(const Flight& f) { return std::min(Pic(f), Night(f)); }
double NightLandings(const Flight& f) { return f.Count(Role::NightLandings); }
// A night landing is a landing too, also where the pilot left it out of the landings column.
double Landings(const Flight& f) { return std::max(f.Count(Role::Landings), f.Count(Role::NightLandings)); }
// Solo, or the duties of pilot in command with an instructor on board.
double SoloOrPicWithInstructor(const Flight& f) { return Solo(f) + std::min(Pic(f), Dual(f)); }
// The night hours cap the combined sum, not each part: 1.0 h solo plus 0.5 h as pilot in command
// with an instructor, on a line with 1.2 h night, gives 1.2.
double NightSoloOrPicWithInstructor(const Flight& f) { return std::min(Night(f), SoloOrPicWithInstructor(f)); }
// Dual and solo are added, unlike the crossed quantities, because they are separate parts of a
// line: 1.0 h dual and 0.5 h solo make 1.5 h of instruction.
double FlightInstruction(const Flight& f) { return Dual(f) + Solo(f); }

// ---- which lines ----

bool Any(const Flight&) { return true; }
// The category is optional. A line without one compares unequal to Airplane and so fails this test
// and the ones built on it, instead of being taken for an airplane by default.
bool IsAirplane(const Flight& f) { return f.category == Category::Airplane; }
bool IsSingleEngineLand(const Flight& f) { return f.aircraftClass == Role::AirplaneSel; }
// The class says nothing about the engine, so a line counts as piston as long as it holds no
// turbine hours.
bool IsSingleEnginePiston(const Flight& f) { return IsSingleEngineLand(f) && f.Hours(Role::Turbine) <= 0; }
bool IsPowered(const Flight& f) {
    // A line without a class cannot be shown to be powered and is left out. The switch names the
    // classes that are not powered, so a class role added later counts as powered until it is
    // listed here.
    if (!f.aircraftClass) return false;
    switch (*f.aircraftClass) {
    case Role::Glider:
    case Role::Balloon:
    case Role::Simulator: return false;
    default: return true;
    }
}
bool IsComplexOrTurbine(const Flight& f) {
    // Either sign is enough: the aircraft is on the list named "complex", or the line itself holds
    // turbine hours, in which case no list entry is needed.
    return IsAirplane(f) && (f.OnList("complex") || f.Hours(Role::Turbine) > 0);
}
bool SelDual(const Flight& f) { return IsSingleEngineLand(f) && Dual(f) > 0; }
// The predicates of candidate rows ask only whether each condition occurs on the line at all,
// since the result is a flight for the reader to check and not a sum.
bool SelDualNightCrossCountry(const Flight& f) { return SelDual(f) && Night(f) > 0 && CrossCountry(f) > 0; }
bool SelSoloCrossCountry(const Flight& f) { return IsSingleEngineLand(f) && SoloCrossCountry(f) > 0; }
bool SelSoloLandings(const Flight& f) { return IsSingleEngineLand(f) && Solo(f) > 0 && Landings(f) > 0; }
bool AirplaneDualInstrument(const Flight& f) { return IsAirplane(f) && DualInstrument(f) > 0; }
bool AirplaneInstrumentCrossCountry(const Flight& f) {
    // Approaches are accepted in place of instrument time, so a training flight with approaches
    // logged but no instrument hours is still offered as a candidate.
    return IsAirplane(f) && Dual(f) > 0 && CrossCountry(f) > 0 && (Instrument(f) > 0 || f.Count(Role::Approaches) > 0);
}
bool SelDayCrossCountryTwoHours(const Flight& f) {
    // Day time is what remains of the flight after its night hours: 3.5 h with 1.0 h night leaves
    // 2.5 h and qualifies, 2.5 h with 1.0 h night leaves 1.5 h and does not.
    return SelDual(f) && CrossCountry(f) >= 2 && FlightTime(f) - Night(f) >= 2;
}
bool SelNightCrossCountryTwoHours(const Flight& f) { return SelDual(f) && CrossCountry(f) >= 2 && Night(f) >= 2; }
bool SelLongCrossCountry(const Flight& f) {
    return IsSingleEngineLand(f) && CrossCountry(f) > 0 && SoloOrPicWithInstructor(f) > 0;
}
bool SelNightLandingsSoloOrPic(const Flight& f) {
    return IsSingleEngineLand(f) && NightSoloOrPicWithInstructor(f) > 0 && Landings(f) > 0;
}
bool AirplaneSoloCrossCountry(const Flight& f) { return IsAirplane(f) && SoloCrossCountry(f) > 0; }
// The hour has to be on one line: two lines of 0.5 h dual do not make a candidate.
bool SepDual(const Flight& f) { return IsSingleEnginePiston(f) && Dual(f) >= 1; }

// These sentences become the reason shown under a verdict. ProgressText puts them in parentheses
// and may join a device note after them, hence no capital and no full stop.
constexpr const char* NoDistance = "the distance flown and the airports landed at are not in the log";
constexpr const char* NoTestDay = "the day of the practical test is not in the log";
// Stands as `unless` beside a real sum: 12 night landings of 10 come out as not determinable for
// this reason, while 8 of 10 are plainly not met.
constexpr const char* NoPattern = "whether each landing followed a flight in the traffic pattern is not in the log";
// Stands as `orElse`: enough hours are met without further question, and only a shortfall is left
// open, because the unmarked time might fill it.
constexpr const char* NoSupervisedSic =
    "second-in-command time performing the duties of pilot in command under supervision is not marked in the log";
constexpr const char* NoTower = "whether the airports had an operating control tower is not in the log";

// clang-format off
const std::vector<Row> PrivateRows = {
    {"14 CFR 61.109(a)", "flight time", Hours, Any, 40},
    {"14 CFR 61.109(a)", "flight training from an authorized instructor", Dual, IsAirplane, 20},
    {"14 CFR 61.109(a)(1)", "cross-country flight training, single-engine airplane", DualCrossCountry, IsSingleEngineLand, 3},
    {"14 CFR 61.109(a)(2)", "night flight training, single-engine airplane", DualNight, IsSingleEngineLand, 3},
    {"14 CFR 61.109(a)(2)(i)", "a night cross-country flight of over 100 NM total distance", nullptr, SelDualNightCrossCountry, 0, false, NoDistance},
    {"14 CFR 61.109(a)(2)(ii)", "10 takeoffs and 10 landings to a full stop at night, with an instructor", NightLandings, SelDual, 10, true, NoPattern},
    {"14 CFR 61.109(a)(3)", "instrument training, single-engine airplane", DualInstrument, IsSingleEngineLand, 3},
    {"14 CFR 61.109(a)(4)", "3 hours of training for the practical test within the 2 calendar months before it", nullptr, SelDual, 0, false, NoTestDay, nullptr, 0, nullptr, true},
    {"14 CFR 61.109(a)(5)", "solo flight time, single-engine airplane", Solo, IsSingleEngineLand, 10},
    {"14 CFR 61.109(a)(5)(i)", "solo cross-country time", SoloCrossCountry, IsSingleEngineLand, 5},
    {"14 CFR 61.109(a)(5)(ii)", "a solo cross-country of 150 NM, full-stop landings at three points, one leg over 50 NM", nullptr, SelSoloCrossCountry, 0, false, NoDistance},
    {"14 CFR 61.109(a)(5)(iii)", "3 solo takeoffs and landings to a full stop at an airport with an operating control tower", nullptr, SelSoloLandings, 0, false, NoTower},
};

// The two instrument-time rows each apply their own device cap. With 32 h in flight and 14 h in
// devices, the first holds 32 + 10 = 42 of 40 and is met.
const std::vector<Row> InstrumentRows = {
    {"14 CFR 61.65(d)(1)", "cross-country time as pilot in command", PicCrossCountry, Any, 50},
    {"14 CFR 61.65(d)(1)", "cross-country time as pilot in command in airplanes", PicCrossCountry, IsAirplane, 10},
    {"14 CFR 61.65(d)(2)", "actual or simulated instrument time", Instrument, Any, 40, false, nullptr, nullptr, 10,
     "training-device time credited up to 10 hours (14 CFR 61.65(j); the log does not say which kind of device, "
     "and 61.65(i) allows 20 hours only in a full flight simulator or flight training device)"},
    {"14 CFR 61.65(d)(2)", "instrument time received from an authorized instructor", DualInstrument, Any, 15, false, nullptr, nullptr, 10,
     "training-device time credited up to 10 hours (14 CFR 61.65(j), (i)); the instructor's instrument rating "
     "follows from 14 CFR 61.195(c)"},
    {"14 CFR 61.65(d)(2)(i)", "3 hours of instrument training in an airplane within the 2 calendar months before the practical test", nullptr, AirplaneDualInstrument, 0, false, NoTestDay, nullptr, 0, nullptr, true},
    {"14 CFR 61.65(d)(2)(ii)", "an IFR cross-country of 250 NM with an instructor, an approach at each airport, three kinds of approaches", nullptr, AirplaneInstrumentCrossCountry, 0, false,
     "the distance, the flight plan and the kinds of approaches are not in the log"},
};

// Rows overlap on purpose: one hour of dual instrument time in a single-engine airplane counts in
// the training row and in both instrument rows, since every row is summed on its own over the same
// lines.
const std::vector<Row> CommercialRows = {
    {"14 CFR 61.129(a)", "flight time as a pilot", Hours, Any, 250, false, nullptr, nullptr, 0,
     "training-device time not credited (14 CFR 61.129(i) credits it only in an approved course, which the log does not show)"},
    {"14 CFR 61.129(a)(1)", "flight time in powered aircraft", Hours, IsPowered, 100},
    {"14 CFR 61.129(a)(1)", "flight time in airplanes", Hours, IsAirplane, 50},
    {"14 CFR 61.129(a)(2)", "pilot-in-command time", Pic, Any, 100},
    {"14 CFR 61.129(a)(2)(i)", "pilot-in-command time in airplanes", Pic, IsAirplane, 50},
    {"14 CFR 61.129(a)(2)(ii)", "cross-country time as pilot in command", PicCrossCountry, Any, 50},
    {"14 CFR 61.129(a)(2)(ii)", "cross-country time as pilot in command in airplanes", PicCrossCountry, IsAirplane, 10},
    {"14 CFR 61.129(a)(3)", "training from an authorized instructor in airplanes", Dual, IsAirplane, 20},
    {"14 CFR 61.129(a)(3)(i)", "instrument training in airplanes", DualInstrument, IsAirplane, 10},
    {"14 CFR 61.129(a)(3)(i)", "instrument training in a single-engine airplane", DualInstrument, IsSingleEngineLand, 5},
    {"14 CFR 61.129(a)(3)(ii)", "training in a complex or turbine-powered airplane (or a technically advanced airplane)", Dual, IsComplexOrTurbine, 10, false, nullptr,
     "technically advanced airplanes are not marked in the log"},
    {"14 CFR 61.129(a)(3)(iii)", "a 2-hour day cross-country over 100 NM straight-line from the departure point", nullptr, SelDayCrossCountryTwoHours, 0, false, NoDistance},
    {"14 CFR 61.129(a)(3)(iv)", "a 2-hour night cross-country over 100 NM straight-line from the departure point", nullptr, SelNightCrossCountryTwoHours, 0, false, NoDistance},
    {"14 CFR 61.129(a)(3)(v)", "3 hours of training for the practical test within the 2 calendar months before it", nullptr, SelDual, 0, false, NoTestDay, nullptr, 0, nullptr, true},
    {"14 CFR 61.129(a)(4)", "solo, or pilot in command with an instructor on board, single-engine airplane", SoloOrPicWithInstructor, IsSingleEngineLand, 10},
    {"14 CFR 61.129(a)(4)(i)", "a cross-country of 300 NM, landings at three points, one 250 NM straight-line from the departure point", nullptr, SelLongCrossCountry, 0, false, NoDistance},
    {"14 CFR 61.129(a)(4)(ii)", "night VFR, solo or pilot in command with an instructor on board", NightSoloOrPicWithInstructor, IsSingleEngineLand, 5},
    {"14 CFR 61.129(a)(4)(ii)", "10 takeoffs and 10 landings at night at an airport with an operating control tower", nullptr, SelNightLandingsSoloOrPic, 0, false, NoTower},
};

// The row for the class of airplane has neither quantity nor predicate. The missing predicate is
// what BuildProgress recognizes it by, and its hours come from a separate sum per class.
const std::vector<Row> AtpRows = {
    {"14 CFR 61.159(a)", "total time as a pilot", Hours, Any, 1500, false, nullptr, nullptr, 0,
     "training-device time not credited (14 CFR 61.159(a)(6) credits it only in an approved course, which the log does not show)"},
    {"14 CFR 61.159(a)(1)", "cross-country flight time", CrossCountry, Any, 500},
    {"14 CFR 61.159(a)(2)", "night flight time", Night, Any, 100},
    {"14 CFR 61.159(a)(3)", "flight time in the class of airplane of the rating (the class the log holds most of)", nullptr, nullptr, 50},
    {"14 CFR 61.159(a)(4)", "actual or simulated instrument time in flight", Instrument, Any, 75, false, nullptr, nullptr, 0,
     "training-device time not credited (14 CFR 61.159(a)(4)(i) credits it only in an approved course)"},
    {"14 CFR 61.159(a)(5)", "pilot-in-command time in airplanes", Pic, IsAirplane, 250, false, nullptr,
     NoSupervisedSic},
    {"14 CFR 61.159(a)(5)(i)", "cross-country time as pilot in command in airplanes", PicCrossCountry, IsAirplane, 100, false, nullptr,
     NoSupervisedSic},
    {"14 CFR 61.159(a)(5)(ii)", "night time as pilot in command in airplanes", PicNight, IsAirplane, 25, false, nullptr,
     NoSupervisedSic},
};

// The first row credits devices up to 5 hours, and since it applies to airplanes only, just when
// the roles say the simulator stands for an airplane. Then 42 h of flight instruction and 8 h in a
// device hold 42 + 5 = 47 of 45.
const std::vector<Row> EasaPplRows = {
    {"FCL.210.A(a)", "flight instruction in aeroplanes", FlightInstruction, IsAirplane, 45, false, nullptr, nullptr, 5,
     "FSTD instruction credited up to 5 hours (FCL.210.A(a))"},
    {"FCL.210.A(a)(1)", "dual flight instruction", Dual, IsAirplane, 25},
    {"FCL.210.A(a)(2)", "supervised solo flight time", Solo, IsAirplane, 10},
    {"FCL.210.A(a)(2)", "solo cross-country flight time", SoloCrossCountry, IsAirplane, 5},
    {"FCL.210.A(a)(2)", "a solo cross-country of at least 270 km (150 NM) with full-stop landings at 2 other aerodromes", nullptr, AirplaneSoloCrossCountry, 0, false, NoDistance},
};

// The one table judged over a 12-month window; the others sum everything up to the chosen day. The
// window is set in BuildProgress by the rating, not by anything in these rows.
const std::vector<Row> EasaSepRows = {
    {"FCL.740.A(b)(1)(ii)", "flight time in the class (single-engine piston, land)", Hours, IsSingleEnginePiston, 12},
    {"FCL.740.A(b)(1)(ii)", "pilot-in-command time in the class", Pic, IsSingleEnginePiston, 6},
    {"FCL.740.A(b)(1)(ii)", "take-offs and landings in the class", Landings, IsSingleEnginePiston, 12, true},
    {"FCL.740.A(b)(1)(ii)", "refresher training of at least 1 hour with a flight instructor (FI) or class rating instructor (CRI)", nullptr, SepDual, 0, false,
     "whether the instructor was an FI or a CRI is not in the log"},
};
// clang-format on

const std::vector<RatingInfo> RatingTable = {
    {Rating::Private, "private", "Private pilot certificate, airplane single-engine", "14 CFR 61.109(a)"},
    {Rating::Instrument, "instrument", "Instrument rating, airplane", "14 CFR 61.65(d)"},
    {Rating::Commercial, "commercial", "Commercial pilot certificate, airplane single-engine", "14 CFR 61.129(a)"},
    {Rating::Atp, "atp", "Airline transport pilot certificate, airplane", "14 CFR 61.159(a)"},
    {Rating::EasaPpl, "easa-ppl", "PPL(A)", "Part-FCL FCL.210.A"},
    {Rating::EasaSep, "easa-sep", "SEP class rating, revalidation by experience", "Part-FCL FCL.740.A(b)(1)"},
};

// Hands out a reference to a table that lives as long as the program, so callers may keep it. A
// new rating needs a case here as well as an entry in RatingTable.
const std::vector<Row>& RowsOf(Rating rating) {
    switch (rating) {
    case Rating::Private: return PrivateRows;
    case Rating::Instrument: return InstrumentRows;
    case Rating::Commercial: return CommercialRows;
    case Rating::Atp: return AtpRows;
    case Rating::EasaPpl: return EasaPplRows;
    case Rating::EasaSep: return EasaSepRows;
    }
    return PrivateRows;
}

// Only the first ten candidates met in the pass are kept; later ones are just counted, so a long
// log cannot flood the report.
constexpr std::size_t CandidatesShown = 10;

// Sums beside the candidates, while the log streams past.
struct Tally {
    // Kept apart until the end because the device cap can be applied only once the whole sum is
    // known.
    double flight = 0, device = 0;
    std::vector<Candidate> candidates;
    int more = 0;
};

// The first day of the 12 months that end on `end`: the day after the same
// day a year before (the day after 28 February for a 29 February).
Date TwelveMonthsBefore(const Date& end) {
    // For an end of 2025-06-30 this gives 2024-06-30 and then 2024-07-01, so the window with both
    // ends included is exactly twelve months. Only 29 February can be missing a year earlier:
    // 2024-02-29 becomes 2023-02-28 and then 2023-03-01.
    Date d{end.year - 1, end.month, end.day};
    if (!IsValidDate(d.year, d.month, d.day)) d.day = 28;
    return AddDays(d, 1);
}

std::string Route(const Flight& f) {
    // If only one end is filled in, the dash stays and shows which one is missing ("AAA-" or
    // "-AAA"). With both empty the result is empty, which the text report prints as "-" and the
    // JSON keeps as an empty string.
    const std::string& from = f.text[2];
    const std::string& to = f.text[3];
    if (from.empty() && to.empty()) return "";
    return from + "-" + to;
}

}  // namespace

const std::vector<RatingInfo>& Ratings() { return RatingTable; }

// The word must match exactly, case included; an unknown one gives nothing, and it is for the
// caller to report it.
std::optional<Rating> RatingFromWord(std::string_view word) {
    for (const RatingInfo& r : RatingTable)
        if (word == r.word) return r.rating;
    return std::nullopt;
}

const RatingInfo& InfoOf(Rating rating) {
    for (const RatingInfo& r : RatingTable)
        if (r.rating == rating) return r;
    // Falls back to the private certificate, as RowsOf does, so that title and rows would still
    // belong together.
    return RatingTable.front();
}

// Works in two stages: one pass over the log fills a tally per row, then each row is judged from
// its tally. Lines after `on` are ignored, so the report can be drawn up for a past day.
ProgressReport BuildProgress(LedgerFolder& folder, const TitleSet& titles, const LogRoles& roles, Rating rating,
                             const Date& on) {
    // The pilot's name is converted to UTF-8 here because the JSON library throws on a string that
    // is not valid UTF-8 when it writes the document.
    ProgressReport report{InfoOf(rating), on, Cp437ToUtf8(Trimmed(titles.pilotName)), {}, {}, {}, {}};
    const std::vector<Row>& rows = RowsOf(rating);

    // The SEP class rating is revalidated by the 12 months before it expires.
    std::optional<Date> from;
    // `to` is where the counting stops and may be earlier than the end of the window that is
    // reported. With an expiry of 2025-06-30 and `on` 2025-03-15, the window reads 2024-07-01 to
    // 2025-06-30, but flights count only up to 2025-03-15. If `on` is after the expiry, the expiry
    // is the limit.
    Date to = on;
    if (rating == Rating::EasaSep) {
        const auto expiry = roles.RatingExpiry("SEP");
        const Date end = expiry ? *expiry : on;
        from = TwelveMonthsBefore(end);
        report.windowFrom = from;
        report.windowTo = end;
        if (expiry) {
            to = std::min(on, *expiry);
            report.windowNote = "the 12 months before the rating expires on " + IsoText(*expiry);
        } else {
            report.windowNote = "the 12 months up to " + IsoText(on) +
                                " (no expiry date of the rating: add \"rating SEP YYYY-MM-DD\" to " +
                                std::string(RolesFileName) + ")";
        }
    }

    // Tally i belongs to row i; the judging loop below relies on the same index.
    std::vector<Tally> tallies(rows.size());
    std::map<Role, double> classHours;
    // Whole calendar months, whatever the day: with `on` anywhere in May, lines from 1 March on
    // can be candidates.
    const int recentFrom = MonthIndex(on) - 2;
    ForEachFlight(folder, &roles, folder.Years(), [&](const Flight& f) {
        // A line without a readable date cannot be placed in the period and counts nowhere. Both
        // limits are inclusive.
        if (!f.date || to < *f.date || (from && *f.date < *from)) return;
        // Collected apart from the rows because which class matters is known only after the last
        // line.
        if (!f.device && f.aircraftClass && CategoryOf(*f.aircraftClass) == Category::Airplane)
            classHours[*f.aircraftClass] += FlightTime(f);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Row& row = rows[i];
            if (!row.applies) continue;
            // Device sessions are dealt with before the predicate is asked, and the `continue`
            // keeps them out of the flight sum and the candidates.
            if (f.device) {
                // A device counts for the aircraft it stands for.
                const bool stands = row.applies == Any || roles.simulatorCategory == Category::Airplane;
                if (row.quantity && stands) tallies[i].device += row.quantity(f);
                continue;
            }
            if (!row.applies(f)) continue;
            if (row.quantity) {
                tallies[i].flight += row.quantity(f);
            } else if (!row.recentMonths || MonthIndex(*f.date) >= recentFrom) {
                // Route needs the text of the line, so this pass must not skip the text fields as
                // the experience table's pass does.
                if (tallies[i].candidates.size() < CandidatesShown)
                    tallies[i].candidates.push_back({*f.date, Route(f), FlightTime(f)});
                else ++tallies[i].more;
            }
        }
    });

    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        RequirementResult r;
        r.paragraph = row.paragraph;
        r.text = row.text;
        r.count = row.count;
        const Tally& t = tallies[i];
        if (!row.applies) {
            // The class row of the ATP: the airplane class the log holds most of.
            double best = 0;
            std::optional<Role> cls;
            // The comparison is strict, so on a tie the class that comes first in the order of
            // Role wins. Without any airplane hours no class is named and the row is not met with
            // 0 held.
            for (const auto& [c, h] : classHours)
                if (h > best) best = h, cls = c;
            r.held = best;
            r.needed = row.needed;
            if (cls) r.text += ": " + std::string(ClassName(*cls));
            // The small allowance absorbs binary rounding: 0.1 added ten times gives slightly less
            // than 1 and would otherwise miss a requirement of 1.
            r.verdict = best + 1e-9 >= row.needed ? Verdict::Met : Verdict::NotMet;
        } else if (!row.quantity) {
            // `held` and `needed` are left empty, and that is how both outputs tell a row with
            // candidates from one that has a sum but is undecided.
            r.verdict = Verdict::NotDeterminable;
            r.why = row.unless ? row.unless : "";
            r.candidates = t.candidates;
            r.moreCandidates = t.more;
        } else {
            // 12.5 h of sessions under a cap of 10 credit 10.
            const double credited = std::min(t.device, row.deviceCap);
            r.held = t.flight + credited;
            r.needed = row.needed;
            const bool enough = *r.held + 1e-9 >= row.needed;
            // The two reasons work on opposite sides of the limit: `unless` can only spoil a
            // sufficient sum, `orElse` can only excuse an insufficient one. With `orElse`, 11 of
            // 10 hours is met and 6 of 10 is not determinable.
            if (enough && row.unless) {
                r.verdict = Verdict::NotDeterminable;
                r.why = row.unless;
            } else if (!enough && row.orElse) {
                r.verdict = Verdict::NotDeterminable;
                r.why = row.orElse;
            } else {
                r.verdict = enough ? Verdict::Met : Verdict::NotMet;
            }
            // The note appears only if the log holds device time for this row. It follows a reason
            // already given after "; ", and it can also stand beside a verdict of met.
            if (row.deviceNote && t.device > 0) r.why += (r.why.empty() ? "" : "; ") + std::string(row.deviceNote);
        }
        report.requirements.push_back(std::move(r));
    }
    return report;
}

namespace {

std::string Amount(const RequirementResult& r, double value, TimeFormat time) {
    if (r.count) {
        char buf[32];
        // Rounded to a tenth, with %g dropping a trailing zero: 12 prints as "12", not "12.0".
        std::snprintf(buf, sizeof buf, "%g", std::round(value * 10) / 10);
        return buf;
    }
    return HoursText(value, time);
}

// A text broken into lines of at most 80 characters: the first after
// `first`, the others after `indent`.
std::string Wrapped(const std::string& text, const std::string& first, const std::string& indent) {
    constexpr std::size_t Width = 80;
    std::string out, line = first;
    // Length of the current line's prefix. A line no longer than this holds no word yet, so it
    // gets no separating space and is not broken off; a word too long for the width therefore
    // stands whole on a line of its own.
    std::size_t start = first.size();
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        if (line.size() > start && line.size() + 1 + word.size() > Width) {
            out += line + "\n";
            line = indent;
            start = indent.size();
        }
        // Two spaces in a row yield an empty word that adds only its separator, which is how the
        // double space between paragraph and text survives.
        if (line.size() > start) line += " ";
        line += word;
        at = end + 1;
    }
    return out + line + "\n";
}

// The words of a verdict: in the text, and as the JSON key.
struct VerdictWords {
    const char* text;
    const char* key;
};
// Indexed by the numeric value of Verdict, so the entries must stay in the order of that enum. The
// keys are what readers of the JSON compare against; rewording the text leaves them alone.
constexpr VerdictWords VerdictTable[] = {
    {"met", "met"}, {"not met", "not-met"}, {"not determinable from the log", "not-determinable"}};
const char* VerdictText(Verdict v) { return VerdictTable[static_cast<int>(v)].text; }
const char* VerdictKey(Verdict v) { return VerdictTable[static_cast<int>(v)].key; }

}  // namespace

std::string ProgressText(const ProgressReport& report, TimeFormat time) {
    std::string out = report.info.title + std::string(" (") + report.info.rule + ")";
    if (!report.pilot.empty()) out += ", " + report.pilot;
    out += ", on " + IsoText(report.on) + "\n";
    if (!report.windowNote.empty()) out += "Judged over " + report.windowNote + ".\n";
    int met = 0, notMet = 0, open = 0;
    for (const RequirementResult& r : report.requirements) {
        out += "\n" + Wrapped(r.paragraph + "  " + r.text, "", "    ") + "  ";
        // Rows with a sum show it even when the verdict is not determinable. The missing amount is
        // added only for a plain "not met": 36.5 held of 40 is 3.5 short.
        if (r.held && r.needed) {
            out += Amount(r, *r.held, time) + " of " + Amount(r, *r.needed, time) + (r.count ? "" : " h");
            out += ": " + std::string(VerdictText(r.verdict));
            if (r.verdict == Verdict::NotMet)
                out += ", " + Amount(r, *r.needed - *r.held, time) + (r.count ? "" : " h") + " short";
        } else {
            out += VerdictText(r.verdict);
        }
        out += "\n";
        if (!r.why.empty()) out += Wrapped("(" + r.why + ")", "  ", "   ");
        // The test of `held` matters: a row left open by `unless` or `orElse` has a sum and no
        // candidates, and would otherwise claim that no flight might meet it.
        if (r.verdict == Verdict::NotDeterminable && !r.held) {
            if (r.candidates.empty()) out += "  no flight in the log might meet it\n";
            else out += "  flights that might meet it:\n";
            for (const Candidate& c : r.candidates)
                out += "    " + IsoText(c.date) + "  " + AlignedLeft(c.route.empty() ? "-" : c.route, 15) + " " +
                       AlignedRight(HoursText(c.hours, time), 7) + "\n";
            if (r.moreCandidates > 0) out += "    and " + std::to_string(r.moreCandidates) + " more\n";
        }
        switch (r.verdict) {
        case Verdict::Met: ++met; break;
        case Verdict::NotMet: ++notMet; break;
        case Verdict::NotDeterminable: ++open; break;
        }
    }
    out += "\n" + std::to_string(met) + " met, " + std::to_string(notMet) + " not met, " + std::to_string(open) +
           " not determinable from the log.\n";
    return out;
}

std::string ProgressJson(const ProgressReport& report) {
    // The ordered type writes the keys in the order they are set here; the library's default type
    // would sort them by name.
    nlohmann::ordered_json j;
    j["rating"] = report.info.word;
    j["title"] = report.info.title;
    j["rule"] = report.info.rule;
    j["pilot"] = report.pilot;
    j["on"] = IsoText(report.on);
    if (report.windowFrom) j["windowFrom"] = IsoText(*report.windowFrom);
    if (report.windowTo) j["windowTo"] = IsoText(*report.windowTo);
    if (!report.windowNote.empty()) j["window"] = report.windowNote;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const RequirementResult& r : report.requirements) {
        nlohmann::ordered_json item;
        item["paragraph"] = r.paragraph;
        item["text"] = r.text;
        item["unit"] = r.count ? "count" : "hours";
        // Rounding to hundredths hides the noise of summing, so 0.30000000000000004 is written as
        // 0.3. A missing amount becomes null, so the key is present in every item. The verdict was
        // reached on the unrounded sum.
        item["held"] = r.held ? nlohmann::ordered_json(std::round(*r.held * 100) / 100) : nlohmann::ordered_json();
        item["needed"] = r.needed ? nlohmann::ordered_json(*r.needed) : nlohmann::ordered_json();
        item["verdict"] = VerdictKey(r.verdict);
        if (!r.why.empty()) item["why"] = r.why;
        // These two keys exist only for rows without a sum, so a reader must expect them to be
        // absent elsewhere.
        if (r.verdict == Verdict::NotDeterminable && !r.held) {
            nlohmann::ordered_json cands = nlohmann::ordered_json::array();
            for (const Candidate& c : r.candidates)
                cands.push_back(
                    {{"date", IsoText(c.date)}, {"route", c.route}, {"hours", std::round(c.hours * 10) / 10}});
            item["candidates"] = cands;
            item["moreCandidates"] = r.moreCandidates;
        }
        list.push_back(item);
    }
    j["requirements"] = list;
    return j.dump(2) + "\n";
}

std::string RatingsList() {
    std::string out = "The ratings airledger progress can judge:\n";
    // Lists the same words that RatingFromWord accepts, from the same table, so a rating added
    // there shows up here by itself.
    for (const RatingInfo& r : RatingTable) out += "  " + AlignedLeft(r.word, 12) + r.title + " (" + r.rule + ")\n";
    return out;
}

}  // namespace air::ledger
