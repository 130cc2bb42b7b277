// The bytes that bring a terminal from the screen it shows to the screen the
// program holds. It remembers what the terminal shows (cells, cursor
// position, colours and attributes in force, character set, cursor look),
// sends only the cells that look different, moves the cursor the shortest
// way the terminal offers, and changes only the attributes that differ, so
// a typed character costs its colours, its glyph and no more. It never
// writes to the terminal itself: the console sends what Frame returns.
//
// Glyphs go out as UTF-8, or, when the locale's character set is not UTF-8,
// as the terminal's line-drawing set (terminfo acsc) for lines, blocks and
// shades and as ASCII stand-ins for everything else; a full block the set
// lacks is a blank in reverse video, which looks the same.
//
// The cursor after a write in the last column is not known: terminals with
// automatic margins either wrap at once or hold the wrap pending, and a
// relative move from there lands differently on each.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "platform/text_screen.h"

namespace air {

// A terminfo string of the terminal set up with setupterm(), without its
// padding ("$<5>": no terminal we draw on needs it); empty when it has none.
std::string TerminfoString(const char* name);

// The terminfo strings the painter uses, padding removed; empty when the
// terminal lacks one.
struct TerminalCaps {
    std::string cup, hpa, vpa, cuf, cuf1, cub, cub1, cuu1, cud1, cr, ind;
    std::string ich, ich1, smir, rmir;
    std::string clear, sgr0, bold, blink, rev, setaf, setab;
    std::string civis, cnorm, cvvis, ss, se;
    std::string smacs, rmacs, acsc, smam, rmam;
    int colors = 0;
    bool autoMargins = false;     // am
    bool newlineGlitch = false;   // xenl: the last column can be written safely
    bool backColorErase = false;  // bce
    bool utf8 = true;

    // Read from the terminal set up with setupterm().
    static TerminalCaps FromTerminfo(bool utf8);
};

// How the cursor looks on the terminal; the shown ones carry their DECSCUSR
// numbers.
enum class CursorLook { Unknown = -2, Hidden = -1, BlinkingBlock = 1, SteadyBlock = 2, Underline = 3 };

// The look of the model's cursor (see terminal_console.h).
CursorLook LookOf(const TextScreen& screen);

class Painter {
public:
    explicit Painter(TerminalCaps caps);

    // The terminal's size; the screen is drawn at its top left.
    void SetSize(int rows, int cols);
    // The terminal's content and state are unknown (at the start, after a
    // resize or a suspension): the next Frame clears it and draws it all.
    void Invalidate();

    // The bytes that make the terminal show `screen`, cursor included.
    std::string Frame(const TextScreen& screen);
    // The same when no cell changed since the last Frame: only the cursor.
    std::string CursorOnly(const TextScreen& screen);

    // A glyph as this terminal is sent it (UTF-8, or ACS or ASCII).
    std::string GlyphBytes(std::uint8_t ch);
    const TerminalCaps& Caps() const { return caps_; }

private:
    struct Style {
        int fg = -1, bg = -1;  // terminal colour numbers, -1 unknown
        bool bold = false, blink = false, rev = false;
        bool known = false;
    };
    Style StyleFor(const Cell& cell) const;
    void SetStyle(std::string& out, const Style& want);
    void MoveTo(std::string& out, int row, int col);  // from 0
    void PutCell(std::string& out, int row, int col, const Cell& cell);
    bool CanInsertLast() const;
    void PutLastByInsert(std::string& out, const TextScreen& screen, int row);
    void PutGlyph(std::string& out, const Cell& cell);
    void RewriteGap(std::string& out, const TextScreen& screen, int row, int col);
    void SetCharset(std::string& out, bool acs);
    bool SgrLeavesAcs() const;
    bool Alike(const Cell& a, const Cell& b) const;
    void SetCursor(std::string& out, const TextScreen& screen);
    // tiparm of one of caps_' strings with one parameter (b left out) or two.
    static constexpr int NoSecond = INT_MIN;
    const std::string& Param(const std::string& cap, int a, int b = NoSecond);

    TerminalCaps caps_;
    std::array<char, 128> acsMap_{};  // vt100 line-drawing letter -> terminal's, 0 when absent
    std::array<std::string, 256> glyphs_;
    std::array<bool, 256> glyphAcs_{};
    std::array<bool, 256> glyphReverse_{};  // drawn as a blank in reverse video

    int rows_ = TextScreen::Rows, cols_ = TextScreen::Cols;
    std::array<Cell, TextScreen::Rows * TextScreen::Cols> shown_{};
    bool valid_ = false;
    int curRow_ = -1, curCol_ = -1;  // -1: not known
    Style style_;
    int acsOn_ = -1;  // -1 not known, 0 off, 1 on
    CursorLook look_ = CursorLook::Unknown;
    std::map<std::tuple<const std::string*, int, int>, std::string> params_;
    std::string uncached_;
};

}  // namespace air
