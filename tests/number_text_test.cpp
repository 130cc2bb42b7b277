// NumberText and CellValue: tables of texts in both directions, the exponent
// boundaries, saturation, arbitrary bytes that must read as a finite value,
// and the value of a short text without the text.
#include "number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace air {
namespace {

using P = Precision;

TEST(NumberText, Table) {
    struct Case {
        double value;
        P precision;
        const char* text;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // clang-format off
  const std::vector<Case> cases = {
      {0.0, P::Single, " 0"},
      {-0.0, P::Double, " 0"},
      {0.5, P::Single, " .5"},
      {-0.5, P::Single, "-.5"},
      {2.0, P::Double, " 2"},
      {45.0, P::Single, " 45"},
      {-3.0, P::Single, "-3"},
      {57.5, P::Single, " 57.5"},
      {157.5, P::Double, " 157.5"},
      {12345.5, P::Single, " 12345.5"},
      {1234.56, P::Single, " 1234.56"},
      {1234.56, P::Double, " 1234.56"},
      {0.1, P::Single, " .1"},
      {0.1, P::Double, " .1"},
      {99999.9, P::Double, " 99999.9"},
      {99999.9, P::Single, " 99999.9"},
      {static_cast<double>(99999.9f), P::Double, " 99999.8984375"},
      // Single: 7 significant digits of the float.
      {1.0 / 3.0, P::Single, " .3333333"},
      {2.0 / 3.0, P::Single, " .6666667"},
      {1234567.0, P::Single, " 1234567"},
      {9999999.0, P::Single, " 9999999"},
      {12345678.0, P::Single, " 1.234568E+07"},
      {1e7, P::Single, " 1E+07"},
      {-1e7, P::Single, "-1E+07"},
      {9999999.6, P::Single, " 1E+07"},  // rounds up to 10^7
      {1e20, P::Single, " 1E+20"},
      {0.0000015, P::Single, " .0000015"},
      {0.0000001, P::Single, " .0000001"},
      {1.5e-7, P::Single, " 1.5E-07"},
      {1e-8, P::Single, " 1E-08"},
      {1e-30, P::Single, " 1E-30"},
      // Double: the shortest text of at most 16 digits that reads back.
      {1.0 / 3.0, P::Double, " .3333333333333333"},
      {0.1 + 0.2, P::Double, " .3"},  // shortest exact form has 17 digits
      {1e16, P::Double, " 1D+16"},
      {9999999999999998.0, P::Double, " 9999999999999998"},
      {1e7, P::Double, " 10000000"},
      {1.5e-7, P::Double, " .00000015"},
      {1e-16, P::Double, " .0000000000000001"},
      {1e-17, P::Double, " 1D-17"},
      {-2.5e-20, P::Double, "-2.5D-20"},
      {1e100, P::Double, " 1D+100"},
      {DBL_MAX, P::Double, " 1.797693134862316D+308"},
      // Beyond what the precision holds: the largest value, with its sign.
      {inf, P::Double, " 1.797693134862316D+308"},
      {-inf, P::Single, "-3.402823E+38"},
      {1e300, P::Single, " 3.402823E+38"},
      {std::numeric_limits<double>::quiet_NaN(), P::Single, " 0"},
  };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(NumberText(c.value, c.precision), c.text) << (c.precision == P::Single ? "single" : "double");
    }
}

TEST(NumberText, TenthsAndMoneyReadBackExactly) {
    for (int k = -2000; k <= 20000; ++k) {
        const double tenths = k / 10.0;
        ASSERT_EQ(CellValue(NumberText(tenths, P::Double)), tenths) << k;
        const double cents = (100000 + k) / 100.0;
        ASSERT_EQ(CellValue(NumberText(cents, P::Double)), cents) << k;
    }
}

// The value of a number text that fits a cell, worked out without the
// text (the cost cells' reading), is the one CellValue reads from it; a
// text that does not fit gives nothing. Values of every magnitude, the
// edges of the fixed and exponent forms, and every width up to the longest.
TEST(NumberText, ShortNumberValueIsTheValueOfTheTextThatFits) {
    std::vector<double> values = {0.0,   -0.0,    std::nan(""), HUGE_VAL, -HUGE_VAL, 1e7,     9999999.0, 1.5e-7, .5,
                                  -.5,   12345.0, -1234.0,      123456.0, 85.92,     109.99,  0.1 + 0.2, 1e16,   1e-17,
                                  5e-38, DBL_MAX, -FLT_MAX,     1e-300,   2e38,      0.00012, 100000.0};
    std::mt19937 random(24);
    std::uniform_real_distribution<double> power(-40, 40);
    for (int i = 0; i < 3000; ++i) {
        const double magnitude = std::pow(10.0, power(random));
        // Round to a few decimals now and then: amounts as they are typed.
        const double v = i % 2 ? std::round(magnitude * 100) / 100 : magnitude;
        values.push_back(i % 3 ? v : -v);
    }
    for (const double v : values)
        for (const P p : {P::Single, P::Double}) {
            const std::string text = NumberText(v, p);
            const std::size_t body = text.size() - (text[0] == ' ' ? 1 : 0);
            for (std::size_t width = 0; width <= 24; ++width) {
                const std::optional<double> value = ShortNumberValue(v, p, width);
                ASSERT_EQ(value.has_value(), body <= width) << text << " width " << width;
                if (value) {
                    ASSERT_EQ(*value, CellValue(text)) << text;
                }
            }
        }
}

TEST(CellValue, Table) {
    struct Case {
        std::string text;
        double value;
    };
    // clang-format off
  const std::vector<Case> cases = {
      {" 1.5", 1.5},
      {"1 . 5", 1.5},
      {"1 2", 12.0},
      {"  .*", 0.0},
      {" . ", 0.0},
      {"_____", 0.0},
      {".", 0.0},
      {"", 0.0},
      {"     ", 0.0},
      {"abc", 0.0},
      {"-.5", -0.5},
      {" - 5", -5.0},
      {"0.5", 0.5},
      {"5.", 5.0},
      {"+3", 3.0},
      {"--1", 0.0},
      {"+-1", 0.0},
      {"-", 0.0},
      {"12E2", 1200.0},
      {"1e2", 100.0},
      {"1D+2", 100.0},
      {"1d2", 100.0},
      {"1 E - 2", 0.01},
      {"1E", 1.0},
      {"1E+", 1.0},
      {"1E5E3", 1e5},
      {"E5", 0.0},
      {".E5", 0.0},
      {"1.5x7", 1.5},
      {"1.2.3", 1.2},
      {"12-3", 12.0},
      {"0.000", 0.0},
      {"-0", 0.0},
      {"007", 7.0},
      {"9.9", 9.9},
      {"12345678901234567890", 12345678901234567890.0},
      {"9E+99", 9e99},
      {"1.7976931348623157E308", DBL_MAX},
      {"9E+999", DBL_MAX},
      {"-9E+999", -DBL_MAX},
      {"1E+99999999999999999999", DBL_MAX},
      {"1E-999", 0.0},
      {"-1E-99999999999999999999", 0.0},
      {"0." + std::string(500, '0') + "1E+501", 1.0},
      {"1" + std::string(500, '0') + "E-500", 1.0},
      {std::string(1000, '9'), DBL_MAX},
      {"\xB3 5", 0.0},  // a column separator is not a number
  };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        const double v = CellValue(c.text);
        EXPECT_EQ(v, c.value);
        EXPECT_FALSE(std::signbit(v) && v == 0.0) << "negative zero";
    }
}

TEST(CellValue, AnyBytesGiveAFiniteValue) {
    // Every two-byte text, and longer texts made from the characters that can
    // take part in a number, mixed with a few that cannot.
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const char text[2] = {static_cast<char>(a), static_cast<char>(b)};
            ASSERT_TRUE(std::isfinite(CellValue(std::string_view(text, 2)))) << a << ' ' << b;
        }
    }
    const std::string alphabet = "0123456789.+-eEdD \xFF";
    std::uint32_t state = 12345;
    for (int n = 0; n < 20000; ++n) {
        std::string text;
        const int length = n % 40;
        for (int i = 0; i < length; ++i) {
            state = state * 1103515245u + 12345u;
            text += alphabet[(state >> 16) % alphabet.size()];
        }
        ASSERT_TRUE(std::isfinite(CellValue(text))) << text;
    }
}

}  // namespace
}  // namespace air
