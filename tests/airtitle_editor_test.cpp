// The titles screen's editor, one key at a time: where the cursor ends up,
// which tone it gives and what a row shows afterwards. Each case runs the
// whole program on the scripted machine, moves the cursor with ordinary keys,
// presses the key under test and leaves with End; the cursor stays where End
// found it and the editor's last tone is the one just before the process
// sweep.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "airtitle/airtitle.h"
#include "support/airtitle_support.h"

namespace air::test {
namespace {

constexpr ToneEvent Click{1000, 0.051};
constexpr ToneEvent Wrap{150, 0.5};
constexpr ToneEvent EnterWrap{100, 0.1};
constexpr std::size_t SweepTones = 21;

struct Case {
    const char* what;
    std::function<void(ScriptedConsole&)> keys;
    int row, col;
    ToneEvent lastTone;
    int checkedRow = 0;         // 0: no row checked
    std::string rowBytes = {};  // columns 1 to 19 of that row, CP437
    std::string title7 = "LDG";
};

void Right(ScriptedConsole& c, int n) { Repeat(c, scan::Right, n); }
void Down(ScriptedConsole& c, int n) { Repeat(c, scan::Down, n); }

const std::string Bar = "\xB3";

TEST(AirtitleEditor, KeysMoveAndWriteAsTheTableSays) {
    // clang-format off
    const Case cases[] = {
        {"a character on the last value cell of row 24 wraps to the top",
         [](auto& c) { Down(c, 23); c.Press(ch::Tab); Right(c, 6); c.Type("9"); }, 1, 6, Wrap,
         24, "30.- RENTAL" + Bar + "      9"},
        {"Right on the last value cell goes to the next row",
         [](auto& c) { c.Press(ch::Tab); Right(c, 7); }, 2, 6, Click},
        {"Left on the first title cell stays",
         [](auto& c) { c.Extended(scan::Left); }, 1, 6, Click},
        {"Left on the first value cell goes over the bar",
         [](auto& c) { c.Press(ch::Tab).Extended(scan::Left); }, 1, 11, Click},
        {"Backspace on the first value cell blanks the title's last character",
         [](auto& c) { Down(c, 8); c.Press(ch::Tab).Press(ch::Backspace); }, 9, 11, Click,
         9, "15.- GLIDE " + Bar + "    0.0"},
        {"Backspace on the tenths blanks the units over the point",
         [](auto& c) { Down(c, 3); c.Press(ch::Tab); Right(c, 5); c.Press(ch::Backspace); }, 4, 17, Click,
         4, "10.- SEL   " + Bar + "     .0"},
        {"Backspace leaves the cursor on the cell it blanked",
         [](auto& c) { c.Type("ABC").Press(ch::Backspace).Type("X"); }, 1, 9, Click,
         1, " 7.- ABX   " + Bar + "      0"},
        {"Backspace on the first title cell changes no title",
         [](auto& c) { c.Press(ch::Backspace); }, 1, 6, Click,
         1, " 7.- LDG   " + Bar + "      0"},
        {"Tab on the last title cell of an hours row lands past the point",
         [](auto& c) { Down(c, 3); Right(c, 5); c.Press(ch::Tab); }, 4, 19, Click},
        {"Tab from a value cell goes back to the first title cell",
         [](auto& c) { c.Press(ch::Tab); Right(c, 2); c.Press(ch::Tab); }, 1, 6, Click},
        {"Enter on rows 1 to 23 goes to the next row",
         [](auto& c) { Down(c, 4); Right(c, 3); c.Press(ch::Enter); }, 6, 6, Click},
        {"Enter on row 24 goes to the top with its own tone",
         [](auto& c) { Down(c, 23); Right(c, 2); c.Press(ch::Enter); }, 1, 6, EnterWrap},
        {"Up on row 1 stays on row 1",
         [](auto& c) { Right(c, 2); c.Extended(scan::Up); }, 1, 8, Click},
        {"Down on row 24 wraps to the top",
         [](auto& c) { Down(c, 24); }, 1, 6, Wrap},
        {"Home goes to the first title cell of row 1",
         [](auto& c) { Down(c, 5); c.Press(ch::Tab).Extended(scan::Home); }, 1, 6, Click},
        {"codes 28 to 31 typed as such move the cursor",
         [](auto& c) { c.Press(31).Press(28).Press(28).Press(29).Press(30).Press(31); }, 2, 7, Click},
        {"comma and point change nothing",
         [](auto& c) { c.Type(",.,."); }, 1, 6, Click,
         1, " 7.- LDG   " + Bar + "      0"},
        {"other control codes and extended keys are ignored",
         [](auto& c) {
             for (int k : {1, 7, 10, 11, 12, 26, 127, 200, 255}) c.Press(static_cast<std::uint8_t>(k));
             c.Extended(scan::F1).Extended(scan::PgDn).Extended(scan::Del);
         },
         1, 6, Click, 1, " 7.- LDG   " + Bar + "      0"},
        {"codes 14 to 25 are written as their glyphs",
         [](auto& c) { c.Press(14).Press(25); }, 1, 8, Click,
         1, " 7.- \x0e\x19G   " + Bar + "      0"},
        {"a point in a title is stepped over",
         [](auto& c) { c.Extended(scan::Right); }, 1, 8, Click,
         1, " 7.- A.B   " + Bar + "      0", "A.B"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedMachine m;
        auto titles = DefaultTitles();
        titles[0] = c.title7;
        m.dir.Write("LOGTITLE.LGG", TitleFile("Pat Flyer", "ATP 42", titles));
        c.keys(m.console);
        m.console.Extended(scan::End);
        const RunResult r = m.Run(RunAirtitle);
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(m.console.Screen().Row(), c.row);
        EXPECT_EQ(m.console.Screen().Col(), c.col);
        EXPECT_FALSE(m.console.Screen().CursorVisible());
        const auto& tones = m.console.Tones();
        ASSERT_GT(tones.size(), SweepTones);
        EXPECT_EQ(tones[tones.size() - SweepTones - 1], c.lastTone);
        if (c.checkedRow != 0) {
            EXPECT_EQ(m.console.Screen().RowBytes(c.checkedRow).substr(0, 19), c.rowBytes);
        }
    }
}

// While editing, the cursor is shown with scan lines 2 to 10; a Backspace
// on the first title cell writes its blank just left of the area, in the
// colours of fresh typing, as the screen always did.
TEST(AirtitleEditor, CursorShapeAndBackspaceAtTheLeftEdge) {
    ScriptedMachine m;
    m.dir.Write("LOGTITLE.LGG", TitleFile("Pat Flyer", "ATP 42", DefaultTitles()));
    m.console.Press(ch::Backspace).Snapshot("editing").Extended(scan::End);
    ASSERT_TRUE(m.Run(RunAirtitle).ended);
    EXPECT_EQ(m.console.Screen().CursorFirstScan(), 2);
    EXPECT_EQ(m.console.Screen().CursorLastScan(), 10);
    EXPECT_EQ(m.console.ShotNamed("editing").colors.substr(0, 20), "....PHHHHHHHHHHHHHH.");
}

// The value field of each kind of row, from the stored total.
TEST(AirtitleEditor, ValueFieldsShowWholeCountsAndDollarsAndHoursToATenth) {
    struct Field {
        int column;
        double total;
        const char* shown;
    };
    // clang-format off
    const Field fields[] = {
        {7, 12, "     12"},        {8, 12.9, "     12"},      {9, 1234567, "1234567"},
        {10, 1234.5, " 1234.5"},   {11, 0, "    0.0"},       {12, 0.1f, "    0.1"},
        {27, 99999.9f, "99999.9"}, {26, 12.3f, "   12.3"},    {28, 99.99, "     99"},
        {30, 1200.5, "   1200"},   {10, -12.5, "  -12.5"},    {10, -0.5, "   -0.5"},
        {7, -3, "     -3"},
        // Tenths that round to ten carry into the whole part.
        {11, 2.96f, "    3.0"},    {10, 9.96, "   10.0"},     {10, -2.96, "   -3.0"},
        // Wider than the field: the last characters, as the DOS screen did.
        {10, 123456.5, "23456.5"}, {30, 12345678, "2345678"},
    };
    // clang-format on
    for (const Field& f : fields) {
        SCOPED_TRACE(f.column);
        SCOPED_TRACE(f.total);
        EXPECT_EQ(ValueField(f.column, f.total), f.shown);
    }
    EXPECT_TRUE(FieldShows(9, 1234567));
    EXPECT_TRUE(FieldShows(27, 99999.9));
    EXPECT_FALSE(FieldShows(9, 12345678));
    EXPECT_FALSE(FieldShows(27, 99999.96));  // carried to 100000.0
    EXPECT_FALSE(FieldShows(30, 12345678));
}

}  // namespace
}  // namespace air::test
