// PRINT-style writing onto the cell model. The one subtle rule is the
// pending cursor after column 80: it lets a full-width bar be followed by a
// line end that moves down one row, and lets row 25 be filled to its last
// cell without the screen scrolling.
#include "platform/text_screen.h"

#include <algorithm>

#include "cp437.h"

namespace air {

TextScreen::TextScreen() { Clear(); }

// The clamps saturate: a foreground of 40 becomes 31, bright white blinking (15 + 16). They also
// keep both values within a byte, so the casts made when a cell is filled lose nothing.
void TextScreen::SetColor(int fg, int bg) {
    fg_ = std::clamp(fg, 0, 31);
    bg_ = std::clamp(bg, 0, 7);
}

void TextScreen::Locate(int row, int col) {
    row_ = std::clamp(row, 1, Rows);
    col_ = std::clamp(col, 1, Cols);
    pending_ = false;
}

void TextScreen::SetCursorShape(int firstScanLine, int lastScanLine) {
    scanFirst_ = firstScanLine;
    scanLast_ = lastScanLine;
}

// Rows 2 to 25 move up one and the freed bottom row takes the current colours. The ranges overlap,
// which std::copy allows when copying towards the front. The cursor stays put; NewLine sets it.
void TextScreen::ScrollUp() {
    std::copy(cells_.begin() + Cols, cells_.end(), cells_.begin());
    Cell blank{' ', static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)};
    std::fill(cells_.end() - Cols, cells_.end(), blank);
    ++version_;
}

void TextScreen::NewLine() {
    pending_ = false;
    col_ = 1;
    if (row_ == Rows) {
        ScrollUp();
    } else {
        ++row_;
    }
}

void TextScreen::Put(std::uint8_t byte) {
    switch (byte) {
    case 28:  // right
        // While pending, col_ is still 80, so the test below alone would leave the cursor stuck.
        // Moving right wraps to column 1 of the next row instead, scrolling on row 25.
        if (pending_) {
            NewLine();
        } else if (col_ < Cols) {
            ++col_;
        }
        return;
    case 29:  // left
        pending_ = false;
        if (col_ > 1) --col_;
        return;
    case 30:  // up
        pending_ = false;
        if (row_ > 1) --row_;
        return;
    case 31:  // down
        pending_ = false;
        if (row_ < Rows) ++row_;
        return;
    default: break;
    }
    PutGlyph(byte);
}

// With the cursor at row 25, column 80, one glyph fills that cell and only sets pending_; the next
// scrolls through NewLine and lands in row 25, column 1.
void TextScreen::PutGlyph(std::uint8_t byte) {
    if (pending_) NewLine();
    CellAt(row_, col_) = Cell{byte, static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)};
    ++version_;
    if (col_ == Cols) {
        pending_ = true;
    } else {
        ++col_;
    }
}

void TextScreen::Print(std::string_view bytes) {
    for (char b : bytes) Put(static_cast<std::uint8_t>(b));
}

void TextScreen::PrintGlyphs(std::string_view bytes) {
    for (char b : bytes) PutGlyph(static_cast<std::uint8_t>(b));
}

void TextScreen::EndLine() { NewLine(); }

void TextScreen::Clear() {
    Cell blank{' ', static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)};
    cells_.fill(blank);
    row_ = 1;
    col_ = 1;
    pending_ = false;
    ++version_;
}

std::uint8_t TextScreen::CharAt(int row, int col) const { return At(row, col).ch; }

// Cells lie row by row: row 2, column 1 is index 80. An out-of-range position reads the nearest
// edge cell, so the index stays inside the array.
const Cell& TextScreen::At(int row, int col) const {
    row = std::clamp(row, 1, Rows);
    col = std::clamp(col, 1, Cols);
    return cells_[static_cast<std::size_t>((row - 1) * Cols + (col - 1))];
}

Cell& TextScreen::CellAt(int row, int col) {
    row = std::clamp(row, 1, Rows);
    col = std::clamp(col, 1, Cols);
    return cells_[static_cast<std::size_t>((row - 1) * Cols + (col - 1))];
}

void TextScreen::SetCell(int row, int col, const Cell& cell) {
    Cell& c = CellAt(row, col);
    // An equal cell leaves the version alone, so a renderer can skip it; PutGlyph counts a write
    // even when the cell ends up the same.
    if (c == cell) return;
    c = cell;
    ++version_;
}

std::string TextScreen::RowBytes(int row) const {
    std::string s;
    for (int c = 1; c <= Cols; ++c) s.push_back(static_cast<char>(CharAt(row, c)));
    return s;
}

std::string TextScreen::RowText(int row) const { return Cp437ToUtf8(RowBytes(row)); }

std::string TextScreen::DumpText() const {
    std::string out;
    for (int r = 1; r <= Rows; ++r) {
        out += RowText(r);
        out += '\n';
    }
    return out;
}

char TextScreen::ColorCode(const Cell& c) {
    for (const ColorPair& p : ColorPairs)
        if (c.fg == p.fg && c.bg == p.bg) return p.code;
    return '?';
}

std::string TextScreen::DumpColors() const {
    std::string out;
    for (int r = 1; r <= Rows; ++r) {
        for (int c = 1; c <= Cols; ++c) out.push_back(ColorCode(At(r, c)));
        out += '\n';
    }
    return out;
}

}  // namespace air
