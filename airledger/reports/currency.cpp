// The currency count over dated entries. Dates come only from the entry's
// own mm/dd field in the year of its file; a field that is no real date is
// listed for the pilot to mend instead of being placed on some day.
#include "airledger/reports/currency.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "airledger/cli/command_line.h"
#include "airledger/log/flight.h"
#include "airledger/log/hours_text.h"
#include "airledger/log/roles.h"
#include "airledger/out/export.h"
#include "column_layout.h"
#include "text.h"

namespace air::ledger {

namespace {

// An entry with a readable date and a value other than zero, with the file year and line needed to
// point back to it.
struct Dated {
    Date date;
    double value = 0;
    int year = 0;
    int line = 0;
};

// Keeps the date field as text, since that is what the report shows the pilot.
struct Undated {
    int year = 0;
    int line = 0;
    std::string date;
    double value = 0;
};

// Both end days count. The sum goes through Cents before callers compare it with the required
// count, so residue from adding doubles does not decide the result.
double SumOver(const std::vector<Dated>& entries, long firstDay, long lastDay) {
    double sum = 0;
    for (const Dated& e : entries) {
        const long day = DayNumber(e.date);
        if (day >= firstDay && day <= lastDay) sum += e.value;
    }
    return Cents(sum);
}

}  // namespace

// Tries the name as a number, then as a full title, then as an export name, then as the beginning
// of a title, and the first that fits one column wins. A full title therefore beats a longer one
// that merely starts with it: "night" finds NIGHT even beside NIGHT LDG.
int FindColumn(const TitleSet& titles, std::string_view name) {
    const std::string wanted(name);
    if (!wanted.empty() && std::all_of(wanted.begin(), wanted.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // More than two digits cannot be a valid column and become 0, which the range test
        // refuses. This also keeps stoi from overflowing on a long run of digits.
        const int column = wanted.size() <= 2 ? std::stoi(wanted) : 0;
        if (column < FirstNumericColumn || column > LastColumn)
            throw UsageError("column " + wanted + " is not a numeric column (7 to 30)");
        return column;
    }
    auto matching = [&](auto&& matches) {
        std::vector<int> found;
        for (int c = FirstNumericColumn; c <= LastColumn; ++c)
            if (matches(c)) found.push_back(c);
        return found;
    };
    auto numbersOf = [](const std::vector<int>& found) {
        std::string numbers;
        for (int c : found) numbers += (numbers.empty() ? "" : ", ") + std::to_string(c);
        return numbers;
    };
    const std::string key = Lower(wanted);
    const std::vector<int> titled = matching([&](int c) { return Lower(CleanTitle(titles, c)) == key; });
    if (titled.size() == 1) return titled.front();
    // Repeated titles stop the search here, because choosing one of the columns would count the
    // wrong entries without notice.
    if (titled.size() > 1)
        throw LedgerError("columns " + numbersOf(titled) + " are all titled \"" + wanted +
                          "\"; give the column number");
    // The names export gives the columns ("Column 8" for a blank title,
    // "LDG (9)" for a repeated one) name them here too.
    const std::vector<std::string> names = ColumnNames(titles);
    // The list of names starts at the first numeric column, so column 7 is at index 0.
    const std::vector<int> named =
        matching([&](int c) { return Lower(names[static_cast<std::size_t>(c - FirstNumericColumn)]) == key; });
    if (named.size() == 1) return named.front();
    const std::vector<int> begun = matching([&](int c) {
        const std::string title = Lower(CleanTitle(titles, c));
        // An empty key is the beginning of every title, so it is kept from matching here.
        return !key.empty() && title.compare(0, key.size(), key) == 0;
    });
    if (begun.size() == 1) return begun.front();
    std::string known;
    for (int c = FirstNumericColumn; c <= LastColumn; ++c)
        known += (known.empty() ? "" : ", ") + CleanTitle(titles, c) + " (" + std::to_string(c) + ")";
    if (begun.size() > 1)
        throw LedgerError("the titles of columns " + numbersOf(begun) + " all begin with \"" + wanted +
                          "\"; give more of the title or the number");
    throw LedgerError("no column is titled \"" + wanted + "\"; the columns are " + known);
}

// Collects the column's entries from each year the window touches, lists and adds those inside it,
// and works out how long the result holds.
std::string CurrencyReport(LedgerFolder& folder, const TitleSet& titles, const CurrencyQuery& q) {
    // The day asked about is itself one of the days: 90 days on 31 March of a common year go back
    // 89 days, to 1 January.
    const Date first = AddDays(q.on, -(q.days - 1));
    const long firstDay = DayNumber(first);
    const long lastDay = DayNumber(q.on);

    std::vector<Dated> dated;
    std::vector<Undated> undated;
    std::vector<int> missingYears;
    std::vector<int> years;
    // A window reaching over New Year needs both files. Whole years are read, so entries older
    // than the window are gathered too and are passed over below.
    for (int year = std::max(first.year, FirstLogYear); year <= q.on.year; ++year) years.push_back(year);
    ForEachFlight(
        folder, nullptr, years,
        [&](const Flight& f) {
            const double value = f.value[static_cast<std::size_t>(q.column)];
            if (value == 0) return;
            if (f.date) {
                // Entries after the day asked about have not happened yet.
                if (DayNumber(*f.date) <= lastDay) dated.push_back({*f.date, value, f.year, f.line});
            } else {
                undated.push_back({f.year, f.line, f.DateText(), value});
            }
        },
        [&](int year) { missingYears.push_back(year); }, NumbersOnly);
    // The files need not be in date order. The stable sort leaves entries of the same day in the
    // order they were read.
    std::stable_sort(dated.begin(), dated.end(), [](const Dated& a, const Dated& b) { return a.date < b.date; });

    const std::string title = CleanTitle(titles, q.column);
    std::string out = "Column " + std::to_string(q.column) + (title.empty() ? "" : " (" + title + ")") + ": " +
                      NumberCell(q.count) + " required in " + std::to_string(q.days) + " days, on " + IsoText(q.on) +
                      "\n";
    for (int year : missingYears)
        out += "No " + LedgerFolder::YearFileName(year) + ": no entries for " + std::to_string(year) + ".\n";
    for (const Dated& e : dated) {
        const long day = DayNumber(e.date);
        if (day < firstDay || day > lastDay) continue;
        out += "  " + IsoText(e.date) + "  " + LedgerFolder::YearFileName(e.year) + " line " + std::to_string(e.line) +
               ": " + NumberCell(e.value) + "\n";
    }
    const double total = SumOver(dated, firstDay, lastDay);
    out += NumberCell(total) + " in the " + std::to_string(q.days) + " days from " + IsoText(first) + " to " +
           IsoText(q.on) + ": ";
    // The window is moved on a day at a time until it holds too little. With 3 required in 90 days
    // and three landings on day 100, the window ending on day 189 still starts on day 100, and the
    // next starts on day 101, so it is current through day 189. The walk ends because old entries
    // drop out, which needs a required count above zero.
    if (total >= q.count) {
        // The last day whose window still holds enough, with nothing added.
        long end = lastDay;
        while (SumOver(dated, end + 1 - (q.days - 1), end + 1) >= q.count) ++end;
        out += "requirement met, current through " + IsoText(DateOfDay(end)) + ".\n";
    } else {
        out += "requirement not met (" + NumberCell(Cents(q.count - total)) + " more needed).\n";
    }
    // These come from all the years read, inside the window or not, since without a date that
    // cannot be told.
    if (!undated.empty()) {
        out += "Not counted, the date cannot be read:\n";
        for (const Undated& u : undated)
            out += "  " + LedgerFolder::YearFileName(u.year) + " line " + std::to_string(u.line) + ", date \"" +
                   u.date + "\": " + NumberCell(u.value) + "\n";
    }
    return out;
}

}  // namespace air::ledger
