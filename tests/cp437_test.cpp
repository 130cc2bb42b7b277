// Code page 437 to UTF-8: every byte shows as its glyph wherever it stands
// in a text, the printable ASCII copied as it is around it.
#include "cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace air {
namespace {

TEST(Cp437, EveryByteAsItsGlyphAnywhereInAText) {
    std::string into = "what the text held before";
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        std::string glyph;
        AppendUtf8(glyph, Cp437Glyph(static_cast<std::uint8_t>(b)));
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(Cp437ToUtf8(byte), glyph);
        EXPECT_EQ(Cp437ToUtf8("N12" + byte + "AB" + byte), "N12" + glyph + "AB" + glyph);
        Cp437ToUtf8Into(byte + " x", into);
        EXPECT_EQ(into, glyph + " x");
    }
    EXPECT_EQ(Cp437ToUtf8(std::string("\0~\x7F", 3)), " ~\u2302");
    EXPECT_EQ(Cp437ToUtf8(""), "");
}

}  // namespace
}  // namespace air
