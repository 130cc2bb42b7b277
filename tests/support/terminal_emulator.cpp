// The painter tests' terminal: a byte interpreter over a grid of cells.
#include "support/terminal_emulator.h"

#include <algorithm>
#include <cstdlib>

#include "cp437.h"

namespace air::test {

namespace {

// Rebuilds the screen a terminal would show from the bytes a program sends. Feed collects bytes in
// pending_ until a character or sequence is complete, then passes it to Print, Control or Csi,
// which change the grid, the cursor and the modes. Because pending_ outlives the call, a sequence
// may be split between two calls of Feed. Tests then read the cells and the cursor back.
char32_t LineDrawingGlyph(char32_t c) {
    // The two strings pair up by position, so they must stay equally long: 'q' at index 5 becomes
    // '─'.
    static const std::u32string kFrom = U"jklmnqtuvwxa`f~0";
    static const std::u32string kTo = U"┘┐┌└┼─├┤┴┬│▒◆°·█";
    const auto pos = kFrom.find(c);
    return pos == std::u32string::npos ? c : kTo[pos];
}

// An empty field counts as 0, so "2;5" gives {2, 5}, "5;" gives {5, 0} and an empty text gives
// {0}.
std::vector<int> Numbers(std::string_view params) {
    std::vector<int> out;
    std::size_t start = 0;
    while (start <= params.size()) {
        const std::size_t end = std::min(params.find(';', start), params.size());
        out.push_back(std::atoi(std::string(params.substr(start, end - start)).c_str()));
        start = end + 1;
    }
    return out;
}

}  // namespace

TerminalEmulator::TerminalEmulator(int rows, int cols, bool pendingWrap)
    : rows_(rows), cols_(cols), pendingWrap_(pendingWrap),
      cells_(static_cast<std::size_t>(rows), std::vector<char32_t>(static_cast<std::size_t>(cols), U' ')) {}

// Row and column are not checked and must lie inside the grid.
std::string TerminalEmulator::At(int row, int col) const {
    std::string s;
    AppendUtf8(s, cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)]);
    return s;
}

std::string TerminalEmulator::RowText(int row) const {
    std::string s;
    for (int c = 0; c < cols_; ++c) s += At(row, c);
    return s;
}

// Ends each cursor move: the position is held inside the grid and a held wrap is dropped, so the
// next character lands where the cursor was put.
void TerminalEmulator::Clamp() {
    row_ = std::clamp(row_, 0, rows_ - 1);
    col_ = std::clamp(col_, 0, cols_ - 1);
    wrapPending_ = false;
}

// Keeps the column. On the last row the top line goes and a blank one is added, so the grid keeps
// its height and row_ stays.
void TerminalEmulator::LineFeed() {
    if (row_ + 1 < rows_) {
        ++row_;
        return;
    }
    cells_.erase(cells_.begin());
    cells_.emplace_back(static_cast<std::size_t>(cols_), U' ');
    ++scrolled_;
}

void TerminalEmulator::Print(char32_t ch) {
    if (lineDrawing_ || shiftOut_) ch = LineDrawingGlyph(ch);
    // A held wrap is carried out only when another character comes: with 80 columns the 80th
    // leaves the cursor at column 79, and the 81st goes to column 0 of the next row.
    if (wrapPending_ && autoMargins_) {
        col_ = 0;
        LineFeed();
    }
    wrapPending_ = false;
    // Taken after the wrap, since LineFeed may erase and add lines, which would invalidate an
    // earlier reference.
    auto& line = cells_[static_cast<std::size_t>(row_)];
    if (insert_) {
        line.insert(line.begin() + col_, ch);
        // Dropping the last cell keeps the line at cols_ cells.
        line.pop_back();
    } else {
        line[static_cast<std::size_t>(col_)] = ch;
    }
    if (col_ + 1 < cols_) {
        // With automatic margins off, neither branch runs at the last column, and further
        // characters overwrite that cell.
        ++col_;
    } else if (autoMargins_) {
        if (pendingWrap_) {
            wrapPending_ = true;
        } else {
            col_ = 0;
            LineFeed();
        }
    }
}

void TerminalEmulator::Control(char c) {
    switch (c) {
    case '\b':
        // From a pending wrap too: the cursor stands on the last column.
        if (col_ > 0) --col_;
        wrapPending_ = false;
        break;
    case '\r':
        col_ = 0;
        wrapPending_ = false;
        break;
    case '\n':
        wrapPending_ = false;
        LineFeed();
        break;
    case '\x0e': shiftOut_ = true; break;
    case '\x0f': shiftOut_ = false; break;
    default: break;  // the bell and the rest show nothing
    }
}

void TerminalEmulator::Csi(std::string_view params, char final, bool privateMode) {
    const std::vector<int> n = Numbers(params);
    // A missing or zero first number counts as 1, so a bare "H" goes to the top left corner and
    // "3;5H" to row 2, column 4, counted from 0.
    const int a = n.empty() || n[0] == 0 ? 1 : n[0];
    if (privateMode) {
        const bool on = final == 'h';
        for (int mode : n) {
            if (mode == 25) visible_ = on;
            if (mode == 7) autoMargins_ = on;
        }
        return;
    }
    switch (final) {
    case 'H':
        row_ = a - 1;
        col_ = (n.size() > 1 && n[1] > 0 ? n[1] : 1) - 1;
        Clamp();
        break;
    case 'G': col_ = a - 1, Clamp(); break;
    case 'd': row_ = a - 1, Clamp(); break;
    case 'A': row_ -= a, Clamp(); break;
    case 'B': row_ += a, Clamp(); break;
    case 'C': col_ += a, Clamp(); break;
    case 'D': col_ -= a, Clamp(); break;
    case '@': {
        auto& line = cells_[static_cast<std::size_t>(row_)];
        for (int i = 0; i < a; ++i) {
            line.insert(line.begin() + col_, U' ');
            line.pop_back();
        }
        wrapPending_ = false;
        break;
    }
    case 'J':
        // Tests n[0] and not a, in which 0 has already become 1. The cursor stays where it is.
        if (!n.empty() && n[0] == 2)
            for (auto& line : cells_) std::fill(line.begin(), line.end(), U' ');
        break;
    case 'h':
    case 'l':
        for (int mode : n)
            if (mode == 4) insert_ = final == 'h';
        break;
    default: break;  // colours and attributes: not kept
    }
}

void TerminalEmulator::Feed(std::string_view bytes) {
    for (const char byte : bytes) {
        // pending_ holds at most one unfinished unit, so its first byte decides how the rest is
        // read.
        pending_ += byte;
        const std::string_view p = pending_;
        const auto lead = static_cast<unsigned char>(p[0]);
        if (lead == 0x1b) {
            if (p.size() < 2) continue;
            if (p[1] == '[') {
                const auto last = static_cast<unsigned char>(p.back());
                // The '[' is itself above 0x40, so the size check keeps it from being taken for
                // the final byte.
                if (p.size() == 2 || last < 0x40) continue;
                const bool priv = p.size() > 2 && p[2] == '?';
                // Cuts off the introducer and the final byte: "25" remains of ESC [ ? 2 5 l. The
                // view points into pending_, which may be cleared only after the call.
                Csi(p.substr(priv ? 3 : 2, p.size() - (priv ? 4 : 3)), p.back(), priv);
            } else if (p[1] == '(') {
                if (p.size() < 3) continue;
                lineDrawing_ = p[2] == '0';
            }
            pending_.clear();
            continue;
        }
        if (lead < 0x20) {
            Control(p[0]);
            pending_.clear();
            continue;
        }
        // UTF-8: wait for the whole character.
        const std::size_t len = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        if (p.size() < len) continue;
        // The shift leaves the data bits of the lead byte: for the three bytes E2 94 80, E2 gives
        // 2, and the loop makes it 0x94, then 0x2500, '─'.
        char32_t cp = len == 1 ? lead : lead & (0x3f >> (len - 1));
        for (std::size_t i = 1; i < len; ++i) cp = (cp << 6) | (static_cast<unsigned char>(p[i]) & 0x3f);
        Print(cp);
        pending_.clear();
    }
}

}  // namespace air::test
