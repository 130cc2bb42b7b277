// The two conversions between numbers and column texts that every part of the
// log-book uses: NumberText writes a number the way the PC BASIC runtime
// printed it, CellValue reads a column text the way its VAL read it. Both are
// locale-independent, so a terminal locale can never change a stored value.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace air {

enum class Precision { Single, Double };

// The decimal text of a number as the PC BASIC runtime wrote it: a leading
// blank for 0 and above, "-" for negatives, no zero before the point (" .5"),
// no trailing zeros or point (" 2").
//
// Single: the value is first rounded to float and shown with at most 7
// significant digits. Double: the fewest digits that read back as the same
// double, if 16 or fewer do; otherwise the value rounded to 16 significant
// digits (0.1 + 0.2 gives " .3": its shortest exact form needs 17 digits).
//
// Exponent form (" 1E+07", " 1.5E-07", " 1D+16", " 1D-17"; mantissa trimmed
// the same way, a sign and at least two exponent digits, E for single and D
// for double) when the rounded magnitude is 1e7 (single) / 1e16 (double) or
// more, or when the fixed form would need more than 7 (16) places after the
// point: " .0000015" is fixed, " 1.5E-07" is not.
//
// Values the DOS runtime could not hold get a defined text: an infinity shows
// as the largest finite value of the precision with its sign, NaN as " 0"
// (the same value an MBF field stores for it), -0 as " 0".
std::string NumberText(double x, Precision p);

// CellValue(NumberText(x, p)) without the text, when that text fits in
// `width` characters once its leading blank is dropped (the "-" of a
// negative counts); nothing when it does not fit.
std::optional<double> ShortNumberValue(double x, Precision p, std::size_t width);

// The value of a column text as the system reads it everywhere. Blanks are
// ignored wherever they stand ("1 2" is 12); then an optional sign, digits,
// at most one point and an optional exponent (E or D in either case, an
// optional sign, digits). Reading stops at the first character that cannot
// continue the number. A text with no digit before the exponent ("_____",
// letters, only blanks, a lone ".", "--1") gives 0; an exponent letter
// without digits counts as exponent 0 ("1E" is 1).
//
// The result is correctly rounded to double and always finite: a magnitude
// beyond the double range ("9E+999") saturates to the largest finite double
// of that sign, one below it reads as 0. Any byte sequence is safe input.
double CellValue(std::string_view text);

}  // namespace air
