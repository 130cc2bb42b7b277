// Where every character of a printer stream lands on paper, worked out the
// way an Epson-compatible 80-column printer would print it: pages, rows,
// horizontal positions and print modes, without drawing anything. The PDF
// renderer only draws what this pass decided, so the layout can be checked
// byte for byte in tests without cairo.
//
// Geometry is in the printer's own units: rows of 1/6 inch on a form of 66
// rows (11 inches), horizontal positions in 1/120 inch on a line of 960
// (8 inches, 80 characters at 10 per inch). A character is 12 units wide in
// normal print, 7 condensed (17.14 per inch), 24 double width (5 per inch)
// and 14 condensed double width (8.57 per inch).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace air::ledger {

inline constexpr int UnitsPerInch = 120;
inline constexpr int LineUnits = 960;  // the carriage: 8 inches
inline constexpr int FormRows = 66;    // the form: 11 inches at 6 lines per inch
inline constexpr int RowsPerInch = 6;
// The most a printer stream is taken to hold: a 15-page listing of airbook
// is some 150 KB, so more than this is no printout of these programs, and
// such a file is refused before it is read rather than laid out in memory.
inline constexpr std::size_t MaxStreamBytes = 32u << 20;

struct PrintStyle {
    bool condensed = false;
    bool doubleWidth = false;
    bool italic = false;
    bool operator==(const PrintStyle&) const = default;
};

// The width of one character in 1/120 inch.
int CharacterPitch(const PrintStyle& style);

// Characters printed side by side in one style: page and row from 1, x from
// the left end of the line in 1/120 inch, text in CP437 bytes.
struct TextRun {
    int page = 1;
    int row = 1;
    int x = 0;
    PrintStyle style;
    std::string text;
    int Pitch() const { return CharacterPitch(style); }
    int Width() const { return Pitch() * static_cast<int>(text.size()); }
};

struct PrintLayout {
    int pages = 0;                   // sheets, empty ones included
    std::vector<TextRun> runs;       // in the order they were printed
    std::size_t skippedBytes = 0;    // bytes this printer does not understand
    std::size_t firstSkippedAt = 0;  // offset of the first of them
    int wrappedLines = 0;            // lines longer than the carriage, continued below
};

// Lays out a whole stream. Control codes are understood in both forms, plain
// (0x00-0x1F) and with bit 7 set (0x80-0x9F): ESC @ resets the print modes,
// ESC 4 / ESC 5 switch italic on and off, SO double width to the end of the
// line (cancelled by DC4, LF or FF), SI and DC2 switch condensed on and off,
// CR returns the carriage, LF starts the next row at the left end, FF ejects
// the sheet, HT moves to the next tab stop (every 8 columns of 10 per inch,
// as ESC @ sets them; none past the right end), VT feeds a line as LF does
// (no vertical tabs are ever set) and BS moves one character back. A form feed always ends a page, even an empty one;
// what follows the last form feed is a page only when something is printed on it. Rows beyond the form's 66 continue on
// the next sheet; a character that would pass the right end of the carriage goes to the start of the next row. Every
// other control byte, and an ESC with a command other than @ 4 5 (command byte included), is skipped and counted.
PrintLayout LayOutStream(std::string_view bytes);

// One line per run, for tests and for looking at a stream by hand:
// "p1 r7 x0 w938 condensed |text|" (the text in UTF-8).
std::string DumpLayout(const PrintLayout& layout);

}  // namespace air::ledger
