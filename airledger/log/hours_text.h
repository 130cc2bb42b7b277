// Hours as the reports write them: decimal tenths as the log keeps them
// ("1.5"), or hours and minutes ("1:30"). A tenth is six minutes, so the
// minutes are exact for every value the log can hold.
#pragma once

#include <string>
#include <string_view>

namespace air::ledger {

enum class TimeFormat { Decimal, HoursMinutes };

// "decimal" or "hhmm"; nothing else.
bool ParseTimeFormat(std::string_view text, TimeFormat& format);

// Hours rounded to the tenth: "12.3" (decimal) or "12:18".
std::string HoursText(double hours, TimeFormat format);

}  // namespace air::ledger
