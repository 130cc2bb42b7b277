// The roles of the columns: the names of the roles, categories and events,
// the roles in force by column and year, and the inference from common
// titles. The roles file is read and written in roles_file.cpp.
#include "airledger/log/roles.h"

#include <algorithm>
#include <cctype>

#include "airledger/log/ledger_folder.h"
#include "column_layout.h"
#include "cp437.h"
#include "text.h"
#include "unused_line.h"

namespace air::ledger {

namespace {

// The row of a role must stand at the role's own number, because RoleName and RoleMeaning index
// the table with it. The static_assert below checks how many rows there are, not their order.
// RoleFromName reads the role field instead, so a misplaced row would still parse correctly but
// print under another name.
struct RoleInfo {
    Role role;
    const char* name;
    const char* meaning;
};

// clang-format off
constexpr RoleInfo RoleTable[] = {
    {Role::None, "none", "nothing airledger reads"},
    {Role::Landings, "landings", "landings (each taken as a takeoff too)"},
    {Role::NightLandings, "night-landings", "night landings to a full stop"},
    {Role::FullStopLandings, "full-stop-landings", "landings to a full stop, day and night"},
    {Role::Approaches, "approaches", "instrument approaches"},
    {Role::Holds, "holds", "holding procedures"},
    {Role::AirplaneSel, "airplane-sel", "airplane single-engine land"},
    {Role::AirplaneMel, "airplane-mel", "airplane multiengine land"},
    {Role::AirplaneSes, "airplane-ses", "airplane single-engine sea"},
    {Role::AirplaneMes, "airplane-mes", "airplane multiengine sea"},
    {Role::Helicopter, "helicopter", "rotorcraft helicopter"},
    {Role::Gyroplane, "gyroplane", "rotorcraft gyroplane"},
    {Role::PoweredLift, "powered-lift", "powered-lift"},
    {Role::Glider, "glider", "glider"},
    {Role::Balloon, "balloon", "lighter-than-air balloon"},
    {Role::Airship, "airship", "lighter-than-air airship"},
    {Role::Simulator, "simulator", "flight simulator, training device or ATD"},
    {Role::Turbine, "turbine", "hours in turbine aircraft"},
    {Role::Day, "day", "day hours"},
    {Role::Night, "night", "night hours"},
    {Role::ActualInstrument, "actual-instrument", "actual instrument hours"},
    {Role::SimulatedInstrument, "simulated-instrument", "simulated instrument hours (hood)"},
    {Role::CrossCountry, "cross-country", "cross-country hours"},
    {Role::Pic, "pic", "pilot in command hours"},
    {Role::Sic, "sic", "second in command hours"},
    {Role::Solo, "solo", "solo hours"},
    {Role::DualReceived, "dual-received", "instruction received"},
    {Role::Instructor, "instructor", "instruction given"},
    {Role::Total, "total", "total time"},
    {Role::Fuel, "fuel", "fuel cost"},
    {Role::Cost, "cost", "other cost"},
};
// clang-format on
static_assert(std::size(RoleTable) == RoleCount);

// Indexed by the number of the Category, as CategoryWords is, so a new category goes into both
// lists at the same position.
constexpr const char* CategoryNames[] = {"Airplanes", "Rotorcraft",       "Powered lift",
                                         "Gliders",   "Lighter than air", "FFS/FTD/ATD"};
// CategoryFromWord turns a position in this list back into a Category, so reordering the words
// changes what a given word is read as.
constexpr const char* CategoryWords[] = {"airplane", "rotorcraft",       "powered-lift",
                                         "glider",   "lighter-than-air", "simulator"};
// Indexed by the number of the Event, the same number that picks a list in DefaultEventWords and a
// bit in the result of EventsIn.
constexpr const char* EventNames[] = {"holding", "tracking", "flight-review", "proficiency-check", "solo"};

// Words that mark an event when no roles file says otherwise.
const std::vector<std::string>& DefaultEventWords(Event event) {
    // clang-format off
    static const std::array<std::vector<std::string>, EventCount> words = {{
        {"HOLD", "HOLDS", "HOLDING"},
        {"TRACK", "TRACKING", "INTERCEPT"},
        {"BFR", "FLT REVIEW", "FLIGHT REVIEW", "CHECKRIDE"},
        {"IPC"},
        {"SOLO"},
    }};
    // clang-format on
    return words[static_cast<std::size_t>(event)];
}

// InferRoles enters these with no models, so the names exist as lists before any model is put on
// them.
constexpr const char* KnownLists[] = {"tailwheel", "complex", "high-performance", "type-rating"};

// Common titles, compared with blanks and punctuation taken out.
struct TitleWord {
    // Must be written the way Normalised leaves a title, in upper case with letters and digits
    // only. An entry such as "X-C" would never be met, since that title arrives as "XC".
    const char* title;
    Role role;
};
// clang-format off
constexpr TitleWord CommonTitles[] = {
    {"LDG", Role::Landings},       {"LDGS", Role::Landings},          {"LAND", Role::Landings},
    {"LANDS", Role::Landings},     {"LANDG", Role::Landings},         {"LNDG", Role::Landings},
    {"DAYLDG", Role::Landings},    {"TOLDG", Role::Landings},         {"NTLDG", Role::NightLandings},
    {"NLDG", Role::NightLandings}, {"NITLDG", Role::NightLandings},   {"NTLAND", Role::NightLandings},
    {"NFS", Role::NightLandings},  {"NTFS", Role::NightLandings},     {"NGTLDG", Role::NightLandings},
    {"FSLDG", Role::FullStopLandings}, {"FSTOP", Role::FullStopLandings}, {"FULLST", Role::FullStopLandings},
    {"APPR", Role::Approaches},    {"APP", Role::Approaches},         {"APPS", Role::Approaches},
    {"APPRS", Role::Approaches},   {"APCH", Role::Approaches},        {"IAP", Role::Approaches},
    {"INSTAP", Role::Approaches},  {"HOLD", Role::Holds},             {"HOLDS", Role::Holds},
    {"SEL", Role::AirplaneSel},    {"ASEL", Role::AirplaneSel},       {"SE", Role::AirplaneSel},
    {"SELAND", Role::AirplaneSel}, {"MEL", Role::AirplaneMel},        {"AMEL", Role::AirplaneMel},
    {"ME", Role::AirplaneMel},     {"MULTI", Role::AirplaneMel},      {"SES", Role::AirplaneSes},
    {"ASES", Role::AirplaneSes},   {"SEA", Role::AirplaneSes},        {"MES", Role::AirplaneMes},
    {"AMES", Role::AirplaneMes},   {"HELO", Role::Helicopter},        {"HELI", Role::Helicopter},
    {"HEL", Role::Helicopter},     {"HELIC", Role::Helicopter},       {"HELICO", Role::Helicopter},
    {"RH", Role::Helicopter},      {"GYRO", Role::Gyroplane},         {"GYROPL", Role::Gyroplane},
    {"GLIDER", Role::Glider},      {"GLID", Role::Glider},            {"GLD", Role::Glider},
    {"SAIL", Role::Glider},        {"BALLON", Role::Balloon},         {"BALOON", Role::Balloon},
    {"BALLN", Role::Balloon},      {"AIRSHP", Role::Airship},         {"BLIMP", Role::Airship},
    {"PLIFT", Role::PoweredLift},  {"PWRLFT", Role::PoweredLift},     {"SIM", Role::Simulator},
    {"FTD", Role::Simulator},      {"ATD", Role::Simulator},          {"FFS", Role::Simulator},
    {"PCATD", Role::Simulator},    {"SIMUL", Role::Simulator},        {"TURBIN", Role::Turbine},
    {"TURB", Role::Turbine},       {"TURBO", Role::Turbine},          {"JET", Role::Turbine},
    {"DAY", Role::Day},            {"NIGHT", Role::Night},            {"NITE", Role::Night},
    {"NT", Role::Night},           {"NGT", Role::Night},              {"IFR", Role::ActualInstrument},
    {"ACT", Role::ActualInstrument}, {"ACTUAL", Role::ActualInstrument}, {"ACTINS", Role::ActualInstrument},
    {"IMC", Role::ActualInstrument}, {"INST", Role::ActualInstrument}, {"INSTR", Role::ActualInstrument},
    {"HOOD", Role::SimulatedInstrument}, {"SIMINS", Role::SimulatedInstrument}, {"SIMIFR", Role::SimulatedInstrument},
    {"SIMINST", Role::SimulatedInstrument}, {"SIMIN", Role::SimulatedInstrument}, {"XC", Role::CrossCountry}, {"XCTRY", Role::CrossCountry},
    {"XCNTRY", Role::CrossCountry}, {"CROSS", Role::CrossCountry},  {"CC", Role::CrossCountry},
    {"PIC", Role::Pic},            {"SIC", Role::Sic},                {"SOLO", Role::Solo},
    {"DUAL", Role::DualReceived},  {"DUALRC", Role::DualReceived},   {"DUALRX", Role::DualReceived},
    {"INSTRC", Role::DualReceived}, {"CFI", Role::Instructor},        {"DUALGV", Role::Instructor},
    {"DUALGN", Role::Instructor},  {"INSTGV", Role::Instructor},      {"CFII", Role::Instructor},
    {"TT", Role::Total},           {"TOTAL", Role::Total},            {"TOT", Role::Total},
    {"FUEL", Role::Fuel},          {"GAS", Role::Fuel},               {"AVGAS", Role::Fuel},
};
// clang-format on

bool IsAsciiAlnum(unsigned char c) {
    // The ranges are spelled out so that CP437 bytes from 128 up count as neither letter nor digit
    // whatever the locale. The parameter is unsigned for callers holding a plain char, which may
    // be negative.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Any byte outside a to z comes back unchanged, digits and CP437 bytes included.
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// "S/E Land" becomes "SELAND" and "x-c" becomes "XC". A title of blanks or punctuation alone
// becomes empty and so equals no entry of CommonTitles.
std::string Normalised(std::string_view title) {
    std::string n;
    // The casts to unsigned char are needed because isalnum and toupper are undefined for negative
    // values, which CP437 bytes can be in a signed char.
    for (char c : title)
        if (std::isalnum(static_cast<unsigned char>(c)))
            n.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return n;
}

// A model text made comparable: upper case, no blanks, no "_" fill. The
// letters are ASCII's, the ones the C locale airledger runs in upper-cases.
void ModelKeyInto(std::string_view model, std::string& k) {
    // The caller's buffer may still hold the model of the line before.
    k.clear();
    // Hyphens go too, so "PA-28 161" and "pa28-161" both become "PA28161". A "*" is kept, since
    // ListMatches looks for it at the end of a list entry.
    for (char c : model)
        if (c != ' ' && c != '_' && c != '-') k.push_back(AsciiUpper(c));
}

std::string ModelKey(std::string_view model) {
    std::string k;
    ModelKeyInto(model, k);
    return k;
}

// `key` is the ModelKey of a list entry; one ending in "*" matches every
// model that starts with it.
bool ListMatches(std::string_view key, std::string_view model) {
    // "C172*" matches "C172N" and "C172" itself. A model shorter than the prefix, such as "C17",
    // yields a shorter substr and compares unequal. A key of "*" alone matches anything, even an
    // empty model, which is why the callers turn empty models away first. A "*" anywhere but at
    // the end is an ordinary character.
    if (!key.empty() && key.back() == '*') return model.substr(0, key.size() - 1) == key.substr(0, key.size() - 1);
    return key == model;
}

}  // namespace

std::string_view RoleName(Role role) { return RoleTable[static_cast<int>(role)].name; }
std::string_view RoleMeaning(Role role) { return RoleTable[static_cast<int>(role)].meaning; }

// The comparison is exact, case included. "none" yields Role::None, which is a valid answer and
// differs from the empty result for an unknown name.
std::optional<Role> RoleFromName(std::string_view name) {
    for (const RoleInfo& r : RoleTable)
        if (name == r.name) return r.role;
    return std::nullopt;
}

// The rows follow the order of DeviceKind, whose number is the index. The table is static, so the
// returned reference stays good after the call.
const DeviceKindInfo& DeviceKindInfoOf(DeviceKind kind) {
    // clang-format off
    static constexpr DeviceKindInfo table[] = {
        {DeviceKind::Ffs, "ffs", "FFS", "ffs"},
        {DeviceKind::Ftd, "ftd", "FTD", "ftd"},
        {DeviceKind::Aatd, "aatd", "ATD", "aatd"},
        {DeviceKind::Batd, "batd", "ATD", "batd"},
        // ForeFlight takes one of its kinds: a device the roles file does
        // not name goes in as a flight training device.
        {DeviceKind::Unlisted, "", "FFS/FTD/ATD", "ftd"},
    };
    // clang-format on
    return table[static_cast<int>(kind)];
}

// This relies on the class roles standing together in the enum, from AirplaneSel to Simulator. A
// new class role has to go between those two; Turbine, right after Simulator, is already outside.
bool IsClassRole(Role role) { return role >= Role::AirplaneSel && role <= Role::Simulator; }

// The default covers the four airplane classes, but a role that is no class at all, such as Night,
// lands there too. The answer means something only where IsClassRole holds.
Category CategoryOf(Role r) {
    switch (r) {
    case Role::Helicopter:
    case Role::Gyroplane: return Category::Rotorcraft;
    case Role::PoweredLift: return Category::PoweredLift;
    case Role::Glider: return Category::Glider;
    case Role::Balloon:
    case Role::Airship: return Category::LighterThanAir;
    case Role::Simulator: return Category::Simulator;
    default: return Category::Airplane;
    }
}

std::string_view CategoryName(Category category) { return CategoryNames[static_cast<int>(category)]; }
// A class has no name of its own, so rewording the meaning of a class role in RoleTable changes
// this text as well.
std::string_view ClassName(Role classRole) { return RoleMeaning(classRole); }
std::string_view EventName(Event event) { return EventNames[static_cast<int>(event)]; }

std::string_view CategoryWord(Category category) { return CategoryWords[static_cast<int>(category)]; }

std::optional<Category> CategoryFromWord(std::string_view word) {
    for (int i = 0; i < CategoryCount; ++i)
        if (word == CategoryWords[i]) return static_cast<Category>(i);
    return std::nullopt;
}

// ---- LogRoles -------------------------------------------------------------

const LogRoles::Assignment* LogRoles::InForce(int column, int year) const {
    // Picks the latest start year not after the year asked for, whatever order the assignments
    // came in. With starts at 1980 and 1995 for a column, 1979 finds nothing, 1994 finds the 1980
    // one and 1995 the 1995 one. The pointer leads into assigned_, so it must not be kept across a
    // call to Assign.
    const Assignment* best = nullptr;
    for (const Assignment& a : assigned_)
        if (a.column == column && a.fromYear <= year && (!best || a.fromYear >= best->fromYear)) best = &a;
    return best;
}

Role LogRoles::RoleOf(int column, int year) const {
    // The range is checked before inferred_ is indexed. The text columns have no role.
    if (column < FirstNumericColumn || column > LastColumn) return Role::None;
    const Assignment* a = InForce(column, year);
    // An assignment of Role::None still counts as one in force, so it switches off a role inferred
    // from the title.
    return a ? a->role : inferred_[static_cast<std::size_t>(column)];
}

RoleSource LogRoles::SourceOf(int column, int year) const {
    // Follows the same precedence as RoleOf, but without its range check, so the column has to be
    // a valid index of recognised_.
    if (InForce(column, year)) return RoleSource::File;
    return recognised_[static_cast<std::size_t>(column)] ? RoleSource::Inferred : RoleSource::Unrecognised;
}

std::vector<int> LogRoles::ColumnsWith(Role role, int year) const {
    std::vector<int> columns;
    // Going upwards fixes the order in which a caller adds the columns, and sums of doubles can
    // depend on that order in their last bits.
    for (int c = FirstNumericColumn; c <= LastColumn; ++c)
        if (RoleOf(c, year) == role) columns.push_back(c);
    return columns;
}

bool LogRoles::ModelOnList(std::string_view listName, std::string_view modelField) const {
    const auto it = lists_.find(std::string(listName));
    // An unknown list name is answered like a list the model is not on.
    if (it == lists_.end()) return false;
    const std::string model = ModelKey(modelField);
    // A field of blanks and fill has an empty key, and without this test an entry of "*" would
    // claim it.
    if (model.empty()) return false;
    // listKeys_ has no names of its own: its entry n belongs to the nth list of lists_ in
    // iteration order, which SetList keeps true.
    const auto& keys = listKeys_[static_cast<std::size_t>(std::distance(lists_.begin(), it))];
    return std::any_of(keys.begin(), keys.end(), [&](const std::string& key) { return ListMatches(key, model); });
}

namespace {

// A text as words are compared in it: upper case, every character but a
// letter or digit a blank (ASCII's letters and digits, the C locale's),
// with a blank at each end.
void WordFormInto(std::string_view text, std::string& form) {
    // Each byte moves up by one place, so "IPC.done" becomes " IPC DONE ". The extra two places
    // keep front and back distinct even for an empty text. Whatever a reused buffer held is
    // overwritten in full by the three steps.
    form.resize(text.size() + 2);
    form.front() = ' ';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        form[i + 1] = IsAsciiAlnum(static_cast<unsigned char>(c)) ? AsciiUpper(c) : ' ';
    }
    form.back() = ' ';
}

}  // namespace

// The keys of all events sit in one flat list and share wordStarts_, so changing one event's words
// rebuilds both from eventWords_. Adding to them alone would leave the replaced words still
// marking the event.
void LogRoles::SetEventWords(Event event, std::vector<std::string> words) {
    eventWords_[static_cast<std::size_t>(event)] = std::move(words);
    eventKeys_.clear();
    wordStarts_.reset();
    for (int e = 0; e < EventCount; ++e)
        for (const std::string& w : eventWords_[static_cast<std::size_t>(e)]) {
            EventKey k;
            WordFormInto(w, k.key);
            // A word of blanks and punctuation marks nothing.
            if (k.key.find_first_not_of(' ') == std::string::npos) continue;
            k.event = static_cast<Event>(e);
            // Index 0 is the added blank, so index 1 is the first character of the word as given.
            // "-IPC" becomes "  IPC " with a blank there, and EventsIn then finds it by a plain
            // search instead.
            k.atWordStart = k.key[1] != ' ';
            if (k.atWordStart) wordStarts_.set(static_cast<unsigned char>(k.key[1]));
            eventKeys_.push_back(std::move(k));
        }
}

// All keys are made again because a new name may fall between existing ones and shift the
// positions that ModelOnList and ListsHolding pair up.
void LogRoles::SetList(const std::string& name, std::vector<std::string> models) {
    lists_[name] = std::move(models);
    listKeys_.clear();
    anyListEntry_ = false;
    for (const auto& [list, entries] : lists_) {
        std::vector<std::string>& keys = listKeys_.emplace_back();
        for (const std::string& e : entries) keys.push_back(ModelKey(e));
        // Lists that are present but empty leave this false, which lets ListsHolding return before
        // it makes a model key.
        anyListEntry_ = anyListEntry_ || !keys.empty();
    }
}

// Words are looked for between non-letters, so "HOLD" is not found in
// "HOLDEN" and "BFR" not in "BFRS": a word's form, a blank at each end, is
// looked for in the remarks' form. Most words start with a letter or digit;
// they can only stand where a word of the remarks starts, so those are
// compared there.
std::bitset<EventCount> LogRoles::EventsIn(std::string_view remarksField) const {
    std::bitset<EventCount> events;
    // Fill and blanks hold no word.
    if (IsFillOnly(remarksField)) return events;
    // Each thread has its own buffer, so this const method does not share it between threads.
    thread_local std::string remarks;  // reused from line to line
    WordFormInto(remarksField, remarks);
    const std::string_view r(remarks);
    // The bounds leave out the two added blanks. The scan goes on after a match, since one line
    // can hold several events.
    for (std::size_t i = 1; i + 1 < r.size(); ++i) {
        // A cheap filter ahead of the key comparisons: the position must follow a blank and hold a
        // character that some key starts with.
        if (r[i - 1] != ' ' || !wordStarts_.test(static_cast<unsigned char>(r[i]))) continue;
        const std::string_view rest = r.substr(i);
        // The key is compared without its leading blank but with its trailing one. For "VOR HOLD"
        // the scan reaches the H with "HOLD " left, which equals the key's last five characters;
        // "HOLDEN" gives "HOLDE" and fails. A key of two words needs exactly one character between
        // them, so "FLT-REVIEW" matches "FLT REVIEW" while "FLT. REVIEW" does not.
        for (const EventKey& k : eventKeys_)
            if (k.atWordStart && k.key[1] == r[i] &&
                rest.substr(0, k.key.size() - 1) == std::string_view(k.key).substr(1))
                events.set(static_cast<std::size_t>(k.event));
    }
    for (const EventKey& k : eventKeys_)
        if (!k.atWordStart && r.find(k.key) != std::string_view::npos) events.set(static_cast<std::size_t>(k.event));
    return events;
}

// Every call scans the remarks for all events, so a caller asking about several does better to
// keep one result of EventsIn.
bool LogRoles::RemarksHold(std::string_view remarksField, Event event) const {
    return EventsIn(remarksField).test(static_cast<std::size_t>(event));
}

// The views added point at the names held in lists_, so they must not outlive this object.
void LogRoles::ListsHolding(std::string_view modelField, std::vector<std::string_view>& lists) const {
    lists.clear();
    if (!anyListEntry_) return;
    thread_local std::string model;  // reused from line to line
    ModelKeyInto(modelField, model);
    if (model.empty()) return;
    // Advanced together with the iterator over lists_, which pairs each name with its own keys.
    auto keys = listKeys_.begin();
    for (auto it = lists_.begin(); it != lists_.end(); ++it, ++keys)
        if (std::any_of(keys->begin(), keys->end(), [&](const std::string& key) { return ListMatches(key, model); }))
            lists.push_back(it->first);
}

// Keeping one entry per column and start year means InForce never has to choose between two equal
// ones.
void LogRoles::Assign(const Assignment& a) {
    // A second line for the same column and year replaces the first.
    for (Assignment& old : assigned_)
        if (old.column == a.column && old.fromYear == a.fromYear) {
            old.role = a.role;
            return;
        }
    assigned_.push_back(a);
}

// The column is used as an index unchecked; InferRoles passes only the numeric columns.
void LogRoles::SetInferred(int column, Role role, bool recognised) {
    inferred_[static_cast<std::size_t>(column)] = role;
    recognised_[static_cast<std::size_t>(column)] = recognised;
}

// ---- inference ------------------------------------------------------------

std::optional<Role> InferRole(int column, std::string_view title) {
    // The total column is known by its place, so its title is not looked at.
    if (column == TotalTimeColumn) return Role::Total;
    const std::string key = Normalised(title);
    for (const TitleWord& t : CommonTitles) {
        // The first entry equal to the title decides, whether it is accepted or refused below, so
        // a second entry with the same title would never be reached.
        if (key != t.title) continue;
        // A count column holds counts and an hours column hours: a title
        // that names the other kind is no guide.
        const bool countRole = t.role >= Role::Landings && t.role <= Role::Holds;
        const bool costRole = t.role == Role::Fuel || t.role == Role::Cost;
        const bool countColumn = column <= LastCountColumn;
        const bool costColumn = column >= FirstCostColumn;
        // "HOLD" over an hours column and "NIGHT" over a count column are both refused. So is
        // "PIC" over a cost column: it returns here and does not fall through to the Cost given
        // below to unknown titles.
        if (countRole != countColumn || costRole != costColumn) return std::nullopt;
        return t.role;
    }
    // In a cost column a title not in the table, even a blank one, still means a cost. In other
    // columns it stays unrecognised.
    if (column >= FirstCostColumn) return Role::Cost;
    return std::nullopt;
}

// Builds the state that holds without any assignment. Later calls to Assign take precedence over
// the inferred roles, while SetEventWords and SetList replace the words or models entered here.
LogRoles InferRoles(const TitleSet& titles) {
    LogRoles roles;
    for (int c = FirstNumericColumn; c <= LastColumn; ++c) {
        const auto r = InferRole(c, titles.Title(c));
        // A title that gives no role is stored as None and not recognised, so RoleOf answers None
        // and SourceOf answers Unrecognised.
        roles.SetInferred(c, r.value_or(Role::None), r.has_value());
    }
    for (int e = 0; e < EventCount; ++e)
        roles.SetEventWords(static_cast<Event>(e), DefaultEventWords(static_cast<Event>(e)));
    for (const char* name : KnownLists) roles.SetList(name, {});
    return roles;
}

// For showing a title to the user. InferRoles passes the raw title instead, as Normalised drops
// the blanks itself.
std::string CleanTitle(const TitleSet& titles, int column) { return Cp437ToUtf8(Trimmed(titles.Title(column))); }

}  // namespace air::ledger
