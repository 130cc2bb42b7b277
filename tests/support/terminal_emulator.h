// A small terminal for the painter's tests: it takes the bytes a program
// sends and keeps the characters and the cursor a screen of that kind would
// show. It knows the ECMA-48 and DEC sequences of xterm-like terminals
// (cursor moves, insertion, clearing, the line-drawing set, the cursor's
// visibility; attributes are read and ignored) and the two ways automatic
// margins behave: a wrap held pending after the last column (xenl, xterm)
// or a wrap at once, which scrolls from the last cell (ansi).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace air::test {

class TerminalEmulator {
public:
    // `pendingWrap`: xterm's behaviour; false: the old one that wraps at once.
    TerminalEmulator(int rows, int cols, bool pendingWrap);

    void Feed(std::string_view bytes);

    // Row and column from 0; the glyph as UTF-8 (line-drawing letters as
    // their glyphs).
    std::string At(int row, int col) const;
    std::string RowText(int row) const;
    int Row() const { return row_; }
    int Col() const { return col_; }
    bool CursorVisible() const { return visible_; }
    // Lines that scrolled off the top.
    int Scrolled() const { return scrolled_; }

private:
    void Print(char32_t ch);
    void Control(char c);
    void Csi(std::string_view params, char final, bool privateMode);
    void LineFeed();
    void Clamp();

    int rows_, cols_;
    bool pendingWrap_;
    std::vector<std::vector<char32_t>> cells_;
    int row_ = 0, col_ = 0;
    bool wrapPending_ = false;
    bool autoMargins_ = true;
    bool insert_ = false;
    bool visible_ = true;
    bool lineDrawing_ = false;  // G0 is the line-drawing set
    bool shiftOut_ = false;     // SO: G1 (the line-drawing set) in use
    int scrolled_ = 0;
    std::string pending_;  // an incomplete sequence or UTF-8 character
};

}  // namespace air::test
