// Microsoft Binary Format reals, the form of every real number in the data
// files: an exponent byte biased by 128 (0 meaning zero), then a sign bit over
// a fraction with an implied leading 1, stored least significant byte first.
// Single is 4 bytes (24-bit fraction), double 8 bytes (56-bit fraction); both
// cover magnitudes from 2^-128 to just under 2^127 and have no infinities.
#pragma once

#include <array>
#include <cstdint>

namespace air {

// x rounded to the nearest value with 24 significant bits (the nearest float
// wherever float has full precision) and stored as MBF single.
std::array<std::uint8_t, 4> MbfSingleBytes(double x);
// The value of 4 MBF single bytes; exponent byte 0 reads 0. Exact.
double MbfSingleValue(const std::uint8_t* b);

// x stored as MBF double; exact, the 56-bit fraction holds all 53 bits.
std::array<std::uint8_t, 8> MbfDoubleBytes(double x);
// The value of 8 MBF double bytes, rounded to the nearest double (ties to
// even); exponent byte 0 reads 0.
double MbfDoubleValue(const std::uint8_t* b);

// Out-of-range values, for both widths: a magnitude of 2^127 or more (after
// rounding, infinities included) is stored as the largest MBF magnitude of the
// same sign (exponent 0xFF, fraction all ones), so a huge total stays huge and
// keeps its sign instead of wrapping; a magnitude below 2^-128 after rounding
// is stored as 0, as are -0 and NaN.

}  // namespace air
