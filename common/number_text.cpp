// NumberText and CellValue. Digits come from std::to_chars and values from
// std::from_chars: both are correctly rounded and ignore the C locale, which
// the terminal backend may set for wide characters.
#include "number_text.h"

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

namespace air {
namespace {

// The powers of ten a double holds exactly.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The significant decimal digits of a nonzero finite value, without trailing
// zeros, as a whole number of `count` digits, and the power of ten of the
// first one: value = d.ddd * 10^power.
struct Decimal {
    std::uint64_t whole = 0;  // at most 17 digits
    int count = 0;
    int power = 0;
    // The digits as text.
    std::string Digits() const {
        std::string digits(static_cast<std::size_t>(count), '0');
        std::uint64_t rest = whole;
        for (std::size_t i = digits.size(); i-- > 0; rest /= 10) digits[i] = static_cast<char>('0' + rest % 10);
        return digits;
    }
};

// The seven significant digits of a float from 1e-6 to below 1e7 in
// integer arithmetic: with p the power of ten of its first digit, the
// float times 10^(6 - p) is exact in a double (24 bits times at most
// 5^12) and lies in [10^6, 10^7), so rounding it to an integer (ties to
// even, as the digits of a decimal text are rounded) gives the digits.
// Nothing outside that range.
inline std::optional<Decimal> SingleDecimal(double magnitude) {
    // 1e-6 to 1e7, each the double nearest the power of ten.
    static constexpr double kFirstDigitAt[] = {1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,
                                               1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7};
    if (!(magnitude >= 1e-6 && magnitude < 1e7)) return std::nullopt;
    // The power of two of the value puts the power of ten of its first
    // digit at p or p + 1, p = floor(e * log10(2)) (78913 / 2^18).
    const int twos = static_cast<int>((std::bit_cast<std::uint64_t>(magnitude) >> 52) & 0x7FF) - 1023;
    int power = (twos * 78913) >> 18;
    if (magnitude >= kFirstDigitAt[power + 7]) ++power;
    // Adding and taking away 2^52 rounds a double below 2^52 to an integer,
    // ties to even, as nearbyint does, without a call.
    const double scaled = magnitude * kPowersOfTen[6 - power];
    auto whole = static_cast<std::uint32_t>(static_cast<std::int64_t>((scaled + 0x1p52) - 0x1p52));
    if (whole == 10'000'000) {  // rounded up to the next power of ten
        whole = 1'000'000;
        ++power;
    }
    int count = 7;
    while (count > 1 && whole % 10 == 0) {
        whole /= 10;
        --count;
    }
    return Decimal{whole, count, power};
}

inline Decimal ToDecimal(double magnitude, Precision p) {
    if (p == Precision::Single)
        if (const std::optional<Decimal> d = SingleDecimal(magnitude)) return *d;
    char buf[64];
    std::to_chars_result r{};
    if (p == Precision::Single) {
        r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 6);
    } else {
        // Shortest text that reads back as the same double; when that takes 17
        // digits, the double is shown rounded to 16 as the DOS runtime did.
        r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
        const std::string_view shortest(buf, static_cast<std::size_t>(r.ptr - buf));
        const std::size_t mantissaChars = shortest.find('e');
        const std::size_t digitCount =
            mantissaChars - (shortest.substr(0, mantissaChars).find('.') != std::string_view::npos ? 1 : 0);
        if (digitCount > 16) {
            r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 15);
        }
    }
    Decimal d;
    const char* c = buf;
    for (; c != r.ptr && *c != 'e'; ++c) {
        if (*c == '.') continue;
        d.whole = d.whole * 10 + static_cast<std::uint64_t>(*c - '0');
        ++d.count;
    }
    // c is at 'e'; the exponent follows with its sign.
    ++c;
    const bool negativePower = *c == '-';
    ++c;
    int power = 0;
    std::from_chars(c, r.ptr, power);
    d.power = negativePower ? -power : power;
    while (d.count > 1 && d.whole % 10 == 0) {
        d.whole /= 10;
        --d.count;
    }
    return d;
}

// The value NumberText shows, as it decides it: nothing for a text of " 0"
// (NaN, zero, -0), else the decimal of the value rounded as the precision
// rounds it, and its sign.
struct Shown {
    bool negative = false;
    Decimal decimal;
};

std::optional<Shown> ShownValue(double x, Precision p) {
    const bool single = p == Precision::Single;
    if (std::isnan(x)) return std::nullopt;
    const double largest = single ? static_cast<double>(FLT_MAX) : DBL_MAX;
    if (std::fabs(x) > largest) x = std::copysign(largest, x);  // infinities, and doubles beyond float
    if (single) x = static_cast<double>(static_cast<float>(x));
    if (x == 0.0) return std::nullopt;
    return Shown{x < 0, ToDecimal(std::fabs(x), p)};
}

// Whether a decimal is written in fixed form (else with an exponent).
bool IsFixed(const Decimal& d, Precision p) {
    const int limit = p == Precision::Single ? 7 : 16;
    return d.power < limit && d.count - 1 - d.power <= limit;
}

int PowerDigits(int power) {
    const int magnitude = std::abs(power);
    return magnitude < 100 ? 2 : magnitude < 1000 ? 3 : 4;
}

// The length of NumberText's text after its first character (the blank or
// the "-").
int BodyLength(const Decimal& d, Precision p) {
    if (IsFixed(d, p)) {
        if (d.power < 0) return 1 + (-d.power - 1) + d.count;
        if (d.count <= d.power + 1) return d.power + 1;
        return d.count + 1;
    }
    return 1 + (d.count > 1 ? d.count : 0) + 2 + PowerDigits(d.power);
}

}  // namespace

std::string NumberText(double x, Precision p) {
    const std::optional<Shown> shown = ShownValue(x, p);
    if (!shown) return " 0";
    const Decimal& d = shown->decimal;
    const std::string digits = d.Digits();
    const int count = d.count;

    std::string out(1, shown->negative ? '-' : ' ');
    if (IsFixed(d, p)) {
        if (d.power < 0) {
            out += '.';
            out.append(static_cast<std::size_t>(-d.power - 1), '0');
            out += digits;
        } else if (count <= d.power + 1) {
            out += digits;
            out.append(static_cast<std::size_t>(d.power + 1 - count), '0');
        } else {
            const auto whole = static_cast<std::size_t>(d.power + 1);
            out += digits.substr(0, whole);
            out += '.';
            out += digits.substr(whole);
        }
        return out;
    }
    out += digits[0];
    if (count > 1) {
        out += '.';
        out += digits.substr(1);
    }
    out += p == Precision::Single ? 'E' : 'D';
    out += d.power < 0 ? '-' : '+';
    const std::string power = std::to_string(std::abs(d.power));
    if (power.size() < 2) out += '0';
    out += power;
    return out;
}

std::optional<double> ShortNumberValue(double x, Precision p, std::size_t width) {
    const std::optional<Shown> shown = ShownValue(x, p);
    if (!shown) return width >= 1 ? std::optional<double>(0.0) : std::nullopt;  // " 0"
    const Decimal& d = shown->decimal;
    const int length = BodyLength(d, p) + (shown->negative ? 1 : 0);
    if (length > static_cast<int>(width)) return std::nullopt;
    // The text's digits as a whole number and a power of ten, both exact
    // doubles: one operation rounds their value correctly, as CellValue
    // reads the text. Far powers take the text itself.
    const int scale = d.power - (d.count - 1);
    if (d.count > 15 || scale < -22 || scale > 22) return CellValue(NumberText(x, p));
    const auto whole = static_cast<double>(d.whole);
    const double value = scale >= 0 ? whole * kPowersOfTen[scale] : whole / kPowersOfTen[-scale];
    return shown->negative ? -value : value;
}

double CellValue(std::string_view text) {
    std::size_t i = 0;
    // The next character that is not a blank, or -1 at the end.
    auto peek = [&]() -> int {
        while (i < text.size() && text[i] == ' ') ++i;
        return i < text.size() ? static_cast<unsigned char>(text[i]) : -1;
    };
    auto isDigit = [](int c) { return c >= '0' && c <= '9'; };

    bool negative = false;
    if (const int c = peek(); c == '+' || c == '-') {
        negative = c == '-';
        ++i;
    }

    // Mantissa: digits with at most one point. Only the digits from the first
    // nonzero one matter, with the power of ten of that first digit.
    std::string significant;
    long long wholeDigits = 0;   // digits before the point
    long long leadingZeros = 0;  // zeros before the first nonzero digit
    bool anyDigit = false;
    bool seenPoint = false;
    for (;;) {
        const int c = peek();
        if (isDigit(c)) {
            anyDigit = true;
            if (!seenPoint) ++wholeDigits;
            if (significant.empty() && c == '0') {
                ++leadingZeros;
            } else {
                significant.push_back(static_cast<char>(c));
            }
            ++i;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
            ++i;
        } else {
            break;
        }
    }
    if (!anyDigit) return 0.0;

    // Exponent: a letter, an optional sign and digits; a letter alone is 0.
    // The count saturates far beyond any double so it cannot overflow.
    long long exponent = 0;
    if (const int c = peek(); c == 'E' || c == 'e' || c == 'D' || c == 'd') {
        ++i;
        bool negativeExponent = false;
        if (const int s = peek(); s == '+' || s == '-') {
            negativeExponent = s == '-';
            ++i;
        }
        constexpr long long kExponentCap = 1'000'000'000'000LL;
        for (int d = peek(); isDigit(d); d = peek()) {
            if (exponent < kExponentCap) exponent = exponent * 10 + (d - '0');
            ++i;
        }
        if (negativeExponent) exponent = -exponent;
    }
    if (significant.empty()) return 0.0;  // all zeros

    // The power of ten of the first significant digit. Far outside the double
    // range it settles the result alone; near the edges from_chars reports it.
    const long long power = wholeDigits - leadingZeros - 1 + exponent;

    // A column's usual text (a few digits, no exponent or a small one):
    // its digits as a whole number and a power of ten are both exact
    // doubles, so one multiplication or division gives the correctly
    // rounded value, the one from_chars gives, without building a text.
    const long long scale = power - static_cast<long long>(significant.size() - 1);
    if (significant.size() <= 15 && scale >= -22 && scale <= 22) {
        long long whole = 0;
        for (const char d : significant) whole = whole * 10 + (d - '0');
        const auto digits = static_cast<double>(whole);
        const double value = scale >= 0 ? digits * kPowersOfTen[scale] : digits / kPowersOfTen[-scale];
        return negative ? -value : value;
    }

    const double saturated = negative ? -DBL_MAX : DBL_MAX;
    if (power > 400) return saturated;
    if (power < -400) return 0.0;

    std::string normal;
    if (negative) normal += '-';
    normal += significant[0];
    normal += '.';
    normal.append(significant, 1);
    normal += 'e';
    normal += std::to_string(power);
    double value = 0.0;
    const auto r = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    if (r.ec != std::errc() || !std::isfinite(value)) return power > 0 ? saturated : 0.0;
    return value == 0.0 ? 0.0 : value;
}

}  // namespace air
