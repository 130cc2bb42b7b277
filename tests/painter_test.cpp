// The painter: what it sends to bring a terminal (here one with xterm's
// strings) from one screen to the next. A change costs its attributes, its
// glyphs and the shortest cursor move, and nothing is reset after it; a
// terminal without UTF-8 gets the line-drawing set and ASCII.
#include "platform/terminal/painter.h"

#include <gtest/gtest.h>

#include <clocale>

#include "column_layout.h"
#include "cp437.h"
#include "support/terminal_emulator.h"

// Last: it defines a macro for every terminfo capability name.
#include <term.h>

namespace air {
namespace {

TerminalCaps Xterm(bool utf8 = true) {
    TerminalCaps c;
    c.cup = "\x1b[%i%p1%d;%p2%dH";
    c.hpa = "\x1b[%i%p1%dG";
    c.vpa = "\x1b[%i%p1%dd";
    c.cuf = "\x1b[%p1%dC";
    c.cuf1 = "\x1b[C";
    c.cub = "\x1b[%p1%dD";
    c.cub1 = "\b";
    c.cuu1 = "\x1b[A";
    c.cud1 = "\n";
    c.ind = "\n";
    c.ich = "\x1b[%p1%d@";
    c.smir = "\x1b[4h";
    c.rmir = "\x1b[4l";
    c.cr = "\r";
    c.clear = "\x1b[H\x1b[2J";
    c.sgr0 = "\x1b(B\x1b[m";
    c.bold = "\x1b[1m";
    c.blink = "\x1b[5m";
    c.rev = "\x1b[7m";
    c.setaf = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
    c.setab = "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
    c.civis = "\x1b[?25l";
    c.cnorm = "\x1b[?12l\x1b[?25h";
    c.ss = "\x1b[%p1%d q";
    c.se = "\x1b[2 q";
    c.smacs = "\x1b(0";
    c.rmacs = "\x1b(B";
    c.acsc = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
    c.colors = 256;
    c.autoMargins = c.newlineGlitch = c.backColorErase = true;
    c.utf8 = utf8;
    return c;
}

// A year prompt's field: four shaded cells in bright white on blue.
TextScreen Prompt() {
    TextScreen s;
    s.SetColor(15, 1);
    s.Locate(3, 1);
    s.Print(Cp437(" INPUT YEAR:  ▒▒▒▒\x1d\x1d\x1d\x1d"));
    return s;
}

TEST(Painter, EachChangeCostsItsGlyphItsAttributesAndTheShortestMove) {
    // The program runs in the user's locale; a UTF-8 one here, so that the
    // glyphs' widths are known.
    ASSERT_TRUE(std::setlocale(LC_CTYPE, "C.UTF-8") || std::setlocale(LC_CTYPE, "C.utf8"));
    Painter p(Xterm());
    TextScreen s = Prompt();
    const std::string first = p.Frame(s);
    EXPECT_NE(first.find("\x1b[H\x1b[2J"), std::string::npos);  // a full repaint starts clean
    EXPECT_EQ(p.Frame(s), "");                                  // nothing changed, nothing sent

    struct Step {
        const char* what;
        void (*change)(TextScreen&);
        const char* bytes;
    };
    // clang-format off
    const Step steps[] = {
        {"a typed character (the colours are already the prompt's)", [](TextScreen& t) { t.Print("1"); }, "1"},
        {"another", [](TextScreen& t) { t.Print("9"); }, "9"},
        {"Backspace puts the shade back",
         [](TextScreen& t) {
             t.SetCell(3, 16, Cell{0xB1, 15, 1});
             t.Locate(3, 16);
         },
         "\b\xe2\x96\x92\b"},
        {"a cursor move", [](TextScreen& t) { t.Locate(3, 17); }, "\x1b[C"},
        {"a far cursor move", [](TextScreen& t) { t.Locate(20, 40); }, "\x1b[20;40H"},
        {"one row down", [](TextScreen& t) { t.Locate(21, 40); }, "\n"},
        {"text in other colours",
         [](TextScreen& t) {
             t.SetColor(0, 7);
             t.Print("ab");
         },
         "\x1b[30m\x1b[47mab"},
        {"blinking on", [](TextScreen& t) { t.SetColor(16, 7), t.Print("c"); }, "\x1b[5mc"},
        {"blinking off needs a reset",
         [](TextScreen& t) {
             t.SetColor(0, 7);
             t.Print("d");
         },
         "\x1b(B\x1b[m\x1b[30m\x1b[47md"},
        {"the cursor's look", [](TextScreen& t) { t.SetCursorShape(1, 11); }, "\x1b[2 q"},
        {"hidden", [](TextScreen& t) { t.ShowCursor(false); }, "\x1b[?25l"},
    };
    // clang-format on
    for (const Step& step : steps) {
        step.change(s);
        EXPECT_EQ(p.Frame(s), step.bytes) << step.what;
    }
}

// A string whose bytes depend on an earlier use (one of tiparm's static
// variables: here the colour before, sent ahead of the new one) is worked
// out at each use; the others once for each set of numbers.
TEST(Painter, AColourStringThatRemembersIsWorkedOutAtEachUse) {
    ASSERT_TRUE(std::setlocale(LC_CTYPE, "C.UTF-8") || std::setlocale(LC_CTYPE, "C.utf8"));
    TerminalCaps caps = Xterm();
    caps.setaf = "\x1b[%gA%d;3%p1%d%p1%PAm";
    Painter p(caps);
    TextScreen s;
    p.Frame(s);
    std::string frames;
    for (const int dos : {4, 2, 4}) {  // red (1), green (2), red again
        s.SetColor(dos, 0);
        s.Print("x");
        frames += p.Frame(s);
    }
    EXPECT_NE(frames.find("\x1b[1;32mx"), std::string::npos) << frames;
    EXPECT_NE(frames.find("\x1b[2;31mx"), std::string::npos) << frames;
}

// A cursor move is the terminal's string with its numbers as tiparm makes
// it, whichever way the string is written (the plain ANSI forms are worked
// out without tiparm, the others by it).
TEST(Painter, ACursorMoveIsTheTerminalsStringAsTiparmMakesIt) {
    ASSERT_TRUE(std::setlocale(LC_CTYPE, "C.UTF-8") || std::setlocale(LC_CTYPE, "C.utf8"));
    const char* const strings[] = {"\x1b[%i%p1%d;%p2%dH", "\x1b[%p1%d;%p2%dH",           "\x1b[%i%p2%d;%p1%dR",
                                   "%%%p1%d%i%p2%d!",     "\x1b=%p1%' '%+%c%p2%' '%+%c", "\x1b[%i%p1%02d;%p2%03dH"};
    for (const char* cup : strings) {
        SCOPED_TRACE(cup);
        TerminalCaps caps = Xterm();
        caps.cup = cup;  // the only move it has
        caps.hpa = caps.vpa = caps.cuf = caps.cub = caps.cuf1 = caps.cub1 = caps.cuu1 = caps.cud1 = caps.cr = "";
        Painter p(caps);
        TextScreen s;
        p.Frame(s);
        for (const auto& [row, col] : {std::pair{3, 17}, {12, 1}, {25, 70}, {1, 80}}) {
            s.Locate(row, col);
            s.Print("x");
            const std::string want = tiparm(cup, row - 1, col - 1);
            EXPECT_EQ(p.Frame(s).substr(0, want.size() + 1), want + "x") << row << "," << col;
        }
    }
}

TEST(Painter, WithoutUtf8LinesBlocksAndShadesUseTheLineDrawingSet) {
    Painter p(Xterm(false));
    TextScreen s;
    p.Frame(s);
    s.Locate(1, 1);
    s.Print(Cp437("╔═╗▒█é"));
    // xterm's set has no block: a blank in reverse video is one.
    EXPECT_EQ(p.Frame(s), "\x1b(0lqka\x1b[7m\x1b(B \x1b(B\x1b[m\x1b[37m\x1b[40me");
    // A terminal without a line-drawing set gets ASCII for them too.
    TerminalCaps plain = Xterm(false);
    plain.smacs.clear();
    plain.rmacs.clear();
    Painter ascii(plain);
    TextScreen t;
    ascii.Frame(t);
    t.Print(Cp437("╔═╗▒│é"));
    const std::string bytes = ascii.Frame(t);
    EXPECT_EQ(bytes, "+-+#|e");
}

// The emulator shows what the model holds: every glyph and the cursor.
void ExpectShown(const test::TerminalEmulator& term, const TextScreen& s, const std::string& what) {
    for (int r = 0; r < TextScreen::Rows; ++r) {
        std::string want;
        for (int c = 1; c <= TextScreen::Cols; ++c) AppendUtf8(want, Cp437Glyph(s.At(r + 1, c).ch));
        EXPECT_EQ(term.RowText(r), want) << what << ", row " << r + 1;
    }
    EXPECT_EQ(term.Scrolled(), 0) << what;
    EXPECT_EQ(term.CursorVisible(), s.CursorVisible()) << what;
    if (s.CursorVisible()) {
        EXPECT_EQ(term.Row(), s.Row() - 1) << what;
        EXPECT_EQ(term.Col(), s.Col() - 1) << what;
    }
}

// After a write in the last column the terminal holds its wrap pending (or
// has wrapped): the cursor is not where counting says, and a move back along
// the same row must not be made relative to a guess.
TEST(Painter, AfterTheLastColumnMovesOnTheSameRowLandWhereMeant) {
    ASSERT_TRUE(std::setlocale(LC_CTYPE, "C.UTF-8") || std::setlocale(LC_CTYPE, "C.utf8"));
    struct Case {
        int cursorCol;  // where the cursor goes after column 80 of row 10 is written
        int typedCol;   // where the next frame writes on the same row
    };
    const Case cases[] = {{79, 78}, {78, 77}, {77, 76}, {1, 2}, {40, 39}};
    for (const Case& c : cases) {
        const std::string what = "cursor to column " + std::to_string(c.cursorCol);
        Painter p(Xterm());
        test::TerminalEmulator term(25, 80, true);
        TextScreen s;
        term.Feed(p.Frame(s));
        s.SetCell(10, 80, Cell{'Z', 14, 1});
        s.Locate(10, c.cursorCol);
        term.Feed(p.Frame(s));
        ExpectShown(term, s, what);
        s.SetCell(10, c.typedCol, Cell{'y', 15, 1});
        term.Feed(p.Frame(s));
        ExpectShown(term, s, what + ", then a cell to its left");
    }
}

// ansi: automatic margins that wrap at once and cannot be turned off. The
// last cell is still drawn, without scrolling the screen.
TEST(Painter, TheLastCellOfATerminalThatWrapsAtOnce) {
    ASSERT_TRUE(std::setlocale(LC_CTYPE, "C.UTF-8") || std::setlocale(LC_CTYPE, "C.utf8"));
    TerminalCaps ansi = Xterm();
    ansi.newlineGlitch = false;
    ansi.backColorErase = false;
    ansi.smam.clear();
    ansi.rmam.clear();
    struct Case {
        const char* what;
        bool insertMode;  // ich absent: insert mode instead
    };
    for (const Case& c : {Case{"ich", false}, Case{"insert mode", true}}) {
        TerminalCaps caps = ansi;
        if (c.insertMode) caps.ich.clear();
        Painter p(caps);
        test::TerminalEmulator term(25, 80, false);
        TextScreen s;
        s.Locate(1, 1);
        s.Print("top");
        s.SetCell(25, 79, Cell{'Y', 7, 1});
        s.SetCell(25, 80, Cell{'Z', 15, 1});
        s.Locate(1, 4);
        term.Feed(p.Frame(s));
        ExpectShown(term, s, c.what);
        // Only the last cell changes, then only the one before it.
        s.SetCell(25, 80, Cell{'W', 15, 1});
        term.Feed(p.Frame(s));
        ExpectShown(term, s, std::string(c.what) + ", last cell again");
        s.SetCell(25, 79, Cell{'V', 15, 1});
        term.Feed(p.Frame(s));
        ExpectShown(term, s, std::string(c.what) + ", the cell before it");
    }
}

// A type whose cvvis only changes the cursor's look (screen's) still gets
// the cursor shown after it was hidden: cnorm first, then the look.
TEST(Painter, AHiddenCursorComesBackOnEveryType) {
    TerminalCaps screen = Xterm();
    screen.ss.clear();
    screen.se.clear();
    screen.cnorm = "\x1b[34h\x1b[?25h";
    screen.cvvis = "\x1b[34l";
    TerminalCaps plain = screen;
    plain.cvvis.clear();
    struct Case {
        const char* what;
        TerminalCaps caps;
        const char* shown;  // bytes that bring the hidden cursor back as a steady block
    };
    const Case cases[] = {
        {"screen", screen, "\x1b[34h\x1b[?25h\x1b[34l"},
        {"no cvvis", plain, "\x1b[34h\x1b[?25h"},
        {"xterm", Xterm(), "\x1b[?12l\x1b[?25h\x1b[2 q"},
    };
    for (const Case& c : cases) {
        Painter p(c.caps);
        test::TerminalEmulator term(25, 80, true);
        TextScreen s;
        s.ShowCursor(false);
        term.Feed(p.Frame(s));
        EXPECT_FALSE(term.CursorVisible()) << c.what;
        s.ShowCursor(true);
        s.SetCursorShape(1, 11);
        const std::string bytes = p.Frame(s);
        term.Feed(bytes);
        EXPECT_EQ(bytes, c.shown) << c.what;
        EXPECT_TRUE(term.CursorVisible()) << c.what;
    }
}

}  // namespace
}  // namespace air
