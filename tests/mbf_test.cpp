// MBF single and double: known byte images, exact round trips over many bit
// patterns, the zero exponent byte, and what happens outside the MBF range.
#include "mbf.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace air {
namespace {

using Bytes4 = std::array<std::uint8_t, 4>;
using Bytes8 = std::array<std::uint8_t, 8>;

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(MbfSingle, KnownImagesBothWays) {
    struct Case {
        double value;
        Bytes4 bytes;
    };
    // clang-format off
  const std::vector<Case> cases = {
      {1.0, {0x00, 0x00, 0x00, 0x81}},
      {-2.5, {0x00, 0x00, 0xA0, 0x82}},
      {static_cast<double>(0.1f), {0xCD, 0xCC, 0x4C, 0x7D}},
      {100.0, {0x00, 0x00, 0x48, 0x87}},
      {1234.5, {0x00, 0x50, 0x1A, 0x8B}},
      {45.0, {0x00, 0x00, 0x34, 0x86}},
      {0.0, {0x00, 0x00, 0x00, 0x00}},
      {std::ldexp(1.0, -128), {0x00, 0x00, 0x00, 0x01}},  // smallest MBF
      {std::ldexp(1.0, -127), {0x00, 0x00, 0x00, 0x02}},  // a float subnormal
      {std::ldexp(0x7FFFFF, -149), {0xFE, 0xFF, 0x7F, 0x02}},  // largest float subnormal
      {std::ldexp(0xFFFFFF, 103), {0xFF, 0xFF, 0x7F, 0xFF}},   // largest MBF single
  };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(MbfSingleBytes(c.value), c.bytes);
        EXPECT_EQ(MbfSingleValue(c.bytes.data()), c.value);
    }
}

TEST(MbfSingle, RoundsToNearestFloat) {
    EXPECT_EQ(MbfSingleBytes(0.1), MbfSingleBytes(static_cast<double>(0.1f)));
    EXPECT_EQ(MbfSingleBytes(1234.56), MbfSingleBytes(static_cast<double>(1234.56f)));
    // Halfway between 1 and the next float: ties go to the even fraction.
    EXPECT_EQ(MbfSingleBytes(1.0 + std::ldexp(1.0, -24)), (Bytes4{0x00, 0x00, 0x00, 0x81}));
    EXPECT_EQ(MbfSingleBytes(1.0 + 3 * std::ldexp(1.0, -24)), (Bytes4{0x02, 0x00, 0x00, 0x81}));
    // Rounding up past the fraction's width carries into the exponent.
    EXPECT_EQ(MbfSingleBytes(std::nextafter(2.0, 0.0)), (Bytes4{0x00, 0x00, 0x00, 0x82}));
}

TEST(MbfDouble, KnownImagesBothWays) {
    struct Case {
        double value;
        Bytes8 bytes;
    };
    // clang-format off
  const std::vector<Case> cases = {
      {10.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x84}},
      {-1899.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x60, 0xED, 0x8B}},
      {1.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x81}},
      {0.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
      // 0.1 keeps all 53 bits; the three extra fraction bits stay zero.
      {0.1, {0xD0, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x4C, 0x7D}},
      {std::ldexp(1.0, -128), {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}},
  };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(MbfDoubleBytes(c.value), c.bytes);
        EXPECT_EQ(MbfDoubleValue(c.bytes.data()), c.value);
    }
}

TEST(MbfDouble, ReadingRoundsTheThreeExtraBits) {
    const double ulp = std::ldexp(1.0, -52);  // of a double in [1, 2)
    struct Case {
        std::uint8_t low;  // lowest fraction byte of 1.0 (00 ... 00 81)
        double value;
    };
    // clang-format off
  const std::vector<Case> cases = {
      {0x03, 1.0},            // below half an ulp
      {0x04, 1.0},            // half, to even
      {0x05, 1.0 + ulp},      // above half
      {0x0C, 1.0 + 2 * ulp},  // half, to even upward
  };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.low});
        const Bytes8 b = {c.low, 0, 0, 0, 0, 0, 0x00, 0x81};
        EXPECT_EQ(MbfDoubleValue(b.data()), c.value);
    }
    // All 56 fraction bits set rounds up into the next power of two.
    const Bytes8 top = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF};
    EXPECT_EQ(MbfDoubleValue(top.data()), std::ldexp(1.0, 127));
}

// Deterministic bit patterns spread over the whole range of each type.
std::vector<std::uint64_t> Patterns(int count) {
    std::vector<std::uint64_t> out;
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    for (int i = 0; i < count; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        out.push_back(state);
    }
    return out;
}

TEST(MbfSingle, EveryFloatInRangeRoundTrips) {
    for (const std::uint64_t bits : Patterns(20000)) {
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        if (!std::isfinite(f)) continue;
        const double x = static_cast<double>(f);
        const double back = MbfSingleValue(MbfSingleBytes(x).data());
        if (std::fabs(x) >= std::ldexp(1.0, 127)) {
            EXPECT_EQ(back, std::copysign(std::ldexp(0xFFFFFF, 103), x)) << x;
        } else if (std::fabs(x) < std::ldexp(1.0, -128)) {
            EXPECT_EQ(back, 0.0) << x;
        } else {
            EXPECT_EQ(back, x) << x;
        }
    }
}

TEST(MbfDouble, EveryDoubleInRangeRoundTrips) {
    for (const std::uint64_t bits : Patterns(20000)) {
        // Keep the exponent near the MBF range so most patterns land inside it.
        const std::uint64_t exponent = 1023 - 130 + (bits >> 52) % 260;
        const double x = std::bit_cast<double>((bits & 0x800FFFFFFFFFFFFFULL) | (exponent << 52));
        const double back = MbfDoubleValue(MbfDoubleBytes(x).data());
        if (std::fabs(x) >= std::ldexp(1.0, 127)) {
            EXPECT_EQ(back, std::copysign(std::ldexp(1.0, 127), x)) << x;
        } else if (std::fabs(x) < std::ldexp(1.0, -128)) {
            EXPECT_EQ(back, 0.0) << x;
        } else {
            EXPECT_EQ(back, x) << x;
        }
    }
}

TEST(Mbf, ZeroExponentByteReadsZero) {
    const Bytes4 single = {0xFF, 0x12, 0xFF, 0x00};
    const Bytes8 dbl = {0xFF, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xFF, 0x00};
    EXPECT_EQ(MbfSingleValue(single.data()), 0.0);
    EXPECT_EQ(MbfDoubleValue(dbl.data()), 0.0);
}

TEST(Mbf, OutOfRangeSaturatesOrVanishes) {
    const Bytes4 maxSingle = {0xFF, 0xFF, 0x7F, 0xFF};
    const Bytes4 minSingle = {0xFF, 0xFF, 0xFF, 0xFF};
    const Bytes8 maxDouble = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF};
    const Bytes8 minDouble = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const Bytes4 zero4{};
    const Bytes8 zero8{};
    struct Case {
        double value;
        Bytes4 single;
        Bytes8 dbl;
    };
    // clang-format off
  const std::vector<Case> cases = {
      {std::ldexp(1.0, 127), maxSingle, maxDouble},
      {1e38 * 2, maxSingle, maxDouble},
      {DBL_MAX, maxSingle, maxDouble},
      {kInf, maxSingle, maxDouble},
      {-kInf, minSingle, minDouble},
      {-1e300, minSingle, minDouble},
      // Just below 2^127: fits the 56-bit fraction, rounds up in 24 bits.
      {std::nextafter(std::ldexp(1.0, 127), 0.0), maxSingle,
       {0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF}},
      {std::ldexp(1.0, -129), zero4, zero8},
      {-1e-300, zero4, zero8},
      {5e-324, zero4, zero8},
      {-0.0, zero4, zero8},
      {kNaN, zero4, zero8},
  };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(MbfSingleBytes(c.value), c.single);
        EXPECT_EQ(MbfDoubleBytes(c.value), c.dbl);
    }
}

}  // namespace
}  // namespace air
