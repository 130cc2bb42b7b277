// Hours in tenths or in hours and minutes.
#include "airledger/log/hours_text.h"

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

std::string HoursText(double hours, TimeFormat format) {
    const long long tenths = std::llround(hours * 10);
    char buf[48];
    const char* sign = tenths < 0 ? "-" : "";
    const long long magnitude = tenths < 0 ? -tenths : tenths;
    if (format == TimeFormat::HoursMinutes)
        std::snprintf(buf, sizeof buf, "%s%lld:%02lld", sign, magnitude / 10, magnitude % 10 * 6);
    else std::snprintf(buf, sizeof buf, "%s%lld.%lld", sign, magnitude / 10, magnitude % 10);
    return buf;
}

double Cents(double value) {
    const double r = std::nearbyint(value * 100) / 100;
    return r == 0 ? 0 : r;
}

}  // namespace air::ledger
