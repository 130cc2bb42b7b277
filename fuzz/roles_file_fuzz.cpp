// ParseRoles over any LOGROLES.TXT: it reads the file or names the line it
// does not understand (LedgerError), nothing else; a file it reads gives
// roles of the right kind for each column, and the starting file written
// from those roles reads back as the same roles and writes the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "airledger/log/ledger_folder.h"
#include "airledger/log/roles.h"
#include "airledger/log/roles_file.h"
#include "column_layout.h"
#include "fuzz_support.h"

using namespace air;
using namespace air::ledger;

namespace {

// The index is the column number less FirstNumericColumn, so the list needs one title for each
// numeric column, in column order: the first numeric column takes "LDG", the last takes "RENTAL".
TitleSet FuzzTitles() {
    TitleSet t;
    const char* const titles[] = {"LDG",    "NTLDG",  "APPR", "SEL", "MEL",   "SES",  "MES",  "HELO",
                                  "GLIDER", "TURBIN", "SIM",  "DAY", "NIGHT", "IFR",  "HOOD", "XC",
                                  "PIC",    "SIC",    "DUAL", "CFI", "TT",    "FUEL", "MISC", "RENTAL"};
    for (int c = FirstNumericColumn; c <= LastColumn; ++c) t.Title(c) = FitTitle(titles[c - FirstNumericColumn]);
    return t;
}

// Roles are compared through what they answer, not how they are stored. RoleOf takes a year, so
// six sample years stand for the whole range.
bool SameRoles(const LogRoles& a, const LogRoles& b) {
    for (int year : {0, 1900, 1950, 1995, 2026, 2099})
        for (int c = FirstNumericColumn; c <= LastColumn; ++c)
            if (a.RoleOf(c, year) != b.RoleOf(c, year)) return false;
    for (int e = 0; e < EventCount; ++e)
        if (a.EventWords(static_cast<Event>(e)) != b.EventWords(static_cast<Event>(e))) return false;
    // The sizes are compared here, before the loops below use indexes of a to reach into b.
    if (a.Lists() != b.Lists() || a.born != b.born || a.flightReviews != b.flightReviews ||
        a.proficiencyChecks != b.proficiencyChecks || a.simulatorCategory != b.simulatorCategory ||
        a.medicals.size() != b.medicals.size() || a.rules.size() != b.rules.size())
        return false;
    for (std::size_t i = 0; i < a.medicals.size(); ++i)
        if (a.medicals[i].medicalClass != b.medicals[i].medicalClass ||
            a.medicals[i].examined != b.medicals[i].examined)
            return false;
    // Rules are compared place by place, so the same rules in another order count as different.
    for (std::size_t i = 0; i < a.rules.size(); ++i) {
        const GenericRule& x = a.rules[i];
        const GenericRule& y = b.rules[i];
        if (x.name != y.name || x.role != y.role || x.count != y.count || x.window != y.window ||
            x.calendarMonths != y.calendarMonths || x.classFilter != y.classFilter ||
            x.categoryFilter != y.categoryFilter || x.listFilter != y.listFilter)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TitleSet titles = FuzzTitles();
    const std::string text(reinterpret_cast<const char*>(data), size);
    LogRoles roles;
    try {
        roles = ParseRoles(text, titles);
    } catch (const LedgerError& e) {
        // rfind with position 0 tests for a prefix: the message has to begin with the file name.
        FUZZ_CHECK(std::string(e.what()).rfind("LOGROLES.TXT", 0) == 0);
        return 0;
    }
    for (int c = FirstNumericColumn; c <= LastColumn; ++c) {
        const Role r = roles.RoleOf(c, 1995);
        // This range test leans on the order of the Role enumerators: what stands between Landings
        // and Holds has to be a count.
        const bool count = r >= Role::Landings && r <= Role::Holds;
        const bool money = r == Role::Fuel || r == Role::Cost;
        // A column without a role passes. Otherwise columns up to 9 must hold counts and later
        // ones must not; the next check does the same for money from 28 on, so 10 to 27 hold
        // neither.
        FUZZ_CHECK(r == Role::None || count == (c <= 9));
        FUZZ_CHECK(r == Role::None || money == (c >= 28));
    }
    const std::string starting = StartingRolesFile(roles, titles);
    LogRoles back;
    try {
        back = ParseRoles(starting, titles);
    } catch (const LedgerError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        FUZZ_FAIL("a starting file reads back");
    }
    FUZZ_CHECK(SameRoles(roles, back));
    // Equal roles could still be written differently, so the bytes are compared as well.
    FUZZ_CHECK(StartingRolesFile(back, titles) == starting);
    return 0;
}
