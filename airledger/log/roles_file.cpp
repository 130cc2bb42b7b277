// The roles file, LOGROLES.TXT: its reader and what `airledger roles`
// prints and writes. The file is line oriented ("column 8 night-landings
// from 1995"), so a pilot can keep it with any editor; a line the reader
// does not understand stops the command with the line's number rather than
// being passed over, since a misread role would put hours in the wrong
// column.
#include "airledger/log/roles_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "airledger/log/ledger_folder.h"
#include "airledger/out/export.h"
#include "column_layout.h"
#include "cp437.h"
#include "text.h"

namespace air::ledger {

namespace {

// Splits a line into words; "two words" in double quotes are one word; a
// "#" outside quotes starts a comment.
std::vector<std::string> Words(std::string_view line, bool& unterminated) {
    // Each turn of the loop passes over one blank, takes one whole word or stops at a comment, and
    // i moves on every time, so the loop ends. A blank or comment-only line gives no words, which
    // ParseRoles takes as nothing to do.
    std::vector<std::string> words;
    unterminated = false;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // The carriage return counts as a blank because ParseRoles cuts the text at '\n' only;
        // otherwise the last word of each line in a file with CR LF endings would carry a '\r' and
        // match no keyword or number.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            // The closing quote has to be on the same line, as the function sees one line at a
            // time. The caller turns the flag into an error and does not use the words gathered so
            // far.
            const std::size_t end = line.find('"', i + 1);
            if (end == std::string_view::npos) {
                unterminated = true;
                return words;
            }
            // The quotes are dropped, and nothing between them is interpreted: "A # B" is the one
            // word A # B, and an empty pair gives an empty word that still counts in the number of
            // words.
            words.emplace_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            std::size_t end = i;
            // A "#" ends a bare word even with no blank before it, so `90d#note` gives 90d and the
            // next turn of the loop stops at the comment.
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' && line[end] != '#')
                ++end;
            words.emplace_back(line.substr(i, end - i));
            i = end;
        }
    }
    return words;
}

template <typename T>
std::optional<T> WholeNumber(std::string_view text) {
    // The whole text must be a number: for "12x" from_chars reads 12 but stops at the x, so the
    // pointer falls short of the end and the result is empty. Empty text, a leading blank or plus
    // sign, and a value too large for T are refused too. With T = double a fraction such as 1.5
    // passes; "whole" speaks of the text, not of the value.
    T n{};
    const auto r = std::from_chars(text.data(), text.data() + text.size(), n);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return n;
}

std::string JoinWords(const std::vector<std::string>& words, const char* separator) {
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : separator) + w;
    return out;
}

std::string Quoted(const std::string& word) {
    // These are the characters at which Words would split or cut a bare word, and a bare empty
    // word would vanish altogether. So FLIGHT REVIEW is written in quotes and comes back as one
    // entry, while SOLO stays as it is.
    return word.find_first_of(" \t\r#") == std::string::npos && !word.empty() ? word : "\"" + word + "\"";
}

// The inverse of how ParseRoles reads a window: 90 days give "90d", 6 calendar months give "6m". A
// change to the letters has to be made in both places.
std::string WindowText(const GenericRule& r) { return std::to_string(r.window) + (r.calendarMonths ? "m" : "d"); }

std::string RuleFilterText(const GenericRule& r) {
    // The reader sets at most one of the three filters, so the order of the tests does not matter
    // for its rules. The text brings its own leading blank, and a rule without a filter adds
    // nothing to its line. It has the syntax of the file, so the report and the written file share
    // it.
    if (r.classFilter) return " class " + std::string(RoleName(*r.classFilter));
    if (r.categoryFilter) return std::string(" category ") + std::string(CategoryWord(*r.categoryFilter));
    if (!r.listFilter.empty()) return " list " + Quoted(r.listFilter);
    return "";
}

}  // namespace

// ---- the roles file -------------------------------------------------------

LogRoles ParseRoles(std::string_view text, const TitleSet& titles) {
    // Inference comes first and the statements are laid over it, so what the file leaves out keeps
    // its inferred role or default words. The titles are needed even when a file exists.
    LogRoles roles = InferRoles(titles);
    roles.fromFile = true;
    // Remembers which events already had a line in this file, to tell the default words, which are
    // replaced, from words the file itself gave, which are kept.
    std::array<bool, EventCount> eventsGiven{};
    int lineNumber = 0;
    std::size_t pos = 0;
    // A last line without '\n' is still read: in "a\nb" the lines start at 0 and 2, then pos
    // becomes 4, past the size of 3, and the loop ends. A text that ends in '\n' yields one more,
    // empty line, which is skipped for having no words.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Counted before blank and comment lines are skipped, so the number in a message is the
        // one an editor shows.
        ++lineNumber;
        const std::string where = std::string(RolesFileName) + " line " + std::to_string(lineNumber) + ": ";
        // The file's own words are quoted: shown as text, never as commands
        // to the terminal.
        auto fail = [&](const std::string& what) { throw LedgerError(where + storage::VisibleText(what)); };
        // Every fail() below throws, and the code after it relies on that: optionals are
        // dereferenced and words indexed without a further test. A fail() that returned would make
        // those accesses undefined.
        bool unterminated = false;
        const std::vector<std::string> w = Words(line, unterminated);
        if (unterminated) fail("a quote is not closed");
        if (w.empty()) continue;
        const std::string& key = w[0];
        // Shared by all statements that carry a date, so a bad date gets the same message
        // everywhere and the value returned is always a parsed one.
        auto date = [&](const std::string& word) {
            const auto d = ParseIsoDate(word);
            if (!d) fail("\"" + word + "\" is no date yyyy-mm-dd");
            return *d;
        };
        if (key == "column") {
            // Three words or five with "from" in fourth place; "column 8 night-landings 1995" has
            // four and is refused rather than read without its year.
            if (w.size() != 3 && !(w.size() == 5 && w[3] == "from"))
                fail("write \"column NUMBER ROLE\" or \"column NUMBER ROLE from YEAR\"");
            const auto column = WholeNumber<int>(w[1]);
            if (!column || *column < FirstNumericColumn || *column > LastColumn)
                fail("\"" + w[1] + "\" is no numeric column (7 to 30)");
            const auto role = RoleFromName(w[2]);
            if (!role) fail("\"" + w[2] + "\" is no role (airledger roles --help lists them)");
            // Relies on the order of the Role enum, where Landings to Holds stand together. A new
            // count role has to go between them, and no other role may, or the column checks below
            // judge it wrongly.
            const bool countRole = *role >= Role::Landings && *role <= Role::Holds;
            if (countRole && *column > LastCountColumn)
                fail(std::string(RoleName(*role)) + " are counts: columns 7 to 9 hold counts");
            // The three tests tie each kind of role to its columns: "column 12 fuel" fails here,
            // "column 28 night" in the next branch, and "column 8 night" in the test after it. The
            // role none passes all of them, so any numeric column can be switched off.
            if (*role == Role::Fuel || *role == Role::Cost) {
                if (*column < FirstCostColumn)
                    fail(std::string(RoleName(*role)) + " is money: columns 28 to 30 hold money");
            } else if (*role != Role::None && *column >= FirstCostColumn) {
                fail("columns 28 to 30 hold money: fuel, cost or none");
            }
            if (!countRole && *role != Role::None && *column <= 9)
                fail(
                    "columns 7 to 9 hold counts: landings, night-landings, full-stop-landings, approaches, holds or "
                    "none");
            // 0 stands for "from the start" and lies below any year the file may name, so an entry
            // without a year never outranks a dated one that is in force. "column 8 night-landings
            // from 1995" becomes the assignment 8, NightLandings, 1995.
            int from = 0;
            if (w.size() == 5) {
                const auto year = WholeNumber<int>(w[4]);
                if (!year || *year < 1900 || *year > 2099) fail("\"" + w[4] + "\" is no year from 1900 to 2099");
                from = *year;
            }
            roles.Assign({*column, *role, from});
        } else if (key == "list") {
            if (w.size() < 2) fail("write \"list NAME MODEL...\"");
            // The size test above keeps begin() + 2 within the vector. A line with a name and no
            // models is allowed and hands over an empty list.
            roles.SetList(w[1], std::vector<std::string>(w.begin() + 2, w.end()));
        } else if (key == "event") {
            if (w.size() < 2) fail("write \"event NAME WORD...\"");
            int found = -1;
            // The names are compared exactly, in lower case as EventName gives them, and found
            // stays at -1 when none fits.
            for (int e = 0; e < EventCount; ++e)
                if (w[1] == EventName(static_cast<Event>(e))) found = e;
            if (found < 0)
                fail("\"" + w[1] + "\" is no event (holding, tracking, flight-review, proficiency-check, solo)");
            std::vector<std::string> words(w.begin() + 2, w.end());
            // Several lines for one event add up; the first one replaces the
            // default words.
            if (eventsGiven[static_cast<std::size_t>(found)]) {
                // SetEventWords takes the full set of words, so the earlier ones are fetched and
                // put in front. `event solo SOLO` followed by `event solo "FIRST SOLO"` leaves
                // both, in that order. A first line with no words hands over an empty set in place
                // of the defaults.
                std::vector<std::string> all = roles.EventWords(static_cast<Event>(found));
                all.insert(all.end(), words.begin(), words.end());
                words = all;
            }
            eventsGiven[static_cast<std::size_t>(found)] = true;
            roles.SetEventWords(static_cast<Event>(found), words);
        } else if (key == "born") {
            if (w.size() != 2) fail("write \"born yyyy-mm-dd\"");
            roles.born = date(w[1]);
        } else if (key == "medical") {
            if (w.size() != 3 || (w[1] != "1" && w[1] != "2" && w[1] != "3"))
                fail("write \"medical CLASS yyyy-mm-dd\" with the class 1, 2 or 3");
            // The test above admits only the single characters 1, 2 and 3, so taking '0' from the
            // digit gives the class itself: '2' - '0' is 2.
            roles.medicals.push_back({w[1][0] - '0', date(w[2])});
        } else if (key == "flight-review") {
            if (w.size() != 2) fail("write \"flight-review yyyy-mm-dd\"");
            roles.flightReviews.push_back(date(w[1]));
        } else if (key == "proficiency-check") {
            if (w.size() != 2) fail("write \"proficiency-check yyyy-mm-dd\"");
            roles.proficiencyChecks.push_back(date(w[1]));
        } else if (key == "rating") {
            // A class or type rating and the day it expires ("rating SEP
            // 2027-06-30"): the window of its revalidation by experience.
            if (w.size() != 3) fail("write \"rating NAME yyyy-mm-dd\" (the day the rating expires)");
            // The upper-case key makes "sep" and "SEP" one rating, and a later line for the same
            // name overwrites the earlier date. RatingExpiry looks the name up as given, so its
            // callers must pass upper case.
            roles.ratings[Upper(w[1])] = date(w[2]);
        } else if (key == "simulator") {
            // A line with a wrong number of words becomes an empty category here and so meets the
            // same message as an unknown word. Simulator itself is refused because the setting
            // says which aircraft a device stands for.
            const auto category = w.size() == 2 ? CategoryFromWord(w[1]) : std::nullopt;
            if (!category || *category == Category::Simulator)
                fail("write \"simulator CATEGORY\": airplane, rotorcraft, powered-lift, glider or lighter-than-air");
            roles.simulatorCategory = *category;
        } else if (key == "rule") {
            // The optional filter is always a pair of words, so a rule has five words or seven:
            // "rule X landings 3 90d" or the same with "class airplane-sel" behind it.
            if (w.size() != 5 && w.size() != 7)
                fail(
                    "write \"rule NAME ROLE COUNT WINDOW\" and optionally \"class CLASS\", \"category CATEGORY\" or "
                    "\"list NAME\"; WINDOW is 90d (days) or 6m (calendar months)");
            GenericRule r;
            r.name = w[1];
            const auto role = RoleFromName(w[2]);
            // A class role cannot be what is counted; the class belongs in the filter, and the
            // role says what to add up on those lines.
            if (!role || *role == Role::None || IsClassRole(*role)) fail("\"" + w[2] + "\" is no role to count");
            r.role = *role;
            const auto count = WholeNumber<double>(w[3]);
            // Written as !(count > 0) so that "nan", which from_chars accepts for a double, is
            // refused as well: every comparison with it is false. "inf" falls to the upper limit.
            if (!count || !(*count > 0) || *count > 9999) fail("\"" + w[3] + "\" is no count above 0 up to 9999");
            r.count = *count;
            const std::string& window = w[4];
            // The last character is the unit and the rest the length: "90d" gives 90 and 'd'. A
            // word of one character or none has no room for both and yields no length, which the
            // next test checks first, so back() is never called on an empty word.
            const auto length = window.size() > 1
                                    ? WholeNumber<int>(std::string_view(window).substr(0, window.size() - 1))
                                    : std::nullopt;
            if (!length || (window.back() != 'd' && window.back() != 'm') || *length < 1 ||
                *length > (window.back() == 'd' ? 3660 : 120))
                fail("\"" + window + "\" is no window: write 90d for 90 days or 6m for 6 calendar months");
            r.window = *length;
            r.calendarMonths = window.back() == 'm';
            if (w.size() == 7) {
                if (w[5] == "class") {
                    const auto c = RoleFromName(w[6]);
                    if (!c || !IsClassRole(*c)) fail("\"" + w[6] + "\" is no class (airplane-sel, glider, ...)");
                    r.classFilter = *c;
                } else if (w[5] == "category") {
                    r.categoryFilter = CategoryFromWord(w[6]);
                    if (!r.categoryFilter) fail("\"" + w[6] + "\" is no category");
                } else if (w[5] == "list") {
                    // Whether the list exists is not asked yet, since its line may stand further
                    // down in the file.
                    r.listFilter = w[6];
                } else {
                    fail("a rule is narrowed by \"class\", \"category\" or \"list\", not \"" + w[5] + "\"");
                }
            }
            roles.rules.push_back(r);
        } else {
            fail("\"" + key + "\" is no keyword of the roles file");
        }
    }
    // Runs once all lines are read, so rules and lists may come in any order. No single line is at
    // hand any more, so the message names the rule instead of a line number.
    for (const GenericRule& r : roles.rules)
        if (!r.listFilter.empty() && !roles.Lists().count(r.listFilter))
            throw LedgerError(std::string(RolesFileName) + ": rule " + r.name + " names the list \"" + r.listFilter +
                              "\", which no list line defines");
    return roles;
}

LogRoles LoadRoles(LedgerFolder& folder, const TitleSet& titles) {
    // Without a file the result is the inferred roles with fromFile left false, which RolesReport
    // uses to word its heading.
    if (!folder.Dir().Exists(RolesFileName)) return InferRoles(titles);
    // A pipe or a device in place of the file would hang the read or take
    // another program's bytes; a huge file is no hand-kept list.
    storage::Reader reader;
    // This first opening only tests that the file can be opened and how large it is, before any of
    // its content is loaded. The handle is closed again, and ReadFile below does the actual
    // reading.
    bool missing = false;
    if (const storage::Error e = folder.Dir().Store().OpenRead(RolesFileName, reader, missing))
        throw LedgerError(std::string(RolesFileName) + " in " + folder.Directory() + ": " + storage::Reason(e));
    // A file of exactly RolesFileLimit bytes, 1,048,576, is still accepted.
    if (reader.Size() > RolesFileLimit)
        throw LedgerError(std::string(RolesFileName) + " is larger than 1 MB: not a roles file");
    reader.Close();
    const auto text = folder.ReadFile(RolesFileName);
    // If the second step finds no text to return, the result is the same as for a log-book that
    // has no roles file.
    if (!text) return InferRoles(titles);
    return ParseRoles(*text, titles);
}

// ---- reports --------------------------------------------------------------

std::string RolesReport(const LogRoles& roles, const TitleSet& titles, int year) {
    std::string out =
        "Column roles in " + std::to_string(year) + " (" +
        (roles.fromFile
             ? std::string("from ") + RolesFileName + "; a column it does not name has the role its title suggests)"
             : std::string("no ") + RolesFileName + ": every role is inferred from the titles)") +
        ":\n";
    for (int c = FirstNumericColumn; c <= LastColumn; ++c) {
        // The role and its source are asked for the same year, so the two describe the same entry.
        // For a column retitled in 1995 a report on 1990 and one on 2000 can differ in both.
        const Role r = roles.RoleOf(c, year);
        std::string source;
        switch (roles.SourceOf(c, year)) {
        case RoleSource::File: source = "roles file"; break;
        case RoleSource::Inferred: source = "inferred from the title"; break;
        case RoleSource::Unrecognised: source = "title not recognised"; break;
        }
        // The extra blank before 7, 8 and 9 lines them up with the two-digit column numbers.
        std::string line = "  " + std::string(c < 10 ? " " : "") + std::to_string(c) + "  " +
                           AlignedLeft(CleanTitle(titles, c), 7) + AlignedLeft(std::string(RoleName(r)), 21) + source;
        // Other meanings the column has had or will have.
        std::vector<LogRoles::Assignment> others;
        for (const LogRoles::Assignment& a : roles.Assignments())
            if (a.column == c) others.push_back(a);
        // Assignments come from all columns in one list, so those of this column are picked out
        // and put in order of year; 0 sorts first and is shown as "at first".
        std::sort(others.begin(), others.end(), [](const auto& a, const auto& b) { return a.fromYear < b.fromYear; });
        // A single assignment already in force is just the role printed on the line, so no history
        // is added. With one entry from 1995, a report on 1990 appends it in brackets, since the
        // line itself shows what held before, and a report on 2000 does not.
        if (others.size() > 1 || (others.size() == 1 && others.front().fromYear > year)) {
            std::string history;
            for (const auto& a : others)
                history += (history.empty() ? "" : ", ") + std::string(RoleName(a.role)) +
                           (a.fromYear ? " from " + std::to_string(a.fromYear) : " at first");
            line += " (" + history + ")";
        }
        out += line + "\n";
    }
    out += "\nMake & model lists:\n";
    for (const auto& [name, models] : roles.Lists())
        out += "  " + AlignedLeft(name + ":", 18) + (models.empty() ? "(none)" : JoinWords(models, " ")) + "\n";
    out += "\nWords in REMARKS that mark an event:\n";
    for (int e = 0; e < EventCount; ++e) {
        std::vector<std::string> quoted;
        // Quoting shows where one entry ends and the next begins: a phrase of two words would
        // otherwise look like two separate words.
        for (const std::string& w : roles.EventWords(static_cast<Event>(e))) quoted.push_back(Quoted(w));
        out += "  " + AlignedLeft(std::string(EventName(static_cast<Event>(e))) + ":", 19) +
               (quoted.empty() ? "(none)" : JoinWords(quoted, " ")) + "\n";
    }
    out += "\nPersonal dates:\n";
    out += "  date of birth:     " + (roles.born ? IsoText(*roles.born) : std::string("not given")) + "\n";
    if (roles.medicals.empty()) out += "  medical:           not given\n";
    for (const Medical& m : roles.medicals)
        out +=
            "  medical:           class " + std::to_string(m.medicalClass) + ", examined " + IsoText(m.examined) + "\n";
    for (const Date& d : roles.flightReviews) out += "  flight review:     " + IsoText(d) + "\n";
    for (const Date& d : roles.proficiencyChecks) out += "  proficiency check: " + IsoText(d) + "\n";
    // The ratings are a map keyed by name, so they come out in alphabetical order, not in that of
    // the file.
    for (const auto& [name, expiry] : roles.ratings) out += "  rating " + name + " expires: " + IsoText(expiry) + "\n";
    out += "  simulator time stands for: " + std::string(CategoryWord(roles.simulatorCategory)) + "\n";
    out += "\nRules of the roles file:\n";
    if (roles.rules.empty()) out += "  (none)\n";
    for (const GenericRule& r : roles.rules)
        out += "  " + r.name + ": " + NumberCell(r.count) + " " + std::string(RoleName(r.role)) + " in " +
               (r.calendarMonths ? std::to_string(r.window) + " calendar months" : std::to_string(r.window) + " days") +
               RuleFilterText(r) + "\n";
    return out;
}

std::string StartingRolesFile(const LogRoles& roles, const TitleSet& titles) {
    // The result has to be readable by ParseRoles, so explanations start with "#" and each value
    // is written as a statement of the same syntax. A keyword or limit changed in the reader needs
    // the same change in this text.
    std::string out =
        "# LOGROLES.TXT: what the columns of this log-book mean, for airledger\n"
        "# (status, experience, check). airbook and airtitle never read it.\n"
        "# One statement a line; \"#\" starts a comment; \"two words\" in quotes.\n"
        "#\n"
        "# column NUMBER ROLE [from YEAR]   the role of a column, from a year on\n"
        "#   counts (7-9):  landings night-landings full-stop-landings approaches\n"
        "#                  holds none\n"
        "#   hours (10-26): airplane-sel airplane-mel airplane-ses airplane-mes\n"
        "#                  helicopter gyroplane powered-lift glider balloon airship\n"
        "#                  simulator turbine day night actual-instrument\n"
        "#                  simulated-instrument cross-country pic sic solo\n"
        "#                  dual-received instructor total none\n"
        "#   money (28-30): fuel cost none\n"
        "#   A column retitled in 1995: \"column 14 gyroplane from 1995\" below\n"
        "#   the line that says what it was before.\n";
    for (int c = FirstNumericColumn; c <= LastColumn; ++c) {
        // Year 0 asks for the role held from the start: the reader accepts years from 1900 only,
        // so no dated entry can be in force then. The title goes behind a "#", where the reader
        // passes over it whatever characters it holds.
        out += AlignedLeft("column " + std::to_string(c) + " " + std::string(RoleName(roles.RoleOf(c, 0))), 36) + "# " +
               CleanTitle(titles, c) + "\n";
        std::vector<LogRoles::Assignment> later;
        // Dated entries follow the undated line of their column. If column 14 became gyroplane in
        // 1995, the first line gives its earlier role and the second reads "column 14 gyroplane
        // from 1995".
        for (const LogRoles::Assignment& a : roles.Assignments())
            if (a.column == c && a.fromYear != 0) later.push_back(a);
        std::sort(later.begin(), later.end(), [](const auto& a, const auto& b) { return a.fromYear < b.fromYear; });
        for (const auto& a : later)
            out += "column " + std::to_string(c) + " " + std::string(RoleName(a.role)) + " from " +
                   std::to_string(a.fromYear) + "\n";
    }
    out +=
        "\n# list NAME MODEL...   make & model lists; MODEL* matches every model\n"
        "# that starts so. tailwheel: passenger currency in tailwheel airplanes;\n"
        "# type-rating: currency kept per model.\n";
    for (const auto& [name, models] : roles.Lists()) {
        out += "list " + Quoted(name);
        // The name and each model are quoted one by one, so an entry with a blank in it is read
        // back as one model.
        for (const std::string& m : models) out += " " + Quoted(m);
        out += "\n";
    }
    out += "\n# event NAME WORD...   words in REMARKS that mark an event\n";
    // Each event gets a line even when it has no words. The bare line "event solo" makes the
    // reader replace the default words with none; leaving it out would bring the defaults back.
    for (int e = 0; e < EventCount; ++e) {
        std::vector<std::string> quoted;
        for (const std::string& w : roles.EventWords(static_cast<Event>(e))) quoted.push_back(Quoted(w));
        out += "event " + std::string(EventName(static_cast<Event>(e))) +
               (quoted.empty() ? "" : " " + JoinWords(quoted, " ")) + "\n";
    }
    out +=
        "\n# Personal dates (yyyy-mm-dd):\n"
        "#   born DATE                   the age at a medical examination\n"
        "#   medical CLASS DATE          class 1, 2 or 3 and the date of examination\n"
        "#   flight-review DATE          a flight review not in the log\n"
        "#   proficiency-check DATE      an instrument proficiency check not in the log\n";
    // A date not given is written as an example behind "#", so the reader sees no statement and
    // the value stays unset until the pilot edits the line.
    out += roles.born ? "born " + IsoText(*roles.born) + "\n" : "# born 1960-05-14\n";
    for (const Medical& m : roles.medicals)
        out += "medical " + std::to_string(m.medicalClass) + " " + IsoText(m.examined) + "\n";
    if (roles.medicals.empty()) out += "# medical 3 2025-03-10\n";
    for (const Date& d : roles.flightReviews) out += "flight-review " + IsoText(d) + "\n";
    for (const Date& d : roles.proficiencyChecks) out += "proficiency-check " + IsoText(d) + "\n";
    for (const auto& [name, expiry] : roles.ratings) out += "rating " + name + " " + IsoText(expiry) + "\n";
    out += "\n# simulator CATEGORY   the aircraft the training device stands for\n";
    // Written in any case, since simulatorCategory always has a value, airplane by default.
    out += "simulator " + std::string(CategoryWord(roles.simulatorCategory)) + "\n";
    out +=
        "\n# rule NAME ROLE COUNT WINDOW [class CLASS | category CATEGORY | list NAME]\n"
        "#   at least COUNT of a role within WINDOW: 90d (days) or 6m (calendar\n"
        "#   months), on the lines of a class, a category or a model list.\n";
    // The parts follow the order in which ParseRoles indexes them: name, role, count, window, then
    // the optional pair of filter words. A rule with window 6, calendarMonths set and a glider
    // class filter ends in "6m class glider".
    for (const GenericRule& r : roles.rules)
        out += "rule " + Quoted(r.name) + " " + std::string(RoleName(r.role)) + " " + NumberCell(r.count) + " " +
               WindowText(r) + RuleFilterText(r) + "\n";
    if (roles.rules.empty()) out += "# rule EASA-SEP-passengers landings 3 90d class airplane-sel\n";
    return out;
}

std::string WriteStartingRolesFile(LedgerFolder& folder, const LogRoles& roles, const TitleSet& titles) {
    const std::string path = folder.Dir().PathFor(RolesFileName);
    // Builds the error without throwing it, so the test before the write and the failed write
    // below give the same message.
    const auto kept = [&] {
        return LedgerError(path + " already exists; it is kept as it is (airledger roles shows what it says)");
    };
    if (folder.Dir().Exists(RolesFileName)) throw kept();
    const std::string bytes = StartingRolesFile(roles, titles);
    // With replace false an existing file is not overwritten, even one that appeared after the
    // Exists test above. That case comes back as EEXIST and is reported like a file found at the
    // start; other errors give their own reason.
    if (const storage::Error e = folder.Dir().Store().WriteWhole(RolesFileName, bytes, /*replace=*/false)) {
        if (e.code == EEXIST) throw kept();
        throw LedgerError("cannot write " + path + ": " + storage::Reason(e));
    }
    return path;
}

}  // namespace air::ledger
