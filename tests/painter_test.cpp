// The painter: what it sends to bring a terminal (here one with xterm's
// strings) from one screen to the next. A change costs its attributes, its
// glyphs and the shortest cursor move, and nothing is reset after it; a
// terminal without UTF-8 gets the line-drawing set and ASCII.
#include "platform/terminal/painter.h"

#include <gtest/gtest.h>

#include <clocale>

#include "column_layout.h"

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

TEST(Painter, WithoutUtf8LinesBlocksAndShadesUseTheLineDrawingSet) {
    Painter p(Xterm(false));
    TextScreen s;
    p.Frame(s);
    s.Locate(1, 1);
    s.Print(Cp437("╔═╗▒█é"));
    // xterm's set has no block: "#" stands in.
    EXPECT_EQ(p.Frame(s), "\x1b(0lqka\x1b(B#e");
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

}  // namespace
}  // namespace air
