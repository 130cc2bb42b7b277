// Hours in tenths or in hours and minutes.
#include "airledger/log/hours_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace air::ledger {

bool ParseTimeFormat(std::string_view text, TimeFormat& format) {
    if (text == "decimal") {
        format = TimeFormat::Decimal;
        return true;
    }
    if (text == "hhmm") {
        format = TimeFormat::HoursMinutes;
        return true;
    }
    return false;
}

long long RoundedClamped(double value) {
    // Far beyond any sum a log can hold and well inside a long long, so a
    // damaged value (1.7e38 from a broken century record) prints as a large
    // number rather than as the overflow of the conversion.
    constexpr double Limit = 1e15;
    if (std::isnan(value)) return 0;
    const double v = std::clamp(value, -Limit, Limit);
    // llround, inline (check rounds every sum of every line): a double
    // below 2^52 less its whole part is exact, and halves round away from
    // zero.
    auto whole = static_cast<long long>(v);
    const double rest = v - static_cast<double>(whole);
    if (rest >= 0.5) ++whole;
    else if (rest <= -0.5) --whole;
    return whole;
}

std::string HoursText(double hours, TimeFormat format) {
    // Hours and minutes from the value itself, not from its tenths: a
    // carried-forward 1.25 is 1:15, and 0.04 is 0:02.
    const long long steps = RoundedClamped(hours * (format == TimeFormat::HoursMinutes ? 60 : 10));
    char buf[48];
    const char* sign = steps < 0 ? "-" : "";
    const long long magnitude = steps < 0 ? -steps : steps;
    if (format == TimeFormat::HoursMinutes)
        std::snprintf(buf, sizeof buf, "%s%lld:%02lld", sign, magnitude / 60, magnitude % 60);
    else std::snprintf(buf, sizeof buf, "%s%lld.%lld", sign, magnitude / 10, magnitude % 10);
    return buf;
}

double Cents(double value) {
    const double r = std::nearbyint(value * 100) / 100;
    return r == 0 ? 0 : r;
}

}  // namespace air::ledger
