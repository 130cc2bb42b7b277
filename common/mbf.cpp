// MBF single and double conversions. Both widths share one encoder and one
// decoder, parameterised by the fraction width (24 or 56 bits): the value is
// split into a fraction in [0.5, 1) and a power of two, the fraction is
// rounded to the width (ties to even), and the power plus 128 becomes the
// exponent byte. Going through frexp instead of a float cast keeps float's
// subnormal range at the full 24 bits MBF single has there, and never
// converts an out-of-range double to float.
#include "mbf.h"

#include <cmath>
#include <cstddef>

namespace air {
namespace {

template <std::size_t N>
std::array<std::uint8_t, N> Encode(double x) {
    constexpr int kBits = static_cast<int>(N * 8 - 8);  // fraction width
    constexpr std::uint64_t kTop = std::uint64_t{1} << (kBits - 1);
    constexpr std::uint64_t kAllOnes = (std::uint64_t{1} << kBits) - 1;

    std::array<std::uint8_t, N> out{};
    if (std::isnan(x) || x == 0.0) return out;  // NaN and -0 store as 0

    const bool negative = std::signbit(x);
    std::uint64_t fraction = kAllOnes;
    int exponentByte = 255;
    if (!std::isinf(x)) {
        int power = 0;
        const double m = std::frexp(std::fabs(x), &power);  // |x| = m * 2^power
        const double scaled = std::ldexp(m, kBits);         // exact, in [2^(kBits-1), 2^kBits)
        fraction = static_cast<std::uint64_t>(scaled);
        const double rest = scaled - static_cast<double>(fraction);
        if (rest > 0.5 || (rest == 0.5 && (fraction & 1) != 0)) ++fraction;
        if (fraction > kAllOnes) {  // rounded up to the next power of two
            fraction >>= 1;
            ++power;
        }
        const int biased = power + 128;
        if (biased < 1) return out;  // below 2^-128: no MBF subnormals, store 0
        if (biased > 255) {
            // 2^127 and beyond: keep the largest magnitude with the value's sign.
            fraction = kAllOnes;
        } else {
            exponentByte = biased;
        }
    }
    fraction &= ~kTop;  // the leading 1 is implied; its bit carries the sign
    if (negative) fraction |= kTop;
    for (std::size_t i = 0; i + 1 < N; ++i) {
        out[i] = static_cast<std::uint8_t>(fraction >> (8 * i));
    }
    out[N - 1] = static_cast<std::uint8_t>(exponentByte);
    return out;
}

template <std::size_t N>
double Decode(const std::uint8_t* b) {
    constexpr int kBits = static_cast<int>(N * 8 - 8);
    constexpr std::uint64_t kTop = std::uint64_t{1} << (kBits - 1);
    constexpr int kDoubleBits = 53;

    const int exponentByte = b[N - 1];
    if (exponentByte == 0) return 0.0;  // zero whatever the other bytes hold
    std::uint64_t fraction = 0;
    for (std::size_t i = 0; i + 1 < N; ++i) {
        fraction |= std::uint64_t{b[i]} << (8 * i);
    }
    const bool negative = (fraction & kTop) != 0;
    fraction |= kTop;
    int width = kBits;
    if (width > kDoubleBits) {
        // MBF double has three bits more than an IEEE double: round them off.
        const int drop = width - kDoubleBits;
        const std::uint64_t half = std::uint64_t{1} << (drop - 1);
        const std::uint64_t rest = fraction & ((std::uint64_t{1} << drop) - 1);
        fraction >>= drop;
        if (rest > half || (rest == half && (fraction & 1) != 0)) ++fraction;
        width = kDoubleBits;
    }
    // value = 0.1fff... * 2^(E-128) = fraction * 2^(E-128-width); exact.
    const double value = std::ldexp(static_cast<double>(fraction), exponentByte - 128 - width);
    return negative ? -value : value;
}

}  // namespace

std::array<std::uint8_t, 4> MbfSingleBytes(double x) { return Encode<4>(x); }
double MbfSingleValue(const std::uint8_t* b) { return Decode<4>(b); }
std::array<std::uint8_t, 8> MbfDoubleBytes(double x) { return Encode<8>(x); }
double MbfDoubleValue(const std::uint8_t* b) { return Decode<8>(b); }

}  // namespace air
