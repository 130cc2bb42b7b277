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

// The colour pairs of the two programs, named by what they show. Each has a
// letter that stands for it in a colour dump, so a golden screen reads as
// roles rather than numbers. Foregrounds 0-15, +16 blinks; backgrounds 0-7
// (1 blue, 4 red, 7 grey).
enum class ColorRole {
    Normal,      // the grid's lines and every screen's plain text: grey on black
    Bar,         // heading, label and key bars, dialog frames, airtitle's fields: black on grey
    Prompt,      // prompts, typed text, chosen items, fresh sums: bright white on blue
    Status,      // the blinking status texts and airtitle's error line: black on grey
    Hint,        // the dialog's blinking "<?> = toggle on/off": blue on grey
    Error,       // airbook's "DOS ERROR #" line: blinking bright white on black
    NotesFrame,  // airtitle's notes frame: grey on red
};

struct ColorPair {
    int fg = 7;
    int bg = 0;
    char code = '.';  // its letter in a colour dump
};

// clang-format off
inline constexpr ColorPair ColorPairs[] = {
    {7, 0, '.'},   // Normal
    {0, 7, 'H'},   // Bar
    {15, 1, 'P'},  // Prompt
    {16, 7, 'B'},  // Status
    {17, 7, 'b'},  // Hint
    {31, 0, 'E'},  // Error
    {7, 4, 'R'},   // NotesFrame
};
// clang-format on

constexpr const ColorPair& PairOf(ColorRole role) { return ColorPairs[static_cast<int>(role)]; }

class TextScreen {
public:
    static constexpr int Rows = 25;
    static constexpr int Cols = 80;

    TextScreen();

    // Colours used by every following write and by Clear.
    void SetColor(int fg, int bg);
    void SetColor(ColorRole role) { SetColor(PairOf(role).fg, PairOf(role).bg); }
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
    std::string RowText(int row) const;   // one row, as UTF-8 glyphs
    std::string RowBytes(int row) const;  // one row, as CP437 bytes

    // One printable character per colour pair, for readable golden files:
    // the letter of its role in ColorPairs; any other pair is '?'.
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
