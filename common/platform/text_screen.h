// The 80x25 text screen the programs believe they own: a plain value of
// cells (a CP437 byte and a colour pair) with a cursor, written the way the
// PC BASIC PRINT statement wrote it. The programs read cells back (separator
// skipping, the titles screen's read-back), so this model, not the terminal,
// is the truth; backends only render it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace air {

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t fg = 7;  // 0-15, +16 blinks
    std::uint8_t bg = 0;  // 0-7
    bool operator==(const Cell&) const = default;
};

class TextScreen {
public:
    static constexpr int Rows = 25;
    static constexpr int Cols = 80;

    TextScreen();

    // Colours used by every following write and by Clear.
    void SetColor(int fg, int bg);
    int Foreground() const { return fg_; }
    int Background() const { return bg_; }

    // Cursor, rows and columns from 1. Out-of-range values are clamped.
    void Locate(int row, int col);
    int Row() const { return row_; }
    int Col() const { return col_; }

    void ShowCursor(bool visible) { cursorVisible_ = visible; }
    void SetCursorShape(int firstScanLine, int lastScanLine);
    bool CursorVisible() const { return cursorVisible_; }
    int CursorFirstScan() const { return scanFirst_; }
    int CursorLastScan() const { return scanLast_; }

    // PRINT without a line end. Bytes 28-31 move the cursor right, left, up,
    // down without showing anything; every other byte is shown as its glyph.
    // A byte written in column 80 leaves the cursor pending at the end of the
    // row: the next byte or line end moves down first (scrolling only when
    // that happens on row 25), so the last cell of row 25 is written without
    // scrolling.
    void Print(std::string_view bytes);
    void Put(std::uint8_t byte);
    // Like Print, but bytes 28-31 too are shown as their glyphs: for text
    // that comes from a file (titles, names, log lines), which must show as
    // it is stored and never move the cursor.
    void PrintGlyphs(std::string_view bytes);
    // PRINT's line end: column 1 of the next row, scrolling below row 25.
    void EndLine();

    // Fill with blanks in the current colours, cursor to row 1, column 1.
    void Clear();

    std::uint8_t CharAt(int row, int col) const;
    const Cell& At(int row, int col) const;
    // Puts a whole cell back as it was (a line input taking back what it
    // typed over). Cells change only through this class, so every change is
    // counted in Version().
    void SetCell(int row, int col, const Cell& cell);

    // Whether both screens hold the same characters in the same colours.
    bool SameCells(const TextScreen& other) const { return cells_ == other.cells_; }

    // Everything a backend needs to know changed: bumped on every change of a
    // cell, so a renderer can skip an unchanged screen.
    std::uint64_t Version() const { return version_; }

    // Text dump: 25 lines of 80 UTF-8 glyphs. Colour dump: 25 lines of 80
    // characters, one per cell, from ColorCode.
    std::string DumpText() const;
    std::string DumpColors() const;
    std::string RowText(int row) const;  // one row, as UTF-8 glyphs
    std::string RowBytes(int row) const; // one row, as CP437 bytes

    // One printable character per colour pair, for readable golden files:
    // the pairs this program uses get letters; anything else is '?'.
    static char ColorCode(const Cell& c);

private:
    void ScrollUp();
    void PutGlyph(std::uint8_t byte);
    void NewLine();
    Cell& CellAt(int row, int col);

    std::array<Cell, Rows * Cols> cells_{};
    int row_ = 1;
    int col_ = 1;
    bool pending_ = false;
    int fg_ = 7;
    int bg_ = 0;
    bool cursorVisible_ = true;
    int scanFirst_ = 6;
    int scanLast_ = 7;
    std::uint64_t version_ = 0;
};

}  // namespace air
