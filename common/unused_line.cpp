// Untouched fields and lines of the log.
#include "unused_line.h"

#include <algorithm>
#include <bitset>
#include <string>
#include <vector>

#include "column_layout.h"
#include "number_text.h"

namespace air {

namespace {

// The date fields of the placeholders, sorted, and the characters they
// start with: a typed date ("03/14") is told from them by its first.
struct Placeholders {
    std::vector<std::string> dates;
    std::bitset<256> firsts;
};

const Placeholders& PlaceholderDates() {
    static const Placeholders placeholders = [] {
        Placeholders p;
        for (int n = 1; n <= EntryCapacity; ++n) {
            p.dates.push_back(MakePlaceholderLine(n).substr(0, 5));
            p.firsts.set(static_cast<unsigned char>(p.dates.back()[0]));
        }
        std::sort(p.dates.begin(), p.dates.end());
        return p;
    }();
    return placeholders;
}

}  // namespace

bool IsFillOnly(std::string_view field) { return std::all_of(field.begin(), field.end(), IsFill); }

bool IsUntouchedDate(std::string_view date) {
    if (IsFillOnly(date)) return true;
    const Placeholders& p = PlaceholderDates();
    if (!p.firsts.test(static_cast<unsigned char>(date[0]))) return false;
    return std::binary_search(p.dates.begin(), p.dates.end(), date,
                              [](std::string_view a, std::string_view b) { return a < b; });
}

bool IsUnusedLine(std::string_view line) {
    if (!IsUntouchedDate(ColumnText(line, 1))) return false;
    for (int c = 2; c < FirstNumericColumn; ++c)
        if (!IsFillOnly(ColumnText(line, c))) return false;
    for (int c = FirstNumericColumn; c <= LastColumn; ++c)
        if (CellValue(ColumnText(line, c)) != 0) return false;
    return true;
}

}  // namespace air
