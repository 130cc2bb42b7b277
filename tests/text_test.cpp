// The fixed-width text helpers: cutting and filling at the edges (empty text,
// exact width, longer text) and UTF-8 alignment by characters.
#include "text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace air {
namespace {

TEST(Text, FieldsCutAndFilledAtTheEdges) {
    struct Case {
        std::string text;
        std::size_t n;
        std::string first, last, padded;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"", 0, "", "", ""},
        {"", 3, "", "", "   "},
        {"abc", 3, "abc", "abc", "abc"},
        {"abcdef", 2, "ab", "ef", "ab"},
        {"ab", 5, "ab", "ab", "ab   "},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "' n=" + std::to_string(c.n));
        EXPECT_EQ(First(c.text, c.n), c.first);
        EXPECT_EQ(Last(c.text, c.n), c.last);
        EXPECT_EQ(Padded(c.text, c.n), c.padded);
    }
    EXPECT_EQ(Blanks(4), "    ");
}

TEST(Text, TrimmedTakesBlanksOnlyFromTheEnds) {
    EXPECT_EQ(Trimmed(""), "");
    EXPECT_EQ(Trimmed("    "), "");
    EXPECT_EQ(Trimmed("  SEL "), "SEL");
    EXPECT_EQ(Trimmed(" a b "), "a b");
    EXPECT_EQ(Trimmed("\ta\t"), "\ta\t");
}

TEST(Text, AlignmentCountsCharactersNotBytes) {
    EXPECT_EQ(CharacterCount("Über"), 4u);
    EXPECT_EQ(AlignedRight("Über", 6), "  Über");
    EXPECT_EQ(AlignedLeft("Über", 6), "Über  ");
    EXPECT_EQ(AlignedLeft("longer", 3), "longer");
    EXPECT_EQ(AlignedRight("", 2), "  ");
}

}  // namespace
}  // namespace air
