// Hours as the reports write them: decimal tenths as the log keeps them
// ("1.5"), or hours and minutes ("1:30"). The minutes come from the value
// itself: a line holds tenths (six minutes each), but a total carried
// forward from a paper log may hold any fraction (1234.25).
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

// Hours rounded to the tenth, "12.3" (decimal), or to the minute, "12:18"
// (halves away from zero in both).
std::string HoursText(double hours, TimeFormat format);

// A value rounded to a whole number (halves away from zero), clamped first
// so that no value, however damaged, overflows the conversion.
long long RoundedClamped(double value);

}  // namespace air::ledger
