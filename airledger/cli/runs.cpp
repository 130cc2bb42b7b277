// The helpers the run functions share.
#include <algorithm>
#include <charconv>

#include "airledger/cli/runs.h"

namespace air::ledger {

int ParseYear(const std::string& y) {
    int year = 0;
    const auto r = std::from_chars(y.data(), y.data() + y.size(), year);
    // The length, the end pointer and the range each catch something else: "02024" is too long,
    // "20x4" stops at the x, and "-123" parses whole but lies below 1901.
    if (y.size() != 4 || r.ec != std::errc() || r.ptr != y.data() + y.size() || year < 1901 || year > 2099)
        throw UsageError("a year is four digits from 1901 to 2099, not \"" + y + "\"");
    return year;
}

std::vector<int> YearOperands(const Invocation& inv) {
    std::vector<int> years;
    for (const std::string& word : inv.operands) {
        const int year = ParseYear(word);
        // First mentions keep their place, so 2024 2023 2024 gives 2024, 2023.
        if (std::find(years.begin(), years.end(), year) == years.end()) years.push_back(year);
    }
    return years;
}

TimeFormat TimeOption(const Invocation& inv) {
    TimeFormat time = TimeFormat::Decimal;
    // A missing --time goes through the same parser as the word decimal.
    if (!ParseTimeFormat(inv.Option("time", "decimal"), time)) throw UsageError("--time must be decimal or hhmm");
    return time;
}

Date OnOption(const Invocation& inv, LedgerIo& io) {
    // The clock is asked just when --on is absent, so a given date makes the result independent of
    // today.
    if (!inv.Has("on")) return io.today();
    const auto on = ParseIsoDate(inv.Option("on"));
    if (!on) throw UsageError("--on must be a date yyyy-mm-dd from 1901 to 2099, not \"" + inv.Option("on") + "\"");
    return *on;
}

const OptionSpec TimeSpec = {"time", "FORMAT", "hours as decimal tenths (default) or hhmm (hours:minutes)"};

}  // namespace air::ledger
