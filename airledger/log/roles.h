// What the log's numeric columns mean. The DOS files only hold free six
// character titles, so the meanings live in a small text file of our own in
// the log-book folder (LOGROLES.TXT; the DOS programs never look at it):
// the role of each column, from which year a meaning holds, make & model
// lists, the REMARKS words that mark an event, personal dates and rules of
// recency of experience. Without the file, or for a column it does not
// name, the role is inferred from the column's title in LOGTITLE.LGG.
//
// The one idea: every reader asks "what is column c in year y" (RoleOf),
// never a column number, so a column retitled in 1995 is read right in
// every year. What the roles say of a line is worked out once, when the
// line is read into a Flight (flight.h).
#pragma once

#include <array>
#include <bitset>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "airledger/log/calendar.h"
#include "title_set.h"

namespace air::ledger {

class LedgerFolder;

inline constexpr char RolesFileName[] = "LOGROLES.TXT";
// The most a roles file may hold: a hand-kept list, never more.
inline constexpr std::size_t RolesFileLimit = 1u << 20;

enum class Role {
    None,
    // counts
    Landings,          // all landings (taken as takeoffs too)
    NightLandings,     // night landings to a full stop
    FullStopLandings,  // landings to a full stop, day and night
    Approaches,        // instrument approaches
    Holds,             // holding procedures
    // aircraft category and class hours: the line's aircraft
    AirplaneSel,
    AirplaneMel,
    AirplaneSes,
    AirplaneMes,
    Helicopter,
    Gyroplane,
    PoweredLift,
    Glider,
    Balloon,
    Airship,
    Simulator,  // full flight simulator, training device or ATD
    // conditions of the flight
    Turbine,
    Day,
    Night,
    ActualInstrument,
    SimulatedInstrument,
    CrossCountry,
    Pic,
    Sic,
    Solo,
    DualReceived,
    Instructor,  // instruction given
    Total,
    // money
    Fuel,
    Cost,
};
inline constexpr int RoleCount = static_cast<int>(Role::Cost) + 1;

// The word of a role in the roles file ("night-landings", "airplane-sel").
std::string_view RoleName(Role role);
std::optional<Role> RoleFromName(std::string_view name);
// A sentence fragment for people ("night landings to a full stop").
std::string_view RoleMeaning(Role role);
bool IsClassRole(Role role);  // the aircraft columns, Simulator included

// Aircraft categories, as the certificate application groups them.
enum class Category { Airplane, Rotorcraft, PoweredLift, Glider, LighterThanAir, Simulator };
inline constexpr int CategoryCount = 6;
Category CategoryOf(Role classRole);
std::string_view CategoryName(Category category);  // "Airplanes", "Rotorcraft", ...
std::string_view ClassName(Role classRole);        // "airplane single-engine land"

// The kinds of training device, told apart by the make & model list of the
// roles file that names the device ("list ftd FRASCA*"): FAA form 8710-1
// keeps FFS, FTD and ATD on rows of their own, ForeFlight's equipType
// takes each. A device on none of the lists is of a kind the log does not
// say.
enum class DeviceKind { Ffs, Ftd, Aatd, Batd, Unlisted };
struct DeviceKindInfo {
    DeviceKind kind;
    const char* list;        // the list that names it ("" for Unlisted)
    const char* row;         // its row of the experience table
    const char* foreFlight;  // ForeFlight's equipType
};
const DeviceKindInfo& DeviceKindInfoOf(DeviceKind kind);
inline constexpr DeviceKind DeviceKinds[] = {DeviceKind::Ffs, DeviceKind::Ftd, DeviceKind::Aatd, DeviceKind::Batd,
                                             DeviceKind::Unlisted};

// The events REMARKS words can mark.
enum class Event { Holding, Tracking, FlightReview, ProficiencyCheck, Solo };
inline constexpr int EventCount = 5;
std::string_view EventName(Event event);  // "holding", "flight-review", ...
// The word of a category in the roles file ("airplane", "powered-lift").
std::string_view CategoryWord(Category category);
std::optional<Category> CategoryFromWord(std::string_view word);

// Where a column's role in force came from.
enum class RoleSource { File, Inferred, Unrecognised };

// A medical certificate as the pilot records it.
struct Medical {
    int medicalClass = 3;  // 1, 2 or 3
    Date examined;
};

// A rule of recency of experience defined in the roles file: at least
// `count` of a column role within a window of days or calendar months, on
// lines of a class, a category or a make & model list.
struct GenericRule {
    std::string name;
    Role role = Role::Landings;
    double count = 3;
    int window = 90;
    bool calendarMonths = false;
    std::optional<Role> classFilter;
    std::optional<Category> categoryFilter;
    std::string listFilter;
};

class LogRoles {
public:
    // The role of column c (7 to 30) in a year: the entry of the roles file
    // with the latest "from" year not after the year, else the inferred one.
    Role RoleOf(int column, int year) const;
    RoleSource SourceOf(int column, int year) const;
    // The columns with a role in a year (a role may have several, or none).
    std::vector<int> ColumnsWith(Role role, int year) const;
    bool HasRole(Role role, int year) const { return !ColumnsWith(role, year).empty(); }

    // Whether a MAKE & MODEL field (column 5, as stored) is on a list
    // ("tailwheel", "complex", "high-performance", "type-rating", or any
    // list the file names). An entry ending in "*" matches every model that
    // starts with it; case and blanks do not matter.
    bool ModelOnList(std::string_view listName, std::string_view modelField) const;
    // Whether a REMARKS field (column 4, as stored) holds a word or phrase
    // of the event (whole words, any case).
    bool RemarksHold(std::string_view remarksField, Event event) const;
    // The events a REMARKS field holds, and the lists (by name, as the
    // roles hold them) a MAKE & MODEL field is on, each asked once.
    std::bitset<EventCount> EventsIn(std::string_view remarksField) const;
    void ListsHolding(std::string_view modelField, std::vector<std::string_view>& lists) const;

    const std::vector<std::string>& EventWords(Event event) const {
        return eventWords_[static_cast<std::size_t>(event)];
    }
    const std::map<std::string, std::vector<std::string>>& Lists() const { return lists_; }

    // Personal dates.
    std::optional<Date> born;
    std::vector<Medical> medicals;
    std::vector<Date> flightReviews;      // reviews not in the log
    std::vector<Date> proficiencyChecks;  // instrument proficiency checks not in the log
    std::map<std::string, Date> ratings;  // rating (upper case) -> the day it expires
    std::optional<Date> RatingExpiry(const std::string& name) const {
        const auto it = ratings.find(name);
        return it == ratings.end() ? std::nullopt : std::optional<Date>(it->second);
    }
    Category simulatorCategory = Category::Airplane;  // the aircraft a device stands for
    std::vector<GenericRule> rules;

    bool fromFile = false;  // a roles file was read

    // Building (used by the file reader and the inference).
    struct Assignment {
        int column = 0;
        Role role = Role::None;
        int fromYear = 0;  // 0: from the start
    };
    void Assign(const Assignment& a);
    void SetInferred(int column, Role role, bool recognised);
    void SetEventWords(Event event, std::vector<std::string> words);
    void SetList(const std::string& name, std::vector<std::string> models);
    const std::vector<Assignment>& Assignments() const { return assigned_; }

private:
    const Assignment* InForce(int column, int year) const;

    std::vector<Assignment> assigned_;
    std::array<Role, 31> inferred_{};
    std::array<bool, 31> recognised_{};
    std::array<std::vector<std::string>, EventCount> eventWords_;
    std::map<std::string, std::vector<std::string>> lists_;

    // The words and the list entries in the form they are compared in,
    // made when they are set, since every line of the log is compared
    // with all of them.
    struct EventKey {
        std::string key;  // the word form with a blank at each end
        Event event = Event::Holding;
        bool atWordStart = true;  // the word form starts with a letter or digit
    };
    std::vector<EventKey> eventKeys_;
    std::bitset<256> wordStarts_;  // the first characters of the keys that start with a letter or digit
    std::vector<std::vector<std::string>> listKeys_;  // ModelKey of each entry, lists in the order of lists_
    bool anyListEntry_ = false;
};

// The role a title suggests ("NTLDG" -> night landings); column 27 is the
// total-time column whatever its title, an unknown title of a cost column
// (28 to 30) is a cost.
std::optional<Role> InferRole(int column, std::string_view title);

// Roles inferred from the titles alone, with the default event words.
LogRoles InferRoles(const TitleSet& titles);

// A title without its outer blanks, in UTF-8.
std::string CleanTitle(const TitleSet& titles, int column);

}  // namespace air::ledger
