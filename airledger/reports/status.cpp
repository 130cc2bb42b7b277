// The standing of the pilot on a day. Every rule comes down to one of two
// windows over dated events: the N days that end on a day, both ends
// included (an event of day D counts through D + N - 1), or calendar months
// (an event of month M counts through the last day of month M + K). So the
// day through which an item holds is the date, or month, of the event at
// which the events counted back from the latest reach the count, plus the
// window.
#include "airledger/reports/status.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>

#include "airledger/log/flight.h"
#include "airledger/out/export.h"
#include "airledger/out/json_text.h"
#include "column_layout.h"

namespace air::ledger {

namespace {

struct Tally {
    Date date;
    double count = 0;
};

Date LastDayOfMonthIndex(int index) {
    using namespace std::chrono;
    const year_month_day_last last{year{index / 12} / month{static_cast<unsigned>(index % 12 + 1)} / std::chrono::last};
    return {static_cast<int>(last.year()), static_cast<int>(static_cast<unsigned>(last.month())),
            static_cast<int>(static_cast<unsigned>(last.day()))};
}

// The event at which the count is reached, counting back from the latest.
std::optional<Date> CountReachedAt(const std::vector<Tally>& events, double count) {
    const auto latestFirst = [](const Tally& a, const Tally& b) { return b.date < a.date; };
    const auto reachedAt = [&](auto first, auto last) -> std::optional<Date> {
        double sum = 0;
        for (auto e = first; e != last; ++e) {
            sum += e->count;
            // Counts and tenths kept to the cent, so 0.7 + 0.2 + 0.1 meets 1.
            if (std::nearbyint(sum * 100) >= std::nearbyint(count * 100)) return e->date;
        }
        return std::nullopt;
    };
    // Events come in the order of the log, mostly by date: those are
    // counted back as they stand. Events of one day reach the count on
    // that day in any order.
    if (std::is_sorted(events.rbegin(), events.rend(), latestFirst)) return reachedAt(events.rbegin(), events.rend());
    std::vector<Tally> sorted = events;
    std::sort(sorted.begin(), sorted.end(), latestFirst);
    return reachedAt(sorted.begin(), sorted.end());
}

// Drops the events that can no longer count, at a moment when every event
// still to come is later than all of them: what counting back from the
// latest reaches the count with (CountReachedAt) is kept, and so is every
// event from `from` on (SumSince), in their order. So what a lifetime of
// flights holds does not grow with the years.
void DropSpent(std::vector<Tally>& events, double count, const Date& from) {
    constexpr std::size_t Few = 64;
    if (events.size() < Few) return;
    const auto reached = CountReachedAt(events, count);
    if (!reached) return;
    const Date keep = std::min(*reached, from);
    events.erase(std::remove_if(events.begin(), events.end(), [&](const Tally& e) { return e.date < keep; }),
                 events.end());
}

double SumSince(const std::vector<Tally>& events, const Date& from) {
    double sum = 0;
    for (const Tally& e : events)
        if (!(e.date < from)) sum += e.count;
    return std::nearbyint(sum * 100) / 100;
}

std::string Count(double n) { return NumberCell(n); }

std::string Plural(double n, const std::string& one, const std::string& many) {
    return Count(n) + " " + (n == 1 ? one : many);
}

// Current, expiring or lapsed, from the last day it holds.
Standing StandingOn(const Date& on, const Date& through) {
    if (through < on) return Standing::Lapsed;
    return DayNumber(through) - DayNumber(on) < WarningDays ? Standing::Expiring : Standing::Current;
}

StatusItem DaysItem(const std::string& group, const std::string& subject, const std::string& source,
                    const std::vector<Tally>& events, double count, int days, const Date& on, const std::string& what,
                    const std::function<std::string(double)>& amount = Count) {
    StatusItem item{group, subject, source, Standing::NoRecord, {}, {}, {}};
    const Date from = AddDays(on, -(days - 1));
    const double inWindow = SumSince(events, from);
    const auto reached = CountReachedAt(events, count);
    item.detail = amount(inWindow) + " " + what + " in the " + std::to_string(days) + " days from " + IsoText(from) +
                  " to " + IsoText(on);
    if (!reached) {
        item.detail += "; " + amount(count) + " needed";
        return item;
    }
    item.through = AddDays(*reached, days - 1);
    item.standing = StandingOn(on, *item.through);
    if (item.standing == Standing::Lapsed) item.detail += "; " + amount(count) + " needed";
    return item;
}

StatusItem MonthsItem(const std::string& group, const std::string& subject, const std::string& source,
                      const std::vector<Tally>& events, double count, int months, const Date& on,
                      const std::string& what, const std::function<std::string(double)>& amount = Count) {
    StatusItem item{group, subject, source, Standing::NoRecord, {}, {}, {}};
    const Date from = EndOfMonthAfter(on, -months);
    const Date firstDay{from.year, from.month, 1};
    const double inWindow = SumSince(events, firstDay);
    item.detail = amount(inWindow) + " " + what + " since " + IsoText(firstDay);
    const auto reached = CountReachedAt(events, count);
    if (!reached) {
        item.detail += "; " + amount(count) + " needed";
        return item;
    }
    item.through = EndOfMonthAfter(*reached, months);
    item.standing = StandingOn(on, *item.through);
    return item;
}

int AgeOn(const Date& born, const Date& day) {
    int age = day.year - born.year;
    if (day.month < born.month || (day.month == born.month && day.day < born.day)) --age;
    return age;
}

constexpr const char* Ordinal[] = {"", "first", "second", "third"};

constexpr int PassengerDays = 90;    // 61.57(a) and (b): the preceding 90 days
constexpr int InstrumentMonths = 6;  // 61.57(c): the preceding 6 calendar months

}  // namespace

Date EndOfMonthAfter(const Date& date, int months) { return LastDayOfMonthIndex(MonthIndex(date) + months); }

StatusReport BuildStatus(LedgerFolder& folder, const TitleSet& titles, const LogRoles& roles, const Date& on,
                         TimeFormat time) {
    StatusReport report;
    report.on = on;
    report.pilot = titles.pilotName;
    report.rolesFromFile = roles.fromFile;

    // ---- passengers: 61.57(a) and (b) ----
    // Keyed by what the currency is kept for: a class, a class in a
    // tailwheel airplane, or a type.
    struct Passengers {
        std::vector<Tally> day, night;
        bool tailwheel = false;
        bool fullStopColumn = false;     // tailwheel landings from a full-stop column
        std::vector<Date> splitClasses;  // lines with hours in another class too
    };
    std::map<std::string, Passengers> passengers;
    std::vector<std::string> order;
    auto passengersFor = [&](const std::string& key) -> Passengers& {
        auto it = passengers.find(key);
        if (it == passengers.end()) {
            order.push_back(key);
            it = passengers.emplace(key, Passengers{}).first;
        }
        return it->second;
    };
    std::string classKey;  // reused from line to line
    auto passengersOf = [&](const Flight& f) {
        const auto& cls = f.aircraftClass;
        if (!cls || *cls == Role::Simulator) return;
        const double landings = f.Count(Role::Landings);
        const double night = f.Count(Role::NightLandings);
        if (landings <= 0 && night <= 0) return;
        classKey = ClassName(*cls);
        if (f.OnList("type-rating")) classKey.append(", type ").append(f.text[5]);
        // A night landing is a landing too, also where the pilot left it out
        // of the landings column.
        const double dayCount = std::max(landings, night);
        // The log keeps no class of a landing: a line with hours in two
        // classes gives all its landings to the class with the most hours,
        // which the standing then says.
        const bool split = f.classHours - f.Hours(*cls) - f.Hours(Role::Simulator) > 0;
        Passengers& p = passengersFor(classKey);
        p.day.push_back({*f.date, dayCount});
        p.night.push_back({*f.date, night});
        if (split) p.splitClasses.push_back(*f.date);
        if (CategoryOf(*cls) == Category::Airplane && f.OnList("tailwheel")) {
            // 61.57(a)(1)(ii): to a full stop in a tailwheel airplane. A
            // full-stop column says which; without one every landing is
            // taken as to a full stop, and the standing says so.
            Passengers& t = passengersFor(classKey + ", tailwheel");
            t.tailwheel = true;
            t.fullStopColumn = t.fullStopColumn || f.HasRole(Role::FullStopLandings);
            const double fullStops = f.HasRole(Role::FullStopLandings) ? f.DayFullStops() + night : dayCount;
            t.day.push_back({*f.date, fullStops});
            if (split) t.splitClasses.push_back(*f.date);
        }
    };

    // ---- instrument: 61.57(c) and (d) ----
    struct Instrument {
        std::vector<Tally> approaches, holding, tracking, checks;
        std::vector<Tally> leftOut;  // approaches (or tasks) flown with no instrument time
        std::vector<Tally> hours;    // instrument time in flight (gliders)
    };
    std::map<Category, Instrument> instrument;
    std::vector<Tally> airplaneInstrumentHours;  // toward a glider's, 61.57(c)(6)
    auto instrumentOf = [&](const Flight& f) {
        auto category = f.category;
        const double approaches = f.Count(Role::Approaches);
        const bool holding = f.Count(Role::Holds) > 0 || f.HasEvent(Event::Holding);
        const bool tracking = approaches > 0 || f.HasEvent(Event::Tracking);
        const bool check = f.HasEvent(Event::ProficiencyCheck);
        const double instrumentTime = f.Hours(Role::ActualInstrument) + f.Hours(Role::SimulatedInstrument);
        if (!f.device && category == Category::Airplane && instrumentTime > 0)
            airplaneInstrumentHours.push_back({*f.date, instrumentTime});
        if (!f.device && category == Category::Glider && instrumentTime > 0)
            instrument[Category::Glider].hours.push_back({*f.date, instrumentTime});
        if (approaches <= 0 && !holding && !tracking && !check) return;
        // A training device counts for the aircraft it stands for; a line
        // without hours in a class column for the airplane.
        if (!category || *category == Category::Simulator) category = roles.simulatorCategory;
        Instrument& in = instrument[*category];
        if (check) in.checks.push_back({*f.date, 1});
        if (approaches <= 0 && !holding && !tracking) return;
        // 61.57(c)(1): the tasks count where they were performed and logged
        // in actual weather conditions or under simulated conditions using
        // a view-limiting device, that is on a line with actual or
        // simulated instrument time, or in a training device ((c)(2)).
        if (!f.device && instrumentTime <= 0) {
            in.leftOut.push_back({*f.date, approaches});
            return;
        }
        if (approaches > 0) in.approaches.push_back({*f.date, approaches});
        if (holding) in.holding.push_back({*f.date, 1});
        if (tracking) in.tracking.push_back({*f.date, 1});
    };

    // ---- flight review (61.56) and the roles file's own rules: their events ----
    std::vector<Tally> reviews;
    std::vector<std::vector<Tally>> ruleEvents(roles.rules.size());
    auto rulesOf = [&](const Flight& f) {
        for (std::size_t i = 0; i < roles.rules.size(); ++i) {
            const GenericRule& r = roles.rules[i];
            if (r.classFilter && f.aircraftClass != r.classFilter) continue;
            if (r.categoryFilter && f.category != r.categoryFilter) continue;
            if (!r.listFilter.empty() && !f.OnList(r.listFilter)) continue;
            const double n = f.Hours(r.role);
            if (n > 0) ruleEvents[i].push_back({*f.date, n});
        }
    };

    // The windows the items look back over, for dropping what is spent.
    const Date ninetyDays = AddDays(on, -(90 - 1));
    const Date sixMonths = [&] {
        const Date d = EndOfMonthAfter(on, -6);
        return Date{d.year, d.month, 1};
    }();
    auto dropSpent = [&] {
        for (auto& [key, p] : passengers) {
            DropSpent(p.day, 3, ninetyDays);
            DropSpent(p.night, 3, ninetyDays);
        }
        for (auto& [category, in] : instrument) {
            DropSpent(in.approaches, 6, sixMonths);
            DropSpent(in.holding, 1, sixMonths);
            DropSpent(in.tracking, 1, sixMonths);
            DropSpent(in.checks, 1, on);
        }
        DropSpent(reviews, 1, on);
        for (std::size_t i = 0; i < roles.rules.size(); ++i) {
            const GenericRule& r = roles.rules[i];
            const Date from = r.calendarMonths ? [&] {
                const Date d = EndOfMonthAfter(on, -r.window);
                return Date{d.year, d.month, 1};
            }()
                                               : AddDays(on, -(r.window - 1));
            DropSpent(ruleEvents[i], r.count, from);
        }
    };

    // One pass over the dated flights up to the day asked about; a year's
    // flights are all later than those of the years before it.
    std::vector<int> upTo = folder.Years();
    upTo.erase(std::remove_if(upTo.begin(), upTo.end(), [&](int y) { return y > on.year; }), upTo.end());
    int year = 0;
    // Of the texts, only the make & model names a type rating's landings.
    FlightParts parts;
    parts.texts = 1u << 5;
    ForEachFlight(
        folder, &roles, upTo,
        [&](const Flight& f) {
            if (f.year != year) {
                dropSpent();
                year = f.year;
            }
            if (!f.date) {
                ++report.undatedLines;
                return;
            }
            if (on < *f.date) return;
            passengersOf(f);
            instrumentOf(f);
            if (f.HasEvent(Event::FlightReview)) reviews.push_back({*f.date, 1});
            rulesOf(f);
        },
        nullptr, parts);

    // Where a line of two classes counted toward the standing.
    auto splitNote = [&](StatusItem& item, const Passengers& p) {
        const Date from = AddDays(on, -(PassengerDays - 1));
        std::vector<std::string> dates;
        for (const Date& d : p.splitClasses)
            if (!(d < from)) dates.push_back(IsoText(d));
        if (dates.empty()) return;
        std::string list;
        for (const std::string& d : dates) list += (list.empty() ? "" : ", ") + d;
        item.detail += "; the landings of " + list +
                       " counted here by the class with the most hours: the log "
                       "does not say in which class they were made";
    };
    std::sort(order.begin(), order.end());
    for (const std::string& key : order) {
        const Passengers& p = passengers[key];
        StatusItem day =
            DaysItem("Passengers, day", key, p.tailwheel ? "14 CFR 61.57(a)(1)(ii)" : "14 CFR 61.57(a)", p.day, 3,
                     PassengerDays, on, p.tailwheel ? "takeoffs and landings to a full stop" : "takeoffs and landings");
        if (p.tailwheel)
            day.detail += p.fullStopColumn ? " (tailwheel: the landings of the full-stop-landings column)"
                                           : " (tailwheel: all landings taken as to a full stop; a full-stop-landings "
                                             "column in the roles file tells them apart)";
        splitNote(day, p);
        report.items.push_back(day);
    }
    // 61.57(b) asks for night landings to a full stop in the category,
    // class and type; it has no tailwheel clause.
    for (const std::string& key : order) {
        const Passengers& p = passengers[key];
        if (p.tailwheel) continue;
        StatusItem night = DaysItem("Passengers, night", key, "14 CFR 61.57(b)", p.night, 3, PassengerDays, on,
                                    "takeoffs and landings to a full stop at night");
        splitNote(night, p);
        report.items.push_back(night);
    }

    for (const Date& d : roles.proficiencyChecks) {
        if (on < d) continue;
        if (instrument.empty()) instrument[roles.simulatorCategory];
        for (auto& [category, in] : instrument) in.checks.push_back({d, 1});
    }
    const Date sixMonthsFrom = [&] {
        const Date d = EndOfMonthAfter(on, -InstrumentMonths);
        return Date{d.year, d.month, 1};
    }();
    // The standing from the day the experience (or a proficiency check,
    // 61.57(d)) was complete: current for 6 calendar months, then a grace
    // of 6 more in which the experience restores it.
    auto instrumentItem = [&](const std::string& subject, const std::string& source, std::optional<Date> base,
                              std::string restsOn, const std::string& window, const std::string& needed,
                              const std::vector<Tally>& checks) {
        StatusItem item{"Instrument", subject, source, Standing::NoRecord, {}, {}, {}};
        const auto check = CountReachedAt(checks, 1);
        if (check && (!base || *base < *check)) {
            base = *check;
            restsOn = "instrument proficiency check of " + IsoText(*check);
        }
        if (!base) {
            item.detail = window + "; " + needed + " needed";
            return item;
        }
        item.through = EndOfMonthAfter(*base, InstrumentMonths);
        item.graceThrough = EndOfMonthAfter(*base, 2 * InstrumentMonths);
        item.standing = StandingOn(on, *item.through);
        if (item.standing == Standing::Lapsed && !(*item.graceThrough < on)) item.standing = Standing::Grace;
        item.detail = item.standing == Standing::Lapsed ? restsOn + "; an instrument proficiency check is needed"
                      : item.standing == Standing::Grace
                          ? restsOn + "; " + window + ": " + needed + " with a safety pilot or in a device restore it"
                          : restsOn;
        return item;
    };
    for (const auto& [category, in] : instrument) {
        if (category == Category::Glider) {
            // 61.57(c)(6): 3 hours of instrument time in flight, of which
            // 1.5 may be in an airplane when no passengers are carried; 3
            // in a glider when they are.
            std::vector<Tally> both = in.hours;
            both.insert(both.end(), airplaneInstrumentHours.begin(), airplaneInstrumentHours.end());
            const auto gliderHalf = CountReachedAt(in.hours, 1.5);
            const auto allThree = CountReachedAt(both, 3);
            const auto gliderThree = CountReachedAt(in.hours, 3);
            std::optional<Date> alone;
            if (gliderHalf && allThree) alone = std::min(*gliderHalf, *allThree);
            const std::string window = HoursText(SumSince(in.hours, sixMonthsFrom), time) +
                                       " instrument hours in gliders and " +
                                       HoursText(SumSince(airplaneInstrumentHours, sixMonthsFrom), time) +
                                       " in airplanes since " + IsoText(sixMonthsFrom);
            report.items.push_back(
                instrumentItem("Gliders, no passengers", "14 CFR 61.57(c)(6), (d)", alone,
                               alone ? "3 instrument hours, 1.5 of them in gliders, since " + IsoText(*alone) : "",
                               window, "3 instrument hours in flight, 1.5 of them in a glider,", in.checks));
            report.items.push_back(
                instrumentItem("Gliders, with passengers", "14 CFR 61.57(c)(6), (d)", gliderThree,
                               gliderThree ? "3 instrument hours in gliders since " + IsoText(*gliderThree) : "",
                               window, "3 instrument hours in flight in a glider", in.checks));
            continue;
        }
        const auto approaches = CountReachedAt(in.approaches, 6);
        const auto holding = CountReachedAt(in.holding, 1);
        const auto tracking = CountReachedAt(in.tracking, 1);
        std::optional<Date> base;
        if (approaches && holding && tracking) base = std::min({*approaches, *holding, *tracking});
        const std::string window = Count(SumSince(in.approaches, sixMonthsFrom)) + " approaches, " +
                                   Count(SumSince(in.holding, sixMonthsFrom)) + " with holding, " +
                                   Count(SumSince(in.tracking, sixMonthsFrom)) + " with tracking since " +
                                   IsoText(sixMonthsFrom);
        StatusItem item = instrumentItem(std::string(CategoryName(category)), "14 CFR 61.57(c)(1), (d)", base,
                                         base ? "6 approaches, holding and tracking since " + IsoText(*base) : "",
                                         window, "6 approaches, holding and tracking", in.checks);
        // What the log holds but the rule does not take is said.
        double leftOutLines = 0;
        for (const Tally& t : in.leftOut)
            if (!(t.date < sixMonthsFrom)) ++leftOutLines;
        if (leftOutLines > 0)
            item.detail += "; left out: " + Count(SumSince(in.leftOut, sixMonthsFrom)) + " approaches on " +
                           Plural(leftOutLines, "line", "lines") +
                           " with no actual or simulated instrument time (61.57(c)(1): the tasks count where "
                           "performed in actual or simulated instrument conditions)";
        report.items.push_back(item);
    }

    // ---- flight review: 61.56 ----
    {
        for (const Date& d : roles.flightReviews)
            if (!(on < d)) reviews.push_back({d, 1});
        StatusItem item{
            "Flight review", "flight review (24 calendar months)", "14 CFR 61.56(c)", Standing::NoRecord, {}, {}, {}};
        if (const auto last = CountReachedAt(reviews, 1)) {
            item.through = EndOfMonthAfter(*last, 24);
            item.standing = StandingOn(on, *item.through);
            item.detail = "flight review of " + IsoText(*last);
        } else {
            item.detail = "no flight review in the log (REMARKS words: event flight-review) or the roles file";
        }
        report.items.push_back(item);
    }

    // ---- medical: 61.23(d) ----
    {
        const Medical* latest = nullptr;
        for (const Medical& m : roles.medicals)
            if (!(on < m.examined) && (!latest || latest->examined < m.examined)) latest = &m;
        if (!latest) {
            // clang-format off
            report.items.push_back({"Medical", "certificate", "14 CFR 61.23(d)", Standing::NoRecord, {}, {},
                                    "no medical in the roles file (medical CLASS DATE)"});
            // clang-format on
        } else {
            bool under40 = false;
            std::string age;
            if (roles.born) {
                const int years = AgeOn(*roles.born, latest->examined);
                under40 = years < 40;
                age = "age " + std::to_string(years) + " at examination";
            } else {
                age = "no date of birth in the roles file: taken as 40 or over";
            }
            const std::string rest =
                "class " + std::to_string(latest->medicalClass) + " of " + IsoText(latest->examined) + ", " + age;
            // Months after the month of examination for each privilege.
            struct Privilege {
                int level;
                int months;
            };
            std::vector<Privilege> privileges;
            if (latest->medicalClass == 1) privileges.push_back({1, under40 ? 12 : 6});
            if (latest->medicalClass <= 2) privileges.push_back({2, 12});
            privileges.push_back({3, under40 ? 60 : 24});
            for (const Privilege& p : privileges) {
                // clang-format off
                StatusItem item{"Medical", std::string(Ordinal[p.level]) + "-class privileges", "14 CFR 61.23(d)",
                                Standing::NoRecord, {}, {}, rest};
                // clang-format on
                item.through = EndOfMonthAfter(latest->examined, p.months);
                item.standing = StandingOn(on, *item.through);
                report.items.push_back(item);
            }
        }
    }

    // ---- the roles file's own rules ----
    for (std::size_t i = 0; i < roles.rules.size(); ++i) {
        const GenericRule& r = roles.rules[i];
        const std::vector<Tally>& events = ruleEvents[i];
        const bool hours = !(r.role >= Role::Landings && r.role <= Role::Holds);
        const auto amount = [hours, time](double x) { return hours ? HoursText(x, time) : Count(x); };
        std::string subject =
            Count(r.count) + " " + std::string(RoleName(r.role)) + " in " +
            (r.calendarMonths ? std::to_string(r.window) + " calendar months" : std::to_string(r.window) + " days");
        if (r.classFilter) subject += ", " + std::string(ClassName(*r.classFilter));
        if (r.categoryFilter) subject += ", " + std::string(CategoryName(*r.categoryFilter));
        if (!r.listFilter.empty()) subject += ", list " + r.listFilter;
        const std::string what = std::string(RoleName(r.role)) + (hours ? " hours" : "");
        report.items.push_back(r.calendarMonths ? MonthsItem("Rule " + r.name, subject, std::string(RolesFileName),
                                                             events, r.count, r.window, on, what, amount)
                                                : DaysItem("Rule " + r.name, subject, std::string(RolesFileName),
                                                           events, r.count, r.window, on, what, amount));
    }
    return report;
}

namespace {

const char* StandingWord(Standing s) {
    switch (s) {
    case Standing::Current: return "current";
    case Standing::Expiring: return "expiring";
    case Standing::Grace: return "grace";
    case Standing::Lapsed: return "lapsed";
    case Standing::NoRecord: return "none";
    }
    return "";
}

}  // namespace

std::string StatusText(const StatusReport& r) {
    std::string pilot = r.pilot;
    while (!pilot.empty() && pilot.back() == ' ') pilot.pop_back();
    std::string out = "Standing" + (pilot.empty() ? std::string() : " of " + pilot) + " on " + IsoText(r.on) + " (" +
                      (r.rolesFromFile ? "roles from LOGROLES.TXT" : "roles inferred from the titles") +
                      "; airledger roles shows them)\n";
    out += "Takeoffs are not logged: every landing is taken as a takeoff too.\n";
    if (r.undatedLines > 0)
        out += Plural(r.undatedLines, "line whose date cannot be read is", "lines whose date cannot be read are") +
               " not counted (airledger check lists them).\n";
    std::string group, source;
    for (const StatusItem& item : r.items) {
        if (item.group != group) {
            group = item.group;
            source = item.source;
            out += "\n" + group + " (" + source + "):\n";
        }
        out += "  " + item.subject + (item.source == source ? "" : " (" + item.source + ")") + ": " +
               StandingText(item, r.on) + "\n";
        if (!item.detail.empty()) out += "      " + item.detail + "\n";
    }
    return out;
}

std::string StatusJson(const StatusReport& r) {
    std::string pilot = r.pilot;
    while (!pilot.empty() && pilot.back() == ' ') pilot.pop_back();
    JsonValue report = JsonValue::object();
    report["on"] = IsoText(r.on);
    report["pilot"] = pilot;
    report["rolesFromFile"] = r.rolesFromFile;
    report["landingsTakenAsTakeoffs"] = true;
    report["undatedLines"] = r.undatedLines;
    JsonValue& items = report["items"] = JsonValue::array();
    for (const StatusItem& item : r.items) {
        const bool current = item.standing == Standing::Current || item.standing == Standing::Expiring;
        JsonValue& o = items.emplace_back(JsonValue::object());
        o["group"] = item.group;
        o["subject"] = item.subject;
        o["source"] = item.source;
        o["standing"] = StandingWord(item.standing);
        o["current"] = current;
        o["warning"] = item.standing == Standing::Expiring;
        o["through"] = item.through ? JsonValue(IsoText(*item.through)) : JsonValue(nullptr);
        if (item.through && current) o["daysLeft"] = DayNumber(*item.through) - DayNumber(r.on);
        if (item.graceThrough) o["graceThrough"] = IsoText(*item.graceThrough);
        o["detail"] = item.detail;
    }
    return JsonDocument(report);
}

std::string StandingText(const StatusItem& item, const Date& on) {
    switch (item.standing) {
    case Standing::Current: return "current through " + IsoText(*item.through);
    case Standing::Expiring: {
        const long left = DayNumber(*item.through) - DayNumber(on);
        return "current through " + IsoText(*item.through) + "  WARNING: " +
               (left == 0 ? std::string("ends today") : "ends in " + Plural(static_cast<double>(left), "day", "days"));
    }
    case Standing::Grace:
        return "NOT CURRENT since " + IsoText(AddDays(*item.through, 1)) + "; grace period through " +
               IsoText(*item.graceThrough);
    case Standing::Lapsed: return "NOT CURRENT since " + IsoText(AddDays(*item.through, 1));
    case Standing::NoRecord: return "NOT CURRENT";
    }
    return {};
}

}  // namespace air::ledger
