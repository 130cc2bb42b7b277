// The logbook pages' own PDF writer against cairo: the same drawing given
// to PdfPageDrawer and to CairoPageDrawer gives the same file, byte for
// byte, the creation date aside (cairo stamps the second it was made). The
// drawings reach the writer's corners: glyphs held back past a run, strings
// with escapes and past the line's width, glyphs moved a little, back, far
// and onto another line, sizes and weights changing, rules wrapping, a page
// of rules only, rules drawn after the last page shown, no drawing at all.
// And the texts the writer leaves to cairo (which airledger_pages_test
// draws).
#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <regex>

#include "airledger/out/page_drawer.h"
#include "airledger/out/pdf_render.h"

namespace air::ledger {
namespace {

// An A4 sheet on its side in points: 297 mm / 25.4 * 72 = 841.8898 and 210 mm gives 595.2756. The
// rules that end at 817.8898 stop 24 points short of the right edge, matching the left margin of
// 24.
constexpr double Width = 841.8898, Height = 595.2756;

// ADD_FAILURE marks the test failed but lets it run on, with an empty path, because the fatal
// gtest macros cannot be used in a function that returns a value.
std::string FontFile() {
    const auto font = FindMonospaceFont();
    if (!font) ADD_FAILURE() << "DejaVu Sans Mono is not installed";
    return font.value_or("");
}

// Both files go through this, so a byte offset in a failure message counts in the text with the
// date emptied, not in the file as written.
std::string WithoutDate(const std::string& pdf) {
    return std::regex_replace(pdf, std::regex("/CreationDate \\(D:[0-9Z+'-]+\\)"), "/CreationDate ()");
}

// Each draw runs twice, once on each drawer, so it must make the same calls both times and keep no
// state between them.
struct Drawing {
    const char* what;
    std::function<void(PageDrawer&)> draw;
};

void Title(PageDrawer& d, int page) { d.Text(24, 34, "PILOT LOGBOOK   page " + std::to_string(page), 9); }

const Drawing Drawings[] = {
    {"a page of a logbook: sizes, a narrowed heading, cells right-aligned, rules, two pages",
     [](PageDrawer& d) {
         for (int page = 1; page <= 2; ++page) {
             Title(d, page);
             d.Heading(24, 58, "Date", 5, 34);
             d.Heading(58, 54, "Dep.", 5, 34);
             d.Heading(58, 61, "place", 5, 34);
             d.Heading(618, 58, "Instructor", 5, 30);
             d.Rule(24, 46, 817.8898, 0.8);
             d.Rule(24, 66, 817.8898, 0.8);
             for (int row = 0; row < 4; ++row) {
                 // The rows start at 66, 81, 96 and 111, and the rule under the last one lies at
                 // 126, where the shorter uprights end.
                 const double y = 66 + 15 * row;
                 d.Text(24, y + 10, "0" + std::to_string(row + 1) + "/01/01", 6.5);
                 d.Text(58, y + 10, "KPVD", 6.5);
                 // Cut to four characters, the values are 0.00, 7.25, 14.5 and 21.7.
                 d.Text(216, y + 10, std::to_string(row * 7.25).substr(0, 4), 6.5, true, 30);
                 d.Text(246, y + 10, "12.5", 6.5, true, 30);
                 d.Text(650, y + 10, "HOLDS AND ILS", 6.5);
                 d.Rule(24, y + 15, 817.8898, 0.3);
             }
             // Of the 25 uprights the first nine, up to x = 277.6, stop at 126; from 309.3 on they
             // run down to 156.
             for (double x = 24; x < 800; x += 31.7) d.Upright(x, 46, x > 300 ? 156 : 126);
             d.Text(24, 184, "I certify that the entries on this page are true.", 7);
             d.Rule(496.9449, 185, 817.8898, 0.8);
             d.ShowPage();
         }
     }},
    {"escapes, a run longer than the glyphs held back, a string past the line's width",
     [](PageDrawer& d) {
         Title(d, 1);
         // Parentheses and the backslash delimit or escape a PDF string; these parentheses do not
         // balance, so they cannot be left as they are.
         d.Text(24, 60, "(a) \\ b) ((", 6.5);
         std::string run;
         // The 94 characters from '!' to '~' come round twice and then as far as 'h', so both
         // parentheses and the backslash turn up in each round. At size 2.5 the run stays on the
         // page: even at a full 2.5 points a glyph it would end at 674.
         for (int i = 0; i < 260; ++i) run += static_cast<char>('!' + i % 94);
         d.Text(24, 80, run, 2.5);
         d.Text(24, 100, "A TEXT OF SEVENTY-FIVE CHARACTERS AND MORE, SO THAT ITS LINE IS LONGER THAN", 5);
         d.Text(420, 100, "72 COLUMNS, (AND) MORE", 5);
         d.ShowPage();
     }},
    {"every character of WinAnsi past ASCII, in octal, among letters",
     [](PageDrawer& d) {
         Title(d, 1);
         std::string latin;
         // U+00A0 and U+00AD are left out because the writer refuses them; the second test covers
         // both.
         for (char32_t c = 0xA1; c <= 0xFF; ++c) {
             if (c == 0xAD) continue;
             // Two-byte UTF-8: 0xE9 becomes 0xC3 0xA9.
             latin += static_cast<char>(0xC0 | (c >> 6));
             latin += static_cast<char>(0x80 | (c & 0x3F));
         }
         d.Text(24, 60, latin, 6.5);
         // The 27 characters WinAnsi keeps between 0x80 and 0x9F. Their code points lie past 0xFF,
         // so their codes cannot be taken from the code points as those of Latin-1 can.
         d.Text(24, 80,
                "\xe2\x82\xac \xe2\x80\x9a \xc6\x92 \xe2\x80\x9e \xe2\x80\xa6 \xe2\x80\xa0 \xe2\x80\xa1 \xcb\x86 "
                "\xe2\x80\xb0 \xc5\xa0 \xe2\x80\xb9 \xc5\x92 \xc5\xbd \xe2\x80\x98 \xe2\x80\x99 \xe2\x80\x9c "
                "\xe2\x80\x9d \xe2\x80\xa2 \xe2\x80\x93 \xe2\x80\x94 \xcb\x9c \xe2\x84\xa2 \xc5\xa1 \xe2\x80\xba "
                "\xc5\x93 \xc5\xbe \xc5\xb8",
                6.5);
         d.Text(24, 100, "REN\xc3\x89 M\xc3\x9cLLER (\xc2\xa3 12)", 9);
         d.ShowPage();
     }},
    {"glyphs moved a little, back over the text before, far along, up and down",
     [](PageDrawer& d) {
         Title(d, 1);
         d.Text(24, 60, "ABC", 6.5);
         // A glyph of this font is about 3.913 points wide at 6.5, so ABC ends at about 35.74.
         d.Text(35.74, 60, "DEF", 6.5);  // a hair after the C
         d.Text(38, 60, "GHI", 6.5);     // back over the F
         d.Text(300, 60, "JKL", 6.5);    // far along the line
         d.Text(24, 60.0003, "MNO", 6.5);
         d.Text(24, 75.5, "PQR", 6.5);
         d.Text(24, 75.5, "P", 8);
         d.Text(700, 20, "STU", 6.5, true, 30);
         // Eighteen glyphs take about 70 points, so this text starts off the page and ends on it.
         // It must still be written, unlike the text at -200 in the second test.
         d.Text(-40, 300, "NEAR THE LEFT EDGE", 6.5);
         d.Text(800, 590, "PAST THE RIGHT EDGE", 6.5);
         d.ShowPage();
     }},
    {"a page of rules only, then a page of text; rules drawn after the last page shown",
     [](PageDrawer& d) {
         d.Rule(24, 46, 817.8898, 0.8);
         d.Upright(100, 46, 300);
         d.ShowPage();
         d.Rule(24, 300, 400, 0.3);
         d.ShowPage();
         Title(d, 3);
         d.Rule(24, 400, 817.8898, 0.8);
         d.ShowPage();
         // No ShowPage follows, so what becomes of this rule is decided by what cairo does with
         // it.
         d.Rule(24, 500, 817.8898, 0.8);
     }},
    {"drawing after the last page shown",
     [](PageDrawer& d) {
         Title(d, 1);
         d.ShowPage();
         Title(d, 2);
     }},
    {"no drawing at all", [](PageDrawer&) {}},
};

TEST(PageDrawer, WritesTheFileCairoWrites) {
    std::setlocale(LC_ALL, "C.UTF-8");
    const std::string font = FontFile();
    for (const Drawing& drawing : Drawings) {
        SCOPED_TRACE(drawing.what);
        const auto own = OwnPdfPages(Width, Height, "Pilot logbook", font);
        drawing.draw(*own);
        const auto cairo = CairoPdfPages(Width, Height, "Pilot logbook", font);
        drawing.draw(*cairo);
        const std::string a = WithoutDate(own->Finish()), b = WithoutDate(cairo->Finish());
        // Two empty results would compare equal, so each file must first have some length.
        EXPECT_GT(a.size(), 500u);
        // A plain comparison keeps whole PDFs out of the failure message. If one file is the
        // beginning of the other, the offset is the length of the shorter.
        EXPECT_TRUE(a == b) << "the files part at byte "
                            << std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin();
    }
}

TEST(PageDrawer, LeavesToCairoWhatItDoesNotWriteItself) {
    std::setlocale(LC_ALL, "C.UTF-8");
    const std::string font = FontFile();
    const std::pair<const char*, std::function<void(PageDrawer&)>> texts[] = {
        {"a letter outside WinAnsi", [](PageDrawer& d) { d.Text(24, 60, "\xce\xa9MEGA", 6.5); }},
        {"a line of a box",
         [](PageDrawer& d) {
             // The literal is split because a hex escape takes every hex digit after it: written
             // together, \x80B would be read as one number. The next two cases are split for the
             // same reason.
             d.Text(24, 60,
                    "A\xe2\x94\x80"
                    "B",
                    6.5);
         }},
        {"a no-break space",
         [](PageDrawer& d) {
             d.Text(24, 60,
                    "A\xc2\xa0"
                    "B",
                    6.5);
         }},
        {"a soft hyphen",
         [](PageDrawer& d) {
             d.Text(24, 60,
                    "A\xc2\xad"
                    "B",
                    6.5);
         }},
        {"a control character", [](PageDrawer& d) { d.Text(24, 60, "A\tB", 6.5); }},
        {"bytes that are not UTF-8", [](PageDrawer& d) { d.Text(24, 60, "\xff", 6.5); }},
        {"a glyph far off the page", [](PageDrawer& d) { d.Text(-200, 60, "FAR", 6.5); }},
        {"a glyph far below it", [](PageDrawer& d) { d.Text(24, 700, "FAR", 6.5); }},
    };
    for (const auto& [what, draw] : texts) {
        SCOPED_TRACE(what);
        const auto own = OwnPdfPages(Width, Height, "Pilot logbook", font);
        // The title is plain text and stands outside EXPECT_THROW, so the exception has to come
        // from the text under test, on a drawer already in use.
        Title(*own, 1);
        EXPECT_THROW(draw(*own), NotPlainText);
    }
}

}  // namespace
}  // namespace air::ledger
