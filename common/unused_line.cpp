// Untouched fields and lines of the log.
#include "unused_line.h"

#include <algorithm>
#include <string>
#include <vector>

#include "column_layout.h"
#include "number_text.h"

namespace air {

namespace {

const std::vector<std::string>& PlaceholderDates() {
    static const std::vector<std::string> dates = [] {
        std::vector<std::string> d;
        for (int n = 1; n <= EntryCapacity; ++n) d.push_back(MakePlaceholderLine(n).substr(0, 5));
        std::sort(d.begin(), d.end());
        return d;
    }();
    return dates;
}

}  // namespace

bool IsFillOnly(std::string_view field) { return field.find_first_not_of(" _") == std::string_view::npos; }

bool IsUntouchedDate(std::string_view date) {
    if (IsFillOnly(date)) return true;
    const auto& dates = PlaceholderDates();
    return std::binary_search(dates.begin(), dates.end(), date,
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
