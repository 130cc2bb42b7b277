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

// A sum kept to the cent, so tenths of hours that binary fractions leave a
// hair below a whole number (0.7 + 0.2 + 0.1) still meet a whole count;
// never -0.
double Cents(double value);

// Hours rounded to the tenth: "12.3" (decimal) or "12:18".
std::string HoursText(double hours, TimeFormat format);

}  // namespace air::ledger
