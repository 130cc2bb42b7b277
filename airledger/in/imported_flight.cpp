// The field forms every import reader shares.
#include "airledger/in/imported_flight.h"

#include <charconv>
#include <cmath>

#include "text.h"

namespace air::ledger {

// The extra items share one bracket, joined by ", ". With no remark of its own the bracket stands
// alone, without the leading space: "[FUEL 45]".
std::string ImportedFlight::Remarks() const {
    if (extra.empty()) return text[4];
    std::string joined;
    for (const std::string& e : extra) joined += (joined.empty() ? "" : ", ") + e;
    return text[4] + (text[4].empty() ? "" : " ") + "[" + joined + "]";
}

// Builds the error and returns it, so the caller has to throw it. An empty field name leaves out
// the ", field" part, for failures that concern a whole line.
LedgerError BadInput(const std::string& file, int line, std::string_view field, const std::string& why) {
    std::string where = file + " line " + std::to_string(line);
    if (!field.empty()) where += ", field " + std::string(field);
    return LedgerError(where + ": " + why + "; nothing imported");
}

std::optional<double> NumberField(std::string_view text) {
    const std::string t = Trimmed(text);
    if (t.empty()) return 0.0;
    double v = 0;
    const char* begin = t.data();
    // std::from_chars accepts a minus sign but no plus, so "+1.5" would fail without this step.
    if (*begin == '+') ++begin;
    const auto r = std::from_chars(begin, t.data() + t.size(), v);
    // The whole text has to be used up, so "1.5h" is refused rather than read as 1.5. from_chars
    // also understands "inf" and "nan", which the last test turns away.
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<double> HoursField(std::string_view text) {
    const std::string t = Trimmed(text);
    const std::size_t colon = t.find(':');
    if (colon == std::string::npos) return NumberField(t);
    const std::string h = t.substr(0, colon), m = t.substr(colon + 1);
    // The digit and length tests stand before each stoi, which would otherwise throw on bad text.
    // Minutes need two digits, so "1:5" is refused instead of being guessed as 1:05 or 1:50.
    if (!IsDigits(h) || !IsDigits(m) || m.size() != 2 || std::stoi(m) >= 60 || h.size() > 4) return std::nullopt;
    return std::stoi(h) + std::stoi(m) / 60.0;
}

std::optional<Date> DateField(std::string_view text) {
    const std::string t = Trimmed(text);
    if (auto iso = ParseIsoDate(t)) return iso;
    // m/d/yyyy
    const std::size_t a = t.find('/'), b = t.find('/', a == std::string::npos ? a : a + 1);
    if (a == std::string::npos || b == std::string::npos) return std::nullopt;
    const std::string m = t.substr(0, a), d = t.substr(a + 1, b - a - 1), y = t.substr(b + 1);
    // A year needs four digits: "7/4/24" is refused, not placed in a century.
    if (!IsDigits(m) || !IsDigits(d) || !IsDigits(y) || m.size() > 2 || d.size() > 2 || y.size() != 4)
        return std::nullopt;
    const Date date{std::stoi(y), std::stoi(m), std::stoi(d)};
    if (date.year < FirstLogYear || date.year > LastLogYear || !IsValidDate(date.year, date.month, date.day))
        return std::nullopt;
    return date;
}

}  // namespace air::ledger
